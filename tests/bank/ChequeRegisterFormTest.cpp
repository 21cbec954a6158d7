// The two cheque registers through their real windows on both engines, from one table of
// cases: an entry typed, saved under the series' number, shown, changed, refused as a
// duplicate with the typed entry kept, and deleted; an entry another workstation changed
// since the window showed it is refused.
#include "bank/ChequeRegisterForm.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "popups/frm_Chq_PrintCheque.h"
#include "popups/frm_Sys_IsChqRef.h"
#include "support/MasterFormFixture.h"
#include "support/ModalAnswers.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

using postings::ChequeDirection;

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

struct SideCase {
    ChequeDirection direction;
    const char* rights;
    const char* person;
    const char* inout;
};
const SideCase kSides[] = {{ChequeDirection::Received, "70201_S2", "C1", "I"},
                           {ChequeDirection::Issued, "70301_S2", "S1", "O"}};

class ChequeRegisterFormTest : public MasterFormTest {
protected:
    ChequeRegisterFormTest() : MasterFormTest({QStringLiteral("70201_S2"), QStringLiteral("70301_S2")}, true) {}
    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        gd_defaultdate = QDate(2024, 3, 15);
        exec("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'customer')");
        exec("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'supplier')");
        exec("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'bangkok')");
        exec("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES ('B1', 'SAV', 'book', '1110')");
    }
    void exec(const char* sql) { conn.Execute(QString::fromUtf8(sql)); }
    ChequeRegisterForm* open(const SideCase& c) {
        return openForm<ChequeRegisterForm>([&c] { return new ChequeRegisterForm(c.direction); });
    }
    void typeEntry(ChequeRegisterForm* f, const SideCase& c, const char* chqno) {
        type(f->txtPersonid->box(), QLatin1String(c.person));
        if (f->txtacc_id) type(f->txtacc_id->box(), QStringLiteral("B1"));
        type(f->txtbankid->box(), QStringLiteral("BBL"));
        type(f->txtChqNo, QLatin1String(chqno));
        type(f->txtAmount, QStringLiteral("1234.5"));
    }
};

TEST_P(ChequeRegisterFormTest, BothRegistersSaveShowChangeRefuseAndDelete) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        ChequeRegisterForm* f = open(c);
        // The title band and the window's title.
        const QString title = c.direction == ChequeDirection::Issued ? u8("ข้อมูลเช็คจ่าย") : u8("ข้อมูลเช็ครับ");
        EXPECT_EQ(f->lblHeading->text(), title);
        EXPECT_EQ(f->windowTitle(), title);
        EXPECT_EQ(f->txtapprecord->text(), QStringLiteral("CHQ"));
        EXPECT_FALSE(f->txtDocno->isEnabled()) << "the series numbers the entry";
        const QString number = f->txtDocno->text();
        ASSERT_FALSE(number.isEmpty());
        typeEntry(f, c, "111");
        EXPECT_FALSE(f->txtPersonid->label()->text().isEmpty());
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        std::optional<ChequeRegisterEntry> saved = ChequeRegisterStore(conn, c.direction).load(number);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->amount, dec("1234.5"));
        EXPECT_EQ(saved->paydesc,
                  f->direction() == ChequeDirection::Issued ? QStringLiteral("supplier") : QStringLiteral("customer"));
        EXPECT_NE(f->txtDocno->text(), number);

        // Shown, its state changed and saved.
        f->cmdLast_Click();
        EXPECT_EQ(f->txtDocno->text(), number);
        EXPECT_EQ(f->txtChqNo->text(), QStringLiteral("111"));
        EXPECT_EQ(f->txtAmount->Value(), dec("1234.5"));
        f->cboChqstatus->setCurrentIndex(1);
        retype(f->txtDescription, QStringLiteral("changed"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        saved = ChequeRegisterStore(conn, c.direction).load(number);
        EXPECT_EQ(saved->chqstatus, QStringLiteral("P"));
        EXPECT_EQ(saved->description, QStringLiteral("changed"));

        // The same cheque again: refused, the typed entry stays.
        typeEntry(f, c, "111");
        shown.clear();
        EXPECT_FALSE(f->cmdSave_Click());
        EXPECT_EQ(shownTexts(), QStringList{u8("รหัสธนาคาร BBLเลขที่เช็ค 111 ซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..")});
        EXPECT_EQ(f->txtChqNo->text(), QStringLiteral("111"));
        EXPECT_TRUE(f->IsAddNew());

        // Deleted.
        answers.push_back(MsgAnswer::No);  // the unsaved entry
        f->cmdLast_Click();
        answers.push_back(MsgAnswer::Yes);
        f->cmdDelete_Click();
        EXPECT_FALSE(ChequeRegisterStore(conn, c.direction).load(number));
        EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequetrans"))), 0);
        EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    }
}

