#include "core/ProcessFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace processfolders {

bool processRuns(qint64 pid) {
    if (pid <= 0) return false;
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return true;  // not known here: never taken for gone
#endif
}

int removeLeftovers(const QString& work) {
    const QDir temp(QDir::tempPath());
    const QString head = work + QLatin1Char('-');
    const qint64 own = QCoreApplication::applicationPid();
    int removed = 0;
    for (const QString& name : temp.entryList({head + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // "<work>-<pid>-XXXXXX": a name without a process's id is not ours to judge.
        const QStringList parts = name.mid(head.size()).split(QLatin1Char('-'));
        bool whole = false;
        const qint64 pid = parts.size() == 2 ? parts[0].toLongLong(&whole) : 0;
        if (!whole || pid == own || processRuns(pid)) continue;
        if (QDir(temp.filePath(name)).removeRecursively()) ++removed;
    }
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
    if (!m_path.isEmpty()) QDir(m_path).removeRecursively();
}

QString Folder::filePath(const QString& name) const { return QDir(m_path).filePath(name); }

}  // namespace processfolders
