// The deposit of received cheques through its real window on both engines: the cheques in
// hand listed, saved with their marks, shown, changed, copied and deleted; a typed cheque
// number fills its line, the user choosing among cheques of one number; a failed save
// keeps the typed deposit; a new deposit needs the add right.
#include "bank/BankWindows.h"
#include "bank/ChequeRegisterForm.h"
#include "bank/frm_Chq_Cheque_Deposit.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "support/MasterFormFixture.h"
#include "support/OpenPeriods.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }
const QString kRights = QStringLiteral("70202_S2");

class ChequeDepositFormTest : public MasterFormTest {
protected:
    ChequeDepositFormTest() : MasterFormTest({kRights}, true) {}

    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        gd_defaultdate = QDate(2024, 3, 15);
        openPeriods(conn);
        exec(
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES ('B1', 'SAV', 'bookone', '1110')");
        exec("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('BR1', 'silom')");
        cheque("CHQ", "R1", "111", "BBL", "I", "1000.5", "2024-03-01");
        cheque("SAL", "CS1", "222", "KTB", "I", "250", "2024-03-05");
        cheque("CHQ", "P1", "333", "BBL", "O", "70", "2024-03-02");
        cheque("AR", "RC1", "444", "BBL", "I", "40", "2024-04-01");
        cheque("AR", "RC2", "444", "SCB", "I", "60", "2024-04-02");
    }

    void exec(const char* sql) { conn.Execute(QString::fromUtf8(sql)); }
    qint64 count(const char* sql) { return toInteger(conn.Scalar(QString::fromUtf8(sql))); }
    void cheque(const char* module, const char* docno, const char* chqno, const char* bankid, const char* inout,
                const char* amount, const char* date) {
        const QDate d = QDate::fromString(QLatin1String(date), Qt::ISODate);
        conn.Execute(
            QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, "
                           "docdate, bankid, bankbranchid, chqno, chqdate, chqstatus, amount, inout, "
                           "depositchq, status) VALUES (?, '', ?, '', 1, ?, ?, 'BR1', ?, ?, 'W', ?, ?, ?, 'N')"),
            {QLatin1String(module), QLatin1String(docno), d, QLatin1String(bankid), QLatin1String(chqno), d,
             QVariant::fromValue(dec(amount)), QLatin1String(inout),
             *inout == 'I' ? QVariant(QStringLiteral("N")) : QVariant()});
    }
    QStringList marks() {
        return rowsOf(
            QStringLiteral("SELECT chqno || '/' || bankid || ' ' || COALESCE(depositchq, '-') FROM "
                           "tb_chq_chequetrans ORDER BY chqno, bankid"));
    }
    static void gridKey(int key, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &e);
        QApplication::processEvents();
    }
    static void typeCell(Matrixpad* g, int row, int col, const QString& text) {
        g->table()->setFocus();
        g->GotoCell(row, col);
        for (const QChar ch : text) gridKey(ch.isDigit() ? int(ch.unicode()) : 0, QString(ch));
        gridKey(Qt::Key_Return, QStringLiteral("\r"));
    }
    QStringList shownLines(frm_Chq_Cheque_Deposit* f) {
        QStringList out;
        for (const ChequeDepositLine& l : depositline::from(f->Matrixpad1->lines()))
            if (!l.chqno.isEmpty())
                out << l.chqno + QLatin1Char('/') + l.bankid + QLatin1Char(' ') + l.amount.toString(2);
        return out;
    }
    frm_Chq_Cheque_Deposit* open() { return openForm<frm_Chq_Cheque_Deposit>(); }
};

