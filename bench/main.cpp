// sumvera-bench: every benchmark of the suite, on SQLite and PostgreSQL, each figure
// printed with the figures of the same run it is compared with.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/ShownWindows.h"
#include "core/LocalTimeZone.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/ProcessMemory.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace bench;

namespace {

// The order here is the order of the --list output, of the names in the help text and of the run
// itself. The --only option filters this list without reordering it, whatever order its names are
// given in.
QVector<Benchmark> allBenchmarks() {
    // One line each, so that a new benchmark is a line of its own.
    QVector<Benchmark> all;
    all << backupBenchmark();
    all << searchBenchmark();
    all << searchIdleBenchmark();
    all << documentSearchBenchmark();
    all << journalSearchBenchmark();
    all << sqliteDriverBenchmark();
    all << masterFormBenchmark();
    all << personSearchBenchmark();
    all << productFormBenchmark();
    all << chartOfAccountsBenchmark();
    all << reportBenchmark();
    all << longExportBenchmark();
    all << salesReportsBenchmark();
    all << salesXlsxBenchmark();
    all << purchaseReportsBenchmark();
    all << formPrintBenchmark();
    all << stockByStoreBenchmark();
    all << costingBenchmark();
    all << postingsBenchmark();
    all << journalVoucherBenchmark();
    all << ledgerRunsBenchmark();
    all << postedVouchersBenchmark();
    all << cancelledArchiveBenchmark();
    all << documentTotalsBenchmark();
    all << tradingLinesBenchmark();
    all << tradingVoucherBenchmark();
    all << salesSaveBenchmark();
    all << purchaseSaveBenchmark();
    all << stockDocumentsBenchmark();
    all << otherIncomeExpenseBenchmark();
    all << bankDocumentsBenchmark();
    all << debtDocumentsBenchmark();
    all << debtAdjustmentsBenchmark();
    all << chequeDepositBenchmark();
    all << priceListBenchmark();
    all << billingNotesBenchmark();
    all << inventoryReportsBenchmark();
    all << ledgerReportsBenchmark();
    all << chequeReportsBenchmark();
    all << bankReportsBenchmark();
    all << vatRegistersBenchmark();
    all << debtStatementsBenchmark();
    all << receiptSaveBenchmark();
    all << paymentSaveBenchmark();
    all << receiptsFillBenchmark();
    all << openDebtsBenchmark();
    all << repairToolsBenchmark();
    all << startupBenchmark();
    all << ledgerListingsBenchmark();
    all << chequeClearingBenchmark();
    all << debtListingsBenchmark();
    all << debtDocListingsBenchmark();
    all << tradingFirstPagesBenchmark();
    all << varnokImportBenchmark();
    all << glLinkBenchmark();
    all << companyTransferBenchmark();
    all << postingLoadBenchmark();
    all << officeLoadBenchmark();
    return all;
}

// Flushing after each line lets progress show at once even when stdout is a pipe or a file, and
// keeps these lines in step with the FAILED lines that go to stderr.
void out(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Fixed two decimals in a column of ten: 1234.5 becomes "1234.50" after three blanks. Longer
// numbers are not cut, they only push the row wider.
QString ms(double v) { return QString::number(v, 'f', 2).rightJustified(10); }

// Above 1 the figure took longer than its baseline. Two decimals below 10 and one from there on:
// 30 against 20 gives "1.50x", 250 against 20 gives "12.5x". A baseline of zero or less has no
// ratio and shows "-".
QString ratio(double value, double baseline) {
    if (baseline <= 0) return QStringLiteral("-").rightJustified(9);
    const double x = value / baseline;
    return (QString::number(x, 'f', x < 10 ? 2 : 1) + QLatin1Char('x')).rightJustified(9);
}

// Writes one row per baseline, with the figure's name and time on the first of them only.
void print(const Result& r) {
    for (const QString& note : r.notes) out(QStringLiteral("   ") + note);
    out(QStringLiteral("   %1%2   %3%4%5")
            .arg(QStringLiteral("figure").leftJustified(44), QStringLiteral("ms").rightJustified(10),
                 QStringLiteral("compared with").leftJustified(30), QStringLiteral("ms").rightJustified(10),
                 QStringLiteral("ratio").rightJustified(9)));
    // The side that judges a figure is marked "[judged]", the side of its flat goal "[flat]", a
    // floor of its own kind "[floor]" (scripts/bench-summary.py reads the marks); a figure with
    // neither of the first two is for reading only.
    for (const Figure& f : r.figures) {
        QString head = QStringLiteral("   ") + f.name.leftJustified(44) + ms(f.ms) + QStringLiteral("   ");
        // A figure with no baseline never enters the loop below, so its row is written here.
        if (f.baselines.isEmpty()) out(head);
        // Both are compared with the position in f.baselines, so one row can carry both marks.
        const int judging = judgingSide(f), flat = flatSide(f);
        for (qsizetype i = 0; i < f.baselines.size(); ++i) {
            const Baseline& b = f.baselines[i];
            QString line = head + b.name.leftJustified(30) + ms(b.ms) + ratio(f.ms, b.ms);
            if (i == judging) line += QStringLiteral("  [judged]");
            if (i == flat) line += QStringLiteral("  [flat]");
            if (b.floor) line += QStringLiteral("  [floor]");
            out(line);
            // From the second baseline on, the name and time give way to blanks of the same width
            // (3 + 44 + 10 + 3 = 60 for a name that fits), which keeps the columns aligned even
            // after a longer name.
            head = QString(head.size(), QLatin1Char(' '));
        }
    }
    for (const QString& part : r.skipped) out(QStringLiteral("   skipped: ") + part);
}

QString engineName(DbEngine e) {
    return e == DbEngine::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

}  // namespace

// Ends with 0 when no run failed, 1 when at least one did, and 2 when an option's value, the
// folder or the lack of a PostgreSQL server stops it before the first run. Parts that a benchmark
// skipped are listed at the end but do not change the exit code.
int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    // "offscreen" needs no display; a value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    nameLocalTimeZone();  // as the programs do
    keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sumvera-bench"));

    const QVector<Benchmark> benchmarks = allBenchmarks();
    QStringList names;
    // The names serve twice: in the help text of --only and in the check of the names given to it.
    for (const Benchmark& b : benchmarks) names << b.name;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the suite's work on SQLite and PostgreSQL against the engine alone.\n"
                       "PostgreSQL is the server of the SUMVERA_TEST_PG* variables (scripts/pg-test-server.sh)."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("small or full (default)."),
                                        QStringLiteral("size"), QStringLiteral("full"));
    const QCommandLineOption engineOption(QStringLiteral("engine"), QStringLiteral("sqlite, pgsql or both (default)."),
                                          QStringLiteral("engine"), QStringLiteral("both"));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"),
        QStringLiteral("Only these benchmarks, comma-separated: %1.").arg(names.join(QStringLiteral(", "))),
        QStringLiteral("names"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("Lists the benchmarks."));
    const QCommandLineOption folderOption(
        QStringLiteral("company-folder"),
        QStringLiteral("The folder of the SQLite companies and scratch files (default: the system's temporary "
                       "folder); /dev/shm puts them on a memory file system."),
        QStringLiteral("folder"));
    parser.addOptions({sizeOption, engineOption, onlyOption, listOption, folderOption});
    // For --help and for an option it does not know, process() ends the program itself, so the
    // code below runs only for options that parsed.
    parser.process(app);

