#include "support/LockWaits.h"
#include "support/TestDb.h"
#include "widgets/WindowWriteWait.h"

#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

class WindowWriteWaitTest : public DbTest {};

// The colour on screen at the middle of `w`, as the window system holds it.
QColor middleOnScreen(QWidget* w) {
    const QImage shot = w->screen()->grabWindow(w->winId()).toImage();
    return shot.isNull() ? QColor() : shot.pixelColor(shot.rect().center());
}

// On a real window system the area a question box just closed had covered is the window's
// own again once the write behind it waits, though no event loop runs meanwhile (its expose is
// taken only after the write). The offscreen platform has no such area: there the test runs
// itself again on the X display, if there is one.
TEST_P(WindowWriteWaitTest, TheAreaOfTheClosedQuestionIsOnScreenAgainDuringTheWait) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display to paint on";
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
        ASSERT_TRUE(run.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(run.readAll());
        if (out.contains(QLatin1String("could not connect to display"))) GTEST_SKIP() << "the X display is not there";
        EXPECT_TRUE(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
                    out.contains(QLatin1String("[  PASSED  ] 1 test")))
            << out.toStdString();
        return;
    }

    conn.Execute(QStringLiteral("CREATE TABLE held (k INTEGER PRIMARY KEY, v INTEGER)"));
    conn.Execute(QStringLiteral("INSERT INTO held (k, v) VALUES (1, 0)"));
    conn.setLockTimeout(10000);

    QMainWindow main;
    auto* middle = new QWidget;
    middle->setAutoFillBackground(true);
    QPalette green = middle->palette();
    green.setColor(QPalette::Window, Qt::green);
    middle->setPalette(green);
    main.setCentralWidget(middle);
    main.statusBar();
    QToolBar* tools = main.addToolBar(QStringLiteral("tools"));
    tools->addAction(QStringLiteral("Delete"));
    // Side by side: the engines' runs may share the display at once.
    main.setGeometry(isPg() ? 460 : 20, 40, 400, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(QTest::qWaitFor([&] { return middleOnScreen(&main) == Qt::green; }, 60000));

    QMessageBox question(QMessageBox::Question, QStringLiteral("q"), QStringLiteral("Delete it?"),
                         QMessageBox::Yes | QMessageBox::No, &main);
    question.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));
    ASSERT_TRUE(QTest::qWaitFor([&] { return middleOnScreen(&main) != Qt::green; }, 60000));
    question.hide();

    const qint64 pid = isPg() ? conn.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    HeldUntilRunAgain other(connectionText(), QStringLiteral("UPDATE held SET v = 1 WHERE k = 1"), pid);
    QColor seen;
    {
        WindowWriteWait wait(conn, &main, QStringLiteral("waiting"), tools);
        wait.run([&] {
            Transaction tx(conn);
            conn.Execute(QStringLiteral("UPDATE held SET v = 2 WHERE k = 1"));
            seen = middleOnScreen(&main);
        });
    }
    other.release();
    EXPECT_EQ(seen, QColor(Qt::green));
}

INSTANTIATE_DB_TEST(WindowWriteWaitTest);

}  // namespace
