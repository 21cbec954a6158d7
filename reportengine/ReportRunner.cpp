#include "reportengine/ReportRunner.h"

#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/frmErrDes.h"
#include "db/Connection.h"
#include "db/FileAccess.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportViewer.h"
#include "session/ShownFailure.h"
#include "widgets/modCommonDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

namespace rpt {

const QString kNothingToPrint = QStringLiteral("ไม่พบข้อมูลตามที่ระบุ..");

ReportRunner::ReportRunner(const QString& reportName, const QString& profileFolder, const QString& defaultsFolder)
    : m_profile(reportName, profileFolder, defaultsFolder) {
    showViewer = [](ReportViewer& v) { v.exec(); };
    askPrinter = [](QPrinter& printer) { return QPrintDialog(&printer).exec() == QDialog::Accepted; };
}

bool ReportRunner::printerSetup(QWidget* parent) {
    // The set-up opens on what is kept, so that OK without a change keeps it; it sets the
    // printer's page up and prints nothing, so it asks nothing about a file.
    QPrinter printer;
    if (const auto kept = m_profile.read()) applyToPrinter(*kept, printer);
    QPageSetupDialog dialog(&printer, parent);
    // Paper and orientation only: a layout's items stand where it places them on its paper, its
    // figures sized to the room that leaves, and a print draws the whole page, so a margin typed
    // here would be taken by nothing. Its boxes are not offered.
    for (const char* box : {"topMargin", "bottomMargin", "leftMargin", "rightMargin"})
        if (auto* margin = dialog.findChild<QWidget*>(QLatin1String(box)))
            if (QWidget* group = margin->parentWidget(); group && group != &dialog) group->hide();
    if (dialog.exec() != QDialog::Accepted) return false;
    QString why;
    if (!m_profile.write(settingsOf(printer), &why)) {
        QApplication::beep();
        // Why this account cannot write it, where its rights tell; else the write's own reason.
        const QString refused = fileWriteRefusal(m_profile.fileName(), true);
        MsgBox(QStringLiteral("SetPrintProfile : ") +
                   (refused.isEmpty() ? QStringLiteral("บันทึกการกำหนดเครื่องพิมพ์ในแฟ้ม %1 ไม่ได้: %2")
                                            .arg(QDir::toNativeSeparators(m_profile.fileName()), why)
                                      : refused),
               MsgStyle::OkOnly);
        return false;
    }
    return true;
}

void ReportRunner::applyProfile(Layout& layout) { m_profile.apply(layout, nullptr); }

std::optional<ReportDocument> ReportRunner::build(Report& report, const ReportRows& rows, QWidget* parent) {
    ReportEngine engine(report, rows);
    return build(engine, parent);
}

std::optional<ReportDocument> ReportRunner::build(ReportEngine& engine, QWidget* parent) {
    const std::unique_ptr<QProgressDialog> meter = runMeter(kBuildMeterText, parent);
    return build(engine, *meter);
}

std::optional<ReportDocument> ReportRunner::build(ReportEngine& engine, QProgressDialog& meter) {
    engine.start();
    while (!engine.step(sliceRows)) {
        meter.setValue(engine.rowsDone());
        QApplication::processEvents();
        if (meter.wasCanceled()) {
            engine.cancel();
            return std::nullopt;
        }
    }
    return engine.takeDocument();
}

QString ReportRunner::exportPath(const QString& fileName, const QString& reportName, ExportKind kind) {
    QString path = fileName.trimmed();
    if (path.isEmpty()) path = QDir::home().filePath(reportName);
    const QFileInfo info(path);
    // A name typed with the format's own extension, in any case, is kept as typed; else all
    // from the name's first dot gives way to the format's extension.
    if ((QLatin1Char('.') + info.completeSuffix()).compare(extensionOf(kind), Qt::CaseInsensitive) == 0) return path;
    QString base = info.fileName();
    const int dot = base.indexOf(u'.');
    if (dot >= 0) base = base.left(dot);
    const QString dir = path.contains(u'/') || path.contains(u'\\') ? info.path() : QString();
    return (dir.isEmpty() ? base : QDir(dir).filePath(base)) + extensionOf(kind);
}

void ReportRunner::output(const ReportDocument& doc, const OutputChoice& choice, QWidget* parent,
                          const QString& caption) {
    switch (choice.output) {
        case Output::Screen: {
            show(ReportViewer::open(doc, parent), caption);
            break;
        }
        case Output::Printer: {
            QPrinter printer(QPrinter::HighResolution);
            if (const auto s = m_profile.read()) {
                Layout l;
                applySettings(*s, l, &printer);
            }
            printer.setPageOrientation(doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            if (!askPrinter(printer)) break;
            const std::unique_ptr<QProgressDialog> meter = runMeter(kPrintMeterText, parent);
            printDocument(doc, printer, meterProgress(*meter));
            break;
        }
        case Output::File:
            writeFile(doc, choice, *runMeter(kExportMeterText, parent));
            break;
    }
}

bool ReportRunner::writeFile(const ReportDocument& doc, const OutputChoice& choice, QProgressDialog& meter) {
    meter.setLabelText(kExportMeterText);
    const QString path = exportPath(choice.fileName, doc.name, choice.kind);
    if (meter.wasCanceled() || !exportDocument(doc, choice.kind, path, meterProgress(meter))) return false;
    // The next export, of any report or form, proposes this folder.
    keepExportFolder(path);
    meter.reset();
    MsgBox(QStringLiteral("นำข้อมูลออก เสร็จเรียบร้อย.."), MsgStyle::OkOnly + MsgStyle::Information);
    return true;
}

bool ReportRunner::preview(Report& report, const ReportRows& rows, QWidget* parent, const QString& caption) {
    ReportEngine engine(report, rows);
    return preview(engine, parent, caption);
}

bool ReportRunner::preview(ReportEngine& engine, QWidget* parent, const QString& caption) {
    return preview(engine, *runMeter(kBuildMeterText, parent), parent, caption);
}

namespace {
// The window's events while a run holds the thread: the user's own only once the meter is up
// over the window, so that nothing typed before it shows starts other work meanwhile.
void pumpUnder(const QProgressDialog& meter) {
    QApplication::processEvents(meter.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}
}  // namespace

bool ReportRunner::preview(ReportEngine& engine, QProgressDialog& meter, QWidget* parent, const QString& caption) {
    // The first page is shown once it is complete, laid a row at a time under the run's meter
    // (shown after half a second), the window's events running at least every 50 ms; its
    // cancel shows nothing. The rest follows while the window is idle, under its own meter
    // and cancel. The window's document shares the pages the engine has finished.
    engine.start();
    QElapsedTimer pumped;
    pumped.start();
    while (!engine.finished() && engine.document().pageCount() < 1) {
        engine.step(1);
        if (pumped.elapsed() < 50) continue;
        meter.setValue(engine.rowsDone());
        pumpUnder(meter);
        pumped.restart();
        if (meter.wasCanceled()) return false;
    }
    meter.reset();
    std::unique_ptr<ReportViewer> viewer = ReportViewer::open(engine.document(), parent);
    if (!engine.finished())
        viewer->follow(
            [this, &engine](ReportDocument& doc) {
                engine.step(sliceRows);
                doc = engine.document();
                return engine.finished();
            },
            [&engine] { engine.stopReading(); });
    show(std::move(viewer), caption);
    return true;
}

void ReportRunner::show(std::unique_ptr<ReportViewer> viewer, const QString& caption) {
    if (!caption.isEmpty()) viewer->setWindowTitle(caption);
    viewer->askPrinter = askPrinter;
    showViewer(*viewer);
    viewer.reset();
    // The next preview's window is built while the program is idle.
    ReportViewer::readySpareLater();
}

// A failed run is kept in the error log and shown: what the user can act on (the server's
// session lost, another workstation's lock, a file that cannot be written) told plainly, by
// what the run was; any other failure with its number.
static void fail(const std::exception& e, Output output) {
    const auto* sv = dynamic_cast<const SvError*>(&e);
    const QString text = sv ? sv->description() : QString::fromUtf8(e.what());
    try {
        frmErrDes::appendToLog(QStringLiteral("ShowReport"), text);
    } catch (...) {}
    const QString told = plainFailureText(e, output == Output::File ? DbWork::Export : DbWork::Read);
    if (!told.isEmpty()) {
        MsgBox(told, MsgStyle::OkOnly + MsgStyle::Exclamation);
        return;
    }
    MsgBox(QStringLiteral("ShowReport : %1,%2").arg(sv ? sv->number() : 0).arg(text), MsgStyle::OkOnly);
}

bool ReportRunner::showReport(Report& report, Connection& conn, const ReportQuery& query, const OutputChoice& choice,
                              QWidget* parent, const QString& caption) {
    try {
        // A preview shows its first page while the rest is read: its rows are read for
        // the first ones.
        const bool screen = choice.output == Output::Screen;
        // A run has one meter from before its query: a file's to its file's end, a preview's to
        // its first page, a print's until its pages are laid. While the query waits (another
        // workstation's lock, the server's work, a sort of every row before the first) the
        // window lives: the meter shows at its time and its cancel stops the statement.
        if (choice.output == Output::File) {
            // What the file's chooser covered is painted again before anything else is drawn.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        std::unique_ptr<QProgressDialog> meter = runMeter(kBuildMeterText, parent);
        std::optional<ReportEngine> engine;
        {
            const Connection::Watch watch(conn, [shown = meter.get(), screen] {
                if (screen)
                    pumpUnder(*shown);
                else
                    QApplication::processEvents();
                return !shown->wasCanceled();
            });
            engine.emplace(report,
                           std::make_unique<QueryRows>(conn, query, screen ? ReadFor::FirstRows : ReadFor::AllRows,
                                                       screen ? rowsOnFirstPage(report.layout) : 0));
        }
        if (!engine->hasRows() && !choice.emptyReport) {
            meter.reset();  // not left beside the message
            MsgBox(kNothingToPrint, MsgStyle::OkOnly + MsgStyle::Information);
            return false;
        }
        if (screen) return preview(*engine, *meter, parent, caption);
        std::optional<ReportDocument> doc = build(*engine, *meter);
        if (choice.output == Output::File) return doc && writeFile(*doc, choice, *meter);
        meter.reset();  // the printer is chosen, and its pages go, under windows of their own
        if (!doc) return false;
        output(*doc, choice, parent, caption);
        return true;
    } catch (const DbCancelled&) {
        // Cancelled at the meter while its query ran: nothing written, nothing to tell.
    } catch (const std::exception& e) {
        fail(e, choice.output);
    }
    return false;
}

}  // namespace rpt
