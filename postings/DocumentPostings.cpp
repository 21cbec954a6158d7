#include "postings/DocumentPostings.h"

#include "postings/ChequeWriter.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/StockMovementWriter.h"
#include "postings/TaxRowWriter.h"
#include "postings/TransferWriter.h"

namespace postings {

void removeDocumentPostings(Connection& conn, const PostingSource& source, const PostingKinds& kinds) {
    if (kinds.debtParty) DebtRowWriter(conn).remove(source, *kinds.debtParty, kinds.debtRecord);
    if (kinds.cheques) ChequeWriter(conn).remove(source);
    if (kinds.stagedVoucher) StagedVoucherWriter(conn).remove(source);
    if (kinds.transfers) TransferWriter(conn).remove(source);
    if (kinds.taxRows) TaxRowWriter(conn).remove(source);
    if (kinds.stockMovement) StockMovementWriter(conn).remove(source);
}

}  // namespace postings
