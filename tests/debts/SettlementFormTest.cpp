// The customer receipt and the supplier payment through their real widgets, both rows on
// both engines: the open debts listed, typed in and taken from a bill, saved with the
// pattern's voucher, shown, changed, copied and deleted; a payment beyond what is open
// refused with the typed settlement kept on the form.
#include "control/Inkfield.h"
#include "core/UserSettings.h"
#include "debts/OpenDebtDialog.h"
#include "debts/SettlementForm.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/frmFormPrint.h"
#include "forms/LineGrid.h"
#include "forms/mMasterForm.h"
#include "pages/LedgerTab.h"
#include "pages/PaymentRemainder.h"
#include "pages/PaymentTabs.h"
#include "support/InjectedFailure.h"
#include "support/MasterFormFixture.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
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
        exec("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)");
        exec(
            "INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) VALUES (2024, 1, '2024-01-01', "
            "'2024-12-31', 0)");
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
        retype(f->txtHoldBill, QStringLiteral("B1"));
        f->cmdHoldBill->click();
        EXPECT_EQ(f->Matrixpad1->lines().value(0).amount(settleline::Payment), dec("400"));
        EXPECT_EQ(f->Matrixpad1->lines().value(1).amount(settleline::Payment), dec("300"));  // 300 is open
        type(f->txtpay_chash, QStringLiteral("700"));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, use_yn FROM %1 ORDER BY docno").arg(bill)),
                  (QStringList{u8("B1|Y"), u8("B2|N")}));
        f->cmdFirst->click();
        EXPECT_EQ(f->txtHoldBill->text(), QStringLiteral("B1"));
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

}  // namespace

INSTANTIATE_DB_TEST(SettlementFormTest);
