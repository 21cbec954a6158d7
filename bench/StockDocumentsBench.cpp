// A goods issue of 500 lines (small: 100) checked and saved, shown again and deleted
// through the stock documents' store, on a company of 10,000 and of 1,000,000 stored
// issue lines (small: 1,000 and 20,000), each against the bare statements of the same
// rows prepared once (the lines 64 to a statement, as the store writes them), without the
// program's triggers (the costing's marks), and the save also against those statements with
// the look-ups a save must make first; and the bare save and delete with the marks against
// the same without them: what marking the issue's change for the costing adds to its write.
#include "bench/BareRead.h"
#include "bench/BareRows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "documents/stock/StockDocument.h"
#include "schema/CompanySchema.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace bench {

namespace {

// fill divides line numbers by this to get document numbers, so its bounds must be multiples of
// ten. Otherwise the last lines of a range would name a document whose header is not written with
// them.
constexpr int kLinesPerDocument = 10;
// Codes are taken modulo this in both fill and issue, so each line names a product that
// fillMasters has written. Raising it past 100,000 would break the five-digit codes that the three
// places build alike.
constexpr int kProducts = 1000;
// Filled documents are numbered with a leading D, so this number cannot collide with one of them,
// and a count by it sees the issue's lines alone.
const QString kDocno = QStringLiteral("BENCH-1");

// Writes the rows that the issue and the look-ups of checkFirst refer to. It must run before
// either, and once per database, since the filled companies and all the turns share these rows.
void fillMasters(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    // One period spans the whole year, so the filled documents' 1 February and the issue's 15
    // March both fall inside it.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                       "VALUES (2024, 1, '2024-01-01', '2024-12-31', 0)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_person (id, name) VALUES ('E1', 'employee')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'store')"));
    // Codes run from P00000 to P00999, the padding that fill reproduces in SQL and issue in its
    // lines.
    for (int i = 0; i < kProducts; ++i)
        conn.ExecuteReused(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES (?, ?)"),
                           {QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("product")});
    tx.commit();
}

// Stored issue lines [from, to), ten to a document.
void fill(Connection& conn, int from, int to) {
    // Headers and lines go in under one commit. A later call adds the next range to what is
    // stored, so successive ranges must meet without overlapping or document numbers would repeat.
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_transdraw (docno, docdate, description, amount, flagdraw) ") +
                     numbersFrom(from / kLinesPerDocument, to / kLinesPerDocument) +
                     QStringLiteral("SELECT 'D' || CAST(i AS TEXT), ?, 'filled', 10, 'O' FROM n"),
                 {QDate(2024, 2, 1)});
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_transdraw_sub (docno, productid, productname, storeid, unitid, qty, "
                                "costperunit, total, rowitem, flagdraw) ") +
                 numbersFrom(from, to) +
                 QStringLiteral("SELECT 'D' || CAST(i / %1 AS TEXT), 'P' || SUBSTR(CAST(100000 + i % %2 AS TEXT), 2), "
                                "'product', 'S1', 'U1', 1, 1, 1, i % %1 + 1, 'O' FROM n")
                     .arg(kLinesPerDocument)
                     .arg(kProducts));
    tx.commit();
}

// Builds in memory the one document that the store and the bare statements both write, so the two
// sides handle the same rows.
StockDocument issue(int lines) {
    StockDocument d;
    d.kind = StockKind::GoodsIssue;
    d.docno = kDocno;
    d.docdate = QDate(2024, 3, 15);
    d.empid = QStringLiteral("E1");
    d.description = QStringLiteral("benchmark");
    const LineDescriptor desc = StockDocument::lineDescriptor(d.kind);
    for (int i = 0; i < lines; ++i) {
        DocumentLine l = blankLine(desc);
        // Up to 1,000 lines each have a product of their own, and after that the codes start again
        // at P00000. At 500 lines the product look-up therefore asks for 500 different codes.
        l.setText(stockline::ProductCode, QStringLiteral("P%1").arg(i % kProducts, 5, 10, QLatin1Char('0')));
        l.setText(stockline::Name, QStringLiteral("product %1").arg(i));
        l.setText(stockline::Store, QStringLiteral("S1"));
        l.setText(stockline::Unit, QStringLiteral("U1"));
        l.setAmount(stockline::Quantity, Decimal(i % 7 + 1));
        l.setAmount(stockline::Cost, *Decimal::parse(QStringLiteral("12.125")));
        // This must follow the setting of quantity and cost. The line's amount is not set here by
        // hand, yet the bare insert reads it from the line and the totals are compared later.
        StockDocument::followLine(d.kind, l, stockline::Cost);
        d.lines << l;
    }
    return d;
}

