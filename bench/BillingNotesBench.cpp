// Billing notes: a customer's open debts listed on companies of 10,000 and 100,000 open
// debts with as many settlement lines (small: 1,000 and 10,000), against the bare indexed
// query of the same debts prepared once; and billing notes generated for 1,000 customers
// of 10 open debts (small: 100), one note each in one transaction, against the bare query
// of the debts, the series' move and multi-row INSERTs of the notes and their lines in one
// transaction.
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "documents/debts/BillGeneration.h"
#include "opendebts/OpenDebts.h"
#include "schema/CompanySchema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace bench {

namespace {

// Ties the data to the checks: debt i belongs to customer i / 10 and is line i % 10 + 1 of that
// customer's receipt. Company sizes must be multiples of it, since fill makes customers from / 10
// up to to / 10: with 1,005 debts the last five would belong to a customer 100 that was never
// inserted.
constexpr int kDebtsPerCustomer = 10;
// May exceed the customers there are: a company of 1,000 debts has 100, so listed() names each of
// them twice, and the row check still expects ten debts per name.
constexpr int kListed = 200;  // customers whose lists are read per figure

// Must give the same text as kCustomerSql: 42 is C000042 here, and there 1000042 without its first
// digit after a C. The fixed width makes text order follow number order, which the `personid <= ?`
// of the generation relies on.
QString customer(int i) { return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')); }
// %1 takes an SQL expression, not only a column: with `i / 10` the division binds before the
// addition, so debt 42 gives C000004.
const QString kCustomerSql = QStringLiteral("'C' || SUBSTR(CAST(1000000 + %1 AS TEXT), 2)");

// Debts [from, to) of customers i / 10, each 107 of which a receipt line paid 7.
void fill(Connection& conn, int from, int to) {
    // Adds to what is stored, so a company can be grown by a second call that starts where the
    // first stopped. Each debt is 100 plus 7 tax with 7 paid, leaving the 100 open that storeLists
    // expects.
    Transaction tx(conn);
    // `who` reads i as a customer's number, `owner` reads it as a debt's; each must go with the
    // matching range of numbersFrom.
    const QString who = kCustomerSql.arg(QStringLiteral("i"));
    const QString owner = kCustomerSql.arg(QStringLiteral("i / %1").arg(kDebtsPerCustomer));
    const QString debt = QStringLiteral("'D' || SUBSTR(CAST(100000000 + i AS TEXT), 2)");
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) ") +
                 numbersFrom(from / kDebtsPerCustomer, to / kDebtsPerCustomer) +
                 QStringLiteral("SELECT %1, %1 FROM n").arg(who));
    // One receipt per customer, numbered like the customer: R000004 belongs to C000004 and takes
    // the payments of debts 40 to 49.
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt (docno, docdate, personid) ") +
                     numbersFrom(from / kDebtsPerCustomer, to / kDebtsPerCustomer) +
                     QStringLiteral("SELECT 'R' || SUBSTR(CAST(1000000 + i AS TEXT), 2), ?, %1 FROM n").arg(who),
                 {QDate(2026, 2, 1)});
    // The date, 15 January 2026, must stay inside the period of generationRun, or no billing note
    // would find a debt.
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, "
                                "afterdiscount, amountvat, doc_effact) ") +
                     numbersFrom(from, to) +
                     QStringLiteral("SELECT 'AR', %1, ?, %2, %1, 100, 7, '+' FROM n").arg(debt, owner),
                 {QDate(2026, 1, 15)});
    // Debt 42 becomes row 3 of receipt R000004, paying 7 on D00000042. QString::arg has no escape
    // for a percent sign, so the SQL modulus is written doubled and made single after both numbers
    // and names are in.
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, rowitem, doctype_ref, apprecord_ref, kind_ref, "
                                "docno_ref, taxno_ref, payment) ") +
                 numbersFrom(from, to) +
                 QStringLiteral("SELECT 'R' || SUBSTR(CAST(1000000 + i / %1 AS TEXT), 2), i %% %1 + 1, 'B', 'AR', '', "
                                "%2, %2, 7 FROM n")
                     .arg(kDebtsPerCustomer)
                     .arg(debt)
                     .replace(QStringLiteral("%%"), QStringLiteral("%")));
    tx.commit();
    // Statistics are taken again after each fill, so that the planner works from the grown tables
    // and not from the sizes of the fill before.
    for (const char* t : {"tb_ar_createar", "tb_ar_receipt_sub", "tb_ar_receipt", "tb_ar_person"})
        conn.Execute(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
}

