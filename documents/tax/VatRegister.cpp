/*
 * Keeps the register of tax invoices in tb_vat_doctax, where sales and purchase rows share one
 * table and are told apart by statustax. A form works out amounts with vatAmounts(), asks
 * firstVatFault() for the first broken rule and then saves through the store, which compares the
 * locked row with the one shown and asks the amounts and the duplicate number again. The second
 * half moves purchase rows to another filing month, chosen by criteria or by ticked keys, with a
 * preview that runs the same checks as the change. Rows owned by another module can be refiled
 * here, but are neither edited nor deleted.
 */
#include "documents/tax/VatRegister.h"

#include "core/SvError.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/RowInserts.h"
#include "documents/DocumentLines.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentTotals.h"
#include "rules/DocumentRules.h"

#include <QHash>
#include <QSqlQuery>

#include <functional>
#include <optional>

namespace {

// Shared by the error vatAmounts() throws and the rule on the rate.
const QString kNegativeRate = QString::fromUtf8("อัตราภาษีต้องไม่ติดลบ โปรดระบุใหม่..");

// One list serves reading, inserting and updating. It is split at a comma followed by one blank,
// so a new column must keep that spacing, or its name would not be found again. valuesOf() must
// give its values in this same order.
const QString kColumns = QStringLiteral(
    "apprecord, taxno, taxdate, docno_ref, effact_tax, personid, description, product_type, vattype, taxmonth, "
    "taxyear, vatrate, amount, vat, totalamount, statustax, emprec");

// The two sides differ in texts, view, person file and two rules. A purchase number need only be
// unique for its supplier, a sales number across the whole side; only sales dates are compared
// with the accounting periods.
VatRegisterKind makeKind(Side side) {
    const bool sale = side == Side::Sales;
    VatRegisterKind k;
    k.side = side;
    k.windowName = sale ? u8("frm_Vat_Sale") : u8("frm_Vat_Purchase");
    k.title = sale ? u8("ภาษีขาย") : u8("ภาษีซื้อ");
    k.table = u8("tb_vat_doctax");
    k.filter = {u8("statustax"), statusTaxCode(side)};
    k.rightsKey = sale ? u8("802_S1") : u8("801_S1");
    k.person = sale ? CodeKind::Customer : CodeKind::Supplier;
    k.personCaption = sale ? u8("รหัสลูกค้า") : u8("รหัสเจ้าหนี้");
    k.addressCaption = sale ? u8("ที่อยู่ลูกค้า") : u8("ที่อยู่เจ้าหนี้");
    k.noPersonMessage = u8("ไม่มีการบันทึก ") + k.personCaption;
    // The %1 stays in the text here and is filled with the code typed when the rule is broken.
    k.unknownPersonMessage = u8("ไม่พบ ") + k.personCaption + u8(" [%1]");
    k.duplicatesPerPerson = !sale;
    k.checksPeriods = sale;
    k.findView = sale ? u8("v_vat_sdoctax_sal") : u8("v_vat_sdoctax_pur");
    // Built from findView, which has to be set before this.
    k.search.sql =
        u8("select taxno,taxdate,docno_ref,personid,personname,description,amount,vat,total,apprecord from ") +
        k.findView + QLatin1Char(' ');
    k.search.field = u8("taxno,personid");
    k.search.captions =
        u8("เลขที่ใบกำกับ,วันที่ใบกำกับ,เลขที่เอกสาร,รหัสบุคคล,ชื่อบุคคล,อธิบาย,จำนวนเงิน,ภาษีมูลค่าเพิ่ม,"
           "ยอดรวมทั้งสิ้น,Link|taxno,taxdate,docno_ref,personid,personname,description,amount,vat,total,"
           "Link");
    k.search.title = sale ? 100 : 99;
    k.search.column = 0;
    return k;
}

// The values to bind, one for each name of kColumns and in that order. Any effect other than "+"
// is stored as "-", the way vatInvoiceFromFields() reads it. A month of 0 means no filing month
// and is stored as NULL; the filing queries turn it back to 0 with COALESCE.
QVariantList valuesOf(const VatInvoice& v) {
    return {v.apprecord.trimmed(),
            v.taxno.trimmed(),
            storedDate(v.taxdate),
            v.docnoRef.trimmed(),
            v.effect == QStringLiteral("+") ? QStringLiteral("+") : QStringLiteral("-"),
            v.personid.trimmed(),
            v.description.trimmed(),
            v.productType,
            v.vatType,
            v.taxMonth == 0 ? QVariant() : QVariant(v.taxMonth),
            v.taxYear,
            QVariant::fromValue(v.vatRate),
            QVariant::fromValue(v.amount),
            QVariant::fromValue(v.vat),
            QVariant::fromValue(v.total),
            v.statusTax(),
            v.emprec};
}

// Finds a field by its place in kColumns, so the query must select exactly that list from its
// first column on.
VatInvoice invoiceFrom(QSqlQuery& q) {
    static const QStringList names = kColumns.split(QStringLiteral(", "));
    return vatInvoiceFromFields([&](const QString& name) { return q.value(int(names.indexOf(name))); });
}

// The first value of the row (valuesOf()) the table cannot hold, naming its field.
std::optional<DocumentFault> unstorableRow(const QVariantList& values) {
    static const QStringList names = kColumns.split(QStringLiteral(", "));
    // Names and values are paired by position only.
    QHash<QString, QVariant> row;
    for (qsizetype i = 0; i < names.size(); ++i) row.insert(names[i], values.value(i));
    // A tax row has no lines, hence the empty line descriptor and lines.
    return unstorableValue(QStringLiteral("tb_vat_doctax"), row, QString(), LineDescriptor{}, {}, QString());
}

// The three placeholders take keyValues() in its order. The condition stands last in the
// statements using it, so the key's values are appended after any others.
const QString kKeyWhere = QStringLiteral("taxno = ? AND personid = ? AND statustax = ?");
QVariantList keyValues(const VatKey& k) { return {k.taxno, k.personid, k.statustax}; }

}  // namespace

