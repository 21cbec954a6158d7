#include "upkeep/backup/BackupArchive.h"

#include "core/SharedFiles.h"
#include "db/Connection.h"
#include "upkeep/backup/DumpHash.h"
#include "upkeep/backup/ZipLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Deflate level of the dump: fast, since the dump is large and compresses well anyway.
constexpr int kCompressionLevel = 1;

// The reason of a libzip error in Thai (libzip's own texts are English).
QString systemReason(int code) {
    switch (code) {
        case ENOENT:
            return QStringLiteral("ไม่พบแฟ้มหรือโฟลเดอร์");
        case EACCES:
        case EPERM:
            return QStringLiteral("ไม่มีสิทธิ์เข้าถึงแฟ้ม");
        case ENOSPC:
            return QStringLiteral("เนื้อที่ดิสก์ไม่พอ");
        case EDQUOT:
        case EFBIG:
            return QStringLiteral("แฟ้มใหญ่เกินกว่าที่ระบบให้บัญชีผู้ใช้นี้เขียนได้");
        case EROFS:
            return QStringLiteral("ดิสก์อ่านได้อย่างเดียว");
        case EISDIR:
            return QStringLiteral("เป็นโฟลเดอร์ ไม่ใช่แฟ้ม");
        default:
            return QStringLiteral("รหัสข้อผิดพลาดของระบบ %1").arg(code);
    }
}

QString zipReason(int zipCode, int systemCode) {
    QString why;
    switch (zipCode) {
        case ZIP_ER_MULTIDISK:
            why = QStringLiteral("แฟ้ม zip หลายส่วนใช้ไม่ได้");
            break;
        case ZIP_ER_RENAME:
            why = QStringLiteral("เปลี่ยนชื่อแฟ้มชั่วคราวไม่ได้");
            break;
        case ZIP_ER_CLOSE:
            why = QStringLiteral("ปิดแฟ้ม zip ไม่ได้");
            break;
        case ZIP_ER_SEEK:
        case ZIP_ER_TELL:
        case ZIP_ER_READ:
            why = QStringLiteral("อ่านแฟ้มไม่ได้");
            break;
        case ZIP_ER_WRITE:
            why = QStringLiteral("เขียนแฟ้มไม่ได้");
            break;
        case ZIP_ER_CRC:
            why = QStringLiteral("ค่าตรวจสอบ CRC ไม่ตรงกัน");
            break;
        case ZIP_ER_NOENT:
            why = QStringLiteral("ไม่พบแฟ้ม");
            break;
        case ZIP_ER_EXISTS:
            why = QStringLiteral("มีแฟ้มอยู่แล้ว");
            break;
        case ZIP_ER_OPEN:
            why = QStringLiteral("เปิดแฟ้มไม่ได้");
            break;
        case ZIP_ER_TMPOPEN:
            why = QStringLiteral("สร้างแฟ้มชั่วคราวไม่ได้");
            break;
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            why = QStringLiteral("ข้อมูลที่บีบอัดไว้เสียหาย");
            break;
        case ZIP_ER_MEMORY:
            why = QStringLiteral("หน่วยความจำไม่พอ");
            break;
        case ZIP_ER_COMPNOTSUPP:
            why = QStringLiteral("วิธีบีบอัดที่ใช้ไม่รองรับ");
            break;
        case ZIP_ER_EOF:
            why = QStringLiteral("แฟ้มสิ้นสุดก่อนกำหนด");
            break;
        case ZIP_ER_NOZIP:
            why = QStringLiteral("ไม่ใช่แฟ้ม zip");
            break;
        case ZIP_ER_INCONS:
            why = QStringLiteral("โครงสร้างแฟ้ม zip ไม่สอดคล้องกัน");
            break;
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
            why = QStringLiteral("แฟ้ม zip ถูกเข้ารหัสไว้");
            break;
        default:
            why = QStringLiteral("ข้อผิดพลาดของแฟ้ม zip รหัส %1").arg(zipCode);
            break;
    }
    if (systemCode != 0 && zipCode != ZIP_ER_ZLIB) why += QStringLiteral(": ") + systemReason(systemCode);
    return why;
}

