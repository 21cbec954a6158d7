#pragma once
// The voucher a posting document carries in its value, as its ledger page shows and edits
// it: whether the document posts, whether its voucher is kept by hand ("E"), whether it was
// typed since it was last built, and the voucher's book, branch, number, description and
// rows. A stored document's entry is read with the document and holds its staged voucher.
//
// One rule chooses what a save stages (stagedFrom), one check judges an entry
// (ledgerEntryFault), one wrapper checks the voucher a save stages (checkedVoucher, the
// family's texts as data), and the messages are one set for every family.
#include "documents/DocumentFault.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/VoucherLine.h"

#include <QString>
#include <QVector>

#include <optional>

class Connection;

struct LedgerEntry {
    bool post = true;     // a voucher is staged for the document
    bool edit = false;    // the voucher is kept by hand ("E")
    bool edited = false;  // typed on the ledger page since it was last built
    QString book;
    QString branch;
    QString docno;
    QString description;
    postings::VoucherLines lines;
    // The entry holds the voucher read with the stored document.
    bool stored = false;
    // The voucher's description is kept as typed: a later proposal does not replace it.
    bool fixDescription = false;

    // An entry of a document that does not post.
    static LedgerEntry unposted() {
        LedgerEntry e;
        e.post = false;
        return e;
    }

    // The entry as a voucher to stage: the rows without an amount left out.
    postings::StagedVoucher voucher() const;
    // The staged voucher read with a stored document; none: an entry that holds nothing.
    void setStored(const std::optional<postings::StagedVoucher>& staged);
};

// Reads into the entry the voucher staged under the source (the stored document's); the
// entry's number is the document's while none is staged. Throws SvError.
void readStoredEntry(Connection& conn, LedgerEntry& entry, const postings::PostingSource& source);

// A stored document as its form shows it: read by its store's load, then its entry (the
// two reads of its show; the store's load alone reads the row).
template <class Document>
std::optional<Document> withStoredEntry(Connection& conn, std::optional<Document> doc) {
    if (doc) readStoredEntry(conn, doc->ledger, doc->postingSource());
    return doc;
}

// Where the voucher a save stages comes from.
enum class StagedFrom {
    Nothing,   // the document does not post
    Entry,     // the entry as typed: it was edited, or it is kept by hand
    Stored,    // the voucher staged before: the stored document is unchanged
    Proposal,  // the pattern's proposal from the document as it stands
};

// The rule: nothing when the document does not post; the typed entry when it was edited
// or is kept by hand; the stored voucher of an unchanged stored document; else the proposal.
StagedFrom stagedFrom(const LedgerEntry& entry, bool unchangedStored);

// The voucher a store is handed as typed: the entry when the rule takes it or the stored
// voucher (which the entry holds); none when the store is to propose (or stage nothing).
std::optional<postings::StagedVoucher> typedVoucher(const LedgerEntry& entry, bool unchangedStored = false);

// The rows of a voucher to stage: rows with neither an account nor an amount, and rows
// with an account and no amount, are left out (no line of 0 is ever staged).
postings::VoucherLines stagedRows(const postings::VoucherLines& rows);

extern const QString kVoucherUnbalanced;
extern const QString kVoucherAccountsIncomplete;
extern const QString kVoucherNegativeRow;  // %1: the row from 1
extern const QString kVoucherBothSides;    // %1: the row from 1

// What differs between the families in the check of an entry.
struct LedgerEntryRules {
    // Receipts, payments and the debt documents post their amounts on the sides the
    // pattern names, so a negative row is a mistake; trading, bank and cheque documents
    // let a return or a reversal post a negative amount on its side.
    bool negativeRowsRefused = false;
};

// The voucher's book and branch, with whether each is on file, for the check to judge.
struct LedgerEntryCodes {
    QString book;
    bool bookOnFile = false;
    QString branch;
    bool branchOnFile = false;
};

// The first fault of the rows to stage, on the ledger page: a negative row where the
// family refuses one, an unbalanced voucher (to the satang), with `codes` a book or a
// branch not given or not on file (fields "bookid" and "branchid"), a row with an amount
// and no account, a row with both a debit and a credit, an account not on file (`onFile`,
// one flag per row, empty: not asked). Rows are named from 1; only the imbalance is a warning.
std::optional<DocumentFault> ledgerEntryFault(const postings::VoucherLines& rows, const LedgerEntryRules& rules,
                                              const QVector<bool>& onFile = {},
                                              const std::optional<LedgerEntryCodes>& codes = std::nullopt);
// The voucher of a document of an amount that posts must state something: refused with
// kVoucherUnbalanced when it has no debit.
std::optional<DocumentFault> emptyVoucherFault(const postings::VoucherLines& staged);

// A family that refuses the voucher's book before its rows, with its own texts.
struct VoucherBookRefusal {
    QString missing;    // no book given
    QString notOnFile;  // %1: the book
    QString field;
    DocumentPage page = DocumentPage::None;
    bool warning = false;
};

// How a family checks the voucher a save stages.
struct VoucherCheck {
    LedgerEntryRules rules;
    // The book refused first (its branch not judged); none: the book and the branch are
    // judged with the rows.
    std::optional<VoucherBookRefusal> book;
    // Accounts not on the chart (and the proposer's "-") are refused.
    bool accounts = false;
    // A fault of the rows is told at the first row with an amount and no account, and as a
    // warning but for such a row.
    bool atFirstRowWithoutAccount = false;
    // Refused, as a warning, when no row is left to stage.
    std::optional<QString> noRows;
};

// What the save asked already; what is not known is asked in one look-up.
struct VoucherCodesKnown {
    std::optional<bool> book;
    std::optional<bool> branch;
    // Each row's account (trimmed) on the chart, in the voucher's order.
    std::optional<QVector<bool>> accounts = std::nullopt;
};

// The voucher to stage, checked as the family says: its book, its rows by ledgerEntryFault()
// (the accounts asked in the same look-up as the codes), then, for a document of an amount
// that posts, a voucher of nothing (emptyVoucherFault()). The book and the branch trimmed,
// the rows as stagedRows() leaves them. Throws DocumentFault, or SvError from the look-up.
postings::StagedVoucher checkedVoucher(Connection& conn, const postings::StagedVoucher& voucher,
                                       const VoucherCheck& check, bool amountPosts,
                                       const VoucherCodesKnown& known = {});
