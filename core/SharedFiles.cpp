#include "core/SharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process's umask, read without changing it (another thread may be creating a file).
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return mode_t(mask);
            }
    }
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

}  // namespace

QFileDevice::Permissions sharedRights(bool folder) {
    QFileDevice::Permissions rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (folder) rights |= QFileDevice::ExeOwner;
    if ((currentUmask() & 0070) == 0070) return rights;
    rights |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    if (folder) rights |= QFileDevice::ExeGroup;
    return rights;
}

QFileDevice::Permissions usualFileRights() {
    const mode_t mode = 0666 & ~currentUmask();
    QFileDevice::Permissions rights;
    if (mode & 0400) rights |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200) rights |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0040) rights |= QFileDevice::ReadGroup;
    if (mode & 0020) rights |= QFileDevice::WriteGroup;
    if (mode & 0004) rights |= QFileDevice::ReadOther;
    if (mode & 0002) rights |= QFileDevice::WriteOther;
    return rights;
}

bool makeSharedFolder(const QString& path, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QStringList missing;
    for (QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath()); !QFileInfo::exists(p);
         p = QFileInfo(p).absolutePath()) {
        missing.prepend(p);
        if (QFileInfo(p).absolutePath() == p) break;
    }
    if (missing.isEmpty() && !QFileInfo(path).isDir()) return fail(QStringLiteral("%1: not a folder").arg(path));
    const mode_t mode = sharedRights(true).testFlag(QFileDevice::ReadGroup) ? 0770 : 0700;
    for (const QString& p : missing) {
        const QByteArray name = QFile::encodeName(p);
        if (::mkdir(name.constData(), mode) != 0 && errno != EEXIST)
            return fail(QStringLiteral("%1: %2").arg(p, QString::fromLocal8Bit(std::strerror(errno))));
        struct stat st {};
        if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return fail(QStringLiteral("%1: not a folder").arg(p));
        // The umask narrowed what mkdir gave; the set-group-id bit of the parent stays.
        if (::chmod(name.constData(), mode | (st.st_mode & S_ISGID)) != 0)
            return fail(QStringLiteral("%1: %2").arg(p, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return true;
}

bool openSharedFile(QFile& file, QIODevice::OpenMode mode) {
    const QFileDevice::Permissions rights = sharedRights();
    if (!mode.testFlag(QIODevice::ExistingOnly) && file.open(mode | QIODevice::NewOnly, rights)) {
        // The umask narrowed what the open gave.
        if (file.setPermissions(rights)) return true;
        file.close();
        QFile::remove(file.fileName());  // keeps the reason in file
        return false;
    }
    // Made meanwhile by another program, or there already.
    return !mode.testFlag(QIODevice::NewOnly) && file.exists() && file.open(mode);
}

void shareOwned(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || st.st_uid != ::geteuid()) return;
    const bool folder = S_ISDIR(st.st_mode);
    const bool group = sharedRights(folder).testFlag(QFileDevice::ReadGroup);
    const mode_t mode = folder ? (group ? 0770 : 0700) | (st.st_mode & S_ISGID) : (group ? 0660 : 0600);
    if ((st.st_mode & 07777) != mode) ::chmod(name.constData(), mode);
}

void shareOwnedFolder(const QString& folder) {
    if (!QFileInfo(folder).isDir()) return;
    shareOwned(folder);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        shareOwned(QDir(folder).filePath(name));
}

bool sharedByGroup(const QString& folder) {
    struct stat st {};
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISGID);
}
