#include "documents/trading/TradingDocument.h"

#include "catalog/LookupCatalog.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DeclaredPostings.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/PaymentLines.h"
#include "documents/PostedState.h"
#include "documents/trading/CashPayment.h"
#include "documents/trading/PurchaseLines.h"
#include "documents/trading/PurchaseReferences.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/SalesReferences.h"
#include "documents/trading/SalesTotals.h"
#include "documents/trading/TradingVoucher.h"
#include "postings/DebtRowWriter.h"
#include "postings/TransferWriter.h"
#include "rules/DocumentRules.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

const QString kTradingSaveUnavailable = QStringLiteral("การบันทึกเอกสารนี้ยังไม่เปิดใช้งาน ข้อมูลยังไม่ถูกบันทึก..");
const QString kTradingDeleteUnavailable = QStringLiteral("การลบเอกสารนี้ยังไม่เปิดใช้งาน ข้อมูลยังไม่ถูกลบ..");

namespace {

// The header row's values by column; a column the kind's table lacks reads as NULL.
// The lock of the stored document's receivable or payable row as a WITH query; no SQL
// for a kind without one or where the engine locks no rows.
postings::SqlPart debtRowLock(Connection& conn, TradingKind kind, const QString& number) {
    const TradingKindRow& k = tradingKind(kind);
    if (k.debtTable.isEmpty() || number.trimmed().isEmpty()) return {};
    TradingDocument d;
    d.kind = kind;
    const postings::DebtRecord record =
        k.terms == TradingTerms::Credit ? postings::DebtRecord::Creation : postings::DebtRecord::Adjustment;
    return postings::DebtRowWriter(conn).lockPart(d.postingSource().withDocno(number.trimmed()), k.side, record);
}

// Where each column of a header statement is, found once for all its rows.
class HeaderFields {
public:
    // Names match as QSqlRecord matches them, whatever their case.
    explicit HeaderFields(const QSqlRecord& record) {
        for (int i = 0; i < record.count(); ++i) m_names.push_back(record.fieldName(i).toLower().toStdString());
        for (int i = 0; i < int(m_names.size()); ++i) m_at.emplace(m_names[i], i);  // the first of a name
    }
    // A statement's rows ask their columns in one order, by the same texts: a column asked
    // where the row before asked it is found by its text's address alone.
    int indexOf(const char* column) const {
        if (m_asked < m_byAddress.size() && m_byAddress[m_asked].first == column) return m_byAddress[m_asked++].second;
        if (!m_byAddress.empty() && m_byAddress.front().first == column) {
            m_asked = 1;  // the next row
            return m_byAddress.front().second;
        }
        const int at = lookUp(column);
        if (m_asked == m_byAddress.size()) {
            m_byAddress.emplace_back(column, at);
            ++m_asked;
        }
        return at;
    }

private:
    int lookUp(const char* column) const {
        std::string_view name(column);
        std::string lowered;
        if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
            lowered = QString::fromLatin1(column).toLower().toStdString();
            name = lowered;
        }
        const auto it = m_at.find(name);
        return it == m_at.end() ? -1 : it->second;
    }

    std::deque<std::string> m_names;  // the keys' text, kept in place
    std::unordered_map<std::string_view, int> m_at;
    mutable std::vector<std::pair<const char*, int>> m_byAddress;  // in the order asked
    mutable std::size_t m_asked = 0;
};

class HeaderRow {
public:
    HeaderRow(const QSqlQuery& q, const HeaderFields& fields) : m_query(q), m_fields(fields) {}
    QVariant value(const char* column) const {
        const int at = m_fields.indexOf(column);
        return at < 0 ? QVariant() : m_query.value(at);
    }
    QString text(const char* column) const { return textFromDb(value(column)); }
    QString code(const char* column) const { return text(column).trimmed(); }
    QDate date(const char* column) const { return shownDate(dateFromDb(value(column))); }
    Decimal amount(const char* column) const { return decimalFromDb(value(column)); }
    int whole(const char* column) const { return int(toInteger(value(column))); }

private:
    const QSqlQuery& m_query;
    const HeaderFields& m_fields;
};

