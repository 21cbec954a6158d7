#pragma once
// The program's modal windows answered as a user answers them, in every application a
// test process makes. The program shows its message boxes, error windows, search windows
// and save-file choosers for real (exec); once one is up, the answer set here for its
// kind is handed the window (or what it shows) and the window is closed with that answer:
// the real button clicked, the real file name typed and saved. A window of these kinds
// that no answer takes is closed after a while and fails the test, so that nothing waits
// for a user. An answer that throws closes its window without a button.
#include "core/MsgBox.h"
#include "widgets/modCommonDlg.h"

#include <functional>

class frmErrDes;
class frmSearch;

// The button a message box is closed with, given its prompt, style and title. An answer
// the box has no button for closes it without one (MsgBox then answers Cancel, or Ok
// where Ok is the only button).
using MsgBoxAnswer = std::function<MsgAnswer(const QString& prompt, MsgStyle style, const QString& title)>;
extern MsgBoxAnswer answerMsgBox;

// The button an error window is closed with.
enum ErrWindowAnswer : int { ErrWindowDismiss = 0, ErrWindowClose = 1, ErrWindowCloseAll = 2 };
extern std::function<int(frmErrDes&)> answerErrorWindow;

// The user in the search window, once it has run its activation step: may type, choose
// and press buttons. A window the answer leaves open is then hidden, nothing chosen.
extern std::function<void(frmSearch&)> answerSearchWindow;

// The save-file chooser: what it shows, read back from the dialog, and what the user
// picks (a file name and filter entry, or a cancel).
extern std::function<SaveFileAnswer(const SaveFileRequest&)> answerSaveFile;

// How long a window no answer takes stays up before it fails the test, in milliseconds.
extern int unansweredWindowMs;
