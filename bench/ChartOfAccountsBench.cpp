// The chart-of-accounts form driven through its toolbar on a chart of 5,000 accounts
// against the same steps on a chart of 50 and against bare reads shown in a bare window of the
// form's fields: open, last, first, next a hundred times, find by key and save one account;
// and the opening-balance form opened on 2,000 stored lines against 49 and against the lines
// in sight and the totals of every line read bare into a bare window of its own, and the
// form's reading of the rest in idle time.
#include "bench/BareWindows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "bench/FormWalk.h"
#include "core/Decimal.h"
#include "forms/AccountAmountGrid.h"
#include "ledger/frm_Gl_Accchart.h"
#include "ledger/frm_Gl_Beginterm.h"
#include "schema/CompanySchema.h"
#include "widgets/Matrixpad.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace bench {

namespace {

constexpr int kSmallChart = 50;
constexpr int kMoves = 100;
constexpr int kSaveRuns = 10;

// The layouts of the chart's window and of the opening balances', the place of the balances'
// grid among its tables and the lines it shows, read from the first run of the forms (a run
// that warms up, untimed).
BareWindowPlan chartPlan, balancesPlan;
int balancesTable = 0, balancesInSight = 0;

QString accountNo(int n) { return QStringLiteral("%1").arg(100000 + n); }

// Accounts from..to-1: a control account heading every hundred detail accounts.
void fillChart(Connection& conn, int from, int to) {
    Transaction tx(conn);
    QSqlQuery q(conn.database());
    require(q.prepare(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, level_acc, parent, typeid, flag, "
                                     "usedep, usejob) VALUES (?, ?, ?, ?, ?, ?, 'N', 'N')")),
            [&] { return q.lastError().text(); });
    for (int n = from; n < to; ++n) {
        const bool control = n % 100 == 0;
        q.addBindValue(accountNo(n));
        q.addBindValue(QStringLiteral("บัญชี %1").arg(n));
        q.addBindValue(control ? 1 : 2);
        q.addBindValue(control ? QString() : accountNo(n / 100 * 100));
        q.addBindValue(n % 5 + 1);
        q.addBindValue(control ? 1 : 0);
        require(q.exec(), [&] { return q.lastError().text(); });
    }
    tx.commit();
}

// Opening balances on the first `lines` detail accounts, a debit and a credit in turn.
void fillBalances(Connection& conn, int lines) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_beginterm"));
    QSqlQuery q(conn.database());
    require(
        q.prepare(QStringLiteral("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) "
                                 "VALUES (?, '-', '-', ?, ?, ?)")),
        [&] { return q.lastError().text(); });
    int item = 0;
    for (int n = 1; item < lines; ++n) {
        if (n % 100 == 0) continue;
        ++item;
        const bool debit = item % 2 == 1;
        q.addBindValue(accountNo(n));
        q.addBindValue(QVariant::fromValue(debit ? Decimal(125) : Decimal()));
        q.addBindValue(QVariant::fromValue(debit ? Decimal() : Decimal(125)));
        q.addBindValue(item);
        require(q.exec(), [&] { return q.lastError().text(); });
    }
    tx.commit();
}

// The opening balances of a chart of `accounts`: one on each detail account, as many as the
// form holds.
int balanceLines(int accounts) { return std::min(frm_Gl_Beginterm::kRows, accounts - accounts / 100 - 1); }

// The chart and its opening balances, settled as a company in use keeps them: the form reads
// the same stored lines at every open, never rows just written.
void fillCompany(Connection& conn, int from, int to) {
    fillChart(conn, from, to);
    fillBalances(conn, balanceLines(to));
    settleTables(conn, {"tb_gl_accchart", "tb_gl_beginterm"});
}

struct Steps {
    double open = 0, last = 0, first = 0, next = 0, find = 0, save = 0, balances = 0, balancesBare = 0,
           balancesIdle = 0, balancesShown = 0;
};

// The engine alone reading what the opening balances show: the count and sums of every
// line, and the first `rows` lines in their order, cut before they are joined to their
// accounts' names, each statement prepared before the time starts and run until warm.
double bareBalances(Connection& conn, int rows) {
    QSqlQuery sums(conn.database()), page(conn.database());
    sums.setForwardOnly(true);
    page.setForwardOnly(true);
    require(sums.prepare(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(amountdr), 0), COALESCE(SUM(amountcr), 0) "
                                        "FROM tb_gl_beginterm")),
            [&] { return sums.lastError().text(); });
    require(page.prepare(QStringLiteral(
                "SELECT b.accno, COALESCE(a.accname, ''), b.depid, b.projectid, b.amountdr, b.amountcr FROM "
                "(SELECT accno, depid, projectid, amountdr, amountcr, rowitem FROM tb_gl_beginterm "
                "ORDER BY rowitem, accno, depid, projectid LIMIT ?) b LEFT OUTER JOIN tb_gl_accchart a "
                "ON a.accno = b.accno ORDER BY b.rowitem, b.accno, b.depid, b.projectid")),
            [&] { return page.lastError().text(); });
    auto read = [&] {
        Stopwatch t;
        require(sums.exec() && sums.next(), [&] { return sums.lastError().text(); });
        QVariant held = sums.value(1);
        held = sums.value(2);
        const int all = sums.value(0).toInt();
        page.addBindValue(rows);
        require(page.exec(), [&] { return page.lastError().text(); });
        int n = 0;
        for (; page.next(); ++n)
            for (int c = 0; c < 6; ++c) held = page.value(c);
        require(n == std::min(rows, all), QStringLiteral("the bare page read %1 lines").arg(n));
        return t.lap();
    };
    for (int i = 0; i < 6; ++i) read();
    return read();
}

