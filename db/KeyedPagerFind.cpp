// Finds: the first row whose sort key starts with a text, asked of the database, and its place.
#include "core/SvError.h"
#include "core/TextOrder.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
#include "db/KeyedPagerParts.h"

#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <memory>
#include <utility>

using namespace keyedparts;

namespace {

// เ แ โ ใ ไ: written before the consonant they follow in speech.
bool isThaiLeadingVowel(QChar c) { return c.unicode() >= 0x0E40 && c.unicode() <= 0x0E44; }

QString likeEscaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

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

// The terms added up as a balanced tree, so that the expression's depth grows with the log of
// their number (an engine bounds the depth of an expression).
QString balancedSum(const QStringList& terms) {
    if (terms.size() == 1) return terms.first();
    const qsizetype half = terms.size() / 2;
    return QStringLiteral("(%1 + %2)").arg(balancedSum(terms.mid(0, half)), balancedSum(terms.mid(half)));
}

}  // namespace

int KeyedPager::findRow(int col, const std::function<bool(const QVariant&)>& test, int from) {
    // Row by row from the top: the rows of a floating part first take their places, so
    // that none comes in behind the rows tested.
    settleFloating();
    for (int i = std::max(from, 0); walkTo(i); ++i) {
        if (!isRead(i)) ensureRows(i, std::min<int>(i + kSeekRows, size()));
        if (test(rowAt(i).value(col))) return i;
    }
    return -1;
}

QString KeyedPager::findCondition(const QString& lowered, bool anywhere, QVariantList& values,
                                  const QVariant& groupKey) const {
    // A group of one text: its key stands for its rows' (a bound value, which the engine tests
    // once for the whole group), so that a group whose text does not meet it reads no row.
    const bool ofGroup = groupKey.isValid() && !groupKey.isNull();
    const QString key = ofGroup ? m_conn.dialect().textSortKey(QStringLiteral("?")) : m_order.sortKey;
    const auto keyed = [&](const QVariant& v) {
        if (ofGroup) values << groupKey;
        values << v;
    };
    // The pattern is an expression, not a bare mark: SQLite compiles a kept statement again
    // each time a mark it could plan a LIKE by is bound anew, and the range below (not the
    // LIKE) bounds the rows read.
    if (anywhere) {
        keyed(QStringLiteral("%") + likeEscaped(lowered) + QStringLiteral("%"));
        return key + QStringLiteral(" LIKE CAST(? AS TEXT) ESCAPE '\\'");
    }
    // The texts that start with it lie in one range of the order, from the text (less a Thai
    // leading vowel that ends it: such a vowel sorts after the consonant it leads) to the text
    // and the order's top character; the first one in the present order that starts with it
    // is the row.
    QString from = lowered;
    while (!from.isEmpty() && isThaiLeadingVowel(from.back())) from.chop(1);
    keyed(from);
    keyed(from + textOrderTop());
    keyed(likeEscaped(lowered) + QStringLiteral("%"));
    return QStringLiteral("%1 >= ? AND %1 < ? AND %1 LIKE CAST(? AS TEXT) ESCAPE '\\'").arg(key);
}

