/*
 * Computes, checks, loads, saves and deletes the debt documents of sales and purchases: creations,
 * which make a debt, and adjustments, which raise or lower one. The table row of a document's kind
 * decides its table, key, sign and references, so one path serves all kinds. A save fixes the
 * number, locks the stored row, builds the document to be written with freshly computed amounts,
 * asks its look-ups together, and only then writes header and postings. Those steps share the
 * fields of Saving, each relying on what the earlier ones left there. A form's check before saving
 * goes through the same rule functions.
 */
#include "documents/debts/DebtDocument.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/StoredRows.h"
#include "documents/DeclaredPostings.h"
#include "documents/DocumentLines.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/PostedState.h"
#include "documents/debts/DebtVoucherSource.h"
#include "numbering/cRuning.h"
#include "opendebts/KeptOpenDebts.h"
#include "rules/DocumentRules.h"

#include <QHash>
#include <QSqlQuery>

#include <array>
#include <stdexcept>

namespace {

const QString kPostedEdit = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kPostedDelete = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
// Told for two dates: the one the document is to get, and the one its stored row already has.
const QString kLockedPeriod =
    QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");

// The columns of the kind's table the store reads and writes, besides the key.
QStringList bodyColumns(const DebtKindRow& k) {
    // The order here is a contract with bodyValues(): the insert, the update and
    // unstorableHeader() pair the two lists by position. A column added to one must be added at
    // the same place in the other.
    QStringList c{QStringLiteral("docdate")};
    if (k.isCreation())
        c << QStringLiteral("sendno");
    else
        c << QStringLiteral("sendno_ref") << QStringLiteral("taxno_ref");
    c << QStringLiteral("taxno") << QStringLiteral("taxdate") << QStringLiteral("taxmonth") << QStringLiteral("taxyear")
      << QStringLiteral("personid") << QStringLiteral("description") << QStringLiteral("duedate")
      << QStringLiteral("credit_term") << QStringLiteral("product_type") << QStringLiteral("taxtype")
      << QStringLiteral("taxtype_percent") << QStringLiteral("taxtype_value") << QStringLiteral("vattype")
      << QStringLiteral("total") << QStringLiteral("calvat") << QStringLiteral("vatrate") << QStringLiteral("discount")
      << QStringLiteral("discount_percent") << QStringLiteral("afterdiscount") << QStringLiteral("basevat")
      << QStringLiteral("amountvat") << QStringLiteral("doc_effact") << QStringLiteral("sys_vou")
      << QStringLiteral("user_vou") << QStringLiteral("postgl") << QStringLiteral("editgl") << QStringLiteral("emprec");
    return c;
}

// One value for each name of bodyColumns(), in the same order. A creation gives one delivery note
// number where an adjustment gives two references, so the lists differ in length by kind but stay
// in step.
QVariantList bodyValues(const DebtDocument& d) {
    QVariantList v{storedDate(d.docdate)};
    if (d.row().isCreation())
        v << d.sendno.trimmed();
    else
        v << d.sendnoRef.trimmed() << d.taxnoRef.trimmed();
    // The filing month and year are written as resolved, not as the raw fields: a document with
    // month 0 and a tax date in March is stored with 3.
    v << d.taxno.trimmed() << storedDate(d.taxdate) << d.filingMonth() << d.filingYear() << d.personid.trimmed()
      << d.description.trimmed() << storedDate(d.duedate) << d.creditTerm << d.productType << d.taxType
      << money(d.taxTypePercent) << money(d.taxTypeValue) << d.vatType << money(d.total) << money(d.calvat)
      << money(d.vatRate) << money(d.discount) << money(d.discountPercent) << money(d.afterDiscount) << money(d.baseVat)
      << money(d.amountVat) << d.effect << d.sysVou.trimmed() << d.userVou.trimmed() << (d.ledger.post ? 1 : 0)
      << (d.ledger.edit ? 1 : 0) << d.emprec;
    return v;
}

// The condition on the key columns of the kind's table.
QString keyCondition(const DebtKindRow& k) {
    // The placeholders follow the order of keyValues(). A creation has no kind column in its key,
    // so it binds two values and an adjustment three.
    return k.isCreation() ? QStringLiteral("apprecord = ? AND docno = ?")
                          : QStringLiteral("apprecord = ? AND doctype = ? AND docno = ?");
}
QVariantList keyValues(const DebtKindRow& k, const DebtDocumentKey& key) {
    if (k.isCreation()) return {key.apprecord.trimmed(), key.docno.trimmed()};
    return {key.apprecord.trimmed(), key.doctype.trimmed(), key.docno.trimmed()};
}

// The header's columns a document is read from, in the order read; a kind's own columns
// (the creation's delivery note, an adjustment's kind and references) at the end.
enum HeaderColumn {
    // Each value is the position of a column in the SELECT that headerRead() builds. A column put
    // in the middle has to be put at the same place in both, or every later field is read from its
    // neighbour.
    cApprecord,
    cDocno,
    cDocdate,
    cEffect,
    cTaxno,
    cTaxdate,
    cTaxmonth,
    cTaxyear,
    cPersonid,
    cDescription,
    cDuedate,
    cCreditTerm,
    cProductType,
    cTaxtype,
    cTaxtypePercent,
    cTaxtypeValue,
    cVattype,
    cTotal,
    cCalvat,
    cVatrate,
    cDiscount,
    cDiscountPercent,
    cAfterDiscount,
    cBaseVat,
    cAmountVat,
    cSysVou,
    cUserVou,
    cPostgl,
    cEditgl,
    cEmprec,
    cVersion,
    cSendno,             // a creation's
    // Both names stand for position 31. What lies there depends on the kind: the delivery note
    // number for a creation, the kind for an adjustment, whose references follow at 32 and 33.
    // fromRow() therefore looks at the kind before it reads any of them.
    cDoctype = cSendno,  // an adjustment's, then its references
    cSendnoRef,
    cTaxnoRef,
};

// The read of a kind's header by its key, each column as its type; made once a kind (a show
// reads it again and again).
struct HeaderRead {
    // The statement without a lock clause; read() appends one when the row is to be locked.
    QString load;
    // One entry for each selected column, in the order of the SELECT.
    QVector<BulkRead::Kind> kinds;
};

const HeaderRead& headerRead(DebtKind kind) {
    // Built for all kinds on the first call and kept for the program's life, so the reference
    // handed out stays good. C++ runs the initialiser of a local static once, even with several
    // threads calling.
    static const auto reads = [] {
        std::array<HeaderRead, kDebtKindCount> made;
        for (const DebtKindRow& k : debtKinds()) {
            QStringList columns{QStringLiteral("apprecord"),
                                QStringLiteral("docno"),
                                QStringLiteral("docdate"),
                                QStringLiteral("doc_effact"),
                                QStringLiteral("taxno"),
                                QStringLiteral("taxdate"),
                                QStringLiteral("taxmonth"),
                                QStringLiteral("taxyear"),
                                QStringLiteral("personid"),
                                QStringLiteral("description"),
                                QStringLiteral("duedate"),
                                QStringLiteral("credit_term"),
                                QStringLiteral("product_type"),
                                QStringLiteral("taxtype"),
                                QStringLiteral("taxtype_percent"),
                                QStringLiteral("taxtype_value"),
                                QStringLiteral("vattype"),
                                QStringLiteral("total"),
                                QStringLiteral("calvat"),
                                QStringLiteral("vatrate"),
                                QStringLiteral("discount"),
                                QStringLiteral("discount_percent"),
                                QStringLiteral("afterdiscount"),
                                QStringLiteral("basevat"),
                                QStringLiteral("amountvat"),
                                QStringLiteral("sys_vou"),
                                QStringLiteral("user_vou"),
                                QStringLiteral("postgl"),
                                QStringLiteral("editgl"),
                                QStringLiteral("emprec"),
                                kVersionColumn};
            if (k.isCreation())
                columns << QStringLiteral("sendno");
            else
                columns << QStringLiteral("doctype") << QStringLiteral("sendno_ref") << QStringLiteral("taxno_ref");
            const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                       .arg(columns.join(QStringLiteral(", ")), k.table, keyCondition(k));
            // Stored at the kind's own number, since the lookup below indexes by that number and
            // not by the order of debtKinds().
            made[size_t(k.kind)] = HeaderRead{select, storedKinds(k.table, columns)};
        }
        return made;
    }();
    return reads[size_t(kind)];
}

// The document of a header row read by headerRead(): text(c), date(c), exact(c), whole(c).
template <typename Row>
DebtDocument fromRow(DebtKind kind, const Row& r) {
    // Chooses how the last columns are read: position 31 means something else for each sort of
    // document.
    const bool creation = debtKind(kind).isCreation();
    DebtDocument d;
    d.kind = kind;
    d.apprecord = r.text(cApprecord).trimmed();
    // A creation keeps an empty kind, which matches its two-column key.
    d.doctype = creation ? QString() : r.text(cDoctype).trimmed();
    d.docno = r.text(cDocno).trimmed();
    d.docdate = shownDate(r.date(cDocdate));
    // As the debt views count it: "-" lowers the debt, anything else raises it.
    d.effect = r.text(cEffect).trimmed() == QLatin1String("-") ? QStringLiteral("-") : QStringLiteral("+");
    if (creation) {
        d.sendno = r.text(cSendno);
    } else {
        d.sendnoRef = r.text(cSendnoRef);
        d.taxnoRef = r.text(cTaxnoRef);
    }
    d.taxno = r.text(cTaxno);
    d.taxdate = shownDate(r.date(cTaxdate));
    d.taxMonth = int(r.whole(cTaxmonth));
    d.taxYear = int(r.whole(cTaxyear));
    d.personid = r.text(cPersonid);
    d.description = r.text(cDescription);
    d.duedate = shownDate(r.date(cDuedate));
    d.creditTerm = int(r.whole(cCreditTerm));
    d.productType = int(r.whole(cProductType));
    d.taxType = int(r.whole(cTaxtype));
    d.taxTypePercent = r.exact(cTaxtypePercent);
    d.taxTypeValue = r.exact(cTaxtypeValue);
    d.vatType = int(r.whole(cVattype));
    d.total = r.exact(cTotal);
    d.calvat = r.exact(cCalvat);
    d.vatRate = r.exact(cVatrate);
    d.discount = r.exact(cDiscount);
    d.discountPercent = r.exact(cDiscountPercent);
    d.afterDiscount = r.exact(cAfterDiscount);
    d.baseVat = r.exact(cBaseVat);
    d.amountVat = r.exact(cAmountVat);
    d.sysVou = r.text(cSysVou).trimmed();
    d.userVou = r.text(cUserVou).trimmed();
    d.ledger.post = r.whole(cPostgl) != 0;
    d.ledger.edit = r.whole(cEditgl) != 0;
    d.emprec = r.text(cEmprec);
    d.version = r.whole(cVersion);
    // A stored VAT or withholding other than its terms give was typed: it stays so.
    try {
        // No typed value is set yet, so this is what the terms alone give. If they give a VAT of
        // 70.00 and the row holds 69.99, then 69.99 is kept as typed, and a later save computes
        // with it instead of quietly changing the stored amount to 70.00. Withholding is treated
        // the same way.
        const DebtAmounts computed = debtAmounts(d);
        if (computed.vat != d.amountVat) d.typedVat = d.amountVat;
        if (computed.withholding != d.taxTypeValue) d.typedWithholding = d.taxTypeValue;
    } catch (const std::exception&) {
        // Terms no computation can take: shown as stored, refused by a save.
    }
    return d;
}

// A value of the header the table cannot hold, naming its field.
std::optional<DocumentFault> unstorableHeader(const DebtDocument& d) {
    // Checks keys and body together by putting each value under its column name. The two joined
    // lists must stay parallel, since the loop takes its bound from the columns and indexes the
    // values with it.
    const DebtKindRow& k = d.row();
    const QStringList columns = k.keyColumns() + bodyColumns(k);
    const QVariantList values = keyValues(k, d.key()) + bodyValues(d);
    QHash<QString, QVariant> header;
    for (qsizetype i = 0; i < columns.size(); ++i) header.insert(columns[i], values[i]);
    return unstorableValue(k.table, header, QString(), LineDescriptor{}, {}, QString());
}

// The document with the amounts its terms give; a typed value the table cannot hold is
// named before the computation's own failure.
std::optional<DocumentFault> withComputedAmounts(DebtDocument& d) {
    try {
        // The amounts are written into the caller's document, so after a return without a fault it
        // holds computed figures. They are tested again below because a result can be too large
        // for its column even when the typed terms fit.
        d.applyAmounts(debtAmounts(d));
    } catch (const std::exception&) {
        if (std::optional<DocumentFault> f = unstorableHeader(d)) return f;
        // Nothing typed explains the failure, so the computation's own exception goes on to the
        // caller. checkDebtDocument() turns it into a fault; prepare() lets it pass.
        throw;
    }
    return unstorableHeader(d);
}

}  // namespace

