/*
 * Keeps the groups of an order and answers how they stand to each other and to a given sort key.
 * keys() reads all the groups' keys in one statement and has m_textOrder learn their order;
 * relation(), greatestKey() and byKey() build on it. Keys and their ordering are made on first use
 * and kept, so const calls may run SQL.
 */
#include "db/KeyedGroups.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPagerParts.h"
#include "db/KeyedTextOrder.h"
#include "db/NextRow.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <utility>

// The connection and the text order are held by reference and must outlive this object.
KeyedGroups::KeyedGroups(Connection& conn, const KeyedTextOrder& textOrder, QVector<KeyedGroup> groups, QString sortKey,
                         QVariantList values)
    : m_conn(conn),
      m_textOrder(textOrder),
      m_groups(std::move(groups)),
      m_sortKey(std::move(sortKey)),
      m_values(std::move(values)) {}

// Each base is wrapped as a subquery, so it may carry its own ORDER BY or LIMIT inside the union;
// UNION ALL keeps equal rows. No groups gives an empty string.
QString KeyedGroups::together() const {
    QStringList parts;
    for (const KeyedGroup& g : m_groups) parts << QStringLiteral("SELECT * FROM (\n%1\n) sv_group").arg(g.base);
    return parts.join(QStringLiteral("\nUNION ALL\n"));
}

// Marks are filled by position, so the list is repeated once per group: three groups of two values
// give six.
QVariantList KeyedGroups::togetherValues() const {
    QVariantList values;
    for (qsizetype i = 0; i < m_groups.size(); ++i) values << m_values;
    return values;
}

const QVector<QVariant>& KeyedGroups::keys() const {
    if (m_keysRead || m_groups.isEmpty()) return m_keys;
    m_keysRead = true;
    QStringList reads;
    QVariantList values;
    for (const KeyedGroup& g : m_groups) {
        // The text itself is bound and the engine makes its sort key, so no row is read.
        if (g.oneText && g.text.isValid()) {
            reads << m_conn.dialect().textSortKey(QStringLiteral("?"));
            values << g.text;
            continue;
        }
        // One column per group keeps the column number equal to the group's index; a group of many
        // texts holds its place with NULL. A subquery that finds no row gives NULL too.
        reads << (g.oneText ? QStringLiteral("(SELECT %1 FROM (\n%2\n) sv_sort LIMIT 1)").arg(m_sortKey, g.base)
                            : QStringLiteral("NULL"));
        // Values must follow the order of the marks in reads; the NULL column has none and adds
        // none.
        if (g.oneText) values << m_values;
    }
    // Sized before the read, so that without a row there is still one null key per group.
    m_keys = QVector<QVariant>(m_groups.size());
    QSqlQuery q = m_conn.Query(QStringLiteral("SELECT ") + reads.join(QStringLiteral(", ")), values);
    if (nextRow(q))
        for (int i = 0; i < m_keys.size(); ++i) m_keys[i] = q.value(i);
    q.finish();
    // The groups' keys compared with each other once, by the engine.
    QVector<QVariant> known;
    for (const QVariant& k : std::as_const(m_keys))
        if (!k.isNull()) known << k;
    m_textOrder.learnAmong(known);
    return m_keys;
}

int KeyedGroups::relation(const QVariant& arm, bool greater, const QVariant& key) const {
    if (!arm.isValid() || arm.isNull() || !key.isValid() || key.isNull()) return 2;
    if (keyedparts::isStandIn(key)) return 2;
    // Every group's key compared with this one at once, by the engine.
    m_textOrder.learn(key, keys());
    const int c = m_textOrder.compare(arm, key);
    if (c == 0) return 0;
    // Past means after the key when greater, before it when not: an arm sorting before the key
    // gives c < 0, so 1 with greater false and -1 with greater true.
    return (c > 0) == greater ? 1 : -1;
}

QVariant KeyedGroups::greatestKey() const {
    QVariant top;
    // Null keys are passed over, and the first key found starts the comparison.
    for (const QVariant& key : keys())
        if (!key.isNull() && (top.isNull() || m_textOrder.compare(key, top) > 0)) top = key;
    return top;
}

const QVector<QVector<qsizetype>>& KeyedGroups::byKey(bool ascending) const {
    if (!m_byKeyMade) {
        m_byKeyMade = true;
        const QVector<QVariant>& k = keys();
        // One group of many texts or without a key leaves both orders empty, since it could not be
        // placed among the others.
        const bool known =
            std::all_of(m_groups.cbegin(), m_groups.cend(), [](const KeyedGroup& g) { return g.oneText; }) &&
            std::none_of(k.cbegin(), k.cend(), [](const QVariant& v) { return v.isNull(); });
        if (known) {
            QVector<qsizetype> order(m_groups.size());
            for (qsizetype i = 0; i < order.size(); ++i) order[i] = i;
            // The keys were compared with each other as they were read: no statement here.
            std::stable_sort(order.begin(), order.end(),
                             [&](qsizetype a, qsizetype b) { return m_textOrder.compare(k[a], k[b]) < 0; });
            // Neighbours of equal key share an entry: keys b, a, b sort to indexes 1, 0, 2 and
            // give [[1], [0, 2]].
            QVector<QVector<qsizetype>>& up = m_byKey[1];
            for (const qsizetype i : order) {
                if (up.isEmpty() || m_textOrder.compare(k[up.last().first()], k[i]) != 0)
                    up.append(QVector<qsizetype>());
                up.last() << i;
            }
            // Only the entries are reversed, to [[0, 2], [1]]; within one key the groups keep
            // their given order both ways.
            m_byKey[0] = QVector<QVector<qsizetype>>(up.crbegin(), up.crend());
        }
    }
    return m_byKey[ascending ? 1 : 0];
}
