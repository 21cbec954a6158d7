// The customer receipt and the supplier payment through their real widgets, both rows on
// both engines: the open debts listed, typed in and taken from a bill, saved with the
// pattern's voucher, shown, changed, copied and deleted; a payment beyond what is open
// refused with the typed settlement kept on the form; a stored settlement paid by cheque,
// opened again, saves a changed text with its amounts as stored.
#include "control/Inkfield.h"
#include "core/UserSettings.h"
#include "debts/OpenDebtDialog.h"
#include "debts/SettlementForm.h"
#include "documents/ledger/JournalVoucher.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/frmFormPrint.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "pages/LedgerTab.h"
#include "pages/PaymentRemainder.h"
#include "pages/PaymentTabs.h"
#include "support/InjectedFailure.h"
#include "support/MasterFormFixture.h"
#include "support/ModalAnswers.h"
#include "support/OpenPeriods.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/QuerySource.h"
#include "widgets/TallyField.h"
#include "widgets/frmSearch.h"
#include "widgets/mFormUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

struct SideCase {
    Side side;
    const char* rights;
    const char* series;
    const char* create;
    const char* header;
    const char* pattern;
};

const SideCase kSides[] = {
    {Side::Sales, "607_S1", "AR006", "tb_ar_createar", "tb_ar_receipt", "$SAL08"},
    {Side::Purchase, "506_S1", "AP006", "tb_ap_createap", "tb_ap_payment", "$PUR08"},
};

class SettlementFormTest : public MasterFormTest {
protected:
    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        openPeriods(conn);
        exec("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')");
        for (const char* acc : {"1100", "1200", "2100"})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES (?, ?, 0)"),
                         {QLatin1String(acc), QLatin1String(acc)});
        exec("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00'");
        for (const SideCase& c : kSides) {
            conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = 'RC-001', pattern = "
                                        "NULL WHERE id = ?"),
                         {QLatin1String(c.series)});
            conn.Execute(QStringLiteral("INSERT INTO %1person (id, name, acc_no) VALUES ('P1', ?, ?)")
                             .arg(debtTablePrefix(c.side)),
                         {u8("ร้านทดสอบ"), c.side == Side::Sales ? u8("1200") : u8("2100")});
            for (const auto& [docno, amount] : {std::pair{"D1", 1000}, std::pair{"D2", 300}})
                conn.Execute(
                    QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                   "amountvat) VALUES ('AR', ?, '2024-02-01', 'P1', ?, ?, 0)")
                        .arg(QLatin1String(c.create)),
                    {QLatin1String(docno), QLatin1String(docno), amount});
            // The cash row of the pattern: row 1 of a receipt, row 5 of a payment; the person's row is its own.
            for (int row = 1; row <= 9; ++row)
                conn.Execute(
                    QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno) VALUES "
                                   "(?, ?, ?)"),
                    {QLatin1String(c.pattern), row, row == (c.side == Side::Sales ? 1 : 5) ? u8("1100") : QString()});
        }
    }
    void exec(const char* sql) { conn.Execute(u8(sql)); }
    SettlementForm* open(const SideCase& c) {
        grant(QString::fromLatin1(c.rights), QStringLiteral("MIED"));
        gobjUser->setEmpID(QStringLiteral("TESTER"));
        return openForm<SettlementForm>([&c] { return new SettlementForm(c.side); });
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
    void fillHeader(SettlementForm* f) {
        f->txtDocdate->setText(QStringLiteral("01/03/2567"));
        type(f->txtPersonid->box(), QStringLiteral("P1"));
        f->txtSaledate[0]->setText(QStringLiteral("01/02/2567"));
        f->txtSaledate[1]->setText(QStringLiteral("01/02/2567"));
    }
    QStringList voucher(const SideCase& c) {
        return rowsOf(QStringLiteral("SELECT s.accno, CAST(s.amount AS INTEGER), s.drcr FROM tb_gl_transsub2plm s "
                                     "INNER JOIN tb_gl_trans2plm h ON h.bookid = s.bookid AND h.docno = s.docno "
                                     "WHERE h.app_rec = ? ORDER BY s.rowitem"),
                      {c.side == Side::Sales ? u8("AR") : u8("AP")});
    }
};

