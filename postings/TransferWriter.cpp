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

QVector<TransferRow> TransferWriter::find(const PostingSource& source) {
    ReusedQuery q = kRows.select(
        m_conn, QStringLiteral("docdate_ref, acc_bookid, amount, amount_Cenvention, flagstatus, feeeffact"), source);
    QVector<TransferRow> rows;
    while (nextRow(*q)) {
        TransferRow r;
        r.docdate = dateFromDb(q->value(0));
        r.bankBook = textFromDb(q->value(1));
        r.amount = decimalFromDb(q->value(2));
        r.fee = decimalFromDb(q->value(3));
        r.flow = textFromDb(q->value(4)) == QLatin1String("-") ? MoneyFlow::Out : MoneyFlow::In;
        r.feeCharged = textFromDb(q->value(5)) == QLatin1String("Y");
        rows << r;
    }
    return rows;
}

void TransferWriter::remove(const PostingSource& source) { kRows.remove(m_conn, source); }

QVector<SqlPart> TransferWriter::removalParts(const PostingSource& source) const {
    return {kRows.removal(QStringLiteral("transfer_rows"), source)};
}

}  // namespace postings
