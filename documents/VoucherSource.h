#pragma once
// What the ledger page asks of the document it shows, whatever its family: the fields its
// voucher and the voucher's print take from the document as the form holds it, where its
// postings belong, and the proposal of its voucher from that value.
#include "core/Decimal.h"
#include "documents/DocumentLines.h"
#include "documents/FollowedDocument.h"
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
// reads its document a line at a time and one line alone was edited.
template <class Document, class Proposer = postings::PatternProposer>
class DocumentVoucherSource : public VoucherSource {
public:
    // `formName`: the form's window name for the voucher's print; empty: the kind's own.
    DocumentVoucherSource(Connection& conn, std::function<Document()> document, QString formName = QString())
        : m_document(std::move(document)), m_proposer(conn), m_formName(std::move(formName)) {}
    // A form that reads its document's lines apart (DocumentOfLines): a proposal after one
    // line's edit reads that line and the header (FollowedDocument), the heading and the
    // posting source the header alone.
    DocumentVoucherSource(Connection& conn, DocumentReads<Document> reads, QString formName = QString())
        : m_followed(std::in_place, std::move(reads)), m_proposer(conn), m_formName(std::move(formName)) {}

    VoucherHeading heading() const override {
        VoucherHeading h = voucherHeading(header());
        if (!m_formName.isEmpty()) h.formName = m_formName;
        return h;
    }
    postings::PostingSource postingSource() const override { return header().postingSource(); }
    std::optional<postings::ProposedVoucher> proposeVoucher() override {
        if constexpr (DocumentOfLines<Document>) {
            if (m_followed) {
                const auto [d, row] = m_followed->read();
                if constexpr (requires { proposedVoucher(m_proposer, d, row); }) {
                    if (row >= 0) return proposedVoucher(m_proposer, d, row);
                }
                return proposedVoucher(m_proposer, d);
            }
        }
        return proposedVoucher(m_proposer, m_document());
    }
    void forgetAccounts() override {
        m_proposer.forget();
        if (m_followed) m_followed->forget();
    }

private:
    Document header() const { return m_followed ? m_followed->header() : m_document(); }

    std::function<Document()> m_document;
    std::optional<FollowedDocument<Document>> m_followed;
    Proposer m_proposer;
    QString m_formName;
};
