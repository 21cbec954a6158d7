/*
 * Turns a trading document into the amounts that a posting pattern is filled with, above all the
 * line amounts summed per product account. ProductAccounts gives each account a small index, and
 * ProductLineSums uses that index for its sums and line counts. Where prices exclude VAT, the
 * running sums follow the document from one proposal to the next; where they include it,
 * tradingVoucherAmounts() counts all lines again. TradingVoucherBuilder chooses between the two
 * and keeps separate accounts and sums for sales and purchases until forget().
 */
#include "documents/trading/TradingVoucher.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "documents/DocumentTotals.h"
#include "documents/PostedState.h"
#include "documents/trading/PurchaseLines.h"
#include "documents/trading/SalesLines.h"
#include "postings/PostingSource.h"

#include <QSet>

#include <algorithm>

using postings::Account;
using postings::DocumentAmounts;

namespace {

// Sales and purchase lines keep the same columns in the same places.
static_assert(int(salesline::ProductCode) == int(purchaseline::ProductCode));
// The helpers below index sales and purchase lines alike through the salesline names, so a column
// moved on one side alone must stop the build.
static_assert(int(salesline::Name) == int(purchaseline::Name));
static_assert(int(salesline::VatMark) == int(purchaseline::VatMark));
static_assert(int(salesline::Amount) == int(purchaseline::Amount));

// The cell's text when it holds one, without a copy.
inline const QString* textIn(const QVariant& v) {
    // The pointer leads into the cell itself and holds only while that cell is unchanged. A cell
    // of another type gives nullptr, and callers then go through line.text().
    return v.metaType() == QMetaType::fromType<QString>() ? static_cast<const QString*>(v.constData()) : nullptr;
}

// Trimming is the last resort: "a b" is settled by its two ends, and just a text with a blank at
// either end, such as " a", is trimmed to see whether something remains.
bool hasText(const QString& s) {
    if (s.isEmpty()) return false;
    if (!s.front().isSpace() && !s.back().isSpace()) return true;
    return !s.trimmed().isEmpty();
}

// A line counts once its text holds more than blanks.
bool isCounted(const DocumentLine& line) {
    // A line too short to have a name cell is not counted. A true result therefore also proves
    // that the name cell exists, which keep() relies on when it indexes it.
    if (line.values.size() <= salesline::Name) return false;
    const QString* t = textIn(line.values[salesline::Name]);
    return t ? hasText(*t) : hasText(line.text(salesline::Name));
}

bool bearsVat(const DocumentLine& line) {
    return line.text(salesline::VatMark).compare(QLatin1String("V"), Qt::CaseInsensitive) == 0;
}

// A cell that already holds a Decimal is read in place; any other content goes through the line's
// own conversion.
Decimal amountOf(const DocumentLine& line) {
    if (line.values.size() > salesline::Amount) {
        const QVariant& v = line.values[salesline::Amount];
        if (v.metaType() == QMetaType::fromType<Decimal>()) return *static_cast<const Decimal*>(v.constData());
    }
    return line.amount(salesline::Amount);
}

// The line's product code, trimmed; the stored text itself when it needs no trimming.
const QString& productCodeOf(const DocumentLine& line, QString& scratch) {
    // The result refers either to the cell or to scratch. The next call with the same scratch may
    // overwrite it, so a caller that needs the code for longer must copy it, as keep() does.
    const QString* t =
        line.values.size() > salesline::ProductCode ? textIn(line.values[salesline::ProductCode]) : nullptr;
    if (t && (t->isEmpty() || (!t->front().isSpace() && !t->back().isSpace()))) return *t;
    scratch = t ? t->trimmed() : line.text(salesline::ProductCode).trimmed();
    return scratch;
}

}  // namespace

// Mixes in whole UTF-16 units, not bytes, and relies on unsigned multiplication wrapping around.
// Codes that differ in case normally hash apart.
size_t ProductAccounts::CodeHash::operator()(const QString& code) const noexcept {
    size_t h = 1469598103934665603ULL;  // FNV-1a
    for (const QChar c : code) h = (h ^ c.unicode()) * 1099511628211ULL;
    return h;
}