KeyedPager::FindStatement KeyedPager::findStatement(const QString& text, bool anywhere) {
    const Dialect& d = m_conn.dialect();
    FindStatement s;
    // Past the first rows read the find counts the rows before its row too (countFound).
    // PostgreSQL plans such a count's range by its first column and may sort the whole range
    // instead of reading the index in its order: the statement that reads the text's sort key
    // makes the planner walk the index, and the find's own statement gives the settings back.
    // By groups the row found is placed in idle time: a count before it reads every group.
    const bool counts = !anywhere && m_keysUnique && !m_marks.isEmpty() && m_groups.isEmpty();
    // The same statement tells how many marks lie before the key the count starts from, in
    // the engine's order: the text less a Thai leading vowel that ends it (its own key), and
    // going down the top of its range.
    QString from = text;
    while (!from.isEmpty() && isThaiLeadingVowel(from.back())) from.chop(1);
    if (!m_order.ascending) from += textOrderTop();
    // With no mark past the first to place the text among, and no planner's settings to send,
    // a text whose sort key the dialect knows is not sent to the engine for it.
    const bool settings = counts && !d.indexRangePlanningBack().isEmpty();
    const std::optional<QString> known =
        m_marks.size() > 1 || settings ? std::optional<QString>() : d.textSortKeyOf(text);
    QString columns = d.textSortKey(QStringLiteral("?"));
    QVariantList columnValues{text};
    if (counts && m_marks.size() > 1) {
        QStringList before;
        const QString key = d.textSortKey(QStringLiteral("?"));
        for (qsizetype i = 1; i < m_marks.size(); ++i) {
            before << QStringLiteral("CASE WHEN %1 %2 %3 THEN 1 ELSE 0 END")
                          .arg(key, m_order.ascending ? QStringLiteral("<") : QStringLiteral(">"), key);
            columnValues << m_marks[i].sortKey << from;
        }
        columns += QStringLiteral(", ") + balancedSum(before);
    }
    QVariantList read;
    if (known) {
        s.lowered = *known;
    } else {
        s.planning = planOnIndex(columns, columnValues, counts, read);
        s.lowered = textFromDb(read.value(0));
    }
    QVariantList values;
    const QString where = findCondition(s.lowered, anywhere, values);
    if (counts && m_marks.size() > 1) {
        // The marks before it and after it, remembered for markBefore.
        const int marksBefore = 1 + static_cast<int>(toInteger(read.value(1)));
        const QVariant markKey = values.value(m_order.ascending ? 0 : 1);
        m_marks.tell(markKey, marksBefore);
    }
    // A text held anywhere is looked for in every row. PostgreSQL reads them faster in table
    // order than by the index, whose each entry costs a fetch of its row; on SQLite the walk
    // of the index is the faster.
    const bool scan = anywhere && d.engine() == DbEngine::PostgreSQL;
    s.markKey = values.value(m_order.ascending ? 0 : 1);
    const SqlCondition found = rowsSelect(
        false,
        [&](const QVariant& arm, QVariantList& v) {
            if (!arm.isNull() && arm.isValid() && !isStandIn(arm)) return findCondition(s.lowered, anywhere, v, arm);
            v << values;
            return where;
        },
        true, 1, -1, scan);
    s.sql = found.text;
    s.values = found.values;
    s.nearFrom = int(m_fields.size()) + 1;
    if (counts) countFound(s);
    // The rows around it come with it where the engine joins them to it laterally, as many as a
    // first read each side (a screenful after a row that floats), so that the rows in sight are
    // the order's now: a round trip less. SQLite reads them in a statement of their own once
    // the row is known (one statement of both costs it more to prepare than two), and by groups
    // they are read so too, the groups that hold none of them left out.
    if (m_keysUnique && m_groups.isEmpty() && m_conn.dialect().lateralJoins())
        readAroundFound(s, m_firstRead, std::max(m_firstRead, std::min(m_batch, kRowsAfterFound)));
    return s;
}

void KeyedPager::countFound(FindStatement& s) const {
    // The same statement counts the rows before the row it finds from the last mark before
    // the text, a range of the index read in its order, so that a find costs one statement at
    // any length of the list (a count that reaches its bound is made again by placeOfFound).
    // The row lies within [from, to) of the sort key: the mark before the range's first end
    // in the present order is before it.
    const Mark* mark = m_marks.before(s.markKey);
    // Past the marks laid it stops sooner: a row further down floats at the least place it can
    // have, as one past any bound does, until the walk passes it (a count between two marks
    // places its row exactly, whatever its length).
    s.cap = !m_marksDone && (!mark || mark == &m_marks.last()) ? kCountPastWalk + 1 : kMarkRows + 1;
    if (mark && mark->pos == 0) mark = nullptr;
    s.countedFrom = mark ? mark->pos : 0;
    // The counts come first in the text, and their values first; then the items that give the
    // planner's settings back. Those run in a row the statement gives whether a row is found
    // or not (of nulls when none is: a row's sort key is never null), so that a find that
    // finds nothing sends no statement more to give them back.
    QVariantList countValues;
    QStringList columns = countsBeforeFound(mark, s.cap, countValues);
    s.counted = int(columns.size());
    s.rowAlways = !s.planning.isEmpty();
    if (s.rowAlways) columns << m_conn.dialect().indexRangePlanningBack();
    s.values = countValues + s.planning + s.values;
    const QString from = s.rowAlways ? QStringLiteral("(SELECT 1 AS sv_one) sv_one LEFT JOIN (\n%1\n) sv_found ON TRUE")
                                     : QStringLiteral("(\n%1\n) sv_found");
    s.sql = QStringLiteral("SELECT sv_found.*, %1 FROM ").arg(columns.join(QStringLiteral(", "))) + from.arg(s.sql);
    s.nearFrom = int(m_fields.size()) + 1 + int(columns.size());
}

