// Every run window through its run as a user meets it, on both engines, placed as the main
// window places it: as it opened, with its boxes filled, while its run goes (its strip shown,
// seen from inside the run's first step), and after the run done, refused and cancelled (its
// strip's own cancel button where it shows one). In every state each box and button keeps the
// size it had when the window opened; once the run has ended and the window shows no more than
// it did, its frame is as large as it was and every box and button stands where it stood. One
// row a run window (and one for each further run a window starts); a window with a run strip
// and no row fails.
#include "control/Inkfield.h"
#include "core/mGlSystem.h"
#include "ledger/frm_Gl_CloseYear.h"
#include "ledger/frm_Gl_Transfer2Trans.h"
#include "runs/LedgerRun.h"
#include "support/AccessFixtures.h"
#include "support/OpenPeriods.h"
#include "support/OutsideLedgers.h"
#include "support/PlacedWindows.h"
#include "support/WindowShape.h"
#include "tools/frm_Sys_ChangeMasterFile.h"
#include "tools/frm_tmp_importvk.h"
#include "widgets/DateBox.h"
#include "widgets/LedgerRunWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class RunWindowStatesTest;

struct RunWindowRow {
    const char* name;    // the case: the window, and the button where it has more than one run
    const char* window;  // as registered
    const char* start;   // the button that starts the run
    // What the company holds before the window opens; a reason where it cannot be had.
    std::function<QString(RunWindowStatesTest&)> data;
    // The boxes filled as a user fills them before the start.
    std::function<void(RunWindowStatesTest&, QWidget&)> fill;
};

const QVector<RunWindowRow>& runWindowRows();

QStringList rowNames() {
    QStringList names;
    for (const RunWindowRow& r : runWindowRows()) names << QString::fromLatin1(r.name);
    return names;
}

void settle() {
    // Each layout asks its parent's once it has been laid out: a few turns for the whole chain.
    for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
}

// Runs `look` on the windows' thread, the run waiting for it where it goes on a thread of its own.
void onWindowsThread(const std::function<void()>& look) {
    if (QThread::currentThread() == qApp->thread())
        look();
    else
        QMetaObject::invokeMethod(qApp, look, Qt::BlockingQueuedConnection);
}

enum class Ending { Refused, Cancelled, Done };

const char* endingName(Ending e) {
    switch (e) {
        case Ending::Refused:
            return "refused";
        case Ending::Cancelled:
            return "cancelled";
        case Ending::Done:
            return "done";
    }
    return "";
}

const QString kRefusal = QStringLiteral("ไม่ให้ประมวลผล");

class RunWindowStatesTest : public RegisteredWindowsTest {
public:
    void Execute(const QString& sql, const QVariantList& values = {}) { conn.Execute(sql, values); }

