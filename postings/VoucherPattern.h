#pragma once
// The voucher a document proposes from a system voucher pattern or from a user
// template. Which document amount fills which pattern row, on which side and with which
// account is data: one rule table per pattern id, keyed by the row's position in the
// pattern; a user template says the same per row through its amount variable. One fill
// function turns the rules into fixed-point voucher lines; the forms only show them.
#include "core/Decimal.h"
#include "core/Side.h"
#include "postings/VoucherLine.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

class Connection;

namespace postings {

// The totals of a document that pattern rows and template variables take.
struct DocumentAmounts {
    Decimal total;          // before discount
    Decimal discount;       // trade discount
    Decimal afterDiscount;  // after discount
    Decimal vat;
    Decimal withholding;       // withholding tax deducted or suffered
    Decimal grandTotal;        // owed by or to the person
    bool vatIncluded = false;  // the prices include the VAT: total holds it
    // Payment of a cash document.
    Decimal cash;
    Decimal cheques;
    Decimal transfer;
    Decimal transferFee;
    bool feeBySeller = false;  // the seller bears the transfer fee
    Decimal otherExpenses;     // deducted from the payment
    Decimal otherIncome;       // collected with it
    // A bank document's amount and the fees of a transfer: taken from the paying book
    // and paid in cash.
    Decimal bankAmount;
    Decimal accountFee;
    Decimal cashFee;
    // The document's lines as ledger amounts per product account, for the rows that
    // post the lines (one voucher line per account, in account order).
    struct ProductAmount {
        QString accno;
        QString accname;
        Decimal amount;
    };
    QVector<ProductAmount> productLines;
    // Set instead of productLines to lines their giver keeps, read there for the length of the
    // fill rather than copied.
    const QVector<ProductAmount>* keptProductLines = nullptr;
    const QVector<ProductAmount>& productLinesGiven() const {
        return keptProductLines ? *keptProductLines : productLines;
    }
    // The product lines are already one per account in account order (set by whoever
    // summed them so), so the fill writes them as they come without looking.
    bool productLinesByAccount = false;
    // Given by whoever gives the same product accounts again: a nonzero mark is given again
    // only with the same accounts, names and order, the amounts aside (newProductLinesMark()).
    quint64 productLinesMark = 0;
    // A cheque document's cheques as ledger amounts per person account, for the rows
    // that post each cheque's person (one voucher line per account, in account order).
    QVector<ProductAmount> personLines;
};

struct Account {
    QString accno;
    QString accname;
    friend bool operator==(const Account&, const Account&) = default;
};

// ---- the rule tables ---------------------------------------------------------------------

// BankBook: the document's bank book (a transfer's receiving book); OtherBankBook: a
// transfer's paying book; ChequePersons: the accounts of the persons of a cheque
// document's cheques, each with the sum of its cheques.
enum class AccountFrom { Pattern, Person, ProductLines, BankBook, OtherBankBook, ChequePersons };
enum class AmountOf {
    AfterDiscount,
    Vat,
    AfterDiscountPlusVat,
    GrandTotal,
    Discount,
    Lines,
    NetTotal,  // the lines' total, less the VAT when the prices include it
    Cash,
    Cheques,
    TransferLessSellerFee,  // the transfer, less the fee when the seller bears it
    TransferPlusBuyerFee,   // the transfer, plus the fee when the buyer bears it
    TransferFee,
    Withholding,
    OtherExpenses,
    OtherIncome,
    BankAmount,
    BankAmountLessWithholding,
    BankFees,  // the fee from the paying book plus the fee in cash
    CashFee,
    BankAmountPlusAccountFee,  // what leaves the paying book
    Total,                     // the total before discount (a settlement's settled documents)
    AccountFee,                // the fee charged to the bank book
    BankAmountLessAccountFee,  // what reaches the bank book
};
enum class EntrySide { Debit, Credit };
enum class RowWhen {
    Always,            // whatever the account and the amount (0 shows as 0.00)
    AccountSet,        // the pattern row has an account
    VatRule,           // the pattern row has an account and the VAT is not 0
    FirstAccount,      // the row has an account and no earlier first-choice row was written
    Fallback,          // no first-choice row was written before it
    AmountAbove0,      // the amount is above 0
    TotalAbove0,       // the lines' total is above 0
    TransferAbove0,    // the transfer is above 0
    SellerFee,         // the seller bears the fee and it is above 0
    BuyerFee,          // the buyer bears the fee and it is above 0
    BankAmountAbove0,  // the bank document's amount is above 0, whatever the row's amount
};

struct PatternRowRule {
    AccountFrom account;
    AmountOf amount;
    EntrySide side;
    RowWhen when;
};

struct PatternLayout {
    Side person;
    QVector<PatternRowRule> rows;  // by position: rows[0] is the pattern's first row
};

// The layout of a pattern id, compared exactly; nullptr for an id that fills no rows.
const PatternLayout* patternLayout(const QString& patternid);

// Does a row of the layout within the pattern's first `rows` rows take its account from there?
bool layoutUses(const PatternLayout& layout, int rows, AccountFrom from);

// The lines of a pattern's rows (accounts in rowitem order) for a document. The person's
// and the bank books' accounts are asked only when a row uses them.
VoucherLines fillPattern(const PatternLayout& layout, const QVector<Account>& rows, const DocumentAmounts& amounts,
                         const Account& person, const Account& bankBook = Account{},
                         const Account& otherBankBook = Account{});
// The same written over what `lines` held: a row that holds the same texts already keeps
// them, and storage no one else shares is used again.
void fillPattern(VoucherLines& lines, const PatternLayout& layout, const QVector<Account>& rows,
                 const DocumentAmounts& amounts, const Account& person, const Account& bankBook,
                 const Account& otherBankBook);

// A mark for product lines that no one was given before.
quint64 newProductLinesMark();

// The very text (a copy of it, or both empty): told without comparing the characters.
inline bool sameText(const QString& a, const QString& b) {
    return a.constData() == b.constData() && a.size() == b.size();
}

// What a fill wrote over lines kept for the next fill, which then writes the amounts alone when
// the layout, the pattern's rows, the accounts, the rows written and the product lines' mark are
// those of before. Texts and rows are held, so that the same data is the same text.
struct PatternPlan {
    const PatternLayout* layout = nullptr;  // none: the next fill writes every row
    QVector<Account> rows;
    std::optional<Account> person;  // each only when a row takes it
    std::optional<Account> bankBook;
    std::optional<Account> otherBankBook;
    quint32 written = 0;        // the pattern's rows written, by position
    DocumentAmounts header;     // the amounts last written but the lines'
    quint32 read = 0;           // those the pattern's own rows read
    qsizetype productsAt = -1;  // the line of the first product row, when one pattern row takes them
    int productsRule = 0;       // that pattern row
    bool products = false;      // a row takes the product lines
    quint64 productLinesMark = 0;
    qsizetype productLines = 0;
    qsizetype lines = 0;
};
// The same over lines that only the plan's fill wrote since.
void fillPattern(VoucherLines& lines, PatternPlan& plan, const PatternLayout& layout, const QVector<Account>& rows,
                 const DocumentAmounts& amounts, const Account& person, const Account& bankBook,
                 const Account& otherBankBook);

// ---- user templates --------------------------------------------------------------------------

struct TemplateRow {
    QString accno;
    QString accname;  // as stored with the row
    QString drcr;     // "DR" or "CR", any letter case
    QString varid;    // "C1" to "C8", exact
};

// The amount of a template variable; nullopt for "C8" (a line the user fills) and for
// an id that is no variable (its row is left out).
std::optional<Decimal> templateVariable(const QString& varid, const DocumentAmounts& amounts);
bool isPlaceholderVariable(const QString& varid);

VoucherLines fillTemplate(const QVector<TemplateRow>& rows, const DocumentAmounts& amounts);

// ---- reading patterns and templates ---------------------------------------------------------

// What a pattern or template proposes: its book, branch and description, and the lines.
struct ProposedVoucher {
    QString bookid;
    QString branchid;
    QString description;  // as stored; see withPersonName
    VoucherLines lines;
};

// The pattern's header and rows; nullopt for an unknown id or a pattern without rows.
struct StoredPattern {
    QString bookid;
    QString branchid;
    QString description;
    QVector<Account> rows;
};
std::optional<StoredPattern> loadVoucherPattern(Connection& conn, const QString& patternid);
// The query loadVoucherPattern() reads (branchid, bookid, description, accno, accname,
// rowitem; the pattern id its one parameter), to read among other look-ups, and the
// pattern of its rows in their order.
QString voucherPatternRowsQuery();
std::optional<StoredPattern> voucherPatternOf(const QVector<QVector<QVariant>>& rows);

// The person's ledger account and its name from the chart: "-", "-" for a code that no
// person has (an empty code included); empty texts for a person without an account.
Account personAccount(Connection& conn, Side kind, const QString& personCode);

// The ledger account of a bank book and its name from the chart; empty texts for a book
// that is not on file or has no account.
Account bankBookAccount(Connection& conn, const QString& bookCode);

struct StoredTemplate {
    QString bookid;
    QString branchid;
    QString description;
    QVector<TemplateRow> rows;
};
// nullopt for an unknown id; a template without rows has no rows.
std::optional<StoredTemplate> loadUserTemplate(Connection& conn, const QString& tempid);
std::optional<ProposedVoucher> proposeFromTemplate(Connection& conn, const QString& tempid,
                                                   const DocumentAmounts& amounts);

// The description with every "@PER_NAME" (any letter case) replaced by the name.
QString withPersonName(const QString& description, const QString& personName);
// The description a new document takes from its proposal: the pattern's, trimmed, with
// every "@PER_NAME" replaced by the person's name; empty when the pattern gives none.
QString proposedDescription(const ProposedVoucher& proposal, const QString& personName);

}  // namespace postings
