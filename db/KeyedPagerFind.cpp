// Finds: the first row whose sort key starts with a text, asked of the database with the rows of
// its sight and the count of the rows before it, in one statement.
#include "core/SvError.h"
#include "core/TextOrder.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
#include "db/KeyedPagerParts.h"
#include "db/NextRow.h"

#include <QSqlQuery>

#include <algorithm>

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

// The condition with the marks of stand-in values replaced by their expressions, and the values
// left for the other marks.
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
            if (isStandIn(v)) {
                out.text += exprs.value(v.toString().mid(kStandIn.size()).toInt());
                continue;
            }
            out.values << v;
        }
        out.text += ch;
    }
    return out;
}

// The terms added up as a balanced tree, so that the expression's depth grows with the log of their
// number (an engine bounds the depth of an expression).
QString balancedSum(const QStringList& terms) {
    if (terms.size() == 1) return terms.first();
    const qsizetype half = terms.size() / 2;
    return QStringLiteral("(%1 + %2)").arg(balancedSum(terms.mid(0, half)), balancedSum(terms.mid(half)));
}

}  // namespace

int KeyedPager::findRow(int col, const std::function<bool(const QVariant&)>& test, int from) {
    // Row by row from the top, the rows read on a long read at a time: a floating sight first set at
    // its place, so that the rows tested are those of the order at theirs.
    if (int place = 0; m_floats && placeOf(m_sight.first(), m_top, place, false)) {
        moveSight(place);
        m_floats = false;
    }
    for (int i = std::max(from, 0); ensureRow(i); ++i) {
        if (!isRead(i)) readSight(i, std::min(m_size, i + kSeekRows));
        if (!isRead(i)) return -1;
        if (test(m_sight[i - m_top].value(col))) return i;
    }
    return -1;
}

QString KeyedPager::findCondition(const QString& lowered, bool anywhere, QVariantList& values,
                                  const QVariant& groupKey) const {
    // A group of one text: its key stands for its rows' (a bound value, which the engine tests once
    // for the whole group), so that a group whose text does not meet it reads no row.
    const bool ofGroup = groupKey.isValid() && !groupKey.isNull() && !isStandIn(groupKey);
    const QString key = ofGroup ? m_conn.dialect().textSortKey(QStringLiteral("?")) : m_order.sortKey;
    const auto keyed = [&](const QVariant& v) {
        if (ofGroup) values << groupKey;
        values << v;
    };
    // The pattern is an expression, not a bare mark: SQLite compiles a kept statement again each
    // time a mark it could plan a LIKE by is bound anew, and the range below bounds the rows read.
    if (anywhere) {
        keyed(QStringLiteral("%") + likeEscaped(lowered) + QStringLiteral("%"));
        return key + QStringLiteral(" LIKE CAST(? AS TEXT) ESCAPE '\\'");
    }
    // The texts that start with it lie in one range of the order, from the text (less a Thai leading
    // vowel that ends it: such a vowel sorts after the consonant it leads) to the text and the
    // order's top character; the first one in the order that starts with it is the row.
    QString from = lowered;
    while (!from.isEmpty() && isThaiLeadingVowel(from.back())) from.chop(1);
    keyed(from);
    keyed(from + textOrderTop());
    keyed(likeEscaped(lowered) + QStringLiteral("%"));
    return QStringLiteral("%1 >= ? AND %1 < ? AND %1 LIKE CAST(? AS TEXT) ESCAPE '\\'").arg(key);
}

QString KeyedPager::loweredText(const QString& text, bool withMark, int& marksBefore) const {
    // The rows that start with the text lie past the last mark before the text (less a Thai leading
    // vowel that ends it, its own key), going down before the top of its range: the text's sort key
    // and the marks before it in the engine's order, asked in one statement.
    const Dialect& d = m_conn.dialect();
    marksBefore = 0;
    const std::optional<QString> known = d.textSortKeyOf(text);
    if (known && (!withMark || m_fresh == 0)) return *known;
    const QString key = d.textSortKey(QStringLiteral("?"));
    QString columns = key;
    QVariantList values{text};
    if (withMark && m_fresh > 0) {
        QString from = text;
        while (!from.isEmpty() && isThaiLeadingVowel(from.back())) from.chop(1);
        if (!m_order.ascending) from += textOrderTop();
        QStringList before;
        for (int i = 0; i < m_fresh; ++i) {
            before << QStringLiteral("CASE WHEN %1 %2 %1 THEN 1 ELSE 0 END")
                          .arg(key, m_order.ascending ? QStringLiteral("<") : QStringLiteral(">"));
            values << m_marks[i].sortKey << from;
        }
        columns += QStringLiteral(", ") + balancedSum(before);
    }
    ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT ") + columns, values);
    if (!nextRow(*q)) throw SvError(-1, QStringLiteral("no sort key"), QStringLiteral("QuerySource"));
    const QString lowered = textFromDb(q->value(0));
    marksBefore = withMark && m_fresh > 0 ? static_cast<int>(toInteger(q->value(1))) : 0;
    q->finish();
    return lowered;
}

