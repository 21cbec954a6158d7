// The server ends the program's session while a window works: a ledger run (cut at its first
// step), the reads a run's start makes, the search window as the user types, the data export
// (before it begins or among its rows). Each is told once in Thai by what the work was, never
// as an error of the program; the window keeps what the user typed, and the same press
// again is taken on a new session.
#include "control/Inkfield.h"
#include "core/Decimal.h"
#include "debts/frm_Ar_GenBill.h"
#include "ledger/frm_Gl_Cal.h"
#include "ledger/frm_Gl_CancelPost.h"
#include "ledger/frm_Gl_CloseYear.h"
#include "ledger/frm_Gl_Post.h"
#include "ledger/frm_Gl_Transfer2Trans.h"
#include "session/cUser.h"
#include "support/CompanyDbFixture.h"
#include "support/CutRead.h"
#include "support/OpenPeriods.h"
#include "tools/frm_Sys_ExportDB.h"
#include "vat/frm_Vat_ChangeMonth.h"
#include "widgets/DateBox.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/SearchData.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

// What the user reads when the session of a run, or of what its start reads, was lost.
const QString kRunNotDone = QStringLiteral(
    "การเชื่อมต่อกับเครื่องแม่ข่ายฐานข้อมูลขาดไป งานนี้ยังไม่ได้ประมวลผล ข้อมูลยังคงเดิม "
    "โปรแกรมจะเชื่อมต่อใหม่เมื่อทำงานครั้งต่อไป โปรดลองใหม่อีกครั้ง..");
// Differs from the notice of a run in its middle sentence: no data was taken out and the file
// already there still stands. The test counts prompts equal to the whole text, so a change of
// wording in the program must be made here as well.
const QString kExportNotDone = QStringLiteral(
    "การเชื่อมต่อกับเครื่องแม่ข่ายฐานข้อมูลขาดไป ยังไม่ได้นำข้อมูลออก แฟ้มเดิมยังคงอยู่ "
    "โปรแกรมจะเชื่อมต่อใหม่เมื่อทำงานครั้งต่อไป โปรดลองใหม่อีกครั้ง..");

// The ids run from P00000 to P02999 in steps of one. Typing P0299 therefore has P02990 as its
// first match in id order, and the row with number n of the sorted list carries the code made from
// n, which the scrolling case relies on.
constexpr int kPersons = 3000;  // more than the search window reads at once

}  // namespace

