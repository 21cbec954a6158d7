#pragma once
// The one proposer of the vouchers the system patterns fill, for every family: it reads a
// pattern, a person's and a bank book's account once and keeps them until forget(), so
// that a rebuild after an edit reads only what it has not read yet. A family gives the
// pattern, its amounts and the accounts its rows need (asking the proposer for them).
#include "core/Side.h"
#include "postings/VoucherPattern.h"

#include <QHash>
#include <QString>

#include <optional>
#include <type_traits>

class Connection;

namespace postings {

// The accounts of the rows that take theirs from the document.
struct PatternAccounts {
    Account person;
    Account bankBook;
    Account otherBankBook;
    // Set instead of person to the account personAccount() gave, read where the proposer keeps
    // it rather than copied; good while no other person is asked.
    const Account* keptPerson = nullptr;
    // Lets go of every account given, each only where one was.
    void clear();
};

// What the pattern's rows take, for the family to fill only what is needed.
class PatternUse {
public:
    PatternUse() = default;
    PatternUse(const PatternLayout* layout, int rows) : m_layout(layout) {
        for (int i = 0; layout && i < layout->rows.size() && i < rows; ++i)
            m_uses |= 1u << unsigned(layout->rows[i].account);
    }
    bool uses(AccountFrom from) const { return m_uses & (1u << unsigned(from)); }
    // The side whose person the pattern's person rows take.
    Side personSide() const { return m_layout ? m_layout->person : Side::Sales; }

private:
    const PatternLayout* m_layout = nullptr;
    unsigned m_uses = 0;  // a bit per AccountFrom
};

class PatternProposer {
public:
    explicit PatternProposer(Connection& conn) : m_conn(conn) {}
    Connection& connection() const { return m_conn; }

    // The family fills the amounts and the accounts the pattern's rows use: its callable is
    // called where it stands, for the length of the proposal.
    class Fill {
    public:
        template <class F>
        requires(!std::is_same_v<F, Fill>) Fill(const F& fill)
            : m_fill(&fill),
              m_call([](const void* f, const PatternUse& use, DocumentAmounts& a, PatternAccounts& accounts) {
                  (*static_cast<const F*>(f))(use, a, accounts);
              }) {}
        void operator()(const PatternUse& use, DocumentAmounts& a, PatternAccounts& accounts) const {
            m_call(m_fill, use, a, accounts);
        }

    private:
        const void* m_fill;
        void (*m_call)(const void*, const PatternUse&, DocumentAmounts&, PatternAccounts&);
    };
    // The pattern's proposal; none when the pattern is not on file or has no rows. Throws
    // SvError on a failed read.
    std::optional<ProposedVoucher> propose(const QString& patternId, const Fill& fill);

    // Kept reads: a person's account by side and code (kept until the next call or forget()),
    // a bank book's account by code.
    const Account& personAccount(Side side, const QString& code);
    Account bankBookAccount(const QString& code);
    // What a caller read beforehand in its own look-up.
    void know(const QString& patternId, const std::optional<StoredPattern>& pattern);
    void knowBankBook(const QString& code, const Account& account);
    void forget();

private:
    template <class T>
    struct Last {
        QString key;
        const T* value = nullptr;
    };
    Connection& m_conn;
    QHash<QString, std::optional<StoredPattern>> m_patterns;
    QHash<QString, Account> m_persons;  // by side and code
    QHash<QString, Account> m_bankBooks;
    // The last pattern, person and bank book asked: a rebuild asks the same again.
    Last<std::optional<StoredPattern>> m_lastPattern;
    const PatternLayout* m_lastLayout = nullptr;  // the last pattern's
    PatternUse m_lastUse;
    Last<Account> m_lastPerson;
    Side m_lastPersonSide = Side::Sales;
    QString m_lastPersonCode;  // as asked, untrimmed
    Last<Account> m_lastBankBook;
    PatternAccounts m_accounts;  // what the last fill gave
    // The lines of the last two proposals, in turn: once a caller lets the older go, the
    // next proposal writes into its storage instead of taking new.
    VoucherLines m_lines[2];
    PatternPlan m_plans[2];  // what each was filled with
    int m_nextLines = 0;
};

}  // namespace postings
