// The README's group-shared data folder used by two real accounts of one group: the
// company tool and a log-in run as each account, each keeping the usual umask (022).
// The accounts and their group are made for the test and removed after; that needs root,
// which CI has: elsewhere the tests are skipped.
#include "core/Profile.h"
#include "core/mForm.h"
#include "db/SqliteWriters.h"
#include "formprint/DefaultTemplates.h"
#include "storvane/CompanyTestSupport.h"
#include "storvane/SharedFolderFixture.h"
#include "storvane/cCompanyDatabase.h"
#include "storvane/cMkCompany.h"
#include "support/FileRights.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <grp.h>
#include <memory>
#include <ostream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace sharedfolders;

namespace {

using SharedFolderAccounts = WithSharedFolder<::testing::Test>;

QStringList markFiles(const QString& lockFolder) {
    return QDir(lockFolder).entryList({QStringLiteral("*.mark")}, QDir::Files);
}

// Account A makes the first company and logs in; B logs in while A is in and after A has
// left, adds a print form and a company; then A, not root, adds another company and logs in
// to B's. What the programs made in the folder all along is the group's as the folder asks.
TEST_F(SharedFolderAccounts, ASecondAccountOfTheGroupUsesTheFolderAfterTheFirst) {
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    ASSERT_EQ(out, QStringLiteral("SDB1"));

    QProcess* inA = nullptr;
    ASSERT_EQ(folder.logIn(a, QStringLiteral("SDB1"), &inA), QStringLiteral("IN"));
    QProcess* inB = nullptr;
    EXPECT_EQ(folder.logIn(b, QStringLiteral("SDB1"), &inB), QStringLiteral("IN"));
    const QString lockFolder = QDir(folder.data).filePath(QStringLiteral("data/SDB1.db.inuse"));
    EXPECT_EQ(markFiles(lockFolder).size(), 2);
    EXPECT_EQ(folder.notShared().join(u'\n').toStdString(), "");
    EXPECT_TRUE(SharedFolder::leave(inA));
    EXPECT_TRUE(SharedFolder::leave(inB));
    EXPECT_EQ(folder.logInAndLeave(b, QStringLiteral("SDB1")), QStringLiteral("IN"));
    EXPECT_TRUE(markFiles(lockFolder).isEmpty());

    // B adds a print form, and a company whose print forms fill in the one the folder lacks.
    const QStringList forms = formprint::defaultTemplateNames();
    ASSERT_GE(forms.size(), 2);
    const QDir formFolder(QDir(folder.data).filePath(QStringLiteral("FormPrint")));
    ASSERT_TRUE(QFile::remove(formFolder.filePath(forms[0])));
    EXPECT_EQ(folder.runAs(b, QStringLiteral("/bin/cp"),
                           {formFolder.filePath(forms[1]), formFolder.filePath(QStringLiteral("B-OWN.") + forms[1])}),
              0);
    EXPECT_EQ(folder.makeCompany(b, QStringLiteral("บริษัท ข จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("SDB2"));
    EXPECT_TRUE(QFileInfo::exists(formFolder.filePath(forms[0])));

    // The first account, not root, still adds a company, and enters the second one's.
    EXPECT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ค จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("SDB3"));
    EXPECT_EQ(folder.logInAndLeave(a, QStringLiteral("SDB2")), QStringLiteral("IN"));
    EXPECT_EQ(folder.logInAndLeave(b, QStringLiteral("SDB3")), QStringLiteral("IN"));

    EXPECT_EQ(cCompanyDatabase(folder.data).groups().size(), 3);
    // A file the account copied itself keeps what its umask gave it.
    EXPECT_EQ(folder.notShared({QStringLiteral("FormPrint/B-OWN.") + forms[1]}).join(u'\n').toStdString(), "");
}

// Links the second account planted in the folders the group shares (the company's lock
// folder, the print forms) to the first account's password file: the first account's log-in
// and company creation give the group its rights on their own files only, and the password
// file keeps its mode.
TEST_F(SharedFolderAccounts, LinksAnotherAccountPlantedLeaveThePasswordFileAlone) {
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    ASSERT_EQ(folder.logInAndLeave(a, QStringLiteral("SDB1")), QStringLiteral("IN"));
    const QString secret = folder.home(a) + QStringLiteral("/.pgpass");
    ASSERT_EQ(folder.runAs(a, QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("umask 077 && echo \"$1\" > \"$HOME/.pgpass\""),
                            QStringLiteral("sh"), QStringLiteral("dbserver:5432:*:sumvera:change-me")}),
              0);
    const Stat before = statOf(secret);
    ASSERT_EQ(before.mode, mode_t(0600));
    const QStringList planted{QStringLiteral("data/SDB1.db.inuse/zz1"), QStringLiteral("FormPrint/zz3")};
    for (const QString& at : planted)
        ASSERT_EQ(
            folder.runAs(b, QStringLiteral("/bin/ln"), {QStringLiteral("-s"), secret, QDir(folder.data).filePath(at)}),
            0);

    EXPECT_EQ(folder.logInAndLeave(a, QStringLiteral("SDB1")), QStringLiteral("IN"));
    EXPECT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ข จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    EXPECT_EQ(statOf(secret), before);
    for (const QString& at : planted) EXPECT_TRUE(QFileInfo(QDir(folder.data).filePath(at)).isSymLink());
    EXPECT_EQ(folder.notShared(planted).join(u'\n').toStdString(), "");
}

// Writers of two accounts of the group wait for an SQLite company's write lock on one board
// and take it in the order they came: the board has the company file's group and rights
// whichever account made it, the holder sees the other account's writer waiting, and the
// board goes once the last of them has left.
TEST_F(SharedFolderAccounts, WritersOfTwoAccountsTakeTheLockInTheOrderTheyCame) {
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QString file = QDir(folder.data).filePath(QStringLiteral("data/SDB1.db"));
    const std::string board = sqlitewriters::boardPath(QFile::encodeName(file).toStdString());
    const Stat company = statOf(file);
    ASSERT_EQ(company.gid, folder.gid);

    QProcess* holder = folder.writer(a, QStringLiteral("SDB1"), QStringLiteral("A1"));
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(SharedFolder::answer(holder, "hold"), QStringLiteral("HOLDING"));
    const struct passwd* pa = ::getpwnam(a.toLocal8Bit().constData());
    ASSERT_NE(pa, nullptr);
    EXPECT_EQ(statOf(QString::fromStdString(board)), (Stat{pa->pw_uid, folder.gid, mode_t(company.mode & 0666)}));

    // B's writer comes first, then A's and B's second ones, each once the one before waits.
    std::vector<QProcess*> waiting;
    for (const auto& [account, name] : {std::pair{b, "B1"}, std::pair{a, "A2"}, std::pair{b, "B2"}}) {
        QProcess* w = folder.writer(account, QStringLiteral("SDB1"), QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        w->write("turn\n");
        w->waitForBytesWritten(10000);
        waiting.push_back(w);
        // The next comes once this one waits in the queue (a minute at most).
        const QString queued = QStringLiteral("QUEUED %1").arg(waiting.size());
        bool seen = false;
        for (int i = 0; i < 2400 && !seen; ++i) {
            seen = SharedFolder::answer(holder, "queued") == queued;
            if (!seen) QThread::msleep(25);
        }
        EXPECT_TRUE(seen) << "the holder does not see " << name << " waiting behind the others";
    }
    EXPECT_EQ(SharedFolder::answer(holder, "commit"), QStringLiteral("DONE"));
    for (QProcess* w : waiting) EXPECT_EQ(SharedFolder::answer(w), QStringLiteral("DONE"));
    // The board's maker leaves last.
    for (QProcess* w : waiting) EXPECT_TRUE(SharedFolder::leave(w));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(board)));
    EXPECT_TRUE(SharedFolder::leave(holder));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(board)));

    QStringList turns;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("turns"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT who FROM tb_turns ORDER BY n")));
        while (q.next()) turns << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("turns"));
    EXPECT_EQ(turns,
              (QStringList{QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("A2"), QStringLiteral("B2")}));
}

