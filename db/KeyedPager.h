#pragma once
// The rows of a query in a total order, as a grid shows them: a column's sort key, then the key
// fields (which tell the rows apart). One rule holds every part:
//
// - The rows held are the rows in sight and a screenful on each side: one statement's rows, read
//   from an anchor (a held row's keys, a mark, the first or the last row) backwards and forwards
//   as far as the sight needs, an index range each way. A read never joins rows read at another
//   moment: it replaces the rows held.
// - Before held rows are shown again after the user's step, a look at the company's changes
//   (Dialect::changeCounter, a counter of the engine's) tells whether another workstation changed
//   it since they were read; when it did, the sight is read again from its anchor.
// - The marks (every kMarkRows-th row's keys and its place), the count and the place of the rows in
//   sight are laid in idle time, a bounded step a turn (walkStep); after a change they are laid
//   again from the first mark, the marks held standing for theirs until then. Once laid, the grid
//   holds the count's rows and every row stands at its place in the order.
// - A place not known yet (the last rows read before the count, a row found past the marks laid)
//   is the least the rows can have: the sight floats there until the walk sets it at its place.
//
// Widget-free: the owner (a model) hears of rows put in, taken out and read again through a
// Listener, and runs walkStep in its idle time when told there is work.
//
// By job: the sight and the grid's rows (KeyedPager.cpp), the statements of the order
// (KeyedPagerRanges.cpp), the walk (KeyedPagerWalk.cpp, its marks a KeyedMarks), finds
// (KeyedPagerFind.cpp). The groups of an order read a group at a time are a KeyedGroups; every
// comparison of two sort keys is the engine's (KeyedTextOrder).
#include "core/SqlCondition.h"
#include "db/KeyedGroups.h"
#include "db/KeyedMarks.h"
#include "db/KeyedTextOrder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <exception>
#include <functional>
#include <memory>

class Connection;
class DbConnectionLost;
class Dialect;

class KeyedPager {
public:
    using Row = QVector<QVariant>;

    // Rows from one mark of the order to the next.
    static constexpr int kMarkRows = 1000;

