#include "catalog/LookupCatalog.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DeclaredPostings.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/PaymentLines.h"
#include "documents/PostedState.h"
#include "documents/trading/CashPayment.h"
#include "documents/trading/PurchaseReferences.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "documents/trading/TradingDocumentShared.h"
#include "documents/trading/TradingVoucher.h"
#include "postings/DebtRowWriter.h"
#include "postings/TransferWriter.h"
#include "rules/DocumentRules.h"

#include <optional>
#include <utility>

using tradingdoc::debtRowLock;
using tradingdoc::headerValues;
using tradingdoc::lineTotals;
using tradingdoc::storedLines;

DocumentLines tradingdoc::storedLines(const TradingDocument& doc) {
    DocumentLines out;
    for (DocumentLine l : doc.lines) {
        if (l.text(salesline::Name).trimmed().isEmpty()) continue;
        for (int c : {int(salesline::ProductCode), int(salesline::Store), int(salesline::Unit)})
            l.setText(c, l.text(c).trimmed());
        out << l;
    }
    return out;
}

QHash<QString, QVariant> tradingdoc::headerValues(const TradingDocument& d) {
    const int month = d.docdate.isValid() ? d.docdate.month() : 1;
    const int year = d.docdate.isValid() ? d.docdate.year() : 1900;
    return {
        {QStringLiteral("docno"), d.docno},
        {QStringLiteral("docdate"), storedDate(d.docdate)},
        {QStringLiteral("duedate"), storedDate(d.duedate)},
        {QStringLiteral("credit_term"), d.creditTerm},
        {QStringLiteral("taxno_ref"), d.taxnoRef.trimmed()},
        {QStringLiteral("taxdate_ref"), storedDate(d.taxdateRef)},
        {QStringLiteral("taxvalue_ref"), money(d.taxvalueRef)},
        {QStringLiteral("taxno"), d.taxno.trimmed()},
        {QStringLiteral("docno_ref"), d.docnoRef.trimmed()},
        {QStringLiteral("docdate_ref"), storedDate(d.docdateRef)},
        {QStringLiteral("docno_po"), d.docnoPo.trimmed()},
        {QStringLiteral("docdate_po"), storedDate(d.docdatePo)},
        {QStringLiteral("personid"), d.personid.trimmed()},
        {QStringLiteral("saleid"), d.saleid.trimmed()},
        {QStringLiteral("description"), d.description.trimmed()},
        {QStringLiteral("product_type"), d.productType},
        {QStringLiteral("vattype"), d.vatType},
        {QStringLiteral("taxtype"), d.taxType},
        {QStringLiteral("vatrate"), money(d.vatrate)},
        {QStringLiteral("discount"), money(d.discount)},
        {QStringLiteral("discount_percent"), money(d.discountPercent)},
        {QStringLiteral("afterdiscount"), money(d.afterDiscount)},
        // A note's amount is kept to the satang.
        {QStringLiteral("amount"), money(d.afterDiscount.rounded(2))},
        {QStringLiteral("basevat"), money(d.basevat)},
        {QStringLiteral("amountvat"), money(d.amountvat)},
        {QStringLiteral("taxmonth"), month},
        {QStringLiteral("taxyear"), year},
        {QStringLiteral("effactstock"), d.affectsStock ? QStringLiteral("E") : QStringLiteral("N")},
        {QStringLiteral("pay_chash"), money(d.payCash)},
        {QStringLiteral("pay_cheque"), money(d.payCheque)},
        {QStringLiteral("pay_transfer"), money(d.payTransfer)},
        {QStringLiteral("pay_other"), money(d.payOther)},
        {QStringLiteral("pay_psd"), money(d.payWithholding)},
        {QStringLiteral("pay_convention"), d.feeBySeller ? QStringLiteral("S") : QStringLiteral("C")},
        {QStringLiteral("income_other"), money(d.incomeOther)},
        {QStringLiteral("transportid"), d.transportId.trimmed()},
        {QStringLiteral("transport_unitid"), d.transportUnitId.trimmed()},
        {QStringLiteral("transport_rate"), money(d.transportRate)},
        {QStringLiteral("transport_qty"), money(d.transportQty)},
        {QStringLiteral("transport_value"), money(d.transportValue)},
        {QStringLiteral("remark_1"), d.remark1.trimmed()},
        {QStringLiteral("remark_2"), d.remark2.trimmed()},
        {QStringLiteral("remark_3"), d.remark3.trimmed()},
        {QStringLiteral("postgl"), d.ledger.post ? 1 : 0},
        {QStringLiteral("editgl"), d.ledger.edit ? 1 : 0},
        {QStringLiteral("emprec"), d.emprec},
    };
}

