// The ledger tab of the trading documents through the real widgets, on both engines: a
// typed cash sale shows its proposed voucher in balance; refresh reads the accounts again
// and puts back the proposal over the user's edits; the voucher can be typed only while
// the document posts in real time with the edit switch on; in real time it follows the
// amounts until the user edits it; clearing the post switch empties it.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/SvError.h"
#include "documents/trading/TradingVoucher.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LineGrid.h"
#include "pages/LedgerTab.h"
#include "pages/PaymentRemainder.h"
#include "postings/StagedVoucherWriter.h"
#include "session/MenuRegistry.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingFixture.h"
#include "trading/TradingLineGrid.h"
#include "trading/TradingTotalsPanel.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <random>

namespace {

using K = TradingKind;

// Lines as "account debit credit".
QStringList texts(const postings::VoucherLines& lines) {
    QStringList out;
    for (const auto& l : lines)
        if (!l.accno.isEmpty() || !l.debit.isZero() || !l.credit.isZero())
            out << QStringLiteral("%1 %2 %3").arg(l.accno, l.debit.toString(2), l.credit.toString(2));
    return out;
}

}  // namespace

class LedgerTabTest : public TradingFormTest {
protected:
    void SetUp() override {
        TradingFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        gbGlRealTime = false;
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, name, acc_no, pricesale_level) "
                           "VALUES ('C1', 'One', '1130', 1)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'Piece')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_product (productid, productname, vattype, default_unit, acc_dr, acc_cr) "
                           "VALUES ('P1', 'Product one', 'V', 'U1', '1140', '4110')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_product_detail (productid, sale_price_level1) VALUES ('P1', 100)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname) VALUES ('4110', ?), ('1130', ?)"),
                     {u8("ขายสินค้า"), u8("ลูกหนี้")});
        conn.Execute(QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00000'"));
        setPatternRows(QStringLiteral("$SAL01"), QStringLiteral("X1|X2|X3|X4|X5|X6|X7|X8|X9|X10"));
    }

    void TearDown() override {
        gbGlRealTime = false;
        MasterFormTest::TearDown();
    }

    void setPatternRows(const QString& id, const QString& accounts) {
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = ?"), {id});
        const QStringList rows = accounts.split(QLatin1Char('|'));
        for (int i = 0; i < rows.size(); ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno, drcr) "
                                        "VALUES (?, ?, ?, 'D')"),
                         {id, (i + 1) * 10, rows[i]});
    }

    // A cash sale of two P1 to C1, paid in cash, under the number SC0001.
    TradingDocumentForm* typedCashSale() {
        TradingDocumentForm* f = open(K::CashSale);
        f->txtDocno->setText(QStringLiteral("SC0001"));
        type(f->txtPersonid, QStringLiteral("C1"));
        typeCell(f, 1, salesline::ProductCode, QStringLiteral("P1"));
        typeCell(f, 1, salesline::Quantity, QStringLiteral("2"));
        f->paymentRemainder->cmdAutoPrice[0]->click();
        return f;
    }

    void showLedger(TradingDocumentForm* f) {
        f->outerTabs->setCurrentIndex(0);
        f->outerTabs->setCurrentIndex(f->pageIndex(OuterPage::Ledger));
        QApplication::processEvents();
    }

    QStringList proposal(TradingDocumentForm* f) {
        const auto p = proposedVoucher(conn, f->document());
        return p ? texts(p->lines) : QStringList();
    }
};

