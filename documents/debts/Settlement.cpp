/*
 * Holds the arithmetic and the rules of a settlement, the document that receives or pays money
 * against open debts. Open debts become lines through lineOf, spreadPayment divides a sum over
 * them, and the totals, VAT and unpaid remainder are computed from the lines and header each time
 * they are asked for. Checking has three steps: askSettlementChecks collects the database
 * questions, they are run together, and settlementFault judges the settlement with the answers and
 * returns the first fault. What differs between receiving and paying mostly comes from the
 * description that makeKind builds for each side.
 */
#include "documents/debts/Settlement.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DocumentTotals.h"
#include "documents/PaymentLines.h"
#include "documents/debts/SettlementRules.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace settlement;

namespace {

using J = PaymentLines;

SettlementKind makeKind(Side side) {
    const bool ar = side == Side::Sales;
    SettlementKind k;
    k.side = side;
    k.windowName = ar ? u8("frm_Ar_Receive") : u8("frm_Ap_Payment");
    k.title = ar ? u8("ข้อมูลการรับชำระหนี้") : u8("ข้อมูลการจ่ายชำระหนี้");
    k.table = ar ? u8("tb_ar_receipt") : u8("tb_ap_payment");
    // Derived from the header table, so the receivable side gets tb_ar_receipt_sub, the name the
    // opening balances look in for lines that settle them.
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
    // The aliases give the view's columns the names listed after the bar in the captions: docno
    // comes back as billno and amount as total. A renamed alias has to be changed in the captions
    // and the search field too.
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
    // The direction also selects the cheque column layout, through chequeCols, so every check on
    // cheques depends on it.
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

// The share of a line's figure that its payment carries, to the satang, signed like the
// payment: a decrease's VAT lowers the settlement's (the documents keep it unsigned).
Decimal shareOf(const DocumentLine& l, int column) {
    const Decimal amount = l.amount(settleline::Amount);
    // A debt of 0 has no proportion to take, and the division below would have 0 as its divisor.
    if (amount.isZero()) return Decimal();
    // With a VAT of 70 on an amount of 1,070, a payment of 535 carries 70 x 535 / 1,070 = 35. For
    // a decrease of -1,070 paid with -535, both the figure and the divisor are taken without sign,
    // so the payment alone makes the share -35.
    return mulDivToSatang(l.amount(column).abs(), l.amount(settleline::Payment), amount.abs());
}

// Written into one string of its final length and raised to upper case there: a
// settlement asks for thousands. ASCII and Thai (which has no case) are raised here; a
// text with any other letter goes through QString::toUpper, which knows its upper case.
QString identityOf(QStringView cls, QStringView module, QStringView kind, QStringView docno) {
    // The 3 extra places are for the separators between the four parts. The string starts
    // uninitialized, so the parts and separators written below must fill exactly this length.
    QString id(cls.size() + module.size() + kind.size() + docno.size() + 3, Qt::Uninitialized);
    QChar* out = id.data();
    bool raisedHere = true;
    const auto put = [&](QStringView part) {
        for (const QChar c : part) {
            const char16_t u = c.unicode();
            // A letter outside ASCII and Thai is copied as it is and only noted here; the whole
            // string is then raised once at the end.
            if (u >= 0x80 && (u < 0x0E00 || u > 0x0E7F)) raisedHere = false;
            *out++ = u >= u'a' && u <= u'z' ? QChar(char16_t(u - (u'a' - u'A'))) : c;
        }
    };
    // The separator keeps neighbouring parts from running together: without it, module "AB" with
    // kind "C" would give the same identity as module "A" with kind "BC".
    put(cls);
    *out++ = QLatin1Char('\x1f');
    put(module);
    *out++ = QLatin1Char('\x1f');
    put(kind);
    *out++ = QLatin1Char('\x1f');
    put(docno);
    return raisedHere ? id : std::move(id).toUpper();
}

// The identity of the debt a line names, as identity(*Settlement::keyOf(line)) gives it,
// with no key made first.
QString lineIdentity(const DocumentLine& l, DebtClass cls) {
    // The texts are held in named strings because the views passed on below point into them and do
    // not keep them alive.
    const QString module = l.text(settleline::DebtModule);
    const QString kind = l.text(settleline::DebtKind);
    const QString docno = l.text(settleline::DocnoRef);
    return identityOf(DebtKey{cls, {}, {}, {}}.classCode(), QStringView(module).trimmed(), QStringView(kind).trimmed(),
                      QStringView(docno).trimmed());
}

}  // namespace

namespace settlement {

QString lineName(int row) { return u8("รายการเอกสาร ลำดับที่ ") + QString::number(row); }

QString identity(const DebtKey& k) {
    // Only the number is trimmed here. Module and kind are taken as the key holds them, which for
    // a key from keyOf is already trimmed; a key built elsewhere with blanks around them would not
    // match its line.
    return identityOf(k.classCode(), k.module, k.kind, QStringView(k.docno).trimmed());
}

const PaymentLines::ChequeColumns& chequeCols(Side side) {
    return PaymentLines::chequeColumns(settlementKind(side).cheques);
}

// A cheque line counts only when it has a number. chequeTotal sums this list, so an amount on an
// unnumbered line does not reach the total; chequesFault refuses such an amount on its own.
DocumentLines numberedCheques(const Settlement& s) {
    const PaymentLines::ChequeColumns& c = chequeCols(s.side);
    DocumentLines out;
    for (const DocumentLine& l : s.cheques)
        if (!l.text(c.chqno).trimmed().isEmpty()) out << l;
    return out;
}

}  // namespace settlement

const SettlementKind& settlementKind(Side side) {
    // Built on first use and kept for the life of the program, so callers may hold on to the
    // reference.
    static const SettlementKind ar = makeKind(Side::Sales);
    static const SettlementKind ap = makeKind(Side::Purchase);
    return side == Side::Sales ? ar : ap;
}

SqlCondition openBillCondition(Side side, const QString& personid) {
    const SettlementKind& k = settlementKind(side);
    SqlCondition c;
    // A bill is open while its amount differs from the payments of all settlements that hold it. A
    // bill of 1,000 with payments of 400 stays listed and drops out once another 600 is paid; one
    // paid beyond its amount is listed as well. Without any payment the sum is null, which
    // COALESCE turns into 0. The text names the bill view itself, so it fits only a query that
    // reads from that view.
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

// The total, the VAT shares and the line checks all start from this list, so a line left out here
// is left out of each of them.
DocumentLines Settlement::writtenLines() const { return countedLines(lineDescriptor(), lines); }

Decimal Settlement::total() const { return sumOf(writtenLines(), settleline::Payment); }

Decimal Settlement::discountTaken() const {
    // A percentage other than 0 overrides the typed discount: 2 percent on a total of 1,500 takes
    // 30, whatever the discount field holds. The typed amount counts only at 0 percent.
    if (discountPercent.isZero()) return discount;
    return mulDivToSatang(discountPercent, total(), Decimal(100));
}

namespace {
// Anything but N bears VAT, a blank flag included.
bool bearsVat(const DocumentLine& l) {
    return l.text(settleline::Vattype).trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
}
}  // namespace

// Adds up the payments of the lines flagged V, and only for product type 1; for other types the
// base is 0.
Decimal Settlement::calculationBase() const {
    if (productType != 1) return Decimal();
    Decimal sum;
    for (const DocumentLine& l : writtenLines())
        if (l.text(settleline::Vattype).trimmed() == QLatin1String("V")) sum += l.amount(settleline::Payment);
    return sum;
}

// Either the typed figure or the sum of the lines' shares, never a mix. The shares follow the
// payments, so a partly paid invoice contributes only the paid part of its base, and changing a
// payment changes this result.
Decimal Settlement::baseVat() const {
    if (!vatFromDocuments) return typedBaseVat;
    if (vatType == 2) return Decimal();
    Decimal sum;
    for (const DocumentLine& l : writtenLines())
        if (bearsVat(l)) sum += shareOf(l, settleline::Basevat);
    return sum;
}

Decimal Settlement::vat() const {
    // VAT type 2 gives 0 here even over a typed figure, whereas baseVat returns a typed base for
    // that type too.
    if (!vatFromDocuments) return vatType == 2 ? Decimal() : typedVat;
    if (vatType == 2) return Decimal();
    Decimal sum;
    for (const DocumentLine& l : writtenLines())
        if (bearsVat(l)) sum += shareOf(l, settleline::Amountvat);
    return sum;
}

// All three conditions are needed: product type 1, a VAT type other than 2 and a tax invoice
// number that is not blank.
bool Settlement::recordsTaxInvoice() const { return productType == 1 && vatType != 2 && !taxno.trimmed().isEmpty(); }

// Exclusive takes the amount as the base and puts VAT on top: 1,000 at 7 gives 1,000 and 70.
// Inclusive takes VAT out of the amount. Any other mode leaves the amount whole with no VAT.
VatSplit splitVat(const Decimal& amount, const Decimal& rate, int mode) {
    switch (mode) {
        case int(VatMode::Exclusive):
            return {amount, mulDivToSatang(amount, rate, Decimal(100))};
        case int(VatMode::Inclusive): {
            // From 1,070 at 7 the VAT is 1,070 x 7 / 107 = 70. The base is what remains, not a
            // second rounded figure, so base and VAT add up to the amount exactly.
            const Decimal vat = mulDivToSatang(amount, rate, Decimal(100) + rate);
            return {amount - vat, vat};
        }
        default:
            return {amount, Decimal()};
    }
}

VatSplit recalculatedVat(const VatSplit& shown, const Decimal& rate, int mode) {
    if (mode == int(VatMode::Inclusive)) {
        // In the inclusive mode the shown base may already be the result of a split. If 1,000 and
        // 70 at 7 are shown, their sum of 1,070 splits into the same pair and is kept; splitting
        // the 1,000 again would shrink it on every recalculation. If the base is retyped as 2,140
        // beside the old 70, the sum of 2,210 splits differently, so the 2,140 is taken as the new
        // whole and gives 2,000 and 140.
        const VatSplit whole = splitVat(shown.base + shown.vat, rate, mode);
        if (whole.base == shown.base && whole.vat == shown.vat) return whole;
    }
    return splitVat(shown.base, rate, mode);
}

Decimal Settlement::chequeTotal() const { return sumOf(numberedCheques(*this), chequeCols(side).paid); }

// What is still owed after all means of payment: 0 when the settlement balances, below 0 when too
// much is paid. The two other amounts change places with the side. Other income raises what is due
// on a receipt and serves as a means when paying; other expense does the reverse. Paying 1,000
// with an expense of 50 leaves nothing unpaid at 1,050 in cash. The transfer fee takes no part.
Decimal Settlement::unpaid() const {
    const Decimal due = grandTotal() + (receives() ? incomeOther : payOther);
    const Decimal otherMeans = receives() ? payOther : incomeOther;
    return due - payCash - payCheque - payTransfer - otherMeans - payWithholding;
}

LineDescriptor Settlement::lineDescriptor() {
    // Made once: every line of a settlement and every sum over them asks for it.
    static const LineDescriptor made = [] {
        LineDescriptor d;
        // The order of this list must match the settleline column numbers, by which the code here
        // reads and sets the cells. The columns with no caption and width 0 are not for the user:
        // they carry the VAT figures that shareOf divides and the codes that make up the debt's
        // key.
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
        // The document number decides whether a line counts; spreadPayment skips lines where it is
        // blank.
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

// Makes the line for an open debt with the payment set to the whole open amount, so the debt is
// settled in full until a smaller payment is entered or spread. The amount stays the debt's full
// figure, because the VAT shares are measured against it and not against what is still open. A
// column added to the descriptor needs its value set here as well.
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

// The way back from a line to its debt. A class code that classOf does not know gives no key,
// which is how a line typed without a matching debt shows; linesFault refuses such a line by the
// same test.
std::optional<DebtKey> Settlement::keyOf(const DocumentLine& line) {
    const std::optional<DebtClass> cls = DebtKey::classOf(line.text(settleline::DebtClass));
    if (!cls) return std::nullopt;
    return DebtKey{*cls, line.text(settleline::DebtModule).trimmed(), line.text(settleline::DebtKind).trimmed(),
                   line.text(settleline::DocnoRef).trimmed()};
}

// Reads the VAT terms of the document behind a debt. The class picks the table, and the key
// columns differ with it: an opening balance is found by number and person, a creation by module
// and number, an adjustment by its kind as well. No result means that no row was found or that the
// debt is a returned cheque.
std::optional<DocumentVatTerms> settledDocumentVat(Connection& conn, Side side, const QString& personid,
                                                   const DebtKey& key) {
    const QString p = debtTablePrefix(side);
    const QString own = side == Side::Sales ? u8("ar") : u8("ap");
    QString sql;
    QVariantList params;
    // The parameters must be added in the order of the question marks in each text. The three
    // queries select the same columns in the same order, since the reading below goes by position.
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
    if (!nextRow(*q)) return std::nullopt;
    DocumentVatTerms t;
    t.productType = int(toInteger(q->value(0)));
    t.vatType = int(toInteger(q->value(1)));
    t.vatRate = decimalFromDb(q->value(2));
    return t;
}

// Spreads a sum over the lines in two passes and returns what could not be placed. With 500 over
// open amounts of -200, 400 and 600, the first pass takes the -200 whole and raises the sum to
// 700; the second pays 400, then the remaining 300 on the last line, and returns 0. With 1,500 the
// same lines are all paid in full and 700 comes back.
Decimal spreadPayment(DocumentLines& lines, const Decimal& total) {
    const LineDescriptor d = Settlement::lineDescriptor();
    auto counts = [&](const DocumentLine& l) { return !l.text(d.lineColumn).trimmed().isEmpty(); };
    Decimal left = total;
    // Negative open amounts go first, wherever they stand in the grid, because they add to what
    // the other lines can be paid from.
    for (DocumentLine& l : lines)
        if (counts(l) && l.amount(settleline::RemainPay).isNegative()) {
            l.setAmount(settleline::Payment, l.amount(settleline::RemainPay));
            left -= l.amount(settleline::RemainPay);
        }
    for (DocumentLine& l : lines) {
        if (!counts(l) || l.amount(settleline::RemainPay).isNegative()) continue;
        const Decimal open = l.amount(settleline::RemainPay);
        // Once the sum is below 0 nothing can be paid, so the line gets 0 and the negative
        // remainder goes back to the caller. Without this test the line would be given a negative
        // payment.
        const Decimal pay = left.isNegative() ? Decimal() : std::min(open, left);
        l.setAmount(settleline::Payment, pay);
        left -= pay;
    }
    return left;
}

// ---- the rules ------------------------------------------------------------------------------

namespace settlement {

// Only collects the questions and keeps the place of each one; nothing is answered until the
// caller runs them. The rule functions must therefore test whether a question was asked before
// they trust its count.
SettlementCheckParts askSettlementChecks(rules::LookUps& ask, const Settlement& s) {
    SettlementCheckParts p;
    // An invalid date asks nothing about periods, and headerRuleFault then treats it as outside
    // every period.
    if (s.docdate.isValid()) {
        p.span = ask.add(rules::periodSpanPart(s.docdate));
        p.locked = ask.add(rules::lockedPeriodPart(s.docdate));
    }
    const QString person = s.personid.trimmed();
    if (!person.isEmpty() && person != QLatin1String("-"))
        p.person = ask.add(rules::codeOnFilePart(s.kind().person, person));
    if (!s.transferBookId.trimmed().isEmpty())
        p.bankBook = ask.add(rules::codeOnFilePart(CodeKind::BankBook, s.transferBookId.trimmed()));
    const PaymentLines::ChequeColumns& cc = chequeCols(s.side);
    // Bank and book questions are kept under the grid index of the cheque, not under a count of
    // numbered cheques. chequesFault looks them up by the same index, so both loops must run over
    // the same unfiltered list.
    for (int i = 0; i < s.cheques.size(); ++i) {
        if (s.cheques[i].text(cc.chqno).trimmed().isEmpty()) continue;
        // An issued cheque is drawn on a bank book; each names its bank.
        const QString bank = s.cheques[i].text(cc.bank).trimmed();
        if (!bank.isEmpty()) p.chequeBanks.insert(i, ask.add(rules::codeOnFilePart(CodeKind::Bank, bank)));
        const QString book = s.receives() ? QString() : s.cheques[i].text(J::coBook).trimmed();
        if (!book.isEmpty()) p.chequeBooks.insert(i, ask.add(rules::codeOnFilePart(CodeKind::BankBook, book)));
    }
    return p;
}

namespace {

// A check whose sums pass the largest amount refuses naming the field the sum is asked on,
// never as a bare exception.
template <class Check>
std::optional<DocumentFault> withinRange(const char* field, Check check) {
    // Two kinds of overflow are caught, the standard exception and the SvError with the overflow
    // number. Other errors, such as a failed query, are passed on unchanged and do not turn into a
    // message about amounts.
    try {
        return check();
    } catch (const std::overflow_error&) {
        return headerFault(decimalOutOfRangeMessage(), field);
    } catch (const SvError& e) {
        if (e.number() != SvError::Overflow) throw;
        return headerFault(decimalOutOfRangeMessage(), field);
    }
}

std::optional<DocumentFault> signFault(const Settlement& s) {
    // The means of payment of what is due take its sign; a fee is never below 0.
    if (s.transferFee.isNegative()) return headerFault(u8("ค่าธรรมเนียม ติดลบไม่ได้"), "transfer_fee");
    // When the total is below 0 the means may be negative too, and none of them is tested. A total
    // of exactly 0 still refuses a negative one, so cash of -100 cannot be set against a transfer
    // of 100.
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

}  // namespace

std::optional<DocumentFault> negativePaymentFault(const Settlement& s) {
    // Adding up the grand total can overflow before any sign is looked at; the cash field is then
    // named.
    return withinRange("pay_chash", [&] { return signFault(s); });
}

namespace {

// Values the tables cannot hold are refused before any rule reads them.
std::optional<DocumentFault> unstorableFault(const Settlement& s) {
    const SettlementKind& k = s.kind();
    const QHash<QString, QVariant> header{{u8("docno"), s.docno.trimmed()},
                                          {u8("docdate"), s.docdate},
                                          {u8("taxno"), s.taxno.trimmed()},
                                          {u8("personid"), s.personid.trimmed()},
                                          {u8("description"), s.description.trimmed()},
                                          {u8("holdbill"), s.holdbill.trimmed()},
                                          {u8("remark_1"), s.remark1.trimmed()},
                                          {u8("remark_2"), s.remark2.trimmed()},
                                          {u8("remark_3"), s.remark3.trimmed()},
                                          {u8("emprec"), s.emprec.trimmed()}};
    if (std::optional<DocumentFault> f = unstorableValue(k.table, header, k.lineTable, Settlement::lineDescriptor(),
                                                         s.writtenLines(), u8("รายการเอกสาร")))
        return f;
    // The cheques' register rows likewise; a line without a number is not written, and the
    // others keep their place in the grid.
    const LineDescriptor chequeLines = Settlement::chequeDescriptor(s.side);
    DocumentLines writtenCheques = s.cheques;
    // The number is the same condition that numberedCheques uses. Blanking the line in the copy
    // leaves the settlement itself untouched.
    for (DocumentLine& l : writtenCheques)
        if (l.text(chequeCols(s.side).chqno).trimmed().isEmpty()) l = blankLine(chequeLines);
    // Table and header are left empty, so only the cheque lines are examined, and the page named
    // with a fault follows the side.
    return unstorableValue(QString(), {}, QStringLiteral("tb_chq_chequetrans"), chequeLines, writtenCheques,
                           s.receives() ? u8("เช็ครับ") : u8("เช็คจ่าย"),
                           s.receives() ? DocumentPage::ChequesReceived : DocumentPage::ChequesPaid);
}

// The period, the number, the person and the tax invoice's date.
std::optional<DocumentFault> headerRuleFault(const Settlement& s, bool numberFromSeries, const rules::LookUps& ask,
                                             const SettlementCheckParts& parts) {
    const SettlementKind& k = s.kind();
    rules::PeriodPlace period;
    // A question that was not asked counts as outside, which catches the invalid date. The lock
    // works the other way round: it needs an answer above 0. Outside is told first, as a date in
    // no period has no lock worth mentioning.
    period.outside = !ask.asked(parts.span) || ask.count(parts.span) == 0;
    period.locked = ask.asked(parts.locked) && ask.count(parts.locked) > 0;
    if (period.outside) return headerFault(rules::outsidePeriodsMessage(s.docdate), "docdate", true);
    if (period.locked) return headerFault(kLockedPeriod, "docdate", true);
    // A blank number passes when the series is to supply it.
    if (s.docno.trimmed().isEmpty() && !numberFromSeries) return headerFault(u8("ไม่มีการบันทึก เลขที่เอกสาร"), "docno");
    const QString person = s.personid.trimmed();
    // A lone hyphen stands for no person. askSettlementChecks skips it too, so it must be refused
    // here, before the answer about the person is read.
    if (person.isEmpty() || person == QLatin1String("-"))
        return headerFault(u8("ไม่มีการบันทึก ") + k.personCaption, "personid");
    if (ask.asked(parts.person) && ask.count(parts.person) == 0)
        return headerFault(u8("ไม่พบ ") + k.personCaption + u8(" [") + person + u8("]"), "personid");
    // Text that could not be read as a date gets its own message, ahead of the tests on the date
    // value.
    if (s.productType == 1 && s.taxdateUnreadable) return headerFault(u8("วันที่ใบกำกับ ไม่ถูกต้อง โปรดระบุใหม่.."), "taxdate");
    // A tax date no document may hold is refused here, whatever the window said of it.
    if (const QString far = gobjKeelwork().DateOutOfRange(u8("วันที่ใบกำกับ"), s.taxdate);
        s.productType == 1 && !far.isEmpty())
        return headerFault(far, "taxdate");
    if (s.taxdateAsked && !s.taxno.trimmed().isEmpty() && !s.taxdate.isValid())
        return headerFault(u8("ไม่มีการบันทึก วันที่ใบกำกับ"), "taxdate");
    return std::nullopt;
}

// Lines, each of a known debt and once, something paid on them; the rates within 0 to 100.
std::optional<DocumentFault> linesFault(const Settlement& s) {
    // Checks the lines first and the two rates last. The duplicate test needs a known class, so an
    // unknown debt is reported before its identity is formed.
    const DocumentLines lines = s.writtenLines();
    if (lines.isEmpty()) return lineFault(u8("ไม่มีการบันทึก รายการเอกสาร"), 1, settleline::DocnoRef);
    QSet<QString> seen;
    seen.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<DebtClass> cls = DebtKey::classOf(lines[i].text(settleline::DebtClass));
        if (!cls)
            return lineFault(lineName(i + 1) + u8(" ไม่พบเอกสารค้างชำระ โปรดตรวจสอบอีกครั้ง .."), i + 1,
                             settleline::DocnoRef);
        // Two lines are the same debt when class, module, kind and number agree without regard to
        // case. "inv1" and "INV1" of one kind are duplicates, while the same number under two
        // kinds is not.
        const QString id = lineIdentity(lines[i], *cls);
        if (seen.contains(id)) return lineFault(lineName(i + 1) + u8(" ซ้ำ โปรดระบุใหม่ "), i + 1, settleline::DocnoRef);
        seen.insert(id);
    }
    // One payment other than 0 is enough. Lines paid 0 may stand beside it, and so may payments
    // that cancel out, such as 500 against a decrease of -500.
    if (std::all_of(lines.begin(), lines.end(),
                    [](const DocumentLine& l) { return l.amount(settleline::Payment).isZero(); }))
        return lineFault(u8("ไม่มีการบันทึก ") + s.kind().paidCaption, 1, settleline::Payment);
    // Both ends are allowed, 0 and 100, here and for the discount. A VAT rate of -100 would make
    // the divisor of an inclusive split 0.
    if (s.vatRate < Decimal() || s.vatRate > Decimal(100))
        return headerFault(u8("อัตราภาษี ต้องอยู่ระหว่าง 0 ถึง 100"), "vatrate");
    if (s.discountPercent < Decimal() || s.discountPercent > Decimal(100))
        return headerFault(u8("ส่วนลด (%) ต้องอยู่ระหว่าง 0 ถึง 100"), "discount_percent");
    return std::nullopt;
}

// No cheque pays without a number; every numbered cheque has a face above 0, pays nothing
// below 0, and its lines together pay no more than its face.
std::optional<DocumentFault> chequesFault(const Settlement& s, const rules::LookUps& ask,
                                          const SettlementCheckParts& parts) {
    const PaymentLines::ChequeColumns& cc = chequeCols(s.side);
    // Unnumbered cheques are looked at in a pass of their own, since the main loop skips them. An
    // amount left on one is therefore reported before any fault of a numbered cheque, even one
    // higher in the grid.
    for (int i = 0; i < s.cheques.size(); ++i)
        if (s.cheques[i].text(cc.chqno).trimmed().isEmpty() && !s.cheques[i].amount(cc.paid).isZero()) {
            DocumentFault f;
            f.message = u8("เช็คลำดับที่ ") + QString::number(i + 1) + u8(" ไม่มีเลขที่เช็ค โปรดตรวจสอบอีกครั้ง..");
            f.page = s.receives() ? DocumentPage::ChequesReceived : DocumentPage::ChequesPaid;
            f.row = i + 1;
            return f;
        }
    // Running totals per cheque within this settlement, keyed by number and bank in upper case, so
    // that the same cheque entered on several lines shares one total.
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
        // The first line of a cheque creates its total at 0. The reference is taken anew for each
        // line, because a later insertion into the hash may move the entries.
        Decimal& used = usedHere[chqno.toUpper() + QLatin1Char('\x1f') + l.text(cc.bank).trimmed().toUpper()];
        const QString book = s.receives() ? QString() : l.text(J::coBook).trimmed();
        // The first branch that applies supplies the message. The comparison with the face comes
        // last, so it is reached only with a face above 0 and a payment not below 0. The default
        // of -1 stands for a question that was never put.
        if (!s.receives() && book.isEmpty())
            f.message = name + u8(" ไม่มีการบันทึก เลขที่สมุดเงินฝาก");
        else if (!s.receives() && ask.asked(parts.chequeBooks.value(i, -1)) &&
                 ask.count(parts.chequeBooks.value(i)) == 0)
            f.message = name + u8(" ไม่พบ เลขที่สมุดเงินฝาก [") + book + u8("]");
        else if (ask.asked(parts.chequeBanks.value(i, -1)) && ask.count(parts.chequeBanks.value(i)) == 0)
            f.message = name + u8(" ไม่พบ รหัสธนาคาร [") + l.text(cc.bank).trimmed() + u8("]");
        else if (const QString far = gobjKeelwork().DateOutOfRange(u8("วันที่เช็ค"), l.date(cc.date)); !far.isEmpty())
            f.message = name + u8(" ") + far;
        else if (face <= Decimal())
            f.message = name + u8(" มูลค่าเช็ค ต้องมากกว่า 0");
        else if (paid.isNegative())
            f.message = name + u8(" ยอดตัดจ่าย ติดลบไม่ได้");
        else if (used + paid > face)
            f.message = name + u8(" เช็คเลขที่ ") + chqno + u8(" ใช้เกินยอดเช็ค คงเหลือ ") + (face - used).format(2);
        if (!f.message.isEmpty()) return f;
        // Added only after the line has passed, so the message tells what was left before it. With
        // a face of 1,000 and a first line of 600, a second line of 500 would make 1,100; it is
        // refused with 400 remaining.
        used += paid;
    }
    return std::nullopt;
}

// The discount, the cheques' and the transfer's amounts, and the payments adding up.
std::optional<DocumentFault> paymentsFault(const Settlement& s, const rules::LookUps& ask,
                                           const SettlementCheckParts& parts) {
    if (s.discount.isNegative()) return headerFault(u8("ส่วนลด ติดลบไม่ได้"), "discount");
    // The discount actually taken is compared, so a percentage is covered as well as a typed
    // amount. A total below 0 has no such ceiling, since even a discount of 0 would exceed it.
    if (!s.total().isNegative() && s.discountTaken() > s.total())
        return headerFault(u8("ส่วนลด ต้องไม่เกินยอดรวม ") + s.total().format(2), "discount");
    // The header's cheque amount is stored apart from the lines and must equal their sum exactly.
    // unpaid reads the header figure, so a difference let through here would falsify the balance
    // tested at the end.
    if (s.payCheque != s.chequeTotal())
        return headerFault(u8("ยอดเช็คไม่เท่ากับยอดตัดจ่ายของเช็ค โปรดตรวจสอบอีกครั้ง.."), "pay_cheque");
    if (!s.payTransfer.isZero() && s.transferBookId.trimmed().isEmpty())
        return headerFault(u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), "acc_bookid");
    if (ask.asked(parts.bankBook) && ask.count(parts.bankBook) == 0)
        return headerFault(u8("ไม่พบ เลขที่สมุดเงินฝาก [") + s.transferBookId.trimmed() + u8("]"), "acc_bookid");
    // The fee is charged on the transfer: never more than it.
    if (!s.payTransfer.isZero() && s.transferFee > s.payTransfer.abs())
        return headerFault(u8("ค่าธรรมเนียม ต้องไม่มากกว่า เงินโอน"), "transfer_fee");
    // Paying too much is refused just like paying too little. This comes last so that a wrong
    // cheque sum or discount is named as such and does not appear as a settlement that fails to
    // balance.
    if (!s.unpaid().isZero())
        return headerFault(
            s.receives() ? u8("ยอดรับชำระไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง..") : u8("ยอดจ่ายชำระไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง.."),
            "pay_chash");
    return std::nullopt;
}

}  // namespace

// Reads only the settlement and answers already fetched, so the questions must have been run and
// must come from the same settlement: the parts refer to its cheques by index.
std::optional<DocumentFault> settlementFault(const Settlement& s, bool numberFromSeries, const rules::LookUps& ask,
                                             const SettlementCheckParts& parts) {
    // The checks in their order: the first fault is the one told.
    if (std::optional<DocumentFault> f = unstorableFault(s)) return f;
    if (std::optional<DocumentFault> f = headerRuleFault(s, numberFromSeries, ask, parts)) return f;
    if (std::optional<DocumentFault> f = linesFault(s)) return f;
    // Summing the payments on one cheque can overflow, as can the totals in the next step. Each is
    // wrapped separately so that the message points to the cheque field or to the cash field.
    if (std::optional<DocumentFault> f = withinRange("pay_cheque", [&] { return chequesFault(s, ask, parts); }))
        return f;
    return withinRange("pay_chash", [&] { return paymentsFault(s, ask, parts); });
}

}  // namespace settlement

std::optional<DocumentFault> checkSettlement(Connection& conn, const Settlement& s, bool numberFromSeries) {
    rules::LookUps ask;
    const SettlementCheckParts parts = askSettlementChecks(ask, s);
    // All questions go to the database here, between collecting and judging; before this call the
    // counts hold no answers.
    ask.run(conn);
    return settlementFault(s, numberFromSeries, ask, parts);
}
