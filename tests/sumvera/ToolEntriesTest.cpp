// The repair tools open from their entries in the real main window on both engines: the
// add-in item 11.4.6 that addin.ini offers, and the maintenance items of the company
// settings window that menu 1.19 opens.
#include "catalog/CodeChange.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "db/clsDatabase.h"
#include "forms/Shell.h"
#include "masters/SettingsWindows.h"
#include "masters/frm_Sys_Constant.h"
#include "schema/MenuIds.h"
#include "session/MenuRegistry.h"
#include "session/cUser.h"
#include "stock/StockWindows.h"
#include "stock/frm_Ic_ChangeProductID.h"
#include "sumvera/mdiMain.h"
#include "support/CompanyDbFixture.h"
#include "tools/ToolWindows.h"
#include "tools/frm_Sys_ChangeMasterFile.h"
#include "widgets/Matrixpad.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>

namespace {

// Clicks through the menus and the maintenance panel as a user would and checks which tool window
// each click opens, or that it is refused. The fixture opens a fresh company, points settings and
// program folder into the test's temporary folder and sets the user by hand. Tools that would open
// modally are not run: the runner handed to the main window and the settings window notes their
// names in modal, which the tests compare with the expected window. Rights are rows in
// tb_sys_userpermission, so a test changes what its user may do by writing them between clicks.
class ToolEntriesTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone, so without
        // this check the lines below would go on with no company opened.
        if (HasFatalFailure() || IsSkipped()) return;
        ensureApplication();
        openCompany();
        // setPath reaches only QSettings objects made after it, so it comes before any window is
        // created.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tempPath() + QStringLiteral("/settings"));
        programFolder = tempPath() + QStringLiteral("/program");
        QDir().mkpath(programFolder);
        // The tests that need addin.ini write it into this folder before they first call
        // mainWindow().
        setProgramFolder(programFolder);
        gs_apppath = tempPath();
        // The tests that add a second user read this group back from gobjUser, so their user lands
        // in the group ADMIN has.
        const QString group =
            conn.Scalar(QStringLiteral("SELECT groupid FROM tb_sys_user WHERE userid = 'ADMIN'")).toString();
        gobjUser = std::make_unique<cUser>();
        gobjUser->setGroupID(group);
        gobjUser->setUserID(QStringLiteral("ADMIN"));
        gobjUser->setEmpID(QStringLiteral("ADMIN"));
        gobjDatabase().setGroupDataID(QStringLiteral("SDB1"));
        gobjDatabase().setCompanyName(QStringLiteral("Test Co"));
        gd_defaultdate = QDate::currentDate();
        registerSettingsWindows();
        registerToolWindows();
    }
    void TearDown() override {
        // The main window goes first, while the user, the program folder and the company it was
        // opened with are still in place. A test that never loaded it gets null here and deletes
        // nothing.
        if (mdiMain* w = mdimain()) delete w;
        gobjUser.reset();
        setProgramFolder(QString());
        CompanyDbTest::TearDown();
    }
    // Looks through all widgets, not just the top-level ones, because a window placed in the MDI
    // area is a child of its frame. It returns the first match in no set order, so callers must
    // not leave an older window of the same type alive. Null means the window did not open.
    template <class W>
    W* openOne() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* found = qobject_cast<W*>(w)) return found;
        return nullptr;
    }
    QStringList childWindows(mdiMain& w) {
        QStringList out;
        for (QMdiSubWindow* s : w.findChildren<QMdiSubWindow*>())
            if (s->widget()) out << s->widget()->objectName();
        return out;
    }

    // The main window, loaded on first use, running its modal windows here.
    mdiMain& mainWindow() {
        mdiMain& w = gfrmMain();
        // Set before the window is used, so that a tool opened modally from a menu cannot stop the
        // test in its own event loop.
        w.setModalRunner(modalRunner);
        return w;
    }

    QString programFolder;
    QStringList modal;
    // Notes the name and returns at once without showing the window, so the click that opened it
    // returns too.
    const ModalRunner modalRunner = [this](QWidget& w) { modal << w.objectName(); };
    // Answers the password question whatever texts it is asked with, so no prompt waits for input.
    const frm_Sys_Constant::PasswordAsk maintenancePassword = [](const QString&, const QString&) {
        return QStringLiteral("บำรุงรักษาฯ");
    };
};

