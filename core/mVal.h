#pragma once
// The number a text starts with, read as the classic Val reads it.
#include <QString>

// The numeric part at the start of a text: blanks, tabs and line feeds are skipped
// anywhere, then an optional sign, digits and one decimal point; reading stops at the
// first other character (so "1,250.00" gives "1"). The result is plain ASCII such as
// "-12.5", or "" when the text does not start with a digit or a point and a digit.
inline QString valText(const QString& text) {
    QString out;
    bool sign = false, digits = false, point = false;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
        if ((c == u'-' || c == u'+') && !sign && !digits && !point) {
            sign = true;
            out += c;
        } else if (c >= u'0' && c <= u'9') {
            digits = true;
            out += c;
        } else if (c == u'.' && !point) {
            point = true;
            out += c;
        } else {
            break;
        }
    }
    return digits ? out : QString();
}
