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

}  // namespace

QVector<PageOp> keepTextsInTheirRooms(PrintedPage& page) {
    constexpr double kHair = 12;  // a rule the ink only touches does not bound it
    constexpr double kGap = 40;   // left between a text set smaller or wrapped and its bound
    // A figure keeps from the rules beside it the room the templates leave between a rule
    // and the figure they place at it: it never touches one.
    constexpr double kFigureGap = 50;
    // And from the texts beside it on its row a blank's width: a reader reads it apart.
    constexpr double kNeighbourGap = 40;
    const double paperWidth = page.pageSize.size(QPageSize::Inch).width() * kTwipsPerInch;
    const double paperHeight = page.pageSize.size(QPageSize::Inch).height() * kTwipsPerInch;
    QVector<std::pair<double, QPointF>> rules;  // down the page: x, and top and bottom
    QVector<QLineF> across;                     // across the page
    for (const PageOp& op : page.ops) {
        if (op.kind != PageOp::Kind::Line) continue;
        if (std::abs(op.from.x() - op.to.x()) < 1)
            rules.append({op.from.x(), QPointF(std::min(op.from.y(), op.to.y()), std::max(op.from.y(), op.to.y()))});
        else if (std::abs(op.from.y() - op.to.y()) < 1)
            across.append(
                QLineF(std::min(op.from.x(), op.to.x()), op.from.y(), std::max(op.from.x(), op.to.x()), op.from.y()));
    }
    // The form's frame, from its leftmost rule down the page to its rightmost: a text placed
    // inside it stays inside it, on a row the rules cross or not.
    double frameLeft = 0, frameRight = paperWidth;
    if (!rules.isEmpty()) {
        const auto [left, right] = std::minmax_element(rules.cbegin(), rules.cend(),
                                                       [](const auto& a, const auto& b) { return a.first < b.first; });
        frameLeft = left->first;
        frameRight = right->first;
    }
    // A first look by the text's advance and line, with the metrics of the page's few fonts:
    // most texts stand well inside their rooms and are not measured further.
    QVector<std::pair<FontStyle, QFontMetricsF>> metrics;
    const auto metricsOf = [&](const FontStyle& style) -> const QFontMetricsF& {
        for (const auto& m : metrics)
            if (m.first == style) return m.second;
        metrics.append({style, QFontMetricsF(fontInTwips(style))});
        return metrics.last().second;
    };
    // The line boxes of the page's texts by their advance, for a first look at a figure's
    // neighbours: found when the page's first figure is looked at.
    QVector<QRectF> boxes;
    const auto findBoxes = [&] {
        boxes.resize(page.ops.size());
        for (qsizetype i = 0; i < page.ops.size(); ++i) {
            const PageOp& op = page.ops[i];
            if (op.kind != PageOp::Kind::Text || op.text.trimmed().isEmpty()) continue;
            const QFontMetricsF& fm = metricsOf(op.font);
            const double advance = op.advance >= 0 ? op.advance : fm.horizontalAdvance(op.text);
            boxes[i] = QRectF(op.from.x(), op.from.y(), std::max(advance, 1.0), fm.height());
        }
    };
    // Two texts on one row: their line boxes (or inks) share more than half the lower one's height.
    const auto sameRow = [](const QRectF& a, const QRectF& b) {
        return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > 0.5 * std::min(a.height(), b.height());
    };
    const auto clear = [&](qsizetype index) {
        const PageOp& op = page.ops[index];
        const QFontMetricsF& fm = metricsOf(op.font);
        // Ink may reach past the advance by a little; a figure keeps its gap besides.
        const double slack = std::max(fm.height() / 4, isFigureText(op.text) ? kFigureGap + kHair : 0.0);
        const double advance = op.advance >= 0 ? op.advance : fm.horizontalAdvance(op.text);
        const double left = op.from.x() - slack, right = op.from.x() + advance + slack;
        const double top = op.from.y(), bottom = op.from.y() + fm.height();
        if (left < 0 || right > paperWidth) return false;
        const bool inFrame = left > frameLeft && left < frameRight;
        if (inFrame != (right > frameLeft && right < frameRight)) return false;
        if (std::any_of(rules.cbegin(), rules.cend(), [&](const auto& r) {
                return r.first > left && r.first < right && r.second.x() < bottom && r.second.y() > top;
            }))
            return false;
        if (!isFigureText(op.text)) return true;
        if (boxes.isEmpty()) findBoxes();
        const QRectF own(op.from.x() - kNeighbourGap, top, advance + 2 * kNeighbourGap, bottom - top);
        for (qsizetype i = 0; i < boxes.size(); ++i)
            if (i != index && !boxes[i].isNull() && sameRow(own, boxes[i]) && own.intersects(boxes[i])) return false;
        return true;
    };
    // The inks of the page's texts as placed, for the rows a wrapped text may take: found
    // when a first text does not fit.
    QVector<QRectF> inks;
    const auto findInks = [&] {
        inks.resize(page.ops.size());
        for (qsizetype i = 0; i < page.ops.size(); ++i) {
            const PageOp& op = page.ops[i];
            if (op.kind != PageOp::Kind::Text || op.text.trimmed().isEmpty()) continue;
            const QFontMetricsF& fm = metricsOf(op.font);
            inks[i] = fm.tightBoundingRect(op.text).translated(op.from + QPointF(0, fm.ascent()));
        }
    };
    QVector<PageOp> added, misfits;
    for (qsizetype index = 0; index < page.ops.size(); ++index) {
        if (page.ops[index].kind != PageOp::Kind::Text || page.ops[index].text.trimmed().isEmpty() || clear(index))
            continue;
        PageOp& op = page.ops[index];
        const Extent at = extentOf(op, metricsOf(op.font));
        const double anchor = op.align == Qt::AlignRight     ? op.from.x() + at.advance
                              : op.align == Qt::AlignHCenter ? op.from.x() + at.advance / 2
                                                             : op.from.x();
        // The room: from the nearest rule (or edge) before the anchor to the nearest after it.
        double low = 0, high = paperWidth;
        if (anchor > frameLeft + kHair && anchor < frameRight - kHair) {
            low = frameLeft;
            high = frameRight;
        }
        for (const auto& [x, span] : rules) {
            if (std::min(span.y(), at.bottom) - std::max(span.x(), at.top) <= kHair) continue;
            if (x > anchor + kHair) high = std::min(high, x);
            if (x < anchor - kHair) low = std::max(low, x);
        }
        // A text is bound on the sides it grows to from its anchor: a word where it would run
        // through a rule, a figure where it would come nearer than its gap to a rule or than a
        // blank to a text beside it on its row.
        const bool figure = isFigureText(op.text);
        const double gap = figure ? kFigureGap : kGap, near = figure ? kFigureGap : 0;
        const bool rightBound = op.align != Qt::AlignRight, leftBound = op.align != Qt::AlignLeft;
        if (inks.isEmpty()) findInks();
        double rightmost = high - gap, leftmost = low + gap;  // where its ink may reach
        double rightAct = high - near, leftAct = low + near;  // past which it is set again
        if (figure) {
            const QRectF own(at.left, at.top, at.right - at.left, at.bottom - at.top);
            // The texts of its own room: one that starts in another cell is that cell's to keep.
            for (qsizetype i = 0; i < inks.size(); ++i) {
                if (i == index || inks[i].isNull() || !sameRow(own, inks[i])) continue;
                if (inks[i].left() < low - kHair || inks[i].left() > high) continue;
                if (inks[i].left() > anchor + kHair) rightmost = std::min(rightmost, inks[i].left() - kNeighbourGap);
                if (inks[i].right() < anchor - kHair) leftmost = std::max(leftmost, inks[i].right() + kNeighbourGap);
            }
            rightAct = rightmost;
            leftAct = leftmost;
        }
        if (!(rightBound && at.right > rightAct) && !(leftBound && at.left < leftAct)) continue;
        const auto fits = [&](const Extent& e) {
            return (!rightBound || e.right <= rightmost) && (!leftBound || e.left >= leftmost);
        };
        // The width a line may take from its anchor, and the part of the room its lines cover.
        double room = std::numeric_limits<double>::max();
        if (rightBound) room = std::min(room, (rightmost - anchor) * (op.align == Qt::AlignHCenter ? 2 : 1));
        if (leftBound) room = std::min(room, (anchor - leftmost) * (op.align == Qt::AlignHCenter ? 2 : 1));
        const double spanLeft = leftBound ? low : anchor, spanRight = rightBound ? high : anchor;
        // The rows below the text down to the room's next rule across, a rule down it that
        // starts lower, the next text in it or the paper's foot.
        double floor = paperHeight;
        for (const QLineF& rule : across)
            if (rule.y1() > at.top + kHair && rule.x2() > spanLeft + kHair && rule.x1() < spanRight - kHair)
                floor = std::min(floor, rule.y1());
        for (const auto& [x, span] : rules)
            if (x > spanLeft + kHair && x < spanRight - kHair && span.x() > at.bottom)
                floor = std::min(floor, span.x());
        for (qsizetype i = 0; i < inks.size(); ++i)
            if (i != index && !inks[i].isNull() && inks[i].top() > at.top + kHair &&
                inks[i].right() > spanLeft + kHair && inks[i].left() < spanRight - kHair)
                floor = std::min(floor, inks[i].top());
        // The text at its own size on the rows it needs, else at smaller sizes, one line or
        // more, down to the smallest a reader reads; there, when even that does not fit, on
        // one line past its bound.
        const double smallest = std::min(op.font.pointSize, kSmallestPointSize);
        QVector<PageOp> set;
        for (double size = op.font.pointSize; set.isEmpty(); size = std::max(smallest, size - 0.25)) {
            FontStyle style = op.font;
            style.pointSize = size;
            const QFontMetricsF fm(fontInTwips(style));
            const double ascent = fm.ascent();
            const double firstTop = op.from.y() + at.ascent - ascent;
            const QStringList lines = wrapped(op.text, fm, std::max(0.0, room));
            const bool last = size <= smallest;
            // The rows stand their inks' height and a gap apart.
            double inkTop = 0, inkBottom = 0;
            for (const QString& line : lines) {
                const QRectF ink = fm.tightBoundingRect(line);
                inkTop = std::min(inkTop, ink.top());
                inkBottom = std::max(inkBottom, ink.bottom());
            }
            const double pitch = std::min(fm.lineSpacing(), inkBottom - inkTop + kGap / 2);
            QVector<PageOp> rows;
            bool inside = !lines.isEmpty();
            for (qsizetype k = 0; k < lines.size() && inside; ++k) {
                PageOp row = op;
                row.font = style;
                row.text = lines[k];
                row.advance = -1;
                row.from = QPointF(startAt(op.align, anchor, fm.horizontalAdvance(lines[k])), firstTop + k * pitch);
                const Extent e = extentOf(row, fm);
                inside = inside && fits(e) && (k == 0 || e.bottom <= floor - kGap / 2);
                rows << row;
            }
            if (inside) {
                set = rows;
            } else if (last) {
                PageOp row = op;
                row.font = style;
                row.advance = -1;
                row.from = QPointF(startAt(op.align, anchor, fm.horizontalAdvance(op.text)), firstTop);
                set = {row};
                if (figure) misfits << row;
            }
        }
        op = set.first();
        added += set.mid(1);
        const QFontMetricsF& fm = metricsOf(op.font);
        inks[index] = fm.tightBoundingRect(op.text).translated(op.from + QPointF(0, fm.ascent()));
    }
    page.ops += added;
    return misfits;
}

QString fitToWidth(const QString& text, int width) {
    if (width <= 0 || width >= text.size()) return text;
    const QVector<qsizetype> ends = columnEnds(text);
    return width >= ends.size() ? text : text.left(ends[width - 1]);
}

}  // namespace formprint
