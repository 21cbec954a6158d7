/*
 * Spells an amount as English or Thai words in parentheses. Both functions first split the amount
 * with roundToSatang() into a sign, whole baht and satang, then turn the baht into decimal digits
 * and look each digit up in the word tables by its place. The English walk goes from the last
 * digit and prepends, since a teen takes two digits at once; the Thai walk goes from the first and
 * appends, its place units repeating every six digits.
 */
#include "formprint/AmountWords.h"

#include <QStringList>

#include <cstdint>

namespace formprint {

namespace {

// Whole baht and satang of the amount rounded to the satang, and its sign.
struct Rounded {
    bool negative = false;
    std::int64_t baht = 0;
    int satang = 0;
};

Rounded roundToSatang(Decimal amount) {
    const std::int64_t raw = amount.raw();
    // Negating in unsigned arithmetic keeps the lowest 64-bit value defined, where -raw would
    // overflow.
    const std::uint64_t magnitude = raw < 0 ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
    constexpr std::uint64_t kPerSatang = std::uint64_t(Decimal::kUnit / 100);
    std::uint64_t satang = magnitude / kPerSatang;
    // Compares the remainder with what is left to the next satang, so an exact half rounds up in
    // magnitude without doubling anything.
    if (magnitude % kPerSatang >= kPerSatang - magnitude % kPerSatang) ++satang;  // half away from zero
    Rounded r;
    r.baht = std::int64_t(satang / 100);
    r.satang = int(satang % 100);
    // An amount that rounds to nothing loses its sign, so -0.001 reads as zero, not minus zero.
    r.negative = raw < 0 && satang != 0;
    return r;
}

const QStringList kOnes = {QStringLiteral("zero"),  QStringLiteral("one"),   QStringLiteral("two"),
                           QStringLiteral("three"), QStringLiteral("four"),  QStringLiteral("five"),
                           QStringLiteral("six"),   QStringLiteral("seven"), QStringLiteral("eight"),
                           QStringLiteral("nine")};
const QStringList kTeens = {QStringLiteral("ten"),      QStringLiteral("eleven"),    QStringLiteral("twelve"),
                            QStringLiteral("thirteen"), QStringLiteral("fourteen"),  QStringLiteral("fifteen"),
                            QStringLiteral("sixteen"),  QStringLiteral("seventeen"), QStringLiteral("eighteen"),
                            QStringLiteral("nineteen")};
const QStringList kTens = {QString(),
                           QStringLiteral("ten"),
                           QStringLiteral("twenty"),
                           QStringLiteral("thirty"),
                           QStringLiteral("forty"),
                           QStringLiteral("fifty"),
                           QStringLiteral("sixty"),
                           QStringLiteral("seventy"),
                           QStringLiteral("eighty"),
                           QStringLiteral("ninty")};
const QStringList kGroups = {QString(), QStringLiteral("thousand"), QStringLiteral("million"),
                             QStringLiteral("billion"), QStringLiteral("trillion")};

const QStringList kThaiDigits = {
    QStringLiteral("ศูนย์"), QStringLiteral("หนึ่ง"), QStringLiteral("สอง"), QStringLiteral("สาม"), QStringLiteral("สี่"),
    QStringLiteral("ห้า"),  QStringLiteral("หก"),  QStringLiteral("เจ็ด"), QStringLiteral("แปด"), QStringLiteral("เก้า")};
// The digit word of a tens place: none for 1 (สิบ alone), ยี่ for 2.
const QStringList kThaiTensDigits = {QString(),
                                     QString(),
                                     QStringLiteral("ยี่"),
                                     QStringLiteral("สาม"),
                                     QStringLiteral("สี่"),
                                     QStringLiteral("ห้า"),
                                     QStringLiteral("หก"),
                                     QStringLiteral("เจ็ด"),
                                     QStringLiteral("แปด"),
                                     QStringLiteral("เก้า")};
// Place units by place number modulo 6 (1 = units).
const QStringList kThaiUnits = {QStringLiteral("แสน"), QStringLiteral("ล้าน"), QStringLiteral("สิบ"),
                                QStringLiteral("ร้อย"), QStringLiteral("พัน"),  QStringLiteral("หมื่น")};

}  // namespace

// 1234.50 starts as "and 50/100" and gains "four ", "thirty ", "two hundred " and "one thousand "
// in front, in that order.
QString amountInEnglishWords(Decimal amount) {
    const Rounded r = roundToSatang(amount);
    const QString digits = QString::number(r.baht);
    QString text =
        r.satang == 0 ? QStringLiteral(" Baht") : QStringLiteral("and %1/100").arg(r.satang, 2, 10, QLatin1Char('0'));
    // Walk from the last digit; p is the place from the right (1 = units).
    for (int i = digits.size() - 1; i >= 0; --i) {
        const int p = int(digits.size()) - i;
        const int digit = digits[i].digitValue();
        if (p % 3 == 0) {
            if (digit != 0) text.prepend(kOnes[digit] + QStringLiteral(" hundred "));
        } else if (p % 3 == 2) {
            if (digit != 0) text.prepend(kTens[digit] + QLatin1Char(' '));
        } else {
            QString word;
            bool groupEmpty = false;
            // The leading digit has no tens digit before it to look at; this is also where a baht
            // part of 0 gets its "zero".
            if (i == 0) {
                word = kOnes[digit] + QLatin1Char(' ');
            } else if (digits[i - 1] == QLatin1Char('1')) {
                // For 11 the units step writes "eleven " and skips the tens digit, which would
                // otherwise add "ten " in front.
                word = kTeens[digit] + QLatin1Char(' ');
                --i;  // the tens digit is taken
            } else if (digit != 0) {
                word = kOnes[digit] + QLatin1Char(' ');
            } else {
                // A zero units digit still needs its group word when the tens or hundreds digit is
                // set: 20000 gives "twenty thousand", while 1000000 leaves "thousand" out.
                groupEmpty = digits[i - 1] == QLatin1Char('0') && (i < 2 || digits[i - 2] == QLatin1Char('0'));
            }
            if (p > 1 && !groupEmpty) word += kGroups.value((p - 1) / 3) + QLatin1Char(' ');
            text.prepend(word);
        }
    }
    if (r.negative) text.prepend(QStringLiteral("minus "));
    // Done after the sign, so that the capital falls on "Minus" when there is one.
    text[0] = text[0].toUpper();
    return QLatin1Char('(') + text + QLatin1Char(')');
}

QString amountInThaiWords(Decimal amount) {
    const Rounded r = roundToSatang(amount);
    // Without this a zero amount would come out as "ถ้วน" alone, as the baht part below is skipped
    // for zero.
    if (r.baht == 0 && r.satang == 0) return QStringLiteral("(ศูนย์บาทถ้วน)");
    QString words;
    if (r.negative) words = QStringLiteral("ลบ");
    if (r.baht > 0) {
        const QString digits = QString::number(r.baht);
        int previous = 0;
        for (int i = 0; i < digits.size(); ++i) {
            const int n = int(digits.size()) - i;
            const int digit = digits[i].digitValue();
            const QString unit = n == 1 ? QString() : kThaiUnits[n % 6];
            QString digitWord = n % 6 == 2 ? kThaiTensDigits[digit] : kThaiDigits[digit];
            // A 1 after a non-zero tens digit is เอ็ด: 21 is ยี่สิบเอ็ด, but 101 ends in หนึ่ง.
            // The millions place follows the same rule.
            if (n % 6 == 1 && digit == 1 && previous != 0) digitWord = QStringLiteral("เอ็ด");
            // A zero at the millions place still writes ล้าน: 10000000 is สิบ followed by ล้าน. At
            // the units place the unit is empty, so nothing is added.
            if (digit != 0)
                words += digitWord + unit;
            else if (n % 6 == 1)
                words += unit;
            previous = digit;
        }
        words += QStringLiteral("บาท");
    }
    if (r.satang == 0) {
        words += QStringLiteral("ถ้วน");
    } else {
        const int tens = r.satang / 10, units = r.satang % 10;
        if (tens != 0) words += kThaiTensDigits[tens] + QStringLiteral("สิบ");
        // 0.21 gives ยี่สิบเอ็ดสตางค์ and 0.01 gives หนึ่งสตางค์, both without a baht part.
        if (units != 0) words += units == 1 && tens != 0 ? QStringLiteral("เอ็ด") : kThaiDigits[units];
        words += QStringLiteral("สตางค์");
    }
    return QLatin1Char('(') + words + QLatin1Char(')');
}

}  // namespace formprint
