/*
 * Exercises the helpers that data-entry forms share: shortcut keys, clearing of controls, prompts,
 * month names, folders, paper size, drop-down width and colours. The forms in testkit log which
 * handler slots get called, so a key test compares that log with the calls it expects.
 * FormUtilTest answers message boxes and error windows in place of a user and records them, so
 * nothing waits for input and a test can check what was asked. The testkit classes carry Q_OBJECT
 * in a source file, which is why the moc output is included at the very end.
 */
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/RecordToolbar.h"
#include "widgets/TallyField.h"
#include "widgets/mFormUtil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace testkit {

// Stand-in of the look-up box, which the clearing recognises by class name.
class Inkfield : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
public:
    using QWidget::QWidget;
    // Backs the Text property, through which code that doesn't know this type can read and write
    // it. The meta-object reports the class name with its namespace, testkit::Inkfield.
    QString Text() const { return m_text; }
    void setText(const QString& t) { m_text = t; }

private:
    QString m_text;
};

// A data-entry form with the shared member names.
class RecordForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool lb_IsCopyMode MEMBER lb_IsCopyMode)
public:
    // Pass false for a form without buttons of its own, so that those of a RecordToolbar are the
    // only ones to be found.
    explicit RecordForm(bool withButtons = true) {
        auto* layout = new QVBoxLayout(this);
        if (withButtons) {
            // There is deliberately no button for Prev, Next, Last, Refresh or Exit, although the
            // form has slots for them.
            for (const char* name : {"cmdAddNew", "cmdSave", "cmdFind", "cmdDelete", "cmdFirst"}) {
                auto* b = new QPushButton(QString::fromLatin1(name), this);
                b->setObjectName(QString::fromLatin1(name));
                layout->addWidget(b);
            }
        }
        label = new QLabel(QStringLiteral("COPY"), this);
        // The caption that F12 shows and Shift+F12 hides; it starts hidden, as copy mode starts
        // off.
        label->setObjectName(QStringLiteral("lblCopyMode"));
        label->hide();
        layout->addWidget(label);
        for (int i = 0; i < 3; ++i) {
            // Tab order follows creation order, so edits 0, 1 and 2 are neighbours. The focus test
            // relies on this.
            edits[i] = new QLineEdit(this);
            edits[i]->setObjectName(QStringLiteral("txt%1").arg(i));
            layout->addWidget(edits[i]);
        }
    }
    // Searches at every depth, so a button moved into a group box is still found. The result is
    // null for a name that isn't on the form.
    QPushButton* button(const char* name) { return findChild<QPushButton*>(QString::fromLatin1(name)); }

    // Bound to the property of the same name, so a write through the property system lands here.
    bool lb_IsCopyMode = false;
    // Names of the handlers in the order they ran.
    QStringList calls;
    QLabel* label;
    QLineEdit* edits[3];
    bool closed = false;

public slots:
    // These have to stay slots: the keyboard code reaches them by name through the meta-object,
    // and a plain method would not be found.
    void cmdFirst_Click() { calls << QStringLiteral("First"); }
    void cmdPrev_Click() { calls << QStringLiteral("Prev"); }
    void cmdNext_Click() { calls << QStringLiteral("Next"); }
    void cmdLast_Click() { calls << QStringLiteral("Last"); }
    void cmdAddNew_Click() { calls << QStringLiteral("AddNew"); }
    void cmdDelete_Click() { calls << QStringLiteral("Delete"); }
    void cmdFind_click() { calls << QStringLiteral("Find"); }
    void cmdRefresh_Click() { calls << QStringLiteral("Refresh"); }
    void cmdSave_Click() { calls << QStringLiteral("Save"); }
    void cmdExit_Click() { calls << QStringLiteral("Exit"); }

protected:
    // Records a real close, which merely hiding the form would not set.
    void closeEvent(QCloseEvent* e) override {
        closed = true;
        QWidget::closeEvent(e);
    }
};

