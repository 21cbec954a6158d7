#pragma once
// Text for a printed page (PDF or printer): drawn shaped, with the Thai marks where the
// font places them as on screen, and with a text layer that reads back as written. A
// shaped run whose glyphs are each its character's own glyph is drawn as it is (a PDF
// reader maps every glyph back to its character). In a word the shaper changed (a tone
// mark lowered onto a short letter or moved aside, sara am split) the characters' glyphs
// go in at their own places, so the text layer holds the text as written. Where shaping
// kept one glyph for each character (its own glyph, moved or not, or the font's lowered or
// shifted form of it), a glyph shaping moved or changed is drawn from a copy of the face
// that holds it as a new glyph, the shaped glyph offset to where shaping put it, and maps
// the character to it. In other words the own glyphs are drawn where shaping left them
// there and unseen where not, and the shaped glyphs not so drawn go over them as outlines.
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QMap>
#include <QPainterPath>
#include <QPair>
#include <QRawFont>
#include <QSet>
#include <QStringView>
#include <QVector>

#include <memory>
#include <utility>

class QPainter;

class ShapedText {
public:
    // Draws the text with the left end of its baseline at `origin`; returns its width.
    double draw(QPainter& painter, const QFont& font, QPointF origin, QStringView text);
    // The width the text takes when drawn.
    double width(const QFont& font, QStringView text);
    // Draws the text as the shaper laid it out, with the top of its line at `top`: as
    // QPainter::drawText draws it at the top of its box, shaped once for its width and its
    // drawing (a screen, which needs no text layer).
    void drawLaidOut(QPainter& painter, const QFont& font, QPointF top, QStringView text);
    // Without a text layer (a screen), texts are shaped for their width and drawLaidOut
    // only, not parted into what keeps the written order: draw() then draws them as laid out.
    void setTextLayer(bool on);
    // The raw font of a font, kept for the next texts.
    QRawFont rawFont(const QFont& font);
    // Outlines drawn with no world transform go on the device's pixel grid: a PDF at a
    // fine resolution (twips) writes them in whole numbers, far shorter than fractions.
    void setOutlinesOnGrid(bool on) { m_outlinesOnGrid = on; }
    // A document's texts gone through before they are drawn: while gathering, draw() draws
    // nothing and notes the glyphs its words take from copies of their faces. When the
    // gathering ends, the glyphs noted are taken from as few copies as can hold them (a copy
    // maps a character to one glyph, so as many as the forms of the character taking the
    // most), until the next gathering ends. A PDF embeds each copy it draws from.
    void setGathering(bool on);

