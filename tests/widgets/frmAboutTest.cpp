/*
 * Builds the About window on chosen program information, reads its labels and tabs, and drives it
 * by key events and a button click. The fixture saves the global record behind gobjProgramInfo()
 * before each test and puts it back afterwards, so a test may overwrite it. The record is set
 * before the window is constructed, and the labels are read without showing the window.
 */
#include "core/MsgBox.h"
#include "schema/SchemaRegistry.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "widgets/frmAbout.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class AboutTest : public ::testing::Test {
protected:
    // Qt cannot build a widget without an application object, so this comes before the first test.
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override { m_saved = gobjProgramInfo(); }
    void TearDown() override { gobjProgramInfo() = m_saved; }

private:
    ProgramVersionInfo m_saved;
};

TEST_F(AboutTest, ShowsTitleVersionAndDescription) {
    struct Case {
        ProgramVersionInfo info;
        const char* version;
        const char* description;
    };
    // The first description equals the title and shows as a dash; the second differs and shows as
    // it is. Version parts are joined without padding: 1, 12, 103 gives 1.12.103.
    const Case cases[] = {
        {{QStringLiteral("Norvel Sumvera"), 4, 0, 5, QStringLiteral("Norvel Sumvera")}, "4.0.5", "-"},
        {{QStringLiteral("Norvel Storvane"), 1, 12, 103, QStringLiteral("Database manager")},
         "1.12.103",
         "Database manager"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        gobjProgramInfo() = c.info;
        frmAbout about;
        EXPECT_EQ(about.windowTitle(), QStringLiteral("ABOUT ") + c.info.Title);
        EXPECT_EQ(about.lblTitle->text(), c.info.Title);
        EXPECT_EQ(about.lblVersion->text(), QString::fromLatin1(c.version));
        EXPECT_EQ(about.lblDescription->text(), QString::fromLatin1(c.description));
        EXPECT_EQ(about.SSTab1->count(), 2);
        EXPECT_EQ(about.SSTab1->currentIndex(), 0);
        EXPECT_EQ(about.SSTab1->tabText(0), QStringLiteral("ทั่วไป"));
        EXPECT_EQ(about.SSTab1->tabText(1), QStringLiteral("ติดต่อเรา"));
    }
}

// Left alone, the About window shows this release: the company structure it brings and its
// revision (the number the package carries too).
TEST_F(AboutTest, ShowsThisReleaseNamedByTheStructureItBrings) {
    frmAbout about;
    const QString shown = about.lblVersion->text();
    EXPECT_TRUE(shown.startsWith(schema::kStructureVersion + u'.')) << shown.toStdString();
    EXPECT_EQ(shown.count(u'.'), 2) << shown.toStdString();
}

TEST_F(AboutTest, EnterAndEscBothClose) {
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        frmAbout about;
        about.show();
        ASSERT_TRUE(about.isVisible());
        // Sent straight to the window and handled before sendEvent returns, so neither focus nor
        // an event loop is needed before the visibility check.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&about, &press);
        EXPECT_FALSE(about.isVisible()) << key;
    }
}

TEST_F(AboutTest, SystemInformationIsShownUnderTheProgramTitle) {
    ScopedAnswers answering;
    gobjProgramInfo().Title = QStringLiteral("Norvel Sumvera");
    QString prompt;
    QString boxTitle;
    // Answers in place of the user, and keeps the text and title for the checks after the click.
    answering.msgBox([&](const QString& p, MsgStyle, const QString& t) {
        prompt = p;
        boxTitle = t;
        return MsgAnswer::Ok;
    });
    frmAbout about;
    about.cmdSysInfo->click();
    EXPECT_EQ(boxTitle, QStringLiteral("Norvel Sumvera"));
    const QString expected = systemInformationText();
    EXPECT_EQ(prompt, expected.isEmpty() ? QStringLiteral("System Information Is Unavailable At This Time") : expected);
    // The Qt entry is required only when there is information to show; the fallback sentence has
    // none.
    EXPECT_TRUE(prompt.contains(QStringLiteral("Qt: ")) || expected.isEmpty());
}

}  // namespace
