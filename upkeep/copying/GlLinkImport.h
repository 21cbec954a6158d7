#pragma once
// The import from the outside general-ledger product (Halvern, db/OutsideSource.h): ten
// items, run in one transaction on the run's own connection (runs/LedgerRun.h).
//
// Items 1 to 9 are copy-engine declarations (upkeep/copying/CopyEngine.h): every code and text
// trimmed but the chart's two names, which keep their blanks; codes and names required but
// a book's name and a person's name, and the chart's English name; any other NULL text
// written as empty text and a NULL number as 0. With delete-all the ticked items'
// destinations are emptied first, in list order before any item runs (a step each:
// "กำลังทำการลบข้อมูล ==> " and the table), but for the codes that documents use and the
// source lacks, which stay and are counted; without it a row whose key the destination
// holds is skipped and counted. The product item gives a detail row only to
// the products that lack one, so existing products keep their limits and price levels.
//
// Item 10, the journal, refuses a source whose journal repeats a voucher number (in any
// book) and otherwise replaces the journal, its lines, the opening balances and the tax
// register in four steps (HEAD, DETAIL, BF TERM, TAX). It runs under the journal lock held
// alone (the caller's run, RunLockMode::Alone). Imported tax rows carry their voucher's
// source (GL, the journal voucher kind, the number and the voucher's book). A line whose
// DrCr is neither 1 nor 2 is refused, naming its voucher. The open year's period balances
// are then rebuilt from the imported journal (balances/PeriodBalances.h), so that the trial
// balance shows the imported vouchers.
//
// Any failure changes nothing: the run rolls back whole.
//
// importGlLink is the body of the Halvern import (tools/frm_Sys_ImportDBFrom_PLM, maintenance
// item (6)); the source is opened on the worker's thread. The emptying that keeps used codes is
// the copy engine's emptyButUsed, shared with the Varnok import. The summary counts vouchers,
// lines, opening balances and tax rows, and the skipped and kept codes. The period balances are
// rebuilt only when the open year's twelve periods have their dates. The source is an ODBC data
// source (tested on the PostgreSQL ODBC driver, odbc-postgresql, and the SQLite ODBC driver,
// libsqliteodbc) or an Access file, read only through mdbtools.
#include "upkeep/copying/CopyEngine.h"

#include <QString>
#include <QVector>

class LedgerRun;
namespace outside {
class Source;
}

struct GlLinkItem {
    QString text;  // shown in the list: "ผังบัญชี"
    QString key;   // "gl_accountchart|tb_gl_accchart"
    QString progress;
    QString label;  // summary label: "  - ข้อมูลผังบัญชี      "
    CopyMapping mapping;
    QString keyColumn;  // the destination's code column
    QString inUseView;  // codes that documents use (ID); empty: none kept
    QString statusIs;   // persons: the status the source rows hold
    bool distinct = false;
    bool journal = false;
};

// The ten items in list order (index 0 chart ... 9 journal).
const QVector<GlLinkItem>& glLinkItems();

struct GlLinkItemResult {
    int item = 0;
    qint64 written = 0;
    qint64 skipped = 0;  // rows whose key the destination holds (delete-all off)
    qint64 kept = 0;     // codes in use that the source lacks (delete-all on)
    // The journal: lines, opening balances, tax rows.
    qint64 lines = 0;
    qint64 openings = 0;
    qint64 taxRows = 0;
};

struct GlLinkResult {
    QVector<GlLinkItemResult> items;
    bool journalRefused = false;  // the source journal repeats a voucher number
    // The summary shown at the end ("  - ข้อมูลผังบัญชี      8     รายการ\r\n" ...).
    QString summary() const;
};

// The warning when the source journal repeats a voucher number.
QString glLinkDuplicateText();

// The run's body: the ticked items in list order, read from the open source, on the run's
// connection inside its transaction. empId is written as emprec. Throws SvError (CopyFailure
// for a row) on a failure.
GlLinkResult importGlLink(LedgerRun& run, outside::Source& source, const QVector<int>& items, bool deleteAll,
                          const QString& empId);
