#pragma once
// A window's shape as its user meets it: the size of its frame and, for every box and button it
// shows, where it stands and how large it is. Taken in one state and compared with another, it
// tells a box that swelled or shrank, a button that moved and a band the frame kept.
#include "control/Inkfield.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

struct WindowShape {
    QSize frame;
    QHash<const QWidget*, QRect> boxes;  // each box and button shown, in the window's coordinates
    QHash<const QWidget*, QString> names;
    QSet<const QWidget*> shown;  // every widget shown
};

namespace windowshape {

inline QString nameOf(const QWidget* w) {
    const QString name = w->objectName();
    return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

// A box or button of its own: not a part of another box (a combo box's line, a look-up's
// buttons, a tab bar's arrows) nor an editor inside a list.
inline bool isBox(const QWidget* w) {
    const bool kind = qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
                      qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const Inkfield*>(w) ||
                      qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
                      qobject_cast<const QTextEdit*>(w);
    if (!kind) return false;
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QLineEdit*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const Inkfield*>(p) ||
            qobject_cast<const QTabBar*>(p) || qobject_cast<const QAbstractItemView*>(p))
            return false;
    return true;
}

}  // namespace windowshape

// The shape of `w` as it stands; `frame` is what holds it on the screen (its MDI frame, or
// the window itself).
inline WindowShape shapeOf(QWidget& w, const QWidget& frame) {
    WindowShape s;
    s.frame = frame.size();
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (!c->isVisibleTo(&w) || !w.isVisible()) continue;
        s.shown.insert(c);
        if (!windowshape::isBox(c)) continue;
        s.boxes.insert(c, QRect(c->mapTo(&w, QPoint(0, 0)), c->size()));
        s.names.insert(c, windowshape::nameOf(c));
    }
    return s;
}

// Each box shown in both shapes whose size is not what it was in `first`.
inline QStringList boxesResized(const WindowShape& first, const WindowShape& now, const QString& state) {
    QStringList faults;
    for (auto it = now.boxes.cbegin(); it != now.boxes.cend(); ++it) {
        const auto was = first.boxes.constFind(it.key());
        if (was == first.boxes.cend() || was->size() == it->size()) continue;
        faults << QStringLiteral("(%1) %2 %3x%4, at first %5x%6")
                      .arg(state, now.names.value(it.key()))
                      .arg(it->width())
                      .arg(it->height())
                      .arg(was->width())
                      .arg(was->height());
    }
    return faults;
}

// Where the window shows what it showed in `first` and no more, what differs from then: the
// frame's size, and each box's place or size. A window showing more (a result list) is asked
// only its boxes' sizes.
inline QStringList shapeChanges(const WindowShape& first, const WindowShape& now, const QString& state) {
    QStringList faults = boxesResized(first, now, state);
    if (!(now.shown - first.shown).isEmpty()) return faults;
    if (now.frame != first.frame)
        faults << QStringLiteral("(%1) frame %2x%3, at first %4x%5")
                      .arg(state)
                      .arg(now.frame.width())
                      .arg(now.frame.height())
                      .arg(first.frame.width())
                      .arg(first.frame.height());
    for (auto it = now.boxes.cbegin(); it != now.boxes.cend(); ++it) {
        const auto was = first.boxes.constFind(it.key());
        if (was == first.boxes.cend() || was->topLeft() == it->topLeft()) continue;
        faults << QStringLiteral("(%1) %2 at %3,%4, at first %5,%6")
                      .arg(state, now.names.value(it.key()))
                      .arg(it->x())
                      .arg(it->y())
                      .arg(was->x())
                      .arg(was->y());
    }
    return faults;
}
