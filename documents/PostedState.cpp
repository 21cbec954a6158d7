#include "documents/PostedState.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

#include <stdexcept>

bool lockedHeaderFrozen(Connection& conn, const FrozenHeader& header, const QVariantList& key) {
    if (conn.TransactionLevel() == 0) throw std::logic_error("the posted state is asked inside the transaction");
    QStringList where;
    for (const QString& k : header.keyColumns) where << k + QStringLiteral(" = ?");
    ReusedQuery q = conn.QueryReused(QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE %3%4")
                                         .arg(header.frozenColumn, header.table, where.join(QStringLiteral(" AND ")),
                                              conn.dialect().lockRowsClause()),
                                     key);
    return q->next() && toInteger(q->value(0)) != 0;
}

bool sourceVoucherPosted(Connection& conn, const postings::PostingSource& source) {
    ReusedQuery q = conn.QueryReused(
        QStringLiteral("SELECT j.postgl FROM tb_gl_trans j WHERE j.apprecord = ? AND EXISTS (SELECT 1 FROM "
                       "tb_gl_trans2plm s WHERE s.bookid = j.bookid AND s.docno = j.docno AND s.app_rec IN (?, '') "
                       "AND s.doctype IN (?, '') AND s.docno_ref = ?)%1")
            .arg(conn.TransactionLevel() > 0 ? conn.dialect().lockRowsClause() : QString()),
        {source.module, source.module, source.kind, source.docno});
    while (q->next())
        if (toInteger(q->value(0)) != 0) return true;
    return false;
}

std::optional<postings::StagedVoucher> stagedVoucherOf(Connection& conn, const postings::PostingSource& source) {
    const QVector<postings::StagedVoucher> found = postings::StagedVoucherWriter(conn).find(source);
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}
