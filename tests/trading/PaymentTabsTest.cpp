// The transfer and cheque pages of the cash sale and cash purchase through the real form,
// on both engines: they are placed on the two cash kinds only; the transfer amount is
// carried into the payment box with its proposed fee; F9 fills what the other payments
// leave open; a typed cheque takes its names, its kind and its amounts and reaches the
// document value and the cheque box; a stored document paid by cheque, opened again,
// saves a changed text with its amounts as stored.
#include "control/Inkfield.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/trading/CashPayment.h"
#include "documents/trading/PurchaseLines.h"
#include "documents/trading/SalesLines.h"
#include "forms/LineGrid.h"
#include "pages/PaymentRemainder.h"
#include "pages/PaymentTabs.h"
#include "postings/ChequeWriter.h"
#include "postings/TransferWriter.h"
#include "session/MenuRegistry.h"
#include "support/OpenPeriods.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingFixture.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <tuple>

namespace {

using K = TradingKind;
using J = JournalVoucher;

// Drives the payment pages through real widgets and reads the outcome from the widgets, from
// document() and from the tables. SetUp leaves one bank, one branch and one bank book behind, so a
// test can type a code and expect the names that belong to it. The cases that leave typed values
// behind queue an answer before they close the form.
class PaymentTabsTest : public TradingFormTest {
protected:
    void SetUp() override {
        TradingFormTest::SetUp();
        // A fatal failure or a skip inside the base SetUp returns only from that function, so it
        // is checked here; otherwise the inserts would run on a connection that may not be ready.
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', ?)"), {u8("กรุงเทพ")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('B01', ?)"),
                     {u8("สีลม")});
        // K1 points at BBL and B01 and has the type SA. The tests below type K1 alone and expect
        // bank, branch and account type to follow from it.
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                                    "VALUES ('K1', ?, 'SA', 'BBL', 'B01')"),
                     {u8("ออมทรัพย์")});
    }

    // Searches by ancestry, so a widget is found however deeply it is nested in its page. Gives -1
    // when no outer page holds it.
    static int pageOf(TradingDocumentForm* f, QWidget* w) {
        for (int i = 0; i < f->outerTabs->count(); ++i)
            if (f->outerTabs->widget(i)->isAncestorOf(w)) return i;
        return -1;
    }
};

TEST_P(PaymentTabsTest, PagesShowOnTheTwoCashKindsOnly) {
    for (const TradingFormKind& k : tradingFormKinds()) {
        // The loop runs many windows in one test, so the trace names the window in which a check
        // failed.
        SCOPED_TRACE(tradingKind(k.kind).windowName.toStdString());
        TradingDocumentForm* f = open(k.kind);
        ASSERT_TRUE(f);
        // The pointer is null for a kind without payment pages. This is an assertion because the
        // block below relies on the answer and dereferences the pointer.
        ASSERT_EQ(bool(f->paymentTabs), cashpayment::hasPaymentTab(k.kind));
        if (f->paymentTabs) {
            EXPECT_EQ(f->outerTabs->tabText(pageOf(f, f->paymentTabs->txtAmount)).trimmed(), u8("เงินโอน"));
            // The cheque page's caption follows the direction of the money: cheques received for
            // the sale, cheques paid out for the purchase.
            EXPECT_EQ(f->outerTabs->tabText(pageOf(f, f->paymentTabs->grd_Cheque)).trimmed(),
                      k.kind == K::CashSale ? u8("เช็ครับ") : u8("เช็คจ่าย"));
            // The tick box is a member of the form, not of paymentTabs, yet it has to stand on the
            // transfer page.
            EXPECT_EQ(pageOf(f, f->chkPayConvention), pageOf(f, f->paymentTabs->txtAmount));
        }
        f->close();
    }
}

