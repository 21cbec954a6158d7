// The database manager's windows driven headless: first start, log-in, the user list,
// creating and deleting a company from the main window, starting the accounting
// program, and the start-up paths.
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "core/clsIniFiles.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "storvane/CompanyTestSupport.h"
#include "storvane/frm_Mgr_CreateDB.h"
#include "storvane/frm_Mgr_Login.h"
#include "storvane/frm_Mgr_Main.h"
#include "storvane/frm_Mgr_UserEdit.h"
#include "storvane/frm_Mgr_Users.h"
#include "storvane/mManager.h"
#include "support/LineBoxInk.h"
#include "support/ModalAnswers.h"
#include "tools/frm_Sys_BackUp.h"
#include "tools/frm_Sys_Restore.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QThread>
#include <QTreeWidget>

using namespace mgrtest;

namespace {

// Drives the manager's real widgets by setting fields and clicking buttons, then checks the result
// in the widgets, in the stored files and in the recorded messages. A Recorder stands in for the
// user at message boxes and error windows, so it must exist before the first click that may open
// one. Windows opened inside a call are filled in by a WindowAnswer or by a replaced execDialog.
// The program folder, the year setting and the runtime folder belong to the whole process, so a
// test that changes one of them for its own purpose has to think of the tests that run after it.
struct Shown {
    QString prompt;
    MsgStyle buttons;
};

// Records every message box and error window; answers message boxes with `answer`
// (MsgAnswer::Yes or MsgAnswer::No for a question, OK otherwise).
class Recorder {
public:
    // Both handlers capture this, so the object has to stay where it was built while they are
    // installed.
    Recorder() {
        // The answer is read when a box opens, not when the handler is set, so a test can switch
        // between Yes and No from one click to the next. A box with other buttons than Yes/No gets
        // Ok, whatever the answer holds.
        m_answers.msgBox([this](const QString& prompt, MsgStyle buttons, const QString&) {
            messages.push_back({prompt, buttons});
            return buttonsOf(buttons) == MsgStyle::YesNo ? answer : MsgAnswer::Ok;
        });
        // An error window is dismissed and the test runs on, so an unexpected error fails nothing
        // by itself. The tests have to check that errors is empty.
        m_answers.errorWindow([this](frmErrDes& w) {
            errors << w.errDescription();
            return ErrWindowDismiss;
        });
    }
    // The handlers are taken out first, as they write into messages and errors, which end with
    // this object.
    ~Recorder() {
        m_answers.msgBox(nullptr);
        m_answers.errorWindow(nullptr);
    }
    // Matches part of a prompt, so a test need not repeat the whole text. Error windows are not
    // searched: their texts are in errors alone.
    bool saw(const QString& part) const {
        for (const Shown& s : messages)
            if (s.prompt.contains(part)) return true;
        return false;
    }
    // Gives the message boxes in the order shown, then the error texts, on one line. It is meant
    // for the text of a failed check, and the order between a box and an error window is lost.
    std::string all() const {
        QStringList l;
        for (const Shown& s : messages) l << s.prompt;
        return (l + errors).join(QStringLiteral(" | ")).toStdString();
    }
    std::vector<Shown> messages;
    QStringList errors;
    MsgAnswer answer = MsgAnswer::Yes;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

class ManagerWindowsTest : public ::testing::Test {
protected:
    // The application comes first because widgets cannot be made without one. A failed assertion
    // here keeps the test body from running.
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(dir.isValid() && runtime.isValid());
        data = dir.path();
        // A start's single-instance lock in a runtime folder of the test's own (0700).
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    // A variable that was not set reads as empty, so an empty value is restored by removing the
    // variable, not by setting it to nothing.
    void TearDown() override {
        if (m_oldRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }
    QTemporaryDir dir;
    QTemporaryDir runtime;
    QString data;
    QByteArray m_oldRuntime;
};

TEST_F(ManagerWindowsTest, FirstStartAsksForTheFirstManagerThenLogsIn) {
    Recorder rec;
    // First start: the first-manager window; a mismatched second password is refused.
    {
        // The function runs when mgrLogin opens the window. The first click must leave it open and
        // the second must close it, otherwise mgrLogin would not return.
        const WindowAnswer<frm_Mgr_UserEdit> first([](frm_Mgr_UserEdit& w) {
            EXPECT_EQ(w.mode(), frm_Mgr_UserEdit::FirstUser);
            w.txtUserID->setText(QStringLiteral("MGR"));
            w.txtPassword->setText(QStringLiteral("first-pass"));
            w.txtConfirm->setText(QStringLiteral("first-typo"));
            w.cmdOK->click();
            EXPECT_TRUE(w.isVisible());
            w.txtConfirm->setText(QStringLiteral("first-pass"));
            w.cmdOK->click();
        });
        EXPECT_EQ(mgrLogin(data), QStringLiteral("MGR"));
        // One window answered means that the refused and the accepted attempt took place in the
        // same window, not in a second one opened after the refusal.
        EXPECT_EQ(first.answered(), 1);
    }
    EXPECT_TRUE(rec.saw(QStringLiteral("รหัสผ่านทั้งสองช่องไม่ตรงกัน"))) << rec.all();
    // Checks through a newly made cManagerUsers, so the password must have reached the data folder
    // and not just the window.
    EXPECT_TRUE(cManagerUsers(data).uf_verify(QStringLiteral("MGR"), QStringLiteral("first-pass")));

    // Next start: the log-in window; a wrong password is refused, the right one passes.
    rec.messages.clear();
    {
        const WindowAnswer<frm_Mgr_Login> login([](frm_Mgr_Login& w) {
            // The manager was stored as "MGR". Logging in as "mgr" shows that case does not
            // matter, and mgrLogin hands the name back as typed, not as stored.
            w.txtUserID->setText(QStringLiteral("mgr"));
            w.txtPassword->setText(QStringLiteral("wrong"));
            w.cmdOK->click();
            EXPECT_TRUE(w.isVisible());
            // A refusal empties the password box, so just the password is typed again below; the
            // user ID is still there from the first try.
            EXPECT_TRUE(w.txtPassword->text().isEmpty());
            w.txtPassword->setText(QStringLiteral("first-pass"));
            w.cmdOK->click();
        });
        EXPECT_EQ(mgrLogin(data), QStringLiteral("mgr"));
        EXPECT_EQ(login.answered(), 1);
    }
    EXPECT_TRUE(rec.saw(QStringLiteral("รหัสผู้ใช้หรือรหัสผ่านไม่ถูกต้อง"))) << rec.all();

    // Cancelling the log-in ends with no manager.
    {
        const WindowAnswer<frm_Mgr_Login> cancel([](frm_Mgr_Login& w) { w.cmdCancel->click(); });
        EXPECT_TRUE(mgrLogin(data).isEmpty());
    }
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.all();
}

TEST_F(ManagerWindowsTest, UserListAddsChangesAndKeepsTheLastManager) {
    cManagerUsers users(data);
    // The first user has to exist before the window is built, as the list is expected to hold one
    // row straight after construction.
    users.createFirstUser(QStringLiteral("MGR"), QString(), QStringLiteral("one"));
    Recorder rec;
    frm_Mgr_Users w(data);
    ASSERT_EQ(w.lvwUsers->topLevelItemCount(), 1);

    // Replaces the running of a child window: the window is filled in and confirmed without a
    // modal loop, and its result goes back to the caller as exec would give it. The cast to a
    // reference throws if another kind of window was opened, so a wrong window cannot pass
    // unnoticed.
    w.execDialog = [](QDialog& d) {
        auto& e = dynamic_cast<frm_Mgr_UserEdit&>(d);
        EXPECT_EQ(e.mode(), frm_Mgr_UserEdit::NewUser);
        e.txtUserID->setText(QStringLiteral("OPS"));
        e.txtUserName->setText(QStringLiteral("ฝ่ายปฏิบัติการ"));
        e.txtPassword->setText(QStringLiteral("two"));
        e.txtConfirm->setText(QStringLiteral("two"));
        e.cmdOK->click();
        return e.result();
    };
    w.cmdAdd->click();
    ASSERT_EQ(w.lvwUsers->topLevelItemCount(), 2);
    EXPECT_EQ(w.lvwUsers->topLevelItem(1)->text(1), QStringLiteral("ฝ่ายปฏิบัติการ"));

    // The selected row decides whose password is changed. Row 1 is OPS, which the window must then
    // show in a read-only box.
    w.lvwUsers->setCurrentItem(w.lvwUsers->topLevelItem(1));
    w.execDialog = [](QDialog& d) {
        auto& e = dynamic_cast<frm_Mgr_UserEdit&>(d);
        EXPECT_EQ(e.mode(), frm_Mgr_UserEdit::ChangePassword);
        EXPECT_EQ(e.txtUserID->text(), QStringLiteral("OPS"));
        EXPECT_TRUE(e.txtUserID->isReadOnly());
        e.txtPassword->setText(QStringLiteral("three"));
        e.txtConfirm->setText(QStringLiteral("three"));
        e.cmdOK->click();
        return e.result();
    };
    w.cmdPassword->click();
    EXPECT_TRUE(users.uf_verify(QStringLiteral("OPS"), QStringLiteral("three")));
    // The old password must stop working as well: a change that added the new one beside it would
    // pass the check above.
    EXPECT_FALSE(users.uf_verify(QStringLiteral("OPS"), QStringLiteral("two")));

    // Deleting asks first; "No" keeps the user.
    w.lvwUsers->setCurrentItem(w.lvwUsers->topLevelItem(0));
    rec.answer = MsgAnswer::No;
    w.cmdDelete->click();
    EXPECT_EQ(users.users().size(), 2);
    rec.answer = MsgAnswer::Yes;
    w.cmdDelete->click();
    ASSERT_EQ(users.users().size(), 1);
    // Row 0 was MGR, so OPS is left. Even the manager created at first start can be deleted while
    // another one remains.
    EXPECT_EQ(users.users()[0].userId, QStringLiteral("OPS"));
    ASSERT_EQ(w.lvwUsers->topLevelItemCount(), 1);

    rec.messages.clear();
    // The answer is still Yes here, so it is the rule about the last user that keeps OPS, not a
    // declined question.
    w.lvwUsers->setCurrentItem(w.lvwUsers->topLevelItem(0));
    w.cmdDelete->click();
    EXPECT_TRUE(rec.saw(QStringLiteral("ลบผู้ใช้คนสุดท้ายไม่ได้"))) << rec.all();
    EXPECT_EQ(users.users().size(), 1);
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.all();
}

TEST_F(ManagerWindowsTest, CreateWindowKeepsEntriesWhenRefused) {
    Recorder rec;
    frm_Mgr_CreateDB w(data);
    // With no company in the data folder yet, the window proposes the first group's file, SDB1.
    EXPECT_EQ(w.txtFile->text(), QStringLiteral("data/SDB1.db"));
    w.txtCompany->setText(QStringLiteral("Typo Co"));
    w.txtAdminPassword->setText(QStringLiteral("a"));
    w.txtAdminConfirm->setText(QStringLiteral("b"));
    w.cmdOK->click();
    EXPECT_TRUE(rec.saw(QStringLiteral("รหัสผ่านทั้งสองช่องไม่ตรงกัน"))) << rec.all();
    EXPECT_NE(w.result(), QDialog::Accepted);
    // The configuration file must not exist after a refusal: an entry written before the passwords
    // were compared would leave a company without a database.
    EXPECT_FALSE(QFileInfo::exists(cCompanyDatabase(data).ConfigPath()));

    // A refusal of the service (a file outside the data folder) is a message, and the
    // typed entries stay.
    rec.messages.clear();
    // The passwords now agree, which leaves the file name as the one thing to refuse.
    w.txtAdminConfirm->setText(QStringLiteral("a"));
    w.txtFile->setText(QStringLiteral("../outside.db"));
    w.cmdOK->click();
    EXPECT_TRUE(rec.saw(QStringLiteral("แฟ้มฐานข้อมูลต้องเป็นชื่อแฟ้มภายในโฟลเดอร์ข้อมูล"))) << rec.all();
    EXPECT_EQ(w.txtCompany->text(), QStringLiteral("Typo Co"));
    EXPECT_EQ(w.txtAdminPassword->text(), QStringLiteral("a"));
    // The button must be usable again, so that the entry can be corrected and tried once more in
    // the same window.
    EXPECT_TRUE(w.cmdOK->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(cCompanyDatabase(data).ConfigPath()));
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.all();
}

// The windows centre themselves in their constructors: once shown with the size their
// layout gives them, they stand in the middle of the screen, whole.
TEST_F(ManagerWindowsTest, WindowsOpenCentredAndWholeOnTheScreen) {
    Recorder rec;
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    auto check = [&](QDialog& w) {
        SCOPED_TRACE(w.windowTitle().toStdString());
        w.show();
        const QRect frame = w.frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << frame.y() << "+" << frame.height();
        // One pixel is allowed because centres are whole numbers. A frame 401 wide on a screen
        // 1280 wide leaves 879, which splits into 439 and 440, so it cannot stand exactly in the
        // middle.
        EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
        EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
        w.hide();
    };
    frm_Mgr_CreateDB create(data);
    check(create);
    frm_Mgr_Login login(data);
    check(login);
}

// The manager's windows with line boxes show a text of stacked Thai marks whole in each
// (support/LineBoxInk.h): the create-company box, the log-in and the user's entry.
TEST_F(ManagerWindowsTest, LineBoxesShowTheThaiMarksWhole) {
    Recorder rec;
    frm_Mgr_CreateDB create(data);
    frm_Mgr_Login login(data);
    frm_Mgr_UserEdit user(data, frm_Mgr_UserEdit::FirstUser);
    // The list's type is written out because the three pointers are of different classes, and a
    // plain braced list would have no common type to deduce.
    for (QDialog* w : std::initializer_list<QDialog*>{&create, &login, &user}) {
        SCOPED_TRACE(w->metaObject()->className());
        w->show();
        // Lets the pending layout and paint events run before the boxes are examined.
        QApplication::processEvents();
        int boxes = 0;
        const QStringList cut = lineboxink::cutBoxes(*w, &boxes);
        // Without this count, a window in which no line box was found would pass with an empty
        // list of cut ones.
        EXPECT_GT(boxes, 0);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        w->hide();
    }
}

TEST_F(ManagerWindowsTest, StartsTheAccountingProgramBesideItOrSaysItIsMissing) {
    Recorder rec;
    QTemporaryDir programs;
    // The folder is set for the whole process, hence the reset at the end of the test. It is still
    // empty here, so the first trigger finds no program.
    setProgramFolder(programs.path());
    frm_Mgr_Main w(data, QStringLiteral("MGR"));
    w.cmdSumvera->trigger();
    EXPECT_TRUE(rec.saw(QStringLiteral("ไม่พบโปรแกรมบัญชี"))) << rec.all();

    const QString program = QDir(programs.path()).filePath(QStringLiteral("sumvera"));
    {
        QFile f(program);
        // A script plays the accounting program. It writes the number of its arguments, a space
        // and the arguments: "0 " for none, "2 --group SDB3" for a chosen company. The relative
        // file name lands in the program folder only if the program was started there.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Its arguments told whole at once: the file comes by its name only once written.
        f.write("#!/bin/sh\necho \"$# $*\" > started.part && mv started.part started\n");
    }
    // A file made by QFile is not executable, so the owner's right to run it is added once it is
    // written and closed.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    rec.messages.clear();
    w.cmdSumvera->trigger();
    const QString started = QDir(programs.path()).filePath(QStringLiteral("started"));
    // Waited for until the program tells it was started (a minute at most: a start that never
    // comes fails rather than hangs).
    const auto waitForStart = [&] {
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(started) && t.elapsed() < 60000) QThread::msleep(20);
    };
    waitForStart();
    EXPECT_EQ(fileBytes(started), QByteArray("0 \n"));  // started in its folder, without arguments
    EXPECT_TRUE(rec.messages.empty()) << rec.all();

