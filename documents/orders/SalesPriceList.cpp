#include "documents/orders/SalesPriceList.h"

#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"

#include <QSqlQuery>

namespace {

// An empty date cell is stored as the empty date and read back as none.

QVariant dec(const Decimal& d) { return QVariant::fromValue(d); }

// Whether a rule applies to anything: both bands run upwards.
bool appliesToSomething(const DocumentLine& r) {
    using namespace priceline;
    return r.amount(FromQty) <= r.amount(ToQty) && storedDate(r.date(FromDate)) <= storedDate(r.date(ToDate));
}

QString bands(const Decimal& fromQty, const Decimal& toQty, const QDate& fromDate, const QDate& toDate) {
    const auto date = [](const QDate& d) {
        return d.isValid() && d != cKeelwork::EmptyDate() ? gobjKeelwork().Date2Str(d) : QStringLiteral("-");
    };
    return u8("จำนวน %1 - %2 วันที่ %3 - %4").arg(fromQty.format(2), toQty.format(2), date(fromDate), date(toDate));
}

// The rule of the same customer and product whose bands meet both of the rule's, lowest
// row first: (BQty <= to and NQty >= from) and (BDate <= to and NDate >= from), counting
// only rules whose own bands run upwards. Backed by ix_sal_pricelist_sub_rule.
const QString kOverlapSql = QStringLiteral(
    "SELECT productid, rowitem, BQty, NQty, BDate, NDate FROM tb_sal_pricelist_sub "
    "WHERE productid = ? AND personid = ? AND BQty <= NQty AND BDate <= NDate "
    "AND BQty <= ? AND NQty >= ? AND BDate <= ? AND NDate >= ? ORDER BY rowitem LIMIT 1");

const QString kHeaderTable = QStringLiteral("tb_sal_pricelist");
const QString kRulesTable = QStringLiteral("tb_sal_pricelist_sub");
const QString kProductField = QStringLiteral("productid");

const QString kInsertSql = QStringLiteral(
    "INSERT INTO tb_sal_pricelist_sub (productid, BQty, NQty, BDate, NDate, personid, pricesale, discount, rowitem) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");

}  // namespace

LineDescriptor SalesPriceList::ruleDescriptor() {
    LineDescriptor d;
    const auto col = [](const char* column, const char* caption, LineKind kind, int width) {
        LineColumn c;
        c.column = QString::fromLatin1(column);
        c.caption = u8(caption);
        c.kind = kind;
        c.width = width;
        return c;
    };
    d.columns << col("BQty", "จากจำนวน", LineKind::Amount, 1100) << col("NQty", "ถึงจำนวน", LineKind::Amount, 1100)
              << col("BDate", "จากวันที่", LineKind::Date, 1100) << col("NDate", "ถึงวันที่", LineKind::Date, 1100);
    LineColumn customer = col("personid", "รหัสลูกค้า", LineKind::Code, 1200);
    customer.code = CodeKind::Customer;
    LineColumn name = col("", "ชื่อลูกค้า", LineKind::Text, 2780);
    name.nameOf = priceline::Customer;
    name.editable = false;
    d.columns << customer << name << col("pricesale", "ราคาขาย", LineKind::Amount, 1250)
              << col("discount", "ส่วนลด(บาท)", LineKind::Amount, 1250);
    return d;
}

DocumentLines SalesPriceList::writtenRules() const {
    DocumentLines written;
    for (const DocumentLine& r : rules)
        if (!r.text(priceline::Customer).trimmed().isEmpty()) written << r;
    return written;
}

QString priceListHeldMessage(const QString& productId) {
    return u8("รหัสสินค้า %1ซ้ำกับรหัสสินค้าที่มีอยู่แล้ว โปรดระบุใหม่..").arg(productId);
}

QString priceListSearchSql() {
    return QStringLiteral(
        "select tb_ic_product.groupid as groupid,tb_sal_pricelist.productid as productid,tb_ic_product.productname "
        "from tb_sal_pricelist left outer join tb_ic_product on tb_sal_pricelist.productid = "
        "tb_ic_product.productid ");
}

QString productDefaultUnit(Connection& conn, const QString& productId) {
    return textFromDb(conn.Scalar(QStringLiteral("SELECT default_unit FROM tb_ic_product WHERE productid = ?"),
                                  {productId.trimmed()}));
}