// The writers' board of an SQLite company lies beside the company in the office's folder: an
// account outside the office cannot make it first, nor reach the one the first account's
// writer makes. A member that fills that board with writers that never come, or cuts it
// short under the writer, neither ends the writer nor holds it up: every write is done at
// once, as SQLite's own locking lets it, and kept. A board a member made otherwise than the
// program makes it (rights every account has) is not used, and is left as it was.
TEST_F(SharedFolderAccounts, ABoardAnotherAccountMadeFilledOrCutShortNeitherEndsNorStallsAWriter) {
    const QString a = folder.accountA(), b = folder.accountB(), c = folder.addOutsider();
    ASSERT_FALSE(c.isEmpty());
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QString file = QDir(folder.data).filePath(QStringLiteral("data/SDB1.db"));
    const QString board = QString::fromStdString(sqlitewriters::boardPath(QFile::encodeName(file).toStdString()));
    ASSERT_FALSE(board.isEmpty());
    const Stat company = statOf(file);
    const struct passwd* pa = ::getpwnam(a.toLocal8Bit().constData());
    ASSERT_NE(pa, nullptr);

    // The outsider tries to make the board first, every account's to write.
    const QStringList makeBoard{QStringLiteral("-c"), QStringLiteral("umask 0 && truncate -s 4096 \"$0\""), board};
    EXPECT_NE(folder.runAs(c, QStringLiteral("/bin/sh"), makeBoard), 0);

    QProcess* writer = folder.writer(a, QStringLiteral("SDB1"), QStringLiteral("A"));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(statOf(board), (Stat{pa->pw_uid, folder.gid, mode_t(company.mode & 0666)}));
    EXPECT_EQ(folder.liar(c, board), nullptr);
    int written = 0;
    // Writes, each done well within the lock's wait (10 s, which a writer waiting for the
    // board's word would wait out).
    const auto writes = [&](int n) {
        for (int i = 0; i < n; ++i) {
            QElapsedTimer took;
            took.start();
            ASSERT_EQ(SharedFolder::answer(writer, "turn"), QStringLiteral("DONE"));
            ++written;
            EXPECT_LT(took.elapsed(), Connection::kDefaultLockTimeout * 1000 / 2);
        }
    };

    // Filled by a member: slots no live process holds, which the writer passes over.
    QProcess* liar = folder.liar(b, board);
    ASSERT_NE(liar, nullptr);
    EXPECT_EQ(SharedFolder::answer(writer, "waiting"), QStringLiteral("WAITING 0"));
    writes(5);
    EXPECT_TRUE(SharedFolder::leave(liar));
    // Cut short by a member under the writer, which has it mapped: dropped, and written on.
    ASSERT_EQ(folder.runAs(b, QStringLiteral("/usr/bin/truncate"), {QStringLiteral("-s"), QStringLiteral("0"), board}),
              0);
    EXPECT_EQ(SharedFolder::answer(writer, "waiting"), QStringLiteral("WAITING 0"));
    writes(5);
    EXPECT_TRUE(SharedFolder::leave(writer)) << "the writer ended by a signal or failed";

    // A member's board with rights every account has: A's writer takes its turns without it.
    ASSERT_FALSE(QFileInfo::exists(board));
    ASSERT_EQ(folder.runAs(b, QStringLiteral("/bin/sh"), makeBoard), 0);
    const Stat members = statOf(board);
    ASSERT_EQ(members.mode, mode_t(0666));
    writer = folder.writer(a, QStringLiteral("SDB1"), QStringLiteral("A"));
    ASSERT_NE(writer, nullptr);
    liar = folder.liar(b, board);
    ASSERT_NE(liar, nullptr);
    EXPECT_EQ(SharedFolder::answer(writer, "waiting"), QStringLiteral("WAITING 0"));
    writes(2);
    EXPECT_TRUE(SharedFolder::leave(liar));
    EXPECT_TRUE(SharedFolder::leave(writer));
    EXPECT_EQ(statOf(board), members);

    EXPECT_EQ(statOf(file), company);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("written"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), MIN(who), MAX(who) FROM tb_turns")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), written);
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("A"));
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("A"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("written"));
}

// The single-instance lock of an account lies where no other account may write. A lock file
// another account made first where the account's start would look for it, or in a runtime
// folder the session names that is not the account's own (every account may write it), does
// not keep the account from starting, and is left as it was.
TEST_F(SharedFolderAccounts, ALockFileAnotherAccountMadeFirstDoesNotKeepAnAccountFromStarting) {
    const QString a = folder.accountA(), c = folder.addOutsider();
    ASSERT_FALSE(c.isEmpty());
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QString program = folder.programFolder();
    ASSERT_FALSE(program.isEmpty());
    const struct passwd* pc = ::getpwnam(c.toLocal8Bit().constData());
    ASSERT_NE(pc, nullptr);

    // The outsider's runtime folder, every account's to write.
    QTemporaryDir scratch(reachableTempFolder() + QStringLiteral("/sumvera-runtime-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0755), 0);
    const QString runtime = scratch.filePath(QStringLiteral("run"));
    const QByteArray r = QFile::encodeName(runtime);
    ASSERT_EQ(::mkdir(r.constData(), 0777), 0);
    ASSERT_EQ(::chown(r.constData(), pc->pw_uid, pc->pw_gid), 0);
    ASSERT_EQ(::chmod(r.constData(), 0777), 0);

    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "a runtime folder not the account's own" : "no runtime folder");
        QProcessEnvironment env = folder.environment();
        if (named) env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        QString lock;
        ASSERT_EQ(folder.runAs(a, folder.helper, {QStringLiteral("lockpath")}, &lock, &err, env), 0)
            << err.toStdString();
        ASSERT_FALSE(lock.isEmpty());
        // Where A's start looks, and under its name in the outsider's runtime folder.
        QStringList planted{lock};
        if (named) planted << runtime + u'/' + QFileInfo(lock).fileName();
        // What the outsider could write (never where A's start looks).
        planted.removeIf([&](const QString& at) {
            return folder.runAs(
                       c, QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("echo \"$1\" > \"$0\""), at, QStringLiteral("C's")}) != 0;
        });
        EXPECT_EQ(planted.size(), named ? 1 : 0);
        QList<std::pair<Stat, QByteArray>> before;
        for (const QString& at : std::as_const(planted)) before.append({statOf(at), fileBytes(at)});

        folder.runAs(a, folder.helper, {QStringLiteral("start"), program}, &out, &err, env);
        EXPECT_FALSE(err.contains(QStringLiteral("โปรแกรมเปิดอยู่แล้ว"))) << err.toStdString();
        for (qsizetype i = 0; i < planted.size(); ++i) {
            EXPECT_EQ(statOf(planted[i]), before[i].first) << planted[i].toStdString();
            EXPECT_EQ(fileBytes(planted[i]), before[i].second) << planted[i].toStdString();
        }
    }
}

// An account outside the office's group starts the main program on the shared data folder:
// it is told the network's text and then the real reason, the folder's owner, group and
// rights and that the account is not of the group, with what to do; once it is in the group
// but has not logged in again, that is what it is told.
TEST_F(SharedFolderAccounts, AnAccountOutsideTheGroupIsToldTheFoldersRightsAndGroup) {
    const QString outsider = folder.addOutsider();
    ASSERT_FALSE(outsider.isEmpty());
    const QString program = folder.programFolder();
    ASSERT_FALSE(program.isEmpty());

    const QString network = QStringLiteral(
                                "ไม่สามารถติดต่อเครื่องแม่ข่าย(Server)ได้ !!!\n"
                                "โปรดตรวจสอบระบบเครือข่าย(Lan) ของท่านอีกครั้ง..\n\nPATH : ") +
                            folder.data;
    const QString rights = QStringLiteral("ผู้ใช้ %1 เข้าโฟลเดอร์ %2 ไม่ได้: โฟลเดอร์ %2 เป็นของผู้ใช้ root กลุ่ม %3 สิทธิ์ 2770")
                               .arg(outsider, folder.data, folder.group);
    QString out, err;
    folder.runAs(outsider, folder.helper, {QStringLiteral("start"), program}, &out, &err);
    EXPECT_TRUE(err.contains(network)) << err.toStdString();
    EXPECT_TRUE(
        err.contains(rights + QStringLiteral(" ซึ่งให้เฉพาะกลุ่ม %1 และผู้ใช้ %2 ไม่ได้อยู่ในกลุ่มนี้").arg(folder.group, outsider)))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("adduser %1 %2").arg(outsider, folder.group))) << err.toStdString();

    // In the group's list, not yet in its session's groups.
    ASSERT_EQ(runProgram(QStringLiteral("gpasswd"), {QStringLiteral("-a"), outsider, folder.group}), 0);
    QProcessEnvironment env = folder.environment();
    env.insert(QStringLiteral("HOME"), folder.home(outsider));
    // A session started before: the groups it had then, none of the office's.
    runProgram(QStringLiteral("setpriv"),
               {QStringLiteral("--reuid=") + outsider, QStringLiteral("--regid=") + outsider,
                QStringLiteral("--clear-groups"), folder.helper, QStringLiteral("start"), program},
               env, &out, &err);
    EXPECT_TRUE(
        err.contains(rights + QStringLiteral(" ผู้ใช้ %1 อยู่ในกลุ่ม %2 แล้ว แต่ยังไม่ได้เข้าสู่ระบบใหม่").arg(outsider, folder.group)))
        << err.toStdString();
}

