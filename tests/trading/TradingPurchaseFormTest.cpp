// The purchase documents' lines on their one form, through the real widgets on both
// engines: a product code typed fills the line at price 0 with the default store, typed
// quantities and prices reach the totals, the row tools and the percent discount key
// refigure them, the last prices are the supplier's purchases, and the cash purchase's
// "<--" fills the cash with what is left open; each kind saves, shows, changes and deletes
// through the form with its postings.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "db/DbValue.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/trading/PurchaseLines.h"
#include "documents/trading/TradingVoucher.h"
#include "forms/LineGrid.h"
#include "pages/LedgerTab.h"
#include "pages/PaymentRemainder.h"
#include "pages/PaymentTabs.h"
#include "popups/frm_Sys_Lastprice.h"
#include "support/ModalAnswers.h"
#include "support/OpenPeriods.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingFixture.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingTotalsPanel.h"
#include "widgets/Matrixpad.h"
#include "widgets/QuerySource.h"
#include "widgets/TallyField.h"
#include "widgets/frmSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using K = TradingKind;
using namespace purchaseline;

// The text has to be a well-formed decimal, as the parse result is dereferenced without a test for
// failure. Expected values are written as text so that 2.21 is compared as exactly that, with no
// binary floating point in between.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

}  // namespace

// Fixture for the purchase kinds. The base class supplies the form helpers and the records the
// tests share: `answers` queues replies to questions, `shown` collects messages and `errors`
// collects failures. A test clears `shown` just before the click it wants to judge, so earlier
// messages do not count.
class TradingPurchaseFormTest : public TradingFormTest {
protected:
    void SetUp() override {
        TradingFormTest::SetUp();
        // A fatal assertion in the base SetUp, or a skip, only returns from that function and
        // control comes back here. Without this check the statements below would run on a
        // connection that may not have been set up.
        if (HasFatalFailure() || IsSkipped()) return;
        tradingtest::addSalesMasters(conn);
        // V1 is the one supplier these tests use. The seeded purchases, orders and invoices carry
        // the same id, so a typed V1 matches them.
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, prefixid, name) VALUES ('V1', '01', 'Vendor')"));
        // New purchase lines take store S1.
        conn.Execute(QStringLiteral("UPDATE tb_pur_constant SET storeini = 1, storedefault = 'S1'"));
    }

    void TearDown() override {
        // The flag is a global that outlives the fixture, and the voucher test turns it on. It is
        // put back even when that test fails, so later tests start with real-time posting off.
        gbGlRealTime = false;
        TradingFormTest::TearDown();
    }

    // Rows count from 1 as in the grid, while the list counts from 0. A row beyond the end gives a
    // default-constructed line, so a missing line shows up as a failed comparison and not as an
    // out-of-range access.
    DocumentLine line(TradingDocumentForm* f, int row) { return f->lineGrid->lines().value(row - 1); }
};

