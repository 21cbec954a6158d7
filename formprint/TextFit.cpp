#include "formprint/TextFit.h"

#include "core/FigureText.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace formprint {

namespace {

constexpr char16_t kSaraAm = 0x0E33;  // a vowel written after its letter: a column of its own

// The ends of the text's columns: its grapheme clusters, each split before a sara am.
QVector<qsizetype> columnEnds(const QString& text) {
    QVector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        for (qsizetype i = start + 1; i < next; ++i)
            if (text[i] == QChar(kSaraAm)) ends.append(i);
        ends.append(next);
        start = next;
    }
    return ends;
}

// Where a text's ink and advance reach across the page, and how high its ink stands.
struct Extent {
    double left, right, top, bottom, advance, ascent;
};

Extent extentOf(const PageOp& op, const QFontMetricsF& fm) {
    const double advance = fm.horizontalAdvance(op.text);
    const QRectF ink = fm.tightBoundingRect(op.text);
    const double baseline = op.from.y() + fm.ascent();
    return {op.from.x() + std::min(0.0, ink.left()),
            op.from.x() + std::max(advance, ink.right()),
            baseline + ink.top(),
            baseline + ink.bottom(),
            advance,
            fm.ascent()};
}

// Where a reader sees a text on its row: its letters from the first to the last, blanks before
// and after them left out, as far as their advance and their ink reach; its ink's height.
// (A text's tight ink counts its leading blanks from its start.)
QRectF seenBox(const PageOp& op, const QFontMetricsF& fm) {
    qsizetype first = 0, end = op.text.size();
    while (first < end && op.text[first].isSpace()) ++first;
    while (end > first && op.text[end - 1].isSpace()) --end;
    if (first == end) return {};
    const QString letters = op.text.mid(first, end - first);
    const double start = op.from.x() + (first > 0 ? fm.horizontalAdvance(op.text.left(first)) : 0.0);
    const QRectF ink = fm.tightBoundingRect(letters);
    const double baseline = op.from.y() + fm.ascent();
    const double left = start + std::min(0.0, ink.left());
    const double right = start + std::max(fm.horizontalAdvance(letters), ink.right());
    return QRectF(left, baseline + ink.top(), right - left, ink.height());
}

// The text's start for an anchor point and an advance.
double startAt(Qt::AlignmentFlag align, double anchor, double advance) {
    return align == Qt::AlignRight ? anchor - advance : align == Qt::AlignHCenter ? anchor - advance / 2 : anchor;
}

// The text parted into lines no wider than `width` where lines may break (between words,
// Thai words too, never inside a figure: Qt would break "1,025,601,580.47" after its first
// comma), the blanks at the breaks left out; none when a piece that cannot break is wider.
// The first line keeps the blanks it starts with: they place it.
QStringList wrapped(const QString& text, const QFontMetricsF& fm, double width) {
    const auto ended = [](QString line) {
        while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
        return line;
    };
    QStringList lines;
    QString line;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    const auto nextBreak = [&] {
        qsizetype to = breaks.toNextBoundary();
        while (to > 0 && to < text.size() && isFigureMark(text[to - 1]) && isFigureMark(text[to]))
            to = breaks.toNextBoundary();
        return to;
    };
    qsizetype from = 0;
    for (qsizetype to = nextBreak(); to > 0; from = to, to = nextBreak()) {
        const QString piece = text.mid(from, to - from);
        const QString longer = lines.isEmpty() ? line + piece : QString(line + piece).trimmed();
        if (fm.horizontalAdvance(ended(longer)) <= width) {
            line += piece;
            continue;
        }
        if (!line.trimmed().isEmpty()) lines << ended(lines.isEmpty() ? line : line.trimmed());
        if (fm.horizontalAdvance(piece.trimmed()) > width) return {};
        line = piece;
    }
    if (!line.trimmed().isEmpty()) lines << ended(lines.isEmpty() ? line : line.trimmed());
    return lines;
}