// The document of a header row, lines left empty.
TradingDocument headerOf(TradingKind kind, const HeaderRow& r) {
    const TradingKindRow& k = tradingKind(kind);
    TradingDocument d;
    d.kind = kind;
    d.docno = r.code("docno");
    d.docdate = r.date("docdate");
    d.taxno = r.text("taxno");
    d.personid = r.code("personid");
    d.saleid = r.code("saleid");
    d.description = r.text("description");
    d.docnoPo = r.text("docno_po");
    d.docdatePo = r.date("docdate_po");
    d.docnoRef = r.text("docno_ref");
    d.docdateRef = r.date("docdate_ref");
    d.taxnoRef = r.text("taxno_ref");
    d.taxdateRef = r.date("taxdate_ref");
    d.taxvalueRef = r.amount("taxvalue_ref");
    d.duedate = r.date("duedate");
    d.creditTerm = r.whole("credit_term");
    d.productType = r.whole("product_type");
    d.vatType = r.whole("vattype");
    d.taxType = r.whole("taxtype");
    d.vatrate = r.amount("vatrate");
    d.discount = r.amount("discount");
    d.discountPercent = r.amount("discount_percent");
    d.afterDiscount = k.hasColumn(QStringLiteral("amount")) ? r.amount("amount") : r.amount("afterdiscount");
    d.basevat = r.amount("basevat");
    d.amountvat = r.amount("amountvat");
    d.taxmonth = r.whole("taxmonth");
    d.taxyear = r.whole("taxyear");
    // Only "E" moves stock; anything else, NULL included, does not.
    d.affectsStock = !k.hasColumn(QStringLiteral("effactstock")) || r.text("effactstock") == QLatin1String("E");
    d.payCash = r.amount("pay_chash");
    d.payCheque = r.amount("pay_cheque");
    d.payTransfer = r.amount("pay_transfer");
    d.payOther = r.amount("pay_other");
    d.payWithholding = r.amount("pay_psd");
    d.incomeOther = r.amount("income_other");
    d.feeBySeller = r.text("pay_convention").trimmed() == QLatin1String("S");
    d.transportId = r.code("transportid");
    d.transportUnitId = r.code("transport_unitid");
    d.transportRate = r.amount("transport_rate");
    d.transportQty = r.amount("transport_qty");
    d.transportValue = r.amount("transport_value");
    d.remark1 = r.text("remark_1");
    d.remark2 = r.text("remark_2");
    d.remark3 = r.text("remark_3");
    d.ledger.post = r.whole("postgl") != 0;
    d.ledger.edit = r.whole("editgl") != 0;
    d.emprec = r.code("emprec");
    d.version = toInteger(r.value("docversion"));
    return d;
}

}  // namespace

NumberSource TradingDocument::numberSource() const { return NumberSource::inSeries(row().series, row().table); }

postings::PostingSource TradingDocument::postingSource() const {
    return postings::PostingSource{row().isSale() ? postings::module::Sales : postings::module::Purchase,
                                   row().stockType, docno.trimmed(), QString()};
}

LineDescriptor TradingDocument::lineDescriptor(TradingKind kind) {
    return tradingKind(kind).isSale() ? salesLineDescriptor() : purchaseLineDescriptor();
}

LineTable TradingDocument::lineTable(TradingKind kind) {
    LineTable t;
    t.table = tradingKind(kind).lineTable();
    t.keyColumns = {QStringLiteral("docno")};
    return t;
}

std::optional<TradingDocument> TradingDocumentStore::loadHeader(TradingKind kind, const QString& docno) {
    return readHeader(kind, docno, false);
}

std::optional<TradingDocument> TradingDocumentStore::loadHeaderLocked(TradingKind kind, const QString& docno) {
    return readHeader(kind, docno, true);
}

std::optional<TradingDocument> TradingDocumentStore::readHeader(TradingKind kind, const QString& docno, bool lock) {
    const TradingKindRow& k = tradingKind(kind);
    QString sql = QStringLiteral("SELECT %1, %4 FROM %2 WHERE docno = ?%3")
                      .arg(k.headerColumns.join(QLatin1Char(',')), k.table,
                           lock ? m_conn.dialect().lockRowsClause() : QString(), kVersionColumn);
    QVariantList params{docno.trimmed()};
    // Locked, with its receivable or payable row after it in the same statement (only when
    // the header is found), as a settlement of it locks that row before it reads it.
    if (const postings::SqlPart debt = lock ? debtRowLock(m_conn, kind, docno) : postings::SqlPart();
        !debt.sql.isEmpty()) {
        sql = QStringLiteral(
                  "WITH stored_row AS (%1), %2 AS (%3) SELECT stored_row.*, (SELECT COUNT(*) FROM %2) AS "
                  "debt_rows FROM stored_row")
                  .arg(sql, debt.name, debt.sql);
        params += debt.params;
    }
    ReusedQuery q = m_conn.QueryReused(sql, params);
    if (!q->next()) return std::nullopt;
    return headerOf(kind, HeaderRow(*q, HeaderFields(q->record())));
}

