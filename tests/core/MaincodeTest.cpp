/*
 * Runs the program's start, Main, against temporary folders and checks how it ends: with the
 * log-in shown, or with a message and the program ended. The fixture redirects the program folder,
 * the settings and the lock folder, and replaces the message box, the error window, the log-in and
 * the program's end with recorders. A test prepares files or settings, calls Main and compares the
 * records, clearing them before another run. Settings storage, path functions and account folders
 * are also tested directly. Two tests start this same executable again as a child process, to see
 * what another process leaves behind or holds.
 */
#include "core/Cp874.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SingleInstance.h"
#include "core/SvError.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "core/frmErrDes.h"
#include "core/mForm.h"
#include "core/mGetLocaleInfo.h"
#include "core/mUtil.h"
#include "support/ModalAnswers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <cctype>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Creates the application once per process; later calls find the instance and return. Test mode
// moves the standard paths away from the account's real folders.
void ensureApp() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "common_MaincodeTest";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sumvera-maincode-test"));
    QStandardPaths::setTestModeEnabled(true);
}

struct Message {
    QString prompt;
    MsgStyle buttons;
    QString title;
};

const QString kRunning = QStringLiteral("โปรแกรมเปิดอยู่แล้ว กรุณาตรวจสอบอีกครั้ง..");
const QString kBadShortDate = QStringLiteral(
    "รูปแบบวันที่(Short date) ไม่ถูกต้อง...\n"
    "โปรดกำหนดรูปแบบวันที่(Short date) ตามนี้เท่านั้น  (DD/MM/YYYY)");

// The path goes at the end exactly as given, so a test can pass the value it wrote in the INI
// file.
QString noServerMessage(const QString& path) {
    return QStringLiteral(
               "ไม่สามารถติดต่อเครื่องแม่ข่าย(Server)ได้ !!!\n"
               "โปรดตรวจสอบระบบเครือข่าย(Lan) ของท่านอีกครั้ง..\n\nPATH : ") +
           path;
}

// Creates missing parent folders and replaces any earlier content. The assertion leaves only this
// function when it fails; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Gives each test its own folders and an otherwise valid installation, so a test changes only the
// one thing it is about. The handlers write into the members, and the expect functions read them.
class MaincodeTest : public ::testing::Test {
protected:
    // Runs before the first fixture object is built, so the application exists by the time the
    // members are constructed.
    static void SetUpTestSuite() { ensureApp(); }

    void SetUp() override {
        ASSERT_TRUE(m_program.isValid() && m_settings.isValid() && m_lockFolder.isValid());
        // Both formats are redirected, so no test reads or writes the account's real settings.
        // QSettings applies a new path only to objects created after the call.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
        // Each test its own lock folder (a runtime folder of the account's own, 0700), so test
        // processes never meet.
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_lockFolder.path().toLocal8Bit());

        setProgramFolder(m_program.path());
        // The least configuration a start needs. Tests of a missing file remove it again.
        writeConfig(m_program.path());

