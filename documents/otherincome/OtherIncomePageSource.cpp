#include "documents/otherincome/OtherIncomePageSource.h"

#include "core/SvError.h"

OtherIncomeVoucherSource::OtherIncomeVoucherSource(Connection& conn, std::function<OtherIncomeExpense()> document)
    : m_conn(conn), m_document(std::move(document)) {}

VoucherHeading OtherIncomeVoucherSource::heading() const {
    const OtherIncomeExpense d = m_document();
    VoucherHeading h;
    h.formName = d.row().windowName;
    h.docno = d.docno;
    h.docdate = d.docdate;
    h.description = d.description;
    h.taxno = d.taxno;
    return h;
}

postings::PostingSource OtherIncomeVoucherSource::postingSource() const { return m_document().postingSource(); }

std::optional<postings::ProposedVoucher> OtherIncomeVoucherSource::proposeVoucher() {
    const OtherIncomeExpense d = m_document();
    postings::DocumentAmounts amounts;
    try {
        amounts = d.templateAmounts();
    } catch (const SvError&) {
        return std::nullopt;
    }
    return postings::proposeFromTemplate(m_conn, d.tempid.trimmed(), amounts);
}
