/*
 * Converts typed and stored dates, years and amounts, and builds the conditions and captions of
 * report ranges from the same typed texts. Typed dates are split into parts, checked as a
 * Christian calendar date (years above 2400 lose 543) and, for display, moved into the era held in
 * the global gi_yearlang. The date 1 January 1900 stands for no date throughout, so code that
 * treats an empty box differently must test the text before converting it. Bad input either throws
 * a type mismatch or comes back as an invalid date, zero or an unchanged condition, depending on
 * the method.
 */
#include "core/cKeelwork.h"

#include "core/SvError.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

// Both start at 0, which is neither language code. The era code here compares only with kLangThai,
// so until setYearLang is called years are shown in the Christian era.
int gi_language = 0;
int gi_yearlang = 0;

namespace {

constexpr int kEraOffset = 543;  // Buddhist year = Christian year + 543

// Infinity and NaN fail these comparisons too, so they count as out of range.
bool fits16(double v) { return v >= -32768.0 && v <= 32767.0; }

// Nearest whole number, halves to the even neighbour.
double roundHalfEven(double x) {
    const double r = std::round(x);  // halves away from zero
    // Exact halves are halved, rounded and doubled, which lands on an even number: 2.5 gives 2 *
    // round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4.
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return r;
}

// Numeric value at the start of a text, blanks, tabs and line feeds skipped anywhere;
// 0 when the text does not start with a number.
double leadingValue(const QString& text) {
    QString s;
    s.reserve(text.size());
    // Blanks go even from between digits, so "25 49" reads as 2549.
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') s += c;
    }
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(s);
    if (!m.hasMatch()) return 0.0;
    QString t = m.captured(0);
    t.replace(u'd', u'e').replace(u'D', u'e');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

// Parts as split from a text, not yet checked: 31/02 fits in here, and realDate or QDate must
// judge it before use.
struct DateParts {
    int day = 0;
    int month = 0;
    int year = 0;  // as typed, either era
};

// "dd/mm/yyyy", also "d/m/yyyy" and '.' or '-' between the parts.
std::optional<DateParts> splitDateText(const QString& text) {
    // Plain ASCII (what a date box and the grids hold) is read by hand; other texts (other
    // digits or blanks) by the expression.
    const auto isAscii = [](QChar c) { return c.unicode() < 0x80; };
    if (std::all_of(text.cbegin(), text.cend(), isAscii)) {
        const qsizetype n = text.size();
        qsizetype i = 0;
        const auto blank = [&](qsizetype at) {
            const char16_t c = text[at].unicode();
            return c == u' ' || (c >= u'\t' && c <= u'\r');
        };
        // Reads up to `most` digits from i and moves i past them; false when fewer than `least`
        // were found. The year asks for exactly four, so "05/03/49" is refused.
        const auto digits = [&](int least, int most, int* value) {
            int count = 0;
            *value = 0;
            while (i < n && count < most && text[i] >= u'0' && text[i] <= u'9') {
                *value = *value * 10 + (text[i].unicode() - u'0');
                ++i;
                ++count;
            }
            return count >= least;
        };
        const auto separator = [&] {
            if (i >= n || (text[i] != u'/' && text[i] != u'.' && text[i] != u'-')) return false;
            ++i;
            return true;
        };
        while (i < n && blank(i)) ++i;
        DateParts p;
        // The order of the calls matters, as each moves i on, and the first failure ends the
        // chain. The two separators need not match: "5.3-2549" is accepted.
        if (!digits(1, 2, &p.day) || !separator() || !digits(1, 2, &p.month) || !separator() || !digits(4, 4, &p.year))
            return std::nullopt;
        while (i < n && blank(i)) ++i;
        // Anything left over refuses the text, such as the fifth digit of "05/03/25490".
        if (i != n) return std::nullopt;
        return p;
    }
    static const QRegularExpression dmy(QStringLiteral("^\\s*(\\d{1,2})[/.\\-](\\d{1,2})[/.\\-](\\d{4})\\s*$"));
    const QRegularExpressionMatch m = dmy.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return DateParts{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

// ISO "yyyy-mm-dd", optionally followed by a time, as databases return dates.
std::optional<DateParts> splitIsoText(const QString& text) {
    // A time after the date is matched but dropped: "2006-03-05 10:20:00" gives 5, 3 and 2006. The
    // year is taken as it stands, without an era rule.
    static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2})(?:[T ].*)?\\s*$"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return DateParts{m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()};
}

// The calendar date of typed parts: a year above 2400 is Buddhist. Invalid when the
// parts make no real date; years below 100 are refused as well.
QDate realDate(const DateParts& p) {
    // 2549 becomes 2006, while 2400 itself stays a Christian year.
    const int year = p.year > 2400 ? p.year - kEraOffset : p.year;
    if (year < 100) return QDate();
    return QDate(year, p.month, p.day);  // invalid for 31/02, day 0, month 13 ...
}

// Year as shown in the era of YearLang; `inGap` is set for Buddhist-era years
// 2400-2499, which show no date.
int adjustYear(int y, bool* inGap) {
    if (inGap) *inGap = false;
    // In the Thai era 2006 becomes 2549, 2549 is taken as Buddhist already and stays, and 3100
    // folds back to 2557.
    if (gi_yearlang == kLangThai) {
        if (y < 2400) return y + kEraOffset;
        if (y < 2500) {
            if (inGap) *inGap = true;
            return y;
        }
        if (y <= 3000) return y;
        return y - kEraOffset;
    }
    // In the Christian era 2549 becomes 2006 and 2006 stays; a year before 1900 is moved up, so
    // 1450 shows as 1993.
    if (y > 2400) return y - kEraOffset;
    if (y >= 1900) return y;
    return y + kEraOffset;
}

// A date box with nothing typed: only mask characters, blanks and separators.
bool isNothingTyped(const QString& text) {
    // An empty text passes, as the loop never runs. The separators '.' and '-' count as typed.
    for (QChar c : text) {
        if (c != u'_' && c != u'/' && c != u' ') return false;
    }
    return true;
}

bool isEmptyDay(int day, int month, int year) { return day == 1 && month == 1 && year == 1900; }

[[noreturn]] void throwTypeMismatch(const QString& what) {
    throw SvError(SvError::TypeMismatch, QStringLiteral("Type mismatch: %1").arg(what), QStringLiteral("cKeelwork"));
}

QString padLeft(int value, int width) {
    // Digits are filled in from the right over a row of zeros: 5 at width 2 gives "05". A value
    // with more digits than the width keeps only its last ones, so 12345 at width 4 gives "2345".
    if (value >= 0 && width <= 9) {
        QString out(width, u'0');
        for (qsizetype at = width - 1; at >= 0 && value > 0; --at, value /= 10) out[at] = QChar(u'0' + value % 10);
        return out;
    }
    return (QString(width, u'0') + QString::number(value)).right(width);
}

}  // namespace

