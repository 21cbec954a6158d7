// The chart of accounts on both engines: control and detail accounts on five levels saved
// and read back, the parent rules, and the in-use lock by every table that keeps an
// account number.
#include "catalog/LookupCatalog.h"
#include "control/Inkfield.h"
#include "db/Connection.h"
#include "ledger/frm_Gl_Accchart.h"
#include "schema/SchemaRegistry.h"
#include "support/MasterFormFixture.h"
#include "widgets/RecordToolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace {

const QString kMenu = QStringLiteral("114_S1");

// Tells whether a schema column holds an account number, judged by its name alone. The table name
// is compared in lower case, so the caller lowers it first; the column may come in any case.
bool isAccountColumn(const QString& table, const QString& column) {
    static const QStringList names = {QStringLiteral("accno"), QStringLiteral("acc_no"), QStringLiteral("acc_dr"),
                                      QStringLiteral("acc_cr")};
    if (table == QLatin1String("tb_gl_accchart")) return false;  // parents: guarded by the form
    return names.contains(column, Qt::CaseInsensitive);
}

// A value a column of that type takes.
QVariant sampleValue(const schema::Column& c, int i) {
    // Text columns get K1, K2 and so on, cut to the column's length. With length 1 that leaves
    // just K, and the lower bound of 1 keeps a column of length 0 from getting an empty value.
    switch (c.type) {
        case ColumnType::VarChar:
        case ColumnType::Text:
            return QStringLiteral("K%1").arg(i).left(qMax(1, c.length));
        case ColumnType::DateTime:
            return QDate(2024, 1, 2);
        case ColumnType::Blob:
            return QByteArray("x");
        default:
            return 1;
    }
}

}  // namespace

// Fixture for the account form. Tests write rows directly to the chart or through the form, then
// compare the table's text and the messages the fixture collected. A form is opened afresh when a
// test needs it to read what is stored now.
class AccchartTest : public MasterFormTest {
protected:
    AccchartTest() : MasterFormTest({kMenu}, true) {}

    frm_Gl_Accchart* open() { return openForm<frm_Gl_Accchart>(); }

    // Writes straight to the table, past the form's checks, so a test can start from a given
    // state. The category is fixed at 1.
    void addAccount(const QString& no, const QString& name, int level, int flag, const QString& parent = {}) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, level_acc, parent, typeid, flag) "
                                    "VALUES (?, ?, ?, ?, 1, ?)"),
                     {no, name, level, parent, flag});
    }

    // Each account becomes one text with its fields joined by bars, in code order, so a whole
    // chart can be compared in a single check.
    QStringList accounts() {
        return rowsOf(
            QStringLiteral("SELECT accno, accname, accname_eng, level_acc, parent, typeid, flag, usedep, "
                           "usejob FROM tb_gl_accchart ORDER BY accno"));
    }

    // A row of the table naming the account in the column; the other columns of its key and
    // its required columns take sample values.
    void useAccount(const QString& table, const QString& column, const QString& accno) {
        // The column list comes from the schema registry, so the helper works for whichever table
        // the catalogue names. The ASSERT leaves only this helper, not the test that called it.
        const schema::Table* t = schema::Registry::instance().table(table);
        ASSERT_NE(t, nullptr) << table.toStdString();
        QStringList names{column};
        QVariantList values{accno};
        int i = 0;
        for (const schema::Column& c : t->columns) {
            // The account's column is already in the list, and identity columns are numbered by
            // the engine.
            if (c.name.compare(column, Qt::CaseInsensitive) == 0 || c.identity) continue;
            // Columns that may be null are left out unless they belong to the key. Key columns are
            // filled even when they are not marked as required.
            if (!c.notNull && !t->key.contains(c.name, Qt::CaseInsensitive)) continue;
            names << c.name;
            // The counter rises with each column taken, so text columns long enough to hold the
            // number get different samples.
            values << sampleValue(c, ++i);
        }
        QStringList marks;
        // One mark for each name, in step with the values. An account column with two required
        // others gives VALUES (?,?,?).
        for (int k = 0; k < names.size(); ++k) marks << QStringLiteral("?");
        // Table and column names cannot be bound as parameters, so they are put into the text; the
        // values are bound.
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')),
                     values);
    }
};

