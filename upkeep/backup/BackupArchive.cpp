#include "upkeep/backup/BackupArchive.h"

#include "core/SharedFiles.h"
#include "upkeep/backup/ZipLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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
            m_pos += n + 1;
            return true;
        }
        if (m_eof) {
            if (avail == 0) return false;
            *line = QByteArrayView(base, avail);
            *ended = false;
            m_pos = m_len;
            return true;
        }
        // Keep the partial line and read more behind it, never more than one line's bound.
        if (m_pos > 0) {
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

void writeBackupArchive(const QString& zipPath, const QString& archiveName, const QString& dumpPath,
                        const BackupProgress& progress, int from, int to) {
    const QFileInfo target(zipPath);
    const QString shown = QDir::toNativeSeparators(zipPath);
    auto stop = [&](const QString& why) {
        throw BackupStop{BackupOutcome::Failed, QStringLiteral("สร้างแฟ้ม %1 ไม่ได้ (%2)").arg(shown, why)};
    };
    // Its owner's alone; in a folder a group shares (the office's data folder, set-group-id),
    // the group's as the company's own files there are, which hold the same rows. Told before
    // the guard narrows the umask.
    const bool shared = sharedByGroup(target.absolutePath());
    const QFileDevice::Permissions rights = shared ? sharedRights() : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const OwnerOnlyFiles ownerOnly;
    int err = 0;
    zip_t* za =
        libzip::zip_open(QFile::encodeName(target.absoluteFilePath()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) stop(zipErrorText(err));
    auto zipFail = [&] {
        const QString why = zipErrorText(libzip::zip_get_error(za));
        libzip::zip_discard(za);
        stop(why);
    };
    zip_source_t* src = libzip::zip_source_file(za, QFile::encodeName(dumpPath).constData(), 0, -1);
    if (!src) zipFail();
    const QByteArray entry = (QFileInfo(archiveName).completeBaseName() + QStringLiteral(".txt")).toUtf8();
    const zip_int64_t idx = libzip::zip_file_add(za, entry.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
        libzip::zip_source_free(src);
        zipFail();
    }
    if (libzip::zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, kCompressionLevel) < 0) zipFail();
    struct ZipProgress {
        ProgressMeter meter;
    } zp{ProgressMeter(progress, from, to)};
    zp.meter.setTotal(1000);
    libzip::zip_register_progress_callback_with_state(
        za, 0.01, [](zip_t*, double p, void* ud) { static_cast<ZipProgress*>(ud)->meter.step(qint64(p * 1000)); },
        nullptr, &zp);
    if (libzip::zip_close(za) < 0) zipFail();
    // Whatever the umask of another thread did meanwhile; given through the file itself, this
    // account's own, never through a link another account put in its place.
    SharedFile made = SharedFolder(target.absolutePath()).open(target.fileName(), QIODevice::ReadOnly, FileOwner::Mine);
    if (!made.setRights(rights))
        stop(shared ? QStringLiteral("กำหนดสิทธิ์แฟ้มให้กลุ่มของโฟลเดอร์ไม่ได้")
                    : QStringLiteral("กำหนดสิทธิ์แฟ้มให้เจ้าของเท่านั้นไม่ได้"));
}
