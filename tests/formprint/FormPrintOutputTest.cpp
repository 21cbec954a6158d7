// The outputs of a print job: a rendered page against the drawing commands recorded for
// it, the PDF file (page sizes and text) and the preview window.
#include "core/Cp874.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "formprint/CurrentPrinter.h"
#include "formprint/FormPrintJob.h"
#include "formprint/FormPrintOutput.h"
#include "formprint/frmFormPrint.h"
#include "support/MarkInk.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace formprint;

namespace {

// Supplies rows whose contents follow from their index, so a test can work out the printed text:
// row index 4 prints "รายการที่ 5" and 1000 * 5, which the template's number format shows as
// 5,000.00. The slots filled here (T1, T11, N1) are the ones that writeTemplate's fields refer to.
class Rows : public PrintSource {
public:
    explicit Rows(int rows) : m_rows(rows) {}
    QString name() const override { return QStringLiteral("Rows"); }
    void fillHeader(PrintSlots& v) override { v.t[1] = QStringLiteral("บริษัท ตัวอย่าง จำกัด"); }
    int rowCount() const override { return m_rows; }
    void fillRow(int row, PrintSlots& v) override {
        v.t[11] = QStringLiteral("รายการที่ %1").arg(row + 1);
        v.n[1] = Decimal(1000 * (row + 1));
    }

private:
    int m_rows;
};

class FormPrintOutputTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // Writes a small form into the test's folder and returns its path. The rows argument sets how
    // many detail rows fit on a page: 25 source rows with 10 per page make 3 pages, and 5 rows
    // with 3 per page make 2. The expected counts and coordinates in the tests come from these
    // lines, so a change here has to be carried over to them.
    QString writeTemplate(const QString& name, const QString& paper, int rows) {
        const QStringList lines = {
            QStringLiteral("Output test"),
            QStringLiteral("[HEADER]"),
            QStringLiteral(".PAPERSIZE %1,%2,100").arg(paper).arg(rows),
            QStringLiteral(".FONT \"Garuda\",LEFT,12,B"),
            QStringLiteral(".PSET 0,600"),
            QStringLiteral("T 700,{{&T1}}"),
            QStringLiteral(".FONT \"Garuda\",RIGHT,10"),
            QStringLiteral(".FONTCOLOR BLUE,WHITE"),
            QStringLiteral(".PSET 11000,300"),
            QStringLiteral(".TEXT \"หน้า \"{{PAGE}}"),
            QStringLiteral(".STYLELINE DASH,2"),
            QStringLiteral(".BOX 500,1000,11000,1400,RED,X"),
            QStringLiteral(".STYLELINE SOLID,1"),
            QStringLiteral(".LINE 500,1500,11000,1500,GREEN"),
            QStringLiteral(".FONTCOLOR BLACK,WHITE"),
            QStringLiteral(".FONT \"Garuda\",LEFT,10"),
            QStringLiteral(".PSET 0,1600"),
            QStringLiteral("[DETAIL]"),
            QStringLiteral(".PSET 0,1700"),
            QStringLiteral("T 700,{{&T11}}"),
            QStringLiteral(".FONT \"Garuda\",RIGHT,10"),
            QStringLiteral("N 6000,{{&N1,\"#,##0.00\",14}}"),
            QStringLiteral(".FONT \"Garuda\",LEFT,10"),
            QStringLiteral("# x"),
            QStringLiteral("[FOOTER]"),
        };
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and so cannot
        // be used in a function that returns a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The text is stored as code page 874 bytes with CRLF line ends, the last line included.
        // The QFile is local, so it is flushed and closed on return, before the caller hands the
        // path to a job.
        f.write(Cp874::fromUnicode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return path;
    }

    // Runs a command line tool to its end and returns its standard output as UTF-8. A tool that
    // cannot start, or takes over 30 seconds, gives an empty string, which then fails the caller's
    // text checks. The exit code and the error output are not looked at.
    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(30000)) return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // gtest builds a new fixture for each test, so each test has its own folder, deleted with its
    // files at the end. That is why several tests can use the same template name.
    QTemporaryDir dir;
};

