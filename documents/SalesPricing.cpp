/*
 * Finds what a customer pays for a product and writes prices and quantities into sales lines.
 * SalesPricer does the reading: a price list rule goes before the price of the customer's level,
 * and a level read outside 0 to 3 is refused with an SvError. The functions that change lines work
 * on a separate line or copy, let computeLineAmount bring it up to date, and only then assign it
 * to the caller's, so a failed look-up leaves the caller's data as it was. packCount only reads
 * the lines and adds up their packs.
 */
#include "documents/SalesPricing.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/SalesTotals.h"

#include <QHash>

using namespace salesline;

namespace sales {

namespace {

// The customer's level from a pricesale_level value: NULL (no customer) is 0.
int levelOf(const QVariant& value, const QString& customerId) {
    const qint64 level = value.isNull() ? 0 : toInteger(value);
    if (level < 0 || level > 3)
        throw SvError(SvError::InvalidCall,
                      QStringLiteral("Price level %1 of customer %2 is not 0 to 3").arg(level).arg(customerId));
    return int(level);
}

// The price of a level from the three level columns starting at `first`.
Decimal priceAt(QSqlQuery& q, int first, int level) {
    // With first = 10 and level 2 the value comes from column 11, which is sale_price_level2 in
    // the product query. Level 0 must not reach the index, as it would point one column before the
    // prices.
    return level == 0 ? Decimal() : decimalFromDb(q.value(first + level - 1));
}

// As a scalar subquery this gives NULL for an unknown customer and still keeps the product's row.
// Its question mark stands in the select list, so the customer id is bound before the product id
// of the same SELECT.
const QString kLevelOfCustomer = QStringLiteral("(SELECT a.pricesale_level FROM tb_ar_person a WHERE a.id = ?)");

}  // namespace

std::optional<ProductFacts> SalesPricer::product(const QString& productId, const QString& customerId) {
    static const QString sql =
        QStringLiteral(
            "SELECT p.productid, p.productname, p.vattype, p.default_unit, p.sale_flag, x.desc_1, x.desc_2, "
            "x.desc_3, x.desc_4, x.desc_5, d.sale_price_level1, d.sale_price_level2, d.sale_price_level3, %1 "
            "FROM tb_ic_product p LEFT OUTER JOIN tb_ic_productdesc x ON x.productid = p.productid "
            "LEFT OUTER JOIN tb_ic_product_detail d ON d.productid = p.productid WHERE p.productid = ?")
            .arg(kLevelOfCustomer);
    ReusedQuery q = m_conn.QueryReused(sql, {customerId, productId});
    // No row means an unknown product. A known one without a description or detail row still comes
    // through the outer joins, with those columns NULL.
    if (!q->next()) return std::nullopt;
    ProductFacts f;
    f.productId = q->value(0).toString();
    f.name = q->value(1).toString();
    f.vatMark = q->value(2).toString();
    f.unit = q->value(3).toString();
    const bool describe = q->value(4).toString().trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    // Five entries are added in either case, so entry 0 belongs to desc_1 and entry 4 to desc_5;
    // without the Y flag they are empty strings.
    for (int i = 0; i < 5; ++i) f.descriptions << (describe ? q->value(5 + i).toString() : QString());
    f.levelPrice = priceAt(*q, 10, levelOf(q->value(13), customerId));
    return f;
}

Decimal SalesPricer::levelPrice(const QString& customerId, const QString& productId) {
    static const QString sql = QStringLiteral(
                                   "SELECT d.sale_price_level1, d.sale_price_level2, d.sale_price_level3, %1 "
                                   "FROM tb_ic_product_detail d WHERE d.productid = ?")
                                   .arg(kLevelOfCustomer);
    ReusedQuery q = m_conn.QueryReused(sql, {customerId, productId});
    if (!q->next()) {
        // Still refuse a customer whose level is out of range.
        ReusedQuery l =
            m_conn.QueryReused(QStringLiteral("SELECT pricesale_level FROM tb_ar_person WHERE id = ?"), {customerId});
        if (l->next()) levelOf(l->value(0), customerId);
        return Decimal();
    }
    return priceAt(*q, 0, levelOf(q->value(3), customerId));
}

// A price list row must cover both the quantity and the date, bounds included. When several do,
// the latest BDate wins, then the narrowest quantity band, then the highest rowitem. For quantity
// 15 and bands 1 to 100 and 10 to 20 with the same BDate, the widths are 99 and 10, so the second
// is taken.
LinePrice SalesPricer::price(const QDate& date, const QString& customerId, const QString& productId,
                             const Decimal& quantity) {
    // The rule (kind 1) and the level prices (kind 2) in one round trip.
    static const QString sql = QStringLiteral(
                                   "SELECT 1, r.pricesale, r.discount, NULL, NULL FROM ("
                                   "SELECT s.pricesale, s.discount FROM tb_sal_pricelist_sub s "
                                   "INNER JOIN tb_sal_pricelist p ON p.productid = s.productid "
                                   "WHERE s.productid = ? AND s.personid = ? AND (? BETWEEN s.BQty AND s.NQty) "
                                   "AND (? BETWEEN s.BDate AND s.NDate) "
                                   "ORDER BY s.BDate DESC, s.NQty - s.BQty ASC, s.rowitem DESC LIMIT 1) r "
                                   "UNION ALL "
                                   "SELECT 2, d.sale_price_level1, d.sale_price_level2, d.sale_price_level3, %1 "
                                   "FROM tb_ic_product_detail d WHERE d.productid = ?")
                                   .arg(kLevelOfCustomer);
    ReusedQuery q =
        m_conn.QueryReused(sql, {productId, customerId, QVariant::fromValue(quantity), date, customerId, productId});
    LinePrice rule;
    LinePrice level;
    // The kind in column 0 tells the rows apart, so their order doesn't matter. Both are read
    // before choosing, so a level out of range in the second kind throws even when a rule was
    // found.
    while (q->next()) {
        if (toInteger(q->value(0)) == 1) {
            rule = {PriceSource::Rule, decimalFromDb(q->value(1)), decimalFromDb(q->value(2))};
        } else {
            // A customer of level 0 still gets source Level, with a default Decimal as price; the
            // source stays None only when the product has no detail row.
            level = {PriceSource::Level, priceAt(*q, 1, levelOf(q->value(4), customerId)), Decimal()};
        }
    }
    if (rule.source == PriceSource::Rule) return rule;
    if (level.source == PriceSource::None) levelPrice(customerId, productId);  // refuses a bad level
    return level;
}

Decimal SalesPricer::packSize(const QString& productId) {
    ReusedQuery q =
        m_conn.QueryReused(QStringLiteral("SELECT WeightPack FROM tb_ic_product WHERE productid = ?"), {productId});
    return q->next() ? decimalFromDb(q->value(0)) : Decimal();
}

Decimal SalesPricer::transportRate(const QString& transportId, const QString& unitId) {
    ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT transport_value FROM v_sal_stransport_unit "
                                                      "WHERE transportid = ? AND unitid = ? ORDER BY row_item"),
                                       {transportId, unitId});
    return q->next() ? decimalFromDb(q->value(0)) : Decimal();
}