SqlCondition KeyedPager::foundSelect(const QString& lowered, bool anywhere) const {
    // A text held anywhere is looked for in every row: the server reads them faster in table order
    // than by the index, whose each entry costs a fetch of its row.
    const bool scan = anywhere && m_conn.dialect().engine() == DbEngine::PostgreSQL;
    return rowsSelect(
        false, [&](const QVariant& arm, QVariantList& v) { return findCondition(lowered, anywhere, v, arm); }, true, 1,
        -1, scan);
}

KeyedPager::Read KeyedPager::readFound(const QString& lowered, bool anywhere, int marksBefore, BoundedCount& place,
                                       int& from, bool& past) {
    // The row found stands in for its keys wherever the rows of its sight are read from them: its
    // sort key and key fields become columns of the one row it is.
    QVariantList anchor;
    QStringList exprs{QStringLiteral("(SELECT sv_sortkey FROM sv_found)")};
    for (int i = 0; i < m_keyCols.size(); ++i) {
        anchor << standIn(i + 1);
        exprs << QStringLiteral("(SELECT %1 FROM sv_found)").arg(quotedName(m_fields[m_keyCols[i]]));
    }
    const Anchor found = Anchor::of(standIn(0), anchor);
    const int up = m_firstRead / 2, down = m_firstRead + m_firstRead / 2;
    place = {0, false};
    from = 0;
    past = false;
    if (!m_groups.isEmpty()) {
        // By groups the row found first, then its sight from its keys: a group whose text lies past
        // the row's then reads none of its rows (each group's side from a row found in the same
        // statement would test every row of every group after it).
        const SqlCondition first = foundSelect(lowered, anywhere);
        QVector<Row> rows;
        {
            ReusedQuery q = m_conn.QueryReused(first.text, first.values);
            rows = readPage(*q, 1);
            q->finish();
        }
        look();
        if (rows.isEmpty()) return {};
        return readAround(Anchor::of(rows.first().value(m_fields.size()), rowKeys(rows.first())), up, down);
    }
    const SqlCondition above = correlated(sideSelect(false, found, false, false, up), exprs);
    const SqlCondition below = correlated(sideSelect(false, found, true, true, down), exprs);
    // The rows before it counted from the last mark laid before the text, up to a mark's stretch;
    // past the marks laid, where no mark places it, it floats at the least place the count gives.
    const KeyedMark* mark = marksBefore > 0 ? &m_marks[marksBefore - 1] : nullptr;
    // Past the marks laid the count reaches two marks' stretches past the last one (a walk under way
    // soon passes there), one before any is laid.
    past = m_order.indexed && !anywhere && marksBefore >= m_fresh && !m_walked;
    const int cap = !m_order.indexed || anywhere ? 0 : past && m_fresh > 0 ? 2 * kMarkRows + 1 : kMarkRows + 1;
    from = mark ? mark->pos : 0;
    SqlCondition counted{QStringLiteral("0"), {}};
    if (cap > 0) {
        QVariantList v;
        QVector<SqlCondition> ranges = rangesBefore(mark, standIn(0), anchor);
        for (SqlCondition& r : ranges) r = correlated(r, exprs);
        counted.text = boundedCounts(ranges, cap, v).join(QStringLiteral(" + "));
        counted.values = v;
    }
    // The company's state and the count come with the rows, in a row of their own where none is found.
    const SqlCondition first = foundSelect(lowered, anywhere);
    const QString sql =
        QStringLiteral(
            "WITH sv_found AS (\n%1\n) SELECT %2 AS sv_seen, (%3) AS sv_before, sv_rows.* FROM "
            "(SELECT 1 AS sv_one) sv_one LEFT JOIN (\n%4\n) sv_rows ON 1 = 1")
            .arg(first.text,
                 m_conn.dialect().changeCounter().isEmpty() ? QStringLiteral("NULL") : m_conn.dialect().changeCounter(),
                 counted.text, bothSides(above.text, below.text));
    ReusedQuery q = m_conn.QueryReused(sql, first.values + counted.values + above.values + below.values);
    const QVector<Row> rows = readPage(*q, up + down);
    q->finish();
    Read read;
    QVector<Row> after;
    const int cols = int(m_fields.size()) + 1;
    for (const Row& r : rows)
        if (!r.value(2).isNull()) (toInteger(r.value(2)) == 0 ? read.rows : after) << r.mid(3, cols);
    std::reverse(read.rows.begin(), read.rows.end());
    read.before = int(read.rows.size());
    read.starts = read.before < up;
    read.ends = after.size() < down;
    read.rows += after;
    if (!rows.isEmpty() && !rows.first().value(0).isNull()) noteSeen(rows.first().value(0));
    place.rows = rows.isEmpty() ? 0 : static_cast<int>(toInteger(rows.first().value(1)));
    place.exact = cap > 0 && place.rows < cap;
    return read;
}

