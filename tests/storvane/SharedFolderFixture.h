#pragma once
// The README's group-shared data folder for tests that run the programs as real accounts: two
// throw-away accounts of one group (and a third outside it where asked), each keeping the usual
// umask, a data folder shared as the README tells (2770), the programs they run copied where
// they may run them. The accounts and their group are made for the test and removed after;
// that needs root, which CI has: elsewhere the tests are skipped. The including test names the
// company tool and the accounts' helper (SUMVERA_MKCOMPANY, SUMVERA_ACCOUNT_HELPER).
#include "storvane/CompanyTestSupport.h"
#include "storvane/cMkCompany.h"
#include "support/FileRights.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <grp.h>
#include <ostream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sharedfolders {

using namespace mgrtest;

inline const QString kAdminPassword = QStringLiteral("รหัส 1");

// Runs the program to its end; its exit code (-1 when it did not run), what it printed.
inline int runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                      QString* out = nullptr, QString* err = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        if (err) *err = p.errorString();
        return -1;
    }
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (err) *err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return p.exitCode();
}

inline int runProgram(const QString& program, const QStringList& args) {
    return runProgram(program, args, QProcessEnvironment::systemEnvironment());
}

// Makes or changes an account or a group (useradd, groupadd, ...); empty when done, else what
// the program said. Tests beside each other make accounts at the same moment, and the tools
// refuse while another holds the account files' lock, so such a refusal is tried again.
inline QString changeAccounts(const QString& program, const QStringList& args) {
    QString err;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int code = runProgram(program, args, QProcessEnvironment::systemEnvironment(), nullptr, &err);
        if (code == 0) return QString();
        if (!err.contains(QLatin1String("lock"), Qt::CaseInsensitive)) break;
        ::usleep(250 * 1000);
    }
    return program + QStringLiteral(" failed: ") + err;
}

struct Stat {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    bool operator==(const Stat&) const = default;
};

inline void PrintTo(const Stat& s, std::ostream* os) {
    *os << "owner " << s.uid << ", group " << s.gid << ", mode " << std::oct << s.mode << std::dec;
}

inline Stat statOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
}

// Two throw-away accounts, each with a group of its own and both in a third, the office's
// group, and a data folder shared as the README tells: the office's group, set-group-id,
// 2770. The programs the accounts run are copied where they may run them.
class SharedFolder {
public:
    // Empty when made; else why not.
    QString make() {
        if (!m_root.isValid()) return QStringLiteral("no scratch folder in ") + reachableTempFolder();
        static int made = 0;
        // A process number is used again, and a killed test leaves its accounts behind: two
        // letters of chance beside it. The names stay as short as a process number alone gave
        // (the tests' voucher numbers carry them).
        const QString tag =
            QString::number(::getpid(), 36) + u'x' + QString::number(++made) +
            QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(36 * 36), 2, 36, QLatin1Char('0'));
        group = QStringLiteral("svg") + tag;
        if (const QString why = changeAccounts(QStringLiteral("groupadd"), {group}); !why.isEmpty()) return why;
        m_group = true;
        if (::chmod(QFile::encodeName(m_root.path()).constData(), 0755) != 0) return QStringLiteral("chmod failed");
        for (const char* who : {"sva", "svb"}) {
            const QString name = QString::fromLatin1(who) + tag;
            if (const QString why = addAccount(name, {QStringLiteral("-G"), group}); !why.isEmpty()) return why;
        }
        const struct group* g = ::getgrnam(group.toLocal8Bit().constData());
        if (!g) return QStringLiteral("no group ") + group;
        gid = g->gr_gid;

        const QString bin = m_root.filePath(QStringLiteral("bin"));
        if (!QDir().mkpath(bin)) return QStringLiteral("no bin folder");
        for (const auto& [name, from] : {std::pair{"sumvera-mkcompany", SUMVERA_MKCOMPANY},
                                         std::pair{"shared-folder-account", SUMVERA_ACCOUNT_HELPER}}) {
            const QString to = QDir(bin).filePath(QLatin1String(name));
            if (!QFile::copy(QString::fromUtf8(from), to) || ::chmod(QFile::encodeName(to).constData(), 0755) != 0)
                return QStringLiteral("cannot copy ") + QLatin1String(name);
        }
        mkcompany = QDir(bin).filePath(QStringLiteral("sumvera-mkcompany"));
        helper = QDir(bin).filePath(QStringLiteral("shared-folder-account"));

