#pragma once
// The rows of a backup archive read and checked ahead of their use (the restore's load, the
// archive's check), on threads of their own: one inflates the archive, checks its lines, their
// counts and the dump's hash, and cuts each table's rows into batches of lines; others split
// each batch's lines, check every value and make it as the load takes it. The caller takes
// the batches in the archive's order, so that a refused archive is refused where its first
// fault stands, every batch before it taken first.
#include "db/Dialect.h"
#include "schema/SchemaRegistry.h"
#include "upkeep/DumpCodec.h"
#include "upkeep/backup/BackupRestore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace archiverows {

// A company's archive, which the structure upgrade knows (not a registry of other tables).
inline bool isCompany(const schema::Registry& registry) { return &registry == &schema::Registry::instance(); }

// The version counter the format line of `count` fields tells in its eighth (BackupRestore::Info):
// none where the line has none (an archive made before archives told it) or holds NULL there.
// False where it holds no whole number.
bool readVersionStamp(const QVector<dump::Field>& fields, int count, std::optional<qint64>* stamp);

// What an archive holds, as far as it was read.
struct Plan {
    BackupRestore::Info info;
    struct Part {
        const schema::Table* table = nullptr;
        // Registry index of each field of the header, then of each column the archive lacks
        // that the upgrade fills in rows stored before it.
        QVector<int> columns;
        qsizetype fields = 0;        // the header's fields
        QVector<QByteArray> filled;  // the dump text of each column after them
        qint64 rows = 0;
    };
    // The archive's structure is older than the program's.
    bool older() const { return schema::isEarlierStructure(info.structureVersion); }
    const Part* part(const QString& table) const {
        for (const Part& p : parts)
            if (p.table->name.compare(table, Qt::CaseInsensitive) == 0) return &p;
        return nullptr;
    }
    QVector<Part> parts;
    QByteArray checksum;
    // What the rows of tb_sys_version say: each row's VersionID and neededversion.
    QStringList rowVersions;
    QStringList neededVersions;
};

// How a batch gives its rows' values.
enum class Form {
    Checked,  // checked alone (the archive's check)
    Stored,   // as SQLite keeps them, for a load that takes them so (BulkLoad::addStoredRows)
    Values,   // as readValue() gives them
};

// A run of rows of one table, checked.
struct Batch {
    std::shared_ptr<const Plan::Part> part;
    bool begins = false;  // the table's first batch
    bool ends = false;    // its last
    int rows = 0;
    int width = 0;                    // values a row
    qint64 archiveRows = 0;           // rows of the whole archive
    std::vector<StoredValue> stored;  // Form::Stored: rows * width, their bytes held here
    std::vector<QVariant> values;     // Form::Values: rows * width

    // The reading's own.
    enum Kind { Rows, End, Failed };
    Kind kind = Rows;
    std::string lines;             // the rows' lines, each ended by LF; split in place
    qint64 firstRow = 0;           // the table's row number of the first line
    std::vector<QByteArray> kept;  // the bytes of stored values that are not the lines' own
    std::exception_ptr error;      // why the rows, or the archive (Failed), were refused
    bool read = false;             // checked and made
    void clear();
};

class ArchiveRows {
public:
    // Begins reading the archive; its faults are told by next().
    ArchiveRows(const schema::Registry& registry, const QString& zipPath, Form form);
    // Stops the reading wherever it is.
    ~ArchiveRows();
    ArchiveRows(const ArchiveRows&) = delete;
    ArchiveRows& operator=(const ArchiveRows&) = delete;

    // The next batch in the archive's order, valid until the next call; nullptr once the whole
    // archive was read and found sound (plan() is then complete). Throws BackupStop for the
    // first fault of a refused archive, in the archive's order.
    const Batch* next();
    // What the archive holds; to be read once next() gave nullptr.
    const Plan& plan() const;

    struct State;

private:
    std::unique_ptr<State> m;
};

}  // namespace archiverows
