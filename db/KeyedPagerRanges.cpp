// The SQL of the keyed pager's order: its ranges of the index and the counts over them.
#include "core/SvError.h"
#include "core/TextOrder.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"

#include <QSqlQuery>

#include <algorithm>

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

// Values that stand for the columns of the row found in a statement that counts the rows
// before it: each becomes the expression of its number.
const QString kStandIn = QStringLiteral("\x01sv_found ");

// The condition of a group none of whose rows meets it.
const QString kNone = QStringLiteral("1 = 0");
const QString kEvery = QStringLiteral("1 = 1");

QVariant standIn(int i) { return kStandIn + QString::number(i); }

// The condition with the marks of stand-in values replaced by their expressions, and the
// values left for the other marks.
SqlCondition correlated(const SqlCondition& c, const QStringList& exprs) {
    SqlCondition out;
    qsizetype next = 0;
    QChar quote;
    for (const QChar ch : c.text) {
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('?') && next < c.values.size()) {
            const QVariant& v = c.values[next++];
            const QString s = v.typeId() == QMetaType::QString ? v.toString() : QString();
            if (s.startsWith(kStandIn)) {
                out.text += exprs.value(s.mid(kStandIn.size()).toInt());
                continue;
            }
            out.values << v;
        }
        out.text += ch;
    }
    return out;
}

}  // namespace

// ---- the order and its ranges ----------------------------------------------------------

QString KeyedPager::pagedSelect() const {
    return QStringLiteral("SELECT sv_sort.*, %1 AS sv_sortkey FROM (\n%2\n) sv_sort")
        .arg(m_order.sortKey, m_order.base);
}