using Steps = StoreSteps;

// Counts what is really in the table, independently of the store, after its save and again after
// its delete.
int storedLines(Connection& conn) {
    return int(toInteger(conn.Scalar(
        QStringLiteral("SELECT COUNT(*) FROM tb_ic_transdraw_sub WHERE docno = ? AND flagdraw = 'O'"), {kDocno})));
}

// The store: the rules, the save in its transaction, the read, the delete in its transaction.
Steps storeSteps(Connection& conn, const StockDocument& d) {
    Steps s;
    Stopwatch t;
    // The stopwatch already runs, so the rules' check counts as part of the save. A result that
    // holds something means a broken rule, hence the negation.
    require(!checkStockDocument(conn, d, {}), QStringLiteral("the issue breaks a rule"));
    {
        Transaction tx(conn);
        StockDocumentStore(conn).save(d, {});
        tx.commit();
    }
    s.save = t.lap();
    require(storedLines(conn) == d.lines.size(), QStringLiteral("the save did not store every line"));
    // This lap is thrown away so that the count just made is not charged to the read.
    t.lap();
    const std::optional<StockDocument> shown = StockDocumentStore(conn).load(d.kind, d.key());
    s.show = t.lap();
    // The presence of a document is tested first, because the size may be asked only of one that
    // was loaded.
    require(shown && shown->lines.size() == d.lines.size(), QStringLiteral("the issue did not show every line"));
    require(shown->total() == d.total(), QStringLiteral("the issue shows another total"));
    t.lap();
    {
        Transaction tx(conn);
        // The delete passes the version that the load returned, so the three steps cannot be
        // reordered.
        StockDocumentStore(conn).remove(d.kind, d.key(), shown->version);
        tx.commit();
    }
    s.remove = t.lap();
    // The issue must be gone at the end: the next run saves under the same number, and the stored
    // line count must stay that of the company being measured.
    require(storedLines(conn) == 0, QStringLiteral("the delete left lines"));
    return s;
}

// The same rows by statements prepared once: insert (the lines in multi-row statements),
// read, delete; with `lookUps`, the save first asks what every save must: the number free,
// the date inside the periods, the employee and every product of the lines on file (one
// keyed read of them all).
class BareStatements {
public:
    // Prepares everything up front, so run pays for execution and not for preparation. The tables
    // must already exist, and the connection must outlive this object, which keeps a reference to
    // it.
    explicit BareStatements(Connection& conn)
        : m_conn(conn),
          m_lines(conn, QStringLiteral("INSERT INTO tb_ic_transdraw_sub (docno, flagdraw, productid, productname, "
                                       "storeid, unitid, qty, costperunit, total, rowitem) "
                                       "VALUES (?, 'O', ?, ?, ?, ?, ?, ?, ?, ?)")),
          m_numberHeld(conn.database()),
          m_period(conn.database()),
          m_employee(conn.database()),
          m_products(conn.database()),
          m_header(conn.database()),
          m_deleteLines(conn.database()),
          m_deleteHeader(conn.database()) {
        prepare(m_numberHeld, "SELECT COUNT(*) FROM tb_ic_transdraw WHERE docno = ? AND flagdraw = 'O'");
        // The inner query gives a single row, so the count is 1 or 0. With no periods on file both
        // bounds are null, the comparison does not hold and the count is 0.
        prepare(m_period,
                "SELECT COUNT(*) FROM (SELECT MIN(bdate) AS first_day, MAX(ndate) AS last_day FROM tb_gl_periodsub) s "
                "WHERE ? BETWEEN s.first_day AND s.last_day");
        prepare(m_employee, "SELECT COUNT(*) FROM tb_sys_person WHERE id = ?");
        // The rows are walked once to be counted, so the driver need not keep them for going back.
        // Qt wants this set before the query is executed.
        m_products.setForwardOnly(true);
        // The codes arrive as one bound list that the dialect presents as a table, so the
        // statement text stays the same for any number of lines. A code comes back if its product
        // exists.
        require(m_products.prepare(
                    QStringLiteral("SELECT k.value FROM %1 WHERE EXISTS (SELECT 1 FROM tb_ic_product p WHERE "
                                   "p.productid = k.value)")
                        .arg(conn.dialect().textListTable(QStringLiteral("k")))),
                [&] { return m_products.lastError().text(); });
        prepare(m_header,
                "INSERT INTO tb_ic_transdraw (docno, docdate, empid, description, amount, flagdraw, emprec) "
                "VALUES (?, ?, ?, ?, ?, 'O', '')");
        using K = BareRead::Kind;
        // The kinds stand in the order of the selected columns: four texts, then quantity, cost
        // and total as exact numbers. A change to the select list needs the same change here.
        m_read.prepare(conn,
                       QStringLiteral("SELECT productid, productname, storeid, unitid, qty, costperunit, total FROM "
                                      "tb_ic_transdraw_sub WHERE docno = ? AND flagdraw = 'O' ORDER BY rowitem"),
                       {K::Text, K::Text, K::Text, K::Text, K::Exact, K::Exact, K::Exact});
        prepare(m_deleteLines, "DELETE FROM tb_ic_transdraw_sub WHERE docno = ? AND flagdraw = 'O'");
        prepare(m_deleteHeader, "DELETE FROM tb_ic_transdraw WHERE docno = ? AND flagdraw = 'O'");
    }

