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

#include <QDialog>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

// Answers every modal window of class W (a dialog of the program's own: a log-in window, a list
// it pops up) that comes up while it lives with `act`, as the user would, which closes it (one it
// leaves open is closed and fails the test). Windows of other classes go to the dialog answer in
// force before it. The test fails at its end where no such window came.
template <class W>
class WindowAnswer {
public:
    explicit WindowAnswer(std::function<void(W&)> act) {
        m_answers.dialog([this, act = std::move(act)](QDialog& d) {
            if (W* own = qobject_cast<W*>(&d)) {
                ++m_answered;
                act(*own);
                return true;
            }
            const DialogAnswer& before = m_answers.before().dialog;
            return before && before(d);
        });
    }
    ~WindowAnswer() {
        if (m_answered == 0) ADD_FAILURE() << "no window " << W::staticMetaObject.className() << " came";
    }
    WindowAnswer(const WindowAnswer&) = delete;
    WindowAnswer& operator=(const WindowAnswer&) = delete;

    // How many windows it answered.
    int answered() const { return m_answered; }

private:
    ScopedAnswers m_answers;
    int m_answered = 0;
};
