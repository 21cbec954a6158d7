#pragma once
// Tests that touch a database run once per engine: a fresh SQLite file, or a fresh
// schema in the test PostgreSQL database named by the SUMVERA_TEST_PG* variables.
#include "db/Connection.h"
#include "support/TestPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Creates the Qt application object the drivers and widgets need (once per process).
void ensureApplication();

// The test PostgreSQL server's database and login from the SUMVERA_TEST_PG* variables;
// false where SUMVERA_TEST_PGHOST is unset.
bool testServerText(ConnectionText& t);

// What a database test runs on: its engine, and in a suite split by case (one test per
// layout, per template) the case's name.
struct DbCase {
    // Implicit: a suite over the engines alone gives them so.
    DbCase(DbEngine e) : engine(e) {}
    DbCase(DbEngine e, QString c) : engine(e), name(std::move(c)) {}
    DbEngine engine;
    QString name;
};
void PrintTo(const DbCase& c, std::ostream* os);

class DbTest : public ::testing::TestWithParam<DbCase> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connection text of the test database; a second Connection opened on it sees the
    // same data (used for tests of two workstations).
    QString connectionText() const { return m_text; }
    DbEngine engine() const { return GetParam().engine; }
    bool isPg() const { return engine() == DbEngine::PostgreSQL; }
    // The case of a suite split by case (INSTANTIATE_DB_CASES).
    const QString& caseName() const { return GetParam().name; }
    // A scratch folder for files of the test.
    QString tempPath() const { return m_dir.path(); }

    Connection conn;

private:
    QTemporaryDir m_dir;
    QString m_text;
    QString m_schema;
};

std::string engineName(const ::testing::TestParamInfo<DbCase>& info);

#define INSTANTIATE_DB_TEST(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), engineName)

// Every case of `names` on each engine, each a test of its own named by its case (letters,
// digits and underscores) and its engine, so that a run spreads them.
std::vector<DbCase> dbCases(const QStringList& names);
std::string caseAndEngineName(const ::testing::TestParamInfo<DbCase>& info);
#define INSTANTIATE_DB_CASES(Suite, names) \
    INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::ValuesIn(dbCases(names)), caseAndEngineName)
