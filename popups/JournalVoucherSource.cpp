/*
 * Supplies the print slots of one journal voucher. The constructor reads the header joined with
 * its lines once, and the header, row and footer fills then work from those records, with further
 * queries for the payee, payments and tax invoices. The header fill must come before the footer
 * fill on the same slots, because it puts the document number into t[8], which the footer uses to
 * find the payments. A voucher that is not found leaves only the company block.
 */
#include "popups/JournalVoucherSource.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "formprint/AmountWords.h"
#include "formprint/PaymentSlots.h"
#include "formprint/SlotMap.h"
#include "popups/HeaderBlocks.h"

#include <QSqlQuery>

#include <optional>

namespace popups {

using namespace formprint;

namespace {

// Slot maps of the voucher's header row and of each line.
constexpr SlotColumn kHeaderSlots[] = {{dateSlot(1), "docdate"}, {textSlot(8), "docno"}, {textSlot(10), "description"}};
constexpr SlotColumn kLineSlots[] = {
    {textSlot(11), "accno"}, {textSlot(12), "accname"}, {numberSlot(1), "amountdr"}, {numberSlot(2), "amountcr"}};

// The documents a voucher number may belong to, in the order they are searched.
struct PayToDocument {
    const char* table;
    const char* personTable;
    // Empty for the documents whose payments are not shown; payTo() then gives just the name.
    std::optional<CashDocument> cash;
};
// The position in this array is also the k of the look-up and the index back into the array, so a
// new entry needs no change in the query code, but its place decides its precedence.
constexpr PayToDocument kPayToDocuments[] = {
    {"tb_pur_purchase_cash", "tb_ap_person", CashDocument::PurchaseCash},
    {"tb_pur_purchase_debit", "tb_ap_person", std::nullopt},
    {"tb_sal_salecash", "tb_ar_person", CashDocument::SaleCash},
    {"tb_sal_saledebit", "tb_ar_person", std::nullopt},
    {"tb_ar_receipt", "tb_ar_person", CashDocument::Receipt},
    {"tb_ap_payment", "tb_ap_person", CashDocument::Payment},
};

// The header's columns repeat in each record. The outer joins keep a voucher without lines as one
// record with null line columns, and a line whose account is not in the chart.
const QString kPrintRows = QStringLiteral(
    "SELECT h.apprecord, h.docdate, h.bookid, h.docno, h.description, h.total, l.accno, a.accname, a.accname_eng, "
    "l.amountdr, l.amountcr "
    "FROM tb_gl_trans h LEFT OUTER JOIN tb_gl_transsub l ON h.bookid = l.bookid AND h.docno = l.docno "
    "LEFT OUTER JOIN tb_gl_accchart a ON l.accno = a.accno "
    "WHERE h.bookid = ? AND h.docno = ? ORDER BY l.rowitem");

}  // namespace

JournalVoucherSource::JournalVoucherSource(Connection& conn, const QString& bookId, const QString& docNo)
    : m_conn(conn) {
    QSqlQuery q = conn.Query(kPrintRows, {bookId, docNo});
    while (q.next()) m_rows.append(q.record());
}

void JournalVoucherSource::fillHeader(PrintSlots& v) {
    fillCompanyBlock(m_conn, v);
    if (m_rows.isEmpty()) return;
    const QSqlRecord& head = m_rows.first();
    fillSlots(v, kHeaderSlots, head);
    // Must run after fillSlots(), which sets t[8].
    v.t[9] = payTo(m_conn, v.t[8], v);
    detailTax(m_conn, v.t[8], v);
    if (textFromDb(head.value(QStringLiteral("apprecord"))) == QLatin1String("SYS")) v.t[28] = QStringLiteral("X");
}

void JournalVoucherSource::fillRow(int row, PrintSlots& v) { fillSlots(v, kLineSlots, m_rows.at(row)); }

void JournalVoucherSource::fillFooter(PrintSlots& v) {
    if (m_rows.isEmpty()) return;
    const QSqlRecord& head = m_rows.first();
    v.n[3] = decimalFromDb(head.value(QStringLiteral("total")));
    v.n[4] = v.n[3];
    v.t[13] = amountInThaiWords(v.n[3]);
    v.t[14] = amountInEnglishWords(v.n[3]);
    if (textFromDb(head.value(QStringLiteral("apprecord"))) == QLatin1String("GL"))
        showVoucherPayment(m_conn, v.t[8], v);
}

QString JournalVoucherSource::payTo(Connection& conn, const QString& docNo, PrintSlots& v) {
    // One look-up in every document table at once; the first table in order that holds
    // the number gives the name.
    static const QString sql = [] {
        QStringList parts;
        int order = 0;
        for (const PayToDocument& d : kPayToDocuments)
            parts << QStringLiteral(
                         "SELECT %1 AS k, LTRIM(COALESCE(x.prefixname, '') || ' ' || p.name) AS personname "
                         "FROM %2 d LEFT OUTER JOIN %3 p ON d.personid = p.id "
                         "LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid WHERE d.docno = ?")
                         .arg(order++)
                         .arg(QString::fromLatin1(d.table), QString::fromLatin1(d.personTable));
        return parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY k");
    }();
    QVariantList params;
    // Each part of the union has its own placeholder, so the number is bound once per table.
    for (std::size_t i = 0; i < std::size(kPayToDocuments); ++i) params << docNo;
    QSqlQuery q = conn.Query(sql, params);
    // Only the lowest k is read. A number held by both tb_pur_purchase_debit (1) and tb_ar_receipt
    // (4) gives the name from the first and shows no payment, as entry 1 has no cash kind.
    if (!q.next()) return QString();
    const PayToDocument& d = kPayToDocuments[q.value(0).toInt()];
    const QString name = textFromDb(q.value(1));
    if (d.cash) showPayment(conn, docNo, *d.cash, v);
    return name;
}

// Appends to t[15] and d[3], which are expected to be empty at the start.
void JournalVoucherSource::detailTax(Connection& conn, const QString& docNo, PrintSlots& v) {
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT taxno, taxdate FROM tb_vat_doctax WHERE docno_ref = ? ORDER BY taxdate, taxno"),
        {docNo});
    while (q.next()) {
        v.t[15] += textFromDb(q.value(0)) + QLatin1Char(',');
        const QDate d = dateFromDb(q.value(1));
        // A row without a date still adds its comma, so numbers and dates keep the same positions:
        // A1 with a date and A2 without give "A1,A2" and the date followed by one comma.
        v.d[3] += (d.isValid() ? gobjKeelwork().Date2Str(d) : QString()) + QLatin1Char(',');
    }
    if (!v.t[15].isEmpty()) v.t[15].chop(1);
    if (!v.d[3].isEmpty()) v.d[3].chop(1);
}

}  // namespace popups
