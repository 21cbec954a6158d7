// The export window through its real widgets, on a SQLite ODBC group holding the small
// fixture's rows and on Access groups: the opening state, the question, a date box that is no
// date, the run and its counts, an Access group refused before anything is opened, a data
// source that does not exist, and a product set up only in part.
#include "control/Inkfield.h"
#include "core/Cp874.h"
#include "core/cKeelwork.h"
#include "core/mGlSystem.h"
#include "db/OutsideSource.h"
#include "session/MenuRegistry.h"
#include "support/OutsideLedgers.h"
#include "support/ShownMessageBoxes.h"
#include "tools/ToolsFixture.h"
#include "tools/frm_Sys_Transfer2_PlmGL.h"
#include "upkeep/copying/GlLinkExport.h"
#include "widgets/DateBox.h"
#include "widgets/LedgerRunWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds one outside ledger and one window at a time. The ledger must exist before the window,
// because the window fills its destination list while it is being made; a group written later does
// not add an entry to a list already shown.
class ExportGlLinkWindowTest : public ToolsTest {
protected:
    // The window goes first, while the ledger it works on still stands. Both process-wide settings
    // are put back whether or not the test changed them, so a folder or a bound system set by one
    // test does not reach the next.
    void TearDown() override {
        w.reset();
        ledger.reset();
        setGlWindowsdir(QString());
        gobjKeelwork().setBoundsystem(savedBound);
        ToolsTest::TearDown();
    }
    // Returns false when this machine cannot provide that kind of ledger; the caller then skips
    // with the text of skipped(). A fixture that fails to load is reported as a failure and does
    // not turn the test into a skip.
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
        // The window is made under its registered name, so the registration is tested along with
        // the window. The cast gives null when another class stands under that name.
        const WindowFactory make = windowFactory(QStringLiteral("frm_Sys_Transfer2_PlmGL"));
        EXPECT_TRUE(make);
        w.reset(qobject_cast<frm_Sys_Transfer2_PlmGL*>(make()));
        return w != nullptr;
    }
    // The outside gl_trans numbers, sorted.
    QStringList outsideVouchers() {
        // Reads through a connection of its own, apart from the window's, so the list shows what
        // really reached the outside ledger. Sorting makes two lists comparable whatever order the
        // read gives.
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
    // Stages one voucher as a header of 100 and two lines of 100 each, with the number repeated as
    // docno_ref in all three rows. One staged voucher therefore counts as one row for gl_trans and
    // two for gl_transsub.
    void stage(const char* docno, const QDate& date) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
                                    "totalbalance, post_yn, recdate, commitpost, docno_ref, app_rec, doctype) VALUES "
                                    "('00', ?, 'SV', ?, 'sale', 100, 0, ?, 0, ?, 'SAL', 'SC')"),
                     {date, QLatin1String(docno), date, QLatin1String(docno)});
        // The side number serves twice, as drcr and as rowitem, and also picks the account: 1
        // gives 1130-01 and 2 gives 4100-01.
        for (int side = 1; side <= 2; ++side)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, "
                                        "amount, docdate, drcr, rowitem, docno_ref, app_rec, doctype) VALUES ('00', "
                                        "'SV', ?, ?, 'acc', 100, ?, ?, ?, ?, 'SAL', 'SC')"),
                         {QLatin1String(docno), side == 1 ? QStringLiteral("1130-01") : QStringLiteral("4100-01"), date,
                          side, side, QLatin1String(docno)});
    }

    std::unique_ptr<OutsideLedger> ledger;
    std::unique_ptr<frm_Sys_Transfer2_PlmGL> w;
    // Read when the fixture object is built. GoogleTest builds a new one for each test, before the
    // body runs, so this is the value from before the test.
    const int savedBound = gobjKeelwork().Boundsystem();
};

