#include "documents/debts/Settlement.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "documents/DeclaredPostings.h"
#include "documents/DocumentRules.h"
#include "documents/DocumentTotals.h"
#include "documents/DocumentVersion.h"
#include "documents/PaymentLines.h"
#include "documents/PostedState.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <stdexcept>

namespace {

using J = PaymentLines;

QString u8(const char* s) { return QString::fromUtf8(s); }

const QString kPostedEdit = u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kPostedDelete = u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
const QString kLockedPeriod = u8("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");

SettlementKind makeKind(Side side) {
    const bool ar = side == Side::Sales;
    SettlementKind k;
    k.side = side;
    k.windowName = ar ? u8("frm_Ar_Receive") : u8("frm_Ap_Payment");
    k.title = ar ? u8("ข้อมูลการรับชำระหนี้") : u8("ข้อมูลการจ่ายชำระหนี้");
    k.table = ar ? u8("tb_ar_receipt") : u8("tb_ap_payment");
    k.lineTable = k.table + u8("_sub");
    k.series = ar ? rkAR006 : rkAP006;
    k.rightsKey = ar ? u8("607_S1") : u8("506_S1");
    k.module = ar ? postings::module::Receivable : postings::module::Payable;
    k.postingKind = ar ? u8("RC") : u8("PY");
    k.firstPattern = ar ? u8("$SAL08") : u8("$PUR08");
    k.lastPattern = ar ? u8("$SAL09") : u8("$PUR09");
    k.printCode = ar ? u8("AR5") : u8("AP5");
    k.printType = ar ? 19 : 14;
    k.billTable = ar ? u8("tb_ar_bill") : u8("tb_ap_bill");
    k.billCaption = ar ? u8("ใบวางบิล") : u8("ใบรับวางบิล");
    k.billWindow = ar ? u8("frm_Ar_Bill") : u8("frm_Ap_ReceiptBill");
    k.billSearch.sql =
        QStringLiteral(
            "SELECT docno AS billno, docdate AS billdate, duedate, personid, personname, description, amount AS total "
            "FROM v_%1_sbill")
            .arg(ar ? u8("ar") : u8("ap"));
    k.billSearch.field = u8("billno");
    k.billSearch.captions = ar ? u8("เลขที่ใบวางบิล,วันที่ใบวางบิล,วันนัดชำระ,รหัสลูกหนี้,ชื่อลูกหนี้,อธิบาย,จำนวนเงิน|"
                                    "billno,billdate,duedate,personid,personname,description,total")
                               : u8("ใบรับวางบิล,วันที่ใบรับวางบิล,วันนัดชำระ,รหัสเจ้าหนี้,ชื่อเจ้าหนี้,อธิบาย,จำนวนเงิน|"
                                    "billno,billdate,duedate,personid,personname,description,total");
    k.billSearch.title = ar ? 15 : 6;
    k.billSearch.column = 1;
    k.cheques = ar ? postings::ChequeDirection::Received : postings::ChequeDirection::Issued;
    k.taxSide = ar ? u8("S") : u8("P");
    k.person = ar ? CodeKind::Customer : CodeKind::Supplier;
    k.personCaption = ar ? u8("รหัสลูกหนี้") : u8("รหัสเจ้าหนี้");
    k.paidCaption = ar ? u8("ยอดรับชำระ") : u8("ยอดจ่ายชำระ");
    k.search.sql = QStringLiteral("select docno,docdate,personid,description,grandtotal from %1 ").arg(k.table);
    k.search.field = u8("docno");
    k.search.captions =
        ar ? u8("เลขที่เอกสาร,วันที่เอกสาร,รหัสลูกหนี้,อธิบาย,จำนวนเงิน|docno,docdate,personid,description,total")
           : u8("เลขที่เอกสาร,วันที่เอกสาร,รหัสเจ้าหนี้,อธิบาย,จำนวนเงิน|docno,docdate,personid,description,total");
    k.search.title = ar ? 16 : 7;
    k.search.column = 0;
    return k;
}

DocumentFault headerFault(const QString& message, const char* field, bool warning = false) {
    DocumentFault f;
    f.message = message;
    f.field = u8(field);
    f.warning = warning;
    return f;
}

DocumentFault lineFault(const QString& message, int row, int column) {
    DocumentFault f;
    f.message = message;
    f.page = DocumentPage::Lines;
    f.row = row;
    f.column = column;
    return f;
}

[[noreturn]] void refuse(const DocumentFault& f) { throw f; }

QString lineName(int row) { return u8("รายการเอกสาร ลำดับที่ ") + QString::number(row); }

// Built in one string and raised to upper case in place: a settlement asks for thousands.
QString identity(const DebtKey& k) {
    const QStringView docno = QStringView(k.docno).trimmed();
    QString id;
    id.reserve(4 + k.module.size() + k.kind.size() + docno.size());
    id += k.classCode();
    id += QLatin1Char('\x1f');
    id += k.module;
    id += QLatin1Char('\x1f');
    id += k.kind;
    id += QLatin1Char('\x1f');
    id += docno;
    return std::move(id).toUpper();
}

struct ChequeCols {
    int bank, kind, chqno, date, branch, amount, remain, paid;
};
ChequeCols chequeCols(Side side) {
    if (side == Side::Sales)
        return {J::ciBank, J::ciKind, J::ciChqno, J::ciDate, J::ciBranch, J::ciAmount, J::ciRemain, J::ciPaid};
    return {J::coBank, J::coKind, J::coChqno, J::coDate, J::coBranch, J::coAmount, J::coRemain, J::coPaid};
}

// The cheque lines holding a number: what is stored.
DocumentLines numberedCheques(const Settlement& s) {
    const ChequeCols c = chequeCols(s.side);
    DocumentLines out;
    for (const DocumentLine& l : s.cheques)
        if (!l.text(c.chqno).trimmed().isEmpty()) out << l;
    return out;
}

// The share of a line's figure that its payment carries, to the satang, signed like the
// payment: a decrease's VAT lowers the settlement's (the documents keep it unsigned).
Decimal shareOf(const DocumentLine& l, int column) {
    const Decimal amount = l.amount(settleline::Amount);
    if (amount.isZero()) return Decimal();
    return mulDivToSatang(l.amount(column).abs(), l.amount(settleline::Payment), amount.abs());
}

}  // namespace

const SettlementKind& settlementKind(Side side) {
    static const SettlementKind ar = makeKind(Side::Sales);
    static const SettlementKind ap = makeKind(Side::Purchase);
    return side == Side::Sales ? ar : ap;
}

SqlCondition openBillCondition(Side side, const QString& personid) {
    const SettlementKind& k = settlementKind(side);
    SqlCondition c;
    c.text = QStringLiteral(
                 "UPPER(personid) = UPPER(?) AND COALESCE(amount, 0) <> COALESCE((SELECT SUM(s.payment) FROM %1 h "
                 "INNER JOIN %2 s ON h.docno = s.docno WHERE UPPER(h.holdbill) = UPPER(v_%3_sbill.docno)), 0)")
                 .arg(k.table, k.lineTable, side == Side::Sales ? u8("ar") : u8("ap"));
    c.values = {personid.trimmed()};
    return c;
}