// One long sequence repeated for four kinds: every figure after a step builds on the state the
// earlier steps left, so inserting or reordering an edit changes the expected values below it. The
// sums are the same for each kind; only the cash purchase goes on to the payment part.
TEST_P(TradingPurchaseFormTest, TypedLinesFillAndReachTheTotals) {
    for (const K kind : {K::CashPurchase, K::CreditPurchase, K::PurchaseReturn, K::PurchaseIncrease}) {
        const TradingKindRow& k = tradingKind(kind);
        SCOPED_TRACE(k.table.toStdString());
        TradingDocumentForm* f = open(kind);
        ASSERT_NE(f->lineGrid, nullptr);
        // The form's own member names must alias the widgets inside the grid and totals panel. If
        // they were separate widgets, values set through the form would not reach the ones that
        // calculate.
        EXPECT_EQ(f->Matrixpad1, f->lineGrid);
        EXPECT_EQ(f->txttotal, f->totalsPanel->txttotal);
        EXPECT_EQ(f->cboVatType, f->totalsPanel->cboVatType);
        EXPECT_EQ(f->lineGrid->options().side, Side::Purchase);
        EXPECT_EQ(f->paymentRemainder != nullptr, kind == K::CashPurchase);
        // The grid has to live inside the form's window and not be a top-level window of its own.
        EXPECT_EQ(f->Matrixpad1->window(), f->window());

        f->cboVatType->setCurrentIndex(0);  // VAT on top
        f->txtvatrate->setValue(Decimal(7));
        type(f->txtPersonid, QStringLiteral("V1"));
        // Typed in lower case on purpose: the line must end up with the stored code P1, not the
        // text as typed.
        typeCell(f, 1, ProductCode, QStringLiteral("p1"));
        const DocumentLine filled = line(f, 1);
        EXPECT_EQ(filled.text(ProductCode), QStringLiteral("P1"));
        EXPECT_EQ(filled.text(Name), QStringLiteral("สินค้า หนึ่ง"));
        EXPECT_EQ(filled.text(VatMark), QStringLiteral("V"));
        EXPECT_EQ(filled.text(Unit), QStringLiteral("U1"));
        EXPECT_EQ(filled.text(Store), QStringLiteral("S1"));
        EXPECT_EQ(filled.amount(Price), Decimal());  // no sales level price on a purchase
        EXPECT_EQ(f->lineGrid->txtStoreName->text(), QStringLiteral("คลังหลัก"));

        typeCell(f, 1, Quantity, QStringLiteral("3"));
        typeCell(f, 1, Price, QStringLiteral("10.5"));
        typeCell(f, 2, ProductCode, QStringLiteral("P2"));
        typeCell(f, 2, Quantity, QStringLiteral("2"));
        typeCell(f, 2, Price, QStringLiteral("50"));
        EXPECT_EQ(line(f, 1).amount(Amount), dec("31.5"));
        typeCell(f, 1, ProductCode, QStringLiteral("P1"));  // the same code again: the line stays
        EXPECT_EQ(line(f, 1).amount(Quantity), dec("3"));
        EXPECT_EQ(f->txttotal->Value(), dec("131.5"));
        EXPECT_EQ(f->txtAmountvat->Value(), dec("2.21"));  // 7% of 31.50 is 2.205: to the satang
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("133.71"));
        EXPECT_TRUE(f->IsChanged());

        // F9 in the discount: 10 taken as a percent of 2 x 50 once the user agrees.
        answers = {MsgAnswer::Yes};
        f->lineGrid->Matrixpad1->goToRow(2, Discount);
        // Moving to the cell changes the focus. Pending events are run first so that the keys
        // below, which go to whichever widget has the focus, land in the discount cell.
        QApplication::processEvents();
        for (const QChar ch : QStringLiteral("10")) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        EXPECT_EQ(line(f, 2).amount(Discount), dec("10"));
        EXPECT_EQ(line(f, 2).amount(Amount), dec("90"));
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("123.71"));

        // A discount typed as an amount stays when the lines change.
        f->txtdiscount->setFocus();
        f->txtdiscount->setValue(dec("1.5"));
        typeCell(f, 1, Quantity, QStringLiteral("4"));  // 42 + 90, 1.50 off, 0.48 of it on line 1
        EXPECT_EQ(f->txtdiscount->Value(), dec("1.5"));
        EXPECT_EQ(f->txtafterdiscount->Value(), dec("130.5"));
        EXPECT_EQ(f->txtAmountvat->Value(), dec("2.91"));  // 7% of 41.52
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("133.41"));

        // Row tools: the totals follow each tool that changes the lines.
        LineGrid* g = f->lineGrid->Matrixpad1;
        g->goToRow(1, Quantity);
        // Copying alone must leave the total at 42 + 90 = 132. The paste into empty row 3 adds
        // another 42 for 174, and deleting that row takes it off again.
        g->cmdCopyRow->click();
        EXPECT_EQ(f->txttotal->Value(), dec("132"));
        g->goToRow(3, Quantity);
        g->cmdPasteRow->click();
        EXPECT_EQ(line(f, 3).text(ProductCode), QStringLiteral("P1"));
        EXPECT_EQ(f->txttotal->Value(), dec("174"));
        g->goToRow(3, Quantity);
        g->cmdDelRow->click();
        EXPECT_EQ(f->txttotal->Value(), dec("132"));
        g->goToRow(2, Quantity);
        g->cmdDeletText->click();
        EXPECT_EQ(f->txttotal->Value(), dec("42"));
        EXPECT_EQ(f->txtGrandTotal->Value(), dec("43.34"));  // 40.50 + 7% of 40.50 = 2.84 (rounded from 2.835)

        // The value read back carries the totals and the line's share of the VAT.
        const TradingDocument d = f->document();
        EXPECT_EQ(d.amountvat, dec("2.84"));
        EXPECT_EQ(d.discount, dec("1.5"));
        ASSERT_GE(d.lines.size(), 1);
        EXPECT_EQ(d.lines[0].amount(LineVat), dec("2.84"));

        // The cash purchase: cash = other expenses + grand total - other income - withholding.
        if (f->paymentRemainder) {
            f->txtpay_other->setValue(dec("5"));
            f->txtincome_other->setValue(dec("1"));
            f->txtpay_psd->setValue(dec("0.5"));
            f->paymentRemainder->cmdAutoPrice[0]->click();
            EXPECT_EQ(f->txtpay_chash->Value(), dec("46.84"));
        }
    }
    // Checked once after the loop, so it covers all four kinds together.
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The purchase options decide whether the item text and the line amount may be typed; a
// typed amount stands until the quantity, price or discount changes again.
TEST_P(TradingPurchaseFormTest, ThePurchaseOptionsOpenTheTextAndTheAmount) {
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open);
        // The options are written before the form is opened, and each pass opens a new form, so
        // the grid's descriptor is checked against the values just stored.
        conn.Execute(QStringLiteral("UPDATE tb_pur_constant SET editproductname = ?, editprice = ?"),
                     {int(open), int(open)});
        // The loop's bool `open` hides the fixture's method of that name, hence `this->`.
        TradingDocumentForm* f = this->open(K::PurchaseReturn);
        const LineDescriptor& d = f->lineGrid->Matrixpad1->descriptor();
        EXPECT_EQ(d.columns[Name].editable, open);
        EXPECT_EQ(d.columns[Amount].editable, open);
        EXPECT_FALSE(d.columns[VatMark].editable);
        typeCell(f, 1, ProductCode, QStringLiteral("P1"));
        typeCell(f, 1, Quantity, QStringLiteral("2"));
        typeCell(f, 1, Price, QStringLiteral("10"));
        // The quantity and price give 2 x 10 = 20. With the amount column open the typed 25
        // replaces it; with the column closed the typing must leave 20 standing.
        typeCell(f, 1, Amount, QStringLiteral("25"));
        EXPECT_EQ(line(f, 1).amount(Amount), Decimal(open ? 25 : 20));
        EXPECT_EQ(f->txttotal->Value(), Decimal(open ? 25 : 20));
        // A new price refigures the line in both passes: 2 x 11 = 22, even where 25 had been typed
        // over the amount.
        typeCell(f, 1, Price, QStringLiteral("11"));
        EXPECT_EQ(f->txttotal->Value(), Decimal(22));
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The last prices of a purchase line are the supplier's purchases of the product, not sales.
TEST_P(TradingPurchaseFormTest, LastPricesAreTheSuppliersPurchases) {
    // The purchase and the sale below share the person id, product, unit and date. They differ in
    // document kind, number and price, so a lookup that read the sales tables would list SD-OLD as
    // well.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_pur_purchase_debit (docno, docdate, personid) VALUES ('PD-OLD', ?, 'V1')"),
        {QDate(2024, 3, 1)});
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_pur_purchase_debit_sub (docno, productid, productname, unit, quantity, "
        "priceperunit, discount, total, rowitem) VALUES ('PD-OLD', 'P1', 'x', 'U1', 1, 12.34, 0, 12.34, 1)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docdate, personid) VALUES ('SD-OLD', ?, 'V1')"),
                 {QDate(2024, 3, 1)});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sal_saledebit_sub (docno, productid, productname, unit, quantity, priceperunit, "
                       "discount, total, rowitem) VALUES ('SD-OLD', 'P1', 'x', 'U1', 1, 99, 0, 99, 1)"));
    TradingDocumentForm* f = open(K::CreditPurchase);
    // The supplier goes in before the product, since the price list depends on both.
    type(f->txtPersonid, QStringLiteral("V1"));
    typeCell(f, 1, ProductCode, QStringLiteral("P1"));
    QStringList listed;
    {
        // The answer is scoped to this block and handles the price window opened by the click
        // inside it. It copies the cells and then rejects, so the window closes without a price
        // being taken. `listed` is declared outside because it is read after the block ends.
        const WindowAnswer<frm_Sys_Lastprice> prices([&listed](frm_Sys_Lastprice& w) {
            // Reading starts at row 1, so row 0 of the grid is left out.
            for (int r = 1; r < w.Matrixpad1->Rows(); ++r)
                for (int c = 0; c < w.Matrixpad1->Cols(); ++c) listed << w.Matrixpad1->TextMatrix(r, c);
            w.reject();
        });
        f->lineGrid->cmdLastPrice->click();
    }
    EXPECT_TRUE(listed.contains(QStringLiteral("PD-OLD"))) << listed.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("SD-OLD")));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// In real time a credit purchase's voucher follows its lines and its product type: goods
