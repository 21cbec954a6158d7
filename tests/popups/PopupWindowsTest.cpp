// The pop-ups that need no company: row description, discount, wait window, export
// file choice and printer choice, each driven through its real widgets.
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "formprint/CurrentPrinter.h"
#include "formprint/PrintFormOptions.h"
#include "popups/PopupWindows.h"
#include "popups/PrinterChoice.h"
#include "popups/frm_Sys_Discount.h"
#include "popups/frm_Sys_Exportfile.h"
#include "popups/frm_Sys_PrinterSelect.h"
#include "popups/frm_Sys_RowDescription.h"
#include "popups/frm_Sys_SelectFormPrint.h"
#include "popups/frm_Sys_Wait.h"
#include "reportengine/ReportDialog.h"
#include "schema/SchemaRegistry.h"
#include "session/MenuRegistry.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "support/TestPrinters.h"
#include "widgets/CSMeter.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"
#include "widgets/modCommonDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drives the pop-up windows by clicking and typing in their own widgets, then checks what they
// hand back or which callback they ran. Where a pop-up is opened through a call that waits for its
// answer, a test first queues an action with whenShown; that action fills in the widgets and
// presses a button, and the call's result is checked afterwards. Other tests build the window
// directly and press its buttons themselves. Message boxes are answered with Ok for the whole life
// of the fixture, and their texts gather in prompts.
class PopupWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        m_answers.msgBox([this](const QString& prompt, MsgStyle, const QString&) {
            // The list is not emptied between steps, so comparing it with a one-element list also
            // proves that no other message came up earlier in the test.
            prompts << prompt;
            return MsgAnswer::Ok;
        });
    }
    // Runs `act` on the next window of class W once it is up (the answers' watch).
    template <class W>
    void whenShown(std::function<void(W*)> act) {
        // The flag is held through a shared pointer so that copies of this handler share it. Once
        // one window has been taken, a later window of the same class is left to whatever handler
        // was queued for it.
        m_answers.dialog([act = std::move(act), taken = std::make_shared<bool>(false)](QDialog& w) {
            W* shown = qobject_cast<W*>(&w);
            // Returning false declines the window, so a dialog of another class passes by without
            // using up the action.
            if (!shown || *taken) return false;
            *taken = true;
            // The flag is already set here, so a second window of class W opened while the action
            // runs is not taken by the same action.
            act(shown);
            return true;
        });
    }
    // Declared before m_answers, so it is destroyed after it: the message handler writes here
    // through this and must not outlive the list.
    QStringList prompts;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

TEST_F(PopupWindowsTest, RowDescriptionHandsBackItsFiveLinesTrimmed) {
    whenShown<frm_Sys_RowDescription>([](frm_Sys_RowDescription* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("อธิบายรายการ"));
        // The window shows the given text with its blanks; trimming happens on the way out, as the
        // result below shows.
        EXPECT_EQ(d->txtDescription[1]->text(), QStringLiteral(" สอง "));
        d->txtDescription[0]->setText(QStringLiteral("  หนึ่ง  "));
        d->txtDescription[2]->clear();
        d->cmdOk->click();
    });
    // Three texts go in and five come out. The first was retyped, the second only loses its
    // blanks, the third was cleared, and the last two were not given, so they come back as empty
    // strings rather than being dropped.
    EXPECT_EQ(frm_Sys_RowDescription::edit({QStringLiteral("1"), QStringLiteral(" สอง "), QStringLiteral("3")}),
              (QStringList{"หนึ่ง", "สอง", "", "", ""}));
    // Close hands nothing back, whatever was typed.
    whenShown<frm_Sys_RowDescription>([](frm_Sys_RowDescription* d) {
        d->txtDescription[4]->setText(QStringLiteral("ห้า"));
        d->cmdClose->click();
    });
    EXPECT_FALSE(frm_Sys_RowDescription::edit({}).has_value());
    // Enter moves on to the next line.
    frm_Sys_RowDescription d;
    d.show();
    QApplication::setActiveWindow(&d);
    d.txtDescription[0]->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(d.txtDescription[0], &enter);
    // Asks the window for its focus widget rather than asking the line whether it has focus, since
    // the latter would also depend on the window being active.
    EXPECT_EQ(d.focusWidget(), d.txtDescription[1]);
}

