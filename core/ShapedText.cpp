#include "core/ShapedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

const QString& ShapedText::keyOf(const QFont& font) {
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        if (m_keys[i].first == font) {
            if (i > 0) m_keys.move(i, 0);
            return m_keys.first().second;
        }
    constexpr qsizetype kFontsKept = 16;
    if (m_keys.size() >= kFontsKept) m_keys.removeLast();
    m_keys.prepend({font, font.key()});
    return m_keys.first().second;
}

QRawFont ShapedText::rawFont(const QFont& font) {
    if (m_lastRaw.isValid() && font == m_lastFont) return m_lastRaw;
    const QString key = keyOf(font);
    auto it = m_raw.find(key);
    if (it == m_raw.end()) it = m_raw.insert(key, QRawFont::fromFont(font));
    m_lastFont = font;
    m_lastRaw = *it;
    return m_lastRaw;
}

QRawFont ShapedText::fallbackFor(const QFont& font, char32_t c) {
    const QString key = keyOf(font) + QLatin1Char('|') + QString::number(int(QChar::script(c)));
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

QGlyphRun onBaseline(QGlyphRun run, QPointF baseline) {
    QVector<QPointF> positions = run.positions();
    for (QPointF& p : positions) p -= baseline;
    run.setPositions(positions);
    return run;
}

// The cluster's glyphs are its characters' own, each where its own advances put it.
bool ownAtOwnPlaces(const QRawFont& raw, const ShapedText::Piece& cluster) {
    if (cluster.runs.size() != 1 || !sameFace(cluster.runs.first().rawFont(), raw)) return cluster.runs.isEmpty();
    const QGlyphRun& run = cluster.runs.first();
    const QVector<quint32> glyphs = run.glyphIndexes();
    if (glyphs != raw.glyphIndexesForString(cluster.text)) return false;
    const QVector<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    const QVector<QPointF> positions = run.positions();
    double x = cluster.x;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        if (std::abs(positions[i].x() - x) > 0.01 || std::abs(positions[i].y()) > 0.01) return false;
        x += advances[i].x();
    }
    return true;
}

// Clusters side by side are one piece; own ones in one face one run.
void join(ShapedText::Piece& into, const ShapedText::Piece& next) {
    into.text += next.text;
    if (!into.own || into.runs.isEmpty() || next.runs.isEmpty()) {
        into.runs += next.runs;
        return;
    }
    QGlyphRun& run = into.runs.last();
    run.setGlyphIndexes(run.glyphIndexes() + next.runs.first().glyphIndexes());
    run.setPositions(run.positions() + next.runs.first().positions());
}

}  // namespace

const ShapedText::Shaped& ShapedText::shaped(const QFont& font, QStringView text) {
    const QString key = keyOf(font);
    if (m_last.fontKey == key && m_last.text == text) return m_last;
    // Page headings, column heads and totals come back on every page.
    const QString cacheKey = key + QChar(0x1f) + text.toString();
    if (const auto it = m_shapedTexts.constFind(cacheKey); it != m_shapedTexts.cend()) {
        m_last = *it;
        return m_last;
    }
    Shaped s;
    if (!plainShaped(font, key, text, s)) {
        s = byLayout(font, text.toString());
        learnPairs(font, key, text, s);
    }
    s.fontKey = key;
    if (m_shapedTexts.size() >= kShapedTextsKept) m_shapedTexts.clear();
    m_shapedTexts.insert(cacheKey, s);
    m_last = std::move(s);
    return m_last;
}

