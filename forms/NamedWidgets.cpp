/*
 * Builds form controls that already carry their object names. Each function creates its widget
 * under the given parent, which then owns it, and passes it through one template that names it and
 * returns it in its own type.
 */
#include "forms/NamedWidgets.h"

#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

}  // namespace

QLineEdit* namedTextBox(QWidget* parent, const char* name) { return named(new QLineEdit(parent), name); }

QLineEdit* namedShownBox(QWidget* parent, const char* name) {
    QLineEdit* e = namedTextBox(parent, name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    // A long text shows from its start (a text written again, even unchanged, puts the
    // cursor at its end), and whole as the box's tool tip.
    QObject::connect(e, &QLineEdit::cursorPositionChanged, e, [e](int, int now) {
        // Moving the cursor to 0 raises this signal again, and the test for 0 ends that second
        // call. A selection is left alone, since moving the cursor would clear it and the text
        // could not be marked for copying.
        if (now != 0 && !e->hasSelectedText()) e->setCursorPosition(0);
    });
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& text) {
        e->setCursorPosition(0);
        // An empty text also clears the tip of the text before it.
        e->setToolTip(text);
    });
    return e;
}

TallyField* namedNumberBox(QWidget* parent, const char* name, int places) {
    TallyField* t = named(new TallyField(parent), name);
    t->setDecimalPlaces(places);
    return t;
}

DateBox* namedDateBox(QWidget* parent, const char* name) { return named(new DateBox(parent), name); }

QCheckBox* namedCheckBox(QWidget* parent, const char* name, const QString& caption) {
    return named(new QCheckBox(caption, parent), name);
}

QPushButton* namedToolButton(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* b = named(new QPushButton(caption, parent), name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
