#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

#include <memory>
#include <unistd.h>

namespace {

std::unique_ptr<QLockFile>& heldLock() {
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

QString fileSafe(const QString& s) {
    QString out;
    for (QChar c : s)
        out += (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_'))
                   ? c
                   : QLatin1Char('_');
    return out;
}

QString userName() {
    for (const char* var : {"USER", "LOGNAME", "USERNAME"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty()) return v;
    }
    return QString::number(::getuid());
}

}  // namespace

QString singleInstanceLockpath() {
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty()) program = QStringLiteral("sumvera");
    return QDir::tempPath() + QLatin1Char('/') + fileSafe(program) + QLatin1Char('-') + fileSafe(userName()) +
           QStringLiteral(".lock");
}

bool appPrevinstance() {
    auto& held = heldLock();
    const QString path = singleInstanceLockpath();
    if (held && held->isLocked() && held->fileName() == path) return false;
    held.reset();
    auto lock = std::make_unique<QLockFile>(path);
    // Held for the whole run: never stale by age, only when its process is gone.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        held = std::move(lock);
        return false;
    }
    return lock->error() == QLockFile::LockFailedError;
}
