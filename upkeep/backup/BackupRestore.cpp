#include "upkeep/backup/BackupRestore.h"

#include "core/SharedFiles.h"
#include "core/SvError.h"
#include "core/WholeFile.h"
#include "core/frmErrDes.h"
#include "db/CompanyUse.h"
#include "db/DbValue.h"
#include "schema/BankBookMonths.h"
#include "schema/CompanySchema.h"
#include "upgrade/mDbUpkeep.h"
#include "upkeep/DumpCodec.h"
#include "upkeep/backup/ArchiveRows.h"
#include "upkeep/backup/BackupArchive.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QVarLengthArray>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace dump;
using archiverows::ArchiveRows;
using archiverows::Batch;
using archiverows::Form;
using archiverows::isCompany;
using archiverows::Plan;
using schema::Column;
using schema::Table;
using schema::Type;

namespace {

constexpr qsizetype kFlushAt = 1 << 20;
// Bound values per insert statement, and rows per statement at most.
constexpr int kParamsPerStatement = 8000;
constexpr int kMaxRowsPerStatement = 500;

using Stop = BackupStop;

// Files of a backup under way carry this mark: the dump, the archive before it takes its
// name, and libzip's temporary file beside that one.
const QString kPartMark = QStringLiteral(".svpart");
// A part not written for this long was left by a backup that ended without cleaning up
// (a backup under way writes or touches its parts more often).
constexpr int kLeftoverAgeSecs = 60;
constexpr int kTouchEverySecs = 15;

// The parts an interrupted backup of this account left in the folder, named exactly as a
// backup names them (the six letters and digits its temporary names take), and those of the
// older naming: the dump "<archive>.XXXXXX.svpart", the archive not yet named
// "<archive>.XXXXXX.zip.svpart" and libzip's "<archive>.XXXXXX.zip.svpart.XXXXXX" beside it,
// the older hidden ".<name>.XXXXXX.dump" and libzip's "<name>.zip.XXXXXX". Another account's
// file of such a name stays (a backup of its own under way, or a file of its own that only
// looks so), and so does any that is no plain file with one name; each is checked on the
// entry itself and removed through the folder's descriptor.
void removeLeftovers(const QString& folderPath) {
    static const QRegularExpression leftover(QStringLiteral(
        "^(?:.+\\.[A-Za-z0-9]{6}(?:\\.zip)?\\.svpart|.+\\.[A-Za-z0-9]{6}\\.zip\\.svpart\\.[A-Za-z0-9]{6}|"
        "\\..+\\.[A-Za-z0-9]{6}\\.dump|.+\\.zip\\.[A-Za-z0-9]{6})$"));
    const SharedFolder folder(folderPath);
    const qint64 stale = QDateTime::currentSecsSinceEpoch() - kLeftoverAgeSecs;
    for (const QString& name : folder.entries()) {
        struct stat st {};
        if (leftover.match(name).hasMatch() && folder.statusOf(name, &st) && st.st_mtim.tv_sec < stale)
            folder.remove(name, FileOwner::Mine);
    }
}

QString inUseText(const QStringList& users) {
    return QStringLiteral("ข้อมูลบริษัทกำลังใช้งานอยู่ที่เครื่อง %1\nโปรดให้ทุกเครื่องออกจากโปรแกรมก่อนเรียกคืนข้อมูล..")
        .arg(users.join(QStringLiteral(", ")));
}

Stop lockTimeout(int ms) {
    return Stop{BackupOutcome::InUse, QStringLiteral("ข้อมูลบริษัทกำลังใช้งานอยู่ที่เครื่องอื่น (รอเกิน %1 วินาที)\n"
                                                     "โปรดให้เครื่องอื่นบันทึกหรือปิดงานที่ค้างอยู่ก่อนเรียกคืนข้อมูล..")
                                          .arg(QString::number(ms / 1000.0, 'g', 3))};
}

QString insertSql(const Table& t, const QVector<int>& cols, int rows) {
    QStringList names;
    for (int c : cols) names << t.columns[c].name;
    QString one = QStringLiteral("(");
    for (int i = 0; i < cols.size(); ++i) one += i ? QStringLiteral(",?") : QStringLiteral("?");
    one += QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(t.name, names.join(QLatin1Char(',')));
    sql.reserve(sql.size() + rows * (one.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r) sql += QLatin1Char(',');
        sql += one;
    }
    return sql;
}

}  // namespace

BackupRestore::BackupRestore(const schema::Registry& registry) : m_registry(registry) {}