// Takes the row through a lookup by column name, so it depends neither on a query nor on the order
// of its columns.
VatInvoice vatInvoiceFromFields(const std::function<QVariant(const QString&)>& field) {
    VatInvoice v;
    v.apprecord = textFromDb(field(QStringLiteral("apprecord")));
    v.taxno = textFromDb(field(QStringLiteral("taxno")));
    const QDate d = dateFromDb(field(QStringLiteral("taxdate")));
    v.taxdate = d == cKeelwork::EmptyDate() ? QDate() : d;
    v.docnoRef = textFromDb(field(QStringLiteral("docno_ref")));
    // Blank or unknown text reads as "-", the value a save would write for it.
    v.effect = textFromDb(field(QStringLiteral("effact_tax"))) == QStringLiteral("+") ? QStringLiteral("+")
                                                                                      : QStringLiteral("-");
    v.personid = textFromDb(field(QStringLiteral("personid")));
    v.description = textFromDb(field(QStringLiteral("description")));
    v.productType = int(toInteger(field(QStringLiteral("product_type"))));
    v.vatType = int(toInteger(field(QStringLiteral("vattype"))));
    v.taxMonth = int(toInteger(field(QStringLiteral("taxmonth"))));
    v.taxYear = int(toInteger(field(QStringLiteral("taxyear"))));
    v.vatRate = decimalFromDb(field(QStringLiteral("vatrate")));
    v.amount = decimalFromDb(field(QStringLiteral("amount")));
    v.vat = decimalFromDb(field(QStringLiteral("vat")));
    v.total = decimalFromDb(field(QStringLiteral("totalamount")));
    v.side = sideOfStatusTax(textFromDb(field(QStringLiteral("statustax"))));
    v.emprec = textFromDb(field(QStringLiteral("emprec")));
    return v;
}

QStringList vatColumns() { return kColumns.split(QStringLiteral(", ")); }

// A blank code answers empty without a query. The view's name cannot be bound as a parameter and
// is one of two fixed texts; the code is bound.
QString vatPersonAddress(Connection& conn, Side side, const QString& code) {
    if (code.trimmed().isEmpty()) return QString();
    const QString view = side == Side::Sales ? u8("v_ar_rep_arperson") : u8("v_ap_rep_apperson");
    return textFromDb(
        conn.Scalar(QStringLiteral("SELECT Address FROM %1 WHERE personid = ?").arg(view), {code.trimmed()}));
}

// Trimmed, so that blanks typed around a number or code do not make another key.
VatKey VatInvoice::key() const { return {taxno.trimmed(), personid.trimmed(), statusTax()}; }

// Stands in for a version number, which the register's rows do not have: a save or delete goes
// ahead only if the locked row still equals the one shown. The side is compared through the key.
// Who saved the row (emprec) is left out, so a row saved again by someone else with the same
// values counts as unchanged. A field added to the register belongs here too, or changes to it
// from another workstation would go unnoticed.
bool VatInvoice::sameStored(const VatInvoice& o) const {
    return apprecord.trimmed() == o.apprecord.trimmed() && key() == o.key() && taxdate == o.taxdate &&
           docnoRef.trimmed() == o.docnoRef.trimmed() && effect == o.effect &&
           description.trimmed() == o.description.trimmed() && productType == o.productType && vatType == o.vatType &&
           taxMonth == o.taxMonth && taxYear == o.taxYear && vatRate == o.vatRate && amount == o.amount &&
           vat == o.vat && total == o.total;
}

// Each side's row is built once and lives as long as the program, so callers may keep the
// reference.
const VatRegisterKind& vatRegisterKind(Side side) {
    static const VatRegisterKind sale = makeKind(Side::Sales);
    static const VatRegisterKind purchase = makeKind(Side::Purchase);
    return side == Side::Sales ? sale : purchase;
}

// ---- amounts ----------------------------------------------------------------------------

VatAmounts vatAmounts(Decimal typed, Decimal rate, int mode) {
    // A negative rate is an error of the call, thrown before the mode is looked at.
    if (rate.isNegative()) throw SvError(SvError::InvalidCall, kNegativeRate);
    // A mode outside 0 to 2 carries no VAT: 100 typed gives amount 100, VAT 0 and total 100. It
    // also keeps the cast to VatMode below within the modes.
    if (mode < 0 || mode > 2) return {typed, Decimal(), typed};
    // The amount is passed off as a document with one line of quantity 1, so that the register
    // splits and rounds VAT by the same code as the documents do.
    TotalsLine line;
    line.quantity = Decimal(1);
    line.price = typed;
    line.amount = typed;
    TotalsTerms terms;
    terms.vat = VatMode(mode);
    terms.vatRate = rate;
    const DocumentTotals t = computeTotals(QVector<TotalsLine>{line}, terms);
    return {t.afterDiscount, t.vat, t.grandTotal};
}

