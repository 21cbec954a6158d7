#pragma once
// The program's modal windows answered in a benchmark run as a user answers them, through
// the watch the tests share (answers/ModalAnswers.h): the program shows its message boxes,
// error windows and search windows for real; once one is up (after the steps it posted as it
// showed, before its first paint and its idle-time work), the answer in force for its kind
// gets it and it is closed. The answers are set through a ScopedAnswers guard. A window no
// answer takes is closed at once and told on stderr, so that a run never waits for a user.
#include "answers/ModalAnswers.h"

namespace bench {

// Watches the application's windows from now on.
void answerShownWindows();

}  // namespace bench
