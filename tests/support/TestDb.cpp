/*
 * Gives a database test its connection and takes it away again. SetUp picks the engine from the
 * test's parameter: SQLite gets a file in the test's temporary folder, PostgreSQL a new schema on
 * the server named by the environment. TearDown closes the connection before dropping that schema.
 */
#include "support/TestDb.h"

#include "core/ThaiFace.h"
#include "core/ThaiLineBoxes.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QUuid>

#include <cstdlib>

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "sumvera-test";
    static char* argv[] = {name, nullptr};
    // Must come before the QApplication, which reads it when built; a platform already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    // The windows drawn as the programs draw them.
    useThaiFace();
    useThaiLineBoxes();
}

std::string engineName(const ::testing::TestParamInfo<DbEngine>& info) {
    return info.param == DbEngine::PostgreSQL ? "PostgreSQL" : "SQLite";
}

namespace {
QString env(const char* name, const char* def = "") {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}
}  // namespace

bool testServerText(ConnectionText& t) {
    const QString host = env("SUMVERA_TEST_PGHOST");
    // Without a host, t is left untouched.
    if (host.isEmpty()) return false;
    t.engine = DbEngine::PostgreSQL;
    t.dataSource = host + QLatin1Char(':') + env("SUMVERA_TEST_PGPORT", "5432");
    t.catalog = env("SUMVERA_TEST_PGDATABASE", "sumvera_test");
    t.userId = env("SUMVERA_TEST_PGUSER", "sumvera_test");
    t.password = env("SUMVERA_TEST_PGPASSWORD");
    return true;
}

void DbTest::SetUp() {
    ensureApplication();
    ASSERT_TRUE(m_dir.isValid());
    ConnectionText t;
    t.engine = GetParam();
    if (t.engine == DbEngine::SQLite) {
        t.dataSource = m_dir.filePath(QStringLiteral("test.db"));
        conn.CreateIfMissing = true;
    } else {
        if (!testServerText(t)) {
            if (!qEnvironmentVariableIsEmpty("CI"))
                FAIL() << "SUMVERA_TEST_PGHOST is not set: the test command must start PostgreSQL";
            GTEST_SKIP() << "no test PostgreSQL server (SUMVERA_TEST_PGHOST unset)";
        }
        // A fresh schema per test keeps parallel tests apart.
        Connection admin;
        ASSERT_TRUE(admin.Open(t.toString())) << admin.lastError().toStdString();
        // "t_" and 20 of the UUID's 32 hex digits: 22 characters, within PostgreSQL's 63 and valid
        // unquoted.
        m_schema = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        admin.Execute(QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
        t.schema = m_schema;
    }
    // Taken after the schema is set, so that further connections reach it too.
    m_text = t.toString();
    ASSERT_TRUE(conn.Open(m_text)) << conn.lastError().toStdString();
    conn.CreateIfMissing = false;
}

void DbTest::TearDown() {
    conn.Close();
    if (!m_schema.isEmpty()) {
        ConnectionText t;
        ConnectionText::parse(m_text, t);
        t.schema.clear();
        Connection admin;
        if (admin.Open(t.toString())) {
            // A failed drop leaves the schema behind but does not fail the test.
            try {
                admin.Execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
            } catch (...) {}
        }
    }
}
