/*
 * Checks, loads, saves, cancels and deletes orders of several kinds with one set of code; the
 * kind's row supplies the tables, header columns and number series. The rules can be asked before
 * a save, and the save asks them again once the stored row is locked, since another workstation
 * may have changed or drawn on the order in between. Saving is split into steps run by
 * DocumentSave, which share the working copy made when the number is taken. Cancel and delete hand
 * their steps to DocumentDelete and share the header read under the lock.
 */
#include "documents/orders/OrderDocument.h"

#include "core/SvError.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/trading/PurchaseLines.h"
#include "documents/trading/PurchaseReferences.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/SalesTotals.h"
#include "rules/DocumentRules.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kCancelled = u8("เอกสารยกเลิกแล้ว ไม่สามารถดำเนินการใด ๆ กับเอกสารนี้ได้..");
// The stored order is gone (deleted meanwhile by another workstation): shown as a warning.
DocumentFault gone(const QString& docno) {
    DocumentFault f = storedDocumentMissing(docno);
    f.warning = true;
    return f;
}

// The header column's value of the document.
QVariant headerValue(const OrderDocument& d, const QString& column, bool used) {
    // The kind's column names are matched without regard to letter case. A name not listed here
    // ends in the SvError below, so a column added to a kind needs its line here before an order
    // of that kind can be checked or saved.
    const QString c = column.toLower();
    if (c == QLatin1String("docno")) return d.docno.trimmed();
    if (c == QLatin1String("docdate")) return storedDate(d.docdate);
    if (c == QLatin1String("personid")) return d.personid.trimmed();
    if (c == QLatin1String("saleid")) return d.saleid.trimmed();
    if (c == QLatin1String("senddate")) return storedDate(d.senddate);
    if (c == QLatin1String("credit_term")) return d.creditTerm;
    if (c == QLatin1String("standday")) return d.standday;
    if (c == QLatin1String("enddate")) return storedDate(d.enddate);
    if (c == QLatin1String("product_type")) return d.productType;
    if (c == QLatin1String("vattype")) return d.vatType;
    if (c == QLatin1String("vatrate")) return money(d.vatrate);
    if (c == QLatin1String("total")) return money(d.total);
    if (c == QLatin1String("calvat")) return money(d.calvat);
    if (c == QLatin1String("description")) return d.description.trimmed();
    if (c == QLatin1String("discount")) return money(d.discount);
    if (c == QLatin1String("discount_percent")) return money(d.discountPercent);
    if (c == QLatin1String("afterdiscount")) return money(d.afterDiscount);
    if (c == QLatin1String("basevat")) return money(d.basevat);
    if (c == QLatin1String("amountvat")) return money(d.amountvat);
    // Both callers in this file pass false, so a save first writes "N"; writePostings then settles
    // the flag from the purchases.
    if (c == QLatin1String("use_yn")) return used ? u8("Y") : u8("N");
    if (c == QLatin1String("remark_1")) return d.remark1.trimmed();
    if (c == QLatin1String("remark_2")) return d.remark2.trimmed();
    if (c == QLatin1String("remark_3")) return d.remark3.trimmed();
    if (c == QLatin1String("iscancel")) return d.cancelled ? 1 : 0;
    if (c == QLatin1String("emprec")) return d.emprec.trimmed();
    throw SvError(5, u8("order column ") + column);
}

}  // namespace

// ---- the value ----------------------------------------------------------------------------------

DocumentLines OrderDocument::writtenLines() const {
    DocumentLines out;
    // The line is taken by value, so the trimming changes the copy and leaves the document's own
    // lines as typed.
    for (DocumentLine l : lines) {
        if (!sales::isCounted(l)) continue;
        l.setText(salesline::Name, l.text(salesline::Name).trimmed());
        // This relies on Desc1 to Desc5 being consecutive columns.
        for (int c = salesline::Desc1; c <= salesline::Desc5; ++c) l.setText(c, l.text(c).trimmed());
        out << l;
    }
    return out;
}

// The default lets the product name be edited but not the amount.
LineDescriptor OrderDocument::lineDescriptor(OrderKind kind) { return lineDescriptor(kind, true, false); }

LineDescriptor OrderDocument::lineDescriptor(OrderKind kind, bool editName, bool editAmount) {
    // The salesline positions are used below for purchases as well, so both descriptors must keep
    // the store column at the same index.
    LineDescriptor d = orderKind(kind).isSale() ? salesLineDescriptor(editName, editAmount)
                                                : purchaseLineDescriptor(editName, editAmount);
    // No store: the column stays in place so that the trading line rules read the same
    // columns, but it is neither shown nor stored.
    LineColumn& store = d.columns[salesline::Store];
    store.column.clear();
    store.caption.clear();
    store.code.reset();
    store.width = 0;
    store.editable = false;
    return d;
}