// ---- amounts ----------------------------------------------------------------------------------

DebtAmounts debtAmounts(const DebtAmountTerms& t) {
    // Reuses the totals computation of documents with lines by giving it the whole amount as a
    // single sum. A typed VAT goes in with the terms, so the grand total is worked out with it.
    TotalsTerms terms;
    terms.vat = t.vat;
    terms.vatRate = t.vatRate;
    terms.discount = t.discount;
    terms.typedVat = t.typedVat;
    // The VAT-bearing part never exceeds the amount.
    const Decimal calvat = t.vat == VatMode::None ? Decimal() : t.calvat;
    const DocumentTotals totals = computeTotals(LineSums{t.total, calvat, Decimal()}, terms);
    DebtAmounts a;
    a.discount = totals.discount;
    a.discountPercent = totals.discountPercent;
    a.afterDiscount = totals.afterDiscount;
    a.baseVat = totals.baseVat;
    a.vat = totals.vat;
    a.grandTotal = totals.grandTotal;
    // A typed withholding wins, even a typed zero, because the test is whether a value is present.
    // Otherwise it is taken from the amount after discount, before VAT: 1,000.00 at a rate of 3
    // gives 1,000.00 x 3 / 100 = 30.00.
    a.withholding = t.typedWithholding ? *t.typedWithholding
                                       : mulDivToSatang(totals.afterDiscount, t.withholdingRate, Decimal(100));
    return a;
}