// A form without the copy-mode flag, whose handlers are spelt in other letter cases.
class PlainForm : public QWidget {
    Q_OBJECT
public:
    QStringList calls;
public slots:
    void CMDADDNEW_CLICK() { calls << QStringLiteral("AddNew"); }
    void cmdSave_click() { calls << QStringLiteral("Save"); }
};

}  // namespace testkit

namespace {

using testkit::PlainForm;
using testkit::RecordForm;

class FormUtilTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        // The answer is read when a box opens, not now, so a test may change msgAnswer between two
        // calls.
        m_answers.msgBox([this](const QString& prompt, MsgStyle buttons, const QString& title) {
            prompts << prompt;
            promptButtons << buttons;
            titles << title;
            return msgAnswer;
        });
        // Keeps only the name of the failing routine and dismisses the window, so an expected
        // error doesn't block the run.
        m_answers.errorWindow([this](frmErrDes& w) {
            errors << w.errModule();
            return int(ErrWindowDismiss);
        });
    }

    // The lists stand before m_answers, so they are destroyed after it and the callbacks never
    // write to a list that is gone.
    QStringList prompts;
    QList<MsgStyle> promptButtons;
    QStringList titles;
    QStringList errors;
    MsgAnswer msgAnswer = MsgAnswer::Ok;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

// ---- keyboard -------------------------------------------------------------------------

struct KeyCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // A letter key is given as its capital, 'S' for the S key; the others use KeyCode.
    int key;
    int shift;
    std::vector<const char*> disabled;  // buttons disabled before the key
    std::vector<const char*> calls;
};

class ShortcutKeyTest : public FormUtilTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ShortcutKeyTest, CallsTheFormHandlerByName) {
    const KeyCase& c = GetParam();
    RecordForm form;
    // The names must be among those the RecordForm constructor creates, since the lookup result is
    // used unchecked.
    for (const char* b : c.disabled) form.button(b)->setEnabled(false);
    // A copy in a variable, so that the check at the end can tell whether the call changed it.
    int key = c.key;
    us_handle_shortcut_keys(&form, key, c.shift);
    QStringList expected;
    for (const char* call : c.calls) expected << QString::fromLatin1(call);
    EXPECT_EQ(form.calls, expected);
    EXPECT_EQ(key, c.key);  // the key is not consumed
}