namespace {

// Plain texts: printable ASCII, with no blank at either end.
bool isPlain(QStringView text) {
    if (text.isEmpty() || text.front() == u' ' || text.back() == u' ') return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// A pair of neighbours in a plain text; 0 stands for the text's start or end.
quint32 pairOf(char16_t before, char16_t after) { return quint32(before) << 16 | after; }

// The pairs a plain text shows hold for the font in the text's script: Latin when it has a
// letter, else common (digits and signs alone), which a font may kern otherwise.
QString pairsKey(const QString& fontKey, QStringView text) {
    const bool latin = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    return fontKey + (latin ? QLatin1String("|latin") : QLatin1String("|common"));
}

}  // namespace

QHash<QString, QHash<quint32, bool>>& ShapedText::plainPairs() {
    thread_local QHash<QString, QHash<quint32, bool>> pairs;
    return pairs;
}

bool ShapedText::plainShaped(const QFont& font, const QString& key, QStringView text, Shaped& out) {
    if (!isPlain(text)) return false;
    const auto pairs = plainPairs().constFind(pairsKey(key, text));
    if (pairs == plainPairs().cend()) return false;
    char16_t before = 0;
    for (QChar c : text) {
        if (!pairs->value(pairOf(before, c.unicode()))) return false;
        before = c.unicode();
    }
    return pairs->value(pairOf(before, 0)) && ownShaped(font, text, out);
}

void ShapedText::learnPairs(const QFont& font, const QString& key, QStringView text, const Shaped& laid) {
    if (!isPlain(text)) return;
    Shaped own;
    if (!ownShaped(font, text, own)) return;
    QHash<quint32, bool>& pairs = plainPairs()[pairsKey(key, text)];
    // A pair is known good once the layout has put its second glyph where the first one's
    // own advance ends (no kerning between them), and bad as soon as it has not; a text the
    // layout gave other glyphs makes every one of its pairs bad.
    const QGlyphRun* run = laid.runs.size() == 1 ? &laid.runs.first() : nullptr;
    const bool sameGlyphs =
        run && run->rawFont() == own.runs.first().rawFont() && run->glyphIndexes() == own.runs.first().glyphIndexes();
    const QList<QPointF> at = sameGlyphs ? run->positions() : QList<QPointF>();
    const QList<QPointF> ownAt = own.runs.first().positions();
    const qsizetype n = text.size();
    const auto mark = [&](quint32 pair, bool good) {
        auto it = pairs.find(pair);
        if (it == pairs.end())
            pairs.insert(pair, good);
        else
            *it = *it && good;
    };
    for (qsizetype i = 0; i <= n; ++i) {
        const char16_t before = i > 0 ? text[i - 1].unicode() : 0, after = i < n ? text[i].unicode() : 0;
        // The step from the glyph before (or the start) to this glyph (or the end).
        const auto step = [&](const QList<QPointF>& places, double width) {
            const double to = i < n ? places[i].x() : width;
            return to - (i > 0 ? places[i - 1].x() : 0);
        };
        const bool good = sameGlyphs && (i == n || at[i].y() == 0) && step(at, laid.width) == step(ownAt, own.width);
        mark(pairOf(before, after), good);
    }
}

bool ShapedText::ownShaped(const QFont& font, QStringView text, Shaped& out) {
    const QRawFont raw = rawFont(font);
    QGlyphRun run;
    const QVector<quint32> glyphs = raw.glyphIndexesForString(text.toString());
    if (glyphs.size() != text.size() || glyphs.contains(0u)) return false;
    const QVector<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    QVector<QPointF> positions;
    positions.reserve(glyphs.size());
    double x = 0;
    for (const QPointF& a : advances) {
        positions << QPointF(x, 0);
        x += a.x();
    }
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    out.text = text.toString();
    out.width = x;
    out.ascent = raw.ascent();
    out.runs = {run};
    out.pieces = {Piece{out.text, 0, out.runs, true, nullptr}};
    out.ownGlyphs = true;
    return true;
}

ShapedText::Shaped ShapedText::byLayout(const QFont& font, const QString& text) {
    Shaped s;
    s.text = text;
    QTextLayout layout(s.text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QRawFont raw = rawFont(font);
    if (line.isValid()) {
        s.width = line.horizontalAdvance();
        s.ascent = line.ascent();
        const QPointF baseline(0, line.ascent());
        for (QGlyphRun run : layout.glyphRuns()) s.runs << onBaseline(run, baseline);
        if (!m_textLayer) return s;
        // Most texts (numbers, dates, codes, words without marks) are their own glyphs at
        // their own advances as a whole: one piece, with no cluster to look at.
        Piece whole{s.text, 0, s.runs, false, nullptr};
        whole.own = ownAtOwnPlaces(raw, whole);
        if (whole.own) s.pieces << whole;
    }
    if (line.isValid() && s.pieces.isEmpty()) {
        const QPointF baseline(0, line.ascent());
        // Marks keep the written order in the text layer only at their own glyphs' places:
        // a cluster is drawn as shaped only where shaping kept them there.
        // A word with a changed cluster is changed as a whole, so that its characters
        // stay together in the text layer.
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, s.text);
        QVector<Piece> word;
        const auto endWord = [&] {
            const bool own = std::all_of(word.cbegin(), word.cend(), [](const Piece& p) { return p.own; });
            for (Piece& cluster : word) {
                cluster.own = own;
                if (!s.pieces.isEmpty() && s.pieces.last().own == own)
                    join(s.pieces.last(), cluster);
                else
                    s.pieces << cluster;
            }
            word.clear();
        };
        qsizetype from = 0;
        for (qsizetype to = clusters.toNextBoundary(); to > 0; from = to, to = clusters.toNextBoundary()) {
            Piece cluster;
            cluster.text = s.text.mid(from, to - from);
            cluster.x = line.cursorToX(int(from));
            for (const QGlyphRun& run : line.glyphRuns(int(from), int(to - from)))
                cluster.runs << onBaseline(run, baseline);
            cluster.own = ownAtOwnPlaces(raw, cluster);
            const bool space = cluster.text.trimmed().isEmpty();
            if (space) endWord();
            word << cluster;
            if (space) endWord();
        }
        endWord();
    }
    s.ownGlyphs = std::all_of(s.pieces.cbegin(), s.pieces.cend(), [](const Piece& p) { return p.own; });
    for (Piece& p : s.pieces)
        if (!p.own) p.drawn = std::make_shared<std::shared_ptr<const Drawn>>();
    return s;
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

QList<QGlyphRun> ShapedText::ownRuns(const QFont& font, QStringView text) {
    const Shaped& s = shaped(font, text);
    return s.ownGlyphs ? s.runs : QList<QGlyphRun>();
}

void ShapedText::drawLaidOut(QPainter& painter, const QFont& font, QPointF top, QStringView text) {
    const Shaped& s = shaped(font, text);
    const QPointF origin = top + QPointF(0, s.ascent);
    for (const QGlyphRun& run : s.runs) painter.drawGlyphRun(origin, run);
}

void ShapedText::setTextLayer(bool on) {
    if (on == m_textLayer) return;
    m_textLayer = on;
    m_last = Shaped();
    m_shapedTexts.clear();
}

double ShapedText::draw(QPainter& painter, const QFont& font, QPointF origin, QStringView text) {
    const Shaped& s = shaped(font, text);
    if (s.ownGlyphs || !m_textLayer) {
        for (const QGlyphRun& run : s.runs) painter.drawGlyphRun(origin, run);
        return s.width;
    }
    for (const Piece& piece : s.pieces) {
        if (piece.own)
            for (const QGlyphRun& run : piece.runs) painter.drawGlyphRun(origin, run);
        else
            drawChanged(painter, font, origin, piece);
    }
    const QFontMetricsF metrics(font);
    const double thickness = std::max(metrics.lineWidth(), 1.0);
    const QBrush ink = painter.pen().brush();
    auto rule = [&](double y) { painter.fillRect(QRectF(origin.x(), y, s.width, thickness), ink); };
    if (font.underline()) rule(origin.y() + metrics.underlinePos());
    if (font.strikeOut()) rule(origin.y() - metrics.strikeOutPos());
    if (font.overline()) rule(origin.y() - metrics.overlinePos());
    return s.width;
}

// A word shaping changed: its characters' own glyphs at their own places, each drawn
// where it is also the shaped glyph at that place and unseen where not; the shaped glyphs
// not so drawn go over them as outlines.
void ShapedText::drawChanged(QPainter& painter, const QFont& font, QPointF origin, const Piece& s) {
    std::shared_ptr<const Drawn> found;
    std::shared_ptr<const Drawn>& slot = s.drawn ? *s.drawn : found;
    if (!slot) slot = drawnOf(font, s);
    const Drawn& d = *slot;
    const QPointF start = origin + QPointF(s.x, 0);
    if (!d.outline.isEmpty()) {
        if (m_outlinesOnGrid && painter.worldTransform().isIdentity())
            painter.fillPath(d.onGrid.translated(std::round(start.x()), std::round(start.y())), painter.pen().brush());
        else
            painter.fillPath(d.outline.translated(start), painter.pen().brush());
    }
    const QPen pen = painter.pen();
    for (const auto& [run, shown] : d.runs) {
        painter.setPen(shown ? pen : QPen(Qt::transparent));
        painter.drawGlyphRun(start, run);
    }
    painter.setPen(pen);
}

std::shared_ptr<const ShapedText::Drawn> ShapedText::drawnOf(const QFont& font, const Piece& s) {
    // The piece's shaped glyphs from its start; a word drawn before with the same ones is
    // drawn the same.
    QVector<quint32> shapedGlyphs;
    QVector<QPointF> places;
    QVector<QRawFont> faces;
    for (const QGlyphRun& run : s.runs) {
        const QVector<quint32> glyphs = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        const QRawFont f = run.rawFont();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            shapedGlyphs << glyphs[i];
            places << positions[i] - QPointF(s.x, 0);
            faces << f;
        }
    }
    const QString key = keyOf(font) + QChar(0x1f) + s.text;
    if (const auto it = m_words.constFind(key); it != m_words.cend()) {
        const Drawn& d = **it;
        const bool same = d.glyphs == shapedGlyphs && std::equal(d.places.cbegin(), d.places.cend(), places.cbegin(),
                                                                 places.cend(), [](const QPointF& a, const QPointF& b) {
                                                                     return std::abs(a.x() - b.x()) < 1e-6 &&
                                                                            std::abs(a.y() - b.y()) < 1e-6;
                                                                 });
        if (same) return *it;
    }
    auto out = std::make_shared<Drawn>();
    out->glyphs = shapedGlyphs;
    out->places = places;
    struct Own {
        QRawFont font;
        quint32 glyph;
        QPointF at;
        bool shown = false;
    };
    QVector<Own> own;
    double x = 0;
    for (const Run& r : ownRunsOf(font, s.text)) {
        const QVector<QPointF> advances = r.font.advancesForGlyphIndexes(r.glyphs);
        for (qsizetype i = 0; i < r.glyphs.size(); ++i) {
            own << Own{r.font, r.glyphs[i], QPointF(x, 0)};
            x += advances[i].x();
        }
    }
    out->outline.setFillRule(Qt::WindingFill);
    for (qsizetype i = 0; i < shapedGlyphs.size(); ++i) {
        const QPointF at = places[i];
        const auto same = std::find_if(own.begin(), own.end(), [&](const Own& o) {
            return !o.shown && o.glyph == shapedGlyphs[i] && std::abs(o.at.x() - at.x()) < 0.01 &&
                   std::abs(o.at.y() - at.y()) < 0.01 && sameFace(o.font, faces[i]);
        });
        if (same != own.end())
            same->shown = true;
        else
            out->outline.addPath(glyphPath(faces[i], shapedGlyphs[i]).translated(at));
    }
    out->onGrid = out->outline;
    for (int i = 0; i < out->onGrid.elementCount(); ++i) {
        const QPainterPath::Element e = out->onGrid.elementAt(i);
        out->onGrid.setElementPositionAt(i, std::round(e.x), std::round(e.y));
    }
    // A reader orders glyphs standing at one place as it likes: each goes a hair left of
    // the next, so the written order is the order of places.
    const double hair = rawFont(font).pixelSize() / 1000.0;
    for (qsizetype i = own.size() - 2; i >= 0; --i) own[i].at.setX(std::min(own[i].at.x(), own[i + 1].at.x() - hair));
    for (qsizetype i = 0; i < own.size();) {
        QVector<quint32> glyphs;
        QVector<QPointF> positions;
        qsizetype j = i;
        for (; j < own.size() && own[j].shown == own[i].shown && own[j].font == own[i].font; ++j) {
            glyphs << own[j].glyph;
            positions << own[j].at;
        }
        QGlyphRun run;
        run.setRawFont(own[i].font);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        out->runs.append({run, own[i].shown});
        i = j;
    }
    if (m_words.size() >= kWordsKept) m_words.clear();
    m_words.insert(key, out);
    return out;
}