// No product line is typed, so the amount open comes from the two "other" boxes alone, and each
// kind reads them with opposite signs.
TEST_P(PaymentTabsTest, F9FillsTheRestOfTheTransferAndTheFeeIsProposed) {
    // Sale: 30 income - 10 other = 20 left for the transfer. Purchase: 100 other - 30 income = 70.
    // The fee expected is 30 for both amounts.
    const struct {
        K kind;
        const char *other, *income;
        int rest, fee;
    } cases[] = {
        {K::CashSale, "10", "30", 20, 30},       // income is due, other expenses pay
        {K::CashPurchase, "100", "30", 70, 30},  // the other way round
    };
    for (const auto& c : cases) {
        TradingDocumentForm* f = open(c.kind);
        ASSERT_TRUE(f);
        PaymentTabs* p = f->paymentTabs;
        f->txtpay_other->setValue(*Decimal::parse(QString::fromLatin1(c.other)));
        f->txtincome_other->setValue(*Decimal::parse(QString::fromLatin1(c.income)));
        // A fee unlike the expected 30 is entered first, so the later check shows that filling the
        // amount overwrites it and does not merely fill an empty box.
        p->txtAmount_Convention->setValue(15);
        p->txtAmount->setFocus();
        QTest::keyClick(p->txtAmount, Qt::Key_F9);
        EXPECT_EQ(p->txtAmount->Value(), Decimal(c.rest));
        // The amount is entered on the transfer page, but the payment box has to show it too, and
        // document() below must report the same figure.
        EXPECT_EQ(f->txtpay_transfer->Value(), Decimal(c.rest));
        EXPECT_EQ(p->txtAmount_Convention->Value(), Decimal(c.fee));  // the typed 15 replaced
        EXPECT_TRUE(f->IsChanged());
        const TradingDocument d = f->document();
        EXPECT_EQ(d.payTransfer, Decimal(c.rest));
        EXPECT_EQ(d.transferFee, Decimal(c.fee));
        // The tick leaves the fee alone.
        f->chkPayConvention->click();
        EXPECT_EQ(p->txtAmount_Convention->Value(), Decimal(c.fee));
        // Setting the text is enough to start the lookup; no key press or change of focus is
        // needed before the two names are compared.
        p->txtAcc_bookid->setText(QStringLiteral("K1"));
        EXPECT_EQ(p->txtBankName->text(), u8("กรุงเทพ"));
        EXPECT_EQ(p->txtBankBranchName->text(), u8("สีลม"));
        EXPECT_EQ(f->document().transferBookId, QStringLiteral("K1"));
        // The form holds unsaved changes, so closing it asks a question. The answer has to be
        // queued before close() is called.
        answers.push_back(MsgAnswer::No);
        f->close();
    }
}

// The transfer's "<--" stands beside the transfer page's amount and fills it, so that the
// document's transfer is what the payment box shows; the boxes that follow other boxes
// cannot be typed and are grey.
TEST_P(PaymentTabsTest, TheTransferButtonFillsTheAmountTheSaveReads) {
    // The same sums as in the F9 test: 30 - 10 = 20 for the sale and 100 - 30 = 70 for the
    // purchase, this time reached by the button.
    for (const auto& [kind, other, income, rest] :
         {std::tuple{K::CashSale, 10, 30, 20}, std::tuple{K::CashPurchase, 100, 30, 70}}) {
        SCOPED_TRACE(int(kind));
        TradingDocumentForm* f = open(kind);
        ASSERT_TRUE(f);
        PaymentTabs* p = f->paymentTabs;
        // Index 1 is the transfer's button; index 0 fills the cash box.
        QPushButton* button = f->paymentRemainder->cmdAutoPrice[1];
        EXPECT_EQ(pageOf(f, button), pageOf(f, p->txtAmount));
        // Being on the same page is not enough: sharing the parent widget puts the button in the
        // same container as the amount it fills.
        EXPECT_EQ(button->parentWidget(), p->txtAmount->parentWidget());
        f->txtpay_other->setValue(Decimal(other));
        f->txtincome_other->setValue(Decimal(income));
        button->click();
        EXPECT_EQ(p->txtAmount->Value(), Decimal(rest));
        EXPECT_EQ(f->txtpay_transfer->Value(), Decimal(rest));
        EXPECT_EQ(f->document().payTransfer, Decimal(rest));
        // The click also hands the focus to the filled box, so the user can go on typing there.
        EXPECT_EQ(QApplication::focusWidget(), p->txtAmount);
        for (TallyField* locked : {f->txtpay_cheque, f->txtpay_transfer, f->txtTaxvalue_ref}) {
            SCOPED_TRACE(locked->objectName().toStdString());
            EXPECT_TRUE(locked->Locked());
            EXPECT_EQ(locked->palette().color(QPalette::Base), QColor(192, 192, 192));
            // The boxes hold different values by now, the transfer box 20 or 70, so each is
            // compared with its own value from before the key press.
            const Decimal before = locked->Value();
            locked->setFocus();
            QTest::keyClicks(locked, QStringLiteral("5"));
            EXPECT_EQ(locked->Value(), before);
        }
        // The counter-check: the cash box follows no other box and must stay open for typing.
        EXPECT_FALSE(f->txtpay_chash->Locked());
        answers.push_back(MsgAnswer::No);
        f->close();
    }
}

