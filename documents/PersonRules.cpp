/*
 * Answers what a document asks about its person: the address as one string, the credit term and
 * tax kind as small numbers, and the price a customer pays for a product. Each answer is read
 * afresh through the given connection and nothing is kept between calls. The side chooses the
 * person table or the label view, while salePrice deals with customers alone and tries the price
 * list before the customer's price level.
 */
#include "documents/PersonRules.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>
#include <QStringList>

namespace rules {

namespace {

// A missing person, NULL and blank text all give 0, so a caller can't tell them apart. Other text
// must be a whole number from -32768 to 32767: "7" gives 7, while "7.5" or "40000" throws a type
// mismatch. The column name goes into the SQL text itself, so it must be a name fixed in code;
// only the id is bound.
int personNumber(Connection& conn, Side party, const QString& column, const QString& id) {
    QSqlQuery q = conn.Query(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(column, personTable(party)), {id});
    if (!q.next() || q.value(0).isNull()) return 0;
    const QString text = q.value(0).toString().trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < -32768 || n > 32767) throw SvError(SvError::TypeMismatch, QStringLiteral("Type mismatch"));
    return n;
}

}  // namespace

QString personAddress(Connection& conn, Side party, const QString& id) {
    const QString view = party == Side::Purchase ? QStringLiteral("v_ap_label") : QStringLiteral("v_ar_label");
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT Row_1, Row_2, Row_3, Row_4, Row_5, Row_6 FROM %1 WHERE personid = ?").arg(view), {id});
    if (!q.next()) return QString();
    QStringList lines;
    // NULL rows are skipped but empty ones are kept, so an empty row in the middle leaves two
    // spaces in the joined text. The loop below removes spaces at the front only.
    for (int i = 0; i < 6; ++i)
        if (!q.value(i).isNull()) lines << q.value(i).toString();
    QString text = lines.join(QLatin1Char(' '));
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead) == QLatin1Char(' ')) ++lead;
    return text.mid(lead);
}

int personCreditTerm(Connection& conn, Side party, const QString& id) {
    return personNumber(conn, party, QStringLiteral("credit_term"), id);
}

int personTaxKind(Connection& conn, Side party, const QString& id) {
    return personNumber(conn, party, QStringLiteral("tax_status"), id);
}

SalePrice salePrice(Connection& conn, const QDate& date, const QString& customerId, const QString& productId,
                    const Decimal& quantity) {
    SalePrice result;
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT COALESCE(s.pricesale, 0), COALESCE(s.discount, 0) FROM tb_sal_pricelist p "
                                  "INNER JOIN tb_sal_pricelist_sub s ON p.productid = s.productid "
                                  "WHERE (? BETWEEN s.BQty AND s.NQty) AND (? BETWEEN s.BDate AND s.NDate) "
                                  "AND s.personid = ? AND p.productid = ?"),
                   {QVariant::fromValue(quantity), date, customerId, productId});
    // A price list row wins outright, even at price 0; the customer's level is then neither read
    // nor checked.
    if (q.next()) {
        result.price = decimalFromDb(q.value(0));
        result.discount = decimalFromDb(q.value(1));
        return result;
    }
    qint64 level = 0;
    QSqlQuery p = conn.Query(QStringLiteral("SELECT pricesale_level FROM tb_ar_person WHERE id = ?"), {customerId});
    if (p.next()) level = toInteger(p.value(0));
    if (level < 0 || level > 3)
        throw SvError(SvError::InvalidCall,
                      QStringLiteral("Price level %1 of customer %2 is not 0 to 3").arg(level).arg(customerId));
    if (level == 0) return result;
    QSqlQuery d = conn.Query(QStringLiteral("SELECT sale_price_level1, sale_price_level2, sale_price_level3 "
                                            "FROM tb_ic_product_detail WHERE productid = ?"),
                             {productId});
    // Levels 1 to 3 pick columns 0 to 2, so level 2 reads sale_price_level2 at index 1.
    if (d.next()) result.price = decimalFromDb(d.value(int(level) - 1));
    return result;
}

}  // namespace rules
