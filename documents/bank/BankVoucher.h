#pragma once
// The voucher a bank document proposes from its kind's pattern, and the document behind
// the shared ledger page.
#include "documents/VoucherSource.h"
#include "documents/bank/BankDocument.h"

#include <QHash>

#include <functional>

class Connection;

// Proposes the document's voucher; keeps the pattern and the bank books' accounts read
// until forget().
class BankVoucherBuilder {
public:
    explicit BankVoucherBuilder(Connection& conn) : m_conn(conn) {}
    // None when the kind's pattern is not on file or has no rows. Throws SvError.
    std::optional<postings::ProposedVoucher> propose(const BankDocument& doc);
    void forget();
    // What the store read beforehand in its own look-up: the pattern and a book's account.
    void know(const QString& patternId, const std::optional<postings::StoredPattern>& pattern);
    void know(const QString& bookCode, const postings::Account& account);

private:
    postings::Account bookAccount(const QString& code);

    Connection& m_conn;
    QHash<QString, std::optional<postings::StoredPattern>> m_patterns;
    QHash<QString, postings::Account> m_books;
};

class BankVoucherSource : public VoucherSource {
public:
    BankVoucherSource(Connection& conn, std::function<BankDocument()> document);

    VoucherHeading heading() const override;
    postings::PostingSource postingSource() const override;
    std::optional<postings::ProposedVoucher> proposeVoucher() override;
    void forgetAccounts() override;

private:
    std::function<BankDocument()> m_document;
    BankVoucherBuilder m_builder;
};