// ---- the value ------------------------------------------------------------------------------

postings::PostingSource Settlement::postingSource() const {
    const SettlementKind& k = kind();
    return postings::PostingSource{k.module, k.postingKind, docno.trimmed(), QString()};
}

DocumentLines Settlement::writtenLines() const { return countedLines(lineDescriptor(), lines); }

Decimal Settlement::total() const { return sumOf(writtenLines(), settleline::Payment); }

Decimal Settlement::discountTaken() const {
    if (discountPercent.isZero()) return discount;
    return mulDivToSatang(discountPercent, total(), Decimal(100));
}

namespace {
bool bearsVat(const DocumentLine& l) {
    return l.text(settleline::Vattype).trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
}
}  // namespace

Decimal Settlement::calculationBase() const {
    if (productType != 1) return Decimal();
    Decimal sum;
    for (const DocumentLine& l : writtenLines())
        if (l.text(settleline::Vattype).trimmed() == QLatin1String("V")) sum += l.amount(settleline::Payment);
    return sum;
}

Decimal Settlement::baseVat() const {
    if (!vatFromDocuments) return typedBaseVat;
    if (vatType == 2) return Decimal();
    Decimal sum;
    for (const DocumentLine& l : writtenLines())
        if (bearsVat(l)) sum += shareOf(l, settleline::Basevat);
    return sum;
}

Decimal Settlement::vat() const {
    if (!vatFromDocuments) return vatType == 2 ? Decimal() : typedVat;
    if (vatType == 2) return Decimal();
    Decimal sum;
    for (const DocumentLine& l : writtenLines())
        if (bearsVat(l)) sum += shareOf(l, settleline::Amountvat);
    return sum;
}

bool Settlement::recordsTaxInvoice() const { return productType == 1 && vatType != 2 && !taxno.trimmed().isEmpty(); }

VatSplit splitVat(const Decimal& amount, const Decimal& rate, int mode) {
    switch (mode) {
        case int(VatMode::Exclusive):
            return {amount, mulDivToSatang(amount, rate, Decimal(100))};
        case int(VatMode::Inclusive): {
            const Decimal vat = mulDivToSatang(amount, rate, Decimal(100) + rate);
            return {amount - vat, vat};
        }
        default:
            return {amount, Decimal()};
    }
}

VatSplit recalculatedVat(const VatSplit& shown, const Decimal& rate, int mode) {
    if (mode == int(VatMode::Inclusive)) {
        const VatSplit whole = splitVat(shown.base + shown.vat, rate, mode);
        if (whole.base == shown.base && whole.vat == shown.vat) return whole;
    }
    return splitVat(shown.base, rate, mode);
}

Decimal Settlement::chequeTotal() const { return sumOf(numberedCheques(*this), chequeCols(side).paid); }

Decimal Settlement::unpaid() const {
    const Decimal due = grandTotal() + (receives() ? incomeOther : payOther);
    const Decimal otherMeans = receives() ? payOther : incomeOther;
    return due - payCash - payCheque - payTransfer - otherMeans - payWithholding;
}

LineDescriptor Settlement::lineDescriptor() {
    // Made once: every line of a settlement and every sum over them asks for it.
    static const LineDescriptor made = [] {
        LineDescriptor d;
        d.columns = {lineColumn("docno_ref", "เลขที่เอกสาร", 1700, LineKind::Text, true),
                     lineColumn("docdate_ref", "วันที่เอกสาร", 1450, LineKind::Date, false),
                     lineColumn("vattype", "V", 375, LineKind::Text, false),
                     lineColumn("taxno_ref", "เลขที่ใบกำกับ", 1700, LineKind::Text, false),
                     lineColumn("amount", "จำนวนเงิน", 1750, LineKind::Amount, false),
                     lineColumn("remain_pay", "ค้างจ่าย", 1750, LineKind::Amount, false),
                     lineColumn("payment", "ยอดชำระ", 1750, LineKind::Amount, true),
                     lineColumn("basevat", "", 0, LineKind::Amount, false),
                     lineColumn("amountvat", "", 0, LineKind::Amount, false),
                     lineColumn("doctype_ref", "", 0, LineKind::Text, false),
                     lineColumn("apprecord_ref", "", 0, LineKind::Text, false),
                     lineColumn("kind_ref", "", 0, LineKind::Text, false)};
        d.columns[settleline::Payment].summed = true;
        d.lineColumn = settleline::DocnoRef;
        d.rows = 15;
        return d;
    }();
    return made;
}

LineDescriptor Settlement::chequeDescriptor(Side side) {
    LineDescriptor d =
        J::cheques(side == Side::Sales ? postings::ChequeDirection::Received : postings::ChequeDirection::Issued);
    d.rows = 10;
    return d;
}

LineTable Settlement::lineTable(Side side) {
    LineTable t;
    t.table = settlementKind(side).lineTable;
    t.keyColumns = {u8("docno")};
    for (const char* c : {"doctype_ref", "apprecord_ref", "kind_ref", "taxno_ref", "vattype"})
        t.emptyAs << qMakePair(u8(c), u8(""));
    return t;
}

DocumentLine Settlement::lineOf(const OpenDebt& debt) {
    // Every column is set below: no blank line to fill first.
    DocumentLine l(settleline::ColumnCount);
    l.setText(settleline::DocnoRef, debt.key.docno);
    l.setDate(settleline::DocdateRef, debt.docdate);
    l.setText(settleline::Vattype, debt.vatFlag);
    l.setText(settleline::TaxnoRef, debt.taxno);
    l.setAmount(settleline::Amount, debt.amount);
    l.setAmount(settleline::RemainPay, debt.open);
    l.setAmount(settleline::Payment, debt.open);
    l.setAmount(settleline::Basevat, debt.baseVat);
    l.setAmount(settleline::Amountvat, debt.vat);
    l.setText(settleline::DebtClass, debt.key.classCode());
    l.setText(settleline::DebtModule, debt.key.module);
    l.setText(settleline::DebtKind, debt.key.kind);
    return l;
}

std::optional<DebtKey> Settlement::keyOf(const DocumentLine& line) {
    const std::optional<DebtClass> cls = DebtKey::classOf(line.text(settleline::DebtClass));
    if (!cls) return std::nullopt;
    return DebtKey{*cls, line.text(settleline::DebtModule).trimmed(), line.text(settleline::DebtKind).trimmed(),
                   line.text(settleline::DocnoRef).trimmed()};
}

