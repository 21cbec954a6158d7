/*
 * Reads a trading document from the database into a TradingDocument value. The header comes first:
 * the kind's row names the table and the columns, and a small row wrapper lets one field-by-field
 * copy serve kinds whose tables differ. A full load then uses the document just built to find the
 * rest, its key for the lines and its posting source for a cash document's transfer and cheques.
 * When no header matches, the result is empty and none of those later reads is made.
 */
#include "documents/TradingDocument.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/JournalVoucher.h"
#include "documents/PurchaseLines.h"
#include "documents/SalesLines.h"
#include "postings/TransferWriter.h"

#include <QSqlQuery>
#include <QSqlRecord>

const QString kTradingSaveUnavailable = QStringLiteral("การบันทึกเอกสารนี้ยังไม่เปิดใช้งาน ข้อมูลยังไม่ถูกบันทึก..");
const QString kTradingDeleteUnavailable = QStringLiteral("การลบเอกสารนี้ยังไม่เปิดใช้งาน ข้อมูลยังไม่ถูกลบ..");

namespace {

// A stored EmptyDate becomes a null QDate, so users of the document have one form of "no date" to
// test; other dates pass unchanged.
QDate shownDate(const QDate& d) { return d == cKeelwork::EmptyDate() ? QDate() : d; }

// The header row's values by column; a column the kind's table lacks reads as NULL.
class HeaderRow {
public:
    // The record is copied with the current row's values, so this must be built after next() has
    // succeeded.
    explicit HeaderRow(const QSqlQuery& q) : m_record(q.record()) {}
    QVariant value(const char* column) const {
        // indexOf ignores letter case and gives -1 for a name the SELECT did not list.
        const int at = m_record.indexOf(QLatin1String(column));
        return at < 0 ? QVariant() : m_record.value(at);
    }
    QString text(const char* column) const { return textFromDb(value(column)); }
    // Codes lose their surrounding blanks because they serve as keys and are compared; text()
    // keeps a value as stored.
    QString code(const char* column) const { return text(column).trimmed(); }
    QDate date(const char* column) const { return shownDate(dateFromDb(value(column))); }
    Decimal amount(const char* column) const { return decimalFromDb(value(column)); }
    int whole(const char* column) const { return int(toInteger(value(column))); }

private:
    QSqlRecord m_record;
};

}  // namespace

NumberSource TradingDocument::numberSource() const {
    NumberSource s;
    s.series = row().series;
    s.table = row().headerTable;
    s.numberColumn = QStringLiteral("docno");
    return s;
}

postings::PostingSource TradingDocument::postingSource() const {
    // Kinds of one module are told apart by stockType. The empty last field leaves the book open.
    return postings::PostingSource{row().isSale() ? postings::module::Sales : postings::module::Purchase,
                                   row().stockType, docno.trimmed(), QString()};
}

LineDescriptor TradingDocument::lineDescriptor(TradingKind kind) {
    return tradingKind(kind).isSale() ? salesLineDescriptor() : purchaseLineDescriptor();
}

LineTable TradingDocument::lineTable(TradingKind kind) {
    LineTable t;
    t.table = tradingKind(kind).lineTable();
    // These columns pair with the values of key(), so both must keep the same number and order.
    t.keyColumns = {QStringLiteral("docno")};
    return t;
}

std::optional<DocumentFault> checkTradingDocument(Connection&, const TradingDocument&) {
    DocumentFault fault;
    fault.message = kTradingSaveUnavailable;
    return fault;
}