    // Answered before the other values are checked, so listing needs neither a server nor a
    // folder.
    if (parser.isSet(listOption)) {
        for (const Benchmark& b : benchmarks) out(b.name.leftJustified(14) + b.summary);
        return 0;
    }
    const QString sizeText = parser.value(sizeOption);
    const QString engineText = parser.value(engineOption);
    // Without --only the list is empty, which the run loop takes as every benchmark. Empty parts
    // are dropped, but names are not trimmed: a blank after a comma belongs to the name and leads
    // to the usage text.
    QStringList only = parser.value(onlyOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool usage = (sizeText != QStringLiteral("small") && sizeText != QStringLiteral("full")) ||
                 (engineText != QStringLiteral("sqlite") && engineText != QStringLiteral("pgsql") &&
                  engineText != QStringLiteral("both"));
    for (const QString& n : only) usage = usage || !names.contains(n);
    if (usage) {
        std::fputs(parser.helpText().toUtf8().constData(), stderr);
        return 2;
    }
    const Size size = sizeText == QStringLiteral("small") ? Size::Small : Size::Full;
    if (parser.isSet(folderOption)) {
        const QString folder = parser.value(folderOption);
        // Checked here so that a wrong folder stops the program at once instead of failing every
        // SQLite run.
        if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable()) {
            std::fprintf(stderr, "sumvera-bench: %s is not a folder it can write in\n", qPrintable(folder));
            return 2;
        }
        BenchDatabase::setFolder(folder);
    }

    // What the run did not measure, and why, told again at its end.
    QStringList notMeasured;
    QVector<DbEngine> engines;
    // Each test rules out the other engine's name, so "both" passes the two of them and SQLite
    // runs first.
    if (engineText != QStringLiteral("pgsql")) engines << DbEngine::SQLite;
    if (engineText != QStringLiteral("sqlite")) {
        if (BenchDatabase::available(DbEngine::PostgreSQL)) {
            // A missing server is an error only when PostgreSQL was asked for by name or CI is
            // set; a plain local run goes on with SQLite and tells of the gap at its end.
            engines << DbEngine::PostgreSQL;
        } else if (engineText == QStringLiteral("pgsql") || !qEnvironmentVariableIsEmpty("CI")) {
            std::fputs("sumvera-bench: SUMVERA_TEST_PGHOST is not set (scripts/pg-test-server.sh starts a server)\n",
                       stderr);
            return 2;
        } else {
            out(QStringLiteral("PostgreSQL skipped: SUMVERA_TEST_PGHOST is not set"));
            notMeasured << QStringLiteral("every benchmark on PostgreSQL: ") + postgresMissing();
        }
    }

