// The sight and the grid's rows: each read of the order starts from one anchor and replaces the
// rows held; the grid's rows are put in and taken out as the places become known.
#include "db/KeyedPager.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPagerParts.h"
#include "db/NextRow.h"

#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <utility>

using namespace keyedparts;

KeyedPager::KeyedPager(Connection& conn, Order order, Listener& listener, int pageRows, int firstRows)
    : m_conn(conn),
      m_textOrder(conn, order.valueKey),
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

void KeyedPager::releaseStatements() { m_walkStatement.reset(); }

QVariantList KeyedPager::rowKeys(const Row& row) const {
    QVariantList keys;
    for (int c : m_keyCols) keys << row.value(c);
    return keys;
}

bool KeyedPager::alike(const Row& a, const Row& b) const {
    if (textFromDb(a.value(m_fields.size())) != textFromDb(b.value(m_fields.size()))) return false;
    // Keys compare case-blind in the database.
    return std::all_of(m_keyCols.cbegin(), m_keyCols.cend(), [&](int c) {
        const QVariant x = a.value(c);
        const QVariant y = b.value(c);
        return x.isNull() == y.isNull() &&
               (x.isNull() || textFromDb(x).compare(textFromDb(y), Qt::CaseInsensitive) == 0);
    });
}

// ---- the first rows ----------------------------------------------------------------------

KeyedPager::FirstPage KeyedPager::readFirstPage() {
    // The company's state first: what is read after it is at least as new.
    look();
    // One row past the first rows tells whether there are more; kept prepared, since a list opens
    // and is sorted on the same text again and again.
    const SqlCondition first = rowsSelect(false, nullptr, true, m_firstRead + 1);
    ReusedQuery q = m_conn.QueryReused(first.text, first.values);
    FirstPage page;
    page.record = q->record();
    for (int i = 0; i + 1 < page.record.count(); ++i) page.fields << page.record.fieldName(i);
    m_first = readPage(*q, m_firstRead + 1);
    q->finish();
    page.record.remove(page.record.count() - 1);
    for (const QString& k : m_order.keyFields) {
        const int c = int(page.fields.indexOf(QRegularExpression(
            QStringLiteral("^%1$").arg(QRegularExpression::escape(k)), QRegularExpression::CaseInsensitiveOption)));
        if (c < 0) throw SvError(3265, QStringLiteral("no key field %1").arg(k), QStringLiteral("QuerySource"));
        m_keyCols << c;
    }
    m_fields = page.fields;
    page.rows.reserve(m_first.size());
    for (const Row& r : m_first) page.rows << r.mid(0, r.size() - 1);
    return page;
}

void KeyedPager::start(int knownCount) {
    m_sight = std::exchange(m_first, {});
    const bool whole = m_sight.size() <= m_firstRead;
    m_top = 0;
    m_size = int(m_sight.size());
    m_atStart = true;
    m_atEnd = whole;
    if (whole) {
        // Every row is here: counted.
        m_count = m_size;
        m_walked = true;
    } else if (knownCount > m_size) {
        // The rows of the same query counted in another order stand for the count; the marks of
        // this order are laid in idle time all the same.
        m_count = knownCount;
        m_takenOver = true;
    }
}

void KeyedPager::checkFirstPage() {
    if (keysUnfit(m_sight)) readByPlace();
    if (m_count >= 0) {
        m_told = m_count;
        m_listener.countKnown(m_count);
    }
    if (hasIdleWork()) m_listener.walkPending();
}

bool KeyedPager::keysUnfit(const QVector<Row>& rows) const {
    if (m_byPlace) return false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantList keys = rowKeys(rows[i]);
        if (std::any_of(keys.cbegin(), keys.cend(), [](const QVariant& v) { return v.isNull(); })) return true;
        if (i > 0 && alike(rows[i - 1], rows[i])) return true;
    }
    return false;
}

void KeyedPager::readByPlace() {
    // Keys that hold a null or repeat bound no range: the order takes every column after them, and
    // each read passes over the rows before its first by their number.
    m_byPlace = true;
    m_marks.clear();
    m_fresh = 0;
    m_walked = false;
    m_count = -1;
    m_changed = false;
    if (!m_sight.isEmpty()) readSight(m_top, m_top + int(m_sight.size()));
    m_listener.walkPending();
}

