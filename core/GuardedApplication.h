#pragma once
// The application object of both programs: an exception that leaves an event handler is
// reported through the error window and the event is dropped, so the program and every
// window with its typed data stay. Its windows are drawn in the face of core/ThaiFace.h and the
// style of core/ThaiLineBoxes.h.
#include <QApplication>

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The name the error window shows for a failure in an event of `receiver`: the object
    // name of its window, else of the receiver, else the receiver's class.
    static QString reporterName(const QObject* receiver);
};
