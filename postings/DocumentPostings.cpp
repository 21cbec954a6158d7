#include "postings/DocumentPostings.h"

#include "db/Connection.h"
#include "postings/ChequeWriter.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/StockMovementWriter.h"
#include "postings/TaxRowWriter.h"
#include "postings/TransferWriter.h"

#include <stdexcept>

namespace postings {

namespace {

// Each writer's removal on its own, in the order of the parts.
void removeOneByOne(Connection& conn, const PostingSource& source, const PostingKinds& kinds) {
    if (kinds.cheques) ChequeWriter(conn).remove(source);
    if (kinds.stagedVoucher) StagedVoucherWriter(conn).remove(source);
    if (kinds.transfers) TransferWriter(conn).remove(source);
    if (kinds.taxRows) TaxRowWriter(conn).remove(source);
    if (kinds.stockMovement) StockMovementWriter(conn).remove(source);
}

// Whether the kinds' removals and a document's own can run as parts of one statement.
bool oneStatement(const Connection& conn, const PostingKinds& kinds) {
    return conn.dialect().writesInParts() && !kinds.debtParty && !kinds.stockMovement;
}

// The kinds' removals followed by `then`, as parts of one statement.
QVector<SqlPart> removalParts(Connection& conn, const PostingSource& source, const PostingKinds& kinds,
                              const QVector<SqlPart>& then) {
    QVector<SqlPart> parts;
    if (kinds.cheques) parts += ChequeWriter(conn).removalParts(source);
    if (kinds.stagedVoucher) parts += StagedVoucherWriter(conn).removalParts(source);
    if (kinds.transfers) parts += TransferWriter(conn).removalParts(source);
    if (kinds.taxRows) parts += TaxRowWriter(conn).removalParts(source);
    return parts + then;
}

// The same with the stock movement's, for a removal inside the document's transaction.
QVector<SqlPart> removalPartsWithStock(Connection& conn, const PostingSource& source, const PostingKinds& kinds,
                                       const QVector<SqlPart>& then) {
    return removalParts(conn, source, kinds,
                        kinds.stockMovement ? StockMovementWriter(conn).removalParts(source) + then : then);
}

// The parts but the last as WITH queries of the last.
std::pair<QString, QVariantList> withStatement(const QVector<SqlPart>& parts) {
    QStringList with;
    QVariantList params;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        with << parts[i].name + QStringLiteral(" AS (") + parts[i].sql + u')';
        params += parts[i].params;
    }
    const QString sql = with.isEmpty()
                            ? parts.last().sql
                            : QStringLiteral("WITH ") + with.join(QStringLiteral(", ")) + u' ' + parts.last().sql;
    return {sql, params + parts.last().params};
}

// A removal that runs only when the header is clear to delete: its WHERE condition is
// bracketed and the guard joins it, before any RETURNING.
QString guarded(const QString& removal) {
    static const QString where = QStringLiteral(" WHERE ");
    static const QString returning = QStringLiteral(" RETURNING ");
    // What keeps the rows a removal gave back reads them from that removal, guarded already.
    if (removal.startsWith(QLatin1String("INSERT INTO ")) && removal.contains(QLatin1String(" SELECT ")))
        return removal;
    const qsizetype from = removal.indexOf(where);
    if (!removal.startsWith(QLatin1String("DELETE FROM ")) || from < 0)
        throw std::logic_error("a removal in one statement is a DELETE with a WHERE");
    const qsizetype to = removal.lastIndexOf(returning);
    const qsizetype end = to > from ? to : removal.size();
    const qsizetype start = from + where.size();
    return removal.left(start) + u'(' + removal.mid(start, end - start) +
           QStringLiteral(") AND EXISTS (SELECT 1 FROM clear_to_delete)") + removal.mid(end);
}

}  // namespace

void removeDocumentPostings(Connection& conn, const PostingSource& source, const PostingKinds& kinds) {
    removeDocumentPostings(conn, source, kinds, {});
}