// ---- the value --------------------------------------------------------------------------------

DebtDocument DebtDocument::blank(DebtKind kind) {
    // Sets what the kind fixes: module, kind code and sign. Dates, numbers and amounts stay at
    // their defaults, so the result does not pass the checks as it stands.
    DebtDocument d;
    d.kind = kind;
    d.apprecord = debtKind(kind).module;
    d.doctype = debtKind(kind).isCreation() ? QString() : debtKind(kind).kindCode;
    d.effect = debtKind(kind).sign;
    return d;
}

postings::PostingSource DebtDocument::postingSource() const {
    // Takes module and kind from the kind's table row and not from the document's own fields. The
    // postings of a creation are thus filed under its kind code although its doctype is empty.
    return postings::PostingSource{row().module, row().kindCode, docno.trimmed(), QString()};
}

// The first usable value of three: the month typed, the tax date's, the document date's. A month
// of 0 or 13 counts as not typed, and with no valid date at all the answer is 1.
int DebtDocument::filingMonth() const {
    if (taxMonth >= 1 && taxMonth <= 12) return taxMonth;
    if (taxdate.isValid()) return taxdate.month();
    return docdate.isValid() ? docdate.month() : 1;
}

// Falls back like filingMonth(), but on its own: a typed month does not bring a year with it. With
// no year and no valid date the answer is 1900.
int DebtDocument::filingYear() const {
    if (taxYear > 0) return taxYear;
    if (taxdate.isValid()) return taxdate.year();
    return docdate.isValid() ? docdate.year() : 1900;
}

DebtAmountTerms DebtDocument::amountTerms() const {
    DebtAmountTerms t;
    t.total = total;
    t.calvat = calvat;
    // The stored number is brought into 0 to 2 before the cast, so an odd value such as 7 becomes
    // 2 and -1 becomes 0 and the enum never holds a number outside that range.
    t.vat = VatMode(qBound(0, vatType, 2));
    t.vatRate = vatRate;
    // Amount and percent are handed over together, as the two are stored side by side and both are
    // written back by applyAmounts().
    t.discount = DocumentDiscount::fromStored(discount, discountPercent);
    t.typedVat = typedVat;
    t.withholdingRate = taxTypePercent;
    t.typedWithholding = typedWithholding;
    return t;
}

DebtAmounts debtAmounts(const DebtDocument& doc) { return debtAmounts(doc.amountTerms()); }

// Puts computed amounts into the fields that have columns. The grand total has none and is not
// copied; voucherAmounts() asks grandTotal() for it.
void DebtDocument::applyAmounts(const DebtAmounts& a) {
    discount = a.discount;
    discountPercent = a.discountPercent;
    afterDiscount = a.afterDiscount;
    baseVat = a.baseVat;
    amountVat = a.vat;
    taxTypeValue = a.withholding;
}

// Reads the fields as they stand and computes nothing, so applyAmounts() must have run for the
// voucher to agree with the header that is saved.
postings::DocumentAmounts DebtDocument::voucherAmounts() const {
    postings::DocumentAmounts a;
    a.total = total;
    a.discount = discount;
    a.afterDiscount = afterDiscount;
    a.vat = amountVat;
    a.withholding = taxTypeValue;
    a.grandTotal = grandTotal();
    a.vatIncluded = vatType == int(VatMode::Inclusive);
    return a;
}

std::optional<postings::TaxRow> DebtDocument::taxRow() const {
    // The tax register gets a row only for a document with a tax number, product type 0 and a VAT
    // mode other than none. The checks demand a tax number under the same two other conditions, so
    // a document that passes them and bears VAT at product type 0 gets its row.
    if (taxno.trimmed().isEmpty() || productType != 0 || vatType == int(VatMode::None)) return std::nullopt;
    postings::TaxRow t;
    t.taxno = taxno.trimmed();
    t.taxdate = storedDate(taxdate);
    t.effect = effect;
    t.personid = personid.trimmed();
    t.description = description.trimmed();
    t.productType = productType;
    t.vatType = vatType;
    t.taxMonth = filingMonth();
    t.taxYear = filingYear();
    t.vatRate = vatRate;
    t.amount = baseVat;
    t.vat = amountVat;
    // The register's own total, from the VAT base and not from the document's amount: a base of
    // 100.00 with a VAT of 7.00 gives 107.00.
    t.total = baseVat + amountVat;
    t.side = row().side;
    t.emprec = emprec;
    return t;
}

// ---- rules ------------------------------------------------------------------------------------

namespace {
// Whether a bill or settlement line names the document's own debt, by its identity.
rules::LookUps::Part usedPart(const DebtDocument& d) {
    const DebtKindRow& k = d.row();
    // A document built by hand may lack its module or kind; the kind's own then stand in, so that
    // the debt is still asked for by a full identity.
    const QString module = d.apprecord.trimmed().isEmpty() ? k.module : d.apprecord.trimmed();
    const QString kind =
        k.isCreation() ? QString() : (d.doctype.trimmed().isEmpty() ? k.kindCode : d.doctype.trimmed());
    return rules::listedDebtPart(k.isCreation() ? QStringLiteral("B") : QStringLiteral("C"), module, kind, d.docno,
                                 d.personid, k.settlementTables);
}
}  // namespace

QString debtDocumentUsedMessage(const QString& docno) {
    return QStringLiteral("เลขที่เอกสาร  %1\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ").arg(docno.trimmed());
}

bool debtDocumentUsed(Connection& conn, DebtKind kind, const QString& docno) {
    // Meant for a caller that has only a number. The stored row gives the rest of the identity,
    // since a number alone may also be named by lines of someone else's debt.
    const DebtKindRow& k = debtKind(kind);
    // The stored document's identity; one not stored is asked by its number alone.
    DebtDocument d = DebtDocument::blank(kind);
    d.docno = docno.trimmed();
    {
        // A creation's table has no kind column to read, so an empty text is selected in its
        // place. The person is then the third value for both sorts.
        ReusedQuery q =
            conn.QueryReused(QStringLiteral("SELECT apprecord, %2, personid FROM %1 WHERE docno = ? AND apprecord = ?")
                                 .arg(k.table, k.isCreation() ? QStringLiteral("''") : QStringLiteral("doctype")),
                             {d.docno, k.module});
        if (!nextRow(*q)) {
            // Ends this read before the other look-up sends its own statement.
            q->finish();
            return rules::listedByNumber(conn, d.docno, k.settlementTables);
        }
        d.apprecord = textFromDb(q->value(0)).trimmed();
        d.doctype = textFromDb(q->value(1)).trimmed();
        d.personid = textFromDb(q->value(2)).trimmed();
    }
    rules::LookUps ask;
    const int used = ask.add(usedPart(d));
    ask.run(conn);
    return ask.count(used) > 0;
}