        // No window opens: the text, buttons and title are kept for comparison and OK is answered
        // at once.
        m_answers.msgBox([this](const QString& prompt, MsgStyle buttons, const QString& title) {
            m_messages.push_back({prompt, buttons, title});
            return MsgAnswer::Ok;
        });
        // Only records the code, so Main returns to the test where the program would otherwise
        // end.
        gfnEndProgram = [this](int code) { m_endCodes.push_back(code); };
        // The count goes up before the failure is raised, so a log-in that throws still counts as
        // one that was reached.
        gfnShowLogin = [this] {
            ++m_logins;
            if (m_loginFailure) m_loginFailure();
        };
        m_answers.errorWindow([this](frmErrDes& w) {
            m_errors.push_back({w.errModule(), w.errDescription()});
            return ErrWindowClose;
        });
    }

    void TearDown() override {
        // An unset variable was read as empty, so it is removed again here and not left behind as
        // an empty one.
        if (m_oldRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        // Both handlers capture this fixture, so they must not stay installed once it is gone.
        gfnEndProgram = nullptr;
        gfnShowLogin = nullptr;
        setProgramFolder(QString());
        gs_apppath.clear();
    }

    static void writeConfig(const QString& dataFolder) {
        writeFile(dataFolder + QStringLiteral("/config/configdb.ini"), "[G1]\r\nDBTYPE=SQLITE\r\n");
    }
    // Apppath.ini in code page 874, as the program's INI files are.
    void writeAppPath(const QString& pathLine) {
        writeFile(m_program.path() + QStringLiteral("/config/Apppath.ini"),
                  Cp874::fromUnicode(QStringLiteral("[APPPATH]\r\n") + pathLine + QStringLiteral("\r\n")));
    }

    // Main showed the log-in and nothing else.
    void expectLogin(MainResult r) {
        // The log-in count must be exactly one, so a test that calls Main more than once needs
        // resetRecords before each run.
        EXPECT_EQ(r, MainResult::ShownLogin);
        EXPECT_EQ(m_logins, 1);
        EXPECT_TRUE(m_endCodes.empty());
        EXPECT_TRUE(m_messages.empty());
        EXPECT_TRUE(m_errors.empty());
    }
    // Main showed exactly this message and ended the program.
    void expectRefused(MainResult r, const QString& prompt, MsgStyle buttons, const QString& title) {
        EXPECT_EQ(r, MainResult::Ended);
        EXPECT_EQ(m_logins, 0);
        // At least one request to end is enough; neither the code nor the number of requests is
        // checked.
        EXPECT_FALSE(m_endCodes.empty());
        // Stops here on any other count, since the lines below read the first message.
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].prompt, prompt);
        EXPECT_EQ(m_messages[0].buttons, buttons);
        EXPECT_EQ(m_messages[0].title, title);
    }
    // Clears what the handlers recorded, but leaves m_loginFailure and the files and settings as
    // they are.
    void resetRecords() {
        m_messages.clear();
        m_endCodes.clear();
        m_errors.clear();
        m_logins = 0;
    }

    // Each of the three folders is deleted with its contents when the fixture is destroyed, so
    // nothing carries over to the next test.
    QTemporaryDir m_program;
    QTemporaryDir m_settings;
    QTemporaryDir m_lockFolder;
    QByteArray m_oldRuntime;
    std::vector<Message> m_messages;
    std::vector<int> m_endCodes;
    std::vector<std::pair<QString, QString>> m_errors;
    int m_logins = 0;
    // Empty in most tests. When set, it is called in place of a successful log-in and throws from
    // there into Main.
    std::function<void()> m_loginFailure;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

// ---- per-user settings ---------------------------------------------------------

TEST_F(MaincodeTest, SettingsRoundTripInTheUsersOwnFile) {
    // Nothing has been saved in this test's fresh folder yet, so the given default comes back.
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("K"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    // The comma matters: in QSettings' text format an unescaped one splits a value into a list.
    // The Thai letters check the encoding in the same round trip.
    SaveSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("K"), QStringLiteral("ค่า, 1"));
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("K"), QString()),
              QStringLiteral("ค่า, 1"));
    EXPECT_TRUE(
        QFileInfo::exists(m_settings.path() + QStringLiteral("/Sumvera/") + kAppTitle + QStringLiteral(".conf")));
    SaveSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("L"), QStringLiteral("x"));
    // With a key named, only that key goes: L is still there below. Without one, the whole section
    // is removed.
    DeleteSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("K"));
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("K"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("L"), QString()), QStringLiteral("x"));
    DeleteSetting(kAppTitle, QStringLiteral("Setting"));
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("L"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST_F(MaincodeTest, SeveralSettingsAreWrittenOnceAndOnlyWhenChanged) {
    const QString file = m_settings.path() + QStringLiteral("/Sumvera/") + kAppTitle + QStringLiteral(".conf");
    // One section has a Thai name and one value holds a comma, so names and values both need
    // escaping in the file.
    const QList<SettingValue> values{{QStringLiteral("Search"), QStringLiteral("Width0"), QStringLiteral("120")},
                                     {QStringLiteral("ค้นหา"), QStringLiteral("DefValue"), QStringLiteral("ab, c")}};
    SaveSettings(kAppTitle, values);
    // A read waits for the write.
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("ค้นหา"), QStringLiteral("DefValue")), QStringLiteral("ab, c"));
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Search"), QStringLiteral("Width0")), QStringLiteral("120"));

    // The same values again: the file is left as it is.
    const QDateTime written = QFileInfo(file).lastModified();
    QThread::msleep(20);  // a write now would show in the file's time
    SaveSettings(kAppTitle, values);
    // Waits for any write still under way. Without this read, the time compared next could be
    // taken before a late write had changed the file.
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Search"), QStringLiteral("Width0")), QStringLiteral("120"));
    EXPECT_EQ(QFileInfo(file).lastModified(), written);

    // The settings folder named at the call is the one written, though it changes before
    // the write ends.
    QTemporaryDir other;
    // The path changes straight after the save. The other folder must then read as empty, and the
    // first one must hold 80 once the path is set back.
    SaveSettings(kAppTitle, {{QStringLiteral("Search"), QStringLiteral("Width0"), QStringLiteral("80")}});
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, other.path());
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Search"), QStringLiteral("Width0")), QString());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Search"), QStringLiteral("Width0")), QStringLiteral("80"));
}

