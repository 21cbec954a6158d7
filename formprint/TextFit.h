#pragma once
// Fitting a field value into a width counted as a reader sees the text: a base letter
// with the vowels and tone marks stacked on it or under it is one column, and a cut
// never separates a mark from its letter. Sara am stands beside its letter: a column.
#include "core/FigureText.h"
#include "formprint/PrintedPage.h"

#include <QString>
#include <QVector>

namespace formprint {

// The first `width` columns of the text; the whole text when it fits or width is 0.
QString fitToWidth(const QString& text, int width);

// The smallest size a text is set in to keep it in its room: what a reader reads on paper.
inline constexpr double kSmallestPointSize = kSmallestPrintedPointSize;

// Every text of the page kept inside its room: a text that a rule down the form would run
// through, or that would pass the paper's edge, goes on as many lines as it needs (parted
// between words) where the room has free rows below it, the rows its font's size takes,
// down to the room's next rule across or the next text in it; where it has not, it is set
// in a smaller size of its font, on one line or more, until it ends short of that rule or
// edge, but never smaller than kSmallestPointSize: a text that does not fit even then is
// printed at that size on one line, past its bound. Its first line keeps the text's
// baseline and each line the point the template placed the text by (its start, middle or
// end); a text that fits is left as it is. A figure (an amount, a count or a rate) is never
// parted across rows, only set smaller, and keeps the room the templates leave between a
// rule and a figure from the rules beside it and a blank's width from the texts beside it
// on its row. Returns the figures that do not fit even at the smallest size, as placed: a
// print that holds one is refused, never printed with a figure over its neighbour or rule.
QVector<PageOp> keepTextsInTheirRooms(PrintedPage& page);

}  // namespace formprint