// The README's office on a server: the data folder shared by the office's group, each
// account keeping the office login's password in a file of its own (~/.pgpass, 0600), the
// company made without a password in the company list. Both accounts enter the company at
// once; the list stays the group's and holds no password; on the server each session names
// its workstation, account and user.
TEST_F(SharedFolderAccounts, TwoAccountsOfTheGroupUseAServerCompanyEachWithItsOwnPasswordFile) {
    if (pgPassword().isEmpty()) {
        if (qEnvironmentVariableIsEmpty("CI")) GTEST_SKIP() << "no test server";
        FAIL() << "no test server";
    }
    const QString a = folder.accountA(), b = folder.accountB();
    const QString dbName = uniqueDbName();
    struct Dropped {
        QString name;
        ~Dropped() { pgDropDatabase(name); }
    } dropped{dbName};

    // (umask 077 && echo 'dbserver:5432:*:sumvera:change-me' >> ~/.pgpass)
    const QString line = pgServer() + QStringLiteral(":*:") + pgUser() + QLatin1Char(':') + pgPassword();
    for (const QString& account : {a, b})
        ASSERT_EQ(folder.runAs(account, QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"), QStringLiteral("umask 077 && echo \"$1\" >> \"$HOME/.pgpass\""),
                                QStringLiteral("sh"), line}),
                  0);
    EXPECT_EQ(statOf(folder.home(a) + QStringLiteral("/.pgpass")).mode, mode_t(0600));

    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err,
                                 {QStringLiteral("--pgsql"), pgServer(), QStringLiteral("--db"), dbName,
                                  QStringLiteral("--user"), pgUser()}),
              cMkCompany::Done)
        << err.toStdString();
    ASSERT_EQ(out, QStringLiteral("SDB1"));
    const QString list = cCompanyDatabase(folder.data).ConfigPath();
    EXPECT_FALSE(fileBytes(list).contains(pgPassword().toLatin1()));
    EXPECT_EQ(folder.notShared().join(u'\n').toStdString(), "");

    QProcess* inA = nullptr;
    ASSERT_EQ(folder.logIn(a, QStringLiteral("SDB1"), &inA), QStringLiteral("IN"));
    QProcess* inB = nullptr;
    EXPECT_EQ(folder.logIn(b, QStringLiteral("SDB1"), &inB), QStringLiteral("IN"));

    Connection server;
    ASSERT_TRUE(server.Open(pgText(dbName))) << server.lastError().toStdString();
    QStringList names;
    QSqlQuery q =
        server.Query(QStringLiteral("SELECT application_name FROM pg_stat_activity "
                                    "WHERE datname = current_database() AND pid <> pg_backend_pid() "
                                    "AND application_name <> '' ORDER BY 1"));
    while (q.next()) names << q.value(0).toString();
    const QString host = uf_get_computername();
    EXPECT_EQ(names, (QStringList{QStringLiteral("%1 (%2 ADMIN)").arg(host, a),
                                  QStringLiteral("%1 (%2 ADMIN)").arg(host, b)}));
    EXPECT_TRUE(SharedFolder::leave(inA));
    EXPECT_TRUE(SharedFolder::leave(inB));

    // Without its own password file an account of the group reads the list but is not let in.
    ASSERT_TRUE(QFile::remove(folder.home(b) + QStringLiteral("/.pgpass")));
    EXPECT_NE(folder.logInAndLeave(b, QStringLiteral("SDB1")), QStringLiteral("IN"));
}

// The program an account's process started (runuser's child), killed as a power cut or a
// kill would end it: nothing of its own runs at its end.
bool killProgramOf(QProcess* p) {
    const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(p->processId());
    QFile list(children);
    if (!list.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> pids = list.readAll().simplified().split(' ');
    if (pids.size() != 1 || pids.first().toInt() <= 0 || ::kill(pid_t(pids.first().toInt()), SIGKILL) != 0)
        return false;
    return p->waitForFinished(30000);
}

// A session killed while it is in the company leaves its mark in the lock folder; the next
// log-in, another account's, clears it, judged on the mark itself (its program's lock gone),
// and leaves the marks of the sessions still in and a file of the first account's named as a
// mark but holding no mark.
TEST_F(SharedFolderAccounts, AKilledSessionsMarkIsClearedByTheNextLogInWhoeverItIs) {
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QString lockFolder = QDir(folder.data).filePath(QStringLiteral("data/SDB1.db.inuse"));
    QProcess* stays = nullptr;
    ASSERT_EQ(folder.logIn(a, QStringLiteral("SDB1"), &stays), QStringLiteral("IN"));
    const QStringList live = markFiles(lockFolder);
    ASSERT_EQ(live.size(), 1);
    QProcess* killed = nullptr;
    ASSERT_EQ(folder.logIn(a, QStringLiteral("SDB1"), &killed), QStringLiteral("IN"));
    ASSERT_TRUE(killProgramOf(killed));
    const QString notAMark = QStringLiteral("0123456789abcdef0123456789abcdef.mark");
    ASSERT_EQ(folder.runAs(a, QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("echo notes > \"$1\""), QStringLiteral("sh"),
                            QDir(lockFolder).filePath(notAMark)}),
              0);
    ASSERT_EQ(markFiles(lockFolder).size(), 3);

    EXPECT_EQ(folder.logInAndLeave(b, QStringLiteral("SDB1")), QStringLiteral("IN"));
    QStringList left = live;
    left << notAMark;
    left.sort();
    EXPECT_EQ(markFiles(lockFolder), left);
    EXPECT_EQ(fileBytes(QDir(lockFolder).filePath(notAMark)), QByteArray("notes\n"));
    EXPECT_TRUE(SharedFolder::leave(stays));
    EXPECT_EQ(markFiles(lockFolder), QStringList{notAMark});
}

// The office's accounts with a server company beside their SQLite ones: each server database
// the test makes is dropped after it.
class ServerCompanies : public SharedFolderAccounts {
protected:
    void SetUp() override {
        SharedFolderAccounts::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (pgPassword().isEmpty()) {
            if (qEnvironmentVariableIsEmpty("CI")) GTEST_SKIP() << "no test server";
            FAIL() << "no test server";
        }
    }
    void TearDown() override {
        for (const QString& name : made) pgDropDatabase(name);
        SharedFolderAccounts::TearDown();
    }
    // The company tool run as the account for a new database of the server, the office login's
    // password given as the README's earlier text had it (SUMVERA_DB_PASSWORD).
    int makeServerCompany(const QString& account, const QString& company, QString* out, QString* err) {
        made << uniqueDbName();
        QProcessEnvironment env = folder.environment();
        env.insert(QStringLiteral("SUMVERA_DB_PASSWORD"), pgPassword());
        return folder.makeCompany(account, company, out, err,
                                  {QStringLiteral("--pgsql"), pgServer(), QStringLiteral("--db"), made.last(),
                                   QStringLiteral("--user"), pgUser()},
                                  env);
    }
    // The office login's line in the account's own password file.
    void keepOwnPassword(const QString& account) {
        const QString line = pgServer() + QStringLiteral(":*:") + pgUser() + QLatin1Char(':') + pgPassword();
        ASSERT_EQ(folder.runAs(account, QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"), QStringLiteral("umask 077 && echo \"$1\" >> \"$HOME/.pgpass\""),
                                QStringLiteral("sh"), line}),
                  0);
    }
    // Every account logs in to every company of the list.
    void expectEveryAccountInEveryCompany() {
        for (const QString& account : {folder.accountA(), folder.accountB()})
            for (const CompanyGroup& g : cCompanyDatabase(folder.data).groups())
                EXPECT_EQ(folder.logInAndLeave(account, g.groupId), QStringLiteral("IN"))
                    << account.toStdString() << " in " << g.groupId.toStdString();
    }
    QStringList made;
};