namespace {

// The look-ups of the document's checks, asked among the others of a save in one statement.
struct DebtCheckParts {
    // Here and below, -1 marks a question that was not added. Such an answer must be tested with
    // asked() before its count is read, as a missing question is not the same as a count of zero.
    int span = -1;
    int locked = -1;
    int person = -1;
    int reference = -1;
    int taxHeld = -1;
};

// The debts of the person the reference names (debtReferences() counted).
rules::LookUps::Part referencePart(const DebtKindRow& k, const QString& personid, const QString& sendno) {
    // Adds the matches among creations and opening balances, so a zero means that neither holds
    // the reference for this person. Number and person are bound twice, once for each table.
    const QString side = k.side == Side::Sales ? QStringLiteral("ar") : QStringLiteral("ap");
    const QString create = k.side == Side::Sales ? QStringLiteral("tb_ar_createar") : QStringLiteral("tb_ap_createap");
    return {QStringLiteral("(SELECT (SELECT COUNT(*) FROM %1 WHERE sendno = ? AND personid = ?) + (SELECT COUNT(*) "
                           "FROM tb_%2_beginterm WHERE sendno = ? AND personid = ?))")
                .arg(create, side),
            {sendno.trimmed(), personid.trimmed(), sendno.trimmed(), personid.trimmed()}};
}

// Whether a number follows a new document's proposal (the company's tax invoice following its
// document number): it becomes the number the save takes.
bool followsProposal(const QString& number, const QString& proposal) {
    // Holds only when the company setting is on and there is a proposal. The comparison ignores
    // outer spaces but not letter case: with a proposal of A5, a typed a5 is a number of its own.
    return gobjKeelwork().docsametax() && !proposal.trimmed().isEmpty() && number.trimmed() == proposal.trimmed();
}

// `proposal`: a new document's number as the series proposed it; a tax number following it
// is the save's to check, once the number is taken.
DebtCheckParts askDebtChecks(rules::LookUps& ask, const DebtDocument& doc, const DebtDocumentKey& stored,
                             const QString& proposal = QString()) {
    const DebtKindRow& k = doc.row();
    DebtCheckParts p;
    // Without a valid date no period question is added, and debtDocumentFault() reads the missing
    // answer as outside the periods. An empty date is therefore refused, not passed over.
    if (doc.docdate.isValid()) {
        p.span = ask.add(rules::periodSpanPart(doc.docdate));
        p.locked = ask.add(rules::lockedPeriodPart(doc.docdate));
    }
    if (!doc.personid.trimmed().isEmpty()) p.person = ask.add(rules::codeOnFilePart(k.person, doc.personid));
    if (k.reference && !doc.sendnoRef.trimmed().isEmpty())
        p.reference = ask.add(referencePart(k, doc.personid, doc.sendnoRef));
    // Both numbers must still equal the proposal. Once the user types another document number, the
    // tax number is checked as it stands. The save gives no proposal here, so it checks whatever
    // tax number it is about to write.
    const bool follows = followsProposal(doc.docno, proposal) && followsProposal(doc.taxno, proposal);
    if (!doc.taxno.trimmed().isEmpty() && !follows)
        p.taxHeld = ask.add(rules::taxInvoicesHeldPart({doc.taxno.trimmed(), doc.personid.trimmed()}, k.statusTax(),
                                                       {stored.docno.trimmed(), k.module}));
    return p;
}

// A row another module wrote, or a copy of one, is that module's to change.
std::optional<DocumentFault> moduleFault(const DebtDocument& doc) {
    const DebtKindRow& k = doc.row();
    // Module and kind are compared without regard to case. The kind counts only for adjustments,
    // since a creation carries none.
    const QString module = doc.apprecord.trimmed();
    if (module.compare(k.module, Qt::CaseInsensitive) != 0 ||
        (!k.isCreation() && doc.doctype.trimmed().compare(k.kindCode, Qt::CaseInsensitive) != 0))
        return DocumentFault::header(QStringLiteral("ไม่อนุญาติให้แก้ไขเอกสารที่ปลายทาง \r\nถ้าต้องการแก้ไขให้แก้ไขที่ ") + module);
    return std::nullopt;
}

// The checks in their order on the answers of their look-ups.
std::optional<DocumentFault> debtDocumentFault(const DebtDocument& doc, const DebtDocumentKey& stored,
                                               bool numberFromSeries, const rules::LookUps& ask,
                                               const DebtCheckParts& p) {
    const DebtKindRow& k = doc.row();
    const bool isNew = stored.isEmpty();
    // Comes first because none of the later messages would help with a row that cannot be changed
    // here at all. In a save the module is the stored row's, so a form cannot get round it by
    // naming another.
    if (std::optional<DocumentFault> f = moduleFault(doc)) return f;
    // No question asked and no period found are the same refusal: both leave the date without an
    // accounting period.
    const bool outside = !ask.asked(p.span) || ask.count(p.span) == 0;
    const bool locked = ask.asked(p.locked) && ask.count(p.locked) > 0;
    // An empty text means that the date is in range. A date far out is told before the period
    // messages.
    if (const QString far = gobjKeelwork().DateOutOfRange(QStringLiteral("วันที่เอกสาร"), doc.docdate); !far.isEmpty())
        return DocumentFault::header(far, QStringLiteral("docdate"));
    if (outside)
        return DocumentFault::header(rules::outsidePeriodsMessage(doc.docdate), QStringLiteral("docdate"), true);
    if (locked) return DocumentFault::header(kLockedPeriod, QStringLiteral("docdate"), true);
    // A blank number is accepted only for a new document that the series will number. An existing
    // document always needs one.
    if (doc.docno.trimmed().isEmpty() && !(isNew && numberFromSeries))
        return DocumentFault::header(QStringLiteral("ไม่มีการบันทึก เลขที่เอกสาร"), QStringLiteral("docno"));
    // VAT with product type 0 is what makes taxRow() write to the register, and a row there needs
    // its tax number.
    if (doc.taxno.trimmed().isEmpty() && doc.vatType != int(VatMode::None) && doc.productType == 0)
        return DocumentFault::header(QStringLiteral("ไม่มีการบันทึก เลขที่ใบกำกับ"), QStringLiteral("taxno"));
    if (k.isCreation() && doc.sendno.isEmpty())
        return DocumentFault::header(QStringLiteral("ไม่มีการบันทึก เลขที่ใบส่งของ"), QStringLiteral("sendno"));
    if (doc.personid.trimmed().isEmpty())
        return DocumentFault::header(QStringLiteral("ไม่มีการบันทึก ") + k.personCaption, QStringLiteral("personid"));
    // The question was added only for a code that is not blank, so a count of zero here means an
    // unknown code.
    if (ask.asked(p.person) && ask.count(p.person) == 0)
        return DocumentFault::header(QStringLiteral("ไม่พบ %1 [%2]").arg(k.personCaption, doc.personid.trimmed()),
                                     QStringLiteral("personid"));
    // The reference must be a debt of this very person.
    if (ask.asked(p.reference) && ask.count(p.reference) == 0)
        return DocumentFault::header(
            QStringLiteral("ไม่พบ เอกสารอ้างอิง [") + doc.sendnoRef.trimmed() + QStringLiteral("]"),
            QStringLiteral("sendno_ref"));
    // The kind gives the sign: the amount typed is never below 0.
    if (doc.total.isNegative())
        return DocumentFault::header(QStringLiteral("ยอดเงิน ต้องไม่ติดลบ"), QStringLiteral("total"));
    // A decrease of nothing lowers no debt.
    if (doc.lowers() && doc.total.isZero())
        return DocumentFault::header(QStringLiteral("ยอดเงิน ต้องมากกว่า 0"), QStringLiteral("total"));
    // A tax invoice stands once in the register: a sales one by number, a purchase one by
    // number and supplier; the document's own rows do not count, a blank number is none.
    if (ask.asked(p.taxHeld) && ask.count(p.taxHeld) > 0)
        return DocumentFault::header(rules::taxInvoiceHeldMessage(doc.taxno.trimmed()), QStringLiteral("taxno"));
    return std::nullopt;
}

// A decrease lowers the debt it names by no more than that debt's amount.
std::optional<DocumentFault> decreaseFault(Connection& conn, const DebtDocument& doc) {
    const DebtKindRow& k = doc.row();
    // Applies to kinds that lower a debt and name one; without a reference there is no amount to
    // weigh against.
    if (!k.lowers() || !k.reference || doc.sendnoRef.trimmed().isEmpty()) return std::nullopt;
    const QVector<DebtReference> refs = debtReferences(conn, doc.kind, doc.personid, doc.sendnoRef);
    // A reference that is not found has its own message in debtDocumentFault(), which both callers
    // ask before this.
    if (refs.isEmpty()) return std::nullopt;
    // The same number may stand on several debts of the person, so their amounts are added. With
    // debts of 500.00 and 300.00 the limit is 800.00: a decrease of 700.00 plus 49.00 VAT passes,
    // one of 800.00 plus 56.00 does not. Exactly 800.00 is allowed.
    Decimal named;
    for (const DebtReference& r : refs) named += r.total;
    if (doc.afterDiscount + doc.amountVat <= named) return std::nullopt;
    // Signed as the reference list shows it: a debt that is a credit (an opening credit, a
    // creation entered as a decrease) is named below 0, which no decrease fits under.
    return DocumentFault::header(QStringLiteral("ยอดเงิน เกินยอดของเอกสารอ้างอิง [%1] จำนวน %2 โปรดตรวจสอบอีกครั้ง..")
                                     .arg(doc.sendnoRef.trimmed(), named.format(2)),
                                 QStringLiteral("total"));
}

}  // namespace

