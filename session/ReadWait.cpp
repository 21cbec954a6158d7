#include "session/ReadWait.h"

#include <QApplication>
#include <QBackingStore>
#include <QMainWindow>
#include <QStatusBar>
#include <QWindow>

#include <utility>

ReadWait::ReadWait(Connection& conn)
    : m_watch(
          conn,
          [this] {
              show();
              return true;
          },
          Connection::Reach::InWaits, [this] { hide(); }) {}

ReadWait::~ReadWait() { hide(); }

void ReadWait::hide() {
    if (!std::exchange(m_shown, false)) return;
    if (m_bar) m_bar->clearMessage();
    QApplication::restoreOverrideCursor();
}

QString ReadWait::text() { return QStringLiteral("กำลังรอเครื่องอื่นบันทึกข้อมูลให้เสร็จ โปรดรอสักครู่.."); }

void ReadWait::show() {
    if (m_shown) return;
    m_shown = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(top);
        if (!main || !main->isVisible()) continue;
        m_bar = main->statusBar();
        m_bar->showMessage(text());
        // The whole window, not the bar alone: what a menu closed just before had covered
        // waits for the window system's expose, which no event loop takes meanwhile.
        main->repaint();
        if (QBackingStore* store = main->backingStore(); store && main->windowHandle())
            store->flush(QRegion(main->rect()), main->windowHandle());
        break;
    }
}
