#pragma once
// The database connection that stands in for the classic ADO connection: opened on a
// connection text, running SQL with bound parameters, with nested transactions.
#include "core/SvError.h"
#include "db/Dialect.h"
#include "db/NextRow.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class Connection;
class QSqlError;

// What a connection has sent its engine since it was made: statements run, and statements
// prepared (on PostgreSQL a prepare is a round trip of its own, and a statement not kept
// costs one more when it is dropped).
struct StatementCounts {
    qint64 executed = 0;
    qint64 prepared = 0;
    StatementCounts operator-(const StatementCounts& o) const { return {executed - o.executed, prepared - o.prepared}; }
};

// A statement that comes again and again (a record's loads, a name by its code, the check
// of a code in use), kept prepared on its connection: the server plans it once and it
// costs one round trip a run. Held while its rows are read; it goes back to the
// connection when the holder is destroyed.
class ReusedQuery {
public:
    ReusedQuery(ReusedQuery&& other) noexcept;
    ReusedQuery& operator=(ReusedQuery&&) = delete;
    ReusedQuery(const ReusedQuery&) = delete;
    ~ReusedQuery();
    QSqlQuery& operator*() { return *m_query; }
    QSqlQuery* operator->() { return m_query.get(); }

private:
    friend class Connection;
    // Where the text's statements are kept, found when it was taken (nullptr: not kept yet).
    struct Slot {
        std::vector<std::unique_ptr<QSqlQuery>>* kept = nullptr;
        quint64 drops = 0;  // Connection::m_keptDrops then
    };
    ReusedQuery(Connection* conn, const QString& sql, std::unique_ptr<QSqlQuery> query, quint64 generation, Slot slot)
        : m_conn(conn), m_sql(sql), m_query(std::move(query)), m_generation(generation), m_slot(slot) {}
    Connection* m_conn;
    QString m_sql;
    std::unique_ptr<QSqlQuery> m_query;
    quint64 m_generation;
    Slot m_slot;
};

// The parts of a connection text "Provider=...;Data Source=...;Initial Catalog=...;
// User Id=...;Password=...;". Values holding ';', '"' or outer blanks are written in
// double quotes with inner quotes doubled.
struct ConnectionText {
    DbEngine engine = DbEngine::SQLite;
    QString dataSource;  // SQLite: the database file; PostgreSQL: host[:port]
    QString catalog;     // PostgreSQL database
    QString userId;
    QString password;
    QString schema;  // PostgreSQL schema to work in (search path); empty: the default

    QString toString() const;
    static bool parse(const QString& text, ConnectionText& out, QString* error = nullptr);
};

class ReadSnapshot;
class ReadAtOnce;

// A statement's failure because it met another transaction's change (a deadlock or a
// serialization failure, Dialect::retryableConflict): the transaction is lost.
class DbConflict : public SvError {
public:
    using SvError::SvError;
};

// A statement's failure because another connection held a lock it needed longer than the
// connection waits (Connection::LockTimeout): another workstation is saving the same rows.
// Its description is the Thai text told to the user; the transaction is lost.
class DbLockTimeout : public DbConflict {
public:
    using DbConflict::DbConflict;
    DbLockTimeout(int number, const QString& description, const QString& source, bool moment)
        : DbConflict(number, description, source), m_moment(moment) {}
    // The wait that ran out was the first moment's (Connection::setLockWaitNotice): the wait
    // has been shown, and the work may be tried again with the rest of the connection's wait.
    bool moment() const { return m_moment; }
    // The texts told, by what the user was doing: another workstation is saving the same
    // rows, and nothing was saved, deleted or run. text() is the save's.
    static QString text();
    static QString deleteText();
    static QString runText();
    // A save's, where a run at another window or workstation holds what it saves.
    static QString behindRunText();

private:
    bool m_moment = false;
};

// A statement's failure because the connection's session on the server ended (a server
// restart, a session ended by an administrator, a broken link): whatever the transaction in
// flight did is gone, and the connection is opened again at its next statement. Its
// description is the Thai text told to the user.
class DbConnectionLost : public SvError {
public:
    // `inFlight`: a transaction went with the session (its text is text()).
    DbConnectionLost(int number, const QString& description, const QString& source, bool inFlight = false)
        : SvError(number, description, source), m_inFlight(inFlight) {}
    bool inFlight() const { return m_inFlight; }
    // The texts told: a transaction was in flight (nothing of it saved; deleteText() where
    // it deleted), none was, or the server could not be reached again.
    static QString text();
    static QString deleteText();
    static QString readText();
    static QString unreachableText();
    // The session held the company alone, or names for a run, and the hold went with it: the
    // work that needed it is stopped (told at each statement until its holder gives it up).
    static QString holdText();

private:
    bool m_inFlight;
};

