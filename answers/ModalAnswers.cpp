#include "answers/ModalAnswers.h"

#include "answers/ModalWatch.h"
#include "core/frmErrDes.h"
#include "widgets/frmSearch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

ModalAnswers& inForce() {
    static ModalAnswers answers;
    return answers;
}

ModalAnswerRules& rules() {
    static ModalAnswerRules r;
    return r;
}

void fail(const QString& fault) {
    if (rules().fail) rules().fail(fault);
}

// The button of a box MsgBox shows that MsgBox reads as this answer; the only button where
// there is one.
QAbstractButton* buttonGiving(const QMessageBox& box, MsgAnswer answer) {
    const QList<QAbstractButton*> buttons = box.buttons();
    for (QAbstractButton* b : buttons)
        if (b->property("msgAnswer").toInt() == int(answer)) return b;
    return buttons.size() == 1 ? buttons.first() : nullptr;
}

const QMessageBox*& boxAnswered() {
    static const QMessageBox* box = nullptr;
    return box;
}

void answerBox(QMessageBox& box, const MsgBoxAnswer& answerOf) {
    const MsgStyle style = MsgStyle(box.property("msgStyle").toInt());
    struct Asked {
        const QMessageBox* was = boxAnswered();
        explicit Asked(const QMessageBox& box) { boxAnswered() = &box; }
        ~Asked() { boxAnswered() = was; }
    } asked(box);
    const MsgAnswer answer = answerOf(box.text(), style, box.windowTitle());
    if (!box.isVisible()) return;
    if (QAbstractButton* button = buttonGiving(box, answer))
        button->click();
    else
        box.reject();
}

void answerError(frmErrDes& window, const ErrorWindowAnswer& answerOf) {
    switch (answerOf(window)) {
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

void answerSearch(frmSearch& window, const SearchWindowAnswer& answerOf) {
    answerOf(window);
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

void answerChooser(QFileDialog& dialog, const SaveFileChoice& answerOf) {
    SaveFileAnswer answer;
    try {
        answer = answerOf(requestShownBy(dialog));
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
        fail(QStringLiteral("the chooser has no file name box"));
        dialog.reject();
        return;
    }
    name->setText(answer.path);
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
    if (save && save->isEnabled())
        save->click();
    else
        fail(QStringLiteral("the chooser's save button is not there to press"));
    if (dialog.isVisible()) {
        fail(QStringLiteral("the chooser did not take ") + answer.path);
        dialog.reject();
    }
}

void answerPageSetup(QDialog& setup, const PageSetupAnswer& answerOf) {
    bool ok = false;
    try {
        ok = answerOf(setup);
    } catch (...) {
        ok = false;  // the user's answer failing: cancelled
    }
    if (!setup.isVisible()) return;
    if (!ok) {
        setup.reject();
        return;
    }
    QPushButton* button = nullptr;
    for (QDialogButtonBox* buttons : setup.findChildren<QDialogButtonBox*>())
        if ((button = buttons->button(QDialogButtonBox::Ok))) break;
    if (button && button->isEnabled())
        button->click();
    else {
        fail(QStringLiteral("the page set-up's OK button is not there to press"));
        setup.reject();
    }
}

// The answer of a kind that takes every window of its kind, or none where it is not set.
template <class Window, class Answer>
std::function<bool()> taking(Window* w, const Answer& answer, void (*run)(Window&, const Answer&)) {
    if (!answer) return nullptr;
    return [w, answer, run] {
        run(*w, answer);
        return true;
    };
}

bool answerDialog(QDialog& dialog, const DialogAnswer& answerOf) {
    const QPointer<QDialog> shown(&dialog);
    bool took = false;
    try {
        took = answerOf(dialog);
    } catch (...) {
        took = true;  // the user's answer failing: the window closed as it stands
    }
    if (took && shown && shown->isVisible()) {
        fail(QStringLiteral("an answer left its window open: %1 \"%2\"")
                 .arg(QLatin1String(shown->metaObject()->className()), shown->windowTitle()));
        shown->reject();
    }
    return took;
}

// The answer for a window of one of the answered kinds, given the answers in force now; empty
// where none is set (or the window is of another kind). It tells whether it took the window.
std::function<bool()> answerFor(QWidget* w, bool& answeredKind) {
    const ModalAnswers& a = inForce();
    answeredKind = true;
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->property("msgStyle").isValid())
        return taking(box, a.msgBox, &answerBox);
    if (auto* err = qobject_cast<frmErrDes*>(w)) return taking(err, a.errorWindow, &answerError);
    // By name: the tests below the widgets layer do not link the search window.
    if (auto* search = w->inherits("frmSearch") ? static_cast<frmSearch*>(w) : nullptr)
        return taking(search, a.searchWindow, &answerSearch);
    if (auto* chooser = qobject_cast<QFileDialog*>(w); chooser && chooser->acceptMode() == QFileDialog::AcceptSave)
        return taking(chooser, a.saveFile, &answerChooser);
    // By name: the answers do not link the print support.
    if (auto* setup = w->inherits("QPageSetupDialog") ? qobject_cast<QDialog*>(w) : nullptr)
        return taking(setup, a.pageSetup, &answerPageSetup);
    answeredKind = qobject_cast<QMessageBox*>(w) || qobject_cast<QFileDialog*>(w);
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && !answeredKind && a.dialog)
        return [dialog, f = a.dialog] { return answerDialog(*dialog, f); };
    return nullptr;
}

void closeUnanswered(QWidget& window) {
    const QPointer<QWidget> w(&window);
    const auto close = [w] {
        if (!w || !w->isVisible()) return;
        fail(QStringLiteral("a window nobody answered: %1 \"%2\"")
                 .arg(QLatin1String(w->metaObject()->className()), w->windowTitle()));
        ModalWatch::close(*w);
    };
    const int ms = inForce().unansweredMs;
    if (ms <= 0)
        close();
    else
        QTimer::singleShot(ms, w, close);
}

}  // namespace

