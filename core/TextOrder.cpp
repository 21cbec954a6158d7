#include "core/TextOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

// One collator per thread: a collator is not shared across threads.
const QCollator& thaiCollator() {
    thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Thai, QLocale::Thailand));
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

int byteOrder(QByteArrayView a, QByteArrayView b) {
    const int c = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Blanks, commas, full stops, digits and small letters: the collation ranks texts of these
// alone as their bytes do.
bool plainAscii(QByteArrayView t) {
    return std::all_of(t.begin(), t.end(), [](char c) {
        return c == ' ' || c == ',' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    });
}

}  // namespace

int compareText(const QString& a, const QString& b) {
    const int c = thaiCollator().compare(a, b);
    return c != 0 ? c : byteOrder(a.toUtf8(), b.toUtf8());
}

int compareTextUtf8(QByteArrayView a, QByteArrayView b) {
    if (plainAscii(a) && plainAscii(b)) return byteOrder(a, b);
    const int c = thaiCollator().compare(QString::fromUtf8(a), QString::fromUtf8(b));
    return c != 0 ? c : byteOrder(a, b);
}

// U+FFFF carries the highest primary weight of the collation.
QChar textOrderTop() { return QChar(0xFFFF); }
