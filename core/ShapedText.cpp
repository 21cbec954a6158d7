#include "core/ShapedText.h"

#include "core/ProcessFolders.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>
#include <array>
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

// A line's runs in the order of its text, on the baseline, neighbours in one face joined:
// drawn the same whatever the process did before. The layout's own list of runs follows
// no order, and a font kept while application fonts were added may lay out one face from
// two engines, one for each script of the text (the Thai and the Latin of "เดบิต (Dr)"), so
// that list would put the text's runs down in either order.
QList<QGlyphRun> inTextOrder(const QList<QGlyphRun>& runs, QPointF baseline) {
    QList<QGlyphRun> out;
    for (const QGlyphRun& run : runs) {
        if (!out.isEmpty() && out.last().flags() == run.flags() && sameFace(out.last().rawFont(), run.rawFont())) {
            QGlyphRun& last = out.last();
            last.setGlyphIndexes(last.glyphIndexes() + run.glyphIndexes());
            last.setPositions(last.positions() + onBaseline(run, baseline).positions());
            last.setBoundingRect(last.boundingRect().united(run.boundingRect()));
        } else {
            out << onBaseline(run, baseline);
        }
    }
    return out;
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
    if (const auto it = m_shapedBefore.constFind(cacheKey); it != m_shapedBefore.cend()) {
        s = *it;
    } else {
        if (!plainShaped(font, key, text, s)) {
            s = byLayout(font, text.toString());
            learnPairs(font, key, text, s);
        }
        s.fontKey = key;
    }
    // A full set of texts becomes the one before: texts used since are kept on, so names and
    // captions among many texts seen once are not shaped again.
    if (m_shapedTexts.size() >= kShapedTextsKept) {
        m_shapedBefore = std::move(m_shapedTexts);
        m_shapedTexts = QHash<QString, Shaped>();
    }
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
    // The layout's raw font may be another object for the same face (a PDF's painter makes
    // its own): the face is compared, as ownAtOwnPlaces compares it.
    const bool sameGlyphs = run && sameFace(run->rawFont(), own.runs.first().rawFont()) &&
                            run->glyphIndexes() == own.runs.first().glyphIndexes();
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
        s.runs = inTextOrder(line.glyphRuns(), baseline);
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

namespace {

// The private-use characters Thai fonts give their lowered and shifted forms, with the
// character each stands for.
constexpr std::pair<char32_t, char32_t> kForms[] = {
    {0xF700, 0x0E10}, {0xF70F, 0x0E0D}, {0xF70A, 0x0E48}, {0xF70B, 0x0E49}, {0xF70C, 0x0E4A}, {0xF70D, 0x0E4B},
    {0xF70E, 0x0E4C}, {0xF718, 0x0E38}, {0xF719, 0x0E39}, {0xF71A, 0x0E3A}, {0xF705, 0x0E48}, {0xF706, 0x0E49},
    {0xF707, 0x0E4A}, {0xF708, 0x0E4B}, {0xF709, 0x0E4C}, {0xF713, 0x0E48}, {0xF714, 0x0E49}, {0xF715, 0x0E4A},
    {0xF716, 0x0E4B}, {0xF717, 0x0E4C}, {0xF701, 0x0E34}, {0xF702, 0x0E35}, {0xF703, 0x0E36}, {0xF704, 0x0E37},
    {0xF710, 0x0E31}, {0xF711, 0x0E4D}, {0xF712, 0x0E47}};

void put16(QByteArray& out, int v) {
    char b[2];
    qToBigEndian(quint16(v), b);
    out.append(b, 2);
}
void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}
quint16 get16(const QByteArray& t, qsizetype at) { return qFromBigEndian<quint16>(t.constData() + at); }
qint16 getS16(const QByteArray& t, qsizetype at) { return qFromBigEndian<qint16>(t.constData() + at); }
quint32 get32(const QByteArray& t, qsizetype at) { return qFromBigEndian<quint32>(t.constData() + at); }
void set16(QByteArray& t, qsizetype at, int v) { qToBigEndian(quint16(v), t.data() + at); }

quint32 tableSum(QByteArray t) {
    while (t.size() % 4) t.append('\0');
    quint32 sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) sum += get32(t, i);
    return sum;
}