// A statement stopped by its watch (Connection::Watch): the user cancelled the work that
// sent it. Nothing is told for it; the transaction it ran in is lost.
class DbCancelled : public SvError {
public:
    using SvError::SvError;
};

// What the user was doing when a statement failed, for the text that tells it.
enum class DbWork { Save, Delete, Read, Export, Opening, Run };

// A statement's failure because the disk the database is kept on has no room left (an SQLite
// file's folder, a PostgreSQL server's disk: Dialect::fullDiskPlace): nothing of the
// transaction it ran in is saved, and everything saved before stays. Its description is the
// Thai text told to the user, naming the place, and nothing of the engine's words.
class DbDiskFull : public UserFault {
public:
    DbDiskFull(int number, const QString& place, const QString& source)
        : UserFault(number, text(place), source), m_place(place) {}
    // Where room is wanting, as the user is told it ("โฟลเดอร์ /srv/sumvera/data").
    const QString& place() const { return m_place; }
    // The text told: with the work it stopped, what of it did not happen; without, what is
    // told of any work.
    static QString text(const QString& place, std::optional<DbWork> work = std::nullopt);
    // The text told where a connection could not be opened for it.
    static QString openingText(const QString& place);
    // The place of a file's folder.
    static QString folderOf(const QString& file);

private:
    QString m_place;
};

// The Thai text that tells a failure of the database the user can act on (the server's
// session lost, another workstation's lock held past the wait, a change met at the same
// moment), by the work it stopped; empty for any other failure, a fault told as such.
QString toldText(const std::exception& failure, DbWork work);

// A statement's failure because a row with the same key is stored: a unique key of
// `table()` over `columns()`, with the key's values where the engine tells them
// (PostgreSQL; SQLite names the columns only). Both empty where the engine's text was not
// read: the key is unknown.
class DbDuplicateKey : public SvError {
public:
    DbDuplicateKey(int number, const QString& description, const QString& source, Dialect::DuplicateKey key)
        : SvError(number, description, source), m_key(std::move(key)) {}
    const QString& table() const { return m_key.table; }
    // Lower case; empty where the engine's text did not give them.
    const QStringList& columns() const { return m_key.columns; }
    // The stored key's value of `column` (lower case); empty where the engine does not tell it.
    QString value(const QString& column) const { return m_key.values.value(column); }

private:
    Dialect::DuplicateKey m_key;
};

class Connection {
public:
    enum State { adStateClosed = 0, adStateOpen = 1 };
    // Failure number of a database error, as the classic provider reported it.
    static constexpr int kErrorNumber = -2147217900;

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int ConnectionTimeout = 60;  // seconds to wait for the server
    int CommandTimeout = 0;      // no limit
    // Seconds a statement waits for a lock another connection holds (a save behind another
    // workstation's save) before it fails as DbLockTimeout; set before Open.
    int LockTimeout = kDefaultLockTimeout;
    static constexpr int kDefaultLockTimeout = 10;
    int CursorLocation = 3;        // client-side cursors
    bool CreateIfMissing = false;  // SQLite: create the file (createSqliteFile) when it does not exist

    // Opens on a connection text; closes first when open. False on failure, with the
    // reason in lastError() (never containing the password).
    // A session the server ends is found by the statement that meets it, which throws
    // DbConnectionLost (the transaction in flight lost whole: every statement of it throws
    // the same until it is rolled back); the next statement opens it again on the same text,
    // the company marked in use again as it was. It stays open meanwhile (IsOpen).
    bool Open(const QString& connectionText);
    void Close();
    bool IsOpen() const { return m_live || m_lost; }
    int State() const { return IsOpen() ? adStateOpen : adStateClosed; }

