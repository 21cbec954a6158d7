/*
 * Checks how a computer name becomes a name usable in SQL, and how windows are placed over the
 * main window, inside an MDI area or on the screen. The placement tests share one piece of state,
 * the main window registered with setMdimain, which has to be set before a call that depends on
 * it. Expected positions are worked out here from the sizes and the DPI, with halves rounded to
 * the even neighbour.
 */
#include "core/mForm.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(ComputerName, SqlNameIsSanitised) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Each character other than an ASCII letter, a digit or an underscore becomes one underscore,
    // an empty name becomes PC, and the result is cut at 30 characters: the last name has 36 and
    // loses its final six.
    const Case cases[] = {
        {"ACCOUNT01", "ACCOUNT01"},
        {"SALES-PC01", "SALES_PC01"},
        {"my_pc_9", "my_pc_9"},
        {"host.example.com", "host_example_com"},
        {"a b", "a_b"},
        {"เครื่อง1", "_______1"},           // seven Thai characters
        {"pc\xF0\x9F\x98\x80x", "pc_x"},  // one character outside the BMP, one '_'
        {"", "PC"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getComputernameSql(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
}

TEST(ComputerName, FifteenCharactersStayWholeInTheScratchViewName) {
    const QString name = QStringLiteral("WORKSTATION-015");
    ASSERT_EQ(name.size(), 15);
    // The hyphen is replaced one for one, so the length stays 15, well below the cut.
    const QString safe = getComputernameSql(name);
    EXPECT_EQ(safe.size(), 15);
    EXPECT_EQ(QStringLiteral("[v_") + safe + QStringLiteral("_glworksheet]"),
              QStringLiteral("[v_WORKSTATION_015_glworksheet]"));
}

TEST(ComputerName, ThisWorkstationGivesAUsableSqlName) {
    // The name differs from machine to machine, so only its form can be checked: 1 to 30 permitted
    // characters.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_]{1,30}$"));
    EXPECT_TRUE(safe.match(getComputernameSql()).hasMatch()) << getComputernameSql().toStdString();
    EXPECT_LE(uf_get_computername().size(), 63);
}

class PlacementTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The platform plugin is chosen while QApplication is constructed, so this must come
        // first. A platform already set in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // must outlast this function.
        static int argc = 1;
        static char arg0[] = "mFormTest";
        static char* argv[] = {arg0, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    // The tests register windows that live on their own stack; without this the next test would
    // start with a pointer to a destroyed one.
    void TearDown() override { setMdimain(nullptr); }

    // 500 twips in pixels at the widget's vertical DPI, halves to even.
    static int offset500(const QWidget& w) {
        // An inch has 1440 twips: at 96 DPI this gives 33.33, rounded to 33.
        const double px = 500.0 * w.logicalDpiY() / 1440.0;
        // Halving, rounding and doubling lands a tie on the even number: 12.5 (at 36 DPI) gives
        // 6.25, 6 and then 12, where std::round alone would give 13.
        if (std::fabs(px - std::trunc(px)) == 0.5) return int(2.0 * std::round(px / 2.0));
        return int(std::round(px));
    }
};

TEST_F(PlacementTest, CentreOverMainWindowStandsAboveCentreHalvesToEven) {
    struct Case {
        QSize mdi;
        QSize form;
        int left;
        // Relative to the main window's top; INT_MIN marks the case where the form is held at the
        // top of the screen instead.
        int topBeforeOffset;
    };
    const Case cases[] = {
        {{800, 600}, {300, 200}, 250, 200},
        {{800, 600}, {300, 900}, 250, INT_MIN},  // taller than the screen: at the screen's top
        {{801, 601}, {300, 300}, 250, 150},      // 250.5, 150.5 go down to even
        {{803, 603}, {300, 300}, 252, 152},      // 251.5, 151.5 go up to even
    };
    for (const Case& c : cases) {
        QWidget mdi;
        mdi.setGeometry(QRect(QPoint(100, 50), c.mdi));
        QWidget form;
        form.resize(c.form);
        setMdimain(&mdi);
        us_center_form_mdi(&form);
        // For 600 and 200 the top is 50 + 200 - 33 = 217 at 96 DPI. A form 900 high would come to
        // 50 - 150 - 33 = -133, above the screen, so it is held at the top. The centre and the
        // offset are rounded separately.
        const int top = c.topBeforeOffset == INT_MIN ? form.screen()->availableGeometry().top()
                                                     : 50 + c.topBeforeOffset - offset500(form);
        EXPECT_EQ(form.pos(), QPoint(100 + c.left, top))
            << c.mdi.width() << "x" << c.mdi.height() << " form " << c.form.width() << "x" << c.form.height();
    }
}

TEST_F(PlacementTest, CentreInsideMdiAreaMovesTheSubWindow) {
    QMainWindow mdi;
    mdi.setGeometry(100, 50, 800, 600);
    auto* area = new QMdiArea;
    mdi.setCentralWidget(area);
    auto* form = new QWidget;
    // The area wraps the form in a sub-window and returns it. The call below is given the inner
    // form, yet it is the sub-window that must move. Both belong to the area, so nothing is
    // deleted here.
    QMdiSubWindow* sub = area->addSubWindow(form);
    sub->resize(300, 900);
    setMdimain(&mdi);
    // The numbers follow from the main window's 800 by 600: (800 - 300) / 2 = 250 across, and (600
    // - 900) / 2 = -150 down, held at 0.
    us_center_form_mdi(form);
    // child coordinates: relative to the area, the main window's position not added;
    // a child taller than the area keeps its title bar at the area's top
    EXPECT_EQ(sub->pos(), QPoint(250, 0));
    sub->resize(300, 200);
    us_center_form_mdi(form);
    EXPECT_EQ(sub->pos(), QPoint(250, 200 - offset500(*form)));
}

TEST_F(PlacementTest, WithoutMainWindowNothingMoves) {
    QWidget form;
    form.setGeometry(10, 20, 100, 100);
    us_center_form_mdi(&form);
    uf_fit_form_to_mdi(&form);
    EXPECT_EQ(form.geometry(), QRect(10, 20, 100, 100));
    // A null form must be accepted; getting through these three calls is the whole check.
    us_center_form_mdi(nullptr);
    us_center_form_screen(nullptr);
    uf_fit_form_to_mdi(nullptr);
}

TEST_F(PlacementTest, CentreOnScreen) {
    QWidget form;
    form.resize(301, 200);
    us_center_form_screen(&form);
    // Centring is measured on the whole screen, without the upward offset used over the main
    // window.
    const QRect screen = form.screen()->geometry();
    const double left = (screen.width() - 301) / 2.0;
    const double top = (screen.height() - 200) / 2.0;
    // The odd width of 301 yields a half on a screen of even width: at 800 pixels, 249.5 goes to
    // 250.
    auto even = [](double x) {
        return std::fabs(x - std::trunc(x)) == 0.5 ? int(2.0 * std::round(x / 2.0)) : int(std::round(x));
    };
    EXPECT_EQ(form.pos(), screen.topLeft() + QPoint(even(left), even(top)));
}

// A window centred in its constructor, before its layout has sized it, is centred
// again on its final size when shown, and never stands off the screen.
TEST_F(PlacementTest, CentreOnScreenWaitsForTheLayoutAndKeepsTheWindowOnTheScreen) {
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        int rows;
        QSize size;  // given before the centring; empty: the layout decides at show
    } cases[] = {
        {"a small window", 2, {}},
        {"a window about as tall as the screen", screen.height() / 40, {}},
        {"a window made larger than the screen", 2, screen.size() + QSize(300, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog window;
        auto* box = new QVBoxLayout(&window);
        for (int i = 0; i < c.rows; ++i) {
            auto* row = new QPushButton(QStringLiteral("row %1").arg(i), &window);
            // The width grows with the rows too: 2 rows ask for 240 pixels, 20 rows for 600.
            row->setMinimumSize(200 + 20 * c.rows, 30);
            box->addWidget(row);
        }
        // A default QSize is invalid and counts as empty, so the first two windows have no size of
        // their own when they are centred.
        if (!c.size.isEmpty()) window.resize(c.size);
        us_center_form_screen(&window);
        window.show();
        // The frame is checked, not just the contents, so the title bar must be on the screen as
        // well. The window made larger than the screen can pass only by being shrunk.
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(screen.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        if (frame.height() < screen.height()) {
            // QRect::center works in whole pixels, so the two centres may differ by one.
            EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
            EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
        }
    }
}

TEST_F(PlacementTest, FitMaximisesMainWindowAndFillsItsClientArea) {
    QMainWindow mdi;
    auto* client = new QWidget;
    mdi.setCentralWidget(client);
    mdi.setGeometry(40, 30, 500, 400);
    // Shown in its normal state first, so the maximised state checked below comes from the fit
    // itself.
    mdi.show();
    QWidget form;
    form.setGeometry(5, 5, 50, 50);
    setMdimain(&mdi);

    uf_fit_form_to_mdi(&form);
    EXPECT_TRUE(mdi.windowState() & Qt::WindowMaximized);
    // The client area is measured after the call, so the expected size follows the maximised
    // window rather than the 500 by 400 set above.
    EXPECT_EQ(form.size(), client->size());
    // The form has no parent, so its position is in global coordinates and the client's corner
    // must be mapped to them.
    EXPECT_EQ(form.pos(), client->mapToGlobal(QPoint(0, 0)));
}

}  // namespace