// The key is the number alone, so the key lists given to the line reads, saves and deletes hold
// one value.
LineTable OrderDocument::lineTable(OrderKind kind) {
    LineTable t;
    t.table = orderKind(kind).lineTable();
    t.keyColumns = {u8("docno")};
    return t;
}

// ---- the rules ----------------------------------------------------------------------------------

QString orderDrawnOnMessage(const QString& docno) {
    return u8("เลขที่เอกสาร  ") + docno + u8("\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
}

// Asks the tables that can draw on this kind in one statement, a branch for each table, and
// answers true on the first row found. A blank number is drawn on by nothing and costs no read.
bool orderDrawnOn(Connection& conn, OrderKind kind, const QString& number) {
    const QString n = number.trimmed();
    if (n.isEmpty()) return false;
    const OrderKindRow& k = orderKind(kind);
    QStringList parts;
    QVariantList values;
    for (const QString& table : k.drawnByTables) {
        parts << QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, k.drawnByColumn);
        // The number is bound once for each branch: two tables give two SELECTs joined by UNION
        // ALL and the same value twice. A kind must name at least one table, or the statement
        // would be empty.
        values << n;
    }
    QSqlQuery q = conn.Query(parts.join(u8(" UNION ALL ")), values);
    return nextRow(q);
}

// Tests the values as they would be written, that is the header after headerValue and the lines
// after writtenLines, so spaces trimmed there do not count. No connection is needed.
std::optional<DocumentFault> overlongOrderText(const OrderDocument& doc) {
    const OrderKindRow& k = doc.row();
    QHash<QString, QVariant> header;
    for (const QString& c : k.headerColumns) header.insert(c, headerValue(doc, c, false));
    return unstorableValue(k.table, header, k.lineTable(), OrderDocument::lineDescriptor(doc.kind), doc.writtenLines(),
                           u8("รายการสินค้า"));
}

// Answers the first fault met, so the order of the tests decides which message the user sees. The
// length test comes first because it needs no read.
std::optional<DocumentFault> checkOrderDocument(Connection& conn, const OrderDocument& doc,
                                                const OrderCheckContext& context) {
    const OrderKindRow& k = doc.row();
    if (std::optional<DocumentFault> f = overlongOrderText(doc)) return f;
    const bool isNew = context.storedNumber.trimmed().isEmpty();
    if (!isNew && context.storedCancelled) return DocumentFault::header(kCancelled, QString(), true);
    // A stored order is asked for under its stored number, since that is the one other documents
    // name even when the user has typed a new one. The message shows the number on the screen.
    if (orderDrawnOn(conn, doc.kind, isNew ? doc.docno : context.storedNumber))
        return DocumentFault::header(orderDrawnOnMessage(doc.docno.trimmed()));
    if (rules::outsideAccountingPeriods(conn, doc.docdate))
        return DocumentFault::header(rules::outsidePeriodsMessage(doc.docdate), u8("docdate"), true);
    // A blank number passes just for a new order whose number the series will give.
    if (doc.docno.trimmed().isEmpty() && !(isNew && context.numberFromSeries))
        return DocumentFault::header(u8("ไม่มีการบันทึก เลขที่เอกสาร"), u8("docno"));
    // Asked before the lookup, so that a blank person gets its own message instead of one about an
    // unknown code.
    if (doc.personid.trimmed().isEmpty())
        return DocumentFault::header(u8("ไม่มีการบันทึก ") + k.personCaption, u8("personid"));
    if (!rules::codeOnFile(conn, k.personKind(), doc.personid))
        return DocumentFault::header(u8("ไม่พบ %1 [%2]").arg(k.personCaption, doc.personid), u8("personid"));
    const DocumentLines lines = doc.writtenLines();
    for (int r = 0; r < lines.size(); ++r) {
        DocumentFault f;
        f.page = DocumentPage::Lines;
        f.row = r + 1;
        if (const QString product = lines[r].text(salesline::ProductCode);
            !rules::codeOnFile(conn, CodeKind::Product, product)) {
            f.message = u8("ไม่พบ รหัสสินค้า [%1]").arg(product.trimmed());
            f.column = salesline::ProductCode;
            return f;
        }
        // Zero is accepted for both columns: a quantity of 0 passes, one of -1 is refused.
        for (const auto& [column, caption] :
             {std::pair{int(salesline::Quantity), "จำนวน"}, std::pair{int(salesline::Price), "ราคาต่อหน่วย"}})
            if (lines[r].amount(column) < Decimal()) {
                f.message = u8("รายการสินค้า ลำดับที่ %1 %2ติดลบ โปรดตรวจสอบอีกครั้ง ..").arg(r + 1).arg(u8(caption));
                f.column = column;
                return f;
            }
    }
    for (int r = 0; r < lines.size(); ++r)
        if (!rules::codeOnFile(conn, CodeKind::Unit, lines[r].text(salesline::Unit))) {
            DocumentFault f =
                DocumentFault::header(u8("ไม่พบ รหัสหน่วยนับ [%1]").arg(lines[r].text(salesline::Unit).trimmed()));
            f.page = DocumentPage::Lines;
            f.row = r + 1;
            f.column = salesline::Unit;
            return f;
        }
    // The quotation keeps its rate as a whole percent of two digits: anything else would
    // be stored changed.
    if (k.isSale()) {
        const Decimal rate = doc.vatrate;
        // 7 passes; 7.5 differs from its rounded value and is refused; 100 is whole but fails the
        // second test.
        if (rate != rate.rounded(0) || rate.abs() >= Decimal(100))
            return DocumentFault::header(
                u8("อัตราภาษี [") + rate.format(2) + u8("] ต้องเป็นจำนวนเต็มไม่เกิน 99 โปรดตรวจสอบอีกครั้ง ..."), u8("vatrate"),
                true);
    }
    return std::nullopt;
}

