/*
 * Sets up the databases that benchmarks fill, times their calls and idle-time work, and turns the
 * times into figures that can be judged. A BenchDatabase takes its place from the environment and
 * from one scratch folder shared by the whole process, so setFolder() counts only for databases
 * made after it. Times come from a Stopwatch round a call or round passes of the event loop, with
 * PaintMeter taking paints out where a figure must not hold them. Medians and quartiles all go
 * through percentile(), and the resulting figures keep indices into their own sides, which
 * judgingSide() and flatSide() resolve when asked. Failures surface as BenchFailure through
 * require().
 */
#include "bench/Bench.h"

#include "db/KeyedPager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// A variable that is set but empty counts as unset, so the fallback stands for both.
QString env(const char* name, const char* fallback = "") {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

// The server of the tests, without a schema.
ConnectionText pgServer() {
    ConnectionText t;
    t.engine = DbEngine::PostgreSQL;
    // With no host named this would come out as ":5432", so the constructor asks available()
    // before it calls here.
    t.dataSource = env("SUMVERA_TEST_PGHOST") + QLatin1Char(':') + env("SUMVERA_TEST_PGPORT", "5432");
    t.catalog = env("SUMVERA_TEST_PGDATABASE", "sumvera_test");
    t.userId = env("SUMVERA_TEST_PGUSER", "sumvera_test");
    t.password = env("SUMVERA_TEST_PGPASSWORD");
    return t;
}

}  // namespace

void require(bool condition, const QString& message) {
    if (!condition) throw BenchFailure(message);
}

void require(bool condition, const std::function<QString()>& message) {
    if (!condition) throw BenchFailure(message());
}

QString postgresMissing() {
    return BenchDatabase::available(DbEngine::PostgreSQL)
               ? QString()
               : QStringLiteral("no PostgreSQL test server is named (SUMVERA_TEST_PGHOST is not set)");
}

bool BenchDatabase::available(DbEngine engine) {
    return engine == DbEngine::SQLite || !qEnvironmentVariableIsEmpty("SUMVERA_TEST_PGHOST");
}

namespace {
// A static inside the function is made at the first call, so the folder may be set or read at any
// time, even while other static objects are still being set up.
QString& scratchFolder() {
    static QString folder;
    return folder;
}
}  // namespace

void BenchDatabase::setFolder(const QString& folder) { scratchFolder() = folder; }

QString BenchDatabase::folder() { return scratchFolder().isEmpty() ? QDir::tempPath() : scratchFolder(); }

// Members are made in the order of their declaration, so m_dir exists before the body runs and
// m_text is filled in here. On PostgreSQL the folder is made too, for tempPath().
BenchDatabase::BenchDatabase(DbEngine engine) : m_dir(folder() + QStringLiteral("/sumvera-bench-XXXXXX")) {
    require(m_dir.isValid(), QStringLiteral("no scratch folder"));
    if (engine == DbEngine::SQLite) {
        m_text.engine = DbEngine::SQLite;
        m_text.dataSource = m_dir.filePath(QStringLiteral("bench.db"));
        // The flag stands only for the first opening below, which has to make the file, and is
        // taken back afterwards.
        conn.CreateIfMissing = true;
    } else {
        require(available(engine), QStringLiteral("SUMVERA_TEST_PGHOST is not set"));
        m_text = pgServer();
        // A connection of its own makes the schema: m_text still has none at this point, so the
        // server is opened without naming a schema that does not exist yet.
        Connection admin;
        require(admin.Open(m_text.toString()), [&] { return admin.lastError(); });
        // Id128 gives 32 hexadecimal digits without braces or dashes. "bench_" and 20 of them make
        // 26 characters, within PostgreSQL's 63 for a name, and the leading letter lets the name
        // stand unquoted in the statements.
        m_text.schema = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        admin.Execute(QStringLiteral("CREATE SCHEMA %1").arg(m_text.schema));
    }
    require(conn.Open(m_text.toString()), [&] { return conn.lastError(); });
    conn.CreateIfMissing = false;
}

