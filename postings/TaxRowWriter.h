#pragma once
// The tax rows of a document in tb_vat_doctax, stored with the document's number as
// docno_ref and its module (apprecord) and kind (doctype). Runs inside the caller's
// transaction.
#include "core/Decimal.h"
#include "core/Side.h"
#include "postings/PostingSource.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

class Connection;

namespace postings {

struct TaxRow {
    QString taxno;
    QDate taxdate;
    QString effect = QStringLiteral("+");  // "+" or "-"
    QString personid;
    QString description;
    int productType = 0;
    int vatType = 0;
    int taxMonth = 0;  // 0: the month of taxdate
    int taxYear = 0;   // 0: the year of taxdate
    Decimal vatRate;
    Decimal amount;
    Decimal vat;
    Decimal total;
    Side side = Side::Sales;
    bool cancelled = false;
    QString emprec;
    friend bool operator==(const TaxRow&, const TaxRow&) = default;
};

class TaxRowWriter {
public:
    explicit TaxRowWriter(Connection& conn) : m_conn(conn) {}
    // Replaces the source's tax rows by these (numbered 1, 2, 3 ... as rowitem). A row
    // whose period follows its date (taxMonth and taxYear 0) and that comes back with the
    // number, person, status and tax date it had keeps the period stored.
    void write(const PostingSource& source, const QVector<TaxRow>& rows, Earlier earlier = Earlier::Replace);
    // With `joined`, its texts of each row read in the same statement into `texts`, a list a row.
    QVector<TaxRow> find(const PostingSource& source, const JoinedTexts& joined = {},
                         QVector<QStringList>* texts = nullptr);
    void remove(const PostingSource& source);
    // The same as parts of one statement (removeDocumentPostings).
    QVector<SqlPart> removalParts(const PostingSource& source) const;

private:
    struct StoredPeriod {
        QDate taxdate;
        int month = 0;
        int year = 0;
    };
    // Removes the source's rows; the filing periods they held, by number, person and status.
    QHash<QString, StoredPeriod> removeStored(const PostingSource& source);

    Connection& m_conn;
};

}  // namespace postings
