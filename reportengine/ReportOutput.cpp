#include "reportengine/ReportOutput.h"

#include "core/FigureText.h"
#include "core/ShapedText.h"
#include "core/SvError.h"
#include "core/WholeFile.h"
#include "reportengine/FigureRuler.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/XlsxLibrary.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace rpt {

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kLinePen = 15;

// A font is its family, pixel size and weight. Fonts are kept for the process: a font
// made anew is looked up in the font database again when it is first drawn.
class FontCache {
public:
    // Texts are shaped by the drawing's own shaper, or by one kept longer that is given.
    explicit FontCache(const ReportDocument& doc, ShapedText* shaping = nullptr) : m_doc(doc), m_shaping(shaping) {}
    // A page uses few fonts, each for many texts: found in a short list, the last one used
    // first.
    const QFont& font(const TextFont& f) {
        const int pixels = drawnPixels(f.pt, m_doc.fontScale);
        const QString& family = f.family.isEmpty() ? m_doc.fontFamily : f.family;
        const auto same = [&](const Entry& e) { return e.pixels == pixels && e.bold == f.bold && e.family == family; };
        if (m_last && same(*m_last)) return m_last->font;
        // Deques: the fonts handed out stay where they are. Past the fonts kept for the
        // process (sizes shrunk to fit make many), a font is kept for this drawing only.
        thread_local std::deque<Entry> kept;
        constexpr size_t kFontsKept = 256;
        for (const std::deque<Entry>* list : {&kept, &m_own})
            for (const Entry& e : *list)
                if (same(e)) {
                    m_last = &e;
                    return e.font;
                }
        std::deque<Entry>& into = kept.size() < kFontsKept ? kept : m_own;
        into.push_back({family, pixels, f.bold, drawnFont(family, pixels, f.bold)});
        m_last = &into.back();
        return m_last->font;
    }
    ShapedText& shapedText() { return m_shaping ? *m_shaping : m_shapedText; }
    // What a layout's point sizes are drawn at.
    double scale() const { return m_doc.fontScale; }

private:
    struct Entry {
        QString family;
        int pixels;
        bool bold;
        QFont font;
    };
    const ReportDocument& m_doc;
    std::deque<Entry> m_own;
    const Entry* m_last = nullptr;
    ShapedText m_shapedText;
    ShapedText* m_shaping;
};

// The PDF's text: shaped as on screen, with a text layer a reader extracts as written.
void drawPdfText(QPainter& p, FontCache& fonts, const DrawOp& op, const TextFont& face, const QString& text) {
    const QFont& font = fonts.font(face);
    ShapedText& shaped = fonts.shapedText();
    const double ascent = shaped.rawFont(font).ascent();
    auto place = [&](double y, QStringView line) {
        double x = op.rect.left();
        if (op.align != Align::Left) {
            const double w = shaped.width(font, line);
            x = op.align == Align::Right ? op.rect.right() - w : op.rect.left() + (op.rect.width() - w) / 2;
        }
        shaped.draw(p, font, QPointF(x, y + ascent), line);
    };
    if (!op.wrap) {
        place(op.rect.top(), text);
        return;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = op.rect.top();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(op.rect.width());
        place(y, QStringView(text).mid(line.textStart(), line.textLength()).trimmed());
        y += line.height();
    }
    layout.endLayout();
}

// Shapers kept for the thread from one drawing to the next: a report's words, headings and
// glyph outlines come back in every report and preview, and shaping them anew was most of a
// short one's cost. A PDF's has a text layer and puts outlines on the pixel grid; a screen's
// has no text layer. The main thread's let go of their raw fonts before the application's
// fonts go.
enum class Shaping { Pdf, Screen };
thread_local std::unique_ptr<ShapedText> t_shaping[2];
ShapedText& keptShaping(Shaping kind) {
    std::unique_ptr<ShapedText>& kept = t_shaping[int(kind)];
    if (!kept) {
        kept = std::make_unique<ShapedText>();
        if (kind == Shaping::Pdf)
            kept->setOutlinesOnGrid(true);
        else
            kept->setTextLayer(false);
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            if (kind == Shaping::Pdf)
                qAddPostRoutine([] { t_shaping[int(Shaping::Pdf)].reset(); });
            else
                qAddPostRoutine([] { t_shaping[int(Shaping::Screen)].reset(); });
        }
    }
    return *kept;
}

int alignFlags(const DrawOp& op) {
    int f = Qt::AlignTop;
    switch (op.align) {
        case Align::Left:
            f |= Qt::AlignLeft;
            break;
        case Align::Right:
            f |= Qt::AlignRight;
            break;
        case Align::Center:
            f |= Qt::AlignHCenter;
            break;
    }
    return f | (op.wrap ? Qt::TextWordWrap : (Qt::TextSingleLine | Qt::TextDontClip));
}

// A single-line text wider than its item shrinks to fit, down to two thirds of its size;
// what is still too wide at that size is cut, its end marked with an ellipsis.
// Every layout's fields and captions follow this one rule, so no text runs into its
// neighbour. A figure is never cut and never drawn below the smallest size a reader reads
// (one the layout sets smaller is drawn at that size): it keeps kFigureGap from the edges
// of its item it grows towards, so that it never runs into the next item's figure, shrinks
// down to that size, and where even that does not hold it, it is not inside (a print or PDF
// holding one is refused). Sizes are the layout's, drawn at `scale` times them.
constexpr double kLeastShrink = 2.0 / 3.0;

double leastSizeOf(double pt, bool figure, double scale) { return figure ? leastFigureSize(scale) : pt * kLeastShrink; }

struct Fitted {
    TextFont font;
    QString text;
    bool inside = true;  // false: a figure wider than its item even at its smallest size
    bool figure = false;
};

// How texts go on the painter: by QPainter::drawText (a printer), shaped once for their
// width and drawing (a screen), or shaped with a text layer (PDF).
enum class TextDrawing { Painter, Screen, Pdf };

// The text fitted as a figure (never cut) or as words.
Fitted fitAs(FontCache& fonts, const DrawOp& op, const QString& text, TextDrawing how, bool figure) {
    Fitted out{op.font, text, true, figure};
    if (op.wrap || op.rect.width() <= 0) return out;
    const double least = leastSizeOf(op.font.pt, figure, fonts.scale());
    if (figure) out.font.pt = std::max(out.font.pt, least);
    const double room = figure ? figureRoomIn(op.rect.width(), op.align) : op.rect.width();
    auto widthAt = [&](const TextFont& f, QStringView t) {
        const QFont& font = fonts.font(f);
        return how == TextDrawing::Painter ? QFontMetricsF(font).horizontalAdvance(t.toString())
                                           : fonts.shapedText().width(font, t);
    };
    const double wide = widthAt(out.font, text);
    if (wide <= room) return out;
    // Font sizes go in steps of a twip, so the first guess may still be a little wide.
    for (double pt = qMax(least, out.font.pt * room / wide); pt >= least; pt -= 0.05) {
        out.font.pt = pt;
        if (widthAt(out.font, text) <= room) return out;
    }
    out.font.pt = least;
    if (figure) {
        // The steps down may pass over the smallest size itself: a figure is held whenever it
        // fits there, so that it is refused exactly where it is wider than its room at that size.
        out.inside = widthAt(out.font, text) <= room;
        return out;
    }
    static const QString ellipsis(QChar(0x2026));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.toEnd();
    for (qsizetype end = graphemes.toPreviousBoundary(); end > 0; end = graphemes.toPreviousBoundary()) {
        const QString cut = QStringView(text).left(end).trimmed().toString() + ellipsis;
        if (widthAt(out.font, cut) <= room) {
            out.text = cut;
            return out;
        }
    }
    out.text = ellipsis;
    return out;
}

Fitted fitToItem(FontCache& fonts, const DrawOp& op, const QString& text, TextDrawing how) {
    return fitAs(fonts, op, text, how, isFigureText(text));
}

// The text with its blanks simplified; a text that has none to change is shared, not copied.
QString simpleText(const QString& s) {
    if (s.isEmpty()) return s;
    bool blank = true;  // at the start, and after a blank
    for (QChar c : s) {
        // Printable ASCII is no blank: most texts are digits and Latin or Thai letters.
        const char16_t u = c.unicode();
        if ((u > 0x20 && u < 0x7F) || (u >= 0x0E00 && u <= 0x0E7F)) {
            blank = false;
            continue;
        }
        const bool space = c.isSpace();
        if (space && (blank || c != u' ')) return s.simplified();
        blank = space;
    }
    return blank ? s.simplified() : s;
}

