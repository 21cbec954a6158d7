#pragma once
// The import of master data from a Varnok Ledger data file (an Access database): nine kinds,
// each a copy-engine declaration (upkeep/copying/CopyEngine.h), run in one transaction on the run's
// own connection (runs/LedgerRun.h). For each ticked kind the destination table is
// emptied, except for the codes that documents use and the file lacks, which stay and are
// counted; then the file's rows go in. Every code is trimmed; a failure names the kind, the
// source row and the column, and nothing changes. The file is read through db/AccessFile.h;
// a new import adds declarations like these, not a second engine.
#include "upkeep/copying/CopyEngine.h"

#include <QString>
#include <QVector>

class Connection;
class LedgerRun;

struct VarnokKind {
    CopyMapping mapping;
    QString keyColumn;  // the destination's code column
    QString inUseView;  // the view listing the codes documents use (ID)
};

// The nine kinds in run order (index 0 books ... 8 bank branches).
const QVector<VarnokKind>& varnokKinds();

// What the question before a run shows of one kind.
struct VarnokCount {
    int kind = 0;
    qint64 rowsNow = 0;     // rows of the destination table now
    qint64 rowsInFile = 0;  // rows of the kind's table in the file
};
// Counts of the ticked kinds, on a connection and the file at path. Throws SvError when the
// file does not open or lacks a kind's table.
QVector<VarnokCount> varnokCounts(Connection& conn, const QString& path, const QVector<int>& kinds);

// What a run did to one kind's table.
struct VarnokResult {
    int kind = 0;
    qint64 written = 0;  // rows from the file
    qint64 kept = 0;     // rows kept: codes in use the file lacks
};

// The run's body: the ticked kinds in index order, read from the file at path, on the run's
// connection, inside its transaction. Throws SvError (CopyFailure for a row) on a failure.
// The in-use views must exist (ensureVarnokViews) before the run begins.
QVector<VarnokResult> importVarnok(LedgerRun& run, const QString& path, const QVector<int>& kinds);
// Creates the in-use views the import reads where the database lacks them; false on failure.
bool ensureVarnokViews(Connection& conn);