QByteArray nameTable(const QString& family) {
    const QString names[] = {family, QStringLiteral("Regular"), family, family};
    const int ids[] = {1, 2, 4, 6};
    QByteArray strings, out;
    put16(out, 0);
    put16(out, 4);
    put16(out, 6 + 4 * 12);
    for (int i = 0; i < 4; ++i) {
        put16(out, 3);
        put16(out, 1);
        put16(out, 0x409);
        put16(out, ids[i]);
        put16(out, int(names[i].size() * 2));
        put16(out, int(strings.size()));
        for (QChar ch : names[i]) put16(strings, ch.unicode());
    }
    return out + strings;
}

// The tables a copy of the face is made from; empty when the face lacks one.
QMap<QByteArray, QByteArray> copiedTables(const QRawFont& face) {
    QMap<QByteArray, QByteArray> tables;
    for (const char* tag : {"OS/2", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post"}) {
        const QByteArray t = face.fontTable(tag);
        if (t.isEmpty()) return {};
        tables.insert(QByteArray(tag), t);
    }
    return tables;
}

// The face's glyph data with the moved glyphs added after its own: long offsets, a metric
// for every glyph. False when the face's tables do not hold what they claim.
struct GrownGlyphs {
    QByteArray glyf, loca, hmtx;
    int glyphs = 0;  // the face's own
};
bool grownGlyphs(const QMap<QByteArray, QByteArray>& tables,
                 const QVector<std::pair<char32_t, std::array<int, 4>>>& moved, GrownGlyphs& out) {
    const QByteArray head = tables.value("head"), maxp = tables.value("maxp"), hhea = tables.value("hhea");
    const QByteArray glyf = tables.value("glyf"), loca = tables.value("loca"), hmtx = tables.value("hmtx");
    if (head.size() < 54 || maxp.size() < 6 || hhea.size() < 36) return false;
    const bool longLoca = get16(head, 50) == 1;
    const int glyphs = get16(maxp, 4), metrics = get16(hhea, 34);
    if (loca.size() < (glyphs + 1) * (longLoca ? 4 : 2) || metrics < 1 ||
        hmtx.size() < 4 * metrics + 2 * (glyphs - metrics))
        return false;
    const auto offsetOf = [&](int g) { return longLoca ? get32(loca, 4 * g) : quint32(get16(loca, 2 * g)) * 2; };
    QByteArray newGlyf = glyf, newLoca, newHmtx;
    while (newGlyf.size() % 4) newGlyf.append('\0');
    for (int g = 0; g <= glyphs; ++g) put32(newLoca, g < glyphs ? offsetOf(g) : quint32(newGlyf.size()));
    for (int g = 0; g < glyphs; ++g) {
        const int m = std::min(g, metrics - 1);
        put16(newHmtx, get16(hmtx, 4 * m));
        put16(newHmtx, g < metrics ? getS16(hmtx, 4 * g + 2) : getS16(hmtx, 4 * metrics + 2 * (g - metrics)));
    }
    for (const auto& [c, m] : moved) {
        const auto [glyph, dx, dy, advance] = m;
        const quint32 from = offsetOf(glyph);
        if (glyph >= glyphs || offsetOf(glyph + 1) - from < 10) return false;
        const int xMin = getS16(glyf, from + 2) + dx, yMin = getS16(glyf, from + 4) + dy;
        const int xMax = getS16(glyf, from + 6) + dx, yMax = getS16(glyf, from + 8) + dy;
        put16(newGlyf, -1);
        for (int v : {xMin, yMin, xMax, yMax}) put16(newGlyf, v);
        put16(newGlyf, 0x0001 | 0x0002);  // word offsets, as x and y
        put16(newGlyf, glyph);
        put16(newGlyf, dx);
        put16(newGlyf, dy);
        put16(newGlyf, 0);  // padding to four bytes
        put32(newLoca, quint32(newGlyf.size()));
        put16(newHmtx, advance);
        put16(newHmtx, xMin);
    }
    out = {newGlyf, newLoca, newHmtx, glyphs};
    return true;
}

// The face's header tables for a copy of `all` glyphs with long offsets.
void setCopyCounts(QMap<QByteArray, QByteArray>& tables, int all) {
    QByteArray& head = tables["head"];
    QByteArray& maxp = tables["maxp"];
    QByteArray& hhea = tables["hhea"];
    set16(head, 50, 1);
    set16(head, 8, 0);  // no checksum adjustment to keep
    set16(head, 10, 0);
    set16(maxp, 4, all);
    if (get32(maxp, 0) == 0x00010000 && maxp.size() >= 32) {
        set16(maxp, 28, std::max<int>(get16(maxp, 28), 1));
        set16(maxp, 30, std::max<int>(get16(maxp, 30), 1));
    }
    set16(hhea, 34, all);
    // Bearings out of range make Qt measure glyphs of characters the copy does not map.
    const int unitsPerEm = get16(head, 18);
    for (const int at : {12, 14})
        if (std::abs(getS16(hhea, at)) >= 4 * unitsPerEm) set16(hhea, at, 0);
}

// A cmap mapping the characters to their glyphs. A PDF writer finds each glyph's character
// by asking the font for every character of the plane in turn: a trimmed table answers each
// with one look, a segmented one with a search.
QByteArray cmapOf(const QMap<char32_t, int>& map) {
    QByteArray cmap;
    put16(cmap, 0);
    put16(cmap, 1);
    put16(cmap, 3);  // Windows
    if (!map.isEmpty() && map.lastKey() <= 0xffff) {
        const char32_t firstCode = map.firstKey();
        const int entries = int(map.lastKey() - firstCode) + 1;
        put16(cmap, 1);  // Unicode, the plane
        put32(cmap, 12);
        put16(cmap, 6);  // trimmed table
        put16(cmap, 10 + 2 * entries);
        put16(cmap, 0);
        put16(cmap, int(firstCode));
        put16(cmap, entries);
        for (int i = 0; i < entries; ++i) put16(cmap, map.value(firstCode + char32_t(i), 0));
    } else {
        put16(cmap, 10);  // Unicode, full range
        put32(cmap, 12);
        put16(cmap, 12);  // segmented coverage
        put16(cmap, 0);
        put32(cmap, quint32(16 + 12 * map.size()));
        put32(cmap, 0);
        put32(cmap, quint32(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            put32(cmap, it.key());
            put32(cmap, it.key());
            put32(cmap, quint32(it.value()));
        }
    }
    return cmap;
}

// A TrueType file of the tables, in their tags' order.
QByteArray fontFile(const QMap<QByteArray, QByteArray>& tables) {
    const int n = int(tables.size());
    int power = 1, log = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, n);
    put16(out, power * 16);
    put16(out, log);
    put16(out, n * 16 - power * 16);
    quint32 offset = quint32(12 + 16 * n);
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        out.append(it.key());
        put32(out, tableSum(it.value()));
        put32(out, offset);
        put32(out, quint32(it.value().size()));
        offset += quint32((it.value().size() + 3) / 4 * 4);
    }
    for (const QByteArray& t : std::as_const(tables)) {
        out.append(t);
        while (out.size() % 4) out.append('\0');
    }
    return out;
}

