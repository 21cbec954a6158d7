#pragma once
// A bank document (one of the kinds of BankKinds.h) as a value: one row with its bank
// book or books and its amounts, and the voucher it stages for the ledger. No balance is
// stored: the bank views read the rows.
//
// The store saves and deletes in the caller's one transaction: the stored row locked
// first (a row gone meanwhile, a posted voucher or a locked period refuses), the number
// taken by compare-and-set, the row written and the voucher staged under the document's
// source (module "CHQ", the kind's code, the number), so that a failure anywhere leaves
// nothing written.
#include "core/Decimal.h"
#include "documents/DocumentFault.h"
#include "documents/LedgerEntry.h"
#include "documents/bank/BankKinds.h"
#include "numbering/DocumentNumbering.h"
#include "postings/PostingSource.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/VoucherPattern.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

struct BankDocument {
    BankKind kind = BankKind::Deposit;

    QString docno;
    QDate docdate;        // null: none (refused)
    QString bookId;       // acc_id; a transfer's receiving book (acc_id_in)
    QString otherBookId;  // a transfer's paying book (acc_id_out)
    Decimal amount;
    Decimal withholding;  // amountpsd: tax withheld, part of the amount (income and charge)
    Decimal accountFee;   // fee_account: charged to the paying book (transfer)
    Decimal cashFee;      // fee_cash: paid in cash (transfer)
    QString chqno;        // a transfer's cheque number
    QString description;
    // Posts, kept by hand, and the voucher as the ledger page holds it; a stored
    // document's is read with it.
    LedgerEntry ledger;
    QString emprec;  // who saved it
    // The row's version as read; a save finding another is refused. None on a value never read.
    std::optional<qint64> version;

    const BankKindRow& row() const { return bankKind(kind); }
    // Where its postings belong: module "CHQ", the kind's code and the number, every book.
    postings::PostingSource postingSource() const;
    // The amounts its voucher pattern reads.
    postings::DocumentAmounts amounts() const;
};

extern const QString kBankPostedEdit;
extern const QString kBankPostedDelete;
extern const QString kBankLockedPeriod;

// The rules the document breaks, first one first, as the save asks them: the date (none,
// outside the accounting periods, in a locked period), the number (unless the series
// gives it), the bank book or books (blank after trimming, the same on both sides
// whatever the letter case, not on file), then the amounts (below zero, a transfer of 0,
// fees together above the transfer; the tax withheld above the amount).
// `numberFromSeries`: a new document whose series numbers it. A check that cannot run
// throws (SvError).
std::optional<DocumentFault> checkBankDocument(Connection& conn, const BankDocument& doc,
                                               bool numberFromSeries = false);

class BankDocumentStore {
public:
    explicit BankDocumentStore(Connection& conn) : m_conn(conn) {}

    // The kind's stored document with the number (compared without regard to case); none
    // when there is none; with the row's version, so that saving the value later refuses when
    // another workstation saved the row meanwhile. Throws SvError on failure.
    std::optional<BankDocument> load(BankKind kind, const QString& docno);

    // The kind's series over its table: a number is taken when any row of the table has
    // it, whatever its flag (deposits and withdrawals share one number space).
    NumberSource numberSource(BankKind kind);

    // Inside the caller's transaction. `storedNumber` is empty for a new document;
    // `proposed` the number the series proposed. The voucher staged is the ledger entry when
    // it was typed or is kept by hand, else the pattern's proposal. Throws DocumentFault,
    // NumberRefused.
    TakenNumber save(const BankDocument& doc, const QString& storedNumber, const QString& proposed = QString());
    // Inside the caller's transaction: refuses a document whose voucher is posted or whose
    // period is locked, then removes its staged voucher and its row. A row gone already, or
    // holding another version than `shown` (the version the workstation showed), is refused.
    void remove(BankKind kind, const QString& docno, std::optional<qint64> shown);

private:
    // With `lock`, the row locked, with whether its date lies in a locked period and whether
    // the journal holds its voucher as posted (its copies locked too), in one statement.
    struct Frozen {
        bool inLockedPeriod = false;
        bool posted = false;
    };
    std::optional<BankDocument> read(BankKind kind, const QString& docno, Frozen* lock = nullptr);
    class Saving;

    Connection& m_conn;
};
