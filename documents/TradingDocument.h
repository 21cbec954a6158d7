#pragma once
// A trading document (one of the eight kinds of TradingKinds.h) as a value: its header,
// with every column of its kind's header as a typed field, and its lines. A field the
// kind's table does not have stays at its default and is neither read nor written.
//
// The store reads a document by its number. Saving is not open yet for these documents:
// the check answers that, and the store's save refuses without writing anything.
#include "core/Decimal.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"
#include "documents/DocumentNumbering.h"
#include "documents/TradingKinds.h"
#include "postings/PostingSource.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

struct TradingDocument {
    TradingKind kind = TradingKind::CashSale;

    QString docno;
    QDate docdate;     // null: none
    QString taxno;     // tax-invoice number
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
    bool postGl = true;   // a voucher is kept for the document
    bool editGl = false;  // its voucher was edited by hand
    QString emprec;       // who saved it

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

// What the save answers for now, and shows: these documents are not saved yet.
extern const QString kTradingSaveUnavailable;
// ... and what the delete answers: nor are they deleted yet.
extern const QString kTradingDeleteUnavailable;

// The rules the document breaks, first one first, as the save asks them before it writes.
std::optional<DocumentFault> checkTradingDocument(Connection& conn, const TradingDocument& doc);

// A save the store refuses, with the message to show.
struct TradingSaveRefused {
    QString message;
};

class TradingDocumentStore {
public:
    explicit TradingDocumentStore(Connection& conn) : m_conn(conn) {}

    // The header of the kind's document with the number (compared without regard to
    // case), lines left empty; none when there is no such document. Throws SvError on failure.
    std::optional<TradingDocument> loadHeader(TradingKind kind, const QString& docno);
    // The header and its lines, and a cash document's transfer and cheques.
    std::optional<TradingDocument> load(TradingKind kind, const QString& docno);

    // Refuses (TradingSaveRefused) without writing: saving these documents is later work.
    TakenNumber save(const TradingDocument& doc, const QVariantList& storedKey);

private:
    Connection& m_conn;
};
