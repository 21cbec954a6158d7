#pragma once
// The document windows as the main window opens them: every family's windows registered on a
// built company, and a window placed in an MDI area of the main window's client size.
#include "bank/BankWindows.h"
#include "debts/DebtWindows.h"
#include "ledger/LedgerWindows.h"
#include "session/MenuRegistry.h"
#include "stock/StockWindows.h"
#include "support/CompanyDbFixture.h"
#include "trading/TradingWindows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

// The main window's client area, maximized under a window manager: the screen less the
// title bar, the menu bar and the status bar (as support/PlacedWindows.h).
inline const QSize kRoom1366(1366, 768 - 24 - 27 - 29);
inline const QSize kRoom1920(1920, 1080 - 24 - 27 - 29);

class DocumentWindowTest : public CompanyDbTest {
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
    }

    // The registered window in the area, sized to it as the main window sizes a child (its
    // parent the sub-window); nullptr when no window has the name.
    static QWidget* placeIn(QMdiArea& area, const QString& window, const QSize& room) {
        area.resize(room);
        area.show();
        const WindowFactory factory = windowFactory(window);
        QWidget* w = factory ? factory() : nullptr;
        if (!w) return nullptr;
        QMdiSubWindow* sub = area.addSubWindow(w);
        sub->show();
        sub->resize(area.viewport()->size());
        QApplication::processEvents();
        return w;
    }
};
