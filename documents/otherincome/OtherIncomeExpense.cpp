/*
 * Checks, loads, saves and deletes one income or expense document, with its header row, its tax
 * invoice row and its staged ledger voucher. Both kinds share the code; the kind's row supplies
 * the table, number series, person code kind and messages. A save locks the series, takes the
 * number into a working copy, checks that copy and then writes the header and postings from it, so
 * the copy and the totals must be filled before the writes. A load goes the other way, from the
 * header row to the value and then to its ledger entry. Edits and deletes go through the same
 * locked read, which refuses a changed, period-locked or posted document.
 */
#include "documents/otherincome/OtherIncomeExpense.h"

#include "core/SvError.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/StoredRows.h"
#include "documents/DeclaredPostings.h"
#include "documents/DocumentLines.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/PostedState.h"
#include "rules/DocumentRules.h"

#include <QSqlQuery>

#include <array>
#include <functional>
#include <stdexcept>
#include <utility>

namespace {

// The order is a contract: fromRow() reads these columns by position (0 is apprecord, 25 is
// emprec) and writeRow() lists its values in the same order. A column added or moved here must be
// added or moved in both, and the version column, appended after these, is then no longer at 26.
const QStringList kColumns = {u8("apprecord"),
                              u8("docno"),
                              u8("docdate"),
                              u8("taxno"),
                              u8("taxdate"),
                              u8("taxmonth"),
                              u8("taxyear"),
                              u8("personid"),
                              u8("description"),
                              u8("product_type"),
                              u8("taxtype"),
                              u8("taxtype_percent"),
                              u8("taxtype_value"),
                              u8("vattype"),
                              u8("total"),
                              u8("calvat"),
                              u8("vatrate"),
                              u8("discount"),
                              u8("discount_percent"),
                              u8("afterdiscount"),
                              u8("basevat"),
                              u8("amountvat"),
                              u8("tempid"),
                              u8("postgl"),
                              u8("editgl"),
                              u8("emprec")};

// Row 0 means the fault belongs to no particular line. The defaults make a plain fault on the
// header; the ledger faults pass their page explicitly.
DocumentFault fault(const QString& message, const QString& field, bool warning = false,
                    DocumentPage page = DocumentPage::None, int row = 0) {
    DocumentFault f;
    f.message = message;
    f.field = field;
    f.warning = warning;
    f.page = page;
    f.row = row;
    return f;
}

// What the rules read from the database, asked in one statement: where the date lies
// among the periods, which codes are on file, whether another row holds the tax invoice
// or another source the voucher number, and (for a new document's save) whether rows are
// stored under its source.
struct Lookups {
    bool outside = false;
    bool locked = false;
    QVector<bool> onFile;  // the codes asked, in their order; a blank code is not on file
    bool taxInvoiceHeld = false;
    bool voucherNumberUsed = false;
    // For a new document's `newNumber`: whether tax rows or a staged voucher are stored under
    // the source it will have.
    std::optional<bool> postingsHeld;
};

Lookups lookupsOf(Connection& conn, const OtherIncomeExpense& doc, const QString& storedDocno,
                  const QVector<std::pair<CodeKind, QString>>& codes, const QString& newNumber = QString()) {
    // Questions are first added to one batch, each giving back its index, then run together, then
    // read by index. An index of -1 marks a question that was not asked, and it reads as "not
    // found" in the results.
    const OtherKindRow& k = doc.row();
    const QString docno = doc.docno.trimmed();
    const QString taxno = doc.taxno.trimmed();
    const QString stored = storedDocno.trimmed();
    rules::LookUps ask;
    const bool dated = doc.docdate.isValid();  // no date: outside the periods
    const int span = dated ? ask.add(rules::periodSpanPart(doc.docdate)) : -1;
    const int locked = dated ? ask.add(rules::lockedPeriodPart(doc.docdate)) : -1;
    // Starts at -1 for each code, so a blank code keeps its place in the result without a
    // question. With codes {person, blank template}, the answers are {found or not, false}.
    QVector<int> onFile(codes.size(), -1);
    for (int i = 0; i < codes.size(); ++i)
        if (!codes[i].second.trimmed().isEmpty())
            onFile[i] = ask.add(rules::codeOnFilePart(codes[i].first, codes[i].second));
    // The rows of this kind's stored number are its own (income and expense differ in
    // statustax, so module and number name them).
    // A tax number that follows a new document's number is the save's to check, once the
    // number is taken.
    const int taxHeld = taxno.isEmpty() || (stored.isEmpty() && doc.taxnoFollowsDocno)
                            ? -1
                            : ask.add(rules::taxInvoicesHeldPart({taxno, doc.personid.trimmed()}, k.taxSide(),
                                                                 {stored, otherIncomeModule()}));
    // Asked only when the document posts and its number is filled in and differs from the stored
    // one; a document saved again under its own number would otherwise meet its own voucher. For a
    // new document the stored number is blank, so a typed number is asked about.
    const int used =
        doc.ledger.post && !docno.isEmpty() && docno != stored
            ? ask.add(rules::voucherNumberUsedPart(doc.ledger.book.trimmed(), docno,
                                                   {otherIncomeModule(), k.postingKind, docno, QString()}, stored))
            : -1;
    // Asked only for a new document whose number is known, which is the case in a save after the
    // number is taken. A check from the window passes no new number and skips it.
    const int postings = newNumber.isEmpty() || !stored.isEmpty()
                             ? -1
                             : ask.add(rules::taxOrVoucherRowsPart(
                                   {otherIncomeModule(), k.postingKind, newNumber.trimmed(), QString()}));
    ask.run(conn);
    Lookups out;
    // A missing date counts as outside the periods and never as locked, so its two questions need
    // not be asked. A dated document is outside when the count of periods spanning the date is 0.
    out.outside = !dated || ask.count(span) == 0;
    out.locked = dated && ask.count(locked) > 0;
    out.onFile = QVector<bool>(codes.size(), false);
    for (int i = 0; i < codes.size(); ++i) out.onFile[i] = ask.asked(onFile[i]) && ask.count(onFile[i]) > 0;
    out.taxInvoiceHeld = ask.asked(taxHeld) && ask.count(taxHeld) > 0;
    out.voucherNumberUsed = ask.asked(used) && ask.count(used) > 0;
    // Left unset when the question was not asked, so that "not known" stays apart from "holds no
    // rows"; writePostings() skips the removal of earlier rows only on a known false.
    if (ask.asked(postings)) out.postingsHeld = ask.count(postings) > 0;
    return out;
}

// The rules in their order over what the look-ups found; for a new document's `newNumber`,
// whether rows are stored under its source in *postingsHeld.
std::optional<DocumentFault> firstFault(Connection& conn, const OtherIncomeExpense& doc, const QString& storedDocno,
                                        bool numberFromSeries, const QString& newNumber,
                                        std::optional<bool>* postingsHeld) {
    // The first rule broken ends the check, so the order below decides which message the user
    // sees. The look-ups are asked in one go near the start, but their answers are judged at their
    // own places in that order.
    const OtherKindRow& k = doc.row();
    const QString docno = doc.docno.trimmed();
    const QString taxno = doc.taxno.trimmed();
    const QString person = doc.personid.trimmed();
    // Values the table cannot hold are refused before any rule reads them.
    const auto amount = [](const Decimal& d) { return QVariant::fromValue(d); };
    // The header values to be tested against the table's columns, texts trimmed. The discount goes
    // in as entered, so for a percentage discount it is the percentage that is tested here and not
    // the amount taken off.
    const QHash<QString, QVariant> header{{u8("docno"), docno},
                                          {u8("docdate"), doc.docdate},
                                          {u8("taxno"), taxno},
                                          {u8("taxdate"), doc.taxdate},
                                          {u8("personid"), person},
                                          {u8("description"), doc.description.trimmed()},
                                          {u8("taxtype_percent"), amount(doc.amounts.withholdingPercent)},
                                          {u8("taxtype_value"), amount(doc.amounts.withholding)},
                                          {u8("total"), amount(doc.amounts.total)},
                                          {u8("calvat"), amount(doc.amounts.calvat)},
                                          {u8("vatrate"), amount(doc.amounts.vatRate)},
                                          {u8("discount"), amount(doc.amounts.discount.value)},
                                          {u8("tempid"), doc.tempid.trimmed()},
                                          {u8("emprec"), doc.emprec.trimmed()}};
    if (std::optional<DocumentFault> f = unstorableValue(k.table, header, QString(), LineDescriptor{}, {}, QString()))
        return f;
    // Month 0 is let through: it means none was chosen, and filingMonth() then takes the month of
    // the tax date.
    if (doc.taxMonth < 0 || doc.taxMonth > 12) return fault(rules::taxMonthMessage(doc.taxMonth), u8("taxmonth"));
    // The positions matter: 0 is the person, 1 the template, 2 the book and 3 the branch, and
    // found.onFile is read by these numbers below. Entries 2 and 3 exist only for a posting
    // document, so they may be read only under the same condition.
    QVector<std::pair<CodeKind, QString>> codes{{k.person, person}, {CodeKind::PostingTemplate, doc.tempid.trimmed()}};
    if (doc.ledger.post)
        codes << std::pair{CodeKind::Book, doc.ledger.book.trimmed()}
              << std::pair{CodeKind::Branch, doc.ledger.branch.trimmed()};
    const Lookups found = lookupsOf(conn, doc, storedDocno, codes, newNumber);
    // Handed out before the rules are judged, so the caller has the answer whichever rule returns
    // first.
    if (postingsHeld) *postingsHeld = found.postingsHeld;
    if (const QString far = gobjKeelwork().DateOutOfRange(u8("วันที่เอกสาร"), doc.docdate); !far.isEmpty())
        return fault(far, u8("docdate"));
    if (found.outside) return fault(rules::outsidePeriodsMessage(doc.docdate), u8("docdate"), true);
    if (found.locked) return fault(kOtherLockedPeriod, u8("docdate"), true);
    // A blank number passes when the series will supply one; otherwise the user must type it.
    if (docno.isEmpty() && !numberFromSeries) return fault(u8("ไม่มีการบันทึก เลขที่เอกสาร"), u8("docno"));
    if (taxno.isEmpty() && doc.amounts.vat != VatMode::None) return fault(u8("ไม่มีการบันทึก เลขที่ใบกำกับ"), u8("taxno"));
    if (person.isEmpty() && !k.noPersonMessage.isEmpty()) return fault(k.noPersonMessage, u8("personid"));
    // A blank person also ends here when the kind has no message of its own for that case, since a
    // blank code is never on file.
    if (!found.onFile[0]) return fault(k.unknownPersonMessage + person + u8("]"), u8("personid"));
    // Both rates must be refused before the totals are worked out: computeOtherTotals() throws
    // InvalidCall on a negative rate, and the catch further down turns only an overflow into a
    // fault.
    if (doc.amounts.vatRate < Decimal()) return fault(kOtherNegativeRate, u8("vatrate"));
    if (doc.amounts.withholdingPercent < Decimal()) return fault(kOtherNegativeRate, u8("taxtype_percent"));
    // The taxable part lies within the amount, on its side of 0; the discount takes no more
    // than the amount and nothing below 0.
    const Decimal& total = doc.amounts.total;
    const Decimal& taxable = doc.amounts.calvat;
    // For an amount of 100 the taxable part may run from 0 to 100, so 120 is refused. For -100 it
    // may run from -100 to 0; such a document passes this test and is then refused by the next
    // one, with the message about the amount itself.
    if (total.isNegative() ? (taxable < total || taxable > Decimal()) : (taxable.isNegative() || taxable > total))
        return fault(u8("ยอดคำนวนภาษี ต้องอยู่ระหว่าง 0 ถึง ยอดเงิน โปรดตรวจสอบอีกครั้ง.."), u8("calvat"));
    if (total.isNegative()) return fault(u8("ยอดเงิน ต้องไม่ติดลบ"), u8("total"));
    // Figures whose totals are past an amount are refused, not stored cut.
    OtherTotals totals;
    // Only an overflow becomes a fault the user can act on; other errors go on to the caller
    // unchanged.
    try {
        totals = doc.totals();
    } catch (const SvError& e) {
        if (e.number() != SvError::Overflow) throw;
        return fault(decimalOutOfRangeMessage(), u8("total"));
    }
    // The discount as worked out in baht, not as entered, so a percentage is judged by what it
    // takes off. A discount equal to the amount passes: 200 off 200 is accepted, 200.01 is not.
    const Decimal discount = totals.discount;
    if (discount.isNegative()) return fault(u8("ส่วนลด ติดลบไม่ได้"), u8("discount"));
    if (discount > total) return fault(u8("ส่วนลด ต้องไม่เกินยอดเงิน ") + total.format(2), u8("discount"));
    // Judges the figure that will be stored, whether typed or worked out from the percentage. It
    // is measured against the amount before discount.
    if (totals.withholding.isNegative()) return fault(u8("ภาษีหัก ณ ที่จ่าย ติดลบไม่ได้"), u8("taxtype_value"));
    if (totals.withholding > total)
        return fault(u8("ภาษีหัก ณ ที่จ่าย ต้องไม่เกินยอดเงิน ") + total.format(2), u8("taxtype_value"));
    if (doc.tempid.trimmed().isEmpty())
        return fault(u8("ไม่มีการบันทึก รหัสรูปแบบ"), u8("tempid"), false, DocumentPage::Ledger);
    if (!found.onFile[1])
        return fault(u8("ไม่พบ รหัสรูปแบบ [") + doc.tempid.trimmed() + u8("]"), u8("tempid"), false, DocumentPage::Ledger);
    // Book, branch and entry lines matter only when the document posts; without posting, whatever
    // they hold is not looked at.
    if (doc.ledger.post) {
        if (!found.onFile[2])
            return fault(u8("ไม่พบ รหัสสมุดรายวัน [") + doc.ledger.book.trimmed() + u8("]"), u8("bookid"), false,
                         DocumentPage::Ledger);
        if (!found.onFile[3])
            return fault(u8("ไม่พบ รหัสสาขา [") + doc.ledger.branch.trimmed() + u8("]"), u8("branchid"), false,
                         DocumentPage::Ledger);
        if (std::optional<DocumentFault> f = ledgerEntryFault(doc.ledger.lines, doc.row().ledger)) {
            // A fault of the entry as a whole (row 0) is shown as a warning, one at a given line
            // is not.
            f->warning = f->row == 0;
            return f;
        }
    }
    // These two depend on other documents' rows, and are reported only when the document's own
    // values have passed.
    if (found.taxInvoiceHeld) return fault(rules::taxInvoiceHeldMessage(taxno), u8("taxno"));
    if (found.voucherNumberUsed) return fault(rules::voucherNumberUsedMessage(docno), u8("docno"));
    return std::nullopt;
}

}  // namespace