// The way back from a stored row to the amount typed. With amount 100, VAT 7 and total 107, a
// vatType of 1 gives 107, because there the VAT was inside the figure typed; the other types give
// 100.
Decimal typedAmountOf(const VatInvoice& invoice) { return invoice.vatType == 1 ? invoice.total : invoice.amount; }

// ---- rules ------------------------------------------------------------------------------

QString vatOwnerEditMessage(const QString& owner) {
    return u8("ไม่อนุญาติให้แก้ไขเอกสารที่ปลายทาง \r\nถ้าต้องการแก้ไขให้แก้ไขที่ ") + owner;
}
QString vatOwnerDeleteMessage(const QString& owner) {
    return u8("ไม่อนุญาติให้ลบเอกสารที่ปลายทาง \r\nถ้าต้องการลบให้ลบที่ ") + owner;
}
QString vatDuplicateMessage(const QString& taxno) {
    return u8("เลขที่ใบกำกับ ") + taxno + u8(" ซ้ำกับเลขที่ใบกำกับที่มีอยู่แล้ว โปรดระบุใหม่..");
}
QString vatChangedMessage(ShownAct act) {
    // A changed row and a deleted one get the same text; only its end follows the act.
    return u8("รายการนี้ถูกแก้ไขหรือลบจากเครื่องอื่นหลังจากที่เปิดขึ้นมาแล้ว\r\nโปรดเรียกข้อมูลใหม่อีกครั้ง ") +
           (act == ShownAct::Delete ? u8("ก่อนลบ..") : u8("ก่อนบันทึกการแก้ไข.."));
}

namespace {

// Whether another row holds the number (for the person on the purchase side), the row
// itself left out by its stored key; the number trimmed, the key columns comparing
// case-blind on both engines, so the key's index finds it.
bool duplicateIn(Connection& conn, const VatInvoice& v, const std::optional<VatKey>& except) {
    QString sql = QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE taxno = ? AND statustax = ?");
    QVariantList values{v.taxno.trimmed(), v.statusTax()};
    // Two suppliers may both have an invoice A1. On the sales side a second A1 is a duplicate
    // whoever the customer is.
    if (vatRegisterKind(v.side).duplicatesPerPerson) {
        sql += QStringLiteral(" AND personid = ?");
        values << v.personid.trimmed();
    }
    // Without this a row saved again under its own number would find itself. The whole key is
    // excluded, not the number alone, so another person's row with the same number still counts.
    // The values are added in the order of the placeholders.
    if (except) {
        sql += QStringLiteral(" AND NOT (taxno = ? AND personid = ? AND statustax = ?)");
        values << keyValues(*except);
    }
    return toInteger(conn.Scalar(sql, values)) > 0;
}

// The grand total is the amount and its VAT, as the form shows it.
std::optional<QString> totalFault(const VatInvoice& v) {
    // Compared exactly, with no allowance for rounding: 100 and 7 need 107, and 107.01 is refused.
    if (v.total == v.amount + v.vat) return std::nullopt;
    return u8("ยอดรวมทั้งสิ้น ไม่เท่ากับ ยอดเงิน รวม ภาษีมูลค่าเพิ่ม โปรดตรวจสอบอีกครั้ง..");
}

// The amount is never below 0.
std::optional<QString> amountFault(const VatInvoice& v) {
    // Zero is allowed.
    if (!v.amount.isNegative()) return std::nullopt;
    return u8("จำนวนเงิน ต้องไม่ติดลบ โปรดระบุใหม่..");
}

// One rule: `broken` answers the message when the rule is broken and nothing when it holds.
// `field` names the input at fault, empty when the row as a whole is refused. `warning` is passed
// on with the fault.
struct VatRule {
    QString field;
    std::function<std::optional<QString>(Connection&, const VatInvoice&, const VatCheckContext&)> broken;
    bool warning = false;
};

// The order is the order of reporting, since the first broken rule is the one shown. Presence is
// asked before lookup, and the duplicate query comes last, after the checks that need only the
// row. The list is shared by all calls, so the rules capture nothing and get connection, invoice
// and context as arguments.
const QVector<VatRule>& vatRules() {
    static const QVector<VatRule> rules{
        {QString(),
         [](Connection&, const VatInvoice&, const VatCheckContext& c) -> std::optional<QString> {
             // A row that came from another module is edited there, so this is asked before any
             // field.
             if (c.shownSource.trimmed() != kVatSource) return vatOwnerEditMessage(c.shownSource);
             return std::nullopt;
         }},
        {QStringLiteral("taxdate"),
         [](Connection&, const VatInvoice& v, const VatCheckContext&) -> std::optional<QString> {
             // An empty answer means the date is in range.
             const QString late = gobjKeelwork().DateOutOfRange(u8("วันที่ใบกำกับ"), v.taxdate);
             if (!late.isEmpty()) return late;
             return std::nullopt;
         }},
        {QStringLiteral("taxdate"),
         [](Connection& conn, const VatInvoice& v, const VatCheckContext& c) -> std::optional<QString> {
             // For purchases the test stops at the first half and the periods are not queried. The
             // message quotes the date as the context gives it, and the fault goes out as a
             // warning.
             if (!vatRegisterKind(v.side).checksPeriods || !rules::outsideAccountingPeriods(conn, v.taxdate))
                 return std::nullopt;
             return rules::outsidePeriodsMessage(c.dateText);
         },
         true},
        {QStringLiteral("taxno"),
         [](Connection&, const VatInvoice& v, const VatCheckContext&) -> std::optional<QString> {
             if (v.taxno.trimmed().isEmpty()) return u8("ไม่มีการบันทึก เลขที่ใบกำกับ");
             return std::nullopt;
         }},
        {QStringLiteral("personid"),
         [](Connection&, const VatInvoice& v, const VatCheckContext&) -> std::optional<QString> {
             if (v.personid.trimmed().isEmpty()) return vatRegisterKind(v.side).noPersonMessage;
             return std::nullopt;
         }},
        {QStringLiteral("personid"),
         [](Connection& conn, const VatInvoice& v, const VatCheckContext&) -> std::optional<QString> {
             const VatRegisterKind& k = vatRegisterKind(v.side);
             // Looks in the customer or the supplier file, by side. The rule before it has already
             // caught a blank code.
             if (rules::codeOnFile(conn, k.person, v.personid.trimmed())) return std::nullopt;
             return k.unknownPersonMessage.arg(v.personid);
         }},
        {QStringLiteral("taxmonth"),
         [](Connection&, const VatInvoice& v, const VatCheckContext&) -> std::optional<QString> {
             // 0 passes: the invoice has no filing month yet. Only numbers below 0 or above 12 are
             // refused.
             if (v.taxMonth < 0 || v.taxMonth > 12) return rules::taxMonthMessage(v.taxMonth);
             return std::nullopt;
         }},
        {QStringLiteral("taxyear"),
         [](Connection&, const VatInvoice& v, const VatCheckContext&) -> std::optional<QString> {
             // The year has no value for "none", so 0 is refused here, unlike the month.
             if (v.taxYear < 1900) return u8("ไม่มีการบันทึก ปีภาษี..");
             return std::nullopt;
         }},
        {QStringLiteral("vatrate"),
         [](Connection&, const VatInvoice& v, const VatCheckContext&) -> std::optional<QString> {
             if (v.vatRate.isNegative()) return kNegativeRate;
             return std::nullopt;
         }},
        {QStringLiteral("amount"),
         [](Connection&, const VatInvoice& v, const VatCheckContext&) { return amountFault(v); }},
        {QStringLiteral("total"),
         [](Connection&, const VatInvoice& v, const VatCheckContext&) { return totalFault(v); }},
        {QStringLiteral("taxno"),
         [](Connection& conn, const VatInvoice& v, const VatCheckContext& c) -> std::optional<QString> {
             // The stored key in the context leaves the row itself out; a new row has none, so any
             // match counts.
             if (!duplicateIn(conn, v, c.stored)) return std::nullopt;
             return vatDuplicateMessage(v.taxno);
         }},
    };
    return rules;
}

}  // namespace