        // chgrp GROUP folder; chmod 2770 folder
        data = m_root.filePath(QStringLiteral("data"));
        const QByteArray folder = QFile::encodeName(data);
        if (::mkdir(folder.constData(), 0755) != 0 || ::chown(folder.constData(), 0, gid) != 0 ||
            ::chmod(folder.constData(), 02770) != 0)
            return QStringLiteral("cannot make the data folder");
        return QString();
    }

    ~SharedFolder() {
        // runuser leaves its child going when it is killed itself: every process of the
        // throw-away accounts ends first (userdel also refuses an account that still runs one).
        for (const QString& user : std::as_const(m_users)) killProcessesOf(user);
        for (QProcess* p : std::as_const(m_in)) {
            p->kill();
            p->waitForFinished();
            delete p;
        }
        for (const QString& user : std::as_const(m_users)) changeAccounts(QStringLiteral("userdel"), {user});
        // userdel keeps an account's own group where a test gave it another member.
        for (const QString& user : std::as_const(m_users))
            if (::getgrnam(user.toLocal8Bit().constData())) changeAccounts(QStringLiteral("groupdel"), {user});
        if (m_group) changeAccounts(QStringLiteral("groupdel"), {group});
    }

    // Another program copied where the accounts may run it; its path there, empty when it
    // could not be.
    QString addProgram(const QString& name, const QString& from) const {
        const QString to = QDir(m_root.filePath(QStringLiteral("bin"))).filePath(name);
        if (!QFile::copy(from, to) || ::chmod(QFile::encodeName(to).constData(), 0755) != 0) return QString();
        return to;
    }

#ifdef SUMVERA_KILLED_WORKSTATION
    // The killed-workstation program where the accounts may run it; empty when it could not be
    // copied there.
    QString addKilledWorkstation() const {
        return addProgram(QStringLiteral("killed-workstation"), QStringLiteral(SUMVERA_KILLED_WORKSTATION));
    }