std::optional<TradingDocument> TradingDocumentStore::load(TradingKind kind, const QString& docno) {
    std::optional<TradingDocument> d = loadHeader(kind, docno);
    if (!d) return d;
    d->lines = loadLines(m_conn, TradingDocument::lineDescriptor(kind), TradingDocument::lineTable(kind), d->key());
    loadPayment(*d);
    return d;
}

QVector<TradingDocument> TradingDocumentStore::loadMany(TradingKind kind, const QStringList& docnos) {
    QVector<TradingDocument> found = loadManyHeaders(kind, docnos);
    if (found.isEmpty()) return found;
    QStringList numbers;
    for (const QString& n : docnos) numbers << n.trimmed();
    QHash<QString, DocumentLines> lines =
        loadLinesOf(m_conn, TradingDocument::lineDescriptor(kind), TradingDocument::lineTable(kind), numbers);
    for (TradingDocument& d : found) d.lines = lines.take(d.docno.toLower());
    return found;
}

QVector<TradingDocument> TradingDocumentStore::loadManyHeaders(TradingKind kind, const QStringList& docnos,
                                                               const QStringList& columns) {
    QVector<TradingDocument> found;
    if (docnos.isEmpty()) return found;
    const TradingKindRow& k = tradingKind(kind);
    QStringList numbers;
    for (const QString& n : docnos) numbers << n.trimmed();
    QStringList read;
    if (columns.isEmpty()) {
        read = k.headerColumns;
        read << kVersionColumn;
    } else {
        for (const QString& c : k.headerColumns)
            if (columns.contains(c, Qt::CaseInsensitive)) read << c;
    }
    {
        ReusedQuery q =
            m_conn.QueryReused(QStringLiteral("SELECT %1 FROM %2 WHERE docno IN (%3)")
                                   .arg(read.join(QLatin1Char(',')), k.table,
                                        QStringList(numbers.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                               QVariantList(numbers.begin(), numbers.end()));
        std::optional<HeaderFields> fields;
        while (q->next()) {
            if (!fields) fields.emplace(q->record());
            found.append(headerOf(kind, HeaderRow(*q, *fields)));
        }
    }
    for (TradingDocument& d : found) loadPayment(d);
    return found;
}

void TradingDocumentStore::loadPayment(TradingDocument& d) {
    if (d.row().terms != TradingTerms::Cash) return;
    const QVector<postings::TransferRow> transfers = postings::TransferWriter(m_conn).find(d.postingSource());
    if (!transfers.isEmpty()) {
        d.transferBookId = transfers.first().bankBook;
        d.transferFee = transfers.first().fee;
    }
    d.cheques = chequeLines(m_conn, postings::ChequeWriter(m_conn).find(d.postingSource()),
                            d.row().isSale() ? postings::ChequeDirection::Received : postings::ChequeDirection::Issued);
}

// ---- save and delete ----------------------------------------------------

namespace {

using J = PaymentLines;

const QString kPostedEdit = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kPostedDelete = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
const QString kLockedPeriod =
    QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");
const QString kBookMenu = QStringLiteral("\r\n1.ข้อมูลหลัก/1.15 การบันทึกบัญชี(SYS) ");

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
    while (q->next()) {}
}

QString drawnMessage(const QString& docno) {
    return QStringLiteral("เลขที่เอกสาร  ") + docno + QStringLiteral("\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
}

// The document with the cheques it holds on the form and those stored under its number:
// a cheque another workstation deposited after the document was shown still counts.
TradingDocument withStoredCheques(Connection& conn, const TradingDocument& doc, const QString& storedNumber) {
    TradingDocument d = doc;
    if (!cashpayment::hasPaymentTab(doc.kind) || storedNumber.trimmed().isEmpty()) return d;
    const postings::PostingSource stored = doc.postingSource().withDocno(storedNumber.trimmed());
    d.cheques += chequeLines(conn, postings::ChequeWriter(conn).find(stored),
                             cashpayment::receivesCheques(doc.kind) ? postings::ChequeDirection::Received
                                                                    : postings::ChequeDirection::Issued);
    return d;
}

// The lines a trading document stores: those with a name, codes trimmed.
DocumentLines storedLines(const TradingDocument& doc) {
    DocumentLines out;
    for (DocumentLine l : doc.lines) {
        if (l.text(salesline::Name).trimmed().isEmpty()) continue;
        for (int c : {int(salesline::ProductCode), int(salesline::Store), int(salesline::Unit)})
            l.setText(c, l.text(c).trimmed());
        out << l;
    }
    return out;
}

// The header columns' values of the document.
QHash<QString, QVariant> headerValues(const TradingDocument& d) {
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

const QString kNoTaxInvoiceReference = QStringLiteral("ไม่มีการบันทึก วันที่และมูลค่าของใบกำกับอ้างอิง");

bool tradingSaveOpen(TradingKind) { return true; }

static std::optional<DocumentFault> firstTradingFault(Connection& conn, const TradingDocument& doc,
                                                      const TradingCheckContext& context);

// The header's amounts as its lines give them through the one totals function; the VAT
// stays as the document holds it (it may have been typed over the computed one).
static DocumentTotals lineTotals(const TradingDocument& doc, const DocumentLines& lines) {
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
    if (c.cash) codes.need(CodeKind::BankBook, doc.transferBookId);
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
    if (c.docno.isEmpty())
        return DocumentFault::header(QStringLiteral("ไม่มีการบันทึก เลขที่เอกสาร"), QStringLiteral("docno"));
    if (doc.taxno.trimmed().isEmpty() && doc.vatType != 2 && (c.cash || doc.productType == 0))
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
        return DocumentFault::header(
            QStringLiteral("เลขที่ใบกำกับ ") + c.doc.taxno + QStringLiteral("\r\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่.."),
            QStringLiteral("taxno"));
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
    const QStringList held = rules::chequesHeld(c.conn, asked, c.sale ? QStringLiteral("I") : QStringLiteral("O"),
                                                {c.context.storedNumber.trimmed(), doc.postingSource().module});
    if (!held.isEmpty())
        return pageFault(QStringLiteral("รายการเช็ค") + chequeWord +
                             QStringLiteral("ซ้ำ(เลขที่เช็ค/รหัสธนาคาร) ดังต่อไปนี้..\r\n") + held.join(QLatin1Char(',')),
                         cheques);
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
    c.taxHeldAsked = (c.isNew || taxKeyChanged) && !doc.taxno.trimmed().isEmpty();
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
          m_typed(doc.docno.trimmed()),
          m_ordersKept(m_row.hasColumn(QStringLiteral("docno_po")) && !m_row.isSale()) {
        m_ctx.storedNumber = m_stored;
    }

private:
    // Where each answer stands in the check's look-up.
    struct Asked {
        int held = -1;
        int bookOnFile = -1;
        int voucherUsed = -1;
        int sourceRows = -1;
    };

    void lockStored() override;
    void check() override;
    void takeNumber() override;
    void checkNumbered() override;
    void writeRow() override;
    void writePostings() override;
    void askTyped();

    const TradingDocument& m_doc;
    const TradingKindRow& m_row;
    const QString m_proposed;
    // The ledger entry when it was typed or is kept by hand; none: the pattern's proposal.
    const std::optional<postings::StagedVoucher> m_voucher;
    const TradingCheckContext& m_context;
    TradingCheckContext m_ctx;
    const QString m_typed;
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
        if (!locked->next()) throw storedDocumentMissing(m_stored);
        if (const auto f = changedSinceShown(m_stored, m_doc.version, locked->value(2), locked->value(3))) throw *f;
        if (m_context.storedTaxno.isNull()) m_ctx.storedTaxno = textFromDb(locked->value(0));
        if (m_context.storedPersonid.isNull()) m_ctx.storedPersonid = textFromDb(locked->value(1));
        if (m_ordersKept) m_orders << textFromDb(locked->value(4));
        if (toInteger(locked->value(m_ordersKept ? 5 : 4)) > 0) throw DocumentFault::header(kPostedEdit);
    }
    lockDebtRow(m_conn, m_doc.kind, m_stored);
}

void TradingDocumentStore::Saving::check() {
    askTyped();
    if (const std::optional<DocumentFault> f = checkTradingDocument(m_conn, m_doc, m_ctx)) throw *f;
}

// What the save reads of the number typed, asked with the check's look-ups: whether a
// document holds it, the typed voucher's book and its number in that book, and whether a
// new document's source holds postings already.
void TradingDocumentStore::Saving::askTyped() {
    const TradingKindRow& k = m_row;
    rules::LookUps& ask = m_ask;
    m_ctx.ask = &ask;
    const bool typedKept = !m_typed.isEmpty() && (m_isNew ? m_typed != m_proposed.trimmed() : m_typed != m_stored);
    if (typedKept)
        m_at.held = ask.add({QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE docno = ?)").arg(k.table), {m_typed}});
    const postings::PostingSource typedSource = m_doc.postingSource().withDocno(m_typed);
    m_typedBook = m_doc.ledger.post ? typedVoucherBook(m_voucher) : QString();
    if (!m_typedBook.isEmpty()) m_at.bookOnFile = ask.add(rules::codeOnFilePart(CodeKind::Book, m_typedBook));
    if (!m_typedBook.isEmpty() && !m_typed.isEmpty() && (m_isNew || m_typed != m_stored))
        m_at.voucherUsed = ask.add(rules::voucherNumberUsedPart(m_typedBook, m_typed, typedSource, m_stored));
    if (m_isNew && !m_typed.isEmpty() && k.terms != TradingTerms::Cash)
        m_at.sourceRows = ask.add(sourceRowsPart(k, typedSource));
}

void TradingDocumentStore::Saving::takeNumber() {
    NumberSource source = m_doc.numberSource();
    if (m_ask.asked(m_at.held)) source.known = std::pair{m_typed, m_ask.count(m_at.held) > 0};
    m_taken = DocumentNumbering(m_conn).take(source, m_isNew, m_doc.docno, m_proposed, m_stored);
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
        m_w.docno == m_typed && m_ask.asked(m_at.voucherUsed) && m_staged->book == m_typedBook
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
        m_conn.ExecuteReused(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(k.table, k.headerColumns.join(QStringLiteral(", ")),
                     QStringList(k.headerColumns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            row);
    } else {
        updateStoredHeader(m_conn,
                           QStringLiteral("UPDATE %1 SET %2 = ?, %3 WHERE docno = ?")
                               .arg(k.table, k.headerColumns.join(QStringLiteral(" = ?, ")), nextVersionAssignment()),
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
    if (m_w.docno == m_typed && m_ask.asked(m_at.sourceRows) && m_ask.count(m_at.sourceRows) == 0)
        p.earlier = postings::Earlier::None;
    writeDeclaredPostings(m_conn, p, before);
    if (m_ordersKept) purchaseref::markOrdersUsed(m_conn, m_orders << m_w.docnoPo);
}

TakenNumber TradingDocumentStore::save(const TradingDocument& doc, const QVariantList& storedKey,
                                       const QString& proposed, const TradingCheckContext& context) {
    if (!tradingSaveOpen(doc.kind)) throw DocumentFault::header(kTradingSaveUnavailable);
    return Saving(*this, doc, storedKey, proposed, context).run();
}

void TradingDocumentStore::remove(TradingKind kind, const QVariantList& key) {
    if (!tradingSaveOpen(kind)) throw DocumentFault::header(kTradingDeleteUnavailable);
    requireTransaction(m_conn, "a trading document is deleted");
    const TradingKindRow& k = tradingKind(kind);
    const QString number = key.value(0).toString().trimmed();
    const bool ordersKept = k.hasColumn(QStringLiteral("docno_po")) && !k.isSale();
    // The header, locked, is enough: a cash sale's guards read its stored cheques themselves.
    const std::optional<TradingDocument> stored = loadHeaderLocked(kind, number);
    if (!stored) return;
    if (const QString refusal = tradingDeleteRefusal(m_conn, *stored); !refusal.isEmpty())
        throw DocumentFault::header(refusal);
    deleteLines(m_conn, TradingDocument::lineTable(kind), {number});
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
    postings::removeDocumentPostings(m_conn, stored->postingSource(), kinds);
    m_conn.ExecuteReused(QStringLiteral("DELETE FROM %1 WHERE docno = ?").arg(k.table), {number});
    if (ordersKept) purchaseref::markOrdersUsed(m_conn, {stored->docnoPo});
}
