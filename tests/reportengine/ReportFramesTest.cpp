// The preview window, and the dialog and layout frames driven through a small dialog on
// both engines.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "core/Utf8.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "db/SqliteFunctions.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportDialog.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportOutput.h"
#include "reportengine/ReportRunner.h"
#include "reportengine/ReportViewer.h"
#include "support/FileRights.h"
#include "support/LockWaits.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "widgets/modCommonDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace rpt;

namespace {

class CodeList : public ListingFrame {
public:
    explicit CodeList(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Test_Codes"), u8("รายงาน รหัส"), QStringLiteral("SYS"), p) {
        setColumns({{u8("รหัส"), QStringLiteral("txtCode"), QStringLiteral("code"), 1500},
                    {u8("ชื่อ"), QStringLiteral("txtName"), QStringLiteral("name"), 4000}});
    }
};

class CodeDialog : public ReportDialog {
public:
    CodeDialog()
        : ReportDialog(DialogDecl{QStringLiteral("Rep_Test_Codes"),
                                  u8("รายงาน - รหัส"),
                                  {RangePairDecl{QStringLiteral("txtCode"), u8("รหัส")}}}) {
        addCheck(QStringLiteral("chkFlag"), QStringLiteral("flag"), false);
    }
    bool failLayout = false;

protected:
    ReportQuery query(const ReportParams& p) const override {
        Criteria c;
        p.addRange(c, QStringLiteral("txtCode"), QStringLiteral("code"));
        return buildQuery(QStringLiteral("SELECT code, name FROM t"), c, QStringLiteral("ORDER BY code"));
    }
    std::unique_ptr<Report> makeReport(const ReportParams& p) const override {
        if (failLayout) throw std::runtime_error("layout failed");
        return std::make_unique<CodeList>(p);
    }
};

// Amounts by group: the amount as stored and twice it as the layout's events give it,
// both summed per group and for the report, and the amount once more for the report only.
class SummedList : public ListingFrame {
public:
    explicit SummedList(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Test_Sums"), u8("รายงาน ยอด"), QStringLiteral("SYS"), p) {
        const QString f = QStringLiteral("#,##0.00;(#,##0.00)");
        setColumns(
            {{u8("กลุ่ม"), QStringLiteral("txtGrp"), QStringLiteral("grp"), 1000},
             Column::money(u8("ยอด"), QStringLiteral("txtAmount"), QStringLiteral("amount"), 1500, f, SumScope::Group),
             Column::money(u8("สองเท่า"), QStringLiteral("txtTwice"), {}, 1500, f, SumScope::Group),
             Column::money(u8("ยอด"), QStringLiteral("txtOnce"), QStringLiteral("amount"), 1500, f, SumScope::Report)});
        addCountedGroup(QStringLiteral("grp"), QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
    }

protected:
    void formatSection(SectionRun& s) override {
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        const DecimalSum a = amountOf(s.value(QStringLiteral("amount")));
        s.setValue(QStringLiteral("txtTwice"), QVariant::fromValue(a + a));
    }
};

// The same sums with a group's repeated key blanked under its first row.
class BlankedSums : public SummedList {
public:
    using SummedList::SummedList;

protected:
    void formatSection(SectionRun& s) override {
        SummedList::formatSection(s);
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        const QString grp = s.text(QStringLiteral("grp"));
        s.setVisible(QStringLiteral("txtGrp"), grp != m_last);
        m_last = grp;
    }

private:
    QString m_last;
};

// Every op of a page as it is drawn: its item, place, shown text and typed value (the moment
// of the run aside, which two runs a minute apart differ in).
QStringList pageOps(const ReportDocument& doc, int page) {
    QStringList out;
    for (const DrawOp& op : doc.page(page)->ops) {
        if (op.itemName == QLatin1String("txtTime") || op.itemName == QLatin1String("fldPrintDate")) continue;
        const QRectF& r = op.rect;
        out << QStringLiteral("%1 %2,%3 %4x%5 %6 %7")
                   .arg(op.itemName)
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height())
                   .arg(doc.textOf(op, page), op.value.toString());
    }
    return out;
}

// Groups of 90 rows, more than a page holds, with amounts in cents.
ReportRows groupedRows(int rows) {
    ReportRows data({QStringLiteral("grp"), QStringLiteral("amount")});
    for (int i = 0; i < rows; ++i)
        data.append({QStringLiteral("G%1").arg(i / 90, 3, 10, QLatin1Char('0')),
                     QVariant::fromValue(Decimal(i) + *Decimal::parse(QStringLiteral("0.25")))});
    return data;
}

ReportDocument pagesDocument(int rows) {
    ReportParams p;
    CodeList r(p);
    ReportRows data({QStringLiteral("code"), QStringLiteral("name")});
    for (int i = 0; i < rows; ++i)
        data.append({QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), u8("ชื่อ %1").arg(i)});
    return ReportEngine(r, data).run();
}
}  // namespace

class ReportViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        m_answers.msgBox([this](const QString& prompt, MsgStyle, const QString&) {
            prompts << prompt;
            return MsgAnswer::Ok;
        });
    }
    QStringList prompts;
    QTemporaryDir dir;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

TEST_F(ReportViewerTest, ThePreviewOpensOnItsFirstPageAndBuildsTheRestAsItGoes) {
    ReportParams p;
    CodeList r(p);
    ReportRows data({QStringLiteral("code"), QStringLiteral("name")});
    for (int i = 0; i < 3000; ++i)
        data.append({QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), u8("ชื่อ %1").arg(i)});
    const int whole = pagesDocument(3000).pageCount();
    ReportRunner runner(QStringLiteral("Rep_Test_Codes"), dir.path());
    runner.sliceRows = 50;
    int firstShown = 0, afterIdle = 0;
    QString countWhileBuilding;
    runner.showViewer = [&](ReportViewer& v) {
        ASSERT_TRUE(v.building());
        firstShown = v.pageBox->maximum();
        countWhileBuilding = v.pageCountLabel->text();
        EXPECT_EQ(v.currentPage(), 0);
        EXPECT_GT(v.pageView->pixmap().width(), 0);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        afterIdle = v.pageBox->maximum();
        // The whole document: the rest is built; page N of M shows the final count.
        EXPECT_EQ(v.document().pageCount(), whole);
        EXPECT_FALSE(v.building());
        EXPECT_EQ(v.document().texts(0).contains(QString::number(whole)), true);
        EXPECT_EQ(v.pageCountLabel->text(), QStringLiteral(" / %1 ").arg(whole));
    };
    runner.preview(r, data, nullptr, QString());
    EXPECT_EQ(firstShown, 1);
    EXPECT_TRUE(countWhileBuilding.endsWith(QStringLiteral("+ "))) << countWhileBuilding.toStdString();
    EXPECT_GT(afterIdle, firstShown);
    EXPECT_LT(afterIdle, whole);
}