// ---- lines ---------------------------------------------------------------------------------

bool fillProduct(SalesPricer& pricer, const SalesLineContext& ctx, DocumentLine& line, const QString& code) {
    const std::optional<ProductFacts> f = pricer.product(code, ctx.customerId);
    static const DocumentLine kBlank = blankLine(salesLineDescriptor());
    DocumentLine filled = kBlank;
    if (!f) {
        // An unknown code is kept on an otherwise blank line, so the name, price and quantity of
        // the earlier product don't remain beside it.
        filled.setText(ProductCode, code);
        line = filled;
        return false;
    }
    filled.setText(ProductCode, f->productId);
    filled.setText(Name, f->name);
    filled.setText(VatMark, f->vatMark);
    filled.setText(Unit, f->unit);
    filled.setText(Store, ctx.defaultStore.value_or(QString()));
    filled.setAmount(Price, ctx.priceOnEntry ? f->levelPrice : Decimal());
    for (int i = 0; i < 5; ++i) filled.setText(Desc1 + i, f->descriptions.value(i));
    computeLineAmount(filled);
    line = filled;
    return true;
}

bool setQuantity(SalesPricer& pricer, const SalesLineContext& ctx, DocumentLine& line, const Decimal& quantity) {
    // False tells the caller that nothing changed. An equal quantity stops here too, before a
    // look-up could replace the price already on the line.
    if (!isCounted(line) || line.amount(Quantity) == quantity) return false;
    DocumentLine changed = line;
    changed.setAmount(Quantity, quantity);
    if (ctx.priceOnQuantity) {
        // Priced with the new quantity, not the one still on the line, since the change can move
        // it into another band of the price list.
        const LinePrice p = pricer.price(ctx.date, ctx.customerId, line.text(ProductCode), quantity);
        changed.setAmount(Price, p.price);
        changed.setAmount(Discount, p.discount);
    }
    computeLineAmount(changed);
    line = changed;
    return true;
}

QVector<int> repriceLines(SalesPricer& pricer, const QDate& date, const QString& customerId, DocumentLines& lines) {
    // The copy covers the whole document, so a throw at the fifth line leaves the first four at
    // their old prices too.
    DocumentLines changed = lines;
    QVector<int> rows;
    for (int i = 0; i < changed.size(); ++i) {
        DocumentLine& l = changed[i];
        if (!isCounted(l)) continue;
        const LinePrice p = pricer.price(date, customerId, l.text(ProductCode), l.amount(Quantity));
        // Without a source the line keeps its price and discount, and its index isn't reported.
        if (p.source == PriceSource::None) continue;
        l.setAmount(Price, p.price);
        l.setAmount(Discount, p.discount);
        computeLineAmount(l);
        rows << i;
    }
    lines = changed;
    return rows;
}

qint64 packCount(SalesPricer& pricer, const DocumentLines& lines) {
    QHash<QString, Decimal> sizes;
    qint64 packs = 0;
    for (const DocumentLine& l : lines) {
        if (!isCounted(l)) continue;
        const QString code = l.text(ProductCode).trimmed();
        // Codes differing only in case or outer spaces share one entry: "a1 " and "A1" both use
        // the key A1, and packSize is asked once for them.
        const QString key = code.toUpper();
        auto it = sizes.constFind(key);
        if (it == sizes.constEnd()) it = sizes.insert(key, pricer.packSize(code));
        packs += packsOf(l.amount(Quantity), *it);
    }
    return packs;
}

}  // namespace sales
