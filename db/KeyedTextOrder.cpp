/*
 * Ranks sort keys out of a table of answers that the database fills. Questions go through ask,
 * which drops pairs that are alike or already known, selects one CASE column a pair and stores
 * each answer under both directions. compare looks in the table first and falls back to learn for
 * a single pair, so pairs learned in bulk beforehand spare it a statement. The table is mutable,
 * so it grows inside const methods.
 */
#include "db/KeyedTextOrder.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/NextRow.h"

#include <QSqlQuery>

namespace {

// Pairs compared in one statement: two marks a pair.
constexpr int kPairsAStatement = 200;

}  // namespace

int KeyedTextOrder::compare(const QVariant& a, const QVariant& b) const {
    const QString x = textFromDb(a);
    const QString y = textFromDb(b);
    if (x == y) return 0;
    if (const auto it = m_known.constFind({x, y}); it != m_known.cend()) return *it;
    learn(a, {b});
    // learn has either stored the pair or thrown, so the 0 that value gives for a missing pair
    // does not pass for an answer here.
    return m_known.value({x, y});
}

void KeyedTextOrder::learn(const QVariant& key, const QVector<QVariant>& others) const {
    const QString k = textFromDb(key);
    QVector<QPair<QString, QString>> pairs;
    for (const QVariant& o : others) pairs.append({k, textFromDb(o)});
    ask(pairs);
}

void KeyedTextOrder::ask(const QVector<QPair<QString, QString>>& pairs) const {
    QVector<QPair<QString, QString>> unknown;
    for (const auto& p : pairs)
        if (p.first != p.second && !m_known.contains(p) && !unknown.contains(p)) unknown << p;
    const QString x = m_valueKey.isEmpty() ? m_conn.dialect().textSortKey(QStringLiteral("?")) : m_valueKey;
    // 450 unknown pairs go out as parts of 200, 200 and 50; with none unknown no statement is run.
    for (qsizetype from = 0; from < unknown.size(); from += kPairsAStatement) {
        const QVector<QPair<QString, QString>> part = unknown.mid(from, kPairsAStatement);
        QStringList cases;
        QVariantList values;
        for (const auto& [a, b] : part) {
            // The values are sort keys already: the sort key of a sort key is itself. The text
            // holds the first key's mark first and third, the other's second and fourth.
            cases << QStringLiteral("CASE WHEN %1 < %1 THEN -1 WHEN %1 > %1 THEN 1 ELSE 0 END").arg(x);
            values << a << b << a << b;
        }
        const QString sql = QStringLiteral("SELECT ") + cases.join(QStringLiteral(", "));
        auto take = [&](QSqlQuery& q) {
            if (!nextRow(q)) throw SvError(-1, QStringLiteral("no comparison"), QStringLiteral("QuerySource"));
            for (qsizetype i = 0; i < part.size(); ++i) {
                // Column i answers pair i because the cases and values were appended in the order
                // of part. A -1 stored for {a, b} is stored as 1 for {b, a}.
                const int c = static_cast<int>(toInteger(q.value(int(i))));
                m_known.insert(part[i], c);
                m_known.insert({part[i].second, part[i].first}, -c);
            }
            q.finish();
        };
        if (part.size() == 1) {
            // One pair, kept prepared: the walk past a floating row asks one a mark.
            ReusedQuery q = m_conn.QueryReused(sql, values);
            take(*q);
        } else {
            QSqlQuery q = m_conn.Query(sql, values);
            take(q);
        }
    }
}

void KeyedTextOrder::learnAmong(const QVector<QVariant>& keys) const {
    QVector<QPair<QString, QString>> pairs;
    // Starting j past i takes each pair once: keys A, B, C give AB, AC and BC, and a single key
    // gives nothing to ask.
    for (qsizetype i = 0; i < keys.size(); ++i)
        for (qsizetype j = i + 1; j < keys.size(); ++j) pairs.append({textFromDb(keys[i]), textFromDb(keys[j])});
    ask(pairs);
}

// c must be the answer for a against b in that order; it replaces one already held.
void KeyedTextOrder::remember(const QVariant& a, const QVariant& b, int c) const {
    const QString x = textFromDb(a);
    const QString y = textFromDb(b);
    if (x == y) return;
    m_known.insert({x, y}, c);
    m_known.insert({y, x}, -c);
}

// True means compare will answer without a statement.
bool KeyedTextOrder::knows(const QVariant& a, const QVariant& b) const {
    const QString x = textFromDb(a);
    const QString y = textFromDb(b);
    return x == y || m_known.contains({x, y});
}