// While the rest is built the window shows its meter and cancel; the cancel keeps the pages
// laid and builds nothing more, the count says the report is not whole, and it is neither
// printed nor exported.
TEST_F(ReportViewerTest, TheRestIsBuiltUnderItsMeterAndItsCancelKeepsThePagesButPrintsNone) {
    ReportParams p;
    CodeList r(p);
    ReportRows data({QStringLiteral("code"), QStringLiteral("name")});
    for (int i = 0; i < 3000; ++i)
        data.append({QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), u8("ชื่อ %1").arg(i)});
    const ReportDocument whole = pagesDocument(3000);
    ReportRunner runner(QStringLiteral("Rep_Test_Codes"), dir.path());
    runner.sliceRows = 50;
    bool asked = false;
    runner.askPrinter = [&](QPrinter&) { return asked = true; };
    bool ran = false;
    runner.showViewer = [&](ReportViewer& v) {
        ran = true;
        ASSERT_TRUE(v.building());
        EXPECT_TRUE(v.actStop->isVisible());
        EXPECT_TRUE(v.actBuildMeter->isVisible());
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        v.actStop->trigger();
        const int laid = v.pageBox->maximum();
        EXPECT_FALSE(v.building());
        EXPECT_TRUE(v.stopped());
        EXPECT_FALSE(v.actStop->isVisible());
        EXPECT_FALSE(v.actBuildMeter->isVisible());
        EXPECT_EQ(v.pageCountLabel->text(), u8(" / %1 (ไม่ครบ) ").arg(laid));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        ASSERT_EQ(v.document().pageCount(), laid);
        ASSERT_LT(laid, whole.pageCount());
        EXPECT_TRUE(v.document().cancelled);
        for (int page = 0; page < laid; ++page)
            EXPECT_EQ(v.document().texts(page).mid(0, 3), whole.texts(page).mid(0, 3)) << "page " << page;
        v.actLast->trigger();
        EXPECT_EQ(v.currentPage(), laid - 1);
        prompts.clear();
        v.actPrint->trigger();
        v.actExportPdf->trigger();
        EXPECT_EQ(prompts, (QStringList{kStoppedReportText, kStoppedReportText}));
        EXPECT_FALSE(asked);
    };
    runner.preview(r, data, nullptr, QString());
    EXPECT_TRUE(ran);
}

// A read failing while the rest is built leaves the report not whole: the failure is told once,
// the pages laid stay, no file is written nor an export said done, and it is neither printed
// nor exported after.
TEST_F(ReportViewerTest, AReadFailingWhileTheRestIsBuiltLeavesNoFileAndAReportNotWhole) {
    class Failing : public RowSource {
    public:
        Failing() { setColumns({QStringLiteral("code"), QStringLiteral("name")}); }
        bool next(QVector<QVariant>& row) override {
            if (m_next == 2000) throw std::runtime_error("read failed");
            row = {QStringLiteral("C%1").arg(m_next++, 4, 10, QLatin1Char('0')), u8("ชื่อ")};
            return true;
        }

    private:
        int m_next = 0;
    };
    ReportParams p;
    CodeList r(p);
    ReportEngine engine(r, std::make_unique<Failing>());
    ReportRunner runner(QStringLiteral("Rep_Test_Codes"), dir.path());
    runner.sliceRows = 50;
    bool asked = false;
    runner.askPrinter = [&](QPrinter&) { return asked = true; };
    const QString file = dir.filePath(QStringLiteral("partial.pdf"));
    QStringList errors;
    ScopedAnswers answering;
    answering.saveFile([&](const SaveFileRequest&) { return SaveFileAnswer{true, file, 1}; });
    answering.errorWindow([&](frmErrDes& w) {
        errors << w.errDescription();
        return int(ErrWindowDismiss);
    });
    bool ran = false;
    runner.showViewer = [&](ReportViewer& v) {
        ran = true;
        ASSERT_TRUE(v.building());
        v.actExportPdf->trigger();
        EXPECT_FALSE(v.building());
        EXPECT_TRUE(v.stopped());
        EXPECT_EQ(errors.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(prompts, QStringList());
        const int laid = v.pageBox->maximum();
        EXPECT_GT(laid, 1);
        EXPECT_EQ(v.pageCountLabel->text(), u8(" / %1 (ไม่ครบ) ").arg(laid));
        v.actPrint->trigger();
        v.actExportPdf->trigger();
        EXPECT_EQ(prompts, (QStringList{kStoppedReportText, kStoppedReportText}));
        EXPECT_FALSE(asked);
        EXPECT_FALSE(QFileInfo::exists(file));
    };
    EXPECT_TRUE(runner.preview(engine, nullptr, QString()));
    EXPECT_TRUE(ran);
}

// A first page that many rows make (rows that print nothing, for half a second of laying) is
// laid under the run's meter, the window's events running meanwhile: its cancel shows
// nothing; left alone, the window opens on that page.
TEST_F(ReportViewerTest, AFirstPageManyRowsMakeIsLaidUnderAMeterWhoseCancelShowsNothing) {
    class Sparse : public CodeList {
    public:
        using CodeList::CodeList;
        void formatSection(SectionRun& s) override {
            CodeList::formatSection(s);
            if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
            if (!m_laying.isValid()) m_laying.start();
            if (m_laying.elapsed() < 500) s.cancel();
        }

    private:
        QElapsedTimer m_laying;
    };
    // Rows made as they are read, more than half a second of them.
    class Endless : public RowSource {
    public:
        Endless() { setColumns({QStringLiteral("code"), QStringLiteral("name")}); }
        bool next(QVector<QVariant>& row) override {
            if (m_next == 50000000) return false;
            row = {QString::number(m_next++), QStringLiteral("n")};
            return true;
        }

    private:
        int m_next = 0;
    };
    ReportParams p;
    ReportRunner runner(QStringLiteral("Rep_Test_Codes"), dir.path());
    QWidget parent;
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "left alone");
        Sparse r(p);
        ReportEngine engine(r, std::make_unique<Endless>());
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (++ticks == 1 && cancel)
                for (QProgressDialog* meter : parent.findChildren<QProgressDialog*>()) {
                    EXPECT_EQ(meter->labelText(), kBuildMeterText);
                    meter->cancel();
                }
        });
        timer.start(1);
        int shownPages = -1;
        runner.showViewer = [&](ReportViewer& v) { shownPages = v.pageBox->maximum(); };
        const bool shown = runner.preview(engine, &parent, QString());
        timer.stop();
        EXPECT_GE(ticks, cancel ? 1 : 5);
        EXPECT_EQ(shown, !cancel);
        EXPECT_EQ(shownPages, cancel ? -1 : 1);
    }
}

// ">|" pressed as the preview opens, its first page alone built: the rest is built and the
// last page shown is the last page of the report laid whole, its group and report sums,
// blanked repeats and page count included.
TEST_F(ReportViewerTest, TheLastPageAskedForAsThePreviewOpensIsTheLastPageLaidWhole) {
    const ReportRows data = groupedRows(1000);
    ReportParams p;
    BlankedSums whole(p);
    const ReportDocument laid = ReportEngine(whole, data).run();
    ASSERT_GT(laid.pageCount(), 10);
    BlankedSums r(p);
    ReportRunner runner(QStringLiteral("Rep_Test_Sums"), dir.path());
    runner.sliceRows = 50;
    bool moved = false;
    runner.showViewer = [&](ReportViewer& v) {
        ASSERT_TRUE(v.building());
        ASSERT_EQ(v.pageBox->maximum(), 1);
        EXPECT_TRUE(v.actLast->isEnabled());
        v.actLast->trigger();
        EXPECT_FALSE(v.building());
        EXPECT_EQ(v.currentPage(), laid.pageCount() - 1);
        EXPECT_EQ(v.pageCountLabel->text(), QStringLiteral(" / %1 ").arg(laid.pageCount()));
        EXPECT_EQ(pageOps(v.document(), v.currentPage()), pageOps(laid, laid.pageCount() - 1));
        EXPECT_EQ(v.pageView->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                  PageImages(laid).image(laid.pageCount() - 1, v.zoom()).convertToFormat(QImage::Format_RGB32));
        moved = true;
    };
    runner.preview(r, data, nullptr, QString());
    EXPECT_TRUE(moved);
}

