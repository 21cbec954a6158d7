#include "documents/debts/DebtVoucherSource.h"

DebtVoucherSource::DebtVoucherSource(Connection& conn, std::function<DebtDocument()> document)
    : m_conn(conn), m_document(std::move(document)) {}

VoucherHeading DebtVoucherSource::heading() const {
    const DebtDocument d = m_document();
    VoucherHeading h;
    h.formName = d.row().windowName;
    h.docno = d.docno;
    h.docdate = d.docdate;
    h.description = d.description;
    h.taxno = d.taxno;
    return h;
}

postings::PostingSource DebtVoucherSource::postingSource() const { return m_document().postingSource(); }

std::optional<postings::ProposedVoucher> DebtVoucherSource::proposeVoucher() {
    return DebtDocumentStore(m_conn).proposeVoucher(m_document(), QString());
}
