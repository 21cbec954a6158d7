#pragma once
// Whether a stored document is frozen (posted to the ledger, or otherwise no longer to be
// changed), asked once per save or delete inside its transaction, on the header row read
// locked before anything is written: no other workstation can post it between the
// answer and the writes, and a save never reads its own write.
#include "postings/PostingSource.h"
#include "postings/StagedVoucherWriter.h"
#include "rules/DocumentRules.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Connection;

struct FrozenHeader {
    QString table;
    QStringList keyColumns;
    QString frozenColumn;  // a flag column: any value but 0 (or NULL) freezes the document
};

// Inside the caller's transaction (std::logic_error otherwise): locks the header row of
// the key and tells whether it is frozen; a row that is gone is not.
bool lockedHeaderFrozen(Connection& conn, const FrozenHeader& header, const QVariantList& key);

// Whether the journal holds the voucher staged under the source as posted. Inside a
// transaction the journal rows are locked, so no posting run meets the save or delete.
// Throws SvError when the journal cannot be read.
bool sourceVoucherPosted(Connection& conn, const postings::PostingSource& source);
// The same among other look-ups: the journal rows are locked by a WITH query of `ask`, and
// the part counts the posted ones (more than 0: posted). Once per look-ups.
int askSourceVoucherPosted(Connection& conn, rules::LookUps& ask, const postings::PostingSource& source);
// The same with the read that locks the stored row, in one statement: `lockedRead` ("SELECT
// ... FOR UPDATE") and its `params` become a statement giving the read's columns and, last,
// the count of the posted copies; params takes the copies' values. The copies are locked
// after the row, as when asked one after the other, and only when the row is found.
QString readWithSourceVoucherPosted(Connection& conn, const QString& lockedRead, QVariantList& params,
                                    const postings::PostingSource& source);

// The voucher staged under the source (the first when it has several, in any book when
// the source names none); none when nothing is staged. Throws SvError.
std::optional<postings::StagedVoucher> stagedVoucherOf(Connection& conn, const postings::PostingSource& source);