namespace {

const QString kPostedEdit = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kBookMenu = QStringLiteral("\r\n1.ข้อมูลหลัก/1.15 การบันทึกบัญชี(SYS) ");

// 1 when the source holds a posting row of a credit document or a note (a tax row, a
// staged voucher, a stock movement or its lines, a receivable or payable row), else 0.
rules::LookUps::Part sourceRowsPart(const TradingKindRow& k, const postings::PostingSource& s) {
    rules::LookUps::Part p = rules::taxOrVoucherRowsPart(s);
    QString sql = QStringLiteral("(SELECT CASE WHEN ") + p.sql +
                  QStringLiteral(
                      " = 1 OR EXISTS (SELECT 1 FROM tb_ic_warehouse WHERE docno = ? AND doctype = ?) OR "
                      "EXISTS (SELECT 1 FROM tb_ic_warehouse_sub WHERE docno = ? AND doctype = ?)");
    p.params << s.docno << s.kind << s.docno << s.kind;
    if (!k.debtTable.isEmpty()) {
        sql += QStringLiteral(" OR EXISTS (SELECT 1 FROM %1 WHERE apprecord = ? AND docno = ?)").arg(k.debtTable);
        p.params << s.module << s.docno;
    }
    p.sql = sql + QStringLiteral(" THEN 1 ELSE 0 END)");
    return p;
}

// The stored document's receivable or payable row, locked before the document is asked
// whether a settlement draws it: a settlement locks the debts it pays before it reads what
// is open, so one saved meanwhile by another workstation is seen once it commits.
void lockDebtRow(Connection& conn, TradingKind kind, const QString& number) {
    const postings::SqlPart part = debtRowLock(conn, kind, number);
    if (part.sql.isEmpty()) return;
    ReusedQuery q = conn.QueryReused(part.sql, part.params);
    conn.drain(*q);
}

// A cash document's transfer and cheques.
void setPayments(DeclaredPostings& p, const TradingDocument& d, bool in) {
    QVector<postings::TransferRow> transfers;
    if (!d.payTransfer.isZero() || !d.transferBookId.trimmed().isEmpty())
        transfers << postings::TransferRow{storedDate(d.docdate), d.transferBookId.trimmed(), d.payTransfer,
                                           d.transferFee, in ? postings::MoneyFlow::In : postings::MoneyFlow::Out,
                                           // the company bears the fee: a sale's seller, a purchase's buyer
                                           in == d.feeBySeller};
    p.transfers.set(transfers);
    QVector<postings::ChequeRow> cheques;
    const cashpayment::ChequeColumns col = cashpayment::chequeColumns(d.kind);
    const LineDescriptor cd = cashpayment::chequeDescriptor(d.kind);
    for (const DocumentLine& l : d.cheques) {
        if (l.isBlank(cd) || l.text(col.chqno).trimmed().isEmpty()) continue;
        cheques << PaymentLines::chequeRow(l,
                                           in ? postings::ChequeDirection::Received : postings::ChequeDirection::Issued,
                                           d.docdate, d.personid, d.description, d.emprec);
    }
    p.cheques.set(cheques);
}

// The tax row: a tax number and VAT; on credit and notes goods only.
QVector<postings::TaxRow> taxRowsOf(const TradingDocument& d, const TradingKindRow& k) {
    QVector<postings::TaxRow> tax;
    if (!d.taxno.trimmed().isEmpty() && d.vatType != 2 && (k.terms == TradingTerms::Cash || d.productType == 0)) {
        postings::TaxRow t;
        t.taxno = d.taxno.trimmed();
        t.taxdate = storedDate(d.docdate);
        t.effect = k.taxSign;
        t.personid = d.personid.trimmed();
        t.description = d.description.trimmed();
        t.productType = d.productType;
        t.vatType = d.vatType;
        t.vatRate = d.vatrate;
        t.amount = d.basevat;
        t.vat = d.amountvat;
        t.total = d.basevat + d.amountvat;
        t.side = k.side;
        t.emprec = d.emprec;
        tax << t;
    }
    return tax;
}

// The debt row of a document with a person: created on credit, adjusted by a note.
std::optional<postings::DebtRow> debtRowOf(const TradingDocument& d, const DocumentLines& lines,
                                           const TradingKindRow& k, postings::DebtRecord record) {
    std::optional<postings::DebtRow> debt;
    if (!d.personid.trimmed().isEmpty()) {
        postings::DebtRow r;
        r.party = k.side;
        r.record = record;
        r.docdate = storedDate(d.docdate);
        r.taxno = d.taxno.trimmed();
        if (r.record == postings::DebtRecord::Creation) {
            r.sendno = r.taxno;
        } else {
            r.sendnoRef = d.taxnoRef;
            r.taxnoRef = d.taxnoRef;
        }
        r.taxdate = storedDate(d.docdate);
        r.personid = d.personid.trimmed();
        r.description = d.description.trimmed();
        r.duedate = storedDate(d.duedate);
        r.creditTerm = d.creditTerm;
        r.productType = d.productType;
        r.vatType = d.vatType;
        for (const DocumentLine& l : lines) {
            r.total += l.amount(salesline::Amount);
            if (l.text(salesline::VatMark).trimmed().compare(QLatin1String("V"), Qt::CaseInsensitive) == 0)
                r.calvat += l.amount(salesline::Amount);
        }
        r.vatRate = d.vatrate;
        r.discount = d.discount;
        r.discountPercent = d.discountPercent;
        r.afterDiscount = d.afterDiscount;
        r.baseVat = d.basevat;
        r.amountVat = d.amountvat;
        r.docEffect = k.debtSign;
        r.sysVoucher = k.debtPattern;
        r.postGl = d.ledger.post;
        r.editGl = d.ledger.edit;
        r.emprec = d.emprec;
        debt = r;
    }
    return debt;
}

// The stock movement: goods of a kind that moves stock; none for services or a note
// marked as not affecting stock.
std::optional<postings::StockMovement> stockMovementOf(const TradingDocument& d, const DocumentLines& lines,
                                                       const TradingKindRow& k) {
    std::optional<postings::StockMovement> movement;
    const QString sign = k.stockSignFor(d.productType);
    const bool moves = sign != QLatin1String("*") && (k.terms != TradingTerms::Adjustment || d.affectsStock);
    if (moves) {
        postings::StockMovement m;
        m.docdate = d.docdate;
        m.personid = d.personid.trimmed();
        m.description = d.description.trimmed();
        m.effect = sign == QLatin1String("+") ? postings::StockEffect::In : postings::StockEffect::Out;
        m.emprec = d.emprec;
        for (const DocumentLine& l : lines)
            m.lines << postings::StockLine{l.text(salesline::ProductCode), l.text(salesline::Name).trimmed(),
                                           l.text(salesline::Store),       l.text(salesline::Unit),
                                           l.amount(salesline::Quantity),  l.amount(salesline::Price),
                                           l.amount(salesline::Amount)};
        movement = m;
    }
    return movement;
}

// The postings a trading document declares, derived from its value (its number the one taken).
DeclaredPostings tradingPostings(const TradingDocument& d, const DocumentLines& lines) {
    const TradingKindRow& k = d.row();
    DeclaredPostings p;
    p.source = d.postingSource();
    const bool in = k.isSale();
    if (k.terms == TradingTerms::Cash) setPayments(p, d, in);
    p.taxRows.set(taxRowsOf(d, k));
    if (!k.debtTable.isEmpty()) {
        p.debtParty = k.side;
        p.debtRecord =
            k.terms == TradingTerms::Credit ? postings::DebtRecord::Creation : postings::DebtRecord::Adjustment;
        p.debtRow.set(debtRowOf(d, lines, k, p.debtRecord));
    }
    p.stockMovement.set(stockMovementOf(d, lines, k));
    return p;
}

// The book a typed voucher is staged in, as voucherToStage() reads it.
QString typedVoucherBook(const std::optional<postings::StagedVoucher>& typed) {
    return typed ? typed->book.trimmed() : QString();
}

// Whether a book is on file, when the save asked it already.
enum class BookAsked { NotAsked, OnFile, Missing };

// The voucher to stage: the one typed, or the proposal of the document's pattern.
// `bookOnFile` answers for the typed voucher's book when the save asked it already.
std::optional<postings::StagedVoucher> voucherToStage(Connection& conn, const TradingDocument& d,
                                                      const std::optional<postings::StagedVoucher>& typed,
                                                      BookAsked bookOnFile = BookAsked::NotAsked) {
    if (!d.ledger.post) return std::nullopt;
    postings::StagedVoucher v;
    if (typed) {
        v = *typed;
    } else {
        const std::optional<postings::ProposedVoucher> proposal = proposedVoucher(conn, d);
        if (proposal) {
            v.book = proposal->bookid;
            v.branchid = proposal->branchid;
            v.lines = proposal->lines;
        }
    }
    v.description = d.description.trimmed();  // the voucher says what the document says
    v.book = v.book.trimmed();
    v.docno = d.docno;
    v.docdate = storedDate(d.docdate);
    if (!typed || v.book != typedVoucherBook(typed)) bookOnFile = BookAsked::NotAsked;
    VoucherCheck check;
    check.rules = d.row().ledger;
    check.book =
        VoucherBookRefusal{QStringLiteral("ไม่มีการบันทึก สมุดรายวัน ") + kBookMenu,
                           QStringLiteral("ไม่พบ สมุดรายวัน [%1]") + kBookMenu, QString(), DocumentPage::None, true};
    check.atFirstRowWithoutAccount = true;
    VoucherCodesKnown known;
    if (bookOnFile != BookAsked::NotAsked) known.book = bookOnFile == BookAsked::OnFile;
    // A voucher of nothing for a document of an amount states nothing of it.
    return checkedVoucher(conn, v, check, !d.grandTotal().isZero(), known);
}

}  // namespace

