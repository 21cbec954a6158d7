// The numbering-rule form on both engines: it edits the series rows of a new company
// database, fills in a pattern's first number as of today, checks the last number
// against the series' maximum length and stays on the saved row.
#include "core/cKeelwork.h"
#include "masters/SysMasterFormFixture.h"
#include "masters/frm_Sys_Docruning.h"
#include "numbering/cRuning.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// The tests drive the real form through its boxes, buttons and keys, then compare what it shows
// with what the series table holds. A test prepares the row, opens the form, retypes a box or
// clicks, and reads back the collected messages and the joined row text. Rows are changed directly
// in the database before the form opens or refreshes, since an open form keeps showing what it
// loaded. Replies to questions are likewise queued before the click that raises them. The year
// setting is a shared global, so the fixture sets it for each test and puts it back.
const QString kSaved = QStringLiteral("ทำการบันทึกข้อมูลเรียบร้อย..");
const QString kNoNumber = QStringLiteral("ไม่มีการบันทึก เลขที่ล่าสุด");
const QColor kDarkRed(192, 0, 0);

// Must match the form's text to the letter, including the space before the line break. The number
// is the row's maxlength, or 5 when that is NULL.
QString tooLongMessage(int max) { return QStringLiteral("เลขที่เอกสารสูงสุดไม่เกิน %1 ตัวอักษร \nโปรดระบุไหม่..").arg(max); }

// Pads to two digits as the month and day tokens do: 3 gives "03", 12 gives "12".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

class DocruningTest : public SysMasterFormTest {
protected:
    DocruningTest() : SysMasterFormTest(QStringLiteral("118_S1")) {}

    // Keeps the global before overwriting it. With Thai years the expected year is the calendar
    // year plus 543, so 2025 reads as 2568.
    void SetUp() override {
        SysMasterFormTest::SetUp();
        m_yearlang = gi_yearlang;
        gi_yearlang = kLangThai;
    }
    // Without this, tests that run later in the same process would inherit the era chosen here, or
    // the English one set halfway through a test.
    void TearDown() override {
        gi_yearlang = m_yearlang;
        SysMasterFormTest::TearDown();
    }

    frm_Sys_Docruning* open() { return openForm<frm_Sys_Docruning>(); }

    // id|pattern|lastdocno|running_yn|maxlength of a series row.
    QString series(const QString& id) {
        // NULL reads as "<null>", so an unset maxlength can be told from a number. An id with no
        // row gives an empty string through value(0).
        return rowsOf(QStringLiteral(
                          "SELECT id, pattern, lastdocno, running_yn, maxlength FROM tb_sys_docruning WHERE id = ?"),
                      {id})
            .value(0);
    }

    // Bypasses the form and leaves pattern and running_yn as they are; a test that needs another
    // flag sets it separately. An empty QVariant stores NULL as the maxlength.
    void setSeries(const QString& id, const QString& lastdocno, const QVariant& maxlength) {
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = ?, maxlength = ? WHERE id = ?"),
                     {lastdocno, maxlength, id});
    }

    // Box and caption must change colour together. A mismatch is recorded as a failure, but the
    // test goes on with the colour of the box.
    static bool shownDarkRed(frm_Sys_Docruning* f) {
        const bool box = f->txtLastDocno->palette().color(QPalette::Text) == kDarkRed;
        EXPECT_EQ(box, f->lblLastdocno->palette().color(QPalette::WindowText) == kDarkRed) << "box and caption differ";
        return box;
    }

    // Only the press is sent, with no release, so the label has to react to the press itself.
    // sendEvent delivers at once: the pattern has already changed when this returns, and the event
    // may live on the stack.
    static void clickLabel(QLabel* label) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(label, &down);
    }

    int m_yearlang = 0;
};