    DbEngine engine() const { return m_text.engine; }
    // The text the connection was opened on, password included, for a run's own connection
    // to the same database on another thread (a Qt SQL connection belongs to its thread).
    // Never shown nor logged.
    QString reopenText() const { return m_openText; }
    const Dialect& dialect() const { return dialectFor(m_text.engine); }
    QString lastError() const { return m_lastError; }
    // The engine's own code of the last failed statement ("" when none failed).
    QString lastErrorCode() const { return m_lastErrorCode; }
    // The handle, opened again first when its session was found lost (nothing thrown: a
    // failure is met by what runs on it).
    QSqlDatabase& database();

    // Runs a statement with positional '?' parameters; returns the rows affected.
    // Throws SvError on failure.
    int Execute(const QString& sql, const QVariantList& params = {});
    // Runs statements without parameters in order, several to a round trip where the engine
    // takes a list in one text; when a list fails, its statements run again one by one so
    // the error reported is the failing statement's own. Throws SvError on failure.
    void ExecuteAll(const QStringList& statements);
    // First column of the first row, or a null value when there is no row.
    QVariant Scalar(const QString& sql, const QVariantList& params = {});
    // A statement prepared once and run for many rows (the lines of a document): each
    // run binds its '?' values as Execute does and returns the rows affected. Throw
    // SvError on failure.
    QSqlQuery Prepare(const QString& sql);
    int ExecutePrepared(QSqlQuery& statement, const QVariantList& params);
    // A prepared and executed forward query; throws SvError on failure.
    QSqlQuery Query(const QString& sql, const QVariantList& params = {});
    // The same on a statement kept prepared for the next run of the same text (see
    // ReusedQuery); for texts that differ only by their parameters. Throws SvError.
    ReusedQuery QueryReused(const QString& sql, const QVariantList& params);
    // The next row of a query run on this connection (QSqlQuery::next), false at its end. An
    // engine may report a statement's failure with a later row rather than at its execute (a
    // row lock refused, a serialization failure met on the row): it throws as the execute's
    // failure would, of the same kind (DbConflict, DbLockTimeout, SvError).
    bool fetch(QSqlQuery& q);
    // Reads a query to its end through fetch (every row of a locking read locked); returns the
    // rows read.
    int drain(QSqlQuery& q);
    // Runs `sql` on `q` (a query of this connection's, set up by the caller) as every statement
    // is sent, watched while a Watch is set, and not counted: the next batch of a cursor a
    // counted statement opened. Its failure throws as Query's does (a lost session, a stop by
    // its watch, a lock wait past the limit each told as such).
    void execWatched(QSqlQuery& q, const QString& sql);
    // Runs a read that locks its rows (Dialect::lockRowsClause) and drains it: a failure of
    // its execute or of any fetch throws as Query's does. Returns the rows locked.
    int lockRows(const QString& sql, const QVariantList& params = {});
    // Execute on a kept statement (the rows of postings written document after document);
    // returns the rows affected. A failed change is never run a second time inside a
    // transaction, so the engine's own error is the one reported. Inside a transaction an
    // INSERT, UPDATE or DELETE giving back no rows runs on the engine's own kept road where
    // it has one (as ExecuteInsertKept). Throws SvError.
    int ExecuteReused(const QString& sql, const QVariantList& params);
    // ExecuteReused of a change of the one row its key names (a stored header's UPDATE):
    // false when it changed none (the row is gone), true when it changed one. Throws SvError
    // when it changed more (a key that names several rows) or failed.
    bool ExecuteOnOneRow(const QString& sql, const QVariantList& params);
    // Claims each name until the transaction ends, in one statement in sorted order, so that
    // another connection claiming one of them waits here until this one commits or rolls back
    // (a save claims the numbers its checks are about to find free). Nothing is sent outside a
    // transaction, nor on an engine whose writers take turns (SQLite). While claims are closed
    // (ClaimsClosed) a name not held already is refused with std::logic_error: a claim after
    // a later lock could wait on a save that waits on this one.
    // The names in `shared` are claimed in the same statement shared: other connections
    // claiming one shared go on beside this one, one claiming it alone (or holding it for
    // its session) waits for them and they for it. Such a name is held alone only by a run
    // (LedgerRun), so one held or asked for so is waited for in a statement of its own after
    // the others, and a wait past the limit there is told as behind a run (behindRunText).
    void claim(QStringList names, QStringList shared = {});
    // claim() of `names` and, in the same statement once every one is had, the read `lockSql`
    // (its values `lockParams`), which locks its rows (Dialect::lockRowsClause), where the
    // engine sends both so (Dialect::triedLocksThenSql): the names are tried in their order
    // without waiting, so a wait past the limit there is the rows'. True when all were had and
    // the rows locked; false when none was to be had at once, or one was held elsewhere (those
    // had before it stay claimed): the caller claims the rest and locks the rows as before.
    bool claimThenLock(QStringList names, const QString& lockSql, const QVariantList& lockParams);
    // Holds the names alone for the session, across its transactions, until released: a
    // transaction claiming one of them waits until then. Taken waiting, as a claim is, and
    // before the transaction that relies on them reads anything; a name held already is not
    // taken again. Nothing is sent on an engine whose writers take turns. Throws SvError
    // (DbLockTimeout past the wait), the names had before the failure still held: the
    // holder releases every name it asked for, however its work ends.
    void holdForSession(QStringList names);
    // Gives up those of the names the session holds; the others are left be. Names whose
    // session was lost are given up so too (nothing is sent for them).
    void releaseForSession(QStringList names);
    bool holdsForSession(const QString& name) const { return m_heldForSession.contains(name); }
    // A hold of the session (holdAlone, runLock, holdForSession) went with a session that
    // ended: every statement throws DbConnectionLost (holdText) and nothing is opened again
    // until the holder has given up every hold it had there. Work that needs a hold never
    // goes on without it.
    bool holdLost() const;
    // Whether the engine takes names claimed: a server does; where the writers take turns
    // (SQLite) a write transaction holds every name already, and nothing is sent for them.
    bool claimsNames() const { return !dialect().transactionLockSql(1).isEmpty(); }
    // Whether the open transaction holds the name (claimed on either engine).
    bool holdsClaim(const QString& name) const { return m_claimed.contains(name); }
    // ExecuteReused of an INSERT of rows ("INSERT INTO t (...) VALUES (?, ...), ...") on the
    // engine's own kept road where it has one (Dialect::keptInsert), its values bound there,
    // inside a transaction or not. Throws SvError.
    void ExecuteInsertKept(const QString& sql, const QVariantList& params);

