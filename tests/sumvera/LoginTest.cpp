/*
 * Drives the log-in window and, without it, the steps behind it: the password check, the load of
 * the company settings and the user's rights. The window tests write a data-group file with one
 * working group and one whose database is missing, then choose, type and click as a user would.
 * Outcomes are read from shared state: the session in gobjUser, the company and settings objects,
 * and the prompts, errors and end codes that the fixtures collect. Because those globals outlive a
 * test, each fixture presets them after its company is ready, and the window fixture also clears
 * the session and the end-program hook afterwards. Several tests change file modes, the process's
 * user or the environment, and put them back through small guard objects or explicit calls.
 */
#include "core/Profile.h"
#include "core/cKeelwork.h"
#include "core/clsIniFiles.h"
#include "core/mForm.h"
#include "db/CompanyUse.h"
#include "db/clsDatabase.h"
#include "session/cUser.h"
#include "session/mLogin.h"
#include "sumvera/frm_Sys_Login.h"
#include "sumvera/mdiMain.h"
#include "support/CompanyDbFixture.h"
#include "support/FileRights.h"
#include "support/ModalAnswers.h"
#include "support/TestDataGroup.h"
#include "upgrade/mDbUpkeep.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A company record and settings object filled with values no load would give, so that
// a test sees what the load wrote and what it left.
void presetGlobals() {
    // Both references are to shared objects, so the values stay until a load or another preset
    // replaces them. A test that loads several times calls this before each load. After a refused
    // log-in the name "old name" must still be there.
    clsDatabase& db = gobjDatabase();
    db.setGroupDataID(QStringLiteral("OLD"));
    db.setCompanyName(QStringLiteral("old name"));
    db.setAddress(QStringLiteral("old address"));
    db.setTelephone(QStringLiteral("old tel"));
    db.setFax(QStringLiteral("old fax"));
    db.setTaxID(QStringLiteral("old tax"));
    cKeelwork& kw = gobjKeelwork();
    kw.setYearLang(1);
    kw.setvatrate(Decimal(99));
    kw.setpsdrate(Decimal(98));
    kw.setdecimal_use(9);
    kw.setvattype(9);
    kw.setproducttype(9);
    kw.setdocsametax(true);
    kw.setBoundsystem(9);
    kw.setEditTotalPrice_S(true);
    kw.setEditName_S(true);
    kw.setEditTotalPrice_P(true);
    kw.setEditName_P(true);
    // This flag is a global of its own, not part of the settings object, so it has to be preset
    // separately.
    gbGlRealTime = true;
}

// Counts the paint events of the widget it watches.
class PaintCount : public QObject {
public:
    // Read while a prompt is being answered, to tell whether the window had been drawn by then.
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // False lets the event go on to the widget; true would swallow it and the widget would not
        // be painted.
        return false;
    }
};

// An account without an entry in the user database is shown by its number. The name is copied into
// a QString at once because getpwuid may reuse its storage on the next call.
QString accountName(uid_t uid) {
    const struct passwd* p = ::getpwuid(uid);
    return p ? QString::fromLocal8Bit(p->pw_name) : QString::number(uid);
}

// The test process as an account that is not root while it lives, for root reads every file:
// its real and effective user become nobody's, and the saved one stays root to come back.
class NotRoot {
public:
    // A run that is not root has nothing to give up: both flags stay false, failed() is false and
    // the destructor does nothing.
    NotRoot() {
        if (::geteuid() != 0) return;
        const struct passwd* p = ::getpwnam("nobody");
        // The saved user id of 0 is what lets the destructor return to root; with all three ids
        // given to nobody there would be no way back.
        m_dropped = p && ::setresuid(p->pw_uid, p->pw_uid, 0) == 0;
        // Set when there is no nobody account as well as when the change of user is refused.
        m_failed = !m_dropped;
    }
    ~NotRoot() {
        // If root cannot be regained the process stops, since the tests that follow would
        // otherwise run as the wrong account.
        if (m_dropped && ::setresuid(0, 0, 0) != 0) std::abort();
    }
    // A copy would go back to root when it was destroyed, while the first object was still meant
    // to hold the lower account.
    NotRoot(const NotRoot&) = delete;
    NotRoot& operator=(const NotRoot&) = delete;
    // A constructor has no return value, so the caller must ask this before relying on the change
    // of account.
    bool failed() const { return m_failed; }

private:
    bool m_dropped = false;
    bool m_failed = false;
};

// ---- the log-in window --------------------------------------------------------------------

class LoginWindowTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone, so it has
        // to be checked here before the database is used.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // The rate of 10 differs from the preset 99 and from the 7 that an unset column gives, so
        // a check for 10 proves that this row was read.
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = ?, vat_rate = 10"),
                     {QStringLiteral("บริษัท ทดสอบ จำกัด")});
        // Users beside the administrator: a revoked one and one whose Revoke is not set.
        for (const auto& [id, revoke] :
             {std::pair{"GONE", QVariant(QStringLiteral("Y"))}, std::pair{"NOFLAG", QVariant()}})
            conn.Execute(QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, password, Revoke) "
                                        "VALUES ('G2', ?, 'x', ?, ?)"),
                         {QString::fromLatin1(id), adminHash(), revoke});
        // Read from the database, so that the log-in test compares with whatever group the initial
        // values put the administrator in.
        adminGroup = conn.Scalar(QStringLiteral("SELECT groupid FROM tb_sys_user WHERE userid = 'ADMIN'")).toString();
        ASSERT_FALSE(adminGroup.isEmpty()) << "the initial values hold no ADMIN user";

        // The data-group file: the test database and a group whose file is missing.
        ConnectionText t;
        ASSERT_TRUE(ConnectionText::parse(connectionText(), t));
        // The test configuration is put in place before gs_configpath is read for the ini file
        // below.
        useTestConfig(tempPath());
        clsIniFiles ini;
        ini.setIniFile(gs_configpath);
        // The window lists BAD before SDB1, so BAD has index 0 and SDB1 index 1 while both exist.
        // The expected indexes in the tests rest on this.
        ini.WriteString(QStringLiteral("BAD"), QStringLiteral("COMPANY"), QStringLiteral("หายไป"));
        ini.WriteString(QStringLiteral("BAD"), QStringLiteral("DBNAME"), QStringLiteral("none.db"));
        writeTestGroup(ini, QStringLiteral("SDB1"), QStringLiteral("บริษัท ทดสอบ"), t);
        // The hook records the exit code instead of ending the test process. It captures this
        // fixture, so TearDown has to remove it.
        gfnEndProgram = [this](int code) { endCodes << code; };
        // Starting without a session means that a gobjUser found later was made by the log-in
        // under test.
        gobjUser.reset();
        presetGlobals();
    }

    void TearDown() override {
        // The environment belongs to the whole process, and libpq reads this variable for each new
        // connection, so a value left here would reach the tests that follow.
        qunsetenv("PGOPTIONS");
        // The hook points into this fixture and must not outlive it.
        gfnEndProgram = nullptr;
        gobjUser.reset();
        // The main window is shared between tests; left visible, it would fail the checks that a
        // refused log-in does not show it.
        gfrmMain().hide();
        CompanyDbTest::TearDown();
    }

    // Chooses a group as the user does, types and presses OK.
    void logIn(frm_Sys_Login& w, const QString& group, const QString& user, const QString& password) {
        // A group that is not listed gives -1 and ends this helper before anything is typed. The
        // calling test goes on after that.
        const int i = w.groupIds().indexOf(group);
        ASSERT_GE(i, 0);
        // Choosing a group makes the window try to open it, so the index is set only when it
        // differs. A repeated log-in to the same group is then driven by OK alone.
        if (w.cboDataGroup->currentIndex() != i) w.cboDataGroup->setCurrentIndex(i);
        w.txtUserID->setText(user);
        w.txtPassword->setText(password);
        // click() runs the connected handlers before it returns, so the callers can check the
        // outcome on the next line.
        w.cmdOK->click();
    }

    QString adminGroup;
    // The codes given to the end-program hook, in order; an empty list means that the window did
    // not ask to end the program.
    QList<int> endCodes;
};

