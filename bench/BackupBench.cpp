// Backup and restore of the journal lines against the engine's own dump and load
// (sqlite3's .dump and .read, and its online backup .backup and .restore, over a company as
// the program restores over one; psql's \copy out and in, the load with the key built after
// the rows as the engine's own restore loads), and against the engine's own copy deflated
// into an archive at the backup's level and inflated back before its load. On SQLite the
// restore's floor of its own kind is the engine's row-level load over a company, on its own
// handle.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "db/Dialect.h"
#include "schema/SchemaRegistry.h"
#include "upkeep/backup/BackupArchive.h"
#include "upkeep/backup/BackupRestore.h"
#include "upkeep/backup/ZipLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>
#include <string>
#include <vector>

namespace bench {

namespace {

// A registry of the journal lines alone.
schema::Registry journalRegistry() {
    const schema::Table* t = schema::Registry::instance().table(QStringLiteral("tb_gl_transsub"));
    require(t, QStringLiteral("tb_gl_transsub is not declared"));
    schema::Builder b;
    b.tables << *t;
    return schema::Registry(std::move(b));
}

// The program on the path, or else in the newest PostgreSQL's own folder.
QString program(const QString& name) {
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        if (!versions.isEmpty())
            path = QStandardPaths::findExecutable(name,
                                                  {QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.last())});
    }
    require(!path.isEmpty(), QStringLiteral("the %1 program is missing").arg(name));
    return path;
}

// Milliseconds a program took; fails when it does.
double timedRun(const QString& program, const QStringList& args, const QProcessEnvironment& env = {},
                const QString& stdoutFile = {}) {
    QProcess p;
    if (!env.isEmpty()) p.setProcessEnvironment(env);
    if (!stdoutFile.isEmpty()) p.setStandardOutputFile(stdoutFile);
    Stopwatch w;
    p.start(program, args);
    const bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const double ms = w.lap();
    require(ok, QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAllStandardError())));
    return ms;
}

// Fails unless the SQLite file holds the lines with the amounts summed to `sum`.
void requireLines(const QString& file, const QString& countSql, qint64 rows, const QString& sumSql, const QString& sum,
                  const QString& what) {
    ConnectionText t;
    t.engine = DbEngine::SQLite;
    t.dataSource = file;
    Connection c;
    require(c.Open(t.toString()), [&] { return c.lastError(); });
    require(c.Scalar(countSql).toLongLong() == rows, QStringLiteral("%1 lost journal lines").arg(what));
    require(c.Scalar(sumSql).toString() == sum, QStringLiteral("%1 changed the amounts").arg(what));
}

// Milliseconds to deflate the file into an archive of one entry, as the backup deflates its
// dump (the same writer, at the same level).
double deflated(const QString& file, const QString& zipPath) {
    return msOf([&] { writeBackupArchive(zipPath, zipPath, file, {}, 0, 100); });
}

// Milliseconds to inflate the archive's one entry back into the file; with no file, read
// whole and let go, as a check of the archive reads it.
double inflated(const QString& zipPath, const QString& file = {}) {
    return msOf([&] {
        int err = 0;
        zip_t* za = libzip::zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &err);
        require(za != nullptr, QStringLiteral("the bare archive %1 cannot be opened").arg(zipPath));
        zip_file_t* entry = libzip::zip_fopen_index(za, 0, 0);
        require(entry != nullptr, QStringLiteral("the bare archive has no entry"));
        QFile out(file);
        require(file.isEmpty() || out.open(QIODevice::WriteOnly | QIODevice::Truncate),
                QStringLiteral("cannot write %1").arg(file));
        QByteArray buf(4 << 20, Qt::Uninitialized);
        zip_int64_t n = 0;
        while ((n = libzip::zip_fread(entry, buf.data(), zip_uint64_t(buf.size()))) > 0)
            require(file.isEmpty() || out.write(buf.constData(), n) == n, QStringLiteral("cannot write %1").arg(file));
        require(n == 0, QStringLiteral("the bare archive's entry cannot be read"));
        libzip::zip_fclose(entry);
        libzip::zip_discard(za);
        out.close();
    });
}