std::optional<DocumentFault> firstVatFault(Connection& conn, const VatInvoice& invoice,
                                           const VatCheckContext& context) {
    // The first message ends the search, so a rule may count on the ones before it having held.
    for (const VatRule& rule : vatRules())
        if (std::optional<QString> message = rule.broken(conn, invoice, context))
            return DocumentFault::header(*message, rule.field, rule.warning);
    return std::nullopt;
}

// ---- store ------------------------------------------------------------------------------

// One save or delete of a status at a time, here or at another workstation.
QString VatRegisterStore::statusClaim(const QString& statustax) { return QStringLiteral("vat/") + statustax; }

std::optional<VatInvoice> VatRegisterStore::read(const VatKey& key) {
    // The text is the same for every key and connection, so it is built once. This read takes no
    // lock and suits showing a row, not deciding about a write.
    static const QString sql = QStringLiteral("SELECT %1 FROM tb_vat_doctax WHERE %2").arg(kColumns, kKeyWhere);
    ReusedQuery q = m_conn.QueryReused(sql, keyValues(key));
    if (!nextRow(*q)) return std::nullopt;
    return invoiceFrom(*q);
}

// Like read(), with the dialect's locking clause at the end. The clause depends on the connection,
// so this text is not kept static.
std::optional<VatInvoice> VatRegisterStore::readLocked(const VatKey& key) {
    ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT %1 FROM tb_vat_doctax WHERE %2%3")
                                           .arg(kColumns, kKeyWhere, m_conn.dialect().lockRowsClause()),
                                       keyValues(key));
    if (!nextRow(*q)) return std::nullopt;
    return invoiceFrom(*q);
}

// A register row's save: one save or delete of its status at a time, the stored row locked
// and compared with the row as shown (changed, gone or another module's: refused), the
// amounts and a duplicate number checked, the row written.
class VatRegisterStore::Saving : public DocumentSave {
public:
    // Without a stored row the save is an insert. The invoice and the stored row are held by
    // reference and must outlive this object, as they do in save(), which builds and runs it
    // within one call.
    Saving(VatRegisterStore& store, const VatInvoice& invoice, const std::optional<VatInvoice>& stored)
        : DocumentSave(store.m_conn, "a tax row is saved", stored ? stored->taxno : QString(), !stored),
          m_store(store),
          m_invoice(invoice),
          m_shown(stored) {
        // The row to write is a copy, marked as the register's own whatever source the caller's
        // invoice carries.
        m_w = invoice;
        m_w.apprecord = kVatSource;
    }

    // The key after the save, which differs from the stored one when the number or the person was
    // changed.
    VatKey written() const { return m_w.key(); }

private:
    // The number is the one typed from the invoice; no series is involved.
    void takeNumber() override { m_taken.number = m_w.taxno.trimmed(); }
    // The status, and the number as the other stores of tax rows claim it.
    QStringList claims() override {
        // The status claim is the same text remove() uses, for example "vat/P" for purchases, so
        // saves and deletes of one side wait for each other.
        return rules::taxInvoiceClaims({{m_invoice.taxno, m_invoice.personid}}, m_invoice.statusTax())
               << statusClaim(m_invoice.statusTax());
    }
    void lockStored() override;
    void check() override;
    void writeRow() override;
    // The row itself is the whole record; nothing is posted beside it.
    void writePostings() override {}

