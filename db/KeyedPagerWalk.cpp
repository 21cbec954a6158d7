// The walk of idle time: a look at the company's changes, the marks laid one bounded skip of the
// index at a time, the count, and the rows in sight set at their places.
#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
#include "db/KeyedPagerParts.h"

#include <QSqlQuery>

#include <algorithm>
#include <limits>

using namespace keyedparts;

bool KeyedPager::walkStep(int publishRows) {
    if (m_walkHeld) return false;
    try {
        // The marks and the count are laid at one state of the company: looked at once they are,
        // a change seen since starts the walk again from the first mark.
        if (!m_walked) {
            markStep();
            if (m_walked) look();
            placeFloating();
        } else if (m_changed || m_floats) {
            settle();
            look();
        } else if (m_check) {
            checkSight();
        }
        publish(publishRows);
    } catch (const std::exception& e) {
        walkFailed(e);
        return false;
    }
    readSucceeded();
    return hasIdleWork();
}

bool KeyedPager::markStep() {
    if (m_walked) return false;
    if (!m_order.indexed || m_byPlace) {
        // No index gives the order (or keys bound no range): a mark would sort every row, so the
        // rows are counted once instead.
        m_count = countAll();
        m_walked = true;
        m_takenOver = false;
        return false;
    }
    // The row a mark's stretch past the last mark laid (the first: past the first row), and the row
    // after it, which alike would tell that the keys do not tell rows apart.
    const KeyedMark* last = m_fresh > 0 ? &m_marks[m_fresh - 1] : nullptr;
    const SqlCondition next =
        last ? sideSelect(true, Anchor::of(last->sortKey, last->keys), true, false, 2, kMarkRows - 1)
             : rowsSelect(true, nullptr, true, 2, kMarkRows);
    ReusedQuery q = m_conn.QueryReused(next.text, next.values);
    const QVector<Row> rows = readPage(*q, 2);
    q->finish();
    const int pos = (last ? last->pos : 0) + kMarkRows;
    if (!rows.isEmpty()) {
        const Row& mark = rows.first();
        const bool nulls = std::any_of(mark.cbegin() + 1, mark.cend(), [](const QVariant& v) { return v.isNull(); });
        const bool repeats =
            rows.size() == 2 && textFromDb(rows[0][0]) == textFromDb(rows[1][0]) &&
            std::equal(mark.cbegin() + 1, mark.cend(), rows[1].cbegin() + 1, [](const QVariant& a, const QVariant& b) {
                return textFromDb(a).compare(textFromDb(b), Qt::CaseInsensitive) == 0;
            });
        if (nulls || repeats) {
            readByPlace();
            return false;
        }
        m_marks.lay(m_fresh++, {pos, mark[0], mark.mid(1)});
        return true;
    }
    // The end: fewer than a mark's stretch past the last mark.
    const SqlCondition rest =
        last ? sideSelect(true, Anchor::of(last->sortKey, last->keys), true, false, kMarkRows) : SqlCondition();
    m_count = last ? (last->pos + 1 +
                      static_cast<int>(toInteger(scalarKept(
                          QStringLiteral("SELECT COUNT(*) FROM (\n%1\n) sv_rest").arg(rest.text), rest.values))))
                   : countAll();
    m_marks.keep(m_fresh);
    m_walked = true;
    m_takenOver = false;
    return false;
}

int KeyedPager::placedRows() const { return m_fresh > 0 ? m_marks[m_fresh - 1].pos + 1 : 0; }

bool KeyedPager::placeOf(const Row& row, int near, int& place, bool bounded) {
    const QVariant sortKey = row.value(m_fields.size());
    const QVariantList keys = rowKeys(row);
    const int cap = bounded && m_order.indexed ? 2 * kMarkRows : std::numeric_limits<int>::max();
    // From the mark laid at or before the place it is near (the first row before any): the rows from
    // the mark up to it, or, should it lie before the mark, those from it up to the mark.
    const KeyedMark* m = near < 0 ? m_marks.before(sortKey, m_fresh) : m_marks.atOrBefore(near, m_fresh);
    BoundedCount down = countBefore(m, sortKey, keys, cap);
    if (near >= 0 && m && down.rows == 0) {
        const KeyedMark at{0, sortKey, keys};
        const BoundedCount up = countBefore(&at, m->sortKey, m->keys, cap);
        place = m->pos - up.rows;
        if (up.exact) return true;
    } else if (down.exact) {
        place = (m ? m->pos : 0) + down.rows;
        return true;
    }
    // Far from that place: from the last mark whose sort key comes before its own.
    if (const KeyedMark* before = m_marks.before(sortKey, m_fresh); before != m) {
        down = countBefore(before, sortKey, keys, cap);
        m = before;
    }
    place = (m ? m->pos : 0) + down.rows;
    return down.exact;
}

