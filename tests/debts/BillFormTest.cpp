// The billing note and the received bill through their real widgets, both sides on both
// engines: the open debts listed and typed in, saved, shown, changed and deleted; a bill
// asking for more than is open refused with the typed bill kept; a held bill refused.
#include "control/Inkfield.h"
#include "debts/BillForm.h"
#include "debts/OpenDebtDialog.h"
#include "debts/frm_Ar_GenBill.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "support/MasterFormFixture.h"
#include "support/OpenPeriods.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Takes the parsed value without testing it, so the text must be a well-formed number.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

// What differs between the sides beyond a table prefix; names that differ by the prefix alone come
// from table().
struct SideCase {
    Side side;
    const char* rights;
    // The table the open debts are seeded in.
    const char* create;
    const char* settled;  // settlement header, which holds bills
};

const SideCase kSides[] = {
    {Side::Sales, "605_S1", "tb_ar_createar", "tb_ar_receipt"},
    {Side::Purchase, "505_S1", "tb_ap_createap", "tb_ap_payment"},
};

class BillFormTest : public MasterFormTest {
protected:
    void SetUp() override {
        MasterFormTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone, so without
        // this check the statements below would run on a connection that may not be ready.
        if (HasFatalFailure() || IsSkipped()) return;
        openPeriods(conn);
        // The first note saved takes BL-001 itself and the next one BL-002, so lastdocno holds the
        // number to be given next.
        conn.Execute(
            QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = 'BL-001', pattern = NULL "
                           "WHERE id = 'AR007'"));
        // Both sides get the same person and the same three debts of 1000, 300 and 70 with no VAT,
        // which is where the total of 1370 in the tests comes from.
        for (const SideCase& c : kSides) {
            conn.Execute(
                QStringLiteral("INSERT INTO %1person (id, name) VALUES ('P1', ?)").arg(debtTablePrefix(c.side)),
                {u8("ร้านทดสอบ")});
            for (const auto& [docno, amount] : {std::pair{"D1", 1000}, std::pair{"D2", 300}, std::pair{"D3", 70}})
                conn.Execute(
                    QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                   "amountvat) VALUES ('M', ?, '2024-02-01', 'P1', ?, ?, 0)")
                        .arg(QLatin1String(c.create)),
                    {QLatin1String(docno), QLatin1String(docno), amount});
        }
    }
    // The rights and the user are set before the form is built. TESTER is later expected in the
    // emprec column of the saved bill. The form's constructor needs the side, so openForm is given
    // a function that makes it.
    BillForm* open(const SideCase& c) {
        grant(QString::fromLatin1(c.rights), QStringLiteral("MIED"));
        gobjUser->setEmpID(QStringLiteral("TESTER"));
        return openForm<BillForm>([&c] { return new BillForm(c.side); });
    }
    // The receiver is looked up again for each key, because a key may move the focus. Some widget
    // must have the focus when this is called. Pending events are run before the next key is sent.
    static void gridKey(int key, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &e);
        QApplication::processEvents();
    }
    // Rows and columns count from 1 here, while the billline constants and lines().value() count
    // from 0. So callers add 1 to the column, and what is typed in row 3 is read back with
    // value(2).
    static void typeCell(Matrixpad* g, int row, int col, const QString& text) {
        g->table()->setFocus();
        g->GotoCell(row, col);
        // Qt's key codes for digits equal their character codes, so '6' can be passed as it is.
        // Other characters go with key 0 and are carried by the text alone. The Return afterwards
        // ends the entry.
        for (const QChar ch : text) gridKey(ch.isDigit() ? int(ch.unicode()) : 0, QString(ch));
        gridKey(Qt::Key_Return, QStringLiteral("\r"));
    }
    // The number is typed only where the field is open to typing, so one call serves both sides
    // and the sales side ignores docno. Years are in the Buddhist era: 01/02/2567 is 1 February
    // 2024 (2567 - 543), the date of all three seeded debts, so this one-day range takes them in.
    void fillHeader(BillForm* f, const QString& docno) {
        if (f->txtDocno->isEnabled()) type(f->txtDocno, docno);
        f->txtDocdate->setText(QStringLiteral("01/03/2567"));
        type(f->txtPersonid->box(), QStringLiteral("P1"));
        f->txtSaledate[0]->setText(QStringLiteral("01/02/2567"));
        f->txtSaledate[1]->setText(QStringLiteral("01/02/2567"));
    }
    QString table(const SideCase& c, const char* what) { return debtTablePrefix(c.side) + QLatin1String(what); }
};