std::optional<DocumentFault> checkDebtDocument(Connection& conn, const DebtDocument& doc, const DebtDocumentKey& stored,
                                               bool numberFromSeries, const QString& proposal) {
    // Asked before any query, as it needs only the document. debtDocumentFault() asks it again
    // because the save calls that function directly.
    if (std::optional<DocumentFault> f = moduleFault(doc)) return f;
    rules::LookUps ask;
    // Only a new document can have a number following a proposal; for an existing one the proposal
    // is dropped and the tax number is always checked.
    const DebtCheckParts parts = askDebtChecks(ask, doc, stored, stored.isEmpty() ? proposal : QString());
    ask.run(conn);
    if (std::optional<DocumentFault> f = debtDocumentFault(doc, stored, numberFromSeries, ask, parts)) return f;
    // A decrease is weighed by the amounts the save computes.
    DebtDocument computed = doc;
    // Terms the computation refuses are told as a fault on the amount field, so the form can show
    // them like any other.
    try {
        if (std::optional<DocumentFault> f = withComputedAmounts(computed)) return f;
    } catch (const std::exception& e) {
        return DocumentFault::header(QString::fromUtf8(e.what()), QStringLiteral("total"));
    }
    return decreaseFault(conn, computed);
}

QVector<DebtReference> debtReferences(Connection& conn, DebtKind kind, const QString& personid, const QString& sendno) {
    QVector<DebtReference> out;
    const DebtKindRow& k = debtKind(kind);
    // A kind that names no debts, or a blank number, gives an empty list without a query.
    if (!k.reference || sendno.trimmed().isEmpty()) return out;
    // Creation documents first, then opening balances: the debts the reference list offers,
    // a creation that lowers the debt with its amount negative, as the debt views sign it.
    const QString side = k.side == Side::Sales ? QStringLiteral("ar") : QStringLiteral("ap");
    const QString create = k.side == Side::Sales ? QStringLiteral("tb_ar_createar") : QStringLiteral("tb_ap_createap");
    // The constant 0 or 1 in the fifth column puts creations before opening balances, and the
    // number in the sixth orders each group. Opening balances are given a plus sign as text, so
    // their amount keeps the sign it is stored with.
    QSqlQuery q = conn.Query(
        QStringLiteral(
            "SELECT sendno, taxno, personid, %3, 0 AS o, docno, doc_effact FROM %1 WHERE sendno = ? AND personid = ?\n"
            "UNION ALL SELECT sendno, taxno, personid, amount, 1, docno, '+' FROM tb_%2_beginterm WHERE sendno = ? "
            "AND personid = ?\nORDER BY 5, 6")
            .arg(create, side,
                 conn.dialect().exactAdd(
                     {QStringLiteral("COALESCE(afterdiscount, 0)"), QStringLiteral("COALESCE(amountvat, 0)")})),
        {sendno.trimmed(), personid.trimmed(), sendno.trimmed(), personid.trimmed()});
    while (nextRow(q)) {
        // A creation of 100.00 with 7.00 VAT comes out as 107.00, or as -107.00 when its effect is
        // a minus. An effect of anything but a minus leaves the amount as it is.
        const Decimal amount = decimalFromDb(q.value(3));
        out << DebtReference{textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)),
                             textFromDb(q.value(6)).trimmed() == QLatin1String("-") ? -amount : amount};
    }
    return out;
}

// ---- the store --------------------------------------------------------------------------------

NumberSource DebtDocumentStore::numberSource(DebtKind kind) {
    const DebtKindRow& k = debtKind(kind);
    NumberSource s = NumberSource::inSeries(k.series, k.table);
    const QString table = k.table;
    const QString module = k.module;
    // The function keeps a pointer to this store and may be called later, so a source must not
    // outlive the store it came from. Table and module are copied into it. Only numbers of the
    // kind's own module count as held.
    s.holds = [this, table, module](const QString& number) {
        return toInteger(
                   m_conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE apprecord = ? AND docno = ?").arg(table),
                                 {module, number.trimmed()})) > 0;
    };
    return s;
}

std::optional<DebtDocument> DebtDocumentStore::load(DebtKind kind, const DebtDocumentKey& key) {
    // An empty key belongs to a document not yet saved, so there is nothing to read.
    if (key.isEmpty()) return std::nullopt;
    return read(kind, key, false);
}

std::optional<DebtDocument> DebtDocumentStore::lockStored(DebtKind kind, const DebtDocumentKey& key) {
    // Same read with the engine's row lock added. The lock serves its purpose only when the caller
    // writes within the same transaction.
    return read(kind, key, true);
}

