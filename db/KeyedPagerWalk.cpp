// The walk of idle time: the marks laid one bounded skip at a time, and the count.
#include "core/SvError.h"
#include "core/TextOrder.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
#include "db/KeyedPagerParts.h"
#include "db/NextRow.h"

#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

using namespace keyedparts;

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

int KeyedPager::countKeys() const {
    if (!m_groups.isEmpty()) return countAll();
    // The key fields alone are counted, which an index holds.
    const QString keys =
        QStringLiteral("SELECT %1 FROM (\n%2\n) sv_sort").arg(m_order.keys.join(QStringLiteral(", ")), m_order.base);
    return static_cast<int>(toInteger(m_conn.Scalar(countOf(keys), m_order.values)));
}

bool KeyedPager::walkStep(int shiftAtMost) {
    const QScopedValueRollback bound(m_shiftAtMost, shiftAtMost);
    // A floating part on its way to its place goes on first.
    if (isFloating() && m_floatPlaceKnown) {
        settleFloating();
        return true;
    }
    // Rows seen to have come or gone since the count: the rows are counted again.
    if (m_recount && m_walkDone && !isFloating()) {
        m_recount = false;
        try {
            m_count = countKeys();
            announceCount();
        } catch (const DbConnectionLost& e) {
            m_recount = true;
            holdWalk(e);
            return false;
        } catch (const SvError& e) {
            reportPageFailure(e);
        }
        return hasIdleWork();
    }
    // Every mark is laid, one bounded skip on the index a step, so that each step ends soon
    // however long the list (one count of the rows grows with it), and the finds count a
    // mark's stretch at most. A count taken over lays them too: the finds and a row floating
    // past the marks are then placed from a mark near them, not by a count from the top.
    if (!m_marksDone) return markStep();
    if (!m_walkDone && m_marks.isEmpty()) {
        countInstead();
        return false;
    }
    // The marks stay as far as they are laid: a page or a find further down lays or counts
    // what it needs.
    if (!m_walkDone) {
        try {
            m_placed = countKeys();
        } catch (const DbConnectionLost& e) {
            holdWalk(e);
            return false;
        } catch (const SvError& e) {
            reportPageFailure(e);  // the rows placed so far stay
        }
        m_walkDone = true;
    }
    // A row found past the marks takes its place once the rows are counted.
    settleFloating();
    return false;
}

void KeyedPager::countAgain() {
    if (!m_countTakenOver) return;
    m_countTakenOver = false;
    try {
        const int count = countKeys();
        // A floating part first takes its place among the rows as they were.
        settleFloating();
        m_placed = count;
        if (!isFloating()) setRowTotal(count);
        announceCount();
    } catch (const SvError& e) {
        reportPageFailure(e);
    }
}

void KeyedPager::countRows() {
    // Counted already: nothing is left to count (the marks are laid on in idle time).
    if (m_walkDone && !m_countTakenOver && !isFloating()) {
        publishPlaced();
        return;
    }
    if (!m_groups.isEmpty() && !m_walkDone) {
        // By groups every group is counted on its index at once; the walk lays the marks on
        // in idle time.
        try {
            m_placed = countAll();
            m_walkDone = true;
            m_countTakenOver = false;
            settleFloating();
            publishPlaced();
            return;
        } catch (const SvError& e) {
            reportPageFailure(e);
        }
    }
    while (walkStep()) {}
    countAgain();
    publishPlaced();
}

void KeyedPager::holdWalk(const DbConnectionLost& lost) {
    // The marks laid stand: the walk goes on from the last one on a new session.
    reportPageFailure(lost);
    m_walkHeld = true;
}

