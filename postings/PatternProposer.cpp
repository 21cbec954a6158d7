#include "postings/PatternProposer.h"

namespace postings {

namespace {

// The very text (a copy of it) or the same characters.
bool sameKey(const QString& kept, const QString& asked) { return sameText(kept, asked) || kept == asked; }

}  // namespace

std::optional<ProposedVoucher> PatternProposer::propose(const QString& patternId, const Fill& fill) {
    if (!m_lastPattern.value || !sameKey(m_lastPattern.key, patternId)) {
        auto found = m_patterns.constFind(patternId);
        if (found == m_patterns.constEnd()) found = m_patterns.insert(patternId, loadVoucherPattern(m_conn, patternId));
        m_lastPattern = {patternId, &*found};
        m_lastLayout = found->has_value() ? patternLayout(patternId) : nullptr;
        m_lastUse = PatternUse(m_lastLayout, found->has_value() ? int((*found)->rows.size()) : 0);
    }
    // One value for every return, built where the caller takes it.
    std::optional<ProposedVoucher> v;
    const std::optional<StoredPattern>& pattern = *m_lastPattern.value;
    if (!pattern) return v;
    v.emplace(ProposedVoucher{pattern->bookid, pattern->branchid, pattern->description, {}});
    const PatternLayout* layout = m_lastLayout;
    if (!layout) return v;
    DocumentAmounts amounts;
    PatternAccounts accounts;
    fill(m_lastUse, amounts, accounts);
    const int at = m_nextLines;
    m_nextLines ^= 1;
    VoucherLines& lines = m_lines[at];
    if (!lines.isDetached()) {  // still held by a caller
        lines = VoucherLines();
        m_plans[at] = PatternPlan();
    }
    fillPattern(lines, m_plans[at], *layout, pattern->rows, amounts, accounts.person, accounts.bankBook,
                accounts.otherBankBook);
    v->lines = lines;
    return v;
}

const Account& PatternProposer::personAccount(Side side, const QString& code) {
    if (m_lastPerson.value && side == m_lastPersonSide && sameKey(m_lastPersonCode, code)) return *m_lastPerson.value;
    const QString key = (side == Side::Sales ? QLatin1Char('S') : QLatin1Char('P')) + code.trimmed();
    if (!m_lastPerson.value || m_lastPerson.key != key) {
        auto it = m_persons.constFind(key);
        if (it == m_persons.constEnd())
            it = m_persons.insert(key, postings::personAccount(m_conn, side, code.trimmed()));
        m_lastPerson = {key, &*it};
    }
    m_lastPersonSide = side;
    m_lastPersonCode = code;
    return *m_lastPerson.value;
}

Account PatternProposer::bankBookAccount(const QString& code) {
    const QString c = code.trimmed();
    if (!m_lastBankBook.value || m_lastBankBook.key != c) {
        auto it = m_bankBooks.constFind(c);
        if (it == m_bankBooks.constEnd()) it = m_bankBooks.insert(c, postings::bankBookAccount(m_conn, c));
        m_lastBankBook = {c, &*it};
    }
    return *m_lastBankBook.value;
}

void PatternProposer::know(const QString& patternId, const std::optional<StoredPattern>& pattern) {
    m_patterns.insert(patternId, pattern);
    m_lastPattern = {};
}

void PatternProposer::knowBankBook(const QString& code, const Account& account) {
    m_bankBooks.insert(code.trimmed(), account);
    m_lastBankBook = {};
}

void PatternProposer::forget() {
    m_lastPattern = {};
    m_lastPerson = {};
    m_lastBankBook = {};
    m_patterns.clear();
    m_persons.clear();
    m_bankBooks.clear();
    m_plans[0] = PatternPlan();
    m_plans[1] = PatternPlan();
}

}  // namespace postings
