/*
 * Works out the voucher a trading document proposes for the ledger. The builder picks the pattern,
 * asks its layout which accounts it uses, and reads just those through caches that last until they
 * are forgotten. The document's amounts are then gathered, calling back into the builder for the
 * account of each counted line's product, and the pattern is filled from both. A voucher already
 * staged is a separate matter: it is read from the database by posting source and does not touch
 * the caches.
 */
#include "documents/TradingVoucher.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DocumentTotals.h"
#include "documents/PurchaseLines.h"
#include "documents/SalesLines.h"
#include "postings/PostingSource.h"

using postings::Account;
using postings::DocumentAmounts;

namespace {

// Sales and purchase lines keep the same columns in the same places.
static_assert(int(salesline::ProductCode) == int(purchaseline::ProductCode));
static_assert(int(salesline::Name) == int(purchaseline::Name));
static_assert(int(salesline::VatMark) == int(purchaseline::VatMark));
static_assert(int(salesline::Amount) == int(purchaseline::Amount));

// A line with a blank name adds nothing to the totals, whatever its amount. The salesline
// positions serve purchase lines too, which the assertions above guarantee.
bool isCounted(const DocumentLine& line) { return !line.text(salesline::Name).trimmed().isEmpty(); }

bool bearsVat(const DocumentLine& line) {
    return line.text(salesline::VatMark).compare(QLatin1String("V"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// An empty productAccount is allowed: the total is still summed, but no product lines are made and
// no VAT shares are worked out.
DocumentAmounts tradingVoucherAmounts(const TradingDocument& doc,
                                      const std::function<Account(const QString& productCode)>& productAccount) {
    DocumentAmounts a;
    a.discount = doc.discount;
    a.afterDiscount = doc.afterDiscount;
    a.vat = doc.amountvat;
    a.grandTotal = doc.grandTotal();
    a.vatIncluded = doc.vatType == int(VatMode::Inclusive);
    a.withholding = doc.payWithholding;
    a.cash = doc.payCash;
    a.cheques = doc.payCheque;
    a.transfer = doc.payTransfer;
    a.transferFee = doc.transferFee;
    a.feeBySeller = doc.feeBySeller;
    a.otherExpenses = doc.payOther;
    a.otherIncome = doc.incomeOther;

    // The lines' VAT shares count only where the prices include the VAT.
    QVector<Decimal> shares;
    if (a.vatIncluded && productAccount) {
        QVector<TotalsLine> lines;
        lines.reserve(doc.lines.size());
        DocumentTotals vatTotals;
        vatTotals.vat = doc.amountvat;
        for (const DocumentLine& l : doc.lines) {
            const bool counted = isCounted(l);
            // An uncounted line still gets an entry, with no VAT mark and a zero amount, so that
            // positions here match those in doc.lines. Leaving it out would shift the shares onto
            // the wrong lines.
            TotalsLine t{Decimal(), Decimal(), Decimal(), counted && bearsVat(l),
                         counted ? l.amount(salesline::Amount) : Decimal()};
            // The base for the shares is the sum of VAT-bearing amounts only: lines of 107 with
            // the mark and 50 without give 107.
            if (t.bearsVat) vatTotals.vatLines += *t.amount;
            lines << t;
        }
        shares = lineVats(lines, vatTotals);
    }
    if (productAccount) a.productLines.reserve(doc.lines.size());
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocumentLine& l = doc.lines[i];
        if (!isCounted(l)) continue;
        const Decimal amount = l.amount(salesline::Amount);
        // The total takes the amount as entered, before any VAT share is removed.
        a.total += amount;
        if (!productAccount) continue;
        const Account account = productAccount(l.text(salesline::ProductCode).trimmed());
        // A line of 107 with a share of 7 puts 100 on its product's account, while the total keeps
        // 107. Two lines of one product add two entries; nothing is merged here.
        a.productLines << DocumentAmounts::ProductAmount{account.accno, account.accname,
                                                         shares.isEmpty() ? amount : amount - shares[i]};
    }
    return a;
}

std::optional<postings::ProposedVoucher> TradingVoucherBuilder::propose(const TradingDocument& doc) {
    const TradingKindRow& kind = doc.row();
    // Any product type other than 0 takes the second pattern.
    const QString id = kind.pattern(doc.productType == 0 ? 0 : 1);
    auto found = m_patterns.constFind(id);
    // A pattern that is not on file is remembered as well, so it is not asked for again until
    // forget().
    if (found == m_patterns.constEnd()) found = m_patterns.insert(id, postings::loadVoucherPattern(m_conn, id));
    // This reference points into the cache; it holds because nothing below inserts into or clears
    // m_patterns.
    const std::optional<postings::StoredPattern>& pattern = *found;
    if (!pattern) return std::nullopt;

    postings::ProposedVoucher v{pattern->bookid, pattern->branchid, pattern->description, {}};
    const postings::PatternLayout* layout = postings::patternLayout(id);
    // With a stored pattern but no layout for it, the voucher keeps its book, branch and
    // description and has no lines, which differs from the nullopt above.
    if (!layout) return v;
    const int rows = int(pattern->rows.size());
    using postings::AccountFrom;

    Account person;
    if (postings::layoutUses(*layout, rows, AccountFrom::Person)) {
        // The side is part of the key, so a customer and a supplier sharing a code keep separate
        // accounts. Upper-casing lets "c01" and "C01" share one entry, while the read gets the
        // code as typed, trimmed.
        const QString key = QString::number(int(kind.side)) + doc.personid.trimmed().toUpper();
        auto it = m_persons.constFind(key);
        if (it == m_persons.constEnd())
            it = m_persons.insert(key, postings::personAccount(m_conn, kind.side, doc.personid.trimmed()));
        person = *it;
    }
    Account bankBook;
    if (postings::layoutUses(*layout, rows, AccountFrom::BankBook)) {
        // An empty book id is looked up like any other and remembered under the empty key.
        const QString key = doc.transferBookId.trimmed().toUpper();
        auto it = m_bankBooks.constFind(key);
        if (it == m_bankBooks.constEnd())
            it = m_bankBooks.insert(key, postings::bankBookAccount(m_conn, doc.transferBookId.trimmed()));
        bankBook = *it;
    }
    // Left empty when the layout takes nothing from product lines, which spares the product reads
    // and the VAT split.
    std::function<Account(const QString&)> productAccount;
    if (postings::layoutUses(*layout, rows, AccountFrom::ProductLines)) {
        const bool debit = !kind.isSale();
        // The account is returned by value, so it outlives a later insertion into the product
        // cache.
        productAccount = [this, debit](const QString& code) {
            const auto& accounts = product(code);
            return debit ? accounts.first : accounts.second;
        };
    }
    v.lines =
        postings::fillPattern(*layout, pattern->rows, tradingVoucherAmounts(doc, productAccount), person, bankBook);
    return v;
}

// The reference lasts only until the next insertion or forget(), so callers must copy what they
// keep. An empty code is not queried; it and an unknown product are both remembered as a pair of
// empty accounts.
const std::pair<Account, Account>& TradingVoucherBuilder::product(const QString& code) {
    const QString key = code.toUpper();
    auto it = m_products.constFind(key);
    if (it != m_products.constEnd()) return *it;
    std::pair<Account, Account> accounts;
    if (!code.isEmpty()) {
        // The outer joins keep the product's row when an account is missing from the chart: its
        // number is still returned, with no name from the chart.
        ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT p.acc_dr, d.accname, p.acc_cr, c.accname "
                                                          "FROM tb_ic_product p "
                                                          "LEFT OUTER JOIN tb_gl_accchart d ON p.acc_dr = d.accno "
                                                          "LEFT OUTER JOIN tb_gl_accchart c ON p.acc_cr = c.accno "
                                                          "WHERE p.productid = ?"),
                                           {code});
        if (q->next()) {
            accounts.first = Account{textFromDb(q->value(0)), textFromDb(q->value(1))};
            accounts.second = Account{textFromDb(q->value(2)), textFromDb(q->value(3))};
        }
    }
    return *m_products.insert(key, accounts);
}

void TradingVoucherBuilder::forget() {
    m_patterns.clear();
    m_persons.clear();
    m_bankBooks.clear();
    m_products.clear();
}

std::optional<postings::ProposedVoucher> proposedVoucher(Connection& conn, const TradingDocument& doc) {
    // The builder lives for this call only, yet its cache still spares repeated reads when several
    // lines share a product.
    TradingVoucherBuilder builder(conn);
    return builder.propose(doc);
}

// Gives the same source as TradingDocument::postingSource(); the two must change together, or the
// staged voucher and the cash postings would be sought under different sources.
postings::PostingSource tradingPostingSource(const TradingDocument& doc) {
    const TradingKindRow& kind = doc.row();
    return postings::PostingSource{kind.isSale() ? postings::module::Sales : postings::module::Purchase, kind.stockType,
                                   doc.docno.trimmed(), QString()};
}

std::optional<postings::StagedVoucher> stagedTradingVoucher(Connection& conn, const TradingDocument& doc) {
    const QVector<postings::StagedVoucher> found = postings::StagedVoucherWriter(conn).find(tradingPostingSource(doc));
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}
