// Billing notes: a customer's open debts listed on companies of 10,000 and 100,000 open
// debts with as many settlement lines (small: 1,000 and 10,000), against the bare indexed
// query of the same debts prepared once; and billing notes generated for 1,000 customers
// of 10 open debts (small: 100), one note each in one transaction, against the bare query
// of the debts and the INSERTs of the notes and their lines in one transaction.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "documents/debts/BillGeneration.h"
#include "schema/CompanySchema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace bench {

namespace {

constexpr int kDebtsPerCustomer = 10;
constexpr int kListed = 200;  // customers whose lists are read per figure

QString customer(int i) { return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')); }
const QString kCustomerSql = QStringLiteral("'C' || SUBSTR(CAST(1000000 + %1 AS TEXT), 2)");

// Debts [from, to) of customers i / 10, each 107 of which a receipt line paid 7.
void fill(Connection& conn, int from, int to) {
    Transaction tx(conn);
    const QString who = kCustomerSql.arg(QStringLiteral("i"));
    const QString owner = kCustomerSql.arg(QStringLiteral("i / %1").arg(kDebtsPerCustomer));
    const QString debt = QStringLiteral("'D' || SUBSTR(CAST(100000000 + i AS TEXT), 2)");
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) ") +
                 numbersFrom(from / kDebtsPerCustomer, to / kDebtsPerCustomer) +
                 QStringLiteral("SELECT %1, %1 FROM n").arg(who));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt (docno, docdate, personid) ") +
                     numbersFrom(from / kDebtsPerCustomer, to / kDebtsPerCustomer) +
                     QStringLiteral("SELECT 'R' || SUBSTR(CAST(1000000 + i AS TEXT), 2), ?, %1 FROM n").arg(who),
                 {QDate(2026, 2, 1)});
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, "
                                "afterdiscount, amountvat, doc_effact) ") +
                     numbersFrom(from, to) +
                     QStringLiteral("SELECT 'AR', %1, ?, %2, %1, 100, 7, '+' FROM n").arg(debt, owner),
                 {QDate(2026, 1, 15)});
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, rowitem, doctype_ref, apprecord_ref, kind_ref, "
                                "docno_ref, taxno_ref, payment) ") +
                 numbersFrom(from, to) +
                 QStringLiteral("SELECT 'R' || SUBSTR(CAST(1000000 + i / %1 AS TEXT), 2), i %% %1 + 1, 'B', 'AR', '', "
                                "%2, %2, 7 FROM n")
                     .arg(kDebtsPerCustomer)
                     .arg(debt)
                     .replace(QStringLiteral("%%"), QStringLiteral("%")));
    tx.commit();
    for (const char* t : {"tb_ar_createar", "tb_ar_receipt_sub", "tb_ar_receipt", "tb_ar_person"})
        conn.Execute(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
}

// The customers whose lists are read: spread over the company.
QStringList listed(int debts) {
    QStringList out;
    const int customers = debts / kDebtsPerCustomer;
    for (int i = 0; i < kListed; ++i) out << customer(int(qint64(i) * customers / kListed));
    return out;
}

double storeLists(Connection& conn, const QStringList& customers) {
    Stopwatch t;
    int rows = 0;
    OpenDebts debts(conn, Side::Sales);
    for (const QString& c : customers) {
        const QVector<OpenDebt> open = debts.list({c, {}, {}, std::nullopt});
        rows += int(open.size());
        require(open.isEmpty() || open.first().open == Decimal(100), QStringLiteral("a wrong open amount"));
    }
    const double ms = t.lap();
    require(rows == customers.size() * kDebtsPerCustomer, QStringLiteral("the lists miss debts: %1").arg(rows));
    return ms;
}

// The same debts and their settled sums by one statement prepared once.
double bareLists(Connection& conn, const QStringList& customers) {
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    require(q.prepare(QStringLiteral(
                "SELECT c.docno, COALESCE(c.afterdiscount, 0) + COALESCE(c.amountvat, 0) - COALESCE((SELECT "
                "SUM(l.payment) FROM tb_ar_receipt_sub l INNER JOIN tb_ar_receipt r ON r.docno = l.docno WHERE "
                "l.docno_ref = c.docno AND r.personid = c.personid), 0) FROM tb_ar_createar c WHERE c.personid = ? "
                "ORDER BY c.docdate, c.docno")),
            q.lastError().text());
    Stopwatch t;
    int rows = 0;
    for (const QString& c : customers) {
        conn.ExecutePrepared(q, {c});
        while (q.next()) ++rows;
        q.finish();
    }
    const double ms = t.lap();
    require(rows == customers.size() * kDebtsPerCustomer, QStringLiteral("the bare lists miss debts"));
    return ms;
}

void clearNotes(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("DELETE FROM tb_ar_bill_sub"));
    conn.Execute(QStringLiteral("DELETE FROM tb_ar_bill"));
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_docruning WHERE id = 'AR007'"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_docruning (id, name, pattern, lastdocno, running_yn, maxlength) "
                       "VALUES ('AR007', 'BL', NULL, 'BL-000001', 1, 20)"));
    tx.commit();
}

BillGenerationRun generationRun(int customers) {
    BillGenerationRun r;
    r.docdate = QDate(2026, 3, 1);
    r.from = QDate(2026, 1, 1);
    r.to = QDate(2026, 1, 31);
    r.personTo = customer(customers - 1);
    r.perCustomer = true;
    return r;
}