std::optional<DebtDocument> DebtDocumentStore::read(DebtKind kind, const DebtDocumentKey& key, bool lock) {
    const HeaderRead& h = headerRead(kind);
    std::optional<DebtDocument> found;
    readStoredRows(m_conn, lock ? h.load + m_conn.dialect().lockRowsClause() : h.load, keyValues(debtKind(kind), key),
                   h.kinds, [&](const auto& row) {
                       // Keeps the first row if the read should hand over more than one; with no
                       // row the result stays empty, which callers must test.
                       if (!found) found = fromRow(kind, row);
                   });
    return found;
}

std::optional<postings::StagedVoucher> DebtDocumentStore::stagedVoucher(const DebtDocument& doc) {
    return stagedVoucherOf(m_conn, doc.postingSource());
}

// A settled, posted or locked-period document is frozen; asked on the locked row, in one
// look-up that locks the journal's copies of its voucher.
void DebtDocumentStore::refuseFrozen(const DebtDocument& stored, bool deleting) {
    // For a row of another module only the use by other documents is asked. Locked period and
    // posting are left out, and the missing module message is the caller's to give, as remove()
    // does before it comes here.
    const bool own = stored.apprecord.compare(stored.row().module, Qt::CaseInsensitive) == 0;
    rules::LookUps ask;
    // A blank number names no debt, so no question is added for it.
    const int used = stored.docno.trimmed().isEmpty() ? -1 : ask.add(usedPart(stored));
    int locked = -1;
    int posted = -1;
    if (own) {
        if (stored.docdate.isValid()) locked = ask.add(rules::lockedPeriodPart(stored.docdate));
        posted = askSourceVoucherPosted(m_conn, ask, stored.postingSource());
    }
    ask.run(m_conn);
    if (ask.asked(used) && ask.count(used) > 0) throw DocumentFault::header(debtDocumentUsedMessage(stored.docno));
    if (!own) return;  // told by the checks
    if (ask.asked(locked) && ask.count(locked) > 0) throw DocumentFault::header(kLockedPeriod, QString(), true);
    // Read without asked(): the question was added for every row that gets this far.
    if (ask.count(posted) > 0) throw DocumentFault::header(deleting ? kPostedDelete : kPostedEdit);
}

std::optional<postings::StagedVoucher> DebtDocumentStore::voucherDraft(
    const DebtDocument& doc, const std::optional<postings::StagedVoucher>& typed) {
    // No draft means that no voucher is staged at all, and the later voucher checks are skipped
    // with it.
    if (!doc.ledger.post) return std::nullopt;
    postings::StagedVoucher v;
    if (typed) {
        // A voucher typed or kept by hand is taken whole; the pattern is not asked, and the fixed
        // description below does not touch it.
        v = *typed;
    } else if (const std::optional<postings::ProposedVoucher> p = [&] {
                   postings::PatternProposer proposer(m_conn);
                   return proposedVoucher(proposer, doc);
               }()) {
        v.book = p->bookid;
        v.branchid = p->branchid;
        v.lines = p->lines;
        // As the ledger page shows it: the document's description, the pattern's (without a
        // person's name) for none.
        v.description =
            doc.description.trimmed().isEmpty() ? postings::withPersonName(p->description, QString()) : doc.description;
        if (doc.ledger.fixDescription) v.description = doc.ledger.description;  // locked on the page
    }
    v.book = v.book.trimmed();
    v.branchid = v.branchid.trimmed();
    return v;
}

postings::StagedVoucher DebtDocumentStore::checkedDebtVoucher(postings::StagedVoucher v, const DebtDocument& doc,
                                                              bool bookOnFile, bool branchOnFile) {
    // Number and date come from the document, whatever the voucher brought along, so the two
    // cannot drift apart. Only an empty description is filled in; one already there is kept.
    v.docno = doc.docno.trimmed();
    v.docdate = storedDate(doc.docdate);
    if (v.description.trimmed().isEmpty()) v.description = doc.description.trimmed();
    VoucherCheck check;
    check.rules = doc.row().ledger;
    // A document of an amount that posts states it.
    return checkedVoucher(m_conn, v, check, !doc.voucherAmounts().grandTotal.isZero(), {bookOnFile, branchOnFile});
}

// The debt document's save: every look-up of its refusals and checks asked in one statement
// on the number typed (a number the series gives is looked up once it is taken).
class DebtDocumentStore::Saving : public DocumentSave {
public:
    // Document and stored key are held by reference and must live until the save is done, which
    // save() ensures by running it in the same expression. The proposal is copied.
    Saving(DebtDocumentStore& store, const DebtDocument& doc, const DebtDocumentKey& storedKey, const QString& proposed)
        : DocumentSave(store.m_conn, "a debt document is saved", storedKey.docno),
          m_store(store),
          m_doc(doc),
          m_row(doc.row()),
          m_storedKey(storedKey),
          m_proposed(proposed),
          m_voucher(typedVoucher(doc.ledger)),
          m_typed(doc.docno.trimmed()),
          m_source(store.numberSource(doc.kind)) {}

private:
    // Where each answer stands in the one look-up.
    struct Asked {
        int used = -1;
        int storedLocked = -1;
        int posted = -1;
        int bookOnFile = -1;
        int branchOnFile = -1;
        int voucherUsed = -1;
        int sourceRows = -1;
        DebtCheckParts checks;
    };

    void takeNumber() override;
    QStringList claims() override;
    void lockStored() override;
    std::optional<postings::PostingSource> stagedSource() const override { return m_doc.postingSource(); }
    void check() override;
    void checkNumbered() override;
    void writeRow() override;
    void writePostings() override;
    QString writtenKey(const QString& column) const override {
        // The tax number may have changed together with the document number, so the answer comes
        // from the document being written and not from the form.
        return column == QLatin1String("taxno") ? m_w.taxno.trimmed() : DocumentSave::writtenKey(column);
    }
    void prepare();
    // A number that followed the proposal follows the number taken.
    QString followed(const QString& number) const;
    void askChecks();
    void refuseStored();
    // False both when the question was not added and when nothing was found. Where the two differ,
    // as in writePostings(), asked() and count() are tested apart.
    bool answered(int part) const { return m_ask.asked(part) && m_ask.count(part) > 0; }

    DebtDocumentStore& m_store;
    const DebtDocument& m_doc;
    const DebtKindRow& m_row;
    const DebtDocumentKey& m_storedKey;
    const QString m_proposed;
    // The ledger entry when it was typed or is kept by hand; none: the pattern's proposal.
    const std::optional<postings::StagedVoucher> m_voucher;
    const QString m_typed;
    NumberSource m_source;
    // Empty for a new document; the later steps use this to tell a new document from a changed
    // one.
    std::optional<DebtDocument> m_was;  // the stored row, locked
    QString m_storedNumber;
    bool m_ownNumber = false;
    // The document as it will be written, filled by prepare(). From then on checks and writes read
    // this one, since m_doc still has the form's numbers and amounts.
    DebtDocument m_w;
    // The voucher before its checks; m_staged is the checked one that gets written. Both stay
    // empty when the document does not post.
    std::optional<postings::StagedVoucher> m_draft;
    std::optional<postings::StagedVoucher> m_staged;
    // Answers outlive check(): checkNumbered() and writePostings() read them too, which saves
    // asking again.
    rules::LookUps m_ask;
    Asked m_at;
};

