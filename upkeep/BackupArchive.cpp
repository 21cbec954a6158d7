/*
 * Packs a finished dump file into a zip of one entry and reads such a zip back line by line. The
 * writer goes through one zip handle, and the real work happens when that handle is closed. The
 * reader must be opened before lines are asked for, and it keeps one buffer that holds the unread
 * tail between calls. A file that cannot be used for reading ends in a BackupStop marked Refused,
 * a failed write in one marked Failed. Percentages reach the caller through ProgressMeter.
 */
#include "upkeep/BackupArchive.h"

#include "upkeep/ZipLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// Deflate level of the dump: fast, since the dump is large and compresses well anyway.
constexpr int kCompressionLevel = 1;

// Works from the bare code because a failed zip_open leaves no archive to ask. The text is copied
// before zip_error_fini releases it.
QString zipErrorText(int code) {
    zip_error_t e;
    libzip::zip_error_init_with_code(&e, code);
    const QString s = QString::fromLocal8Bit(libzip::zip_error_strerror(&e));
    libzip::zip_error_fini(&e);
    return s;
}

}  // namespace

void refuseBackup(const QString& message) { throw BackupStop{BackupOutcome::Refused, message}; }

// Maps done/total onto the caller's span: from 10 to 60 with 500 of 1000 done gives 35. A total of
// zero or less jumps straight to the end of the span.
void ProgressMeter::step(qint64 done) {
    if (!m_fn) return;
    set(m_total > 0 ? m_from + int((m_to - m_from) * done / m_total) : m_to);
}

// A repeated percentage is swallowed, so the callback runs only when the number changes.
void ProgressMeter::set(int percent) {
    if (m_fn && percent != m_last) {
        m_last = percent;
        m_fn(percent);
    }
}

// The entry is closed before the archive that it belongs to.
BackupArchiveReader::~BackupArchiveReader() {
    if (m_file) libzip::zip_fclose(m_file);
    if (m_zip) libzip::zip_discard(m_zip);
}

void BackupArchiveReader::open(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) refuseBackup(QStringLiteral("ไม่พบแฟ้ม %1").arg(shown));
    int err = 0;
    // ZIP_CHECKCONS makes libzip check the archive's structure now, so a cut-off file tends to be
    // refused here and not halfway through reading.
    m_zip = libzip::zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!m_zip)
        refuseBackup(QStringLiteral("แฟ้ม %1 ไม่ใช่แฟ้มสำรองข้อมูล หรือแฟ้มเสียหายหรือไม่ครบ (%2)").arg(shown, zipErrorText(err)));
    if (libzip::zip_get_num_entries(m_zip, 0) != 1)
        refuseBackup(QStringLiteral("แฟ้ม %1 ไม่ใช่แฟ้มสำรองข้อมูล (ต้องมีแฟ้มข้อมูลอยู่ภายในหนึ่งแฟ้ม)").arg(shown));
    m_file = libzip::zip_fopen_index(m_zip, 0, 0);
    if (!m_file)
        refuseBackup(
            QStringLiteral("อ่านแฟ้ม %1 ไม่ได้ (%2)").arg(shown, QString::fromLocal8Bit(libzip::zip_strerror(m_zip))));
}

// The view handed out points into m_buf, so it holds only until the next call, which may move or
// resize the buffer.
bool BackupArchiveReader::next(QByteArrayView* line, bool* ended) {
    for (;;) {
        const char* base = m_buf.constData() + m_pos;
        const qsizetype avail = m_len - m_pos;
        const void* nl = avail > 0 ? std::memchr(base, '\n', size_t(avail)) : nullptr;
        const qsizetype n = nl ? static_cast<const char*>(nl) - base : avail;
        // Tested on a partial line too, so data without a newline cannot make the buffer grow
        // without end.
        if (n > kMaxLine) refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลเสียหาย: พบบรรทัดยาวเกิน %1 MB").arg(kMaxLine >> 20));
        if (nl) {
            *line = QByteArrayView(base, n);
            *ended = true;
            m_pos += n + 1;
            return true;
        }
        if (m_eof) {
            // A last line without a newline is still delivered, with ended false so the caller can
            // tell.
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
        // The partial line is at most kMaxLine here, so even the capped size leaves room for a
        // full kChunk.
        if (m_buf.size() - m_len < kChunk)
            m_buf.resize(
                std::min<qsizetype>(std::max<qsizetype>(m_buf.size() * 2, m_len + kChunk), kMaxLine + kChunk + 1));
        const zip_int64_t got = libzip::zip_fread(m_file, m_buf.data() + m_len, zip_uint64_t(m_buf.size() - m_len));
        if (got < 0)
            refuseBackup(QStringLiteral("แฟ้มสำรองข้อมูลเสียหาย อ่านข้อมูลไม่ได้ (%1)")
                             .arg(QString::fromLocal8Bit(libzip::zip_file_strerror(m_file))));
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
    int err = 0;
    zip_t* za =
        libzip::zip_open(QFile::encodeName(target.absoluteFilePath()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) stop(zipErrorText(err));
    // The reason is read before the discard, which frees the archive holding it.
    auto zipFail = [&] {
        const QString why = QString::fromLocal8Bit(libzip::zip_strerror(za));
        libzip::zip_discard(za);
        stop(why);
    };
    // This only names the dump; libzip reads it during zip_close, so the file must stay in place
    // until then.
    zip_source_t* src = libzip::zip_source_file(za, QFile::encodeName(dumpPath).constData(), 0, -1);
    if (!src) zipFail();
    const QByteArray entry = (QFileInfo(archiveName).completeBaseName() + QStringLiteral(".txt")).toUtf8();
    const zip_int64_t idx = libzip::zip_file_add(za, entry.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // The archive owns the source only after a successful add, so here it must be freed by hand.
    if (idx < 0) {
        libzip::zip_source_free(src);
        zipFail();
    }
    if (libzip::zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, kCompressionLevel) < 0) zipFail();
    struct ZipProgress {
        ProgressMeter meter;
    } zp{ProgressMeter(progress, from, to)};
    // libzip reports a fraction from 0 to 1, scaled to thousandths for the meter's whole-number
    // steps.
    zp.meter.setTotal(1000);
    libzip::zip_register_progress_callback_with_state(
        za, 0.01, [](zip_t*, double p, void* ud) { static_cast<ZipProgress*>(ud)->meter.step(qint64(p * 1000)); },
        nullptr, &zp);
    // Compression and writing happen here, with zp still alive for the callback. A failed close
    // leaves za open, so zipFail can still discard it.
    if (libzip::zip_close(za) < 0) zipFail();
}
