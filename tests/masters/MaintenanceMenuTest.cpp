// The hidden maintenance menu of the company settings window: its password setting,
// the rights each command needs (failing closed), and the commands it runs.
#include "masters/SettingsWindowFixture.h"
#include "masters/SettingsWindows.h"
#include "schema/MenuIds.h"
#include "session/MenuRegistry.h"
#include "widgets/RecordToolbar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kRefused = QStringLiteral("คุณไม่สิทธ์ในการใช้งานส่วนนี้ !!!");
const QString kDefaultPassword = QStringLiteral("บำรุงรักษาฯ");

// ---- the password setting ---------------------------------------------------------------

class MaintenancePasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        QStandardPaths::setTestModeEnabled(true);
        DeleteSetting(kAppTitle, kMaintenanceSection);
    }
    void TearDown() override { DeleteSetting(kAppTitle, kMaintenanceSection); }
};

TEST_F(MaintenancePasswordTest, TheDefaultUntilASettingChangesIt) {
    EXPECT_EQ(kDefaultPassword.size(), 11);
    EXPECT_TRUE(checkMaintenancePassword(kDefaultPassword));
    for (const QString& wrong : {QString(), QStringLiteral(""), kDefaultPassword + QLatin1Char(' '),
                                 QLatin1Char(' ') + kDefaultPassword, kDefaultPassword.left(10), QStringLiteral("x")})
        EXPECT_FALSE(checkMaintenancePassword(wrong)) << wrong.toStdString();

    setMaintenancePassword(QStringLiteral("รหัสใหม่ 2"));
    const QString stored = GetSetting(kAppTitle, kMaintenanceSection, kMaintenancePasswordKey);
    EXPECT_FALSE(stored.contains(QStringLiteral("รหัสใหม่")));  // kept as a hash only
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(checkMaintenancePassword(QStringLiteral("รหัสใหม่ 2")));
    EXPECT_FALSE(checkMaintenancePassword(QStringLiteral("รหัสใหม่2")));
    EXPECT_FALSE(checkMaintenancePassword(kDefaultPassword));

    // A damaged setting refuses everything rather than falling back to the default.
    SaveSetting(kAppTitle, kMaintenanceSection, kMaintenancePasswordKey, QStringLiteral("garbage"));
    EXPECT_FALSE(checkMaintenancePassword(kDefaultPassword));
    EXPECT_FALSE(checkMaintenancePassword(QStringLiteral("garbage")));

    setMaintenancePassword(QString());  // back to the default
    EXPECT_TRUE(checkMaintenancePassword(kDefaultPassword));
}

// ---- the menu in the window ---------------------------------------------------------------

class MaintenanceMenuTest : public SettingsWindowTest {
protected:
    void SetUp() override {
        SettingsWindowTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        registerSettingsWindows();
        maintenancePassword = [this](const QString& prompt, const QString& title) {
            passwordPrompts << prompt + QLatin1Char('|') + title;
            return typedPassword;
        };
        modalRunner = [this](QWidget& w) { shown << w.metaObject()->className(); };
    }

    // Reveals the panel, chooses the item and presses R.
    void run(frm_Sys_Constant& w, int item) {
        w.Image2_Click();
        w.cboItem->setCurrentIndex(item);
        w.cmdRun->click();
    }

    QString typedPassword = kDefaultPassword;
    QStringList passwordPrompts;
    QStringList shown;
};