    // The rows of `select` by the engine's own bulk path (Dialect::bulkRead), nullptr where it
    // has none. A failure to start it or of a later row throws as a statement's would (the
    // session lost: DbConnectionLost). Nothing else may run on the connection meanwhile.
    std::unique_ptr<BulkRead> bulkRead(const QString& select, const QVector<BulkRead::Kind>& kinds);
    // Rows into `table`'s columns by the engine's own bulk path (Dialect::bulkLoad), nullptr
    // where it has none (the rows then go by INSERT statements). A failure to start it, of a
    // row or of its end throws as a statement's would where the session was lost
    // (DbConnectionLost, in Thai, the work told by its caller as a read's is); a row the
    // engine refuses throws the engine's SvError. Nothing else may run on the connection
    // meanwhile.
    std::unique_ptr<BulkLoad> bulkLoad(const QString& table, const QStringList& columns);
    // Where a kept read goes back: its text's entry, found once when it was taken.
    struct KeptReadPlace {
        std::unique_ptr<BulkRead>* entry = nullptr;
        quint64 drops = 0;  // the entries as they stood (an entry outlives only what drops none)
    };
    // A bound read's statement kept on the engine's own handle for the next read of the
    // same text (db/BoundRead.h): taken out while a reader holds it, given back after it to
    // the entry `place` names (the text hashed once a read). nullptr when none is kept.
    std::unique_ptr<BulkRead> takeKeptRead(const QString& sql, KeptReadPlace& place);
    // Keeps it unless the connection was closed, or its statements dropped, since
    // `generation` (keptGeneration() when it was taken): in `place` while its entry stands.
    void keepRead(const QString& sql, std::unique_ptr<BulkRead> read, quint64 generation, KeptReadPlace place);
    quint64 keptGeneration() const { return m_generation; }
    // A read on the engine's own handle (db/BoundRead.h) goes as a statement does: before it
    // starts it is refused, or its lost session opened again, as any statement's would be
    // (readyToRead); a failure of its start or of a later row is told as a statement's
    // (readFailed: a lost session in Thai, a busy database as a lock timeout, any other in
    // the engine's words with the read's text).
    void readyToRead(const QString& sql);
    [[noreturn]] void readFailed(const QString& detail, const QString& sql);