std::optional<DocumentVatTerms> settledDocumentVat(Connection& conn, Side side, const QString& personid,
                                                   const DebtKey& key) {
    const QString p = debtTablePrefix(side);
    const QString own = side == Side::Sales ? u8("ar") : u8("ap");
    QString sql;
    QVariantList params;
    switch (key.debtClass) {
        case DebtClass::Opening:
            sql = QStringLiteral(
                      "SELECT product_type, vattype, vatrate FROM %1beginterm WHERE docno = ? AND personid = ?")
                      .arg(p);
            params << key.docno.trimmed() << personid.trimmed();
            break;
        case DebtClass::Creation:
            sql = QStringLiteral(
                      "SELECT product_type, vattype, vatrate FROM %1create%2 WHERE apprecord = ? AND docno = ?")
                      .arg(p, own);
            params << key.module << key.docno.trimmed();
            break;
        case DebtClass::Adjustment:
            sql = QStringLiteral(
                      "SELECT product_type, vattype, vatrate FROM %1adjust%2 WHERE apprecord = ? AND doctype = ? AND "
                      "docno = ?")
                      .arg(p, own);
            params << key.module << key.kind << key.docno.trimmed();
            break;
        case DebtClass::ReturnedCheque:
            return std::nullopt;  // a cheque carries no tax
    }
    ReusedQuery q = conn.QueryReused(sql, params);
    if (!q->next()) return std::nullopt;
    DocumentVatTerms t;
    t.productType = int(toInteger(q->value(0)));
    t.vatType = int(toInteger(q->value(1)));
    t.vatRate = decimalFromDb(q->value(2));
    return t;
}

Decimal spreadPayment(DocumentLines& lines, const Decimal& total) {
    const LineDescriptor d = Settlement::lineDescriptor();
    auto counts = [&](const DocumentLine& l) { return !l.text(d.lineColumn).trimmed().isEmpty(); };
    Decimal left = total;
    for (DocumentLine& l : lines)
        if (counts(l) && l.amount(settleline::RemainPay).isNegative()) {
            l.setAmount(settleline::Payment, l.amount(settleline::RemainPay));
            left -= l.amount(settleline::RemainPay);
        }
    for (DocumentLine& l : lines) {
        if (!counts(l) || l.amount(settleline::RemainPay).isNegative()) continue;
        const Decimal open = l.amount(settleline::RemainPay);
        const Decimal pay = left.isNegative() ? Decimal() : std::min(open, left);
        l.setAmount(settleline::Payment, pay);
        left -= pay;
    }
    return left;
}

// ---- the rules ------------------------------------------------------------------------------

namespace {

// The look-ups of a settlement's checks, asked among the others of its save in one statement.
struct SettlementCheckParts {
    int span = -1;
    int locked = -1;
    int person = -1;
    int bankBook = -1;
    QHash<int, int> chequeBooks;  // an issued cheque's row: its bank book's look-up
};

SettlementCheckParts askSettlementChecks(rules::LookUps& ask, const Settlement& s) {
    SettlementCheckParts p;
    if (s.docdate.isValid()) {
        p.span = ask.add(rules::periodSpanPart(s.docdate));
        p.locked = ask.add(rules::lockedPeriodPart(s.docdate));
    }
    const QString person = s.personid.trimmed();
    if (!person.isEmpty() && person != QLatin1String("-"))
        p.person = ask.add(rules::codeOnFilePart(s.kind().person, person));
    if (!s.transferBookId.trimmed().isEmpty())
        p.bankBook = ask.add(rules::codeOnFilePart(CodeKind::BankBook, s.transferBookId.trimmed()));
    if (!s.receives()) {
        const ChequeCols cc = chequeCols(s.side);
        for (int i = 0; i < s.cheques.size(); ++i) {
            const QString book = s.cheques[i].text(J::coBook).trimmed();
            if (!s.cheques[i].text(cc.chqno).trimmed().isEmpty() && !book.isEmpty())
                p.chequeBooks.insert(i, ask.add(rules::codeOnFilePart(CodeKind::BankBook, book)));
        }
    }
    return p;
}

std::optional<DocumentFault> settlementFault(const Settlement& s, bool numberFromSeries, const rules::LookUps& ask,
                                             const SettlementCheckParts& parts);

}  // namespace

std::optional<DocumentFault> checkSettlement(Connection& conn, const Settlement& s, bool numberFromSeries) {
    rules::LookUps ask;
    const SettlementCheckParts parts = askSettlementChecks(ask, s);
    ask.run(conn);
    return settlementFault(s, numberFromSeries, ask, parts);
}

