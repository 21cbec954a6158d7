/*
 * Implements a text box with a find and an add button beside it, offering its settings as
 * properties with colour numbers, twips and numbered errors on top of Qt widgets. Setters check a
 * value, store it in the text box or a button and in most cases announce it with PropertyChanged;
 * a refused value throws SvError. Keys and mouse events reach the inner line edit after the
 * control has raised them as signals, whose handlers may change or swallow a key or even delete
 * the control. A counter in the text box marks edits of the user, and the validator applies
 * MaxLength while it is above zero. Saving and loading pass a bag of named values through the same
 * getters and setters, and a resize recomputes the places of the three parts.
 */
#include "control/Inkfield.h"

#include "core/SvError.h"
#include "widgets/LineText.h"
#include "widgets/Matrixpad.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QSizePolicy>
#include <QToolButton>
#include <QValidator>

#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

namespace {

const QString kInvalidProperty = QStringLiteral("Invalid property value");
constexpr int kInvalidPropertyNumber = 380;
constexpr int kOverflowNumber = 6;

[[noreturn]] void invalidProperty() {
    throw SvError(kInvalidPropertyNumber, kInvalidProperty, QStringLiteral("Inkfield"));
}

// toText has no return after the switch that ends in this call, so the function must keep
// throwing.
[[noreturn]] void typeMismatch() {
    throw SvError(SvError::TypeMismatch, QStringLiteral("Type mismatch"), QStringLiteral("Inkfield"));
}

// A value as a 32-bit integer the way the classic conversion does it: halves round to
// even, True is -1, empty is 0.
qint32 toLong(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    double n = 0;
    switch (v.metaType().id()) {
        case QMetaType::Bool:
            return v.toBool() ? -1 : 0;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::SChar:
        case QMetaType::Long:
        case QMetaType::LongLong: {
            // The value is compared as 64 bits before it is narrowed, so a number too large for 32
            // bits raises an overflow instead of wrapping.
            const qint64 x = v.toLongLong();
            if (x < std::numeric_limits<qint32>::min() || x > std::numeric_limits<qint32>::max())
                throw SvError(kOverflowNumber, QStringLiteral("Overflow"), QStringLiteral("Inkfield"));
            return qint32(x);
        }
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            // Unsigned values are held to the signed maximum as well: 4294967295 overflows here
            // and does not turn into -1, unlike in toColorNumber.
            const quint64 x = v.toULongLong();
            if (x > quint64(std::numeric_limits<qint32>::max()))
                throw SvError(kOverflowNumber, QStringLiteral("Overflow"), QStringLiteral("Inkfield"));
            return qint32(x);
        }
        case QMetaType::Double:
        case QMetaType::Float:
            n = v.toDouble();
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray: {
            bool ok = false;
            // Text is read as a floating number and rounded below, so " 2.5 " gives 2 and "3.5"
            // gives 4. Blank text is no number and counts as a type mismatch.
            n = v.toString().trimmed().toDouble(&ok);
            if (!ok) typeMismatch();
            break;
        }
        default:
            typeMismatch();
    }
    // Text such as "nan" or "inf" parses as a number. NaN would pass both range tests below, since
    // comparisons with it are false, and converting it to an integer is undefined.
    if (!std::isfinite(n)) typeMismatch();
    n = std::nearbyint(n);  // the default rounding mode rounds halves to even
    // The range is tested after rounding: 2147483647.4 becomes 2147483647 and passes, while
    // 2147483647.5 rounds up to 2147483648 and overflows.
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw SvError(kOverflowNumber, QStringLiteral("Overflow"), QStringLiteral("Inkfield"));
    return qint32(n);
}

// Accepts plain scalar values; a date, font or other type is a type mismatch. Booleans are spelled
// with a capital, where QVariant itself would write them in lower case.
QString toText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.metaType().id()) {
        case QMetaType::QString:
            return v.toString();
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QByteArray:
        case QMetaType::QChar:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return v.toString();
        default:
            typeMismatch();
    }
}

bool toBoolean(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    if (v.metaType().id() == QMetaType::Bool) return v.toBool();
    // The words are tried first, in any case and with blanks around them, then a number. There is
    // no rounding as in toLong, so "0.4" is true and "0" is false.
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        bool ok = false;
        const double n = s.toDouble(&ok);
        if (!ok) typeMismatch();
        return n != 0;
    }
    bool ok = false;
    const double n = v.toDouble(&ok);
    if (!ok) typeMismatch();
    return n != 0;
}

// A stored colour: a colour number (also written as a negative 32-bit number) or a QColor.
quint32 toColorNumber(const QVariant& v) {
    // A QColor goes first because its conversion differs from that of a number. Whether a number
    // really names a colour is not tested here but in ColorOf, which the colour setters call.
    if (v.metaType().id() == QMetaType::QColor) return Inkfield::ColorNumber(v.value<QColor>());
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const qint64 n =
        v.metaType().id() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    if (!ok) typeMismatch();
    // The range covers signed and unsigned 32-bit writing of the same number. -2147483643 is
    // accepted and becomes 0x80000005, which ColorOf reads as system colour 5.
    if (n < std::numeric_limits<qint32>::min() || n > qint64(std::numeric_limits<quint32>::max()))
        throw SvError(kOverflowNumber, QStringLiteral("Overflow"), QStringLiteral("Inkfield"));
    return quint32(n);
}