TEST_F(PopupWindowsTest, RowDescriptionOfAGridRow) {
    Matrixpad grid;
    grid.setCols(12);
    grid.setRows(3);
    // Fills columns 7 to 11 of row 2, the five cells that the five lines stand for when the first
    // column is 7.
    for (int c = 7; c < 12; ++c) grid.setTextMatrix(2, c, QStringLiteral("c%1").arg(c));
    // The edit takes no row argument, so the current cell decides which row is read and written.
    grid.GotoCell(2, 1);
    whenShown<frm_Sys_RowDescription>([](frm_Sys_RowDescription* d) {
        EXPECT_EQ(d->txtDescription[0]->text(), QStringLiteral("c7"));
        d->txtDescription[2]->setText(QStringLiteral("  สาม "));
        d->cmdOk->click();
    });
    EXPECT_TRUE(popups::editRowDescription(&grid, 7));
    EXPECT_EQ(grid.TextMatrix(2, 9), QStringLiteral("สาม"));
    EXPECT_EQ(grid.TextMatrix(2, 11), QStringLiteral("c11"));
    EXPECT_EQ(grid.TextMatrix(1, 9), QString());
    // Too few columns for five lines: nothing opens.
    EXPECT_FALSE(popups::editRowDescription(&grid, 8));
}

// A line holds what its column holds: typing stops there; a longer line given to the
// window shows whole and OK names it and stays open until it is cut.
TEST_F(PopupWindowsTest, RowDescriptionLinesHoldTheColumnsLength) {
    // The expected length is read from the schema rather than written as a number, so the test
    // follows the column if its length changes.
    const int limit = schema::Registry::instance().table(QStringLiteral("tb_gl_transsub"))->column("desc_1")->length;
    ASSERT_EQ(frm_Sys_RowDescription::lineLength(), limit);
    const QString tooLong(limit + 5, QLatin1Char('x'));
    // Captures by reference are fine here because the action runs inside the edit call below,
    // while these locals still exist.
    whenShown<frm_Sys_RowDescription>([&](frm_Sys_RowDescription* d) {
        QLineEdit* first = d->txtDescription[0];
        first->setFocus();
        // Sends three keys more than fit. They go in as key events because the limit on typing is
        // what is tested; setText takes the other path, where a long text is kept whole.
        for (int k = 0; k < limit + 3; ++k) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(first, &key);
        }
        EXPECT_EQ(first->text().size(), limit);
        EXPECT_EQ(d->txtDescription[2]->text(), tooLong);
        d->cmdOk->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(prompts, QStringList{QStringLiteral("อธิบายรายการ บรรทัดที่ 3 ยาว %1 ตัวอักษร เกินกว่าที่เก็บได้ %2 "
                                                      "ตัวอักษร โปรดระบุใหม่ ")
                                           .arg(limit + 5)
                                           .arg(limit)});
        // Exactly the limit is accepted: the second OK closes the window and the cut text is
        // handed back.
        d->txtDescription[2]->setText(tooLong.left(limit));
        d->cmdOk->click();
    });
    const auto lines = frm_Sys_RowDescription::edit({QString(), QString(), tooLong});
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->at(0), QString(limit, QLatin1Char('a')));
    EXPECT_EQ(lines->at(2), tooLong.left(limit));
}