// A server company registered in the office's folder with the login's password: the list keeps
// no password and stays the group's, the password goes into the registering account's own
// password file, and the tool says so, naming what every other account does; every account
// then opens every company, the SQLite one included.
TEST_F(ServerCompanies, AServerCompanyRegisteredWithItsPasswordLeavesEveryCompanyToEveryAccount) {
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QString list = cCompanyDatabase(folder.data).ConfigPath();
    const Stat shared = statOf(list);
    ASSERT_EQ(shared.mode, mode_t(0660));
    keepOwnPassword(b);

    ASSERT_EQ(makeServerCompany(a, QStringLiteral("บริษัท ข จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    EXPECT_EQ(statOf(list), shared);
    EXPECT_FALSE(fileBytes(list).contains(pgPassword().toUtf8()));
    EXPECT_TRUE(err.contains(QStringLiteral("ไม่ได้เก็บรหัสผ่านของเครื่องแม่ข่ายไว้ในรายชื่อบริษัท"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("แฟ้มรหัสผ่านของผู้ใช้ %1 เอง").arg(a))) << err.toStdString();
    EXPECT_TRUE(
        err.contains(QStringLiteral("(umask 077 && echo '%1:*:%2:รหัสผ่าน' >> ~/.pgpass)").arg(pgServer(), pgUser())))
        << err.toStdString();
    EXPECT_FALSE(err.contains(pgPassword())) << "the password is shown";
    const QString own = folder.home(a) + QStringLiteral("/.pgpass");
    EXPECT_EQ(statOf(own).mode, mode_t(0600));
    EXPECT_TRUE(fileBytes(own).contains(pgPassword().toUtf8()));
    expectEveryAccountInEveryCompany();
}

// A list an earlier release made its owner's alone, the server password in it: every other
// account is told, at each company, what made it so and the way back; the owner's next use of
// this release's company tool moves the password into the owner's own password file, gives the
// list back to the group and says so; then every account opens every company.
TEST_F(ServerCompanies, AListAnEarlierReleaseKeptFromTheGroupIsToldAndGivenBackByItsOwner) {
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    ASSERT_EQ(makeServerCompany(a, QStringLiteral("บริษัท ข จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    ASSERT_EQ(out, QStringLiteral("SDB2"));
    keepOwnPassword(b);
    // As the earlier release left it: the password in the list alone, the list the owner's.
    const QString list = cCompanyDatabase(folder.data).ConfigPath();
    const QString own = folder.home(a) + QStringLiteral("/.pgpass");
    QFile::remove(own);  // where the registration kept it
    ASSERT_TRUE(Profile::WriteString(QStringLiteral("SDB2"), QStringLiteral("PASSWORD"), pgPassword(), list));
    ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0600), 0);

    for (const QString& id : {QStringLiteral("SDB1"), QStringLiteral("SDB2")}) {
        const QString said = folder.logInAndLeave(b, id);
        EXPECT_TRUE(said.contains(QStringLiteral("ผู้ใช้ %1 อ่านแฟ้ม %2 ไม่ได้: แฟ้มเป็นของผู้ใช้ %3").arg(b, list, a)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("โปรแกรมรุ่นก่อนให้รายชื่อเป็นของเจ้าของผู้เดียว"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("โปรดให้ผู้ใช้ %1 เปิดโปรแกรม sumvera หรือ storvane รุ่นนี้").arg(a)))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("chmod 0660"))) << "the password would be the group's";
    }

    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ค จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("ย้ายรหัสผ่านของเครื่องแม่ข่ายของบริษัท SDB2 ออกจากรายชื่อ"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("ให้กลุ่ม %1 อ่านและเขียนรายชื่อได้อีก").arg(folder.group))) << err.toStdString();
    EXPECT_EQ(statOf(list).mode, mode_t(0660));
    EXPECT_FALSE(fileBytes(list).contains(pgPassword().toUtf8()));
    EXPECT_EQ(statOf(own).mode, mode_t(0600));
    EXPECT_TRUE(fileBytes(own).contains(pgPassword().toUtf8()));
    expectEveryAccountInEveryCompany();
}

// Makes a lock file as the previous release left it: an SQLite file (`label` named in its
// mark when given), the account's, with the mode its umask gave.
bool oldLockFile(const QString& path, const QString& label, uid_t owner, gid_t group) {
    QFile::remove(path);
    {
        const QString name = QStringLiteral("old_") + QString::number(qHash(path));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (!db.open()) return false;
            if (!label.isEmpty()) {
                QSqlQuery q(db);
                if (!q.exec(QStringLiteral("CREATE TABLE mark (label TEXT)")) ||
                    !q.exec(QStringLiteral("INSERT INTO mark (label) VALUES ('%1')").arg(label)))
                    return false;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    if (!QFileInfo::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return false;
    }
    const QByteArray p = QFile::encodeName(path);
    return ::chown(p.constData(), owner, group) == 0 && ::chmod(p.constData(), 0644) == 0;
}

// The lock folder as the previous release left it for the first account, which had held
// the company once (a restore or a deletion): the folder 2755, its gate and hold 0644, all
// that account's. The second account's hold is refused naming the owner of the file it
// cannot write and what to do, until the owner logs in with this program: then every file
// of the lock folder is the group's, and the second account holds the company.
TEST_F(SharedFolderAccounts, AnOldLockFileOfTheFirstAccountIsTheGroupsOnceItsOwnerLogsIn) {
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    ASSERT_EQ(out, QStringLiteral("SDB1"));
    const struct passwd* pa = ::getpwnam(a.toLocal8Bit().constData());
    ASSERT_NE(pa, nullptr);
    const uid_t uidA = pa->pw_uid;

    const QString lockFolder = QDir(folder.data).filePath(QStringLiteral("data/SDB1.db.inuse"));
    const QString gate = lockFolder + QStringLiteral("/gate"), hold = lockFolder + QStringLiteral("/hold");
    const auto asTheOldReleaseLeftIt = [&] {
        ASSERT_TRUE(QFileInfo(lockFolder).isDir() || QDir().mkdir(lockFolder));
        const QByteArray f = QFile::encodeName(lockFolder);
        ASSERT_EQ(::chown(f.constData(), uidA, folder.gid), 0);
        ASSERT_EQ(::chmod(f.constData(), 02755), 0);
        ASSERT_TRUE(oldLockFile(gate, QString(), uidA, folder.gid));
        ASSERT_TRUE(oldLockFile(hold, QStringLiteral("OLD-PC"), uidA, folder.gid));
    };
    asTheOldReleaseLeftIt();

    // Refused, naming the owner of the hold and the way out; also once the folder and the
    // gate are the group's, as an owner's log-in left them so far.
    for (const bool gateShared : {false, true}) {
        SCOPED_TRACE(gateShared ? "gate shared" : "as the old release left it");
        if (gateShared) {
            ASSERT_EQ(::chmod(QFile::encodeName(lockFolder).constData(), 02770), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(gate).constData(), 0660), 0);
        }
        const QString said = folder.hold(b, QStringLiteral("SDB1"));
        EXPECT_TRUE(said.contains(QStringLiteral("ผู้ใช้ %1 เขียนแฟ้ม %2 ไม่ได้").arg(b, hold))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("แฟ้มเป็นของผู้ใช้ %1").arg(a))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("โปรดให้ผู้ใช้ %1 เข้าใช้ข้อมูลบริษัทนี้หนึ่งครั้ง").arg(a))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("chmod 0660"))) << said.toStdString();
        EXPECT_EQ(statOf(hold).mode, mode_t(0644));
    }

    // The owner's log-in gives the lock folder's files to the group.
    asTheOldReleaseLeftIt();
    EXPECT_EQ(folder.logInAndLeave(a, QStringLiteral("SDB1")), QStringLiteral("IN"));
    EXPECT_EQ(folder.notShared().join(u'\n').toStdString(), "");
    EXPECT_EQ(folder.hold(b, QStringLiteral("SDB1")), QStringLiteral("HELD"));
    EXPECT_EQ(folder.logInAndLeave(b, QStringLiteral("SDB1")), QStringLiteral("IN"));
    // The owner's own holds keep them so.
    EXPECT_EQ(folder.hold(a, QStringLiteral("SDB1")), QStringLiteral("HELD"));
    EXPECT_EQ(folder.hold(b, QStringLiteral("SDB1")), QStringLiteral("HELD"));
    EXPECT_EQ(folder.notShared().join(u'\n').toStdString(), "");
}

// Under a umask that leaves the group nothing (077) the first account's company list is its
// own alone, and the second account is shut out: its log-in and its company creation say
// that it cannot read the list, naming the list and its owner, and make nothing.
TEST_F(SharedFolderAccounts, ASecondAccountThatCannotReadTheCompanyListIsToldSo) {
    folder.umask = QStringLiteral("077");
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    ASSERT_EQ(out, QStringLiteral("SDB1"));
    const QString list = cCompanyDatabase(folder.data).ConfigPath();
    const QString config = QFileInfo(list).absolutePath();
    ASSERT_EQ(statOf(config).mode & 0777, mode_t(0700));
    const QByteArray bytes = fileBytes(list);
    const QStringList made = QDir(folder.data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const QString refusal = QStringLiteral("ผู้ใช้ %1 อ่านแฟ้ม %2 ไม่ได้: โฟลเดอร์ %3 เป็นของผู้ใช้ %4").arg(b, list, config, a);
    const QString said = folder.logInAndLeave(b, QStringLiteral("SDB1"));
    EXPECT_TRUE(said.contains(refusal)) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("not found"))) << said.toStdString();
    EXPECT_EQ(folder.makeCompany(b, QStringLiteral("บริษัท ข จำกัด"), &out, &err), cMkCompany::Failed);
    EXPECT_TRUE(err.contains(refusal)) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("cannot create"))) << err.toStdString();

    // Where only the list is the first account's alone, the list is named.
    ASSERT_EQ(::chmod(QFile::encodeName(config).constData(), 02770), 0);
    ASSERT_EQ(statOf(list).mode, mode_t(0600));
    const QString listRefusal = QStringLiteral("ผู้ใช้ %1 อ่านแฟ้ม %2 ไม่ได้: แฟ้มเป็นของผู้ใช้ %3").arg(b, list, a);
    EXPECT_TRUE(folder.logInAndLeave(b, QStringLiteral("SDB1")).contains(listRefusal));
    EXPECT_EQ(folder.makeCompany(b, QStringLiteral("บริษัท ข จำกัด"), &out, &err), cMkCompany::Failed);
    EXPECT_TRUE(err.contains(listRefusal)) << err.toStdString();

    EXPECT_EQ(fileBytes(list), bytes);
    EXPECT_EQ(QDir(folder.data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), made);
    EXPECT_EQ(
        QDir(QDir(folder.data).filePath(QStringLiteral("data"))).entryList({QStringLiteral("SDB2*")}, QDir::AllEntries),
        QStringList());
}