// A long way to the last page shows its meter; its cancel leaves the page shown and the rest
// is still built while idle, after which ">|" goes there at once.
TEST_F(ReportViewerTest, TheMoveToTheLastPageShowsItsMeterAndItsCancelKeepsThePage) {
    const ReportRows data = groupedRows(40000);
    ReportParams p;
    BlankedSums r(p);
    ReportRunner runner(QStringLiteral("Rep_Test_Sums"), dir.path());
    runner.sliceRows = 20;
    int metersSeen = 0;
    runner.showViewer = [&](ReportViewer& v) {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QProgressDialog* meter : v.findChildren<QProgressDialog*>()) {
                EXPECT_EQ(meter->labelText(), kBuildMeterText);
                meter->cancel();
                ++metersSeen;
            }
        });
        timer.start(0);
        v.actLast->trigger();
        timer.stop();
        EXPECT_GT(metersSeen, 0);
        EXPECT_EQ(v.currentPage(), 0);
        EXPECT_TRUE(v.building());
        while (v.building()) QCoreApplication::processEvents();
        const int pages = v.document().pageCount();
        v.actLast->trigger();
        EXPECT_EQ(v.currentPage(), pages - 1);
    };
    runner.preview(r, data, nullptr, QString());
    EXPECT_GT(metersSeen, 0);
}

TEST_F(ReportViewerTest, MovesBetweenPagesZoomsAndFinds) {
    ReportViewer v(pagesDocument(150));
    const int pages = v.document().pageCount();
    ASSERT_GT(pages, 2);
    EXPECT_FALSE(v.actPrevious->isEnabled());
    v.actNext->trigger();
    EXPECT_EQ(v.currentPage(), 1);
    EXPECT_EQ(v.pageBox->value(), 2);
    v.actLast->trigger();
    EXPECT_EQ(v.currentPage(), pages - 1);
    EXPECT_FALSE(v.actNext->isEnabled());
    v.pageBox->setValue(2);
    EXPECT_EQ(v.currentPage(), 1);
    const int width = v.pageView->pixmap().width();
    v.zoomBox->setCurrentIndex(5);  // 200%
    EXPECT_NEAR(v.pageView->pixmap().width(), width * 2, 2);
    v.actFirst->trigger();
    EXPECT_TRUE(v.findNext(QStringLiteral("C149")));
    EXPECT_EQ(v.currentPage(), pages - 1);
    EXPECT_TRUE(v.findNext(u8("ชื่อ 0")));
    EXPECT_EQ(v.currentPage(), 0);
    EXPECT_FALSE(v.findNext(QStringLiteral("nowhere")));
}

TEST_F(ReportViewerTest, ExportsWhatTheUserChoosesAndCancelWritesNothing) {
    ScopedAnswers answering;
    ReportViewer v(pagesDocument(10));
    const QString file = dir.filePath(QStringLiteral("out.xlsx"));
    QString title;
    answering.saveFile([&](const SaveFileRequest& r) {
        title = r.title;
        return SaveFileAnswer{true, file, 1};
    });
    v.actExportXlsx->trigger();
    EXPECT_EQ(title, QStringLiteral("Export to Excel"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(prompts, QStringList{u8("นำข้อมูลออก เสร็จเรียบร้อย..")});
    answering.saveFile([](const SaveFileRequest&) { return SaveFileAnswer{}; });
    v.actExportPdf->trigger();
    EXPECT_EQ(prompts.size(), 1);
}

namespace {

// The files removed from their folder that the program still holds open, each as its
// descriptor and the file it reaches ("12 /tmp/#4711 (deleted)").
QSet<QString> deletedFilesHeldOpen() {
    QSet<QString> held;
    const QString fds = QStringLiteral("/proc/self/fd");
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t size = readlink(QFile::encodeName(fds + u'/' + fd).constData(), target, sizeof target);
        if (size > 0 && QByteArray(target, int(size)).endsWith(" (deleted)"))
            held << fd + u' ' + QString::fromUtf8(target, int(size));
    }
    return held;
}

}  // namespace

// Every export moves its meter over the viewer page by page (a PDF goes through its texts
// first), the window's events running meanwhile, with nothing named beside the file while it
// is written (an export killed then leaves nothing); its cancel button stops it and leaves no
// file, a file it was to replace as it was, and no completion message.
// A stop told while the workbook is packed after its last page gives the packing up: the
// file it was to replace stays as it was and nothing is left beside it. (The time from the stop
// to the return is printed: the packing is not waited for.)
TEST_F(ReportViewerTest, AStopWhileTheWorkbookIsPackedKeepsTheEarlierFile) {
    const ReportDocument doc = pagesDocument(30000);
    const QString file = dir.filePath(QStringLiteral("packed.XLSX"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("before");
    }
    QElapsedTimer sinceStop;
    const bool whole = writeXlsx(doc, file, [&](int step, int steps) {
        if (step < steps) return true;
        if (!sinceStop.isValid()) sinceStop.start();
        return false;
    });
    const qint64 ms = sinceStop.isValid() ? sinceStop.elapsed() : -1;
    EXPECT_TRUE(sinceStop.isValid());
    EXPECT_FALSE(whole);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("before"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("packed")),
              QStringList{QStringLiteral("packed.XLSX")});
    std::printf("the stop while packing %d pages returned after %lld ms\n", doc.pageCount(), ms);
}

TEST_F(ReportViewerTest, AnExportShowsItsPagesOnAMeterAndItsCancelLeavesNoFile) {
    const struct {
        const char* name;
        QAction* ReportViewer::*action;
        QByteArray head;   // how a whole file of the kind begins
        int stepsPerPage;  // the meter's steps for each page
    } kinds[] = {{"pdf", &ReportViewer::actExportPdf, "%PDF", 2},
                 {"xlsx", &ReportViewer::actExportXlsx, "PK\x03\x04", 1},
                 {"txt", &ReportViewer::actExportText, "\xEF\xBB\xBF", 1},
                 {"rtf", &ReportViewer::actExportRtf, "{\\rtf1", 1}};
    const struct {
        const char* what;
        int cancelAt;   // the page the meter stands at when cancel is clicked; -1: never
        bool existing;  // a file is there to be replaced
    } cases[] = {{"whole", -1, false}, {"cancelled", 3, false}, {"cancelled over a file", 5, true}};
    ReportViewer v(pagesDocument(600));
    const int pages = v.document().pageCount();
    ASSERT_GT(pages, 8);
    struct Umask {
        mode_t was = ::umask(027);
        ~Umask() { ::umask(was); }
    } umask027;
    for (const auto& k : kinds)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(k.name) + " " + c.what);
            prompts.clear();
            const QString name = QString::fromLatin1(c.what) + u'.' + QString::fromLatin1(k.name);
            const QString file = dir.filePath(name);
            ScopedAnswers answering;
            answering.saveFile([&](const SaveFileRequest&) { return SaveFileAnswer{true, file, 1}; });
            QList<int> seen;
            QSet<QString> besides;
            int maximum = 0;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] {
                auto* meter = v.findChild<QProgressDialog*>(QStringLiteral("exportMeter"));
                if (!meter || meter->maximum() == 0) return;
                maximum = meter->maximum();
                // The file to replace, there once the chooser has taken its name.
                if (c.existing && !QFile::exists(file)) {
                    QFile f(file);
                    if (f.open(QIODevice::WriteOnly)) f.write("before");
                }
                if (seen.isEmpty() || seen.last() != meter->value()) seen << meter->value();
                if (meter->value() >= 2)
                    for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                        if (f.startsWith(name) && f != name) besides << f;
                if (c.cancelAt >= 0 && meter->value() >= c.cancelAt)
                    if (auto* cancel = meter->findChild<QPushButton*>()) cancel->click();
            });
            const QSet<QString> heldBefore = deletedFilesHeldOpen();
            timer.start(0);
            (v.*k.action)->trigger();
            timer.stop();
            // Nor is a scratch file of the export held open, its disk kept: none is held now that
            // was not before it (what others of the program let go meanwhile is theirs).
            const QSet<QString> kept = deletedFilesHeldOpen() - heldBefore;
            EXPECT_TRUE(kept.isEmpty()) << QStringList(kept.begin(), kept.end()).join(u' ').toStdString();
            EXPECT_EQ(maximum, pages * k.stepsPerPage);
            EXPECT_TRUE(besides.isEmpty()) << QStringList(besides.begin(), besides.end()).join(u' ').toStdString();
            ASSERT_FALSE(seen.isEmpty());
            EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
            if (c.cancelAt < 0) {
                EXPECT_GT(seen.size(), pages / 2);
                EXPECT_EQ(prompts, QStringList{u8("นำข้อมูลออก เสร็จเรียบร้อย..")});
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_TRUE(f.read(k.head.size()) == k.head);
                // A new file has what the umask leaves a new file, not a private scratch file's rights.
                EXPECT_EQ(QFile::permissions(file),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
            } else {
                EXPECT_EQ(seen.last(), c.cancelAt);
                EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
                if (c.existing) {
                    QFile f(file);
                    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                    EXPECT_EQ(f.readAll(), QByteArray("before"));
                } else {
                    EXPECT_FALSE(QFile::exists(file));
                }
            }
            // Nothing is left beside the file either.
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            EXPECT_EQ(std::count_if(left.begin(), left.end(), [&](const QString& f) { return f.startsWith(name); }),
                      c.cancelAt < 0 || c.existing ? 1 : 0)
                << left.join(u' ').toStdString();
        }
}

