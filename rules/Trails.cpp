/*
 * Finds what came after a document or a cheque by building one UNION ALL statement and running it
 * once. For a document, a kind code becomes a kind, the kind picks a constant table of sources,
 * and each source becomes one SELECT with its own bound number. For a cheque, the side decides the
 * document types searched and whether deposits are put in front. Table and column names come from
 * constants here, while the searched numbers and bank codes are bound. Result rows are read by
 * column position, so a change to a select list must be matched in its read loop.
 */
#include "rules/Trails.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"

#include <QSqlQuery>
#include <QStringList>

namespace trails {

namespace {

// One SELECT of a trail: the referring table (with its lines when the reference sits on
// them), the kind label, the amount (none: the header's amount after discount plus its VAT)
// and the column that holds the referred number.
struct TrailSource {
    // Must give the header the alias h, because the SELECT built from it reads h.docno, h.docdate
    // and h.description.
    const char* from;
    const char* label;
    const char* amount;
    const char* refColumn;
};

constexpr TrailSource kPurchases[] = {{"tb_pur_purchase_cash h", "ซื้อสด", nullptr, "h.docno_po"},
                                      {"tb_pur_purchase_debit h", "ซื้อเชื่อ", nullptr, "h.docno_po"}};
constexpr TrailSource kSales[] = {{"tb_sal_salecash h", "ขายสด", nullptr, "h.docno_ref"},
                                  {"tb_sal_saledebit h", "ขายเชื่อ", nullptr, "h.docno_ref"}};
// The join yields a row for each matching line, not for each document: a payment with two lines of
// 100 and 50 naming the same number gives two rows, each with its own amount.
constexpr TrailSource kPayable[] = {
    {"tb_ap_bill h INNER JOIN tb_ap_bill_sub s ON s.docno = h.docno", "รับวางบิล", "s.holdbill", "s.docno_ref"},
    {"tb_ap_payment h INNER JOIN tb_ap_payment_sub s ON s.docno = h.docno", "จ่ายชำระ", "s.payment", "s.docno_ref"}};
constexpr TrailSource kReceivable[] = {
    {"tb_ar_bill h INNER JOIN tb_ar_bill_sub s ON s.docno = h.docno", "วางบิล", "s.holdbill", "s.docno_ref"},
    {"tb_ar_receipt h INNER JOIN tb_ar_receipt_sub s ON s.docno = h.docno", "รับชำระ", "s.payment", "s.docno_ref"}};
// Here the reference sits on the header, so a receipt gives one row with its whole total. Note
// that holdbill is the referred number on this header, but an amount on the bill lines above.
constexpr TrailSource kBillingNote[] = {{"tb_ar_receipt h", "รับชำระ", "h.grandtotal", "h.holdbill"}};
constexpr TrailSource kSupplierBill[] = {{"tb_ap_payment h", "จ่ายชำระ", "h.grandtotal", "h.holdbill"}};

// The array length is deduced, so tables of one or two sources come out as the same vector type.
template <std::size_t N>
QVector<TrailSource> sources(const TrailSource (&a)[N]) {
    return QVector<TrailSource>(std::begin(a), std::end(a));
}

// Each enumerator has its case and there is no default, so a compiler that warns about unhandled
// enumerators points at a new kind without sources.
QVector<TrailSource> sourcesOf(TrailKind kind) {
    switch (kind) {
        case TrailKind::PurchaseOrder:
            return sources(kPurchases);
        case TrailKind::Quotation:
            return sources(kSales);
        case TrailKind::Payable:
            return sources(kPayable);
        case TrailKind::Receivable:
            return sources(kReceivable);
        case TrailKind::BillingNote:
            return sources(kBillingNote);
        case TrailKind::SupplierBill:
            return sources(kSupplierBill);
    }
    return {};
}

// The bank book's name; a number kept under several deposit types still names one row.
const QString kAccountName =
    QStringLiteral("(SELECT MAX(b.acc_name) FROM tb_sys_bankbook b WHERE b.acc_id = h.acc_id) AS acc_name");

}  // namespace

std::optional<TrailKind> trailKindOf(const QString& code) {
    if (code == QLatin1String("PO")) return TrailKind::PurchaseOrder;
    if (code == QLatin1String("QUO")) return TrailKind::Quotation;
    if (code == QLatin1String("AP") || code == QLatin1String("PUR")) return TrailKind::Payable;
    if (code == QLatin1String("AR") || code == QLatin1String("SAL")) return TrailKind::Receivable;
    if (code == QLatin1String("AR_BILL")) return TrailKind::BillingNote;
    if (code == QLatin1String("AP_BILL")) return TrailKind::SupplierBill;
    return std::nullopt;
}

QVector<DocumentTrailRow> documentTrail(Connection& conn, TrailKind kind, const QString& docNo) {
    QStringList parts;
    QVariantList values;
    // Added exactly: SQLite would add the stored amounts as doubles.
    const QString grandTotal = conn.dialect().exactAdd(
        {QStringLiteral("COALESCE(h.afterdiscount, 0)"), QStringLiteral("COALESCE(h.amountvat, 0)")});
    // Each SELECT has one placeholder, so the number is appended once per source: a purchase order
    // searches two tables and binds it twice.
    for (const TrailSource& s : sourcesOf(kind)) {
        // One arg call fills all four places, so a percent sign in an inserted text is not taken
        // for a place marker. The label lands between quotes in the SQL and so must hold no
        // apostrophe.
        parts << QStringLiteral(
                     "SELECT h.docno, h.docdate, '%1' AS kind, h.description, %2 AS amount FROM %3 WHERE %4 = ?")
                     .arg(QString::fromUtf8(s.label), s.amount ? QLatin1String(s.amount) : grandTotal,
                          QLatin1String(s.from), QLatin1String(s.refColumn));
        values << docNo;
    }
    // UNION ALL keeps equal rows; a plain UNION would merge two lines of one document that have
    // the same amount.
    QSqlQuery q = conn.Query(parts.join(QStringLiteral(" UNION ALL ")), values);
    QVector<DocumentTrailRow> rows;
    while (nextRow(q))
        rows.append({dateFromDb(q.value(1)), textFromDb(q.value(0)), textFromDb(q.value(2)), textFromDb(q.value(3)),
                     decimalFromDb(q.value(4))});
    return rows;
}

// Both SELECTs must alias their header h, since the account name subquery looks up h.acc_id, and
// must list the same columns in the same order for the union.
QVector<ChequeTrailRow> chequeTrail(Connection& conn, ChequeSide side, const QString& chequeNo, const QString& bankId) {
    const bool received = side == ChequeSide::Received;
    // Clearings ("IP", "OP") and returns ("IR", "OR") of the side.
    const QString results =
        QStringLiteral(
            "SELECT 2 AS grp, CASE WHEN h.doctype = '%1' THEN 'เช็คผ่าน' ELSE 'เช็คคืน' END AS status, h.docno AS docno, "
            "h.docdate AS docdate, h.acc_id, %3, s.chqno, s.amount "
            "FROM tb_chq_chequeresult h INNER JOIN tb_chq_chequeresult_sub s ON s.docno = h.docno AND s.doctype = "
            "h.doctype "
            "WHERE h.doctype IN ('%1', '%2') AND s.chqno = ? AND s.bankid = ?")
            .arg(received ? QStringLiteral("IP") : QStringLiteral("OP"),
                 received ? QStringLiteral("IR") : QStringLiteral("OR"), kAccountName);
    QString sql = results;
    QVariantList values{chequeNo, bankId};
    if (received) {
        sql = QStringLiteral(
                  "SELECT 1 AS grp, 'นำฝาก' AS status, h.docno AS docno, h.docdate AS docdate, h.acc_id, %1, s.chqno, "
                  "s.amount "
                  "FROM tb_chq_depositchq h INNER JOIN tb_chq_depositchq_sub s ON s.docno = h.docno "
                  "WHERE s.chqno = ? AND s.bankid = ? UNION ALL ")
                  .arg(kAccountName) +
              results;
        // The deposit SELECT stands first in the text, yet appending its values last is right,
        // because both parts take the same number and bank in the same order.
        values << chequeNo << bankId;
    }
    // Sorts the whole union. The group comes before the date, so a deposit dated the 7th is still
    // listed ahead of a clearing dated the 5th.
    sql += QStringLiteral(" ORDER BY grp, docdate, docno");
    QSqlQuery q = conn.Query(sql, values);
    QVector<ChequeTrailRow> rows;
    // Column 0 is the sort group and is not read.
    while (nextRow(q))
        rows.append({dateFromDb(q.value(3)), textFromDb(q.value(2)), textFromDb(q.value(4)), textFromDb(q.value(5)),
                     textFromDb(q.value(1)), textFromDb(q.value(6)), decimalFromDb(q.value(7))});
    return rows;
}

}  // namespace trails