// The bank data enters differently by kind: the sale takes bank and branch codes, the purchase
// only the bank book K1, from which BBL and SA must follow.
TEST_P(PaymentTabsTest, ATypedChequeReachesTheValue) {
    for (K kind : {K::CashSale, K::CashPurchase}) {
        SCOPED_TRACE(int(kind));
        TradingDocumentForm* f = open(kind);
        ASSERT_TRUE(f);
        LineGrid* g = f->paymentTabs->grd_Cheque;
        // Gives the column numbers that belong to the kind, so the checks after the typing can be
        // written once for both grids.
        const cashpayment::ChequeColumns c = cashpayment::chequeColumns(kind);
        if (kind == K::CashSale) {
            g->setValue(1, J::ciBank, QStringLiteral("BBL"));
            g->setValue(1, J::ciBranch, QStringLiteral("B01"));
        } else {
            g->setValue(1, J::coBook, QStringLiteral("K1"));
        }
        g->setValue(1, c.chqno, QStringLiteral("C100"));
        g->setValue(1, c.amount, QVariant::fromValue(Decimal(400)));
        // Makes 600 due in either kind: as other income for the sale, as other payments for the
        // purchase. The opposite box is set to 0.
        f->txtincome_other->setValue(kind == K::CashSale ? 600 : 0);
        f->txtpay_other->setValue(kind == K::CashSale ? 0 : 600);
        // F9 in the used amount: the whole 600 left open.
        f->outerTabs->setCurrentIndex(pageOf(f, g));
        // The F9 below goes to whatever widget has the focus, so the cheque page is brought to the
        // front first and the cell is then entered.
        g->goToRow(1, c.paid);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);

        const TradingDocument d = f->document();
        // first() must not be called on an empty list, so the test stops here if no cheque
        // arrived.
        ASSERT_FALSE(d.cheques.isEmpty());
        const DocumentLine& l = d.cheques.first();
        EXPECT_EQ(l.text(c.chqno), QStringLiteral("C100"));
        EXPECT_EQ(l.text(c.kind), QStringLiteral("N"));
        EXPECT_EQ(l.amount(c.remain), Decimal(400));
        // The fill follows what is due, not the face of the cheque: 600 goes into the used amount
        // while the cheque's 400 still stands in the remaining one.
        EXPECT_EQ(l.amount(c.paid), Decimal(600));
        EXPECT_EQ(l.text(c.bank), QStringLiteral("BBL"));
        if (kind == K::CashPurchase) {
            EXPECT_EQ(l.text(J::coAccType), QStringLiteral("SA"));
        }
        // The cheque box adds up the used amounts, hence 600 and not the cheque's 400.
        EXPECT_EQ(f->txtpay_cheque->Value(), Decimal(600));
        EXPECT_EQ(d.payCheque, Decimal(600));
        EXPECT_FALSE(cashpayment::checkPayments(d, d.cheques));
        answers.push_back(MsgAnswer::No);
        f->close();
    }
}

