/*
 * Reads from the database what a correcting document takes over from a tax invoice, with one
 * routine for sales and purchases. Each side is a constant row of view names, line order,
 * descriptor and search definition, chosen by sideRow(); takeOverTaxInvoice() builds its two
 * queries from that row, first for the lines and then for the header. The lines of every document
 * carrying the number are gathered, while the header comes from one document. Both results travel
 * back in a single value, and an unknown number gives no lines and no header.
 */
#include "documents/trading/TaxInvoiceReferences.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/trading/PurchaseLines.h"
#include "documents/trading/SalesLines.h"

#include <QSqlQuery>

namespace taxinvoiceref {

namespace {

using namespace salesline;

// A purchase line has the sales line's columns (documents/trading/PurchaseLines.h).
static_assert(int(purchaseline::ProductCode) == ProductCode && int(purchaseline::Name) == Name &&
              int(purchaseline::VatMark) == VatMark && int(purchaseline::Store) == Store &&
              int(purchaseline::Quantity) == Quantity && int(purchaseline::Price) == Price &&
              int(purchaseline::Discount) == Discount && int(purchaseline::Amount) == Amount &&
              int(purchaseline::Unit) == Unit && int(purchaseline::LineVat) == LineVat);

// What sets a side apart.
struct SideRow {
    QString headers;  // the view of the side's cash and credit headers (with doctype)
    QString lines;    // ... and of their lines
    // A function rather than a finished descriptor, so it is called when a take-over needs it.
    LineDescriptor (*descriptor)();
    QString salesperson;  // the header's salesperson column; a constant where the side has none
    bool trimsNumber;     // the number asked trimmed (purchases) or as typed (sales)
    // The lines of several documents of the number: by line (sales) or by document (purchases).
    QString lineOrder;
    CodeSearch search;
};

// The rows are built on first use and live until the program ends, so callers may hold the
// reference.
const SideRow& sideRow(Side side) {
    static const SideRow sales{
        QStringLiteral("v_sal_aunion_sale"),
        QStringLiteral("v_sal_aunion_sale_sub"),
        &salesLineDescriptor,
        QStringLiteral("saleid"),
        false,
        QStringLiteral("s.rowitem, h.doctype, h.docno"),
        CodeSearch{
            QStringLiteral("select taxno, docdate, COALESCE(personid, '-') as personid,COALESCE(personname, '-') as "
                           "personname,saleid,description,total from v_sal_staxno_ref  WHERE taxno <> ''"),
            QStringLiteral("taxno"),
            QStringLiteral("เลขที่ใบกำกับ,วันที่ใบกำกับ,รหัสลูกค้า,ชื่อลูกค้า,พนักงานขาย,อธิบาย,จำนวนเงิน|"
                           "taxno,docdate,personid,personname,saleid,description,total"),
            74, 1}};
    // The empty literal stands in the salesperson's place, so the header query keeps the same
    // column positions on both sides and the salesperson reads as empty. In the search, the outer
    // join keeps an invoice whose supplier is not on file, its name shown as "-". The headings
    // before the bar and the columns after it pair by position, so both halves change together.
    static const SideRow purchases{
        QStringLiteral("v_pur_aunion_purchase"),
        QStringLiteral("v_pur_aunion_purchase_sub"),
        &purchaseLineDescriptor,
        QStringLiteral("''"),
        true,
        QStringLiteral("h.doctype, h.docno, s.rowitem"),
        CodeSearch{
            QStringLiteral("select h.taxno, h.docdate, COALESCE(h.personid, '-') as personid, COALESCE(p.name, '-') as "
                           "personname, h.description, h.grandtotal as total from v_pur_aunion_purchase h "
                           "left outer join tb_ap_person p on h.personid = p.id WHERE h.taxno <> ''"),
            QStringLiteral("taxno"),
            QStringLiteral("เลขที่ใบกำกับ,วันที่ใบกำกับ,รหัสผู้ขาย,ชื่อผู้ขาย,อธิบาย,จำนวนเงิน|"
                           "taxno,docdate,personid,personname,description,total"),
            67, 1}};
    return side == Side::Sales ? sales : purchases;
}

int whole(const QVariant& v) { return int(toInteger(v)); }

}  // namespace

CodeSearch taxInvoiceSearch(Side side) { return sideRow(side).search; }

TaxInvoiceTakeOver takeOverTaxInvoice(Connection& conn, Side side, const QString& taxno) {
    const SideRow& row = sideRow(side);
    // Both queries use this one value, so lines and header are always asked for the same number.
    const QString number = row.trimsNumber ? taxno.trimmed() : taxno;
    TaxInvoiceTakeOver t;
    // Lines of a cash and a credit document that share a number stay with their own header.
    QSqlQuery lines = conn.Query(
        QStringLiteral("SELECT s.productid, s.productname, s.vattype, s.storeid, s.quantity, s.priceperunit,\n"
                       "  s.discount, s.total, s.vat, s.unit\n"
                       "FROM %1 s\n"
                       "  INNER JOIN %2 h ON s.doctype = h.doctype AND s.docno = h.docno\n"
                       "WHERE h.taxno = ?\n"
                       "ORDER BY %3")
            .arg(row.lines, row.headers, row.lineOrder),
        {number});
    const LineDescriptor d = row.descriptor();
    while (nextRow(lines)) {
        // Starts from a blank line of the side's descriptor, so columns not read below keep their
        // blank state.
        DocumentLine l = blankLine(d);
        // Values are read by position, in the order of the SELECT. The sales column names serve
        // purchase lines too, which the static_assert above guarantees.
        l.setText(ProductCode, textFromDb(lines.value(0)).trimmed());
        l.setText(Name, textFromDb(lines.value(1)));
        l.setText(VatMark, textFromDb(lines.value(2)).trimmed());
        l.setText(Store, textFromDb(lines.value(3)).trimmed());
        l.setAmount(Quantity, decimalFromDb(lines.value(4)));
        l.setAmount(Price, decimalFromDb(lines.value(5)));
        l.setAmount(Discount, decimalFromDb(lines.value(6)));
        // The stored amount is taken as it is, not recomputed from quantity, price and discount,
        // so an amount that was typed over survives.
        l.setAmount(Amount, decimalFromDb(lines.value(7)));
        l.setAmount(LineVat, decimalFromDb(lines.value(8)));
        l.setText(Unit, textFromDb(lines.value(9)).trimmed());
        t.lines.append(l);
    }
    // Of several documents with the number, the header of the first by kind and number.
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT docdate, personid, %1, product_type, vattype, vatrate, afterdiscount,\n"
                                  "  discount_percent, discount\n"
                                  "FROM %2 WHERE taxno = ? ORDER BY doctype, docno")
                       .arg(row.salesperson, row.headers),
                   {number});
    // Only the first row is read, so the ORDER BY decides which document supplies the header;
    // without a row the header stays unset.
    if (nextRow(q)) {
        TaxInvoiceHeader h;
        h.docdate = shownDate(q.value(0));
        h.personid = textFromDb(q.value(1)).trimmed();
        h.saleid = textFromDb(q.value(2)).trimmed();
        h.productType = whole(q.value(3));
        h.vatType = whole(q.value(4));
        h.vatrate = decimalFromDb(q.value(5));
        // The value is the amount after discount, so it does not include VAT added on top.
        h.value = decimalFromDb(q.value(6));
        h.discountPercent = decimalFromDb(q.value(7));
        h.discount = decimalFromDb(q.value(8));
        t.header = h;
    }
    return t;
}

}  // namespace taxinvoiceref