TEST_P(MaintenanceMenuTest, TheHiddenSpotRevealsThePanel) {
    auto w = openWindow();
    EXPECT_FALSE(w->cboItem->isVisible());
    EXPECT_FALSE(w->cmdRun->isVisible());
    ASSERT_EQ(w->cboItem->count(), 13);
    EXPECT_EQ(w->cboItem->itemText(0), QStringLiteral("(1) UPDATE PROGRAM"));
    EXPECT_EQ(w->cboItem->itemText(8), QStringLiteral("(9) REPAIR ADDRESS"));
    EXPECT_EQ(w->cboItem->itemText(9), QStringLiteral("(10) IMPORT (Varnok Ledger)"));
    EXPECT_EQ(w->cboItem->itemText(10), QStringLiteral("(11) DELETE VAT"));
    EXPECT_EQ(w->cboItem->itemText(11), QStringLiteral("(12) MARGIN LIST"));
    EXPECT_EQ(w->cboItem->itemText(12), QStringLiteral("(13) EXPORT (Halvern)"));
    EXPECT_EQ(w->cboItem->currentIndex(), 0);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w->Image2, &click);
    EXPECT_TRUE(w->cboItem->isVisible());
    EXPECT_TRUE(w->cmdRun->isVisible());
    EXPECT_EQ(prompts, QStringList{QStringLiteral("CONGRATULATION..")});
}

TEST_P(MaintenanceMenuTest, ThePasswordIsAskedAtEveryRun) {
    auto w = openWindow();
    struct Case {
        const char* name;
        QString typed;
        bool opens;
    };
    const Case cases[] = {
        {"cancelled", QString(), false},
        {"wrong", QStringLiteral("12345678901"), false},
        {"right", kDefaultPassword, true},
        {"right again", kDefaultPassword, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        shown.clear();
        passwordPrompts.clear();
        typedPassword = c.typed;
        run(*w, 0);
        EXPECT_EQ(passwordPrompts, QStringList{QStringLiteral("กรุณาใส่รหัสผ่านการใช้งาน|PASSWORD..")});
        if (c.opens) {
            EXPECT_EQ(shown, QStringList{QStringLiteral("frm_sys_updateprogram")});
            EXPECT_EQ(prompts, QStringList{QStringLiteral("CONGRATULATION..")});
        } else {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_EQ(prompts, (QStringList{QStringLiteral("CONGRATULATION.."), kRefused}));
        }
    }
    // A changed setting takes effect at the next run.
    setMaintenancePassword(QStringLiteral("ใหม่"));
    shown.clear();
    run(*w, 0);
    EXPECT_TRUE(shown.isEmpty());
    typedPassword = QStringLiteral("ใหม่");
    run(*w, 0);
    EXPECT_EQ(shown, QStringList{QStringLiteral("frm_sys_updateprogram")});
}

TEST_P(MaintenanceMenuTest, ToolWindowsOpenByTheirRegistryName) {
    registerWindow(QStringLiteral("frmClear"), [] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("clear"));
        return w;
    });
    QStringList names;
    modalRunner = [&names](QWidget& w) { names << w.objectName(); };
    auto w = openWindow();
    run(*w, 1);
    EXPECT_EQ(names, QStringList{QStringLiteral("clear")});
    // A tool that is not built yet says so and changes nothing.
    registerWindow(QStringLiteral("frmCleanTransGL"), {});
    prompts.clear();
    run(*w, 7);
    EXPECT_EQ(prompts.value(1), QStringLiteral("หน้าต่าง frmCleanTransGL ยังไม่พร้อมใช้งาน.."));
    registerWindow(QStringLiteral("frmClear"), {});
}

// The product-code change opens beside the window by its name, only with the password.
TEST_P(MaintenanceMenuTest, TheProductCodeChangeOpensOnlyWithThePassword) {
    int opened = 0;
    registerWindow(QStringLiteral("frm_Ic_ChangeProductID"), [&opened] {
        ++opened;
        return new QWidget;
    });
    auto w = openWindow();
    EXPECT_FALSE(w->cmdChangeProductID->isVisible());
    w->Image2_Click();
    ASSERT_TRUE(w->cmdChangeProductID->isVisible());
    prompts.clear();
    typedPassword = QStringLiteral("wrong");
    w->cmdChangeProductID->click();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(prompts, QStringList{kRefused});
    typedPassword = kDefaultPassword;
    w->cmdChangeProductID->click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(shown.isEmpty());  // not modal
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != w.get() && !qobject_cast<frm_Sys_Constant*>(top)) top->close();
    registerWindow(QStringLiteral("frm_Ic_ChangeProductID"), {});
}