const QString kOtherPostedEdit = u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kOtherPostedDelete = u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
const QString kOtherLockedPeriod = u8("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");
const QString kOtherNegativeRate = u8("อัตราภาษีต้องไม่ติดลบ โปรดตรวจสอบอีกครั้ง..");

// ---- amounts ------------------------------------------------------------------------------------

OtherTotals computeOtherTotals(const OtherAmounts& a) {
    // Callers that show figures for unchecked input must be ready for this exception; nothing is
    // worked out with a negative rate.
    if (a.vatRate < Decimal() || a.withholdingPercent < Decimal())
        throw SvError(SvError::InvalidCall, kOtherNegativeRate);
    TotalsTerms terms;
    // A document without a VAT mode is worked out as one with no VAT, and its rate is taken as 0
    // whatever the field holds.
    terms.vat = a.vat.value_or(VatMode::None);
    terms.vatRate = a.vat ? a.vatRate : Decimal();
    terms.discount = a.discount;
    // The document has no item lines, so its amount and its taxable part stand in as the sums of
    // the lines, with the third sum 0.
    const DocumentTotals t = computeTotals(LineSums{a.total, a.calvat, Decimal()}, terms);
    OtherTotals out;
    out.discount = t.discount;
    out.afterDiscount = t.afterDiscount;
    out.baseVat = t.baseVat;
    out.vat = t.vat;
    out.grandTotal = t.grandTotal;
    // A percentage of 0 means the withholding was typed as an amount and stands as it is.
    // Otherwise the typed amount is ignored and the tax is taken from the amount after discount:
    // 900.00 at 3 percent gives 27.00.
    out.withholding = a.withholdingPercent.isZero()
                          ? a.withholding
                          : mulDivToSatang(t.afterDiscount, a.withholdingPercent, Decimal(100));
    return out;
}