TEST_P(SettlementFormTest, ListsSavesShowsChangesCopiesAndDeletesEachSettlement) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        auto* f = open(c);
        EXPECT_FALSE(f->txtDocno->isEnabled());  // the series numbers it
        fillHeader(f);
        f->cmdShowlist->click();
        ASSERT_EQ(f->Matrixpad1->lines().value(1).text(settleline::DocnoRef), QStringLiteral("D2"));
        EXPECT_EQ(f->txttotal->Value(), dec("1300"));
        // Pay part of the first debt; the totals follow.
        typeCell(f->Matrixpad1->grid, 1, settleline::Payment + 1, QStringLiteral("600"));
        EXPECT_EQ(f->txttotal->Value(), dec("900"));
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("900"));
        type(f->txtpay_chash, QStringLiteral("900"));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, personid, CAST(grandtotal AS INTEGER), CAST(pay_chash AS "
                                        "INTEGER), emprec FROM %1")
                             .arg(QLatin1String(c.header))),
                  QStringList{QStringLiteral("RC-001|P1|900|900|TESTER")});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno_ref, CAST(payment AS INTEGER), doctype_ref, apprecord_ref FROM "
                                        "%1_sub ORDER BY rowitem")
                             .arg(QLatin1String(c.header))),
                  (QStringList{QStringLiteral("D1|600|B|AR"), QStringLiteral("D2|300|B|AR")}));
        // The pattern's voucher: cash against the person.
        EXPECT_EQ(voucher(c), c.side == Side::Sales
                                  ? (QStringList{QStringLiteral("1100|900|1"), QStringLiteral("1200|900|2")})
                                  : (QStringList{QStringLiteral("2100|900|1"), QStringLiteral("1100|900|2")}));

        // Shown again; a line taken off, the totals and the cash follow, and it is saved.
        f->cmdFirst->click();
        EXPECT_EQ(f->txttotal->Value(), dec("900"));
        EXPECT_EQ(f->txtpay_chash->Value(), dec("900"));
        f->Matrixpad1->grid->GotoCell(2, 1);
        f->Matrixpad1->cmdDelRow->click();
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("600"));
        retype(f->txtpay_chash, QStringLiteral("600"));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT CAST(grandtotal AS INTEGER) FROM %1").arg(QLatin1String(c.header))),
                  QStringList{"600"});

        // A number typed into a line fills it from the person's open debt.
        f->cmdFirst->click();
        typeCell(f->Matrixpad1->grid, 2, settleline::DocnoRef + 1, QStringLiteral("D2"));
        EXPECT_EQ(f->Matrixpad1->lines().value(1).amount(settleline::RemainPay), dec("300"));
        EXPECT_EQ(f->txttotal->Value(), dec("900"));
        retype(f->txtpay_chash, QStringLiteral("900"));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();

        // Copied: the lines are open no more, so the copy is refused with what is open.
        f->cmdFirst->click();
        press(Qt::Key_F12);
        f->cmdSave->click();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.startsWith(u8("รายการเอกสาร ลำดับที่ 1 ยอดชำระ เกินยอดค้างชำระ 400.00"))) << shownList();
        EXPECT_EQ(f->Matrixpad1->lines().value(0).amount(settleline::Payment), dec("600"));
        shown.clear();

        answers.push_back(MsgAnswer::No);  // the copy is not kept
        f->cmdFirst->click();
        answers.clear();
        answers.push_back(MsgAnswer::Yes);
        f->cmdDelete->click();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(QLatin1String(c.header))), QStringList{});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1_sub").arg(QLatin1String(c.header))), QStringList{});
        EXPECT_EQ(voucher(c), QStringList{});
        shown.clear();
        answers.clear();
    }
}

// A bill of the person fills the lines with what it asks, never more than is open now;
// another person's bill fills nothing; the saved settlement holds the bill.
TEST_P(SettlementFormTest, ABillFillsItsDebtsAndIsHeldBySaving) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        const QString bill = debtTablePrefix(c.side) + u8("bill");
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, personid, use_yn) VALUES ('B1', 'P1', 'N')").arg(bill));
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, personid, use_yn) VALUES ('B2', 'P9', 'N')").arg(bill));
        for (const auto& [docno, asked, row] : {std::tuple{"D1", 400, 1}, std::tuple{"D2", 500, 2}})
            conn.Execute(QStringLiteral("INSERT INTO %1_sub (docno, docno_ref, holdbill, doctype_ref, apprecord_ref, "
                                        "kind_ref, rowitem) VALUES ('B1', ?, ?, 'B', 'AR', '', ?)")
                             .arg(bill),
                         {QLatin1String(docno), asked, row});
        auto* f = open(c);
        fillHeader(f);
        type(f->txtHoldBill, QStringLiteral("B2"));
        f->cmdHoldBill->click();
        EXPECT_EQ(shownTexts(), QStringList{u8("ไม่พบข้อมูลตามเงื่อนไขที่ระบุ ..")}) << shownList();
        EXPECT_TRUE(f->Matrixpad1->lines().value(0).text(settleline::DocnoRef).isEmpty());
        shown.clear();
        retype(f->txtHoldBill->Text1(), QStringLiteral("B1"));
        f->cmdHoldBill->click();
        EXPECT_EQ(f->Matrixpad1->lines().value(0).amount(settleline::Payment), dec("400"));
        EXPECT_EQ(f->Matrixpad1->lines().value(1).amount(settleline::Payment), dec("300"));  // 300 is open
        type(f->txtpay_chash, QStringLiteral("700"));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, use_yn FROM %1 ORDER BY docno").arg(bill)),
                  (QStringList{u8("B1|Y"), u8("B2|N")}));
        f->cmdFirst->click();
        EXPECT_EQ(f->txtHoldBill->Text(), QStringLiteral("B1"));
        answers.push_back(MsgAnswer::Yes);
        f->cmdDelete->click();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(QLatin1String(c.header))), QStringList{});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT use_yn FROM %1 WHERE docno = 'B1'").arg(bill)), QStringList{u8("N")});
        shown.clear();
        answers.clear();
    }
}

// The debts ticked in the selection dialog replace the lines, each paying all that is open.
TEST_P(SettlementFormTest, TheDebtsTickedInTheDialogFillTheLines) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        auto* f = open(c);
        fillHeader(f);
        f->cmdAr_remain->click();
        auto* d = f->findChild<OpenDebtDialog*>();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->ListView1->topLevelItemCount(), 2);
        d->ListView1->topLevelItem(1)->setCheckState(0, Qt::Checked);  // D2
        d->cmdSelect->click();
        QApplication::processEvents();
        ASSERT_EQ(f->Matrixpad1->lines().value(0).text(settleline::DocnoRef), QStringLiteral("D2"));
        EXPECT_TRUE(f->Matrixpad1->lines().value(1).text(settleline::DocnoRef).isEmpty());
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("300"));
        answers.push_back(MsgAnswer::No);
    }
}

