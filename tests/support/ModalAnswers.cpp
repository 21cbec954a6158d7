#include "support/ModalAnswers.h"

#include "bench/ModalWatch.h"
#include "core/frmErrDes.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

MsgBoxAnswer answerMsgBox;
std::function<int(frmErrDes&)> answerErrorWindow;
std::function<void(frmSearch&)> answerSearchWindow;
std::function<SaveFileAnswer(const SaveFileRequest&)> answerSaveFile;
int unansweredWindowMs = 15000;

namespace {

void answerBox(QMessageBox& box) {
    const MsgStyle style = MsgStyle(box.property("msgStyle").toInt());
    const MsgAnswer answer = answerMsgBox(box.text(), style, box.windowTitle());
    if (!box.isVisible()) return;
    if (QAbstractButton* button = ModalWatch::buttonGiving(box, answer))
        button->click();
    else
        box.reject();
}

void answerError(frmErrDes& window) {
    switch (answerErrorWindow(window)) {
        case ErrWindowClose:
            window.cmdClose->click();
            break;
        case ErrWindowCloseAll:
            window.cmdCloseAll->click();
            break;
        default:
            window.reject();
            break;
    }
}

void answerSearch(frmSearch& window) {
    answerSearchWindow(window);
    if (window.isVisible()) window.hide();
}

// The request as the chooser shows it: "description (patterns)" entries, the typed name.
SaveFileRequest requestShownBy(QFileDialog& dialog) {
    SaveFileRequest r;
    r.filterIndex = 0;
    r.owner = dialog.parentWidget();
    r.title = dialog.windowTitle();
    r.initialFolder = dialog.directory().absolutePath();
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) r.fileName = name->text();
    const QStringList filters = dialog.nameFilters();
    for (const QString& f : filters) {
        const qsizetype open = f.lastIndexOf(QStringLiteral(" ("));
        if (open < 0 || !f.endsWith(u')')) {
            r.filters.append({f, QString()});
            continue;
        }
        const QString patterns = f.mid(open + 2, f.size() - open - 3);
        r.filters.append({f.left(open), patterns.split(u' ', Qt::SkipEmptyParts).join(u';')});
    }
    // The entry shown: the chooser names it by its description alone where it hides patterns.
    const QString shown = dialog.selectedNameFilter();
    for (qsizetype i = 0; i < filters.size() && r.filterIndex == 0; ++i)
        if (filters.at(i) == shown || r.filters.at(i).description.simplified() == shown) r.filterIndex = int(i) + 1;
    r.defaultExt = dialog.defaultSuffix();
    r.flags = dialog.property("flags").toInt();
    return r;
}

void answerChooser(QFileDialog& dialog) {
    SaveFileAnswer answer;
    try {
        answer = answerSaveFile(requestShownBy(dialog));
    } catch (...) {
        answer = SaveFileAnswer();  // the user's chooser failing: nothing chosen
    }
    if (!dialog.isVisible()) return;
    if (!answer.chosen || answer.path.isEmpty()) {
        dialog.reject();
        return;
    }
    const QStringList filters = dialog.nameFilters();
    if (answer.filterIndex >= 1 && answer.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(answer.filterIndex - 1));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
        ADD_FAILURE() << "the chooser has no file name box";
        dialog.reject();
        return;
    }
    name->setText(answer.path);
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
    if (save && save->isEnabled())
        save->click();
    else
        ADD_FAILURE() << "the chooser's save button is not there to press";
    if (dialog.isVisible()) {
        ADD_FAILURE() << "the chooser did not take " << answer.path.toStdString();
        dialog.reject();
    }
}

// The answer for a window of one of the answered kinds; empty where none is set (or the
// window is of another kind, which is left alone).
std::function<void()> answerFor(QWidget* w, bool& answeredKind) {
    answeredKind = true;
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->property("msgStyle").isValid())
        return answerMsgBox ? std::function<void()>([box] { answerBox(*box); }) : nullptr;
    if (auto* err = qobject_cast<frmErrDes*>(w))
        return answerErrorWindow ? std::function<void()>([err] { answerError(*err); }) : nullptr;
    // By name: the tests below the widgets layer do not link the search window.
    if (auto* search = w->inherits("frmSearch") ? static_cast<frmSearch*>(w) : nullptr)
        return answerSearchWindow ? std::function<void()>([search] { answerSearch(*search); }) : nullptr;
    if (auto* chooser = qobject_cast<QFileDialog*>(w); chooser && chooser->acceptMode() == QFileDialog::AcceptSave)
        return answerSaveFile ? std::function<void()>([chooser] { answerChooser(*chooser); }) : nullptr;
    answeredKind = qobject_cast<QMessageBox*>(w) || qobject_cast<QFileDialog*>(w);
    return nullptr;
}

void closeUnanswered(const QPointer<QWidget>& w) {
    QTimer::singleShot(unansweredWindowMs, w, [w] {
        if (!w || !w->isVisible()) return;
        ADD_FAILURE() << "a window nobody answered: " << w->metaObject()->className() << " \""
                      << w->windowTitle().toStdString() << "\"";
        ModalWatch::close(*w);
    });
}

// Every application of a test process is watched from its making.
void watchApplication() {
    ModalWatch::watch([](QWidget& w) {
        bool answeredKind = false;
        const std::function<void()> answer = answerFor(&w, answeredKind);
        if (!answer) {
            if (answeredKind) closeUnanswered(&w);
            return false;
        }
        try {
            answer();
        } catch (...) {
            if (w.isVisible()) w.hide();
        }
        return true;
    });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchApplication)
