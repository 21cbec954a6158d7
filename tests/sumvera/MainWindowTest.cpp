/*
 * Drives the main window as a user would: its menus and rights, child and modal windows, add-in
 * tools, the working date window, closing, exit, log-out and the time from log-in to a usable
 * window. A test first writes rights rows, settings or an add-in file, puts a user into the global
 * gobjUser and then loads the window through mainWindow(), which applies them at load; another
 * user or file therefore needs the old window deleted first. Dialogs and the end of the program go
 * through hooks that record instead of blocking or quitting. Much of the state is global to the
 * process, so the fixtures redirect it in SetUp and take it back in TearDown. Windows are deleted
 * by posted events, which is why pump() comes before checks that something is gone.
 */
#include "core/Cp874.h"
#include "core/SvError.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "core/clsIniFiles.h"
#include "db/clsDatabase.h"
#include "forms/Shell.h"
#include "reports/ReportWindows.h"
#include "session/MenuRegistry.h"
#include "session/cUser.h"
#include "sumvera/frm_Sys_DefaultDate.h"
#include "sumvera/frm_Sys_Login.h"
#include "sumvera/mdiMain.h"
#include "support/CompanyDbFixture.h"
#include "support/PlacedWindows.h"
#include "support/TestDataGroup.h"
#include "widgets/DateBox.h"
#include "widgets/RecordToolbar.h"
#include "widgets/frmAbout.h"
#include "widgets/frmCalendar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

// A record form as the rights routine sees it: the three buttons by name and the two
// flags as declared properties.
class RightsForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool gbAllowEditData MEMBER gbAllowEditData)
    Q_PROPERTY(bool gbAllowInsertData MEMBER gbAllowInsertData)
public:
    // The toolbar becomes a child of the form, which lets the rights routine find its buttons by
    // name and makes the form its owner.
    RightsForm() : toolbar(new RecordToolbar(this)) { setObjectName(QStringLiteral("frmRights")); }
    // Both flags start true, so a false read after the rights routine shows that the routine set
    // it.
    bool gbAllowEditData = true;
    bool gbAllowInsertData = true;
    RecordToolbar* toolbar;
};

namespace {

// The order is that of the menu bar. Tests compare the whole list and also pick captions by index,
// such as 10 for the tools group, so a new group shifts those indexes.
const QStringList kGroupCaptions = {
    QStringLiteral("1.ข้อมูลหลัก"),
    QStringLiteral("2. ซื้อ"),
    QStringLiteral("3. ขาย"),
    QStringLiteral("4. สินค้าคงคลัง"),
    QStringLiteral("5. เจ้าหนี้"),
    QStringLiteral("6. ลูกหนี้"),
    QStringLiteral("7. ธนาคาร/เช็ค"),
    QStringLiteral("8. ภาษี"),
    QStringLiteral("9. รายได้/ค่าใช้จ่าย"),
    QStringLiteral("10. บัญชี"),
    QStringLiteral("11. เครื่องมือ"),
    QStringLiteral("12. ฐานข้อมูล"),
    QStringLiteral("?"),
};
// The same question is expected from closing the window and from the exit item.
const QString kExitQuestion = QStringLiteral("คุณต้องการออกจากโปรแกรม ใช่หรือไม่?");

// Menu ids are compared without regard to case or surrounding blanks: "100_M" and " 100_m" both
// become "100_m". Sets handed to expectMenus must hold ids in this form.
QString folded(const QString& s) { return s.trimmed().toCaseFolded(); }

// Takes bytes, not text, so that a test decides the encoding of the file itself. Folders on the
// way are made, and a file already there is replaced.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed assertion returns from this helper only; the calling test goes on but is marked as
    // failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Five rounds let events that give rise to others settle, such as a close that posts a deletion or
// a layout request that resizes a frame.
void pump() {
    for (int i = 0; i < 5; ++i) {
        // Qt does not carry out deleteLater from a plain processEvents call outside an event loop,
        // so the deletions are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The menu item of a rights key.
const MenuItem* itemOf(const QString& menuId) {
    // The result points into the registry's own list and is not to be deleted. An unknown id gives
    // null, which the tests check before they use the item.
    for (const MenuItem& it : allMenuItems())
        if (folded(it.menuId) == folded(menuId)) return &it;
    return nullptr;
}

// A company with the administrator logged in and no main window yet. Tests that need another user
// or special files change these first and then call mainWindow().
class MainWindowTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        openCompany();
        // Settings go to the temporary folder, so the tests neither read nor change those of the
        // person running them, and each test starts with none stored.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tempPath() + QStringLiteral("/settings"));
        // The program folder is kept apart from the data folder gs_apppath, which is the temporary
        // folder itself. The add-in test needs the difference to show which of the two is read.
        programFolder = tempPath() + QStringLiteral("/program");
        QDir().mkpath(programFolder);
        setProgramFolder(programFolder);
        gs_apppath = tempPath();
        adminGroup = conn.Scalar(QStringLiteral("SELECT groupid FROM tb_sys_user WHERE userid = 'ADMIN'")).toString();
        logInAs(adminGroup, QStringLiteral("ADMIN"));
        // Group and company name are what the first status panel puts together as "SDB1 : Test
        // Co".
        gobjDatabase().setGroupDataID(QStringLiteral("SDB1"));
        gobjDatabase().setCompanyName(QStringLiteral("Test Co"));
        gobjKeelwork().setYearLang(kLangThai);
        gd_defaultdate = QDate::currentDate();
        // Replaces the end of the program by a note of its exit code; otherwise a test of the exit
        // item would end the test process.
        gfnEndProgram = [this](int code) { endCodes << code; };
    }

    // Undoes the process-wide state. The window goes first, while the user and the connection it
    // may still use are there, and the base class comes last.
    void TearDown() override {
        if (mdiMain* w = mdimain()) delete w;
        pump();
        // A null factory takes a registration back. Without it the next test would open this
        // test's windows instead of the program's.
        for (const QString& name : registered) registerWindow(name, nullptr);
        // The hooks capture this fixture or locals of a test, so they must not stay set beyond it.
        gfnEndProgram = nullptr;
        gfnShowLogin = nullptr;
        gobjUser.reset();
        setProgramFolder(QString());
        CompanyDbTest::TearDown();
    }

    // Puts the user in place directly, without a password check or a history row. A main window
    // already loaded keeps the menus of the user before. The name is stored as "Manager" and
    // appears in capitals in the status panel.
    void logInAs(const QString& group, const QString& user) {
        gobjUser = std::make_unique<cUser>();
        gobjUser->setGroupID(group);
        gobjUser->setUserID(user);
        gobjUser->setUserName(QStringLiteral("Manager"));
        gobjUser->setEmpID(user);
    }

    void registerWindow(const QString& name, WindowFactory f) {
        ::registerWindow(name, std::move(f));
        // Hides the global function of the same name inside the tests, so their registrations are
        // noted here and taken back in TearDown.
        registered << name;
    }

    // Group and user id together make a user: several tests put one user id into two groups to see
    // that the rows are kept apart.
    void addUser(const QString& group, const QString& user) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, password, Revoke, empid) "
                                    "VALUES (?, ?, 'clerk', ?, 'N', ?)"),
                     {group, user, adminHash(), user});
    }

    // The permission is a QVariant so that an invalid one can store NULL, which is not the same
    // case as an empty string.
    void grant(const QString& group, const QString& user, const QString& menuId, const QVariant& permission) {
        conn.Execute(QStringLiteral(
                         "INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) VALUES (?, ?, ?, ?)"),
                     {group, user, menuId, permission});
    }

    // Every group and item shows exactly as the granted menu ids say: an item with a menu
    // id when granted, one without only when every user keeps it, separators as laid out.
    void expectMenus(mdiMain& w, const QSet<QString>& granted) {
        // ASSERT_TRUE inside this helper returns from the helper alone. The first action not found
        // ends the comparison, but the calling test carries on.
        for (const MenuGroup& g : menuGroups()) {
            QAction* a = w.groupAction(g.title);
            ASSERT_TRUE(a) << g.title.toStdString();
            // A group is expected when it is reshown for everybody or when its own id is granted.
            // Rights to items inside it do not bring the group into sight.
            const bool want = g.reshownAfterRights || (!g.menuId.isEmpty() && granted.contains(folded(g.menuId)));
            EXPECT_EQ(a->isVisible(), want) << g.title.toStdString();
        }
        for (const MenuItem& it : allMenuItems()) {
            QAction* a = w.menuAction(it.array, it.index);
            ASSERT_TRUE(a) << it.array.toStdString() << " " << it.index;
            // The order of the branches matters: an item reshown for everybody wins over its id,
            // and a separator goes by its layout. What matches no branch is expected hidden.
            // Add-in items fall there too, so the helper fits only while no addin.ini is in place.
            bool want = false;
            if (it.reshownAfterRights)
                want = true;
            else if (it.caption == QLatin1String("-"))
                want = it.initiallyVisible;
            else if (!it.menuId.isEmpty() && it.addinKey.isEmpty())  // add-ins: offered by addin.ini alone
                want = granted.contains(folded(it.menuId));
            EXPECT_EQ(a->isVisible(), want)
                << it.array.toStdString() << " " << it.index << " " << it.caption.toStdString();
        }
    }

    // A rights view that exists but cannot answer the rights query.
    void breakRightsView() {
        // The view stays in existence, so it is not made on demand, but it has a single column, so
        // a query for user, menu or permission fails.
        dropView(QStringLiteral("v_sys_adetailuser"));
        conn.Execute(QStringLiteral("CREATE VIEW v_sys_adetailuser AS SELECT groupid AS GroupID FROM tb_sys_user"));
    }

    // The captions come in the order of the menu bar, left to right, with hidden groups left out.
    QStringList visibleGroups(mdiMain& w) {
        QStringList out;
        for (QAction* a : w.menuBar()->actions())
            if (a->isVisible()) out << a->text();
        return out;
    }

    // The default tells a setting that was not written from one stored as an empty text.
    QString setting(const QString& section, const QString& key) {
        return GetSetting(kAppTitle, section, key, QStringLiteral("<none>"));
    }

    QString programFolder;
    QString adminGroup;
    // The main window, loaded on first use, running its modal windows here.
    mdiMain& mainWindow() {
        // Loads the window when there is none and otherwise returns the one that stands. The modal
        // runner notes the class and returns at once, where a real modal loop would wait for a
        // user.
        mdiMain& w = gfrmMain();
        w.setModalRunner([this](QWidget& m) {
            // The class name is noted before onModal runs, since the window is released once the
            // runner has returned.
            modalWindows << m.metaObject()->className();
            if (onModal) onModal(m);
        });
        return w;
    }

    QStringList modalWindows;
    std::function<void(QWidget&)> onModal;
    // Exit codes handed to the end-of-program hook, in order; empty means that the program was not
    // asked to end.
    QList<int> endCodes;
    QStringList registered;
};

// ---- menus and rights ---------------------------------------------------------------------------