// ---- the value ----------------------------------------------------------------------------------

postings::PostingSource OtherIncomeExpense::postingSource() const {
    // The key under which the tax row and the voucher are stored. It is built from the current
    // number, so on a renumbered document it no longer names the rows stored earlier;
    // writePostings() names those separately.
    return {otherIncomeModule(), row().postingKind, docno.trimmed(), ledger.book.trimmed()};
}

// The figures are worked out afresh from the entered amounts and not taken from the stored totals,
// so they follow edits not yet saved. It throws where totals() does.
postings::DocumentAmounts OtherIncomeExpense::templateAmounts() const {
    const OtherTotals t = totals();
    postings::DocumentAmounts a;
    a.total = amounts.total;
    a.discount = t.discount;
    a.afterDiscount = t.afterDiscount;
    a.vat = t.vat;
    a.withholding = t.withholding;
    a.grandTotal = t.grandTotal;
    a.vatIncluded = amounts.vat == VatMode::Inclusive;
    return a;
}

int OtherIncomeExpense::filingMonth() const {
    // A chosen month wins over the tax date. With 0 chosen and a tax date of 15 May the result is
    // 5; with no valid date either it is 0.
    if (taxMonth >= 1 && taxMonth <= 12) return taxMonth;
    return taxdate.isValid() ? taxdate.month() : 0;
}