QString BackupRestore::backupFilename(const QString& groupId, const QDate& date) {
    return groupId + QLatin1Char('_') + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zip");
}

int BackupRestore::rowsPerBatch(int columns) {
    return std::clamp(kParamsPerStatement / std::max(columns, 1), 1, kMaxRowsPerStatement);
}

bool BackupRestore::fail(Outcome outcome, const QString& message, QString* error) {
    m_outcome = outcome;
    if (error) *error = message;
    return false;
}

// ---- backup -----------------------------------------------------------------------------------

namespace {

// Why a backup cannot be written at zipPath; empty when it can.
QString targetRefusal(const QString& zipPath, const QFileInfo& target) {
    if (zipPath.trimmed().isEmpty()) return QStringLiteral("โปรดระบุไฟล์..");
    if (!target.absoluteDir().exists())
        return QStringLiteral("ไม่พบโฟลเดอร์ %1").arg(QDir::toNativeSeparators(target.absolutePath()));
    if (target.exists() && !target.isFile()) return QStringLiteral("%1 ไม่ใช่แฟ้ม").arg(QDir::toNativeSeparators(zipPath));
    return {};
}

// The dump as it is written: its text gathers in a buffer that goes to the archive when full. The part the archive is
// made under is touched meanwhile, so that another backup into the folder does not take it for a leftover.
class DumpWriter {
public:
    DumpWriter(BackupArchiveWriter& archive, QTemporaryFile& part, ProgressMeter& meter)
        : m_archive(archive), m_part(part), m_meter(meter) {
        buf.reserve(kFlushAt + (64 << 10));
        m_touched.start();
    }
    void flush() {
        m_archive.write(&buf);
        if (m_touched.hasExpired(kTouchEverySecs * 1000)) {
            m_part.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
            m_touched.restart();
        }
    }
    // Ends the row of the table begun at rowStart, the table's rows-th.
    void endRow(const Table& t, qint64 rows, qsizetype rowStart) {
        // A restore reads no longer line back.
        if (buf.size() - rowStart > BackupArchiveReader::kMaxLine)
            throw Stop{BackupOutcome::Failed, QStringLiteral("แถวที่ %1 ของตาราง %2 ยาวเกิน %3 MB จึงสำรองข้อมูลไม่ได้")
                                                  .arg(rows)
                                                  .arg(t.name)
                                                  .arg(BackupArchiveReader::kMaxLine >> 20)};
        buf += '\n';
        if (buf.size() >= kFlushAt) flush();
        m_meter.step(++m_done);
    }
    // The rest of the text and the end line with the dump's hash (taken by the archive's
    // thread, which reads every byte anyway).
    void finish() {
        flush();
        buf += kEnd + kSep + m_archive.digest().toHex() + '\n';
        m_archive.write(&buf);
    }

