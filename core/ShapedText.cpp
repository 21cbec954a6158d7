#include "core/ShapedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

QRawFont ShapedText::rawFont(const QFont& font) {
    if (m_lastRaw.isValid() && font == m_lastFont) return m_lastRaw;
    const QString key = font.key();
    auto it = m_raw.find(key);
    if (it == m_raw.end()) it = m_raw.insert(key, QRawFont::fromFont(font));
    m_lastFont = font;
    m_lastRaw = *it;
    return m_lastRaw;
}

QRawFont ShapedText::fallbackFor(const QFont& font, char32_t c) {
    const QString key = font.key() + QLatin1Char('|') + QString::number(int(QChar::script(c)));
    auto it = m_fallback.find(key);
    if (it != m_fallback.end()) return *it;
    // The font the shaper picks for the character.
    QRawFont found = rawFont(font);
    QTextLayout layout(QString::fromUcs4(&c, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        if (run.rawFont().supportsCharacter(c)) found = run.rawFont();
    return *m_fallback.insert(key, found);
}

QVector<ShapedText::Run> ShapedText::ownRunsOf(const QFont& font, QStringView text) {
    const QRawFont raw = rawFont(font);
    QVector<Run> runs;
    Run whole{raw, raw.glyphIndexesForString(text.toString())};
    if (!whole.glyphs.contains(0u)) {
        runs << whole;
        return runs;
    }
    // Some character is not in the font: a run per stretch of characters in one font.
    for (const uint u : text.toString().toUcs4()) {
        const char32_t c = u;
        const QRawFont f = raw.supportsCharacter(c) || QChar::isSpace(c) ? raw : fallbackFor(font, c);
        if (runs.isEmpty() || !(runs.last().font == f)) runs << Run{f, {}};
        const QString one = QString::fromUcs4(&c, 1);
        runs.last().glyphs << f.glyphIndexesForString(one);
    }
    return runs;
}

namespace {

bool sameFace(const QRawFont& a, const QRawFont& b) {
    return a.familyName() == b.familyName() && a.styleName() == b.styleName() && a.pixelSize() == b.pixelSize();
}

}  // namespace

const ShapedText::Shaped& ShapedText::shaped(const QFont& font, QStringView text) {
    const QString key = font.key();
    if (m_last.fontKey == key && m_last.text == text) return m_last;
    Shaped s;
    s.fontKey = key;
    s.text = text.toString();
    QTextLayout layout(s.text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (line.isValid()) {
        s.width = line.horizontalAdvance();
        const QPointF baseline(0, line.ascent());
        for (QGlyphRun run : layout.glyphRuns()) {
            QVector<QPointF> positions = run.positions();
            for (QPointF& p : positions) p -= baseline;
            run.setPositions(positions);
            s.runs << run;
        }
    }
    const QRawFont raw = rawFont(font);
    // Marks keep the written order in the text layer only at their own glyphs' places.
    const bool marked =
        std::any_of(s.text.cbegin(), s.text.cend(), [](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    s.ownGlyphs = s.runs.isEmpty() || (!marked && (s.runs.size() == 1 && sameFace(s.runs.first().rawFont(), raw) &&
                                                   s.runs.first().glyphIndexes() == raw.glyphIndexesForString(s.text)));
    m_last = std::move(s);
    return m_last;
}

const QPainterPath& ShapedText::glyphPath(const QRawFont& font, quint32 glyph) {
    const GlyphKey key{
        font.familyName() + QLatin1Char('|') + font.styleName() + QLatin1Char('|') + QString::number(font.pixelSize()),
        glyph};
    auto it = m_paths.find(key);
    if (it == m_paths.end()) it = m_paths.insert(key, font.pathForGlyph(glyph));
    return *it;
}

double ShapedText::width(const QFont& font, QStringView text) { return shaped(font, text).width; }

double ShapedText::draw(QPainter& painter, const QFont& font, QPointF origin, QStringView text) {
    const Shaped& s = shaped(font, text);
    if (s.ownGlyphs) {
        for (const QGlyphRun& run : s.runs) painter.drawGlyphRun(origin, run);
        return s.width;
    }
    // The shaped glyphs as outlines: what the reader sees.
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    for (const QGlyphRun& run : s.runs) {
        const QRawFont f = run.rawFont();
        const QVector<quint32> glyphs = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            outline.addPath(glyphPath(f, glyphs[i]).translated(origin + positions[i]));
    }
    const QBrush ink = painter.pen().brush();
    painter.fillPath(outline, ink);
    const QFontMetricsF metrics(font);
    const double thickness = std::max(metrics.lineWidth(), 1.0);
    auto rule = [&](double y) { painter.fillRect(QRectF(origin.x(), y, s.width, thickness), ink); };
    if (font.underline()) rule(origin.y() + metrics.underlinePos());
    if (font.strikeOut()) rule(origin.y() - metrics.strikeOutPos());
    if (font.overline()) rule(origin.y() - metrics.overlinePos());

    // The characters' own glyphs, unseen: what a reader of the text layer gets.
    painter.save();
    painter.setPen(QPen(Qt::transparent));
    double x = origin.x();
    for (const Run& r : ownRunsOf(font, s.text)) {
        const QVector<QPointF> advances = r.font.advancesForGlyphIndexes(r.glyphs);
        QVector<QPointF> positions(r.glyphs.size());
        for (qsizetype i = 0; i < r.glyphs.size(); ++i) {
            const double advance = advances[i].x();
            positions[i] = QPointF(x, origin.y());
            x += advance;
        }
        QGlyphRun run;
        run.setRawFont(r.font);
        run.setGlyphIndexes(r.glyphs);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    painter.restore();
    return s.width;
}
