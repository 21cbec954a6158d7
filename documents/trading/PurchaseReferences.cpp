/*
 * Links purchases to the purchase orders they receive and to the supplier bills and payments that
 * name them. What is left of an order is not stored: it is worked out each time as the order's
 * lines less the quantities on the stored purchases naming it, matched by product. The take-over
 * and the excess check share that count, and both can leave out one stored purchase so that it
 * does not compete with itself. A save asks the refusal and the excess under a row lock on the
 * order, writes, and then has the used flag set.
 */
#include "documents/trading/PurchaseReferences.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/trading/PurchaseLines.h"
#include "documents/trading/TradingDocument.h"
#include "rules/DocumentRules.h"

#include <QHash>
#include <QSqlQuery>

namespace purchaseref {

namespace {

using namespace purchaseline;

int whole(const QVariant& v) { return int(toInteger(v)); }

// Products compare as codes do: case-blind, trailing blanks aside.
QString productKey(const QString& code) { return code.trimmed().toUpper(); }

bool namesOrder(TradingKind kind) { return kind == TradingKind::CashPurchase || kind == TradingKind::CreditPurchase; }

// What the stored cash and credit purchases naming the order took of each product; the
// rows of the one purchase `skipKind`/`skipDocno` (when given) left out.
QHash<QString, Decimal> receivedOf(Connection& conn, const QString& order, const QString& skipKind,
                                   const QString& skipDocno) {
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT h.doctype, h.docno, s.productid, s.quantity\n"
                       "FROM v_pur_aunion_purchase h\n"
                       "  INNER JOIN v_pur_aunion_purchase_sub s ON h.doctype = s.doctype AND h.docno = s.docno\n"
                       "WHERE h.docno_po = ?"),
        {order.trimmed()});
    QHash<QString, Decimal> received;
    while (nextRow(q)) {
        // The kind must match as well as the number for a row to be left out; with an empty
        // skipKind every purchase counts.
        if (!skipKind.isEmpty() && textFromDb(q.value(0)) == skipKind &&
            textFromDb(q.value(1)).trimmed().compare(skipDocno.trimmed(), Qt::CaseInsensitive) == 0)
            continue;
        received[productKey(textFromDb(q.value(2)))] += decimalFromDb(q.value(3));
    }
    return received;
}

// Keeps the normalised product key beside the line, so order lines and received quantities meet
// under the same key.
struct OrderLine {
    DocumentLine line;
    QString product;
};

QVector<OrderLine> orderLines(Connection& conn, const QString& number) {
    QVector<OrderLine> lines;
    for (const DocumentLine& l :
         referencedLines(conn, QStringLiteral("tb_pur_purchase_sheet_sub"), number.trimmed(), purchaseLineDescriptor()))
        lines.append({l, productKey(l.text(ProductCode))});
    return lines;
}

}  // namespace

// ---- purchase orders ---------------------------------------------------------------------------

CodeSearch orderSearch() {
    // The view adds the amount and its VAT exactly.
    return CodeSearch{QStringLiteral("select docno,docdate,personid,personname,description,total from "
                                     "v_pur_spurchase_sheet WHERE COALESCE(iscancel, 0) = 0"),
                      QStringLiteral("docno"),
                      QStringLiteral("เลขที่เอกสาร,วันที่เอกสาร,รหัสผู้ขาย,ชื่อผู้ขาย,อธิบาย,จำนวนเงิน|"
                                     "docno,docdate,personid,personname,description,total"),
                      66, 1};
}

std::optional<OrderTakeOver> takeOverOrder(Connection& conn, const QString& number, const QString& store,
                                           const QString& skipKind, const QString& skipDocno) {
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT docdate, personid, credit_term, product_type, vattype, vatrate, discount_percent,\n"
                       "  discount, description\n"
                       "FROM tb_pur_purchase_sheet WHERE docno = ? AND COALESCE(iscancel, 0) = 0"),
        {number.trimmed()});
    if (!nextRow(q)) return std::nullopt;
    OrderTakeOver t;
    t.docdate = shownDate(q.value(0));
    t.personid = textFromDb(q.value(1)).trimmed();
    t.creditTerm = whole(q.value(2));
    t.productType = whole(q.value(3));
    t.vatType = whole(q.value(4));
    t.vatrate = decimalFromDb(q.value(5));
    t.discountPercent = decimalFromDb(q.value(6));
    t.discount = decimalFromDb(q.value(7));
    t.description = textFromDb(q.value(8)).trimmed();

    // What was received of a product is taken off its lines in line order.
    QHash<QString, Decimal> received = receivedOf(conn, number, skipKind, skipDocno);
    // The reference lets what remains of the received quantity carry over to the product's next
    // line. With lines of 10 and 5 and 12 received, the first line uses 10 and drops out, the
    // second uses the remaining 2 and is taken over with 3. A product not yet received starts at 0
    // and keeps its full quantity.
    for (const OrderLine& l : orderLines(conn, number)) {
        Decimal qty = l.line.amount(Quantity);
        Decimal& taken = received[l.product];
        const Decimal used = taken < qty ? taken : qty;
        taken -= used;
        qty -= used;
        if (qty <= Decimal()) continue;
        DocumentLine line = l.line;
        line.setText(Store, store);
        line.setAmount(Quantity, qty);
        // The amount is worked out again for the open quantity, with the line's discount taken
        // whole and not shared out: price 20, 3 open and discount 5 give 55.
        line.setAmount(Amount, line.amount(Price) * qty - line.amount(Discount));
        // The order line's VAT share belonged to its full quantity, so it is not carried over.
        line.setAmount(LineVat, Decimal());
        t.lines.append(line);
    }
    // An order received in full gives the same empty result as one not found or cancelled, so a
    // caller cannot tell them apart.
    if (t.lines.isEmpty()) return std::nullopt;
    return t;
}