QString zipErrorText(int code) {
    zip_error_t e;
    libzip::zip_error_init_with_code(&e, code);
    const QString s = zipReason(libzip::zip_error_code_zip(&e), libzip::zip_error_code_system(&e));
    libzip::zip_error_fini(&e);
    return s;
}

QString zipErrorText(zip_error_t* e) {
    return e ? zipReason(libzip::zip_error_code_zip(e), libzip::zip_error_code_system(e)) : QString();
}

// The files made while the guard lives are their owner's alone (the archive holds every
// user's password hash and the whole books): libzip gives its file the mode the umask leaves.
class OwnerOnlyFiles {
public:
    OwnerOnlyFiles() : m_old(::umask(077)) {}
    ~OwnerOnlyFiles() { ::umask(m_old); }
    OwnerOnlyFiles(const OwnerOnlyFiles&) = delete;
    OwnerOnlyFiles& operator=(const OwnerOnlyFiles&) = delete;

private:
    mode_t m_old;
};

}  // namespace

void refuseBackup(const QString& message) { throw BackupStop{BackupOutcome::Refused, message}; }

void ProgressMeter::step(qint64 done) {
    if (!m_fn) return;
    set(m_total > 0 ? m_from + int((m_to - m_from) * done / m_total) : m_to);
}

void ProgressMeter::set(int percent) {
    if (m_fn && percent != m_last) {
        m_last = percent;
        m_fn(percent);
    }
}

BackupArchiveReader::~BackupArchiveReader() {
    if (m_file) libzip::zip_fclose(m_file);
    if (m_zip) libzip::zip_discard(m_zip);
}

void BackupArchiveReader::open(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) refuseBackup(QStringLiteral("ไม่พบแฟ้ม %1").arg(shown));
    int err = 0;
    m_zip = libzip::zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!m_zip)
        refuseBackup(QStringLiteral("แฟ้ม %1 ไม่ใช่แฟ้มสำรองข้อมูล หรือแฟ้มเสียหายหรือไม่ครบ (%2)").arg(shown, zipErrorText(err)));
    if (libzip::zip_get_num_entries(m_zip, 0) != 1)
        refuseBackup(QStringLiteral("แฟ้ม %1 ไม่ใช่แฟ้มสำรองข้อมูล (ต้องมีแฟ้มข้อมูลอยู่ภายในหนึ่งแฟ้ม)").arg(shown));
    m_file = libzip::zip_fopen_index(m_zip, 0, 0);
    if (!m_file)
        refuseBackup(QStringLiteral("อ่านแฟ้ม %1 ไม่ได้ (%2)").arg(shown, zipErrorText(libzip::zip_get_error(m_zip))));
}

bool BackupArchiveReader::next(QByteArrayView* line, bool* ended) {
    for (;;) {
        const char* base = m_buf.constData() + m_pos;
        const qsizetype avail = m_len - m_pos;
        const void* nl = avail > 0 ? std::memchr(base, '\n', size_t(avail)) : nullptr;
        const qsizetype n = nl ? static_cast<const char*>(nl) - base : avail;
        if (n > kMaxLine) refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลเสียหาย: พบบรรทัดยาวเกิน %1 MB").arg(kMaxLine >> 20));
        if (nl) {
            *line = QByteArrayView(base, n);
            *ended = true;
            m_lastLine = m_pos;
            m_pos += n + 1;
            return true;
        }
        if (m_eof) {
            if (avail == 0) return false;
            *line = QByteArrayView(base, avail);
            *ended = false;
            m_lastLine = m_pos;
            m_pos = m_len;
            return true;
        }
        // Keep the partial line and read more behind it, never more than one line's bound.
        if (m_pos > 0) {
            addToHash(m_pos);
            m_hashedUpTo = 0;
            std::memmove(m_buf.data(), base, size_t(avail));
            m_len = avail;
            m_pos = 0;
        }
        if (m_buf.size() - m_len < kChunk)
            m_buf.resize(
                std::min<qsizetype>(std::max<qsizetype>(m_buf.size() * 2, m_len + kChunk), kMaxLine + kChunk + 1));
        const zip_int64_t got = libzip::zip_fread(m_file, m_buf.data() + m_len, zip_uint64_t(m_buf.size() - m_len));
        if (got < 0)
            refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลเสียหาย อ่านข้อมูลไม่ได้ (%1)")
                             .arg(zipErrorText(libzip::zip_file_get_error(m_file))));
        if (got == 0) m_eof = true;
        m_len += got;
    }
}

