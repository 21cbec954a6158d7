#pragma once
// A trading document (one of the eight kinds of TradingKinds.h) as a value: its header,
// with every column of its kind's header as a typed field, and its lines. A field the
// kind's table does not have stays at its default and is neither read nor written.
//
// The store reads a document by its number. Every kind is saved and deleted in the
// caller's one transaction: the header, the lines and every posting under the document's
// source (module, kind, number), the number taken by compare-and-set; a cash or credit
// purchase also keeps its purchase order's used flag.
#include "core/Decimal.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"
#include "documents/LedgerEntry.h"
#include "documents/trading/TradingKinds.h"
#include "numbering/DocumentNumbering.h"
#include "postings/PostingSource.h"
#include "postings/StagedVoucherWriter.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

struct TradingDocument {
    TradingKind kind = TradingKind::CashSale;

    QString docno;
    QDate docdate;  // null: none
    QString taxno;  // tax-invoice number
    // The tax-invoice number is the document's (the sales option): it follows the number
    // the save takes.
    bool taxnoFollowsDocno = false;
    QString personid;  // customer or supplier
    QString saleid;    // salesperson (sales kinds)
    QString description;

    QString docnoPo;      // the customer's order (sales) or the purchase order (purchases)
    QDate docdatePo;      // its date (cash and credit purchase)
    QString docnoRef;     // the quotation a cash or credit sale was taken from
    QDate docdateRef;     // its date
    QString taxnoRef;     // the tax invoice a return or increase corrects
    QDate taxdateRef;     // its date
    Decimal taxvalueRef;  // its value
    QDate duedate;
    int creditTerm = 0;  // days

    int productType = 0;  // 0 goods, 1 services
    int vatType = 0;      // 0 VAT on top, 1 VAT included, 2 no VAT
    int taxType = 0;      // withholding person type of a cash purchase: 0 none, 1 juristic, 2 natural
    Decimal vatrate;
    Decimal discount;
    Decimal discountPercent;
    Decimal afterDiscount;  // afterdiscount; a return's or increase's amount
    Decimal basevat;
    Decimal amountvat;
    int taxmonth = 0;
    int taxyear = 0;
    bool affectsStock = true;  // effactstock "E" (returns and increases)

    // Payment of a cash document.
    Decimal payCash, payCheque, payTransfer, payOther, payWithholding, incomeOther;
    bool feeBySeller = false;  // pay_convention "S"
    // The bank transfer of a cash document (kept in its transfer rows; the load reads the
    // first): the company's bank book and the bank fee.
    QString transferBookId;
    Decimal transferFee;

    // Transport (sales; a purchase keeps the transport code only).
    QString transportId, transportUnitId;
    Decimal transportRate, transportQty, transportValue;

    QString remark1, remark2, remark3;
    // Posts, kept by hand, and the voucher as the ledger page holds it; a stored
    // document's is read with it.
    LedgerEntry ledger;
    QString emprec;  // who saved it
    // The header's version as read; a save finding another is refused. None on a value
    // that was never read.
    std::optional<qint64> version;

    DocumentLines lines;
    // A cash document's cheques (received on a sale, issued on a purchase), as lines of
    // cashpayment::chequeDescriptor(kind).
    DocumentLines cheques;

    const TradingKindRow& row() const { return tradingKind(kind); }
    QVariantList key() const { return {docno}; }
    // The grand total: the amount after discount plus the VAT.
    Decimal grandTotal() const { return afterDiscount + amountvat; }
    // Where its number comes from: the kind's series over its header table.
    NumberSource numberSource() const;
    // Where its postings belong: its module ("SAL" or "PUR"), its kind's code ("SC", "PD"
    // ...) and its number, in every book.
    postings::PostingSource postingSource() const;

    // The lines' descriptor and table of a kind: the sales lines for the sales kinds, the
    // purchase descriptor for the others.
    static LineDescriptor lineDescriptor(TradingKind kind);
    static LineTable lineTable(TradingKind kind);
};

// What the save of a kind not saved answers, and shows.
extern const QString kTradingSaveUnavailable;
// ... and what its delete answers.
extern const QString kTradingDeleteUnavailable;
// A return or increase without its invoice's date and value.
extern const QString kNoTaxInvoiceReference;

// Whether the kind's documents are saved and deleted (every kind).
bool tradingSaveOpen(TradingKind kind);

// What the checks need besides the value.
struct TradingCheckContext {
    QString storedNumber;           // the number the document is stored under; empty for a new one
    QString storedTaxno;            // its tax-invoice number as stored
    QString storedPersonid;         // its customer or supplier as stored
    bool storeRequired = false;     // every line needs a store (the sales or purchase option)
    bool numberFromSeries = false;  // a new document takes its number from its series at the save
    // A save's own look-ups, asked in the check's one statement: the check adds its parts
    // to them and runs them, and the save reads its parts after. The check's own when none.
    rules::LookUps* ask = nullptr;
};

