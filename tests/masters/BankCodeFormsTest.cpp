// The bank-branch and deposit-type forms: two code-and-name masters on the record-form
// base that differ only in their data, so every test runs over both.
#include "db/DbValue.h"
#include "masters/BankMastersFixture.h"
#include "masters/frm_Sys_BankBranch.h"
#include "masters/frm_Sys_Type_bankbook.h"
#include "widgets/RecordToolbar.h"

#include <QLabel>
#include <QToolButton>

namespace {

// A table that refers to a code, and how the in-use message names it.
struct UseCase {
    // May hold a %1 where the name of the column that takes 'U1' goes; chequeSql() fills it in
    // before the row is inserted.
    const char* insertSql;  // one row using the code 'U1'
    const char* caption;    // nullptr: the row does not count as a use
};

// Everything in which the two forms differ; the tests read these fields and hardly name a form
// themselves. Thai texts go through the helper u8(...), which is a function call here and not the
// u8 literal prefix, and plain ASCII ones through fromLatin1 or QLatin1String.
struct CodeForm {
    const char* name;
    std::function<QWidget*()> make;
    const char* table;
    const char* keyColumn;
    const char* nameColumn;
    const char* keyBox;
    const char* nameBox;
    int nameLength;
    const char* heading;
    const char* rightsKey;
    const char* series;
    const char* seriesFirst;  // first number of the series as a new company has it
    // Expected after one save, both as the stored lastdocno and as the code offered for the next
    // record.
    const char* seriesSecond;
    const char* searchTitle;
    const char* emptyKey;
    // The typed code goes in untouched, so " B1" is quoted with its leading blank and "b1" in
    // lower case.
    const char* duplicateHead;  // duplicate message: head + typed code + tail
    const char* duplicateTail;
    // Ends in two blanks where duplicateHead ends in one; the texts are compared exactly, so the
    // spacing counts.
    const char* inUseHead;  // in-use message: head + code + tail
    std::vector<UseCase> uses;
};

// Compared as part of a prefix, since the caption of the referring table also appears in the
// message. The trailing blank belongs to the expected text.
const char* const kInUseTail = "\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ";
// One statement for both forms: with %1 as bankbranchid the row is a use of the branch, with %1 as
// acc_type it is not a use of the deposit type.
const char* const kChequeOf =
    "INSERT INTO tb_chq_chequetrans (apprecord, docno, rowitem, bankid, chqno, inout, %1) "
    "VALUES ('AR', 'R001', 1, 'BK', 'C1', 'I', 'U1')";

// The list is built on the first call and then shared, so references to its elements stay valid
// for the whole run.
const std::vector<CodeForm>& forms() {
    static const std::vector<CodeForm> all = {
        {"frm_Sys_BankBranch",
         [] { return new frm_Sys_BankBranch; },
         "tb_sys_bankbranch",
         "bankbranchid",
         "bankbranchname",
         "txtBankBranchID",
         "txtbankbranchname",
         100,
         "ข้อมูลสาขาธนาคาร",
         "110_S1",
         "SYS03",
         "BR001",
         "BR002",
         "ค้นหา สาขาธนาคาร..",
         "ไม่มีการบันทึก รหัสสาขาธนาคาร",
         "รหัสสาขาธนาคาร ",
         "\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..",
         "รหัสสาขาธนาคาร  ",
         {{"INSERT INTO tb_sys_bankbook (acc_id, acc_type, bankbranchid) VALUES ('A1', 'SA', 'U1')", "ข้อมูลบัญชีเงินฝาก"},
          {kChequeOf, "เช็ครับ/เช็คจ่าย"}}},
        {"frm_Sys_Type_bankbook",
         [] { return new frm_Sys_Type_bankbook; },
         "tb_sys_type_bankbook",
         "typeid",
         "typename",
         "txtTypeID",
         "txtTypeName",
         150,
         "ข้อมูลประเภทเงินฝาก",
         "111_S1",
         "SYS13",
         "DT01",
         "DT02",
         "ค้นหา ประเภทเงินฝาก..",
         "ไม่มีการบันทึก รหัสประเภทเงินฝาก",
         "รหัสประเภทเงินฝาก ",
         " ซ้ำกับรหัสประเภทเงินฝากที่มีอยู่แล้ว โปรดระบุใหม่..",
         "รหัสประเภทเงินฝาก  ",
         {{"INSERT INTO tb_sys_bankbook (acc_id, acc_type) VALUES ('A1', 'U1')", "ข้อมูลบัญชีเงินฝาก"},
          // The account type of a cheque row is no use of the type.
          {kChequeOf, nullptr}}},
    };
    return all;
}

// Turns a UseCase statement into runnable SQL. For the form keyed by typeid, kChequeOf becomes an
// insert with acc_type = 'U1'; for the other form, one with bankbranchid = 'U1'.
QString chequeSql(const CodeForm& f, const char* sql) {
    const QString text = u8(sql);
    // The bankbook statements have no marker, and QString::arg() on such a text would log a
    // warning.
    if (!text.contains(QLatin1String("%1"))) return text;
    // QByteArray makes == compare the characters; two const char* would be compared by address.
    return text.arg(QString::fromLatin1(QByteArray(f.keyColumn) == "typeid" ? "acc_type" : "bankbranchid"));
}

}  // namespace

