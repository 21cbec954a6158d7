// The bank-book form on both engines: a two-part key (number and deposit type), four
// look-up boxes with their names, searches and master forms, the existence checks of
// the codes, the balance brought forward as money, and the lock of a number in use.
#include "control/Inkfield.h"
#include "db/DbValue.h"
#include "masters/BankMastersFixture.h"
#include "masters/frm_Sys_BankBranch.h"
#include "masters/frm_Sys_Bankbook.h"
#include "masters/frm_Sys_Type_bankbook.h"
#include "widgets/RecordToolbar.h"
#include "widgets/TallyField.h"

#include <QLabel>
#include <QToolButton>

namespace {

// Compared as whole text, so any change to the wording, the question mark included, fails the
// delete test.
const QString kDeleteQuestion = QStringLiteral("คุณต้องการลบรายการนี้แน่ใจหรือไม่?");

// Builds the whole refusal text for a taken pair. Number and type are quoted as they were typed,
// not as they are stored: for the typed "A1 " the trailing space is expected in the message, and
// for "a1" and "sa" the small letters.
QString pairTaken(const QString& number, const QString& type) {
    return u8("เลขที่สมุดเงินฝาก ") + number + QLatin1Char('\n') + u8("ประเภทเงินฝาก ") + type + QLatin1Char('\n') +
           u8("ซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
}

// Gives only the opening of the in-use message. The caption of the document using the number
// follows it, so callers match this text with startsWith and look for the caption separately. Both
// line breaks and the double space before the number count.
QString inUse(const QString& number) {
    return u8("เลขที่สมุดเงินฝาก  ") + number + u8("\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
}

}  // namespace

// Seeds one row or more in each code table the form looks up, so a test that needs a missing code
// has to type one that is not seeded, such as XX, NOB, 999 or NONE.
class BankbookTest : public BankMastersTest {
protected:
    void SetUp() override {
        BankMastersTest::SetUp();
        // A fatal failure or a skip in the base SetUp leaves only that function, so control comes
        // back here. Without this return the inserts below would run on a connection that may not
        // have been set up.
        if (HasFatalFailure() || IsSkipped()) return;
        // The first element is spelled std::pair so that the element type can be deduced; the bare
        // braces after it then convert to the same type.
        for (const auto& [id, name] : {std::pair{"SA", "ออมทรัพย์"}, {"CA", "กระแสรายวัน"}, {"FD", "ฝากประจำ"}})
            conn.Execute(QStringLiteral("INSERT INTO tb_sys_type_bankbook (typeid, typename) VALUES (?, ?)"),
                         {QString::fromLatin1(id), u8(name)});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname, chequeid) VALUES ('BBL', ?, 0)"),
                     {u8("ธนาคารกรุงเทพ")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('001', ?)"),
                     {u8("สีลม")});
        // Two accounts that differ in flag: ZZ (1) is a control account and ZZ-01 (0) a detail
        // one. The look-up must pass over ZZ, yet ZZ typed by hand must be accepted.
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES ('ZZ', ?, 1, 1)"),
                     {u8("เงินฝากธนาคาร (คุม)")});
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES ('ZZ-01', ?, 1, 0)"),
            {u8("เงินฝากออมทรัพย์")});
    }

    frm_Sys_Bankbook* open() { return openForm<frm_Sys_Bankbook>(); }

    // Writes the row straight to the table, past the form's checks. Bank, branch and account are
    // not given, so books() shows them as <null>, where a save by the form leaves empty text. A
    // form already open has to be refreshed before it shows the row.
    void addBook(const QString& id, const QString& type, const QString& name = QString()) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, bf_term) VALUES (?, ?, ?, ?)"),
            {id, type, name, QVariant::fromValue(Decimal())});
    }

    // One string per row, the columns joined by '|'. Sorting by both key columns fixes the order
    // of two types of one number, so whole lists can be compared.
    QStringList books() {
        return rowsOf(
            QStringLiteral("SELECT acc_id, acc_name, acc_type, bankid, bankbranchid, acc_no "
                           "FROM tb_sys_bankbook ORDER BY acc_id, acc_type"));
    }

    // Keeps a stored null apart from a stored zero: null gives "<null>", zero gives "0.0000". The
    // fixed four decimals make the text the same on both engines, so 1500.25 reads as "1500.2500".
    QString balanceOf(const QString& id, const QString& type) {
        const QVariant v = conn.Scalar(
            QStringLiteral("SELECT bf_term FROM tb_sys_bankbook WHERE acc_id = ? AND acc_type = ?"), {id, type});
        return v.isNull() ? QStringLiteral("<null>") : decimalFromDb(v).toString(4);
    }

    // Fills the form's boxes by typing.
    void fill(frm_Sys_Bankbook* f, const char* id, const char* name, const char* type_, const char* bank,
              const char* branch, const char* account, const char* balance = nullptr) {
        // Types into the boxes as they stand and clears nothing first, so it is meant for a blank
        // new record. To change a loaded record the tests use retype or typeOver.
        const std::pair<QWidget*, const char*> boxes[] = {{f->txtacc_id, id},           {f->txtacc_name, name},
                                                          {f->txtacc_type, type_},      {f->txtbankid, bank},
                                                          {f->txtBankBranchID, branch}, {f->txtacc_no, account}};
        // The parameter is called type_ because one called type would hide the fixture's type(),
        // which this loop calls.
        for (const auto& [box, text] : boxes) type(box, u8(text));
        // Without a balance the number box is not touched, so the save writes the value the form
        // itself put there, which the tests expect to be 0.
        if (balance) typeOver(f->txtbf_term, balance);
    }

    // Types a new amount over the number box's text, as a user who selects it first.
    void typeOver(TallyField* box, const char* amount) {
        // The events raised by the focus change are handled before the text is selected, so they
        // cannot disturb the selection afterwards. With all of it selected, the first typed
        // character replaces the old amount; otherwise "-20.5" would mix with the 1500.25 already
        // shown.
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        type(box, QString::fromLatin1(amount));
    }
};