TEST_P(MaintenanceMenuTest, RepairAddressRebuildsTheViews) {
    const QStringList views = {QStringLiteral("v_ap_label"),        QStringLiteral("v_ap_rep_apperson"),
                               QStringLiteral("v_ar_label"),        QStringLiteral("v_ar_rep_arperson"),
                               QStringLiteral("v_pur_aaddress_ap"), QStringLiteral("v_sal_aaddress_ar"),
                               QStringLiteral("v_sys_rep_person")};
    dropView(QStringLiteral("v_ap_label"));
    dropView(QStringLiteral("v_sal_aaddress_ar"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ap_person (id, name, address, tumbontype, district, thaieng) "
                       "VALUES ('S1', 'ผู้ขาย', 'เลขที่ 1', 1, 'ลุมพินี', 'T')"));
    auto w = openWindow();
    for (int round = 0; round < 2; ++round) {  // twice leaves the same views
        prompts.clear();
        run(*w, 8);
        EXPECT_EQ(prompts.value(1), QStringLiteral("สิ้นสุดการปรับปรุง.."));
        EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
        for (const QString& v : views) EXPECT_TRUE(conn.ViewExists(v)) << v.toStdString();
    }
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT id, isheadoffice, row_1 FROM v_pur_aaddress_ap")),
              QStringList{QStringLiteral("S1|Y|เลขที่ 1  แขวงลุมพินี")});
}

// ---- rights, failing closed ----------------------------------------------------------------

TEST_P(MaintenanceMenuTest, EachCommandNeedsItsRights) {
    // The tools' own rights beside the maintenance right; NOTOOLS holds that right alone.
    QList<QPair<QString, QString>> keeper{{QStringLiteral("119_S1"), QStringLiteral("MIED")}};
    for (const char* tool : {menuid::kMonthRepair, menuid::kImportHalvern, menuid::kImportVarnok, menuid::kDeleteVat,
                             menuid::kMarginList, menuid::kExportHalvern, menuid::kAddinVerifyPayment})
        keeper.append({QLatin1String(tool), QStringLiteral("M")});
    addUser(QStringLiteral("KEEPER"), keeper);
    addUser(QStringLiteral("NOTOOLS"), {{QStringLiteral("119_S1"), QStringLiteral("MIED")}});
    addUser(QStringLiteral("EDITOR"), {{QStringLiteral("119_S1"), QStringLiteral("MIE")}});
    addUser(QStringLiteral("CLERK"),
            {{QStringLiteral("119_S1"), QStringLiteral("M")}, {QStringLiteral("C03_S1"), QStringLiteral("M")}});
    addUser(QStringLiteral("NULLS"), {{QStringLiteral("119_S1"), QString()}});
    struct Case {
        const char* user;  // nullptr: nobody logged in
        int item;
        bool allowed;
    };
    const Case cases[] = {
        {"ADMIN", 0, true},
        {"ADMIN", 1, true},
        {"ADMIN", 2, true},
        {"ADMIN", 8, true},
        {"KEEPER", 0, true},
        {"KEEPER", 1, true},
        {"KEEPER", 7, true},
        {"KEEPER", 8, true},
        {"KEEPER", 2, false},  // import needs the
                               // import menu item too
        {"KEEPER", 3, false},  // export needs the export menu item
        {"EDITOR", 0, false},  // every command that changes data needs the delete right
        {"EDITOR", 8, false},
        {"CLERK", 3, true},
        {"CLERK", 0, false},
        {"NULLS", 0, false},
        {nullptr, 0, false},
        // the repair tools' commands need what items 5 and 6 need
        {"KEEPER", 9, true},
        {"KEEPER", 10, true},
        {"KEEPER", 11, true},
        {"EDITOR", 9, false},
        {"EDITOR", 10, false},
        {"EDITOR", 11, false},
        {"CLERK", 11, false},
        // the export needs what the import (6) needs
        {"KEEPER", 12, true},
        {"EDITOR", 12, false},
        // each tool's own right too
        {"KEEPER", 4, true},
        {"KEEPER", 5, true},
        {"NOTOOLS", 0, true},
        {"NOTOOLS", 1, true},
        {"NOTOOLS", 4, false},
        {"NOTOOLS", 5, false},
        {"NOTOOLS", 9, false},
        {"NOTOOLS", 10, false},
        {"NOTOOLS", 11, false},
        {"NOTOOLS", 12, false},
        // past the list's end
        {"ADMIN", 13, false},
        {"ADMIN", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user ? c.user : "nobody") + " item " + std::to_string(c.item));
        if (!c.user)
            gobjUser.reset();
        else if (QString::fromLatin1(c.user) == QLatin1String("ADMIN"))
            logInAs(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
        else
            logInAs(QStringLiteral("G2"), QString::fromLatin1(c.user));
        EXPECT_EQ(maintenanceAllowed(c.item, gobjUser.get(), gobjConnection()), c.allowed);
    }
    // The panel's own button opens the receipt and payment checker under its own right too.
    logInAs(QStringLiteral("G2"), QStringLiteral("KEEPER"));
    EXPECT_TRUE(maintenanceAllowed(verifyDataItem(), gobjUser.get(), gobjConnection()));
    logInAs(QStringLiteral("G2"), QStringLiteral("NOTOOLS"));
    EXPECT_FALSE(maintenanceAllowed(verifyDataItem(), gobjUser.get(), gobjConnection()));
}