bool KeyedPager::readFound(const FindStatement& s, Row& row, BoundedCount& before, Near& near) {
    QVector<Row> found;
    try {
        ReusedQuery q = m_conn.QueryReused(s.sql, s.values);
        found = readPage(*q, 1);
        if (!found.isEmpty() && s.counted > 0) before = boundedCount(*q, m_fields.size() + 1, s.counted, s.cap);
        if (!found.isEmpty() && s.before + s.after > 0) {
            // Each row beside the row found, with its side; none around it leaves one row of nulls.
            found += readPage(*q, s.before + s.after - 1);
            near.take(found, s.nearFrom, int(m_fields.size()) + 1, s.before, s.after);
        }
        q->finish();
    } catch (...) {
        givePlanningBack(s.planning);
        throw;
    }
    // Its row of nulls: none found, the settings given back.
    if (s.rowAlways && !found.isEmpty() && found.first().value(m_fields.size()).isNull()) return false;
    if (found.isEmpty()) {
        givePlanningBack(s.planning);
        return false;
    }
    row = found.first();
    row.resize(m_fields.size() + 1);
    return true;
}

int KeyedPager::foundAmongRead(const Row& row) const {
    if (!m_keysUnique) return -1;
    const int readFirst = std::min<int>(int(m_rows.size()), kSeekRows);
    for (int i = 0; i < readFirst && isRead(i) && m_sortKeys[i].isValid(); ++i)
        if (sameKeys(row, i)) return i;
    for (int i = std::max(m_floatTop, 0); isFloating() && i < m_rows.size(); ++i)
        if (isRead(i) && m_sortKeys[i].isValid() && sameKeys(row, i)) return i;
    return -1;
}

int KeyedPager::placeOfFound(const FindStatement& s, const BoundedCount& before, const QVariant& sortKey,
                             const QVariantList& keys, bool& floats) {
    // The rows before it, one count of a range of the index, from the nearest mark laid
    // before it (from the first row before any is laid past the first); before the rows are
    // counted a count past the marks stops after a bounded number of rows. Keys that repeat
    // or hold nulls cannot bound a range: the rows are counted by the walk then.
    floats = false;
    publishPlaced();
    if (!m_keysUnique || m_marks.isEmpty()) finishWalk();
    if (!m_keysUnique || m_marks.isEmpty()) {
        return countWhere(
            {[&](const QVariant& arm, QVariantList& v) { return keyBeyond(arm, false, v, sortKey); },
             [&](const QVariant& arm, QVariantList& v) { return tiesBeyond(arm, false, v, sortKey, keys); }});
    }
    if (s.counted > 0 && before.exact) return s.countedFrom + before.rows;
    // From the first row no lower bound is needed.
    const Mark* m = m_marks.before(sortKey);
    const bool pastWalk = !m_marksDone && (!m || m == &m_marks.last());
    if (m && m->pos == 0) m = nullptr;
    if (pastWalk && s.counted > 0 && s.countedFrom == (m ? m->pos : 0)) {
        // Counted from the same mark up to the bound: at least so far down.
        floats = true;
        return s.countedFrom + std::min(before.rows, kCountAtMost);
    }
    if (pastWalk) {
        // By groups the count stops after so many rows of them all: a row past them floats at
        // least so far down, whatever the number of groups before it.
        const BoundedCount c = countBeforeUpTo(m, sortKey, keys, kCountAtMost, true);
        floats = !c.exact;
        return (m ? m->pos : 0) + c.rows;
    }
    if (!m_groups.isEmpty()) {
        // The row found is the first of its sort key: the mark before that key lies a mark's
        // stretch at most above it. Each group's count stops past the stretch, which its index
        // reads as cheaply as the count itself; PostgreSQL then keeps one plan of the count for
        // every key, where a count of an open range is planned again at every find (its estimate
        // of the range without the values far above that with them).
        const BoundedCount c = countBeforeUpTo(m, sortKey, keys, kMarkRows + 1);
        if (c.exact) return (m ? m->pos : 0) + c.rows;
    }
    return (m ? m->pos : 0) + countBefore(m, sortKey, keys);
}