// ---- the store ----------------------------------------------------------------------------------

NumberSource OrderDocumentStore::numberSource(OrderKind kind) const {
    const OrderKindRow& k = orderKind(kind);
    return NumberSource::inSeries(k.series, k.table);
}

// Reads the header by its number, trimmed, and locks the row when `lock` is set, so that the
// checks made afterwards still hold when the row is written. The locking is useful inside a
// transaction, which the caller provides.
std::optional<OrderDocument> OrderDocumentStore::readHeader(OrderKind kind, const QString& docno, bool lock) {
    const OrderKindRow& k = orderKind(kind);
    // The version column is added after the kind's own columns, and %3 stays empty for a plain
    // read.
    ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT %1, %4 FROM %2 WHERE docno = ?%3")
                                           .arg(k.headerColumns.join(QLatin1Char(',')), k.table,
                                                lock ? m_conn.dialect().lockRowsClause() : QString(), kVersionColumn),
                                       {docno.trimmed()});
    if (!nextRow(*q)) return std::nullopt;
    const QSqlRecord rec = q->record();
    auto value = [&](const char* column) {
        const int at = rec.indexOf(QLatin1String(column));
        // The kinds need not have the same header columns: one that is absent here reads as a null
        // value instead of failing.
        return at < 0 ? QVariant() : q->value(at);
    };
    auto text = [&](const char* column) { return textFromDb(value(column)); };
    auto date = [&](const char* column) { return shownDate(dateFromDb(value(column))); };
    auto amount = [&](const char* column) { return decimalFromDb(value(column)); };
    auto whole = [&](const char* column) { return int(toInteger(value(column))); };
    OrderDocument d;
    d.kind = kind;
    d.docno = text("docno").trimmed();
    d.docdate = date("docdate");
    d.personid = text("personid").trimmed();
    d.saleid = text("saleid").trimmed();
    d.senddate = date("senddate");
    d.creditTerm = whole("credit_term");
    d.standday = whole("standday");
    d.enddate = date("enddate");
    d.productType = whole("product_type");
    d.vatType = whole("vattype");
    d.vatrate = amount("vatrate");
    d.total = amount("total");
    d.calvat = amount("calvat");
    d.description = text("description");
    d.discount = amount("discount");
    d.discountPercent = amount("discount_percent");
    d.afterDiscount = amount("afterdiscount");
    d.basevat = amount("basevat");
    d.amountvat = amount("amountvat");
    d.remark1 = text("remark_1");
    d.remark2 = text("remark_2");
    d.remark3 = text("remark_3");
    d.cancelled = whole("iscancel") == 1;
    d.emprec = text("emprec").trimmed();
    // Set on every header read, which lets lockStored take the version out of the optional without
    // testing it.
    d.version = toInteger(value("docversion"));
    return d;
}