// A TrueType copy of the face named `family`, with the moved glyphs added after its own as
// composites of the shaped glyphs at their offsets, and a cmap mapping only the moved
// glyphs' characters to them. Empty when the face has no TrueType outlines.
QByteArray faceCopy(const QRawFont& face, const QVector<std::pair<char32_t, std::array<int, 4>>>& moved,
                    const QString& family) {
    QMap<QByteArray, QByteArray> tables = copiedTables(face);
    GrownGlyphs grown;
    if (tables.isEmpty() || !grownGlyphs(tables, moved, grown)) return {};
    setCopyCounts(tables, grown.glyphs + int(moved.size()));
    tables["glyf"] = grown.glyf;
    tables["loca"] = grown.loca;
    tables["hmtx"] = grown.hmtx;
    tables["name"] = nameTable(family);
    QMap<char32_t, int> map;
    for (qsizetype i = 0; i < moved.size(); ++i) map.insert(moved[i].first, grown.glyphs + int(i));
    tables["cmap"] = cmapOf(map);
    return fontFile(tables);
}

// The copies made in the process, by face: fonts of the process, kept for it.
using CopiedGlyph = std::pair<char32_t, std::array<int, 4>>;  // character; glyph, dx, dy, advance
struct FaceCopy {
    QString family;
    QVector<CopiedGlyph> held;       // in the copy's order
    QHash<QString, quint32> glyphs;  // by moved glyph, its glyph in the copy
    QHash<int, QRawFont> sizes;      // by pixel size
};
struct Copies {
    QMutex lock;
    processfolders::Folder dir{QStringLiteral("sumvera-fonts")};  // a killed run's goes at the next
    int made = 0;
    QHash<QString, QVector<FaceCopy>> byFace;
    // The copies chosen for the moved glyphs of a document, by face and glyphs: the same
    // document drawn again draws from the same copies.
    QHash<QString, QHash<QString, qsizetype>> plans;
};
Copies& copies() {
    static Copies c;
    return c;
}