TEST_P(LoginWindowTest, ListsTheDataGroupsWithTheirCompany) {
    frm_Sys_Login w;
    EXPECT_EQ(w.groupIds(), (QStringList{QStringLiteral("BAD"), QStringLiteral("SDB1")}));
    ASSERT_EQ(w.cboDataGroup->count(), 2);
    EXPECT_EQ(w.cboDataGroup->itemText(1), QStringLiteral("SDB1 : บริษัท ทดสอบ"));
    // With two groups and no start group nothing is chosen for the user.
    EXPECT_EQ(w.cboDataGroup->currentIndex(), -1);
    EXPECT_EQ(w.txtPassword->echoMode(), QLineEdit::Password);
}

TEST_P(LoginWindowTest, AcceptsTheRightPasswordAndOpensTheMainWindow) {
    frm_Sys_Login w;
    w.show();
    // The user id is compared case-blind.
    logIn(w, QStringLiteral("SDB1"), QStringLiteral(" admin "), kAdminPassword);
    // The id was typed in small letters with a space on each side, yet it is accepted without a
    // prompt.
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(gobjUser);
    EXPECT_EQ(gobjUser->GroupID(), adminGroup);
    // The session holds the id as it is stored, not as it was typed.
    EXPECT_EQ(gobjUser->UserID(), QStringLiteral("ADMIN"));
    EXPECT_EQ(gobjUser->UserName(), QStringLiteral("ผู้ดูแลระบบ"));
    EXPECT_EQ(gobjUser->Description(), QStringLiteral("ผู้ดูแลระบบ"));
    EXPECT_EQ(gobjUser->EmpID(), QStringLiteral("ADMIN"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
    // The typed password does not stay behind in the hidden window.
    EXPECT_TRUE(w.txtPassword->text().isEmpty());
    EXPECT_TRUE(gfrmMain().isVisible());
    // The company row is loaded on the shared connection.
    EXPECT_EQ(gobjDatabase().GroupDataID(), QStringLiteral("SDB1"));
    EXPECT_EQ(gobjDatabase().CompanyName(), QStringLiteral("บริษัท ทดสอบ จำกัด"));
    // 10 is the rate SetUp wrote to the company row; the preset 99 would mean that the settings
    // were not loaded.
    EXPECT_EQ(gobjKeelwork().vatrate(), Decimal(10));
    EXPECT_TRUE(gobjConnection().IsOpen());
    EXPECT_TRUE(endCodes.isEmpty());
    // The status bar names the server, or on SQLite the database file.
    ConnectionText t;
    ASSERT_TRUE(ConnectionText::parse(connectionText(), t));
    // On SQLite the place is the path of the database file, on the other engine the data source
    // from the connection text.
    const QString place = t.engine == DbEngine::SQLite ? tempPath() + QStringLiteral("/test.db") : t.dataSource;
    EXPECT_TRUE(gfrmMain().StatusPanel(2)->text().startsWith(QStringLiteral("    ") + place + QStringLiteral(" / ")))
        << gfrmMain().StatusPanel(2)->text().toStdString();
    // The company is marked in use by this workstation while it stays logged in.
    Connection other;
    // Use of the company is judged from a second connection, as another workstation would see it.
    ASSERT_TRUE(other.Open(connectionText()));
    QStringList users;
    // The exclusive hold is refused while the log-in's mark exists, and the list is filled with
    // the label of whoever is in.
    EXPECT_FALSE(other.holdAlone(&users));
    EXPECT_EQ(users, QStringList{workstationLabel(QStringLiteral("ADMIN"))});
    gobjConnection().Close();
    // Closing the shared connection removed its mark, so the hold is now granted. It is a
    // temporary and is given up again when the statement ends.
    EXPECT_TRUE(other.holdAlone(&users));
}

TEST_P(LoginWindowTest, RefusedWhileTheCompanyIsBeingRestoredOrDeleted) {
    Connection restorer;
    ASSERT_TRUE(restorer.Open(connectionText()));
    QStringList users;
    // The hold lasts as long as this object, so it has to stay in scope until the log-in has been
    // tried.
    std::unique_ptr<UseMark> hold = restorer.holdAlone(&users);
    ASSERT_TRUE(hold);
    frm_Sys_Login w;
    w.show();
    logIn(w, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), kAdminPassword);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("กำลังถูกลบหรือเรียกคืนข้อมูล"))) << prompts[0].toStdString();
    EXPECT_FALSE(gobjUser);
    EXPECT_NE(w.result(), QDialog::Accepted);
    // A main window that was never made counts as not shown, hence the test for null first.
    EXPECT_FALSE(mdimain() && mdimain()->isVisible());
}