// Builds one small company and gives the cases two ways to lose the session: at once through
// endSession, or inside a run through endAtStep. Both end the server process named by m_pid, which
// the test has to set before each case.
class LostSessionWindowsTest : public CompanyDbTest {
protected:
    // The check after the base set-up is needed because a fatal failure or a skip inside a called
    // function returns from that function alone. Without it the inserts below would run against a
    // database that was never opened.
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // The macro returns from SetUp, so on SQLite nothing below is inserted and the test body
        // does not run. TearDown still does.
        if (!isPg()) GTEST_SKIP() << "only a server's session can be ended under the program";
        openCompany();
        // Questions the windows put on the way are answered Yes, so that a press goes on to the
        // work whose loss is being tested.
        msgAnswer = MsgAnswer::Yes;
        // The administrator logged in: a window's rights are read as its run starts.
        gobjUser = std::make_unique<cUser>();
        // Rights are held per group and user together, so the administrator's group is read from
        // the new company instead of being assumed.
        gobjUser->setGroupID(
            conn.Scalar(QStringLiteral("SELECT groupid FROM tb_sys_user WHERE userid = 'ADMIN'")).toString());
        gobjUser->setUserID(QStringLiteral("ADMIN"));
        // Four headings at level 1 with one account under each at level 2. 1110 and 4100 carry the
        // lines of both vouchers, and 3100 is the account typed into the year-end window.
        const struct {
            const char *accno, *parent;
            int level, type, flag;
        } chart[] = {{"1000", "", 1, 1, 1},     {"1110", "1000", 2, 1, 0}, {"3000", "", 1, 3, 1},
                     {"3100", "3000", 2, 3, 0}, {"4000", "", 1, 4, 1},     {"4100", "4000", 2, 4, 0},
                     {"5000", "", 1, 5, 1},     {"5100", "5000", 2, 5, 0}};
        for (const auto& a : chart)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {a.accno, a.accno, a.parent, a.level, a.type, a.flag});
        // The year 2024 holds both vouchers, dated 10 and 15 January. It also gives the
        // accumulation window its twelve periods, chosen there by the indexes 0 and 11 and shown
        // as 1-12.
        openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
        // A posted voucher, and a staged sale to transfer.
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                    "postgl) VALUES ('GL', 'JV', 'JV001', ?, 'posted', 0, 1)"),
                     {QDate(2024, 1, 10)});
        // The staged sale is dated inside the range the transfer window is given, 01/01/2567 to
        // 31/01/2567, which is January 2024.
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (app_rec, bookid, docno, docno_ref, docdate, "
                                    "description) VALUES ('SAL', 'SB', 'SV001', 'SV001', ?, 'sale')"),
                     {QDate(2024, 1, 15)});
        // Side 1 is debit and side 2 credit. Both vouchers use the same two lines and so balance:
        // 100 against 100 in the posted one, 50 against 50 in the staged one.
        const struct {
            const char* accno;
            int drcr;
        } lines[] = {{"1110", 1}, {"4100", 2}};
        int row = 0;
        for (const auto& l : lines) {
            ++row;
            // The posted lines keep debit and credit in two columns: the first line stores 100 and
            // 0, the second 0 and 100.
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, "
                                        "projectid, amountdr, amountcr, rowitem) VALUES ('GL', 'JV', 'JV001', ?, "
                                        "'-', '-', ?, ?, ?)"),
                         {l.accno, l.drcr == 1 ? 100 : 0, l.drcr == 2 ? 100 : 0, row});
            // The staged lines keep one amount and the side code instead of two amounts, so drcr
            // is stored as it stands.
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub2plm (bookid, docno, docno_ref, accno, amount, "
                                        "drcr, rowitem) VALUES ('SB', 'SV001', 'SV001', ?, 50, ?, ?)"),
                         {l.accno, l.drcr, row});
        }
        // These units are the rows among which the export is interrupted: the case that cuts a
        // read names tb_ic_unit.
        for (const char* unit : {"U1", "U2", "U3"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES (?, ?)"),
                         {QString::fromLatin1(unit), QString::fromLatin1(unit)});
        // One transaction around the inserts saves a commit per row, which for 3000 persons would
        // take most of the set-up time on a server.
        Transaction t(conn);
        for (int i = 0; i < kPersons; ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"),
                         {QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("n %1").arg(i)});
        t.commit();
    }

    // The logged-in user is a global object and would otherwise be seen by the next test. This
    // runs after a skipped set-up too, when there is no user and the reset does nothing.
    void TearDown() override {
        gobjUser.reset();
        CompanyDbTest::TearDown();
    }

    // Ends the shared connection's session on the server, as a restart or an administrator
    // does, and waits until it has ended.
    void endSession() {
        // The order goes out over conn, while m_pid belongs to the session of gobjConnection, so
        // the connection that asks survives. The server waits up to 10000 ms for the process to
        // end; false means it was still there, and the test fails here instead of going on with a
        // live session.
        EXPECT_TRUE(conn.Scalar(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {m_pid}).toBool());
    }
    // The session ended at a step of the window's next run.
    void endAtStep(LedgerRunWindow& w, int at = 1) {
        // The step is compared before the flag is exchanged, so earlier steps do not use up the
        // flag. The hook stays on the window after the first press, and the exchange makes it act
        // once: the second press passes the same step with m_armed already false. The step number
        // is captured by value because the hook outlives this call.
        w.setRunHooks({[this, at](const QString&, int step) {
            if (step == at && std::exchange(m_armed, false)) endSession();
        }});
        // A flag still set after the press tells the test that the run did not get as far as the
        // chosen step.
        m_armed = true;
    }
    // The search window over the customers, with `user` standing in for the user; the code chosen.
    QString searchPersons(const std::function<void(frmSearch&)>& user) {
        // The script is handed over before SearchData is called, because that call comes back only
        // with the result of the closed window. A script must therefore end by closing it, as the
        // ones below do with the cancel button.
        m_answers.searchWindow(user);
        return SearchData(QStringLiteral("SELECT id, name FROM tb_ar_person"), QStringLiteral("id"),
                          QStringLiteral("DEF"), QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"), 10);
    }

    // What the runs and the export write.
    QStringList books() {
        // A picture of the vouchers and their posted marks, the cancelled ones, the number of
        // accumulated rows and the periods. Taken before and after a lost session, the two must be
        // equal.
        QStringList all;
        for (const char* sql : {"SELECT docno, postgl FROM tb_gl_trans", "SELECT docno FROM tb_gl_cancel",
                                "SELECT COUNT(*) FROM tb_gl_accum", "SELECT glyear FROM tb_gl_period"}) {
            QStringList rows = rowsOf(QString::fromLatin1(sql));
            // The queries name no order, so a server may return the same rows differently after an
            // update. Sorting keeps that from looking like a change.
            rows.sort();
            all << QString::fromLatin1(sql) + QStringLiteral(": ") + rows.join(u',');
        }
        return all;
    }

    QString exportPath() const { return QDir(tempPath()).filePath(QStringLiteral("lost.ef")); }

    // Server process of the shared connection. It has to be read again for each case, since the
    // case before ended its process and the connection continued on another.
    qint64 m_pid = 0;
    // True from endAtStep until the chosen step ends the session. Cases that call endSession
    // themselves leave it false, so the check after the press holds for them too.
    bool m_armed = false;
};

