// The SQL of the keyed pager's order: the rows on one side of an anchor, each an index range, and
// the counts over such ranges.
#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
#include "db/KeyedPagerParts.h"
#include "db/NextRow.h"

#include <QSqlQuery>

#include <algorithm>

using namespace keyedparts;

namespace {

// The sort key then the key fields, each with its direction.
QStringList orderParts(const KeyedPager::Order& order, bool forward, bool scan) {
    const QString dir = forward == order.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    // The same order through an expression that no index holds: the rows are then read in table
    // order, not each one fetched as the index is walked.
    QStringList parts{(scan ? QStringLiteral("(%1 || '')").arg(order.sortKey) : order.sortKey) + dir};
    for (const QString& k : order.keys) parts << k + dir;
    return parts;
}

// (e1, e2, ...) op (?, ?, ...), the values added.
QString rowValue(const QStringList& exprs, const QVariantList& anchor, const QString& op, QVariantList& values) {
    if (exprs.size() == 1) {
        values << anchor.first();
        return QStringLiteral("%1 %2 ?").arg(exprs.first(), op);
    }
    QStringList marks;
    for (qsizetype i = 0; i < exprs.size(); ++i) marks << QStringLiteral("?");
    values << anchor;
    return QStringLiteral("(%1) %2 (%3)").arg(exprs.join(QStringLiteral(", ")), op, marks.join(QStringLiteral(", ")));
}

QString limited(int rows, int past) {
    return past >= 0 ? QStringLiteral(" LIMIT %1 OFFSET %2").arg(QString::number(rows), QString::number(past))
                     : QStringLiteral(" LIMIT %1").arg(rows);
}

}  // namespace

QString KeyedPager::sortedSelect(const Order& order) {
    return QStringLiteral("SELECT * FROM (\n%1\n) sv_sort ORDER BY %2")
        .arg(order.base, orderParts(order, true, false).join(QStringLiteral(", ")));
}