    // A product with one movement, so that a costing steps.
    void product() {
        Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, caltype) VALUES ('P1', 'ป่าไม้', 0)"));
        Execute(QStringLiteral("INSERT INTO tb_ic_warehouse (docno, docdate, effactstock, doctype) VALUES "
                               "('RC1', ?, '+', 'RC')"),
                {QDate(2024, 3, 1)});
        Execute(
            QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, unitid, amount, "
                           "costperunit, rowitem) VALUES ('RC1', 'RC', 'P1', 'S1', 'U', 2, 4, 1)"));
    }

    // The year 2024 in months, a chart with its retained earnings (3100) and a voucher posted.
    void ledger() {
        openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
        const struct {
            const char *accno, *parent;
            int level, type, flag;
        } chart[] = {{"1000", "", 1, 1, 1},     {"1110", "1000", 2, 1, 0}, {"3000", "", 1, 3, 1},
                     {"3100", "3000", 2, 3, 0}, {"4000", "", 1, 4, 1},     {"4100", "4000", 2, 4, 0}};
        for (const auto& a : chart)
            Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {a.accno, a.accno, a.parent, a.level, a.type, a.flag});
        Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                               "postgl) VALUES ('GL', 'JV', 'JV001', ?, 'v', 0, 1)"),
                {QDate(2024, 1, 10)});
        const QString line = QStringLiteral(
            "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, amountcr, "
            "rowitem) VALUES ('GL', 'JV', 'JV001', ?, '-', '-', ?, ?, ?)");
        Execute(line, {QStringLiteral("1110"), 100, 0, 1});
        Execute(line, {QStringLiteral("4100"), 0, 100, 2});
    }

    // A sale staged for the ledger, as the trading side leaves it.
    void staged() {
        Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, "
                               "totalbalance, post_yn, recdate, commitpost, docno_ref, app_rec, doctype) VALUES "
                               "('00', ?, 'SV', 'SV001', 'sale', 100, 0, ?, 0, 'SV001', 'SAL', 'SC')"),
                {QDate(2024, 3, 1), QDate(2024, 3, 1)});
        for (int side = 1; side <= 2; ++side)
            Execute(QStringLiteral("INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, accname, amount, "
                                   "docdate, drcr, rowitem, docno_ref, app_rec, doctype) VALUES ('00', 'SV', 'SV001', "
                                   "?, 'acc', 100, ?, ?, ?, 'SV001', 'SAL', 'SC')"),
                    {side == 1 ? QStringLiteral("1110") : QStringLiteral("4100"), QDate(2024, 3, 1), side, side});
    }

    void stagedLedger() {
        ledger();
        staged();
    }

    // An outside ledger of that kind, its group the one the tools offer; a reason where it cannot be.
    QString outsideLedger(OutsideKind kind) {
        outside = std::make_unique<OutsideLedger>(kind);
        if (!outside->skipped().isEmpty()) return outside->skipped();
        if (kind == OutsideKind::Access) return QString();
        QString error;
        if (!loadAccessFixture(*outside, QStringLiteral("outside-ledger-small.mdb"), &error)) return error;
        return QString();
    }

    QString scratch() const { return tempPath(); }

    std::unique_ptr<OutsideLedger> outside;
    QString fixture;  // a file the window reads

protected:
    void TearDown() override {
        outside.reset();
        setGlWindowsdir(QString());
        RegisteredWindowsTest::TearDown();
    }
};

QString none(RunWindowStatesTest&) { return QString(); }

// What a row's company holds, made by a step of the fixture.
std::function<QString(RunWindowStatesTest&)> holding(void (RunWindowStatesTest::*make)()) {
    return [make](RunWindowStatesTest& t) {
        (t.*make)();
        return QString();
    };
}
void nothing(RunWindowStatesTest&, QWidget&) {}