constexpr double kHair = 12;  // a rule the ink only touches does not bound it
constexpr double kGap = 40;   // left between a text set smaller or wrapped and its bound
// And from the texts beside it on its row a blank's width: a reader reads it apart.
constexpr double kNeighbourGap = 40;

// Two texts on one row: their line boxes (or inks) share more than half the lower one's height.
bool sameRow(const QRectF& a, const QRectF& b) {
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > 0.5 * std::min(a.height(), b.height());
}

// The rules the page draws down it and across it, and the form's frame, from its leftmost rule
// down the page to its rightmost: a text placed inside it stays inside it, on a row the rules
// cross or not.
struct PageRules {
    QVector<std::pair<double, QPointF>> down;  // x, and top and bottom
    QVector<QLineF> across;
    double frameLeft = 0, frameRight = 0;

    PageRules(const PrintedPage& page, double paperWidth) : frameRight(paperWidth) {
        for (const PageOp& op : page.ops) {
            if (op.kind != PageOp::Kind::Line) continue;
            if (std::abs(op.from.x() - op.to.x()) < 1)
                down.append({op.from.x(), QPointF(std::min(op.from.y(), op.to.y()), std::max(op.from.y(), op.to.y()))});
            else if (std::abs(op.from.y() - op.to.y()) < 1)
                across.append(QLineF(std::min(op.from.x(), op.to.x()), op.from.y(), std::max(op.from.x(), op.to.x()),
                                     op.from.y()));
        }
        if (down.isEmpty()) return;
        const auto [left, right] = std::minmax_element(down.cbegin(), down.cend(),
                                                       [](const auto& a, const auto& b) { return a.first < b.first; });
        frameLeft = left->first;
        frameRight = right->first;
    }
};

// The room of a text that does not stand clear: from the nearest rule (or edge) before its
// anchor to the nearest after it, bound on the sides the text grows to from its anchor: a word
// where it would run through a rule, a figure where it would come nearer than its gap to a rule
// or than a blank to a text beside it on its row.
struct Room {
    double anchor = 0, low = 0, high = 0;
    bool rightBound = false, leftBound = false;
    double rightmost = 0, leftmost = 0;  // where its ink may reach
    double rightAct = 0, leftAct = 0;    // past which it is set again

    // Whether the text, as placed, passes a side it is bound on.
    bool passedBy(const Extent& e) const {
        return (rightBound && e.right > rightAct) || (leftBound && e.left < leftAct);
    }
    bool fits(const Extent& e) const {
        return (!rightBound || e.right <= rightmost) && (!leftBound || e.left >= leftmost);
    }
    // The width a line may take from the anchor.
    double lineWidth(Qt::AlignmentFlag align) const {
        const double both = align == Qt::AlignHCenter ? 2 : 1;
        double width = std::numeric_limits<double>::max();
        if (rightBound) width = std::min(width, (rightmost - anchor) * both);
        if (leftBound) width = std::min(width, (anchor - leftmost) * both);
        return width;
    }
    // The part of the room its lines cover.
    double spanLeft() const { return leftBound ? low : anchor; }
    double spanRight() const { return rightBound ? high : anchor; }
};

// A text's lines in its room, and whether they are inside it: a text that fits nowhere is
// set on one line at the smallest size, past its bound.
struct Setting {
    QVector<PageOp> rows;
    bool inside = true;
};

// keepTextsInTheirRooms' work on one page: a first look at each text, then for one that does
// not stand clear its room, the rows free below it, and its lines at the size that fits.
class RoomKeeper {
public:
    explicit RoomKeeper(PrintedPage& page)
        : m_page(page),
          m_paperWidth(page.pageSize.size(QPageSize::Inch).width() * kTwipsPerInch),
          m_paperHeight(page.pageSize.size(QPageSize::Inch).height() * kTwipsPerInch),
          m_rules(page, m_paperWidth) {}