QString KeyedPager::pagedOrder(bool forward, bool scan) const {
    QStringList parts = orderParts(m_order, forward, scan);
    // Keys that cannot tell rows apart: every column settles the order, so that reads by place meet.
    if (m_byPlace) {
        const QString dir = forward == m_order.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        for (const QString& f : m_fields) parts << QStringLiteral("sv_sort.") + quotedName(f) + dir;
    }
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

SqlCondition KeyedPager::rowsSelect(bool walk, const Where& where, bool forward, int limit, int offset,
                                    bool scan) const {
    // The condition as made for the group of the key (none: not by groups).
    auto condition = [&](const QVariant& arm, QVariantList& values) {
        return where ? QStringLiteral(" WHERE ") + where(arm, values) : QString();
    };
    auto columns = [&](const QString& base) {
        return walk ? QStringLiteral("SELECT %1 AS sv_sortkey, %2 FROM (\n%3\n) sv_sort")
                          .arg(m_order.sortKey, m_order.keys.join(QStringLiteral(", ")), base)
                    : QStringLiteral("SELECT sv_sort.*, %1 AS sv_sortkey FROM (\n%2\n) sv_sort")
                          .arg(m_order.sortKey, base);
    };
    if (m_groups.isEmpty()) {
        QVariantList values;
        const QString text = columns(m_order.base) + condition(QVariant(), values) + pagedOrder(forward, scan);
        return {text + limited(limit, offset), withBase(values)};
    }
    // A group of one text is in the order of its key fields (then of its columns, where the keys
    // cannot tell rows apart): its index serves it without a sort.
    const QString dir = forward == m_order.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    QStringList withinText = m_order.keys;
    if (m_byPlace)
        for (const QString& f : m_fields) withinText << QStringLiteral("sv_sort.") + quotedName(f);
    for (QString& part : withinText) part += dir;
    QStringList arms;
    SqlCondition out;
    const QVector<QVariant>& keys = m_groups.keys();
    const QString rows = QString::number(limit + std::max(offset, 0));
    // A group read in its own order up to the rows asked for, unless none of its rows meets the
    // condition. merging: an arm of groups of one sort key merged by their keys as SQLite merges
    // them, its rows alone: each arm of the merge is read in the order of its index there.
    const auto arm = [&](qsizetype i, SqlCondition& into, bool merging = false) {
        const Group& g = m_groups.at(i);
        const QString order = g.oneText ? QStringLiteral(" ORDER BY ") + withinText.join(QStringLiteral(", "))
                                        : pagedOrder(forward, scan);
        QVariantList values;
        const QString w = condition(keys.value(i), values);
        if (w.endsWith(kNone)) return QString();
        into.values << m_groups.values() << values;
        if (merging) return columns(g.base) + w;
        return QStringLiteral("SELECT * FROM (%1%2%3 LIMIT %4) sv_arm").arg(columns(g.base), w, order, rows);
    };
    if (const QVector<QVector<qsizetype>>& byKey = m_groups.byKey(forward == m_order.ascending); !byKey.isEmpty()) {
        // Every group of one known text: the groups of one sort key after another in the order,
        // those of one key merged by their keys. The arms of a UNION ALL are read in turn, so that
        // the engine reads no group past the ones the rows asked for reach.
        QString within = withinText.join(QStringLiteral(", "));
        within.replace(QStringLiteral("sv_sort."), QStringLiteral("sv_key."));
        const bool sqlite = m_conn.dialect().engine() == DbEngine::SQLite;
        for (const QVector<qsizetype>& same : byKey) {
            QStringList merged;
            const qsizetype from = out.values.size();
            for (const qsizetype i : same)
                if (QString a = arm(i, out); !a.isEmpty()) merged << a;
            if (sqlite && merged.size() > 1) {
                out.values.resize(from);
                merged.clear();
                for (const qsizetype i : same)
                    if (QString a = arm(i, out, true); !a.isEmpty()) merged << a;
            }
            if (merged.size() == 1) {
                arms << merged.first();
            } else if (!merged.isEmpty()) {
                arms << QStringLiteral("SELECT * FROM (SELECT * FROM (\n%1\n) sv_key ORDER BY %2 LIMIT %3) sv_arm")
                            .arg(merged.join(QStringLiteral("\nUNION ALL\n")), within, rows);
            }
        }
        if (!arms.isEmpty()) {
            out.text = QStringLiteral("SELECT * FROM (\n%1\n) sv_rows").arg(arms.join(QStringLiteral("\nUNION ALL\n")));
            out.text += limited(limit, offset);
            return out;
        }
    }
    for (qsizetype i = 0; i < m_groups.size(); ++i)
        if (QString a = arm(i, out); !a.isEmpty()) arms << a;
    if (arms.isEmpty()) {
        // No group holds such rows: the first group's statement, which reads none.
        arms << QStringLiteral("SELECT * FROM (%1 WHERE 1 = 0 LIMIT 1) sv_arm").arg(columns(m_groups.at(0).base));
        out.values << m_groups.values();
    }
    // The arms merged in the order, by the columns they read.
    QString merged = pagedOrder(forward, false);
    merged.replace(m_order.sortKey, QStringLiteral("sv_rows.sv_sortkey"));
    merged.replace(QStringLiteral("sv_sort."), QStringLiteral("sv_rows."));
    out.text =
        QStringLiteral("SELECT * FROM (\n%1\n) sv_rows%2").arg(arms.join(QStringLiteral("\nUNION ALL\n")), merged);
    out.text += limited(limit, offset);
    return out;
}

SqlCondition KeyedPager::sideSelect(bool walk, const Anchor& anchor, bool forward, bool inclusive, int limit,
                                    int offset) const {
    const QVariant key = anchor.sortKey;
    const QVariantList keys = anchor.keys;
    // By groups, and on the server (whose row values bound one index range), one condition.
    if (!m_groups.isEmpty() || m_conn.dialect().engine() != DbEngine::SQLite)
        return rowsSelect(
            walk, [&](const QVariant& arm, QVariantList& v) { return beyond(arm, forward, v, key, keys, inclusive); },
            forward, limit, offset);
    // SQLite bounds a range of an expression's index by the expression alone, and would walk every
    // row of a long run of ties before the anchor: the anchor's ties past its keys are a range of
    // their own, read in the keys' order, then the rows of the sort keys past its own.
    const int rows = limit + std::max(offset, 0);
    SqlCondition ties = rowsSelect(
        walk, [&](const QVariant& arm, QVariantList& v) { return tiesBeyond(arm, forward, v, key, keys, inclusive); },
        forward, rows);
    QStringList byKeys;
    const QString dir = forward == m_order.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    for (const QString& k : m_order.keys) byKeys << k + dir;
    ties.text.replace(pagedOrder(forward), QStringLiteral(" ORDER BY ") + byKeys.join(QStringLiteral(", ")));
    const SqlCondition past = rowsSelect(
        walk, [&](const QVariant& arm, QVariantList& v) { return keyBeyond(arm, forward, v, key); }, forward, rows);
    return {QStringLiteral("SELECT * FROM (SELECT * FROM (\n%1\n) sv_ties UNION ALL SELECT * FROM (\n%2\n) sv_past) "
                           "sv_side%3")
                .arg(ties.text, past.text, limited(limit, offset)),
            ties.values + past.values};
}

QString KeyedPager::beyond(const QVariant& arm, bool forward, QVariantList& values, const QVariant& sortKey,
                           const QVariantList& keys, bool inclusive) const {
    const bool greater = forward == m_order.ascending;
    const QString op =
        (greater ? QStringLiteral(">") : QStringLiteral("<")) + (inclusive ? QStringLiteral("=") : QString());
    // A group of one text: all of its rows, none, or those past the keys.
    switch (m_groups.relation(arm, greater, sortKey)) {
        case 1:
            return kEvery;
        case -1:
            return kNone;
        case 0:
            return rowValue(m_order.keys, keys, op, values);
        default:
            break;
    }
    if (m_conn.dialect().engine() != DbEngine::SQLite) return keyRange(forward, values, sortKey, keys, inclusive);
    // key >= a AND (key > a OR (key = a AND (keys) > (b))): the first part bounds an index range.
    values << sortKey << sortKey << sortKey;
    const QString past = greater ? QStringLiteral(">") : QStringLiteral("<");
    return QStringLiteral("%1 %2= ? AND (%1 %2 ? OR (%1 = ? AND %3))")
        .arg(m_order.sortKey, past, rowValue(m_order.keys, keys, op, values));
}

QString KeyedPager::keyRange(bool forward, QVariantList& values, const QVariant& sortKey, const QVariantList& keys,
                             bool inclusive) const {
    const bool greater = forward == m_order.ascending;
    QStringList exprs{m_order.sortKey};
    exprs << m_order.keys;
    QVariantList anchor{sortKey};
    anchor << keys;
    return rowValue(
        exprs, anchor,
        (greater ? QStringLiteral(">") : QStringLiteral("<")) + (inclusive ? QStringLiteral("=") : QString()), values);
}

QString KeyedPager::keyBeyond(const QVariant& arm, bool forward, QVariantList& values, const QVariant& sortKey) const {
    if (const int b = m_groups.relation(arm, forward == m_order.ascending, sortKey); b != 2)
        return b == 1 ? kEvery : kNone;
    values << sortKey;
    return m_order.sortKey + (forward == m_order.ascending ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
}

QString KeyedPager::tiesBeyond(const QVariant& arm, bool forward, QVariantList& values, const QVariant& sortKey,
                               const QVariantList& keys, bool inclusive) const {
    const bool greater = forward == m_order.ascending;
    const QString op =
        (greater ? QStringLiteral(">") : QStringLiteral("<")) + (inclusive ? QStringLiteral("=") : QString());
    if (const int b = m_groups.relation(arm, greater, sortKey); b != 2)
        return b == 0 ? rowValue(m_order.keys, keys, op, values) : kNone;
    values << sortKey;
    return QStringLiteral("%1 = ? AND %2").arg(m_order.sortKey, rowValue(m_order.keys, keys, op, values));
}

QVector<SqlCondition> KeyedPager::rangesBefore(const Mark* mark, const QVariant& sortKey,
                                               const QVariantList& keys) const {
    SqlCondition c;
    if (m_conn.dialect().engine() != DbEngine::SQLite) {
        // One range of the index, (key, k1, ...) from the mark to the row.
        if (mark) c.text = keyRange(true, c.values, mark->sortKey, mark->keys, true) + QStringLiteral(" AND ");
        c.text += keyRange(false, c.values, sortKey, keys);
        return {c};
    }
    // Ranges each of whose ends is one sort key: the mark's ties from it on, the sort keys between,
    // the row's ties before it (each tie range bounded by the other end too, so that a row before the
    // mark has none); of one sort key, its ties from the mark up to the row.
    QVector<SqlCondition> ranges;
    if (mark && !isStandIn(sortKey) && m_textOrder.compare(mark->sortKey, sortKey) == 0) {
        // The values follow the text: each half made in turn.
        c.text = tiesBeyond(QVariant(), true, c.values, mark->sortKey, mark->keys, true) + QStringLiteral(" AND ");
        c.text += tiesBeyond(QVariant(), false, c.values, sortKey, keys);
        return {c};
    }
    if (mark) {
        c.text = tiesBeyond(QVariant(), true, c.values, mark->sortKey, mark->keys, true) + QStringLiteral(" AND ");
        c.text += beyond(QVariant(), false, c.values, sortKey, keys);
        ranges << c;
        c = SqlCondition();
        c.text = keyBeyond(QVariant(), true, c.values, mark->sortKey) + QStringLiteral(" AND ");
    }
    c.text += keyBeyond(QVariant(), false, c.values, sortKey);
    ranges << c;
    c = SqlCondition();
    c.text = tiesBeyond(QVariant(), false, c.values, sortKey, keys);
    if (mark) {
        c.text += QStringLiteral(" AND ");
        c.text += beyond(QVariant(), true, c.values, mark->sortKey, mark->keys, true);
    }
    ranges << c;
    return ranges;
}

QStringList KeyedPager::boundedCounts(const QVector<SqlCondition>& ranges, int cap, QVariantList& values) const {
    // Each range read in the order of the index and left after `cap` rows.
    const QString order = m_conn.dialect().engine() == DbEngine::PostgreSQL ? pagedOrder(true) : QString();
    QStringList counts;
    for (const SqlCondition& r : ranges) {
        counts << QStringLiteral(
                      "(SELECT COUNT(*) FROM (SELECT 1 FROM (\n%1\n) sv_sort WHERE %2%3 LIMIT %4) sv_counted)")
                      .arg(m_order.base, r.text, order, QString::number(cap));
        values << m_order.values << r.values;
    }
    return counts;
}

KeyedPager::BoundedCount KeyedPager::boundedCount(const QSqlQuery& q, int from, int parts, int cap) {
    BoundedCount out;
    for (int i = from; i < from + parts; ++i) {
        const int n = static_cast<int>(toInteger(q.value(i)));
        out.rows += n;
        if (n >= cap) out.exact = false;
    }
    return out;
}

KeyedPager::BoundedCount KeyedPager::countBefore(const Mark* mark, const QVariant& sortKey, const QVariantList& keys,
                                                 int cap) const {
    QStringList counts;
    QVariantList values;
    if (m_groups.isEmpty()) {
        counts = boundedCounts(rangesBefore(mark, sortKey, keys), cap, values);
    } else {
        // Each group's rows from the mark to the row, read one group after another and left after
        // `cap` of them all.
        const QVector<QVariant>& groupKey = m_groups.keys();
        for (qsizetype i = 0; i < m_groups.size(); ++i) {
            QVariantList v;
            QString from = mark ? beyond(groupKey.value(i), true, v, mark->sortKey, mark->keys, true) : kEvery;
            if (from == kNone) continue;
            const QString to = beyond(groupKey.value(i), false, v, sortKey, keys);
            if (to == kNone) continue;
            counts << QStringLiteral("SELECT 1 AS sv_one FROM (\n%1\n) sv_sort WHERE %2 AND %3")
                          .arg(m_groups.at(i).base, from, to);
            values << m_groups.values() << v;
        }
        if (counts.isEmpty()) return {};
        const QString sql =
            QStringLiteral("SELECT COUNT(*) FROM (SELECT sv_one FROM (\n%1\n) sv_arms LIMIT %2) sv_counted")
                .arg(counts.join(QStringLiteral("\nUNION ALL\n")), QString::number(cap));
        const int n = static_cast<int>(toInteger(scalarKept(sql, values)));
        return {n, n < cap};
    }
    ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")), values);
    if (!nextRow(*q)) throw SvError(-1, QStringLiteral("no count"), QStringLiteral("QuerySource"));
    const BoundedCount out = boundedCount(*q, 0, int(counts.size()), cap);
    q->finish();
    return out;
}

int KeyedPager::countWhere(const QVector<Where>& parts) const {
    QStringList counts;
    QVariantList values;
    // By groups each group counted apart, by its own condition.
    const QVector<QVariant>& keys = m_groups.keys();
    for (const Where& w : parts) {
        if (m_groups.isEmpty()) {
            QVariantList v;
            const QString where = w(QVariant(), v);
            counts << QStringLiteral("(%1)").arg(
                countOf(QStringLiteral("SELECT 1 FROM (\n%1\n) sv_sort WHERE %2").arg(m_order.base, where)));
            values << m_order.values << v;
            continue;
        }
        for (qsizetype i = 0; i < m_groups.size(); ++i) {
            QVariantList v;
            const QString where = w(keys.value(i), v);
            if (where == kNone) continue;
            const QString rows =
                QStringLiteral("SELECT 1 FROM (\n%1\n) sv_sort WHERE %2").arg(m_groups.at(i).base, where);
            counts << QStringLiteral("(%1)").arg(m_groups.at(i).oneText
                                                     ? QStringLiteral("SELECT COUNT(*) FROM (%1) sv_counted").arg(rows)
                                                     : countOf(rows));
            values << m_groups.values() << v;
        }
    }
    if (counts.isEmpty()) return 0;
    return static_cast<int>(
        toInteger(scalarKept(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")), values)));
}

QVariant KeyedPager::scalarKept(const QString& sql, const QVariantList& values) const {
    ReusedQuery q = m_conn.QueryReused(sql, values);
    const QVariant v = nextRow(*q) ? q->value(0) : QVariant();
    q->finish();
    return v;
}