// Answers from the cache when it can. An empty code gets an empty account without a query, and a
// code with no product row gets the same one; both are remembered, so an unknown code is not asked
// for again.
int ProductAccounts::indexOf(const QString& code) {
    const auto known = m_byCode.find(code);
    if (known != m_byCode.end()) return known->second;
    Account account;
    if (!code.isEmpty()) {
        // The outer join keeps a product whose account is absent from the chart: the account
        // number still arrives, just without a name.
        const QString sql = m_debit ? QStringLiteral(
                                          "SELECT p.acc_dr, c.accname FROM tb_ic_product p "
                                          "LEFT OUTER JOIN tb_gl_accchart c ON p.acc_dr = c.accno "
                                          "WHERE p.productid = ?")
                                    : QStringLiteral(
                                          "SELECT p.acc_cr, c.accname FROM tb_ic_product p "
                                          "LEFT OUTER JOIN tb_gl_accchart c ON p.acc_cr = c.accno "
                                          "WHERE p.productid = ?");
        ReusedQuery q = m_conn.QueryReused(sql, {code});
        if (nextRow(*q)) account = Account{textFromDb(q->value(0)), textFromDb(q->value(1))};
    }
    return keep(code, account);
}

// Indexes go by account number, so products that post to the same account share one: if P1 and P2
// both use 4100, both map to one entry of m_accounts. Entries are only appended here, so an index
// already handed out keeps its meaning. The account name read first is the one kept.
int ProductAccounts::keep(const QString& code, const Account& account) {
    auto at = m_byAccount.constFind(account.accno);
    if (at == m_byAccount.constEnd()) {
        at = m_byAccount.insert(account.accno, int(m_accounts.size()));
        m_accounts << account;
    }
    m_byCode.emplace(code, *at);
    return *at;
}

// Fills the cache with one query for many codes. Codes that are empty, already known or repeated
// are left out first.
void ProductAccounts::readAll(const QStringList& codes) {
    QStringList asked;
    QSet<QString> seen;
    for (const QString& c : codes)
        if (!c.isEmpty() && m_byCode.find(c) == m_byCode.end() && !seen.contains(c)) {
            seen.insert(c);
            asked << c;
        }
    if (asked.size() < 2) return;  // one code is read by indexOf() alone
    const Dialect& d = m_conn.dialect();
    const QString column = m_debit ? QStringLiteral("acc_dr") : QStringLiteral("acc_cr");
    // Each code is given back as asked, matched as the product's code compares (case-blind).
    ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT k.value, p.%1, c.accname FROM %2 "
                                                      "INNER JOIN tb_ic_product p ON p.productid = k.value "
                                                      "LEFT OUTER JOIN tb_gl_accchart c ON p.%1 = c.accno")
                                           .arg(column, d.textListTable(QStringLiteral("k"))),
                                       {d.textListParam(asked)});
    QHash<QString, Account> found;
    while (nextRow(*q))
        found.insert(textFromDb(q->value(0)), Account{textFromDb(q->value(1)), textFromDb(q->value(2))});
    // A code the query did not return gets an empty account, the same outcome as in indexOf(), and
    // is cached as well.
    for (const QString& c : std::as_const(asked)) keep(c, found.value(c));
}

// A line that is not counted returns with its account below zero, the mark by which add() and
// holds() know that it contributes nothing.
ProductLineSums::Kept ProductLineSums::keep(const DocumentLine& line, QString& scratch) {
    Kept k;
    if (!isCounted(line)) return k;
    k.amount = amountOf(line);
    k.code = productCodeOf(line, scratch);
    k.account = m_accounts.indexOf(k.code);
    if (const QString* name = textIn(line.values[salesline::Name])) k.name = *name;
    return k;
}

// A quick comparison that needs no trimming. False does not prove a change: a cell " P1" is kept
// as "P1", and the caller then compares the trimmed code.
bool ProductLineSums::keepsTexts(const Kept& k, const DocumentLine& line) {
    if (line.values.size() <= salesline::Name || line.values.size() <= salesline::ProductCode) return false;
    const QString* name = textIn(line.values[salesline::Name]);
    const QString* code = textIn(line.values[salesline::ProductCode]);
    return name && code && postings::sameText(*name, k.name) && postings::sameText(*code, k.code);
}