// The total typed on the first line is spread by what is open; what exceeds it is said,
// and the totals follow.
TEST_P(SettlementFormTest, TheCalculateButtonSpreadsTheTotalOverWhatIsOpen) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        auto* f = open(c);
        fillHeader(f);
        f->cmdShowlist->click();
        typeCell(f->Matrixpad1->grid, 1, settleline::Payment + 1, QStringLiteral("1100"));
        f->cmdCalc->click();
        EXPECT_EQ(f->Matrixpad1->lines().value(0).amount(settleline::Payment), dec("1000"));
        EXPECT_EQ(f->Matrixpad1->lines().value(1).amount(settleline::Payment), dec("100"));
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("1100"));
        EXPECT_TRUE(shown.empty()) << shownList();
        typeCell(f->Matrixpad1->grid, 1, settleline::Payment + 1, QStringLiteral("1500"));
        f->cmdCalc->click();
        EXPECT_EQ(f->Matrixpad1->lines().value(1).amount(settleline::Payment), dec("300"));
        EXPECT_EQ(f->txttotal->Value(), dec("1300"));
        EXPECT_EQ(shownTexts(), QStringList{u8("ยอดชำระเกินยอดค้างชำระ 200.00 โปรดตรวจสอบอีกครั้ง..")}) << shownList();
        shown.clear();
        answers.push_back(MsgAnswer::No);
    }
}

// A service settlement's VAT page, its product type, mode and rate from the first document
// listed: "Ref. ภาษีเดิม" ticked takes the documents' VAT; unticked
// the VAT is worked out from the lines that bear it by the mode and rate, and the button
// splits it once however often pressed. The discount percent, the remarks and F9 in the
// cash box; everything stored and shown again.
TEST_P(SettlementFormTest, TheVatPageDiscountPercentRemarksAndF9AreStoredAndShown) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        auto* f = open(c);
        fillHeader(f);
        EXPECT_FALSE(f->SSTab2->isTabEnabled(1));  // goods
        // The first document listed gives the product type, VAT mode and rate.
        conn.Execute(QStringLiteral("UPDATE %1 SET product_type = 1, vattype = 0, vatrate = 7 WHERE docno = 'D1'")
                         .arg(QLatin1String(c.create)));
        f->txtvatrate->setValue(Decimal(10));
        f->cmdShowlist->click();
        EXPECT_EQ(f->cboProductType->currentIndex(), 1);
        EXPECT_EQ(f->txtvatrate->Value(), Decimal(7));
        EXPECT_TRUE(f->SSTab2->isTabEnabled(1));
        EXPECT_TRUE(f->chkMasVat->isChecked());
        EXPECT_EQ(f->txtAmountvat->Value(), Decimal());  // the documents hold no VAT
        f->chkMasVat->click();
        EXPECT_EQ(f->txtbasecal->Value(), dec("1300"));
        EXPECT_EQ(f->txtBaseVat->Value(), dec("1300"));
        EXPECT_EQ(f->txtAmountvat->Value(), dec("91"));
        f->cboVatType->setCurrentIndex(1);  // included
        EXPECT_EQ(f->txtBaseVat->Value(), dec("1214.95"));
        EXPECT_EQ(f->txtAmountvat->Value(), dec("85.05"));
        f->cmdCalVat->click();
        f->cmdCalVat->click();
        EXPECT_EQ(f->txtBaseVat->Value(), dec("1214.95"));
        EXPECT_EQ(f->txtAmountvat->Value(), dec("85.05"));

        type(f->txtDiscount_percent, QStringLiteral("10"));
        EXPECT_EQ(f->txtdiscount->Value(), dec("130"));
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("1170"));
        type(f->txtRemark[0], u8("ชำระครบ"));
        type(f->txtTaxno, QStringLiteral("T-1"));
        f->txtTaxdate->setText(QStringLiteral("01/03/2567"));  // a tax invoice of services has its own date
        f->txtpay_chash->setFocus();
        QTest::keyClick(f->txtpay_chash, Qt::Key_F9);
        EXPECT_EQ(f->txtpay_chash->Value(), dec("1170"));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT refmas, vattype, CAST(basevat * 100 AS INTEGER), CAST(amountvat * 100 "
                                        "AS INTEGER), CAST(discount AS INTEGER), CAST(discount_percent AS INTEGER), "
                                        "remark_1 FROM %1")
                             .arg(QLatin1String(c.header))),
                  QStringList{u8("0|1|121495|8505|130|10|ชำระครบ")});
        EXPECT_EQ(rowsOf(u8("SELECT taxno, CAST(amount * 100 AS INTEGER), CAST(vat * 100 AS INTEGER) FROM "
                            "tb_vat_doctax WHERE statustax = ?"),
                         {c.side == Side::Sales ? u8("S") : u8("P")}),
                  QStringList{u8("T-1|121495|8505")});

        f->cmdFirst->click();
        EXPECT_FALSE(f->chkMasVat->isChecked());
        EXPECT_EQ(f->cboVatType->currentIndex(), 1);
        EXPECT_EQ(f->txtAmountvat->Value(), dec("85.05"));
        EXPECT_EQ(f->txtDiscount_percent->Value(), dec("10"));
        EXPECT_EQ(f->txtRemark[0]->text(), u8("ชำระครบ"));
        EXPECT_FALSE(f->IsChanged());
        // Ticked again: the documents' own VAT.
        f->chkMasVat->click();
        EXPECT_EQ(f->txtAmountvat->Value(), Decimal());
        answers.push_back(MsgAnswer::No);
    }
}

// The "<--" beside the transfer amount fills what the other means leave of the total.
TEST_P(SettlementFormTest, TheTransferArrowFillsTheRemainder) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        auto* f = open(c);
        fillHeader(f);
        f->cmdShowlist->click();
        const Decimal grand = f->txtGrandTotal->Value();
        ASSERT_GT(grand, Decimal());
        type(f->txtpay_chash, QStringLiteral("300"));
        type(f->txtpay_psd, QStringLiteral("24"));
        f->paymentRemainder->cmdAutoPrice[1]->click();
        EXPECT_EQ(f->paymentTabs->txtAmount->Value(), grand - dec("324"));
        EXPECT_EQ(f->txtpay_transfer->Value(), grand - dec("324"));
        answers.push_back(MsgAnswer::No);
    }
}

