#include "core/SingleInstance.h"

#include "core/SharedFiles.h"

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
    SharedFile file;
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

// The folder, never through a link at its own name, when it is this account's alone (its
// owner, no rights for any other); with `mend`, one of its own with more rights is given that.
// Not open when it is not.
SharedFolder ownFolder(const QString& path, bool mend) {
    SharedFolder folder(path);
    if (!folder.isOpen() || folder.status().st_uid != ::geteuid()) return SharedFolder();
    const mode_t mode = folder.status().st_mode;
    if ((mode & 0077) == 0 || (mend && ::fchmod(folder.handle(), mode & 07700) == 0)) return folder;
    return SharedFolder();
}

// The session's runtime folder when it is the account's own (0700).
SharedFolder ownRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.startsWith(QLatin1Char('/'))) return SharedFolder();
    return ownFolder(QDir::cleanPath(runtime), false);
}

// The folder of the account's home that holds its locks.
QString homeLockFolder() { return QDir::homePath() + QLatin1Char('/') + QLatin1String(kHomeFolder); }

// The folder of the account's locks, where no other account may put or change a name: the
// session's runtime folder when it is the account's own, else a folder of its home made the
// account's alone, made here when missing. Not open when there is none.
SharedFolder lockFolder() {
    if (SharedFolder runtime = ownRuntimeFolder(); runtime.isOpen()) return runtime;
    // A home the account owns, which no other account may change.
    const QByteArray home = QFile::encodeName(QDir::homePath());
    struct stat st {};
    if (::stat(home.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & S_IWOTH))
        return SharedFolder();
    if (::mkdir(QFile::encodeName(homeLockFolder()).constData(), 0700) != 0 && errno != EEXIST) return SharedFolder();
    return ownFolder(homeLockFolder(), true);
}

// The lock file in the account's own folder, never through a link; anything else under its
// name (what only the system's administrator can have put there) is removed first.
SharedFile openLockFile(const SharedFolder& folder, const QString& name) {
    const QFileDevice::Permissions rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (int tries = 0;; ++tries) {
        SharedFile file = folder.open(name, QIODevice::ReadWrite, FileOwner::Mine);
        if (file.isOpen() || tries == 3) return file;
        const bool none = file.fault() == SharedFault::System && file.error() == ENOENT;
        const bool other = file.fault() != SharedFault::System || file.error() == EACCES;
        if (!none && !other) return file;
        if (other) folder.remove(name, FileOwner::Anyone, true);
        file = folder.create(name, rights);
        // Made meanwhile by another copy starting: opened as it is.
        if (file.isOpen() || file.fault() != SharedFault::Exists) return file;
    }
}

}  // namespace

QString singleInstanceLockpath() {
    const SharedFolder runtime = ownRuntimeFolder();
    return (runtime.isOpen() ? runtime.path() : homeLockFolder()) + QLatin1Char('/') + lockName();
}

bool appPrevinstance() {
    Held& h = held();
    const SharedFolder folder = lockFolder();
    const QString name = lockName();
    if (h.file.isOpen() && folder.isOpen() && h.path == folder.filePath(name)) return false;
    h = Held{};
    if (!folder.isOpen()) return false;
    SharedFile file = openLockFile(folder, name);
    if (!file.isOpen()) return false;
    // Held by the system for the process: gone with it however it ends.
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) == 0) {
        h = Held{folder.filePath(name), std::move(file)};
        return false;
    }
    return errno == EWOULDBLOCK;
}