// The name is left out of the comparison because a new name does not move any sum, as long as the
// line still counts.
bool ProductLineSums::holds(const Kept& k, const DocumentLine& line, QString& scratch) const {
    if (!isCounted(line)) return k.account < 0;
    return k.account >= 0 && amountOf(line) == k.amount && productCodeOf(line, scratch) == k.code;
}

// m_counted holds the number of lines per account, apart from their sum. Two lines of 100 and -100
// on one account give a sum of 0 and a count of 2, so the account stays listed.
void ProductLineSums::add(const Kept& k, int sign) {
    if (k.account < 0) return;
    if (k.account >= m_sums.size()) {
        m_sums.resize(k.account + 1);
        m_counted.resize(k.account + 1);
    }
    if (sign > 0) {
        m_sums[k.account] += k.amount;
        m_total += k.amount;
    } else {
        m_sums[k.account] -= k.amount;
        m_total -= k.amount;
    }
    const int before = m_counted[k.account];
    m_counted[k.account] += sign;
    // Only an account that gains its first line or loses its last one changes the list. Going from
    // 2 lines to 1 just marks the sum as moved; going from 1 to 0 makes productLines() rebuild.
    if ((before == 0) != (m_counted[k.account] == 0)) m_ordered = false;
    if (m_ordered) m_moved << k.account;
}

// The old share is taken out with the amount and account stored for it, since the line no longer
// shows them. A line going from 50 on one account to 70 on another takes 50 off the first, adds 70
// to the second and raises the total by 20. keep() runs first, so an exception from its query
// leaves the sums untouched.
void ProductLineSums::resum(int row, const DocumentLine& line, QString& scratch) {
    Kept now = keep(line, scratch);
    add(m_lines[row], -1);
    m_lines[row] = std::move(now);
    add(m_lines[row], 1);
}

// Rows are matched by position. When B is deleted from A, B, C, the stored C is dropped from the
// end and the second row is then resummed from B to C, which gives the right sums without knowing
// which row went.
void ProductLineSums::follow(const DocumentLines& lines) {
    QString scratch;
    while (m_lines.size() > lines.size()) {
        add(m_lines.last(), -1);
        m_lines.removeLast();
    }
    const DocumentLine* in = lines.constData();
    const qsizetype common = m_lines.size();
    // The new lines' products are read at once.
    if (lines.size() - common > 1) {
        QStringList codes;
        codes.reserve(lines.size() - common);
        for (qsizetype i = common; i < lines.size(); ++i)
            if (isCounted(in[i])) codes << productCodeOf(in[i], scratch);
        m_accounts.readAll(codes);
    }
    for (qsizetype i = 0; i < common; ++i)
        if (!holds(m_lines[i], in[i], scratch)) resum(int(i), in[i], scratch);
    for (qsizetype i = common; i < lines.size(); ++i) {
        m_lines << keep(in[i], scratch);
        add(m_lines.last(), 1);
    }
}

// Looks at the edited row alone, so the caller must be sure that no other line changed since the
// last follow. A different line count or a row out of range falls back to the full comparison.
void ProductLineSums::follow(const DocumentLines& lines, int editedRow) {
    if (lines.size() != m_lines.size() || editedRow < 0 || editedRow >= lines.size()) {
        follow(lines);
        return;
    }
    QString scratch;
    Kept& k = m_lines[editedRow];
    const DocumentLine& line = lines[editedRow];
    if (k.account >= 0 && (keepsTexts(k, line) || (isCounted(line) && productCodeOf(line, scratch) == k.code))) {
        // The same product's line: only its amount moves its account's sum.
        const Decimal amount = amountOf(line);
        if (amount == k.amount) return;
        Decimal& kept = m_sums.data()[k.account];
        // Worked out on copies and stored together at the end: with a sum of 300 and a line going
        // from 100 to 120, sum becomes 320. k.name is not refreshed here; after a rename that
        // costs only the slower code comparison next time.
        Decimal sum = kept;
        sum -= k.amount;
        sum += amount;
        Decimal total = m_total;
        total -= k.amount;
        total += amount;
        kept = sum;
        m_total = total;
        k.amount = amount;
        if (!m_ordered) return;
        // The sums last given take the new one where they hold the account already.
        const qsizetype at =
            m_given.size() == m_order.size() && k.account < m_givenAt.size() ? m_givenAt[k.account] : -1;
        if (at >= 0)
            m_given.data()[at].amount = sum;
        else
            m_moved << k.account;
        return;
    }
    if (!holds(k, line, scratch)) resum(editedRow, line, scratch);
}

