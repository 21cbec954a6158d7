#include "postings/VoucherPattern.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <bit>

namespace postings {

namespace {

using R = PatternRowRule;
constexpr auto Pat = AccountFrom::Pattern;
constexpr auto Per = AccountFrom::Person;
constexpr auto Lines = AccountFrom::ProductLines;
constexpr auto Dr = EntrySide::Debit;
constexpr auto Cr = EntrySide::Credit;

// Payable creation and increase: after-discount and VAT debited, the grand total credited
// to the first of rows 3 and 4 with an account, else to the supplier.
QVector<R> payableCreation(RowWhen firstRow) {
    return {R{Pat, AmountOf::AfterDiscount, Dr, firstRow}, R{Pat, AmountOf::Vat, Dr, RowWhen::VatRule},
            R{Pat, AmountOf::GrandTotal, Cr, RowWhen::FirstAccount},
            R{Pat, AmountOf::GrandTotal, Cr, RowWhen::FirstAccount},
            R{Per, AmountOf::GrandTotal, Cr, RowWhen::Fallback}};
}

// Payable decrease: the grand total debited to the first of rows 1 and 2 with an account,
// else to the supplier; after-discount and VAT credited.
QVector<R> payableDecrease(RowWhen fourthRow) {
    return {R{Pat, AmountOf::GrandTotal, Dr, RowWhen::FirstAccount},
            R{Pat, AmountOf::GrandTotal, Dr, RowWhen::FirstAccount},
            R{Per, AmountOf::GrandTotal, Dr, RowWhen::Fallback}, R{Pat, AmountOf::AfterDiscount, Cr, fourthRow},
            R{Pat, AmountOf::Vat, Cr, RowWhen::VatRule}};
}

// Pattern accounts debited, the person credited.
const QVector<R> kPersonCredited = {R{Pat, AmountOf::AfterDiscount, Dr, RowWhen::Always},
                                    R{Pat, AmountOf::Vat, Dr, RowWhen::VatRule},
                                    R{Per, AmountOf::AfterDiscountPlusVat, Cr, RowWhen::Always}};
// The person debited, pattern accounts credited.
const QVector<R> kPersonDebited = {R{Per, AmountOf::AfterDiscountPlusVat, Dr, RowWhen::Always},
                                   R{Pat, AmountOf::AfterDiscount, Cr, RowWhen::Always},
                                   R{Pat, AmountOf::Vat, Cr, RowWhen::VatRule}};
// Credit sale and sale increase: the customer owes the grand total, the discount is
// debited, the lines credited per product account, the VAT credited.
const QVector<R> kCreditSale = {
    R{Per, AmountOf::GrandTotal, Dr, RowWhen::Always}, R{Pat, AmountOf::Discount, Dr, RowWhen::AmountAbove0},
    R{Lines, AmountOf::Lines, Cr, RowWhen::Always}, R{Pat, AmountOf::Vat, Cr, RowWhen::AmountAbove0}};

// Credit purchase and purchase increase: the lines debited per product account, the VAT
// debited, the supplier owed the grand total, the discount credited.
const QVector<R> kCreditPurchase = {
    R{Lines, AmountOf::Lines, Dr, RowWhen::Always}, R{Pat, AmountOf::Vat, Dr, RowWhen::AmountAbove0},
    R{Per, AmountOf::GrandTotal, Cr, RowWhen::Always}, R{Pat, AmountOf::Discount, Cr, RowWhen::AmountAbove0}};

// Cash sale: the means of payment, the fee the seller bears, the tax withheld, other
// expenses and the discount debited; the lines per product account, the VAT and other
// income credited. The bank book takes the transfer less the fee it bears.
const QVector<R> kCashSale = {R{Pat, AmountOf::Cash, Dr, RowWhen::AmountAbove0},
                              R{Pat, AmountOf::Cheques, Dr, RowWhen::AmountAbove0},
                              R{AccountFrom::BankBook, AmountOf::TransferLessSellerFee, Dr, RowWhen::TransferAbove0},
                              R{Pat, AmountOf::TransferFee, Dr, RowWhen::SellerFee},
                              R{Pat, AmountOf::Withholding, Dr, RowWhen::AmountAbove0},
                              R{Pat, AmountOf::OtherExpenses, Dr, RowWhen::AmountAbove0},
                              R{Pat, AmountOf::Discount, Dr, RowWhen::AmountAbove0},
                              R{Lines, AmountOf::Lines, Cr, RowWhen::Always},
                              R{Pat, AmountOf::Vat, Cr, RowWhen::AmountAbove0},
                              R{Pat, AmountOf::OtherIncome, Cr, RowWhen::AmountAbove0}};

// Cash purchase: the lines per product account, the VAT, other expenses and the fee the
// buyer bears debited; the means of payment, the tax withheld, the discount received and
// other income credited. The bank book pays the transfer plus the fee the buyer bears.
const QVector<R> kCashPurchase = {R{Lines, AmountOf::Lines, Dr, RowWhen::Always},
                                  R{Pat, AmountOf::Vat, Dr, RowWhen::AmountAbove0},
                                  R{Pat, AmountOf::OtherExpenses, Dr, RowWhen::AmountAbove0},
                                  R{Pat, AmountOf::TransferFee, Dr, RowWhen::BuyerFee},
                                  R{Pat, AmountOf::Cash, Cr, RowWhen::AmountAbove0},
                                  R{Pat, AmountOf::Cheques, Cr, RowWhen::AmountAbove0},
                                  R{AccountFrom::BankBook, AmountOf::TransferPlusBuyerFee, Cr, RowWhen::TransferAbove0},
                                  R{Pat, AmountOf::Withholding, Cr, RowWhen::AmountAbove0},
                                  R{Pat, AmountOf::Discount, Cr, RowWhen::AmountAbove0},
                                  R{Pat, AmountOf::OtherIncome, Cr, RowWhen::AmountAbove0}};

// Sales return: the returned sales (one row on the pattern's account) and the VAT debited,
// the customer and the discount given back credited.
const QVector<R> kSalesReturn = {
    R{Pat, AmountOf::NetTotal, Dr, RowWhen::TotalAbove0}, R{Pat, AmountOf::Vat, Dr, RowWhen::AmountAbove0},
    R{Per, AmountOf::GrandTotal, Cr, RowWhen::Always}, R{Pat, AmountOf::Discount, Cr, RowWhen::AmountAbove0}};

// Purchase return: the supplier and the discount given back debited, the returned
// purchases (one row on the pattern's account) and the VAT credited.
const QVector<R> kPurchaseReturn = {
    R{Per, AmountOf::GrandTotal, Dr, RowWhen::Always}, R{Pat, AmountOf::Discount, Dr, RowWhen::AmountAbove0},
    R{Pat, AmountOf::NetTotal, Cr, RowWhen::TotalAbove0}, R{Pat, AmountOf::Vat, Cr, RowWhen::AmountAbove0}};

// The bank documents: the bank book against the pattern's account, a transfer's two books
// with its fees, and bank income and charges net of the tax withheld.
constexpr auto Bank = AccountFrom::BankBook;
const QVector<R> kDeposit = {R{Bank, AmountOf::BankAmount, Dr, RowWhen::AmountAbove0},
                             R{Pat, AmountOf::BankAmount, Cr, RowWhen::AmountAbove0}};
const QVector<R> kWithdrawal = {R{Pat, AmountOf::BankAmount, Dr, RowWhen::AmountAbove0},
                                R{Bank, AmountOf::BankAmount, Cr, RowWhen::AmountAbove0}};
const QVector<R> kBankTransfer = {
    R{Bank, AmountOf::BankAmount, Dr, RowWhen::AmountAbove0}, R{Pat, AmountOf::BankFees, Dr, RowWhen::AmountAbove0},
    R{Pat, AmountOf::CashFee, Cr, RowWhen::AmountAbove0},
    R{AccountFrom::OtherBankBook, AmountOf::BankAmountPlusAccountFee, Cr, RowWhen::AmountAbove0}};
const QVector<R> kBankIncome = {R{Bank, AmountOf::BankAmountLessWithholding, Dr, RowWhen::BankAmountAbove0},
                                R{Pat, AmountOf::Withholding, Dr, RowWhen::AmountAbove0},
                                R{Pat, AmountOf::BankAmount, Cr, RowWhen::AmountAbove0}};
const QVector<R> kBankCharge = {R{Pat, AmountOf::BankAmount, Dr, RowWhen::AmountAbove0},
                                R{Bank, AmountOf::BankAmountLessWithholding, Cr, RowWhen::BankAmountAbove0},
                                R{Pat, AmountOf::Withholding, Cr, RowWhen::AmountAbove0}};

// Cheque clearing: a received cheque's net reaches the bank book, its fee debited, the
// cheques in advance credited; an issued cheque's amount leaves the bank book. A return
// puts each cheque back on its person's account, with the fee charged to the bank book.
constexpr auto Persons = AccountFrom::ChequePersons;
const QVector<R> kReceivedCleared = {R{Bank, AmountOf::BankAmountLessAccountFee, Dr, RowWhen::AmountAbove0},
                                     R{Pat, AmountOf::AccountFee, Dr, RowWhen::AmountAbove0},
                                     R{Pat, AmountOf::BankAmount, Cr, RowWhen::AmountAbove0}};
const QVector<R> kIssuedCleared = {R{Pat, AmountOf::BankAmount, Dr, RowWhen::AmountAbove0},
                                   R{Bank, AmountOf::BankAmount, Cr, RowWhen::AmountAbove0}};
const QVector<R> kReceivedReturned = {
    R{Persons, AmountOf::Lines, Dr, RowWhen::Always}, R{Pat, AmountOf::AccountFee, Dr, RowWhen::AmountAbove0},
    R{Bank, AmountOf::AccountFee, Cr, RowWhen::AmountAbove0}, R{Pat, AmountOf::BankAmount, Cr, RowWhen::AmountAbove0}};
const QVector<R> kIssuedReturned = {
    R{Pat, AmountOf::BankAmount, Dr, RowWhen::AmountAbove0}, R{Pat, AmountOf::AccountFee, Dr, RowWhen::AmountAbove0},
    R{Bank, AmountOf::AccountFee, Cr, RowWhen::AmountAbove0}, R{Persons, AmountOf::Lines, Cr, RowWhen::Always}};

// Customer receipt: the means of payment, the discount, the tax withheld, other means and
// the fee the company bears debited; the customer credited with the total settled and
// other income credited. The services' pattern moves the VAT between two accounts.
QVector<R> receipt(bool services) {
    QVector<R> rows = {R{Pat, AmountOf::Cash, Dr, RowWhen::AmountAbove0},
                       R{Pat, AmountOf::Cheques, Dr, RowWhen::AmountAbove0},
                       R{AccountFrom::BankBook, AmountOf::TransferLessSellerFee, Dr, RowWhen::TransferAbove0},
                       R{Pat, AmountOf::Discount, Dr, RowWhen::AmountAbove0},
                       R{Pat, AmountOf::Withholding, Dr, RowWhen::AmountAbove0},
                       R{Pat, AmountOf::OtherExpenses, Dr, RowWhen::AmountAbove0},
                       R{Pat, AmountOf::TransferFee, Dr, RowWhen::SellerFee}};
    if (services) rows << R{Pat, AmountOf::Vat, Dr, RowWhen::AmountAbove0};
    rows << R{Per, AmountOf::Total, Cr, RowWhen::Always};
    if (services) rows << R{Pat, AmountOf::Vat, Cr, RowWhen::AmountAbove0};
    rows << R{Pat, AmountOf::OtherIncome, Cr, RowWhen::AmountAbove0};
    return rows;
}

// Supplier payment: the supplier debited with the total settled, other expenses and the
// fee the company bears debited; the means of payment, the discount, the tax withheld and
// other income credited. The services' pattern moves the VAT between two accounts.
QVector<R> payment(bool services) {
    QVector<R> rows = {R{Per, AmountOf::Total, Dr, RowWhen::Always},
                       R{Pat, AmountOf::OtherExpenses, Dr, RowWhen::AmountAbove0},
                       R{Pat, AmountOf::TransferFee, Dr, RowWhen::BuyerFee}};
    if (services) rows << R{Pat, AmountOf::Vat, Dr, RowWhen::AmountAbove0};
    rows << R{AccountFrom::BankBook, AmountOf::TransferPlusBuyerFee, Cr, RowWhen::TransferAbove0}
         << R{Pat, AmountOf::Cash, Cr, RowWhen::AmountAbove0} << R{Pat, AmountOf::Cheques, Cr, RowWhen::AmountAbove0}
         << R{Pat, AmountOf::Discount, Cr, RowWhen::AmountAbove0}
         << R{Pat, AmountOf::Withholding, Cr, RowWhen::AmountAbove0};
    if (services) rows << R{Pat, AmountOf::Vat, Cr, RowWhen::AmountAbove0};
    rows << R{Pat, AmountOf::OtherIncome, Cr, RowWhen::AmountAbove0};
    return rows;
}

const QHash<QString, PatternLayout>& layouts() {
    static const QHash<QString, PatternLayout> table = [] {
        QHash<QString, PatternLayout> t;
        auto add = [&t](std::initializer_list<const char*> ids, Side person, const QVector<R>& rows) {
            for (const char* id : ids) t.insert(QString::fromLatin1(id), PatternLayout{person, rows});
        };
        const auto S = Side::Purchase;
        const auto C = Side::Sales;
        add({"$AP01"}, S, payableCreation(RowWhen::AccountSet));
        add({"$AP02", "$AP03", "$AP05", "$AP06", "$AP07", "$AP08"}, S, payableCreation(RowWhen::Always));
        add({"$AP04"}, S, kPersonCredited);
        add({"$AP09"}, S, payableDecrease(RowWhen::AccountSet));
        add({"$AP10", "$AP11", "$AP13", "$AP14", "$AP15", "$AP16"}, S, payableDecrease(RowWhen::Always));
        add({"$AP12"}, S, kPersonDebited);
        add({"$AR01", "$AR02"}, C, kPersonDebited);
        add({"$AR03", "$AR04"}, C, kPersonCredited);
        add({"$SAL02", "$SAL03", "$SAL06", "$SAL07"}, C, kCreditSale);
        add({"$PUR02", "$PUR03", "$PUR06", "$PUR07"}, S, kCreditPurchase);
        add({"$SAL01"}, C, kCashSale);
        add({"$PUR01"}, S, kCashPurchase);
        add({"$SAL04", "$SAL05"}, C, kSalesReturn);
        add({"$PUR04", "$PUR05"}, S, kPurchaseReturn);
        add({"$SAL08"}, C, receipt(false));
        add({"$SAL09"}, C, receipt(true));
        add({"$PUR08"}, S, payment(false));
        add({"$PUR09"}, S, payment(true));
        add({"$CQ01"}, C, kDeposit);
        add({"$CQ02"}, C, kWithdrawal);
        add({"$CQ07"}, C, kBankTransfer);
        add({"$CQ08"}, C, kBankIncome);
        add({"$CQ09"}, C, kBankCharge);
        add({"$CQ03"}, C, kReceivedCleared);
        add({"$CQ04"}, C, kReceivedReturned);
        add({"$CQ05"}, S, kIssuedCleared);
        add({"$CQ06"}, S, kIssuedReturned);
        return t;
    }();
    return table;
}

Q_ALWAYS_INLINE Decimal amountOf(AmountOf a, const DocumentAmounts& d) {
    switch (a) {
        case AmountOf::AfterDiscount:
            return d.afterDiscount;
        case AmountOf::Vat:
            return d.vat;
        case AmountOf::AfterDiscountPlusVat:
            return d.afterDiscount + d.vat;
        case AmountOf::GrandTotal:
            return d.grandTotal;
        case AmountOf::Discount:
            return d.discount;
        case AmountOf::NetTotal:
            return d.vatIncluded ? d.total - d.vat : d.total;
        case AmountOf::Cash:
            return d.cash;
        case AmountOf::Cheques:
            return d.cheques;
        case AmountOf::TransferLessSellerFee:
            return d.feeBySeller ? d.transfer - d.transferFee : d.transfer;
        case AmountOf::TransferPlusBuyerFee:
            return d.feeBySeller ? d.transfer : d.transfer + d.transferFee;
        case AmountOf::TransferFee:
            return d.transferFee;
        case AmountOf::Withholding:
            return d.withholding;
        case AmountOf::OtherExpenses:
            return d.otherExpenses;
        case AmountOf::OtherIncome:
            return d.otherIncome;
        case AmountOf::BankAmount:
            return d.bankAmount;
        case AmountOf::BankAmountLessWithholding:
            return d.bankAmount - d.withholding;
        case AmountOf::BankFees:
            return d.accountFee + d.cashFee;
        case AmountOf::CashFee:
            return d.cashFee;
        case AmountOf::BankAmountPlusAccountFee:
            return d.bankAmount + d.accountFee;
        case AmountOf::Total:
            return d.total;
        case AmountOf::AccountFee:
            return d.accountFee;
        case AmountOf::BankAmountLessAccountFee:
            return d.bankAmount - d.accountFee;
        case AmountOf::Lines:
            break;
    }
    return Decimal();
}

VoucherLine lineOf(const Account& account, EntrySide side, Decimal amount) {
    VoucherLine l;
    l.accno = account.accno;
    l.accname = account.accname;
    (side == EntrySide::Debit ? l.debit : l.credit) = amount;
    return l;
}

// Sets the text unless it holds that very text already (a copy of it, or both empty).
inline void setText(QString& to, const QString& from) {
    if (!sameText(to, from)) to = from;
}

// Writes a fill's lines over those the list held: a row that holds the same texts keeps
// them, so that filling again after an edit copies no texts; the rows left over go.
class LineWriter {
public:
    // The rows there are written over in place (a list shared with another is copied first).
    explicit LineWriter(VoucherLines& lines) : m_lines(lines), m_held(lines.data()), m_heldCount(lines.size()) {}

