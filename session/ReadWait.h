#pragma once
// Reads a window makes at a user's click or as it opens, which may wait on another
// workstation's write (SQLite's writer holding the file, a table held whole on the server):
// once a read has waited a moment (Connection::Reach::InWaits), the hourglass and the wait's
// word in the main window's status bar, the whole main window put on screen again at once
// (no event loop runs during the wait: a menu just closed would stay painted open), until
// that read is done. A read that does not wait shows nothing.
#include "db/Connection.h"

#include <QPointer>

class QStatusBar;

class ReadWait {
public:
    explicit ReadWait(Connection& conn);
    ~ReadWait();
    ReadWait(const ReadWait&) = delete;
    ReadWait& operator=(const ReadWait&) = delete;

    // The word shown.
    static QString text();

private:
    void show();
    void hide();

    Connection::Watch m_watch;
    QPointer<QStatusBar> m_bar;
    bool m_shown = false;
};
