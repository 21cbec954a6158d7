#include "documents/DeclaredPostings.h"

#include "db/Connection.h"
#include "opendebts/KeptOpenDebts.h"

using namespace postings;

PostingKinds DeclaredPostings::kinds() const {
    PostingKinds k;
    k.stockMovement = stockMovement.used;
    k.stagedVoucher = stagedVoucher.used;
    k.taxRows = taxRows.used;
    k.cheques = cheques.used;
    k.transfers = transfers.used;
    if (debtRow.used) k.debtParty = debtParty;
    k.debtRecord = debtRecord;
    return k;
}

namespace {

// Runs one writer's step; its failure names the writer. A conflict with another
// workstation's change and a tax invoice stored meanwhile keep their kinds, so that the
// window tells them as such (the other writers' rows are keyed by their source, whose
// number the header's key holds first).
template <class Step>
void written(PostingKind kind, Step step) {
    try {
        step();
    } catch (const DbConflict&) {
        throw;
    } catch (const DbDuplicateKey& e) {
        if (kind == PostingKind::TaxRows) throw;  // the save names the tax invoice
        throw PostingWriteError(e, kind);
    } catch (const SvError& e) {
        throw PostingWriteError(e, kind);
    } catch (const std::exception& e) {
        throw PostingWriteError(SvError(SvError::InvalidCall, QString::fromUtf8(e.what())), kind);
    }
}

}  // namespace

void writeDeclaredPostings(Connection& conn, const DeclaredPostings& p, const std::optional<PostingSource>& before) {
    requireSource(p.source);
    // Under the same number only the book may differ: each writer's own replacement then
    // removes what the earlier source held (a staged voucher's in every book).
    auto numbered = [](PostingSource s) {
        s.book = s.rowBook();
        return s;
    };
    if (before && !(numbered(*before) == numbered(p.source))) removeDocumentPostings(conn, *before, p.kinds());
    if (p.transfers.used)
        written(PostingKind::Transfers, [&] { TransferWriter(conn).write(p.source, p.transfers.rows, p.earlier); });
    if (p.cheques.used)
        written(PostingKind::Cheques, [&] { ChequeWriter(conn).write(p.source, p.cheques.rows, p.earlier); });
    if (p.taxRows.used)
        written(PostingKind::TaxRows, [&] { TaxRowWriter(conn).write(p.source, p.taxRows.rows, p.earlier); });
    if (p.stagedVoucher.used)
        written(PostingKind::StagedVoucher, [&] {
            // A source the save found holding no rows has no staged voucher, nor a journal
            // copy of one, to remove.
            if (p.stagedVoucher.rows)
                StagedVoucherWriter(conn).write(p.source, *p.stagedVoucher.rows, p.earlier);
            else if (p.earlier == Earlier::Replace)
                StagedVoucherWriter(conn).remove(p.source);
        });
    if (p.stockMovement.used)
        written(PostingKind::StockMovement, [&] {
            if (p.stockMovement.rows)
                StockMovementWriter(conn).write(p.source, *p.stockMovement.rows, p.earlier);
            else
                StockMovementWriter(conn).remove(p.source);
        });
    if (p.debtRow.used)
        written(PostingKind::DebtRow, [&] {
            if (p.debtRow.rows) {
                // Written with whether the debt is still open, from what its person's lines paid on it.
                DebtRow row = *p.debtRow.rows;
                const bool creation = p.debtRecord == DebtRecord::Creation;
                const Decimal total = row.afterDiscount + row.amountVat;
                const KeptOpenDebts::Flag open = KeptOpenDebts::flagOf(
                    conn.dialect(), p.debtParty,
                    {creation ? DebtClass::Creation : DebtClass::Adjustment, p.source.module,
                     creation ? QString() : p.source.kind, p.source.docno},
                    row.taxno, row.personid, row.docEffect.trimmed() == QLatin1String("-") ? -total : total);
                row.open = open.sql;
                row.openValues = open.values;
                DebtRowWriter(conn).write(p.source, row, p.earlier);
            } else
                DebtRowWriter(conn).remove(p.source, p.debtParty, p.debtRecord);
        });
}

void removeDeclaredPostings(Connection& conn, const DeclaredPostings& p) {
    removeDocumentPostings(conn, p.source, p.kinds());
}

void removeDeclaredPostings(Connection& conn, const DeclaredPostings& p, const QVector<SqlPart>& then) {
    removeDocumentPostings(conn, p.source, p.kinds(), then);
}