// Save, AddNew and Delete depend on their own buttons, while Find and Exit run whatever is
// disabled. Ctrl must be the only modifier held: Ctrl+S saves, Ctrl+Shift+S and Ctrl+Alt+S do
// nothing.
const KeyCase kKeyCases[] = {
    {"CtrlSSaves", 'S', ShiftMask::Ctrl, {}, {"Save"}},
    {"CtrlSWithSaveDisabled", 'S', ShiftMask::Ctrl, {"cmdSave"}, {}},
    {"CtrlAAddsNew", 'A', ShiftMask::Ctrl, {}, {"AddNew"}},
    {"CtrlAWithAddNewDisabled", 'A', ShiftMask::Ctrl, {"cmdAddNew"}, {}},
    {"CtrlDDeletes", 'D', ShiftMask::Ctrl, {}, {"Delete"}},
    {"CtrlDWithDeleteDisabled", 'D', ShiftMask::Ctrl, {"cmdDelete"}, {}},
    {"CtrlFFindsAlways", 'F', ShiftMask::Ctrl, {"cmdFind"}, {"Find"}},
    {"CtrlXExitsAlways", 'X', ShiftMask::Ctrl, {"cmdSave", "cmdFind", "cmdAddNew"}, {"Exit"}},
    {"CtrlLeft", KeyCode::Left, ShiftMask::Ctrl, {}, {"Prev"}},
    {"CtrlUp", KeyCode::Up, ShiftMask::Ctrl, {}, {"First"}},
    {"CtrlRight", KeyCode::Right, ShiftMask::Ctrl, {}, {"Next"}},
    {"CtrlDown", KeyCode::Down, ShiftMask::Ctrl, {}, {"Last"}},
    {"CtrlR", 'R', ShiftMask::Ctrl, {}, {"Refresh"}},
    // Navigation and refresh go by the Find button, not by their own.
    {"CtrlUpWithFindDisabled", KeyCode::Up, ShiftMask::Ctrl, {"cmdFind"}, {}},
    {"CtrlRWithFindDisabled", 'R', ShiftMask::Ctrl, {"cmdFind"}, {}},
    {"CtrlUpWithFirstDisabled", KeyCode::Up, ShiftMask::Ctrl, {"cmdFirst"}, {"First"}},
    {"CtrlShiftSIsNoShortcut", 'S', ShiftMask::Ctrl | ShiftMask::Shift, {}, {}},
    {"CtrlAltSIsNoShortcut", 'S', ShiftMask::Ctrl | ShiftMask::Alt, {}, {}},
    {"PlainSDoesNothing", 'S', 0, {}, {}},
    {"CtrlOtherKey", 'Q', ShiftMask::Ctrl, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Keys, ShortcutKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(FormUtilTest, ButtonDisabledThroughItsContainerCountsAsDisabled) {
    RecordForm form;
    auto* box = new QGroupBox(&form);
    // The button itself is never disabled here; it only inherits that state from the group box.
    form.button("cmdSave")->setParent(box);
    box->setEnabled(false);
    int key = 'S';
    us_handle_shortcut_keys(&form, key, ShiftMask::Ctrl);
    EXPECT_TRUE(form.calls.isEmpty());
}

TEST_F(FormUtilTest, ButtonsOfTheRecordToolbar) {
    RecordForm form(false);
    auto* bar = new RecordToolbar(&form);
    bar->cmdSave->setEnabled(false);
    int key = 'S';
    us_handle_shortcut_keys(&form, key, ShiftMask::Ctrl);
    EXPECT_TRUE(form.calls.isEmpty());
    bar->cmdSave->setEnabled(true);
    // With Save on and Find off, Ctrl+S is logged but Ctrl+Right is not, because navigation goes
    // by Find. The log therefore ends with the single Save.
    bar->cmdFind->setEnabled(false);
    us_handle_shortcut_keys(&form, key, ShiftMask::Ctrl);
    key = KeyCode::Right;
    us_handle_shortcut_keys(&form, key, ShiftMask::Ctrl);
    EXPECT_EQ(form.calls, QStringList{QStringLiteral("Save")});
}

TEST_F(FormUtilTest, MissingButtonsAndHandlers) {
    // Without buttons every test passes; handler names match in any letter case.
    PlainForm form;
    int key = 'S';
    us_handle_shortcut_keys(&form, key, ShiftMask::Ctrl);
    key = 'A';
    us_handle_shortcut_keys(&form, key, ShiftMask::Ctrl);
    key = 'D';  // no handler: nothing happens
    us_handle_shortcut_keys(&form, key, ShiftMask::Ctrl);
    EXPECT_EQ(form.calls, (QStringList{QStringLiteral("Save"), QStringLiteral("AddNew")}));

    // No copy-mode flag: F12 still starts a new record, and no flag is made up.
    key = KeyCode::F12;
    us_handle_shortcut_keys(&form, key, 0);
    EXPECT_EQ(form.calls.size(), 3);
    // Setting an undeclared property on a QObject would quietly create a dynamic one; an invalid
    // value here shows that none was added.
    EXPECT_FALSE(form.property("lb_IsCopyMode").isValid());
}

TEST_F(FormUtilTest, F12SwitchesCopyMode) {
    RecordForm form;
    int key = KeyCode::F12;
    us_handle_shortcut_keys(&form, key, 0);
    EXPECT_TRUE(form.lb_IsCopyMode);
    // isHidden() looks at the label's own state. isVisible() would be false in any case, as the
    // form is never shown.
    EXPECT_FALSE(form.label->isHidden());
    EXPECT_EQ(form.calls, QStringList{QStringLiteral("AddNew")});

    // Shift+F12 only leaves copy mode. The log keeps its one AddNew, so no second record is
    // started.
    us_handle_shortcut_keys(&form, key, ShiftMask::Shift);
    EXPECT_FALSE(form.lb_IsCopyMode);
    EXPECT_TRUE(form.label->isHidden());
    EXPECT_EQ(form.calls, QStringList{QStringLiteral("AddNew")});
}

TEST_F(FormUtilTest, EscClosesTheForm) {
    RecordForm form;
    form.show();
    int key = KeyCode::Escape;
    us_handle_shortcut_keys(&form, key, 0);
    EXPECT_TRUE(form.closed);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FormUtilTest, EnterAndArrowsMoveTheFocus) {
    RecordForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    form.activateWindow();
    form.edits[1]->setFocus();
    QCoreApplication::processEvents();
    // Some platforms, headless ones for instance, never activate a window. The steps below would
    // then fail for a reason unrelated to the code.
    if (QApplication::focusWidget() != form.edits[1]) GTEST_SKIP() << "the platform gives no keyboard focus";

    struct Step {
        int key;
        int shift;
        int expected;
    };
    // Each step starts where the one before it ended. From edit 1 the focus goes to 2, back to 1,
    // to 2 and so on, so a step can't be moved or removed alone.
    const Step steps[] = {
        {KeyCode::Return, 0, 2},
        {KeyCode::Up, 0, 1},
        {KeyCode::Down, 0, 2},
        {KeyCode::Up, ShiftMask::Shift, 1},
        {KeyCode::Return, ShiftMask::Shift, 2},  // Shift+Enter moves on like Enter
        {KeyCode::Up, 0, 1},
        {KeyCode::Down, ShiftMask::Ctrl | ShiftMask::Shift, 2},  // not a Ctrl shortcut: moves on like Down
    };
    for (const Step& s : steps) {
        int key = s.key;
        us_handle_shortcut_keys(&form, key, s.shift);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), form.edits[s.expected]) << s.key << '/' << s.shift;
    }
    // The last step held Ctrl and Down together with Shift. An empty log shows that it moved the
    // focus without also calling cmdLast_Click.
    EXPECT_TRUE(form.calls.isEmpty());
}