// First character typed by a key event (0 for none).
int keyAscii(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty()) return 0;
    const int u = t.at(0).unicode();
    // The DEL character counts as no character, so no KeyPress is raised for it, yet the key
    // itself still goes on to the line edit.
    return u == 127 ? 0 : u;
}

// The key of a character put in place of a typed one.
int keyOfAscii(int a) {
    switch (a) {
        case 8:
            return Qt::Key_Backspace;
        case 9:
            return Qt::Key_Tab;
        case 13:
            return Qt::Key_Return;
        case 27:
            return Qt::Key_Escape;
        default:
            break;
    }
    // Qt names letter keys by their capitals, so 'a' (97) maps to 65, which is Qt::Key_A. The
    // other printable ASCII characters have their own code as key; beyond them the event's text
    // alone carries the character.
    if (a >= 'a' && a <= 'z') return a - 32;
    return a >= 32 && a < 127 ? a : int(Qt::Key_unknown);
}

// For a press or release, which concerns one button. The values are bits that mouseButtons adds up
// for a move: left and right held together give 3.
int mouseButton(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

int mouseButtons(Qt::MouseButtons b) {
    return ((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) | ((b & Qt::MiddleButton) ? 4 : 0);
}

// A twip is 1/1440 inch, so at 96 dots per inch one pixel is 15 twips. The lower bound of 1 keeps
// a reported resolution of 0 from dividing by zero.
double twipsPerPixelX(const QWidget* w) { return 1440.0 / qMax(1, w->logicalDpiX()); }
double twipsPerPixelY(const QWidget* w) { return 1440.0 / qMax(1, w->logicalDpiY()); }

// Button pictures, drawn rather than shipped.
QPixmap pagePixmap(int width, int height) {
    QPixmap pm(width, height);
    // A new pixmap has undefined contents, so it must be cleared before the painter adds shapes
    // that leave parts uncovered.
    pm.fill(Qt::transparent);
    return pm;
}

void drawPage(QPainter& p, const QRectF& r) {
    // The top right corner is cut off by 30 percent of the width, 4.5 for a page 15 wide. The two
    // lines at the end draw the folded flap inside that cut.
    const qreal fold = r.width() * 0.3;
    QPainterPath page;
    page.moveTo(r.left(), r.top());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.right(), r.bottom());
    page.lineTo(r.left(), r.bottom());
    page.closeSubpath();
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

QPixmap newPicture() {
    QPixmap pm = pagePixmap(24, 24);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawPage(p, QRectF(5.5, 2.5, 15, 19));
    p.setPen(QPen(QColor(90, 110, 160), 1));
    for (qreal y = 9.5; y < 20; y += 3) p.drawLine(QPointF(8, y), QPointF(18, y));
    // The star of a new page.
    QPainterPath star;
    const QPointF c(6, 6);
    // Ten points lie 36 degrees apart, alternating between the outer radius 5.5 and the inner
    // radius 2.3. The first angle is -90 degrees and y grows downwards, so the star starts with a
    // tip at the top, at (6, 0.5).
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 == 0) ? 5.5 : 2.3;
        const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF pt(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(150, 110, 0), 0.8));
    p.setBrush(QColor(255, 210, 0));
    p.drawPath(star);
    return pm;
}