namespace {

// The archive as its maker knows it: its final name, in the folder it is made in.
QString archiveShown(const QString& zipPath, const QString& archiveName) {
    return QDir::toNativeSeparators(QFileInfo(zipPath).absoluteDir().filePath(QFileInfo(archiveName).fileName()));
}

[[noreturn]] void cannotMake(const QString& shown, const QString& why) {
    throw BackupStop{BackupOutcome::Failed, QStringLiteral("สร้างแฟ้ม %1 ไม่ได้ (%2)").arg(shown, why)};
}

// libzip's failure making the archive: no room left told as the folder's full disk, as a
// full disk is told wherever it is met; any other as cannotMake tells it.
[[noreturn]] void zipFailed(zip_error_t* e, const QString& shown) {
    const int system = e && libzip::zip_error_code_zip(e) != ZIP_ER_ZLIB ? libzip::zip_error_code_system(e) : 0;
    if (system == ENOSPC || system == EDQUOT)
        throw BackupStop{BackupOutcome::Failed, DbDiskFull::text(DbDiskFull::folderOf(shown), DbWork::Export)};
    cannotMake(shown, zipErrorText(e));
}

// The archive's owner's alone; in a folder a group shares (the office's data folder,
// set-group-id), the group's as the company's own files there are, which hold the same rows.
// Told before a guard narrows the umask.
bool sharedArchive(const QString& zipPath) { return sharedByGroup(QFileInfo(zipPath).absolutePath()); }

// A new archive at zipPath holding `source` as its one entry, deflated at the dump's level;
// the source is freed whatever happens. Throws BackupStop (Failed).
zip_t* openArchive(const QString& zipPath, const QString& archiveName,
                   const std::function<zip_source_t*(zip_t*)>& source) {
    const QString shown = archiveShown(zipPath, archiveName);
    int err = 0;
    zip_t* za = libzip::zip_open(QFile::encodeName(QFileInfo(zipPath).absoluteFilePath()).constData(),
                                 ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) cannotMake(shown, zipErrorText(err));
    auto zipFail = [&] {
        zip_error_t e;
        libzip::zip_error_init(&e);
        libzip::zip_error_set(&e, libzip::zip_error_code_zip(libzip::zip_get_error(za)),
                              libzip::zip_error_code_system(libzip::zip_get_error(za)));
        libzip::zip_discard(za);
        zipFailed(&e, shown);
    };
    zip_source_t* src = source(za);
    if (!src) zipFail();
    const QByteArray entry = (QFileInfo(archiveName).completeBaseName() + QStringLiteral(".txt")).toUtf8();
    const zip_int64_t idx = libzip::zip_file_add(za, entry.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
        libzip::zip_source_free(src);
        zipFail();
    }
    if (libzip::zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, kCompressionLevel) < 0) zipFail();
    return za;
}

// Writes the archive out; throws BackupStop (Failed), nothing left at its path then.
void closeArchive(zip_t* za, const QString& shown) {
    if (libzip::zip_close(za) == 0) return;
    zip_error_t e;
    libzip::zip_error_init(&e);
    libzip::zip_error_set(&e, libzip::zip_error_code_zip(libzip::zip_get_error(za)),
                          libzip::zip_error_code_system(libzip::zip_get_error(za)));
    libzip::zip_discard(za);
    zipFailed(&e, shown);
}