// An amount past the range (a line at the maximum, lines summing past it) is a refusal.
// The trading document's save: what it reads of the number typed asked with the check's
// look-ups (a number the series gives is looked up once it is taken), the amounts the
// lines', the purchase orders' used flag following the save.
class TradingDocumentStore::Saving : public DocumentSave {
public:
    Saving(TradingDocumentStore& store, const TradingDocument& doc, const QVariantList& storedKey,
           const QString& proposed, const TradingCheckContext& context)
        : DocumentSave(store.m_conn, "a trading document is saved",
                       storedKey.isEmpty() ? QString() : storedKey.value(0).toString(), storedKey.isEmpty()),
          m_doc(doc),
          m_row(doc.row()),
          m_proposed(proposed),
          m_voucher(typedVoucher(doc.ledger)),
          m_context(context),
          m_ctx(context),
          m_ordersKept(m_row.hasColumn(QStringLiteral("docno_po")) && !m_row.isSale()) {
        m_ctx.storedNumber = m_stored;
    }

private:
    // Where each answer stands in the check's look-up.
    struct Asked {
        int bookOnFile = -1;
        int voucherUsed = -1;
        int sourceRows = -1;
    };

    void takeNumber() override;
    QStringList claims() override { return tradingClaims(m_w); }
    std::optional<postings::PostingSource> stagedSource() const override { return m_doc.postingSource(); }
    void lockStored() override;
    void check() override;
    void checkNumbered() override;
    void writeRow() override;
    void writePostings() override;
    QString writtenKey(const QString& column) const override {
        return column == QLatin1String("taxno") ? m_w.taxno.trimmed() : DocumentSave::writtenKey(column);
    }
    void askTyped();

