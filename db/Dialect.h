#pragma once
// The few places where SQLite and PostgreSQL differ. Everything else is one SQL text
// for both engines; nothing outside this module branches on the engine.
#include "db/CompanyUse.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class Connection;
class QSqlDatabase;

enum class DbEngine { SQLite, PostgreSQL };

// The kinds of column a table declares; the dialect gives each its engine type.
enum class ColumnType {
    VarChar,   // text of at most a given number of characters, compared case-blind
    Text,      // text without a length limit (memo), compared case-blind
    Int,       // 32-bit whole number
    SmallInt,  // 16-bit whole number (also the classic tinyint and bit columns)
    BigInt,    // 64-bit whole number
    Money,     // decimal(18,4): amounts and quantities
    Numeric,   // numeric(precision, scale): other exact numbers
    Float,     // double precision (rates that are not money)
    DateTime,  // a date, with a time of day only where one is stored
    Blob       // bytes (pictures)
};

// Rows of a query streamed out by the engine's own bulk path. Each value comes as text
// in one form whatever the engine: Text as UTF-8, Whole and Exact numbers as decimal
// text, Float as the shortest text that reads back as the same double ("inf", "-inf",
// "nan"), DateTime as "yyyy-MM-dd HH:mm:ss" (or "yyyy-MM-dd"), Bytes as the raw bytes.
// On SQLite, whose columns hold any value, a text in a column of another kind comes as
// stored, blanks trimmed (a date as stored), for the reader to refuse.
class BulkRead {
public:
    enum Kind { Text, Whole, Exact, Float, DateTime, Bytes };
    virtual ~BulkRead() = default;
    // Moves to the next row; false after the last. Throws SvError on failure.
    virtual bool next() = 0;
    virtual bool isNull(int column) const = 0;
    // Valid until the next call of next().
    virtual QByteArrayView value(int column) const = 0;
};

// A value as SQLite keeps it: NULL, a whole number, a double, UTF-8 text or bytes (the
// views valid for the call they are given to).
struct StoredValue {
    enum Kind { Null, Whole, Real, Text, Bytes };
    Kind kind = Null;
    qint64 whole = 0;
    double real = 0;
    QByteArrayView bytes;
};

// Rows streamed into one table by the engine's own bulk path, inside the transaction
// that is open on the connection. Values are given as Dialect::toParam gives them.
class BulkLoad {
public:
    virtual ~BulkLoad() = default;
    // One row, a value per column in the order given when the load began.
    virtual void addRow(const QVariant* values, int count) = 0;
    // Rows of `width` values each, one after another, as addRow() takes them (SQLite's
    // load sends whole groups of them by one statement of many rows). A row the engine
    // refuses may leave the rows before it in the open transaction, which the caller rolls
    // back.
    virtual void addRows(const QVariant* values, int rows, int width);
    // Whether addStoredRow() takes rows: values bound as they are kept, with no
    // conversion on the way (SQLite's path).
    virtual bool takesStoredValues() const { return false; }
    // One row of values as the engine keeps them, stored as addRow() stores the values
    // toParam() gives for them.
    virtual void addStoredRow(const StoredValue* values, int count);
    // Rows of `width` stored values each, one after another; the values need live only
    // for the call. A row the engine refuses may leave the rows before it in the open
    // transaction, which the caller rolls back.
    virtual void addStoredRows(const StoredValue* values, int rows, int width);
    // Ends the load; throws SvError when the engine refuses a row. A load left
    // unfinished is abandoned (its rows are refused) when it is destroyed.
    virtual void finish() = 0;
    // The rows the last row's statement changed (a kept change's); -1 where not known.
    virtual int changes() const { return -1; }
};

// A value rule of a copy inside the engine (AttachedSource::copy): a function of ours on a
// value of the source's row, given as stored (null for NULL; a blob's bytes, else its text
// as the engine gives it), that gives the value to store as Dialect::toParam gives a
// parameter. An SvError it throws refuses the statement with its text.
using StoredRule = std::function<QVariant(const QByteArray* stored)>;

// The columns a copy inside the engine writes: the destination's names, the select list
// over the source's row, the values it binds (in the list's order) and the value rules it
// names (AttachedSource::ruled, by their index here).
struct SqlCopyColumns {
    QStringList names;
    QStringList exprs;
    QVariantList values;
    QVector<StoredRule> rules;
};

// Another database of the engine read by a connection's own statements inside its
// transaction (SQLite: the other's file attached read-only under a schema name), so that
// rows go from its tables into the connection's by INSERT ... SELECT, within the engine.
class AttachedSource {
public:
    virtual ~AttachedSource() = default;
    // The names a table of the source, one of the connection's own and one of its scratch
    // (temporary) tables go by in the statements that read the source.
    virtual QString sourceTable(const QString& table) const = 0;
    virtual QString ownTable(const QString& table) const = 0;
    virtual QString scratchTable(const QString& table) const = 0;
    // The select-list item of value rule n (SqlCopyColumns::rules) over an expression.
    virtual QString ruled(int n, const QString& expr) const = 0;
    // Copies into the connection's `table` the rows `from` names (" FROM ... WHERE ...",
    // each row of the source's `scanned` under `alias`, its values bound after the
    // columns'; the condition one term, as the run's bounds are added to it with AND), in
    // the source's row order, a run of at most `batch` scanned rows at a time;
    // `afterBatch` is told the rows written so far after each run (and may throw to stop).
    // Returns the rows written. Throws SvError where the engine refuses a run.
    virtual qint64 copy(Connection& dest, const QString& table, const SqlCopyColumns& cols, const QString& scanned,
                        const QString& alias, const QString& from, const QVariantList& values, qsizetype batch,
                        const std::function<void(qint64 written)>& afterBatch) const = 0;
    // Whether the engine's refusal of a copy (Connection::lastErrorCode) leaves the
    // transaction standing (a constraint, a value, a missing table), so that the rows may
    // be written again another way.
    virtual bool refusalLeavesTransaction(const QString& errorCode) const = 0;
    // Lets go of the source: run once the connection's transaction has ended (a schema that
    // was read cannot go before).
    virtual void detach(Connection& dest) const = 0;
};

