/*
 * Looks up products, level prices, price-list rules, pack sizes and transport rates, and applies
 * them to sales lines. The SalesPricer methods only read; the free functions below them write to
 * DocumentLine values and finish a priced line with computeLineAmount. A customer's level is
 * resolved first, then passed on, so that pricing many lines need not read it again. The functions
 * that change lines work on a copy and move it back at the end, so a look-up that throws leaves
 * the caller's lines as they were.
 */
#include "documents/trading/SalesPricing.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/trading/SalesTotals.h"

#include <QHash>
#include <QStringList>

#include <utility>

using namespace salesline;

namespace sales {

namespace {

// Refuses rather than clamps, because the level picks a price column: priceAt would read a wrong
// column for 4, and the CASE expressions would give NULL.
void checkLevel(qint64 level, const QString& customerId) {
    if (level < 0 || level > 3)
        throw SvError(SvError::InvalidCall,
                      QStringLiteral("Price level %1 of customer %2 is not 0 to 3").arg(level).arg(customerId));
}

constexpr char16_t kSeparator = 0x1f;

// The price of a level from the three level columns starting at `first`; 0 for level 0.
Decimal priceAt(QSqlQuery& q, int first, int level) {
    // With first = 0, level 1 reads value 0 and level 3 reads value 2. Level 0 has no column and
    // must not reach the subtraction.
    return level == 0 ? Decimal() : decimalFromDb(q.value(first + level - 1));
}

}  // namespace

int SalesPricer::customerLevel(const QString& customerId) {
    ReusedQuery q =
        m_conn.QueryReused(QStringLiteral("SELECT pricesale_level FROM tb_ar_person WHERE id = ?"), {customerId});
    // No row and a NULL level both mean level 0, so an unknown customer is priced like one without
    // a level.
    const qint64 level = nextRow(*q) && !q->value(0).isNull() ? toInteger(q->value(0)) : 0;
    checkLevel(level, customerId);
    return int(level);
}

std::optional<ProductFacts> SalesPricer::product(const QString& productId, const QString& customerId) {
    return product(productId, customerLevel(customerId));
}

std::optional<ProductFacts> SalesPricer::product(const QString& productId, int level) {
    checkLevel(level, QString());
    // The product's texts come joined in one column by a unit separator (a character no
    // code, name or description holds): each column read costs more than the joining.
    static const QString sql = [] {
        // The separator stands as a quoted SQL literal between the texts. COALESCE around each
        // text is needed because joining with NULL yields NULL, and one missing description would
        // then blank the whole column.
        const QString sep = QStringLiteral(" || '%1' || ").arg(QChar(kSeparator));
        QStringList texts;
        for (const char* c : {"p.productid", "p.productname", "p.vattype", "p.default_unit", "x.desc_1", "x.desc_2",
                              "x.desc_3", "x.desc_4", "x.desc_5"})
            texts << QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(c));
        // The sale flag is tested in the join condition, not in WHERE, so a product without the
        // flag still comes back, only with empty descriptions. Level 0 matches no WHEN and gives a
        // NULL price.
        return QStringLiteral(
                   "SELECT %1, CASE CAST(? AS INTEGER) WHEN 1 THEN d.sale_price_level1 WHEN 2 THEN "
                   "d.sale_price_level2 WHEN 3 THEN d.sale_price_level3 END "
                   "FROM tb_ic_product p LEFT OUTER JOIN tb_ic_productdesc x ON x.productid = p.productid "
                   "AND p.sale_flag = 'Y' LEFT OUTER JOIN tb_ic_product_detail d ON d.productid = p.productid "
                   "WHERE p.productid = ?")
            .arg(texts.join(sep));
    }();
    // The values follow the order of the question marks: the level stands in the select list,
    // ahead of the product code in WHERE.
    ReusedQuery q = m_conn.QueryReused(sql, {level, productId});
    if (!nextRow(*q)) return std::nullopt;
    const QStringList texts = q->value(0).toString().split(QChar(kSeparator));
    // Split keeps empty parts, so nine texts give nine parts even when all descriptions are empty.
    // A separator inside a stored text would give ten and shift the fields after it, hence the
    // refusal. Adding a text to the query means changing this count.
    if (texts.size() != 9) throw SvError(SvError::InvalidCall, QStringLiteral("A product text holds a unit separator"));
    ProductFacts f;
    f.productId = texts[0];
    f.name = texts[1];
    f.vatMark = texts[2];
    f.unit = texts[3];
    f.descriptions = texts.mid(4);
    f.levelPrice = decimalFromDb(q->value(1));
    return f;
}