    VatRegisterStore& m_store;
    const VatInvoice& m_invoice;
    const std::optional<VatInvoice>& m_shown;
    VatInvoice m_w;
    // The key the row has in the table, set by lockStored() and empty for a new row. check()
    // leaves this key out of the duplicate search and writeRow() finds the row by it.
    std::optional<VatKey> m_except;
};

// Needs a stored row, as it reads the shown key without asking whether there is one. A row that is
// gone and one that was changed are refused alike. The source is taken from the locked row, not
// from the caller's copy, and the key is kept for the two steps that follow.
void VatRegisterStore::Saving::lockStored() {
    const std::optional<VatInvoice> locked = m_store.readLocked(m_shown->key());
    if (!locked || !locked->sameStored(*m_shown)) throw DocumentFault::header(vatChangedMessage(), QString(), true);
    if (locked->apprecord.trimmed() != kVatSource)
        throw DocumentFault::header(vatOwnerEditMessage(locked->apprecord.trimmed()), QString());
    m_except = locked->key();
}

// Asks again what must hold at the moment of writing; of the register's other rules, the date,
// person and filing month are left to firstVatFault().
void VatRegisterStore::Saving::check() {
    if (const std::optional<QString> m = amountFault(m_invoice))
        throw DocumentFault::header(*m, QStringLiteral("amount"));
    if (const std::optional<QString> m = totalFault(m_invoice))
        throw DocumentFault::header(*m, QStringLiteral("total"));
    // Values the table cannot hold never reach the engine.
    if (std::optional<DocumentFault> f = unstorableRow(valuesOf(m_w))) throw *f;
    // Asked under the claims, so that a number found free by the form but taken since by another
    // workstation is still refused.
    if (duplicateIn(m_conn, m_invoice, m_except))
        throw DocumentFault::header(vatDuplicateMessage(m_invoice.taxno), QStringLiteral("taxno"));
}