    // The figures that fit nowhere, as placed.
    QVector<PageOp> keep() {
        QVector<PageOp> added, misfits;
        for (qsizetype index = 0; index < m_page.ops.size(); ++index) {
            if (m_page.ops[index].kind != PageOp::Kind::Text || m_page.ops[index].text.trimmed().isEmpty() ||
                clear(index))
                continue;
            PageOp& op = m_page.ops[index];
            const Extent at = extentOf(op, metricsOf(op.font));
            const Room room = roomOf(index, op, at);
            if (!room.passedBy(at)) continue;
            const Setting set = setInRoom(op, at, room, floorBelow(index, at, room));
            if (!set.inside && isFigureText(op.text)) misfits << set.rows.first();
            op = set.rows.first();
            added += set.rows.mid(1);
            const QFontMetricsF& fm = metricsOf(op.font);
            inks()[index] = fm.tightBoundingRect(op.text).translated(op.from + QPointF(0, fm.ascent()));
            if (!m_seen.isEmpty()) m_seen[index] = seenBox(op, fm);
        }
        m_page.ops += added;
        return misfits;
    }

private:
    // The metrics of the page's few fonts, each made once.
    const QFontMetricsF& metricsOf(const FontStyle& style) {
        for (const auto& m : m_metrics)
            if (m.first == style) return m.second;
        m_metrics.append({style, QFontMetricsF(fontInTwips(style))});
        return m_metrics.last().second;
    }

    // A first look by the text's advance and line: most texts stand well inside their rooms
    // and are not measured further.
    bool clear(qsizetype index) {
        const PageOp& op = m_page.ops[index];
        const QFontMetricsF& fm = metricsOf(op.font);
        // Ink may reach past the advance by a little; a figure keeps its gap besides.
        const double slack = std::max(fm.height() / 4, isFigureText(op.text) ? kFigureGap + kHair : 0.0);
        const double advance = op.advance >= 0 ? op.advance : fm.horizontalAdvance(op.text);
        const double left = op.from.x() - slack, right = op.from.x() + advance + slack;
        const double top = op.from.y(), bottom = op.from.y() + fm.height();
        if (left < 0 || right > m_paperWidth) return false;
        const bool inFrame = left > m_rules.frameLeft && left < m_rules.frameRight;
        if (inFrame != (right > m_rules.frameLeft && right < m_rules.frameRight)) return false;
        if (std::any_of(m_rules.down.cbegin(), m_rules.down.cend(), [&](const auto& r) {
                return r.first > left && r.first < right && r.second.x() < bottom && r.second.y() > top;
            }))
            return false;
        if (!isFigureText(op.text)) return true;
        const QRectF own(op.from.x() - kNeighbourGap, top, advance + 2 * kNeighbourGap, bottom - top);
        const QVector<QRectF>& near = boxes();
        for (qsizetype i = 0; i < near.size(); ++i)
            if (i != index && !near[i].isNull() && sameRow(own, near[i]) && own.intersects(near[i])) return false;
        return true;
    }

    // The line boxes of the page's texts by their advance, for a first look at a figure's
    // neighbours: found when the page's first figure is looked at, and kept as found.
    const QVector<QRectF>& boxes() {
        if (!m_boxes.isEmpty()) return m_boxes;
        m_boxes.resize(m_page.ops.size());
        for (qsizetype i = 0; i < m_page.ops.size(); ++i) {
            const PageOp& op = m_page.ops[i];
            if (op.kind != PageOp::Kind::Text || op.text.trimmed().isEmpty()) continue;
            const QFontMetricsF& fm = metricsOf(op.font);
            const double advance = op.advance >= 0 ? op.advance : fm.horizontalAdvance(op.text);
            m_boxes[i] = QRectF(op.from.x(), op.from.y(), std::max(advance, 1.0), fm.height());
        }
        return m_boxes;
    }

