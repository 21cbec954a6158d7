/*
 * Matches typed text against short codes by building, for each code, the texts that the same key
 * presses give in the two keyboard layouts. acceptedForms builds them with shiftedKeys and
 * thaiKeys, matchForm compares the typed text with them in code order, and the uf_check functions
 * supply the codes. All of it rests on one key table, turned into a hash on first use and only
 * read after that.
 */
#include "ledger/PatternKeys.h"

#include <QHash>

namespace {

struct KeyCap {
    char plain;     // the key's Latin character without Shift
    char shifted;   // with Shift
    char16_t thai;  // the Thai layout without Shift
    char16_t thaiShifted;
};

// The keys the codes are typed with.
constexpr KeyCap kKeys[] = {
    {'c', 'C', u'\u0E41', u'\u0E09'},  // แ ฉ
    {'d', 'D', u'\u0E01', u'\u0E0F'},  // ก ฏ
    {'r', 'R', u'\u0E1E', u'\u0E11'},  // พ ฑ
    {'1', '!', u'\u0E45', u'+'},       // ๅ +
    {'2', '@', u'/', u'\u0E51'},       // / ๑
    {'3', '#', u'-', u'\u0E52'},       // - ๒
    {'4', '$', u'\u0E20', u'\u0E53'},  // ภ ๓
    {'5', '%', u'\u0E16', u'\u0E54'},  // ถ ๔
    {'6', '^', u'\u0E38', u'\u0E39'},  // ุ ู
    {'7', '&', u'\u0E36', u'\u0E3F'},  // ึ ฿
    {'8', '*', u'\u0E04', u'\u0E55'},  // ค ๕
};

// Plain and shifted characters are keys of the same map, so a lookup needs no Shift state: d gives
// ก and D gives ฏ.
const QHash<QChar, QChar>& thaiOf() {
    static const QHash<QChar, QChar> map = [] {
        QHash<QChar, QChar> m;
        for (const KeyCap& k : kKeys) {
            m.insert(QLatin1Char(k.plain), QChar(k.thai));
            m.insert(QLatin1Char(k.shifted), QChar(k.thaiShifted));
        }
        return m;
    }();
    return map;
}

// The same keys pressed with Shift: upper-case letters, the digit row's symbols.
QString shiftedKeys(const QString& keys) {
    QString out;
    for (const QChar c : keys) {
        const KeyCap* cap = nullptr;
        for (const KeyCap& k : kKeys)
            if (QLatin1Char(k.plain) == c.toLower()) cap = &k;
        out += cap ? QChar(QLatin1Char(cap->shifted)) : c;
    }
    return out;
}

QString matchForm(const QString& typed, const QStringList& codes) {
    const QString t = typed.trimmed();
    // thaiKeys returns an empty form for a code with an unmapped key; stopping here keeps blank
    // input from matching it.
    if (t.isEmpty()) return QString();
    for (const QString& code : codes)
        if (acceptedForms(code).contains(t)) return code;
    return QString();
}

}  // namespace

QString thaiKeys(const QString& latinKeys) {
    QString out;
    for (const QChar c : latinKeys) {
        const auto it = thaiOf().constFind(c);
        if (it == thaiOf().constEnd()) return QString();
        out += *it;
    }
    return out;
}

QStringList acceptedForms(const QString& code) {
    const QString lower = code.toLower();
    // For C1 the list is c1, C1, แๅ and ฉ+. The last needs shiftedKeys, which turns c1 into C!,
    // because toUpper leaves the digit unshifted.
    return {lower, code.toUpper(), thaiKeys(lower), thaiKeys(shiftedKeys(lower))};
}

QString uf_check_drcr(const QString& typed) { return matchForm(typed, {QStringLiteral("DR"), QStringLiteral("CR")}); }

QString uf_check_varid(const QString& typed) {
    QStringList codes;
    for (int i = 1; i <= 8; ++i) codes << QStringLiteral("C%1").arg(i);
    return matchForm(typed, codes);
}
