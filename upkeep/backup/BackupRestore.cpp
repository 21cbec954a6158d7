#include "upkeep/backup/BackupRestore.h"

#include "core/SharedFiles.h"
#include "core/SvError.h"
#include "core/WholeFile.h"
#include "core/frmErrDes.h"
#include "db/CompanyUse.h"
#include "db/DbValue.h"
#include "schema/BankBookMonths.h"
#include "upgrade/mDbUpkeep.h"
#include "upkeep/DumpCodec.h"
#include "upkeep/backup/BackupArchive.h"
#include "upkeep/backup/DumpHash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace dump;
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

Stop writeFailed(const QTemporaryFile& dump) {
    return Stop{
        BackupOutcome::Failed,
        QStringLiteral("เขียนแฟ้ม %1 ไม่ได้ (%2)").arg(QDir::toNativeSeparators(dump.fileName()), dump.errorString())};
}

// The dump as it is written: its text gathers in a buffer that goes to the file, hashed,
// when full.
class DumpWriter {
public:
    DumpWriter(QTemporaryFile& dump, ProgressMeter& meter) : m_dump(dump), m_meter(meter) {
        buf.reserve(kFlushAt + (64 << 10));
    }
    void flush() {
        m_hash.addData(buf);
        if (m_dump.write(buf) != buf.size()) throw writeFailed(m_dump);
        buf.resize(0);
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
    // The rest of the text and the end line with the dump's hash.
    void finish() {
        flush();
        buf = kEnd + kSep + m_hash.result().toHex() + '\n';
        if (m_dump.write(buf) != buf.size() || !m_dump.flush()) throw writeFailed(m_dump);
    }

    QByteArray buf;

private:
    QTemporaryFile& m_dump;
    ProgressMeter& m_meter;
    DumpHash m_hash;
    qint64 m_done = 0;
};

Stop badValue(const Table& t, const QString& value, int i) {
    return Stop{BackupOutcome::Failed, QStringLiteral("ค่า \"%1\" ของฟิลด์ %2 ตาราง %3 ไม่ใช่ค่าชนิด %4 "
                                                      "จึงสำรองข้อมูลไม่ได้ โปรดแก้ไขข้อมูลนี้ก่อน")
                                           .arg(value, t.columns[i].name, t.name, typeName(t.columns[i]))};
}

// A text that no restore would take back (a NUL, which only an SQLite file holds): the
// backup stops, naming it, rather than writing an archive of the company that cannot restore.
void refuseUnstorable(const Table& t, int i, const QString& text) {
    if (unstorableCharacters(text, QString()).isEmpty()) return;
    const QString odd =
        unstorableCharacters(text, QStringLiteral("ค่า \"%1\" ของฟิลด์ %2 ตาราง %3")
                                       .arg(shown(text.toUtf8().replace('\0', "\\0")), t.columns[i].name, t.name));
    throw Stop{BackupOutcome::Failed, odd.trimmed() + QStringLiteral("\nจึงสำรองข้อมูลไม่ได้ โปรดแก้ไขข้อมูลนี้ก่อน")};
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

// Writes the rows the engine's bulk path reads, at most count; returns how many it read.
qint64 writeBulkRows(BulkRead& bulk, const Table& t, qint64 count, DumpWriter& out) {
    QByteArray& buf = out.buf;
    const int n = t.columns.size();
    qint64 rows = 0;
    while (bulk.next()) {
        if (++rows > count) break;
        const qsizetype rowStart = buf.size();
        for (int i = 0; i < n; ++i) {
            if (i) buf += kSep;
            if (bulk.isNull(i)) {
                buf += kNull;
                continue;
            }
            const QByteArrayView v = bulk.value(i);
            if (t.columns[i].isText() && v.contains('\0')) refuseUnstorable(t, i, QString::fromUtf8(v));
            if (!appendBulkValue(buf, v, t.columns[i])) throw badValue(t, shown(v), i);
        }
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
            if (t.columns[i].isText() && v.typeId() == QMetaType::QString) refuseUnstorable(t, i, v.toString());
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

// Writes the dump of every table from one snapshot of the data. Throws Stop, SvError or
// what the engine throws when it fails.
void writeDump(Connection& conn, const schema::Registry& registry, QTemporaryFile& dump, ProgressMeter& meter) {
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

    DumpWriter out(dump, meter);
    QByteArray& buf = out.buf;
    buf += kMagic + kSep + QByteArray::number(BackupRestore::kFormatVersion) + kSep + conn.dialect().name().toLatin1() +
           kSep;
    appendEscaped(buf, version.toUtf8());
    buf += kSep + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + kSep +
           QByteArray::number(tables.size()) + kSep + QByteArray::number(total) + '\n';

    for (int ti = 0; ti < tables.size(); ++ti) writeTable(conn, tables[ti], counts[ti], out);
    out.finish();
    // Nothing was written: leave the read transaction without a trace.
}

// Makes the archive of the dump under the part's name, then gives it the target's. The
// dump, only read meanwhile, is touched so that it is not taken for a leftover.
void archiveDump(QTemporaryFile& dump, const QString& part, const QFileInfo& target, const QString& nativePath,
                 const BackupProgress& progress) {
    QDateTime touched = QDateTime::currentDateTime();
    const BackupProgress zipping = [&](int percent) {
        const QDateTime now = QDateTime::currentDateTime();
        if (touched.secsTo(now) >= kTouchEverySecs) {
            dump.setFileTime(now, QFileDevice::FileModificationTime);
            touched = now;
        }
        if (progress) progress(percent);
    };
    writeBackupArchive(part, target.fileName(), dump.fileName(), zipping, 90, 100);
    // The part, this account's own, takes the archive's name in the folder it was made in.
    if (!SharedFolder(target.absolutePath()).rename(QFileInfo(part).fileName(), target.fileName()))
        throw Stop{BackupOutcome::Failed, WholeFile::faultText(nativePath, errno, true)};
}

}  // namespace

bool BackupRestore::backupDatabase(Connection& conn, const QString& zipPath, const Progress& progress, QString* error) {
    m_outcome = Outcome::Done;
    const QFileInfo target(zipPath);
    if (const QString refusal = targetRefusal(zipPath, target); !refusal.isEmpty())
        return fail(Outcome::Refused, refusal, error);

    removeLeftovers(target.absolutePath());
    // The dump is written beside the archive first; it goes away with this object.
    QTemporaryFile dump(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX") + kPartMark));
    if (!dump.open())
        return fail(Outcome::Refused,
                    QStringLiteral("ไม่สามารถเขียนแฟ้มในโฟลเดอร์ %1 ได้ (%2)")
                        .arg(QDir::toNativeSeparators(target.absolutePath()), dump.errorString()),
                    error);

    ProgressMeter meter(progress, 0, 90);
    meter.set(0);
    try {
        writeDump(conn, m_registry, dump, meter);
    } catch (const Stop& s) {
        return fail(s.outcome, QStringLiteral("สำรองข้อมูลไม่สำเร็จ\n") + s.message, error);
    } catch (const SvError& e) {
        return fail(Outcome::Failed, QStringLiteral("สำรองข้อมูลไม่สำเร็จ\n") + e.description(), error);
    } catch (const std::exception& e) {
        return fail(Outcome::Failed, QStringLiteral("สำรองข้อมูลไม่สำเร็จ\n") + QString::fromLocal8Bit(e.what()), error);
    }

    // The archive is made under a part's name and takes its own only when complete.
    QString part = dump.fileName();
    part.insert(part.size() - kPartMark.size(), QStringLiteral(".zip"));
    try {
        archiveDump(dump, part, target, QDir::toNativeSeparators(zipPath), progress);
    } catch (const Stop& s) {
        SharedFolder(target.absolutePath()).remove(QFileInfo(part).fileName());
        return fail(s.outcome, QStringLiteral("สำรองข้อมูลไม่สำเร็จ\n") + s.message, error);
    }
    if (progress) progress(100);
    return true;
}

// ---- restore ----------------------------------------------------------------------------------

namespace {

// A company's archive, which the structure upgrade knows (not a registry of other tables).
bool isCompany(const schema::Registry& registry) { return &registry == &schema::Registry::instance(); }

// What an archive holds, as far as it was read.
struct Plan {
    BackupRestore::Info info;
    struct Part {
        const Table* table = nullptr;
        // Registry index of each field of the header, then of each column the archive lacks
        // that the upgrade fills in rows stored before it.
        QVector<int> columns;
        qsizetype fields = 0;        // the header's fields
        QVector<QByteArray> filled;  // the dump text of each column after them
        qint64 rows = 0;
    };
    // The archive's structure is older than the program's.
    bool older() const { return schema::isEarlierStructure(info.structureVersion); }
    const Part* part(const QString& table) const {
        for (const Part& p : parts)
            if (p.table->name.compare(table, Qt::CaseInsensitive) == 0) return &p;
        return nullptr;
    }
    QVector<Part> parts;
    QByteArray checksum;
    // What the rows of tb_sys_version say: each row's VersionID and neededversion.
    QStringList rowVersions;
    QStringList neededVersions;
};

// Where the checked rows of an archive go as it is read: each table's header, then its
// rows, as values (row) or as SQLite keeps them (storedRow).
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual bool takesStoredValues() const = 0;
    virtual void beginTable(const Plan::Part& part) = 0;
    virtual void row(const QVariant*, int) {}
    virtual void storedRow(const StoredValue*, int) {}
    virtual void endTable() = 0;
};

// An archive read line by line; the lines the dump's hash covers are added to it.
struct ArchiveLines {
    explicit ArchiveLines(const QString& zipPath) { zin.open(zipPath); }
    [[noreturn]] static void damaged(const QString& why) {
        refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลเสียหายหรือไม่ครบ: %1").arg(why));
    }
    bool next() {
        if (!zin.next(&line, &ended)) return false;
        if (!ended) damaged(QStringLiteral("บรรทัดสุดท้ายถูกตัด"));
        return true;
    }
    void hashLine() {
        hash.addData(line);
        hash.addData("\n");
    }

    BackupArchiveReader zin;
    DumpHash hash;
    QByteArrayView line;
    bool ended = false;
    QVector<Field> fields;
    int nf = 0;
};

// The format line: what the archive tells of itself.
void readFormatLine(ArchiveLines& in, const QString& zipPath, Plan* plan) {
    if (!in.next() || !in.line.startsWith(kMagic + kSep))
        refuseBackup(QStringLiteral("แฟ้ม %1 ไม่ใช่แฟ้มสำรองข้อมูลของโปรแกรมนี้").arg(QDir::toNativeSeparators(zipPath)));
    in.hashLine();
    const QVector<Field>& fields = in.fields;
    if (!splitLine(in.line, in.fields, &in.nf) || in.nf < 7) in.damaged(QStringLiteral("บรรทัดแรกไม่ถูกต้อง"));
    qint64 formatVersion = 0;
    if (!parseWhole(view(fields[1].v), &formatVersion)) in.damaged(QStringLiteral("บรรทัดแรกไม่ถูกต้อง"));
    if (formatVersion != BackupRestore::kFormatVersion)
        refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลรุ่น %1 โปรแกรมนี้อ่านได้เฉพาะรุ่น %2")
                         .arg(formatVersion)
                         .arg(BackupRestore::kFormatVersion));
    plan->info.engine = QString::fromUtf8(fields[2].v);
    plan->info.structureVersion = QString::fromUtf8(fields[3].v);
    plan->info.created = QString::fromUtf8(fields[4].v);
    qint64 n = 0;
    if (!parseWhole(view(fields[5].v), &n) || !parseWhole(view(fields[6].v), &plan->info.rows))
        in.damaged(QStringLiteral("บรรทัดแรกไม่ถูกต้อง"));
    plan->info.tables = int(n);
    plan->parts.clear();
    const QString newer = BackupRestore::newerStructureRefusal(plan->info.structureVersion);
    if (!newer.isEmpty()) refuseBackup(newer);
}

// The end line: the dump's hash, and nothing after it.
void readEndLine(ArchiveLines& in) {
    const QByteArray sum = in.line.sliced(kEnd.size() + kSep.size()).toByteArray();
    if (sum != in.hash.result().toHex())
        refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลถูกแก้ไขหรือเสียหาย (ค่าตรวจสอบ SHA-256 ไม่ตรงกัน)"));
    if (in.zin.next(&in.line, &in.ended)) in.damaged(QStringLiteral("มีข้อมูลต่อท้ายบรรทัดปิดท้ายแฟ้ม"));
}

// A table's header line, its table and fields checked against the registry; the part it
// adds to the plan.
Plan::Part& readTableHeader(ArchiveLines& in, const schema::Registry& registry, Plan* plan) {
    in.hashLine();
    const QVector<Field>& fields = in.fields;
    if (!splitLine(in.line.sliced(2), in.fields, &in.nf) || in.nf < 3) in.damaged(QStringLiteral("หัวตารางไม่ถูกต้อง"));
    const QString name = QString::fromUtf8(fields[0].v);
    const Table* t = registry.table(name);
    if (!t) refuseBackup(QStringLiteral("ตาราง %1 ในแฟ้มสำรองข้อมูลไม่มีอยู่ในโครงสร้างฐานข้อมูล").arg(name));
    for (const Plan::Part& p : plan->parts)
        if (p.table == t) refuseBackup(QStringLiteral("ตาราง %1 อยู่ในแฟ้มสำรองข้อมูลมากกว่าหนึ่งครั้ง").arg(name));
    Plan::Part p;
    p.table = t;
    if (!parseWhole(view(fields[1].v), &p.rows) || p.rows < 0)
        in.damaged(QStringLiteral("จำนวนแถวของตาราง %1 ไม่ถูกต้อง").arg(name));
    for (int i = 2; i < in.nf; ++i) {
        const QString field = QString::fromUtf8(fields[i].v);
        const int c = t->columnIndex(field);
        if (c < 0)
            refuseBackup(QStringLiteral("ฟิลด์ %1 ของตาราง %2 ในแฟ้มสำรองข้อมูลไม่มีอยู่ในโครงสร้างฐานข้อมูล").arg(field, t->name));
        if (p.columns.contains(c))
            refuseBackup(QStringLiteral("ฟิลด์ %1 ของตาราง %2 ซ้ำกันในแฟ้มสำรองข้อมูล").arg(field, t->name));
        p.columns << c;
    }
    p.fields = p.columns.size();
    for (int c = 0; c < t->columns.size(); ++c) {
        const Column& col = t->columns[c];
        if (p.columns.mid(0, p.fields).contains(c)) continue;
        // A column a later upgrade step added: the rows take what the upgrade gives rows
        // stored before it.
        if (const std::optional<QString> before =
                isCompany(registry) ? valueBeforeColumn(t->name, col.name) : std::nullopt) {
            p.columns << c;
            p.filled << before->toUtf8();
            continue;
        }
        if (col.notNull && !col.identity && col.defaultValue.isEmpty() && !col.defaultNow)
            refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลไม่มีฟิลด์ %1 ของตาราง %2 ซึ่งต้องมีค่า").arg(col.name, t->name));
    }
    plan->parts << p;
    return plan->parts.last();
}

// A row's values as they are read: as values, or as SQLite keeps them.
struct RowValues {
    bool asStored = false;
    QVector<QVariant> values;
    QVector<StoredValue> stored;
    QVector<QByteArray> scratch;
};

// The values of the part's r-th row, the current line, checked.
void readRowValues(ArchiveLines& in, const Plan::Part& part, qint64 r, RowValues& row) {
    const Table& t = *part.table;
    const int cols = part.columns.size();
    QVector<Field>& fields = in.fields;
    if (!splitLine(in.line, in.fields, &in.nf))
        in.damaged(QStringLiteral("แถวที่ %1 ของตาราง %2 มีรหัสหลีก (\\) ที่ไม่รู้จัก").arg(r).arg(t.name));
    if (in.nf != part.fields)
        in.damaged(
            QStringLiteral("แถวที่ %1 ของตาราง %2 มี %3 ค่า แต่ต้องมี %4 ค่า").arg(r).arg(t.name).arg(in.nf).arg(part.fields));
    if (fields.size() < cols) fields.resize(cols);
    for (qsizetype i = part.fields; i < cols; ++i) {
        fields[i].v = part.filled[i - part.fields];
        fields[i].null = false;
    }
    for (int i = 0; i < cols; ++i) {
        const Column& c = t.columns[part.columns[i]];
        QString why;
        // SQLite's load binds the values as it keeps them, without a QVariant each.
        if (row.asStored)
            row.stored[i] = storedValue(fields[i], c, row.scratch[i], &why);
        else
            row.values[i] = readValue(fields[i], c, &why);
        if (!why.isEmpty())
            refuseBackup(QStringLiteral("ค่า \"%1\" ของฟิลด์ %2 ตาราง %3 แถวที่ %4 ไม่ถูกต้อง: %5")
                             .arg(fields[i].null ? QStringLiteral("NULL") : shown(fields[i].v), c.name, t.name)
                             .arg(r)
                             .arg(why));
    }
}

// The versions a row of tb_sys_version (the current line, read) holds.
void keepVersions(const ArchiveLines& in, const Plan::Part& part, Plan* plan) {
    for (qsizetype i = 0; i < part.columns.size(); ++i) {
        const QString name = part.table->columns[part.columns[i]].name;
        const QString value = in.fields[i].null ? QString() : QString::fromUtf8(in.fields[i].v).trimmed();
        if (name.compare(QLatin1String("VersionID"), Qt::CaseInsensitive) == 0)
            plan->rowVersions << value;
        else if (name.compare(QLatin1String("neededversion"), Qt::CaseInsensitive) == 0)
            plan->neededVersions << value;
    }
}

// The part's rows, each to the sink when there is one.
void readTableRows(ArchiveLines& in, const Plan::Part& part, RowSink* sink, RowValues& row, ProgressMeter& meter,
                   qint64& done, Plan* plan) {
    const Table& t = *part.table;
    const int cols = part.columns.size();
    row.values.resize(cols);
    if (row.asStored) {
        row.stored.resize(cols);
        row.scratch.resize(cols);
    }
    for (qint64 r = 1; r <= part.rows; ++r) {
        if (!in.next() || isHeader(in.line))
            refuseBackup(
                QStringLiteral("จำนวนแถวของตาราง %1 ในแฟ้มสำรองข้อมูลไม่ตรงกับที่ระบุไว้ (%2 แถว)").arg(t.name).arg(part.rows));
        in.hashLine();
        readRowValues(in, part, r, row);
        if (part.table->name.compare(QLatin1String("tb_sys_version"), Qt::CaseInsensitive) == 0)
            keepVersions(in, part, plan);
        if (sink && row.asStored)
            sink->storedRow(row.stored.constData(), cols);
        else if (sink)
            sink->row(row.values.constData(), cols);
        meter.step(++done);
    }
}

// The version rows of a company's archive agree with its header (the backup writes the
// largest VersionID there, as versions compare), and need no later program than this one.
void checkVersionRows(const Plan& plan) {
    QString largest;
    for (const QString& v : plan.rowVersions)
        if (!v.isEmpty() && (largest.isEmpty() || schema::compareStructureVersions(v, largest) > 0)) largest = v;
    const QString header = plan.info.structureVersion.trimmed();
    if (largest.isEmpty() != header.isEmpty() || schema::compareStructureVersions(largest, header) != 0)
        refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลระบุโครงสร้างฐานข้อมูลรุ่น %1 แต่ข้อมูลรุ่นในแฟ้ม (ตาราง tb_sys_version) "
                                    "เป็นรุ่น %2 ไม่ตรงกัน\nแฟ้มอาจถูกแก้ไขหรือเสียหาย จึงเรียกคืนข้อมูลไม่ได้..")
                         .arg(header.isEmpty() ? QStringLiteral("(ไม่ระบุ)") : header,
                              largest.isEmpty() ? QStringLiteral("(ไม่มี)") : largest));
    for (const QString& needed : plan.neededVersions)
        if (const QString refusal = BackupRestore::neededVersionRefusal(needed); !refusal.isEmpty())
            refuseBackup(refusal);
}

// Reads the archive, checking it whole: its rows go to the sink when there is one, which
// stops the reading by throwing. Throws BackupStop when the archive is refused.
void readArchive(const schema::Registry& registry, const QString& zipPath, Plan* plan, RowSink* sink,
                 const BackupProgress& progress, int from, int to) {
    ArchiveLines in(zipPath);
    readFormatLine(in, zipPath, plan);
    ProgressMeter meter(progress, from, to);
    meter.setTotal(plan->info.rows);
    qint64 done = 0;

    RowValues row;
    row.asStored = sink && sink->takesStoredValues();
    for (;;) {
        if (!in.next()) in.damaged(QStringLiteral("ไม่พบบรรทัดปิดท้ายแฟ้ม (แฟ้มถูกตัด)"));
        if (!isHeader(in.line)) in.damaged(QStringLiteral("พบแถวข้อมูลที่ไม่มีหัวตาราง"));
        if (in.line.startsWith(kEnd + kSep)) {
            readEndLine(in);
            break;
        }
        const Plan::Part& part = readTableHeader(in, registry, plan);
        if (sink) sink->beginTable(part);
        readTableRows(in, part, sink, row, meter, done, plan);
        if (sink) sink->endTable();
    }
    if (plan->parts.size() != plan->info.tables || done != plan->info.rows)
        in.damaged(QStringLiteral("จำนวนตารางหรือจำนวนแถวไม่ตรงกับบรรทัดแรก"));
    // A table left out would be emptied: the dump must hold every one but those an upgrade
    // step makes (empty), whatever version its header tells: an archive's structure is what
    // it holds (a release may have written a version's number before that version had them all).
    const QStringList added = isCompany(registry) ? tablesTheUpgradeAdds() : QStringList();
    for (const Table& t : registry.tables()) {
        if (!plan->part(t.name) && !added.contains(t.name, Qt::CaseInsensitive))
            refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลไม่มีตาราง %1 ของโครงสร้างฐานข้อมูล").arg(t.name));
    }
    if (isCompany(registry)) checkVersionRows(*plan);
    plan->checksum = in.hash.result();
}

// Rows inserted on the connection as they are read: by the engine's bulk path where the
// dialect has one, else by prepared many-row INSERT statements.
class StatementSink final : public RowSink {
public:
    explicit StatementSink(Connection& conn) : m_conn(conn), m_dialect(conn.dialect()) {}