const QVector<DocumentAmounts::ProductAmount>& ProductLineSums::productLines() {
    const QVector<Account>& accounts = m_accounts.accounts();
    if (m_ordered && m_given.size() == m_order.size()) {
        // Only the sums changed since: those accounts' places are written again.
        if (m_moved.isEmpty()) return m_given;
        // An account enters m_moved only while the list of accounts is unchanged, so m_givenAt has
        // a place for it. The mark stays the same on this path.
        for (const int at : std::as_const(m_moved)) m_given[m_givenAt[at]].amount = m_sums[at];
        m_moved.clear();
        return m_given;
    }
    if (!m_ordered) {
        m_order.clear();
        for (int at = 0; at < m_counted.size(); ++at)
            if (m_counted[at] > 0) m_order << at;
        // Account indexes follow the order of first reading, so the list has to be sorted by
        // account number.
        std::sort(m_order.begin(), m_order.end(), [&](int x, int y) { return accounts[x].accno < accounts[y].accno; });
        m_ordered = true;
    }
    m_moved.clear();
    m_given.clear();
    // A new mark goes with each rebuilt list, so an unchanged mark means the same accounts in the
    // same places, though amounts may differ.
    m_mark = postings::newProductLinesMark();
    m_given.reserve(m_order.size());
    m_givenAt.fill(-1, m_counted.size());
    for (const int at : std::as_const(m_order)) {
        m_givenAt[at] = int(m_given.size());
        m_given << DocumentAmounts::ProductAmount{accounts[at].accno, accounts[at].accname, m_sums[at]};
    }
    return m_given;
}

namespace {

// The header's totals and payments, set over the amounts.
void setHeaderAmounts(DocumentAmounts& a, const TradingDocument& doc) {
    // Leaves total and the product lines alone, because they come from the document's lines. Both
    // ways of counting use this function, so a new header amount is added once.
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
}

DocumentAmounts headerAmounts(const TradingDocument& doc) {
    DocumentAmounts a;
    setHeaderAmounts(a, doc);
    return a;
}

}  // namespace

// Without products it gives the header amounts and the line total and reads no account.
DocumentAmounts tradingVoucherAmounts(const TradingDocument& doc, ProductAccounts* products) {
    DocumentAmounts a = headerAmounts(doc);

    // The lines' VAT shares count only where the prices include the VAT.
    QVector<Decimal> shares;
    if (a.vatIncluded && products) {
        QVector<TotalsLine> lines;
        lines.reserve(doc.lines.size());
        DocumentTotals vatTotals;
        vatTotals.vat = doc.amountvat;
        // Uncounted lines go in as zero amounts so that shares[i] still belongs to doc.lines[i].
        for (const DocumentLine& l : doc.lines) {
            const bool counted = isCounted(l);
            TotalsLine t{Decimal(), Decimal(), Decimal(), counted && bearsVat(l), counted ? amountOf(l) : Decimal()};
            if (t.bearsVat) vatTotals.vatLines += *t.amount;
            lines << t;
        }
        shares = lineVats(lines, vatTotals);
    }
    QVector<Decimal> sums;
    QVector<bool> used;
    QString scratch;
    if (products) {
        QStringList codes;
        codes.reserve(doc.lines.size());
        for (const DocumentLine& l : doc.lines)
            if (isCounted(l)) codes << productCodeOf(l, scratch);
        products->readAll(codes);
    }
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DocumentLine& l = doc.lines[i];
        if (!isCounted(l)) continue;
        const Decimal amount = amountOf(l);
        a.total += amount;
        if (!products) continue;
        const int at = products->indexOf(productCodeOf(l, scratch));
        // The cache may hold accounts from earlier documents, so used marks those this document
        // really touches; a zero sum alone could not tell them apart.
        if (at >= sums.size()) {
            sums.resize(at + 1);
            used.resize(at + 1);
        }
        // With prices including VAT, a line of 107 with a share of 7 adds 100 to its account,
        // while a.total still takes the full 107.
        sums[at] += shares.isEmpty() ? amount : amount - shares[i];
        used[at] = true;
    }
    if (products) {
        const QVector<Account>& accounts = products->accounts();
        for (int at = 0; at < sums.size(); ++at)
            if (used[at])
                a.productLines << DocumentAmounts::ProductAmount{accounts[at].accno, accounts[at].accname, sums[at]};
        std::sort(a.productLines.begin(), a.productLines.end(),
                  [](const auto& x, const auto& y) { return x.accno < y.accno; });
        a.productLinesByAccount = true;
    }
    return a;
}