int OtherIncomeExpense::filingYear() const {
    // Falls back independently of the month, so a chosen month may go with the year of the tax
    // date. Here 0 is the mark for "not chosen".
    if (taxYear != 0) return taxYear;
    return taxdate.isValid() ? taxdate.year() : 0;
}

bool OtherIncomeExpense::carriesTaxRow() const {
    // An unset VAT mode equals neither value, so a true result also guarantees that the mode is
    // set; taxRows() relies on this when it reads it.
    return !taxno.trimmed().isEmpty() && (amounts.vat == VatMode::Exclusive || amounts.vat == VatMode::Inclusive);
}

// ---- the rules ----------------------------------------------------------------------------------

std::optional<DocumentFault> checkOtherIncomeExpense(Connection& conn, const OtherIncomeExpense& doc,
                                                     const QString& storedDocno, bool numberFromSeries) {
    // Runs the save's own rules without a new number, so whether postings are already stored under
    // the number is not asked. A pass is no promise for the save, which checks again after taking
    // its locks.
    return firstFault(conn, doc, storedDocno, numberFromSeries, QString(), nullptr);
}

// ---- the store ----------------------------------------------------------------------------------

namespace {

// A kind's read of its header by the number, each column as its type: made once (a show
// reads it again and again).
struct HeaderRead {
    QString sql;
    QVector<BulkRead::Kind> kinds;
};

const HeaderRead& headerRead(OtherKind kind) {
    // Built on the first call for both kinds and kept for the life of the program. The kind is
    // used as the array index, so the kinds' values must be 0 and 1; a third kind needs a larger
    // array.
    static const auto reads = [] {
        std::array<HeaderRead, 2> made;
        for (const OtherKindRow& k : otherKinds()) {
            // The version column goes last, at position 26, where fromRow() reads it. The column
            // types are found for the same list, so they stay in step with the SELECT.
            const QStringList columns = kColumns + QStringList{kVersionColumn};
            made[size_t(k.kind)] = HeaderRead{QStringLiteral("SELECT %1 FROM %2 WHERE apprecord = ? AND docno = ?")
                                                  .arg(columns.join(QStringLiteral(", ")), k.table),
                                              storedKinds(k.table, columns)};
        }
        return made;
    }();
    return reads[size_t(kind)];
}

// The document of a header row read by headerRead(): text(c), date(c), exact(c), whole(c).
template <typename Row>
OtherIncomeExpense fromRow(OtherKind kind, const Row& q) {
    // Short readers by column position; the function is a template because the row is used only
    // through text, date, exact and whole.
    const auto text = [&](int i) { return q.text(i); };
    const auto number = [&](int i) { return int(q.whole(i)); };
    const auto amount = [&](int i) { return q.exact(i); };
    OtherIncomeExpense d;
    d.kind = kind;
    d.docno = text(1);
    d.docdate = shownDate(q.date(2));
    d.taxno = text(3);
    d.taxdate = shownDate(q.date(4));
    d.taxMonth = number(5);
    d.taxYear = number(6);
    d.personid = text(7);
    d.description = text(8);
    d.productType = number(9);
    d.taxType = number(10);
    d.amounts.withholdingPercent = amount(11);
    d.amounts.withholding = amount(12);
    const int vattype = number(13);  // none: 0
    // Any number outside 0 to 2 gives an unset mode; writeRow() stores -1 for that, so an unset
    // mode survives a save and a load.
    d.amounts.vat = vattype >= 0 && vattype <= 2 ? std::optional<VatMode>(VatMode(vattype)) : std::nullopt;
    d.amounts.total = amount(14);
    d.amounts.calvat = amount(15);
    d.amounts.vatRate = amount(16);
    // Rebuilt from two columns, the amount taken off and the percentage, as writeRow() stores
    // them.
    d.amounts.discount = DocumentDiscount::fromStored(amount(17), amount(18));
    // The totals as they were saved, kept beside the entered amounts and not recalculated. The
    // grand total has no column, so it is the sum of the amount after discount and the VAT.
    OtherTotals stored;
    stored.discount = amount(17);
    stored.afterDiscount = amount(19);
    stored.baseVat = amount(20);
    stored.vat = amount(21);
    stored.grandTotal = stored.afterDiscount + stored.vat;
    stored.withholding = d.amounts.withholding;
    d.stored = stored;
    d.tempid = text(22);
    d.ledger.post = number(23) == 1;
    d.ledger.edit = number(24) == 1;
    d.emprec = text(25);
    d.version = q.whole(26);
    return d;
}

}  // namespace