// Every kind carries the tab on its ledger page; the typed cash sale shows the proposal
// of its pattern, in balance, with the pattern's book and the document's number, and the
// rows pass the staging check.
TEST_P(LedgerTabTest, ACashSaleShowsItsProposalInBalance) {
    for (const TradingFormKind& k : tradingFormKinds()) {
        TradingDocumentForm* f = open(k.kind);
        const int page = f->pageIndex(OuterPage::Ledger);
        ASSERT_GE(page, 0) << tradingKind(k.kind).windowName.toStdString();
        EXPECT_TRUE(f->outerTabs->widget(page)->isAncestorOf(f->ledgerTab));
        EXPECT_EQ(f->chkPostGL, f->ledgerTab->chkPostGL);
    }

    TradingDocumentForm* f = typedCashSale();
    LedgerTab* t = f->ledgerTab;
    EXPECT_EQ(f->txtGrandTotal->Value(), Decimal(214));
    EXPECT_TRUE(t->grid->lines().isEmpty());  // built when the page is shown
    showLedger(f);
    const QStringList shownLines = texts(t->entry().lines);
    EXPECT_EQ(shownLines, proposal(f));
    EXPECT_TRUE(shownLines.contains(QStringLiteral("X1 214.00 0.00"))) << shownLines.join(", ").toStdString();
    EXPECT_TRUE(shownLines.contains(QStringLiteral("4110 0.00 200.00"))) << shownLines.join(", ").toStdString();
    EXPECT_EQ(t->grid->totalDebit(), Decimal(214));
    EXPECT_EQ(t->grid->totalCredit(), Decimal(214));
    EXPECT_EQ(t->entry().book, QStringLiteral("JV"));
    EXPECT_EQ(t->txtDocno_gl->text(), QStringLiteral("SC0001"));
    EXPECT_TRUE(t->cmdPrintVoucher->isEnabled());
    EXPECT_FALSE(ledgerEntryFault(t->entry().lines, LedgerEntryRules{}));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A new document takes the pattern's description with the person's name for its own; the
// tab shows the description the voucher will carry.
TEST_P(LedgerTabTest, ANewDocumentTakesThePatternsDescriptionWithThePersonsName) {
    conn.Execute(QStringLiteral("UPDATE tb_gl_pattern_voucher SET description = ? WHERE patternid = '$SAL01'"),
                 {u8("ขายสด @per_name")});
    TradingDocumentForm* f = typedCashSale();
    ASSERT_EQ(f->lblPersonname->text().trimmed(), QStringLiteral("One"));
    showLedger(f);
    EXPECT_EQ(f->txtDescription->text(), u8("ขายสด One"));
    EXPECT_EQ(f->ledgerTab->txtDescription_GL->text(), u8("ขายสด One"));
    EXPECT_EQ(f->document().description, u8("ขายสด One"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A description typed in the header of a credit sale stays when its ledger page is opened;
// the pattern's fills an empty one only.
TEST_P(LedgerTabTest, OpeningTheLedgerPageKeepsTheTypedDescription) {
    const QString pattern = tradingKind(K::CreditSale).patternGoods;
    conn.Execute(QStringLiteral("UPDATE tb_gl_pattern_voucher SET description = ? WHERE patternid = ?"),
                 {u8("ขายเชื่อ @per_name"), pattern});
    setPatternRows(pattern, QStringLiteral("X1|X2|X3|X4|X5|X6|X7|X8|X9|X10"));
    TradingDocumentForm* f = open(K::CreditSale);
    f->txtDocno->setText(QStringLiteral("SD0001"));
    type(f->txtPersonid, QStringLiteral("C1"));
    type(f->txtDescription, QStringLiteral("mine"));
    typeCell(f, 1, salesline::ProductCode, QStringLiteral("P1"));
    typeCell(f, 1, salesline::Quantity, QStringLiteral("2"));
    showLedger(f);
    ASSERT_FALSE(f->ledgerTab->entry().lines.isEmpty());
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("mine"));
    EXPECT_EQ(f->ledgerTab->txtDescription_GL->text(), QStringLiteral("mine"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Refresh reads the pattern again (a page switch keeps what was read) and puts the
// proposal back over the user's edit; clearing the switch in real time empties the voucher.
TEST_P(LedgerTabTest, RefreshRebuildsAndTheSwitchEmpties) {
    gbGlRealTime = true;
    TradingDocumentForm* f = typedCashSale();
    LedgerTab* t = f->ledgerTab;
    t->chkEditGL->setChecked(true);
    showLedger(f);
    const QStringList first = texts(t->entry().lines);
    ASSERT_FALSE(first.isEmpty());

    setPatternRows(QStringLiteral("$SAL01"), QStringLiteral("Y1|X2|X3|X4|X5|X6|X7|X8|X9|X10"));
    showLedger(f);
    EXPECT_EQ(texts(t->entry().lines), first);  // the pattern read before is kept

    t->grid->grd_Post2gl->GotoCell(1, AccountAmountGrid::colAccno);
    t->grid->cmdDelRow->click();
    EXPECT_TRUE(t->edited());
    EXPECT_NE(t->grid->totalDebit(), t->grid->totalCredit());
    EXPECT_TRUE(ledgerEntryFault(t->entry().lines, LedgerEntryRules{}));

    t->cmdRefreshGL->click();
    EXPECT_FALSE(t->edited());
    EXPECT_TRUE(f->IsChanged());
    EXPECT_TRUE(texts(t->entry().lines).contains(QStringLiteral("Y1 214.00 0.00")));
    EXPECT_EQ(t->grid->totalDebit(), t->grid->totalCredit());

    t->chkPostGL->click();  // cleared: nothing to stage
    EXPECT_TRUE(t->grid->lines().isEmpty());
    EXPECT_EQ(t->grid->totalDebit(), Decimal());
    EXPECT_TRUE(t->entry().book.isEmpty());
    EXPECT_TRUE(t->txtDocno_gl->text().isEmpty());
    EXPECT_FALSE(t->cmdPrintVoucher->isEnabled());
    t->chkPostGL->click();  // ticked again: a fresh proposal
    EXPECT_TRUE(texts(t->entry().lines).contains(QStringLiteral("Y1 214.00 0.00")));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The voucher's fields take typing only while the document posts in real time, whatever
// the edit box (it is stored with the document); a read-only voucher refuses the row
// commands.
TEST_P(LedgerTabTest, TheVoucherIsTypedOnlyWhenTheSwitchesAllow) {
    struct Case {
        bool realTime;
        bool post;
        bool edit;
    };
    const Case cases[] = {{true, true, true}, {true, true, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.realTime << c.post << c.edit);
        gbGlRealTime = c.realTime;
        TradingDocumentForm* f = typedCashSale();
        LedgerTab* t = f->ledgerTab;
        showLedger(f);
        t->chkEditGL->setChecked(c.edit);
        t->chkPostGL->setChecked(c.post);
        if (!c.post) {
            t->chkPostGL->setChecked(true);
            t->chkPostGL->setChecked(false);
        }
        const bool open = c.realTime && c.post;
        EXPECT_EQ(t->editable(), open);
        EXPECT_EQ(t->grid->grd_Post2gl->isEnabled(), open);
        EXPECT_EQ(t->txtBookID->isEnabled(), open);
        EXPECT_TRUE(t->chkPostGL->isEnabled());
        EXPECT_TRUE(t->cmdRefreshGL->isEnabled());
        const int before = t->grid->lines().size();
        t->grid->grd_Post2gl->GotoCell(1, AccountAmountGrid::colAccno);
        t->grid->cmdDelRow->click();
        EXPECT_EQ(t->grid->lines().size() < before, open && before > 0);
        EXPECT_EQ(t->edited(), open && before > 0);
    }
}

// In real time the voucher follows the document's amounts until the user edits it.
TEST_P(LedgerTabTest, InRealTimeTheVoucherFollowsTheAmountsUntilEdited) {
    gbGlRealTime = true;
    TradingDocumentForm* f = typedCashSale();
    LedgerTab* t = f->ledgerTab;
    t->chkEditGL->setChecked(true);
    showLedger(f);
    EXPECT_EQ(t->grid->totalDebit(), Decimal(214));
    typeCell(f, 1, salesline::Quantity, QStringLiteral("3"));
    f->paymentRemainder->cmdAutoPrice[0]->click();
    EXPECT_EQ(texts(t->entry().lines), proposal(f));
    EXPECT_TRUE(texts(t->entry().lines).contains(QStringLiteral("4110 0.00 300.00")));

    t->grid->grd_Post2gl->GotoCell(1, AccountAmountGrid::colAccno);
    t->grid->cmdDelRow->click();
    const QStringList edited = texts(t->entry().lines);
    typeCell(f, 1, salesline::Quantity, QStringLiteral("4"));
    EXPECT_EQ(texts(t->entry().lines), edited);  // the user's voucher is kept
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// In real time the voucher follows each edit of a line as a fresh proposal of the document
// would: one line edited, and two lines edited while the voucher did not follow.
TEST_P(LedgerTabTest, InRealTimeEachLinesEditIsFollowedAsAFreshProposal) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_product (productid, productname, vattype, default_unit, acc_dr, acc_cr) "
                       "VALUES ('P2', 'Product two', 'V', 'U1', '1140', '4120')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product_detail (productid, sale_price_level1) VALUES ('P2', 50)"));
    gbGlRealTime = true;
    TradingDocumentForm* f = typedCashSale();
    typeCell(f, 2, salesline::ProductCode, QStringLiteral("P2"));
    typeCell(f, 3, salesline::ProductCode, QStringLiteral("P1"));
    typeCell(f, 3, salesline::Quantity, QStringLiteral("5"));
    LedgerTab* t = f->ledgerTab;
    showLedger(f);
    EXPECT_TRUE(texts(t->entry().lines).contains(QStringLiteral("4110 0.00 700.00")));
    typeCell(f, 2, salesline::Quantity, QStringLiteral("4"));
    EXPECT_EQ(texts(t->entry().lines), proposal(f));
    EXPECT_TRUE(texts(t->entry().lines).contains(QStringLiteral("4120 0.00 200.00")));

    t->chkPostGL->setChecked(false);
    typeCell(f, 1, salesline::Quantity, QStringLiteral("7"));
    typeCell(f, 3, salesline::ProductCode, QStringLiteral("P2"));
    t->chkPostGL->setChecked(true);
    EXPECT_EQ(texts(t->entry().lines), proposal(f));
    EXPECT_TRUE(texts(t->entry().lines).contains(QStringLiteral("4110 0.00 700.00")));
    typeCell(f, 3, salesline::Quantity, QStringLiteral("1"));
    EXPECT_EQ(texts(t->entry().lines), proposal(f));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// In real time the credit sale's voucher follows random edits of the real form as a fresh
// proposal of its whole value would: a line's quantity or product, a line added at the end,
// a row inserted or deleted, the VAT mode, a new customer before a line's edit, and a line's
// edit not followed with a product still being typed when the page rebuilds.
TEST_P(LedgerTabTest, InRealTimeRandomEditsAreFollowedAsAFreshProposal) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_product (productid, productname, vattype, default_unit, acc_dr, acc_cr) "
                       "VALUES ('P2', 'Product two', 'N', 'U1', '1140', '4120')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product_detail (productid, sale_price_level1) VALUES ('P2', 50)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_person (id, name, acc_no, pricesale_level) VALUES ('C2', 'Two', '1131', 1)"));
    setPatternRows(QStringLiteral("$SAL02"), QStringLiteral("X1|X2|X3|X4|X5|X6|X7|X8|X9|X10"));
    gbGlRealTime = true;
    TradingDocumentForm* f = open(K::CreditSale);
    f->txtDocno->setText(QStringLiteral("SD0001"));
    type(f->txtPersonid, QStringLiteral("C1"));
    LineGrid* grid = f->lineGrid->Matrixpad1;
    const QString products[] = {QStringLiteral("P1"), QStringLiteral("P2")};
    for (int row = 1; row <= 5; ++row) {
        typeCell(f, row, salesline::ProductCode, products[row % 2]);
        typeCell(f, row, salesline::Quantity, QString::number(row));
    }
    LedgerTab* t = f->ledgerTab;
    showLedger(f);
    ASSERT_EQ(texts(t->entry().lines), proposal(f));
    ASSERT_TRUE(texts(t->entry().lines).contains(QStringLiteral("1130 1092.00 0.00")))
        << texts(t->entry().lines).join(", ").toStdString();

    std::mt19937 random(20240315);
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    for (int step = 0; step < 40; ++step) {
        const int lines = int(grid->lines().size());
        const int row = 1 + below(std::max(lines, 1));
        QString what;
        switch (below(8)) {
            case 0:
                what = QStringLiteral("quantity of line %1").arg(row);
                typeCell(f, row, salesline::Quantity, QString::number(1 + below(9)));
                break;
            case 1:
                what = QStringLiteral("product of line %1").arg(row);
                typeCell(f, row, salesline::ProductCode, products[below(2)]);
                break;
            case 2:
                what = QStringLiteral("a line added");
                typeCell(f, lines + 1, salesline::ProductCode, products[below(2)]);
                typeCell(f, lines + 1, salesline::Quantity, QString::number(1 + below(9)));
                break;
            case 3:
                what = QStringLiteral("a row inserted at %1").arg(row);
                grid->goToRow(row, salesline::Quantity);
                grid->cmdInsertRow->click();
                break;
            case 4:
                what = QStringLiteral("row %1 deleted").arg(row);
                grid->goToRow(row, salesline::Quantity);
                grid->cmdDelRow->click();
                break;
            case 5:
                what = QStringLiteral("the VAT mode");
                f->cboVatType->setCurrentIndex((f->cboVatType->currentIndex() + 1 + below(2)) % 3);
                break;
            case 6: {
                const QString other =
                    f->txtPersonid->Text() == QLatin1String("C1") ? QStringLiteral("C2") : QStringLiteral("C1");
                what = QStringLiteral("customer %1, then the quantity of line %2").arg(other).arg(row);
                if (!f->totalsPanel->totals().total.isZero())
                    answers.push_back(below(2) ? MsgAnswer::Yes : MsgAnswer::No);
                f->txtPersonid->setText(other);
                typeCell(f, row, salesline::Quantity, QString::number(1 + below(9)));
                break;
            }
            default: {
                // A line's edit not followed yet, as outside real time.
                const int other = below(2) ? row : 1 + below(std::max(lines, 1));
                what =
                    QStringLiteral("quantity of line %1, then the product of line %2 still typed").arg(other).arg(row);
                t->setRealTime(false);
                typeCell(f, other, salesline::Quantity, QString::number(1 + below(9)));
                t->setRealTime(true);
                grid->goToRow(row, salesline::ProductCode);
                QApplication::processEvents();
                QTest::keyClicks(QApplication::focusWidget(), products[below(2)]);
                t->rebuild();
                break;
            }
        }
        ASSERT_TRUE(answers.empty()) << what.toStdString();
        EXPECT_EQ(texts(t->entry().lines), proposal(f)) << "step " << step << ": " << what.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A stored, unchanged document shows the voucher it staged (found by its source); refresh
// marks it changed and shows the proposal of its pattern instead.
TEST_P(LedgerTabTest, AStoredDocumentShowsItsStagedVoucherUntilRefreshed) {
    const TradingKindRow& k = tradingKind(K::CashSale);
    conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, personid, postgl, vatrate, afterdiscount) "
                                "VALUES ('SC-009', ?, 'C1', 1, 7, 100)")
                     .arg(k.table),
                 {QDate(2024, 2, 1)});
    TradingDocument stored;
    stored.kind = K::CashSale;
    stored.docno = QStringLiteral("SC-009");
    postings::StagedVoucher staged;
    staged.branchid = QStringLiteral("00000");
    staged.docdate = QDate(2024, 2, 1);
    staged.docno = QStringLiteral("SC-009");
    staged.description = QStringLiteral("staged");
    postings::VoucherLine dr;
    dr.accno = QStringLiteral("A1");
    dr.debit = Decimal(50);
    postings::VoucherLine cr;
    cr.accno = QStringLiteral("A2");
    cr.credit = Decimal(50);
    staged.lines = {dr, cr};
    postings::PostingSource source = stored.postingSource();
    source.book = QStringLiteral("GV");
    conn.BeginTrans();
    postings::StagedVoucherWriter(conn).write(source, staged);
    conn.CommitTrans();

    TradingDocumentForm* f = open(K::CashSale);
    f->cmdFirst->click();
    ASSERT_EQ(f->txtDocno->text(), QStringLiteral("SC-009"));
    LedgerTab* t = f->ledgerTab;
    showLedger(f);
    EXPECT_EQ(texts(t->entry().lines), (QStringList{"A1 50.00 0.00", "A2 0.00 50.00"}));
    EXPECT_EQ(t->entry().book, QStringLiteral("GV"));
    EXPECT_EQ(t->txtDescription_GL->text(), QStringLiteral("staged"));
    EXPECT_FALSE(f->IsChanged());

    t->cmdRefreshGL->click();
    EXPECT_TRUE(f->IsChanged());
    EXPECT_EQ(texts(t->entry().lines), proposal(f));
    EXPECT_EQ(t->entry().book, QStringLiteral("JV"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

INSTANTIATE_DB_TEST(LedgerTabTest);
