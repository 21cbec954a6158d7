#pragma once
// A cheque-result document (a clearing or a return of cheques in hand, one of the kinds of
// ChequeResultKinds.h) as a value: the header, one line per cheque (its bank and number,
// the register's date and amount, the fee and the net by the kind's rule) and the voucher
// it stages for the ledger.
//
// The store saves and deletes in the caller's one transaction: the stored header locked
// first (a header gone meanwhile, a posted voucher or a locked period refuses), the
// number taken by compare-and-set among the documents of the kind, every line's cheque
// locked through ChequeStates in the kind's direction and found in hand (or held by this
// document), the old lines' cheques back in hand, then the header, the lines, the new
// states and the voucher under (module "CHQ", the kind's type, the number).
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "core/SqlCondition.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"
#include "documents/LedgerEntry.h"
#include "documents/VoucherSource.h"
#include "documents/cheques/ChequeLines.h"
#include "documents/cheques/ChequeResultKinds.h"
#include "numbering/DocumentNumbering.h"
#include "postings/PostingSource.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/VoucherPattern.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class Connection;

struct ChequeResultLine {
    QString chqno;
    QString bankid;
    QString branchName;  // shown only
    QString personName;  // shown only
    QDate chqdate;       // null: none
    Decimal amount;
    Decimal fee;
    friend bool operator==(const ChequeResultLine&, const ChequeResultLine&) = default;
};

struct ChequeResultDocument {
    ChequeResultDocKind kind = ChequeResultDocKind::ReceivedCleared;

    QString docno;
    QDate docdate;   // null: none (refused)
    QString bookId;  // acc_id
    QString description;
    QVector<ChequeResultLine> lines;  // lines without a cheque number are left out
    // Posts, kept by hand, and the voucher as the ledger page holds it; a stored
    // document's is read with it.
    LedgerEntry ledger;
    QString emprec;
    // The header's version as read; a save finding another is refused. None on a value
    // never read.
    std::optional<qint64> version;

    const ChequeResultKindRow& row() const { return chequeResultKind(kind); }
    // The sums of the lines with a cheque number; total is the sum of their nets.
    Decimal amount() const;
    Decimal fee() const;
    Decimal total() const;
    Decimal net(const ChequeResultLine& line) const { return row().net(line.amount, line.fee); }
    // Module "CHQ", the kind's type and the number, every book.
    postings::PostingSource postingSource() const;
};

extern const QString kResultPostedEdit;
extern const QString kResultPostedDelete;
extern const QString kResultLockedPeriod;

// The lines as the cheque grid edits them: the cheque number typed, the fee typed where
// the kind has one, the rest from the register; amount, fee and net summed.
namespace resultline {
using enum chequelines::Column;
LineDescriptor descriptor(ChequeResultDocKind kind);
DocumentLine of(ChequeResultDocKind kind, const ChequeResultLine& line);
DocumentLines of(ChequeResultDocKind kind, const QVector<ChequeResultLine>& lines);
// Row for row, so that a fault's line is the grid's row.
QVector<ChequeResultLine> from(const DocumentLines& lines);
}  // namespace resultline

// The rules the header and lines break, first one first: the date (none, outside the
// accounting periods, in a locked period), the number (unless the series gives it), the
// bank book (blank, not on file), then per line with a cheque: twice in the document, a
// fee on a kind that takes none, a negative fee, a fee above its cheque (row = the line, from 1). A check that cannot
// run throws (SvError).
std::optional<DocumentFault> checkChequeResult(Connection& conn, const ChequeResultDocument& doc,
                                               bool numberFromSeries = false);

// The search of the cheques in hand a line of the kind may take (number and bank back),
// narrowed to the bank book where the kind's book narrows its cheques.
struct ChequeInHandSearch {
    CodeSearch search;
    SqlCondition where;
};
ChequeInHandSearch chequeResultInHandSearch(ChequeResultDocKind kind, const QString& bookId);

class ChequeResultStore {
public:
    explicit ChequeResultStore(Connection& conn) : m_conn(conn) {}

    // The kind's document with the number (any letter case), lines by rowitem, read at one
    // moment; none when there is none. Throws SvError.
    std::optional<ChequeResultDocument> load(ChequeResultDocKind kind, const QString& docno);
    // The kind's series; a number is taken when a document of the kind has it.
    NumberSource numberSource(ChequeResultDocKind kind);

    // Inside the caller's transaction. `storedNumber` is empty for a new document. The
    // voucher staged is the ledger entry when it was typed or is kept by hand, else the
    // pattern's proposal. Throws DocumentFault, NumberRefused.
    TakenNumber save(const ChequeResultDocument& doc, const QString& storedNumber, const QString& proposed = QString());
    // Inside the caller's transaction: refuses the document gone or holding another version
    // than `shown` (the version the workstation showed), a posted voucher or a locked period,
    // then puts the cheques back in hand and removes the voucher, the lines and the header.
    void remove(ChequeResultDocKind kind, const QString& docno, std::optional<qint64> shown);

    // The kind's cheques in hand (in its direction, introduced, state "W"; of the bank
    // book where the kind narrows to it), by cheque date, number and bank; fee 0.
    QVector<ChequeResultLine> inHand(ChequeResultDocKind kind, const InHandCriteria& criteria, const QString& bookId);
    // The cheques in hand with that number, one per bank, for the user to choose.
    QVector<ChequeResultLine> inHandByNumber(ChequeResultDocKind kind, const QString& chqno, const QString& bookId);

private:
    std::optional<ChequeResultDocument> read(ChequeResultDocKind kind, const QString& docno, bool lock);
    QVector<ChequeResultLine> readLines(const ChequeResultDocument& doc);
    QVector<ChequeResultLine> lockedLines(const ChequeResultDocument& doc, const ChequeResultDocument* was);
    void release(const ChequeResultDocument& stored);
    class Saving;

    Connection& m_conn;
};

// The patterns' proposer, with the accounts of the cheques' persons kept beside until
// forget().
class ChequeResultProposer : public postings::PatternProposer {
public:
    using PatternProposer::PatternProposer;
    // The person of the cheque's introducing row in the kind's direction, and its account.
    postings::Account chequePersonAccount(const ChequeResultDocument& doc, const ChequeResultLine& line);
    void forget();

private:
    QHash<QString, postings::Account> m_chequePersons;
};

VoucherHeading voucherHeading(const ChequeResultDocument& doc);
// The kind's pattern filled with the document's amounts; none when the pattern is not on
// file or has no rows. Throws SvError.
std::optional<postings::ProposedVoucher> proposedVoucher(ChequeResultProposer& proposer,
                                                         const ChequeResultDocument& doc);

// The voucher to stage, refused by ledgerEntryFault() under the kind's rules (its book,
// branch and accounts asked of the file), then when no row is left. Rows without an
// account are left out.
postings::StagedVoucher checkedChequeResultVoucher(Connection& conn, const postings::StagedVoucher& voucher,
                                                   const LedgerEntryRules& rules);

// The document behind the shared ledger page.
using ChequeResultVoucherSource = DocumentVoucherSource<ChequeResultDocument, ChequeResultProposer>;