// sendEvent delivers the key at once instead of queueing it, so the window has already reacted
// when this returns and the caller can check its state on the next line. The event stays owned by
// this function.
void press(QWidget& w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// The test's own reading of the recorded commands, drawn with plain QPainter calls.
QImage replay(const PrintedPage& page, double dpi) {
    // Coordinates in the recorded commands are twips, 1440 to the inch. At 72 dpi the scale is
    // 0.05: a page 8.27 inches wide is 11908.8 twips, or 595.44 pixels, rounded up to 596 so that
    // no part of the page is cut off.
    const QSizeF twips = page.pageSize.size(QPageSize::Inch) * 1440;
    const double scale = dpi / 1440;
    QImage image(int(std::ceil(twips.width() * scale)), int(std::ceil(twips.height() * scale)), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so without the fill the comparison with the
    // rendered page would be meaningless.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    // The order of the commands matters, since later ones paint over earlier ones. A command that
    // is neither a line nor a text draws nothing here.
    for (const PageOp& op : page.ops) {
        if (op.kind == PageOp::Kind::Line) {
            p.setPen(QPen(op.color, op.penWidth, op.penStyle));
            p.drawLine(op.from, op.to);
        } else if (op.kind == PageOp::Kind::Text) {
            QFont f(op.font.family);
            // The painter is scaled to twips, so the font needs its height in twips too: a point
            // is 20 twips, and 12 points become 240 units, which is 12 pixels at 72 dpi. A pixel
            // size is a whole number, hence the rounding.
            f.setPixelSize(int(std::lround(op.font.pointSize * 20)));
            f.setBold(op.font.bold);
            f.setItalic(op.font.italic);
            f.setUnderline(op.font.underline);
            f.setStrikeOut(op.font.strikeOut);
            f.setHintingPreference(QFont::PreferNoHinting);
            p.setFont(f);
            p.setPen(op.color);
            // A recorded text position is the top of the line, while drawText takes the baseline,
            // so the font's ascent is added. Without it the text would sit too high.
            p.drawText(op.from + QPointF(0, QFontMetricsF(f).ascent()), op.text);
        }
    }
    return image;
}

TEST_F(FormPrintOutputTest, ARenderedPageIsExactlyItsRecordedCommands) {
    Rows source(3);
    FormPrintJob job(writeTemplate(QStringLiteral("OUT.VOU"), QStringLiteral("A4"), 10), &source);
    PageList recorded;
    ASSERT_TRUE(job.run(recorded));
    ASSERT_EQ(recorded.pages.size(), 1);
    const PrintedPage& page = recorded.pages[0];
    int texts = 0, lines = 0;
    // Counts everything that is not a text as a line, so a command of any further kind would show
    // up in the line count.
    for (const PageOp& op : page.ops) (op.kind == PageOp::Kind::Text ? texts : lines)++;
    // Two header texts (T1 and the page number) plus a name and an amount for each of the 3 rows.
    EXPECT_EQ(texts, 2 + 3 * 2);
    // The box is recorded as four separate edges, and the .LINE command adds the fifth.
    EXPECT_EQ(lines, 5);
    const QImage rendered = renderPageImage(page, 72);
    const QImage expected = replay(page, 72);
    // The sizes are compared first, so that a rounding difference is reported as such and not just
    // as unequal pictures. The next check then asks for equality pixel by pixel, with no
    // tolerance.
    ASSERT_EQ(rendered.size(), expected.size());
    EXPECT_TRUE(rendered == expected);
    // Something was drawn: the red box's top edge crosses the page.
    EXPECT_NE(rendered.pixelColor(int(5000 * 72 / 1440.0), int(1000 * 72 / 1440.0)), QColor(Qt::white));
}

TEST_F(FormPrintOutputTest, PdfPagesTakeTheTemplatePaperAndHoldTheTexts) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    Rows source(5);
    FormPrintJob job(writeTemplate(QStringLiteral("HALF.VOU"), QStringLiteral("LETTER/2"), 3), &source);
    const QString pdf = dir.path() + QStringLiteral("/half.pdf");
    ASSERT_TRUE(printToPdf(job, pdf));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // 5 rows at 3 to a page need a second page.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << info.toStdString();
    // 215.9 by 139.7 mm is 612 by 396 points.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+612(\\.\\d+)? x 396"))))
        << info.toStdString();
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // The strings come from different places: the header, the last row's name and amount, the page
    // number of page 2, and a "continued on next page" note that the template does not contain, so
    // the printing code has to add it.
    for (const QString& s : {QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("รายการที่ 5"),
                             QStringLiteral("5,000.00"), QStringLiteral("หน้า 2"), QStringLiteral("ต่อหน้าถัดไป")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
}

// Thai with tone marks over short letters, over upper vowels and beside sara am, read back
// from the PDF file and from the current printer writing a PDF.
TEST_F(FormPrintOutputTest, PdfTextKeepsTheThaiToneMarks) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    class Words : public PrintSource {
    public:
        QString name() const override { return QStringLiteral("Words"); }
        void fillHeader(PrintSlots& v) override { v.t[1] = QStringLiteral("(ห้าร้อยบาทถ้วน)"); }
        int rowCount() const override { return int(words.size()); }
        void fillRow(int row, PrintSlots& v) override {
            v.t[11] = words[row];
            v.n[1] = Decimal(500);
        }
        // Both the source of the printed rows and the list of expected strings below, so a word
        // added here is printed and checked without further changes.
        const QStringList words = {QStringLiteral("ที่"), QStringLiteral("น้ำ"), QStringLiteral("ค่าใช้จ่ายเบ็ดเตล็ด"),
                                   QStringLiteral("ญี่ปุ่น ก๊าซ ปั๊ม")};
    } source;
    FormPrintJob job(writeTemplate(QStringLiteral("THAI.VOU"), QStringLiteral("A4"), 10), &source);
    const QString file = dir.path() + QStringLiteral("/thai.pdf");
    ASSERT_TRUE(printToPdf(job, file));
    const QString printed = dir.path() + QStringLiteral("/printed.pdf");
    currentPrinter().setOutputFormat(QPrinter::PdfFormat);
    currentPrinter().setOutputFileName(printed);
    ASSERT_TRUE(printToPrinter(job));
    // The printer object is shared by the tests, so the file name is cleared to keep a later print
    // from going to this test's folder.
    currentPrinter().setOutputFileName(QString());
    for (const QString& pdf : {file, printed}) {
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const QString& s : QStringList{QStringLiteral("(ห้าร้อยบาทถ้วน)")} + source.words)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    }
}

// A PDF page shows each tone mark over its letter, placed as the font shapes it, and its
// text reads back as written.
TEST_F(FormPrintOutputTest, PdfPageShowsTheToneMarkOverItsLetter) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) GTEST_SKIP() << "no pdftoppm";
    // Prints one text alone on a page, checks that it reads back, and returns the picture of the
    // page's corner. Each call overwrites mark.pdf, so the picture has to be taken before the call
    // returns; the comparison below makes two calls in one expression.
    auto printed = [&](const QString& text) {
        PrintedPage page;
        PageOp op;
        op.from = QPointF(200, 200);
        op.text = text;
        op.font.pointSize = 48;
        page.ops << op;
        const QString pdf = dir.path() + QStringLiteral("/mark.pdf");
        {
            // The inner scope ends the sink first and then the writer, so the PDF is complete on
            // disk before the tools open it.
            QPdfWriter writer(pdf);
            PainterSink sink(&writer);
            sink.addPage(page);
            sink.finish();
        }
        // Trimmed because pdftotext ends its output with a line end and a form feed.
        EXPECT_EQ(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).trimmed(), text);
        return markink::pageCorner(pdf);
    };
    // Each pair is the same letter without and with its tone mark, so the two pictures differ by
    // the mark. An empty answer from markOffLetter is the passing one; any other text appears in
    // the failure message.
    for (const auto& [letter, marked] : {std::pair{u"ร", u"ร้"}, {u"ผู", u"ผู้"}, {u"ห", u"ห้"}, {u"ม", u"ม่"}})
        EXPECT_EQ(markink::markOffLetter(printed(QString::fromUtf16(letter)), printed(QString::fromUtf16(marked))), "")
            << QString::fromUtf16(marked).toStdString();
}

