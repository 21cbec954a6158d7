// Every registered window, placed on a 1366x768 screen as the main window places it, shows
// a text of stacked Thai marks whole in each of its line boxes: read from the ink of each
// box grabbed offscreen against the same text in a box tall enough (support/LineBoxInk.h).
// That the windows stay inside the screen with their boxes so high is WindowScreenFitTest's.
#include "support/LineBoxInk.h"
#include "support/PlacedWindows.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

using LineBoxMarksTest = RegisteredWindowsTest;

TEST_P(LineBoxMarksTest, EveryWindowsLineBoxesShowTheMarksWhole) {
    int windows = 0;
    int boxes = 0;
    QStringList faults;
    for (const QString& name : registeredWindows()) {
        const WindowFactory factory = windowFactory(name);
        std::unique_ptr<QWidget> w(factory ? factory() : nullptr);
        if (!w) continue;
        ++windows;
        const PlacedWindow placed(*w, name);
        QApplication::processEvents();
        for (const QString& cut : lineboxink::cutBoxes(*w, &boxes)) faults << name + QStringLiteral(" ") + cut;
    }
    EXPECT_GT(windows, 150);
    EXPECT_GT(boxes, 1000);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " of " << boxes << " boxes in " << windows
                                  << " windows cut the marks:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(LineBoxMarksTest);