TEST_F(PopupWindowsTest, DiscountFromPercentageAndNetPrice) {
    struct Case {
        const char* total;
        const char* percent;  // null: the amount is typed
        int amount;
        const char* discount;
        const char* net;
    };
    // A discount may exceed the total and the net price then goes below zero: 150 percent of 200
    // is 300, leaving -100. In the last case 999.99 times 33.3333 percent is 333.32966667, which
    // is rounded to four places as 333.3297, and the net price is taken from the rounded figure:
    // 999.99 - 333.3297 = 666.6603.
    const Case cases[] = {{"1000", "5", 0, "50", "950"},    {"1000", nullptr, 30, "30", "970"},
                          {"0", "10", 0, "0", "0"},         {"0", nullptr, 25, "25", "-25"},
                          {"200", "150", 0, "300", "-100"}, {"999.99", "33.3333", 0, "333.3297", "666.6603"}};
    // The result is dereferenced unchecked, so each text in the table has to be a valid number.
    // Comparing Decimals keeps binary rounding out of the expectations.
    const auto dec = [](const char* t) { return *Decimal::parse(QString::fromLatin1(t)); };
    for (const Case& c : cases) {
        // A new window for each case, so no percentage or amount carries over from the one before.
        frm_Sys_Discount d;
        d.inivalue(dec(c.total), Decimal());
        if (c.percent) {
            // The percentage field is given four places before its value, as 33.3333 needs them.
            d.txtDiscount_percent->setDecimalPlaces(4);
            d.txtDiscount_percent->setValue(dec(c.percent));
            // The test raises Change itself, in place of a user's edit, rather than rely on
            // setValue to do so.
            emit d.txtDiscount_percent->Change();
        } else {
            d.txtDiscount->setValue(Decimal(c.amount));
            emit d.txtDiscount->Change();
        }
        EXPECT_EQ(d.txtDiscount->Value(), dec(c.discount)) << c.total;
        EXPECT_EQ(d.txtAfterDiscount->Value(), dec(c.net)) << c.total;
    }
    whenShown<frm_Sys_Discount>([](frm_Sys_Discount* d) {
        d->txtDiscount->setValue(Decimal(40));
        d->cmdOk->click();
    });
    // The answer is the discount, not the net price: 40 replaces the 10 the window was opened
    // with, and 960 is not what comes back.
    EXPECT_EQ(frm_Sys_Discount::ask(Decimal(1000), Decimal(10)), Decimal(40));
}

TEST_F(PopupWindowsTest, WaitWindowCountsItsItems) {
    frm_Sys_Wait w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("SET INITIAL VALUE.."));
    w.setCount(300);
    for (int i = 0; i < 300; ++i) w.advance();
    // The meter runs to the item count itself, not to a percentage: 300 items give a maximum of
    // 300, and 300 steps fill it exactly.
    EXPECT_EQ(w.CSWAIT->MaxValue(), 300);
    EXPECT_EQ(w.CSWAIT->UserValue(), 300);
    w.setCount(3);
    // A new count starts again from zero, so one window can serve several runs in a row.
    EXPECT_EQ(w.CSWAIT->UserValue(), 0);
}

