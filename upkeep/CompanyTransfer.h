#pragma once
// The company-to-company transfer: the declared copy of a company's data, item by item,
// from a source database into a destination one, on either engine.
//
// Every item is a list of declared steps (TransferStep), one a table, run in order. A step
// names its table and key, the rows that hang on its rows (children by key, owned rows of
// shared tables), its date column, what N keeps, its named rules and its counter rule. The
// source's rows of every table are read in one snapshot through the dialect's bulk read,
// typed by the registry (Decimal exact, dates with their time, NULL as NULL); the copy
// engine (upkeep/CopyEngine.h) checks and binds them from a declaration made of the step
// and writes them in bound multi-row statements, a batch at a time. The option's deletes
// are sets too: a statement per batch of keys. The run goes inside a batch run of the run
// frame (upkeep/LedgerRun.h) on the destination; each ticked item is a transaction of its
// own within it: a failure or a cancel takes that item back whole, the items before it
// stand.
#include "core/SqlCondition.h"
#include "db/Connection.h"
#include "schema/SchemaRegistry.h"
#include "schema/Series.h"
#include "upkeep/TransferSetup.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class LedgerRun;

namespace transfer {

// What a step does with the destination's rows: N empties its tables first, S passes
// over a row whose key the destination holds (with its children), R replaces such a row
// (with its children).
enum class Option { Clear, Skip, Replace };
// "N", "S", "R" (case-blind); none for anything else (a damaged saved setup).
std::optional<Option> optionOfLetter(const QString& letter);

// How a named rule sets one column of the rows a step writes.
enum class ColumnRule {
    LeftNull,      // NULL whatever the source holds
    Zero,          // the constant 0 whatever the source holds
    TableDefault,  // not written: the destination's column default
    NullAsZero,    // the source's value, a NULL written as 0
    Mapped,        // the source's value through `map`
};
struct NamedRule {
    QString column;
    ColumnRule rule = ColumnRule::LeftNull;
    std::function<QVariant(const QVariant&)> map;  // Mapped only
};

// A counter a step moves after its writes.
enum class CounterRule {
    None,
    // A journal book counter the step wrote moves forward until prefix + counter is a
    // voucher number the destination's journal of that book does not hold (never back).
    BookCounter,
    // The same for the book of every voucher the step wrote (column bookid).
    VoucherBooks,
};

// A numbering series the documents a step writes number from: after the step's writes the
// destination's series moves forward while its next number is held by a row of the step's
// table under `holders` (a condition on that table alone; empty: any row), never back.
struct SeriesCounter {
    RuningKind series;
    SqlCondition holders;
};

// Rows of another table that belong to the step's rows: `on` are its columns holding the
// step's key, in key order (empty: the key's own names); `where` narrows them to the
// rows the step's kind owns (a condition on that table alone, its values bound). Such
// rows are deleted, skipped and written with their row, never counted.
// Rows found through another table (a document's journal copies, through its staged
// vouchers): `via`'s rows narrowed by `viaWhere` whose `viaOn` columns hold the step's key
// name in `viaColumns` the `on` values of the linked rows.
struct LinkedRows {
    QString table;
    QStringList on;
    SqlCondition where;
    bool onlyWithLink = false;  // owned rows: travel only when the run links systems
    QString via;
    QStringList viaOn, viaColumns;
    SqlCondition viaWhere;
    QVector<NamedRule> rules;                 // named rules on its columns
    CounterRule counter = CounterRule::None;  // on the rows written (VoucherBooks)
};

// The modules whose rows a shared table holds, each with the item whose documents bring
// them: a row of a module whose item runs in the same run with links on is left to that
// item's documents; every other row is the step's own.
struct ModuleItem {
    QString module;  // "AP"
    QString item;    // "D5"
};
struct SharedRows {
    QString column;  // the rows' module column ("apprecord")
    QVector<ModuleItem> modules;
    SqlCondition always;  // rows that are the step's own whatever runs (the register's entries)
};

struct TransferStep {
    QString procedure;  // "uf_transfer_tb_sys_bank": names the step in the result list
    QString caption;    // shown while it runs ("ข้อมูลธนาคาร")
    QString table;
    QStringList key;               // empty: the registry's key of the table
    QVector<LinkedRows> children;  // lines and details on the key
    QVector<LinkedRows> owned;     // rows of shared tables the step's documents own
    // The item's date range applies to it; empty: none. A step with a date column is a
    // document step: N removes only the destination's documents inside the range (every
    // one without a range), with what they own, and a key the source writes that the
    // destination holds outside the range goes as under R.
    QString dateColumn;
    SharedRows shared;  // a shared table: the modules whose documents bring their own rows
    QString inUseView;  // N keeps a destination code used here that the source lacks
    QVector<NamedRule> rules;
    CounterRule counter = CounterRule::None;
    QVector<SeriesCounter> series;  // the series its documents number from
};

// The twenty steps of the master item "T1", in order.
const QVector<TransferStep>& masterSteps();
// The purchase, sales and stock items "D2", "D3" and "D4".
const QVector<TransferStep>& purchaseSteps();
const QVector<TransferStep>& salesSteps();
const QVector<TransferStep>& stockSteps();
// The steps of the payable and receivable items "D5" and "D6", of the tax item "D8" and
// of the ledger item "D10".
const QVector<TransferStep>& payableSteps();
const QVector<TransferStep>& receivableSteps();
// The bank and cheque item "D7" and the other income item "D9".
const QVector<TransferStep>& bankSteps();
const QVector<TransferStep>& otherIncomeSteps();
const QVector<TransferStep>& taxSteps();
const QVector<TransferStep>& ledgerSteps();
// The declared steps of an item key; empty for an item not declared yet.
const QVector<TransferStep>& stepsOf(const QString& itemKey);
// Tables no item writes: users, groups, rights, employees, employee types, locations and
// the numbering series.
QStringList untouchedTables();

// How one item of a run ended.
struct ItemOutcome {
    enum class Status {
        NotRun,      // not ticked, or after a cancel
        NoOption,    // ticked without an option letter: not run
        NotBuilt,    // an item with no declared steps yet
        Copied,      // committed
        RolledBack,  // a step failed: nothing of the item stands
        Cancelled,   // cancelled while it ran: nothing of the item stands
    };
    QString key;
    Status status = Status::NotRun;
    qint64 count = 0;  // rows written by its steps (children and owned rows not counted)
    qint64 kept = 0;   // destination codes N kept because they are in use
    QString step;      // the failed step's caption and procedure
    QString message;   // the failure
    // The result list's text of the outcome.
    QString text() const;
};

// What one step did (the engine's report of a step, for tests and the benchmark).
struct StepResult {
    qint64 written = 0;
    qint64 kept = 0;
    QStringList keptCodes;
};

class CompanyTransfer {
public:
    struct Hooks {
        // The item's and the step's text before each step, and a percent within the item.
        std::function<void(const QString& item, const QString& step, int percent)> progress;
    };

