#pragma once
// The settlements: a customer receipt and a supplier payment, one class told the side.
// A settlement pays open debts of one person (OpenDebts), each line naming its debt by
// identity, by cash, cheques (received on a receipt, issued on a payment), a bank
// transfer, another means and tax withheld; it may name the bill it settles (holdbill).
// Its store is SettlementStore.h.
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "core/Side.h"
#include "core/SqlCondition.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"
#include "documents/KindHead.h"
#include "documents/LedgerEntry.h"
#include "opendebts/OpenDebts.h"
#include "postings/ChequeWriter.h"
#include "postings/PostingSource.h"
#include "schema/Series.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

// What tells the receipt from the payment.
struct SettlementKind : KindHead {
    Side side = Side::Sales;
    QString lineTable;     // "tb_ar_receipt_sub"
    QString module;        // "AR": the source module of its postings
    QString postingKind;   // the kind of its postings within the module
    QString firstPattern;  // "$SAL08"
    QString lastPattern;   // "$SAL09"
    int printType = 0;
    QString billTable;      // "tb_ar_bill": the bill it may hold
    QString billCaption;    // "ใบวางบิล"
    QString billWindow;     // "frm_Ar_Bill": the bill's own window
    CodeSearch billSearch;  // the person's bills not yet settled in full (openBillCondition)
    postings::ChequeDirection cheques = postings::ChequeDirection::Received;
    QString taxSide;  // the tax row's status: "S" sales, "P" purchase
    CodeKind person = CodeKind::Customer;
    QString personCaption;  // "รหัสลูกหนี้"
    QString paidCaption;    // "ยอดรับชำระ"

    bool receives() const { return side == Side::Sales; }
    // A receipt or payment posts what was received or paid on the sides its pattern
    // names: a negative row on the ledger page is a mistake.
    LedgerEntryRules ledger{.negativeRowsRefused = true};
};

const SettlementKind& settlementKind(Side side);

// The condition of the bill search: the person's bills whose amount the lines of every
// settlement naming them have not yet paid in full.
SqlCondition openBillCondition(Side side, const QString& personid);

// Columns of a settlement line.
namespace settleline {
enum Column : int {
    DocnoRef = 0,
    DocdateRef,
    Vattype,
    TaxnoRef,
    Amount,
    RemainPay,
    Payment,
    Basevat,
    Amountvat,
    DebtClass,  // hidden: the debt's identity
    DebtModule,
    DebtKind,
    ColumnCount
};
}

struct Settlement {
    Side side = Side::Sales;
    QString docno;
    QDate docdate;  // required
    QString taxno;
    // The tax-invoice number is the receipt's number (the company's setting): it follows
    // the number the save takes.
    bool taxnoFollowsDocno = false;
    QDate taxdate;  // null: the document's date
    // The form asks for the tax invoice's own date (its VAT page is open): a number without
    // a date is refused rather than dated as the document.
    bool taxdateAsked = false;
    // The tax date typed is no real date (30/02): refused, never replaced by the document's.
    bool taxdateUnreadable = false;
    QString personid;
    QString description;
    QString holdbill;  // the bill settled; empty: none
    int productType = 0;
    int taxType = 0;  // the person's type for withholding: 0 not given, 1 juristic, 2 natural
    int vatType = 0;  // VatMode: 0 on top, 1 included, 2 none
    Decimal vatRate;
    // "Ref. ภาษีเดิม" (refmas): the VAT base and VAT are the settled documents' own, shared
    // by payment; otherwise they are the typed ones below, worked out from the calculation
    // base or typed by hand.
    bool vatFromDocuments = true;
    Decimal typedBaseVat;
    Decimal typedVat;
    Decimal discount;         // the discount typed as an amount
    Decimal discountPercent;  // not 0: the discount is this percent of the total
    Decimal payCash;
    Decimal payCheque;
    Decimal payTransfer;
    Decimal payOther;
    Decimal payWithholding;
    bool feeBySeller = false;  // pay_convention "S"
    Decimal incomeOther;
    QString transferBookId;
    Decimal transferFee;
    QString remark1, remark2, remark3;
    // Posts, kept by hand, and the voucher as the ledger page holds it; a stored
    // document's is read with it.
    LedgerEntry ledger;
    QString emprec;
    // The header's version as read; a save finding another is refused. None on a value
    // never read.
    std::optional<qint64> version;
    DocumentLines lines;
    DocumentLines cheques;  // the journal voucher's received or issued cheque lines

