#include "widgets/TallyField.h"

#include "core/MsgBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

// Shown "#,##0.00" while the box is not being edited; on entry the plain number (all the
// places the value holds, at least DecimalPlaces), all of it selected, whether the box was
// entered by Tab or by a click. Typed text that reads as a number becomes the value at
// once, rounded to the places shown; empty text reads as 0. Text that is no number when
// editing ends is refused with a message: the box keeps it and takes the focus back, and
// the value is the one from before the edit until the text is mended.

namespace {
// The plain text of a value for editing: no commas, trailing zeros past `places` dropped.
QString plainText(const Decimal& v, int places) {
    QString t = v.toString(Decimal::kScale);
    const int point = t.indexOf(QLatin1Char('.'));
    if (point < 0) return t;
    int keep = int(t.size());
    while (keep > point + 1 + places && t.at(keep - 1) == QLatin1Char('0')) --keep;
    if (keep == point + 1) --keep;  // no places: no point
    return t.left(keep);
}

bool isTallyChar(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char(',') ||
           c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char(' ');
}

std::optional<Decimal> readTyped(const QString& text, int places) {
    const QString t = text.trimmed();
    std::optional<Decimal> v = t.isEmpty() ? std::optional<Decimal>(Decimal()) : Decimal::parse(t);
    if (!v || !v->hasPlacesBeyond(places)) return v;
    try {
        return v->rounded(places);
    } catch (const std::overflow_error&) {
        return std::nullopt;  // rounds past the range
    }
}

// A number too large for the box, as typed or once rounded to its places.
bool pastRange(const QString& text, int places) {
    return Decimal::isPastRange(text) || (Decimal::parse(text.trimmed()) && !readTyped(text, places));
}
}  // namespace

TallyField::TallyField(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::optional<Decimal> v = readTyped(text, m_places);
        if (v && *v != m_value) {
            m_value = *v;
            emit Change();
        }
    });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!m_leaving) commitText();
    });
    setText(m_value.format(m_places));
}

Decimal TallyField::Value() const { return m_value; }

void TallyField::setValue(const Decimal& value) {
    const bool changed = value != m_value;
    m_refused = false;
    m_value = value;
    m_editStart = value;
    const QString shown = hasFocus() && !isReadOnly() ? plainText(m_value, m_places) : m_value.format(m_places);
    // A figure shown again unchanged is left as it is, but in the box being typed in.
    if (shown != text() || (hasFocus() && !isReadOnly())) setText(shown);
    if (changed) emit Change();
}

int TallyField::DecimalPlaces() const { return m_places; }

void TallyField::setDecimalPlaces(int places) {
    m_places = qBound(0, places, int(Decimal::kScale));
    const QString shown = hasFocus() && !isReadOnly() ? plainText(m_value, m_places) : m_value.format(m_places);
    // As setValue: a figure shown again unchanged is left as it is, but in the box being typed in.
    if (shown != text() || (hasFocus() && !isReadOnly())) setText(shown);
}

void TallyField::focusInEvent(QFocusEvent* event) {
    if (!isReadOnly()) {
        if (!m_refused) {
            m_editStart = m_value;
            setText(plainText(m_value, m_places));
        }
        // After the click that gave the focus has placed the cursor.
        QPointer<TallyField> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->hasFocus()) self->selectAll();
        });
    }
    QLineEdit::focusInEvent(event);
}

void TallyField::focusOutEvent(QFocusEvent* event) {
    // One check per leaving, not a second one for the editingFinished it raises.
    m_leaving = true;
    QLineEdit::focusOutEvent(event);
    m_leaving = false;
    commitText();
}

void TallyField::setLocked(bool locked) {
    setReadOnly(locked);
    QPalette p = palette();
    p.setColor(QPalette::Base, locked ? QColor(192, 192, 192) : QPalette().color(QPalette::Base));
    setPalette(p);
}

void TallyField::keyPressEvent(QKeyEvent* event) {
    const QString t = event->text();
    // Characters that cannot be part of a number are refused.
    if (!isReadOnly() && !t.isEmpty() && t.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !isTallyChar(t.at(0))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TallyField::commitText() {
    if (m_refusing || isReadOnly()) return;
    const QString typed = text().trimmed();
    // The text shown for the value itself: keep the exact value (it may hold more places).
    if (typed != m_value.format(m_places) && typed != plainText(m_value, m_places)) {
        const std::optional<Decimal> v = readTyped(typed, m_places);
        if (!v) {
            refuse(pastRange(typed, m_places) ? decimalOutOfRangeMessage()
                                              : QStringLiteral("ตัวเลขไม่ถูกต้อง \"%1\"\nโปรดระบุตัวเลขใหม่..").arg(typed));
            return;
        }
        if (*v != m_value) {
            m_value = *v;
            emit Change();
        }
    }
    m_refused = false;
    m_editStart = m_value;
    setText(m_value.format(m_places));
}

void TallyField::refuse(const QString& message) {
    if (m_value != m_editStart) {
        m_value = m_editStart;
        emit Change();
    }
    m_refused = true;
    m_refusing = true;
    MsgBox(message, MsgStyle::Exclamation);
    m_refusing = false;
    QPointer<TallyField> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && self->isEnabled()) self->setFocus(Qt::OtherFocusReason);
    });
}
