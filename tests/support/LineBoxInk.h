#pragma once
// Whether a window's line boxes show Thai marks whole and seen: each text box of the window
// (its look-up boxes', spin boxes' and editable combo boxes' too) is given texts of Thai
// marks and grabbed offscreen with them and without them.
//  - Whole: the rows the ink of a text of stacked marks takes (what the text changed) are
//    counted against the same text in a box of the same width, font, colours, frame and
//    alignment made three times as high. Fewer rows: a mark above or below is cut.
//  - Seen: for each word of marks over letters, the ink the marks add that stands apart from
//    the letters (a part of the ink that a lighter gap keeps from every letter's stroke) is
//    measured against the same word drawn four times as large in the box's face, its measure
//    scaled down by the area. Less than half: a mark is drawn onto a letter's stroke (a tone
//    mark over ป ฝ ฟ on the tall stroke: "ป่า" reads "ปา"). The large drawing shows the marks
//    where the face puts them whatever the box's size, so a mark lost at the box's size is
//    caught even though a taller box of that size would lose it too.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace lineboxink {

// Tone marks over upper vowels and over consonants, below vowels, and letters with tails
// below; the first word has a mark each way, so that a narrow box shows both.
inline const QString kStackedMarks = QStringLiteral("ปุ่น ดื่ม ชื่อ ปั้น ญี่ปุ่น ฤดู");

// The rows (and columns) where the two grabs differ by more than half the most they differ
// anywhere, so that a grey text on grey counts as a black one on white.
inline QRect inkBetween(const QImage& with, const QImage& without) {
    const QImage a = with.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = without.convertToFormat(QImage::Format_Grayscale8);
    const int w = std::min(a.width(), b.width());
    const int h = std::min(a.height(), b.height());
    const auto diff = [&](int x, int y) { return std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x])); };
    int most = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) most = std::max(most, diff(x, y));
    QRect box;
    for (int y = 0; most > 0 && y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (2 * diff(x, y) > most) box |= QRect(x, y, 1, 1);
    return box;
}

// The ink of `text` in the box as it stands, shown from its start; what the box took of
// the text (its length limit cuts it) in *took. The box's text is put back.
inline QRect inkIn(QLineEdit& box, const QString& text, QString* took = nullptr) {
    const QString kept = box.text();
    const QString placeholder = box.placeholderText();
    box.setPlaceholderText(QString());
    box.setText(text);
    box.setCursorPosition(0);
    if (took) *took = box.text();
    const QImage with = box.grab().toImage();
    box.setText(QString());
    const QImage without = box.grab().toImage();
    box.setText(kept);
    box.setPlaceholderText(placeholder);
    return inkBetween(with, without);
}

// Empty when the box shows the marks whole (or takes none of them); else what it shows
// against the tall box.
inline QString cutMarks(QLineEdit& box) {
    QString took;
    const QRect shown = inkIn(box, kStackedMarks, &took);
    if (took.trimmed().isEmpty()) return {};
    QLineEdit tall;
    tall.setAttribute(Qt::WA_DontShowOnScreen);
    tall.setFont(box.font());
    tall.setPalette(box.palette());
    tall.setStyleSheet(box.styleSheet());
    tall.setEnabled(box.isEnabled());
    tall.setReadOnly(box.isReadOnly());
    tall.setFrame(box.hasFrame());
    tall.setAlignment(box.alignment());
    tall.setTextMargins(box.textMargins());
    tall.resize(box.width(), box.height() * 3);
    tall.show();
    QApplication::processEvents();
    const QRect whole = inkIn(tall, took);
    if (whole.isEmpty()) return QStringLiteral("no ink in a tall box");
    if (shown.height() >= whole.height()) return {};
    return QStringLiteral("%1 px high: ink %2 rows (%3..%4), %5 in a box tall enough")
        .arg(box.height())
        .arg(shown.height())
        .arg(shown.top())
        .arg(shown.bottom())
        .arg(whole.height());
}

