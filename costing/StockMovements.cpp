/*
 * Joins one select per movement source into a single UNION ALL statement, then sums it by product
 * and store against the product master for the count sheet. Each select repeats the filter's
 * conditions, so the bound values repeat source by source in the order of the placeholders. The
 * count sheet wraps that statement in its own query and adds the master's bounds after it. In and
 * out are summed apart by the database and subtracted in stockBalance, which refuses a balance too
 * wide for a Decimal.
 */
#include "costing/StockMovements.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>
#include <QStringList>

namespace stockmoves {

namespace {

// One movement source: its lines with their header (for the date), the store column, and
// the expressions of the quantity in and out of a line.
struct MovementSource {
    // The header table must carry the alias h and the line table s, since movementLines names
    // s.productid, h.docdate, h.docno and h.description for every source.
    const char* from;
    const char* store;
    // An SQL expression over h and s, not a column name; the constant "0" marks a source that
    // never moves stock this way.
    const char* qtyIn;
    const char* qtyOut;
    // Also an SQL expression, so a fixed letter carries its own SQL quotes.
    const char* kind;  // the day-order letter of the line's document
};

// The letters sort as text within a day. A warehouse doctype beginning with P gets an A in front,
// so PX becomes APX and falls after the opening stock's A and before the C of a tb_ic_trans line;
// other doctypes stand as they are. A warehouse line whose effactstock is neither + nor - yields 0
// both ways.
constexpr MovementSource kSources[] = {
    {"tb_ic_beginterm h INNER JOIN tb_ic_beginterm_sub s ON h.docno = s.docno", "s.storeid", "s.qty", "0", "'A'"},
    {"tb_ic_warehouse h INNER JOIN tb_ic_warehouse_sub s ON h.docno = s.docno AND h.doctype = s.doctype", "s.storeid",
     "CASE WHEN h.effactstock = '+' THEN s.amount ELSE 0 END", "CASE WHEN h.effactstock = '-' THEN s.amount ELSE 0 END",
     "CASE WHEN UPPER(SUBSTR(h.doctype, 1, 1)) = 'P' THEN 'A' || h.doctype ELSE h.doctype END"},
    {"tb_ic_transdraw h INNER JOIN tb_ic_transdraw_sub s ON h.docno = s.docno AND h.flagdraw = s.flagdraw", "s.storeid",
     "CASE WHEN h.flagdraw = 'O' THEN 0 ELSE s.qty END", "CASE WHEN h.flagdraw = 'O' THEN s.qty ELSE 0 END",
     "CASE WHEN h.flagdraw = 'O' THEN 'E' ELSE 'F' END"},
    {"tb_ic_trans h INNER JOIN tb_ic_trans_sub s ON h.docno = s.docno AND h.flagdraw = s.flagdraw", "s.storeid",
     "CASE WHEN h.flagdraw = 'O' THEN 0 ELSE s.qty END", "CASE WHEN h.flagdraw = 'O' THEN s.qty ELSE 0 END",
     "CASE WHEN h.flagdraw = 'I' THEN 'C' ELSE 'D' END"},
    {"tb_ic_adjuststock h INNER JOIN tb_ic_adjuststock_sub s ON h.doctype = s.doctype AND h.docno = s.docno",
     "s.storeid", "CASE WHEN h.doctype = '-' THEN 0 ELSE s.qty END", "CASE WHEN h.doctype = '-' THEN s.qty ELSE 0 END",
     "'V'"},
    // A transfer moves its lines out of one store and into the other.
    {"tb_ic_transfer h INNER JOIN tb_ic_transfer_sub s ON h.docno = s.docno", "s.stockout", "0", "s.qty", "'W'"},
    {"tb_ic_transfer h INNER JOIN tb_ic_transfer_sub s ON h.docno = s.docno", "s.stockin", "s.qty", "0", "'W'"},
};

// Adds each condition together with its value, which keeps placeholders and values in step. Both
// bounds are inclusive.
void bound(QStringList& where, QVariantList& values, const QString& column, const QString& from, const QString& to) {
    if (!from.isEmpty()) {
        where << column + QStringLiteral(" >= ?");
        values << from;
    }
    if (!to.isEmpty()) {
        where << column + QStringLiteral(" <= ?");
        values << to;
    }
}

}  // namespace

MovementLines movementLines(const MovementFilter& f) {
    MovementLines m;
    QStringList parts;
    // Values are appended while the conditions of the same select are written; adding a condition
    // in another place than its value would shift every later parameter.
    for (const MovementSource& s : kSources) {
        const QString store = QLatin1String(s.store);
        QStringList where;
        if (!f.productId.isEmpty()) {
            where << QStringLiteral("s.productid = ?");
            m.values << f.productId;
        }
        bound(where, m.values, QStringLiteral("s.productid"), f.productFrom, f.productTo);
        // The store is the source's own column, so a transfer is filtered half by half: with the
        // range 01 to 01, a transfer from 01 to 02 gives only its outgoing line.
        bound(where, m.values, store, f.storeFrom, f.storeTo);
        if (f.asAt.isValid()) {
            where << QStringLiteral("(h.docdate <= ? OR h.docdate IS NULL)");
            m.values << f.asAt;
        }
        QString part = QStringLiteral(
                           "SELECT s.productid AS productid, %1 AS storeid, h.docdate AS docdate, COALESCE(%2, 0) AS "
                           "qtyin, COALESCE(%3, 0) AS qtyout")
                           .arg(store, QLatin1String(s.qtyIn), QLatin1String(s.qtyOut));
        // The three extra columns go into every select or into none, because UNION ALL needs the
        // same columns in each.
        if (f.documents)
            part += QStringLiteral(", h.docno AS docno, h.description AS description, %1 AS doctype")
                        .arg(QLatin1String(s.kind));
        part += QStringLiteral(" FROM ") + QLatin1String(s.from);
        if (!where.isEmpty()) part += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        parts << part;
    }
    // UNION ALL keeps equal rows. With a plain UNION, two identical lines of one document would
    // count once and the stock would be wrong.
    m.sql = parts.join(QStringLiteral(" UNION ALL "));
    return m;
}

}  // namespace stockmoves

