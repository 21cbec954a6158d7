#pragma once
// The rows of a query sorted by a text column, read a page at a time as they are shown or
// moved to, by key from a neighbouring row or from a mark (WHERE key >= ? ORDER BY key
// LIMIT n OFFSET k). The rows are told apart by key fields; the order is the case-blind
// sort key of the dialect, then the key fields, so an index on that key serves every page.
//
// A mark is every thousandth row of the order with its place. In idle time (walkStep) every
// mark is laid, one bounded skip on the index a mark (a few marks a statement where the engine
// joins laterally), the last one giving the count: no step grows with the list, as one count
// of every row would. A sort of rows counted before in
// another order takes their count over instead, and counts again only when an action needs
// the end. A find places a row among the first rows read
// where it is, and any other by one count on the index from the nearest mark before it within
// the marks laid. Past them the count stops after a bounded number of rows: a row nearer than
// that is placed exactly; a row further down floats: it is shown at the least place it can
// have, with the rows after it read by key from it and those before it read by key backwards
// as they are shown, and once a mark is laid past it or (the rows counted) in idle time rows
// are inserted before it so that it stands at its exact place. A find reads what the grid shows
// of its row at the top of its sight, the row and a first read after it (at the end of the order
// the rows above it that the sight shows), and lays them over the rows held there (found by
// their keys): another workstation's rows added or deleted since those were read are shown as
// the order has them now, none twice.
//
// Widget-free: the owner (a model) is told of rows inserted, removed and read again through
// a Listener, and runs walkStep in its idle time when told there is work.
//
// By job: the keyed pages (KeyedPager.cpp), the statements of the order's ranges and counts
// (KeyedPagerRanges.cpp), the walk and the count (KeyedPagerWalk.cpp, its marks a KeyedMarks),
// finds (KeyedPagerFind.cpp), the end and a floating part (KeyedPagerEnd.cpp); the groups of
// an order read a group at a time are a KeyedGroups, each statement naming its group; every
// comparison of two sort keys is the engine's (KeyedTextOrder).
#include "core/SqlCondition.h"
#include "db/KeyedGroups.h"
#include "db/KeyedMarks.h"
#include "db/KeyedTextOrder.h"
#include "db/RowBlocks.h"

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

    // Rows from one mark of a sorted list to the next.
    static constexpr int kMarkRows = 1000;
    // Marks a step lays in one statement where the engine joins laterally: each statement
    // costs a round trip and its start on the server, where the index walked costs less; two,
    // so that the statement (a step of idle time, which a key typed may wait for) stays near
    // the time of one mark's statement and the count on a short list.
    static constexpr int kMarksPerStep = 2;
    // Marks laid one a statement before the steps go by chains (a list of fewer rows than
    // these marks place never plans a chain).
    static constexpr int kMarksBeforeChains = 16;

    // What the owner hears of the rows: each insert or remove comes as a pair around the
    // change, as a model announces it.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void rowsToInsert(int first, int last) = 0;
        virtual void rowsInserted() = 0;
        virtual void rowsToRemove(int first, int last) = 0;
        virtual void rowsRemoved() = 0;
        // Rows already shown are read again as they are next shown.
        virtual void rowsReadAgain(int first, int last) = 0;
        // A page or the walk could not be read; said once until the next query. A lost session
        // is said once until a read succeeds again: the rows it could not read stay unread, and
        // reads wait until the owner lets them go on (resumeReads), the walk until a read or a
        // find succeeds.
        virtual void pageFailed(const std::exception& failure) = 0;
        // Reads wait after a lost session: resumeReads once the events in hand are handled.
        virtual void readsWait() = 0;
        // Every row is placed: the count.
        virtual void countKnown(int count) = 0;
        // There is walking to do in idle time.
        virtual void walkPending() = 0;
    };

    // The rows of the base in groups, each group a query of the base's columns. A group of
    // one text in the sorted column (oneText) is read in the order of the key fields alone.
    using Group = KeyedGroup;

    // The sorted query: the text without its order and the values of its marks, the sort
    // column's case-blind key and the key fields (expressions on sv_sort), the direction.
    // With groups (each with the marks of the base's values) every page is read a group at a
    // time, each group up to the rows it needs, so that no statement sorts a whole group of
    // one text; the other statements read the groups together.
    struct Order {
        QString base;
        QVariantList values;
        int column = -1;   // the sorted column among the fields
        QString sortKey;   // the column's sort key, on sv_sort
        QStringList keys;  // the key fields, on sv_sort
        bool ascending = true;
        QVector<Group> groups;
        // An index gives the rows in this order. Without one every read sorts the rows: no mark
        // is laid (each would be such a sort), the rows are counted at once instead.
        bool indexed = true;
    };

    // The first page read: the fields and their rows, the record that typed them.
    struct FirstPage {
        QStringList fields;
        QSqlRecord record;
        QVector<Row> rows;  // without their sort keys
    };

    // pageRows: the rows of a page read as rows are shown; firstRows: the rows of the first
    // read (a screenful or two), the page's when 0 or more.
    KeyedPager(Connection& conn, Order order, Listener& listener, int pageRows, int firstRows = 0);
    ~KeyedPager();

    // The first rows (firstRows) and one row more, which tells whether there are more; throws
    // SvError. The key fields not among the fields throw too.
    FirstPage readFirstPage(const QStringList& keyFields);
    // The rows of the first page become the rows (call after readFirstPage), then their
    // keys tell whether marks can place the others (checkFirstPage, when the owner shows
    // the rows). knownCount: the rows of the same query counted before in another order
    // (-1: none); it stands for the count until an action needs the end (countRows, a page
    // nearer the end than the marks, finishWalk), which counts them again.
    void start(int knownCount = -1);
    void checkFirstPage();
    // Reads go on after a lost session held them (Listener::readsWait): the owner lets them go
    // on once its events are handled, so that the rows of one paint are not each tried again
    // on a server that cannot be reached.
    void resumeReads() { m_readsHeld = false; }
    // The statement kept for the walk is let go (before the pager is dropped later).
    void releaseStatements() {
        m_walkStatement.reset();
        m_chainStatement.reset();
    }

    // ---- the rows ----
    int size() const { return int(m_rows.size()); }
    bool isRead(int row) const { return row >= 0 && row < m_rows.size() && !m_rows[row].isEmpty(); }
    // The row, read first with its page when it is not; an empty row outside the rows.
    const Row& rowAt(int row);
    // Reads the rows of [from, to) not read yet; a failure is reported once and leaves
    // empty values.
    void ensureRows(int from, int to);
    // The page of the row read.
    void ensurePage(int row);
    // Lays marks until the row exists, and reads its page; false when there are fewer rows.
    bool ensureRow(int row);
    // The rows [from, to) (those a view shows) read again by key and laid over those held, so
    // that rows another workstation added or deleted since they were read are shown as the
    // order has them now; rows a read laid there since sightMoves stand as they were read.
    void readAgain(int from, int to);
    // A view's sight moves to other rows: the rows read before now are read again by readAgain.
    void sightMoves() { m_laidFrom = m_laidTo = 0; }

    // ---- the walk and the count ----
    // A step of idle time's work: a mark laid, or a row found past the marks placed; false
    // once no work is left.
    // shiftAtMost > 0: a floating part whose place is known goes down so many rows at most.
    bool walkStep(int shiftAtMost = -1);
    // The rows placed become rows (atMost > 0: so many more at most, as idle time makes them);
    // the count is told once every row is placed and made a row.
    void publishPlaced(int atMost = -1);
    // Lays marks until the row exists; false when the query has fewer rows.
    bool walkTo(int row);
    // Every mark laid and the rows counted.
    void finishWalk();
    // The last `rows` rows of the order read for a move to the end without waiting for the
    // count: read from the end, and placed exactly when a bounded count from the last mark
    // reaches them; else shown as a floating part past the rows placed, the least place they
    // can have, which the idle work moves to its exact place. false when the rows placed may
    // reach the end or marks cannot place rows: the rows are counted then.
    bool readEnd(int rows);
    // The rows counted: the walk's count, or a count taken over made again.
    void countRows();
    // The rows are counted in this order (not a count taken over).
    bool isCountKnown() const { return m_countAnnounced && !m_countTakenOver; }
    // Work is left for idle time: the count, the marks, or a row found to be placed.
    bool hasIdleWork() const {
        return !m_walkHeld &&
               (!m_countAnnounced || isFloating() || !m_marksDone || (m_walkDone && size() < m_placed) || m_recount);
    }
    // The rows of the order as last counted (the rows placed until rows are seen to come or go
    // since the count); -1 before the count.
    int count() const { return m_countAnnounced ? m_announced : -1; }
    // Rows past the last one may come: a floating part short of the end, or rows not placed.
    // A view at the bottom of its rows asks for more only then (the rest is idle work).
    bool canShowMore() const { return isFloating() ? !m_floatAtEnd : !m_walkDone || m_placed > size(); }
    // The view asks for more rows: a floating part is read on, else the walk goes a step.
    void fetchMore();

    // ---- finds ----
    // The first row from `from` on whose value in the column meets the test, row by row
    // from the top; -1 when none does.
    int findRow(int col, const std::function<bool(const QVariant&)>& test, int from);
    // The first row in the order whose sort key starts with `text` (with `anywhere`: holds
    // it), asked of the database; the test is the same find row by row, for rows added
    // since the count. -1 when none does.
    int findText(const QString& text, bool anywhere, const std::function<bool(const QVariant&)>& test);

    // The values of the key fields of a read row; empty for a row not read.
    QVariantList keysOf(int row) const;
    // The read row whose key fields hold these values, looked for outward from `near`; -1 when
    // none near it does (or the keys do not tell the rows apart).
    int rowWithKeys(const QVariantList& keys, int near) const;

    const Order& order() const { return m_order; }

    // Every row of the base in the order.
    static QString sortedSelect(const Order& order);
    // SELECT COUNT(*) of the rows of a SELECT.
    static QString countOf(const Dialect& dialect, const QString& select);
    // A name as a quoted identifier.
    static QString quotedName(QString name);
    // Reads up to `count` rows of the query into rows; false once it has ended (ended) or
    // stopped with an error (error).
    static bool readInto(QSqlQuery& q, QVector<Row>& rows, int count, bool& ended, QString& error);
    // Up to count rows of a short query; throws SvError when they cannot be read.
    static QVector<Row> readPage(QSqlQuery& q, int count);