QPixmap findPicture() {
    QPixmap pm = pagePixmap(16, 15);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawPage(p, QRectF(1.5, 0.5, 10, 13));
    p.setPen(QPen(QColor(90, 110, 160), 1));
    for (qreal y = 5.5; y < 13; y += 2.5) p.drawLine(QPointF(3, y), QPointF(8, y));
    // The magnifying glass over the page.
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    p.setBrush(QColor(200, 230, 255, 200));
    p.drawEllipse(QPointF(9.5, 8), 3.3, 3.3);
    p.setPen(QPen(QColor(40, 40, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
    // The handle starts at the rim of the lens: 2.4 right and 2.4 down from its centre is a
    // distance of about 3.4, just past the radius of 3.3.
    p.drawLine(QPointF(11.9, 10.4), QPointF(14.8, 13.6));
    return pm;
}

class InkText;

// These are compared with what Matrixpad::keyCodeOf returns, not with Qt::Key values.
constexpr int kKeyF7 = 118;
constexpr int kKeyF8 = 119;

// Limits what the user types to MaxLength characters: an insertion that would pass the
// limit keeps only what fits, and one of which nothing fits is refused. Text written by
// the program is never cut.
class LengthLimit : public QValidator {
public:
    LengthLimit(InkText* box, QObject* parent) : QValidator(parent), m_box(box) {}
    State validate(QString& input, int& pos) const override;
    // The control's textChanged handler keeps this up to date, for writes of the program too. If
    // it lagged behind, validate would compare the next edit with the wrong text and cut in the
    // wrong place.
    QString previous;  // the text before the edit being checked

private:
    InkText* m_box;
};

// The text box: holds the design values that have no QLineEdit counterpart and forwards
// its key and mouse events to the control.
class InkText : public QLineEdit {
public:
    // Mouse tracking lets MouseMove be raised while no button is held.
    InkText(Inkfield* owner, QWidget* parent) : QLineEdit(parent), m_owner(owner) { setMouseTracking(true); }

    // The colours are kept as the numbers that were set, so a system colour reads back as its own
    // number and not as the red, green and blue it stands for at the moment.
    quint32 backColor = Inkfield::kDefaultBackColor;
    quint32 foreColor = Inkfield::kDefaultForeColor;
    Inkfield::eAppearance appearance = Inkfield::Show_3D;
    // 0 means no limit. The length is kept here and not in QLineEdit's own maxLength, which would
    // also cut text set by the program.
    int maxLength = 0;
    int userEdits = 0;  // > 0 while an edit of the user (or a selection write) runs

    // Runs an edit that MaxLength applies to.
    template <typename F>
    void userEdit(F&& f) {
        // Handlers of the line edit's signals run inside f and may delete the box or throw. The
        // guard therefore counts down in its destructor, and just when the box still exists.
        ++userEdits;
        struct Done {
            QPointer<InkText> box;
            ~Done() {
                if (box) --box->userEdits;
            }
        } done{this};
        f();
    }

    // Runs a write of the program, which MaxLength does not apply to.
    template <typename F>
    void programEdit(F&& f) {
        // The count is saved and set to zero rather than lowered by one, because a write may come
        // from a handler in the middle of a keystroke. The count then goes 1, 0 for the write, and
        // back to 1 for the rest of the keystroke.
        const int saved = userEdits;
        userEdits = 0;
        struct Done {
            QPointer<InkText> box;
            int saved;
            ~Done() {
                if (box) box->userEdits = saved;
            }
        } done{this, saved};
        f();
    }

protected:
    // The order is KeyDown, the F7 and F8 shortcuts, KeyPress, then the line edit. The QPointers
    // are tested after a signal because a handler may have deleted the box or the control, and no
    // member may be touched then.
    void keyPressEvent(QKeyEvent* e) override {
        QPointer<InkText> self(this);
        QPointer<Inkfield> owner(m_owner);
        int code = Matrixpad::keyCodeOf(e);
        int shift = Matrixpad::shiftOf(e->modifiers());
        if (code != 0) {
            emit m_owner->KeyDown(code, shift);
            if (!self || !owner) return;
            // A handler swallows the key by setting the code to 0. KeyPress is then not raised and
            // the text stays as it was.
            if (code == 0) {
                e->accept();
                return;
            }
            // F7 searches and F8 adds new, unless the form took the key above.
            if ((code == kKeyF7 || code == kKeyF8) && shift == 0) {
                e->accept();
                // With the button switched off the key is still used up but raises nothing. The
                // line edit does not see it in either case.
                if (code == kKeyF7 && owner->AllowSearch()) emit owner->cmdFindClick();
                if (code == kKeyF8 && owner->AllowAddnew()) emit owner->cmdAddClick();
                return;
            }
        }
        const int ascii = keyAscii(e);
        if (ascii != 0) {
            int a = ascii;
            emit m_owner->KeyPress(a);
            if (!self || !owner) return;
            if (a == 0) {
                e->accept();
                return;
            }
            // A handler changed the character, so a new event replaces the typed one: 'a' changed
            // to 65 arrives as the A key with the text "A". The original event takes over whether
            // the substitute was accepted, so Qt passes it on to the parent in the same cases.
            if (a != ascii) {
                QKeyEvent other(QEvent::KeyPress, keyOfAscii(a), e->modifiers() & ~Qt::KeypadModifier,
                                QString(QChar(char16_t(a))));
                userEdit([&] { QLineEdit::keyPressEvent(&other); });
                e->setAccepted(other.isAccepted());
                return;
            }
        }
        // Keys without text, such as the arrows, arrive here directly. A paste by shortcut runs
        // inside this call as well, so MaxLength applies to it.
        userEdit([&] { QLineEdit::keyPressEvent(e); });
    }

    void keyReleaseEvent(QKeyEvent* e) override {
        // A held key sends repeated releases. They are kept from KeyUp, so handlers get it once,
        // when the key is really let go.
        if (!e->isAutoRepeat()) {
            QPointer<InkText> self(this);
            int code = Matrixpad::keyCodeOf(e);
            int shift = Matrixpad::shiftOf(e->modifiers());
            if (code != 0) {
                emit m_owner->KeyUp(code, shift);
                if (!self) return;
            }
        }
        QLineEdit::keyReleaseEvent(e);
    }

    // Text composed by an input method does not arrive as key presses, so it raises no KeyPress,
    // but it counts as typing and MaxLength applies.
    void inputMethodEvent(QInputMethodEvent* e) override {
        userEdit([&] { QLineEdit::inputMethodEvent(e); });
    }

    void contextMenuEvent(QContextMenuEvent* e) override {
        userEdit([&] { QLineEdit::contextMenuEvent(e); });
    }

    void dropEvent(QDropEvent* e) override {
        userEdit([&] { QLineEdit::dropEvent(e); });
    }

    void mousePressEvent(QMouseEvent* e) override {
        // The result is false just when a handler deleted the box, and then the base class must
        // not be called. Otherwise the line edit gets the untouched event.
        if (!raiseMouse(e, mouseButton(e->button()), &Inkfield::MouseDown)) return;
        QLineEdit::mousePressEvent(e);
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (!raiseMouse(e, mouseButtons(e->buttons()), &Inkfield::MouseMove)) return;
        QLineEdit::mouseMoveEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!raiseMouse(e, mouseButton(e->button()), &Inkfield::MouseUp)) return;
        QLineEdit::mouseReleaseEvent(e);
    }

private:
    // Raises a mouse event with twips coordinates; false when a handler deleted the box.
    bool raiseMouse(QMouseEvent* e, int button, void (Inkfield::*signal)(int&, int&, float&, float&)) {
        QPointer<InkText> self(this);
        // The signal takes its arguments by reference, so it gets local copies. What a handler
        // writes into them is dropped after the call. At 96 dots per inch, pixel 10 is reported as
        // 150 twips.
        int b = button;
        int shift = Matrixpad::shiftOf(e->modifiers());
        float x = float(e->position().x() * twipsPerPixelX(this));
        float y = float(e->position().y() * twipsPerPixelY(this));
        (m_owner->*signal)(b, shift, x, y);
        return !self.isNull();
    }

    Inkfield* m_owner;
};

QValidator::State LengthLimit::validate(QString& input, int& pos) const {
    const int max = m_box->maxLength;
    if (max <= 0 || m_box->userEdits == 0) return Acceptable;
    // An edit that does not make the text longer passes even above the limit. With a limit of 5
    // and a text of 8 characters set by the program, the user can still delete down to 7.
    if (input.length() <= max || input.length() <= previous.length()) return Acceptable;
    // The inserted part lies between what the old and the new text have in common at
    // their start and at their end.
    const qsizetype shorter = qMin(input.length(), previous.length());
    // Example with a limit of 5: "abcd" becomes "abXYZcd" by pasting XYZ in the middle. The common
    // start is "ab" and the common end "cd", which leaves room for 5 - 4 = 1 character, so the
    // result is "abXcd" with the cursor at 3.
    qsizetype prefix = 0;
    while (prefix < shorter && input.at(prefix) == previous.at(prefix)) ++prefix;
    qsizetype suffix = 0;
    // Stopping at shorter - prefix keeps the two common parts from overlapping. For "aa" growing
    // to "aaa" the start already takes both old characters, so the end must count none.
    while (suffix < shorter - prefix &&
           input.at(input.length() - 1 - suffix) == previous.at(previous.length() - 1 - suffix))
        ++suffix;
    const qsizetype room = max - (prefix + suffix);
    // The kept text fills the limit by itself. Invalid makes the line edit undo the whole edit.
    if (room <= 0) return Invalid;
    const QString inserted = input.mid(prefix, input.length() - prefix - suffix);
    input = input.left(prefix) + inserted.left(room) + input.right(suffix);
    // The input is longer than the limit here, so the inserted part is longer than room and
    // exactly room characters of it remain. The cursor goes right after them.
    pos = int(prefix + room);
    return Acceptable;
}

// System colour n: the palette colour that plays its part.
struct SystemColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// ColorOf uses the low 24 bits of a system colour number as the index, so an entry's position is
// its meaning and entries must not be moved or removed. The group is fixed for each entry, so the
// colour does not change when the window loses the focus.
const SystemColor kSystemColors[] = {
    {QPalette::Active, QPalette::Midlight},         // 0 scroll bar
    {QPalette::Active, QPalette::Dark},             // 1 desktop
    {QPalette::Active, QPalette::Highlight},        // 2 active title bar
    {QPalette::Active, QPalette::Mid},              // 3 inactive title bar
    {QPalette::Active, QPalette::Window},           // 4 menu
    {QPalette::Active, QPalette::Base},             // 5 window background
    {QPalette::Active, QPalette::Shadow},           // 6 window frame
    {QPalette::Active, QPalette::WindowText},       // 7 menu text
    {QPalette::Active, QPalette::Text},             // 8 window text
    {QPalette::Active, QPalette::HighlightedText},  // 9 title bar text
    {QPalette::Active, QPalette::Window},           // 10 active border
    {QPalette::Active, QPalette::Window},           // 11 inactive border
    {QPalette::Active, QPalette::Dark},             // 12 application workspace
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlighted text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Active, QPalette::WindowText},       // 19 inactive title bar text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
    {QPalette::Active, QPalette::Shadow},           // 21 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 22 3-D light
    {QPalette::Active, QPalette::ToolTipText},      // 23 tool tip text
    {QPalette::Active, QPalette::ToolTipBase},      // 24 tool tip background
    {QPalette::Active, QPalette::Window},           // 25 (unused)
    {QPalette::Active, QPalette::Link},             // 26 hot-track item
    {QPalette::Active, QPalette::Highlight},        // 27 active title gradient
    {QPalette::Active, QPalette::Mid},              // 28 inactive title gradient
    {QPalette::Active, QPalette::Highlight},        // 29 menu highlight
    {QPalette::Active, QPalette::Window},           // 30 menu bar
};

}  // namespace