namespace {

// A means of payment below 0 where what is due is not, or a fee below 0.
std::optional<DocumentFault> negativePaymentFault(const Settlement& s) {
    // The means of payment of what is due take its sign; a fee is never below 0.
    if (s.transferFee.isNegative()) return headerFault(u8("ค่าธรรมเนียม ติดลบไม่ได้"), "transfer_fee");
    if (!s.grandTotal().isNegative()) {
        const struct {
            const Decimal& amount;
            QString caption;
            const char* field;
        } means[] = {{s.payCash, u8("เงินสด"), "pay_chash"},
                     {s.payCheque, s.receives() ? u8("เช็ครับ") : u8("เช็คจ่าย"), "pay_cheque"},
                     {s.payTransfer, u8("เงินโอน"), "pay_transfer"},
                     {s.payWithholding, u8("ภาษีหัก ณ ที่จ่าย"), "pay_psd"},
                     {s.payOther, s.receives() ? u8("อื่น ๆ") : u8("ค่าใช้จ่ายอื่น ๆ"), "pay_other"},
                     {s.incomeOther, u8("รายได้อื่น ๆ"), "income_other"}};
        for (const auto& m : means)
            if (m.amount.isNegative()) return headerFault(m.caption + u8(" ติดลบไม่ได้"), m.field);
    }
    return std::nullopt;
}

std::optional<DocumentFault> settlementFault(const Settlement& s, bool numberFromSeries, const rules::LookUps& ask,
                                             const SettlementCheckParts& parts) {
    const SettlementKind& k = s.kind();
    // Values the tables cannot hold are refused before any rule reads them.
    const QHash<QString, QVariant> header{{u8("docno"), s.docno.trimmed()},
                                          {u8("docdate"), s.docdate},
                                          {u8("taxno"), s.taxno.trimmed()},
                                          {u8("personid"), s.personid.trimmed()},
                                          {u8("description"), s.description.trimmed()},
                                          {u8("holdbill"), s.holdbill.trimmed()},
                                          {u8("remark_1"), s.remark1.trimmed()},
                                          {u8("remark_2"), s.remark2.trimmed()},
                                          {u8("remark_3"), s.remark3.trimmed()}};
    if (std::optional<DocumentFault> f = unstorableValue(k.table, header, k.lineTable, Settlement::lineDescriptor(),
                                                         s.writtenLines(), u8("รายการเอกสาร")))
        return f;
    rules::PeriodPlace period;
    period.outside = !ask.asked(parts.span) || ask.count(parts.span) == 0;
    period.locked = ask.asked(parts.locked) && ask.count(parts.locked) > 0;
    if (period.outside)
        return headerFault(u8("วันที่เอกสาร  [") +
                               (s.docdate.isValid() ? gobjKeelwork().Date2Str(s.docdate) : u8("__/__/____")) +
                               u8("] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ..."),
                           "docdate", true);
    if (period.locked) return headerFault(kLockedPeriod, "docdate", true);
    if (s.docno.trimmed().isEmpty() && !numberFromSeries) return headerFault(u8("ไม่มีการบันทึก เลขที่เอกสาร"), "docno");
    const QString person = s.personid.trimmed();
    if (person.isEmpty() || person == QLatin1String("-"))
        return headerFault(u8("ไม่มีการบันทึก ") + k.personCaption, "personid");
    if (ask.asked(parts.person) && ask.count(parts.person) == 0)
        return headerFault(u8("ไม่พบ ") + k.personCaption + u8(" [") + person + u8("]"), "personid");
    if (s.taxdateAsked && !s.taxno.trimmed().isEmpty() && !s.taxdate.isValid())
        return headerFault(u8("ไม่มีการบันทึก วันที่ใบกำกับ"), "taxdate");
    const DocumentLines lines = s.writtenLines();
    if (lines.isEmpty()) return lineFault(u8("ไม่มีการบันทึก รายการเอกสาร"), 1, settleline::DocnoRef);
    QSet<QString> seen;
    seen.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<DebtKey> key = Settlement::keyOf(lines[i]);
        if (!key)
            return lineFault(lineName(i + 1) + u8(" ไม่พบเอกสารค้างชำระ โปรดตรวจสอบอีกครั้ง .."), i + 1,
                             settleline::DocnoRef);
        const QString id = identity(*key);
        if (seen.contains(id)) return lineFault(lineName(i + 1) + u8(" ซ้ำ โปรดระบุใหม่ "), i + 1, settleline::DocnoRef);
        seen.insert(id);
    }
    if (s.vatRate < Decimal() || s.vatRate > Decimal(100))
        return headerFault(u8("อัตราภาษี ต้องอยู่ระหว่าง 0 ถึง 100"), "vatrate");
    if (s.discountPercent < Decimal() || s.discountPercent > Decimal(100))
        return headerFault(u8("ส่วนลด (%) ต้องอยู่ระหว่าง 0 ถึง 100"), "discount_percent");
    const ChequeCols cc = chequeCols(s.side);
    for (int i = 0; i < s.cheques.size(); ++i)
        if (s.cheques[i].text(cc.chqno).trimmed().isEmpty() && !s.cheques[i].amount(cc.paid).isZero()) {
            DocumentFault f;
            f.message = u8("เช็คลำดับที่ ") + QString::number(i + 1) + u8(" ไม่มีเลขที่เช็ค โปรดตรวจสอบอีกครั้ง..");
            f.page = s.receives() ? DocumentPage::ChequesReceived : DocumentPage::ChequesPaid;
            f.row = i + 1;
            return f;
        }
    // Every numbered cheque has a face above 0, pays nothing below 0, and its lines together
    // pay no more than its face.
    QHash<QString, Decimal> usedHere;
    for (int i = 0; i < s.cheques.size(); ++i) {
        const DocumentLine& l = s.cheques[i];
        const QString chqno = l.text(cc.chqno).trimmed();
        if (chqno.isEmpty()) continue;
        DocumentFault f;
        f.page = s.receives() ? DocumentPage::ChequesReceived : DocumentPage::ChequesPaid;
        f.row = i + 1;
        const QString name = u8("เช็คลำดับที่ ") + QString::number(i + 1);
        const Decimal face = l.amount(cc.amount);
        const Decimal paid = l.amount(cc.paid);
        Decimal& used = usedHere[chqno.toUpper() + QLatin1Char('\x1f') + l.text(cc.bank).trimmed().toUpper()];
        const QString book = s.receives() ? QString() : l.text(J::coBook).trimmed();
        if (!s.receives() && book.isEmpty())
            f.message = name + u8(" ไม่มีการบันทึก เลขที่สมุดเงินฝาก");
        else if (!s.receives() && ask.asked(parts.chequeBooks.value(i, -1)) &&
                 ask.count(parts.chequeBooks.value(i)) == 0)
            f.message = name + u8(" ไม่พบ เลขที่สมุดเงินฝาก [") + book + u8("]");
        else if (face <= Decimal())
            f.message = name + u8(" มูลค่าเช็ค ต้องมากกว่า 0");
        else if (paid.isNegative())
            f.message = name + u8(" ยอดตัดจ่าย ติดลบไม่ได้");
        else if (used + paid > face)
            f.message = name + u8(" เช็คเลขที่ ") + chqno + u8(" ใช้เกินยอดเช็ค คงเหลือ ") + (face - used).format(2);
        if (!f.message.isEmpty()) return f;
        used += paid;
    }
    if (s.discount.isNegative()) return headerFault(u8("ส่วนลด ติดลบไม่ได้"), "discount");
    if (!s.total().isNegative() && s.discountTaken() > s.total())
        return headerFault(u8("ส่วนลด ต้องไม่เกินยอดรวม ") + s.total().format(2), "discount");
    if (s.payCheque != s.chequeTotal())
        return headerFault(u8("ยอดเช็คไม่เท่ากับยอดตัดจ่ายของเช็ค โปรดตรวจสอบอีกครั้ง.."), "pay_cheque");
    if (!s.payTransfer.isZero() && s.transferBookId.trimmed().isEmpty())
        return headerFault(u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), "acc_bookid");
    if (ask.asked(parts.bankBook) && ask.count(parts.bankBook) == 0)
        return headerFault(u8("ไม่พบ เลขที่สมุดเงินฝาก [") + s.transferBookId.trimmed() + u8("]"), "acc_bookid");
    if (!s.unpaid().isZero())
        return headerFault(
            s.receives() ? u8("ยอดรับชำระไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง..") : u8("ยอดจ่ายชำระไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง.."),
            "pay_chash");
    return std::nullopt;
}

}  // namespace

// ---- the store ------------------------------------------------------------------------------

NumberSource SettlementStore::numberSource() const {
    const SettlementKind& k = settlementKind(m_side);
    NumberSource s;
    s.series = k.series;
    s.table = k.table;
    s.numberColumn = u8("docno");
    return s;
}

