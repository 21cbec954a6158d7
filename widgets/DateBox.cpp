/*
 * A line edit masked as day/month/year, with a calendar opened by its button or F7. The box holds
 * text only: gobjKeelwork converts it to a date and back, and the emptiness and validity tests
 * read the displayed text afresh each time. Dates set in code and days picked in the calendar both
 * go through setText, which pads them and skips needless rewrites.
 */
#include "widgets/DateBox.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "widgets/LineText.h"
#include "widgets/StandardIcon.h"
#include "widgets/frmCalendar.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {

// A small calendar sheet for the button, when the icon theme has none.
QIcon drawnCalendar() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(80, 80, 80));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(200, 40, 40));
    p.setPen(QColor(120, 120, 120));
    // Nine dots for the days, at x 4, 7, 10 and y 8, 10, 12.
    for (int x = 4; x <= 12; x += 3)
        for (int y = 8; y <= 12; y += 2) p.drawPoint(x, y);
    return QIcon(pm);
}

// The text a date shows as, empty for none.
QString dateText(const QDate& date) {
    // A date that cannot be written as text counts as none, so setDate clears the box for it.
    try {
        return gobjKeelwork().Date2Str(date);
    } catch (const SvError&) {
        return QString();
    }
}

}  // namespace

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("DateBox"));
    // Digits permitted rather than required, so that leaving a half-typed box still
    // finishes the edit and the check below runs.
    setInputMask(QStringLiteral("00/00/0000;_"));
    m_calendar = addAction(themeIcon(QStringLiteral("x-office-calendar"), drawnCalendar), QLineEdit::TrailingPosition);
    m_calendar->setObjectName(QStringLiteral("cmdCalendar"));
    m_calendar->setToolTip(QStringLiteral("ปฏิทิน"));
    connect(m_calendar, &QAction::triggered, this, &DateBox::ShowCalendar);
    // textChanged also fires for text set in code, so Change does not mean that the user typed.
    connect(this, &QLineEdit::textChanged, this, [this] { emit Change(); });
    connect(this, &QLineEdit::editingFinished, this, &DateBox::checkOnLeave);
}

// displayText keeps the mask's blanks, so an untouched box reads "__/__/____".
QString DateBox::Text() const { return displayText(); }

// A date or an empty box shown already is left as it is (asWritten).
void DateBox::setText(const QString& text) {
    // Tests the shape only: 45/13/2567 matches as well, and IsValid judges the date later.
    static const QRegularExpression dmy(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = dmy.match(text);
    if (m.hasMatch()) {
        // Padding makes each part fill its places in the mask: "5/3/2567" becomes "05/03/2567",
        // which can also be compared with the displayed text.
        const QString shown =
            m.captured(1).rightJustified(2, u'0') + u'/' + m.captured(2).rightJustified(2, u'0') + u'/' + m.captured(3);
        if (Text() != shown || !asWritten(this)) QLineEdit::setText(shown);
        return;
    }
    if ((text.isEmpty() || text == EmptyText()) && IsEmpty() && asWritten(this)) return;
    QLineEdit::setText(text);
}

bool DateBox::IsEmpty() const {
    for (QChar c : Text()) {
        // Blanks and the mask's own slashes do not count as input; a single digit makes the box
        // non-empty.
        if (c != u'_' && c != u'/' && c != u' ') return false;
    }
    return true;
}

QDate DateBox::Date() const { return gobjKeelwork().Str2Date(Text()); }

// An empty box is valid, so a form that requires a date must test IsEmpty itself.
bool DateBox::IsValid() const { return IsEmpty() || Date().isValid(); }

void DateBox::setDate(const QDate& date) { setText(dateText(date)); }

bool DateBox::Shows(const QDate& date) const {
    const QString text = dateText(date);
    return text.isEmpty() ? IsEmpty() : Text() == text;
}

void DateBox::ShowCalendar() {
    // F7 arrives here whatever the state of the button, so a read-only box is refused at this
    // point.
    if (isReadOnly() || !isEnabled()) return;
    const QDate current = Date();
    // An empty or unreadable box opens the calendar at today.
    const QDate start = !IsEmpty() && current.isValid() ? current : QDate::currentDate();
    const QString chosen = uf_f_ShowCalendar_Err(start, runCalendar);
    // An empty answer leaves the box as it was.
    if (!chosen.isEmpty()) setText(chosen);
}

void DateBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // After the click that gave the focus has placed the cursor.
    QPointer<DateBox> self(this);
    QTimer::singleShot(0, this, [self] {
        // The focus may have moved on before the timer fires.
        if (self && self->hasFocus()) self->selectAll();
    });
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    // Only a bare F7 opens the calendar; with Shift or Ctrl it goes to the line edit.
    if (event->key() == Qt::Key_F7 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        ShowCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Only reports the bad text; the box keeps it, and the listener decides what follows.
void DateBox::checkOnLeave() {
    if (!IsValid()) emit ValidationError(Text());
}