    bool TableExists(const QString& name);
    // A view found is remembered until a connection of the program creates, drops or alters
    // anything, or rolls a transaction back; a view not found is asked for again.
    bool ViewExists(const QString& name);
    QStringList PrimaryKey(const QString& table);

    // Transactions nest: the outermost begin starts the transaction, inner ones set a
    // savepoint. Commit and rollback close the innermost level. Throw SvError on failure.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransactionLevel() const { return m_level; }

    // One read-only snapshot of the database for a long read that keeps out no writer of
    // it (another workstation's save goes on meanwhile): read on the snapshot's conn()
    // until it is destroyed. Inside a transaction of this connection, that transaction's
    // reads. Throws SvError on failure.
    std::unique_ptr<ReadSnapshot> readSnapshot();
    // A few reads that belong together (a document's header, its lines and its postings) at
    // one moment of the data until the scope ends: a read of its own where no transaction is
    // open (Dialect::readAtOnceSql); inside one, that transaction's reads, where the rows a
    // store reads of its own document are those it locked. Throws SvError on failure.
    [[nodiscard]] ReadAtOnce readAtOnce();

    // The expression of a version stamp in a write of the open transaction
    // (Dialect::versionStampSql): a value no write of the company took before, larger than
    // every version stored (the counter is kept at least there: versionStampAtLeastSql). Takes
    // it first where the engine needs (once a transaction; again after a rollback below the
    // level it was taken at). Throws std::logic_error outside a transaction, SvError on failure.
    QString versionStamp();

    // Marks the database in use by a workstation until the connection closes
    // (db/CompanyUse.h). False with the reason in lastError() while a deletion or a
    // restore holds the database alone.
    bool markInUse(const QString& workstation);
    bool isMarkedInUse() const { return m_mark != nullptr; }
    // The other workstations that have the database marked now, as their marks name them
    // ("PC1 (alice ADMIN)"); empty where that cannot be told.
    QStringList workstationsInUse();
    // Holds the database alone for a workstation (empty: this one) until the hold is
    // destroyed; nullptr when other workstations have it marked, their names in *users
    // (this connection's own mark does not count), or at once when another hold keeps it,
    // its workstation in *users. Throws SvError when it cannot be told.
    std::unique_ptr<UseMark> holdAlone(QStringList* users, const QString& workstation = QString());
    // The lock of a batch run (Dialect::runLock); nullptr while another connection, or
    // this one, holds it in a mode that excludes this one. Taken before the run's
    // transaction begins. Throws SvError when it cannot be told.
    std::unique_ptr<UseMark> runLock(const QString& name, RunLockMode mode = RunLockMode::Alone);
    // A long forward read is open on the connection (a report reading its rows as it
    // prints them). On PostgreSQL any other statement would end that read, so work that
    // can wait, such as reading lists in idle time, waits until it is over.
    void beginLongRead() { ++m_longReads; }
    void endLongRead() { m_longReads = qMax(0, m_longReads - 1); }
    bool longReadOpen() const { return m_longReads > 0; }
    // Waits at most ms for a lock another connection holds; 0 brings back the wait it was
    // opened with (LockTimeout). Throws SvError on failure.
    void setLockTimeout(int ms);
    // How long it waits for another connection's lock now, in ms.
    int lockWaitMs() const { return m_lockWaitMs; }
    // While set, a transaction begun on this connection waits at first only a moment
    // (lockWaitMomentMs) for another connection's lock; when that runs out, `noticed` is
    // called once, on this thread (the window shows the wait), and the wait goes on to the
    // connection's limit: at the BEGIN itself on SQLite, where its writers take turns; on
    // PostgreSQL the statement fails as DbLockTimeout::moment() and the caller runs its
    // transaction again (the rest of the wait in force for it). Nothing is sent for it on
    // SQLite, one setting per transaction on PostgreSQL. Empty: none.
    void setLockWaitNotice(std::function<void()> noticed);
    // The wait a statement sent outside any transaction, as its own, sets itself
    // (Dialect::statementLockWaitSql) while a wait notice is set, for as long as it lives: the
    // moment until the wait was noticed, then the rest of the connection's limit, so that such
    // a statement waits as a transaction begun here does; ms() 0 without a notice or inside a
    // transaction (the wait in force holds). A lock not had in the moment is told as the
    // moment's (DbLockTimeout::moment()), and the caller sends the statement again.
    class OwnWait {
    public:
        explicit OwnWait(Connection& conn);
        ~OwnWait();
        OwnWait(const OwnWait&) = delete;
        OwnWait& operator=(const OwnWait&) = delete;
        int ms() const { return m_ms; }