void DebtDocumentStore::Saving::lockStored() {
    // Read under lock, so version and content compared here are still those in the table when the
    // header is written.
    m_was = m_store.lockStored(m_doc.kind, m_storedKey);
    if (!m_was) throw storedDocumentMissing(m_storedKey.docno);
    // Another workstation's save since this one read it is not overwritten.
    if (const auto f = changedSinceShown(m_conn, m_was->docno, m_doc.version, QVariant(m_was->version.value_or(0)),
                                         QVariant(m_was->emprec)))
        throw *f;
}

void DebtDocumentStore::Saving::check() {
    // Must come first, as the questions are put together from the numbers, amounts and voucher
    // draft it leaves.
    prepare();
    askChecks();
    // That the stored document is frozen is told before faults in the new content, which the user
    // could correct in vain.
    refuseStored();
    const bool fromSeries = m_isNew && m_taken.fromSource;
    const DebtDocumentKey checkedKey = m_was ? m_was->key() : DebtDocumentKey();
    if (const std::optional<DocumentFault> f = debtDocumentFault(m_w, checkedKey, fromSeries, m_ask, m_at.checks))
        throw *f;
    // Last, because it may send a query of its own, and because its message assumes a reference
    // already known to exist.
    if (const std::optional<DocumentFault> f = decreaseFault(m_conn, m_w)) throw *f;
}

void DebtDocumentStore::Saving::prepare() {
    m_w = m_doc;
    if (m_was) {
        // The module and kind are the stored row's, never what the form says.
        m_w.apprecord = m_was->apprecord;
        m_w.doctype = m_was->doctype;
    } else {
        m_w.apprecord = m_row.module;
        m_w.doctype = m_row.isCreation() ? QString() : m_row.kindCode;
    }
    // A creation document raises or lowers the debt as chosen; an adjustment as its kind.
    if (!m_row.isCreation())
        m_w.effect = m_row.sign;
    else
        m_w.effect = m_doc.lowers() ? QStringLiteral("-") : QStringLiteral("+");
    // The amounts are computed from the document's terms, never taken as the form gives
    // them; values the table cannot hold, typed or computed, never reach the engine.
    if (std::optional<DocumentFault> f = withComputedAmounts(m_w)) throw *f;
    m_storedNumber = m_was ? m_was->docno : QString();
    // From here on the document carries the number really taken. The two followed numbers and the
    // draft depend on it and come after.
    m_w.docno = m_taken.number.trimmed();
    m_w.taxno = followed(m_w.taxno);
    m_w.sendno = followed(m_w.sendno);
    m_draft = m_store.voucherDraft(m_w, m_voucher);
}

void DebtDocumentStore::Saving::askChecks() {
    const DebtKindRow& k = m_row;
    rules::LookUps& ask = m_ask;
    // Bills and settlements name an existing document by its stored identity, so that is asked
    // even when the form has changed number or person. A new one is asked by the number it is
    // about to take.
    const DebtDocument& usedDocument = m_was ? *m_was : m_w;
    m_at.used = usedDocument.docno.trimmed().isEmpty() ? -1 : ask.add(usedPart(usedDocument));
    // A row of another module is refused by debtDocumentFault() in any case, so its period and
    // posting are not asked.
    if (m_was && m_was->apprecord.compare(k.module, Qt::CaseInsensitive) == 0) {
        if (m_was->docdate.isValid()) m_at.storedLocked = ask.add(rules::lockedPeriodPart(m_was->docdate));
        m_at.posted = askSourceVoucherPosted(m_conn, ask, m_was->postingSource());
    }
    m_at.checks = askDebtChecks(ask, m_w, m_was ? m_was->key() : DebtDocumentKey());
    // A blank book or branch is not looked up; checkNumbered() then passes it on as not on file.
    if (m_draft && !m_draft->book.isEmpty())
        m_at.bookOnFile = ask.add(rules::codeOnFilePart(CodeKind::Book, m_draft->book));
    if (m_draft && !m_draft->branchid.isEmpty())
        m_at.branchOnFile = ask.add(rules::codeOnFilePart(CodeKind::Branch, m_draft->branchid));
    const postings::PostingSource numberedSource = m_w.postingSource();
    // Asked only when the voucher gets a number it did not have. The old number goes along, so
    // that the document's own voucher does not count as another use.
    if (m_draft && !m_w.docno.isEmpty() && (m_isNew || m_w.docno != m_storedNumber))
        m_at.voucherUsed =
            ask.add(rules::voucherNumberUsedPart(m_draft->book, m_w.docno, numberedSource, m_storedNumber));
    // Only a new document can have nothing to replace; writePostings() reads this answer.
    if (m_isNew && !m_w.docno.isEmpty()) m_at.sourceRows = ask.add(rules::taxOrVoucherRowsPart(numberedSource));
    ask.run(m_conn);
}

// A document another one uses, in a locked period or posted is not changed.
void DebtDocumentStore::Saving::refuseStored() {
    if (!m_was) {
        // A new number that a bill or settlement line already names would tie that line to the
        // wrong debt.
        if (answered(m_at.used)) throw DocumentFault::header(debtDocumentUsedMessage(m_doc.docno));
        return;
    }
    if (answered(m_at.used)) throw DocumentFault::header(debtDocumentUsedMessage(m_was->docno));
    // Leaves before the posted answer is read, since that question was not added for such a row.
    if (m_was->apprecord.compare(m_row.module, Qt::CaseInsensitive) != 0) return;
    if (answered(m_at.storedLocked)) throw DocumentFault::header(kLockedPeriod, QString(), true);
    if (m_ask.count(m_at.posted) > 0) throw DocumentFault::header(kPostedEdit);
}

void DebtDocumentStore::Saving::takeNumber() {
    // A number whose letter case changed is the document's own.
    m_ownNumber = !m_isNew && m_typed.compare(m_stored, Qt::CaseInsensitive) == 0;
    m_taken = m_ownNumber ? TakenNumber{m_typed, false}
                          : DocumentNumbering(m_conn).take(m_source, m_isNew, m_doc.docno, m_proposed, m_stored);
}

QString DebtDocumentStore::Saving::followed(const QString& number) const {
    const QString taken = m_taken.number.trimmed();
    // With the setting on, a proposal of A5 and A6 taken in the end, a number A5 becomes A6, while
    // a typed X9 stays. If the proposal itself was taken, nothing changes.
    return followsProposal(number, m_proposed) && taken != m_proposed.trimmed() ? taken : number;
}

// The tax invoice and the voucher number the save will write.
QStringList DebtDocumentStore::Saving::claims() {
    const DebtKindRow& k = m_row;
    QStringList names;
    // Worked out from the form's document and the number taken, so this step needs takeNumber()
    // before it but not prepare().
    const QString taxno = followed(m_doc.taxno).trimmed();
    if (!taxno.isEmpty()) names << rules::taxInvoiceClaims({{taxno, m_doc.personid.trimmed()}}, k.statusTax());
    if (m_doc.ledger.post) names << rules::voucherNumberClaim(m_taken.number.trimmed());
    return names;
}

