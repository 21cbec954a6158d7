#include "support/AccessFixtures.h"

#include <QDir>
#include <QFileInfo>

QString accessFixtureFolder() {
    const QString env = qEnvironmentVariable("SUMVERA_ACCESS_FIXTURES");
    if (!env.isEmpty()) return env;
    // Beside the source root; a worktree sits one folder deeper.
    const QDir root(QStringLiteral(SUMVERA_SOURCE_DIR));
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