TEST_P(MainWindowTest, AdministratorSeesEveryGroupAndItemWithItsCaption) {
    // The version is global and shown in the window title, so it must be set before the window
    // loads.
    ProgramVersionInfo& info = gobjProgramInfo();
    const ProgramVersionInfo saved = info;
    info.Major = 4;
    info.Minor = 0;
    info.Revision = 5;
    gs_servername = QStringLiteral("srv01");
    mdiMain& w = mainWindow();
    // Put back before the first assertion, so that a failed one cannot leave the changed version
    // to other tests.
    info = saved;

    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Norvel Sumvera  ( VERSION. 4.0.5 )"));
    EXPECT_EQ(visibleGroups(w), kGroupCaptions);
    EXPECT_EQ(w.StatusPanel(1)->text(), QStringLiteral("SDB1 : Test Co"));
    // Server, user id and the user name in capitals, with four blanks on both sides. The name was
    // stored as "Manager".
    EXPECT_EQ(w.StatusPanel(2)->text(), QStringLiteral("    srv01 / ADMIN - MANAGER    "));
    EXPECT_EQ(w.StatusPanel(3)->text(), QStringLiteral("NUM"));
    EXPECT_EQ(w.StatusPanel(4)->text(), QStringLiteral("CAPS"));
    const QDate today = QDate::currentDate();
    // The date is shown in the Buddhist year, 543 ahead: 2024 appears as 2567.
    EXPECT_EQ(w.StatusPanel(5)->text(), today.toString(QStringLiteral("dd/MM/")) + QString::number(today.year() + 543));
    EXPECT_EQ(w.StatusPanel(6)->text().size(), 5);

    QSet<QString> granted;
    // The expectation comes from the stored rows by the rule of the menus, that a permission must
    // begin with M.
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT menuid FROM tb_sys_userpermission WHERE userid = 'ADMIN' AND permission LIKE 'M%'"));
    while (q.next()) granted << folded(q.value(0).toString());
    // The new company's administrator holds every rights key of the menus.
    for (const MenuItem& it : allMenuItems())
        if (!it.menuId.isEmpty()) {
            // Without this check a right the new company lacks would go unnoticed, because
            // expectMenus would merely expect its item to be hidden.
            EXPECT_TRUE(granted.contains(folded(it.menuId))) << it.menuId.toStdString();
        }
    expectMenus(w, granted);

    // Captions are the registry's, and the entries nobody can choose stay disabled.
    for (const MenuItem& it : allMenuItems()) {
        QAction* a = w.menuAction(it.array, it.index);
        if (it.caption != QLatin1String("-")) {
            EXPECT_EQ(a->text(), it.caption);
        }
        if (a->isVisible()) {
            EXPECT_EQ(a->isEnabled(), it.initiallyEnabled) << it.caption.toStdString();
        }
    }
    // Checked on its own because the loop above compares the enabled state of shown items only,
    // and this one is hidden.
    QAction* logOut = w.menuAction(QStringLiteral("mS1"), 26);
    ASSERT_TRUE(logOut);
    EXPECT_FALSE(logOut->isVisible());
    logOut->setVisible(true);  // a hidden action reads as disabled whatever it holds
    EXPECT_FALSE(logOut->isEnabled());
    QAction* manual = w.menuAction(QStringLiteral("mS13"), 0);
    ASSERT_TRUE(manual);
    EXPECT_TRUE(manual->isVisible());
    EXPECT_FALSE(manual->isEnabled());
    // Index 30 is the exit item, which the exit tests trigger.
    EXPECT_TRUE(w.menuAction(QStringLiteral("mS1"), 30)->isVisible());
}

TEST_P(MainWindowTest, AUserSeesOnlyTheMenusOfHisOwnRows) {
    addUser(QStringLiteral("G2"), QStringLiteral("CLERK"));
    addUser(QStringLiteral("G3"), QStringLiteral("CLERK"));
    // Twelve rows, eight of which show something. The other four are 102_S1 without a leading M,
    // 103_S1 in lower case, 104_S1 empty and zz9_S1, an id that is in no menu.
    const struct {
        const char* menuId;
        const char* permission;
    } rows[] = {
        {"100_M", "M"},  {"101_S1", "MIED"}, {"102_S1", "IE"}, {"103_S1", "mied"}, {"104_S1", ""},    {"300_M", "MD"},
        {"303_S1", "M"}, {"B00_M", "MI"},    {"B02_S1", "M"},  {"120_S1M", "M"},   {"12001_S2", "M"}, {"zz9_S1", "M"},
    };
    for (const auto& r : rows)
        grant(QStringLiteral("G2"), QStringLiteral("CLERK"), QString::fromLatin1(r.menuId),
              QString::fromLatin1(r.permission));
    // The same user id in another group, and a group row: neither grants anything to G2.
    grant(QStringLiteral("G3"), QStringLiteral("CLERK"), QStringLiteral("200_M"), QStringLiteral("MIED"));
    grant(QStringLiteral("G3"), QStringLiteral("CLERK"), QStringLiteral("105_S1"), QStringLiteral("MIED"));
    // A right of the group as such, with full letters: menu 400_M must stay hidden all the same,
    // since the rows of the user decide.
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_sys_grouppermission (groupid, menuid, permission) VALUES ('G2', '400_M', 'MIED')"));

    // The rows say CLERK and the log-in says clerk, so this also checks that the user id is
    // matched without regard to case.
    logInAs(QStringLiteral("G2"), QStringLiteral("clerk"));
    mdiMain& w = mainWindow();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // The groups of 100_M, 300_M and B00_M by their captions, and "?", which everybody keeps.
    EXPECT_EQ(visibleGroups(w),
              (QStringList{kGroupCaptions[0], kGroupCaptions[2], kGroupCaptions[10], kGroupCaptions[12]}));
    expectMenus(
        w, {QStringLiteral("100_m"), QStringLiteral("101_s1"), QStringLiteral("300_m"), QStringLiteral("303_s1"),
            QStringLiteral("b00_m"), QStringLiteral("b02_s1"), QStringLiteral("120_s1m"), QStringLiteral("12001_s2")});

    // Logged in through the other group, the same user id sees that group's rows.
    delete &w;
    // The first window had to be deleted before this, because a loaded window is returned as it
    // is, with the rights it was loaded with.
    logInAs(QStringLiteral("G3"), QStringLiteral("CLERK"));
    mdiMain& other = mainWindow();
    // The purchase group appears through 200_M. The item 105_S1 is granted without its group
    // 100_M, so the item is visible in itself while its group stays hidden.
    EXPECT_EQ(visibleGroups(other), (QStringList{kGroupCaptions[1], kGroupCaptions[12]}));
    expectMenus(other, {QStringLiteral("200_m"), QStringLiteral("105_s1")});
}

// Three failures, from narrow to wide: one right that is NULL, a query that cannot run and a view
// that cannot be made. In each of them what cannot be read is withheld, and one error is reported.
TEST_P(MainWindowTest, RightsThatCannotBeReadHideTheItems) {
    addUser(QStringLiteral("G2"), QStringLiteral("CLERK"));
    grant(QStringLiteral("G2"), QStringLiteral("CLERK"), QStringLiteral("100_M"), QStringLiteral("M"));
    grant(QStringLiteral("G2"), QStringLiteral("CLERK"), QStringLiteral("101_S1"), QStringLiteral("M"));
    grant(QStringLiteral("G2"), QStringLiteral("CLERK"), QStringLiteral("102_S1"), QVariant());
    logInAs(QStringLiteral("G2"), QStringLiteral("CLERK"));

    // A NULL rights string hides its item, is reported, and the others still apply.
    {
        mdiMain& w = mainWindow();
        EXPECT_EQ(errors, QStringList{QStringLiteral("fSetMenuPermission")});
        // The report must name the item concerned. value(0) gives an empty text when there is no
        // report, so the check fails without running past the list.
        EXPECT_TRUE(errorTexts.value(0).contains(QStringLiteral("102_S1"))) << errorTexts.value(0).toStdString();
        expectMenus(w, {QStringLiteral("100_m"), QStringLiteral("101_s1")});
        delete &w;
    }
    // A rights query that cannot run hides every item that needs a right.
    errors.clear();
    breakRightsView();
    // The administrator is used on purpose here: he holds every right, so a hidden item can come
    // only from the failed query.
    logInAs(adminGroup, QStringLiteral("ADMIN"));
    {
        mdiMain& w = mainWindow();
        EXPECT_EQ(errors, QStringList{QStringLiteral("fSetMenuPermission")});
        expectMenus(w, {});
        EXPECT_EQ(visibleGroups(w), QStringList{QStringLiteral("?")});
        delete &w;
    }
    // So does a rights view that cannot be made.
    errors.clear();
    // The views must go before the table is renamed. A view that still stood would keep reading
    // the table under its new name, and the rights would be found as before.
    dropAllViews();
    conn.Execute(QStringLiteral("ALTER TABLE tb_sys_userpermission RENAME TO tb_sys_userpermission_x"));
    mdiMain& w = mainWindow();
    // PostgreSQL refuses the view; SQLite makes it and then fails the query on it.
    EXPECT_EQ(errors, QStringList{isPg() ? QStringLiteral("uf_isexists_view") : QStringLiteral("fSetMenuPermission")});
    expectMenus(w, {});
}

TEST_P(MainWindowTest, AMissingRightsViewIsMadeOnDemand) {
    // The view's absence differs from breakRightsView: here the program can make it again, and the
    // administrator's menus then show in full without an error.
    dropView(QStringLiteral("v_sys_adetailuser"));
    mdiMain& w = mainWindow();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(conn.ViewExists(QStringLiteral("v_sys_adetailuser")));
    EXPECT_EQ(visibleGroups(w), kGroupCaptions);
}

TEST_P(MainWindowTest, NobodyLoggedInSeesOnlyWhatEveryoneKeeps) {
    // Without a user there is nothing to ask the database for, so no error is expected, in
    // contrast to a query that fails.
    gobjUser.reset();
    mdiMain& w = mainWindow();
    EXPECT_TRUE(errors.isEmpty());
    expectMenus(w, {});
}