// A company creation by the second account that fails at the company list leaves the list
// exactly as it was, its owner and mode included, and nothing of the company behind; the
// first account, not root, adds companies after it: the list's mode is not the one the folder
// asks (an older umask left it 0664) and B, who may write it, does not own it.
class SharedFolderFailureTest : public WithSharedFolder<DbTest> {
protected:
    void TearDown() override {
        for (const QString& name : created) pgDropDatabase(name);
        WithSharedFolder::TearDown();
    }
    QStringList created;
};

TEST_P(SharedFolderFailureTest, ASecondAccountsFailedCreationLeavesTheCompanyListAsItWas) {
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QString list = cCompanyDatabase(folder.data).ConfigPath();

    QStringList more;
    QProcessEnvironment env = folder.environment();
    QString dbName;
    if (isPg()) {
        dbName = uniqueDbName();
        created << dbName;
        more << QStringLiteral("--pgsql") << pgServer() << QStringLiteral("--db") << dbName << QStringLiteral("--user")
             << pgUser();
        env.insert(QStringLiteral("SUMVERA_DB_PASSWORD"), pgPassword());
    }
    ASSERT_EQ(folder.runAs(a, QStringLiteral("/bin/chmod"), {QStringLiteral("0664"), list}), 0);
    const Stat before = statOf(list);
    const QByteArray bytes = fileBytes(list);
    ASSERT_EQ(before.gid, folder.gid);

    EXPECT_EQ(folder.makeCompany(b, QStringLiteral("บริษัท ข จำกัด"), &out, &err, more, env), cMkCompany::Failed);
    EXPECT_TRUE(err.contains(QStringLiteral("กำหนดสิทธิ์ของแฟ้ม"))) << err.toStdString();
    EXPECT_EQ(statOf(list), before);
    EXPECT_EQ(fileBytes(list), bytes);
    if (isPg())
        EXPECT_FALSE(pgDatabaseExists(dbName));
    else
        EXPECT_FALSE(QFileInfo::exists(QDir(folder.data).filePath(QStringLiteral("data/SDB2.db"))));

    EXPECT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ค จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("SDB2"));
    EXPECT_EQ(folder.logInAndLeave(b, QStringLiteral("SDB2")), QStringLiteral("IN"));
}

INSTANTIATE_DB_TEST(SharedFolderFailureTest);

// What a file of the first account's looks like from outside: there or not, its owner, group
// and mode, its bytes.
struct FileState {
    bool there = false;
    Stat stat;
    QByteArray bytes;
    bool operator==(const FileState&) const = default;
};

void PrintTo(const FileState& f, std::ostream* os) {
    *os << (f.there ? "there, " : "not there, ");
    PrintTo(f.stat, os);
    *os << ", " << f.bytes.size() << " bytes";
}

FileState stateOf(const QString& path) { return {QFileInfo::exists(path), statOf(path), fileBytes(path)}; }

// A name another account of the office put in a shared folder in the place of one the first
// account's programs take: a link to a file of the first account's not there yet, a link to
// one that is, a second name of one (where the system lets an account make it; root makes it
// here). The name it stands in is taken away first (root here, as any member may in a folder
// an older release made).
struct Plant {
    const char* what;
    const char* at;  // under the data folder
    enum Kind { DanglingLink, Link, SecondName } kind;
    enum Act { MakeCompany, LogIn } act;
    bool refused;      // the first account's act is refused, and told so
    const char* told;  // what it is told, in part (nullptr: nothing)
};

void PrintTo(const Plant& p, std::ostream* os) { *os << p.what; }

class PlantedNames : public WithSharedFolder<::testing::TestWithParam<Plant>> {};

std::string plantName(const ::testing::TestParamInfo<Plant>& info) {
    static const char* const names[] = {"DanglingLinkForAPrintForm", "SecondNameInTheLockFolder",
                                        "SecondNameAmongThePrintForms", "LinkForTheCompanyList",
                                        "SecondNameForTheCompanyList"};
    return names[info.index];
}

// Nothing of the first account's changes its mode, bytes or existence; it is told in Thai what
// is wrong where that keeps it from a step, and goes on with the rest; the planted name stays.
TEST_P(PlantedNames, APlantedNameLeavesTheFirstAccountsFileAsItWas) {
    const Plant& p = GetParam();
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    ASSERT_EQ(folder.logInAndLeave(a, QStringLiteral("SDB1")), QStringLiteral("IN"));
    const QString mine = p.kind == Plant::DanglingLink
                             ? folder.home(a) + QStringLiteral("/.profile-x")
                             : folder.ownFile(a, QStringLiteral(".pgpass"), "dbserver:5432:*:sumvera:change-me\n");
    ASSERT_FALSE(mine.isEmpty());
    const QString at = QDir(folder.data).filePath(QLatin1String(p.at));
    if (QFileInfo(at).exists()) {
        ASSERT_TRUE(QFile::remove(at));
    }
    if (p.kind == Plant::SecondName) {
        ASSERT_EQ(::link(QFile::encodeName(mine).constData(), QFile::encodeName(at).constData()), 0);
    } else {
        ASSERT_EQ(folder.runAs(b, QStringLiteral("/bin/ln"), {QStringLiteral("-s"), mine, at}), 0);
    }
    const FileState before = stateOf(mine);

    if (p.act == Plant::LogIn) {
        EXPECT_EQ(folder.logInAndLeave(a, QStringLiteral("SDB1")), QStringLiteral("IN"));
    } else {
        const int done = folder.makeCompany(a, QStringLiteral("บริษัท ข จำกัด"), &out, &err,
                                            {QStringLiteral("--sqlite"), QStringLiteral("data/SDB9.db")});
        EXPECT_EQ(done, p.refused ? cMkCompany::Failed : cMkCompany::Done) << err.toStdString();
        if (p.told) {
            EXPECT_TRUE(err.contains(QString::fromUtf8(p.told)) && err.contains(at)) << err.toStdString();
        }
    }
    EXPECT_EQ(stateOf(mine), before);
    if (p.kind == Plant::SecondName) {
        EXPECT_EQ(statOf(at), before.stat);
    } else {
        EXPECT_TRUE(QFileInfo(at).isSymLink());
    }
}

INSTANTIATE_TEST_SUITE_P(Names, PlantedNames,
                         ::testing::Values(Plant{"a dangling link in the place of a print form", "FormPrint/NOTICE.LT",
                                                 Plant::DanglingLink, Plant::MakeCompany, false, "ไม่ได้ติดตั้งแบบฟอร์ม"},
                                           Plant{"a second name in the lock folder", "data/SDB1.db.inuse/zz2",
                                                 Plant::SecondName, Plant::LogIn, false, nullptr},
                                           Plant{"a second name among the print forms", "FormPrint/zz4",
                                                 Plant::SecondName, Plant::MakeCompany, false, nullptr},
                                           Plant{"a link in the place of the company list", "config/configdb.ini",
                                                 Plant::Link, Plant::MakeCompany, true, "ลิงก์"},
                                           Plant{"a second name in the place of the company list",
                                                 "config/configdb.ini", Plant::SecondName, Plant::MakeCompany, true,
                                                 "hard link"}),
                         plantName);

// Puts the SQLite file in the journal mode named (as root, no other connection on it): whether
// the file took it.
bool putInJournalMode(const QString& file, const QString& mode) {
    bool took = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("journal-mode"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            took = q.exec(QStringLiteral("PRAGMA journal_mode = %1").arg(mode)) && q.next() &&
                   q.value(0).toString().compare(mode, Qt::CaseInsensitive) == 0;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("journal-mode"));
    return took;
}

// A name a member put beside a company where SQLite opens the company's log, its index or
// its rollback journal by name: a second name of another company of the office (which the
// member may write, so the system lets it link it) or a link to a file of the first account's.
struct PlantedSide {
    const char* what;
    const char* side;  // after the company file's name
    bool link;         // a link to the first account's own file; else a second name of SDB2.db
    bool earlier;      // the company is in its rollback journal, as an earlier release left it
    const char* told;  // the writer's save is refused, and told this in part; nullptr: it is done
};

void PrintTo(const PlantedSide& p, std::ostream* os) { *os << p.what; }

class PlantedSides : public WithSharedFolder<::testing::TestWithParam<PlantedSide>> {};

std::string plantedSideName(const ::testing::TestParamInfo<PlantedSide>& info) {
    static const char* const names[] = {"SecondNameForTheLogsIndex", "SecondNameForTheLog",
                                        "SecondNameForTheJournal",   "SecondNameForTheIndexOfAnEarlierCompany",
                                        "LinkForTheLogsIndex",       "LinkForTheJournal"};
    return names[info.index];
}