std::optional<OtherIncomeExpense> OtherIncomeExpenseStore::load(OtherKind kind, const QString& docno) {
    // Held until the function returns, so the header and the ledger entry are read as of one
    // moment and another workstation's save cannot fall between them.
    const ReadAtOnce moment = m_conn.readAtOnce();
    const HeaderRead& h = headerRead(kind);
    std::optional<OtherIncomeExpense> found;
    readStoredRows(m_conn, h.sql, {otherIncomeModule(), docno.trimmed()}, h.kinds, [&](const auto& row) {
        // Keeps the first row and ignores any after it.
        if (!found) found = fromRow(kind, row);
    });
    if (!found) return std::nullopt;
    OtherIncomeExpense& d = *found;
    // Needs the header first: the source is built from the number just read. The header read does
    // not fill in the book.
    readStoredEntry(m_conn, d.ledger, d.postingSource());
    return found;
}

NumberSource OtherIncomeExpenseStore::numberSource(OtherKind kind) const {
    const OtherKindRow& k = otherKind(kind);
    NumberSource s = NumberSource::inSeries(k.series, k.table);
    // The callback holds the connection's address and its own copy of the table name, not the
    // store, so the source may outlive the store but not the connection.
    Connection* conn = &m_conn;
    const QString table = k.table;
    s.holds = [conn, table](const QString& number) {
        ReusedQuery q =
            conn->QueryReused(QStringLiteral("SELECT 1 FROM %1 WHERE apprecord = ? AND docno = ?").arg(table),
                              {otherIncomeModule(), number.trimmed()});
        return nextRow(*q);
    };
    return s;
}