// The lock panels follow what the keys typed reveal; a state not known is dimmed.
TEST_P(MainWindowTest, LockPanelsFollowTheKeysTyped) {
    // Both panels start dimmed because no key has told anything yet.
    mdiMain& w = mainWindow();
    QLabel* num = w.StatusPanel(3);
    QLabel* caps = w.StatusPanel(4);
    EXPECT_FALSE(num->isEnabled());
    EXPECT_FALSE(caps->isEnabled());
    // The box belongs to no window of the program, so the lock state must be taken from keys
    // wherever they are typed, not from those sent to the main window.
    QLineEdit box;
    // The steps build on one another, as a state stays until a key says otherwise. Capital A
    // without Shift means Caps Lock is on, and so does a small b with Shift; a small c without
    // Shift means it is off. A keypad digit shows Num Lock on, the keypad's Home shows it off.
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool numOn, capsOn;
        bool numKnown, capsKnown;
    } steps[] = {
        {"upper-case letter", Qt::Key_A, Qt::NoModifier, QStringLiteral("A"), false, true, false, true},
        {"Caps Lock pressed: not known", Qt::Key_CapsLock, Qt::NoModifier, QString(), false, false, false, false},
        {"lower-case letter with Shift", Qt::Key_B, Qt::ShiftModifier, QStringLiteral("b"), false, true, false, true},
        {"lower-case letter", Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), false, false, false, true},
        {"Thai letter tells nothing", Qt::Key_D, Qt::NoModifier, QStringLiteral("ก"), false, false, false, true},
        {"keypad digit", Qt::Key_7, Qt::KeypadModifier, QStringLiteral("7"), true, false, true, true},
        {"keypad Home", Qt::Key_Home, Qt::KeypadModifier, QString(), false, false, true, true},
        {"Num Lock pressed: not known", Qt::Key_NumLock, Qt::NoModifier, QString(), false, false, false, true},
        {"Ctrl+A tells nothing", Qt::Key_A, Qt::ControlModifier, QStringLiteral("A"), false, false, false, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        QKeyEvent press(QEvent::KeyPress, s.key, s.modifiers, s.text);
        QCoreApplication::sendEvent(&box, &press);
        EXPECT_EQ(num->isEnabled(), s.numOn);
        EXPECT_EQ(caps->isEnabled(), s.capsOn);
        // Off and not known are both dimmed. The tool tip tells them apart: it is empty for a
        // known state and holds a text for an unknown one.
        EXPECT_EQ(num->toolTip().isEmpty(), s.numKnown);
        EXPECT_EQ(caps->toolTip().isEmpty(), s.capsKnown);
    }
}

