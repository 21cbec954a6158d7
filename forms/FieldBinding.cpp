/*
 * Moves values between widgets and QVariants by casting the widget to one known class after
 * another; the first class that fits decides the conversion. A specialised box that is also a
 * QLineEdit has to be tested before QLineEdit, or it would be handled as plain text. Reading and
 * plain writing refuse an unknown widget with an exception, while the show of a record compares
 * before it writes. Sizing takes its limits from the schema registry, and watching walks the
 * widget tree with the same chain of casts.
 */
#include "forms/FieldBinding.h"

#include "control/Inkfield.h"
#include "core/SvError.h"
#include "db/DbValue.h"
#include "schema/SchemaRegistry.h"
#include "widgets/DateBox.h"
#include "widgets/LineText.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

// A null control gives an invalid QVariant, the same result as an empty date box, so a caller
// cannot tell the two apart.
QVariant getControlValue(QWidget* control) {
    if (!control) return QVariant();
    if (auto* tally = qobject_cast<TallyField*>(control)) return QVariant::fromValue(tally->Value());
    if (auto* date = qobject_cast<DateBox*>(control)) {
        if (date->IsEmpty()) return QVariant();
        const QDate d = date->Date();
        // Text that forms no date is kept apart from an empty box: returning NULL here would
        // silently drop what the user typed. The message quotes the text and the control's name.
        if (!d.isValid())
            throw SvError(SvError::TypeMismatch,
                          QStringLiteral("วันที่ไม่ถูกต้อง \"%1\" (%2)").arg(date->Text(), control->objectName()));
        return d;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().trimmed();
    if (auto* ink = qobject_cast<Inkfield*>(control)) return ink->Text().trimmed();
    if (auto* check = qobject_cast<QCheckBox*>(control)) return check->isChecked() ? 1 : 0;
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // Only a fixed list answers with its item's data. With an item "Cash" carrying 2, a fixed
        // combo gives 2, while an editable one gives "Cash", since its text may have been typed
        // and need not belong to the current item.
        if (!combo->isEditable() && combo->currentIndex() >= 0 && combo->currentData().isValid())
            return combo->currentData();
        return combo->currentText().trimmed();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) return plain->toPlainText().trimmed();
    if (auto* rich = qobject_cast<QTextEdit*>(control)) return rich->toPlainText().trimmed();
    if (auto* spin = qobject_cast<QSpinBox*>(control)) return spin->value();
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(control)) return dspin->value();
    // Reached by a widget of no class in the chain. A new kind of input needs a branch here and in
    // setControlValue, or binding it ends in this exception.
    throw SvError(SvError::InvalidCall,
                  QStringLiteral("control %1 cannot be bound to a column").arg(control->objectName()));
}

void setControlValue(QWidget* control, const QVariant& value) {
    if (!control) return;
    // Tested by the check, combo and decimal spin branches; the others hand a NULL to the
    // conversion functions as it is.
    const bool isNull = !value.isValid() || value.isNull();
    if (auto* tally = qobject_cast<TallyField*>(control)) {
        tally->setValue(decimalFromDb(value));
    } else if (auto* date = qobject_cast<DateBox*>(control)) {
        date->setDate(dateFromDb(value));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(textFromDb(value));
    } else if (auto* ink = qobject_cast<Inkfield*>(control)) {
        ink->setText(textFromDb(value));
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        check->setChecked(!isNull && toInteger(value) != 0);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // NULL must not reach the searches below, where it could be compared with the items. An
        // editable box has its text emptied as well, so nothing typed earlier stays in view.
        if (isNull) {
            combo->setCurrentIndex(-1);
            if (combo->isEditable()) combo->setEditText(QString());
            return;
        }
        // The item's data is tried first, then its caption; MatchFixedString ignores case, so a
        // stored "a1" finds the item "A1".
        int i = combo->findData(value);
        if (i < 0) i = combo->findText(textFromDb(value), Qt::MatchFixedString);
        // Without a match a fixed list goes to -1 and shows no item. An editable box keeps its
        // index and shows the stored text instead, which is what getControlValue reads back from
        // it.
        if (i >= 0 || !combo->isEditable()) combo->setCurrentIndex(i);
        if (i < 0 && combo->isEditable()) combo->setEditText(textFromDb(value));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(textFromDb(value));
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setPlainText(textFromDb(value));
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(int(toInteger(value)));
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(control)) {
        dspin->setValue(isNull ? 0.0 : value.toDouble());
    } else {
        throw SvError(SvError::InvalidCall,
                      QStringLiteral("control %1 cannot be bound to a column").arg(control->objectName()));
    }
}

// A look-up box is judged by its inner text box. A null pointer or a control of another kind gives
// false, so a clear before the show empties it.
bool showKeepsControl(const QWidget* control) {
    if (auto* ink = qobject_cast<const Inkfield*>(control)) return asWritten(ink->Text1());
    auto* edit = qobject_cast<const QLineEdit*>(control);
    return edit && asWritten(edit);
}

