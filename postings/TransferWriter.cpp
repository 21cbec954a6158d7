/*
 * Stores, reads back and deletes the bank transfers of a document, with kRows supplying the
 * statements that pick the rows of one source. A rewrite deletes the old rows and inserts the new
 * ones, carrying nothing over. The direction and the fee flag are enum and bool in memory but
 * one-character texts in the table, so write() and find() have to translate them the same way.
 */
#include "postings/TransferWriter.h"

#include "db/DbValue.h"
#include "postings/PostingSql.h"

#include <QSqlQuery>

namespace postings {

using namespace detail;

namespace {

const SourceRows kRows(QStringLiteral("tb_Sys_TransferMoney"), QStringLiteral("docno_ref"),
                       SourceRows::Module::MayBeBlank);

}  // namespace

void TransferWriter::write(const PostingSource& source, const QVector<TransferRow>& rows, Earlier earlier) {
    const QString insert = QStringLiteral(
        "INSERT INTO tb_Sys_TransferMoney (docno_ref, docdate_ref, acc_bookid, amount, amount_Cenvention, "
        "flagstatus, feeeffact, rowitem, apprecord, doctype, bookid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Deleting after the insert would take the new rows too, as both carry the same source.
    if (earlier == Earlier::Replace) kRows.remove(m_conn, source);
    kRows.insert(m_conn, source, insert, rows, [&](const TransferRow& r, int n) -> QVariantList {
        return {source.docno,
                dateParam(r.docdate),
                r.bankBook,
                money(r.amount),
                money(r.fee),
                r.flow == MoneyFlow::Out ? QStringLiteral("-") : QStringLiteral("+"),
                r.feeCharged ? QStringLiteral("Y") : QStringLiteral("N"),
                n,
                source.module,
                source.kind,
                source.rowBook()};
    });
}

QVector<TransferRow> TransferWriter::find(const PostingSource& source, const JoinedTexts& joined,
                                          QVector<QStringList>* texts) {
    using K = BulkRead::Kind;
    QVector<TransferRow> rows;
    kRows.read(
        m_conn, QStringLiteral("docdate_ref, acc_bookid, amount, amount_Cenvention, flagstatus, feeeffact"),
        {K::DateTime, K::Text, K::Exact, K::Exact, K::Text, K::Text}, source,
        [&](const auto& q) {
            TransferRow r;
            r.docdate = q.date(0);
            r.bankBook = q.text(1);
            r.amount = q.exact(2);
            r.fee = q.exact(3);
            // Only an exact "-" reads as Out; a blank or other text becomes In. Likewise, only "Y"
            // counts as a charged fee.
            r.flow = q.text(4) == QLatin1String("-") ? MoneyFlow::Out : MoneyFlow::In;
            r.feeCharged = q.text(5) == QLatin1String("Y");
            rows << r;
            if (texts) {
                // One list is appended for each row, without clearing texts first, so its indexes
                // match the returned rows only if it came in empty.
                QStringList& t = texts->emplace_back();
                // The six columns above take positions 0 to 5, so joined texts start at 6.
                for (int c = 0; c < joined.columns.size(); ++c) t << q.text(6 + c);
            }
        },
        joined);
    return rows;
}

void TransferWriter::remove(const PostingSource& source) { kRows.remove(m_conn, source); }

QVector<SqlPart> TransferWriter::removalParts(const PostingSource& source) const {
    return {kRows.removal(QStringLiteral("transfer_rows"), source)};
}

}  // namespace postings
