// The keyed pages: the rows read a page at a time, by key from a neighbouring row or from a
// mark, and the places where rows read at one time meet rows read at another.
#include "db/KeyedPager.h"

#include "core/SvError.h"
#include "core/TextOrder.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPagerParts.h"
#include "db/NextRow.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <memory>
#include <utility>

using namespace keyedparts;

KeyedPager::KeyedPager(Connection& conn, Order order, Listener& listener, int pageRows, int firstRows)
    : m_conn(conn),
      m_textOrder(conn),
      m_order(std::move(order)),
      m_groups(conn, m_textOrder, m_order.groups, m_order.sortKey, m_order.values),
      m_listener(listener),
      m_batch(std::max(pageRows, 1)),
      m_firstRead(firstRows > 0 ? std::min(firstRows, m_batch) : m_batch),
      m_marks(m_textOrder) {
    m_marks.setAscending(m_order.ascending);
    if (m_groups.isEmpty()) return;
    // Counts and finds read every group, the groups together standing for the base.
    m_order.base = m_groups.together();
    m_order.values = m_groups.togetherValues();
}

KeyedPager::~KeyedPager() = default;

QString KeyedPager::quotedName(QString name) {
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString KeyedPager::countOf(const Dialect& dialect, const QString& select) {
    // SQLite leaves out a join that cannot change the rows (a view's look-up of a name) only
    // from a query that is no aggregate: the rows are counted outside it.
    if (dialect.engine() == DbEngine::SQLite)
        return QStringLiteral("SELECT COUNT(*) FROM (%1 LIMIT -1) sv_counted").arg(select);
    return QStringLiteral("SELECT COUNT(*) FROM (%1) sv_counted").arg(select);
}

QString KeyedPager::countOf(const QString& select) const { return countOf(m_conn.dialect(), select); }

bool KeyedPager::readInto(QSqlQuery& q, QVector<Row>& rows, int count, bool& ended, QString& error) {
    const int cols = q.record().count();
    for (int n = 0; n < count; ++n) {
        if (!nextRowOrCut(q, &error)) {
            // A query that stops with an error was cut off, not finished.
            if (error.isEmpty()) ended = true;
            return false;
        }
        Row r(cols);
        for (int c = 0; c < cols; ++c) r[c] = q.value(c);
        rows.append(std::move(r));
    }
    return true;
}

QVector<KeyedPager::Row> KeyedPager::readPage(QSqlQuery& q, int count) {
    QVector<Row> rows;
    bool ended = false;
    QString error;
    readInto(q, rows, count, ended, error);
    if (!error.isEmpty()) throw SvError(-1, error, QStringLiteral("QuerySource"));
    return rows;
}

bool KeyedPager::sameKeys(const Row& read, int anchor) const {
    if (textFromDb(read.value(m_fields.size())) != textFromDb(m_sortKeys[anchor])) return false;
    for (int c : m_keyCols) {
        const QVariant a = read.value(c);
        const QVariant b = m_rows[anchor].value(c);
        if (a.isNull() != b.isNull()) return false;
        // Keys compare case-blind in the database.
        if (!a.isNull() && textFromDb(a).compare(textFromDb(b), Qt::CaseInsensitive) != 0) return false;
    }
    return true;
}

bool KeyedPager::repeatsWithin(const QVector<Row>& rows) const {
    for (int i = 1; i < rows.size(); ++i) {
        const Row& a = rows[i - 1];
        const Row& b = rows[i];
        if (textFromDb(a.value(m_fields.size())) != textFromDb(b.value(m_fields.size()))) continue;
        const bool alike = std::all_of(m_keyCols.cbegin(), m_keyCols.cend(), [&](int c) {
            const QVariant x = a.value(c);
            const QVariant y = b.value(c);
            return x.isNull() == y.isNull() &&
                   (x.isNull() || textFromDb(x).compare(textFromDb(y), Qt::CaseInsensitive) == 0);
        });
        if (alike) return true;
    }
    return false;
}

QVariantList KeyedPager::rowKeys(int row) const {
    QVariantList keys;
    for (int c : m_keyCols) keys << m_rows[row].value(c);
    return keys;
}

KeyedPager::FirstPage KeyedPager::readFirstPage(const QStringList& keyFields) {
    // One row past the first page tells whether there are more.
    // Kept prepared: the list opens, and is sorted, on the same text again and again.
    const SqlCondition first = rowsSelect(false, nullptr, true, m_firstRead + 1);
    ReusedQuery q = m_conn.QueryReused(first.text, first.values);
    FirstPage page;
    page.record = q->record();
    for (int i = 0; i + 1 < page.record.count(); ++i) page.fields << page.record.fieldName(i);
    m_first = readPage(*q, m_firstRead + 1);
    q->finish();
    page.record.remove(page.record.count() - 1);
    QVector<int> keyCols;
    for (const QString& k : keyFields) {
        const int c = int(page.fields.indexOf(QRegularExpression(
            QStringLiteral("^%1$").arg(QRegularExpression::escape(k)), QRegularExpression::CaseInsensitiveOption)));
        if (c < 0) throw SvError(3265, QStringLiteral("no key field %1").arg(k), QStringLiteral("QuerySource"));
        keyCols << c;
    }
    m_fields = page.fields;
    m_keyCols = keyCols;
    page.rows.reserve(m_first.size());
    for (const Row& r : m_first) page.rows << r.mid(0, r.size() - 1);
    return page;
}

void KeyedPager::start(int knownCount) {
    const int count = int(m_first.size());
    m_rows = QVector<Row>(count);
    m_sortKeys.clear();
    m_sortKeys.resize(count);
    for (int i = 0; i < count; ++i) {
        m_sortKeys[i] = m_first[i].last();
        m_first[i].removeLast();
        m_rows[i] = std::move(m_first[i]);
    }
    m_first.clear();
    m_firstRows = count;
    m_pageFailed = false;
    m_lostTold = false;
    m_readsHeld = false;
    m_walkHeld = false;
    m_keysUnique = true;
    m_marks.clear();
    m_floatTop = -1;
    m_floatPlaceKnown = false;
    m_walkDone = count <= m_firstRead;
    m_marksDone = m_walkDone;
    m_placed = count;
    m_countAnnounced = false;
    m_announced = -1;
    m_countTakenOver = false;
    if (!m_walkDone) {
        m_marks << Mark{0, m_sortKeys[0], rowKeys(0), textFromDb(m_sortKeys[1]) != textFromDb(m_sortKeys[0])};
        // The count of the same rows in another order stands until an action needs the end;
        // a list of a page or less is counted and read whole as any other.
        if (knownCount > m_batch) {
            m_placed = std::max(knownCount, count);
            m_walkDone = true;
            m_countTakenOver = true;
        }
    }
}

void KeyedPager::checkFirstPage() {
    // The first page's rows alone: a view may have had the walk place more (not read yet).
    const int count = std::min(m_firstRows, size());
    // Marks need keys that tell every row apart: a first page whose keys hold a null or
    // repeat shows that they do not.
    bool nulls = false, repeats = false;
    for (int i = 0; !m_marks.isEmpty() && !nulls && !repeats && i < count && isRead(i); ++i) {
        const QVariantList keys = rowKeys(i);
        nulls = std::any_of(keys.cbegin(), keys.cend(), [](const QVariant& v) { return v.isNull(); });
        repeats = i > 0 && sameKeys(Row(m_rows[i]) << m_sortKeys[i], i - 1);
    }
    if (repeats) keysRepeat();
    if (nulls || repeats) countInstead();
    // A count taken over becomes rows in idle time, as a count made then would: the grid's
    // work for a long list waits until then.
    if (m_countTakenOver)
        m_listener.walkPending();
    else
        publishPlaced();
    if (!m_walkDone) m_listener.walkPending();
}

bool KeyedPager::ensureRow(int row) {
    if (row < 0 || !walkTo(row)) return false;
    // A row read already (a find reads its row) leaves its page to be read as it is shown.
    if (!isRead(row)) ensurePage(row);
    return row < size();
}

void KeyedPager::keysRepeat() {
    // The rows read so far may follow another order among the repeated keys: they are read
    // again in the full order as they are needed.
    m_keysUnique = false;
    m_floatTop = -1;
    m_floatPlaceKnown = false;
    m_marks.clear();
    m_walkStatement.reset();
    m_chainStatement.reset();
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i] = Row();
        m_sortKeys[i] = QVariant();
    }
    if (!m_rows.isEmpty()) m_listener.rowsReadAgain(0, size() - 1);
}

