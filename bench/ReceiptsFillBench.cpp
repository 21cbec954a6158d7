// Receipts of one customer saved one after another into a new company, as an office starts:
// the receipts' tables empty when the saves' statements are first planned and kept on the
// connection, each receipt paying ten debts of its own. The saves with 10 receipts stored
// against those with 1,000 (small: 200) stored, each beside the bare statements of the same
// work, prepared once while the tables were empty too and run in turn with the program's.
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "documents/debts/SettlementStore.h"
#include "opendebts/OpenDebts.h"
#include "schema/CompanySchema.h"

#include <QSqlQuery>

namespace bench {

namespace {

constexpr int kLines = 10;  // the debts a receipt pays
constexpr int kTimed = 10;  // the saves timed at each size, of each side
const QString kPerson = QStringLiteral("C1");

// The debt of the n-th line paid: the program's receipts pay the even debts, the bare ones
// the odd, so that both sides fill the same tables at the same pace.
QString debtOf(int n) { return QStringLiteral("D%1").arg(n, 6, 10, QLatin1Char('0')); }

void fillCompany(Connection& conn, int debts) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                       "VALUES (2024, 1, '2024-01-01', '2024-12-31', 0)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, 'customer')"), {kPerson});
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0"));
    // The customer's debts, each of 107, all on file before the first receipt.
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, "
                                "afterdiscount, basevat, amountvat) ") +
                     numbersFrom(0, debts) +
                     QStringLiteral("SELECT 'AR', 'D' || SUBSTR(CAST(1000000 + i AS TEXT), 2), ?, ?, 'T' || "
                                    "CAST(i AS TEXT), 100, 100, 7 FROM n"),
                 {QDate(2024, 2, 1), kPerson});
    tx.commit();
    if (conn.engine() == DbEngine::PostgreSQL) conn.Execute(QStringLiteral("ANALYZE tb_ar_createar"));
}

qint64 storedLines(Connection& conn, const QString& docno) {
    return toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ar_receipt_sub WHERE docno = ?"), {docno}));
}

// The program's n-th receipt: its ten debts listed open and paid in full in cash.
Settlement receipt(Connection& conn, int n) {
    Settlement s;
    s.side = Side::Sales;
    s.docno = QStringLiteral("R%1").arg(n);
    s.docdate = QDate(2024, 3, 15);
    s.personid = kPerson;
    s.description = QStringLiteral("benchmark");
    s.productType = 1;
    s.ledger = LedgerEntry::unposted();
    QVector<DebtKey> keys;
    for (int i = 0; i < kLines; ++i)
        keys << DebtKey{DebtClass::Creation, QStringLiteral("AR"), {}, debtOf(2 * (n * kLines + i))};
    for (const OpenDebt& d : OpenDebts(conn, Side::Sales).list({kPerson, {}, {}, keys})) {
        DocumentLine l = Settlement::lineOf(d);
        l.setAmount(settleline::Payment, d.open);
        s.lines << l;
    }
    require(s.lines.size() == kLines, QStringLiteral("%1 open debts listed").arg(s.lines.size()));
    s.payCash = Decimal(kLines * 107);
    return s;
}

double programSave(Connection& conn, const Settlement& s) {
    Stopwatch w;
    try {
        Transaction tx(conn);
        SettlementStore(conn, Side::Sales).save(s, {}, {});
        tx.commit();
    } catch (const DocumentFault& r) {
        throw BenchFailure(QStringLiteral("the save was refused: ") + r.message);
    }
    const double ms = w.lap();
    require(storedLines(conn, s.docno) == kLines, QStringLiteral("the save did not store the lines"));
    return ms;
}

