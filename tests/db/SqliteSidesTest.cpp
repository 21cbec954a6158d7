// What SQLite keeps beside a company file (its rollback journal, its log and the log's index),
// as one account's program meets it: a journal a writer killed inside its transaction left,
// judged as SQLite reads it; the log's sides kept where only this account writes them; a
// company file of more than one name; the run lock's rule of busy. SQLite's alone: the server
// keeps no file beside the program. A folder other accounts write is made by root here (the
// group of the system's account "nobody", which has another account in it): without root the
// tests of such a folder are skipped, save in CI.
#include "core/SharedFiles.h"
#include "db/CompanyUse.h"
#include "db/Connection.h"
#include "db/SqliteLog.h"
#include "support/ReleaseBefore.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <iostream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kTable = QStringLiteral("tb_kept");
constexpr int kRows = 2000;

QString textOf(const QString& file) {
    ConnectionText t;
    t.engine = DbEngine::SQLite;
    t.dataSource = file;
    return t.toString();
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return false;
    f.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// The rows' notes as they were first written, and as the killed writer's transaction had them.
QString firstNote(int n) { return QStringLiteral("first %1 ").arg(n).repeated(20); }
QString changedNote(int n) { return QStringLiteral("changed %1 ").arg(n).repeated(20); }

// The moments a writer killed inside its transaction leaves a company at, taken from a real
// writer: the company file before the transaction; and the company file with some of the
// transaction's pages written into it, beside its journal synced before they were (a copy of
// both taken while the writer held its transaction, as a power cut leaves them).
struct KilledWriter {
    QByteArray before;
    QByteArray during;
    QByteArray journal;
};

KilledWriter killedWriter(const QString& folder) {
    KilledWriter k;
    const QString file = QDir(folder).filePath(QStringLiteral("writer.db"));
    Connection w;
    w.CreateIfMissing = true;
    if (!w.Open(textOf(file))) return k;
    w.Execute(QStringLiteral("CREATE TABLE %1 (n INTEGER PRIMARY KEY, note TEXT)").arg(kTable));
    {
        Transaction tx(w);
        for (int n = 1; n <= kRows; ++n)
            w.Execute(QStringLiteral("INSERT INTO %1 (n, note) VALUES (?, ?)").arg(kTable), {n, firstNote(n)});
        tx.commit();
    }
    k.before = bytesOf(file);
    // Few pages in memory: the transaction's pages go into the file before its end.
    w.Execute(QStringLiteral("PRAGMA cache_size = 5"));
    Transaction tx(w);
    for (int n = 1; n <= kRows; ++n)
        w.Execute(QStringLiteral("UPDATE %1 SET note = ? WHERE n = ?").arg(kTable), {changedNote(n), n});
    k.during = bytesOf(file);
    k.journal = bytesOf(file + QStringLiteral("-journal"));
    return k;
}

// A folder of root's that another account may write (the group of "nobody", 2770), as the
// office's folder is; empty where it cannot be made.
QString sharedFolder(const QString& in, gid_t* group) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return QString();
    const QString folder = QDir(in).filePath(QStringLiteral("office"));
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 || ::chown(name.constData(), uid_t(-1), nobody->pw_gid) != 0 ||
        ::chmod(name.constData(), 02770) != 0)
        return QString();
    *group = nobody->pw_gid;
    return folder;
}

#define NEEDS_ROOT()                                                                  \
    do {                                                                              \
        if (::geteuid() != 0) {                                                       \
            if (qEnvironmentVariableIsEmpty("CI")) GTEST_SKIP() << "needs root";      \
            FAIL() << "the tests of a folder other accounts write run as root in CI"; \
        }                                                                             \
    } while (false)

// Whether the text holds words of the engine (Latin letters) once the paths and the account it
// names are left out.
bool holdsEngineWords(QString text, const QString& folder) {
    static const QRegularExpression path(QStringLiteral("/[^ ]*"));
    text.remove(QDir::toNativeSeparators(folder));
    text.remove(path);
    text.remove(accountNameOf(::geteuid()));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{3,}"));
    QString rest = text;
    rest.remove(QStringLiteral("hard link")).remove(QStringLiteral("symbolic link"));
    rest.remove(QStringLiteral("write-ahead log"));
    for (const char* side : {"-journal", "-wal", "-shm"}) rest.remove(QLatin1String(side));
    return rest.contains(latin);
}

