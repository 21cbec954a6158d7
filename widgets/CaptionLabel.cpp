#include "widgets/CaptionLabel.h"

#include <QFontMetrics>
#include <QHash>
#include <QMovie>
#include <QPicture>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>

namespace {

// What a plain label's size follows: its text, font, frame, margins, indent, alignment,
// the mnemonic of a buddy, the style and the screen's resolution.
struct Measure {
    QString text;
    QFont font;
    const QStyle* style = nullptr;
    int dpiX = 0, dpiY = 0;
    int frame = 0, margin = 0, indent = 0, alignment = 0;
    QMargins contents;
    bool buddy = false;
    bool minimum = false;

    bool operator==(const Measure& o) const {
        return text == o.text && font == o.font && style == o.style && dpiX == o.dpiX && dpiY == o.dpiY &&
               frame == o.frame && margin == o.margin && indent == o.indent && alignment == o.alignment &&
               contents == o.contents && buddy == o.buddy && minimum == o.minimum;
    }
};

size_t qHash(const Measure& m, size_t seed = 0) {
    return qHashMulti(seed, m.text, qHash(m.font), quintptr(m.style), m.dpiX, m.frame, m.indent, m.alignment,
                      m.minimum);
}

// Captions are few; names beside codes are many, so the table starts again when full.
constexpr qsizetype kMaxMeasures = 4096;

}  // namespace

QSize CaptionLabel::sizeHint() const { return measured(false); }

QSize CaptionLabel::minimumSizeHint() const { return measured(true); }

QSize CaptionLabel::measured(bool minimum) const {
    const QString t = text();
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(t));
    if (!plain || wordWrap() || !pixmap().isNull() || !picture().isNull() || movie() ||
        style()->inherits("QStyleSheetStyle"))
        return minimum ? QLabel::minimumSizeHint() : QLabel::sizeHint();
    static QHash<Measure, QSize> sizes;
    Measure m{t,        font(),   style(),          logicalDpiX(),     logicalDpiY(),      frameWidth(),
              margin(), indent(), int(alignment()), contentsMargins(), buddy() != nullptr, minimum};
    const auto it = sizes.constFind(m);
    if (it != sizes.constEnd()) return *it;
    if (sizes.size() >= kMaxMeasures) sizes.clear();
    const QSize size = minimum ? QLabel::minimumSizeHint() : QLabel::sizeHint();
    sizes.insert(std::move(m), size);
    return size;
}

namespace {

// The room of a name: as many average letters as a name of a company or a person commonly takes.
constexpr int kNameLetters = 30;

}  // namespace

NameLabel::NameLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QSize NameLabel::sizeHint() const {
    // One line of Thai text, its marks above and below, the same empty or filled.
    const QFontMetrics fm = fontMetrics();
    const QMargins m = contentsMargins();
    const int line = std::max(fm.height(), fm.boundingRect(QStringLiteral("ปรับปรุงข้อมูลญี่ปุ่น")).height());
    return QSize(fm.averageCharWidth() * kNameLetters + 2 * margin() + m.left() + m.right(),
                 line + 2 * margin() + m.top() + m.bottom());
}

QSize NameLabel::minimumSizeHint() const { return sizeHint(); }