    QByteArray buf;

private:
    BackupArchiveWriter& m_archive;
    QTemporaryFile& m_part;
    ProgressMeter& m_meter;
    QElapsedTimer m_touched;
    qint64 m_done = 0;
};

Stop badValue(const Table& t, const QString& value, int i) {
    return Stop{BackupOutcome::Failed, QStringLiteral("ค่า \"%1\" ของฟิลด์ %2 ตาราง %3 ไม่ใช่ค่าชนิด %4 "
                                                      "จึงสำรองข้อมูลไม่ได้ โปรดแก้ไขข้อมูลนี้ก่อน")
                                           .arg(value, t.columns[i].name, t.name, typeName(t.columns[i]))};
}

// A text that no restore would take back (a NUL, half a UTF-16 pair or bytes that are not
// UTF-8, which only an SQLite file holds): the backup stops, naming it (`why`, told under
// textCaption), rather than writing an archive of the company that cannot restore.
[[noreturn]] void refuseUnstorable(const QString& why) {
    throw Stop{BackupOutcome::Failed, why.trimmed() + QStringLiteral("\nจึงสำรองข้อมูลไม่ได้ โปรดแก้ไขข้อมูลนี้ก่อน")};
}
// The value's caption, with its row named as a restore names it, by its place in the table,
// and by its key (`value(k)` the k-th field's text; empty where it is NULL).
QString textCaption(const Table& t, int i, QByteArrayView text, qint64 row,
                    const std::function<std::optional<QByteArray>(int)>& value) {
    QStringList key;
    for (const QString& k : t.key)
        for (int c = 0; c < t.columns.size(); ++c)
            if (t.columns[c].name == k) {
                const std::optional<QByteArray> v = value(c);
                key << QStringLiteral("%1 = %2").arg(k, v ? shown(*v) : QStringLiteral("NULL"));
            }
    QString caption =
        QStringLiteral("ค่า \"%1\" ของฟิลด์ %2 ตาราง %3 แถวที่ %4").arg(shown(text), t.columns[i].name, t.name).arg(row);
    if (!key.isEmpty()) caption += QStringLiteral(" (%1)").arg(key.join(QStringLiteral(", ")));
    return caption;
}

// The query reading a table's rows, by its key (else by its fields but blobs).
QString backupSelect(const Table& t) {
    QStringList order = t.key;
    if (order.isEmpty())
        for (const Column& c : t.columns)
            if (c.type != Type::Blob) order << c.name;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(t.columnNames().join(QLatin1Char(',')), t.name);
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
    return sql;
}

// Writes the rows the engine's bulk path reads, at most count; returns how many it read. Each
// row is written in place at the end of the buffer, made long enough for it first.
qint64 writeBulkRows(BulkRead& bulk, const Table& t, qint64 count, DumpWriter& out) {
    QByteArray& buf = out.buf;
    const int n = t.columns.size();
    QVarLengthArray<QByteArrayView, 64> values(n);
    QVarLengthArray<bool, 64> nulls(n);
    qint64 rows = 0;
    while (bulk.next()) {
        if (++rows > count) break;
        const qsizetype rowStart = buf.size();
        qsizetype bound = n * (kSep.size() + kNull.size());
        for (int i = 0; i < n; ++i) {
            nulls[i] = bulk.isNull(i);
            if (!nulls[i]) {
                values[i] = bulk.value(i);
                bound += bulkTextBound(values[i].size());
            }
        }
        for (int i = 0; i < n; ++i)
            if (!nulls[i] && t.columns[i].isText() && !unstorableText(values[i], QString()).isEmpty())
                refuseUnstorable(unstorableText(values[i], textCaption(t, i, values[i], rows, [&](int k) {
                                                    return nulls[k]
                                                               ? std::nullopt
                                                               : std::optional<QByteArray>(values[k].toByteArray());
                                                })));
        buf.resize(rowStart + bound);
        char* at = buf.data() + rowStart;
        for (int i = 0; i < n; ++i) {
            if (i) at = std::copy(kSep.cbegin(), kSep.cend(), at);
            if (nulls[i]) {
                at = std::copy(kNull.cbegin(), kNull.cend(), at);
                continue;
            }
            at = writeBulkValue(at, values[i], t.columns[i]);
            if (!at) {
                buf.resize(rowStart);
                throw badValue(t, shown(values[i]), i);
            }
        }
        buf.resize(at - buf.constData());
        out.endRow(t, rows, rowStart);
    }
    return rows;
}

// Writes the rows a forward query reads, at most count; returns how many it read.
qint64 writeQueryRows(QSqlQuery& q, const Table& t, qint64 count, DumpWriter& out) {
    QByteArray& buf = out.buf;
    const int n = t.columns.size();
    qint64 rows = 0;
    while (nextRow(q)) {
        if (++rows > count) break;
        const qsizetype rowStart = buf.size();
        for (int i = 0; i < n; ++i) {
            if (i) buf += kSep;
            if (q.isNull(i)) {
                buf += kNull;
                continue;
            }
            const QVariant v = q.value(i);
            if (t.columns[i].isText() && v.typeId() == QMetaType::QString &&
                !unstorableCharacters(v.toString(), QString()).isEmpty())
                refuseUnstorable(unstorableCharacters(
                    v.toString(), textCaption(t, i, v.toString().toUtf8(), rows, [&](int k) {
                        return q.isNull(k) ? std::nullopt : std::optional<QByteArray>(q.value(k).toString().toUtf8());
                    })));
            if (!appendValue(buf, v, t.columns[i])) throw badValue(t, shown(v.toString().toUtf8()), i);
        }
        out.endRow(t, rows, rowStart);
    }
    return rows;
}

// Writes a table's header line and its rows; refused when they are not the count taken
// before.
void writeTable(Connection& conn, const Table& t, qint64 count, DumpWriter& out) {
    out.buf += "#!" + t.name.toUtf8() + kSep + QByteArray::number(count);
    for (const Column& c : t.columns) out.buf += kSep + c.name.toUtf8();
    out.buf += '\n';

    const QString sql = backupSelect(t);
    qint64 rows = 0;
    QVector<BulkRead::Kind> kinds;
    for (const Column& c : t.columns) kinds << bulkKind(c);
    if (std::unique_ptr<BulkRead> bulk = conn.bulkRead(sql, kinds)) {
        // The engine's own bulk path.
        rows = writeBulkRows(*bulk, t, count, out);
    } else {
        QSqlQuery q = conn.Query(sql);
        rows = writeQueryRows(q, t, count, out);
    }
    if (rows != count)
        throw Stop{BackupOutcome::Failed,
                   QStringLiteral("ข้อมูลของตาราง %1 เปลี่ยนไประหว่างสำรองข้อมูล โปรดสำรองข้อมูลใหม่").arg(t.name)};
}

// The registry's tables as the company's database holds them: a company of an earlier
// structure, not yet upgraded, lacks tables and columns a later step makes, and is backed up
// as it stands (its archive restores as that structure's). Another registry's tables are
// taken as declared.
QVector<Table> tablesAsTheyStand(Connection& conn, const schema::Registry& registry, bool company) {
    if (!company) return registry.tables();
    QVector<Table> out;
    for (const Table& t : registry.tables()) {
        if (!conn.TableExists(t.name)) continue;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(t.name));
        const QSqlRecord held = q.record();
        Table kept = t;
        kept.columns.clear();
        for (const Column& c : t.columns)
            if (held.indexOf(c.name) >= 0) kept.columns << c;
        kept.key.clear();
        for (const QString& k : t.key)
            if (kept.column(k)) kept.key << k;
        // Without its whole key, the rows go in the order of every field.
        if (kept.key.size() != t.key.size()) kept.key.clear();
        out << kept;
    }
    return out;
}