private:
    using Mark = KeyedMark;
    // A condition's text, its values added to the list; by groups made once for each group.
    using Where = std::function<QString(const QVariant& arm, QVariantList& values)>;

    // ---- the keyed pages (KeyedPager.cpp) ----
    // A read row (its sort key last) has the keys of the row at `anchor`.
    bool sameKeys(const Row& read, int anchor) const;
    QVariantList rowKeys(int row) const;
    // Two rows next to each other among rows read (each with its sort key last) have the same keys.
    bool repeatsWithin(const QVector<Row>& rows) const;
    // The unread rows [from, to) (or read, laid again) read by key from the row `anchor` next to
    // them (-1: chosen here; -2: none, by their place), never past the nearest read row beyond
    // their other end: the rows the order has between the two fill the places, places of rows
    // gone since go, rows added since are put in unread, and a row next to them that went goes.
    void readGap(int from, int to, int anchor = -1);
    // The read row nearest `at` on in that direction (a floating part's first row bounds the rows
    // above it however far); -1 when none is near.
    int farEnd(int at, bool forward) const;
    // The condition past (or, without one, every row) bounded by the read row `bound` in the
    // direction read (forward: before it); past alone without a bound.
    Where bounded(Where past, bool forward, int bound) const;
    // The read row's key fields hold no null: its keys bound a range.
    bool keysWhole(int row) const;
    // The rows of the order past the read row (forward) or before it.
    int countBeyond(int row, bool forward) const;
    // The rows [from, to) were read by a statement just now.
    void noteLaid(int from, int to);
    // Rows put in unread at `at` (by > 0) or taken out from it (by < 0); the rows after it, the
    // marks on them and a floating part move with them.
    void moveRowsAfter(int at, int by);
    // Rows at-1 and at, read apart, made neighbours as the order stands now: the rows between
    // them (added since) put in unread between them.
    void mendSeam(int at);
    // A row read with its sort key last becomes the row at `at`, unless that one is read.
    void storeRead(int at, Row read);
    // Keys that repeat: the rows are read again in the order of every column.
    void keysRepeat();
    // Marks cannot place the rows (keys that repeat or hold nulls): the rows are counted
    // and read by position.
    void countInstead();
    void reportPageFailure(const std::exception& failure);
    void reportPageFailure(const QString& error);
    // A read or a find succeeded: a lost session is told again, and a walk it held goes on.
    void readSucceeded();
    // The number of rows becomes n, read rows kept.
    void setRowTotal(int n);
    // The values of the record source's marks, then those of the clauses that follow it.
    QVariantList withBase(const QVariantList& values = {}) const { return m_order.values + values; }
    QString countOf(const QString& select) const;

    // ---- the statements of the order: its ranges of the index and counts over them
    // (KeyedPagerRanges.cpp) ----
    // The same count stopped after `cap` rows: exact, or the least the count can be.
    struct BoundedCount {
        int rows = 0;
        bool exact = true;
    };
    QString pagedSelect() const;
    // Up to `limit` rows past `offset` (none: -1) of the rows that meet the condition, in the present
    // order (forward) or against it: the rows with their sort key last (pagedSelect), or
    // (walk) the sort key and the key fields. By groups, one arm a group read in its own
    // order up to the rows needed, the arms merged.
    // With markedRows the numbers of rows are bound values, so that the text is the same for
    // other numbers (a walk's step by groups, kept prepared).
    SqlCondition rowsSelect(bool walk, const Where& where, bool forward, int limit, int offset = -1, bool scan = false,
                            bool markedRows = false) const;
    QString pagedOrder(bool forward, bool scan = false) const;
    // Rows of a greater sort key in the present order (forward), or of a lesser one.
    QString keyBeyond(const QVariant& arm, bool forward, QVariantList& values, const QVariant& sortKey) const;
    // Rows of the same sort key past the keys (forward), or before them.
    QString tiesBeyond(const QVariant& arm, bool forward, QVariantList& values, const QVariant& sortKey,
                       const QVariantList& keys, bool inclusive = false) const;
    // Rows past (forward) or before the anchor in the present order; inclusive: the rows
    // of the anchor's keys too.
    QString beyond(const QVariant& arm, bool forward, QVariantList& values, const QVariant& sortKey,
                   const QVariantList& keys, bool inclusive = false) const;
    // (sort key, key fields) past (forward) or before the anchor in the present order: one
    // range of the index on both engines.
    QString keyRange(bool forward, QVariantList& values, const QVariant& sortKey, const QVariantList& keys,
                     bool inclusive = false) const;
    // The rows meeting each condition, added up.
    int countWhere(const QVector<Where>& parts) const;
    // The rows meeting the condition, counted up to `cap`.
    int countUpTo(const Where& where, int cap) const;
    // By groups: the rows from the mark (from the first row without one) up to the row of the
    // sort key and keys.
    Where fromMarkTo(const Mark* mark, const QVariant& sortKey, const QVariantList& keys) const;
    // The rows from the mark (from the first row without one) up to the row of the sort key
    // and keys, counted on the index in one statement.
    int countBefore(const Mark* mark, const QVariant& sortKey, const QVariantList& keys) const;
    // inAll: by groups the count stops after `cap` rows of them all, not of each.
    BoundedCount countBeforeUpTo(const Mark* mark, const QVariant& sortKey, const QVariantList& keys, int cap,
                                 bool inAll = false) const;
    // The ranges of the index that hold the rows from the mark (from the first row without
    // one) up to the row of the sort key and keys.
    QVector<SqlCondition> rangesBefore(const Mark* mark, const QVariant& sortKey, const QVariantList& keys) const;
    // A count of each range that stops after `cap` rows, as expressions; their values are
    // added to `values`.
    QStringList boundedCounts(const QVector<SqlCondition>& ranges, int cap, QVariantList& values) const;
    // The counts read from columns [from, from + parts) of a row.
    static BoundedCount boundedCount(const QSqlQuery& q, int from, int parts, int cap);
    // The first value of a statement whose text comes again with other values (a find's, a
    // count's), kept prepared on the connection.
    QVariant scalarKept(const QString& sql, const QVariantList& values) const;
    // A statement run with the planner made to walk an index range in its order (PostgreSQL).
    QVariant scalarOnIndex(const QString& sql, const QVariantList& values) const;
    // One row of the columns (their values into `read`) by a kept statement that, with
    // `onIndex`, also makes the planner walk an index range in its order for the statements
    // after it (PostgreSQL); returns the settings as they were, to be given back by the
    // planned statement's Dialect::indexRangePlanningBack items, or by givePlanningBack.
    QVariantList planOnIndex(const QString& columns, const QVariantList& values, bool onIndex,
                             QVariantList& read) const;
    void givePlanningBack(const QVariantList& was) const;

    // ---- the walk: the marks laid in idle time and the count (KeyedPagerWalk.cpp) ----
    // Every row of the base (by groups, each group counted apart).
    int countAll() const;
    // The rows of the order, counted by their key fields.
    int countKeys() const;
    // A count taken over counted again, the rows made as many.
    void countAgain();
    // The count told to the listener, once and whenever it changes since.
    void announceCount();
    QString walkSelect() const;
    // The statement of chainedMarkRows: the rows around each place, three rows of the sort key
    // and the key fields, in one row.
    QString chainedWalkSelect(int marks) const;
    // Lays the next mark (where the engine joins laterally, the next kMarksPerStep marks in one
    // statement), or counts the last rows past the last one; false once the marks reach the
    // end of the order.
    bool markStep();
    // A lost session stopped the walk: told, and the walk waits for a read or a find.
    void holdWalk(const DbConnectionLost& lost);
    // What the rows on both sides of a mark's place tell: the mark laid, the end of the order
    // reached, or keys that cannot place rows (the rows are then counted instead).
    enum class MarkRead { Laid, End, Unfit };
    // The mark at `pos` from the row before its place, its own and the row after it (those
    // that exist).
    MarkRead layMark(const QVector<Row>& rows, int pos);
    // The rows around the places of the next kMarksPerStep marks past the last one, which no
    // other row's sort key ties: one statement, each place from the one before by an index
    // range; a place past the end of the order gives no rows.
    QVector<QVector<Row>> chainedMarkRows(const Mark& last);
    // Marks laid up to the rows [from, to) while the last one is nearer them than the end.
    void marksFor(int from, int to);
    // The last row is the last of the order: the rows are counted and none floats.
    bool endKnown() const;
    // The rows [from, to) are nearer the known end of the order than the mark.
    bool endNearer(const Mark& mark, int from, int to) const;
    // The marks that fall on rows read after the last one.
    void marksFromRead();

    // ---- finds (KeyedPagerFind.cpp) ----
    // boundedCounts of the rows from the mark up to the row found, for a statement that reads
    // the row it finds as sv_found: its sort key (sv_sortkey) and key fields.
    QStringList countsBeforeFound(const Mark* mark, int cap, QVariantList& values) const;
    // A find's statement: the first row in the present order whose sort key starts with the
    // text (holds it), and past the first rows read the bounded counts of the rows before it.
    struct FindStatement {
        QString sql;
        QVariantList values;
        QVariantList planning;  // the planner's settings as they were, to be given back
        QString lowered;        // the text's sort key
        QVariant markKey;       // the sort key whose mark the counts start from
        int counted = 0;        // count columns after the row's
        int countedFrom = 0;    // the place they count from
        int cap = 0;            // the rows they stop after
        int before = 0;         // rows before the row read beside it, and after it
        int after = 0;
        int nearFrom = 0;        // the column that tells a row beside it its side, its fields after it
        bool rowAlways = false;  // a row of nulls when none is found (the settings given back in it)
    };
    // Rows read around a row found, each with its sort key last: before it (in the order) and
    // after it, of so many asked for on each side (0: none read).
    struct Near {
        QVector<Row> before, after;
        int beforeAsked = 0, afterAsked = 0;
        // The rows of a statement of both sides (bothSides) of so many asked each side, the side
        // at column `from` and the row's `cols` columns after it (a null side: no row).
        void take(const QVector<Row>& rows, int from, int cols, int up, int down);
    };
    FindStatement findStatement(const QString& text, bool anywhere);
    // A find in an order no index gives: the row and the rows the grid shows after it in one read,
    // the row floating until idle time counts its place; kFindAsked where the text is asked as any
    // find is.
    static constexpr int kFindAsked = -2;
    int findUnordered(const QString& text);
    // The condition of the rows whose sort key starts with the text's (holds it); with the key of
    // a group of one text, that of its rows, tested once for them all.
    QString findCondition(const QString& lowered, bool anywhere, QVariantList& values,
                          const QVariant& groupKey = QVariant()) const;
    // The counts of the rows before the row found, from the mark before the text, in the
    // statement.
    void countFound(FindStatement& s) const;
    // The statement made to read as well up to `before` rows before the row it finds and
    // `after` rows after it, each beside it, so that a find shows the rows around its row as
    // the order has them at once (an engine that joins laterally).
    void readAroundFound(FindStatement& s, int before, int after) const;
    // The row found with its sort key last, the counts, and the rows read around it; false
    // when none is.
    bool readFound(const FindStatement& s, Row& row, BoundedCount& before, Near& near);
    // The row's place among the first rows read or a floating part; -1 when it is not there.
    int foundAmongRead(const Row& row) const;
    // The place of a row found elsewhere: counted, or (floats) the least it can have.
    int placeOfFound(const FindStatement& s, const BoundedCount& before, const QVariant& sortKey,
                     const QVariantList& keys, bool& floats);
    // The row found (its sort key last) placed at `at` with the rows around it as the order has
    // them now, what a first read holds on each side, read by key: laid over the rows held
    // where any of them is held near there (found by their keys), else at `at`. Rows held
    // between them that the order no longer has go, rows it has since come in, a row held twice
    // goes; the rows held outside them meet them as the order does. `near`: the rows around it
    // read with it. Its place.
    int showAround(int at, Row found, Near near);
    // The slots [from, to) hold rows[i, j) (each with its sort key last), as many slots as rows.
    void replaceRows(int from, int to, QVector<Row>& rows, int i, int j);
    // The key fields of a row (read, or read with its sort key last) as one text, case-blind as
    // the keys compare.
    QString keysText(const Row& row) const;

    // ---- the end and a part floating short of its place (KeyedPagerEnd.cpp) ----
    // The rows from m_floatTop on: read, in order, from a found row or from the end; its place
    // is the least it can be, and the rows of the order before it may be more than those shown
    // before it.
    // The last rows of the order, in the order, each with its sort key last.
    QVector<Row> readEndRows(int rows);
    // The row found floats at `at` with a screenful after it and, withBefore, the rows of a first
    // read before it as the order has them now (read here unless `near` holds them); its place.
    int floatFound(int at, Row row, const QVariant& sortKey, const QVariantList& keys, Near near,
                   bool withBefore = false);
    bool isFloating() const { return m_floatTop >= 0; }
    // The rows of the floating part move by `by` rows (more rows before it, or fewer); the rows
    // it moved by.
    int shiftFloating(int by);
    // The floating part at its exact place: counted from the nearest mark before its first row;
    // within a bound in force (m_shiftAtMost), that many rows nearer it, the rest in later turns.
    void placeFloating();
    // The floating part stands at its exact place: it floats no more.
    void floatSettled();
    // placeFloating, and a count that fails reported once and the floating part dropped.
    void settleFloating();
    // A mark just laid at or past the floating part places it.
    void floatPastMark(const Mark& mark);
    // The floating part dropped (a new find, keys found repeating).
    void dropFloating();
    // Up to n rows past the row of the sort key and keys in the present order, each with its
    // sort key last.
    QVector<Row> rowsAfter(const QVariant& sortKey, const QVariantList& keys, int n);
    // Up to n rows before it, in the present order, each with its sort key last.
    QVector<Row> rowsBefore(const QVariant& sortKey, const QVariantList& keys, int n);
    // Up to n rows after it or before it, in the present order.
    QVector<Row> rowsBeside(const QVariant& sortKey, const QVariantList& keys, int n, bool after);
    // What the grid shows of a row found at the top of its sight, in `near`: the row and a
    // screenful after it, and where the order ends short of that up to `above` rows before it.
    void inSightOfFound(const QVariant& sortKey, const QVariantList& keys, int above, Near& near);
    // What `near` lacks of `before` rows before it and `after` rows after it read, in one
    // statement.
    void rowsAround(const QVariant& sortKey, const QVariantList& keys, int before, int after, Near& near);
    // Rows read by key after the last row of the floating part until the row exists.
    bool extendFloating(int row);

    // The order and its parts.
    Connection& m_conn;
    KeyedTextOrder m_textOrder;  // every comparison of two sort keys, made by the engine
    Order m_order;               // by groups: its base the groups together, its values theirs
    KeyedGroups m_groups;        // the groups of an order read a group at a time
    Listener& m_listener;
    // The keyed pages.
    int m_batch = 200;
    int m_firstRead = 200;  // the rows of the first read
    QStringList m_fields;
    QVector<int> m_keyCols;
    QVector<Row> m_first;  // the first page read, its sort keys last, until start
    int m_firstRows = 0;   // the rows of the first page
    RowBlocks<Row> m_rows;
    RowBlocks<QVariant> m_sortKeys;  // each read row's sort key
    bool m_pageFailed = false;
    bool m_lostTold = false;   // a lost session was told, and no read has succeeded since
    bool m_readsHeld = false;  // reads as rows are shown wait (a lost session)
    bool m_walkHeld = false;   // the walk waits (a lost session)
    bool m_keysUnique = true;  // no two rows were seen with the same keys
    // The rows laid by replaceRows are told read again once, as one range, by their layer
    // (showAround), not slot by slot: the view's work for each such word is much the same for
    // one row as for a screenful.
    bool m_readAgainHeld = false;
    // The walk and the count.
    KeyedMarks m_marks;                           // every kMarkRows-th row of the order, from the first
    bool m_walkDone = true;                       // every row is placed: the rows are counted
    bool m_marksDone = true;                      // the marks reach the end of the order
    int m_placed = 0;                             // rows placed by the marks
    std::unique_ptr<QSqlQuery> m_walkStatement;   // the step from one mark to the next
    std::unique_ptr<QSqlQuery> m_chainStatement;  // the steps past the next kMarksPerStep marks
    bool m_countAnnounced = false;
    int m_announced = -1;              // the count told
    int m_count = -1;                  // the rows counted again since rows came or went (-1: none)
    bool m_recount = false;            // rows came or went since the count: counted again in idle time
    int m_laidFrom = 0, m_laidTo = 0;  // the rows a read laid last
    bool m_countTakenOver = false;     // the count is that of the rows in another order
    // The floating part.
    int m_floatTop = -1;  // the first row of the floating part; -1: none
    // Its place is counted: so many rows are still to come before it.
    bool m_floatPlaceKnown = false;
    int m_floatToCome = 0;
    int m_shiftAtMost = -1;     // the rows it goes down by at most at a time (-1: all at once)
    bool m_floatAtEnd = false;  // the floating part reaches the last row of the order
    bool m_endFloats = false;   // the floating part is the last rows, read from the end
};