bool KeyedPager::markStep() {
    if (m_marksDone) return false;
    if (!m_order.indexed) {
        // A mark would sort every row: the rows are counted instead, once; a row found floats on
        // until idle time counts its place.
        m_marks.clear();
        m_marksDone = true;
        try {
            m_placed = countAll();
            m_count = m_placed;  // told as counted, a row floating or not
        } catch (const DbConnectionLost& e) {
            m_marksDone = false;
            holdWalk(e);
            return false;
        } catch (const SvError& e) {
            reportPageFailure(e);
            m_placed = size();
        }
        m_walkDone = true;
        m_countTakenOver = false;
        return false;
    }
    if (m_marks.isEmpty()) {
        // Keys found repeating since: the rows are counted.
        countInstead();
        return false;
    }
    const Mark last = m_marks.last();
    try {
        // The rows past the mark: those of its sort key, then those of a greater one, each
        // an index range. The rows on both sides of the next mark's place come back: alike,
        // they cannot be told apart.
        // A sort key that many rows share (a group of one text) ties more rows than a mark's
        // step: they are counted up to the step, and the next mark is then among them.
        // By groups read in turn, one statement reads the rows past the mark whatever their
        // sort keys, reading no group past those its rows reach: no count of the ties first.
        const bool inTurn = !m_groups.isEmpty() && !m_groups.byKey(true).isEmpty();
        if (!last.lastOfKey && !inTurn) {
            // The next mark is most often among the rows of the mark's own sort key (a group of one
            // text, a long run of ties): those alone are read first, a mark's step of them.
            const SqlCondition same = rowsSelect(
                true,
                [&](const QVariant& arm, QVariantList& v) { return tiesBeyond(arm, true, v, last.sortKey, last.keys); },
                true, 3, kMarkRows - 2, false, !m_groups.isEmpty());
            ReusedQuery q = m_conn.QueryReused(same.text, same.values);
            const QVector<Row> rows = readPage(*q, 3);
            q->finish();
            if (rows.size() == 3) {
                const MarkRead read = layMark(rows, last.pos + kMarkRows);
                if (read == MarkRead::Unfit) return false;
                if (read == MarkRead::Laid) return true;
            }
        }
        int ties = 0;
        if (!last.lastOfKey && !inTurn) {
            ties = countUpTo(
                [&](const QVariant& arm, QVariantList& v) { return tiesBeyond(arm, true, v, last.sortKey, last.keys); },
                kMarkRows - 1);
        }
        const int skip = kMarkRows - 2 - ties;
        // A chain of places keeps its skips in its text, so that the engine plans it once; a
        // short list lays its marks one a statement, a chain's planning costing more there.
        if (skip == kMarkRows - 2 && m_groups.isEmpty() && m_marks.size() > kMarksBeforeChains &&
            m_conn.dialect().lateralJoins()) {
            int laid = 0;
            for (const QVector<Row>& rows : chainedMarkRows(last)) {
                const MarkRead read = layMark(rows, last.pos + (laid + 1) * kMarkRows);
                if (read == MarkRead::Unfit) return false;
                if (read == MarkRead::End) break;
                ++laid;
            }
            // The next step goes on from the last mark laid, and finds the end from there.
            if (laid > 0) return true;
        } else {
            QSqlQuery* step = nullptr;
            QSqlQuery chained;
            // By groups the statement of the groups past the mark's, its numbers of rows bound:
            // kept prepared for every step among the same groups.
            std::optional<ReusedQuery> byGroups;
            if (skip >= 0 && !m_groups.isEmpty() && !inTurn) {
                const SqlCondition next = rowsSelect(
                    true, [&](const QVariant& arm, QVariantList& v) { return keyBeyond(arm, true, v, last.sortKey); },
                    true, 3, skip, false, true);
                byGroups.emplace(m_conn.QueryReused(next.text, next.values));
                step = &**byGroups;
            } else if (skip >= 0 && m_groups.isEmpty()) {
                // The same statement every step: prepared once for the order.
                if (!m_walkStatement) {
                    QVariantList none;
                    m_walkStatement = std::make_unique<QSqlQuery>(m_conn.Prepare(
                        walkSelect() + QStringLiteral(" WHERE ") + keyBeyond(QVariant(), true, none, QVariant()) +
                        pagedOrder(true) + QStringLiteral(" LIMIT 3 OFFSET ?")));
                }
                m_conn.ExecutePrepared(*m_walkStatement, withBase({last.sortKey, skip}));
                step = m_walkStatement.get();
            } else {
                const SqlCondition next = rowsSelect(
                    true,
                    [&](const QVariant& arm, QVariantList& v) { return beyond(arm, true, v, last.sortKey, last.keys); },
                    true, 3, kMarkRows - 2, false, !m_groups.isEmpty());
                if (m_groups.isEmpty()) {
                    chained = m_conn.Query(next.text, next.values);
                    step = &chained;
                } else {
                    byGroups.emplace(m_conn.QueryReused(next.text, next.values));
                    step = &**byGroups;
                }
            }
            const QVector<Row> rows = readPage(*step, 3);
            step->finish();
            const MarkRead read = layMark(rows, last.pos + kMarkRows);
            if (read == MarkRead::Unfit) return false;
            if (read == MarkRead::Laid) return true;
        }
        // The last rows: fewer than a mark's step (those of its sort key too, by groups in turn).
        const int rest = countWhere({[&](const QVariant& arm, QVariantList& v) {
            return inTurn ? beyond(arm, true, v, last.sortKey, last.keys) : keyBeyond(arm, true, v, last.sortKey);
        }});
        m_placed = last.pos + 1 + ties + rest;
        m_walkDone = true;
        m_marksDone = true;
        m_countTakenOver = false;
        placeFloating();
    } catch (const DbConnectionLost& e) {
        holdWalk(e);
        return false;
    } catch (const SvError& e) {
        reportPageFailure(e);  // the rows placed so far stay
    }
    m_walkDone = true;
    m_marksDone = true;
    return false;
}