// The literal carries the Christian year of the QDate whatever era is displayed; gi_yearlang has
// no part in it.
QString cKeelwork::StrFindDate(const QDate& aDate) const {
    if (!aDate.isValid()) throwTypeMismatch(QStringLiteral("no valid date for the SQL date literal"));
    return u'\'' + padLeft(aDate.year(), 4) + u'-' + padLeft(aDate.month(), 2) + u'-' + padLeft(aDate.day(), 2) + u'\'';
}

QString cKeelwork::Date2Str(const QVariant& Da) const {
    if (!Da.isValid() || Da.isNull()) return QString();

    DateParts p;
    const int type = Da.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        const QDate d = type == QMetaType::QDate ? Da.toDate() : Da.toDateTime().date();
        if (!d.isValid()) return QString();
        p = DateParts{d.day(), d.month(), d.year()};
    } else {
        const QString text = Da.toString();
        if (isNothingTyped(text))  // "", "__/__/____"
            return QString();
        // ISO is tried first and is final: a text of ISO shape that names no real date is refused
        // without a second try as a typed date.
        std::optional<DateParts> parts = splitIsoText(text);
        if (parts) {
            if (!QDate(parts->year, parts->month, parts->day).isValid()) parts.reset();
        } else {
            parts = splitDateText(text);
            // Checked in the Christian era but kept as typed, since adjustYear below handles both
            // eras. 29/02/2551 passes because 2008 is a leap year, though 2551 taken as a
            // Christian year is not.
            if (parts && !realDate(*parts).isValid()) parts.reset();
        }
        if (!parts) throwTypeMismatch(QStringLiteral("\"%1\" is not a date").arg(text));
        p = *parts;
    }

    if (isEmptyDay(p.day, p.month, p.year)) return QString();
    bool inGap = false;
    const int year = adjustYear(p.year, &inGap);
    // Tested again after the era change: 01/01/2443 shown in the Christian era turns into
    // 01/01/1900, which must not be displayed.
    if (inGap || isEmptyDay(p.day, p.month, year)) return QString();
    return padLeft(p.day, 2) + u'/' + padLeft(p.month, 2) + u'/' + padLeft(year, 4);
}

