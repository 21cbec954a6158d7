// A sales price list of 1,000 rules (small: 100) saved through the price list's store, each
// rule checked against the stored rules of its customer and product before it is written,
// on companies of 1,000 and 100,000 stored rules of other products (small: 1,000 and
// 10,000), against the bare header INSERT, one bare overlap query and one bare INSERT per
// rule, prepared once, in one transaction.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "documents/orders/SalesPriceList.h"
#include "schema/CompanySchema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace bench {

namespace {

// The filler's product ids start with P followed by digits, so this id cannot collide with them,
// and a count by it leaves the filler out.
const QString kProduct = QStringLiteral("BENCH");
constexpr int kBands = 20;          // touching quantity bands per customer: 1-10, 11-20, ...
constexpr int kStoredPerList = 10;  // rules of a stored price list
// Shared by the filler and the measured list, so the customers being checked also hold stored
// rules under other products. With 20 bands each, a list can have at most 10,000 rules before a
// customer gets the same band twice and the rules overlap.
constexpr int kCustomers = 500;

// Pads to four digits, 7 becoming C0007, the same form that the SQL in fill builds with SUBSTR, so
// both sides name the same customers.
QString customer(int i) { return QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')); }

// Stored rules [from, to): price lists of ten rules, one customer each rule.
void fill(Connection& conn, int from, int to) {
    // Both bounds must be multiples of ten, since headers are numbered by dividing them by ten;
    // otherwise the last rules would have no header.
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_pricelist (productid, unitid) ") +
                 numbersFrom(from / kStoredPerList, to / kStoredPerList) +
                 QStringLiteral("SELECT 'P' || SUBSTR(CAST(1000000 + i AS TEXT), 2), 'U1' FROM n"));
    // Integer division groups the rules into lists: i = 1234 becomes product P000123, customer
    // C0234, rowitem 5.
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, BQty, NQty, BDate, NDate, personid, "
                                "pricesale, discount, rowitem) ") +
                     numbersFrom(from, to) +
                     QStringLiteral("SELECT 'P' || SUBSTR(CAST(1000000 + i / %1 AS TEXT), 2), 1, 100, ?, ?, "
                                    "'C' || SUBSTR(CAST(10000 + i % %2 AS TEXT), 2), 50, 1, i % %1 + 1 FROM n")
                         .arg(kStoredPerList)
                         .arg(kCustomers),
                 {QDate(2026, 1, 1), QDate(2026, 12, 31)});
    tx.commit();
    // Refreshes the planner's statistics after the bulk insert, before any statement of the
    // measurement is prepared. Its time counts in the fill time shown in the notes.
    conn.Execute(QStringLiteral("ANALYZE tb_sal_pricelist_sub"));
}

// Rules of one customer after another, each in touching quantity bands over the year.
SalesPriceList priceList(int rules) {
    SalesPriceList l;
    l.productId = kProduct;
    l.unitId = QStringLiteral("U1");
    const LineDescriptor desc = SalesPriceList::ruleDescriptor();
    for (int i = 0; i < rules; ++i) {
        using namespace priceline;
        DocumentLine r = blankLine(desc);
        // Bands touch without sharing a quantity: i = 45 is band 5 of customer C0002, from 51 to
        // 60, and the next rule starts at 61.
        r.setAmount(FromQty, Decimal(i % kBands * 10 + 1));
        r.setAmount(ToQty, Decimal(i % kBands * 10 + 10));
        r.setDate(FromDate, QDate(2026, 1, 1));
        r.setDate(ToDate, QDate(2026, 12, 31));
        r.setText(Customer, customer(i / kBands % kCustomers));
        // Falls by one per band, from 99.75 in the first to 80.75 in the twentieth.
        r.setAmount(Price, *Decimal::parse(QStringLiteral("99.75")) - Decimal(i % kBands));
        r.setAmount(Discount, Decimal(i % 3));
        l.rules << r;
    }
    return l;
}