double storeGeneration(Connection& conn, int customers) {
    clearNotes(conn);
    Stopwatch t;
    QStringList made;
    try {
        Transaction tx(conn);
        made = generateBillingNotes(conn, generationRun(customers));
        tx.commit();
    } catch (const BillRefused& r) {
        throw BenchFailure(QStringLiteral("the generation was refused: ") + r.fault.message);
    } catch (const NumberRefused& r) {
        throw BenchFailure(QStringLiteral("the numbering refused: ") + r.message);
    }
    const double ms = t.lap();
    require(made.size() == customers, QStringLiteral("%1 notes made").arg(made.size()));
    return ms;
}

// The debts by one query, then a header and its lines per customer by INSERTs prepared once.
double bareGeneration(Connection& conn, int customers) {
    clearNotes(conn);
    QSqlQuery debts(conn.database()), header(conn.database()), line(conn.database());
    debts.setForwardOnly(true);
    require(debts.prepare(QStringLiteral(
                "SELECT c.personid, c.docno, c.docdate, c.duedate, COALESCE(c.afterdiscount, 0) + "
                "COALESCE(c.amountvat, 0), COALESCE(c.afterdiscount, 0) + COALESCE(c.amountvat, 0) - COALESCE((SELECT "
                "SUM(l.payment) FROM tb_ar_receipt_sub l INNER JOIN tb_ar_receipt r ON r.docno = l.docno WHERE "
                "l.docno_ref = c.docno AND r.personid = c.personid), 0) FROM tb_ar_createar c WHERE c.personid <= ? "
                "AND c.docdate >= ? AND c.docdate <= ? ORDER BY c.personid, c.docdate, c.docno")),
            debts.lastError().text());
    require(header.prepare(QStringLiteral("INSERT INTO tb_ar_bill (docno, docdate, duedate, personid, amount, use_yn) "
                                          "VALUES (?, ?, ?, ?, ?, 'N')")),
            header.lastError().text());
    require(line.prepare(QStringLiteral("INSERT INTO tb_ar_bill_sub (docno, docno_ref, docdate_ref, duedate_ref, "
                                        "amount, remain_pay, holdbill, rowitem, doctype_ref, apprecord_ref) VALUES "
                                        "(?, ?, ?, ?, ?, ?, ?, ?, 'B', 'AR')")),
            line.lastError().text());
    const BillGenerationRun run = generationRun(customers);
    Stopwatch t;
    int notes = 0;
    {
        Transaction tx(conn);
        conn.ExecutePrepared(debts, {run.personTo, run.from, run.to});
        // Read whole before the inserts: one statement's rows at a time on a connection.
        QVector<QVariantList> rows;
        while (debts.next())
            rows << QVariantList{debts.value(0), debts.value(1), debts.value(2),
                                 debts.value(3), debts.value(4), debts.value(5)};
        debts.finish();
        QString person;
        QString number;
        Decimal total;
        int row = 0;
        auto close = [&] {
            if (person.isEmpty()) return;
            conn.ExecutePrepared(header, {number, run.docdate, QDate(1900, 1, 1), person, QVariant::fromValue(total)});
            ++notes;
        };
        for (const QVariantList& d : rows) {
            const QString p = textFromDb(d[0]);
            if (p != person) {
                close();
                person = p;
                number = QStringLiteral("BB-%1").arg(notes + 1, 6, 10, QLatin1Char('0'));
                total = Decimal();
                row = 0;
            }
            const Decimal open = decimalFromDb(d[5]);
            total += open;
            conn.ExecutePrepared(line, {number, d[1], d[2], d[3], QVariant::fromValue(decimalFromDb(d[4])),
                                        QVariant::fromValue(open), QVariant::fromValue(open), ++row});
        }
        close();
        tx.commit();
    }
    const double ms = t.lap();
    require(notes == customers, QStringLiteral("%1 bare notes made").arg(notes));
    return ms;
}

Result run(BenchDatabase& db, Size size) {
    const int companies[2] = {size == Size::Full ? 10000 : 1000, size == Size::Full ? 100000 : 10000};
    const int generated = size == Size::Full ? 1000 : 100;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2026, 1, 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) VALUES (2026, 1, "
                       "'2026-01-01', '2026-12-31', 0)"));
    Result r;
    int filled = 0;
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
        for (int i = 0; i < 3; ++i) {
            store = std::min(store, storeLists(conn, customers));
            engine = std::min(engine, bareLists(conn, customers));
        }
        r.figures << Figure{
            QStringLiteral("%1 customers' open debts (%2 debts stored)").arg(kListed).arg(count(company)),
            store,
            {{QStringLiteral("bare indexed query prepared once"), engine}}};
        if (company != companies[0]) continue;
        const double notes = storeGeneration(conn, generated);
        const double bare = bareGeneration(conn, generated);
        r.figures << Figure{QStringLiteral("billing notes generated for %1 customers of %2 debts")
                                .arg(count(generated))
                                .arg(kDebtsPerCustomer),
                            notes,
                            {{QStringLiteral("bare query and inserts in one transaction"), bare}}};
        clearNotes(conn);
    }
    return r;
}

}  // namespace

Benchmark billingNotesBenchmark() {
    return {QStringLiteral("billing-notes"),
            QStringLiteral("a customer's open debts listed on companies of 10,000 and 100,000 open debts and "
                           "settlement lines (small: 1,000 and 10,000) against the bare indexed query; billing notes "
                           "generated for 1,000 customers of 10 open debts (small: 100) in one transaction against "
                           "the bare query and inserts"),
            run};
}

}  // namespace bench
