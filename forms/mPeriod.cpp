/*
 * Fills year lists from the database and turns typed date and year texts into tax months and
 * years. The list fillers read stored years, shift them to the era shown and then choose an entry;
 * they let exceptions through. The functions that return a number catch them, report and give 0.
 * Typed dates pass through one reader and are then formatted again by Date2Str, so month and year
 * are cut from a text of known layout.
 */
#include "forms/mPeriod.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "core/mVal.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "forms/mGrid.h"

#include <QComboBox>
#include <QSqlQuery>

#include <cmath>

namespace {

// Buddhist year minus Christian year: 2024 is shown as 2567.
constexpr int kEraOffset = 543;

// A typed text that names a real date (not an empty box); the date goes to `date`.
bool readDate(const QString& text, QDate& date) {
    bool blank = true;
    for (const QChar c : text)
        if (c != u'_' && c != u'/' && c != u' ') blank = false;
    // A text that begins with an underscore is refused even when month and year are filled in,
    // because the day has not been typed.
    if (blank || text.startsWith(u'_')) return false;
    date = gobjKeelwork().Str2Date(text);
    return date.isValid();
}

[[noreturn]] void throwNoBox() { throw SvError(91, QStringLiteral("Object variable not set: no combo box")); }

// The distinct years of a date column, oldest first, added in the era shown. The
// table and the condition are the program's own texts.
void fillYears(QComboBox* cbo, const QString& table, const QString& dateColumn, const QString& condition) {
    if (!cbo) throwNoBox();
    cbo->clear();
    Connection& conn = gobjConnection();
    const int offset = gobjKeelwork().YearLang() == kLangThai ? kEraOffset : 0;
    // Rows without a date have no year to offer.
    QString where = dateColumn + QStringLiteral(" IS NOT NULL");
    // The condition is joined without brackets, so one with an OR at its top level would have to
    // bring its own.
    if (!condition.isEmpty()) where = condition + QStringLiteral(" AND ") + where;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT DISTINCT %1 AS trans_year FROM %2 WHERE %3 ORDER BY trans_year")
                                 .arg(conn.dialect().yearOf(dateColumn), table, where));
    while (nextRow(q)) cbo->addItem(QString::number(toInteger(q.value(0)) + offset));
    // Qt selects the first entry added to an empty box; clearing that leaves nothing selected when
    // today's year is not in the list.
    cbo->setCurrentIndex(-1);
    uf_select_current_year(cbo);
}

}  // namespace

void us_fill_saleyear(QComboBox* cbo) {
    fillYears(cbo, QStringLiteral("v_sal_aunion_sale"), QStringLiteral("docdate"), QString());
}

void us_fill_purchaseyear(QComboBox* cbo) {
    fillYears(cbo, QStringLiteral("v_pur_aunion_purchase"), QStringLiteral("docdate"), QString());
}

void us_fill_taxyear_sale(QComboBox* cbo) {
    fillYears(cbo, QStringLiteral("tb_vat_doctax"), QStringLiteral("taxdate"), QStringLiteral("statustax = 'S'"));
}

void us_fill_taxyear_pur(QComboBox* cbo) {
    fillYears(cbo, QStringLiteral("tb_vat_doctax"), QStringLiteral("taxdate"), QStringLiteral("statustax = 'P'"));
}

// Reads the stored taxyear, where the tax year lists above take the year out of taxdate. A NULL
// iscancel counts as not cancelled.
void us_fill_filingyear(QComboBox* cbo, const QString& statustax) {
    if (!cbo) throwNoBox();
    cbo->clear();
    QSqlQuery q = gobjConnection().Query(
        QStringLiteral("SELECT DISTINCT taxyear FROM tb_vat_doctax WHERE statustax = ? AND COALESCE(iscancel, 0) = 0 "
                       "AND taxyear IS NOT NULL AND taxyear > 0 ORDER BY taxyear"),
        {statustax});
    const int offset = gobjKeelwork().YearLang() == kLangThai ? kEraOffset : 0;
    while (nextRow(q)) cbo->addItem(QString::number(toInteger(q.value(0)) + offset));
    cbo->setCurrentIndex(-1);
    uf_select_current_year(cbo);
}

void us_fill_glyear(QComboBox* cbo) {
    if (!cbo) throwNoBox();
    cbo->clear();
    // UNION drops duplicates, so a year found in both tables is listed once. The descending order
    // is what makes index 0 the newest year below.
    QSqlQuery q = gobjConnection().Query(
        QStringLiteral("SELECT glyear AS trans_year FROM tb_gl_accum_year WHERE glyear IS NOT NULL "
                       "UNION SELECT glyear FROM tb_gl_period WHERE glyear IS NOT NULL "
                       "ORDER BY trans_year DESC"));
    const cKeelwork& k = gobjKeelwork();
    while (nextRow(q)) cbo->addItem(QString::number(k.Year2Default(int(toInteger(q.value(0))))));
    cbo->setCurrentIndex(cbo->count() > 0 ? 0 : -1);
}

qint16 fGetCurrentYear_Err() {
    try {
        // The year is the last four characters of the formatted date, so it comes in the era
        // Date2Str writes: "15/06/2567" gives 2567.
        const QString today = gobjKeelwork().Date2Str(QDate::currentDate());
        return qint16(today.right(4).toInt());
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("fGetCurrentYear_Err"), e);
    }
    return 0;
}

qint16 uf_get_glyear() {
    try {
        QSqlQuery q = gobjConnection().Query(QStringLiteral("SELECT COALESCE(glyear, 0) AS glyear FROM tb_gl_period"));
        if (nextRow(q)) return qint16(toInteger(q.value(0)));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_get_glyear"), e);
    }
    return 0;
}

qint16 uf_gettaxmonth_Err(const QString& dateText) {
    try {
        qint16 month = qint16(QDate::currentDate().month());
        QDate date;
        if (readDate(dateText, date)) {
            // Characters 3 and 4 of "dd/mm/yyyy" are the month: "05/11/2567" gives 11. An empty
            // result leaves today's month in place.
            const QString shown = gobjKeelwork().Date2Str(date);
            if (!shown.isEmpty()) month = qint16(shown.mid(3, 2).toInt());
        }
        return month;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_gettaxmonth_Err"), e);
    }
    return 0;
}

qint16 uf_gettaxyear_Err(const QString& dateText, const QString& yearText) {
    try {
        double year = 0;
        if (yearText.isEmpty()) {
            QDate date;
            if (!readDate(dateText, date)) return 0;
            const QString shown = gobjKeelwork().Date2Str(date);
            if (shown.isEmpty()) return 0;
            year = shown.right(4).toInt();
        } else {
            const double value = valText(yearText).toDouble();  // "" reads as 0
            // With halves to even, 2566.5 becomes 2566 and 2567.5 becomes 2568.
            year = std::nearbyint(value);                       // halves to even
            // Checked before the cast, since converting a double outside the range of qint16 is
            // undefined. The shift below moves values towards the middle of the range, so it
            // cannot push one out again.
            if (year < -32768.0 || year > 32767.0)
                throw SvError(6, QStringLiteral("Overflow: the year \"%1\"").arg(yearText));
        }
        // At most one shift may apply: 2567 becomes 2024 and 2024 stays. 2401 becomes 1858, which
        // a separate second test would turn back into 2401.
        if (year > 2400)
            year -= kEraOffset;
        else if (year < 1900)
            year += kEraOffset;
        return qint16(year);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_gettaxyear_Err"), e);
    }
    return 0;
}