const ModalAnswers& modalAnswers() { return inForce(); }

const QMessageBox* answeredMessageBox() { return boxAnswered(); }

ScopedAnswers::ScopedAnswers() : m_before(inForce()) {}
ScopedAnswers::~ScopedAnswers() { inForce() = m_before; }

ScopedAnswers& ScopedAnswers::msgBox(MsgBoxAnswer answer) {
    inForce().msgBox = std::move(answer);
    return *this;
}

ScopedAnswers& ScopedAnswers::errorWindow(ErrorWindowAnswer answer) {
    inForce().errorWindow = std::move(answer);
    return *this;
}

ScopedAnswers& ScopedAnswers::searchWindow(SearchWindowAnswer answer) {
    inForce().searchWindow = std::move(answer);
    return *this;
}

ScopedAnswers& ScopedAnswers::saveFile(SaveFileChoice answer) {
    inForce().saveFile = std::move(answer);
    return *this;
}

ScopedAnswers& ScopedAnswers::pageSetup(PageSetupAnswer answer) {
    inForce().pageSetup = std::move(answer);
    return *this;
}

ScopedAnswers& ScopedAnswers::dialog(DialogAnswer answer) {
    inForce().dialog = std::move(answer);
    return *this;
}

ScopedAnswers& ScopedAnswers::unansweredAfter(int ms) {
    inForce().unansweredMs = ms;
    return *this;
}

ScopedAnswers& ScopedAnswers::all(const ModalAnswers& answers) {
    inForce() = answers;
    return *this;
}

void watchModalWindows(ModalAnswerRules given) {
    rules() = std::move(given);
    ModalWatch::watch([](QWidget& w) {
        bool answeredKind = false;
        const std::function<bool()> answer = answerFor(&w, answeredKind);
        if (!answer) {
            if (answeredKind) {
                closeUnanswered(w);
            } else if (rules().closeOtherWindows) {
                fail(QStringLiteral("a window nobody answered: %1 \"%2\"")
                         .arg(QLatin1String(w.metaObject()->className()), w.windowTitle()));
                ModalWatch::close(w);
            }
            return false;
        }
        try {
            return answer();
        } catch (...) {
            if (w.isVisible()) w.hide();
        }
        return true;
    });
}