TEST_P(ToolEntriesTest, TheAddInItemAndTheMaintenanceItemsOpenTheirTools) {
    {
        // The inner block closes the file at its brace, which writes it out before the main window
        // is loaded.
        QFile f(programFolder + QStringLiteral("/addin.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ADDIN]\r\nCMASTER=CHANGE MASTER FILES\r\n");
    }
    mdiMain& main = mainWindow();
    main.show();
    // The index counts from 0, so 5 is the sixth item of the 11.4 group, shown as 11.4.6.
    QAction* addin = main.menuAction(QStringLiteral("mS114"), 5);
    ASSERT_NE(addin, nullptr);
    EXPECT_TRUE(addin->isVisible());
    // The caption joins the item's number with the text after CMASTER= in the file just written.
    EXPECT_EQ(addin->text(), QStringLiteral("11.4.6   CHANGE MASTER FILES"));
    addin->trigger();
    EXPECT_TRUE(childWindows(main).contains(QStringLiteral("frm_Sys_ChangeMasterFile")))
        << childWindows(main).join(QLatin1Char(',')).toStdString();

    // Menu 1.19, then the hidden spot, an item and R.
    for (const MenuItem& item : allMenuItems())
        if (item.window == QLatin1String("frm_Sys_Constant")) main.menuAction(item.array, item.index)->trigger();
    frm_Sys_Constant* settings = openOne<frm_Sys_Constant>();
    ASSERT_NE(settings, nullptr);
    settings->setMaintenancePasswordAsk(maintenancePassword);
    settings->setModalRunner(modalRunner);
    QApplication::processEvents();
    settings->Image2_Click();
    // Thirteen items are indexes 0 to 12, and the cases below go up to 12. A shorter list would
    // leave the combo box without a selection, so the test stops here instead.
    ASSERT_EQ(settings->cboItem->count(), 13) << settings->isVisible();
    const struct {
        int item;
        const char* window;
    } cases[] = {{4, "frm_Sys_UpdateMonthSend"},
                 {9, "frm_tmp_importvk"},
                 {10, "frm_tmp_deletevat"},
                 {11, "frm_tmp_Genconfig_Rpt"},
                 {12, "frm_Sys_Transfer2_PlmGL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        // Emptied for each case, since the comparison below wants exactly one name: a tool opened
        // twice fails as well as one not opened.
        modal.clear();
        settings->cboItem->setCurrentIndex(c.item);
        settings->cmdRun->click();
        EXPECT_EQ(modal, QStringList{QLatin1String(c.window)}) << prompts.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// A keeper of the maintenance right opens a panel tool only while holding the tool's own right.
TEST_P(ToolEntriesTest, ThePanelToolsAskTheirOwnRight) {
    const QString group = gobjUser->GroupID();
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, description, password, "
                                "Revoke, AllowSetPermission, empid) VALUES (?, 'KEEPER', '-', '-', '-', 'N', 'N', "
                                "'KEEPER')"),
                 {group});
    // Adds a row without removing an earlier one, so the test grants each menu id once.
    const auto grant = [&](const char* menuId, const char* letters) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                                    "VALUES (?, 'KEEPER', ?, ?)"),
                     {group, QLatin1String(menuId), QLatin1String(letters)});
    };
    // The keeper holds the full letters on the settings window but no row for any tool, which is
    // what the first click of each case depends on.
    grant(menuid::kSettings, "MIED");
    gobjUser->setUserID(QStringLiteral("KEEPER"));
    // Built directly rather than through the registry or a menu, so opening the panel is not what
    // is tested here. It dies with the test body, before the fixture members its runner uses.
    frm_Sys_Constant settings;
    settings.setMaintenancePasswordAsk(maintenancePassword);
    settings.setModalRunner(modalRunner);
    settings.show();
    settings.Image2_Click();
    const struct {
        int item;
        const char* window;
        const char* right;
    } cases[] = {{4, "frm_Sys_UpdateMonthSend", menuid::kMonthRepair},
                 {9, "frm_tmp_importvk", menuid::kImportVarnok},
                 {10, "frm_tmp_deletevat", menuid::kDeleteVat},
                 {11, "frm_tmp_Genconfig_Rpt", menuid::kMarginList},
                 {12, "frm_Sys_Transfer2_PlmGL", menuid::kExportHalvern}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        settings.cboItem->setCurrentIndex(c.item);
        modal.clear();
        prompts.clear();
        settings.cmdRun->click();
        // First click, without the tool's right: nothing opens and the refusal is told exactly
        // once.
        EXPECT_TRUE(modal.isEmpty());
        EXPECT_EQ(prompts, QStringList{QStringLiteral("คุณไม่สิทธ์ในการใช้งานส่วนนี้ !!!")});
        // M alone must be enough. The same panel is clicked again with no new login, so the right
        // has to be read at the click and not remembered from the refusal.
        grant(c.right, "M");
        prompts.clear();
        settings.cmdRun->click();
        EXPECT_EQ(modal, QStringList{QLatin1String(c.window)}) << prompts.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// A product code moves on every road only with the code change tool's right and the open
// and edit rights of the product master: the panel's button (which asks the maintenance
// rights as well), the window opened through the registry, and the tool of menu 11.4.6.
TEST_P(ToolEntriesTest, EveryRoadToAProductCodeChangeAsksTheCodeChangeRights) {
    {
        QFile f(programFolder + QStringLiteral("/addin.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ADDIN]\r\nCMASTER=CHANGE MASTER FILES\r\n");
    }
    // SetUp registers the settings and tool windows only, and the registry road below asks for a
    // stock window by name.
    registerStockWindows();
    const QString group = gobjUser->GroupID();
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, description, password, "
                                "Revoke, AllowSetPermission, empid) VALUES (?, 'CLERK', '-', '-', '-', 'N', 'N', "
                                "'CLERK')"),
                 {group});
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('P-1', 'สินค้า')"));
    mdiMain& main = mainWindow();
    main.show();
    // The main window was loaded and shown while ADMIN was the user; the rights asked from here on
    // are the clerk's.
    gobjUser->setUserID(QStringLiteral("CLERK"));

    enum class Road { Panel, Registry, Menu };
    // Renames P-1 to P-RENAMED by one road as the clerk would; true when the code moved.
    const auto rename = [&](Road road) {
        // Any question asked before the run is answered Yes, so a code that stays put was stopped
        // by a missing right and not by the answer.
        msgAnswer = MsgAnswer::Yes;
        if (road == Road::Menu) {
            main.menuAction(QStringLiteral("mS114"), 5)->trigger();
            // A refused window is simply not found. The road then does nothing more, and the count
            // below reports that the code did not move.
            if (auto* w = openOne<frm_Sys_ChangeMasterFile>()) {
                // The combo box lists the kinds in the order of codeChangeKinds(), so the position
                // found there serves as its index.
                const auto& kinds = codeChangeKinds();
                for (int i = 0; i < kinds.size(); ++i)
                    if (kinds[i].kind == schema::MasterKind::Product) w->cboTypeCode->setCurrentIndex(i);
                // Called directly because a combo box signals no change when the index set is the
                // one it already had.
                w->cboTypeCode_Click();
                w->txtCode->setText(QStringLiteral("P-1"));
                w->txtNewCode->setText(QStringLiteral("P-RENAMED"));
                w->cmdStart->click();
            }
        } else {
            // Holds the window of the registry road alone; a refusing factory returns null and
            // leaves it empty.
            std::unique_ptr<QWidget> owned;
            if (road == Road::Panel) {
                for (const MenuItem& item : allMenuItems())
                    if (item.window == QLatin1String("frm_Sys_Constant"))
                        main.menuAction(item.array, item.index)->trigger();
                if (auto* settings = openOne<frm_Sys_Constant>()) {
                    settings->setMaintenancePasswordAsk(maintenancePassword);
                    settings->setModalRunner(modalRunner);
                    settings->setModalRunner(modalRunner);
                    settings->Image2_Click();
                    settings->cmdChangeProductID->click();
                }
            } else {
                owned.reset(windowFactory(QStringLiteral("frm_Ic_ChangeProductID"))());
            }
            if (auto* w = openOne<frm_Ic_ChangeProductID>()) {
                Matrixpad& g = *w->Matrixpad1;
                // The old code's cell is made current before its update handler is called by hand,
                // as if it had been typed; the new code is filled in after that.
                g.GotoCell(1, frm_Ic_ChangeProductID::colOldID);
                g.setTextMatrix(1, frm_Ic_ChangeProductID::colOldID, QStringLiteral("P-1"));
                w->Matrixpad1_CellUpdate();
                g.setTextMatrix(1, frm_Ic_ChangeProductID::colNewID, QStringLiteral("P-RENAMED"));
                w->cmdStart->click();
                // The panel's window has no owner here and is deleted, or openOne could find it
                // again on a later road. The registry's window is freed by owned.
                if (!owned) delete w;
            }
        }
        main.findChild<QMdiArea*>()->closeAllSubWindows();
        // Windows that delete themselves on closing only post that deletion, and no event loop
        // runs here to carry it out. Without this the next road could pick up a window from the
        // last one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Read from the table rather than from the window, so a run that only claims success does
        // not count.
        const bool moved =
            conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_product WHERE productid = 'P-RENAMED'")).toInt() ==
            1;
        // Puts the code back so that the next road starts from P-1 again; it changes no row when
        // the rename was refused.
        conn.Execute(QStringLiteral("UPDATE tb_ic_product SET productid = 'P-1' WHERE productid = 'P-RENAMED'"));
        return moved;
    };
    const struct {
        const char* name;
        // Pairs of menu id and letters, where M opens and E edits: "IE" on the products lacks the
        // open right and "MID" the edit right, so both fail on all three roads. With "M" alone on
        // the settings but the code change and product rights in full, only the panel refuses.
        QList<QPair<const char*, const char*>> rights;
        bool panel, registry, menu;
    } cases[] = {
        {"the settings window's open right alone", {{menuid::kSettings, "M"}}, false, false, false},
        {"no product right", {{menuid::kSettings, "MIED"}, {menuid::kCodeChange, "M"}}, false, false, false},
        {"the product's edit right without its open right",
         {{menuid::kSettings, "MIED"}, {menuid::kCodeChange, "M"}, {menuid::kProducts, "IE"}},
         false,
         false,
         false},
        {"the product's open right without its edit right",
         {{menuid::kSettings, "MIED"}, {menuid::kCodeChange, "M"}, {menuid::kProducts, "MID"}},
         false,
         false,
         false},
        {"no code change right", {{menuid::kSettings, "MIED"}, {menuid::kProducts, "MIED"}}, false, false, false},
        {"the code change rights without the maintenance rights",
         {{menuid::kSettings, "M"}, {menuid::kCodeChange, "M"}, {menuid::kProducts, "ME"}},
         false,
         true,
         true},
        {"every right",
         {{menuid::kSettings, "MIED"}, {menuid::kCodeChange, "M"}, {menuid::kProducts, "ME"}},
         true,
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights of the case before are removed first, so each case holds exactly the rows it
        // lists.
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_userpermission WHERE userid = 'CLERK'"));
        for (const auto& [menuId, letters] : c.rights)
            conn.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                                        "VALUES (?, 'CLERK', ?, ?)"),
                         {group, QLatin1String(menuId), QLatin1String(letters)});
        EXPECT_EQ(rename(Road::Panel), c.panel) << "panel";
        EXPECT_EQ(rename(Road::Registry), c.registry) << "registry";
        EXPECT_EQ(rename(Road::Menu), c.menu) << "menu";
    }
    // A refusal is a prompt, not an error, so this list stays empty even after the refused roads.
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

// TEST_P bodies run only once instantiated; this supplies the engine each of them is run on.
INSTANTIATE_DB_TEST(ToolEntriesTest);