TEST_P(LoginWindowTest, CompanyBoxOffersTheStartGroupOrTheOnlyOne) {
    // chosen is the expected combo index, -1 for none. A named group matches in any letter case,
    // and a sole group is chosen whatever name was given. The two cases with one group come last
    // because removing BAD changes the file for the cases after them.
    const struct {
        const char* what;
        bool onlyOne;
        QString startGroup;
        int chosen;
    } cases[] = {
        {"two groups, none named", false, QString(), -1},
        {"two groups, one named", false, QStringLiteral("SDB1"), 1},
        {"named in another letter case", false, QStringLiteral("sdb1"), 1},
        {"named but not in the file", false, QStringLiteral("SDB7"), -1},
        {"named but cannot be opened", false, QStringLiteral("BAD"), 0},
        {"the only group", true, QString(), 0},
        {"the only group, another named", true, QStringLiteral("SDB7"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        clsIniFiles ini;
        ini.setIniFile(gs_configpath);
        // With BAD gone SDB1 moves from index 1 to index 0, which is the index the last two cases
        // expect.
        if (c.onlyOne) ini.DeleteSection(QStringLiteral("BAD"));
        frm_Sys_Login w(nullptr, c.startGroup);
        // Declared after the window and so destroyed before it; Qt drops an event filter whose
        // object is gone.
        PaintCount painted;
        w.installEventFilter(&painted);
        // -1 means that no prompt has come yet. The count is taken at the first prompt and not
        // overwritten by later ones.
        int paintsAtPrompt = -1;
        // An optional, so that the replaced message box can be taken away halfway through the
        // case, before the log-in with OK.
        std::optional<ScopedAnswers> answering(std::in_place);
        // The new handler notes the paint count and passes the call on to the handler that was
        // there before, so the prompt is still recorded and answered as usual.
        answering->msgBox(
            [&, before = answering->before().msgBox](const QString& prompt, MsgStyle buttons, const QString& title) {
                if (paintsAtPrompt < 0) paintsAtPrompt = painted.paints;
                return before(prompt, buttons, title);
            });
        // The choice is made in the constructor, before the window is shown.
        EXPECT_EQ(w.cboDataGroup->currentIndex(), c.chosen);
        // The window shows before the company is opened; its failure is told after.
        EXPECT_FALSE(w.isConnected());
        // show() returns before the company is opened; the opening follows once events are
        // processed, which is why the two checks after it still find no connection and no prompt.
        w.show();
        EXPECT_FALSE(w.isConnected());
        EXPECT_TRUE(prompts.isEmpty());
        const bool bad = c.startGroup == QStringLiteral("BAD");
        // Without a chosen group nothing will be opened, so waiting would just use up the whole
        // minute.
        if (c.chosen >= 0) {
            // Either outcome ends the wait, the connection or the prompt about its failure, so the
            // case with BAD does not run into the time limit.
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.isConnected() || !prompts.isEmpty(); }, 60000));
        }
        // One more round of events gives an unexpected opening or a second prompt the chance to
        // appear before the checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(w.isConnected(), c.chosen >= 0 && !bad);
        if (bad) {
            ASSERT_EQ(prompts.size(), 1);
            EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล BAD ได้")))
                << prompts[0].toStdString();
            // The window had been painted at least once when the failure was told, so the prompt
            // did not come up over a blank window.
            EXPECT_GT(paintsAtPrompt, 0);
        }
        // From here on prompts go straight to the fixture's own handler again.
        answering.reset();
        // These cases end here: they have no opened company to log in to.
        if (c.chosen < 0 || bad) continue;
        // OK logs in to the group shown.
        w.txtUserID->setText(QStringLiteral("ADMIN"));
        w.txtPassword->setText(kAdminPassword);
        w.cmdOK->click();
        EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(gobjUser);
        EXPECT_EQ(gobjDatabase().GroupDataID(), QStringLiteral("SDB1"));
        // Without this the next case would find the session of this one and could pass without a
        // log-in of its own.
        gobjUser.reset();
        gfrmMain().hide();
    }
}

TEST_P(LoginWindowTest, RefusesWithoutASession) {
    // Six of the seven cases expect this one text, so the prompt does not reveal whether the user,
    // the password or the revocation was the cause.
    const QString wrong = QStringLiteral("รหัสผู้ใช้ หรือ รหัสผ่าน ไม่ถูกต้อง");
    // NOFLAG has a NULL in Revoke and is refused like a user marked Y. An id of three spaces
    // counts as none and gets its own message.
    const struct {
        const char* what;
        QString user;
        QString password;
        QString message;
    } cases[] = {
        {"wrong password", QStringLiteral("ADMIN"), QStringLiteral("wrong"), wrong},
        {"password of another case", QStringLiteral("ADMIN"), kAdminPassword.toUpper(), wrong},
        {"empty password", QStringLiteral("ADMIN"), QString(), wrong},
        {"unknown user", QStringLiteral("NOBODY"), kAdminPassword, wrong},
        {"revoked user", QStringLiteral("GONE"), kAdminPassword, wrong},
        {"user without Revoke N", QStringLiteral("NOFLAG"), kAdminPassword, wrong},
        {"no user id", QStringLiteral("   "), kAdminPassword, QStringLiteral("โปรดระบุรหัสผู้ใช้")},
    };
    frm_Sys_Login w;
    w.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        logIn(w, QStringLiteral("SDB1"), c.user, c.password);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].contains(c.message)) << prompts[0].toStdString();
        // The prompt must not repeat the password, which matters for the cases where the right one
        // was typed.
        EXPECT_FALSE(prompts[0].contains(kAdminPassword));
        EXPECT_FALSE(gobjUser);
        EXPECT_TRUE(w.isVisible());
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_FALSE(gfrmMain().isVisible());
        // The preset name is still there, so the settings of the company were not loaded for a
        // refused user.
        EXPECT_EQ(gobjDatabase().CompanyName(), QStringLiteral("old name"));
    }
    EXPECT_TRUE(errors.isEmpty());
    // After the refusals the right password still gets in.
    prompts.clear();
    // The same window is used for all attempts, so this also shows that a refusal leaves nothing
    // behind that blocks a later log-in.
    logIn(w, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), kAdminPassword);
    EXPECT_TRUE(gobjUser);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_P(LoginWindowTest, ReportsAGroupThatCannotBeOpened) {
    frm_Sys_Login w;
    w.show();
    // Choosing the group is enough to try it: the prompt comes from the change of index, before OK
    // is pressed.
    w.cboDataGroup->setCurrentIndex(w.groupIds().indexOf(QStringLiteral("BAD")));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล BAD ได้"))) << prompts[0].toStdString();
    EXPECT_FALSE(w.isConnected());
    // OK tries the group again and refuses without asking for the user.
    w.txtUserID->setText(QStringLiteral("ADMIN"));
    w.txtPassword->setText(kAdminPassword);
    w.cmdOK->click();
    // One prompt more than before: the failed opening is told again and no message about the user
    // is added to it.
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_FALSE(gobjUser);
    EXPECT_TRUE(w.isVisible());
    // A working group chosen afterwards is used.
    logIn(w, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), kAdminPassword);
    // SDB1 has another index than BAD, so logIn changes the choice and the window opens the
    // working group.
    EXPECT_TRUE(gobjUser);
}