TEST_F(FormUtilTest, QtKeyEventsUseTheSameKeyboard) {
    RecordForm form;
    // This overload takes a Qt event, whose key and modifiers must lead to the same handlers as
    // the plain codes: Ctrl+S saves and Ctrl+Down goes to the last record.
    const QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    us_handle_shortcut_keys(&form, &save);
    const QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    us_handle_shortcut_keys(&form, &down);
    const QKeyEvent shiftedSave(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    us_handle_shortcut_keys(&form, &shiftedSave);
    // Alt+Shift+F12 turns copy mode on, although Shift+F12 turns it off. Only Shift alone counts
    // as the off key.
    const QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::AltModifier | Qt::ShiftModifier);
    us_handle_shortcut_keys(&form, &f12);
    EXPECT_EQ(form.calls, (QStringList{QStringLiteral("Save"), QStringLiteral("Last"), QStringLiteral("AddNew")}));
    EXPECT_TRUE(form.lb_IsCopyMode);
}

// ---- clearing -------------------------------------------------------------------------

TEST_F(FormUtilTest, ClearFormControlsByKind) {
    QWidget form;
    auto* name = new QLineEdit(QStringLiteral("name"), &form);
    // The search box is spared by its name in any letter case: TxtFind here and txtfind on the
    // Inkfield below both keep their text.
    auto* find = new QLineEdit(QStringLiteral("keep"), &form);
    find->setObjectName(QStringLiteral("TxtFind"));
    auto* tally = new TallyField(&form);
    tally->setValue(Decimal(12));
    auto* check = new QCheckBox(&form);
    check->setChecked(true);
    auto* editable = new QComboBox(&form);
    // An editable combo loses its text but keeps its two entries, while the plain list below keeps
    // even its selection.
    editable->setEditable(true);
    editable->addItems({QStringLiteral("a"), QStringLiteral("b")});
    editable->setCurrentIndex(1);
    auto* list = new QComboBox(&form);
    list->addItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    list->setCurrentIndex(2);
    auto* option = new QRadioButton(&form);
    option->setChecked(true);
    auto* label = new QLabel(QStringLiteral("caption"), &form);
    // Holds two fields, to show that clearing goes down into containers and not just through the
    // form's direct children.
    auto* frame = new QGroupBox(&form);
    auto* inner = new QLineEdit(QStringLiteral("inside"), frame);
    auto* ink = new testkit::Inkfield(frame);
    ink->setText(QStringLiteral("code"));
    auto* inkFind = new testkit::Inkfield(&form);
    inkFind->setObjectName(QStringLiteral("txtfind"));
    inkFind->setText(QStringLiteral("keep"));
    auto* date = new DateBox(&form);
    date->setText(QStringLiteral("01/02/2567"));
    // Makes sure the box really took the date; otherwise the empty mask found after clearing would
    // prove nothing.
    ASSERT_EQ(date->Text(), QStringLiteral("01/02/2567"));
    auto* spin = new QSpinBox(&form);
    spin->setValue(5);
    auto* grid = new Matrixpad(&form);
    grid->setCols(3);
    grid->setRows(3);
    // Row 0 is the heading and must survive, while the body cell set next is emptied.
    grid->setTextMatrix(0, 1, QStringLiteral("Head"));
    grid->setTextMatrix(1, 1, QStringLiteral("cell"));

    us_clear_form_controls(&form);

    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(find->text(), QStringLiteral("keep"));
    EXPECT_EQ(tally->Value(), Decimal());
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(editable->currentText().isEmpty());
    EXPECT_EQ(editable->count(), 2);
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_TRUE(option->isChecked());
    EXPECT_EQ(label->text(), QStringLiteral("caption"));
    EXPECT_TRUE(inner->text().isEmpty());
    EXPECT_TRUE(ink->Text().isEmpty());
    EXPECT_EQ(inkFind->Text(), QStringLiteral("keep"));
    // A cleared date box shows its empty mask, not an empty string.
    EXPECT_EQ(date->Text(), kEmptyDateMask);
    EXPECT_EQ(spin->value(), 5);
    EXPECT_TRUE(grid->TextMatrix(1, 1).isEmpty());
    EXPECT_EQ(grid->TextMatrix(0, 1), QStringLiteral("Head"));
}