    Q_ALWAYS_INLINE void add(const QString& accno, const QString& accname, EntrySide side, Decimal amount) {
        const Decimal debit = side == EntrySide::Debit ? amount : Decimal();
        const Decimal credit = side == EntrySide::Debit ? Decimal() : amount;
        if (m_at == m_heldCount) {
            append(accno, accname, debit, credit);
            return;
        }
        VoucherLine& l = m_held[m_at++];
        setText(l.accno, accno);
        setText(l.accname, accname);
        l.debit = debit;
        l.credit = credit;
        if (!l.description.isNull() || !l.depid.isNull() || !l.projectid.isNull()) clearRest(l);
        l.placeholder = false;
    }

    void finish() {
        if (m_at < m_lines.size()) m_lines.resize(m_at);
    }

private:
    Q_NEVER_INLINE static void clearRest(VoucherLine& l) {
        l.description = QString();
        l.depid = QString();
        l.projectid = QString();
    }

    Q_NEVER_INLINE void append(const QString& accno, const QString& accname, Decimal debit, Decimal credit) {
        m_lines.emplaceBack(accno, accname, debit, credit);
        ++m_at;
        ++m_heldCount;
        m_held = m_lines.data();
    }

    VoucherLines& m_lines;
    VoucherLine* m_held;
    qsizetype m_heldCount;
    qsizetype m_at = 0;
};

}  // namespace

const PatternLayout* patternLayout(const QString& patternid) {
    const auto& t = layouts();
    const auto it = t.constFind(patternid);
    return it == t.constEnd() ? nullptr : &it.value();
}

bool layoutUses(const PatternLayout& layout, int rows, AccountFrom from) {
    for (int i = 0; i < layout.rows.size() && i < rows; ++i)
        if (layout.rows[i].account == from) return true;
    return false;
}

VoucherLines fillPattern(const PatternLayout& layout, const QVector<Account>& rows, const DocumentAmounts& amounts,
                         const Account& person, const Account& bankBook, const Account& otherBankBook) {
    VoucherLines lines;
    fillPattern(lines, layout, rows, amounts, person, bankBook, otherBankBook);
    return lines;
}

namespace {

// Whether a pattern row other than the lines' is written, `firstTaken` kept across the rows.
Q_ALWAYS_INLINE bool rowWritten(const PatternRowRule& rule, const Account& own, const DocumentAmounts& amounts,
                                Decimal amount, bool& firstTaken) {
    bool write = false;
    switch (rule.when) {
        case RowWhen::Always:
            write = true;
            break;
        case RowWhen::AccountSet:
            write = !own.accno.isEmpty();
            break;
        case RowWhen::VatRule:
            write = !own.accno.isEmpty() && !amounts.vat.isZero();
            break;
        case RowWhen::FirstAccount:
            write = !own.accno.isEmpty() && !firstTaken;
            firstTaken = firstTaken || write;
            break;
        case RowWhen::Fallback:
            write = !firstTaken;
            break;
        case RowWhen::AmountAbove0:
            write = amount > Decimal();
            break;
        case RowWhen::TotalAbove0:
            write = amounts.total > Decimal();
            break;
        case RowWhen::TransferAbove0:
            write = amounts.transfer > Decimal();
            break;
        case RowWhen::SellerFee:
            write = amounts.feeBySeller && amounts.transferFee > Decimal();
            break;
        case RowWhen::BuyerFee:
            write = !amounts.feeBySeller && amounts.transferFee > Decimal();
            break;
        case RowWhen::BankAmountAbove0:
            write = amounts.bankAmount > Decimal();
            break;
    }
    return write;
}

Decimal& amountIn(VoucherLine& l, EntrySide side) { return side == EntrySide::Debit ? l.debit : l.credit; }

Q_ALWAYS_INLINE bool sameAccount(const Account& a, const Account& b) {
    return sameText(a.accno, b.accno) && sameText(a.accname, b.accname);
}

// The fill: the pattern's rows written over the lines. `written` gets the pattern's rows
// written, by position; it is emptied when a row's lines were summed here (no plan keeps them).
void fillRows(VoucherLines& lines, const PatternLayout& layout, const QVector<Account>& rows,
              const DocumentAmounts& amounts, const Account& person, const Account& bankBook,
              const Account& otherBankBook, std::optional<quint32>& written) {
    const QVector<DocumentAmounts::ProductAmount>& productLines = amounts.productLinesGiven();
    lines.reserve(rows.size() + productLines.size() + amounts.personLines.size());
    LineWriter out(lines);
    bool firstTaken = false;
    for (int p = 0; p < rows.size() && p < layout.rows.size(); ++p) {
        const PatternRowRule& rule = layout.rows[p];
        const Account& own = rows[p];
        if (rule.account == AccountFrom::ChequePersons) {
            // One line per account, in account order, each the exact sum of its cheques.
            QMap<QString, DocumentAmounts::ProductAmount> byAccount;
            for (const auto& l : amounts.personLines) {
                auto it = byAccount.find(l.accno);
                if (it == byAccount.end()) {
                    byAccount.insert(l.accno, l);
                    continue;
                }
                if (l.accname > it->accname) it->accname = l.accname;
                it->amount += l.amount;
            }
            for (const auto& sum : byAccount) out.add(sum.accno, sum.accname, rule.side, sum.amount);
            written.reset();
            continue;
        }
        if (rule.account == AccountFrom::ProductLines) {
            // Lines already one per account in account order (as the documents give
            // them) are written as they come.
            bool grouped = true;
            for (int i = 1; grouped && !amounts.productLinesByAccount && i < productLines.size(); ++i)
                grouped = productLines[i - 1].accno < productLines[i].accno;
            if (grouped) {
                for (const auto& l : productLines) out.add(l.accno, l.accname, rule.side, l.amount);
                continue;
            }
            written.reset();
            QMap<QString, DocumentAmounts::ProductAmount> byAccount;
            for (const auto& l : productLines) {
                auto it = byAccount.find(l.accno);
                if (it == byAccount.end()) {
                    byAccount.insert(l.accno, l);
                    continue;
                }
                if (l.accname > it->accname) it->accname = l.accname;
                it->amount += l.amount;
            }
            for (const auto& sum : byAccount) out.add(sum.accno, sum.accname, rule.side, sum.amount);
            continue;
        }
        const Decimal amount = amountOf(rule.amount, amounts);
        const bool write = rowWritten(rule, own, amounts, amount, firstTaken);
        if (!write) continue;
        if (written && p < 32) *written = *written | (quint32(1) << p);
        const Account& account = rule.account == AccountFrom::Person          ? person
                                 : rule.account == AccountFrom::BankBook      ? bankBook
                                 : rule.account == AccountFrom::OtherBankBook ? otherBankBook
                                                                              : own;
        out.add(account.accno, account.accname, rule.side, amount);
    }
    out.finish();
}

}  // namespace

void fillPattern(VoucherLines& lines, const PatternLayout& layout, const QVector<Account>& rows,
                 const DocumentAmounts& amounts, const Account& person, const Account& bankBook,
                 const Account& otherBankBook) {
    std::optional<quint32> written;
    fillRows(lines, layout, rows, amounts, person, bankBook, otherBankBook, written);
}

quint64 newProductLinesMark() {
    static std::atomic<quint64> last{0};
    return ++last;
}

namespace {

// The amounts other than the lines' that a pattern's own rows read, a bit each.
constexpr Decimal DocumentAmounts::*kHeaderAmounts[] = {
    &DocumentAmounts::total,       &DocumentAmounts::discount,      &DocumentAmounts::afterDiscount,
    &DocumentAmounts::vat,         &DocumentAmounts::withholding,   &DocumentAmounts::grandTotal,
    &DocumentAmounts::cash,        &DocumentAmounts::cheques,       &DocumentAmounts::transfer,
    &DocumentAmounts::transferFee, &DocumentAmounts::otherExpenses, &DocumentAmounts::otherIncome,
    &DocumentAmounts::bankAmount,  &DocumentAmounts::accountFee,    &DocumentAmounts::cashFee};
enum HeaderAmount : quint32 {
    HTotal = 1u << 0,
    HDiscount = 1u << 1,
    HAfterDiscount = 1u << 2,
    HVat = 1u << 3,
    HWithholding = 1u << 4,
    HGrandTotal = 1u << 5,
    HCash = 1u << 6,
    HCheques = 1u << 7,
    HTransfer = 1u << 8,
    HTransferFee = 1u << 9,
    HOtherExpenses = 1u << 10,
    HOtherIncome = 1u << 11,
    HBankAmount = 1u << 12,
    HAccountFee = 1u << 13,
    HCashFee = 1u << 14,
    HVatIncluded = 1u << 15,
    HFeeBySeller = 1u << 16,
};
constexpr quint32 kEveryHeaderAmount = (1u << 17) - 1;

// What amountOf() reads for each amount; every amount it does not name reads all.
quint32 readBy(AmountOf a) {
    switch (a) {
        case AmountOf::AfterDiscount:
            return HAfterDiscount;
        case AmountOf::Vat:
            return HVat;
        case AmountOf::AfterDiscountPlusVat:
            return HAfterDiscount | HVat;
        case AmountOf::GrandTotal:
            return HGrandTotal;
        case AmountOf::Discount:
            return HDiscount;
        case AmountOf::NetTotal:
            return HVatIncluded | HTotal | HVat;
        case AmountOf::Cash:
            return HCash;
        case AmountOf::Cheques:
            return HCheques;
        case AmountOf::TransferLessSellerFee:
        case AmountOf::TransferPlusBuyerFee:
            return HFeeBySeller | HTransfer | HTransferFee;
        case AmountOf::TransferFee:
            return HTransferFee;
        case AmountOf::Withholding:
            return HWithholding;
        case AmountOf::OtherExpenses:
            return HOtherExpenses;
        case AmountOf::OtherIncome:
            return HOtherIncome;
        case AmountOf::BankAmount:
            return HBankAmount;
        case AmountOf::BankAmountLessWithholding:
            return HBankAmount | HWithholding;
        case AmountOf::BankFees:
            return HAccountFee | HCashFee;
        case AmountOf::CashFee:
            return HCashFee;
        case AmountOf::BankAmountPlusAccountFee:
        case AmountOf::BankAmountLessAccountFee:
            return HBankAmount | HAccountFee;
        case AmountOf::Total:
            return HTotal;
        case AmountOf::AccountFee:
            return HAccountFee;
        case AmountOf::Lines:
            return 0;
    }
    return kEveryHeaderAmount;
}

// What rowWritten() reads besides the row's amount and account.
quint32 readBy(RowWhen w) {
    switch (w) {
        case RowWhen::Always:
        case RowWhen::AccountSet:
        case RowWhen::FirstAccount:
        case RowWhen::Fallback:
        case RowWhen::AmountAbove0:
            return 0;
        case RowWhen::VatRule:
            return HVat;
        case RowWhen::TotalAbove0:
            return HTotal;
        case RowWhen::TransferAbove0:
            return HTransfer;
        case RowWhen::SellerFee:
        case RowWhen::BuyerFee:
            return HFeeBySeller | HTransferFee;
        case RowWhen::BankAmountAbove0:
            return HBankAmount;
    }
    return kEveryHeaderAmount;
}

// The amounts the pattern's own rows read are those of `b`.
bool sameHeader(const DocumentAmounts& a, const DocumentAmounts& b, quint32 read) {
    if ((read & HVatIncluded) && a.vatIncluded != b.vatIncluded) return false;
    if ((read & HFeeBySeller) && a.feeBySeller != b.feeBySeller) return false;
    for (quint32 m = read & (HVatIncluded - 1); m; m &= m - 1) {
        Decimal DocumentAmounts::*const amount = kHeaderAmounts[std::countr_zero(m)];
        if (a.*amount != b.*amount) return false;
    }
    return true;
}

void keepHeader(DocumentAmounts& to, const DocumentAmounts& from) {
    for (Decimal DocumentAmounts::*const amount : kHeaderAmounts) to.*amount = from.*amount;
    to.vatIncluded = from.vatIncluded;
    to.feeBySeller = from.feeBySeller;
}

// The product lines' amounts written over their rows from `to` on.
void writeAmounts(VoucherLine* to, const QVector<DocumentAmounts::ProductAmount>& lines, EntrySide side) {
    const DocumentAmounts::ProductAmount* from = lines.constData();
    const DocumentAmounts::ProductAmount* const end = from + lines.size();
    if (side == EntrySide::Debit)
        for (; from != end; ++from, ++to) to->debit = from->amount;
    else
        for (; from != end; ++from, ++to) to->credit = from->amount;
}

// The amounts alone written over the lines the plan's fill wrote; false (some amounts perhaps
// written) when any row would differ in more than its amount. The pattern's own rows are
// written only when the amounts they take changed since.
bool fillAmounts(VoucherLines& lines, PatternPlan& plan, const PatternLayout& layout, const QVector<Account>& rows,
                 const DocumentAmounts& amounts, const Account& person, const Account& bankBook,
                 const Account& otherBankBook) {
    if (plan.layout != &layout || plan.lines != lines.size() || !lines.isDetached()) return false;
    if (plan.rows.constData() != rows.constData() || plan.rows.size() != rows.size()) return false;
    // Only the accounts the rows take count.
    if ((plan.person.has_value() && !sameAccount(*plan.person, person)) ||
        (plan.bankBook.has_value() && !sameAccount(*plan.bankBook, bankBook)) ||
        (plan.otherBankBook.has_value() && !sameAccount(*plan.otherBankBook, otherBankBook)))
        return false;
    if (plan.products && (plan.productLinesMark != amounts.productLinesMark ||
                          plan.productLines != amounts.productLinesGiven().size() || !amounts.productLinesByAccount))
        return false;
    VoucherLine* out = lines.data();
    const bool header = sameHeader(plan.header, amounts, plan.read);
    if (header && plan.productsAt >= 0) {
        // The pattern's own rows hold their amounts already.
        writeAmounts(out + plan.productsAt, amounts.productLinesGiven(), layout.rows[plan.productsRule].side);
        return true;
    }
    qsizetype at = 0;
    bool firstTaken = false;
    const qsizetype n = std::min(rows.size(), layout.rows.size());
    for (qsizetype p = 0; p < n; ++p) {
        const PatternRowRule& rule = layout.rows[p];
        if (rule.account == AccountFrom::ProductLines) {
            writeAmounts(out + at, amounts.productLinesGiven(), rule.side);
            at += amounts.productLinesGiven().size();
            continue;
        }
        if (header) {
            at += (plan.written >> p) & 1;
            continue;
        }
        const Decimal amount = amountOf(rule.amount, amounts);
        const bool write = rowWritten(rule, rows[p], amounts, amount, firstTaken);
        if (write != ((plan.written >> p) & 1)) return false;
        if (write) amountIn(out[at++], rule.side) = amount;
    }
    if (!header) keepHeader(plan.header, amounts);
    return true;
}

}  // namespace

void fillPattern(VoucherLines& lines, PatternPlan& plan, const PatternLayout& layout, const QVector<Account>& rows,
                 const DocumentAmounts& amounts, const Account& person, const Account& bankBook,
                 const Account& otherBankBook) {
    if (fillAmounts(lines, plan, layout, rows, amounts, person, bankBook, otherBankBook)) return;
    plan.layout = nullptr;  // kept only once the fill is whole
    std::optional<quint32> written(0);
    fillRows(lines, layout, rows, amounts, person, bankBook, otherBankBook, written);
    // Product lines are kept only when given again under their mark, as they come.
    const bool products = layoutUses(layout, int(rows.size()), AccountFrom::ProductLines);
    if (!written || std::min(rows.size(), layout.rows.size()) > 32) return;
    if (products && (amounts.productLinesMark == 0 || !amounts.productLinesByAccount)) return;
    plan.rows = rows;
    const auto used = [&](AccountFrom from, const Account& account) {
        return layoutUses(layout, int(rows.size()), from) ? std::optional<Account>(account) : std::nullopt;
    };
    plan.person = used(AccountFrom::Person, person);
    plan.bankBook = used(AccountFrom::BankBook, bankBook);
    plan.otherBankBook = used(AccountFrom::OtherBankBook, otherBankBook);
    plan.written = *written;
    keepHeader(plan.header, amounts);
    plan.read = 0;
    plan.productsAt = -1;
    int productRules = 0;
    for (qsizetype p = 0; p < std::min(rows.size(), layout.rows.size()); ++p) {
        plan.read |= readBy(layout.rows[p].amount) | readBy(layout.rows[p].when);
        if (layout.rows[p].account != AccountFrom::ProductLines) continue;
        // The rows before the lines' are the pattern's own written before them.
        plan.productsAt = std::popcount(*written & ((quint32(1) << p) - 1));
        plan.productsRule = int(p);
        ++productRules;
    }
    if (productRules != 1) plan.productsAt = -1;
    plan.products = products;
    plan.productLinesMark = amounts.productLinesMark;
    plan.productLines = amounts.productLinesGiven().size();
    plan.lines = lines.size();
    plan.layout = &layout;
}

// ---- user templates ------------------------------------------------------------------------

namespace {

struct Variable {
    const char* varid;
    Decimal (*amount)(const DocumentAmounts&);  // nullptr: a line the user fills
};

const Variable kVariables[] = {
    {"C1", [](const DocumentAmounts& d) { return d.total; }},
    {"C2", [](const DocumentAmounts& d) { return d.discount; }},
    {"C3", [](const DocumentAmounts& d) { return d.afterDiscount; }},
    {"C4", [](const DocumentAmounts& d) { return d.vat; }},
    {"C5", [](const DocumentAmounts& d) { return d.withholding; }},
    {"C6", [](const DocumentAmounts& d) { return d.grandTotal; }},
    {"C7", [](const DocumentAmounts& d) { return d.grandTotal - d.withholding; }},
    {"C8", nullptr},
};

const Variable* variable(const QString& varid) {
    for (const Variable& v : kVariables)
        if (varid == QLatin1String(v.varid)) return &v;
    return nullptr;
}

}  // namespace

std::optional<Decimal> templateVariable(const QString& varid, const DocumentAmounts& amounts) {
    const Variable* v = variable(varid);
    if (!v || !v->amount) return std::nullopt;
    return v->amount(amounts);
}

bool isPlaceholderVariable(const QString& varid) {
    const Variable* v = variable(varid);
    return v && !v->amount;
}

VoucherLines fillTemplate(const QVector<TemplateRow>& rows, const DocumentAmounts& amounts) {
    VoucherLines lines;
    for (const TemplateRow& r : rows) {
        const Decimal amount = templateVariable(r.varid, amounts).value_or(Decimal());
        const QString side = r.drcr.toUpper();
        const Account account{r.accno, r.accname};
        if (side == QLatin1String("DR") && !amount.isZero()) {
            lines << lineOf(account, EntrySide::Debit, amount);
        } else if (side == QLatin1String("CR") && !amount.isZero()) {
            lines << lineOf(account, EntrySide::Credit, amount);
        } else if (isPlaceholderVariable(r.varid)) {
            VoucherLine l = lineOf(account, EntrySide::Debit, Decimal());
            l.placeholder = true;
            lines << l;
        }
    }
    return lines;
}

// ---- reading patterns and templates --------------------------------------------------------

QString voucherPatternRowsQuery() {
    return QStringLiteral(
        "SELECT h.branchid, h.bookid, h.description, s.accno, c.accname, s.rowitem FROM tb_gl_pattern_voucher h "
        "INNER JOIN tb_gl_pattern_voucher_sub s ON h.patternid = s.patternid "
        "LEFT OUTER JOIN tb_gl_accchart c ON s.accno = c.accno WHERE h.patternid = ?");
}

std::optional<StoredPattern> voucherPatternOf(const QVector<QVector<QVariant>>& rows) {
    std::optional<StoredPattern> p;
    for (const QVector<QVariant>& r : rows) {
        if (!p) {
            p.emplace();
            p->branchid = textFromDb(r[0]);
            p->bookid = textFromDb(r[1]);
            p->description = textFromDb(r[2]);
        }
        p->rows << Account{textFromDb(r[3]), textFromDb(r[4])};
    }
    return p;
}

std::optional<StoredPattern> loadVoucherPattern(Connection& conn, const QString& patternid) {
    ReusedQuery q = conn.QueryReused(voucherPatternRowsQuery() + QStringLiteral(" ORDER BY s.rowitem"), {patternid});
    QVector<QVector<QVariant>> rows;
    while (nextRow(*q)) rows.append({q->value(0), q->value(1), q->value(2), q->value(3), q->value(4)});
    return voucherPatternOf(rows);
}

Account personAccount(Connection& conn, Side kind, const QString& personCode) {
    const QString table = personTable(kind);
    ReusedQuery q =
        conn.QueryReused(QStringLiteral("SELECT p.acc_no, c.accname FROM %1 p "
                                        "LEFT OUTER JOIN tb_gl_accchart c ON p.acc_no = c.accno WHERE p.id = ?")
                             .arg(table),
                         {personCode});
    if (personCode.isEmpty() || !nextRow(*q)) return Account{QStringLiteral("-"), QStringLiteral("-")};
    return Account{textFromDb(q->value(0)), textFromDb(q->value(1))};
}

Account bankBookAccount(Connection& conn, const QString& bookCode) {
    ReusedQuery q = conn.QueryReused(QStringLiteral("SELECT b.acc_no, c.accname FROM tb_sys_bankbook b "
                                                    "LEFT OUTER JOIN tb_gl_accchart c ON b.acc_no = c.accno "
                                                    "WHERE b.acc_id = ? ORDER BY b.acc_type"),
                                     {bookCode});
    if (!nextRow(*q)) return Account{};
    return Account{textFromDb(q->value(0)), textFromDb(q->value(1))};
}

std::optional<StoredTemplate> loadUserTemplate(Connection& conn, const QString& tempid) {
    ReusedQuery q =
        conn.QueryReused(QStringLiteral("SELECT h.branchid, h.bookid, h.description, s.accno, s.accname, s.drcr, "
                                        "s.varid, s.rowitem FROM tb_gl_template h "
                                        "LEFT OUTER JOIN tb_gl_template_sub s ON h.tempid = s.tempid "
                                        "WHERE h.tempid = ? ORDER BY s.rowitem"),
                         {tempid});
    std::optional<StoredTemplate> t;
    while (nextRow(*q)) {
        if (!t) {
            t.emplace();
            t->branchid = textFromDb(q->value(0));
            t->bookid = textFromDb(q->value(1));
            t->description = textFromDb(q->value(2));
        }
        if (q->value(7).isNull()) continue;  // a template without rows
        t->rows << TemplateRow{textFromDb(q->value(3)), textFromDb(q->value(4)), textFromDb(q->value(5)),
                               textFromDb(q->value(6))};
    }
    return t;
}

std::optional<ProposedVoucher> proposeFromTemplate(Connection& conn, const QString& tempid,
                                                   const DocumentAmounts& amounts) {
    const std::optional<StoredTemplate> t = loadUserTemplate(conn, tempid);
    if (!t) return std::nullopt;
    return ProposedVoucher{t->bookid, t->branchid, t->description, fillTemplate(t->rows, amounts)};
}

QString withPersonName(const QString& description, const QString& personName) {
    QString s = description;
    return s.replace(QStringLiteral("@PER_NAME"), personName, Qt::CaseInsensitive);
}

QString proposedDescription(const ProposedVoucher& proposal, const QString& personName) {
    const QString pattern = proposal.description.trimmed();
    return pattern.isEmpty() ? QString() : withPersonName(pattern, personName.trimmed());
}

}  // namespace postings