    private:
        Connection& m_conn;
        int m_ms = 0;
    };
    // While it lives, every statement sent on the connection is watched: once it has run a
    // moment, `watch` is called on this thread about every 50 ms until it ends (a window
    // shows its wait, or its meter and cancel, meanwhile), while the statement runs on a
    // thread kept for such sends (on SQLite too: a sort of every row before the first is one
    // step of the engine's that calls back nothing). A false from `watch` stops the statement
    // (Dialect::sendWatched), which then throws DbCancelled. Meanwhile a statement sent from
    // inside `watch` (work an event started) is refused with SvError. Watches nest; the
    // innermost is in force.
    // `InWaits`: a watch that only shows a wait is called where the engine calls back from
    // inside its own wait for a lock (SQLite), no statement sent on a thread aside; on
    // PostgreSQL, whose reads wait only on a lock held on a whole table (LOCK TABLE, a
    // restore's TRUNCATE), the statement runs aside and the watch is called once it has run
    // lockWaitMomentMs, as long as a write waits before its wait is shown.
    enum class Reach { Everything, InWaits };
    class Watch {
    public:
        // `waited`, when given, is called after each statement whose watch was called.
        Watch(Connection& conn, std::function<bool()> watch, Reach reach = Reach::Everything,
              std::function<void()> waited = {});
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        Connection& m_conn;
        std::function<bool()> m_watch;
        std::function<void()> m_waited;
        Reach m_reach;
        const Watch* m_outer;
        friend class Connection;
    };
    static constexpr int kLockWaitMomentMs = 100;
    // PostgreSQL's moment is longer than the server's look for a deadlock (deadlock_timeout,
    // a second unless set), so that a deadlock is found and told as such before the wait is.
    static constexpr int kPgLockWaitMomentMs = 1100;
    int lockWaitMomentMs() const { return engine() == DbEngine::PostgreSQL ? kPgLockWaitMomentMs : kLockWaitMomentMs; }

    // The statements sent so far (tests and benchmarks count what a piece of work sends).
    StatementCounts statementCounts() const { return m_counts; }
    // From now on each statement run is also written to *out, its text with a leading
    // "prepare: " when it is prepared; nullptr stops it.
    void traceStatements(QStringList* out) { m_trace = out; }
    // A read on the engine's own handle, written to the trace (not counted: it is no
    // statement of the driver's).
    void traceRead(const QString& sql) {
        if (m_trace) m_trace->append(QStringLiteral("read: ") + sql);
    }

private:
    void counted(const QString& sql, bool prepare);
    // A text that creates, drops or alters something: the views found are asked for again.
    void noteStructure(const QString& sql);
    QSqlQuery prepare(const QString& sql, const QVariantList& params);
    void prepareOn(QSqlQuery& q, const QString& sql);
    void bind(QSqlQuery& q, const QVariantList& params) const;
    [[noreturn]] void fail(const QString& what, const QString& detail, const QString& sql = QString());
    // A query's rows ended by a failure (fetch, nextRow): thrown as the statement's would be.
    [[noreturn]] void rowsFailed(const QSqlError& e, const QString& sql);
    friend class ToldBulkRead;
    friend class ToldBulkLoad;
    // A failure of a bulk read or load (`what` it sent): thrown as a statement's where its
    // session was lost or its disk is full; else the caller throws it as it came.
    void bulkFailed(const SvError& e, const QString& what);
    // Whether the failure met ended the session.
    bool lostBy(const QSqlError& e);
    // Whether the session has ended (a failure of the engine's own handle met).
    bool sessionGone();
    friend bool nextRow(QSqlQuery& q);
    friend bool nextRowOrCut(QSqlQuery& q, QString* cut);
    // Before a statement is sent: refused when closed; a session found lost opened again,
    // unless a transaction of it is still open (DbConnectionLost).
    void ready(const QString& sql = QString());
    // The session ended without Close: what lived in it is dropped, the levels open stay
    // until they are rolled back.
    void lose();
    // Sends one statement (the driver's exec or prepare), watched while a Watch is set.
    template <class Send>
    bool sent(Send&& send) {
        return m_watch && !m_sending ? sendWatched(std::function<bool()>(std::forward<Send>(send))) : send();
    }
    bool sendWatched(const std::function<bool()>& send);
    const Watch* m_watch = nullptr;
    bool m_sending = false;  // a watched statement is on its way
    bool m_stopped = false;  // its watch stopped the last one
    static constexpr int kWatchMomentMs = 50;
    bool live() const { return m_live && m_db.isOpen(); }
    bool m_beginning = false;  // the outermost BEGIN is sent: a loss there loses the transaction
    std::unique_ptr<QSqlQuery> newStatement(const QString& sql);
    // `slot` takes where the text's statements are kept, for the give back.
    std::unique_ptr<QSqlQuery> runKept(const QString& sql, const QVariantList& params, ReusedQuery::Slot& slot);
    bool run(QSqlQuery& q, const QVariantList& params);
    friend class ReusedQuery;
    friend bool uf_open_connection(Connection& conn, const QString& groupId);
    void giveBack(const QString& sql, std::unique_ptr<QSqlQuery> query, quint64 generation,
                  ReusedQuery::Slot slot = {});
    // Freeing a prepared statement sends a statement, which a transaction a failure ended
    // (PostgreSQL) refuses: a statement given up then is set aside until the transaction or
    // its savepoint is rolled back or ends, and freed there.
    void setAside(std::unique_ptr<QSqlQuery> query);
    void setAside(QSqlQuery& query);
    void dropKept();
    void freeSetAside();