// The first account's writer never writes through the planted name: the other company and the
// first account's own file keep their bytes and rights, the name stays as the member left it.
// A company in a folder the office shares keeps its rollback journal and never opens a log or
// an index planted beside it; a journal planted is refused with what stands in the way.
TEST_P(PlantedSides, APlantedNameBesideTheCompanyReachesNoOtherFile) {
    const PlantedSide& p = GetParam();
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ข จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QString file = QDir(folder.data).filePath(QStringLiteral("data/SDB1.db"));
    if (p.earlier) {
        ASSERT_TRUE(putInJournalMode(file, QStringLiteral("delete")));
    }
    const QString other = p.link ? folder.ownFile(a, QStringLiteral(".pgpass"), "dbserver:5432:*:sumvera:change-me\n")
                                 : QDir(folder.data).filePath(QStringLiteral("data/SDB2.db"));
    ASSERT_FALSE(other.isEmpty());
    // The emptied journal the company's writers keep taken away first (any member may).
    const QString at = file + QLatin1String(p.side);
    if (QFileInfo::exists(at)) {
        ASSERT_TRUE(QFile::remove(at));
    }
    ASSERT_EQ(folder.runAs(b, QStringLiteral("/bin/ln"),
                           p.link ? QStringList{QStringLiteral("-s"), other, at} : QStringList{other, at}),
              0);
    const FileState before = stateOf(other);

    // Refused at its opening where that reads the company, else at its save.
    const QString said = folder.saveOnce(a, QStringLiteral("SDB1"));
    if (p.told) {
        EXPECT_TRUE(said.contains(QString::fromUtf8(p.told)) && said.contains(QFileInfo(at).fileName()))
            << said.toStdString();
    } else {
        EXPECT_EQ(said, QStringLiteral("DONE"));
    }
    EXPECT_EQ(stateOf(other), before);
    if (p.link) {
        EXPECT_TRUE(QFileInfo(at).isSymLink());
    } else {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(at).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, nlink_t(2));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sides, PlantedSides,
    ::testing::Values(
        PlantedSide{"a second name of another company as the log's index", "-shm", false, false, nullptr},
        PlantedSide{"a second name of another company as the log", "-wal", false, false, "hard link"},
        PlantedSide{"a second name of another company as the journal of an earlier company", "-journal", false, true,
                    "hard link"},
        PlantedSide{"a second name of another company as the index of an earlier company", "-shm", false, true,
                    nullptr},
        PlantedSide{"a link to the first account's file as the log's index", "-shm", true, false, nullptr},
        PlantedSide{"a link to the first account's file as the journal", "-journal", true, false, "symbolic link"}),
    plantedSideName);

// A member cutting to nothing whatever SQLite keeps beside a company, once or every 50 ms, while
// two programs of the first account save: the cut lands inside their transactions. In a folder
// the office shares the company keeps its rollback journal, so no index that every writer
// trusts lies there to be cut: every save told as saved is kept and the company is whole. In a
// folder of the first account's own, where the company keeps its log, the member cannot reach
// the log or its index at all.
struct Cutting {
    const char* what;
    bool own;  // the company in a data folder of the first account's own
    const char* cuts;
};

void PrintTo(const Cutting& c, std::ostream* os) { *os << c.what; }

class SidesCutUnderWriters : public WithSharedFolder<::testing::TestWithParam<Cutting>> {};

TEST_P(SidesCutUnderWriters, EverySaveToldAsSavedIsKeptAndTheCompanyWhole) {
    const Cutting& c = GetParam();
    const QString a = folder.accountA(), b = folder.accountB();
    QString data = folder.data;
    if (c.own) {
        // The member may pass the account's home to the data folder, and read there.
        ASSERT_NO_FATAL_FAILURE(makeOwnDataFolder(folder, a, true, &data));
    }
    ASSERT_NO_FATAL_FAILURE(makeCompanyIn(folder, a, data));
    const QString file = QDir(data).filePath(QStringLiteral("data/SDB1.db"));
    QList<QProcess*> writers;
    for (const char* name : {"A1", "A2"}) {
        QProcess* w = folder.start(
            a, folder.helper,
            {QStringLiteral("write"), data, QStringLiteral("SDB1"), QStringLiteral("ADMIN"), QLatin1String(name)});
        ASSERT_EQ(SharedFolder::answer(w), QStringLiteral("READY"));
        ASSERT_EQ(SharedFolder::answer(w, "turn"), QStringLiteral("DONE"));
        writers << w;
    }
    EXPECT_EQ(QFileInfo::exists(file + QStringLiteral("-wal")), c.own) << "the company's log beside it";
    QProcess* cutter = folder.start(b, QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"), QLatin1String(c.cuts), QStringLiteral("sh"), file});
    for (QProcess* w : writers) {
        w->write("turns 800\n");
        w->waitForBytesWritten(10000);
    }
    QHash<QString, Told> told;
    told.insert(QStringLiteral("A1"), toldOf(writers[0]));
    told.insert(QStringLiteral("A2"), toldOf(writers[1]));
    ASSERT_TRUE(cutter->waitForFinished(60000));
    const QString cut = QString::fromUtf8(cutter->readAllStandardOutput()).trimmed();
    if (c.own) {
        EXPECT_EQ(cut, QStringLiteral("0 cut")) << "the member reached what lies beside the account's company";
    } else {
        EXPECT_NE(cut, QStringLiteral("0 cut")) << "the cuts never met a journal";
    }
    for (QProcess* w : writers) EXPECT_TRUE(SharedFolder::leave(w)) << "a writer ended by a signal or failed";
    int saved = 0;
    for (const Told& t : std::as_const(told)) saved += int(t.saved.size());
    EXPECT_GT(saved, 0);
    expectEveryToldSaveKept(file, told);
}

// The cutter prints how many cuts went through: `truncate -c` makes no file that is not there.
#define SIDES " -journal -wal -shm"
std::string cuttingName(const ::testing::TestParamInfo<Cutting>& info) {
    static const char* const names[] = {"OneCutInASharedFolder", "ACutEvery50msInASharedFolder",
                                        "ACutEvery50msInTheAccountsOwnFolder"};
    return std::string(names[info.index]);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, SidesCutUnderWriters,
    ::testing::Values(
        Cutting{
            "one cut in a folder the office shares", false,
            "n=0; end=$(($(date +%s%N) + 3000000000)); "
            "while [ $n = 0 ] && [ $(date +%s%N) -lt $end ]; do for s in" SIDES "; do "
            "[ -s \"$1$s\" ] && truncate -c -s 0 \"$1$s\" 2>/dev/null && n=$((n + 1)); done; done; echo \"$n cut\""},
        Cutting{"a cut every 50 ms for 3 s in a folder the office shares", false,
                "n=0; end=$(($(date +%s%N) + 3000000000)); while [ $(date +%s%N) -lt $end ]; do for s in" SIDES
                "; do truncate -c -s 0 \"$1$s\" 2>/dev/null && [ -e \"$1$s\" ] && n=$((n + 1)); done; sleep 0.05; "
                "done; echo \"$n cut\""},
        Cutting{"a cut every 50 ms for 3 s in the account's own folder", true,
                "n=0; end=$(($(date +%s%N) + 3000000000)); while [ $(date +%s%N) -lt $end ]; do for s in" SIDES
                "; do truncate -c -s 0 \"$1$s\" 2>/dev/null && [ -e \"$1$s\" ] && n=$((n + 1)); done; sleep 0.05; "
                "done; echo \"$n cut\""}),
    cuttingName);
#undef SIDES

// The kernel's rule of hard links to others' files, set for a test and put back after it.
class HardLinkRule {
public:
    explicit HardLinkRule(int value) {
        QFile f(QStringLiteral("/proc/sys/fs/protected_hardlinks"));
        if (f.open(QIODevice::ReadOnly)) m_before = f.readAll().trimmed();
        f.close();
        m_set = write(QByteArray::number(value));
    }
    ~HardLinkRule() {
        if (!m_before.isEmpty()) write(m_before);
    }
    bool set() const { return m_set; }

private:
    static bool write(const QByteArray& value) {
        QFile f(QStringLiteral("/proc/sys/fs/protected_hardlinks"));
        return f.open(QIODevice::WriteOnly) && f.write(value + '\n') > 0;
    }
    QByteArray m_before;
    bool m_set = false;
};

// A member links a file as the company's journal and removes the name again, in a loop, while
// the first account saves 700 times: another company of the office, or a private file of the
// first account's own in the data folder (which the kernel lets the member link only where its
// rule of hard links allows it). What the writer opened is judged as the file it is, not by a
// count the member changes between two calls: neither file is written, every save told as saved
// is kept, and a save refused is told in Thai.
struct LinkRace {
    const char* what;
    bool otherCompany;
    int protectedHardlinks;
};

void PrintTo(const LinkRace& r, std::ostream* os) { *os << r.what; }

class SideLinkRace : public WithSharedFolder<::testing::TestWithParam<LinkRace>> {};

TEST_P(SideLinkRace, ANameLinkedAndRemovedInALoopNeverGetsAnotherFileWritten) {
    const LinkRace& r = GetParam();
    HardLinkRule rule(r.protectedHardlinks);
    if (!rule.set()) GTEST_SKIP() << "the kernel's rule of hard links cannot be set here";
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ข จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QString file = QDir(folder.data).filePath(QStringLiteral("data/SDB1.db"));
    QString target = QDir(folder.data).filePath(QStringLiteral("data/SDB2.db"));
    if (!r.otherCompany) {
        target = QDir(folder.data).filePath(QStringLiteral("data/notes-of-a"));
        ASSERT_EQ(folder.runAs(a, QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"), QStringLiteral("umask 077 && printf %s \"$2\" > \"$1\""),
                                QStringLiteral("sh"), target, QStringLiteral("the first account's own notes")}),
                  0);
    }
    const FileState before = stateOf(target);
    QProcess* w = folder.writer(a, QStringLiteral("SDB1"), QStringLiteral("A"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(SharedFolder::answer(w, "turn"), QStringLiteral("DONE"));
    // The member's loop ends once the stop file is there.
    const QString stop = QDir(folder.data).filePath(QStringLiteral("stop-the-race"));
    QProcess* racer = folder.start(
        b, QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("while [ ! -e \"$3\" ]; do for s in -journal -wal -shm; do ln \"$1\" \"$2$s\" 2>/dev/null; "
                        "rm -f \"$2$s\"; done; done"),
         QStringLiteral("sh"), target, file, stop});
    ASSERT_TRUE(racer->waitForStarted(10000));
    w->write("turns 700\n");
    w->waitForBytesWritten(10000);
    QHash<QString, Told> told;
    told.insert(QStringLiteral("A"), toldOf(w));
    QFile stopping(stop);
    ASSERT_TRUE(stopping.open(QIODevice::WriteOnly));
    stopping.close();
    EXPECT_TRUE(racer->waitForFinished(30000));
    for (const char* side : {"-journal", "-wal", "-shm"}) {
        const QByteArray name = QFile::encodeName(file) + side;
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && st.st_nlink > 1) ::unlink(name.constData());
    }
    EXPECT_TRUE(SharedFolder::leave(w));
    EXPECT_EQ(stateOf(target), before);
    if (told.value(QStringLiteral("A")).refused > 0) {
        const QString& why = told.value(QStringLiteral("A")).why;
        EXPECT_TRUE(why.contains(QStringLiteral("SDB1.db-")) && !why.contains(QStringLiteral("nable")) &&
                    !why.contains(QStringLiteral("error")))
            << why.toStdString();
    }
    expectEveryToldSaveKept(file, told);
}