// An engine's differences. A method that sends statements of its own is given the connection
// and sends them by it (Connection::Execute, Query, Scalar): their failures are told as every
// other statement's are (a session lost in Thai), never in the engine's own words.
class Dialect {
public:
    virtual ~Dialect() = default;
    virtual DbEngine engine() const = 0;
    virtual QString name() const = 0;

    // Whole-number parts of a date or timestamp expression.
    virtual QString yearOf(const QString& expr) const = 0;
    virtual QString monthOf(const QString& expr) const = 0;
    virtual QString dayOf(const QString& expr) const = 0;
    // The date expression moved by a whole number of days (an SQL expression).
    virtual QString addDays(const QString& dateExpr, const QString& daysExpr) const = 0;
    // Whole days from one date expression to another (to - from).
    virtual QString daysBetween(const QString& fromExpr, const QString& toExpr) const = 0;
    // Today's date (no time of day) and the current time, as SQL expressions.
    virtual QString currentDate() const = 0;
    virtual QString currentDateTime() const = 0;

    // SQL with one parameter (the object's name, compared case-blind) that returns a
    // count above zero when a table, or a view, of that name exists.
    virtual QString tableExistsSql() const = 0;
    virtual QString viewExistsSql() const = 0;
    virtual QString indexExistsSql() const = 0;
    // SQL with one parameter (a trigger's name, compared case-blind) that returns the text the
    // trigger runs (SQLite: its CREATE TRIGGER; PostgreSQL: its function's body), no row where
    // there is no such trigger.
    virtual QString triggerTextSql() const = 0;
    // Statements (re)making the trigger `name` that refuses, with `message` as the engine's
    // error text, a row of `table` inserted or updated with `column` NULL: where a NOT NULL
    // constraint would refuse it in the engine's own words. `message` holds no quote.
    virtual QStringList requiredColumnTriggerSql(const QString& table, const QString& column, const QString& name,
                                                 const QString& message) const = 0;
    // SQL with n parameters ("table.column", each lower case) counting how many of them
    // exist, in one statement.
    virtual QString columnsPresentSql(int n) const = 0;
    // SQL with n parameters (index names, each lower case) giving a row for each of them that
    // exists, in one statement: its name in lower case and the columns it carries beside its
    // key (those sortKeyIndexSuffix writes), lower case, in their order, joined by commas.
    virtual QString indexesCarryingSql(int n) const = 0;
    // SQL with two parameters (a table name, a column name, both compared case-blind)
    // that returns a count above zero when the table has that column.
    virtual QString columnExistsSql() const = 0;
    // SQL with one parameter (a table name) returning its primary-key columns in key order.
    virtual QString primaryKeySql() const = 0;
    // Statements that give an existing table the primary key of createSql, its CREATE
    // TABLE text under the name scratch, keeping its rows (columns: those carried over).
    virtual QStringList replacePrimaryKeySql(const QString& table, const QStringList& key, const QString& scratch,
                                             const QString& createSql, const QStringList& columns) const = 0;
    // Run right after the outermost BEGIN of a batch run: lets its grouping and sorting of
    // many rows work in memory, or in several threads, until the run ends. Empty when the
    // engine needs nothing.
    virtual QString largeWorkSql() const = 0;
    // Run when such a run ends, committed or not: the connection's own setting again.
    // Empty when the setting ends with the transaction.
    virtual QString largeWorkEndSql() const = 0;
    // Removes every row of a table as fast as the engine allows.
    virtual QString truncateSql(const QString& table) const = 0;
    // The statements that remove every row of the tables, a key that a table outside them
    // refers to kept in place (PostgreSQL refuses a TRUNCATE of such a table: its rows go by
    // a DELETE, after the tables that refer to it). Throws SvError when the references
    // cannot be read.
    virtual QStringList emptyTablesSql(Connection& conn, const QStringList& tables) const;
    // A table outside a list whose foreign key refers to a table of it.
    struct OutsideReference {
        QString from;  // as the engine names it where the list's tables are (schema.table elsewhere)
        QString to;    // the table of the list
    };
    // The tables outside `tables` whose foreign keys refer to one of them (none on an engine
    // that keeps no foreign keys). Throws SvError when the references cannot be read.
    virtual QVector<OutsideReference> referencesFromOutside(Connection& conn, const QStringList& tables) const;
    // Those of them that hold a row whose key the table of the list no longer has, found
    // where the engine does not refuse the change of a row referred to as it is made (none
    // where it does). Throws SvError when the references cannot be read.
    virtual QVector<OutsideReference> brokenReferencesFromOutside(Connection& conn, const QStringList& tables) const;
    // Whether a failure's engine code says a row was removed that another table's foreign key
    // still refers to.
    virtual bool isReferredRowRemoved(const QString& nativeCode) const;
    // Run right after the outermost BEGIN: every later read of the transaction sees one
    // snapshot of the data. Empty when the engine's BEGIN already gives one.
    virtual QString snapshotSql() const = 0;
    // Begins a read-only transaction on one snapshot of the data that keeps out no writer
    // (Connection::readSnapshot). Empty where the engine has none: there a read keeps
    // writers out of the file (SQLite's rollback journal), so the reader reads a copy.
    virtual QString readSnapshotSql() const = 0;
    // Begins a short read of a few statements that see one moment of the data (a document's
    // header and lines: Connection::readAtOnce), ended by COMMIT. SQLite's read transaction
    // keeps the file's writers waiting until it ends, so it is held for those statements only.
    virtual QString readAtOnceSql() const = 0;
    // The company's version stamps: one counter every write of a versioned row takes its
    // version from, so that no two writes of a row, nor a row deleted and made again under its
    // key, carry the same version. Its objects, each made where it is missing (no rows lost):
    virtual QStringList versionStampObjectsSql() const = 0;
    // A statement answering 1 where they are there, else 0.
    virtual QString versionStampPresentSql() const = 0;
    // The expression of a stamp in a write statement of a transaction. Where
    // versionStampTakeSql() is not empty the expression reads the stamp that statement took,
    // which runs once in the transaction before (Connection::versionStamp); else each use of
    // it is a stamp of its own.
    virtual QString versionStampSql() const = 0;
    virtual QString versionStampTakeSql() const = 0;
    // Moves the counter to at least the value of the SQL expression `atLeast` (the largest
    // version stored), never back.
    virtual QString versionStampAtLeastSql(const QString& atLeast) const = 0;
    // A query of the last stamp the counter gave (where it gave none yet, no more than the
    // first it will give), one row.
    virtual QString versionStampLastSql() const = 0;
    // Copies the database of an open connection into a new file at once, consistent as
    // one read. Throws SvError on failure or where the engine cannot.
    virtual void copyDatabase(Connection& conn, const QString& file) const = 0;
    // Whether a failure's engine code (Connection::lastErrorCode) says the transaction met
    // another one's change and may be run again from its start: a serialization failure or
    // a deadlock on PostgreSQL; never on SQLite, whose writers take turns.
    virtual bool retryableConflict(const QString& errorCode) const = 0;
    // The table whose unique key a failure met, by its engine code and text, with the
    // key's columns and (where the text gives them) its values by column, lower case; a
    // key met whose text is not read as expected is unknown: no table, no columns. nullopt
    // for any other failure.
    struct DuplicateKey {
        QString table;
        QStringList columns;
        QHash<QString, QString> values;
    };
    virtual std::optional<DuplicateKey> duplicateKey(const QString& errorCode, const QString& text) const = 0;
    // The key that rows repeat, read from the engine's text of a failed statement, whatever
    // it was (a row inserted or loaded, a key built over rows loaded): the table by its key's
    // name where the engine names no table; nullopt when the text tells no repeated key.
    virtual std::optional<DuplicateKey> repeatedKey(const QString& text) const = 0;
    // What follows a SELECT of rows that the transaction is about to change so that no
    // other connection changes them before it ends (PostgreSQL's FOR UPDATE). Empty on
    // SQLite, whose transactions begin by taking the write lock (BEGIN IMMEDIATE).
    virtual QString lockRowsClause() const = 0;
    // A column in a term that only filters the rows the other terms look up, its comparison
    // kept (case-blind for text): SQLite plans without statistics and would rather walk the
    // column's index; PostgreSQL weighs its statistics and keeps the index to choose.
    virtual QString filterOnly(const QString& column) const { return column; }
    // A text expression compared case-blind, as the text columns compare: for a view's column
    // whose first source is a constant (SQLite then compares it as bytes and its sources'
    // indexes do not serve it).
    virtual QString caseBlind(const QString& expr) const { return expr; }
    // A statement that takes the locks named by its `names` bound values, in order, until
    // the transaction ends, so that the transactions taking one run one after another
    // (PostgreSQL's advisory transaction locks, per schema). Empty on SQLite, whose
    // transactions begin by taking the write lock.
    virtual QString transactionLockSql(int names) const = 0;
    // The same where the names flagged in `shared` are taken shared: other shared takers of
    // one go side by side, one taking it alone waits for them and they for it. With
    // `tryShared` those are tried without waiting, and the row's column of each tells whether
    // it was had (not while another connection holds it alone or waits to).
    virtual QString transactionLockSql(const QVector<bool>& shared, bool tryShared = false) const = 0;
    // One statement that tries the `names` locks of transactionLockSql in their order without
    // waiting, stops at the first held elsewhere and answers in its first column how many it
    // had; only when it had them all does it then run `then` (a read that locks its rows,
    // bound after the names) and count its rows in a second. Empty where the engine takes no
    // such locks (SQLite).
    virtual QString triedLocksThenSql(int names, const QString& then) const {
        Q_UNUSED(names);
        Q_UNUSED(then);
        return QString();
    }
    // A statement that takes (`take`) or gives up the locks named by its `names` bound values
    // for the session, across its transactions, alone: a transaction taking one of them in
    // transactionLockSql waits until the session gives it up. Empty where the transactions
    // take turns (SQLite).
    virtual QString sessionLockSql(int names, bool take) const = 0;
    // Whether a transaction can take the rows it is about to change while it reads them, passing
    // over those another transaction holds (PostgreSQL's FOR UPDATE SKIP LOCKED,
    // skipLockedRowsClause): a long run claims its rows so and leaves those being saved to a
    // later run, and no writer of other rows waits for it. Else there is one writer at a time
    // (SQLite), and a long run lets the waiting writers go between its parts.
    virtual bool claimsRows() const { return false; }
    // Whether other connections' saves commit while a run's transaction stands, each statement of
    // the run reading what they committed as it begins (PostgreSQL, where a run claims its rows),
    // rather than one writer at a time (SQLite): a run that must end with its work standing for
    // what they wrote (a costing's cards for the lines) looks again after its own commit.
    virtual bool savesCommitBesideRuns() const { return false; }
    // What follows a SELECT of the rows a transaction claims, where it claimsRows(): the rows of
    // the table `of` names (its alias; empty: every table read).
    virtual QString skipLockedRowsClause(const QString& of = QString()) const {
        (void)of;
        return QString();
    }
    // What follows, in a FROM, the rows a statement reads first so that each of them looks up
    // the rows of `table` (alias a) that the condition `on` finds by their key, in that order
    // whatever the planner counts of either table (PostgreSQL: a lateral subquery of `columns`,
    // ended by `suffix`, a claim of its rows (skipLockedRowsClause); SQLite: a CROSS JOIN, kept
    // in the order written). `key` names, in order, the columns of the index the look-up goes
    // by, their first ones those `on` fixes, then one it orders a key's rows by where it has
    // one: on PostgreSQL the rows are read in its order, so that no other index holding the
    // same columns further in (one the look-up would read whole) is taken where the table's
    // statistics count none of its rows, and every index then costs the planner alike. Every column the statement reads
    // of them is among `columns`, qualified by a; `suffix` is empty where rows are not claimed.
    virtual QString keyedRowsSql(const QString& table, const QString& a, const QString& columns, const QStringList& key,
                                 const QString& on, const QString& suffix) const = 0;
    // The version of a row of `table` read through keyedRowsSql (alias a): a value the row takes
    // anew whenever it is written again (PostgreSQL: the transaction that wrote it), where the
    // engine claimsRows(), so that a claim passes over a row written since it was read. A
    // constant where one writer works at a time.
    virtual QString rowVersionSql(const QString& a) const = 0;
    // A DELETE of the rows of `table` whose key (its columns `key`, the first ones of an index
    // of the table) is among the rows the SELECT `keys` gives (its columns named as the key's),
    // each row found by its key whatever the planner counts of the table; `then` names the
    // columns the index orders a key's rows by next (a journal line's row number), if any.
    QString keyedDeleteSql(const QString& table, const QStringList& key, const QString& keys,
                           const QStringList& then = {}) const;
    // The same for an UPDATE of those rows by `assignments` ("a = ?, b = ?").
    QString keyedUpdateSql(const QString& table, const QStringList& key, const QString& assignments,
                           const QString& keys, const QStringList& then = {}) const;
    // The condition of those statements that picks the rows of `table` (alias t) whose key is
    // among the rows of `keys` (alias k), `on` joining the two ("t.a = k.a AND t.b = k.b"), by
    // the index over `index` (as keyedRowsSql's `key`).
    virtual QString keyedRowsWhere(const QString& table, const QString& keys, const QStringList& index,
                                   const QString& on) const = 0;
    // Whether another connection waits for what `conn` holds now (a row, a lock, or the write
    // lock of the file): a run going in parts commits only then. Its statements go by the
    // connection, which tells their failures (DbConnectionLost where the session ended).
    virtual bool writersWaiting(Connection& conn) const = 0;
    // Whether another connection is writing one of `tables` now (a save in flight, its rows not
    // yet committed), where the engine claimsRows(): a run going in parts ends a part there, so
    // that such a save, coming to the rows the run claims at a part's end, waits at most for a
    // short part's claims. Never where one writer works at a time (it waits: writersWaiting).
    virtual bool othersWriting(Connection& conn, const QStringList& tables) const {
        (void)conn;
        (void)tables;
        return false;
    }
    // Once a run going in parts has committed with writers waiting: where there is one writer
    // (SQLite), takes the run's place behind the writers waiting now, first come first served,
    // and returns when they are through (or after `ms`), so that they go before its next part;
    // elsewhere they take their rows at the commit and nothing is waited for.
    virtual void behindWaitingWriters(QSqlDatabase& db, int ms) const = 0;
    // Whether a reader of `conn`'s database goes beside its one writer (an SQLite file opened to
    // write: in its write-ahead log neither waiting for the writer nor holding it off, in its
    // rollback journal holding the writer's commit off only while a statement of it reads): a run
    // then reads outside the write lock, a statement at a time, and takes the lock only to write
    // (LedgerRun::readBeforeWriting). False where there is no one writer (rows are claimed).
    // Throws SvError.
    virtual bool readsBesideWriter(Connection& conn) const;
    // Where a reader goes beside the one writer: whether a statement of it reading holds the
    // writer's commit off meanwhile (an SQLite file in its rollback journal), so that a run reading
    // beside the writers spaces its reads as it spaces its turns at the write lock. Throws SvError.
    virtual bool readersHoldCommits(Connection& conn) const {
        (void)conn;
        return false;
    }
    // A number that changes whenever another connection commits a change to `conn`'s database
    // (SQLite's data_version), read as `conn` sees the database now: a run that read beside the
    // writers and finds it unchanged once it holds the write lock knows what it read stands.
    // -1 where the engine tells none.
    virtual qint64 othersCommitMark(Connection& conn) const {
        (void)conn;
        return -1;
    }
    // The column that names a row of any table until it is deleted, keyed (SQLite's rowid),
    // for a run that notes rows beside the writers and removes them later in its turns; empty
    // where the engine keeps none so.
    virtual QString rowIdColumn() const { return QString(); }
    // Readies a company's database for the workstations' writers and the runs beside them: an
    // SQLite file on a disk of this machine, opened to write, keeps its changes in a write-ahead
    // log from now on. Tried at once: a file another connection is writing stays as it is, until
    // an opening finds it alone. Nothing elsewhere. No statement of it fails.
    virtual void shareWithReaders(Connection& conn) const;
    // Moves the numbering of an identity column past its largest value (never back);
    // empty when the engine numbers from the largest value by itself.
    virtual QString resetIdentitySql(const QString& table, const QString& column) const = 0;
    // A query of one bound value, a table's name, that gives a row when the planner's
    // statistics of the table count none or far fewer rows than it holds (gathered while
    // another transaction was still loading it, say), so that a statement joining it would
    // be planned for an empty table. Empty where the engine keeps no such statistics.
    virtual QString staleStatisticsSql() const = 0;
    // Gathers a table's statistics for the planner anew (its rows, and the columns named),
    // inside the caller's transaction; empty where the engine keeps none.
    virtual QString gatherStatisticsSql(const QString& table, const QStringList& columns) const = 0;
    // The engine's bulk path out of a SELECT whose columns are of the kinds given
    // (PostgreSQL's COPY; SQLite's own statement on the connection's handle), or nullptr
    // when it has none and rows are read by a query.
    // Throws SvError when it cannot start; nothing else may run on the connection
    // until the last row was read or the reader is destroyed.
    virtual std::unique_ptr<BulkRead> bulkRead(QSqlDatabase& db, const QString& select,
                                               const QVector<BulkRead::Kind>& kinds) const = 0;
    // The engine's bulk path into a table's columns (PostgreSQL's COPY; on SQLite INSERTs
    // of one row and of many, prepared once on the connection's handle, their values bound there), or nullptr
    // when it has none and rows go through INSERT statements. Throws SvError when it
    // cannot start.
    virtual std::unique_ptr<BulkLoad> bulkLoad(QSqlDatabase& db, const QString& table,
                                               const QStringList& columns) const = 0;
    // An INSERT of one or more rows of '?' values ("INSERT INTO t (...) VALUES (?, ...),
    // (?, ...)") kept prepared on the connection's own handle: each addRow() gives every
    // parameter of the text, bound there as bulkLoad() binds a row (dates and Decimal
    // without a text made for them), and runs it once. SQLite's road; nullptr where the
    // driver's prepared statement is the engine's own (PostgreSQL). Throws SvError when the
    // text does not prepare.
    virtual std::unique_ptr<BulkLoad> keptInsert(QSqlDatabase& db, const QString& insert) const;
    // Attaches the database of another open connection of this engine to `dest`, read-only
    // under the schema name given and inside dest's transaction, for copies inside the
    // engine; one attached there already under that name to another file goes first.
    // nullptr where the engine reads no other database from a connection (PostgreSQL), the
    // source is in memory, or the attach is refused.
    virtual std::unique_ptr<AttachedSource> attachSource(Connection& dest, Connection& source,
                                                         const QString& schema) const;
    // Whether its bulk loads take stored values (BulkLoad::takesStoredValues), told before one begins.
    virtual bool bulkLoadTakesStoredValues() const { return false; }
    // Whether a bulk load's rows are loaded by another process as they are sent, so that
    // the next rows are made meanwhile (a server's); else it loads them in this one.
    virtual bool bulkLoadRunsAside() const { return false; }
    // Whether one text without parameters may hold several statements, run in one round trip.
    virtual bool runsStatementLists() const { return false; }
    // Whether one statement may hold several writes as the parts of a WITH, reading one
    // snapshot, and a DELETE may give back the rows it removed (RETURNING): the writes of
    // a posting in one round trip (PostgreSQL). Else each goes as a statement of its own.
    virtual bool writesInParts() const { return false; }
    // What CREATE INDEX says after the table for an index only ever probed by equality
    // (" USING hash"); empty where the engine's ordered index serves as well.
    virtual QString hashIndexMethod() const { return QString(); }
    // The text the database keeps of a view, by its name (one parameter); no row without one.
    virtual QString viewTextSql() const = 0;
    // Whether dates are kept as their text (SQLite): read back untyped, and ordered as the
    // text is stored (CAST AS BLOB), NULL first; else typed by the engine, NULL last.
    virtual bool keepsDatesAsText() const { return false; }
    // Whether an open read holds the connection until it ends (PostgreSQL's driver: the
    // next statement would end it), so a long read goes by a cursor of its own and other
    // work waits; else a read is a statement kept prepared beside others (SQLite).
    virtual bool readsHoldConnection() const { return false; }
    // While the guard lives, rows written on the connection are not checked again against
    // the CHECK constraints of the tables made by exactly these statements (a table's
    // CREATE TABLE text, by its name in lower case): their values were checked against
    // them already. nullptr where the engine checks anyway or a table was made otherwise.
    // Throws SvError when it cannot be told.
    virtual std::unique_ptr<UseMark> trustChecks(Connection& conn, const QHash<QString, QString>& createSql) const;
    // A load into emptied tables by the engine's own restore road: the statements that drop
    // the tables' keys and indexes before their rows go in, and those that build them again
    // after, each index built once over every row (PostgreSQL: a load into a table with its
    // key in place updates the key row by row, about twice the load's time). Both lists are
    // run on the connection in the load's transaction, so that a key the rows break (or any
    // other failure) rolls everything back. Empty where the engine loads as fast into the
    // tables as they stand, or where a key is referenced from another table (it stays).
    // Throws SvError when the tables' keys cannot be read.
    struct IndexRebuild {
        QStringList drop;
        QStringList build;
    };
    virtual IndexRebuild indexesBuiltAfterLoad(Connection& conn, const QStringList& tables) const;
    // Marks the database of an open connection in use by a workstation while the mark
    // lives and the connection stays open (db/CompanyUse.h); nullptr with the reason in
    // *error while a deletion or a restore holds it alone.
    virtual std::unique_ptr<UseMark> markInUse(Connection& conn, const QString& workstation, QString* error) const = 0;
    // Holds the database alone for the workstation while the hold lives: no workstation may
    // mark it meanwhile. nullptr when workstations have it marked, their names in *users
    // (the connection's own mark `own` does not count), or at once when another hold keeps
    // it, its workstation in *users. Throws SvError when it cannot be told.
    virtual std::unique_ptr<UseMark> holdAlone(Connection& conn, const UseMark* own, const QString& workstation,
                                               QStringList* users) const = 0;
    // The workstations that have the database marked now (markInUse), the connection's own
    // mark `own` not counted. Throws SvError when it cannot be told.
    virtual QStringList workstationsInUse(Connection& conn, const UseMark* own) const = 0;
    // Keeps a batch run of the given name (letters, digits and '_') to this connection
    // while the lock lives (Alone), or to connections that share it (Shared): nullptr
    // while another connection, of this workstation or another, holds it in a mode that
    // excludes this one (db/CompanyUse.h). Throws SvError when it cannot be told. Only
    // where runLockSql is empty: the connection runs those statements itself.
    virtual std::unique_ptr<UseMark> runLock(QSqlDatabase& db, const QString& name, RunLockMode mode) const;
    // The statements that take a run lock (answering true when had) and give it up, the
    // name bound, where the engine's locks live in the session; empty where they do not.
    virtual QString runLockSql(RunLockMode /*mode*/, bool /*take*/) const { return QString(); }
    // Whether two open connections of this engine reach one database: an SQLite file by its
    // identity on disk (none for a database in memory), a PostgreSQL database and schema by
    // its server seen from both (a lock one takes, seen from the other). Throws SvError when
    // it cannot be told.
    virtual bool sameDatabase(Connection& a, Connection& b) const = 0;
    // Makes the connection wait at most ms for a lock another connection holds; ms 0 brings
    // back the wait it was opened with (openedSeconds, Connection::LockTimeout).
    virtual QString lockTimeoutSql(int ms, int openedSeconds) const = 0;
    // A query of one row that sets, for the rest of the statement it is a part of, sent as
    // its own transaction, the wait for a lock to its one parameter (milliseconds); empty
    // where writes are not sent in parts (writesInParts).
    virtual QString statementLockWaitSql() const { return QString(); }
    // The native error code of a failure says a lock was not had in time.
    virtual bool isLockTimeout(const QString& nativeCode) const = 0;
    // Whether a failure (its native code) ended the connection's session on the server: the
    // server stopped or ended it (a restart, an administrator), or the link to it broke.
    // Never on an engine without a server.
    virtual bool sessionLost(QSqlDatabase& /*db*/, const QString& /*nativeCode*/) const { return false; }
    // Why a statement that failed with the engine's `nativeCode` could not open a file of the
    // database that the engine opens by its name (SQLite's log, its index, the journal: a link
    // or a second name another account put there), in Thai; empty where it is no such failure.
    virtual QString refusedFileText(QSqlDatabase& /*db*/, const QString& /*nativeCode*/) const { return QString(); }
    // Where the database ran out of room on its disk when a statement failed with the engine's
    // `nativeCode` for want of it (SQLite's full disk, or an I/O error the system gave as no
    // space left; a PostgreSQL server's disk full or out of space for its work), as the user is
    // told it (DbDiskFull::place): the file's folder, the server; empty where it is no such failure.
    virtual QString fullDiskPlace(QSqlDatabase& /*db*/, const QString& /*nativeCode*/) const { return QString(); }
    // The engine's type of a column (length: characters of a VarChar, or the precision
    // of a Numeric, whose places are `scale`). Exact numbers keep every value of their
    // precision exactly: numeric on PostgreSQL; on SQLite a numeric column holding
    // integers, reals and, where no double reads back as the same decimal, its text
    // (see toParam).
    virtual QString columnType(ColumnType type, int length = 0, int scale = 0) const = 0;
    // The types both engines spell alike: whole numbers and exact decimals.
    static QString exactColumnType(ColumnType type, int length, int scale);
    // Statements a database runs once before its tables use these types (extensions).
    virtual QStringList columnTypeSetupSql() const = 0;
    // The statements that give the exact columns of `table` an earlier release declared
    // narrower the wider `type` of the same places, keeping every row's value: none where a
    // column's declared type names only its affinity, which the wider type keeps (SQLite).
    virtual QStringList widenExactColumnsSql(const QString& table, const QStringList& columns,
                                             const QString& type) const = 0;
    // A query of the views (any schema's, plain or materialized, as "schema.name") that read
    // one of `columns` columns of a table, which a change of the columns' type would have to
    // drop: bound by the table's name, then the columns' names, lower case. Empty where the
    // engine's views stand whatever their tables' columns declare (SQLite).
    virtual QString columnReadersSql(int columns) const = 0;
    // Declaration of a whole-number column that the database numbers, and the statement
    // that numbers it beside the table (empty when the declaration does it, or the
    // column is the table's sole key).
    virtual QString identityColumnSql(const QString& column) const = 0;
    virtual QString identityNumberingSql(const QString& table, const QString& column, bool soleKey) const = 0;
    // The default clause value of a column holding the time the row was written.
    virtual QString currentDateTimeDefault() const = 0;
    // Length in characters of a text expression.
    virtual QString textLength(const QString& expr) const = 0;
    // A test that the code columns hold one of `rows` tuples of parameters (a value a
    // column), compared as the columns compare, case-blind: each tuple looked up through
    // the columns' index on SQLite; on PostgreSQL the tuples hashed, so that a table read
    // through compares each row once, not with every tuple.
    virtual QString codeTuplesIn(const QStringList& columns, qsizetype rows) const = 0;
    // The case-blind sort key of a text expression: lower case, NULL as empty text, in the
    // program's order of texts (core/TextOrder.h: Thai dictionary order) on either engine.
    // An index on the same key of a column serves ordering and range conditions written
    // with it.
    virtual QString textSortKey(const QString& expr) const = 0;
    // The sort key of a date (date) or a number: the value itself, NULL as a value where the engine
    // orders a NULL (below every other on SQLite, past every other on the server), so that it bounds
    // ranges; an index on the same key serves ordering and ranges written with it.
    virtual QString valueSortKey(const QString& expr, bool date) const = 0;
    // textSortKey of a text given as a value, worked out without asking the engine where the
    // engine's is known for that text; none where only the engine can tell (its LOWER() of a
    // letter with a case outside ASCII, a server's lower case of its own character type).
    virtual std::optional<QString> textSortKeyOf(const QString& text) const {
        (void)text;
        return std::nullopt;
    }
    // A condition that bounds an index range, told to the planner as one that few rows meet
    // where its statistics cannot tell (a range of codes that no row is expected in): SQLite
    // otherwise takes a range open at one end as a quarter of the table and walks another
    // index in the order asked, every row of it tried.
    virtual QString fewRowsMeet(const QString& condition) const = 0;
    // A column of a condition that is to bound no index range: a constant condition on the
    // leading column of a table's key (a kind's rows of a table kinds share) would have SQLite
    // walk the key and sort the rows for the order asked, where an index of that order serves
    // it and the condition is tried on its rows (SQLite's unary plus, the column's collation
    // kept); the column as it stands where the planner weighs both by its statistics.
    virtual QString outsideIndexRanges(const QString& column) const = 0;
    // A text written into a statement as a constant: quoted once, a character no quoted text
    // of the engine can hold (SQLite's NUL) written as the engine writes it.
    virtual QString textLiteral(const QString& text) const = 0;
    // What to tell for a connection the engine did not open, given its own text: a reason
    // the engine's words leave out (PostgreSQL's client library passes over a password file
    // others may read and then says only that no password was given) in Thai; else the text.
    virtual QString openFailureText(const QString& engineText) const { return engineText; }
    // A condition true where the text column `column` holds a NUL, which only an SQLite file
    // can (no store writes one: unstorableCharacters); empty where the engine's texts hold none.
    virtual QString textHoldsNulSql(const QString& column) const = 0;
    // What follows the key list of a CREATE INDEX on such a key so that counts over a
    // range of it read the index alone (PostgreSQL reads an expression index alone only
    // when it also carries the columns the expression reads).
    virtual QString sortKeyIndexSuffix(const QStringList& columns) const = 0;
    // An expression of a view's column as the engine reads it once the view is merged into
    // the query that names the column, so that an index on it matches (SQLite gives such an
    // expression the collation of the view's column).
    virtual QString viewColumnExpression(const QString& expr) const { return expr; }
    // A count over a long range of such an index runs with the planner made to walk the index
    // in its order rather than read the table and work out every row's sort key (its estimate
    // takes no account of the collation's cost). The settings ride on statements sent anyway:
    // indexRangePlanningOn is a one-row SELECT of the columns (their marks first), then of the
    // settings as they were and of the changes it makes to them for the statements after it;
    // indexRangePlanningBack are select-list items that give them back (a mark each for the
    // values read, in their order), for the statement planned with them, whose planning is
    // done before they run. Where the engine needs none there are no items, and the SELECT
    // reads the columns alone.
    // An expression whose value changes whenever another connection commits a change to the company,
    // read cheaply in any statement (SQLite's data version of the file); empty where the engine keeps
    // none such (the server): rows held are then read again before they are shown.
    virtual QString changeCounter() const = 0;
    virtual QString indexRangePlanningOn(const QString& columns) const = 0;
    virtual QStringList indexRangePlanningBack() const = 0;
    // The exact aggregate of debit less credit over a group, a NULL on either side counting
    // as zero (NULL for an empty group only).
    virtual QString netSum(const QString& debit, const QString& credit) const = 0;
    // The exact sum of amounts within a row (NULL when one is NULL, as a + b does), and an
    // amount negated: SQLite would add its stored forms as doubles.
    virtual QString exactAdd(const QStringList& terms) const = 0;
    virtual QString exactNegate(const QString& amount) const = 0;
    // The exact product of two amounts within a row (NULL when one is NULL).
    virtual QString exactMultiply(const QString& a, const QString& b) const = 0;
    // amount × part ÷ whole, rounded half away from zero to `places` places, worked exactly
    // (a share of a whole); NULL when one is NULL or the whole is 0.
    virtual QString exactShare(const QString& amount, const QString& part, const QString& whole, int places) const = 0;
    // The value column of the row of a small table whose key equals `key` (case-blind),
    // `missing` when there is none, NULL for a NULL key: a function that holds the table in
    // memory for the statement's run. Empty when the engine has none and a join serves
    // better. BIT_OR() is an aggregate on either engine.
    virtual QString keyedValue(const QString& table, const QString& keyColumn, const QString& valueColumn,
                               const QString& key, const QString& missing) const = 0;
    // Readies a connection just opened, before anything else is sent on it; throws SvError when
    // it cannot. SQLite gets its exact SUM(); a PostgreSQL one must run with
    // standard_conforming_strings on (the connection asks for it among its connect options).
    virtual void prepareConnection(Connection& conn) const = 0;
    // Statements run before (on) and after (off) joins that reach a large table's rows
    // through its key from a small table of keys, so that the planner probes the key once
    // per key rather than reading the whole large table into a hash or a merge; empty
    // where the engine needs none.
    virtual QString keyProbePlanning(bool on) const = 0;
    // Ends a correlated EXISTS subquery that finds its row through a key, so that the engine
    // looks the row up once per outer row rather than planning a join, which the planner's
    // counts may plan for far fewer rows than the table holds; empty where every EXISTS is
    // such a look-up.
    virtual QString lookUpPerRow() const = 0;
    // The same for a subquery that finds its rows (alias a) through the index over `key`, as
    // keyedRowsSql's look-ups: PostgreSQL reads them in the key's order too, so that no other
    // index holding the key's columns further in is read whole where the statistics count no
    // row; empty where every EXISTS is such a look-up.
    virtual QString lookUpByKey(const QString& a, const QStringList& key) const = 0;
    // Ends the CREATE TABLE of a table whose rows are each changed a few times in a transaction:
    // their pages keep room for the changed rows, so that a change adds no index entry
    // (PostgreSQL writes a changed row anew, in its page where there is room); empty where the
    // engine changes a row in its place.
    virtual QString roomForChangesSql() const { return QString(); }
    // An aggregate of the rows a subquery reads, as one value that equals another such value
    // where both hold the same rows whatever order they were read in: each row the values
    // `row` (one expression a column, the same columns' types on both sides), compared as the
    // columns' types compare. Empty where the engine has none: rows are then compared one by one.
    virtual QString rowBagSql(const QString& row) const {
        (void)row;
        return QString();
    }
    // Asks the engine to stop the statement still sending rows on the connection, so that
    // letting go of a read left half-way does not first fetch the rest of its rows. Only
    // outside a transaction: a cancelled statement ends the transaction it runs in.
    virtual void cancelRunning(QSqlDatabase&) const {}
    // Sends one statement (`send`, the driver's exec or prepare on db) so that `watch` is
    // called on this thread about every 50 ms from the moment `momentMs` the statement has
    // taken until it ends, while the send runs on a thread kept for such sends (its wait for
    // another connection's lock at most `lockWaitMs`). A false from `watch` stops the
    // statement (SQLite: its wait given up, its work interrupted; PostgreSQL: a cancel
    // request), which then fails; *stopped tells it. Gives what `send` gave. `watch` must send
    // nothing on db. Without `aside` a statement is watched only where the engine calls back
    // from inside its own wait (SQLite's wait for a lock, on this thread); elsewhere it is sent
    // as it is.
    virtual bool sendWatched(QSqlDatabase& db, int lockWaitMs, int momentMs, bool aside,
                             const std::function<bool()>& send, const std::function<bool()>& watch,
                             bool* stopped) const = 0;
    // A list of texts bound as one parameter (textListParam): a table `alias` of one
    // column `value` to join, compared with a text column written on the left of the
    // equality as the column compares (case-blind). However long the list, one text and
    // one parameter.
    virtual QString textListTable(const QString& alias) const = 0;
    virtual QVariant textListParam(const QStringList& texts) const = 0;
    // The lock clause of the rows one table of a join reads (" FOR UPDATE OF alias");
    // empty where the transaction already holds every other writer off.
    virtual QString lockRowsOfClause(const QString& alias) const = 0;
    // Whether sums over a large table of lines, one for each row of another, are best
    // made once, grouped by the key they join on, and then joined (PostgreSQL, which
    // otherwise runs the correlated subquery again for every row), rather than looked up
    // row by row through the lines' index (SQLite, which would sort every line to group).
    virtual bool groupsSumsBeforeJoin() const = 0;
    // Whether a subquery in FROM may refer to the tables before it (LATERAL): the
    // engine then runs it once per row of those tables. SQLite has no such join.
    virtual bool lateralJoins() const = 0;
    // What follows a read's ORDER BY, after the columns of a key index, so that the engine
    // can take the rows in the index's order without a sort: SQLite's rowid, which ends
    // every index entry and makes rows of nullable key columns distinct; nothing where the
    // engine sorts such small reads anyway (PostgreSQL).
    virtual QString indexOrderTiebreak(const QString& alias) const = 0;
    // The most parameters one statement may bind, and the most rows one INSERT of many rows
    // (db/RowInserts.h) carries: SQLite's lowest limit of any build and statements short
    // enough to bind in memory it keeps anyway; PostgreSQL's protocol limit, and enough
    // rows that a long document goes in one or two round trips.
    virtual int maxBoundParameters() const = 0;
    virtual int maxInsertRows() const = 0;
    // The rows of an INSERT of many rows bound as one parameter (rowsParam): a SELECT of the
    // columns, in their order, from that parameter read as rows of the table, each value
    // read by its column's type as a bound value is; empty where the engine has none and
    // the rows go in multi-row VALUES (SQLite, which binds them in memory).
    virtual QString rowsOfParam(const QString& /*table*/, const QStringList& /*columns*/) const { return QString(); }
    // The values of rows [from, from + count), each row a value a column as toParam() takes
    // them, as that one parameter; a null variant when a value cannot go that way (bytes).
    virtual QVariant rowsParam(const QStringList& /*columns*/, const QVector<QVariantList>& /*rows*/,
                               qsizetype /*from*/, qsizetype /*count*/) const {
        return QVariant();
    }
    // The text expression compared byte by byte, which groups and sorts equal texts as
    // equal: PostgreSQL's "C" collation, sparing the locale's compare of every pair of a
    // large sort; the expression itself on SQLite, whose texts compare so already.
    virtual QString bytewiseText(const QString& expr) const = 0;
    // A text expression (bytewise or not) as a text column holds it: the database's own
    // collation and, on PostgreSQL, the case-blind type, so that it compares, folds and
    // meets a column as the column's values do.
    virtual QString storedText(const QString& expr) const = 0;

    // A value as it is bound: dates as 'yyyy-MM-dd' (with ' HH:mm:ss' only for a time
    // of day), booleans as 0 or 1, Decimal, Decimal5 and their sums exactly: PostgreSQL gets the
    // text; SQLite an integer when the value is whole, else the nearest double when it
    // reads back as the same decimal, else the decimal text as a blob (which numeric
    // affinity leaves alone). Such a blob compares above every number in SQL, so only
    // amounts of 16 or more digits with places order wrongly there.
    QVariant toParam(const QVariant& value) const;
};

const Dialect& dialectFor(DbEngine engine);
// "SQLITE" (also empty) or "PGSQL", case-blind; anything else gives false.
bool parseDbtype(const QString& text, DbEngine& engine);