// The forms are looped over inside each test and are not the test parameter, which
// INSTANTIATE_DB_TEST supplies. What the pass for one form leaves in shown, errors or the tables
// is therefore still there in the pass for the next.
class BankCodeFormsTest : public BankMastersTest {
protected:
    RecordForm* open(const CodeForm& c) { return openForm<RecordForm>(c.make); }
    // Gives nullptr if the form's key box is not a QLineEdit; the first test asserts that it is
    // one, the others rely on it.
    QLineEdit* keyBox(RecordForm* f) { return qobject_cast<QLineEdit*>(f->KeyBox()); }
    QLineEdit* nameBox(RecordForm* f, const CodeForm& c) {
        return f->findChild<QLineEdit*>(QString::fromLatin1(c.nameBox));
    }

    // Writes straight to the table, past the checks of the form. Table and column names cannot be
    // bound as parameters, so they are put into the text, while the values are bound.
    void add(const CodeForm& c, const QString& id, const QString& name) {
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                         .arg(QLatin1String(c.table), QLatin1String(c.keyColumn), QLatin1String(c.nameColumn)),
                     {id, name});
    }

    // Each row comes back as "code|name". Sorting by code gives the expected lists a fixed order.
    QStringList rows(const CodeForm& c) {
        return rowsOf(QStringLiteral("SELECT %2, %3 FROM %1 ORDER BY %2")
                          .arg(QLatin1String(c.table), QLatin1String(c.keyColumn), QLatin1String(c.nameColumn)));
    }

    void clear(const CodeForm& c) { conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(c.table))); }

    QString duplicate(const CodeForm& c, const QString& typed) {
        return u8(c.duplicateHead) + typed + u8(c.duplicateTail);
    }
};