// ---- short-date check ------------------------------------------------------------

struct ShortDateCase {
    const char* pattern;  // nullptr: no setting (the default)
    bool passes;
};

// Streaming a null char pointer is undefined, so the case without a setting is printed in words.
void PrintTo(const ShortDateCase& c, std::ostream* os) { *os << (c.pattern ? c.pattern : "(no setting)"); }

// Inherits the whole fixture, so each pattern starts from a fresh settings folder and a valid
// configuration.
class ShortDateTest : public MaincodeTest, public ::testing::WithParamInterface<ShortDateCase> {};

TEST_P(ShortDateTest, OnlyDayMonthFourDigitYearStarts) {
    const ShortDateCase c = GetParam();
    // A null pattern saves nothing and so tests the default. An empty string is saved as an empty
    // value, which must be refused.
    if (c.pattern)
        SaveSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("ShortDate"), QString::fromLatin1(c.pattern));
    // The check is called by itself first and then through Main, so a failure shows whether the
    // check or its use in the start is at fault.
    EXPECT_EQ(uf_check_shortdate(), c.passes);
    const MainResult r = Main();
    if (c.passes)
        expectLogin(r);
    else
        expectRefused(r, kBadShortDate, MsgStyle::OkOnly | MsgStyle::Exclamation, QStringLiteral("Norvel Sumvera"));
}

