#pragma once
// How a face reads at the screen's scale, read from its ink drawn by a label of the
// programs' or by a text box in a window (grabbed offscreen, so at the screen's device pixel
// ratio):
//  - Marks: how many pixels lighter than a third of full ink stand between each tone mark
//    and the letters and vowels it stands on, wherever the text starts on a whole logical
//    pixel of the window, across and down (each fraction of a device pixel that start falls
//    on at a fractional scale); -1 where the mark touches them or shows no ink of its own.
//  - Letters: the pixels (a logical pixel's worth) by which the shapes of two letters read
//    alike (ล ถ ด, ข ช, บ ป, ม น) differ where they match best, and the loops each keeps
//    open against the loops the face draws it with (drawn eight times as large).
//  - Figures: the width of "1,070.00" in logical pixels and the darkness of its strokes (the
//    darkest pixel of each stroke across its middle rows, 1 black).
#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace faceink {

// Words with a tone mark over a letter with a tall stroke (ป ฝ ฟ), over an upper vowel, and
// two stacked over one letter.
inline const QStringList kMarkedWords = {
    QStringLiteral("ป่า"), QStringLiteral("ฝ่าย"), QStringLiteral("ปุ่น"), QStringLiteral("ญี่ปุ่น"), QStringLiteral("ปั้น"),
    QStringLiteral("ฟ้า"), QStringLiteral("ป๊ะ"),  QStringLiteral("ดื่ม"), QStringLiteral("ชื่อ"),  QStringLiteral("ก่อน")};

// Letters a reader takes for one another where a loop or a flag closes up.
inline const QList<QStringList> kLookAlikes = {{QStringLiteral("ล"), QStringLiteral("ถ"), QStringLiteral("ด")},
                                               {QStringLiteral("ข"), QStringLiteral("ช")},
                                               {QStringLiteral("บ"), QStringLiteral("ป")},
                                               {QStringLiteral("ม"), QStringLiteral("น")}};

inline const QString kFigures = QStringLiteral("1,070.00");

// How dark each device pixel is, 0 the paper and 1 full ink.
struct Ink {
    int width = 0;
    int height = 0;
    qreal ratio = 1;  // device pixels a logical one
    std::vector<float> at;
    float operator()(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.f : at[std::size_t(y) * width + x];
    }
};

// What draws a text: a label, or a text box (frameless, its text to the right, as a number
// box's) standing in a window.
enum class Drawn { ByLabel, ByTextBox };

// `text` in `face`, black on white, `indent` logical pixels in from the top left: drawn by a
// label, or by a text box that far into a window, and grabbed as the window system would show it.
inline Ink inkOf(const QFont& face, const QString& text, QPoint indent = {}, Drawn by = Drawn::ByLabel) {
    QLabel label;
    QWidget window;
    QLineEdit box(&window);
    QWidget& shown = by == Drawn::ByLabel ? static_cast<QWidget&>(label) : window;
    QPalette colours = shown.palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::Text, Qt::black);
    shown.setAttribute(Qt::WA_DontShowOnScreen);
    shown.setFont(face);
    shown.setAutoFillBackground(true);
    shown.setPalette(colours);
    if (by == Drawn::ByLabel) {
        label.setContentsMargins(8 + indent.x(), 8 + indent.y(), 8, 8);
        label.setText(text);
        label.adjustSize();
    } else {
        box.setFrame(false);
        box.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box.setText(text);
        box.setCursorPosition(0);
        box.setGeometry(
            QRect(QPoint(8, 8) + indent, box.sizeHint() + QSize(box.fontMetrics().horizontalAdvance(text), 0)));
        window.resize(box.geometry().bottomRight().x() + 9, box.geometry().bottomRight().y() + 9);
    }
    shown.show();
    QApplication::processEvents();
    const QPixmap grabbed = shown.grab();
    const QImage grey = grabbed.toImage().convertToFormat(QImage::Format_Grayscale8);
    Ink ink;
    ink.width = grey.width();
    ink.height = grey.height();
    ink.ratio = grabbed.devicePixelRatio();
    ink.at.resize(std::size_t(ink.width) * ink.height);
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            ink.at[std::size_t(y) * ink.width + x] = float(255 - grey.constScanLine(y)[x]) / 255.f;
    return ink;
}

inline bool isToneMark(QChar c) { return c.unicode() >= 0x0E48 && c.unicode() <= 0x0E4B; }

inline QString withoutToneMarks(const QString& word) {
    QString bare;
    for (QChar c : word)
        if (!isToneMark(c)) bare += c;
    return bare;
}

constexpr float kInkLevel = 1.f / 3;

// The light pixels between the tone marks of `word` and the rest of its ink, drawn from
// `indent`: -1 where they touch or a mark shows no ink of its own.
inline int markGapAt(const QFont& face, const QString& word, QPoint indent, Drawn by = Drawn::ByLabel) {
    const Ink marked = inkOf(face, word, indent, by);
    const Ink bare = inkOf(face, withoutToneMarks(word), indent, by);
    std::vector<std::pair<int, int>> mark;
    std::vector<std::pair<int, int>> rest;
    for (int y = 0; y < marked.height; ++y)
        for (int x = 0; x < marked.width; ++x) {
            if (marked(x, y) >= kInkLevel && marked(x, y) - bare(x, y) >= kInkLevel) mark.emplace_back(x, y);
            if (bare(x, y) >= kInkLevel) rest.emplace_back(x, y);
        }
    if (mark.empty()) return -1;
    int nearest = std::numeric_limits<int>::max();
    for (const auto& [mx, my] : mark)
        for (const auto& [rx, ry] : rest) nearest = std::min(nearest, std::max(std::abs(mx - rx), std::abs(my - ry)));
    return nearest - 1 > 0 ? nearest - 1 : -1;
}