Steps formSteps(Connection& conn, int accounts) {
    Steps s;
    Stopwatch t;
    auto f = std::make_unique<frm_Gl_Accchart>();
    f->show();
    QApplication::processEvents();
    s.open = t.lap();
    require(f->IsLoaded(), QStringLiteral("the chart did not load"));
    if (chartPlan.isEmpty()) chartPlan = BareWindowPlan(*f);
    f->setRights(UserRights{true, true, true, true});
    auto shows = [&](int n, const char* step) {
        require(f->LoadedKey() == accountNo(n),
                QStringLiteral("%1 shows \"%2\", not %3").arg(QLatin1String(step), f->LoadedKey(), accountNo(n)));
    };
    takeWalk(s, toolbarWalk(*f, accounts, std::min(kMoves, accounts - 1), shows));
    if (!chartPlan.shownNoted()) chartPlan.noteShown();  // what a show writes, read once
    // The same account in both charts, under the control account whose name the walk showed
    // last, so that both finds read the same rows: the account's and its in-use check's. (A
    // find in the middle of the larger chart also read its control account's name, which the
    // smaller chart's walk had shown already.)
    const QString key = accountNo(kSmallChart / 2 + 1);
    t.lap();
    require(f->showKey({key}), QStringLiteral("find did not show %1").arg(key));
    s.find = t.lap();
    // Renamed and back again in turn: a name that grew with every run would outgrow its column.
    const QString name = renamedOrBack(f->txtAccname->text());
    f->txtAccname->setText(name);
    t.lap();
    f->cmdSave->click();
    s.save = t.lap();
    require(conn.Scalar(QStringLiteral("SELECT accname FROM tb_gl_accchart WHERE accno = ?"), {key}).toString() == name,
            QStringLiteral("the save did not store the name"));
    f.reset();

    const int lines = balanceLines(accounts);
    t.lap();
    auto b = std::make_unique<frm_Gl_Beginterm>();
    b->show();
    QApplication::processEvents();
    s.balances = t.lap();
    require(b->IsLoaded(), QStringLiteral("the opening balances did not load"));
    const Decimal debit = Decimal(125) * Decimal((lines + 1) / 2), credit = Decimal(125) * Decimal(lines / 2);
    require(b->grid->totalDebit() == debit && b->grid->totalCredit() == credit,
            QStringLiteral("the opening balances total %1 / %2, not %3 / %4")
                .arg(b->grid->totalDebit().toString(2), b->grid->totalCredit().toString(2), debit.toString(2),
                     credit.toString(2)));
    s.balancesShown = b->grid->rowsInSight();
    if (balancesPlan.isEmpty()) {
        balancesPlan = BareWindowPlan(*b);
        balancesTable = balancesPlan.tableOf(b->grid->grd_Post2gl);
        balancesInSight = int(s.balancesShown);
        require(balancesTable >= 0, QStringLiteral("the opening balances' grid is not a table"));
    }
    s.balancesIdle = userPause([&] { return b->grid->isComplete(); });
    const Matrixpad* g = b->grid->grd_Post2gl;
    require(g->TextMatrix(lines, AccountAmountGrid::colAccno).size() > 0 &&
                (lines + 1 == g->Rows() || g->TextMatrix(lines + 1, AccountAmountGrid::colAccno).isEmpty()),
            QStringLiteral("the opening balances do not show their %1 lines").arg(lines));
    b.reset();
    s.balancesBare = bareBalances(conn, int(s.balancesShown));
    return s;
}