// A stored cash sale shows its transfer with the fee it was saved with (not the 70 the
// amount would propose), its bank book's bank and branch, and its cheques; nothing changed.
TEST_P(PaymentTabsTest, AStoredDocumentShowsItsTransferAndCheques) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name) VALUES ('P01', '01', 'A')"));
    // The sale row carries the payment totals itself; the transfer and cheque details are stored
    // separately below with matching figures, 50000 and 250.
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_salecash (docno, docdate, personid, pay_transfer, pay_cheque) "
                                "VALUES ('X1', ?, 'P01', 50000, 250)"),
                 {QDate(2024, 2, 1)});
    // Only the number is set: this document is never saved and merely supplies the posting source
    // that ties the two rows to X1.
    TradingDocument d;
    d.docno = QStringLiteral("X1");
    postings::TransferRow t;
    t.bankBook = QStringLiteral("K1");
    t.amount = 50000;
    t.fee = 25;
    postings::ChequeRow q;
    q.bankid = QStringLiteral("BBL");
    q.bankBranchid = QStringLiteral("B01");
    q.chqno = QStringLiteral("Q9");
    // Face value and used amount differ on purpose: the cheque box must show the 250 used, not the
    // 300.
    q.amount = 300;
    q.payment = 250;
    conn.BeginTrans();
    postings::TransferWriter(conn).write(d.postingSource(), {t});
    postings::ChequeWriter(conn).write(d.postingSource(), {q});
    conn.CommitTrans();

    TradingDocumentForm* f = open(K::CashSale);
    ASSERT_TRUE(f);
    f->cmdFirst->click();
    PaymentTabs* p = f->paymentTabs;
    EXPECT_EQ(p->txtAmount->Value(), Decimal(50000));
    EXPECT_EQ(f->txtpay_transfer->Value(), Decimal(50000));
    EXPECT_EQ(p->txtAmount_Convention->Value(), Decimal(25));
    EXPECT_EQ(p->txtBankName->text(), u8("กรุงเทพ"));
    const DocumentLines cheques = p->grd_Cheque->lines();
    ASSERT_FALSE(cheques.isEmpty());
    EXPECT_EQ(cheques.first().text(J::ciChqno), QStringLiteral("Q9"));
    // The stored cheque holds only the branch code B01, so the name has to be looked up while
    // loading.
    EXPECT_EQ(cheques.first().text(J::ciBranchName), u8("สีลม"));
    EXPECT_EQ(f->txtpay_cheque->Value(), Decimal(250));
    // Filling the widgets from storage must not count as an edit, and so close() needs no queued
    // answer.
    EXPECT_FALSE(f->IsChanged());
    f->close();
}

