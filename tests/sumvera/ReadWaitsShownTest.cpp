// A read a user waits on at a click, before any meter of its own, while another workstation
// holds what it reads (on SQLite the file of a company kept in its rollback journal, whose
// writer holds its readers off; the table on the server): the hourglass and the wait's word in
// the main window's status bar within a moment, the hold past the wait then told once in Thai,
// and nothing left waiting behind it.
#include "control/Inkfield.h"
#include "ledger/frm_Gl_CloseYear.h"
#include "ledger/frm_Gl_Transfer2Trans.h"
#include "support/CompanyDbFixture.h"
#include "support/LockWaits.h"
#include "support/OpenPeriods.h"
#include "tools/frm_Sys_ExportDB.h"
#include "upkeep/copying/cExport.h"
#include "widgets/DateBox.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

class ReadWaitsShownTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        openCompany();
        msgAnswer = MsgAnswer::Yes;
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                           "VALUES ('3100', 'retained', '', 1, 3, 0)"));
        openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
    }
};

TEST_P(ReadWaitsShownTest, AReadAtAClickShowsItsWaitAndTellsAHoldPastIt) {
    keepRollbackJournal();
    struct Case {
        const char* what;
        QString held;  // the tables its first read needs
        std::function<std::unique_ptr<QWidget>()> open;
        std::function<void(QWidget*)> click;
    };
    const Case cases[] = {
        {"the year close's checks before its run", QStringLiteral("tb_gl_accchart"),
         [this] {
             auto w = std::make_unique<frm_Gl_CloseYear>();
             w->txtAccno->setText(QStringLiteral("3100"));
             w->txtBackup->setText(QDir(tempPath()).filePath(QStringLiteral("close.zip")));
             return std::unique_ptr<QWidget>(std::move(w));
         },
         [](QWidget* w) { static_cast<frm_Gl_CloseYear*>(w)->cmdStart->click(); }},
        {"the journal transfer's checks before its run", QStringLiteral("tb_gl_periodsub"),
         [] {
             auto w = std::make_unique<frm_Gl_Transfer2Trans>();
             w->txtDocdate[0]->setText(QStringLiteral("01/01/2567"));
             w->txtDocdate[1]->setText(QStringLiteral("31/01/2567"));
             return std::unique_ptr<QWidget>(std::move(w));
         },
         [](QWidget* w) { static_cast<frm_Gl_Transfer2Trans*>(w)->cmdOk->click(); }},
        {"the data export's reads", cExport::exportTables({QStringLiteral("TB4")}).join(QStringLiteral(", ")),
         [this] {
             auto w = std::make_unique<frm_Sys_ExportDB>();
             w->txtDataPath->setText(QDir(tempPath()).filePath(QStringLiteral("held.ef")));
             w->setTicked(QStringLiteral("TB4"), true);
             return std::unique_ptr<QWidget>(std::move(w));
         },
         [](QWidget* w) { static_cast<frm_Sys_ExportDB*>(w)->cmdOk->click(); }},
    };
    QMainWindow main;
    main.setCentralWidget(new QWidget);
    main.resize(1366, 744);
    main.show();
    QApplication::processEvents();
    Connection& shared = gobjConnection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QWidget> w = c.open();
        w->show();
        QApplication::processEvents();
        prompts.clear();
        errors.clear();
        {
            const ReadsHeld held(connectionText(), c.held);
            shared.setLockTimeout(ReadsHeld::waitMs(shared));
            ReadWaitSeen seen(main, ReadsHeld::lookAtMs(shared));
            c.click(w.get());
            seen.end();
            EXPECT_TRUE(seen.hourglass);
            EXPECT_TRUE(seen.told);
        }
        shared.setLockTimeout(0);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u", ").toStdString() << ": "
                                      << errorTexts.join(u"\n").toStdString();
        EXPECT_EQ(std::count_if(prompts.cbegin(), prompts.cend(),
                                [](const QString& p) { return p.startsWith(QStringLiteral("เครื่องอื่นกำลังบันทึกข้อมูล")); }),
                  1)
            << prompts.join(u"\n").toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(shared.TransactionLevel(), 0);
    }
}

}  // namespace

INSTANTIATE_DB_TEST(ReadWaitsShownTest);