TEST_P(SettlementFormTest, EachTabPutsTheFocusInItsFirstBox) {
    const auto holdsFocus = [](QWidget* w) {
        QWidget* fw = QApplication::focusWidget();
        return fw && (fw == w || w->isAncestorOf(fw));
    };
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        auto* f = open(c);
        f->activateWindow();
        QApplication::processEvents();
        f->SSTab1->setCurrentWidget(f->paymentTabs->transferPage);
        EXPECT_TRUE(holdsFocus(f->paymentTabs->txtAcc_bookid));
        f->SSTab1->setCurrentWidget(f->paymentTabs->chequePage);
        EXPECT_TRUE(holdsFocus(f->paymentTabs->grd_Cheque));
        f->SSTab1->setCurrentIndex(0);
        EXPECT_TRUE(holdsFocus(f->Matrixpad1));
        f->SSTab2->setCurrentIndex(2);
        EXPECT_TRUE(holdsFocus(f->txtRemark[0]));
        f->SSTab2->setCurrentIndex(0);
        EXPECT_TRUE(holdsFocus(f->txtpay_chash));
        f->close();
    }
}
// A click on the cheques' tab puts the user in the first cell of their grid: the click
// changes nothing, and what is typed next goes into the cell.
TEST_P(SettlementFormTest, AClickOnTheChequesTabTakesTheKeysIntoTheFirstCell) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        auto* f = open(c);
        f->activateWindow();
        QApplication::processEvents();
        QTabBar* bar = f->SSTab1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->tabRect(f->SSTab1->indexOf(f->paymentTabs->chequePage)).center());
        EXPECT_FALSE(f->IsChanged());
        for (const QChar ch : QStringLiteral("01")) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
        Matrixpad* cheques = f->paymentTabs->grd_Cheque->grid;
        cheques->CommitEdit();
        EXPECT_EQ(cheques->TextMatrix(1, 1), QStringLiteral("01"));
        answers = {MsgAnswer::No};
        f->close();
    }
}

// Deleting the first document takes the VAT terms of the one that is first now.
TEST_P(SettlementFormTest, DeletingTheFirstDocumentReadsTheNextOnesVatTerms) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        auto* f = open(c);
        fillHeader(f);
        conn.Execute(QStringLiteral("UPDATE %1 SET product_type = 1, vattype = CASE docno WHEN 'D1' THEN 0 ELSE 1 END, "
                                    "vatrate = CASE docno WHEN 'D1' THEN 7 ELSE 10 END")
                         .arg(QLatin1String(c.create)));
        f->cmdShowlist->click();
        ASSERT_EQ(f->Matrixpad1->lines().value(0).text(settleline::DocnoRef), QStringLiteral("D1"));
        EXPECT_EQ(f->txtvatrate->Value(), Decimal(7));
        f->chkMasVat->click();  // unticked: the terms follow the first document
        f->Matrixpad1->grid->GotoCell(1, 1);
        f->Matrixpad1->cmdDelRow->click();
        ASSERT_EQ(f->Matrixpad1->lines().value(0).text(settleline::DocnoRef), QStringLiteral("D2"));
        EXPECT_EQ(f->txtvatrate->Value(), Decimal(10));
        EXPECT_EQ(f->cboVatType->currentIndex(), 1);
        answers.push_back(MsgAnswer::No);
    }
}

// A writer failing inside the save: nothing is stored and the typed settlement stays on the
// form, so that the same save goes through once the fault is gone.
TEST_P(SettlementFormTest, AFailedSaveKeepsTheTypedSettlement) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        auto* f = open(c);
        fillHeader(f);
        f->cmdShowlist->click();
        type(f->txtpay_chash, QStringLiteral("1300"));
        type(f->txtRemark[1], QStringLiteral("kept"));
        {
            InjectedFailure broken(conn, isPg(), QLatin1String(c.header) + QStringLiteral("_sub"));
            f->cmdSave->click();
        }
        EXPECT_FALSE(shown.empty() && errors.isEmpty());
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(QLatin1String(c.header))), QStringList{});
        EXPECT_EQ(f->Matrixpad1->lines().value(1).text(settleline::DocnoRef), QStringLiteral("D2"));
        EXPECT_EQ(f->txtpay_chash->Value(), dec("1300"));
        EXPECT_EQ(f->txtRemark[1]->text(), QStringLiteral("kept"));
        EXPECT_EQ(f->txtDocno->text(), QStringLiteral("RC-001"));  // the proposal, not a number lost
        shown.clear();
        errors.clear();
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, remark_2 FROM %1").arg(QLatin1String(c.header))),
                  QStringList{QStringLiteral("RC-001|kept")});
    }
}