// The rights letters, read the same way by the menus and by a form's toolbar.
TEST_P(MainWindowTest, RightsLetters) {
    const QVariant null;
    // M counts only as the first letter, while I, E and D count wherever they stand, in capitals.
    // "IEMD" therefore hides the menu item but allows adding, editing and deleting.
    const struct {
        const char* what;
        QVariant permission;  // invalid: no row at all
        bool menu, insert, edit, del;
    } cases[] = {
        {"all letters", QStringLiteral("MIED"), true, true, true, true},
        {"menu only", QStringLiteral("M"), true, false, false, false},
        {"delete without add or edit", QStringLiteral("MD"), true, false, false, true},
        {"no leading M", QStringLiteral("IE"), false, true, true, false},
        {"M not first", QStringLiteral("IEMD"), false, true, true, true},
        {"leading blank", QStringLiteral(" MIED"), false, true, true, true},
        {"lower case grants nothing", QStringLiteral("mied"), false, false, false, false},
        {"empty", QStringLiteral(""), false, false, false, false},
        {"other letters", QStringLiteral("MXYZ"), true, false, false, false},
        {"edit only", QStringLiteral("E"), false, false, true, false},
        {"no row", QVariant(), false, false, false, false},
    };
    addUser(QStringLiteral("G2"), QStringLiteral("U1"));
    addUser(QStringLiteral("G3"), QStringLiteral("U1"));
    // A user object of the test's own; the logged-in administrator plays no part here.
    cUser u;
    u.setGroupID(QStringLiteral("G2"));
    u.setUserID(QStringLiteral("U1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the rows of both groups, so a case starts from nothing and the inserts do not
        // collide with those of the case before.
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_userpermission WHERE userid = 'U1'"));
        // An invalid value stands for no row at all. Passed to grant it would store NULL instead,
        // which is another case and is reported as an error.
        if (c.permission.isValid())
            grant(QStringLiteral("G2"), QStringLiteral("U1"), QStringLiteral("303_S1"), c.permission);
        // The other group of the same user id holds everything; it must not count.
        grant(QStringLiteral("G3"), QStringLiteral("U1"), QStringLiteral("303_S1"), QStringLiteral("MIED"));

        QWidget menuHolder;
        auto* item = new QAction(QStringLiteral("3.3   ขายสด"), &menuHolder);
        // The tag is in lower case while the row says 303_S1, so the match must not depend on
        // case.
        item->setProperty(kMenuTagProperty, QStringLiteral("303_s1"));
        auto* untagged = new QAction(QStringLiteral("x"), &menuHolder);
        // An item with an empty tag has no right that could show it and must end hidden, even for
        // a user with full rights.
        untagged->setProperty(kMenuTagProperty, QString());
        auto* separator = new QAction(&menuHolder);
        separator->setSeparator(true);
        // The separator carries the id of an item that may be granted, yet it is hidden beforehand
        // and must stay so: the routine leaves separators as they are.
        separator->setProperty(kMenuTagProperty, QStringLiteral("303_S1"));
        separator->setVisible(false);
        // A wait window's meter is told the items and advances once per item.
        int items = -1, steps = 0;
        // The meter is given as two functions, one told the total and one called per item. All
        // three actions count, the separator too, and the start value -1 would show a total that
        // was never told.
        EXPECT_TRUE(u.fSetMenuPermission(&menuHolder, gobjConnection(), {[&](int n) { items = n; }, [&] { ++steps; }}));
        EXPECT_EQ(items, 3);
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(item->isVisible(), c.menu);
        EXPECT_FALSE(untagged->isVisible());
        EXPECT_FALSE(separator->isVisible());

        // A new form per case, so both flags are true again and the toolbar is untouched.
        RightsForm form;
        // The result is false in all of these cases, whatever was granted, so the effect is read
        // from the buttons and the flags.
        EXPECT_FALSE(u.fSetToolbarFollowPermission(&form, QStringLiteral("303_S1"), gobjConnection()));
        EXPECT_EQ(form.toolbar->cmdAddNew->isEnabled(), c.insert);
        EXPECT_EQ(form.toolbar->cmdDelete->isEnabled(), c.del);
        EXPECT_EQ(form.gbAllowEditData, c.edit);
        EXPECT_EQ(form.gbAllowInsertData, c.insert);
        // Saving serves both a new record and a changed one, so either right is enough. For "MD"
        // delete is enabled but save is not.
        EXPECT_EQ(form.toolbar->cmdSave->isEnabled(), c.insert || c.edit);
        // With the show-data flag the save button is left alone.
        form.toolbar->cmdSave->setEnabled(true);
        // Save was enabled by hand before the call and must stay enabled even where the user holds
        // no right. The opposite follows: disabled by hand, it stays disabled even for "MIED".
        u.fSetToolbarFollowPermission(&form, QStringLiteral("303_S1"), gobjConnection(), false);
        EXPECT_TRUE(form.toolbar->cmdSave->isEnabled());
        form.toolbar->cmdSave->setEnabled(false);
        u.fSetToolbarFollowPermission(&form, QStringLiteral("303_S1"), gobjConnection(), true);
        EXPECT_FALSE(form.toolbar->cmdSave->isEnabled());
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(MainWindowTest, ToolbarRightsFailClosed) {
    addUser(QStringLiteral("G2"), QStringLiteral("U1"));
    grant(QStringLiteral("G2"), QStringLiteral("U1"), QStringLiteral("303_S1"), QStringLiteral("MIED"));
    // The NULL is stored beside a full right on another menu id, so a routine that mixed the rows
    // up would enable the buttons.
    grant(QStringLiteral("G2"), QStringLiteral("U1"), QStringLiteral("304_S1"), QVariant());
    cUser u;
    u.setGroupID(QStringLiteral("G2"));
    u.setUserID(QStringLiteral("U1"));

    // A NULL rights string grants nothing and is reported.
    RightsForm form;
    u.fSetToolbarFollowPermission(&form, QStringLiteral("304_S1"), gobjConnection());
    EXPECT_EQ(errors, QStringList{QStringLiteral("fGetUserPermision")});
    for (QToolButton* b : {form.toolbar->cmdAddNew, form.toolbar->cmdDelete, form.toolbar->cmdSave})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(form.gbAllowEditData || form.gbAllowInsertData);

    // A form without the buttons or flags gets what it has; the rest is reported.
    errors.clear();
    errorTexts.clear();
    // A plain widget with one button and one property. The button is a QPushButton, unlike the
    // tool buttons of the toolbar, so it must be found by its name and not by its type.
    QWidget bare;
    bare.setObjectName(QStringLiteral("frmBare"));
    auto* save = new QPushButton(&bare);
    save->setObjectName(QStringLiteral("cmdSave"));
    save->setEnabled(false);
    // Not declared by the class, so Qt keeps it as a dynamic property. Starting from false, it
    // shows by turning true that the right was written into it.
    bare.setProperty("gbAllowEditData", false);  // a flag the form set itself beforehand
    u.fSetToolbarFollowPermission(&bare, QStringLiteral("303_S1"), gobjConnection());
    EXPECT_TRUE(bare.property("gbAllowEditData").toBool());
    EXPECT_TRUE(save->isEnabled());
    // Fatal, because the first text is read by index below. One report names the three things the
    // form does not have together.
    ASSERT_EQ(errors, QStringList{QStringLiteral("fSetToolbarFollowPermission")});
    for (const char* name : {"cmdAddNew", "cmdDelete", "gbAllowInsertData"})
        EXPECT_TRUE(errorTexts[0].contains(QLatin1String(name))) << name;
    // The flag set by hand was found, so it must not be listed among the absent ones.
    EXPECT_FALSE(errorTexts[0].contains(QLatin1String("gbAllowEditData")));

    // A rights query that cannot run grants nothing.
    errors.clear();
    breakRightsView();
    // A fresh form is needed because its flags start true; one already refused would pass without
    // being touched.
    RightsForm again;
    u.fSetToolbarFollowPermission(&again, QStringLiteral("303_S1"), gobjConnection());
    EXPECT_EQ(errors, QStringList{QStringLiteral("fGetUserPermision")});
    for (QToolButton* b : {again.toolbar->cmdAddNew, again.toolbar->cmdDelete, again.toolbar->cmdSave})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(again.gbAllowEditData || again.gbAllowInsertData);
}

TEST_P(MainWindowTest, MenuTableIsRebuiltFromTheMainWindow) {
    // A row whose id is in no menu. The rebuild must remove it, which the query for ZZ1_S1 further
    // down confirms by returning no such row.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_menu (menuid, menuname1) VALUES ('ZZ1_S1', 'gone')"));
    mdiMain& w = mainWindow();
    EXPECT_TRUE(gobjUser->fRetrieveMenuID2DB(&w, gobjConnection()));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("RetrieveMenuID2DB successed fully..")});
    EXPECT_EQ(promptButtons.value(0), MsgStyle::Information);

    // A set, so an id used by more than one entry counts once. The number of rows in the table
    // must equal the number of different ids.
    QSet<QString> ids;
    for (const MenuGroup& g : menuGroups())
        if (!g.menuId.isEmpty()) ids << folded(g.menuId);
    for (const MenuItem& it : allMenuItems())
        if (!it.menuId.isEmpty()) ids << folded(it.menuId);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_menu")).toInt(), ids.size());
    // The name is the caption, the two other texts are "-", and the type is the part of the id
    // after the underscore: 120_S1M gives S1M.
    EXPECT_EQ(
        rowsOf(
            QStringLiteral("SELECT menuid, menuname1, menuname2, description, menutype FROM tb_sys_menu "
                           "WHERE menuid IN ('303_S1', '120_S1M', '100_M', 'ZZ1_S1', 'A130901_S2') ORDER BY menuid")),
        (QStringList{QStringLiteral("100_M|1.ข้อมูลหลัก|-|-|M"), QStringLiteral("120_S1M|1.20  รายงาน - ข้อมูลหลัก|-|-|S1M"),
                     QStringLiteral("303_S1|") + itemOf(QStringLiteral("303_S1"))->caption + QStringLiteral("|-|-|S1"),
                     QStringLiteral("A130901_S2|10.13.10.1   รายงาน - งบทดลองเต็มรูป|-|-|S2")}));

    // A rebuild that fails keeps the table as it was.
    prompts.clear();
    // The views go first, since a server refuses to drop a column that a view still depends on.
    dropView(QStringLiteral("v_sys_adetailuser"));
    dropView(QStringLiteral("v_sys_agroupuser"));
    conn.Execute(QStringLiteral("ALTER TABLE tb_sys_menu DROP COLUMN menutype"));
    // Counted just before the failing call. The same number afterwards shows that the removal of
    // the old rows was undone together with the failed insert.
    const int before = conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_menu")).toInt();
    EXPECT_FALSE(gobjUser->fRetrieveMenuID2DB(&w, gobjConnection()));
    EXPECT_EQ(errors, QStringList{QStringLiteral("fRetrieveMenuID2DB")});
    // The message of success must not appear when the rebuild failed.
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_menu")).toInt(), before);
}

TEST_P(MainWindowTest, LogInHistory) {
    // The key is taken when the user object is made, before anything is written; with an empty
    // history it is 1.
    auto first = std::make_unique<cUser>();
    EXPECT_EQ(first->Pincode(), QStringLiteral("1"));
    first->fWriteLogInHistory(QStringLiteral("E1"));
    // The next log-in reserves the next key; one that wrote nothing leaves it free.
    auto second = std::make_unique<cUser>();
    EXPECT_EQ(second->Pincode(), QStringLiteral("2"));
    // The second object took 2 without writing a row, so the third finds the same number free.
    auto third = std::make_unique<cUser>();
    EXPECT_EQ(third->Pincode(), QStringLiteral("2"));

    EXPECT_EQ(rowsOf(QStringLiteral("SELECT pincode, empid FROM tb_sys_history")), QStringList{QStringLiteral("1|E1")});
    EXPECT_FALSE(conn.Scalar(QStringLiteral("SELECT BRecDate FROM tb_sys_history")).isNull());
    EXPECT_TRUE(conn.Scalar(QStringLiteral("SELECT NRecDate FROM tb_sys_history")).isNull());
    // The time is stored with the fixed day 1 January 1900 and no seconds. The real day stands in
    // BRecDate, so the two columns have to be read together.
    const QDateTime in = toDatetime(conn.Scalar(QStringLiteral("SELECT BRecTime FROM tb_sys_history")));
    EXPECT_EQ(in.date(), QDate(1900, 1, 1));
    EXPECT_EQ(in.time().second(), 0);
    EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT BRecDate FROM tb_sys_history"))), QDate::currentDate());

    // The log-out goes to the row with the object's own key. The second user holds 2 and the table
    // has only row 1, so nothing may be closed.
    second->fWriteLogOutHistory(QString());  // no row of its own: nothing changes
    EXPECT_TRUE(conn.Scalar(QStringLiteral("SELECT NRecDate FROM tb_sys_history")).isNull());
    first->fWriteLogOutHistory(QString());
    EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT NRecDate FROM tb_sys_history"))), QDate::currentDate());
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();

    // Failures are reported; a key that cannot be read is 1.
    dropTable(QStringLiteral("tb_sys_history"));
    EXPECT_EQ(cUser().Pincode(), QStringLiteral("1"));
    first->fWriteLogInHistory(QStringLiteral("E1"));
    first->fWriteLogOutHistory(QString());
    // Two entries, for the log-in and the log-out. The key that could not be read before them
    // falls back to 1 and adds no report.
    EXPECT_EQ(errors, (QStringList{QStringLiteral("fWriteLogInHistory"), QStringLiteral("fWriteLogOutHistory_Err")}));
}

// ---- child windows ------------------------------------------------------------------------------

TEST_P(MainWindowTest, ChoosingAnOpenWindowBringsItToTheFront) {
    // Counts calls of the factory, which tells a window brought forward from one made anew.
    int created = 0;
    registerWindow(QStringLiteral("frm_Sys_Bank"), [&created] {
        ++created;
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frm_Sys_Bank"));
        w->setWindowTitle(QStringLiteral("banks"));
        return w;
    });
    mdiMain& w = mainWindow();
    w.show();
    const MenuItem* bank = itemOf(QStringLiteral("109_S1"));
    const MenuItem* branch = itemOf(QStringLiteral("110_S1"));
    ASSERT_TRUE(bank && branch);
    QAction* bankItem = w.menuAction(bank->array, bank->index);
    QAction* branchItem = w.menuAction(branch->array, branch->index);

    bankItem->trigger();
    // Asked for in lower case, though registered with capitals: the name is matched without regard
    // to case.
    QMdiSubWindow* first = w.childWindow(QStringLiteral("frm_sys_bank"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->widget()->objectName(), QStringLiteral("frm_Sys_Bank"));
    // Another window is opened in between, so that the bank window has to come back to the front
    // and is not simply still there.
    branchItem->trigger();
    EXPECT_NE(w.mdiArea()->activeSubWindow(), first);
    bankItem->trigger();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(w.mdiArea()->activeSubWindow(), first);
    EXPECT_EQ(w.childWindow(QStringLiteral("frm_Sys_Bank")), first);

    // Once closed, the next choice loads the window afresh.
    first->close();
    // The closed window is deleted by a posted event, so it can be asked after only once the
    // events have run.
    pump();
    EXPECT_FALSE(w.childWindow(QStringLiteral("frm_Sys_Bank")));
    bankItem->trigger();
    EXPECT_EQ(created, 2);
    // The branch window, open all along, and the new bank window.
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

// A window that closes itself (a report dialog's "ปิด") leaves no empty frame behind.
TEST_P(MainWindowTest, AWindowClosedFromInsideTakesItsFrame) {
    registerWindow(QStringLiteral("frm_Sys_Bank"), [] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frm_Sys_Bank"));
        return w;
    });
    mdiMain& w = mainWindow();
    w.show();
    const MenuItem* bank = itemOf(QStringLiteral("109_S1"));
    ASSERT_TRUE(bank);
    w.menuAction(bank->array, bank->index)->trigger();
    QMdiSubWindow* frame = w.childWindow(QStringLiteral("frm_Sys_Bank"));
    ASSERT_TRUE(frame);
    // Closes the content and not the frame, as a button inside the window would. Qt would leave
    // the frame standing, so the program must close it as well.
    frame->widget()->close();
    // Run twice to give the frame's own close and deletion, which follow from that of its content,
    // time to take place.
    pump();
    pump();
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(w.childWindow(QStringLiteral("frm_Sys_Bank")));
    EXPECT_TRUE(errors.isEmpty());
}

// A child window whose content grows after its first state (a list shown under its boxes)
// has its frame grown with it, within the client area, and given back once the list is hidden
// again; on the least screen of the scale the client area holds the room the window fit test
// gives.
TEST_P(MainWindowTest, AChildsFrameGrowsWithWhatItShowsWithinTheClientArea) {
    // Filled by the factory so the test can reach the list later. A QPointer turns null by itself
    // when the window is deleted.
    QPointer<QTreeWidget> list;
    registerWindow(QStringLiteral("frm_Sys_Bank"), [&list] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frm_Sys_Bank"));
        auto* box = new QVBoxLayout(w);
        box->addWidget(new QLineEdit(w));
        list = new QTreeWidget(w);
        list->setVisible(false);
        box->addWidget(list);
        return w;
    });
    mdiMain& w = mainWindow();
    // The window's own title bar is not part of its size, so its height is taken off the screen's.
    w.resize(leastScreen() - QSize(0, kTitleBar));
    w.show();
    pump();
    // Ties this test to the window fit test: the room assumed there must really be there in the
    // main window.
    EXPECT_GE(w.mdiArea()->viewport()->height(), clientRoom().height());
    const MenuItem* bank = itemOf(QStringLiteral("109_S1"));
    ASSERT_TRUE(bank);
    w.menuAction(bank->array, bank->index)->trigger();
    QMdiSubWindow* frame = w.childWindow(QStringLiteral("frm_Sys_Bank"));
    ASSERT_TRUE(frame && list);
    const QSize first = frame->size();
    list->setVisible(true);
    // The frame follows by way of layout events, which have to be handled before its size is read.
    pump();
    pump();
    // Half the list's preferred height is a lower bound, as the frame may have had room to spare.
    // The next check asks for the list's full preferred height.
    EXPECT_GE(frame->height(), first.height() + list->sizeHint().height() / 2);
    EXPECT_GE(list->height(), list->sizeHint().height());
    EXPECT_TRUE(w.mdiArea()->viewport()->rect().contains(frame->geometry()));
    list->setVisible(false);
    pump();
    pump();
    // Equal to the pixel: a frame that kept part of the growth would get larger each time the list
    // is shown.
    EXPECT_EQ(frame->size(), first);
    // A size the user gives the frame is its size from then on: grown for the list, it comes
    // back to that size, not to the first.
    const QSize chosen = first + QSize(40, 20);
    // Stands for the user dragging the frame. From here on the size to return to is this one, 40
    // wider and 20 higher than the first.
    frame->resize(chosen);
    pump();
    list->setVisible(true);
    pump();
    pump();
    EXPECT_GE(frame->height(), chosen.height() + list->sizeHint().height() / 2);
    list->setVisible(false);
    pump();
    pump();
    EXPECT_EQ(frame->size(), chosen);
    EXPECT_TRUE(errors.isEmpty());
}

// A child window wanting more height than the client area holds, at its first state or once a
// list shows under its boxes: its frame stays within the area with the toolbar over its body in
// sight, and the body scrolls under the toolbar, its foot in reach of the scroll bar; once the
// list is hidden again the body stands in the window as it did and the frame as at first.
TEST_P(MainWindowTest, AChildsFrameStaysWithinTheClientAreaAndItsBodyScrolls) {
    mdiMain& w = mainWindow();
    w.resize(leastScreen() - QSize(0, kTitleBar));
    w.show();
    pump();
    // The frames are children of this viewport, so their geometry can be compared with its
    // rectangle directly.
    QWidget* area = w.mdiArea()->viewport();
    const MenuItem* bank = itemOf(QStringLiteral("109_S1"));
    ASSERT_TRUE(bank);
    // Runs the same window twice, with the list shown from the start and with the list shown
    // later. The second registration replaces the first.
    for (const bool tallAtFirst : {true, false}) {
        SCOPED_TRACE(tallAtFirst ? "tall at first" : "grown past the area");
        QPointer<QWidget> window;
        QPointer<QWidget> body;
        QPointer<QToolButton> exit;
        QPointer<QTreeWidget> list;
        registerWindow(QStringLiteral("frm_Sys_Bank"), [&] {
            window = new QWidget;
            window->setObjectName(QStringLiteral("frm_Sys_Bank"));
            auto* root = new QVBoxLayout(window);
            exit = new QToolButton(window);
            exit->setText(QStringLiteral("ปิด"));
            root->addWidget(exit);
            body = new QWidget(window);
            auto* rows = new QVBoxLayout(body);
            for (int i = 0; i < 3; ++i) rows->addWidget(new QLineEdit(body));
            list = new QTreeWidget(body);
            // The list alone asks for the height of the whole client area, so with three boxes
            // above it the body cannot fit without scrolling.
            list->setMinimumHeight(area->height());
            list->setVisible(tallAtFirst);
            rows->addWidget(list);
            root->addWidget(body, 1);
            // Names the part that may scroll. The button is laid out beside it in the window and
            // so stays in sight.
            setScrollingBody(window, body);
            return window;
        });
        w.menuAction(bank->array, bank->index)->trigger();
        pump();
        QPointer<QMdiSubWindow> frame = w.childWindow(QStringLiteral("frm_Sys_Bank"));
        ASSERT_TRUE(frame && body && exit && list);
        const QSize first = frame->size();
        if (!tallAtFirst) {
            // While everything fits, the body sits directly in the window without a scroll area
            // around it.
            EXPECT_EQ(body->parentWidget(), window.data());
            list->setVisible(true);
            pump();
            pump();
        }
        EXPECT_TRUE(area->rect().contains(frame->geometry()))
            << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height() << " in "
            << area->width() << "x" << area->height();
        // The middle of the button in the coordinates of the client area. It must lie inside the
        // frame, and childAt must find the button there, which shows that nothing covers it or
        // cuts it off.
        const QPoint button = exit->mapTo(area, exit->rect().center());
        EXPECT_TRUE(frame->geometry().contains(button));
        EXPECT_EQ(area->childAt(button), exit.data());
        // Inside a QScrollArea the parent of a widget is the viewport, and the scroll area is the
        // parent of that. A body that was not moved gives null or another type here, and the
        // assertion below stops the test.
        auto* scroll =
            body->parentWidget() ? qobject_cast<QScrollArea*>(body->parentWidget()->parentWidget()) : nullptr;
        ASSERT_TRUE(scroll && scroll->widget() == body);
        // The body keeps its least height and is scrolled, not squeezed into the room there is.
        EXPECT_GE(body->height(), body->minimumSizeHint().height());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        pump();
        // With the bar at its end, the last row of pixels of the body, height - 1, must lie above
        // the lower edge of the viewport. Otherwise the foot would be out of reach.
        EXPECT_LT(body->mapTo(scroll->viewport(), QPoint(0, body->height() - 1)).y(), scroll->viewport()->height());
        if (!tallAtFirst) {
            list->setVisible(false);
            pump();
            pump();
            // The body goes back to its first parent once it fits again, and the scroll area is
            // out of the way.
            EXPECT_EQ(body->parentWidget(), window.data());
            EXPECT_EQ(frame->size(), first);
        }
        // Must be closed before the next round, or the menu item would bring this window forward
        // instead of calling the new factory.
        frame->close();
        pump();
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(MainWindowTest, ShownOnlyItemsDoNotComeToTheFront) {
    mdiMain& w = mainWindow();
    w.show();
    const MenuItem* trial = itemOf(QStringLiteral("A130901_S2"));
    const MenuItem* ledger = itemOf(QStringLiteral("A1306_S2"));
    ASSERT_TRUE(trial && ledger);
    // The test says something only for an item of this kind, so a change in the registry stops it
    // here.
    ASSERT_EQ(trial->how, MenuHow::ChildShownOnly);
    w.menuClick(trial->array, trial->index);
    QMdiSubWindow* trialWindow = w.childWindow(trial->window);
    ASSERT_TRUE(trialWindow);
    w.menuClick(ledger->array, ledger->index);
    QMdiSubWindow* ledgerWindow = w.childWindow(ledger->window);
    ASSERT_TRUE(ledgerWindow);
    EXPECT_EQ(w.mdiArea()->activeSubWindow(), ledgerWindow);
    w.menuClick(trial->array, trial->index);
    // Choosing the open trial balance again leaves the ledger in front and opens no second window.
    EXPECT_EQ(w.mdiArea()->activeSubWindow(), ledgerWindow);
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 2);
}

TEST_P(MainWindowTest, ItemsWithoutAWindowOpenTheNotAvailableWindow) {
    mdiMain& w = mainWindow();
    w.show();
    // A child item and a modal item, neither built yet.
    for (const char* id : {"102_S1", "B03_S1"}) {
        SCOPED_TRACE(id);
        const MenuItem* item = itemOf(QString::fromLatin1(id));
        ASSERT_TRUE(item);
        // Guards the choice of ids: once one of these windows is registered the test stops here,
        // and an id without a window has to take its place.
        ASSERT_FALSE(windowFactory(item->window));
        w.menuAction(item->array, item->index)->trigger();
        QMdiSubWindow* sub = w.mdiArea()->activeSubWindow();
        ASSERT_TRUE(sub);
        EXPECT_EQ(sub->widget()->objectName(), QStringLiteral("frmNotAvailable"));
        EXPECT_EQ(sub->windowTitle(), item->caption.trimmed());
        auto* text = sub->widget()->findChild<QLabel*>(QStringLiteral("lblNotAvailable"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), QStringLiteral("ยังไม่พร้อมใช้งาน"));
        EXPECT_EQ(sub->widget()->findChild<QLabel*>(QStringLiteral("lblCaption"))->text(), item->caption.trimmed());
        // It is one window like any other.
        w.menuAction(item->array, item->index)->trigger();
        EXPECT_EQ(w.mdiArea()->activeSubWindow(), sub);
    }
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(modalWindows.isEmpty());
    // Separators, submenu entries and add-in items without a tool do nothing.
    w.menuClick(QStringLiteral("mS1"), 4);
    w.menuClick(QStringLiteral("mS1"), 28);
    w.menuClick(QStringLiteral("mS114"), 7);
    // Index 99 is past the end of the menu: an unknown item is passed over without an error and
    // opens nothing.
    w.menuClick(QStringLiteral("mS1"), 99);
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(modalWindows.isEmpty());

    // Esc closes a stand-in, as it does the other windows.
    const QList<QMdiSubWindow*> standIns = w.mdiArea()->subWindowList();
    // Goes through a copy of the list, because closing windows changes the one kept by the area.
    for (QMdiSubWindow* sub : standIns) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The key goes to the content of the frame, which has to pass the close on to its frame.
        QCoreApplication::sendEvent(sub->widget(), &esc);
    }
    pump();
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

TEST_P(MainWindowTest, ModalItemsRunAsWindowsOfTheirOwn) {
    mdiMain& w = mainWindow();
    w.show();
    QPointer<QWidget> seen;
    onModal = [&](QWidget& m) {
        seen = &m;
        // The window stands on its own and is not placed in the client area, which the empty list
        // of child windows confirms below.
        EXPECT_TRUE(m.isWindow());
    };
    w.menuAction(QStringLiteral("mS13"), 2)->trigger();
    EXPECT_EQ(modalWindows, QStringList{QStringLiteral("frmAbout")});
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    pump();
    EXPECT_FALSE(seen);  // released after it closed

    // 11.2 opens the working date window whatever its check box says.
    SaveSetting(kAppTitle, QStringLiteral("Defaultdate"), QStringLiteral("Show"), QStringLiteral("1"));
    const MenuItem* date = itemOf(QStringLiteral("B02_S1"));
    ASSERT_TRUE(date);
    w.menuAction(date->array, date->index)->trigger();
    // Entry 1 follows the frmAbout noted at 0. The stored "1" keeps the window from being offered
    // at the start but not from being opened by its menu item.
    EXPECT_EQ(modalWindows.value(1), QStringLiteral("frm_Sys_DefaultDate"));
}

TEST_P(MainWindowTest, FailuresOfOpeningAWindowAreReportedOrIgnoredAsTheGroupSays) {
    registerWindow(QStringLiteral("frm_Sys_ExportDB"),
                   []() -> QWidget* { throw SvError(91, QStringLiteral("broken")); });
    registerWindow(QStringLiteral("frm_Sys_Bank"), []() -> QWidget* { throw SvError(91, QStringLiteral("broken")); });
    mdiMain& w = mainWindow();
    const MenuItem* exporter = itemOf(QStringLiteral("C03_S1"));
    // The item must belong to a group that ignores failures; otherwise the empty error list below
    // would prove nothing.
    ASSERT_TRUE(exporter && exporter->ignoresFailures);
    w.menuAction(exporter->array, exporter->index)->trigger();
    EXPECT_TRUE(errors.isEmpty());
    const MenuItem* bank = itemOf(QStringLiteral("109_S1"));
    w.menuAction(bank->array, bank->index)->trigger();
    // Reported under the name of the menu array with "_Click" added, in the form the array's
    // handler would have.
    EXPECT_EQ(errors, QStringList{bank->array + QStringLiteral("_Click")});
    // A factory that throws must not leave an empty frame behind.
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

// ---- add-in tools -------------------------------------------------------------------------------

// An add-in tool is offered only to a user holding its own right, whatever addin.ini names.
TEST_P(MainWindowTest, AddinToolsAskTheirOwnRight) {
    addUser(QStringLiteral("G2"), QStringLiteral("CLERK"));
    grant(QStringLiteral("G2"), QStringLiteral("CLERK"), QStringLiteral("B00_M"), QStringLiteral("M"));
    // This is the right of the tool at index 5, whose key is CMASTER. The file also names TFDB at
    // index 2, for which the user holds no right.
    grant(QStringLiteral("G2"), QStringLiteral("CLERK"), QStringLiteral("B0406_S2"), QStringLiteral("M"));
    logInAs(QStringLiteral("G2"), QStringLiteral("CLERK"));
    // Must be written before the main window is loaded, since the add-ins are taken from the file
    // then.
    writeBytes(programFolder + QStringLiteral("/addin.ini"),
               QByteArray("[ADDIN]\r\nTFDB=Transfer\r\nCMASTER=Codes\r\n"));
    mdiMain& w = mainWindow();
    EXPECT_FALSE(w.menuAction(QStringLiteral("mS114"), 2)->isVisible());
    EXPECT_TRUE(w.menuAction(QStringLiteral("mS114"), 5)->isVisible());
    // The entry that leads to the add-ins is shown because one of them is offered.
    EXPECT_TRUE(w.menuAction(QStringLiteral("mS11"), 6)->isVisible());
    delete &w;
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(MainWindowTest, AddinMenuFollowsTheFileInTheProgramFolder) {
    // Longer than the part of a value that is used: 254 characters are kept after the number in
    // the caption.
    const QString tail300 = QString(300, QLatin1Char('x'));
    // The key decides the place, whatever its order in the file: VPRDB 0, DTMPDB 1, TFDB 2,
    // VERIFYIC 3, CBOOKID 4, CMASTER 5. The caption is the number of the place and the value, so
    // TFDB=c becomes "11.4.3   c". Quotes and outer blanks are dropped, and a value that is then
    // empty offers nothing.
    const struct {
        const char* what;
        const char* folder;  // "program", "data" or nullptr for no file
        QString text;
        QMap<int, QString> items;  // shown items of mS114 and their captions
    } cases[] = {
        {"no file", nullptr, QString(), {}},
        {"file only in the data folder", "data", QStringLiteral("[ADDIN]\r\nTFDB=Transfer\r\n"), {}},
        {"one tool",
         "program",
         QStringLiteral("[ADDIN]\r\nTFDB=Transfer\r\n"),
         {{2, QStringLiteral("11.4.3   Transfer")}}},
        {"keys in another case, quotes and blanks",
         "program",
         QStringLiteral("[addin]\r\n  tfdb =  \"โอนข้อมูล ระหว่างบริษัท\"  \r\nVerifyIc=ตรวจสอบสินค้า\r\n"),
         {{2, QStringLiteral("11.4.3   โอนข้อมูล ระหว่างบริษัท")}, {3, QStringLiteral("11.4.4   ตรวจสอบสินค้า")}}},
        {"empty values", "program", QStringLiteral("[ADDIN]\r\nVPRDB=\r\nDTMPDB=   \r\nCMASTER=\"\"\r\n"), {}},
        {"no ADDIN section", "program", QStringLiteral("[TOOLS]\r\nTFDB=Transfer\r\n"), {}},
        {"other keys", "program", QStringLiteral("[ADDIN]\r\nTOOL7=seven\r\nX=y\r\n"), {}},
        {"all six",
         "program",
         QStringLiteral("[ADDIN]\r\nCMASTER=f\r\nCBOOKID=e\r\nVERIFYIC=d\r\nTFDB=c\r\nDTMPDB=b\r\nVPRDB=a\r\n"),
         {{0, QStringLiteral("11.4.1   a")},
          {1, QStringLiteral("11.4.2   b")},
          {2, QStringLiteral("11.4.3   c")},
          {3, QStringLiteral("11.4.4   d")},
          {4, QStringLiteral("11.4.5   e")},
          {5, QStringLiteral("11.4.6   f")}}},
        {"a long value is cut",
         "program",
         QStringLiteral("[ADDIN]\r\nVPRDB=") + tail300 + QStringLiteral("\r\n"),
         {{0, QStringLiteral("11.4.1   ") + tail300.left(254)}}},
    };
    // A user without rights for the tools' other items still gets the add-ins.
    addUser(QStringLiteral("G2"), QStringLiteral("CLERK"));
    grant(QStringLiteral("G2"), QStringLiteral("CLERK"), QStringLiteral("B00_M"), QStringLiteral("M"));
    for (const char* tool : {"B0401_S2", "B0402_S2", "B0403_S2", "B0404_S2", "B0405_S2", "B0406_S2"})
        grant(QStringLiteral("G2"), QStringLiteral("CLERK"), QLatin1String(tool), QStringLiteral("M"));
    logInAs(QStringLiteral("G2"), QStringLiteral("CLERK"));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are cleared, since the cases share them and a file left by the case before
        // would be read again.
        QFile::remove(programFolder + QStringLiteral("/addin.ini"));
        QFile::remove(gs_apppath + QStringLiteral("/addin.ini"));
        if (c.folder) {
            const QString folder = QLatin1String(c.folder) == QLatin1String("data") ? gs_apppath : programFolder;
            // The text is written in code page 874, the encoding in which the Thai captions of
            // this file are expected.
            writeBytes(folder + QStringLiteral("/addin.ini"), Cp874::fromUnicode(c.text));
        }
        mdiMain& w = mainWindow();
        // Items 5 and 6 of the tools menu go with the add-ins: shown as soon as one tool is
        // offered and hidden when none is.
        const bool any = !c.items.isEmpty();
        EXPECT_EQ(w.menuAction(QStringLiteral("mS11"), 5)->isVisible(), any);
        EXPECT_EQ(w.menuAction(QStringLiteral("mS11"), 6)->isVisible(), any);
        // Goes past the six tools to index 8: the items after them must stay hidden too.
        for (int i = 0; i <= 8; ++i) {
            QAction* a = w.menuAction(QStringLiteral("mS114"), i);
            ASSERT_TRUE(a);
            EXPECT_EQ(a->isVisible(), c.items.contains(i)) << i;
            if (c.items.contains(i)) {
                EXPECT_EQ(a->text(), c.items.value(i)) << i;
            }
        }
        EXPECT_TRUE(w.groupAction(QStringLiteral("mM11"))->isVisible());
        // The next case needs a window that reads its file anew.
        delete &w;
    }
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(prompts.isEmpty());

    // An offered tool opens its window: modal for the transfer.
    writeBytes(programFolder + QStringLiteral("/addin.ini"), QByteArray("[ADDIN]\r\nTFDB=Transfer\r\n"));
    registerWindow(QStringLiteral("frm_Sys_TransferBTCompany"), [] {
        auto* d = new QDialog;
        d->setObjectName(QStringLiteral("transfer"));
        return d;
    });
    QString opened;
    onModal = [&](QWidget& m) { opened = m.objectName(); };
    // The window of the last case was deleted, so this call loads one that reads the file just
    // written and sets the modal runner on it.
    mainWindow().menuAction(QStringLiteral("mS114"), 2)->trigger();
    EXPECT_EQ(opened, QStringLiteral("transfer"));
}

// ---- the working date window --------------------------------------------------------------------

TEST_P(MainWindowTest, FirstActivationOffersTheWorkingDateOnlyWhenAskedFor) {
    // A stored 0 is the one value that offers the window. Nothing stored, text that is no number
    // and other numbers count as not asked for.
    const struct {
        const char* what;
        const char* stored;  // nullptr: nothing stored
        bool offered;
    } cases[] = {
        {"nothing stored", nullptr, false}, {"ticked", "1", false},       {"unticked", "0", true},
        {"not a number", "abc", false},     {"other number", "2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied per case, because the modal windows of earlier cases would otherwise be counted
        // again.
        modalWindows.clear();
        if (c.stored)
            SaveSetting(kAppTitle, QStringLiteral("Defaultdate"), QStringLiteral("Show"),
                        QString::fromLatin1(c.stored));
        else
            DeleteSetting(kAppTitle, QStringLiteral("Defaultdate"), QStringLiteral("Show"));
        mdiMain& w = mainWindow();
        EXPECT_EQ(w.showDefaultDate(), c.offered);
        // Called directly, as the window is not shown here and so receives no activation of its
        // own.
        w.MDIForm_Activate();
        w.MDIForm_Activate();  // later activations never offer it again
        EXPECT_EQ(modalWindows, c.offered ? QStringList{QStringLiteral("frm_Sys_DefaultDate")} : QStringList{});
        delete &w;
    }
    // Showing the window activates it, and the activation offers the window once.
    SaveSetting(kAppTitle, QStringLiteral("Defaultdate"), QStringLiteral("Show"), QStringLiteral("0"));
    modalWindows.clear();
    mdiMain& w = mainWindow();
    w.show();
    w.activateWindow();
    // Activation arrives by events and may take a while: at most 50 rounds of up to 20 ms, about a
    // second, ended early by the first modal window.
    for (int i = 0; i < 50 && modalWindows.isEmpty(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A second activation, to see that the list still holds a single entry.
    w.activateWindow();
    pump();
    EXPECT_EQ(modalWindows, QStringList{QStringLiteral("frm_Sys_DefaultDate")});
}

TEST_P(MainWindowTest, WorkingDateWindow) {
    const QDate today = QDate::currentDate();
    // The working date before the window opens, shown in its box as 06/05/2563. It differs from
    // today, so a date that was kept can be told from one that was set to today.
    const QDate before(2020, 5, 6);
    enum class Press { Save, Close, TitleBar };
    // 15/03/2567 is Buddhist and gives 15 March 2024, while 01/12/2023 is taken as a Christian
    // year as it stands. 31 February does not exist, and a half-typed year still holds blanks of
    // the mask; both are refused and neither date nor setting changes.
    const struct {
        const char* what;
        QString typed;
        bool tick;
        Press press;
        QDate want;
        const char* stored;    // nullptr: the setting is not written
        bool refused = false;  // a message, and the window stays open
    } cases[] = {
        {"a date, saved", QStringLiteral("15/03/2567"), false, Press::Save, QDate(2024, 3, 15), "0"},
        {"a Christian year is read too", QStringLiteral("01/12/2023"), true, Press::Save, QDate(2023, 12, 1), "1"},
        {"not a date: refused", QStringLiteral("31/02/2567"), false, Press::Save, before, nullptr, true},
        {"half typed: refused", QStringLiteral("12/05/25__"), false, Press::Save, before, nullptr, true},
        {"empty: today", QString(), true, Press::Save, today, "1"},
        {"close keeps the working date", QStringLiteral("15/03/2567"), true, Press::Close, before, nullptr},
        {"title-bar close changes nothing", QStringLiteral("15/03/2567"), true, Press::TitleBar, before, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteSetting(kAppTitle, QStringLiteral("Defaultdate"));
        // Set before the window is made, because the window fills its date box from it.
        gd_defaultdate = before;
        prompts.clear();
        frm_Sys_DefaultDate d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("วันที่เอกสารเริ่มต้น"));
        EXPECT_EQ(d.txtDate->Text(), QStringLiteral("06/05/2563"));
        EXPECT_FALSE(d.chkShowThis->isChecked());
        d.txtDate->setText(c.typed);
        d.chkShowThis->setChecked(c.tick);
        // Shown without a modal loop, so the test can press the buttons itself and see whether the
        // window is still open.
        d.show();
        switch (c.press) {
            case Press::Save:
                d.cmdSave->click();
                break;
            case Press::Close:
                d.cmdClose->click();
                break;
            case Press::TitleBar:
                // QDialog turns a close from the title bar into reject, so this takes the same
                // way.
                d.reject();
                break;
        }
        EXPECT_EQ(gd_defaultdate, c.want);
        EXPECT_EQ(setting(QStringLiteral("Defaultdate"), QStringLiteral("Show")),
                  c.stored ? QString::fromLatin1(c.stored) : QStringLiteral("<none>"));
        if (c.refused) {
            // Fatal, because the first prompt is read by index next.
            ASSERT_EQ(prompts.size(), 1);
            EXPECT_TRUE(prompts[0].contains(c.typed)) << prompts[0].toStdString();
            EXPECT_TRUE(d.isVisible());
            // The refused text stays in the box, so the user can correct it without typing it
            // again.
            EXPECT_EQ(d.txtDate->Text(), c.typed);
        } else {
            EXPECT_TRUE(prompts.isEmpty());
            EXPECT_FALSE(d.isVisible());
        }
    }
    // The check box shows what is stored.
    SaveSetting(kAppTitle, QStringLiteral("Defaultdate"), QStringLiteral("Show"), QStringLiteral("1"));
    EXPECT_TRUE(frm_Sys_DefaultDate().chkShowThis->isChecked());
    SaveSetting(kAppTitle, QStringLiteral("Defaultdate"), QStringLiteral("Show"), QStringLiteral("x"));
    // A stored text that is not a number leaves the box clear.
    EXPECT_FALSE(frm_Sys_DefaultDate().chkShowThis->isChecked());
}

TEST_P(MainWindowTest, WorkingDateCalendarStartsOnTheTypedDateOrToday) {
    const struct {
        const char* what;
        QString typed;
        QDate start;
    } cases[] = {
        {"a date", QStringLiteral("15/03/2567"), QDate(2024, 3, 15)},
        {"empty", QString(), QDate::currentDate()},
        {"not a date", QStringLiteral("31/02/2567"), QDate::currentDate()},
    };
    for (const auto& c : cases) {
        // Button and F7 must act alike, so each typed text is tried both ways.
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (byKey ? " (F7)" : " (button)"));
            // Stays an invalid date if the calendar is not run at all, and the comparison below
            // then fails.
            QDate started;
            frm_Sys_DefaultDate d;
            // Stands in for the calendar window. The global gd_calendar_date carries the date both
            // ways: it holds the starting day on entry and the chosen day on return, here 2
            // January 2024, shown as 02/01/2567.
            d.txtDate->runCalendar = [&](frmCalendar&) {
                started = gd_calendar_date;
                gd_calendar_date = QDate(2024, 1, 2);
            };
            d.txtDate->setText(c.typed);
            if (byKey) {
                QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
                QCoreApplication::sendEvent(d.txtDate, &f7);
            } else {
                d.cmdDate->click();
            }
            EXPECT_EQ(started, c.start);
            EXPECT_EQ(d.txtDate->Text(), QStringLiteral("02/01/2567"));
        }
    }
    EXPECT_TRUE(errors.isEmpty());
}

// ---- closing, exit, log-out and the calculator ----------------------------------------------------

TEST_P(MainWindowTest, ClosingAsksAndClosesTheChildWindowsFirst) {
    mdiMain& w = mainWindow();
    w.show();
    const MenuItem* item = itemOf(QStringLiteral("101_S1"));
    w.menuAction(item->array, item->index)->trigger();
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);

    // No and Cancel have the same effect: the main window, its child and the global pointer all
    // remain.
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Cancel}) {
        prompts.clear();
        msgAnswer = answer;
        EXPECT_FALSE(w.close());
        EXPECT_EQ(prompts, QStringList{kExitQuestion});
        EXPECT_EQ(promptButtons.last(), MsgStyle::YesNoCancel + MsgStyle::Information);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.childWindow(item->window));
        EXPECT_EQ(mdimain(), &w);
    }

    // A child that refuses to close keeps everything open.
    struct Refuse : QObject {
        // Refuses a close from outside the window. The event is marked as ignored and, by
        // returning true, kept from the widget, so QWidget::close returns false. Other events pass
        // through.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::Close) return false;
            e->ignore();
            return true;
        }
    } refuse;
    QWidget* child = w.childWindow(item->window)->widget();
    child->installEventFilter(&refuse);
    msgAnswer = MsgAnswer::Yes;
    // The answer is Yes here, so the refusal can come only from the child window.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    child->removeEventFilter(&refuse);

    // Tells two moments apart: after close the global pointer is empty at once, while the object
    // itself goes when the posted deletion runs.
    QPointer<mdiMain> gone(&w);
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(mdimain());
    pump();
    EXPECT_FALSE(gone);
    // Closing the window does not itself call the hook that ends the program.
    EXPECT_TRUE(endCodes.isEmpty());
    // The next use loads a fresh window.
    EXPECT_NE(&mainWindow(), nullptr);
}

