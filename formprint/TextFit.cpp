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
// A figure keeps from the rules beside it the room the templates leave between a rule and the
// figure they place at it: it never touches one.
constexpr double kFigureGap = 50;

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
// anchor to the nearest after it, bound on the sides the text grows to from its anchor (a word
// where it would run through a rule, a figure where it would come nearer than its gap).
struct Room {
    double anchor = 0, low = 0, high = 0;
    bool rightBound = false, leftBound = false;
    double gap = kGap, near = 0;

    // Whether the text, as placed, passes a side it is bound on.
    bool passedBy(const Extent& e) const {
        return (rightBound && e.right > high - near) || (leftBound && e.left < low + near);
    }
    bool fits(const Extent& e) const {
        return (!rightBound || e.right <= high - gap) && (!leftBound || e.left >= low + gap);
    }
    // The width a line may take from the anchor.
    double lineWidth(Qt::AlignmentFlag align) const {
        const double both = align == Qt::AlignHCenter ? 2 : 1;
        double width = std::numeric_limits<double>::max();
        if (rightBound) width = std::min(width, (high - gap - anchor) * both);
        if (leftBound) width = std::min(width, (anchor - low - gap) * both);
        return width;
    }
    // The part of the room its lines cover.
    double spanLeft() const { return leftBound ? low : anchor; }
    double spanRight() const { return rightBound ? high : anchor; }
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

    void keep() {
        QVector<PageOp> added;
        for (qsizetype index = 0; index < m_page.ops.size(); ++index) {
            PageOp& op = m_page.ops[index];
            if (op.kind != PageOp::Kind::Text || op.text.trimmed().isEmpty() || clear(op)) continue;
            const Extent at = extentOf(op, metricsOf(op.font));
            const Room room = roomOf(op, at);
            if (!room.passedBy(at)) continue;
            const QVector<PageOp> set = setInRoom(op, at, room, floorBelow(index, at, room));
            op = set.first();
            added += set.mid(1);
        }
        m_page.ops += added;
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
    bool clear(const PageOp& op) {
        const QFontMetricsF& fm = metricsOf(op.font);
        // Ink may reach past the advance by a little; a figure keeps its gap besides.
        const double slack = std::max(fm.height() / 4, isFigureText(op.text) ? kFigureGap + kHair : 0.0);
        const double advance = op.advance >= 0 ? op.advance : fm.horizontalAdvance(op.text);
        const double left = op.from.x() - slack, right = op.from.x() + advance + slack;
        const double top = op.from.y(), bottom = op.from.y() + fm.height();
        if (left < 0 || right > m_paperWidth) return false;
        const bool inFrame = left > m_rules.frameLeft && left < m_rules.frameRight;
        if (inFrame != (right > m_rules.frameLeft && right < m_rules.frameRight)) return false;
        return std::none_of(m_rules.down.cbegin(), m_rules.down.cend(), [&](const auto& r) {
            return r.first > left && r.first < right && r.second.x() < bottom && r.second.y() > top;
        });
    }

    Room roomOf(const PageOp& op, const Extent& at) const {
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
        room.gap = figure ? kFigureGap : kGap;
        room.near = figure ? kFigureGap : 0;
        room.rightBound = op.align != Qt::AlignRight;
        room.leftBound = op.align != Qt::AlignLeft;
        return room;
    }

    // The rows below the text at `index` down to the room's next rule across, a rule down it
    // that starts lower, the next text in it or the paper's foot.
    double floorBelow(qsizetype index, const Extent& at, const Room& room) {
        if (m_inks.isEmpty()) findInks();
        const double spanLeft = room.spanLeft(), spanRight = room.spanRight();
        double floor = m_paperHeight;
        for (const QLineF& rule : m_rules.across)
            if (rule.y1() > at.top + kHair && rule.x2() > spanLeft + kHair && rule.x1() < spanRight - kHair)
                floor = std::min(floor, rule.y1());
        for (const auto& [x, span] : m_rules.down)
            if (x > spanLeft + kHair && x < spanRight - kHair && span.x() > at.bottom)
                floor = std::min(floor, span.x());
        for (qsizetype i = 0; i < m_inks.size(); ++i)
            if (i != index && !m_inks[i].isNull() && m_inks[i].top() > at.top + kHair &&
                m_inks[i].right() > spanLeft + kHair && m_inks[i].left() < spanRight - kHair)
                floor = std::min(floor, m_inks[i].top());
        return floor;
    }

    // The inks of the page's texts as placed, for the rows a wrapped text may take: found when
    // a first text does not fit.
    void findInks() {
        m_inks.resize(m_page.ops.size());
        for (qsizetype i = 0; i < m_page.ops.size(); ++i) {
            const PageOp& op = m_page.ops[i];
            if (op.kind != PageOp::Kind::Text || op.text.trimmed().isEmpty()) continue;
            const QFontMetricsF& fm = metricsOf(op.font);
            m_inks[i] = fm.tightBoundingRect(op.text).translated(op.from + QPointF(0, fm.ascent()));
        }
    }

    // The text at its own size on the rows it needs, else at smaller sizes, one line or more,
    // down to the smallest a reader reads; there, when even that does not fit, on one line
    // past its bound.
    static QVector<PageOp> setInRoom(const PageOp& op, const Extent& at, const Room& room, double floor) {
        const double smallest = std::min(op.font.pointSize, kSmallestPointSize);
        const double width = std::max(0.0, room.lineWidth(op.align));
        for (double size = op.font.pointSize;; size = std::max(smallest, size - 0.25)) {
            FontStyle style = op.font;
            style.pointSize = size;
            const QFontMetricsF fm(fontInTwips(style));
            const double firstTop = op.from.y() + at.ascent - fm.ascent();
            if (const QVector<PageOp> rows = linesAt(op, style, fm, firstTop, room, floor, width); !rows.isEmpty())
                return rows;
            if (size <= smallest) {
                PageOp row = op;
                row.font = style;
                row.advance = -1;
                row.from = QPointF(startAt(op.align, room.anchor, fm.horizontalAdvance(op.text)), firstTop);
                return {row};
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
    QVector<QRectF> m_inks;
};

}  // namespace

void keepTextsInTheirRooms(PrintedPage& page) { RoomKeeper(page).keep(); }

QString fitToWidth(const QString& text, int width) {
    if (width <= 0 || width >= text.size()) return text;
    const QVector<qsizetype> ends = columnEnds(text);
    return width >= ends.size() ? text : text.left(ends[width - 1]);
}

}  // namespace formprint
