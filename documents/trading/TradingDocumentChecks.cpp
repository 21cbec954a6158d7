#include "catalog/LookupCatalog.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/PaymentLines.h"
#include "documents/PostedState.h"
#include "documents/trading/CashPayment.h"
#include "documents/trading/PurchaseReferences.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/SalesReferences.h"
#include "documents/trading/SalesTotals.h"
#include "documents/trading/TradingDocument.h"
#include "documents/trading/TradingDocumentShared.h"
#include "rules/DocumentRules.h"

#include <QSet>

#include <optional>
#include <utility>

using tradingdoc::headerValues;
using tradingdoc::lineTotals;
using tradingdoc::storedLines;

namespace {

using J = PaymentLines;

const QString kPostedDelete = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
const QString kLockedPeriod =
    QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");

// A fault shown on a page of the document (its line and column when row is given).
DocumentFault pageFault(const QString& message, DocumentPage page, int row = 0, int column = -1,
                        const QString& field = QString()) {
    DocumentFault f = DocumentFault::header(message, field);
    f.page = page;
    f.row = row;
    f.column = column;
    return f;
}

// A code of the catalogue's kind on file; an empty code passes.
// A credit document, a return or an increase that a billing note or a receipt (sales), or
// a received supplier bill or a supplier payment (purchases) lists.
// Asked by the debt's identity, so a line on another debt of the number (another kind or
// person) is no use of this document.
rules::LookUps::Part drawnByDebtPart(const TradingDocument& doc, const QString& number, const QString& personid) {
    const TradingKindRow& k = doc.row();
    const postings::PostingSource s = doc.postingSource();
    const bool creation = k.terms == TradingTerms::Credit;
    const QString classCode = creation ? QStringLiteral("B") : QStringLiteral("C");
    const QString kind = creation ? QString() : s.kind;
    return k.isSale() ? salesref::debtReferencedByReceivablesPart(classCode, s.module, kind, number, personid)
                      : purchaseref::debtReferencedByPayablesPart(classCode, s.module, kind, number, personid);
}

// The person of the stored document of the number; none when it is not stored.
QString storedPerson(Connection& conn, const TradingDocument& doc, const QString& number) {
    const QVariant p =
        conn.Scalar(QStringLiteral("SELECT personid FROM %1 WHERE docno = ?").arg(doc.row().table), {number.trimmed()});
    return textFromDb(p).trimmed();
}

bool drawnIntoUse(Connection& conn, const TradingDocument& doc, const QString& number) {
    if (doc.row().terms == TradingTerms::Cash || number.trimmed().isEmpty()) return false;
    rules::LookUps ask;
    const int part = ask.add(drawnByDebtPart(doc, number, storedPerson(conn, doc, number)));
    ask.run(conn);
    return ask.count(part) > 0;
}

// The credit and debit notes that correct the tax invoice of a sale or purchase (a
// supplier's invoice is its number from its supplier), as a query of their numbers; none
// for a note itself or an invoice without a number.
std::optional<std::pair<QString, QVariantList>> notesOnInvoiceQuery(const TradingDocument& doc) {
    const TradingKindRow& k = doc.row();
    const QString taxno = doc.taxno.trimmed();
    if (k.terms == TradingTerms::Adjustment || taxno.isEmpty()) return std::nullopt;
    QStringList parts;
    QVariantList params;
    for (const TradingKindRow& n : tradingKinds()) {
        if (n.terms != TradingTerms::Adjustment || n.side != k.side) continue;
        parts << QStringLiteral("SELECT docno FROM %1 WHERE taxno_ref = ?%2")
                     .arg(n.table, k.isSale() ? QString() : QStringLiteral(" AND personid = ?"));
        params << taxno;
        if (!k.isSale()) params << doc.personid.trimmed();
    }
    return std::pair{parts.join(QStringLiteral(" UNION ")), params};
}

QString drawnMessage(const QString& docno) {
    return QStringLiteral("เลขที่เอกสาร  ") + docno + QStringLiteral("\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
}

// The document with the cheques it holds on the form and those stored under its number:
// a cheque another workstation deposited after the document was shown still counts.
TradingDocument withStoredCheques(Connection& conn, const TradingDocument& doc, const QString& storedNumber) {
    TradingDocument d = doc;
    if (!cashpayment::hasPaymentTab(doc.kind)) return d;
    d.cheques += storedChequeLines(conn, doc.postingSource().withDocno(storedNumber.trimmed()))
                     .of(cashpayment::receivesCheques(doc.kind) ? postings::ChequeDirection::Received
                                                                : postings::ChequeDirection::Issued);
    return d;
}

}  // namespace

const QString kNoTaxInvoiceReference = QStringLiteral("ไม่มีการบันทึก วันที่และมูลค่าของใบกำกับอ้างอิง");

bool tradingSaveOpen(TradingKind) { return true; }

static std::optional<DocumentFault> firstTradingFault(Connection& conn, const TradingDocument& doc,
                                                      const TradingCheckContext& context);

DocumentTotals tradingdoc::lineTotals(const TradingDocument& doc, const DocumentLines& lines) {
    TotalsTerms terms = sales::storedTerms(doc.vatType, doc.vatrate, doc.discount, doc.discountPercent);
    terms.typedVat = doc.amountvat;
    return sales::salesTotals(lines, terms);
}

// A VAT typed over the computed one may not pass its base nor take the other sign.
static std::optional<DocumentFault> vatFault(const TradingDocument& doc, const DocumentLines& lines) {
    const Decimal base = lineTotals(doc, lines).baseVat;
    const Decimal vat = doc.amountvat;
    const bool outOfBase = base.isZero()      ? !vat.isZero()
                           : base > Decimal() ? vat < Decimal() || vat > base
                                              : vat > Decimal() || vat < base;
    if (!outOfBase) return std::nullopt;
    return DocumentFault::header(
        QStringLiteral("ภาษีมูลค่าเพิ่ม [") + vat.format(2) + QStringLiteral("] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ..."),
        QStringLiteral("amountvat"));
}

// What the values themselves forbid: a document without lines, a negative quantity or
// price, a VAT rate outside 0 to 99.99, a discount below 0 or over the lines' total, and
// a due date outside the years 1900 to 2999.
static std::optional<DocumentFault> valuesFault(const TradingDocument& doc) {
    const DocumentLines lines = storedLines(doc);
    if (lines.isEmpty()) return DocumentFault::header(QStringLiteral("ไม่มีการบันทึก รายการสินค้า"));
    for (int r = 0; r < lines.size(); ++r)
        for (const auto& [column, caption] :
             {std::pair{int(salesline::Quantity), "จำนวน"}, std::pair{int(salesline::Price), "ราคาต่อหน่วย"}})
            if (lines[r].amount(column) < Decimal()) {
                DocumentFault f = DocumentFault::header(QStringLiteral("รายการสินค้า ลำดับที่ %1 %2ติดลบ โปรดตรวจสอบอีกครั้ง ..")
                                                            .arg(r + 1)
                                                            .arg(QString::fromUtf8(caption)));
                f.row = r + 1;
                f.column = column;
                return f;
            }
    if (doc.vatrate < Decimal() || doc.vatrate >= Decimal(100))
        return DocumentFault::header(
            QStringLiteral("อัตราภาษี [") + doc.vatrate.format(2) + QStringLiteral("] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ..."),
            QStringLiteral("vatrate"), true);
    if (doc.duedate.isValid() && (doc.duedate < cKeelwork::FirstDate() || doc.duedate > cKeelwork::LastDate()))
        return DocumentFault::header(QStringLiteral("วันที่ครบกำหนด [") +
                                         doc.duedate.toString(QStringLiteral("dd/MM/yyyy")) +
                                         QStringLiteral("] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ..."),
                                     QStringLiteral("duedate"), true);
    const Decimal total = sumOf(lines, salesline::Amount);
    if (doc.discount < Decimal() || doc.discount > total)
        return DocumentFault::header(QStringLiteral("ส่วนลด [") + doc.discount.format(2) +
                                         QStringLiteral("] เกินกว่ายอดรวม [") + total.format(2) +
                                         QStringLiteral("] โปรดตรวจสอบอีกครั้ง ..."),
                                     QStringLiteral("discount"), true);
    return vatFault(doc, lines);
}

std::optional<DocumentFault> tradingGuardFault(Connection& conn, TradingKind kind, const QString& docno,
                                               const TradingCheckContext& context) {
    if (!tradingSaveOpen(kind)) return std::nullopt;
    TradingDocument typed;
    typed.kind = kind;
    const QString stored = context.storedNumber.trimmed();
    if (drawnIntoUse(conn, typed, stored.isEmpty() ? docno.trimmed() : stored))
        return DocumentFault::header(drawnMessage(docno));
    return std::nullopt;
}

std::optional<DocumentFault> checkTradingDocument(Connection& conn, const TradingDocument& doc,
                                                  const TradingCheckContext& context) {
    try {
        return firstTradingFault(conn, doc, context);
    } catch (const std::overflow_error&) {
        return DocumentFault::header(decimalOutOfRangeMessage());
    }
}

namespace {

// What the checks of one document share: its kind's terms and what was looked up for it.
struct TradingChecks {
    TradingChecks(Connection& conn, const TradingDocument& doc, const TradingCheckContext& context, rules::LookUps& ask)
        : conn(conn),
          doc(doc),
          context(context),
          k(doc.row()),
          isNew(context.storedNumber.trimmed().isEmpty()),
          docno(doc.docno.trimmed()),
          cash(k.terms == TradingTerms::Cash),
          notes(k.terms == TradingTerms::Adjustment),
          sale(k.isSale()),
          ask(ask) {}

