// A disk with no room left where the company is kept: an SQLite company's folder on a disk
// the test fills to its last byte, a PostgreSQL server that answers every write of the
// company's table with its disk full (SQLSTATE 53100, as it does when its disk fills). Every
// road tells it in Thai as a full disk, naming where room is wanting, with nothing of the
// engine's words: the saves, the runs (never refused as busy by a run lock it could not
// write), the backup, the restore and the log-in; the company opens to be read or is told
// why not; and once room is back every save told as saved is there.
#include "db/Connection.h"
#include "runs/LedgerRun.h"
#include "schema/SchemaRegistry.h"
#include "session/ShownFailure.h"
#include "support/FullDisk.h"
#include "support/TestDb.h"
#include "upkeep/backup/BackupRestore.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kTable = QStringLiteral("tb_fd_saves");

schema::Registry savesRegistry() {
    schema::Builder b;
    b.table(kTable).integer(QStringLiteral("n")).text(QStringLiteral("memo")).key({QStringLiteral("n")});
    return schema::Registry(std::move(b));
}

// A memo that takes room: a few pages of the file or the server's table.
QString memo(int n) { return QStringLiteral("memo %1 ").arg(n).repeated(8000); }

// Whether the text holds words of the engine (Latin letters) once the place it names is left
// out: the Thai says it all.
bool holdsEngineWords(QString text, const QString& place) {
    text.remove(place);
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return text.contains(latin);
}

class FullDisk : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (isPg()) {
            text = connectionText();
            // The server's own failure of a write it has no room for.
            conn.Execute(
                QStringLiteral("CREATE FUNCTION fd_no_room() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "RAISE EXCEPTION 'could not extend file \"base/16384/16385\": No space left on device' "
                               "USING ERRCODE = 'disk_full', HINT = 'Check free disk space.'; END $$"));
        } else {
            conn.Close();
            MOUNT_FULL_DISK_OR_SKIP(disk, 4 << 20);
            ConnectionText t;
            t.engine = DbEngine::SQLite;
            t.dataSource = disk.filePath(QStringLiteral("SDB1.db"));
            text = t.toString();
            conn.CreateIfMissing = true;
            ASSERT_TRUE(conn.Open(text)) << conn.lastError().toStdString();
            conn.CreateIfMissing = false;
            // As the log-in opens it.
            conn.dialect().shareWithReaders(conn);
        }
        for (const QString& sql : registry.createTableStatements(registry.tables().first(), conn.dialect()))
            conn.Execute(sql);
        place = isPg() ? QStringLiteral("เครื่องแม่ข่ายฐานข้อมูล ") + QString::fromLatin1(qgetenv("SUMVERA_TEST_PGHOST")) +
                             u':' + QString::fromLatin1(qgetenv("SUMVERA_TEST_PGPORT"))
                       : DbDiskFull::folderOf(disk.filePath(QStringLiteral("SDB1.db")));
    }
    void TearDown() override {
        if (!isPg()) conn.Close();
        DbTest::TearDown();
    }

    void fill() {
        if (isPg())
            conn.Execute(QStringLiteral("CREATE TRIGGER fd_full BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW "
                                        "EXECUTE FUNCTION fd_no_room()")
                             .arg(kTable));
        else
            ASSERT_TRUE(disk.fill());
    }
    void empty() {
        if (isPg())
            conn.Execute(QStringLiteral("DROP TRIGGER fd_full ON %1").arg(kTable));
        else
            disk.empty();
    }
    // A save of one row, told as saved when it returns.
    void save(Connection& c, int n) {
        Transaction tx(c);
        c.Execute(QStringLiteral("INSERT INTO %1 (n, memo) VALUES (?, ?)").arg(kTable), {n, memo(n)});
        tx.commit();
    }
    // The save refused as a full disk, told in Thai by the work it stopped.
    void refused(Connection& c, int n, DbWork work) {
        try {
            save(c, n);
            ADD_FAILURE() << "saved on a full disk";
        } catch (const DbDiskFull& e) {
            EXPECT_EQ(e.place(), place);
            EXPECT_FALSE(holdsEngineWords(e.description(), place)) << e.description().toStdString();
            const QString told = plainFailureText(e, work);
            EXPECT_EQ(told, DbDiskFull::text(place, work));
            EXPECT_TRUE(told.contains(place)) << told.toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not told as a full disk: " << e.what();
        }
    }
    int savedRows(Connection& c) { return c.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kTable)).toInt(); }

    FullDiskFolder disk;
    QString text;
    QString place;
    const schema::Registry registry = savesRegistry();
};

