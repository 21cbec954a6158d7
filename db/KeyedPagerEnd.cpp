// The end of the order read before the count, and a part of the rows floating short of its
// exact place until the walk or a count sets it there.
#include "core/SvError.h"
#include "core/TextOrder.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
#include "db/KeyedPagerParts.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

using namespace keyedparts;

bool KeyedPager::readEnd(int rows) {
    rows = std::max(rows, 1);
    // A floating part that reaches the end shows the last rows already.
    if (isFloating() && m_floatAtEnd) return true;
    // A count taken over is made again at the end: rows may have come or gone since.
    if (m_countTakenOver) return false;
    if (m_walkDone) {
        // Counted: a row found that floats is left for the end, which the count places.
        dropFloating();
        publishPlaced();
        ensureRows(size() - rows, size());
        return true;
    }
    if (!m_keysUnique || m_marks.isEmpty() || size() == 0) return false;
    // The last row placed, whose keys tell whether the last rows of the order lie past it.
    const int lastPlaced = size() - 1;
    QVariant anchorKey;
    QVariantList anchorKeys;
    if (isRead(lastPlaced) && m_sortKeys[lastPlaced].isValid()) {
        anchorKey = m_sortKeys[lastPlaced];
        anchorKeys = rowKeys(lastPlaced);
    } else if (m_marks.last().pos == lastPlaced) {
        anchorKey = m_marks.last().sortKey;
        anchorKeys = m_marks.last().keys;
    } else {
        return false;
    }
    QVector<Row> end;
    try {
        end = readEndRows(rows);
    } catch (const SvError& e) {
        reportPageFailure(e);
        return false;
    }
    // Fewer rows than asked: the end is near, counted.
    if (end.size() < rows) return false;
    for (int i = 0; i < rows; ++i) {
        const Row& r = end[i];
        bool same = textFromDb(r.value(m_fields.size())) == textFromDb(anchorKey);
        for (qsizetype k = 0; same && k < m_keyCols.size(); ++k) {
            const QVariant a = r.value(m_keyCols[k]);
            const QVariant& b = anchorKeys[k];
            same = a.isNull() == b.isNull() &&
                   (a.isNull() || textFromDb(a).compare(textFromDb(b), Qt::CaseInsensitive) == 0);
        }
        if (!same) continue;
        // The last row placed is among them: at its place, it counts the rows.
        if (isFloating()) return false;
        m_placed = lastPlaced + rows - i;
        m_walkDone = true;
        publishPlaced();
        for (int k = i + 1; k < rows && lastPlaced + k - i < size(); ++k) storeRead(lastPlaced + k - i, end[k]);
        return true;
    }
    const QVariant sortKey = end.first().value(m_fields.size());
    QVariantList keys;
    for (int c : m_keyCols) keys << end.first().value(c);
    try {
        // The rows before the first of them, from the last mark, up to a bound.
        const Mark* m = m_marks.before(sortKey);
        const bool pastWalk = !m_marksDone && (!m || m == &m_marks.last());
        if (m && m->pos == 0) m = nullptr;
        const BoundedCount c = pastWalk ? countBeforeUpTo(m, sortKey, keys, kCountAtMost, true)
                                        : BoundedCount{countBefore(m, sortKey, keys), true};
        const int at = (m ? m->pos : 0) + c.rows;
        dropFloating();
        if (c.exact) {
            // Every row is placed: the count.
            m_placed = at + int(end.size());
            m_walkDone = true;
            publishPlaced();
            for (int i = 0; i < end.size() && at + i < size(); ++i) storeRead(at + i, std::move(end[i]));
            mendSeam(at);
            return true;
        }
        // At least past the rows placed, and as far down as the count reached.
        const int least = std::max({at, size(), m_placed - int(end.size())});
        Row first = end.takeFirst();
        Near near;
        near.after = std::move(end);
        near.afterAsked = std::numeric_limits<int>::max();  // every row after it: the end
        floatFound(least, std::move(first), sortKey, keys, std::move(near));
        m_floatAtEnd = true;
        m_endFloats = true;
        m_listener.walkPending();
    } catch (const SvError& e) {
        reportPageFailure(e);
        return false;
    }
    return true;
}

int KeyedPager::shiftFloating(int by) {
    const int top = m_floatTop;
    if (by == 0 || top < 0) return 0;
    if (by > 0) {
        m_listener.rowsToInsert(top, top + by - 1);
        m_rows.insertEmpty(top, by);
        m_sortKeys.insertEmpty(top, by);
        m_listener.rowsInserted();
    } else {
        // Fewer rows before it than it was shown after (rows gone since): those before it go.
        const int n = std::min(-by, top);
        if (n == 0) return 0;
        m_listener.rowsToRemove(top - n, top - 1);
        m_rows.remove(top - n, n);
        m_sortKeys.remove(top - n, n);
        m_listener.rowsRemoved();
        by = -n;
    }
    m_floatTop = top + by;
    return by;
}

