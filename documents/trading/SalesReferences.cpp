/*
 * Ties sales to the quotations they deliver, and tells whether receivables documents refer to a
 * sale. What is left of a quotation is worked out from its stored lines less what the cash and
 * credit sales naming it took, matched by product key. quotationRetrievable and takeOverQuotation
 * use this to offer and copy the open lines; quotationRefusal and quotationExcess check a sale
 * against the quotation, locking its row. The receivables checks at the end hand one shared table
 * list to the rules functions.
 */
#include "documents/trading/SalesReferences.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "rules/DocumentRules.h"

#include <QHash>
#include <QSqlQuery>

namespace salesref {

namespace {

using namespace salesline;

int whole(const QVariant& v) { return int(toInteger(v)); }

// Products compare as codes do: case-blind, trailing blanks aside.
QString productKey(const QString& code) { return code.trimmed().toUpper(); }

// What the stored cash and credit sales naming the quotation took of each product; the
// rows of the one sale `skipKind`/`skipDocno` (when given) left out.
QHash<QString, Decimal> soldOf(Connection& conn, const QString& quotation, const QString& skipKind = QString(),
                               const QString& skipDocno = QString()) {
    // The join needs doctype as well as docno, or a cash and a credit sale with the same number
    // would take each other's lines.
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT h.doctype, h.docno, s.productid, s.quantity\n"
                       "FROM v_sal_aunion_sale h\n"
                       "  INNER JOIN v_sal_aunion_sale_sub s ON h.doctype = s.doctype AND h.docno = s.docno\n"
                       "WHERE h.docno_ref = ?"),
        {quotation});
    QHash<QString, Decimal> sold;
    while (nextRow(q)) {
        // Both kind and number must match for a row to be left out. With an empty skipKind nothing
        // is left out, which is how the retrieval functions call this.
        if (!skipKind.isEmpty() && textFromDb(q.value(0)) == skipKind &&
            textFromDb(q.value(1)).trimmed().compare(skipDocno.trimmed(), Qt::CaseInsensitive) == 0)
            continue;
        // A product not seen before starts from a default Decimal, so several sales, or several
        // lines of one sale, add up under one key.
        sold[productKey(textFromDb(q.value(2)))] += decimalFromDb(q.value(3));
    }
    return sold;
}

struct QuotationLine {
    DocumentLine line;  // product, text, VAT mark, unit, descriptions, quantity, price, discount
    QString product;
};

QVector<QuotationLine> quotationLines(Connection& conn, const QString& number) {
    QVector<QuotationLine> lines;
    for (const DocumentLine& l :
         referencedLines(conn, QStringLiteral("tb_sal_quotation_sub"), number, salesLineDescriptor()))
        lines.append({l, productKey(l.text(ProductCode))});
    return lines;
}

// The open products: those whose lines, each less all that was sold of the product, leave
// more than nothing in sum.
QHash<QString, bool> openProducts(const QVector<QuotationLine>& lines, const QHash<QString, Decimal>& sold) {
    QHash<QString, Decimal> left;
    for (const QuotationLine& l : lines) left[l.product] += l.line.amount(Quantity) - sold.value(l.product);
    QHash<QString, bool> open;
    // Strictly more than zero: a product quoted at 10 on one line is open with 9 sold, and closed
    // with 10 or more.
    for (auto it = left.cbegin(); it != left.cend(); ++it) open[it.key()] = it.value() > Decimal();
    return open;
}

}  // namespace

// ---- quotations ------------------------------------------------------------------------------

CodeSearch quotationSearch() {
    // In the third text the headings stand before the bar and the columns after it, seven of each
    // in the same order; a column added to one side needs its partner on the other and a place in
    // the select.
    return CodeSearch{
        QStringLiteral("select docno,docdate,personid,personname,saleid,description,total from v_sal_squotation "
                       " Where (iscancel=0) AND docno in (SELECT docno FROM v_sal_sum_sale_remain) "),
        QStringLiteral("docno"),
        QStringLiteral("เลขที่เอกสาร,วันที่เอกสาร,รหัสลูกค้า,ชื่อลูกค้า,พนักงานขาย,อธิบาย,จำนวนเงิน|"
                       "docno,docdate,personid,personname,saleid,description,total"),
        69, 1};
}

bool quotationRetrievable(Connection& conn, const QString& number) {
    const QVariant cancelled =
        conn.Scalar(QStringLiteral("SELECT COALESCE(iscancel, 0) FROM tb_sal_quotation WHERE docno = ?"), {number});
    // An invalid value means that no such quotation was found. A NULL iscancel reads as 0 and
    // counts as not cancelled.
    if (!cancelled.isValid() || toInteger(cancelled) != 0) return false;
    const QVector<QuotationLine> lines = quotationLines(conn, number);
    const QHash<QString, bool> open = openProducts(lines, soldOf(conn, number));
    // One open product is enough; a quotation without lines has none and is not retrievable.
    for (bool o : open)
        if (o) return true;
    return false;
}