// ---- the company's changes ---------------------------------------------------------------

bool KeyedPager::look() {
    const QString counter = m_conn.dialect().changeCounter();
    return !counter.isEmpty() && noteSeen(scalarKept(QStringLiteral("SELECT ") + counter, {}));
}

bool KeyedPager::noteSeen(const QVariant& now) {
    if (m_seen.isValid() && now == m_seen) return false;
    const bool first = !m_seen.isValid();
    m_seen = now;
    if (!first) changeSeen();
    return !first;
}

void KeyedPager::changeSeen() {
    // The rows held are read again as they are next shown; the marks, the count and the places are
    // laid again from the first mark, the marks held standing for theirs meanwhile.
    m_sightStale = true;
    m_changed = true;
    m_fresh = 0;
    m_walked = false;
    m_listener.walkPending();
}

// ---- reads of the order --------------------------------------------------------------------

KeyedPager::Read KeyedPager::readAround(const Anchor& anchor, int up, int down) {
    Read read;
    const int cols = int(m_fields.size()) + 1;
    auto run = [&](const SqlCondition& s, int rows) {
        ReusedQuery q = m_conn.QueryReused(s.text, s.values);
        QVector<Row> out = readPage(*q, rows);
        q->finish();
        return out;
    };
    switch (anchor.kind) {
        case Anchor::First:
            read.rows = run(rowsSelect(false, nullptr, true, down, anchor.skip > 0 ? anchor.skip : -1), down);
            read.starts = anchor.skip == 0;
            read.ends = read.rows.size() < down;
            return read;
        case Anchor::Last:
            read.rows = run(rowsSelect(false, nullptr, false, up), up);
            std::reverse(read.rows.begin(), read.rows.end());
            read.before = int(read.rows.size());
            read.starts = read.rows.size() < up;
            read.ends = true;
            return read;
        case Anchor::Keys:
            break;
    }
    if (anchor.skip > 0 || up == 0) {
        read.rows = run(sideSelect(false, anchor, true, true, down, anchor.skip > 0 ? anchor.skip : -1), down);
        read.ends = read.rows.size() < down;
        return read;
    }
    // Both sides in one statement, each an index range read in its own order.
    const SqlCondition above = sideSelect(false, anchor, false, false, up);
    const SqlCondition below = sideSelect(false, anchor, true, true, down);
    const QVector<Row> rows = run({bothSides(above.text, below.text), above.values + below.values}, up + down);
    QVector<Row> after;
    for (const Row& r : rows) (toInteger(r.value(0)) == 0 ? read.rows : after) << r.mid(1, cols);
    std::reverse(read.rows.begin(), read.rows.end());
    read.before = int(read.rows.size());
    read.starts = read.before < up;
    read.ends = after.size() < down;
    read.rows += after;
    return read;
}

KeyedPager::Anchor KeyedPager::heldAnchor(int row) const {
    const Row& r = m_sight[row - m_top];
    return Anchor::of(r.value(m_fields.size()), rowKeys(r));
}

KeyedPager::Anchor KeyedPager::anchorFor(int from, int to, int& at) const {
    const int margin = m_firstRead / 2;
    const int first = std::max(0, from - margin);
    if (m_byPlace) {
        at = first;
        return Anchor::first(first);
    }
    // Rows held among those shown or near them: read on from the one nearest. A floating sight stands
    // at no place of its own: only rows among its own are read from it.
    const int held = int(m_sight.size());
    const int reach = m_floats ? 0 : m_batch;
    if (held > 0 && m_top < to + reach && m_top + held > from - reach) {
        at = std::clamp(from, m_top, m_top + held - 1);
        return heldAnchor(at);
    }
    at = first;
    if (first == 0) return Anchor::first();
    // From the mark before them (those not laid again since a change standing for theirs), or from
    // the end where the count places it and it is nearer.
    const KeyedMark* m = m_marks.atOrBefore(first, m_marks.size());
    const int markAt = m ? m->pos : 0;
    if (m_count >= 0 && m_size - to < first - markAt) {
        at = m_size;
        return Anchor::last();
    }
    if (!m) return Anchor::first(first);
    return Anchor::of(m->sortKey, m->keys, first - m->pos);
}