// Saves a control account and a detail account below it through the form, checks the stored rows,
// then reads the second one back in a newly opened form.
TEST_P(AccchartTest, AccountsOfEveryLevelAreSavedAndReadBack) {
    auto* f = open();
    EXPECT_EQ(f->lblHeading->text(), u8("ข้อมูลผังบัญชี"));
    EXPECT_EQ(f->txtAccno->maxLength(), 15);
    EXPECT_EQ(f->txtAccname->maxLength(), 150);
    // A new account: level 1, assets, detail, no department or project.
    EXPECT_EQ(f->cbolevel_acc->currentText(), u8("ระดับ 1"));
    EXPECT_EQ(f->cboTypeid->currentText(), u8("สินทรัพย์"));
    EXPECT_EQ(f->cboflag->currentText(), u8("บัญชีย่อย"));
    EXPECT_FALSE(f->chkUseDep->isChecked());

    type(f->txtAccno, QStringLiteral("1000"));
    type(f->txtAccname, u8("สินทรัพย์หมุนเวียน"));
    // The list position is what is stored as the flag: 1 for a control account, 0 for a detail
    // account.
    f->cboflag->setCurrentIndex(1);
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();

    // The same form takes the next account after a save. The number typed here ends up in a row of
    // its own, so the field was empty again.
    type(f->txtAccno, QStringLiteral("1100"));
    type(f->txtAccname, u8("เงินสด"));
    type(f->txtaccname_eng, QStringLiteral("Cash"));
    type(f->txtparent, QStringLiteral("1000"));
    // The name appears as soon as the parent is typed, before any save; it comes from the account
    // stored a moment ago.
    EXPECT_EQ(f->lblparentname->text(), u8("สินทรัพย์หมุนเวียน"));
    // Level and category are stored as list position plus one: position 1 becomes level 2, and
    // position 4 becomes category 5.
    f->cbolevel_acc->setCurrentIndex(1);
    f->cboTypeid->setCurrentIndex(4);
    f->chkUseDep->setChecked(true);
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    // The first row shows the defaults as stored: level 1, category 1, and N for both department
    // and project. The missing English name and parent read as empty fields.
    EXPECT_EQ(accounts(), (QStringList{u8("1000|สินทรัพย์หมุนเวียน||1||1|1|N|N"), u8("1100|เงินสด|Cash|2|1000|5|0|Y|N")}));

    f = open();
    // Last moves to the highest code, 1100, the account whose fields were all set by hand.
    f->cmdLast->click();
    EXPECT_EQ(f->txtAccno->text(), QStringLiteral("1100"));
    EXPECT_EQ(f->txtparent->Text(), QStringLiteral("1000"));
    EXPECT_EQ(f->lblparentname->text(), u8("สินทรัพย์หมุนเวียน"));
    EXPECT_EQ(f->cbolevel_acc->currentText(), u8("ระดับ 2"));
    EXPECT_EQ(f->cboTypeid->currentText(), u8("ค่าใช้จ่าย"));
    EXPECT_TRUE(f->chkUseDep->isChecked());
    EXPECT_FALSE(f->chkUseJob->isChecked());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Tries to delete and then to rename an account that has another below it, and checks that both
// are refused. After the lower account is gone, the same delete goes through.
TEST_P(AccchartTest, AParentKeepsItsCodeWhileAccountsHangBelowIt) {
    addAccount(QStringLiteral("1000"), u8("คุม"), 1, 1);
    addAccount(QStringLiteral("1100"), u8("ย่อย"), 2, 0, QStringLiteral("1000"));
    // The start shared by both refusals, with the code and the number of accounts below it. The
    // word for the refused action, delete or change of code, follows directly.
    const QString refusal = u8("รหัสผังบัญชี  1000\nเป็นบัญชีคุมของบัญชีอื่น 1 บัญชี ไม่อนุญาติให้");
    auto* f = open();
    f->cmdFirst->click();
    ASSERT_EQ(f->txtAccno->text(), QStringLiteral("1000"));
    f->cmdDelete->click();
    // The size is asserted first because the next line reads the first message.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(refusal + u8("ลบ"))) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].buttons, MsgStyle::Exclamation);
    shown.clear();
    retype(f->txtAccno, QStringLiteral("1001"));
    f->cmdSave->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(refusal + u8("เปลี่ยนรหัส"))) << shown[0].text.toStdString();
    // The old code is still stored, so the refused save did not rename the row.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT accno FROM tb_gl_accchart WHERE accno = '1000'")).size(), 1);

    // Once nothing hangs below it, it may go.
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_accchart WHERE accno = '1100'"));
    shown.clear();
    // The form still holds the changed code 1001, so opening it again may ask about the change.
    // The answer must be set before the open, and the one for the delete question after it.
    answers = {MsgAnswer::No};  // the renamed code is not kept
    f = open();
    f->cmdFirst->click();
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_TRUE(accounts().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Stores NULL in level, category and flag, then saves through the form after a change of name
// only.
TEST_P(AccchartTest, AStoredAccountWithoutLevelOrCategoryIsWrittenBackWithZero) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, level_acc, typeid, flag) "
                       "VALUES ('9', 'x', NULL, NULL, NULL)"));
    auto* f = open();
    f->cmdFirst->click();
    // Position -1 means that nothing is selected. The flag behaves differently: NULL is shown as
    // position 0, a detail account.
    EXPECT_EQ(f->cbolevel_acc->currentIndex(), -1);
    EXPECT_EQ(f->cboTypeid->currentIndex(), -1);
    EXPECT_EQ(f->cboflag->currentIndex(), 0);
    // The typed letter is added to the name already there, so x becomes xy.
    type(f->txtAccname, QStringLiteral("y"));
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    // Position plus one also covers the empty lists: -1 becomes 0 for level and category. NULL in
    // the department and project marks is written as N.
    EXPECT_EQ(accounts(), QStringList{QStringLiteral("9|xy||0||0|0|N|N")});
}