    const TradingDocument& m_doc;
    const TradingKindRow& m_row;
    const QString m_proposed;
    // The ledger entry when it was typed or is kept by hand; none: the pattern's proposal.
    const std::optional<postings::StagedVoucher> m_voucher;
    const TradingCheckContext& m_context;
    TradingCheckContext m_ctx;
    // The purchase orders whose used flag follows the save: the one named before and now.
    const bool m_ordersKept;
    QStringList m_orders;
    rules::LookUps m_ask;
    Asked m_at;
    QString m_typedBook;
    TradingDocument m_w;
    std::optional<postings::StagedVoucher> m_staged;
    DocumentLines m_lines;
};

void TradingDocumentStore::Saving::lockStored() {
    const TradingKindRow& k = m_row;
    // The stored header, locked: no other workstation changes it until the commit; the
    // journal's copies of its voucher locked and counted in the same read.
    QVariantList params{m_stored};
    const QString read =
        readWithSourceVoucherPosted(m_conn,
                                    QStringLiteral("SELECT taxno, personid, %4, emprec%1 FROM %2 WHERE docno = ?%3")
                                        .arg(m_ordersKept ? QStringLiteral(", docno_po") : QString(), k.table,
                                             m_conn.dialect().lockRowsClause(), kVersionColumn),
                                    params, m_doc.postingSource().withDocno(m_stored));
    {
        ReusedQuery locked = m_conn.QueryReused(read, params);
        if (!nextRow(*locked)) throw storedDocumentMissing(m_stored);
        if (const auto f = changedSinceShown(m_conn, m_stored, m_doc.version, locked->value(2), locked->value(3)))
            throw *f;
        if (m_context.storedTaxno.isNull()) m_ctx.storedTaxno = textFromDb(locked->value(0));
        if (m_context.storedPersonid.isNull()) m_ctx.storedPersonid = textFromDb(locked->value(1));
        if (m_ordersKept) m_orders << textFromDb(locked->value(4));
        if (toInteger(locked->value(m_ordersKept ? 5 : 4)) > 0) throw DocumentFault::header(kPostedEdit);
    }
    lockDebtRow(m_conn, m_doc.kind, m_stored);
}