    // A stretch of the text: its characters and their shaped glyphs, and whether those
    // are the characters' own glyphs at their own advances (drawn as they are) or not
    // (drawn glyph by glyph, see drawChanged).
    struct Drawn;
    struct Piece {
        QString text;
        double x = 0;           // where it starts on the baseline
        QList<QGlyphRun> runs;  // baseline at y 0
        bool own = false;
        // A changed piece's drawing, found when first drawn and shared by the copies of
        // the shaped text.
        std::shared_ptr<std::shared_ptr<const Drawn>> drawn;
    };
    // A glyph drawn for a character at the character's own place: a shaped glyph (its own
    // or a form of it) moved by an offset in font units.
    struct Moved {
        char32_t c;
        quint32 glyph;
        int dx, dy;
        int advance;
    };
    // A changed word as drawn from its start: a page repeats its words in many texts.
    struct Drawn {
        QVector<quint32> glyphs;  // the shaped glyphs and their places it was made for
        QVector<QPointF> places;
        QPainterPath outline;
        QPainterPath onGrid;                       // the outline in whole pixels
        QVector<std::pair<QGlyphRun, bool>> runs;  // the own glyphs, shown or unseen
        int copies = 0;                            // the face copies made when it was drawn
        int plan = 0;                              // and the gathering that chose among them
        QRawFont face;                             // the face its moved glyphs are copied from
        QVector<Moved> moved;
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
        double ascent = 0;       // the line's, above the baseline
        bool ownGlyphs = false;  // one run of the characters' own glyphs
    };
    void drawChanged(QPainter& painter, const QFont& font, QPointF origin, const Piece& piece);
    std::shared_ptr<const Drawn> drawnOf(const QFont& font, const Piece& piece);
    // The steps of drawnOf.
    struct Own;
    struct ShapedGlyphs;
    static ShapedGlyphs shapedGlyphsOf(const Piece& piece);
    // The word drawn before with the same shaped glyphs, when it still holds; none when not.
    std::shared_ptr<const Drawn> drawnBefore(const QString& key, const ShapedGlyphs& shaped);
    QVector<Own> ownGlyphs(const QFont& font, const QString& text);
    static void inOrder(QVector<Own>& glyphs, double hair);
    // Each shaped glyph given to a character (shapedOf); false when one is left over.
    bool matchedOneEach(const QVector<Own>& own, const QVector<uint>& chars, const ShapedGlyphs& shaped,
                        QVector<qsizetype>& shapedOf);
    // The glyphs to draw from copies of the face, noted in `out`; false when one is of
    // another face.
    static bool movedGlyphs(QVector<Own>& kept, const QVector<Own>& own, const QVector<uint>& chars,
                            const ShapedGlyphs& shaped, const QVector<qsizetype>& shapedOf, Drawn& out,
                            QVector<qsizetype>& movedAt);
    bool fromCopies(QVector<Own>& kept, const QVector<qsizetype>& movedAt, const Drawn& d);
    // Shows the own glyphs that are also the shaped glyphs at their places; outlines the rest.
    void outlineUnshown(QVector<Own>& own, const ShapedGlyphs& shaped, Drawn& out);
    static QVector<std::pair<QGlyphRun, bool>> runsOf(const QVector<Own>& own);
    // Changed words drawn before, by font and word; forgotten all at once when full.
    static constexpr qsizetype kWordsKept = 4096;
    QHash<QString, std::shared_ptr<const Drawn>> m_words;
    const Shaped& shaped(const QFont& font, QStringView text);
    Shaped byLayout(const QFont& font, const QString& text);
    // A plain text (printable ASCII) whose every pair of neighbours the font's layout has
    // shown to be drawn as their own glyphs at their own advances: made without a text
    // layout. False when it is not one.
    bool plainShaped(const QFont& font, const QString& key, QStringView text, Shaped& out);
    // What a plain text laid out shows of its pairs of neighbours.
    void learnPairs(const QFont& font, const QString& key, QStringView text, const Shaped& laid);
    bool ownShaped(const QFont& font, QStringView text, Shaped& out);
    // By font and script: pair, drawn as own. What a font shows holds for every text, so
    // it is kept for the process (for its thread).
    static QHash<QString, QHash<quint32, bool>>& plainPairs();
    QVector<Run> ownRunsOf(const QFont& font, QStringView text);
    QRawFont fallbackFor(const QFont& font, char32_t c);
    // The font's key, kept for the fonts asked for: a page asks for a few fonts again and
    // again, and a key is costly to make.
    const QString& keyOf(const QFont& font);
    // The font's lowered and shifted forms of Thai letters and marks (glyphs its cmap gives
    // private-use characters) and the character each stands for; found once per face.
    const QHash<quint32, char32_t>& formsOf(const QRawFont& font);
    QHash<QString, QHash<quint32, char32_t>> m_forms;
    // Copies of the face holding moved glyphs, each mapping its characters to them; a copy
    // is a font of its own to the PDF, so a copy once made stays as it is. A new copy also
    // holds the newest glyph of every other character the face's copies hold. A glyph is taken
    // from the copy the last gathering chose for it, else from the newest copy that holds it,
    // so that a PDF drawn after the copies are made embeds as few of them as it can. False
    // when the face cannot be copied.
    bool copiedGlyphs(const QRawFont& face, const QVector<Moved>& moved, QVector<std::pair<QRawFont, quint32>>& out);
    // The face copies made in the process so far: a word drawn before the last one is drawn
    // again, from the newest copies.
    static int copiesMade();
    bool current(const Drawn& d) const { return d.copies == copiesMade() && d.plan == m_planMade; }
    // A word's moved glyphs noted while gathering; when it ends, the copies chosen for them.
    void gather(const QRawFont& face, const QVector<Moved>& moved);
    void planCopies();
    bool m_gathering = false;
    QHash<QString, std::pair<QRawFont, QMap<QString, Moved>>> m_gathered;  // by face and glyph
    QSet<const Drawn*> m_gatheredWords;                                    // the words noted
    QHash<QString, QHash<QString, qsizetype>> m_plan;                      // by face and glyph, its copy's place
    int m_planMade = 0;
    // A glyph's outline at the origin, kept: a page draws the same glyphs again and again.
    const QPainterPath& glyphPath(const QRawFont& font, quint32 glyph);
    using GlyphKey = QPair<QString, quint32>;
    QHash<GlyphKey, QPainterPath> m_paths;

    bool m_outlinesOnGrid = false;
    bool m_textLayer = true;
    QHash<QString, QRawFont> m_raw;
    QFont m_lastFont;  // the last font asked for and its raw font
    QRawFont m_lastRaw;
    QVector<std::pair<QFont, QString>> m_keys;  // fonts keyed, most recent first
    QHash<QString, QRawFont> m_fallback;        // by font and script
    Shaped m_last;                              // the text measured or drawn last
    // Texts shaped before, by font and text: those of the last kShapedTextsKept and of the
    // set before them.
    static constexpr qsizetype kShapedTextsKept = 4096;
    QHash<QString, Shaped> m_shapedTexts;
    QHash<QString, Shaped> m_shapedBefore;
};