    // The destination is the run's connection; the run's cancel stops the transfer.
    CompanyTransfer(Connection& source, LedgerRun& run,
                    const schema::Registry& registry = schema::Registry::instance());

    // Runs every ticked row in list order, each its own transaction within the run's, the
    // source read in one snapshot for the whole run. `link`: owned rows travel. A cancel
    // (seen between steps and batches) takes back the item under way and ends the run's
    // items there; the run's cancel is then spent, so that the items before it commit with
    // the run. One outcome per row, in list order. Throws nothing for a failed item.
    QVector<ItemOutcome> run(const QVector<TransferRow>& rows, bool link, const Hooks& hooks = {});

    // One step inside the caller's transaction on the destination (the engine's core).
    StepResult copyStep(const TransferStep& step, Option option, const std::optional<QDate>& from,
                        const std::optional<QDate>& to, bool link);

    // Called with the step's procedure after the step's writes, and with procedure + "/" +
    // table after each table of linked rows is written, inside the item's transaction; a
    // test throws from it to fail an item part-way. Unset in the program.
    static std::function<void(const QString& procedure)> stepHook;

    // The items of the run whose documents bring their own rows of shared tables (ticked,
    // with an option, declared); run() sets them, a caller of copyStep may.
    void setItemsRun(const QStringList& items) { m_itemsRun = items; }

private:
    Connection& m_source;
    LedgerRun& m_run;
    Connection& m_dest;
    const schema::Registry& m_registry;
    QStringList m_itemsRun;
};

// ---- the run's checks ---------------------------------------------------------------------

// Whether two open connections reach one database (a file by its identity on disk, a
// PostgreSQL database and schema by its server seen from both): two data groups may
// name one database. Throws SvError when it cannot be told.
bool sameDatabase(Connection& a, Connection& b);

enum class Structure { Current, Older, Newer, Unknown };
// The destination's structure against this program's (tb_sys_version and what the
// upgrade brings); Unknown when it cannot be read.
Structure structureOf(Connection& conn, QString* version = nullptr);

}  // namespace transfer
