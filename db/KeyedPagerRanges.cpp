// The SQL of the keyed pager's order: its ranges of the index and the counts over them.
#include "core/SvError.h"
#include "core/TextOrder.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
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

namespace {

// e1 op ? OR (e1 = ? AND (e2 op ? OR ...)), the last one compared by lastOp; the values
// for its marks are added to `values`.
QString keyChain(const QStringList& exprs, const QVariantList& anchor, const QString& op, const QString& lastOp,
                 QVariantList& values) {
    QString chain = exprs.last() + lastOp;
    QVariantList chainValues{anchor.last()};
    for (int i = int(exprs.size()) - 2; i >= 0; --i) {
        chain = QStringLiteral("%1%2 OR (%1 = ? AND (%3))").arg(exprs[i], op, chain);
        QVariantList v{anchor[i], anchor[i]};
        v << chainValues;
        chainValues = v;
    }
    values << chainValues;
    return chain;
}

// The sort key then the key fields, each with its direction.
QStringList orderParts(const KeyedPager::Order& order, bool forward, bool scan) {
    const QString dir = forward == order.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    // The same order through an expression that no index holds: the rows are then read
    // in table order, not each one fetched as the index is walked.
    QStringList parts{(scan ? QStringLiteral("(%1 || '')").arg(order.sortKey) : order.sortKey) + dir};
    for (const QString& k : order.keys) parts << k + dir;
    return parts;
}

}  // namespace

QString KeyedPager::pagedSelect() const {
    return QStringLiteral("SELECT sv_sort.*, %1 AS sv_sortkey FROM (\n%2\n) sv_sort")
        .arg(m_order.sortKey, m_order.base);
}

QString KeyedPager::sortedSelect(const Order& order) {
    return QStringLiteral("SELECT * FROM (\n%1\n) sv_sort ORDER BY %2")
        .arg(order.base, orderParts(order, true, false).join(QStringLiteral(", ")));
}

