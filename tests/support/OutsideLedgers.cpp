/*
 * Gives a test an accounting database outside the program's own: one reached through ODBC on
 * PostgreSQL or SQLite, or an Access file. The constructor writes the ODBC set-up, makes what its
 * kind needs and writes the configuration files that lead the program to it; where something
 * needed is absent it leaves the reason in m_skip and stops. Tables are then filled through exec
 * and execAll, either from an Access fixture or with a small fixed set of empty ones. The
 * destructor takes back the configuration folder and drops the PostgreSQL database.
 */
#include "support/OutsideLedgers.h"

#include "core/Decimal.h"
#include "core/mGlSystem.h"
#include "db/AccessFile.h"
#include "support/AccessFixtures.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

// Each path is used twice: written into odbcinst.ini as the driver to load, and checked for
// existence before a ledger of that kind is set up.
const char* kPgDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
// One counter serves connection names, data source names and database names, so no two of them in
// the process share a number.
QAtomicInt g_serial;

// unixODBC keeps the folders of its files from the first look for the process: one private
// folder for the process, its odbc.ini holding every data source the tests made.
QTemporaryDir& odbcFolder() {
    static QTemporaryDir dir;
    return dir;
}
QStringList& odbcSources() {
    // Entries are only added, so rewriting odbc.ini for a new ledger keeps the data sources of the
    // earlier ones.
    static QStringList entries;
    return entries;
}

QString env(const char* name, const char* def = "") {
    const QString v = qEnvironmentVariable(name);
    // A variable set to an empty string counts as unset and gives the default.
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}

bool writeText(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(text.toUtf8());
    return true;
}

// Runs statements on the tests' PostgreSQL server (the maintenance database).
bool onServer(const QString& sql, QString* error) {
    const QString name = QStringLiteral("outside-admin-%1").arg(g_serial.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        // The connection and its query live in this inner block so that both are gone before
        // removeDatabase, which must not run while either still uses the name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(env("SUMVERA_TEST_PGHOST"));
        db.setPort(env("SUMVERA_TEST_PGPORT", "5432").toInt());
        db.setDatabaseName(env("SUMVERA_TEST_PGDATABASE", "sumvera_test"));
        db.setUserName(env("SUMVERA_TEST_PGUSER", "sumvera_test"));
        db.setPassword(env("SUMVERA_TEST_PGPASSWORD"));
        if (db.open()) {
            // No transaction is opened here, as PostgreSQL refuses CREATE DATABASE and DROP
            // DATABASE inside one.
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error) *error = q.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

}  // namespace

// googletest takes the result as part of the test's name, so it must be unique for each kind and
// hold only letters, digits and underscores.
std::string outsideName(const ::testing::TestParamInfo<OutsideKind>& info) {
    switch (info.param) {
        case OutsideKind::PostgresOdbc:
            return "PostgresOdbc";
        case OutsideKind::SqliteOdbc:
            return "SqliteOdbc";
        case OutsideKind::Access:
            return "Access";
    }
    return "Unknown";
}

OutsideLedger::OutsideLedger(OutsideKind kind, const QString& accessFixture) : m_kind(kind) {
    // Qt's SQL drivers are plugins and need an application object. Its argc and argv are static
    // because QCoreApplication keeps referring to them for as long as it lives.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char arg0[] = "test";
        static char* argv[] = {arg0, nullptr};
        new QCoreApplication(argc, argv);
    }
    const QString dir = m_dir.path();
    m_dsn = QStringLiteral("SvOutside%1").arg(g_serial.fetchAndAddRelaxed(1));
    // The private ODBC set-up.
    const QString odbcDir = odbcFolder().path();
    // The section names here are what the Driver= lines of the data sources below refer to, so the
    // two must be changed together.
    writeText(odbcDir + QStringLiteral("/odbcinst.ini"),
              QStringLiteral("[PostgreSQL Unicode]\nDriver=%1\n\n[SQLite3]\nDriver=%2\n")
                  .arg(QLatin1String(kPgDriver), QLatin1String(kSqliteDriver)));
    // Both variables must be in place before the first ODBC connection of the process; later
    // ledgers set them to the same folder again.
    qputenv("ODBCSYSINI", odbcDir.toLocal8Bit());
    qputenv("ODBCINI", (odbcDir + QStringLiteral("/odbc.ini")).toLocal8Bit());
    // Every kind of ledger is filled from, or is, the Access fixture.
    if (::accessFixture(accessFixture).isEmpty()) {
        m_skip = QStringLiteral("Access fixture %1 not found in %2").arg(accessFixture, accessFixtureFolder());
        return;
    }
    QString odbcIni;
    switch (kind) {
        case OutsideKind::PostgresOdbc: {
            if (!QFile::exists(QLatin1String(kPgDriver))) {
                m_skip = QStringLiteral("PostgreSQL ODBC driver missing (odbc-postgresql)");
                return;
            }
            if (env("SUMVERA_TEST_PGHOST").isEmpty()) {
                m_skip = QStringLiteral("no test PostgreSQL server (SUMVERA_TEST_PGHOST unset)");
                return;
            }
            // The process id keeps test processes running side by side apart. In process 4711 the
            // first ledger takes 0 for its data source and 1 here, giving outside_4711_1. The name
            // is all lower case, so the unquoted CREATE DATABASE makes exactly the name that
            // odbc.ini gives.
            m_database = QStringLiteral("outside_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(g_serial.fetchAndAddRelaxed(1));
            QString why;
            if (!onServer(QStringLiteral("CREATE DATABASE %1").arg(m_database), &why)) {
                m_skip = QStringLiteral("cannot create the outside database: ") + why;
                // With the name cleared, the destructor does not try to drop a database that was
                // never made.
                m_database.clear();
                return;
            }
            // The values go in through one arg call, which replaces all markers in a single pass,
            // so a percent sign in a password is not taken for a marker.
            odbcIni =
                QStringLiteral(
                    "[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%4\nUsername=%5\nPassword=%6\n"
                    "UseServerSidePrepare=1\n")
                    .arg(m_dsn, env("SUMVERA_TEST_PGHOST"), env("SUMVERA_TEST_PGPORT", "5432"), m_database,
                         env("SUMVERA_TEST_PGUSER", "sumvera_test"), env("SUMVERA_TEST_PGPASSWORD"));
            writeGroup(QStringLiteral("ODBC"), m_dsn);
            break;
        }
        case OutsideKind::SqliteOdbc:
            if (!QFile::exists(QLatin1String(kSqliteDriver))) {
                m_skip = QStringLiteral("SQLite ODBC driver missing (libsqliteodbc)");
                return;
            }
            // The database file lies in the ledger's own folder, beside the files writeGroup
            // makes.
            odbcIni = QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2/outside.db\n").arg(m_dsn, dir);
            writeGroup(QStringLiteral("ODBC"), m_dsn);
            break;
        case OutsideKind::Access: {
            // The ledger is the fixture file itself: its path stands where the other kinds put a
            // data source name, and odbcIni stays empty.
            const QString path = ::accessFixture(accessFixture);
            writeGroup(QStringLiteral("MSACCESS"), path);
            break;
        }
    }
    if (!odbcIni.isEmpty()) odbcSources() << odbcIni;
    writeText(odbcDir + QStringLiteral("/odbc.ini"), odbcSources().join(QLatin1Char('\n')));
}

OutsideLedger::~OutsideLedger() {
    setGlWindowsdir(QString());
    // FORCE ends sessions still open on the database, which would otherwise make the server refuse
    // the drop. A failure is not reported.
    if (!m_database.isEmpty())
        onServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database), nullptr);
}

