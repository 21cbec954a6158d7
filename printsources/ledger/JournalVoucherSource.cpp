/*
 * Reads journal vouchers in bulk and lays them out as slots. readVouchers serves both the
 * single-voucher constructor and JournalVoucherBatch: it runs each kind of query for a whole list
 * of keys, then matches the results in memory by case-blind number. Its lists are padded to a few
 * fixed sizes so that the prepared statements can be reused. The source's fill methods work only
 * on the finished VoucherPrintData, so data gathered elsewhere prints the same way. The batch
 * holds one chunk at a time and replaces it when an index outside it is asked for.
 */
#include "printsources/ledger/JournalVoucherSource.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "formprint/AmountWords.h"
#include "formprint/CompanyHeading.h"
#include "formprint/PaymentSlots.h"
#include "formprint/SlotMap.h"
#include "printsources/HeaderBlocks.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace printsources {

using namespace formprint;

namespace {

// Slot maps of the voucher's header row and of each line.
struct SlotAt {
    SlotRef slot;
    PrintColumn column;
};
constexpr SlotAt kHeaderSlots[] = {
    {dateSlot(1), PrintColumn::DocDate}, {textSlot(8), PrintColumn::DocNo}, {textSlot(10), PrintColumn::Description}};
constexpr SlotAt kLineSlots[] = {{textSlot(11), PrintColumn::AccNo},
                                 {textSlot(12), PrintColumn::AccName},
                                 {numberSlot(1), PrintColumn::AmountDr},
                                 {numberSlot(2), PrintColumn::AmountCr}};

// The enum value is the position in the row, so the enum, the SELECT lists and printRowOf must
// keep one order.
const QVariant& valueAt(const PrintRow& row, PrintColumn column) { return row.at(int(column)); }

template <std::size_t N>
void fillSlots(PrintSlots& v, const SlotAt (&map)[N], const PrintRow& row) {
    for (const SlotAt& c : map) setSlot(v, c.slot, valueAt(row, c.column));
}

// The documents a voucher number may belong to, in the order they are searched.
struct PayToDocument {
    const char* table;
    const char* personTable;
    std::optional<CashDocument> cash;
};
// The position of an entry is also the number its sub-select returns, used both to rank the
// matches and to find the entry again. Moving an entry changes which document wins for a shared
// number.
constexpr PayToDocument kPayToDocuments[] = {
    {"tb_pur_purchase_cash", "tb_ap_person", CashDocument::PurchaseCash},
    {"tb_pur_purchase_debit", "tb_ap_person", std::nullopt},
    {"tb_sal_salecash", "tb_ar_person", CashDocument::SaleCash},
    {"tb_sal_saledebit", "tb_ar_person", std::nullopt},
    {"tb_ar_receipt", "tb_ar_person", CashDocument::Receipt},
    {"tb_ap_payment", "tb_ap_person", CashDocument::Payment},
};

// The print rows of a list of vouchers, each key a "(bookid, docno)" pair of parameters.
// The rows are gathered by voucher as they come: they need only come in the order of their
// lines, and sorting by the codes would compare them case-blind, row after row.
QString printRowsSql(const Dialect& d, qsizetype keys) {
    // The outer joins keep a voucher without lines as one row with empty line columns, and a line
    // whose account is not in the chart.
    return QStringLiteral(
               "SELECT h.apprecord, h.docdate, h.bookid, h.docno, h.description, h.total, l.accno, a.accname, "
               "a.accname_eng, l.amountdr, l.amountcr "
               "FROM tb_gl_trans h LEFT OUTER JOIN tb_gl_transsub l ON h.bookid = l.bookid AND h.docno = l.docno "
               "LEFT OUTER JOIN tb_gl_accchart a ON l.accno = a.accno "
               "WHERE %1 ORDER BY l.rowitem")
        .arg(d.codeTuplesIn({QStringLiteral("h.bookid"), QStringLiteral("h.docno")}, keys));
}

// The line break keeps the two codes apart: without it, book A with number BC and book AB with
// number C would share a key.
QString voucherKey(const QString& bookId, const QString& docNo) {
    return docKey(bookId) + QLatin1Char('\n') + docKey(docNo);
}

// The cash kind stays empty for a credit purchase or sale, and also when no document was found.
struct PayTo {
    QString name;
    std::optional<CashDocument> cash;
};

// The pay-to name of each number: one look-up in every document table at once, the first
// table in order that holds the number giving the name. The numbers go as one parameter a
// table, not one a number in each.
QHash<QString, PayTo> readPayTo(Connection& conn, const QStringList& docNos) {
    QStringList parts;
    QVariantList params;
    int order = 0;
    const Dialect& dialect = conn.dialect();
    const QString list = dialect.textListTable(QStringLiteral("n"));
    const QVariant numbers = dialect.textListParam(docNos);
    for (const PayToDocument& d : kPayToDocuments) {
        // The first arg call fills %1, the lowest marker, so the three texts of the second call
        // land on %2, %3 and %4. LTRIM drops the joining blank when the person has no prefix.
        parts << QStringLiteral(
                     "SELECT %1 AS k, d.docno AS docno, "
                     "LTRIM(COALESCE(x.prefixname, '') || ' ' || p.name) AS personname "
                     "FROM %4 JOIN %2 d ON d.docno = n.value LEFT OUTER JOIN %3 p ON d.personid = p.id "
                     "LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
                     .arg(order++)
                     .arg(QString::fromLatin1(d.table), QString::fromLatin1(d.personTable), list);
        // Every sub-select holds the list table once, so the same parameter is bound once for
        // each.
        params << numbers;
    }
    ReusedQuery q = conn.QueryReused(parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY k"), params);
    QHash<QString, PayTo> found;
    while (nextRow(*q)) {
        const QString key = docKey(textFromDb(q->value(1)));
        // Rows come ordered by table rank, so the first one seen for a number wins. A number held
        // by both a cash sale (2) and a receipt (4) takes the cash sale's name and kind.
        if (found.contains(key)) continue;
        found.insert(key, {textFromDb(q->value(2)), kPayToDocuments[q->value(0).toInt()].cash});
    }
    return found;
}

using TaxInvoices = QVector<QPair<QString, QDate>>;

// A number repeated by padding does no harm: IN matches each tax record once however often the
// number is listed. Appending in query order keeps each number's invoices sorted by date, then by
// tax number.
QHash<QString, TaxInvoices> readTaxInvoices(Connection& conn, const QStringList& docNos) {
    ReusedQuery q =
        conn.QueryReused(QStringLiteral("SELECT taxno, taxdate, docno_ref FROM tb_vat_doctax WHERE docno_ref IN (%1) "
                                        "ORDER BY taxdate, taxno")
                             .arg(parameterList(docNos.size())),
                         QVariantList(docNos.begin(), docNos.end()));
    QHash<QString, TaxInvoices> found;
    while (nextRow(*q))
        found[docKey(textFromDb(q->value(2)))].append({textFromDb(q->value(0)), dateFromDb(q->value(1))});
    return found;
}

// Expects T15 and D3 to be empty on entry, as it adds to them and then cuts the last comma. An
// invoice without a date still adds its comma, so the lists stay in step: numbers T1 and T2, the
// second undated, give "T1,T2" and the first date followed by a comma.
void appendTaxInvoices(const TaxInvoices& invoices, PrintSlots& v) {
    for (const auto& [number, date] : invoices) {
        v.t[15] += number + QLatin1Char(',');
        v.d[3] += (date.isValid() ? gobjKeelwork().Date2Str(date) : QString()) + QLatin1Char(',');
    }
    if (!v.t[15].isEmpty()) v.t[15].chop(1);
    if (!v.d[3].isEmpty()) v.d[3].chop(1);
}

// Statements come in a few list sizes, so a handful are kept whatever the batch.
constexpr qsizetype kListSizes[] = {1, 16, 256};

// Relies on the sizes being in ascending order: 1 key gives 1, 5 give 16 and 100 give 256. More
// than 256 also gives 256, so callers must not pass more than kChunk keys.
qsizetype listSizeFor(qsizetype keys) {
    for (qsizetype n : kListSizes)
        if (keys <= n) return n;
    return kListSizes[std::size(kListSizes) - 1];
}
constexpr qsizetype kChunk = kListSizes[std::size(kListSizes) - 1];

// The print data of at most the largest list size of vouchers, in the order of the keys.
QVector<VoucherPrintData> readVouchers(Connection& conn, const QVector<VoucherKey>& keys,
                                       const CompanyValues& company) {
    if (keys.isEmpty()) return {};
    const qsizetype size = listSizeFor(keys.size());
    QStringList docNos;
    QVariantList keyParams;
    for (qsizetype i = 0; i < size; ++i) {
        // With 5 keys the size is 16, and places 5 to 15 repeat key 4. The first entries of docNos
        // therefore still line up with keys, which the cash loop below depends on.
        const VoucherKey& k = keys[std::min(i, keys.size() - 1)];  // padded with the last key
        docNos << k.docNo;
        keyParams << k.bookId << k.docNo;
    }
    // Gathered by the codes as stored, then keyed case-blind once a voucher.
    QHash<std::pair<QString, QString>, QVector<PrintRow>> stored;
    {
        ReusedQuery q = conn.QueryReused(printRowsSql(conn.dialect(), size), keyParams);
        while (nextRow(*q)) {
            PrintRow row = printRowOf(*q);
            // The key texts are read from the row before append moves it away.
            stored[{textFromDb(valueAt(row, PrintColumn::BookId)), textFromDb(valueAt(row, PrintColumn::DocNo))}]
                .append(std::move(row));
        }
    }
    QHash<QString, QVector<PrintRow>> rows;
    rows.reserve(stored.size());
    for (auto it = stored.begin(); it != stored.end(); ++it)
        rows.insert(voucherKey(it.key().first, it.key().second), std::move(it.value()));
    const QHash<QString, PayTo> payTo = readPayTo(conn, docNos);
    const QHash<QString, TaxInvoices> taxes = readTaxInvoices(conn, docNos);
    const QHash<QString, VoucherPayment> payments = voucherPayments(conn, docNos);
    // The payments of the cash documents among them, by kind of document: each number once
    // (the list is padded with the last), its document's kind looked up once.
    QVector<std::pair<QString, std::optional<CashDocument>>> cashOf;
    {
        QSet<QString> seen;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString& n = docNos[i];
            if (seen.contains(n)) continue;
            seen.insert(n);
            if (const auto it = payTo.constFind(docKey(n)); it != payTo.cend() && it->cash)
                cashOf.append({n, it->cash});
        }
    }
    QHash<QString, DocumentPayment> cashPayments;
    // Each kind is read by a call of its own, and the results are merged into one table keyed by
    // number. That cannot clash, as readPayTo gives a number a single kind.
    for (const CashDocument kind :
         {CashDocument::PurchaseCash, CashDocument::SaleCash, CashDocument::Receipt, CashDocument::Payment}) {
        QStringList ofKind;
        for (const auto& [n, cash] : std::as_const(cashOf))
            if (cash == kind) ofKind << n;
        // Skips a needless query, and the padding below needs a last element to repeat.
        if (ofKind.isEmpty()) continue;
        // The target is fixed before the list grows: 3 receipts are padded to 16 with 13 copies of
        // the last.
        for (qsizetype i = ofKind.size(), padded = listSizeFor(ofKind.size()); i < padded; ++i) ofKind << ofKind.last();
        const QHash<QString, DocumentPayment> read = documentPayments(conn, kind, ofKind);
        for (auto it = read.begin(); it != read.end(); ++it) cashPayments.insert(it.key(), it.value());
    }
    QVector<VoucherPrintData> data;
    data.reserve(keys.size());
    for (const VoucherKey& k : keys) {
        VoucherPrintData d;
        // A voucher that does not exist gets no rows but still takes its place in the result, so
        // entry i always belongs to key i. JournalVoucherBatch::source relies on this.
        d.rows = rows.value(voucherKey(k.bookId, k.docNo));
        d.company = company;
        if (!d.rows.isEmpty()) {
            // The number as stored, as the slots print it.
            const QString key = docKey(textFromDb(valueAt(d.rows.first(), PrintColumn::DocNo)));
            const PayTo p = payTo.value(key);
            d.payToName = p.name;
            d.payToCash = p.cash;
            if (p.cash) d.cashPayment = cashPayments.value(key);
            d.taxInvoices = taxes.value(key);
            d.payment = payments.value(key);
        }
        data.append(std::move(d));
    }
    return data;
}

}  // namespace

PrintRow printRowOf(const QSqlQuery& q) {
    PrintRow row;
    row.reserve(kPrintColumns);
    for (int c = 0; c < kPrintColumns; ++c) row.append(q.value(c));
    return row;
}

// One key always yields one entry, found or not, so first() has something to return; found() tells
// the two apart.
JournalVoucherSource::JournalVoucherSource(Connection& conn, const QString& bookId, const QString& docNo)
    : JournalVoucherSource(conn, std::move(readVouchers(conn, {{bookId, docNo}}, companyValues(conn)).first())) {}

// Reads nothing itself; the data must already hold everything the voucher is to print.
JournalVoucherSource::JournalVoucherSource(Connection& conn, VoucherPrintData data)
    : m_conn(conn), m_data(std::move(data)) {}

// The company block is filled even for a voucher that was not found; the remaining slots are then
// left alone.
void JournalVoucherSource::fillHeader(PrintSlots& v) {
    fillCompanyBlock(m_data.company, v);
    if (m_data.rows.isEmpty()) return;
    const PrintRow& head = m_data.rows.first();
    fillSlots(v, kHeaderSlots, head);
    // Applies only when the number belongs to a cash document; a credit one gives just the name in
    // T9.
    if (m_data.payToCash) showPayment(m_data.cashPayment, v);
    v.t[9] = m_data.payToName;
    appendTaxInvoices(m_data.taxInvoices, v);
    if (textFromDb(valueAt(head, PrintColumn::AppRecord)) == QLatin1String("SYS")) v.t[28] = QStringLiteral("X");
}

void JournalVoucherSource::fillRow(int row, PrintSlots& v) { fillSlots(v, kLineSlots, m_data.rows.at(row)); }

// The total is a header column repeated on every row, so the first row is enough and nothing is
// summed.
void JournalVoucherSource::fillFooter(PrintSlots& v) {
    if (m_data.rows.isEmpty()) return;
    const PrintRow& head = m_data.rows.first();
    v.n[3] = decimalFromDb(valueAt(head, PrintColumn::Total));
    v.n[4] = v.n[3];
    v.t[13] = amountInThaiWords(v.n[3]);
    v.t[14] = amountInEnglishWords(v.n[3]);
    // The payment looked up by the voucher's own number prints only for vouchers recorded as GL.
    if (textFromDb(valueAt(head, PrintColumn::AppRecord)) == QLatin1String("GL")) showVoucherPayment(m_data.payment, v);
}

// Reads for one number on the spot, without print data. When no document holds the number, the
// result is an empty name and the slots are untouched.
QString JournalVoucherSource::payTo(Connection& conn, const QString& docNo, PrintSlots& v) {
    const PayTo p = readPayTo(conn, {docNo}).value(docKey(docNo));
    if (p.cash) showPayment(conn, docNo, *p.cash, v);
    return p.name;
}

void JournalVoucherSource::detailTax(Connection& conn, const QString& docNo, PrintSlots& v) {
    appendTaxInvoices(readTaxInvoices(conn, {docNo}).value(docKey(docNo)), v);
}

JournalVoucherBatch::JournalVoucherBatch(Connection& conn, QVector<VoucherKey> keys)
    : m_conn(conn), m_keys(std::move(keys)) {}

JournalVoucherSource JournalVoucherBatch::source(qsizetype index) {
    // The first test covers the start, when no chunk has been read. Index 300 loads from 300 - 300
    // % 256 = 256, so the chunk covers 256 to 511. Walking the vouchers in order reads each chunk
    // once, while jumping back and forth reads chunks again.
    if (m_chunkFirst < 0 || index < m_chunkFirst || index >= m_chunkFirst + m_chunk.size())
        readChunk(index - index % kChunk);
    // The source gets its own copy of the data, so it stays valid after a later call replaces the
    // chunk. The index must be below size().
    return JournalVoucherSource(m_conn, m_chunk[index - m_chunkFirst]);
}

void JournalVoucherBatch::readChunk(qsizetype first) {
    // The company block is the same for all vouchers, so it is read once and kept for later
    // chunks.
    if (!m_company) m_company = companyValues(m_conn);
    // mid() cuts the last chunk short: 600 keys are read as 256, 256 and 88. If the read throws,
    // the old chunk and m_chunkFirst both remain and still match, because the start is updated
    // only afterwards.
    m_chunk = readVouchers(m_conn, m_keys.mid(first, kChunk), *m_company);
    m_chunkFirst = first;
}

}  // namespace printsources
