#pragma once
// The declared steps of the company transfer (upkeep/transfer/CompanyTransfer.h runs them): a row
// per table an item copies, in the order the items copy them.
//
// A step names its table and key, the rows that hang on its rows (children by key, owned
// rows of shared tables), its date column, what N keeps, its named rules and its counter
// rule.
#include "core/SqlCondition.h"
#include "schema/Series.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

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
    NullAs,        // the source's value, a NULL written as `value`
};
struct NamedRule {
    QString column;
    ColumnRule rule = ColumnRule::LeftNull;
    QVariant value;  // NullAs only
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

// A counter kept in a row of a table, moved forward after a step's writes while the number
// it gives next is held by a row of another table, never back (the one mover reads these
// rows: a journal book's counter, a numbering series' next number).
struct CounterRow {
    QString table;    // where the counter is kept ("tb_gl_book")
    QString key;      // the key column of its row
    QString counter;  // the counter column; a NULL stays
    QString gate;     // a column that must hold 1 for the counter to move; empty: none
    QString prefix;   // a column whose text goes before the counter in a held number (a NULL: the counter stays)
    QString pattern;  // the column of the pattern the next number follows; empty: a book's next counter
    bool blankStays = false;  // a blank counter stays
    QString heldTable;        // the table whose rows hold numbers; empty: the step's own
    QString heldNumber;       // its column of the numbers held
    QString heldBy;           // its column naming the counter's row; empty: every row (under the series' holders)
};
// The counter of a journal book (CounterRule) and the next number of a numbering series.
const CounterRow& bookCounterRow();
const CounterRow& seriesCounterRow();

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

// What N over the whole range clears first for a module item: the destination's rows of its
// module in shared tables, those of no document too (a document's own go with it anyway).
struct ModuleRows {
    QString table;
    QString column;             // the module column ("apprecord", "app_rec")
    bool onlyWithLink = false;  // rows the item brings only with links (else another item's)
};
struct ItemCleanUp {
    QString module;  // "SYS"; empty: the item clears nothing of its own
    QVector<ModuleRows> rows;
};
const ItemCleanUp& cleanUpOf(const QString& itemKey);

}  // namespace transfer
