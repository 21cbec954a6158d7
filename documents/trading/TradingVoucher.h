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
#include "documents/LedgerEntry.h"
#include "documents/trading/TradingDocument.h"
#include "postings/PatternProposer.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/VoucherPattern.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <unordered_map>

class Connection;

// The products' ledger accounts of one side (purchase or sales), each product read once
// and kept; products on one account share its index.
class ProductAccounts {
public:
    ProductAccounts(Connection& conn, bool debit) : m_conn(conn), m_debit(debit) {}
    // The index in accounts() of the product's account, read when the code is new (a
    // product not on file, or without an account, has the empty account). Throws SvError.
    int indexOf(const QString& code);
    // Reads the accounts of the codes not yet read by one statement, however many they
    // are, so that indexOf() finds them kept. Throws SvError.
    void readAll(const QStringList& codes);
    const QVector<postings::Account>& accounts() const { return m_accounts; }

private:
    int keep(const QString& code, const postings::Account& account);

    Connection& m_conn;
    bool m_debit;
    // A plain hash over the code's characters: a line's look-up is the proposal's main cost.
    struct CodeHash {
        size_t operator()(const QString& code) const noexcept;
    };
    std::unordered_map<QString, int, CodeHash> m_byCode;
    QHash<QString, int> m_byAccount;
    QVector<postings::Account> m_accounts;
};

// The lines summed per product account and in all, kept from one proposal to the next:
// a line whose share is the one summed before (counted or not, the same product code and
// amount) keeps it; any other has its old share taken out and its new one put in, so that
// a line edit costs that line, not the document. The sums equal a full count.
class ProductLineSums {
public:
    explicit ProductLineSums(ProductAccounts& accounts) : m_accounts(accounts) {}
    // Brings the sums to the lines given. Throws SvError on a failed read.
    void follow(const DocumentLines& lines);
    // The same when the lines differ from those followed last only in the row's values:
    // that row alone is summed again. Lines of another count are all followed.
    void follow(const DocumentLines& lines, int editedRow);
    Decimal total() const { return m_total; }
    // The sums per account in account order, as tradingVoucherAmounts() gives them.
    const QVector<postings::DocumentAmounts::ProductAmount>& productLines();
    // The mark of the accounts productLines() gave last: the same while only their sums change.
    quint64 mark() const { return m_mark; }

private:
    struct Kept {
        int account = -1;  // -1: the line does not count
        QString code;
        QString name;  // the line's text as counted: the same text counts again
        Decimal amount;
    };
    bool holds(const Kept& k, const DocumentLine& line, QString& scratch) const;
    // The counted line's product code and text are the very texts kept.
    static bool keepsTexts(const Kept& k, const DocumentLine& line);
    Kept keep(const DocumentLine& line, QString& scratch);
    void add(const Kept& k, int sign);
    void resum(int row, const DocumentLine& line, QString& scratch);

    ProductAccounts& m_accounts;
    QVector<Kept> m_lines;
    QVector<Decimal> m_sums;  // by account index
    QVector<int> m_counted;   // lines on each account
    QVector<int> m_order;     // the accounts counted, in account order
    bool m_ordered = true;
    // The sums last given, in m_order, and the accounts whose sums changed since.
    QVector<postings::DocumentAmounts::ProductAmount> m_given;
    QVector<int> m_givenAt;  // by account index: its place in m_given
    QVector<int> m_moved;
    quint64 m_mark = 0;
    Decimal m_total;
};

// The amounts a pattern takes from the document: header totals and payments, the lines'
// total, and, when products are given, the lines net of their VAT shares (where the
// prices include the VAT) summed per product account, in account order.
postings::DocumentAmounts tradingVoucherAmounts(const TradingDocument& doc, ProductAccounts* products);

// Builds the proposals of one open document over the patterns' proposer, which keeps the
// pattern, person and bank book read; the products' accounts are kept beside, so that a
// rebuild after an edit reads only what it has not read yet; forget() drops them (the
// ledger tab's refresh).
class TradingVoucherBuilder : public postings::PatternProposer {
public:
    explicit TradingVoucherBuilder(Connection& conn) : PatternProposer(conn) {}
    using PatternProposer::propose;

    // The proposal of the document's pattern; nullopt when the pattern is not on file or
    // has no rows. Throws SvError on a failed read.
    std::optional<postings::ProposedVoucher> propose(const TradingDocument& doc);
    // The same after an edit of one line: the document differs from the one proposed last
    // only in that row's values, so the other lines are not looked at again.
    std::optional<postings::ProposedVoucher> propose(const TradingDocument& doc, int editedRow);
    void forget();

private:
    std::optional<postings::ProposedVoucher> propose(const TradingDocument& doc, const int* editedRow);
    // A side's accounts with its lines' sums over them.
    struct Kept {
        Kept(Connection& conn, bool debit) : accounts(conn, debit), sums(accounts) {}
        ProductAccounts accounts;
        ProductLineSums sums;
        quint64 followedIn = 0;  // the proposal whose lines the sums followed last
    };
    // Proposals counted, so that an edit is trusted only over the sums of the proposal just before.
    quint64 m_proposals = 0;
    // The kind's row of the last document proposed.
    const TradingKindRow* m_kind = nullptr;
    TradingKind m_kindOf = TradingKind::CreditSale;
    std::optional<Kept> m_purchase;
    std::optional<Kept> m_sales;
};

// The proposal, every account read afresh.
std::optional<postings::ProposedVoucher> proposedVoucher(Connection& conn, const TradingDocument& doc);
