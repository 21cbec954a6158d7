// Address labels: the address arrangement as a table of cases, and the two label dialogs
// opened from their menus on both engines: labels two across, the patterns' paper and
// margins, the frame, the salutation, and the settings kept after a screen run only.
#include "core/Maincode.h"
#include "core/UserSettings.h"
#include "core/Utf8.h"
#include "reportengine/PrintProfile.h"
#include "reportengine/ReportOutput.h"
#include "reports/debts/Labels.h"
#include "session/MenuRegistry.h"
#include "support/PdfText.h"
#include "support/ReportDialogFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QTabWidget>

using namespace rpt;
using namespace reports;

namespace {

// The cases fix a rule: blank and null texts are dropped first, then the length of the first
// remaining text, counted before trimming, picks one of two layouts. From ten characters on it
// stands alone, the second follows, the third and fourth share a line, and the fifth and sixth get
// one each. Below ten, the second joins the first and the rest move up a line. There are five
// lines in both layouts, and each layout has its own indents.
TEST(LabelAddressLines, ArrangeTheNonBlankTextsByTheLengthOfTheFirst) {
    // Eleven characters, so this text takes the layout in which the first line stands alone.
    const QString t1 = QStringLiteral("1234567890X");  // 11 characters
    struct Case {
        const char* name;
        QStringList texts;
        QStringList lines;
    };
    const Case cases[] = {
        {"six texts, a long first",
         {t1, "T2", "T3", "T4", "T5", "T6"},
         {"   " + t1, "    T2", "     T3 T4", "      T5", "      T6"}},
        {"a first of nine characters",
         {"123456789", "T2", "T3", "T4", "T5", "T6"},
         {"   123456789 T2", "    T3 T4", "     T5", "     T6", ""}},
        {"a first of exactly ten", {"1234567890", "T2"}, {"   1234567890", "    T2", "     ", "      ", "      "}},
        {"the second and third empty move the rest up",
         {t1, "", "", "T4", "T5", "T6"},
         {"   " + t1, "    T4", "     T5 T6", "      ", "      "}},
        {"blank and null texts are skipped",
         {"   ", QString(), t1, "  ", "T5", QString()},
         {"   " + t1, "    T5", "     ", "      ", "      "}},
        {"no address at all", {"", "", "", "", "", ""}, {"    ", "    ", "     ", "     ", ""}},
        {"blanks around the first count in its length",
         {"  12345678", "T2"},
         {"   12345678", "    T2", "     ", "      ", "      "}},
        {"Thai marks count one each", {u8("บ้านเลขที่"), "T2"}, {u8("   บ้านเลขที่"), "    T2", "     ", "      ", "      "}},
        {"e3 and e4 joined, then trimmed as a whole",
         {t1, "T2", " A  ", "  B ", "T5", "T6"},
         {"   " + t1, "    T2", "     A     B", "      T5", "      T6"}},
    };
    // The compare is exact, blanks included. With no address the first line is still four blanks,
    // an indent of three plus the joining blank, because that line is not trimmed after joining.
    // The third and fourth are trimmed after joining: " A  " and "  B " keep the five blanks
    // between the letters but lose the outer ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labelAddressLines(c.texts), c.lines);
    }
}

TEST(LabelMargins, AMarginBoxGivesTheNumberItStartsWith) {
    // Leading blanks are skipped and reading stops at the first character that is no digit, so
    // "12abc" gives 12. Text without a leading number, empty text and a negative number all give
    // 0.
    const std::pair<const char*, int> cases[] = {{"500", 500}, {" 450", 450}, {"12abc", 12},
                                                 {"abc", 0},   {"", 0},       {"-5", 0}};
    for (const auto& [text, want] : cases) EXPECT_EQ(marginNumber(QLatin1String(text)), want) << text;
}

