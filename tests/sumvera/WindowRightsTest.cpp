// The open right of every window, checked where the registry creates it, whoever opens it;
// the batch windows' own checks before their runs.
#include "debts/frm_Ar_GenBill.h"
#include "forms/RecordForm.h"
#include "ledger/frm_Gl_CancelPost.h"
#include "schema/MenuIds.h"
#include "schema/MenuTable.h"
#include "session/MenuRegistry.h"
#include "session/cUser.h"
#include "sumvera/AppWindows.h"
#include "support/CompanyDbFixture.h"
#include "support/LockWaits.h"
#include "support/PlacedWindows.h"
#include "vat/frm_Vat_ChangeMonth.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

std::string s(const QString& q) { return q.toStdString(); }

const MenuItem* itemOpening(const QString& window) {
    for (const MenuItem& m : allMenuItems())
        if (!m.menuId.isEmpty() && m.window.compare(window, Qt::CaseInsensitive) == 0) return &m;
    return nullptr;
}

// The caption a refusal names for a rights key: that of the menu item carrying it, else of
// the rights row a window has of its own.
QString captionOfKey(const QString& key) {
    for (const MenuItem& m : allMenuItems())
        if (m.menuId == key) return m.caption;
    for (const menudecl::WindowRightRow& w : menudecl::windowRightRows())
        if (QLatin1String(w.menuId) == key) return QString::fromUtf8(w.caption);
    return QString();
}

QWidget* visibleWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

}  // namespace

class WindowRightsTest : public RegisteredWindowsTest {
protected:
    void SetUp() override {
        RegisteredWindowsTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // A clerk of the administrators' group with no rights row at all.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, description, password, "
                           "Revoke, AllowSetPermission, empid) "
                           "SELECT groupid, 'CLERK', 'Clerk', '-', password, 'N', 'N', 'CLERK' "
                           "FROM tb_sys_user WHERE userid = 'ADMIN'"));
        m_group = conn.Scalar(QStringLiteral("SELECT groupid FROM tb_sys_user WHERE userid = 'CLERK'")).toString();
        gobjUser = std::make_unique<cUser>();
        gobjUser->setGroupID(m_group);
        gobjUser->setUserID(QStringLiteral("CLERK"));
        gobjUser->setEmpID(QStringLiteral("CLERK"));
    }

    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        QApplication::processEvents();
        gobjUser.reset();
        CompanyDbTest::TearDown();
    }

    void grant(const QString& menuId, const QString& rights) {
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_userpermission WHERE userid = 'CLERK' AND menuid = ?"),
                     {menuId});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                                    "VALUES (?, 'CLERK', ?, ?)"),
                     {m_group, menuId, rights});
    }
    // An opening that waited out another workstation's hold: its wait shown, then told once
    // in Thai as a window not opened, no error and nothing of the wait left.
    void expectWaitedOpeningTold(const ReadWaitSeen& seen) {
        EXPECT_TRUE(errors.isEmpty()) << s(errors.join(QLatin1Char('\n')));
        EXPECT_EQ(
            prompts,
            QStringList{QString::fromUtf8("เครื่องอื่นกำลังบันทึกข้อมูลที่ต้องใช้อยู่ ยังเปิดหน้าต่างไม่ได้ โปรดรอสักครู่แล้วลองใหม่อีกครั้ง..")})
            << s(prompts.join(QLatin1Char('\n')));
        EXPECT_TRUE(seen.hourglass);
        EXPECT_TRUE(seen.told);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    void revokeAll() { conn.Execute(QStringLiteral("DELETE FROM tb_sys_userpermission WHERE userid = 'CLERK'")); }
    qint64 count(const QString& sql) { return conn.Scalar(sql).toLongLong(); }

    QString m_group;
};

// Every window that a menu, a button or a key can open is made by its registered factory:
// without a rights row it is refused with its message; with M alone it opens, read-only.
TEST_P(WindowRightsTest, EveryWindowRefusesWithoutItsOpenRightAndOpensReadOnlyWithM) {
    int checked = 0;
    for (const QString& name : registeredWindows()) {
        const QString key = windowRightsKey(name);
        if (key.isEmpty()) continue;
        SCOPED_TRACE(s(name));
        const MenuItem* item = itemOpening(name);
        const WindowFactory factory = windowFactory(name);
        ASSERT_TRUE(bool(factory));

        revokeAll();
        prompts.clear();
        EXPECT_EQ(factory(), nullptr);
        const QString caption = item ? item->caption : captionOfKey(key);
        EXPECT_EQ(prompts, QStringList{noRightText(WindowRight::Open, item ? item->caption : caption)});

        grant(key, QStringLiteral("M"));
        prompts.clear();
        std::unique_ptr<QWidget> w(factory());
        ASSERT_NE(w, nullptr);
        if (!item || item->how != MenuHow::Modal) {
            w->show();
            QApplication::processEvents();
            for (const char* button : {"cmdAddNew", "cmdSave", "cmdDelete"})
                for (QAbstractButton* b : w->findChildren<QAbstractButton*>(QString::fromLatin1(button)))
                    EXPECT_FALSE(b->isEnabled()) << button;
            w->hide();
        }
        EXPECT_TRUE(errors.isEmpty()) << s(errorTexts.join(QLatin1Char('\n')));
        errors.clear();
        errorTexts.clear();
        ++checked;
    }
    EXPECT_GT(checked, 150);
}