BenchDatabase::~BenchDatabase() {
    // Closed by hand because conn is declared before m_dir and so destroyed after it: otherwise
    // the folder would be removed while the database file in it is still open.
    conn.Close();
    // Only the PostgreSQL branch of the constructor fills in the schema, so an empty one means
    // SQLite, where removing the scratch folder is all the cleaning up there is.
    if (m_text.schema.isEmpty()) {
        // BENCH_KEEP_SCHEMA keeps a SQLite company's file likewise.
        if (qEnvironmentVariableIsSet("BENCH_KEEP_SCHEMA")) {
            m_dir.setAutoRemove(false);
            std::fprintf(stderr, "sumvera-bench: %s kept\n", qPrintable(m_text.dataSource));
        }
        return;
    }
    // BENCH_KEEP_SCHEMA leaves the filled schema on the server, to read its plans afterwards.
    if (qEnvironmentVariableIsSet("BENCH_KEEP_SCHEMA")) {
        std::fprintf(stderr, "sumvera-bench: schema %s kept\n", qPrintable(m_text.schema));
        return;
    }
    ConnectionText server = m_text;
    // The drop goes over a connection that does not name the schema, as its creation did.
    server.schema.clear();
    Connection admin;
    if (!admin.Open(server.toString())) return;
    // An exception that left a destructor would end the program, so a failed drop is swallowed
    // here and a failed opening just returns.
    try {
        admin.Execute(QStringLiteral("SET client_min_messages = warning"));  // no notice per dropped table
        admin.Execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_text.schema));
    } catch (const std::exception&) {
        // A schema left behind goes with the throw-away server.
    }
}

// An explicit index wins if it lies within the sides, and one past their end gives -1. Otherwise
// the search runs from the back: with sides Smaller, Bare, Bare the answer is 2, with Smaller
// alone it is -1.
int judgingSide(const Figure& f) {
    if (f.judgedBy == kNotJudged) return -1;
    if (f.judgedBy >= 0) return f.judgedBy < f.baselines.size() ? f.judgedBy : -1;
    for (qsizetype i = f.baselines.size() - 1; i >= 0; --i)
        if (f.baselines[i].judge == Judge::Bare) return int(i);
    return -1;
}

// Resolved as in judgingSide(), but looking for a Smaller side, so one figure can have both a
// judging side and a flat one.
int flatSide(const Figure& f) {
    if (f.flatBy == kNotJudged) return -1;
    if (f.flatBy >= 0) return f.flatBy < f.baselines.size() ? f.flatBy : -1;
    for (qsizetype i = f.baselines.size() - 1; i >= 0; --i)
        if (f.baselines[i].judge == Judge::Smaller) return int(i);
    return -1;
}

Figure informative(Figure f) {
    f.judgedBy = kNotJudged;
    f.flatBy = kNotJudged;
    return f;
}

// Works on its own copy and sets an index, so sides must not be reordered or put in front
// afterwards. The first side of that name is taken, and flatBy stays as it was.
Figure judgedAgainst(Figure f, const QString& side) {
    for (qsizetype i = 0; i < f.baselines.size(); ++i)
        if (f.baselines[i].name == side) {
            f.judgedBy = int(i);
            return f;
        }
    throw BenchFailure(QStringLiteral("%1: no side \"%2\" to judge it").arg(f.name, side));
}

Figure withFloor(Figure f, const QString& side) {
    for (Baseline& b : f.baselines)
        if (b.name == side) {
            b.floor = true;
            return f;
        }
    throw BenchFailure(QStringLiteral("%1: no side \"%2\" for its floor").arg(f.name, side));
}

void makeInformative(Result& r, qsizetype from) {
    for (qsizetype i = from; i < r.figures.size(); ++i) r.figures[i] = informative(r.figures[i]);
}

// Sorted by falling time because judgingSide() takes the last bare side by default: 9, 4 and 6 ms
// become 9, 6, 4, and the 4 ms side judges. Sides with equal times keep their order.
QVector<Baseline> lightestLast(QVector<Baseline> sides) {
    std::stable_sort(sides.begin(), sides.end(), [](const Baseline& a, const Baseline& b) { return a.ms > b.ms; });
    return sides;
}

