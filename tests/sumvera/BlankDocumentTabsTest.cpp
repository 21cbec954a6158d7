// Every document window of the demo company opened blank in the main window's area at
// 1366x768, each of its tabs clicked as the user clicks them: a page shown (a voucher
// proposed from the company's patterns among them) is no edit of the document, so closing
// the window asks nothing.
#include "documents/bank/BankKinds.h"
#include "documents/cheques/ChequeResultKinds.h"
#include "documents/debts/DebtKinds.h"
#include "documents/debts/Settlement.h"
#include "documents/orders/OrderKinds.h"
#include "documents/otherincome/OtherIncomeExpenseKinds.h"
#include "documents/stock/StockKinds.h"
#include "documents/trading/TradingKinds.h"
#include "forms/RecordForm.h"
#include "support/DocumentWindows.h"
#include "upkeep/copying/DemoRows.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class BlankDocumentTabsTest : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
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
        ASSERT_TRUE(bool(windowFactory(window)));
        auto* f = qobject_cast<RecordForm*>(placeIn(area, window, kRoom1366));
        ASSERT_NE(f, nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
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