#endif

    // A third account with a group of its own and not in the office's; empty when it cannot
    // be made.
    QString addOutsider() {
        const QString name = QStringLiteral("svc") + group.mid(3);
        return addAccount(name).isEmpty() ? name : QString();
    }

    QString accountA() const { return m_users.value(0); }
    QString accountB() const { return m_users.value(1); }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SUMVERA_ADMIN_PASSWORD"), kAdminPassword);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.remove(QStringLiteral("PGPASSWORD"));
        env.remove(QStringLiteral("PGPASSFILE"));
        return env;
    }

    // The umask the accounts run under: the usual one unless a test sets another.
    QString umask = QStringLiteral("022");

    // The program run as the account under the umask.
    QStringList asAccount(const QString& account, const QString& program, const QStringList& args) const {
        return QStringList{QStringLiteral("-u"),
                           account,
                           QStringLiteral("--"),
                           QStringLiteral("/bin/sh"),
                           QStringLiteral("-c"),
                           QStringLiteral("umask %1 && exec \"$0\" \"$@\"").arg(umask),
                           program} +
               args;
    }

    int runAs(const QString& account, const QString& program, const QStringList& args, QString* out = nullptr,
              QString* err = nullptr, QProcessEnvironment env = {}) const {
        if (env.isEmpty()) env = environment();
        env.insert(QStringLiteral("HOME"), home(account));
        return runProgram(QStringLiteral("runuser"), asAccount(account, program, args), env, out, err);
    }
    QString home(const QString& account) const { return m_homes.value(account); }

    // The company tool run as the account; the new group in *out, or why not in *err.
    int makeCompany(const QString& account, const QString& company, QString* out, QString* err,
                    const QStringList& more = {}, const QProcessEnvironment& env = {}) const {
        return runAs(account, mkcompany,
                     QStringList{QStringLiteral("--data"), data, QStringLiteral("--company"), company,
                                 QStringLiteral("--admin-user"), QStringLiteral("ADMIN")} +
                         more,
                     out, err, env);
    }

    // The account logs in to the group and stays in until leave(); what the log-in printed
    // ("IN" when in).
    QString logIn(const QString& account, const QString& groupId, QProcess** in = nullptr) {
        QProcess* p = startHelper(account, {QStringLiteral("login"), data, groupId, QStringLiteral("ADMIN")});
        if (in) *in = p;
        QByteArray said;
        while (!said.contains('\n') && p->state() != QProcess::NotRunning && p->waitForReadyRead(60000))
            said += p->readAllStandardOutput();
        if (!said.contains('\n')) {
            p->waitForFinished(5000);
            said += p->readAllStandardOutput();
        }
        return QString::fromUtf8(said).trimmed();
    }
    // Logs in and leaves at once.
    QString logInAndLeave(const QString& account, const QString& groupId) {
        QProcess* p = nullptr;
        const QString said = logIn(account, groupId, &p);
        leave(p);
        return said;
    }
    // The account holds the company alone as a restore does, and gives it up at once: what
    // the hold printed ("HELD" when held).
    QString hold(const QString& account, const QString& groupId) const {
        QString out, err;
        runAs(account, helper, {QStringLiteral("hold"), data, groupId, QStringLiteral("ADMIN")}, &out, &err);
        return out.isEmpty() ? err : out;
    }
    // The account's writer on the company (the helper's "write"), started and ready; nullptr
    // when it did not start.
    QProcess* writer(const QString& account, const QString& groupId, const QString& name) {
        QProcess* p = startHelper(account, {QStringLiteral("write"), data, groupId, QStringLiteral("ADMIN"), name});
        return answer(p) == QStringLiteral("READY") ? p : nullptr;
    }
    // The next line the program prints (empty when it ends first); with `command`, after
    // giving it that line.
    static QString answer(QProcess* p, const char* command = nullptr) {
        if (command) {
            p->write(QByteArray(command) + '\n');
            p->waitForBytesWritten(10000);
        }
        while (!p->canReadLine() && p->state() != QProcess::NotRunning && p->waitForReadyRead(60000)) {}
        return QString::fromUtf8(p->readLine()).trimmed();
    }
    // The account's writer started on the company, asked for one save and left: what it said
    // of it ("DONE"), or why it could not open the company; told too where it then did not end
    // by itself.
    QString saveOnce(const QString& account, const QString& groupId) {
        QProcess* p = startHelper(
            account, {QStringLiteral("write"), data, groupId, QStringLiteral("ADMIN"), QStringLiteral("A")});
        QString said = answer(p);
        if (said != QStringLiteral("READY")) {
            p->waitForFinished(30000);
            return said + QString::fromUtf8(p->readAllStandardOutput());
        }
        said = answer(p, "turn");
        return leave(p) ? said : said + QStringLiteral(" (the writer did not end by itself)");
    }
    // Ends the program's input: whether it then ended of itself (no signal) with 0.
    static bool leave(QProcess* p) {
        p->closeWriteChannel();
        return p->waitForFinished(30000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    }
    // The account's program writing lies on the writers' board named (the helper's "lie"),
    // started and writing; nullptr when it cannot.
    QProcess* liar(const QString& account, const QString& board) {
        QProcess* p = startHelper(account, {QStringLiteral("lie"), board});
        return answer(p) == QStringLiteral("LYING") ? p : nullptr;
    }

    // The program folder as an installation leaves it, naming the data folder.
    QString programFolder() const {
        const QString program = QFileInfo(data).absolutePath() + QStringLiteral("/program");
        QFile ini(program + QStringLiteral("/config/Apppath.ini"));
        if (!QDir().mkpath(program + QStringLiteral("/config")) || !ini.open(QIODevice::WriteOnly)) return QString();
        ini.write("[APPPATH]\r\nPATH=" + QFile::encodeName(data) + "\r\n");
        ini.close();
        return ::chmod(QFile::encodeName(ini.fileName()).constData(), 0644) == 0 ? program : QString();
    }

    // Every folder and file under the data folder that is not as the shared folder asks
    // (folders 2770, those whose names only their owners may remove 3770, files 0660, all of
    // the office's group), but those named.
    QStringList notShared(const QStringList& except = {}) const {
        QStringList wrong;
        QDirIterator it(data, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(data).relativeFilePath(path);
            if (except.contains(name)) continue;
            const Stat s = statOf(path);
            const bool ownersNames = name == QLatin1String("FormPrint") || name == QLatin1String("Errlog");
            const mode_t want = it.fileInfo().isDir() ? (ownersNames ? 03770 : 02770) : 0660;
            if (s.mode != want || s.gid != gid)
                wrong << QStringLiteral("%1: %2 %3").arg(name).arg(s.mode, 4, 8, QLatin1Char('0')).arg(s.gid);
        }
        wrong.sort();
        return wrong;
    }

    // A program run as the account, left running until it ends or the folder goes.
    QProcess* start(const QString& account, const QString& program, const QStringList& args) {
        auto* p = new QProcess;
        m_in << p;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("HOME"), home(account));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral("runuser"), asAccount(account, program, args));
        return p;
    }

    // A file of the account's own, its alone (0600), in its home.
    QString ownFile(const QString& account, const QString& name, const QByteArray& bytes) const {
        const QString path = home(account) + u'/' + name;
        return runAs(account, QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("umask 077 && printf %s \"$1\" > \"$2\""),
                      QStringLiteral("sh"), QString::fromUtf8(bytes), path}) == 0
                   ? path
                   : QString();
    }

    QString group;
    gid_t gid = 0;
    QString data;
    QString mkcompany;
    QString helper;