// Fills the debtor and creditor tables with the same three people, so either dialog can be checked
// against the same expected labels.
class AddressLabelsTest : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, so it has to be
        // checked here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        // Settings outlast a dialog, so these sections are removed to make each test begin as a
        // first use.
        for (const char* section : {"Start", "Margin", "used"}) DeleteSetting(kAppTitle, QLatin1String(section));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('P1', ?)"), {u8("คุณ")});
        // C1 has a prefix and a full address, enough to fill every line. C2 and C3 have only the
        // address '9', which exercises the short first line and missing fields.
        for (const char* table : {"tb_ar_person", "tb_ap_person"}) {
            conn.Execute(QStringLiteral("INSERT INTO %1 (id, prefixid, name, thaieng, tumbontype, aumpertype, address, "
                                        "moo, district, zone, province, postcode) VALUES ('C1', 'P1', ?, 'T', 0, 0, "
                                        "'12/3', '4', ?, ?, ?, '11000')")
                             .arg(QLatin1String(table)),
                         {u8("สมชาย"), u8("บางเขน"), u8("เมือง"), u8("นนทบุรี")});
            for (const char* id : {"C2", "C3"})
                conn.Execute(
                    QStringLiteral("INSERT INTO %1 (id, name, address) VALUES (?, ?, '9')").arg(QLatin1String(table)),
                    {QLatin1String(id), QLatin1String(id)});
        }
    }
    // Opens the dialog through its menu entry, as a user would. The result is null when the window
    // is of another type, so callers assert it before use.
    LabelDialog* labels(const char* array, int index) {
        const MenuItem* item = menuItem(QLatin1String(array), index);
        EXPECT_TRUE(item);
        open(item->window);
        return dynamic_cast<LabelDialog*>(dialog);
    }
};

