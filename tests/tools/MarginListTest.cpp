// The report-list generator: a folder's layout files as margin.ini lines through the window,
// the section line naming the highlighted folder, and a folder that cannot be read.
#include "core/MsgBox.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "tools/frm_tmp_Genconfig_Rpt.h"
#include "upkeep/clearing/MarginLines.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class MarginListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        m_answers.msgBox([this](const QString& prompt, MsgStyle, const QString&) {
            prompts << prompt;
            return MsgAnswer::Ok;
        });
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"b_sales.dsr", "A_STOCK.DSR", "c.dsr", "notes.txt"})
            touch(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("empty")));
    }

    QTemporaryDir dir;
    QStringList prompts;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

TEST_F(MarginListTest, ThreeLayoutFilesGiveFourLines) {
    EXPECT_EQ(marginLines(QStringLiteral("/r"), {QStringLiteral("a.dsr")}), QStringLiteral("[/r]\r\na.dsr=0,0\r\n"));
    frm_tmp_Genconfig_Rpt w;
    EXPECT_GT(w.Drive1->count(), 0);
    w.openDirectory(dir.path());
    w.cmdGenerate->click();
    const QString path = QDir(dir.path()).absolutePath();
    EXPECT_EQ(w.txtScript->toPlainText(),
              QStringLiteral("[%1]\nA_STOCK.DSR=0,0\nb_sales.dsr=0,0\nc.dsr=0,0\n").arg(path));
    // The folder highlighted names the section; the files stay those of the open folder.
    w.Dir1->setCurrentIndex(
        static_cast<QFileSystemModel*>(w.Dir1->model())->index(dir.filePath(QStringLiteral("empty"))));
    w.cmdGenerate->click();
    EXPECT_TRUE(w.txtScript->toPlainText().startsWith(QStringLiteral("[%1/empty]\nA_STOCK.DSR").arg(path)));
    // A folder without layouts gives the section line alone.
    w.openDirectory(dir.filePath(QStringLiteral("empty")));
    w.cmdGenerate->click();
    EXPECT_EQ(w.txtScript->toPlainText(), QStringLiteral("[%1/empty]\n").arg(path));
    EXPECT_TRUE(prompts.isEmpty());
    // Close ends the dialog itself, shown modally or not.
    w.show();
    w.cmdClose->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

TEST_F(MarginListTest, AFolderThatCannotBeReadSaysSoAndKeepsTheList) {
    frm_tmp_Genconfig_Rpt w;
    w.openDirectory(dir.path());
    w.openDirectory(dir.filePath(QStringLiteral("gone")));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("ไม่สามารถอ่านโฟลเดอร์ %1 ได้..").arg(dir.filePath(QStringLiteral("gone"))));
    EXPECT_EQ(w.File1->count(), 3);
    EXPECT_EQ(w.openFolder(), QDir(dir.path()).absolutePath());
    EXPECT_THROW(layoutFiles(dir.filePath(QStringLiteral("notes.txt"))), std::exception);
}

}  // namespace