// and services post by their own patterns.
TEST_P(TradingPurchaseFormTest, TheVoucherFollowsTheLinesAndTheProductType) {
    // Turned on before the form is opened, so the form works in real-time mode from the start;
    // TearDown switches it off again.
    gbGlRealTime = true;
    conn.Execute(QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00000'"));
    // Every row of the goods pattern names an account of its own, and so does the services one.
    for (const char* id : {"$PUR02", "$PUR03"}) {
        const QString pattern = QString::fromLatin1(id);
        // The existing rows are removed first, so a proposal from either pattern can only use the
        // accounts planted below.
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = ?"), {pattern});
        // Account names come from the pattern id without its first character plus the row count:
        // $PUR02 gives PUR021 to PUR0210 and $PUR03 gives PUR031 to PUR0310. The two sets share no
        // name, so the vouchers differ even when their amounts are equal.
        for (int i = 1; i <= 10; ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno, drcr) "
                                        "VALUES (?, ?, ?, 'D')"),
                         {pattern, i * 10, pattern.mid(1) + QString::number(i)});
    }
    // Turns a voucher into comparable text, one entry of account, debit and credit per line. Lines
    // with no account and zero on both sides are dropped, so blank rows in the ledger tab do not
    // make it differ from the proposal.
    const auto accounts = [](const postings::VoucherLines& lines) {
        QStringList out;
        for (const auto& l : lines)
            if (!l.accno.isEmpty() || !l.debit.isZero() || !l.credit.isZero())
                out << QStringLiteral("%1 %2 %3").arg(l.accno, l.debit.toString(2), l.credit.toString(2));
        return out;
    };
    // Works out the voucher directly from the form's current document, giving a reference that is
    // independent of what the ledger tab displays. No proposal becomes an empty list.
    const auto proposal = [&](TradingDocumentForm* f) {
        const auto p = proposedVoucher(conn, f->document());
        return p ? accounts(p->lines) : QStringList();
    };
    TradingDocumentForm* f = open(K::CreditPurchase);
    f->cboProductType->setCurrentIndex(0);
    type(f->txtPersonid, QStringLiteral("V1"));
    typeCell(f, 1, ProductCode, QStringLiteral("P1"));
    typeCell(f, 1, Quantity, QStringLiteral("2"));
    typeCell(f, 1, Price, QStringLiteral("10"));
    const QStringList goods = proposal(f);
    // Guards the comparison that follows: two empty lists would also be equal.
    EXPECT_FALSE(goods.isEmpty());
    EXPECT_EQ(accounts(f->ledgerTab->entry().lines), goods);

    // Only the product type changes here. The lines and amounts stay, so a different voucher must
    // come from the other pattern, and the ledger tab has to follow without any further edit.
    f->cboProductType->setCurrentIndex(1);
    const QStringList services = proposal(f);
    EXPECT_NE(services, goods);
    EXPECT_EQ(accounts(f->ledgerTab->entry().lines), services);
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Takes each kind through its whole life on one form: save, show again, change, save in place,
// delete. After each write the header, line, cheque, transfer, tax, stock and payable tables are
// compared with one expected list. The kinds share a database, so each pass relies on the previous
// one having deleted everything it saved.
TEST_P(TradingPurchaseFormTest, EachPurchaseKindSavesChangesAndDeletesThroughTheForm) {
    openPeriods(conn);
    // The bank and bank book that the cash purchase's cheque and transfer refer to.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'bangkok')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                       "VALUES ('K1', 'saving', 'SA', 'BBL', '')"));
    // The invoice the notes correct.
    conn.Execute(QStringLiteral("INSERT INTO tb_pur_purchase_debit (docno, docdate, taxno, personid, afterdiscount) "
                                "VALUES ('ZZZ', ?, 'ORG-1', 'V1', 1400)"),
                 {QDate(2024, 1, 5)});
    const struct {
        K kind;
        bool debt;          // a payable row
        const char* stock;  // the movement's sign
        const char* tax;    // the tax row's effect
    } cases[] = {
        {K::CashPurchase, false, "+", "+"},
        {K::CreditPurchase, true, "+", "+"},
        {K::PurchaseReturn, true, "-", "-"},
        {K::PurchaseIncrease, true, "+", "+"},
    };
    for (const auto& c : cases) {
        const TradingKindRow& k = tradingKind(c.kind);
        SCOPED_TRACE(k.table.toStdString());
        TradingDocumentForm* f = open(c.kind);
        ASSERT_TRUE(f);
        // Read before saving, because the form moves on to a fresh number afterwards and the
        // stored rows are checked against this one.
        const QString number = f->txtDocno->text();
        f->cboVatType->setCurrentIndex(0);
        f->txtvatrate->setValue(Decimal(7));
        type(f->txtPersonid, QStringLiteral("V1"));
        type(f->txtTaxno, QStringLiteral("INV-") + k.stockType);
        // Only kinds with adjustment terms refer back to an earlier tax invoice.
        if (k.terms == TradingTerms::Adjustment) type(f->txttaxno_ref, QStringLiteral("ORG-1"));
        typeCell(f, 1, ProductCode, QStringLiteral("P1"));
        typeCell(f, 1, Quantity, QStringLiteral("2"));
        typeCell(f, 1, Price, QStringLiteral("100"));
        // 2 x 100 plus 7 percent is 214. This is an ASSERT because the payment split below depends
        // on it.
        ASSERT_EQ(f->txtGrandTotal->Value(), Decimal(214));
        f->chkPostGL->setChecked(false);
        // The cash purchase is paid three ways: a cheque of 100, a transfer of 50 from book K1,
        // and the remainder in cash, 214 - 100 - 50 = 64. This makes the save write a cheque row
        // and a transfer row too.
        if (c.kind == K::CashPurchase) {
            PaymentTabs* p = f->paymentTabs;
            LineGrid* g = p->grd_Cheque;
            g->setValue(1, JournalVoucher::coBook, QStringLiteral("K1"));
            g->setValue(1, JournalVoucher::coBank, QStringLiteral("BBL"));
            g->setValue(1, JournalVoucher::coChqno, QStringLiteral("Q1"));
            g->setValue(1, JournalVoucher::coAmount, QVariant::fromValue(Decimal(100)));
            g->setValue(1, JournalVoucher::coPaid, QVariant::fromValue(Decimal(100)));
            p->txtAcc_bookid->setText(QStringLiteral("K1"));
            p->txtAmount->setValue(Decimal(50));
            p->txtAmount_Convention->setValue(Decimal(0));
            f->paymentRemainder->cmdAutoPrice[0]->click();
            ASSERT_EQ(f->txtpay_chash->Value(), Decimal(64));
        }

        shown.clear();
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        // A successful save leaves the form on a new, empty document.
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_NE(f->txtDocno->text(), number);  // the series moved on
        // Reads the tables in a fixed order, which the expected list has to follow. Apart from the
        // ZZZ exclusion nothing is filtered by document, so a stray, doubled or left-over row also
        // fails the comparison.
        const auto rows = [&] {
            QStringList out;
            out << rowsOf(
                QStringLiteral("SELECT docno, personid, taxno, description FROM %1 WHERE docno <> 'ZZZ'").arg(k.table));
            // The cast gives the quantity as a plain whole number, so both engines yield the same
            // text, such as 2.
            out << rowsOf(QStringLiteral("SELECT docno, productid, CAST(quantity AS INTEGER), rowitem FROM %1")
                              .arg(k.lineTable()));
            out << rowsOf(
                QStringLiteral("SELECT docno, apprecord, doctype, chqno, personid, inout FROM tb_chq_chequetrans"));
            out << rowsOf(QStringLiteral(
                "SELECT docno_ref, apprecord, doctype, acc_bookid, flagstatus FROM tb_Sys_TransferMoney"));
            out << rowsOf(QStringLiteral("SELECT docno_ref, doctype, taxno, effact_tax, statustax FROM tb_vat_doctax"));
            out << rowsOf(QStringLiteral("SELECT docno, doctype, effactstock FROM tb_ic_warehouse"));
            // Both payable tables are read although a document with a debt is expected in just one
            // of them; a second row in the other would show.
            for (const char* debt : {"tb_ap_createap", "tb_ap_adjustap"})
                out << rowsOf(QStringLiteral("SELECT docno, apprecord, doc_effact FROM %1").arg(QLatin1String(debt)));
            return out;
        };
        // The header entry ends in a bar because the description is still empty. These two entries
        // must stay first, since the change step edits them by index.
        QStringList expected{number + QStringLiteral("|V1|INV-%1|").arg(k.stockType),
                             number + QStringLiteral("|P1|2|1")};
        if (c.kind == K::CashPurchase)
            expected << number + QStringLiteral("|PUR|PC|Q1|V1|O") << number + QStringLiteral("|PUR|PC|K1|-");
        expected << number + QStringLiteral("|%1|INV-%1|%2|P").arg(k.stockType, QLatin1String(c.tax))
                 << number + QStringLiteral("|%1|%2").arg(k.stockType, QLatin1String(c.stock));
        if (c.debt) expected << number + QStringLiteral("|PUR|") + k.debtSign;
        EXPECT_EQ(rows(), expected);

        // Shown again: the lines and the payment come back; changed and saved in place.
        f->cmdRefresh->click();
        ASSERT_EQ(f->txtDocno->text(), number);
        EXPECT_EQ(line(f, 1).text(ProductCode), QStringLiteral("P1"));
        EXPECT_EQ(f->txtGrandTotal->Value(), Decimal(214));
        if (c.kind == K::CashPurchase) {
            EXPECT_EQ(f->txtpay_chash->Value(), Decimal(64));
        }
        f->txtDescription->clear();
        type(f->txtDescription, QStringLiteral("changed"));
        // Into the grid first: entering it starts on the row's product code.
        f->lineGrid->Matrixpad1->setFocus();
        QApplication::processEvents();
        // Three at 100 plus VAT come to 321, so the cash of 64 no longer fits. The button below
        // refigures it to 321 - 150 = 171.
        typeCell(f, 1, Quantity, QStringLiteral("3"));
        if (c.kind == K::CashPurchase) f->paymentRemainder->cmdAutoPrice[0]->click();
        shown.clear();
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        // Only the description and the quantity differ. All other rows must still be there exactly
        // once, so a second save has to replace the postings and not add to them.
        expected[0] += QStringLiteral("changed");
        expected[1] = number + QStringLiteral("|P1|3|1");
        EXPECT_EQ(rows(), expected);

        f->cmdRefresh->click();
        ASSERT_EQ(f->txtDocno->text(), number);
        // Deleting asks for confirmation, and the reply has to be queued before the click.
        answers = {MsgAnswer::Yes};
        f->cmdDelete->click();
        // Postings must go along with the document. This also clears the tables for the next kind.
        EXPECT_TRUE(rows().isEmpty()) << rows().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        f->close();
    }
}

