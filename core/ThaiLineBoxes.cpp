#include "core/ThaiLineBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QLineEdit>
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
    return base;
}

void useThaiLineBoxes() {
    if (dynamic_cast<ThaiLineBoxStyle*>(QApplication::style())) return;
    QApplication::setStyle(new ThaiLineBoxStyle);
}