class SqliteSides : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString dir() const { return m_dir.path(); }
    // The office's folder made, and a writer killed inside its transaction (its files as they
    // stood before and during it).
    void officeAndKilledWriter(QString* folder, KilledWriter* k) const {
        gid_t group = 0;
        *folder = sharedFolder(dir(), &group);
        ASSERT_FALSE(folder->isEmpty());
        *k = killedWriter(dir());
        ASSERT_FALSE(k->before.isEmpty());
    }

private:
    QTemporaryDir m_dir;
};

// A journal left beside a company in the office's folder, as SQLite reads it: one it would
// roll back (hot: its header synced, some of its transaction's pages in the file) is rolled
// back at the next opening, and emptied through its own descriptor there (the same file
// stays under its name: never removed by its name in a folder others write); one it would
// not (a header a writer killed early had not synced yet, its first twelve bytes zero and a
// nonce after them; an emptied or zero journal; bytes no writer of SQLite's leaves) is the
// company's own and reused. Each time the company opens, holds every committed row and none
// of the killed transaction, is whole, and takes the next save.
TEST_F(SqliteSides, AJournalIsJudgedAsSqliteReadsItAndAHotOneIsRolledBackInPlace) {
    NEEDS_ROOT();
    QString folder;
    KilledWriter k;
    ASSERT_NO_FATAL_FAILURE(officeAndKilledWriter(&folder, &k));
    ASSERT_GT(k.journal.size(), 512) << "the writer's pages did not reach the file before its end";
    ASSERT_EQ(QByteArray(k.journal.left(4)).toHex(), QByteArray("d9d505f9"));
    ASSERT_NE(k.during, k.before);

    QByteArray unsynced = k.journal;
    unsynced.replace(0, 12, QByteArray(12, '\0'));
    const struct {
        const char* what;
        const QByteArray& file;
        QByteArray journal;
    } cases[] = {
        {"a hot journal", k.during, k.journal},
        {"a header not synced yet", k.before, unsynced},
        {"an emptied journal", k.before, QByteArray()},
        {"a zero journal", k.before, QByteArray(4096, '\0')},
        {"bytes no writer of SQLite's leaves", k.before, QByteArray("left by another program").repeated(40)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = QDir(folder).filePath(QStringLiteral("SDB%1.db").arg(++n));
        const QString journal = file + QStringLiteral("-journal");
        ASSERT_TRUE(writeBytes(file, c.file, 0660));
        ASSERT_TRUE(writeBytes(journal, c.journal, 0660));
        const ino_t planted = statOf(journal).st_ino;

        Connection opened;
        ASSERT_TRUE(opened.Open(textOf(file))) << opened.lastError().toStdString();
        EXPECT_EQ(opened.Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("truncate"));
        EXPECT_EQ(opened.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kTable)).toInt(), kRows);
        EXPECT_EQ(
            opened.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE note LIKE 'changed%'").arg(kTable)).toInt(), 0);
        EXPECT_EQ(opened.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const struct stat after = statOf(journal);
        EXPECT_EQ(after.st_ino, planted) << "the journal was removed by its name";
        EXPECT_TRUE(after.st_size == 0 || bytesOf(journal).at(0) == '\0') << "the journal is still hot";
        {
            Transaction tx(opened);
            opened.Execute(QStringLiteral("INSERT INTO %1 (n, note) VALUES (?, 'next')").arg(kTable), {kRows + 1});
            tx.commit();
        }
        Connection other;
        ASSERT_TRUE(other.Open(textOf(file))) << other.lastError().toStdString();
        EXPECT_EQ(other.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kTable)).toInt(), kRows + 1);
        EXPECT_EQ(statOf(journal).st_ino, planted);
    }
}

