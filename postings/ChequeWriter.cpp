/*
 * Stores, changes, reads and removes the cheque rows of one source document in tb_chq_chequetrans.
 * Most work goes through kRows, which is given the SQL text and callbacks for the values, while
 * change() builds and runs its own UPDATE for a single row. Writing binds by position from
 * kRowColumns and rowValues, and reading uses a column list of its own in find(). Rows written by
 * write() and change() take the connection's version stamp, and both require an open transaction.
 */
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
// Bound by position, so the 18 values must keep the order of the 18 names in kRowColumns. A column
// added to one has to be added to the other and to the count of marks in write().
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
    requireTransaction(m_conn);
    // Each row written takes the save's version stamp, as a register entry's own save does.
    const QString stamp = m_conn.versionStamp();
    // The 23 marks stand for the five key columns and the 18 of kRowColumns. The stamp goes in as
    // SQL text, not as a bound value, and so has no mark.
    const QString insert =
        QStringLiteral(
            "INSERT INTO tb_chq_chequetrans (apprecord, docno, doctype, bookid, rowitem, %1, docversion) VALUES (%2, "
            "%3)")
            .arg(kRowColumns, QStringList(23, QStringLiteral("?")).join(QStringLiteral(", ")), stamp);
    const auto paramsOf = [&](const ChequeRow& r, int n) {
        return QVariantList{source.module, source.docno, source.kind, source.rowBook(), n} + rowValues(r);
    };
    if (earlier == Earlier::None) {
        kRows.insert(m_conn, source, insert, rows, paramsOf);
        return;
    }
    // A clearing, deposit or later document waiting on a row then holds it as changed.
    const QString update = QStringLiteral("UPDATE tb_chq_chequetrans SET ") +
                           QString(kRowColumns).replace(QStringLiteral(", "), QStringLiteral(" = ?, ")) +
                           QStringLiteral(" = ?, docversion = ") + stamp;
    // The update text has no WHERE and rowValues fills just its 18 marks, so choosing the row is
    // left to kRows.replace. The inserted rows need paramsOf, which puts the five key values in
    // front.
    kRows.replace(m_conn, source, insert, update, rows, paramsOf, rowValues);
}

bool ChequeWriter::change(const PostingSource& source, int rowitem, const QString& docno, const ChequeRow& r) {
    requireSource(source);
    requireTransaction(m_conn);
    // The WHERE looks for the number the row has now, source.docno, while the SET gives it the new
    // one, so the same statement serves a renumbered document and an unchanged number.
    const QString update =
        QStringLiteral(
            "UPDATE tb_chq_chequetrans SET docno = ?, %1 = ?, docversion = %2 "
            "WHERE apprecord = ? AND doctype = ? AND docno = ? AND bookid = ? AND rowitem = ?")
            .arg(QString(kRowColumns).replace(QStringLiteral(", "), QStringLiteral(" = ?, ")), m_conn.versionStamp());
    // Values follow the marks: the new number, the 18 row values, then the five of the key. A
    // count of 0 means that no row had that key.
    return m_conn.ExecuteReused(
               update, QVariantList{docno.trimmed()} + rowValues(r) +
                           QVariantList{source.module, source.kind, source.docno, source.rowBook(), rowitem}) > 0;
}

// COALESCE is needed for rows with a NULL inout: NULL <> 'O' is not true in SQL, so without it
// such a row would belong to neither direction.
SqlPart ChequeWriter::numbersPart(const PostingSource& source, ChequeDirection direction) const {
    // As find() tells them: every row not issued is received.
    return kRows.selection(QStringLiteral("own_cheques"), QStringLiteral("chqno, bankid"), source,
                           direction == ChequeDirection::Issued ? QStringLiteral(" AND inout = 'O'")
                                                                : QStringLiteral(" AND COALESCE(inout, '') <> 'O'"));
}

// The column list, the list of kinds and the indexes read below run in parallel, 18 entries
// numbered 0 to 17. Here inout stands first, unlike in kRowColumns, so the two orders cannot be
// exchanged.
QVector<ChequeRow> ChequeWriter::find(const PostingSource& source, const JoinedTexts& joined,
                                      QVector<QStringList>* texts) {
    using K = BulkRead::Kind;
    QVector<ChequeRow> rows;
    kRows.read(
        m_conn,
        QStringLiteral("inout, docdate, personid, acc_id, acc_type, bankid, bankbranchid, chqno, chqdate, "
                       "chqstatus, amount, chqremain, chqpayment, description, paydesc, depositchq, status, emprec"),
        {K::Text, K::DateTime, K::Text, K::Text, K::Text, K::Text, K::Text, K::Text, K::DateTime, K::Text, K::Exact,
         K::Exact, K::Exact, K::Text, K::Text, K::Text, K::Text, K::Text},
        source,
        [&](const auto& q) {
            ChequeRow r;
            r.direction = q.text(0) == QLatin1String("O") ? ChequeDirection::Issued : ChequeDirection::Received;
            r.docdate = q.date(1);
            r.personid = q.text(2);
            r.bankBook = q.text(3);
            r.accType = q.text(4);
            r.bankid = q.text(5);
            r.bankBranchid = q.text(6);
            r.chqno = q.text(7);
            r.chqdate = q.date(8);
            r.chqstatus = q.text(9);
            r.amount = q.exact(10);
            r.remain = q.exact(11);
            r.payment = q.exact(12);
            r.description = q.text(13);
            r.paydesc = q.text(14);
            r.depositchq = q.text(15);
            r.status = q.text(16);
            r.emprec = q.text(17);
            rows << r;
            if (texts) {
                // The joined texts follow the 18 columns of the row itself, so the first is at
                // index 18. The lists are appended and texts is not cleared, so entry n belongs to
                // row n only if the caller passes it in empty.
                QStringList& t = texts->emplace_back();
                for (int c = 0; c < joined.columns.size(); ++c) t << q.text(18 + c);
            }
        },
        joined);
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