private:
    // Kills every process whose real owner is the account.
    static void killProcessesOf(const QString& account) {
        const struct passwd* pw = ::getpwnam(account.toLocal8Bit().constData());
        if (!pw) return;
        const QString uid = QString::number(pw->pw_uid);
        for (int round = 0; round < 50; ++round) {
            bool any = false;
            const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString& pid : pids) {
                bool isPid = false;
                const int n = pid.toInt(&isPid);
                if (!isPid) continue;
                QFile status(QStringLiteral("/proc/%1/status").arg(pid));
                if (!status.open(QIODevice::ReadOnly)) continue;
                for (const QByteArray& line : status.readAll().split('\n')) {
                    if (!line.startsWith("Uid:")) continue;
                    const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
                    if (!ids.isEmpty() && QString::fromLatin1(ids.first()) == uid && ::kill(n, SIGKILL) == 0)
                        any = true;
                    break;
                }
            }
            if (!any) return;
            ::usleep(20 * 1000);
        }
    }

    // A throw-away account with a group of its own (and `groups`) and a home of its own, its
    // alone (0700); empty when made, else why not.
    QString addAccount(const QString& name, const QStringList& groups = {}) {
        const QString home = m_root.filePath(QStringLiteral("home-") + name);
        if (const QString why = changeAccounts(QStringLiteral("useradd"),
                                               QStringList{QStringLiteral("-M"), QStringLiteral("-U")} + groups +
                                                   QStringList{QStringLiteral("-d"), home, QStringLiteral("-s"),
                                                               QStringLiteral("/usr/sbin/nologin"), name});
            !why.isEmpty())
            return why;
        m_users << name;
        const struct passwd* pw = ::getpwnam(name.toLocal8Bit().constData());
        const QByteArray h = QFile::encodeName(home);
        if (!pw || ::mkdir(h.constData(), 0700) != 0 || ::chown(h.constData(), pw->pw_uid, pw->pw_gid) != 0)
            return QStringLiteral("cannot make the home of ") + name;
        m_homes.insert(name, home);
        return QString();
    }

    // The helper run as the account, left running until the folder goes.
    QProcess* startHelper(const QString& account, const QStringList& args) { return start(account, helper, args); }

    QTemporaryDir m_root{reachableTempFolder() + QStringLiteral("/sumvera-shared-XXXXXX")};
    bool m_group = false;
    QStringList m_users;
    QHash<QString, QString> m_homes;
    QList<QProcess*> m_in;
};

// A test with the shared folder made. Root makes the accounts; without it the test is
// skipped, save in CI.
template <class Base>
class WithSharedFolder : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
        if (::geteuid() != 0) {
            if (qEnvironmentVariableIsEmpty("CI")) GTEST_SKIP() << "needs root";
            FAIL() << "the two-account tests run as root in CI";
        }
        const QString why = folder.make();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }

    SharedFolder folder;
};

// The account's own data folder in its home (0755), its path in *data; with `passable`, its
// home's rights let another account pass to it and read there.
inline void makeOwnDataFolder(const SharedFolder& folder, const QString& account, bool passable, QString* data) {
    *data = folder.home(account) + QStringLiteral("/data");
    ASSERT_EQ(
        folder.runAs(account, QStringLiteral("/bin/mkdir"), {QStringLiteral("-m"), QStringLiteral("0755"), *data}), 0);
    if (passable) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder.home(account)).constData(), 0755), 0);
    }
}

// The company "บริษัท ก จำกัด" (its administrator ADMIN) made by the account in the data folder.
inline void makeCompanyIn(const SharedFolder& folder, const QString& account, const QString& data) {
    QString out, err;
    ASSERT_EQ(folder.runAs(account, folder.mkcompany,
                           {QStringLiteral("--data"), data, QStringLiteral("--company"), QStringLiteral("บริษัท ก จำกัด"),
                            QStringLiteral("--admin-user"), QStringLiteral("ADMIN")},
                           &out, &err),
              cMkCompany::Done)
        << err.toStdString();
}

// The first company of the data folder filled by the account's helper program ("fill").
inline void fillCompany(const SharedFolder& folder, const QString& account, const QString& helper,
                        const QString& data) {
    QString out, err;
    ASSERT_EQ(folder.runAs(account, helper, {QStringLiteral("fill"), data, QStringLiteral("SDB1"), QStringLiteral("1")},
                           &out, &err),
              0)
        << out.toStdString() << err.toStdString();
}