    // With a company chosen, the program is told which, for its log-in window.
    QDir().mkpath(QFileInfo(cCompanyDatabase(data).ConfigPath()).path());
    {
        QFile f(cCompanyDatabase(data).ConfigPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The entry is written by hand and has no database behind it: choosing a company and
        // starting the program must work from the configuration alone.
        f.write("[SDB3]\r\nCOMPANY=x\r\nDBTYPE=SQLITE\r\nDBNAME=data/SDB3.db\r\n");
    }
    // The window was built before the configuration existed, so it has to read it again before
    // SDB3 can be selected.
    w.us_refresh();
    ASSERT_TRUE(w.selectGroup(QStringLiteral("SDB3")));
    // The file of the first start must go, otherwise waitForStart would return at once and the old
    // "0 " would be read.
    QFile::remove(started);
    w.cmdSumvera->trigger();
    waitForStart();
    EXPECT_EQ(fileBytes(started), QByteArray("2 --group SDB3\n"));
    EXPECT_TRUE(rec.messages.empty()) << rec.all();
    setProgramFolder(QString());
}

TEST_F(ManagerWindowsTest, CreationDatesShowInTheEra) {
    Recorder rec;
    QDir().mkpath(QFileInfo(cCompanyDatabase(data).ConfigPath()).path());
    {
        QFile f(cCompanyDatabase(data).ConfigPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One date that can be read and one that cannot: the first is to be converted, the second
        // shown as it stands.
        f.write(
            "[SDB1]\r\nCOMPANY=a\r\nDBTYPE=SQLITE\r\nDBNAME=data/SDB1.db\r\nCREATE=05/03/2024\r\n"
            "[SDB2]\r\nCOMPANY=b\r\nDBTYPE=SQLITE\r\nDBNAME=data/SDB2.db\r\nCREATE=not a date\r\n");
    }
    const int saved = gobjKeelwork().YearLang();
    // Set before the window is built, so that the tree is filled under the Thai setting. The
    // former value is put back at the end, as the setting is shared by the process.
    gobjKeelwork().setYearLang(kLangThai);
    frm_Mgr_Main w(data, QStringLiteral("MGR"));
    ASSERT_TRUE(w.selectGroup(QStringLiteral("SDB1")));
    // The stored year is in the common era and the Thai year is 543 more: 2024 + 543 = 2567. Day
    // and month stay as they are.
    EXPECT_EQ(w.tvwDatabase->currentItem()->text(4), QStringLiteral("05/03/2567"));
    ASSERT_TRUE(w.selectGroup(QStringLiteral("SDB2")));
    EXPECT_EQ(w.tvwDatabase->currentItem()->text(4), QStringLiteral("not a date"));
    gobjKeelwork().setYearLang(saved);
}

TEST_F(ManagerWindowsTest, StartUpTakesTheDataFolderFromApppathIni) {
    Recorder rec;
    QCoreApplication::setApplicationName(QStringLiteral("dbmanager-startup-test"));
    QTemporaryDir programs;
    setProgramFolder(programs.path());
    QDir().mkpath(QDir(programs.path()).filePath(QStringLiteral("config")));
    clsIniFiles appPath;
    appPath.setIniFile(QDir(programs.path()).filePath(QStringLiteral("config/Apppath.ini")));
    appPath.WriteString(QStringLiteral("APPPATH"), QStringLiteral("PATH"), data);

    // Starts from the other setting, so that finding Thai afterwards proves the start-up set it.
    gobjKeelwork().setYearLang(kLangEnglish);
    ASSERT_TRUE(mgrStartup()) << rec.all();
    EXPECT_EQ(gs_apppath, data);
    EXPECT_EQ(gobjKeelwork().YearLang(), kLangThai);  // dates in the era companies start in
    EXPECT_EQ(gs_configpath, data + QStringLiteral("/config/configdb.ini"));
    EXPECT_TRUE(rec.messages.empty()) << rec.all();

    // A data folder that cannot be reached stops the start.
    appPath.WriteString(QStringLiteral("APPPATH"), QStringLiteral("PATH"), data + QStringLiteral("/missing"));
    EXPECT_FALSE(mgrStartup());
    // The message must carry the path itself, so that the user can see which folder was looked
    // for.
    EXPECT_TRUE(rec.saw(QStringLiteral("PATH : ") + data + QStringLiteral("/missing"))) << rec.all();

    // Without Apppath.ini the program folder is the data folder.
    QFile::remove(appPath.IniFile());
    // Runs in the same process after one start that passed and one that was refused, so neither
    // may keep a later start from going through.
    ASSERT_TRUE(mgrStartup());
    EXPECT_EQ(gs_apppath, programs.path());
    setProgramFolder(QString());
}

// Installed for the machine, the data folder is the one its configuration names; before the
// set-up has named one, the start says so and names the set-up, and nothing is made in the
// administrator's program folder.
TEST_F(ManagerWindowsTest, AnInstalledStartUpTakesTheMachinesConfigurationOrNamesTheSetUp) {
    Recorder rec;
    // A name of its own: the start refuses a second copy of the same program.
    QCoreApplication::setApplicationName(QStringLiteral("dbmanager-installed-startup-test"));
    QTemporaryDir root;
    // The ending /usr/lib/sumvera marks a machine-wide installation, and what stands before it is
    // taken as the root. The configuration is thus looked for in etc/sumvera below the temporary
    // folder, and the real machine's is not touched.
    const QString program = root.path() + QStringLiteral("/usr/lib/sumvera");
    QDir().mkpath(program);
    setProgramFolder(program);
    EXPECT_FALSE(mgrStartup());
    EXPECT_TRUE(rec.saw(QStringLiteral("sumvera-office-setup"))) << rec.all();
    EXPECT_TRUE(rec.saw(root.path() + QStringLiteral("/etc/sumvera/Apppath.ini"))) << rec.all();
    // An empty listing shows that the refused start left no configuration or data folder behind.
    EXPECT_EQ(QDir(program).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    rec.messages.clear();
    QDir().mkpath(root.path() + QStringLiteral("/etc/sumvera"));
    clsIniFiles appPath;
    appPath.setIniFile(root.path() + QStringLiteral("/etc/sumvera/Apppath.ini"));
    appPath.WriteString(QStringLiteral("APPPATH"), QStringLiteral("PATH"), data);
    ASSERT_TRUE(mgrStartup()) << rec.all();
    EXPECT_EQ(gs_apppath, data);
    EXPECT_TRUE(rec.messages.empty()) << rec.all();
    setProgramFolder(QString());
}

// Creating and deleting a company from the main window, on both engines.
class ManagerMainWindowTest : public DbTest {
protected:
    // Runs after a failed assertion too, so a database whose deletion the test never reached does
    // not stay on the server. The names were put in the list by newCompany.
    void TearDown() override {
        for (const QString& name : created) pgDropDatabase(name);
        DbTest::TearDown();
    }
    QStringList created;
};

TEST_P(ManagerMainWindowTest, CreateAndDeleteACompany) {
    const QString data = QDir(tempPath()).filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    Recorder rec;
    frm_Mgr_Main w(data, QStringLiteral("MGR"));
    // Nothing is selected in an empty tree, so there is nothing to delete.
    EXPECT_FALSE(w.cmdDelete->isEnabled());

    const NewCompany req = newCompany(engine(), QStringLiteral("บริษัท หน้าต่าง จำกัด"), &created);
    int highest = -1;
    w.execDialog = [&](QDialog& d) {
        auto& c = dynamic_cast<frm_Mgr_CreateDB&>(d);
        // Keeps the highest value seen, as the window is gone when the check is made; 100 means
        // that the creation reported its end.
        QObject::connect(c.prgCreate, &QProgressBar::valueChanged, [&](int v) { highest = std::max(highest, v); });
        c.txtCompany->setText(req.company);
        if (isPg()) {
            c.optPgSQL->click();
            // A company on PostgreSQL has no file of its own, so choosing that engine must close
            // the file box.
            EXPECT_FALSE(c.txtFile->isEnabled());
            c.txtServer->setText(req.serverName);
            c.txtDBName->setText(req.dbName);
            c.txtDBUser->setText(req.userId);
            c.txtDBPassword->setText(req.password);
        }
        c.txtAdminID->setText(QStringLiteral("ADMIN"));
        c.txtAdminPassword->setText(QStringLiteral("window-pass"));
        c.txtAdminConfirm->setText(QStringLiteral("window-pass"));
        c.cmdOK->click();
        return c.result();
    };
    w.cmdCreate->trigger();
    ASSERT_TRUE(rec.errors.isEmpty()) << rec.all();
    EXPECT_EQ(highest, 100);
    EXPECT_EQ(w.SelectedGroupID(), QStringLiteral("SDB1"));
    EXPECT_TRUE(w.cmdDelete->isEnabled());
    EXPECT_TRUE(rec.saw(QStringLiteral("สร้างข้อมูลบริษัท SDB1"))) << rec.all();

    cCompanyDatabase svc(data);
    CompanyGroup g;
    ASSERT_TRUE(svc.group(QStringLiteral("SDB1"), g));
    EXPECT_EQ(g.company, req.company);
    EXPECT_EQ(modeOf(svc.ConfigPath()), kOwnerOnly);
    {
        // The connection lives in a block of its own so that it is closed before the restore and
        // the deletion, which need the company to themselves.
        Connection company;
        ASSERT_TRUE(openGroup(company, data, g.groupId)) << company.lastError().toStdString();
        EXPECT_TRUE(verifyPassword(userHash(company, QStringLiteral("ADMIN")), QStringLiteral("window-pass")));
    }
    // The tree shows the group under its server.
    const QTreeWidgetItem* item = w.tvwDatabase->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(1), req.company);
    ASSERT_NE(item->parent(), nullptr);
    EXPECT_TRUE(item->parent()->text(0).startsWith(isPg() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite")));

    // Back up, spoil, and restore the selected company through the shared windows.
    const QString zip = QDir(tempPath()).filePath(QStringLiteral("backup.zip"));
    QStringList opened;
    // One function serves both windows through their common base class. The backup writes the zip
    // file and the restore then reads the same one.
    w.execDialog = [&](QDialog& d) {
        auto& b = dynamic_cast<frm_Sys_BackupBase&>(d);
        opened << QString::fromLatin1(d.metaObject()->className());
        EXPECT_EQ(b.groupId(), QStringLiteral("SDB1"));
        b.txtFile->setText(zip);
        b.cmdOK->click();
        return 0;
    };
    rec.answer = MsgAnswer::Yes;
    w.cmdBackup->trigger();
    ASSERT_TRUE(QFileInfo::exists(zip)) << rec.all();
    {
        Connection company;
        ASSERT_TRUE(openGroup(company, data, g.groupId));
        // With the users gone, the password check after the restore can succeed only if the rows
        // came back from the backup.
        company.Execute(QStringLiteral("DELETE FROM tb_sys_user"));
    }
    w.cmdRestore->trigger();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frm_Sys_BackUp"), QStringLiteral("frm_Sys_Restore")}));
    {
        Connection company;
        ASSERT_TRUE(openGroup(company, data, g.groupId));
        EXPECT_TRUE(verifyPassword(userHash(company, QStringLiteral("ADMIN")), QStringLiteral("window-pass")))
            << rec.all();
    }
    ASSERT_TRUE(rec.errors.isEmpty()) << rec.all();

    // Delete asks Yes/No naming the company; "No" changes nothing.
    rec.messages.clear();
    rec.answer = MsgAnswer::No;
    w.cmdDelete->trigger();
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(buttonsOf(rec.messages[0].buttons), MsgStyle::YesNo);
    EXPECT_TRUE(rec.messages[0].prompt.contains(req.company)) << rec.all();
    // After "No" both halves must still be there, the database and its entry in the configuration.
    EXPECT_TRUE(databaseExists(data, g));
    EXPECT_TRUE(svc.group(QStringLiteral("SDB1"), g));

    // A workstation logged in to the company: refused in a message naming it.
    rec.answer = MsgAnswer::Yes;
    {
        Connection station;
        ASSERT_TRUE(openGroup(station, data, g.groupId));
        ASSERT_TRUE(station.markInUse(QStringLiteral("WS-SALES")));
        rec.messages.clear();
        w.cmdDelete->trigger();
        // Two boxes: first the Yes/No question, answered Yes, then the refusal. The workstation's
        // name is looked for in the second.
        ASSERT_EQ(rec.messages.size(), 2u) << rec.all();
        EXPECT_TRUE(rec.messages[1].prompt.contains(QStringLiteral("WS-SALES"))) << rec.all();
        EXPECT_TRUE(rec.errors.isEmpty()) << rec.all();
        EXPECT_TRUE(databaseExists(data, g));
        EXPECT_TRUE(svc.group(QStringLiteral("SDB1"), g));
    }

    // The workstation's connection ended with the block above and the answer is still Yes, so the
    // same click now goes through.
    w.cmdDelete->trigger();
    EXPECT_FALSE(databaseExists(data, g));
    EXPECT_FALSE(svc.group(QStringLiteral("SDB1"), g));
    // No top-level row is left: the server's row goes together with its last company.
    EXPECT_EQ(w.tvwDatabase->topLevelItemCount(), 0);
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.all();
}

INSTANTIATE_DB_TEST(ManagerMainWindowTest);

}  // namespace
