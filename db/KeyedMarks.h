#pragma once
// The marks of a sorted list: every thousandth row of the order with its place, laid in order
// from the first row. A mark is found by a row's place or by a sort key, the keys compared as
// the engine orders them; rows put in or taken out before a mark move it with them.
#include <QVariant>
#include <QVector>

class KeyedTextOrder;

// A row of the order and its place: the rows before it in the order.
struct KeyedMark {
    int pos = 0;
    QVariant sortKey;
    QVariantList keys;
    bool lastOfKey = false;  // the next row has another sort key
};

class KeyedMarks {
public:
    explicit KeyedMarks(const KeyedTextOrder& textOrder) : m_textOrder(textOrder) {}

    void setAscending(bool ascending) { m_ascending = ascending; }
    bool ascending() const { return m_ascending; }

    bool isEmpty() const { return m_marks.isEmpty(); }
    int size() const { return int(m_marks.size()); }
    const KeyedMark& operator[](int i) const { return m_marks[i]; }
    const KeyedMark& first() const { return m_marks.first(); }
    const KeyedMark& last() const { return m_marks.last(); }
    void clear() { m_marks.clear(); }
    KeyedMarks& operator<<(KeyedMark mark) {
        m_marks << std::move(mark);
        return *this;
    }

    // The sort key a sorts before b in the present order, as the engine orders them.
    bool sortsBefore(const QVariant& a, const QVariant& b) const;
    // The last mark before a sort key in the present order; nullptr when none is.
    const KeyedMark* before(const QVariant& sortKey) const;
    // The last mark at or before a row; nullptr when none is.
    const KeyedMark* atOrBefore(int row) const;
    // What a statement told of the key: the marks from the second on, `before` of them before it.
    void tell(const QVariant& sortKey, int before) const;
    // Rows put in at `at` (by > 0) or taken out from it: the marks past it move, those on rows
    // taken out go.
    void moveFrom(int at, int by);
    // The mark of the first row: the first mark is always on it (the rows before went).
    void setFirst(KeyedMark mark);

private:
    const KeyedTextOrder& m_textOrder;
    QVector<KeyedMark> m_marks;
    bool m_ascending = true;
};
