/*
 * Reads rows for a window, remembers them by place, and later checks under lock that the tables
 * still hold them. read() may join names and cut out a part, but keeps only the table's own
 * columns; lockAsRead() reads each remembered table again whole, without the join, and compares
 * row by row. Both take their filter and order from whereOf and orderOf, since another order would
 * pair the wrong rows.
 */
#include "db/ShownRows.h"

#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/NextRow.h"
#include "db/Recordset.h"

namespace {

QString ownColumns(const ShownRead& r) {
    QStringList own;
    // The prefix keeps a column apart from one of the same name in a joined table.
    for (const QString& c : r.columns) own << QStringLiteral("t.") + c;
    return own.join(QStringLiteral(", "));
}

// Ordered by every column read, rows that tie hold equal values, so it does not matter which of
// them comes first.
QString orderOf(const ShownRead& r) { return r.order.isEmpty() ? ownColumns(r) : r.order; }

QString whereOf(const ShownRead& r) { return r.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + r.where; }

// The part asked for is not compared, so all parts of one list share one entry.
bool sameRead(const ShownRead& a, const ShownRead& b) {
    return a.table.compare(b.table, Qt::CaseInsensitive) == 0 && a.columns == b.columns && a.where == b.where &&
           a.params == b.params && orderOf(a) == orderOf(b);
}

}  // namespace

ShownRows::Held& ShownRows::held(const ShownRead& read) {
    for (Held& h : m_held)
        if (sameRead(h.read, read)) return h;
    // The reference returned is good only until another entry is added, as the vector may then
    // move.
    m_held.push_back({read, {}, false});
    return m_held.back();
}

QVector<QVariantList> ShownRows::read(Connection& conn, const ShownRead& r, int from, std::optional<int> count) {
    Held& h = held(r);
    if (!count) from = 0;
    QString select = ownColumns(r);
    if (!r.named.isEmpty()) select += QStringLiteral(", ") + r.named.join(QStringLiteral(", "));
    const QString order = orderOf(r);
    QVariantList params = r.params;
    QString source;
    if (count) {
        // The part is cut before what names its rows is joined, so that only its rows are named.
        source =
            QStringLiteral("(SELECT * FROM %1 t%2 ORDER BY %3 LIMIT ? OFFSET ?) t").arg(r.table, whereOf(r), order);
        // The marks of LIMIT and OFFSET follow those of the filter, so their values go last.
        params << *count << from;
    } else {
        source = QStringLiteral("%1 t").arg(r.table);
    }
    const QString join = r.join.isEmpty() ? QString() : QLatin1Char(' ') + r.join;
    // A part is already filtered inside its subquery; the filter here again would need its
    // parameters twice.
    const QString where = count ? QString() : whereOf(r);
    QVector<QVariantList> rows;
    try {
        ReusedQuery q = conn.QueryReused(
            QStringLiteral("SELECT %1 FROM %2%3%4 ORDER BY %5").arg(select, source, join, where, order), params);
        const int width = int(r.columns.size() + r.named.size());
        while (nextRow(*q)) {
            QVariantList row;
            row.reserve(width);
            for (int i = 0; i < width; ++i) row << q->value(i);
            rows << row;
        }
    } catch (...) {
        // The mark stays until clear(); a later read that succeeds does not lift it.
        h.unknown = true;
        throw;
    }
    // A read that gave fewer rows than it asked for reached the table's end there; one that gave
    // all it asked for leaves what lies past it as read before.
    const qsizetype end = from + rows.size();
    // If 40 rows come of 100 asked for from 200, the list ends at 240. If all 100 come, a list of
    // 500 keeps its length, and one of 100 grows to 300 with places 100 to 199 unread.
    if (!count || rows.size() < *count || h.rows.size() < end) h.rows.resize(end);
    for (qsizetype i = 0; i < rows.size(); ++i) h.rows[from + i] = rows[i].mid(0, r.columns.size());
    return rows;
}

void ShownRows::lockAsRead(Connection& conn) const {
    for (const Held& h : m_held) {
        bool same = !h.unknown;
        if (same) {
            const ShownRead& r = h.read;
            ReusedQuery q = conn.QueryReused(
                QStringLiteral("SELECT %1 FROM %2 t%3 ORDER BY %4%5")
                    .arg(ownColumns(r), r.table, whereOf(r), orderOf(r), conn.dialect().lockRowsClause()),
                r.params);
            qsizetype n = 0;
            while (same && conn.fetch(*q)) {
                // A row past the held ones, or at a place never read, counts as a difference; the
                // count after the loop finds rows that are gone.
                same = n < h.rows.size() && h.rows[n].has_value();
                for (qsizetype c = 0; same && c < r.columns.size(); ++c)
                    same = sameStoredValue(h.rows[n]->at(c), q->value(int(c)));
                ++n;
            }
            same = same && n == h.rows.size();
        }
        if (!same)
            throw RowChangedMeanwhile(
                QStringLiteral("ข้อมูลที่แสดงอยู่ถูกแก้ไขโดยผู้ใช้อื่นหลังจากที่เปิดขึ้นมาแล้ว โปรดเรียกข้อมูลใหม่อีกครั้ง.."), {}, {});
    }
}
