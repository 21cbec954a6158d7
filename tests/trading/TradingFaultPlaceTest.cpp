// A refused save takes the user to its fault through the real widgets, on both engines:
// each trading kind brings forward the page of its fault (transport, others, payment,
// transfer, cheque, ledger or lines) and makes the cell of the line current or focuses
// the box concerned; Ctrl+S saves from inside a grid.
#include "control/Inkfield.h"
#include "documents/ledger/JournalVoucher.h"
#include "forms/AccountAmountGrid.h"
#include "pages/LedgerTab.h"
#include "pages/PaymentRemainder.h"
#include "pages/PaymentTabs.h"
#include "support/OpenPeriods.h"
#include "trading/TradingFixture.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {

using K = TradingKind;
using J = JournalVoucher;
using P = DocumentPage;
using F = TradingDocumentForm;
using namespace salesline;

// Every tab the widget stands on is the one in front.
bool inFront(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* stack = qobject_cast<const QStackedWidget*>(p->parentWidget()); stack && stack->currentWidget() != p)
            return false;
    return true;
}

bool holdsFocus(const QWidget* w) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == w || w->isAncestorOf(focus));
}

// The widget that stands for the page on the kind's form.
QWidget* pageWidget(F* f, P page) {
    switch (page) {
        case P::Lines:
            return f->Matrixpad1;
        case P::Others:
            return f->txtSaleID;
        case P::Transport:
            return f->txtTransportID;
        case P::Payment:
            return f->txtpay_chash;
        case P::TransfersPaid:
        case P::TransfersReceived:
            return f->paymentTabs->transferPage;
        case P::ChequesPaid:
        case P::ChequesReceived:
            return f->paymentTabs->chequePage;
        case P::Ledger:
            return f->ledgerTab;
        default:
            return nullptr;
    }
}

// The current cell of the page's grid, descriptor column (-1 for the voucher grid).
std::pair<int, int> currentCell(F* f, P page) {
    if (page == P::Ledger) return {f->ledgerTab->grid->grd_Post2gl->Row(), -1};
    LineGrid* g = page == P::Lines ? f->lineGrid->Matrixpad1 : f->paymentTabs->grd_Cheque;
    return {g->currentRow(), g->currentColumn()};
}

void cheques(F* f, const QVector<int>& columns, const QStringList& values) {
    LineGrid* g = f->paymentTabs->grd_Cheque;
    for (int row = 1; row <= 2; ++row) {
        for (int i = 0; i < columns.size(); ++i) g->setValue(row, columns[i], values[i]);
        const bool in = tradingKind(f->kind()).isSale();
        g->setValue(row, in ? int(J::ciAmount) : int(J::coAmount), QVariant::fromValue(Decimal(50)));
        g->setValue(row, in ? int(J::ciPaid) : int(J::coPaid), QVariant::fromValue(Decimal(50)));
    }
    f->paymentRemainder->cmdAutoPrice[0]->click();  // the cash takes the rest
}

}  // namespace

class TradingFaultPlaceTest : public TradingFormTest {
protected:
    void SetUp() override {
        TradingFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        tradingtest::addSalesMasters(conn);
        for (const char* table : {"tb_ar_person", "tb_ap_person"})
            conn.Execute(QStringLiteral("INSERT INTO %1 (id, prefixid, name) VALUES ('P01', '01', 'one')")
                             .arg(QLatin1String(table)));
        openPeriods(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'bangkok')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                           "VALUES ('K1', 'saving', 'SA', 'BBL', '')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')"));
        // Every line needs its store.
        conn.Execute(QStringLiteral("UPDATE tb_sal_constant SET setstore = 1"));
        conn.Execute(QStringLiteral("UPDATE tb_pur_constant SET setstore = 1"));
    }

    int count(const QString& table) {
        return int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong());
    }

    // A document every check passes: a person, a tax invoice and two lines of P1 in S1.
    F* valid(K kind) {
        F* f = open(kind);
        f->chkPostGL->setChecked(false);
        type(f->txtPersonid, QStringLiteral("P01"));
        type(f->txtTaxno, QStringLiteral("T-1"));
        for (int row = 1; row <= 2; ++row) {
            typeCell(f, row, ProductCode, QStringLiteral("P1"));
            typeCell(f, row, Quantity, QStringLiteral("1"));
            typeCell(f, row, Price, QStringLiteral("100"));
            f->lineGrid->Matrixpad1->setValue(row, Store, QStringLiteral("S1"));
        }
        if (f->paymentRemainder) f->paymentRemainder->cmdAutoPrice[0]->click();
        if (tradingKind(kind).terms == TradingTerms::Adjustment) {  // a note names its invoice's date and value
            f->txttaxdate_ref->setDate(QDate(2024, 1, 2));
            f->txtTaxvalue_ref->setValue(Decimal(500));
        }
        return f;
    }
};