double msOf(const std::function<void()>& call) {
    Stopwatch w;
    call();
    return w.lap();
}

// The first run is always made, so `runs` below 1 still gives a time.
double fastestMsOf(const std::function<void()>& call, int runs) {
    double best = msOf(call);
    for (int i = 1; i < runs; ++i) best = std::min(best, msOf(call));
    return best;
}

double steadyFastestMsOf(const std::function<void()>& call, int runs) {
    // Six calls whose times are dropped, one more than the five that PostgreSQL plans afresh.
    for (int i = 0; i < 6; ++i) call();
    return fastestMsOf(call, runs);
}

QStringList journalCopyDeletes(const QString& module, const QString& kind) {
    // Finds the voucher by its source and leaves one placeholder open. The text is put once into
    // each delete below, so each statement binds exactly one value.
    const QString staged = QStringLiteral(
                               "SELECT s.bookid, s.docno FROM tb_gl_trans2plm s WHERE s.app_rec = '%1' AND s.doctype = "
                               "'%2' AND s.docno_ref = ?")
                               .arg(module, kind);
    // NULL needs its own test: in SQL `postgl <> 1` is not true for NULL, and those vouchers would
    // be passed over.
    const QString unposted = QStringLiteral("apprecord = '%1' AND (postgl IS NULL OR postgl <> 1)").arg(module);
    // The lines must go first, since their delete finds them through the headers in tb_gl_trans.
    // With the headers gone it would match nothing and leave the lines behind.
    return {QStringLiteral("DELETE FROM tb_gl_transsub WHERE (bookid, docno) IN (SELECT bookid, docno FROM tb_gl_trans "
                           "WHERE %1 AND (bookid, docno) IN (%2))")
                .arg(unposted, staged),
            QStringLiteral("DELETE FROM tb_gl_trans WHERE %1 AND (bookid, docno) IN (%2)").arg(unposted, staged)};
}

void spinUp() {
    QElapsedTimer clock;
    clock.start();
    // Volatile, so that the compiler has to carry out each addition.
    volatile quint64 spins = 0;
    while (clock.elapsed() < 200) spins = spins + 1;
}

// Takes its values by copy because it sorts them. `at` must lie between 0 and 1, and an empty list
// gives 0.
double percentile(QVector<double> values, double at) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    // Between the two nearest runs, as a median of an even count is.
    const double place = at * double(values.size() - 1);
    // The cast rounds down. For 1, 2, 3, 4 at 0.5 the place is 1.5, so below is 1, above is 2 and
    // the result is 2 + (3 - 2) * 0.5 = 2.5. At 1.0 below is already the last index, and the min
    // keeps above from running past it.
    const auto below = qsizetype(place);
    const qsizetype above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (place - double(below));
}

void addAtTwoSizes(Result& r, const QString& name, const int (&lines)[2], const double (&ms)[2],
                   const QString& bareName, const double (&bare)[2]) {
    // The bare sides name no Judge and so are Judge::Bare by default, which makes them the judging
    // sides. Only the larger figure gets a Smaller side and with it a flat goal.
    r.figures << Figure{name.arg(count(lines[0])), ms[0], {{bareName, bare[0]}}};
    r.figures << Figure{
        name.arg(count(lines[1])),
        ms[1],
        {{QStringLiteral("the same, %1 lines").arg(count(lines[0])), ms[0], Judge::Smaller}, {bareName, bare[1]}}};
}