int KeyedPager::findUnordered(const QString& text) {
    // The text's sort key: the rows that start with it are the first from it on.
    const Dialect& d = m_conn.dialect();
    const std::optional<QString> known = d.textSortKeyOf(text);
    const QString lowered =
        known ? *known
              : textFromDb(m_conn.Scalar(QStringLiteral("SELECT ") + d.textSortKey(QStringLiteral("?")), {text}));
    // A Thai leading vowel that ends it sorts after the consonant it leads: the rows from it on
    // may then start otherwise first.
    if (lowered.isEmpty() || isThaiLeadingVowel(lowered.back())) return kFindAsked;
    const int sight = std::max(m_firstRead, std::min(m_batch, kRowsAfterFound));
    // Going down, from the top of its range.
    const SqlCondition from = rowsSelect(
        false,
        [&](const QVariant&, QVariantList& v) {
            v << (m_order.ascending ? lowered : lowered + textOrderTop());
            return m_order.sortKey + (m_order.ascending ? QStringLiteral(" >= ?") : QStringLiteral(" < ?"));
        },
        true, sight + 1);
    QVector<Row> rows;
    {
        ReusedQuery q = m_conn.QueryReused(from.text, from.values);
        rows = readPage(*q, sight + 1);
        q->finish();
    }
    readSucceeded();
    if (rows.isEmpty()) return -1;
    Row found = rows.takeFirst();
    const QVariant sortKey = found.value(m_fields.size());
    // Its text does not start with the one typed: asked as any find is.
    if (!textFromDb(sortKey).startsWith(lowered)) return kFindAsked;
    QVariantList keys;
    for (int c : m_keyCols) keys << found.value(c);
    Near near;
    near.after = std::move(rows);
    near.afterAsked = sight;
    if (const int held = foundAmongRead(found); held >= 0 && !(isFloating() && held >= m_floatTop)) {
        if (isFloating() && held + 2 * m_firstRead + 1 >= m_floatTop) dropFloating();
        return showAround(held, std::move(found), std::move(near));
    }
    // Its place is counted in idle time: it floats at the least it can have, past the rows held from
    // the first on whose sort keys come before its own (compared by the engine, in one statement).
    dropFloating();
    QVector<QVariant> first;
    for (int r = 0; r < std::min(size(), 2 * m_batch) && isRead(r) && m_sortKeys[r].isValid(); ++r)
        first << m_sortKeys[r];
    m_textOrder.learn(sortKey, first);
    int least = 0;
    while (least < first.size() && m_marks.sortsBefore(first[least], sortKey)) ++least;
    return floatFound(least, std::move(found), sortKey, keys, std::move(near));
}

int KeyedPager::findText(const QString& text, bool anywhere, const std::function<bool(const QVariant&)>& test) {
    // An order no index gives: each read sorts every row. The row found and the rows the grid shows
    // after it come in one read, its place is counted in idle time.
    if (!m_order.indexed && !anywhere && m_keysUnique && m_groups.isEmpty())
        if (const int at = findUnordered(text); at != kFindAsked) return at;
    const FindStatement s = findStatement(text, anywhere);
    Row row;
    BoundedCount before;
    Near near;
    const bool found = readFound(s, row, before, near);
    readSucceeded();
    if (!found) return -1;
    const QVariant sortKey = row.value(m_fields.size());
    if (!anywhere && !textFromDb(sortKey).startsWith(s.lowered)) return -1;
    QVariantList keys;
    for (int c : m_keyCols) keys << row.value(c);

    // A row among the first rows read, or among those of a floating part, is found there,
    // counting nothing.
    if (const int held = foundAmongRead(row); held >= 0) {
        if (isFloating() && held >= m_floatTop) {
            // Within a part floating short of its place: it floats again from the row, the rows
            // around it read anew.
            if (!m_endFloats) {
                dropFloating();
                return floatFound(held, std::move(row), sortKey, keys, std::move(near), true);
            }
            // Among the last rows shown before the count, the row takes its place first.
            const int was = size();
            settleFloating();
            if (isFloating() || !isRead(held + size() - was)) return findRow(m_order.column, test, 0);
            return showAround(held + size() - was, std::move(row), std::move(near));
        }
        // A floating part just below the rows around it goes: they meet the rows under them.
        if (isFloating() && held + 2 * m_firstRead + 1 >= m_floatTop) dropFloating();
        return showAround(held, std::move(row), std::move(near));
    }
    dropFloating();
    bool floats = false;
    const int at = placeOfFound(s, before, sortKey, keys, floats);
    if (floats) return floatFound(at, std::move(row), sortKey, keys, std::move(near), true);
    if (!m_keysUnique) {
        // Keys that repeat cannot tell the rows held apart: the row is set at its place alone.
        if (at >= m_rows.size()) return findRow(m_order.column, test, 0);  // rows added since the count
        storeRead(at, std::move(row));
        return at;
    }
    return showAround(at, std::move(row), std::move(near));
}