// A journal a writer killed before it synced its header left in the office's folder (an
// upgrade killed there: the company whole) is one SQLite never rolls back, and one the release
// before refuses. Whatever an opening of this release goes on to do, even nothing but a read,
// it leaves the company as the release before opens it again: the journal emptied through a
// descriptor of its own, still the same file under its name, the company whole as it was.
TEST_F(SqliteSides, AnOpeningLeavesAJournalNoWriterSyncedAsTheReleaseBeforeOpensIt) {
    NEEDS_ROOT();
    QString folder;
    KilledWriter k;
    ASSERT_NO_FATAL_FAILURE(officeAndKilledWriter(&folder, &k));
    QByteArray unsynced = k.journal;
    unsynced.replace(0, 12, QByteArray(12, '\0'));
    ASSERT_FALSE(releaseBeforeTakesJournal(unsynced));
    const struct {
        const char* what;
        bool reads;
    } openings[] = {{"an opening alone", false}, {"an opening that reads", true}};
    int n = 0;
    for (const auto& o : openings) {
        SCOPED_TRACE(o.what);
        const QString file = QDir(folder).filePath(QStringLiteral("SDB%1.db").arg(++n));
        const QString journal = file + QStringLiteral("-journal");
        ASSERT_TRUE(writeBytes(file, k.before, 0660));
        ASSERT_TRUE(writeBytes(journal, unsynced, 0660));
        const ino_t planted = statOf(journal).st_ino;
        {
            Connection opened;
            ASSERT_TRUE(opened.Open(textOf(file))) << opened.lastError().toStdString();
            if (o.reads) {
                EXPECT_EQ(opened.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kTable)).toInt(), kRows);
            }
        }
        EXPECT_TRUE(releaseBeforeTakesJournal(bytesOf(journal))) << bytesOf(journal).left(16).toHex().toStdString();
        EXPECT_EQ(statOf(journal).st_ino, planted) << "the journal was removed by its name";
        EXPECT_EQ(bytesOf(file), k.before);
    }
}

