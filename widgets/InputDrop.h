#pragma once
// Input that reached a window while a click was being handled (a second press of the save
// button, keys typed during a save) is never carried out after it: when the guard of the
// handling ends, the input queued for the window is delivered and dropped on its way in.
#include <QObject>
#include <QPointer>

class QWidget;

class InputDrop {
public:
    explicit InputDrop(QWidget* w) : m_w(w) {}
    ~InputDrop() { dropQueued(m_w, Paints::Later); }
    InputDrop(const InputDrop&) = delete;
    InputDrop& operator=(const InputDrop&) = delete;

    // Whether the paints waiting with the input are made now or left to the message loop
    // (the handler then paints nothing itself).
    enum class Paints { Now, Later };
    // Delivers what is queued now, the input for w's window dropped.
    static void dropQueued(QWidget* w, Paints paints = Paints::Now);

private:
    QPointer<QWidget> m_w;
};
