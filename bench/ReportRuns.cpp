/*
 * Runs reports the way the program does, through the runner with its preview window or its export,
 * and times what the user waits for. The preview timings share one pattern: a spare window is
 * readied, the report is made afresh, and a hook called with the viewer takes the time and checks
 * the page shown. A time that starts at -1 and is still negative afterwards means the hook was
 * never reached, which fails the benchmark. The remaining functions check printed values, open a
 * fresh connection and put first runs among a result's figures.
 */
#include "bench/ReportRuns.h"

#include "answers/ModalAnswers.h"
#include "bench/Bench.h"
#include "core/Maincode.h"
#include "db/DbValue.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportRunner.h"
#include "reportengine/ReportViewer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace bench {

// The document is handed back after the export so that the caller can check what was printed, for
// instance with lastValue.
rpt::ReportDocument exportReport(Connection& conn, rpt::Report& report, const rpt::ReportQuery& q, rpt::ExportKind kind,
                                 const QString& path) {
    rpt::ReportDocument doc = rpt::ReportEngine(report, std::make_unique<rpt::QueryRows>(conn, q)).run();
    rpt::exportDocument(doc, kind, path);
    return doc;
}

// Times an export from the runner's start until the user is told it is done. The owner window is
// shown and its events handled before the clock starts, so opening it is not counted.
double exportAsTheDialogRuns(Connection& conn, rpt::Report& report, const rpt::ReportQuery& q, rpt::ExportKind kind,
                             const QString& path, const QString& window, const QString& dir) {
    QWidget owner;
    owner.show();
    QCoreApplication::processEvents();
    rpt::ReportRunner runner(window, dir);
    rpt::OutputChoice choice;
    choice.output = rpt::Output::File;
    choice.kind = kind;
    choice.fileName = path;
    double told = -1;
    Stopwatch clock;
    ScopedAnswers answers;
    // Stands in for the message box. The time is taken before the text is compared, so the check
    // costs nothing, and a message other than the one for a finished export fails the run with its
    // text.
    answers.msgBox([&](const QString& prompt, MsgStyle, const QString&) {
        told = clock.lap();
        require(prompt == QStringLiteral("นำข้อมูลออก เสร็จเรียบร้อย.."), QStringLiteral("the export told: ") + prompt);
        return MsgAnswer::Ok;
    });
    // Both are needed: the runner has to report success, and the message has to have appeared, or
    // there is no time to return.
    const bool done = runner.showReport(report, conn, q, choice, &owner, QString());
    require(done && told >= 0, QStringLiteral("the export through the dialog's run was not done"));
    return told;
}

std::unique_ptr<rpt::Report> asTheMenuPrints(std::unique_ptr<rpt::Report> report, const QString& dialog, int paperSize,
                                             int orientation) {
    // The default paper is set first and the dialog's profile applied over it, so what the profile
    // sets wins. The other way round the default would overwrite it.
    rpt::setDefaultPaperSize(report->layout, paperSize, orientation);
    rpt::ReportRunner(dialog, programFolder()).applyProfile(report->layout);
    return report;
}

// Gives the value of the first item of that name on the last page, such as a grand total. An item
// printed only on earlier pages counts as not printed.
Decimal lastValue(const rpt::ReportDocument& doc, const char* item) {
    const rpt::PageRef last = doc.page(doc.pageCount() - 1);
    for (const rpt::DrawOp& op : last->ops)
        if (op.itemName == QLatin1String(item)) return decimalFromDb(op.value);
    throw BenchFailure(QStringLiteral("%1 is not printed").arg(QLatin1String(item)));
}