// A data-group file the account may not read (another account's alone, or behind a folder
// it may not pass) is told once the window shows, naming the file or folder and its owner;
// the window lists no company and stays usable.
TEST_P(LoginWindowTest, ADataGroupFileTheAccountCannotReadIsToldOnce) {
    // Taken while the test still runs under its own account, the one that owns the files made
    // below.
    const QString owner = accountName(::geteuid());
    // The list in a folder every account may reach, whatever the run's own temporary folder.
    QTemporaryDir reachable(reachableTempFolder() + QStringLiteral("/sumvera-login-XXXXXX"));
    ASSERT_TRUE(reachable.isValid());
    const QString config = reachable.path() + QStringLiteral("/config");
    ASSERT_TRUE(QDir().mkpath(config));
    // A copy is used, so the modes changed below do not touch the fixture's own file.
    ASSERT_TRUE(QFile::copy(gs_configpath, config + QStringLiteral("/configdb.ini")));
    // Puts the global path back when the test ends, also when an ASSERT leaves it early. It has to
    // be created before the path is changed, since it takes the old value at that moment.
    struct Kept {
        QString was = gs_configpath;
        ~Kept() { gs_configpath = was; }
    } kept;
    gs_configpath = config + QStringLiteral("/configdb.ini");
    // The expected reason depends on what is shut: for the file its owner is named, for the folder
    // both the folder and its owner.
    const struct {
        const char* what;
        QString shut;  // made 0000 while the window loads the list
        QString told;
    } cases[] = {
        {"the file", gs_configpath, QStringLiteral("แฟ้มเป็นของผู้ใช้ %1").arg(owner)},
        {"its folder", config, QStringLiteral("โฟลเดอร์ %1 เป็นของผู้ใช้ %2").arg(QDir::toNativeSeparators(config), owner)},
    };
    // Every folder above the list may be passed by the account the window runs as.
    for (const QString& folder : {reachable.path(), config})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        endCodes.clear();
        const QByteArray shut = QFile::encodeName(c.shut);
        // The old mode is kept so that exactly these rights can be given back after the window has
        // been built.
        struct stat was {};
        ASSERT_EQ(::stat(shut.constData(), &was), 0);
        ASSERT_EQ(::chmod(shut.constData(), 0), 0);
        // Held by pointer because the window is built inside the inner block but has to outlive
        // it.
        std::unique_ptr<frm_Sys_Login> made;
        QString reader;
        {
            // Only the name lookup and the constructor run under the other account; the block ends
            // before the window is shown.
            NotRoot notRoot;
            ASSERT_FALSE(notRoot.failed()) << "cannot run as nobody";
            // Looked up after the change, so this is the account the message has to name. In a run
            // that is not root it is the same as the owner.
            reader = accountName(::geteuid());
            made = std::make_unique<frm_Sys_Login>(nullptr, QStringLiteral("SDB1"));
        }
        // The mask keeps the permission bits and leaves out the file type that st_mode also holds.
        // The file is readable again from here on, so the refusal told later is the one met while
        // the window was built.
        ASSERT_EQ(::chmod(shut.constData(), was.st_mode & 07777), 0);
        frm_Sys_Login& w = *made;
        EXPECT_TRUE(w.groupIds().isEmpty());
        EXPECT_EQ(w.cboDataGroup->count(), 0);
        // The constructor notes the failure but does not prompt; that waits until the window is on
        // the screen.
        EXPECT_TRUE(prompts.isEmpty());
        w.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.isEmpty(); }, 60000));
        // Another paint and round of events must not bring the message a second time.
        w.update();
        QCoreApplication::processEvents();
        ASSERT_EQ(prompts.size(), 1);
        // The message begins with the reading account and the path of the list; the reason of the
        // case follows directly after it.
        const QString refusal =
            QStringLiteral("ผู้ใช้ %1 อ่านแฟ้ม %2 ไม่ได้: ").arg(reader, QDir::toNativeSeparators(gs_configpath));
        EXPECT_TRUE(prompts[0].startsWith(refusal + c.told)) << prompts[0].toStdString();
        EXPECT_TRUE(w.isVisible());
        // OK asks for a company, Cancel ends the program.
        w.txtUserID->setText(QStringLiteral("ADMIN"));
        w.txtPassword->setText(kAdminPassword);
        w.cmdOK->click();
        // The refusal was the first prompt, so this one comes from OK, which has no company to
        // work with.
        ASSERT_EQ(prompts.size(), 2);
        EXPECT_EQ(prompts[1], QStringLiteral("โปรดเลือกข้อมูลบริษัท.."));
        EXPECT_FALSE(gobjUser);
        EXPECT_TRUE(w.isVisible());
        w.cmdCancel->click();
        // Cancel asks once to end the program, with code 0; the codes were cleared at the start of
        // the case.
        EXPECT_EQ(endCodes, QList<int>{0});
    }
}

// A company list an earlier release made its owner's alone in a folder the group shares, for the
// server password in it: the owner's log-in window moves the password into the owner's own
// password file, gives the list back to the group and says so once it shows, then opens the
// company (the server's through that file).
TEST_P(LoginWindowTest, TheOwnersLogInGivesTheGroupBackAListAnEarlierReleaseKeptFromIt) {
    ConnectionText t;
    ASSERT_TRUE(ConnectionText::parse(connectionText(), t));
    // Any text will do on SQLite, which takes no password to open: what counts there is that it
    // disappears from the list.
    const QString password = isPg() ? t.password : QStringLiteral("left-by-an-sqlite-group");
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    // PGPASSFILE tells libpq which password file to use, so the test works on a temporary one and
    // leaves the account's own file alone.
    const QString passwords = own.filePath(QStringLiteral("pgpass"));
    // qgetenv gives a null array for a variable that was not set. Then it is unset again, since
    // setting it to an empty value would not be the same.
    struct Kept {
        QByteArray was = qgetenv("PGPASSFILE");
        ~Kept() {
            if (was.isNull())
                qunsetenv("PGPASSFILE");
            else
                qputenv("PGPASSFILE", was);
        }
    } kept;
    qputenv("PGPASSFILE", QFile::encodeName(passwords));
    const QString list = gs_configpath;
    // The group may read, write and enter the folder, and the set-group-ID bit passes the folder's
    // group on to new files. This is what marks the list as shared.
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(list).absolutePath()).constData(), 02770), 0);
    ASSERT_TRUE(Profile::WriteString(QStringLiteral("SDB1"), QStringLiteral("PASSWORD"), password, list));
    // Done after the password is written, so that 0600 is the mode the window finds.
    ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0600), 0);

    // Under this umask a file created with 0660 would end up as 0640. The 0660 expected below
    // therefore has to be set on purpose.
    const UmaskScope usual(022);
    frm_Sys_Login w(nullptr, QStringLiteral("SDB1"));
    w.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.isEmpty(); }, 5000));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("อ่านและเขียนรายชื่อได้อีกแล้ว"))) << prompts[0].toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(list).constData(), &st), 0);
    // The group has gained reading and writing, and others still have no right at all. The mask
    // leaves out the file type and the special bits.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0660));
    QFile read(list);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    // The file is read as raw bytes, so the password would be found under whatever key or section
    // it stood.
    EXPECT_FALSE(read.readAll().contains(password.toUtf8()));
    // Where the password went is checked for the server engine alone; on SQLite there is no server
    // that would need it.
    if (isPg()) {
        QFile kept(passwords);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_TRUE(kept.readAll().contains(password.toUtf8()));
    }
    // The list no longer holds the password, so on the server engine this connection shows that
    // the password file is in use.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isConnected(); }, 10000));
}

