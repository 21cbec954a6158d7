#include "db/KeyedMarks.h"

#include "db/KeyedTextOrder.h"

#include <algorithm>

bool KeyedMarks::sortsBefore(const QVariant& a, const QVariant& b) const {
    // Sort keys compare in the engine's order, which a server's collation may make its own.
    const int c = m_textOrder.compare(a, b);
    return m_ascending ? c < 0 : c > 0;
}

const KeyedMark* KeyedMarks::before(const QVariant& sortKey) const {
    // The key compared with every mark's in one statement, then looked for among them. The
    // first mark is the first row: a row's key is never before it.
    QVector<QVariant> keys;
    keys.reserve(m_marks.size());
    for (const KeyedMark& m : m_marks) keys << m.sortKey;
    if (!keys.isEmpty() && !m_textOrder.knows(keys.first(), sortKey))
        m_textOrder.remember(keys.first(), sortKey, m_ascending ? -1 : 1);
    m_textOrder.learn(sortKey, keys);
    const auto it = std::partition_point(m_marks.cbegin(), m_marks.cend(),
                                         [&](const KeyedMark& m) { return sortsBefore(m.sortKey, sortKey); });
    return it == m_marks.cbegin() ? nullptr : &*(it - 1);
}

const KeyedMark* KeyedMarks::atOrBefore(int row) const {
    const auto it =
        std::partition_point(m_marks.cbegin(), m_marks.cend(), [row](const KeyedMark& m) { return m.pos <= row; });
    return it == m_marks.cbegin() ? nullptr : &*(it - 1);
}

void KeyedMarks::tell(const QVariant& sortKey, int before) const {
    for (int i = 1; i < m_marks.size(); ++i)
        m_textOrder.remember(m_marks[i].sortKey, sortKey, (i < before) == m_ascending ? -1 : 1);
}

void KeyedMarks::moveFrom(int at, int by) {
    for (qsizetype i = 0; i < m_marks.size();) {
        KeyedMark& m = m_marks[i];
        if (m.pos >= at && by < 0 && m.pos < at - by) {
            m_marks.remove(i);
            continue;
        }
        if (m.pos >= at) m.pos += by;
        ++i;
    }
}

void KeyedMarks::setFirst(KeyedMark mark) {
    mark.pos = 0;
    if (!m_marks.isEmpty() && m_marks.first().pos == 0)
        m_marks.first() = std::move(mark);
    else
        m_marks.prepend(std::move(mark));
}
