#pragma once
// An other income or other expense (OtherIncomeExpenseKinds.h) as a value: the tax
// invoice, the amounts with VAT and withholding, the user template and the voucher the
// ledger page shows; its rules, its amounts and its store.
//
// Amounts: one computation over the one totals function (the amount as the lines' total,
// the part bearing VAT as the VAT lines), every figure to the satang, plus the
// withholding: the rate's share of the amount after discount, or the amount typed while
// the rate is 0. A discount typed as an amount stays likewise while its percent is 0.
//
// The store works inside the caller's transaction: the stored row locked first and
// refused when its voucher is posted or its period locked, the rules asked again, the
// number taken, the row written, the staged voucher and the tax row replaced under the
// document's source (module "SYS", the kind's code, the number); a failure anywhere
// leaves the caller to roll all of it back.
#include "core/Decimal.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentTotals.h"
#include "documents/LedgerEntry.h"
#include "documents/otherincome/OtherIncomeExpenseKinds.h"
#include "numbering/DocumentNumbering.h"
#include "postings/PostingSource.h"
#include "postings/VoucherPattern.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

// What the user types of the amounts.
struct OtherAmounts {
    std::optional<VatMode> vat = VatMode::Exclusive;  // none: no mode chosen, no VAT
    Decimal vatRate = Decimal(7);
    Decimal total;   // before discount
    Decimal calvat;  // the part of it that bears VAT
    DocumentDiscount discount;
    Decimal withholdingPercent;
    Decimal withholding;  // taken as typed while the percent is 0
};

// What follows from them, to the satang.
struct OtherTotals {
    Decimal discount;
    Decimal afterDiscount;
    Decimal baseVat;
    Decimal vat;
    Decimal grandTotal;
    Decimal withholding;
    friend bool operator==(const OtherTotals&, const OtherTotals&) = default;
};

// Throws SvError for a negative VAT or withholding rate and for a figure past the range.
OtherTotals computeOtherTotals(const OtherAmounts& amounts);

struct OtherIncomeExpense {
    OtherKind kind = OtherKind::Income;

    QString docno;
    QDate docdate;  // null: none
    QString taxno;
    // The tax-invoice number is the document number (the company's setting): it follows
    // the number the save takes.
    bool taxnoFollowsDocno = false;
    QDate taxdate;     // null: none
    int taxMonth = 0;  // filing month 1..12; 0: the tax date's month
    int taxYear = 0;   // filing year, Christian era; 0: the tax date's year
    QString personid;
    QString description;
    int productType = 0;  // 0 goods, 1 service
    int taxType = 0;      // withholding person type
    OtherAmounts amounts;
    // The figures as stored, shown as they are; none for a document not read from the store.
    std::optional<OtherTotals> stored;

    QString tempid;
    // Posts, kept by hand, and the voucher as the ledger page holds it; a stored
    // document's is read with it.
    LedgerEntry ledger;
    QString emprec;
    // The row's version as read; a save finding another is refused. None on a value never
    // read.
    std::optional<qint64> version;

    const OtherKindRow& row() const { return otherKind(kind); }
    OtherTotals totals() const { return computeOtherTotals(amounts); }
    // Module "SYS", the kind's code, the number, the voucher's book.
    postings::PostingSource postingSource() const;
    // What the template's variables take.
    postings::DocumentAmounts templateAmounts() const;
    int filingMonth() const;
    int filingYear() const;
    bool carriesTaxRow() const;
};

extern const QString kOtherPostedEdit;
extern const QString kOtherPostedDelete;
extern const QString kOtherLockedPeriod;
extern const QString kOtherNegativeRate;

// The rules the document breaks, first one first, as the save asks them before it writes:
// the date (outside the periods, in a locked period), the number (unless the series gives
// it), the tax-invoice number unless there is no VAT, the person, a negative rate or
// withholding, the template, and with a voucher its book, branch, balance, accounts and
// one-sided rows, the tax invoice held by another document and the voucher number used by
// another. Throws SvError when a rule cannot run. `storedDocno`: empty for a new document.
std::optional<DocumentFault> checkOtherIncomeExpense(Connection& conn, const OtherIncomeExpense& doc,
                                                     const QString& storedDocno, bool numberFromSeries = false);

class OtherIncomeExpenseStore {
public:
    explicit OtherIncomeExpenseStore(Connection& conn) : m_conn(conn) {}

    // The stored document with its staged voucher, read at one moment; none when there is
    // none. Throws SvError.
    std::optional<OtherIncomeExpense> load(OtherKind kind, const QString& docno);
    NumberSource numberSource(OtherKind kind) const;

    // Inside the caller's transaction. Throws DocumentFault for a refusal, NumberRefused
    // from the numbering; answers the number taken.
    TakenNumber save(const OtherIncomeExpense& doc, const QString& storedDocno, const QString& proposed = QString());
    // Inside the caller's transaction: the staged voucher, the tax row and the row.
    // Throws DocumentFault when the row is gone or holds another version than `shown` (the
    // version the workstation showed), the voucher is posted or the period locked.
    void remove(OtherKind kind, const QString& docno, std::optional<qint64> shown);

private:
    class Saving;
    // Locks the stored row and refuses one saved since `shown` was read, or a frozen one;
    // answers its version and saver, none when it is gone.
    std::optional<StoredVersion> lockStored(OtherKind kind, const QString& docno, bool forDelete,
                                            const std::optional<qint64>& shown);

    Connection& m_conn;
};
