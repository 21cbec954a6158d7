// A customer's open debts listed as a receipt lists them (OpenDebts::list, the person's open
// debts of every source with what is open on each): 20 open debts beside 1,000 and 100,000
// (small: 100 and 10,000) the customer settled in full before, two customers of one company,
// each the fastest of its reads in turns with the engine's bare read of the same debts through
// the person's index and the flag each debt keeps of whether it is still open (every source of
// debts read so, what the lines naming each debt paid summed through the lines' index, every
// value taken); the larger history against the smaller for the flat goal. For reading beside
// each: the bare read of every debt the customer ever had, which the list read before the
// flags were kept.
#include "bench/BareRead.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/Dialect.h"
#include "opendebts/OpenDebts.h"
#include "schema/CompanySchema.h"

namespace bench {

namespace {

constexpr int kOpen = 20;  // each customer's open debts
constexpr int kRuns = 30;

// The customer's debts: `settled` settled in full by receipts of ten lines each, then kOpen
// open ones, all creations of 100 and 7 VAT.
void fillCustomer(Connection& conn, const QString& person, int settled) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, 'customer')"), {person});
    const QString docno = QStringLiteral("CAST(? AS TEXT) || SUBSTR(CAST(1000000 + i AS TEXT), 2)");
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                       "basevat, amountvat, isopen) ") +
            numbersFrom(0, settled + kOpen) +
            QStringLiteral("SELECT 'AR', %1, ?, ?, %1, 100, 100, 7, CASE WHEN i < ? THEN 0 ELSE 1 END FROM n")
                .arg(docno),
        {person, QDate(2024, 2, 1), person, person, settled});
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt (docno, docdate, personid) ") +
                     numbersFrom(0, (settled + 9) / 10) +
                     QStringLiteral("SELECT 'R' || CAST(? AS TEXT) || CAST(i AS TEXT), ?, ? FROM n"),
                 {person, QDate(2024, 2, 10), person});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, rowitem, doctype_ref, apprecord_ref, kind_ref, "
                       "docno_ref, taxno_ref, payment) ") +
            numbersFrom(0, settled) +
            QStringLiteral("SELECT 'R' || CAST(? AS TEXT) || CAST(i / 10 AS TEXT), i - (i / 10) * 10 + 1, 'B', "
                           "'AR', '', "
                           "%1, %1, 107 FROM n")
                .arg(docno),
        {person, person, person});
    tx.commit();
}

// The person's debts of every source bare, each by the person's index (and, with `open`, the
// flag each keeps), with what the lines naming it paid: the columns the list reads.
QString bareDebts(const Dialect& d, bool open) {
    const auto flag = [open](const char* a) {
        return open ? QStringLiteral(" AND %1.isopen = 1").arg(QLatin1String(a)) : QString();
    };
    const auto total = [&d](const QString& a) {
        const QString sum = d.exactAdd({QStringLiteral("COALESCE(%1.afterdiscount, 0)").arg(a),
                                        QStringLiteral("COALESCE(%1.amountvat, 0)").arg(a)});
        return QStringLiteral("CASE WHEN %1.doc_effact = '-' THEN %2 ELSE %3 END").arg(a, d.exactNegate(sum), sum);
    };
    return QStringLiteral(
               "SELECT h.doctype, h.apprecord_ref, h.kind_ref, h.docno_ref, h.personid, h.docdate_ref, "
               "h.duedate_ref, h.taxno_ref, h.credit_term, h.description_ref, h.amount, h.vatflag, h.basevat, "
               "h.amountvat, (SELECT SUM(COALESCE(l.payment, 0)) FROM tb_ar_receipt_sub l WHERE l.docno_ref = "
               "h.docno_ref AND ((l.doctype_ref = h.doctype AND l.apprecord_ref = h.apprecord_ref AND l.kind_ref = "
               "h.kind_ref) OR (l.doctype_ref = '' AND COALESCE(l.taxno_ref, '') = COALESCE(h.taxno_ref, ''))) AND "
               "(SELECT r.personid FROM tb_ar_receipt r WHERE r.docno = l.docno) = h.personid) FROM (\n"
               "SELECT 'A' AS doctype, 'AR' AS apprecord_ref, '' AS kind_ref, b.docno AS docno_ref, b.personid, "
               "b.docdate AS docdate_ref, b.due_date AS duedate_ref, b.taxno AS taxno_ref, b.credit_term, "
               "'%6' AS description_ref, COALESCE(b.amount, 0) AS amount, CASE WHEN b.vattype = 2 THEN 'N' ELSE 'V' "
               "END "
               "AS vatflag, b.basevat, b.vat AS amountvat FROM tb_ar_beginterm b WHERE b.personid = ?%1\n"
               "UNION ALL SELECT 'B', c.apprecord, '', c.docno, c.personid, c.docdate, c.duedate, c.taxno, "
               "c.credit_term, '%7', %2, CASE WHEN c.vattype = 2 THEN 'N' ELSE 'V' END, c.basevat, c.amountvat FROM "
               "tb_ar_createar c WHERE c.personid = ?%3\n"
               "UNION ALL SELECT 'C', j.apprecord, j.doctype, j.docno, j.personid, j.docdate, j.duedate, j.taxno, "
               "j.credit_term, CASE WHEN j.doc_effact = '-' THEN '%8' ELSE '%9' END, %4, CASE WHEN j.vattype = 2 THEN "
               "'N' ELSE 'V' END, j.basevat, j.amountvat FROM "
               "tb_ar_adjustar j WHERE j.personid = ?%5\n"
               "UNION ALL SELECT 'E', 'CHQ', s.bankid, s.chqno, (SELECT MIN(t.personid) FROM tb_chq_chequetrans t "
               "WHERE t.chqno = s.chqno AND t.bankid = s.bankid AND t.inout = 'I' AND t.status = 'N'), r.docdate, "
               "NULL, '', 0, '', COALESCE(s.amount, 0), 'N', 0, 0 FROM tb_chq_chequeresult_sub s INNER JOIN "
               "tb_chq_chequeresult r ON r.docno = s.docno AND r.doctype = s.doctype WHERE s.doctype = 'IR' AND "
               "(SELECT MIN(t.personid) FROM tb_chq_chequetrans t WHERE t.chqno = s.chqno AND t.bankid = s.bankid AND "
               "t.inout = 'I' AND t.status = 'N') = ?) h ORDER BY h.docdate_ref, h.doctype, h.docno_ref, "
               "h.apprecord_ref, h.kind_ref")
        .arg(flag("b"), total(QStringLiteral("c")), flag("c"), total(QStringLiteral("j")), flag("j"),
             QStringLiteral("ยอดยกมา"), QStringLiteral("ตั้งหนี้"), QStringLiteral("ลดหนี้"), QStringLiteral("เพิ่มหนี้"));
}

