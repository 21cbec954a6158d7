#pragma once
// The marks of a sorted list: every thousandth row of the order with its place, laid in order.
// A mark is found by a row's place or by a sort key, the keys compared as the engine orders them.
#include <QVariant>
#include <QVector>

#include <algorithm>

class KeyedTextOrder;

// A row of the order and its place: the rows before it in the order.
struct KeyedMark {
    int pos = 0;
    QVariant sortKey;
    QVariantList keys;
};

class KeyedMarks {
public:
    explicit KeyedMarks(const KeyedTextOrder& textOrder) : m_textOrder(textOrder) {}

    void setAscending(bool ascending) { m_ascending = ascending; }

    bool isEmpty() const { return m_marks.isEmpty(); }
    int size() const { return int(m_marks.size()); }
    const KeyedMark& operator[](int i) const { return m_marks[i]; }
    void clear() { m_marks.clear(); }
    // The mark laid as the i-th, in place of the one there (marks past it stand for theirs).
    void lay(int i, KeyedMark mark);
    // Only the first n stand (the order ends before the others).
    void keep(int n) { m_marks.resize(std::min(n, size())); }

    // The sort key a sorts before b in the order, as the engine orders them.
    bool sortsBefore(const QVariant& a, const QVariant& b) const;
    // The last of the first n marks before a sort key in the order; nullptr when none is.
    const KeyedMark* before(const QVariant& sortKey, int n) const;
    // The last of the first n marks at or before a row; nullptr when none is.
    const KeyedMark* atOrBefore(int row, int n) const;

private:
    const KeyedTextOrder& m_textOrder;
    QVector<KeyedMark> m_marks;
    bool m_ascending = true;
};