// An order gives every line still open, however many, with its supplier and terms (its
// button tells it shows the order's lines); a blank or unknown order is told. A note takes
// the supplier's tax invoice's lines and value.
TEST_P(TradingPurchaseFormTest, RetrievalTakesEveryOpenOrderLineAndTheInvoicesLines) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_pur_purchase_sheet (docno, personid, credit_term, product_type, vattype, "
                       "vatrate, discount, discount_percent, iscancel, use_yn) VALUES ('PO1', 'V1', 30, 0, 0, 7, 0, "
                       "0, 0, 'Y')"));
    // 120 lines of one unit at 10, all of the same product, enough to reveal a limit on how many
    // lines are taken over.
    for (int r = 1; r <= 120; ++r)
        conn.Execute(QStringLiteral("INSERT INTO tb_pur_purchase_sheet_sub (docno, productid, productname, vattype, "
                                    "unit, quantity, priceperunit, discount, rowitem) VALUES ('PO1', 'P1', 'one', "
                                    "'V', 'U1', 1, 10, 0, ?)"),
                     {r});
    // D1 plays two parts: through docno_po it has received 5 units of PO1, and through tax number
    // TX1 it is the invoice the note retrieves at the end.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_pur_purchase_debit (docno, taxno, docno_po, personid, product_type, vattype, "
                       "vatrate, discount, discount_percent, afterdiscount, basevat, amountvat) VALUES ('D1', 'TX1', "
                       "'PO1', 'V1', 0, 0, 7, 0, 0, 50, 50, 3.5)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_pur_purchase_debit_sub (docno, productid, productname, vattype, storeid, "
                       "quantity, priceperunit, discount, total, vat, unit, rowitem) VALUES ('D1', 'P1', 'one', 'V', "
                       "'S1', 5, 10, 0, 50, 3.5, 'U1', 1)"));

    TradingDocumentForm* f = open(K::CreditPurchase);
    ASSERT_NE(f->lineGrid, nullptr);
    EXPECT_EQ(f->cmdRetrieve_po->toolTip(), QString::fromUtf8("แสดงรายการใบสั่งซื้อ"));
    // An empty number and an unknown one each give their own message, and neither may put a line
    // into the grid.
    for (const auto& [typed, message] : {std::pair{"", "โปรดระบุเลขที่ใบสั่งซื้อ.."}, {"PO9", "ไม่พบ ใบสั่งซื้อ [PO9]"}}) {
        f->txtDocno_Po->setText(QString::fromUtf8(typed));
        shown.clear();
        f->cmdRetrieve_po->click();
        EXPECT_EQ(shownTexts(), QStringList{QString::fromUtf8(message)});
        EXPECT_TRUE(f->lineGrid->lines().isEmpty() || line(f, 1).text(Name).isEmpty());
    }
    f->txtDocno_Po->setText(QStringLiteral("PO1"));
    shown.clear();
    f->cmdRetrieve_po->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    // Lines are counted by name because the grid's list may hold blank rows as well. The document
    // read back further down must hold the 115 real lines and nothing more.
    int openLines = 0;
    for (const DocumentLine& l : f->lineGrid->lines())
        if (!l.text(Name).trimmed().isEmpty()) ++openLines;
    EXPECT_EQ(openLines, 115);  // 120 ordered, 5 received by D1
    EXPECT_EQ(f->txtPersonid->Text(), QStringLiteral("V1"));
    EXPECT_EQ(f->txtcredit_term->Value(), Decimal(30));
    // 115 open lines of 1 x 10.
    EXPECT_EQ(f->txttotal->Value(), Decimal(1150));
    // The seeded order lines name no store, so S1 here is the default set in SetUp.
    EXPECT_EQ(line(f, 1).text(Store), QStringLiteral("S1"));
    EXPECT_EQ(f->document().lines.size(), 115);
    // The retrieved lines were never saved, so No is queued in case closing asks about them.
    answers = {MsgAnswer::No};
    f->close();

    TradingDocumentForm* note = open(K::PurchaseReturn);
    // Lower case again: the invoice is stored as TX1 and must still be found.
    type(note->txttaxno_ref, QStringLiteral("tx1"));
    shown.clear();
    note->cmdRetrieve_tax->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    ASSERT_GE(note->lineGrid->lines().size(), 1);
    EXPECT_EQ(line(note, 1).amount(Quantity), Decimal(5));
    EXPECT_EQ(line(note, 1).text(Store), QStringLiteral("S1"));
    EXPECT_EQ(note->txtPersonid->Text(), QStringLiteral("V1"));
    // The invoice's value before VAT, 50, without the 3.5 of tax.
    EXPECT_EQ(note->txtTaxvalue_ref->Value(), Decimal(50));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// GoogleTest pairs parameters with tests when the program starts, so the test defined below this
