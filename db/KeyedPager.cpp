#include "db/KeyedPager.h"

#include "core/SvError.h"
#include "core/TextOrder.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Rows read per step while a find or a move looks further.
constexpr int kSeekRows = 2000;
// Rows read after a row found past the rows placed: a screenful.
constexpr int kRowsAfterFound = 50;
// Rows a find counts past the rows walked; a row further down floats until the walk passes it.
constexpr int kCountAtMost = 1000;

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

}  // namespace

QString KeyedPager::quotedName(QString name) {
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString KeyedPager::countOf(const Dialect& dialect, const QString& select) {
    // SQLite leaves out a join that cannot change the rows (a view's look-up of a name) only
    // from a query that is no aggregate: the rows are counted outside it.
    if (dialect.engine() == DbEngine::SQLite)
        return QStringLiteral("SELECT COUNT(*) FROM (%1 LIMIT -1) sv_counted").arg(select);
    return QStringLiteral("SELECT COUNT(*) FROM (%1) sv_counted").arg(select);
}

QString KeyedPager::countOf(const QString& select) const { return countOf(m_conn.dialect(), select); }

bool KeyedPager::readInto(QSqlQuery& q, QVector<Row>& rows, int count, bool& ended, QString& error) {
    const int cols = q.record().count();
    for (int n = 0; n < count; ++n) {
        if (!nextRowOrCut(q, &error)) {
            // A query that stops with an error was cut off, not finished.
            if (error.isEmpty()) ended = true;
            return false;
        }
        Row r(cols);
        for (int c = 0; c < cols; ++c) r[c] = q.value(c);
        rows.append(std::move(r));
    }
    return true;
}

QVector<KeyedPager::Row> KeyedPager::readPage(QSqlQuery& q, int count) {
    QVector<Row> rows;
    bool ended = false;
    QString error;
    readInto(q, rows, count, ended, error);
    if (!error.isEmpty()) throw SvError(-1, error, QStringLiteral("QuerySource"));
    return rows;
}

bool KeyedPager::sameKeys(const Row& read, int anchor) const {
    if (textFromDb(read.value(m_fields.size())) != textFromDb(m_sortKeys[anchor])) return false;
    for (int c : m_keyCols) {
        const QVariant a = read.value(c);
        const QVariant b = m_rows[anchor].value(c);
        if (a.isNull() != b.isNull()) return false;
        // Keys compare case-blind in the database.
        if (!a.isNull() && textFromDb(a).compare(textFromDb(b), Qt::CaseInsensitive) != 0) return false;
    }
    return true;
}

bool KeyedPager::repeatsWithin(const QVector<Row>& rows) const {
    for (int i = 1; i < rows.size(); ++i) {
        const Row& a = rows[i - 1];
        const Row& b = rows[i];
        if (textFromDb(a.value(m_fields.size())) != textFromDb(b.value(m_fields.size()))) continue;
        const bool alike = std::all_of(m_keyCols.cbegin(), m_keyCols.cend(), [&](int c) {
            const QVariant x = a.value(c);
            const QVariant y = b.value(c);
            return x.isNull() == y.isNull() &&
                   (x.isNull() || textFromDb(x).compare(textFromDb(y), Qt::CaseInsensitive) == 0);
        });
        if (alike) return true;
    }
    return false;
}

QVariantList KeyedPager::rowKeys(int row) const {
    QVariantList keys;
    for (int c : m_keyCols) keys << m_rows[row].value(c);
    return keys;
}

KeyedPager::KeyedPager(Connection& conn, Order order, Listener& listener, int pageRows, int firstRows)
    : m_conn(conn),
      m_order(std::move(order)),
      m_listener(listener),
      m_batch(std::max(pageRows, 1)),
      m_firstRead(firstRows > 0 ? std::min(firstRows, m_batch) : m_batch) {
    m_baseValues = m_order.values;
    if (m_order.groups.isEmpty()) return;
    // Counts and finds read every group, the groups together standing for the base.
    QStringList parts;
    QVariantList values;
    for (const Group& g : m_order.groups) {
        parts << QStringLiteral("SELECT * FROM (\n%1\n) sv_group").arg(g.base);
        values << m_baseValues;
    }
    m_order.base = parts.join(QStringLiteral("\nUNION ALL\n"));
    m_order.values = values;
}

KeyedPager::~KeyedPager() = default;

KeyedPager::FirstPage KeyedPager::readFirstPage(const QStringList& keyFields) {
    // One row past the first page tells whether there are more.
    const SqlCondition first = rowsSelect(false, nullptr, true, m_firstRead + 1);
    QSqlQuery q = m_conn.Query(first.text, first.values);
    FirstPage page;
    page.record = q.record();
    for (int i = 0; i + 1 < page.record.count(); ++i) page.fields << page.record.fieldName(i);
    m_first = readPage(q, m_firstRead + 1);
    q.finish();
    page.record.remove(page.record.count() - 1);
    QVector<int> keyCols;
    for (const QString& k : keyFields) {
        const int c = int(page.fields.indexOf(QRegularExpression(
            QStringLiteral("^%1$").arg(QRegularExpression::escape(k)), QRegularExpression::CaseInsensitiveOption)));
        if (c < 0) throw SvError(3265, QStringLiteral("no key field %1").arg(k), QStringLiteral("QuerySource"));
        keyCols << c;
    }
    m_fields = page.fields;
    m_keyCols = keyCols;
    page.rows.reserve(m_first.size());
    for (const Row& r : m_first) page.rows << r.mid(0, r.size() - 1);
    return page;
}

void KeyedPager::start(int knownCount) {
    const int count = int(m_first.size());
    m_rows = QVector<Row>(count);
    m_sortKeys.clear();
    m_sortKeys.resize(count);
    for (int i = 0; i < count; ++i) {
        m_sortKeys[i] = m_first[i].last();
        m_first[i].removeLast();
        m_rows[i] = std::move(m_first[i]);
    }
    m_first.clear();
    m_firstRows = count;
    m_pageFailed = false;
    m_keysUnique = true;
    m_marks.clear();
    m_floatTop = -1;
    m_walkDone = count <= m_firstRead;
    m_marksDone = m_walkDone;
    m_placed = count;
    m_countAnnounced = false;
    m_announced = -1;
    m_countTakenOver = false;
    if (!m_walkDone) {
        m_marks << Mark{0, m_sortKeys[0], rowKeys(0), textFromDb(m_sortKeys[1]) != textFromDb(m_sortKeys[0])};
        // The count of the same rows in another order stands until an action needs the end;
        // a list of a page or less is counted and read whole as any other.
        if (knownCount > m_batch) {
            m_placed = std::max(knownCount, count);
            m_walkDone = true;
            m_countTakenOver = true;
            m_walksMarks = false;  // a page, a move or a find lays what it needs
        }
    }
}

void KeyedPager::checkFirstPage() {
    // The first page's rows alone: a view may have had the walk place more (not read yet).
    const int count = std::min(m_firstRows, size());
    // Marks need keys that tell every row apart: a first page whose keys hold a null or
    // repeat shows that they do not.
    bool nulls = false, repeats = false;
    for (int i = 0; !m_marks.isEmpty() && !nulls && !repeats && i < count && isRead(i); ++i) {
        const QVariantList keys = rowKeys(i);
        nulls = std::any_of(keys.cbegin(), keys.cend(), [](const QVariant& v) { return v.isNull(); });
        repeats = i > 0 && sameKeys(Row(m_rows[i]) << m_sortKeys[i], i - 1);
    }
    if (repeats) keysRepeat();
    if (nulls || repeats) countInstead();
    // A count taken over becomes rows in idle time, as a count made then would: the grid's
    // work for a long list waits until then.
    if (m_countTakenOver)
        m_listener.walkPending();
    else
        publishPlaced();
    if (!m_walkDone) m_listener.walkPending();
}

int KeyedPager::countAll() const {
    if (m_order.groups.isEmpty())
        return static_cast<int>(toInteger(m_conn.Scalar(countOf(m_order.base), m_order.values)));
    // One count a group, each on its index (a group of one text reads no other table).
    QStringList counts;
    QVariantList values;
    for (const Group& g : m_order.groups) {
        counts << QStringLiteral("(%1)").arg(
            g.oneText ? QStringLiteral("SELECT COUNT(*) FROM (%1) sv_counted").arg(g.base) : countOf(g.base));
        values << m_baseValues;
    }
    return static_cast<int>(
        toInteger(m_conn.Scalar(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")), values)));
}

int KeyedPager::countKeys() const {
    if (!m_order.groups.isEmpty()) return countAll();
    // The key fields alone are counted, which an index holds.
    const QString keys =
        QStringLiteral("SELECT %1 FROM (\n%2\n) sv_sort").arg(m_order.keys.join(QStringLiteral(", ")), m_order.base);
    return static_cast<int>(toInteger(m_conn.Scalar(countOf(keys), m_order.values)));
}

bool KeyedPager::walkStep() {
    // Every mark is laid, one bounded skip on the index a step, so that each step ends soon
    // however long the list (one count of the rows grows with it), and the finds count a
    // mark's stretch at most. A count taken over leaves the marks to be laid as they are
    // needed.
    if (m_walksMarks && !m_marksDone) return markStep();
    if (!m_walkDone && m_marks.isEmpty()) {
        countInstead();
        return false;
    }
    // The marks stay as far as they are laid: a page or a find further down lays or counts
    // what it needs.
    if (!m_walkDone) {
        try {
            m_placed = countKeys();
        } catch (const SvError& e) {
            reportPageFailure(e.description());  // the rows placed so far stay
        }
        m_walkDone = true;
    }
    // A row found past the marks takes its place once the rows are counted.
    settleFloating();
    return false;
}

void KeyedPager::countAgain() {
    if (!m_countTakenOver) return;
    m_countTakenOver = false;
    try {
        const int count = countKeys();
        // A floating part first takes its place among the rows as they were.
        settleFloating();
        m_placed = count;
        if (!isFloating()) setRowTotal(count);
        announceCount();
    } catch (const SvError& e) {
        reportPageFailure(e.description());
    }
}

void KeyedPager::countRows() {
    // Counted already: nothing is left to count (the marks are laid on in idle time).
    if (m_walkDone && !m_countTakenOver && !isFloating()) {
        publishPlaced();
        return;
    }
    if (!m_order.groups.isEmpty() && !m_walkDone) {
        // By groups every group is counted on its index at once; the walk lays the marks on
        // in idle time.
        try {
            m_placed = countAll();
            m_walkDone = true;
            m_countTakenOver = false;
            settleFloating();
            publishPlaced();
            return;
        } catch (const SvError& e) {
            reportPageFailure(e.description());
        }
    }
    while (walkStep()) {}
    countAgain();
    publishPlaced();
}

bool KeyedPager::markStep() {
    if (m_marksDone) return false;
    if (m_marks.isEmpty()) {
        // Keys found repeating since: the rows are counted.
        countInstead();
        return false;
    }
    const Mark last = m_marks.last();
    try {
        // The rows past the mark: those of its sort key, then those of a greater one, each
        // an index range. The rows on both sides of the next mark's place come back: alike,
        // they cannot be told apart.
        int ties = 0;
        if (!last.lastOfKey) {
            ties = countWhere({[&](QVariantList& v) { return tiesBeyond(true, v, last.sortKey, last.keys); }});
        }
        const int skip = kMarkRows - 2 - ties;
        // A chain of places keeps its skips in its text, so that the engine plans it once; a
        // short list lays its marks one a statement, a chain's planning costing more there.
        if (skip == kMarkRows - 2 && m_order.groups.isEmpty() && m_marks.size() > kMarksBeforeChains &&
            m_conn.dialect().lateralJoins()) {
            int laid = 0;
            for (const QVector<Row>& rows : chainedMarkRows(last)) {
                const MarkRead read = layMark(rows, last.pos + (laid + 1) * kMarkRows);
                if (read == MarkRead::Unfit) return false;
                if (read == MarkRead::End) break;
                ++laid;
            }
            // The next step goes on from the last mark laid, and finds the end from there.
            if (laid > 0) return true;
        } else {
            QSqlQuery* step = nullptr;
            QSqlQuery chained;
            if (skip >= 0 && !m_order.groups.isEmpty()) {
                const SqlCondition next = rowsSelect(
                    true, [&](QVariantList& v) { return keyBeyond(true, v, last.sortKey); }, true, 3, skip);
                chained = m_conn.Query(next.text, next.values);
                step = &chained;
            } else if (skip >= 0) {
                // The same statement every step: prepared once for the order.
                if (!m_walkStatement) {
                    QVariantList none;
                    m_walkStatement = std::make_unique<QSqlQuery>(
                        m_conn.Prepare(walkSelect() + QStringLiteral(" WHERE ") + keyBeyond(true, none, QVariant()) +
                                       pagedOrder(true) + QStringLiteral(" LIMIT 3 OFFSET ?")));
                }
                m_conn.ExecutePrepared(*m_walkStatement, withBase({last.sortKey, skip}));
                step = m_walkStatement.get();
            } else {
                const SqlCondition next = rowsSelect(
                    true, [&](QVariantList& v) { return beyond(true, v, last.sortKey, last.keys); }, true, 3,
                    kMarkRows - 2);
                chained = m_conn.Query(next.text, next.values);
                step = &chained;
            }
            const QVector<Row> rows = readPage(*step, 3);
            step->finish();
            const MarkRead read = layMark(rows, last.pos + kMarkRows);
            if (read == MarkRead::Unfit) return false;
            if (read == MarkRead::Laid) return true;
        }
        // The last rows: fewer than a mark's step.
        const int rest = countWhere({[&](QVariantList& v) { return keyBeyond(true, v, last.sortKey); }});
        m_placed = last.pos + 1 + ties + rest;
        m_walkDone = true;
        m_marksDone = true;
        m_countTakenOver = false;
        placeFloating();
    } catch (const SvError& e) {
        reportPageFailure(e.description());  // the rows placed so far stay
    }
    m_walkDone = true;
    m_marksDone = true;
    return false;
}

KeyedPager::MarkRead KeyedPager::layMark(const QVector<Row>& rows, int pos) {
    auto alike = [](const Row& a, const Row& b) {
        for (int c = 0; c < a.size(); ++c) {
            if (a[c].isNull() || b[c].isNull()) return a[c].isNull() == b[c].isNull();
            if (textFromDb(a[c]).compare(textFromDb(b[c]), c == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive))
                return false;
        }
        return true;
    };
    auto hasNull = [](const Row& r) {
        return std::any_of(r.cbegin(), r.cend(), [](const QVariant& v) { return v.isNull(); });
    };
    if (rows.size() < 2) {
        // A row before the place whose keys hold a null ends a chain of places early.
        if (!rows.isEmpty() && hasNull(rows[0])) {
            countInstead();
            return MarkRead::Unfit;
        }
        return MarkRead::End;
    }
    const Row& mark = rows[1];
    const bool nulls = hasNull(mark);
    if (nulls || alike(rows[0], mark) || (rows.size() == 3 && alike(mark, rows[2]))) {
        if (!nulls) keysRepeat();
        countInstead();
        return MarkRead::Unfit;
    }
    const bool lastOfKey = rows.size() == 3 && textFromDb(rows[2][0]) != textFromDb(mark[0]);
    m_marks << Mark{pos, mark[0], mark.mid(1), lastOfKey};
    floatPastMark(m_marks.last());
    m_placed = std::max(m_placed, pos + 1);
    return MarkRead::Laid;
}

QVector<QVector<KeyedPager::Row>> KeyedPager::chainedMarkRows(const Mark& last) {
    if (!m_chainStatement)
        m_chainStatement = std::make_unique<QSqlQuery>(m_conn.Prepare(chainedWalkSelect(kMarksPerStep)));
    // Each of the statement's subqueries holds the record source.
    QVariantList values;
    for (int i = 0; i < 3 * kMarksPerStep; ++i) {
        values << m_order.values;
        if (i == 0) values << last.sortKey;
    }
    m_conn.ExecutePrepared(*m_chainStatement, values);
    QSqlQuery& q = *m_chainStatement;
    QVector<QVector<Row>> places;
    if (!nextRow(q)) {
        const QString error = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("no row");
        q.finish();
        throw SvError(-1, error, QStringLiteral("QuerySource"));
    }
    const int width = int(m_order.keys.size()) + 1;
    for (int place = 0; place < kMarksPerStep; ++place) {
        QVector<Row> rows;
        for (int r = 0; r < 3; ++r) {
            const int from = (place * 3 + r) * width;
            // The sort key is never null: a null one is a row past the end.
            if (q.value(from).isNull()) break;
            Row row(width);
            for (int c = 0; c < width; ++c) row[c] = q.value(from + c);
            rows << std::move(row);
        }
        const bool ends = rows.size() < 3;
        places << std::move(rows);
        if (ends) break;
    }
    q.finish();
    return places;
}

bool KeyedPager::endNearer(const Mark& mark, int from, int to) const {
    return m_countAnnounced && !m_countTakenOver && int(m_rows.size()) - to < from - mark.pos;
}

void KeyedPager::marksFor(int from, int to) {
    // Laying a mark may move a floating part under the rows being read.
    while (!isFloating() && !m_marksDone && !m_marks.isEmpty() && from - m_marks.last().pos >= kMarkRows &&
           !endNearer(m_marks.last(), from, to) && markStep()) {}
}

void KeyedPager::publishPlaced() {
    // The walk ended short of a floating part: counted from the marks laid.
    if (m_marksDone) settleFloating();
    // Rows placed past a floating part wait for it: its rows stand for theirs until then.
    if (!isFloating()) setRowTotal(m_placed);
    // A list of a page or less is read whole once counted, as a first read holding it would be:
    // its finds then place their rows among the rows read, counting nothing.
    if (m_walkDone && !m_marks.isEmpty() && !isFloating() && m_keysUnique && size() <= m_batch) {
        ensureRows(0, size());
        if (!m_pageFailed) m_marks.clear();
    }
    if (m_walkDone) announceCount();
}

void KeyedPager::announceCount() {
    // Told once, and again when counted anew (a count taken over, rows added since) to another.
    if (m_countAnnounced && (isFloating() || size() == m_announced)) return;
    m_countAnnounced = true;
    m_announced = size();
    m_listener.countKnown(size());
}

bool KeyedPager::walkTo(int row) {
    publishPlaced();
    // Rows a little past a floating part are read on from its last row.
    if (isFloating() && row >= m_rows.size() && row - int(m_rows.size()) < kSeekRows) extendFloating(row);
    if (row >= m_rows.size()) {
        while (row >= m_placed && markStep()) {}
        publishPlaced();
    }
    return row >= 0 && row < m_rows.size();
}

void KeyedPager::fetchMore() {
    if (isFloating() && !m_floatAtEnd)
        extendFloating(size() + kRowsAfterFound - 1);
    else
        markStep();
    publishPlaced();
}

bool KeyedPager::ensureRow(int row) {
    if (row < 0 || !walkTo(row)) return false;
    // A row read already (a find reads its row) leaves its page to be read as it is shown.
    if (!isRead(row)) ensurePage(row);
    return row < size();
}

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

bool KeyedPager::readEnd(int rows) {
    rows = std::max(rows, 1);
    // A floating part that reaches the end shows the last rows already.
    if (isFloating() && m_floatAtEnd) return true;
    // A count taken over is made again at the end: rows may have come or gone since.
    if (m_countTakenOver) return false;
    if (m_walkDone) {
        // Counted: a row found that floats is left for the end, which the count places.
        dropFloating();
        publishPlaced();
        ensureRows(size() - rows, size());
        return true;
    }
    if (!m_keysUnique || m_marks.isEmpty() || size() == 0) return false;
    // The last row placed, whose keys tell whether the last rows of the order lie past it.
    const int lastPlaced = size() - 1;
    QVariant anchorKey;
    QVariantList anchorKeys;
    if (isRead(lastPlaced) && m_sortKeys[lastPlaced].isValid()) {
        anchorKey = m_sortKeys[lastPlaced];
        anchorKeys = rowKeys(lastPlaced);
    } else if (m_marks.last().pos == lastPlaced) {
        anchorKey = m_marks.last().sortKey;
        anchorKeys = m_marks.last().keys;
    } else {
        return false;
    }
    QVector<Row> end;
    try {
        end = readEndRows(rows);
    } catch (const SvError& e) {
        reportPageFailure(e.description());
        return false;
    }
    // Fewer rows than asked: the end is near, counted.
    if (end.size() < rows) return false;
    for (int i = 0; i < rows; ++i) {
        const Row& r = end[i];
        bool same = textFromDb(r.value(m_fields.size())) == textFromDb(anchorKey);
        for (qsizetype k = 0; same && k < m_keyCols.size(); ++k) {
            const QVariant a = r.value(m_keyCols[k]);
            const QVariant& b = anchorKeys[k];
            same = a.isNull() == b.isNull() &&
                   (a.isNull() || textFromDb(a).compare(textFromDb(b), Qt::CaseInsensitive) == 0);
        }
        if (!same) continue;
        // The last row placed is among them: at its place, it counts the rows.
        if (isFloating()) return false;
        m_placed = lastPlaced + rows - i;
        m_walkDone = true;
        publishPlaced();
        for (int k = i + 1; k < rows && lastPlaced + k - i < size(); ++k) storeRead(lastPlaced + k - i, end[k]);
        return true;
    }
    const QVariant sortKey = end.first().value(m_fields.size());
    QVariantList keys;
    for (int c : m_keyCols) keys << end.first().value(c);
    try {
        // The rows before the first of them, from the last mark, up to a bound.
        const Mark* m = markBefore(sortKey);
        const bool pastWalk = !m_marksDone && (!m || m == &m_marks.last());
        if (m && m->pos == 0) m = nullptr;
        const BoundedCount c = pastWalk ? countBeforeUpTo(m, sortKey, keys, kCountAtMost, true)
                                        : BoundedCount{countBefore(m, sortKey, keys), true};
        const int at = (m ? m->pos : 0) + c.rows;
        dropFloating();
        if (c.exact) {
            // Every row is placed: the count.
            m_placed = at + int(end.size());
            m_walkDone = true;
            publishPlaced();
            for (int i = 0; i < end.size() && at + i < size(); ++i) storeRead(at + i, std::move(end[i]));
            return true;
        }
        // At least past the rows placed, and as far down as the count reached.
        const int least = std::max({at, size(), m_placed - int(end.size())});
        Row first = end.takeFirst();
        floatFound(least, std::move(first), sortKey, keys, std::move(end), true);
        m_floatAtEnd = true;
        m_endFloats = true;
        m_listener.walkPending();
    } catch (const SvError& e) {
        reportPageFailure(e.description());
        return false;
    }
    return true;
}

void KeyedPager::finishWalk() {
    while (markStep()) {}
    countAgain();
    publishPlaced();
}

void KeyedPager::keysRepeat() {
    // The rows read so far may follow another order among the repeated keys: they are read
    // again in the full order as they are needed.
    m_keysUnique = false;
    m_floatTop = -1;
    m_marks.clear();
    m_walkStatement.reset();
    m_chainStatement.reset();
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i] = Row();
        m_sortKeys[i] = QVariant();
    }
    if (!m_rows.isEmpty()) m_listener.rowsReadAgain(0, size() - 1);
}

void KeyedPager::countInstead() {
    dropFloating();
    m_marks.clear();
    int count = m_rows.size();
    try {
        count = countAll();
    } catch (const SvError& e) {
        reportPageFailure(e.description());
    }
    m_walkDone = true;
    m_marksDone = true;
    m_countTakenOver = false;
    m_placed = count;
}

// A page or the walk that could not be read, reported once until the next query.
void KeyedPager::reportPageFailure(const QString& error) {
    if (m_pageFailed) return;
    m_pageFailed = true;
    m_listener.pageFailed(error);
}

void KeyedPager::setRowTotal(int n) {
    n = std::max(n, 0);
    const int had = m_rows.size();
    if (n > had) {
        m_listener.rowsToInsert(had, n - 1);
        m_rows.resize(n);
        m_sortKeys.resize(n);
        m_listener.rowsInserted();
    } else if (n < had) {
        m_listener.rowsToRemove(n, had - 1);
        m_rows.resize(n);
        m_sortKeys.resize(n);
        m_listener.rowsRemoved();
    }
}

void KeyedPager::shiftFloating(int by) {
    const int top = m_floatTop;
    if (by == 0 || top < 0) return;
    if (by > 0) {
        m_listener.rowsToInsert(top, top + by - 1);
        m_rows.insertEmpty(top, by);
        m_sortKeys.insertEmpty(top, by);
        m_listener.rowsInserted();
    } else {
        // Fewer rows before it than it was shown after (rows gone since): those before it go.
        const int n = std::min(-by, top);
        if (n == 0) return;
        m_listener.rowsToRemove(top - n, top - 1);
        m_rows.remove(top - n, n);
        m_sortKeys.remove(top - n, n);
        m_listener.rowsRemoved();
        by = -n;
    }
    m_floatTop = top + by;
}

void KeyedPager::placeFloating() {
    if (!isFloating()) return;
    const int top = m_floatTop;
    const QVariant sortKey = m_sortKeys[top];
    const Mark* m = markBefore(sortKey);
    if (m && m->pos == 0) m = nullptr;
    const int exact = (m ? m->pos : 0) + countBefore(m, sortKey, rowKeys(top));
    shiftFloating(exact - top);
    m_floatTop = -1;
    m_placed = std::max<int>(m_placed, int(m_rows.size()));
    if (std::exchange(m_floatAtEnd, false) && !m_pageFailed) {
        // The part reaches the end: its place counts the rows.
        m_placed = int(m_rows.size());
        m_walkDone = true;
        m_countTakenOver = false;
    }
}

void KeyedPager::settleFloating() {
    if (!isFloating()) return;
    try {
        placeFloating();
    } catch (const SvError& e) {
        reportPageFailure(e.description());
        dropFloating();
    }
}

void KeyedPager::floatPastMark(const Mark& mark) {
    // Passed: counted from the mark before it, within a mark's step.
    if (isFloating() && !sortsBefore(mark.sortKey, m_sortKeys[m_floatTop])) placeFloating();
}

void KeyedPager::dropFloating() {
    if (!isFloating()) return;
    const int top = m_floatTop;
    m_floatTop = -1;
    m_floatAtEnd = false;
    // Its rows are read again at their places as they are shown.
    for (int i = top; i < m_rows.size(); ++i) {
        m_rows[i] = Row();
        m_sortKeys[i] = QVariant();
    }
    m_placed = std::max<int>(m_placed, int(m_rows.size()));
    if (top < m_rows.size()) m_listener.rowsReadAgain(top, size() - 1);
}

QVector<KeyedPager::Row> KeyedPager::rowsAfter(const QVariant& sortKey, const QVariantList& keys, int n) {
    const SqlCondition after = rowsSelect(
        false, [&](QVariantList& v) { return beyond(true, v, sortKey, keys); }, true, n);
    QSqlQuery q = m_conn.Query(after.text, after.values);
    QVector<Row> rows = readPage(q, n);
    q.finish();
    return rows;
}

bool KeyedPager::extendFloating(int row) {
    try {
        while (isFloating() && !m_floatAtEnd && row >= m_rows.size()) {
            const int last = int(m_rows.size()) - 1;
            if (!isRead(last) || !m_sortKeys[last].isValid()) break;
            const int n = std::max(kRowsAfterFound, row - last);
            QVector<Row> more = rowsAfter(m_sortKeys[last], rowKeys(last), n);
            m_floatAtEnd = more.size() < n;
            if (more.isEmpty()) break;
            setRowTotal(last + 1 + int(more.size()));
            for (int i = 0; i < more.size(); ++i) storeRead(last + 1 + i, std::move(more[i]));
        }
    } catch (const SvError& e) {
        m_floatAtEnd = true;
        reportPageFailure(e.description());
    }
    return row < m_rows.size();
}

bool KeyedPager::sortsBefore(const QVariant& a, const QVariant& b) const {
    // Sort keys compare in the program's order of texts on both engines, as they do here.
    const int c = compareText(textFromDb(a), textFromDb(b));
    return m_order.ascending ? c < 0 : c > 0;
}

const KeyedPager::Mark* KeyedPager::markBefore(const QVariant& sortKey) const {
    const auto it = std::partition_point(m_marks.cbegin(), m_marks.cend(),
                                         [&](const Mark& m) { return sortsBefore(m.sortKey, sortKey); });
    return it == m_marks.cbegin() ? nullptr : &*(it - 1);
}

const KeyedPager::Mark* KeyedPager::markAtOrBefore(int row) const {
    const auto it =
        std::partition_point(m_marks.cbegin(), m_marks.cend(), [row](const Mark& m) { return m.pos <= row; });
    return it == m_marks.cbegin() ? nullptr : &*(it - 1);
}

void KeyedPager::ensurePage(int row) {
    int from = row / m_batch * m_batch;
    const int to = std::min<int>(from + m_batch, m_rows.size());
    // The rows just before a floating part are read backwards from it: those down to the row
    // and as many as a first read, as at the top, not the whole page.
    if (isFloating() && row < m_floatTop && to >= m_floatTop)
        from = std::max(from, std::min(row, m_floatTop - m_firstRead));
    ensureRows(from, to);
}

void KeyedPager::ensureRows(int from, int to) {
    // Rows nearer the end than the marks laid: a count taken over is made again first, and
    // they are read from the end.
    if (m_countTakenOver && !isFloating() && !m_marksDone && !m_marks.isEmpty() &&
        size() - to < from - m_marks.last().pos)
        countAgain();
    from = std::max(from, 0);
    to = std::min<int>(to, m_rows.size());
    for (int i = from; i < to;) {
        if (isRead(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j < to && !isRead(j)) ++j;
        readGap(i, j);
        i = j;
    }
}

void KeyedPager::readGap(int from, int to) {
    const int n = to - from;
    QVector<Row> rows;
    bool backward = false;
    bool extendsFloat = false;  // the rows read lead up to the floating part
    QString error;
    auto read = [&](const SqlCondition& statement, int limit) {
        rows.clear();
        QSqlQuery q = m_conn.Query(statement.text, statement.values);
        bool ended = false;
        readInto(q, rows, limit, ended, error);
        q.finish();
    };
    try {
        // By key from the row next to the gap, that row included: two rows with its keys
        // mean the keys do not tell the rows apart, and every page is read by position.
        int anchor = -1;
        // Next to a floating part, the rows before it are those before its first row.
        if (m_keysUnique && isFloating() && to == m_floatTop)
            anchor = to;
        else if (m_keysUnique && from > 0 && m_sortKeys[from - 1].isValid())
            anchor = from - 1;
        else if (m_keysUnique && to < m_rows.size() && m_sortKeys[to].isValid())
            anchor = to;
        if (anchor >= 0) {
            backward = anchor == to;
            const QVariant key = m_sortKeys[anchor];
            const QVariantList keys = rowKeys(anchor);
            read(rowsSelect(
                     false, [&](QVariantList& v) { return beyond(!backward, v, key, keys, true); }, !backward, n + 2),
                 n + 2);
            int lead = 0;
            while (lead < rows.size() && sameKeys(rows[lead], anchor)) ++lead;
            if (lead > 1 || repeatsWithin(rows)) {
                // Marks cannot place such rows: they are counted instead, out of this read.
                rows.clear();
                keysRepeat();
                if (!m_walkDone) m_listener.walkPending();
            } else {
                rows.remove(0, lead);
                if (rows.size() > n) rows.resize(n);
                extendsFloat = isFloating() && anchor == m_floatTop && rows.size() == n;
            }
        }
        // Far from every row read: from the mark before it, the marks laid up to it first,
        // unless the end is nearer.
        if (error.isEmpty() && rows.size() < n && m_keysUnique) {
            marksFor(from, to);
            const Mark* m = markAtOrBefore(from);
            if (m && m_keysUnique && !endNearer(*m, from, to)) {
                backward = false;
                read(rowsSelect(
                         false, [&](QVariantList& v) { return beyond(true, v, m->sortKey, m->keys, true); }, true, n,
                         from - m->pos),
                     n);
                if (repeatsWithin(rows)) {
                    rows.clear();
                    keysRepeat();
                }
            }
        }
        // A key that could not place the rows (a null), no mark, or the known end nearer than
        // the mark: by position, which the index walks.
        if (error.isEmpty() && rows.size() < n) {
            // From whichever end is nearer, once the end is known.
            const int fromEnd = int(m_rows.size()) - to;
            backward = m_countAnnounced && !m_countTakenOver && fromEnd < from;
            read(rowsSelect(false, nullptr, !backward, n, backward ? fromEnd : from), n);
        }
    } catch (const SvError& e) {
        error = e.description();
    }
    if (!error.isEmpty()) reportPageFailure(error);  // the rows that could not be read stay empty
    const int cols = m_fields.size();
    for (int k = 0; k < n; ++k) {
        const int at = backward ? to - 1 - k : from + k;
        if (k < rows.size()) {
            Row r = std::move(rows[k]);
            m_sortKeys[at] = r.value(cols);
            r.resize(cols);
            m_rows[at] = std::move(r);
        } else {
            m_rows[at] = Row(cols);  // gone since the count, or not readable
        }
    }
    if (extendsFloat) m_floatTop = from;
    marksFromRead();
}

void KeyedPager::marksFromRead() {
    // Rows read at their places (none floats) lay the marks that fall on them.
    while (m_keysUnique && !m_marksDone && !m_marks.isEmpty() && !isFloating()) {
        const int at = m_marks.last().pos + kMarkRows;
        if (at >= size() || !isRead(at) || !m_sortKeys[at].isValid()) return;
        const QVariantList keys = rowKeys(at);
        if (std::any_of(keys.cbegin(), keys.cend(), [](const QVariant& v) { return v.isNull(); })) return;
        // Unknown without the next row: its ties are counted.
        const bool lastOfKey = at + 1 < size() && isRead(at + 1) && m_sortKeys[at + 1].isValid() &&
                               textFromDb(m_sortKeys[at + 1]) != textFromDb(m_sortKeys[at]);
        m_marks << Mark{at, m_sortKeys[at], keys, lastOfKey};
        m_placed = std::max(m_placed, at + 1);
    }
}

const KeyedPager::Row& KeyedPager::rowAt(int row) {
    static const Row none;
    if (row < 0 || row >= m_rows.size()) return none;
    if (!isRead(row)) ensurePage(row);
    // A count made again may have left fewer rows.
    return row < m_rows.size() ? m_rows[row] : none;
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
    const bool counts = !anywhere && m_keysUnique && !m_marks.isEmpty() && m_order.groups.isEmpty();
    QVariantList read;
    s.planning = planOnIndex(d.textSortKey(QStringLiteral("?")), {text}, counts, read);
    s.lowered = textFromDb(read.value(0));
    QVariantList values;
    const QString where = findCondition(s.lowered, anywhere, values);
    // A text held anywhere is looked for in every row. PostgreSQL reads them faster in table
    // order than by the index, whose each entry costs a fetch of its row; on SQLite the walk
    // of the index is the faster.
    const bool scan = anywhere && d.engine() == DbEngine::PostgreSQL;
    s.markKey = values.value(m_order.ascending ? 0 : 1);
    const SqlCondition found = rowsSelect(
        false,
        [&](QVariantList& v) {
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
    const Mark* mark = markBefore(s.markKey);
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
        return countWhere({[&](QVariantList& v) { return keyBeyond(false, v, sortKey); },
                           [&](QVariantList& v) { return tiesBeyond(false, v, sortKey, keys); }});
    }
    // From the first row no lower bound is needed.
    const Mark* m = markBefore(sortKey);
    const bool pastWalk = !m_marksDone && (!m || m == &m_marks.last());
    if (m && m->pos == 0) m = nullptr;
    if (s.counted > 0 && before.exact) return s.countedFrom + before.rows;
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

int KeyedPager::floatFound(int at, Row row, const QVariant& sortKey, const QVariantList& keys, QVector<Row> after,
                           bool read) {
    // Further down than counted: the row floats at the least place it can have, the rows
    // after it read on from it, until the walk passes it.
    setRowTotal(at);
    const int shown = std::min(m_batch, kRowsAfterFound);
    if (!read) after = rowsAfter(sortKey, keys, shown);
    setRowTotal(at + 1 + int(after.size()));
    storeRead(at, std::move(row));
    for (int i = 0; i < after.size(); ++i) storeRead(at + 1 + i, std::move(after[i]));
    m_floatTop = at;
    m_floatAtEnd = after.size() < shown;
    m_endFloats = false;
    // Counted already: idle time places it.
    if (m_walkDone) m_listener.walkPending();
    return at;
}

int KeyedPager::findText(const QString& text, bool anywhere, const std::function<bool(const QVariant&)>& test) {
    const FindStatement s = findStatement(text, anywhere);
    Row row;
    BoundedCount before;
    QVector<Row> after;
    if (!readFound(s, row, before, after)) return -1;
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
    for (int i = 0; i < after.size() && at + 1 + i < m_rows.size(); ++i) storeRead(at + 1 + i, std::move(after[i]));
    storeRead(at, std::move(row));
    return at;
}

void KeyedPager::storeRead(int at, Row read) {
    if (isRead(at)) return;
    m_sortKeys[at] = read.value(m_fields.size());
    read.resize(m_fields.size());
    m_rows[at] = std::move(read);
}
