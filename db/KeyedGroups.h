#pragma once
// The groups of an order read a group at a time (the persons' search by prefix): each group a
// query of the base's columns, a group of one text read in the order of the key fields alone.
// Their sort keys are read once, and how a group stands to a sort key is told by the engine's
// order; the group is always named by its key, never kept as a state between calls.
#include <QString>
#include <QVariant>
#include <QVector>

class Connection;
class KeyedTextOrder;

struct KeyedGroup {
    QString base;
    bool oneText = true;
    // A group of one text: that text where the query writes it in (its sort key then known
    // without a row of it, an empty group's too); invalid: read from its first row.
    QVariant text = QVariant();
};

class KeyedGroups {
public:
    // The groups of an order whose sort key is `sortKey`; each group's marks take the values.
    KeyedGroups(Connection& conn, const KeyedTextOrder& textOrder, QVector<KeyedGroup> groups, QString sortKey,
                QVariantList values);

    bool isEmpty() const { return m_groups.isEmpty(); }
    qsizetype size() const { return m_groups.size(); }
    const KeyedGroup& at(qsizetype i) const { return m_groups[i]; }
    const QVector<KeyedGroup>& all() const { return m_groups; }
    // The values of each group's marks.
    const QVariantList& values() const { return m_values; }
    // Every group together, a query of the base's columns, and the values of its marks.
    QString together() const;
    QVariantList togetherValues() const;

    // The sort key of each group of one text (read once); null for an empty group or one of
    // many texts.
    const QVector<QVariant>& keys() const;
    // How the group of sort key `arm` stands to the sort key `key`, the rows past it being
    // those of a greater key (greater) or of a lesser: 1 its rows are all past it, 0 they are
    // of that key, -1 none is; 2 when no group is named or the key is not known.
    int relation(const QVariant& arm, bool greater, const QVariant& key) const;
    // The greatest of the groups' sort keys in the engine's order; null when none is known.
    QVariant greatestKey() const;
    // The groups (their indexes) by sort key in the engine's order, ascending or not, those of
    // one key together; empty unless every group is of one text whose key is known.
    const QVector<QVector<qsizetype>>& byKey(bool ascending) const;

private:
    Connection& m_conn;
    const KeyedTextOrder& m_textOrder;
    QVector<KeyedGroup> m_groups;
    QString m_sortKey;
    QVariantList m_values;
    mutable QVector<QVariant> m_keys;
    mutable bool m_keysRead = false;
    mutable QVector<QVector<qsizetype>> m_byKey[2];  // descending, ascending
    mutable bool m_byKeyMade = false;
};
