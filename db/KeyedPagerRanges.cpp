// The SQL of the keyed pager's order: its ranges of the index and the counts over them.
#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"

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

int KeyedPager::countBefore(const Mark* mark, const QVariant& sortKey, const QVariantList& keys) const {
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
            SqlCondition greater;
            greater.text = keyBeyond(false, greater.values, sortKey);
            ties.text = tiesBeyond(false, ties.values, sortKey, keys);
            return countWhere({greater, ties}) - (mark ? mark->pos : 0);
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
    SqlCondition markTies;
    markTies.text = tiesBeyond(true, markTies.values, mark->sortKey, mark->keys, true);
    SqlCondition between;
    // The values follow the text: each half is made in turn.
    between.text = keyBeyond(true, between.values, mark->sortKey) + QStringLiteral(" AND ");
    between.text += keyBeyond(false, between.values, sortKey);
    ties.text = tiesBeyond(false, ties.values, sortKey, keys);
    return countWhere({markTies, between, ties});
}

QVariant KeyedPager::scalarKept(const QString& sql, const QVariantList& values) const {
    ReusedQuery q = m_conn.QueryReused(sql, values);
    const QVariant v = q->next() ? q->value(0) : QVariant();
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
    if (q->next()) {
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
                                                     const QVariantList& keys, int cap) const {
    QVariantList values;
    const QStringList counts = boundedCounts(rangesBefore(mark, sortKey, keys), cap, values);
    ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")), values);
    if (!q->next()) throw SvError(-1, QStringLiteral("no count"), QStringLiteral("QuerySource"));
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
    values << sortKey;
    return m_order.sortKey + (forward == m_order.ascending ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
}

QString KeyedPager::tiesBeyond(bool forward, QVariantList& values, const QVariant& sortKey, const QVariantList& keys,
                               bool inclusive) const {
    const bool greater = forward == m_order.ascending;
    const QString op = greater ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
    values << sortKey;
    const QString chain = keyChain(m_order.keys, keys, op, inclusive ? op.left(2) + QStringLiteral("= ?") : op, values);
    return QStringLiteral("%1 = ? AND (%2)").arg(m_order.sortKey, chain);
}

int KeyedPager::countWhere(const QVector<SqlCondition>& parts) const {
    QStringList counts;
    QVariantList values;
    for (const SqlCondition& w : parts) {
        counts << QStringLiteral("(%1)").arg(
            countOf(QStringLiteral("SELECT 1 FROM (\n%1\n) sv_sort WHERE %2").arg(m_order.base, w.text)));
        values << m_order.values << w.values;
    }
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
    s.sql = QStringLiteral(
                "SELECT sv_head.*, sv_after.* FROM (\n%1\nOFFSET 0) sv_head LEFT JOIN LATERAL (\n%2 WHERE "
                "%3%4 LIMIT %5\n) sv_after ON TRUE")
                .arg(s.sql, pagedSelect(), past.text, pagedOrder(true))
                .arg(n);
    s.values << withBase(past.values);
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
