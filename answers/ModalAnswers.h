#pragma once
// The program's modal windows answered as a user answers them, in a process that stands in
// for the user (the tests, the benchmarks). The program shows its message boxes, error
// windows, search windows, save-file choosers and its own dialogs for real (exec); once one is up
// (ModalWatch.h), the answer in force for its kind is handed the window (or what it shows)
// and the window is closed with that answer: the real button clicked, the real file name
// typed and saved. The answers are set through a ScopedAnswers guard, for as long as it
// lives. A window of these kinds that no answer takes is closed after a while and told as
// a fault, so that nothing waits for a user. An answer that throws closes its window
// without a button.
#include "core/MsgBox.h"
#include "widgets/modCommonDlg.h"

#include <functional>

class QDialog;
class QMessageBox;
class QString;
class frmErrDes;
class frmSearch;

// The button a message box is closed with, given its prompt, style and title. An answer
// the box has no button for closes it without one (MsgBox then answers Cancel, or Ok
// where Ok is the only button).
using MsgBoxAnswer = std::function<MsgAnswer(const QString& prompt, MsgStyle style, const QString& title)>;

// The button an error window is closed with.
enum ErrWindowAnswer : int { ErrWindowDismiss = 0, ErrWindowClose = 1, ErrWindowCloseAll = 2 };
using ErrorWindowAnswer = std::function<int(frmErrDes&)>;

// The user in the search window, once it has run its activation step (its first rows read)
// and before its work in idle time: may type, choose and press buttons. A window the answer
// leaves open is then hidden, nothing chosen.
using SearchWindowAnswer = std::function<void(frmSearch&)>;

// The save-file chooser: what it shows, read back from the dialog, and what the user picks
// (a file name and filter entry, or a cancel).
using SaveFileChoice = std::function<SaveFileAnswer(const SaveFileRequest&)>;

// The printer's page set-up (QPageSetupDialog, a report's "กำหนดเครื่องพิมพ์"): may read and
// change what it shows; true presses OK, false cancels.
using PageSetupAnswer = std::function<bool(QDialog& setup)>;

// A modal window of the program's own, of none of the kinds above (a report's export window, a
// printer's choice): the user in it once it is up, driving its widgets. True: the answer took
// the window and closed it; false: it is not the answer's, and is left to whoever showed it.
using DialogAnswer = std::function<bool(QDialog& window)>;

// The answers in force, one a kind; an empty one takes no window of its kind.
struct ModalAnswers {
    MsgBoxAnswer msgBox;
    ErrorWindowAnswer errorWindow;
    SearchWindowAnswer searchWindow;
    SaveFileChoice saveFile;
    PageSetupAnswer pageSetup;
    DialogAnswer dialog;
    // How long a window of these kinds that no answer takes stays up before it is closed and
    // told as a fault, in milliseconds (0: at once).
    int unansweredMs = 15000;
};

// The answers in force now.
const ModalAnswers& modalAnswers();
// The message box a msgBox answer is asked for, while the answer runs (nullptr otherwise): the
// answer may read what the box shows beyond its prompt, its details and its buttons.
const QMessageBox* answeredMessageBox();

// Sets answers for as long as it lives: each setter puts its answer in force, and at its end
// the answers in force when it was made are in force again. Guards end in the reverse order
// of their making (as locals and members do).
class ScopedAnswers {
public:
    ScopedAnswers();
    ~ScopedAnswers();
    ScopedAnswers(const ScopedAnswers&) = delete;
    ScopedAnswers& operator=(const ScopedAnswers&) = delete;

    ScopedAnswers& msgBox(MsgBoxAnswer answer);
    ScopedAnswers& errorWindow(ErrorWindowAnswer answer);
    ScopedAnswers& searchWindow(SearchWindowAnswer answer);
    ScopedAnswers& saveFile(SaveFileChoice answer);
    ScopedAnswers& pageSetup(PageSetupAnswer answer);
    ScopedAnswers& dialog(DialogAnswer answer);
    ScopedAnswers& unansweredAfter(int ms);
    // Every answer as given (empty ones take no window).
    ScopedAnswers& all(const ModalAnswers& answers);

    // The answers in force when this guard was made: an answer may hand on what it does not
    // take to them.
    const ModalAnswers& before() const { return m_before; }

private:
    ModalAnswers m_before;
};

// How a process meets the windows, given once, as its application is made.
struct ModalAnswerRules {
    // Told of a fault: a window nobody answered, a chooser that did not take its answer.
    std::function<void(const QString& fault)> fail;
    // Whether a modal window of another kind than those answered here is closed too (at once,
    // told as a fault); otherwise it is left to whoever showed it.
    bool closeOtherWindows = false;
};

// Watches the application's modal windows from now on.
void watchModalWindows(ModalAnswerRules rules);
