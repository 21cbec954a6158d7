// The receivable statements on a busy ledger of debts: the status over the year, the
// ageing by debt and the card with each receipt's lines through the report engine to PDF
// and to .xlsx, against the bare grouped query of the same figures drawn by QPainter or
// written by libxlsxwriter; the card's first preview page against the bare query's first
// rows. Each figure at a tenth of the debts and at the whole.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "bench/ReportRuns.h"
#include "db/DbValue.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportOutput.h"
#include "reports/debts/DebtStatements.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"

#include <QHash>
#include <QSqlQuery>

#include <array>

namespace bench {

namespace {

// Each customer has ten debts and ten receipts; each receipt pays a line on every one of
// the ten debts, so that a debt is settled by ten lines and stays partly open.
constexpr int kDebtsPerCustomer = 10;
constexpr int kReceiptsPerCustomer = 10;

// Customers [from, to) with their debts, receipts and lines; debts dated in the first
// 300 days of 2024, receipts after them.
void fillCustomers(Connection& conn, qint64 from, qint64 to) {
    Transaction tx(conn);
    const qint64 n = to - from;
    conn.Execute(numbersBelow(n) + QStringLiteral("INSERT INTO tb_ar_person (id, name) SELECT 'C' || (100000 + "
                                                  "x + %1), 'ลูกค้า ' || (x + %1) FROM n")
                                       .arg(from));
    conn.Execute(numbersBelow(n * kDebtsPerCustomer) +
                 QStringLiteral(
                     "INSERT INTO tb_ar_createar (apprecord, docno, docdate, duedate, personid, taxno, afterdiscount, "
                     "amountvat, vattype, basevat, doc_effact) SELECT 'AR', 'D' || (x / %2 + %1) || '-' || (x % %2), "
                     "(SELECT d FROM bench_days WHERE n = x % 300), (SELECT d FROM bench_days WHERE n = x % 300 + "
                     "30), 'C' || (100000 + x / %2 + %1), 'T' || (x / %2 + %1) || '-' || (x % %2), 1000 + x % 7, "
                     "70, 1, 1000 + x % 7, '+' FROM n")
                     .arg(from)
                     .arg(kDebtsPerCustomer));
    conn.Execute(numbersBelow(n * kReceiptsPerCustomer) +
                 QStringLiteral("INSERT INTO tb_ar_receipt (docno, docdate, personid) SELECT 'R' || (x / %2 + %1) || "
                                "'-' || (x % %2), (SELECT d FROM bench_days WHERE n = 300 + (x % %2) * 6), 'C' || "
                                "(100000 + x / %2 + %1) FROM n")
                     .arg(from)
                     .arg(kReceiptsPerCustomer));
    const int perCustomer = kReceiptsPerCustomer * kDebtsPerCustomer;
    conn.Execute(numbersBelow(n * perCustomer) +
                 QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, rowitem, doctype_ref, apprecord_ref, kind_ref, "
                                "docno_ref, taxno_ref, payment) SELECT 'R' || (x / %2 + %1) || '-' || ((x / %3) % %3), "
                                "x % %3 + 1, 'B', 'AR', '', 'D' || (x / %2 + %1) || '-' || (x % %3), 'T' || (x / %2 + "
                                "%1) || '-' || (x % %3), 10.25 FROM n")
                     .arg(from)
                     .arg(perCustomer)
                     .arg(kDebtsPerCustomer));
    tx.commit();
    settleTables(conn, {"tb_ar_person", "tb_ar_createar", "tb_ar_receipt", "tb_ar_receipt_sub"});
}

rpt::RangeValue range(const char* name, const QString& from, const QString& to, rpt::RangeKind kind) {
    rpt::RangeValue r;
    r.name = QLatin1String(name);
    r.kind = kind;
    r.from = from;
    r.to = to;
    return r;
}

rpt::ReportParams params() {
    rpt::ReportParams p;
    p.caption = QStringLiteral("statements");
    p.ranges << range("txtDate", QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024"), rpt::RangeKind::Date)
             << range("txtAtDate", QStringLiteral("31/12/2024"), QString(), rpt::RangeKind::AtDate)
             << range("txtPersonid", QString(), QString(), rpt::RangeKind::Code);
    p.options.insert(QStringLiteral("chkNewPage"), false);
    p.options.insert(QStringLiteral("ChkDetailPayment"), true);
    const int limits[] = {30, 60, 90, 120};
    for (int k = 0; k < 4; ++k) p.options.insert(QStringLiteral("INTERVAL%1").arg(k + 1), limits[k]);
    return p;
}

// The bare roads: the same figures by the plainest grouped query the engine runs. What a
// line paid counts as at the statements' date and for the person of its receipt, so each
// line meets its receipt as the program's does; a line naming no debt of that person
// counts too, as it does in the program.
const QDate kAsAt(2024, 12, 31);

// Per person: what its debts amount to, and what its receipts' lines paid as at the date,
// each line read once and looked up by the key of the debt it names, a line naming a
// debt dated after the date left out, one naming none counted.
rpt::ReportQuery bareStatus() {
    return {
        QStringLiteral(
            "SELECT p.id, p.name, d.amount, s.paid, COALESCE(d.amount, 0) - COALESCE(s.paid, 0) FROM tb_ar_person p "
            "LEFT JOIN (SELECT personid, SUM(afterdiscount + amountvat) AS amount FROM tb_ar_createar WHERE "
            "docdate <= ? GROUP BY personid) d ON d.personid = p.id LEFT JOIN (SELECT r.personid, SUM(l.payment) "
            "AS paid FROM tb_ar_receipt_sub l JOIN tb_ar_receipt r ON r.docno = l.docno LEFT JOIN tb_ar_createar c "
            "ON c.apprecord = l.apprecord_ref AND c.docno = l.docno_ref AND c.personid = r.personid WHERE "
            "r.docdate <= ? AND (c.docno IS NULL OR c.docdate <= ?) GROUP BY r.personid) s ON s.personid = p.id "
            "WHERE d.personid IS NOT NULL OR s.personid IS NOT NULL ORDER BY p.id"),
        {kAsAt, kAsAt, kAsAt}};
}

// On PostgreSQL the codes are case-blind texts, which fold both sides at every compare: as
// the program does, the lines are summed per debt by their keys folded to lower-case text once,
// without a table of them made first, so that the engine may sum them in parallel; the lines
// naming no debt are read apart.
rpt::ReportQuery bareAgeingFolded() {
    return {QStringLiteral(
                "SELECT c.personid, c.docno, c.docdate, c.taxno, c.duedate, c.afterdiscount + c.amountvat, s.paid, "
                "c.afterdiscount + c.amountvat - s.paid, 'ตั้งหนี้' FROM tb_ar_createar c LEFT JOIN (SELECT "
                "LOWER(CAST(r.personid AS TEXT)) AS pid, LOWER(CAST(l.docno_ref AS TEXT)) AS ref, "
                "LOWER(CAST(l.apprecord_ref AS TEXT)) AS app, SUM(l.payment) AS paid FROM tb_ar_receipt_sub l JOIN "
                "tb_ar_receipt r ON r.docno = l.docno WHERE r.docdate <= ? GROUP BY 1, 2, 3) s ON s.pid = "
                "LOWER(CAST(c.personid AS TEXT)) AND s.ref = LOWER(CAST(c.docno AS TEXT)) AND s.app = "
                "LOWER(CAST(c.apprecord AS TEXT)) WHERE c.docdate <= ? UNION ALL SELECT r.personid, l.docno_ref, "
                "r.docdate, l.taxno_ref, NULL, 0, l.payment, -l.payment, NULL FROM tb_ar_receipt_sub l JOIN "
                "tb_ar_receipt r ON r.docno = l.docno WHERE r.docdate <= ? AND NOT EXISTS (SELECT 1 FROM "
                "tb_ar_createar d WHERE d.apprecord = l.apprecord_ref AND d.docno = l.docno_ref AND d.personid = "
                "r.personid) ORDER BY 1, 3, 2"),
            {kAsAt, kAsAt, kAsAt}};
}

// Each line as at the date read once with the debt it names looked up by its key; the
// named ones summed per debt, the others each a row of its own. Last the debt's class word,
// which the ageing prints as its kind.
rpt::ReportQuery bareAgeing(DbEngine engine) {
    if (engine == DbEngine::PostgreSQL) return bareAgeingFolded();
    return {
        QStringLiteral(
            "WITH m AS MATERIALIZED (SELECT r.personid, l.docno_ref, r.docdate, l.taxno_ref, l.payment, c.docno "
            "AS named FROM tb_ar_receipt_sub l JOIN tb_ar_receipt r ON r.docno = l.docno LEFT JOIN tb_ar_createar "
            "c ON c.apprecord = l.apprecord_ref AND c.docno = l.docno_ref AND c.personid = r.personid WHERE "
            "r.docdate <= ?), s AS (SELECT personid, docno_ref, SUM(payment) AS paid FROM m WHERE named IS NOT "
            "NULL GROUP BY personid, docno_ref) SELECT c.personid, c.docno, c.docdate, c.taxno, c.duedate, "
            "c.afterdiscount + c.amountvat, s.paid, c.afterdiscount + c.amountvat - s.paid, 'ตั้งหนี้' FROM tb_ar_createar "
            "c "
            "LEFT JOIN s ON s.docno_ref = c.docno AND s.personid = c.personid WHERE c.docdate <= ? UNION ALL "
            "SELECT personid, docno_ref, docdate, taxno_ref, NULL, 0, payment, -payment, NULL FROM m WHERE named IS "
            "NULL ORDER BY 1, 3, 2"),
        {kAsAt, kAsAt}};
}

// What each person paid and owes by the bare status, against the program's status rows
// (personid, name, brought forward, created, increases, decreases, paid).
void requireSameStatus(Connection& conn, const rpt::ReportQuery& status) {
    QHash<QString, std::pair<Decimal, Decimal>> bare;
    {
        rpt::QueryRows rows(conn, bareStatus());
        QVector<QVariant> row;
        while (rows.next(row)) bare.insert(row[0].toString(), {decimalFromDb(row[3]), decimalFromDb(row[4])});
    }
    rpt::QueryRows rows(conn, status);
    QVector<QVariant> row;
    while (rows.next(row)) {
        const std::pair<Decimal, Decimal> want = bare.take(row[0].toString());
        const Decimal paid = decimalFromDb(row[6]);
        const Decimal owed = decimalFromDb(row[2]) + decimalFromDb(row[3]) - paid;
        require(paid == want.first && owed == want.second,
                QStringLiteral("the bare status of %1 reads %2 paid, %3 owed, not %4, %5")
                    .arg(row[0].toString(), want.first.toString(), want.second.toString(), paid.toString(),
                         owed.toString()));
    }
    require(bare.isEmpty(), QStringLiteral("the bare status has persons the program's has not"));
}

// The person a cheque returned by the bank raises the debt of: the first by code of its
// register's rows.
const char* const kReturnedTo =
    "(SELECT MIN(t.personid) FROM tb_chq_chequetrans t WHERE t.chqno = s.chqno AND t.bankid = s.bankid AND "
    "t.inout = 'I' AND t.status = 'N')";

QString signedTotal() {
    return QStringLiteral(
        "CASE WHEN doc_effact = '-' THEN -(COALESCE(afterdiscount, 0) + COALESCE(amountvat, 0)) ELSE "
        "COALESCE(afterdiscount, 0) + COALESCE(amountvat, 0) END");
}

// Every debt of the four classes the card reads (opening balances, creations, adjustments,
// cheques returned by the bank) with the identity a line names it by and its signed
// amount; with a person's code, that person's alone, each class through its person column.
QString bareDebts(const QString& person = QString()) {
    const QString returnedTo = QLatin1String(kReturnedTo);
    return QStringLiteral(
               "SELECT personid, 'A' AS doctype, 'AR' AS apprecord, '' AS kind, docno, docdate, taxno, "
               "COALESCE(amount, 0) AS amount FROM tb_ar_beginterm%1 UNION ALL "
               "SELECT personid, 'B', apprecord, '', docno, docdate, taxno, %4 FROM tb_ar_createar%1 UNION ALL "
               "SELECT personid, 'C', apprecord, doctype, docno, docdate, taxno, %4 FROM tb_ar_adjustar%1 UNION ALL "
               "SELECT %2, 'E', 'CHQ', s.bankid, s.chqno, r.docdate, '', COALESCE(s.amount, 0) FROM "
               "tb_chq_chequeresult_sub s JOIN tb_chq_chequeresult r ON r.docno = s.docno AND r.doctype = s.doctype "
               "WHERE s.doctype = 'IR'%3")
        .arg(person.isEmpty() ? QString() : QStringLiteral(" WHERE personid = ") + person, returnedTo,
             person.isEmpty() ? QString() : QStringLiteral(" AND %1 = %2").arg(returnedTo, person), signedTotal());
}

// The card's columns: person, 0 for the brought-forward or 1, date, number, tax number,
// debit, credit, the debt a line names, 1 for a line, the named debt's date.
// Each detail line shows the date of the debt it names, found by its identity in the
// table of its class, or its receipt's date, as the card's does.
QString bareCardRows() {
    return QStringLiteral(
               "SELECT c.personid, 1 AS seq, c.docdate, c.docno, c.taxno, c.amount AS dr, NULL AS cr, NULL AS ref, "
               "0 AS sub, CAST(NULL AS TIMESTAMP) AS refdate FROM (%1) c UNION ALL "
               "SELECT r.personid, 1, r.docdate, r.docno, NULL, NULL, SUM(l.payment), NULL, 0, "
               "CAST(NULL AS TIMESTAMP) FROM tb_ar_receipt r JOIN tb_ar_receipt_sub l ON l.docno = r.docno "
               "GROUP BY r.personid, r.docdate, r.docno UNION ALL "
               "SELECT r.personid, 1, r.docdate, r.docno, NULL, NULL, l.payment, l.docno_ref, 1, "
               "COALESCE(b.docdate, c.docdate, j.docdate, e.docdate, r.docdate) "
               "FROM tb_ar_receipt r JOIN tb_ar_receipt_sub l ON l.docno = r.docno "
               "LEFT JOIN tb_ar_beginterm b ON l.doctype_ref = 'A' AND b.docno = l.docno_ref "
               "AND b.personid = r.personid "
               "LEFT JOIN tb_ar_createar c ON l.doctype_ref = 'B' AND c.apprecord = l.apprecord_ref "
               "AND c.docno = l.docno_ref AND c.personid = r.personid "
               "LEFT JOIN tb_ar_adjustar j ON l.doctype_ref = 'C' AND j.apprecord = l.apprecord_ref "
               "AND j.doctype = l.kind_ref AND j.docno = l.docno_ref AND j.personid = r.personid "
               "LEFT JOIN tb_chq_chequeresult_sub s ON l.doctype_ref = 'E' AND s.doctype = 'IR' "
               "AND s.bankid = l.kind_ref AND s.chqno = l.docno_ref AND %2 = r.personid "
               "LEFT JOIN tb_chq_chequeresult e ON e.docno = s.docno AND e.doctype = s.doctype "
               "ORDER BY 1, 3, 9, 4, 8")
        .arg(bareDebts(), QLatin1String(kReturnedTo));
}

// The card's rows of the person whose code the text is, over the year, unsorted: its debts
// and its receipts' lines each read once, a line meeting the debt it names by identity or
// by number and tax number among the person's debts, or none; the balance brought forward
// from what came before the year (a row only when something did), the debts and
// receipts of the year and each receipt's lines, a line naming no debt on its receipt's
// date.
QString bareCardRowsOf(const QString& person) {
    return QStringLiteral(
               "WITH c AS MATERIALIZED (%2), "
               "l AS MATERIALIZED (SELECT r.docno, r.docdate, l.docno_ref, l.payment, c.docno AS named, "
               "c.docdate AS debtdate FROM tb_ar_receipt r JOIN tb_ar_receipt_sub l ON l.docno = r.docno "
               "LEFT JOIN c ON c.docno = l.docno_ref AND ((l.doctype_ref = c.doctype AND l.apprecord_ref = c.apprecord "
               "AND l.kind_ref = c.kind) OR (l.doctype_ref = '' AND COALESCE(l.taxno_ref, '') = COALESCE(c.taxno, "
               "''))) "
               "WHERE r.personid = %1), "
               "y AS MATERIALIZED (SELECT * FROM l WHERE docdate <= '2024-12-31' AND CASE WHEN named IS NULL THEN "
               "docdate >= '2024-01-01' ELSE debtdate <= '2024-12-31' AND (docdate >= '2024-01-01' OR debtdate >= "
               "'2024-01-01') END) "
               "SELECT %1 AS personid, 0 AS seq, CAST(NULL AS TIMESTAMP) AS docdate, NULL AS docno, NULL AS taxno, "
               "SUM(b.dr) AS dr, SUM(b.cr) AS cr, NULL AS ref, 0 AS sub, CAST(NULL AS TIMESTAMP) AS refdate FROM "
               "(SELECT amount AS dr, NULL AS cr FROM c WHERE docdate < '2024-01-01' UNION ALL SELECT NULL, payment "
               "FROM l WHERE docdate < '2024-01-01' AND (named IS NULL OR debtdate < '2024-01-01')) b "
               "HAVING COUNT(*) > 0 UNION ALL "
               "SELECT %1, 1, docdate, docno, taxno, amount, NULL, NULL, 0, NULL FROM c WHERE docdate >= '2024-01-01' "
               "AND docdate <= '2024-12-31' UNION ALL "
               "SELECT %1, 1, docdate, docno, NULL, NULL, SUM(payment), NULL, 0, NULL FROM y GROUP BY docno, docdate "
               "UNION ALL SELECT %1, 1, docdate, docno, NULL, NULL, payment, COALESCE(named, docno_ref), 1, "
               "COALESCE(debtdate, docdate) FROM y")
        .arg(person, bareDebts(person));
}

// Each person in code order joined to its rows, sorted within the person.
QString bareCardByPerson() {
    return QStringLiteral("SELECT b.* FROM tb_ar_person p CROSS JOIN LATERAL (") +
           bareCardRowsOf(QStringLiteral("p.id")) +
           QStringLiteral(") b ORDER BY p.id, b.seq, b.docdate, b.sub, b.docno, b.ref");
}

// The whole card: with lateral joins each person's rows sorted within the person, as the
// first page reads them; otherwise one grouped query sorted whole.
rpt::ReportQuery bareCard(const Connection& conn) {
    return {conn.dialect().lateralJoins() ? bareCardByPerson() : bareCardRows(), {}};
}

// The card's first rows as the engine gets them fastest, in the same index order as the
// program: the persons in code order through their key and each person's rows through the
// same person indexes, sorted within the person only. With lateral joins one statement
// joins each person to its rows; otherwise the persons' read and a keyed statement per
// person, both prepared once. `first` takes the first of the runs, when given.
double bareCardFirstRows(Connection& conn, const QVector<PageText>* page, double* first = nullptr) {
    if (conn.dialect().lateralJoins()) {
        const rpt::ReportQuery q{bareCardByPerson() + QStringLiteral(" LIMIT 40"), {}};
        return page ? bareFirstPageImage(conn, q, 40, *page, first) : bareFirstPage(conn, q, 40);
    }
    return bareFirstPageByKey(conn, {QStringLiteral("SELECT id FROM tb_ar_person ORDER BY id"), {}},
                              bareCardRowsOf(QStringLiteral("?")) + QStringLiteral(" ORDER BY 1, 2, 3, 9, 4, 8"), 40,
                              page, first);
}

// The card drawn bare band by band where the card prints it: each person's head with the
// name and the balance brought forward, its debts and receipts with the running balance
// (debit and credit blank when nought), each receipt's lines at the right, the person's
// foot of sums; the count and the sums at the end. The places, captions and formats are
// the card's layout's. A debt's description is the word of its class, which the bare side
// leaves out.
class BareCardBands {
public:
    BareCardBands(const rpt::Layout& l, double marginLeft)
        : m_head(l.groups.at(0).header, marginLeft,
                 {QStringLiteral("txtPersonid"), QStringLiteral("Field2074"), QStringLiteral("txtBF_Dr"),
                  QStringLiteral("txtBF_Cr"), QStringLiteral("txtBF_Bl")}),
          m_line(l.detail, marginLeft,
                 {QStringLiteral("txtDocdate"), QStringLiteral("txtDocno"), QStringLiteral("txtTaxno"),
                  QStringLiteral("txtDr"), QStringLiteral("txtCr"), QStringLiteral("txtBl")}),
          m_sub(l.detail, marginLeft,
                {QStringLiteral("txtSubDocno"), QStringLiteral("txtSubDocdate"), QStringLiteral("txtSubAmount")}),
          m_foot(l.groups.at(0).footer, marginLeft,
                 {QStringLiteral("txtSumDr"), QStringLiteral("txtSumCr"), QStringLiteral("txtSumBal")}),
          m_end(l.reportFooter, marginLeft,
                {QStringLiteral("txtCount_Grand"), QStringLiteral("txtGrandDr"), QStringLiteral("txtGrandCr"),
                 QStringLiteral("txtGrandBl")}) {}

    QVector<double> lefts() const {
        QVector<double> out;
        for (const BareBand* b : {&m_head, &m_line, &m_sub, &m_foot, &m_end}) out << b->lefts();
        return out;
    }

    // The rows of bareCard() read once, the persons' names from `names`, into the pages or cells.
    template <typename Out>
    void read(QSqlQuery& s, const QHash<QString, QString>& names, Out& out) const {
        QString person;
        bool first = true;
        Decimal running, sumDr, sumCr, grandDr, grandCr;
        qint64 lines = 0;
        const auto foot = [&] {
            m_foot.put(out, {sumDr, sumCr, sumDr - sumCr});
            grandDr += sumDr;
            grandCr += sumCr;
        };
        while (s.next()) {
            const QString id = s.value(0).toString();
            const bool broughtForward = s.value(1).toInt() == 0;
            if (first || id != person) {
                if (!first) foot();
                first = false;
                person = id;
                running = broughtForward ? bareAmount(s.value(5)) - bareAmount(s.value(6)) : Decimal();
                sumDr = running.isNegative() ? Decimal() : running;
                sumCr = running.isNegative() ? -running : Decimal();
                m_head.put(out, {id, names.value(id), blankZero(sumDr), blankZero(sumCr), running});
            }
            if (broughtForward) continue;
            if (s.value(8).toInt() == 1) {
                m_sub.put(out, {s.value(7).toString(), bareDate(s.value(9)), bareAmount(s.value(6))});
                continue;
            }
            const Decimal dr = bareAmount(s.value(5)), cr = bareAmount(s.value(6));
            running += dr - cr;
            sumDr += dr;
            sumCr += cr;
            ++lines;
            m_line.put(out, {bareDate(s.value(2)), s.value(3).toString(), s.value(4).toString(), blankZero(dr),
                             blankZero(cr), running});
        }
        if (!first) foot();
        m_end.put(out, {Decimal(lines), grandDr, grandCr, grandDr - grandCr});
    }

private:
    BareBand m_head, m_line, m_sub, m_foot, m_end;
};

// The receivable persons' names as the card prints them, with their titles.
const rpt::ReportQuery kBareNames{
    QStringLiteral("SELECT p.id, %1 FROM tb_ar_person p LEFT JOIN tb_sys_prefix x ON x.prefixid = p.prefixid")
        .arg(schema::personNameSql(QStringLiteral("p"), QStringLiteral("x"))),
    {}};

// The whole card read and drawn bare in its bands, to PDF or .xlsx: the persons' names read
// first, then the card's rows.
// The persons' names read bare into `names`; the time it took.
double readNames(Connection& conn, QHash<QString, QString>& names) {
    return bareRun(conn, kBareNames, [&](QSqlQuery& s) {
        names.clear();
        while (s.next()) names.insert(s.value(0).toString(), s.value(1).toString());
    });
}

double bareCardFile(Connection& conn, const PrintedBands& card, const QVector<PageText>& page, const QString& path,
                    rpt::ExportKind kind) {
    QHash<QString, QString> names;
    const double named = readNames(conn, names);
    const BareCardBands bands(card.layout, card.margins.left);
    return named + bareBandedFile(conn, bareCard(conn), card, page, bands.lefts(), path, kind,
                                  [&](QSqlQuery& s, auto& out) { bands.read(s, names, out); });
}

// The ageing by debt drawn bare in its bands: each person's head with the name, its debts
// with what is open in the column of its days overdue as at the date (the amounts blank when
// nought), the person's foot of count and sums; the count of persons and the sums at the
// end. The places, captions and formats are the ageing's layout's.
class BareAgeingBands {
public:
    static constexpr int kColumns = 7;  // the open amount, not due, the five intervals

    BareAgeingBands(const rpt::Layout& l, double marginLeft)
        : m_head(l.groups.at(0).header, marginLeft, {QStringLiteral("txtPersonID"), QStringLiteral("txtPersonName")}),
          m_line(l.detail, marginLeft,
                 {QStringLiteral("txtDocDate"), QStringLiteral("txtDocNo"), QStringLiteral("txtTaxno"),
                  QStringLiteral("txtdoctype"), QStringLiteral("txtDueDate"), QStringLiteral("txtAmount"),
                  QStringLiteral("txtNow"), QStringLiteral("txtInterval_1"), QStringLiteral("txtInterval_2"),
                  QStringLiteral("txtInterval_3"), QStringLiteral("txtInterval_4"), QStringLiteral("txtInterval_5")}),
          m_foot(l.groups.at(0).footer, marginLeft,
                 {QStringLiteral("txtCount_Sub"), QStringLiteral("txtSumAmount"), QStringLiteral("txtSumNow"),
                  QStringLiteral("txtSumInterval_1"), QStringLiteral("txtSumInterval_2"),
                  QStringLiteral("txtSumInterval_3"), QStringLiteral("txtSumInterval_4"),
                  QStringLiteral("txtSumInterval_5")}),
          m_end(l.reportFooter, marginLeft,
                {QStringLiteral("txtSumRec"), QStringLiteral("txtGrandAmount"), QStringLiteral("txtGrandNow"),
                 QStringLiteral("txtGrandInterval_1"), QStringLiteral("txtGrandInterval_2"),
                 QStringLiteral("txtGrandInterval_3"), QStringLiteral("txtGrandInterval_4"),
                 QStringLiteral("txtGrandInterval_5")}) {}

    QVector<double> lefts() const { return m_head.lefts() + m_line.lefts() + m_foot.lefts() + m_end.lefts(); }

    // The rows of bareAgeing(engine) read once, the persons' names from `names`, into the pages or cells.
    template <typename Out>
    void read(QSqlQuery& s, const QHash<QString, QString>& names, Out& out) const {
        using Row = std::array<Decimal, kColumns>;
        QString person;
        bool first = true;
        qint64 persons = 0, debts = 0;
        Row sums{}, grand{};
        const auto foot = [&] {
            m_foot.put(out, {Decimal(debts), sums[0], sums[1], sums[2], sums[3], sums[4], sums[5], sums[6]});
            for (int k = 0; k < kColumns; ++k) grand[k] += sums[k];
            ++persons;
        };
        while (s.next()) {
            const QString id = s.value(0).toString();
            if (first || id != person) {
                if (!first) foot();
                first = false;
                person = id;
                debts = 0;
                sums = Row{};
                m_head.put(out, {id, names.value(id)});
            }
            Row row{};
            row[0] = bareAmount(s.value(7));
            const QDate due = s.value(4).toDate();
            if (due.isValid()) {
                const qint64 days = due.daysTo(kAsAt);
                int column = 6;
                if (days <= 0)
                    column = 1;
                else
                    for (int k = 0; k < 4; ++k)
                        if (days <= kLimits[k]) {
                            column = 2 + k;
                            break;
                        }
                row[column] = row[0];
            }
            for (int k = 0; k < kColumns; ++k) sums[k] += row[k];
            ++debts;
            m_line.put(out, {bareDate(s.value(2)), s.value(1).toString(), s.value(3).toString(), s.value(8).toString(),
                             bareDate(s.value(4)), blankZero(row[0]), blankZero(row[1]), blankZero(row[2]),
                             blankZero(row[3]), blankZero(row[4]), blankZero(row[5]), blankZero(row[6])});
        }
        if (!first) foot();
        const auto shown = [&](int k) { return persons > 0 ? BareValue(grand[k]) : BareValue(); };
        m_end.put(out, {Decimal(persons), shown(0), shown(1), shown(2), shown(3), shown(4), shown(5), shown(6)});
    }

private:
    static constexpr qint64 kLimits[4] = {30, 60, 90, 120};  // params()' intervals
    BareBand m_head, m_line, m_foot, m_end;
};

double bareAgeingFile(Connection& conn, const PrintedBands& ageing, const QVector<PageText>& page, const QString& path,
                      rpt::ExportKind kind) {
    QHash<QString, QString> names;
    const double named = readNames(conn, names);
    const BareAgeingBands bands(ageing.layout, ageing.margins.left);
    return named + bareBandedFile(conn, bareAgeing(conn.engine()), ageing, page, bands.lefts(), path, kind,
                                  [&](QSqlQuery& s, auto& out) { bands.read(s, names, out); });
}

// The one value an item shows on the report's last page.
void measure(BenchDatabase& db, const QString& dir, qint64 lines, Result& r) {
    Connection& conn = db.conn;
    const QString at = QStringLiteral(" at %1 lines").arg(count(lines));
    const rpt::ReportParams p = params();
    const rpt::ReportQuery status = reports::StatusDialog::statusQuery(conn.dialect(), Side::Sales, p);
    const rpt::ReportQuery ageing = reports::AgeingDialog::ageingQuery(conn.dialect(), Side::Sales, p);
    const rpt::ReportQuery card = reports::CardDialog::cardQuery(conn.dialect(), Side::Sales, p);
    for (const rpt::ReportQuery* q : {&status, &ageing, &card}) {
        rpt::QueryRows rows(conn, *q);
        QVector<QVariant> row;
        while (rows.next(row)) {}
    }
    requireSameStatus(conn, status);
    // What every statement closes on: the engine's own sum of debts less lines.
    const Decimal open = decimalFromDb(conn.Scalar(
        QStringLiteral("SELECT SUM(c.afterdiscount + c.amountvat) - (SELECT SUM(payment) FROM tb_ar_receipt_sub) "
                       "FROM tb_ar_createar c")));

    PrintedBands printed;
    QVector<PageText> heads;
    const auto run = [&](std::unique_ptr<rpt::Report> rep, const rpt::ReportQuery& q, rpt::ExportKind kind,
                         const QString& name, const char* item) {
        const rpt::ReportDocument doc = exportReport(conn, *rep, q, kind, dir + name);
        if (kind == rpt::ExportKind::Pdf) {
            heads = pageTexts(doc);
            printed = PrintedBands(*rep, doc);
        }
        require(lastValue(doc, item) == open,
                QStringLiteral("%1 closes on %2, not %3").arg(name, lastValue(doc, item).toString(), open.toString()));
    };
    const auto statusReport = [&] { return reports::makeDebtStatus(Side::Sales, p); };
    // As the menus print them: the ageing on A4 landscape, the card with its settlement detail landscape.
    const auto ageingReport = [&] {
        return asTheMenuPrints(reports::makeDebtAgeing(Side::Sales, false, p), QStringLiteral("Rep_Ar_AnalysisAge"), 9,
                               2);
    };
    const auto cardReport = [&] {
        return asTheMenuPrints(reports::makeDebtCard(Side::Sales, true, p), QStringLiteral("Rep_Ar_CardAr"), 1, 2);
    };
    // The card's preview before its exports, so that its first run finds none of its texts
    // shaped, as a user's first preview does.
    double firstPreview = 0;
    const double preview =
        firstPreviewMs(*coldConnection(db), cardReport, QStringLiteral("Rep_Ar_CardAr"), dir, card, &firstPreview);
    const double statusPdf = msOf(
        [&] { run(statusReport(), status, rpt::ExportKind::Pdf, QStringLiteral("status.pdf"), "txtGrandNetAmount"); });
    const QVector<PageText> statusHeads = heads;
    const double statusXlsx = msOf([&] {
        run(statusReport(), status, rpt::ExportKind::Xlsx, QStringLiteral("status.xlsx"), "txtGrandNetAmount");
    });
    const double ageingPdf = msOf(
        [&] { run(ageingReport(), ageing, rpt::ExportKind::Pdf, QStringLiteral("ageing.pdf"), "txtGrandAmount"); });
    const QVector<PageText> ageingHeads = heads;
    const PrintedBands ageingPrint = printed;
    const double ageingXlsx = msOf(
        [&] { run(ageingReport(), ageing, rpt::ExportKind::Xlsx, QStringLiteral("ageing.xlsx"), "txtGrandAmount"); });
    const double cardPdf =
        msOf([&] { run(cardReport(), card, rpt::ExportKind::Pdf, QStringLiteral("card.pdf"), "txtGrandBl"); });
    const PrintedBands cardPrint = printed;
    const QVector<PageText> cardHeads = heads;
    const double cardXlsx =
        msOf([&] { run(cardReport(), card, rpt::ExportKind::Xlsx, QStringLiteral("card.xlsx"), "txtGrandBl"); });
    const double bareStatusPdf = barePdf(conn, bareStatus(), dir + QStringLiteral("bare-status.pdf"), statusHeads);
    const double bareStatusXlsx = bareXlsx(conn, bareStatus(), dir + QStringLiteral("bare-status.xlsx"));
    const double bareAgeingPdf =
        bareAgeingFile(conn, ageingPrint, ageingHeads, dir + QStringLiteral("bare-ageing.pdf"), rpt::ExportKind::Pdf);
    const double bareAgeingXlsx =
        bareAgeingFile(conn, ageingPrint, ageingHeads, dir + QStringLiteral("bare-ageing.xlsx"), rpt::ExportKind::Xlsx);
    const double bareCardPdf =
        bareCardFile(conn, cardPrint, cardHeads, dir + QStringLiteral("bare-card.pdf"), rpt::ExportKind::Pdf);
    const double bareCardXlsx =
        bareCardFile(conn, cardPrint, cardHeads, dir + QStringLiteral("bare-card.xlsx"), rpt::ExportKind::Xlsx);
    const double firstRows = bareCardFirstRows(conn, nullptr);
    double firstImageCold = 0;
    const double firstImage = bareCardFirstRows(*coldConnection(db), &cardHeads, &firstImageCold);

    r.notes << QStringLiteral("card with detail%1: %2 pages").arg(at).arg(cardPrint.pages);
    const QString drawn = QStringLiteral("bare grouped query, shaped runs");
    const QString cells = QStringLiteral("bare grouped query, libxlsxwriter cells");
    r.figures << Figure{QStringLiteral("status to PDF") + at, statusPdf, {{drawn, bareStatusPdf}}}
              << Figure{QStringLiteral("status to .xlsx") + at, statusXlsx, {{cells, bareStatusXlsx}}}
              << bandedFileFigures(QStringLiteral("ageing by debt"), at, ageingPdf, bareAgeingPdf, ageingXlsx,
                                   bareAgeingXlsx)
              << bandedFileFigures(QStringLiteral("card with detail"), at, cardPdf, bareCardPdf, cardXlsx, bareCardXlsx)
              << Figure{QStringLiteral("card preview, first page") + at,
                        preview,
                        {{QStringLiteral("bare query, first 40 rows"), firstRows},
                         {QStringLiteral("bare first 40 rows drawn to a page image"), firstImage},
                         firstPageGoal()}};
    addFirstPreview(r, preview, firstPreview, firstImageCold);
}

Result run(BenchDatabase& db, Size size) {
    const qint64 customers = size == Size::Full ? 10000 : 100;
    const qint64 linesPerCustomer = kReceiptsPerCustomer * kDebtsPerCustomer;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillDays(conn);
    Result r;
    const QString dir = db.tempPath() + QLatin1Char('/');
    r.notes << firstPageNote(QStringLiteral("card"), QStringLiteral("the card's exports"));
    double fill = msOf([&] { fillCustomers(conn, 0, customers / 10); });
    r.notes << QStringLiteral("%1 customers, %2 debts, %3 settlement lines written in %4 ms")
                   .arg(count(customers / 10), count(customers / 10 * kDebtsPerCustomer),
                        count(customers / 10 * linesPerCustomer))
                   .arg(fill, 0, 'f', 0);
    measure(db, dir, customers / 10 * linesPerCustomer, r);
    fill = msOf([&] { fillCustomers(conn, customers / 10, customers); });
    r.notes << QStringLiteral("%1 customers, %2 debts, %3 settlement lines in all, the rest written in %4 ms")
                   .arg(count(customers), count(customers * kDebtsPerCustomer), count(customers * linesPerCustomer))
                   .arg(fill, 0, 'f', 0);
    measure(db, dir, customers * linesPerCustomer, r);
    return r;
}

}  // namespace

Benchmark debtStatementsBenchmark() {
    return {QStringLiteral("debt-statements"),
            QStringLiteral("the receivable status, the ageing by debt and the card with settlement detail to PDF and "
                           ".xlsx, and the card's first preview page, at 10,000 and 100,000 debts with 100,000 and "
                           "1,000,000 settlement lines (small: 100 and 1,000 debts), against the bare grouped query "
                           "drawn by QPainter or written by libxlsxwriter and the bare query's first rows"),
            run};
}

}  // namespace bench