// Printed like a delivery note, a receipt of two documents is refused after it is saved; of
// one, it prints on the template's ".AR5S" twin. The tick is the user's own setting.
TEST_P(SettlementFormTest, AReceiptLikeADeliveryNotePrintsOneDocumentOnItsOwnTemplate) {
    const QString savedPath = gs_apppath;
    gs_apppath = tempPath();
    formprint::installDefaultTemplates(tempPath());
    auto* f = open(kSides[0]);
    ASSERT_NE(f->chkDetail, nullptr);
    fillHeader(f);
    f->cmdShowlist->click();
    f->chkDetail->setChecked(true);
    type(f->txtpay_chash, QStringLiteral("1300"));
    f->cmdPrintForm->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("สามารถทำรายการรับชำระได้ครั้งละหนึ่งเอกสารเท่านั้น..\r\n[พิมพ์ฟอร์มเหมือนใบส่งของ]")})
        << shownList();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_ar_receipt")), QStringList{QStringLiteral("RC-001")});
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("frm_Ar_Receive"), QStringLiteral("ROWDESC")), QStringLiteral("1"));
    shown.clear();

    f->Matrixpad1->grid->GotoCell(2, 1);
    f->Matrixpad1->cmdDelRow->click();
    retype(f->txtpay_chash, QStringLiteral("1000"));
    QStringList previewed;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* w = qobject_cast<formprint::frmFormPrint*>(QApplication::activeModalWidget());
        if (!w) return;
        for (const formprint::PrintedPage& page : w->pages())
            for (const formprint::PageOp& op : page.ops)
                if (op.kind == formprint::PageOp::Kind::Text) previewed << op.text;
        w->reject();
    });
    timer.start();
    f->cmdPrintForm->click();
    timer.stop();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(previewed.contains(u8("ใบส่งของ"))) << previewed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(previewed.contains(QStringLiteral("D1"))) << previewed.join(QLatin1Char('|')).toStdString();
    gs_apppath = savedPath;
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The ledger entry of a receipt: a voucher kept by hand ("E") survives an edit of the
// receipt that never opens its ledger page; the book, branch and description typed on the
// page are the ones staged; a row given an account and no amount is never staged as a line
// of 0.
TEST_P(SettlementFormTest, TheLedgerPageIsWhatTheReceiptStages) {
    const SideCase& c = kSides[0];
    gbGlRealTime = true;
    exec("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('GV', 'general two')");
    exec("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('01', 'branch one')");
    const auto staged = [this] {
        return rowsOf(
            QStringLiteral("SELECT h.bookid, h.branchid, h.description, r.editgl FROM tb_gl_trans2plm h "
                           "INNER JOIN tb_ar_receipt r ON r.docno = h.docno WHERE h.app_rec = 'AR'"));
    };
    auto* f = open(c);
    fillHeader(f);
    type(f->txtDescription, QStringLiteral("cash in"));
    f->cmdShowlist->click();
    f->txtpay_chash->setFocus();
    QTest::keyClick(f->txtpay_chash, Qt::Key_F9);
    f->SSTab1->setCurrentWidget(f->ledgerTab);
    LedgerTab* t = f->ledgerTab;
    ASSERT_EQ(t->entry().book, QStringLiteral("JV"));
    // Typed on the page, its rows untouched: another book, branch and description.
    t->txtBookID->setText(QString());
    type(t->txtBookID, QStringLiteral("GV"));
    t->txtBranchID->setText(QString());
    type(t->txtBranchID, QStringLiteral("01"));
    retype(t->txtDescription_GL, QStringLiteral("typed"));
    f->SSTab1->setCurrentIndex(0);
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_EQ(staged(), QStringList{QStringLiteral("GV|01|typed|0")});
    EXPECT_EQ(voucher(c), (QStringList{QStringLiteral("1100|1300|1"), QStringLiteral("1200|1300|2")}));

    // An account typed into an empty row, with no amount, stages no line.
    f->cmdFirst->click();
    f->SSTab1->setCurrentWidget(t);
    typeCell(t->grid->grd_Post2gl, 3, AccountAmountGrid::colAccno, QStringLiteral("2100"));
    f->SSTab1->setCurrentIndex(0);
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(voucher(c), (QStringList{QStringLiteral("1100|1300|1"), QStringLiteral("1200|1300|2")}));

    // Kept by hand: its cash row moved to another account, "E" ticked on the page.
    f->cmdFirst->click();
    f->SSTab1->setCurrentWidget(t);
    t->chkEditGL->click();
    typeCell(t->grid->grd_Post2gl, 1, AccountAmountGrid::colAccno, QStringLiteral("2100"));
    f->SSTab1->setCurrentIndex(0);
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(voucher(c), (QStringList{QStringLiteral("2100|1300|1"), QStringLiteral("1200|1300|2")}));

    // Shown again and one character of its description changed; the page never opened.
    f->cmdFirst->click();
    type(f->txtDescription, QStringLiteral("!"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_EQ(voucher(c), (QStringList{QStringLiteral("2100|1300|1"), QStringLiteral("1200|1300|2")}));
    EXPECT_EQ(staged(), QStringList{QStringLiteral("GV|01|typed|1")});
    gbGlRealTime = false;
}

}  // namespace

// The header as each side's window draws it: the captions, the withholding person type
// stored and shown, the bill box a look-up of the person's open bills, the lines emptied
// when the person or the bill changes, the tax invoice following the number and date
// typed, and the first box of a new settlement.
TEST_P(SettlementFormTest, TheHeaderBoxesReactAsEachSideDrawsThem) {
    exec("UPDATE tb_sal_constant SET docnosimilar = 1");
    exec("INSERT INTO tb_ar_person (id, name) VALUES ('P2', 'two')");
    exec("INSERT INTO tb_ap_person (id, name) VALUES ('P2', 'two')");
    const struct {
        Side side;
        QStringList captions;
        const char* noPerson;
        const char* billTitle;
        bool dateAlways;  // the tax date follows the date whatever the product type
    } cases[] = {
        {Side::Sales,
         {u8("เลขที่ใบกำกับ"), u8("ใบวางบิล"), u8("วันที่ตั้งหนี้"), u8("ยอดรวมทั้งสิ้น"), u8("ภาษีถูกหัก ณ  ที่จ่าย"), u8("ค่าใช้จ่ายอื่น ๆ")},
         "โปรดระบุรหัสลูกหนี้..",
         "ค้นหา รายการใบวางบิล..",
         false},
        {Side::Purchase,
         {u8("เลขที่ใบกำกับ"), u8("ใบรับวางบิล"), u8("วันที่ตั้งหนี้"), u8("ยอดรวมทั้งสิ้น"), u8("ภาษีหัก ณ  ที่จ่าย"), u8("ค่าใช้จ่ายอื่น ๆ")},
         "โปรดระบุรหัสเจ้าหนี้..",
         "ค้นหา รายการรับใบวางบิล..",
         true},
    };
    for (const auto& c : cases) {
        const SideCase& sc = kSides[c.side == Side::Sales ? 0 : 1];
        SCOPED_TRACE(sc.rights);
        const QString bill = debtTablePrefix(c.side) + u8("bill");
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, personid, amount, use_yn) VALUES "
                                    "('B1', '2024-02-01', 'P1', 500, 'N'), ('B9', '2024-02-01', 'P2', 700, 'N')")
                         .arg(bill));
        auto* f = open(sc);
        QStringList captions;
        for (const QLabel* l : f->findChildren<QLabel*>()) captions << l->text();
        for (const QString& caption : c.captions) EXPECT_TRUE(captions.contains(caption)) << caption.toStdString();
        QStringList types;
        for (int i = 0; i < f->cboTaxType->count(); ++i) types << f->cboTaxType->itemText(i);
        EXPECT_EQ(types, (QStringList{u8("-- ระบุประเภท --"), u8("นิติบุคคล"), u8("บุคคลธรรมดา")}));
        // A numbered payment starts at its supplier, a receipt at its date.
        QWidget* first = c.side == Side::Purchase ? static_cast<QWidget*>(f->txtPersonid->box()) : f->txtDocdate;
        EXPECT_TRUE(first->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == first);

        // No person: the bill search says so and opens nothing.
        f->txtHoldBill->Text1()->setFocus();
        QTest::keyClick(f->txtHoldBill->Text1(), Qt::Key_F7);
        EXPECT_EQ(shownTexts(), QStringList{u8(c.noPerson)});
        EXPECT_TRUE(searchTitles.isEmpty());
        shown.clear();

        fillHeader(f);
        // The person's open bills only; the one picked comes into the box.
        int offered = -1;
        pickInSearch(0, QStringLiteral("B1"));
        std::optional<ScopedAnswers> answering(std::in_place);
        answering->searchWindow([&, pick = answering->before().searchWindow](frmSearch& w) {
            offered = w.Adodc1->RecordCount();
            pick(w);
        });
        f->txtHoldBill->Text1()->setFocus();
        QTest::keyClick(f->txtHoldBill->Text1(), Qt::Key_F7);
        EXPECT_EQ(searchTitles, QStringList{u8(c.billTitle)});
        EXPECT_EQ(offered, 1);
        EXPECT_EQ(f->txtHoldBill->Text(), QStringLiteral("B1"));
        answering.reset();
        m_answers.searchWindow(nullptr);

        // Another bill or person empties the lines, and the totals follow them.
        for (const auto& [box, text] : {std::pair{f->txtHoldBill, QStringLiteral("B2")},
                                        std::pair{f->txtPersonid->box(), QStringLiteral("P2")}}) {
            f->cmdShowlist->click();
            ASSERT_EQ(f->txttotal->Value(), dec("1300"));
            box->setText(text);
            EXPECT_TRUE(f->Matrixpad1->lines().value(0).text(settleline::DocnoRef).isEmpty());
            EXPECT_EQ(f->txttotal->Value(), Decimal());
            EXPECT_EQ(f->txtGrandTotal->Value(), Decimal());
            box->setText(box == f->txtHoldBill ? QString() : QStringLiteral("P1"));
        }
        EXPECT_TRUE(shown.empty()) << shownList();

        // Goods: the tax date follows the date on a payment only.
        f->txtDocdate->setText(QStringLiteral("05/03/2567"));
        EXPECT_EQ(f->txtTaxdate->Text() == QStringLiteral("05/03/2567"), c.dateAlways);
        // Services, numbered as receipts: the receipt's tax number and date follow too.
        f->cboProductType->setCurrentIndex(1);
        f->txtDocno->setText(QStringLiteral("RC-777"));
        f->txtDocdate->setText(QStringLiteral("06/03/2567"));
        EXPECT_EQ(f->txtTaxno->text() == QStringLiteral("RC-777"), c.side == Side::Sales);
        EXPECT_EQ(f->txtTaxdate->Text(), QStringLiteral("06/03/2567"));

        // The person type is stored and shown again.
        f->cboProductType->setCurrentIndex(0);
        f->txtDocno->setText(QStringLiteral("RC-001"));
        f->cmdShowlist->click();
        f->cboTaxType->setCurrentIndex(2);
        type(f->txtpay_chash, QStringLiteral("1300"));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxtype FROM %1").arg(QLatin1String(sc.header))), QStringList{u8("2")});
        f->cmdFirst->click();
        EXPECT_EQ(f->cboTaxType->currentIndex(), 2);
        searchTitles.clear();
        shown.clear();
    }
}

