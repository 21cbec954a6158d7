#pragma once
// A purchase order or a sales quotation (OrderKinds.h) as a value: its header, every
// column of its kind's header as a typed field, and its lines, which have the trading
// lines' columns without a store. Neither document posts anything.
//
// The store works inside the caller's transaction. The save locks the stored header row
// first and asks again what may have changed since the document was shown: a cancelled
// document is refused, and so is one a cash or credit purchase (an order) or sale (a
// quotation) already draws on; a purchase saved on another workstation meanwhile either
// waits for the lock or is refused by the order's own check. The number is taken by
// compare-and-set, the header written and the lines replaced whole; an order's used flag
// is kept in step with the purchases naming it. The cancellation writes the cancel mark
// alone; the delete removes lines and header unless something draws on the document.
#include "core/Decimal.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"
#include "documents/orders/OrderKinds.h"
#include "numbering/DocumentNumbering.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

struct OrderDocument {
    OrderKind kind = OrderKind::PurchaseOrder;

    QString docno;
    QDate docdate;     // null: none
    QString personid;  // supplier (order) or customer (quotation)
    QString saleid;    // salesperson (quotation)
    QDate senddate;    // delivery due; null: none
    int creditTerm = 0;
    int standday = 0;     // days the quoted prices stand (quotation)
    QDate enddate;        // last day they stand (quotation); null: none
    int productType = 0;  // 0 goods, 1 services
    int vatType = 0;      // 0 VAT on top, 1 VAT included, 2 no VAT
    Decimal vatrate;
    Decimal total;   // sum of the line amounts (kept by the quotation)
    Decimal calvat;  // sum of the amounts of the lines bearing VAT (kept by the quotation)
    Decimal discount;
    Decimal discountPercent;
    Decimal afterDiscount;
    Decimal basevat;
    Decimal amountvat;
    QString description;
    QString remark1, remark2, remark3;
    bool cancelled = false;  // iscancel 1
    QString emprec;          // who saved it
    // The header's version as read; a save finding another is refused. None on a value
    // that was never read.
    std::optional<qint64> version;
    DocumentLines lines;

    const OrderKindRow& row() const { return orderKind(kind); }
    Decimal grandTotal() const { return afterDiscount + amountvat; }
    // Lines whose text holds more than blanks, in order: what the store writes.
    DocumentLines writtenLines() const;

    // The lines: the sales lines' columns (the purchase lines' on an order) with the store
    // column neither shown nor stored, so that the trading line rules and totals apply.
    static LineDescriptor lineDescriptor(OrderKind kind);
    static LineDescriptor lineDescriptor(OrderKind kind, bool editName, bool editAmount);
    static LineTable lineTable(OrderKind kind);
};

// The message of a document something draws on.
QString orderDrawnOnMessage(const QString& docno);

// True when a stored cash or credit purchase (an order) or sale (a quotation) names the
// number (trimmed; false for a blank number). Throws SvError when the query fails.
bool orderDrawnOn(Connection& conn, OrderKind kind, const QString& number);

// What the checks need besides the value.
struct OrderCheckContext {
    QString storedNumber;           // the number the document is stored under; empty for a new one
    bool storedCancelled = false;   // the document as stored is cancelled
    bool numberFromSeries = false;  // a new document takes its number from its series
};

// The rules the document breaks, first one first, as the save asks them before it writes:
// the document cancelled as stored, drawn on by a later document, dated outside the
// accounting periods, without a number (unless its series gives one), without a person or
// with one not on file, a line's unit not on file, a quotation's VAT rate that is no whole
// percent below 100. A check that cannot run throws (SvError).
std::optional<DocumentFault> checkOrderDocument(Connection& conn, const OrderDocument& doc,
                                                const OrderCheckContext& context = {});
// The first header or line text longer than its column.
std::optional<DocumentFault> overlongOrderText(const OrderDocument& doc);

class OrderDocumentStore {
public:
    explicit OrderDocumentStore(Connection& conn) : m_conn(conn) {}

    // The stored document with the number (compared without regard to case) with its
    // lines, read at one moment; none when there is none. Throws SvError on failure.
    std::optional<OrderDocument> load(OrderKind kind, const QString& docno);
    // Where the kind's numbers come from: its series over its header table.
    NumberSource numberSource(OrderKind kind) const;

    // Inside the caller's transaction (std::logic_error without one, as for the cancellation
    // and the delete): locks the stored header, refuses a cancelled or
    // drawn-on document (DocumentFault), takes the number (NumberRefused), writes the
    // header and replaces the lines; on an order, the used flag of the old and the new
    // number follows the purchases. `storedDocno` is empty for a new document; `proposed`
    // the number the series proposed to it.
    TakenNumber save(const OrderDocument& doc, const QString& storedDocno, const QString& proposed = QString());
    // Inside the caller's transaction: marks the stored document cancelled (a new version)
    // and writes nothing else; refused when it is gone, holds another version than `shown`
    // (the version the workstation showed), is cancelled already or drawn on.
    void cancel(OrderKind kind, const QString& docno, std::optional<qint64> shown);
    // Inside the caller's transaction: removes the lines and the header; refused when it is
    // gone or holds another version than `shown`, and while a later document draws on it.
    void remove(OrderKind kind, const QString& docno, std::optional<qint64> shown);

private:
    class Saving;
    std::optional<OrderDocument> readHeader(OrderKind kind, const QString& docno, bool lock);

    Connection& m_conn;
};
