#include "bench/ShownWindows.h"

#include "core/frmErrDes.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace bench {

namespace {

// The box's button that MsgBox reads as this answer; the only button where there is one.
QAbstractButton* buttonGiving(const QMessageBox& box, MsgAnswer answer) {
    const QList<QAbstractButton*> buttons = box.buttons();
    for (QAbstractButton* b : buttons)
        if (b->property("msgAnswer").toInt() == int(answer)) return b;
    return buttons.size() == 1 ? buttons.first() : nullptr;
}

// Answers the window; false where no answer takes it.
bool answer(QWidget* w) {
    WindowAnswers& a = windowAnswers();
    if (auto* box = qobject_cast<QMessageBox*>(w); box && a.msgBox) {
        const MsgAnswer answer = a.msgBox(box->text(), MsgStyle(box->property("msgStyle").toInt()), box->windowTitle());
        if (!box->isVisible()) return true;
        if (QAbstractButton* button = buttonGiving(*box, answer))
            button->click();
        else
            box->reject();
        return true;
    }
    if (auto* err = qobject_cast<frmErrDes*>(w); err && a.errorWindow) {
        a.errorWindow(*err);
        err->reject();
        return true;
    }
    if (auto* search = qobject_cast<frmSearch*>(w); search && a.searchWindow) {
        a.searchWindow(*search);
        if (search->isVisible()) search->hide();
        return true;
    }
    return false;
}

class Answerer : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || !w->isModal()) return false;
        const QPointer<QWidget> shown(w);
        // The window the user was in, which is active again once the answered one closes.
        const QPointer<QWidget> before(QApplication::activeWindow());
        // Two turns: the window's own first steps (posted as it shows) go first.
        QTimer::singleShot(0, w, [shown, before] {
            QTimer::singleShot(0, shown, [shown, before] {
                if (!shown || !shown->isVisible()) return;
                if (answer(shown)) {
                    if (before && before != shown && before->isVisible()) before->activateWindow();
                    return;
                }
                std::fprintf(stderr, "sumvera-bench: a window nobody answered: %s \"%s\"\n",
                             shown->metaObject()->className(), shown->windowTitle().toUtf8().constData());
                if (auto* d = qobject_cast<QDialog*>(shown.data())) d->reject();
                if (shown && shown->isVisible()) shown->hide();
            });
        });
        return false;
    }
};

}  // namespace

WindowAnswers& windowAnswers() {
    static WindowAnswers answers;
    return answers;
}

void answerShownWindows() {
    auto* answerer = new Answerer;
    answerer->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(answerer);
}

}  // namespace bench
