#pragma once
// Text for a printed page (PDF or printer): drawn shaped, with the Thai marks where the
// font places them as on screen, and with a text layer that reads back as written. A
// shaped run whose glyphs are each its character's own glyph is drawn as it is (a PDF
// reader maps every glyph back to its character). In a word the shaper changed (a tone
// mark lowered onto a short letter or moved aside, sara am split) the characters' own
// glyphs go in at their own places, drawn where shaping left them there and unseen where
// not, and only the shaped glyphs not so drawn go over them as outlines, so the text
// layer holds the text as written.
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>
#include <QPair>
#include <QRawFont>
#include <QStringView>
#include <QVector>

class QPainter;

class ShapedText {
public:
    // Draws the text with the left end of its baseline at `origin`; returns its width.
    double draw(QPainter& painter, const QFont& font, QPointF origin, QStringView text);
    // The width the text takes when drawn.
    double width(const QFont& font, QStringView text);
    // The raw font of a font, kept for the next texts.
    QRawFont rawFont(const QFont& font);

    // A stretch of the text: its characters and their shaped glyphs, and whether those
    // are the characters' own glyphs at their own advances (drawn as they are) or not
    // (drawn glyph by glyph, see drawChanged).
    struct Piece {
        QString text;
        double x = 0;           // where it starts on the baseline
        QList<QGlyphRun> runs;  // baseline at y 0
        bool own = false;
    };

private:
    struct Run {
        QRawFont font;
        QVector<quint32> glyphs;
    };
    struct Shaped {
        QString fontKey;
        QString text;
        QList<QGlyphRun> runs;  // baseline at y 0
        QVector<Piece> pieces;  // the runs by grapheme cluster, own ones joined
        double width = 0;
        bool ownGlyphs = false;  // one run of the characters' own glyphs
    };
    void drawChanged(QPainter& painter, const QFont& font, QPointF origin, const Piece& piece);
    const Shaped& shaped(const QFont& font, QStringView text);
    QVector<Run> ownRunsOf(const QFont& font, QStringView text);
    QRawFont fallbackFor(const QFont& font, char32_t c);
    // A glyph's outline at the origin, kept: a page draws the same glyphs again and again.
    const QPainterPath& glyphPath(const QRawFont& font, quint32 glyph);
    using GlyphKey = QPair<QString, quint32>;
    QHash<GlyphKey, QPainterPath> m_paths;

    QHash<QString, QRawFont> m_raw;
    QFont m_lastFont;  // the last font asked for and its raw font
    QRawFont m_lastRaw;
    QHash<QString, QRawFont> m_fallback;  // by font and script
    Shaped m_last;                        // the text measured or drawn last
    // Texts shaped before, by font and text; forgotten all at once when full.
    static constexpr qsizetype kShapedTextsKept = 4096;
    QHash<QString, Shaped> m_shapedTexts;
};
