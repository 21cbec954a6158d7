// The customer form, driven through its toolbar: open, last, first, next a hundred times,
// find by key and by name in the search window and save one record, on a full table
// against the same steps on tables of 100 and 1,000 rows and against the engine's bare reads
// and writes shown in bare windows of the form's and the search window's own widgets.
#include "bench/BareWindows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Customers.h"
#include "bench/FormWalk.h"
#include "bench/ShownWindows.h"
#include "db/Dialect.h"
#include "masters/PersonForm.h"
#include "schema/CompanySchema.h"
#include "widgets/QuerySource.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

#include <memory>

namespace bench {

namespace {

constexpr int kSmallTable = 100;
// The smallest list whose finds seek: longer than the search window's first read (201 rows),
// which serves a find among its rows without a statement.
constexpr int kMiddleTable = 1000;
constexpr int kMoves = 100;
constexpr int kSaveRuns = 10;
const QString kColumns = QStringLiteral("id, name, telephone, province");

struct Steps {
    double open = 0, last = 0, first = 0, next = 0, findKey = 0, findName = 0, save = 0;  // next: one move
    double findIdle = 0;                                   // both finds: the search window's work in idle time
    double findIdleTurn = 0;                               // its longest turn of the event loop
    double findKeyStatements = 0, findNameStatements = 0;  // sent by each find, outside idle time
};

// The layouts of the form's window and of its search window, read from the first run of the
// form (a run that warms up, untimed).
BareWindowPlan formPlan, searchPlan;

// The steps through the form's toolbar on a table of `rows` customers, each one checked.
Steps formSteps(Connection& conn, int rows) {
    Steps s;
    Stopwatch t;
    auto f = std::make_unique<PersonForm>(Side::Sales);
    f->show();
    QApplication::processEvents();
    s.open = t.lap();
    require(f->IsLoaded(), QStringLiteral("the form did not load"));
    if (formPlan.isEmpty()) formPlan = BareWindowPlan(*f);
    f->setRights(UserRights{true, true, true, true});

    auto shows = [&](int n, const char* step) {
        require(f->LoadedKey() == customerKey(n),
                QStringLiteral("%1 shows \"%2\", not %3").arg(QLatin1String(step), f->LoadedKey(), customerKey(n)));
    };
    takeWalk(s, toolbarWalk(*f, rows, std::min(kMoves, rows - 1), shows));
    if (!formPlan.shownNoted()) formPlan.noteShown();  // what a show writes, read once

    // Find through the search window: the column chosen by its heading, the text typed
    // into its find box, OK. The window comes to the answer once its activation has read its
    // first rows, before its first paint and its idle-time work. The user looks at the window
    // before each action: the work the window does in idle time meanwhile is timed apart, its
    // paints left in the find (the user waits to see the window).
    auto find = [&](int column, const QString& text, double& statements) {
        double idle = 0;
        QStringList sent;
        ScopedAnswers answers;
        answers.searchWindow([&](frmSearch& w) {
            // Read once, in the run that warms up.
            if (searchPlan.isEmpty()) searchPlan = BareWindowPlan(w);
            auto look = [&] {
                gobjConnection().traceStatements(nullptr);
                const IdleTurns turns = idleTurns([&] { return w.Adodc1->IsComplete(); });
                idle += turns.ms;
                s.findIdleTurn = std::max(s.findIdleTurn, turns.longestMs);
                gobjConnection().traceStatements(&sent);
            };
            look();
            w.DataGrid_HeadClick(column);
            look();
            w.txtFind->setText(text);
            w.cmdOk->click();
        });
        gobjConnection().traceStatements(&sent);
        Stopwatch step;
        f->cmdFind->click();
        const double ms = step.lap();
        gobjConnection().traceStatements(nullptr);
        statements = double(sent.size());
        const IdleTurns left = leftToIdle();
        s.findIdle += idle + left.ms;
        s.findIdleTurn = std::max(s.findIdleTurn, left.longestMs);
        return ms - idle;
    };
    const int byKey = findRow(rows);
    s.findKey = find(0, customerKey(byKey), s.findKeyStatements);
    shows(byKey, "find by key");
    const int byName = rows / 3;
    s.findName = find(2, customerName(byName), s.findNameStatements);
    shows(byName, "find by name");

    const QString key = customerKey(byName);
    // Renamed and back again in turn: a name that grew with every run would outgrow its column.
    const QString name = renamedOrBack(f->txtName->text());
    f->txtName->setText(name);
    t.lap();
    f->cmdSave->click();
    s.save = t.lap();
    require(conn.Scalar(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = ?"), {key}).toString() == name,
            QStringLiteral("the save did not store the name"));
    return s;
}

// The same steps bare: each statement prepared once before it is timed, reading by key what
// the form shows (the customer's every column, and whether it is in use), set into a bare
// window of the form's fields; a find through a bare window of the search window's own,
// shown with the rows the window shows as it opens, as it sorts and as it finds the row, each
// page painted; the save writing every column, as the form writes them.
Steps engineSteps(Connection& conn, int rows) {
    const auto prepared = [&](const QString& sql) { return preparedQuery(conn, sql); };
    QVariantList shown;  // the values of the customer last shown
    QSqlQuery used = prepared(QStringLiteral("SELECT 1 FROM v_used_tb_ar_person WHERE id = ? LIMIT 1"));
    // The customer read, set into the form's fields, and whether it is in use; its key.
    const BareRow row = [&](QSqlQuery& q, BareWindow& w, const QVariantList& params) {
        const QStringList values = readRecord(q, params, shown);
        q.finish();
        w.setTexts(values);
        bareTexts(used, {shown.value(0)}, 1);
        return values.value(0);
    };
    BareTable table(conn, QStringLiteral("tb_ar_person"), QStringLiteral("id"), QStringLiteral("name"));
    // The search window's columns, a page of them and the row after it, in each order it shows.
    const QString nameKey = conn.dialect().textSortKey(QStringLiteral("name"));
    const QString page = QStringLiteral("SELECT id, prefixid, name, tax_no FROM tb_ar_person ");
    constexpr int kPage = 51;
    QSqlQuery byIdPage = prepared(page + QStringLiteral("ORDER BY id LIMIT %1").arg(kPage));
    QSqlQuery byNamePage = prepared(page + QStringLiteral("ORDER BY %1, id LIMIT %2").arg(nameKey).arg(kPage));
    QSqlQuery fromId = prepared(page + QStringLiteral("WHERE id >= ? ORDER BY id LIMIT %1").arg(kPage));
    QSqlQuery fromName =
        prepared(page + QStringLiteral("WHERE %1 >= ? ORDER BY %1, id LIMIT %2").arg(nameKey).arg(kPage));
    QSqlQuery all = prepared(QStringLiteral("SELECT COUNT(*) FROM tb_ar_person"));

    Steps s;
    const BareRecordWalk walk = bareRecordWalk(formPlan, table, std::min(kMoves, rows - 1), customerKey, row);
    takeWalk(s, walk);
    BareWindow& form = *walk.form;
    // The window as it opens (by name), sorted by the column chosen, moved to the row found
    // and closed; the row found shown in the form.
    // Each find's window made before its time starts, as the program's is.
    BareSearchWindows ahead(searchPlan, kWindowsAhead);
    auto find = [&](QSqlQuery& sorted, QSqlQuery& from, const QVariant& text, const QString& key) {
        const QVector<QStringList> found = bareSearch(ahead.take(), {[&] { return bareTexts(byNamePage, {}, kPage); },
                                                                     [&] { return bareTexts(sorted, {}, kPage); },
                                                                     [&] { return bareTexts(from, {text}, kPage); }});
        require(!found.isEmpty() && found.first().value(0) == key,
                QStringLiteral("the bare find came to %1").arg(found.value(0).value(0)));
        row(table.byKey, form, {key});
    };
    const QString key = customerKey(rows / 3);
    s.findKey =
        steadyFastestMsOf([&] { find(byIdPage, fromId, customerKey(findRow(rows)), customerKey(findRow(rows))); });
    s.findName = steadyFastestMsOf([&] { find(byNamePage, fromName, customerName(rows / 3).toLower(), key); });
    // The marks the windows lay in idle time: each window walks its list in the order it opens
    // in and again in the order it is sorted to (the first by name, then by key; the second,
    // opening in the order last chosen, by key, then by name), and the walk's last step counts.
    const BareWalk byName = bareMarkWalk(conn), byKey = bareMarkWalk(conn, QStringLiteral("tb_ar_person"),
                                                                     QStringLiteral("id"), QStringLiteral("id"));
    s.findIdle = 2 * byName.ms + 2 * byKey.ms;
    s.findIdleTurn = steadyFastestMsOf([&] { bareTexts(all, {}, 1); });  // one count, for reading
    // A commit waits on the disk, which other work shares: the fastest of as many runs as the
    // form's save is timed.
    s.save = bareSaveMs([&] { row(table.byKey, form, {key}); },
                        [&] {
                            Transaction tx(conn);
                            const QStringList typed = form.texts();
                            require(!typed.isEmpty(), QStringLiteral("the bare form has no fields"));
                            table.rewrite(shown, key);
                            tx.commit();
                            form.clearTexts();  // a blank new record next, as the form shows after a save
                        },
                        kSaveRuns);
    return s;
}

Result run(BenchDatabase& db, Size size) {
    const int rows = size == Size::Full ? 100000 : 2000;
    FormSteps<Steps> b;
    b.smallRows = kSmallTable;
    b.smallName = QStringLiteral("%1 rows").arg(kSmallTable);
    b.middleRows = kMiddleTable;
    b.middleName = QStringLiteral("%1 rows").arg(count(kMiddleTable));
    // The whole company database: the form reads its views.
    b.setUp = [](Connection& conn) { schema::createSchema(conn); };
    b.fill = [](Connection& conn, int from, int to) { fillCustomers(conn, from, to); };
    b.fillNote = [](int n, double ms) {
        return QStringLiteral("%1 customers written in %2 ms (one transaction, prepared insert)")
            .arg(count(n))
            .arg(ms, 0, 'f', 0);
    };
    b.formSteps = formSteps;
    b.engineSteps = engineSteps;
    b.bareName = QStringLiteral("bare reads in a bare window of the form's fields");
    b.judgedByEngine = {&Steps::open,    &Steps::last,     &Steps::first,    &Steps::next,
                        &Steps::findKey, &Steps::findName, &Steps::findIdle, &Steps::save};
    b.bareNames = {{&Steps::findIdle, kSameMarks}};
    b.growsWithList = {&Steps::findIdle};
    b.figures = {{QStringLiteral("open the form"), &Steps::open},
                 {QStringLiteral("last"), &Steps::last},
                 {QStringLiteral("first"), &Steps::first},
                 {QStringLiteral("next (each of %1)").arg(kMoves), &Steps::next},
                 {QStringLiteral("find by key (search window)"), &Steps::findKey},
                 {QStringLiteral("find by name (search window)"), &Steps::findName},
                 {QStringLiteral("  both finds: work in idle time"), &Steps::findIdle},
                 {QStringLiteral("  both finds: the longest turn of idle time"), &Steps::findIdleTurn},
                 {QStringLiteral("save one record"), &Steps::save}};
    b.counts = {{QStringLiteral("find by key: statements sent outside idle time"), &Steps::findKeyStatements},
                {QStringLiteral("find by name: statements sent outside idle time"), &Steps::findNameStatements}};
    b.bareAtEachSize = {{QStringLiteral("both finds: work in idle time"), &Steps::findIdle}};
    Result r = runFormSteps(b, db, rows);
    r.notes << searchWindowFindNote() << searchWindowFloorNote() << shownFieldsNote(formPlan);
    return r;
}

}  // namespace

Benchmark masterFormBenchmark() {
    return {QStringLiteral("master-form"),
            QStringLiteral("the customer form on 100,000 customers (small: 2,000) against 100 customers and bare reads "
                           "in bare windows"),
            run};
}

}  // namespace bench