void TradingDocumentStore::Saving::check() {
    askTyped();
    // The numbers as the save writes them: the number taken and a tax number following it.
    TradingDocument numbered = m_doc;
    numbered.docno = m_w.docno;
    numbered.taxno = m_w.taxno;
    numbered.taxnoFollowsDocno = false;  // followed: checked as the number taken
    if (const std::optional<DocumentFault> f = checkTradingDocument(m_conn, numbered, m_ctx)) throw *f;
}

// What the save reads of the number taken, asked with the check's look-ups: the typed
// voucher's book and the number in that book, and whether a new document's source holds
// postings already.
void TradingDocumentStore::Saving::askTyped() {
    const TradingKindRow& k = m_row;
    rules::LookUps& ask = m_ask;
    m_ctx.ask = &ask;
    const QString number = m_w.docno;
    const postings::PostingSource numberedSource = m_doc.postingSource().withDocno(number);
    m_typedBook = m_doc.ledger.post ? typedVoucherBook(m_voucher) : QString();
    if (!m_typedBook.isEmpty()) m_at.bookOnFile = ask.add(rules::codeOnFilePart(CodeKind::Book, m_typedBook));
    if (!m_typedBook.isEmpty() && !number.isEmpty() && (m_isNew || number != m_stored))
        m_at.voucherUsed = ask.add(rules::voucherNumberUsedPart(m_typedBook, number, numberedSource, m_stored));
    if (m_isNew && !number.isEmpty() && k.terms != TradingTerms::Cash)
        m_at.sourceRows = ask.add(sourceRowsPart(k, numberedSource));
}

void TradingDocumentStore::Saving::takeNumber() {
    m_taken = DocumentNumbering(m_conn).take(m_doc.numberSource(), m_isNew, m_doc.docno, m_proposed, m_stored);
    m_w = m_doc;
    m_w.docno = m_taken.number.trimmed();
    if (m_w.taxnoFollowsDocno) m_w.taxno = m_w.docno;
    // The amounts are the lines': a header handed in with other totals is corrected.
    const DocumentTotals totals = lineTotals(m_w, storedLines(m_w));
    m_w.discount = totals.discount;
    m_w.afterDiscount = totals.afterDiscount;
    m_w.basevat = totals.baseVat;
}

// The voucher number may be used once per book in the journal's staging.
void TradingDocumentStore::Saving::checkNumbered() {
    const BookAsked bookOnFile = !m_ask.asked(m_at.bookOnFile)      ? BookAsked::NotAsked
                                 : m_ask.count(m_at.bookOnFile) > 0 ? BookAsked::OnFile
                                                                    : BookAsked::Missing;
    m_staged = voucherToStage(m_conn, m_w, m_voucher, bookOnFile);
    if (!m_staged || (!m_isNew && m_w.docno == m_stored)) return;
    const qint64 used =
        m_ask.asked(m_at.voucherUsed) && m_staged->book == m_typedBook
            ? m_ask.count(m_at.voucherUsed)
            : rules::voucherNumberUses(m_conn, m_staged->book, m_w.docno, m_w.postingSource(), m_stored);
    if (used > 0) throw DocumentFault::header(rules::voucherNumberUsedMessage(m_w.docno), QStringLiteral("docno"));
}