// Returns the fastest of kFirstPageRuns previews and, if first is not null, stores the first run's
// time there. Runs of 80, 52 and 55 ms return 52 and store 80.
double firstPreviewMs(Connection& conn, const std::function<std::unique_ptr<rpt::Report>()>& make,
                      const QString& window, const QString& dir, const rpt::ReportQuery& q, double* first) {
    // Timed until the window shows its first page: closing it afterwards (on PostgreSQL the
    // rest of the result is still read off the connection then) is not the first page's time.
    double fastest = -1;
    // The main window readies a preview window when it first goes idle, and another after
    // each preview while the user looks at the report or picks the next one. The preview
    // opens over the report's window.
    QWidget owner, form;
    rpt::ReportViewer::readySpare(&owner);
    spinUp();
    for (int i = 0; i < kFirstPageRuns; ++i) {
        // Handling the pending events before the clock starts gives the idle work its turn, so
        // that it does not fall into the timed part.
        QCoreApplication::processEvents();
        std::unique_ptr<rpt::Report> rep = make();
        rpt::ReportRunner runner(window, dir);
        double shown = -1;
        Stopwatch clock;
        runner.showViewer = [&](rpt::ReportViewer& v) {
            require(v.currentPage() == 0 && v.pageView->pixmap().width() > 0,
                    QStringLiteral("the preview does not show its first page"));
            shown = clock.lap();
        };
        require(runner.showReport(*rep, conn, q, rpt::OutputChoice{}, &form, QString()) && shown >= 0,
                QStringLiteral("the preview did not run"));
        if (first && i == 0) *first = shown;
        if (fastest < 0 || shown < fastest) fastest = shown;
    }
    return fastest;
}

// Times the jump from the first page to the last, the fastest of the given runs. Only the jump is
// on the clock, not the opening of the preview. If shown is not null it ends up with the last
// run's document.
double lastPreviewPageMs(Connection& conn, const std::function<std::unique_ptr<rpt::Report>()>& make,
                         const QString& window, const QString& dir, const rpt::ReportQuery& q, int runs,
                         rpt::ReportDocument* shown) {
    double fastest = -1;
    QWidget owner, form;
    rpt::ReportViewer::readySpare(&owner);
    spinUp();
    for (int i = 0; i < runs; ++i) {
        QCoreApplication::processEvents();
        std::unique_ptr<rpt::Report> rep = make();
        rpt::ReportRunner runner(window, dir);
        double moved = -1;
        runner.showViewer = [&](rpt::ReportViewer& v) {
            require(v.currentPage() == 0 && v.pageView->pixmap().width() > 0,
                    QStringLiteral("the preview does not show its first page"));
            // ">|" is pressed as soon as it can be: once the window's idle time has built a
            // second page.
            while (!v.actLast->isEnabled() && v.building()) QCoreApplication::processEvents();
            Stopwatch clock;
            v.actLast->trigger();
            moved = clock.lap();
            // Pages count from 0, so in a report of 12 pages the jump has to end on page 11, with
            // nothing left to build and an image on screen.
            require(
                !v.building() && v.currentPage() == v.document().pageCount() - 1 && v.pageView->pixmap().width() > 0,
                [&] {
                    return QStringLiteral("the preview shows page %1 of %2%3")
                        .arg(v.currentPage() + 1)
                        .arg(v.document().pageCount())
                        .arg(v.building() ? QStringLiteral(" and builds") : QString());
                });
            if (shown) *shown = v.document();
        };
        require(runner.showReport(*rep, conn, q, rpt::OutputChoice{}, &form, QString()) && moved >= 0,
                QStringLiteral("the preview did not run"));
        if (fastest < 0 || moved < fastest) fastest = moved;
    }
    return fastest;
}

