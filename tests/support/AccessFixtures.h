#pragma once
// The Access fixtures are kept beside the project, in ../shared/fixtures/access/ (never
// copied into it); SUMVERA_ACCESS_FIXTURES names another folder.
#include <QString>
#include <QtGlobal>

// The folder looked in, for the skip message.
QString accessFixtureFolder();
// The path of a fixture file; empty when it is not there.
QString accessFixture(const QString& name);

// A copy of a fixture in folder with `bytes` bytes overwritten, places and values drawn
// from a generator of the seed, so that one seed gives one damaged file; empty when the
// copy cannot be written.
QString damagedAccessCopy(const QString& fixturePath, const QString& folder, quint32 seed, int bytes = 30);

// Skips the test, naming the folder, when the fixture is absent.
#define ACCESS_FIXTURE_OR_SKIP(var, name)                    \
    const QString var = accessFixture(QStringLiteral(name)); \
    if (var.isEmpty())                                       \
    GTEST_SKIP() << "Access fixture " << name << " not found in " << accessFixtureFolder().toStdString()