TEST_P(BankCodeFormsTest, AddSaveReloadEditAndDelete) {
    // There is no clear() in this test: the exact row lists below need both tables to be empty at
    // the start.
    for (const CodeForm& c : forms()) {
        SCOPED_TRACE(c.name);
        auto* f = open(c);
        QLineEdit* key = keyBox(f);
        QLineEdit* name = nameBox(f, c);
        ASSERT_NE(key, nullptr);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(f->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(key->objectName(), QString::fromLatin1(c.keyBox));
        EXPECT_EQ(f->lblHeading->text(), u8(c.heading));
        // The padded code " K'1 " typed below is exactly five characters long, so it fits whole
        // and the trimming is really put to the test.
        EXPECT_EQ(key->maxLength(), 5);
        EXPECT_EQ(name->maxLength(), c.nameLength);
        EXPECT_TRUE(f->IsAddNew());
        // focusWidget() is asked of the form, not of the application, so the check does not depend
        // on the window being active.
        EXPECT_EQ(f->focusWidget(), key);

        // Stored trimmed; a quote is an ordinary character.
        type(key, QStringLiteral(" K'1 "));
        type(name, u8("  สาขาหนึ่ง  "));
        f->cmdSave->click();
        // No click on cmdAddNew is needed: a saved new record leaves the form on the next blank
        // one.
        type(key, QStringLiteral("K2"));
        type(name, u8("สอง"));
        press(Qt::Key_S, Qt::ControlModifier);
        // The parentheses around the list are needed, because the preprocessor would take a comma
        // inside bare braces as the start of another macro argument.
        EXPECT_EQ(rows(c), (QStringList{u8("K'1|สาขาหนึ่ง"), u8("K2|สอง")}));
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_TRUE(key->text().isEmpty());
        EXPECT_EQ(f->focusWidget(), key);

        // A new instance reads what is stored; a name and then a code are changed.
        f = open(c);
        // The boxes belong to one form instance, so they are fetched again after each open(); the
        // old pointers would still lead to the first form.
        key = keyBox(f);
        name = nameBox(f, c);
        f->cmdFirst->click();
        EXPECT_EQ(key->text(), QStringLiteral("K'1"));
        EXPECT_EQ(name->text(), u8("สาขาหนึ่ง"));
        retype(name, u8("หนึ่ง"));
        f->cmdSave->click();
        f->cmdLast->click();
        ASSERT_EQ(key->text(), QStringLiteral("K2"));
        retype(key, QStringLiteral("K3"));
        f->cmdSave->click();
        // Two rows and no K2 show that the changed code was written to the existing row and not
        // inserted as a third one.
        EXPECT_EQ(rows(c), (QStringList{u8("K'1|หนึ่ง"), u8("K3|สอง")}));

        // Delete: the confirmation first; the neighbour follows; the last leaves a blank record.
        f->cmdRefresh->click();
        f->cmdLast->click();
        ASSERT_EQ(key->text(), QStringLiteral("K3"));
        // The answer has to be queued before the click, because the question is raised and
        // answered while the click is being handled.
        answers = {MsgAnswer::No};
        f->cmdDelete->click();
        EXPECT_EQ(rows(c).size(), 2);
        answers = {MsgAnswer::Yes};
        f->cmdDelete->click();
        EXPECT_EQ(rows(c), QStringList{u8("K'1|หนึ่ง")});
        EXPECT_EQ(key->text(), QStringLiteral("K'1"));
        answers = {MsgAnswer::Yes};
        f->cmdDelete->click();
        EXPECT_TRUE(rows(c).isEmpty());
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_TRUE(key->text().isEmpty());
        // One question for each of the three delete clicks, the one answered No included. The
        // saves before them showed nothing.
        EXPECT_EQ(shownTexts(), QStringList(3, u8("คุณต้องการลบรายการนี้แน่ใจหรือไม่?")));
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        // The count of three above is exact, so the messages of this form must be gone before the
        // next one runs.
        shown.clear();
    }
}

TEST_P(BankCodeFormsTest, EmptyAndDuplicateCodesAreRefusedWithTheFormsMessages) {
    struct Case {
        const char* key;
        bool duplicate;  // false: the empty-code message
    };
    // With B1 stored, blanks alone count as an empty code, "b1" as a duplicate because case is
    // ignored, and " B1" as a duplicate because it is trimmed before the comparison.
    const Case cases[] = {{"", false}, {"   ", false}, {"B1", true}, {"b1", true}, {" B1", true}};
    for (const CodeForm& c : forms()) {
        SCOPED_TRACE(c.name);
        clear(c);
        add(c, QStringLiteral("B1"), QStringLiteral("b"));
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string("'") + k.key + "'");
            // Exactly one message is expected for each case, so those of the case before must not
            // be counted.
            shown.clear();
            auto* f = open(c);
            type(keyBox(f), QString::fromLatin1(k.key));
            type(nameBox(f, c), QStringLiteral("x"));
            f->cmdSave->click();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, k.duplicate ? duplicate(c, QString::fromLatin1(k.key)) : u8(c.emptyKey));
            EXPECT_EQ(shown[0].buttons, MsgStyle::Information);
            EXPECT_EQ(f->focusWidget(), keyBox(f));
            // Trimming does not touch the box: after a refusal the user finds the text as it was
            // typed.
            EXPECT_EQ(keyBox(f)->text(), QString::fromLatin1(k.key));
            EXPECT_EQ(rows(c), QStringList{QStringLiteral("B1|b")});
        }
        // A stored code changed to a taken one is refused as well.
        add(c, QStringLiteral("C1"), QStringLiteral("c"));
        shown.clear();
        auto* f = open(c);
        // The rows are B1 and C1, so the last one is the C1 just added, and retyping it as B1
        // collides with the other row.
        f->cmdLast->click();
        retype(keyBox(f), QStringLiteral("B1"));
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{duplicate(c, QStringLiteral("B1"))});
        EXPECT_EQ(rows(c), (QStringList{QStringLiteral("B1|b"), QStringLiteral("C1|c")}));
        // A code longer than the column cannot be typed.
        answers = {MsgAnswer::No};
        f->cmdAddNew->click();
        type(keyBox(f), QStringLiteral("ABCDEF"));
        EXPECT_EQ(keyBox(f)->text(), QStringLiteral("ABCDE"));
    }
    // Checked once after the loop, so it covers both forms, but a failure here no longer carries
    // the form's name in its trace.
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BankCodeFormsTest, ACodeInUseIsLockedAndCannotBeDeleted) {
    for (const CodeForm& c : forms()) {
        for (const UseCase& use : c.uses) {
            SCOPED_TRACE(std::string(c.name) + ": " + use.insertSql);
            // Each pass needs all three tables empty. The deposit type's first use stores a
            // bankbook row with acc_type 'U1'; left in place, it would make U1 a used code in the
            // next pass, which expects it to be free.
            clear(c);
            conn.Execute(QStringLiteral("DELETE FROM tb_sys_bankbook"));
            conn.Execute(QStringLiteral("DELETE FROM tb_chq_chequetrans"));
            // U1 sorts before U2, so cmdFirst reaches the used code and cmdLast the free one.
            add(c, QStringLiteral("U1"), QStringLiteral("used"));
            add(c, QStringLiteral("U2"), QStringLiteral("free"));
            // The referring row is stored before the form opens, so U1 is already in use when it
            // is loaded.
            conn.Execute(chequeSql(c, use.insertSql));
            shown.clear();
            auto* f = open(c);
            f->cmdFirst->click();
            ASSERT_EQ(keyBox(f)->text(), QStringLiteral("U1"));
            ASSERT_NE(f->lblUse_yn, nullptr);
            // Yes is queued in both cases. Where the row counts as a use it must make no
            // difference; where it does not, it confirms the delete.
            answers = {MsgAnswer::Yes};
            f->cmdDelete->click();
            if (use.caption) {
                EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
                EXPECT_FALSE(keyBox(f)->isEnabled());
                // A single message, the refusal, means that the confirmation was never asked and
                // the queued Yes stayed unused. It is dropped below before the name is saved.
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_TRUE(shown[0].text.startsWith(u8(c.inUseHead) + QStringLiteral("U1") + u8(kInUseTail)))
                    << shown[0].text.toStdString();
                EXPECT_TRUE(shown[0].text.contains(u8(use.caption))) << shown[0].text.toStdString();
                EXPECT_EQ(shown[0].buttons, MsgStyle::Exclamation);
                EXPECT_EQ(rows(c).size(), 2);
                // Its name may still change.
                answers.clear();
                // Only the code is locked. The row keeps U1 and takes the new name, so the rows
                // that refer to it still match.
                retype(nameBox(f, c), QStringLiteral("renamed"));
                f->cmdSave->click();
                EXPECT_TRUE(rows(c).contains(QStringLiteral("U1|renamed")));
            } else {
                EXPECT_TRUE(f->lblUse_yn->text().isEmpty());
                EXPECT_EQ(shownTexts(), QStringList{u8("คุณต้องการลบรายการนี้แน่ใจหรือไม่?")});
                // The cheque row with acc_type 'U1' did not hold the delete back: U1 is gone and
                // only U2 remains.
                EXPECT_EQ(rows(c), QStringList{QStringLiteral("U2|free")});
            }
            // The free code stays open.
            f->cmdLast->click();
            ASSERT_EQ(keyBox(f)->text(), QStringLiteral("U2"));
            EXPECT_TRUE(f->lblUse_yn->text().isEmpty());
            EXPECT_TRUE(keyBox(f)->isEnabled());
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BankCodeFormsTest, MovesStopAtBothEndsAndFindShowsThePickedCode) {
    for (const CodeForm& c : forms()) {
        SCOPED_TRACE(c.name);
        clear(c);
        add(c, QStringLiteral("A1"), QStringLiteral("a"));
        add(c, QStringLiteral("B1"), QStringLiteral("b"));
        add(c, QStringLiteral("C1"), QStringLiteral("c"));
        auto* f = open(c);
        QLineEdit* key = keyBox(f);
        struct Step {
            QToolButton* button;
            const char* expect;
        };
        // The blank record stands on the first row: next gives the second.
        const Step steps[] = {{f->cmdNext, "B1"}, {f->cmdPrev, "A1"}, {f->cmdPrev, "A1"},
                              {f->cmdLast, "C1"}, {f->cmdNext, "C1"}, {f->cmdFirst, "A1"}};
        // The order of the steps matters, as each one starts where the one before it ended: B1,
        // A1, A1 again at the top, C1, C1 again at the bottom, A1.
        for (const Step& s : steps) {
            s.button->click();
            EXPECT_EQ(key->text(), QString::fromLatin1(s.expect));
            // The box alone could show a code that the form has not loaded, so the key of the
            // loaded record is compared as well.
            EXPECT_EQ(f->LoadedKey(), QString::fromLatin1(s.expect));
        }
        // Moving leaves the focus where it was.
        nameBox(f, c)->setFocus();
        // Lets pending events run first, so that the focus is settled on the name box before the
        // move.
        QApplication::processEvents();
        f->cmdNext->click();
        EXPECT_EQ(f->focusWidget(), nameBox(f, c));

        searchTitles.clear();
        // The pick is set up before cmdFind is clicked. It is given as "c1" while the row holds
        // "C1": the code is found regardless of case, and the box shows the stored spelling.
        pickInSearch(0, QStringLiteral("c1"));
        f->cmdFind->click();
        EXPECT_EQ(searchTitles, QStringList{u8(c.searchTitle)});
        EXPECT_EQ(key->text(), QStringLiteral("C1"));
        // An empty pick leaves the current record on show, here still C1.
        pickInSearch(0, QString());
        f->cmdFind->click();
        EXPECT_EQ(key->text(), QStringLiteral("C1"));
        EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BankCodeFormsTest, TheFormsRightsKeyDecides) {
    for (const CodeForm& c : forms()) {
        SCOPED_TRACE(c.name);
        clear(c);
        add(c, QStringLiteral("A1"), QStringLiteral("a"));
        const QString own = QString::fromLatin1(c.rightsKey);
        // Both keys start each pass with full rights, because the pass before ended with its own
        // key emptied.
        setRights(QStringLiteral("110_S1"), QStringLiteral("MIED"));
        setRights(QStringLiteral("111_S1"), QStringLiteral("MIED"));

        // Without "D": the button is off and neither Ctrl+D nor a call by name deletes.
        setRights(own, QStringLiteral("MIE"));
        shown.clear();
        // Rights are set before the form is opened, and every later change of rights is followed
        // by a new open().
        auto* f = open(c);
        EXPECT_FALSE(f->cmdDelete->isEnabled());
        f->cmdFirst->click();
        press(Qt::Key_D, Qt::ControlModifier);
        // Calling the handler directly goes round the disabled button, so the handler has to check
        // the right itself. It refuses without a message.
        f->cmdDelete_Click();
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(rows(c), QStringList{QStringLiteral("A1|a")});

        // Without "I": no add, and a new record is not saved.
        setRights(own, QStringLiteral("ME"));
        f = open(c);
        EXPECT_FALSE(f->cmdAddNew->isEnabled());
        // Even without "I" the form opens on a blank record that can be typed into; the refusal
        // comes at the save.
        type(keyBox(f), QStringLiteral("B1"));
        // click() does nothing on a disabled button, so the message expected next also shows that
        // cmdSave is enabled with "ME".
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..")});
        EXPECT_EQ(rows(c), QStringList{QStringLiteral("A1|a")});

        // The other form's rights do not count.
        setRights(own, QStringLiteral(""));
        // Picks the key of the other form: 111_S1 when own is 110_S1, and the reverse. This holds
        // for exactly two forms, so a third entry in forms() would need more here.
        setRights(own == QLatin1String("110_S1") ? QStringLiteral("111_S1") : QStringLiteral("110_S1"),
                  QStringLiteral("MIED"));
        f = open(c);
        EXPECT_FALSE(f->cmdSave->isEnabled());
        EXPECT_FALSE(f->cmdAddNew->isEnabled());
    }
}

TEST_P(BankCodeFormsTest, AutomaticCodesComeFromTheFormsSeries) {
    for (const CodeForm& c : forms()) {
        SCOPED_TRACE(c.name);
        const QString series = QString::fromLatin1(c.series);
        // Only updates, so the series row must already exist. Despite its name, lastdocno holds
        // the number to be given out next: with BR001 stored, the new record gets BR001 and the
        // save moves the column on to BR002.
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = ? WHERE id = ?"),
                     {QString::fromLatin1(c.seriesFirst), series});
        auto* f = open(c);
        EXPECT_FALSE(keyBox(f)->isEnabled());
        EXPECT_EQ(keyBox(f)->text(), QString::fromLatin1(c.seriesFirst));
        // The code box is disabled under automatic numbering, so the focus starts in the name box,
        // and it returns there after the save.
        EXPECT_EQ(f->focusWidget(), nameBox(f, c));
        type(nameBox(f, c), QStringLiteral("auto"));
        f->cmdSave->click();
        // Needs an empty table at the start, as nothing is cleared in this test.
        EXPECT_EQ(rows(c), QStringList{QString::fromLatin1(c.seriesFirst) + QStringLiteral("|auto")});
        EXPECT_EQ(
            textFromDb(conn.Scalar(QStringLiteral("SELECT lastdocno FROM tb_sys_docruning WHERE id = ?"), {series})),
            QString::fromLatin1(c.seriesSecond));
        EXPECT_EQ(keyBox(f)->text(), QString::fromLatin1(c.seriesSecond));
        EXPECT_EQ(f->focusWidget(), nameBox(f, c));
    }
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

INSTANTIATE_DB_TEST(BankCodeFormsTest);

// A plain TEST without the fixture, so it sets up what it needs itself: the application object,
// which must exist before any widget is created, and the two window registrations that
// windowFactory() looks up by name.
TEST(BankCodeForms, EachOpensFromItsMenuItemWithItsRightsKey) {
    ensureApplication();
    registerWindow(QStringLiteral("frm_Sys_BankBranch"), [] { return new frm_Sys_BankBranch; });
    registerWindow(QStringLiteral("frm_Sys_Type_bankbook"), [] { return new frm_Sys_Type_bankbook; });
    for (const CodeForm& c : forms()) {
        SCOPED_TRACE(c.name);
        // The first call finds the factory, the second runs it. The unique_ptr owns the form and
        // deletes it at the end of each pass; f only points to it.
        std::unique_ptr<QWidget> w(windowFactory(QString::fromLatin1(c.name))());
        auto* f = qobject_cast<RecordForm*>(w.get());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->objectName(), QString::fromLatin1(c.name));
        int items = 0;
        for (const MenuItem& m : allMenuItems())
            if (m.window.compare(QString::fromLatin1(c.name), Qt::CaseInsensitive) == 0) {
                ++items;
                EXPECT_EQ(f->rightsKey(), QString::fromLatin1(c.rightsKey));
            }
        // Without this count a form missing from the menu would pass, because the rights key is
        // compared only inside a match.
        EXPECT_EQ(items, 1);
    }
}
