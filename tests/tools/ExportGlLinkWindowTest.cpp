// The export window through its real widgets, on a SQLite ODBC group holding the small
// fixture's rows and on Access groups: the opening state, the question, a date box that is no
// date, the run and its counts, and an Access group refused before anything is opened.
#include "control/Inkfield.h"
#include "db/OutsideSource.h"
#include "session/MenuRegistry.h"
#include "support/OutsideLedgers.h"
#include "tools/ToolsFixture.h"
#include "tools/frm_Sys_Transfer2_PlmGL.h"
#include "upkeep/copying/GlLinkExport.h"
#include "widgets/DateBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ExportGlLinkWindowTest : public ToolsTest {
protected:
    void TearDown() override {
        w.reset();
        ledger.reset();
        ToolsTest::TearDown();
    }
    bool openOn(OutsideKind kind) {
        w.reset();
        ledger.reset();
        ledger = std::make_unique<OutsideLedger>(kind);
        if (!ledger->skipped().isEmpty()) return false;
        if (kind != OutsideKind::Access) {
            QString error;
            EXPECT_TRUE(loadAccessFixture(*ledger, QStringLiteral("outside-ledger-small.mdb"), &error))
                << error.toStdString();
        }
        const WindowFactory make = windowFactory(QStringLiteral("frm_Sys_Transfer2_PlmGL"));
        EXPECT_TRUE(make);
        w.reset(qobject_cast<frm_Sys_Transfer2_PlmGL*>(make()));
        return w != nullptr;
    }
    // The outside gl_trans numbers, sorted.
    QStringList outsideVouchers() {
        outside::Target target;
        EXPECT_TRUE(outside::targetOf(ledger->connectionText(), target));
        outside::Source src;
        QString error;
        EXPECT_TRUE(src.open(target, &error)) << error.toStdString();
        QStringList out;
        auto r = src.read(QStringLiteral("gl_trans"), {QStringLiteral("docno")});
        while (r->next()) out << r->value(0).toString().trimmed();
        out.sort();
        return out;
    }
    void stage(const char* docno, const QDate& date) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
                                    "totalbalance, post_yn, recdate, commitpost, docno_ref, app_rec, doctype) VALUES "
                                    "('00', ?, 'SV', ?, 'sale', 100, 0, ?, 0, ?, 'SAL', 'SC')"),
                     {date, QLatin1String(docno), date, QLatin1String(docno)});
        for (int side = 1; side <= 2; ++side)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, "
                                        "amount, docdate, drcr, rowitem, docno_ref, app_rec, doctype) VALUES ('00', "
                                        "'SV', ?, ?, 'acc', 100, ?, ?, ?, ?, 'SAL', 'SC')"),
                         {QLatin1String(docno), side == 1 ? QStringLiteral("1130-01") : QStringLiteral("4100-01"), date,
                          side, side, QLatin1String(docno)});
    }

    std::unique_ptr<OutsideLedger> ledger;
    std::unique_ptr<frm_Sys_Transfer2_PlmGL> w;
};

TEST_P(ExportGlLinkWindowTest, SendsTheRangeAndTellsTheCounts) {
    if (!openOn(OutsideKind::SqliteOdbc)) GTEST_SKIP() << ledger->skipped().toStdString();
    stage("SV6803-0001", QDate(2025, 3, 1));
    stage("SV6803-0002", QDate(2025, 3, 20));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("โอนข้อมูลการบันทึกบัญชี (โอนออก)"));
    EXPECT_TRUE(w->chkSkip_PostYN->isChecked());
    EXPECT_EQ(w->txtDocdate[0]->Text(), QStringLiteral("__/__/____"));
    EXPECT_FALSE(w->txtBookID[0]->AllowAddnew());
    EXPECT_FALSE(w->cboDataSource->isEnabled());
    ASSERT_EQ(w->cboDestination->count(), 1);
    EXPECT_EQ(w->cboDestination->itemText(0), ledger->groupEntry());
    const QStringList before = outsideVouchers();

    // No group chosen: asked for one.
    msgAnswer = MsgAnswer::Yes;
    w->cmdOk->click();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1], QStringLiteral("โปรดระบุกลุ่มข้อมูลปลายทาง.."));
    w->cboDestination->setCurrentIndex(0);

    // No: nothing is sent.
    prompts.clear();
    msgAnswer = MsgAnswer::No;
    w->cmdOk->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("คุณต้องการที่จะดำเนินการโอนข้อมูลการบันทึกบัญชี\nไป GL SYSTEM ใช่หรือไม่?"));
    EXPECT_EQ(outsideVouchers(), before);

    // A date box whose text is no date is refused, not read as no bound.
    msgAnswer = MsgAnswer::Yes;
    prompts.clear();
    w->txtDocdate[1]->setText(QStringLiteral("31/02/2568"));
    w->cmdOk->click();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1], QStringLiteral("วันที่ \"31/02/2568\" ไม่ถูกต้อง โปรดตรวจสอบ.."));
    EXPECT_EQ(outsideVouchers(), before);

    // To 10 March 2568: the first voucher only, its rows counted per outside table.
    prompts.clear();
    w->txtDocdate[1]->setText(QStringLiteral("10/03/2568"));
    w->txtBookID[0]->setText(QStringLiteral("SV"));
    w->cmdOk->click();
    ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts[1], QStringLiteral("ทำการโอนข้อมูล      1     รายการ\r\n  - gl_trans      1     รายการ\r\n"
                                         "  - gl_transsub      2     รายการ\r\n  - gl_docref      0     รายการ\r\n"));
    EXPECT_TRUE(errors.isEmpty());
    QStringList after = before;
    after << QStringLiteral("SV6803-0001");
    after.sort();
    EXPECT_EQ(outsideVouchers(), after);
    EXPECT_TRUE(w->cmdOk->isEnabled());
}

TEST_P(ExportGlLinkWindowTest, AnAccessGroupIsRefusedBeforeAnythingOpens) {
    if (!openOn(OutsideKind::Access)) GTEST_SKIP() << ledger->skipped().toStdString();
    // The fixture's group, and one naming a file that is not there: the same refusal.
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing file" : "fixture");
        w->cboDestination->setCurrentIndex(0);
        if (missing) ledger->writeGroup(QStringLiteral("MSACCESS"), QStringLiteral("/nonexistent/outside.mdb"));
        prompts.clear();
        errors.clear();
        msgAnswer = MsgAnswer::Yes;
        w->cmdOk->click();
        ASSERT_EQ(prompts.size(), 2);
        EXPECT_EQ(prompts[1], QStringLiteral("ไม่สามารถโอนข้อมูลไปยังกลุ่มข้อมูลที่เป็นแฟ้ม Access ได้ (ระบบนี้เขียนแฟ้ม Access "
                                             "ไม่ได้) โปรดเลือกกลุ่มข้อมูลที่เชื่อมต่อผ่าน ODBC.."));
        EXPECT_TRUE(errors.isEmpty());
    }
}

}  // namespace

INSTANTIATE_DB_TEST(ExportGlLinkWindowTest);