std::optional<postings::ProposedVoucher> TradingVoucherBuilder::propose(const TradingDocument& doc) {
    return propose(doc, nullptr);
}

std::optional<postings::ProposedVoucher> TradingVoucherBuilder::propose(const TradingDocument& doc, int editedRow) {
    return propose(doc, &editedRow);
}

std::optional<postings::ProposedVoucher> TradingVoucherBuilder::propose(const TradingDocument& doc,
                                                                        const int* editedRow) {
    if (!m_kind || m_kindOf != doc.kind) {
        m_kind = &doc.row();
        m_kindOf = doc.kind;
    }
    const TradingKindRow& kind = *m_kind;
    const QString& id = doc.productType == 0 ? kind.patternGoods : kind.patternService;
    using postings::AccountFrom;
    // What the fill reads, behind one reference: a fill of two pointers is kept without new memory.
    const struct {
        const TradingDocument& doc;
        const TradingKindRow& kind;
        const int* editedRow;
        // Counted up for every proposal, also those that do not touch the running sums; the fill
        // relies on this to notice a gap. The fill holds asked by reference, so it must run before
        // this call returns.
        quint64 round;
    } asked{doc, kind, editedRow, ++m_proposals};
    return propose(id, [this, &asked](const postings::PatternUse& use, postings::DocumentAmounts& a,
                                      postings::PatternAccounts& accounts) {
        const auto& [doc, kind, editedRow, round] = asked;
        if (use.uses(AccountFrom::Person)) accounts.keptPerson = &personAccount(kind.side, doc.personid);
        if (use.uses(AccountFrom::BankBook)) accounts.bankBook = bankBookAccount(doc.transferBookId);
        if (!use.uses(AccountFrom::ProductLines)) {
            a = tradingVoucherAmounts(doc, nullptr);
            return;
        }
        // One set per side, because purchases read the product's debit account and sales its
        // credit account.
        std::optional<Kept>& kept = kind.isSale() ? m_sales : m_purchase;
        if (!kept) kept.emplace(connection(), !kind.isSale());
        // Where the prices include the VAT each line's share of it follows every
        // line, so the lines are counted afresh.
        if (doc.vatType == int(VatMode::Inclusive)) {
            a = tradingVoucherAmounts(doc, &kept->accounts);
            return;
        }
        // The edited row is enough only if these sums followed the directly preceding proposal. If
        // they followed round 4 and round 5 went through the VAT-inclusive branch, round 6 finds 4
        // + 1 unequal to 6 and compares every line.
        if (editedRow && kept->followedIn + 1 == round)
            kept->sums.follow(doc.lines, *editedRow);
        else
            kept->sums.follow(doc.lines);
        kept->followedIn = round;
        // The proposer's amounts are fresh: the header's are set over them. The sums are read
        // where they are kept.
        setHeaderAmounts(a, doc);
        a.total = kept->sums.total();
        // Points into the kept sums, so the list is good only until they next change or forget()
        // drops them.
        a.keptProductLines = &kept->sums.productLines();
        a.productLinesByAccount = true;
        a.productLinesMark = kept->sums.mark();
    });
}

// Dropping both sets makes the next proposal read the product accounts again, which is how a
// changed account reaches the voucher.
void TradingVoucherBuilder::forget() {
    PatternProposer::forget();
    m_purchase.reset();
    m_sales.reset();
}

// For a single proposal: the builder starts with empty caches and ends with the call, so nothing
// carries over.
std::optional<postings::ProposedVoucher> proposedVoucher(Connection& conn, const TradingDocument& doc) {
    TradingVoucherBuilder builder(conn);
    return builder.propose(doc);
}