void DebtDocumentStore::Saving::checkNumbered() {
    if (!m_draft) return;
    // The staged voucher is set before the early return below, as it is written even when the
    // number stays the same.
    m_staged = m_store.checkedDebtVoucher(*m_draft, m_w, answered(m_at.bookOnFile), answered(m_at.branchOnFile));
    if (!m_isNew && m_w.docno == m_storedNumber) return;
    // The earlier answer holds only for the book it was asked with. If the checked voucher has
    // another book, or no question was added, the uses are counted again.
    const qint64 usedInBook =
        m_ask.asked(m_at.voucherUsed) && m_staged->book == m_draft->book
            ? m_ask.count(m_at.voucherUsed)
            : rules::voucherNumberUses(m_conn, m_staged->book, m_w.docno, m_w.postingSource(), m_storedNumber);
    if (usedInBook > 0)
        throw DocumentFault::header(rules::voucherNumberUsedMessage(m_w.docno), QStringLiteral("docno"));
}

// The header in place: the columns the store does not keep (voucherid) stay. Whether the debt
// is still open is written with it, from what its person's lines naming it paid.
void DebtDocumentStore::Saving::writeRow() {
    const DebtKindRow& k = m_row;
    const QStringList columns = bodyColumns(k);
    QVariantList values = bodyValues(m_w);
    const DebtDocumentKey written = m_w.key();
    // What the document does to the debt is the amount after discount plus VAT, below zero for a
    // decrease: 100.00 and 7.00 with a minus give -107.00. Withholding is not taken off.
    const Decimal total = m_w.afterDiscount + m_w.amountVat;
    const KeptOpenDebts::Flag open =
        KeptOpenDebts::flagOf(m_conn.dialect(), k.side,
                              {k.isCreation() ? DebtClass::Creation : DebtClass::Adjustment, written.apprecord,
                               k.isCreation() ? QString() : written.doctype, written.docno},
                              m_w.taxno, m_w.personid, m_w.effect.trimmed() == QLatin1String("-") ? -total : total);
    if (m_isNew) {
        QStringList all = k.keyColumns() + columns;
        QStringList marks(all.size(), QStringLiteral("?"));
        all << QStringLiteral("isopen");
        marks << open.sql;
        addVersionColumn(m_conn, all, marks);
        // Values follow the placeholders: key, body, then those of the open flag. The version
        // column is added without a value to bind.
        QVariantList row = keyValues(k, written) + values + open.values;
        m_conn.ExecuteReused(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(k.table, all.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                             row);
    } else {
        // The new number is set while the row is found by its stored key, which is how a document
        // is renumbered in place. Module and kind are not set, as prepare() took them from this
        // very row.
        updateStoredHeader(m_conn,
                           QStringLiteral("UPDATE %1 SET docno = ?, %2 = ?, isopen = %3, %4 WHERE %5")
                               .arg(k.table, columns.join(QStringLiteral(" = ?, ")), open.sql,
                                    nextVersionAssignment(m_conn), keyCondition(k)),
                           QVariantList{m_w.docno} + values + open.values + keyValues(k, m_was->key()), m_stored);
    }
}

void DebtDocumentStore::Saving::writePostings() {
    DeclaredPostings p;
    p.source = m_w.postingSource();
    QVector<postings::TaxRow> tax;
    if (const std::optional<postings::TaxRow> t = m_w.taxRow()) tax << *t;
    // Set even when empty, so that a document which no longer has a tax row states that it has
    // none.
    p.taxRows.set(tax);
    p.stagedVoucher.set(m_staged);
    if (m_staged) p.source.book = m_staged->book;
    // A new document whose source holds no rows has none to replace.
    if (m_ask.asked(m_at.sourceRows) && m_ask.count(m_at.sourceRows) == 0) p.earlier = postings::Earlier::None;
    std::optional<postings::PostingSource> before;
    // Names the postings under the stored number, which differs from the new one when the document
    // was renumbered.
    if (!m_isNew) before = m_w.postingSource().withDocno(m_storedNumber);
    writeDeclaredPostings(m_conn, p, before);
}

TakenNumber DebtDocumentStore::save(const DebtDocument& doc, const DebtDocumentKey& storedKey,
                                    const QString& proposed) {
    // The object lives for this one call; its fields hold one save's state and are not meant for a
    // second.
    return Saving(*this, doc, storedKey, proposed).run();
}

void DebtDocumentStore::remove(DebtKind kind, const DebtDocumentKey& key, std::optional<qint64> shown) {
    const DebtKindRow& k = debtKind(kind);
    // Shared by the three steps below through references: lockStored fills it, and check and
    // remove read it without testing, so they must run after it.
    std::optional<DebtDocument> stored;
    DocumentDelete steps;
    steps.number = key.docno;
    steps.shown = shown;
    steps.staged = postings::PostingSource{k.module, k.kindCode, key.docno.trimmed(), QString()};
    steps.lockStored = [&] {
        stored = lockStored(kind, key);
        return storedVersionOf(stored);
    };
    steps.check = [&] {
        // Needed before refuseFrozen(), which returns without a fault for an unused row of another
        // module. The kind is compared here as well, which that function does not do.
        if (stored->apprecord.compare(k.module, Qt::CaseInsensitive) != 0 ||
            (!k.isCreation() && stored->doctype.compare(k.kindCode, Qt::CaseInsensitive) != 0))
            throw DocumentFault::header(QStringLiteral("ไม่อนุญาติให้ลบเอกสารที่ปลายทาง \r\nถ้าต้องการลบให้ลบที่ ") +
                                        stored->apprecord);
        refuseFrozen(*stored, true);
    };
    // The postings and the header in one statement where the engine allows.
    steps.remove = [&] {
        DeclaredPostings p;
        // From here the locked row is used and not the key given, so postings and header are
        // removed under the number as stored.
        p.source = stored->postingSource();
        p.taxRows.set({});
        p.stagedVoucher.set(std::nullopt);
        removeDeclaredPostings(
            m_conn, p,
            {{QStringLiteral("header"), QStringLiteral("DELETE FROM %1 WHERE %2").arg(k.table, keyCondition(k)),
              keyValues(k, stored->key())}});
    };
    steps.run(m_conn, "a debt document is deleted");
}

QVector<DebtPattern> debtPatterns(Connection& conn, DebtKind kind) {
    // The kind's table row bounds its patterns by first and last number, both included.
    const DebtKindRow& k = debtKind(kind);
    QVector<DebtPattern> out;
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT patternid, patternname FROM tb_gl_pattern_voucher WHERE patternid >= ? "
                                  "AND patternid <= ? ORDER BY patternid"),
                   {k.firstPattern, k.lastPattern});
    while (nextRow(q)) out << DebtPattern{textFromDb(q.value(0)).trimmed(), textFromDb(q.value(1)).trimmed()};
    return out;
}
