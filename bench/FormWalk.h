#pragma once
// What the master forms' benchmarks do alike: the walk through a form's toolbar (the last
// record, the first, the next ones, each checked), and the same walk and the save bare, on one
// table read and written as the form reads and writes it.
#include "bench/BareWindows.h"
#include "bench/Bench.h"
#include "db/Connection.h"

#include <QSqlQuery>
#include <QVariantList>

#include <functional>
#include <memory>

namespace bench {

// Milliseconds of each step; next: one move.
struct Walk {
    double last = 0, first = 0, next = 0;
};

// Through the form's toolbar: the last record, the first, then the next one `moves` times,
// each checked by `shows` (the record's number among the `rows`, the step's name).
template <class Form>
Walk toolbarWalk(Form& f, int rows, int moves, const std::function<void(int, const char*)>& shows) {
    Walk w;
    Stopwatch t;
    f.cmdLast->click();
    w.last = t.lap();
    shows(rows - 1, "last");
    f.cmdFirst->click();
    w.first = t.lap();
    shows(0, "first");
    for (int i = 0; i < moves; ++i) f.cmdNext->click();
    w.next = t.lap() / moves;
    shows(moves, "next");
    return w;
}

// The statement prepared once, its rows read forward only.
QSqlQuery preparedQuery(Connection& conn, const QString& sql);

// The statement run with the values on its one row: every column into `shown`, and as the
// texts a window shows them; the statement left on the row.
QStringList readRecord(QSqlQuery& q, const QVariantList& params, QVariantList& shown);

// One table's rows as its form reads and writes them: every column of the first, the last, the
// next and a key's row in the key's order, and a row written back whole.
class BareTable {
public:
    // `name`: the column a save changes.
    BareTable(Connection& conn, const QString& table, const QString& key, const QString& name);
    // The row shown (every column, the key first) written back with its name renamed or back
    // again, every column but the key, as the form's save writes them.
    void rewrite(QVariantList& shown, const QString& key);

    QSqlQuery first, last, next, byKey;

private:
    QSqlQuery m_rewrite;
    int m_nameAt = -1;
};

// The same walk bare, as the form's walk runs: a bare window of the form's plan made and shown
// blank, as the form opens on a blank new record, then the last row shown in it (the first
// press in a window just opened, as the form's is), the first and the next ones, each read by
// `row` (the statement, the window, its values) and set into the window, which gives its key;
// `keyOf` gives a record's key by its number. Each step the fastest of a few walks, each in a
// window of its own, after walks that warm its statements; the last window is kept in `form`
// for the steps after the walk.
struct BareRecordWalk : Walk {
    double open = 0;
    std::unique_ptr<BareWindow> form;
};
using BareRow = std::function<QString(QSqlQuery&, BareWindow&, const QVariantList&)>;
BareRecordWalk bareRecordWalk(const BareWindowPlan& plan, BareTable& table, int moves,
                              const std::function<QString(int)>& keyOf, const BareRow& row);

// The bare side of a search window's idle work after a find: a bare keyset walk laying the
// marks the window lays, one walk for each order a window walks (bareMarkWalk).
inline const QString kSameMarks = QStringLiteral("a bare keyset walk laying the same marks, each order walked");

// Search windows a bare side makes ahead of its finds: one for each run of a find timed as
// steadyFastestMsOf times it (those that warm and those timed), for each find of a benchmark.
constexpr int kWindowsAhead = 2 * (6 + 3);

// What a window left to idle time as it closed (the search window frees its rows and pager
// then), timed as a window's idle work is, its paints apart: one turn of the event loop. A
// step timed after it would otherwise take it on, though the user's pause gives it its turn.
IdleTurns leftToIdle();

// A note of what a show writes in the bare window: the fields and captions the plan noted
// (BareWindowPlan::noteShown) among its text fields.
QString shownFieldsNote(const BareWindowPlan& plan);

// A bare save timed as the form's is: from the window showing the record (`show`, untimed)
// through the commit and the blank window that follows (`save`), the fastest of `runs` after
// runs that warm, as steadyFastestMsOf times.
double bareSaveMs(const std::function<void()>& show, const std::function<void()>& save, int runs);

// The walk's times into the benchmark's steps, the bare window's opening among them.
template <class Steps>
void takeWalk(Steps& s, const Walk& w) {
    s.last = w.last;
    s.first = w.first;
    s.next = w.next;
}
template <class Steps>
void takeWalk(Steps& s, const BareRecordWalk& w) {
    s.open = w.open;
    takeWalk(s, static_cast<const Walk&>(w));
}

}  // namespace bench