// The header row, then the lines.
void TradingDocumentStore::Saving::writeRow() {
    const TradingKindRow& k = m_row;
    const QHash<QString, QVariant> values = headerValues(m_w);
    QVariantList row;
    for (const QString& c : k.headerColumns) row << values.value(c);
    if (m_isNew) {
        QStringList columns = k.headerColumns, marks(k.headerColumns.size(), QStringLiteral("?"));
        addVersionColumn(m_conn, columns, marks);
        m_conn.ExecuteReused(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(k.table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                             row);
    } else {
        updateStoredHeader(
            m_conn,
            QStringLiteral("UPDATE %1 SET %2 = ?, %3 WHERE docno = ?")
                .arg(k.table, k.headerColumns.join(QStringLiteral(" = ?, ")), nextVersionAssignment(m_conn)),
            row << m_stored, m_stored);
    }
    m_lines = storedLines(m_w);
    saveLines(m_conn, TradingDocument::lineDescriptor(m_w.kind), TradingDocument::lineTable(m_w.kind),
              m_isNew ? QVariantList() : QVariantList{m_stored}, m_w.key(), m_lines);
}

void TradingDocumentStore::Saving::writePostings() {
    std::optional<postings::PostingSource> before;
    if (!m_isNew) before = m_w.postingSource().withDocno(m_stored);
    DeclaredPostings p = tradingPostings(m_w, m_lines);
    p.stagedVoucher.set(m_staged);
    if (m_staged) p.source.book = m_staged->book;
    // A new document whose source holds no postings has none to replace.
    if (m_ask.asked(m_at.sourceRows) && m_ask.count(m_at.sourceRows) == 0) p.earlier = postings::Earlier::None;
    writeDeclaredPostings(m_conn, p, before);
    if (m_ordersKept) purchaseref::markOrdersUsed(m_conn, m_orders << m_w.docnoPo);
}

TakenNumber TradingDocumentStore::save(const TradingDocument& doc, const QVariantList& storedKey,
                                       const QString& proposed, const TradingCheckContext& context) {
    if (!tradingSaveOpen(doc.kind)) throw DocumentFault::header(kTradingSaveUnavailable);
    return Saving(*this, doc, storedKey, proposed, context).run();
}

void TradingDocumentStore::remove(TradingKind kind, const QVariantList& key, std::optional<qint64> shown) {
    if (!tradingSaveOpen(kind)) throw DocumentFault::header(kTradingDeleteUnavailable);
    const TradingKindRow& k = tradingKind(kind);
    const QString number = key.value(0).toString().trimmed();
    const bool ordersKept = k.hasColumn(QStringLiteral("docno_po")) && !k.isSale();
    std::optional<TradingDocument> stored;
    DocumentDelete steps;
    steps.number = number;
    steps.shown = shown;
    steps.staged = postings::PostingSource{k.isSale() ? postings::module::Sales : postings::module::Purchase,
                                           k.stockType, number, QString()};
    // No name: a cash document's stored cheques are locked by their rows as its guards read
    // them, and a deposit or result of one locks the same rows.
    // The header, locked, is enough: a cash sale's guards read its stored cheques themselves.
    steps.lockStored = [&] {
        stored = loadHeaderLocked(kind, number);
        return storedVersionOf(stored);
    };
    steps.check = [&] {
        if (const QString refusal = tradingDeleteRefusal(m_conn, *stored); !refusal.isEmpty())
            throw DocumentFault::header(refusal);
    };
    steps.remove = [&] { removeStored(*stored, ordersKept); };
    steps.run(m_conn, "a trading document is deleted");
}

void TradingDocumentStore::removeStored(const TradingDocument& stored, bool ordersKept) {
    const TradingKind kind = stored.kind;
    const TradingKindRow& k = tradingKind(kind);
    const QString number = stored.docno.trimmed();
    postings::PostingKinds kinds;
    kinds.stockMovement = true;
    kinds.stagedVoucher = true;
    kinds.taxRows = true;
    kinds.cheques = k.terms == TradingTerms::Cash;
    kinds.transfers = k.terms == TradingTerms::Cash;
    if (!k.debtTable.isEmpty()) {
        kinds.debtParty = k.side;
        kinds.debtRecord =
            k.terms == TradingTerms::Credit ? postings::DebtRecord::Creation : postings::DebtRecord::Adjustment;
    }
    // The postings, the lines and the header in one statement where the engine allows.
    const auto [lines, lineKey] = linesRemoval(TradingDocument::lineTable(kind), {number});
    postings::removeDocumentPostings(
        m_conn, stored.postingSource(), kinds,
        {{QStringLiteral("document_lines"), lines, lineKey},
         {QStringLiteral("header"), QStringLiteral("DELETE FROM %1 WHERE docno = ?").arg(k.table), {number}}});
    if (ordersKept) purchaseref::markOrdersUsed(m_conn, {stored.docnoPo});
}