void KeyedPager::placeFloating() {
    if (!isFloating()) return;
    if (!m_floatPlaceKnown) {
        const int top = m_floatTop;
        const QVariant sortKey = m_sortKeys[top];
        const Mark* m = m_marks.before(sortKey);
        if (m && m->pos == 0) m = nullptr;
        m_floatToCome = (m ? m->pos : 0) + countBefore(m, sortKey, rowKeys(top)) - top;
        m_floatPlaceKnown = true;
        // In idle time the count is a turn's work: it goes down from the next turn on.
        if (m_shiftAtMost > 0 && m_floatToCome != 0) return;
    }
    // In idle time it goes down so many rows a turn (the grid's work grows with the rows put in
    // at once), its place kept: the rows above it are those of the order up to there, as while
    // it floated.
    const int by = m_shiftAtMost > 0 ? std::clamp(m_floatToCome, -m_shiftAtMost, m_shiftAtMost) : m_floatToCome;
    const int moved = shiftFloating(by);
    m_floatToCome = moved == by ? m_floatToCome - by : 0;
    if (m_floatToCome != 0) return;
    const int placed = m_floatTop;
    floatSettled();
    // The rows above it were read apart from it: those added between since are put in.
    mendSeam(placed);
}

void KeyedPager::floatSettled() {
    m_floatPlaceKnown = false;
    m_floatTop = -1;
    m_placed = std::max<int>(m_placed, int(m_rows.size()));
    if (std::exchange(m_floatAtEnd, false) && !m_pageFailed) {
        // The part reaches the end: its place counts the rows.
        m_placed = int(m_rows.size());
        m_walkDone = true;
        m_countTakenOver = false;
    }
}

void KeyedPager::settleFloating() {
    if (!isFloating()) return;
    try {
        placeFloating();
    } catch (const SvError& e) {
        reportPageFailure(e);
        dropFloating();
    }
}

void KeyedPager::floatPastMark(const Mark& mark) {
    // Passed: counted from the mark before it, within a mark's step. On its way down already in
    // idle time, it goes on in the next turn.
    if (isFloating() && !(m_floatPlaceKnown && m_shiftAtMost > 0) &&
        !m_marks.sortsBefore(mark.sortKey, m_sortKeys[m_floatTop]))
        placeFloating();
}

void KeyedPager::dropFloating() {
    if (!isFloating()) return;
    const int top = m_floatTop;
    m_floatTop = -1;
    m_floatPlaceKnown = false;
    m_floatAtEnd = false;
    // Its rows are read again at their places as they are shown.
    for (int i = top; i < m_rows.size(); ++i) {
        m_rows[i] = Row();
        m_sortKeys[i] = QVariant();
    }
    m_placed = std::max<int>(m_placed, int(m_rows.size()));
    if (top < m_rows.size()) m_listener.rowsReadAgain(top, size() - 1);
}

QVector<KeyedPager::Row> KeyedPager::rowsAfter(const QVariant& sortKey, const QVariantList& keys, int n) {
    return rowsBeside(sortKey, keys, n, true);
}

QVector<KeyedPager::Row> KeyedPager::rowsBefore(const QVariant& sortKey, const QVariantList& keys, int n) {
    return rowsBeside(sortKey, keys, n, false);
}

QVector<KeyedPager::Row> KeyedPager::rowsBeside(const QVariant& sortKey, const QVariantList& keys, int n, bool after) {
    // Kept prepared where its text comes again: the rows a find or a move shows beside a row, so
    // many as the pager reads there each time.
    const SqlCondition beside = rowsSelect(
        false, [&](const QVariant& arm, QVariantList& v) { return beyond(arm, after, v, sortKey, keys); }, after, n);
    QVector<Row> rows;
    if (n == m_firstRead || n == m_batch || n == kRowsAfterFound) {
        ReusedQuery q = m_conn.QueryReused(beside.text, beside.values);
        rows = readPage(*q, n);
        q->finish();
    } else {
        QSqlQuery q = m_conn.Query(beside.text, beside.values);
        rows = readPage(q, n);
        q.finish();
    }
    if (!after) std::reverse(rows.begin(), rows.end());
    return rows;
}

void KeyedPager::rowsAround(const QVariant& sortKey, const QVariantList& keys, int before, int after, Near& near) {
    const bool up = near.beforeAsked < before;
    const bool down = near.afterAsked < after;
    if (!up && !down) return;
    if (!down) {
        near.before = rowsBefore(sortKey, keys, before);
        near.beforeAsked = before;
        return;
    }
    if (!up) {
        near.after = rowsAfter(sortKey, keys, after);
        near.afterAsked = after;
        return;
    }
    // Each side read in its own order; the rows tell their side.
    const SqlCondition above = rowsSelect(
        false, [&](const QVariant& arm, QVariantList& v) { return beyond(arm, false, v, sortKey, keys); }, false,
        before);
    const SqlCondition below = rowsSelect(
        false, [&](const QVariant& arm, QVariantList& v) { return beyond(arm, true, v, sortKey, keys); }, true, after);
    ReusedQuery q = m_conn.QueryReused(bothSides(above.text, below.text), above.values + below.values);
    const QVector<Row> rows = readPage(*q, before + after);
    q->finish();
    near.take(rows, 0, int(m_fields.size()) + 1, before, after);
}