// The ledger page brought forward with its voucher open to typing in book JV; its grid.
static Matrixpad* typedVoucher(TradingDocumentForm* f) {
    f->outerTabs->setCurrentIndex(f->pageIndex(OuterPage::Ledger));
    f->ledgerTab->setRealTime(true);  // the voucher can be typed
    f->chkPostGL->setChecked(true);
    f->chkEditGL->setChecked(true);
    f->ledgerTab->txtBookID->setText(QStringLiteral("JV"));
    return f->ledgerTab->grid->grd_Post2gl;
}

// Each kind's refused save shows the page of its fault and its cell or box: the table
// names the bad input and where the user is taken.
TEST_P(TradingFaultPlaceTest, ARefusedSaveShowsThePageAndCellOfItsFault) {
    const struct Case {
        const char* name;
        K kind;
        std::function<void(F*)> bad;
        P page;
        int row;     // the current line of the page's grid; 0: a box takes the focus
        int column;  // its column (-1: the voucher grid's line)
        std::function<QWidget*(F*)> box;
    } cases[] = {
        {"transport unknown", K::CashSale, [](F* f) { f->txtTransportID->setText(QStringLiteral("NO")); }, P::Transport,
         0, 0, [](F* f) { return f->txtTransportID; }},
        {"transport unit unknown", K::CreditSale, [](F* f) { f->txtTransport_unitid->setText(QStringLiteral("NO")); },
         P::Transport, 0, 0, [](F* f) { return f->txtTransport_unitid; }},
        {"salesperson unknown", K::CreditSale, [](F* f) { f->txtSaleID->setText(QStringLiteral("NO")); }, P::Others, 0,
         0, [](F* f) { return f->txtSaleID; }},
        {"bank book unknown", K::CashSale, [](F* f) { f->paymentTabs->txtAcc_bookid->setText(QStringLiteral("NO")); },
         P::TransfersReceived, 0, 0, [](F* f) { return f->paymentTabs->txtAcc_bookid; }},
        {"received cheque twice", K::CashSale,
         [](F* f) {
             cheques(f, {J::ciBank, J::ciChqno}, {QStringLiteral("BBL"), QStringLiteral("Q1")});
         },
         P::ChequesReceived, 2, J::ciBank, nullptr},
        {"payment short", K::CashSale, [](F* f) { f->txtpay_chash->setValue(Decimal(1)); }, P::Payment, 0, 0, nullptr},
        {"payment short", K::CashPurchase, [](F* f) { f->txtpay_chash->setValue(Decimal(1)); }, P::Payment, 0, 0,
         nullptr},
        {"bank book unknown", K::CashPurchase,
         [](F* f) { f->paymentTabs->txtAcc_bookid->setText(QStringLiteral("NO")); }, P::TransfersPaid, 0, 0,
         [](F* f) { return f->paymentTabs->txtAcc_bookid; }},
        {"issued cheque twice", K::CashPurchase,
         [](F* f) {
             cheques(f, {J::coBook, J::coBank, J::coChqno},
                     {QStringLiteral("K1"), QStringLiteral("BBL"), QStringLiteral("Q1")});
         },
         P::ChequesPaid, 2, J::coBook, nullptr},
        {"line without store", K::SalesReturn, [](F* f) { f->lineGrid->Matrixpad1->setValue(2, Store, QString()); },
         P::Lines, 2, Store, nullptr},
        {"line unit unknown", K::SalesIncrease,
         [](F* f) { f->lineGrid->Matrixpad1->setValue(2, Unit, QStringLiteral("NO")); }, P::Lines, 2, Unit, nullptr},
        {"line without store", K::CreditPurchase, [](F* f) { f->lineGrid->Matrixpad1->setValue(2, Store, QString()); },
         P::Lines, 2, Store, nullptr},
        {"line unit unknown", K::PurchaseReturn,
         [](F* f) { f->lineGrid->Matrixpad1->setValue(1, Unit, QStringLiteral("NO")); }, P::Lines, 1, Unit, nullptr},
        {"line without store", K::PurchaseIncrease,
         [](F* f) { f->lineGrid->Matrixpad1->setValue(1, Store, QString()); }, P::Lines, 1, Store, nullptr},
        // Refused by the store inside the save's transaction: a typed voucher line with an
        // amount and no account.
        {"voucher line without account", K::CreditSale,
         [](F* f) {
             Matrixpad* g = typedVoucher(f);
             g->setTextMatrix(1, AccountAmountGrid::colDebit, QStringLiteral("100"));
             g->setTextMatrix(2, AccountAmountGrid::colAccno, QStringLiteral("4100"));
             g->setTextMatrix(2, AccountAmountGrid::colCredit, QStringLiteral("100"));
             g->GotoCell(2, AccountAmountGrid::colAccno);
         },
         P::Ledger, 1, -1, nullptr},
        // The fault names the voucher's second row: the grid's third, below a blank one.
        {"voucher line without account below a blank row", K::CreditSale,
         [](F* f) {
             Matrixpad* g = typedVoucher(f);
             g->setTextMatrix(1, AccountAmountGrid::colAccno, QStringLiteral("1100"));
             g->setTextMatrix(1, AccountAmountGrid::colDebit, QStringLiteral("100"));
             g->setTextMatrix(3, AccountAmountGrid::colCredit, QStringLiteral("100"));
             g->GotoCell(1, AccountAmountGrid::colAccno);
         },
         P::Ledger, 3, -1, nullptr},
        {"voucher unbalanced", K::PurchaseIncrease,
         [](F* f) {
             Matrixpad* g = typedVoucher(f);
             g->setTextMatrix(1, AccountAmountGrid::colAccno, QStringLiteral("1100"));
             g->setTextMatrix(1, AccountAmountGrid::colDebit, QStringLiteral("100"));
             g->setTextMatrix(2, AccountAmountGrid::colAccno, QStringLiteral("4100"));
             g->setTextMatrix(2, AccountAmountGrid::colCredit, QStringLiteral("90"));
         },
         P::Ledger, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on " + tradingKind(c.kind).windowName.toStdString());
        F* f = valid(c.kind);
        ASSERT_TRUE(f);
        c.bad(f);
        // The user stands elsewhere: on the first page of each tab control that is not the
        // fault's, quietly, so that no page rebuilds what it shows.
        for (QTabWidget* tabs : {f->outerTabs, f->innerTabs}) {
            const QSignalBlocker quiet(tabs);
            tabs->setCurrentIndex(tabs->isAncestorOf(pageWidget(f, c.page)) && c.page != P::Lines ? 0
                                                                                                  : tabs->count() - 1);
        }
        f->txtDocno->setFocus();
        QApplication::processEvents();
        const QString number = f->txtDocno->text();
        shown.clear();
        f->cmdSave->click();
        ASSERT_EQ(shown.size(), 1u) << shownList();
        EXPECT_EQ(f->txtDocno->text(), number);  // still the refused document
        EXPECT_EQ(count(tradingKind(c.kind).table), 0);
        EXPECT_TRUE(inFront(pageWidget(f, c.page)));
        if (c.row > 0) {
            EXPECT_EQ(currentCell(f, c.page), std::make_pair(c.row, c.column));
            EXPECT_TRUE(
                holdsFocus(c.page == P::Ledger ? static_cast<QWidget*>(f->ledgerTab->grid) : pageWidget(f, c.page)));
        } else if (c.box) {
            EXPECT_TRUE(holdsFocus(c.box(f)))
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                : std::string("no focus"));
        }
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        answers = {MsgAnswer::No};  // left unsaved
        f->close();
    }
}

// Ctrl+S inside a grid saves the document (with the cell still being typed); the grid's
// other keys stay its own.
TEST_P(TradingFaultPlaceTest, CtrlSSavesFromInsideTheGrid) {
    F* f = valid(K::CreditSale);
    const QString number = f->txtDocno->text();
    f->lineGrid->Matrixpad1->goToRow(2, Quantity);
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));  // typed, not yet ended
    ASSERT_TRUE(f->lineGrid->Matrixpad1->isAncestorOf(QApplication::focusWidget()));
    shown.clear();
    press(Qt::Key_S, Qt::ControlModifier, QString(QChar(19)));
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, rowitem FROM tb_sal_saledebit_sub WHERE quantity = 3")),
              QStringList{number + QStringLiteral("|2")});
    EXPECT_TRUE(f->IsAddNew());
}

INSTANTIATE_DB_TEST(TradingFaultPlaceTest);
