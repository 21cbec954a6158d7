#pragma once
// A receivable or payable creation, increase or decrease document (one of the kinds of
// DebtKinds.h) as a value: the debt's header, its amounts, its tax row and its voucher,
// with its rules and its store.
//
// The store works inside the caller's transaction. It locks the stored row first and
// refuses a document that a bill or settlement line names (asked again on the lock, so a
// line another workstation adds meanwhile counts), whose voucher is posted or whose date
// lies in a locked period; then it computes the amounts (debtAmounts), checks the value,
// takes the number from the kind's series, writes the header in place and replaces the
// staged voucher and the tax row under the document's source (module, kind, number). The
// amounts are always the store's own, never the ones the value brings. A failure leaves the
// caller to roll all of it back. The tables also hold the debts that credit sales and
// purchases and their notes write for themselves: those rows are shown, never stored.
#include "core/Decimal.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentTotals.h"
#include "documents/LedgerEntry.h"
#include "documents/debts/DebtKinds.h"
#include "numbering/DocumentNumbering.h"
#include "postings/PostingSource.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/TaxRowWriter.h"
#include "postings/VoucherPattern.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

// The stored key of a debt document: its module, its kind within the module (an
// adjustment's doctype; empty for a creation document) and its number.
struct DebtDocumentKey {
    QString apprecord;
    QString doctype;
    QString docno;
    bool isEmpty() const { return docno.trimmed().isEmpty(); }
};

// What the amounts are computed from, and what they come to.
struct DebtAmountTerms {
    Decimal total;   // the document amount as typed
    Decimal calvat;  // the part of it that bears VAT
    VatMode vat = VatMode::Exclusive;
    Decimal vatRate = Decimal(7);
    DocumentDiscount discount;
    std::optional<Decimal> typedVat;  // a VAT typed over the computed one
    Decimal withholdingRate;
    std::optional<Decimal> typedWithholding;  // kept until its rate or base is edited
};
struct DebtAmounts {
    Decimal discount;
    Decimal discountPercent;
    Decimal afterDiscount;
    Decimal baseVat;
    Decimal vat;
    Decimal grandTotal;
    Decimal withholding;
};
// The one amount function of the debt documents: the document totals over the amount and
// its VAT-bearing part, to the satang, a typed discount kept as typed, the VAT on what it
// is charged on, and the withholding on the amount after discount. Throws
// std::overflow_error for an amount out of range.
DebtAmounts debtAmounts(const DebtAmountTerms& terms);

struct DebtDocument;
// The document's amounts from its terms (amountTerms()).
DebtAmounts debtAmounts(const DebtDocument& doc);

struct DebtDocument {
    DebtKind kind = DebtKind::ReceivableCreation;

    // The stored row's module and kind; a new document takes the kind's.
    QString apprecord;
    QString doctype;
    QString docno;
    QDate docdate;
    // doc_effact: "+" raises the person's debt, "-" lowers it. A creation document's is
    // chosen; an adjustment's is its kind's.
    QString effect = QStringLiteral("+");
    QString sendno;     // creation: the delivery note
    QString sendnoRef;  // adjustment: the debt it raises or lowers
    QString taxnoRef;   // adjustment: that debt's tax invoice
    QString taxno;
    QDate taxdate;
    int taxMonth = 0;  // 1 to 12; 0: the month of the tax date
    int taxYear = 0;   // Christian era; 0: the year of the tax date
    QString personid;
    QString description;
    QDate duedate;
    int creditTerm = 0;
    int productType = 0;  // 0 goods, 1 service
    int taxType = 0;      // withholding person type
    Decimal taxTypePercent;
    Decimal taxTypeValue;
    int vatType = 0;  // VatMode
    Decimal total;
    Decimal calvat;
    Decimal vatRate;
    Decimal discount;
    Decimal discountPercent;
    // What the amounts come to (debtAmounts): the store writes what it computes from the
    // figures above and the typed VAT and withholding below, never these, the discount
    // of a percent or the withholding amount as given.
    Decimal afterDiscount;
    Decimal baseVat;
    Decimal amountVat;
    // A VAT or withholding typed over the computed one: it holds until what it is computed
    // from is edited. A stored document's is its stored figure where that differs from
    // the computed one.
    std::optional<Decimal> typedVat;
    std::optional<Decimal> typedWithholding;
    QString sysVou;
    QString userVou;
    // Posts, kept by hand, and the voucher as the ledger page holds it; a stored
    // document's is read with it.
    LedgerEntry ledger = LedgerEntry::unposted();
    QString emprec;
    // The header's version as read; a save finding another is refused. None on a value
    // never read.
    std::optional<qint64> version;