// Letter case does not matter, while the digit counts, the order and the slashes do: "dd/mm/yyyy"
// passes, but "d/M/yyyy", "dd/MM/yy", "MM/dd/yyyy" and "dd-MM-yyyy" fail.
INSTANTIATE_TEST_SUITE_P(Patterns, ShortDateTest,
                         ::testing::Values(ShortDateCase{nullptr, true}, ShortDateCase{"dd/MM/yyyy", true},
                                           ShortDateCase{"DD/MM/YYYY", true}, ShortDateCase{"dd/mm/yyyy", true},
                                           ShortDateCase{"d/M/yyyy", false}, ShortDateCase{"dd/MM/yy", false},
                                           ShortDateCase{"dd-MM-yyyy", false}, ShortDateCase{"MM/dd/yyyy", false},
                                           ShortDateCase{"", false}),
                         [](const ::testing::TestParamInfo<ShortDateCase>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ. "dd/MM/yyyy" and "dd-MM-yyyy" both become dd_MM_yyyy; the
                             // ending _passes or _fails keeps them apart. The empty pattern
                             // becomes Empty_fails.
                             if (!info.param.pattern) return std::string("NoSetting");
                             std::string name = *info.param.pattern ? "" : "Empty";
                             for (const char* c = info.param.pattern; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name + (info.param.passes ? "_passes" : "_fails");
                         });

// ---- base folders and paths ----------------------------------------------------------

TEST_F(MaincodeTest, WithoutApppathIniEverythingLiesUnderTheProgramFolder) {
    expectLogin(Main());
    const QString p = m_program.path();
    EXPECT_EQ(gs_apppath, p);
    EXPECT_EQ(gs_structpath, p + QStringLiteral("/inidb/struct.sql"));
    EXPECT_EQ(gs_inivaluepath, p + QStringLiteral("/inidb/inivalue.txt"));
    EXPECT_EQ(gs_configpath, p + QStringLiteral("/config/configdb.ini"));
    EXPECT_EQ(gs_marginpath, p + QStringLiteral("/config/margin.ini"));
}

TEST_F(MaincodeTest, BlankPathCountsAsNoApppathIni) {
    // Nothing after the sign, spaces, spaces within quotes, and a section without the key at all.
    // Each must leave the program folder in force.
    for (const char* line : {"PATH=", "PATH=   ", "PATH=\"   \"", "OTHER=/elsewhere"}) {
        SCOPED_TRACE(line);
        resetRecords();
        writeAppPath(QString::fromLatin1(line));
        expectLogin(Main());
        EXPECT_EQ(gs_apppath, m_program.path());
        EXPECT_EQ(gs_configpath, m_program.path() + QStringLiteral("/config/configdb.ini"));
        EXPECT_EQ(gs_structpath, m_program.path() + QStringLiteral("/inidb/struct.sql"));
    }
}

TEST_F(MaincodeTest, PathNamesTheDataFolderAndIsAppendedAsItStands) {
    QTemporaryDir data;
    writeConfig(data.path());
    // The value is joined without tidying: with the closing slash, the expected path has two
    // slashes before "config". The system reads these as one, so the file is still found.
    for (const QString& value : {data.path(), data.path() + QLatin1Char('/')}) {
        SCOPED_TRACE(value.toStdString());
        resetRecords();
        writeAppPath(QStringLiteral("PATH=") + value);
        expectLogin(Main());
        EXPECT_EQ(gs_apppath, value);
        EXPECT_EQ(gs_configpath, value + QStringLiteral("/config/configdb.ini"));
        EXPECT_EQ(gs_structpath, value + QStringLiteral("/inidb/struct.sql"));
        EXPECT_EQ(gs_inivaluepath, value + QStringLiteral("/inidb/inivalue.txt"));
        EXPECT_EQ(gs_marginpath, value + QStringLiteral("/config/margin.ini"));
    }
}

TEST_F(MaincodeTest, PathLongerThan199CharactersIsCut) {
    QTemporaryDir parent;
    // The rest of the 199 characters after the parent and one slash. With a parent of 20
    // characters the name gets 178, and 20 + 1 + 178 = 199.
    const int nameLength = 199 - int(parent.path().size()) - 1;
    ASSERT_GT(nameLength, 0);
    // A single folder name may have at most 255 bytes on the usual Linux file systems, so a longer
    // one could not be created.
    ASSERT_LE(nameLength, 255);
    const QString folder = parent.path() + QLatin1Char('/') + QString(nameLength, QLatin1Char('d'));
    ASSERT_EQ(folder.size(), 199);
    ASSERT_TRUE(QDir().mkpath(folder));
    // The configuration lies only in the folder of exactly 199 characters. Main can reach the
    // log-in only if the longer path in the INI file is cut at that point.
    writeConfig(folder);
    writeAppPath(QStringLiteral("PATH=") + folder + QStringLiteral("/beyond/the/buffer"));

    expectLogin(Main());
    EXPECT_EQ(gs_apppath, folder);
    EXPECT_EQ(gs_configpath, folder + QStringLiteral("/config/configdb.ini"));
}

TEST_F(MaincodeTest, PathFunctionsGiveTheValuePlusTheirPathOrTheDefault) {
    const QString ini = m_program.path() + QStringLiteral("/config/Apppath.ini");
    const QString def = QStringLiteral("default");
    // Missing file, then blank value: the default as it stands.
    for (int round = 0; round < 2; ++round) {
        // In the first round the INI file does not exist, as SetUp writes only configdb.ini. The
        // blank PATH written at the end of that round serves the second. Both times the default
        // comes back with nothing appended.
        EXPECT_EQ(uf_getapppath(ini, def), def);
        EXPECT_EQ(uf_getconfigpath(ini, def), def);
        EXPECT_EQ(uf_getinivaluepath(ini, def), def);
        EXPECT_EQ(uf_getstructpath(ini, def), def);
        EXPECT_EQ(uf_getmarginpath(ini, def), def);
        writeAppPath(QStringLiteral("PATH="));
    }
    // This folder need not exist, since only the resulting text is compared. The Thai part passes
    // through code page 874 and must come back unchanged.
    writeAppPath(QStringLiteral("PATH=/srv/ข้อมูล"));
    const QString v = QStringLiteral("/srv/ข้อมูล");
    EXPECT_EQ(uf_getapppath(ini, def), v);
    EXPECT_EQ(uf_getconfigpath(ini, def), v + QStringLiteral("/config/configdb.ini"));
    EXPECT_EQ(uf_getinivaluepath(ini, def), v + QStringLiteral("/inidb/inivalue.txt"));
    EXPECT_EQ(uf_getstructpath(ini, def), v + QStringLiteral("/inidb/struct.sql"));
    EXPECT_EQ(uf_getmarginpath(ini, def), v + QStringLiteral("/config/margin.ini"));
}

// ---- checks that end the program ------------------------------------------------------

TEST_F(MaincodeTest, MissingConfigFileNamesTheFullPathAndNeverOpensTheLogIn) {
    QFile::remove(m_program.path() + QStringLiteral("/config/configdb.ini"));
    const MainResult r = Main();
    expectRefused(
        r, QStringLiteral("ไม่พบไฟล์ ") + m_program.path() + QStringLiteral("/config/configdb.ini\nโปรดตรวจสอบอีกครั้ง.."),
        MsgStyle::OkOnly | MsgStyle::Exclamation, kAppTitle);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(MaincodeTest, UnreachableDataFolderGivesTheNetworkMessage) {
    // The parent is missing too, so nothing at this path can be opened. The value is still kept in
    // gs_apppath, as checked last.
    const QString gone = m_program.path() + QStringLiteral("/no/such/share");
    writeAppPath(QStringLiteral("PATH=") + gone);
    const MainResult r = Main();
    expectRefused(r, noServerMessage(gone), MsgStyle::OkOnly | MsgStyle::Critical, kAppTitle);
    EXPECT_EQ(gs_apppath, gone);
}

// ---- installed for the machine ---------------------------------------------------------

// The machine's configuration of a program installed under <root>/usr is <root>/etc/sumvera;
// under any other prefix, <prefix>/etc/sumvera. It names the data folder; an earlier install's
// config/Apppath.ini in the program folder is still read where the machine has none.
TEST_F(MaincodeTest, AnInstalledProgramTakesTheDataFolderFromTheMachinesConfiguration) {
    const QString root = m_program.path();
    QTemporaryDir data;
    writeConfig(data.path());
    for (const auto& [prefix, etc] :
         {std::pair{"/usr", "/etc/sumvera"}, std::pair{"/usr/local", "/usr/local/etc/sumvera"},
          std::pair{"/opt/sv", "/opt/sv/etc/sumvera"}}) {
        SCOPED_TRACE(prefix);
        resetRecords();
        // For "/usr/local" the program lies in <root>/usr/local/lib/sumvera and its configuration
        // in <root>/usr/local/etc/sumvera. For "/usr" the configuration lies beside usr, in
        // <root>/etc/sumvera.
        const QString program = root + QLatin1String(prefix) + QStringLiteral("/lib/sumvera");
        ASSERT_TRUE(QDir().mkpath(program));
        setProgramFolder(program);
        EXPECT_TRUE(installedForMachine());
        EXPECT_EQ(machineConfigFolder(), root + QLatin1String(etc));
        writeFile(root + QLatin1String(etc) + QStringLiteral("/Apppath.ini"),
                  QStringLiteral("[APPPATH]\r\nPATH=%1\r\n").arg(data.path()).toUtf8());
        expectLogin(Main());
        EXPECT_EQ(gs_apppath, data.path());
        EXPECT_EQ(gs_configpath, data.path() + QStringLiteral("/config/configdb.ini"));
        // The start must not create a config folder beside the installed program.
        EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("/config")));
    }
    // An earlier install named the data folder in the program folder.
    resetRecords();
    // The program folder is still the one under /opt/sv, the last prefix of the loop. With the
    // machine's file gone, only the copy in the program folder can name the data folder.
    QFile::remove(root + QStringLiteral("/opt/sv/etc/sumvera/Apppath.ini"));
    writeFile(root + QStringLiteral("/opt/sv/lib/sumvera/config/Apppath.ini"),
              QStringLiteral("[APPPATH]\r\nPATH=%1\r\n").arg(data.path()).toUtf8());
    expectLogin(Main());
    EXPECT_EQ(gs_apppath, data.path());
    // A build's program folder is no install: its data folder is its own.
    setProgramFolder(root);
    EXPECT_FALSE(installedForMachine());
    EXPECT_EQ(machineConfigFolder(), QString());
}

