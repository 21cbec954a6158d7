#pragma once
// The cheques a document records in tb_chq_chequetrans, received and issued, stored
// under its module (apprecord), kind (doctype) and number. Runs inside the caller's
// transaction.
#include "core/Decimal.h"
#include "postings/PostingSource.h"

#include <QDate>
#include <QString>
#include <QVector>

class Connection;

namespace postings {

enum class ChequeDirection { Received, Issued };  // inout "I" or "O"

struct ChequeRow {
    ChequeDirection direction = ChequeDirection::Received;
    QDate docdate;
    QString personid;
    QString bankBook;  // acc_id: own bank book of an issued cheque
    QString accType;
    QString bankid;
    QString bankBranchid;
    QString chqno;
    QDate chqdate;
    QString chqstatus = QStringLiteral("W");  // "W" in hand, "P" cleared, "R" returned
    Decimal amount;
    Decimal remain;
    Decimal payment;
    QString description;
    QString paydesc;
    QString depositchq = QStringLiteral("N");
    QString status = QStringLiteral("N");  // "N" new cheque, "R" remainder of one
    QString emprec;
    friend bool operator==(const ChequeRow&, const ChequeRow&) = default;
};

class ChequeWriter {
public:
    explicit ChequeWriter(Connection& conn) : m_conn(conn) {}
    // Replaces every cheque of the source by these (numbered 1, 2, 3 ... as rowitem), each
    // stored row changed in place.
    void write(const PostingSource& source, const QVector<ChequeRow>& rows, Earlier earlier = Earlier::Replace);
    // Changes the source's cheque of row `rowitem` in place, moved to the number `docno`,
    // and gives it a new version (docversion, the save's stamp, as every row written takes):
    // a workstation waiting on the row finds it changed, never gone. Gives back whether the
    // row was there.
    bool change(const PostingSource& source, int rowitem, const QString& docno, const ChequeRow& row);
    // With `joined`, its texts of each row read in the same statement into `texts`, a list a row.
    QVector<ChequeRow> find(const PostingSource& source, const JoinedTexts& joined = {},
                            QVector<QStringList>* texts = nullptr);
    // The number and bank of the source's cheques of the direction, as a query of a statement
    // of several.
    SqlPart numbersPart(const PostingSource& source, ChequeDirection direction) const;
    void remove(const PostingSource& source);
    // The same as parts of one statement (removeDocumentPostings).
    QVector<SqlPart> removalParts(const PostingSource& source) const;
    // Only the source's received or issued cheques.
    void remove(const PostingSource& source, ChequeDirection direction);

private:
    Connection& m_conn;
};

}  // namespace postings