bool overlapsVertically(const QRectF& a, const QRectF& b) { return a.top() < b.bottom() && b.top() < a.bottom(); }

// Ops this close side by side read as one text.
constexpr double kJoinGap = 150;

// The runs of ops standing right beside a page number or count on its row (caption,
// number, slash, count), each its members' places in `ops`, left to right. Every output
// takes a run as one text: the files as one cell, the pages where its number outgrows its
// item.
struct PageRun {
    qsizetype seed;  // the page number or count it grew from
    QVector<qsizetype> members;
};

QVector<PageRun> pageRunsOf(const QVector<const DrawOp*>& ops) {
    QVector<PageRun> out;
    QVector<bool> taken(ops.size(), false);
    for (qsizetype seed = 0; seed < ops.size(); ++seed) {
        if (taken[seed] || ops[seed]->page == PageSummary::None) continue;
        QVector<qsizetype> members{seed};
        taken[seed] = true;
        double left = ops[seed]->rect.left(), right = ops[seed]->rect.right();
        for (bool grown = true; grown;) {
            grown = false;
            for (qsizetype k = 0; k < ops.size(); ++k) {
                const QRectF& r = ops[k]->rect;
                if (taken[k] || !overlapsVertically(r, ops[seed]->rect)) continue;
                // Beside the run, touching it or overlapping its edge a little; not spanning it.
                const double gap = qMax(r.left() - right, left - r.right());
                if (gap > kJoinGap || gap < -kJoinGap) continue;
                taken[k] = true;
                members << k;
                left = qMin(left, r.left());
                right = qMax(right, r.right());
                grown = true;
            }
        }
        std::sort(members.begin(), members.end(),
                  [&](qsizetype a, qsizetype b) { return ops[a]->rect.left() < ops[b]->rect.left(); });
        out << PageRun{seed, std::move(members)};
    }
    return out;
}

// A page number or count is the engine's own and a report may have any number of pages:
// one wider than its item even at the smallest size takes the blank room beside it on its
// row. Its run (caption, number, slash, count) is then drawn as one text, its members'
// texts joined by blanks, aligned right at the run's right edge, in room reaching left to
// the nearest other text or frame on the row (or the page's printable left), at the size of
// its page figure, shrunk as a figure is down to the smallest size. Runs whose page
// figures fit are drawn as their items are.
struct JoinedRun {
    QVector<const DrawOp*> members;
    QStringList parts;  // their texts, which the joined text joins by blanks
    DrawOp op;          // the joined text's room, font and alignment
    Fitted fit;
    double width = -1;  // its texts' and blanks' width at the fitted size, where measured
};

// The width of a run's joined text in a font, as its texts and blanks shaped alone add up to;
// -1 when a text is blank (the joined text then holds blanks side by side).
double partsWidth(FontCache& fonts, const TextFont& face, const QStringList& parts) {
    const QFont& font = fonts.font(face);
    ShapedText& shaped = fonts.shapedText();
    double width = shaped.width(font, u" ") * double(parts.size() - 1);
    for (const QString& part : parts) {
        if (part.isEmpty()) return -1;
        width += shaped.width(font, part);
    }
    return width;
}

// A run fitted as a figure is. A PDF shapes a page's run by its texts, which come back on
// every page but the page number: where they hold the run at its size, it stands so (the
// joined text's width is theirs and its blanks', its glyphs theirs); else the joined text is
// measured whole.
void fitRun(FontCache& fonts, JoinedRun& j, TextDrawing how) {
    if (how == TextDrawing::Pdf) {
        Fitted at{j.op.font, j.op.text, true, true};
        at.font.pt = std::max(at.font.pt, leastSizeOf(at.font.pt, true, fonts.scale()));
        const double width = partsWidth(fonts, at.font, j.parts);
        // A hair short of the room: what a joined text's own shaping might add stays inside.
        if (width >= 0 && width < j.op.rect.width() - kFigureGap - 0.01) {
            j.fit = std::move(at);
            j.width = width;
            return;
        }
    }
    j.fit = fitAs(fonts, j.op, j.op.text, how, true);
}

// A PDF's run drawn as its joined text lays out, a text at a time: each shaped once for every
// page that repeats it, the blanks between them as wide as the joined text's.
void drawRunInParts(QPainter& p, FontCache& fonts, const JoinedRun& j) {
    const double width = j.width >= 0 ? j.width : partsWidth(fonts, j.fit.font, j.parts);
    if (width < 0) {
        drawPdfText(p, fonts, j.op, j.fit.font, j.fit.text);
        return;
    }
    const QFont& font = fonts.font(j.fit.font);
    ShapedText& shaped = fonts.shapedText();
    const double blank = shaped.width(font, u" ");
    QPointF at(j.op.rect.right() - width, j.op.rect.top() + shaped.rawFont(font).ascent());
    for (const QString& part : j.parts) at.rx() += shaped.draw(p, font, at, part) + blank;
}

// What the measures of a page's runs found, kept by a drawing of its pages for the next one of
// the same kind (a PDF draws each page twice): its page figures that outgrow their items (their
// places among its ops) and the size each joined run was fitted to. A page not kept has none.
struct RunFits {
    struct Run {
        double pt;
        bool inside;
        double width;  // JoinedRun::width
    };
    // A page has a page number and a count, and a run or two: kept without a heap block each.
    QVarLengthArray<qsizetype, 2> outgrown;
    QVarLengthArray<Run, 1> runs;
};
using KeptRunFits = QHash<int, RunFits>;

// The page's joined runs, measured (and kept in `keep` when given) or, with `kept`, as a drawing
// before measured them.
std::vector<JoinedRun> joinedPageRuns(const ReportDocument& doc, int page, const Page& held, FontCache& fonts,
                                      TextDrawing how, KeptRunFits* keep = nullptr, const KeptRunFits* kept = nullptr) {
    std::vector<JoinedRun> out;
    const RunFits* before = nullptr;
    if (kept) {
        const auto it = kept->constFind(page);
        if (it == kept->cend()) return out;
        before = &*it;
    }
    RunFits found;
    if (before) {
        found.outgrown = before->outgrown;
    } else {
        for (qsizetype i = 0; i < held.ops.size(); ++i) {
            const DrawOp& op = held.ops[i];
            if (op.kind == DrawOp::Kind::Text && op.page != PageSummary::None && !op.wrap &&
                !fitToItem(fonts, op, doc.textOf(op, page), how).inside)
                found.outgrown << i;
        }
    }
    if (found.outgrown.isEmpty()) return out;
    const auto outgrown = [&](const DrawOp* op) { return found.outgrown.contains(op - held.ops.constData()); };
    // A run stands on the row of a page number or count: the texts of those rows alone.
    QVarLengthArray<QRectF, 4> rows;
    for (const DrawOp& op : held.ops)
        if (op.kind == DrawOp::Kind::Text && op.page != PageSummary::None) rows.append(op.rect);
    QVector<const DrawOp*> texts;
    for (const DrawOp& op : held.ops)
        if (op.kind == DrawOp::Kind::Text &&
            std::any_of(rows.cbegin(), rows.cend(),
                        [&](const QRectF& row) { return overlapsVertically(op.rect, row); }) &&
            !doc.textOf(op, page).isEmpty())
            texts << &op;
    for (const PageRun& r : pageRunsOf(texts)) {
        const QVector<qsizetype>& run = r.members;
        const DrawOp* figure = nullptr;
        for (qsizetype k : run)
            if (outgrown(texts[k])) figure = texts[k];
        if (!figure) continue;
        JoinedRun j;
        double left = texts[run.first()]->rect.left(), right = left;
        for (qsizetype k : run) {
            j.members << texts[k];
            j.parts << simpleText(doc.textOf(*texts[k], page));
            left = qMin(left, texts[k]->rect.left());
            right = qMax(right, texts[k]->rect.right());
        }
        // The room's left: the nearest text or frame edge left of the run on its row.
        double from = doc.margins.left;
        for (const DrawOp& other : held.ops) {
            if (j.members.contains(&other) || !overlapsVertically(other.rect, figure->rect)) continue;
            if (other.kind == DrawOp::Kind::Text) {
                if (other.rect.left() < left && !doc.textOf(other, page).isEmpty())
                    from = qMax(from, qMin(other.rect.right(), left));
            } else if (other.kind == DrawOp::Kind::Box) {
                if (other.rect.right() <= left)
                    from = qMax(from, other.rect.right());
                else if (other.rect.left() < right)
                    from = qMax(from, qMin(other.rect.left(), left));
            }
        }
        j.op = *figure;
        j.op.rect = QRectF(from, figure->rect.top(), right - from, figure->rect.height());
        j.op.align = Align::Right;
        j.op.text = j.parts.join(u' ');
        j.op.page = PageSummary::None;
        if (before) {
            const qsizetype at = qsizetype(out.size());
            const RunFits::Run fit = at < before->runs.size() ? before->runs[at] : RunFits::Run{j.op.font.pt, true, -1};
            j.fit = Fitted{j.op.font, j.op.text, fit.inside, true};
            j.fit.font.pt = fit.pt;
            j.width = fit.width;
        } else {
            fitRun(fonts, j, how);
            found.runs.append({j.fit.font.pt, j.fit.inside, j.width});
        }
        out.push_back(std::move(j));
    }
    if (keep && !before) keep->insert(page, std::move(found));
    return out;
}