KeyedPager::MarkRead KeyedPager::layMark(const QVector<Row>& rows, int pos) {
    auto alike = [](const Row& a, const Row& b) {
        for (int c = 0; c < a.size(); ++c) {
            if (a[c].isNull() || b[c].isNull()) return a[c].isNull() == b[c].isNull();
            if (textFromDb(a[c]).compare(textFromDb(b[c]), c == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive))
                return false;
        }
        return true;
    };
    auto hasNull = [](const Row& r) {
        return std::any_of(r.cbegin(), r.cend(), [](const QVariant& v) { return v.isNull(); });
    };
    if (rows.size() < 2) {
        // A row before the place whose keys hold a null ends a chain of places early.
        if (!rows.isEmpty() && hasNull(rows[0])) {
            countInstead();
            return MarkRead::Unfit;
        }
        return MarkRead::End;
    }
    const Row& mark = rows[1];
    const bool nulls = hasNull(mark);
    if (nulls || alike(rows[0], mark) || (rows.size() == 3 && alike(mark, rows[2]))) {
        if (!nulls) keysRepeat();
        countInstead();
        return MarkRead::Unfit;
    }
    const bool lastOfKey = rows.size() == 3 && textFromDb(rows[2][0]) != textFromDb(mark[0]);
    m_marks << Mark{pos, mark[0], mark.mid(1), lastOfKey};
    floatPastMark(m_marks.last());
    m_placed = std::max(m_placed, pos + 1);
    return MarkRead::Laid;
}

QVector<QVector<KeyedPager::Row>> KeyedPager::chainedMarkRows(const Mark& last) {
    if (!m_chainStatement)
        m_chainStatement = std::make_unique<QSqlQuery>(m_conn.Prepare(chainedWalkSelect(kMarksPerStep)));
    // Each of the statement's subqueries holds the record source.
    QVariantList values;
    for (int i = 0; i < 3 * kMarksPerStep; ++i) {
        values << m_order.values;
        if (i == 0) values << last.sortKey;
    }
    m_conn.ExecutePrepared(*m_chainStatement, values);
    QSqlQuery& q = *m_chainStatement;
    QVector<QVector<Row>> places;
    if (!nextRow(q)) {
        const QString error = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("no row");
        q.finish();
        throw SvError(-1, error, QStringLiteral("QuerySource"));
    }
    const int width = int(m_order.keys.size()) + 1;
    for (int place = 0; place < kMarksPerStep; ++place) {
        QVector<Row> rows;
        for (int r = 0; r < 3; ++r) {
            const int from = (place * 3 + r) * width;
            // The sort key is never null: a null one is a row past the end.
            if (q.value(from).isNull()) break;
            Row row(width);
            for (int c = 0; c < width; ++c) row[c] = q.value(from + c);
            rows << std::move(row);
        }
        const bool ends = rows.size() < 3;
        places << std::move(rows);
        if (ends) break;
    }
    q.finish();
    return places;
}

bool KeyedPager::endKnown() const {
    // A floating part stands short of its place: the rows after it are not the last ones.
    return m_countAnnounced && !m_countTakenOver && !isFloating();
}

bool KeyedPager::endNearer(const Mark& mark, int from, int to) const {
    return endKnown() && int(m_rows.size()) - to < from - mark.pos;
}

void KeyedPager::marksFor(int from, int to) {
    // Laying a mark may move a floating part under the rows being read.
    while (!isFloating() && !m_marksDone && !m_marks.isEmpty() && from - m_marks.last().pos >= kMarkRows &&
           !endNearer(m_marks.last(), from, to) && markStep()) {}
}

void KeyedPager::publishPlaced(int atMost) {
    // The walk ended short of a floating part: counted from the marks laid (in idle time the
    // walk's own steps move it, a turn's step at a time).
    if (m_marksDone && atMost <= 0) settleFloating();
    // Rows placed past a floating part wait for it: its rows stand for theirs until then.
    if (!isFloating()) setRowTotal(atMost > 0 ? std::min(m_placed, size() + atMost) : m_placed);
    // A list of a page or less is read whole once counted, as a first read holding it would be:
    // its finds then place their rows among the rows read, counting nothing.
    if (m_walkDone && !m_marks.isEmpty() && !isFloating() && m_keysUnique && size() <= m_batch) {
        ensureRows(0, size());
        if (!m_pageFailed) m_marks.clear();
    }
    if (m_walkDone && (isFloating() || size() >= m_placed)) announceCount();
}

void KeyedPager::announceCount() {
    // Told once, and again when counted anew (a count taken over, rows added since) to another:
    // the rows counted again since rows came or went, else the rows placed.
    const int count = m_count >= 0 ? m_count : size();
    if (m_countAnnounced && (isFloating() || count == m_announced)) return;
    m_countAnnounced = true;
    m_announced = count;
    m_listener.countKnown(count);
}