std::optional<StoredVersion> OtherIncomeExpenseStore::lockStored(OtherKind kind, const QString& docno, bool forDelete,
                                                                 const std::optional<qint64>& shown) {
    const OtherKindRow& k = otherKind(kind);
    // The row locked, with whether its date lies in a locked period and whether the journal
    // holds its voucher as posted, in one statement.
    QVariantList params{otherIncomeModule(), docno.trimmed()};
    // The voucher question is added to this statement as a fifth column, read below as value 4,
    // and may extend the parameters, so both are passed on together. The lock clause comes from
    // the dialect.
    const QString sql = readWithSourceVoucherPosted(
        m_conn,
        QStringLiteral("SELECT d.docdate, %1 AS inlockedperiod, d.docversion, d.emprec FROM %2 d "
                       "WHERE d.apprecord = ? AND d.docno = ?%3")
            .arg(rules::lockedPeriodCount(QStringLiteral("d.docdate")), k.table, m_conn.dialect().lockRowsClause()),
        params, {otherIncomeModule(), k.postingKind, docno.trimmed(), QString()});
    ReusedQuery locked = m_conn.QueryReused(sql, params);
    // No row means the document is gone. That is not thrown here, because the save and the delete
    // each handle it in their own way.
    if (!nextRow(*locked)) return std::nullopt;
    const QDate date = shownDate(dateFromDb(locked->value(0)));
    const bool inLockedPeriod = toInteger(locked->value(1)) > 0;
    const StoredVersion stored{locked->value(2), locked->value(3)};
    const std::optional<DocumentFault> changed = changedSinceShown(m_conn, docno, shown, stored.version, stored.savedBy,
                                                                   forDelete ? ShownAct::Delete : ShownAct::Save);
    const bool posted = toInteger(locked->value(4)) > 0;
    // The query is closed only after its values are copied out, and before the refusals below, so
    // that a throw does not leave it open.
    locked->finish();
    // Another workstation's save since this one read it is neither overwritten nor removed.
    if (changed) throw *changed;
    // The stored date is judged here, the new date in firstFault(). Both are needed: a document
    // can be moved neither out of a locked period nor into one.
    if (date.isValid() && inLockedPeriod) throw fault(kOtherLockedPeriod, u8("docdate"), true);
    if (posted) throw fault(forDelete ? kOtherPostedDelete : kOtherPostedEdit, QString());
    return stored;
}

// The document's save: the series row locked first, the rules asked at once with whether a
// row holds the number typed.
class OtherIncomeExpenseStore::Saving : public DocumentSave {
public:
    Saving(OtherIncomeExpenseStore& store, const OtherIncomeExpense& doc, const QString& storedDocno,
           const QString& proposed)
        : DocumentSave(store.m_conn, "a document is saved", storedDocno),
          m_store(store),
          m_doc(doc),
          m_row(doc.row()),
          m_proposed(proposed),
          m_typed(doc.docno.trimmed()),
          m_source(store.numberSource(doc.kind)) {}

private:
    // The steps depend on one another: lockSeries() fills the number source that takeNumber() and
    // check() read, takeNumber() fills m_w for the claims, and check() fills m_totals for the
    // writes.
    void lockSeries() override;
    void takeNumber() override;
    QStringList claims() override;
    void lockStored() override;
    std::optional<postings::PostingSource> stagedSource() const override { return m_doc.postingSource(); }
    void check() override;
    void writeRow() override;
    void writePostings() override;
    QString writtenKey(const QString& column) const override {
        // The tax number is reported from the working copy, since it may have followed the number
        // just taken and differ from what was typed.
        return column == QLatin1String("taxno") ? m_w.taxno.trimmed() : DocumentSave::writtenKey(column);
    }
    QVector<postings::TaxRow> taxRows() const;
    std::optional<postings::StagedVoucher> stagedVoucher() const;

    OtherIncomeExpenseStore& m_store;
    const OtherIncomeExpense& m_doc;
    const OtherKindRow& m_row;
    const QString m_proposed;
    const QString m_typed;
    NumberSource m_source;
    OtherTotals m_totals;
    std::optional<bool> m_postingsHeld;  // whether a new document's source holds rows
    // The document as it will be written, a copy of m_doc with the number taken. Steps after
    // takeNumber() read this one; m_doc still holds the number as typed.
    OtherIncomeExpense m_w;
};