Decimal stockBalance(const QVariant& in, const QVariant& out, const QString& productId, const QString& storeId) {
    // The difference may be negative: 10.5 in and 12 out give -1.5, which is returned as it is.
    // Only a width beyond a Decimal throws.
    const DecimalSum balance = decimalSumFromDb(in) - decimalSumFromDb(out);
    if (!balance.fitsNarrow())
        throw SvError(SvError::Overflow, QStringLiteral("ยอดคงเหลือของสินค้า %1 คลัง %2 (%3) เกินกว่าที่จำนวนสินค้าเก็บได้ "
                                                        "(ไม่เกิน 99,999,999,999,999.9999)")
                                             .arg(productId.trimmed(), storeId.trimmed(), balance.format(4)));
    return balance.narrowed();
}

QVector<BookStockLine> countSheetBookStock(Connection& conn, const QDate& asAt, const CodeRange& products,
                                           const CodeRange& stores) {
    stockmoves::MovementFilter f;
    f.productFrom = products.first;
    f.productTo = products.last;
    f.storeFrom = stores.first;
    f.storeTo = stores.last;
    f.asAt = asAt;
    const stockmoves::MovementLines lines = stockmoves::movementLines(f);
    // The movement statement stands before the outer WHERE in the text, so its values come first
    // and the master's product bounds follow.
    QVariantList values = lines.values;
    // The product bounds are needed here again: the outer join keeps every product of the master,
    // so bounds inside the movement statement alone would still list products outside the range.
    QStringList where;
    if (!products.first.isEmpty()) {
        where << QStringLiteral("p.productid >= ?");
        values << products.first;
    }
    if (!products.last.isEmpty()) {
        where << QStringLiteral("p.productid <= ?");
        values << products.last;
    }
    // The sums stay apart until they are read: the engine adds exactly, the subtraction
    // is done in fixed point.
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT p.productid, p.productname, p.default_unit, m.storeid, m.qtyin, m.qtyout "
                       "FROM tb_ic_product p LEFT OUTER JOIN (SELECT productid, storeid, SUM(qtyin) AS qtyin, "
                       "SUM(qtyout) AS qtyout FROM (%1) x GROUP BY productid, storeid) m ON m.productid = p.productid"
                       "%2 ORDER BY p.productid, COALESCE(m.storeid, '')")
            .arg(lines.sql,
                 where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))),
        values);
    QVector<BookStockLine> out;
    // Store is column 3 and unit column 2, read in that swapped order because BookStockLine holds
    // the store before the unit.
    while (nextRow(q))
        out.push_back({textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(3)), textFromDb(q.value(2)),
                       stockBalance(q.value(4), q.value(5), textFromDb(q.value(0)), textFromDb(q.value(3)))});
    return out;
}
