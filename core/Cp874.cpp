#include "core/Cp874.h"

#include <array>

namespace {

constexpr char16_t kUndefined = 0xFFFD;

// Bytes 0x80..0xFF. Windows-874 adds the euro sign, the ellipsis, curly quotes,
// the bullet and the dashes at 0x80..0x9F, which TIS-620 leaves empty.
constexpr std::array<char16_t, 128> buildHighHalf() {
    std::array<char16_t, 128> t{};
    for (auto& c : t) c = kUndefined;
    t[0x80 - 0x80] = 0x20AC;
    t[0x85 - 0x80] = 0x2026;
    t[0x91 - 0x80] = 0x2018;
    t[0x92 - 0x80] = 0x2019;
    t[0x93 - 0x80] = 0x201C;
    t[0x94 - 0x80] = 0x201D;
    t[0x95 - 0x80] = 0x2022;
    t[0x96 - 0x80] = 0x2013;
    t[0x97 - 0x80] = 0x2014;
    t[0xA0 - 0x80] = 0x00A0;
    for (int b = 0xA1; b <= 0xDA; ++b) t[b - 0x80] = char16_t(0x0E01 + (b - 0xA1));
    for (int b = 0xDF; b <= 0xFB; ++b) t[b - 0x80] = char16_t(0x0E3F + (b - 0xDF));
    return t;
}

constexpr std::array<char16_t, 128> kHigh = buildHighHalf();

int byteFor(char16_t c) {
    if (c < 0x80) return c;
    for (int i = 0; i < 128; ++i)
        if (kHigh[i] == c && c != kUndefined) return 0x80 + i;
    return -1;
}

}  // namespace

namespace Cp874 {

QByteArray fromUnicode(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        int b;
        if (c < 0x80)
            b = c;
        else if (c >= 0x0E01 && c <= 0x0E3A)
            b = 0xA1 + (c - 0x0E01);
        else if (c >= 0x0E3F && c <= 0x0E5B)
            b = 0xDF + (c - 0x0E3F);
        else
            b = byteFor(c);
        out.append(char(b < 0 ? '?' : b));
    }
    return out;
}

QString toUnicode(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char raw : bytes) {
        const auto b = static_cast<unsigned char>(raw);
        out.append(QChar(b < 0x80 ? char16_t(b) : kHigh[b - 0x80]));
    }
    return out;
}

bool canEncode(const QString& text) {
    for (QChar ch : text)
        if (ch.unicode() >= 0x80 && byteFor(ch.unicode()) < 0) return false;
    return true;
}

}  // namespace Cp874