// Milliseconds of SQLite's own row-level load of the table over a company holding it, the
// floor of a restore of the same kind: in one transaction the table emptied and the rows of
// `source` inserted in its key's order on the engine's handle, 64 rows a statement prepared
// once, each value bound as the source keeps it, the tables' checks trusted, on a handle of one
// thread with the cache of a connection of the program's (as the program's load on SQLite). The
// rows are read into memory before, untimed.
double bareLoadOver(const QString& company, const QString& source, const schema::Table& t) {
    const auto open = [](const QString& file) {
        sqlite3* h = nullptr;
        require(sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                nullptr) == SQLITE_OK,
                [&] { return QStringLiteral("%1 cannot be opened").arg(file); });
        return h;
    };
    const auto ok = [](int rc, sqlite3* h, int expected = SQLITE_OK) {
        require(rc == expected, [&] { return QString::fromUtf8(sqlite3_errmsg(h)); });
    };
    const QStringList columns = t.columnNames();
    const int width = int(columns.size());

    // The source's rows as it keeps their values: a whole number, a double's bits or where
    // the bytes of a text or blob begin, and their length.
    struct Cell {
        sqlite3_int64 value = 0;
        int size = 0;
        int type = SQLITE_NULL;
    };
    std::vector<Cell> cells;
    std::string bytes;
    {
        sqlite3* from = open(source);
        sqlite3_stmt* rows = nullptr;
        const QByteArray read = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                    .arg(columns.join(QLatin1Char(',')), t.name, t.key.join(QLatin1Char(',')))
                                    .toUtf8();
        ok(sqlite3_prepare_v2(from, read.constData(), -1, &rows, nullptr), from);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(rows)) == SQLITE_ROW)
            for (int i = 0; i < width; ++i) {
                Cell c;
                c.type = sqlite3_column_type(rows, i);
                if (c.type == SQLITE_INTEGER) c.value = sqlite3_column_int64(rows, i);
                if (c.type == SQLITE_FLOAT) {
                    const double d = sqlite3_column_double(rows, i);
                    std::memcpy(&c.value, &d, sizeof d);
                }
                if (c.type == SQLITE_TEXT || c.type == SQLITE_BLOB) {
                    const void* p = c.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(rows, i))
                                                          : sqlite3_column_blob(rows, i);
                    c.size = sqlite3_column_bytes(rows, i);
                    c.value = sqlite3_int64(bytes.size());
                    bytes.append(static_cast<const char*>(p), size_t(c.size));
                }
                cells.push_back(c);
            }
        ok(rc, from, SQLITE_DONE);
        sqlite3_finalize(rows);
        sqlite3_close(from);
    }

    sqlite3* to = open(company);
    ok(sqlite3_exec(to, "PRAGMA cache_size = -65536; PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr),
       to);
    constexpr int kGroup = 64;
    QString one = QStringLiteral("(");
    for (int i = 0; i < width; ++i) one += i ? QStringLiteral(",?") : QStringLiteral("?");
    one += QLatin1Char(')');
    const QString insert =
        QStringLiteral("INSERT OR FAIL INTO %1 (%2) VALUES ").arg(t.name, columns.join(QLatin1Char(',')));
    QString many = insert;
    for (int r = 0; r < kGroup; ++r) many += r ? QLatin1Char(',') + one : one;
    sqlite3_stmt *manyRows = nullptr, *oneRow = nullptr;
    ok(sqlite3_prepare_v3(to, many.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &manyRows, nullptr), to);
    ok(sqlite3_prepare_v3(to, (insert + one).toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &oneRow, nullptr),
       to);
    const auto bind = [&](sqlite3_stmt* st, int at, const Cell& c) {
        switch (c.type) {
            case SQLITE_INTEGER:
                return sqlite3_bind_int64(st, at, c.value);
            case SQLITE_FLOAT: {
                double d = 0;
                std::memcpy(&d, &c.value, sizeof d);
                return sqlite3_bind_double(st, at, d);
            }
            case SQLITE_TEXT:
                return sqlite3_bind_text(st, at, bytes.data() + c.value, c.size, SQLITE_STATIC);
            case SQLITE_BLOB:
                return sqlite3_bind_blob(st, at, bytes.data() + c.value, c.size, SQLITE_STATIC);
            default:
                return sqlite3_bind_null(st, at);
        }
    };
    const auto run = [&](sqlite3_stmt* st, const Cell* row, int count) {
        for (int i = 0; i < count; ++i) ok(bind(st, i + 1, row[i]), to);
        ok(sqlite3_step(st), to, SQLITE_DONE);
        sqlite3_reset(st);
    };
    const int rows = int(cells.size() / size_t(width));
    const double ms = msOf([&] {
        ok(sqlite3_exec(to, ("BEGIN IMMEDIATE; DELETE FROM " + t.name.toUtf8()).constData(), nullptr, nullptr, nullptr),
           to);
        int r = 0;
        for (; r + kGroup <= rows; r += kGroup) run(manyRows, cells.data() + size_t(r) * width, kGroup * width);
        for (; r < rows; ++r) run(oneRow, cells.data() + size_t(r) * width, width);
        ok(sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr), to);
    });
    sqlite3_finalize(manyRows);
    sqlite3_finalize(oneRow);
    sqlite3_close(to);
    return ms;
}