std::optional<SalesPriceList> SalesPriceListStore::load(const QString& productId) {
    const ReadAtOnce moment = m_conn.readAtOnce();
    ReusedQuery h = m_conn.QueryReused(
        QStringLiteral("SELECT productid, unitid, %1 FROM tb_sal_pricelist WHERE productid = ?").arg(kVersionColumn),
        {productId.trimmed()});
    if (!nextRow(*h)) return std::nullopt;
    SalesPriceList list;
    list.productId = textFromDb(h->value(0));
    list.unitId = textFromDb(h->value(1));
    list.version = toInteger(h->value(2));
    list.rules = loadRules(list.productId);
    return list;
}

std::optional<SalesPriceList> SalesPriceListStore::lockHeader(const QString& productId) {
    ReusedQuery h =
        m_conn.QueryReused(QStringLiteral("SELECT productid, %1 FROM tb_sal_pricelist WHERE productid = ?%2")
                               .arg(kVersionColumn, m_conn.dialect().lockRowsClause()),
                           {productId.trimmed()});
    if (!nextRow(*h)) return std::nullopt;
    SalesPriceList list;
    list.productId = textFromDb(h->value(0)).trimmed();
    list.version = toInteger(h->value(1));
    return list;
}

DocumentLines SalesPriceListStore::loadRules(const QString& productId) {
    using namespace priceline;
    static const LineDescriptor desc = SalesPriceList::ruleDescriptor();
    QSqlQuery q = m_conn.Query(
        QStringLiteral("SELECT s.BQty, s.NQty, s.BDate, s.NDate, s.personid, "
                       "LTRIM(COALESCE(CAST(p.prefixname AS TEXT), '') || ' ' || COALESCE(CAST(a.name AS TEXT), '')), "
                       "s.pricesale, s.discount FROM tb_sal_pricelist_sub s "
                       "LEFT OUTER JOIN tb_ar_person a ON a.id = s.personid "
                       "LEFT OUTER JOIN tb_sys_prefix p ON p.prefixid = a.prefixid "
                       "WHERE s.productid = ? ORDER BY s.rowitem"),
        {productId.trimmed()});
    DocumentLines rules;
    while (nextRow(q)) {
        DocumentLine r = blankLine(desc);
        r.setAmount(FromQty, decimalFromDb(q.value(0)));
        r.setAmount(ToQty, decimalFromDb(q.value(1)));
        r.setDate(FromDate, shownDate(q.value(2)));
        r.setDate(ToDate, shownDate(q.value(3)));
        r.setText(Customer, textFromDb(q.value(4)));
        r.setText(CustomerName, textFromDb(q.value(5)).trimmed());
        r.setAmount(Price, decimalFromDb(q.value(6)));
        r.setAmount(Discount, decimalFromDb(q.value(7)));
        rules << r;
    }
    return rules;
}

// The price list's save: the stored header locked and its version compared, what the
// columns cannot hold refused, then the header and its rules written.
class SalesPriceListStore::Saving : public DocumentSave {
public:
    Saving(SalesPriceListStore& store, const SalesPriceList& list, const QString& storedProductId)
        : DocumentSave(store.m_conn, "a price list is saved", storedProductId),
          m_store(store),
          m_list(list),
          m_product(list.productId.trimmed()),
          m_unit(list.unitId.trimmed()) {}

private:
    void lockStored() override;
    void check() override;
    void takeNumber() override {}
    void writeRow() override;
    void writeHeader();
    void writeRules();
    void writePostings() override {}

    SalesPriceListStore& m_store;
    const SalesPriceList& m_list;
    const QString m_product;
    const QString m_unit;
};

void SalesPriceListStore::Saving::lockStored() {
    const std::optional<SalesPriceList> stored = m_store.lockHeader(m_stored);
    if (!stored) throw storedDocumentMissing(m_stored, kProductField);
    if (const auto f = changedSinceShown(m_conn, m_stored, m_list.version, QVariant(*stored->version), QVariant()))
        throw *f;
}

// Values the tables cannot hold never reach the engine. The rules keep their places as
// typed: one that names no customer is not stored, and blank it holds anything.
void SalesPriceListStore::Saving::check() {
    static const LineDescriptor desc = SalesPriceList::ruleDescriptor();
    DocumentLines rules;
    for (const DocumentLine& r : m_list.rules)
        rules << (r.text(priceline::Customer).trimmed().isEmpty() ? blankLine(desc) : r);
    if (std::optional<DocumentFault> f =
            unstorableValue(kHeaderTable, {{kProductField, m_product}, {QStringLiteral("unitid"), m_unit}}, kRulesTable,
                            desc, rules, QStringLiteral("ราคาขาย")))
        throw *f;
}