// What a print or PDF refusing a figure says: the figure, its item, its section and its page.
QString refusalText(const DrawOp& op, const QString& text, int page) {
    return QStringLiteral(
               "พิมพ์รายงานไม่ได้: ตัวเลข %1 ของช่อง %2 (%3) หน้าที่ %4 ยาวเกินที่ที่รายงานให้ไว้ "
               "แม้ใช้ตัวอักษรเล็กที่สุด %5 พอยต์ จะทับข้อความข้างเคียง")
        .arg(text.trimmed(), op.itemName, op.sectionName)
        .arg(page + 1)
        .arg(kSmallestPrintedPointSize);
}

[[noreturn]] void refuseFigure(const DrawOp& op, const QString& text, int page) {
    throw SvError(SvError::Overflow, refusalText(op, text, page));
}

// Whether a print refuses a figure of the page: measured as a printer measures it, it has no
// room in its item even at the smallest size, nor (a page number or count) with its run in
// the room beside it. Every output judges its figures so: what the preview marks, the print
// and the PDF refuse.
bool refusedInPrint(const ReportDocument& doc, int page, const Page& held, FontCache& fonts, const DrawOp& op,
                    const QString& text) {
    if (fitToItem(fonts, op, text, TextDrawing::Painter).inside) return false;
    if (op.page == PageSummary::None) return true;
    const std::vector<JoinedRun> runs = joinedPageRuns(doc, page, held, fonts, TextDrawing::Painter);
    const auto mine =
        std::find_if(runs.cbegin(), runs.cend(), [&](const JoinedRun& j) { return j.members.contains(&op); });
    return mine == runs.cend() || !mine->fit.inside;
}

// Whether a figure fitted by another measure (a screen's, a PDF's) is surely held by a print
// too: it fitted at its own size, which is above the smallest, so the printer's measure finds
// it room at some size too. Most figures are; only the others are measured again.
bool surelyHeld(const DrawOp& op, const Fitted& fit, double scale) {
    return !fit.figure ||
           (fit.inside && fit.font.pt >= op.font.pt && op.font.pt > leastSizeOf(op.font.pt, true, scale));
}

// A figure of a page that a print refuses, and the text it shows.
struct Refused {
    DrawOp op;
    QString text;
};

// The first figure of the page that a print refuses.
std::optional<Refused> firstRefused(const ReportDocument& doc, int page, const Page& held, FontCache& fonts) {
    for (const DrawOp& op : held.ops) {
        if (op.kind != DrawOp::Kind::Text || op.wrap || op.check) continue;
        const QString text = doc.textOf(op, page);
        if (isFigureText(text) && refusedInPrint(doc, page, held, fonts, op, text)) return Refused{op, text};
    }
    return std::nullopt;
}

// A figure a print refuses and its page.
struct RefusedOnPage {
    Refused refused;
    int page;
};

// The first figure a print refuses from page `from` on, each page judged in turn.
std::optional<RefusedOnPage> firstRefusedFrom(const ReportDocument& doc, int from, FontCache& fonts) {
    for (int page = from; page < doc.pageCount(); ++page) {
        const PageRef held = doc.page(page);
        if (std::optional<Refused> r = firstRefused(doc, page, *held, fonts)) return RefusedOnPage{std::move(*r), page};
    }
    return std::nullopt;
}

// Rulers of the fonts figures are drawn in at the smallest size, each made once.
class FigureRulers {
public:
    explicit FigureRulers(const ReportDocument& doc) : m_doc(doc) {}
    const FigureRuler& of(const TextFont& f) {
        const QString& family = f.family.isEmpty() ? m_doc.fontFamily : f.family;
        for (const Kept& k : m_kept)
            if (k.bold == f.bold && k.family == family) return *k.ruler;
        const int pixels = drawnPixels(leastFigureSize(m_doc.fontScale), m_doc.fontScale);
        m_kept.push_back({family, f.bold, std::make_unique<FigureRuler>(drawnFont(family, pixels, f.bold))});
        return *m_kept.back().ruler;
    }

private:
    struct Kept {
        QString family;
        bool bold;
        std::unique_ptr<FigureRuler> ruler;
    };
    const ReportDocument& m_doc;
    std::vector<Kept> m_kept;
};

// The first of `pages` (pages whose page-number rows hold the same, in order) before `before`
// on which a print refuses a page number or count, or -1. Such a figure is refused only
// where it outgrows its item, and then by its run in the room beside it on its row, which is
// the same on every one of these pages but for the number: the wider the number, the less
// room is left. So only a page whose numbers outgrow their items and are wider than on every
// page judged before it is judged.
int firstRefusedPageNumber(const ReportDocument& doc, const QVector<int>& pages, int before, FontCache& fonts,
                           FigureRulers& rulers) {
    const PageRef held = doc.page(pages.first());
    struct Figure {
        const DrawOp* op;
        const FigureRuler* ruler;
        double room;
    };
    QVarLengthArray<Figure, 4> figures;
    for (const DrawOp& op : held->ops)
        if (op.kind == DrawOp::Kind::Text && op.page != PageSummary::None && !op.wrap && !op.check &&
            op.rect.width() > 0)
            figures.append({&op, &rulers.of(op.font), figureRoomIn(op.rect.width(), op.align)});
    double widest = -1;
    for (const int page : pages) {
        if (page >= before) break;
        double width = 0;
        bool outgrown = false;
        for (const Figure& f : figures) {
            const QString text = doc.textOf(*f.op, page);
            if (!isFigureText(text)) continue;
            const double w = f.ruler->width(text);
            width += w;
            outgrown = outgrown || w > f.room;
        }
        if (!outgrown || width <= widest) continue;
        widest = width;
        for (const Figure& f : figures) {
            const QString text = doc.textOf(*f.op, page);
            if (isFigureText(text) && refusedInPrint(doc, page, *held, fonts, *f.op, text)) return page;
        }
    }
    return -1;
}

// The first figure of the document a print refuses. Found from what was noted of the figures
// as the pages were laid, in moments whatever the report's length, and then judged on its
// page as every output judges it (refusedInPrint); a document drawn in another family or
// scale than its figures were measured in is judged a page at a time.
std::optional<RefusedOnPage> firstRefusedFigure(const ReportDocument& doc, FontCache& fonts) {
    const FigureNotes* notes = doc.figureNotes();
    if (!notes) return std::nullopt;
    if (!notes->sure || notes->family != doc.fontFamily || notes->scale != doc.fontScale)
        return firstRefusedFrom(doc, 0, fonts);
    const int pages = doc.pageCount();
    int first = notes->firstTooWide >= 0 && notes->firstTooWide < pages ? notes->firstTooWide : pages;
    FigureRulers rulers(doc);
    for (const QVector<int>& numbered : notes->pageRows) {
        if (numbered.first() >= first) continue;
        if (const int page = firstRefusedPageNumber(doc, numbered, first, fonts, rulers); page >= 0) first = page;
    }
    if (first >= pages) return std::nullopt;
    const PageRef held = doc.page(first);
    if (std::optional<Refused> r = firstRefused(doc, first, *held, fonts)) return RefusedOnPage{std::move(*r), first};
    return firstRefusedFrom(doc, first + 1, fonts);
}