// The customers whose lists are read: spread over the company.
QStringList listed(int debts) {
    // Takes customers at even steps: with 10,000 of them every fiftieth, C000000, C000050 and on
    // to C009950, so that the lists do not all come from neighbouring rows.
    QStringList out;
    const int customers = debts / kDebtsPerCustomer;
    for (int i = 0; i < kListed; ++i) out << customer(int(qint64(i) * customers / kListed));
    return out;
}

// Times the program's own reading. The watch starts before OpenDebts is made, so whatever its
// construction costs is part of the figure.
double storeLists(Connection& conn, const QStringList& customers) {
    Stopwatch t;
    int rows = 0;
    OpenDebts debts(conn, Side::Sales);
    for (const QString& c : customers) {
        const QVector<OpenDebt> open = debts.list({c, {}, {}, std::nullopt});
        rows += int(open.size());
        // Looks at the first debt only: 107 less the 7 paid. An empty list passes here and is
        // caught by the row count below, which wants 2,000 rows for 200 customers.
        require(open.isEmpty() || open.first().open == Decimal(100), QStringLiteral("a wrong open amount"));
    }
    const double ms = t.lap();
    require(rows == customers.size() * kDebtsPerCustomer, QStringLiteral("the lists miss debts: %1").arg(rows));
    return ms;
}

// The same debts with the columns the program hands back (identity, dates, tax data,
// amount and what was settled) by one statement prepared once, every value fetched.
double bareLists(Connection& conn, const QStringList& customers) {
    // Preparing stays outside the time, so the figure holds only running the query and fetching
    // its values.
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    // The amount and the settled sum come as separate columns, 107 and 7, without the subtraction.
    // The join to the receipt keeps out payments made by another customer on the same document
    // number.
    require(q.prepare(QStringLiteral(
                "SELECT c.apprecord, c.docno, c.personid, c.docdate, c.duedate, c.taxno, c.credit_term, c.vattype, "
                "c.basevat, c.amountvat, COALESCE(c.afterdiscount, 0) + COALESCE(c.amountvat, 0), (SELECT "
                "SUM(l.payment) FROM tb_ar_receipt_sub l INNER JOIN tb_ar_receipt r ON r.docno = l.docno WHERE "
                "l.docno_ref = c.docno AND r.personid = c.personid) FROM tb_ar_createar c WHERE c.personid = ? "
                "ORDER BY c.docdate, c.docno")),
            [&] { return q.lastError().text(); });
    // Must equal the number of columns selected above; a smaller number would leave values
    // unfetched and flatter the bare time.
    constexpr int kColumns = 12;
    Stopwatch t;
    int rows = 0;
    qint64 seen = 0;
    for (const QString& c : customers) {
        conn.ExecutePrepared(q, {c});
        while (q.next()) {
            ++rows;
            // Counting the values that are not null makes use of each one fetched; the check below
            // then needs at least one.
            for (int i = 0; i < kColumns; ++i) seen += q.value(i).isNull() ? 0 : 1;
        }
        // Ends the result before the same statement is run for the next customer.
        q.finish();
    }
    const double ms = t.lap();
    require(rows == customers.size() * kDebtsPerCustomer && seen > 0, QStringLiteral("the bare lists miss debts"));
    return ms;
}

// Brings the notes and their number series to one starting state, so that each generation does the
// same work and gives the same numbers. Both generations call it before their watch starts.
void clearNotes(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("DELETE FROM tb_ar_bill_sub"));
    conn.Execute(QStringLiteral("DELETE FROM tb_ar_bill"));
    // Deleted and inserted instead of updated, so it works on the first call too, when the series
    // may have no row yet.
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_docruning WHERE id = 'AR007'"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_docruning (id, name, pattern, lastdocno, running_yn, maxlength) "
                       "VALUES ('AR007', 'BL', NULL, 'BL-000001', 1, 20)"));
    tx.commit();
}

// The one description of the work for both sides: the program gets it whole, the bare query takes
// its last customer and dates from it. The last customer is included, so 100 customers end at
// C000099.
BillGenerationRun generationRun(int customers) {
    BillGenerationRun r;
    r.docdate = QDate(2026, 3, 1);
    r.from = QDate(2026, 1, 1);
    r.to = QDate(2026, 1, 31);
    r.personTo = customer(customers - 1);
    r.perCustomer = true;
    return r;
}

