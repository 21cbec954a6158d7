#pragma once
// A watch over an application's modal windows for the programs that answer them in the
// user's place (the tests and the benchmarks): each modal window, once it is up, is handed
// to the answer; when the answer took it, the window the user was in is active again.
//
// "Up" is after the steps the window posted as it showed (the search window's activation)
// and before its first paint and any work it does in idle time: the window is handed over
// in a posted event of low priority, posted as it shows, which the event loop delivers
// after the events of normal priority posted before it and before any timer. The file
// chooser, whose first steps take turns of their own, is handed over two turns later.
#include <QObject>

#include <functional>

class QWidget;

class ModalWatch : public QObject {
public:
    // True: the answer took the window (and has closed it).
    using Answer = std::function<bool(QWidget&)>;

    // Watches the application from now on, for as long as it lives.
    static void watch(Answer answer);

    // Closes a window without an answer.
    static void close(QWidget& w);

    bool eventFilter(QObject* o, QEvent* e) override;

protected:
    bool event(QEvent* e) override;

private:
    ModalWatch(Answer answer, QObject* parent);
    Answer m_answer;
};
