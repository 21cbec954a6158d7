#pragma once
// Program-wide settings: interface language, year era, the company defaults that new
// documents start from, and the conversions between date values, display texts
// "dd/mm/yyyy" (in the era of YearLang) and SQL date literals.
#include "core/Decimal.h"
#include "core/SqlCondition.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// Character codes held by Language and YearLang.
inline constexpr int kLangThai = 84;     // "T"
inline constexpr int kLangEnglish = 69;  // "E"

// Shared by every cKeelwork: the interface language and the year era (character codes).
extern int gi_language;
extern int gi_yearlang;

class cKeelwork {
public:
    cKeelwork() = default;

    // The empty date value: an empty date box converts to it and it shows as "".
    static QDate EmptyDate() { return QDate(1900, 1, 1); }
    // The dates a document or record may hold: four-digit years (as stored dates are
    // written) up to the end of the last year that a typed year may name in the Christian
    // era (a year above 2400 is Buddhist), 31/12/2943 in the Buddhist era.
    static QDate FirstDate() { return QDate(1000, 1, 1); }
    static QDate LastDate() { return QDate(2400, 12, 31); }
    // The Thai refusal of a date outside FirstDate..LastDate, naming the field, with the
    // date and the bound in the era of YearLang; empty for a date inside (or no date).
    QString DateOutOfRange(const QString& field, const QDate& date) const;

    // ---- conversions -------------------------------------------------------------

    // SQL date literal with its quotes, e.g. '2006-03-05'. Throws SvError 13 for an
    // invalid date, so an impossible date never reaches the database.
    QString StrFindDate(const QDate& aDate) const;

    // Display text "dd/mm/yyyy" in the era of YearLang; "" for an empty date (null,
    // "", "__/__/____", 1 January 1900) and for years 2400-2499 in the Buddhist era.
    // Takes a QDate, a QDateTime or a date text ("dd/mm/yyyy" or "d/m/yyyy" with a year
    // of either era, or ISO "yyyy-mm-dd" as databases return it). Throws SvError 13
    // for a text that is no real date.
    QString Date2Str(const QVariant& Da) const;

    // Typed year in the Christian era: a year above 2400 is Buddhist. Halves round to
    // even; 0 for a text that does not start with a number or a value beyond 16 bits.
    int Year2Eng(const QString& year) const;

    // Year as shown in the era of YearLang (0 outside the 16-bit range).
    int Year2Default(int year) const;

    // Date of a typed text "dd/mm/yyyy" (a year above 2400 is Buddhist). An empty box
    // ("", a text starting with "_", or only blanks and '/') gives EmptyDate(); a text
    // that is no real calendar date gives an invalid QDate (31/02 is refused, never
    // rolled over into March).
    QDate Str2Date(const QString& Da) const;

    // The number, or 0 for a null value (and for a value that is not a number).
    Decimal uf_CvNull(const QVariant& value) const;

    // Typed amount: "" gives 0, ".5" 0.5, "1,234.50" 1234.5. Throws SvError 13 when the
    // text is not a number.
    Decimal GetNumber(const QString& text) const;

    // ---- range criteria and captions of the report dialogs -----------------------
    // Each Getfind member extends a WHERE condition by one range: as_Conbefore, then
    // " and " when it is not empty, then the fragment, whose bounds are "?" marks with the
    // bound values appended to the condition's values in order; a range without a bound
    // gives as_Conbefore unchanged. The field name is written as given: it must be a
    // column name from the program, never input. Texts are bound as typed, dates as
    // dates, numbers as Decimal.

    // Code range: " (f between ? and ?) ", " f >=? " or " f <=? ".
    SqlCondition GetfindText(const QString& fieldname, const QString& as_BText, const QString& as_NText,
                             const SqlCondition& as_Conbefore) const;
    // Number range, both bounds always: " (f between ? and ?) ".
    SqlCondition GetfindNumber(const QString& fieldname, const Decimal& ai_BNumber, const Decimal& ai_NNumber,
                               const SqlCondition& as_Conbefore) const;
    // Date range of typed texts "dd/mm/yyyy" (either era); a text that is no real date
    // (empty, "__/__/____", 31/02/2549) is no bound.
    SqlCondition GetfindDate(const QString& fieldname, const QString& as_BText, const QString& as_NText,
                             const SqlCondition& as_Conbefore) const;
    // On or before the date, or no date: " (f <=? or f IS NULL)".
    SqlCondition GetfindAtDate(const QString& fieldname, const QString& as_DateText,
                               const SqlCondition& as_Conbefore) const;