    const SettlementKind& kind() const { return settlementKind(side); }
    bool receives() const { return side == Side::Sales; }
    postings::PostingSource postingSource() const;
    // The lines that name a document, in order.
    DocumentLines writtenLines() const;
    // What the lines pay; the discount taken (a percent of it, or the amount typed); the
    // total less the discount.
    Decimal total() const;
    Decimal discountTaken() const;
    Decimal grandTotal() const { return total() - discountTaken(); }
    // What the VAT is worked out from when it is not the documents' own: on a receipt or
    // payment for services, the payments of the lines that bear VAT; 0 for goods.
    Decimal calculationBase() const;
    // The VAT base and VAT: from the documents, each line's signed share by payment over
    // amount, rounded to the satang (none without VAT); otherwise the typed ones.
    Decimal baseVat() const;
    Decimal vat() const;
    // Whether the settlement records its own tax invoice: services with a tax number and VAT.
    bool recordsTaxInvoice() const;
    Decimal chequeTotal() const;
    // What the means of payment leave of the grand total (0 when they meet it). A receipt
    // receives other income on top and counts its other payments as a means; a payment pays
    // its other expense (pay_other) on top and counts its other income as a means.
    Decimal unpaid() const;

    static LineDescriptor lineDescriptor();
    static LineDescriptor chequeDescriptor(Side side);
    static LineTable lineTable(Side side);
    // A line naming the open debt, paying all that is open.
    static DocumentLine lineOf(const OpenDebt& debt);
    static std::optional<DebtKey> keyOf(const DocumentLine& line);
};

// A VAT base and its VAT.
struct VatSplit {
    Decimal base;
    Decimal vat;
};

// An amount split at a rate (percent) by the VAT mode, to the satang: on top, the amount
// is the base; included, the VAT is taken out of it; none, no VAT. Throws SvError when
// the rate divides by zero or a figure leaves the range.
VatSplit splitVat(const Decimal& amount, const Decimal& rate, int mode);

// The VAT button over the base and VAT shown: the same result however often it is pressed.
// With VAT included, boxes that already hold a split of their sum keep it; otherwise the
// base shown is split.
VatSplit recalculatedVat(const VatSplit& shown, const Decimal& rate, int mode);

// The product type, VAT mode and rate of the settled document a key names, read from its
// own table by its class (an opening balance of the person, a creation or an adjustment of
// its module and kind); none when the document is not there. Throws SvError.
struct DocumentVatTerms {
    int productType = 0;
    int vatType = 0;
    Decimal vatRate;
};
std::optional<DocumentVatTerms> settledDocumentVat(Connection& conn, Side side, const QString& personid,
                                                   const DebtKey& key);

// Spreads a paid total over the lines that name a document, as much as is open on each:
// the decreases first take all they hold (what they lower adds to the total), then the
// other lines in grid order until the total runs out; the lines after it pay nothing.
// Answers what exceeds all that is open, placed on no line.
Decimal spreadPayment(DocumentLines& lines, const Decimal& total);

// The rules the settlement breaks, first one first, before the store reads what is open:
// no date or one outside the periods or in a locked one, no number where none comes from
// the series, no person or one not on file, a line repeated or naming no debt, a payment
// means that does not meet the grand total, a cheque box other than the cheques' total, a
// cheque on a bank not on file, a transfer amount without a bank book or below its fee, a
// tax date no document may hold, a VAT rate or discount percent outside 0 to 100; sums past
// the largest amount are refused naming the field.
std::optional<DocumentFault> checkSettlement(Connection& conn, const Settlement& s, bool numberFromSeries);
