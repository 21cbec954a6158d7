#include "widgets/WindowWriteWait.h"

#include "widgets/InputDrop.h"

#include <QApplication>
#include <QBackingStore>
#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>
#include <QWindow>

WindowWriteWait::WindowWriteWait(Connection& conn, QWidget* window, QString text, QWidget* off, bool answered)
    : m_conn(conn), m_window(window), m_off(off ? off : window), m_text(std::move(text)) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The question answered just before goes from the window at once, whether or not the
    // write waits.
    if (answered) paint();
    m_conn.setLockWaitNotice([this] { show(); });
}

WindowWriteWait::~WindowWriteWait() {
    m_conn.setLockWaitNotice({});
    if (m_shown) {
        InputDrop::dropQueued(m_window);
        if (m_bar) m_bar->clearMessage();
        if (m_off && m_disabled) m_off->setEnabled(true);
    }
    QApplication::restoreOverrideCursor();
}

void WindowWriteWait::show() {
    m_shown = true;
    if (!m_window) return;
    if (m_off && m_off->isEnabled()) {
        m_off->setEnabled(false);
        m_disabled = true;
    }
    if (auto* main = qobject_cast<QMainWindow*>(m_window->window())) {
        m_bar = main->statusBar();
        m_bar->showMessage(m_text);
    }
    paint();
}

void WindowWriteWait::paint() {
    if (!m_window) return;
    QWidget* top = m_window->window();
    top->repaint();
    // The repaint puts on screen only what it drew; what a window closed just before had
    // covered waits for the window system's expose, which no event loop takes meanwhile.
    if (QBackingStore* store = top->backingStore(); store && top->windowHandle())
        store->flush(QRegion(top->rect()), top->windowHandle());
}
