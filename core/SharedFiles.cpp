#include "core/SharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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
    // Made meanwhile by another program, or there already: opened as it is, in the folder it
    // names, never through a link another account may have put in the place of either.
    if (mode.testFlag(QIODevice::NewOnly)) return false;
    const QFileInfo info(QDir::cleanPath(file.fileName()));
    const QFileInfo folder(info.absolutePath());
    const int parent = ::open(QFile::encodeName(folder.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return false;
    const int at = ::openat(parent, QFile::encodeName(folder.fileName()).constData(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(parent);
    if (at < 0) return false;
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    if (mode.testFlag(QIODevice::ReadOnly) && mode.testFlag(QIODevice::WriteOnly))
        flags |= O_RDWR;
    else if (mode.testFlag(QIODevice::WriteOnly) || mode.testFlag(QIODevice::Append))
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    else if (mode.testFlag(QIODevice::Truncate) ||
             (mode.testFlag(QIODevice::WriteOnly) && !mode.testFlag(QIODevice::ReadOnly)))
        flags |= O_TRUNC;
    const int fd = ::openat(at, QFile::encodeName(info.fileName()).constData(), flags);
    ::close(at);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK & ~O_ACCMODE) != 0 ||
        !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

namespace {

// Gives the entry of the open folder the rights the rule asks when it is a file or folder of
// this account, the entry itself, never what a link names. The check and the change are of
// one inode, held open without reading it.
void shareOwnedAt(int parent, const QByteArray& name) {
    const int fd = ::openat(parent, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        const bool folder = S_ISDIR(st.st_mode);
        const bool group = sharedRights(folder).testFlag(QFileDevice::ReadGroup);
        const mode_t mode = folder ? (group ? 0770 : 0700) | (st.st_mode & S_ISGID) : (group ? 0660 : 0600);
        // A descriptor held only for its path takes a change of mode through /proc.
        if ((st.st_mode & 07777) != mode) ::chmod(("/proc/self/fd/" + QByteArray::number(fd)).constData(), mode);
    }
    ::close(fd);
}

int openParent(const QString& path, QByteArray* name) {
    const QFileInfo info(QDir::cleanPath(path));
    *name = QFile::encodeName(info.fileName());
    if (name->isEmpty() || *name == "." || *name == "..") return -1;
    return ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

void shareOwned(const QString& path) {
    QByteArray name;
    const int parent = openParent(path, &name);
    if (parent < 0) return;
    shareOwnedAt(parent, name);
    ::close(parent);
}

void shareOwnedFolder(const QString& folder) {
    QByteArray name;
    const int parent = openParent(folder, &name);
    if (parent < 0) return;
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        shareOwnedAt(parent, name);
        // The files of the folder reached through it, each taken as it is.
        if (DIR* dir = ::fdopendir(::dup(fd))) {
            QList<QByteArray> names;
            while (const dirent* e = ::readdir(dir))
                if (e->d_type == DT_REG || e->d_type == DT_UNKNOWN) names << QByteArray(e->d_name);
            ::closedir(dir);
            for (const QByteArray& entry : std::as_const(names)) {
                struct stat st {};
                if (::fstatat(fd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                    shareOwnedAt(fd, entry);
            }
        }
        ::close(fd);
    }
    ::close(parent);
}

bool sharedByGroup(const QString& folder) {
    struct stat st {};
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISGID);
}