void KeyedPager::readSight(int from, int to) {
    const int margin = m_firstRead / 2;
    int at = 0;
    const Anchor a = anchorFor(from, to, at);
    const int first = std::max(0, from - margin);
    const int last = std::max(to + margin, first + m_firstRead);
    int up = 0, down = last - first;
    if (a.kind == Anchor::Last) {
        up = m_size - first;
        down = 0;
    } else if (a.kind == Anchor::Keys && a.skip == 0) {
        // From the grid's first row, past it too: rows that came above it are read with them.
        up = first == 0 ? at + margin : std::max(0, at - first);
        down = std::max(1, last - at);
    }
    Read read;
    try {
        read = readAround(a, up, down);
    } catch (const std::exception& e) {
        reportFailure(e);
        return;
    }
    readSucceeded();
    if (keysUnfit(read.rows)) {
        readByPlace();
        return;
    }
    const int top = a.kind == Anchor::Last ? std::max(0, m_size - int(read.rows.size())) : at - read.before;
    // Read on from rows held, the rows read stand where those stood; where the engine keeps no counter
    // of its changes, rows that differ from those held there tell of one.
    const bool fromHeld = a.kind == Anchor::Keys && a.skip == 0;
    if (fromHeld && m_conn.dialect().changeCounter().isEmpty() && differs(read, top)) changeSeen();
    lay(std::move(read), top, fromHeld && m_floats);
}

bool KeyedPager::differs(const Read& read, int top) const {
    if (top < 0 || (read.starts && top > 0)) return true;
    const int from = std::max(top, m_top);
    const int to = std::min(top + int(read.rows.size()), m_top + int(m_sight.size()));
    for (int g = from; g < to; ++g)
        if (!alike(read.rows[g - top], m_sight[g - m_top])) return true;
    return false;
}

void KeyedPager::lay(Read read, int top, bool floats) {
    const int n = int(read.rows.size());
    // More rows before the anchor than the grid holds above it: rows came at the top. The first row
    // of the order at the top: rows the grid holds above it are gone.
    const int came = top < 0 ? -top : 0;
    const int gone = read.starts && top > 0 ? std::min(top, m_size) : 0;
    if (came > 0 || gone > 0) {
        top = 0;
        floats = false;
    }
    m_sight = std::move(read.rows);
    m_top = top;
    m_floats = floats && n > 0;
    m_atStart = read.starts;
    m_atEnd = read.ends;
    m_sightStale = false;
    // The grid's rows made to hold them where they stand.
    if (came > 0) moveRows(0, came);
    if (gone > 0) moveRows(0, -gone);
    if (read.ends) {
        // The last row of the order: the grid's rows end with it. Counted already, a count that
        // differs tells of a change no look saw (a read between two steps of the user's).
        const int end = top + n;
        if (!floats && m_walked && !m_changed && m_count != end) changeSeen();
        if (!floats && m_count < 0 && !m_changed) m_count = end;
        resize(end);
    } else if (top + n > m_size) {
        resize(top + n);
    }
    if (n > 0) m_listener.rowsReadAgain(m_top, m_top + n - 1);
    // A place left to idle time, or (no counter of changes) the sight's stretch to count again: a walk
    // laid already may have ended its turns.
    m_check = !m_floats && n > 0 && m_conn.dialect().changeCounter().isEmpty();
    if (m_floats || m_check) m_listener.walkPending();
}

// ---- the grid's rows -------------------------------------------------------------------------

void KeyedPager::moveRows(int at, int by, bool withSight) {
    // The grid asks for no rows while they move (its count and the sight's place are not yet theirs).
    const QScopedValueRollback moving(m_moving, true);
    if (by > 0) {
        m_listener.rowsToInsert(at, at + by - 1);
        m_size += by;
        if (withSight && at <= m_top) m_top += by;
        m_listener.rowsInserted();
        return;
    }
    const int n = std::min(-by, m_size - at);
    if (n <= 0) return;
    m_listener.rowsToRemove(at, at + n - 1);
    m_size -= n;
    if (withSight && at < m_top) m_top = std::max(at, m_top - n);
    m_listener.rowsRemoved();
}

void KeyedPager::resize(int n) {
    n = std::max(n, 0);
    // Held rows past the last row go.
    if (n < m_top + int(m_sight.size())) m_sight.resize(std::max(0, n - m_top));
    if (n > m_size)
        moveRows(m_size, n - m_size);
    else if (n < m_size)
        moveRows(n, n - m_size);
}