// Saves and a run on a full disk: every one refused as a full disk (never a conflict, nor a
// wait behind another workstation), the run lock had all the same and refused to another run
// only; once room is back every save told as saved is there, and the next saves go in.
TEST_P(FullDisk, SavesAndRunsAreToldAsAFullDiskAndEveryToldSaveIsKept) {
    Connection other;
    ASSERT_TRUE(other.Open(text)) << other.lastError().toStdString();
    int told = 0;
    for (; told < 5; ++told) save(conn, told);
    fill();
    for (int i = 0; i < 10; ++i) refused(i % 2 ? other : conn, 100 + i, DbWork::Save);

    // A batch run: its locks had (no other run holds them), refused to a second run as busy
    // meanwhile, and its work told as the full disk it met.
    LedgerRun run(conn, QStringLiteral("fd_run"), 1);
    bool reached = false;
    EXPECT_EQ(run.run([&] {
        reached = true;
        EXPECT_EQ(other.runLock(QStringLiteral("fd_run")), nullptr);
        conn.Execute(QStringLiteral("INSERT INTO %1 (n, memo) VALUES (200, ?)").arg(kTable), {memo(200)});
    }),
              RunOutcome::Failed);
    EXPECT_TRUE(reached) << run.message().toStdString();
    EXPECT_EQ(run.message(), DbDiskFull::text(place, DbWork::Run));
    const std::unique_ptr<UseMark> again = other.runLock(QStringLiteral("fd_run"));
    EXPECT_NE(again, nullptr);

    empty();
    for (; told < 8; ++told) save(told % 2 ? other : conn, told);
    EXPECT_EQ(savedRows(conn), told);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE n >= 100").arg(kTable)).toInt(), 0);
    if (!isPg()) {
        EXPECT_EQ(conn.Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

// The backup into the full folder and the restore into the full company end at their Thai,
// the company unchanged; the company no program holds opens to be read or is told in Thai why
// not, and the log-in's mark of a workstation the same.
TEST_P(FullDisk, BackupRestoreAndTheLogInTellAFullDiskInThai) {
    save(conn, 1);
    save(conn, 2);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString archive = elsewhere.filePath(QStringLiteral("SDB1.zip"));
    QString error;
    ASSERT_TRUE(BackupRestore(registry).backupDatabase(conn, archive, {}, &error)) << error.toStdString();
    save(conn, 3);
    fill();

    if (!isPg()) {
        // Into the folder with no room.
        EXPECT_FALSE(
            BackupRestore(registry).backupDatabase(conn, disk.filePath(QStringLiteral("SDB1.zip")), {}, &error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(disk.path()))) << error.toStdString();
        EXPECT_FALSE(holdsEngineWords(error, QDir::toNativeSeparators(disk.path()))) << error.toStdString();
    }
    error.clear();
    EXPECT_FALSE(BackupRestore(registry).restoreDatabase(conn, archive, {}, &error));
    EXPECT_TRUE(error.contains(DbDiskFull::text(place))) << error.toStdString();
    EXPECT_FALSE(holdsEngineWords(error, place)) << error.toStdString();

    // The log-in: the workstation's mark, and on SQLite the company opened by a program
    // when no other holds it.
    Connection login;
    ASSERT_TRUE(login.Open(text)) << login.lastError().toStdString();
    if (!login.markInUse(QStringLiteral("PC1 (fd)"))) {
        EXPECT_TRUE(login.lastError().contains(place)) << login.lastError().toStdString();
        EXPECT_FALSE(holdsEngineWords(login.lastError(), place)) << login.lastError().toStdString();
    }
    login.Close();
    if (!isPg()) {
        conn.Close();
        if (login.Open(text)) {
            EXPECT_EQ(savedRows(login), 3);
        } else {
            EXPECT_EQ(login.lastError(), DbDiskFull::openingText(place));
        }
        login.Close();
    }

    empty();
    if (!conn.IsOpen()) {
        ASSERT_TRUE(conn.Open(text)) << conn.lastError().toStdString();
    }
    EXPECT_EQ(savedRows(conn), 3);
    EXPECT_TRUE(BackupRestore(registry).restoreDatabase(conn, archive, {}, &error)) << error.toStdString();
    EXPECT_EQ(savedRows(conn), 2);
}

// A company no program holds, on a disk filled after the last program closed it (its
// write-ahead log folded into the file and gone): it opens to be read, or the open is told
// in Thai as the full disk it met; with room back it opens and holds every save.
TEST_P(FullDisk, ACompanyNoProgramHoldsOpensToBeReadOrIsToldWhyNot) {
    if (isPg()) GTEST_SKIP() << "a server opens its databases itself";
    for (int n = 1; n <= 3; ++n) save(conn, n);
    conn.Close();
    fill();
    Connection reader;
    if (reader.Open(text)) {
        EXPECT_EQ(savedRows(reader), 3);
    } else {
        EXPECT_EQ(reader.lastError(), DbDiskFull::openingText(place));
    }
    reader.Close();
    empty();
    ASSERT_TRUE(reader.Open(text)) << reader.lastError().toStdString();
    EXPECT_EQ(savedRows(reader), 3);
}

// A disk with no room left for a new file's name either (every inode taken): the run's lock
// file, the workstation's mark and the restore's hold cannot be made, and each is told as the
// full disk it met, never as another's run or hold.
TEST_P(FullDisk, NoRoomForANewFileIsToldAsAFullDiskToo) {
    if (isPg()) GTEST_SKIP() << "a server makes its files itself";
    save(conn, 1);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString archive = elsewhere.filePath(QStringLiteral("SDB1.zip"));
    QString error;
    ASSERT_TRUE(BackupRestore(registry).backupDatabase(conn, archive, {}, &error)) << error.toStdString();
    fill();
    ASSERT_TRUE(disk.fillNames());

    LedgerRun run(conn, QStringLiteral("fd_named_run"), 1);
    EXPECT_EQ(run.run([] {}), RunOutcome::Failed);
    EXPECT_EQ(run.message(), DbDiskFull::text(place, DbWork::Run));
    EXPECT_FALSE(conn.markInUse(QStringLiteral("PC1 (fd)")));
    EXPECT_EQ(conn.lastError(), DbDiskFull::openingText(place));
    EXPECT_FALSE(BackupRestore(registry).restoreDatabase(conn, archive, {}, &error));
    EXPECT_TRUE(error.contains(DbDiskFull::text(place))) << error.toStdString();

    empty();
    EXPECT_EQ(run.run([] {}), RunOutcome::Done) << run.message().toStdString();
    EXPECT_TRUE(conn.markInUse(QStringLiteral("PC1 (fd)"))) << conn.lastError().toStdString();
    EXPECT_EQ(savedRows(conn), 1);
}

INSTANTIATE_DB_TEST(FullDisk);

}  // namespace