int storedRules(Connection& conn) {
    return int(toInteger(
        conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = ?"), {kProduct})));
}

// Run after the clock is read, so that the next save again starts without this product. The stored
// version is loaded first because the store's remove takes it; with no list found, none is passed.
void removeList(Connection& conn) {
    Transaction tx(conn);
    const std::optional<SalesPriceList> shown = SalesPriceListStore(conn).load(kProduct);
    SalesPriceListStore(conn).remove(kProduct, shown ? shown->version : std::nullopt);
    tx.commit();
}

// The inner scope ends the transaction before the lap is read, so the commit is part of the time
// while the row count and the removal are not.
double storeSave(Connection& conn, const SalesPriceList& l) {
    Stopwatch t;
    {
        Transaction tx(conn);
        SalesPriceListStore(conn).save(l, QString());
        tx.commit();
    }
    const double ms = t.lap();
    require(storedRules(conn) == l.rules.size(), QStringLiteral("the save did not store every rule"));
    removeList(conn);
    return ms;
}

// Two closed ranges overlap when each starts no later than the other ends, hence the new rule's
// upper bound is bound before its lower one. A stored band 1-10 against a new 11-20 passes 1 <= 20
// but fails 10 >= 11, so it is no overlap. Stored rules whose own ranges are reversed are left
// out.
const QString kBareOverlap = QStringLiteral(
    "SELECT productid, rowitem, BQty, NQty, BDate, NDate FROM tb_sal_pricelist_sub "
    "WHERE productid = ? AND personid = ? AND BQty <= NQty AND BDate <= NDate "
    "AND BQty <= ? AND NQty >= ? AND BDate <= ? AND NDate >= ? ORDER BY rowitem LIMIT 1");

// The same rows by statements prepared once: the header, then per rule its overlap query
// and its insert.
class BareStatements {
public:
    explicit BareStatements(Connection& conn)
        : m_conn(conn), m_header(conn.database()), m_overlap(conn.database()), m_rule(conn.database()) {
        prepare(m_header, QStringLiteral("INSERT INTO tb_sal_pricelist (productid, unitid) VALUES (?, ?)"));
        // Qt wants this set before the query is prepared or executed; the rows are read once, in
        // order.
        m_overlap.setForwardOnly(true);
        prepare(m_overlap, kBareOverlap);
        prepare(m_rule, QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, BQty, NQty, BDate, NDate, "
                                       "personid, pricesale, discount, rowitem) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    }

    // Times the whole transaction with its commit, then verifies and removes the list as storeSave
    // does, so both sides start from the same stored rows.
    double save(const SalesPriceList& l) {
        using namespace priceline;
        Stopwatch t;
        int overlaps = 0;
        {
            Transaction tx(m_conn);
            m_conn.ExecutePrepared(m_header, {l.productId, l.unitId});
            int row = 0;
            for (const DocumentLine& r : l.rules) {
                const QVariant from = QVariant::fromValue(r.amount(FromQty)), to = QVariant::fromValue(r.amount(ToQty));
                // The query runs before the rule's own insert, or the rule would find itself.
                // Sharing the transaction, it does see the rules inserted earlier in this save.
                m_conn.ExecutePrepared(m_overlap,
                                       {l.productId, r.text(Customer), to, from, r.date(ToDate), r.date(FromDate)});
                if (m_overlap.next()) ++overlaps;
                // Ends the read after at most one row, so no cursor stays open across the insert
                // and the next execution.
                m_overlap.finish();
                m_conn.ExecutePrepared(
                    m_rule, {l.productId, from, to, r.date(FromDate), r.date(ToDate), r.text(Customer),
                             QVariant::fromValue(r.amount(Price)), QVariant::fromValue(r.amount(Discount)), ++row});
            }
            tx.commit();
        }
        const double ms = t.lap();
        // Overlaps are counted rather than refused; the generated bands leave none, so a hit means
        // the data or the query changed.
        require(overlaps == 0, QStringLiteral("the bare check found %1 overlaps").arg(overlaps));
        require(storedRules(m_conn) == l.rules.size(), QStringLiteral("the bare save did not store every rule"));
        removeList(m_conn);
        return ms;
    }

private:
    static void prepare(QSqlQuery& q, const QString& sql) {
        require(q.prepare(sql), [&] { return q.lastError().text(); });
    }

    // Held by reference: the connection must outlive this object and its prepared statements.
    Connection& m_conn;
    QSqlQuery m_header, m_overlap, m_rule;
};

// The check reads the rule index, not the table.
void requireIndexedCheck(BenchDatabase& db) {
    if (db.isPg()) return;  // the planner's choice depends on the statistics; SQLite's is fixed
    QSqlQuery q = db.conn.Query(QStringLiteral("EXPLAIN QUERY PLAN ") + kBareOverlap,
                                {kProduct, customer(0), 10, 1, QDate(2026, 12, 31), QDate(2026, 1, 1)});
    // Column 3 of SQLite's plan rows is the detail text, which names the index a step uses.
    QString plan;
    while (q.next()) plan += q.value(3).toString() + QLatin1Char('\n');
    require(plan.contains(QLatin1String("ix_sal_pricelist_sub_rule")), QStringLiteral("the check scans: ") + plan);
}

Result run(BenchDatabase& db, Size size) {
    const int rules = size == Size::Full ? 1000 : 100;
    // Ascending totals, not amounts to add: the second size is reached by filling on from the
    // first.
    const int companies[2] = {1000, size == Size::Full ? 100000 : 10000};
    Connection& conn = db.conn;
    schema::createSchema(conn);
    const SalesPriceList l = priceList(rules);
    Result r;
    // Rounds up to count a partly filled customer: 1,000 rules give 50 customers, 100 give 5.
    r.notes << QStringLiteral("a price list of %1 rules of %2 customers")
                   .arg(count(rules))
                   .arg((rules + kBands - 1) / kBands);
    int filled = 0;
    for (const int company : companies) {
        const double fillMs = msOf([&] { fill(conn, filled, company); });
        filled = company;
        r.notes << QStringLiteral("%1 stored rules of other products (filled in %2 ms)")
                       .arg(count(company))
                       .arg(fillMs, 0, 'f', 0);
        requireIndexedCheck(db);
        // Made anew for each size, after the fill and its ANALYZE, so the statements are prepared
        // against the current table.
        BareStatements bare(conn);
        storeSave(conn, l);  // warms both up once
        bare.save(l);
        double store = std::numeric_limits<double>::max(), engine = std::numeric_limits<double>::max();
        // Keeps the fastest of three runs for each side, alternating them so that a slow spell on
        // the machine is less likely to burden just one.
        for (int i = 0; i < 3; ++i) {
            store = std::min(store, storeSave(conn, l));
            engine = std::min(engine, bare.save(l));
        }
        r.figures << Figure{QStringLiteral("save with the overlap check (%1 rules stored)").arg(count(company)),
                            store,
                            {{QStringLiteral("bare inserts and overlap queries prepared once"), engine}}};
    }
    return r;
}

}  // namespace

Benchmark priceListBenchmark() {
    return {QStringLiteral("price-list"),
            QStringLiteral("a sales price list of 1,000 rules (small: 100) saved through its store with every rule "
                           "checked for overlaps, on companies of 1,000 and 100,000 stored rules (small: 1,000 and "
                           "10,000), against the bare inserts plus one overlap query per rule prepared once"),
            run};
}

}  // namespace bench