QString megabytes(qint64 bytes) { return QString::number(bytes / 1e6, 'f', 1) + QStringLiteral(" MB"); }

// The process's resident memory in MiB from /proc/self/status ("VmHWM:" its peak since the last
// reset, "VmRSS:" now; 0 where unknown), and the peak's reset to what it holds now.
double statusMiB(const QByteArray& field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The peak memory of a backup and restore by the program, and the memory as they began.
struct Memory {
    double peak = 0, began = 0;
    QString text() const {
        return QStringLiteral("%1 MiB (%2 MiB as they began)").arg(peak, 0, 'f', 0).arg(began, 0, 'f', 0);
    }
};

Result run(BenchDatabase& db, Size size) {
    const int rows = size == Size::Full ? 1000000 : 2000;
    const int fewer = rows / 10;  // the company's size the memory is first measured at
    Connection& conn = db.conn;
    const schema::Registry reg = journalRegistry();
    for (const QString& sql : reg.prepareStatements(conn.dialect())) conn.Execute(sql);
    for (const QString& sql : reg.createTableStatements(reg.tables()[0], conn.dialect())) conn.Execute(sql);

    Result r;
    // One statement fills the table's lines [from, to) on both engines.
    const auto fillLines = [&](int from, int to) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, "
                           "amountcr, desc_1, desc_2, rowitem) "
                           "WITH RECURSIVE n(x) AS (SELECT %1 UNION ALL SELECT x + 1 FROM n WHERE x < %2) "
                           "SELECT 'GL', 'JV', 'JV' || (x / 10), '1' || (1100 + x % 37), '-', '-', "
                           "CASE WHEN x % 2 = 0 THEN (x % 100000) / 100.0 ELSE 0 END, "
                           "CASE WHEN x % 2 = 1 THEN (x % 100000) / 100.0 ELSE 0 END, "
                           "'รายการบัญชี ' || x, CASE WHEN x % 3 = 0 THEN 'ref,|' || x END, x % 10 + 1 FROM n")
                .arg(from)
                .arg(to - 1));
        // Statistics as a database in use has them (PostgreSQL's autovacuum gathers them
        // soon after a load; without them it sorts the table instead of reading its key).
        conn.Execute(QStringLiteral("ANALYZE tb_gl_transsub"));
    };
    const QString zipPath = db.tempPath() + QStringLiteral("/SDB1_bench.zip");
    BackupRestore br(reg);
    QString error;
    bool ok = false;
    // The program's backup and restore of a tenth of the lines first, its peak memory noted.
    fillLines(0, fewer);
    Memory atFewer;
    {
        atFewer.began = statusMiB("VmRSS:");
        resetPeak();
        ok = br.backupDatabase(conn, zipPath, {}, &error);
        require(ok, QStringLiteral("backup: ") + error);
        ok = br.restoreDatabase(conn, zipPath, {}, &error);
        require(ok, QStringLiteral("restore: ") + error);
        atFewer.peak = statusMiB("VmHWM:");
        QFile::remove(zipPath);
    }
    const double fill = msOf([&] { fillLines(fewer, rows); });
    const QString countSql = QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub");
    // In ten-thousandths: a sum of SQLite's floating values depends on the order it reads them.
    const QString sumSql = QStringLiteral(
        "SELECT CAST(SUM(CAST(ROUND(amountdr * 10000) AS BIGINT) - CAST(ROUND(amountcr * 10000) AS BIGINT)) AS TEXT) "
        "FROM tb_gl_transsub");
    require(conn.Scalar(countSql).toLongLong() == rows, QStringLiteral("the journal lines were not all written"));
    const QString sum = conn.Scalar(sumSql).toString();
    r.notes << QStringLiteral("%1 journal lines, the last %2 written in %3 ms")
                   .arg(count(rows))
                   .arg(count(rows - fewer))
                   .arg(fill, 0, 'f', 0);

    // Ours.
    Memory atAll;
    atAll.began = statusMiB("VmRSS:");
    resetPeak();
    const double ourDump = msOf([&] { ok = br.backupDatabase(conn, zipPath, {}, &error); });
    require(ok, QStringLiteral("backup: ") + error);
    const double ourCheck = msOf([&] { ok = br.checkBackup(zipPath, &error); });
    require(ok, QStringLiteral("check: ") + error);
    // The check's own part bare: the same archive's entry inflated and let go.
    const double archiveRead = inflated(zipPath);
    const double ourLoad = msOf([&] { ok = br.restoreDatabase(conn, zipPath, {}, &error); });
    require(ok, QStringLiteral("restore: ") + error);
    atAll.peak = statusMiB("VmHWM:");
    r.notes << QStringLiteral("the program's backup and restore peak at %1 at %2 lines, %3 at %4")
                   .arg(atFewer.text(), count(fewer), atAll.text(), count(rows));
    require(conn.Scalar(countSql).toLongLong() == rows, QStringLiteral("the restore lost journal lines"));
    require(conn.Scalar(sumSql).toString() == sum,
            QStringLiteral("the restore changed the amounts: %1 before, %2 after")
                .arg(sum, conn.Scalar(sumSql).toString()));

    // The engine's own.
    double ownDump = 0, ownLoad = 0, onlineBackup = 0, onlineRestore = 0, onlineOver = 0;
    double bareLoad = 0;      // SQLite: the rows loaded by the engine's own handle over a company
    double keyAfterLoad = 0;  // PostgreSQL: the table emptied, its key dropped, the rows copied, the key added
    // The engine's own copy deflated at the archive's level, and inflated before its load.
    double deflate = 0, inflate = 0;
    const QString bareZip = db.tempPath() + QStringLiteral("/bare.zip");
    qint64 ownSize = 0;
    if (!db.isPg()) {
        const QString sqlite3 = program(QStringLiteral("sqlite3"));
        const QString dump = db.tempPath() + QStringLiteral("/dump.sql");
        const QString loaded = db.tempPath() + QStringLiteral("/loaded.db");
        ownDump = timedRun(sqlite3, {db.connectionText().dataSource, QStringLiteral(".dump tb_gl_transsub")}, {}, dump);
        ownLoad = timedRun(sqlite3, {loaded, QStringLiteral(".read ") + dump});
        ownSize = QFileInfo(dump).size();
        requireLines(loaded, countSql, rows, sumSql, sum, QStringLiteral("sqlite3 .read"));
        // The engine's online backup: page by page, the floor of any backup.
        const QString copy = db.tempPath() + QStringLiteral("/online.db");
        const QString restored = db.tempPath() + QStringLiteral("/restored.db");
        onlineBackup = timedRun(sqlite3, {db.connectionText().dataSource, QStringLiteral(".backup '%1'").arg(copy)});
        deflate = deflated(copy, bareZip);
        QFile::remove(copy);
        inflate = inflated(bareZip, copy);
        onlineRestore = timedRun(sqlite3, {restored, QStringLiteral(".restore '%1'").arg(copy)});
        requireLines(restored, countSql, rows, sumSql, sum, QStringLiteral("sqlite3 .restore"));
        // The same over a database that holds a company already, as a restore finds it: the
        // pages it replaces are kept in its journal until the copy is safe.
        onlineOver = timedRun(sqlite3, {restored, QStringLiteral(".restore '%1'").arg(copy)});
        requireLines(restored, countSql, rows, sumSql, sum, QStringLiteral("sqlite3 .restore over a company"));
        bareLoad = bareLoadOver(restored, copy, reg.tables()[0]);
        requireLines(restored, countSql, rows, sumSql, sum, QStringLiteral("the bare row-level load"));
    } else {
        const ConnectionText& ct = db.connectionText();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), ct.password);
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=%1,public").arg(ct.schema));
        const QStringList base{QStringLiteral("-h"), ct.dataSource.section(QLatin1Char(':'), 0, 0),
                               QStringLiteral("-p"), ct.dataSource.section(QLatin1Char(':'), 1, 1),
                               QStringLiteral("-U"), ct.userId,
                               QStringLiteral("-d"), ct.catalog,
                               QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
        const QString psql = program(QStringLiteral("psql"));
        const QString file = db.tempPath() + QStringLiteral("/copy.txt");
        ownDump = timedRun(
            psql, base + QStringList{QStringLiteral("-c"), QStringLiteral("\\copy tb_gl_transsub TO '%1'").arg(file)},
            env);
        deflate = deflated(file, bareZip);
        QFile::remove(file);
        inflate = inflated(bareZip, file);
        conn.Execute(QStringLiteral("TRUNCATE TABLE tb_gl_transsub"));
        ownLoad = timedRun(
            psql, base + QStringList{QStringLiteral("-c"), QStringLiteral("\\copy tb_gl_transsub FROM '%1'").arg(file)},
            env);
        ownSize = QFileInfo(file).size();
        require(conn.Scalar(sumSql).toString() == sum, QStringLiteral("the engine's own load changed the amounts"));
        // The engine's own restore road (pg_restore's): the rows copied into the table without
        // its key, which is built once after them, all in one transaction as the program's
        // restore is (emptied first, as the program empties a company's tables).
        QSqlQuery key =
            conn.Query(QStringLiteral("SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint WHERE "
                                      "conrelid = to_regclass('tb_gl_transsub') AND contype = 'p'"));
        require(key.next(), QStringLiteral("tb_gl_transsub has no key"));
        const QString keyName = key.value(0).toString(), keyDef = key.value(1).toString();
        key.finish();
        keyAfterLoad = timedRun(
            psql,
            base + QStringList{QStringLiteral("-1"), QStringLiteral("-c"),
                               QStringLiteral("TRUNCATE TABLE tb_gl_transsub"), QStringLiteral("-c"),
                               QStringLiteral("ALTER TABLE tb_gl_transsub DROP CONSTRAINT %1").arg(keyName),
                               QStringLiteral("-c"), QStringLiteral("\\copy tb_gl_transsub FROM '%1'").arg(file),
                               QStringLiteral("-c"),
                               QStringLiteral("ALTER TABLE tb_gl_transsub ADD CONSTRAINT %1 %2").arg(keyName, keyDef)},
            env);
        require(conn.Scalar(sumSql).toString() == sum,
                QStringLiteral("the engine's load with the key built after changed the amounts"));
    }
    r.notes << QStringLiteral("the engine's own roads after them peak at %1 MiB").arg(statusMiB("VmHWM:"), 0, 'f', 0);
    r.notes << QStringLiteral("archive %1; the engine's own dump %2")
                   .arg(megabytes(QFileInfo(zipPath).size()), megabytes(ownSize));

    const QString dumpName = db.isPg() ? QStringLiteral("psql \\copy out") : QStringLiteral("sqlite3 .dump");
    const QString loadName = db.isPg() ? QStringLiteral("psql \\copy in") : QStringLiteral("sqlite3 .read");
    Figure backup{QStringLiteral("backup"), ourDump, {{dumpName, ownDump}}};
    // SQLite: the restore over a company, as the program restores over one, is the fair floor;
    // PostgreSQL: the load with the key built after the rows, the engine's own restore road.
    Figure restore{QStringLiteral("restore"), ourLoad, {}};
    if (db.isPg()) {
        restore.baselines.append({QStringLiteral("psql \\copy in with the key built after"), keyAfterLoad});
    } else {
        restore.baselines.append({QStringLiteral("inflate and sqlite3 .restore over a company"), inflate + onlineOver});
        restore.baselines.append({QStringLiteral("sqlite3 .restore over a company"), onlineOver});
    }
    restore.baselines.append({loadName, ownLoad});
    const QString bareLoadName = QStringLiteral("rows loaded bare over a company, on the engine's handle");
    if (!db.isPg()) restore.baselines.append({bareLoadName, bareLoad});
    Figure both{QStringLiteral("backup and restore"),
                ourDump + ourLoad,
                {{QStringLiteral("dump and load"), ownDump + ownLoad}}};
    Baseline restoreFloor = restore.baselines.first();
    if (!db.isPg()) {
        backup.baselines.append({QStringLiteral("sqlite3 .backup (online) and deflate"), onlineBackup + deflate});
        restore.baselines.append({QStringLiteral("inflate and sqlite3 .restore (online)"), inflate + onlineRestore});
        both.baselines.append(
            {QStringLiteral("online and deflated, and back"), onlineBackup + deflate + inflate + onlineRestore});
        backup.baselines.append({QStringLiteral("sqlite3 .backup (online)"), onlineBackup});
        restore.baselines.append({QStringLiteral("sqlite3 .restore (online)"), onlineRestore});
        both.baselines.append({QStringLiteral("online backup and restore"), onlineBackup + onlineRestore});
        both.baselines.append({QStringLiteral("online, restored over a company"), onlineBackup + onlineOver});
        both.baselines.prepend({QStringLiteral("online and deflated, and back over a company"),
                                onlineBackup + deflate + inflate + onlineOver});
    } else {
        // The archive's two loads, the lighter last: with the key built after the rows
        // (pg_restore's road) or into the table with its key in place.
        backup.baselines.append({dumpName + QStringLiteral(" and deflate"), ownDump + deflate});
        restoreFloor = {QStringLiteral("inflate, and psql \\copy in with the key built after"), inflate + keyAfterLoad};
        restore.baselines += lightestLast(
            {{QStringLiteral("inflate and ") + loadName + QStringLiteral(" (key in place)"), inflate + ownLoad},
             restoreFloor});
        both.baselines += lightestLast({{QStringLiteral("dump deflated, inflated and loaded (key in place)"),
                                         ownDump + deflate + inflate + ownLoad},
                                        {QStringLiteral("dump deflated, inflated and loaded with the key built after"),
                                         ownDump + deflate + inflate + keyAfterLoad}});
    }
    // Each judged against the engine's own copy that deflates or inflates as the archive does.
    if (db.isPg()) {
        backup = judgedAgainst(backup, dumpName + QStringLiteral(" and deflate"));
        both = judgedAgainst(both, QStringLiteral("dump deflated, inflated and loaded with the key built after"));
    } else {
        backup = judgedAgainst(backup, QStringLiteral("sqlite3 .backup (online) and deflate"));
        both = judgedAgainst(both, QStringLiteral("online and deflated, and back over a company"));
    }
    restore = judgedAgainst(restore, restoreFloor.name);
    if (!db.isPg()) {
        // The archive is a row-level one: its floor of the same kind is the engine's own
        // row-level dump, and its load of the rows on its own handle (the road the program's
        // load takes, without the archive), beside the page copy that judges it.
        backup = withFloor(backup, dumpName);
        restore = withFloor(restore, bareLoadName);
        both = withFloor(both, QStringLiteral("dump and load"));
    }
    // What of the restore is reading and checking the archive, for reading: a part of the
    // restore, which is judged whole, and one that has no bare road of its own (the bare
    // inflate beside it reads the same bytes and checks no row).
    r.figures << backup << restore
              << Figure{QStringLiteral("  of which the archive check"),
                        ourCheck,
                        {{QStringLiteral("the archive's entry inflated bare, no row checked"), archiveRead,
                          Judge::Other}}}
              << both;
    return r;
}

}  // namespace

Benchmark backupBenchmark() {
    return {QStringLiteral("backup"),
            QStringLiteral(
                "backup and restore of 1,000,000 journal lines (small: 2,000) against the engine's own dump and load, "
                "with the program's peak memory at a tenth of the lines and at all"),
            run};
}

}  // namespace bench