QString orderExcessMessage(const OrderExcess& e, const QString& order) {
    // One arg call fills all four places in a single pass, so a percent sign and digit inside a
    // product code is not taken for a place.
    return QStringLiteral("สินค้า %1 เกินจำนวนคงเหลือของใบสั่งซื้อ %2\r\nคงเหลือ %3 รับ %4 ..")
        .arg(e.productid, order.trimmed(), e.left.format(2), e.asked.format(2));
}

std::optional<OrderExcess> orderExcess(Connection& conn, const TradingDocument& purchase, const QString& storedDocno) {
    if (!namesOrder(purchase.kind)) return std::nullopt;
    const QString order = purchase.docnoPo.trimmed();
    if (order.isEmpty()) return std::nullopt;
    // Whoever receives the order waits here for the other's commit, then counts it.
    conn.Query(QStringLiteral("SELECT docno FROM tb_pur_purchase_sheet WHERE docno = ?%1")
                   .arg(conn.dialect().lockRowsClause()),
               {order});
    QHash<QString, Decimal> ordered;
    for (const OrderLine& l : orderLines(conn, order)) ordered[l.product] += l.line.amount(Quantity);
    // The purchase's own stored rows are left out by its kind and stored number: raising a stored
    // receipt from 4 to 5 is then checked as 5, not as 9. This read must stay after the lock, or a
    // receipt committed during the wait could be missed.
    const QHash<QString, Decimal> received = receivedOf(conn, order, purchase.row().stockType, storedDocno);

    // Quantities are summed per product before comparing, because several lines may each fit and
    // still pass the order together: with 10 ordered and 7 received elsewhere, two lines of 2 ask
    // 4 against 3 left. The sequence list keeps the order of first appearance, which a QHash does
    // not, so the product reported is the first one in the document.
    QHash<QString, Decimal> asked;
    QStringList sequence;
    for (const DocumentLine& l : purchase.lines) {
        if (l.text(Name).trimmed().isEmpty()) continue;
        const QString product = productKey(l.text(ProductCode));
        if (product.isEmpty() || !ordered.contains(product)) continue;
        if (!asked.contains(product)) sequence << product;
        asked[product] += l.amount(Quantity);
    }
    for (const QString& product : sequence) {
        const Decimal left = ordered.value(product) - received.value(product);
        // What is left can be below zero when more was received than ordered; it is then reported
        // as 0. The product is given as its key, trimmed and in upper case.
        if (asked.value(product) > left)
            return OrderExcess{product, left < Decimal() ? Decimal() : left, asked.value(product)};
    }
    return std::nullopt;
}

QString orderRefusal(Connection& conn, const TradingDocument& purchase) {
    if (!namesOrder(purchase.kind)) return QString();
    const QString order = purchase.docnoPo.trimmed();
    if (order.isEmpty()) return QString();
    QSqlQuery q = conn.Query(QStringLiteral("SELECT COALESCE(iscancel, 0) FROM tb_pur_purchase_sheet WHERE docno = ?%1")
                                 .arg(conn.dialect().lockRowsClause()),
                             {order});
    // A missing order and a cancelled one end in the same message; a null iscancel counts as not
    // cancelled.
    if (nextRow(q) && toInteger(q.value(0)) != 1) return QString();
    return QStringLiteral("ไม่พบ ใบสั่งซื้อ [") + order + QStringLiteral("]");
}

// The flag is counted afresh from the stored purchases and not switched, so the same call serves a
// save and a delete and may be repeated. Only the orders passed are updated: when a purchase moves
// from one order to another, both numbers must be in the list, or the old order keeps its "Y".
// Blank numbers and repeats differing only in case or outer blanks are skipped.
void markOrdersUsed(Connection& conn, const QStringList& orders) {
    QStringList done;
    for (const QString& o : orders) {
        const QString order = o.trimmed();
        if (order.isEmpty() || done.contains(order, Qt::CaseInsensitive)) continue;
        done << order;
        const bool used = toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM v_pur_aunion_purchase WHERE "
                                                               "docno_po = ?"),
                                                {order})) > 0;
        conn.Execute(QStringLiteral("UPDATE tb_pur_purchase_sheet SET use_yn = ? WHERE docno = ?"),
                     {used ? QStringLiteral("Y") : QStringLiteral("N"), order});
    }
}

// ---- references to a purchase document ---------------------------------------------------------

static const QStringList kPayableLines{QStringLiteral("tb_ap_bill_sub"), QStringLiteral("tb_ap_payment_sub")};

bool referencedByPayables(Connection& conn, const QString& docno) {
    // Both payables checks hand over the same table list, so a table added to kPayableLines
    // reaches the two of them.
    return rules::listedByNumber(conn, docno, kPayableLines);
}

rules::LookUps::Part debtReferencedByPayablesPart(const QString& classCode, const QString& module, const QString& kind,
                                                  const QString& docno, const QString& personid) {
    return rules::listedDebtPart(classCode, module, kind, docno, personid, kPayableLines);
}

}  // namespace purchaseref