// An issued cheque's bank book brings the book's deposit type, bank and branch; a shown
// entry keeps its own.
TEST_P(ChequeRegisterFormTest, TheBankBookBringsItsTypeBankAndBranch) {
    exec("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('01', 'silom')");
    exec(
        "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no, bankid, bankbranchid) "
        "VALUES ('B2', 'CUR', 'current', '1120', 'BBL', '01')");
    ChequeRegisterForm* f = open(kSides[1]);
    const QString number = f->txtDocno->text();
    type(f->txtPersonid->box(), QStringLiteral("S1"));
    type(f->txtacc_id->box(), QStringLiteral("B2"));
    EXPECT_EQ(f->txtacc_type->box()->Text(), QStringLiteral("CUR"));
    EXPECT_EQ(f->txtbankid->box()->Text(), QStringLiteral("BBL"));
    EXPECT_EQ(f->txtBankBranchID->box()->Text(), QStringLiteral("01"));
    retype(f->txtacc_type->box()->Text1(), QStringLiteral("SAV"));
    type(f->txtChqNo, QStringLiteral("222"));
    type(f->txtAmount, QStringLiteral("10"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    f->cmdLast_Click();
    EXPECT_EQ(f->txtDocno->text(), number);
    EXPECT_EQ(f->txtacc_type->box()->Text(), QStringLiteral("SAV"));
    EXPECT_EQ(f->txtBankBranchID->box()->Text(), QStringLiteral("01"));
}

// An issued cheque typed and not saved is saved first, then the stored cheque goes to the
// print window; a save refused prints nothing.
TEST_P(ChequeRegisterFormTest, AnIssuedChequePrintsOnlyOnceSaved) {
    ChequeRegisterForm* f = open(kSides[1]);
    ASSERT_TRUE(f->cmdPrintCheque);
    const QString number = f->txtDocno->text();
    typeEntry(f, kSides[1], "777");
    const WindowAnswer<popups::frm_Chq_PrintCheque> printWindow([](popups::frm_Chq_PrintCheque& w) { w.reject(); });
    f->cmdPrintCheque->click();
    EXPECT_EQ(printWindow.answered(), 1);
    EXPECT_TRUE(ChequeRegisterStore(conn, ChequeDirection::Issued).load(number)) << shownList() << noErrors();

    // The same cheque again: the save is refused and nothing prints.
    typeEntry(f, kSides[1], "777");
    shown.clear();
    f->cmdPrintCheque->click();
    EXPECT_EQ(printWindow.answered(), 1);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_FALSE(ChequeRegisterForm(ChequeDirection::Received).cmdPrintCheque) << "received cheques print nothing";
}

// Other modules' cheques are listed beside the register's own entries and found by their
// key (number A with bank 12 and number A1 with bank 2 run together alike); another module's
// row is refused on save and delete, naming its module; the trail lists the cheque's deposit.
TEST_P(ChequeRegisterFormTest, OtherModulesChequesAreShownFoundByKeyAndNeverChanged) {
    exec(
        "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, personid, bankid, "
        "chqno, chqstatus, amount, inout, depositchq, status) VALUES ('SAL', 'S2', 'A', '', 2, 'C1', "
        "'12', '5', 'W', 700, 'I', 'Y', 'N')");
    exec(
        "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, personid, bankid, "
        "chqno, chqstatus, amount, inout, depositchq, status) VALUES ('CHQ', 'CQ', 'A1', '', 1, 'C1', "
        "'2', '5', 'W', 900, 'I', 'N', 'N')");
    exec(
        "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, bankid, chqno, amount, inout, "
        "status, chqpayment) VALUES ('AR', 'RC', 'B', '', 1, '12', '5', 700, 'I', 'R', 100)");
    exec("INSERT INTO tb_chq_depositchq (docno, acc_id) VALUES ('DP1', 'B1')");
    exec("INSERT INTO tb_chq_depositchq_sub (docno, chqno, bankid, amount, rowitem) VALUES ('DP1', '5', '12', 700, 1)");
    ChequeRegisterForm* f = open(kSides[0]);

    f->cmdFirst_Click();
    EXPECT_EQ(f->txtapprecord->text(), QStringLiteral("SAL"));
    EXPECT_EQ(f->txtbankid->box()->Text(), QStringLiteral("12"));
    f->cmdNext_Click();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("A1"));
    f->cmdNext_Click();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("A1")) << "a remainder's row is no entry of the register";

    pickInSearch(0, QStringLiteral("A"));
    f->cmdFind_click();
    ASSERT_EQ(f->txtDocno->text(), QStringLiteral("A"));
    EXPECT_EQ(f->txtbankid->box()->Text(), QStringLiteral("12"));
    EXPECT_EQ(f->txtAmount->Value(), dec("700"));

    // Shown read-only; saved or deleted all the same: refused by the stored row's module.
    EXPECT_FALSE(f->txtChqNo->isEnabled());
    EXPECT_FALSE(f->txtAmount->isEnabled());
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_EQ(shownTexts(), QStringList{u8("ไม่อนุญาติให้แก้ไขเอกสารที่ปลายทาง \r\nถ้าต้องการแก้ไขให้แก้ไขที่ SAL")});
    shown.clear();
    f->cmdDelete_Click();
    EXPECT_EQ(shownTexts(), QStringList{u8("ไม่อนุญาติให้ลบเอกสารที่ปลายทาง \r\nถ้าต้องการลบให้ลบที่ SAL")});
    EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequetrans WHERE description IS NULL "
                                                   "AND inout = 'I'"))),
              3)
        << "nothing written";

    // The trail of the cheque shown.
    QStringList trail;
    {
        const WindowAnswer<frm_Sys_IsChqRef> trailWindow([&](frm_Sys_IsChqRef& w) {
            for (int r = 1; r < w.Matrixpad1->Rows(); ++r) trail << w.Matrixpad1->TextMatrix(r, 2);
            w.close();
        });
        f->cmdIsChqRef->click();
    }
    EXPECT_TRUE(trail.contains(QStringLiteral("DP1"))) << trail.join(QLatin1Char(' ')).toStdString();

    pickInSearch(0, QStringLiteral("A1"));
    f->cmdFind_click();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("A1"));
    EXPECT_EQ(f->txtbankid->box()->Text(), QStringLiteral("2"));
    EXPECT_EQ(f->txtapprecord->text(), QStringLiteral("CHQ"));
    EXPECT_TRUE(f->txtChqNo->isEnabled()) << "the register's own entry takes typing";
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// An amount of 0 and a bank not on file typed in the window: the save is refused with the
// store's message, the typed entry stays and nothing is written.
TEST_P(ChequeRegisterFormTest, AnEntryNoRegisterCanHoldIsRefusedWithItsMessage) {
    ChequeRegisterForm* f = open(kSides[0]);
    typeEntry(f, kSides[0], "111");
    const struct {
        const char* name;
        std::function<void()> spoil;
        QString message;
    } cases[] = {
        {"an amount of 0", [&] { retype(f->txtAmount, QStringLiteral("0")); }, u8("จำนวนเงิน ต้องมากกว่า 0")},
        {"a bank not on file",
         [&] {
             retype(f->txtAmount, QStringLiteral("10"));
             retype(f->txtbankid->box()->Text1(), QStringLiteral("NOBK"));
         },
         u8("ไม่พบ รหัสธนาคาร [NOBK]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        shown.clear();
        EXPECT_FALSE(f->cmdSave_Click());
        EXPECT_EQ(shownTexts(), QStringList{c.message});
        EXPECT_EQ(f->txtChqNo->text(), QStringLiteral("111"));
        EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequetrans"))), 0);
    }
}

// Another workstation changes the entry the window shows: the window's save is refused
// naming that user, the typed change stays on the form and the other's change in the row;
// shown again, it saves.
TEST_P(ChequeRegisterFormTest, AnEntryChangedElsewhereSinceShownIsRefused) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        ChequeRegisterForm* f = open(c);
        const QString number = f->txtDocno->text();
        typeEntry(f, c, "111");
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        f->cmdLast_Click();
        ASSERT_EQ(f->txtDocno->text(), number);
        {
            ChequeRegisterEntry theirs = *ChequeRegisterStore(other, c.direction).load(number);
            theirs.amount = dec("99");
            theirs.emprec = QStringLiteral("E2");
            Transaction tx(other);
            ChequeRegisterStore(other, c.direction).save(theirs, number);
            tx.commit();
        }
        retype(f->txtDescription, QStringLiteral("mine"));
        shown.clear();
        EXPECT_FALSE(f->cmdSave_Click());
        EXPECT_EQ(shownTexts(), QStringList{u8("เอกสารเลขที่ ") + number +
                                            u8(" ถูกแก้ไขโดย E2 หลังจากที่เปิดขึ้นมาแล้ว\r\n"
                                               "โปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข..")});
        EXPECT_EQ(f->txtDescription->text(), QStringLiteral("mine"));
        std::optional<ChequeRegisterEntry> stored = ChequeRegisterStore(conn, c.direction).load(number);
        EXPECT_EQ(stored->amount, dec("99"));
        EXPECT_EQ(stored->description, QString());

        answers.push_back(MsgAnswer::No);  // the unsaved change
        f->cmdLast_Click();
        EXPECT_EQ(f->txtAmount->Value(), dec("99"));
        retype(f->txtDescription, QStringLiteral("mine"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(ChequeRegisterStore(other, c.direction).load(number)->description, QStringLiteral("mine"));
        EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    }
}

INSTANTIATE_DB_TEST(ChequeRegisterFormTest);

}  // namespace
