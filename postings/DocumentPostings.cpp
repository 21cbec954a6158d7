#include "postings/DocumentPostings.h"

#include "db/Connection.h"
#include "postings/ChequeWriter.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/StockMovementWriter.h"
#include "postings/TaxRowWriter.h"
#include "postings/TransferWriter.h"

#include <stdexcept>

namespace postings {

void removeDocumentPostings(Connection& conn, const PostingSource& source, const PostingKinds& kinds) {
    if (kinds.debtParty) DebtRowWriter(conn).remove(source, *kinds.debtParty, kinds.debtRecord);
    if (kinds.cheques) ChequeWriter(conn).remove(source);
    if (kinds.stagedVoucher) StagedVoucherWriter(conn).remove(source);
    if (kinds.transfers) TransferWriter(conn).remove(source);
    if (kinds.taxRows) TaxRowWriter(conn).remove(source);
    if (kinds.stockMovement) StockMovementWriter(conn).remove(source);
}

void removeDocumentPostings(Connection& conn, const PostingSource& source, const PostingKinds& kinds,
                            const QVector<SqlPart>& then) {
    if (then.isEmpty()) return removeDocumentPostings(conn, source, kinds);
    if (conn.engine() != DbEngine::PostgreSQL || kinds.debtParty || kinds.stockMovement) {
        removeDocumentPostings(conn, source, kinds);
        for (const SqlPart& p : then) conn.ExecuteReused(p.sql, p.params);
        return;
    }
    requireSource(source);
    if (conn.TransactionLevel() == 0) throw std::logic_error("postings are removed inside the document's transaction");
    // Every part reads the snapshot the statement began with, and no two change one table.
    QVector<SqlPart> parts;
    if (kinds.cheques) parts += ChequeWriter(conn).removalParts(source);
    if (kinds.stagedVoucher) parts += StagedVoucherWriter(conn).removalParts(source);
    if (kinds.transfers) parts += TransferWriter(conn).removalParts(source);
    if (kinds.taxRows) parts += TaxRowWriter(conn).removalParts(source);
    parts += then;
    QStringList with;
    QVariantList params;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        with << parts[i].name + QStringLiteral(" AS (") + parts[i].sql + u')';
        params += parts[i].params;
    }
    const QString sql = with.isEmpty()
                            ? parts.last().sql
                            : QStringLiteral("WITH ") + with.join(QStringLiteral(", ")) + u' ' + parts.last().sql;
    conn.ExecuteReused(sql, params + parts.last().params);
}

}  // namespace postings
