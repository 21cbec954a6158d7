// Every document window of the trading, order, stock, count, debt and settlement families at the size the
// main window gives it on a 1366x768 screen: each of its grids (the lines, the proposed
// voucher, the transfers and cheques) shows at least eight rows, scrolled into view with
// the window's body when the window is too low; on a 1920x1080 screen the grids grow.
#include "core/Utf8.h"
#include "documents/cheques/ChequeResultKinds.h"
#include "documents/debts/DebtKinds.h"
#include "documents/debts/Settlement.h"
#include "documents/orders/OrderKinds.h"
#include "documents/otherincome/OtherIncomeExpenseKinds.h"
#include "documents/stock/StockCount.h"
#include "documents/stock/StockKinds.h"
#include "documents/trading/TradingKinds.h"
#include "forms/DocumentForm.h"
#include "support/DocumentWindows.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingForms.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Lines the grid's viewport shows whole (the grid's heading is the table's header: the
// table's rows, its first too, are lines).
int shownRows(const QTableWidget* t) {
    int n = 0;
    for (int r = 0; r < t->rowCount(); ++r) {
        const int top = t->rowViewportPosition(r);
        if (t->isRowHidden(r) || top < 0) continue;
        if (top + t->rowHeight(r) <= t->viewport()->height()) ++n;
    }
    return n;
}

// Whether the user sees the rectangle of the widget in the window: its corners lie on the
// widget itself (or a child of it), not cut by a scroll area nor covered by another widget.
bool seen(QWidget* window, QWidget* w, const QRect& r) {
    for (const QPoint& p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        QWidget* at = window->childAt(w->mapTo(window, p));
        if (at != w && !w->isAncestorOf(at)) return false;
    }
    return true;
}

// Brings the pages that hold the widget forward.
void bringForward(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0) tabs->setCurrentWidget(w);
    }
}

// The line grid and the grids of the kind's ledger and cheque pages.
int cashGrids(const TradingFormKind& f) {
    int n = 1;
    for (const TradingTab<OuterPage>& tab : f.outer)
        if (tab.enabled && (tab.page == OuterPage::Ledger || tab.page == OuterPage::Cheques)) ++n;
    return n;
}

struct Shown {
    int least = 0;  // rows of the grid that shows fewest
    int grids = 0;
    // Each grid's rows, and whether it shows every row it has, in the window's order.
    QVector<int> rows;
    QVector<bool> whole;
};

struct Window {
    QString name;
    int grids;  // the grids the window shows (lines, voucher, transfers, cheques)
};

}  // namespace

class DocumentWindowSizeTest : public DocumentWindowTest {
protected:
    // The smallest number of rows any grid of the window shows at the room's size, with
    // the count of grids; each grid also fits the body's viewport as a whole.
    Shown leastRows(const QString& window, const QSize& room) {
        QMdiArea area;
        EXPECT_TRUE(bool(windowFactory(window)));
        QWidget* w = placeIn(area, window, room);
        if (!w) return {};
        auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("fraBodyScroll"));
        EXPECT_NE(scroll, nullptr);
        Shown shown;
        shown.least = 1 << 20;
        for (Matrixpad* pad : w->findChildren<Matrixpad*>()) {
            QTableWidget* t = pad->table();
            if (!t || t->rowCount() < 2 || pad->isHidden()) continue;
            bringForward(pad);
            // The layouts take the page's room in one turn a level.
            for (int i = 0; i < 6; ++i) QApplication::processEvents();
            if (!pad->isVisible()) continue;
            SCOPED_TRACE(pad->objectName().toStdString());
            ++shown.grids;
            const int rows = shownRows(t);
            shown.rows.append(rows);
            shown.whole.append(rows == t->rowCount());
            shown.least = std::min(shown.least, rows);
            if (scroll) {
                EXPECT_LE(t->height(), scroll->viewport()->height());
            }
        }
        delete w->parentWidget();
        if (!shown.grids) shown.least = 0;
        return shown;
    }
};