// The kind's series row, locked first: two saves of the kind check the tax invoice one
// after the other, so the second sees the first's row. It tells whether the series
// numbers automatically.
void OtherIncomeExpenseStore::Saving::lockSeries() {
    // Whether a row holds the number typed, asked with it for the take.
    const bool asksTyped = !m_typed.isEmpty() && m_typed != m_stored;
    // The markers are filled by position, and the count stands in the SELECT list ahead of the
    // WHERE, so its module and number come before the series id. A constant 0 keeps the same two
    // columns when nothing is asked.
    ReusedQuery series = m_conn.QueryReused(
        QStringLiteral("SELECT running_yn, %1 FROM tb_sys_docruning WHERE id = ?%2")
            .arg(asksTyped
                     ? QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE apprecord = ? AND docno = ?)").arg(m_row.table)
                     : QStringLiteral("0"),
                 m_conn.dialect().lockRowsClause()),
        asksTyped ? QVariantList{otherIncomeModule(), m_typed, seriesId(*m_row.series)}
                  : QVariantList{seriesId(*m_row.series)});
    const bool found = nextRow(*series);
    // A series without a row does not number automatically. The flag is set either way, because
    // check() reads it without testing for it.
    m_source.automatic = found && toInteger(series->value(0)) == 1;
    if (found && asksTyped) m_source.known = std::pair{m_typed, toInteger(series->value(1)) > 0};
}

void OtherIncomeExpenseStore::Saving::lockStored() {
    // Uses the version the document was read with, so a row saved since then is refused; a row no
    // longer there is reported as missing.
    if (!m_store.lockStored(m_doc.kind, m_stored, false, m_doc.version)) throw storedDocumentMissing(m_stored);
}

void OtherIncomeExpenseStore::Saving::takeNumber() {
    m_taken = DocumentNumbering(m_conn).take(m_source, m_isNew, m_typed, m_proposed, m_stored);
    m_w = m_doc;
    m_w.docno = m_taken.number.trimmed();
    // The tax number can follow only now that the number is final. The flag is then cleared,
    // because lookupsOf() leaves out the tax invoice question for a new document while it is set.
    if (m_w.taxnoFollowsDocno) m_w.taxno = m_w.docno;
    m_w.taxnoFollowsDocno = false;  // followed: checked as the number taken
}

QStringList OtherIncomeExpenseStore::Saving::claims() {
    // Named from the working copy, so the number must be taken first. The voucher number is
    // claimed only when the document posts.
    QStringList names = rules::taxInvoiceClaims({{m_w.taxno.trimmed(), m_w.personid.trimmed()}}, m_row.taxSide());
    if (m_w.ledger.post) names << rules::voucherNumberClaim(m_w.docno);
    return names;
}

// The numbered document checked, the number as free in the journal's staging as the rest.
void OtherIncomeExpenseStore::Saving::check() {
    // An edited document must have its own number, whatever the series says.
    const bool fromSeries = m_isNew && *m_source.automatic;
    if (const std::optional<DocumentFault> f =
            firstFault(m_conn, m_w, m_stored, fromSeries, m_isNew ? m_w.docno : QString(), &m_postingsHeld))
        throw *f;
    // Worked out after the rules have passed, so an overflow has already been refused as a fault.
    m_totals = m_w.totals();
}

