#pragma once
// The kept monthly sums' own parts (BankBookMonths.cpp) and what they do differently per
// engine: one part per engine (BookMonthsSqlite.cpp, BookMonthsPg.cpp), handed out for the
// dialect. The kept tables and their lines are the same on every engine; how the triggers
// keep the months (SQLite a row at a time, PostgreSQL set aside and added at commit), how a
// release's triggers are recognised and how a bulk run moves the lines are the part's.
// Not for use outside schema/.
#include "schema/SchemaRegistry.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class Connection;
class Dialect;

namespace schema::bookmonths {

// A key column of a kept table and what it is of a line (over the line's row `q`).
struct Key {
    QString name;
    Type type;
    QString expr;
};

// An amount column: the sum of `plus` less the sum of `minus` over the lines (a removed
// line swaps them).
struct Amount {
    QString name;
    QString plus;
    QString minus;
};

// What a kept row sums its lines over: the month of their date (monthno, year * 100 + month)
// or the day (dayno, year * 10000 + month * 100 + day); 0 for undated lines.
enum class Grain : char { Month, Day };

// One kept table: its keys and amounts, the line selects its triggers are made from (each
// over the tables themselves, with docdate among its columns) and the lines it is rebuilt from.
struct Kept {
    QString table;
    // On PostgreSQL a statement's changes, added to the months at commit (with atCommit the
    // mark that the transaction set rows aside).
    QString pending;
    QString prefix;  // of its triggers' names
    QVector<Key> keys;
    QVector<Amount> amounts;
    QStringList selects;
    QString where;        // the lines that count
    QString rebuildFrom;  // a view of every line
    // On PostgreSQL the changed rows themselves are set aside and the months worked out at
    // commit: a statement may change several of the tables one line is read from (a voucher
    // and its lines deleted together), which no statement's trigger alone can count.
    bool atCommit = false;
    // A table whose row holds the triggers back while a run moves many rows in grouped
    // statements of its own (writeJournalInBulk); empty for none. On PostgreSQL the row is
    // the holding transaction's own, uncommitted: no other transaction sees it.
    QString hold;
    // The period a row sums, and its place among the keys: before the key of that index, or
    // after them all (-1).
    Grain grain = Grain::Month;
    int periodAt = -1;
    // Of a journal table: the vouchers a bulk run's moves read the lines of, a condition on the
    // voucher (h); empty for every one. The lines of others are never counted (`where`).
    QString bulkVouchers = {};
    // Whether it keeps the lines of posted vouchers alone (bulkVouchers their condition).
    bool postedOnly = false;
};

// A table the lines are read from and the line selects that read it.
struct Source {
    QString table;
    QStringList selects;
};

// A line select's text on `d` (a registry view's own text for "view:" + its name).
QString selectText(const Dialect& d, const QString& select);
// The table's name as a word of a select.
QRegularExpression tableName(const QString& table);
// The tables `k`'s lines are read from.
QVector<Source> sources(const Dialect& d, const Kept& k);
// The keys of a row in their order, the period (monthno or dayno) among them at its place,
// each with what it is of a line's row q.
QVector<Key> keysOf(const Dialect& d, const Kept& k);
QStringList keyNames(const Kept& k);
QStringList amountNames(const Kept& k);
// The lines of `text` (as q) shaped as the kept keys, the period and each amount's plus and
// minus side (p0, m0, ...), swapped when `undo`.
QString shaped(const Dialect& d, const Kept& k, const QString& text, bool undo);
// The lines of `source`'s selects with the table's rows replaced by `rows` (a table name or
// a row's values); swapped in and out when `undo`.
QString linesOf(const Dialect& d, const Kept& k, const Source& source, const QString& rows, bool undo);
// The columns of `source`'s table that its selects name.
QStringList columnsRead(const Dialect& d, const Source& source);
// Whether an updated row (OLD, NEW) differs in a column the lines read.
QString readColumnsChanged(const Dialect& d, const Source& source);
// The changes of a row trigger's few lines into `target`, each line added into its key's row
// in turn.
QString addEachLine(const Dialect& d, const Kept& k, const QString& target, const QString& lines);
// The changes `lines` give, summed per key and month, into `target`.
QString addLines(const Dialect& d, const Kept& k, const QString& target, const QString& lines);
Column column(const QString& name, Type type, bool notNull, const QString& defaultValue = QString());
// A kept amount: a month's sum of lines whose own columns are decimal(18,4), which many lines
// add up past, so it is kept as a registry's kept sums are (kSumFigures, kSumPlaces).
Column amountColumn(const QString& name);
// The table of `k`'s keys and amounts named `name`, keyed or not.
Table keptTable(const Kept& k, const QString& name, bool keyed);
// A CREATE TABLE made IF NOT EXISTS.
QString ifMissing(const QString& create);
// A table of one mark column, its rows a transaction's flag.
QString markTableSql(const Dialect& d, const QString& name);
// The names of every trigger `k` keeps.
QStringList triggerNames(const Dialect& d, const Kept& k);
// Every statement that makes `k`'s tables and triggers, made again where they are unless
// `fresh`.
QStringList statements(const Dialect& d, const Kept& k, bool fresh);

class BookMonthsDialect {
public:
    virtual ~BookMonthsDialect() = default;
    // Whether the row `before` differs from the row `after` (lists of values), NULLs alike.
    virtual QString rowsDiffer(const QString& before, const QString& after) const = 0;
    // `grouped` (an INSERT of grouped sums into a kept table by `keys`) made to add its sums
    // to the rows there (`added`, the amounts' sums) or to leave out the groups that sum to
    // nothing (`nonZero`), as the target needs.
    virtual QString addGrouped(const QString& grouped, const QString& keys, const QStringList& nonZero,
                               const QStringList& added) const = 0;
    // The triggers `k` keeps beside the three of each source table.
    virtual QStringList ownTriggers(const Kept& k) const = 0;
    // The statements after the kept table's own that make `k`'s tables and triggers.
    virtual QStringList keptStatements(const Dialect& d, const Kept& k, bool fresh) const = 0;
    // The statements that mark `k`'s triggers just made as this release's.
    virtual QStringList markSql(const Dialect& d, const Kept& k) const = 0;
    // Whether the database (whose `k` table is there) holds this release's triggers.
    virtual bool triggersCurrent(Connection& conn, const Kept& k) const = 0;
    // Triggers of another release taken away before this release's are made.
    virtual void dropStaleTriggers(Connection& conn, const Kept& k) const = 0;
    // After the statements that make `k`'s tables where they are missing: the amounts of
    // tables an earlier release made narrower (decimal(18,4)) widened to amountColumn's.
    virtual QStringList widenedAmounts(const Dialect& d, const Kept& k) const = 0;
    // Before a rebuild: the changes waiting for a commit cleared.
    virtual void clearWaiting(Connection& conn, const Kept& k) const = 0;

    // A bulk run's parts (writeJournalInBulk).
    // Whether this transaction already set rows aside, so that the triggers may not be held.
    virtual bool setAside(Connection& conn, const Kept& k) const = 0;
    // The scratch table of the run's keys, in the temporary schema.
    virtual QString bulkKeysTable() const = 0;
    // The run's lines (the journal's lines as a select of the columns the kept tables read, as q
    // in shaped(); its statement's bound values `values`) taken out of (`undo`) or put into `k`'s
    // months.
    virtual void moveLines(Connection& conn, const Kept& k, const QString& lines, bool undo,
                           const QVariantList& values) const = 0;
    // The condition on a table of transactions' rows that reads this transaction's own.
    virtual QString ownRows() const = 0;
    // The run's lines are moved back: what is left to do before the commit.
    virtual void bulkMovesDone(Connection& conn, const Kept& k) const = 0;
};

// The part of the dialect's engine.
const BookMonthsDialect& bookMonthsDialect(const Dialect& d);

}  // namespace schema::bookmonths
