#pragma once
// A watch over an application's modal windows for the programs that answer them in the
// user's place (the benchmarks and the tests): each modal window, once it is up, is handed
// to the answer; when the answer took it, the window the user was in is active again.
#include "core/MsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

class ModalWatch : public QObject {
public:
    // True: the answer took the window (and has closed it).
    using Answer = std::function<bool(QWidget&)>;

    // Watches the application from now on, for as long as it lives.
    static void watch(Answer answer) {
        QCoreApplication* app = QCoreApplication::instance();
        app->installEventFilter(new ModalWatch(std::move(answer), app));
    }

    // Closes a window without an answer.
    static void close(QWidget& w) {
        if (auto* d = qobject_cast<QDialog*>(&w))
            d->reject();
        else
            w.close();
        if (w.isVisible()) w.hide();
    }

    // The button of a box MsgBox shows that MsgBox reads as this answer; the only button
    // where there is one.
    static QAbstractButton* buttonGiving(const QMessageBox& box, MsgAnswer answer) {
        const QList<QAbstractButton*> buttons = box.buttons();
        for (QAbstractButton* b : buttons)
            if (b->property("msgAnswer").toInt() == int(answer)) return b;
        return buttons.size() == 1 ? buttons.first() : nullptr;
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || !w->isModal()) return false;
        const QPointer<QWidget> shown(w);
        const QPointer<QWidget> before(QApplication::activeWindow());
        // Two turns: the window's own first steps (posted as it shows) go first.
        QTimer::singleShot(0, w, [this, shown, before] {
            QTimer::singleShot(0, shown, [this, shown, before] {
                if (!shown || !shown->isVisible() || !m_answer(*shown)) return;
                if (before && before != shown && before->isVisible()) before->activateWindow();
            });
        });
        return false;
    }

private:
    ModalWatch(Answer answer, QObject* parent) : QObject(parent), m_answer(std::move(answer)) {}
    Answer m_answer;
};
