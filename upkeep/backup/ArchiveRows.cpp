#include "upkeep/backup/ArchiveRows.h"

#include "upgrade/mDbUpkeep.h"
#include "upkeep/DumpCodec.h"
#include "upkeep/backup/BackupArchive.h"
#include "upkeep/backup/DumpHash.h"

#include <QDir>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

using namespace dump;
using schema::Column;
using schema::Table;

namespace archiverows {

namespace {

// A batch's rows and bytes at most (a longer line makes a batch of its own).
constexpr int kRowsPerBatch = 1024;
constexpr qsizetype kBytesPerBatch = 512 << 10;
// Batches under way at most: read ahead of the caller, or given to it.
constexpr int kBatches = 32;
// Threads that check the batches' values.
constexpr int kCheckers = 2;

// An archive read line by line, every line before the end line added to the dump's hash.
struct ArchiveLines {
    explicit ArchiveLines(const QString& zipPath) {
        zin.open(zipPath);
        zin.hashInto(&hash);
    }
    [[noreturn]] static void damaged(const QString& why) {
        refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลเสียหายหรือไม่ครบ: %1").arg(why));
    }
    bool next() {
        if (!zin.next(&line, &ended)) return false;
        if (!ended) damaged(QStringLiteral("บรรทัดสุดท้ายถูกตัด"));
        return true;
    }