const QVector<RunWindowRow>& runWindowRows() {
    static const QVector<RunWindowRow> rows = {
        {"frm_ic_calcstock", "frm_ic_calcstock", "cmdStart", holding(&RunWindowStatesTest::product),
         [](RunWindowStatesTest&, QWidget& w) {
             w.findChild<Inkfield*>(QStringLiteral("txtProductID0"))->setText(QStringLiteral("P1"));
             w.findChild<Inkfield*>(QStringLiteral("txtProductID1"))->setText(QStringLiteral("P1"));
         }},
        {"frm_ic_calcstock_cmdRemain", "frm_ic_calcstock", "cmdRemain", holding(&RunWindowStatesTest::product),
         nothing},
        {"frm_Ic_VerifyData", "frm_Ic_VerifyData", "cmdStart", none, nothing},
        {"frm_Gl_Cal", "frm_Gl_Cal", "cmdStart", holding(&RunWindowStatesTest::ledger), nothing},
        {"frm_Gl_Post", "frm_Gl_Post", "cmdStart", holding(&RunWindowStatesTest::ledger), nothing},
        {"frm_Gl_CancelPost", "frm_Gl_CancelPost", "cmdStart", holding(&RunWindowStatesTest::ledger), nothing},
        {"frm_Gl_VerifyData", "frm_Gl_VerifyData", "cmdStart", holding(&RunWindowStatesTest::ledger), nothing},
        {"frm_Gl_Transfer2Trans", "frm_Gl_Transfer2Trans", "cmdOk", holding(&RunWindowStatesTest::stagedLedger),
         [](RunWindowStatesTest&, QWidget& w) {
             auto& t = static_cast<frm_Gl_Transfer2Trans&>(w);
             t.txtDocdate[0]->setDate(QDate(2024, 1, 1));
             t.txtDocdate[1]->setDate(QDate(2024, 12, 31));
         }},
        {"frm_Gl_CloseYear", "frm_Gl_CloseYear", "cmdStart", holding(&RunWindowStatesTest::ledger),
         [](RunWindowStatesTest& t, QWidget& w) {
             auto& c = static_cast<frm_Gl_CloseYear&>(w);
             c.txtAccno->setText(QStringLiteral("3100"));
             c.txtBackup->setText(QDir(t.scratch()).filePath(QStringLiteral("close.zip")));
         }},
        {"frm_Sys_SetAddressThaiEng", "frm_Sys_SetAddressThaiEng", "cmdOk", none, nothing},
        {"frm_Sys_ChangeMasterFile", "frm_Sys_ChangeMasterFile", "cmdStart",
         [](RunWindowStatesTest& t) {
             t.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('OLD', 'เดิม')"));
             return QString();
         },
         [](RunWindowStatesTest&, QWidget& w) {
             auto& c = static_cast<frm_Sys_ChangeMasterFile&>(w);
             c.txtCode->setText(QStringLiteral("OLD"));
             c.txtNewCode->setText(QStringLiteral("NEW"));
         }},
        {"frm_Sys_UpdateMonthSend", "frm_Sys_UpdateMonthSend", "cmdOk", none, nothing},
        {"frm_tmp_deletevat", "frm_tmp_deletevat", "cmdStart", none, nothing},
        {"frm_tmp_importvk", "frm_tmp_importvk", "cmdStart",
         [](RunWindowStatesTest& t) {
             t.fixture = accessFixture(QStringLiteral("varnok-small.mdb"));
             return t.fixture.isEmpty() ? QStringLiteral("no Access fixture in ") + accessFixtureFolder() : QString();
         },
         [](RunWindowStatesTest& t, QWidget& w) {
             auto& v = static_cast<frm_tmp_importvk&>(w);
             v.txtDataPath->setText(t.fixture);
             // The units and the banks: kinds the new company holds nothing of.
             for (int k = 0; k < v.chkData.size(); ++k) v.chkData[k]->setChecked(k == 4 || k == 7);
         }},
        {"frm_Sys_ImportDBFrom_PLM", "frm_Sys_ImportDBFrom_PLM", "cmdOk",
         [](RunWindowStatesTest& t) { return t.outsideLedger(OutsideKind::Access); },
         [](RunWindowStatesTest&, QWidget& w) {
             w.findChild<QComboBox*>(QStringLiteral("cboDataSource"))->setCurrentIndex(0);
         }},
        {"frm_Sys_Transfer2_PlmGL", "frm_Sys_Transfer2_PlmGL", "cmdOk",
         [](RunWindowStatesTest& t) {
             t.staged();
             return t.outsideLedger(OutsideKind::SqliteOdbc);
         },
         [](RunWindowStatesTest&, QWidget& w) {
             w.findChild<QComboBox*>(QStringLiteral("cboDestination"))->setCurrentIndex(0);
         }},
    };
    return rows;
}

const RunWindowRow* rowNamed(const QString& name) {
    for (const RunWindowRow& r : runWindowRows())
        if (name == QLatin1String(r.name)) return &r;
    return nullptr;
}

}  // namespace