TEST_F(ReportViewerTest, ToolbarSettingIsReadAndStored) {
    SaveSetting(kAppTitle, QStringLiteral("Toolbar"), QStringLiteral("Show"), QStringLiteral("False"));
    {
        ReportViewer v(pagesDocument(1));
        EXPECT_FALSE(v.actToolbar->isChecked());
        EXPECT_TRUE(v.toolBar->isHidden());
        v.actToolbar->trigger();
        EXPECT_FALSE(v.toolBar->isHidden());
    }
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Toolbar"), QStringLiteral("Show")), QStringLiteral("True"));
}

// The window readied while the program is idle is the one a preview opens, set up for its
// report and over its parent as the user's settings then stand; the next is readied after.
TEST_F(ReportViewerTest, APreviewOpensInTheWindowReadiedBeforeAndAnotherIsReadiedAfter) {
    QWidget owner, form;
    ReportViewer::readySpare(&owner);
    const QList<ReportViewer*> readied = owner.findChildren<ReportViewer*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(readied.size(), 1);
    EXPECT_FALSE(readied[0]->isVisible());
    ReportViewer::readySpare(&owner);
    EXPECT_EQ(owner.findChildren<ReportViewer*>(Qt::FindDirectChildrenOnly).size(), 1);

    SaveSetting(kAppTitle, QStringLiteral("Toolbar"), QStringLiteral("Show"), QStringLiteral("False"));
    ReportParams p;
    CodeList r(p);
    ReportRows data({QStringLiteral("code"), QStringLiteral("name")});
    for (int i = 0; i < 150; ++i) data.append({QStringLiteral("C%1").arg(i), u8("ชื่อ %1").arg(i)});
    ReportRunner runner(QStringLiteral("Rep_Test_Codes"), dir.path());
    int shown = 0;
    runner.showViewer = [&](ReportViewer& v) {
        ++shown;
        EXPECT_EQ(&v, readied[0]);
        EXPECT_EQ(v.parentWidget(), &form);
        EXPECT_EQ(v.windowTitle(), u8("รายงาน รหัส"));
        EXPECT_FALSE(v.actToolbar->isChecked());
        EXPECT_TRUE(v.toolBar->isHidden());
        EXPECT_EQ(v.currentPage(), 0);
        EXPECT_EQ(v.pageBox->maximum(), v.document().pageCount());
        EXPECT_GT(v.pageView->pixmap().width(), 0);
        EXPECT_TRUE(v.findNext(QStringLiteral("C149")));
    };
    runner.preview(r, data, &form, QString());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(owner.findChildren<ReportViewer*>(Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_TRUE(form.findChildren<ReportViewer*>().isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.findChildren<ReportViewer*>(Qt::FindDirectChildrenOnly).size(), 1);

    // A second preview opens on its own first page in the new window.
    SaveSetting(kAppTitle, QStringLiteral("Toolbar"), QStringLiteral("Show"), QStringLiteral("True"));
    const ReportViewer* next = owner.findChildren<ReportViewer*>(Qt::FindDirectChildrenOnly).first();
    runner.showViewer = [&](ReportViewer& v) {
        EXPECT_EQ(&v, next);
        EXPECT_EQ(v.currentPage(), 0);
        EXPECT_TRUE(v.actToolbar->isChecked());
        EXPECT_FALSE(v.toolBar->isHidden());
    };
    CodeList again(p);
    runner.preview(again, data, &form, QString());
}

// The readied window draws its first page over a canvas made while the program was idle:
// the page is the same as one drawn anew.
TEST_F(ReportViewerTest, AFirstPageOverTheReadiedCanvasIsThePageDrawnAnew) {
    QWidget owner, form;
    ReportViewer::readySpare(&owner);
    const ReportDocument doc = pagesDocument(80);
    const std::unique_ptr<ReportViewer> v = ReportViewer::open(doc, &form);
    ASSERT_EQ(v->parentWidget(), &form);
    EXPECT_EQ(v->pageView->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              PageImages(doc).image(0, 1.0).convertToFormat(QImage::Format_RGB32));
}

class ReportDialogTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("CREATE TABLE t (code varchar(10), name varchar(60))"));
        for (const char* c : {"A", "A'B", "B", "C", "C1"})
            conn.Execute(QStringLiteral("INSERT INTO t (code, name) VALUES (?, ?)"),
                         {QString::fromLatin1(c), u8("ชื่อ ") + QString::fromLatin1(c)});
        ASSERT_TRUE(gobjConnection().Open(connectionText()));
        m_answers.msgBox([this](const QString& prompt, MsgStyle, const QString&) {
            prompts << prompt;
            return MsgAnswer::Ok;
        });
        m_answers.errorWindow([this](frmErrDes& w) {
            errors << w.errModule() + QStringLiteral(": ") + w.errDescription();
            return int(ErrWindowDismiss);
        });
        DeleteSetting(kAppTitle, QStringLiteral("ReportOptions/Rep_Test_Codes"));
        m_savedAppPath = gs_apppath;
        gs_apppath = tempPath();
        d = new CodeDialog;
        d->runner().showViewer = [this](ReportViewer& v) {
            shown = v.document();
            caption = v.windowTitle();
        };
    }
    void TearDown() override {
        gs_apppath = m_savedAppPath;
        delete d;
        gobjConnection().Close();
        DbTest::TearDown();
    }
    QStringList codes() const {
        QStringList out;
        for (const DrawOp& op : shown.opsOf(QStringLiteral("txtCode"))) out << op.text;
        return out;
    }
    QString errorLog() const {
        QFile f(tempPath() + QStringLiteral("/Errlog/ProcessErr.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QString m_savedAppPath;
    CodeDialog* d = nullptr;
    ReportDocument shown;
    QString caption;
    QStringList prompts, errors;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

TEST_P(ReportDialogTest, RunsTheRangeToTheScreenWithTheFramesHeader) {
    d->codeBox(QStringLiteral("txtCode"), 0)->setText(QStringLiteral("A'B"));
    d->codeBox(QStringLiteral("txtCode"), 1)->setText(QStringLiteral("C"));
    d->cmdP2Screen->click();
    EXPECT_TRUE(d->lastRunDone()) << errors.join(u'\n').toStdString() << prompts.join(u'\n').toStdString();
    EXPECT_EQ(codes(), (QStringList{"A'B", "B", "C"}));
    EXPECT_EQ(caption, u8("รายงาน - รหัส"));
    const QStringList head = shown.texts(0);
    EXPECT_TRUE(head.contains(u8("จาก  รหัส A'B ถึง C"))) << head.join(u'|').toStdString();
    EXPECT_TRUE(head.contains(u8("รายงาน รหัส")));
    EXPECT_EQ(shown.opsOf(QStringLiteral("txtSumRec")).value(0).text, QStringLiteral("3"));

    d->codeBox(QStringLiteral("txtCode"), 0)->setText(QString());
    d->codeBox(QStringLiteral("txtCode"), 1)->setText(QString());
    d->cmdP2Screen->click();
    EXPECT_EQ(codes().size(), 5);
    EXPECT_TRUE(shown.texts(0).contains(u8("จาก  รหัส ทั้งหมด ")));
}

// The preview of a query's rows read for its first page, ">|" pressed as it opens: the last
// page is the one the report's whole run over the same query lays.
TEST_P(ReportDialogTest, TheLastPageOfAPreviewOfAQueryIsTheLastPageOfItsWholeRun) {
    conn.Execute(QStringLiteral("CREATE TABLE g (grp varchar(10), amount numeric(18,2))"));
    {
        Transaction tx(conn);
        const ReportRows rows = groupedRows(700);
        for (int i = 0; i < rows.count(); ++i)
            conn.Execute(QStringLiteral("INSERT INTO g (grp, amount) VALUES (?, ?)"),
                         {rows.value(i, 0), rows.value(i, 1)});
        tx.commit();
    }
    const ReportQuery q{QStringLiteral("SELECT grp, amount FROM g ORDER BY grp, amount"), {}};
    ReportParams p;
    BlankedSums whole(p);
    const ReportDocument laid = ReportEngine(whole, std::make_unique<QueryRows>(conn, q)).run();
    ASSERT_GT(laid.pageCount(), 10);
    BlankedSums r(p);
    ReportRunner runner(QStringLiteral("Rep_Test_Sums"), tempPath());
    runner.sliceRows = 50;
    bool moved = false;
    runner.showViewer = [&](ReportViewer& v) {
        ASSERT_TRUE(v.building());
        v.actLast->trigger();
        EXPECT_EQ(v.currentPage(), laid.pageCount() - 1);
        EXPECT_EQ(pageOps(v.document(), v.currentPage()), pageOps(laid, laid.pageCount() - 1));
        moved = true;
    };
    EXPECT_TRUE(runner.showReport(r, conn, q, OutputChoice{}, nullptr, QString()))
        << errors.join(u'\n').toStdString() << prompts.join(u'\n').toStdString();
    EXPECT_TRUE(moved);
}

TEST_P(ReportDialogTest, ARangeThatMatchesNothingSaysSoOnEveryOutput) {
    d->codeBox(QStringLiteral("txtCode"), 0)->setText(QStringLiteral("D"));
    d->codeBox(QStringLiteral("txtCode"), 1)->setText(QStringLiteral("Z"));
    bool viewed = false, askedPrinter = false;
    d->runner().showViewer = [&](ReportViewer&) { viewed = true; };
    d->runner().askPrinter = [&](QPrinter&) { return askedPrinter = true; };
    const QString file = QDir(tempPath()).filePath(QStringLiteral("none"));
    bool written = true;
    ReportDialog::setExportFileChooser(
        [&](QWidget*, const ReportDialog::ExportRun& run) { written = run(ExportKind::Text, file); });
    for (QPushButton* button : {d->cmdP2Screen, d->cmdP2Print, d->cmdExportFile}) {
        prompts.clear();
        button->click();
        EXPECT_FALSE(d->lastRunDone()) << button->objectName().toStdString();
        EXPECT_EQ(prompts, QStringList{kNothingToPrint}) << button->objectName().toStdString();
    }
    ReportDialog::setExportFileChooser(nullptr);
    EXPECT_FALSE(viewed);
    EXPECT_FALSE(askedPrinter);
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".TXT")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_P(ReportDialogTest, ExportsToTheChosenFileAndReportsFailures) {
    ScopedAnswers answering;
    const QString base = QDir(tempPath()).filePath(QStringLiteral("codes.txt"));
    answering.saveFile([&](const SaveFileRequest&) { return SaveFileAnswer{true, base, 1}; });  // PDF
    d->cmdExportFile->click();
    EXPECT_TRUE(QFile::exists(QDir(tempPath()).filePath(QStringLiteral("codes.PDF"))));
    EXPECT_EQ(d->cbFileType->currentIndex(), 0);
    EXPECT_EQ(prompts.value(0), u8("นำข้อมูลออก เสร็จเรียบร้อย.."));

    d->failLayout = true;
    d->cmdP2Screen->click();
    EXPECT_FALSE(d->lastRunDone());
    EXPECT_EQ(errors, QStringList{QStringLiteral("cmdPrint_click: layout failed")});

    d->failLayout = false;
    conn.Execute(QStringLiteral("DROP TABLE t"));
    d->cmdP2Screen->click();
    EXPECT_FALSE(d->lastRunDone());
    EXPECT_TRUE(prompts.last().startsWith(QStringLiteral("ShowReport : ")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Err in ShowReport"))) << errorLog().toStdString();
}

TEST_P(ReportDialogTest, AnInstalledExportWindowRunsTheExportAsOftenAsAsked) {
    const QString base = QDir(tempPath()).filePath(QStringLiteral("codes.x.txt"));
    QWidget* owner = nullptr;
    ReportDialog::setExportFileChooser([&](QWidget* dialog, const ReportDialog::ExportRun& run) {
        owner = dialog;
        EXPECT_TRUE(run(ExportKind::Text, base));
        EXPECT_TRUE(run(ExportKind::Pdf, base));
    });
    d->cmdExportFile->click();
    ReportDialog::setExportFileChooser(nullptr);
    EXPECT_EQ(owner, d);
    EXPECT_TRUE(d->opOutput[2]->isChecked());
    EXPECT_TRUE(QFile::exists(QDir(tempPath()).filePath(QStringLiteral("codes.TXT"))));
    EXPECT_TRUE(QFile::exists(QDir(tempPath()).filePath(QStringLiteral("codes.PDF"))));
    EXPECT_EQ(d->cbFileType->currentIndex(), 0);
    EXPECT_EQ(d->txtfilename->text(), base);
}

TEST_P(ReportDialogTest, OptionsGoIntoTheParametersAndAreRemembered) {
    auto* check = qobject_cast<QCheckBox*>(d->option(QStringLiteral("chkFlag")));
    ASSERT_TRUE(check);
    EXPECT_FALSE(d->params().option(QStringLiteral("chkFlag")).toBool());
    check->setChecked(true);
    EXPECT_TRUE(d->params().option(QStringLiteral("chkFlag")).toBool());
    d->cmdP2Screen->click();
    CodeDialog again;
    EXPECT_TRUE(qobject_cast<QCheckBox*>(again.option(QStringLiteral("chkFlag")))->isChecked());
}

namespace {
const ExportKind kEveryKind[] = {ExportKind::Pdf, ExportKind::Xlsx, ExportKind::Text, ExportKind::Rtf};
}

// A run to a file has one meter, titled as the program's boxes, from its first rows to the
// file's end; its cancel, clicked once the rows are done, keeps the file it was to replace and
// says nothing.
TEST_P(ReportDialogTest, AFileRunHasOneMeterToItsEndAndItsCancelKeepsTheEarlierFile) {
    QTemporaryDir folder;
    d->runner().sliceRows = 1;
    for (const ExportKind kind : kEveryKind)
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE(extensionOf(kind).toStdString() + (cancel ? " cancelled" : " whole"));
            const QString file = folder.filePath(QStringLiteral("codes") + extensionOf(kind));
            {
                QFile before(file);
                ASSERT_TRUE(before.open(QIODevice::WriteOnly));
                before.write("before");
            }
            prompts.clear();
            QSet<QProgressDialog*> meters;
            QStringList titles;
            bool clicked = false;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] {
                for (QProgressDialog* meter : d->findChildren<QProgressDialog*>()) {
                    meters << meter;
                    if (!titles.contains(meter->windowTitle())) titles << meter->windowTitle();
                    if (cancel && !clicked && meter->labelText() == kExportMeterText)
                        if (auto* button = meter->findChild<QPushButton*>()) {
                            button->click();
                            clicked = true;
                        }
                }
            });
            timer.start(0);
            bool done = !cancel;
            ReportDialog::setExportFileChooser(
                [&](QWidget*, const ReportDialog::ExportRun& run) { done = run(kind, file); });
            d->cmdExportFile->click();
            ReportDialog::setExportFileChooser(nullptr);
            timer.stop();
            EXPECT_EQ(meters.size(), 1);
            EXPECT_EQ(titles, QStringList{kAppTitle});
            EXPECT_EQ(clicked, cancel);
            EXPECT_EQ(done, !cancel);
            QFile after(file);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll() == "before", cancel);
            EXPECT_EQ(prompts, cancel ? QStringList() : QStringList{u8("นำข้อมูลออก เสร็จเรียบร้อย..")});
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
            QFile::remove(file);
        }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A folder the account may not write in is told in Thai, naming the folder, for every kind of
// file; nothing is written.
TEST_P(ReportDialogTest, AFolderTheAccountCannotWriteInIsToldInThai) {
    QTemporaryDir scratch;
    // Others may reach the folder, not write in it.
    QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString folder = scratch.filePath(QStringLiteral("shut"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::ExeOther);
    for (const ExportKind kind : kEveryKind) {
        SCOPED_TRACE(extensionOf(kind).toStdString());
        prompts.clear();
        bool done = true;
        ReportDialog::setExportFileChooser([&](QWidget*, const ReportDialog::ExportRun& run) {
            const UnprivilegedFileChecks asOther;
            done = run(kind, QDir(folder).filePath(QStringLiteral("codes")));
        });
        d->cmdExportFile->click();
        ReportDialog::setExportFileChooser(nullptr);
        EXPECT_FALSE(done);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].contains(u8("ไม่สามารถบันทึกแฟ้มลงในโฟลเดอร์ %1 ได้").arg(folder)))
            << prompts[0].toStdString();
        EXPECT_FALSE(prompts[0].contains(QStringLiteral("Permission denied"))) << prompts[0].toStdString();
        EXPECT_TRUE(QDir(folder).isEmpty());
    }
}

namespace {
// Another workstation's hold on the table t until released: on PostgreSQL the whole table,
// which reads wait for too; on SQLite the file's writer ready to commit, which readers wait for.
class TableHeld {
public:
    TableHeld(const QString& text, bool pg) : m_pg(pg) {
        if (!other.Open(text)) return;
        if (pg) {
            other.BeginTrans();
            other.Execute(QStringLiteral("LOCK TABLE t IN ACCESS EXCLUSIVE MODE"));
        } else {
            other.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        }
        m_held = true;
    }
    ~TableHeld() { release(); }
    TableHeld(const TableHeld&) = delete;
    TableHeld& operator=(const TableHeld&) = delete;
    bool held() const { return m_held; }
    void release() {
        if (!std::exchange(m_held, false)) return;
        try {
            if (m_pg)
                other.RollbackTrans();
            else
                other.Execute(QStringLiteral("ROLLBACK"));
        } catch (...) {}
    }
    Connection other;

private:
    bool m_pg;
    bool m_held = false;
};

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("missing");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}
}  // namespace