std::optional<Settlement> SettlementStore::read(const QString& docno, bool lock) {
    const SettlementKind& k = settlementKind(m_side);
    QString sql = QStringLiteral(
                      "SELECT docno, docdate, taxno, taxdate, personid, description, holdbill, product_type, taxtype, "
                      "vattype, vatrate, refmas, basevat, amountvat, discount, discount_percent, pay_chash, "
                      "pay_cheque, pay_transfer, pay_other, pay_psd, "
                      "pay_convention, income_other, remark_1, remark_2, remark_3, postgl, editgl, emprec, docversion "
                      "FROM %1 WHERE docno = ?")
                      .arg(k.table);
    if (lock) sql += m_conn.dialect().lockRowsClause();
    std::optional<QSqlRecord> found;
    {
        ReusedQuery q = m_conn.QueryReused(sql, {docno.trimmed()});
        if (q->next()) found = q->record();
    }
    if (!found) return std::nullopt;
    const QSqlRecord& r = *found;
    auto v = [&](const char* c) { return r.value(QLatin1String(c)); };
    Settlement s;
    s.side = m_side;
    s.docno = textFromDb(v("docno"));
    s.docdate = shownDate(dateFromDb(v("docdate")));
    s.taxno = textFromDb(v("taxno"));
    s.taxdate = shownDate(dateFromDb(v("taxdate")));
    s.personid = textFromDb(v("personid"));
    s.description = textFromDb(v("description"));
    s.holdbill = textFromDb(v("holdbill")).trimmed();
    s.productType = int(toInteger(v("product_type")));
    s.taxType = int(toInteger(v("taxtype")));
    s.vatType = int(toInteger(v("vattype")));
    s.vatRate = decimalFromDb(v("vatrate"));
    // Stored before the box was kept: the documents' own.
    s.vatFromDocuments = v("refmas").isNull() || toInteger(v("refmas")) != 0;
    if (!s.vatFromDocuments) {
        s.typedBaseVat = decimalFromDb(v("basevat"));
        s.typedVat = decimalFromDb(v("amountvat"));
    }
    s.discount = decimalFromDb(v("discount"));
    s.discountPercent = decimalFromDb(v("discount_percent"));
    s.payCash = decimalFromDb(v("pay_chash"));
    s.payCheque = decimalFromDb(v("pay_cheque"));
    s.payTransfer = decimalFromDb(v("pay_transfer"));
    s.payOther = decimalFromDb(v("pay_other"));
    s.payWithholding = decimalFromDb(v("pay_psd"));
    s.feeBySeller = textFromDb(v("pay_convention")).trimmed() == QLatin1String("S");
    s.incomeOther = decimalFromDb(v("income_other"));
    s.remark1 = textFromDb(v("remark_1"));
    s.remark2 = textFromDb(v("remark_2"));
    s.remark3 = textFromDb(v("remark_3"));
    s.ledger.post = toInteger(v("postgl")) != 0;
    s.ledger.edit = toInteger(v("editgl")) != 0;
    s.emprec = textFromDb(v("emprec")).trimmed();
    s.version = toInteger(v("docversion"));
    // A save or delete asks the locked row for its frozen state and cheques, not its lines
    // or transfer.
    if (!lock) s.lines = loadLines(m_conn, Settlement::lineDescriptor(), Settlement::lineTable(m_side), {s.docno});
    const postings::PostingSource source = s.postingSource();
    if (!lock)
        for (const postings::TransferRow& t : postings::TransferWriter(m_conn).find(source)) {
            s.transferBookId = t.bankBook;
            s.transferFee = t.fee;
        }
    // Shown with the names of their codes (a bank book with its name); a locked read only compares.
    s.cheques = chequeLines(m_conn, postings::ChequeWriter(m_conn).find(source), settlementKind(m_side).cheques, !lock);
    return s;
}

std::optional<Settlement> SettlementStore::load(const QString& docno) { return read(docno, false); }

std::optional<DocumentFault> SettlementStore::deleteRefusal(const QString& docno) {
    const std::optional<Settlement> stored = read(docno, false);
    if (!stored) return std::nullopt;
    try {
        refuseFrozen(*stored, true);
    } catch (const DocumentFault& fault) {
        return fault;
    }
    return std::nullopt;
}

void SettlementStore::refuseFrozen(const Settlement& stored, bool deleting) {
    const QString refused = QStringLiteral(" ไม่อนุญาติให้ทำการ%1ข้อมูล ..").arg(deleting ? u8("ลบ") : u8("แก้ไข"));
    // The posted state (the journal's copies locked) and the period's lock in one look-up.
    rules::LookUps ask;
    const int posted = askSourceVoucherPosted(m_conn, ask, stored.postingSource());
    const int locked = stored.docdate.isValid() ? ask.add(rules::lockedPeriodPart(stored.docdate)) : -1;
    ask.run(m_conn);
    if (ask.count(posted) > 0) refuse(headerFault(deleting ? kPostedDelete : kPostedEdit, "docno"));
    if (ask.asked(locked) && ask.count(locked) > 0) refuse(headerFault(kLockedPeriod, "docdate", true));
    // The stored cheques, not the grid: a cheque removed from the grid is still the document's.
    QVector<std::pair<QString, QString>> numbers;
    for (const DocumentLine& l : stored.cheques) {
        const ChequeCols c = chequeCols(m_side);
        numbers.push_back({l.text(c.chqno), l.text(c.bank)});
    }
    const rules::LaterCheques later = rules::laterCheques(m_conn, numbers, QDate(), settlementKind(m_side).cheques);
    const bool received = settlementKind(m_side).cheques == postings::ChequeDirection::Received;
    for (const auto& [chqno, bankid] : numbers)
        if (received && later.deposited.contains(rules::chequeText(chqno, bankid)))
            refuse(headerFault(u8("ได้มีการนำฝากเช็คแล้ว") + refused, "docno"));
    for (const auto& [chqno, bankid] : numbers)
        if (later.adjusted.contains(rules::chequeText(chqno, bankid)))
            refuse(headerFault(u8("ได้มีการปรับปรุงสถานะเช็คแล้ว") + refused, "docno"));
}

namespace {
// A list of n values filled up to the next of 1, 2, 4, 8 ... or to `most`.
int paddedCount(int n, int most) {
    int size = 1;
    while (size < n) size *= 2;
    return std::min(size, most);
}
}  // namespace

void SettlementStore::lockDebts(const QString& personid, QVector<DebtKey> keys) {
    // Where the transaction holds every other writer off there is no row to lock.
    const QString lock = m_conn.dialect().lockRowsOfClause(u8("d"));
    if (lock.isEmpty()) return;
    // One order for every workstation, so that two saves never wait on each other in a ring:
    // the keys in identity order, a statement for each run of one table and code, each
    // locking the person's rows it names in number order.
    {
        QVector<std::pair<QString, DebtKey>> ordered;
        ordered.reserve(keys.size());
        for (const DebtKey& k : keys) ordered.push_back({identity(k), k});
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (int i = 0; i < ordered.size(); ++i) keys[i] = ordered[i].second;
    }
    const QString p = debtTablePrefix(m_side);
    const QString own = m_side == Side::Sales ? u8("ar") : u8("ap");
    const QString numbers = m_conn.dialect().textListTable(u8("k"));
    for (int first = 0; first < keys.size();) {
        const DebtKey& k = keys[first];
        int last = first + 1;
        while (last < keys.size() && keys[last].debtClass == k.debtClass &&
               keys[last].module.compare(k.module, Qt::CaseInsensitive) == 0 &&
               keys[last].kind.compare(k.kind, Qt::CaseInsensitive) == 0)
            ++last;
        // The numbers go as one list: one text however many they are.
        QStringList listed;
        listed.reserve(last - first);
        for (int i = first; i < last; ++i) listed << keys[i].docno.trimmed();
        QVariantList params{m_conn.dialect().textListParam(listed), personid};
        QString table;
        QString number = u8("docno");
        QString more;
        switch (k.debtClass) {
            case DebtClass::Opening:
                table = p + u8("beginterm");
                break;
            case DebtClass::Creation:
                table = p + u8("create") + own;
                more = u8(" AND d.apprecord = ?");
                params << k.module;
                break;
            case DebtClass::Adjustment:
                table = p + u8("adjust") + own;
                more = u8(" AND d.apprecord = ? AND d.doctype = ?");
                params << k.module << k.kind;
                break;
            case DebtClass::ReturnedCheque:
                // The return lines of the cheques: the bank is the kind, the side the direction.
                table = u8("tb_chq_chequeresult_sub");
                number = u8("chqno");
                more = u8(" AND d.doctype = ? AND d.bankid = ?");
                params = {params.first(), m_side == Side::Sales ? u8("IR") : u8("OR"), k.kind};
                break;
        }
        // Not kept prepared: planned for the list it is given, a few numbers are looked up
        // by the key and many are picked from the person's debts.
        const QString person = k.debtClass == DebtClass::ReturnedCheque ? u8("1 = 1") : u8("d.personid = ?");
        QSqlQuery q = m_conn.Query(QStringLiteral("SELECT d.%5 FROM %1 d INNER JOIN %2 ON d.%5 = k.value WHERE %6%3 "
                                                  "ORDER BY d.%5%4")
                                       .arg(table, numbers, more, lock, number, person),
                                   params);
        while (q.next()) {}
        first = last;
    }
}