QString KeyedPager::keysText(const Row& row) const {
    QString text;
    for (int c : m_keyCols) {
        const QVariant v = row.value(c);
        text += v.isNull() ? QStringLiteral("\x02") : textFromDb(v).toCaseFolded();
        text += QLatin1Char('\x1f');
    }
    return text;
}

QVariantList KeyedPager::keysOf(int row) const {
    QVariantList keys;
    if (!isRead(row) || !m_sortKeys[row].isValid()) return keys;
    for (int c : m_keyCols) keys << m_rows[row].value(c);
    return keys;
}

int KeyedPager::rowWithKeys(const QVariantList& keys, int near) const {
    if (!m_keysUnique || keys.size() != m_keyCols.size()) return -1;
    const auto holds = [&](int row) {
        if (row < 0 || row >= m_rows.size() || !isRead(row) || !m_sortKeys[row].isValid()) return false;
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const QVariant a = m_rows[row].value(m_keyCols[k]);
            if (a.isNull() != keys[k].isNull()) return false;
            if (!a.isNull() && textFromDb(a).compare(textFromDb(keys[k]), Qt::CaseInsensitive) != 0) return false;
        }
        return true;
    };
    for (int d = 0; d <= kSeekRows; ++d) {
        if (holds(near - d)) return near - d;
        if (d > 0 && holds(near + d)) return near + d;
        if (near - d < 0 && near + d >= m_rows.size()) break;
    }
    return -1;
}

void KeyedPager::replaceRows(int from, int to, QVector<Row>& rows, int i, int j) {
    const int want = j - i;
    const int have = to - from;
    if (want > have) moveRowsAfter(to, want - have);
    if (want < have) moveRowsAfter(from + want, want - have);
    const int cols = int(m_fields.size());
    for (int k = 0; k < want; ++k) {
        Row r = std::move(rows[i + k]);
        m_sortKeys[from + k] = r.value(cols);
        r.resize(cols);
        m_rows[from + k] = std::move(r);
    }
    if (want > 0 && !m_readAgainHeld) m_listener.rowsReadAgain(from, from + want - 1);
}

