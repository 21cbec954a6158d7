#pragma once
// Outside-ledger sources for the tests: a private unixODBC set-up (odbcinst.ini and odbc.ini
// in a scratch folder, found through ODBCSYSINI and ODBCINI, never the system's) naming the
// PostgreSQL ODBC driver on a fresh database of the tests' server and the SQLite ODBC driver
// on a file, and the product's configuration and group files (setGlWindowsdir) with one
// group per source; the Access group names a fixture where it lies.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVector>

#include <gtest/gtest.h>

enum class OutsideKind { PostgresOdbc, SqliteOdbc, Access };

std::string outsideName(const ::testing::TestParamInfo<OutsideKind>& info);

class OutsideLedger {
public:
    // Sets up the source; skipped() tells why it cannot be (no driver, no server, no fixture).
    OutsideLedger(OutsideKind kind, const QString& accessFixture = QStringLiteral("outside-ledger-small.mdb"));
    ~OutsideLedger();
    OutsideKind kind() const { return m_kind; }
    QString skipped() const { return m_skip; }
    // The group entry of the combo box ("01 , Outside test") and its connection text.
    QString groupEntry() const { return QStringLiteral("01 , Outside test"); }
    QString connectionText() const;
    // Runs DDL or DML on an ODBC source directly (set-up of tables and rows); false on failure.
    bool exec(const QString& sql, QString* error = nullptr);
    // Statements in one transaction, each bound to its row of values (none: run as it is).
    bool execAll(const QStringList& sql, const QVector<QVariantList>& rows, QString* error = nullptr);
    // Writes the group file again naming another Access fixture, or an ODBC DSN.
    void writeGroup(const QString& dbServer, const QString& dsn);

private:
    OutsideKind m_kind;
    QTemporaryDir m_dir;
    QString m_skip;
    QString m_database;  // PostgreSQL database made for the test
    QString m_dsn;
};

// Creates the outside ledger's tables (the columns the import reads and the export writes)
// on an ODBC source, in the given letter case of their names.
bool createOutsideTables(OutsideLedger& ledger, QString* error = nullptr);

// Copies every table of an Access fixture, as the file spells and types it, into an ODBC
// source, so that the three sources hold the same rows.
bool loadAccessFixture(OutsideLedger& ledger, const QString& fixture, QString* error = nullptr);