// Refuses the document when a print refuses one of its figures: the first one, by its page.
void refuseFirstFigure(const ReportDocument& doc, FontCache& fonts) {
    if (const std::optional<RefusedOnPage> r = firstRefusedFigure(doc, fonts))
        refuseFigure(r->refused.op, r->refused.text, r->page);
}

}  // namespace

Decimal largestPrintedAmount() { return *Decimal::parse(u"99999999999.99"); }

void refuseFiguresThatDoNotFit(const ReportDocument& doc) {
    FontCache fonts(doc);
    refuseFirstFigure(doc, fonts);
}

double figureRoom(const QString& format, const TextFont& font, const Layout& layout) {
    QFont f(font.family.isEmpty() ? (layout.fontFamily.isEmpty() ? defaultFontFamily() : layout.fontFamily)
                                  : font.family);
    f.setPixelSize(qMax(1, qRound(leastSizeOf(font.pt, true, layout.fontScale) * 20 * layout.fontScale)));
    f.setHintingPreference(QFont::PreferNoHinting);
    double widest = 0;
    for (const bool bold : {false, true}) {
        f.setBold(bold);
        const QFontMetricsF fm(f);
        for (const Decimal& amount : {largestPrintedAmount(), -largestPrintedAmount()})
            widest = std::max(widest, fm.horizontalAdvance(formatNumber(amount, format)));
    }
    return std::ceil(widest) + kFigureGap;
}

namespace {

// The top left of a single-line text aligned in its box, as drawText places it.
QPointF alignedTop(const DrawOp& op, double width) {
    switch (op.align) {
        case Align::Left:
            break;
        case Align::Right:
            return QPointF(op.rect.right() - width, op.rect.top());
        case Align::Center:
            return QPointF(op.rect.left() + (op.rect.width() - width) / 2, op.rect.top());
    }
    return op.rect.topLeft();
}

// A text drawn shaped as drawText would lay it out: one line, no tab or line break.
bool laidOutAlone(const DrawOp& op, const QString& text) {
    return !op.wrap && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

// A check box's square, with a cross when ticked, at the left of its op; the op is left
// holding the text after the mark, moved right of the square. A text without the mark
// is left as it is.
void drawCheckMark(QPainter& p, DrawOp& op, QString& text) {
    static const QString ticked = QStringLiteral("[X] ");
    static const QString unticked = QStringLiteral("[  ] ");
    const bool on = text.startsWith(ticked);
    if (!on && !text.startsWith(unticked)) return;
    const double side = qMin(op.rect.height(), op.font.pt * 20 * 0.8);
    const QRectF square(op.rect.left() + 20, op.rect.top() + (op.rect.height() - side) / 2, side, side);
    p.drawRect(square);
    if (on) {
        const QRectF in = square.adjusted(side / 5, side / 5, -side / 5, -side / 5);
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomLeft());
    }
    text = text.mid(on ? ticked.size() : unticked.size());
    op.rect.setLeft(square.right() + side / 2);
    op.text = text;
}

// Rules across the page in the pen's width. On an image each is filled as the rect the
// pen would cover, its square caps included: the raster engine fills a rect several
// times faster than it strokes an antialiased line. Printers and PDFs get the strokes.
class Rules {
public:
    explicit Rules(QPainter& p) : m_p(p), m_fill(p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster) {
        QPen pen(Qt::black);
        pen.setWidthF(kLinePen);
        p.setPen(pen);
    }
    void across(double left, double right, double y) {
        if (m_fill)
            m_p.fillRect(QRectF(left - kHalf, y - kHalf, right - left + kLinePen, kLinePen), Qt::black);
        else
            m_p.drawLine(QPointF(left, y), QPointF(right, y));
    }

private:
    static constexpr double kHalf = kLinePen / 2;
    QPainter& m_p;
    bool m_fill;
};

// A single-line text fitted to its op, drawn as `how` draws texts.
void drawFitted(QPainter& p, FontCache& fonts, const DrawOp& op, const Fitted& fit, TextDrawing how) {
    if (how == TextDrawing::Pdf) {
        drawPdfText(p, fonts, op, fit.font, fit.text);
        return;
    }
    const QFont& font = fonts.font(fit.font);
    if (how == TextDrawing::Screen && laidOutAlone(op, fit.text)) {
        ShapedText& shaped = fonts.shapedText();
        shaped.drawLaidOut(p, font, alignedTop(op, shaped.width(font, fit.text)), fit.text);
        return;
    }
    p.setFont(font);
    p.drawText(op.rect, alignFlags(op), fit.text);
}

// A figure a print refuses, marked on a screen's page: a frame round its item.
void markRefused(QPainter& p, const QRectF& item) {
    p.save();
    QPen pen(Qt::red);
    pen.setWidthF(kLinePen * 2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(item);
    p.restore();
}

// Draws a page; returns its figures a print refuses (refusedInPrint), in the order drawn,
// each marked where the page is drawn for a screen.
QVector<Refused> paintPage(QPainter& p, const ReportDocument& doc, int page, FontCache& fonts, TextDrawing how,
                           const KeptRunFits* kept = nullptr) {
    Rules rules(p);
    const PageRef held = doc.page(page);
    const std::vector<JoinedRun> joined = joinedPageRuns(doc, page, *held, fonts, how, nullptr, kept);
    QVector<Refused> refused;
    // A text whose fit leaves a doubt is measured again as a print measures it.
    const auto judge = [&](const DrawOp& op, const QString& text) {
        if (!isFigureText(text) || !refusedInPrint(doc, page, *held, fonts, op, text)) return false;
        refused.append({op, text});
        return true;
    };
    // Draws a text in its item; one that holds a figure a print refuses is drawn inside the item
    // alone, cut at its edges, and on a screen framed in red: it never runs over its neighbour.
    const auto drawJudged = [&](const QRectF& item, bool refusedHere, const std::function<void()>& draw) {
        if (!refusedHere) {
            draw();
            return;
        }
        p.save();
        p.setClipRect(item, Qt::IntersectClip);
        draw();
        p.restore();
        if (how == TextDrawing::Screen) markRefused(p, item);
    };
    for (const DrawOp& op : held->ops) {
        switch (op.kind) {
            case DrawOp::Kind::Line:
                rules.across(op.rect.left(), op.rect.right(), op.rect.top());
                break;
            case DrawOp::Kind::DoubleLine:
                rules.across(op.rect.left(), op.rect.right(), op.rect.top());
                rules.across(op.rect.left(), op.rect.right(), op.rect.top() + 40);
                break;
            case DrawOp::Kind::Box:
                p.drawRect(op.rect);
                break;
            case DrawOp::Kind::Text: {
                if (!joined.empty()) {
                    const auto run = std::find_if(joined.cbegin(), joined.cend(),
                                                  [&](const JoinedRun& j) { return j.members.contains(&op); });
                    if (run != joined.cend()) {
                        // The run is drawn once, in place of its first member, and judged by
                        // its page figures.
                        if (run->members.first() != &op) break;
                        bool refusedHere = false;
                        if (!surelyHeld(run->op, run->fit, fonts.scale()))
                            for (const DrawOp* member : run->members)
                                if (member->page != PageSummary::None)
                                    refusedHere = judge(*member, doc.textOf(*member, page)) || refusedHere;
                        drawJudged(run->op.rect, refusedHere, [&] {
                            if (how == TextDrawing::Pdf)
                                drawRunInParts(p, fonts, *run);
                            else
                                drawFitted(p, fonts, run->op, run->fit, how);
                        });
                        break;
                    }
                }
                QString text = doc.textOf(op, page);
                if (text.isEmpty()) break;
                if (op.check) {
                    DrawOp rest = op;
                    drawCheckMark(p, rest, text);
                    if (text.isEmpty()) break;
                    const Fitted fit = fitToItem(fonts, rest, text, how);
                    if (how == TextDrawing::Pdf) {
                        drawPdfText(p, fonts, rest, fit.font, fit.text);
                        break;
                    }
                    p.setFont(fonts.font(fit.font));
                    p.drawText(rest.rect, alignFlags(rest), fit.text);
                    break;
                }
                const Fitted fit = fitToItem(fonts, op, text, how);
                const bool refusedHere = !op.wrap && !surelyHeld(op, fit, fonts.scale()) && judge(op, text);
                drawJudged(op.rect, refusedHere, [&] { drawFitted(p, fonts, op, fit, how); });
                break;
            }
        }
    }
    return refused;
}

// A text of a line as the file outputs write it: one op, or a page number joined with
// the caption, the slash and the page count standing next to it.
struct Cell {
    const DrawOp* op = nullptr;  // the first op; its font, value and format
    QString text;
    QRectF rect;
    double top = 0;  // the row it reads on: its own top, or the page number's
    Align align = Align::Left;
    bool joined = false;
};

// Text ops of a page in reading order, gathered into lines by their top edge.
struct Line {
    double y = 0;
    QVector<Cell> ops;
    bool rule = false;
    bool twin = false;
};

// The cells of a page's text ops: a page number or count with the ops standing right
// beside it on its row (caption, slash, count) becomes one cell ("แผ่นที่ 1 / 7"), so
// that no file splits it over several cells, columns or lines.
QVector<Cell> cellsOf(const ReportDocument& doc, int page, const QVector<const DrawOp*>& ops) {
    QVector<Cell> out;
    out.reserve(ops.size());
    QVector<bool> taken(ops.size(), false);
    for (const auto& [seed, members] : pageRunsOf(ops)) {
        for (qsizetype k : members) taken[k] = true;
        Cell c;
        c.op = ops[members.first()];
        c.top = ops[seed]->rect.top();
        QStringList texts;
        for (qsizetype k : members) {
            texts << simpleText(doc.textOf(*ops[k], page));
            c.rect = c.rect.isNull() ? ops[k]->rect : c.rect.united(ops[k]->rect);
        }
        c.text = texts.join(u' ');
        c.joined = members.size() > 1;
        c.align = c.joined ? Align::Right : c.op->align;
        out << c;
    }
    for (qsizetype k = 0; k < ops.size(); ++k) {
        if (taken[k]) continue;
        Cell c;
        c.op = ops[k];
        c.top = ops[k]->rect.top();
        c.text = simpleText(doc.textOf(*ops[k], page));
        c.rect = ops[k]->rect;
        c.align = ops[k]->align;
        out << std::move(c);
    }
    return out;
}

QVector<Line> linesOf(const ReportDocument& doc, int page, const Page& held, bool withPageSections) {
    // Lines keyed by their top edge in steps of 90 twips, kept in the order of the key.
    QVector<std::pair<long, Line>> byY;
    const auto lineAt = [&byY](double top) -> Line& {
        const long k = std::lround(top / 90);
        auto it = std::lower_bound(byY.begin(), byY.end(), k,
                                   [](const std::pair<long, Line>& l, long key) { return l.first < key; });
        if (it == byY.end() || it->first != k) {
            Line line;
            line.ops.reserve(16);
            it = byY.insert(it, {k, std::move(line)});
        }
        return it->second;
    };
    byY.reserve(64);
    QVector<const DrawOp*> texts;
    texts.reserve(held.ops.size());
    for (const DrawOp& op : held.ops) {
        if (!withPageSections && (op.section == SectionKind::PageHeader || op.section == SectionKind::PageFooter))
            continue;
        if (op.kind == DrawOp::Kind::Text) {
            if (op.page == PageSummary::None ? !op.text.isEmpty() : !doc.textOf(op, page).isEmpty()) texts << &op;
            continue;
        }
        if (op.kind == DrawOp::Kind::Box) continue;  // frames are drawn, not written
        Line& l = lineAt(op.rect.top());
        l.y = op.rect.top();
        l.rule = true;
        l.twin = l.twin || op.kind == DrawOp::Kind::DoubleLine;
    }
    for (Cell& c : cellsOf(doc, page, texts)) {
        Line& l = lineAt(c.top);
        l.y = c.top;
        l.ops << std::move(c);
    }
    QVector<Line> out;
    out.reserve(byY.size());
    for (auto& [k, l] : byY) {
        // Most lines come in the order of their items already.
        const auto leftOf = [](const Cell& a, const Cell& b) { return a.rect.left() < b.rect.left(); };
        if (!std::is_sorted(l.ops.begin(), l.ops.end(), leftOf)) std::stable_sort(l.ops.begin(), l.ops.end(), leftOf);
        out << std::move(l);
    }
    return out;
}

// Characters that take a place in a line of fixed-width text (Thai marks above and
// below take none).
int displayWidth(const QString& s) {
    int n = 0;
    for (QChar c : s)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing) ++n;
    return n;
}

constexpr double kTwipsPerChar = 100;

// Writes each page in turn, telling `progress` before each as the step `before` + page of
// `steps` (the pages when none are given); false when it stopped them. A writer that returns
// false ends the pages early (its failure is its own to report).
template <class WritePage>
bool writePages(const ReportDocument& doc, const ExportProgress& progress, WritePage&& writePage, int before = 0,
                int steps = -1) {
    const int pages = doc.pageCount();
    if (steps < 0) steps = pages;
    for (int page = 0; page < pages; ++page) {
        if (progress && !progress(before + page, steps)) return false;
        if constexpr (std::is_same_v<std::invoke_result_t<WritePage&, int>, bool>) {
            if (!writePage(page)) break;
        } else {
            writePage(page);
        }
    }
    return true;
}

QString rtfEscape(const QString& s) {
    QString out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += c;
        } else if (u < 0x80) {
            out += c;
        } else {
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        }
    }
    return out;
}

}  // namespace