TEST_P(DocruningTest, OpensOnTheFirstSeriesAndNeitherAddsNorDeletes) {
    const int rows = rowsOf(QStringLiteral("SELECT id FROM tb_sys_docruning")).size();
    auto* f = open();
    EXPECT_FALSE(f->IsAddNew());
    EXPECT_EQ(f->txtid->text(), QStringLiteral("AP001"));
    EXPECT_EQ(f->txtname->text(), u8("รหัสเจ้าหนี้"));
    EXPECT_EQ(f->txtpattern->text(), QStringLiteral("S@NNNN"));
    EXPECT_EQ(f->txtLastDocno->text(), QStringLiteral("S0001"));
    // The stored flag, not the one the last number implies.
    EXPECT_FALSE(f->chkRunning_yn->isChecked());
    EXPECT_EQ(f->txtMaxlength->Value(), Decimal(10));
    // isVisibleTo asks whether the box is hidden within the form, so the answer does not depend on
    // the form itself being on screen.
    EXPECT_FALSE(f->txtMaxlength->isVisibleTo(f));
    EXPECT_TRUE(f->txtid->isReadOnly());
    EXPECT_TRUE(f->txtname->isReadOnly());
    EXPECT_EQ(f->txtid->maxLength(), 5);
    EXPECT_EQ(f->txtname->maxLength(), 200);
    EXPECT_EQ(f->txtpattern->maxLength(), 30);
    EXPECT_EQ(f->txtLastDocno->maxLength(), 20);
    EXPECT_EQ(f->lblUse_yn, nullptr);

    // All rights held, still no add and no delete.
    EXPECT_FALSE(f->cmdAddNew->isEnabled());
    EXPECT_FALSE(f->cmdDelete->isEnabled());
    EXPECT_TRUE(f->cmdSave->isEnabled());
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(f->IsAddNew());
    press(Qt::Key_D, Qt::ControlModifier);
    // A disabled button ignores click(), so the handler is called directly to show that it refuses
    // by itself. The empty message list at the end shows that no delete question came up either.
    f->cmdDelete_Click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT id FROM tb_sys_docruning")).size(), rows);

    // Both ends.
    f->cmdPrev->click();
    EXPECT_EQ(f->txtid->text(), QStringLiteral("AP001"));
    f->cmdNext->click();
    EXPECT_EQ(f->txtid->text(), QStringLiteral("AP002"));
    f->cmdLast->click();
    EXPECT_EQ(f->txtid->text(), QStringLiteral("VAT01"));
    f->cmdNext->click();
    EXPECT_EQ(f->txtid->text(), QStringLiteral("VAT01"));
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(DocruningTest, ASaveStaysOnTheRowAndTheNumberingServiceReadsIt) {
    // Starts with no maximum and the flag off, so the tick seen later can only come from typing
    // the number.
    setSeries(QStringLiteral("SYS08"), QStringLiteral("0001"), QVariant());
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = 'SYS08'"));
    auto* f = open();
    pickInSearch(0, QStringLiteral("SYS08"));
    f->cmdFind->click();
    EXPECT_EQ(searchTitles, QStringList{u8("ค้นหา เลขที่เอกสารอัตโนมัติ..")});
    ASSERT_EQ(f->txtid->text(), QStringLiteral("SYS08"));
    EXPECT_EQ(f->txtMaxlength->Value(), Decimal(5));  // NULL reads as 5

    retype(f->txtLastDocno, QStringLiteral(" PF01 "));
    EXPECT_TRUE(f->chkRunning_yn->isChecked());  // a last number ticks the box
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{kSaved});
    EXPECT_EQ(shown[0].buttons, MsgStyle::Information);
    EXPECT_EQ(f->txtid->text(), QStringLiteral("SYS08"));
    EXPECT_EQ(f->txtLastDocno->text(), QStringLiteral("PF01"));
    EXPECT_FALSE(f->IsAddNew());
    EXPECT_FALSE(f->IsChanged());
    const QString pattern = f->txtpattern->text();
    // The trimmed number and the flag are stored, but maxlength stays NULL: the 5 shown in the box
    // is not written back.
    EXPECT_EQ(series(QStringLiteral("SYS08")), QStringLiteral("SYS08|") + pattern + QStringLiteral("|PF01|1|<null>"));
    cRuning numbers(conn);
    EXPECT_TRUE(numbers.IsRuning(rkSYS08));
    EXPECT_EQ(numbers.fGetLastRuningDocNO(rkSYS08), QStringLiteral("PF01"));

    // Unticked with the mouse: the number stays, the flag goes.
    shown.clear();
    f->chkRunning_yn->click();
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{kSaved});
    EXPECT_TRUE(series(QStringLiteral("SYS08")).endsWith(QStringLiteral("|PF01|0|<null>")));
    // A new object reads the row afresh, so the answer cannot come from state held by the one
    // above.
    EXPECT_FALSE(cRuning(conn).IsRuning(rkSYS08));

    // Moving on and back shows what is stored; a new instance too.
    f->cmdNext->click();
    EXPECT_NE(f->txtid->text(), QStringLiteral("SYS08"));
    f->cmdPrev->click();
    EXPECT_EQ(f->txtid->text(), QStringLiteral("SYS08"));
    EXPECT_FALSE(f->chkRunning_yn->isChecked());
    f = open();
    // The search pick set at the start still applies, so this Find lands on SYS08 again.
    f->cmdFind->click();
    EXPECT_EQ(f->txtLastDocno->text(), QStringLiteral("PF01"));
    EXPECT_FALSE(f->chkRunning_yn->isChecked());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The expected number also decides the tick: any text ticks the box, an empty one clears it.