// A company list another account of the group replaced by a link (to a list of its own or to
// any other file) or by a folder is neither read nor followed: told once the window shows,
// naming it and why; the window lists no company.
TEST_P(LoginWindowTest, ACompanyListReplacedByALinkOrAFolderIsToldAndNotRead) {
    const QString list = gs_configpath;
    const QString shown = QDir::toNativeSeparators(list);
    const QString aside = list + QStringLiteral(".real");
    // The real list is moved away so that its name is free for the link or the folder.
    ASSERT_TRUE(QFile::rename(list, aside));
    // Clears the name and moves the real list back, also after an early return. The name may hold
    // a link or a folder by then: remove() deals with the one and rmdir() with the other, and a
    // call that does not fit fails without effect. Removing a link leaves its target alone.
    struct Back {
        QString list, aside;
        ~Back() {
            QFile::remove(list);
            QDir().rmdir(list);
            QFile::rename(aside, list);
        }
    } back{list, aside};
    // The link leads to the real, readable list. If it were followed the groups would appear, so
    // the empty list checked below shows that it was not.
    const struct {
        const char* what;
        std::function<bool()> plant;
        std::function<bool()> lift;
        QString told;
    } cases[] = {
        {"a link", [&] { return QFile::link(aside, list); }, [&] { return QFile::remove(list); },
         QStringLiteral("แฟ้ม %1 เป็นลิงก์ (symbolic link) ที่ผู้อื่นวางไว้").arg(shown)},
        {"a folder", [&] { return QDir().mkdir(list); }, [&] { return QDir().rmdir(list); },
         QStringLiteral("%1 ไม่ใช่แฟ้มธรรมดา").arg(shown)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        // Placed before the window is built, because the constructor reads the list.
        ASSERT_TRUE(c.plant());
        frm_Sys_Login w(nullptr, QStringLiteral("SDB1"));
        EXPECT_TRUE(w.groupIds().isEmpty());
        EXPECT_EQ(w.cboDataGroup->count(), 0);
        w.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.isEmpty(); }, 60000));
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].startsWith(c.told)) << prompts[0].toStdString();
        // SDB1 was named as the start group, but without a list there is nothing to open.
        EXPECT_FALSE(w.isConnected());
        w.hide();
        // The name has to be free again before the next case can place its own object there.
        ASSERT_TRUE(c.lift());
    }
}

// User and password are filled in, so the missing company is the one thing left to complain about.
// With two groups in the file none is chosen beforehand.
TEST_P(LoginWindowTest, AsksForAGroupFirst) {
    frm_Sys_Login w;
    w.txtUserID->setText(QStringLiteral("ADMIN"));
    w.txtPassword->setText(kAdminPassword);
    w.cmdOK->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("โปรดเลือกข้อมูลบริษัท.."));
    EXPECT_FALSE(gobjUser);
}

TEST_P(LoginWindowTest, OlderStructureIsUpgradedOnlyWhenTheUserAgrees) {
    // Each pair names a table and a column that the older structure lacks; the version then reads
    // 3.0.
    makeOldDatabase({{QStringLiteral("tb_sys_constant"), QStringLiteral("IsHeadOffice")},
                     {QStringLiteral("tb_sys_constant"), QStringLiteral("BranchID")}});
    frm_Sys_Login w;
    w.show();

    // The question about the upgrade is answered with No, which leaves the database as it was and
    // the user outside.
    msgAnswer = MsgAnswer::No;
    logIn(w, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), kAdminPassword);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("สำรองข้อมูล"))) << prompts[0].toStdString();
    // buttonsOf picks the button part out of the style, so an icon or default button given with it
    // does not disturb the comparison.
    EXPECT_EQ(buttonsOf(promptButtons[0]), MsgStyle::YesNo);
    EXPECT_FALSE(gobjUser);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(uf_get_dbversion(conn), QStringLiteral("3.0"));
    EXPECT_FALSE(columnExists(QStringLiteral("tb_sys_constant"), QStringLiteral("IsHeadOffice")));

    // A wrong password is refused before any upgrade is offered.
    prompts.clear();
    logIn(w, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), QStringLiteral("wrong"));
    ASSERT_EQ(prompts.size(), 1);
    // The text about a backup belongs to the upgrade question; its absence shows that the password
    // is checked first.
    EXPECT_FALSE(prompts[0].contains(QStringLiteral("สำรองข้อมูล")));
    EXPECT_EQ(uf_get_dbversion(conn), QStringLiteral("3.0"));

    prompts.clear();
    msgAnswer = MsgAnswer::Yes;
    logIn(w, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), kAdminPassword);
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(uf_get_dbversion(conn), schema::kStructureVersion);
    // The new columns also get their content for the row that was there: head office is set to Y
    // and the branch stays NULL.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT IsHeadOffice, BranchID FROM tb_sys_constant")),
              QStringList{QStringLiteral("Y|<null>")});
    EXPECT_TRUE(conn.ViewExists(QStringLiteral("v_sal_aaddress_ar")));
    ASSERT_TRUE(gobjUser);
    EXPECT_EQ(gobjUser->UserID(), QStringLiteral("ADMIN"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// The upgrade shows its steps in the window's status line as it goes; while another
// workstation is in the company it is refused at once naming it, nothing changed and no
// one logged in.
TEST_P(LoginWindowTest, TheUpgradeShowsItsStepsAndIsRefusedWhileAnotherWorkstationIsIn) {
    makeOldDatabase({{QStringLiteral("tb_chq_chequetrans"), QStringLiteral("docversion")}});
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    // The mark belongs to the second connection and lasts until that is closed further down.
    ASSERT_TRUE(other.markInUse(QStringLiteral("WS-OTHER")));
    frm_Sys_Login w;
    w.show();
    msgAnswer = MsgAnswer::Yes;
    logIn(w, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), kAdminPassword);
    // First the question, answered with Yes, then the refusal. The other workstation is therefore
    // reported after the user has agreed, not instead of asking.
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("สำรองข้อมูล"))) << prompts[0].toStdString();
    EXPECT_EQ(prompts[1], QStringLiteral("ข้อมูลบริษัทกำลังใช้งานอยู่ที่เครื่อง WS-OTHER\n"
                                         "โปรดให้ทุกเครื่องออกจากโปรแกรมก่อนปรับปรุงโครงสร้างฐานข้อมูล.."));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(gobjUser);
    EXPECT_EQ(uf_get_dbversion(conn), QStringLiteral("3.0"));
    // The missing column is still missing, so no step ran before the refusal.
    EXPECT_FALSE(columnExists(QStringLiteral("tb_chq_chequetrans"), QStringLiteral("docversion")));

    // Once it left: the status line shows each step as it is drawn.
    other.Close();
    // Records the label's text at each paint. A text that is set but not drawn before the next one
    // would be absent, which is how the test knows that the user could see it. The cast requires
    // that the filter is installed on labels only.
    struct Drawn : QObject {
        QStringList texts;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) texts << static_cast<QLabel*>(o)->text();
            return false;
        }
    } drawn;
    w.lblStatus->installEventFilter(&drawn);
    prompts.clear();
    logIn(w, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), kAdminPassword);
    // Taken off before the results are read, so later repaints add nothing.
    w.lblStatus->removeEventFilter(&drawn);
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(uf_get_dbversion(conn), schema::kStructureVersion);
    ASSERT_TRUE(gobjUser);
    // A label may be painted several times with the same text, so each step is kept once, in the
    // order of its first appearance.
    QStringList steps;
    for (const QString& t : drawn.texts)
        if (t.startsWith(QStringLiteral("กำลังปรับปรุงโครงสร้างฐานข้อมูล")) && !steps.contains(t)) steps << t;
    ASSERT_FALSE(steps.isEmpty()) << drawn.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(steps.first(), QStringLiteral("กำลังปรับปรุงโครงสร้างฐานข้อมูล 0/13 .."));
    EXPECT_EQ(steps.last(), QStringLiteral("กำลังปรับปรุงโครงสร้างฐานข้อมูล 13/13 .."));
    // Counting from 0/13 to 13/13 gives 14 texts, so not one step was skipped on the screen.
    EXPECT_EQ(steps.size(), 14);
}

