#pragma once
// A press and its release on a widget's middle as the window system hands them over: posted
// to the top-level window, so that whatever filters its events sees them, then handled.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

inline bool pressAsTheWindowSystemDoes(QWidget* target) {
    QWindow* const window = target->window()->windowHandle();
    if (!window) return false;
    const QPointF at = target->mapTo(target->window(), target->rect().center());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            window, new QMouseEvent(type, at, window->mapToGlobal(at), Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    QCoreApplication::processEvents();
    return true;
}
