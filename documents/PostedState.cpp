/*
 * Tells whether a stored document is frozen, from the flag in its own header or from the journal
 * copies of the vouchers staged under it. One query text and one parameter list for the copies
 * serve three callers: as a statement of its own, as a WITH query among other look-ups, and joined
 * to the read that locks the stored row. Row locks last only as long as the caller's transaction,
 * so the question and the writes belong in the same one.
 */
#include "documents/PostedState.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DocumentSave.h"

#include <QSqlQuery>

#include <stdexcept>

bool lockedHeaderFrozen(Connection& conn, const FrozenHeader& header, const QVariantList& key) {
    requireTransaction(conn, "the posted state is asked");
    QStringList where;
    // The conditions follow the order of header.keyColumns, so the values in key must come in that
    // same order and number.
    for (const QString& k : header.keyColumns) where << k + QStringLiteral(" = ?");
    ReusedQuery q = conn.QueryReused(QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE %3%4")
                                         .arg(header.frozenColumn, header.table, where.join(QStringLiteral(" AND ")),
                                              conn.dialect().lockRowsClause()),
                                     key);
    return nextRow(*q) && toInteger(q->value(0)) != 0;
}

namespace {

// The journal's copies of the vouchers staged under the source, locked inside a transaction.
// The staged rows lead, found by the source, and each copy by the journal's key, locked in
// the order of that key as the transfer run locks them.
QString journalCopies(Connection& conn) {
    return QStringLiteral(
               "SELECT j.postgl FROM tb_gl_trans j WHERE j.apprecord = ? AND (j.bookid, j.docno) IN (SELECT "
               "s.bookid, s.docno FROM tb_gl_trans2plm s WHERE s.app_rec IN (?, '') AND s.doctype IN (?, '') "
               "AND s.docno_ref = ?) ORDER BY j.bookid, j.docno%1")
        .arg(conn.TransactionLevel() > 0 ? conn.dialect().lockRowsClause() : QString());
}

// The four values follow the question marks of journalCopies: the module for j.apprecord and again
// for s.app_rec, then the kind and the docno. A change to one function needs the matching change
// in the other.
QVariantList journalCopiesParams(const postings::PostingSource& source) {
    return {source.module, source.module, source.kind, source.docno};
}

}  // namespace

int askSourceVoucherPosted(Connection& conn, rules::LookUps& ask, const postings::PostingSource& source) {
    static const QString name = QStringLiteral("posted_copies");
    ask.with(name + QStringLiteral(" AS (") + journalCopies(conn) + u')', journalCopiesParams(source));
    // A NULL postgl counts as not posted, so copies holding 0, NULL and 1 give a count of 1.
    return ask.add({QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE COALESCE(postgl, 0) <> 0)").arg(name), {}});
}

QString readWithSourceVoucherPosted(Connection& conn, const QString& lockedRead, QVariantList& params,
                                    const postings::PostingSource& source) {
    // Appended, not put in front: stored_row stands first in the statement, so the values of
    // lockedRead must be bound before those of the copies.
    params += journalCopiesParams(source);
    return QStringLiteral("WITH stored_row AS (") + lockedRead + QStringLiteral("), posted_copies AS (") +
           journalCopies(conn) +
           QStringLiteral(
               ") SELECT stored_row.*, (SELECT COUNT(*) FROM posted_copies WHERE COALESCE(postgl, 0) <> 0) "
               "AS posted_copies FROM stored_row");
}

bool sourceVoucherPosted(Connection& conn, const postings::PostingSource& source) {
    ReusedQuery q = conn.QueryReused(journalCopies(conn), journalCopiesParams(source));
    while (conn.fetch(*q))
        if (toInteger(q->value(0)) != 0) return true;
    return false;
}

std::optional<postings::StagedVoucher> stagedVoucherOf(Connection& conn, const postings::PostingSource& source) {
    const QVector<postings::StagedVoucher> found = postings::StagedVoucherWriter(conn).find(source);
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}