TEST_P(BillFormTest, ListsSavesShowsChangesAndDeletesEachBill) {
    // Both sides run in one test on the same database; the trace names the side in a failure
    // message.
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        auto* f = open(c);
        EXPECT_EQ(f->txtDocno->isEnabled(), c.side == Side::Purchase);  // the billing note numbers itself
        fillHeader(f, QStringLiteral("RB-1"));
        f->cmdShowlist->click();
        // The listed debts come in number order, so D3 stands third. Stops the test if it doesn't,
        // as the steps below rely on these rows.
        ASSERT_EQ(f->Matrixpad1->lines().value(2).text(billline::DocnoRef), QStringLiteral("D3"));
        EXPECT_EQ(f->txttotal->Value(), dec("1370"));
        // Ask for part of the first debt; the total follows.
        typeCell(f->Matrixpad1->grid, 1, billline::Holdbill + 1, QStringLiteral("600"));
        // 600 + 300 + 70: the total adds what is asked for, not what is open.
        EXPECT_EQ(f->txttotal->Value(), dec("970"));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        const QString number = c.side == Side::Sales ? QStringLiteral("BL-001") : QStringLiteral("RB-1");
        // Amounts are cast to integers so that both engines give the same text, whatever decimals
        // they would print.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, personid, CAST(amount AS INTEGER), use_yn, emprec FROM %1")
                             .arg(table(c, "bill"))),
                  QStringList{number + QStringLiteral("|P1|970|N|TESTER")});
        // The line keeps the open amount beside the amount asked, 1000 and 600 for D1, so a part
        // bill can be told from a full one.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno_ref, CAST(remain_pay AS INTEGER), CAST(holdbill AS INTEGER), "
                                        "doctype_ref, apprecord_ref "
                                        "FROM %1 "
                                        "ORDER BY rowitem")
                             .arg(table(c, "bill_sub"))),
                  (QStringList{QStringLiteral("D1|1000|600|B|M"), QStringLiteral("D2|300|300|B|M"),
                               QStringLiteral("D3|70|70|B|M")}));

        // Shown again, a line deleted by its row button marks the bill changed.
        f->cmdFirst->click();
        EXPECT_EQ(f->txtPersonid->label()->text(), u8("ร้านทดสอบ"));
        EXPECT_EQ(f->txttotal->Value(), dec("970"));
        // The row button deletes the current row, so D3's row is made current first. That leaves
        // 970 - 70 = 900 after the save.
        f->Matrixpad1->grid->GotoCell(3, 1);
        f->Matrixpad1->cmdDelRow->click();
        EXPECT_TRUE(f->IsChanged());
        f->cmdSave->click();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT CAST(amount AS INTEGER) FROM %1").arg(table(c, "bill"))),
                  QStringList{"900"});

        // A number typed into a line fills it from the person's open debt.
        f->cmdFirst->click();
        typeCell(f->Matrixpad1->grid, 3, billline::DocnoRef + 1, QStringLiteral("D3"));
        // The number alone brings in the open 70, and the whole of it is asked for, which takes
        // the total from 900 back to 970.
        EXPECT_EQ(f->Matrixpad1->lines().value(2).amount(billline::RemainPay), dec("70"));
        EXPECT_EQ(f->txttotal->Value(), dec("970"));
        f->cmdSave->click();

        // Copied: the bill shown becomes the content of a new one under the next number.
        f->cmdFirst->click();
        press(Qt::Key_F12);
        // The purchase side has no series to draw from, so the copy needs a new number typed in;
        // the sales side takes BL-002 by itself.
        if (c.side == Side::Purchase) retype(f->txtDocno, QStringLiteral("RB-2"));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        const QString copy = c.side == Side::Sales ? QStringLiteral("BL-002") : QStringLiteral("RB-2");
        // Both bills ask for all of D2 and D3 and both are stored, so being on a bill does not by
        // itself use up a debt.
        EXPECT_EQ(
            rowsOf(
                QStringLiteral("SELECT docno, CAST(amount AS INTEGER) FROM %1 ORDER BY docno").arg(table(c, "bill"))),
            (QStringList{number + QStringLiteral("|970"), copy + QStringLiteral("|970")}));

        for (int i = 0; i < 2; ++i) {
            f->cmdFirst->click();
            // The answer is queued before the click because the question is asked, and must be
            // answered, while click() is still running.
            answers.push_back(MsgAnswer::Yes);
            f->cmdDelete->click();
        }
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(table(c, "bill"))), QStringList{});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(table(c, "bill_sub"))), QStringList{});
        // The list of shown messages lives on in the fixture, and the next side expects it empty
        // after its first save.
        shown.clear();
    }
}