// Returns the time to the first page of a single preview, and in pause the longest stretch in
// which the event loop did not turn. Unlike first above, pause must not be null.
double previewPauseMs(Connection& conn, const std::function<std::unique_ptr<rpt::Report>()>& make,
                      const QString& window, const QString& dir, const rpt::ReportQuery& q, double* pause) {
    QWidget owner, form;
    rpt::ReportViewer::readySpare(&owner);
    QCoreApplication::processEvents();
    std::unique_ptr<rpt::Report> rep = make();
    rpt::ReportRunner runner(window, dir);
    double shown = -1, widest = 0, lastTurn = 0;
    QElapsedTimer clock;
    clock.start();
    const auto now = [&] { return double(clock.nsecsElapsed()) / 1e6; };
    // A timer of 0 ms fires whenever the loop has handled its events, so the gap between two
    // firings is how long the window could not respond. Firings at 1, 2 and 42 ms with the page
    // shown at 45 give a widest gap of 40. The timer is declared after the variables its handler
    // uses, so it is destroyed before them.
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const double at = now();
        widest = std::max(widest, at - lastTurn);
        lastTurn = at;
    });
    turns.start(0);
    runner.showViewer = [&](rpt::ReportViewer& v) {
        require(v.currentPage() == 0 && v.pageView->pixmap().width() > 0,
                QStringLiteral("the preview does not show its first page"));
        shown = now();
        turns.stop();
        // The stretch from the last firing to the page counts too; if the timer never fired, it is
        // the whole time.
        widest = std::max(widest, shown - lastTurn);
    };
    require(runner.showReport(*rep, conn, q, rpt::OutputChoice{}, &form, QString()) && shown >= 0,
            QStringLiteral("the preview did not run"));
    *pause = widest;
    return shown;
}

// Puts the first run's figure right behind the one of the fastest, with the same baselines. The
// figure is found by its exact time, so the caller has to pass the very number stored there, not a
// rounded one.
void addFirstPreview(Result& r, double fastest, double first) {
    for (qsizetype i = 0; i < r.figures.size(); ++i) {
        if (r.figures[i].ms != fastest) continue;
        const Figure& f = r.figures[i];
        // f refers into the list that insert may move. The new figure is complete before the
        // insertion starts, and f is not used after it.
        r.figures.insert(i + 1, Figure{f.name + QStringLiteral(", first of the runs"), first, f.baselines});
        return;
    }
    throw BenchFailure(QStringLiteral("no preview timed %1 ms").arg(fastest));
}

// Also gives the new figure the bare page's first run as a baseline and has it judged by that one.
void addFirstPreview(Result& r, double fastest, double first, double bareImageFirst) {
    addFirstPreview(r, fastest, first);
    for (qsizetype i = 0; i + 1 < r.figures.size(); ++i) {
        if (r.figures[i].ms != fastest) continue;
        QVector<Baseline>& b = r.figures[i + 1].baselines;
        // The place is behind the last baseline naming a page image, or at the end if there is
        // none. With a page image and a goal it is 1, between the two, and judgedBy becomes 1.
        qsizetype at = b.size();
        for (qsizetype j = 0; j < b.size(); ++j)
            if (b[j].name.contains(QStringLiteral("page image"))) at = j + 1;
        b.insert(at, {QStringLiteral("the bare page image's first run"), bareImageFirst});
        r.figures[i + 1].judgedBy = int(at);  // a first run against a first run
        return;
    }
}

Baseline firstPageGoal() { return {QStringLiteral("goal"), 50, Judge::Other}; }

QString firstPageNote(const QString& report, const QString& before) {
    // Both texts are filled in by one arg call, so a percent sign and digit within the report's
    // name is not taken for a placeholder.
    return QStringLiteral(
               "%1first page: opened in a preview window readied while idle, as the program does, on a connection of "
               "its own before %2; its first run is printed against the bare page's own first run, on a connection "
               "of its own too (bench/README.md)")
        .arg(report.isEmpty() ? QString() : report + QLatin1Char(' '), before);
}

// Opens another connection to the same database, owned by the caller. No statement of a report has
// been prepared on it yet, so a first run on it is truly a first one.
std::unique_ptr<Connection> coldConnection(const BenchDatabase& db) {
    auto conn = std::make_unique<Connection>();
    require(conn->Open(db.connectionText().toString()), [&] { return conn->lastError(); });
    // The program's first statements after a login read none of a report's tables.
    conn->Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_prefix"));
    return conn;
}

}  // namespace bench
