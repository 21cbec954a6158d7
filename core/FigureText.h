#pragma once
// Figures in a printed text, read whole as a reader reads them: a line never breaks inside
// one, and a figure keeps clear of the rules and texts beside it.
#include <QStringView>

// The smallest size a printed text is set in to keep it in its room: what a reader reads on
// paper. A figure that does not fit even at it is refused, never printed over its neighbour.
inline constexpr double kSmallestPrintedPointSize = 7;

// The room, in twips, a printed figure keeps from the edge of its field it grows towards and from
// the rules beside it (the room the templates leave between a rule and the figure they place at
// it): it never runs into the next field's text nor touches a rule.
inline constexpr double kFigureGap = 50;

// A character of a figure's run: its digits and the marks between them ("1,025,601.47").
inline bool isFigureMark(QChar c) { return c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.'); }

// A text of figures alone, with their signs, brackets or percent: an amount, a count or a
// rate ("(1,234.50)", "-7", "7.00 %").
inline bool isFigureText(QStringView text) {
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!isFigureMark(c) && !QStringView(u"()-+% ").contains(c))
            return false;
    }
    return digit;
}