TEST_P(RunWindowStatesTest, ItsBoxesKeepTheirSizeAndTheWindowItsShapeThroughEveryStateOfItsRun) {
    const RunWindowRow* row = rowNamed(caseName());
    ASSERT_NE(row, nullptr);
    if (const QString why = row->data(*this); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    msgAnswer = MsgAnswer::Yes;
    QStringList faults;
    for (const Ending ending : {Ending::Refused, Ending::Cancelled, Ending::Done}) {
        const QString state = QString::fromLatin1(endingName(ending));
        SCOPED_TRACE(state.toStdString());
        const WindowFactory factory = windowFactory(QString::fromLatin1(row->window));
        ASSERT_TRUE(factory);
        // A child window its run closes goes with its frame.
        QPointer<QWidget> w(factory());
        ASSERT_TRUE(w);
        const struct Owned {
            QPointer<QWidget> w;
            ~Owned() { delete w.data(); }
        } owned{w};
        auto* hooked = dynamic_cast<RunHooksHolder*>(w.data());
        ASSERT_NE(hooked, nullptr) << "a run window that takes no run hooks";
        auto* strip = w->findChild<RunStrip*>();
        ASSERT_NE(strip, nullptr);
        const PlacedWindow shown(*w, QString::fromLatin1(row->window));
        QWidget& frame = shown.frame() ? *static_cast<QWidget*>(shown.frame()) : *w;
        settle();
        const WindowShape first = shapeOf(*w, frame);
        row->fill(*this, *w);
        settle();
        faults << shapeChanges(first, shapeOf(*w, frame), QStringLiteral("filled, ") + state);

        bool going = false;
        bool cancelPressed = false;
        hooked->setRunHooks({[&](const QString&, int step) {
            if (step != 1) return;
            onWindowsThread([&] {
                settle();
                going = strip->isVisible();
                faults << boxesResized(first, shapeOf(*w, frame), QStringLiteral("going, ") + state);
                // The strip's own cancel, where the run shows one.
                if (ending == Ending::Cancelled && strip->cmdCancel->isVisible()) {
                    strip->cmdCancel->click();
                    cancelPressed = true;
                }
            });
            if (ending == Ending::Refused) throw RunRefusal(kRefusal);
            if (ending == Ending::Cancelled && !cancelPressed) throw RunCancel();
        }});
        prompts.clear();
        auto* start = w->findChild<QPushButton*>(QString::fromLatin1(row->start));
        ASSERT_NE(start, nullptr);
        start->click();
        settle();
        EXPECT_TRUE(going) << "the run was never seen going: " << prompts.join(QLatin1Char('\n')).toStdString();
        const QString told = prompts.join(QLatin1Char('\n'));
        if (ending == Ending::Refused) {
            EXPECT_TRUE(told.contains(kRefusal)) << told.toStdString();
        } else if (ending == Ending::Cancelled) {
            EXPECT_TRUE(told.contains(runCancelledText())) << told.toStdString();
        }
        EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
        errors.clear();
        errorTexts.clear();
        // A window its run closes has no shape after it.
        if (w && w->isVisible()) faults << shapeChanges(first, shapeOf(*w, frame), QStringLiteral("after, ") + state);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_CASES(RunWindowStatesTest, rowNames());

// Every registered window that holds a run strip has its row.
using RunWindowRowsTest = RegisteredWindowsTest;

TEST_P(RunWindowRowsTest, EveryWindowWithARunStripHasItsRow) {
    QSet<QString> rows;
    for (const RunWindowRow& r : runWindowRows()) rows.insert(QString::fromLatin1(r.window));
    QStringList missing;
    for (const QString& name : registeredWindows()) {
        const WindowFactory factory = windowFactory(name);
        std::unique_ptr<QWidget> w(factory ? factory() : nullptr);
        if (w && w->findChild<RunStrip*>() && !rows.contains(name)) missing << name;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(RunWindowRowsTest);
