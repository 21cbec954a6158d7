#pragma once
// The bank transfers a document records in tb_Sys_TransferMoney, stored under its
// module (apprecord), kind (doctype) and number (docno_ref). Runs inside the caller's
// transaction.
#include "core/Decimal.h"
#include "postings/PostingSource.h"

#include <QDate>
#include <QString>
#include <QVector>

class Connection;

namespace postings {

enum class MoneyFlow { In, Out };  // flagstatus "+" or "-"

struct TransferRow {
    QDate docdate;
    QString bankBook;  // acc_bookid
    Decimal amount;
    Decimal fee;  // amount_Cenvention
    MoneyFlow flow = MoneyFlow::In;
    bool feeCharged = false;  // feeeffact "Y": the fee is charged to the bank book
    friend bool operator==(const TransferRow&, const TransferRow&) = default;
};

class TransferWriter {
public:
    explicit TransferWriter(Connection& conn) : m_conn(conn) {}
    // Replaces every transfer of the source by these (numbered 1, 2, 3 ... as rowitem).
    void write(const PostingSource& source, const QVector<TransferRow>& rows, Earlier earlier = Earlier::Replace);
    // With `joined`, its texts of each row read in the same statement into `texts`, a list a row.
    QVector<TransferRow> find(const PostingSource& source, const JoinedTexts& joined = {},
                              QVector<QStringList>* texts = nullptr);
    void remove(const PostingSource& source);
    // The same as parts of one statement (removeDocumentPostings).
    QVector<SqlPart> removalParts(const PostingSource& source) const;

private:
    Connection& m_conn;
};

}  // namespace postings
