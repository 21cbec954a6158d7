// Speed of backup and restore against the engine's own dump and load, on a million
// journal lines. Disabled: run it by hand with --gtest_also_run_disabled_tests in a
// release build (needs the sqlite3 program and PostgreSQL's psql).
#include "schema/SchemaRegistry.h"
#include "support/TestDb.h"
#include "upkeep/BackupRestore.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

#include <cstdio>

namespace {

// Fills one table with a million generated rows, times backup, check and restore on it through
// BackupRestore, then has the engine's command line program dump and load the same table. The row
// count and the debit less credit sum, taken before the backup, are the yardstick for what comes
// back. The order matters: the PostgreSQL branch empties the table, so our own restore must be
// timed and checked before it. The run passes when our backup and restore together take less than
// three times the engine's time.
constexpr int kRows = 1000000;

// A registry of the journal lines alone.
schema::Registry journalRegistry() {
    // An undeclared table leaves the registry empty, which the test's size check reports before it
    // takes the first table.
    const schema::Table* t = schema::Registry::instance().table(QStringLiteral("tb_gl_transsub"));
    schema::Builder b;
    if (t) b.tables << *t;
    return schema::Registry(std::move(b));
}

QString psqlPath() { return QStringLiteral("/usr/lib/postgresql/15/bin/psql"); }

// Runs a program and returns the seconds it took; -1 when it failed.
double timed(const QString& program, const QStringList& args, const QProcessEnvironment& env = {},
             const QString& stdoutFile = {}) {
    QProcess p;
    if (!env.isEmpty()) p.setProcessEnvironment(env);
    if (!stdoutFile.isEmpty()) p.setStandardOutputFile(stdoutFile);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // The -1 lifts QProcess's default limit of 30 seconds, which a load of this size could pass. A
    // program that cannot be started ends here too.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    return t.elapsed() / 1000.0;
}

}  // namespace

class BackupBenchmarkTest : public DbTest {};