Result run(BenchDatabase& db, Size size) {
    const int histories[2] = {size == Size::Full ? 1000 : 100, size == Size::Full ? 100000 : 10000};
    const QString persons[2] = {QStringLiteral("S"), QStringLiteral("L")};
    Connection& conn = db.conn;
    schema::createSchema(conn);
    Result r;
    for (int i = 0; i < 2; ++i) {
        const double ms = msOf([&] { fillCustomer(conn, persons[i], histories[i]); });
        r.notes << QStringLiteral("a customer of %1 open debts and %2 settled in full (filled in %3 ms)")
                       .arg(kOpen)
                       .arg(count(histories[i]))
                       .arg(ms, 0, 'f', 0);
    }
    settleTables(conn, {"tb_ar_createar", "tb_ar_receipt", "tb_ar_receipt_sub"}, true);
    using K = BareRead::Kind;
    const QVector<K> kinds{K::Text,  K::Text, K::Text,  K::Text, K::Text,  K::Date,  K::Date, K::Text,
                           K::Whole, K::Text, K::Exact, K::Text, K::Exact, K::Exact, K::Exact};
    BareRead open(conn, bareDebts(conn.dialect(), true), kinds);
    BareRead every(conn, bareDebts(conn.dialect(), false), kinds);
    double program[2] = {}, bare[2] = {}, all[2] = {};
    for (int i = 0; i < 2; ++i) {
        const QVariantList person(4, persons[i]);
        int listed = 0, read = 0;
        const auto [p, b] = fastestInTurns(
            kRuns,
            [&] {
                return msOf([&] { listed = int(OpenDebts(conn, Side::Sales).list({persons[i], {}, {}, {}}).size()); });
            },
            [&] { return msOf([&] { read = open.read(person); }); });
        require(listed == kOpen, QStringLiteral("%1 open debts listed").arg(listed));
        require(read == kOpen, QStringLiteral("the bare read found %1 open debts").arg(read));
        program[i] = p;
        bare[i] = b;
        all[i] = steadyFastestMsOf([&] { every.read(person); }, kRuns);
    }
    for (int i = 0; i < 2; ++i)
        r.figures << Figure{
            QStringLiteral("open debts listed, %1 settled before").arg(count(histories[i])),
            program[i],
            {{QStringLiteral("every debt the customer ever had read bare"), all[i], Judge::Other},
             {QStringLiteral("the open debts read bare through the person's index and their flag"), bare[i]}}};
    r.figures << Figure{
        QStringLiteral("open debts listed, flat: %1 settled before against %2")
            .arg(count(histories[1]))
            .arg(count(histories[0])),
        program[1],
        {{QStringLiteral("the same with %1 settled before").arg(count(histories[0])), program[0], Judge::Smaller}}};
    r.notes << QStringLiteral("each figure the fastest of %1 reads, the program's and the bare in turns").arg(kRuns);
    return r;
}

}  // namespace

Benchmark openDebtsBenchmark() {
    return {
        QStringLiteral("open-debts"),
        QStringLiteral("a customer's 20 open debts listed as a receipt lists them, beside 1,000 and 100,000 (small: "
                       "100 and 10,000) it settled before, against the bare read of the same through the person's "
                       "index and each debt's flag, and flat against the smaller history"),
        [](BenchDatabase& db, Size size) { return run(db, size); }};
}

}  // namespace bench
