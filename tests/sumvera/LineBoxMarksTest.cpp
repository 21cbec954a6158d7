// Every registered window, placed on a 1366x768 screen as the main window places it, shows
// a text of stacked Thai marks whole in each of its line boxes: read from the ink of each
// box grabbed offscreen against the same text in a box tall enough (support/LineBoxInk.h).
// That the windows stay inside the screen with their boxes so high is WindowScreenFitTest's.
#include "session/MenuRegistry.h"
#include "sumvera/AppWindows.h"
#include "support/CompanyDbFixture.h"
#include "support/LineBoxInk.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QSize kRoom(1366, 768 - 24 - 25 - 26);

bool opensModal(const QString& window) {
    for (const MenuItem& m : allMenuItems())
        if (m.how == MenuHow::Modal && m.window.compare(window, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

class LineBoxMarksTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        registerAppWindows();
        openCompany();
    }
};

TEST_P(LineBoxMarksTest, EveryWindowsLineBoxesShowTheMarksWhole) {
    int windows = 0;
    int boxes = 0;
    QStringList faults;
    for (const QString& name : registeredWindows()) {
        const WindowFactory factory = windowFactory(name);
        std::unique_ptr<QWidget> w(factory ? factory() : nullptr);
        if (!w) continue;
        ++windows;
        QMdiArea area;
        QMdiSubWindow* sub = nullptr;
        if (qobject_cast<QDialog*>(w.get()) || opensModal(name)) {
            w->show();
        } else {
            area.resize(kRoom);
            area.show();
            sub = area.addSubWindow(w.get());
            sub->show();
            if (w->property("mdiPlacement").toString() == QLatin1String("fit")) sub->resize(area.viewport()->size());
        }
        QApplication::processEvents();
        for (const QString& cut : lineboxink::cutBoxes(*w, &boxes)) faults << name + QStringLiteral(" ") + cut;
        if (sub) {
            sub->setWidget(nullptr);
            delete sub;
        }
        w->hide();
    }
    EXPECT_GT(windows, 150);
    EXPECT_GT(boxes, 1000);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " of " << boxes << " boxes in " << windows
                                  << " windows cut the marks:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(LineBoxMarksTest);