QString extensionOf(ExportKind kind) {
    switch (kind) {
        case ExportKind::Pdf:
            return QStringLiteral(".PDF");
        case ExportKind::Rtf:
            return QStringLiteral(".RTF");
        case ExportKind::Xlsx:
            return QStringLiteral(".XLSX");
        case ExportKind::Text:
            return QStringLiteral(".TXT");
    }
    return QString();
}

void renderPage(QPainter& painter, const ReportDocument& doc, int page) {
    FontCache fonts(doc);
    paintPage(painter, doc, page, fonts, TextDrawing::Painter);
}

struct PageImages::Kept {
    explicit Kept(const ReportDocument& doc) : fonts(doc, &keptShaping(Shaping::Screen)) {}
    FontCache fonts;
    QString refusal;  // of the page drawn last
};

PageImages::PageImages(const ReportDocument& doc) : m_doc(doc), m_kept(std::make_unique<Kept>(doc)) {}

PageImages::~PageImages() = default;

QImage PageImages::image(int page, double zoom) { return image(page, zoom, QImage()); }

QImage PageImages::image(int page, double zoom, QImage canvas) {
    const double scale = zoom * 96 / kTwipsPerInch;
    const int width = qMax(1, qRound(m_doc.pageWidth * scale));
    const int height = qMax(1, qRound(m_doc.pageHeight * scale));
    QImage img;
    if (canvas.format() == QImage::Format_RGB32 && canvas.sizeInBytes() / 4 / width >= height) {
        // The page's image over the canvas's memory, which goes with it; it is white already.
        auto* held = new QImage(std::move(canvas));
        img = QImage(
            held->bits(), width, height, width * 4, QImage::Format_RGB32,
            [](void* kept) { delete static_cast<QImage*>(kept); }, held);
    } else {
        img = QImage(width, height, QImage::Format_RGB32);
        img.fill(Qt::white);
    }
    m_kept->refusal.clear();
    if (page < 0 || page >= m_doc.pageCount()) return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    const QVector<Refused> refused = paintPage(p, m_doc, page, m_kept->fonts, TextDrawing::Screen);
    if (!refused.isEmpty()) m_kept->refusal = refusalText(refused.first().op, refused.first().text, page);
    return img;
}

QString PageImages::refusal() const { return m_kept->refusal; }