// ---- prompts and months ---------------------------------------------------------------

TEST_F(FormUtilTest, ListColumnsWidenToTheirTextsAndNeverNarrow) {
    QTreeWidget list;
    list.setColumnCount(4);  // the last one stretches
    new QTreeWidgetItem(&list, {QStringLiteral("OE6912-0001"), QStringLiteral("1"), QStringLiteral("1,234,567.00"),
                                QStringLiteral("x")});
    // 30 pixels is too narrow for the document number, and 200 is more than "1" needs. So column 0
    // has to grow and column 1 must stay as it is.
    list.setColumnWidth(0, 30);
    list.setColumnWidth(1, 200);
    list.setColumnWidth(2, 30);
    list.show();
    widenColumnsToContents(&list, {0, 1});
    const QFontMetrics fm(list.font());
    // Only a lower limit is checked, because the style may add padding of its own around the text.
    EXPECT_GE(list.columnWidth(0), fm.horizontalAdvance(QStringLiteral("OE6912-0001")));
    EXPECT_EQ(list.columnWidth(1), 200);
    EXPECT_EQ(list.columnWidth(2), 30);  // not asked for
}

TEST_F(FormUtilTest, MessageTexts) {
    EXPECT_EQ(uf_get_msgtext(0), QStringLiteral("คุณต้องการลบรายการนี้แน่ใจหรือไม่?"));
    EXPECT_EQ(uf_get_msgtext(1), QStringLiteral("ข้อมูลมีการเปลี่ยนแปลง คุณต้องการบันทึกก่อนหรือไม่?"));
    EXPECT_EQ(uf_get_msgtext(2), QStringLiteral("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล.."));
    EXPECT_EQ(uf_get_msgtext(3), QStringLiteral("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล.."));
    // Numbers outside 0 to 3 give an empty text, not an error.
    EXPECT_TRUE(uf_get_msgtext(4).isEmpty());
    EXPECT_TRUE(uf_get_msgtext(-1).isEmpty());
}