void KeyedPager::placeFloating() {
    if (!m_floats || m_sight.isEmpty()) return;
    const int n = int(m_sight.size());
    if (m_walked && m_atEnd) {
        // The last rows: the count places them.
        moveSight(m_count - n);
        m_floats = false;
        return;
    }
    if (!m_walked) {
        // Not passed yet by the last mark laid (below it already, or after it in the order): it floats
        // below the rows placed.
        if (m_fresh == 0) return;
        const KeyedMark& last = m_marks[m_fresh - 1];
        if (m_top > last.pos) return;
        if (m_marks.sortsBefore(last.sortKey, m_sight.first().value(m_fields.size()))) {
            moveSight(last.pos + 1);
            return;
        }
    }
    int place = 0;
    // Bounded while the walk goes on (it passes the sight again soon); at its end, however far.
    if (!placeOf(m_sight.first(), m_walked ? m_top : placedRows() - 1, place, !m_walked)) return;
    moveSight(place);
    m_floats = false;
}

void KeyedPager::settle() {
    // A floating sight at its place first; then, after a change, the rows in sight read again from
    // the middle one's keys and set at the place counted for it.
    placeFloating();
    if (m_floats) return;
    if (m_changed && !m_sight.isEmpty()) {
        // A row more on each side: whether they reach an end of the order is read with them.
        const int middle = m_top + int(m_sight.size()) / 2;
        Read read = readAround(heldAnchor(middle), middle - m_top + 1, m_top + int(m_sight.size()) - middle + 1);
        const int before = read.before;
        int place = middle;
        if (before < read.rows.size() && placeOf(read.rows[before], middle, place, false))
            moveSight(m_top + place - middle);
        lay(std::move(read), place - before, false);
    }
    m_changed = false;
}

void KeyedPager::checkSight() {
    if (!isLaid()) return;
    m_check = false;
    if (m_sight.isEmpty() || m_byPlace || !m_order.indexed) return;
    // The marks at or before the sight's first row and past its last (else the end of the order).
    const KeyedMark* from = m_marks.atOrBefore(m_top, m_fresh);
    const int end = m_top + int(m_sight.size());
    const KeyedMark* to = nullptr;
    for (int i = 0; i < m_fresh && !to; ++i)
        if (m_marks[i].pos >= end) to = &m_marks[i];
    const int want = (to ? to->pos : m_count) - (from ? from->pos : 0);
    int got = 0;
    if (to) {
        got = countBefore(from, to->sortKey, to->keys, want + 1).rows;
    } else {
        // The mark's own row and those after it, or every row.
        const SqlCondition rest = from ? sideSelect(true, Anchor::of(from->sortKey, from->keys), true, false, want)
                                       : rowsSelect(true, nullptr, true, want + 1);
        got =
            (from ? 1 : 0) + static_cast<int>(toInteger(scalarKept(
                                 QStringLiteral("SELECT COUNT(*) FROM (\n%1\n) sv_rest").arg(rest.text), rest.values)));
    }
    if (got != want) changeSeen();
}

void KeyedPager::publish(int atMost) {
    // Rows placed become rows, so many a turn, below a floating sight none; once the count is laid
    // the grid holds its rows, and the count is told.
    bool laid = m_walked && !m_changed;
    int target = laid ? m_count : std::max(placedRows(), m_count);
    // A placed sight that reaches the end of the order ends the grid's rows: read after the count,
    // where they differ it tells of a change.
    if (m_atEnd && !m_floats && !m_sight.isEmpty()) {
        const int end = m_top + int(m_sight.size());
        if (laid && end != m_count) {
            changeSeen();
            laid = false;
        }
        target = std::min(target, end);
    }
    if (!m_floats && target > m_size) resize(atMost > 0 ? std::min(target, m_size + atMost) : target);
    if (!m_floats && laid && target < m_size) resize(target);
    if (isLaid() && m_told != m_count) {
        m_told = m_count;
        m_listener.countKnown(m_count);
    }
}

void KeyedPager::walkFailed(const std::exception& failure) {
    reportFailure(failure);
    if (dynamic_cast<const DbConnectionLost*>(&failure)) {
        // The marks laid stand: the walk goes on from the last one on a new session.
        m_walkHeld = true;
        return;
    }
    // The rows as far as the grid holds them stand for the count.
    m_count = m_size;
    m_walked = true;
    m_changed = false;
    m_floats = false;
}

bool KeyedPager::canShowMore() const {
    if (m_floats) return !m_atEnd;
    return !m_walkHeld && (m_count >= 0 ? m_size < m_count : !m_walked);
}

void KeyedPager::fetchMore() {
    // Below a floating sight the rows of the order go on: room for a page more, read from it.
    if (m_floats && !m_atEnd) {
        resize(m_size + m_batch);
        showRows(m_size - m_batch, m_size, Shown::Held);
        return;
    }
    walkStep();
}

void KeyedPager::finishWalk() {
    while (walkStep()) {}
}

int KeyedPager::countAll() const {
    if (m_groups.isEmpty()) return static_cast<int>(toInteger(m_conn.Scalar(countOf(m_order.base), m_order.values)));
    // One count a group, each on its index (a group of one text reads no other table).
    QStringList counts;
    QVariantList values;
    for (const Group& g : m_groups.all()) {
        counts << QStringLiteral("(%1)").arg(
            g.oneText ? QStringLiteral("SELECT COUNT(*) FROM (%1) sv_counted").arg(g.base) : countOf(g.base));
        values << m_groups.values();
    }
    return static_cast<int>(
        toInteger(m_conn.Scalar(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")), values)));
}