// Inserts or updates from the same value list, in the order of kColumns.
void VatRegisterStore::Saving::writeRow() {
    const QVariantList values = valuesOf(m_w);
    if (m_isNew) {
        // One placeholder per value, so the statement follows the column list when it grows.
        m_conn.ExecuteReused(
            QStringLiteral("INSERT INTO tb_vat_doctax (%1) VALUES (%2)")
                .arg(kColumns, QStringList(values.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            values);
        return;
    }
    // The key columns are among those set, while the WHERE uses the stored key. Renaming A1 to A2
    // thus runs SET taxno = 'A2' where taxno is 'A1'; searching by the new key would find nothing.
    QStringList sets;
    for (const QString& c : kColumns.split(QStringLiteral(", "))) sets << c + QStringLiteral(" = ?");
    updateStoredHeader(
        m_conn, QStringLiteral("UPDATE tb_vat_doctax SET %1 WHERE %2").arg(sets.join(QStringLiteral(", ")), kKeyWhere),
        values + keyValues(*m_except), m_except->taxno);
}

// An empty `stored` means a new invoice. Answers the key the row now has, by which the caller can
// read it again.
VatKey VatRegisterStore::save(const VatInvoice& invoice, const std::optional<VatInvoice>& stored) {
    Saving saving(*this, invoice, stored);
    saving.run();
    return saving.written();
}

void VatRegisterStore::remove(const VatInvoice& shown) {
    // Filled by the locking step and read by the check. The steps hold it and `shown` by
    // reference, so they may run only inside this call.
    std::optional<VatInvoice> locked;
    DocumentDelete steps;
    // The register's status, as every save of a row of it claims it.
    steps.claims = [&] { return QStringList{statusClaim(shown.statusTax())}; };
    // The row as shown compared whole by the check (it keeps no version), a row gone as one
    // changed.
    steps.versioned = false;
    steps.lockStored = [&] {
        locked = readLocked(shown.key());
        // Empty, because the comparison in the check takes the place of a version.
        return StoredVersion{};
    };
    steps.check = [&] {
        // A missing row is tested first, as the comparison reads the locked one.
        if (!locked || !locked->sameStored(shown))
            throw DocumentFault::header(vatChangedMessage(ShownAct::Delete), QString(), true);
        if (locked->apprecord.trimmed() != kVatSource)
            throw DocumentFault::header(vatOwnerDeleteMessage(locked->apprecord.trimmed()), QString());
    };
    steps.remove = [&] {
        // The shown key is the locked row's key here, since the check has found both rows equal.
        m_conn.ExecuteReused(QStringLiteral("DELETE FROM tb_vat_doctax WHERE %1").arg(kKeyWhere),
                             keyValues(shown.key()));
    };
    steps.run(m_conn, "a tax row is deleted");
}

// ---- filing period ----------------------------------------------------------------------

namespace {

// Adds one condition with either end open. Both ends give BETWEEN, which includes them; a lone end
// gives >= or <=; no end adds nothing, not even the AND. With only an upper date the text is
// "taxdate <= ?" with one value. Values are appended in step with the placeholders. The column
// name goes into the text as it is, so it must be a fixed name, not input.
void addRange(SqlCondition& c, const QString& column, const QVariant& from, const QVariant& to) {
    const bool hasFrom = from.isValid() && !from.isNull();
    const bool hasTo = to.isValid() && !to.isNull();
    if (!hasFrom && !hasTo) return;
    if (!c.text.isEmpty()) c.text += QStringLiteral(" AND ");
    if (hasFrom && hasTo) {
        c.text += column + QStringLiteral(" BETWEEN ? AND ?");
        c.values << from << to;
    } else if (hasFrom) {
        c.text += column + QStringLiteral(" >= ?");
        c.values << from;
    } else {
        c.text += column + QStringLiteral(" <= ?");
        c.values << to;
    }
}

// An empty text becomes a null value, which addRange() takes as an open end.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// True for rows not yet in the target period; it takes the month, then the year. COALESCE matters
// for rows without a filing month: for a NULL month in 2024 and target 3/2024, 0 = 3 is false and
// the row moves. Comparing the NULL itself would give NULL, and the row would be left behind.
const QString kMoves = QStringLiteral("NOT (COALESCE(taxmonth, 0) = ? AND COALESCE(taxyear, 0) = ?)");

// The periods the rows meeting the condition leave, counted per period.
QMap<VatPeriod, int> leavingOf(Connection& conn, const SqlCondition& where, const VatPeriod& to) {
    // Rows without a filing month are counted under month 0.
    QMap<VatPeriod, int> out;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT COALESCE(taxmonth, 0), COALESCE(taxyear, 0), COUNT(*) FROM "
                                            "tb_vat_doctax WHERE statustax = 'P' AND (%1) AND %2 "
                                            "GROUP BY COALESCE(taxmonth, 0), COALESCE(taxyear, 0)")
                                 .arg(where.text, kMoves),
                             where.values + QVariantList{to.month, to.year});
    // One result row per period, so each entry is set once. The map's order decides which locked
    // month is reported first.
    while (nextRow(q))
        out[VatPeriod{int(toInteger(q.value(0))), int(toInteger(q.value(1)))}] = int(toInteger(q.value(2)));
    return out;
}

// Uses the same two conditions as leavingOf(), so the count it returns covers the same rows. Rows
// already in the target month are neither touched nor counted. The target is bound twice: for the
// SET before the condition's values and for kMoves after them.
int moveRows(Connection& conn, const SqlCondition& where, const VatPeriod& to) {
    return conn.Execute(
        QStringLiteral("UPDATE tb_vat_doctax SET taxmonth = ?, taxyear = ? WHERE statustax = 'P' AND (%1) AND %2")
            .arg(where.text, kMoves),
        QVariantList{to.month, to.year} + where.values + QVariantList{to.month, to.year});
}

// The month gets two digits, so March shows as 03; the year is shown in the program's display
// form, not as stored.
QString periodText(const VatPeriod& p) {
    return QStringLiteral("%1/%2").arg(p.month, 2, 10, QLatin1Char('0')).arg(gobjKeelwork().Year2Default(p.year));
}

DocumentFault periodRefusal(const QString& message, const char* field) {
    return DocumentFault::header(message, QLatin1String(field));
}

// Whether a locked accounting period holds a day of the filing month.
bool filingMonthLocked(Connection& conn, const VatPeriod& p) {
    // A row without a real month lies in no accounting period, so it can be moved freely.
    if (p.month < 1 || p.month > 12 || p.year < 1900) return false;
    // An overlap test: a period counts if it begins before the next month and ends on or after the
    // first of this one. For March 2024 that is bdate < 1 April and ndate >= 1 March, so a locked
    // period from 15 March to 14 April locks March too.
    const QDate first(p.year, p.month, 1);
    return toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM v_gl_listperiod WHERE gllock = 1 AND bdate < ? "
                                                "AND ndate >= ?"),
                                 {first.addMonths(1), first})) > 0;
}

QString lockedMonthMessage(const VatPeriod& p) {
    return u8("เดือนนำส่ง ") + periodText(p) + u8(" อยู่ในงวดที่ LOCK แล้ว \r\nถ้าต้องการเปลี่ยนให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");
}

// A month of the year, no earlier than the company's first accounting year and no later
// than the year after its open one, in no locked period.
void requirePeriod(Connection& conn, const VatPeriod& to) {
    // The year and month are checked before the queries below, which need real values. A month of
    // 0 is refused here although stored rows may have none: rows can be given a filing month this
    // way, not stripped of it.
    if (to.year < 1900) throw periodRefusal(u8("ไม่มีการระบุ ปีภาษี.."), "taxyear");
    if (to.month < 1 || to.month > 12) throw periodRefusal(rules::taxMonthMessage(to.month), "taxmonth");
    // The first year comes from either table. The accumulated years give NULL as `o`, which MAX
    // skips, so the last year comes from tb_gl_period alone. With accumulated years 2021 to 2023
    // and periods of 2024, the years 2021 to 2025 are accepted.
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT MIN(y), MAX(o) FROM (SELECT glyear AS y, glyear AS o FROM tb_gl_period UNION ALL "
                       "SELECT glyear, NULL FROM tb_gl_accum_year) a"));
    // Without accounting periods there is nothing to compare with, and the year is taken as it is.
    if (nextRow(q) && !q.value(0).isNull() && !q.value(1).isNull()) {
        const int first = int(toInteger(q.value(0)));
        const int last = int(toInteger(q.value(1))) + 1;
        if (to.year < first || to.year > last)
            throw periodRefusal(u8("ปีภาษี ") + QString::number(gobjKeelwork().Year2Default(to.year)) +
                                    u8(" อยู่นอกปีบัญชีของกิจการ (") + QString::number(gobjKeelwork().Year2Default(first)) +
                                    u8(" ถึง ") + QString::number(gobjKeelwork().Year2Default(last)) +
                                    u8(") โปรดระบุใหม่.."),
                                "taxyear");
    }
    // Rows may not enter a locked month; refuseLockedLeaving() guards the other end.
    if (filingMonthLocked(conn, to)) throw periodRefusal(lockedMonthMessage(to), "taxmonth");
}

