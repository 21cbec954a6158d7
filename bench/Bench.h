#pragma once
// The benchmark program's frame: a benchmark runs on one engine at one size and gives
// back figures, each with the bare-engine figures of the same run it is compared with.
// A benchmark checks its own results and throws BenchFailure when they are wrong; it
// never judges its times.
#include "db/Connection.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace bench {

enum class Size { Small, Full };

// A wrong result: the benchmark stops and the program fails.
class BenchFailure : public std::runtime_error {
public:
    explicit BenchFailure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Throws a BenchFailure with the message unless the condition holds.
void require(bool condition, const QString& message);
// The same with the message asked for only when the condition fails: an engine's error
// read after the call that sets it, not beside it as an argument read before the call.
void require(bool condition, const std::function<QString()>& message);

struct Result;

// What a side is to its figure.
enum class Judge {
    Bare,     // the engine's own road to the same result, no program code in it: it may judge
    Smaller,  // the same work at a smaller size: the figure's flat goal
    Other,    // shown for reading only: other work, the program's own road, a bound, a goal
};

// A figure to compare with, measured in the same run.
struct Baseline {
    QString name;
    double ms = 0;
    Judge judge = Judge::Bare;
    // The floor of the figure's own kind where the judging side is of another (the engine's
    // row-level dump beside its page copy): printed "[floor]", never judging.
    bool floor = false;
};

// How a figure counts: judged against a bare side (within 1.5x), flat against the same at a
// smaller size (within 1.25x), both, or neither (informative: a bare side's own figure, an
// experiment, a figure whose sides are all of another kind).
struct Figure {
    QString name;
    double ms = 0;
    QVector<Baseline> baselines;
    // The side that judges it; -1: its last bare side. kNotJudged: none.
    int judgedBy = -1;
    // The side of its flat goal; -1: its last smaller side. kNotJudged: none.
    int flatBy = -1;
};
constexpr int kNotJudged = -2;

// The index of the side that judges the figure, of its flat side; -1 where it has none.
int judgingSide(const Figure& f);
int flatSide(const Figure& f);
// The figure shown for reading only: neither judged nor flat.
Figure informative(Figure f);
// The figure judged against its side of this name (a BenchFailure if it has none).
Figure judgedAgainst(Figure f, const QString& side);
// The figure with its side of this name marked as its floor (a BenchFailure if it has none).
Figure withFloor(Figure f, const QString& side);
// Every figure of the result from `from` on made informative: a bare side's own, an experiment's.
void makeInformative(Result& r, qsizetype from = 0);

// Honest bare sides of the same result, the lightest of this run last: a figure is judged
// against its last bare side.
QVector<Baseline> lightestLast(QVector<Baseline> sides);

struct Result {
    QStringList notes;  // set-up figures and counts, printed before the figures
    QVector<Figure> figures;
    // The parts the run left out, each with why ("into PostgreSQL: no test server named"):
    // printed after the figures and again at the end of the whole run.
    QStringList skipped;
};

// Why a part that needs the PostgreSQL test server cannot run; empty when it can.
QString postgresMissing();

// A fresh, empty database on one engine: a SQLite file in a scratch folder, or a schema
// of its own in the PostgreSQL database of the SUMVERA_TEST_PG* variables, dropped at
// the end.
class BenchDatabase {
public:
    explicit BenchDatabase(DbEngine engine);
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    // True when the engine's server is named by the environment (SQLite always is).
    static bool available(DbEngine engine);
    // The folder in which each database's scratch folder is made (a SQLite company's file with
    // it): the system's temporary folder unless set, e.g. to a memory file system.
    static void setFolder(const QString& folder);
    static QString folder();

    DbEngine engine() const { return m_text.engine; }
    bool isPg() const { return m_text.engine == DbEngine::PostgreSQL; }
    const ConnectionText& connectionText() const { return m_text; }
    QString tempPath() const { return m_dir.path(); }

