#pragma once
// Backup of a company database to a backup archive, and restore from one.
//
// Every table of the registry is written, in registry order, its rows ordered by its key,
// as the dump text of DumpCodec.h inside the archive of BackupArchive.h. The checksum of
// the dump finds a truncated or altered dump. Restore checks the archive while it loads
// it, in one pass inside its one transaction, and rolls every table back unless every
// check passes; a dump must hold every table of the registry. A company's archive of an
// earlier structure restores as its company would upgrade, its structure judged by what it
// holds whatever version its header tells: a table a later upgrade step makes may be absent
// (it stays empty), the columns a step added take what the upgrade gives rows stored before
// them, then the upgrade's steps over the rows run (upgradeRows) and the company ends at this
// program's structure. Its version rows must agree with its header and need no later program.
// A company of an earlier structure is backed up as it stands, and restored into once the
// restore's transaction has given it this structure (upgradeWithin). Rows travel by the engine's bulk path where the
// dialect has one (PostgreSQL's COPY, SQLite's own statements), else by a forward query and prepared many-row INSERT
// statements. The archive is deflated on a thread of its own while the rows are read (BackupArchiveWriter), and read,
// checked and decoded on threads of their own ahead of the connection's inserts (ArchiveRows.h); the engine does not
// check the rows again against the tables' CHECK constraints where the tables are as the registry makes them.
#include "db/Connection.h"
#include "schema/SchemaRegistry.h"
#include "upkeep/backup/BackupArchive.h"

#include <QDate>
#include <QString>

#include <optional>

class BackupRestore {
public:
    using Progress = BackupProgress;
    using Outcome = BackupOutcome;

    // What the first line of a backup tells.
    struct Info {
        QString engine;            // "SQLITE" or "PGSQL"
        QString structureVersion;  // VersionID of tb_sys_version at the time
        QString created;           // "yyyy-MM-dd HH:mm:ss"
        int tables = 0;
        qint64 rows = 0;
        // The last stamp of the company's version counter at the time; none where it kept
        // none (an earlier structure's company, or an archive made before the archives told it).
        std::optional<qint64> versionStamp;
    };

    static constexpr int kFormatVersion = 1;
    // How long a restore waits for a lock another connection holds, by default.
    static constexpr int kLockTimeoutMs = 10000;

    explicit BackupRestore(const schema::Registry& registry = schema::Registry::instance());

    // Writes every table of the registry into a new archive at zipPath (replacing a file
    // there only once the new archive is complete). Reads one snapshot of the data.
    // False with a Thai message in *error when it fails; no file is left behind then.
    // Its files under way lie beside the archive, their names holding ".svpart"; such
    // files not written for a minute, which an interrupted backup left, are removed first.
    bool backupDatabase(Connection& conn, const QString& zipPath, const Progress& progress, QString* error);

    // Holds the company alone (refused as InUse while another workstation has it marked
    // in use; the mark of conn itself does not count), then replaces the rows of every
    // table of the registry by those of the archive, checking the whole archive as it
    // reads it, in one transaction that waits at most the lock time-out for another
    // connection's locks (InUse after that). False with a Thai message in *error when the archive is refused
    // or the restore fails; the database is unchanged then.
    bool restoreDatabase(Connection& conn, const QString& zipPath, const Progress& progress, QString* error);

    // False with the message (outcome InUse) while another workstation has the company of
    // conn marked in use. Throws nothing; a check that cannot run is a failure.
    bool checkNotInUse(Connection& conn, QString* error);

    // Checks the whole archive without touching a database.
    bool checkBackup(const QString& zipPath, QString* error);
    // Reads the first line of an archive (the rest is not checked).
    bool readInfo(const QString& zipPath, Info* info, QString* error);

    void setLockTimeout(int ms) { m_lockTimeoutMs = ms; }

    // How the last call ended.
    Outcome outcome() const { return m_outcome; }

    // Why an archive of that structure version cannot be restored by this program: a
    // newer one than schema::kStructureVersion is refused (its data may use what this
    // program does not know, and the log-in's upgrade would stamp the older version over
    // it); empty for the same or an older one (restored, then brought to this structure) and for
    // an archive without a version.
    static QString newerStructureRefusal(const QString& structureVersion);
    // Why an archive whose rows say they need a program of that structure version cannot be
    // restored by this one; empty for this program's version or an earlier one.
    static QString neededVersionRefusal(const QString& neededVersion);

    // The archive name a backup of a data group gets on a day: "SDB1_20240131.zip".
    static QString backupFilename(const QString& groupId, const QDate& date);

    // Rows per insert statement for a table of that many columns.
    static int rowsPerBatch(int columns);

private:
    bool fail(Outcome outcome, const QString& message, QString* error);

    const schema::Registry& m_registry;
    Outcome m_outcome = Outcome::Done;
    int m_lockTimeoutMs = kLockTimeoutMs;
};
