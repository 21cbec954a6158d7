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
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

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
    return rest.contains(latin);
}

class SqliteSides : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString dir() const { return m_dir.path(); }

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
    gid_t group = 0;
    const QString folder = sharedFolder(dir(), &group);
    ASSERT_FALSE(folder.isEmpty());
    const KilledWriter k = killedWriter(dir());
    ASSERT_FALSE(k.before.isEmpty());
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

// A database put under the journal's name (another company's file copied there) is the one
// side a company's journal cannot be: refused before anything reads or writes it, told in Thai
// with nothing of the engine's words, naming it, and never telling anyone to delete it; both
// files keep their bytes.
TEST_F(SqliteSides, ADatabaseInTheJournalsPlaceIsRefusedInThaiAndKept) {
    NEEDS_ROOT();
    gid_t group = 0;
    const QString folder = sharedFolder(dir(), &group);
    ASSERT_FALSE(folder.isEmpty());
    const KilledWriter k = killedWriter(dir());
    ASSERT_FALSE(k.before.isEmpty());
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

}  // namespace
