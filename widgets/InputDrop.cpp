#include "widgets/InputDrop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVector>
#include <QWidget>
#include <QWindow>

namespace {

// Drops input and shortcuts at the window (whose filters no delivery is going through now:
// the form's own are); with paints later, takes the update requests aside to post them again.
class Dropping : public QObject {
public:
    explicit Dropping(bool paintsLater) : m_paintsLater(paintsLater) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) {
            if (!m_paintsLater) return false;
            m_updates << QPointer<QObject>(watched);
            return true;
        }
        if (watched != m_window) return false;
        return event->isInputEvent() || event->type() == QEvent::Shortcut;
    }
    QPointer<QObject> m_window;
    QVector<QPointer<QObject>> m_updates;

private:
    bool m_paintsLater;
};

}  // namespace

void InputDrop::dropQueued(QWidget* w, Paints paints) {
    QPointer<QWindow> window = w ? w->window()->windowHandle() : nullptr;
    if (!window) return;
    Dropping dropping(paints == Paints::Later);
    dropping.m_window = window.data();
    QCoreApplication::instance()->installEventFilter(&dropping);
    window->installEventFilter(&dropping);
    QCoreApplication::processEvents();
    if (window) window->removeEventFilter(&dropping);
    QCoreApplication::instance()->removeEventFilter(&dropping);
    for (const QPointer<QObject>& o : dropping.m_updates)
        if (o) QCoreApplication::postEvent(o, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}