// A rights read that fails (a lost connection) is told once, as its failure: the window
// stays shut and no refusal of a right the user holds follows it.
TEST_P(WindowRightsTest, ARightsReadThatFailsIsToldOnceWithoutARefusal) {
    const QString name = QStringLiteral("frm_Gl_Trans");
    const QString key = windowRightsKey(name);
    ASSERT_FALSE(key.isEmpty());
    grant(key, QStringLiteral("MIED"));
    dropView(QStringLiteral("v_sys_adetailuser"));
    prompts.clear();
    EXPECT_EQ(windowFactory(name)(), nullptr);
    EXPECT_EQ(errors, QStringList{QStringLiteral("fGetUserPermision")});
    EXPECT_TRUE(prompts.isEmpty()) << s(prompts.join(QLatin1Char('\n')));
}

// A window opened while another workstation holds what its opening reads (SQLite's writer
// holding a company kept in its rollback journal, a table held whole on the server) shows the
// hourglass while it waits on SQLite, whose wait is its own; a hold past the wait is told once,
// in Thai, as a window not opened, and no refusal of a right the user holds follows. Once the
// hold is gone it opens.
TEST_P(WindowRightsTest, AWindowOpenedBehindAnotherWorkstationsHoldShowsItsWaitAndTellsIt) {
    keepRollbackJournal();
    const QString name = QStringLiteral("frm_Gl_Trans");
    const QString key = windowRightsKey(name);
    ASSERT_FALSE(key.isEmpty());
    grant(key, QStringLiteral("MIED"));
    auto held = std::make_unique<ReadsHeld>(connectionText(), QStringLiteral("tb_sys_userpermission"));
    Connection& conn = gobjConnection();
    conn.setLockTimeout(ReadsHeld::waitMs(conn));
    // The main window, where the menu chosen stood over its middle: painted again meanwhile.
    QMainWindow main;
    main.setCentralWidget(new QWidget);
    main.statusBar();
    main.resize(1366, 744);
    main.show();
    QApplication::processEvents();
    struct Paints : QObject {
        QWidget* middle = nullptr;
        std::atomic<bool> painted{false};
        bool eventFilter(QObject* o, QEvent* e) override {
            if (o == middle && e->type() == QEvent::Paint) painted = true;
            return false;
        }
    } paints;
    paints.middle = main.centralWidget();
    qApp->installEventFilter(&paints);
    std::atomic<bool> opened{false}, painted{false};
    // Painted while the hourglass tells the wait.
    std::thread watcher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(conn.lockWaitMomentMs()));
        painted = seenUntil(opened, [&] { return QApplication::overrideCursor() != nullptr && paints.painted; });
    });
    ReadWaitSeen seen(main, ReadsHeld::lookAtMs(conn));
    prompts.clear();
    errors.clear();
    EXPECT_EQ(windowFactory(name)(), nullptr);
    opened = true;
    watcher.join();
    seen.end();
    qApp->removeEventFilter(&paints);
    held.reset();
    conn.setLockTimeout(0);
    expectWaitedOpeningTold(seen);
    EXPECT_TRUE(painted);
    prompts.clear();
    std::unique_ptr<QWidget> w(windowFactory(name)());
    EXPECT_NE(w, nullptr);
    EXPECT_TRUE(prompts.isEmpty()) << s(prompts.join(QLatin1Char('\n')));
}