void OtherIncomeExpenseStore::Saving::writeRow() {
    // One value for each entry of kColumns, in the same order. The discount fills two columns: 10
    // percent of 500 stores 50 and 10, a plain discount of 50 stores 50 and 0. The withholding
    // stored is the worked-out one, and the filing month and year are stored with their fallbacks
    // applied.
    const QVariantList values{
        otherIncomeModule(),
        m_w.docno,
        storedDate(m_w.docdate),
        m_w.taxno.trimmed(),
        storedDate(m_w.taxdate),
        m_w.filingMonth(),
        m_w.filingYear(),
        m_w.personid.trimmed(),
        m_w.description.trimmed(),
        m_w.productType,
        m_w.taxType,
        money(m_w.amounts.withholdingPercent),
        money(m_totals.withholding),
        m_w.amounts.vat ? int(*m_w.amounts.vat) : -1,
        money(m_w.amounts.total),
        money(m_w.amounts.calvat),
        money(m_w.amounts.vatRate),
        money(m_totals.discount),
        money(m_w.amounts.discount.kind == DiscountKind::Percent ? m_w.amounts.discount.value : Decimal()),
        money(m_totals.afterDiscount),
        money(m_totals.baseVat),
        money(m_totals.vat),
        m_w.tempid,
        m_w.ledger.post ? 1 : 0,
        m_w.ledger.edit ? 1 : 0,
        m_w.emprec.trimmed()};
    if (m_isNew) {
        QStringList columns = kColumns, marks(kColumns.size(), QStringLiteral("?"));
        // Adds the version to the columns and marks but not to the values, which stay one for each
        // entry of kColumns.
        addVersionColumn(m_conn, columns, marks);
        m_conn.ExecuteReused(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(m_row.table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
    } else {
        // The row is found by the stored number while docno is among the columns set, so this is
        // also how a document is renumbered. Joining with " = ?, " puts a marker after each name
        // but the last, which gets its own from the text; the module and stored number follow the
        // values.
        updateStoredHeader(
            m_conn,
            QStringLiteral("UPDATE %1 SET %2 = ?, %3 WHERE apprecord = ? AND docno = ?")
                .arg(m_row.table, kColumns.join(QStringLiteral(" = ?, ")), nextVersionAssignment(m_conn)),
            QVariantList(values) << otherIncomeModule() << m_stored, m_stored);
    }
}

QVector<postings::TaxRow> OtherIncomeExpenseStore::Saving::taxRows() const {
    if (!m_w.carriesTaxRow()) return {};
    postings::TaxRow r;
    r.taxno = m_w.taxno.trimmed();
    r.taxdate = storedDate(m_w.taxdate);
    r.personid = m_w.personid.trimmed();
    r.description = m_w.description.trimmed();
    r.productType = m_w.productType;
    // Safe to read because carriesTaxRow() was true, which requires a set mode.
    r.vatType = int(*m_w.amounts.vat);
    r.taxMonth = m_w.filingMonth();
    r.taxYear = m_w.filingYear();
    r.vatRate = m_w.amounts.vatRate;
    // The tax row holds the taxed part, not the document's whole amount: a base of 600 with 42 of
    // VAT gives a total of 642, even if the document also has untaxed amounts.
    r.amount = m_totals.baseVat;
    r.vat = m_totals.vat;
    r.total = m_totals.baseVat + m_totals.vat;
    r.side = m_row.side;
    r.emprec = m_w.emprec.trimmed();
    return {r};
}

// The rules judged the entry's rows before the number was taken.
std::optional<postings::StagedVoucher> OtherIncomeExpenseStore::Saving::stagedVoucher() const {
    if (!m_w.ledger.post) return std::nullopt;
    postings::StagedVoucher v = m_w.ledger.voucher();
    // A posting document with no entry lines stages no voucher, the same as one that does not
    // post.
    if (v.lines.isEmpty()) return std::nullopt;
    // Date and number come from the working copy, so the voucher bears the number just taken.
    v.docdate = storedDate(m_w.docdate);
    v.docno = m_w.docno;
    return v;
}

void OtherIncomeExpenseStore::Saving::writePostings() {
    DeclaredPostings p;
    p.source = m_w.postingSource();
    p.taxRows.set(taxRows());
    const std::optional<postings::StagedVoucher> voucher = stagedVoucher();
    p.stagedVoucher.set(voucher);
    // With no voucher to stage, the source names no book.
    if (!voucher) p.source.book.clear();
    std::optional<postings::PostingSource> before;
    // An edited document's earlier postings are named by the stored number, so they are found even
    // when the number has changed. The book is left blank, as it may have changed too.
    if (!m_isNew) before = postings::PostingSource{otherIncomeModule(), m_row.postingKind, m_stored, QString()};
    // A new document whose source the look-ups found holding no rows writes its postings
    // without removing any first.
    if (m_isNew && m_postingsHeld && !*m_postingsHeld) p.earlier = postings::Earlier::None;
    writeDeclaredPostings(m_conn, p, before);
}

TakenNumber OtherIncomeExpenseStore::save(const OtherIncomeExpense& doc, const QString& storedDocno,
                                          const QString& proposed) {
    return Saving(*this, doc, storedDocno, proposed).run();
}

void OtherIncomeExpenseStore::remove(OtherKind kind, const QString& docno, std::optional<qint64> shown) {
    const OtherKindRow& k = otherKind(kind);
    DocumentDelete steps;
    steps.number = docno;
    steps.shown = shown;
    steps.staged = postings::PostingSource{otherIncomeModule(), k.postingKind, docno.trimmed(), QString()};
    // The row locked, its version, its posted voucher and its period's lock refused as it is
    // read.
    steps.lockStored = [&] { return lockStored(kind, docno, true, shown); };
    // The postings and the row, in one statement where the engine allows.
    steps.remove = [&] {
        // Declares no tax rows and no voucher for the source, so nothing is written in place of
        // what is removed.
        DeclaredPostings p;
        p.source = {otherIncomeModule(), k.postingKind, docno.trimmed(), QString()};
        p.taxRows.set({});
        p.stagedVoucher.set(std::nullopt);
        // The header's DELETE is handed over together with the postings, so the row and its
        // postings go in the same step.
        removeDeclaredPostings(m_conn, p,
                               {{QStringLiteral("d"),
                                 QStringLiteral("DELETE FROM %1 WHERE apprecord = ? AND docno = ?").arg(k.table),
                                 {otherIncomeModule(), docno.trimmed()}}});
    };
    steps.run(m_conn, "a document is deleted");
}