// A log of another database put beside a whole company in the office's folder (a member's, as
// the company's -wal): SQLite reads it as the company's and finds the company damaged. The
// opening is told in Thai that the log is not the company's, naming it and what to move, never
// to restore a backup (the company file alone holds every save), and leaves the file as it was;
// once the log is moved away, the company opens whole.
TEST_F(SqliteSides, ALogOfAnotherDatabaseBesideAWholeCompanyIsNamedAndNoRestoreIsAdvised) {
    NEEDS_ROOT();
    QString folder;
    KilledWriter k;
    ASSERT_NO_FATAL_FAILURE(officeAndKilledWriter(&folder, &k));
    // The other database's log, as a program that holds it leaves it (pages of its own size).
    const QString other = QDir(dir()).filePath(QStringLiteral("other.db"));
    QByteArray log;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(QUrl::fromLocalFile(other).toString(QUrl::FullyEncoded) + QStringLiteral("?vfs=unix"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0",
                                "CREATE TABLE t (n INTEGER PRIMARY KEY, note TEXT)", "CREATE INDEX t_note ON t (note)"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql)));
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t (note) VALUES ('%1')").arg(firstNote(i))));
        log = bytesOf(other + QStringLiteral("-wal"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    ASSERT_GT(log.size(), 32 + 4096);
    const QString file = QDir(folder).filePath(QStringLiteral("SDB1.db"));
    ASSERT_TRUE(writeBytes(file, k.before, 0660));
    ASSERT_TRUE(writeBytes(file + QStringLiteral("-wal"), log, 0660));

    Connection opened;
    EXPECT_FALSE(opened.Open(textOf(file)));
    const QString said = opened.lastError();
    EXPECT_TRUE(said.contains(QStringLiteral("SDB1.db-wal")) && said.contains(QStringLiteral("ไม่ใช่บันทึกล่วงหน้า")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("ย้ายแฟ้ม"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("ข้อมูลสำรองล่าสุด"))) << said.toStdString();
    EXPECT_FALSE(holdsEngineWords(said, folder)) << said.toStdString();
    EXPECT_EQ(bytesOf(file), k.before);

    ASSERT_TRUE(QFile::rename(file + QStringLiteral("-wal"), QDir(dir()).filePath(QStringLiteral("moved-wal"))));
    Connection again;
    ASSERT_TRUE(again.Open(textOf(file))) << again.lastError().toStdString();
    EXPECT_EQ(again.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kTable)).toInt(), kRows);
    EXPECT_EQ(again.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A company file of a second name is never written; the refusal tells where the other name
// is found: the file's number on its disk and the command that lists every name of it there.
TEST_F(SqliteSides, ACompanyOfASecondNameIsRefusedNamingItsNumberAndTheCommandThatFindsItsNames) {
    const KilledWriter k = killedWriter(dir());
    ASSERT_FALSE(k.before.isEmpty());
    const QString file = QDir(dir()).filePath(QStringLiteral("SDB1.db"));
    ASSERT_TRUE(writeBytes(file, k.before, 0600));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(QDir(dir()).filePath(QStringLiteral("other-name.db"))).constData()),
              0);
    QString mount;
    QProcess stat;
    stat.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%m"), file});
    ASSERT_TRUE(stat.waitForFinished(10000));
    mount = QString::fromUtf8(stat.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(mount.isEmpty());

    Connection opened;
    ASSERT_TRUE(opened.Open(textOf(file))) << opened.lastError().toStdString();
    QString said;
    try {
        Transaction tx(opened);
        opened.Execute(QStringLiteral("INSERT INTO %1 (n, note) VALUES (?, 'next')").arg(kTable), {kRows + 1});
        tx.commit();
        ADD_FAILURE() << "a company of two names written";
    } catch (const SvError& e) {
        said = e.description();
    }
    EXPECT_TRUE(said.contains(QStringLiteral("hard link"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("find %1 -xdev -inum %2").arg(mount).arg(quint64(statOf(file).st_ino))))
        << said.toStdString();
}

// A database put under the journal's name (another company's file copied there) is the one
// side a company's journal cannot be: refused before anything reads or writes it, told in Thai
// with nothing of the engine's words, naming it, and never telling anyone to delete it; both
// files keep their bytes.
TEST_F(SqliteSides, ADatabaseInTheJournalsPlaceIsRefusedInThaiAndKept) {
    NEEDS_ROOT();
    QString folder;
    KilledWriter k;
    ASSERT_NO_FATAL_FAILURE(officeAndKilledWriter(&folder, &k));
    const QString file = QDir(folder).filePath(QStringLiteral("SDB1.db"));
    const QString journal = file + QStringLiteral("-journal");
    ASSERT_TRUE(writeBytes(file, k.before, 0660));
    ASSERT_TRUE(writeBytes(journal, k.before, 0660));

    Connection opened;
    EXPECT_FALSE(opened.Open(textOf(file)));
    const QString said = opened.lastError();
    EXPECT_TRUE(said.contains(QStringLiteral("SDB1.db-journal"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("แฟ้มฐานข้อมูล"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("ลบ"))) << said.toStdString();
    EXPECT_FALSE(holdsEngineWords(said, folder)) << said.toStdString();
    EXPECT_EQ(bytesOf(journal), k.before);
    EXPECT_EQ(bytesOf(file), k.before);
}

// A second connection of the program opened on a company in the office's folder while the
// first holds its transaction leaves the first's lock of the file as it was: the opening reads
// the file through SQLite's own descriptor (a descriptor of it opened beside and closed would
// give up every lock the process holds on the file, and another workstation could write
// under the first's transaction).
TEST_F(SqliteSides, ASecondConnectionsOpeningLeavesTheFirstsLockOfTheCompany) {
    NEEDS_ROOT();
    QString folder;
    KilledWriter k;
    ASSERT_NO_FATAL_FAILURE(officeAndKilledWriter(&folder, &k));
    const QString file = QDir(folder).filePath(QStringLiteral("SDB1.db"));
    ASSERT_TRUE(writeBytes(file, k.before, 0660));
    // The write lock as every process meets it (SQLite's reserved byte), looked at through a
    // descriptor closed only once the connections are.
    const int look = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(look, 0);
    const auto writeLockHeld = [look] {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000001;
        lock.l_len = 1;
        return ::fcntl(look, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    };
    {
        Connection first;
        ASSERT_TRUE(first.Open(textOf(file))) << first.lastError().toStdString();
        Transaction tx(first);
        first.Execute(QStringLiteral("INSERT INTO %1 (n, note) VALUES (?, 'first')").arg(kTable), {kRows + 1});
        ASSERT_TRUE(writeLockHeld());
        {
            Connection second;
            ASSERT_TRUE(second.Open(textOf(file))) << second.lastError().toStdString();
            EXPECT_TRUE(writeLockHeld()) << "the first connection's lock was given up by the second's opening";
        }
        tx.commit();
    }
    ::close(look);
}

// What the engine says of the company file itself reaches the user in Thai, naming the file,
// nothing of the engine's words: a company malformed (a page of it overwritten, as another
// program or a forged journal leaves it) read, and a file beside it SQLite cannot open, at the
// opening's first statement and at a save.
TEST_F(SqliteSides, TheEnginesFailuresOfTheCompanyFileAreToldInThai) {
    const KilledWriter k = killedWriter(dir());
    ASSERT_FALSE(k.before.isEmpty());

    // Malformed: the rows' first page overwritten.
    const QString malformed = QDir(dir()).filePath(QStringLiteral("SDB1.db"));
    ASSERT_TRUE(writeBytes(malformed, k.before, 0600));
    int rootPage = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("root-page"));
        db.setDatabaseName(malformed);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(kTable)) &&
                    q.next());
        rootPage = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("root-page"));
    {
        QFile f(malformed);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(qint64(rootPage - 1) * 4096));
        f.write(QByteArray(4096, char(0x5a)));
    }
    Connection opened;
    ASSERT_TRUE(opened.Open(textOf(malformed))) << opened.lastError().toStdString();
    QString said;
    try {
        opened.Scalar(QStringLiteral("SELECT COUNT(*), MAX(note) FROM %1").arg(kTable));
        ADD_FAILURE() << "a malformed company read";
    } catch (const SvError& e) {
        said = e.description();
    }
    EXPECT_TRUE(said.contains(QStringLiteral("เสียหาย")) && said.contains(QStringLiteral("SDB1.db")))
        << said.toStdString();
    EXPECT_FALSE(holdsEngineWords(said, dir())) << said.toStdString();
    opened.Close();

    // A log beside the company whose name the system refuses (too long): the opening's first
    // statement reads the company in its log.
    const QString longName = QDir(dir()).filePath(QString(252, u'c'));
    {
        QFile::copy(QDir(dir()).filePath(QStringLiteral("writer.db")), longName);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("in-log"));
        db.setDatabaseName(longName);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("in-log"));
    QByteArray header = bytesOf(longName);
    ASSERT_GT(header.size(), 20);
    header[18] = header[19] = 2;  // the file in its log
    ASSERT_TRUE(writeBytes(longName, header, 0600));
    Connection inLog;
    EXPECT_FALSE(inLog.Open(textOf(longName)));
    EXPECT_TRUE(inLog.lastError().contains(QStringLiteral("เปิดแฟ้มประกอบ"))) << inLog.lastError().toStdString();
    EXPECT_FALSE(holdsEngineWords(inLog.lastError(), dir())) << inLog.lastError().toStdString();

    // The same company in its rollback journal: its save cannot make the journal.
    header[18] = header[19] = 1;
    ASSERT_TRUE(writeBytes(longName, header, 0600));
    Connection journal;
    ASSERT_TRUE(journal.Open(textOf(longName))) << journal.lastError().toStdString();
    journal.dialect().shareWithReaders(journal);
    try {
        Transaction tx(journal);
        journal.Execute(QStringLiteral("INSERT INTO %1 (n, note) VALUES (?, 'next')").arg(kTable), {kRows + 1});
        tx.commit();
        ADD_FAILURE() << "saved without its journal";
    } catch (const SvError& e) {
        said = e.description();
    }
    EXPECT_TRUE(said.contains(QStringLiteral("เปิดแฟ้มประกอบ"))) << said.toStdString();
    EXPECT_FALSE(holdsEngineWords(said, dir())) << said.toStdString();
}