TEST_P(ChequeDepositFormTest, ListsSavesShowsChangesCopiesAndDeletes) {
    frm_Chq_Cheque_Deposit* f = open();
    EXPECT_FALSE(f->txtDocno->isEnabled()) << "the series numbers the deposit";
    const QString number = f->txtDocno->text();
    ASSERT_FALSE(number.isEmpty());

    // The list needs the bank book, then shows every received cheque in hand.
    f->cmdShow->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("โปรดระบุ เลขที่สมุดเงินฝาก..")});
    type(f->txtacc_id->box(), QStringLiteral("B1"));
    EXPECT_EQ(f->txtacc_id->label()->text(), QStringLiteral("bookone"));
    f->optDate[1]->setChecked(true);
    f->txtDateChq[1]->setText(QStringLiteral("31/03/2567"));
    f->cmdShow->click();
    EXPECT_EQ(shownLines(f), (QStringList{"111/BBL 1000.50", "222/KTB 250.00"}));
    EXPECT_EQ(f->txtAmount->Value(), dec("1250.5"));
    EXPECT_EQ(f->txtNetAmount->Value(), dec("1250.5"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(marks(), (QStringList{"111/BBL Y", "222/KTB Y", "333/BBL -", "444/BBL N", "444/SCB N"}));
    EXPECT_NE(f->txtDocno->text(), number) << "a blank deposit with the next number";
    EXPECT_TRUE(shownLines(f).isEmpty());

    // Shown again; a line taken off and saved: that cheque is back in hand.
    f->cmdLast_Click();
    EXPECT_EQ(f->txtDocno->text(), number);
    EXPECT_EQ(shownLines(f), (QStringList{"111/BBL 1000.50", "222/KTB 250.00"}));
    EXPECT_EQ(f->txtAmount->Value(), dec("1250.5"));
    EXPECT_FALSE(f->IsChanged());
    f->Matrixpad1->grid->GotoCell(2, 1);
    f->Matrixpad1->cmdDelRow->click();
    EXPECT_TRUE(f->IsChanged());
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(marks().mid(0, 2), (QStringList{"111/BBL Y", "222/KTB N"}));
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT amount FROM tb_chq_depositchq"))), dec("1000.5"));

    // Copied, the copy holds the same cheque: refused on its line, nothing stored, kept on the form.
    f->cmdLast_Click();
    f->txtDescription->setFocus();
    press(Qt::Key_F12);
    EXPECT_TRUE(f->lb_IsCopyMode);
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(u8("ไม่ใช่เช็ครับในมือ"))) << shownList();
    EXPECT_EQ(shownLines(f), QStringList{"111/BBL 1000.50"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_depositchq"), 1);

    // Deleted: every cheque back in hand.
    f->cmdLast_Click();
    EXPECT_FALSE(f->lb_IsCopyMode);
    answers.push_back(MsgAnswer::Yes);
    f->cmdDelete_Click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_depositchq"), 0) << shownList() << noErrors();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_depositchq_sub"), 0);
    EXPECT_EQ(marks(), (QStringList{"111/BBL N", "222/KTB N", "333/BBL -", "444/BBL N", "444/SCB N"}));
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// The list's conditions: an impossible date is refused, naming it; a range in which no
// cheque is in hand says so; neither fills a line.
TEST_P(ChequeDepositFormTest, TheListRefusesAnImpossibleDateAndSaysWhenNoChequeIsInHand) {
    frm_Chq_Cheque_Deposit* f = open();
    type(f->txtacc_id->box(), QStringLiteral("B1"));
    f->txtDateChq[0]->setText(QStringLiteral("31/02/2567"));
    shown.clear();
    f->cmdShow->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("วันที่  [31/02/2567] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ...")});
    EXPECT_TRUE(shownLines(f).isEmpty());
    f->txtDateChq[0]->setText(QStringLiteral("01/05/2567"));
    shown.clear();
    f->cmdShow->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("ไม่พบข้อมูลตามที่ระบุ..")});
    EXPECT_TRUE(shownLines(f).isEmpty());
}

// A cheque number typed fills its line from the cheque in hand; of two cheques of one
// number the user chooses; an issued cheque's number fills nothing.
TEST_P(ChequeDepositFormTest, ATypedNumberFillsItsLineAndTheUserChoosesAmongTwins) {
    frm_Chq_Cheque_Deposit* f = open();
    QStringList offered;
    f->chooseCheque = [&](const QStringList& cheques) {
        offered = cheques;
        return 1;
    };
    type(f->txtacc_id->box(), QStringLiteral("B1"));
    typeCell(f->Matrixpad1->grid, 1, depositline::Chqno + 1, QStringLiteral("222"));
    typeCell(f->Matrixpad1->grid, 2, depositline::Chqno + 1, QStringLiteral("444"));
    typeCell(f->Matrixpad1->grid, 3, depositline::Chqno + 1, QStringLiteral("333"));
    EXPECT_EQ(offered.size(), 2);
    EXPECT_EQ(shownLines(f), (QStringList{"222/KTB 250.00", "444/SCB 60.00", "333/ 0.00"}));
    EXPECT_EQ(f->Matrixpad1->lines().value(0).text(depositline::Branch), QStringLiteral("silom"));
    EXPECT_EQ(f->txtAmount->Value(), dec("310"));
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(u8("ลำดับที่ 3 เช็คเลขที่ 333 ไม่ใช่เช็ครับในมือ"))) << shownList();
    f->Matrixpad1->grid->GotoCell(3, 1);
    f->Matrixpad1->cmdDelRow->click();
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(marks(), (QStringList{"111/BBL N", "222/KTB Y", "333/BBL -", "444/BBL N", "444/SCB Y"}));
}