QString cKeelwork::DateOutOfRange(const QString& field, const QDate& date) const {
    if (!date.isValid() || (date >= FirstDate() && date <= LastDate())) return QString();
    // Shown in the era without the display's year folding, which cannot show such a year.
    auto shown = [](const QDate& d) {
        // Adds the offset plainly: 1 January 2401 reads 01/01/2944 in the Thai era, where
        // adjustYear would leave 2401 as it is.
        const int year = gi_yearlang == kLangThai ? d.year() + kEraOffset : d.year();
        return padLeft(d.day(), 2) + u'/' + padLeft(d.month(), 2) + u'/' + QString::number(year);
    };
    const bool late = date > LastDate();
    return QStringLiteral("%1 [%2] %3 %4 โปรดระบุใหม่")
        .arg(field, shown(date), late ? QStringLiteral("เกินวันที่สุดท้ายที่บันทึกได้") : QStringLiteral("ก่อนวันที่แรกที่บันทึกได้"),
             shown(late ? LastDate() : FirstDate()));
}

int cKeelwork::Year2Eng(const QString& year) const {
    const double value = leadingValue(year);
    const double y = roundHalfEven(value);
    if (!std::isfinite(y) || !fits16(y)) return 0;
    // Rounds after the subtraction, because the odd offset changes which neighbour is even: 2549.5
    // gives 2006.5 and so 2006, whereas rounding first would give 2550 and then 2007.
    if (y > 2400) return int(roundHalfEven(value - kEraOffset));
    return int(y);
}

int cKeelwork::Year2Default(int year) const {
    if (!fits16(year)) return 0;
    const int y = adjustYear(year, nullptr);
    return fits16(y) ? y : 0;
}

QDate cKeelwork::Str2Date(const QString& Da) const {
    // A box whose first place is still a mask character counts as empty even if later places are
    // filled, so "_5/03/2549" gives EmptyDate(). Callers that must tell the two apart look for the
    // leading '_' themselves.
    if (Da.startsWith(u'_') || isNothingTyped(Da)) return EmptyDate();
    const std::optional<DateParts> parts = splitDateText(Da);
    return parts ? realDate(*parts) : QDate();
}

Decimal cKeelwork::uf_CvNull(const QVariant& value) const {
    if (!value.isValid() || value.isNull()) return Decimal();
    if (value.metaType() == QMetaType::fromType<Decimal>()) return value.value<Decimal>();
    const int type = value.typeId();
    // Floating values are converted directly and not by way of their text; the remaining types are
    // parsed from their text form.
    if (type == QMetaType::Double || type == QMetaType::Float)
        return Decimal::fromDouble(value.toDouble()).value_or(Decimal());
    return Decimal::parse(value.toString()).value_or(Decimal());
}

Decimal cKeelwork::GetNumber(const QString& text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return Decimal();
    const std::optional<Decimal> value = Decimal::parse(trimmed);
    // Stricter than GetNumberFromGrid, which lets a text without '-' that is no number pass as 0.
    if (!value) throwTypeMismatch(QStringLiteral("\"%1\" is not a number").arg(trimmed));
    return *value;
}

