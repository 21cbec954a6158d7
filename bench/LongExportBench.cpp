// A long listing whose grand total, on its last page, passes the room its money column gives,
// exported to PDF and printed as its dialog's OK runs them (ReportRunner::showReport), each
// timed until the refusal is told, against the engine reading every row of the same query once,
// summing the amounts and measuring the total; and the window's events meanwhile: the longest
// they waited before the first rows were laid, beside the engine's own wait for its first row
// of that order, and in all; the time its meter came on screen, and the time a run to PDF took
// to end once its meter's cancel was pressed as the meter showed.
#include "answers/ModalAnswers.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Customers.h"
#include "core/Decimal.h"
#include "core/FigureText.h"
#include "core/MsgBox.h"
#include "db/DbValue.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportOutput.h"
#include "reportengine/ReportRunner.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace bench {

namespace {

const QString kSql =
    QStringLiteral("SELECT credit_term, id, name, credit_money FROM tb_ar_person ORDER BY credit_term, id");
const QString kMoney = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kTotal = QStringLiteral("txtGrandCredit");

// Customers by credit term, each term counted, their credits summed for the report: a column
// given the room of the largest amount a money column prints, which a long list's sum passes.
class CreditListing : public rpt::ListingFrame {
public:
    CreditListing()
        : ListingFrame(QStringLiteral("Bench_Credits"), QStringLiteral("รายงาน วงเงินลูกค้าตามเครดิต"),
                       QStringLiteral("SYS"), rpt::ReportParams()) {
        rpt::Group& term =
            addCountedGroup(QStringLiteral("credit_term"), QStringLiteral("TermHeader"), QStringLiteral("TermFooter"));
        term.header.height = kRow;
        term.header.field(QStringLiteral("txtTerm"), {kLeft, 0, 3000, kRow - 30}, QStringLiteral("credit_term")).bold();
        setColumns({{QStringLiteral("รหัสลูกค้า"), QStringLiteral("txtId"), QStringLiteral("id"), 1500},
                    {QStringLiteral("ชื่อลูกค้า"), QStringLiteral("txtName"), QStringLiteral("name"), 4000},
                    rpt::Column::money(QStringLiteral("วงเงิน"), QStringLiteral("txtCredit"),
                                       QStringLiteral("credit_money"), 900, kMoney, rpt::SumScope::Report)});
    }
};

// A run as the dialog's OK runs it, until it told what it told, or until it ended once its
// meter's cancel was pressed.
struct ToldRun {
    double toldMs = -1;
    QString told;
    double longestWait = 0;            // between two turns of the window's events, until told
    double longestWaitBeforeRows = 0;  // the same until the run's meter counted its first rows
    double meterShownMs = -1;          // the run's meter first on screen
    double cancelTakenMs = -1;         // from the press of its cancel to the run's end
};

// `cancel`: the meter's cancel pressed as soon as the meter shows.
ToldRun runAsTheDialog(Connection& conn, rpt::Output output, const QString& dir, bool cancel = false) {
    QWidget owner;
    owner.show();
    QCoreApplication::processEvents();
    CreditListing listing;
    rpt::ReportRunner runner(QStringLiteral("Bench_Credits"), dir);
    rpt::OutputChoice choice;
    choice.output = output;
    choice.kind = rpt::ExportKind::Pdf;
    choice.fileName = dir + QStringLiteral("/credits.pdf");
    runner.askPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir + QStringLiteral("/printed.pdf"));
        return true;
    };
    ToldRun run;
    Stopwatch clock;
    double now = 0, lastTurn = 0;
    double pressedAt = -1;
    bool rows = false;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        now += clock.lap();
        run.longestWait = std::max(run.longestWait, now - lastTurn);
        if (run.meterShownMs < 0)
            for (QProgressDialog* meter : owner.findChildren<QProgressDialog*>())
                if (meter->isVisible()) {
                    run.meterShownMs = now;
                    if (cancel) {
                        QPushButton* button = meter->findChild<QPushButton*>();
                        require(button, QStringLiteral("the meter has no cancel"));
                        pressedAt = now;
                        button->click();
                    }
                    break;
                }
        if (!rows) {
            run.longestWaitBeforeRows = run.longestWait;
            for (const QProgressDialog* meter : owner.findChildren<QProgressDialog*>())
                rows = rows || meter->value() > 0;
        }
        lastTurn = now;
    });
    turns.start(0);
    ScopedAnswers answers;
    // The run's meters are left up as a user leaves them.
    answers.dialog([](QDialog&) { return false; });
    answers.msgBox([&](const QString& prompt, MsgStyle, const QString&) {
        now += clock.lap();
        run.toldMs = now;
        run.longestWait = std::max(run.longestWait, now - lastTurn);
        run.told = prompt;
        turns.stop();
        return MsgAnswer::Ok;
    });
    runner.showReport(listing, conn, rpt::ReportQuery{kSql, {}}, choice, &owner, QString());
    now += clock.lap();
    if (cancel) {
        // A run that ends before its meter shows (a small listing) has no cancel to press.
        if (pressedAt < 0 && run.toldMs >= 0) return run;
        require(pressedAt >= 0 && run.toldMs < 0,
                QStringLiteral("the run was not cancelled at its meter: ") + run.told);
        run.cancelTakenMs = now - pressedAt;
    } else {
        require(run.toldMs >= 0, QStringLiteral("the run told nothing"));
    }
    return run;
}