// The cheque column's find offers the cheques in hand and fills the line with the one
// chosen, by number and bank, asking nothing more; its add button opens the register of
// received cheques.
TEST_P(ChequeDepositFormTest, TheChequeCellFindsChequesInHandAndAddsToTheRegister) {
    frm_Chq_Cheque_Deposit* f = open();
    int asked = 0;
    f->chooseCheque = [&](const QStringList&) {
        ++asked;
        return 0;
    };
    Matrixpad* g = f->Matrixpad1->grid;
    EXPECT_EQ(g->ColKind(depositline::Chqno + 1), int(Matrixpad::KindCode));
    pickInSearch(0, QStringLiteral("RC2"));  // the second cheque 444, of SCB
    g->GotoCell(1, depositline::Chqno + 1);
    emit g->CellFindClick();
    EXPECT_EQ(searchTitles, QStringList{u8("ค้นหา เช็ครับ..")});
    EXPECT_EQ(shownLines(f), QStringList{"444/SCB 60.00"});
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(f->IsChanged());
    pickInSearch(0, QStringLiteral("RC1"));  // the same number of another bank
    emit g->CellFindClick();
    EXPECT_EQ(shownLines(f), QStringList{"444/BBL 40.00"});
    pickInSearch(0, QString());  // left without a choice: the line stays
    emit g->CellFindClick();
    EXPECT_EQ(shownLines(f), QStringList{"444/BBL 40.00"});
    EXPECT_EQ(f->txtAmount->Value(), dec("40"));

    registerBankWindows();
    grantOpen(QStringLiteral("frm_Chq_Cheque_In"));
    emit g->CellAddClick();
    QApplication::processEvents();
    bool opened = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<ChequeRegisterForm*>(w); r && r->isVisible())
            opened = r->direction() == postings::ChequeDirection::Received;
    EXPECT_TRUE(opened);
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// A save that fails in its lines stores nothing and keeps the typed deposit and its number.
TEST_P(ChequeDepositFormTest, AFailedSaveKeepsTheTypedDeposit) {
    frm_Chq_Cheque_Deposit* f = open();
    const QString number = f->txtDocno->text();
    type(f->txtacc_id->box(), QStringLiteral("B1"));
    type(f->txtDescription, QStringLiteral("typed"));
    f->cmdShow->click();
    if (isPg()) {
        exec(
            "CREATE OR REPLACE FUNCTION injected_failure() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'injected'; "
            "END $$ LANGUAGE plpgsql");
        exec(
            "CREATE TRIGGER injected BEFORE INSERT ON tb_chq_depositchq_sub FOR EACH ROW EXECUTE FUNCTION "
            "injected_failure()");
    } else {
        exec(
            "CREATE TRIGGER injected BEFORE INSERT ON tb_chq_depositchq_sub BEGIN SELECT RAISE(ABORT, 'injected'); "
            "END");
    }
    EXPECT_FALSE(f->cmdSave_Click());
    exec(isPg() ? "DROP TRIGGER injected ON tb_chq_depositchq_sub" : "DROP TRIGGER injected");
    EXPECT_FALSE(errorTexts.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_depositchq"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_chequetrans WHERE depositchq = 'Y'"), 0);
    EXPECT_EQ(f->txtDocno->text(), number);
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("typed"));
    EXPECT_EQ(shownLines(f).size(), 4);
    EXPECT_TRUE(f->IsAddNew());
    errorTexts.clear();
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_depositchq_sub"), 4);
}

// The deposit has no paper form: no print button. The number the series gives is grey
// with white text. The header's checks come before the lines': a repeated cheque waits
// for the bank book.
TEST_P(ChequeDepositFormTest, TheWindowShowsAndChecksItsHeaderFirst) {
    frm_Chq_Cheque_Deposit* f = open();
    EXPECT_FALSE(f->cmdPrintForm->isVisibleTo(f));
    ASSERT_FALSE(f->txtDocno->isEnabled());
    EXPECT_EQ(f->txtDocno->palette().color(QPalette::Base), QColor(128, 128, 128));
    EXPECT_EQ(f->txtDocno->palette().color(QPalette::Text), QColor(255, 255, 255));
    type(f->txtacc_id->box(), QStringLiteral("B1"));
    f->cmdShow->click();
    DocumentLines lines = f->Matrixpad1->lines();
    ASSERT_GE(lines.size(), 2);
    lines[1] = lines[0];
    f->Matrixpad1->setLines(lines);
    const struct {
        const char* book;
        const char* message;
    } cases[] = {
        {"", "ไม่มีการบันทึก เลขที่สมุดเงินฝาก"},
        {"B9", "ไม่พบ เลขที่สมุดเงินฝาก [B9]"},
        {"B1", "รายการเช็ครับ ลำดับที่ 2 ซ้ำ โปรดระบุใหม่ "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book);
        shown.clear();
        f->txtacc_id->box()->setText(QString::fromLatin1(c.book));
        EXPECT_FALSE(f->cmdSave_Click());
        EXPECT_EQ(shownTexts(), QStringList{u8(c.message)});
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_depositchq"), 0);
}

// Without the add right a new deposit is not saved, with the edit right alone too.
TEST_P(ChequeDepositFormTest, ANewDepositNeedsTheAddRight) {
    grant(kRights, QStringLiteral("MED"));
    frm_Chq_Cheque_Deposit* f = open();
    type(f->txtacc_id->box(), QStringLiteral("B1"));
    typeCell(f->Matrixpad1->grid, 1, depositline::Chqno + 1, QStringLiteral("111"));
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_depositchq"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_chequetrans WHERE depositchq = 'Y'"), 0);
}

INSTANTIATE_DB_TEST(ChequeDepositFormTest);

}  // namespace