// The transaction is opened and committed under the watch, since the bare side's time holds its
// commit as well.
double storeGeneration(Connection& conn, int customers) {
    clearNotes(conn);
    Stopwatch t;
    QStringList made;
    // A refusal by the documents or the numbering is turned into a BenchFailure that carries its
    // message, so a refused run cannot pass as a fast one.
    try {
        Transaction tx(conn);
        made = generateBillingNotes(conn, generationRun(customers));
        tx.commit();
    } catch (const DocumentFault& r) {
        throw BenchFailure(QStringLiteral("the generation was refused: ") + r.message);
    } catch (const NumberRefused& r) {
        throw BenchFailure(QStringLiteral("the numbering refused: ") + r.message);
    }
    const double ms = t.lap();
    require(made.size() == customers, QStringLiteral("%1 notes made").arg(made.size()));
    return ms;
}

// The debts by one query, the series moved past the notes' numbers, then the headers and
// their lines by multi-row INSERTs prepared once, the same columns as the program writes.
// The debts from the creations table alone, or `everySource`: through the debt history
// view, every kind of debt a customer may owe (openings, creations, adjustments, returned
// cheques), each with what its settlement lines paid, as the program reads them.
double bareGeneration(Connection& conn, int customers, bool everySource = false) {
    // Without this a second run would give out BL-000001 and the numbers after it again beside the
    // notes already stored.
    clearNotes(conn);
    QSqlQuery debts(conn.database());
    debts.setForwardOnly(true);
    // This query and the next return the same seven columns in the same order (customer, number,
    // date, due date, amount, open amount, tax number), because one loop reads either. Both must
    // also sort by customer first, as a new note starts whenever the customer changes.
    const QString creations = QStringLiteral(
        "SELECT c.personid, c.docno, c.docdate, c.duedate, COALESCE(c.afterdiscount, 0) + "
        "COALESCE(c.amountvat, 0), COALESCE(c.afterdiscount, 0) + COALESCE(c.amountvat, 0) - COALESCE((SELECT "
        "SUM(l.payment) FROM tb_ar_receipt_sub l INNER JOIN tb_ar_receipt r ON r.docno = l.docno WHERE "
        "l.docno_ref = c.docno AND r.personid = c.personid), 0), c.taxno FROM tb_ar_createar c "
        "WHERE c.personid <= ? AND c.docdate >= ? AND c.docdate <= ? ORDER BY c.personid, c.docdate, c.docno");
    // A settlement line counts for a debt when its type, record and kind agree or, where the line
    // has an empty type, when the tax numbers agree; the receipt must be the same customer's in
    // both cases.
    const QString sources =
        QStringLiteral(
            "SELECT h.personid, h.docno_ref, h.docdate_ref, h.duedate_ref, h.amount, h.amount - COALESCE((SELECT "
            "SUM(COALESCE(l.payment, 0)) FROM tb_ar_receipt_sub l WHERE l.docno_ref = h.docno_ref AND "
            "((l.doctype_ref = h.doctype AND l.apprecord_ref = h.apprecord_ref AND l.kind_ref = h.kind_ref) OR "
            "(l.doctype_ref = '' AND COALESCE(l.taxno_ref, '') = COALESCE(h.taxno_ref, ''))) AND (SELECT r.personid "
            "FROM tb_ar_receipt r WHERE r.docno = l.docno) = h.personid), 0), h.taxno_ref FROM %1 h WHERE "
            "h.personid <= ? AND h.docdate_ref >= ? AND h.docdate_ref <= ? ORDER BY UPPER(h.personid), "
            "h.docdate_ref, h.doctype, h.docno_ref, h.apprecord_ref, h.kind_ref")
            .arg(OpenDebts::historyView(Side::Sales));
    require(debts.prepare(everySource ? sources : creations), [&] { return debts.lastError().text(); });
    QSqlQuery series = conn.Prepare(QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = ? WHERE id = 'AR007'"));
    // The value lists built below follow the placeholders by position: seven for a header and ten
    // for a line. A column added here needs its value at the same place there.
    static const QString kHeader = QStringLiteral(
        "INSERT INTO tb_ar_bill (docno, docdate, duedate, personid, description, amount, use_yn, emprec) "
        "VALUES (?, ?, ?, ?, ?, ?, 'N', ?)");
    static const QString kLine = QStringLiteral(
        "INSERT INTO tb_ar_bill_sub (docno, docno_ref, docdate_ref, duedate_ref, description_ref, amount, remain_pay, "
        "holdbill, doctype_ref, apprecord_ref, kind_ref, taxno_ref, rowitem) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'B', 'AR', '', ?, ?)");
    BareRows headers(conn, kHeader, BareRows::Road::Rows), lines(conn, kLine);
    const BillGenerationRun run = generationRun(customers);
    const QString described = QString::fromUtf8("ตั้งหนี้");
    Stopwatch t;
    int notes = 0;
    {
        Transaction tx(conn);
        conn.ExecutePrepared(debts, {run.personTo, run.from, run.to});
        // Headers and lines are gathered in memory while the debts are read, and written only
        // after the reading is over.
        QVector<QVariantList> headerRows, lineRows;
        QString person;
        QString number;
        Decimal total;
        int row = 0;
        // Ends the note of the current customer: its header can be made only now, when the total
        // is known. Before the first customer `person` is empty and nothing is added.
        auto close = [&] {
            if (person.isEmpty()) return;
            headerRows << QVariantList{
                number, run.docdate, QDate(1900, 1, 1), person, QString(), QVariant::fromValue(total), QString()};
            ++notes;
        };
        while (debts.next()) {
            const QString p = textFromDb(debts.value(0));
            // A change of customer closes one note and starts the next. At C000001 the header
            // BL-000001 is added with a total of 1,000 (ten times 100), `notes` becomes 1 and the
            // new number is BL-000002; close() must therefore run before the number is formed.
            if (p != person) {
                close();
                person = p;
                number = QStringLiteral("BL-%1").arg(notes + 1, 6, 10, QLatin1Char('0'));
                total = Decimal();
                row = 0;
            }
            const Decimal open = decimalFromDb(debts.value(5));
            total += open;
            // The line keeps the full amount, 107, and twice the open one, 100. A missing due date
            // is stored as 1 January 1900, the date the headers carry too.
            lineRows << QVariantList{number,
                                     debts.value(1),
                                     debts.value(2),
                                     debts.value(3).isNull() ? QVariant(QDate(1900, 1, 1)) : debts.value(3),
                                     described,
                                     QVariant::fromValue(decimalFromDb(debts.value(4))),
                                     QVariant::fromValue(open),
                                     QVariant::fromValue(open),
                                     textFromDb(debts.value(6)),
                                     ++row};
        }
        debts.finish();
        // No change of customer follows the last one, so its note is closed here; without this
        // call one header would be missing while its lines were written.
        close();
        // The series is left at the number after the last note: BL-000101 when 100 were made.
        conn.ExecutePrepared(series, {QStringLiteral("BL-%1").arg(notes + 1, 6, 10, QLatin1Char('0'))});
        headers.write(headerRows);
        lines.write(lineRows);
        tx.commit();
    }
    const double ms = t.lap();
    // Checked after the time is taken. A wrong count means the debts were not the expected ones,
    // and the time would compare unequal work.
    require(notes == customers, QStringLiteral("%1 bare notes made").arg(notes));
    return ms;
}

// The one ledger period runs over the whole of 2026 and so covers the debts of January, the
// receipts of February and the notes of March.
void setUp(Connection& conn) {
    schema::createSchema(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2026, 1, 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) VALUES (2026, 1, "
                       "'2026-01-01', '2026-12-31', 0)"));
}