    // Per-user settings (a fresh set for each run) and the error log go to a scratch
    // folder; a message box or an error window is a wrong result.
    QTemporaryDir scratch;
    gs_apppath = scratch.path();
    // The two handlers below hold this list by reference, so it is declared before the answers
    // object and outlives it. It is emptied before each run and read after it.
    QStringList dialogs;
    answerShownWindows();
    ScopedAnswers answers;
    answers
        .msgBox([&dialogs](const QString& prompt, MsgStyle buttons, const QString&) {
            dialogs << QStringLiteral("message: ") + prompt;
            // A box with only an OK button is answered OK, any other one No, so that no run waits
            // for a person. The text is kept and turns the run into a failure.
            return buttonsOf(buttons) == MsgStyle::OkOnly ? MsgAnswer::Ok : MsgAnswer::No;
        })
        .errorWindow([&dialogs](frmErrDes& w) {
            dialogs << QStringLiteral("error in %1: %2").arg(w.errModule(), w.errDescription());
            return int(ErrWindowDismiss);
        })
        .unansweredAfter(0);

    out(QStringLiteral("sumvera-bench: %1 size, %2 build").arg(sizeText, QStringLiteral(SUMVERA_BENCH_BUILD)));
    {
        // Where a SQLite company's commits go: a disk's or a memory file system's.
        const QStorageInfo storage(BenchDatabase::folder());
        out(QStringLiteral("SQLite companies in %1 (%2 on %3)")
                .arg(BenchDatabase::folder(), QString::fromLatin1(storage.fileSystemType()),
                     QString::fromLatin1(storage.device())));
    }
    // Both count pairs of benchmark and engine: one benchmark that fails on two engines adds two
    // failures.
    int failures = 0;
    int runs = 0;
    for (const Benchmark& b : benchmarks) {
        if (!only.isEmpty() && !only.contains(b.name)) continue;
        for (DbEngine engine : engines) {
            out(QStringLiteral("\n== %1 [%2]: %3").arg(b.name, engineName(engine), b.summary));
            dialogs.clear();
            // The path applies to QSettings objects created afterwards, so it is set before the
            // database and the benchmark. The counter numbers the folders settings-1, settings-2
            // and so on, so no run reads what an earlier one stored.
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               scratch.filePath(QStringLiteral("settings-%1").arg(++runs)));
            QString failure;
            try {
                // Built inside the try, so a database that cannot be set up fails this run only
                // and the loop goes on. It is destroyed before the next run starts.
                BenchDatabase db(engine);
                const Result r = b.run(db, size);
                // Figures taken while a dialog came up are not printed; the dialog's text is
                // reported as the failure below. Skipped parts are noted in either case.
                if (dialogs.isEmpty()) print(r);
                for (const QString& part : r.skipped)
                    notMeasured << QStringLiteral("%1 [%2]: %3").arg(b.name, engineName(engine), part);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
                // An empty text means success further down, so an exception without a message
                // needs one of its own.
                if (failure.isEmpty()) failure = QStringLiteral("a failure with no message");
            } catch (...) {
                failure = QStringLiteral("an unknown exception");
            }
            // Dialogs fail a run that threw nothing, and after an exception they are added to its
            // message, since the dialog often comes from the same trouble.
            if (!dialogs.isEmpty())
                failure += (failure.isEmpty() ? QString() : QStringLiteral("; ")) + dialogs.join(QStringLiteral("; "));
            if (!failure.isEmpty()) {
                ++failures;
                std::fprintf(stderr, "FAILED %s [%s]: %s\n", qPrintable(b.name), qPrintable(engineName(engine)),
                             failure.toUtf8().constData());
                notMeasured << QStringLiteral("%1 [%2]: failed").arg(b.name, engineName(engine));
            }
        }
    }
    if (notMeasured.isEmpty()) {
        out(QStringLiteral("\nEverything asked for was measured."));
    } else {
        out(QStringLiteral("\nNot measured:"));
        for (const QString& part : std::as_const(notMeasured)) out(QStringLiteral("   ") + part);
    }
    // The count is reduced to 1 because many systems keep only the low eight bits of an exit code,
    // where 256 failures would read as 0.
    return failures ? 1 : 0;
}
