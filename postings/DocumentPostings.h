#pragma once
// The removal of every kind of posting a document leaves, in one call: a document's
// delete names what its kind posts, and each writer removes its own rows by the source.
// Runs inside the caller's transaction.
#include "postings/DebtRowWriter.h"
#include "postings/PostingSource.h"

#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class QSqlQuery;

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
// the others its WITH queries): on PostgreSQL in one statement, the debt record's removal
// among them, else one after the other.
void removeDocumentPostings(Connection& conn, const PostingSource& source, const PostingKinds& kinds,
                            const QVector<SqlPart>& then);

// The header row a document's delete in one statement stands on.
struct LockedHeader {
    QString table;
    QStringList keyColumns;
    QVariantList key;
    QString frozenColumn;  // a flag column: any value but 0 (or NULL) freezes the document
    // A further condition the row must meet for these removals ("apprecord = ?"), or none.
    QString fits;
    QVariantList fitsParams;
};

enum class AtOnce {
    Removed,  // the document's rows are gone
    Frozen,   // refused on its locked row: nothing changed
    NotRun,   // nothing changed: delete it in a transaction of its own
};

// A read of one row or none sent inside a document's delete in one statement, read from
// the snapshot the statement began with (the removed rows still in it) once the rows are
// removed, so the delete and the read it is followed by cost one round trip.
struct ReadAlong {
    QString sql;  // a SELECT of at most one row; empty: none
    QVariantList params;
    // Given the answer positioned on its row and the column the read's own columns begin at,
    // when the read found a row.
    std::function<void(const QSqlQuery& row, int firstColumn)> take;
    bool answered = false;  // set when the rows were removed and the read was answered
};

// A document's delete as one statement, its own transaction, on PostgreSQL outside any
// transaction: the header row is locked first, and the kinds' removals and the document's
// own (`own`, the header's among them) run only when the locked row is the row the
// statement's snapshot holds, not frozen and fitting. It answers NotRun having sent nothing
// on another engine, inside a transaction or for kinds that are not removed in one
// statement, and having changed nothing when the row is gone, does not fit, or was
// changed by a transaction that committed after the statement began (the delete in a
// transaction then reads what that one wrote). Sound as long as every writer of the rows
// a document owns changes its header row in the same transaction, as the saves do.
// While a wait notice is set it waits for a lock as a transaction begun then would
// (Connection::OwnWait): a moment first, failing as the moment's DbLockTimeout, then the rest.
// `along`, when given, is answered with Removed.
AtOnce removeDocumentAtOnce(Connection& conn, const LockedHeader& header, const PostingSource& source,
                            const PostingKinds& kinds, const QVector<SqlPart>& own, ReadAlong* along = nullptr);

}  // namespace postings