// A database of an earlier build of this version lacks what a later upgrade step brings.
TEST_P(LoginWindowTest, CurrentVersionMissingAnUpgradeStepIsUpgraded) {
    // The version number stays current while one index is gone, so a check of the number alone
    // would let this database pass.
    conn.Execute(QStringLiteral("DROP INDEX ix_ar_person_nameorder"));
    frm_Sys_Login w;
    w.show();
    msgAnswer = MsgAnswer::Yes;
    logIn(w, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), kAdminPassword);
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("สำรองข้อมูล"))) << prompts[0].toStdString();
    // The question says that this version is incomplete, rather than naming an older one.
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("โครงสร้างฐานข้อมูลรุ่น ") + schema::kStructureVersion +
                                      QStringLiteral(" ยังปรับปรุงไม่ครบ")))
        << prompts[0].toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // The query counts the indexes of that name; more than zero means that the upgrade has made it
    // again.
    EXPECT_GT(conn.Scalar(conn.dialect().indexExistsSql(), {QStringLiteral("ix_ar_person_nameorder")}).toLongLong(), 0);
    EXPECT_TRUE(structureIsCurrent(conn));
    ASSERT_TRUE(gobjUser);

    // Current now: the next log-in asks nothing.
    prompts.clear();
    gobjUser.reset();
    // A fresh window, so that nothing remembered by the first one can be the reason for the
    // missing question.
    frm_Sys_Login again;
    again.show();
    logIn(again, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), kAdminPassword);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(gobjUser);
}

// A company a later release's structure is refused before any upgrade is offered, told which
// version the program must know; the upgrade itself refuses it too. Nothing changes.
TEST_P(LoginWindowTest, ACompanyOfALaterStructureIsRefused) {
    conn.Execute(QStringLiteral("UPDATE tb_sys_version SET VersionID = '4.10'"));
    // Leaves something an upgrade would mend. That the index is still absent at the end shows that
    // no step ran.
    conn.Execute(QStringLiteral("DROP INDEX ix_ar_person_nameorder"));
    const QString refusal = QStringLiteral(
                                "ข้อมูลบริษัทมีโครงสร้างฐานข้อมูลรุ่น 4.10 ใหม่กว่ารุ่น %1 ของโปรแกรมนี้\n"
                                "โปรดใช้โปรแกรมรุ่นที่รองรับโครงสร้างฐานข้อมูลรุ่น 4.10 ขึ้นไป..")
                                .arg(schema::kStructureVersion);
    frm_Sys_Login w;
    w.show();
    msgAnswer = MsgAnswer::Yes;
    logIn(w, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), kAdminPassword);
    // The whole list is compared, so an upgrade question before or after the refusal would fail
    // here.
    EXPECT_EQ(prompts, QStringList{refusal});
    EXPECT_FALSE(gobjUser);
    EXPECT_TRUE(w.isVisible());
    // Cleared so that the second refusal, from the upgrade called directly, is counted by itself.
    prompts.clear();
    EXPECT_FALSE(uf_verify_db_v4(gobjConnection()));
    EXPECT_EQ(prompts, QStringList{refusal});
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // The version is kept as text and comes back with its final zero.
    EXPECT_EQ(uf_get_dbversion(conn), QStringLiteral("4.10"));
    EXPECT_EQ(conn.Scalar(conn.dialect().indexExistsSql(), {QStringLiteral("ix_ar_person_nameorder")}).toLongLong(), 0);
}

// A company marked as needing a later program than this one is refused as a later structure
// is, naming the version it needs, though its own version is this program's.
TEST_P(LoginWindowTest, ACompanyNeedingALaterProgramIsRefusedNamingTheVersion) {
    // VersionID is left as it is, so the refusal can come from this column alone.
    conn.Execute(QStringLiteral("UPDATE tb_sys_version SET neededversion = '9.3'"));
    const QString refusal = QStringLiteral(
                                "ข้อมูลบริษัทต้องใช้โปรแกรมที่รองรับโครงสร้างฐานข้อมูลรุ่น 9.3 ขึ้นไป "
                                "โปรแกรมนี้รองรับรุ่น %1\n"
                                "โปรดใช้โปรแกรมรุ่นที่รองรับโครงสร้างฐานข้อมูลรุ่น 9.3 ขึ้นไป..")
                                .arg(schema::kStructureVersion);
    frm_Sys_Login w;
    w.show();
    msgAnswer = MsgAnswer::Yes;
    logIn(w, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), kAdminPassword);
    EXPECT_EQ(prompts, QStringList{refusal});
    EXPECT_FALSE(gobjUser);
    prompts.clear();
    EXPECT_FALSE(uf_verify_db_v4(gobjConnection()));
    EXPECT_EQ(prompts, QStringList{refusal});
    // Neither the version nor the needed version was touched by the two refusals.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT VersionID, neededversion FROM tb_sys_version")),
              QStringList{schema::kStructureVersion + QStringLiteral("|9.3")});
}

TEST_P(LoginWindowTest, CancelEndsTheProgram) {
    frm_Sys_Login w;
    w.show();
    w.cmdCancel->click();
    // The hook from SetUp caught the request; the window gives 0 as the exit code.
    EXPECT_EQ(endCodes, QList<int>{0});
    EXPECT_FALSE(gobjUser);
}

INSTANTIATE_DB_TEST(LoginWindowTest);

// ---- the user check and the company settings, without the window ----------------------------

class LoginStepsTest : public CompanyDbTest {
protected:
    // No window and no data-group file are needed here, just an open company. The globals are
    // preset last, so that whatever opening the company set is replaced by the known values.
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        openCompany();
        presetGlobals();
    }
};

TEST_P(LoginStepsTest, UserInSeveralGroupsGetsTheGroupWhosePasswordMatches) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, description, password, Revoke, empid) "
                       "VALUES ('AAA', 'TWIN', NULL, NULL, ?, 'N', NULL), ('ZZZ', 'TWIN', 'n', 'd', ?, 'N', 'E1')"),
        {makePassword(QStringLiteral("other")), adminHash()});
    std::unique_ptr<cUser> user;
    // AAA has another password, so the check must go on to ZZZ rather than stop at the first row
    // with this id. The id is given in small letters and still matches.
    ASSERT_EQ(checkLogin(conn, QStringLiteral("twin"), kAdminPassword, user), LoginResult::Accepted);
    EXPECT_EQ(user->GroupID(), QStringLiteral("ZZZ"));
    EXPECT_EQ(user->EmpID(), QStringLiteral("E1"));
    // The same pointer is passed again; the user of the first log-in is replaced by the new one.
    ASSERT_EQ(checkLogin(conn, QStringLiteral("TWIN"), QStringLiteral("other"), user), LoginResult::Accepted);
    EXPECT_EQ(user->GroupID(), QStringLiteral("AAA"));
    // NULL columns read as empty text.
    EXPECT_EQ(user->UserName(), QString());
    EXPECT_EQ(user->Description(), QString());
    EXPECT_EQ(user->EmpID(), QString());
    // A damaged stored hash refuses.
    conn.Execute(QStringLiteral("UPDATE tb_sys_user SET password = 'plain-text' WHERE userid = 'TWIN'"));
    // The typed text equals the stored one exactly and is still refused, since the column has to
    // hold a hash and is not compared as plain text.
    EXPECT_EQ(checkLogin(conn, QStringLiteral("TWIN"), QStringLiteral("plain-text"), user), LoginResult::Refused);
    // It held the user of AAA from the log-in before, so a refusal empties the pointer.
    EXPECT_FALSE(user);
}