TEST_P(MainWindowTest, ExitAsksThenWritesTheLogOutAndEnds) {
    // Writes the row of this log-in, which the exit then completes with the day of the log-out.
    // Without it there would be nothing to look at.
    gobjUser->fWriteLogInHistory(gobjUser->EmpID());
    mdiMain& w = mainWindow();
    QAction* exitItem = w.menuAction(QStringLiteral("mS1"), 30);
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Cancel}) {
        msgAnswer = answer;
        exitItem->trigger();
        EXPECT_TRUE(endCodes.isEmpty());
    }
    // Still open after No and Cancel: the log-out may be written only when the program really
    // ends.
    EXPECT_TRUE(conn.Scalar(QStringLiteral("SELECT NRecDate FROM tb_sys_history")).isNull());
    msgAnswer = MsgAnswer::Yes;
    exitItem->trigger();
    EXPECT_EQ(endCodes, QList<int>{0});
    // One question for each of the three answers, No, Cancel and Yes.
    EXPECT_EQ(prompts, QStringList(3, kExitQuestion));
    EXPECT_EQ(promptButtons.last(), MsgStyle::YesNoCancel + MsgStyle::Information);
    EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT NRecDate FROM tb_sys_history"))), QDate::currentDate());
}

// A window with typed records: closing asks its own question, and the user may cancel.
class AskingWindow : public QWidget {
public:
    // Holds a reference to the test's list, which must outlive the closing of the window.
    explicit AskingWindow(QStringList& asked) : m_asked(asked) {}
    // One switch shared by all windows of this class, kept from test to test. It has to be set
    // before each use.
    static inline bool cancel = false;

protected:
    // The name is noted before the answer, so the list also shows windows that refused. An event
    // that is not ignored stays accepted, and the window closes.
    void closeEvent(QCloseEvent* event) override {
        m_asked << objectName();
        if (cancel) event->ignore();
    }

private:
    QStringList& m_asked;
};