void KeyedPager::countInstead() {
    dropFloating();
    m_marks.clear();
    int count = m_rows.size();
    try {
        count = countAll();
    } catch (const SvError& e) {
        reportPageFailure(e);
    }
    m_walkDone = true;
    m_marksDone = true;
    m_countTakenOver = false;
    m_placed = count;
}

// A page or the walk that could not be read, reported once until the next query.
void KeyedPager::reportPageFailure(const std::exception& failure) {
    if (dynamic_cast<const DbConnectionLost*>(&failure)) {
        // Nothing is wrong with the rows: the next statement opens a new session.
        if (!std::exchange(m_readsHeld, true)) m_listener.readsWait();
        if (std::exchange(m_lostTold, true)) return;
        m_listener.pageFailed(failure);
        return;
    }
    if (m_pageFailed) return;
    m_pageFailed = true;
    m_listener.pageFailed(failure);
}

void KeyedPager::reportPageFailure(const QString& error) {
    reportPageFailure(SvError(-1, error, QStringLiteral("QuerySource")));
}

void KeyedPager::readSucceeded() {
    m_lostTold = false;
    if (std::exchange(m_walkHeld, false)) m_listener.walkPending();
}

void KeyedPager::setRowTotal(int n) {
    n = std::max(n, 0);
    const int had = m_rows.size();
    if (n > had) {
        m_listener.rowsToInsert(had, n - 1);
        m_rows.resize(n);
        m_sortKeys.resize(n);
        m_listener.rowsInserted();
    } else if (n < had) {
        m_listener.rowsToRemove(n, had - 1);
        m_rows.resize(n);
        m_sortKeys.resize(n);
        m_listener.rowsRemoved();
    }
}