TEST_P(MaintenanceMenuTest, ARightsCheckThatCannotRunRefuses) {
    auto w = openWindow();  // opened with the rights in place
    dropView(QStringLiteral("v_sys_adetailuser"));
    run(*w, 0);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(passwordPrompts.isEmpty());  // refused before the password is asked
    EXPECT_EQ(prompts.value(1), kRefused);
    EXPECT_FALSE(errors.isEmpty());
}

TEST_P(MaintenanceMenuTest, TheWindowFollowsTheRightsOfItsMenuItem) {
    addUser(QStringLiteral("VIEWER"), {{QStringLiteral("119_S1"), QStringLiteral("M")}});
    addUser(QStringLiteral("MAKER"), {{QStringLiteral("119_S1"), QStringLiteral("MI")}});
    struct Case {
        const char* user;
        bool save, addNew, savesEdits;
    };
    const Case cases[] = {
        {"ADMIN", true, true, true},
        {"VIEWER", false, false, false},
        {"MAKER", true, true, false},
        {nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user ? c.user : "nobody");
        if (!c.user)
            gobjUser.reset();
        else if (QString::fromLatin1(c.user) == QLatin1String("ADMIN"))
            logInAs(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
        else
            logInAs(QStringLiteral("G2"), QString::fromLatin1(c.user));
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = 'เดิม'"));
        prompts.clear();
        auto w = openWindow();
        EXPECT_EQ(w->ssToolsBar->cmdSave->isEnabled(), c.save);
        EXPECT_EQ(w->ssToolsBar->cmdAddNew->isEnabled(), c.addNew);
        // One row: nothing to delete, move to or find, whatever the rights.
        for (QToolButton* b :
             {w->ssToolsBar->cmdDelete, w->ssToolsBar->cmdFind, w->ssToolsBar->cmdNext, w->ssToolsBar->cmdRefresh})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(errors.isEmpty());
        typeInto(w->txtCompanyName, QStringLiteral("!"));
        EXPECT_EQ(w->cmdSave_Click(), c.savesEdits);
        EXPECT_EQ(companyName(), c.savesEdits ? QStringLiteral("เดิม!") : QStringLiteral("เดิม"));
        if (!c.savesEdits) {
            EXPECT_EQ(prompts, QStringList{QStringLiteral("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล ..")});
            EXPECT_FALSE(w->IsChanged());  // refused for want of the right
            EXPECT_TRUE(w->isVisible());
        }
    }
    // A user that may add but not edit can store a new company row.
    logInAs(QStringLiteral("G2"), QStringLiteral("MAKER"));
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_constant"));
    auto w = openWindow();
    EXPECT_TRUE(w->IsAddNew());
    EXPECT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_constant")).toInt(), 1);
}

INSTANTIATE_DB_TEST(MaintenanceMenuTest);

}  // namespace