void addInTurns(Result& r, const QString& step, const QString (&sizes)[2], const QString& bareName,
                const TurnTimes& t) {
    const auto median = [](const QVector<double>& v) { return percentile(v, 0.5); };
    const auto quartiles = [](const QVector<double>& v) {
        return QStringLiteral("%1-%2").arg(percentile(v, 0.25), 0, 'f', 2).arg(percentile(v, 0.75), 0, 'f', 2);
    };
    // The quartiles of a / b over the runs taken side by side.
    const auto ratios = [&](const QVector<double>& a, const QVector<double>& b) {
        // Each run is divided by the one taken beside it, not median by median, so that a slow
        // moment of the machine hits both halves of a ratio. Runs without a partner and those with
        // a zero divisor are left out.
        QVector<double> v;
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            if (b[i] > 0) v << a[i] / b[i];
        return quartiles(v) + QLatin1Char('x');
    };
    const QString atSmaller = QStringLiteral("the same, ") + sizes[0];
    for (int at = 0; at < 2; ++at) {
        Figure f{step + QStringLiteral(", ") + sizes[at], median(t.program[at]), {}};
        // Index 0 is the smaller size and has nothing to be flat against, so only the larger gets
        // this side.
        if (at == 1) f.baselines << Baseline{atSmaller, median(t.program[0]), Judge::Smaller};
        f.baselines << Baseline{bareName, median(t.bare[at])};
        // Also Judge::Bare by default and added last, so where it is given it is the side that
        // judgingSide() picks.
        if (!t.other[at].isEmpty()) f.baselines << Baseline{t.otherName, median(t.other[at])};
        r.figures << f;
    }
    // Shows how far the bare work itself grows with the size, to read the program's growth
    // against. Being informative, it sets no goal.
    r.figures << informative(Figure{QStringLiteral("bare ") + step + QStringLiteral(", ") + sizes[1],
                                    median(t.bare[1]),
                                    {{atSmaller, median(t.bare[0]), Judge::Smaller}}});
    // Each pair gives the larger size first, then the smaller, unlike the arrays, where the
    // smaller has index 0.
    r.notes << QStringLiteral(
                   "%1: the median of %2 runs at each size; quartiles %3 / %4 ms, ratio %5; bare %6 / %7 ms, "
                   "ratio %8; against the bare side %9 / %10")
                   .arg(step)
                   .arg(t.program[1].size())
                   .arg(quartiles(t.program[1]), quartiles(t.program[0]), ratios(t.program[1], t.program[0]),
                        quartiles(t.bare[1]), quartiles(t.bare[0]), ratios(t.bare[1], t.bare[0]),
                        ratios(t.program[1], t.bare[1]), ratios(t.program[0], t.bare[0]));
}

// The shared connection is a second one on the same database, beside db.conn.
void openShared(const BenchDatabase& db) {
    gobjConnection().Close();
    require(gobjConnection().Open(db.connectionText().toString()), [] { return gobjConnection().lastError(); });
}

QString searchWindowFindNote() {
    return QStringLiteral(
        "a find at 100 rows is no floor of a seek: the search window reads 51 rows when it opens and when "
        "it sorts (what its grid shows and a screenful more, and one row that tells whether there are "
        "more) and the rest as they are shown, and a list of a page (200 rows) or less is read whole in "
        "idle time once counted, so the find sends its one statement for the row (LIMIT 1) and takes the "
        "row's place from the rows held, counting nothing; from 1,000 rows on the same statement also "
        "counts the rows before the row found, two counts each bounded to 1,001 rows from the nearest mark "
        "(on PostgreSQL the read of the typed text's sort key before it sets the planner's settings for "
        "them and the find gives them back, so a seek sends as many statements as a find among the rows "
        "held). The find at 1,000 rows is the floor of a seek: its ratio shows whether a seek grows with "
        "the list. Idle time lays the marks on both engines, a few a turn of the event loop, and a sort of "
        "rows counted before (the window's second sort) takes their count over and lays no mark, so past "
        "the first 200 rows the count reaches its bound: the row is shown at the bound with a screenful "
        "after it (on PostgreSQL read by the find's own statement, on SQLite by a statement more), and "
        "takes its place in idle time by one count");
}

QString searchWindowFloorNote() {
    return QStringLiteral(
        "what is left against 100 rows is the seek's count and the grid's own work for a long list (Qt's "
        "header places every row once after rows are added); the window's reads are the same 51 rows at "
        "every size (one Release run at full size, ms at 100,000 / 100 rows, by key: SQLite master 8.05 / "
        "7.13, product 7.87 / 6.61; PostgreSQL master 13.19 / 11.50, product 14.65 / 13.45)");
}

