#pragma once
// A stock document (one of the kinds of StockKinds.h) as a value: its header and its
// lines, with its rules and its store. The lines are the stock movement: the stock views
// and the costing read the document's own line tables, so a save writes no rows of the
// trading documents' movement table.
//
// The store works inside the caller's transaction: the number is taken from the kind's
// series by compare-and-set, the header written, the lines replaced whole; a failure
// anywhere leaves the caller to roll all of it back. A return is refused when it would
// bring back more of a product than its referenced document issued or received, less
// what other returns of that document already brought back; the store asks this again
// on the rows it has locked, so two workstations cannot both pass it.
#include "core/Decimal.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"
#include "documents/stock/StockKinds.h"
#include "numbering/DocumentNumbering.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

// Columns of a costed line (opening stock, adjustment, issue, receipt and their returns).
namespace stockline {
enum Column : int { ProductCode = 0, Name, Store, Unit, Quantity, Cost, Amount, ColumnCount };
}
// Columns of a store transfer's line.
namespace transferline {
enum Column : int { ProductCode = 0, Name, Unit, Quantity, StoreOut, StoreIn, ColumnCount };
}

// The stored key of a document: its number, and the adjustment's sign.
struct StockDocumentKey {
    QString docno;
    QString sign;  // "+" or "-" (adjustment); empty for the other kinds
    bool isEmpty() const { return docno.isEmpty(); }
};

struct StockDocument {
    StockKind kind = StockKind::GoodsIssue;

    QString docno;
    QDate docdate;                       // null: none (refused by the rules)
    QString sign = QStringLiteral("+");  // the adjustment's "+" (increase) or "-" (decrease)
    QString empid;
    QString description;
    QString docnoRef;  // a return's referenced document, kept as typed
    QString emprec;    // who saved it
    DocumentLines lines;
    // The header's version as read; a save finding another is refused. None on a value
    // never read (a new document, or one built in code).
    std::optional<qint64> version;

    const StockKindRow& row() const { return stockKind(kind); }
    StockDocumentKey key() const;
    // The sum of the line amounts (zero for a transfer, which has none).
    Decimal total() const;
    // Whether the document adds to stock: an in kind or an upward adjustment.
    bool movesIn() const;
    // Lines whose product name is not blank, in order: what the store writes.
    DocumentLines writtenLines() const;

    static LineDescriptor lineDescriptor(StockKind kind);
    // The line table of the kind, for the adjustment under the sign given.
    static LineTable lineTable(StockKind kind);
    // A line's amount follows its quantity and cost (four places).
    static void followLine(StockKind kind, DocumentLine& line, int column);
};

// Completes a line from the product with its code: the stored code, the name and the
// default unit; the default store when the inventory options start lines on it (a
// costed line), none otherwise; quantity, cost and amount zero. False when no product
// has the code: the line keeps only its code as typed. Throws SvError on failure.
bool fillStockProduct(Connection& conn, StockKind kind, DocumentLine& line, const QString& code);

// The rules the document breaks, first one first, as the save asks them before it
// writes: a date that is none or lies outside the accounting periods (the opening stock
// takes any date, or none; a day typed that does not exist is the form's to refuse), no
// number (a new document whose series numbers it may have none), an employee not on file,
// a line without a store where every line needs one, a transfer line whose two stores are
// missing or the same, and a return beyond what its reference left. `stored`: the key
// stored before (empty for a new document).
std::optional<DocumentFault> checkStockDocument(Connection& conn, const StockDocument& doc,
                                                const StockDocumentKey& stored, bool numberFromSeries = false);
// The first header or line text longer than its column.
std::optional<DocumentFault> overlongStockText(const StockDocument& doc);

// The lines of the referenced document of a return and its employee; none when the
// referenced kind has no document with that number.
struct StockReference {
    QString empid;
    DocumentLines lines;
};

class StockDocumentStore {
public:
    explicit StockDocumentStore(Connection& conn) : m_conn(conn) {}

    // The stored document with the key (number compared without regard to case), every
    // line read, header and lines at one moment; none when there is none. Throws SvError on
    // failure.
    std::optional<StockDocument> load(StockKind kind, const StockDocumentKey& key);

    // Where the kind's numbers come from: its series over its header table, a number
    // held only by a document of the same kind (and sign).
    NumberSource numberSource(StockKind kind, const QString& sign = QString());

    // Inside the caller's transaction (std::logic_error without one): locks the stored
    // header and compares its version, asks the rules and a return's quantities again
    // (DocumentFault), takes the number (NumberRefused), writes the header and replaces
    // the lines. `stored` is empty for a new document; `proposed` the number the series
    // proposed to it. Answers the number taken.
    TakenNumber save(const StockDocument& doc, const StockDocumentKey& stored, const QString& proposed = QString());
    // Inside the caller's transaction (std::logic_error without one): removes the header,
    // then the lines; refused (DocumentFault) where the stored header is gone or holds
    // another version than `shown`, the version the workstation showed.
    void remove(StockKind kind, const StockDocumentKey& key, std::optional<qint64> shown);

    // A return's referenced document: its employee and its lines in line order.
    std::optional<StockReference> reference(StockKind returnKind, const QString& refDocno);

private:
    class Saving;

    Connection& m_conn;
};