void removeDocumentPostings(Connection& conn, const PostingSource& source, const PostingKinds& kinds,
                            const QVector<SqlPart>& then) {
    if (!conn.dialect().writesInParts()) {
        if (kinds.debtParty) DebtRowWriter(conn).remove(source, *kinds.debtParty, kinds.debtRecord);
        removeOneByOne(conn, source, kinds);
        for (const SqlPart& p : then) conn.ExecuteReused(p.sql, p.params);
        return;
    }
    requireSource(source);
    if (conn.TransactionLevel() == 0) throw std::logic_error("postings are removed inside the document's transaction");
    QVector<SqlPart> parts;
    if (kinds.debtParty) parts << DebtRowWriter(conn).removalPart(source, *kinds.debtParty, kinds.debtRecord);
    parts += removalPartsWithStock(conn, source, kinds, then);
    if (parts.isEmpty()) return;
    // One round trip: every part reads the snapshot the statement began with, and no two
    // change one table.
    const auto [sql, params] = withStatement(parts);
    conn.ExecuteReused(sql, params);
}

AtOnce removeDocumentAtOnce(Connection& conn, const LockedHeader& header, const PostingSource& source,
                            const PostingKinds& kinds, const QVector<SqlPart>& own, ReadAlong* along) {
    if (own.isEmpty()) throw std::logic_error("a document's delete names its own removals");
    if (along && along->sql.isEmpty()) along = nullptr;
    // A staged voucher claimed by its rows is claimed in a statement of its own first.
    if (conn.TransactionLevel() > 0 || !oneStatement(conn, kinds) ||
        (kinds.stagedVoucher && conn.dialect().claimsRows()))
        return AtOnce::NotRun;
    requireSource(source);
    QStringList where;
    for (const QString& k : header.keyColumns) where << k + QStringLiteral(" = ?");
    const QString keyed =
        QStringLiteral(" FROM ") + header.table + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // A window's delete waits a moment first, as its transaction would: the wait is set
    // before the header is locked, and every other lock is waited for after that.
    const Connection::OwnWait wait(conn);
    QVector<SqlPart> parts;
    QString waited;
    if (wait.ms() > 0) {
        parts << SqlPart{
            QStringLiteral("lock_wait"), conn.dialect().statementLockWaitSql(), {QString::number(wait.ms())}};
        waited = QStringLiteral(" AND EXISTS (SELECT 1 FROM lock_wait)");
    }
    // The row as the statement's snapshot holds it, and the row locked: when another
    // transaction changed it and committed after the snapshot was taken, the lock gives its
    // new version (another ctid), and the snapshot would miss what that transaction wrote
    // beside it. Only the very row seen, not frozen, is clear to delete.
    parts << SqlPart{QStringLiteral("seen_row"), QStringLiteral("SELECT ctid AS row_id") + keyed, header.key}
          << SqlPart{QStringLiteral("locked_row"),
                     QStringLiteral("SELECT ctid AS row_id, COALESCE(%1, 0) <> 0 AS frozen, %2 AS fits")
                             .arg(header.frozenColumn, header.fits.isEmpty() ? QStringLiteral("TRUE") : header.fits) +
                         keyed + waited + conn.dialect().lockRowsClause(),
                     header.fitsParams + header.key};
    parts << SqlPart{QStringLiteral("clear_to_delete"),
                     QStringLiteral("SELECT 1 FROM locked_row l JOIN seen_row s ON s.row_id = l.row_id WHERE NOT "
                                    "l.frozen AND l.fits"),
                     {}};
    for (SqlPart p : removalParts(conn, source, kinds, own)) {
        p.sql = guarded(p.sql);
        parts << p;
    }
    // The answer: removed, frozen, and the read along (when removed) from its third column on.
    static const QString answer = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM clear_to_delete) AS removed_rows, (SELECT COUNT(*) FROM locked_row WHERE "
        "frozen) AS frozen_rows");
    if (along)
        parts << SqlPart{QString(),
                         QStringLiteral("SELECT a.removed_rows, a.frozen_rows, r.* FROM (") + answer +
                             QStringLiteral(") a LEFT JOIN (SELECT TRUE AS read_found, x.* FROM (") + along->sql +
                             QStringLiteral(") x) r ON a.removed_rows > 0"),
                         along->params};
    else
        parts << SqlPart{QString(), answer, {}};
    const auto [sql, params] = withStatement(parts);
    ReusedQuery q = conn.QueryReused(sql, params);
    if (!nextRow(*q)) throw std::logic_error("the delete in one statement answered no row");
    if (q->value(0).toLongLong() > 0) {
        if (along) {
            along->answered = true;
            if (!q->isNull(2) && along->take) along->take(*q, 3);
        }
        return AtOnce::Removed;
    }
    return q->value(1).toLongLong() > 0 ? AtOnce::Frozen : AtOnce::NotRun;
}

}  // namespace postings
