// The journal vouchers' search windows on columns other than the number, at 1,000 and at 200,000
// vouchers of five books (small: 200 and 4,000): the vouchers' search kept on the book (a header
// click on "สมุดรายวัน" is remembered for every later opening), Ctrl+End right after a click on the
// book's heading, the window kept on the description, and the unposted vouchers' search,
// each a key typed as the window shows, the idle work that counts the vouchers in turns of the
// event loop and its longest turn; the unposted vouchers' descending button, and a header click
// to the date and back to the number. Against the engine's bare keyed reads of the same
// screenfuls and bare keyset walks laying the same marks over the same indexes, and flat against
// the smaller size. Each figure is the median of several windows.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Customers.h"
#include "bench/Fixtures.h"
#include "bench/SearchWindowRuns.h"
#include "catalog/LookupCatalog.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
#include "schema/CompanySchema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace bench {

namespace {

const char* const kBooks[] = {"CJ", "GJ", "PJ", "RJ", "SJ"};
constexpr int kScreenful = 25;

// Vouchers from .. to - 1 in the five books in turn, a number of their own each (its book's
// letters first), dated over a year, every fourth one posted.
void fillVouchers(Connection& conn, int from, int to) {
    Transaction tx(conn);
    const bool pg = conn.engine() == DbEngine::PostgreSQL;
    const QString book = QStringLiteral(
        "(CASE i % 5 WHEN 0 THEN 'CJ' WHEN 1 THEN 'GJ' WHEN 2 THEN 'PJ' WHEN 3 THEN 'RJ' "
        "ELSE 'SJ' END)");
    const QString number = pg ? QStringLiteral("%1 || lpad(i::text, 7, '0')").arg(book)
                              : QStringLiteral("%1 || printf('%07d', i)").arg(book);
    const QString date = pg ? QStringLiteral("DATE '2026-01-01' + (i % 365)")
                            : QStringLiteral("date('2026-01-01', '+' || (i % 365) || ' days')");
    conn.Execute(QStringLiteral("%1 INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                "postgl) SELECT 'GL', %2, %3, %4, 'รายวัน ' || CAST(i % 997 AS TEXT), 100, CASE WHEN i "
                                "% 4 = 0 THEN 1 ELSE 0 END "
                                "FROM n")
                     .arg(numbersFrom(from, to), book, number, date));
    tx.commit();
    settleTables(conn, {"tb_gl_trans"}, true);
}