TEST_P(BillFormTest, MoreThanIsOpenOrAHeldBillIsRefusedAndTheTypedBillStays) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        auto* f = open(c);
        fillHeader(f, QStringLiteral("RB-1"));
        f->cmdShowlist->click();
        // One more than the 300 open on D2, the smallest whole amount that must be refused.
        typeCell(f->Matrixpad1->grid, 2, billline::Holdbill + 1, QStringLiteral("301"));
        f->cmdSave->click();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.startsWith(u8("รายการเอกสาร ลำดับที่ 2 ยอด"))) << shownList();
        // The refused amount stays as typed and is not cut down to what is open.
        EXPECT_EQ(f->Matrixpad1->lines().value(1).amount(billline::Holdbill), dec("301"));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(table(c, "bill"))), QStringList{});
        shown.clear();

        // Exactly the open amount passes, so the limit itself is allowed.
        typeCell(f->Matrixpad1->grid, 2, billline::Holdbill + 1, QStringLiteral("300"));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        const QString number = c.side == Side::Sales ? QStringLiteral("BL-001") : QStringLiteral("RB-1");
        // A settlement naming the bill is what makes it held. In this header holdbill is the
        // bill's number, whereas in bill_sub the column of that name is an amount.
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, personid, holdbill) VALUES ('R1', 'P1', ?)")
                         .arg(QLatin1String(c.settled)),
                     {number});
        f->cmdFirst->click();
        type(f->txtDescription, QStringLiteral("x"));
        f->cmdSave->click();
        answers.push_back(MsgAnswer::Yes);
        f->cmdDelete->click();
        // The save comes before the delete, so the first message is the one that refused the
        // change.
        EXPECT_EQ(shownTexts().first(), billHeldMessage(number)) << shownList();
        // The bill must still be there and without the typed x, which shows that neither the
        // change nor the delete went through.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM %1").arg(table(c, "bill"))), QStringList{""});
        shown.clear();
        // The queued Yes may be left unused when the delete is refused, and would then answer a
        // question on the next side.
        answers.clear();
    }
}

// A save whose line write fails stores nothing, moves no series and keeps the typed bill;
// a number two open debts of the person bear is not guessed and fills no other line.
TEST_P(BillFormTest, AFailedSaveKeepsTheTypedBillAndASharedNumberIsNotGuessed) {
    // The sales side alone, since it is the one that numbers from a series, and the series must
    // not move when a save fails.
    const SideCase& c = kSides[0];
    // A second D2 for the same person under module N: the number no longer tells which debt is
    // meant.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                       "amountvat) VALUES ('N', 'D2', '2024-02-01', 'P1', 'X', 5, 0)"));
    auto* f = open(c);
    fillHeader(f, QString());
    typeCell(f->Matrixpad1->grid, 1, billline::DocnoRef + 1, QStringLiteral("D1"));
    typeCell(f->Matrixpad1->grid, 2, billline::DocnoRef + 1, QStringLiteral("D2"));
    ASSERT_EQ(shown.size(), 1u) << shownList();  // two open debts bear D2: the user picks one
    shown.clear();
    DocumentLines lines = f->Matrixpad1->lines();
    EXPECT_EQ(lines.value(0).amount(billline::RemainPay), dec("1000"));
    // No debt class means that the row was not tied to either D2, and the row below it must stay
    // empty too.
    EXPECT_EQ(lines.value(1).text(billline::DebtClass), QString());
    EXPECT_TRUE(lines.value(2).text(billline::DocnoRef).isEmpty());
    typeCell(f->Matrixpad1->grid, 2, billline::DocnoRef + 1, QStringLiteral("D3"));

    if (!isPg()) conn.Execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    // With the line table away the bill's header could still be written, so the count of 0 below
    // shows that a failed line takes the header with it.
    conn.Execute(QStringLiteral("ALTER TABLE tb_ar_bill_sub RENAME TO tb_ar_bill_sub_away"));
    f->cmdSave->click();
    conn.Execute(QStringLiteral("ALTER TABLE tb_ar_bill_sub_away RENAME TO tb_ar_bill_sub"));
    EXPECT_FALSE(errors.isEmpty() && shown.empty());  // the failure is told
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM tb_ar_bill")), QStringList{"0"});
    // The number was not used up, and the second save below stores the bill under this same
    // BL-001.
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("BL-001"));
    EXPECT_EQ(f->txtPersonid->box()->Text(), QStringLiteral("P1"));
    EXPECT_EQ(f->Matrixpad1->lines().value(1).text(billline::DocnoRef), QStringLiteral("D3"));
    // 1000 for D1 and 70 for D3, unchanged by the failed save.
    EXPECT_EQ(f->txttotal->Value(), dec("1070"));
    errors.clear();
    shown.clear();
    f->cmdSave->click();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, CAST(amount AS INTEGER) FROM tb_ar_bill")),
              QStringList{"BL-001|1070"});
}