TEST_P(MainWindowTest, ExitClosesEachOpenWindowThroughItsOwnQuestion) {
    gobjUser->fWriteLogInHistory(gobjUser->EmpID());
    QStringList asked;
    // The name is captured by value because the factory runs after the loop has ended; the list is
    // captured by reference so that both windows write to the same one.
    for (const char* name : {"frm_Sys_Bank", "frm_Sys_BankBranch"})
        registerWindow(QString::fromLatin1(name), [&asked, name] {
            auto* child = new AskingWindow(asked);
            child->setObjectName(QString::fromLatin1(name));
            return child;
        });
    mdiMain& w = mainWindow();
    w.show();
    for (const char* id : {"109_S1", "110_S1"}) {
        const MenuItem* item = itemOf(QString::fromLatin1(id));
        ASSERT_TRUE(item);
        // Both must be ordinary child windows, since those are the ones the exit has to close.
        ASSERT_EQ(item->how, MenuHow::Child);
        w.menuAction(item->array, item->index)->trigger();
    }
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 2);
    QAction* exitItem = w.menuAction(QStringLiteral("mS1"), 30);
    msgAnswer = MsgAnswer::Yes;

    // Cancel in the window asked first cancels the exit: nothing else is closed or written.
    AskingWindow::cancel = true;
    exitItem->trigger();
    EXPECT_TRUE(endCodes.isEmpty());
    // The refusal stops the round at once: the second window is not even asked, and both are still
    // open.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(w.childWindow(QStringLiteral("frm_Sys_Bank")));
    EXPECT_TRUE(w.childWindow(QStringLiteral("frm_Sys_BankBranch")));
    EXPECT_TRUE(conn.Scalar(QStringLiteral("SELECT NRecDate FROM tb_sys_history")).isNull());

    // Both windows agree: each was asked, then the program ends.
    AskingWindow::cancel = false;
    // Emptied so the second attempt shows both names and not those of the first.
    asked.clear();
    exitItem->trigger();
    EXPECT_EQ(endCodes, QList<int>{0});
    // Sorted because the order in which the windows are asked is not part of what is tested.
    asked.sort();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("frm_Sys_Bank"), QStringLiteral("frm_Sys_BankBranch")}));
    EXPECT_FALSE(w.childWindow(QStringLiteral("frm_Sys_Bank")));
    EXPECT_FALSE(w.childWindow(QStringLiteral("frm_Sys_BankBranch")));
    EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT NRecDate FROM tb_sys_history"))), QDate::currentDate());
}

