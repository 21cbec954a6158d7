// Every registered window on a 1366x768 screen, placed as the main window places it: a
// child fitted to the main window's client area or at its own size inside it, a modal
// window on the screen. Each fits whole with its toolbar: its frame within the room, its
// body shown without a scroll bar and each of its grids seen whole, the last row in sight
// and the scroll bar's end with it.
#include "support/PlacedWindows.h"
#include "widgets/Matrixpad.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The screen (the main window's client area on it: kClientRoom).
const QSize kScreen(1366, 768);

}  // namespace

using WindowScreenFitTest = RegisteredWindowsTest;

TEST_P(WindowScreenFitTest, EveryWindowFitsA1366By768Screen) {
    int placed = 0;
    QStringList faults;
    for (const QString& name : registeredWindows()) {
        const WindowFactory factory = windowFactory(name);
        std::unique_ptr<QWidget> w(factory ? factory() : nullptr);
        if (!w) continue;
        ++placed;
        const auto fault = [&](const QString& what, const QSize& size, const QSize& room) {
            faults << QStringLiteral("%1: %2 %3x%4 in %5x%6")
                          .arg(name, what)
                          .arg(size.width())
                          .arg(size.height())
                          .arg(room.width())
                          .arg(room.height());
        };
        const PlacedWindow shown(*w, name);
        QApplication::processEvents();
        if (QMdiSubWindow* sub = shown.frame()) {
            const QSize room = shown.room();
            if (sub->width() > room.width() || sub->height() > room.height())
                fault(QStringLiteral("frame"), sub->size(), room);
        } else {
            const QSize size = w->frameGeometry().size();
            if (size.width() > kScreen.width() || size.height() > kScreen.height())
                fault(QStringLiteral("window"), size, kScreen);
        }
        for (QScrollArea* scroll : w->findChildren<QScrollArea*>(QStringLiteral("fraBodyScroll")))
            if (scroll->verticalScrollBar()->isVisible() || scroll->horizontalScrollBar()->isVisible())
                fault(QStringLiteral("body scrolls"), scroll->widget()->minimumSizeHint(), scroll->viewport()->size());
        // A grid's table taller or wider than the grid is cut by it: its last rows and the
        // end of its scroll bar lie under what follows, and typing down to them shows nothing.
        for (Matrixpad* pad : w->findChildren<Matrixpad*>()) {
            const QTableWidget* t = pad->table();
            if (t && pad->isVisible() && (t->height() > pad->height() || t->width() > pad->width()))
                fault(QStringLiteral("grid %1 cut to").arg(pad->objectName()), t->size(), pad->size());
        }
    }
    EXPECT_GT(placed, 150);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(WindowScreenFitTest);