    // Saves, reads and deletes the document, and leaves nothing behind, so it can be repeated with
    // the same number.
    Steps run(const StockDocument& d, bool lookUps = false) {
        Steps s;
        Stopwatch t;
        {
            Transaction tx(m_conn);
            // The look-ups run inside the transaction and the timed span, so their cost shows as
            // the difference between the two kinds of bare save.
            if (lookUps) checkFirst(d);
            exec(m_header, {d.docno, d.docdate, d.empid, d.description, QVariant::fromValue(d.total())});
            // Each row holds nine values in the order of the insert's placeholders. The flag is a
            // literal in the statement and has no value here; row numbers start at 1 and give the
            // read its order.
            QVector<QVariantList> rows;
            rows.reserve(d.lines.size());
            int row = 0;
            for (const DocumentLine& l : d.lines)
                rows << QVariantList{d.docno,
                                     l.text(stockline::ProductCode),
                                     l.text(stockline::Name),
                                     l.text(stockline::Store),
                                     l.text(stockline::Unit),
                                     QVariant::fromValue(l.amount(stockline::Quantity)),
                                     QVariant::fromValue(l.amount(stockline::Cost)),
                                     QVariant::fromValue(l.amount(stockline::Amount)),
                                     ++row};
            m_lines.write(rows);
            tx.commit();
        }
        // Taken after the block closes, so the commit is part of the save's time.
        s.save = t.lap();
        // Every value read, the amounts as numbers, as a reader of the lines needs them.
        const int read = m_read.read({d.docno});
        s.show = t.lap();
        require(read == d.lines.size(), QStringLiteral("the bare read found %1 lines").arg(read));
        t.lap();
        {
            Transaction tx(m_conn);
            exec(m_deleteLines, {d.docno});
            exec(m_deleteHeader, {d.docno});
            tx.commit();
        }
        s.remove = t.lap();
        return s;
    }

private:
    void checkFirst(const StockDocument& d) {
        // A count always yields a row, so a failed next means an error of the engine. The number
        // is taken out before finish, which drops the result and leaves the statement ready for
        // its next run.
        const auto counted = [&](QSqlQuery& q, const QVariantList& values) {
            exec(q, values);
            require(q.next(), [&] { return q.lastError().text(); });
            const qint64 n = toInteger(q.value(0));
            q.finish();
            return n;
        };
        // Zero is the passing answer here, while the date and the employee must each count exactly
        // 1. The number is free because each earlier run deleted its issue.
        require(counted(m_numberHeld, {d.docno}) == 0, QStringLiteral("the bare number is held"));
        require(counted(m_period, {d.docdate}) == 1, QStringLiteral("the bare date lies outside the periods"));
        require(counted(m_employee, {d.empid}) == 1, QStringLiteral("the bare employee is not on file"));
        // Each code is asked for once, however many lines name it; the set tests membership and
        // the list keeps the order of first appearance.
        QStringList codes;
        QSet<QString> asked;
        for (const DocumentLine& l : d.lines) {
            const QString code = l.text(stockline::ProductCode);
            if (!asked.contains(code)) {
                asked.insert(code);
                codes << code;
            }
        }
        exec(m_products, {m_conn.dialect().textListParam(codes)});
        int found = 0;
        while (m_products.next()) ++found;
        // Fewer rows than codes means that a product of the lines is not on file.
        require(found == codes.size(), QStringLiteral("the bare look-up found %1 products").arg(found));
    }
    static void prepare(QSqlQuery& q, const char* sql) {
        require(q.prepare(QLatin1String(sql)), [&] { return q.lastError().text(); });
    }
    void exec(QSqlQuery& q, const QVariantList& values) { m_conn.ExecutePrepared(q, values); }