std::optional<TradingDocument> TradingDocumentStore::loadHeader(TradingKind kind, const QString& docno) {
    const TradingKindRow& k = tradingKind(kind);
    // Only the column list and table name, both from the kind's row, are put into the SQL text;
    // the number is bound. Typing " ab-01 " finds a stored "AB-01".
    QSqlQuery q = m_conn.Query(QStringLiteral("SELECT %1 FROM %2 WHERE UPPER(docno) = UPPER(?)")
                                   .arg(k.headerColumns.join(QLatin1Char(',')), k.headerTable),
                               {docno.trimmed()});
    if (!q.next()) return std::nullopt;
    const HeaderRow r(q);
    TradingDocument d;
    d.kind = kind;
    // The number is taken from the row, not from the argument, so the later reads by key() and
    // postingSource() use the stored spelling.
    d.docno = r.code("docno");
    d.docdate = r.date("docdate");
    d.taxno = r.text("taxno");
    d.personid = r.code("personid");
    d.saleid = r.code("saleid");
    d.description = r.text("description");
    d.docnoPo = r.text("docno_po");
    d.docdatePo = r.date("docdate_po");
    d.docnoRef = r.text("docno_ref");
    d.docdateRef = r.date("docdate_ref");
    d.taxnoRef = r.text("taxno_ref");
    d.taxdateRef = r.date("taxdate_ref");
    d.taxvalueRef = r.amount("taxvalue_ref");
    d.duedate = r.date("duedate");
    d.creditTerm = r.whole("credit_term");
    d.productType = r.whole("product_type");
    d.vatType = r.whole("vattype");
    d.taxType = r.whole("taxtype");
    d.vatrate = r.amount("vatrate");
    d.discount = r.amount("discount");
    d.discountPercent = r.amount("discount_percent");
    // The choice depends on which column the kind has, not on its value: a NULL in "amount" does
    // not fall back to "afterdiscount". Either way grandTotal() can add the VAT to one field.
    d.afterDiscount = k.hasColumn(QStringLiteral("amount")) ? r.amount("amount") : r.amount("afterdiscount");
    d.basevat = r.amount("basevat");
    d.amountvat = r.amount("amountvat");
    d.taxmonth = r.whole("taxmonth");
    d.taxyear = r.whole("taxyear");
    // Only "E" moves stock; anything else, NULL included, does not.
    d.affectsStock = !k.hasColumn(QStringLiteral("effactstock")) || r.text("effactstock") == QLatin1String("E");
    // Names are looked up exactly as spelled here. One that is not in the row raises no error and
    // reads as NULL, so a changed spelling would quietly lose the amount.
    d.payCash = r.amount("pay_chash");
    d.payCheque = r.amount("pay_cheque");
    d.payTransfer = r.amount("pay_transfer");
    d.payOther = r.amount("pay_other");
    d.payWithholding = r.amount("pay_psd");
    d.incomeOther = r.amount("income_other");
    // Only "S" sets this; NULL, blank or another letter leaves the fee off the seller.
    d.feeBySeller = r.text("pay_convention").trimmed() == QLatin1String("S");
    d.transportId = r.code("transportid");
    d.transportUnitId = r.code("transport_unitid");
    d.transportRate = r.amount("transport_rate");
    d.transportQty = r.amount("transport_qty");
    d.transportValue = r.amount("transport_value");
    d.remark1 = r.text("remark_1");
    d.remark2 = r.text("remark_2");
    d.remark3 = r.text("remark_3");
    d.postGl = r.whole("postgl") != 0;
    d.editGl = r.whole("editgl") != 0;
    d.emprec = r.code("emprec");
    return d;
}

std::optional<TradingDocument> TradingDocumentStore::load(TradingKind kind, const QString& docno) {
    std::optional<TradingDocument> d = loadHeader(kind, docno);
    if (!d) return d;
    d->lines = loadLines(m_conn, TradingDocument::lineDescriptor(kind), TradingDocument::lineTable(kind), d->key());
    // Only cash terms read these rows; for other kinds the transfer fields and cheques keep their
    // defaults.
    if (d->row().terms == TradingTerms::Cash) {
        const QVector<postings::TransferRow> transfers = postings::TransferWriter(m_conn).find(d->postingSource());
        // Without a transfer row the book stays empty and the fee stays zero.
        if (!transfers.isEmpty()) {
            d->transferBookId = transfers.first().bankBook;
            d->transferFee = transfers.first().fee;
        }
        d->cheques =
            chequeLines(m_conn, postings::ChequeWriter(m_conn).find(d->postingSource()),
                        d->row().isSale() ? postings::ChequeDirection::Received : postings::ChequeDirection::Issued);
    }
    return d;
}

TakenNumber TradingDocumentStore::save(const TradingDocument&, const QVariantList&) {
    throw TradingSaveRefused{kTradingSaveUnavailable};
}
