// Where a result list's page proposes its file: beside a build's program, and for an installed
// program (whose folder is the administrator's) in the folder the account exported to last, or
// its home; a file the account cannot write is told in Thai with the reason, nothing written.
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "widgets/LedgerRunWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The proposed path depends on state outside the page: the HOME variable, the program folder and
// the remembered ExportList setting. The fixture points HOME at a temporary folder, clears the
// setting before and after, and resets the program folder, so no test sees another's choice.
class ListExportPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        ASSERT_TRUE(root.isValid() && home.isValid());
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        DeleteSetting(kAppTitle, QStringLiteral("ExportList"));
        // Message boxes are answered OK at once and their texts kept in the order they came, which
        // lets a test compare the whole list.
        m_answers.msgBox([this](const QString& prompt, MsgStyle, const QString&) {
            prompts << prompt;
            return MsgAnswer::Ok;
        });
    }
    void TearDown() override {
        qputenv("HOME", m_oldHome);
        setProgramFolder(QString());
        DeleteSetting(kAppTitle, QStringLiteral("ExportList"));
    }
    // Makes a new page on each call, because the proposal to be checked is the one a freshly
    // opened page shows, worked out from the settings of that moment.
    std::unique_ptr<ListExportPage> page() {
        return std::make_unique<ListExportPage>(QStringList{QStringLiteral("เลขที่")}, QVector<double>{1500},
                                                QStringLiteral("pass.txt"), QStringLiteral("รายการ ผ่านรายการ"));
    }
    // The usr/lib path below the temporary root is what makes the program count as installed; the
    // bare root used in the first test counts as a build.
    QString installedProgram() {
        const QString program = root.path() + QStringLiteral("/usr/lib/sumvera");
        QDir().mkpath(program);
        setProgramFolder(program);
        return program;
    }

    QTemporaryDir root;
    QTemporaryDir home;
    QStringList prompts;
    QByteArray m_oldHome;
    ScopedAnswers m_answers;
};

TEST_F(ListExportPageTest, ABuildProposesItsProgramFolder) {
    setProgramFolder(root.path());
    EXPECT_EQ(page()->txtDataPath->text(), root.path() + QStringLiteral("/pass.txt"));
}

TEST_F(ListExportPageTest, AnInstalledProgramProposesTheFolderExportedToLastOrTheHome) {
    const QString program = installedProgram();
    auto first = page();
    EXPECT_EQ(first->txtDataPath->text(), home.path() + QStringLiteral("/pass.txt"));

    QTemporaryDir chosen;
    first->txtDataPath->setText(chosen.path() + QStringLiteral("/pass.txt"));
    first->cmdSave->click();
    // Comparing the whole list also proves that a single message was shown.
    ASSERT_EQ(prompts, QStringList{QStringLiteral("ทำการ Export ข้อมูลเรียบร้อย..")});
    EXPECT_TRUE(QFileInfo(chosen.path() + QStringLiteral("/pass.txt")).isFile());
    // The successful save has stored the folder, so a second page starts there instead of in the
    // home.
    EXPECT_EQ(page()->txtDataPath->text(), chosen.path() + QStringLiteral("/pass.txt"));
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("/pass.txt")));

    // That folder gone: the home again.
    const QString gone = chosen.path();
    // Takes the exported file along with the folder, leaving the setting pointing at a place that
    // no longer exists.
    chosen.remove();
    ASSERT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(page()->txtDataPath->text(), home.path() + QStringLiteral("/pass.txt"));
}

TEST_F(ListExportPageTest, AFileThatCannotBeWrittenIsToldInThaiWithTheReason) {
    installedProgram();
    auto p = page();
    const QString path = root.path() + QStringLiteral("/no/such/folder/pass.txt");
    p->txtDataPath->setText(path);
    // Called directly rather than clicked, since a click would lose the returned false.
    EXPECT_FALSE(p->cmdSave_Click());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("เขียนแฟ้ม ") + path + QStringLiteral(" ไม่ได้: ไม่มีโฟลเดอร์ ") +
                                    root.path() + QStringLiteral("/no/such/folder")))
        << prompts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    // Nothing remembered of a folder not exported to.
    EXPECT_EQ(page()->txtDataPath->text(), home.path() + QStringLiteral("/pass.txt"));
}

}  // namespace
