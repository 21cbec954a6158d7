#pragma once
// The voucher a trading document (one of the eight kinds) proposes for the ledger, built
// from its value: the kind's voucher pattern for the product type, the header amounts and
// payments, the person's account, the bank book of the transfer and the lines summed per
// product account. Which amount fills which pattern row is the pattern's rule table
// (postings/VoucherPattern); this reads the accounts the rows need and hands the amounts
// over. Sums are exact: each line counts with its four places.
//
// The voucher staged for a stored document is found by its source (module, kind and
// number), never by the number alone.
#include "core/Decimal.h"
#include "documents/TradingDocument.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/VoucherPattern.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class Connection;

// The amounts a pattern takes from the document: header totals and payments, the lines'
// total, and the lines net of their VAT shares (when the prices include VAT) on their
// products' accounts. The product accounts come from `productAccount`.
postings::DocumentAmounts tradingVoucherAmounts(
    const TradingDocument& doc, const std::function<postings::Account(const QString& productCode)>& productAccount);

// Builds the proposals of one open document. The accounts it reads (pattern, person, bank
// book, products) are kept, so that a rebuild after an edit reads only what it has not
// read yet; forget() drops them (the ledger tab's refresh).
class TradingVoucherBuilder {
public:
    explicit TradingVoucherBuilder(Connection& conn) : m_conn(conn) {}

    // The proposal of the document's pattern; nullopt when the pattern is not on file or
    // has no rows. Throws SvError on a failed read.
    std::optional<postings::ProposedVoucher> propose(const TradingDocument& doc);
    void forget();

private:
    // A product's purchase (debit) and sales (credit) accounts.
    const std::pair<postings::Account, postings::Account>& product(const QString& code);
    Connection& m_conn;
    QHash<QString, std::optional<postings::StoredPattern>> m_patterns;
    QHash<QString, postings::Account> m_persons;  // by side letter and code
    QHash<QString, postings::Account> m_bankBooks;
    QHash<QString, std::pair<postings::Account, postings::Account>> m_products;  // by upper-cased code
};

// The proposal, every account read afresh.
std::optional<postings::ProposedVoucher> proposedVoucher(Connection& conn, const TradingDocument& doc);

// Where the document's postings belong: its module ("SAL" or "PUR"), its kind's code and
// its number, in every book.
postings::PostingSource tradingPostingSource(const TradingDocument& doc);

// The voucher staged for the stored document (the first when its source has several);
// nullopt when none is.
std::optional<postings::StagedVoucher> stagedTradingVoucher(Connection& conn, const TradingDocument& doc);
