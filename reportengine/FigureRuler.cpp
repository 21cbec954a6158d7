/*
 * Turns layout point sizes into the pixel size and font a page is drawn with, and measures figures
 * in a given font from tables instead of shaping each text. The constructor fills the advances and
 * pair kernings, then tries them on sample figures. What it finds decides whether width() adds up
 * table entries or hands the whole text to QFontMetricsF.
 */
#include "reportengine/FigureRuler.h"

#include "core/FigureText.h"

#include <QtMath>

namespace rpt {

namespace {
constexpr char16_t kMarkChars[] = u"0123456789,.()-+% ";
}  // namespace

// At least 1, since QFont takes only pixel sizes above zero; 14.5 pt at scale 1 gives 290.
int drawnPixels(double pt, double scale) { return qMax(1, qRound(pt * 20 * scale)); }

QFont drawnFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double leastFigureSize(double scale) { return kSmallestPrintedPointSize / scale; }

double figureRoomIn(double itemWidth, Align align) { return itemWidth - kFigureGap * (align == Align::Center ? 2 : 1); }

int FigureRuler::markOf(QChar c) {
    // The ASCII marks of a figure, each at its place in kMarkChars.
    static const std::array<qint8, 128> places = [] {
        std::array<qint8, 128> out;
        out.fill(-1);
        for (int i = 0; i < kMarks; ++i) out[kMarkChars[i]] = qint8(i);
        return out;
    }();
    return c.unicode() < places.size() ? places[c.unicode()] : -1;
}

FigureRuler::FigureRuler(const QFont& font) : m_metrics(font) {
    for (int a = 0; a < kMarks; ++a) m_advance[a] = m_metrics.horizontalAdvance(QChar(kMarkChars[a]));
    for (int a = 0; a < kMarks; ++a)
        for (int b = 0; b < kMarks; ++b) {
            const char16_t pair[] = {kMarkChars[a], kMarkChars[b]};
            // How far the pair's joint width departs from its two single advances; '1' before ','
            // is kept at 1 * 18 + 10 = 28.
            m_kerning[a * kMarks + b] = m_metrics.horizontalAdvance(QString(reinterpret_cast<const QChar*>(pair), 2)) -
                                        m_advance[a] - m_advance[b];
        }
    // Where the font's shaping lays a figure otherwise than by its pairs (a ligature, a
    // context of its own), every figure is measured whole.
    for (const char16_t* sample :
         {u"(1,234,567,890.12)", u"-98,765,432.10 %", u"+100,000.00", u"7.00 %", u"0.05", u"(20.25)"}) {
        const QString text = QString::fromUtf16(sample);
        if (pairsWidth(text) != m_metrics.horizontalAdvance(text)) {
            m_byPairs = false;
            return;
        }
    }
}

double FigureRuler::pairsWidth(QStringView text) const {
    double width = 0;
    int before = -1;
    for (const QChar c : text) {
        const int mark = markOf(c);
        // One character outside the marks drops the sum so far and has the whole text measured,
        // since the tables hold nothing for it.
        if (mark < 0) return m_metrics.horizontalAdvance(text.toString());
        width += m_advance[mark];
        if (before >= 0) width += m_kerning[before * kMarks + mark];
        before = mark;
    }
    return width;
}

double FigureRuler::width(QStringView text) const {
    return m_byPairs ? pairsWidth(text) : m_metrics.horizontalAdvance(text.toString());
}

}  // namespace rpt
