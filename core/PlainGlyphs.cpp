/*
 * Maps characters straight to glyph indexes and places them by the font's own advances. Measuring
 * and drawing both split the text into runs of one raw font each and add up the same advances, so
 * the two widths agree. Raw fonts and fallback fonts are cached in the object, so keeping one for
 * many texts saves repeated look-ups.
 */
#include "core/PlainGlyphs.h"

#include <QPainter>
#include <QTextLayout>

QRawFont PlainGlyphs::rawFont(const QFont& font) {
    // m_lastFont starts as the default font, so without the validity test a first call with that
    // font would get an empty raw font.
    if (m_lastRaw.isValid() && font == m_lastFont) return m_lastRaw;
    const QString key = font.key();
    auto it = m_raw.find(key);
    if (it == m_raw.end()) it = m_raw.insert(key, QRawFont::fromFont(font));
    m_lastFont = font;
    m_lastRaw = *it;
    return m_lastRaw;
}

// The key ends in the script number, so the first character asked for settles the font for later
// ones of its script.
QRawFont PlainGlyphs::fallbackFor(const QFont& font, char32_t c) {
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

QVector<PlainGlyphs::Run> PlainGlyphs::runsOf(const QFont& font, QStringView text) {
    const QRawFont raw = rawFont(font);
    QVector<Run> runs;
    Run whole{raw, raw.glyphIndexesForString(text.toString())};
    // Glyph index 0 stands for a missing character; without it one run holds the whole text.
    if (!whole.glyphs.contains(0u)) {
        runs << whole;
        return runs;
    }
    // Some character is not in the font: a run per stretch of characters in one font.
    for (const uint u : text.toString().toUcs4()) {
        const char32_t c = u;
        // Spaces stay in the main font even where it lacks them. With a font lacking Thai, "AกB"
        // gives three runs.
        const QRawFont f = raw.supportsCharacter(c) || QChar::isSpace(c) ? raw : fallbackFor(font, c);
        if (runs.isEmpty() || !(runs.last().font == f)) runs << Run{f, {}};
        const QString one = QString::fromUcs4(&c, 1);
        runs.last().glyphs << f.glyphIndexesForString(one);
    }
    return runs;
}

double PlainGlyphs::width(const QFont& font, QStringView text) {
    double w = 0;
    for (const Run& run : runsOf(font, text))
        for (const QPointF& a : run.font.advancesForGlyphIndexes(run.glyphs)) w += a.x();
    return w;
}

double PlainGlyphs::draw(QPainter& painter, const QFont& font, QPointF origin, QStringView text) {
    double x = origin.x();
    for (const Run& r : runsOf(font, text)) {
        const QVector<QPointF> advances = r.font.advancesForGlyphIndexes(r.glyphs);
        QVector<QPointF> positions(r.glyphs.size());
        for (qsizetype i = 0; i < r.glyphs.size(); ++i) {
            // Positions are absolute, so the run is drawn at (0, 0). From x = 10, advances 5 and 7
            // put glyphs at 10 and 15 and return 12.
            positions[i] = QPointF(x, origin.y());
            x += advances[i].x();
        }
        QGlyphRun run;
        run.setRawFont(r.font);
        run.setGlyphIndexes(r.glyphs);
        run.setPositions(positions);
        // A raw font carries no line decorations, so they are taken from the QFont.
        run.setUnderline(font.underline());
        run.setStrikeOut(font.strikeOut());
        run.setOverline(font.overline());
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    return x - origin.x();
}