// The widgets are children of the control and belong to it through Qt; this struct just points to
// them.
struct Inkfield::Impl {
    Inkfield* q = nullptr;
    QToolButton* add = nullptr;   // cmdNew
    QToolButton* find = nullptr;  // cmdFind
    InkText* text = nullptr;      // Text1
    LengthLimit* limit = nullptr;
    // These last between layouts because LayoutTwips leaves a size alone when the new one would be
    // negative.
    TwipsRect rText, rFind, rAdd;

    void applyColors() {
        // Both colours are written each time, since the disabled text colour is mixed from the
        // two. Black on white gives (0 + 255) / 2 = 127, a middle grey.
        QPalette pal = text->palette();
        pal.setColor(QPalette::Base, ColorOf(text->backColor));
        const QColor fore = ColorOf(text->foreColor);
        pal.setColor(QPalette::Active, QPalette::Text, fore);
        pal.setColor(QPalette::Inactive, QPalette::Text, fore);
        // A switched-off box greys its text half way to its back colour, as the classic grey
        // text does on white: the style's own grey is drawn for its own background, and on a
        // grey back colour it all but vanishes.
        const QColor back = ColorOf(text->backColor);
        pal.setColor(
            QPalette::Disabled, QPalette::Text,
            QColor((fore.red() + back.red()) / 2, (fore.green() + back.green()) / 2, (fore.blue() + back.blue()) / 2));
        text->setPalette(pal);
    }