    bool takesStoredValues() const override { return false; }

    void beginTable(const Plan::Part& part) override {
        m_part = &part;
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

    void row(const QVariant* values, int count) override {
        for (int i = 0; i < count; ++i) m_batch[m_pending * m_cols + i] = m_dialect.toParam(values[i]);
        if (m_bulk) {
            m_bulk->addRow(m_batch.constData(), count);
        } else if (++m_pending == m_batchRows) {
            run(m_full, m_pending);
            m_pending = 0;
        }
    }

    void endTable() override {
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
    // A lock held past the wait is told in the restore's own words by its caller, from the engine's code.
    void run(QSqlQuery& q, int rows) {
        const qsizetype n = qsizetype(rows) * m_cols;
        m_conn.ExecutePrepared(q, n == m_batch.size() ? m_batch : m_batch.first(n));
    }

    Connection& m_conn;
    const Dialect& m_dialect;
    const Plan::Part* m_part = nullptr;
    std::unique_ptr<BulkLoad> m_bulk;
    QSqlQuery m_full, m_rest;
    QVector<QVariant> m_batch;
    int m_cols = 0, m_batchRows = 0, m_pending = 0, m_restRows = -1;
};

// ---- the restore on two threads: one reads and checks the archive, the other inserts ----

// Rows of one table as the reading thread decoded them, the bytes of their texts held here.
struct RowBatch {
    enum Kind { Rows, End, Failed };
    Kind kind = Rows;
    const Table* table = nullptr;  // set on a table's first batch: its load begins
    QStringList columns;           // with table: the fields of its header
    qint64 tableRows = 0;          // with table: its rows
    bool tableEnds = false;        // the table's last batch
    qint64 archiveRows = 0;        // rows of the whole archive
    int width = 0;
    int rows = 0;
    std::vector<StoredValue> values;  // rows * width
    std::vector<qsizetype> at;        // where the bytes of each text or blob value begin in `bytes`
    QByteArray bytes;
    std::exception_ptr error;  // Failed: what stopped the reading

    void clear() {
        kind = Rows;
        table = nullptr;
        columns.clear();
        tableRows = 0;
        tableEnds = false;
        rows = 0;
        values.clear();
        at.clear();
        bytes.resize(0);
        error = nullptr;
    }
};

// A bounded queue of batches from the reading thread to the inserting one, with the used
// batches going back for refilling. Closing it makes both sides stop waiting.
class BatchQueue {
public:
    static constexpr int kCapacity = 8;

    // False once the queue is closed.
    bool push(std::unique_ptr<RowBatch> b) {
        std::unique_lock lock(m_mutex);
        m_notFull.wait(lock, [&] { return m_closed || m_full.size() < kCapacity; });
        if (m_closed) return false;
        m_full.push_back(std::move(b));
        m_notEmpty.notify_one();
        return true;
    }
    // nullptr once the queue is closed.
    std::unique_ptr<RowBatch> pop() {
        std::unique_lock lock(m_mutex);
        m_notEmpty.wait(lock, [&] { return m_closed || !m_full.empty(); });
        if (m_closed) return nullptr;
        std::unique_ptr<RowBatch> b = std::move(m_full.front());
        m_full.pop_front();
        m_notFull.notify_one();
        return b;
    }
    void close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_notFull.notify_all();
        m_notEmpty.notify_all();
    }
    std::unique_ptr<RowBatch> spare() {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty()) return std::make_unique<RowBatch>();
        std::unique_ptr<RowBatch> b = std::move(m_spare.back());
        m_spare.pop_back();
        return b;
    }
    void giveBack(std::unique_ptr<RowBatch> b) {
        b->clear();
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(b));
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_notFull, m_notEmpty;
    std::deque<std::unique_ptr<RowBatch>> m_full;
    std::vector<std::unique_ptr<RowBatch>> m_spare;
    bool m_closed = false;
};

// The inserting side has stopped: the reading thread ends without a word.
struct ReadingCancelled {};

// The reading thread's sink: rows as SQLite keeps them, copied into batches.
class BatchSink final : public RowSink {
public:
    static constexpr int kRowsPerBatch = 2048;
    static constexpr qsizetype kBytesPerBatch = 1 << 20;