// The same receipt by statements prepared once: its debts locked by their keys (where the
// engine locks rows) with what is open on each, the settled sum read by the debt's number
// through the lines' index and each line's receipt by its key; the header and the lines
// written, and the debts they pay in full marked settled.
class BareReceipt {
public:
    explicit BareReceipt(Connection& conn)
        : m_conn(conn),
          m_open(conn.Prepare(
              QStringLiteral(
                  "SELECT c.docno, c.docdate, c.taxno, COALESCE(c.afterdiscount, 0) + COALESCE(c.amountvat, 0), "
                  "COALESCE(c.afterdiscount, 0) + COALESCE(c.amountvat, 0) - COALESCE((SELECT SUM(l.payment) FROM "
                  "tb_ar_receipt_sub l WHERE l.docno_ref = c.docno AND l.doctype_ref = 'B' AND l.apprecord_ref = "
                  "c.apprecord AND (SELECT r.personid FROM tb_ar_receipt r WHERE r.docno = l.docno) = c.personid), "
                  "0), c.basevat, c.amountvat FROM tb_ar_createar c WHERE c.apprecord = 'AR' AND c.personid = ? AND "
                  "c.docno IN (%1) ORDER BY c.docno%2")
                  .arg(QStringList(kLines, QStringLiteral("?")).join(QStringLiteral(", ")),
                       conn.dialect().lockRowsClause()))),
          m_header(conn.Prepare(QStringLiteral(
              "INSERT INTO tb_ar_receipt (docno, docdate, personid, description, holdbill, product_type, vattype, "
              "total, discount, grandtotal, pay_chash, pay_cheque, pay_transfer, pay_other, postgl, editgl) VALUES "
              "(?, ?, ?, 'benchmark', '', 1, 0, ?, 0, ?, ?, 0, 0, 0, 0, 0)"))),
          m_lines(conn, QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, docno_ref, docdate_ref, taxno_ref, "
                                       "amount, remain_pay, payment, basevat, amountvat, doctype_ref, "
                                       "apprecord_ref, kind_ref, rowitem) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'B', "
                                       "'AR', '', ?)")),
          m_settled(conn.Prepare(QStringLiteral("UPDATE tb_ar_createar SET isopen = 0 WHERE apprecord = 'AR' AND docno "
                                                "IN (%1)")
                                     .arg(QStringList(kLines, QStringLiteral("?")).join(QStringLiteral(", "))))) {}

    double save(int n) {
        const QString docno = QStringLiteral("B%1").arg(n);
        Stopwatch w;
        {
            Transaction tx(m_conn);
            QVariantList values{kPerson};
            for (int i = 0; i < kLines; ++i) values << debtOf(2 * (n * kLines + i) + 1);
            m_conn.ExecutePrepared(m_open, values);
            QVector<QVariantList> lines;
            Decimal total;
            while (m_open.next()) {
                const Decimal open = decimalFromDb(m_open.value(4));
                total += open;
                lines << QVariantList{docno,
                                      m_open.value(0),
                                      m_open.value(1),
                                      m_open.value(2),
                                      QVariant::fromValue(decimalFromDb(m_open.value(3))),
                                      QVariant::fromValue(open),
                                      QVariant::fromValue(open),
                                      m_open.value(5),
                                      m_open.value(6),
                                      int(lines.size() + 1)};
            }
            require(lines.size() == kLines && total == Decimal(kLines * 107),
                    QStringLiteral("the bare read found %1 open debts").arg(lines.size()));
            const QVariant t = QVariant::fromValue(total);
            m_conn.ExecutePrepared(m_header, {docno, QDate(2024, 3, 15), kPerson, t, t, t});
            m_lines.write(lines);
            // Each debt paid all that was open on it: settled.
            QVariantList settled;
            for (const QVariantList& l : lines) settled << l[1];
            m_conn.ExecutePrepared(m_settled, settled);
            tx.commit();
        }
        const double ms = w.lap();
        require(storedLines(m_conn, docno) == kLines, QStringLiteral("the bare save did not store the lines"));
        return ms;
    }

private:
    Connection& m_conn;
    QSqlQuery m_open, m_header;
    BareRows m_lines;
    QSqlQuery m_settled;
};

Result run(BenchDatabase& db, Size size) {
    const int sizes[2] = {10, size == Size::Full ? 1000 : 200};
    Connection& conn = db.conn;
    schema::createSchema(conn);
    const int receipts = sizes[1] + kTimed;  // of each side
    fillCompany(conn, 2 * receipts * kLines);
    Result r;
    r.notes << QStringLiteral(
                   "one customer's receipts, %1 debts of its own each, into a new company of %2 debts; "
                   "the program's and the bare receipts saved in turn")
                   .arg(kLines)
                   .arg(count(2 * receipts * kLines));
    BareReceipt bare(conn);
    QVector<double> program[2], engine[2];
    for (int n = 0; n < receipts; ++n) {
        // Stored so far, both sides: the timed saves are those after each size is reached.
        const int stored = 2 * n;
        const int at = stored >= sizes[1] ? 1 : stored >= sizes[0] ? 0 : -1;
        const Settlement s = receipt(conn, n);
        const double p = programSave(conn, s);
        const double b = bare.save(n);
        if (at >= 0 && program[at].size() < kTimed) {
            program[at] << p;
            engine[at] << b;
        }
    }
    const auto median = [](const QVector<double>& v) { return percentile(v, 0.5); };
    const QString baseline = QStringLiteral("bare statements prepared once while the company was empty");
    for (int i = 0; i < 2; ++i)
        r.figures << Figure{QStringLiteral("save with %1 receipts stored").arg(count(sizes[i])),
                            median(program[i]),
                            {{baseline, median(engine[i])}}};
    r.figures << Figure{QStringLiteral("save, flat: %1 receipts stored against %2").arg(count(sizes[1])).arg(sizes[0]),
                        median(program[1]),
                        {{QStringLiteral("the same with %1 stored").arg(sizes[0]), median(program[0]), Judge::Smaller},
                         {QStringLiteral("bare with %1 stored (bare at %2 against %3: %4x)")
                              .arg(count(sizes[1]))
                              .arg(count(sizes[1]))
                              .arg(sizes[0])
                              .arg(median(engine[1]) / median(engine[0]), 0, 'f', 2),
                          median(engine[1]), Judge::Other}}};
    r.notes << QStringLiteral("each figure the median of %1 saves after the size was reached").arg(kTimed);
    return r;
}

}  // namespace

Benchmark receiptsFillBenchmark() {
    return {QStringLiteral("receipts-fill"),
            QStringLiteral("one customer's receipts of ten debts each saved one after another into a new company, "
                           "the statements planned while it was empty: a save with 10 receipts stored against one "
                           "with 1,000 (small: 200), each beside bare statements prepared while it was empty"),
            [](BenchDatabase& db, Size size) { return run(db, size); }};
}

}  // namespace bench