void KeyedPager::ensurePage(int row) {
    int from = row / m_batch * m_batch;
    const int to = std::min<int>(from + m_batch, m_rows.size());
    // The rows just before a floating part are read backwards from it: those down to the row
    // and as many as a first read, as at the top, not the whole page.
    if (isFloating() && row < m_floatTop && to >= m_floatTop)
        from = std::max(from, std::min(row, m_floatTop - m_firstRead));
    ensureRows(from, to);
}

void KeyedPager::ensureRows(int from, int to) {
    // Rows nearer the end than the marks laid: a count taken over is made again first, and
    // they are read from the end.
    if (m_countTakenOver && !isFloating() && !m_marksDone && !m_marks.isEmpty() &&
        size() - to < from - m_marks.last().pos)
        countAgain();
    from = std::max(from, 0);
    to = std::min<int>(to, m_rows.size());
    for (int i = from; i < to && !m_readsHeld;) {
        if (isRead(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j < to && !isRead(j)) ++j;
        readGap(i, j);
        i = j;
    }
}

void KeyedPager::readGap(int from, int to) {
    const int n = to - from;
    QVector<Row> rows;
    bool backward = false;
    bool byKey = false;         // read by key from the row next to the gap
    bool extendsFloat = false;  // the rows read lead up to the floating part
    Row beyondGap;              // by key: the row read past the gap's other end, if any
    QString error;
    // kept: a text that comes again (a whole page read by key), kept prepared on the connection.
    auto read = [&](const SqlCondition& statement, int limit, bool kept = false) {
        rows.clear();
        bool ended = false;
        if (kept) {
            ReusedQuery q = m_conn.QueryReused(statement.text, statement.values);
            readInto(*q, rows, limit, ended, error);
            q->finish();
            return;
        }
        QSqlQuery q = m_conn.Query(statement.text, statement.values);
        readInto(q, rows, limit, ended, error);
        q.finish();
    };
    try {
        // By key from the row next to the gap, that row included: two rows with its keys
        // mean the keys do not tell the rows apart, and every page is read by position.
        int anchor = -1;
        // Next to a floating part, the rows before it are those before its first row.
        if (m_keysUnique && isFloating() && to == m_floatTop)
            anchor = to;
        else if (m_keysUnique && from > 0 && m_sortKeys[from - 1].isValid())
            anchor = from - 1;
        else if (m_keysUnique && to < m_rows.size() && m_sortKeys[to].isValid())
            anchor = to;
        if (anchor >= 0) {
            backward = anchor == to;
            const QVariant key = m_sortKeys[anchor];
            const QVariantList keys = rowKeys(anchor);
            read(rowsSelect(
                     false,
                     [&](const QVariant& arm, QVariantList& v) { return beyond(arm, !backward, v, key, keys, true); },
                     !backward, n + 2),
                 n + 2, n == m_batch);
            int lead = 0;
            while (lead < rows.size() && sameKeys(rows[lead], anchor)) ++lead;
            if (lead > 1 || repeatsWithin(rows)) {
                // Marks cannot place such rows: they are counted instead, out of this read.
                rows.clear();
                keysRepeat();
                if (!m_walkDone) m_listener.walkPending();
            } else {
                rows.remove(0, lead);
                if (rows.size() > n) beyondGap = rows[n];
                if (rows.size() > n) rows.resize(n);
                extendsFloat = isFloating() && anchor == m_floatTop && rows.size() == n;
                byKey = true;
            }
        }
        // Far from every row read: from the mark before it, the marks laid up to it first,
        // unless the end is nearer.
        if (error.isEmpty() && rows.size() < n && m_keysUnique && !byKey) {
            marksFor(from, to);
            const Mark* m = m_marks.atOrBefore(from);
            if (m && m_keysUnique && !endNearer(*m, from, to)) {
                backward = false;
                read(rowsSelect(
                         false,
                         [&](const QVariant& arm, QVariantList& v) {
                             return beyond(arm, true, v, m->sortKey, m->keys, true);
                         },
                         true, n, from - m->pos),
                     n);
                if (repeatsWithin(rows)) {
                    rows.clear();
                    keysRepeat();
                }
            }
        }
        // A key that could not place the rows (a null), no mark, or the known end nearer than
        // the mark: by position, which the index walks.
        if (error.isEmpty() && rows.size() < n && !byKey) {
            // From whichever end is nearer, once the end is known.
            const int fromEnd = int(m_rows.size()) - to;
            backward = endKnown() && fromEnd < from;
            read(rowsSelect(false, nullptr, !backward, n, backward ? fromEnd : from), n);
        }
    } catch (const DbConnectionLost& e) {
        // The rows stay unread, read on a new session when they are shown again.
        reportPageFailure(e);
        return;
    } catch (const SvError& e) {
        error = e.description();
    }
    if (!error.isEmpty())
        reportPageFailure(error);  // the rows that could not be read stay empty
    else
        readSucceeded();
    // The row read apart at the gap's other end, if the rows read by key reach it: the rows
    // between them now are those read before it, fewer than the gap when rows have gone since.
    const int farRow = backward ? from - 1 : to;
    int between = -1;
    if (byKey && m_keysUnique && farRow >= 0 && farRow < size() && isRead(farRow) && m_sortKeys[farRow].isValid()) {
        for (int k = 0; k < rows.size() && between < 0; ++k)
            if (sameKeys(rows[k], farRow)) between = k;
        if (between < 0 && !beyondGap.isEmpty() && sameKeys(beyondGap, farRow)) between = int(rows.size());
    }
    if (between >= 0) rows.resize(between);
    const int cols = m_fields.size();
    for (int k = 0; k < n; ++k) {
        const int at = backward ? to - 1 - k : from + k;
        if (k < rows.size()) {
            Row r = std::move(rows[k]);
            m_sortKeys[at] = r.value(cols);
            r.resize(cols);
            m_rows[at] = std::move(r);
        } else {
            m_rows[at] = Row(cols);  // gone since the count, or not readable
        }
    }
    if (extendsFloat) m_floatTop = from;
    if (between >= 0 && between < n) {
        // Rows gone since the places were made: the gap's places they left go.
        const int gone = n - between;
        moveRowsAfter(backward ? from : to - gone, -gone);
        if (extendsFloat) m_floatTop = from;
    } else if (error.isEmpty() && !rows.isEmpty()) {
        // Rows read apart from their neighbours stand next to them only as the order does now:
        // rows added since between them are put in unread.
        const int first = backward ? to - int(rows.size()) : from;
        const int last = backward ? to : from + int(rows.size());
        if (!(byKey && backward)) mendSeam(last);
        if (!(byKey && !backward)) mendSeam(first);
    }
    marksFromRead();
}

void KeyedPager::moveRowsAfter(int at, int by) {
    if (by == 0) return;
    if (by > 0) {
        m_listener.rowsToInsert(at, at + by - 1);
        m_rows.insertEmpty(at, by);
        m_sortKeys.insertEmpty(at, by);
        m_listener.rowsInserted();
    } else {
        by = -std::min(-by, size() - at);
        if (by == 0) return;
        m_listener.rowsToRemove(at, at - by - 1);
        m_rows.remove(at, -by);
        m_sortKeys.remove(at, -by);
        m_listener.rowsRemoved();
    }
    // The rows after it, the marks on them and the floating part move with them; a mark on a
    // row that went goes. Rows put in right before a floating part move it towards its place:
    // they are rows of the order the rows placed held already, not rows added since.
    const bool beforeFloat = by > 0 && isFloating() && at == m_floatTop;
    if (m_floatTop >= at) {
        // Its place is counted again.
        m_floatTop = std::max(at, m_floatTop + by);
        m_floatPlaceKnown = false;
    }
    if (m_placed > at && !beforeFloat) m_placed = std::max(at, m_placed + by);
    m_marks.moveFrom(at, by);
    if (m_countAnnounced && !isFloating() && m_walkDone) {
        m_placed = size();
        announceCount();
    }
}

void KeyedPager::mendSeam(int at) {
    if (!m_keysUnique || at <= 0 || at >= size() || !isRead(at - 1) || !isRead(at) || !m_sortKeys[at - 1].isValid() ||
        !m_sortKeys[at].isValid())
        return;
    const QVariant aKey = m_sortKeys[at - 1];
    const QVariantList aKeys = rowKeys(at - 1);
    const QVariant bKey = m_sortKeys[at];
    const QVariantList bKeys = rowKeys(at);
    int added = 0;
    try {
        added = countWhere({[&](const QVariant& arm, QVariantList& v) {
            const QString after = beyond(arm, true, v, aKey, aKeys);
            if (after == kNone) return after;
            const QString before = beyond(arm, false, v, bKey, bKeys);
            return before == kNone ? before : after + QStringLiteral(" AND ") + before;
        }});
    } catch (const SvError& e) {
        reportPageFailure(e);
        return;
    }
    moveRowsAfter(at, added);
}

const KeyedPager::Row& KeyedPager::rowAt(int row) {
    static const Row none;
    if (row < 0 || row >= m_rows.size()) return none;
    // Reading its page may put rows in before it (a floating part set at its place, rows added
    // since): the row then at its place is read in turn.
    for (int reads = 0; reads < 3 && row < m_rows.size() && !isRead(row); ++reads) ensurePage(row);
    // A count made again may have left fewer rows.
    return row < m_rows.size() ? m_rows[row] : none;
}

void KeyedPager::storeRead(int at, Row read) {
    if (isRead(at)) return;
    m_sortKeys[at] = read.value(m_fields.size());
    read.resize(m_fields.size());
    m_rows[at] = std::move(read);
}