TEST_P(DocumentWindowSizeTest, EveryGridShowsEightRowsAt1366AndMoreAt1920) {
    QVector<Window> windows;
    for (const TradingFormKind& f : tradingFormKinds())
        windows.push_back({tradingKind(f.kind).windowName, cashGrids(f)});
    for (const OrderKindRow& k : orderKinds()) windows.push_back({k.windowName, 1});
    for (const StockKindRow& k : stockKinds()) windows.push_back({k.windowName, 1});
    for (CountKind kind : {CountKind::Sheet, CountKind::Result}) windows.push_back({countKind(kind).windowName, 1});
    for (const DebtKindRow& k : debtKinds()) windows.push_back({k.windowName, 1});
    // The settlements: the settled documents, the cheques and the voucher.
    for (Side side : {Side::Sales, Side::Purchase}) windows.push_back({settlementKind(side).windowName, 3});
    // The clearing and return of cheques: the cheques and the voucher.
    for (ChequeResultDocKind k : chequeResultKinds()) windows.push_back({chequeResultKind(k).windowName, 2});
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name.toStdString());
        const Shown small = leastRows(w.name, kRoom1366);
        EXPECT_GE(small.grids, w.grids);
        EXPECT_GE(small.least, DocumentForm::kShownRows);
        const Shown large = leastRows(w.name, kRoom1920);
        EXPECT_EQ(large.grids, small.grids);
        // Each grid grows with the window unless it shows all its rows already.
        ASSERT_EQ(large.rows.size(), small.rows.size());
        for (int g = 0; g < small.rows.size(); ++g)
            EXPECT_TRUE(large.rows[g] > small.rows[g] || small.whole[g])
                << "grid " << g << ": " << large.rows[g] << " " << small.rows[g];
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u", ").toStdString();
}

// At 1366x768 the totals of every trading window lie in its view without a scroll, also
// after the ledger page has been shown and the lines brought back.
TEST_P(DocumentWindowSizeTest, TradingTotalsStayInViewAt1366BeforeAndAfterTheLedgerPage) {
    for (const TradingFormKind& k : tradingFormKinds()) {
        SCOPED_TRACE(tradingKind(k.kind).windowName.toStdString());
        QMdiArea area;
        area.resize(kRoom1366);
        area.show();
        auto* f = qobject_cast<TradingDocumentForm*>(windowFactory(tradingKind(k.kind).windowName)());
        ASSERT_NE(f, nullptr);
        QMdiSubWindow* sub = area.addSubWindow(f);
        sub->show();
        sub->resize(area.viewport()->size());
        QApplication::processEvents();
        auto* scroll = f->findChild<QScrollArea*>(QStringLiteral("fraBodyScroll"));
        ASSERT_NE(scroll, nullptr);
        const auto inView = [&](const char* step) {
            SCOPED_TRACE(step);
            const QRect view(scroll->viewport()->mapTo(f, QPoint()), scroll->viewport()->size());
            EXPECT_TRUE(f->rect().contains(view));
            for (const char* name : {"txttotal", "txtafterdiscount", "txtAmountvat", "txtGrandTotal"}) {
                auto* box = f->findChild<QWidget*>(QLatin1String(name));
                ASSERT_NE(box, nullptr) << name;
                const QRect at(box->mapTo(f, QPoint()), box->size());
                EXPECT_TRUE(view.contains(at))
                    << name << " at " << at.y() << "+" << at.height() << " in " << view.y() << "+" << view.height();
            }
        };
        inView("first shown");
        const int ledger = f->pageIndex(OuterPage::Ledger);
        if (ledger >= 0 && f->outerTabs->isTabEnabled(ledger)) {
            f->outerTabs->setCurrentIndex(ledger);
            QApplication::processEvents();
            f->outerTabs->setCurrentIndex(f->pageIndex(OuterPage::Lines));
            QApplication::processEvents();
            inView("after the ledger page");
        }
        delete sub;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u", ").toStdString();
}