// A services receipt or payment with a tax number and no tax date is refused on the VAT
// page; a goods one needs none.
TEST_P(SettlementFormTest, ATaxNumberWithoutItsDateIsRefusedForServices) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        for (const int productType : {1, 0}) {
            auto* f = open(c);
            fillHeader(f);
            f->cmdShowlist->click();
            f->cboProductType->setCurrentIndex(productType);
            f->SSTab2->setCurrentIndex(0);
            f->txtTaxno->setText(QStringLiteral("T-9"));
            f->txtTaxdate->setText(QString());
            type(f->txtpay_chash, QStringLiteral("1300"));
            f->cmdSave->click();
            if (productType == 1) {
                EXPECT_EQ(shownTexts(), QStringList{u8("ไม่มีการบันทึก วันที่ใบกำกับ")});
                EXPECT_EQ(f->SSTab2->currentIndex(), 1);
                EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(QLatin1String(c.header))), QStringList{});
                answers.push_back(MsgAnswer::No);
            } else {
                EXPECT_TRUE(shown.empty()) << shownList();
                EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(QLatin1String(c.header))),
                          QStringList{u8("RC-001")});
            }
            shown.clear();
        }
    }
}

// A settlement whose cheque was deposited, cleared or returned is refused before the
// delete question; deleting the last settlement shows the one before it.
TEST_P(SettlementFormTest, TheChequeRefusalComesBeforeTheDeleteQuestion) {
    const struct {
        Side side;
        const char* freeze;
        const char* refused;
    } cases[] = {
        {Side::Sales, "UPDATE tb_chq_chequetrans SET depositchq = 'Y'", "ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล .."},
        {Side::Sales, "UPDATE tb_chq_chequetrans SET chqstatus = 'P'",
         "ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล .."},
        {Side::Purchase, "UPDATE tb_chq_chequetrans SET chqstatus = 'P'",
         "ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล .."},
    };
    for (const auto& c : cases) {
        const SideCase& sc = kSides[c.side == Side::Sales ? 0 : 1];
        SCOPED_TRACE(c.freeze);
        auto* f = open(sc);
        for (int i = 0; i < 2; ++i) {
            fillHeader(f);
            f->cmdShowlist->click();
            typeCell(f->Matrixpad1->grid, 1, settleline::Payment + 1, QStringLiteral("300"));
            type(f->txtpay_chash, f->txtGrandTotal->Value().toString(2));
            f->cmdSave->click();
            ASSERT_TRUE(shown.empty()) << shownList();
        }
        const QStringList saved =
            rowsOf(QStringLiteral("SELECT docno FROM %1 ORDER BY docno").arg(QLatin1String(sc.header)));
        ASSERT_EQ(saved.size(), 2);
        // The second settlement's cheque, as its own save would have written it.
        const SettlementKind& k = settlementKind(c.side);
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, rowitem, inout, "
                                    "personid, bankid, chqno, amount, chqpayment, depositchq, chqstatus) VALUES "
                                    "(?, ?, ?, 1, ?, 'P1', 'BBL', '0001', 10, 10, 'N', 'W')"),
                     {k.module, k.postingKind, saved[1], c.side == Side::Sales ? u8("I") : u8("O")});
        conn.Execute(u8(c.freeze));
        f->cmdLast->click();
        ASSERT_EQ(f->txtDocno->text(), saved[1]);
        f->cmdDelete->click();  // no question asked: the fixture fails on one not answered
        EXPECT_EQ(shownTexts(), QStringList{u8(c.refused)});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1 ORDER BY docno").arg(QLatin1String(sc.header))), saved);
        shown.clear();
        exec("DELETE FROM tb_chq_chequetrans");
        answers.push_back(MsgAnswer::Yes);
        f->cmdDelete->click();
        EXPECT_EQ(shownTexts(), QStringList{uf_get_msgtext(0)});
        EXPECT_EQ(f->txtDocno->text(), saved[0]);
        EXPECT_FALSE(f->IsAddNew());
        answers.push_back(MsgAnswer::Yes);
        f->cmdDelete->click();
        EXPECT_TRUE(f->IsAddNew());  // none left: a new one
        shown.clear();
        answers.clear();
    }
}