// line is run on the engines too.
INSTANTIATE_DB_TEST(TradingPurchaseFormTest);

// F7 in the purchase-order box of a cash or credit purchase lists the orders not cancelled
// with something open and fills the box with the pick; a sale's order box is plain text.
TEST_P(TradingPurchaseFormTest, F7InTheOrderBoxFindsTheOpenOrders) {
    ScopedAnswers answering;
    // The two orders have the same supplier and, below, the same line with nothing received. The
    // cancel flag, 1 on PO2, is all that sets them apart, so it alone explains PO2's absence from
    // the list.
    for (const char* order : {"PO1", "PO2"})
        conn.Execute(
            QStringLiteral("INSERT INTO tb_pur_purchase_sheet (docno, personid, iscancel, use_yn) VALUES (?, 'V1', "
                           "?, 'N')"),
            {QLatin1String(order), QLatin1String(order) == QLatin1String("PO2") ? 1 : 0});
    for (const char* order : {"PO1", "PO2"})
        conn.Execute(QStringLiteral("INSERT INTO tb_pur_purchase_sheet_sub (docno, productid, productname, unit, "
                                    "quantity, priceperunit, discount, rowitem) VALUES (?, 'P1', 'one', 'U1', 2, 10, "
                                    "0, 1)"),
                     {QLatin1String(order)});
    for (const K kind : {K::CashPurchase, K::CreditPurchase}) {
        TradingDocumentForm* f = open(kind);
        QStringList listed;
        answering.searchWindow([&](frmSearch& w) {
            // All rows are fetched before counting, since FetchedCount covers just those already
            // read; a PO2 still waiting to be fetched would otherwise go unnoticed.
            w.Adodc1->FetchAll();
            for (int r = 0; r < w.Adodc1->FetchedCount(); ++r) listed << textFromDb(w.Adodc1->ValueAt(r, 0));
            // Confirms without moving the selection, so the box should receive the listed order,
            // PO1.
            w.cmdOk->click();
        });
        // The key goes to the inner edit widget, as it would when the user types in the box.
        QTest::keyClick(f->txtDocno_Po->Text1(), Qt::Key_F7);
        // The callback holds a reference to this pass's `listed`, so it is removed before that
        // list goes out of scope.
        answering.searchWindow(nullptr);
        EXPECT_EQ(listed, QStringList{QStringLiteral("PO1")});
        EXPECT_EQ(f->txtDocno_Po->Text(), QStringLiteral("PO1"));
        EXPECT_TRUE(f->txtDocno_Po->AllowSearch());
    }
    EXPECT_FALSE(open(K::CashSale)->txtDocno_Po->AllowSearch());
}