void OutsideLedger::writeGroup(const QString& dbServer, const QString& dsn) {
    const QString dir = m_dir.path();
    // The product's configuration (QTRCFG.INI and PLMCFG.INI) names the group folder.
    const QString cfg = QStringLiteral("[Init]\r\nGroupPath=%1\r\n").arg(dir);
    writeText(dir + QStringLiteral("/QTRCFG.INI"), cfg);
    writeText(dir + QStringLiteral("/PLMCFG.INI"), cfg);
    // The 01 in Group1 is the id of the group and names the section [01] that holds its
    // connection. For an Access ledger that section reads DBServer=MSACCESS with the file's path
    // as DSN.
    const QString groups =
        QStringLiteral(
            "[GroupList]\r\nGroup1=01,T,Outside test|\r\n\r\n[01]\r\nProvider=MSDASQL.1\r\nDBServer=%1\r\nDSN=%2\r\n")
            .arg(dbServer, dsn);
    writeText(dir + QStringLiteral("/QTRGRPDB.INI"), groups);
    writeText(dir + QStringLiteral("/PLMGRPDB.INI"), groups);
    // Done last, when all four files are there to be read.
    setGlWindowsdir(dir);
}

QString OutsideLedger::connectionText() const { return uf_get_glgroup_constring(groupEntry()); }

bool OutsideLedger::exec(const QString& sql, QString* error) { return execAll({sql}, {}, error); }