QString faceKey(const QRawFont& f) { return f.familyName() + QLatin1Char('|') + f.styleName(); }

QString glyphKey(const CopiedGlyph& g) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(uint(g.first))
        .arg(g.second[0])
        .arg(g.second[1])
        .arg(g.second[2])
        .arg(g.second[3]);
}

CopiedGlyph copiedOf(const ShapedText::Moved& m) { return {m.c, {int(m.glyph), m.dx, m.dy, m.advance}}; }

// A new copy of the face holding the glyphs, each character once, and the newest glyph of
// every other character its copies hold; its place among them, or -1 when it cannot be made.
qsizetype makeCopy(Copies& all, const QRawFont& face, QVector<CopiedGlyph> glyphs) {
    QVector<FaceCopy>& made = all.byFace[faceKey(face)];
    for (qsizetype k = made.size() - 1; k >= 0; --k)
        for (const CopiedGlyph& g : std::as_const(made[k].held))
            if (std::none_of(glyphs.cbegin(), glyphs.cend(), [&](const auto& h) { return h.first == g.first; }))
                glyphs.append(g);
    const QString family = QStringLiteral("Sumvera Shaped %1").arg(++all.made);
    const QByteArray data = faceCopy(face, glyphs, family);
    if (data.isEmpty()) return -1;
    const QString path = all.dir.filePath(family + QStringLiteral(".ttf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) return -1;
    file.close();
    if (QFontDatabase::addApplicationFont(path) < 0) return -1;
    FaceCopy copy;
    copy.family = family;
    copy.held = glyphs;
    const int first = get16(face.fontTable("maxp"), 4);
    for (qsizetype j = 0; j < glyphs.size(); ++j) copy.glyphs.insert(glyphKey(glyphs[j]), quint32(first + j));
    made << copy;
    return made.size() - 1;
}

}  // namespace

const QHash<quint32, char32_t>& ShapedText::formsOf(const QRawFont& font) {
    const QString key = faceKey(font);
    auto it = m_forms.find(key);
    if (it != m_forms.end()) return *it;
    QHash<quint32, char32_t> forms;
    for (const auto& [form, of] : kForms) {
        const quint32 glyph = font.glyphIndexesForString(QString::fromUcs4(&form, 1)).value(0);
        const quint32 own = font.glyphIndexesForString(QString::fromUcs4(&of, 1)).value(0);
        if (glyph != 0 && glyph != own && !forms.contains(glyph)) forms.insert(glyph, of);
    }
    return *m_forms.insert(key, forms);
}

bool ShapedText::copiedGlyphs(const QRawFont& face, const QVector<Moved>& moved,
                              QVector<std::pair<QRawFont, quint32>>& out) {
    Copies& all = copies();
    QMutexLocker locked(&all.lock);
    if (!all.dir.isValid()) return false;
    const QString fk = faceKey(face);
    QVector<FaceCopy>& made = all.byFace[fk];
    const auto planned = m_plan.constFind(fk);
    // The copy the last gathering chose for the moved glyph, else the newest that holds it,
    // or -1.
    const auto copyOf = [&](const Moved& m) {
        const QString key = glyphKey(copiedOf(m));
        if (planned != m_plan.cend())
            if (const auto it = planned->constFind(key); it != planned->cend() && *it < made.size()) return *it;
        for (qsizetype k = made.size() - 1; k >= 0; --k)
            if (made[k].glyphs.contains(key)) return k;
        return qsizetype(-1);
    };
    out.clear();
    QVector<qsizetype> missing;
    for (qsizetype i = 0; i < moved.size(); ++i)
        if (copyOf(moved[i]) < 0) missing << i;
    // New copies for the moved glyphs no copy holds, each with a character once.
    while (!missing.isEmpty()) {
        QVector<CopiedGlyph> glyphs;
        QVector<qsizetype> rest;
        for (const qsizetype i : missing) {
            const CopiedGlyph g = copiedOf(moved[i]);
            if (std::any_of(glyphs.cbegin(), glyphs.cend(), [&](const auto& h) { return h == g; })) continue;
            if (std::any_of(glyphs.cbegin(), glyphs.cend(), [&](const auto& h) { return h.first == g.first; })) {
                rest << i;
                continue;
            }
            glyphs.append(g);
        }
        if (makeCopy(all, face, glyphs) < 0) return false;
        missing = rest;
    }
    for (qsizetype i = 0; i < moved.size(); ++i) {
        FaceCopy& copy = made[copyOf(moved[i])];
        auto size = copy.sizes.find(int(face.pixelSize() * 64));
        if (size == copy.sizes.end()) {
            QFont f(copy.family);
            f.setPixelSize(1);
            f.setStyleStrategy(QFont::NoFontMerging);
            f.setHintingPreference(face.hintingPreference());
            QRawFont raw = QRawFont::fromFont(f);
            if (!raw.isValid() || raw.familyName() != copy.family) return false;
            raw.setPixelSize(face.pixelSize());
            size = copy.sizes.insert(int(face.pixelSize() * 64), raw);
        }
        out.append({*size, copy.glyphs.value(glyphKey(copiedOf(moved[i])))});
    }
    return true;
}

void ShapedText::setGathering(bool on) {
    if (on == m_gathering) return;
    m_gathering = on;
    m_gatheredWords.clear();
    if (on)
        m_gathered.clear();
    else
        planCopies();
}

void ShapedText::gather(const QRawFont& face, const QVector<Moved>& moved) {
    if (moved.isEmpty()) return;
    auto& into = m_gathered[faceKey(face)];
    into.first = face;
    for (const Moved& m : moved) into.second.insert(glyphKey(copiedOf(m)), m);
}

void ShapedText::planCopies() {
    Copies& all = copies();
    QHash<QString, QHash<QString, qsizetype>> plan;
    {
        QMutexLocker locked(&all.lock);
        for (auto it = m_gathered.cbegin(); it != m_gathered.cend() && all.dir.isValid(); ++it) {
            const QRawFont& face = it->first;
            const QMap<QString, Moved>& glyphs = it->second;
            // As many copies as the forms of the character taking the most.
            QHash<char32_t, int> forms;
            int fewest = 0;
            for (const Moved& m : glyphs) fewest = std::max(fewest, ++forms[m.c]);
            const QString setKey = it.key() + QChar(0x1f) + QStringList(glyphs.keys()).join(u';');
            if (const auto known = all.plans.constFind(setKey); known != all.plans.cend()) {
                plan.insert(it.key(), *known);
                continue;
            }
            // The copies made before, the one holding the most glyphs still to place first,
            // while they are no more than the fewest.
            const QVector<FaceCopy>& made = all.byFace[it.key()];
            QHash<QString, qsizetype> chosen;
            QStringList left = glyphs.keys();
            for (int taken = 0; !left.isEmpty() && taken < fewest; ++taken) {
                qsizetype best = -1, most = 0;
                for (qsizetype k = made.size() - 1; k >= 0; --k) {
                    const qsizetype held = std::count_if(left.cbegin(), left.cend(),
                                                         [&](const QString& g) { return made[k].glyphs.contains(g); });
                    if (held > most) {
                        best = k;
                        most = held;
                    }
                }
                if (best < 0) break;
                left.removeIf([&](const QString& g) {
                    if (!made[best].glyphs.contains(g)) return false;
                    chosen.insert(g, best);
                    return true;
                });
            }
            if (!left.isEmpty()) {
                // New copies: each character's first form in the first, its second in the
                // second, and so on.
                chosen.clear();
                QVector<QVector<CopiedGlyph>> sets(fewest);
                QHash<char32_t, int> seen;
                for (const Moved& m : glyphs) sets[seen[m.c]++].append(copiedOf(m));
                for (const QVector<CopiedGlyph>& set : std::as_const(sets)) {
                    const qsizetype k = makeCopy(all, face, set);
                    if (k < 0) break;
                    for (const CopiedGlyph& g : set) chosen.insert(glyphKey(g), k);
                }
            }
            constexpr qsizetype kPlansKept = 256;
            if (all.plans.size() >= kPlansKept) all.plans.clear();
            all.plans.insert(setKey, chosen);
            plan.insert(it.key(), chosen);
        }
    }
    m_gathered.clear();
    if (plan != m_plan) {
        m_plan = std::move(plan);
        ++m_planMade;
    }
}

int ShapedText::copiesMade() {
    Copies& all = copies();
    QMutexLocker locked(&all.lock);
    return all.made;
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
    m_shapedBefore.clear();
}

double ShapedText::draw(QPainter& painter, const QFont& font, QPointF origin, QStringView text) {
    const Shaped& s = shaped(font, text);
    if (m_gathering) {
        if (s.ownGlyphs || !m_textLayer) return s.width;
        for (const Piece& piece : s.pieces) {
            if (piece.own) continue;
            const std::shared_ptr<const Drawn>& known = *piece.drawn;
            if (!known) {
                drawnOf(font, piece);
            } else if (!m_gatheredWords.contains(known.get())) {
                m_gatheredWords.insert(known.get());
                gather(known->face, known->moved);
            }
        }
        return s.width;
    }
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
    if (!slot || !current(*slot)) slot = drawnOf(font, s);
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

// A character's own glyph at its own place in a changed word, drawn or unseen.
struct ShapedText::Own {
    QRawFont font;
    quint32 glyph;
    QPointF at;
    bool shown = false;
};

struct ShapedText::ShapedGlyphs {
    QVector<quint32> glyphs;
    QVector<QPointF> places;
    QVector<QRawFont> faces;
};

namespace {

bool nearPlace(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01; }

QPainterPath onGridOf(const QPainterPath& outline) {
    QPainterPath onGrid = outline;
    for (int i = 0; i < onGrid.elementCount(); ++i) {
        const QPainterPath::Element e = onGrid.elementAt(i);
        onGrid.setElementPositionAt(i, std::round(e.x), std::round(e.y));
    }
    return onGrid;
}

}  // namespace

ShapedText::ShapedGlyphs ShapedText::shapedGlyphsOf(const Piece& s) {
    ShapedGlyphs out;
    for (const QGlyphRun& run : s.runs) {
        const QVector<quint32> glyphs = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        const QRawFont f = run.rawFont();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            out.glyphs << glyphs[i];
            out.places << positions[i] - QPointF(s.x, 0);
            out.faces << f;
        }
    }
    return out;
}

std::shared_ptr<const ShapedText::Drawn> ShapedText::drawnBefore(const QString& key, const ShapedGlyphs& shaped) {
    const auto it = m_words.constFind(key);
    if (it == m_words.cend()) return {};
    const Drawn& d = **it;
    const bool same = d.glyphs == shaped.glyphs &&
                      std::equal(d.places.cbegin(), d.places.cend(), shaped.places.cbegin(), shaped.places.cend(),
                                 [](const QPointF& a, const QPointF& b) {
                                     return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
                                 });
    if (same && m_gathering) {
        if (!m_gatheredWords.contains(&d)) {
            m_gatheredWords.insert(&d);
            gather(d.face, d.moved);
        }
        return *it;
    }
    if (same && current(d)) return *it;
    return {};
}

QVector<ShapedText::Own> ShapedText::ownGlyphs(const QFont& font, const QString& text) {
    QVector<Own> own;
    double x = 0;
    for (const Run& r : ownRunsOf(font, text)) {
        const QVector<QPointF> advances = r.font.advancesForGlyphIndexes(r.glyphs);
        for (qsizetype i = 0; i < r.glyphs.size(); ++i) {
            own << Own{r.font, r.glyphs[i], QPointF(x, 0)};
            x += advances[i].x();
        }
    }
    return own;
}

void ShapedText::inOrder(QVector<Own>& glyphs, double hair) {
    for (qsizetype i = glyphs.size() - 2; i >= 0; --i)
        glyphs[i].at.setX(std::min(glyphs[i].at.x(), glyphs[i + 1].at.x() - hair));
}

bool ShapedText::matchedOneEach(const QVector<Own>& own, const QVector<uint>& chars, const ShapedGlyphs& shaped,
                                QVector<qsizetype>& shapedOf) {
    QVector<bool> used(shaped.glyphs.size(), false);
    // A shaped glyph goes to the nearest character it can be (two of one mark in a word
    // each keep their own).
    for (int pass = 0; pass < 3; ++pass)
        for (qsizetype i = 0; i < shaped.glyphs.size(); ++i) {
            if (used[i]) continue;
            qsizetype nearest = -1;
            double distance = 0;
            for (qsizetype k = 0; k < own.size(); ++k) {
                const Own& o = own[k];
                if (shapedOf[k] >= 0 || !sameFace(o.font, shaped.faces[i])) continue;
                if (pass < 2 && (o.glyph != shaped.glyphs[i] || (pass == 0 && !nearPlace(o.at, shaped.places[i]))))
                    continue;
                if (pass == 2 && formsOf(shaped.faces[i]).value(shaped.glyphs[i]) != chars[k]) continue;
                const double d = QLineF(o.at, shaped.places[i]).length();
                if (nearest < 0 || d < distance) {
                    nearest = k;
                    distance = d;
                }
            }
            if (nearest < 0) continue;
            shapedOf[nearest] = i;
            used[i] = true;
        }
    return std::all_of(used.cbegin(), used.cend(), [](bool u) { return u; });
}

bool ShapedText::movedGlyphs(QVector<Own>& kept, const QVector<Own>& own, const QVector<uint>& chars,
                             const ShapedGlyphs& shaped, const QVector<qsizetype>& shapedOf, Drawn& out,
                             QVector<qsizetype>& movedAt) {
    bool oneEach = true;
    QVector<Moved> moved;
    const QRawFont face = kept.first().font;
    const double scale = face.unitsPerEm() / face.pixelSize();
    for (qsizetype k = 0; k < kept.size(); ++k) {
        const qsizetype i = shapedOf[k];
        kept[k].shown = true;
        // A character's own glyph that shaping moved by less than a thirty-second of the
        // em (a mark nudged on its base, a kerned letter) stays at its own place.
        const QPointF off = shaped.places[i] - own[k].at;
        if (shaped.glyphs[i] == own[k].glyph && std::max(std::abs(off.x()), std::abs(off.y())) < face.pixelSize() / 32)
            continue;
        if (!(kept[k].font == face)) {
            oneEach = false;
            break;
        }
        const QPointF by = (shaped.places[i] - kept[k].at) * scale;
        const double advance = face.advancesForGlyphIndexes(QVector<quint32>{own[k].glyph}).value(0).x() * scale;
        moved << Moved{char32_t(chars[k]), shaped.glyphs[i], int(std::lround(by.x())), int(std::lround(-by.y())),
                       int(std::lround(advance))};
        movedAt << k;
    }
    out.face = face;
    out.moved = moved;
    return oneEach;
}

bool ShapedText::fromCopies(QVector<Own>& kept, const QVector<qsizetype>& movedAt, const Drawn& d) {
    QVector<std::pair<QRawFont, quint32>> copied;
    if (!d.moved.isEmpty() && !copiedGlyphs(d.face, d.moved, copied)) return false;
    for (qsizetype j = 0; j < movedAt.size(); ++j) {
        kept[movedAt[j]].font = copied[j].first;
        kept[movedAt[j]].glyph = copied[j].second;
    }
    return true;
}

void ShapedText::outlineUnshown(QVector<Own>& own, const ShapedGlyphs& shaped, Drawn& out) {
    for (qsizetype i = 0; i < shaped.glyphs.size(); ++i) {
        const QPointF at = shaped.places[i];
        const auto same = std::find_if(own.begin(), own.end(), [&](const Own& o) {
            return !o.shown && o.glyph == shaped.glyphs[i] && nearPlace(o.at, at) && sameFace(o.font, shaped.faces[i]);
        });
        if (same != own.end())
            same->shown = true;
        else
            out.outline.addPath(glyphPath(shaped.faces[i], shaped.glyphs[i]).translated(at));
    }
}

QVector<std::pair<QGlyphRun, bool>> ShapedText::runsOf(const QVector<Own>& own) {
    QVector<std::pair<QGlyphRun, bool>> runs;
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
        runs.append({run, own[i].shown});
        i = j;
    }
    return runs;
}

