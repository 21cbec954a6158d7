/*
 * Runs small look-ups and one update for the document forms, and picks the current year in a list.
 * The look-ups read a single row through firstRow with the code bound as a parameter. The ledger
 * account functions swallow exceptions and return the text they started with, while the pack
 * weight and the purchase order update report failures unless passedOver exempts them. Nothing is
 * kept between calls.
 */
#include "forms/mGrid.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QComboBox>
#include <QDate>
#include <QSqlQuery>

#include <exception>

namespace {

// The first row of a query, or false when there is none.
bool firstRow(QSqlQuery& q, const QString& sql, const QVariantList& params) {
    // The caller owns q and reads the row from it after a true result.
    q = gobjConnection().Query(sql, params);
    return nextRow(q);
}

// The outer join keeps a person whose account is not in the chart: account "1101" without a chart
// row gives "1101,", whereas "-,-" means that no person was found. The table name is pasted into
// the statement, so it must be a fixed name.
QString personAccount(const QString& table, const QString& id) {
    QString result;
    try {
        QSqlQuery q;
        const QString sql =
            QStringLiteral(
                "SELECT %1.id, COALESCE(%1.acc_no, '') AS accno, COALESCE(tb_gl_accchart.accname, '') AS accname "
                "FROM %1 LEFT OUTER JOIN tb_gl_accchart ON %1.acc_no = tb_gl_accchart.accno "
                "WHERE %1.id = ?")
                .arg(table);
        if (firstRow(q, sql, {id}))
            result = textFromDb(q.value(1)) + QLatin1Char(',') + textFromDb(q.value(2));
        else
            result = QStringLiteral("-,-");
    } catch (const std::exception&) {
        // Look-ups of the voucher builders report nothing: the result stays as it was.
    }
    return result;
}

// Failure 5 (invalid call or argument) is passed over without a report.
bool passedOver(const std::exception& e) {
    // Casting the pointer yields null for other exception types, so those are reported.
    const auto* sv = dynamic_cast<const SvError*>(&e);
    return sv && sv->number() == SvError::InvalidCall;
}

}  // namespace

QString uf_get_product_accno(const QString& productId, const QString& side) {
    QString result;
    try {
        // Any side other than "D" or "d" picks the credit column, an empty text included.
        const QString column =
            side.toUpper() == QLatin1String("D") ? QStringLiteral("acc_dr") : QStringLiteral("acc_cr");
        QSqlQuery q;
        if (firstRow(q, QStringLiteral("SELECT %1 AS accno FROM tb_ic_product WHERE productid = ?").arg(column),
                     {productId}))
            result = textFromDb(q.value(0));
    } catch (const std::exception&) {}
    return result;
}

QString uf_get_bankbook_accno(const QString& bankbookId) {
    // The comma alone keeps the two-part form, with both parts empty.
    QString result = QStringLiteral(",");
    try {
        QSqlQuery q;
        if (firstRow(q,
                     QStringLiteral("SELECT tb_sys_bankbook.acc_id, COALESCE(tb_sys_bankbook.acc_no, '') AS acc_no, "
                                    "COALESCE(tb_gl_accchart.accname, '') AS accname "
                                    "FROM tb_sys_bankbook LEFT OUTER JOIN tb_gl_accchart "
                                    "ON tb_sys_bankbook.acc_no = tb_gl_accchart.accno "
                                    "WHERE tb_sys_bankbook.acc_id = ?"),
                     {bankbookId}))
            result = textFromDb(q.value(1)) + QLatin1Char(',') + textFromDb(q.value(2));
    } catch (const std::exception&) {}
    return result;
}

QString uf_get_ap_accno(const QString& supplierId) { return personAccount(QStringLiteral("tb_ap_person"), supplierId); }

QString uf_get_ar_accno(const QString& customerId) { return personAccount(QStringLiteral("tb_ar_person"), customerId); }

bool uf_update_purchase_sheet_useyn_Err(const QString& docno, bool used) {
    try {
        gobjConnection().Execute(QStringLiteral("UPDATE tb_pur_purchase_sheet SET use_yn = ? WHERE docno = ?"),
                                 {used ? QStringLiteral("Y") : QStringLiteral("N"), docno});
        return true;
    } catch (const std::exception& e) {
        // A passed-over failure still returns false, so the caller must test the result and not
        // wait for a message.
        if (!passedOver(e)) us_show_error(QStringLiteral("uf_update_purchase_sheet_useyn_Err"), e);
        return false;
    }
}

Decimal uf_getweightpack(const QString& productId) {
    try {
        QSqlQuery q;
        if (firstRow(
                q,
                QStringLiteral("SELECT COALESCE(WeightPack, 0) AS weightpack FROM tb_ic_product WHERE productid = ?"),
                {productId}))
            return decimalFromDb(q.value(0));
    } catch (const std::exception& e) {
        if (!passedOver(e)) us_show_error(QStringLiteral("uf_getweightpack"), e);
    }
    // Reached without a row and after a failure, so a caller cannot tell these from a stored
    // weight of 0.
    return Decimal();
}

void uf_select_current_year(QComboBox* combo) {
    int year = QDate::currentDate().year();
    // The Buddhist year is 543 ahead: 2024 becomes 2567.
    if (gobjKeelwork().YearLang() == kLangThai) year += 543;
    const int index = combo->findText(QString::number(year), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText answers -1 when nothing matches, and setting that index would clear the selection.
    if (index >= 0) combo->setCurrentIndex(index);
}