QImage pageCanvas() {
    // Letter is the wider page, A4 the taller.
    constexpr double scale = 96.0 / kTwipsPerInch;
    QImage canvas(qRound(12240 * scale), qRound(16838 * scale), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    return canvas;
}

void warmPageDrawing() {
    static const char* const samples[] = {
        "กขฃคฅฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรฤลฦวศษสหฬอฮ",
        "กะ กั กา กำ กิ กี กึ กื กุ กู ฯ ฿ เ แ โ ใ ไ ๅ ๆ ก็ ก่ ก้ ก๊ ก๋ ก์",
        "0123456789 ,.-()/:%*#+= ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        "abcdefghijklmnopqrstuvwxyz",
    };
    ReportDocument doc;
    doc.fontFamily = defaultFontFamily();
    doc.fontScale = Layout().fontScale;
    doc.pageWidth *= 2;
    Page page;
    double top = 0;
    for (double pt : {9.0, 10.0, 12.0, 14.0, 14.5, 16.0, 18.0}) {
        for (bool bold : {false, true}) {
            for (const char* sample : samples) {
                DrawOp op;
                op.rect = QRectF(0, top, doc.pageWidth, pt * 30);
                op.text = QString::fromUtf8(sample);
                op.font = TextFont{pt, bold, QString()};
                page.ops.append(op);
                top += pt * 30;
            }
        }
    }
    for (DrawOp::Kind kind : {DrawOp::Kind::Line, DrawOp::Kind::DoubleLine, DrawOp::Kind::Box}) {
        DrawOp op;
        op.kind = kind;
        op.rect = QRectF(0, top, doc.pageWidth, 200);
        page.ops.append(op);
        top += 300;
    }
    doc.pageHeight = top;
    doc.appendPage(page);
    PageImages(doc).image(0, 1);
}

bool printDocument(const ReportDocument& doc, QPrinter& printer, const ExportProgress& progress) {
    // A page the printer has is printed: every figure is judged before the first one goes.
    FontCache fonts(doc);
    refuseFirstFigure(doc, fonts);
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer)) throw SvError(SvError::InvalidCall, QStringLiteral("the printer cannot start"));
    const double scale = printer.resolution() / kTwipsPerInch;
    p.scale(scale, scale);
    const bool whole = writePages(doc, progress, [&](int page) {
        if (page > 0) printer.newPage();
        paintPage(p, doc, page, fonts, TextDrawing::Painter);
    });
    p.end();
    return whole;
}

// Every text of the document gone through before a page is drawn, so that the PDF draws
// its words' moved glyphs from as few copies of their faces as can hold them: each copy is
// a font the PDF embeds.
// Each page gone through is a step of `steps` told to `progress`; false when it stopped them.
bool gatherTexts(QPainter& p, const ReportDocument& doc, FontCache& fonts, ShapedText& shaping,
                 const ExportProgress& progress, int steps, KeptRunFits& runs) {
    struct Gathering {
        ShapedText& shaping;
        ~Gathering() { shaping.setGathering(false); }
    } gathering{shaping};
    shaping.setGathering(true);
    return writePages(
        doc, progress,
        [&](int i) {
            const PageRef held = doc.page(i);
            for (const JoinedRun& j : joinedPageRuns(doc, i, *held, fonts, TextDrawing::Pdf, &runs))
                drawRunInParts(p, fonts, j);
            for (const DrawOp& op : held->ops) {
                if (op.kind != DrawOp::Kind::Text) continue;
                // Texts of ASCII alone (amounts, dates, codes) are passed over: shaping seldom
                // moves their glyphs, and where it does, their copies are found as they are drawn.
                const QString text = doc.textOf(op, i);
                if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) continue;
                const Fitted fit = fitToItem(fonts, op, text, TextDrawing::Pdf);
                drawPdfText(p, fonts, op, fit.font, fit.text);
            }
        },
        0, steps);
}

bool writePdf(const ReportDocument& doc, const QString& path, const ExportProgress& progress) {
    ShapedText& shaping = keptShaping(Shaping::Pdf);
    FontCache fonts(doc, &shaping);
    // A figure a print refuses refuses the PDF before a file is begun.
    refuseFirstFigure(doc, fonts);
    WholeFile file(path);
    QPdfWriter w(&file.device());
    w.setResolution(int(kTwipsPerInch));
    w.setTitle(doc.title.isEmpty() ? doc.name : doc.title);
    w.setCreator(QStringLiteral("Sumvera"));
    const QSizeF paper(qMin(doc.pageWidth, doc.pageHeight) / kTwipsPerInch,
                       qMax(doc.pageWidth, doc.pageHeight) / kTwipsPerInch);
    w.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Inch),
                                doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&w)) file.failWriting();
    // The texts are gone through, then the pages drawn: twice the pages in steps. A figure
    // refused as it is drawn (where it was not met before) refuses the PDF there: the file
    // beside is left unfinished, and the file it was to replace as it was.
    const int pages = doc.pageCount();
    // The runs of page figures that outgrow their items are measured while going through.
    KeptRunFits runs;
    const auto drawPage = [&](int page) {
        if (page > 0) w.newPage();
        const QVector<Refused> refused = paintPage(p, doc, page, fonts, TextDrawing::Pdf, &runs);
        if (!refused.isEmpty()) refuseFigure(refused.first().op, refused.first().text, page);
    };
    const bool whole = gatherTexts(p, doc, fonts, shaping, progress, 2 * pages, runs) &&
                       writePages(doc, progress, drawPage, pages, 2 * pages);
    p.end();
    if (whole) file.commit();
    return whole;
}

namespace {

// One page of the text export, after the form feed that parts it from the one before.
QString pageText(const ReportDocument& doc, int page) {
    QString out;
    if (page > 0) out += u'\f';
    const PageRef held = doc.page(page);
    for (const Line& l : linesOf(doc, page, *held, true)) {
        if (l.ops.isEmpty()) {
            if (l.rule)
                out += QString(int((doc.pageWidth - doc.margins.left - doc.margins.right) / kTwipsPerChar),
                               l.twin ? u'=' : u'-') +
                       u'\n';
            continue;
        }
        QString line;
        int width = 0;
        for (const Cell& cell : l.ops) {
            const QString& t = cell.text;
            const int w = displayWidth(t);
            const double left = cell.rect.left() - doc.margins.left;
            int col = int(left / kTwipsPerChar);
            if (cell.align == Align::Right)
                col = int((left + cell.rect.width()) / kTwipsPerChar) - w;
            else if (cell.align == Align::Center)
                col = int((left + cell.rect.width() / 2) / kTwipsPerChar) - w / 2;
            col = qMax(col, width + (width > 0 ? 1 : 0));
            line += QString(col - width, u' ') + t;
            width = col + w;
        }
        out += line + u'\n';
    }
    return out;
}

}  // namespace

QString documentText(const ReportDocument& doc) {
    QString out;
    for (int page = 0; page < doc.pageCount(); ++page) out += pageText(doc, page);
    return out;
}

bool writeText(const ReportDocument& doc, const QString& path, const ExportProgress& progress) {
    WholeFile file(path);
    file.device().write("\xEF\xBB\xBF");
    const bool whole = writePages(doc, progress, [&](int page) { file.device().write(pageText(doc, page).toUtf8()); });
    if (whole) file.commit();
    return whole;
}

namespace {

// The RTF's head: its font and paper.
QByteArray rtfHead(const ReportDocument& doc) {
    QString r;
    r += QStringLiteral("{\\rtf1\\ansi\\ansicpg874\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset222 %1;}}\n")
             .arg(doc.fontFamily);
    const double w = qMin(doc.pageWidth, doc.pageHeight), h = qMax(doc.pageWidth, doc.pageHeight);
    r += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6%7\n")
             .arg(qRound(doc.landscape ? h : w))
             .arg(qRound(doc.landscape ? w : h))
             .arg(qRound(doc.margins.left))
             .arg(qRound(doc.margins.right))
             .arg(qRound(doc.margins.top))
             .arg(qRound(doc.margins.bottom))
             .arg(doc.landscape ? QStringLiteral("\\landscape") : QString());
    return r.toLatin1();
}

// One page of the RTF, after the break that parts it from the one before.
QByteArray rtfPage(const ReportDocument& doc, int page) {
    QString r;
    if (page > 0) r += QStringLiteral("\\page\n");
    const PageRef held = doc.page(page);
    for (const Line& l : linesOf(doc, page, *held, true)) {
        if (l.ops.isEmpty()) {
            if (l.rule)
                r += QStringLiteral("\\pard\\plain\\fs4\\brdrb%1\\brdrw15\\par\n")
                         .arg(l.twin ? QStringLiteral("\\brdrdb") : QStringLiteral("\\brdrs"));
            continue;
        }
        QString tabs, text;
        for (const Cell& cell : l.ops) {
            const DrawOp* op = cell.op;
            const double left = cell.rect.left() - doc.margins.left;
            double stop = left;
            QString kind;
            if (cell.align == Align::Right) {
                stop = left + cell.rect.width();
                kind = QStringLiteral("\\tqr");
            } else if (cell.align == Align::Center) {
                stop = left + cell.rect.width() / 2;
                kind = QStringLiteral("\\tqc");
            }
            const bool tab = stop > 0 || !kind.isEmpty();
            if (tab) tabs += kind + QStringLiteral("\\tx%1").arg(qMax(1, qRound(stop)));
            text += (tab ? QStringLiteral("\\tab") : QString()) +
                    QStringLiteral("{\\fs%1%2 %3}")
                        .arg(qRound(op->font.pt * 2 * doc.fontScale))
                        .arg(op->font.bold ? QStringLiteral("\\b") : QString())
                        .arg(rtfEscape(cell.text));
        }
        r += QStringLiteral("\\pard\\plain\\f0%1 %2\\par\n").arg(tabs, text);
    }
    return r.toLatin1();
}

constexpr char kRtfTail[] = "}\n";

}  // namespace