TEST_F(FormUtilTest, AskSaveChanges) {
    // With nothing changed there is no prompt at all, and None tells the caller that no question
    // was put.
    EXPECT_EQ(uf_ask_save_changes(false), MsgAnswer::None);
    EXPECT_TRUE(prompts.isEmpty());
    for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel}) {
        msgAnswer = answer;
        EXPECT_EQ(uf_ask_save_changes(true), answer);
    }
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts[0], uf_get_msgtext(1));
    // Yes, No and Cancel must all be offered, as each of the three answers is passed back to the
    // caller.
    EXPECT_EQ(promptButtons[0], MsgStyle::YesNoCancel + MsgStyle::Question);
    EXPECT_EQ(titles[0], QStringLiteral("Norvel Sumvera ..."));
}

TEST_F(FormUtilTest, MonthNames) {
    // The language is global, so it is put back for later tests. Only EXPECT checks stand in
    // between: a failing ASSERT would return before the restore.
    const int saved = gi_language;
    gi_language = kLangEnglish;
    EXPECT_EQ(uf_get_monthname(1), QStringLiteral("January"));
    EXPECT_EQ(uf_get_monthname(12), QStringLiteral("December"));
    EXPECT_TRUE(uf_get_monthname(0).isEmpty());
    EXPECT_TRUE(uf_get_monthname(13).isEmpty());
    gi_language = kLangThai;
    EXPECT_EQ(uf_get_monthname(2), QStringLiteral("กุมภาพันธ์"));
    EXPECT_EQ(uf_get_monthname(11), QStringLiteral("พฤศจิกายน"));
    EXPECT_TRUE(uf_get_monthname(13).isEmpty());
    gi_language = saved;
    EXPECT_EQ(uf_get_monthname_th(QDate(2024, 7, 31)), QStringLiteral("กรกฎาคม"));

    QComboBox combo;
    // An old entry that must be gone after filling; were it kept, the count would be 13.
    combo.addItem(QStringLiteral("old"));
    // The date selects its month counted from zero, so December, month 12, gives index 11.
    us_fill_month(&combo, false, QDate(2024, 12, 5));
    ASSERT_EQ(combo.count(), 12);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("มกราคม"));
    EXPECT_EQ(combo.itemText(8), QStringLiteral("กันยายน"));
    EXPECT_EQ(combo.currentIndex(), 11);
    // Filling again replaces the list, so the count stays at 12, now with short names and January
    // selected.
    us_fill_month(&combo, true, QDate(2024, 1, 31));
    ASSERT_EQ(combo.count(), 12);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("มค."));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("มีค."));
    EXPECT_EQ(combo.itemText(11), QStringLiteral("ธค."));
    EXPECT_EQ(combo.currentIndex(), 0);
}

// ---- folders --------------------------------------------------------------------------

TEST_F(FormUtilTest, CheckExistDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("exists"));
    ASSERT_TRUE(QDir().mkdir(existing));
    QFile file(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_TRUE(uf_checkexist_directory(existing));
    // A plain file of that name also counts as existing, and it is left a file.
    EXPECT_TRUE(uf_checkexist_directory(file.fileName()));
    EXPECT_TRUE(QFileInfo(file.fileName()).isFile());
    const QString made = dir.filePath(QStringLiteral("ใหม่"));
    // A missing folder is created and reported as existing, provided its parent is there.
    EXPECT_TRUE(uf_checkexist_directory(made));
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_TRUE(errors.isEmpty());

    // The parent is missing too, and only one level is ever created. The call returns false,
    // leaves nothing on disk and reports itself in the error window.
    const QString deep = dir.filePath(QStringLiteral("missing/child"));
    EXPECT_FALSE(uf_checkexist_directory(deep));
    EXPECT_FALSE(QFileInfo::exists(deep));
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_checkexist_directory")});
}

