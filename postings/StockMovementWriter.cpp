/*
 * Stores, reads back and removes the stock movement of a posting source, as one header row in
 * tb_ic_warehouse and numbered lines in tb_ic_warehouse_sub. Both tables are keyed here by the
 * source's number and kind alone; its module and book take no part in the conditions. Writing and
 * removing need the caller's open transaction, and a replacing write removes the earlier movement
 * first. A movement without effect is stored as no rows at all, which find() reports as no
 * movement.
 */
#include "postings/StockMovementWriter.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "postings/PostingSql.h"

#include <QSqlQuery>

namespace postings {

using namespace detail;

namespace {

// The stock views compare movement dates: a movement without one is stored on the
// empty date rather than as NULL, so that it still counts.
const QDate kNoDate(1900, 1, 1);

// Any effect other than In gives "-", so write() must rule out None before it calls this.
QString effectCode(StockEffect e) { return e == StockEffect::In ? QStringLiteral("+") : QStringLiteral("-"); }

}  // namespace

void StockMovementWriter::write(const PostingSource& source, const StockMovement& movement, Earlier earlier) {
    requireSource(source);
    requireTransaction(m_conn);
    // Removal comes before the test of the effect, so replacing with a movement of effect None
    // clears what was stored.
    if (earlier == Earlier::Replace) remove(source);
    if (movement.effect != StockEffect::None) {
        m_conn.ExecuteReused(QStringLiteral("INSERT INTO tb_ic_warehouse "
                                            "(docno, docdate, personid, description, effactstock, doctype, emprec) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {source.docno, movement.docdate.isValid() ? movement.docdate : kNoDate, movement.personid,
                              movement.description, effectCode(movement.effect), source.kind, movement.emprec});
        const QString insert = QStringLiteral(
            "INSERT INTO tb_ic_warehouse_sub (docno, productid, productname, storeid, unitid, amount, costperunit, "
            "totalamount, rowitem, doctype) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        QVector<QVariantList> rows;
        rows.reserve(movement.lines.size());
        for (const StockLine& l : movement.lines) {
            // Lines with a blank product name are dropped, and numbers come from the rows kept, so
            // they have no gaps: of the lines A, blank, B, A gets rowitem 1 and B gets 2.
            if (l.productname.trimmed().isEmpty()) continue;
            rows << QVariantList{
                source.docno,         l.productid,    l.productname,        l.storeid,  l.unitid, money(l.quantity),
                money(l.costPerUnit), money(l.total), int(rows.size() + 1), source.kind};
        }
        insertRows(m_conn, insert, rows);
    }
}

std::optional<StockMovement> StockMovementWriter::find(const PostingSource& source) {
    requireSource(source);
    QSqlQuery h = m_conn.Query(QStringLiteral("SELECT docdate, personid, description, effactstock, emprec "
                                              "FROM tb_ic_warehouse WHERE docno = ? AND doctype = ?"),
                               {source.docno, source.kind});
    // The header decides whether there is a movement; lines without one are not looked for.
    if (!nextRow(h)) return std::nullopt;
    StockMovement m;
    m.docdate = dateFromDb(h.value(0));
    m.personid = textFromDb(h.value(1));
    m.description = textFromDb(h.value(2));
    // Any stored code but "+" reads as Out, so a movement found never has the effect None.
    m.effect = textFromDb(h.value(3)) == QLatin1String("+") ? StockEffect::In : StockEffect::Out;
    m.emprec = textFromDb(h.value(4));
    QSqlQuery q =
        m_conn.Query(QStringLiteral("SELECT productid, productname, storeid, unitid, amount, costperunit, totalamount "
                                    "FROM tb_ic_warehouse_sub WHERE docno = ? AND doctype = ? ORDER BY rowitem"),
                     {source.docno, source.kind});
    while (nextRow(q)) {
        m.lines << StockLine{textFromDb(q.value(0)),   textFromDb(q.value(1)),    textFromDb(q.value(2)),
                             textFromDb(q.value(3)),   decimalFromDb(q.value(4)), decimalFromDb(q.value(5)),
                             decimalFromDb(q.value(6))};
    }
    return m;
}

namespace {

// This text and linesRemoval() are shared by remove() and removalParts(), and both take the
// number, then the kind.
const QString& headerRemoval() {
    static const QString sql = QStringLiteral("DELETE FROM tb_ic_warehouse WHERE docno = ? AND doctype = ?");
    return sql;
}

const QString& linesRemoval() {
    static const QString sql = QStringLiteral("DELETE FROM tb_ic_warehouse_sub WHERE docno = ? AND doctype = ?");
    return sql;
}

}  // namespace

void StockMovementWriter::remove(const PostingSource& source) {
    requireSource(source);
    requireTransaction(m_conn);
    // On the server both in one round trip: the two deletes touch different tables.
    if (m_conn.dialect().writesInParts()) {
        static const QString both =
            QStringLiteral("WITH h AS (") + headerRemoval() + QStringLiteral(") ") + linesRemoval();
        // The key is bound twice, first for the header's delete inside WITH, then for the lines'.
        // PostgreSQL runs a delete in WITH to its end even though nothing reads from h.
        m_conn.ExecuteReused(both, {source.docno, source.kind, source.docno, source.kind});
        return;
    }
    m_conn.ExecuteReused(headerRemoval(), {source.docno, source.kind});
    m_conn.ExecuteReused(linesRemoval(), {source.docno, source.kind});
}

QVector<SqlPart> StockMovementWriter::removalParts(const PostingSource& source) const {
    requireSource(source);
    const QVariantList key{source.docno, source.kind};
    // Nothing runs here and no transaction is checked, so that is left to whoever runs the parts.
    // The names must differ from those of other parts joined in the same WITH.
    return {{QStringLiteral("stock_header"), headerRemoval(), key},
            {QStringLiteral("stock_lines"), linesRemoval(), key}};
}

}  // namespace postings