// Runs the parent rules through the form, with one new account 2000 for each case.
TEST_P(AccchartTest, TheParentMustExistBelowTheTopLevel) {
    addAccount(QStringLiteral("1000"), u8("คุม"), 1, 1);
    addAccount(QStringLiteral("1100"), u8("ย่อย"), 2, 0, QStringLiteral("1000"));
    struct Case {
        const char* parent;
        int level;  // list position
        const char* message;
    };
    // An empty parent is refused on the second level but accepted on the first. A parent that is
    // typed is checked on the top level too: 99 does not exist, and 2000 is the account itself. A
    // null message marks a case that must save.
    const Case cases[] = {
        {"", 1, "ไม่พบ รหัสผังบัญชีคุม []"},
        {"99", 0, "ไม่พบ รหัสผังบัญชีคุม [99]"},
        {"2000", 0, "รหัสผังบัญชีคุม [2000] ต้องไม่ใช่บัญชีเดียวกัน"},
        {"", 0, nullptr},      // a top-level account
        {"1100", 2, nullptr},  // a detail account as parent is taken as typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        shown.clear();
        // An accepted case leaves 2000 stored; without this delete the next case would meet a code
        // already in use.
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_accchart WHERE accno = '2000'"));
        auto* f = open();
        type(f->txtAccno, QStringLiteral("2000"));
        type(f->txtparent, QString::fromUtf8(c.parent));
        f->cbolevel_acc->setCurrentIndex(c.level);
        f->cmdSave->click();
        if (c.message) {
            EXPECT_EQ(shownTexts(), QStringList{u8(c.message)});
            // A field that hands its focus to an inner editor reports that editor as the focus
            // widget, so the proxy is compared when there is one.
            EXPECT_EQ(f->focusWidget(), f->txtparent->focusProxy() ? f->txtparent->focusProxy() : f->txtparent);
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT accno FROM tb_gl_accchart WHERE accno = '2000'")).size(), 0);
        } else {
            EXPECT_TRUE(shown.empty()) << shownList();
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT parent FROM tb_gl_accchart WHERE accno = '2000'")),
                      QStringList{QString::fromUtf8(c.parent)});
        }
    }
}