TEST_F(FormPrintOutputTest, PrintingGoesToTheCurrentPrinter) {
    Rows source(2);
    FormPrintJob job(writeTemplate(QStringLiteral("P.VOU"), QStringLiteral("A4"), 10), &source);
    const QString out = dir.path() + QStringLiteral("/printer.pdf");
    currentPrinter().setOutputFormat(QPrinter::PdfFormat);
    currentPrinter().setOutputFileName(out);
    ASSERT_TRUE(printToPrinter(job));
    // QFileInfo gives size 0 for a file that does not exist, so this one check covers both a
    // missing and an empty file.
    EXPECT_GT(QFileInfo(out).size(), 0);
    currentPrinter().setOutputFileName(QString());
}

// At the size it opens at, the preview's toolbar shows every one of its buttons, the page
// number among them, with no overflow mark at its end.
TEST_F(FormPrintOutputTest, PreviewToolbarFitsItsWindow) {
    Rows source(25);
    FormPrintJob job(writeTemplate(QStringLiteral("T.VOU"), QStringLiteral("A4"), 10), &source);
    // A stored setting can hide the toolbar, and the preview test below does store one, so it is
    // removed to start from the default.
    DeleteSetting(kAppTitle, QStringLiteral("TOOLBAR"));
    frmFormPrint w(job);
    w.uf_Print2Screen();
    w.show();
    // Lets the pending show and layout events run; before that the buttons do not have their final
    // geometry.
    QApplication::processEvents();
    EXPECT_LE(w.Toolbar1->sizeHint().width(), w.Toolbar1->width());
    for (QAction* a : w.Toolbar1->actions()) {
        if (a->isSeparator()) continue;
        QWidget* shown = w.Toolbar1->widgetForAction(a);
        ASSERT_NE(shown, nullptr) << a->text().toStdString();
        EXPECT_TRUE(shown->isVisible()) << a->text().toStdString();
        EXPECT_LE(shown->geometry().right(), w.Toolbar1->contentsRect().right()) << a->text().toStdString();
    }
    for (QToolButton* b : w.Toolbar1->findChildren<QToolButton*>()) {
        // Qt's own overflow button, which a toolbar shows when its actions do not fit. It is found
        // by its internal object name and may exist while hidden, so its visibility is tested and
        // not its presence.
        if (b->objectName() == QLatin1String("qt_toolbar_ext_button")) {
            EXPECT_FALSE(b->isVisible());
        }
    }
    w.close();
}