// Gives the finished archive its rights, whatever the umask of another thread did meanwhile:
// through the file itself, this account's own, never through a link another account put in
// its place.
void giveRights(const QString& zipPath, const QString& shown, bool shared) {
    const QFileInfo target(zipPath);
    const QFileDevice::Permissions rights = shared ? sharedRights() : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    SharedFile made = SharedFolder(target.absolutePath()).open(target.fileName(), QIODevice::ReadOnly, FileOwner::Mine);
    if (!made.setRights(rights))
        cannotMake(shown, shared ? QStringLiteral("กำหนดสิทธิ์แฟ้มให้กลุ่มของโฟลเดอร์ไม่ได้")
                                 : QStringLiteral("กำหนดสิทธิ์แฟ้มให้เจ้าของเท่านั้นไม่ได้"));
}

}  // namespace

void BackupArchiveReader::hashInto(DumpHash* hash) {
    m_hash = hash;
    m_hashedUpTo = m_pos;
}

void BackupArchiveReader::hashedBeforeLast() {
    addToHash(m_lastLine);
    m_hashedUpTo = m_pos;
}

void BackupArchiveReader::addToHash(qsizetype upTo) {
    if (m_hash && upTo > m_hashedUpTo)
        m_hash->addData(QByteArrayView(m_buf.constData() + m_hashedUpTo, upTo - m_hashedUpTo));
    m_hashedUpTo = std::max(m_hashedUpTo, upTo);
}

void writeBackupArchive(const QString& zipPath, const QString& archiveName, const QString& dumpPath,
                        const BackupProgress& progress, int from, int to) {
    const bool shared = sharedArchive(zipPath);
    {
        const OwnerOnlyFiles ownerOnly;
        zip_t* za = openArchive(zipPath, archiveName, [&](zip_t* z) {
            return libzip::zip_source_file(z, QFile::encodeName(dumpPath).constData(), 0, -1);
        });
        struct ZipProgress {
            ProgressMeter meter;
        } zp{ProgressMeter(progress, from, to)};
        zp.meter.setTotal(1000);
        libzip::zip_register_progress_callback_with_state(
            za, 0.01, [](zip_t*, double p, void* ud) { static_cast<ZipProgress*>(ud)->meter.step(qint64(p * 1000)); },
            nullptr, &zp);
        closeArchive(za, archiveShown(zipPath, archiveName));
    }
    giveRights(zipPath, archiveShown(zipPath, archiveName), shared);
}

// ---- the archive written while its entry is made -----------------------------------------

// What the maker hands the archive's thread, and what that thread tells back.
struct ArchiveFeed {
    QString zipPath;
    QString shown;  // its final name
    bool shared = false;
    time_t made = 0;  // the entry's time
    zip_t* za = nullptr;
    std::thread thread;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> full;    // handed over, not yet read
    std::vector<QByteArray> spare;  // read, for the maker to fill again
    bool ended = false;             // the last piece is in
    bool givenUp = false;           // the maker stopped: the entry fails
    bool done = false;              // the thread has ended
    std::optional<BackupStop> failure;
    qint64 handed = 0;        // pieces handed over while hashing
    qint64 hashedPieces = 0;  // of them in the hash
    bool hashing = true;
    DumpHash hash;

    // The thread's own: the piece it reads, the source's error, the umask while libzip makes
    // its file.
    QByteArray reading;
    qsizetype at = 0;
    zip_error_t error{};
    std::optional<OwnerOnlyFiles> ownerOnly;

    // The next bytes for libzip; 0 at the end, -1 when the maker gave up.
    zip_int64_t read(void* data, zip_uint64_t len) {
        while (at == reading.size()) {
            std::unique_lock lock(mutex);
            if (!reading.isNull()) {
                reading.resize(0);
                spare.push_back(std::move(reading));
                reading = QByteArray();
            }
            changed.wait(lock, [&] { return givenUp || ended || !full.empty(); });
            if (givenUp) {
                libzip::zip_error_set(&error, ZIP_ER_CANCELLED, 0);
                return -1;
            }
            if (full.empty()) return 0;
            reading = std::move(full.front());
            full.pop_front();
            at = 0;
            changed.notify_all();
            if (hashing) {
                lock.unlock();
                hash.addData(reading);
                lock.lock();
                ++hashedPieces;
                changed.notify_all();
            }
        }
        const qsizetype n = std::min(reading.size() - at, qsizetype(std::min<zip_uint64_t>(len, 1 << 30)));
        std::memcpy(data, reading.constData() + at, size_t(n));
        at += n;
        return n;
    }

