#include "postings/ChequeWriter.h"

#include "db/DbValue.h"
#include "postings/PostingSql.h"

#include <QSqlQuery>

namespace postings {

using namespace detail;

namespace {

const SourceRows kRows(QStringLiteral("tb_chq_chequetrans"), QStringLiteral("docno"));
QString inoutOf(ChequeDirection d) { return d == ChequeDirection::Issued ? QStringLiteral("O") : QStringLiteral("I"); }

// The columns a cheque row sets beside its source's key, and their values.
const QString kRowColumns = QStringLiteral(
    "docdate, personid, acc_id, acc_type, bankid, bankbranchid, chqno, chqdate, chqstatus, amount, chqremain, "
    "chqpayment, description, paydesc, inout, depositchq, status, emprec");
QVariantList rowValues(const ChequeRow& r) {
    return {dateParam(r.docdate),
            r.personid,
            r.bankBook,
            r.accType,
            r.bankid,
            r.bankBranchid,
            r.chqno,
            dateParam(r.chqdate),
            r.chqstatus,
            money(r.amount),
            money(r.remain),
            money(r.payment),
            r.description,
            r.paydesc,
            inoutOf(r.direction),
            r.depositchq,
            r.status,
            r.emprec};
}

}  // namespace

void ChequeWriter::write(const PostingSource& source, const QVector<ChequeRow>& rows, Earlier earlier) {
    static const QString insert =
        QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, doctype, bookid, rowitem, %1) VALUES (%2)")
            .arg(kRowColumns, QStringList(23, QStringLiteral("?")).join(QStringLiteral(", ")));
    const auto paramsOf = [&](const ChequeRow& r, int n) {
        return QVariantList{source.module, source.docno, source.kind, source.rowBook(), n} + rowValues(r);
    };
    if (earlier == Earlier::None) {
        kRows.insert(m_conn, source, insert, rows, paramsOf);
        return;
    }
    // A clearing, deposit or later document waiting on a row then holds it as changed.
    static const QString update = QStringLiteral("UPDATE tb_chq_chequetrans SET ") +
                                  QString(kRowColumns).replace(QStringLiteral(", "), QStringLiteral(" = ?, ")) +
                                  QStringLiteral(" = ?, docversion = COALESCE(docversion, 0) + 1");
    kRows.replace(m_conn, source, insert, update, rows, paramsOf, rowValues);
}

bool ChequeWriter::change(const PostingSource& source, int rowitem, const QString& docno, const ChequeRow& r) {
    requireSource(source);
    requireTransaction(m_conn);
    static const QString update =
        QStringLiteral(
            "UPDATE tb_chq_chequetrans SET docno = ?, %1 = ?, docversion = COALESCE(docversion, 0) + 1 "
            "WHERE apprecord = ? AND doctype = ? AND docno = ? AND bookid = ? AND rowitem = ?")
            .arg(QString(kRowColumns).replace(QStringLiteral(", "), QStringLiteral(" = ?, ")));
    return m_conn.ExecuteReused(
               update, QVariantList{docno.trimmed()} + rowValues(r) +
                           QVariantList{source.module, source.kind, source.docno, source.rowBook(), rowitem}) > 0;
}

SqlPart ChequeWriter::numbersPart(const PostingSource& source, ChequeDirection direction) const {
    // As find() tells them: every row not issued is received.
    return kRows.selection(QStringLiteral("own_cheques"), QStringLiteral("chqno, bankid"), source,
                           direction == ChequeDirection::Issued ? QStringLiteral(" AND inout = 'O'")
                                                                : QStringLiteral(" AND COALESCE(inout, '') <> 'O'"));
}

QVector<ChequeRow> ChequeWriter::find(const PostingSource& source) {
    ReusedQuery q = kRows.select(
        m_conn,
        QStringLiteral("inout, docdate, personid, acc_id, acc_type, bankid, bankbranchid, chqno, chqdate, "
                       "chqstatus, amount, chqremain, chqpayment, description, paydesc, depositchq, status, emprec"),
        source);
    QVector<ChequeRow> rows;
    while (nextRow(*q)) {
        ChequeRow r;
        r.direction =
            textFromDb(q->value(0)) == QLatin1String("O") ? ChequeDirection::Issued : ChequeDirection::Received;
        r.docdate = dateFromDb(q->value(1));
        r.personid = textFromDb(q->value(2));
        r.bankBook = textFromDb(q->value(3));
        r.accType = textFromDb(q->value(4));
        r.bankid = textFromDb(q->value(5));
        r.bankBranchid = textFromDb(q->value(6));
        r.chqno = textFromDb(q->value(7));
        r.chqdate = dateFromDb(q->value(8));
        r.chqstatus = textFromDb(q->value(9));
        r.amount = decimalFromDb(q->value(10));
        r.remain = decimalFromDb(q->value(11));
        r.payment = decimalFromDb(q->value(12));
        r.description = textFromDb(q->value(13));
        r.paydesc = textFromDb(q->value(14));
        r.depositchq = textFromDb(q->value(15));
        r.status = textFromDb(q->value(16));
        r.emprec = textFromDb(q->value(17));
        rows << r;
    }
    return rows;
}

void ChequeWriter::remove(const PostingSource& source) { kRows.remove(m_conn, source); }

QVector<SqlPart> ChequeWriter::removalParts(const PostingSource& source) const {
    return {kRows.removal(QStringLiteral("cheque_rows"), source)};
}

void ChequeWriter::remove(const PostingSource& source, ChequeDirection direction) {
    kRows.remove(m_conn, source, QStringLiteral(" AND inout = ?"), {inoutOf(direction)});
}

}  // namespace postings