// Every refusal costs one hash check of the same cost, so that a user id that does not
// exist cannot be told from a wrong password by the time the refusal takes.
TEST_P(LoginStepsTest, AnUnknownUserIdIsCheckedAgainstTheDummyHash) {
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, password, Revoke) "
                                "VALUES ('G2', 'GONE', 'x', ?, 'Y')"),
                 {adminHash()});
    // A revoked user is treated like an unknown one: the dummy hash is checked even though the
    // password given is the right one.
    const struct {
        const char* what;
        const char* userId;
        QString password;
        LoginResult result;
        bool dummy;  // the check ran on the dummy hash rather than the user's own
    } cases[] = {
        {"unknown user id", "NOBODY", kAdminPassword, LoginResult::Refused, true},
        {"revoked user", "GONE", kAdminPassword, LoginResult::Refused, true},
        {"wrong password", "ADMIN", QStringLiteral("wrong"), LoginResult::Refused, false},
        {"right password", "ADMIN", kAdminPassword, LoginResult::Accepted, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList checked;
        // Passed in place of the usual check, it notes the hash it was given and then calls the
        // real one, so the result is not changed.
        const PasswordCheck watch = [&checked](const QString& stored, const QString& plain) {
            checked << stored;
            return verifyPassword(stored, plain);
        };
        std::unique_ptr<cUser> user;
        EXPECT_EQ(checkLogin(conn, QString::fromLatin1(c.userId), c.password, user, watch), c.result);
        // Exactly one check for each log-in: none would make the refusal quicker, two would make
        // it slower.
        ASSERT_EQ(checked.size(), 1);
        EXPECT_EQ(checked[0] == dummyPasswordHash(), c.dummy);
    }
    // The dummy hash is a real one of the same cost as the stored ones, matching no password.
    const QString dummy = dummyPasswordHash();
    ASSERT_FALSE(dummy.isEmpty());
    // Split at the dollar sign, part 0 is what stands before the first one; parts 1 to 3 have to
    // be the same in both hashes.
    EXPECT_EQ(dummy.section(u'$', 1, 3), adminHash().section(u'$', 1, 3));
    EXPECT_FALSE(verifyPassword(dummy, kAdminPassword));
    EXPECT_FALSE(verifyPassword(dummy, QString()));
    EXPECT_EQ(dummyPasswordHash(), dummy);  // made once
}

TEST_P(LoginStepsTest, UserCheckThatCannotRunIsReportedAndRefuses) {
    dropTable(QStringLiteral("tb_sys_user"));
    // Starts with an object in the pointer, so that finding it empty afterwards shows that the
    // failed check cleared it.
    std::unique_ptr<cUser> user = std::make_unique<cUser>();
    // Failed is kept apart from Refused: the table could not be read, which says nothing about the
    // password.
    EXPECT_EQ(checkLogin(conn, QStringLiteral("ADMIN"), kAdminPassword, user), LoginResult::Failed);
    EXPECT_FALSE(user);
    EXPECT_EQ(errors, QStringList{QStringLiteral("frm_Sys_Login")});
}

// A snapshot of what a load writes. It is filled by position, here and in the table of cases, so a
// change in the order of members has to be made in those places too.
struct Settings {
    QString company, address, telephone, fax, taxId;
    int yearLang;
    Decimal vat, psd;
    int decimals, vatType, productType;
    bool docSameTax;
    int bound;
    bool editTotalS, editNameS, editTotalP, editNameP, glRealTime;
};

// The values are copied, so the result stays the same when a later load changes the shared
// objects. The group id is not part of it and is checked by itself.
Settings currentSettings() {
    const clsDatabase& db = gobjDatabase();
    const cKeelwork& kw = gobjKeelwork();
    return {db.CompanyName(), db.Address(),          db.Telephone(),   db.Fax(),
            db.TaxID(),       kw.YearLang(),         kw.vatrate(),     kw.psdrate(),
            kw.decimal_use(), kw.vattype(),          kw.producttype(), kw.docsametax(),
            kw.Boundsystem(), kw.EditTotalPrice_S(), kw.EditName_S(),  kw.EditTotalPrice_P(),
            kw.EditName_P(),  gbGlRealTime};
}

// Compared field by field, so that a failure names the setting that differs.
void expectSettings(const Settings& got, const Settings& want) {
    EXPECT_EQ(got.company, want.company);
    EXPECT_EQ(got.address, want.address);
    EXPECT_EQ(got.telephone, want.telephone);
    EXPECT_EQ(got.fax, want.fax);
    EXPECT_EQ(got.taxId, want.taxId);
    EXPECT_EQ(got.yearLang, want.yearLang);
    EXPECT_EQ(got.vat, want.vat);
    EXPECT_EQ(got.psd, want.psd);
    EXPECT_EQ(got.decimals, want.decimals);
    EXPECT_EQ(got.vatType, want.vatType);
    EXPECT_EQ(got.productType, want.productType);
    EXPECT_EQ(got.docSameTax, want.docSameTax);
    EXPECT_EQ(got.bound, want.bound);
    EXPECT_EQ(got.editTotalS, want.editTotalS);
    EXPECT_EQ(got.editNameS, want.editNameS);
    EXPECT_EQ(got.editTotalP, want.editTotalP);
    EXPECT_EQ(got.editNameP, want.editNameP);
    EXPECT_EQ(got.glRealTime, want.glRealTime);
}