TEST_P(ExportGlLinkWindowTest, SendsTheRangeAndTellsTheCounts) {
    if (!openOn(OutsideKind::SqliteOdbc)) GTEST_SKIP() << ledger->skipped().toStdString();
    // The two dates lie on either side of the upper bound used further down, 10 March, so a run
    // that ignores the bound would send both vouchers and fail the counts.
    stage("SV6803-0001", QDate(2025, 3, 1));
    stage("SV6803-0002", QDate(2025, 3, 20));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("โอนข้อมูลการบันทึกบัญชี (โอนออก)"));
    EXPECT_TRUE(w->chkSkip_PostYN->isChecked());
    EXPECT_EQ(w->txtDocdate[0]->Text(), QStringLiteral("__/__/____"));
    EXPECT_FALSE(w->txtBookID[0]->AllowAddnew());
    EXPECT_FALSE(w->cboDataSource->isEnabled());
    ASSERT_EQ(w->cboDestination->count(), 1);
    EXPECT_EQ(w->cboDestination->itemText(0), ledger->groupEntry());
    // The fixture already holds vouchers, so later checks compare with this list and not with an
    // empty ledger.
    const QStringList before = outsideVouchers();

    // No group chosen: asked for one.
    msgAnswer = MsgAnswer::Yes;
    w->cmdOk->click();
    // Two prompts: the question comes first and is answered Yes, and the missing group is told
    // after it. The refusals below are read from prompts[1] for the same reason.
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
    // The text has the shape of a date, but February has no 31st. Were it taken for an empty
    // bound, both staged vouchers would be sent.
    w->txtDocdate[1]->setText(QStringLiteral("31/02/2568"));
    w->cmdOk->click();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1], QStringLiteral("วันที่ \"31/02/2568\" ไม่ถูกต้อง โปรดตรวจสอบ.."));
    EXPECT_EQ(outsideVouchers(), before);

    // To 10 March 2568: the first voucher only, its rows counted per outside table.
    prompts.clear();
    // The box takes Buddhist years: 2568 less 543 is 2025, so the bound is 10 March 2025. The
    // voucher of 1 March is inside it and the one of 20 March is not.
    w->txtDocdate[1]->setText(QStringLiteral("10/03/2568"));
    w->txtBookID[0]->setText(QStringLiteral("SV"));
    w->cmdOk->click();
    ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts[1], QStringLiteral("ทำการโอนข้อมูล      1     รายการ\r\n  - gl_trans      1     รายการ\r\n"
                                         "  - gl_transsub      2     รายการ\r\n  - gl_docref      0     รายการ\r\n"));
    EXPECT_TRUE(errors.isEmpty());
    // What was there before plus the one number sent, sorted again because outsideVouchers()
    // returns its list sorted.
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
        // The group is rewritten while the window is open. If the refusal came after an attempt to
        // open the file, this pass would give an open error in place of the same message.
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

TEST_P(ExportGlLinkWindowTest, ADataSourceThatDoesNotExistIsToldInThaiWithTheDriversTextInTheDetails) {
    if (!openOn(OutsideKind::Access)) GTEST_SKIP() << ledger->skipped().toStdString();
    // The group was an Access one when the window was built and is now an ODBC one. Getting the
    // unreachable message, and not the Access refusal, shows that the window reads the group's
    // settings afresh after it was made.
    ledger->writeGroup(QStringLiteral("ODBC"), QStringLiteral("SvNoSuchSource"));
    w->cboDestination->setCurrentIndex(0);
    const QString unreachable = QStringLiteral("ไม่สามารถติดต่อข้อมูลปลายทางได้ โปรดตรวจสอบอีกครั้ง..");

    // The answer sees the message alone; no error window comes before it.
    msgAnswer = MsgAnswer::Yes;
    w->cmdOk->click();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1], unreachable);
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();

    // Shown for real: the driver's own text is the box's details.
    ShownMessageBoxes shown;
    // The same choice is run a second time, now with the boxes recorded as they are shown. The
    // details can be checked only this way, since prompts holds just the message text.
    w->cmdOk->click();
    ASSERT_EQ(shown.boxes.size(), 2);
    EXPECT_EQ(shown.boxes[1].text, unreachable);
    EXPECT_TRUE(shown.boxes[1].details.contains(QStringLiteral("Data source name not found")))
        << shown.boxes[1].details.toStdString();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(w->strip->lblProcess->text(), QStringLiteral("ERROR..."));
}