int findRow(int rows) {
    constexpr int stretch = KeyedPager::kMarkRows;
    const int middle = rows / 2;
    // Whole-number division drops back to the last mark at or before the middle, and half a
    // stretch is added. Were the stretch 1,000, a list of 10,000 rows would give 5,000 + 500 =
    // 5,500, and one of 5,000 rows 2,000 + 500 = 2,500.
    return rows <= stretch ? middle : middle / stretch * stretch + stretch / 2;
}

// A filter on the application object sees the events of every object in its thread, so no window
// has to be named. The application must exist before the meter and outlive it.
PaintMeter::PaintMeter() { QCoreApplication::instance()->installEventFilter(this); }

PaintMeter::~PaintMeter() { QCoreApplication::instance()->removeEventFilter(this); }

bool PaintMeter::eventFilter(QObject* o, QEvent* e) {
    // Handling an expose or update request sends further paint events, which come back through
    // this filter. While m_inside is set they pass on untouched, as the outer clock already holds
    // their time and would otherwise count it twice.
    if (m_inside || (e->type() != QEvent::Expose && e->type() != QEvent::UpdateRequest && e->type() != QEvent::Paint))
        return false;
    // Handled here under the clock, and so not again.
    m_inside = true;
    Stopwatch t;
    // Calls the receiver directly, not through the application, so this event does not reach the
    // filter again. The true returned below tells Qt that it has been delivered.
    o->event(e);
    m_ms += t.lap();
    m_inside = false;
    return true;
}

// The meter has to live before the pause begins, to catch its first paint. *paintMs is added to,
// not set, so the caller starts it at 0 and can sum several pauses.
double userPauseUnpainted(const std::function<bool()>& done, double* paintMs) {
    PaintMeter paints;
    const double ms = userPause(done);
    if (paintMs) *paintMs += paints.ms();
    return ms - paints.ms();
}

IdleTurns idleTurns(const std::function<bool()>& done) {
    IdleTurns r;
    PaintMeter paints;
    QElapsedTimer limit;
    limit.start();
    Stopwatch t;
    while (!done() && limit.elapsed() < 60000) {
        const double paintedBefore = paints.ms();
        // This lap is thrown away: it restarts the clock, so that the time done() takes is not
        // counted in the turn.
        t.lap();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Only the paints made within this turn come off: a turn of 12 ms with 4 ms of painting
        // counts as 8.
        const double turn = t.lap() - (paints.ms() - paintedBefore);
        r.ms += turn;
        r.longestMs = std::max(r.longestMs, turn);
        ++r.turns;
    }
    // Asked again because the loop also ends at its time limit, which must fail and not pass for a
    // short result.
    require(done(), QStringLiteral("the idle-time work did not end within a minute"));
    r.paintMs = paints.ms();
    return r;
}

// Each field's median is taken by itself, so the result need not match any single walk. Turns are
// cut to a whole number: 10 and 13 give 11.5 and so 11. No walks at all give zeros.
IdleTurns medianOf(const QVector<IdleTurns>& walks) {
    QVector<double> ms, longest, paint, turns;
    for (const IdleTurns& w : walks) {
        ms << w.ms;
        longest << w.longestMs;
        paint << w.paintMs;
        turns << w.turns;
    }
    return {percentile(ms, 0.5), percentile(longest, 0.5), percentile(paint, 0.5), int(percentile(turns, 0.5))};
}

// The locale is fixed, so the separators are the same whatever the machine's settings.
QString count(qint64 n) { return QLocale(QLocale::English).toString(n); }

// Unlike idleTurns(), this counts everything that passes, done() and paints included, and lets one
// call handle events for up to 50 ms. The limit is checked only between calls, so one long piece
// of work can run past it.
double userPause(const std::function<bool()>& done) {
    Stopwatch t;
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    require(done(), QStringLiteral("the idle-time work did not end within a minute"));
    return t.lap();
}

}  // namespace bench