bool KeyedPager::walkTo(int row) {
    publishPlaced();
    // Rows a little past a floating part are read on from its last row.
    if (isFloating() && row >= m_rows.size() && row - int(m_rows.size()) < kSeekRows) extendFloating(row);
    if (row >= m_rows.size()) {
        while (row >= m_placed && markStep()) {}
        publishPlaced();
    }
    return row >= 0 && row < m_rows.size();
}

void KeyedPager::fetchMore() {
    if (isFloating() && !m_floatAtEnd)
        extendFloating(size() + kRowsAfterFound - 1);
    else
        markStep();
    publishPlaced();
}

void KeyedPager::finishWalk() {
    while (markStep()) {}
    countAgain();
    publishPlaced();
}

void KeyedPager::marksFromRead() {
    // Rows read at their places (none floats) lay the marks that fall on them.
    while (m_keysUnique && !m_marksDone && !m_marks.isEmpty() && !isFloating()) {
        const int at = m_marks.last().pos + kMarkRows;
        if (at >= size() || !isRead(at) || !m_sortKeys[at].isValid()) return;
        const QVariantList keys = rowKeys(at);
        if (std::any_of(keys.cbegin(), keys.cend(), [](const QVariant& v) { return v.isNull(); })) return;
        // Unknown without the next row: its ties are counted.
        const bool lastOfKey = at + 1 < size() && isRead(at + 1) && m_sortKeys[at + 1].isValid() &&
                               textFromDb(m_sortKeys[at + 1]) != textFromDb(m_sortKeys[at]);
        m_marks << Mark{at, m_sortKeys[at], keys, lastOfKey};
        m_placed = std::max(m_placed, at + 1);
    }
}

QString KeyedPager::walkSelect() const {
    return QStringLiteral("SELECT %1 AS sv_sortkey, %2 FROM (\n%3\n) sv_sort")
        .arg(m_order.sortKey, m_order.keys.join(QStringLiteral(", ")), m_order.base);
}

QString KeyedPager::chainedWalkSelect(int marks) const {
    QStringList columns{m_order.sortKey + QStringLiteral(" AS sv_k")};
    for (qsizetype i = 0; i < m_order.keys.size(); ++i)
        columns << m_order.keys[i] + QStringLiteral(" AS sv_k%1").arg(i);
    const QString select =
        QStringLiteral("SELECT %1 FROM (\n%2\n) sv_sort WHERE ").arg(columns.join(QStringLiteral(", ")), m_order.base);
    const QString order = pagedOrder(true);
    QStringList exprs{m_order.sortKey};
    exprs << m_order.keys;
    const QString op = m_order.ascending ? QStringLiteral(" > ") : QStringLiteral(" < ");
    // The rows past another subquery's row: one range of the index from it.
    auto past = [&](const QString& alias) {
        QStringList refs{alias + QStringLiteral(".sv_k")};
        for (qsizetype i = 0; i < m_order.keys.size(); ++i) refs << alias + QStringLiteral(".sv_k%1").arg(i);
        return QStringLiteral("(%1)%2(%3)").arg(exprs.join(QStringLiteral(", ")), op, refs.join(QStringLiteral(", ")));
    };
    QStringList from{QStringLiteral("(SELECT 1 AS sv_one) sv_start")};
    QStringList out;
    QString mark;
    for (int j = 1; j <= marks; ++j) {
        const QString before = QStringLiteral("sv_p%1").arg(j);
        const QString at = QStringLiteral("sv_m%1").arg(j);
        const QString after = QStringLiteral("sv_n%1").arg(j);
        // The row before the place: the rows up to it skipped, past the last mark's sort key
        // (no other row holds it) for the first, past the place before for each later one.
        const QString first = (j == 1 ? m_order.sortKey + op + QStringLiteral("?") : past(mark)) + order +
                              QStringLiteral(" LIMIT 1 OFFSET %1").arg(kMarkRows - 2);
        from << QStringLiteral("LEFT JOIN LATERAL (%1%2) %3 ON TRUE").arg(select, first, before);
        from << QStringLiteral("LEFT JOIN LATERAL (%1%2%3 LIMIT 1) %4 ON TRUE").arg(select, past(before), order, at);
        from << QStringLiteral("LEFT JOIN LATERAL (%1%2%3 LIMIT 1) %4 ON TRUE").arg(select, past(at), order, after);
        out << before + QStringLiteral(".*") << at + QStringLiteral(".*") << after + QStringLiteral(".*");
        mark = at;
    }
    return QStringLiteral("SELECT %1 FROM %2").arg(out.join(QStringLiteral(", ")), from.join(QLatin1Char('\n')));
}
