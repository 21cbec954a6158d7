// Journal books on both engines: code, name, print form and numbering saved and read back,
// the numbering rule, the next number shown, the print form chosen by name, the in-use
// lock by patterns and vouchers, and book codes from series GL002.
#include "db/DbValue.h"
#include "ledger/frm_Gl_Book.h"
#include "support/MasterFormFixture.h"
#include "widgets/RecordToolbar.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

// Drives the journal book form through its widgets on each database the suite is instantiated for,
// then compares what the form shows with what tb_gl_book holds. A test prepares rows over conn,
// opens the form, types and clicks, and reads the table directly through books(), so a save counts
// once it has reached the database. Messages gather in shown, which has to be emptied before a
// step whose own messages are compared. Replies to questions go into answers before the click that
// asks.
class BookTest : public MasterFormTest {
protected:
    BookTest() : MasterFormTest({QStringLiteral("113_S1")}, true) {}

    frm_Gl_Book* open() { return openForm<frm_Gl_Book>(); }

    // One string per book with the columns joined by "|"; empty columns leave nothing between the
    // bars. "PV|||0||15" is a book without name, print form or prefix, numbering off, counter 15.
    QStringList books() {
        return rowsOf(
            QStringLiteral("SELECT bookid, bookname, formname, runyn, prefix, docno FROM tb_gl_book ORDER BY bookid"));
    }
};

TEST_P(BookTest, BooksWithTheirNumberingAreSavedAndReadBack) {
    auto* f = open();
    EXPECT_EQ(f->lblHeading->text(), u8("ข้อมูลสมุดบัญชี"));
    EXPECT_EQ(f->txtBookID->maxLength(), 5);
    EXPECT_EQ(f->txtprefix->maxLength(), 5);
    EXPECT_EQ(f->txtDocno->maxLength(), 15);
    EXPECT_FALSE(f->txtprefix->isEnabled());
    EXPECT_FALSE(f->txtDocno->isEnabled());

    type(f->txtBookID, QStringLiteral("JV"));
    type(f->txtBookName, u8("สมุดรายวันทั่วไป"));
    f->chkRunning_yn->setChecked(true);
    EXPECT_TRUE(f->txtprefix->isEnabled());
    // Ticked numbering needs a prefix or a counter.
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("ไม่มีการบันทึก เลขที่เอกสารล่าสุด")});
    EXPECT_EQ(f->focusWidget(), f->txtprefix);
    EXPECT_TRUE(books().isEmpty());
    // The refused save left its message here; without the clear the check after the next save
    // would still find it.
    shown.clear();

    type(f->txtprefix, QStringLiteral("JV"));
    // The number shown is the prefix followed by the counter exactly as typed: "JV" with no
    // counter, later "JV" and "007" as "JV007", so leading zeros survive.
    EXPECT_EQ(f->txtLastNo->text(), QStringLiteral("JV"));
    type(f->txtDocno, QStringLiteral("0a0.7"));  // letters are not taken
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("00.7"));
    f->txtDocno->clear();
    type(f->txtDocno, QStringLiteral("007"));
    EXPECT_EQ(f->txtLastNo->text(), QStringLiteral("JV007"));

    // The print form: the chosen file's name alone; a cancel keeps the name.
    QString answer = QStringLiteral("/elsewhere/forms/VOUCHER.VOU");
    QString folder;
    // The chooser captures answer and folder by reference, so clearing answer below turns its next
    // reply into a cancel. Both are locals, so this form must not open the chooser once the test
    // has returned.
    f->choosePrintForm = [&](QWidget*, const QString&, const QString& start, const QString&) {
        folder = start;
        return answer;
    };
    f->cmdBrowse->click();
    EXPECT_EQ(f->txtFormName->text(), QStringLiteral("VOUCHER.VOU"));
    EXPECT_TRUE(folder.endsWith(QStringLiteral("FormPrint")));
    answer.clear();
    f->txtFormName->setFocus();
    press(Qt::Key_F7);
    EXPECT_EQ(f->txtFormName->text(), QStringLiteral("VOUCHER.VOU"));
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();

    // Numbering off keeps the typed prefix and counter, stored as they stand.
    type(f->txtBookID, QStringLiteral("PV"));
    // The counter can be typed only while numbering is ticked, so the box goes on first and off
    // again before the save.
    f->chkRunning_yn->setChecked(true);
    type(f->txtDocno, QStringLiteral("15"));
    f->chkRunning_yn->setChecked(false);
    EXPECT_FALSE(f->txtDocno->isEnabled());
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(books(), (QStringList{u8("JV|สมุดรายวันทั่วไป|VOUCHER.VOU|1|JV|007"), QStringLiteral("PV|||0||15")}));

    // A fresh form has to fill its fields from the table, not from what was typed above. The books
    // come in code order, JV and then PV.
    f = open();
    f->cmdFirst->click();
    EXPECT_EQ(f->txtBookID->text(), QStringLiteral("JV"));
    EXPECT_TRUE(f->chkRunning_yn->isChecked());
    EXPECT_TRUE(f->txtDocno->isEnabled());
    EXPECT_EQ(f->txtLastNo->text(), QStringLiteral("JV007"));
    f->cmdNext->click();
    // Without a prefix the counter stands alone, and it is shown even though numbering is off.
    EXPECT_EQ(f->txtLastNo->text(), QStringLiteral("15"));
    EXPECT_FALSE(f->txtDocno->isEnabled());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Each table in turn holds the single reference to book GL, which proves that every one of them
