#include "support/AccessFixtures.h"

#include <QDir>
#include <QFileInfo>

QString accessFixtureFolder() {
    const QString env = qEnvironmentVariable("SUMVERA_ACCESS_FIXTURES");
    if (!env.isEmpty()) return env;
    // The source root is two folders above this file; a worktree sits one folder deeper.
    const QDir root = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../.."));
    for (const char* up : {"../shared/fixtures/access", "../../shared/fixtures/access"}) {
        const QString dir = QDir::cleanPath(root.filePath(QLatin1String(up)));
        if (QFileInfo(dir).isDir()) return dir;
    }
    return QDir::cleanPath(root.filePath(QStringLiteral("../shared/fixtures/access")));
}

QString accessFixture(const QString& name) {
    const QString path = QDir(accessFixtureFolder()).filePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}
