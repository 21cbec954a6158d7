// The keys of the ledger batch windows through their real widgets: F7 in every date box
// opens the calendar, entering a date box selects its text, Enter moves on everywhere, and
// the transfer dialog alone closes with Esc and Ctrl+X and moves the focus with Down and Up
// (a list keeps its arrows), its frame in the main window closing with it. On a 1366x768
// screen the transfer window shows its modules whole and the verify window its tabs.
#include "core/mForm.h"
#include "ledger/frm_Gl_Cal.h"
#include "ledger/frm_Gl_CancelPost.h"
#include "ledger/frm_Gl_CloseYear.h"
#include "ledger/frm_Gl_Post.h"
#include "ledger/frm_Gl_Transfer2Trans.h"
#include "ledger/frm_Gl_VerifyData.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"
#include "widgets/CSCalendar.h"
#include "widgets/DateBox.h"
#include "widgets/LedgerRunWindow.h"
#include "widgets/frmCalendar.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>

class LedgerRunKeysTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        openCompany();
    }

    // The calendar a date box runs: the 20th of March chosen.
    void answerCalendar(DateBox* box) {
        box->runCalendar = [this](frmCalendar& w) {
            ++calendars;
            w.CSCalendar1->setSelectedDate(QDate(2024, 3, 20));
            w.cmdAction[0]->click();
        };
    }

    // A key stroke as the user gives it: to the control with the focus.
    static void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &e);
        QApplication::processEvents();
    }

    static void focus(QWidget* w) {
        w->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    int calendars = 0;
};

TEST_P(LedgerRunKeysTest, EachWindowTakesItsKeys) {
    struct Window {
        const char* name;
        std::function<LedgerRunWindow*()> make;
        std::function<QVector<DateBox*>(LedgerRunWindow*)> dates;
        bool shortcuts;
    };
    const auto ranged = [](LedgerRunWindow* w) {
        auto* r = w->findChild<VoucherRangeFields*>();
        return QVector<DateBox*>{r->txtDocdate[0], r->txtDocdate[1]};
    };
    const Window windows[] = {
        {"transfer", [] { return new frm_Gl_Transfer2Trans; },
         [](LedgerRunWindow* w) {
             auto* t = static_cast<frm_Gl_Transfer2Trans*>(w);
             return QVector<DateBox*>{t->txtDocdate[0], t->txtDocdate[1]};
         },
         true},
        {"post", [] { return new frm_Gl_Post; }, ranged, false},
        {"cancel", [] { return new frm_Gl_CancelPost; }, ranged, false},
        {"verify", [] { return new frm_Gl_VerifyData; }, ranged, false},
        {"accumulate", [] { return new frm_Gl_Cal; },
         [](LedgerRunWindow* w) {
             auto* c = static_cast<frm_Gl_Cal*>(w);
             return QVector<DateBox*>{c->txtBDate[0], c->txtNDate[1]};
         },
         false},
        {"close year", [] { return new frm_Gl_CloseYear; }, [](LedgerRunWindow*) { return QVector<DateBox*>{}; },
         false},
    };
    for (const Window& win : windows) {
        SCOPED_TRACE(win.name);
        std::unique_ptr<LedgerRunWindow> w(win.make());
        w->show();
        w->activateWindow();
        QApplication::processEvents();
        const QVector<DateBox*> dates = win.dates(w.get());
        for (DateBox* box : dates) {
            answerCalendar(box);
            box->setText(QString());
            focus(box);
            calendars = 0;
            press(Qt::Key_F7);
            EXPECT_EQ(calendars, 1);
            EXPECT_EQ(box->Date(), QDate(2024, 3, 20));
            EXPECT_TRUE(box->hasFocus());
            // Entering the box again selects the whole date.
            focus(w->findChild<QPushButton*>());
            focus(box);
            EXPECT_EQ(box->selectedText(), box->text());
            EXPECT_FALSE(box->selectedText().isEmpty());
            // Enter moves on.
            press(Qt::Key_Return);
            EXPECT_FALSE(box->hasFocus());
        }
        if (!dates.isEmpty()) {
            focus(dates[0]);
            press(Qt::Key_Down);
            EXPECT_EQ(dates[0]->hasFocus(), !win.shortcuts);
            if (win.shortcuts) {
                press(Qt::Key_Up);
                EXPECT_TRUE(dates[0]->hasFocus());
            }
        }
        focus(w->findChild<QPushButton*>());
        press(Qt::Key_Escape);
        EXPECT_EQ(w->isVisible(), !win.shortcuts);
    }

    // The transfer dialog: Ctrl+X closes it too; the module list keeps its arrows.
    frm_Gl_Transfer2Trans dlg;
    dlg.show();
    dlg.activateWindow();
    QApplication::processEvents();
    focus(dlg.ListView1);
    dlg.ListView1->setCurrentItem(dlg.ListView1->topLevelItem(0));
    press(Qt::Key_Down);
    EXPECT_TRUE(dlg.ListView1->hasFocus());
    EXPECT_EQ(dlg.ListView1->currentItem(), dlg.ListView1->topLevelItem(1));
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(dlg.isVisible());

    // In the main window the frame goes with the window.
    QMdiArea area;
    area.show();
    auto* inner = new frm_Gl_Transfer2Trans;
    inner->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMdiSubWindow> frame = area.addSubWindow(inner);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    area.setActiveSubWindow(frame);
    focus(inner->cmdExit);
    press(Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!frame || !frame->isVisible());
}