int KeyedPager::showAround(int at, Row found, Near near) {
    const QVariant sortKey = found.value(m_fields.size());
    QVariantList keys;
    for (int c : m_keyCols) keys << found.value(c);
    inSightOfFound(sortKey, keys, std::min(m_firstRead, at), near);
    const bool startsOrder = near.before.size() < near.beforeAsked;
    const bool endsOrder = near.after.size() < near.afterAsked;
    QVector<Row> rows = std::move(near.before);
    const int r = int(rows.size());
    rows << std::move(found);
    rows += std::move(near.after);
    const int n = int(rows.size());
    // The rows laid are told read again once, where they stand at the end (should a read below
    // fail, where they stand then).
    int start = 0, shift = 0;  // the first of them, and the rows put in before them at the end
    m_readAgainHeld = true;
    auto tellLaid = qScopeGuard([&] {
        m_readAgainHeld = false;
        const int from = std::clamp(start + shift, 0, size());
        const int to = std::min(from + n, size());
        if (to > from) m_listener.rowsReadAgain(from, to - 1);
    });
    // Past the rows placed so far: the list holds the rows up to them.
    if (!m_walkDone && at - r + n > size()) {
        m_placed = std::max(m_placed, at - r + n);
        publishPlaced();
    }

    // The rows held near its place that are among them, in their order: the nearest one first,
    // outward from it, then those before and after it; one held again out of that order is
    // a row held twice.
    QHash<QString, int> byKeys;
    for (int i = 0; i < n; ++i) byKeys.insert(keysText(rows[i]), i);
    const auto heldAs = [&](int q) {
        if (q < 0 || q >= size() || !isRead(q) || !m_sortKeys[q].isValid()) return -1;
        return byKeys.value(keysText(m_rows[q]), -1);
    };
    struct Held {
        int i, q;
    };
    QVector<Held> chain;
    for (int d = 0; d <= kSeekRows && chain.isEmpty(); ++d) {
        for (const int q : {at - d, at + d})
            if (chain.isEmpty() && heldAs(q) >= 0) chain << Held{heldAs(q), q};
        if (at - d < 0 && at + d >= size()) break;
    }
    // A first or last of them found held there meets the rows held beyond it as an earlier read
    // laid them: no seam to mend on that side.
    const bool heldFirst = !chain.isEmpty() && chain.first().i == 0;
    const bool heldLast = !chain.isEmpty() && chain.last().i == n - 1;
    QVector<int> twice;
    if (!chain.isEmpty()) {
        const Held anchor = chain.first();
        for (int q = anchor.q - 1; q >= std::max(0, anchor.q - anchor.i - n); --q) {
            const int i = heldAs(q);
            if (i < 0) continue;
            if (i < chain.first().i)
                chain.prepend(Held{i, q});
            else
                twice << q;
        }
        for (int q = anchor.q + 1; q < std::min(size(), anchor.q + 2 * n - anchor.i); ++q) {
            const int i = heldAs(q);
            if (i < 0) continue;
            if (i > chain.last().i)
                chain << Held{i, q};
            else
                twice << q;
        }
        std::sort(twice.begin(), twice.end(), std::greater<int>());
        for (const int q : std::as_const(twice)) {
            moveRowsAfter(q, -1);
            for (Held& h : chain)
                if (h.q > q) --h.q;
        }
    }
    if (chain.isEmpty()) {
        start = std::max(0, at - r);
        replaceRows(start, std::min(size(), at - r + n), rows, 0, n);
    } else {
        // From the last one up, so that the slots of those above stay where they are.
        const Held last = chain.last();
        replaceRows(last.q + 1, std::min(size(), last.q + n - last.i), rows, last.i + 1, n);
        for (qsizetype k = chain.size() - 1; k >= 0; --k) {
            replaceRows(chain[k].q, chain[k].q + 1, rows, chain[k].i, chain[k].i + 1);
            if (k > 0) replaceRows(chain[k - 1].q + 1, chain[k].q, rows, chain[k - 1].i + 1, chain[k].i);
        }
        const Held first = chain.first();
        start = std::max(0, first.q - first.i);
        replaceRows(start, first.q, rows, 0, first.i);
    }
    m_placed = std::max(m_placed, size());
    if (startsOrder && start > 0) {
        // The first of them is the first row of the order: rows held above it went since.
        moveRowsAfter(0, -start);
        start = 0;
    }
    if (startsOrder && !m_marks.isEmpty())
        m_marks.setFirst(Mark{0, m_sortKeys[0], rowKeys(0),
                              size() > 1 && isRead(1) && textFromDb(m_sortKeys[1]) != textFromDb(m_sortKeys[0])});
    if (endsOrder) {
        // The last of them is the last row of the order: rows held below it went since, and the
        // rows are counted.
        if (isFloating()) dropFloating();
        if (start + n < size()) moveRowsAfter(start + n, start + n - size());
        m_placed = size();
        m_walkDone = true;
        m_countTakenOver = false;
        publishPlaced();
        announceCount();
    }
    // The rows held next to them meet them as the order does now.
    if (!heldLast) mendSeam(start + n);
    const int was = size();
    if (!heldFirst) mendSeam(start);
    shift = size() - was;
    return start + r + shift;
}

void KeyedPager::readAroundFound(FindStatement& s, int before, int after) const {
    // The row found's columns joined laterally: its counts once (OFFSET 0 keeps them apart),
    // beside each row around it, a nested loop keeping each side's order.
    QVariantList anchor;
    QStringList exprs{QStringLiteral("sv_head.sv_sortkey")};
    for (int i = 0; i < m_keyCols.size(); ++i) {
        anchor << standIn(i + 1);
        exprs << QStringLiteral("sv_head.") + quotedName(m_fields[m_keyCols[i]]);
    }
    // Each side a range of the index from it, read in its order.
    const auto side = [&](bool forward, int n) {
        SqlCondition past;
        past.text = beyond(QVariant(), forward, past.values, standIn(0), anchor);
        past = correlated(past, exprs);
        return rowsSelect(
            false,
            [&](const QVariant&, QVariantList& v) {
                v << past.values;
                return past.text;
            },
            forward, n);
    };
    const SqlCondition up = side(false, before);
    const SqlCondition down = side(true, after);
    s.sql = QStringLiteral(
                "SELECT sv_head.*, sv_near.* FROM (\n%1\nOFFSET 0) sv_head LEFT JOIN LATERAL (\n%2\n) sv_near ON TRUE")
                .arg(s.sql, bothSides(up.text, down.text));
    s.values << up.values << down.values;
    s.before = before;
    s.after = after;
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