TEST_P(BackupBenchmarkTest, DISABLED_MillionJournalLinesAgainstTheEnginesOwnDumpAndLoad) {
    const schema::Registry reg = journalRegistry();
    ASSERT_EQ(reg.tables().size(), 1) << "tb_gl_transsub is not declared";
    for (const QString& sql : reg.prepareStatements(conn.dialect())) conn.Execute(sql);
    for (const QString& sql : reg.createTableStatements(reg.tables()[0], conn.dialect())) conn.Execute(sql);

    // One statement fills the table on both engines.
    QElapsedTimer fill;
    fill.start();
    // x runs from 0 to 999999, and ten rows in a row share a docno. For x = 25 the row is JV2,
    // item 6, account 11125, credit 0.25, with desc_2 NULL because 25 does not divide by 3. The
    // NULLs, the Thai text and the comma and bar in desc_2 all have to survive the round trip.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, "
                       "amountcr, desc_1, desc_2, rowitem) "
                       "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                       "SELECT 'GL', 'JV', 'JV' || (x / 10), '1' || (1100 + x % 37), '-', '-', "
                       "CASE WHEN x % 2 = 0 THEN (x % 100000) / 100.0 ELSE 0 END, "
                       "CASE WHEN x % 2 = 1 THEN (x % 100000) / 100.0 ELSE 0 END, "
                       "'รายการบัญชี ' || x, CASE WHEN x % 3 = 0 THEN 'ref,|' || x END, x % 10 + 1 FROM n")
            .arg(kRows - 1));
    // Statistics as a database in use has them (PostgreSQL's autovacuum gathers them soon
    // after a load; without them it sorts the table instead of reading its key index).
    conn.Execute(QStringLiteral("ANALYZE tb_gl_transsub"));
    ASSERT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub")).toLongLong(), kRows);
    // Each even row's debit is 0.01 below the next row's credit, so the 500000 pairs come to
    // -5000, a figure that lost rows would shift.
    const QString sumSql = QStringLiteral("SELECT CAST(SUM(amountdr) - SUM(amountcr) AS TEXT) FROM tb_gl_transsub");
    const QString sum = conn.Scalar(sumSql).toString();
    std::printf("[%s] filled %d rows in %.2f s\n", qPrintable(conn.dialect().name()), kRows, fill.elapsed() / 1000.0);

    // Ours.
    const QString zipPath = tempPath() + QStringLiteral("/SDB1_bench.zip");
    BackupRestore br(reg);
    QString error;
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(br.backupDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    const double ourDump = t.elapsed() / 1000.0;
    t.restart();
    // Timed for the printout only; the totals add just the backup and the restore.
    ASSERT_TRUE(br.checkBackup(zipPath, &error)) << error.toStdString();
    const double ourCheck = t.elapsed() / 1000.0;
    t.restart();
    // The table is still full here, so a restore that added rows instead of replacing them would
    // show two million below.
    ASSERT_TRUE(br.restoreDatabase(conn, zipPath, {}, &error)) << error.toStdString();
    const double ourLoad = t.elapsed() / 1000.0;
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub")).toLongLong(), kRows);
    EXPECT_EQ(conn.Scalar(sumSql).toString(), sum);

    // The engine's own.
    double ownDump = -1, ownLoad = -1;
    qint64 ownSize = 0;
    if (!isPg()) {
        const QString db = tempPath() + QStringLiteral("/test.db");
        const QString sql = tempPath() + QStringLiteral("/dump.sql");
        const QString loaded = tempPath() + QStringLiteral("/loaded.db");
        ownDump = timed(QStringLiteral("sqlite3"), {db, QStringLiteral(".dump tb_gl_transsub")}, {}, sql);
        // The dump carries its own CREATE TABLE, so it loads into a new file and leaves the test's
        // database alone.
        ownLoad = timed(QStringLiteral("sqlite3"), {loaded, QStringLiteral(".read ") + sql});
        ownSize = QFileInfo(sql).size();
    } else {
        ConnectionText ct;
        ASSERT_TRUE(ConnectionText::parse(connectionText(), ct));
        // Starts from the system's variables because a set environment replaces the inherited one
        // entirely.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), ct.password);
        // The \copy commands name the table without a schema, so the search path has to lead to
        // the test's own.
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=%1,public").arg(ct.schema));
        // A data source of localhost:5432 splits into localhost and 5432.
        const QString host = ct.dataSource.section(QLatin1Char(':'), 0, 0);
        const QString port = ct.dataSource.section(QLatin1Char(':'), 1, 1);
        const QStringList base{QStringLiteral("-h"), host,
                               QStringLiteral("-p"), port,
                               QStringLiteral("-U"), ct.userId,
                               QStringLiteral("-d"), ct.catalog,
                               QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
        const QString file = tempPath() + QStringLiteral("/copy.txt");
        ownDump = timed(
            psqlPath(),
            base + QStringList{QStringLiteral("-c"), QStringLiteral("\\copy tb_gl_transsub TO '%1'").arg(file)}, env);
        // Without this the load would add to the rows already there. It stays outside the timing,
        // and must be committed before psql starts, as its lock would block the other session.
        conn.Execute(QStringLiteral("TRUNCATE TABLE tb_gl_transsub"));
        ownLoad = timed(
            psqlPath(),
            base + QStringList{QStringLiteral("-c"), QStringLiteral("\\copy tb_gl_transsub FROM '%1'").arg(file)}, env);
        ownSize = QFileInfo(file).size();
        EXPECT_EQ(conn.Scalar(sumSql).toString(), sum);
    }
    // Stops on the -1 of a failed program, and keeps zero out of the divisions below.
    ASSERT_GT(ownDump, 0);
    ASSERT_GT(ownLoad, 0);
    std::printf("[%s] ours: backup %.2f s (archive %.1f MB), restore %.2f s (its check alone %.2f s); total %.2f s\n",
                qPrintable(conn.dialect().name()), ourDump, QFileInfo(zipPath).size() / 1e6, ourLoad, ourCheck,
                ourDump + ourLoad);
    std::printf("[%s] engine: dump %.2f s (%.1f MB), load %.2f s; total %.2f s\n", qPrintable(conn.dialect().name()),
                ownDump, ownSize / 1e6, ownLoad, ownDump + ownLoad);
    std::printf("[%s] ratio: backup %.2fx, restore %.2fx, together %.2fx\n", qPrintable(conn.dialect().name()),
                ourDump / ownDump, ourLoad / ownLoad, (ourDump + ourLoad) / (ownDump + ownLoad));
    // Only the sum is bound: a backup of 4 s against 1 s and a restore of 6 s against 4 s give 10
    // / 5 = 2.0 and pass, though the backup alone is at 4x.
    EXPECT_LT((ourDump + ourLoad) / (ownDump + ownLoad), 3.0);
}

INSTANTIATE_DB_TEST(BackupBenchmarkTest);