// Each branch compares before it writes, because afterwards the box would equal the value in every
// case. Suppose a code box showing "A01" was kept through the clear and the next record holds
// "A01" too: `same` is true, and the signal emitted by hand makes the listeners look the code up
// again.
void showControlValue(QWidget* control, const QVariant& value, bool emptiedBefore) {
    // Each box leaves a value it shows already as it is.
    if (auto* tally = qobject_cast<TallyField*>(control)) {
        const Decimal v = decimalFromDb(value);
        const bool same = v == tally->Value();
        tally->setValue(v);
        // Zero is a number box's empty state: emptying it and writing zero again would have ended
        // where the clear did, so no change is told. The other branches treat an empty date or
        // text alike.
        if (same && emptiedBefore && !v.isZero()) emit tally->Change();
    } else if (auto* date = qobject_cast<DateBox*>(control)) {
        const QDate d = dateFromDb(value);
        const bool same = date->Shows(d);
        date->setDate(d);
        if (same && emptiedBefore && !date->IsEmpty()) emit date->textChanged(date->text());
    } else if (auto* ink = qobject_cast<Inkfield*>(control)) {
        const QString text = textFromDb(value);
        const bool same = ink->Text() == text;
        ink->setText(text);
        if (same && emptiedBefore && !text.isEmpty()) emit ink->Change();
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        const QString text = textFromDb(value);
        const bool same = edit->text() == text;
        setLineText(edit, text);
        if (same && emptiedBefore && !text.isEmpty()) emit edit->textChanged(text);
    } else {
        // Kinds without a comparison are written each time, and `emptiedBefore` plays no part for
        // them.
        setControlValue(control, value);
    }
}

// False has two meanings: the box was left alone, or it got a fixed width. A caller can conclude
// from it only that the box should not be given room to grow.
bool fitToColumn(QWidget* control, const QString& table, const QString& column) {
    auto* ink = qobject_cast<Inkfield*>(control);
    auto* edit = ink ? ink->Text1() : qobject_cast<QLineEdit*>(control);
    // Number and date boxes are turned away by name, since the QLineEdit cast alone may let them
    // through and a column length says nothing about their text.
    if (!edit || qobject_cast<TallyField*>(control) || qobject_cast<DateBox*>(control)) return false;
    const schema::Table* t = schema::Registry::instance().table(table);
    const schema::Column* c = t ? t->column(column) : nullptr;
    if (!c || c->type != schema::Type::VarChar || c->length <= 0) return false;
    edit->setMaxLength(c->length);
    if (ink) ink->setMaxLength(c->length);  // what may be typed; the inner box holds the same

    // Room for the characters (digits and Latin capitals are the widest a code holds) and
    // the frame; a long text starts at a width that fits beside its caption at 1366 pixels
    // and may grow with the window.
    const QFontMetrics fm(edit->font());
    // The larger of the two widths is used, so digits fit in a font whose average letter is
    // narrower than its zero.
    const int charWidth = qMax(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('0')));
    const int frame = 2 * fm.horizontalAdvance(QLatin1Char(' ')) + 12;
    // A column of exactly kShortColumn characters still counts as short. With characters 8 pixels
    // wide and a blank of 4, the frame is 2 * 4 + 12 = 20, and a column of length 5 gets 8 * 6 +
    // 20 = 68 pixels, one character to spare.
    if (c->length <= kShortColumn) {
        edit->setFixedWidth(charWidth * (c->length + 1) + frame);
        // A look-up box keeps its buttons beside its text box.
        if (ink) {
            // Maximum makes the size hint the upper bound, so a layout cannot stretch the look-up
            // box away from its fixed text box; updateGeometry has the layout read the hint again.
            ink->setSizePolicy(QSizePolicy::Maximum, ink->sizePolicy().verticalPolicy());
            ink->updateGeometry();
        }
        return false;
    }
    // With the same font the minimum is 8 * 30 + 20 = 260 pixels, whatever the column's length.
    // Setting the maximum next lifts a fixed width given earlier.
    edit->setMinimumWidth(charWidth * kShortColumn + frame);
    edit->setMaximumWidth(QWIDGETSIZE_MAX);
    edit->setSizePolicy(QSizePolicy::Expanding, edit->sizePolicy().verticalPolicy());
    return true;
}

// Only inputs present at the call are connected, and the root itself is not. A second call on the
// same root connects them again, so `changed` would then run twice for each change.
void watchInputs(QWidget* root, QObject* context, const std::function<void()>& changed) {
    for (QWidget* w : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* tally = qobject_cast<TallyField*>(w)) {
            QObject::connect(tally, &TallyField::Change, context, changed);
        } else if (auto* date = qobject_cast<DateBox*>(w)) {
            QObject::connect(date, &DateBox::Change, context, changed);
        } else if (auto* ink = qobject_cast<Inkfield*>(w)) {
            QObject::connect(ink, &Inkfield::Change, context, changed);
        } else if (auto* grid = qobject_cast<Matrixpad*>(w)) {
            QObject::connect(grid, &Matrixpad::CellTextChanged, context, changed);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            QObject::connect(edit, &QLineEdit::textChanged, context, changed);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // Plain push buttons hold no value and are passed over; as they match this branch,
            // their children are not searched either.
            if (button->isCheckable()) QObject::connect(button, &QAbstractButton::toggled, context, changed);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Picking an item in an editable combo can send both signals, so `changed` has to bear
            // being called more than once for one action.
            QObject::connect(combo, &QComboBox::currentIndexChanged, context, changed);
            QObject::connect(combo, &QComboBox::editTextChanged, context, changed);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            QObject::connect(plain, &QPlainTextEdit::textChanged, context, changed);
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            QObject::connect(rich, &QTextEdit::textChanged, context, changed);
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            QObject::connect(spin, &QSpinBox::valueChanged, context, changed);
        } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
            QObject::connect(dspin, &QDoubleSpinBox::valueChanged, context, changed);
        } else {
            watchInputs(w, context, changed);  // frames, group boxes and pages hold further inputs
        }
    }
}
