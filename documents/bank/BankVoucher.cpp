#include "documents/bank/BankVoucher.h"

postings::Account BankVoucherBuilder::bookAccount(const QString& code) {
    const QString c = code.trimmed();
    auto it = m_books.constFind(c);
    if (it == m_books.constEnd()) it = m_books.insert(c, postings::bankBookAccount(m_conn, c));
    return *it;
}

std::optional<postings::ProposedVoucher> BankVoucherBuilder::propose(const BankDocument& doc) {
    const QString& id = doc.row().patternId;
    auto found = m_patterns.constFind(id);
    if (found == m_patterns.constEnd()) found = m_patterns.insert(id, postings::loadVoucherPattern(m_conn, id));
    const std::optional<postings::StoredPattern>& pattern = *found;
    if (!pattern) return std::nullopt;
    postings::ProposedVoucher v{pattern->bookid, pattern->branchid, pattern->description, {}};
    const postings::PatternLayout* layout = postings::patternLayout(id);
    if (!layout) return v;
    const int rows = int(pattern->rows.size());
    using postings::AccountFrom;
    const postings::Account book =
        postings::layoutUses(*layout, rows, AccountFrom::BankBook) ? bookAccount(doc.bookId) : postings::Account{};
    const postings::Account other = postings::layoutUses(*layout, rows, AccountFrom::OtherBankBook)
                                        ? bookAccount(doc.otherBookId)
                                        : postings::Account{};
    v.lines = postings::fillPattern(*layout, pattern->rows, doc.amounts(), postings::Account{}, book, other);
    return v;
}

void BankVoucherBuilder::know(const QString& patternId, const std::optional<postings::StoredPattern>& pattern) {
    m_patterns.insert(patternId, pattern);
}

void BankVoucherBuilder::know(const QString& bookCode, const postings::Account& account) {
    m_books.insert(bookCode.trimmed(), account);
}

void BankVoucherBuilder::forget() {
    m_patterns.clear();
    m_books.clear();
}

BankVoucherSource::BankVoucherSource(Connection& conn, std::function<BankDocument()> document)
    : m_document(std::move(document)), m_builder(conn) {}

VoucherHeading BankVoucherSource::heading() const {
    const BankDocument d = m_document();
    VoucherHeading h;
    h.formName = d.row().windowName;
    h.docno = d.docno;
    h.docdate = d.docdate;
    h.description = d.description;
    return h;
}

postings::PostingSource BankVoucherSource::postingSource() const { return m_document().postingSource(); }

std::optional<postings::ProposedVoucher> BankVoucherSource::proposeVoucher() { return m_builder.propose(m_document()); }

void BankVoucherSource::forgetAccounts() { m_builder.forget(); }