QByteArray documentRtf(const ReportDocument& doc) {
    QByteArray r = rtfHead(doc);
    for (int page = 0; page < doc.pageCount(); ++page) r += rtfPage(doc, page);
    return r + kRtfTail;
}

bool writeRtf(const ReportDocument& doc, const QString& path, const ExportProgress& progress) {
    WholeFile file(path);
    file.device().write(rtfHead(doc));
    const bool whole = writePages(doc, progress, [&](int page) { file.device().write(rtfPage(doc, page)); });
    if (!whole) return false;
    file.device().write(kRtfTail);
    file.commit();
    return true;
}

namespace {

// The cell formats of a workbook, one per number format, font size, weight and
// alignment; a report uses few, so they are looked up in a short list.
class XlsxFormats {
public:
    XlsxFormats(lxw_workbook* wb, const QString& family) : m_wb(wb), m_family(family.toUtf8()) {}
    lxw_format* of(const DrawOp& op, const QString& numFormat) {
        // A line's cells take turns among few formats: the last few are tried first.
        for (const Entry& e : m_entries)
            if (e.pt == op.font.pt && e.bold == op.font.bold && e.align == op.align &&
                e.numFormat.size() == numFormat.size() &&
                (e.numFormat.constData() == numFormat.constData() || e.numFormat == numFormat))
                return e.format;
        lxw_format* f = libxlsxwriter::workbook_add_format(m_wb);
        if (!numFormat.isEmpty()) libxlsxwriter::format_set_num_format(f, numFormat.toUtf8().constData());
        if (op.font.bold) libxlsxwriter::format_set_bold(f);
        libxlsxwriter::format_set_font_name(f, m_family.constData());
        libxlsxwriter::format_set_font_size(f, op.font.pt);
        if (op.align == Align::Right) libxlsxwriter::format_set_align(f, LXW_ALIGN_RIGHT);
        if (op.align == Align::Center) libxlsxwriter::format_set_align(f, LXW_ALIGN_CENTER);
        m_entries.append({numFormat, op.font.pt, op.font.bold, op.align, f});
        return f;
    }

private:
    struct Entry {
        QString numFormat;
        double pt;
        bool bold;
        Align align;
        lxw_format* format;
    };
    lxw_workbook* m_wb;
    QByteArray m_family;
    QVector<Entry> m_entries;
};

// The number a cell holds, or none when it holds a text.
std::optional<double> numberOf(const DrawOp& op, const QVariant& v) {
    const int type = v.userType();
    if (type == qMetaTypeId<Decimal>()) return v.value<Decimal>().toDouble();
    if (type == qMetaTypeId<DecimalSum>()) return v.value<DecimalSum>().toDouble();
    switch (type) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            break;
        case QMetaType::QString:
            if (isNumberPattern(op.format)) break;
            return std::nullopt;
        default:
            return std::nullopt;
    }
    // The fixed-point value of the number, as the report shows it.
    const auto d = decimalOf(v);
    if (!d) return std::nullopt;
    return d->toDouble();
}

// The widest text shown in each column of a sheet, in the width unit of a spreadsheet:
// the width of a "0" in its default font, 7 pixels of 96 to the inch.
class XlsxColumnWidths {
public:
    explicit XlsxColumnWidths(const QString& family) : m_family(family) {}
    // A number or a date must fit its column, or it shows as "####".
    void fit(int column, const TextFont& font, const QString& text) {
        if (column >= m_widths.size()) {
            m_widths.resize(column + 1);
            m_longest.resize(column + 1);
        }
        // Texts shorter than the longest of the column are narrower: they are not measured.
        if (text.size() < m_longest[column]) return;
        m_longest[column] = int(text.size());
        const double twips = advance(metrics(font), text);
        m_widths[column] = qMax(m_widths[column], (twips / kTwipsPerPixel + kPaddingPixels) / kPixelsPerUnit);
    }
    double width(int column) const { return column < m_widths.size() ? m_widths[column] : 0; }
    int columns() const { return int(m_widths.size()); }

private:
    static constexpr double kTwipsPerPixel = 15;
    static constexpr double kPixelsPerUnit = 7;
    static constexpr double kPaddingPixels = 12;  // the cell's margins and a digit to spare
    struct Metrics {
        TextFont font;
        QFontMetricsF fm;
        std::array<double, 128> ascii;  // each character's advance, measured once; < 0 not yet
    };
    // A number or a date is ASCII: the sum of its characters' advances, each measured once, is
    // its width before kerning (which only narrows digits and separators), at no shaping a cell.
    static double advance(Metrics& m, const QString& text) {
        double sum = 0;
        for (const QChar c : text) {
            if (c.unicode() >= m.ascii.size()) return m.fm.horizontalAdvance(text);
            double& a = m.ascii[c.unicode()];
            if (a < 0) a = m.fm.horizontalAdvance(c);
            sum += a;
        }
        return sum;
    }
    Metrics& metrics(const TextFont& f) {
        const QString& family = f.family.isEmpty() ? m_family : f.family;
        for (Metrics& m : m_metrics)
            if (m.font.pt == f.pt && m.font.bold == f.bold && m.font.family == family) return m;
        QFont font(family);
        font.setPixelSize(qMax(1, qRound(f.pt * 20)));
        font.setBold(f.bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        TextFont key = f;
        key.family = family;
        Metrics& m = m_metrics.emplace_back(Metrics{key, QFontMetricsF(font), {}});
        m.ascii.fill(-1);
        return m;
    }
    QString m_family;
    QVector<double> m_widths;
    QVector<int> m_longest;
    std::deque<Metrics> m_metrics;
};

// A text as UTF-8 in a buffer kept from one cell to the next, ended by a nought.
class Utf8Buffer {
public:
    const char* of(const QString& text) {
        m_bytes.resize(size_t(text.size()) * 3 + 1);
        char* out = m_bytes.data();
        for (const QChar qc : text) {
            const char16_t c = qc.unicode();
            if (c < 0x80) {
                *out++ = char(c);
            } else if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
            } else if (QChar::isSurrogate(c)) {
                // Pairs and strays as Qt writes them.
                m_whole = text.toUtf8();
                return m_whole.constData();
            } else {
                *out++ = char(0xE0 | (c >> 12));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
            }
        }
        *out = 0;
        return m_bytes.data();
    }

private:
    std::vector<char> m_bytes;
    QByteArray m_whole;
};

// A date cell's value and the text its column must fit, the last one kept: a listing's
// lines in date order show the same day again and again.
class SheetDates {
public:
    struct Date {
        lxw_datetime cell{};
        QString shown;
    };
    Date& of(const QVariant& v) {
        const bool dateOnly = v.typeId() == QMetaType::QDate;
        if (dateOnly && m_has && m_lastDateOnly && v.toDate() == m_lastDay) return m_last;
        const QDateTime dt = dateOnly ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        m_last.cell = {dt.date().year(), dt.date().month(),  dt.date().day(),
                       dt.time().hour(), dt.time().minute(), double(dt.time().second())};
        m_last.shown = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        m_has = true;
        m_lastDateOnly = dateOnly;
        if (dateOnly) m_lastDay = v.toDate();
        return m_last;
    }

private:
    Date m_last;
    QDate m_lastDay;
    bool m_has = false;
    bool m_lastDateOnly = false;
};