    // What the owner hears of the rows: each insert or remove comes as a pair around the change,
    // as a model announces it.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void rowsToInsert(int first, int last) = 0;
        virtual void rowsInserted() = 0;
        virtual void rowsToRemove(int first, int last) = 0;
        virtual void rowsRemoved() = 0;
        // The rows now hold others (read again).
        virtual void rowsReadAgain(int first, int last) = 0;
        // A read failed; said once until the next query. A lost session is said once until a read
        // succeeds again: the rows it could not read stay unread, and reads wait until the owner
        // lets them go on (resumeReads), the walk until a read or a find succeeds.
        virtual void pageFailed(const std::exception& failure) = 0;
        virtual void readsWait() = 0;
        // Every row is placed: the count (told again when it is laid anew).
        virtual void countKnown(int count) = 0;
        // There is work for idle time.
        virtual void walkPending() = 0;
    };

    // The rows of the base in groups, each group a query of the base's columns. A group of one
    // text in the sorted column (oneText) is read in the order of the key fields alone.
    using Group = KeyedGroup;

    // The sorted query: the text without its order and the values of its marks, the sort column's
    // key and the key fields (expressions on sv_sort), the direction. With groups every read goes a
    // group at a time, so that no statement sorts a whole group of one text.
    struct Order {
        QString base;
        QVariantList values;
        int column = -1;        // the sorted column among the fields
        QString sortKey;        // the column's sort key, on sv_sort
        QString valueKey;       // the sort key of a value bound in a mark's place (none: a text's)
        QStringList keys;       // the key fields, on sv_sort
        QStringList keyFields;  // their names among the fields
        bool ascending = true;
        QVector<Group> groups;
        // An index gives the rows in this order. Without one every read sorts the rows: no mark is
        // laid (each would be such a sort), the rows are counted once instead.
        bool indexed = true;
    };

    // The first rows read: the fields and their rows, the record that typed them.
    struct FirstPage {
        QStringList fields;
        QSqlRecord record;
        QVector<Row> rows;  // without their sort keys
    };

    // pageRows: the rows a read brings where rows are read on (a find row by row, a view asking
    // row after row); firstRows: the rows of the first read, and of a sight (what a view shows and
    // a screenful more; the page's when 0).
    KeyedPager(Connection& conn, Order order, Listener& listener, int pageRows, int firstRows = 0);
    ~KeyedPager();

    // The first rows and one more, which tells whether there are more; throws SvError (the key
    // fields not among the fields too).
    FirstPage readFirstPage();
    // The first rows become the grid's (after readFirstPage). knownCount: the rows of the same query
    // counted before in another order at the same state of the company (-1: none).
    void start(int knownCount = -1);
    // Keys that hold a null or repeat among the first rows: the rows are read by their places.
    void checkFirstPage();
    // Reads go on after a lost session held them (Listener::readsWait).
    void resumeReads() { m_readsHeld = false; }
    // The statements kept for the walk let go.
    void releaseStatements();

    // The grid's rows.
    int size() const { return m_size; }
    // The row is held (read with the rows in sight).
    bool isRead(int row) const { return row >= m_top && row < m_top + int(m_sight.size()); }
    // The row, the rows around it read first where it is not held; an empty row past the rows.
    const Row& rowAt(int row);
    // How rows come to be shown: held rows as they are (Held); painted, after a look at the company's
    // changes where the engine counts them (Painted); after a step of the user's, after that look,
    // or read again where the engine counts none (Stepped).
    enum class Shown { Held, Painted, Stepped };
    // The rows [from, to) are shown: read in one statement unless they are held as the company
    // stands.
    void showRows(int from, int to, Shown shown);
    // The row exists (rows laid by the walk as far as needed) and is held; false past the rows.
    bool ensureRow(int row);
    // The count's rows made: every mark laid and the rows counted.
    void finishWalk();
    // The last rows of the order read from its end (Ctrl+End), before the count too: at their
    // places where they are known, else floating past the rows placed.
    void readEnd(int rows);

    // ---- idle time ----
    // A step of idle work: a look at the company's changes, a mark laid, the count, the rows in
    // sight set at their places; false once no work is left. publishRows: the grid's rows made at
    // most so many more at a time (the view's work grows with the rows put in at once).
    bool walkStep(int publishRows = -1);
    bool hasIdleWork() const { return !m_walkHeld && (!isLaid() || m_check); }
    // The rows are counted at the company's state seen last.
    bool isCountKnown() const { return m_count >= 0 && !m_changed && !m_takenOver; }
    // The rows counted (laid last); -1 before the first count.
    int count() const { return m_count; }
    // The grid at its last row may have more: rows placed not made rows yet, or not placed yet.
    bool canShowMore() const;
    // The view asks for more rows: a step of the walk, its rows made.
    void fetchMore();
    // The company's state seen last (a value of Dialect::changeCounter).
    const QVariant& seen() const { return m_seen; }

    // ---- finds ----
    // The first row from `from` on whose value in the column meets the test, row by row from the
    // top; -1 when none does.
    int findRow(int col, const std::function<bool(const QVariant&)>& test, int from);
    // The first row in the order whose sort key starts with `text` (with `anywhere`: holds it),
    // asked of the database, read with the rows of its sight; -1 when none does.
    int findText(const QString& text, bool anywhere);

    // The values of the key fields of a held row; empty for another.
    QVariantList keysOf(int row) const;
    // The held row of these keys; -1 when none is.
    int rowWithKeys(const QVariantList& keys) const;

    const Order& order() const { return m_order; }

    // Every row of the base in the order.
    static QString sortedSelect(const Order& order);
    // SELECT COUNT(*) of the rows of a SELECT.
    static QString countOf(const Dialect& dialect, const QString& select);
    // A name as a quoted identifier.
    static QString quotedName(QString name);
    // Reads up to `count` rows of the query into rows; false once it has ended (ended) or stopped
    // with an error (error).
    static bool readInto(QSqlQuery& q, QVector<Row>& rows, int count, bool& ended, QString& error);
    // Up to count rows of a short query; throws SvError when they cannot be read.
    static QVector<Row> readPage(QSqlQuery& q, int count);