TEST_P(MainWindowTest, LogOutClosesEveryWindowAndStartsOver) {
    // What the start-up sequence needs: a configuration file and a lock folder of its own.
    writeBytes(programFolder + QStringLiteral("/config/configdb.ini"), QByteArray("[SDB1]\r\nCOMPANY=x\r\n"));
    // The variable belongs to the whole process, so its value is kept and put back at the end of
    // the test.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", tempPath().toLocal8Bit());
    gobjUser->fWriteLogInHistory(gobjUser->EmpID());
    int logins = 0;
    // Takes the place of the log-in window. When it is called, the old user and main window must
    // be gone already. It then does what a log-in would: opens the shared connection, sets the
    // user and shows a new main window.
    gfnShowLogin = [&] {
        ++logins;
        EXPECT_FALSE(gobjUser);
        EXPECT_FALSE(mdimain());
        openShared();
        logInAs(adminGroup, QStringLiteral("ADMIN"));
        mainWindow().show();
    };

    mdiMain& w = mainWindow();
    w.show();
    const MenuItem* item = itemOf(QStringLiteral("101_S1"));
    w.menuAction(item->array, item->index)->trigger();
    // Both pointers turn null when their windows are deleted, which is checked after the events
    // have run.
    QPointer<QMdiSubWindow> child = w.childWindow(item->window);
    QPointer<mdiMain> old(&w);

    // Returns before the new log-in takes place: the checks directly after it see no window, no
    // user and a closed connection, and the log-in is counted only after pump().
    w.logout();
    EXPECT_FALSE(mdimain());
    EXPECT_FALSE(gobjUser);
    EXPECT_FALSE(gobjConnection().IsOpen());
    EXPECT_TRUE(prompts.isEmpty());  // no question
    // Read over the fixture's own connection, since the shared one is closed by now. The one row
    // must have been completed before that happened.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM tb_sys_history WHERE NRecDate IS NOT NULL")),
              QStringList{QStringLiteral("1")});
    pump();
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(old);
    EXPECT_FALSE(child);
    ASSERT_TRUE(mdimain());
    EXPECT_TRUE(mdimain()->isVisible());
    // For a moment no window is open, and Qt would then end the program if this setting were on.
    // It must be on again afterwards, so that closing the last window ends the program as before.
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(endCodes.isEmpty());

    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // An empty value counts as not set, so the variable is removed instead of being left behind
    // empty.
    if (oldRuntime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

TEST_P(MainWindowTest, LogOutStopsWhenAWindowWillNotClose) {
    // The test fails as soon as a new log-in is asked for, because a refused close must stop the
    // log-out before that.
    gfnShowLogin = [] { ADD_FAILURE() << "no new log-in expected"; };
    mdiMain& w = mainWindow();
    w.show();
    const MenuItem* item = itemOf(QStringLiteral("101_S1"));
    w.menuAction(item->array, item->index)->trigger();
    struct Refuse : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::Close) return false;
            e->ignore();
            return true;
        }
    } refuse;
    QWidget* child = w.childWindow(item->window)->widget();
    child->installEventFilter(&refuse);
    w.logout();
    pump();
    // After the refusal nothing may be half done: window, user and connection are the old ones,
    // and Qt's quit setting is as before.
    EXPECT_EQ(mdimain(), &w);
    EXPECT_TRUE(gobjUser);
    EXPECT_TRUE(gobjConnection().IsOpen());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    child->removeEventFilter(&refuse);
}