// An export whose query waits on another workstation's lock shows its meter while it waits,
// and the meter's cancel stops the statement there: nothing is told, the earlier file stays as
// it was with nothing beside it, and the next export runs whole.
TEST_P(ReportDialogTest, AnExportWaitingOnALockShowsItsMeterAndItsCancelStopsTheQuery) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("codes.TXT"));
    writeFile(file, "before");
    const qint64 pid = isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    TableHeld held(connectionText(), isPg());
    ASSERT_TRUE(held.held());
    bool clicked = false, whileWaiting = false;
    QElapsedTimer sinceCancel;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (clicked) return;
        for (QProgressDialog* meter : d->findChildren<QProgressDialog*>())
            if (meter->isVisible()) {
                whileWaiting = !isPg() || waitsOnALock(held.other, pid);
                sinceCancel.start();
                meter->cancel();
                clicked = true;
            }
    });
    timer.start(20);
    bool done = true;
    ReportDialog::setExportFileChooser(
        [&](QWidget*, const ReportDialog::ExportRun& run) { done = run(ExportKind::Text, file); });
    d->cmdExportFile->click();
    const qint64 cancelMs = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
    timer.stop();
    std::printf("the cancel stopped the waiting query in %lld ms\n", cancelMs);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(whileWaiting);
    EXPECT_FALSE(done);
    // Stopped at the click, not waited out (a wait past its limit is told).
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'\n').toStdString();
    if (isPg()) {
        EXPECT_FALSE(waitsOnALock(held.other, pid));
    }
    EXPECT_EQ(fileText(file), QStringLiteral("before"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("codes.TXT")});

    held.release();
    d->cmdExportFile->click();
    ReportDialog::setExportFileChooser(nullptr);
    EXPECT_TRUE(done);
    EXPECT_TRUE(fileText(file).contains(QStringLiteral("A'B")));
    EXPECT_EQ(prompts, QStringList{u8("นำข้อมูลออก เสร็จเรียบร้อย..")});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// An export or print whose query gives its first row only after one long step of the
