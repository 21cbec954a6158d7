// A SQLite company's lock folder, where every account of the office's group may rename any
// name: another account renames, in a loop, a link to this account's own SQLite file over the
// hold file while this account's program holds the company again and again. Each hold is had
// or refused in Thai; the private file never takes a hold's label.
#include "core/SvError.h"
#include "db/CompanyUse.h"
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray digestOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

class LockFolderSwap : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (isPg()) GTEST_SKIP() << "a hold on PostgreSQL is a session's lock, kept in no file";
    }
};

TEST_P(LockFolderSwap, ALinkRenamedOverTheHoldFileInALoopNeverReachesAPrivateDatabase) {
    // This account's own SQLite file elsewhere, with a table of the name a hold writes.
    QTemporaryDir own;
    const QString secret = own.filePath(QStringLiteral("private.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("private"));
        db.setDatabaseName(secret);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE mark (label TEXT)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO mark (label) VALUES ('mine 1'), ('mine 2')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("private"));
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QByteArray before = digestOf(secret);

    QStringList users;
    ASSERT_TRUE(conn.holdAlone(&users, QStringLiteral("PC1")));  // the lock folder made
    const QByteArray folder = QFile::encodeName(conn.database().databaseName() + QStringLiteral(".inuse"));
    const QByteArray target = QFile::encodeName(secret);
    std::atomic<bool> stop = false;
    std::thread other([&] {
        const int at = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        while (!stop) {
            ::symlinkat(target.constData(), at, "swap-link");
            ::renameat(at, "swap-link", at, "hold");
            const int made = ::openat(at, "swap-file", O_CREAT | O_WRONLY, 0660);
            if (made >= 0) ::close(made);
            ::renameat(at, "swap-file", at, "hold");
        }
        ::close(at);
    });
    int held = 0;
    QStringList told;
    for (int i = 0; i < 400; ++i) {
        try {
            if (conn.holdAlone(&users, QStringLiteral("PC1"))) ++held;
        } catch (const SvError& e) {
            told << e.description();
        }
    }
    stop = true;
    other.join();

    EXPECT_EQ(digestOf(secret), before);
    EXPECT_EQ(QFileInfo(secret).permissions() & 0x0777, QFileDevice::Permissions(0x0600));
    for (const QString& text : std::as_const(told))
        EXPECT_TRUE(text.contains(QStringLiteral("แฟ้มล็อก"))) << text.toStdString();
    EXPECT_EQ(held + told.size(), 400);
    // The link left in the hold file's place is told; once it is gone the company is held.
    ::unlink((folder + "/hold").constData());
    ASSERT_EQ(::symlink(target.constData(), (folder + "/hold").constData()), 0);
    try {
        conn.holdAlone(&users, QStringLiteral("PC1"));
        ADD_FAILURE() << "held through a link";
    } catch (const SvError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("ลิงก์"))) << e.description().toStdString();
    }
    ASSERT_EQ(::unlink((folder + "/hold").constData()), 0);
    EXPECT_TRUE(conn.holdAlone(&users, QStringLiteral("PC1")));
    EXPECT_EQ(digestOf(secret), before);
}

INSTANTIATE_DB_TEST(LockFolderSwap);

}  // namespace