std::optional<OrderDocument> OrderDocumentStore::load(OrderKind kind, const QString& docno) {
    // Held until the function returns, so that header and lines are read at one moment; released
    // earlier, it could let a save by another workstation fall between the two reads.
    const ReadAtOnce moment = m_conn.readAtOnce();
    std::optional<OrderDocument> d = readHeader(kind, docno, false);
    if (!d) return d;
    d->lines = loadLines(m_conn, OrderDocument::lineDescriptor(kind), OrderDocument::lineTable(kind), {d->docno});
    return d;
}

// The order's save: the stored row locked and asked again what another workstation may
// have done since the document was shown (a purchase or sale drawing on it locks the same
// row), the rules asked again on it, the number taken, header and lines written.
class OrderDocumentStore::Saving : public DocumentSave {
public:
    // The store and the document are kept by reference and must outlive the run; save() builds and
    // runs this object in one expression.
    Saving(OrderDocumentStore& store, const OrderDocument& doc, const QString& storedDocno, const QString& proposed)
        : DocumentSave(store.m_conn, "an order document is saved", storedDocno),
          m_store(store),
          m_doc(doc),
          m_row(doc.row()),
          m_proposed(proposed) {}

private:
    void lockStored() override;
    void check() override;
    void takeNumber() override;
    void checkNumbered() override;
    void writeRow() override;
    void writePostings() override;

    OrderDocumentStore& m_store;
    const OrderDocument& m_doc;
    const OrderKindRow& m_row;
    const QString m_proposed;
    // The document as it will be written, filled by takeNumber. The steps that read it
    // (checkNumbered, writeRow, writePostings) must come after that one.
    OrderDocument m_w;
};

// Locks the stored row first and then judges what was read under the lock. A changed version is
// reported ahead of a cancellation or a drawing document, so the user learns first that the order
// on the screen is out of date.
void OrderDocumentStore::Saving::lockStored() {
    const std::optional<OrderDocument> stored = m_store.readHeader(m_doc.kind, m_stored, true);
    if (!stored) throw gone(m_stored);
    if (const auto f = changedSinceShown(m_conn, stored->docno, m_doc.version, *stored->version, stored->emprec))
        throw DocumentFault::header(f->message, QString(), f->warning);
    if (stored->cancelled) throw DocumentFault::header(kCancelled, QString(), true);
    if (orderDrawnOn(m_conn, m_doc.kind, stored->docno))
        throw DocumentFault::header(orderDrawnOnMessage(m_doc.docno.trimmed()));
}

// The rules again on the locked row: the value is the store's to refuse, whoever hands it in.
void OrderDocumentStore::Saving::check() {
    if (const std::optional<DocumentFault> f = overlongOrderText(m_doc)) throw DocumentFault::header(f->message);
    if (m_isNew && orderDrawnOn(m_conn, m_doc.kind, m_doc.docno))
        throw DocumentFault::header(orderDrawnOnMessage(m_doc.docno.trimmed()));
    // The context says not cancelled, because lockStored has already refused a cancelled order,
    // and says that the series may give the number, because a blank one is filled later by
    // takeNumber. The fault is thrown on with its message and warning flag, without its page, row
    // and column.
    if (const std::optional<DocumentFault> f =
            checkOrderDocument(m_conn, m_doc, OrderCheckContext{m_stored, false, true}))
        throw DocumentFault::header(f->message, QString(), f->warning);
}

void OrderDocumentStore::Saving::takeNumber() {
    m_taken =
        DocumentNumbering(m_conn).take(m_store.numberSource(m_doc.kind), m_isNew, m_doc.docno, m_proposed, m_stored);
    // The number taken goes into the copy; the caller's document keeps the number it came with.
    m_w = m_doc;
    m_w.docno = m_taken.number;
}

// A number changed to one something draws on.
void OrderDocumentStore::Saving::checkNumbered() {
    // A change of letter case alone is not a new number: "ab1" to "AB1" is let through here, "ab1"
    // to "AB2" is asked about. For a new order the typed number was asked about in check().
    if (!m_isNew && m_w.docno.compare(m_stored, Qt::CaseInsensitive) != 0 && orderDrawnOn(m_conn, m_w.kind, m_w.docno))
        throw DocumentFault::header(orderDrawnOnMessage(m_w.docno));
}