// The steps build on each other: each preview may store settings that the dialog opened later
// reads back, so their order matters.
TEST_P(AddressLabelsTest, LabelsTwoAcrossInEitherPatternAndTheSettingsOfAScreenRun) {
    LabelDialog* d = labels("mS6_rep", 15);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), u8("Label - ลูกหนี้"));
    // First use: the defaults, the custom pattern, no frame.
    EXPECT_EQ(d->txtprefix->text(), u8("เรียน.."));
    EXPECT_EQ(d->txtTopMargin->text(), QStringLiteral("450"));
    EXPECT_EQ(d->txtLeftMargin->text(), QStringLiteral("170"));
    EXPECT_TRUE(d->optLabelPattern[1]->isChecked());
    EXPECT_FALSE(d->chkShowBlock->isChecked());
    EXPECT_TRUE(d->SSTab1->isTabEnabled(1));

    // Custom: B5, the margins of the boxes (not a number: 0), no frame.
    d->txtTopMargin->setText(QStringLiteral("500"));
    d->txtLeftMargin->setText(QStringLiteral("abc"));
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Ar_PersonLabel_Custom"));
    // 182 mm at 1440 twips to the inch of 25.4 mm is about 10318, with 20 twips allowed for
    // rounding.
    EXPECT_NEAR(shown.pageWidth, 182 * 1440 / 25.4, 20);  // B5 (JIS), paper code 13
    EXPECT_DOUBLE_EQ(shown.margins.top, 500);
    EXPECT_DOUBLE_EQ(shown.margins.left, 0);
    EXPECT_TRUE(shown.opsOf(QStringLiteral("sh_box")).isEmpty());
    const QVector<DrawOp> names = shown.opsOf(QStringLiteral("lbl_Row1"));
    ASSERT_EQ(names.size(), 3);
    // Across, then down.
    EXPECT_DOUBLE_EQ(names[0].rect.top(), names[1].rect.top());
    // Two columns share a width of 9345, so the second label starts 4672.5 to the right. The third
    // record wraps to the first column, 2955 lower.
    EXPECT_DOUBLE_EQ(names[1].rect.left() - names[0].rect.left(), 9345 / 2.0);
    EXPECT_DOUBLE_EQ(names[2].rect.left(), names[0].rect.left());
    EXPECT_DOUBLE_EQ(names[2].rect.top() - names[0].rect.top(), 2955);
    EXPECT_EQ(names[0].text, u8("คุณ สมชาย"));
    // The house and moo text has 15 characters, so it stands alone and the district goes to the
    // next row.
    EXPECT_EQ(texts(QStringLiteral("lbl_Row2")).value(0), u8("   12/3  หมู่ที่ 4"));
    EXPECT_EQ(texts(QStringLiteral("lbl_Row3")).value(0), u8("    ต.บางเขน"));
    EXPECT_EQ(texts(QStringLiteral("lbl_Row4")).value(0), u8("     อ.เมือง   จ.นนทบุรี"));
    EXPECT_EQ(texts(QStringLiteral("lbl_Row5")).value(0), QStringLiteral("      11000"));
    EXPECT_EQ(texts(QStringLiteral("lbl_Row2")).value(1), QStringLiteral("   9 "));  // a short first line

    // Standard: the frame ticked and the margins tab closed; A4 and the frame on every label.
    d->optLabelPattern[0]->click();
    EXPECT_TRUE(d->chkShowBlock->isChecked());
    EXPECT_FALSE(d->SSTab1->isTabEnabled(1));
    d->txtprefix->setText(u8("  เรียน ท่าน  "));
    d->chkPrefix->setChecked(false);
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Ar_PersonLabel_std"));
    EXPECT_NEAR(shown.pageWidth, 210 * 1440 / 25.4, 20);
    // The standard pattern has its own left margin, as the box still holds "abc", which would give
    // 0.
    EXPECT_DOUBLE_EQ(shown.margins.left, 225);
    EXPECT_EQ(shown.opsOf(QStringLiteral("sh_box")).size(), 3);
    // The salutation is printed trimmed, although the box keeps its outer blanks.
    EXPECT_EQ(texts(QStringLiteral("lblPrefix")), QStringList(3, u8("เรียน ท่าน")));
    // Without the address words the first line is short.
    EXPECT_EQ(texts(QStringLiteral("lbl_Row2")).value(0), u8("   12/3  4 บางเขน"));
    EXPECT_EQ(texts(QStringLiteral("lbl_Row3")).value(0), u8("    เมือง   นนทบุรี"));
    // The frame follows the box, whatever the pattern.
    d->chkShowBlock->setChecked(false);
    preview();
    EXPECT_TRUE(shown.opsOf(QStringLiteral("sh_box")).isEmpty());
    const QString pdf = QDir(tempPath()).filePath(QStringLiteral("labels.pdf"));
    writePdf(shown, pdf);
    EXPECT_TRUE(pdfText(pdf).contains(u8("คุณสมชาย"))) << pdfText(pdf).toStdString();

    // A printer run keeps nothing; the last screen run's settings open both dialogs.
    const QString printed = QDir(tempPath()).filePath(QStringLiteral("printed.pdf"));
    // Stands in for the printer dialog: the run is sent to a PDF file whose text can be read back,
    // and true accepts the choice.
    d->runner().askPrinter = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(printed);
        return true;
    };
    // A marker value: had the printer run stored its settings, the next dialog would open with "X"
    // instead of the salutation of the last preview.
    d->txtprefix->setText(QStringLiteral("X"));
    d->cmdP2Print->click();
    EXPECT_TRUE(d->lastRunDone());
    EXPECT_TRUE(toolOutput(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")}).contains(QStringLiteral("C2")));
    d = labels("mS5_rep", 14);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), u8("Label - เจ้าหนี้"));
    // Stored as typed, with the outer blanks that printing removes.
    EXPECT_EQ(d->txtprefix->text(), u8("  เรียน ท่าน  "));
    EXPECT_TRUE(d->optLabelPattern[0]->isChecked());
    // Ticked again although the last preview ran without the frame: the box opens as the standard
    // pattern sets it, not as it was left.
    EXPECT_TRUE(d->chkShowBlock->isChecked());
    EXPECT_FALSE(d->SSTab1->isTabEnabled(1));
    EXPECT_EQ(d->txtTopMargin->text(), QStringLiteral("500"));
    // The custom pattern has to come first, because the defaults button sits on the margins tab,
    // and a click on a button of a disabled tab does nothing.
    d->optLabelPattern[1]->click();
    d->cmdDefault->click();
    EXPECT_EQ(d->txtTopMargin->text(), QStringLiteral("450"));
    EXPECT_EQ(d->txtLeftMargin->text(), QStringLiteral("170"));
    // An empty upper bound leaves the range open, so C2 and C3 remain and C1 drops out.
    setRange(QStringLiteral("txtPerson"), QStringLiteral("C2"), QString());
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Ap_PersonLabel_Custom"));
    EXPECT_EQ(texts(QStringLiteral("lbl_Row1")), (QStringList{"C2", "C3"}));
}