TEST_F(PopupWindowsTest, ExportFileHandsTypeAndPathToTheReportRunAndClosesOnceWritten) {
    // A second set of answers for the save-file dialog used further down. The fixture's message
    // handler stays in force beside it, as the prompt checked below shows.
    ScopedAnswers answering;
    QVector<std::pair<rpt::ExportKind, QString>> runs;
    bool written = false;
    // The callback's return value tells the window whether a file was written. It reads written by
    // reference, so changing that variable later changes the outcome of the next run without a new
    // window.
    frm_Sys_Exportfile d([&](rpt::ExportKind kind, const QString& path) {
        runs.append({kind, path});
        return written;
    });
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" แฟ้มข้อมูล.."));
    EXPECT_EQ(d.cbFileType->currentIndex(), 2);
    EXPECT_EQ(d.cbFileType->itemText(0), QStringLiteral("Portable Document Format (PDF)"));
    // The spreadsheet type names the file it writes.
    EXPECT_EQ(d.cbFileType->itemText(2), QStringLiteral("Excel Format (XLSX)"));
    EXPECT_EQ(rpt::extensionOf(rpt::ExportKind::Xlsx), QStringLiteral(".XLSX"));
    d.txtfilename->setText(QStringLiteral("   "));
    // A path of blanks counts as empty: the warning appears and the callback is not run.
    d.cmdOk->click();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("โปรดระบุที่อยู่..")});
    EXPECT_TRUE(runs.isEmpty());
    // A run that wrote nothing keeps the window and the path as typed for another try.
    d.txtfilename->setText(QStringLiteral("/tmp/sales.2026.x"));
    d.cmdOk->click();
    EXPECT_TRUE(d.isVisible());
    // The position in the list decides the kind passed on: 2 gave Xlsx in the first run, 3 gives
    // Text in the second.
    d.cbFileType->setCurrentIndex(3);
    written = true;
    d.cmdOk->click();
    // Stops the test if a run is missing, because the lines below index into the list.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].first, rpt::ExportKind::Xlsx);
    EXPECT_EQ(runs[1].first, rpt::ExportKind::Text);
    // The path reaches the callback as typed; no .txt is added, although the type is now Text.
    EXPECT_EQ(runs[1].second, QStringLiteral("/tmp/sales.2026.x"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Browse opens on the chosen type, offering the spreadsheet as .xlsx; a cancel keeps the typed path.
    int shownIndex = 0;
    QString shownPattern;
    answering.saveFile([&](const SaveFileRequest& r) {
        shownIndex = r.filterIndex;
        // The filter index counts from one while the list counts from zero, so index 4 reads entry
        // 3. value() yields an empty filter instead of failing if the index is out of range.
        shownPattern = r.filters.value(r.filterIndex - 1).pattern.trimmed();
        return SaveFileAnswer{};
    });
    // The window is already closed, but click() also works on a hidden button.
    d.cmdBrowseFile->click();
    EXPECT_EQ(shownIndex, 4);
    EXPECT_EQ(shownPattern, QStringLiteral("*.txt"));
    d.cbFileType->setCurrentIndex(2);
    d.cmdBrowseFile->click();
    EXPECT_EQ(shownPattern, QStringLiteral("*.xlsx"));
    EXPECT_EQ(d.txtfilename->text(), QStringLiteral("/tmp/sales.2026.x"));
    // Replaces the cancelling answer with one that picks a file; its path then takes the place of
    // the typed one.
    answering.saveFile([](const SaveFileRequest&) { return SaveFileAnswer{true, QStringLiteral("/tmp/a.pdf"), 1}; });
    d.cmdBrowseFile->click();
    EXPECT_EQ(d.txtfilename->text(), QStringLiteral("/tmp/a.pdf"));
}

TEST_F(PopupWindowsTest, PrinterChoiceFindsNamesWhateverTheirCase) {
    // The first and third names differ only in case, so a search that ignores case matches both;
    // the first match, index 0, is the one returned.
    const QStringList names{QStringLiteral("Office-Laser"), QStringLiteral("PDF"), QStringLiteral("office-laser")};
    EXPECT_EQ(popups::printerIndexOf(names, QStringLiteral("OFFICE-LASER")), 0);
    EXPECT_EQ(popups::printerIndexOf(names, QStringLiteral("pdf")), 1);
    EXPECT_EQ(popups::printerIndexOf(names, QStringLiteral("Gone")), -1);
    EXPECT_FALSE(popups::setCurrentPrinterByName(QStringLiteral("no printer of this name")));
    // OK runs the preview's print after the switch.
    int printed = 0;
    frm_Sys_PrinterSelect d([&] { ++printed; }, nullptr, names);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("เลือกเครื่องพิมพ์"));
    // Names that differ only in case are listed separately, not merged.
    EXPECT_EQ(d.cboPrinter->count(), 3);
    d.cmdOk->click();
    EXPECT_EQ(printed, 1);
    frm_Sys_PrinterSelect closed([&] { ++printed; }, nullptr, names);
    closed.cmdClose->click();
    EXPECT_EQ(printed, 1);
}