    const DebtKindRow& row() const { return debtKind(kind); }
    bool lowers() const { return effect == QLatin1String("-"); }
    // Its voucher patterns are drawn for the kind's own sign: a creation of the other sign
    // posts them mirrored.
    bool againstPatterns() const { return effect != row().sign; }
    // A new document of the kind: its module, kind code and sign.
    static DebtDocument blank(DebtKind kind);
    DebtDocumentKey key() const { return {apprecord, doctype, docno.trimmed()}; }
    // Where its postings belong: the kind's module and code with its number.
    postings::PostingSource postingSource() const;
    Decimal grandTotal() const { return afterDiscount + amountVat; }
    // The filing month and year (one rule for the header and the tax row).
    int filingMonth() const;
    int filingYear() const;
    // What its amounts are computed from: its figures, discount, VAT and withholding typed.
    DebtAmountTerms amountTerms() const;
    void applyAmounts(const DebtAmounts& a);
    // The amounts the voucher patterns take.
    postings::DocumentAmounts voucherAmounts() const;
    // The tax row it writes; none for a service, a document without VAT or a blank tax number.
    std::optional<postings::TaxRow> taxRow() const;
};

// "เลขที่เอกสาร  <number>\r\nมีการดึงไปใช้งานแล้ว ..." for a billed or settled document.
QString debtDocumentUsedMessage(const QString& docno);
// True when a bill or settlement line names the number (blank: false). Throws SvError.
bool debtDocumentUsed(Connection& conn, DebtKind kind, const QString& docno);

// The rules the value breaks, first one first, as the save asks them: another module's
// row, a date outside the periods or in a locked one, no number (unless the series numbers
// it), no tax-invoice number for goods with VAT, no delivery note (creation), no person or
// one not on file, a reference that is not the person's, and a tax-invoice number the
// register holds for another document. `stored`: the key stored before (empty: new);
// `proposal`: a new document's number as proposed, which a tax number following it leaves to
// the save (checked once the number is taken).
std::optional<DocumentFault> checkDebtDocument(Connection& conn, const DebtDocument& doc, const DebtDocumentKey& stored,
                                               bool numberFromSeries = false, const QString& proposal = QString());

// The referable debts of a person with the number (their sendno): creation documents
// first, then opening balances, each total signed as the debt views sign it (a creation
// stored with the sign "-" negative). Empty number: none.
struct DebtReference {
    QString sendno;
    QString taxno;
    QString personid;
    Decimal total;
};
QVector<DebtReference> debtReferences(Connection& conn, DebtKind kind, const QString& personid, const QString& sendno);

class DebtDocumentStore {
public:
    explicit DebtDocumentStore(Connection& conn) : m_conn(conn) {}

    // The stored document with the key; none when there is none. Throws SvError.
    std::optional<DebtDocument> load(DebtKind kind, const DebtDocumentKey& key);
    // Its staged voucher (any book); none when nothing is staged.
    std::optional<postings::StagedVoucher> stagedVoucher(const DebtDocument& doc);

    // The kind's numbers: its series over its table, a number held by a row of the same
    // module under any kind (settlement lines name a debt by number only).
    NumberSource numberSource(DebtKind kind);

    // Inside the caller's transaction: the refusals on the locked row, the checks, the
    // number (NumberRefused), the header, the staged voucher (the ledger entry when it was
    // typed or is kept by hand, else the proposal, when the document posts) and the tax
    // row. Throws DocumentFault. Answers the number taken.
    TakenNumber save(const DebtDocument& doc, const DebtDocumentKey& stored, const QString& proposed = QString());
    // Inside the caller's transaction: the same refusals (the document gone or holding
    // another version than `shown`, the version the workstation showed, among them), then the
    // postings and the header.
    void remove(DebtKind kind, const DebtDocumentKey& key, std::optional<qint64> shown);

private:
    class Saving;
    // The stored row locked; none when it is gone.
    std::optional<DebtDocument> lockStored(DebtKind kind, const DebtDocumentKey& key);
    // The stored row by its key, locked when `lock`; none when it is gone.
    std::optional<DebtDocument> read(DebtKind kind, const DebtDocumentKey& key, bool lock);
    void refuseFrozen(const DebtDocument& stored, bool deleting);
    // The voucher to stage before its checks: the typed one or the proposal, its book and
    // branch trimmed; none when the document does not post.
    std::optional<postings::StagedVoucher> voucherDraft(const DebtDocument& doc,
                                                        const std::optional<postings::StagedVoucher>& typed);
    // The draft checked for the document: its lines, its book and branch (on file as told).
    postings::StagedVoucher checkedDebtVoucher(postings::StagedVoucher v, const DebtDocument& doc, bool bookOnFile,
                                               bool branchOnFile);

    Connection& m_conn;
};

// The system voucher patterns the kind offers: id and name, by id.
struct DebtPattern {
    QString id;
    QString name;
};
QVector<DebtPattern> debtPatterns(Connection& conn, DebtKind kind);
