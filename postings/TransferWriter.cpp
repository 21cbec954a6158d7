#include "postings/TransferWriter.h"

#include "db/DbValue.h"
#include "postings/PostingSql.h"

#include <QSqlQuery>

namespace postings {

using namespace detail;

namespace {

// The source's rows, found through the key; rows stored before the source was kept (''
// in both columns) belong to their number.
const QString kWhere = QStringLiteral(" WHERE apprecord IN (?, '') AND doctype IN (?, '') AND docno_ref = ?");

QVariantList keyOf(const PostingSource& s) { return {s.module, s.kind, s.docno}; }

}  // namespace

void TransferWriter::write(const PostingSource& source, const QVector<TransferRow>& rows) {
    requireSource(source);
    requireTransaction(m_conn);
    remove(source);
    const QString insert = QStringLiteral(
        "INSERT INTO tb_Sys_TransferMoney (docno_ref, docdate_ref, acc_bookid, amount, amount_Cenvention, "
        "flagstatus, feeeffact, rowitem, apprecord, doctype) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int row = 0;
    for (const TransferRow& r : rows) {
        m_conn.Execute(insert,
                       {source.docno, dateParam(r.docdate), r.bankBook, money(r.amount), money(r.fee),
                        r.flow == MoneyFlow::Out ? QStringLiteral("-") : QStringLiteral("+"),
                        r.feeCharged ? QStringLiteral("Y") : QStringLiteral("N"), ++row, source.module, source.kind});
    }
}

QVector<TransferRow> TransferWriter::find(const PostingSource& source) {
    requireSource(source);
    QSqlQuery q = m_conn.Query(QStringLiteral("SELECT docdate_ref, acc_bookid, amount, amount_Cenvention, "
                                              "flagstatus, feeeffact FROM tb_Sys_TransferMoney") +
                                   kWhere + QStringLiteral(" ORDER BY rowitem"),
                               keyOf(source));
    QVector<TransferRow> rows;
    while (q.next()) {
        TransferRow r;
        r.docdate = dateFromDb(q.value(0));
        r.bankBook = textFromDb(q.value(1));
        r.amount = decimalFromDb(q.value(2));
        r.fee = decimalFromDb(q.value(3));
        r.flow = textFromDb(q.value(4)) == QLatin1String("-") ? MoneyFlow::Out : MoneyFlow::In;
        r.feeCharged = textFromDb(q.value(5)) == QLatin1String("Y");
        rows << r;
    }
    return rows;
}

void TransferWriter::remove(const PostingSource& source) {
    requireSource(source);
    requireTransaction(m_conn);
    m_conn.Execute(QStringLiteral("DELETE FROM tb_Sys_TransferMoney") + kWhere, keyOf(source));
}

}  // namespace postings
