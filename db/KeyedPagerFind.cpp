// Finds: the first row whose sort key starts with a text, asked of the database, and its place.
#include "core/SvError.h"
#include "core/TextOrder.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
#include "db/KeyedPagerParts.h"

#include <QRegularExpression>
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

QString KeyedPager::findCondition(const QString& lowered, bool anywhere, QVariantList& values) const {
    // The pattern is an expression, not a bare mark: SQLite compiles a kept statement again
    // each time a mark it could plan a LIKE by is bound anew, and the range below (not the
    // LIKE) bounds the rows read.
    if (anywhere) {
        values << QStringLiteral("%") + likeEscaped(lowered) + QStringLiteral("%");
        return m_order.sortKey + QStringLiteral(" LIKE CAST(? AS TEXT) ESCAPE '\\'");
    }
    // The texts that start with it lie in one range of the order, from the text (less a Thai
    // leading vowel that ends it: such a vowel sorts after the consonant it leads) to the text
    // and the order's top character; the first one in the present order that starts with it
    // is the row.
    QString from = lowered;
    while (!from.isEmpty() && isThaiLeadingVowel(from.back())) from.chop(1);
    values << from << from + textOrderTop() << likeEscaped(lowered) + QStringLiteral("%");
    return QStringLiteral("%1 >= ? AND %1 < ? AND %1 LIKE CAST(? AS TEXT) ESCAPE '\\'").arg(m_order.sortKey);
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
    s.planning = planOnIndex(columns, columnValues, counts, read);
    s.lowered = textFromDb(read.value(0));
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
        [&](const QVariant&, QVariantList& v) {
            v << values;
            return where;
        },
        true, 1, -1, scan);
    s.sql = found.text;
    s.values = found.values;
    if (counts) countFound(s);
    return s;
}

void KeyedPager::countFound(FindStatement& s) const {
    // The same statement counts the rows before the row it finds from the last mark before
    // the text, a range of the index read in its order, so that a find costs one statement at
    // any length of the list (a count that reaches its bound is made again by placeOfFound).
    // The row lies within [from, to) of the sort key: the mark before the range's first end
    // in the present order is before it.
    const Mark* mark = m_marks.before(s.markKey);
    // Past the marks laid the count may reach its bound: the row is then shown with the rows
    // after it, and a row counted exactly keeps them.
    const bool pastMarks = !m_marksDone && (!mark || mark == &m_marks.last());
    if (mark && mark->pos == 0) mark = nullptr;
    s.countedFrom = mark ? mark->pos : 0;
    // The counts come first in the text, and their values first; then the items that give the
    // planner's settings back, which run only with the row found.
    QVariantList countValues;
    QStringList columns = countsBeforeFound(mark, kMarkRows + 1, countValues);
    s.counted = int(columns.size());
    if (!s.planning.isEmpty()) columns << m_conn.dialect().indexRangePlanningBack();
    s.values = countValues + s.planning + s.values;
    s.sql =
        QStringLiteral("SELECT sv_found.*, %1 FROM (\n%2\n) sv_found").arg(columns.join(QStringLiteral(", ")), s.sql);
    s.afterFrom = int(m_fields.size()) + 1 + int(columns.size());
    if (pastMarks && m_conn.dialect().engine() == DbEngine::PostgreSQL)
        readAfterFound(s, std::min(m_batch, kRowsAfterFound));
}

bool KeyedPager::readFound(const FindStatement& s, Row& row, BoundedCount& before, QVector<Row>& after) {
    QVector<Row> found;
    try {
        ReusedQuery q = m_conn.QueryReused(s.sql, s.values);
        found = readPage(*q, 1);
        if (!found.isEmpty() && s.counted > 0) before = boundedCount(*q, m_fields.size() + 1, s.counted, kMarkRows + 1);
        if (!found.isEmpty() && s.after > 0) {
            // Each row beside the row found; none past it leaves one row of nulls.
            found += readPage(*q, s.after - 1);
            const int cols = int(m_fields.size()) + 1;
            for (const Row& r : found)
                if (!r.value(s.afterFrom + cols - 1).isNull()) after << r.mid(s.afterFrom, cols);
        }
        q->finish();
    } catch (...) {
        givePlanningBack(s.planning);
        throw;
    }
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
        const BoundedCount c = countBeforeUpTo(m, sortKey, keys, kCountAtMost);
        floats = !c.exact;
        return (m ? m->pos : 0) + c.rows;
    }
    return (m ? m->pos : 0) + countBefore(m, sortKey, keys);
}

int KeyedPager::findText(const QString& text, bool anywhere, const std::function<bool(const QVariant&)>& test) {
    const FindStatement s = findStatement(text, anywhere);
    Row row;
    BoundedCount before;
    QVector<Row> after;
    const bool found = readFound(s, row, before, after);
    readSucceeded();
    if (!found) return -1;
    const QVariant sortKey = row.value(m_fields.size());
    if (!anywhere && !textFromDb(sortKey).startsWith(s.lowered)) return -1;
    QVariantList keys;
    for (int c : m_keyCols) keys << row.value(c);

    // A row among the first rows read, or among those of a floating part, is found there,
    // counting nothing.
    if (const int held = foundAmongRead(row); held >= 0) {
        // Among the last rows shown before the count, the row takes its place first.
        if (!isFloating() || !m_endFloats || held < m_floatTop) return held;
        const int was = size();
        settleFloating();
        return isFloating() || !isRead(held + size() - was) ? findRow(m_order.column, test, 0) : held + size() - was;
    }
    dropFloating();
    bool floats = false;
    const int at = placeOfFound(s, before, sortKey, keys, floats);
    if (floats) return floatFound(at, std::move(row), sortKey, keys, std::move(after), s.after > 0);
    if (at + m_batch >= m_rows.size() && !m_walkDone) {
        // Past the rows placed so far: the list holds the rows up to it and a screenful after it.
        if (s.after == 0) after = rowsAfter(sortKey, keys, std::min(m_batch, kRowsAfterFound));
        m_placed = std::max(m_placed, at + 1 + int(after.size()));
        publishPlaced();
    }
    if (at >= m_rows.size()) return findRow(m_order.column, test, 0);  // rows added since the count
    const int next = at + 1 + int(after.size());
    for (int i = 0; i < after.size() && at + 1 + i < m_rows.size(); ++i) storeRead(at + 1 + i, std::move(after[i]));
    storeRead(at, std::move(row));
    // Next to rows read before it: the rows added between since are put in.
    mendSeam(next);
    const int was = size();
    mendSeam(at);
    return at + size() - was;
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
    past.text = beyond(QVariant(), true, past.values, standIn(0), anchor);
    past = correlated(past, exprs);
    const SqlCondition after = rowsSelect(
        false,
        [&](const QVariant&, QVariantList& v) {
            v << past.values;
            return past.text;
        },
        true, n);
    s.sql =
        QStringLiteral(
            "SELECT sv_head.*, sv_after.* FROM (\n%1\nOFFSET 0) sv_head LEFT JOIN LATERAL (\n%2\n) sv_after ON TRUE")
            .arg(s.sql, after.text);
    s.values << after.values;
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