    // The inks of the page's texts as placed, for the texts beside a figure and the rows a
    // wrapped text may take: found when a first text does not stand clear, and kept as each
    // text is set again.
    QVector<QRectF>& inks() {
        if (!m_inks.isEmpty()) return m_inks;
        m_inks.resize(m_page.ops.size());
        for (qsizetype i = 0; i < m_page.ops.size(); ++i) {
            const PageOp& op = m_page.ops[i];
            if (op.kind != PageOp::Kind::Text || op.text.trimmed().isEmpty()) continue;
            const QFontMetricsF& fm = metricsOf(op.font);
            m_inks[i] = fm.tightBoundingRect(op.text).translated(op.from + QPointF(0, fm.ascent()));
        }
        return m_inks;
    }

    // Where a reader sees the page's texts (seenBox), for the texts beside a figure: found when
    // a first figure does not stand clear, and kept as each text is set again.
    const QVector<QRectF>& seen() {
        if (!m_seen.isEmpty()) return m_seen;
        m_seen.resize(m_page.ops.size());
        for (qsizetype i = 0; i < m_page.ops.size(); ++i) {
            const PageOp& op = m_page.ops[i];
            if (op.kind == PageOp::Kind::Text) m_seen[i] = seenBox(op, metricsOf(op.font));
        }
        return m_seen;
    }

    Room roomOf(qsizetype index, const PageOp& op, const Extent& at) {
        Room room;
        room.anchor = op.align == Qt::AlignRight     ? op.from.x() + at.advance
                      : op.align == Qt::AlignHCenter ? op.from.x() + at.advance / 2
                                                     : op.from.x();
        room.high = m_paperWidth;
        if (room.anchor > m_rules.frameLeft + kHair && room.anchor < m_rules.frameRight - kHair) {
            room.low = m_rules.frameLeft;
            room.high = m_rules.frameRight;
        }
        for (const auto& [x, span] : m_rules.down) {
            if (std::min(span.y(), at.bottom) - std::max(span.x(), at.top) <= kHair) continue;
            if (x > room.anchor + kHair) room.high = std::min(room.high, x);
            if (x < room.anchor - kHair) room.low = std::max(room.low, x);
        }
        const bool figure = isFigureText(op.text);
        const double gap = figure ? kFigureGap : kGap, near = figure ? kFigureGap : 0;
        room.rightBound = op.align != Qt::AlignRight;
        room.leftBound = op.align != Qt::AlignLeft;
        room.rightmost = room.high - gap;
        room.leftmost = room.low + gap;
        room.rightAct = room.high - near;
        room.leftAct = room.low + near;
        if (figure) keepFromNeighbours(index, at, room);
        return room;
    }

    // A figure's room narrowed to a blank's width short of the texts beside it on its row as a
    // reader sees them, those of its own room: one that starts in another cell is that cell's
    // to keep. It is set again past them.
    void keepFromNeighbours(qsizetype index, const Extent& at, Room& room) {
        const QRectF own(at.left, at.top, at.right - at.left, at.bottom - at.top);
        const QVector<QRectF>& near = seen();
        for (qsizetype i = 0; i < near.size(); ++i) {
            if (i == index || near[i].isNull() || !sameRow(own, near[i])) continue;
            if (near[i].left() < room.low - kHair || near[i].left() > room.high) continue;
            if (near[i].left() > room.anchor + kHair)
                room.rightmost = std::min(room.rightmost, near[i].left() - kNeighbourGap);
            if (near[i].right() < room.anchor - kHair)
                room.leftmost = std::max(room.leftmost, near[i].right() + kNeighbourGap);
        }
        room.rightAct = room.rightmost;
        room.leftAct = room.leftmost;
    }