// No row leaves a filing month of a locked period.
void refuseLockedLeaving(Connection& conn, const QMap<VatPeriod, int>& leaving) {
    // Stops at the first locked month and names it with the number of its invoices. One such row
    // refuses the whole change, so it has to run before any update.
    for (auto it = leaving.begin(); it != leaving.end(); ++it)
        if (filingMonthLocked(conn, it.key()))
            throw periodRefusal(
                u8("ใบกำกับภาษี ") + QString::number(it.value()) + u8(" ใบ ของ") + lockedMonthMessage(it.key()),
                "taxmonth");
}

// The ticked keys go into a scratch table of the transaction by multi-row inserts kept
// prepared, each key once; then one grouped read, reaching the rows from the keys through
// the register's key, counts the rows found by the period they are in (with the keys
// sent), and one UPDATE moves those whose period differs. Only when fewer rows were found
// than keys sent are the keys no longer stored looked for (reported, not counted).
VatPeriodChange byKeys(Connection& conn, const QVector<VatKey>& keys, const VatPeriod& to, bool write) {
    // Asked before the scratch table is created, so a refused period leaves nothing to tidy up.
    requirePeriod(conn, to);
    VatPeriodChange out;
    // Of the key columns' own type and keyed alike, so that the keys compare and fold
    // together as the register's key does.
    const QString text = conn.dialect().columnType(ColumnType::VarChar, 20);
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE vat_ticked (taxno %1 NOT NULL, personid %1 NOT NULL, "
                                "PRIMARY KEY (taxno, personid))")
                     .arg(text));
    // Drops the table when the function is left, by return or by exception, so a preview and a
    // change can follow each other on one connection. Errors are swallowed because a destructor
    // that throws while another exception is under way ends the program.
    struct Drop {
        Connection& conn;
        ~Drop() {
            try {
                conn.Execute(QStringLiteral("DROP TABLE vat_ticked"));
            } catch (...) {}
        }
    } drop{conn};
    QVector<QVariantList> purchase;
    purchase.reserve(keys.size());
    // Only purchase rows can be refiled here. A key of another status is reported as gone without
    // being looked up.
    for (const VatKey& k : keys) {
        if (k.statustax == QStringLiteral("P"))
            purchase << QVariantList{k.taxno, k.personid};
        else
            out.gone << k;
    }
    // A key ticked twice is stored once: A1, A1 and B2 count as two keys sent, so the comparison
    // with the rows found stays right.
    insertRows(conn, QStringLiteral("INSERT INTO vat_ticked (taxno, personid) VALUES (?, ?) ON CONFLICT DO NOTHING"),
               purchase);
    // Gives the planner figures for the table just filled.
    conn.Execute(QStringLiteral("ANALYZE vat_ticked"));
    // A probe of the register's key per ticked key, not a read of the whole register.
    struct Probes {
        Connection& conn;
        // Initialised from `conn`, so it must be declared after it. The text is fetched up front,
        // leaving the destructor only to run it. An empty text means the dialect has no such
        // switch.
        const QString off = conn.dialect().keyProbePlanning(false);
        explicit Probes(Connection& c) : conn(c) {
            const QString on = conn.dialect().keyProbePlanning(true);
            if (!on.isEmpty()) conn.Execute(on);
        }
        // Puts the planner's setting back on each way out, as it would otherwise outlast this
        // function on the connection. It runs before the scratch table is dropped, being declared
        // later.
        ~Probes() {
            try {
                if (!off.isEmpty()) conn.Execute(off);
            } catch (...) {}
        }
    } probes{conn};
    // Used by the grouped read, the search for missing keys and the update, each of which must
    // name the register t and the ticked keys k. It holds no placeholders.
    const QString found = QStringLiteral("t.taxno = k.taxno AND t.personid = k.personid AND t.statustax = 'P'");
    // The rows found by their period, then (marked 1) the keys sent.
    QSqlQuery q = conn.Query(QStringLiteral("SELECT 0, COALESCE(t.taxmonth, 0), COALESCE(t.taxyear, 0), COUNT(*) FROM "
                                            "vat_ticked k CROSS JOIN tb_vat_doctax t WHERE %1 GROUP BY "
                                            "COALESCE(t.taxmonth, 0), COALESCE(t.taxyear, 0) UNION ALL SELECT 1, 0, 0, "
                                            "COUNT(*) FROM vat_ticked")
                                 .arg(found));
    // `sent` counts the distinct purchase keys, `seen` those found in the register.
    qint64 sent = 0, seen = 0;
    while (nextRow(q)) {
        const int n = int(toInteger(q.value(3)));
        // The marked row counts the keys sent. It comes even when there are none, because a count
        // without grouping always gives a row.
        if (toInteger(q.value(0)) == 1) {
            sent = n;
            continue;
        }
        const VatPeriod from{int(toInteger(q.value(1))), int(toInteger(q.value(2)))};
        // Rows already in the target period count as seen but not as leaving. With five keys sent,
        // four found and one of those already in place, seen is 4, three rows leave and one key is
        // gone.
        seen += n;
        if (!(from == to)) out.leaving[from] = n;
    }
    if (seen < sent) {
        QSqlQuery gone =
            conn.Query(QStringLiteral("SELECT k.taxno, k.personid FROM vat_ticked k WHERE NOT EXISTS (SELECT 1 FROM "
                                      "tb_vat_doctax t WHERE %1) ORDER BY k.taxno, k.personid")
                           .arg(found));
        while (nextRow(gone))
            out.gone << VatKey{textFromDb(gone.value(0)), textFromDb(gone.value(1)), QStringLiteral("P")};
    }
    // Before the update, so a refusal has moved nothing.
    refuseLockedLeaving(conn, out.leaving);
    if (write) {
        const QString moves = QStringLiteral("NOT (COALESCE(t.taxmonth, 0) = ? AND COALESCE(t.taxyear, 0) = ?)");
        // The values go to the SET first, then to the condition that skips rows already in place.
        out.changed = conn.Execute(
            QStringLiteral("UPDATE tb_vat_doctax AS t SET taxmonth = ?, taxyear = ? FROM vat_ticked k WHERE %1 AND %2")
                .arg(found, moves),
            {to.month, to.year, to.month, to.year});
    } else {
        // The preview adds up the rows that would leave, three in the example above, which is what
        // the update would report.
        for (int n : out.leaving) out.changed += n;
    }
    return out;
}

}  // namespace