// What a writer was told of its saves ("turns"): those told as saved, and how many were refused.
struct Told {
    QStringList saved;
    int refused = 0;
    QString why;
};

inline Told toldOf(QProcess* writer) {
    Told t;
    const QString told = SharedFolder::answer(writer);
    const QString refused = SharedFolder::answer(writer);
    t.saved = told.mid(4).split(u' ', Qt::SkipEmptyParts);
    t.refused = refused.section(u' ', 1, 1).toInt();
    t.why = refused.section(u' ', 2);
    return t;
}

// The company "บริษัท ก จำกัด" of the account, in a data folder of its own that another
// account may pass (its path in *data), filled by the account's helper program; the company
// file's path.
inline void makeFilledCompanyOfOwn(const SharedFolder& folder, const QString& account, const QString& helper,
                                   QString* data, QString* file) {
    ASSERT_NO_FATAL_FAILURE(makeOwnDataFolder(folder, account, true, data));
    ASSERT_NO_FATAL_FAILURE(makeCompanyIn(folder, account, *data));
    ASSERT_NO_FATAL_FAILURE(fillCompany(folder, account, helper, *data));
    *file = QDir(*data).filePath(QStringLiteral("data/SDB1.db"));
}

// What a workstation of the killed-workstation helper said of its saves, from its lines: those
// told as saved ("TOLD n"), how many were refused and the first refusal ("REFUSED n why" at
// its end, or "REFUSED why" where the company would not open).
inline Told toldIn(const QStringList& lines) {
    Told t;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("TOLD "))) t.saved << line.mid(5);
        if (!line.startsWith(QStringLiteral("REFUSED "))) continue;
        const QString count = line.section(u' ', 1, 1);
        if (!count.isEmpty() && count.front().isDigit()) {
            if (count.toInt() == 0) continue;
            t.refused = count.toInt();
            t.why = line.section(u' ', 2);
        } else {
            t.refused = 1;
            t.why = line.mid(8);
        }
    }
    return t;
}

// The journal vouchers the company file holds, by their numbers, read as SQLite itself reads it.
inline QSet<QString> journalVouchersIn(const QString& file) {
    QSet<QString> saved;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vouchers"));
        db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?vfs=unix"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT docno FROM tb_gl_trans WHERE bookid = 'JV'")))
            << q.lastError().text().toStdString();
        while (q.next()) saved.insert(q.value(0).toString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("vouchers"));
    return saved;
}

// How many of the vouchers a workstation was told it saved (NAME-1, NAME-2 ...) are not among
// those saved.
inline int missingOf(const QSet<QString>& saved, const QString& name, const Told& told) {
    int missing = 0;
    for (const QString& n : told.saved) missing += saved.contains(name + u'-' + n) ? 0 : 1;
    return missing;
}

// Shell text run as root (none: nothing run), its arguments $1 ... after it; whether it ended
// with 0.
inline bool shellAsRoot(const QString& text, const QStringList& arguments) {
    return text.isEmpty() || runProgram(QStringLiteral("/bin/sh"),
                                        QStringList{QStringLiteral("-c"), text, QStringLiteral("sh")} + arguments) == 0;
}

// Every save each writer was told was saved is in the company, and the company is whole.
inline void expectEveryToldSaveKept(const QString& file, const QHash<QString, Told>& told) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kept"));
    // Read as SQLite itself reads it, through the system's file layer: the program's own layer,
    // which an earlier test of the process put under each of its connections, keeps another
    // account (this one, root) from a company in its log in its owner's folder.
    db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?vfs=unix"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        // The table the writers wrote, checked whole (the company's other tables sort in Thai,
        // which this plain connection lacks).
        const bool checked = q.exec(QStringLiteral("PRAGMA integrity_check(tb_turns)")) && q.next();
        EXPECT_TRUE(checked) << q.lastError().text().toStdString();
        if (checked) {
            EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
        }
        for (auto it = told.begin(); it != told.end(); ++it) {
            QSet<QString> there;
            const bool read = q.exec(QStringLiteral("SELECT who FROM tb_turns WHERE who LIKE '%1:%'").arg(it.key()));
            EXPECT_TRUE(read) << q.lastError().text().toStdString();
            while (q.next()) there.insert(q.value(0).toString().section(u':', 1));
            int missing = 0;
            for (const QString& n : it.value().saved) missing += there.contains(n) ? 0 : 1;
            EXPECT_EQ(missing, 0) << it.key().toStdString() << ": of " << it.value().saved.size()
                                  << " saves told as saved";
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("kept"));
}

}  // namespace sharedfolders