    QString m_name;
    QSqlDatabase m_db;
    ConnectionText m_text;
    QString m_openText;
    QString m_lastError;
    QString m_lastErrorCode;
    bool m_live = false;  // opened, and not closed nor found lost since
    bool m_lost = false;  // its session ended without Close: opened again at the next statement
    QString m_markedAs;   // the workstation markInUse marked it for
    int m_openedLockTimeout = kDefaultLockTimeout;
    int m_lockWaitMs = kDefaultLockTimeout * 1000;  // the wait in force
    std::function<void()> m_waitNotice;
    bool m_waitNoticed = false;    // told since it was set
    bool m_momentInForce = false;  // PostgreSQL: the open transaction waits a moment only
    void beginWaitingAMoment();
    // BEGIN IMMEDIATE in the file's queue of writers (SQLite).
    void beginImmediate();
    std::unique_ptr<UseMark> m_mark;
    // Run locks this connection holds: -1 alone, else the number of shared holders. A
    // PostgreSQL session never refuses itself, so the connection refuses for it.
    std::shared_ptr<QHash<QString, int>> m_runLocks = std::make_shared<QHash<QString, int>>();
    // The holds alive (holdAlone's, runLock's) of the session, and of the session lost with
    // holds alive, until they are given up; the names held for a session lost.
    struct Holds {
        int alive = 0;
    };
    std::shared_ptr<Holds> m_holds = std::make_shared<Holds>();
    std::shared_ptr<Holds> m_holdsLost;
    QSet<QString> m_namesLost;
    std::unique_ptr<UseMark> counted(std::unique_ptr<UseMark> hold);
    friend class CountedHold;
    int m_level = 0;
    // The names claimed in the open transaction, with the level each was claimed at.
    QHash<QString, int> m_claimed;
    QSet<QString> m_heldForSession;  // holdForSession's names
    int m_claimsClosed = 0;          // ClaimsClosed guards open
    friend class ClaimsClosed;
    int m_stampLevel = 0;  // the level the transaction's version stamp was taken at; 0: none
    void claimsLeftAbove(int level);
    int m_longReads = 0;
    // Statements kept prepared, by text; a new generation drops those given out before.
    // A text's entry stays where it is until they are all dropped (m_keptDrops counts the
    // drops), so a statement given back goes to the entry it was taken from without a look-up.
    std::unordered_map<QString, std::vector<std::unique_ptr<QSqlQuery>>> m_reusable;
    quint64 m_keptDrops = 0;
    std::vector<std::unique_ptr<QSqlQuery>> m_setAside;
    bool m_failedInTransaction = false;  // a statement failed since the transaction or savepoint began
    // The change on the engine's own kept road, the rows it changed; none where the engine
    // keeps none. Throws SvError as a statement's failure.
    std::optional<int> keptChange(const QString& sql, const QVariantList& params);
    // INSERT texts kept on the engine's own handle (ExecuteInsertKept); none where the
    // engine has no such road (nullptr kept).
    std::unordered_map<QString, std::unique_ptr<BulkLoad>> m_keptInserts;
    // Bound reads kept on the engine's own handle (takeKeptRead), by text.
    std::unordered_map<QString, std::unique_ptr<BulkRead>> m_keptReads;
    quint64 m_keptReadDrops = 0;  // counts the times its entries went (clearKeptReads)
    // The same entries by where their texts' characters lie: an entry's key shares them with
    // the text it was kept for and holds them while it stands, so a text whose characters lie
    // there, of the key's length, is the key, found with no hash made of it.
    struct KeptReadByPlace {
        const QString* text = nullptr;
        std::unique_ptr<BulkRead>* entry = nullptr;
    };
    std::unordered_map<const QChar*, KeptReadByPlace> m_keptReadsByPlace;
    void clearKeptReads();
    quint64 m_generation = 0;
    QSet<QString> m_viewsFound;  // lower-case names
    quint64 m_viewsFoundAt = 0;  // the program's structure generation they were found in
    StatementCounts m_counts;
    QStringList* m_trace = nullptr;
};

