// Every document window of the demo company opened blank in the main window's area at
// 1366x768, each of its tabs clicked as the user clicks them: a page shown (a voucher
// proposed from the company's patterns among them) is no edit of the document, so closing
// the window asks nothing.
#include "bank/BankWindows.h"
#include "debts/DebtWindows.h"
#include "documents/bank/BankKinds.h"
#include "documents/cheques/ChequeResultKinds.h"
#include "documents/debts/DebtKinds.h"
#include "documents/debts/Settlement.h"
#include "documents/orders/OrderKinds.h"
#include "documents/otherincome/OtherIncomeExpenseKinds.h"
#include "documents/stock/StockKinds.h"
#include "documents/trading/TradingKinds.h"
#include "forms/RecordForm.h"
#include "ledger/LedgerWindows.h"
#include "session/MenuRegistry.h"
#include "stock/StockWindows.h"
#include "support/CompanyDbFixture.h"
#include "trading/TradingWindows.h"
#include "upkeep/copying/DemoRows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class BlankDocumentTabsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        registerTradingWindows();
        registerStockWindows();
        registerDebtWindows();
        registerBankWindows();
        registerLedgerWindows();
        openCompany();
        ASSERT_GT(demo::loadRows(conn, QStringLiteral(SUMVERA_SOURCE_DIR "/demo/company.rows")), 0);
    }
};

TEST_P(BlankDocumentTabsTest, ClickingEveryTabOfABlankDocumentChangesNothing) {
    QStringList windows;
    for (const TradingKindRow& k : tradingKinds()) windows << k.windowName;
    for (const OrderKindRow& k : orderKinds()) windows << k.windowName;
    for (const StockKindRow& k : stockKinds()) windows << k.windowName;
    for (const DebtKindRow& k : debtKinds()) windows << k.windowName;
    for (Side side : {Side::Sales, Side::Purchase}) windows << settlementKind(side).windowName;
    for (ChequeResultDocKind k : chequeResultKinds()) windows << chequeResultKind(k).windowName;
    for (BankKind k : bankKinds()) windows << bankKind(k).windowName;
    for (const OtherKindRow& k : otherKinds()) windows << k.windowName;
    int tabbed = 0;  // windows with tabs
    for (const QString& window : windows) {
        SCOPED_TRACE(window.toStdString());
        QMdiArea area;
        area.resize(1366, 768 - 24 - 25 - 26);
        area.show();
        const WindowFactory factory = windowFactory(window);
        ASSERT_TRUE(bool(factory));
        auto* f = qobject_cast<RecordForm*>(factory());
        ASSERT_NE(f, nullptr);
        QMdiSubWindow* sub = area.addSubWindow(f);
        sub->show();
        sub->resize(area.viewport()->size());
        area.setActiveSubWindow(sub);
        QApplication::processEvents();
        ASSERT_TRUE(f->IsAddNew());
        int clicked = 0;
        // Each page in turn, then back to the first one of each set of tabs.
        for (QTabWidget* tabs : f->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible()) continue;
            QTabBar* bar = tabs->tabBar();
            for (int i = tabs->count() - 1; i >= 0; --i) {
                if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
                SCOPED_TRACE(tabs->tabText(i).toStdString());
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                QApplication::processEvents();
                ++clicked;
                EXPECT_EQ(tabs->currentIndex(), i);
                EXPECT_FALSE(f->IsChanged());
            }
        }
        tabbed += clicked > 0;
        prompts.clear();
        sub->close();
        EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'\n').toStdString();
    }
    EXPECT_GE(tabbed, 20);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u", ").toStdString();
}

INSTANTIATE_DB_TEST(BlankDocumentTabsTest);