Decimal SalesPricer::levelPrice(const QString& customerId, const QString& productId) {
    return levelPrice(customerLevel(customerId), productId);
}

Decimal SalesPricer::levelPrice(int level, const QString& productId) {
    checkLevel(level, QString());
    // Level 0 has the price 0 whatever the product, so the query is spared.
    if (level == 0) return Decimal();
    ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT sale_price_level1, sale_price_level2, sale_price_level3 "
                                                      "FROM tb_ic_product_detail WHERE productid = ?"),
                                       {productId});
    return nextRow(*q) ? priceAt(*q, 0, level) : Decimal();
}

LinePrice SalesPricer::price(const QDate& date, const QString& customerId, const QString& productId,
                             const Decimal& quantity) {
    return price(date, customerId, customerLevel(customerId), productId, quantity);
}

LinePrice SalesPricer::price(const QDate& date, const QString& customerId, int level, const QString& productId,
                             const Decimal& quantity) {
    checkLevel(level, customerId);
    // The level price and the rule that applies, in one round trip: of the rules that hold
    // the quantity and the date, the latest start, then the narrowest quantity band, then
    // the highest row.
    static const QString sql = QStringLiteral(
        "SELECT CASE WHEN s.productid IS NOT NULL THEN 1 WHEN d.productid IS NOT NULL THEN 2 ELSE 0 END, "
        "CASE WHEN s.productid IS NOT NULL THEN s.pricesale ELSE CASE CAST(? AS INTEGER) "
        "WHEN 1 THEN d.sale_price_level1 WHEN 2 THEN d.sale_price_level2 WHEN 3 THEN d.sale_price_level3 END END, "
        "CASE WHEN s.productid IS NOT NULL THEN s.discount END "
        "FROM (SELECT 1 AS one) o "
        "LEFT OUTER JOIN tb_ic_product_detail d ON d.productid = ? "
        "LEFT OUTER JOIN tb_sal_pricelist_sub s ON s.productid = ? AND s.personid = ? "
        "AND (? BETWEEN s.BQty AND s.NQty) AND (? BETWEEN s.BDate AND s.NDate) "
        "AND EXISTS (SELECT 1 FROM tb_sal_pricelist p WHERE p.productid = s.productid) "
        "ORDER BY s.BDate DESC, s.NQty - s.BQty ASC, s.rowitem DESC LIMIT 1");
    // The one-row table on the left of the joins yields a row even when neither a price row nor a
    // rule exists. The product code is bound twice, once for each join. For example, with quantity
    // 5 and two rules of the same start date, bands 1 to 100 and 1 to 10, the widths are 99 and 9,
    // so the second rule wins.
    ReusedQuery q =
        m_conn.QueryReused(sql, {level, productId, productId, customerId, QVariant::fromValue(quantity), date});
    if (!nextRow(*q)) return {};
    // The first column tells which join matched, not whether a price is set: a rule with price 0
    // still counts as a rule and hides the level price.
    switch (toInteger(q->value(0))) {
        case 1:
            return {PriceSource::Rule, decimalFromDb(q->value(1)), decimalFromDb(q->value(2))};
        case 2:
            return {PriceSource::Level, decimalFromDb(q->value(1)), Decimal()};
        default:
            return {};
    }
}

Decimal SalesPricer::packSize(const QString& productId) {
    ReusedQuery q =
        m_conn.QueryReused(QStringLiteral("SELECT WeightPack FROM tb_ic_product WHERE productid = ?"), {productId});
    return nextRow(*q) ? decimalFromDb(q->value(0)) : Decimal();
}

Decimal SalesPricer::transportRate(const QString& transportId, const QString& unitId) {
    ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT transport_value FROM v_sal_stransport_unit "
                                                      "WHERE transportid = ? AND unitid = ? ORDER BY row_item"),
                                       {transportId, unitId});
    // Only the first row is read, so the ORDER BY decides which rate applies.
    return nextRow(*q) ? decimalFromDb(q->value(0)) : Decimal();
}