// A bare keyset walk laying a mark every thousand rows of an index's order: the rows past the
// last mark's keys (columns `keys`, compared as one row value) skipped to the next mark, a
// statement a mark, `where` held by every row.
BareWalk bareKeysetWalk(Connection& conn, const QString& where, const QStringList& keys, bool ascending) {
    const QString list = keys.join(QStringLiteral(", "));
    QStringList marks, desc;
    for (const QString& k : keys) {
        marks << QStringLiteral("?");
        desc << k + (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    const QString order = desc.join(QStringLiteral(", "));
    QVector<double> whole, longest, longestTurn;
    int laid = 0;
    for (int run = 0; run <= kIdleWalks; ++run) {
        BareWalk w;
        Stopwatch t;
        QSqlQuery first(conn.database());
        first.setForwardOnly(true);
        require(first.exec(
                    QStringLiteral("SELECT %1 FROM tb_gl_trans WHERE %2 ORDER BY %3 LIMIT 1").arg(list, where, order)),
                [&] { return first.lastError().text(); });
        QVariantList mark;
        if (first.next())
            for (int c = 0; c < keys.size(); ++c) mark << first.value(c);
        first.finish();
        QSqlQuery step(conn.database());
        step.setForwardOnly(true);
        require(step.prepare(QStringLiteral("SELECT %1 FROM tb_gl_trans WHERE %2 AND (%1) %3 (%4) ORDER BY %5 LIMIT 1 "
                                            "OFFSET %6")
                                 .arg(list, where, ascending ? QStringLiteral(">") : QStringLiteral("<"),
                                      marks.join(QStringLiteral(", ")), order)
                                 .arg(KeyedPager::kMarkRows - 1)),
                [&] { return step.lastError().text(); });
        w.ms += t.lap();
        w.longestMs = w.ms;
        while (!mark.isEmpty()) {
            for (int c = 0; c < mark.size(); ++c) step.bindValue(c, mark[c]);
            require(step.exec(), [&] { return step.lastError().text(); });
            mark.clear();
            if (step.next())
                for (int c = 0; c < keys.size(); ++c) mark << step.value(c);
            step.finish();
            const double one = t.lap();
            w.ms += one;
            w.longestMs = std::max(w.longestMs, one);
            w.longestTurnMs = std::max(w.longestTurnMs, one);
            if (!mark.isEmpty()) ++w.marks;
        }
        if (run == 0) continue;
        whole << w.ms;
        longest << w.longestMs;
        longestTurn << w.longestTurnMs;
        laid = w.marks;
    }
    return {percentile(whole, 0.5), percentile(longest, 0.5), percentile(longestTurn, 0.5), laid};
}

Result run(BenchDatabase& db, Size size) {
    const bool full = size == Size::Full;
    const int sizes[] = {full ? 1000 : 200, full ? 200000 : 4000};
    Connection& conn = db.conn;
    schema::createSchema(conn);
    require(gobjConnection().Open(db.connectionText().toString()), [] { return gobjConnection().lastError(); });
    const CodeSearch vouchers = codeLookup(CodeKind::JournalVoucher).search;
    const CodeSearch unposted = unpostedJournalVoucherSearch();
    const QString columns = vouchers.sql.section(QLatin1Char(' '), 1, 1);
    const QString numberKey = conn.dialect().textSortKey(QStringLiteral("docno"));
    const QString open = QStringLiteral("(postgl = 0 OR postgl IS NULL)");
    Result r;
    int filled = 0;
    SearchWindowRun smallBook, smallText, smallOpen;
    double smallEnd = 0;
    for (const int rows : sizes) {
        const double fill = msOf([&] { fillVouchers(conn, filled, rows); });
        filled = rows;
        // The book typed: the last one; a number near the end of the order, typed whole.
        const QString book = QStringLiteral("SJ");
        const int near = rows - rows / 10 + 1;  // an unposted one
        const QString typed =
            QString::fromLatin1(kBooks[near % 5]) + QStringLiteral("%1").arg(near, 7, 10, QLatin1Char('0'));
        const SearchWindowRun byBook = timedSearchWindow(vouchers, 0, book);
        // A description typed as the window kept on it shows.
        const QString said = QStringLiteral("รายวัน 99");
        const SearchWindowRun byText = timedSearchWindow(vouchers, 4, said);
        const SearchWindowRun byNumber = timedSearchWindow(unposted, 1, typed, true);
        // Ctrl+End right after the book heading's click on the window opened by number.
        QSqlQuery lastOne =
            conn.Query(QStringLiteral("SELECT docno FROM tb_gl_trans ORDER BY bookid DESC, docno DESC"));
        require(lastOne.next(), [] { return QStringLiteral("no voucher"); });
        const QString lastVoucher = lastOne.value(0).toString();
        lastOne.finish();
        const double endByBook = timedEndAfterClick(vouchers, 1, 0, QStringLiteral("docno"), lastVoucher);
        const double bareEnd =
            fastestBareRead(conn,
                            QStringLiteral("SELECT %1 FROM tb_gl_trans ORDER BY bookid DESC, docno DESC LIMIT %2")
                                .arg(columns)
                                .arg(kScreenful),
                            {});
        const double bareBook = fastestBareRead(
            conn,
            QStringLiteral("SELECT %1 FROM tb_gl_trans WHERE bookid >= ? ORDER BY bookid, docno LIMIT %2")
                .arg(columns)
                .arg(kScreenful),
            {book});
        const QString textKey = conn.dialect().textSortKey(QStringLiteral("description"));
        const double bareText =
            fastestBareRead(conn,
                            QStringLiteral("SELECT %1 FROM tb_gl_trans WHERE %2 >= ? ORDER BY %2, docno "
                                           "LIMIT %3")
                                .arg(columns, textKey)
                                .arg(kScreenful),
                            {said});
        // The vouchers counted, and those before the first of the text counted (its place).
        const double bareCount = fastestBareRead(conn, QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans"), {});
        const double barePlace =
            fastestBareRead(conn, QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE %1 < ?").arg(textKey), {said});
        const double bareNumber =
            fastestBareRead(conn,
                            QStringLiteral("SELECT %1 FROM tb_gl_trans WHERE %2 AND %3 >= ? ORDER BY "
                                           "%3, bookid, docno LIMIT %4")
                                .arg(columns, open, numberKey)
                                .arg(kScreenful),
                            {typed.toLower()});
        const double bareDate = fastestBareRead(
            conn,
            QStringLiteral("SELECT %1 FROM tb_gl_trans WHERE %2 ORDER BY docdate, bookid, docno LIMIT %3")
                .arg(columns, open)
                .arg(kScreenful),
            {});
        const double bareFirst =
            fastestBareRead(conn,
                            QStringLiteral("SELECT %1 FROM tb_gl_trans WHERE %2 ORDER BY %3, bookid, docno LIMIT %4")
                                .arg(columns, open, numberKey)
                                .arg(kScreenful),
                            {});
        const BareWalk bookWalk =
            bareKeysetWalk(conn, QStringLiteral("1 = 1"), {QStringLiteral("bookid"), QStringLiteral("docno")}, true);
        // A number is a voucher's own: its sort key alone is the order's key.
        const BareWalk openWalk = bareKeysetWalk(conn, open, {numberKey}, true);
        const BareWalk openDown = bareKeysetWalk(conn, open, {numberKey}, false);
        const QString at = count(rows);
        r.notes << QStringLiteral(
                       "%1 vouchers (written in %2 ms): by book a key as the window shows %3 ms, idle work %4 ms in %5 "
                       "turns (longest %6 ms); unposted by number a key %7 ms, idle work %8 ms (longest %9 ms), "
                       "descending %10 ms (longest %11 ms), a click to the date %12 ms and back %13 ms; bare walks "
                       "%14 / %15 / %16 ms")
                       .arg(at)
                       .arg(fill, 0, 'f', 0)
                       .arg(byBook.firstKeyMs, 0, 'f', 2)
                       .arg(byBook.idle.ms, 0, 'f', 2)
                       .arg(byBook.idle.turns)
                       .arg(byBook.idle.longestMs, 0, 'f', 2)
                       .arg(byNumber.firstKeyMs, 0, 'f', 2)
                       .arg(byNumber.idle.ms, 0, 'f', 2)
                       .arg(byNumber.idle.longestMs, 0, 'f', 2)
                       .arg(byNumber.descending.ms, 0, 'f', 2)
                       .arg(byNumber.descending.longestMs, 0, 'f', 2)
                       .arg(byNumber.toDateMs, 0, 'f', 2)
                       .arg(byNumber.backMs, 0, 'f', 2)
                       .arg(bookWalk.ms, 0, 'f', 2)
                       .arg(openWalk.ms, 0, 'f', 2)
                       .arg(openDown.ms, 0, 'f', 2);
        r.notes << QStringLiteral(
                       "%1 vouchers by description: a key %2 ms, idle work %3 ms in %4 turns (longest %5 ms)")
                       .arg(at)
                       .arg(byText.firstKeyMs, 0, 'f', 2)
                       .arg(byText.idle.ms, 0, 'f', 2)
                       .arg(byText.idle.turns)
                       .arg(byText.idle.longestMs, 0, 'f', 2);
        if (rows == sizes[0]) {
            smallEnd = endByBook;
            smallText = byText;
            smallBook = byBook;
            smallOpen = byNumber;
            continue;
        }
        const QString small = count(sizes[0]);
        const int times = rows / sizes[0];
        const auto flat = [&](double ms) {
            return Baseline{QStringLiteral("the same at %1 vouchers, times %2").arg(small).arg(times), ms * times,
                            Judge::Smaller};
        };
        const auto same = [&](double ms) {
            return Baseline{QStringLiteral("the same at %1 vouchers").arg(small), ms, Judge::Smaller};
        };
        const Baseline goal{QStringLiteral("the goal"), 50, Judge::Other};
        // A window's figures: a key typed as it shows, its idle work's longest turn and its idle
        // work until the vouchers are counted, each beside its bare side.
        const auto window = [&](const QString& typedAs, const SearchWindowRun& w, const SearchWindowRun& smaller,
                                const Baseline& bareKey, const Baseline& bareTurn, const Baseline& bareIdle) {
            r.figures << Figure{typedAs.arg(at), w.firstKeyMs, {goal, same(smaller.firstKeyMs), bareKey}}
                      << Figure{QStringLiteral("  its idle work's longest turn, %1 vouchers").arg(at),
                                w.idle.longestMs,
                                {goal, same(smaller.idle.longestMs), bareTurn}}
                      << Figure{QStringLiteral("  its idle work until the vouchers are counted, %1 vouchers").arg(at),
                                w.idle.ms,
                                {flat(smaller.idle.ms), bareIdle}};
        };
        window(QStringLiteral("vouchers' search by the book: a book typed as the window shows, %1 vouchers"), byBook,
               smallBook, {QStringLiteral("the screenful of the book read bare"), bareBook},
               {QStringLiteral("the bare walk's longest mark"), bookWalk.longestTurnMs},
               {QStringLiteral("a bare keyset walk of the key, a statement a mark"), bookWalk.ms});
        r.figures << Figure{
            QStringLiteral("  Ctrl+End right after a click on the book's heading, %1 vouchers").arg(at),
            endByBook,
            {goal, same(smallEnd), {QStringLiteral("the last screenful of the book's order read bare"), bareEnd}}};
        window(QStringLiteral("vouchers' search by the description: a text typed as the window shows, %1 vouchers"),
               byText, smallText, {QStringLiteral("the screenful from the text read bare"), bareText},
               {QStringLiteral("the longer of the two bare counts"), std::max(bareCount, barePlace)},
               {QStringLiteral("a bare count of the vouchers and of those before the text"), bareCount + barePlace});
        window(QStringLiteral("unposted vouchers' search: a number typed as the window shows, %1 vouchers"), byNumber,
               smallOpen, {QStringLiteral("the screenful from the number read bare"), bareNumber},
               {QStringLiteral("the bare walk's longest mark"), openWalk.longestTurnMs},
               {QStringLiteral("a bare keyset walk of the number's index, a statement a mark"), openWalk.ms});
        r.figures
            << Figure{QStringLiteral("  its descending button's idle work until counted, %1 vouchers").arg(at),
                      byNumber.descending.ms,
                      {flat(smallOpen.descending.ms), {QStringLiteral("the bare walk descending"), openDown.ms}}}
            << Figure{QStringLiteral("  a header click to the date, %1 vouchers").arg(at),
                      byNumber.toDateMs,
                      {same(smallOpen.toDateMs), {QStringLiteral("the first screenful by date read bare"), bareDate}}}
            << Figure{QStringLiteral("  a header click back to the number, %1 vouchers").arg(at),
                      byNumber.backMs,
                      {same(smallOpen.backMs), {QStringLiteral("the first screenful by number read bare"), bareFirst}}};
    }
    return r;
}

}  // namespace

Benchmark journalSearchBenchmark() {
    return {QStringLiteral("journal-search"),
            QStringLiteral("the journal vouchers' search windows at 1,000 and 200,000 vouchers (small: 200 and 4,000): "
                           "kept on the book, and the unposted vouchers' by number with its descending button and a "
                           "header click to the date and back: a key typed as each shows, its idle work and longest "
                           "turn, against bare keyed reads of the screenfuls and bare keyset walks, flat against the "
                           "smaller size"),
            run};
}

}  // namespace bench