TEST_P(ExportGlLinkWindowTest, APartSetUpProductNamesWhatIsMissingInTheDetails) {
    gobjKeelwork().setBoundsystem(1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString windows = dir.filePath(QStringLiteral("windows"));
    const QString groups = dir.filePath(QStringLiteral("groups"));
    ASSERT_TRUE(QDir().mkpath(windows));
    ASSERT_TRUE(QDir().mkpath(groups));
    // Sends the search for PLMCFG.INI to the temporary folder, so an installation on the machine
    // running the test has no say. TearDown clears it again.
    setGlWindowsdir(windows);
    const QString config = windows + QStringLiteral("/PLMCFG.INI");
    const QString notInstalled =
        QStringLiteral("ไม่พบการ ติดตั้งโปรแกรม GL SYSTEM ที่ต้องการเชื่อมโยงด้วย\nโปรดติดตั้งโปรแกรมก่อนดำเนินการ..");
    const QString noGroupFile = QStringLiteral("ไม่พบไฟล์ [%1/PLMGRPDB.INI]\nกรุณาตรวจสอบไฟล์ดังกล่าว..").arg(groups);
    // Each case gets one step further along the chain: configuration file, [Init] section,
    // GroupPath key, then the folder and the PLMGRPDB.INI in it. The first three share one
    // message, so only the details tell them apart.
    const struct {
        const char* name;
        const char* configText;  // nullptr: no configuration file
        QString text;
        QString missing;  // what the details name
    } cases[] = {
        {"no configuration file", nullptr, notInstalled, QStringLiteral("ไม่พบไฟล์ %1").arg(config)},
        {"no Init section", "[Other]\nGroupPath=x\n", notInstalled,
         QStringLiteral("ไฟล์ %1 ไม่มีหมวด [Init]").arg(config)},
        {"no GroupPath key", "[Init]\nOther=x\n", notInstalled,
         QStringLiteral("ไฟล์ %1 หมวด [Init] ไม่มีค่าของคีย์ GroupPath").arg(config)},
        {"no group file", "[Init]\nGroupPath=%1\n", noGroupFile,
         QStringLiteral("โฟลเดอร์ %1 ไม่มีไฟล์ PLMGRPDB.INI").arg(groups)},
        {"no group folder", "[Init]\nGroupPath=%1/lost\n",
         QStringLiteral("ไม่พบไฟล์ [%1/lost/PLMGRPDB.INI]\nกรุณาตรวจสอบไฟล์ดังกล่าว..").arg(groups),
         QStringLiteral("ไม่พบโฟลเดอร์ %1/lost").arg(groups)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before wrote, so the case with no configuration file holds wherever
        // it stands in the table.
        QFile::remove(config);
        if (c.configText) {
            QFile f(config);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Written as a Windows INI file, in code page 874 with CRLF ends. Here %1 becomes the
            // groups folder, which exists but is empty; the last case names a folder "lost" below
            // it that is never made.
            f.write(Cp874::fromUnicode(QString::fromLatin1(c.configText)
                                           .replace(QStringLiteral("%1"), groups)
                                           .replace(QStringLiteral("\n"), QStringLiteral("\r\n"))));
        }
        // Must stand before the window is made: the box appears during construction, not on a
        // button press.
        ShownMessageBoxes shown;
        w.reset(qobject_cast<frm_Sys_Transfer2_PlmGL*>(windowFactory(QStringLiteral("frm_Sys_Transfer2_PlmGL"))()));
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(shown.boxes.size(), 1);
        EXPECT_EQ(shown.boxes[0].text, c.text);
        EXPECT_TRUE(shown.boxes[0].details.contains(c.missing)) << shown.boxes[0].details.toStdString();
        EXPECT_TRUE(shown.boxes[0].details.contains(QStringLiteral("Outside general ledger")));
        // The window still opens after the message, but with no destination to choose.
        EXPECT_EQ(w->cboDestination->count(), 0);
    }
}

}  // namespace

INSTANTIATE_DB_TEST(ExportGlLinkWindowTest);
