#include "forms/mPerson.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QWidget>

#include <exception>

std::function<void(QWidget* dialog)> gfnShowExportfile;

namespace {

QString address(const QString& view, const QString& id) {
    QSqlQuery q = gobjConnection().Query(
        QStringLiteral(
            "SELECT PersonID, Personname, Row_1, Row_2, Row_3, Row_4, Row_5, Row_6 FROM %1 WHERE personid = ?")
            .arg(view),
        {id});
    if (!q.next()) return QString();
    QStringList lines;
    for (int i = 2; i < 8; ++i)
        if (!q.value(i).isNull()) lines << q.value(i).toString();
    QString text = lines.join(QLatin1Char(' '));
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead) == QLatin1Char(' ')) ++lead;
    return text.mid(lead);
}

qint16 toInt16(const QVariant& value) {
    if (value.isNull()) return 0;
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < -32768 || n > 32767) throw SvError(SvError::TypeMismatch, QStringLiteral("Type mismatch"));
    return qint16(n);
}

qint16 personInt(const QString& table, const QString& column, const QString& id) {
    QSqlQuery q = gobjConnection().Query(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(column, table), {id});
    return q.next() ? toInt16(q.value(0)) : qint16(0);
}

}  // namespace

PriceSale uf_get_pricesale_pricelist(const QString& docDate, const QString& customerId, const QString& productId,
                                     const Decimal& quantity) {
    PriceSale result;
    try {
        const cKeelwork& kw = gobjKeelwork();
        const QDate date = kw.Str2Date(docDate);
        kw.StrFindDate(date);  // refuses an impossible date before any query
        QSqlQuery q = gobjConnection().Query(
            QStringLiteral("SELECT COALESCE(tb_sal_pricelist_sub.pricesale, 0) AS pricesale, "
                           "COALESCE(tb_sal_pricelist_sub.discount, 0) AS discount "
                           "FROM tb_sal_pricelist INNER JOIN tb_sal_pricelist_sub "
                           "ON tb_sal_pricelist.productid = tb_sal_pricelist_sub.productid "
                           "WHERE (? BETWEEN tb_sal_pricelist_sub.BQty AND tb_sal_pricelist_sub.NQty) "
                           "AND (? BETWEEN tb_sal_pricelist_sub.BDate AND tb_sal_pricelist_sub.NDate) "
                           "AND tb_sal_pricelist_sub.personid = ? AND tb_sal_pricelist.productid = ?"),
            {QVariant::fromValue(quantity), date, customerId, productId});
        if (q.next()) {
            result.pricesale = decimalFromDb(q.value(0));
            result.discount = decimalFromDb(q.value(1));
            return result;
        }

        qint64 level = 0;
        QSqlQuery p = gobjConnection().Query(QStringLiteral("SELECT pricesale_level FROM tb_ar_person WHERE id = ?"),
                                             {customerId});
        if (p.next()) level = toInteger(p.value(0));
        if (level < 0 || level > 3)
            throw SvError(SvError::InvalidCall,
                          QStringLiteral("Price level %1 of customer %2 is not 0 to 3").arg(level).arg(customerId));
        if (level == 0) return result;
        QSqlQuery d =
            gobjConnection().Query(QStringLiteral("SELECT sale_price_level1, sale_price_level2, sale_price_level3 "
                                                  "FROM tb_ic_product_detail WHERE productid = ?"),
                                   {productId});
        if (d.next()) result.pricesale = decimalFromDb(d.value(int(level) - 1));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_get_pricesale_pricelist"), e);
    }
    return result;
}

QString uf_get_ap_address(const QString& supplierId) { return address(QStringLiteral("v_ap_label"), supplierId); }

QString uf_get_ar_address(const QString& customerId) { return address(QStringLiteral("v_ar_label"), customerId); }

qint16 uf_get_ap_creditterm(const QString& supplierId) {
    return personInt(QStringLiteral("tb_ap_person"), QStringLiteral("credit_term"), supplierId);
}

qint16 uf_get_ar_creditterm(const QString& customerId) {
    return personInt(QStringLiteral("tb_ar_person"), QStringLiteral("credit_term"), customerId);
}

qint16 uf_get_ap_taxstatus(const QString& supplierId) {
    return personInt(QStringLiteral("tb_ap_person"), QStringLiteral("tax_status"), supplierId);
}

qint16 uf_get_ar_taxstatus(const QString& customerId) {
    return personInt(QStringLiteral("tb_ar_person"), QStringLiteral("tax_status"), customerId);
}

QString uf_get_listcode(const QString& entry) { return entry.section(QLatin1Char(','), 0, 0).trimmed(); }

int uf_find_listcode(QComboBox* combo, const QString& code) {
    const QString wanted = code.trimmed();
    for (int i = 0; i < combo->count(); ++i)
        if (uf_get_listcode(combo->itemText(i)) == wanted) return i;
    return -1;
}

QStringList exportfileTypes() {
    return {QStringLiteral("Portable Document Format (.PDF)"), QStringLiteral("Rich Text Format (.RTF)"),
            QStringLiteral("Excel Format (.XLS)"), QStringLiteral("Text Format (.TXT)")};
}

void us_fill_exportfile_type(QComboBox* cbFileType) {
    cbFileType->clear();
    cbFileType->addItems(exportfileTypes());
    cbFileType->setCurrentIndex(2);
}

void us_fill_exportfile_type(QWidget* dialog) {
    if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("cbFileType"))) us_fill_exportfile_type(combo);
}

void us_show_exportfile(QWidget* dialog) {
    if (gfnShowExportfile) gfnShowExportfile(dialog);
}

QString uf_show_variable(const QString& text, int& caret) {
    if (caret == 0) caret = int(text.size());
    if (caret < 0) return text;
    return text.left(caret) + kPersonNameVariable + text.mid(caret);
}
