#include "core/ProcessFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace processfolders {

namespace {

constexpr int kFolderOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Empties the open folder: every entry as it is, a link removed itself and never followed, a
// subfolder emptied the same way first. False when something stayed.
bool emptyFolder(int folder) {
    const int listed = ::dup(folder);
    if (listed < 0) return false;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    bool whole = true;
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            whole = whole && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(folder, name.c_str(), kFolderOpen);
            if (sub < 0) {
                whole = false;
                continue;
            }
            whole = emptyFolder(sub) && whole;
            ::close(sub);
            whole = ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && whole;
        } else {
            whole = ::unlinkat(folder, name.c_str(), 0) == 0 && whole;
        }
    }
    return whole;
}

// Removes the folder `name` of the open folder `parent` with all it holds when it is a real
// folder (no link) of this account; false when it is not or something stayed.
bool removeOwnFolder(int parent, const QByteArray& name) {
    const int folder = ::openat(parent, name.constData(), kFolderOpen);
    if (folder < 0) return false;
    struct stat st {};
    bool removed = false;
    if (::fstat(folder, &st) == 0 && st.st_uid == ::geteuid() && emptyFolder(folder)) {
        // The name still the folder emptied: only then is it removed.
        struct stat named {};
        removed = ::fstatat(parent, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
                  named.st_ino == st.st_ino && ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
    }
    ::close(folder);
    return removed;
}

}  // namespace

bool remove(const QString& path) {
    const QFileInfo info(QDir::cleanPath(path));
    const int parent = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return false;
    const bool removed = removeOwnFolder(parent, QFile::encodeName(info.fileName()));
    ::close(parent);
    return removed;
}

bool processRuns(qint64 pid) {
    if (pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

int removeLeftovers(const QString& work) {
    const QDir temp(QDir::tempPath());
    const QString head = work + QLatin1Char('-');
    const qint64 own = QCoreApplication::applicationPid();
    const int parent = ::open(QFile::encodeName(temp.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return 0;
    int removed = 0;
    // Another account may plant names here: only a real folder of this account is taken,
    // never through a link, and nothing it holds is followed.
    for (const QString& name :
         temp.entryList({head + QStringLiteral("*")}, QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
        // "<work>-<pid>-XXXXXX": a name without a process's id is not ours to judge.
        const QStringList parts = name.mid(head.size()).split(QLatin1Char('-'));
        bool whole = false;
        const qint64 pid = parts.size() == 2 ? parts[0].toLongLong(&whole) : 0;
        if (!whole || pid == own || processRuns(pid)) continue;
        if (removeOwnFolder(parent, QFile::encodeName(name))) ++removed;
    }
    ::close(parent);
    return removed;
}

QString make(const QString& work) {
    removeLeftovers(work);
    QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + work + QLatin1Char('-') +
                         QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX"));
    if (!folder.isValid()) return QString();
    folder.setAutoRemove(false);
    return folder.path();
}

Folder::~Folder() {
    if (!m_path.isEmpty()) remove(m_path);
}

QString Folder::filePath(const QString& name) const { return QDir(m_path).filePath(name); }

}  // namespace processfolders