// The engine's road to the same refusal: every row of the query read once, the credits summed
// exactly, the total formatted and measured at the smallest size against its item's room.
double bareRefusal(Connection& conn, const rpt::Item& total, double scale, const QString& family) {
    return msOf([&] {
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        require(q.exec(kSql), [&] { return q.lastError().text(); });
        DecimalSum sum;
        while (q.next()) {
            q.value(0);
            q.value(1);
            q.value(2);
            sum += decimalFromDb(q.value(3));
        }
        QFont font(family);
        font.setPixelSize(qRound(kSmallestPrintedPointSize * 20));
        font.setBold(total.font.bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        const double width = QFontMetricsF(font).horizontalAdvance(rpt::formatNumber(sum, kMoney));
        require(width > total.rect.width() * scale - kFigureGap,
                QStringLiteral("the total %1 has room").arg(rpt::formatNumber(sum, kMoney)));
    });
}

// The engine's own wait for the first row of the query's order.
double bareFirstRow(Connection& conn) {
    return msOf([&] {
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        require(q.exec(kSql) && q.next(), [&] { return q.lastError().text(); });
    });
}

Result run(BenchDatabase& db, Size size) {
    Connection& conn = db.conn;
    createCustomerTable(conn);
    Result r;
    const QString dir = db.tempPath();
    // Ten thousand pages and a hundred thousand (small: a hundred and a thousand).
    const QVector<int> sizes = size == Size::Full ? QVector<int>{370000, 3720000} : QVector<int>{3700, 37000};
    int filled = 0;
    for (const int rows : sizes) {
        const double fill = msOf([&] { fillCustomers(conn, filled, rows, 10000000); });
        filled = rows;
        r.notes << QStringLiteral("%1 customers written in %2 ms").arg(count(rows)).arg(fill, 0, 'f', 0);
        CreditListing listing;
        const rpt::Item* total = listing.layout.reportFooter.find(kTotal);
        require(total, QStringLiteral("the listing has no %1").arg(kTotal));
        const QString at = QStringLiteral(" at %1 rows").arg(count(rows));
        const ToldRun pdf = runAsTheDialog(conn, rpt::Output::File, dir);
        const ToldRun printed = runAsTheDialog(conn, rpt::Output::Printer, dir);
        const ToldRun cancelled = runAsTheDialog(conn, rpt::Output::File, dir, true);
        for (const ToldRun* told : {&pdf, &printed})
            require(told->told.contains(QStringLiteral("พิมพ์รายงานไม่ได้")) && told->told.contains(kTotal),
                    QStringLiteral("the run told: ") + told->told);
        require(!QFile::exists(dir + QStringLiteral("/credits.pdf")) &&
                    !QFile::exists(dir + QStringLiteral("/printed.pdf")),
                QStringLiteral("a refused or cancelled run left its file"));
        static const QRegularExpression pageOf(QStringLiteral("หน้าที่ (\\d+)"));
        r.notes << QStringLiteral("the listing%1 is refused on its last page, page %2")
                       .arg(at, pageOf.match(pdf.told).captured(1));
        const double bare = bareRefusal(conn, *total, listing.layout.fontScale, rpt::defaultFontFamily());
        const double firstRow = bareFirstRow(conn);
        // The program's own laying of the pages, which any output of the listing waits for.
        rpt::ReportDocument doc;
        const double built = msOf([&] {
            CreditListing alone;
            doc = rpt::ReportEngine(alone, std::make_unique<rpt::QueryRows>(conn, rpt::ReportQuery{kSql, {}})).run();
        });
        Stopwatch judging;
        try {
            rpt::refuseFiguresThatDoNotFit(doc);
        } catch (const SvError&) {}
        const double judged = judging.lap();
        const int pages = doc.pageCount();
        Stopwatch letGo;
        doc = rpt::ReportDocument();
        const double gone = letGo.lap();
        r.notes << QStringLiteral(
                       "the listing%1: its %2 pages laid alone in %3 ms, its figures judged in %4 ms, its pages let go "
                       "in %5 ms")
                       .arg(at)
                       .arg(count(pages))
                       .arg(built, 0, 'f', 0)
                       .arg(judged, 0, 'f', 2)
                       .arg(gone, 0, 'f', 1);
        const Baseline laid{QStringLiteral("the listing's pages laid alone, no output"), built, Judge::Other};
        const Baseline read{QStringLiteral("bare read of every row once, the credits summed, the total measured"),
                            bare};
        const Baseline goal{QStringLiteral("goal"), 100, Judge::Other};
        const Baseline meterGoal{QStringLiteral("goal"), 600, Judge::Other};
        const Baseline engineFirst{QStringLiteral("the engine's first row of the same order, bare"), firstRow,
                                   Judge::Other};
        r.figures
            << Figure{QStringLiteral("a listing refused on its last page's total, to PDF through its dialog, until "
                                     "the refusal is told") +
                          at,
                      pdf.toldMs,
                      {laid, read}}
            << Figure{QStringLiteral("the same printed through its dialog, until the refusal is told") + at,
                      printed.toldMs,
                      {laid, read}}
            << Figure{QStringLiteral("the same to PDF, the longest wait of the window's events before its first "
                                     "rows are laid") +
                          at,
                      pdf.longestWaitBeforeRows,
                      {goal, engineFirst}}
            << Figure{QStringLiteral("the same to PDF, the longest wait of the window's events until the refusal") + at,
                      pdf.longestWait,
                      {goal}}
            << Figure{
                   QStringLiteral("the same printed, the longest wait of the window's events until the refusal") + at,
                   printed.longestWait,
                   {goal}};
        // A small listing is told before its meter shows: no meter to time, no cancel to press.
        if (pdf.meterShownMs >= 0)
            r.figures << Figure{
                QStringLiteral("the same to PDF, its meter on screen after") + at, pdf.meterShownMs, {meterGoal}};
        if (cancelled.cancelTakenMs >= 0)
            r.figures << Figure{
                QStringLiteral("the same to PDF, its cancel pressed as its meter shows, the run ended after") + at,
                cancelled.cancelTakenMs,
                {goal}};
        if (pdf.meterShownMs < 0 || cancelled.cancelTakenMs < 0)
            r.notes << QStringLiteral("the listing%1 is told before its meter shows").arg(at);
    }
    return r;
}

}  // namespace

Benchmark longExportBenchmark() {
    return {
        QStringLiteral("long-export"),
        QStringLiteral("a listing of 370,000 and 3,720,000 customers (small: 3,700 and 37,000), some ten thousand and "
                       "a hundred thousand pages, refused on its last page's total: to PDF and printed through its "
                       "dialog until the refusal is told, against the bare read of every row and the total "
                       "measured; the window's longest wait before the first rows and in all"),
        run};
}

}  // namespace bench