TEST_P(LoginStepsTest, SettingsComeFromTheCompanyRow) {
    // The order of these columns is not that of Settings: tax_no comes first here but is the fifth
    // member there, so each case has to follow both orders.
    const QString insert = QStringLiteral(
        "INSERT INTO tb_sys_constant (tax_no, companyname, address, telephone, Fax, yearlang, product_type, "
        "vattype, vat_rate, psd_rate, showdec, docsametax, boundsystem, Gl_Realtime, edittotalprice_s, "
        "editname_s, edittotalprice_p, editname_p) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariant null;
    // NULL and 0 are different things: a NULL rate gives 7 or 3 and NULL decimals give 2, while a
    // stored 0 stays 0. A year code of 84 or NULL gives 84, the code 1 gives 69. For the edit
    // flags a value other than 0 means true, as the 2 in the second case shows.
    const struct {
        const char* what;
        QVariantList row;
        Settings want;
    } cases[] = {
        {"every column NULL",
         {null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null},
         {"", "", "", "", "", 84, Decimal(7), Decimal(3), 2, 0, 0, false, 0, false, false, false, false, false}},
        {"values",
         {QStringLiteral("0105"), QStringLiteral("ร้าน ก"), QStringLiteral("ถนน 1"), QStringLiteral("02-1"),
          QStringLiteral("02-2"), 69, 1, QStringLiteral("1"), 10, 5, 3, QStringLiteral("T"), 1, 1, 1, 0, 2, 1},
         {"ร้าน ก", "ถนน 1", "02-1", "02-2", "0105", 69, Decimal(10), Decimal(5), 3, 1, 1, true, 1, true, false, true,
          true, true}},
        {"a year code other than 84, docsametax not exactly T",
         {null, null, null, null, null, 1, 0, QStringLiteral("2"), 0, 0, 0, QStringLiteral("F"), 0, 0, 0, 0, 0, 0},
         {"", "", "", "", "", 69, Decimal(0), Decimal(0), 0, 2, 0, false, 0, false, false, false, false, false}},
        {"Buddhist era",
         {null, null, null, null, null, 84, null, null, null, null, null, QStringLiteral(""), null, null, null, null,
          null, null},
         {"", "", "", "", "", 84, Decimal(7), Decimal(3), 2, 0, 0, false, 0, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves the case's own row as the only one in the table.
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_constant"));
        conn.Execute(insert, c.row);
        // Preset again, so that a column the load skipped shows up as 99, 9 or "old" instead of a
        // value from the case before.
        presetGlobals();
        EXPECT_TRUE(us_setinitial_value(QStringLiteral("SDB7")));
        // The id is taken from the argument, not from the row.
        EXPECT_EQ(gobjDatabase().GroupDataID(), QStringLiteral("SDB7"));
        expectSettings(currentSettings(), c.want);
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(LoginStepsTest, WithoutACompanyRowOnlyTheNameIsSet) {
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_constant"));
    // Starts from the preset values and changes the name alone, so any other setting the call
    // wrote would fail the comparison.
    Settings want = currentSettings();
    want.company = QStringLiteral("--ไม่ได้กำหนดข้อมูลร้านค้า---");
    // A missing row is not an error: the call returns true and reports nothing.
    EXPECT_TRUE(us_setinitial_value(QStringLiteral("SDB7")));
    expectSettings(currentSettings(), want);
    // The id passed in was not taken over, unlike in the case where a row exists.
    EXPECT_EQ(gobjDatabase().GroupDataID(), QStringLiteral("OLD"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(LoginStepsTest, ACompanyRowThatCannotBeReadIsReported) {
    dropTable(QStringLiteral("tb_sys_constant"));
    const Settings before = currentSettings();
    // An unreadable table, unlike an empty one, gives false, and not even the company name is
    // changed.
    EXPECT_FALSE(us_setinitial_value(QStringLiteral("SDB7")));
    EXPECT_EQ(errors, QStringList{QStringLiteral("us_setinitial_value")});
    expectSettings(currentSettings(), before);
}

// ---- rights of the user ---------------------------------------------------------------------

TEST_P(LoginStepsTest, RightsAreTheUsersOwnRowsOnly) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, password, Revoke) VALUES ('G9', 'U1', '', 'N')"));
    // Permissions are stored as letters in any order. The row in small letters and the one with
    // NULL are there to show what is not accepted.
    const struct {
        const char* menuId;
        QVariant permission;
    } rows[] = {{"101_S1", QStringLiteral("MD")},
                {"102_S1", QStringLiteral("IE")},
                {"103_S1", QStringLiteral("mied")},
                {"104_S1", QStringLiteral("MIED")},
                {"105_S1", QVariant()}};
    for (const auto& r : rows)
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                                    "VALUES ('G9', 'U1', ?, ?)"),
                     {QString::fromLatin1(r.menuId), r.permission});
    // A group row grants nothing.
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_sys_grouppermission (groupid, menuid, permission) VALUES ('G9', '106_S1', 'MIED')"));

    cUser u;
    u.setGroupID(QStringLiteral("G9"));
    u.setUserID(QStringLiteral("U1"));
    const struct {
        const char* menuId;
        bool menu, insert, edit, del;
        int reports;
    } cases[] = {
        {"101_S1", true, false, false, true, 0},   {"102_S1", false, true, true, false, 0},
        {"103_S1", false, false, false, false, 0}, {"104_S1", true, true, true, true, 0},
        {"105_S1", false, false, false, false, 1}, {"106_S1", false, false, false, false, 0},
        {"999_S1", false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuId);
        // Cleared for each menu, so that reports is the number for this case alone.
        errors.clear();
        const UserRights r = u.getRights(QString::fromLatin1(c.menuId), gobjConnection());
        EXPECT_EQ(r.menu, c.menu);
        EXPECT_EQ(r.insert, c.insert);
        EXPECT_EQ(r.edit, c.edit);
        EXPECT_EQ(r.del, c.del);
        EXPECT_EQ(errors.size(), c.reports);
        if (c.reports) {
            EXPECT_EQ(errors[0], QStringLiteral("fGetUserPermision"));
        }
    }
    // A rights query that cannot run grants nothing.
    errors.clear();
    // Comes last, since after this no further rights can be read on the shared connection.
    gobjConnection().Close();
    // 104_S1 holds all four letters, so an empty answer here comes from the failed query and not
    // from missing rights.
    EXPECT_EQ(u.fGetUserPermision(QStringLiteral("104_S1"), gobjConnection()), QString());
    EXPECT_EQ(errors, QStringList{QStringLiteral("fGetUserPermision")});
}

TEST_P(LoginStepsTest, AdministratorHoldsEveryRightOfTheInitialMenus) {
    cUser u;
    u.setGroupID(conn.Scalar(QStringLiteral("SELECT groupid FROM tb_sys_user WHERE userid = 'ADMIN'")).toString());
    u.setUserID(QStringLiteral("ADMIN"));
    // The menu is taken from the stored rows instead of being named here. Scalar yields a single
    // value, and the ordering makes it the lowest menu id each time.
    const QString menuId = conn.Scalar(QStringLiteral("SELECT menuid FROM tb_sys_userpermission WHERE userid = 'ADMIN' "
                                                      "ORDER BY menuid"))
                               .toString();
    // Without a stored row the check of the rights below would fail for a reason that has nothing
    // to do with getRights.
    ASSERT_FALSE(menuId.isEmpty());
    const UserRights r = u.getRights(menuId, gobjConnection());
    EXPECT_TRUE(r.menu && r.insert && r.edit && r.del);
}

INSTANTIATE_DB_TEST(LoginStepsTest);

TEST(cUserMenuType, IsTheTextAfterTheFirstUnderscore) {
    // The first underscore alone divides the id, so X_Y_Z gives Y_Z. Spaces around the type are
    // dropped, as in "A1_ S2 ", and an id without an underscore gives empty text.
    const struct {
        const char* id;
        const char* type;
    } cases[] = {{"100_M", "M"},    {"101_S1", "S1"}, {"120_S1M", "S1M"}, {"12001_S2", "S2"},
                 {"A1_ S2 ", "S2"}, {"X_Y_Z", "Y_Z"}, {"NOUNDER", ""},    {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(cUser::fGetMenuType(QString::fromLatin1(c.id)), QString::fromLatin1(c.type)) << c.id;
}

}  // namespace