// The preview's "บันทึก PDF", of an installed program, proposes the folder this account's
// exports went to last (its home at first, never the folder the program was started from),
// and the folder it saved into becomes that folder.
TEST_F(FormPrintOutputTest, ThePreviewsPdfProposesTheAccountsLastExportFolder) {
    ScopedAnswers answering;
    QTemporaryDir root, home, chosen;
    ASSERT_TRUE(root.isValid() && home.isValid() && chosen.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    // The home folder is taken from HOME, so an empty temporary one makes the first proposal
    // predictable. The variable belongs to the whole process and is put back at the end.
    qputenv("HOME", QFile::encodeName(home.path()));
    QDir().mkpath(root.path() + QStringLiteral("/usr/lib/sumvera"));
    setProgramFolder(root.path() + QStringLiteral("/usr/lib/sumvera"));
    DeleteSetting(kAppTitle, QStringLiteral("ExportList"));
    QStringList proposed;
    const QString pdf = chosen.path() + QStringLiteral("/form.pdf");
    answering.saveFile([&](const SaveFileRequest& r) {
        // The folder is recorded before the answer is chosen, so the size is 1 during the first
        // save, which gets form.pdf, and 2 during the second, which gets again.pdf.
        proposed << r.initialFolder;
        return SaveFileAnswer{true, proposed.size() == 1 ? pdf : chosen.path() + QStringLiteral("/again.pdf"), 1};
    });
    {
        Rows source(2);
        FormPrintJob job(writeTemplate(QStringLiteral("P.VOU"), QStringLiteral("A4"), 10), &source);
        frmFormPrint w(job);
        w.uf_Print2Screen();
        w.actPdf->trigger();
        EXPECT_GT(QFileInfo(pdf).size(), 0);
        w.actPdf->trigger();
    }
    // The first save had no remembered folder and was offered the home; the second was offered the
    // folder that the first one saved into.
    EXPECT_EQ(proposed, (QStringList{home.path(), chosen.path()}));
    DeleteSetting(kAppTitle, QStringLiteral("ExportList"));
    setProgramFolder(QString());
    qputenv("HOME", oldHome);
}

// A build's preview "บันทึก PDF" proposes the folder a report was last exported to (the
// program's folder only before any), and a name typed there without ".pdf" is saved with it.
TEST_F(FormPrintOutputTest, ABuildsPreviewPdfProposesTheLastExportFolderAndSavesAPdf) {
    ScopedAnswers answering;
    QTemporaryDir program, exported;
    ASSERT_TRUE(program.isValid() && exported.isValid());
    setProgramFolder(program.path());
    DeleteSetting(kAppTitle, QStringLiteral("ExportList"));
    // Takes the path of an exported file and remembers its folder. The file itself is never
    // created here.
    keepExportFolder(exported.path() + QStringLiteral("/trial.PDF"));
    QStringList proposed;
    answering.saveFile([&](const SaveFileRequest& r) {
        proposed << r.initialFolder;
        return SaveFileAnswer{true, exported.path() + QStringLiteral("/form"), 1};
    });
    {
        Rows source(2);
        FormPrintJob job(writeTemplate(QStringLiteral("P.VOU"), QStringLiteral("A4"), 10), &source);
        frmFormPrint w(job);
        w.uf_Print2Screen();
        w.actPdf->trigger();
    }
    EXPECT_EQ(proposed, QStringList{exported.path()});
    EXPECT_GT(QFileInfo(exported.path() + QStringLiteral("/form.pdf")).size(), 0);
    // The suffix is part of the name written to, so no second file is left under the bare name.
    EXPECT_FALSE(QFileInfo::exists(exported.path() + QStringLiteral("/form")));
    DeleteSetting(kAppTitle, QStringLiteral("ExportList"));
    setProgramFolder(QString());
}

TEST_F(FormPrintOutputTest, PreviewWindowPagesZoomsPrintsAndCloses) {
    ScopedAnswers answering;
    Rows source(25);
    FormPrintJob job(writeTemplate(QStringLiteral("W.VOU"), QStringLiteral("A4"), 10), &source);
    DeleteSetting(kAppTitle, QStringLiteral("TOOLBAR"));
    // Collects each notification, so comparing the whole list checks the value and also that it
    // came exactly once.
    QVector<bool> told;
    {
        frmFormPrint w(job);
        w.setNotify([&](bool printed) { told << printed; });
        EXPECT_TRUE(w.mnuTools->isChecked());  // no setting: the toolbar shows
        w.uf_Print2Screen();
        // 25 rows at 10 to a page. Page indexes start at 0 while the label counts from 1, so the
        // last page is index 2 and reads "3 / 3".
        EXPECT_EQ(w.pageCount(), 3);
        EXPECT_EQ(w.currentPage(), 0);
        EXPECT_FALSE(w.actPrevious->isEnabled());
        press(w, Qt::Key_Return);
        EXPECT_EQ(w.currentPage(), 1);
        w.actLast->trigger();
        EXPECT_EQ(w.currentPage(), 2);
        EXPECT_FALSE(w.actNext->isEnabled());
        EXPECT_TRUE(w.lblPage->text().contains(QStringLiteral("3 / 3")));
        const QString pdf = dir.path() + QStringLiteral("/window.pdf");
        EXPECT_TRUE(w.printToPdfFile(pdf));
        EXPECT_GT(QFileInfo(pdf).size(), 0);
        const int width = w.Picture1->width();
        w.actZoomIn->trigger();
        EXPECT_GT(w.Picture1->width(), width);
        // Hiding the toolbar is remembered.
        w.mnuTools->trigger();
        // This window is never shown, so isVisible would be false in any case. isVisibleTo asks
        // whether the toolbar would appear if the window did.
        EXPECT_FALSE(w.Toolbar1->isVisibleTo(&w));
        // Escape closes without printing.
        press(w, Qt::Key_Escape);
    }
    // Checked after the window is destroyed, so a second notification from its destructor would be
    // caught too.
    EXPECT_EQ(told, QVector<bool>{false});
    told.clear();
    {
        frmFormPrint w(job);
        w.setNotify([&](bool printed) { told << printed; });
        // A second window picks up the hidden state that the first one stored. The trigger that
        // follows turns the toolbar on again.
        EXPECT_FALSE(w.mnuTools->isChecked());
        w.mnuTools->trigger();
        w.actClose->trigger();
    }
    EXPECT_EQ(told, QVector<bool>{false});  // told once
    told.clear();
    {
        frmFormPrint w(job);
        w.setNotify([&](bool printed) { told << printed; });
        w.show();
        w.close();  // the window's own close button
    }
    EXPECT_EQ(told, QVector<bool>{false});
    // Print: a No keeps the preview; a Yes tells the form and prints.
    const QString out = dir.path() + QStringLiteral("/fromPreview.pdf");
    currentPrinter().setOutputFormat(QPrinter::PdfFormat);
    currentPrinter().setOutputFileName(out);
    MsgAnswer answer = MsgAnswer::No;
    // The handler holds a reference to answer, so changing the variable later changes the reply to
    // the next message box without a new handler.
    answering.msgBox([&](const QString&, MsgStyle, const QString&) { return answer; });
    told.clear();
    {
        frmFormPrint w(job);
        w.setNotify([&](bool printed) { told << printed; });
        w.uf_Print2Screen();
        w.actPrint->trigger();
        // After a No, nothing was reported and no file was written, and the same window can still
        // be asked to print again.
        EXPECT_TRUE(told.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(out));
        answer = MsgAnswer::Yes;
        w.actPrint->trigger();
        EXPECT_EQ(told, QVector<bool>{true});
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    }
    // Removes the handler, which refers to a local variable of this test.
    answering.msgBox(nullptr);
    EXPECT_GT(QFileInfo(out).size(), 0);
    currentPrinter().setOutputFileName(QString());
}

}  // namespace