// A settlement paid by cheque, opened again in a new window, shows its cheque in the
// payment page's cheque box as on the cheque page; a changed description alone saves, the
// amounts, the cheque and the voucher stored as they were.
TEST_P(SettlementFormTest, AStoredChequeSettlementSavesAChangedText) {
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', ?)"), {u8("กรุงเทพ")});
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('B01', ?)"),
                 {u8("สีลม")});
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, acc_no) VALUES "
                                "('K1', ?, 'CA', 'BBL', '1100')"),
                 {u8("กระแสรายวัน")});
    // Every row of the patterns has an account, the cheques' rows among them.
    exec("UPDATE tb_gl_pattern_voucher_sub SET accno = '1100' WHERE accno IS NULL OR accno = ''");
    using J = JournalVoucher;
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        const QString header = QLatin1String(c.header);
        const auto stored = [&] {
            return rowsOf(QStringLiteral("SELECT docno, grandtotal, pay_chash, pay_cheque, pay_transfer, pay_other, "
                                         "pay_psd, income_other FROM %1")
                              .arg(header)) +
                   rowsOf(QStringLiteral("SELECT docno, chqno, amount, chqpayment FROM tb_chq_chequetrans WHERE "
                                         "apprecord = ? ORDER BY docno, rowitem"),
                          {settlementKind(c.side).module}) +
                   voucher(c);
        };
        auto* f = open(c);
        fillHeader(f);
        f->cmdShowlist->click();
        typeCell(f->Matrixpad1->grid, 1, settleline::Payment + 1, QStringLiteral("60"));
        typeCell(f->Matrixpad1->grid, 2, settleline::Payment + 1, QStringLiteral("47"));
        ASSERT_EQ(f->txtGrandTotal->Value(), dec("107"));
        LineGrid* g = f->paymentTabs->grd_Cheque;
        f->SSTab1->setCurrentWidget(f->paymentTabs->chequePage);
        const bool in = c.side == Side::Sales;
        typeCell(g->grid, 1, (in ? int(J::ciBank) : int(J::coBook)) + 1, in ? u8("BBL") : u8("K1"));
        if (in) typeCell(g->grid, 1, J::ciBranch + 1, u8("B01"));  // a new cheque: its kind "N"
        typeCell(g->grid, 1, (in ? int(J::ciChqno) : int(J::coChqno)) + 1, u8("0107"));
        typeCell(g->grid, 1, (in ? int(J::ciAmount) : int(J::coAmount)) + 1, u8("107"));
        ASSERT_EQ(f->txtpay_cheque->Value(), dec("107"));
        f->cmdSave->click();
        ASSERT_TRUE(shown.empty()) << shownList();
        ASSERT_TRUE(errors.isEmpty()) << noErrors();
        const QStringList before = stored();
        ASSERT_EQ(rowsOf(QStringLiteral("SELECT CAST(pay_cheque AS INTEGER) FROM %1").arg(header)), QStringList{"107"});
        ASSERT_EQ(rowsOf(QStringLiteral("SELECT docno, chqno, CAST(chqpayment AS INTEGER) FROM tb_chq_chequetrans "
                                        "WHERE apprecord = ?"),
                         {settlementKind(c.side).module}),
                  QStringList{"RC-001|0107|107"});

        // A new window on the stored settlement.
        f = open(c);
        f->cmdFirst->click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("RC-001"));
        g = f->paymentTabs->grd_Cheque;
        EXPECT_EQ(g->lines().value(0).amount(in ? int(J::ciPaid) : int(J::coPaid)), dec("107"));
        EXPECT_EQ(f->txtpay_cheque->Value(), dec("107"));
        EXPECT_EQ(f->txtpay_chash->Value(), Decimal());
        EXPECT_FALSE(f->IsChanged());
        type(f->txtDescription, QStringLiteral("changed"));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM %1").arg(header)), QStringList{"changed"});
        EXPECT_EQ(stored(), before);
        if (f->IsChanged()) answers.push_back(MsgAnswer::No);
        f->close();
        shown.clear();
        errors.clear();
        answers.clear();
    }
}

