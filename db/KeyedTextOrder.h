#pragma once
// Sort keys compared as the engine orders them: a collation of the server may rank texts
// otherwise than the program's own order (one skips leading punctuation and blanks), so every
// comparison the keyed pager makes between two sort keys is the engine's, asked once a pair and
// remembered. Keys alike byte for byte are the same key without asking.
#include <QHash>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <utility>

class Connection;

class KeyedTextOrder {
public:
    // valueKey: the sort key of a value bound in a mark's place (none: a text's, Dialect::textSortKey).
    explicit KeyedTextOrder(Connection& conn, QString valueKey = QString())
        : m_conn(conn), m_valueKey(std::move(valueKey)) {}

    // Below zero when a sorts before b in the engine's order of sort keys, zero when they are
    // the same key, above zero after; throws SvError when the engine cannot be asked.
    int compare(const QVariant& a, const QVariant& b) const;
    // The key compared with each of the keys in one statement (those not known yet), so that
    // compare answers for them without asking again.
    void learn(const QVariant& key, const QVector<QVariant>& others) const;
    // Every pair of the keys compared, in as few statements as the pairs need.
    void learnAmong(const QVector<QVariant>& keys) const;
    // The engine's answer for a pair, told by a statement that asked it with other work.
    void remember(const QVariant& a, const QVariant& b, int c) const;
    bool knows(const QVariant& a, const QVariant& b) const;
    // Everything remembered forgotten.
    void clear() const { m_known.clear(); }

private:
    // The pairs not known yet asked, a few hundred a statement.
    void ask(const QVector<QPair<QString, QString>>& pairs) const;

    Connection& m_conn;
    QString m_valueKey;
    mutable QHash<QPair<QString, QString>, int> m_known;
};