// The object is built on the first call and every later call returns the same one, so a setting
// changed through it is seen by all its users.
cKeelwork& gobjKeelwork() {
    static cKeelwork instance;
    return instance;
}

QString uf_get_textlang(const QString& text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("T");
    // Looks at the untrimmed text, so a leading blank gives "T" even before a Latin letter. The
    // check above guarantees that there is a first character.
    const char16_t c = text.at(0).unicode();
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return QStringLiteral("E");
    return QStringLiteral("T");
}

bool isDatetext(const QString& text) {
    if (isNothingTyped(text)) return true;
    if (text.startsWith(u'_')) return false;  // partly typed: would read as the empty date
    return gobjKeelwork().Str2Date(text).isValid();
}

// ---- range criteria and captions ---------------------------------------------------

namespace {

// The condition so far, " and " when it is not empty, then the fragment and its values.
SqlCondition chained(const SqlCondition& before, const QString& fragment, const QVariantList& values) {
    // The new values must follow the earlier ones, because the "?" marks are matched to values by
    // position.
    SqlCondition c;
    c.text = before.isEmpty() ? fragment : before.text + QStringLiteral(" and ") + fragment;
    c.values = before.values + values;
    return c;
}

// The lead of a caption: the caption so far and " // ", or nothing.
QString captionLead(const QString& beforetext) {
    return beforetext.isEmpty() ? QString() : beforetext + QStringLiteral(" // ");
}

// A typed date text that names a real date; the date goes to `date`.
bool readDateBound(const cKeelwork& k, const QString& text, QDate& date) {
    // These texts are refused before Str2Date, which would turn them into 1 January 1900, a valid
    // date that would then act as a real bound.
    if (text.startsWith(u'_') || isNothingTyped(text)) return false;
    date = k.Str2Date(text);
    return date.isValid();
}

}  // namespace

SqlCondition cKeelwork::GetfindText(const QString& fieldname, const QString& as_BText, const QString& as_NText,
                                    const SqlCondition& as_Conbefore) const {
    const bool hasB = !as_BText.isEmpty();
    const bool hasN = !as_NText.isEmpty();
    // Both ends are inclusive, as are the one-sided forms. The texts are not trimmed, so a single
    // blank counts as a bound.
    if (hasB && hasN)
        return chained(as_Conbefore, QStringLiteral(" (%1 between ? and ?) ").arg(fieldname), {as_BText, as_NText});
    if (hasB) return chained(as_Conbefore, QStringLiteral(" %1 >=? ").arg(fieldname), {as_BText});
    if (hasN) return chained(as_Conbefore, QStringLiteral(" %1 <=? ").arg(fieldname), {as_NText});
    return as_Conbefore;
}

SqlCondition cKeelwork::GetfindNumber(const QString& fieldname, const Decimal& ai_BNumber, const Decimal& ai_NNumber,
                                      const SqlCondition& as_Conbefore) const {
    // Zero is a bound like any other here: 0 and 0 select only zero amounts, not all rows.
    return chained(as_Conbefore, QStringLiteral(" (%1 between ? and ?) ").arg(fieldname),
                   {QVariant::fromValue(ai_BNumber), QVariant::fromValue(ai_NNumber)});
}

SqlCondition cKeelwork::GetfindDate(const QString& fieldname, const QString& as_BText, const QString& as_NText,
                                    const SqlCondition& as_Conbefore) const {
    QDate b, n;
    // "05/03/2549" is bound as the date 2006-03-05, so the comparison does not depend on the
    // displayed era.
    const bool hasB = readDateBound(*this, as_BText, b);
    const bool hasN = readDateBound(*this, as_NText, n);
    if (hasB && hasN) return chained(as_Conbefore, QStringLiteral(" (%1 between ? and ?) ").arg(fieldname), {b, n});
    if (hasB) return chained(as_Conbefore, QStringLiteral(" %1 >=? ").arg(fieldname), {b});
    if (hasN) return chained(as_Conbefore, QStringLiteral(" %1 <=? ").arg(fieldname), {n});
    return as_Conbefore;
}