// Closes the connection's claims while it lives: a save has claimed everything it names and
// takes row locks from here on.
class ClaimsClosed {
public:
    explicit ClaimsClosed(Connection& conn) : m_conn(conn) { ++m_conn.m_claimsClosed; }
    ~ClaimsClosed() { --m_conn.m_claimsClosed; }
    ClaimsClosed(const ClaimsClosed&) = delete;
    ClaimsClosed& operator=(const ClaimsClosed&) = delete;

private:
    Connection& m_conn;
};

// Scope of one transaction: rolls back on leaving unless commit() was called.
// A read of one snapshot (Connection::readSnapshot): a read-only transaction of the
// connection, or, where a read would keep writers out, a copy of the database taken at
// once on a connection of its own, removed with the snapshot.
class ReadSnapshot {
public:
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;
    Connection& conn() { return m_copy ? *m_copy : m_conn; }

private:
    friend class Connection;
    explicit ReadSnapshot(Connection& conn) : m_conn(conn) {}
    Connection& m_conn;
    bool m_begun = false;
    std::unique_ptr<Connection> m_copy;
    QString m_folder;
};

// The reads of one moment (Connection::readAtOnce); the read it began ends with it.
class ReadAtOnce {
public:
    ReadAtOnce(ReadAtOnce&& other) noexcept : m_conn(other.m_conn), m_begun(other.m_begun) { other.m_begun = false; }
    ReadAtOnce& operator=(ReadAtOnce&&) = delete;
    ReadAtOnce(const ReadAtOnce&) = delete;
    ~ReadAtOnce();

private:
    friend class Connection;
    ReadAtOnce(Connection& conn, bool begun) : m_conn(conn), m_begun(begun) {}
    Connection& m_conn;
    bool m_begun;
};

class Transaction {
public:
    explicit Transaction(Connection& conn) : m_conn(conn) { m_conn.BeginTrans(); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_conn;
    bool m_done = false;
};

// The one shared connection of the program, opened at log-in.
Connection& gobjConnection();

// Creates a new, empty SQLite file, never over one that is there: its owner's and group's
// alone (sharedRights: 0660, or 0600 under a umask that leaves the group nothing), so that
// workstations of one group share a company folder and nobody else reads the books. SQLite gives the file's
// -journal, -wal and -shm the same rights. False with the system's reason in *error.
bool createSqliteFile(const QString& path, QString* error);

// Connection text of a data group (a section of the data-group file).
QString uf_getconstring(const QString& iniPath, const QString& groupId);
// Opens the connection on a data group of gs_configpath; false on failure (no message).
bool uf_open_connection(Connection& conn, const QString& groupId);
// Structure version of the database on the shared connection; empty on any failure.
QString uf_get_dbversion();
QString uf_get_dbversion(Connection& conn);
// A value with every single quote doubled, for a quoted SQL literal.
QString uf_get_sqltext(const QString& text);
