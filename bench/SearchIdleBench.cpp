// The search window's work in idle time sorted by name, at 100,000 and at 1,000,000 customers
// (small: 2,000 and 20,000): the marks laid and the rows counted in turns of the event loop,
// with the statements they send, against one bare count of the rows, one bare read of every
// key in the name order (the index walked once) and a bare keyset walk laying the same marks
// one statement a mark; each the median of several windows and of as many bare walks.
#include "answers/ModalAnswers.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Customers.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
#include "widgets/QuerySource.h"
#include "widgets/SearchData.h"
#include "widgets/frmSearch.h"

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace bench {

namespace {

const QString kColumns = QStringLiteral("id, name, credit_money, credit_term, province");
const QString kCaptions = QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า,วงเงิน,เครดิต,จังหวัด|id,name,credit_money,credit_term,province");

struct Idle {
    IdleTurns turns;
    int statements = 0;
};

// The window opened, sorted by name and its idle-time work done in turns of the event loop,
// the statements it sends counted; a first window warms up and each figure is the median of
// as many windows timed as the bare walk walks (medianOf).
Idle idleAfterSort(const QString& sql) {
    Idle timed;
    QVector<IdleTurns> walks;
    for (int run = 0; run <= kIdleWalks; ++run) {
        ScopedAnswers answers;
        answers.searchWindow([&](frmSearch& w) {
            w.DataGrid_HeadClick(1);
            QStringList sent;
            gobjConnection().traceStatements(&sent);
            const IdleTurns turns = idleTurns([&] { return w.Adodc1->IsComplete(); });
            gobjConnection().traceStatements(nullptr);
            if (run > 0) walks << turns;
            timed.statements = int(std::count_if(sent.cbegin(), sent.cend(), [](const QString& st) {
                return !st.startsWith(QStringLiteral("prepare: "));
            }));
            w.DataGrid_HeadClick(0);  // the next window opens sorted by key again
            w.cmdCancel->click();
        });
        SearchData(sql, QStringLiteral("id"), QString(), kCaptions, 10, QVariant());
    }
    timed.turns = medianOf(walks);
    return timed;
}

// A bare statement run once to warm up and timed once, its rows read.
double bareRun(Connection& conn, const QString& sql) {
    const auto read = [&] {
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        require(q.exec(sql), [&] { return q.lastError().text(); });
        while (q.next()) q.value(0);
    };
    read();
    return msOf(read);
}

Result run(BenchDatabase& db, Size size) {
    const bool full = size == Size::Full;
    const int sizes[] = {full ? 100000 : 2000, full ? 1000000 : 20000};
    Connection& conn = db.conn;
    createCustomerTable(conn);
    Result r;
    const QString sql = QStringLiteral("SELECT %1 FROM tb_ar_person").arg(kColumns);
    require(gobjConnection().Open(db.connectionText().toString()), [] { return gobjConnection().lastError(); });
    const QString key = conn.dialect().textSortKey(QStringLiteral("name"));
    int filled = 0;
    for (const int rows : sizes) {
        const double fill = msOf([&] { fillCustomers(conn, filled, rows); });
        filled = rows;
        const Idle idle = idleAfterSort(sql);
        const BareWalk walk = bareMarkWalk(conn);
        const double bareCount = bareRun(conn, QStringLiteral("SELECT COUNT(*) FROM tb_ar_person"));
        const double ordered = bareRun(
            conn,
            QStringLiteral("SELECT %1, id FROM tb_ar_person ORDER BY %1, id LIMIT 1 OFFSET %2").arg(key).arg(rows - 1));
        const QString at = count(rows);
        r.notes << QStringLiteral(
                       "%1 customers (written in %2 ms): idle work %3 ms in %4 turns (longest %5 ms), %6 statements; "
                       "the bare walk %7 marks in %8 ms (longest step %9 ms); the medians of %10 windows and %10 "
                       "bare walks")
                       .arg(at)
                       .arg(fill, 0, 'f', 0)
                       .arg(idle.turns.ms, 0, 'f', 2)
                       .arg(idle.turns.turns)
                       .arg(idle.turns.longestMs, 0, 'f', 2)
                       .arg(idle.statements)
                       .arg(walk.marks)
                       .arg(walk.ms, 0, 'f', 2)
                       .arg(walk.longestMs, 0, 'f', 2)
                       .arg(kIdleWalks);
        r.figures << Figure{QStringLiteral("idle work sorted by name, %1 customers").arg(at),
                            idle.turns.ms,
                            {{QStringLiteral("count the rows"), bareCount, Judge::Other},
                             {QStringLiteral("every key read once in the name order"), ordered},
                             {QStringLiteral("a bare keyset walk, a statement a mark"), walk.ms}}}
                  << Figure{
                         QStringLiteral("  its longest turn, %1 customers").arg(at),
                         idle.turns.longestMs,
                         {{QStringLiteral("the bare walk's longest step"), walk.longestMs, Judge::Other},
                          {QStringLiteral("the bare walk's longest stretch of a turn's marks"), walk.longestTurnMs}}};
    }
    return r;
}

}  // namespace

Benchmark searchIdleBenchmark() {
    return {QStringLiteral("search-idle"),
            QStringLiteral("the search window's idle work sorted by name at 100,000 and 1,000,000 customers (small: "
                           "2,000 and 20,000), with its statements, against a bare count, a bare read of every key in "
                           "the order and a bare keyset walk"),
            run};
}

}  // namespace bench