void KeyedPager::inSightOfFound(const QVariant& sortKey, const QVariantList& keys, int above, Near& near) {
    // The grid shows a row found at the top of its sight: it and a screenful after it. Only where
    // the order ends short of that are rows above it in sight, as many as those after it lack;
    // the other rows before it are read by key as they are scrolled to.
    const int sight = std::max(m_firstRead, std::min(m_batch, kRowsAfterFound));
    rowsAround(sortKey, keys, 0, sight, near);
    const int lack = near.after.size() < near.afterAsked ? std::max(0, m_firstRead - 1 - int(near.after.size())) : 0;
    // Read as many as a first read (a statement kept prepared), those in sight laid.
    const int before = std::min(above, lack);
    if (before > near.beforeAsked) rowsAround(sortKey, keys, above, near.afterAsked, near);
    if (near.before.size() > before) {
        // Read with it (the rows around it joined to it) but out of sight: not laid.
        near.before = near.before.mid(near.before.size() - before);
        near.beforeAsked = before;
    }
}

void KeyedPager::Near::take(const QVector<Row>& rows, int from, int cols, int up, int down) {
    before.clear();
    after.clear();
    for (const Row& r : rows) {
        const QVariant side = r.value(from);
        if (!side.isNull()) (toInteger(side) == 0 ? before : after) << r.mid(from + 1, cols);
    }
    // Read going up, nearest first.
    std::reverse(before.begin(), before.end());
    beforeAsked = up;
    afterAsked = down;
}

bool KeyedPager::extendFloating(int row) {
    try {
        while (isFloating() && !m_floatAtEnd && row >= m_rows.size()) {
            const int last = int(m_rows.size()) - 1;
            if (!isRead(last) || !m_sortKeys[last].isValid()) break;
            const int n = std::max(kRowsAfterFound, row - last);
            QVector<Row> more = rowsAfter(m_sortKeys[last], rowKeys(last), n);
            m_floatAtEnd = more.size() < n;
            if (more.isEmpty()) break;
            setRowTotal(last + 1 + int(more.size()));
            for (int i = 0; i < more.size(); ++i) storeRead(last + 1 + i, std::move(more[i]));
        }
    } catch (const SvError& e) {
        m_floatAtEnd = true;
        reportPageFailure(e);
    }
    return row < m_rows.size();
}

int KeyedPager::floatFound(int at, Row row, const QVariant& sortKey, const QVariantList& keys, Near near,
                           bool withBefore) {
    // Further down than counted: the row floats at the least place it can have, the rows
    // after it read on from it, until the walk passes it. With the rows right above it as the
    // order has them now, in the floating part too: rows held there were read apart from it.
    setRowTotal(at);
    inSightOfFound(sortKey, keys, withBefore && m_keysUnique ? std::min(m_firstRead, at) : 0, near);
    QVector<Row> head = near.before;
    const QVector<Row>& after = near.after;
    setRowTotal(at + 1 + int(after.size()));
    storeRead(at, std::move(row));
    for (int i = 0; i < after.size(); ++i) storeRead(at + 1 + i, after[i]);
    const int top = at - int(head.size());
    if (!head.isEmpty()) replaceRows(top, at, head, 0, int(head.size()));
    m_floatTop = top;
    m_floatPlaceKnown = false;
    m_floatAtEnd = after.size() < near.afterAsked;
    m_endFloats = false;
    // Right under rows read apart from it: it stands next to them only as the order does (in an order
    // no index gives, its place is counted in idle time, and the seam mended then).
    if (m_order.indexed) mendSeam(top);
    at = m_floatTop + int(head.size());
    // Counted already: idle time places it.
    if (m_walkDone) m_listener.walkPending();
    return at;
}

QVector<KeyedPager::Row> KeyedPager::readEndRows(int rows) {
    auto read = [&](const Where& where) {
        const SqlCondition last = rowsSelect(false, where, false, rows);
        ReusedQuery q = m_conn.QueryReused(last.text, last.values);
        QVector<Row> end = readPage(*q, rows);
        q->finish();
        std::reverse(end.begin(), end.end());
        return end;
    };
    if (!m_groups.isEmpty() && m_order.ascending) {
        // The groups of the greatest text hold the last rows, unless they are fewer: those
        // groups alone are read (the persons of no listed prefix sort first).
        const QVariant top = m_groups.greatestKey();
        if (!top.isNull()) {
            const QString topText = textFromDb(top);
            QVector<Row> end = read([&](const QVariant& arm, QVariantList&) {
                return !arm.isNull() && textFromDb(arm) == topText ? QStringLiteral("1 = 1") : kNone;
            });
            if (end.size() == rows) return end;
        }
    }
    return read(nullptr);
}