std::shared_ptr<const ShapedText::Drawn> ShapedText::drawnOf(const QFont& font, const Piece& s) {
    // The piece's shaped glyphs from its start; a word drawn before with the same ones is
    // drawn the same.
    const ShapedGlyphs shaped = shapedGlyphsOf(s);
    const QString key = keyOf(font) + QChar(0x1f) + s.text;
    if (std::shared_ptr<const Drawn> known = drawnBefore(key, shaped)) return known;
    auto out = std::make_shared<Drawn>();
    out->glyphs = shaped.glyphs;
    out->places = shaped.places;
    QVector<Own> own = ownGlyphs(font, s.text);
    // A reader orders glyphs standing at one place as it likes: each goes a hair left of
    // the next, so the written order is the order of places.
    const double hair = rawFont(font).pixelSize() / 1000.0;
    // Where shaping kept one glyph for each character (its own glyph, where shaping left it
    // or moved, or a form of it), each character is drawn at its own place, the moved and
    // the forms from copies of the face that hold them moved and map the characters to them.
    const QVector<uint> chars = s.text.toUcs4();
    QVector<qsizetype> shapedOf(own.size(), -1);  // by character, its shaped glyph
    bool oneEach = own.size() == chars.size() && own.size() == shaped.glyphs.size() &&
                   matchedOneEach(own, chars, shaped, shapedOf);
    if (oneEach) {
        QVector<Own> kept = own;
        inOrder(kept, hair);
        QVector<qsizetype> movedAt;
        oneEach = movedGlyphs(kept, own, chars, shaped, shapedOf, *out, movedAt);
        // Gathering notes the moved glyphs; the word is drawn once their copies are chosen.
        if (m_gathering) {
            if (oneEach) gather(out->face, out->moved);
            return out;
        }
        oneEach = oneEach && fromCopies(kept, movedAt, *out);
        if (oneEach) own = kept;
    }
    out->outline.setFillRule(Qt::WindingFill);
    if (!oneEach) {
        outlineUnshown(own, shaped, *out);
        inOrder(own, hair);
    }
    out->onGrid = onGridOf(out->outline);
    out->runs = runsOf(own);
    out->copies = copiesMade();
    out->plan = m_planMade;
    if (m_words.size() >= kWordsKept) m_words.clear();
    m_words.insert(key, out);
    return out;
}