TEST_F(MaincodeTest, AnInstalledProgramStartedBeforeTheMachinesSetUpNamesTheSetUp) {
    const QString program = m_program.path() + QStringLiteral("/usr/lib/sumvera");
    // With this file present the ordinary check for configdb.ini would have nothing to complain
    // of, so the refusal must come from the machine's missing Apppath.ini.
    writeConfig(program);  // even with a company list of its own there
    setProgramFolder(program);
    const MainResult r = Main();
    EXPECT_EQ(r, MainResult::Ended);
    EXPECT_EQ(m_logins, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    const QString told = m_messages[0].prompt;
    EXPECT_TRUE(
        told.contains(QStringLiteral("ไม่พบไฟล์ ") + m_program.path() + QStringLiteral("/etc/sumvera/Apppath.ini")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("sumvera-office-setup"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("configdb.ini"))) << told.toStdString();
    EXPECT_EQ(m_messages[0].buttons, MsgStyle::OkOnly | MsgStyle::Exclamation);
}

// The files an account keeps of its own: beside a build's program, or in the account's
// settings folder once installed, where the program folder's copy gives the defaults.
TEST_F(MaincodeTest, AnAccountsOwnFilesLieInItsSettingsFolderOnceInstalled) {
    // The fixture's temporary folder is not laid out as an install, so it stands for a build:
    // files lie beside the program and there is no separate folder of defaults.
    EXPECT_EQ(accountFileFolder(), m_program.path());
    EXPECT_EQ(accountFileDefaultsFolder(), QString());
    const QString program = m_program.path() + QStringLiteral("/usr/lib/sumvera");
    setProgramFolder(program);
    const QString own = accountFileFolder();
    EXPECT_EQ(own, m_settings.path() + QStringLiteral("/Sumvera"));
    // The test never creates this folder, so it must exist by the time accountFileFolder returns.
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_EQ(accountFileDefaultsFolder(), program);
}

// Failures trapped by Main, raised here by the log-in hand-over.
TEST_F(MaincodeTest, TrappedFailuresByNumber) {
    struct Case {
        const char* name;
        std::function<void()> failure;
        bool networkMessage;
        bool errorWindow;
        QString description;
    };
    // The outcome depends on the number: 52 gives the network message, 5 is passed over and the
    // start counts as successful, and 13 opens the error window. An exception that carries no
    // number is reported like 13, with its own text.
    const Case cases[] = {
        {"52 network", [] { throw SvError(52, QStringLiteral("Bad file name or number")); }, true, false, QString()},
        {"5 goes on", [] { throw SvError(5, QStringLiteral("Invalid procedure call")); }, false, false, QString()},
        {"13 reported", [] { throw SvError(13, QStringLiteral("Type mismatch")); }, false, true,
         QStringLiteral("Type mismatch")},
        {"other exception reported", [] { throw std::runtime_error("out of disk"); }, false, true,
         QStringLiteral("out of disk")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetRecords();
        m_loginFailure = c.failure;
        const MainResult r = Main();
        // Shows that the failure did come from the log-in and not from an earlier step of the
        // start.
        EXPECT_EQ(m_logins, 1);
        if (c.networkMessage) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0].prompt, noServerMessage(m_program.path()));
            EXPECT_EQ(m_messages[0].buttons, MsgStyle::Critical);
        } else {
            EXPECT_TRUE(m_messages.empty());
        }
        if (c.errorWindow) {
            ASSERT_EQ(m_errors.size(), 1u);
            EXPECT_EQ(m_errors[0].first, QStringLiteral("Main()"));
            EXPECT_EQ(m_errors[0].second, c.description);
        } else {
            EXPECT_TRUE(m_errors.empty());
        }
        // A failure that shows neither a message nor the error window is one the start passes
        // over: the result is then ShownLogin and no end is requested.
        const bool goesOn = !c.networkMessage && !c.errorWindow;
        EXPECT_EQ(r, goesOn ? MainResult::ShownLogin : MainResult::Ended);
        EXPECT_EQ(m_endCodes.empty(), goesOn);
    }
}

