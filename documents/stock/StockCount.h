#pragma once
// The two documents of a stock count as values: the count sheet (a date, the product and
// store ranges, and the book stock of each product in each store as at the date, from
// countSheetBookStock) and the count result (a sheet's lines with the quantities counted
// and the difference, book minus counted). What sets the two apart is a row per kind;
// the store writes either inside the caller's transaction: the stored header locked and its
// version compared, the rules asked, the number from the kind's series by compare-and-set,
// the header, the lines replaced whole. A count result only
// records the count: it moves no stock.
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "costing/StockMovements.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"
#include "documents/KindHead.h"
#include "numbering/DocumentNumbering.h"
#include "schema/Series.h"

#include <QDate>
#include <QString>

#include <optional>

enum class CountKind { Sheet, Result };

// Columns of a count sheet's line, and the count result's columns after them.
namespace countline {
enum Column : int { ProductCode = 0, Name, Store, Unit, Book, Counted, Difference, Remark };
inline constexpr int kSheetColumns = 5;
inline constexpr int kResultColumns = 8;
}  // namespace countline

struct CountKindRow : KindHead {
    CountKind kind = CountKind::Sheet;
    int printKind = 0;  // 0: no paper form

    QString lineTable() const { return table + QStringLiteral("_sub"); }
};
const CountKindRow& countKind(CountKind kind);

struct CountDocument {
    CountKind kind = CountKind::Sheet;

    QString docno;
    QDate docdate;  // null: none (refused by the rules)
    QString description;
    CodeRange products;  // the sheet's ranges
    CodeRange stores;
    QString empcount;  // the result's counter
    QString docnoRef;  // the result's sheet
    QString emprec;    // who saved it
    DocumentLines lines;
    // The header's version as read; a save finding another is refused. None on a value
    // never read (a new document, or one built in code).
    std::optional<qint64> version;

    const CountKindRow& row() const { return countKind(kind); }
    // Lines whose product name is not blank, in order: what the store writes.
    DocumentLines writtenLines() const;

    static LineDescriptor lineDescriptor(CountKind kind);
    static LineTable lineTable(CountKind kind);
    // A result line's difference follows its counted quantity: book minus counted, and
    // the line's remark is emptied.
    static void followLine(CountKind kind, DocumentLine& line, int column);
};

// The book stock of a sheet as its lines: one per product and store, the quantity as at
// the date. Throws when the statement fails, so that no sheet is shown.
DocumentLines countSheetLines(Connection& conn, const QDate& asAt, const CodeRange& products, const CodeRange& stores);

// The rules the document breaks, first one first: a date that is none or lies outside the
// accounting periods, a counter not on file.
std::optional<DocumentFault> checkCountDocument(Connection& conn, const CountDocument& doc);

class CountDocumentStore {
public:
    explicit CountDocumentStore(Connection& conn) : m_conn(conn) {}

    // The stored document with the number, header and lines at one moment; none when there
    // is none. Throws SvError.
    std::optional<CountDocument> load(CountKind kind, const QString& docno);
    NumberSource numberSource(CountKind kind);
    // Inside the caller's transaction (std::logic_error without one): locks the stored
    // header and compares its version, asks the rules (DocumentFault), takes the number
    // (NumberRefused), writes the header and replaces the lines. `stored`: the number
    // stored before (empty for a new one).
    TakenNumber save(const CountDocument& doc, const QString& stored, const QString& proposed = QString());
    // Inside the caller's transaction (std::logic_error without one): removes the header,
    // then the lines; refused (DocumentFault) where the stored header is gone or holds
    // another version than `shown`, the version the workstation showed.
    void remove(CountKind kind, const QString& docno, std::optional<qint64> shown);
    // A sheet's lines as a result's: book quantity copied, counted and difference 0, no
    // remark; empty when no sheet has the number.
    DocumentLines resultLinesOfSheet(const QString& sheetDocno);

private:
    class Saving;

    Connection& m_conn;
};
