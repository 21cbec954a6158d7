#pragma once
// The receivable or payable record of a document: a row of tb_ar_createar,
// tb_ar_adjustar, tb_ap_createap or tb_ap_adjustap stored under the source's module
// (apprecord) and number, an adjustment also under its kind (doctype): a module's two
// kinds of adjustment may share a number. Runs inside the caller's transaction.
#include "core/Decimal.h"
#include "core/Side.h"
#include "postings/PostingSource.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>

class Connection;

namespace postings {

enum class DebtRecord { Creation, Adjustment };  // *_create* or *_adjust*

struct DebtRow {
    Side party = Side::Sales;
    DebtRecord record = DebtRecord::Creation;
    QDate docdate;
    QString sendno;     // creation records
    QString sendnoRef;  // adjustment records
    QString taxnoRef;   // adjustment records
    QString taxno;
    QDate taxdate;
    int taxMonth = 0;  // 0: the month of taxdate
    int taxYear = 0;   // 0: the year of taxdate
    QString personid;
    QString description;
    QDate duedate;
    int creditTerm = 0;
    int productType = 0;
    int taxType = 0;
    Decimal taxTypePercent;
    Decimal taxTypeValue;
    int vatType = 0;
    Decimal total;
    Decimal calvat;
    Decimal vatRate;
    Decimal discount;
    Decimal discountPercent;
    Decimal afterDiscount;
    Decimal baseVat;
    Decimal amountVat;
    QString docEffect = QStringLiteral("+");  // doc_effact: "+" raises the debt, "-" lowers it
    QString sysVoucher;                       // sys_vou: the debt's voucher pattern ("$AR01")
    bool postGl = false;
    bool editGl = false;
    QString emprec;
    // Whether the debt is still open (isopen), as the caller works it out: an expression whose
    // marks take `openValues` in their order; empty: the column's own default.
    QString open;
    QVariantList openValues;
    friend bool operator==(const DebtRow&, const DebtRow&) = default;
};

class DebtRowWriter {
public:
    explicit DebtRowWriter(Connection& conn) : m_conn(conn) {}
    // Replaces the source's record in the row's table: the stored row is updated in place (a row
    // other workstations lock is never deleted and inserted again), a new one inserted.
    void write(const PostingSource& source, const DebtRow& row, Earlier earlier = Earlier::Replace);
    std::optional<DebtRow> find(const PostingSource& source, Side party, DebtRecord record);
    void remove(const PostingSource& source, Side party, DebtRecord record);
    // The same as a part of one statement (removeDocumentPostings).
    SqlPart removalPart(const PostingSource& source, Side party, DebtRecord record) const;
    // The read that locks the source's record until the transaction ends, as a settlement
    // of it does before it reads what is open, named "debt_row" for a WITH query; no SQL
    // where the transaction holds every other writer off.
    SqlPart lockPart(const PostingSource& source, Side party, DebtRecord record);

private:
    Connection& m_conn;
};

}  // namespace postings