// A window created while nothing is held, whose opening reads then wait on another
// workstation's hold (on SQLite a company kept in its rollback journal): the wait is shown, the
// failure told once as a window not opened, and the window is not left open half-loaded taking
// typing; shown again once the hold is gone it loads, its toolbar as the rights give it.
TEST_P(WindowRightsTest, AWindowWhoseOpeningWaitedOutAHoldClosesAndLoadsWhenAskedAgain) {
    keepRollbackJournal();
    const QString name = QStringLiteral("frm_Sal_Saledebit");
    grant(windowRightsKey(name), QStringLiteral("MIED"));
    QMainWindow main;
    main.setCentralWidget(new QWidget);
    main.resize(1366, 744);
    main.show();
    QApplication::processEvents();
    std::unique_ptr<QWidget> w(windowFactory(name)());
    ASSERT_NE(w, nullptr);
    auto* form = qobject_cast<RecordForm*>(w.get());
    ASSERT_NE(form, nullptr);
    auto held = std::make_unique<ReadsHeld>(connectionText(), QStringLiteral("tb_sal_saledebit"));
    Connection& conn = gobjConnection();
    conn.setLockTimeout(ReadsHeld::waitMs(conn));
    ReadWaitSeen seen(main, ReadsHeld::lookAtMs(conn));
    prompts.clear();
    errors.clear();
    w->show();
    seen.end();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    expectWaitedOpeningTold(seen);
    EXPECT_FALSE(w->isVisible()) << "left open half-loaded";
    EXPECT_FALSE(form->IsLoaded());

    held.reset();
    conn.setLockTimeout(0);
    prompts.clear();
    w->show();
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_TRUE(prompts.isEmpty()) << s(prompts.join(QLatin1Char('\n')));
    EXPECT_TRUE(errors.isEmpty()) << s(errors.join(QLatin1Char('\n')));
    EXPECT_TRUE(form->cmdSave->isEnabled());
    EXPECT_TRUE(form->cmdAddNew->isEnabled());
    w->close();
}

// The rights place every window: a window without a rights key is one every user keeps, and
// a window the rights cannot place opens for nobody while a user is logged in.
TEST_P(WindowRightsTest, AWindowTheRightsCannotPlaceOpensForNobody) {
    QStringList unkeyed;
    for (const QString& name : registeredWindows())
        if (windowRightsKey(name).isEmpty() && name != QLatin1String("frmAbout")) unkeyed << name;
    EXPECT_TRUE(unkeyed.isEmpty()) << s(unkeyed.join(QLatin1Char(',')));
    registerWindow(QStringLiteral("frm_Unplaced"), [] { return new QWidget; });
    grant(QStringLiteral("119_S1"), QStringLiteral("MIED"));
    prompts.clear();
    EXPECT_EQ(windowFactory(QStringLiteral("frm_Unplaced"))(), nullptr);
    EXPECT_EQ(prompts, QStringList{noRightText(WindowRight::Open, QStringLiteral("frm_Unplaced"))});
    // The about window of the help group: every user keeps its item.
    if (!windowFactory(QStringLiteral("frmAbout")))
        registerWindow(QStringLiteral("frmAbout"), [] { return new QWidget; });
    prompts.clear();
    std::unique_ptr<QWidget> about(windowFactory(QStringLiteral("frmAbout"))());
    EXPECT_NE(about, nullptr);
    EXPECT_TRUE(prompts.isEmpty());
    registerWindow(QStringLiteral("frm_Unplaced"), {});
}

// The maintenance panel's tools ask their own right: the maintenance right alone opens
// none of them. The windows reached from a form open under that form's item.
TEST_P(WindowRightsTest, ToolsAskTheirOwnRightAndReachedWindowsTheirOpenersRight) {
    const struct {
        const char* window;
        const char* right;
    } cases[] = {
        {"frm_Sys_UpdateMonthSend", menuid::kMonthRepair},
        {"frm_tmp_deletevat", menuid::kDeleteVat},
        {"frm_Sys_SetAddressThaiEng", menuid::kAddressFlag},
        {"frm_tmp_Genconfig_Rpt", menuid::kMarginList},
        {"frm_tmp_importvk", menuid::kImportVarnok},
        {"frm_Sys_ImportDBFrom_PLM", menuid::kImportHalvern},
        {"frm_Sys_Transfer2_PlmGL", menuid::kExportHalvern},
        {"frmClear", menuid::kSettings},
        {"frmCleanTransGL", menuid::kSettings},
        {"frm_Sys_Branch", menuid::kBanks},
        {"frm_sys_vendercode", menuid::kCustomers},
        {"RepLogIn_LogOut", "12020_S2"},
        {"Rep_Ic_TransferStock", "410_S1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const QString window = QLatin1String(c.window);
        EXPECT_EQ(windowRightsKey(window), QLatin1String(c.right));
        revokeAll();
        if (QLatin1String(c.right) != QLatin1String(menuid::kSettings))
            grant(QLatin1String(menuid::kSettings), QStringLiteral("MIED"));
        prompts.clear();
        EXPECT_EQ(windowFactory(window)(), nullptr);
        const QString refusal = noRightText(WindowRight::Open, captionOfKey(QLatin1String(c.right)));
        EXPECT_EQ(prompts, QStringList{refusal});
        grant(QLatin1String(c.right), QStringLiteral("M"));
        prompts.clear();
        std::unique_ptr<QWidget> w(windowFactory(window)());
        EXPECT_NE(w, nullptr);
        EXPECT_FALSE(prompts.contains(refusal));
    }
}

// Buttons and keys that open another window go through the same check.
TEST_P(WindowRightsTest, ButtonsOpeningAnotherWindowAskItsOpenRight) {
    grant(windowRightsKey(QStringLiteral("frm_Ar_GenBill")), QStringLiteral("M"));
    std::unique_ptr<QWidget> owner(windowFactory(QStringLiteral("frm_Ar_GenBill"))());
    auto* gen = qobject_cast<frm_Ar_GenBill*>(owner.get());
    ASSERT_NE(gen, nullptr);
    gen->show();
    prompts.clear();
    gen->cmdPrintForm->click();
    QApplication::processEvents();
    EXPECT_EQ(visibleWindow(QStringLiteral("frm_Ar_PrintBill")), nullptr);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], noRightText(WindowRight::Open, itemOpening(QStringLiteral("frm_Ar_PrintBill"))->caption));

    grant(windowRightsKey(QStringLiteral("frm_Ar_PrintBill")), QStringLiteral("M"));
    prompts.clear();
    gen->cmdPrintForm->click();
    QApplication::processEvents();
    EXPECT_NE(visibleWindow(QStringLiteral("frm_Ar_PrintBill")), nullptr);
    EXPECT_TRUE(prompts.isEmpty()) << s(prompts.join(QLatin1Char('\n')));
}