int KeyedPager::findText(const QString& text, bool anywhere) {
    if (m_byPlace) return findByPlace(text, anywhere);
    BoundedCount before;
    int from = 0;
    bool past = false;
    // A failure goes to the caller, who tells it (the user typed: told there, as any find's).
    const bool counted = !anywhere && m_order.indexed && m_groups.isEmpty();
    int marksBefore = 0;
    const QString lowered = loweredText(text, counted, marksBefore);
    Read read = readFound(lowered, anywhere, marksBefore, before, from, past);
    readSucceeded();
    // None found: the rows held stay in sight, as they stand now.
    if (read.rows.size() == read.before) {
        const bool stale = m_sightStale || m_conn.dialect().changeCounter().isEmpty();
        if (stale && !m_sight.isEmpty())
            readSight(m_top + m_firstRead / 2, m_top + int(m_sight.size()) - m_firstRead / 2);
        return -1;
    }
    if (keysUnfit(read.rows)) {
        readByPlace();
        return findByPlace(text, anywhere);
    }
    // Its place: counted with it, or from the mark before it where the statement counts nothing or
    // (rows that do not start with the text between it and the mark before the text) past its bound;
    // past the marks laid the least it can have, where it floats till idle time.
    int place = from + before.rows;
    bool floats = !before.exact;
    if (floats && !past) floats = !placeOf(read.rows[read.before], -1, place);
    // Floating, the least place it can have: past the rows above it, and rows reaching the end of the
    // order end the grid's rows held (as a read from the end does).
    if (floats) place = std::max({place, read.before, read.ends ? m_size - (int(read.rows.size()) - read.before) : 0});
    if (read.starts) {
        place = read.before;
        floats = false;
    }
    // Counted, rows of no place known that reach the end of the order end the grid; a place counted
    // past the count's end tells of a change no look saw.
    const int after = int(read.rows.size()) - read.before;
    if (m_count >= 0 && !m_changed && floats && (read.ends || place > m_count - after)) {
        place = m_count - after;
        floats = false;
    } else if (m_count >= 0 && !m_changed && place > m_count - after) {
        changeSeen();
    }
    const int above = read.before;
    lay(std::move(read), place - above, floats);
    return m_top + above;
}

int KeyedPager::findByPlace(const QString& text, bool anywhere) {
    // Keys that cannot tell rows apart: the row found is the first of its sort key, placed by the
    // rows of sort keys before its own, and its sight read by place.
    int marksBefore = 0;
    const SqlCondition first = foundSelect(loweredText(text, false, marksBefore), anywhere);
    QVector<Row> found;
    {
        ReusedQuery q = m_conn.QueryReused(first.text, first.values);
        found = readPage(*q, 1);
        q->finish();
    }
    look();
    if (found.isEmpty()) return -1;
    const QVariant key = found.first().value(m_fields.size());
    const int place = countWhere({[&](const QVariant& arm, QVariantList& v) { return keyBeyond(arm, false, v, key); }});
    showRows(place, place + 1, Shown::Held);
    return place;
}