// engine's, which calls nothing back meanwhile (SQLite's sort of every row before the first
// one; here a function of the query held until the window's events let it go, on the server
// a lock the query waits for): the window's events run through that step, so that its meter
// shows and its cancel is taken there, and the run is whole once the step is done, or nothing
// is written when cancelled.
TEST_P(ReportDialogTest, AnExportOrPrintWhoseFirstRowTakesOneLongStepKeepsTheWindowsEvents) {
    conn.Execute(QStringLiteral("ALTER TABLE t RENAME TO t_rows"));
    std::atomic<bool> held{false}, released{false}, releasedInTime{false};
    std::optional<sqlitefunctions::ValueFunction> hold;
    std::optional<Connection> other;
    if (isPg()) {
        conn.Execute(
            QStringLiteral("CREATE VIEW t AS SELECT code, name FROM t_rows "
                           "WHERE (SELECT count(*) FROM (SELECT pg_advisory_xact_lock(4242)) x) = 1"));
        other.emplace();
        ASSERT_TRUE(other->Open(connectionText()));
    } else {
        // The first row's value held before the rows are sorted, until let go, ten seconds at
        // most: what the step does in the engine's own time.
        conn.Execute(
            QStringLiteral("CREATE VIEW t AS SELECT code, name FROM t_rows WHERE value_rule(0, code) IS NOT NULL"));
        hold.emplace(gobjConnection().database(), [&](int, const QByteArray* value) {
            held = true;
            for (int i = 0; i < 1000 && !released; ++i) QThread::msleep(10);
            if (released) releasedInTime = true;
            return QVariant(QString::fromUtf8(*value));
        });
    }
    const qint64 pid = isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("codes.TXT"));
    const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
    d->runner().askPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    struct Case {
        const char* what;
        bool print;
        bool cancel;
    };
    for (const Case c : {Case{"exported", false, false}, Case{"exported, cancelled in the step", false, true},
                         Case{"printed", true, false}}) {
        SCOPED_TRACE(c.what);
        writeFile(file, "before");
        held = false;
        released = false;
        releasedInTime = false;
        prompts.clear();
        if (other) other->Execute(QStringLiteral("SELECT pg_advisory_lock(4242)"));
        bool cancelled = false;
        // Let go by the window's events while the step runs, or after the run.
        const auto letGo = [&] {
            released = true;
            if (other) other->Execute(QStringLiteral("SELECT pg_advisory_unlock(4242)"));
        };
        // On the server, the window's events found the query waiting (SQLite's function tells
        // its own let go in time).
        bool waitSeen = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (released || !(isPg() ? waitsOnALock(*other, pid) : bool(held))) return;
            waitSeen = true;
            if (!c.cancel) {
                letGo();
                return;
            }
            for (QProgressDialog* meter : d->findChildren<QProgressDialog*>())
                if (meter->isVisible() && !cancelled) {
                    meter->cancel();
                    cancelled = true;
                    return;
                }
            if (cancelled) letGo();
        });
        timer.start(20);
        bool done = !c.cancel;
        ReportDialog::setExportFileChooser(
            [&](QWidget*, const ReportDialog::ExportRun& run) { done = run(ExportKind::Text, file); });
        (c.print ? d->cmdP2Print : d->cmdExportFile)->click();
        timer.stop();
        if (!released) letGo();
        EXPECT_TRUE(isPg() ? waitSeen : bool(releasedInTime));
        EXPECT_EQ(cancelled, c.cancel);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        if (c.print) {
            EXPECT_TRUE(QFileInfo(printed).size() > 0);
            continue;
        }
        EXPECT_EQ(done, !c.cancel);
        if (c.cancel) {
            EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'\n').toStdString();
            EXPECT_EQ(fileText(file), QStringLiteral("before"));
        } else {
            EXPECT_EQ(prompts, QStringList{u8("นำข้อมูลออก เสร็จเรียบร้อย..")});
            EXPECT_TRUE(fileText(file).contains(QStringLiteral("A'B")));
        }
    }
    ReportDialog::setExportFileChooser(nullptr);
}