SqlCondition cKeelwork::GetfindAtDate(const QString& fieldname, const QString& as_DateText,
                                      const SqlCondition& as_Conbefore) const {
    QDate d;
    if (!readDateBound(*this, as_DateText, d)) return as_Conbefore;
    // The parentheses keep the "or" to itself when further conditions are joined with " and ".
    // Both %1 places are filled by the one arg call, while the single "?" takes one value.
    return chained(as_Conbefore, QStringLiteral(" (%1 <=? or %1 IS NULL)").arg(fieldname), {d});
}

QString cKeelwork::ShowfindText(const QString& showtext, const QString& as_BText, const QString& as_NText,
                                const QString& beforetext) const {
    const QString head = captionLead(beforetext) + u' ' + showtext;
    // The same test as in GetfindText, so the caption names just the bounds that the condition
    // holds.
    const bool hasB = !as_BText.isEmpty();
    const bool hasN = !as_NText.isEmpty();
    if (hasB && hasN) return head + u' ' + as_BText + QStringLiteral(" ถึง ") + as_NText;
    if (hasB) return head + QStringLiteral(" ตั้งแต่ ") + as_BText;
    if (hasN) return head + QStringLiteral(" ก่อนหน้า ") + as_NText;
    return head + QStringLiteral(" ทั้งหมด ");
}

QString cKeelwork::ShowfindDate(const QString& showtext, const QString& as_BText, const QString& as_NText,
                                const QString& beforetext) const {
    const QString head = captionLead(beforetext) + u' ' + showtext;
    QDate b, n;
    // The dates are read only to learn which bounds count, by the rule GetfindDate uses; a typed
    // 31/02/2549 is therefore left out of both caption and condition.
    const bool hasB = readDateBound(*this, as_BText, b);
    const bool hasN = readDateBound(*this, as_NText, n);
    if (hasB && hasN) return head + u' ' + as_BText + QStringLiteral(" ถึง ") + as_NText;
    if (hasB) return head + QStringLiteral(" ตั้งแต่วันที่ ") + as_BText;
    if (hasN) return head + QStringLiteral(" ก่อนวันที่ ") + as_NText;
    return head + QStringLiteral(" ทั้งหมด ");
}

QString cKeelwork::ShowfindAtDate(const QString& showtext, const QString& as_DateText,
                                  const QString& beforetext) const {
    const QString head = captionLead(beforetext) + u' ' + showtext;
    QDate d;
    // The other caption goes with the case in which GetfindAtDate adds no condition.
    if (readDateBound(*this, as_DateText, d)) return head + u' ' + as_DateText;
    return head + QStringLiteral(" ปัจจุบัน ");
}

Decimal cKeelwork::GetNumberFromGrid(const QString& text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return Decimal();
    // A minus sign marks a text that must not quietly turn into zero: "abc" gives 0, but "a-b"
    // throws.
    if (trimmed.contains(u'-')) {
        const std::optional<Decimal> value = Decimal::parse(trimmed);
        if (!value) throwTypeMismatch(QStringLiteral("\"%1\" is not a number").arg(trimmed));
        return *value;
    }
    // ".5" reads as 0.5 and "123,456.00" keeps its grouping; any other trimmed that is no
    // number is 0.
    return Decimal::parse(trimmed).value_or(Decimal());
}

QString eraDateTime(const QString& stored) {
    QDateTime at = QDateTime::fromString(stored.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid()) at = QDateTime::fromString(stored.trimmed(), Qt::ISODate);
    if (!at.isValid()) return stored;
    try {
        const QString date = gobjKeelwork().Date2Str(at.date());
        // Date2Str gives nothing for 1 January 1900 and for years it does not show; the stored
        // text is then returned whole, not a time alone. Otherwise "2006-03-05 14:30:00" becomes
        // "05/03/2549 14:30:00" in the Thai era.
        if (date.isEmpty()) return stored;
        return date + u' ' + at.time().toString(QStringLiteral("HH:mm:ss"));
    } catch (...) {
        return stored;
    }
}
