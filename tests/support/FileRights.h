#pragma once
// The rights of a SQLite company file and its companions, a umask held for a test, a
// scratch folder other accounts can reach, and file checks made as an account without rights.
#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Sets the process's umask for the scope.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_old); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_old;
};

// A folder for scratch files that every account can reach and run programs from: the
// temporary folder when all above it may be passed by others and its file system runs
// programs (a test run's own temporary folder is often its owner's alone), else /tmp.
inline QString reachableTempFolder() {
    const auto reachable = [](const QString& folder) {
        struct statvfs fs {};
        if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0 || (fs.f_flag & ST_NOEXEC)) return false;
        for (QDir dir(folder);;) {
            struct stat st {};
            if (::stat(QFile::encodeName(dir.absolutePath()).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
                return false;
            if (dir.isRoot() || !dir.cdUp()) return true;
        }
    };
    for (const QString& folder : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")})
        if (reachable(folder)) return folder;
    return QDir::tempPath();
}

// The file's or folder's mode bits in octal with the set-id and sticky bits ("2770"),
// "missing" when it is not there.
inline QString octalMode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("missing");
    return QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

// "name: rights" for the file and each of its -journal, -wal and -shm that is there, the
// owner's, group's and others' bits in octal.
inline QStringList sqliteFileRights(const QString& file) {
    QStringList out;
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString path = file + suffix;
        if (!QFileInfo::exists(path)) continue;
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) continue;
        out << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName()).arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
    }
    return out;
}

// The same while a transaction has written to the file (so that its journal is there),
// the write rolled back after.
inline QStringList sqliteFileRightsWhileWriting(const QString& file) {
    ConnectionText t;
    t.engine = DbEngine::SQLite;
    t.dataSource = file;
    Connection c;
    if (!c.Open(t.toString())) return {c.lastError()};
    Transaction tx(c);
    c.Execute(QStringLiteral("CREATE TABLE rights_probe (a INT)"));
    return sqliteFileRights(file);
}

// For the scope, the calling thread's file checks made as an account with no rights of its
// own (uid and gid 65534) when the process runs as root, whose writes no rights stop;
// otherwise they are the process's own.
class UnprivilegedFileChecks {
public:
    UnprivilegedFileChecks() {
        if (::geteuid() != 0) return;
        m_uid = ::setfsuid(kNobody);
        m_gid = ::setfsgid(kNobody);
        m_dropped = true;
    }
    ~UnprivilegedFileChecks() {
        if (!m_dropped) return;
        ::setfsgid(m_gid);
        ::setfsuid(m_uid);
    }
    UnprivilegedFileChecks(const UnprivilegedFileChecks&) = delete;
    UnprivilegedFileChecks& operator=(const UnprivilegedFileChecks&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    bool m_dropped = false;
    int m_uid = 0, m_gid = 0;
};