    static zip_int64_t source(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* f = static_cast<ArchiveFeed*>(state);
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                // libzip made its file (before it opens an entry): the usual umask again.
                f->ownerOnly.reset();
                return 0;
            case ZIP_SOURCE_READ:
                return f->read(data, len);
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                if (len < sizeof(zip_stat_t)) break;
                auto* st = static_cast<zip_stat_t*>(data);
                libzip::zip_stat_init(st);
                st->mtime = f->made;
                st->valid |= ZIP_STAT_MTIME;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return libzip::zip_error_to_data(&f->error, data, len);
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_READABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_SUPPORTS);
            default:
                break;
        }
        libzip::zip_error_set(&f->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }

    // The archive's thread: libzip writes it out, reading the pieces as they come.
    void run() {
        std::optional<BackupStop> failed;
        ownerOnly.emplace();
        try {
            closeArchive(za, shown);
        } catch (const BackupStop& s) {
            failed = s;
        } catch (const std::exception& e) {
            failed = BackupStop{BackupOutcome::Failed, QString::fromLocal8Bit(e.what())};
        }
        za = nullptr;
        ownerOnly.reset();
        std::lock_guard lock(mutex);
        failure = failed;
        done = true;
        changed.notify_all();
    }
};

BackupArchiveWriter::BackupArchiveWriter(const QString& zipPath, const QString& archiveName)
    : m_feed(std::make_unique<ArchiveFeed>()) {
    ArchiveFeed& f = *m_feed;
    f.zipPath = zipPath;
    f.shown = archiveShown(zipPath, archiveName);
    f.shared = sharedArchive(zipPath);
    f.made = std::time(nullptr);
    libzip::zip_error_init(&f.error);
    f.za = openArchive(zipPath, archiveName,
                       [&](zip_t* z) { return libzip::zip_source_function(z, &ArchiveFeed::source, &f); });
    f.thread = std::thread([&f] { f.run(); });
}

BackupArchiveWriter::~BackupArchiveWriter() {
    ArchiveFeed& f = *m_feed;
    if (f.thread.joinable()) {
        {
            std::lock_guard lock(f.mutex);
            f.givenUp = true;
            f.changed.notify_all();
        }
        f.thread.join();
    }
    libzip::zip_error_fini(&f.error);
}

void BackupArchiveWriter::write(QByteArray* bytes) {
    if (bytes->isEmpty()) return;
    ArchiveFeed& f = *m_feed;
    const qsizetype room = bytes->capacity();
    {
        std::unique_lock lock(f.mutex);
        f.changed.wait(lock, [&] { return f.done || f.full.size() < size_t(kQueued); });
        if (f.failure) throw *f.failure;
        if (f.done) cannotMake(f.shown, zipErrorText(ZIP_ER_INTERNAL));
        f.full.push_back(std::move(*bytes));
        if (f.hashing) ++f.handed;
        *bytes = QByteArray();
        if (!f.spare.empty()) {
            *bytes = std::move(f.spare.back());
            f.spare.pop_back();
        }
        f.changed.notify_all();
    }
    if (bytes->capacity() < room) bytes->reserve(room);
}

QByteArray BackupArchiveWriter::digest() {
    ArchiveFeed& f = *m_feed;
    std::unique_lock lock(f.mutex);
    f.changed.wait(lock, [&] { return f.done || f.hashedPieces == f.handed; });
    if (f.failure) throw *f.failure;
    if (f.hashedPieces != f.handed) cannotMake(f.shown, zipErrorText(ZIP_ER_INTERNAL));
    f.hashing = false;
    return f.hash.result();
}

void BackupArchiveWriter::finish() {
    ArchiveFeed& f = *m_feed;
    {
        std::lock_guard lock(f.mutex);
        f.ended = true;
        f.changed.notify_all();
    }
    f.thread.join();
    if (f.failure) throw *f.failure;
    giveRights(f.zipPath, f.shown, f.shared);
}