// "ปิด" in the selection asks first: No keeps the dialog and its ticks, Yes leaves the
// lines as they were.
TEST_P(SettlementFormTest, ClosingTheSelectionAsksFirst) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        auto* f = open(c);
        fillHeader(f);
        f->cmdAr_remain->click();
        QPointer<OpenDebtDialog> d = f->findChild<OpenDebtDialog*>();
        ASSERT_NE(d, nullptr);
        d->ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
        answers.push_back(MsgAnswer::No);
        d->cmdClose->click();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, u8("คุณต้องการยกเลิก การเลือกรายการใช่หรือไม่ ?"));
        EXPECT_EQ(shown[0].buttons, MsgStyle::YesNo + MsgStyle::Information + MsgStyle::DefaultButton2);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->ListView1->topLevelItem(0)->checkState(0), Qt::Checked);
        answers.push_back(MsgAnswer::Yes);
        d->cmdClose->click();
        QApplication::processEvents();
        EXPECT_TRUE(!d || !d->isVisible());  // closed, and let go
        EXPECT_TRUE(f->Matrixpad1->lines().value(0).text(settleline::DocnoRef).isEmpty());
        shown.clear();
    }
}

// The fills ask for what they need in the order the window draws it: the date-range fill
// each date with its own message before the person, the bill fill the person and then the
// bill, each side in its own words; the box asked for gets the focus and no line is filled.
TEST_P(SettlementFormTest, TheFillsAskForEachMissingBoxInTurn) {
    enum Box { From, To, Person, Bill };
    const struct {
        const char* from;
        const char* to;
        const char* person;
        bool byBill;
        const char* sales;
        const char* purchase;
        Box asked;
    } cases[] = {
        {"", "", "", false, "โปรดระบุวันที่ตั้งหนี้ริ่มต้น..", "โปรดระบุวันที่ตั้งหนี้ริ่มต้น..", From},
        {"31/02/2567", "01/02/2567", "P1", false, "โปรดระบุวันที่ตั้งหนี้ริ่มต้น..", "โปรดระบุวันที่ตั้งหนี้ริ่มต้น..", From},
        {"01/02/2567", "", "", false, "โปรดระบุวันที่ตั้งหนี้สิ้นสุด..", "โปรดระบุวันที่ตั้งหนี้สิ้นสุด..", To},
        {"01/02/2567", "01/02/2567", "", false, "โปรดระบุรหัสลูกหนี้..", "โปรดระบุรหัสเจ้าหนี้..", Person},
        {"", "", "", true, "โปรดระบุรหัสลูกหนี้..", "โปรดระบุรหัสเจ้าหนี้..", Person},
        {"", "", "P1", true, "โปรดระบุใบวางบิล..", "โปรดระบุใบรับวางบิล..", Bill},
    };
    for (const SideCase& sc : kSides) {
        auto* f = open(sc);
        const QWidget* boxes[] = {f->txtSaledate[0], f->txtSaledate[1], f->txtPersonid->box(), f->txtHoldBill};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(sc.rights) + " " + c.from + "|" + c.to + "|" + c.person +
                         (c.byBill ? " bill" : ""));
            f->txtSaledate[0]->setText(QLatin1String(c.from));
            f->txtSaledate[1]->setText(QLatin1String(c.to));
            f->txtPersonid->box()->setText(QLatin1String(c.person));
            f->txtHoldBill->setText(QString());
            f->txtDocdate->setFocus();
            shown.clear();
            (c.byBill ? f->cmdHoldBill : f->cmdShowlist)->click();
            EXPECT_EQ(shownTexts(), QStringList{u8(sc.side == Side::Sales ? c.sales : c.purchase)});
            const QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(focus == boxes[c.asked] || boxes[c.asked]->isAncestorOf(focus));
            EXPECT_TRUE(f->Matrixpad1->lines().value(0).text(settleline::DocnoRef).isEmpty());
        }
        shown.clear();
    }
}

INSTANTIATE_DB_TEST(SettlementFormTest);