// Words of marks over letters: a tone mark over each tall letter (ป ฝ ฟ) and over a round
// one, over an upper vowel, and two marks stacked.
inline const QStringList kMarkedWords = {QStringLiteral("ป่า"), QStringLiteral("ปุ่น"),  QStringLiteral("ฝ่าย"),
                                         QStringLiteral("ฟ้า"), QStringLiteral("ป๊ะ"),  QStringLiteral("ปั้น"),
                                         QStringLiteral("ดื่ม"), QStringLiteral("ญี่ปุ่น"), QStringLiteral("ก่อน")};

// The marks that stand over the letters: the upper vowels, the tone marks and the signs.
inline bool isUpperMark(QChar c) {
    const ushort u = c.unicode();
    return u == 0x0E31 || (u >= 0x0E34 && u <= 0x0E37) || (u >= 0x0E47 && u <= 0x0E4E);
}

inline QString withoutUpperMarks(const QString& text) {
    QString bare;
    for (QChar c : text)
        if (!isUpperMark(c)) bare += c;
    return bare;
}

// How dark each pixel of `image` is against `blank` (0 none, 1 the darkest of `scale`).
struct Ink {
    int width = 0;
    int height = 0;
    std::vector<float> at;
};

inline Ink inkOf(const QImage& image, const QImage& blank, const QImage& scale) {
    const QImage a = image.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = blank.convertToFormat(QImage::Format_Grayscale8);
    const QImage s = scale.convertToFormat(QImage::Format_Grayscale8);
    Ink ink;
    ink.width = std::min({a.width(), b.width(), s.width()});
    ink.height = std::min({a.height(), b.height(), s.height()});
    int most = 0;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            most = std::max(most, std::abs(int(s.constScanLine(y)[x]) - int(b.constScanLine(y)[x])));
    ink.at.assign(std::size_t(ink.width) * ink.height, 0.f);
    for (int y = 0; most > 0 && y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            ink.at[std::size_t(y) * ink.width + x] =
                std::min(1.f, float(std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]))) / most);
    return ink;
}

// The ink the marks add (`marked` less `letters`) in the parts of `marked` that hold no ink
// of the letters: at some level the part is cut off from every letter's stroke, and its
// darkest pixel is at least two and a half times that level and half the darkest ink.
inline double inkApart(const Ink& marked, const Ink& letters) {
    const int w = marked.width, h = marked.height;
    const auto at = [](const Ink& ink, int x, int y) { return ink.at[std::size_t(y) * ink.width + x]; };
    double best = 0;
    for (float level = 0.10f; level < 0.36f; level += 0.05f) {
        std::vector<int> part(std::size_t(w) * h, 0);
        int parts = 0;
        double apart = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (part[std::size_t(y) * w + x] || at(marked, x, y) <= level) continue;
                ++parts;
                bool letter = false;
                float peak = 0;
                double added = 0;
                std::vector<std::pair<int, int>> open{{x, y}};
                part[std::size_t(y) * w + x] = parts;
                while (!open.empty()) {
                    const auto [px, py] = open.back();
                    open.pop_back();
                    if (py < letters.height && px < letters.width && at(letters, px, py) > level) letter = true;
                    peak = std::max(peak, at(marked, px, py));
                    const float under = py < letters.height && px < letters.width ? at(letters, px, py) : 0.f;
                    added += std::max(0.f, at(marked, px, py) - under);
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = px + dx, ny = py + dy;
                            if (nx < 0 || ny < 0 || nx >= w || ny >= h || part[std::size_t(ny) * w + nx] ||
                                at(marked, nx, ny) <= level)
                                continue;
                            part[std::size_t(ny) * w + nx] = parts;
                            open.push_back({nx, ny});
                        }
                }
                if (!letter && peak >= std::max(2.5f * level, 0.5f)) apart += added;
            }
        best = std::max(best, apart);
    }
    return best;
}