// ---- paper, drop-down width, colours --------------------------------------------------

TEST_F(FormUtilTest, DefaultPaperSize) {
    QPageLayout layout;
    // Paper 9 comes out as A4 and 1 as Letter; orientation 2 is landscape and 1 portrait.
    SetDefaultPapersize(layout, 9, 2);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    SetDefaultPapersize(layout, 1, 1);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    EXPECT_TRUE(prompts.isEmpty());

    // The unknown paper stops the call before the orientation is applied: landscape was asked for,
    // yet the layout stays Letter and portrait.
    SetDefaultPapersize(layout, 77, 2);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("[SetDefaultPapersize]\nERR NUM:380\nDESC:Invalid property value"));
    EXPECT_EQ(promptButtons[0], MsgStyle::Information);
}

TEST_F(FormUtilTest, DefaultPaperSizeOfAPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    // Writing to PDF means the test needs no installed printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    SetDefaultPapersize(&printer, 9, 2);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // The reverse case: the paper is valid and the orientation isn't. Letter is already set when 3
    // is refused, so the paper changes while landscape remains from the call before.
    SetDefaultPapersize(&printer, 1, 3);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("[SetDefaultPapersize]\nERR NUM:380")));
}

TEST_F(FormUtilTest, ComboDropWidth) {
    QComboBox combo;
    // A fixed width of 100 to measure against: short entries fit into it, and the limits of 80 and
    // 150 lie on either side.
    combo.resize(100, 24);
    const QFontMetrics fm(combo.font());
    const QString longText(40, QLatin1Char('W'));
    // The list should be as wide as its longest entry plus 8 pixels.
    const int wanted = fm.horizontalAdvance(longText) + 8;
    // If the text were narrower than 150, the limit tested below would never take effect.
    ASSERT_GT(wanted, 150);

    us_set_combo_dropwidth(&combo);  // empty list
    // A minimum width of 0 means the list was left alone.
    EXPECT_EQ(combo.view()->minimumWidth(), 0);
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    us_set_combo_dropwidth(&combo);  // every entry fits
    EXPECT_EQ(combo.view()->minimumWidth(), 0);
    combo.addItem(longText);
    us_set_combo_dropwidth(&combo, 80);  // maximum below the box's own width
    EXPECT_EQ(combo.view()->minimumWidth(), 0);
    us_set_combo_dropwidth(&combo, 150);
    EXPECT_EQ(combo.view()->minimumWidth(), 150);
    // Without a limit the full width is used, and the 150 from the previous call doesn't stick.
    us_set_combo_dropwidth(&combo);
    EXPECT_EQ(combo.view()->minimumWidth(), wanted);
}

TEST_F(FormUtilTest, EnabledColours) {
    QWidget form;
    auto* edit = new QLineEdit(&form);
    // Taken from the application, as the reference for what an enabled box must get back.
    const QPalette system = QApplication::palette();
    edit->setEnabled(false);
    us_set_enabled_color(edit);
    // Read from the Disabled group, since that is the one Qt paints a disabled box with.
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Base), QColor(128, 128, 128));
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Text), QColor(255, 255, 255));
    edit->setEnabled(true);
    us_set_enabled_color(edit);
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), system.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), system.color(QPalette::Active, QPalette::Text));

    // Its own Enabled counts, not its container's.
    form.setEnabled(false);
    // isEnabled() is false here because of the form, but the box itself was never switched off. It
    // must get the normal colours, even in its Disabled group, and not the grey.
    us_set_enabled_color(edit);
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Base),
              system.color(QPalette::Active, QPalette::Base));
}

}  // namespace

#include "mFormUtilTest.moc"