    BackupArchiveReader zin;
    DumpHash hash;
    QByteArrayView line;
    bool ended = false;
    QVector<Field> fields;
    int nf = 0;
};

}  // namespace

bool readVersionStamp(const QVector<Field>& fields, int count, std::optional<qint64>* stamp) {
    stamp->reset();
    if (count < 8 || fields[7].null) return true;
    qint64 v = 0;
    if (!parseWhole(view(fields[7].v), &v) || v < 0) return false;
    *stamp = v;
    return true;
}

namespace {

// The format line: what the archive tells of itself.
void readFormatLine(ArchiveLines& in, const QString& zipPath, Plan* plan) {
    if (!in.next() || !in.line.startsWith(kMagic + kSep))
        refuseBackup(QStringLiteral("แฟ้ม %1 ไม่ใช่แฟ้มสำรองข้อมูลของโปรแกรมนี้").arg(QDir::toNativeSeparators(zipPath)));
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
    if (!readVersionStamp(fields, in.nf, &plan->info.versionStamp)) in.damaged(QStringLiteral("บรรทัดแรกไม่ถูกต้อง"));
    plan->parts.clear();
    const QString newer = BackupRestore::newerStructureRefusal(plan->info.structureVersion);
    if (!newer.isEmpty()) refuseBackup(newer);
}

// The end line: the dump's hash, and nothing after it.
QByteArray readEndLine(ArchiveLines& in) {
    in.zin.hashedBeforeLast();
    in.zin.hashInto(nullptr);
    const QByteArray sum = in.line.sliced(kEnd.size() + kSep.size()).toByteArray();
    if (sum != in.hash.result().toHex())
        refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลถูกแก้ไขหรือเสียหาย (ค่าตรวจสอบ SHA-256 ไม่ตรงกัน)"));
    if (in.zin.next(&in.line, &in.ended)) in.damaged(QStringLiteral("มีข้อมูลต่อท้ายบรรทัดปิดท้ายแฟ้ม"));
    return in.hash.result();
}

// A table's header line, its table and fields checked against the registry; the part it
// adds to the plan.
const Plan::Part& readTableHeader(ArchiveLines& in, const schema::Registry& registry, Plan* plan) {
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

// Whether the split line has the header's fields, which it then gives the columns the archive
// lacks after them.
bool fill(const Plan::Part& part, QVector<Field>& fields, int nf) {
    if (nf != part.fields) return false;
    const qsizetype cols = part.columns.size();
    if (fields.size() < cols) fields.resize(cols);
    for (qsizetype i = part.fields; i < cols; ++i) {
        fields[i].v = part.filled[i - part.fields];
        fields[i].null = false;
    }
    return true;
}

// The fields of the part's r-th row, its line split in place and checked against the header.
void splitRow(char* line, qsizetype size, const Plan::Part& part, qint64 r, QVector<Field>& fields) {
    const Table& t = *part.table;
    int nf = 0;
    if (!splitLineInPlace(line, size, fields, &nf))
        ArchiveLines::damaged(QStringLiteral("แถวที่ %1 ของตาราง %2 มีรหัสหลีก (\\) ที่ไม่รู้จัก").arg(r).arg(t.name));
    if (!fill(part, fields, nf))
        ArchiveLines::damaged(
            QStringLiteral("แถวที่ %1 ของตาราง %2 มี %3 ค่า แต่ต้องมี %4 ค่า").arg(r).arg(t.name).arg(nf).arg(part.fields));
}

[[noreturn]] void refuseValue(const Plan::Part& part, const Field& f, const Column& c, qint64 r, const QString& why) {
    refuseBackup(QStringLiteral("ค่า \"%1\" ของฟิลด์ %2 ตาราง %3 แถวที่ %4 ไม่ถูกต้อง: %5")
                     .arg(f.null ? QStringLiteral("NULL") : shown(f.v), c.name, part.table->name)
                     .arg(r)
                     .arg(why));
}

// Checks the batch's rows, making their values as the form asks. Throws BackupStop for the
// first row refused.
void readBatch(Batch& b, Form form, QVector<Field>& fields, QByteArray& scratch) {
    const Plan::Part& part = *b.part;
    const Table& t = *part.table;
    const int cols = int(part.columns.size());
    b.width = cols;
    if (form == Form::Stored) b.stored.resize(size_t(b.rows) * size_t(cols));
    if (form == Form::Values) b.values.resize(size_t(b.rows) * size_t(cols));
    char* line = b.lines.data();
    char* const end = line + b.lines.size();
    for (int k = 0; k < b.rows; ++k) {
        char* const stop = static_cast<char*>(std::memchr(line, '\n', size_t(end - line)));
        const qint64 r = b.firstRow + k;
        splitRow(line, stop - line, part, r, fields);
        for (int i = 0; i < cols; ++i) {
            const Column& c = t.columns[part.columns[i]];
            QString why;
            if (form == Form::Values) {
                b.values[size_t(k) * cols + i] = readValue(fields[i], c, &why);
            } else {
                // As SQLite keeps the value, without a QVariant made for it; its bytes are the
                // line's own, or kept with the batch.
                const StoredValue v = storedValue(fields[i], c, scratch, &why);
                if ((v.kind == StoredValue::Text || v.kind == StoredValue::Bytes) && !scratch.isEmpty() &&
                    v.bytes.data() == scratch.constData()) {
                    b.kept.push_back(std::move(scratch));
                    scratch = QByteArray();
                }
                if (form == Form::Stored) b.stored[size_t(k) * cols + i] = v;
            }
            if (!why.isEmpty()) refuseValue(part, fields[i], c, r, why);
        }
        line = stop + 1;
    }
}

bool isVersionTable(const Plan::Part& part) {
    return part.table->name.compare(QLatin1String("tb_sys_version"), Qt::CaseInsensitive) == 0;
}

// The versions a row of tb_sys_version holds. A row that does not split is passed over: the
// batch's check refuses it where it stands.
void keepVersions(QByteArrayView line, const Plan::Part& part, QVector<Field>& fields, Plan* plan) {
    int nf = 0;
    if (!splitLine(line, fields, &nf) || !fill(part, fields, nf)) return;
    for (qsizetype i = 0; i < part.columns.size(); ++i) {
        const QString name = part.table->columns[part.columns[i]].name;
        const QString value = fields[i].null ? QString() : QString::fromUtf8(fields[i].v).trimmed();
        if (name.compare(QLatin1String("VersionID"), Qt::CaseInsensitive) == 0)
            plan->rowVersions << value;
        else if (name.compare(QLatin1String("neededversion"), Qt::CaseInsensitive) == 0)
            plan->neededVersions << value;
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

// The caller stopped taking batches: the reading ends without a word.
struct Stopped {};

}  // namespace

void Batch::clear() {
    part.reset();
    begins = ends = false;
    rows = width = 0;
    archiveRows = 0;
    stored.clear();
    values.clear();
    kind = Rows;
    lines.clear();
    firstRow = 0;
    kept.clear();
    error = nullptr;
    read = false;
}

struct ArchiveRows::State {
    State(const schema::Registry& r, const QString& path, Form f) : registry(r), zipPath(path), form(f) {}

    const schema::Registry& registry;
    const QString zipPath;
    const Form form;
    Plan plan;  // the reading thread's until the end, the caller's after

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch*> ordered;  // in the archive's order, for the caller
    std::deque<Batch*> unread;   // for the checkers
    std::vector<std::unique_ptr<Batch>> batches;
    std::vector<Batch*> spare;
    Batch* given = nullptr;  // the caller's
    bool stopped = false;    // the caller stopped
    bool ended = false;      // the caller was given the end
    std::thread reader;
    std::vector<std::thread> checkers;

    // A batch to fill: a spare one, or a new one while there are fewer than kBatches.
    Batch* take() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stopped || !spare.empty() || batches.size() < size_t(kBatches); });
        if (stopped) throw Stopped{};
        if (!spare.empty()) {
            Batch* b = spare.back();
            spare.pop_back();
            return b;
        }
        batches.push_back(std::make_unique<Batch>());
        return batches.back().get();
    }
    // Hands the batch on: to the caller in its turn, and its rows to the checkers.
    void hand(Batch* b) {
        std::lock_guard lock(mutex);
        if (stopped) throw Stopped{};
        ordered.push_back(b);
        if (b->kind == Batch::Rows)
            unread.push_back(b);
        else
            b->read = true;
        changed.notify_all();
    }
    Batch* rowsOf(const std::shared_ptr<const Plan::Part>& part, bool begins, qint64 firstRow) {
        Batch* b = take();
        b->part = part;
        b->begins = begins;
        b->firstRow = firstRow;
        b->archiveRows = plan.info.rows;
        return b;
    }