TEST_F(PopupWindowsTest, TemplateChoiceListsTheKindAndRemembersThePickPerKind) {
    QTemporaryDir data;
    // Templates are looked up under this program-wide path, so the test points it at its own
    // folder and puts the old value back on its last line.
    const QString saved = gs_apppath;
    gs_apppath = data.path();
    QDir().mkpath(data.path() + QStringLiteral("/FormPrint"));
    // Created out of order and with one extension in lower case: the list must come back sorted,
    // include D.s2 and leave out C.S3.
    for (const char* name : {"B.S2", "A.S2", "C.S3", "D.s2"}) {
        QFile f(data.path() + QStringLiteral("/FormPrint/") + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    frm_Sys_SelectFormPrint d;
    // The kind has to be set before the files are read, since it decides the file pattern.
    d.setFormType(6);  // cash sale, "*.S2"
    d.us_getfileform();
    QStringList listed;
    for (int i = 0; i < d.cboFormName->count(); ++i) listed << d.cboFormName->itemText(i);
    EXPECT_EQ(listed, (QStringList{"A.S2", "B.S2", "D.s2"}));
    EXPECT_EQ(d.cboFormName->currentIndex(), -1);  // nothing remembered yet
    // OK without a choice only warns.
    d.cmdOk->click();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("โปรดระบุ ชื่อแบบฟอร์มการพิมพ์")});
    EXPECT_FALSE(d.isVisible() && d.result() == QDialog::Accepted);
    whenShown<frm_Sys_SelectFormPrint>([](frm_Sys_SelectFormPrint* c) {
        // Index 1 in the sorted list A.S2, B.S2, D.s2 is B.S2, the pick expected from choose.
        c->cboFormName->setCurrentIndex(1);
        c->cmdOk->click();
    });
    EXPECT_EQ(frm_Sys_SelectFormPrint::choose(6), QStringLiteral("B.S2"));
    // The next showing for the kind preselects it; another kind keeps its own; Close
    // chooses nothing.
    whenShown<frm_Sys_SelectFormPrint>([](frm_Sys_SelectFormPrint* c) {
        EXPECT_EQ(c->cboFormName->currentText(), QStringLiteral("B.S2"));
        c->cmdClose->click();
    });
    // Closing gives no value even though B.S2 was preselected; a remembered name alone is not a
    // choice.
    EXPECT_FALSE(frm_Sys_SelectFormPrint::choose(6).has_value());
    frm_Sys_SelectFormPrint other;
    other.setFormType(7);
    other.us_getfileform();
    EXPECT_EQ(other.cboFormName->count(), 1);
    // The list has an entry but nothing is selected, so the pick made for kind 6 does not leak
    // into kind 7.
    EXPECT_EQ(other.cboFormName->currentIndex(), -1);
    gs_apppath = saved;
}

TEST_F(PopupWindowsTest, MenusAndThePrintEngineOpenThePopups) {
    // Sets up both what is tested here: the factories that open windows by name and the chooser
    // the print engine calls.
    registerPopupWindows();
    for (const char* name : {"frm_Sys_PrintVoucher", "frm_Sys_PrintLetterAP", "frm_Sys_PrintLetterAR"}) {
        const WindowFactory f = windowFactory(QString::fromLatin1(name));
        ASSERT_TRUE(f) << name;
        // The factory hands over a new window, which the pointer deletes at the end of each round.
        std::unique_ptr<QWidget> w(f());
        EXPECT_EQ(w->objectName(), QString::fromLatin1(name));
    }
    // The preview's printer choice is this program's window; its OK prints.
    int printed = 0;
    whenShown<frm_Sys_PrinterSelect>([](frm_Sys_PrinterSelect* w) { w->cmdOk->click(); });
    EXPECT_TRUE(formprint::runPrinterChooser(nullptr, [&] { ++printed; }));
    EXPECT_EQ(printed, 1);
    // The choosers are set for the whole program, so they are cleared here to keep later tests
    // from opening these windows.
    formprint::setPrinterChooser(nullptr);
    formprint::setTemplateChooser(nullptr);
    rpt::ReportDialog::setExportFileChooser(nullptr);
    // With no chooser set the call reports false, so a caller can tell this from a chooser that
    // was answered with OK.
    EXPECT_FALSE(formprint::runPrinterChooser(nullptr, [] {}));
}

}  // namespace
