#include "formprint/TextFit.h"

#include <QTextBoundaryFinder>

namespace formprint {

namespace {

constexpr char16_t kSaraAm = 0x0E33;  // a vowel written after its letter: a column of its own

// The ends of the text's columns: its grapheme clusters, each split before a sara am.
QVector<qsizetype> columnEnds(const QString& text) {
    QVector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        for (qsizetype i = start + 1; i < next; ++i)
            if (text[i] == QChar(kSaraAm)) ends.append(i);
        ends.append(next);
        start = next;
    }
    return ends;
}

}  // namespace

QString fitToWidth(const QString& text, int width) {
    if (width <= 0 || width >= text.size()) return text;
    const QVector<qsizetype> ends = columnEnds(text);
    return width >= ends.size() ? text : text.left(ends[width - 1]);
}

}  // namespace formprint
