#include "formprint/TextFit.h"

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

Extent extentOf(const PageOp& op, const FontStyle& style) {
    const QFontMetricsF fm(fontInTwips(style));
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

}  // namespace

void keepTextsInTheirRooms(PrintedPage& page) {
    constexpr double kHair = 12;  // a rule the ink only touches does not bound it
    constexpr double kGap = 40;   // left between a shrunk text and its bound
    const double paperWidth = page.pageSize.size(QPageSize::Inch).width() * kTwipsPerInch;
    QVector<std::pair<double, QPointF>> rules;  // down the page: x, and top and bottom
    for (const PageOp& op : page.ops)
        if (op.kind == PageOp::Kind::Line && std::abs(op.from.x() - op.to.x()) < 1)
            rules.append({op.from.x(), QPointF(std::min(op.from.y(), op.to.y()), std::max(op.from.y(), op.to.y()))});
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
    const auto clear = [&](const PageOp& op) {
        const QFontMetricsF& fm = metricsOf(op.font);
        const double slack = fm.height() / 4;  // ink may reach past the advance by a little
        const double left = op.from.x() - slack, right = op.from.x() + fm.horizontalAdvance(op.text) + slack;
        const double top = op.from.y(), bottom = op.from.y() + fm.height();
        if (left < 0 || right > paperWidth) return false;
        const bool inFrame = left > frameLeft && left < frameRight;
        if (inFrame != (right > frameLeft && right < frameRight)) return false;
        return std::none_of(rules.cbegin(), rules.cend(), [&](const auto& r) {
            return r.first > left && r.first < right && r.second.x() < bottom && r.second.y() > top;
        });
    };
    for (PageOp& op : page.ops) {
        if (op.kind != PageOp::Kind::Text || op.text.trimmed().isEmpty() || clear(op)) continue;
        const Extent at = extentOf(op, op.font);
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
        const bool rightBound = op.align != Qt::AlignRight, leftBound = op.align != Qt::AlignLeft;
        if (!(rightBound && at.right > high) && !(leftBound && at.left < low)) continue;
        const auto fits = [&](const Extent& e) {
            return (!rightBound || e.right <= high - kGap) && (!leftBound || e.left >= low + kGap);
        };
        // The size the room allows, then smaller steps while its ink still reaches over.
        double room = std::numeric_limits<double>::max();
        if (rightBound) room = std::min(room, (high - kGap - anchor) * (op.align == Qt::AlignHCenter ? 2 : 1));
        if (leftBound) room = std::min(room, (anchor - low - kGap) * (op.align == Qt::AlignHCenter ? 2 : 1));
        FontStyle smaller = op.font;
        smaller.pointSize = std::max(0.05, op.font.pointSize * std::max(0.0, room) / (at.right - at.left));
        PageOp shrunk = op;
        for (int step = 0; step < 200; ++step) {
            shrunk.font = smaller;
            shrunk.from.setX(startAt(op.align, anchor, QFontMetricsF(fontInTwips(smaller)).horizontalAdvance(op.text)));
            if (fits(extentOf(shrunk, smaller)) || smaller.pointSize <= 0.05) break;
            smaller.pointSize = std::max(0.05, smaller.pointSize - 0.05);
        }
        const double ascent = QFontMetricsF(fontInTwips(smaller)).ascent();
        shrunk.from.setY(op.from.y() + at.ascent - ascent);
        op = shrunk;
    }
}

QString fitToWidth(const QString& text, int width) {
    if (width <= 0 || width >= text.size()) return text;
    const QVector<qsizetype> ends = columnEnds(text);
    return width >= ends.size() ? text : text.left(ends[width - 1]);
}

}  // namespace formprint
