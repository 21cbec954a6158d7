#include "core/SharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

QString accountNameOf(uid_t uid) {
    const struct passwd* p = ::getpwuid(uid);
    return p ? QString::fromLocal8Bit(p->pw_name) : QString::number(uid);
}

QString groupNameOf(gid_t gid) {
    const struct group* g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

QStringList foldersFromRoot(const QString& path) {
    QStringList chain;
    for (QFileInfo f(path);; f = QFileInfo(f.absolutePath())) {
        chain.prepend(f.absoluteFilePath());
        if (f.isRoot() || f.absolutePath() == f.absoluteFilePath()) break;
    }
    return chain;
}

namespace {

// Whether the process runs with the group (its own or one of its others).
bool processHasGroup(gid_t gid) {
    if (::getegid() == gid) return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(size_t(n), 0);
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == gid) return true;
    return false;
}

}  // namespace

bool listedInGroup(uid_t uid, gid_t gid) {
    const struct passwd* p = ::getpwuid(uid);
    if (!p) return false;
    if (p->pw_gid == gid) return true;
    const struct group* g = ::getgrgid(gid);
    if (!g) return false;
    for (char** m = g->gr_mem; m && *m; ++m)
        if (std::strcmp(*m, p->pw_name) == 0) return true;
    return false;
}

QString folderAccessRefusal(const QString& folder) {
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The first folder from the root down that this account may not pass, or the folder
    // itself when it may not read it.
    const QStringList chain = foldersFromRoot(path);
    QString stuck;
    struct stat st {};
    for (const QString& step : std::as_const(chain)) {
        const QByteArray name = QFile::encodeName(step);
        if (::stat(name.constData(), &st) != 0) {
            if (errno == ENOENT) return QString();  // not there: nothing but the network to blame
            continue;                               // the folder before it is the one stuck
        }
        const bool last = step == chain.last();
        if (::access(name.constData(), last ? R_OK | X_OK : X_OK) != 0) {
            stuck = step;
            break;
        }
    }
    if (stuck.isEmpty()) return QString();
    const uid_t me = ::geteuid();
    const QString account = accountNameOf(me);
    const QString group = groupNameOf(st.st_gid);
    QString text = QStringLiteral("ผู้ใช้ %1 เข้าโฟลเดอร์ %2 ไม่ได้: โฟลเดอร์ %3 เป็นของผู้ใช้ %4 กลุ่ม %5 สิทธิ์ %6")
                       .arg(account, QDir::toNativeSeparators(path), QDir::toNativeSeparators(stuck),
                            accountNameOf(st.st_uid), group)
                       .arg(uint(st.st_mode & 07777), 4, 8, QLatin1Char('0'));
    const bool groupMay = (st.st_mode & 0050) == 0050;
    if (st.st_uid == me || !groupMay || processHasGroup(st.st_gid))
        return text + QStringLiteral(" ซึ่งไม่ให้ผู้ใช้ %1 เข้าถึง\nโปรดให้ผู้ดูแลระบบให้สิทธิ์แก่กลุ่ม %2 (chmod 2770 %3)..")
                          .arg(account, group, QDir::toNativeSeparators(stuck));
    if (listedInGroup(me, st.st_gid))
        return text + QStringLiteral(
                          " ผู้ใช้ %1 อยู่ในกลุ่ม %2 แล้ว แต่ยังไม่ได้เข้าสู่ระบบใหม่หลังจากถูกเพิ่มเข้ากลุ่ม\n"
                          "โปรดออกจากระบบของเครื่องแล้วเข้าใหม่..")
                          .arg(account, group);
    return text + QStringLiteral(
                      " ซึ่งให้เฉพาะกลุ่ม %2 และผู้ใช้ %1 ไม่ได้อยู่ในกลุ่มนี้\n"
                      "โปรดให้ผู้ดูแลระบบเพิ่มผู้ใช้ %1 เข้าในกลุ่ม %2 (adduser %1 %2) แล้วเข้าสู่ระบบของเครื่องใหม่..")
                      .arg(account, group);
}