// A run's lock is refused as busy only where another connection holds it, never for any
// other failure of its lock file, which is told as what it is, in Thai: a lock file that holds
// what no lock file holds. The same for the gate a log-in passes.
TEST_F(SqliteSides, ARunLockIsBusyOnlyWhereAnotherRunHoldsIt) {
    const QString file = QDir(dir()).filePath(QStringLiteral("SDB1.db"));
    Connection conn;
    conn.CreateIfMissing = true;
    ASSERT_TRUE(conn.Open(textOf(file))) << conn.lastError().toStdString();
    Connection other;
    ASSERT_TRUE(other.Open(textOf(file))) << other.lastError().toStdString();
    {
        const std::unique_ptr<UseMark> held = other.runLock(QStringLiteral("gl_post"));
        ASSERT_TRUE(held);
        EXPECT_EQ(conn.runLock(QStringLiteral("gl_post")), nullptr);
        EXPECT_EQ(conn.runLock(QStringLiteral("gl_post"), RunLockMode::Shared), nullptr);
    }
    const QString lockFolder = file + QStringLiteral(".inuse");
    const QByteArray junk = QByteArray("not a lock file ").repeated(64);
    for (const char* name : {"run_gl_close", "gate"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeBytes(QDir(lockFolder).filePath(QLatin1String(name)), junk, 0660));
    }
    for (const RunLockMode mode : {RunLockMode::Alone, RunLockMode::Shared}) {
        try {
            const std::unique_ptr<UseMark> lock = conn.runLock(QStringLiteral("gl_close"), mode);
            ADD_FAILURE() << (lock ? "taken" : "answered busy");
        } catch (const SvError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("run_gl_close"))) << e.description().toStdString();
            EXPECT_FALSE(holdsEngineWords(e.description(), dir())) << e.description().toStdString();
        }
    }
    EXPECT_FALSE(conn.markInUse(QStringLiteral("PC1 (test)")));
    EXPECT_TRUE(conn.lastError().contains(QStringLiteral("gate"))) << conn.lastError().toStdString();
    EXPECT_FALSE(conn.lastError().contains(QStringLiteral("กำลังถูกลบหรือเรียกคืน"))) << conn.lastError().toStdString();
}

