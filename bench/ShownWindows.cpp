#include "bench/ShownWindows.h"

#include "bench/ModalWatch.h"
#include "core/frmErrDes.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace bench {

namespace {

// Answers the window; false where no answer takes it.
bool answer(QWidget* w) {
    WindowAnswers& a = windowAnswers();
    if (auto* box = qobject_cast<QMessageBox*>(w); box && a.msgBox) {
        const MsgAnswer answer = a.msgBox(box->text(), MsgStyle(box->property("msgStyle").toInt()), box->windowTitle());
        if (!box->isVisible()) return true;
        if (QAbstractButton* button = ModalWatch::buttonGiving(*box, answer))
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

}  // namespace

WindowAnswers& windowAnswers() {
    static WindowAnswers answers;
    return answers;
}

void answerShownWindows() {
    ModalWatch::watch([](QWidget& w) {
        if (answer(&w)) return true;
        std::fprintf(stderr, "sumvera-bench: a window nobody answered: %s \"%s\"\n", w.metaObject()->className(),
                     w.windowTitle().toUtf8().constData());
        ModalWatch::close(w);
        return false;
    });
}

}  // namespace bench