void KeyedPager::moveSight(int top) {
    if (top > m_top)
        moveRows(m_top, top - m_top, true);
    else if (top < m_top)
        moveRows(top, top - m_top, true);
}

// ---- what the owner asks ------------------------------------------------------------------

void KeyedPager::showRows(int from, int to, Shown shown) {
    if (m_readsHeld || m_moving) return;
    from = std::clamp(from, 0, m_size);
    to = std::clamp(to, from, m_size);
    if (from >= to) return;
    try {
        // Where the engine keeps no counter of its changes, the rows held are read again at a step.
        if (shown != Shown::Held) look();
        if (shown == Shown::Stepped && m_conn.dialect().changeCounter().isEmpty()) m_sightStale = true;
    } catch (const std::exception& e) {
        reportFailure(e);
        return;
    }
    // Held and read as the company stands, they are shown; at the grid's top, only where they are
    // known to start the order (rows above may come with a read past the top).
    if (!m_sightStale && isRead(from) && isRead(to - 1) && (from > 0 || m_atStart)) return;
    readSight(from, to);
}

const KeyedPager::Row& KeyedPager::rowAt(int row) {
    static const Row none;
    if (row < 0 || row >= m_size) return none;
    if (!isRead(row)) showRows(row, row + m_firstRead / 2 + 1, Shown::Held);
    return isRead(row) ? m_sight[row - m_top] : none;
}

bool KeyedPager::ensureRow(int row) {
    if (row < 0) return false;
    while (row >= m_size && canShowMore() && !m_walkHeld) fetchMore();
    if (row < m_size && !isRead(row)) showRows(row, row + m_firstRead / 2 + 1, Shown::Held);
    return row < m_size;
}

void KeyedPager::readEnd(int rows) {
    const int up = std::max(rows, 1);
    Read read;
    try {
        look();
        if (m_byPlace) finishWalk();
        if (m_byPlace) {
            showRows(m_size - up, m_size, Shown::Held);
            return;
        }
        read = readAround(Anchor::last(), up, 0);
    } catch (const std::exception& e) {
        reportFailure(e);
        return;
    }
    readSucceeded();
    const int n = int(read.rows.size());
    if (n == 0) return;
    // Counted, they end the grid; else their place is counted from the last mark laid, or (past
    // what the count reaches) they float past the rows placed until the walk's end places them.
    int top = m_count >= 0 ? m_count - n : 0;
    bool floats = false;
    if (m_count < 0) {
        int place = 0;
        try {
            floats = !placeOf(read.rows.first(), placedRows() - 1, place);
        } catch (const std::exception& e) {
            reportFailure(e);
            floats = true;
        }
        top = floats ? std::max({place, placedRows(), m_size - n}) : place;
    }
    lay(std::move(read), std::max(top, 0), floats);
}

QVariantList KeyedPager::keysOf(int row) const { return isRead(row) ? rowKeys(m_sight[row - m_top]) : QVariantList(); }

int KeyedPager::rowWithKeys(const QVariantList& keys) const {
    if (keys.size() != m_keyCols.size() || m_byPlace) return -1;
    for (int i = 0; i < m_sight.size(); ++i) {
        const QVariantList held = rowKeys(m_sight[i]);
        bool same = true;
        for (qsizetype k = 0; k < keys.size() && same; ++k)
            same = held[k].isNull() == keys[k].isNull() &&
                   (held[k].isNull() || textFromDb(held[k]).compare(textFromDb(keys[k]), Qt::CaseInsensitive) == 0);
        if (same) return m_top + i;
    }
    return -1;
}

// ---- failures ----------------------------------------------------------------------------

void KeyedPager::reportFailure(const std::exception& failure) {
    if (dynamic_cast<const DbConnectionLost*>(&failure)) {
        // Nothing is wrong with the rows: the next statement opens a new session.
        if (!std::exchange(m_readsHeld, true)) m_listener.readsWait();
        if (std::exchange(m_lostTold, true)) return;
        m_listener.pageFailed(failure);
        return;
    }
    if (std::exchange(m_failed, true)) return;
    m_listener.pageFailed(failure);
}

void KeyedPager::readSucceeded() {
    m_lostTold = false;
    if (std::exchange(m_walkHeld, false)) m_listener.walkPending();
}