// Each failure of an export the user can act on is told in Thai as the export it stopped:
// neither the runner's "ShowReport : number," nor the system's or the server's English; the
// file it was to replace stays as it was.
TEST_P(ReportDialogTest, AnExportsFailuresAreToldPlainlyInThai) {
    QTemporaryDir reachable(reachableTempFolder() + QStringLiteral("/told.XXXXXX"));
    QFile::setPermissions(reachable.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString shut = reachable.filePath(QStringLiteral("shut"));
    ASSERT_TRUE(QDir().mkpath(shut));
    QFile::setPermissions(shut, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::ExeOther);
    // A folder every account writes in, each keeping its own files (the sticky bit), holding
    // a file of this account's.
    const QString shared = reachable.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    const QString others = QDir(shared).filePath(QStringLiteral("codes.TXT"));
    writeFile(others, "before");
    ::chmod(QFile::encodeName(others).constData(), 0666);
    const QString missing = reachable.filePath(QStringLiteral("no such folder"));

    std::unique_ptr<TableHeld> held;
    const qint64 pid = isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    QTimer ender;  // ends the session once its query waits
    QObject::connect(&ender, &QTimer::timeout, [&] {
        if (held && pid > 0 && waitsOnALock(held->other, pid)) {
            held->other.Execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
            ender.stop();
        }
    });
    struct Case {
        const char* what;
        QString path;
        QString told;
        bool asOther = false;  // the account's rights are another's (a root run's)
        bool lockHeld = false;
        bool sessionEnds = false;
    };
    const Case cases[] = {
        {"a folder not there", QDir(missing).filePath(QStringLiteral("codes")),
         u8("ไม่พบโฟลเดอร์ %1\nโปรดตรวจสอบที่อยู่ของแฟ้มแล้วลองใหม่อีกครั้ง..").arg(missing)},
        {"a folder the account may not write in", QDir(shut).filePath(QStringLiteral("codes")),
         u8("ไม่สามารถบันทึกแฟ้มลงในโฟลเดอร์ %1 ได้\nผู้ใช้นี้ไม่มีสิทธิ์เขียนแฟ้มในโฟลเดอร์นี้ โปรดเลือกโฟลเดอร์อื่น..").arg(shut), true},
        {"another account's file in a shared folder", others,
         u8("ไม่สามารถบันทึกทับแฟ้ม %1 ได้\nแฟ้มนี้เป็นของผู้ใช้อื่นหรือผู้ใช้นี้ไม่มีสิทธิ์เปลี่ยนแฟ้มนี้ "
            "โปรดใช้ชื่อแฟ้มอื่นหรือเลือกโฟลเดอร์อื่น..")
             .arg(others),
         true},
        {"another workstation's lock held past the wait", others,
         u8("เครื่องอื่นกำลังบันทึกข้อมูลที่ต้องใช้อยู่ ยังไม่ได้นำข้อมูลออก แฟ้มเดิมยังคงอยู่ "
            "โปรดรอสักครู่แล้วลองใหม่อีกครั้ง.."),
         false, true},
        {"the server's session ended while the query waits", others,
         u8("การเชื่อมต่อกับเครื่องแม่ข่ายฐานข้อมูลขาดไป ยังไม่ได้นำข้อมูลออก แฟ้มเดิมยังคงอยู่ "
            "โปรแกรมจะเชื่อมต่อใหม่เมื่อทำงานครั้งต่อไป โปรดลองใหม่อีกครั้ง.."),
         false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asOther && c.path == others && ::geteuid() != 0) continue;  // another account's file needs a root run
        if (c.sessionEnds && !isPg()) continue;  // only a server's session ends under the program
        prompts.clear();
        errors.clear();
        if (c.lockHeld) {
            held = std::make_unique<TableHeld>(connectionText(), isPg());
            ASSERT_TRUE(held->held());
            if (!c.sessionEnds) gobjConnection().setLockTimeout(300);
            if (c.sessionEnds) ender.start(20);
        }
        bool done = true;
        ReportDialog::setExportFileChooser([&](QWidget*, const ReportDialog::ExportRun& run) {
            std::optional<UnprivilegedFileChecks> asOther;
            if (c.asOther) asOther.emplace();
            done = run(ExportKind::Text, c.path);
        });
        d->cmdExportFile->click();
        ReportDialog::setExportFileChooser(nullptr);
        ender.stop();
        held.reset();
        if (c.lockHeld && !c.sessionEnds) gobjConnection().setLockTimeout(0);
        EXPECT_FALSE(done);
        EXPECT_EQ(prompts, QStringList{c.told}) << prompts.join(u'\n').toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(fileText(others), QStringLiteral("before"));
        EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("codes.TXT")});
    }
}

