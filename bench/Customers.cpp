/*
 * Fills tb_ar_person with customers computed from their number alone, then times raw SQL reads as
 * baselines for the benchmarks. The table has to exist before fillCustomers runs, which binds the
 * generated rows into multi-row inserts and settles the table after its commit. The walks and
 * reads then run over the caller's Connection and keep nothing between calls, so each can be
 * repeated. Their timings come back as a median over several walks or as the fastest of several
 * reads, so one slow run does not decide the figure.
 */
#include "bench/Customers.h"

#include "bench/Bench.h"
#include "bench/Fixtures.h"
#include "core/Decimal.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
#include "schema/SchemaRegistry.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace bench {

namespace {

const char* const kColumns[] = {"id", "name", "address", "province", "telephone", "credit_money", "credit_term"};
constexpr int kColumnCount = int(std::size(kColumns));
constexpr int kRowsPerInsert = 100;

// Each row gets its own group of placeholders, so two rows need 14 bound values. `rows` has to be
// at least 1, since 0 would leave VALUES with nothing after it.
QString insertSql(int rows) {
    QStringList names;
    for (const char* c : kColumns) names << QString::fromLatin1(c);
    QStringList marks;
    for (int i = 0; i < kColumnCount; ++i) marks << QStringLiteral("?");
    const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList values;
    for (int i = 0; i < rows; ++i) values << row;
    return QStringLiteral("INSERT INTO tb_ar_person (%1) VALUES %2")
        .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// `slot` is the row's place in the statement and `n` the customer's number: slot 3 starts at
// placeholder 21. The offsets follow the order of kColumns, so a column added there needs its
// value bound here.
void bindCustomer(QSqlQuery& q, const Dialect& d, int slot, int n, qint64 creditUnit) {
    const int at = slot * kColumnCount;
    q.bindValue(at + 0, customerKey(n));
    q.bindValue(at + 1, customerName(n));
    q.bindValue(at + 2, QStringLiteral("%1 ถนนสุขุมวิท").arg(n % 999 + 1));
    q.bindValue(at + 3, QStringLiteral("กรุงเทพมหานคร"));
    q.bindValue(at + 4, QStringLiteral("02-%1").arg(n % 10000000, 7, 10, QLatin1Char('0')));
    q.bindValue(
        at + 5,
        d.toParam(QVariant::fromValue(Decimal::fromRaw(qint64(n % 5000) * creditUnit * Decimal::kUnit + 2500))));
    q.bindValue(at + 6, n % 4 * 30);
}

}  // namespace

// Six digits keep text order equal to number order from 0 to 999,999; B1000000 would sort before
// B999999.
QString customerKey(int n) { return QStringLiteral("B%1").arg(n, 6, 10, QLatin1Char('0')); }

// 7919 shares no factor with 1,000,000, so the first million customers get distinct numbers.
// Customer 1 gets 007919 and customer 127 gets 005713 (1,005,713 less the million), hence sorts
// before it. The product is taken in 64 bits because an int overflows past n = 271,181.
QString customerName(int n) {
    return QStringLiteral("Customer %1 Co., Ltd.").arg(qint64(n) * 7919 % 1000000, 6, 10, QLatin1Char('0'));
}

void createCustomerTable(Connection& conn) {
    const schema::Registry& all = schema::Registry::instance();
    const schema::Table* table = all.table(QStringLiteral("tb_ar_person"));
    require(table, QStringLiteral("tb_ar_person is not declared"));
    for (const QString& sql : all.prepareStatements(conn.dialect())) conn.Execute(sql);
    for (const QString& sql : all.createTableStatements(*table, conn.dialect())) conn.Execute(sql);
    for (const schema::SearchIndex& i : all.searchIndexes())
        if (i.table == table->name) conn.Execute(all.createIndexSql(i, conn.dialect()));
}

void fillCustomers(Connection& conn, int from, int to, qint64 creditUnit) {
    const Dialect& d = conn.dialect();
    Transaction tx(conn);
    QSqlQuery many(conn.database());
    require(many.prepare(insertSql(kRowsPerInsert)), [&] { return many.lastError().text(); });
    int n = from;
    // A range of 0 to 250 runs this twice and leaves 50 rows for the shorter statement below, as a
    // prepared insert has a fixed number of rows.
    for (; n + kRowsPerInsert <= to; n += kRowsPerInsert) {
        for (int k = 0; k < kRowsPerInsert; ++k) bindCustomer(many, d, k, n + k, creditUnit);
        require(many.exec(), [&] { return many.lastError().text(); });
    }
    if (n < to) {
        QSqlQuery rest(conn.database());
        require(rest.prepare(insertSql(to - n)), [&] { return rest.lastError().text(); });
        for (int k = 0; n + k < to; ++k) bindCustomer(rest, d, k, n + k, creditUnit);
        require(rest.exec(), [&] { return rest.lastError().text(); });
    }
    tx.commit();
    settleTables(conn, {"tb_ar_person"}, true);
}

BareWalk bareMarkWalk(Connection& conn, int walks) {
    return bareMarkWalk(conn, QStringLiteral("tb_ar_person"), QStringLiteral("name"), QStringLiteral("id"), walks);
}

BareWalk bareMarkWalk(Connection& conn, const QString& table, const QString& column, const QString& key, int walks) {
    const QString sortKey = conn.dialect().textSortKey(column);
    QVector<double> whole, longest, longestTurn;
    int marks = 0;
    for (int run = 0; run <= walks; ++run) {
        BareWalk w;
        Stopwatch t;
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        require(q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 LIMIT 1").arg(sortKey, table)),
                [&] { return q.lastError().text(); });
        QVariant mark = q.next() ? q.value(0) : QVariant();
        q.finish();
        QSqlQuery step(conn.database());
        step.setForwardOnly(true);
        // The offset counts from the row after the mark: were kMarkRows 10, a mark on row 1 would
        // skip rows 2 to 10 and land on row 11. The strict comparison would pass over rows that
        // share the mark's sort key, which is why the keys have to be unique.
        require(step.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 > ? ORDER BY %1 LIMIT 1 OFFSET %4")
                                 .arg(sortKey, key, table)
                                 .arg(KeyedPager::kMarkRows - 1)),
                [&] { return step.lastError().text(); });
        w.ms += t.lap();
        w.longestMs = w.ms;
        QVector<double> steps;
        while (mark.isValid()) {
            step.bindValue(0, mark);
            require(step.exec(), [&] { return step.lastError().text(); });
            mark = step.next() ? step.value(0) : QVariant();
            step.finish();
            const double one = t.lap();
            w.ms += one;
            w.longestMs = std::max(w.longestMs, one);
            steps << one;
            // The first row's mark is not counted, and the last step, which finds nothing, adds
            // its time but no mark.
            if (mark.isValid()) ++w.marks;
        }
        // A turn of the window's idle work lays one mark.
        for (const double one : std::as_const(steps)) w.longestTurnMs = std::max(w.longestTurnMs, one);
        if (run == 0) continue;  // the walk that warms
        whole << w.ms;
        longest << w.longestMs;
        longestTurn << w.longestTurnMs;
        marks = w.marks;
    }
    return {percentile(whole, 0.5), percentile(longest, 0.5), percentile(longestTurn, 0.5), marks};
}

double fastestBareRead(Connection& conn, const QString& sql, const QVariantList& values) {
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    require(q.prepare(sql), [&] { return q.lastError().text(); });
    QVector<double> runs;
    for (int run = 0; run < 30; ++run) {
        Stopwatch t;
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        require(q.exec(), [&] { return q.lastError().text(); });
        int rows = 0;
        while (q.next()) {
            for (int c = 0; c < q.record().count(); ++c) q.value(c);
            ++rows;
        }
        require(rows > 0, [&] { return QStringLiteral("the bare read gave no row: %1").arg(sql); });
        runs << t.lap();
    }
    return *std::min_element(runs.cbegin(), runs.cend());
}

}  // namespace bench