SqlCondition KeyedPager::rowsSelect(bool walk, const Where& where, bool forward, int limit, int offset, bool scan,
                                    bool markedRows) const {
    // The condition as made for the group of the key (none: not by groups).
    auto condition = [&](const QVariant& arm, QVariantList& values) {
        return where ? QStringLiteral(" WHERE ") + where(arm, values) : QString();
    };
    auto limited = [](int rows, int past) {
        return past >= 0 ? QStringLiteral(" LIMIT %1 OFFSET %2").arg(QString::number(rows), QString::number(past))
                         : QStringLiteral(" LIMIT %1").arg(rows);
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
    // A group of one text is in the order of its key fields (then of its columns, when the
    // keys repeat): its index serves it without a sort.
    const QString dir = forward == m_order.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    QStringList withinText = m_order.keys;
    if (!m_keysUnique)
        for (const QString& f : m_fields) withinText << QStringLiteral("sv_sort.") + quotedName(f);
    for (QString& part : withinText) part += dir;
    QStringList arms;
    SqlCondition out;
    const QVector<QVariant>& keys = m_groups.keys();
    const int upTo = limit + std::max(offset, 0);
    const QString rows = markedRows ? QStringLiteral("?") : QString::number(upTo);
    // The values of the numbers of rows a text holds, where they are marks.
    const auto rowValues = [&](SqlCondition& into, const QVariantList& numbers) {
        if (markedRows) into.values << numbers;
    };
    const auto lastRows = [&](SqlCondition& into) {
        if (!markedRows) return limited(limit, offset);
        into.values << limit;
        if (offset < 0) return QStringLiteral(" LIMIT ?");
        into.values << offset;
        return QStringLiteral(" LIMIT ? OFFSET ?");
    };
    // A group read in its own order up to the rows asked for, unless none of its rows meets the
    // condition.
    // merging: an arm of groups of one sort key merged by their keys as SQLite merges them, its
    // rows alone: each arm of the merge is read in the order of its index there, where an arm
    // read in a subquery of its own is sorted again to be merged.
    const auto arm = [&](qsizetype i, SqlCondition& into, bool merging = false) {
        const Group& g = m_groups.at(i);
        const QString order = g.oneText ? QStringLiteral(" ORDER BY ") + withinText.join(QStringLiteral(", "))
                                        : pagedOrder(forward, scan);
        QVariantList values;
        const QString where = condition(keys.value(i), values);
        if (where.endsWith(kNone)) return QString();
        into.values << m_groups.values() << values;
        if (merging) return columns(g.base) + where;
        rowValues(into, {upTo});
        return QStringLiteral("SELECT * FROM (%1%2%3 LIMIT %4) sv_arm").arg(columns(g.base), where, order, rows);
    };
    if (const QVector<QVector<qsizetype>>& byKey = m_groups.byKey(forward == m_order.ascending); !byKey.isEmpty()) {
        // Every group of one known text: the groups of one sort key after another in the
        // present order, those of one key merged by their keys. The arms of a UNION ALL are read
        // in turn, so that the engine reads no group past the ones the rows asked for reach.
        QString within = withinText.join(QStringLiteral(", "));
        within.replace(QStringLiteral("sv_sort."), QStringLiteral("sv_key."));
        const bool sqlite = m_conn.dialect().engine() == DbEngine::SQLite;
        for (const QVector<qsizetype>& same : byKey) {
            QStringList merged;
            const qsizetype from = out.values.size();
            for (const qsizetype i : same)
                if (QString a = arm(i, out); !a.isEmpty()) merged << a;
            if (sqlite && merged.size() > 1) {
                // Each arm's rows alone, merged in the order of their keys.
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
                rowValues(out, {upTo});
            }
        }
        if (!arms.isEmpty()) {
            out.text = QStringLiteral("SELECT * FROM (\n%1\n) sv_rows").arg(arms.join(QStringLiteral("\nUNION ALL\n")));
            out.text += lastRows(out);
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
    // The arms merged in the present order, by the columns they read.
    QString merged = pagedOrder(forward, false);
    merged.replace(m_order.sortKey, QStringLiteral("sv_rows.sv_sortkey"));
    merged.replace(QStringLiteral("sv_sort."), QStringLiteral("sv_rows."));
    out.text =
        QStringLiteral("SELECT * FROM (\n%1\n) sv_rows%2").arg(arms.join(QStringLiteral("\nUNION ALL\n")), merged);
    out.text += lastRows(out);
    return out;
}

QString KeyedPager::pagedOrder(bool forward, bool scan) const {
    const QString dir = forward == m_order.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    QStringList parts = orderParts(m_order, forward, scan);
    // Keys that repeat: every column settles the order, so that pages read by position
    // meet; rows alike in every column may trade places unseen.
    if (!m_keysUnique)
        for (const QString& f : m_fields) parts << QStringLiteral("sv_sort.") + quotedName(f) + dir;
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString KeyedPager::beyond(const QVariant& arm, bool forward, QVariantList& values, const QVariant& sortKey,
                           const QVariantList& keys, bool inclusive) const {
    const bool greater = forward == m_order.ascending;
    // A group of one text: all of its rows, none, or those past the keys.
    switch (m_groups.relation(arm, forward == m_order.ascending, sortKey)) {
        case 1:
            return kEvery;
        case -1:
            return kNone;
        case 0: {
            const QString op = greater ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
            return QStringLiteral("(%1)").arg(
                keyChain(m_order.keys, keys, op, inclusive ? op.left(2) + QStringLiteral("= ?") : op, values));
        }
        default:
            break;
    }
    QStringList exprs{m_order.sortKey};
    exprs << m_order.keys;
    QVariantList anchor{sortKey};
    anchor << keys;
    // PostgreSQL estimates (key, k1, ...) > (a, b, ...) by its first column; the OR below it
    // takes for a few rows, and then sorts every row of the range instead of reading the index
    // in order.
    if (m_conn.dialect().engine() == DbEngine::PostgreSQL && exprs.size() > 1)
        return keyRange(forward, values, sortKey, keys, inclusive);
    const QString op = greater ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
    // key >= a AND (key > a OR (key = a AND ...)): the first part bounds an index range,
    // the rest tells the ties apart.
    values << sortKey;
    const QString chain = keyChain(exprs, anchor, op, inclusive ? op.left(2) + QStringLiteral("= ?") : op, values);
    return QStringLiteral("%1%2= ? AND (%3)")
        .arg(m_order.sortKey, greater ? QStringLiteral(" >") : QStringLiteral(" <"), chain);
}

QString KeyedPager::keyRange(bool forward, QVariantList& values, const QVariant& sortKey, const QVariantList& keys,
                             bool inclusive) const {
    const bool greater = forward == m_order.ascending;
    QStringList exprs{m_order.sortKey};
    exprs << m_order.keys;
    QStringList marks;
    for (qsizetype i = 0; i < exprs.size(); ++i) marks << QStringLiteral("?");
    values << sortKey << keys;
    return QStringLiteral("(%1) %2%3 (%4)")
        .arg(exprs.join(QStringLiteral(", ")), greater ? QStringLiteral(">") : QStringLiteral("<"),
             inclusive ? QStringLiteral("=") : QString(), marks.join(QStringLiteral(", ")));
}

KeyedPager::Where KeyedPager::fromMarkTo(const Mark* mark, const QVariant& sortKey, const QVariantList& keys) const {
    return [this, mark, sortKey, keys](const QVariant& arm, QVariantList& v) {
        QString from;
        if (mark) {
            from = beyond(arm, true, v, mark->sortKey, mark->keys, true);
            if (from == kNone) return from;
        }
        const QString to = beyond(arm, false, v, sortKey, keys);
        return from.isEmpty() || to == kNone ? to : from + QStringLiteral(" AND ") + to;
    };
}

int KeyedPager::countBefore(const Mark* mark, const QVariant& sortKey, const QVariantList& keys) const {
    // An order no index gives: every row read once, its keys compared with the row's as one row
    // value, so that its sort key is computed once a row (no index range to bound).
    if (m_groups.isEmpty() && !m_order.indexed && !mark)
        return countWhere({[&](const QVariant&, QVariantList& v) { return keyRange(false, v, sortKey, keys); }});
    // By groups: each group counted apart, those wholly before the row by their index alone.
    if (!m_groups.isEmpty() || !m_order.indexed) return countWhere({fromMarkTo(mark, sortKey, keys)});
    const Dialect& d = m_conn.dialect();
    if (d.engine() == DbEngine::PostgreSQL) {
        // One range of the index, (key, k1, ...) from the mark to the row, read in its order.
        QVariantList values;
        QString where;
        if (mark) where = keyRange(true, values, mark->sortKey, mark->keys, true) + QStringLiteral(" AND ");
        where += keyRange(false, values, sortKey, keys);
        const QString count = countOf(
            QStringLiteral("SELECT 1 FROM (\n%1\n) sv_sort WHERE %2%3").arg(m_order.base, where, pagedOrder(true)));
        return static_cast<int>(toInteger(scalarOnIndex(count, withBase(values))));
    }
    // SQLite bounds a range by its first column alone, and compares every row of a range
    // with its end (a call of the collation each), but none of a range that runs to the end
    // of the index. Past the rows walked, the rows of greater sort keys are counted so: those
    // after the row going up (their count taken from all of them), those before it going down.
    SqlCondition ties;
    if (!mark || (mark == &m_marks.last() && !m_marksDone)) {
        if (!m_order.ascending) {
            return countWhere({[&](const QVariant& arm, QVariantList& v) { return keyBeyond(arm, false, v, sortKey); },
                               [&](const QVariant& arm, QVariantList& v) {
                                   return tiesBeyond(arm, false, v, sortKey, keys);
                               }}) -
                   (mark ? mark->pos : 0);
        }
        // Every row less those after it, in one statement; every row is a count of the table
        // itself when the query is one, which SQLite takes from its pages without the rows.
        SqlCondition greater;
        greater.text = keyBeyond(QVariant(), true, greater.values, sortKey);
        ties.text = tiesBeyond(QVariant(), true, ties.values, sortKey, keys, true);
        QVariantList values = m_order.values;
        QString sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM (\n%1\n) sv_all)").arg(m_order.base);
        for (const SqlCondition& w : {greater, ties}) {
            sql += QStringLiteral(" - (%1)").arg(
                countOf(QStringLiteral("SELECT 1 FROM (\n%1\n) sv_sort WHERE %2").arg(m_order.base, w.text)));
            values << m_order.values << w.values;
        }
        return static_cast<int>(toInteger(m_conn.Scalar(sql, values))) - (mark ? mark->pos : 0);
    }
    // Within the rows walked: from the mark, the rows of a sort key between, then those of the
    // mark's sort key from it on and of the row's before it.
    return countWhere({[&](const QVariant& arm, QVariantList& v) {
                           return tiesBeyond(arm, true, v, mark->sortKey, mark->keys, true);
                       },
                       [&](const QVariant& arm, QVariantList& v) {
                           // The values follow the text: each half is made in turn.
                           const QString from = keyBeyond(arm, true, v, mark->sortKey);
                           if (from == kNone) return from;
                           const QString to = keyBeyond(arm, false, v, sortKey);
                           return to == kNone ? to : from + QStringLiteral(" AND ") + to;
                       },
                       [&](const QVariant& arm, QVariantList& v) { return tiesBeyond(arm, false, v, sortKey, keys); }});
}

QVariant KeyedPager::scalarKept(const QString& sql, const QVariantList& values) const {
    ReusedQuery q = m_conn.QueryReused(sql, values);
    const QVariant v = nextRow(*q) ? q->value(0) : QVariant();
    q->finish();
    return v;
}

QVariant KeyedPager::scalarOnIndex(const QString& sql, const QVariantList& values) const {
    const QStringList back = m_conn.dialect().indexRangePlanningBack();
    if (back.isEmpty()) return m_conn.Scalar(sql, values);
    QVariantList read;
    const QVariantList was = planOnIndex(QString(), {}, true, read);
    // The count's own statement gives the settings back once it is planned.
    try {
        return m_conn.Scalar(QStringLiteral("SELECT (%1), %2").arg(sql, back.join(QStringLiteral(", "))), values + was);
    } catch (...) {
        givePlanningBack(was);
        throw;
    }
}

QVariantList KeyedPager::planOnIndex(const QString& columns, const QVariantList& values, bool onIndex,
                                     QVariantList& read) const {
    const Dialect& d = m_conn.dialect();
    const int settings = onIndex ? int(d.indexRangePlanningBack().size()) : 0;
    ReusedQuery q = m_conn.QueryReused(
        settings > 0 ? d.indexRangePlanningOn(columns) : QStringLiteral("SELECT ") + columns, values);
    read.clear();
    QVariantList was;
    if (nextRow(*q)) {
        // The columns, the settings as they were, then the changes' own values.
        const int n = q->record().count() - settings * 2;
        for (int i = 0; i < n; ++i) read << q->value(i);
        for (int i = 0; i < settings; ++i) was << q->value(n + i);
    }
    q->finish();
    if (settings > 0 && was.size() < settings)
        throw SvError(-1, QStringLiteral("the planner's settings were not read"), QStringLiteral("QuerySource"));
    return was;
}

void KeyedPager::givePlanningBack(const QVariantList& was) const {
    if (was.isEmpty()) return;
    m_conn.Execute(QStringLiteral("SELECT ") + m_conn.dialect().indexRangePlanningBack().join(QStringLiteral(", ")),
                   was);
}

QVector<SqlCondition> KeyedPager::rangesBefore(const Mark* mark, const QVariant& sortKey,
                                               const QVariantList& keys) const {
    QVector<SqlCondition> ranges;
    SqlCondition c;
    if (m_conn.dialect().engine() == DbEngine::PostgreSQL) {
        if (mark) c.text = keyRange(true, c.values, mark->sortKey, mark->keys, true) + QStringLiteral(" AND ");
        c.text += keyRange(false, c.values, sortKey, keys);
        return {c};
    }
    // As countBefore within the rows walked: a range each of whose ends is one sort key.
    if (mark) {
        c.text = tiesBeyond(QVariant(), true, c.values, mark->sortKey, mark->keys, true);
        ranges << c;
        c = SqlCondition();
        c.text = keyBeyond(QVariant(), true, c.values, mark->sortKey) + QStringLiteral(" AND ");
    }
    c.text += keyBeyond(QVariant(), false, c.values, sortKey);
    ranges << c;
    c = SqlCondition();
    c.text = tiesBeyond(QVariant(), false, c.values, sortKey, keys);
    ranges << c;
    return ranges;
}

QStringList KeyedPager::boundedCounts(const QVector<SqlCondition>& ranges, int cap, QVariantList& values) const {
    // Each range read in the order of the index and left after `cap` rows (PostgreSQL's one
    // range is read so in the order; SQLite walks the index of a range in its order).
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

KeyedPager::BoundedCount KeyedPager::countBeforeUpTo(const Mark* mark, const QVariant& sortKey,
                                                     const QVariantList& keys, int cap, bool inAll) const {
    QStringList counts;
    QVariantList values;
    if (!m_groups.isEmpty()) {
        // Each group's rows before the mark: counted one group after another, stopping after
        // `cap` of them in all, or each group's count stopping after `cap` rows.
        const QVector<QVariant>& groupKey = m_groups.keys();
        const Where w = fromMarkTo(mark, sortKey, keys);
        for (qsizetype i = 0; i < m_groups.size(); ++i) {
            QVariantList v;
            const QString where = w(groupKey.value(i), v);
            if (where == kNone) continue;
            counts << (inAll ? QStringLiteral("SELECT 1 AS sv_one FROM (\n%1\n) sv_sort WHERE %2")
                                   .arg(m_groups.at(i).base, where)
                             : QStringLiteral("(SELECT COUNT(*) FROM (SELECT 1 FROM (\n%1\n) sv_sort WHERE %2 LIMIT "
                                              "%3) sv_counted)")
                                   .arg(m_groups.at(i).base, where, QString::number(cap)));
            values << m_groups.values() << v;
        }
        if (counts.isEmpty()) return {};
        if (inAll) {
            const QString sql =
                QStringLiteral("SELECT COUNT(*) FROM (SELECT sv_one FROM (\n%1\n) sv_arms LIMIT %2) sv_counted")
                    .arg(counts.join(QStringLiteral("\nUNION ALL\n")), QString::number(cap));
            const int n = static_cast<int>(toInteger(scalarKept(sql, values)));
            return {n, n < cap};
        }
    } else {
        counts = boundedCounts(rangesBefore(mark, sortKey, keys), cap, values);
    }
    ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")), values);
    if (!nextRow(*q)) throw SvError(-1, QStringLiteral("no count"), QStringLiteral("QuerySource"));
    const BoundedCount out = boundedCount(*q, 0, int(counts.size()), cap);
    q->finish();
    return out;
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
    const QString op = greater ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
    const QString lastOp = inclusive ? op.left(2) + QStringLiteral("= ?") : op;
    if (const int b = m_groups.relation(arm, forward == m_order.ascending, sortKey); b != 2)
        return b == 0 ? QStringLiteral("(%1)").arg(keyChain(m_order.keys, keys, op, lastOp, values)) : kNone;
    values << sortKey;
    const QString chain = keyChain(m_order.keys, keys, op, lastOp, values);
    return QStringLiteral("%1 = ? AND (%2)").arg(m_order.sortKey, chain);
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
            // A group of one text reads no other table: its count is one of its index.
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

int KeyedPager::countUpTo(const Where& where, int cap) const {
    // By groups the rows of every group that meets it, read one group after another.
    QStringList rows;
    QVariantList values;
    if (m_groups.isEmpty()) {
        QVariantList v;
        rows << QStringLiteral("SELECT 1 AS sv_one FROM (\n%1\n) sv_sort WHERE %2")
                    .arg(m_order.base, where(QVariant(), v));
        values << m_order.values << v;
    } else {
        const QVector<QVariant>& keys = m_groups.keys();
        for (qsizetype i = 0; i < m_groups.size(); ++i) {
            QVariantList v;
            const QString w = where(keys.value(i), v);
            if (w == kNone) continue;
            rows << QStringLiteral("SELECT 1 AS sv_one FROM (\n%1\n) sv_sort WHERE %2").arg(m_groups.at(i).base, w);
            values << m_groups.values() << v;
        }
    }
    if (rows.isEmpty()) return 0;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT sv_one FROM (\n%1\n) sv_arms LIMIT %2) sv_counted")
                            .arg(rows.join(QStringLiteral("\nUNION ALL\n")), QString::number(cap));
    return static_cast<int>(toInteger(scalarKept(sql, values)));
}