// ---- start values --------------------------------------------------------------

TEST_F(MaincodeTest, HaveSelectFormTypeOnlyForExactlyOne) {
    // The value is compared as it stands: no trimming, no reading as a number ("01") or as a truth
    // word. A missing setting and a saved empty one are separate cases.
    const std::pair<std::optional<QString>, bool> cases[] = {
        {QStringLiteral("1"), true},     {QStringLiteral("0"), false},
        {std::nullopt, false},           {QStringLiteral("01"), false},
        {QStringLiteral("true"), false}, {QStringLiteral(" 1"), false},
        {QStringLiteral("1 "), false},   {QString(), false},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value ? ("\"" + value->toStdString() + "\"") : std::string("missing"));
        resetRecords();
        if (value)
            SaveSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("HaveSelectFormType"), *value);
        else
            DeleteSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("HaveSelectFormType"));
        // Starts from the opposite value, so the check passes only if Main sets the flag itself,
        // also when the answer is false.
        gbHaveSelectFormType = !expected;
        expectLogin(Main());
        EXPECT_EQ(gbHaveSelectFormType, expected);
    }
}

TEST_F(MaincodeTest, EachRunResetsTheStartValues) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Each value set here differs from the one expected after the start, so a value Main
        // failed to reset would show.
        gd_defaultdate = QDate(2001, 2, 3);
        gbGlRealTime = true;
        gobjKeelwork().setLanguage(kLangEnglish);
        gobjKeelwork().setBoundsystem(1);
        setLoggedInUser(QStringLiteral("ADMIN"));  // the user a log-out leaves
        resetRecords();
        expectLogin(Main());  // the second run passes the guard this process holds
        EXPECT_EQ(loggedInUser(), QString());
        EXPECT_EQ(gd_defaultdate, QDate::currentDate());
        EXPECT_FALSE(gbGlRealTime);
        EXPECT_EQ(gobjKeelwork().Language(), kLangThai);
        EXPECT_EQ(gobjKeelwork().Boundsystem(), 0);
    }
}

