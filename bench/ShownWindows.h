#pragma once
// The program's modal windows answered in a benchmark run as a user answers them: the
// program shows its message boxes, error windows and search windows for real; once one
// is up, the answer set for its kind gets it and it is closed. A window no answer takes
// is closed at once and told on stderr, so that a run never waits for a user.
#include "core/MsgBox.h"

#include <functional>

class frmErrDes;
class frmSearch;

namespace bench {

struct WindowAnswers {
    // The button a message box is closed with; one it lacks closes it without a button.
    std::function<MsgAnswer(const QString& prompt, MsgStyle style, const QString& title)> msgBox;
    // Told of an error window, which is then closed without a button.
    std::function<void(frmErrDes&)> errorWindow;
    // The user in the search window once it has run its activation step; a window left
    // open is then hidden, nothing chosen.
    std::function<void(frmSearch&)> searchWindow;
};

// The answers in force.
WindowAnswers& windowAnswers();

// Watches the application's windows from now on.
void answerShownWindows();

}  // namespace bench