    BatchSink(BatchQueue& queue, const Plan& plan) : m_queue(queue), m_plan(plan) {}

    bool takesStoredValues() const override { return true; }

    void beginTable(const Plan::Part& part) override {
        send();
        open();
        m_batch->table = part.table;
        for (int c : part.columns) m_batch->columns << part.table->columns[c].name;
        m_batch->tableRows = part.rows;
        m_width = int(part.columns.size());
        m_batch->width = m_width;
    }
    void storedRow(const StoredValue* values, int count) override {
        if (!m_batch) open();
        RowBatch& b = *m_batch;
        for (int i = 0; i < count; ++i) {
            const StoredValue& v = values[i];
            b.values.push_back(v);
            if (v.kind == StoredValue::Text || v.kind == StoredValue::Bytes) {
                b.at.push_back(b.bytes.size());
                b.bytes.append(v.bytes.data(), v.bytes.size());
            }
        }
        if (++b.rows >= kRowsPerBatch || b.bytes.size() >= kBytesPerBatch) send();
    }
    void endTable() override {
        if (!m_batch) open();
        m_batch->tableEnds = true;
        send();
    }

    // The last message: the archive was read whole, or what stopped it (after the rows
    // read before it, so that the inserting side meets the failures in the archive's order).
    void finish() {
        send();
        open();
        m_batch->kind = RowBatch::End;
        send();
    }
    void failed(std::exception_ptr error) {
        try {
            send();
            open();
            m_batch->kind = RowBatch::Failed;
            m_batch->error = error;
            send();
        } catch (const ReadingCancelled&) {}
    }

private:
    void open() {
        m_batch = m_queue.spare();
        m_batch->archiveRows = m_plan.info.rows;
        m_batch->width = m_width;
    }
    // Points the views at the batch's own bytes and hands it over.
    void send() {
        if (!m_batch) return;
        RowBatch& b = *m_batch;
        size_t k = 0;
        for (StoredValue& v : b.values)
            if (v.kind == StoredValue::Text || v.kind == StoredValue::Bytes) {
                const qsizetype at = b.at[k++];
                v.bytes = QByteArrayView(b.bytes.constData() + at, v.bytes.size());
            }
        if (!m_queue.push(std::move(m_batch))) throw ReadingCancelled{};
    }

