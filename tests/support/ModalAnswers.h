#pragma once
// The program's modal windows answered as a user answers them, in every application a
// test process makes, through the watch the benchmarks share (answers/ModalAnswers.h): the
// program shows its message boxes, error windows, search windows and save-file choosers for
// real (exec); once one is up, the answer in force for its kind is handed the window (or
// what it shows) and the window is closed with that answer. A test sets its answers through
// a ScopedAnswers guard (a fixture's member, or a local of the test), which puts the answers
// before it back at its end. A window of these kinds that no answer takes is closed after a
// while and fails the test, so that nothing waits for a user.
#include "answers/ModalAnswers.h"