// At 1366x768 a receipt's or payment's means of payment lie in its view without a scroll.
TEST_P(DocumentWindowSizeTest, SettlementPaymentsStayInViewAt1366) {
    for (Side side : {Side::Sales, Side::Purchase}) {
        const QString name = settlementKind(side).windowName;
        SCOPED_TRACE(name.toStdString());
        QMdiArea area;
        area.resize(kRoom1366);
        area.show();
        QWidget* f = windowFactory(name)();
        ASSERT_NE(f, nullptr);
        QMdiSubWindow* sub = area.addSubWindow(f);
        sub->show();
        sub->resize(area.viewport()->size());
        QApplication::processEvents();
        auto* scroll = f->findChild<QScrollArea*>(QStringLiteral("fraBodyScroll"));
        ASSERT_NE(scroll, nullptr);
        const QRect view(scroll->viewport()->mapTo(f, QPoint()), scroll->viewport()->size());
        for (const char* box : {"txtGrandTotal", "txtpay_chash", "txtpay_psd", "txtincome_other", "txtpay_other"}) {
            auto* w = f->findChild<QWidget*>(QLatin1String(box));
            ASSERT_NE(w, nullptr) << box;
            const QRect at(w->mapTo(f, QPoint()), w->size());
            EXPECT_TRUE(view.contains(at))
                << box << " at " << at.y() << "+" << at.height() << " in " << view.y() << "+" << view.height();
        }
        delete sub;
    }
}

// At 1366x768 the money windows whose header is tall lay it in two columns: the lines'
// grid shows ten rows to the user, with its totals (and a settlement's means of payment)
// in view, without a scroll.
TEST_P(DocumentWindowSizeTest, MoneyWindowsShowTenLinesWithTheirTotalsAt1366) {
    struct Case {
        QString window;
        QVector<const char*> boxes;
    };
    QVector<Case> cases;
    for (Side side : {Side::Sales, Side::Purchase})
        cases.push_back(
            {settlementKind(side).windowName, {"txttotal", "txtGrandTotal", "txtpay_chash", "txtpay_other"}});
    cases.push_back({QStringLiteral("frm_Chq_Cheque_Deposit"), {}});
    for (ChequeResultDocKind k : chequeResultKinds()) cases.push_back({chequeResultKind(k).windowName, {}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        QMdiArea area;
        area.resize(kRoom1366);
        area.show();
        QWidget* f = windowFactory(c.window)();
        ASSERT_NE(f, nullptr);
        QMdiSubWindow* sub = area.addSubWindow(f);
        sub->show();
        sub->resize(area.viewport()->size());
        QApplication::processEvents();
        auto* pad = f->findChild<Matrixpad*>(QStringLiteral("Matrixpad1"));
        ASSERT_NE(pad, nullptr);
        QTableWidget* t = pad->table();
        int rows = 0;
        for (int r = 0; r < t->rowCount(); ++r)
            if (seen(f, t->viewport(),
                     QRect(QPoint(t->columnViewportPosition(0), t->rowViewportPosition(r)),
                           QSize(t->columnWidth(0), t->rowHeight(r)))))
                ++rows;
        EXPECT_GE(rows, 10);
        // The named boxes and the totals beside the grid.
        QVector<QWidget*> boxes;
        for (const char* name : c.boxes) {
            boxes << f->findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(boxes.last(), nullptr) << name;
        }
        for (TallyField* total : pad->parentWidget()->findChildren<TallyField*>(Qt::FindDirectChildrenOnly))
            boxes << total;
        EXPECT_GE(boxes.size(), c.boxes.size() + 1);
        for (QWidget* box : boxes) EXPECT_TRUE(seen(f, box, box->rect())) << box->objectName().toStdString();
        delete sub;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u", ").toStdString();
}

// At 1366x768 every trading window shows a company's name beside its code whole, and the
// boxes of its payment page lie in its view without a scroll.
TEST_P(DocumentWindowSizeTest, TradingNamesAndPaymentsShowWholeAt1366) {
    const QString name = u8("บริษัท ช้างทอง จำกัด");
    for (const TradingFormKind& k : tradingFormKinds()) {
        SCOPED_TRACE(tradingKind(k.kind).windowName.toStdString());
        QMdiArea area;
        auto* f = qobject_cast<TradingDocumentForm*>(placeIn(area, tradingKind(k.kind).windowName, kRoom1366));
        ASSERT_NE(f, nullptr);
        f->lblPersonname->setText(name);
        QApplication::processEvents();
        EXPECT_GE(f->lblPersonname->contentsRect().width(), f->lblPersonname->fontMetrics().horizontalAdvance(name));
        const int payment = f->pageIndex(InnerPage::Payment);
        if (payment >= 0 && f->innerTabs->isTabEnabled(payment)) {
            f->innerTabs->setCurrentIndex(payment);
            QApplication::processEvents();
            auto* scroll = f->findChild<QScrollArea*>(QStringLiteral("fraBodyScroll"));
            ASSERT_NE(scroll, nullptr);
            const QRect view(scroll->viewport()->mapTo(f, QPoint()), scroll->viewport()->size());
            int boxes = 0;
            for (TallyField* box : f->innerTabs->widget(payment)->findChildren<TallyField*>()) {
                if (!box->isVisible()) continue;
                ++boxes;
                const QRect at(box->mapTo(f, QPoint()), box->size());
                EXPECT_TRUE(view.contains(at)) << box->objectName().toStdString() << " at " << at.y() << "+"
                                               << at.height() << " in " << view.y() << "+" << view.height();
            }
            EXPECT_GE(boxes, 6);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u", ").toStdString();
}

// At 1366x768 no caption of a document window's header runs into a box: each shows its
// text whole and keeps clear of every box beside it.
TEST_P(DocumentWindowSizeTest, HeaderCaptionsKeepClearOfTheirBoxesAt1366) {
    QStringList windows;
    for (const TradingFormKind& f : tradingFormKinds()) windows << tradingKind(f.kind).windowName;
    for (const OrderKindRow& k : orderKinds()) windows << k.windowName;
    for (const OtherKindRow& k : otherKinds()) windows << k.windowName;
    for (const QString& window : windows) {
        SCOPED_TRACE(window.toStdString());
        QMdiArea area;
        QWidget* f = placeIn(area, window, kRoom1366);
        ASSERT_NE(f, nullptr);
        const auto at = [f](const QWidget* w) { return QRect(w->mapTo(f, QPoint()), w->size()); };
        // The header: what stands above the first page of tabs.
        int headerEnd = f->height();
        for (const QTabWidget* t : f->findChildren<QTabWidget*>())
            if (t->isVisible()) headerEnd = std::min(headerEnd, at(t).top());
        ASSERT_LT(headerEnd, f->height());
        QVector<QWidget*> boxes;
        for (QWidget* w : f->findChildren<QWidget*>())
            if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) && w->isVisible() &&
                at(w).top() < headerEnd)
                boxes << w;
        int captions = 0;
        for (QLabel* l : f->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->text().isEmpty() || at(l).top() >= headerEnd) continue;
            ++captions;
            SCOPED_TRACE(l->text().toStdString());
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width());
            const QRect clear = at(l).adjusted(-2, 0, 2, 0);
            for (QWidget* box : boxes) EXPECT_FALSE(clear.intersects(at(box))) << box->objectName().toStdString();
        }
        EXPECT_GE(captions, 6);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u", ").toStdString();
}