    BatchQueue& m_queue;
    const Plan& m_plan;
    std::unique_ptr<RowBatch> m_batch;
    int m_width = 0;
};

// Reads and checks the archive on a second thread while this one inserts its rows by the
// dialect's load of stored values. Throws as readArchive() does, or SvError when the
// engine refuses a row.
void loadOnTwoThreads(const schema::Registry& registry, const QString& zipPath, Plan* plan, Connection& conn,
                      const BackupProgress& progress, int from, int to) {
    BatchQueue queue;
    std::thread reader([&] {
        BatchSink sink(queue, *plan);
        try {
            readArchive(registry, zipPath, plan, &sink, {}, 0, 0);
            sink.finish();
        } catch (const ReadingCancelled&) {
        } catch (...) {
            sink.failed(std::current_exception());
        }
    });
    // However this side ends, the reading thread ends before the plan and the queue go.
    struct Joined {
        BatchQueue& queue;
        std::thread& thread;
        ~Joined() {
            queue.close();
            thread.join();
        }
    } joined{queue, reader};

    const Dialect& d = conn.dialect();
    ProgressMeter meter(progress, from, to);
    qint64 done = 0;
    std::unique_ptr<BulkLoad> bulk;
    for (;;) {
        std::unique_ptr<RowBatch> b = queue.pop();
        if (!b) throw SvError(-2147217900, QStringLiteral("the archive's reading stopped"), d.name());
        if (b->kind == RowBatch::Failed) std::rethrow_exception(b->error);
        if (b->kind == RowBatch::End) break;
        meter.setTotal(b->archiveRows);
        if (b->table) {
            bulk.reset();
            if (b->tableRows > 0) bulk = conn.bulkLoad(b->table->name, b->columns);
        }
        if (b->rows > 0 && !bulk)
            throw SvError(-2147217900, QStringLiteral("rows without a table to load them into"), d.name());
        if (b->rows > 0) {
            bulk->addStoredRows(b->values.data(), b->rows, b->width);
            done += b->rows;
            meter.step(done);
        }
        if (b->tableEnds && bulk) {
            bulk->finish();
            bulk.reset();
        }
        queue.giveBack(std::move(b));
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
    Plan plan;
    try {
        readArchive(m_registry, zipPath, &plan, nullptr, {}, 0, 100);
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
    } catch (const Stop& s) {
        return fail(s.outcome, s.message, error);
    }
    return true;
}

bool BackupRestore::restoreDatabase(Connection& conn, const QString& zipPath, const Progress& progress,
                                    QString* error) {
    m_outcome = Outcome::Done;
    const QString unchanged = QStringLiteral("เรียกคืนข้อมูลไม่สำเร็จ ข้อมูลในฐานข้อมูลยังคงเดิม\n");
    Plan plan;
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
            if (d.bulkLoadTakesStoredValues()) {
                loadOnTwoThreads(m_registry, zipPath, &plan, conn, progress, 0, 99);
            } else {
                StatementSink sink(conn);
                readArchive(m_registry, zipPath, &plan, &sink, progress, 0, 99);
            }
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