// Writes the dump of every table from one snapshot of the data into the archive. Throws Stop,
// SvError or what the engine throws when it fails.
void writeDump(Connection& conn, const schema::Registry& registry, BackupArchiveWriter& archive, QTemporaryFile& part,
               ProgressMeter& meter) {
    const bool outer = conn.TransactionLevel() == 0;
    Transaction tx(conn);
    if (outer && !conn.dialect().snapshotSql().isEmpty()) conn.Execute(conn.dialect().snapshotSql());
    const QVector<Table> tables = tablesAsTheyStand(conn, registry, &registry == &schema::Registry::instance());

    QVector<qint64> counts;
    qint64 total = 0;
    for (const Table& t : tables) {
        counts << conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name)).toLongLong();
        total += counts.last();
    }
    meter.setTotal(total);
    QString version;
    if (std::any_of(tables.cbegin(), tables.cend(), [](const Table& t) {
            return t.name.compare(QLatin1String("tb_sys_version"), Qt::CaseInsensitive) == 0;
        }))
        // The largest as versions compare ("4.10" after "4.9"), which the restore checks its rows by.
        for (QSqlQuery q = conn.Query(QStringLiteral("SELECT VersionID FROM tb_sys_version")); nextRow(q);) {
            const QString v = textFromDb(q.value(0)).trimmed();
            if (!v.isEmpty() && (version.isEmpty() || schema::compareStructureVersions(v, version) > 0)) version = v;
        }

    // The counter a restore carries on, read after every version the dump holds was stored.
    const std::optional<qint64> stamp =
        &registry == &schema::Registry::instance() ? schema::lastVersionStamp(conn) : std::nullopt;

    DumpWriter out(archive, part, meter);
    QByteArray& buf = out.buf;
    buf += kMagic + kSep + QByteArray::number(BackupRestore::kFormatVersion) + kSep + conn.dialect().name().toLatin1() +
           kSep;
    appendEscaped(buf, version.toUtf8());
    buf += kSep + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + kSep +
           QByteArray::number(tables.size()) + kSep + QByteArray::number(total) + kSep +
           (stamp ? QByteArray::number(*stamp) : kNull) + '\n';

    for (int ti = 0; ti < tables.size(); ++ti) writeTable(conn, tables[ti], counts[ti], out);
    out.finish();
    // Nothing was written: leave the read transaction without a trace.
}

}  // namespace

