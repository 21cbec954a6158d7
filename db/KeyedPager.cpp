// The keyed pages: the rows read a page at a time, by key from a neighbouring row or from a
// mark, and the places where rows read at one time meet rows read at another.
#include "db/KeyedPager.h"

#include "core/SvError.h"
#include "core/TextOrder.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPagerParts.h"
#include "db/NextRow.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <memory>
#include <utility>

using namespace keyedparts;

KeyedPager::KeyedPager(Connection& conn, Order order, Listener& listener, int pageRows, int firstRows)
    : m_conn(conn),
      m_textOrder(conn),
      m_order(std::move(order)),
      m_groups(conn, m_textOrder, m_order.groups, m_order.sortKey, m_order.values),
      m_listener(listener),
      m_batch(std::max(pageRows, 1)),
      m_firstRead(firstRows > 0 ? std::min(firstRows, m_batch) : m_batch),
      m_marks(m_textOrder) {
    m_marks.setAscending(m_order.ascending);
    if (m_groups.isEmpty()) return;
    // Counts and finds read every group, the groups together standing for the base.
    m_order.base = m_groups.together();
    m_order.values = m_groups.togetherValues();
}

KeyedPager::~KeyedPager() = default;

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

KeyedPager::FirstPage KeyedPager::readFirstPage(const QStringList& keyFields) {
    // One row past the first page tells whether there are more.
    // Kept prepared: the list opens, and is sorted, on the same text again and again.
    const SqlCondition first = rowsSelect(false, nullptr, true, m_firstRead + 1);
    ReusedQuery q = m_conn.QueryReused(first.text, first.values);
    FirstPage page;
    page.record = q->record();
    for (int i = 0; i + 1 < page.record.count(); ++i) page.fields << page.record.fieldName(i);
    m_first = readPage(*q, m_firstRead + 1);
    q->finish();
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
    m_lostTold = false;
    m_readsHeld = false;
    m_walkHeld = false;
    m_keysUnique = true;
    m_marks.clear();
    m_floatTop = -1;
    m_floatPlaceKnown = false;
    m_walkDone = count <= m_firstRead;
    m_marksDone = m_walkDone;
    m_placed = count;
    m_countAnnounced = false;
    m_announced = -1;
    m_count = -1;
    m_recount = false;
    m_laidFrom = m_laidTo = 0;
    m_countTakenOver = false;
    if (!m_walkDone) {
        m_marks << Mark{0, m_sortKeys[0], rowKeys(0), textFromDb(m_sortKeys[1]) != textFromDb(m_sortKeys[0])};
        // The count of the same rows in another order stands until an action needs the end;
        // a list of a page or less is counted and read whole as any other.
        if (knownCount > m_batch) {
            m_placed = std::max(knownCount, count);
            m_walkDone = true;
            m_countTakenOver = true;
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

bool KeyedPager::ensureRow(int row) {
    if (row < 0 || !walkTo(row)) return false;
    // A row read already (a find reads its row) leaves its page to be read as it is shown.
    if (!isRead(row)) ensurePage(row);
    return row < size();
}

void KeyedPager::keysRepeat() {
    // The rows read so far may follow another order among the repeated keys: they are read
    // again in the full order as they are needed.
    m_keysUnique = false;
    m_floatTop = -1;
    m_floatPlaceKnown = false;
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
        reportPageFailure(e);
    }
    m_walkDone = true;
    m_marksDone = true;
    m_countTakenOver = false;
    m_placed = count;
}

// A page or the walk that could not be read, reported once until the next query.
void KeyedPager::reportPageFailure(const std::exception& failure) {
    if (dynamic_cast<const DbConnectionLost*>(&failure)) {
        // Nothing is wrong with the rows: the next statement opens a new session.
        if (!std::exchange(m_readsHeld, true)) m_listener.readsWait();
        if (std::exchange(m_lostTold, true)) return;
        m_listener.pageFailed(failure);
        return;
    }
    if (m_pageFailed) return;
    m_pageFailed = true;
    m_listener.pageFailed(failure);
}

void KeyedPager::reportPageFailure(const QString& error) {
    reportPageFailure(SvError(-1, error, QStringLiteral("QuerySource")));
}

void KeyedPager::readSucceeded() {
    m_lostTold = false;
    if (std::exchange(m_walkHeld, false)) m_listener.walkPending();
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
    // A read may put places in or take them out: the rows are asked for up to the end as it is then.
    for (int i = from; i < std::min(to, size()) && !m_readsHeld;) {
        if (isRead(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j < std::min(to, size()) && !isRead(j)) ++j;
        const int was = size();
        readGap(i, j);
        i = std::max(i, j + size() - was);
        if (size() < was) to -= was - size();
    }
}

int KeyedPager::farEnd(int at, bool forward) const {
    const int step = forward ? 1 : -1;
    int far = -1;
    for (int k = 0, r = at; k < kSeekRows && r >= 0 && r < size() && far < 0; ++k, r += step)
        if (isRead(r) && m_sortKeys[r].isValid()) far = r;
    // Keys that hold a null bound nothing.
    if (far >= 0 && !keysWhole(far)) far = -1;
    // Rows read down towards a floating part stop at its first row, however far down it stands:
    // the rows after it are its own.
    if (forward && isFloating() && at <= m_floatTop && (far < 0 || far > m_floatTop)) far = m_floatTop;
    return far;
}

bool KeyedPager::keysWhole(int row) const {
    const QVariantList keys = rowKeys(row);
    return std::none_of(keys.cbegin(), keys.cend(), [](const QVariant& v) { return v.isNull(); });
}

int KeyedPager::countBeyond(int row, bool forward) const {
    const QVariant key = m_sortKeys[row];
    const QVariantList keys = rowKeys(row);
    return countWhere({[&](const QVariant& arm, QVariantList& v) { return beyond(arm, forward, v, key, keys); }});
}

KeyedPager::Where KeyedPager::bounded(Where past, bool forward, int bound) const {
    if (bound < 0) return past;
    const QVariant key = m_sortKeys[bound];
    const QVariantList keys = rowKeys(bound);
    return [this, past = std::move(past), forward, key, keys](const QVariant& arm, QVariantList& v) {
        const QString from = past ? past(arm, v) : kEvery;
        if (from == kNone) return from;
        // The values follow the text: each half is made in turn.
        const QString before = beyond(arm, !forward, v, key, keys, true);
        return before == kNone ? before : from + QStringLiteral(" AND ") + before;
    };
}

void KeyedPager::readGap(int from, int to, int anchor) {
    const int n = to - from;
    QVector<Row> rows;
    bool backward = false;
    bool byKey = false;     // read by key from the row next to the gap
    bool complete = false;  // the read ended before its limit
    bool skipped = false;   // read past so many rows of the order (from a mark, by place)
    bool anchorGone = false;
    // The read row nearest the gap's other end, which the read never passes: the rows of the order
    // from it on are held already, rows added or deleted since or not (-1: none near).
    int far = -1;
    QString error;
    // kept: a text that comes again (a whole page read by key), kept prepared on the connection.
    auto read = [&](const SqlCondition& statement, int limit, bool kept = false) {
        rows.clear();
        bool ended = false;
        if (kept) {
            ReusedQuery q = m_conn.QueryReused(statement.text, statement.values);
            readInto(*q, rows, limit, ended, error);
            q->finish();
        } else {
            QSqlQuery q = m_conn.Query(statement.text, statement.values);
            readInto(q, rows, limit, ended, error);
            q.finish();
        }
        complete = ended && error.isEmpty();
    };
    try {
        // By key from the row next to the gap, that row included: two rows with its keys
        // mean the keys do not tell the rows apart, and every page is read by position.
        if (anchor == -1 && m_keysUnique) {
            // Next to a floating part, the rows before it are those before its first row.
            if (isFloating() && to == m_floatTop)
                anchor = to;
            else if (from > 0 && m_sortKeys[from - 1].isValid())
                anchor = from - 1;
            else if (to < m_rows.size() && m_sortKeys[to].isValid())
                anchor = to;
        }
        if (anchor >= 0) {
            backward = anchor == to;
            far = farEnd(backward ? from - 1 : to, !backward);
            const QVariant key = m_sortKeys[anchor];
            const QVariantList keys = rowKeys(anchor);
            read(rowsSelect(
                     false,
                     bounded([&, key, keys](const QVariant& arm,
                                            QVariantList& v) { return beyond(arm, !backward, v, key, keys, true); },
                             !backward, far),
                     !backward, n + 2),
                 n + 2, n == m_batch);
            int lead = 0;
            while (lead < rows.size() && sameKeys(rows[lead], anchor)) ++lead;
            if (lead > 1 || repeatsWithin(rows)) {
                // Marks cannot place such rows: they are counted instead, out of this read.
                rows.clear();
                keysRepeat();
                if (!m_walkDone) m_listener.walkPending();
                far = -1;
                complete = false;
            } else {
                // The row next to the gap is no longer in the order: it goes too.
                anchorGone = lead == 0 && error.isEmpty() && keysWhole(anchor);
                if (!keysWhole(anchor)) far = -1;
                rows.remove(0, lead);
                byKey = true;
            }
        }
        // Far from every row read: from the mark before it, the marks laid up to it first,
        // unless the end is nearer.
        if (error.isEmpty() && !byKey && m_keysUnique && from > 0) {
            marksFor(from, to);
            const Mark* m = m_marks.atOrBefore(from);
            if (m && m_keysUnique && !endNearer(*m, from, to)) {
                backward = false;
                skipped = from > m->pos;
                far = farEnd(to, true);
                read(
                    rowsSelect(false,
                               bounded([&](const QVariant& arm,
                                           QVariantList& v) { return beyond(arm, true, v, m->sortKey, m->keys, true); },
                                       true, far),
                               true, n + 1, from - m->pos),
                    n + 1);
                if (repeatsWithin(rows)) {
                    rows.clear();
                    keysRepeat();
                    complete = false;
                }
                byKey = !rows.isEmpty() || complete;
            }
        }
        // A key that could not place the rows (a null), no mark, or the known end nearer than
        // the mark: by position, which the index walks.
        if (error.isEmpty() && !byKey) {
            // From whichever end is nearer, once the end is known.
            const int fromEnd = int(m_rows.size()) - to;
            backward = endKnown() && fromEnd < from;
            skipped = (backward ? fromEnd : from) > 0;
            far = m_keysUnique ? farEnd(backward ? from - 1 : to, !backward) : -1;
            read(rowsSelect(false, bounded(nullptr, !backward, far), !backward, n + (m_keysUnique ? 1 : 0),
                            backward ? fromEnd : from),
                 n + (m_keysUnique ? 1 : 0));
            // Read by their places alone the rows tell nothing of those around them.
            if (!m_keysUnique) complete = false;
        }
    } catch (const DbConnectionLost& e) {
        // The rows stay unread, read on a new session when they are shown again.
        reportPageFailure(e);
        return;
    } catch (const SvError& e) {
        error = e.description();
        complete = false;
    }
    if (!error.isEmpty()) {
        reportPageFailure(error);  // the rows that could not be read stay empty
        complete = false;
        anchorGone = false;
    } else {
        readSucceeded();
    }
    // The row bounding the read is read with the rows: those before it are every row the order
    // has between; read to its end without it, it went since.
    int between = -1;
    for (int i = 0; far >= 0 && i < rows.size() && between < 0; ++i)
        if (sameKeys(rows[i], far)) between = i;
    if (between >= 0) rows.resize(between);
    // Read past so many rows, it may lie among those passed (the places before it more than the
    // rows now): the rows read are those before it, and it stays.
    const bool farGone = far >= 0 && between < 0 && complete && !skipped;
    if (far >= 0 && between < 0 && complete) between = int(rows.size());
    const bool more = rows.size() > n;
    if (more) rows.resize(n);
    const int k = int(rows.size());
    const int cols = m_fields.size();
    bool overHeld = false;  // rows shown already are laid over
    for (int i = 0; i < n; ++i) {
        const int at = backward ? to - 1 - i : from + i;
        overHeld = overHeld || isRead(at);
        if (i < k) {
            Row r = std::move(rows[i]);
            m_sortKeys[at] = r.value(cols);
            r.resize(cols);
            m_rows[at] = std::move(r);
        } else if (!complete && between < 0) {
            m_rows[at] = Row(cols);  // not readable
        }
    }
    if (k > 0) noteLaid(backward ? to - k : from, backward ? to : from + k);
    if (overHeld && k > 0) m_listener.rowsReadAgain(backward ? to - k : from, (backward ? to : from + k) - 1);
    // Rows read backward from a floating part lead up to it: they float with it. Read up to the
    // rows placed before it (or to the first row), or from them up to it, the two meet: it
    // stands at its exact place.
    const bool leadsToFloat = isFloating() && anchor >= 0 && backward && anchor == m_floatTop;
    const bool farFloats = isFloating() && far == m_floatTop;
    if (leadsToFloat) m_floatTop = to - k;
    if (between >= 0) {
        // The places between the two made as many as the rows the order has there: those of rows
        // gone since go, and rows added since are put in unread, next to the bound.
        const int places = backward ? to - far - 1 : far - from;
        const int by = between - places;
        const int at = backward ? far + 1 : far;
        moveRowsAfter(by > 0 ? at : at + (backward ? 0 : by), by);
        if (backward && anchor >= 0) anchor += by;
        int farAt = backward ? far : far + by;
        if (farGone) {
            // The bound went too: the rows after it meet the rows read as the order has them now.
            moveRowsAfter(farAt, -1);
            if (backward && anchor >= 0) --anchor;
            if (!farFloats) mendSeam(farAt);
        } else if (isFloating() && !more && (leadsToFloat || (!backward && farFloats))) {
            floatSettled();
        }
    } else if (complete && k < n) {
        // Unbounded, fewer rows than the places: the order ends (or starts) there.
        const int at = backward ? 0 : from + k;
        const int end = backward ? to - k : size();
        moveRowsAfter(at, at - end);
        if (backward && anchor >= 0) anchor -= end - at;
        if (leadsToFloat) floatSettled();
    } else if (more && far < 0 && k > 0) {
        // Rows of the order before the first place or past the last one: put in, unread.
        if (backward && from == 0)
            moveRowsAfter(0, countBeyond(0, false));
        else if (!backward && to == size() && m_walkDone && !isFloating())
            moveRowsAfter(size(), countBeyond(size() - 1, true));
    } else if (more && error.isEmpty() && far >= 0 && far == (backward ? from - 1 : to) && !farFloats) {
        // Rows added since between the last row read and the row bounding the read: put in,
        // unread.
        mendSeam(backward ? from : to);
    }
    if (anchorGone) moveRowsAfter(anchor, -1);
    marksFromRead();
}

void KeyedPager::moveRowsAfter(int at, int by) {
    if (by == 0) return;
    if (by > 0) {
        m_listener.rowsToInsert(at, at + by - 1);
        m_rows.insertEmpty(at, by);
        m_sortKeys.insertEmpty(at, by);
        m_listener.rowsInserted();
    } else {
        by = -std::min(-by, size() - at);
        if (by == 0) return;
        m_listener.rowsToRemove(at, at - by - 1);
        m_rows.remove(at, -by);
        m_sortKeys.remove(at, -by);
        m_listener.rowsRemoved();
    }
    // The rows after it, the marks on them and the floating part move with them; a mark on a
    // row that went goes. Rows put in right before a floating part move it towards its place:
    // they are rows of the order the rows placed held already, not rows added since.
    const bool beforeFloat = by > 0 && isFloating() && at == m_floatTop;
    if (m_floatTop >= at) {
        // Its place is counted again.
        m_floatTop = std::max(at, m_floatTop + by);
        m_floatPlaceKnown = false;
    }
    if (m_placed > at && !beforeFloat) m_placed = std::max(at, m_placed + by);
    // A floating part whose every row went floats no more.
    if (isFloating() && m_floatTop >= size()) {
        m_floatTop = -1;
        m_floatAtEnd = false;
    }
    m_marks.moveFrom(at, by);
    // The rows laid last move with them.
    if (m_laidTo > at) {
        m_laidTo = std::max(at, m_laidTo + by);
        m_laidFrom = m_laidFrom >= at ? std::max(at, m_laidFrom + by) : m_laidFrom;
    }
    if (m_countAnnounced && !isFloating() && m_walkDone) {
        m_placed = size();
        // Rows seen to have come or gone since the count: the rows the order has are counted
        // again in idle time (others may have come or gone where none is shown).
        if (!std::exchange(m_recount, true)) m_listener.walkPending();
    }
}

void KeyedPager::noteLaid(int from, int to) {
    // One range: rows laid apart from it stand for it, as the last ones laid.
    if (m_laidFrom >= m_laidTo || from > m_laidTo || to < m_laidFrom) {
        m_laidFrom = from;
        m_laidTo = to;
        return;
    }
    m_laidFrom = std::min(m_laidFrom, from);
    m_laidTo = std::max(m_laidTo, to);
}

void KeyedPager::readAgain(int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, size());
    if (from >= to || !m_keysUnique || m_readsHeld) return;
    // The rows not read yet are read now, by key from those held beside them.
    ensureRows(from, to);
    to = std::min(to, size());
    // Rows a read has laid since the sight moved stand as they were read.
    if ((from >= m_laidFrom && to <= m_laidTo) || from >= to || !m_keysUnique || m_pageFailed) return;
    // A floating part's rows are read from its first row, those placed above it from theirs.
    if (isFloating() && from < m_floatTop && to > m_floatTop) {
        const int top = m_floatTop;
        readAgain(top, to);
        if (isFloating()) to = std::min(to, m_floatTop);
        to = std::min(to, size());
        if (from >= to) return;
    }
    // Rows whose keys hold a null are read by their places alone.
    for (int i = std::max(from - 1, 0); i < to; ++i)
        if ((i >= from && (!isRead(i) || !m_sortKeys[i].isValid())) || (isRead(i) && !keysWhole(i))) return;
    if (isFloating() && from == m_floatTop) {
        // Its first row is looked for with the rows after it.
        if (from + 1 < to) readGap(from + 1, to, from);
    } else if (from > 0 && isRead(from - 1) && m_sortKeys[from - 1].isValid()) {
        readGap(from, to, from - 1);
    } else if (from == 0) {
        readGap(from, to, to < size() && isRead(to) && m_sortKeys[to].isValid() ? to : -2);
    } else {
        // Above them a row not read: the first of them bounds the rest.
        if (from + 1 < to) readGap(from + 1, to, from);
    }
}

void KeyedPager::mendSeam(int at) {
    if (!m_keysUnique || at <= 0 || at >= size() || !isRead(at - 1) || !isRead(at) || !m_sortKeys[at - 1].isValid() ||
        !m_sortKeys[at].isValid())
        return;
    const QVariant aKey = m_sortKeys[at - 1];
    const QVariantList aKeys = rowKeys(at - 1);
    const QVariant bKey = m_sortKeys[at];
    const QVariantList bKeys = rowKeys(at);
    int added = 0;
    try {
        added = countWhere({[&](const QVariant& arm, QVariantList& v) {
            const QString after = beyond(arm, true, v, aKey, aKeys);
            if (after == kNone) return after;
            const QString before = beyond(arm, false, v, bKey, bKeys);
            return before == kNone ? before : after + QStringLiteral(" AND ") + before;
        }});
    } catch (const SvError& e) {
        reportPageFailure(e);
        return;
    }
    moveRowsAfter(at, added);
}

const KeyedPager::Row& KeyedPager::rowAt(int row) {
    static const Row none;
    if (row < 0 || row >= m_rows.size()) return none;
    // Reading its page may put rows in before it (a floating part set at its place, rows added
    // since): the row then at its place is read in turn.
    for (int reads = 0; reads < 3 && row < m_rows.size() && !isRead(row); ++reads) ensurePage(row);
    // A count made again may have left fewer rows.
    return row < m_rows.size() ? m_rows[row] : none;
}

void KeyedPager::storeRead(int at, Row read) {
    if (isRead(at)) return;
    m_sortKeys[at] = read.value(m_fields.size());
    read.resize(m_fields.size());
    m_rows[at] = std::move(read);
}