namespace {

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

QString KeyedPager::sortedSelect(const Order& order) {
    return QStringLiteral("SELECT * FROM (\n%1\n) sv_sort ORDER BY %2")
        .arg(order.base, orderParts(order, true, false).join(QStringLiteral(", ")));
}

SqlCondition KeyedPager::rowsSelect(bool walk, const Where& where, bool forward, int limit, int offset,
                                    bool scan) const {
    auto condition = [&](QVariantList& values) {
        return where ? QStringLiteral(" WHERE ") + where(values) : QString();
    };
    auto limited = [](int rows, int past) {
        return past >= 0 ? QStringLiteral(" LIMIT %1 OFFSET %2").arg(rows).arg(past)
                         : QStringLiteral(" LIMIT %1").arg(rows);
    };
    auto columns = [&](const QString& base) {
        return walk ? QStringLiteral("SELECT %1 AS sv_sortkey, %2 FROM (\n%3\n) sv_sort")
                          .arg(m_order.sortKey, m_order.keys.join(QStringLiteral(", ")), base)
                    : QStringLiteral("SELECT sv_sort.*, %1 AS sv_sortkey FROM (\n%2\n) sv_sort")
                          .arg(m_order.sortKey, base);
    };
    if (m_order.groups.isEmpty()) {
        QVariantList values;
        const QString text = columns(m_order.base) + condition(values) + pagedOrder(forward, scan);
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
    const QVector<QVariant>& keys = groupKeys();
    for (qsizetype i = 0; i < m_order.groups.size(); ++i) {
        const Group& g = m_order.groups[i];
        const QString order = g.oneText ? QStringLiteral(" ORDER BY ") + withinText.join(QStringLiteral(", "))
                                        : pagedOrder(forward, scan);
        QVariantList values;
        m_armKey = keys.value(i);
        const QString where = condition(values);
        m_armKey = QVariant();
        if (where.endsWith(kNone)) continue;
        arms << QStringLiteral("SELECT * FROM (%1%2%3 LIMIT %4) sv_arm")
                    .arg(columns(g.base), where, order)
                    .arg(limit + std::max(offset, 0));
        out.values << m_baseValues << values;
    }
    if (arms.isEmpty()) {
        // No group holds such rows: the first group's statement, which reads none.
        m_armKey = QVariant();
        QVariantList values;
        arms << QStringLiteral("SELECT * FROM (%1 WHERE 1 = 0 LIMIT 1) sv_arm")
                    .arg(columns(m_order.groups.first().base));
        out.values << m_baseValues;
    }
    // The arms merged in the present order, by the columns they read.
    QString merged = pagedOrder(forward, false);
    merged.replace(m_order.sortKey, QStringLiteral("sv_rows.sv_sortkey"));
    merged.replace(QStringLiteral("sv_sort."), QStringLiteral("sv_rows."));
    out.text = QStringLiteral("SELECT * FROM (\n%1\n) sv_rows%2%3")
                   .arg(arms.join(QStringLiteral("\nUNION ALL\n")), merged, limited(limit, offset));
    return out;
}

QVector<KeyedPager::Row> KeyedPager::readEndRows(int rows) {
    auto read = [&](const Where& where) {
        const SqlCondition last = rowsSelect(false, where, false, rows);
        QSqlQuery q = m_conn.Query(last.text, last.values);
        QVector<Row> end = readPage(q, rows);
        q.finish();
        std::reverse(end.begin(), end.end());
        return end;
    };
    if (!m_order.groups.isEmpty() && m_order.ascending) {
        // The groups of the greatest text hold the last rows, unless they are fewer: those
        // groups alone are read (the persons of no listed prefix sort first).
        QString top;
        for (const QVariant& key : groupKeys())
            if (!key.isNull() && (top.isEmpty() || compareText(textFromDb(key), top) > 0)) top = textFromDb(key);
        if (!top.isEmpty()) {
            QVector<Row> end = read([&](QVariantList&) {
                return !m_armKey.isNull() && compareText(textFromDb(m_armKey), top) == 0 ? QStringLiteral("1 = 1")
                                                                                         : kNone;
            });
            if (end.size() == rows) return end;
        }
    }
    return read(nullptr);
}

const QVector<QVariant>& KeyedPager::groupKeys() const {
    if (m_groupKeysRead || m_order.groups.isEmpty()) return m_groupKeys;
    m_groupKeysRead = true;
    QStringList reads;
    QVariantList values;
    for (const Group& g : m_order.groups) {
        reads << (g.oneText ? QStringLiteral("(SELECT %1 FROM (\n%2\n) sv_sort LIMIT 1)").arg(m_order.sortKey, g.base)
                            : QStringLiteral("NULL"));
        if (g.oneText) values << m_baseValues;
    }
    m_groupKeys = QVector<QVariant>(m_order.groups.size());
    QSqlQuery q = m_conn.Query(QStringLiteral("SELECT ") + reads.join(QStringLiteral(", ")), values);
    if (nextRow(q))
        for (int i = 0; i < m_groupKeys.size(); ++i) m_groupKeys[i] = q.value(i);
    q.finish();
    return m_groupKeys;
}

int KeyedPager::groupBeyond(bool forward, const QVariant& key) const {
    if (!m_armKey.isValid() || m_armKey.isNull() || !key.isValid() || key.isNull()) return 2;
    if (key.typeId() == QMetaType::QString && key.toString().startsWith(kStandIn)) return 2;
    const int c = compareText(textFromDb(m_armKey), textFromDb(key));
    if (c == 0) return 0;
    return (c > 0) == (forward == m_order.ascending) ? 1 : -1;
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

QString KeyedPager::beyond(bool forward, QVariantList& values, const QVariant& sortKey, const QVariantList& keys,
                           bool inclusive) const {
    const bool greater = forward == m_order.ascending;
    // A group of one text: all of its rows, none, or those past the keys.
    switch (groupBeyond(forward, sortKey)) {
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
    return [this, mark, sortKey, keys](QVariantList& v) {
        QString from;
        if (mark) {
            from = beyond(true, v, mark->sortKey, mark->keys, true);
            if (from == kNone) return from;
        }
        const QString to = beyond(false, v, sortKey, keys);
        return from.isEmpty() || to == kNone ? to : from + QStringLiteral(" AND ") + to;
    };
}

int KeyedPager::countBefore(const Mark* mark, const QVariant& sortKey, const QVariantList& keys) const {
    // By groups: each group counted apart, those wholly before the row by their index alone.
    if (!m_order.groups.isEmpty()) return countWhere({fromMarkTo(mark, sortKey, keys)});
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
            return countWhere({[&](QVariantList& v) { return keyBeyond(false, v, sortKey); },
                               [&](QVariantList& v) { return tiesBeyond(false, v, sortKey, keys); }}) -
                   (mark ? mark->pos : 0);
        }
        // Every row less those after it, in one statement; every row is a count of the table
        // itself when the query is one, which SQLite takes from its pages without the rows.
        SqlCondition greater;
        greater.text = keyBeyond(true, greater.values, sortKey);
        ties.text = tiesBeyond(true, ties.values, sortKey, keys, true);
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
    return countWhere({[&](QVariantList& v) { return tiesBeyond(true, v, mark->sortKey, mark->keys, true); },
                       [&](QVariantList& v) {
                           // The values follow the text: each half is made in turn.
                           const QString from = keyBeyond(true, v, mark->sortKey);
                           if (from == kNone) return from;
                           const QString to = keyBeyond(false, v, sortKey);
                           return to == kNone ? to : from + QStringLiteral(" AND ") + to;
                       },
                       [&](QVariantList& v) { return tiesBeyond(false, v, sortKey, keys); }});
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
        c.text = tiesBeyond(true, c.values, mark->sortKey, mark->keys, true);
        ranges << c;
        c = SqlCondition();
        c.text = keyBeyond(true, c.values, mark->sortKey) + QStringLiteral(" AND ");
    }
    c.text += keyBeyond(false, c.values, sortKey);
    ranges << c;
    c = SqlCondition();
    c.text = tiesBeyond(false, c.values, sortKey, keys);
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
                      .arg(m_order.base, r.text, order)
                      .arg(cap);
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
    if (!m_order.groups.isEmpty()) {
        // Each group's rows before the mark: counted one group after another, stopping after
        // `cap` of them in all, or each group's count stopping after `cap` rows.
        const QVector<QVariant>& groupKey = groupKeys();
        const Where w = fromMarkTo(mark, sortKey, keys);
        for (qsizetype i = 0; i < m_order.groups.size(); ++i) {
            QVariantList v;
            m_armKey = groupKey.value(i);
            const QString where = w(v);
            m_armKey = QVariant();
            if (where == kNone) continue;
            counts << (inAll ? QStringLiteral("SELECT 1 AS sv_one FROM (\n%1\n) sv_sort WHERE %2")
                                   .arg(m_order.groups[i].base, where)
                             : QStringLiteral("(SELECT COUNT(*) FROM (SELECT 1 FROM (\n%1\n) sv_sort WHERE %2 LIMIT "
                                              "%3) sv_counted)")
                                   .arg(m_order.groups[i].base, where)
                                   .arg(cap));
            values << m_baseValues << v;
        }
        if (counts.isEmpty()) return {};
        if (inAll) {
            const QString sql =
                QStringLiteral("SELECT COUNT(*) FROM (SELECT sv_one FROM (\n%1\n) sv_arms LIMIT %2) sv_counted")
                    .arg(counts.join(QStringLiteral("\nUNION ALL\n")))
                    .arg(cap);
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

QString KeyedPager::keyBeyond(bool forward, QVariantList& values, const QVariant& sortKey) const {
    if (const int b = groupBeyond(forward, sortKey); b != 2) return b == 1 ? kEvery : kNone;
    values << sortKey;
    return m_order.sortKey + (forward == m_order.ascending ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
}

QString KeyedPager::tiesBeyond(bool forward, QVariantList& values, const QVariant& sortKey, const QVariantList& keys,
                               bool inclusive) const {
    const bool greater = forward == m_order.ascending;
    const QString op = greater ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
    const QString lastOp = inclusive ? op.left(2) + QStringLiteral("= ?") : op;
    if (const int b = groupBeyond(forward, sortKey); b != 2)
        return b == 0 ? QStringLiteral("(%1)").arg(keyChain(m_order.keys, keys, op, lastOp, values)) : kNone;
    values << sortKey;
    const QString chain = keyChain(m_order.keys, keys, op, lastOp, values);
    return QStringLiteral("%1 = ? AND (%2)").arg(m_order.sortKey, chain);
}

int KeyedPager::countWhere(const QVector<Where>& parts) const {
    QStringList counts;
    QVariantList values;
    // By groups each group counted apart, by its own condition.
    const QVector<QVariant>& keys = groupKeys();
    for (const Where& w : parts) {
        if (m_order.groups.isEmpty()) {
            QVariantList v;
            const QString where = w(v);
            counts << QStringLiteral("(%1)").arg(
                countOf(QStringLiteral("SELECT 1 FROM (\n%1\n) sv_sort WHERE %2").arg(m_order.base, where)));
            values << m_order.values << v;
            continue;
        }
        for (qsizetype i = 0; i < m_order.groups.size(); ++i) {
            QVariantList v;
            m_armKey = keys.value(i);
            const QString where = w(v);
            m_armKey = QVariant();
            if (where == kNone) continue;
            // A group of one text reads no other table: its count is one of its index.
            const QString rows =
                QStringLiteral("SELECT 1 FROM (\n%1\n) sv_sort WHERE %2").arg(m_order.groups[i].base, where);
            counts << QStringLiteral("(%1)").arg(m_order.groups[i].oneText
                                                     ? QStringLiteral("SELECT COUNT(*) FROM (%1) sv_counted").arg(rows)
                                                     : countOf(rows));
            values << m_baseValues << v;
        }
    }
    if (counts.isEmpty()) return 0;
    return static_cast<int>(
        toInteger(scalarKept(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")), values)));
}

void KeyedPager::readAfterFound(FindStatement& s, int n) const {
    // The row found and its counts once (OFFSET 0 keeps them apart), each beside a row of an
    // index range past it read in its order; a nested loop keeps that order.
    QVariantList anchor;
    QStringList exprs{QStringLiteral("sv_head.sv_sortkey")};
    for (int i = 0; i < m_keyCols.size(); ++i) {
        anchor << standIn(i + 1);
        exprs << QStringLiteral("sv_head.") + quotedName(m_fields[m_keyCols[i]]);
    }
    SqlCondition past;
    past.text = beyond(true, past.values, standIn(0), anchor);
    past = correlated(past, exprs);
    const SqlCondition after = rowsSelect(
        false,
        [&](QVariantList& v) {
            v << past.values;
            return past.text;
        },
        true, n);
    s.sql =
        QStringLiteral(
            "SELECT sv_head.*, sv_after.* FROM (\n%1\nOFFSET 0) sv_head LEFT JOIN LATERAL (\n%2\n) sv_after ON TRUE")
            .arg(s.sql, after.text);
    s.values << after.values;
    s.after = n;
}

QStringList KeyedPager::countsBeforeFound(const Mark* mark, int cap, QVariantList& values) const {
    QVariantList anchor;
    QStringList exprs{QStringLiteral("sv_found.sv_sortkey")};
    for (int i = 0; i < m_keyCols.size(); ++i) {
        anchor << standIn(i + 1);
        exprs << QStringLiteral("sv_found.") + quotedName(m_fields[m_keyCols[i]]);
    }
    QVector<SqlCondition> ranges = rangesBefore(mark, standIn(0), anchor);
    for (SqlCondition& r : ranges) r = correlated(r, exprs);
    return boundedCounts(ranges, cap, values);
}
