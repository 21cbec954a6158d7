#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder of the home that holds the locks where the session gives no runtime folder.
const char kHomeFolder[] = ".sumvera";

// The guard this process holds: its path and its open file, locked for the whole run.
struct Held {
    QString path;
    int fd = -1;
};

Held& held() {
    static Held h;
    return h;
}

QString fileSafe(const QString& s) {
    QString out;
    for (QChar c : s)
        out += (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_'))
                   ? c
                   : QLatin1Char('_');
    return out;
}

// The lock's name: the program's and the machine's (a home may be shared by machines).
QString lockName() {
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty()) program = QStringLiteral("sumvera");
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return fileSafe(program) + QLatin1Char('-') + fileSafe(QString::fromLocal8Bit(host)) + QStringLiteral(".lock");
}

// The folder opened without following a link at its last step when it is this account's
// alone (its owner, no rights for any other); with `mend`, one of its own with more rights is
// given that. -1 when it is not.
int ownFolder(int parent, const char* name, bool mend) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) {
        if ((st.st_mode & 0077) == 0) return fd;
        if (mend && ::fchmod(fd, st.st_mode & 07700) == 0) return fd;
    }
    ::close(fd);
    return -1;
}

// The session's runtime folder when it is the account's own (0700).
bool ownRuntimeFolder(QString* path, int* fd) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.startsWith('/')) return false;
    const int folder = ownFolder(AT_FDCWD, runtime.constData(), false);
    if (folder < 0) return false;
    *path = QDir::cleanPath(QFile::decodeName(runtime));
    if (fd)
        *fd = folder;
    else
        ::close(folder);
    return true;
}

// The folder of the account's locks, where no other account may put or change a name: the
// session's runtime folder when it is the account's own, else a folder of its home made the
// account's alone. With `fd`, made when missing and opened there (-1 when it cannot be had).
QString lockFolder(int* fd) {
    QString path;
    if (ownRuntimeFolder(&path, fd)) return path;
    const QString home = QDir::homePath();
    path = home + QLatin1Char('/') + QLatin1String(kHomeFolder);
    if (!fd) return path;
    *fd = -1;
    const int parent = ::open(QFile::encodeName(home).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return path;
    struct stat st {};
    // A home the account owns, which no other account may change.
    if (::fstat(parent, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & S_IWOTH) == 0) {
        if (::mkdirat(parent, kHomeFolder, 0700) == 0 || errno == EEXIST) *fd = ownFolder(parent, kHomeFolder, true);
    }
    ::close(parent);
    return path;
}

// The lock file in the account's own folder, opened without following a link; anything else
// under its name (what only the system's administrator can have put there) is removed first.
int openLockFile(int folder, const QByteArray& name) {
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::openat(folder, name.constData(), flags, 0600);
    if (fd < 0 && errno != ELOOP && errno != EACCES && errno != EPERM) return -1;
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1)
        return fd;
    if (fd >= 0) ::close(fd);
    if (::unlinkat(folder, name.constData(), 0) != 0) return -1;
    return ::openat(folder, name.constData(), flags | O_EXCL, 0600);
}

}  // namespace

QString singleInstanceLockpath() { return lockFolder(nullptr) + QLatin1Char('/') + lockName(); }

bool appPrevinstance() {
    Held& h = held();
    int folder = -1;
    const QString path = lockFolder(&folder) + QLatin1Char('/') + lockName();
    if (h.fd >= 0 && h.path == path) {
        if (folder >= 0) ::close(folder);
        return false;
    }
    if (h.fd >= 0) ::close(h.fd);
    h = Held{};
    if (folder < 0) return false;
    const int fd = openLockFile(folder, QFile::encodeName(path.section(QLatin1Char('/'), -1)));
    ::close(folder);
    if (fd < 0) return false;
    // Held by the system for the process: gone with it however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        h = Held{path, fd};
        return false;
    }
    const bool running = errno == EWOULDBLOCK;
    ::close(fd);
    return running;
}