// Turns the criteria into one condition, with the values in the order the ranges are added. Its
// column names are used on both tb_vat_doctax and the purchase view, so they must exist in both.
SqlCondition vatPeriodCondition(const VatPeriodCriteria& c) {
    SqlCondition out;
    addRange(out, QStringLiteral("taxdate"), dateOrNull(c.dateFrom), dateOrNull(c.dateTo));
    addRange(out, QStringLiteral("taxno"), textOrNull(c.taxnoFrom), textOrNull(c.taxnoTo));
    addRange(out, QStringLiteral("docno_ref"), textOrNull(c.docnoFrom), textOrNull(c.docnoTo));
    // With no criteria the condition is true for every row. Callers set it between parentheses,
    // where an empty text would not be valid SQL, so empty criteria select the whole purchase
    // side.
    if (out.text.isEmpty()) out.text = QStringLiteral("1 = 1");
    return out;
}

// Lists the purchase rows for ticking; the keys it gives are what the functions taking keys
// expect. Fields are read by their position in the SELECT, so the two must be changed together.
QVector<VatListedRow> listPurchaseRows(Connection& conn, const VatPeriodCriteria& criteria) {
    const SqlCondition where = vatPeriodCondition(criteria);
    QSqlQuery q = conn.Query(QStringLiteral("SELECT taxno, personid, docno_ref, taxdate, personname, description, "
                                            "amount, vat, total, apprecord FROM v_vat_sdoctax_pur WHERE %1 "
                                            "ORDER BY docno_ref, taxdate, taxno, personid")
                                 .arg(where.text),
                             where.values);
    QVector<VatListedRow> rows;
    while (nextRow(q)) {
        VatListedRow r;
        // The view does not deliver the status here, so the purchase code is filled in.
        r.key = {textFromDb(q.value(0)), textFromDb(q.value(1)), QStringLiteral("P")};
        r.docnoRef = textFromDb(q.value(2));
        const QDate d = dateFromDb(q.value(3));
        r.taxdate = d == cKeelwork::EmptyDate() ? QDate() : d;
        r.personname = textFromDb(q.value(4));
        r.description = textFromDb(q.value(5));
        r.amount = decimalFromDb(q.value(6));
        r.vat = decimalFromDb(q.value(7));
        r.total = decimalFromDb(q.value(8));
        r.apprecord = textFromDb(q.value(9));
        rows << r;
    }
    return rows;
}

// Runs the checks of changeFilingPeriod() in the same order but writes nothing; `changed` is the
// sum of the rows that would leave.
VatPeriodChange previewPeriodChange(Connection& conn, const VatPeriodCriteria& criteria, const VatPeriod& to) {
    requirePeriod(conn, to);
    VatPeriodChange out;
    out.leaving = leavingOf(conn, vatPeriodCondition(criteria), to);
    refuseLockedLeaving(conn, out.leaving);
    for (int n : out.leaving) out.changed += n;
    return out;
}

// Leaves the register as it is, yet still creates and drops the scratch table, so the connection
// must be able to do that.
VatPeriodChange previewPeriodChange(Connection& conn, const QVector<VatKey>& keys, const VatPeriod& to) {
    return byKeys(conn, keys, to, false);
}

// The periods left are read before the update, since afterwards the rows no longer show where they
// came from. `changed` is what the update itself reports.
VatPeriodChange changeFilingPeriod(Connection& conn, const VatPeriodCriteria& criteria, const VatPeriod& to) {
    requirePeriod(conn, to);
    VatPeriodChange out;
    const SqlCondition where = vatPeriodCondition(criteria);
    out.leaving = leavingOf(conn, where, to);
    refuseLockedLeaving(conn, out.leaving);
    out.changed = moveRows(conn, where, to);
    return out;
}

// The same path as its preview, with the update switched on. Keys no longer stored do not stop the
// others from moving; they come back in `gone`.
VatPeriodChange changeFilingPeriod(Connection& conn, const QVector<VatKey>& keys, const VatPeriod& to) {
    return byKeys(conn, keys, to, true);
}