// The batch windows check their right themselves before a run, however they were opened:
// the open right for the billing notes and the filing month, D for the cancellation.
TEST_P(WindowRightsTest, BatchWindowsRunOnlyWithTheirRight) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) "
                       "VALUES ('M', 'JV', 'JV-1', '2024-03-01', 1)"));
    {
        frm_Ar_GenBill gen;
        gen.show();
        prompts.clear();
        gen.cmdGenBill->click();
        EXPECT_EQ(prompts,
                  QStringList{noRightText(WindowRight::Open, itemOpening(QStringLiteral("frm_Ar_GenBill"))->caption)});
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ar_bill")), 0);
    }
    {
        frm_Vat_ChangeMonth change(false);
        change.show();
        prompts.clear();
        msgAnswer = MsgAnswer::Yes;
        change.cmdOk[0]->click();
        EXPECT_EQ(prompts, QStringList{noRightText(WindowRight::Open,
                                                   itemOpening(QStringLiteral("frm_Vat_ChangeMonth"))->caption)});
    }
    const QString cancelCaption = itemOpening(QStringLiteral("frm_Gl_CancelPost"))->caption;
    frm_Gl_CancelPost cancel;
    cancel.show();
    for (const char* rights : {"", "M", "MIE"}) {
        SCOPED_TRACE(rights);
        if (*rights) grant(windowRightsKey(QStringLiteral("frm_Gl_CancelPost")), QString::fromLatin1(rights));
        prompts.clear();
        msgAnswer = MsgAnswer::Yes;
        cancel.cmdStart->click();
        EXPECT_EQ(prompts, QStringList{noRightText(WindowRight::Delete, cancelCaption)});
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE postgl = 1")), 1);
    }
    grant(windowRightsKey(QStringLiteral("frm_Gl_CancelPost")), QStringLiteral("MD"));
    prompts.clear();
    cancel.cmdStart->click();
    EXPECT_TRUE(errors.isEmpty()) << s(errorTexts.join(QLatin1Char('\n')));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE postgl = 1")), 0);
}

// The change by a tax-number range opens from its button on 8.3, under 8.3's open right.
TEST_P(WindowRightsTest, TheChangeByTaxNumbersOpensFromTheFilingMonthWindow) {
    const QString caption = itemOpening(QStringLiteral("frm_Vat_ChangeMonth"))->caption;
    frm_Vat_ChangeMonth change(false);
    change.show();
    ASSERT_NE(change.cmdByTaxno, nullptr);
    prompts.clear();
    change.cmdByTaxno->click();
    QApplication::processEvents();
    EXPECT_EQ(visibleWindow(QStringLiteral("frm_Vat_ChangeSendMonth")), nullptr);
    EXPECT_EQ(prompts, QStringList{noRightText(WindowRight::Open, caption)});

    grant(windowRightsKey(QStringLiteral("frm_Vat_ChangeMonth")), QStringLiteral("M"));
    prompts.clear();
    change.cmdByTaxno->click();
    QApplication::processEvents();
    EXPECT_NE(visibleWindow(QStringLiteral("frm_Vat_ChangeSendMonth")), nullptr);
    EXPECT_TRUE(prompts.isEmpty()) << s(prompts.join(QLatin1Char('\n')));
}

INSTANTIATE_DB_TEST(WindowRightsTest);