// The parent typed is looked for in the save's own transaction, after the row's write, and
// not before it (a read of its own, sent aside while the window watches for a wait): a parent
// found is written; one another workstation removed since it was typed is refused in Thai,
// nothing written.
TEST_P(AccchartTest, TheParentIsLookedForInTheSavesOwnTransaction) {
    addAccount(QStringLiteral("1000"), u8("คุม"), 1, 1);
    // The pass with the parent in place comes first, because the other one deletes account 1000
    // for good.
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed);
        shown.clear();
        auto* f = open();
        type(f->txtAccno, QStringLiteral("2000"));
        type(f->txtparent, QStringLiteral("1000"));
        f->cbolevel_acc->setCurrentIndex(1);
        // The delete falls between typing and saving: the parent existed when it was entered and
        // is missing when the save looks for it.
        if (removed) conn.Execute(QStringLiteral("DELETE FROM tb_gl_accchart WHERE accno = '1000'"));
        QStringList sent;
        gobjConnection().traceStatements(&sent);  // the form's connection
        f->cmdSave->click();
        // The trace writes into a local list, so it is switched off before that list goes out of
        // scope, and before the checks below send statements of their own.
        gobjConnection().traceStatements(nullptr);
        // Before the transaction only the new code's own check (that it is free) is read.
        qsizetype begun = -1, written = -1, looked = -1;
        // Finds the positions of the first BEGIN, the first INSERT into the chart and the last
        // COUNT on it. For example, positions 1, 2 and 3 pass.
        for (qsizetype i = 0; i < sent.size(); ++i) {
            if (begun < 0 && sent[i].startsWith(QStringLiteral("BEGIN"))) begun = i;
            // BEGIN sets its position on the line above, so it is not reported here itself. A
            // statement sent earlier passes only if it contains c_rowcount.
            if (begun < 0 && !sent[i].contains(QStringLiteral("c_rowcount"))) ADD_FAILURE() << sent[i].toStdString();
            if (written < 0 && sent[i].contains(QStringLiteral("INSERT INTO tb_gl_accchart"))) written = i;
            if (sent[i].contains(QStringLiteral("COUNT(")) && sent[i].contains(QStringLiteral("tb_gl_accchart")))
                looked = i;
        }
        EXPECT_GE(begun, 0) << sent.join(u'\n').toStdString();
        EXPECT_GT(written, begun) << sent.join(u'\n').toStdString();
        // A step that was not found keeps -1, so a missing look-up fails this comparison as well.
        EXPECT_GT(looked, written) << sent.join(u'\n').toStdString();
        if (removed) {
            EXPECT_EQ(shownTexts(), QStringList{u8("ไม่พบ รหัสผังบัญชีคุม [1000]")});
            EXPECT_EQ(f->focusWidget(), f->txtparent->focusProxy() ? f->txtparent->focusProxy() : f->txtparent);
            // The INSERT had already been sent when the parent was found missing, so an absent row
            // shows that the write was undone.
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT accno FROM tb_gl_accchart WHERE accno = '2000'")).size(), 0);
        } else {
            EXPECT_TRUE(shown.empty()) << shownList();
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT parent FROM tb_gl_accchart WHERE accno = '2000'")),
                      QStringList{QStringLiteral("1000")});
            // Frees the code 2000 for the second pass, which must again save a new account.
            conn.Execute(QStringLiteral("DELETE FROM tb_gl_accchart WHERE accno = '2000'"));
        }
    }
}

TEST_P(AccchartTest, EveryTableThatKeepsAnAccountNumberLocksIt) {
    // The catalogue names every account column of the schema.
    const CodeLookup& account = codeLookup(CodeKind::Account);
    // One list is gathered from the schema by column name, the other from the catalogue. Equal
    // lists mean that no account column is missing from the catalogue and that it names none the
    // schema lacks. Table names are lowered on both sides, while column names must be spelled
    // alike.
    QStringList columns, places;
    for (const schema::Table& t : schema::Registry::instance().tables())
        for (const schema::Column& c : t.columns)
            if (isAccountColumn(t.name.toLower(), c.name.toLower())) columns << t.name.toLower() + u'.' + c.name;
    for (const CodeUsePlace& p : account.usePlaces) places << p.table.toLower() + u'.' + p.column;
    columns.sort();
    places.sort();
    EXPECT_EQ(columns, places);

    addAccount(QStringLiteral("4100"), u8("รายได้"), 1, 0);
    for (const CodeUsePlace& p : account.usePlaces) {
        SCOPED_TRACE((p.table + u'.' + p.column).toStdString());
        shown.clear();
        // One row in one place is enough for the lock. It is written before the form opens, so
        // that the form finds the account in use when it reads it.
        useAccount(p.table, p.column, QStringLiteral("4100"));
        auto* f = open();
        f->cmdFirst->click();
        ASSERT_EQ(f->txtAccno->text(), QStringLiteral("4100"));
        EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
        EXPECT_FALSE(f->txtAccno->isEnabled());
        f->cmdDelete->click();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.startsWith(u8("รหัสผังบัญชี  4100\nมีการดึงไปใช้งานแล้ว")));
        // The message also names the place of use by the catalogue's caption, so the refusal is
        // tied to this table.
        EXPECT_TRUE(shown[0].text.contains(p.caption)) << shown[0].text.toStdString();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT accno FROM tb_gl_accchart WHERE accno = '4100'")).size(), 1);
        // Empties the table so that the next pass is locked by its own place alone, also when the
        // next place is another column of the same table.
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(p.table));
    }
    // Used nowhere: deleted after the question.
    auto* f = open();
    // With the tables emptied, the same account shows no reference mark.
    f->cmdLast->click();
    EXPECT_TRUE(f->lblUse_yn->text().isEmpty());
    shown.clear();
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT accno FROM tb_gl_accchart")).size(), 0);
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

INSTANTIATE_DB_TEST(AccchartTest);