TEST_P(MainWindowTest, ClosingTheCompanysWindowsLeavesTheMainWindowAndItsDialogs) {
    mdiMain& w = mainWindow();
    w.show();
    const MenuItem* item = itemOf(QStringLiteral("101_S1"));
    ASSERT_TRUE(item);
    w.menuAction(item->array, item->index)->trigger();
    ASSERT_TRUE(w.childWindow(item->window));
    QWidget* child = w.childWindow(item->window)->widget();
    // Has the main window as its parent but is a window of its own outside the client area, so it
    // must not count as one of the company's windows.
    QDialog dialog(&w);  // a window of its own, as the restore window is
    dialog.show();
    struct Refuse : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::Close) return false;
            e->ignore();
            return true;
        }
    } refuse;
    child->installEventFilter(&refuse);
    // The result tells whether the windows were closed: false while the child refuses, true once
    // its filter has been removed.
    EXPECT_FALSE(shell()->closeCompanyWindows());
    child->removeEventFilter(&refuse);
    EXPECT_TRUE(shell()->closeCompanyWindows());
    pump();
    EXPECT_FALSE(w.childWindow(item->window));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(w.isVisible());
}

TEST_P(MainWindowTest, CalculatorStartsTheProgramOfTheSetting) {
    mdiMain& w = mainWindow();
    const MenuItem* item = itemOf(QStringLiteral("B01_S1"));
    ASSERT_TRUE(item);
    QAction* calc = w.menuAction(item->array, item->index);

    // A path that leads to no program. The message must name it and the calculator, so the user
    // can see which setting is wrong.
    SaveSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("Calculator"),
                QStringLiteral("/no/such/calculator --mode x"));
    calc->trigger();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("/no/such/calculator"))) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("เครื่องคิดเลข")));
    EXPECT_EQ(promptButtons[0], MsgStyle::Exclamation);

    // A setting of blanks names no program either and gives a second message.
    SaveSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("Calculator"), QStringLiteral("   "));
    calc->trigger();
    EXPECT_EQ(prompts.size(), 2);

    // A command that exists on Unix and ends at once. The text after the first blank is passed as
    // arguments, and the number of messages stays at two, so the start succeeded.
    SaveSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("Calculator"), QStringLiteral("true --ignored"));
    calc->trigger();
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(MainWindowTest, LedgerListingsAndTaxRegistersOpenFromTheirMenus) {
    // The report windows as the program registers them, taken back after the test.
    QStringList unregistered;
    // The names without a factory are gathered before the registration, so that afterwards only
    // what this test added is taken back. Windows registered earlier keep their factories.
    for (const MenuItem& it : allMenuItems())
        if (!it.window.isEmpty() && !windowFactory(it.window)) unregistered << it.window;
    registerReportWindows();
    // Of those names, the ones that now have a factory were added by the call above; they are left
    // to TearDown.
    for (const QString& name : unregistered)
        if (windowFactory(name)) registered << name;
    mdiMain& w = mainWindow();
    w.show();
    // Every listing is opened in the same main window and must come to the front over those before
    // it, each with its own Thai title.
    const struct {
        const char *menuId, *caption;
    } items[] = {{"12016_S2", "รายงาน - ข้อมูลการบันทึกบัญชี (SYS)"},
                 {"12017_S2", "รายงาน - ข้อมูลการบันทึกบัญชี (USER)"},
                 {"A1302_S2", "รายงาน - รูปแบบรายวัน"},
                 {"80401_S2", "รายงาน - ภาษีซื้อ"},
                 {"80402_S2", "รายงาน - ภาษีขาย"},
                 {"A1303_S2", "รายงาน - ข้อมูลรายวัน"},
                 {"A1304_S2", "รายงาน - รายวันยกเลิก"},
                 {"90301_S2", "รายงาน - รายได้อื่น ๆ"},
                 {"90302_S2", "รายงาน - ค่าใช้จ่ายอื่น ๆ"},
                 {"A1301_S2", "รายงาน - ยอดบัญชียกมา"},
                 {"12014_S2", "รายงาน - ข้อมูลสมุดรายวัน"},
                 {"12015_S2", "รายงาน - ข้อมูลผังบัญชี"}};
    for (const auto& i : items) {
        SCOPED_TRACE(i.menuId);
        const MenuItem* item = itemOf(QString::fromLatin1(i.menuId));
        ASSERT_TRUE(item);
        w.menuClick(item->array, item->index);
        QMdiSubWindow* sub = w.childWindow(item->window);
        ASSERT_TRUE(sub);
        EXPECT_EQ(sub->widget()->windowTitle(), QString::fromUtf8(i.caption));
        EXPECT_EQ(w.mdiArea()->activeSubWindow(), sub);
    }
    EXPECT_TRUE(errors.isEmpty());
}

namespace {

// A menu's height in one column: its rows shown and its frame.
int oneColumnHeight(QMenu& menu) {
    // The menus have not been shown, so style and layout are prepared by hand. sizeHint is called
    // for the layout it brings about; its value is not needed.
    menu.ensurePolished();
    menu.sizeHint();
    // The heights are added up whatever column a row stands in, so a menu already broken into
    // columns still gives its full height in one.
    int rows = 0;
    for (QAction* a : menu.actions())
        if (a->isVisible()) rows += menu.actionGeometry(a).height();
    // Width of the panel's frame and the margin inside it, counted twice for top and bottom.
    const int frame = menu.style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &menu) +
                      menu.style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, &menu);
    return rows + 2 * frame;
}

// The menus, submenus too, that stand lower than `foot` in one column from `top` (under the
// menu bar, where a submenu opened low is moved up to), as "menu (rows): bottom".
void menusPastTheFoot(QMenu& menu, int top, int foot, QStringList& past) {
    // With the menu bar ending at 50 and the foot at 768, a menu 700 high ends at 750 and passes,
    // while one 730 high ends at 780 and is noted.
    if (const int bottom = top + oneColumnHeight(menu); bottom > foot)
        past << QStringLiteral("%1 (%2 rows): %3").arg(menu.title()).arg(menu.actions().size()).arg(bottom);
    for (QAction* a : menu.actions())
        if (a->isVisible() && a->menu()) menusPastTheFoot(*a->menu(), top, foot, past);
}

}  // namespace

// On the least screen of the scale the programs run at, every menu and submenu stands in one
// column between the menu bar and the screen's foot: a menu higher than that breaks into
// columns, and a submenu as high ends at the foot or runs over the menu bar.
TEST_P(MainWindowTest, EveryMenuStandsInOneColumnAboveTheScreensFoot) {
    mdiMain& w = mainWindow();
    // Used in the failure text alone, to tell at which scale the menus did not fit.
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QSize screen = leastScreen();
    w.resize(screen.width(), screen.height() - kTitleBar);
    w.show();
    pump();
    // Where a menu opened from the bar begins, measured from the top of the screen with the title
    // bar included.
    const int top = kTitleBar + w.menuBar()->height();
    QStringList past;
    int menus = 0;
    for (QAction* group : w.menuBar()->actions())
        if (group->isVisible() && group->menu()) {
            ++menus;
            menusPastTheFoot(*group->menu(), top, screen.height(), past);
        }
    // Makes sure that menus were really measured: with no group in sight the list of those too
    // high would be empty and the test would pass.
    EXPECT_GT(menus, 10);
    EXPECT_TRUE(past.isEmpty()) << "at " << ratio << " on " << screen.width() << "x" << screen.height() << ":\n"
                                << past.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_DB_TEST(MainWindowTest);

// ---- start-up speed -----------------------------------------------------------------------------

class StartupTest : public CompanyDbTest {
protected:
    // Unlike the tests above, this one logs nobody in itself: it writes a configuration file that
    // names the database, and the real log-in window finds the company there.
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tempPath() + QStringLiteral("/settings"));
        setProgramFolder(tempPath() + QStringLiteral("/program"));
        // The connection text is taken apart because the group in the configuration file is
        // written from its separate fields.
        ConnectionText t;
        ASSERT_TRUE(ConnectionText::parse(connectionText(), t));
        // Must come before gs_configpath is used below, so that the group is written to the test's
        // own configuration and not to another.
        useTestConfig(tempPath());
        clsIniFiles ini;
        ini.setIniFile(gs_configpath);
        // The single group in the file. The log-in window chooses it by itself, which the test
        // waits for.
        writeTestGroup(ini, QStringLiteral("SDB1"), QStringLiteral("บริษัท ทดสอบ"), t);
    }

    void TearDown() override {
        qunsetenv("PGOPTIONS");
        // The window goes before the user, as it may still ask for him while it is taken down.
        if (mdiMain* w = mdimain()) delete w;
        pump();
        gobjUser.reset();
        setProgramFolder(QString());
        CompanyDbTest::TearDown();
    }
};

// From the log-in's OK to a main window that shows its menus, on a new company. The times
// are printed for a look; they are no pass mark (a loaded machine would fail it).
TEST_P(StartupTest, MainWindowIsUsableRightAfterTheLogIn) {
    frm_Sys_Login login;
    login.show();
    // The only group stands chosen and is opened once the window is painted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return login.isConnected(); }, 60000));
    login.txtUserID->setText(QStringLiteral("ADMIN"));
    login.txtPassword->setText(kAdminPassword);

    // Started after the window has connected, so the time covers the password check, the load and
    // the first painting, but not the opening of the database.
    QElapsedTimer clock;
    clock.start();
    // The log-in runs inside the click, so the main window must exist as soon as it returns.
    login.cmdOK->click();
    ASSERT_TRUE(mdimain());
    // One round of events lets the window paint itself, so the time includes what the user waits
    // for before he sees the menus.
    QCoreApplication::processEvents();
    const qint64 total = clock.elapsed();
    EXPECT_TRUE(mdimain()->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(mdimain()->menuBar()->actions().size(), kGroupCaptions.size());

    // The main window's own load, apart from the password check.
    delete mdimain();
    // The user is still logged in and the old window is deleted, so this second time measures the
    // loading of the window with its rights and nothing of the log-in.
    QElapsedTimer load;
    load.start();
    mdiMain& w = gfrmMain();
    w.showMaximized();
    QCoreApplication::processEvents();
    const qint64 loadOnly = load.elapsed();

    std::printf("[ startup  ] %s: log-in to main window %lld ms (main window load %lld ms)\n",
                isPg() ? "PostgreSQL" : "SQLite", static_cast<long long>(total), static_cast<long long>(loadOnly));
    // Puts both times into the test report as well, where runs can be compared without reading the
    // printed text.
    RecordProperty("login_to_main_ms", static_cast<int>(total));
    RecordProperty("main_load_ms", static_cast<int>(loadOnly));
}

INSTANTIATE_DB_TEST(StartupTest);

}  // namespace

#include "MainWindowTest.moc"