    // The reading thread: the archive's lines checked and cut into batches, then the end (or
    // what refused the archive, after the rows before it).
    void readLines() {
        Batch* open = nullptr;
        try {
            ArchiveLines in(zipPath);
            readFormatLine(in, zipPath, &plan);
            qint64 done = 0;
            QVector<Field> fields;
            for (;;) {
                if (!in.next()) in.damaged(QStringLiteral("ไม่พบบรรทัดปิดท้ายแฟ้ม (แฟ้มถูกตัด)"));
                if (!isHeader(in.line)) in.damaged(QStringLiteral("พบแถวข้อมูลที่ไม่มีหัวตาราง"));
                if (in.line.startsWith(kEnd + kSep)) {
                    plan.checksum = readEndLine(in);
                    break;
                }
                const auto part = std::make_shared<const Plan::Part>(readTableHeader(in, registry, &plan));
                const bool versions = isVersionTable(*part);
                open = rowsOf(part, true, 1);
                for (qint64 r = 1; r <= part->rows; ++r) {
                    if (!in.next() || isHeader(in.line))
                        refuseBackup(QStringLiteral("จำนวนแถวของตาราง %1 ในแฟ้มสำรองข้อมูลไม่ตรงกับที่ระบุไว้ (%2 แถว)")
                                         .arg(part->table->name)
                                         .arg(part->rows));
                    if (versions) keepVersions(in.line, *part, fields, &plan);
                    if (open->rows == kRowsPerBatch || qsizetype(open->lines.size()) >= kBytesPerBatch) {
                        hand(std::exchange(open, nullptr));
                        open = rowsOf(part, false, r);
                    }
                    open->lines.append(in.line.data(), size_t(in.line.size()));
                    open->lines.push_back('\n');
                    ++open->rows;
                    ++done;
                }
                open->ends = true;
                hand(std::exchange(open, nullptr));
            }
            if (plan.parts.size() != plan.info.tables || done != plan.info.rows)
                in.damaged(QStringLiteral("จำนวนตารางหรือจำนวนแถวไม่ตรงกับบรรทัดแรก"));
            // A table left out would be emptied: the dump must hold every one but those an
            // upgrade step makes (empty), whatever version its header tells: an archive's
            // structure is what it holds (a release may have written a version's number
            // before that version had them all).
            const QStringList added = isCompany(registry) ? tablesTheUpgradeAdds() : QStringList();
            for (const Table& t : registry.tables()) {
                if (!plan.part(t.name) && !added.contains(t.name, Qt::CaseInsensitive))
                    refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลไม่มีตาราง %1 ของโครงสร้างฐานข้อมูล").arg(t.name));
            }
            if (isCompany(registry)) checkVersionRows(plan);
            Batch* end = take();
            end->kind = Batch::End;
            hand(end);
        } catch (const Stopped&) {
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            try {
                if (open) hand(std::exchange(open, nullptr));
                Batch* failed = take();
                failed->kind = Batch::Failed;
                failed->error = error;
                hand(failed);
            } catch (const Stopped&) {}
        }
    }

    // A checker's thread: the batches' rows split, checked and made.
    void checkBatches() {
        QVector<Field> fields;
        QByteArray scratch;
        for (;;) {
            Batch* b = nullptr;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopped || !unread.empty(); });
                if (stopped) return;
                b = unread.front();
                unread.pop_front();
            }
            try {
                readBatch(*b, form, fields, scratch);
            } catch (...) {
                b->error = std::current_exception();
            }
            std::lock_guard lock(mutex);
            b->read = true;
            changed.notify_all();
        }
    }
};

ArchiveRows::ArchiveRows(const schema::Registry& registry, const QString& zipPath, Form form)
    : m(std::make_unique<State>(registry, zipPath, form)) {
    State& s = *m;
    s.reader = std::thread([&s] { s.readLines(); });
    for (int i = 0; i < kCheckers; ++i) s.checkers.emplace_back([&s] { s.checkBatches(); });
}

ArchiveRows::~ArchiveRows() {
    State& s = *m;
    {
        std::lock_guard lock(s.mutex);
        s.stopped = true;
        s.changed.notify_all();
    }
    s.reader.join();
    for (std::thread& t : s.checkers) t.join();
}

const Batch* ArchiveRows::next() {
    State& s = *m;
    std::unique_lock lock(s.mutex);
    if (s.given) {
        s.given->clear();
        s.spare.push_back(std::exchange(s.given, nullptr));
        s.changed.notify_all();
    }
    if (s.ended) return nullptr;
    s.changed.wait(lock, [&] { return !s.ordered.empty() && s.ordered.front()->read; });
    Batch* b = s.ordered.front();
    s.ordered.pop_front();
    s.given = b;
    if (b->kind == Batch::End) {
        s.ended = true;
        return nullptr;
    }
    if (b->error) std::rethrow_exception(b->error);
    return b;
}

const Plan& ArchiveRows::plan() const { return m->plan; }

}  // namespace archiverows