// Packings of workbooks whose export was stopped, each ending on its own thread; the program
// waits for those still going when it ends.
class PackingsGivenUp {
public:
    ~PackingsGivenUp() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_going.clear();  // each waits for its packing
    }
    void add(std::future<lxw_error> packing) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::erase_if(m_going, [](const std::future<lxw_error>& f) {
            return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        m_going.push_back(std::move(packing));
    }

private:
    std::mutex m_mutex;
    std::vector<std::future<lxw_error>> m_going;
};

void giveUpPacking(std::future<lxw_error> packing) {
    static PackingsGivenUp givenUp;
    givenUp.add(std::move(packing));
}

}  // namespace

namespace {

// A figure a spreadsheet's number cannot hold exactly: past the fifteen significant digits it
// keeps, it would be written rounded.
bool pastExactDigits(const QVariant& v) {
    const auto d = decimalOf(v);
    if (!d) return false;
    QString digits = d->toString();
    digits.remove(u'-').remove(u'.');
    while (digits.endsWith(u'0')) digits.chop(1);
    while (digits.startsWith(u'0')) digits.remove(0, 1);
    return digits.size() > 15;
}

}  // namespace

bool writeXlsx(const ReportDocument& doc, const QString& path, const ExportProgress& progress) {
    // Columns: the left edges of every text in the report, near ones taken as one.
    QVector<double> lefts = doc.textLefts();
    std::sort(lefts.begin(), lefts.end());
    QVector<double> columns;
    for (double x : lefts)
        if (columns.isEmpty() || x - columns.last() > 150) columns << x;
    auto columnOf = [&](double x) {
        const auto it = std::upper_bound(columns.begin(), columns.end(), x + 150);
        return qMax(0, int(it - columns.begin()) - 1);
    };

    // Rows go out in order, so the workbook keeps only the row being written. The file beside
    // lives as long as its packing (below).
    const auto kept = std::make_shared<WholeFile>(path);
    WholeFile& file = *kept;
    const QByteArray beside = QFile::encodeName(file.writerPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = libxlsxwriter::workbook_new_opt(beside.constData(), &options);
    if (!wb) file.failWriting();
    lxw_worksheet* ws = libxlsxwriter::workbook_add_worksheet(wb, nullptr);
    QVector<lxw_worksheet*> sheets{ws};
    XlsxFormats formats(wb, doc.fontFamily);
    XlsxColumnWidths widths(doc.fontFamily);
    // Real dates, shown in the Buddhist era: western digits (01), the Thai Buddhist
    // calendar (07), Thai (041E).
    const QString dateFormat = QStringLiteral("[$-107041E]dd/mm/yyyy");
    const QString noFormat;

    // A column holding a figure past a number's exact digits holds every figure of it as the
    // text the report shows: one kind in a column, and no figure written rounded. Such columns
    // are looked for, a page a step, only where a figure may pass those digits.
    const int pages = doc.pageCount();
    const bool look = doc.mayHoldLongFigures();
    const int steps = look ? 2 * pages : pages;
    QSet<int> textColumns;
    const auto lookAtColumns = [&](int page) {
        const PageRef held = doc.page(page);
        for (const Line& l : linesOf(doc, page, *held, page == 0)) {
            int lastCol = -1;
            for (const Cell& cell : l.ops) {
                const int col = qMax(columnOf(cell.rect.left()), lastCol + 1);
                lastCol = col;
                if (!cell.joined && numberOf(*cell.op, cell.op->value) && pastExactDigits(cell.op->value))
                    textColumns.insert(col);
            }
        }
    };

    lxw_error err = LXW_NO_ERROR;
    int row = 0;
    Utf8Buffer utf8;
    SheetDates dates;
    const bool whole =
        (!look || writePages(doc, progress, lookAtColumns, 0, steps)) &&
        writePages(
            doc, progress,
            [&](int page) {
                const PageRef held = doc.page(page);
                for (const Line& l : linesOf(doc, page, *held, page == 0)) {
                    if (l.ops.isEmpty()) continue;
                    // A document longer than a sheet goes on in the next one.
                    if (row >= int(LXW_ROW_MAX)) {
                        ws = libxlsxwriter::workbook_add_worksheet(wb, nullptr);
                        if (!ws) {
                            err = LXW_ERROR_MEMORY_MALLOC_FAILED;
                            break;
                        }
                        sheets << ws;
                        row = 0;
                    }
                    int lastCol = -1;
                    for (const Cell& cell : l.ops) {
                        const DrawOp* op = cell.op;
                        int col = qMax(columnOf(cell.rect.left()), lastCol + 1);
                        lastCol = col;
                        static const QVariant none;
                        const QVariant& v = cell.joined ? none : op->value;
                        const int type = v.typeId();
                        if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
                            SheetDates::Date& d = dates.of(v);
                            err = libxlsxwriter::worksheet_write_datetime(ws, lxw_row_t(row), lxw_col_t(col), &d.cell,
                                                                          formats.of(*op, dateFormat));
                            widths.fit(col, op->font, d.shown);
                            continue;
                        }
                        if (const auto number = numberOf(*op, v); number && !textColumns.contains(col)) {
                            widths.fit(col, op->font, cell.text);
                            err = libxlsxwriter::worksheet_write_number(
                                ws, lxw_row_t(row), lxw_col_t(col), *number,
                                formats.of(*op, isNumberPattern(op->format) ? op->format : noFormat));
                        } else {
                            const char* text = cell.joined || op->page == PageSummary::None
                                                   ? utf8.of(cell.joined ? cell.text : op->text)
                                                   : utf8.of(doc.textOf(*op, page));
                            err = libxlsxwriter::worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), text,
                                                                        formats.of(*op, noFormat));
                        }
                        if (err != LXW_NO_ERROR) break;
                    }
                    ++row;
                    if (err != LXW_NO_ERROR) break;
                }
                return err == LXW_NO_ERROR;
            },
            steps - pages, steps);
    if (!whole) {
        // The library's free leaves each sheet's spool of rows open (and its disk held).
        for (lxw_worksheet* sheet : sheets)
            if (FILE* spool = sheet->optimize_tmpfile) {
                if (sheet->file == spool) sheet->file = nullptr;
                sheet->optimize_tmpfile = nullptr;
                std::fclose(spool);
            }
        libxlsxwriter::lxw_workbook_free(wb);
        return false;
    }
    // A column is as wide as the room to the next one, and wider where a number or date
    // of it needs more.
    for (int c = 0; c < qMax(int(columns.size()), widths.columns()); ++c) {
        const double room = c >= columns.size()      ? 0
                            : c + 1 < columns.size() ? columns[c + 1] - columns[c]
                                                     : doc.pageWidth - doc.margins.right - columns[c];
        const double width = qMax(qMax(4.0, room / 110), widths.width(c));
        for (lxw_worksheet* sheet : sheets)
            libxlsxwriter::worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
    }
    // Closing packs the workbook, a while for a long one: it is packed aside while the progress
    // is told the pages are done. A stop meanwhile gives the packing up at once: it ends aside,
    // and its nameless file beside goes with it, the file it was to replace untouched.
    std::future<lxw_error> packing =
        std::async(std::launch::async, [wb, kept] { return libxlsxwriter::workbook_close(wb); });
    while (packing.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (progress && !progress(steps, steps)) {
            giveUpPacking(std::move(packing));
            return false;
        }
    const lxw_error closed = packing.get();
    if (err != LXW_NO_ERROR || closed != LXW_NO_ERROR) file.failWriting();
    file.commit();
    return true;
}

bool exportDocument(const ReportDocument& doc, ExportKind kind, const QString& path, const ExportProgress& progress) {
    switch (kind) {
        case ExportKind::Pdf:
            return writePdf(doc, path, progress);
        case ExportKind::Rtf:
            return writeRtf(doc, path, progress);
        case ExportKind::Xlsx:
            return writeXlsx(doc, path, progress);
        case ExportKind::Text:
            return writeText(doc, path, progress);
    }
    return true;
}

}  // namespace rpt
