#pragma once
// Backup of a company database to a zipped text dump, and restore from one.
//
// Archive: a zip file (by default "SDB<n>_<yyyyMMdd>.zip") holding exactly one entry, the
// dump, named "<archive base name>.txt". The dump is UTF-8 text, lines ended by LF alone:
//
//   #!SUMVERA-BACKUP,|1,|<engine>,|<structure version>,|<yyyy-MM-dd HH:mm:ss>,|<tables>,|<rows>
//   #!<table>,|<row count>,|<field>,|<field>...        one header per table, then its rows
//   <value>,|<value>...                                 one line per row, fields in header order
//   ...
//   #!END,|<SHA-256 of every byte before this line, 64 lowercase hex digits>
//
// Every table of the registry is written, in registry order, its rows ordered by its key.
// Values are joined by ",|". Within a value a backslash starts an escape: "\\" backslash,
// "\n" LF, "\r" CR, "\|" the bar, "\#" a '#' (written for a value that begins with '#',
// so no row line can begin with "#!"); a field that is exactly "\N" is NULL, so an empty
// field is the empty text (or the empty blob). Values by column type of the registry:
//   text         the text itself, escaped
//   whole number decimal digits with an optional '-'
//   money        exact decimal text with exactly four places ("-12.3400"), never a float
//   numeric(p,s) exact decimal text with exactly s places
//   float        shortest text that reads back as the same double; "inf", "-inf", "nan"
//   date/time    "yyyy-MM-dd" for a date without a time of day, else "yyyy-MM-dd HH:mm:ss"
//   blob         standard base64
// The checksum finds a truncated or altered dump; the archive's own CRC finds a damaged
// entry. Restore refuses an archive unless every check passes before it writes anything.
// Rows travel by the engine's bulk path where the dialect has one (PostgreSQL's COPY),
// else by a forward query and prepared many-row INSERT statements.
#include "db/Connection.h"
#include "schema/SchemaRegistry.h"

#include <QDate>
#include <QString>

#include <functional>

class cBackupRestore {
public:
    using Progress = std::function<void(int percent)>;

    enum class Outcome {
        Done,
        Refused,  // the file, the target or the data was refused; nothing was changed
        Failed    // the database or the file system failed; nothing was changed
    };

    // What the first line of a backup tells.
    struct Info {
        QString engine;            // "SQLITE" or "PGSQL"
        QString structureVersion;  // VersionID of tb_sys_version at the time
        QString created;           // "yyyy-MM-dd HH:mm:ss"
        int tables = 0;
        qint64 rows = 0;
    };

    static constexpr int kFormatVersion = 1;

    explicit cBackupRestore(const schema::Registry& registry = schema::Registry::instance());

    // Writes every table of the registry into a new archive at zipPath (replacing a file
    // there only once the new archive is complete). Reads one snapshot of the data.
    // False with a Thai message in *error when it fails; no file is left behind then.
    bool backupDatabase(Connection& conn, const QString& zipPath, const Progress& progress, QString* error);

    // Checks the whole archive, then replaces the rows of every table of the registry by
    // those of the archive in one transaction. False with a Thai message in *error when
    // the archive is refused or the restore fails; the database is unchanged then.
    bool restoreDatabase(Connection& conn, const QString& zipPath, const Progress& progress, QString* error);

    // Checks the whole archive without touching a database.
    bool checkBackup(const QString& zipPath, QString* error);
    // Reads the first line of an archive (the rest is not checked).
    bool readInfo(const QString& zipPath, Info* info, QString* error);

    // How the last call ended.
    Outcome outcome() const { return m_outcome; }

    // The archive name a backup of a data group gets on a day: "SDB1_20240131.zip".
    static QString backupFilename(const QString& groupId, const QDate& date);

    // Rows per insert statement for a table of that many columns.
    static int rowsPerBatch(int columns);

private:
    struct Plan;
    bool readArchive(const QString& zipPath, Plan* plan, Connection* conn, const Progress& progress, int from, int to);
    bool fail(Outcome outcome, const QString& message, QString* error);

    const schema::Registry& m_registry;
    Outcome m_outcome = Outcome::Done;
};