std::string linkRaceName(const ::testing::TestParamInfo<LinkRace>& info) {
    static const char* const names[] = {"AnotherCompanyRuleOn", "AnotherCompanyRuleOff", "APrivateFileRuleOn",
                                        "APrivateFileRuleOff"};
    return std::string(names[info.index]);
}

INSTANTIATE_TEST_SUITE_P(
    Races, SideLinkRace,
    ::testing::Values(LinkRace{"another company, the kernel's rule on", true, 1},
                      LinkRace{"another company, the kernel's rule off", true, 0},
                      LinkRace{"a private file of the first account's, the kernel's rule on", false, 1},
                      LinkRace{"a private file of the first account's, the kernel's rule off", false, 0}),
    linkRaceName);

// What a member left beside a company where SQLite takes a side by its name: a FIFO, a side
// this account cannot write, a folder. Neither opening the company nor a save waits on it; a
// save that needs it is refused with a Thai text that names the file (and its owner where that
// is the matter) and ends there, no engine English or statement after it; what needs no side
// there is saved. The company is in its rollback journal (a folder the office shares) or, as
// an earlier release left it, in its log, which the opening folds back into the file from the
// log itself, never opening the index there.
struct StandingSide {
    const char* what;
    const char* side;
    const char* make;  // run as the member, "$1" the side's path
    bool inLog;        // the company put in its log before (as an earlier release did)
    const char* told;  // part of the refusal (nullptr: saved)
};

void PrintTo(const StandingSide& s, std::ostream* os) { *os << s.what; }

class StandingSides : public WithSharedFolder<::testing::TestWithParam<StandingSide>> {};

TEST_P(StandingSides, NeitherAnOpeningNorASaveWaitsAndARefusalIsToldInThai) {
    const StandingSide& p = GetParam();
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QString file = QDir(folder.data).filePath(QStringLiteral("data/SDB1.db"));
    ASSERT_EQ(folder.saveOnce(a, QStringLiteral("SDB1")), QStringLiteral("DONE"));
    if (p.inLog) {
        ASSERT_TRUE(putInJournalMode(file, QStringLiteral("wal")));
    }
    // The emptied journal the writers keep beside the company taken away first (any member may).
    const QString at = file + QLatin1String(p.side);
    if (QFileInfo::exists(at)) {
        ASSERT_TRUE(QFile::remove(at));
    }
    ASSERT_EQ(folder.runAs(b, QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QLatin1String(p.make), QStringLiteral("sh"), at}),
              0);
    QElapsedTimer took;
    took.start();
    const QString said = folder.saveOnce(a, QStringLiteral("SDB1"));
    EXPECT_LT(took.elapsed(), 20000) << "an opening or a save waited on what stands beside the company";
    if (p.told) {
        EXPECT_TRUE(said.contains(QString::fromUtf8(p.told)) && said.contains(QFileInfo(at).fileName()))
            << said.toStdString();
        for (const char* english : {"unable to open", "readonly", "PRAGMA", "INSERT", "BEGIN", "Unable"})
            EXPECT_FALSE(said.contains(QLatin1String(english))) << said.toStdString();
    } else {
        EXPECT_EQ(said, QStringLiteral("DONE"));
    }
}

std::string standingSideName(const ::testing::TestParamInfo<StandingSide>& info) {
    static const char* const names[] = {"AFifoAsTheJournal",
                                        "AFifoAsTheLog",
                                        "AFifoAsTheIndex",
                                        "AFifoAsTheLogOfACompanyInItsLog",
                                        "AFifoAsTheIndexOfACompanyInItsLog",
                                        "AnUnwritableJournal",
                                        "AFolderAsTheJournal",
                                        "AFolderAsTheLogOfACompanyInItsLog"};
    return std::string(names[info.index]);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, StandingSides,
    ::testing::Values(
        StandingSide{"a FIFO as the journal", "-journal", "mkfifo -m 0660 \"$1\"", false, "ไม่ใช่แฟ้มธรรมดา"},
        StandingSide{"a FIFO as the log", "-wal", "mkfifo -m 0660 \"$1\"", false, nullptr},
        StandingSide{"a FIFO as the log's index", "-shm", "mkfifo -m 0660 \"$1\"", false, nullptr},
        StandingSide{"a FIFO as the log of a company in its log", "-wal", "mkfifo -m 0660 \"$1\"", true,
                     "ไม่ใช่แฟ้มธรรมดา"},
        StandingSide{"a FIFO as the index of a company in its log", "-shm", "mkfifo -m 0660 \"$1\"", true, nullptr},
        StandingSide{"a journal the member made 0640", "-journal", "umask 027 && : > \"$1\"", false, "เขียนไม่ได้"},
        StandingSide{"a folder as the journal", "-journal", "mkdir \"$1\"", false, "ไม่ใช่แฟ้มธรรมดา"},
        StandingSide{"a folder as the log of a company in its log", "-wal", "mkdir \"$1\"", true, "ไม่ใช่แฟ้มธรรมดา"}),
    standingSideName);

// A member who may only read a company (0640, set so by its owner) reads it: nothing of the
// member's is left beside the company (no journal, log or index its owner could not write), and
// the owner's saves go on.
TEST_F(SharedFolderAccounts, AnAccountThatMayOnlyReadLeavesNothingBesideTheCompanyThatKeepsItsWritersOut) {
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QString file = QDir(folder.data).filePath(QStringLiteral("data/SDB1.db"));
    ASSERT_EQ(folder.saveOnce(a, QStringLiteral("SDB1")), QStringLiteral("DONE"));
    ASSERT_EQ(folder.runAs(a, QStringLiteral("/bin/chmod"), {QStringLiteral("0640"), file}), 0);
    const struct passwd* pb = ::getpwnam(b.toLocal8Bit().constData());
    ASSERT_NE(pb, nullptr);
    const auto membersBeside = [&] {
        QStringList members;
        for (const QString& name :
             QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("SDB1.db-*")}, QDir::Files | QDir::System))
            if (statOf(QFileInfo(file).absolutePath() + u'/' + name).uid == pb->pw_uid) members << name;
        return members;
    };
    QProcess* reader = folder.writer(b, QStringLiteral("SDB1"), QStringLiteral("B"));
    ASSERT_NE(reader, nullptr) << "the member who may read could not open the company";
    SharedFolder::answer(reader, "waiting");
    // Nothing of the member's while it reads either (a writers' queue among them).
    EXPECT_EQ(membersBeside(), QStringList());
    SharedFolder::leave(reader);
    EXPECT_EQ(membersBeside(), QStringList());
    EXPECT_EQ(folder.saveOnce(a, QStringLiteral("SDB1")), QStringLiteral("DONE"));
}