// locks the book by itself.
TEST_P(BookTest, ABookUsedByPatternsOrVouchersIsLocked) {
    struct Use {
        const char* table;
        const char* extra;  // other required columns
    };
    const Use uses[] = {{"tb_gl_pattern", "patternid"},
                        {"tb_gl_pattern_voucher", "patternid"},
                        {"tb_gl_template", "tempid"},
                        {"tb_gl_trans", "docno"},
                        {"tb_gl_trans2plm", "docno, docno_ref"}};
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('GL', 'g')"));
    for (const Use& u : uses) {
        SCOPED_TRACE(u.table);
        shown.clear();
        const QString extra = QLatin1String(u.extra);
        // The number of values follows the commas in extra: "patternid" gives ('GL', 'X1'),
        // "docno, docno_ref" has one comma and gives ('GL', 'X1', 'X1').
        conn.Execute(QStringLiteral("INSERT INTO %1 (bookid, %2) VALUES ('GL'%3)")
                         .arg(QLatin1String(u.table), extra, QStringLiteral(", 'X1'").repeated(extra.count(u',') + 1)));
        auto* f = open();
        f->cmdFirst->click();
        EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
        EXPECT_FALSE(f->txtBookID->isEnabled());
        f->cmdDelete->click();
        // Fatal on purpose, as the next line indexes the first message.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.startsWith(u8("รหัสสมุดบัญชี  GL\nมีการดึงไปใช้งานแล้ว")));
        EXPECT_EQ(books().size(), 1);
        // The reference goes before the next pass; after the last pass no table refers to GL and
        // the delete below can succeed.
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(u.table)));
    }
    auto* f = open();
    f->cmdFirst->click();
    EXPECT_TRUE(f->txtBookID->isEnabled());
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_TRUE(books().isEmpty());
}

TEST_P(BookTest, CodesFromTheSeriesWhenItNumbersAutomatically) {
    // The series has to be switched on before the form opens, because opening already puts the
    // code B01 into the field.
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = 'B01' WHERE id = 'GL002'"));
    auto* f = open();
    EXPECT_FALSE(f->txtBookID->isEnabled());
    EXPECT_EQ(f->txtBookID->text(), QStringLiteral("B01"));
    EXPECT_EQ(f->focusWidget(), f->txtBookName);
    type(f->txtBookName, QStringLiteral("auto"));
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(books(), QStringList{QStringLiteral("B01|auto||0||")});
    // The saved form offers the following code at once: B01 becomes B02, keeping its two digits.
    EXPECT_EQ(f->txtBookID->text(), QStringLiteral("B02"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

INSTANTIATE_DB_TEST(BookTest);
