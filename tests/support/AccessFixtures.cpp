/*
 * Looks up the fixture folder afresh on each call, resolves a name to a file within it, and writes
 * reproducibly damaged copies elsewhere. Failures come back as an empty QString, which callers
 * test for.
 */
#include "support/AccessFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>

QString accessFixtureFolder() {
    const QString env = qEnvironmentVariable("SUMVERA_ACCESS_FIXTURES");
    // Taken unchecked: a wrong folder here makes fixtures count as absent, with no fall back to
    // the search below.
    if (!env.isEmpty()) return env;
    // Beside the source root; a worktree sits one folder deeper.
    const QDir root(QStringLiteral(SUMVERA_SOURCE_DIR));
    for (const char* up : {"../shared/fixtures/access", "../../shared/fixtures/access"}) {
        const QString dir = QDir::cleanPath(root.filePath(QLatin1String(up)));
        if (QFileInfo(dir).isDir()) return dir;
    }
    // Neither folder exists, so the first candidate is still returned to give the skip message a
    // path.
    return QDir::cleanPath(root.filePath(QStringLiteral("../shared/fixtures/access")));
}

QString accessFixture(const QString& name) {
    const QString path = QDir(accessFixtureFolder()).filePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}

QString damagedAccessCopy(const QString& fixturePath, const QString& folder, quint32 seed, int bytes) {
    QFile in(fixturePath);
    if (!in.open(QIODevice::ReadOnly)) return QString();
    QByteArray data = in.readAll();
    if (data.isEmpty()) return QString();
    // The engine's raw output, which the standard fixes; no distribution, whose results vary.
    std::mt19937 gen(seed);
    // Place is drawn before value; swapping the draws would change every seed's file. Places may
    // repeat, so at most `bytes` bytes differ.
    for (int i = 0; i < bytes; ++i) {
        const qsizetype at = qsizetype(gen() % quint32(data.size()));
        data[at] = char(gen() % 256);
    }
    // Seed 7 on a.mdb gives damaged-7-a.mdb; `bytes` is not in the name, so another count
    // overwrites it.
    const QString path =
        QDir(folder).filePath(QStringLiteral("damaged-%1-%2").arg(seed).arg(QFileInfo(fixturePath).fileName()));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size()) return QString();
    return path;
}