// A cash sale and a cash purchase paid partly by cheque, typed and saved through the
// window and opened again in a new one, show the cheque in the cheque box; a changed
// description alone saves, the amounts, the cheque and the transfer stored as they were.
TEST_P(PaymentTabsTest, AStoredChequeDocumentSavesAChangedText) {
    openPeriods(conn);
    tradingtest::addSalesMasters(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name) VALUES ('C2', '01', 'Two')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, prefixid, name) VALUES ('V1', '01', 'Vendor')"));
    // Gives purchases the default store S1; further down only the sale types a store in its line.
    conn.Execute(QStringLiteral("UPDATE tb_pur_constant SET storeini = 1, storedefault = 'S1'"));
    // Types into the cheque grid with real keys. Events are processed after the move so the cell
    // is ready, the focus widget is asked for anew at each character in case the focus moves while
    // typing, and Return ends the entry.
    const auto typeCell = [](LineGrid* g, int row, int column, const QString& text) {
        g->goToRow(row, column);
        QApplication::processEvents();
        for (const QChar ch : text) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    };
    for (K kind : {K::CashSale, K::CashPurchase}) {
        const TradingKindRow& k = tradingKind(kind);
        SCOPED_TRACE(k.table.toStdString());
        const bool in = kind == K::CashSale;
        const QString inout = in ? QStringLiteral("I") : QStringLiteral("O");
        // A snapshot of the document's amounts and its cheques, taken before and after the second
        // save. The description is not among the columns, so the snapshots can be equal although
        // the text changed.
        const auto stored = [&] {
            return rowsOf(QStringLiteral("SELECT docno, afterdiscount, basevat, amountvat, pay_chash, pay_cheque, "
                                         "pay_transfer, pay_other, pay_psd, income_other FROM %1")
                              .arg(k.table)) +
                   rowsOf(QStringLiteral("SELECT docno, chqno, amount, chqpayment FROM tb_chq_chequetrans WHERE "
                                         "inout = ? ORDER BY rowitem"),
                          {inout});
        };
        TradingDocumentForm* f = open(kind);
        ASSERT_TRUE(f);
        // Kept from before the save, to recognise the document in the cheque table and in the
        // second window.
        const QString number = f->txtDocno->text();
        f->cboVatType->setCurrentIndex(0);
        f->txtvatrate->setValue(Decimal(7));
        type(f->txtPersonid, in ? QStringLiteral("C2") : QStringLiteral("V1"));
        type(f->txtTaxno, QStringLiteral("INV-1"));
        tradingtest::typeCell(f->lineGrid, 1, in ? int(salesline::ProductCode) : int(purchaseline::ProductCode),
                              QStringLiteral("P1"));
        if (in) tradingtest::typeCell(f->lineGrid, 1, salesline::Store, QStringLiteral("S1"));
        tradingtest::typeCell(f->lineGrid, 1, in ? int(salesline::Quantity) : int(purchaseline::Quantity),
                              QStringLiteral("1"));
        tradingtest::typeCell(f->lineGrid, 1, in ? int(salesline::Price) : int(purchaseline::Price),
                              QStringLiteral("100"));
        // One piece at 100 with 7 % added on top gives 107; the cash remainder below depends on
        // it.
        ASSERT_EQ(f->txtGrandTotal->Value(), Decimal(107));
        f->chkPostGL->setChecked(false);
        LineGrid* g = f->paymentTabs->grd_Cheque;
        f->outerTabs->setCurrentIndex(pageOf(f, g));
        if (in) {
            typeCell(g, 1, J::ciBank, QStringLiteral("BBL"));
            typeCell(g, 1, J::ciBranch, QStringLiteral("B01"));  // a new cheque: its kind "N"
        } else {
            typeCell(g, 1, J::coBook, QStringLiteral("K1"));
        }
        const cashpayment::ChequeColumns c = cashpayment::chequeColumns(kind);
        typeCell(g, 1, c.chqno, QStringLiteral("0100"));
        typeCell(g, 1, c.amount, QStringLiteral("100"));
        // Only the cheque's amount was typed; the used amount follows it, which brings 100 into
        // the cheque box.
        ASSERT_EQ(f->txtpay_cheque->Value(), Decimal(100));
        f->paymentRemainder->cmdAutoPrice[0]->click();
        // 107 - 100 by cheque leaves 7 in cash.
        ASSERT_EQ(f->txtpay_chash->Value(), Decimal(7));
        f->cmdSave->click();
        ASSERT_TRUE(shown.empty()) << shownList();
        ASSERT_TRUE(errors.isEmpty()) << noErrors();
        const QStringList before = stored();
        // The cast gives the text "100" on both engines, however each of them prints a decimal
        // column.
        ASSERT_EQ(rowsOf(QStringLiteral("SELECT CAST(pay_cheque AS INTEGER) FROM %1").arg(k.table)),
                  QStringList{"100"});
        // The cheque number keeps its leading zero, so it has to travel as text all the way.
        ASSERT_EQ(rowsOf(QStringLiteral("SELECT docno, chqno, CAST(chqpayment AS INTEGER) FROM tb_chq_chequetrans "
                                        "WHERE inout = ?"),
                         {inout}),
                  QStringList{number + QStringLiteral("|0100|100")});

        // A new window on the stored document.
        f = open(kind);
        f->cmdFirst->click();
        ASSERT_EQ(f->txtDocno->text(), number);
        // The grid belongs to a window, so the pointer is fetched again for the new one.
        g = f->paymentTabs->grd_Cheque;
        EXPECT_EQ(g->lines().value(0).amount(c.paid), Decimal(100));
        EXPECT_EQ(f->txtpay_cheque->Value(), Decimal(100));
        EXPECT_EQ(f->txtpay_chash->Value(), Decimal(7));
        EXPECT_FALSE(f->IsChanged());
        type(f->txtDescription, QStringLiteral("changed"));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM %1").arg(k.table)), QStringList{"changed"});
        EXPECT_EQ(stored(), before);
        // An answer is queued only if the close will ask for one.
        if (f->IsChanged()) answers.push_back(MsgAnswer::No);
        f->close();
        // These lists outlive the loop pass. Leftovers from the sale would fail the purchase's
        // checks for empty lists or answer a question meant for something else.
        shown.clear();
        errors.clear();
        answers.clear();
    }
}

// Parameterised tests run only once they are instantiated; this line supplies the database
// engines.
INSTANTIATE_DB_TEST(PaymentTabsTest);

}  // namespace