// A printer set-up saved for the dialog turns the standard labels, never the custom ones.
TEST_P(AddressLabelsTest, TheCustomPatternKeepsB5WhateverThePrinterSetUpSaved) {
    setProgramFolder(tempPath());
    // Resets the program folder in a destructor, so it also happens when an ASSERT leaves the test
    // early.
    struct Restore {
        ~Restore() { setProgramFolder(QString()); }
    } restore;
    LabelDialog* d = labels("mS6_rep", 15);
    ASSERT_TRUE(d);
    PrinterSettings saved;
    saved.paperSize = 9;
    saved.orientation = 2;
    ASSERT_TRUE(d->runner().profile().write(saved));
    // No pattern is clicked first: with the settings cleared in SetUp, the dialog opens on the
    // custom one.
    preview();
    EXPECT_FALSE(shown.landscape);
    EXPECT_NEAR(shown.pageWidth, 182 * 1440 / 25.4, 20);
    d->optLabelPattern[0]->click();
    preview();
    EXPECT_TRUE(shown.landscape);
}

}  // namespace

// The margins' tab shows a grey sample label, its salutation and three address lines, the
// top margin above it, the left one to its left and the defaults' button in the top right.
TEST_P(AddressLabelsTest, TheMarginsTabShowsASampleLabelBetweenItsMargins) {
    for (const auto& [array, index] : {std::pair{"mS6_rep", 15}, std::pair{"mS5_rep", 14}}) {
        SCOPED_TRACE(array);
        LabelDialog* d = labels(array, index);
        ASSERT_TRUE(d);
        d->show();
        d->SSTab1->setCurrentIndex(1);
        // The tab must be current and its events processed before measuring, otherwise the sample
        // is not visible and the positions are not yet laid out.
        QApplication::processEvents();
        QWidget* page = d->SSTab1->widget(1);
        auto* sample = page->findChild<QFrame*>(QStringLiteral("fraSample"));
        ASSERT_NE(sample, nullptr);
        ASSERT_TRUE(sample->isVisible());
        QStringList lines;
        // findChildren follows the order of the child objects, so the salutation must stay the
        // first label created in the sample.
        for (const QLabel* l : sample->findChildren<QLabel*>()) lines << l->text();
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0], u8("เรียน..."));
        for (int i = 1; i < 4; ++i) EXPECT_FALSE(lines[i].trimmed().isEmpty());
        EXPECT_NE(sample->palette().color(QPalette::Window), d->palette().color(QPalette::Window));
        // Maps each widget into the page's coordinates, since widgets with different parents
        // cannot be compared by their own positions.
        const auto place = [&](QWidget* w) { return QRect(w->mapTo(page, QPoint()), w->size()); };
        const QRect at = place(sample);
        EXPECT_LE(place(d->txtTopMargin).bottom(), at.top());
        EXPECT_LE(place(d->txtLeftMargin).right(), at.left());
        // Starting above the sample's lower edge puts the box beside the sample, not below it.
        EXPECT_LT(place(d->txtLeftMargin).top(), at.bottom());
        const QRect corner = place(d->cmdDefault);
        EXPECT_LE(corner.bottom(), at.top());
        EXPECT_GE(corner.left(), place(d->txtTopMargin).right());
        EXPECT_GE(corner.right(), at.right() - 2);
    }
}

// The TEST_P bodies run only through this instantiation, while the two plain tests at the top need
// no database.
INSTANTIATE_DB_TEST(AddressLabelsTest);