// The marks' ink apart from the letters in `word` drawn four times as large in `face`,
// scaled down by the area (kept for each face and word).
inline double largeInkApart(const QFont& face, const QString& word) {
    static QHash<QString, double> known;
    const QString key = face.key() + QLatin1Char('|') + word;
    if (const auto found = known.constFind(key); found != known.cend()) return *found;
    constexpr int kScale = 4;
    QFont large = face;
    large.setPixelSize(QFontInfo(face).pixelSize() * kScale);
    const QFontMetrics m(large);
    const QSize size(m.horizontalAdvance(word) + 4 * kScale, m.height() + 4 * kScale);
    const auto draw = [&](const QString& text) {
        QImage image(size, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(large);
        p.setPen(Qt::black);
        p.drawText(QPoint(2 * kScale, 2 * kScale + m.ascent()), text);
        return image;
    };
    QImage blank(size, QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    const QImage marked = draw(word);
    const QImage letters = draw(withoutUpperMarks(word));
    const double apart =
        inkApart(inkOf(marked, blank, marked), inkOf(letters, blank, marked)) / double(kScale * kScale);
    known.insert(key, apart);
    return apart;
}

// The box grabbed with `text` shown from its start; the box's text is put back by the caller.
inline QImage grabWith(QLineEdit& box, const QString& text) {
    box.setText(text);
    box.setCursorPosition(0);
    return box.grab().toImage();
}

// Empty when the box shows every mark of the words apart from its letters as the words drawn
// large do (or can hold no word whole); else the words whose marks it draws onto the letters.
inline QString lostMarks(QLineEdit& box) {
    const QString kept = box.text();
    const QString placeholder = box.placeholderText();
    const bool modified = box.isModified();
    box.setPlaceholderText(QString());
    const QImage blank = grabWith(box, QString());
    const int room = box.contentsRect().width() - box.textMargins().left() - box.textMargins().right() - 8;
    QStringList lost;
    for (const QString& word : kMarkedWords) {
        if (box.fontMetrics().horizontalAdvance(word) > room) continue;
        const QImage marked = grabWith(box, word);
        if (box.text() != word) continue;  // a length limit or a validator took part of it
        const QImage letters = grabWith(box, withoutUpperMarks(word));
        const double large = largeInkApart(box.font(), word);
        const double shown = inkApart(inkOf(marked, blank, marked), inkOf(letters, blank, marked));
        if (shown < 0.5 * large)
            lost << QStringLiteral("%1 (%2 of %3)").arg(word).arg(shown, 0, 'f', 1).arg(large, 0, 'f', 1);
    }
    box.setText(kept);
    box.setPlaceholderText(placeholder);
    box.setModified(modified);
    if (lost.isEmpty()) return {};
    return QStringLiteral("%1 at %2 px: marks drawn onto the letters in %3")
        .arg(QFontInfo(box.font()).family())
        .arg(QFontInfo(box.font()).pixelSize())
        .arg(lost.join(QStringLiteral(", ")));
}

// The line boxes of a shown window that cut the marks or draw them onto the letters, each as "name: what it shows"; the
// count of boxes read is added to *read. A box that cannot hold the text (a mask, a
// password) or that is not in sight is left out.
inline QStringList cutBoxes(QWidget& window, int* read = nullptr) {
    QStringList cut;
    for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
        if (!box->isVisible() || box->width() < 8 || box->echoMode() != QLineEdit::Normal ||
            !box->inputMask().isEmpty())
            continue;
        if (read) ++*read;
        QString fault = cutMarks(*box);
        // A number box shows figures only: no Thai mark to see in it.
        if (const QString lost = box->inherits("TallyField") ? QString() : lostMarks(*box); !lost.isEmpty())
            fault += (fault.isEmpty() ? QString() : QStringLiteral("; ")) + lost;
        if (fault.isEmpty()) continue;
        QString name = box->objectName();
        if (QWidget* up = box->parentWidget(); up && up != &window && !up->objectName().isEmpty())
            name = up->objectName() + QLatin1Char('/') + name;
        cut << QStringLiteral("%1: %2").arg(name.isEmpty() ? QStringLiteral("(a box)") : name, fault);
    }
    return cut;
}

}  // namespace lineboxink