std::optional<QuotationTakeOver> takeOverQuotation(Connection& conn, const QString& number, const QString& store) {
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT docdate, saleid, personid, credit_term, product_type, vattype, vatrate,\n"
                                  "  discount_percent, discount, afterdiscount, amountvat\n"
                                  "FROM tb_sal_quotation WHERE docno = ?"),
                   {number});
    // Tells a missing quotation from one with nothing left: the latter still returns its header,
    // with an empty list of lines.
    if (!nextRow(q)) return std::nullopt;
    QuotationTakeOver t;
    t.docdate = shownDate(q.value(0));
    t.saleid = textFromDb(q.value(1)).trimmed();
    t.personid = textFromDb(q.value(2)).trimmed();
    t.creditTerm = whole(q.value(3));
    t.productType = whole(q.value(4));
    t.vatType = whole(q.value(5));
    t.vatrate = decimalFromDb(q.value(6));
    t.discountPercent = decimalFromDb(q.value(7));
    t.discount = decimalFromDb(q.value(8));
    t.afterDiscount = decimalFromDb(q.value(9));
    t.amountvat = decimalFromDb(q.value(10));

    const QVector<QuotationLine> lines = quotationLines(conn, number);
    const QHash<QString, Decimal> sold = soldOf(conn, number);
    const QHash<QString, bool> open = openProducts(lines, sold);
    for (const QuotationLine& l : lines) {
        const Decimal left = l.line.amount(Quantity) - sold.value(l.product);
        // Both tests are needed: the product must be open as a whole, and this line must itself
        // have something left, so that no zero or negative quantity is taken over.
        if (!open.value(l.product) || left <= Decimal()) continue;
        DocumentLine line = l.line;
        line.setText(Store, store);
        line.setAmount(Quantity, left);
        // Recomputed because the quantity may have shrunk. Quoted 10 at price 5 with discount 2
        // and 4 sold leaves 6, so the amount is 5 x 6 - 2 = 28; the line's discount is taken off
        // in full.
        line.setAmount(Amount, line.amount(Price) * left - line.amount(Discount));
        // The VAT share belongs to the document's totals, so a line taken over starts without one.
        line.setAmount(LineVat, Decimal());
        t.lines.append(line);
    }
    return t;
}

QString quotationExcessMessage(const QuotationExcess& e, const QString& quotation) {
    // Passing all four texts in one arg call fills them in a single pass, so a percent sign with a
    // digit inside a product code is not taken for a place marker.
    return QStringLiteral("สินค้า %1 เกินจำนวนคงเหลือของใบเสนอราคา %2\r\nคงเหลือ %3 ขาย %4 ..")
        .arg(e.productid, quotation.trimmed(), e.left.format(2), e.asked.format(2));
}

std::optional<QuotationExcess> quotationExcess(Connection& conn, const TradingDocument& sale,
                                               const QString& storedDocno) {
    // Other kinds of document, and sales naming no quotation, have no limit to check.
    if (sale.kind != TradingKind::CashSale && sale.kind != TradingKind::CreditSale) return std::nullopt;
    const QString quotation = sale.docnoRef.trimmed();
    if (quotation.isEmpty()) return std::nullopt;
    // Whoever delivers the quotation waits here for the other's commit, then counts it.
    conn.Query(
        QStringLiteral("SELECT docno FROM tb_sal_quotation WHERE docno = ?%1").arg(conn.dialect().lockRowsClause()),
        {quotation});

    // Quoted and sold quantities are read after the lock above, in that order: figures read before
    // the wait could miss a sale committed meanwhile.
    QHash<QString, Decimal> quoted;
    for (const QuotationLine& l : quotationLines(conn, quotation)) quoted[l.product] += l.line.amount(Quantity);
    // The sale's own stored rows are left out, or saving it again would count it twice. With 10
    // quoted and 6 stored in this sale, changing it to 8 is measured against 10, not against 4.
    const QHash<QString, Decimal> sold = soldOf(conn, quotation, sale.row().stockType, storedDocno);

    QHash<QString, Decimal> asked;
    QStringList order;
    for (const DocumentLine& l : sale.lines) {
        const QString product = productKey(l.text(ProductCode));
        // A product that the quotation does not list is not limited by it.
        if (product.isEmpty() || !quoted.contains(product)) continue;
        // A QHash keeps no order, so this list holds the products as they first appear on the
        // sale; the excess reported is then the first one in that order.
        if (!asked.contains(product)) order << product;
        asked[product] += l.amount(Quantity);
    }
    for (const QString& product : order) {
        const Decimal left = quoted.value(product) - sold.value(product);
        // Asking for exactly what is left passes. What is left is shown as no less than 0: with 10
        // quoted and 12 sold it is -2, reported as 0.
        if (asked.value(product) > left)
            return QuotationExcess{product, left < Decimal() ? Decimal() : left, asked.value(product)};
    }
    return std::nullopt;
}

// Returns an empty text when the sale may go ahead, otherwise the message to show. The row is read
// with the lock clause, as in quotationExcess.
QString quotationRefusal(Connection& conn, const TradingDocument& sale) {
    if (sale.kind != TradingKind::CashSale && sale.kind != TradingKind::CreditSale) return QString();
    const QString quotation = sale.docnoRef.trimmed();
    if (quotation.isEmpty()) return QString();
    QSqlQuery q = conn.Query(QStringLiteral("SELECT COALESCE(iscancel, 0) FROM tb_sal_quotation WHERE docno = ?%1")
                                 .arg(conn.dialect().lockRowsClause()),
                             {quotation});
    // A missing quotation and a cancelled one fall through to the same message.
    if (nextRow(q) && toInteger(q.value(0)) != 1) return QString();
    return QStringLiteral("ไม่พบ ใบเสนอราคา [") + quotation + QStringLiteral("]");
}

// ---- references to a sales document ----------------------------------------------------------

static const QStringList kReceivableLines{QStringLiteral("tb_ar_bill_sub"), QStringLiteral("tb_ar_receipt_sub")};

bool referencedByReceivables(Connection& conn, const QString& docno) {
    // Shares its table list with the debt part below, so a table added there is covered by both
    // checks.
    return rules::listedByNumber(conn, docno, kReceivableLines);
}

rules::LookUps::Part debtReferencedByReceivablesPart(const QString& classCode, const QString& module,
                                                     const QString& kind, const QString& docno,
                                                     const QString& personid) {
    return rules::listedDebtPart(classCode, module, kind, docno, personid, kReceivableLines);
}

}  // namespace salesref