    void layout() {
        const double tx = twipsPerPixelX(q);
        const double ty = twipsPerPixelY(q);
        LayoutTwips(float(q->height() * ty), float(q->width() * tx), rText, rFind, rAdd);
        // The edges are rounded, not the widths, so neighbours meet without a gap or overlap. At
        // 15 twips a pixel a text box 1000 twips wide ends at pixel 67, and the find button, whose
        // left is 1000, starts at 67.
        const auto place = [&](QWidget* w, const TwipsRect& r) {
            const int x0 = qRound(r.left / tx);
            const int y0 = qRound(r.top / ty);
            const int x1 = qRound((r.left + r.width) / tx);
            const int y1 = qRound((r.top + r.height) / ty);
            w->setGeometry(x0, y0, qMax(0, x1 - x0), qMax(0, y1 - y0));
        };
        place(text, rText);
        place(find, rFind);
        place(add, rAdd);
        const auto fitIcon = [](QToolButton* b, QSize picture) {
            // The icon leaves 4 pixels of the button's shorter side free and shrinks with it.
            // boundedTo stops it from growing past the size it was drawn at, where it would blur.
            const int side = qMax(1, qMin(b->width(), b->height()) - 4);
            b->setIconSize(picture.scaled(side, side, Qt::KeepAspectRatio).boundedTo(picture));
        };
        fitIcon(find, QSize(16, 15));
        fitIcon(add, QSize(24, 24));
    }

    // This sets the buttons' own disabled state. Enabling the control later does not undo it, so
    // they stay off until AllowSearch and AllowAddnew are set again.
    void disableButtons() {
        find->setEnabled(false);
        add->setEnabled(false);
    }

    // ReadProperties and WriteProperties share this as the default font, so a control in its
    // parent's font stores none and takes the parent's font when loaded.
    QFont ambientFont() const { return q->parentWidget() ? q->parentWidget()->font() : QApplication::font(); }
};