    Connection& conn;
    const TradingDocument& doc;
    const TradingCheckContext& context;
    const TradingKindRow& k;
    const bool isNew;
    const QString docno;
    const bool cash;
    const bool notes;
    const bool sale;
    rules::LookUps& ask;
    rules::CodeChecks codes;
    bool taxHeldAsked = false;
    bool dated = false;
    int drawnPart = -1;
    int spanPart = -1;
    int lockedPart = -1;
    int taxHeldPart = -1;

    bool onFile(CodeKind kind, const QString& code) const { return codes.onFile(kind, code); }
};

// Values the tables cannot hold are refused before any rule reads them.
// The due date has a rule of its own below.
std::optional<DocumentFault> unstorableFault(const TradingDocument& doc, const TradingKindRow& k) {
    QHash<QString, QVariant> header = headerValues(doc);
    header.remove(QStringLiteral("duedate"));
    return unstorableValue(k.table, header, k.lineTable(), TradingDocument::lineDescriptor(doc.kind), storedLines(doc),
                           QStringLiteral("รายการสินค้า"));
}

// What the rules below read, asked in one statement: whether the document is drawn
// into use, the periods, every code the document names (each once) and the tax
// invoice's holders; beside a save's own look-ups when it hands them in.
void askLookUps(TradingChecks& c) {
    const TradingDocument& doc = c.doc;
    const TradingCheckContext& context = c.context;
    rules::LookUps& ask = c.ask;
    const QString guarded = context.storedNumber.trimmed().isEmpty() ? c.docno : context.storedNumber.trimmed();
    const QString drawnPerson =
        c.isNew || context.storedPersonid.isNull() ? doc.personid.trimmed() : context.storedPersonid.trimmed();
    c.drawnPart = c.cash || guarded.isEmpty() ? -1 : ask.add(drawnByDebtPart(doc, guarded, drawnPerson));
    c.dated = doc.docdate.isValid();
    c.spanPart = c.dated ? ask.add(rules::periodSpanPart(doc.docdate)) : -1;
    c.lockedPart = c.dated ? ask.add(rules::lockedPeriodPart(doc.docdate)) : -1;
    c.taxHeldPart =
        c.taxHeldAsked
            ? ask.add(rules::taxInvoicesHeldPart({doc.taxno.trimmed(), doc.personid.trimmed()}, c.k.taxSide(),
                                                 {context.storedNumber.trimmed(), doc.postingSource().module}))
            : -1;
    rules::CodeChecks& codes = c.codes;
    codes.need(c.k.personKind(), doc.personid);
    if (c.sale && !c.notes) {
        codes.need(CodeKind::CompanyPerson, doc.saleid);
        codes.need(CodeKind::Transport, doc.transportId);
        codes.need(CodeKind::Unit, doc.transportUnitId);
    }
    for (const DocumentLine& l : doc.lines) {
        if (!l.text(salesline::Name).trimmed().isEmpty()) codes.need(CodeKind::Product, l.text(salesline::ProductCode));
        codes.need(CodeKind::Unit, l.text(salesline::Unit));
        if (context.storeRequired && !l.text(salesline::ProductCode).trimmed().isEmpty())
            codes.need(CodeKind::Store, l.text(salesline::Store));
    }
    if (c.cash) {
        codes.need(CodeKind::BankBook, doc.transferBookId);
    }
    codes.addTo(ask, c.conn.dialect());
    ask.run(c.conn);
    codes.readFrom(ask);
}

// Drawn into use, the periods, the number and the tax invoice's number.
std::optional<DocumentFault> headerFault(const TradingChecks& c) {
    const TradingDocument& doc = c.doc;
    if (c.ask.asked(c.drawnPart) && c.ask.count(c.drawnPart) > 0) return DocumentFault::header(drawnMessage(doc.docno));
    if (!c.dated || c.ask.count(c.spanPart) == 0)
        return DocumentFault::header(rules::outsidePeriodsMessage(doc.docdate), QStringLiteral("docdate"), true);
    if (c.dated && c.ask.count(c.lockedPart) > 0)
        return DocumentFault::header(kLockedPeriod, QStringLiteral("docdate"), true);
    if (c.docno.isEmpty() && !(c.isNew && c.context.numberFromSeries))
        return DocumentFault::header(QStringLiteral("ไม่มีการบันทึก เลขที่เอกสาร"), QStringLiteral("docno"));
    // A tax number following a new document's number is the number the save takes.
    if (doc.taxno.trimmed().isEmpty() && !(c.isNew && doc.taxnoFollowsDocno) && doc.vatType != 2 &&
        (c.cash || doc.productType == 0))
        return DocumentFault::header(QStringLiteral("ไม่มีการบันทึก เลขที่ใบกำกับ"), QStringLiteral("taxno"));
    return std::nullopt;
}

// The person the document is with, and a sale's salesman.
std::optional<DocumentFault> personFault(const TradingChecks& c) {
    const TradingDocument& doc = c.doc;
    const QString person = c.sale ? (c.notes ? QStringLiteral("รหัสลูกหนี้") : QStringLiteral("รหัสลูกค้า"))
                                  : (c.cash ? QStringLiteral("รหัสผู้ขาย") : QStringLiteral("รหัสเจ้าหนี้"));
    if (doc.personid.trimmed().isEmpty())
        return DocumentFault::header(QStringLiteral("ไม่มีการบันทึก ") + person, QStringLiteral("personid"));
    if (!c.onFile(c.k.personKind(), doc.personid))
        return DocumentFault::header(QStringLiteral("ไม่พบ %1 [%2]").arg(person, doc.personid),
                                     QStringLiteral("personid"));
    if (c.sale && !c.notes && !c.onFile(CodeKind::CompanyPerson, doc.saleid))
        return pageFault(QStringLiteral("ไม่พบ รหัสพนักงานขาย [%1]").arg(doc.saleid), DocumentPage::Others, 0, -1,
                         QStringLiteral("saleid"));
    return std::nullopt;
}

// The lines' products and units, then a sale's transport and its unit.
std::optional<DocumentFault> codesFault(const TradingChecks& c) {
    const TradingDocument& doc = c.doc;
    for (int r = 0; r < doc.lines.size(); ++r) {
        const DocumentLine& l = doc.lines[r];
        if (l.text(salesline::Name).trimmed().isEmpty()) continue;
        if (const QString product = l.text(salesline::ProductCode); !c.onFile(CodeKind::Product, product))
            return pageFault(QStringLiteral("ไม่พบ รหัสสินค้า [%1]").arg(product.trimmed()), DocumentPage::Lines, r + 1,
                             salesline::ProductCode);
    }
    for (int r = 0; r < doc.lines.size(); ++r)
        if (const QString unit = doc.lines[r].text(salesline::Unit); !c.onFile(CodeKind::Unit, unit))
            return pageFault(QStringLiteral("ไม่พบ รหัสหน่วยนับ [%1]").arg(unit.trimmed()), DocumentPage::Lines, r + 1,
                             salesline::Unit);
    if (c.sale && !c.notes && !c.onFile(CodeKind::Transport, doc.transportId))
        return pageFault(QStringLiteral("ไม่พบ รหัสขนส่ง [%1]").arg(doc.transportId), DocumentPage::Transport, 0, -1,
                         QStringLiteral("transportid"));
    if (c.sale && !c.notes && !c.onFile(CodeKind::Unit, doc.transportUnitId))
        return pageFault(QStringLiteral("ไม่พบ รหัสหน่วยนับ [%1]").arg(doc.transportUnitId), DocumentPage::Transport, 0, -1,
                         QStringLiteral("transport_unitid"));
    return std::nullopt;
}

// A note corrects an invoice: without the invoice's date and value it states nothing.
std::optional<DocumentFault> noteReferenceFault(const TradingChecks& c) {
    const TradingDocument& doc = c.doc;
    if (c.notes && (!doc.taxdateRef.isValid() || doc.taxdateRef <= cKeelwork::EmptyDate() || doc.taxvalueRef.isZero()))
        return DocumentFault::header(kNoTaxInvoiceReference, QStringLiteral("taxno_ref"));
    return std::nullopt;
}

std::optional<DocumentFault> documentValuesFault(const TradingChecks& c) { return valuesFault(c.doc); }

// A line that moves stock needs a store; with the option on, every line needs one on file.
std::optional<DocumentFault> storeFault(const TradingChecks& c) {
    const TradingDocument& doc = c.doc;
    const bool moves = c.k.stockSignFor(doc.productType) != QLatin1String("*") && (!c.notes || doc.affectsStock);
    if (c.context.storeRequired || moves)
        for (int r = 0; r < doc.lines.size(); ++r) {
            const DocumentLine& l = doc.lines[r];
            if (l.text(salesline::ProductCode).trimmed().isEmpty()) continue;
            if (l.text(salesline::Store).trimmed().isEmpty() ||
                (c.context.storeRequired && !c.onFile(CodeKind::Store, l.text(salesline::Store)))) {
                return pageFault(QStringLiteral("โปรดระบุคลังสินค้า .."), DocumentPage::Lines, r + 1, salesline::Store);
            }
        }
    return std::nullopt;
}

// The quotation a sale draws on, the order a purchase draws on.
std::optional<DocumentFault> referenceFault(const TradingChecks& c) {
    Connection& conn = c.conn;
    const TradingDocument& doc = c.doc;
    if (c.sale) {
        if (const QString m = salesref::quotationRefusal(conn, doc); !m.isEmpty())
            return DocumentFault::header(m, QStringLiteral("docno_ref"));
        if (const auto excess = salesref::quotationExcess(conn, doc, c.context.storedNumber))
            return DocumentFault::header(salesref::quotationExcessMessage(*excess, doc.docnoRef));
    } else if (const QString m = purchaseref::orderRefusal(conn, doc); !m.isEmpty()) {
        return DocumentFault::header(m, QStringLiteral("docno_po"));
    } else if (const auto excess = purchaseref::orderExcess(conn, doc, c.context.storedNumber)) {
        return DocumentFault::header(purchaseref::orderExcessMessage(*excess, doc.docnoPo), QStringLiteral("docno_po"));
    }
    return std::nullopt;
}

// A cash document's transfer book and payments, and the cheques it holds or names.
std::optional<DocumentFault> paymentFault(const TradingChecks& c) {
    if (!c.cash) return std::nullopt;
    Connection& conn = c.conn;
    const TradingDocument& doc = c.doc;
    const DocumentPage transfers = c.sale ? DocumentPage::TransfersReceived : DocumentPage::TransfersPaid;
    const QString book = doc.transferBookId.trimmed();
    if ((!doc.payTransfer.isZero() && book.isEmpty()) || !c.onFile(CodeKind::BankBook, book))
        return pageFault(QStringLiteral("ไม่พบ รหัสสมุดบัญชี [%1]").arg(book), transfers, 0, -1,
                         QStringLiteral("acc_bookid"));
    if (std::optional<DocumentFault> f = cashpayment::checkPayments(doc, doc.cheques)) return f;
    const TradingDocument held = withStoredCheques(conn, doc, c.context.storedNumber);
    if (const QString m = cashpayment::chequesHeldMessage(conn, held, QStringLiteral("แก้ไข")); !m.isEmpty())
        return DocumentFault::header(m);
    if (const QString m = cashpayment::chequeOfAnotherPerson(conn, doc); !m.isEmpty()) return DocumentFault::header(m);
    return std::nullopt;
}

std::optional<DocumentFault> taxInvoiceHeldFault(const TradingChecks& c) {
    if (c.taxHeldAsked && c.ask.count(c.taxHeldPart) > 0)
        return DocumentFault::header(rules::taxInvoiceHeldMessage(c.doc.taxno), QStringLiteral("taxno"));
    return std::nullopt;
}

// A cheque (number and bank) stands once among the lines and on no other document.
std::optional<DocumentFault> chequeLinesFault(const TradingChecks& c) {
    if (!c.cash) return std::nullopt;
    const TradingDocument& doc = c.doc;
    const DocumentPage cheques = c.sale ? DocumentPage::ChequesReceived : DocumentPage::ChequesPaid;
    const cashpayment::ChequeColumns col = cashpayment::chequeColumns(doc.kind);
    const QString chequeWord = c.sale ? QStringLiteral("รับ") : QStringLiteral("จ่าย");
    // Twice among the lines: the later line is named.
    QSet<QString> seen;
    for (int r = 0; r < doc.cheques.size(); ++r) {
        const DocumentLine& l = doc.cheques[r];
        if (l.text(col.chqno).trimmed().isEmpty()) continue;
        const QString key = (l.text(col.chqno).trimmed() + QChar(0x1f) + l.text(col.bank).trimmed()).toUpper();
        if (!seen.contains(key)) {
            seen.insert(key);
            continue;
        }
        // The grid's first column: the bank of a received cheque, the bank book of an issued one.
        return pageFault(QStringLiteral("รายการเช็ค%1 ลำดับที่ %2 ซ้ำ โปรดระบุใหม่ ").arg(chequeWord).arg(r + 1), cheques,
                         r + 1, c.sale ? col.bank : int(J::coBook));
    }
    QVector<rules::HeldNumber> asked;
    for (const DocumentLine& l : doc.cheques) {
        if (l.text(col.chqno).trimmed().isEmpty()) continue;
        if (l.text(col.kind).trimmed().compare(QLatin1String("R"), Qt::CaseInsensitive) == 0) continue;
        asked << rules::HeldNumber{l.text(col.chqno).trimmed(), l.text(col.bank).trimmed()};
    }
    const QString inout = c.sale ? QStringLiteral("I") : QStringLiteral("O");
    const QStringList held =
        rules::chequesHeld(c.conn, asked, inout, {c.context.storedNumber.trimmed(), doc.postingSource().module});
    if (!held.isEmpty()) return pageFault(rules::chequesHeldMessage(inout, held), cheques);
    return std::nullopt;
}

}  // namespace

static std::optional<DocumentFault> firstTradingFault(Connection& conn, const TradingDocument& doc,
                                                      const TradingCheckContext& context) {
    if (!tradingSaveOpen(doc.kind)) return DocumentFault::header(kTradingSaveUnavailable);
    rules::LookUps own;
    TradingChecks c(conn, doc, context, context.ask ? *context.ask : own);
    if (std::optional<DocumentFault> f = unstorableFault(doc, c.k)) return f;

    // A purchase tax invoice is its number from its supplier.
    const bool taxKeyChanged =
        doc.taxno.trimmed() != context.storedTaxno.trimmed() ||
        (!c.sale && doc.personid.trimmed().compare(context.storedPersonid.trimmed(), Qt::CaseInsensitive) != 0);
    // A tax number that follows a new document's number is the save's to check, once the
    // number is taken.
    c.taxHeldAsked =
        (c.isNew || taxKeyChanged) && !doc.taxno.trimmed().isEmpty() && !(c.isNew && doc.taxnoFollowsDocno);
    askLookUps(c);

    // In this order: the first fault found is the one reported.
    for (const auto check : {headerFault, personFault, codesFault, noteReferenceFault, documentValuesFault, storeFault,
                             referenceFault, paymentFault, taxInvoiceHeldFault, chequeLinesFault})
        if (std::optional<DocumentFault> f = check(c)) return f;
    return std::nullopt;
}

QString tradingDeleteRefusal(Connection& conn, const TradingDocument& stored) {
    if (!tradingSaveOpen(stored.kind)) return kTradingDeleteUnavailable;
    // What the refusals below read, asked in one statement.
    const TradingKindRow& k = stored.row();
    const QString number = stored.docno.trimmed();
    rules::LookUps ask;
    const int drawnPart = k.terms == TradingTerms::Cash || number.isEmpty()
                              ? -1
                              : ask.add(drawnByDebtPart(stored, number, stored.personid.trimmed()));
    const int lockedPart = stored.docdate.isValid() ? ask.add(rules::lockedPeriodPart(stored.docdate)) : -1;
    const int postedPart = askSourceVoucherPosted(conn, ask, stored.postingSource());
    const auto notesQuery = notesOnInvoiceQuery(stored);
    if (notesQuery) ask.rows(notesQuery->first, notesQuery->second, QStringLiteral("docno"));
    ask.run(conn);

    if (drawnPart >= 0 && ask.count(drawnPart) > 0) return drawnMessage(stored.docno);
    QStringList notes;
    for (const QVector<QVariant>& row : ask.rowValues()) notes << textFromDb(row.value(0)).trimmed();
    if (!notes.isEmpty())
        return QStringLiteral("เลขที่เอกสาร  ") + stored.docno.trimmed() + QStringLiteral("\r\nมีใบลดหนี้/ใบเพิ่มหนี้ ") +
               notes.join(QStringLiteral(", ")) + QStringLiteral(" อ้างอิงอยู่ ไม่อนุญาติให้ทำการ ลบ .. ");
    if (lockedPart >= 0 && ask.count(lockedPart) > 0) return kLockedPeriod;
    if (ask.count(postedPart) > 0) return kPostedDelete;
    if (cashpayment::hasPaymentTab(stored.kind)) {
        const TradingDocument held = withStoredCheques(conn, stored, stored.docno);
        return cashpayment::chequesHeldMessage(conn, held, QStringLiteral("ลบ"));
    }
    return QString();
}

QStringList tradingClaims(const TradingDocument& doc) {
    const TradingKindRow& k = doc.row();
    QStringList names = rules::taxInvoiceClaims({{doc.taxno.trimmed(), doc.personid.trimmed()}}, k.taxSide());
    if (k.terms == TradingTerms::Cash) {
        const cashpayment::ChequeColumns col = cashpayment::chequeColumns(doc.kind);
        for (const DocumentLine& l : doc.cheques)
            if (!l.text(col.chqno).trimmed().isEmpty())
                names << rules::chequeClaim(l.text(col.chqno), l.text(col.bank),
                                            k.isSale() ? QStringLiteral("I") : QStringLiteral("O"));
    }
    if (doc.ledger.post) names << rules::voucherNumberClaim(doc.docno);
    return names;
}
