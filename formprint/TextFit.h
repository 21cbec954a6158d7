#pragma once
// Fitting a field value into a width counted as a reader sees the text: a base letter
// with the vowels and tone marks stacked on it or under it is one column, and a cut
// never separates a mark from its letter. Sara am stands beside its letter: a column.
#include "formprint/PrintedPage.h"

#include <QString>
#include <QVector>

namespace formprint {

// The first `width` columns of the text; the whole text when it fits or width is 0.
QString fitToWidth(const QString& text, int width);

// Every text of the page kept inside its room: a text that a rule down the form would run
// through, or that would pass the paper's edge, is set in a smaller size of its font until
// it ends short of that rule or edge. It keeps its baseline and the point its line placed
// it by (its start, middle or end); a text that fits is left as it is.
void keepTextsInTheirRooms(PrintedPage& page);

}  // namespace formprint