TEST_P(LedgerRunKeysTest, WindowsFitA1366x768ScreenUncut) {
    // What the main window leaves of 1366x768 for a window inside it.
    const QSize room(1366, 600);

    frm_Gl_Transfer2Trans transfer;
    transfer.resize(transfer.sizeHint().boundedTo(room));
    transfer.show();
    QApplication::processEvents();
    EXPECT_LE(transfer.minimumSizeHint().width(), room.width());
    EXPECT_LE(transfer.minimumSizeHint().height(), room.height());
    QTreeWidget* list = transfer.ListView1;
    const QFontMetrics fm(list->font());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        SCOPED_TRACE(item->text(0).toStdString());
        EXPECT_GE(list->columnWidth(0), fm.horizontalAdvance(item->text(0)) + 16);
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(item)));
    }

    frm_Gl_VerifyData verify;
    verify.resize(verify.sizeHint().boundedTo(room));
    verify.show();
    QApplication::processEvents();
    EXPECT_LE(verify.minimumSizeHint().width(), room.width());
    QTabBar* tabs = verify.SSTab1->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i)));
    }
}

// The transfer window in the main window, at the size it opens with: its modules stay whole
// and nothing is laid over the list while a run shows its meter, nor once the documents that
// clash with the journal are listed below them.
TEST_P(LedgerRunKeysTest, TheTransferWindowKeepsItsModulesWholeThroughARunAndItsClashes) {
    openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
    const auto stageASale = [this] {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (app_rec, doctype, bookid, docno, docno_ref, docdate, "
                                    "description) VALUES ('SAL', 'SD', 'SB', 'SV001', 'SV001', ?, 'sale')"),
                     {QDate(2024, 1, 15)});
    };
    stageASale();
    msgAnswer = MsgAnswer::Yes;
    QMdiArea area;
    area.resize(1366, 690);
    area.show();
    auto* w = new frm_Gl_Transfer2Trans;
    QMdiSubWindow* frame = addChildWindow(&area, w);
    frame->show();
    QApplication::processEvents();
    w->txtDocdate[0]->setText(QStringLiteral("01/01/2567"));
    w->txtDocdate[1]->setText(QStringLiteral("31/01/2567"));
    const int listHeight = w->ListView1->height();
    // What is wrong with the window as it stands; empty when the list is whole and clear.
    const auto laidOver = [w, listHeight] {
        QStringList wrong;
        QTreeWidget* list = w->ListView1;
        if (list->height() < listHeight) wrong << QStringLiteral("the list shrank to %1").arg(list->height());
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (!list->viewport()->rect().contains(list->visualItemRect(list->topLevelItem(i))))
                wrong << list->topLevelItem(i)->text(0) + QStringLiteral(" cut");
        const QRect listRect(list->mapTo(w, QPoint(0, 0)), list->size());
        const QRect select(w->cmdSelectAll->mapTo(w, QPoint(0, 0)), w->cmdSelectAll->size());
        if (select.intersects(listRect)) wrong << QStringLiteral("the select-all row over the list");
        for (QWidget* below : {static_cast<QWidget*>(w->lstConflict), static_cast<QWidget*>(w->cmdOk)})
            if (below->isVisible() && !w->rect().contains(QRect(below->mapTo(w, QPoint(0, 0)), below->size())))
                wrong << below->objectName() + QStringLiteral(" outside the window");
        return wrong.join(u'\n');
    };
    EXPECT_EQ(laidOver(), QString());
    QString duringRun = QStringLiteral("the run never reached a step");
    w->setRunHooks({[&](const QString&, int step) {
        if (step != 1) return;
        QApplication::processEvents();
        duringRun = w->strip->isVisible() ? laidOver() : QStringLiteral("no meter shown");
    }});
    w->cmdOk->click();
    EXPECT_EQ(duringRun, QString());
    EXPECT_EQ(laidOver(), QString());

    // A voucher of the journal's own under a staged voucher's number: the clash listed.
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans"));
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans2plm"));
    stageASale();
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                "postgl) VALUES ('GL', 'SB', 'SV001', ?, 'typed', 0, 0)"),
                 {QDate(2024, 1, 10)});
    w->setRunHooks({});
    w->cmdOk->click();
    QApplication::processEvents();
    EXPECT_TRUE(w->lstConflict->isVisible()) << prompts.join(u'\n').toStdString();
    EXPECT_EQ(w->lstConflict->topLevelItemCount(), 1);
    EXPECT_EQ(laidOver(), QString());
}

INSTANTIATE_DB_TEST(LedgerRunKeysTest);
