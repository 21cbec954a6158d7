#pragma once
// The removal of every kind of posting a document leaves, in one call: a document's
// delete names what its kind posts, and each writer removes its own rows by the source.
// Runs inside the caller's transaction.
#include "postings/DebtRowWriter.h"
#include "postings/PostingSource.h"

#include <optional>

class Connection;

namespace postings {

struct PostingKinds {
    bool stockMovement = false;
    bool stagedVoucher = false;
    bool taxRows = false;
    bool cheques = false;
    bool transfers = false;
    std::optional<Side> debtParty;  // with debtRecord: the receivable or payable record
    DebtRecord debtRecord = DebtRecord::Creation;
};

void removeDocumentPostings(Connection& conn, const PostingSource& source, const PostingKinds& kinds);
// The same followed by the document's own removals `then` (the last one the main statement,
// the others its WITH queries): on PostgreSQL in one statement when the kinds are staged
// vouchers, tax rows, cheques and transfers only, else one after the other.
void removeDocumentPostings(Connection& conn, const PostingSource& source, const PostingKinds& kinds,
                            const QVector<SqlPart>& then);

}  // namespace postings
