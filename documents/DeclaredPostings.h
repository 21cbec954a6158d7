#pragma once
// The postings a document declares: its source (module, kind, number, book) and, for
// each writer it uses, the rows derived from its value. One call writes them all inside
// the save's transaction; one call removes every kind on delete.
#include "core/SvError.h"
#include "postings/ChequeWriter.h"
#include "postings/DebtRowWriter.h"
#include "postings/DocumentPostings.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/StockMovementWriter.h"
#include "postings/TaxRowWriter.h"
#include "postings/TransferWriter.h"

#include <optional>

class Connection;

// The rows of one writer; a writer not used is neither written nor removed.
template <class Rows>
struct UsedPosting {
    bool used = false;
    Rows rows{};
    void set(Rows r) {
        used = true;
        rows = std::move(r);
    }
};

// The writers a document may use.
enum class PostingKind { Transfers, Cheques, TaxRows, StagedVoucher, StockMovement, DebtRow };

// A writer's failure, with the kind whose rows failed.
class PostingWriteError : public SvError {
public:
    PostingWriteError(const SvError& e, PostingKind kind)
        : SvError(e.number(), e.description(), e.source()), m_kind(kind) {}
    PostingKind kind() const { return m_kind; }

private:
    PostingKind m_kind;
};

struct DeclaredPostings {
    postings::PostingSource source;
    UsedPosting<QVector<postings::TransferRow>> transfers;
    UsedPosting<QVector<postings::ChequeRow>> cheques;
    UsedPosting<QVector<postings::TaxRow>> taxRows;
    UsedPosting<std::optional<postings::StagedVoucher>> stagedVoucher;
    UsedPosting<std::optional<postings::StockMovement>> stockMovement;
    // The receivable or payable record: its table is named by party and record even when
    // the document holds none.
    UsedPosting<std::optional<postings::DebtRow>> debtRow;
    Side debtParty = Side::Sales;
    postings::DebtRecord debtRecord = postings::DebtRecord::Creation;
    // Whether the source may hold rows already: None (a new document whose source the
    // save found holding no rows) writes rows without removing any first, and removes no
    // staged voucher where it stages none; another writer used with no rows still removes
    // the source's.
    postings::Earlier earlier = postings::Earlier::Replace;

    // The writers used, as the removal names them.
    postings::PostingKinds kinds() const;
};

// Writes every posting declared, replacing the source's rows of each writer used. When
// the document was stored under another source (`before`, its number or book changed),
// that source's rows of every kind used are removed first. Inside the caller's transaction;
// a writer's failure is thrown as PostingWriteError.
void writeDeclaredPostings(Connection& conn, const DeclaredPostings& postings,
                           const std::optional<postings::PostingSource>& before = std::nullopt);
// Removes the source's rows of every kind the document uses (the delete's half).
void removeDeclaredPostings(Connection& conn, const DeclaredPostings& postings);
// The same followed by the document's own removals, in one statement where the engine
// allows (postings::removeDocumentPostings).
void removeDeclaredPostings(Connection& conn, const DeclaredPostings& postings, const QVector<postings::SqlPart>& then);