// The least of it wherever the word starts on a whole logical pixel (a device pixel's
// fraction across and down at a fractional scale: four starts each way cover 125%).
inline int markGap(const QFont& face, const QString& word, Drawn by = Drawn::ByLabel) {
    int least = std::numeric_limits<int>::max();
    for (int down = 0; down < 4; ++down)
        for (int across = 0; across < 4; ++across)
            least = std::min(least, markGapAt(face, word, QPoint(across, down), by));
    return least;
}

// Its shape: ink where it reaches `part` of its darkest, paper elsewhere.
inline std::vector<char> shapeOf(const Ink& ink, float part) {
    const float most = ink.at.empty() ? 0.f : *std::max_element(ink.at.begin(), ink.at.end());
    std::vector<char> shape(ink.at.size());
    for (std::size_t i = 0; i < shape.size(); ++i) shape[i] = most > 0 && ink.at[i] >= most * part;
    return shape;
}

// Where the ink's weight lies.
inline std::pair<double, double> middleOf(const Ink& ink) {
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            sum += ink(x, y);
            sx += ink(x, y) * x;
            sy += ink(x, y) * y;
        }
    return sum > 0 ? std::pair{sx / sum, sy / sum} : std::pair{0.0, 0.0};
}

// The pixels two letters' shapes differ by, laid over each other where they match best
// (their middles together, then up to two pixels each way), a logical pixel's worth: ink
// a quarter of the darkest counts, as a stem hinted across two pixels is two grey ones.
inline double pixelsApart(const Ink& a, const Ink& b) {
    const std::vector<char> sa = shapeOf(a, 0.25f), sb = shapeOf(b, 0.25f);
    const auto at = [](const std::vector<char>& s, const Ink& ink, int x, int y) {
        return x >= 0 && y >= 0 && x < ink.width && y < ink.height && s[std::size_t(y) * ink.width + x];
    };
    const auto [ax, ay] = middleOf(a);
    const auto [bx, by] = middleOf(b);
    const int ox = int(std::lround(bx - ax)), oy = int(std::lround(by - ay));
    int best = std::numeric_limits<int>::max();
    for (int dy = oy - 2; dy <= oy + 2; ++dy)
        for (int dx = ox - 2; dx <= ox + 2; ++dx) {
            int differ = 0;
            for (int y = std::min(0, -dy); y < std::max(a.height, b.height - dy); ++y)
                for (int x = std::min(0, -dx); x < std::max(a.width, b.width - dx); ++x)
                    differ += at(sa, a, x, y) != at(sb, b, x + dx, y + dy);
            best = std::min(best, differ);
        }
    return best / (a.ratio * a.ratio);
}

// The loops of a letter: paper (lighter than half its darkest) closed in by its ink.
inline int loopsOf(const Ink& ink) {
    const std::vector<char> shape = shapeOf(ink, 0.5f);
    std::vector<char> seen(shape.size(), 0);
    int loops = 0;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            const std::size_t i = std::size_t(y) * ink.width + x;
            if (shape[i] || seen[i]) continue;
            bool open = false;
            std::vector<std::pair<int, int>> next{{x, y}};
            seen[i] = 1;
            while (!next.empty()) {
                const auto [px, py] = next.back();
                next.pop_back();
                if (px == 0 || py == 0 || px == ink.width - 1 || py == ink.height - 1) open = true;
                for (const auto& [nx, ny] : {std::pair{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}}) {
                    if (nx < 0 || ny < 0 || nx >= ink.width || ny >= ink.height) continue;
                    const std::size_t j = std::size_t(ny) * ink.width + nx;
                    if (shape[j] || seen[j]) continue;
                    seen[j] = 1;
                    next.emplace_back(nx, ny);
                }
            }
            if (!open) ++loops;
        }
    return loops;
}

// The letter's loops as drawn large: what the face draws, whatever the size.
inline int loopsDrawn(const QFont& face, const QString& letter) {
    QFont large = face;
    large.setPixelSize(QFontInfo(face).pixelSize() * 8);
    large.setHintingPreference(QFont::PreferNoHinting);
    return loopsOf(inkOf(large, letter));
}

struct Figures {
    double width = 0;   // logical pixels
    double stroke = 0;  // 0 to 1
};

inline Figures figuresOf(const QFont& face) {
    const Ink ink = inkOf(face, kFigures);
    int left = ink.width, right = -1, top = ink.height, bottom = -1;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (ink(x, y) >= kInkLevel) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Figures f;
    if (right < left) return f;
    f.width = (right - left + 1) / ink.ratio;
    double peaks = 0;
    int strokes = 0;
    const int third = (bottom - top) / 3;
    for (int y = top + third; y <= bottom - third; ++y)
        for (int x = left; x <= right;) {
            if (ink(x, y) < 0.1f) {
                ++x;
                continue;
            }
            float peak = 0;
            for (; x <= right && ink(x, y) >= 0.1f; ++x) peak = std::max(peak, ink(x, y));
            peaks += peak;
            ++strokes;
        }
    f.stroke = strokes ? peaks / strokes : 0;
    return f;
}

}  // namespace faceink