// The cases run in turn on one company. What a successful second press writes stays in place for
// the cases after it, so moving, adding or removing a case can change what the later ones find.
TEST_P(LostSessionWindowsTest, AWindowWhoseSessionEndsTellsItPlainlyKeepsItsTypingAndTakesThePressAgain) {
    // One row of the table. The functions take the window as a plain QWidget and cast it back to
    // the class that open made, so the functions of a row must belong to the same window.
    struct Case {
        const char* what;
        // Null for the search cases: SearchData makes its own window, and their other functions
        // ignore the pointer they are given.
        std::function<std::unique_ptr<QWidget>()> open;
        // The user's first press, the session ending where the case says.
        std::function<void(QWidget*)> press;
        // Compared as a whole and expected exactly once among the prompts.
        QString told;
        // The same press again, and the start of what it tells.
        std::function<void(QWidget*)> again;
        // Compared with the beginning of a prompt. Empty means that the case ends after the first
        // press.
        QString done;
        // What the user typed, as the window shows it after the first press.
        std::function<QString(QWidget*)> typed;
        // What typed must return once the notice has been given; empty for windows without
        // anything typed.
        QString kept;
    };
    // The years are Buddhist: 2567 less 543 is 2024, so the range takes in the staged sale of 15
    // January.
    const auto transfer = [] {
        auto w = std::make_unique<frm_Gl_Transfer2Trans>();
        w->txtDocdate[0]->setText(QStringLiteral("01/01/2567"));
        w->txtDocdate[1]->setText(QStringLiteral("31/01/2567"));
        // The list is cleared before one source is ticked, so the transfer does not depend on what
        // the window ticks when it opens.
        w->cmdDeSelectAll->click();
        w->ListView1->topLevelItem(1)->setCheckState(0, Qt::Checked);  // sales
        return w;
    };
    const auto transferDates = [](QWidget* w) {
        auto* t = static_cast<frm_Gl_Transfer2Trans*>(w);
        return t->txtDocdate[0]->Text() + u'-' + t->txtDocdate[1]->Text();
    };
    const auto clickOk = [](QWidget* w) { static_cast<frm_Gl_Transfer2Trans*>(w)->cmdOk->click(); };
    // Found by object name, so one function serves the cancel, posting, accumulation and year-end
    // windows without a common type for the button. A window started this way must have a button
    // named cmdStart.
    const auto startButton = [](QWidget* w) { return w->findChild<QPushButton*>(QStringLiteral("cmdStart")); };
    const auto start = [startButton](QWidget* w) { startButton(w)->click(); };
    // Makes a press that loses the session at the given step. The hook must be set before the
    // click, as the run starts inside it, and the captures are by value because the returned
    // function is used after this one has ended.
    const auto startCutAt = [this, start](int step) {
        return [this, start, step](QWidget* w) {
            endAtStep(*static_cast<LedgerRunWindow*>(w), step);
            start(w);
        };
    };
    const auto startCut = startCutAt(1);
    const auto nothingTyped = [](QWidget*) { return QString(); };
    // The rows of the search window the user sees: what the find box holds, its selection and
    // the code of the current row.
    QString searchSeen;
    // Gives find text, selection and current code between bars, for example "P0299||P02990". The
    // selection matters because text left selected in the box would be replaced by the next key
    // the user types. A negative row number means no current row and is shown as "-".
    const auto seenIn = [](frmSearch& w) {
        return w.txtFind->text() + u'|' + w.txtFind->selectedText() + u'|' +
               (w.Adodc1->CurrentRow() < 0 ? QStringLiteral("-") : w.Adodc1->Value(QStringLiteral("id")).toString());
    };
    // Events handled until `done` holds, 20 seconds at the most.
    const auto waitUntil = [](const std::function<bool()>& done) {
        // Handles events instead of sleeping, since background reads report through them. When the
        // time is up it simply returns, so a condition that is not reached shows in the comparison
        // that follows and the test does not hang.
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 20000) QApplication::processEvents();
    };
    // The user's steps in the search window over the customers, what the window shows after them
    // in searchSeen; a read is told, and nothing is pressed again.
    const auto searchCase = [&](const char* what, const std::function<void(frmSearch&)>& steps, const QString& kept) {
        // The steps are copied into the press because the parameter is gone when it runs.
        // searchSeen is taken by reference: the press fills it and typed reads it afterwards,
        // which works because the test calls them in that order. The empty done text leaves out
        // the second press.
        return Case{what,
                    [] { return std::unique_ptr<QWidget>(); },
                    [this, steps](QWidget*) { searchPersons(steps); },
                    DbConnectionLost::readText(),
                    {},
                    QString(),
                    [&](QWidget*) { return searchSeen; },
                    kept};
    };
    // Ticks the one table group TB4, which the case expects to find still ticked after the loss.
    // The move into a pointer to QWidget gives the function the return type the table needs.
    const auto exportWindow = [this] {
        auto w = std::make_unique<frm_Sys_ExportDB>();
        w->txtDataPath->setText(exportPath());
        w->setTicked(QStringLiteral("TB4"), true);
        return std::unique_ptr<QWidget>(std::move(w));
    };
    const auto clickExport = [](QWidget* w) { static_cast<frm_Sys_ExportDB*>(w)->cmdOk->click(); };
    const auto exportTicked = [](QWidget* w) { return static_cast<frm_Sys_ExportDB*>(w)->tickedKeys().join(u','); };
    // Gives the close the account 3100 and a backup file inside the test's temporary folder, so a
    // finished run writes nothing outside it.
    const auto closeYearWindow = [this] {
        auto w = std::make_unique<frm_Gl_CloseYear>();
        w->txtAccno->setText(QStringLiteral("3100"));
        w->txtBackup->setText(QDir(tempPath()).filePath(QStringLiteral("close.zip")));
        return std::unique_ptr<QWidget>(std::move(w));
    };
    const auto closeYearAccount = [](QWidget* w) { return static_cast<frm_Gl_CloseYear*>(w)->txtAccno->Text(); };

    const Case cases[] = {
        searchCase(
            "the search window's find as the user types",
            [&](frmSearch& w) {
                // With the count already known, the find is the read that meets the ended session,
                // not a count still under way.
                waitUntil([&] { return w.Adodc1->IsCountKnown(); });
                endSession();
                // The first key meets the loss and its notice; the other four come in a call of
                // their own, as from a user who types on. If the notice cleared or selected the
                // text, the box would not read P0299 at the end.
                QTest::keyClicks(w.txtFind, QStringLiteral("P"));
                // The user reads the notice and types on.
                QTest::keyClicks(w.txtFind, QStringLiteral("0299"));
                // Taken before the cancel, because the window's widgets are not to be used once it
                // has closed.
                searchSeen = seenIn(w);
                w.cmdCancel->click();
            },
            QStringLiteral("P0299||P02990")),
        searchCase(
            "the search window's rows read as the user scrolls to them",
            [&](frmSearch& w) {
                waitUntil([&] { return w.Adodc1->IsCountKnown(); });
                QScrollBar* bar = w.DataGrid->view()->verticalScrollBar();
                // The session ends before the scroll bar is moved, so the rows around the middle
                // have to be asked for on a dead connection.
                endSession();
                // Rows far from every row read, read as they come into sight.
                bar->setValue(bar->maximum() / 2);
                QApplication::processEvents();
                // The number of the row at the top edge of the view. The second scroll goes to the
                // same place, and this row is then checked for its real value.
                const int shown = w.DataGrid->view()->rowAt(0);
                QTest::keyClicks(w.txtFind, QStringLiteral("P0299"));
                searchSeen = seenIn(w);
                // The rows that could not be read are read when shown again.
                bar->setValue(bar->maximum() / 2);
                QApplication::processEvents();
                // Column 0 is the id, and ids rise with the row number: row 1490 must hold P01490.
                // On a mismatch the row and the code found go into the compared text, so the
                // failure explains itself.
                const QString code = w.Adodc1->ValueAt(shown, 0).toString();
                searchSeen += code == QStringLiteral("P%1").arg(shown, 5, 10, QLatin1Char('0'))
                                  ? QStringLiteral("|shown again")
                                  : QStringLiteral("|row %1 shown again as \"%2\"").arg(shown).arg(code);
                w.cmdCancel->click();
            },
            QStringLiteral("P0299||P02990|shown again")),
        searchCase(
            "the search window's count in idle time",
            [&](frmSearch& w) {
                // The rows sorted, their count left to idle time.
                w.Adodc1->setFetchInBackground(false);
                // With background reading off, the sorted rows arrive but the count does not. The
                // session can then be ended in between, and switching background reading on makes
                // the count the read that fails.
                waitUntil([&] { return w.Adodc1->IsPaged(); });
                endSession();
                w.Adodc1->setFetchInBackground(true);
                QElapsedTimer waited;
                // Waits for the notice, two seconds at the most. The prompts were emptied before
                // the press, so the first one to appear ends the loop.
                for (waited.start(); prompts.isEmpty() && waited.elapsed() < 2000;) QApplication::processEvents();
                QTest::keyClicks(w.txtFind, QStringLiteral("P0299"));
                // The count must come through after the loss as well: the compared text ends in
                // the full 3000 persons.
                waitUntil([&] { return w.Adodc1->IsCountKnown(); });
                searchSeen = seenIn(w) + u'|' + QString::number(w.Adodc1->RecordCount());
                w.cmdCancel->click();
            },
            QStringLiteral("P0299||P02990|%1").arg(kPersons)),
        {"the data export before it begins", exportWindow,
         [this, clickExport](QWidget* w) {
             endSession();
             clickExport(w);
         },
         kExportNotDone, clickExport, QStringLiteral("ทำการนำข้อมูลออก เสร็จเรียบร้อย.."), exportTicked,
         QStringLiteral("TB4")},
        {"the data export among its rows", exportWindow,
         [this, clickExport](QWidget* w) {
             // The interruption is local to this press, so the second press runs without it. The
             // check of cut() proves that the export really reached the table and was not stopped
             // earlier.
             CutRead cut(gobjConnection(), connectionText(), QStringLiteral("tb_ic_unit"), QStringLiteral("unitname"),
                         2, QStringLiteral("unitid"));
             clickExport(w);
             EXPECT_TRUE(cut.cut());
         },
         kExportNotDone, clickExport, QStringLiteral("ทำการนำข้อมูลออก เสร็จเรียบร้อย.."), exportTicked,
         QStringLiteral("TB4")},
        {"the transfer's checks after the session ended while the window stood open", transfer,
         [this, clickOk](QWidget* w) {
             // The window was filled while the session was alive. The loss is met by the checks
             // ahead of the run, so the notice is kRunNotDone and not the text used for a run
             // under way.
             endSession();
             clickOk(w);
         },
         kRunNotDone, clickOk, QStringLiteral("สิ้นสุด การโอนรายวันเข้าระบบบัญชี.."), transferDates,
         QStringLiteral("01/01/2567-31/01/2567")},
        {"the transfer's run", transfer,
         [this, clickOk](QWidget* w) {
             // Here the checks pass and the run itself loses the session at its first step, which
             // is told by holdText.
             endAtStep(*static_cast<LedgerRunWindow*>(w));
             clickOk(w);
         },
         DbConnectionLost::holdText(), clickOk, QStringLiteral("สิ้นสุด การโอนรายวันเข้าระบบบัญชี.."), transferDates,
         QStringLiteral("01/01/2567-31/01/2567")},
        {"the cancel of posting",
         [] {
             auto w = std::make_unique<frm_Gl_CancelPost>();
             w->txtDescCancel->setPlainText(QStringLiteral("wrong month"));
             return std::unique_ptr<QWidget>(std::move(w));
         },
         startCut, DbConnectionLost::holdText(), start, QStringLiteral("สิ้นสุด (ยกเลิก)เอกสารที่ผ่านรายการแล้ว.."),
         [](QWidget* w) { return static_cast<frm_Gl_CancelPost*>(w)->txtDescCancel->toPlainText(); },
         QStringLiteral("wrong month")},
        {"the cancel of posting's rights after the session ended while the window stood open",
         [this] {
             // The voucher the case before unposted, posted again.
             conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'JV001'"));
             // The voucher is posted again inside open, ahead of the snapshot of the books, so the
             // posted mark counts as the state that must be kept.
             auto w = std::make_unique<frm_Gl_CancelPost>();
             w->txtDescCancel->setPlainText(QStringLiteral("wrong month"));
             return std::unique_ptr<QWidget>(std::move(w));
         },
         [this, start](QWidget* w) {
             endSession();
             start(w);
         },
         kRunNotDone, start, QStringLiteral("สิ้นสุด (ยกเลิก)เอกสารที่ผ่านรายการแล้ว.."),
         [](QWidget* w) { return static_cast<frm_Gl_CancelPost*>(w)->txtDescCancel->toPlainText(); },
         QStringLiteral("wrong month")},
        {"the billing notes' rights after the session ended while the window stood open",
         [] {
             // Only the loss and the kept description are checked for this window; the empty
             // second press and done text end the case there.
             auto w = std::make_unique<frm_Ar_GenBill>();
             w->txtDescription->setText(QStringLiteral("March"));
             return std::unique_ptr<QWidget>(std::move(w));
         },
         [this](QWidget* w) {
             endSession();
             static_cast<frm_Ar_GenBill*>(w)->cmdGenBill->click();
         },
         kRunNotDone, [](QWidget*) {}, QString(),
         [](QWidget* w) { return static_cast<frm_Ar_GenBill*>(w)->txtDescription->text(); }, QStringLiteral("March")},
        {"the filing month's change's rights after the session ended while the window stood open",
         [] { return std::unique_ptr<QWidget>(std::make_unique<frm_Vat_ChangeMonth>(false)); },
         [this](QWidget* w) {
             endSession();
             static_cast<frm_Vat_ChangeMonth*>(w)->cmdOk[0]->click();
         },
         kRunNotDone, [](QWidget*) {}, QString(), nothingTyped, QString()},
        {"the posting run after the session ended while the window stood open",
         [] { return std::unique_ptr<QWidget>(std::make_unique<frm_Gl_Post>()); },
         [this, start](QWidget* w) {
             endSession();
             start(w);
         },
         kRunNotDone, start, QStringLiteral("สิ้นสุด ผ่านรายการแยกประเภท.."), nothingTyped, QString()},
        {"the posting run", [] { return std::unique_ptr<QWidget>(std::make_unique<frm_Gl_Post>()); }, startCut,
         DbConnectionLost::holdText(), start, QStringLiteral("สิ้นสุด ผ่านรายการแยกประเภท.."), nothingTyped, QString()},
        {"the accumulation",
         [] {
             // First and last of the twelve periods. The case compares the texts of the two boxes
             // afterwards, so a reset of either would show.
             auto w = std::make_unique<frm_Gl_Cal>();
             w->cboPeriod[0]->setCurrentIndex(0);
             w->cboPeriod[1]->setCurrentIndex(11);
             return std::unique_ptr<QWidget>(std::move(w));
         },
         startCut, DbConnectionLost::holdText(), start, QStringLiteral("สิ้นสุด การคำนวนยอดสะสม.."),
         [](QWidget* w) {
             auto* c = static_cast<frm_Gl_Cal*>(w);
             return c->cboPeriod[0]->currentText() + u'-' + c->cboPeriod[1]->currentText();
         },
         QStringLiteral("1-12")},
        {"the year-end close's checks after the session ended while the window stood open", closeYearWindow,
         [this, start](QWidget* w) {
             // No second press here: the case after this one runs the close to its end, and a year
             // closed already would be in its way.
             endSession();
             start(w);
         },
         kRunNotDone, [](QWidget*) {}, QString(), closeYearAccount, QStringLiteral("3100")},
        {"the year-end close", closeYearWindow,
         // Past its backup, which tells a lost session on its own.
         startCutAt(2), DbConnectionLost::holdText(), start, QStringLiteral("ประมวลผลสิ้นปีเสร็จเรียบร้อย.."),
         closeYearAccount, QStringLiteral("3100")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is opened while the session still lives, so whatever it reads on opening
        // succeeds and the loss falls on the press.
        const std::unique_ptr<QWidget> w = c.open();
        const QStringList before = books();
        // Asked over the shared connection itself, because the process number wanted is that of
        // the session its windows use.
        m_pid = gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        // Emptied after the window is open, so that the count of notices covers the press alone.
        prompts.clear();
        errors.clear();
        // An exception that escaped would end the whole test at this case. Caught here, it is
        // recorded under the case's name and the remaining cases still run.
        try {
            c.press(w.get());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "left the window: " << e.what();
        }
        EXPECT_FALSE(m_armed) << "the run never reached its first step";
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u", ").toStdString() << ": "
                                      << errorTexts.join(u"\n").toStdString();
        EXPECT_EQ(prompts.count(c.told), 1) << prompts.join(u"\n").toStdString();
        EXPECT_EQ(c.typed(w.get()), c.kept);
        EXPECT_EQ(books(), before);
        // A transaction left counted as open would make the next press work inside it, and its
        // results would then hang on a commit that does not come.
        EXPECT_EQ(gobjConnection().TransactionLevel(), 0);
        if (c.done.isEmpty()) continue;
        // The user carries on: the same press is taken.
        prompts.clear();
        errors.clear();
        c.again(w.get());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u", ").toStdString() << ": "
                                      << errorTexts.join(u"\n").toStdString();
        // Looks for one prompt with the expected beginning, because the questions asked on the way
        // stand in the same list and a closing message may carry figures after its first words.
        EXPECT_TRUE(std::any_of(prompts.cbegin(), prompts.cend(), [&](const QString& p) {
            return p.startsWith(c.done);
        })) << prompts.join(u"\n").toStdString();
    }
}

INSTANTIATE_DB_TEST(LostSessionWindowsTest);
