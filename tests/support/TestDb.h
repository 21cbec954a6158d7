#pragma once
// Tests that touch a database run once per engine: a fresh SQLite file, or a fresh
// schema in the test PostgreSQL database named by the SUMVERA_TEST_PG* variables.
#include "db/Connection.h"
#include "support/TestPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Creates the Qt application object the drivers and widgets need (once per process).
void ensureApplication();

// The test PostgreSQL server's database and login from the SUMVERA_TEST_PG* variables;
// false where SUMVERA_TEST_PGHOST is unset.
bool testServerText(ConnectionText& t);

class DbTest : public ::testing::TestWithParam<DbEngine> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connection text of the test database; a second Connection opened on it sees the
    // same data (used for tests of two workstations).
    QString connectionText() const { return m_text; }
    DbEngine engine() const { return GetParam(); }
    bool isPg() const { return GetParam() == DbEngine::PostgreSQL; }
    // A scratch folder for files of the test.
    QString tempPath() const { return m_dir.path(); }

    Connection conn;

private:
    QTemporaryDir m_dir;
    QString m_text;
    QString m_schema;
};

std::string engineName(const ::testing::TestParamInfo<DbEngine>& info);

#define INSTANTIATE_DB_TEST(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), engineName)