// Entry i of rows holds the values for statement i; where it is empty or absent the statement runs
// as it stands. An Access ledger is refused, with error left untouched.
bool OutsideLedger::execAll(const QStringList& sql, const QVector<QVariantList>& rows, QString* error) {
    if (m_kind == OutsideKind::Access) return false;
    const QString name = QStringLiteral("outside-setup-%1").arg(g_serial.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(m_dsn);
        if (db.open()) {
            ok = true;
            // One transaction spans the whole list: the first failing statement ends the loop and
            // the rollback takes the earlier ones with it, tables included.
            db.transaction();
            for (qsizetype i = 0; ok && i < sql.size(); ++i) {
                QSqlQuery q(db);
                if (i < rows.size() && !rows[i].isEmpty()) {
                    ok = q.prepare(sql[i]);
                    for (const QVariant& v : rows[i]) {
                        // The SQL driver does not know the program's own Decimal type, so it is
                        // sent as text, which also keeps its digits exact.
                        if (v.metaType() == QMetaType::fromType<Decimal>())
                            q.addBindValue(v.value<Decimal>().toString());
                        else
                            q.addBindValue(v);
                    }
                    ok = ok && q.exec();
                } else {
                    ok = q.exec(sql[i]);
                }
                if (!ok && error) *error = q.lastError().text() + QStringLiteral(" in ") + sql[i];
            }
            if (ok)
                db.commit();
            else
                db.rollback();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Gathers the statements for all tables first and runs them in one execAll, so the copy is made
// whole or not at all. The ledger must be an ODBC one.
bool loadAccessFixture(OutsideLedger& ledger, const QString& fixture, QString* error) {
    const QString path = accessFixture(fixture);
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("fixture missing");
        return false;
    }
    accessdb::File file;
    if (!file.open(path, error)) return false;
    QStringList sql;
    QVector<QVariantList> rows;
    for (const QString& table : file.tables()) {
        auto t = file.read(table, file.columns(table));
        QStringList defs, quoted, marks;
        for (int i = 0; i < t->columnCount(); ++i) {
            const accessdb::ColumnInfo& c = t->column(i);
            QString type;
            switch (c.kind) {
                case accessdb::Kind::Text:
                    type = c.length > 0 ? QStringLiteral("varchar(%1)").arg(c.length) : QStringLiteral("text");
                    break;
                case accessdb::Kind::Whole:
                    type = QStringLiteral("integer");
                    break;
                case accessdb::Kind::Exact:
                    type = QStringLiteral("numeric(18,4)");
                    break;
                case accessdb::Kind::Float:
                    type = QStringLiteral("double precision");
                    break;
                case accessdb::Kind::DateTime:
                    type = QStringLiteral("timestamp");
                    break;
                case accessdb::Kind::Bool:
                    type = QStringLiteral("integer");
                    break;
                case accessdb::Kind::Bytes:
                    type = QStringLiteral("varchar(255)");
                    break;
            }
            // Quoted so that PostgreSQL keeps the letter case and a reserved word can serve as a
            // column name.
            const QString q = QLatin1Char('"') + c.name + QLatin1Char('"');
            defs << q + QLatin1Char(' ') + type;
            quoted << q;
            marks << QStringLiteral("?");
        }
        sql << QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, defs.join(QStringLiteral(", ")));
        // CREATE TABLE binds nothing; the empty list keeps rows in step with sql.
        rows << QVariantList();
        // The rows go in a few multi-row statements: over ODBC each statement costs the
        // driver's round trips, whatever its size.
        const int columns = t->columnCount();
        // Holds a statement to 900 bound values but at least one row: 7 columns give 128 rows, or
        // 896 values. The inner qMax avoids dividing by zero for a table without columns.
        const int perStatement = qMax(1, 900 / qMax(1, columns));
        const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        QVariantList values;
        int held = 0;
        const auto flush = [&] {
            if (held == 0) return;
            // One group of marks per held row: three rows of two columns give (?, ?), (?, ?), (?,
            // ?), matched by six values in row order.
            QStringList all(held, row);
            sql << QStringLiteral("INSERT INTO \"%1\" (%2) VALUES %3")
                       .arg(table, quoted.join(QStringLiteral(", ")), all.join(QStringLiteral(", ")));
            rows << values;
            values.clear();
            held = 0;
        };
        while (t->next()) {
            for (int i = 0; i < columns; ++i) {
                QVariant v = t->value(i);
                if (v.isNull()) {
                    // A NULL typed as the column's values are, so that every row of a
                    // statement binds a column alike.
                    const accessdb::Kind k = t->column(i).kind;
                    v = k == accessdb::Kind::Whole      ? QVariant(QMetaType::fromType<qlonglong>())
                        : k == accessdb::Kind::DateTime ? QVariant(QMetaType::fromType<QDateTime>())
                        : k == accessdb::Kind::Float    ? QVariant(QMetaType::fromType<double>())
                        : k == accessdb::Kind::Bytes    ? QVariant(QMetaType::fromType<QByteArray>())
                                                        : QVariant(QMetaType::fromType<QString>());
                }
                values << v;
            }
            if (++held == perStatement) flush();
        }
        // Writes the rows left over: 300 rows at 128 a statement leave 44 here. An empty table, or
        // a count that divides evenly, leaves none and adds no statement.
        flush();
    }
    return ledger.execAll(sql, rows, error);
}

bool createOutsideTables(OutsideLedger& ledger, QString* error) {
    // The quoted columns are SQL keywords or type names. Nothing is created conditionally, so a
    // second call on the same ledger fails.
    const QStringList ddl = {
        QStringLiteral("CREATE TABLE gl_book (id varchar(20), name varchar(100))"),
        QStringLiteral("CREATE TABLE gl_accountchart (\"no\" varchar(20), name varchar(150), nameeng varchar(150), "
                       "\"type\" integer, BF_Term numeric(18,2))"),
        QStringLiteral(
            "CREATE TABLE GL_Trans (AppRecord varchar(10), BookID varchar(20), DocNo varchar(30), \"date\" date, "
            "\"desc\" varchar(250), TotalBalance numeric(18,4), Post_YN integer)"),
    };
    // Each statement commits on its own, so tables made before a failure stay.
    for (const QString& s : ddl)
        if (!ledger.exec(s, error)) return false;
    return true;
}