    // The rows below the text at `index` down to the room's next rule across, a rule down it
    // that starts lower, the next text in it or the paper's foot.
    double floorBelow(qsizetype index, const Extent& at, const Room& room) {
        const double spanLeft = room.spanLeft(), spanRight = room.spanRight();
        double floor = m_paperHeight;
        for (const QLineF& rule : m_rules.across)
            if (rule.y1() > at.top + kHair && rule.x2() > spanLeft + kHair && rule.x1() < spanRight - kHair)
                floor = std::min(floor, rule.y1());
        for (const auto& [x, span] : m_rules.down)
            if (x > spanLeft + kHair && x < spanRight - kHair && span.x() > at.bottom)
                floor = std::min(floor, span.x());
        const QVector<QRectF>& below = inks();
        for (qsizetype i = 0; i < below.size(); ++i)
            if (i != index && !below[i].isNull() && below[i].top() > at.top + kHair &&
                below[i].right() > spanLeft + kHair && below[i].left() < spanRight - kHair)
                floor = std::min(floor, below[i].top());
        return floor;
    }

    // The text at its own size on the rows it needs, else at smaller sizes, one line or more,
    // down to the smallest a reader reads; there, when even that does not fit, on one line
    // past its bound.
    static Setting setInRoom(const PageOp& op, const Extent& at, const Room& room, double floor) {
        const double smallest = std::min(op.font.pointSize, kSmallestPointSize);
        const double width = std::max(0.0, room.lineWidth(op.align));
        for (double size = op.font.pointSize;; size = std::max(smallest, size - 0.25)) {
            FontStyle style = op.font;
            style.pointSize = size;
            const QFontMetricsF fm(fontInTwips(style));
            const double firstTop = op.from.y() + at.ascent - fm.ascent();
            if (QVector<PageOp> rows = linesAt(op, style, fm, firstTop, room, floor, width); !rows.isEmpty())
                return {rows, true};
            if (size <= smallest) {
                PageOp row = op;
                row.font = style;
                row.advance = -1;
                row.from = QPointF(startAt(op.align, room.anchor, fm.horizontalAdvance(op.text)), firstTop);
                return {{row}, false};
            }
        }
    }

    // The text's lines at one size, their first row at `firstTop`; none when they do not fit
    // the room or the rows above its floor.
    static QVector<PageOp> linesAt(const PageOp& op, const FontStyle& style, const QFontMetricsF& fm, double firstTop,
                                   const Room& room, double floor, double width) {
        const QStringList lines = wrapped(op.text, fm, width);
        // The rows stand their inks' height and a gap apart.
        double inkTop = 0, inkBottom = 0;
        for (const QString& line : lines) {
            const QRectF ink = fm.tightBoundingRect(line);
            inkTop = std::min(inkTop, ink.top());
            inkBottom = std::max(inkBottom, ink.bottom());
        }
        const double pitch = std::min(fm.lineSpacing(), inkBottom - inkTop + kGap / 2);
        QVector<PageOp> rows;
        for (qsizetype k = 0; k < lines.size(); ++k) {
            PageOp row = op;
            row.font = style;
            row.text = lines[k];
            row.advance = -1;
            row.from = QPointF(startAt(op.align, room.anchor, fm.horizontalAdvance(lines[k])), firstTop + k * pitch);
            const Extent e = extentOf(row, fm);
            if (!room.fits(e) || (k > 0 && e.bottom > floor - kGap / 2)) return {};
            rows << row;
        }
        return rows;
    }

    PrintedPage& m_page;
    const double m_paperWidth, m_paperHeight;
    const PageRules m_rules;
    QVector<std::pair<FontStyle, QFontMetricsF>> m_metrics;
    QVector<QRectF> m_boxes;
    QVector<QRectF> m_inks;
    QVector<QRectF> m_seen;
};

}  // namespace

QVector<PageOp> keepTextsInTheirRooms(PrintedPage& page) { return RoomKeeper(page).keep(); }

QString fitToWidth(const QString& text, int width) {
    if (width <= 0 || width >= text.size()) return text;
    const QVector<qsizetype> ends = columnEnds(text);
    return width >= ends.size() ? text : text.left(ends[width - 1]);
}

}  // namespace formprint