void OrderDocumentStore::Saving::writeRow() {
    const OrderKindRow& k = m_row;
    QVariantList values;
    for (const QString& c : k.headerColumns) values << headerValue(m_w, c, false);
    if (m_isNew) {
        QStringList columns = k.headerColumns, marks(k.headerColumns.size(), u8("?"));
        // Adds the version to the columns and marks but not to the values, so the bound values
        // still match the kind's header columns one for one.
        addVersionColumn(m_conn, columns, marks);
        m_conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(k.table, columns.join(u8(", ")), marks.join(u8(", "))),
                       values);
    } else {
        QStringList sets;
        for (const QString& c : k.headerColumns) sets << c + u8(" = ?");
        sets << nextVersionAssignment(m_conn);
        // A row gone meanwhile is refused as the lock step refuses it (gone: with a warning).
        try {
            // The row is found by the stored number, bound last, because the SET part may give it
            // a new one.
            updateStoredHeader(m_conn,
                               QStringLiteral("UPDATE %1 SET %2 WHERE docno = ?").arg(k.table, sets.join(u8(", "))),
                               values + QVariantList{m_stored}, m_stored);
        } catch (DocumentFault& f) {
            f.warning = true;
            throw;
        }
    }
    // The lines go from the old key to the new one, which differ when the number was changed; a
    // new order has an empty old key.
    saveLines(m_conn, OrderDocument::lineDescriptor(m_w.kind), OrderDocument::lineTable(m_w.kind),
              m_isNew ? QVariantList() : QVariantList{m_stored}, {m_w.docno}, m_w.writtenLines());
}

// An order posts nothing; its used flag follows the purchases naming the old and the new number.
void OrderDocumentStore::Saving::writePostings() {
    // Both numbers are passed because a change of number can alter the flag under either. This has
    // to follow writeRow, which has just written "N".
    if (m_row.hasColumn(u8("use_yn"))) purchaseref::markOrdersUsed(m_conn, {m_stored, m_w.docno});
}

// A text longer than its column, or an amount past the range, is a refusal with its message.
TakenNumber OrderDocumentStore::save(const OrderDocument& doc, const QString& storedDocno, const QString& proposed) {
    return Saving(*this, doc, storedDocno, proposed).run();
}

// Cancelling keeps the order and its lines and sets a flag on the header. The steps share `stored`
// by reference: lockStored fills it, and check and remove read it, so they depend on that order.
void OrderDocumentStore::cancel(OrderKind kind, const QString& docno, std::optional<qint64> shown) {
    std::optional<OrderDocument> stored;
    DocumentDelete steps;
    steps.number = docno;
    steps.act = ShownAct::Cancel;
    steps.shown = shown;
    // A sale or purchase drawing on it locks the same row first.
    steps.lockStored = [&] {
        stored = readHeader(kind, docno, true);
        if (!stored) throw gone(docno);
        return storedVersionOf(*stored);
    };
    steps.check = [&] {
        // A second cancel is refused here, under the lock, even if the screen still shows the
        // order as open.
        if (stored->cancelled) throw DocumentFault::header(kCancelled, QString(), true);
        if (orderDrawnOn(m_conn, kind, stored->docno))
            throw DocumentFault::header(u8("เลขที่เอกสาร  ") + stored->docno +
                                        u8("\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ยกเลิก .. "));
    };
    steps.remove = [&] {
        // Here the remove step is an update. It also moves the version on, so a workstation still
        // showing the order as it was is refused when it saves.
        m_conn.Execute(QStringLiteral("UPDATE %1 SET iscancel = 1, %2 WHERE docno = ?")
                           .arg(orderKind(kind).table, nextVersionAssignment(m_conn)),
                       {stored->docno});
    };
    steps.run(m_conn, "an order document is cancelled");
}

// Deletes the lines and the header together. Unlike save and cancel, it does not refuse a
// cancelled order; a document drawing on the order does stop it.
void OrderDocumentStore::remove(OrderKind kind, const QString& docno, std::optional<qint64> shown) {
    std::optional<OrderDocument> stored;
    DocumentDelete steps;
    steps.number = docno;
    steps.shown = shown;
    steps.lockStored = [&] {
        stored = readHeader(kind, docno, true);
        // A missing order is passed on as an empty value instead of being thrown here as cancel
        // does. The two steps below read `stored` without testing it, so they may run only once
        // the order has been found.
        return storedVersionOf(stored);
    };
    steps.check = [&] {
        if (orderDrawnOn(m_conn, kind, stored->docno)) throw DocumentFault::header(orderDrawnOnMessage(stored->docno));
    };
    steps.remove = [&] {
        // Lines are tied to the order by its number alone; any left behind would show up under a
        // later order that took the same number.
        deleteLines(m_conn, OrderDocument::lineTable(kind), {stored->docno});
        m_conn.Execute(QStringLiteral("DELETE FROM %1 WHERE docno = ?").arg(orderKind(kind).table), {stored->docno});
    };
    steps.run(m_conn, "an order document is deleted");
}
