#include "postings/PatternProposer.h"

#include <QMutex>
#include <QSet>

namespace postings {

namespace {

// The very text (a copy of it) or the same characters.
bool sameKey(const QString& kept, const QString& asked) { return sameText(kept, asked) || kept == asked; }

// The text kept for the program's life and handed out uncounted, so that a copy of it takes
// and releases no count. Each text is kept once; only patterns' headers are kept so.
QString uncounted(const QString& text) {
    if (text.isNull()) return text;
    static QBasicMutex mutex;
    static QSet<QString>* const kept = new QSet<QString>;  // never freed: copies outlive any proposer
    const QMutexLocker lock(&mutex);
    auto it = kept->constFind(text);
    if (it == kept->cend()) it = kept->insert(QString(text.constData(), text.size()));  // its own characters
    return QString::fromRawData(it->constData(), it->size());
}

// The pattern with its header's texts uncounted: they go out with every proposal.
std::optional<StoredPattern> withHeaderUncounted(std::optional<StoredPattern> pattern) {
    if (pattern) {
        pattern->bookid = uncounted(pattern->bookid);
        pattern->branchid = uncounted(pattern->branchid);
        pattern->description = uncounted(pattern->description);
    }
    return pattern;
}

}  // namespace

void PatternAccounts::clear() {
    for (Account* a : {&person, &bankBook, &otherBankBook}) {
        if (!a->accno.isNull()) a->accno = QString();
        if (!a->accname.isNull()) a->accname = QString();
    }
    keptPerson = nullptr;
}

std::optional<ProposedVoucher> PatternProposer::propose(const QString& patternId, const Fill& fill) {
    if (!m_lastPattern.value || !sameKey(m_lastPattern.key, patternId)) {
        auto found = m_patterns.constFind(patternId);
        if (found == m_patterns.constEnd())
            found = m_patterns.insert(patternId, withHeaderUncounted(loadVoucherPattern(m_conn, patternId)));
        m_lastPattern = {patternId, &*found};
        m_lastLayout = found->has_value() ? patternLayout(patternId) : nullptr;
        m_lastUse = PatternUse(m_lastLayout, found->has_value() ? int((*found)->rows.size()) : 0);
    }
    const std::optional<StoredPattern>& pattern = *m_lastPattern.value;
    if (!pattern) return std::nullopt;
    const PatternLayout* layout = m_lastLayout;
    if (!layout) return ProposedVoucher{pattern->bookid, pattern->branchid, pattern->description, {}};
    DocumentAmounts amounts;
    // The accounts are kept from one proposal to the next, each let go only where one was
    // given: a fill that gives none costs nothing here.
    PatternAccounts& accounts = m_accounts;
    accounts.clear();
    fill(m_lastUse, amounts, accounts);
    const int at = m_nextLines;
    m_nextLines ^= 1;
    VoucherLines& lines = m_lines[at];
    if (!lines.isDetached()) {  // still held by a caller
        lines = VoucherLines();
        m_plans[at] = PatternPlan();
    }
    fillPattern(lines, m_plans[at], *layout, pattern->rows, amounts,
                accounts.keptPerson ? *accounts.keptPerson : accounts.person, accounts.bankBook,
                accounts.otherBankBook);
    return ProposedVoucher{pattern->bookid, pattern->branchid, pattern->description, lines};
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
    m_patterns.insert(patternId, withHeaderUncounted(pattern));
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