// The threads of this process that fold a log into its company file and that watch the rights
// of a company held in its log, by the names the system lists them by.
int threadsNow() {
    int threads = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly)) continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name == sqlitelog::kFoldThreadName || name == sqlitelog::kWatchThreadName) ++threads;
    }
    return threads;
}

// Run by TheFoldsThreadEndsWithTheProgramsApplication in a child process: a program that
// saves into a company in its log and ends its application object at once; what it counted.
TEST(FoldChild, SavesAndEnds) {
    const QString folder = qEnvironmentVariable("SUMVERA_TEST_FOLD_IN");
    if (folder.isEmpty()) GTEST_SKIP() << "helper process of TheFoldsThreadEndsWithTheProgramsApplication";
    static int argc = 1;
    static char name[] = "fold-child";
    static char* argv[] = {name, nullptr};
    int before = 0, saved = 0;
    {
        QCoreApplication app(argc, argv);
        Connection c;
        c.CreateIfMissing = true;
        ASSERT_TRUE(c.Open(textOf(QDir(folder).filePath(QStringLiteral("SDB1.db"))))) << c.lastError().toStdString();
        c.dialect().shareWithReaders(c);
        ASSERT_EQ(c.Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        before = threadsNow();
        c.Execute(QStringLiteral("CREATE TABLE tb_folded (n INTEGER PRIMARY KEY)"));
        c.Execute(QStringLiteral("INSERT INTO tb_folded DEFAULT VALUES"));
        saved = threadsNow();
    }
    std::cout << "THREADS " << before << " " << saved << " " << threadsNow() << std::endl;
}

// The threads that fold a company's log into its file and watch the rights of a company held in
// its log, started by the program's first save into a log, end with the program's application
// object: no fold or leaving runs as the program ends.
TEST_F(SqliteSides, TheFoldsThreadEndsWithTheProgramsApplication) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SUMVERA_TEST_FOLD_IN"), dir());
    child.setProcessEnvironment(env);
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                {QStringLiteral("--gtest_filter=FoldChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << said.toStdString();
    static const QRegularExpression counted(QStringLiteral("THREADS (\\d+) (\\d+) (\\d+)"));
    const QRegularExpressionMatch m = counted.match(said);
    ASSERT_TRUE(m.hasMatch()) << said.toStdString();
    EXPECT_EQ(m.captured(2).toInt(), m.captured(1).toInt() + 2) << "no threads began to fold and watch the log";
    EXPECT_EQ(m.captured(3).toInt(), m.captured(1).toInt())
        << "a thread that folds or watches outlived the application";
}

}  // namespace