// A product that has a price list already, stored before or by another workstation at the
// same moment, meets the header's key: refused naming the product, as the window's own
// check tells it. A key of the rules stays the save's own fault.
void SalesPriceListStore::Saving::writeRow() {
    try {
        writeHeader();
    } catch (const DbDuplicateKey& e) {
        if (e.table().compare(kHeaderTable, Qt::CaseInsensitive) != 0) throw;
        throw DocumentFault::header(priceListHeldMessage(m_product), kProductField);
    }
    writeRules();
}

void SalesPriceListStore::Saving::writeHeader() {
    if (m_isNew) {
        m_conn.Execute(QStringLiteral("INSERT INTO tb_sal_pricelist (productid, unitid, %1) VALUES (?, ?, %2)")
                           .arg(kVersionColumn, m_conn.versionStamp()),
                       {m_product, m_unit});
    } else {
        updateStoredHeader(
            m_conn,
            QStringLiteral("UPDATE tb_sal_pricelist SET productid = ?, unitid = ?, %1 WHERE productid = ?")
                .arg(nextVersionAssignment(m_conn)),
            {m_product, m_unit, m_stored}, m_stored, kProductField);
        m_conn.Execute(QStringLiteral("DELETE FROM tb_sal_pricelist_sub WHERE productid = ?"), {m_stored});
    }
}

// Each rule is checked against what the table holds by then, so the rules of this list
// written before it count as much as those stored before.
void SalesPriceListStore::Saving::writeRules() {
    using namespace priceline;
    QVector<int> lineOfRow;  // the typed line of each rule written, by its row number - 1
    for (int line = 0; line < m_list.rules.size(); ++line) {
        const DocumentLine& r = m_list.rules[line];
        const QString customer = r.text(Customer).trimmed();
        if (customer.isEmpty()) continue;
        const int rowitem = int(lineOfRow.size()) + 1;
        const QDate fromDate = storedDate(r.date(FromDate));
        const QDate toDate = storedDate(r.date(ToDate));
        if (appliesToSomething(r)) {
            ReusedQuery q = m_conn.QueryReused(
                kOverlapSql, {m_product, customer, dec(r.amount(ToQty)), dec(r.amount(FromQty)), toDate, fromDate});
            if (nextRow(*q)) {
                const int otherRow = int(toInteger(q->value(1)));
                const QString other = bands(decimalFromDb(q->value(2)), decimalFromDb(q->value(3)),
                                            dateFromDb(q->value(4)), dateFromDb(q->value(5)));
                // A row below this one's was written by this save; any other was stored before.
                const QString whose =
                    otherRow < rowitem
                        ? u8("ลำดับที่ %1").arg(lineOfRow[otherRow - 1] + 1)
                        : u8("ราคาขายที่บันทึกไว้แล้ว รหัสสินค้า %1 ลำดับที่ %2").arg(textFromDb(q->value(0))).arg(otherRow);
                DocumentFault f = DocumentFault::line(
                    u8("ราคาขายลำดับที่ %1 ของลูกค้า %2 (%3)\r\nซ้อนทับกับ%4 (%5)\r\nโปรดระบุใหม่..")
                        .arg(line + 1)
                        .arg(customer, bands(r.amount(FromQty), r.amount(ToQty), r.date(FromDate), r.date(ToDate)),
                             whose, other),
                    line + 1, FromQty);
                f.warning = true;
                throw f;
            }
        }
        m_conn.ExecuteReused(kInsertSql, {m_product, dec(r.amount(FromQty)), dec(r.amount(ToQty)), fromDate, toDate,
                                          customer, dec(r.amount(Price)), dec(r.amount(Discount)), rowitem});
        lineOfRow << line;
    }
}

void SalesPriceListStore::save(const SalesPriceList& list, const QString& storedProductId) {
    Saving(*this, list, storedProductId).run();
}

// The header first, as the save locks it: a save and a delete at once wait for each other
// instead of each holding what the other needs.
void SalesPriceListStore::remove(const QString& productId, std::optional<qint64> shown) {
    std::optional<SalesPriceList> stored;
    DocumentDelete steps;
    steps.number = productId;
    steps.shown = shown;
    steps.lockStored = [&] {
        stored = lockHeader(productId);
        if (!stored) throw storedDocumentMissing(productId, kProductField);
        return StoredVersion{QVariant::fromValue(stored->version.value_or(0)), QVariant()};
    };
    steps.remove = [&] {
        m_conn.Execute(QStringLiteral("DELETE FROM tb_sal_pricelist_sub WHERE productid = ?"), {stored->productId});
        m_conn.Execute(QStringLiteral("DELETE FROM tb_sal_pricelist WHERE productid = ?"), {stored->productId});
    };
    steps.run(m_conn, "a price list is deleted");
}