    Connection& m_conn;
    BareRows m_lines;
    QSqlQuery m_numberHeld, m_period, m_employee, m_products, m_header, m_deleteLines, m_deleteHeader;
    BareRead m_read;
};

// Builds the schema, the master rows and the issue once, then for each company size tops up the
// stored lines, prepares the bare statements, warms up, times the turns and adds five figures. The
// order matters: the rules and look-ups need the masters, and the second size builds on the first.
Result run(BenchDatabase& db, Size size) {
    const int lines = size == Size::Full ? 500 : 100;
    // These are totals and must rise, because the second company is the first one enlarged.
    const int companies[2] = {size == Size::Full ? 10000 : 1000, size == Size::Full ? 1000000 : 20000};
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillMasters(conn);
    const StockDocument d = issue(lines);
    Result r;
    r.notes << QStringLiteral("a goods issue of %1 lines").arg(lines);
    // Lines stored so far. At full size the first pass fills 0 to 10,000 and the second 10,000 to
    // 1,000,000, adding 990,000.
    int filled = 0;
    for (const int company : companies) {
        const double fillMs = msOf([&] { fill(conn, filled, company); });
        filled = company;
        r.notes << QStringLiteral("%1 stored issue lines (filled in %2 ms)").arg(count(company)).arg(fillMs, 0, 'f', 0);
        // Made anew for each size, after the fill, so its statements are prepared against the
        // tables as they now stand.
        BareStatements bare(conn);
        storeSteps(conn, d);  // warms both up once
        bare.run(d);
        bare.run(d, true);
        // The bare statements are the engine's alone, without the costing's marks; the same with
        // them, beside, is what the marks add. The turns without them begin and end untimed: a
        // statement meets the triggers gone or back by preparing itself again.
        Steps store, engine, checked, marked;
        // The variants take turns within each round and each keeps its fastest, so a slow moment
        // of the machine is less likely to fall on one of them alone.
        for (int i = 0; i < 3; ++i) {
            store.keepFastest(storeSteps(conn, d));
            marked.keepFastest(bare.run(d));
            withoutCostingMarks(conn, [&] {
                // Run with the look-ups so that all the bare statements, including those the plain
                // run skips, have met the changed triggers before the two timed runs.
                bare.run(d, true);
                engine.keepFastest(bare.run(d));
                checked.keepFastest(bare.run(d, true));
            });
            // With the triggers back, both sides run once untimed, because the next round begins
            // by timing them.
            storeSteps(conn, d);
            bare.run(d);
        }
        const QString at = QStringLiteral(" (%1 lines stored)").arg(count(company));
        const QString baseline = QStringLiteral("bare statements prepared once, without the costing's marks");
        const QString unmarked = QStringLiteral("the same without the marks");
        // The run without marks is the baseline of the store's three figures and also of the last
        // two, where the bare statements with the marks are set against it.
        r.figures << Figure{QStringLiteral("save") + at,
                            store.save,
                            {{baseline, engine.save},
                             {QStringLiteral("the same with the save's look-ups"), checked.save}}}
                  << Figure{QStringLiteral("show") + at, store.show, {{baseline, engine.show}}}
                  << Figure{QStringLiteral("delete") + at, store.remove, {{baseline, engine.remove}}}
                  << Figure{QStringLiteral("the bare save with the costing's marks") + at,
                            marked.save,
                            {{unmarked, engine.save}}}
                  << Figure{QStringLiteral("the bare delete with the costing's marks") + at,
                            marked.remove,
                            {{unmarked, engine.remove}}};
    }
    return r;
}

}  // namespace

// Hands over the name, the description and the function to call; nothing is measured until that
// function is run with a database and a size.
Benchmark stockDocumentsBenchmark() {
    return {QStringLiteral("stock-documents"),
            QStringLiteral("a goods issue of 500 lines (small: 100) saved, shown and deleted through the stock "
                           "documents' store on companies of 10,000 and 1,000,000 stored issue lines (small: 1,000 "
                           "and 20,000), against the bare statements prepared once"),
            run};
}

}  // namespace bench
