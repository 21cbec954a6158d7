#pragma once
// What the ledger page asks of the document it shows, whatever its family: the fields its
// voucher and the voucher's print take from the document as the form holds it, where its
// postings belong, and the proposal of its voucher from that value.
#include "core/Decimal.h"
#include "documents/DocumentLines.h"
#include "postings/PatternProposer.h"
#include "postings/PostingSource.h"
#include "postings/VoucherPattern.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// What a cash document paid, for the voucher's print.
struct VoucherPayments {
    Decimal cash;
    Decimal transfer;
    QString transferBookId;
    bool receivedCheques = true;  // the cheques are lines of the received cheque descriptor, else the issued
    DocumentLines cheques;
};

// The document's fields as its voucher shows and prints them.
struct VoucherHeading {
    QString formName;  // the document form's name, e.g. "frm_Sal_Salecash"
    QString docno;
    QDate docdate;
    QString description;
    QString taxno;
    std::optional<VoucherPayments> payments;  // a cash document's
};

class VoucherSource {
public:
    virtual ~VoucherSource() = default;

    virtual VoucherHeading heading() const = 0;
    // Where the document's postings belong, under the number the form holds.
    virtual postings::PostingSource postingSource() const = 0;
    // The proposal of the document's voucher from its value; none when its pattern is not
    // on file or has no rows. Throws SvError on a failed read.
    virtual std::optional<postings::ProposedVoucher> proposeVoucher() = 0;
    // Forgets the accounts the proposals have read, so that the next one reads afresh.
    virtual void forgetAccounts() = 0;
};

// The ledger page's source for a document of any family: each question reads the document
// as its form holds it at that moment. The family gives, beside its value, two functions
// found by its type: `voucherHeading(const Document&)` and `proposedVoucher(Proposer&,
// const Document&)`; the proposer (the patterns' one, or a family's own over it) keeps
// what it read until the refresh. A family whose proposer follows one line's edit gives
// `proposedVoucher(Proposer&, const Document&, int editedRow)` too, used when the form
// tells the line.
template <class Document, class Proposer = postings::PatternProposer>
class DocumentVoucherSource : public VoucherSource {
public:
    // `formName`: the form's window name for the voucher's print; empty: the kind's own.
    // `editedLine`: the one line (from 0) of the document changed alone since it was last
    // asked, -1 when not known (LineEditor::takeEditedLine); asked once a proposal.
    DocumentVoucherSource(Connection& conn, std::function<Document()> document, QString formName = QString(),
                          std::function<int()> editedLine = {})
        : m_document(std::move(document)),
          m_editedLine(std::move(editedLine)),
          m_proposer(conn),
          m_formName(std::move(formName)) {}

    VoucherHeading heading() const override {
        VoucherHeading h = voucherHeading(m_document());
        if (!m_formName.isEmpty()) h.formName = m_formName;
        return h;
    }
    postings::PostingSource postingSource() const override { return m_document().postingSource(); }
    std::optional<postings::ProposedVoucher> proposeVoucher() override {
        const Document d = m_document();
        const int row = m_editedLine ? m_editedLine() : -1;
        if constexpr (requires { proposedVoucher(m_proposer, d, row); }) {
            if (row >= 0) return proposedVoucher(m_proposer, d, row);
        }
        return proposedVoucher(m_proposer, d);
    }
    void forgetAccounts() override { m_proposer.forget(); }

private:
    std::function<Document()> m_document;
    std::function<int()> m_editedLine;
    Proposer m_proposer;
    QString m_formName;
};
