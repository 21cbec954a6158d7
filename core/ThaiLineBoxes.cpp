#include "core/ThaiLineBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <cmath>

namespace {

// Tone marks over upper vowels and over tall letters, below vowels under letters with
// tails below: the farthest a Thai line reaches either way.
const QString kStackedMarks = QStringLiteral("ปั้ ฝี่ ฟื้ ญี่ ปุ่ ฤดู ฎู ฏุ");

// The font's marks as laid out: the ink's top and bottom below the line's top, and how far
// a text box sets the line up from the first face's line it centres.
struct Marks {
    int lineHeight = 0;  // the first face's line, which the box centres
    int setUp = 0;
    int inkTop = 0;
    int inkBottom = 0;  // past the last row
};

const Marks& marksOf(const QFont& font) {
    static QHash<QString, Marks> known;
    const QString key = font.key();
    if (const auto found = known.constFind(key); found != known.cend()) return *found;
    const QFontMetrics first(font);
    QTextLayout layout(kStackedMarks, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QRectF ink;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> places = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < places.size(); ++i)
            ink |= raw.boundingRect(glyphs[i]).translated(places[i]);
    }
    Marks m;
    m.lineHeight = first.height();
    // The box moves the line's top up by the difference of the ascents, and the line
    // control draws it so once more from there.
    m.setUp = 2 * std::max(0, int(std::lround(line.ascent())) - first.ascent());
    m.inkTop = int(std::floor(ink.top()));
    m.inkBottom = int(std::ceil(ink.bottom()));
    return *known.insert(key, m);
}

// The contents height of a text box: its contents rect, less its text margins.
int contentsHeight(const QStyle* style, const QStyleOptionFrame& option, const QWidget* widget) {
    int h = style->subElementRect(QStyle::SE_LineEditContents, &option, widget).height();
    if (const auto* box = qobject_cast<const QLineEdit*>(widget))
        h -= box->textMargins().top() + box->textMargins().bottom();
    return h;
}

bool holdsMarks(const QFont& font, int contentsHeight) {
    const auto [top, bottom] = ThaiLineBoxStyle::markRows(font, contentsHeight);
    return top >= 0 && bottom < contentsHeight;
}

// Where the pen of a line stands on its device pixel: its start past the pixel's left edge,
// its baseline down the row (see the header).
constexpr qreal kPenPastEdge = 0.125;
constexpr qreal kBaselineDownRow = 0.625;

// The ascent of the first line `text` makes in `font`: its faces' highest, a Latin letter's
// fallback face included.
qreal firstLineAscent(const QString& text, const QFont& font) {
    QTextLayout layout(text.section(QLatin1Char('\n'), 0, 0), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? line.ascent() : QFontMetricsF(font).ascent();
}

// Where a text box draws its line from, on its baseline: it draws the line from the top
// left of its cursor's place (as it tells an input method) less the cursor's offset into the
// line.
QPointF penOf(const QLineEdit& box) {
    QTextLayout layout(box.displayText(), box.font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return {};
    // The cursor's place reaches five pixels left of the cursor (Qt's line control).
    constexpr int kCursorReach = 5;
    const QRect cursor = box.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return {qreal(cursor.left() + kCursorReach - qRound(line.cursorToX(box.cursorPosition()))),
            cursor.top() + line.ascent()};
}

// The room between rows of a layout, where the platform's style gives more.
constexpr int kRowSpacing = 2;

// Above this a font's marks are taken as not to be held (no font of a window is so large).
constexpr int kMostGrowth = 200;

}  // namespace

std::pair<int, int> ThaiLineBoxStyle::markRows(const QFont& font, int contentsHeight) {
    const Marks& m = marksOf(font);
    const int lineTop = (contentsHeight - m.lineHeight + 1) / 2 - m.setUp;
    return {lineTop + m.inkTop, lineTop + m.inkBottom - 1};
}

QSize ThaiLineBoxStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                         const QWidget* widget) const {
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    const QFont font = widget ? widget->font() : QApplication::font();
    if (type == CT_LineEdit) {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (!frame) return size;
        QStyleOptionFrame grown = *frame;
        for (int i = 0; i < kMostGrowth; ++i, size.rheight() += 1) {
            grown.rect = QRect(QPoint(0, 0), size);
            if (holdsMarks(font, contentsHeight(this, grown, widget))) break;
        }
    } else if (type == CT_ComboBox) {
        // An editable combo box's text box fills its edit field, with no frame of its own.
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (!combo || !combo->editable) return size;
        QStyleOptionComboBox grown = *combo;
        for (int i = 0; i < kMostGrowth; ++i, size.rheight() += 1) {
            grown.rect = QRect(QPoint(0, 0), size);
            if (holdsMarks(font, subControlRect(CC_ComboBox, &grown, SC_ComboBoxEditField, widget).height())) break;
        }
    }
    return size;
}

int ThaiLineBoxStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    // Rows of boxes stand closer: each box holds its marks' room itself, and a document's
    // rows still fit a 1366x768 screen.
    if (metric == PM_LayoutVerticalSpacing) return std::min(base, kRowSpacing);
    // A text box asks the cursor's width (for its panel's option) once its line's place is
    // worked out, just before it draws the line with the painter its panel was drawn with.
    if (metric == PM_TextCursorWidth && option && m_linePainter && m_painting &&
        option->styleObject == m_painting.data() && option->rect == m_panel) {
        m_linePainter->translate(onDevicePixels(*m_linePainter, penOf(*m_painting)));
        m_painting = nullptr;
        m_linePainter = nullptr;
    }
    return base;
}

void ThaiLineBoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_PanelLineEdit) return;
    m_painting = qobject_cast<const QLineEdit*>(widget);
    m_linePainter = m_painting ? painter : nullptr;
    m_panel = option->rect;
}

void ThaiLineBoxStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                                    bool enabled, const QString& text, QPalette::ColorRole textRole) const {
    if (text.isEmpty()) return;
    const QRectF laid = painter->boundingRect(QRectF(rect), flags, text);
    painter->save();
    painter->translate(onDevicePixels(*painter, {laid.left(), laid.top() + firstLineAscent(text, painter->font())}));
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    painter->restore();
}

QPointF ThaiLineBoxStyle::onDevicePixels(const QPainter& painter, const QPointF& pen) {
    const QTransform toDevice = painter.deviceTransform();
    // A turned or sheared painter draws no line on the pixels' rows.
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0) return {};
    const QPointF at = toDevice.map(pen);
    const qreal x = std::round(at.x() - kPenPastEdge) + kPenPastEdge;
    const qreal y = std::round(at.y() - kBaselineDownRow) + kBaselineDownRow;
    return {(x - at.x()) / toDevice.m11(), (y - at.y()) / toDevice.m22()};
}

void useThaiLineBoxes() {
    if (dynamic_cast<ThaiLineBoxStyle*>(QApplication::style())) return;
    QApplication::setStyle(new ThaiLineBoxStyle);
}
