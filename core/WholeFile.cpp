/*
 * Writes a target file through a QTemporaryFile in the same folder and renames it over the target
 * at the end, so the path gives the old content or the new, not a half-written one. The
 * constructor opens the temporary file, the caller fills it through device() or writerPath(), and
 * commit() comes last: without it the temporary file is dropped and the target stays untouched.
 * Failures found here become an errno value that fail() turns into a thrown FileWriteFault.
 */
#include "core/WholeFile.h"

#include "core/SharedFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why the account may not make files in the folder (0: it may).
int folderFault(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    // Making a file needs both write and search rights on the folder; AT_EACCESS asks for the
    // effective user, as opening a file does.
    if (::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) == 0) return 0;
    return errno;
}

}  // namespace

WholeFile::WholeFile(const QString& path, QFileDevice::Permissions rights)
    : m_path(path), m_rights(rights), m_beside(path + QStringLiteral(".XXXXXX")) {
    if (!m_beside.open()) {
        const QString folder = QFileInfo(path).absolutePath();
        // QTemporaryFile does not hand out the errno of a failed open, so the folder is probed
        // afterwards; where it looks fine, EIO leads to the general text.
        const int why = folderFault(folder);
        fail(why ? why : EIO);
    }
    if (m_rights && !m_beside.setPermissions(m_rights)) fail(EIO);
}

QString WholeFile::writerPath() {
    // Bytes still buffered in device() would be missing for a writer that opens the file by its
    // path.
    m_beside.flush();
    const QString open = QStringLiteral("/proc/self/fd/%1").arg(m_beside.handle());
    if (QFileInfo::exists(open)) return open;
    m_beside.close();
    return m_beside.fileName();
}

void WholeFile::commit() {
    // The file gets its name while it is still open: a nameless one closed is gone. Its
    // rights are given through it, never by a name another account may have taken meanwhile:
    // those asked, else those of a file the path names (not of what a link there names).
    const QString beside = m_beside.fileName();
    if (!m_beside.isOpen() && !m_beside.open()) fail(EIO);
    m_beside.flush();
    // A failed write of buffered data may show only at the flush. ResourceError is told as a full
    // disk, other errors by the general text.
    if (m_beside.error() != QFileDevice::NoError) fail(m_beside.error() == QFileDevice::ResourceError ? ENOSPC : EIO);
    QFileDevice::Permissions rights = m_rights ? m_rights : usualFileRights();
    struct stat there {};
    if (!m_rights && ::lstat(QFile::encodeName(m_path).constData(), &there) == 0 && S_ISREG(there.st_mode))
        rights = permissionsOf(there.st_mode);
    struct stat ours {};
    if (!m_beside.setPermissions(rights) || ::fstat(m_beside.handle(), &ours) != 0) fail(EIO);
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(beside.toStdU16String()),
                            std::filesystem::path(m_path.toStdU16String()), ec);
    if (ec) fail(ec.value(), true);
    // The temporary name is gone after the rename; automatic removal could otherwise delete
    // whatever holds that name by then.
    m_beside.setAutoRemove(false);
    m_beside.close();
    // The path names what was written, not a file another account put under the name beside.
    struct stat named {};
    if (::lstat(QFile::encodeName(m_path).constData(), &named) != 0 || named.st_dev != ours.st_dev ||
        named.st_ino != ours.st_ino)
        fail(EIO, true);
}

void WholeFile::failWriting() const { fail(EIO); }

QString WholeFile::faultText(const QString& path, int why, bool replacing) {
    const QString file = QDir::toNativeSeparators(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    // Reasons are grouped by what the user can do. Only the rights group looks at replacing:
    // EACCES names the folder when the file could not be made, and the file itself when it could
    // not be replaced.
    switch (why) {
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("ไม่พบโฟลเดอร์ %1\nโปรดตรวจสอบที่อยู่ของแฟ้มแล้วลองใหม่อีกครั้ง..").arg(folder);
        case EACCES:
        case EPERM:
        case EROFS:
            if (replacing)
                return QStringLiteral(
                           "ไม่สามารถบันทึกทับแฟ้ม %1 ได้\n"
                           "แฟ้มนี้เป็นของผู้ใช้อื่นหรือผู้ใช้นี้ไม่มีสิทธิ์เปลี่ยนแฟ้มนี้ "
                           "โปรดใช้ชื่อแฟ้มอื่นหรือเลือกโฟลเดอร์อื่น..")
                    .arg(file);
            return QStringLiteral(
                       "ไม่สามารถบันทึกแฟ้มลงในโฟลเดอร์ %1 ได้\n"
                       "ผู้ใช้นี้ไม่มีสิทธิ์เขียนแฟ้มในโฟลเดอร์นี้ โปรดเลือกโฟลเดอร์อื่น..")
                .arg(folder);
        case EISDIR:
            return QStringLiteral("%1 เป็นโฟลเดอร์ ไม่ใช่แฟ้ม\nโปรดระบุชื่อแฟ้มแล้วลองใหม่อีกครั้ง..").arg(file);
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral(
                       "เนื้อที่ในดิสก์ไม่พอสำหรับแฟ้ม %1\n"
                       "แฟ้มเดิมยังคงอยู่ โปรดเพิ่มเนื้อที่หรือเลือกโฟลเดอร์อื่น..")
                .arg(file);
        case ENAMETOOLONG:
            return QStringLiteral("ชื่อแฟ้ม %1 ยาวเกินไป\nโปรดใช้ชื่อที่สั้นลงแล้วลองใหม่อีกครั้ง..").arg(file);
        default:
            return QStringLiteral(
                       "ไม่สามารถบันทึกแฟ้ม %1 ได้\n"
                       "แฟ้มเดิมยังคงอยู่ โปรดตรวจสอบที่อยู่ของแฟ้มแล้วลองใหม่อีกครั้ง..")
                .arg(file);
    }
}

void WholeFile::fail(int why, bool replacing) const {
    throw FileWriteFault(SvError::BadFileName, faultText(m_path, why, replacing));
}