// At 1366x768 both pages of the other income and expense windows, and of the cheques'
// clearing and return, lie in their view without a scroll: the amounts or the cheques, and
// the ledger page with its grid and totals.
TEST_P(DocumentWindowSizeTest, OtherIncomeAndChequeResultPagesNeedNoScrollAt1366) {
    QStringList windows;
    for (const OtherKindRow& k : otherKinds()) windows << k.windowName;
    for (ChequeResultDocKind k : chequeResultKinds()) windows << chequeResultKind(k).windowName;
    for (const QString& window : windows) {
        SCOPED_TRACE(window.toStdString());
        QMdiArea area;
        QWidget* f = placeIn(area, window, kRoom1366);
        ASSERT_NE(f, nullptr);
        auto* scroll = f->findChild<QScrollArea*>(QStringLiteral("fraBodyScroll"));
        auto* tabs = f->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        ASSERT_NE(scroll, nullptr);
        ASSERT_NE(tabs, nullptr);
        for (int page = 0; page < tabs->count(); ++page) {
            SCOPED_TRACE(page);
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
            EXPECT_LE(scroll->widget()->minimumSizeHint().height(), scroll->viewport()->height());
            for (Matrixpad* pad : tabs->currentWidget()->findChildren<Matrixpad*>()) {
                if (pad->isVisible()) {
                    EXPECT_TRUE(seen(f, pad, pad->rect())) << pad->objectName().toStdString();
                }
            }
        }
        delete f->parentWidget();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u", ").toStdString();
}

INSTANTIATE_DB_TEST(DocumentWindowSizeTest);