// The header values a return or increase takes from the tax invoice it corrects (the
// salesperson on the sales side only).
struct TaxInvoiceHeader {
    QString personid;
    QString saleid;
    QDate docdate;  // the document's date is its tax invoice's
    int productType = 0;
    int vatType = 0;
    Decimal vatrate;
    Decimal value;  // amount after discount, before VAT
    Decimal discountPercent;
    Decimal discount;
};
struct TaxInvoiceTakeOver {
    std::optional<TaxInvoiceHeader> header;  // none when no stored document has the number
    // Every line of the documents with the number, at its full quantity, description lines empty.
    DocumentLines lines;
};

// The rules the document breaks, first one first, as the save asks them before it writes:
// the document drawn into a billing note or receipt (a supplier bill or payment), the
// period and its lock, the number, tax number and codes, what is left of the quotation or
// purchase order, the payments, the cheque guards, tax invoices and cheques already held
// by another document. A check that cannot run throws (SvError).
std::optional<DocumentFault> checkTradingDocument(Connection& conn, const TradingDocument& doc,
                                                  const TradingCheckContext& context = {});
// What a save of the numbered document claims before the checks read: its sales tax invoice,
// its cheques and its voucher number (rules::taxInvoiceClaims, chequeClaim, voucherNumberClaim).
QStringList tradingClaims(const TradingDocument& doc);
// The first of them, which a save asks before the user's rights: the credit document is
// drawn into a billing note or receipt (a supplier bill or payment), looked up by the
// typed number of a new document. Throws when it cannot run.
std::optional<DocumentFault> tradingGuardFault(Connection& conn, TradingKind kind, const QString& docno,
                                               const TradingCheckContext& context = {});

// Why the stored document may not be deleted (drawn into use, period locked, voucher
// posted, a cheque held by a later document); empty when it may. Throws when a guard
// cannot run.
QString tradingDeleteRefusal(Connection& conn, const TradingDocument& stored);

class TradingDocumentStore {
public:
    explicit TradingDocumentStore(Connection& conn) : m_conn(conn) {}

    // The header of the kind's document with the number (compared without regard to
    // case), lines left empty; none when there is no such document. Throws SvError on failure.
    std::optional<TradingDocument> loadHeader(TradingKind kind, const QString& docno);
    // The same with the header row locked until the caller's transaction ends.
    std::optional<TradingDocument> loadHeaderLocked(TradingKind kind, const QString& docno);
    // The header and its lines, and a cash document's transfer and cheques, read at one
    // moment.
    std::optional<TradingDocument> load(TradingKind kind, const QString& docno);
    // The kind's documents with the numbers as load() reads each, their headers in one
    // statement and their lines in another at one moment, in no set order; a number without
    // a document gives none. Throws SvError on failure.
    QVector<TradingDocument> loadMany(TradingKind kind, const QStringList& docnos);
    // The same, lines left empty: the headers in one statement, and the cash documents'
    // transfers and cheques. Given `columns`, only those of the kind's header columns are
    // read, the others left as a NULL reads (no version).
    QVector<TradingDocument> loadManyHeaders(TradingKind kind, const QStringList& docnos,
                                             const QStringList& columns = {});

    // Inside the caller's transaction: checks the document again (refusal:
    // DocumentFault), refuses a stored document whose voucher is posted, takes its
    // number (NumberRefused), then writes the header, the lines, the transfer and cheques
    // (cash documents), the staged voucher, the tax row, the receivable or payable row and
    // the stock movement, each replacing what the document stored before, under its old
    // number too; then the used flag of the purchase orders it named before and now.
    // `storedKey` is empty for a new document; `proposed` the number proposed to it.
    // The voucher staged is the ledger entry when it was typed or is kept by hand, else the
    // pattern's proposal. A document that does not post keeps no voucher. A writer's failure
    // is thrown as PostingWriteError.
    TakenNumber save(const TradingDocument& doc, const QVariantList& storedKey, const QString& proposed = QString(),
                     const TradingCheckContext& context = {});
    // Inside the caller's transaction: refuses the document gone or holding another version
    // than `shown` (the version the workstation showed) and what tradingDeleteRefusal()
    // refuses, then removes the lines, every posting under the document's source and the
    // header.
    void remove(TradingKind kind, const QVariantList& key, std::optional<qint64> shown);

private:
    // The delete's removal step: the stored document's lines, postings and header.
    void removeStored(const TradingDocument& stored, bool ordersKept);
    std::optional<TradingDocument> readHeader(TradingKind kind, const QString& docno, bool lock);
    // A cash document's transfer and cheques.
    void loadPayment(TradingDocument& d);
    class Saving;

    Connection& m_conn;
};
