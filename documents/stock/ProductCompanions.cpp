/*
 * Reads and replaces the rows stored beside a product: detail, extra units and description, plus
 * its latest purchase and sale line and its picture name. The three window reads go through the
 * caller's ShownRows, while the other lookups query the connection directly. Saving deletes under
 * the old code and inserts under the new one, so a product whose code changes leaves no companion
 * rows behind.
 */
#include "documents/stock/ProductCompanions.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/RowInserts.h"
#include "db/ShownRows.h"

#include <QSqlQuery>

namespace {

// Text as it is stored: an empty box gives empty text, never NULL.
QVariant storedText(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// Both names are views: the header view supplies the date and the line view the product, quantity
// and price. They join on document type as well as number, so equal numbers of different types do
// not mix. Among lines sharing the newest date, the query does not fix which one is returned.
std::optional<ProductLastLine> lastLine(Connection& conn, const QString& header, const QString& lines,
                                        const QString& productId) {
    ReusedQuery q = conn.QueryReused(QStringLiteral("SELECT %2.quantity,%1.docdate,%2.priceperunit FROM %2 "
                                                    "INNER JOIN %1 ON %2.doctype = %1.doctype AND %2.docno = %1.docno "
                                                    "WHERE %2.productid = ? ORDER BY %1.docdate DESC LIMIT 1")
                                         .arg(header, lines),
                                     {productId});
    if (!nextRow(*q)) return std::nullopt;
    // The values are copied out before finish() releases the result, which leaves the reused
    // statement free for its next run.
    ProductLastLine line{decimalFromDb(q->value(0)), q->value(1), decimalFromDb(q->value(2))};
    q->finish();
    return line;
}

}  // namespace

namespace productCompanions {

// The result is filled by position, r[0] to r[6], so a change to the column list must be matched
// in the return below. The product code comes last and is not part of the result.
std::optional<ProductDetail> detail(Connection& conn, const QString& productId, ShownRows& shown) {
    const ShownRead read{
        QStringLiteral("tb_ic_product_detail"),
        {QStringLiteral("pur_min_qty"), QStringLiteral("pur_max_qty"), QStringLiteral("pur_unit"),
         QStringLiteral("sale_price_level1"), QStringLiteral("sale_price_level2"), QStringLiteral("sale_price_level3"),
         QStringLiteral("sale_unit"), QStringLiteral("productid")},
        QStringLiteral("t.productid = ?"),
        {productId}};
    const QVector<QVariantList> rows = shown.read(conn, read);
    if (rows.isEmpty()) return std::nullopt;
    const QVariantList& r = rows.front();
    return ProductDetail{decimalFromDb(r[0]), decimalFromDb(r[1]), textFromDb(r[2]), decimalFromDb(r[3]),
                         decimalFromDb(r[4]), decimalFromDb(r[5]), textFromDb(r[6])};
}

// The joined unit name follows the table's own four columns, which makes it r[4], while the ratio
// is r[1]. Adding a column to the list moves the name. The left join keeps a unit whose master row
// is missing.
QVector<ProductUnit> units(Connection& conn, const QString& productId, ShownRows& shown) {
    const ShownRead read{
        QStringLiteral("tb_ic_moreunit"),
        {QStringLiteral("unitid"), QStringLiteral("ratio"), QStringLiteral("productid"), QStringLiteral("ratio_level")},
        QStringLiteral("t.productid = ?"),
        {productId},
        QStringLiteral("t.ratio_level"),
        QStringLiteral("LEFT OUTER JOIN tb_ic_unit u ON u.unitid = t.unitid"),
        {QStringLiteral("u.unitname")}};
    QVector<ProductUnit> rows;
    for (const QVariantList& r : shown.read(conn, read))
        rows.append({textFromDb(r[0]), textFromDb(r[4]), decimalFromDb(r[1])});
    return rows;
}

QStringList description(Connection& conn, const QString& productId, ShownRows& shown) {
    const ShownRead read{QStringLiteral("tb_ic_productdesc"),
                         {QStringLiteral("desc_1"), QStringLiteral("desc_2"), QStringLiteral("desc_3"),
                          QStringLiteral("desc_4"), QStringLiteral("desc_5"), QStringLiteral("productid")},
                         QStringLiteral("t.productid = ?"),
                         {productId}};
    const QVector<QVariantList> rows = shown.read(conn, read);
    // The list has either no entries or exactly five; a row with blank lines still gives five.
    QStringList lines;
    if (!rows.isEmpty())
        for (int k = 0; k < 5; ++k) lines << textFromDb(rows.front()[k]);
    return lines;
}

std::optional<ProductLastLine> lastPurchase(Connection& conn, const QString& productId) {
    return lastLine(conn, QStringLiteral("v_pur_aunion_purchase"), QStringLiteral("v_pur_aunion_purchase_sub"),
                    productId);
}

std::optional<ProductLastLine> lastSale(Connection& conn, const QString& productId) {
    return lastLine(conn, QStringLiteral("v_sal_aunion_sale"), QStringLiteral("v_sal_aunion_sale_sub"), productId);
}

// A picture name that is NULL in the row is read as empty text, the same as one never set.
QString pictureName(Connection& conn, const QString& productId) {
    return textFromDb(conn.Scalar(
        QStringLiteral("SELECT COALESCE(PictureName, '') FROM tb_ic_product WHERE productid = ?"), {productId}));
}

// Each of the three tables is cleared and then refilled, so a failure in between would lose rows
// if the caller's transaction were not rolled back. For a new product nothing is deleted and the
// old code is not used.
void save(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew, const ProductDetail& d,
          const QVector<ProductUnit>& units, const QStringList& description) {
    // Every save of a product sends the same statements: each kept prepared on the connection.
    if (!isNew) conn.ExecuteReused(QStringLiteral("DELETE FROM tb_ic_product_detail WHERE productid = ?"), {oldId});
    // The detail row is written on every save, even when all its figures are zero and its units
    // empty.
    conn.ExecuteReused(
        QStringLiteral("INSERT INTO tb_ic_product_detail (productid, pur_min_qty, pur_max_qty, pur_unit, "
                       "sale_price_level1, sale_price_level2, sale_price_level3, sale_unit) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {newId, QVariant::fromValue(d.purMinQty), QVariant::fromValue(d.purMaxQty), storedText(d.purUnit),
         QVariant::fromValue(d.salePriceLevel1), QVariant::fromValue(d.salePriceLevel2),
         QVariant::fromValue(d.salePriceLevel3), storedText(d.saleUnit)});

    if (!isNew) conn.ExecuteReused(QStringLiteral("DELETE FROM tb_ic_moreunit WHERE productid = ?"), {oldId});
    QVector<QVariantList> unitRows;
    // Levels come from the position in the list, not from a stored value: three units get 1, 2 and
    // 3. units() sorts by this level, so the order given here is the order read back.
    int level = 1;
    for (const ProductUnit& u : units)
        unitRows.append({newId, storedText(u.unitId), QVariant::fromValue(u.ratio), level++});
    insertRows(conn,
               QStringLiteral("INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) VALUES (?, ?, ?, ?)"),
               unitRows);

    // The delete runs before the first line is tested, so clearing that line removes a stored
    // description. An empty first line with text in the second also stores nothing.
    if (!isNew) conn.ExecuteReused(QStringLiteral("DELETE FROM tb_ic_productdesc WHERE productid = ?"), {oldId});
    if (!description.value(0).isEmpty()) {
        QVariantList values{newId};
        // value(k) gives a null string past the end of a short list, which storedText turns into
        // empty text; the code plus five lines always match the six placeholders.
        for (int k = 0; k < 5; ++k) values << storedText(description.value(k));
        conn.ExecuteReused(
            QStringLiteral("INSERT INTO tb_ic_productdesc (productid, desc_1, desc_2, desc_3, desc_4, desc_5) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            values);
    }
}

// Clears the same three tables that save() fills; the product's own row in tb_ic_product is left
// to the caller. A table holding no rows for the product is simply unaffected.
void remove(Connection& conn, const QVariant& productId) {
    for (const char* table : {"tb_ic_product_detail", "tb_ic_moreunit", "tb_ic_productdesc"})
        conn.ExecuteReused(QStringLiteral("DELETE FROM %1 WHERE productid = ?").arg(QLatin1String(table)), {productId});
}

}  // namespace productCompanions