// The company list's folder set so that only a name's owner may remove or replace it (the
// sticky bit, 3770): the second account adds companies to the first one's list, which is
// written in place and stays the first account's, the group's to read and write; the first
// account, its owner, adds one after.
TEST_F(SharedFolderAccounts, ASecondAccountAddsToTheFirstsCompanyListWhereOnlyOwnersReplaceNames) {
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QString list = cCompanyDatabase(folder.data).ConfigPath();
    const QString config = QFileInfo(list).absolutePath();
    ASSERT_EQ(::chmod(QFile::encodeName(config).constData(), 03770), 0);
    const Stat owned = statOf(list);
    ASSERT_EQ(owned.mode, mode_t(0660));

    EXPECT_EQ(folder.makeCompany(b, QStringLiteral("บริษัท ข จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("SDB2"));
    EXPECT_EQ(statOf(list), owned);
    EXPECT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ค จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("SDB3"));
    EXPECT_EQ(statOf(list), owned);
    EXPECT_EQ(cCompanyDatabase(folder.data).groups().size(), 3);
    EXPECT_EQ(folder.logInAndLeave(b, QStringLiteral("SDB3")), QStringLiteral("IN"));
    EXPECT_EQ(QDir(config).entryList({QStringLiteral("configdb.ini*")}, QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("configdb.ini")});
}

// The first account backs a company up into the shared data folder, beside files of the
// second account's that are not written for minutes and look like what an interrupted backup
// leaves (one named just as a backup names its parts): only the first account's own leftover
// goes; the second account's files keep their bytes, owner and mode.
TEST_F(SharedFolderAccounts, ABackupRemovesOnlyItsOwnAccountsLeftovers) {
    const QString a = folder.accountA(), b = folder.accountB();
    QString out, err;
    ASSERT_EQ(folder.makeCompany(a, QStringLiteral("บริษัท ก จำกัด"), &out, &err), cMkCompany::Done) << err.toStdString();
    const QDir data(folder.data);
    const QStringList others{QStringLiteral("old-year.zip.backup"), QStringLiteral("notes.svpart.txt"),
                             QStringLiteral("SDB1_20240101.zip.ab12cd.svpart")};
    const QString own = data.filePath(QStringLiteral("SDB1_20240102.zip.zz11yy.svpart"));
    for (const QString& name : others)
        ASSERT_EQ(folder.runAs(b, QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"), QStringLiteral("echo kept > \"$1\""), QStringLiteral("sh"),
                                data.filePath(name)}),
                  0);
    ASSERT_EQ(folder.runAs(a, QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("echo left > \"$1\""), QStringLiteral("sh"), own}),
              0);
    const QDateTime old = QDateTime::currentDateTime().addSecs(-600);
    QHash<QString, FileState> before;
    for (const QString& name : others + QStringList{QFileInfo(own).fileName()}) {
        QFile f(data.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime))
            << name.toStdString();
        before.insert(name, stateOf(data.filePath(name)));
    }

    QString said, why;
    EXPECT_EQ(folder.runAs(a, folder.helper,
                           {QStringLiteral("backup"), folder.data, QStringLiteral("SDB1"), QStringLiteral("ADMIN"),
                            data.filePath(QStringLiteral("SDB1_20240103.zip"))},
                           &said, &why),
              0)
        << said.toStdString() << why.toStdString();
    EXPECT_EQ(said, QStringLiteral("DONE"));
    for (const QString& name : others)
        EXPECT_EQ(stateOf(data.filePath(name)), before.value(name)) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("SDB1_20240103.zip"))));
}

// The second account takes the error log's folder away and puts a link to a folder of the
// first account's in its place, again and again, while the first account's program writes
// entries that make the folder when it is missing: the first account's folder keeps its mode
// (0700), nothing goes into it, and no entry goes through the link.
TEST_F(SharedFolderAccounts, AFolderMadeWhileAnotherAccountPutsALinkInItsPlaceKeepsTheFirstAccountsFolder) {
    const QString a = folder.accountA(), b = folder.accountB();
    const QString keep = folder.home(a) + QStringLiteral("/keep");
    ASSERT_EQ(folder.runAs(a, QStringLiteral("/bin/mkdir"), {QStringLiteral("-m"), QStringLiteral("0700"), keep}), 0);
    const Stat before = statOf(keep);
    const QString errlog = QDir(folder.data).filePath(QStringLiteral("Errlog"));
    // The second account's loop, until the test leaves the word (or a minute has gone).
    const QString done = QDir(folder.data).filePath(QStringLiteral("done"));
    QProcess* swapper = folder.start(
        b, QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import os, sys, time\n"
                        "at, target, done = sys.argv[1], sys.argv[2], sys.argv[3]\n"
                        "end = time.time() + 60\n"
                        "while not os.path.exists(done) and time.time() < end:\n"
                        "    for step in (lambda: os.symlink(target, at), lambda: os.unlink(at),\n"
                        "                 lambda: os.unlink(at + '/ProcessErr.log'), lambda: os.rmdir(at)):\n"
                        "        try: step()\n"
                        "        except OSError: pass\n"),
         errlog, keep, done});
    ASSERT_TRUE(swapper->waitForStarted());
    QString written;
    EXPECT_EQ(folder.runAs(a, folder.helper, {QStringLiteral("errlog"), folder.data, QStringLiteral("3000")}, &written),
              0);
    QFile(done).open(QIODevice::WriteOnly);
    EXPECT_TRUE(swapper->waitForFinished(70000));
    EXPECT_EQ(statOf(keep), before);
    EXPECT_TRUE(QDir(keep).isEmpty());
}

// The account's settings folder made a symbolic link by the account itself: the settings are
// kept where it leads only where that is a folder of the account's that no one else enters (its
// files then the account's alone); else nothing is written there, the folder keeps its rights,
// and the account is told why in Thai.
struct LinkedSettings {
    const char* what;
    bool theOthers;  // the folder led to is the other account's, in the office's folder
    mode_t mode;
    bool kept;
};

void PrintTo(const LinkedSettings& c, std::ostream* os) { *os << c.what; }

class LinkedSettingsFolder : public WithSharedFolder<::testing::TestWithParam<LinkedSettings>> {};

TEST_P(LinkedSettingsFolder, SettingsAreKeptOnlyWhereTheLinkLeadsToAFolderOfTheAccountsAlone) {
    const LinkedSettings& c = GetParam();
    const QString a = folder.accountA(), b = folder.accountB();
    const QString owner = c.theOthers ? b : a;
    const QString target = c.theOthers ? QDir(folder.data).filePath(QStringLiteral("settings-b"))
                                       : folder.home(a) + QStringLiteral("/kept");
    ASSERT_EQ(
        folder.runAs(owner, QStringLiteral("/bin/mkdir"), {QStringLiteral("-m"), QString::number(c.mode, 8), target}),
        0);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.mode), 0);  // past the set-group-id bit
    // mkdir -p ~/.config && ln -s TARGET ~/.config/Sumvera
    ASSERT_EQ(folder.runAs(a, QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"),
                            QStringLiteral("mkdir -p \"$HOME/.config\" && ln -s \"$1\" \"$HOME/.config/Sumvera\""),
                            QStringLiteral("sh"), target}),
              0);
    const Stat before = statOf(target);
    QProcessEnvironment env = folder.environment();
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    QString out, err;
    ASSERT_EQ(folder.runAs(a, folder.helper, {QStringLiteral("setting"), QStringLiteral("Key"), QStringLiteral("ค่า")},
                           &out, &err, env),
              0);
    EXPECT_EQ(statOf(target), before);
    const QStringList there = QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (c.kept) {
        EXPECT_EQ(out, QStringLiteral("SAVED")) << err.toStdString();
        ASSERT_EQ(there.size(), 1) << there.join(u' ').toStdString();
        EXPECT_EQ(statOf(QDir(target).filePath(there.first())).mode, mode_t(0600));
    } else {
        EXPECT_EQ(out, QStringLiteral("NOT SAVED"));
        EXPECT_EQ(there, QStringList());
        EXPECT_TRUE(err.contains(QStringLiteral("โปรแกรมไม่ได้บันทึกค่าที่ตั้งไว้ของผู้ใช้ %1").arg(a))) << err.toStdString();
        EXPECT_TRUE(err.contains(QDir(folder.home(a)).filePath(QStringLiteral(".config/Sumvera"))))
            << err.toStdString();
    }
}

std::string linkedSettingsName(const ::testing::TestParamInfo<LinkedSettings>& info) {
    static const char* const names[] = {"OwnFolderNoOneElseEnters", "OwnFolderOthersMayEnter",
                                        "TheOtherAccountsFolder"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedSettingsFolder,
                         ::testing::Values(LinkedSettings{"a folder of its own no one else enters", false, 0700, true},
                                           LinkedSettings{"a folder of its own others may enter", false, 0755, false},
                                           LinkedSettings{"the other account's folder it may write", true, 0770,
                                                          false}),
                         linkedSettingsName);

}  // namespace