struct PreviewCase {
    const char* pattern;
    QString expected;
    bool darkRed;
};

TEST_P(DocruningTest, APatternChangeFillsInItsFirstNumberAsOfToday) {
    const QDate today = QDate::currentDate();
    const QString yyyy = QString::number(today.year() + 543);
    const QString yy = yyyy.right(2);
    const QString mm = two(today.month());
    const QString dd = two(today.day());
    // The count of N sets the width, and tokens work in either letter case. With the limit of 12,
    // "@YYYY@MM@DD-@N" gives 8 + 2 = 10 characters and stays normal, while the SL pattern gives 2
    // + 8 + 5 = 15 and turns red. The 25 letters are cut to the box's 20, still above 12.
    const PreviewCase cases[] = {
        {"@NNN", QStringLiteral("001"), false},
        {"inv@yy-@nnn", QStringLiteral("inv") + yy + QStringLiteral("-001"), false},
        {"INV@YY-@NNN", QStringLiteral("INV") + yy + QStringLiteral("-001"), false},
        {"@YYYY@MM@DD-@N", yyyy + mm + dd + QStringLiteral("-1"), false},
        {"SL@YYYY@MM@DD-@NNNN", QStringLiteral("SL") + yyyy + mm + dd + QStringLiteral("-0001"), true},  // 15 > 12
        {"AB@MM", QStringLiteral("AB") + mm, false},
        {"ABC", QStringLiteral("ABC"), false},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", QStringLiteral("ABCDEFGHIJKLMNOPQRST"), true},  // cut to the box
        {"", QString(), false},
    };
    setSeries(QStringLiteral("AP001"), QStringLiteral("S0001"), 12);
    auto* f = open();
    ASSERT_EQ(f->txtid->text(), QStringLiteral("AP001"));
    EXPECT_FALSE(shownDarkRed(f));
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        retype(f->txtpattern, QString::fromLatin1(c.pattern));
        EXPECT_EQ(f->txtLastDocno->text(), c.expected);
        EXPECT_EQ(shownDarkRed(f), c.darkRed);
        EXPECT_EQ(f->chkRunning_yn->isChecked(), !c.expected.isEmpty());
    }

    // The year in the Christian era when the company counts years so.
    gi_yearlang = kLangEnglish;
    retype(f->txtpattern, QStringLiteral("@YYYY-@NN"));
    EXPECT_EQ(f->txtLastDocno->text(), QString::number(today.year()) + QStringLiteral("-01"));

    // Showing a row never rewrites its stored number; a stored number that is too long
    // shows in the normal colour until the pattern changes.
    answers = {MsgAnswer::No};
    setSeries(QStringLiteral("AP002"), QStringLiteral("TOO-LONG-NUMBER-1"), 10);
    f->cmdRefresh->click();
    f->cmdNext->click();
    ASSERT_EQ(f->txtid->text(), QStringLiteral("AP002"));
    EXPECT_EQ(f->txtLastDocno->text(), QStringLiteral("TOO-LONG-NUMBER-1"));
    EXPECT_FALSE(shownDarkRed(f));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts().value(1), tooLongMessage(10));
    EXPECT_TRUE(series(QStringLiteral("AP002")).contains(QStringLiteral("|TOO-LONG-NUMBER-1|")));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(DocruningTest, TokenLabelsBuildThePattern) {
    auto* f = open();
    retype(f->txtpattern, QString());
    EXPECT_TRUE(f->txtLastDocno->text().isEmpty());
    EXPECT_FALSE(f->chkRunning_yn->isChecked());

    const QString yyyy = QString::number(QDate::currentDate().year() + 543);
    // The focus is first moved away from the pattern box, so the later check proves that the click
    // brings it back.
    f->txtLastDocno->setFocus();
    clickLabel(f->lblVariable[0]);
    EXPECT_EQ(f->lblVariable[0]->text(), QStringLiteral("@YYYY "));
    EXPECT_EQ(f->txtpattern->text(), QStringLiteral("@YYYY"));
    EXPECT_EQ(f->txtLastDocno->text(), yyyy);
    EXPECT_TRUE(f->chkRunning_yn->isChecked());
    EXPECT_EQ(f->focusWidget(), f->txtpattern);
    for (int i : {2, 4}) clickLabel(f->lblVariable[i]);
    EXPECT_EQ(f->txtpattern->text(), QStringLiteral("@YYYY@MM@N"));
    EXPECT_EQ(f->txtLastDocno->text(), yyyy + two(QDate::currentDate().month()) + QStringLiteral("1"));
    // 5 + 3 + 2 characters: the cursor stands at the end, ready for the next token.
    EXPECT_EQ(f->txtpattern->cursorPosition(), 10);
    // The box's 30 characters cut further tokens.
    for (int n = 0; n < 8; ++n) clickLabel(f->lblVariable[1]);
    EXPECT_EQ(f->txtpattern->text().size(), 30);
    EXPECT_TRUE(f->txtpattern->text().startsWith(QStringLiteral("@YYYY@MM@N@YY@YY")));

    // A pattern built with the mouse is an edit: leaving the row asks first.
    EXPECT_TRUE(f->IsChanged());
    answers = {MsgAnswer::No};
    f->cmdNext->click();
    EXPECT_EQ(shownTexts(), QStringList{kSaveFirst});
    f->cmdPrev->click();
    EXPECT_EQ(f->txtpattern->text(), QStringLiteral("S@NNNN"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// One save attempt. The message decides which branch is checked: a refused save must leave the row
// untouched, so its stored text is null.
struct DocSaveCase {
    bool ticked;
    const char* lastdocno;
    QVariant maxlength;
    QString message;     // empty: stored
    const char* stored;  // "lastdocno|running_yn" after a save
};

TEST_P(DocruningTest, TheSaveChecksTheLastNumber) {
    // The length counts after trimming: " ABCDE " is 7 characters as typed but passes the default
    // limit of 5, while "ABCDEF" fails. An empty number is refused only when the box is ticked.
    const DocSaveCase cases[] = {
        {true, "", 10, kNoNumber, nullptr},
        {true, "   ", 10, kNoNumber, nullptr},
        {false, "", 10, QString(), "|0"},
        {true, "ABCDEF", QVariant(), tooLongMessage(5), nullptr},
        {true, " ABCDE ", QVariant(), QString(), "ABCDE|1"},
        {false, "X1", 10, QString(), "X1|0"},
    };
    for (const DocSaveCase& c : cases) {
        SCOPED_TRACE(std::string(c.lastdocno) + (c.ticked ? " ticked" : " unticked"));
        setSeries(QStringLiteral("AP001"), QStringLiteral("S0001"), c.maxlength);
        // Read after the reset, because an earlier case may have stored another flag, which
        // setSeries does not restore.
        const QString before = series(QStringLiteral("AP001"));
        shown.clear();
        auto* f = open();
        retype(f->txtLastDocno, QString::fromLatin1(c.lastdocno));
        // Has to follow the typing, since changing the number moves the tick by itself: "X1" ticks
        // the box and the unticked case must click it off again.
        if (f->chkRunning_yn->isChecked() != c.ticked) f->chkRunning_yn->click();
        f->cmdSave->click();
        // Stops the test here, as the checks below read the first message.
        ASSERT_EQ(shown.size(), 1u);
        if (c.message.isEmpty()) {
            EXPECT_EQ(shown[0].text, kSaved);
            // The leading bar closes the pattern field, so the empty number with the flag off is
            // searched as "||0|".
            EXPECT_TRUE(series(QStringLiteral("AP001"))
                            .contains(QStringLiteral("|") + QString::fromLatin1(c.stored) + QStringLiteral("|")))
                << series(QStringLiteral("AP001")).toStdString();
        } else {
            EXPECT_EQ(shown[0].text, c.message);
            EXPECT_EQ(series(QStringLiteral("AP001")), before);
            // A refused save keeps the text exactly as typed, blanks included.
            EXPECT_EQ(f->txtLastDocno->text(), QString::fromLatin1(c.lastdocno));
            if (c.message == kNoNumber) {
                EXPECT_EQ(f->focusWidget(), f->txtLastDocno);
            }
        }
        EXPECT_FALSE(f->IsAddNew());
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

struct DocCopyCase {
    const char* rights;
    QString message;
};

TEST_P(DocruningTest, ACopyIsNeverStored) {
    const DocCopyCase cases[] = {
        {"MIED", QStringLiteral("รหัสประเภทเอกสาร AP001 ซ้ำกับรหัสประเภทเอกสารที่มีอยู่แล้ว โปรดระบุใหม่..")},
        {"ME", kNoInsertRight},
    };
    const int rows = rowsOf(QStringLiteral("SELECT id FROM tb_sys_docruning")).size();
    for (const DocCopyCase& c : cases) {
        SCOPED_TRACE(c.rights);
        setRights(QString::fromLatin1(c.rights));
        shown.clear();
        auto* f = open();
        press(Qt::Key_F12);
        EXPECT_TRUE(f->lb_IsCopyMode);
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_EQ(f->txtid->text(), QStringLiteral("AP001"));
        EXPECT_EQ(f->txtpattern->text(), QStringLiteral("S@NNNN"));
        EXPECT_EQ(f->focusWidget(), f->txtpattern);
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{c.message});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT id FROM tb_sys_docruning")).size(), rows);
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(DocruningTest, WithoutTheEditRightNothingIsSaved) {
    setRights(QStringLiteral("M"));
    const QString before = series(QStringLiteral("AP001"));
    auto* f = open();
    EXPECT_FALSE(f->cmdSave->isEnabled());
    retype(f->txtLastDocno, QStringLiteral("S0099"));
    f->cmdSave_Click();  // by name: the button is off
    EXPECT_EQ(shownTexts(), QStringList{kNoEditRight});
    // The refused save also ends the edit, so leaving the form would not ask about S0099.
    EXPECT_FALSE(f->IsChanged());
    EXPECT_EQ(series(QStringLiteral("AP001")), before);
}

// With no row loaded the id stays empty and cannot be typed, so a save stops at the missing id and
// the table remains empty.
TEST_P(DocruningTest, AnEmptyTable) {
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_docruning"));
    auto* f = open();
    EXPECT_TRUE(f->txtid->text().isEmpty());
    EXPECT_TRUE(f->chkRunning_yn->isChecked());
    type(f->txtpattern, QStringLiteral("@NNN"));
    EXPECT_TRUE(f->txtLastDocno->text().isEmpty());  // no row shown yet: no first number
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("ไม่มีการบันทึก รหัสประเภทเอกสาร")});
    shown.clear();
    // The typed pattern counts as an edit, so the refresh asks first; No clears it. The Find that
    // follows then reports only that there is no data.
    answers = {MsgAnswer::No};
    f->cmdRefresh->click();
    EXPECT_TRUE(f->txtpattern->text().isEmpty());
    f->cmdFind->click();
    EXPECT_EQ(shownTexts(), (QStringList{kSaveFirst, kNoDataToFind}));
    EXPECT_TRUE(rowsOf(QStringLiteral("SELECT id FROM tb_sys_docruning")).isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Parameterised tests run only once they are instantiated; this supplies the database engines.
INSTANTIATE_DB_TEST(DocruningTest);