bool BackupRestore::backupDatabase(Connection& conn, const QString& zipPath, const Progress& progress, QString* error) {
    m_outcome = Outcome::Done;
    const QFileInfo target(zipPath);
    if (const QString refusal = targetRefusal(zipPath, target); !refusal.isEmpty())
        return fail(Outcome::Refused, refusal, error);

    removeLeftovers(target.absolutePath());
    // The archive is made beside its target under a part's name of its own, and takes the
    // target's only once complete.
    QTemporaryFile part(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.zip") + kPartMark));
    if (!part.open())
        return fail(Outcome::Refused,
                    QStringLiteral("ไม่สามารถเขียนแฟ้มในโฟลเดอร์ %1 ได้ (%2)")
                        .arg(QDir::toNativeSeparators(target.absolutePath()), part.errorString()),
                    error);
    part.setAutoRemove(false);
    const QString partName = QFileInfo(part.fileName()).fileName();
    const QString failed = QStringLiteral("สำรองข้อมูลไม่สำเร็จ\n");
    const auto removePart = [&] { SharedFolder(target.absolutePath()).remove(partName); };

    ProgressMeter meter(progress, 0, 99);
    meter.set(0);
    try {
        BackupArchiveWriter archive(part.fileName(), target.fileName());
        writeDump(conn, m_registry, archive, part, meter);
        archive.finish();
        // The part, this account's own, takes the archive's name in the folder it was made in.
        if (!SharedFolder(target.absolutePath()).rename(partName, target.fileName()))
            throw Stop{BackupOutcome::Failed, WholeFile::faultText(QDir::toNativeSeparators(zipPath), errno, true)};
    } catch (const Stop& s) {
        removePart();
        return fail(s.outcome, failed + s.message, error);
    } catch (const SvError& e) {
        removePart();
        return fail(Outcome::Failed, failed + e.description(), error);
    } catch (const std::exception& e) {
        removePart();
        return fail(Outcome::Failed, failed + QString::fromLocal8Bit(e.what()), error);
    }
    if (progress) progress(100);
    return true;
}

// ---- restore ----------------------------------------------------------------------------------

namespace {

// Rows inserted on the connection as they come, given as values: by the engine's bulk path
// where the dialect has one, else by prepared many-row INSERT statements.
class StatementSink {
public:
    StatementSink(Connection& conn, int lockTimeoutMs)
        : m_conn(conn), m_dialect(conn.dialect()), m_lockTimeoutMs(lockTimeoutMs) {}

    void beginTable(const std::shared_ptr<const Plan::Part>& shared) {
        m_part = shared;
        const Plan::Part& part = *shared;
        m_pending = 0;
        m_restRows = -1;
        m_bulk.reset();
        m_cols = int(part.columns.size());
        if (part.rows > 0) {
            QStringList names;
            for (int c : part.columns) names << part.table->columns[c].name;
            m_bulk = m_conn.bulkLoad(part.table->name, names);
        }
        m_batchRows =
            m_bulk ? 1 : int(std::min<qint64>(BackupRestore::rowsPerBatch(m_cols), std::max<qint64>(part.rows, 1)));
        m_batch.resize(m_batchRows * m_cols);
        if (part.rows > 0 && !m_bulk) prepare(m_full, m_batchRows);
    }

    void row(const QVariant* values, int count) {
        for (int i = 0; i < count; ++i) m_batch[m_pending * m_cols + i] = m_dialect.toParam(values[i]);
        if (m_bulk) {
            m_bulk->addRow(m_batch.constData(), count);
        } else if (++m_pending == m_batchRows) {
            run(m_full, m_pending);
            m_pending = 0;
        }
    }

    void endTable() {
        if (m_bulk) {
            m_bulk->finish();
            m_bulk.reset();
        }
        if (m_pending > 0) {
            if (m_restRows != m_pending) {
                prepare(m_rest, m_pending);
                m_restRows = m_pending;
            }
            run(m_rest, m_pending);
            m_pending = 0;
        }
    }

private:
    void prepare(QSqlQuery& q, int rows) { q = m_conn.Prepare(insertSql(*m_part->table, m_part->columns, rows)); }
    // A lock held past the wait is told in the restore's own words; every other failure as the
    // connection tells it (a session lost in Thai).
    void run(QSqlQuery& q, int rows) {
        const qsizetype n = qsizetype(rows) * m_cols;
        try {
            m_conn.ExecutePrepared(q, n == m_batch.size() ? m_batch : m_batch.first(n));
        } catch (const DbLockTimeout&) {
            throw lockTimeout(m_lockTimeoutMs);
        }
    }

    Connection& m_conn;
    const Dialect& m_dialect;
    const int m_lockTimeoutMs;
    std::shared_ptr<const Plan::Part> m_part;
    std::unique_ptr<BulkLoad> m_bulk;
    QSqlQuery m_full, m_rest;
    QVector<QVariant> m_batch;
    int m_cols = 0, m_batchRows = 0, m_pending = 0, m_restRows = -1;
};

// Loads the archive's rows as they come checked: by the dialect's load of stored values where
// it takes them (SQLite), else through the statement sink. Throws as ArchiveRows::next() does,
// or SvError when the engine refuses a row.
void loadRows(ArchiveRows& rows, Connection& conn, bool stored, int lockTimeoutMs, const BackupProgress& progress,
              int from, int to) {
    const Dialect& d = conn.dialect();
    ProgressMeter meter(progress, from, to);
    qint64 done = 0;
    std::unique_ptr<BulkLoad> bulk;
    StatementSink sink(conn, lockTimeoutMs);
    while (const Batch* b = rows.next()) {
        meter.setTotal(b->archiveRows);
        const Plan::Part& part = *b->part;
        if (!stored) {
            if (b->begins) sink.beginTable(b->part);
            for (int r = 0; r < b->rows; ++r) sink.row(b->values.data() + qsizetype(r) * b->width, b->width);
            if (b->ends) sink.endTable();
        } else {
            if (b->begins) {
                bulk.reset();
                QStringList names;
                for (int c : part.columns) names << part.table->columns[c].name;
                if (part.rows > 0) bulk = conn.bulkLoad(part.table->name, names);
            }
            if (b->rows > 0 && !bulk)
                throw SvError(-2147217900, QStringLiteral("rows without a table to load them into"), d.name());
            if (b->rows > 0) bulk->addStoredRows(b->stored.data(), b->rows, b->width);
            if (b->ends && bulk) {
                bulk->finish();
                bulk.reset();
            }
        }
        done += b->rows;
        meter.step(done);
    }
}

}  // namespace

bool BackupRestore::checkNotInUse(Connection& conn, QString* error) {
    m_outcome = Outcome::Done;
    try {
        QStringList users;
        if (!conn.holdAlone(&users)) return fail(Outcome::InUse, inUseText(users), error);
    } catch (const std::exception& e) {
        return fail(Outcome::Failed, QString::fromLocal8Bit(e.what()), error);
    }
    return true;
}

bool BackupRestore::checkBackup(const QString& zipPath, QString* error) {
    m_outcome = Outcome::Done;
    try {
        ArchiveRows rows(m_registry, zipPath, Form::Checked);
        while (rows.next()) {}
    } catch (const Stop& s) {
        return fail(s.outcome, s.message, error);
    } catch (const std::exception& e) {
        return fail(Outcome::Failed, QString::fromLocal8Bit(e.what()), error);
    }
    return true;
}

namespace {

// The table and key that the archive's rows repeat, in Thai, where the engine's text of
// the failure tells a repeated key; else empty.
QString repeatedKeyText(const Dialect& d, const QString& text) {
    const std::optional<Dialect::DuplicateKey> key = d.repeatedKey(text);
    if (!key || key->table.isEmpty()) return QString();
    QString said = QStringLiteral("แฟ้มสำรองข้อมูลมีข้อมูลของตาราง %1 ที่คีย์ (%2) ซ้ำกัน")
                       .arg(key->table, key->columns.join(QStringLiteral(", ")));
    QStringList values;
    for (const QString& c : key->columns)
        if (key->values.contains(c)) values << key->values.value(c);
    if (!values.isEmpty() && values.size() == key->columns.size())
        said += QStringLiteral(" คือ (%1)").arg(values.join(QStringLiteral(", ")));
    return said + QStringLiteral("..");
}

}  // namespace

namespace {

// A row of the company that a table outside it refers to cannot go: told naming the tables.
Stop referredFromOutside(const QVector<Dialect::OutsideReference>& references) {
    QStringList said;
    for (const Dialect::OutsideReference& r : references)
        said << QStringLiteral("ตาราง %1 นอกข้อมูลบริษัทอ้างถึงข้อมูลของตาราง %2").arg(r.from, r.to);
    if (said.isEmpty()) said << QStringLiteral("ตารางนอกข้อมูลบริษัทอ้างถึงข้อมูลของบริษัท");
    return Stop{
        BackupOutcome::Failed,
        said.join(QLatin1Char('\n')) + QStringLiteral("\nจึงลบข้อมูลเดิมไม่ได้ โปรดลบข้อมูลที่อ้างถึงในตารางนั้นก่อนเรียกคืนข้อมูล..")};
}

// The engine refused the removal (told after the rollback), its own words to the error log.
Stop referredFromOutside(Connection& conn, const QStringList& tables, const SvError& e) {
    try {
        frmErrDes::appendToLog(QStringLiteral("restoreDatabase"), e.description());
    } catch (...) {}
    QVector<Dialect::OutsideReference> references;
    try {
        references = conn.dialect().referencesFromOutside(conn, tables);
    } catch (const SvError&) {}
    return referredFromOutside(references);
}

// Whether the archive lacks the table, or its column (its rows take what the upgrade gives
// rows stored before the column).
bool lacks(const Plan& plan, const QString& table, const QString& column) {
    const Plan::Part* p = plan.part(table);
    if (!p) return true;
    const int c = p->table->columnIndex(column);
    return c < 0 || !p->columns.mid(0, p->fields).contains(c);
}

// The archive is of an earlier structure, or lacks a column of this one.
bool lacksLaterSteps(const Plan& plan, const schema::Registry& registry) {
    if (plan.older()) return true;
    for (const Table& t : registry.tables())
        for (const Column& c : t.columns)
            if (lacks(plan, t.name, c.name)) return true;
    return false;
}

}  // namespace

QString BackupRestore::newerStructureRefusal(const QString& structureVersion) {
    if (!schema::isLaterStructure(structureVersion)) return QString();
    return QStringLiteral(
               "แฟ้มสำรองข้อมูลมีโครงสร้างฐานข้อมูลรุ่น %1 ใหม่กว่ารุ่น %2 ของโปรแกรมนี้\n"
               "เรียกคืนข้อมูลไม่ได้ โปรดปรับปรุงโปรแกรมเป็นรุ่นที่ใหม่กว่าก่อน..")
        .arg(structureVersion.trimmed(), schema::kStructureVersion);
}

QString BackupRestore::neededVersionRefusal(const QString& neededVersion) {
    if (!schema::isLaterStructure(neededVersion)) return QString();
    return QStringLiteral(
               "ข้อมูลในแฟ้มสำรองข้อมูลต้องใช้โปรแกรมที่รองรับโครงสร้างฐานข้อมูลรุ่น %1 ขึ้นไป "
               "โปรแกรมนี้รองรับรุ่น %2\n"
               "เรียกคืนข้อมูลไม่ได้ โปรดปรับปรุงโปรแกรมเป็นรุ่นที่ใหม่กว่าก่อน..")
        .arg(neededVersion.trimmed(), schema::kStructureVersion);
}

bool BackupRestore::readInfo(const QString& zipPath, Info* info, QString* error) {
    m_outcome = Outcome::Done;
    try {
        BackupArchiveReader zin;
        zin.open(zipPath);
        QByteArrayView line;
        bool ended = false;
        QVector<Field> fields;
        int nf = 0;
        qint64 tables = 0;
        if (!zin.next(&line, &ended) || !ended || !line.startsWith(kMagic + kSep) || !splitLine(line, fields, &nf) ||
            nf < 7 || !parseWhole(view(fields[5].v), &tables) || !parseWhole(view(fields[6].v), &info->rows))
            refuseBackup(QStringLiteral("แฟ้ม %1 ไม่ใช่แฟ้มสำรองข้อมูลของโปรแกรมนี้").arg(QDir::toNativeSeparators(zipPath)));
        info->engine = QString::fromUtf8(fields[2].v);
        info->structureVersion = QString::fromUtf8(fields[3].v);
        info->created = QString::fromUtf8(fields[4].v);
        info->tables = int(tables);
        if (!archiverows::readVersionStamp(fields, nf, &info->versionStamp))
            refuseBackup(QStringLiteral("แฟ้ม %1 ไม่ใช่แฟ้มสำรองข้อมูลของโปรแกรมนี้").arg(QDir::toNativeSeparators(zipPath)));
    } catch (const Stop& s) {
        return fail(s.outcome, s.message, error);
    }
    return true;
}

bool BackupRestore::restoreDatabase(Connection& conn, const QString& zipPath, const Progress& progress,
                                    QString* error) {
    m_outcome = Outcome::Done;
    const QString unchanged = QStringLiteral("เรียกคืนข้อมูลไม่สำเร็จ ข้อมูลในฐานข้อมูลยังคงเดิม\n");
    QStringList unresolved;  // debt lines an earlier structure's rows left untied
    try {
        if (progress) progress(0);
        // No other workstation may have the company open, nor log in meanwhile.
        QStringList users;
        const std::unique_ptr<UseMark> hold = conn.holdAlone(&users);
        if (!hold) throw Stop{Outcome::InUse, inUseText(users)};

        // A connection left in a transaction must not keep the restore (and every
        // connection queued behind it) waiting without end.
        conn.setLockTimeout(m_lockTimeoutMs);
        struct UsualWait {
            Connection& conn;
            ~UsualWait() {
                try {
                    conn.setLockTimeout(0);
                } catch (...) {}
            }
        } usualWait{conn};
        // The archive is read and checked ahead of its load, from now on.
        const bool stored = conn.dialect().bulkLoadTakesStoredValues();
        ArchiveRows rows(m_registry, zipPath, stored ? Form::Stored : Form::Values);
        std::unique_ptr<Transaction> tx;
        QStringList names;
        for (const Table& t : m_registry.tables()) names << t.name;
        try {
            tx = std::make_unique<Transaction>(conn);
            const Dialect& d = conn.dialect();
            // A company of an earlier structure, not yet upgraded, takes this one's first: the
            // archive's rows load into tables as this program makes them.
            if (isCompany(m_registry)) upgradeWithin(conn, m_registry);
            // The archive's reading refuses every value the tables' own checks would, so the
            // engine need not check the rows again where the tables are as the registry makes them.
            QHash<QString, QString> made;
            for (const Table& t : m_registry.tables()) made.insert(t.name.toLower(), m_registry.createTableSql(t, d));
            const std::unique_ptr<UseMark> trusted = d.trustChecks(conn, made);
            // A key that a table outside the company refers to stays.
            conn.ExecuteAll(d.emptyTablesSql(conn, names));
            // Loaded as the engine's own restore loads: into tables without their keys and
            // indexes where that is the faster road, each built once after the rows, in the
            // same transaction (a row that breaks a key rolls every table back).
            const Dialect::IndexRebuild rebuild = d.indexesBuiltAfterLoad(conn, names);
            conn.ExecuteAll(rebuild.drop);
            // Checked while it is loaded: a refusal anywhere rolls every table back.
            loadRows(rows, conn, stored, m_lockTimeoutMs, progress, 0, 99);
            const Plan& plan = rows.plan();
            conn.ExecuteAll(rebuild.build);
            // The rows of an earlier structure become this one's as the upgrade makes them.
            if (isCompany(m_registry) && lacksLaterSteps(plan, m_registry))
                unresolved = upgradeRows(conn, m_registry, [&plan](const QString& table, const QString& column) {
                    return lacks(plan, table, column);
                });
            // A row outside the company may not be left referring to a row the archive lacks.
            if (const QVector<Dialect::OutsideReference> broken = d.brokenReferencesFromOutside(conn, names);
                !broken.isEmpty())
                throw referredFromOutside(broken);
            // The bank books' kept months follow the restored movements.
            if (conn.TableExists(schema::kBookMonthTable)) schema::rebuildBookMonths(conn);
            // Numbering goes on after the largest restored number.
            for (const Table& t : m_registry.tables())
                for (const Column& c : t.columns)
                    if (c.identity) {
                        const QString sql = d.resetIdentitySql(t.name, c.name);
                        if (!sql.isEmpty()) conn.Execute(sql);
                    }
            // A document's next save takes a version past every restored one, and past every
            // stamp the archive's company gave (a window may show one of a document gone since).
            schema::keepVersionStampsAhead(conn, plan.info.versionStamp);
            tx->commit();
        } catch (const SvError& e) {
            // Told before the rollback runs another statement.
            if (conn.dialect().isLockTimeout(conn.lastErrorCode())) throw lockTimeout(m_lockTimeoutMs);
            if (conn.dialect().isReferredRowRemoved(conn.lastErrorCode())) {
                tx.reset();
                throw referredFromOutside(conn, names, e);
            }
            throw;
        }
    } catch (const Stop& s) {
        return fail(s.outcome, unchanged + s.message, error);
    } catch (const SvError& e) {
        const QString repeated = repeatedKeyText(conn.dialect(), e.description());
        if (repeated.isEmpty()) return fail(Outcome::Failed, unchanged + e.description(), error);
        // The engine's own words go to the error log.
        try {
            frmErrDes::appendToLog(QStringLiteral("restoreDatabase"), e.description());
        } catch (...) {}
        return fail(Outcome::Failed, unchanged + repeated, error);
    } catch (const std::exception& e) {
        return fail(Outcome::Failed, unchanged + QString::fromLocal8Bit(e.what()), error);
    }
    // The debt lines the upgrade of an earlier structure could not tie to one debt, as the
    // upgrade tells them; noted where the restore's window does not show them.
    if (!unresolved.isEmpty()) {
        try {
            frmErrDes::appendToLog(QStringLiteral("restoreDatabase"), unresolvedDebtLinesText(unresolved));
        } catch (...) {}
    }
    if (progress) progress(100);
    return true;
}