// ---- lines ---------------------------------------------------------------------------------

bool fillProduct(SalesPricer& pricer, const SalesLineContext& ctx, DocumentLine& line, const QString& code) {
    // Tests whether a level was given, not its value: a given level 0 is used as it is and causes
    // no read.
    const int level = ctx.customerLevel ? *ctx.customerLevel : pricer.customerLevel(ctx.customerId);
    const std::optional<ProductFacts> f = pricer.product(code, level);
    // The blank is built once and copied for each call, which spares building the descriptor at
    // every product entry.
    static const DocumentLine kBlank = blankLine(salesLineDescriptor());
    DocumentLine filled = kBlank;
    // The unknown code replaces the whole line, so no name, price or quantity of the former
    // product stays behind.
    if (!f) {
        filled.setText(ProductCode, code);
        line = std::move(filled);
        return false;
    }
    filled.setText(ProductCode, f->productId);
    filled.setText(Name, f->name);
    filled.setText(VatMark, f->vatMark);
    filled.setText(Unit, f->unit);
    filled.setText(Store, ctx.defaultStore.value_or(QString()));
    filled.setAmount(Price, ctx.priceOnEntry ? f->levelPrice : Decimal());
    // value(i) gives an empty text past the end of the list, where indexing would not be allowed.
    for (int i = 0; i < 5; ++i) filled.setText(Desc1 + i, f->descriptions.value(i));
    // Comes after price, quantity and discount are in place, as the amount is worked out from
    // them.
    computeLineAmount(filled);
    line = std::move(filled);
    return true;
}

bool setQuantity(SalesPricer& pricer, const SalesLineContext& ctx, DocumentLine& line, const Decimal& quantity) {
    // Leaving here on an equal quantity also keeps a price or discount typed by hand, which the
    // look-up below would overwrite.
    if (!isCounted(line) || line.amount(Quantity) == quantity) return false;
    DocumentLine changed = line;
    changed.setAmount(Quantity, quantity);
    if (ctx.priceOnQuantity) {
        const int level = ctx.customerLevel ? *ctx.customerLevel : pricer.customerLevel(ctx.customerId);
        // Asks with the new quantity, since the line may move into another band: going from 5 to
        // 20 leaves a 1 to 10 rule.
        const LinePrice p = pricer.price(ctx.date, ctx.customerId, level, line.text(ProductCode), quantity);
        changed.setAmount(Price, p.price);
        changed.setAmount(Discount, p.discount);
    }
    computeLineAmount(changed);
    line = std::move(changed);
    return true;
}

QVector<int> repriceLines(SalesPricer& pricer, const QDate& date, const QString& customerId, DocumentLines& lines) {
    // Read once for the whole document, so every line is priced at the same level.
    const int level = pricer.customerLevel(customerId);
    DocumentLines changed = lines;
    QVector<int> rows;
    for (int i = 0; i < changed.size(); ++i) {
        DocumentLine& l = changed[i];
        if (!isCounted(l)) continue;
        const LinePrice p = pricer.price(date, customerId, level, l.text(ProductCode), l.amount(Quantity));
        // Unlike setQuantity, which writes 0 when nothing is found, repricing keeps the price the
        // line has.
        if (p.source == PriceSource::None) continue;
        l.setAmount(Price, p.price);
        l.setAmount(Discount, p.discount);
        computeLineAmount(l);
        // Records each line that found a price, in ascending order, even when the new figures
        // equal the old.
        rows << i;
    }
    lines = std::move(changed);
    return rows;
}

qint64 packCount(SalesPricer& pricer, const DocumentLines& lines) {
    QHash<QString, Decimal> sizes;
    qint64 packs = 0;
    for (const DocumentLine& l : lines) {
        if (!isCounted(l)) continue;
        const QString code = l.text(ProductCode).trimmed();
        // The upper-case key lets "ab1" and "AB1" share one look-up.
        const QString key = code.toUpper();
        auto it = sizes.constFind(key);
        // A size of 0 is remembered too, so a product without a pack size is not asked for again
        // on later lines.
        if (it == sizes.constEnd()) it = sizes.insert(key, pricer.packSize(code));
        packs += packsOf(l.amount(Quantity), *it);
    }
    return packs;
}

}  // namespace sales
