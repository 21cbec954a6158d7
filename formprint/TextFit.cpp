#include "formprint/TextFit.h"

#include <QTextBoundaryFinder>

namespace formprint {

int displayColumns(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int columns = 0;
    while (finder.toNextBoundary() > 0) ++columns;
    return columns;
}

QString fitToWidth(const QString& text, int width) {
    if (width <= 0 || width >= text.size()) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int columns = 0;
    qsizetype end = 0;
    while (columns < width) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        end = next;
        ++columns;
    }
    return text.left(end);
}

}  // namespace formprint