TEST_P(BankbookTest, AnAccountIsStoredWithItsCodesAndBalanceAndReadBack) {
    auto* f = open();
    EXPECT_EQ(f->lblHeading->text(), u8("ข้อมูลบัญชีเงินฝาก"));
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(f->focusWidget(), f->txtacc_id);
    EXPECT_EQ(f->txtacc_id->maxLength(), 20);
    EXPECT_EQ(f->txtacc_name->maxLength(), 200);
    EXPECT_EQ(f->txtacc_type->MaxLength(), 5);
    EXPECT_EQ(f->txtbankid->MaxLength(), 5);
    EXPECT_EQ(f->txtBankBranchID->MaxLength(), 5);
    EXPECT_EQ(f->txtacc_no->MaxLength(), 15);
    EXPECT_FALSE(f->cmdDelete->isHidden());

    // The blanks around number and holder are typed on purpose and must be gone from the stored
    // row. The temporary QByteArray behind constData() lives until the end of this full statement,
    // so the pointer stays valid for the whole call.
    fill(f, " 001-2-345 ", u8("  บริษัท ตัวอย่าง  ").toUtf8().constData(), "SA", "BBL", "001", "ZZ-01", "1500.25");
    // The names follow the codes as they are typed.
    EXPECT_EQ(f->lblacc_type_name->text(), u8("ออมทรัพย์"));
    EXPECT_EQ(f->lblBankname->text(), u8("ธนาคารกรุงเทพ"));
    EXPECT_EQ(f->lblBankbranchname->text(), u8("สีลม"));
    EXPECT_EQ(f->lblaccname->text(), u8("เงินฝากออมทรัพย์"));
    EXPECT_TRUE(f->IsChanged());
    f->cmdSave->click();
    EXPECT_EQ(books(), QStringList{u8("001-2-345|บริษัท ตัวอย่าง|SA|BBL|001|ZZ-01")});
    EXPECT_EQ(balanceOf(QStringLiteral("001-2-345"), QStringLiteral("SA")), QStringLiteral("1500.2500"));
    // A blank new record follows, its names cleared too.
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_TRUE(f->txtacc_id->text().isEmpty());
    EXPECT_TRUE(f->txtacc_type->Text().isEmpty());
    EXPECT_TRUE(f->lblacc_type_name->text().isEmpty());
    EXPECT_TRUE(f->lblaccname->text().isEmpty());
    EXPECT_EQ(f->txtbf_term->Value(), Decimal());
    EXPECT_EQ(f->focusWidget(), f->txtacc_id);

    // Number, type and holder only: the other codes are stored as empty text, the balance as 0.
    fill(f, "002", "x", "CA", "", "", "");
    f->cmdSave->click();
    EXPECT_EQ(books(), (QStringList{u8("001-2-345|บริษัท ตัวอย่าง|SA|BBL|001|ZZ-01"), QStringLiteral("002|x|CA|||")}));
    EXPECT_EQ(balanceOf(QStringLiteral("002"), QStringLiteral("CA")), QStringLiteral("0.0000"));

    // A new instance shows what is stored, names included.
    f = open();
    // A form opens on a blank new record even when rows exist, so the stored one has to be fetched
    // by a move.
    f->cmdFirst->click();
    EXPECT_FALSE(f->IsAddNew());
    EXPECT_EQ(f->txtacc_id->text(), QStringLiteral("001-2-345"));
    EXPECT_EQ(f->txtacc_name->text(), u8("บริษัท ตัวอย่าง"));
    EXPECT_EQ(f->txtacc_type->Text(), QStringLiteral("SA"));
    EXPECT_EQ(f->txtbankid->Text(), QStringLiteral("BBL"));
    EXPECT_EQ(f->txtBankBranchID->Text(), QStringLiteral("001"));
    EXPECT_EQ(f->txtacc_no->Text(), QStringLiteral("ZZ-01"));
    EXPECT_EQ(f->txtbf_term->Value().toString(2), QStringLiteral("1500.25"));
    EXPECT_EQ(f->lblBankname->text(), u8("ธนาคารกรุงเทพ"));
    EXPECT_EQ(f->lblaccname->text(), u8("เงินฝากออมทรัพย์"));
    // The loaded pair is kept apart from the boxes, because the boxes may be edited before the
    // save has to find the old row.
    EXPECT_EQ(f->LoadedKey(), QStringLiteral("001-2-345"));
    EXPECT_EQ(f->LoadedType(), QStringLiteral("SA"));
    EXPECT_FALSE(f->IsChanged());

    // Edit: a negative balance and no bank.
    f->txtbankid->Text1()->clear();
    // Clearing the inner editor is enough to drop the name; the focus need not leave the box
    // first.
    EXPECT_TRUE(f->lblBankname->text().isEmpty());
    typeOver(f->txtbf_term, "-20.5");
    f->cmdSave->click();
    EXPECT_TRUE(books().contains(u8("001-2-345|บริษัท ตัวอย่าง|SA||001|ZZ-01")));
    EXPECT_EQ(balanceOf(QStringLiteral("001-2-345"), QStringLiteral("SA")), QStringLiteral("-20.5000"));

    // Delete takes the pair shown, not every type of the number.
    addBook(QStringLiteral("002"), QStringLiteral("SA"));
    // The row was added behind the form's back. After the refresh the key order is 001-2-345 SA,
    // 002 CA, 002 SA, so the last record is the pair just added.
    f->cmdRefresh->click();
    f->cmdLast->click();
    // Stops the test here if another record is shown, since the next click would delete that one.
    ASSERT_EQ(f->txtacc_id->text() + f->txtacc_type->Text(), QStringLiteral("002SA"));
    // Replies to message boxes are queued before the click that raises them.
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_EQ(books().size(), 2);
    EXPECT_TRUE(books().contains(QStringLiteral("002|x|CA|||")));
    // With the last row gone, the form falls back to the one before it.
    EXPECT_EQ(f->txtacc_id->text() + f->txtacc_type->Text(), QStringLiteral("002CA"));
    // The shown messages were not cleared during this test, so this also proves that none of the
    // earlier saves and moves raised one.
    EXPECT_EQ(shownTexts(), QStringList{kDeleteQuestion});
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The first five members are typed into the form, the last two are the expected outcome. message
// and focus are either both set or both null.
struct CheckCase {
    const char* id;
    const char* type;
    const char* bank;
    const char* branch;
    const char* account;
    const char* message;  // nullptr: stored
    const char* focus;    // object name of the box that takes the focus
};

TEST_P(BankbookTest, EachCodeIsCheckedInTurnWithItsMessage) {
    // The order of the checks is proved by leaving later codes wrong as well. With XX, NOB, 999
    // and NONE only the type is reported; once the type is right the bank is reported, then the
    // branch, then the account. Rows that are stored come last, so the refused ones run against an
    // empty table.
    const CheckCase cases[] = {
        {"", "SA", "BBL", "001", "ZZ-01", "ไม่มีการบันทึก เลขที่สมุดเงินฝาก", "txtacc_id"},
        {"A1", "", "BBL", "001", "ZZ-01", "ไม่มีการบันทึก ประเภทเงินฝาก", "txtacc_type"},
        {"A1", "  ", "BBL", "001", "ZZ-01", "ไม่มีการบันทึก ประเภทเงินฝาก", "txtacc_type"},
        {"A1", "XX", "NOB", "999", "NONE", "ไม่พบ ประเภทเงินฝาก [XX]", "txtacc_type"},
        {"A1", "SA", "NOB", "999", "NONE", "ไม่พบ รหัสธนาคาร [NOB]", "txtbankid"},
        {"A1", "SA", "BBL", "999", "NONE", "ไม่พบ รหัสสาขาธนาคาร [999]", "txtBankBranchID"},
        {"A1", "SA", "BBL", "001", "NONE", "ไม่พบ รหัสผังบัญชี [NONE]", "txtacc_no"},
        {"A1", "sa", "bbl", "001", "zz-01", nullptr, nullptr},  // codes compare case-blind
        {"A2", "SA", "", "", "ZZ", nullptr, nullptr},           // a control account typed by hand
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "/" + c.type + "/" + c.bank + "/" + c.branch + "/" + c.account);
        shown.clear();
        const int before = books().size();
        // A refused record stays typed in its form, so each case starts from a form of its own.
        auto* f = open();
        fill(f, c.id, "name", c.type, c.bank, c.branch, c.account);
        // Saves by the keyboard shortcut, while the other tests click the button, so both ways are
        // covered.
        press(Qt::Key_S, Qt::ControlModifier);
        if (c.message) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, u8(c.message));
            EXPECT_EQ(shown[0].buttons, MsgStyle::Information);
            EXPECT_EQ(books().size(), before);
            EXPECT_TRUE(f->IsAddNew());
            EXPECT_EQ(f->txtacc_type->Text(), u8(c.type));  // the typed record stays
            QWidget* box = f->findChild<QWidget*>(QString::fromLatin1(c.focus));
            ASSERT_NE(box, nullptr);
            // A look-up box may hand its focus to an inner editor through a focus proxy.
            // focusWidget() then reports that editor, so the proxy is compared when there is one.
            EXPECT_EQ(f->focusWidget(), box->focusProxy() ? box->focusProxy() : box);
        } else {
            EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(books().size(), before + 1);
        }
    }
    EXPECT_TRUE(books().contains(QStringLiteral("A2|name|SA|||ZZ")));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BankbookTest, NumberAndTypeTogetherAreTheKey) {
    auto* f = open();
    fill(f, "A1", "savings", "SA", "", "", "");
    f->cmdSave->click();
    fill(f, "A1", "current", "CA", "", "", "");
    f->cmdSave->click();
    // CA was saved second but stands first, as the list follows the key and not the order of
    // saving.
    EXPECT_EQ(books(), (QStringList{QStringLiteral("A1|current|CA|||"), QStringLiteral("A1|savings|SA|||")}));
    EXPECT_TRUE(shown.empty());

    struct Case {
        const char* id;
        const char* type;
    };
    // Three spellings of one stored pair: the same text, small letters, and a trailing blank. Each
    // must count as taken.
    for (const Case& c : {Case{"A1", "SA"}, Case{"a1", "sa"}, Case{"A1 ", "SA"}}) {
        SCOPED_TRACE(std::string(c.id) + "/" + c.type);
        // From the second round on, the refused record is still in the boxes, so the reply is
        // queued before a new one is asked for. shown is cleared only after the click, which keeps
        // any question raised there out of the comparison below.
        answers = {MsgAnswer::No};
        f->cmdAddNew->click();
        shown.clear();
        fill(f, c.id, "again", c.type, "", "", "");
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{pairTaken(QString::fromLatin1(c.id), QString::fromLatin1(c.type))});
        EXPECT_EQ(f->focusWidget(), f->txtacc_id);
        EXPECT_EQ(books().size(), 2);
    }

    // A stored record: unchanged pair saves; a type changed to a taken pair is refused; to
    // a free pair the row moves to it.
    answers = {MsgAnswer::No};
    f->cmdRefresh->click();  // the rows saved here stand in key order again
    ASSERT_EQ(f->txtacc_type->Text(), QStringLiteral("CA"));
    shown.clear();
    // The pair is already in the table, as this very row. The duplicate check must leave out the
    // row being edited, or no stored record could be saved again.
    retype(f->txtacc_name, QStringLiteral("current 2"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(books().contains(QStringLiteral("A1|current 2|CA|||")));

    f->cmdFirst->click();
    retype(f->txtacc_type->Text1(), QStringLiteral("SA"));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{pairTaken(QStringLiteral("A1"), QStringLiteral("SA"))});
    shown.clear();
    // The refused edit is still in the form, so only the type is typed again before the second
    // save.
    retype(f->txtacc_type->Text1(), QStringLiteral("FD"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    // Still two rows and no CA left: the save found the row by the pair it was loaded with and
    // changed its key, rather than adding a third row.
    EXPECT_EQ(books(), (QStringList{QStringLiteral("A1|current 2|FD|||"), QStringLiteral("A1|savings|SA|||")}));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

struct UseCase {
    const char* insertSql;  // one document row that names bank book 'A1'
    const char* caption;    // how the in-use message names it
};

TEST_P(BankbookTest, ANumberInUseIsLockedForEveryTypeButItsOtherFieldsMayChange) {
    // A transfer names two books, so it appears twice, once with A1 on each side, and the caption
    // tells the sides apart. X9 on the other side is not a book in the table.
    const UseCase uses[] = {
        {"INSERT INTO tb_chq_transfer (docno, acc_id_out, acc_id_in) VALUES ('T1', 'X9', 'A1')",
         "โอนเงินระหว่างบัญชี (บัญชีรับโอน)"},
        {"INSERT INTO tb_chq_transfer (docno, acc_id_out, acc_id_in) VALUES ('T1', 'A1', 'X9')",
         "โอนเงินระหว่างบัญชี (บัญชีโอนออก)"},
        {"INSERT INTO tb_chq_chequetrans (apprecord, docno, rowitem, bankid, chqno, inout, acc_id) "
         "VALUES ('AP', 'P1', 1, 'BBL', 'C1', 'O', 'A1')",
         "เช็ครับ/เช็คจ่าย"},
        {"INSERT INTO tb_chq_depositchq (docno, acc_id) VALUES ('D1', 'A1')", "นำฝากเช็ค"},
        {"INSERT INTO tb_chq_chequeresult (docno, doctype, acc_id) VALUES ('R1', 'IP', 'A1')", "เช็คผ่าน/เช็คคืน"},
        {"INSERT INTO tb_chq_depositdraw (docno, acc_id) VALUES ('W1', 'A1')", "ฝากเงินสด/ถอนเงินสด"},
        {"INSERT INTO tb_chq_incomeexpense (docno, acc_id) VALUES ('I1', 'A1')", "รายได้/ค่าใช้จ่ายธนาคาร"},
        {"INSERT INTO tb_sys_transfermoney (docno_ref, rowitem, acc_bookid, flagstatus) VALUES ('V1', 1, 'A1', '+')",
         "รายการโอนเงินของเอกสาร"},
    };
    for (const UseCase& use : uses) {
        SCOPED_TRACE(use.caption);
        // Each round may hold only its own use, or a caption could come from an earlier one.
        // tb_sys_transfermoney is not cleared because its case is the last; a case added after it
        // would need it in this list.
        for (const char* t : {"tb_sys_bankbook", "tb_chq_transfer", "tb_chq_chequetrans", "tb_chq_depositchq",
                              "tb_chq_chequeresult", "tb_chq_depositdraw", "tb_chq_incomeexpense"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        addBook(QStringLiteral("A1"), QStringLiteral("CA"), QStringLiteral("one"));
        addBook(QStringLiteral("A1"), QStringLiteral("SA"), QStringLiteral("two"));
        addBook(QStringLiteral("B1"), QStringLiteral("SA"), QStringLiteral("free"));
        // A rejected insert is reported as a failure, and the loop goes on so that the remaining
        // documents are still tried.
        try {
            conn.Execute(u8(use.insertSql));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "cannot record the use: " << e.what();
            continue;
        }
        shown.clear();
        errors.clear();
        auto* f = open();
        for (const char* type_ : {"CA", "SA"}) {
            SCOPED_TRACE(type_);
            // The first pass finds no type shown and moves to the first row, A1 CA. The second
            // finds CA and moves on to A1 SA.
            if (f->txtacc_type->Text() == QLatin1String("CA"))
                f->cmdNext->click();
            else
                f->cmdFirst->click();
            ASSERT_EQ(f->txtacc_id->text() + f->txtacc_type->Text(), QStringLiteral("A1") + QLatin1String(type_));
            EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
            // The documents name a number without a type, so the number box is locked on both
            // rows. The type stays open to change.
            EXPECT_FALSE(f->txtacc_id->isEnabled());
            EXPECT_TRUE(f->txtacc_type->isEnabled());
            shown.clear();
            f->cmdDelete->click();
            // Exactly one message: the refusal comes at once, without the delete question before
            // it.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(shown[0].text.startsWith(inUse(QStringLiteral("A1")))) << shown[0].text.toStdString();
            EXPECT_TRUE(shown[0].text.contains(u8(use.caption))) << shown[0].text.toStdString();
            EXPECT_EQ(shown[0].buttons, MsgStyle::Exclamation);
            EXPECT_EQ(books().size(), 3);
        }
        // Holder, type and balance of a used number may still change.
        retype(f->txtacc_name, QStringLiteral("two b"));
        // The loop ended on A1 SA, so this is the row that becomes FD, while A1 CA keeps its type.
        retype(f->txtacc_type->Text1(), QStringLiteral("FD"));
        f->cmdSave->click();
        EXPECT_TRUE(books().contains(QStringLiteral("A1|two b|FD|||"))) << books().join(QLatin1Char(' ')).toStdString();
        // Another number is free.
        f->cmdLast->click();
        ASSERT_EQ(f->txtacc_id->text(), QStringLiteral("B1"));
        EXPECT_TRUE(f->lblUse_yn->text().isEmpty());
        EXPECT_TRUE(f->txtacc_id->isEnabled());
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
    }
}

TEST_P(BankbookTest, ANullBalanceShowsAsZeroAndIsSavedBackAsZero) {
    // Inserted by hand because addBook stores a zero balance and could not produce the null.
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, bf_term) VALUES ('N1', 'SA', 'n', NULL)"));
    ASSERT_EQ(balanceOf(QStringLiteral("N1"), QStringLiteral("SA")), QStringLiteral("<null>"));
    auto* f = open();
    f->cmdFirst->click();
    EXPECT_EQ(f->txtbf_term->Value(), Decimal());
    // Only the holder is edited, so the zero found afterwards comes from the save itself and not
    // from typing in the balance box.
    type(f->txtacc_name, QStringLiteral("2"));
    f->cmdSave->click();
    EXPECT_EQ(balanceOf(QStringLiteral("N1"), QStringLiteral("SA")), QStringLiteral("0.0000"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BankbookTest, FindLocatesThePickedNumberAndTypeTogether) {
    // Joined without a separator, 1+23 and 12+3 read alike; the form tells them apart.
    for (const char* t : {"23", "3"})
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_type_bankbook (typeid, typename) VALUES (?, 'n')"),
                     {QString::fromLatin1(t)});
    addBook(QStringLiteral("1"), QStringLiteral("23"), QStringLiteral("one"));
    addBook(QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("twelve"));
    addBook(QStringLiteral("A1"), QStringLiteral("CA"), QStringLiteral("a-ca"));
    addBook(QStringLiteral("A1"), QStringLiteral("SA"), QStringLiteral("a-sa"));
    // Both A1 rows get the same bank and branch, so a search by either name matches two records
    // and must settle on the first in key order, A1 CA.
    conn.Execute(QStringLiteral("UPDATE tb_sys_bankbook SET bankid = 'BBL', bankbranchid = '001' WHERE acc_id = 'A1'"));
    auto* f = open();
    f->cmdFirst->click();

    struct Pick {
        int column;        // 0 number, 1 holder, 2 bank, 3 branch, 4 type
        const char* text;  // empty: the search is cancelled
        const char* shows;
    };
    // The picks run in one form, each starting from the record the last one left. The cancelled
    // pick follows A1|SA and must stay there. The pick "3" by type must reach 12|3 and not 1|23.
    const Pick picks[] = {
        {4, "3", "12|3"},    {1, "a-s", "A1|SA"},    {0, "", "A1|SA"},
        {3, "สีลม", "A1|CA"}, {2, "ธนาคาร", "A1|CA"}, {1, "one", "1|23"},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.text);
        searchTitles.clear();
        pickInSearch(p.column, u8(p.text));
        f->cmdFind->click();
        EXPECT_EQ(searchTitles, QStringList{u8("ค้นหา บัญชีเงินฝาก..")});
        EXPECT_EQ(f->txtacc_id->text() + QLatin1Char('|') + f->txtacc_type->Text(), QString::fromLatin1(p.shows));
        // The boxes alone are not enough: the loaded type is part of the key the next save uses,
        // so it has to move with the record.
        EXPECT_EQ(f->LoadedType(), QString::fromLatin1(p.shows).section(QLatin1Char('|'), 1));
    }
    // After a cancelled search the record shown is the one a save writes.
    pickInSearch(0, QString());
    f->cmdFind->click();
    retype(f->txtacc_name, QStringLiteral("uno"));
    f->cmdSave->click();
    // The save wrote empty text over the nulls of this row, while row 12|3 below still shows
    // <null>. That proves the other record was not written.
    EXPECT_TRUE(books().contains(QStringLiteral("1|uno|23|||")));
    EXPECT_TRUE(books().contains(QStringLiteral("12|twelve|3|<null>|<null>|<null>")));
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

struct LookupCase {
    const char* box;
    int column;
    const char* pick;
    const char* picked;  // the code the box then holds
    const char* name;    // shown beside it
    const char* title;   // of the search window
    const char* window;  // the master form of the add-new button
};

TEST_P(BankbookTest, LookupBoxesSearchNameAndOpenTheirMasterForms) {
    const LookupCase cases[] = {
        {"txtacc_type", 0, "c", "CA", "กระแสรายวัน", "ค้นหา ประเภทเงินฝาก..", "frm_Sys_Type_bankbook"},
        {"txtbankid", 1, "ธนาคาร", "BBL", "ธนาคารกรุงเทพ", "ค้นหา ธนาคาร..", "frm_Sys_Bank"},
        {"txtBankBranchID", 0, "0", "001", "สีลม", "ค้นหา สาขาธนาคาร..", "frm_Sys_BankBranch"},
        // The control account ZZ is not offered: the first code from "ZZ" is the detail one.
        {"txtacc_no", 0, "ZZ", "ZZ-01", "เงินฝากออมทรัพย์", "ค้นหา ผังบัญชี...", "frm_Gl_Accchart"},
    };
    // Two windows are the real master forms; the other two are plain widgets that carry the
    // expected object name, which is all that openWindows looks at.
    registerWindow(QStringLiteral("frm_Sys_Type_bankbook"), [] { return new frm_Sys_Type_bankbook; });
    registerWindow(QStringLiteral("frm_Sys_BankBranch"), [] { return new frm_Sys_BankBranch; });
    for (const char* other : {"frm_Sys_Bank", "frm_Gl_Accchart"}) {
        const QString name = QString::fromLatin1(other);
        // name is captured by value because the factory runs long after this loop variable is
        // gone.
        registerWindow(name, [name] {
            auto* w = new QWidget;
            w->setObjectName(name);
            return w;
        });
    }
    // Counts visible top-level windows by object name, so a second copy opened by F8 would give 2
    // instead of 1.
    auto openWindows = [](const char* name) {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String(name)) ++n;
        return n;
    };

    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.box);
        auto* f = open();
        auto* box = f->findChild<Inkfield*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        QLabel* label = nullptr;
        // The label is found by the parent it shares with the box. This holds as long as each box
        // and its name label have a container of their own.
        for (QLabel* l : {f->lblacc_type_name, f->lblBankname, f->lblBankbranchname, f->lblaccname})
            if (l->parentWidget() == box->parentWidget()) label = l;
        ASSERT_NE(label, nullptr);

        // The find button puts the picked code in the box, its name beside it.
        searchTitles.clear();
        pickInSearch(c.column, u8(c.pick));
        box->cmdFind()->click();
        EXPECT_EQ(searchTitles, QStringList{u8(c.title)});
        EXPECT_EQ(box->Text(), QString::fromLatin1(c.picked));
        EXPECT_EQ(label->text(), u8(c.name));
        EXPECT_TRUE(f->IsChanged());
        EXPECT_EQ(f->focusWidget(), box->Text1());

        // F7 searches too; cancelled, the code stays.
        pickInSearch(0, QString());
        // Key presses go to the widget with the focus, so the inner editor must have it before F7.
        box->Text1()->setFocus();
        press(Qt::Key_F7);
        // searchTitles was last cleared before the find button, so the second title shows that F7
        // did open the search although it was cancelled.
        EXPECT_EQ(searchTitles.size(), 2);
        EXPECT_EQ(box->Text(), QString::fromLatin1(c.picked));

        // A code that does not exist shows no name.
        retype(box->Text1(), QStringLiteral("?"));
        EXPECT_TRUE(label->text().isEmpty());

        // The add-new button and F8 show the one master form.
        grantOpen(QString::fromLatin1(c.window));
        box->cmdNew()->click();
        QApplication::processEvents();
        EXPECT_EQ(openWindows(c.window), 1);
        // The master form has come to the front, so this form is made active again for F8 to reach
        // it.
        f->activateWindow();
        box->Text1()->setFocus();
        press(Qt::Key_F8);
        EXPECT_EQ(openWindows(c.window), 1);
    }
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BankbookTest, MovesStopAtBothEndsAndWithoutTheDeleteRightNothingIsDeleted) {
    addBook(QStringLiteral("A1"), QStringLiteral("CA"));
    addBook(QStringLiteral("A1"), QStringLiteral("SA"));
    addBook(QStringLiteral("B1"), QStringLiteral("SA"));
    auto* f = open();
    struct Step {
        QToolButton* button;
        const char* expect;
    };
    // The first step lands on the second row: a freshly opened form shows a blank record, but its
    // place in the list is the first row. The repeated A1CA and B1SA show that a move past either
    // end stays put.
    const Step steps[] = {{f->cmdNext, "A1SA"}, {f->cmdPrev, "A1CA"}, {f->cmdPrev, "A1CA"},
                          {f->cmdLast, "B1SA"}, {f->cmdNext, "B1SA"}, {f->cmdFirst, "A1CA"}};
    for (const Step& s : steps) {
        // A click() from code does not take the focus as a mouse click may, so the focus is moved
        // off the boxes here.
        f->setFocus();
        s.button->click();
        EXPECT_EQ(f->txtacc_id->text() + f->txtacc_type->Text(), QString::fromLatin1(s.expect));
    }

    // The rights are set before the form is opened again, and only the new form is tested against
    // them.
    setRights(QStringLiteral("112_S1"), QStringLiteral("MIE"));
    f = open();
    EXPECT_FALSE(f->cmdDelete->isEnabled());
    f->cmdFirst->click();
    // A disabled button stops clicks but not a direct call of its handler. The shortcut and the
    // call are both tried, and neither may ask the question or remove a row.
    press(Qt::Key_D, Qt::ControlModifier);
    f->cmdDelete_Click();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(books().size(), 3);
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Tests written with TEST_P run only once they are instantiated; this line gives them their
// engines.
INSTANTIATE_DB_TEST(BankbookTest);

// Uses no fixture and no database, so the application object that Qt needs before any widget is
// created has to be ensured first.
TEST(Bankbook, OpensFromItsMenuItemWithItsRightsKey) {
    ensureApplication();
    registerWindow(QStringLiteral("frm_Sys_Bankbook"), [] { return new frm_Sys_Bankbook; });
    std::unique_ptr<QWidget> w(windowFactory(QStringLiteral("frm_Sys_Bankbook"))());
    auto* f = qobject_cast<frm_Sys_Bankbook*>(w.get());
    ASSERT_NE(f, nullptr);
    int items = 0;
    // The window name is compared without regard to case. Exactly one entry may open the form, and
    // its id must equal the form's rights key, or the menu and the form would go by different
    // rights.
    for (const MenuItem& m : allMenuItems())
        if (m.window.compare(QStringLiteral("frm_Sys_Bankbook"), Qt::CaseInsensitive) == 0) {
            ++items;
            EXPECT_EQ(m.menuId, f->rightsKey());
        }
    EXPECT_EQ(items, 1);
}