// Run by SettingsWrittenInTheBackgroundOutliveTheProgram in a child process: saves many
// values and leaves at once.
TEST(SettingsWriterChild, SavesAndLeaves) {
    // In an ordinary run the variable is not set and the test is skipped. The parent test sets it
    // to the folder the values must arrive in.
    const QString folder = qEnvironmentVariable("SUMVERA_TEST_SETTINGS_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "helper process of SettingsWrittenInTheBackgroundOutliveTheProgram";
    ensureApp();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QList<SettingValue> values;
    for (int i = 0; i < 3000; ++i)
        values << SettingValue{QStringLiteral("Search"), QStringLiteral("Width%1").arg(i), QString::number(i)};
    // No read follows, since a read would wait for the write. The process goes on to its end with
    // the write possibly still under way.
    SaveSettings(kAppTitle, values);
}

TEST_F(MaincodeTest, SettingsWrittenInTheBackgroundOutliveTheProgram) {
    QTemporaryDir folder;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SUMVERA_TEST_SETTINGS_DIR"), folder.path());
    child.setProcessEnvironment(env);
    // /proc/self/exe leads to the running test program, so the child is the same executable,
    // limited by the filter to the helper test.
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                {QStringLiteral("--gtest_filter=SettingsWriterChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().constData();
    // Opens the file directly, because the child wrote to its own folder and not to the one this
    // process's settings point to.
    QSettings written(folder.path() + QStringLiteral("/Sumvera/") + kAppTitle + QStringLiteral(".conf"),
                      QSettings::NativeFormat);
    // The last of the 3000 values (0 to 2999): finding it shows that the write was not cut short.
    EXPECT_EQ(written.value(QStringLiteral("Search/Width2999")).toString(), QStringLiteral("2999"));
}

// ---- second instance ---------------------------------------------------------------

// Run by SecondInstanceIsRefused in a child process: holds the guard until stdin closes.
TEST(SingleInstanceChild, HoldsTheGuard) {
    if (qEnvironmentVariableIsEmpty("SUMVERA_TEST_HOLD_GUARD"))
        GTEST_SKIP() << "helper process of SecondInstanceIsRefused";
    ensureApp();
    // The first call takes the guard, which this process then holds until it ends.
    ASSERT_FALSE(appPrevinstance());
    // Tells the parent that the guard is held. Output to a pipe is buffered, so without the flush
    // the line would stay here while the parent waits.
    std::printf("LOCKED\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
}

TEST_F(MaincodeTest, SecondInstanceIsRefused) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SUMVERA_TEST_HOLD_GUARD"), QStringLiteral("1"));
    // Both processes must use the same lock folder, or they would never meet.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_lockFolder.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                {QStringLiteral("--gtest_filter=SingleInstanceChild.*")});
    ASSERT_TRUE(child.waitForStarted(10000));
    // The test framework prints lines of its own first and output may arrive in pieces, so it is
    // gathered until the word appears or nothing comes for 20 seconds.
    QByteArray out;
    while (!out.contains("LOCKED") && child.waitForReadyRead(20000)) out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("LOCKED")) << out.constData();

    expectRefused(Main(), kRunning, MsgStyle::OkOnly | MsgStyle::Information, kAppTitle);
    EXPECT_EQ(child.state(), QProcess::Running) << "the running copy is unaffected";

    // The lock of a copy that died does not block the next start.
    child.kill();
    // Waits until the process is really gone, because the system gives up its hold on the lock
    // only then. The next start must succeed although nothing was tidied up.
    ASSERT_TRUE(child.waitForFinished(10000));
    resetRecords();
    expectLogin(Main());
}

// A lock file a copy of the program left behind (one that ended while it wrote it, or any
// other text) never keeps the next start out: the lock is the running copy's hold on it.
TEST_F(MaincodeTest, ALockFileNoRunningCopyHoldsNeverKeepsTheStartOut) {
    for (const QByteArray& left : {QByteArray(), QByteArrayLiteral("not a lock\n")}) {
        SCOPED_TRACE(left.toStdString());
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        // The path is asked for after the variable was changed, so the file lands in this round's
        // folder, where Main will look.
        writeFile(singleInstanceLockpath(), left);
        resetRecords();
        expectLogin(Main());
        EXPECT_TRUE(singleInstanceLockpath().startsWith(runtime.path() + QLatin1Char('/')));
    }
}

TEST_F(MaincodeTest, RunningProgramDoesNotCountAsAnotherCopy) {
    // Asked twice because the first call takes the guard: the second, and Main after it, must
    // recognise the hold as this process's own.
    EXPECT_FALSE(appPrevinstance());
    EXPECT_FALSE(appPrevinstance());
    expectLogin(Main());
    EXPECT_TRUE(QFileInfo::exists(singleInstanceLockpath()));
    EXPECT_TRUE(singleInstanceLockpath().startsWith(m_lockFolder.path() + QLatin1Char('/')));
}

}  // namespace