Result run(BenchDatabase& db, Size size) {
    // Must rise, and the first must be ten times `generated`, so that the generation bills every
    // customer of the first company: 1,000 customers with 10,000 debts, or 100 with 1,000.
    const int companies[2] = {size == Size::Full ? 10000 : 1000, size == Size::Full ? 100000 : 10000};
    const int generated = size == Size::Full ? 1000 : 100;
    Connection& conn = db.conn;
    setUp(conn);
    Result r;
    // Debts stored so far. The second pass adds only [10,000, 100,000) to the same database
    // instead of filling it anew.
    int filled = 0;
    double firstStore = 0, firstBare = 0;
    for (const int company : companies) {
        const double fillMs = msOf([&] { fill(conn, filled, company); });
        filled = company;
        r.notes << QStringLiteral("%1 open debts of %2 customers with %1 settlement lines (filled in %3 ms)")
                       .arg(count(company))
                       .arg(count(company / kDebtsPerCustomer))
                       .arg(fillMs, 0, 'f', 0);
        const QStringList customers = listed(company);
        storeLists(conn, customers);  // warms both up once
        bareLists(conn, customers);
        double store = std::numeric_limits<double>::max(), engine = std::numeric_limits<double>::max();
        // The store and the bare query take turns and each keeps its fastest of five, since a
        // disturbance can only lengthen a run.
        for (int i = 0; i < 5; ++i) {
            store = std::min(store, storeLists(conn, customers));
            engine = std::min(engine, bareLists(conn, customers));
        }
        QVector<Baseline> baselines{{QStringLiteral("bare indexed query prepared once"), engine}};
        const QString lists =
            QStringLiteral("%1 customers' open debts (%2 debts stored)").arg(kListed).arg(count(company));
        // Flat: each list is a customer's ten debts at both sizes; the bare query's own growth after it.
        const QString smaller = QStringLiteral(" at %1").arg(count(companies[0]));
        // For reading: the flat goal is the figure timed in turns below.
        if (company != companies[0])
            baselines << Baseline{QStringLiteral("the store") + smaller, firstStore, Judge::Other};
        r.figures << Figure{lists, store, baselines};
        if (company != companies[0])
            r.figures << informative(
                Figure{QStringLiteral("bare ") + lists, engine, {{QStringLiteral("bare") + smaller, firstBare}}});
        // Kept for the next pass, which shows them beside its own times. During the first pass
        // both are still 0, hence the tests of the company's size above.
        firstStore = store;
        firstBare = engine;
        // Notes are generated on the first company only; the larger one gives just the lists.
        if (company != companies[0]) continue;
        // Best of two, so that both write with statements already prepared.
        double notes = std::numeric_limits<double>::max(), bare = notes, bareSources = notes;
        for (int i = 0; i < 2; ++i) {
            notes = std::min(notes, storeGeneration(conn, generated));
            bareSources = std::min(bareSources, bareGeneration(conn, generated, true));
            bare = std::min(bare, bareGeneration(conn, generated));
        }
        // Judged against the lighter; its floor every source of the debts a customer may owe,
        // which the program reads and the creations alone do not hold.
        const QString everySource = QStringLiteral("the same from every source of the debts (the history view)");
        r.figures << withFloor(
            Figure{QStringLiteral("billing notes generated for %1 customers of %2 debts")
                       .arg(count(generated))
                       .arg(kDebtsPerCustomer),
                   notes,
                   lightestLast({{everySource, bareSources},
                                 {QStringLiteral("bare query and inserts in one transaction"), bare}})},
            everySource);
        // Leaves the note tables empty again, as they were when the first company's lists were
        // timed.
        clearNotes(conn);
    }
    // The flat figure again, timed in turns on a company of the smaller size of its own and on
    // this one, so that a busy spell of the shared machine slows both sizes alike.
    BenchDatabase smaller(conn.engine());
    // A second database is needed because the first has by now grown to the larger size and can no
    // longer give the smaller one's times.
    setUp(smaller.conn);
    fill(smaller.conn, 0, companies[0]);
    const QStringList few = listed(companies[0]), many = listed(companies[1]);
    // Only the new database is warmed up; the other was read many times in the loop above.
    storeLists(smaller.conn, few);
    bareLists(smaller.conn, few);
    double storeFew = std::numeric_limits<double>::max(), bareFew = storeFew, storeMany = storeFew, bareMany = storeFew;
    // All four times are taken in every round, so each size meets much the same load on the
    // machine.
    for (int i = 0; i < 5; ++i) {
        storeFew = std::min(storeFew, storeLists(smaller.conn, few));
        bareFew = std::min(bareFew, bareLists(smaller.conn, few));
        storeMany = std::min(storeMany, storeLists(conn, many));
        bareMany = std::min(bareMany, bareLists(conn, many));
    }
    const QString inTurns = QStringLiteral(" (%1 debts stored, in turns)").arg(count(companies[1]));
    const QString atFew = QStringLiteral(" at %1").arg(count(companies[0]));
    // Ten debts are read per customer at both sizes, so the time should hardly grow with the
    // company; the bare pair shows how much the engine's own reading grew.
    r.figures << Figure{QStringLiteral("open debts, flat") + inTurns,
                        storeMany,
                        {{QStringLiteral("the store") + atFew, storeFew, Judge::Smaller}}}
              << informative(Figure{QStringLiteral("bare open debts, flat") + inTurns,
                                    bareMany,
                                    {{QStringLiteral("bare") + atFew, bareFew}}});
    return r;
}

}  // namespace

// The sizes named in the text repeat those set in run, and must be changed together with them.
Benchmark billingNotesBenchmark() {
    return {QStringLiteral("billing-notes"),
            QStringLiteral("a customer's open debts listed on companies of 10,000 and 100,000 open debts and "
                           "settlement lines (small: 1,000 and 10,000) against the bare indexed query; billing notes "
                           "generated for 1,000 customers of 10 open debts (small: 100) in one transaction against "
                           "the bare query and inserts"),
            run};
}

}  // namespace bench
