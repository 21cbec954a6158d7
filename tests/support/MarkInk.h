#pragma once
// Where a Thai mark lands on a printed page: the top left corner of a PDF's first page
// rendered by pdftoppm, and the mark's ink (the marked letter less the letter printed
// alone) checked to stand over the letter.
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>

#include <string>

namespace markink {

// The first 300 x 250 pixels of the page at 150 dots per inch, in grey.
inline QImage pageCorner(const QString& pdf) {
    const QString out = pdf + QStringLiteral(".corner");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
             QStringLiteral("-x"), QStringLiteral("0"), QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-W"),
             QStringLiteral("300"), QStringLiteral("-H"), QStringLiteral("250"), QStringLiteral("-png"), pdf, out});
    p.waitForFinished(30000);
    return QImage(out + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

inline bool inked(const QImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.constScanLine(y)[x] < 128;
}

// The box of the ink in `with` farther than a few pixels from any ink of `without` (the
// whole ink when without is null), so that edges drawn a shade apart do not count.
inline QRect inkBox(const QImage& with, const QImage& without = QImage()) {
    constexpr int kNear = 3;
    QRect box;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (!inked(with, x, y)) continue;
            bool near = false;
            for (int dy = -kNear; !without.isNull() && !near && dy <= kNear; ++dy)
                for (int dx = -kNear; !near && dx <= kNear; ++dx) near = inked(without, x + dx, y + dy);
            if (!near) box |= QRect(x, y, 1, 1);
        }
    return box;
}

// Empty when the mark stands over the letter: its middle column within the letter's
// columns and its ink ending where the letter (with its upper vowel) begins.
inline std::string markOffLetter(const QImage& letterOnly, const QImage& withMark) {
    if (letterOnly.isNull() || letterOnly.size() != withMark.size()) return "not rendered";
    const QRect letter = inkBox(letterOnly);
    const QRect mark = inkBox(withMark, letterOnly);
    if (letter.isEmpty()) return "no letter";
    if (mark.isEmpty()) return "no mark";
    auto box = [](const QRect& r) {
        return std::to_string(r.left()) + ".." + std::to_string(r.right()) + " x " + std::to_string(r.top()) + ".." +
               std::to_string(r.bottom());
    };
    const int middle = mark.center().x();
    if (middle < letter.left() || middle > letter.right() || mark.bottom() > letter.top() + 3)
        return "mark " + box(mark) + " letter " + box(letter);
    return {};
}

}  // namespace markink
