// The Varnok Ledger import window through its real widgets: the question with rows now and
// in the file, the run, its end message with rows per table, and the faults it mends.
#include "session/MenuRegistry.h"
#include "support/AccessFixtures.h"
#include "tools/ToolsFixture.h"
#include "tools/frm_tmp_importvk.h"
#include "widgets/LedgerRunWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The window comes from the registered factory and is driven through its own widgets. One seeded
// unit row tells the outcomes apart: a count of 1 means that nothing was changed, the file's count
// that the run was committed.
class ImportVarnokWindowTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        // A fatal failure or a skip in the base only returns from the base's SetUp, so it has to
        // be looked for here before the window and the connection are used.
        if (HasFatalFailure() || IsSkipped()) return;
        const WindowFactory make = windowFactory(QStringLiteral("frm_tmp_importvk"));
        ASSERT_TRUE(make);
        // qobject_cast gives null when the factory makes another class, and the next line then
        // ends the test before w is used.
        w.reset(qobject_cast<frm_tmp_importvk*>(make()));
        ASSERT_TRUE(w);
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('OLD', 'เดิม')"));
    }
    void TearDown() override {
        w.reset();
        ToolsTest::TearDown();
    }
    // Ticks only the kinds given.
    void tick(std::initializer_list<int> kinds) {
        // The window opens with each box ticked, so the boxes are cleared before the wanted ones
        // are set.
        for (QCheckBox* c : w->chkData) c->setChecked(false);
        for (int k : kinds) w->chkData[k]->setChecked(true);
    }
    qint64 rows(const QString& table) { return count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)); }

    std::unique_ptr<frm_tmp_importvk> w;
};

TEST_P(ImportVarnokWindowTest, AsksWithRowsNowAndInTheFileThenTellsRowsPerTableAfterTheCommit) {
    ACCESS_FIXTURE_OR_SKIP(path, "varnok-small.mdb");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("IMPORT DATA (Varnok Ledger)"));
    ASSERT_EQ(w->chkData.size(), 9);
    for (QCheckBox* c : w->chkData) EXPECT_TRUE(c->isChecked());
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtBranch")), nullptr);  // no branch is written

    w->txtDataPath->setText(path);
    // Kind 4 is the units and 7 the banks, as the two prompt lines checked below show.
    tick({4, 7});
    // Answered No: nothing changes.
    msgAnswer = MsgAnswer::No;
    w->cmdStart->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("ข้อมูลหน่วยนับ : มีอยู่ 1 รายการ, ในไฟล์ 7 รายการ")))
        << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("ข้อมูลธนาคาร : มีอยู่ 0 รายการ, ในไฟล์ 6 รายการ")));
    EXPECT_EQ(rows(QStringLiteral("tb_ic_unit")), 1);

    msgAnswer = MsgAnswer::Yes;
    // Prompts pile up from click to click; emptied here, index 0 is the question again and index 1
    // the end message.
    prompts.clear();
    w->cmdStart->click();
    ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("สิ้นสุดการโอนข้อมูล..")));
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("ข้อมูลหน่วยนับ : โอน 7 รายการ")));
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("ข้อมูลธนาคาร : โอน 6 รายการ")));
    EXPECT_TRUE(errors.isEmpty());
    // Seven, not 1 + 7 = 8: the file's rows take the place of the seeded one.
    EXPECT_EQ(rows(QStringLiteral("tb_ic_unit")), 7);
    EXPECT_EQ(rows(QStringLiteral("tb_sys_bank")), 6);
    EXPECT_EQ(rows(QStringLiteral("tb_ap_person")), 0);  // not ticked
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_TRUE(w->strip->isHidden());
}

TEST_P(ImportVarnokWindowTest, AFailureIsReportedWithItsRowAndNoEndMessage) {
    ACCESS_FIXTURE_OR_SKIP(path, "varnok-overlong.mdb");
    w->txtDataPath->setText(path);
    // The units are ticked beside the faulty creditors, so their count of 1 below shows that a
    // failure in one kind keeps nothing of the other.
    tick({4, 5});
    msgAnswer = MsgAnswer::Yes;
    w->cmdStart->click();
    ASSERT_EQ(errors, QStringList{QStringLiteral("mCheckString")});
    EXPECT_TRUE(errorTexts[0].contains(QStringLiteral("ข้อมูลเจ้าหนี้ แถวที่ 7 คอลัมน์ code"))) << errorTexts[0].toStdString();
    ASSERT_EQ(prompts.size(), 1);  // the question only
    EXPECT_EQ(rows(QStringLiteral("tb_ic_unit")), 1);
    EXPECT_EQ(rows(QStringLiteral("tb_ap_person")), 0);

    // A path that names no file: reported, nothing asked.
    prompts.clear();
    // The comparison below is with the whole list, so the first failure's entry must go.
    errors.clear();
    w->txtDataPath->setText(tempPath() + QStringLiteral("/none.mdb"));
    w->cmdStart->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("mCheckString")});
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_P(ImportVarnokWindowTest, TheStripsCancelButtonStopsTheRunAndNothingChanges) {
    ACCESS_FIXTURE_OR_SKIP(path, "varnok-10k.mdb");
    w->txtDataPath->setText(path);
    msgAnswer = MsgAnswer::Yes;
    // The button is pressed as soon as the run shows it.
    QTimer press;
    // click() on cmdStart comes back only after the run, so the press has to come from a timer
    // fired while the run handles events. isHidden is asked because isVisible would be false for a
    // child of a window never shown.
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (!w->strip->cmdCancel->isHidden() && w->strip->cmdCancel->isEnabled()) w->strip->cmdCancel->click();
    });
    press.start(0);
    w->cmdStart->click();
    press.stop();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1], runCancelledText());
    EXPECT_TRUE(errors.isEmpty());
    // The seeded row is still there although each kind was ticked.
    EXPECT_EQ(rows(QStringLiteral("tb_ic_unit")), 1);
    EXPECT_EQ(rows(QStringLiteral("tb_ar_person")), 0);
    EXPECT_TRUE(w->strip->cmdCancel->isHidden());
}

TEST_P(ImportVarnokWindowTest, ACancelledFileChoiceKeepsThePath) {
    w->txtDataPath->setText(QStringLiteral("/data/typed.mdb"));
    // The replaced chooser answers without a dialog; an empty path stands for a cancelled choice.
    w->chooseFile = [](QWidget*, const QString&) { return QString(); };
    w->cmdBrown->click();
    EXPECT_EQ(w->txtDataPath->text(), QStringLiteral("/data/typed.mdb"));
    w->chooseFile = [](QWidget*, const QString&) { return QStringLiteral("/data/chosen.mdb"); };
    w->cmdBrown->click();
    EXPECT_EQ(w->txtDataPath->text(), QStringLiteral("/data/chosen.mdb"));
    // Cancelling after a choice keeps the chosen path and does not go back to the typed one.
    w->chooseFile = [](QWidget*, const QString&) { return QString(); };
    w->cmdBrown->click();
    EXPECT_EQ(w->txtDataPath->text(), QStringLiteral("/data/chosen.mdb"));
}

}  // namespace

INSTANTIATE_DB_TEST(ImportVarnokWindowTest);