// The same steps bare: each statement prepared once before it is timed, reading by key what
// the chart shows (the account's every column, its parent's name, whether it is in use), set
// into a bare window of the chart's fields; the save checking the account's key and writing
// every column, as the form writes them; the opening balances' count and sums and the lines
// in sight read and set into a bare window of that form's fields and grid.
Steps engineSteps(Connection& conn, int accounts) {
    const auto prepared = [&](const QString& sql) { return preparedQuery(conn, sql); };
    QSqlQuery parentName = prepared(QStringLiteral("SELECT accname FROM tb_gl_accchart WHERE accno = ?"));
    QSqlQuery used = prepared(QStringLiteral("SELECT 1 FROM v_used_tb_gl_accchart WHERE id = ? LIMIT 1"));
    QVariantList shown;  // the account last shown
    // The account read, set into the chart's fields with its parent's name; its number.
    auto account = [&](QSqlQuery& q, BareWindow& w, const QVariantList& params = {}, bool withParent = true) {
        QStringList values = readRecord(q, params, shown);
        const QString parent = q.value(q.record().indexOf(QStringLiteral("parent"))).toString();
        q.finish();
        if (withParent)
            for (const QStringList& n : bareTexts(parentName, {parent}, 1)) values += n;
        bareTexts(used, {shown.value(0)}, 1);
        w.setTexts(values);
        return values.value(0);
    };
    BareTable table(conn, QStringLiteral("tb_gl_accchart"), QStringLiteral("accno"), QStringLiteral("accname"));
    QSqlQuery known = prepared(QStringLiteral("SELECT COUNT(*) FROM tb_gl_accchart WHERE accno = ?"));
    QSqlQuery sums = prepared(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(amountdr), 0), COALESCE(SUM(amountcr), 0) FROM tb_gl_beginterm"));
    QSqlQuery page = prepared(
        QStringLiteral("SELECT b.accno, COALESCE(a.accname, ''), b.depid, b.projectid, b.amountdr, b.amountcr FROM "
                       "(SELECT accno, depid, projectid, amountdr, amountcr, rowitem FROM tb_gl_beginterm "
                       "ORDER BY rowitem, accno, depid, projectid LIMIT ?) b LEFT OUTER JOIN tb_gl_accchart a "
                       "ON a.accno = b.accno ORDER BY b.rowitem, b.accno, b.depid, b.projectid"));

    Steps s;
    const BareRecordWalk walk =
        bareRecordWalk(chartPlan, table, std::min(kMoves, accounts - 1), accountNo,
                       [&](QSqlQuery& q, BareWindow& w, const QVariantList& params) { return account(q, w, params); });
    takeWalk(s, walk);
    BareWindow& chart = *walk.form;
    const QString key = accountNo(kSmallChart / 2 + 1);
    s.find = steadyFastestMsOf([&] { account(table.byKey, chart, {key}, false); });
    // As the form's save, from the account shown to the blank window after the commit.
    s.save = bareSaveMs([&] { account(table.byKey, chart, {key}); },
                        [&] {
                            Transaction tx(conn);
                            require(!chart.texts().isEmpty(), QStringLiteral("the bare chart has no fields"));
                            require(bareTexts(known, {key}, 1).value(0).value(0) == QLatin1String("1"),
                                    QStringLiteral("the account is not known"));
                            table.rewrite(shown, key);
                            tx.commit();
                            chart.clearTexts();  // a blank new record next, as the form shows after a save
                        },
                        kSaveRuns);
    s.balances = steadyFastestMsOf([&] {
        BareWindow w(balancesPlan);
        const QStringList totals = bareTexts(sums, {}, 1).value(0);
        w.setRows(balancesTable, bareTexts(page, {balancesInSight}, balancesInSight));
        w.setTexts(totals);
        w.show();
    });
    return s;
}

Result run(BenchDatabase& db, Size size) {
    const int accounts = size == Size::Full ? 5000 : 1000;
    FormSteps<Steps> b;
    b.smallRows = kSmallChart;
    b.smallName = QStringLiteral("%1 accounts").arg(kSmallChart);
    b.setUp = [](Connection& conn) { schema::createSchema(conn); };
    b.fill = fillCompany;
    b.fillNote = [](int n, double ms) {
        return QStringLiteral("%1 accounts and %2 opening balances written in %3 ms")
            .arg(count(n), count(balanceLines(n)))
            .arg(ms, 0, 'f', 0);
    };
    b.formSteps = formSteps;
    b.engineSteps = engineSteps;
    b.bareName = QStringLiteral("bare reads in a bare window of the form's fields");
    b.judgedByEngine = {&Steps::open, &Steps::last, &Steps::first,   &Steps::next,
                        &Steps::find, &Steps::save, &Steps::balances};
    b.figures = {{QStringLiteral("open the chart"), &Steps::open},
                 {QStringLiteral("last"), &Steps::last},
                 {QStringLiteral("first"), &Steps::first},
                 {QStringLiteral("next (each of %1)").arg(kMoves), &Steps::next},
                 {QStringLiteral("find by key"), &Steps::find},
                 {QStringLiteral("save one account"), &Steps::save},
                 {QStringLiteral("open the opening balances (%1 lines; small: %2)")
                      .arg(balanceLines(accounts))
                      .arg(kSmallChart - 1),
                  &Steps::balances},
                 {QStringLiteral("  bare: the lines in sight and the totals"), &Steps::balancesBare}};
    b.counts = {
        {QStringLiteral("opening balances: rows in sight"), &Steps::balancesShown},
        {QStringLiteral("opening balances: the rest of the lines read in idle time (ms)"), &Steps::balancesIdle}};
    Result r = runFormSteps(b, db, accounts);
    makeInformative(r, r.figures.size() - 1);  // the bare reads' own figure
    r.notes << shownFieldsNote(chartPlan);
    return r;
}

}  // namespace

Benchmark chartOfAccountsBenchmark() {
    return {QStringLiteral("chart-of-accounts"),
            QStringLiteral("the chart-of-accounts form on 5,000 accounts (small: 1,000) against 50, and the "
                           "opening balances on 2,000 lines against 49"),
            run};
}

}  // namespace bench