    // Captions of the same ranges for report headers; the bounds are shown as typed.
    // beforetext, followed by " // " when it is not empty, comes first.
    QString ShowfindText(const QString& showtext, const QString& as_BText, const QString& as_NText,
                         const QString& beforetext) const;
    QString ShowfindDate(const QString& showtext, const QString& as_BText, const QString& as_NText,
                         const QString& beforetext) const;
    QString ShowfindAtDate(const QString& showtext, const QString& as_DateText, const QString& beforetext) const;

    // Amount of a grid cell: "" gives 0, ".5" 0.5, "1,234.50" 1234.5, a text that is
    // no number gives 0. A text holding "-" must be a number: otherwise SvError 13.
    Decimal GetNumberFromGrid(const QString& text) const;

    // ---- properties --------------------------------------------------------------

    qint16 producttype() const { return m_producttype; }
    void setproducttype(qint16 vNewValue) { m_producttype = vNewValue; }

    int YearLang() const { return gi_yearlang; }
    void setYearLang(int aLang) { gi_yearlang = aLang; }

    int Language() const { return gi_language; }
    void setLanguage(int aLang) { gi_language = aLang; }

    Decimal vatrate() const { return m_vatrate; }
    void setvatrate(Decimal vNewValue) { m_vatrate = vNewValue; }

    int Boundsystem() const { return m_Boundsystem; }
    void setBoundsystem(int aBoundSystem) { m_Boundsystem = aBoundSystem; }

    Decimal psdrate() const { return m_psdrate; }
    void setpsdrate(Decimal vNewValue) { m_psdrate = vNewValue; }

    qint16 decimal_use() const { return m_decimal_use; }
    void setdecimal_use(qint16 vNewValue) { m_decimal_use = vNewValue; }

    qint16 vattype() const { return m_vattype; }
    void setvattype(qint16 vNewValue) { m_vattype = vNewValue; }

    bool docsametax() const { return m_docsametax; }
    void setdocsametax(bool vNewValue) { m_docsametax = vNewValue; }

    bool EditTotalPrice_P() const { return m_EditTotalPrice_P; }
    void setEditTotalPrice_P(bool vNewValue) { m_EditTotalPrice_P = vNewValue; }

    bool EditTotalPrice_S() const { return m_EditTotalPrice_S; }
    void setEditTotalPrice_S(bool vNewValue) { m_EditTotalPrice_S = vNewValue; }

    bool EditName_P() const { return m_EditName_P; }
    void setEditName_P(bool vNewValue) { m_EditName_P = vNewValue; }

    bool EditName_S() const { return m_EditName_S; }
    void setEditName_S(bool vNewValue) { m_EditName_S = vNewValue; }

private:
    Decimal m_vatrate = 7;
    Decimal m_psdrate = 3;
    qint16 m_decimal_use = 2;
    qint16 m_vattype = 0;
    bool m_docsametax = true;
    bool m_EditTotalPrice_S = false;
    bool m_EditName_S = false;
    bool m_EditTotalPrice_P = false;
    bool m_EditName_P = false;
    int m_Boundsystem = 0;
    qint16 m_producttype = 0;
};

// The one settings object of the program, created on first use.
cKeelwork& gobjKeelwork();

// "E" when the text starts with a Latin letter, else "T" (also for a blank text).
QString uf_get_textlang(const QString& text);

// True when a typed date text is an empty box (nothing typed: "", "__/__/____") or a
// real calendar date that Str2Date reads; forms check this before saving.
bool isDatetext(const QString& text);

// A stored moment "yyyy-MM-dd HH:mm:ss" (or with 'T') shown as "dd/mm/yyyy HH:mm:ss" in
// the era of YearLang; a text that is no such moment comes back as it stands.
QString eraDateTime(const QString& stored);