INSTANTIATE_DB_TEST(ReportDialogTest);

TEST_F(ReportViewerTest, PrintsThroughThePrinterItIsGiven) {
    ReportViewer v(pagesDocument(60));
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    v.askPrinter = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    v.actPrint->trigger();
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    const QString cancelled = dir.filePath(QStringLiteral("never.pdf"));
    v.askPrinter = [&](QPrinter& p) {
        p.setOutputFileName(cancelled);
        return false;
    };
    v.actPrint->trigger();
    EXPECT_FALSE(QFile::exists(cancelled));
}

TEST_F(ReportViewerTest, ALongRunShowsItsMeterAndStopsOnCancel) {
    ReportRunner runner(QStringLiteral("Rep_Test"), dir.path());
    runner.sliceRows = 10;
    QWidget parent;
    ReportParams p;
    CodeList r(p);
    ReportRows data({QStringLiteral("code"), QStringLiteral("name")});
    for (int i = 0; i < 3000; ++i) data.append({QString::number(i), QStringLiteral("n")});
    int slicesSeen = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++slicesSeen < 3) return;
        for (QProgressDialog* meter : parent.findChildren<QProgressDialog*>()) meter->cancel();
    });
    timer.start(0);
    const std::optional<ReportDocument> doc = runner.build(r, data, &parent);
    EXPECT_FALSE(doc.has_value());
    EXPECT_GE(slicesSeen, 3);

    timer.stop();
    const std::optional<ReportDocument> whole = runner.build(r, data, &parent);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->opsOf(QStringLiteral("txtCode")).size(), 3000);
}

// A summed column's sums stand under it in every counted group's footer and the report
// footer, or in the report footer only; an empty amount counts as 0; an unbound column
// sums the values the layout gave it.
TEST_F(ReportViewerTest, SummedColumnsPrintTheirGroupAndReportSums) {
    ReportParams p;
    SummedList r(p);
    ReportRows data({QStringLiteral("grp"), QStringLiteral("amount")});
    auto amount = [](const char* text) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(text))); };
    data.append({QStringLiteral("A"), amount("10.50")});
    data.append({QStringLiteral("A"), QVariant()});
    data.append({QStringLiteral("A"), amount("0.25")});
    data.append({QStringLiteral("B"), amount("-3.25")});
    const ReportDocument doc = ReportEngine(r, data).run();
    auto texts = [&](const char* item) {
        QStringList out;
        for (const DrawOp& op : doc.opsOf(QLatin1String(item))) out << op.text;
        return out;
    };
    EXPECT_EQ(texts("txtSumAmount"), (QStringList{"10.75", "(3.25)"}));
    EXPECT_EQ(texts("txtGrandAmount"), (QStringList{"7.50"}));
    EXPECT_EQ(texts("txtSumTwice"), (QStringList{"21.50", "(6.50)"}));
    EXPECT_EQ(texts("txtGrandTwice"), (QStringList{"15.00"}));
    EXPECT_TRUE(texts("txtSumOnce").isEmpty());
    EXPECT_EQ(texts("txtGrandOnce"), (QStringList{"7.50"}));
    const Item* grand = r.layout.reportFooter.find(QStringLiteral("txtGrandTwice"));
    const Item* column = r.layout.detail.find(QStringLiteral("txtTwice"));
    ASSERT_TRUE(grand && column);
    EXPECT_DOUBLE_EQ(grand->rect.left(), column->rect.left());
    EXPECT_EQ(grand->align, Align::Right);
}

TEST_F(ReportViewerTest, LayoutMarginsComeFromTheMarginFileAtReportStart) {
    const QString file = dir.filePath(QStringLiteral("margin.ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SYS]\r\nDsr_Test_Codes=1440,1000\r\n");
    f.close();
    const QString saved = gs_marginpath;
    gs_marginpath = file;
    const ReportDocument doc = pagesDocument(3);
    gs_marginpath = saved;
    EXPECT_EQ(doc.margins.top, 1440);
    EXPECT_EQ(doc.margins.left, 1000);
    EXPECT_DOUBLE_EQ(doc.opsOf(QStringLiteral("txtCode")).value(0).rect.left(), 1000 + ListingFrame::kLeft);
}