    Connection conn;

private:
    QTemporaryDir m_dir;
    ConnectionText m_text;
};

struct Benchmark {
    QString name;
    QString summary;
    std::function<Result(BenchDatabase& db, Size size)> run;
};

// Milliseconds the call took.
double msOf(const std::function<void()>& call);
// The fastest of three runs of the call, for the bare-engine baselines: a step that
// takes a fraction of a millisecond varies more between runs than the step itself.
double fastestMsOf(const std::function<void()>& call, int runs = 3);
// The same once the call has run past the runs in which PostgreSQL plans its kept statements
// afresh (their first five), as a working day finds them.
double steadyFastestMsOf(const std::function<void()>& call, int runs = 3);
// A first preview page takes a few milliseconds, so its figures, the program's and the
// bare sides' alike, are the fastest of this many runs.
constexpr int kFirstPageRuns = 30;
// Keeps the core busy for a while, so that the runs timed next find its clock at full
// speed, not on its way up from a pause (waits on the disk, a fill's commits).
void spinUp();

// The second baseline of a checked save and delete: the bare statements with the checks
// they cannot do without, each sent once (see README, "A fair bare side").
inline const QString kWithSaveChecks = QStringLiteral("bare, with the checks a save must send");
inline const QString kWithDeleteChecks = QStringLiteral("bare, with the checks a delete must send");
// The same for a document whose voucher the journal may hold unposted: its copies removed too.
inline const QString kWithDeleteChecksAndCopies =
    QStringLiteral("bare, with the checks and the journal's copies a delete must remove");
// The two deletes of a staged voucher's unposted copies in the journal (its lines, then its
// header), by the voucher's source; each binds the document's number.
QStringList journalCopyDeletes(const QString& module, const QString& kind);

// A stopwatch with fractions of a millisecond.
class Stopwatch {
public:
    Stopwatch() { m_timer.start(); }
    // Milliseconds since the start or the last lap.
    double lap() {
        const qint64 ns = m_timer.nsecsElapsed();
        const double ms = (ns - m_last) / 1e6;
        m_last = ns;
        return ms;
    }

private:
    QElapsedTimer m_timer;
    qint64 m_last = 0;
};

// "100,000".
QString count(qint64 n);

// The program's idle-time work, done as it is while the user looks at a window or moves
// to the next key, until done() holds; the milliseconds it took.
double userPause(const std::function<bool()>& done);

// The time windows take to paint while one of these lives: every expose and update request a
// window is sent (a window's first paint comes with its expose, each later one with an update
// request) handled under its clock, and every paint a widget is sent outside them (a repaint
// made at once). A figure that holds a paint its bare side does not (the
// search window's first paint, made while the user looks at it) takes it out, and a figure
// that prints it sets it against a bare window's paint timed the same way.
class PaintMeter : public QObject {
public:
    PaintMeter();
    ~PaintMeter() override;
    PaintMeter(const PaintMeter&) = delete;
    PaintMeter& operator=(const PaintMeter&) = delete;
    double ms() const { return m_ms; }
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    double m_ms = 0;
    bool m_inside = false;
};

// The idle-time work as userPause() does it, less the paints made meanwhile (added to *paintMs
// where given).
double userPauseUnpainted(const std::function<bool()>& done, double* paintMs = nullptr);

// The idle-time work in turns of the event loop, one pass at a time, until done() holds: the
// whole less its paints, and the longest turn less its paints (what a key typed meanwhile
// waits for at most); the turns taken.
struct IdleTurns {
    double ms = 0;
    double longestMs = 0;
    double paintMs = 0;
    int turns = 0;
};
IdleTurns idleTurns(const std::function<bool()>& done);
// Each of the walks' figures, the median over them: a walk's longest turn is one turn of it,
// which another process's work on the machine may stretch, so the median of several walks'
// longest stands run to run where one walk's does not.
IdleTurns medianOf(const QVector<IdleTurns>& walks);

// The middle value of `values` at the fraction `at` of their order (0.5: the median).
double percentile(QVector<double> values, double at);

// A form timed step by step on a table of `rows` against the same steps on a small
// table, and against the engine alone where engineSteps is given. Each size is a company
// of its own (the benchmark's database the small one), so that the two sizes run in turn:
// a machine that others share slows both alike, not one size's runs more than the
// other's. Each turn opens the shared connection on its company and runs the form `warmRuns`
// times to warm up and `runsPerTurn` times timed; each step counts the median of its timed runs, and
// the notes give each step's spread (its quartiles at each size and those of the ratio of
// the runs that ran side by side). Steps is a struct of step times in ms.
//
// A middle size (middleRows > 0) runs in turn with the other two, and each step is also
// compared with it: the smallest list long enough that its steps read from the database
// where the small list's are served from the rows it read first, so that the ratio of the
// full size against it shows whether those reads grow with the list.
template <class Steps>
struct FormSteps {
    int smallRows = 0;
    QString smallName;   // "100 rows"
    int middleRows = 0;  // none
    QString middleName;
    std::function<void(Connection& conn)> setUp;                   // a new company's schema and shared rows
    std::function<void(Connection& conn, int from, int to)> fill;  // adds rows [from, to)
    std::function<QString(int rows, double ms)> fillNote;
    std::function<Steps(Connection& conn, int rows)> formSteps;
    std::function<Steps(Connection& conn, int rows)> engineSteps;  // empty: no engine baseline
    // The steps whose engine side is a bare road to the same result (the reads and a bare
    // window showing them): it judges them, under this name. The engine side of the others
    // is for reading ("engine alone").
    QString bareName;
    QVector<double Steps::*> judgedByEngine;
    // A judged step whose engine side is another bare road than bareName's, under its own name.
    QVector<std::pair<double Steps::*, QString>> bareNames;
    // Steps whose work grows with the list by nature (each window's walk of it): their smaller
    // sizes are printed for reading, not as a flat goal.
    QVector<double Steps::*> growsWithList;
    QVector<std::pair<QString, double Steps::*>> figures;
    // Counts a step keeps beside its times (statements sent, say), printed per size as medians.
    QVector<std::pair<QString, double Steps::*>> counts;
    // Steps whose engine baseline is also timed at every size: a note gives the program's
    // figure and the engine's at each size and both ratios of the largest against the others.
    QVector<std::pair<QString, double Steps::*>> bareAtEachSize;
    int turns = 5;  // each size's
    int runsPerTurn = 2;
    // The runs of each turn before those timed, on the connection the turn opened: as many as
    // the bare saves' and reads' own (bareSaveMs), so that a form's statements are timed as a
    // form in use sends them, past the server's first plans of a statement just prepared, as
    // the bare statements are.
    int warmRuns = 6;
};

// One step's runs at two sizes taken in turns, each company of its own, the sizes
// alternating (see README, "Flat goals"): the program's time of each run and its bare
// side's, taken beside it, at the smaller company ([0]) and the larger ([1]).
struct TurnTimes {
    QVector<double> program[2];
    QVector<double> bare[2];
    // Another bare road of the same work where there is one, printed beside the first.
    QString otherName;
    QVector<double> other[2];
};

// The step's figures, each the median of its runs: the program at each size against its
// bare side there, at the larger also against itself at the smaller, and the bare side at
// the larger against itself at the smaller. A note gives the quartiles of each and those of
// the ratios of the runs taken side by side.
void addInTurns(Result& r, const QString& step, const QString (&sizes)[2], const QString& bareName, const TurnTimes& t);

// One figure at two numbers of lines: the smaller beside its bare side, the larger beside
// the smaller and its own bare side. `name` holds %1 for the lines.
void addAtTwoSizes(Result& r, const QString& name, const int (&lines)[2], const double (&ms)[2],
                   const QString& bareName, const double (&bare)[2]);

// Opens the shared connection (gobjConnection) on the company, closing it first.
void openShared(const BenchDatabase& db);

template <class Steps>
Result runFormSteps(const FormSteps<Steps>& b, BenchDatabase& db, int rows) {
    BenchDatabase large(db.engine());
    b.setUp(db.conn);
    b.fill(db.conn, 0, b.smallRows);
    b.setUp(large.conn);
    Result r;
    r.notes << b.fillNote(rows, msOf([&] { b.fill(large.conn, 0, rows); }));
    const bool hasMiddle = b.middleRows > 0;
    std::unique_ptr<BenchDatabase> middle;
    if (hasMiddle) {
        middle = std::make_unique<BenchDatabase>(db.engine());
        b.setUp(middle->conn);
        b.fill(middle->conn, 0, b.middleRows);
    }
    QVector<Steps> small, mid, full;
    QVector<std::tuple<BenchDatabase*, int, QVector<Steps>*>> sizes{{&db, b.smallRows, &small}};
    if (hasMiddle) sizes.append({middle.get(), b.middleRows, &mid});
    sizes.append({&large, rows, &full});
    for (int turn = 0; turn < b.turns; ++turn)
        for (auto [company, n, runs] : sizes) {
            openShared(*company);
            for (int i = 0; i < b.warmRuns; ++i) b.formSteps(company->conn, n);
            for (int i = 0; i < b.runsPerTurn; ++i) *runs << b.formSteps(company->conn, n);
        }
    const Steps bare = b.engineSteps ? b.engineSteps(large.conn, rows) : Steps{};
    QVector<Steps> bareSmaller;  // the engine at the smaller sizes, smallest first
    if (b.engineSteps && !b.bareAtEachSize.isEmpty()) {
        bareSmaller << b.engineSteps(db.conn, b.smallRows);
        if (hasMiddle) bareSmaller << b.engineSteps(middle->conn, b.middleRows);
    }
    gobjConnection().Close();
    const QString sizeNames =
        hasMiddle ? QStringLiteral("%1 / %2 / %3 rows").arg(count(rows), count(b.middleRows), count(b.smallRows))
                  : QStringLiteral("%1 / %2 rows").arg(count(rows), count(b.smallRows));
    r.notes << QStringLiteral(
                   "each step the median of %1 runs at each size, the sizes in turn (%2 turns of %3 "
                   "runs after %6 that warm up); spread: quartiles at %4, and of the "
                   "ratio of the runs side by side%5")
                   .arg(full.size())
                   .arg(b.turns)
                   .arg(b.runsPerTurn)
                   .arg(sizeNames, hasMiddle ? QStringLiteral(" (%1 against %2, then against %3)")
                                                   .arg(count(rows), count(b.smallRows), count(b.middleRows))
                                             : QString())
                   .arg(b.warmRuns);
    auto quartiles = [](const QVector<double>& v) {
        return QStringLiteral("%1-%2").arg(percentile(v, 0.25), 0, 'f', 2).arg(percentile(v, 0.75), 0, 'f', 2);
    };
    auto ratioSpread = [&](double Steps::*step, const QVector<Steps>& against) {
        QVector<double> ratios;
        for (qsizetype i = 0; i < full.size(); ++i)
            if (against[i].*step > 0) ratios << full[i].*step / against[i].*step;
        return quartiles(ratios) + QLatin1Char('x');
    };
    auto values = [](double Steps::*step, const QVector<Steps>& runs) {
        QVector<double> v;
        for (const Steps& s : runs) v << s.*step;
        return v;
    };
    for (const auto& [name, step] : b.figures) {
        const QVector<double> at = values(step, full), atSmall = values(step, small), atMiddle = values(step, mid);
        // Flat against the middle size where there is one (the small list's steps read from its rows).
        const Judge smaller = b.growsWithList.contains(step) ? Judge::Other : Judge::Smaller;
        Figure f{name, percentile(at, 0.5), {{b.smallName, percentile(atSmall, 0.5), smaller}}};
        if (hasMiddle) f.baselines.append({b.middleName, percentile(atMiddle, 0.5), smaller});
        // The engine alone reads what the step shows without the form's window: for reading; the
        // reads with a bare window showing them judge the step.
        if (b.engineSteps && (b.judgedByEngine.contains(step) || bare.*step > 0)) {
            QString bareName = b.bareName;
            for (const auto& [named, as] : b.bareNames)
                if (named == step) bareName = as;
            if (b.judgedByEngine.contains(step))
                f.baselines.append({bareName, bare.*step, Judge::Bare});
            else
                f.baselines.append({QStringLiteral("engine alone"), bare.*step, Judge::Other});
        }
        r.figures << f;
        QString note = QStringLiteral("%1: %2 ms").arg(name.trimmed(), quartiles(at));
        if (hasMiddle) note += QStringLiteral(" / ") + quartiles(atMiddle) + QStringLiteral(" ms");
        note += QStringLiteral(" / %1 ms, ratio %2").arg(quartiles(atSmall), ratioSpread(step, small));
        if (hasMiddle) note += QStringLiteral(", %1").arg(ratioSpread(step, mid));
        r.notes << note;
    }
    for (const auto& [name, step] : b.bareAtEachSize) {
        QStringList program, engine, ratios;
        const QVector<double> at = values(step, full);
        for (qsizetype i = bareSmaller.size() - 1; i >= 0; --i) {
            const QVector<double> smaller = values(step, i == 0 ? small : mid);
            const double p = percentile(smaller, 0.5), e = bareSmaller[i].*step;
            program << QString::number(p, 'f', 2);
            engine << QString::number(e, 'f', 2);
            ratios << QStringLiteral("%1x against %2 (engine alone %3x)")
                          .arg(p > 0 ? percentile(at, 0.5) / p : 0, 0, 'f', 2)
                          .arg(count(i == 0 ? b.smallRows : b.middleRows))
                          .arg(e > 0 ? bare.*step / e : 0, 0, 'f', 2);
        }
        program.prepend(QString::number(percentile(at, 0.5), 'f', 2));
        engine.prepend(QString::number(bare.*step, 'f', 2));
        r.notes << QStringLiteral("flat: %1: %2 ms, engine alone %3 ms at %4; %5")
                       .arg(name, program.join(QStringLiteral(" / ")), engine.join(QStringLiteral(" / ")), sizeNames,
                            ratios.join(QStringLiteral(", ")));
    }
    for (const auto& [name, step] : b.counts) {
        QStringList medians;
        for (const auto& [company, n, runs] : sizes)
            medians.prepend(QString::number(percentile(values(step, *runs), 0.5)));
        r.notes << QStringLiteral("%1: %2 at %3").arg(name, medians.join(QStringLiteral(" / ")), sizeNames);
    }
    return r;
}

// Why the find at 100 rows is no floor of a seek, for the form benchmarks' notes.
QString searchWindowFindNote();
// What a find at 100,000 rows costs over one at 100 that is not the seek, as measured.
QString searchWindowFloorNote();
// The row a find by key seeks in a list of `rows`: its middle, moved half a mark's stretch
// past a mark where the list has marks. The search window lays a mark every
// KeyedPager::kMarkRows rows and counts a row's place from the last mark before its key, so
// a mark's own row is the worst case (a whole stretch counted); half way is a find's average
// at every size.
int findRow(int rows);

// One timed step, the fastest of its runs kept.
struct Fastest {
    double ms = std::numeric_limits<double>::max();
    void keepFastest(const Fastest& o) { ms = std::min(ms, o.ms); }
};

// A store's save, show and delete of one document, each the fastest kept.
struct StoreSteps {
    double save = std::numeric_limits<double>::max();
    double show = std::numeric_limits<double>::max();
    double remove = std::numeric_limits<double>::max();
    void keepFastest(const StoreSteps& s) {
        save = std::min(save, s.save);
        show = std::min(show, s.show);
        remove = std::min(remove, s.remove);
    }
};

// The fastest of `runs` of a store's steps and of its bare statements, both first warmed
// past the runs in which PostgreSQL plans a kept statement afresh (its first five), so
// that a figure shows the steady state of a working day. Steps has keepFastest(Steps).
template <class Steps, class StoreRun, class BareRun>
std::pair<Steps, Steps> steadyFastest(int runs, StoreRun store, BareRun bare) {
    for (int i = 0; i < 6; ++i) {
        store();
        bare();
    }
    Steps s, b;
    for (int i = 0; i < runs; ++i) {
        s.keepFastest(store());
        b.keepFastest(bare());
    }
    return {s, b};
}

// A small report's run and its bare side's, each giving its milliseconds, taken in turns by
// steadyFastest: the fastest of `runs` of each once both are warm.
template <class ReportRun, class BareRun>
std::pair<double, double> fastestInTurns(int runs, ReportRun report, BareRun bare) {
    const auto [r, b] = steadyFastest<Fastest>(
        runs, [&] { return Fastest{report()}; }, [&] { return Fastest{bare()}; });
    return {r.ms, b.ms};
}

// The same with a second bare side (the bare statements with the checks the store's steps
// cannot do without), run in turn with the other two.
template <class Steps, class StoreRun, class BareRun, class CheckedRun>
std::tuple<Steps, Steps, Steps> steadyFastest(int runs, StoreRun store, BareRun bare, CheckedRun checked) {
    for (int i = 0; i < 6; ++i) {
        store();
        bare();
        checked();
    }
    Steps s, b, c;
    for (int i = 0; i < runs; ++i) {
        s.keepFastest(store());
        b.keepFastest(bare());
        c.keepFastest(checked());
    }
    return {s, b, c};
}

}  // namespace bench
