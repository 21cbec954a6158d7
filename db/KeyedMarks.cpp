#include "db/KeyedMarks.h"

#include "db/KeyedTextOrder.h"

#include <algorithm>

void KeyedMarks::lay(int i, KeyedMark mark) {
    if (i < size())
        m_marks[i] = std::move(mark);
    else
        m_marks << std::move(mark);
}

bool KeyedMarks::sortsBefore(const QVariant& a, const QVariant& b) const {
    // Sort keys compare in the engine's order, which a server's collation may make its own.
    const int c = m_textOrder.compare(a, b);
    return m_ascending ? c < 0 : c > 0;
}

const KeyedMark* KeyedMarks::before(const QVariant& sortKey, int n) const {
    // The key compared with every mark's in one statement, then looked for among them.
    n = std::min(n, size());
    QVector<QVariant> keys;
    keys.reserve(n);
    for (int i = 0; i < n; ++i) keys << m_marks[i].sortKey;
    m_textOrder.learn(sortKey, keys);
    const auto end = m_marks.cbegin() + n;
    const auto it = std::partition_point(m_marks.cbegin(), end,
                                         [&](const KeyedMark& m) { return sortsBefore(m.sortKey, sortKey); });
    return it == m_marks.cbegin() ? nullptr : &*(it - 1);
}

const KeyedMark* KeyedMarks::atOrBefore(int row, int n) const {
    const auto end = m_marks.cbegin() + std::min(n, size());
    const auto it = std::partition_point(m_marks.cbegin(), end, [row](const KeyedMark& m) { return m.pos <= row; });
    return it == m_marks.cbegin() ? nullptr : &*(it - 1);
}
