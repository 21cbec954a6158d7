#pragma once
// Fitting a field value into a width counted as a reader sees the text: a base letter
// with the vowels and tone marks stacked on it or under it is one column, and a cut
// never separates a mark from its letter. Sara am stands beside its letter: a column.
#include <QString>
#include <QVector>

namespace formprint {

// The first `width` columns of the text; the whole text when it fits or width is 0.
QString fitToWidth(const QString& text, int width);

}  // namespace formprint
