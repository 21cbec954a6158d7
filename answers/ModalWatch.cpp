#include "answers/ModalWatch.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {

// A window shown, to be handed to the answer once the events posted before it have run.
class HandOver : public QEvent {
public:
    static QEvent::Type kind() {
        static const auto t = QEvent::Type(QEvent::registerEventType());
        return t;
    }
    HandOver(QWidget* shown, QWidget* before, int later) : QEvent(kind()), shown(shown), before(before), later(later) {}
    const QPointer<QWidget> shown;
    const QPointer<QWidget> before;  // the window the user was in
    const int later;                 // event-loop turns still to wait
};

// The turns a window's first steps take beyond those it posts as it shows: the file chooser
// lays out its folder and selects its file name and filter in turns of its own.
int laterTurns(const QWidget& w) { return qobject_cast<const QFileDialog*>(&w) ? 2 : 0; }

}  // namespace

ModalWatch::ModalWatch(Answer answer, QObject* parent) : QObject(parent), m_answer(std::move(answer)) {}

void ModalWatch::watch(Answer answer) {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new ModalWatch(std::move(answer), app));
}

void ModalWatch::close(QWidget& w) {
    if (auto* d = qobject_cast<QDialog*>(&w))
        d->reject();
    else
        w.close();
    if (w.isVisible()) w.hide();
}

bool ModalWatch::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!w->isWindow() || !w->isModal()) return false;
    // Seen before the window's own show handler posts its first steps: those are of normal
    // priority and go first all the same.
    QCoreApplication::postEvent(this, new HandOver(w, QApplication::activeWindow(), laterTurns(*w)),
                                Qt::LowEventPriority);
    return false;
}

bool ModalWatch::event(QEvent* e) {
    if (e->type() != HandOver::kind()) return QObject::event(e);
    auto* h = static_cast<HandOver*>(e);
    const QPointer<QWidget> shown = h->shown;
    const QPointer<QWidget> before = h->before;
    if (h->later > 0 && shown) {
        QCoreApplication::postEvent(this, new HandOver(shown, before, h->later - 1), Qt::LowEventPriority);
        return true;
    }
    if (!shown || !shown->isVisible() || !m_answer(*shown)) return true;
    if (before && before != shown && before->isVisible()) before->activateWindow();
    return true;
}