void SettlementStore::flagBill(const QString& billno) {
    const SettlementKind& k = settlementKind(m_side);
    const QString number = billno.trimmed();
    if (number.isEmpty()) return;
    const qint64 holders =
        toInteger(m_conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE holdbill = ?").arg(k.table), {number}));
    m_conn.ExecuteReused(QStringLiteral("UPDATE %1 SET use_yn = ? WHERE docno = ?").arg(k.billTable),
                         {holders > 0 ? u8("Y") : u8("N"), number});
}

DeclaredPostings SettlementStore::postingsOf(const Settlement& s,
                                             const std::optional<postings::StagedVoucher>& voucher) {
    const SettlementKind& k = s.kind();
    const bool in = s.receives();
    DeclaredPostings p;
    p.source = s.postingSource();
    QVector<postings::TransferRow> transfers;
    if (!s.payTransfer.isZero())
        transfers << postings::TransferRow{storedDate(s.docdate),
                                           s.transferBookId.trimmed(),
                                           s.payTransfer,
                                           s.transferFee,
                                           in ? postings::MoneyFlow::In : postings::MoneyFlow::Out,
                                           in == s.feeBySeller};
    p.transfers.set(transfers);
    QVector<postings::ChequeRow> cheques;
    const ChequeCols c = chequeCols(s.side);
    for (const DocumentLine& l : numberedCheques(s)) {
        postings::ChequeRow q;
        q.direction = k.cheques;
        q.docdate = storedDate(s.docdate);
        q.personid = s.personid.trimmed();
        if (!in) {
            q.bankBook = l.text(J::coBook).trimmed();
            q.accType = l.text(J::coAccType).trimmed();
            q.depositchq = QString();
        }
        q.bankid = l.text(c.bank).trimmed();
        q.bankBranchid = l.text(c.branch).trimmed();
        q.chqno = l.text(c.chqno).trimmed();
        q.chqdate = storedDate(l.date(c.date));
        q.amount = l.amount(c.amount);
        q.remain = l.amount(c.remain);
        q.payment = l.amount(c.paid);
        q.description = s.description.trimmed();
        q.paydesc = QStringLiteral("-");
        q.status = l.text(c.kind).trimmed().isEmpty() ? QStringLiteral("N") : l.text(c.kind).trimmed();
        q.emprec = s.emprec;
        cheques << q;
    }
    p.cheques.set(cheques);
    QVector<postings::TaxRow> tax;
    if (s.recordsTaxInvoice()) {
        postings::TaxRow t;
        t.taxno = s.taxno.trimmed();
        t.taxdate = storedDate(s.taxdate.isValid() ? s.taxdate : s.docdate);
        t.effect = QStringLiteral("+");
        t.personid = s.personid.trimmed();
        t.description = s.description.trimmed();
        t.productType = s.productType;
        t.vatType = s.vatType;
        t.vatRate = s.vatRate;
        t.amount = s.baseVat();
        t.vat = s.vat();
        t.total = t.amount + t.vat;
        t.side = s.side;
        t.emprec = s.emprec;
        tax << t;
    }
    p.taxRows.set(tax);
    std::optional<postings::StagedVoucher> staged;
    if (s.ledger.post && voucher) {
        postings::StagedVoucher v = *voucher;
        const QString book = v.book.trimmed();
        // The book and every account in one look-up.
        QVector<std::pair<CodeKind, QString>> codes{{CodeKind::Book, book}};
        for (const postings::VoucherLine& l : v.lines) {
            const QString acc = l.accno.trimmed();
            codes.push_back({CodeKind::Account, acc == QLatin1String("-") ? QString() : acc});
        }
        const QVector<bool> onFile = rules::codesOnFile(m_conn, codes);
        if (book.isEmpty() || !onFile[0]) {
            DocumentFault f = headerFault(u8("ไม่พบ สมุดรายวัน [") + v.book + u8("]"), "bookid");
            f.page = DocumentPage::Ledger;
            refuse(f);
        }
        QVector<bool> accountsOnFile;
        for (int i = 0; i < v.lines.size(); ++i) {
            const QString acc = v.lines[i].accno.trimmed();
            accountsOnFile << (acc != QLatin1String("-") && (acc.isEmpty() || onFile[i + 1]));
        }
        if (const std::optional<DocumentFault> f = ledgerEntryFault(v.lines, s.kind().ledger, accountsOnFile))
            refuse(*f);
        v.lines = stagedRows(v.lines);
        v.book = book;
        v.docno = s.docno.trimmed();
        v.docdate = storedDate(s.docdate);
        if (v.description.trimmed().isEmpty()) v.description = s.description.trimmed();
        if (!v.lines.isEmpty()) {
            staged = v;
            p.source.book = book;
        }
    }
    p.stagedVoucher.set(staged);
    return p;
}

namespace {

// Whether a transfer, cheque, tax or staged voucher row is stored under the source (any
// book; a voucher's lines are written and removed with their header).
rules::LookUps::Part postingRowsPart(const postings::PostingSource& s) {
    QVariantList params;
    for (int i = 0; i < 4; ++i) params << s.module << s.kind << s.docno;
    return {
        QStringLiteral("(SELECT CASE WHEN EXISTS (SELECT 1 FROM tb_Sys_TransferMoney WHERE apprecord IN (?, '') AND "
                       "doctype IN (?, '') AND docno_ref = ?) OR EXISTS (SELECT 1 FROM tb_chq_chequetrans WHERE "
                       "apprecord = ? AND doctype IN (?, '') AND docno = ?) OR EXISTS (SELECT 1 FROM tb_vat_doctax "
                       "WHERE apprecord = ? AND doctype IN (?, '') AND docno_ref = ?) OR EXISTS (SELECT 1 FROM "
                       "tb_gl_trans2plm WHERE app_rec IN (?, '') AND doctype IN (?, '') AND docno_ref = ?) THEN 1 "
                       "ELSE 0 END)"),
        params};
}

}  // namespace

TakenNumber SettlementStore::save(const Settlement& given, const QString& storedNumber, const QString& proposed,
                                  const std::optional<postings::StagedVoucher>& voucher) {
    if (m_conn.TransactionLevel() == 0) throw std::logic_error("a settlement is saved inside a transaction");
    const SettlementKind& k = settlementKind(m_side);
    Settlement s = given;
    s.side = m_side;
    const QString stored = storedNumber.trimmed();
    const bool isNew = stored.isEmpty();
    std::optional<Settlement> was;
    if (!isNew) {
        was = read(stored, true);
        if (!was) refuse(headerFault(QStringLiteral("ไม่พบเอกสารเลขที่ %1").arg(stored), "docno"));
        // Another workstation's save since this one read it is not overwritten.
        if (const auto f = changedSinceShown(stored, s.version, QVariant(was->version.value_or(0)), was->emprec))
            refuse(*f);
        refuseFrozen(*was, false);
    }
    DocumentNumbering numbering(m_conn);
    const NumberSource source = numberSource();
    const bool fromSeries = isNew && (s.docno.trimmed().isEmpty() || s.docno.trimmed() == proposed.trimmed()) &&
                            numbering.automatic(source);
    // The checks, whether the number typed is held and whether a new settlement's source
    // holds rows already, in one look-up.
    rules::LookUps ask;
    const SettlementCheckParts parts = askSettlementChecks(ask, s);
    const QString typedNumber = s.docno.trimmed();
    const int held =
        typedNumber.isEmpty() || typedNumber == stored
            ? -1
            : ask.add({QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE docno = ?)").arg(k.table), {typedNumber}});
    const postings::PostingSource typedSource = s.postingSource().withDocno(typedNumber);
    const int sourceRows = isNew && !typedNumber.isEmpty() ? ask.add(postingRowsPart(typedSource)) : -1;
    ask.run(m_conn);
    if (std::optional<DocumentFault> f = settlementFault(s, fromSeries, ask, parts)) refuse(*f);
    NumberSource numbers = source;
    if (ask.asked(held)) {
        const bool typedHeld = ask.count(held) > 0;
        numbers.holds = [this, typedNumber, typedHeld, k](const QString& number) {
            if (number.trimmed() == typedNumber) return typedHeld;
            return toInteger(m_conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE docno = ?").arg(k.table),
                                           {number})) > 0;
        };
    }
    const QString person = s.personid.trimmed();

    // The bill: the person's own; locked, so that its bill's save waits for this one.
    const QString bill = s.holdbill.trimmed();
    if (!bill.isEmpty()) {
        const QVariant owner = m_conn.Scalar(QStringLiteral("SELECT personid FROM %1 WHERE docno = ?%2")
                                                 .arg(k.billTable, m_conn.dialect().lockRowsClause()),
                                             {bill});
        if (!owner.isValid() || owner.isNull() || textFromDb(owner).trimmed().compare(person, Qt::CaseInsensitive) != 0)
            refuse(headerFault(u8("ไม่พบ ใบวางบิล [") + bill + u8("] ของ") + k.personCaption.mid(4) + u8("รายนี้"),
                               "holdbill"));
    }

    // What is open without this settlement's old lines, under the debts' locks.
    const DocumentLines typed = s.writtenLines();
    QVector<DebtKey> keys;
    keys.reserve(typed.size());
    for (const DocumentLine& l : typed) keys << *Settlement::keyOf(l);
    lockDebts(person, keys);
    if (!isNew) deleteLines(m_conn, Settlement::lineTable(m_side), {stored});
    const QVector<OpenDebt> debts = OpenDebts(m_conn, m_side).list({person, {}, {}, keys, true});
    QHash<QString, const OpenDebt*> byIdentity;
    byIdentity.reserve(debts.size());
    for (const OpenDebt& d : debts) byIdentity.insert(identity(d.key), &d);
    DocumentLines lines;
    lines.reserve(typed.size());
    for (int i = 0; i < typed.size(); ++i) {
        const DebtKey& key = keys[i];
        const OpenDebt* debt = byIdentity.value(identity(key));
        if (!debt)
            refuse(lineFault(u8("ไม่พบเอกสารค้างชำระ [") + key.docno + u8("] ของ") + k.personCaption.mid(4) +
                                 u8("รายนี้ โปรดตรวจสอบอีกครั้ง .."),
                             i + 1, settleline::DocnoRef));
        const Decimal pay = typed[i].amount(settleline::Payment);
        if (!pay.isZero() && pay.isNegative() != debt->open.isNegative())
            refuse(lineFault(lineName(i + 1) + u8(" ยอดชำระ ต้องเป็นเครื่องหมายเดียวกับยอดค้างชำระ ") + debt->open.format(2),
                             i + 1, settleline::Payment));
        if (pay.abs() > debt->open.abs())
            refuse(lineFault(lineName(i + 1) + u8(" ยอดชำระ เกินยอดค้างชำระ ") + debt->open.format(2), i + 1,
                             settleline::Payment));
        DocumentLine l = Settlement::lineOf(*debt);
        l.setAmount(settleline::Payment, pay);
        lines << l;
    }
    s.lines = lines;
    if (const std::optional<DocumentFault> f = negativePaymentFault(s)) refuse(*f);

    const TakenNumber taken = numbering.take(numbers, isNew, s.docno.trimmed(), proposed, stored);
    s.docno = taken.number.trimmed();
    if (s.taxnoFollowsDocno) s.taxno = s.docno;
    // A supplier's tax invoice is recorded once.
    if (!s.receives() && s.recordsTaxInvoice()) {
        const qint64 recorded = toInteger(m_conn.Scalar(
            QStringLiteral(
                "SELECT COUNT(*) FROM tb_vat_doctax WHERE statustax = 'P' AND taxno = ? AND "
                "UPPER(personid) = UPPER(?) AND NOT (apprecord = ? AND doctype = ? AND docno_ref IN (?, ?))"),
            {s.taxno.trimmed(), person, k.module, k.postingKind, s.docno, rules::ownNumber(stored)}));
        if (recorded > 0)
            refuse(headerFault(u8("เลขที่ใบกำกับภาษี [") + s.taxno.trimmed() + u8("] ของเจ้าหนี้รายนี้ มีการบันทึกแล้ว"), "taxno"));
    }
    const QStringList columns{u8("docno"),
                              u8("docdate"),
                              u8("taxno"),
                              u8("taxdate"),
                              u8("personid"),
                              u8("description"),
                              u8("holdbill"),
                              u8("product_type"),
                              u8("vattype"),
                              u8("total"),
                              u8("discount"),
                              u8("grandtotal"),
                              u8("discount_percent"),
                              u8("refmas"),
                              u8("pay_chash"),
                              u8("pay_cheque"),
                              u8("pay_transfer"),
                              u8("pay_other"),
                              u8("pay_psd"),
                              u8("pay_convention"),
                              u8("income_other"),
                              u8("basevat"),
                              u8("vatrate"),
                              u8("amountvat"),
                              u8("remark_1"),
                              u8("remark_2"),
                              u8("remark_3"),
                              u8("postgl"),
                              u8("editgl"),
                              u8("emprec"),
                              u8("taxtype")};
    QVariantList row{s.docno,
                     storedDate(s.docdate),
                     s.taxno.trimmed(),
                     storedDate(s.taxdate.isValid() ? s.taxdate : s.docdate),
                     person,
                     s.description.trimmed(),
                     bill,
                     s.productType,
                     s.vatType,
                     money(s.total()),
                     money(s.discountTaken()),
                     money(s.grandTotal()),
                     money(s.discountPercent),
                     s.vatFromDocuments ? 1 : 0,
                     money(s.payCash),
                     money(s.payCheque),
                     money(s.payTransfer),
                     money(s.payOther),
                     money(s.payWithholding),
                     s.feeBySeller ? u8("S") : u8("C"),
                     money(s.incomeOther),
                     money(s.baseVat()),
                     money(s.vatRate),
                     money(s.vat()),
                     s.remark1.trimmed(),
                     s.remark2.trimmed(),
                     s.remark3.trimmed(),
                     s.ledger.post ? 1 : 0,
                     s.ledger.edit ? 1 : 0,
                     s.emprec.trimmed(),
                     s.taxType};
    if (isNew) {
        m_conn.ExecuteReused(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(k.table, columns.join(QStringLiteral(", ")),
                                      QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                             row);
    } else {
        m_conn.ExecuteReused(QStringLiteral("UPDATE %1 SET %2 = ?, %3 WHERE docno = ?")
                                 .arg(k.table, columns.join(QStringLiteral(" = ?, ")), nextVersionAssignment()),
                             row << stored);
    }
    saveLines(m_conn, Settlement::lineDescriptor(), Settlement::lineTable(m_side), {}, {s.docno}, s.lines);
    if (was && was->holdbill.compare(bill, Qt::CaseInsensitive) != 0) flagBill(was->holdbill);
    flagBill(bill);

    // No cheque used beyond its face: every use of it counted, this one's included; another
    // person's cheque is never taken over. Every other use of the cheques read at once.
    const ChequeCols cc = chequeCols(m_side);
    const DocumentLines cheques = numberedCheques(s);
    struct Use {
        QStringList holders;
        Decimal used;
        bool settled = false;  // cleared or returned: frozen for every later document
    };
    QHash<QString, Use> uses;
    auto chequeKey = [](const QString& chqno, const QString& bankid) {
        return chqno.trimmed().toUpper() + QLatin1Char('\x1f') + bankid.trimmed().toUpper();
    };
    for (int first = 0; first < cheques.size(); first += 100) {
        const int last = std::min<int>(first + 100, cheques.size());
        QVariantList params{s.receives() ? u8("I") : u8("O"), k.module, k.postingKind, s.docno,
                            rules::ownNumber(stored)};
        // The numbers filled up with the last one again, to a few sizes of texts kept prepared.
        QStringList numbers;
        for (int i = first; i < last; ++i)
            if (!numbers.contains(cheques[i].text(cc.chqno).trimmed())) numbers << cheques[i].text(cc.chqno).trimmed();
        for (const QString& n : numbers) params << n;
        const int listed = paddedCount(int(numbers.size()), 100);
        for (int i = int(numbers.size()); i < listed; ++i) params << numbers.last();
        ReusedQuery q = m_conn.QueryReused(
            QStringLiteral("SELECT chqno, bankid, personid, chqpayment, CASE WHEN %2 THEN 1 ELSE 0 END FROM "
                           "tb_chq_chequetrans t WHERE inout = ? AND NOT (apprecord = ? AND doctype = ? AND docno IN "
                           "(?, ?)) AND chqno IN (%1)")
                .arg(QStringList(listed, QStringLiteral("?")).join(QStringLiteral(", ")),
                     rules::chequeSettledSql(QStringLiteral("t.chqno"), QStringLiteral("t.bankid"), k.cheques)),
            params);
        while (q->next()) {
            Use& u = uses[chequeKey(textFromDb(q->value(0)), textFromDb(q->value(1)))];
            u.holders << textFromDb(q->value(2)).trimmed();
            u.used += decimalFromDb(q->value(3));
            if (toInteger(q->value(4)) > 0) u.settled = true;
        }
    }
    for (const DocumentLine& l : cheques) {
        const QString chqno = l.text(cc.chqno).trimmed();
        const Use u = uses.value(chequeKey(chqno, l.text(cc.bank)));
        DocumentFault f;
        f.page = s.receives() ? DocumentPage::ChequesReceived : DocumentPage::ChequesPaid;
        for (const QString& holder : u.holders)
            if (!holder.isEmpty() && holder != QLatin1String("-") && holder.compare(person, Qt::CaseInsensitive) != 0) {
                f.message = QStringLiteral("เช็คเลขที่ %1 เป็นเช็คของ %2 ไม่อนุญาติให้บันทึกในเอกสารนี้ ..").arg(chqno, holder);
                refuse(f);
            }
        if (u.settled) {
            f.message =
                rules::chequeSettledMessage(chqno, rules::chequeSettledBy(m_conn, chqno, l.text(cc.bank), k.cheques));
            refuse(f);
        }
        const Decimal face = l.amount(cc.amount);
        if (l.amount(cc.paid) + u.used > face && !face.isZero()) {
            f.message = u8("เช็คเลขที่ ") + chqno + u8(" ใช้เกินยอดเช็ค คงเหลือ ") + (face - u.used).format(2);
            refuse(f);
        }
    }

    DeclaredPostings p = postingsOf(s, voucher);
    // A new settlement whose source holds no rows has none to replace.
    if (s.docno == typedNumber && ask.asked(sourceRows) && ask.count(sourceRows) == 0)
        p.earlier = postings::Earlier::None;
    std::optional<postings::PostingSource> before;
    if (!isNew) before = was->postingSource();
    writeDeclaredPostings(m_conn, p, before);
    return taken;
}

void SettlementStore::remove(const QString& docno) {
    if (m_conn.TransactionLevel() == 0) throw std::logic_error("a settlement is deleted inside a transaction");
    const SettlementKind& k = settlementKind(m_side);
    const std::optional<Settlement> stored = read(docno, true);
    if (!stored) refuse(headerFault(QStringLiteral("ไม่พบเอกสารเลขที่ %1").arg(docno.trimmed()), "docno"));
    refuseFrozen(*stored, true);
    DeclaredPostings p;
    p.source = stored->postingSource();
    p.transfers.set({});
    p.cheques.set({});
    p.taxRows.set({});
    p.stagedVoucher.set(std::nullopt);
    // The postings, the lines and the header in one statement where the engine allows.
    const auto [lines, lineKey] = linesRemoval(Settlement::lineTable(m_side), {stored->docno});
    removeDeclaredPostings(
        m_conn, p,
        {{QStringLiteral("settled_lines"), lines, lineKey},
         {QStringLiteral("header"), QStringLiteral("DELETE FROM %1 WHERE docno = ?").arg(k.table), {stored->docno}}});
    flagBill(stored->holdbill);
}
