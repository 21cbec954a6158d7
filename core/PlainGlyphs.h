#pragma once
// Text drawn as each character's own glyph in the font, unshaped. A PDF reader then maps
// every glyph back to its character, so the Thai marks come out of the text layer as
// written: a shaped mark variant (a tone mark lowered onto a short letter) has no
// character of its own in the font and is lost to text extraction. Marks keep the
// font's default place. A character the font lacks takes the glyph of the font the
// text shaper falls back to for it.
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QStringView>
#include <QVector>

class QPainter;

class PlainGlyphs {
public:
    // Draws the text with the left end of its baseline at `origin`; returns its width.
    double draw(QPainter& painter, const QFont& font, QPointF origin, QStringView text);
    // The width the text takes when drawn.
    double width(const QFont& font, QStringView text);
    // The raw font of a font, kept for the next texts.
    QRawFont rawFont(const QFont& font);

private:
    struct Run {
        QRawFont font;
        QVector<quint32> glyphs;
    };
    QVector<Run> runsOf(const QFont& font, QStringView text);
    QRawFont fallbackFor(const QFont& font, char32_t c);

    QHash<QString, QRawFont> m_raw;
    QFont m_lastFont;  // the last font asked for and its raw font
    QRawFont m_lastRaw;
    QHash<QString, QRawFont> m_fallback;  // by font and script
};