QColor Inkfield::ColorOf(quint32 color) {
    // The top byte tells the kind. 0x80000005 is entry 5 of the system table, while a plain number
    // holds red in the lowest byte, then green, then blue, so 255 is pure red. An unknown kind or
    // an index past the table throws.
    const quint32 kind = color >> 24;
    if (kind == 0x80) {
        const quint32 index = color & 0xFFFFFFu;
        if (index >= std::size(kSystemColors)) invalidProperty();
        const SystemColor& s = kSystemColors[index];
        return QApplication::palette().color(s.group, s.role);
    }
    // 0x02: a palette-matched colour number, drawn as its red, green and blue.
    if (kind != 0 && kind != 0x02) invalidProperty();
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

quint32 Inkfield::ColorNumber(const QColor& color) {
    if (!color.isValid()) invalidProperty();
    // Colours given in another model, such as HSV, are turned into RGB first, and the opacity is
    // dropped. Orange with red 255, green 128 and blue 0 gives 255 + 128 * 256 = 33023.
    const QColor c = color.toRgb();
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

Inkfield::Inkfield(QWidget* parent) : QWidget(parent), d(new Impl) {
    d->q = this;
    // Parts in their creation order; only the text box takes the focus.
    d->add = new QToolButton(this);
    d->add->setObjectName(QStringLiteral("inkfield_cmdNew"));
    d->add->setToolTip(QStringLiteral("เพิ่มข้อมูลใหม่"));
    // The pictures are drawn once a process; every box shares them.
    static const QIcon newIcon(newPicture());
    // Pixmaps need a running application object, so the icons are built on the first construction
    // and not at namespace scope.
    static const QIcon findIcon(findPicture());
    d->add->setIcon(newIcon);
    d->add->setFocusPolicy(Qt::NoFocus);
    d->find = new QToolButton(this);
    d->find->setObjectName(QStringLiteral("inkfield_cmdFind"));
    d->find->setToolTip(QStringLiteral("ค้นหาข้อมูล"));
    d->find->setIcon(findIcon);
    d->find->setFocusPolicy(Qt::NoFocus);
    d->text = new InkText(this, this);
    d->text->setObjectName(QStringLiteral("inkfield_Text1"));
    d->limit = new LengthLimit(d->text, d->text);
    // The validator needs the starting text before the first edit arrives; after that the handler
    // connected below keeps it current.
    d->limit->previous = d->text->text();
    d->text->setValidator(d->limit);

    // Focus given to the control goes to the text box, and the control takes over its policy, so
    // tabbing and clicking treat the two as one.
    setFocusProxy(d->text);
    setFocusPolicy(d->text->focusPolicy());
    // One line of text, as a line edit: a layout with room to spare gives none of it to the
    // box's height (its buttons are squares of that height, and would take its width).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_InputMethodEnabled);

    connect(d->text, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The line edit also reports edits that left the text as it was.
        if (t == d->limit->previous) return;
        // The stored text is renewed before Change is raised. A handler that sets the text again
        // re-enters this code and must find the current text, or the comparison above would judge
        // the new change wrongly.
        d->limit->previous = t;
        emit Change();
    });
    connect(d->find, &QToolButton::clicked, this, [this] { emit cmdFindClick(); });
    connect(d->add, &QToolButton::clicked, this, [this] { emit cmdAddClick(); });

    resize(sizeHint());
    // Qt delays the resize event of a widget that is not shown yet, so the parts are placed here
    // directly.
    d->layout();
}

Inkfield::~Inkfield() { delete d; }

quint32 Inkfield::BackColor() const { return d->text->backColor; }

// The check comes before the store, so a refused number leaves the old colour in place.
void Inkfield::setBackColor(quint32 color) {
    ColorOf(color);  // refuses a number that is no colour
    d->text->backColor = color;
    d->applyColors();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void Inkfield::setBackColor(const QColor& color) { setBackColor(ColorNumber(color)); }

QColor Inkfield::backQColor() const { return ColorOf(d->text->backColor); }

quint32 Inkfield::ForeColor() const { return d->text->foreColor; }

void Inkfield::setForeColor(quint32 color) {
    ColorOf(color);
    d->text->foreColor = color;
    d->applyColors();
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

void Inkfield::setForeColor(const QColor& color) { setForeColor(ColorNumber(color)); }

QColor Inkfield::foreQColor() const { return ColorOf(d->text->foreColor); }

// Reads the control's own switch. isEnabled would also be false when just the parent is disabled,
// and saving would then record the wrong value.
bool Inkfield::Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }

void Inkfield::setEnabled(bool enabled) {
    QWidget::setEnabled(enabled);
    if (!enabled) d->disableButtons();
    emit PropertyChanged(QStringLiteral("Enabled"));
}

QFont Inkfield::Font() const { return d->text->font(); }

void Inkfield::setFont(const QFont& font) {
    d->text->setFont(font);
    emit PropertyChanged(QStringLiteral("Font"));
}

Inkfield::eBorderStyle Inkfield::BorderStyle() const { return d->text->hasFrame() ? Fixed_Single : None; }

void Inkfield::setBorderStyle(eBorderStyle style) {
    // ReadProperties casts a stored number to the enumeration, so a value outside it can arrive
    // here and must be tested.
    if (style != None && style != Fixed_Single) invalidProperty();
    d->text->setFrame(style == Fixed_Single);
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

QString Inkfield::Text() const { return d->text->text(); }

void Inkfield::setText(const QString& text) {
    // The write raises Change, and a handler may delete the control. PropertyChanged is raised
    // just when it still exists.
    QPointer<Inkfield> self(this);
    // A text shown already is left as it is (setLineText).
    d->text->programEdit([&] { setLineText(d->text, text); });
    if (self) emit PropertyChanged(QStringLiteral("Text"));
}

bool Inkfield::Locked() const { return d->text->isReadOnly(); }

void Inkfield::setLocked(bool locked) {
    d->text->setReadOnly(locked);
    emit PropertyChanged(QStringLiteral("Locked"));
}

Inkfield::eAppearance Inkfield::Appearance() const { return d->text->appearance; }

void Inkfield::setAppearance(eAppearance appearance) {
    if (appearance != Show_Flat && appearance != Show_3D) invalidProperty();
    d->text->appearance = appearance;
    emit PropertyChanged(QStringLiteral("Appearance"));
}

// As with Enabled, this reads the button's own switch, so a disabled parent does not change the
// answer.
bool Inkfield::AllowAddnew() const { return !d->add->testAttribute(Qt::WA_ForceDisabled); }

void Inkfield::setAllowAddnew(bool allow) {
    d->add->setEnabled(allow);
    emit PropertyChanged(QStringLiteral("AllowAddnew"));
}

bool Inkfield::AllowSearch() const { return !d->find->testAttribute(Qt::WA_ForceDisabled); }

void Inkfield::setAllowSearch(bool allow) {
    d->find->setEnabled(allow);
    emit PropertyChanged(QStringLiteral("AllowSearch"));
}

int Inkfield::MaxLength() const { return d->text->maxLength; }

// Above 32767 is an overflow, below zero an invalid value. A text that is already longer stays
// whole; the limit first matters at the next edit of the user.
void Inkfield::setMaxLength(int length) {
    if (length > std::numeric_limits<qint16>::max())
        throw SvError(kOverflowNumber, QStringLiteral("Overflow"), QStringLiteral("Inkfield"));
    if (length < 0) invalidProperty();
    d->text->maxLength = length;
}

QVariant Inkfield::SelLength() const { return QVariant(qint32(d->text->selectedText().length())); }

void Inkfield::setSelLength(const QVariant& length) {
    const qint32 n = toLong(length);
    if (n < 0) invalidProperty();
    const int start = SelStart().toInt();
    // The length is cut at the end of the text: with 10 characters and a start of 7, asking for 5
    // selects 3. The start cannot exceed the text length, so the difference is not negative.
    d->text->setSelection(start, qMin(n, qint32(d->text->text().length()) - start));
    emit PropertyChanged(QStringLiteral("SelLength"));
}

QVariant Inkfield::SelStart() const {
    const QLineEdit* t = d->text;
    // With a selection the cursor may stand at either end of it, so the selection's own start is
    // used; without one the cursor position is the answer.
    return QVariant(qint32(t->hasSelectedText() ? t->selectionStart() : t->cursorPosition()));
}

void Inkfield::setSelStart(const QVariant& start) {
    const qint32 n = toLong(start);
    if (n < 0) invalidProperty();
    // A start past the end is moved to the end. Moving the cursor drops the selection, so
    // SelLength has to be set after SelStart to select a range.
    d->text->setCursorPosition(qMin(n, qint32(d->text->text().length())));
    emit PropertyChanged(QStringLiteral("SelStart"));
}

QVariant Inkfield::SelText() const { return QVariant(d->text->selectedText()); }

void Inkfield::setSelText(const QVariant& text) {
    // The value is converted before the edit starts, so a type mismatch leaves the text alone.
    // With a limit of 5, writing "XYZ" at the end of "abcd" gives "abcdX".
    const QString s = toText(text);
    QPointer<Inkfield> self(this);
    // Replacing the selection counts as typing: MaxLength applies.
    d->text->userEdit([&] { d->text->insert(s); });
    if (self) emit PropertyChanged(QStringLiteral("SelText"));
}

void Inkfield::SetFocus() {
    // isEnabled takes the parents into account, unlike Enabled, so a control on a disabled form is
    // refused as well.
    if (!isEnabled() || isHidden())
        throw SvError(SvError::InvalidCall, QStringLiteral("Invalid procedure call or argument"),
                      QStringLiteral("Inkfield"));
    d->text->setFocus(Qt::OtherFocusReason);
}

// Values go in through the public setters, with their checks and signals. One that is refused
// throws midway and leaves the earlier ones set.
void Inkfield::ReadProperties(const PropertyBag& bag) {
    // Names match in any case and the first match wins; a missing name gives the default, so
    // loading also resets what the bag does not mention.
    const auto value = [&bag](const char* name, const QVariant& def) -> QVariant {
        for (const auto& p : bag)
            if (p.first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return p.second;
        return def;
    };
    setBackColor(toColorNumber(value("BackColor", kDefaultBackColor)));
    setForeColor(toColorNumber(value("ForeColor", kDefaultForeColor)));
    setEnabled(toBoolean(value("Enabled", true)));
    const QVariant font = value("Font", d->ambientFont());
    if (!font.canConvert<QFont>()) typeMismatch();
    setFont(font.value<QFont>());
    setBorderStyle(static_cast<eBorderStyle>(toLong(value("BorderStyle", int(Fixed_Single)))));
    // The text goes in before the selection values, because those are cut to its length.
    setText(toText(value("Text", QString())));
    setLocked(toBoolean(value("Locked", false)));
    setAppearance(static_cast<eAppearance>(toLong(value("Appearance", int(Show_3D)))));
    setMaxLength(toLong(value("MaxLength", 0)));
    setSelLength(value("SelLength", 0));
    setSelStart(value("SelStart", 0));
    setSelText(value("SelText", QString()));
    setAllowSearch(toBoolean(value("AllowSearch", true)));
    setAllowAddnew(toBoolean(value("AllowAddnew", true)));
    // The two lines above may have switched the buttons on again, so a disabled control must
    // switch them off once more.
    if (!Enabled()) d->disableButtons();
}

Inkfield::PropertyBag Inkfield::WriteProperties() const {
    PropertyBag bag;
    const auto put = [&bag](const char* name, const QVariant& v, const QVariant& def) {
        // Just values that differ from the default are stored. The defaults here must equal those
        // in ReadProperties, or a value left out would come back as something else.
        if (v != def) bag.append({QString::fromLatin1(name), v});
    };
    put("BackColor", BackColor(), kDefaultBackColor);
    put("ForeColor", ForeColor(), kDefaultForeColor);
    put("Enabled", Enabled(), true);
    put("Font", Font(), d->ambientFont());
    // Enumerations are stored as plain integers, which toLong accepts when they are read back.
    put("BorderStyle", int(BorderStyle()), int(Fixed_Single));
    put("Text", Text(), QString());
    put("Locked", Locked(), false);
    put("Appearance", int(Appearance()), int(Show_3D));
    put("MaxLength", MaxLength(), 0);
    put("SelLength", SelLength(), 0);
    put("SelStart", SelStart(), 0);
    put("SelText", SelText(), QString());
    put("AllowAddnew", AllowAddnew(), true);
    put("AllowSearch", AllowSearch(), true);
    return bag;
}

// The rectangles are read as well as written. With H = 300 and W = 3000 both buttons are 293
// square, the text is 3000 - 586 = 2414 wide, find starts at 2414 and add at 2707, which ends
// exactly at 3000.
void Inkfield::LayoutTwips(float H, float W, TwipsRect& text, TwipsRect& find, TwipsRect& add) {
    // A part refuses a negative size and keeps the one it had.
    const auto height = [](TwipsRect& r, float v) {
        if (v >= 0) r.height = v;
    };
    const auto width = [](TwipsRect& r, float v) {
        // With W = 500 and buttons of 293 the text width would be -86, so the text box keeps its
        // last width and the buttons stay to the right of it.
        if (v >= 0) r.width = v;
    };
    height(add, H - 7);
    height(find, H - 7);
    // The widths come from the stored heights and not from H - 7, so the buttons stay square even
    // when a negative height was refused. Height must therefore be set before width.
    width(add, add.height);
    width(find, find.height);
    height(text, H);
    text.top = 0;
    text.left = 0;
    width(text, W - (add.width + find.width));
    find.top = 7;
    add.top = 7;
    find.left = text.width;
    add.left = find.left + find.width;
}

// The parts stay owned by the control. Text written straight through this pointer runs with the
// user edit count at zero, so MaxLength does not cut it.
QLineEdit* Inkfield::Text1() const { return d->text; }
QToolButton* Inkfield::cmdFind() const { return d->find; }
QToolButton* Inkfield::cmdNew() const { return d->add; }

QSize Inkfield::sizeHint() const {
    const int h = d->text->sizeHint().height();
    // A text box given a fixed width keeps it, with the two buttons beside it.
    const int text = d->text->minimumWidth() == d->text->maximumWidth() ? d->text->minimumWidth() : 100;
    // Each button is reckoned as a square of the text box's height, so a height of 22 gives 100 +
    // 44 = 144 wide by default.
    return QSize(text + 2 * h, h);
}

QSize Inkfield::minimumSizeHint() const {
    const int h = d->text->minimumSizeHint().height();
    return QSize(20 + 2 * h, h);
}

// There is no Qt layout in the control, so the parts follow a new size through this call alone.
void Inkfield::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    d->layout();
}

// Qt also sends this event when a parent is disabled. The test of the control's own switch leaves
// the buttons alone then, so they come back together with the parent.
void Inkfield::changeEvent(QEvent* event) {
    // Disabled through the widget's own switch: the buttons go off as with Enabled.
    if (event->type() == QEvent::EnabledChange && testAttribute(Qt::WA_ForceDisabled)) d->disableButtons();
    QWidget::changeEvent(event);
}