// The dialog lists the person's debts keyed by identity, sorts amounts as numbers, and
// hands back the ticked ones, which come into the grid in date, class and number order.
TEST_P(BillFormTest, TheSelectionDialogHandsBackTheTickedDebts) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        // The same number under another module: two rows, not one.
        conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                    "amountvat) VALUES ('N', 'D2', '2024-01-15', 'P1', 'X', 5, 0)")
                         .arg(QLatin1String(c.create)));
        auto* f = open(c);
        type(f->txtPersonid->box(), QStringLiteral("P1"));
        f->txtSaledate[0]->setText(QStringLiteral("31/02/2567"));
        f->cmdAr_remain->click();
        EXPECT_EQ(shown.size(), 1u) << shownList();  // an impossible bound is refused, not read as none
        EXPECT_EQ(f->findChild<OpenDebtDialog*>(), nullptr);
        shown.clear();
        // With the lower bound empty the debt of 15 January is listed as well, which makes four
        // rows.
        f->txtSaledate[0]->setText(DateBox::EmptyText());
        f->cmdAr_remain->click();
        auto* d = f->findChild<OpenDebtDialog*>();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->ListView1->topLevelItemCount(), 4);
        EXPECT_TRUE(d->windowTitle().endsWith(u8("(4 รายการ)")));
        d->ListView1->sortByColumn(4, Qt::DescendingOrder);
        QStringList amounts;
        for (int i = 0; i < 4; ++i) amounts << d->ListView1->topLevelItem(i)->text(4);
        // Sorted as text, 70.00 would come first and 1,000.00 last.
        EXPECT_EQ(amounts, (QStringList{"1,000.00", "300.00", "70.00", "5.00"}));
        // The rows are picked by their place after the sort above. They are ticked out of order,
        // so the order expected in the grid can't come from the list or from the ticking.
        d->ListView1->topLevelItem(1)->setCheckState(0, Qt::Checked);  // D2 of M
        d->ListView1->topLevelItem(3)->setCheckState(0, Qt::Checked);  // D2 of N
        d->ListView1->topLevelItem(2)->setCheckState(0, Qt::Checked);  // D3
        d->cmdSelect->click();
        QApplication::processEvents();
        const DocumentLines lines = f->Matrixpad1->lines();
        QStringList got;
        // Rows without a number are skipped, as the grid may hold an empty one for typing.
        for (const DocumentLine& l : lines)
            if (!l.text(billline::DocnoRef).isEmpty()) got << l.text(billline::DocnoRef) + l.text(billline::DebtModule);
        // D2 of N is dated 15 January and comes first; the other two share 1 February and go by
        // number.
        EXPECT_EQ(got, (QStringList{"D2N", "D2M", "D3M"}));
        // 5 + 300 + 70.
        EXPECT_EQ(f->txttotal->Value(), dec("375"));
        EXPECT_TRUE(f->IsChanged());
        shown.clear();
    }
}

// The generation window: an impossible range bound refused before anything runs, then
// one note per customer made in one run and counted.
TEST_P(BillFormTest, TheGenerationWindowMakesTheNotesOfItsRange) {
    grantOpen(QStringLiteral("frm_Ar_GenBill"));
    auto* f = openForm<frm_Ar_GenBill>();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("BL-001"));
    f->txtDocdate->setText(QStringLiteral("01/03/2567"));
    f->txtSaledate[0]->setText(QStringLiteral("01/02/2567"));
    // 2567 is 2024, a leap year: February has a 29th, used below, but no 30th.
    f->txtSaledate[1]->setText(QStringLiteral("30/02/2567"));
    f->cmdGenBill->click();
    EXPECT_EQ(shown.size(), 1u) << shownList();
    f->txtSaledate[1]->setText(QStringLiteral("29/02/2567"));
    f->chkSumBill->setChecked(true);
    f->cmdGenBill->click();
    // The second message, as the first was the refused bound. value() gives an empty text when
    // there is none, so a missing message fails the check and does not crash.
    EXPECT_EQ(shownTexts().value(1), u8("ทำการสร้างใบวางบิลจำนวน     1    ใบ")) << shownList();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    // With chkSumBill ticked the customer's three debts become one note: 1000 + 300 + 70 = 1370.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, personid, CAST(amount AS INTEGER) FROM tb_ar_bill")),
              QStringList{"BL-001|P1|1370"});
    // The window already offers the next number, so the series moved by the one note made.
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("BL-002"));
}

}  // namespace

// Tests written with TEST_P run only once they are instantiated; this gives them the database
// engines to run on.
INSTANTIATE_DB_TEST(BillFormTest);