private:
    using Mark = KeyedMark;
    // A condition's text, its values added to the list; by groups made once for each group.
    using Where = std::function<QString(const QVariant& arm, QVariantList& values)>;

    // Where a read starts: the first row, the last, or a row's keys (a held row's, a mark's, a row
    // found), passing over `skip` rows going down from it.
    struct Anchor {
        enum Kind { First, Last, Keys } kind = First;
        QVariant sortKey;
        QVariantList keys;
        int skip = 0;
        static Anchor first(int skip = 0) { return {First, {}, {}, skip}; }
        static Anchor last() { return {Last, {}, {}, 0}; }
        static Anchor of(QVariant sortKey, QVariantList keys, int skip = 0) {
            return {Keys, std::move(sortKey), std::move(keys), skip};
        }
    };
    // The rows a statement read around its anchor, each with its sort key last: `before` of them
    // before it, the rest from it on; whether they reach the first row of the order and its last.
    struct Read {
        QVector<Row> rows;
        int before = 0;
        bool starts = false, ends = false;
    };
    // The same count stopped after `cap` rows: exact, or the least the count can be.
    struct BoundedCount {
        int rows = 0;
        bool exact = true;
    };

    // ---- the sight and the grid's rows (KeyedPager.cpp) ----
    // Up to `up` rows before the anchor and `down` from it (the anchor's row first), one statement.
    Read readAround(const Anchor& anchor, int up, int down);
    // The rows read become the sight, their first at grid row `top` (floating: the least place it
    // can have); where they reach an end of the order the grid's rows end there.
    void lay(Read read, int top, bool floats);
    // The anchor a read of the rows [from, to) starts from, and the grid row of the anchor's row.
    Anchor anchorFor(int from, int to, int& at) const;
    // The rows [from, to) and a screenful on each side read as the sight.
    void readSight(int from, int to);
    // Rows read from a held row, their first at grid row `top`, are not those held there.
    bool differs(const Read& read, int top) const;
    // The company changed since it was last looked at (told then as a change); noteSeen: the value of
    // Dialect::changeCounter a statement read.
    bool look();
    bool noteSeen(const QVariant& now);
    void changeSeen();
    // A held row's sort key and keys, as an anchor.
    Anchor heldAnchor(int row) const;
    // The rows read tell that the key fields cannot tell rows apart (a null, two alike): the rows
    // are read by their places from then on.
    bool keysUnfit(const QVector<Row>& rows) const;
    void readByPlace();
    // Rows put in at `at` (by > 0) or taken out from it (by < 0); withSight, the rows held below
    // them move with them (else they stand where they are laid).
    void moveRows(int at, int by, bool withSight = false);
    // The grid's rows become n, put in or taken out past the sight.
    void resize(int n);
    // The sight goes to grid row `top`, the rows above it put in or taken out.
    void moveSight(int top);
    void reportFailure(const std::exception& failure);
    // A read or a find succeeded: a lost session is told again, and a walk it held goes on.
    void readSucceeded();
    // The values of the record source's marks, then those of the clauses that follow it.
    QVariantList withBase(const QVariantList& values = {}) const { return m_order.values + values; }
    QString countOf(const QString& select) const;
    QVariantList rowKeys(const Row& row) const;
    // Two rows of the same sort key and keys.
    bool alike(const Row& a, const Row& b) const;

    // ---- the statements of the order (KeyedPagerRanges.cpp) ----
    QString pagedOrder(bool forward, bool scan = false) const;
    // Up to `limit` rows past `offset` (none: -1) of the rows that meet the condition, in the order
    // (forward) or against it, each with its sort key last (or, walk, the sort key and the key
    // fields alone). By groups, one arm a group read in its own order, the arms merged.
    SqlCondition rowsSelect(bool walk, const Where& where, bool forward, int limit, int offset = -1,
                            bool scan = false) const;
    // The rows on one side of the anchor's keys in the order, its own row too (inclusive), up to
    // `limit` past `offset`: each an index range (SQLite: its ties, then the sort keys past it).
    SqlCondition sideSelect(bool walk, const Anchor& anchor, bool forward, bool inclusive, int limit,
                            int offset = -1) const;
    // Rows of a greater sort key in the order (forward), or of a lesser one.
    QString keyBeyond(const QVariant& arm, bool forward, QVariantList& values, const QVariant& sortKey) const;
    // Rows of the same sort key past the keys (forward), or before them.
    QString tiesBeyond(const QVariant& arm, bool forward, QVariantList& values, const QVariant& sortKey,
                       const QVariantList& keys, bool inclusive = false) const;
    // Rows past (forward) or before the anchor in the order; inclusive: its own row too.
    QString beyond(const QVariant& arm, bool forward, QVariantList& values, const QVariant& sortKey,
                   const QVariantList& keys, bool inclusive = false) const;
    // (sort key, key fields) past or before the anchor as one row value: one range of the index
    // on the server.
    QString keyRange(bool forward, QVariantList& values, const QVariant& sortKey, const QVariantList& keys,
                     bool inclusive = false) const;
    // The rows meeting each condition, added up.
    int countWhere(const QVector<Where>& parts) const;
    // The rows from the mark (from the first row without one) up to the row of the sort key and
    // keys, counted up to `cap` (by groups: of them all).
    BoundedCount countBefore(const Mark* mark, const QVariant& sortKey, const QVariantList& keys, int cap) const;
    // The ranges of the index that hold those rows.
    QVector<SqlCondition> rangesBefore(const Mark* mark, const QVariant& sortKey, const QVariantList& keys) const;
    // A count of each range stopped after `cap` rows, as expressions; their values into `values`.
    QStringList boundedCounts(const QVector<SqlCondition>& ranges, int cap, QVariantList& values) const;
    static BoundedCount boundedCount(const QSqlQuery& q, int from, int parts, int cap);
    // The first value of a statement whose text comes again with other values, kept prepared.
    QVariant scalarKept(const QString& sql, const QVariantList& values) const;
    // Every row of the base (by groups each group counted apart).
    int countAll() const;

    // ---- the walk (KeyedPagerWalk.cpp) ----
    // The next mark laid (or, past the last one, the rows counted); false once the count is known.
    bool markStep();
    // The rows placed by the marks laid: the grid holds at least these.
    int placedRows() const;
    // The grid's rows made as the walk has placed them, so many more at most.
    void publish(int atMost);
    // The place of a row read (its sort key last), near the place `near`: counted from a mark laid
    // before it, up to a bound where `bounded`; false where it lies further than the count reaches
    // (`place` the least it can be).
    bool placeOf(const Row& row, int near, int& place, bool bounded = true);
    // A floating sight that a mark laid now passes, or the walk's end, set at its place.
    void placeFloating();
    // The count laid: the rows in sight read again at their places, the grid's rows the count's.
    void settle();
    // Where the engine keeps no counter of its changes: the rows between the marks around the sight
    // counted again, a change seen where they differ from the marks' places.
    void checkSight();
    // The walk's statements fail: told, the walk held until a read succeeds (a lost session), or
    // the rows as far as placed taken as the count.
    void walkFailed(const std::exception& failure);
    // Every mark, the count and the rows in sight are laid at the company's state seen last.
    bool isLaid() const { return m_walked && !m_changed && !m_floats && m_size == m_count; }

    // ---- finds (KeyedPagerFind.cpp) ----
    // The condition of the rows whose sort key starts with the text's (holds it); with the key of a
    // group of one text, that of its rows, tested once for them all.
    QString findCondition(const QString& lowered, bool anywhere, QVariantList& values,
                          const QVariant& groupKey = QVariant()) const;
    // The text's sort key, as the engine makes it; withMark, the marks laid before the text in the
    // order too.
    QString loweredText(const QString& text, bool withMark, int& marksBefore) const;
    // The statement of the first row in the order meeting the find, as sv_found.
    SqlCondition foundSelect(const QString& lowered, bool anywhere) const;
    // The row found and the rows of its sight in one statement (Read.before rows before it), and
    // the count of the rows before it from the mark before the text, up to a mark's stretch (past:
    // past the marks laid, its place left to idle time). By groups, the row found, then its sight.
    Read readFound(const QString& lowered, bool anywhere, int marksBefore, BoundedCount& place, int& from, bool& past);
    // A find where the keys cannot tell rows apart (read by their places).
    int findByPlace(const QString& text, bool anywhere);

    // The order and its parts.
    Connection& m_conn;
    KeyedTextOrder m_textOrder;  // every comparison of two sort keys, made by the engine
    Order m_order;               // by groups: its base the groups together, its values theirs
    KeyedGroups m_groups;
    Listener& m_listener;
    int m_batch = 200;      // the rows a read on brings
    int m_firstRead = 200;  // the rows of the first read and of a sight
    QStringList m_fields;
    QVector<int> m_keyCols;
    QVector<Row> m_first;  // the first rows read, their sort keys last, until start

    // The sight: one read's rows, each with its sort key last, the first at grid row m_top; floating,
    // m_top the least place it can have.
    QVector<Row> m_sight;
    int m_top = 0;
    bool m_floats = false;
    bool m_atStart = false;     // its first row is the order's first
    bool m_atEnd = false;       // its last row is the order's last
    bool m_sightStale = false;  // the company changed since it was read
    int m_size = 0;             // the grid's rows
    bool m_byPlace = false;     // keys that cannot tell the rows apart: read by their places

    // The company's state: the look's statement's value seen last; a change seen since the count.
    QVariant m_seen;
    bool m_changed = false;

    // The walk: the marks (those before m_fresh laid at the state seen last), the count.
    KeyedMarks m_marks;
    int m_fresh = 0;
    bool m_walked = false;  // the marks reach the end: the rows counted at the state seen last
    int m_count = -1;
    bool m_takenOver = false;  // the count is one made in another order, till the walk lays its own
    int m_told = -1;           // the count told
    std::unique_ptr<QSqlQuery> m_walkStatement;

    bool m_failed = false;     // a read failed (told once)
    bool m_lostTold = false;   // a lost session was told, and no read has succeeded since
    bool m_readsHeld = false;  // reads wait (a lost session)
    bool m_moving = false;     // the grid's rows move: reads wait
    bool m_check = false;      // the sight's stretch is to be counted again (checkSight)
    bool m_walkHeld = false;   // the walk waits (a lost session)
};
