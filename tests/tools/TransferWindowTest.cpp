// The company transfer window driven through its widgets: the rows it fills, the saved
// setup, the run's refusals, a run to its end and a run cancelled.
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/clsIniFiles.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "db/clsDatabase.h"
#include "documents/orders/OrderKinds.h"
#include "documents/trading/TradingKinds.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "support/ModalAnswers.h"
#include "support/OtherDb.h"
#include "support/TestDataGroup.h"
#include "support/TestDb.h"
#include "support/TransferUser.h"
#include "tools/frm_Sys_TransferBTCompany.h"
#include "upgrade/mDbUpkeep.h"
#include "upkeep/transfer/CompanyTransfer.h"
#include "widgets/DateBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTreeWidget>

#include <deque>

namespace {

const QString kSame = QStringLiteral("โปรดระบุกลุ่มข้อมูลที่ต่างกัน..");

class TransferWindowTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        useTestConfig(tempPath());
        setProgramFolder(tempPath());
        schema::createSchema(conn);
        ASSERT_TRUE(gobjConnection().Open(connectionText())) << gobjConnection().lastError().toStdString();
        gobjDatabase().setGroupDataID(QStringLiteral("SDB1"));
        QString why;
        ASSERT_TRUE(m_dest.open(engine(), tempPath(), &why)) << why.toStdString();
        schema::createSchema(m_dest.conn);
        addTransferUser(m_dest.conn);
        login = transferLogin();

        ConnectionText source, dest;
        ASSERT_TRUE(ConnectionText::parse(connectionText(), source));
        ASSERT_TRUE(ConnectionText::parse(m_dest.conn.reopenText(), dest));
        clsIniFiles ini;
        ini.setIniFile(gs_configpath);
        writeTestGroup(ini, "SDB1", QStringLiteral("ต้นทาง"), source);
        if (isPg()) {
            // The same database by another host name; the client's schema is the one
            // PGOPTIONS names last, so that group is written while it names the source's.
            ConnectionText other = source;
            const QString port = source.dataSource.section(':', 1);
            other.dataSource =
                (source.dataSource.startsWith("127.") ? QStringLiteral("localhost:") : QStringLiteral("127.0.0.1:")) +
                port;
            writeTestGroup(ini, "SDB3", QStringLiteral("ต้นทางชื่ออื่น"), other);
            m_sourceOptions = qgetenv("PGOPTIONS");
        } else {
            ini.WriteString("SDB3", "COMPANY", QStringLiteral("ต้นทางชื่ออื่น"));
            ini.WriteString("SDB3", "DBNAME", QFileInfo(source.dataSource).absoluteFilePath());
        }
        writeTestGroup(ini, "SDB2", QStringLiteral("ปลายทาง"), dest);
        if (!isPg()) ini.WriteString("SDB2", "DBNAME", QFileInfo(dest.dataSource).fileName());
        m_destOptions = qgetenv("PGOPTIONS");
        ini.WriteString("SDB4", "COMPANY", QStringLiteral("ไม่มีอยู่"));
        if (isPg()) {
            ini.WriteString("SDB4", "DBTYPE", "PGSQL");
            ini.WriteString("SDB4", "SERVERNAME", "127.0.0.1:1");
        } else {
            ini.WriteString("SDB4", "DBNAME", "no/such/folder/x.db");
        }

        m_answers.msgBox([this](const QString& prompt, MsgStyle style, const QString&) {
            prompts << prompt;
            if (buttonsOf(style) != MsgStyle::YesNo) return MsgAnswer::Ok;
            if (answers.empty()) return MsgAnswer::Yes;
            const MsgAnswer a = answers.front();
            answers.pop_front();
            return a;
        });
        m_answers.errorWindow([this](frmErrDes& w) {
            errors << w.errDescription();
            return int(ErrWindowDismiss);
        });
    }
    void TearDown() override {
        qunsetenv("PGOPTIONS");
        setProgramFolder(QString());
        gobjConnection().Close();
        DbTest::TearDown();
    }

    std::unique_ptr<frm_Sys_TransferBTCompany> openWindow() {
        auto w = std::make_unique<frm_Sys_TransferBTCompany>();
        w->setCompanyLogin([this](const QString& company) { return login(company); });
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }
    void choose(frm_Sys_TransferBTCompany& w, const char* group) {
        for (int i = 0; i < w.cboDestination->count(); ++i)
            if (w.cboDestination->itemText(i).startsWith(QStringLiteral("{%1}").arg(QLatin1String(group))))
                w.cboDestination->setCurrentIndex(i);
    }
    // The destination's users and rights as a new company has them: its administrator alone,
    // whose password is the transfer user's.
    void adminOnlyDestination() {
        for (const char* t : {"tb_sys_userpermission", "tb_sys_user", "tb_sys_employee", "tb_sys_groupuser",
                              "tb_sys_grouppermission", "tb_sys_menu"})
            m_dest.conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        schema::InitialAdmin admin;
        admin.passwordHash = transferUserHash();
        schema::insertSystemInitialValues(m_dest.conn, admin);
    }
    void tick(frm_Sys_TransferBTCompany& w, int row, bool on = true) {
        w.ListView1->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    // Starts the run and waits for its end when it got past its checks.
    bool start(frm_Sys_TransferBTCompany& w) {
        QSignalSpy ended(&w, &frm_Sys_TransferBTCompany::runEnded);
        QTest::mouseClick(w.cmdStart, Qt::LeftButton);
        if (!w.isRunning()) return false;
        EXPECT_TRUE(ended.wait(60000));
        return true;
    }
    qint64 count(Connection& c, const char* table) {
        return c.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toLongLong();
    }
    // Every row of every table of a company, a line a row, in key order.
    QStringList everyRow(Connection& c) {
        QStringList out;
        for (const schema::Table& t : schema::Registry::instance().tables()) {
            QString sql = QStringLiteral("SELECT * FROM ") + t.name;
            if (!t.key.isEmpty()) sql += QStringLiteral(" ORDER BY ") + t.key.join(QLatin1Char(','));
            QSqlQuery q = c.Query(sql);
            while (q.next()) {
                QStringList f{t.name};
                for (int i = 0; i < q.record().count(); ++i)
                    f << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                out << f.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    OtherDb m_dest;
    QByteArray m_sourceOptions, m_destOptions;
    QStringList prompts, errors;
    std::deque<MsgAnswer> answers;
    CompanyLoginAsk login;  // answers the destination's log-in

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

}  // namespace

TEST_P(TransferWindowTest, RowsAreFilledByTheEditingControls) {
    auto w = openWindow();
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 10);
    EXPECT_EQ(w->ListView1->currentItem(), w->ListView1->topLevelItem(0));
    EXPECT_FALSE(w->fraCondition->isEnabled());
    EXPECT_EQ(w->fraCondition->title(), QStringLiteral("เงื่อนไข.. (1. ข้อมูลหลัก)"));
    EXPECT_TRUE(w->optOption[1]->isChecked());
    EXPECT_EQ(w->txtDocdate[0]->Text(), QStringLiteral("__/__/____"));
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("==> NONE")));
    EXPECT_TRUE(w->cboDataSource->currentText().startsWith(QStringLiteral("{SDB1}")));
    EXPECT_FALSE(w->cmdStart->isEnabled());
    EXPECT_TRUE(w->chkLink->isChecked());

    tick(*w, 0);
    EXPECT_FALSE(w->fraCondition->isEnabled());
    tick(*w, 1);
    EXPECT_EQ(w->ListView1->currentItem(), w->ListView1->topLevelItem(1));
    EXPECT_TRUE(w->fraCondition->isEnabled());

    // A mistyped bound: Apply refuses it, the focus on its box, the row as it was.
    w->txtDocdate[0]->setText("01/01/2567");
    w->txtDocdate[1]->setText("31/02/2567");
    w->optOption[2]->setChecked(true);
    QTest::mouseClick(w->cmdApply, Qt::LeftButton);
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts.last().contains("31/02/2567"));
    EXPECT_TRUE(w->txtDocdate[1]->hasFocus());
    EXPECT_EQ(w->rows()[1].option, QStringLiteral("S"));
    EXPECT_FALSE(w->rows()[1].to);

    w->txtDocdate[1]->setText("31/12/2567");
    QTest::mouseClick(w->cmdApply, Qt::LeftButton);
    EXPECT_EQ(w->rows()[1].from, QDate(2024, 1, 1));
    EXPECT_EQ(w->rows()[1].to, QDate(2024, 12, 31));
    EXPECT_EQ(w->rows()[1].option, QStringLiteral("R"));
    EXPECT_EQ(w->ListView1->topLevelItem(1)->text(1),
              QStringLiteral(" (docdate between '2024-01-01' and '2024-12-31') "));
    EXPECT_EQ(w->ListView1->topLevelItem(1)->text(2), QStringLiteral("R"));

    // Only the to date: the "<=" form.
    w->txtDocdate[0]->setText("__/__/____");
    QTest::mouseClick(w->cmdApply, Qt::LeftButton);
    EXPECT_EQ(w->ListView1->topLevelItem(1)->text(1), QStringLiteral(" docdate <='2024-12-31' "));

    // An unticked document row keeps its range; it takes the option and the texts.
    tick(*w, 1, false);
    EXPECT_FALSE(w->fraCondition->isEnabled());
    w->optOption[0]->setChecked(true);
    QTest::mouseClick(w->cmdApply, Qt::LeftButton);
    EXPECT_EQ(w->rows()[1].option, QStringLiteral("N"));
    EXPECT_EQ(w->rows()[1].to, QDate(2024, 12, 31));

    // Apply All: the ticked master row takes the option only, a ticked document row all.
    tick(*w, 2);
    w->txtDocdate[0]->setText("01/03/2567");
    w->txtDocdate[1]->setText("31/03/2567");
    w->optOption[2]->setChecked(true);
    QTest::mouseClick(w->cmdApplyAll, Qt::LeftButton);
    EXPECT_EQ(w->rows()[0].option, QStringLiteral("R"));
    EXPECT_FALSE(w->rows()[0].from);
    EXPECT_EQ(w->rows()[2].option, QStringLiteral("R"));
    EXPECT_EQ(w->rows()[2].from, QDate(2024, 3, 1));
    EXPECT_EQ(w->rows()[1].option, QStringLiteral("N"));

    // Double-click toggles the tick and shows the row.
    QTreeWidgetItem* d4 = w->ListView1->topLevelItem(3);
    emit w->ListView1->itemDoubleClicked(d4, 0);
    EXPECT_TRUE(w->rows()[3].ticked);

    // The close box is refused; the Close button closes.
    w->close();
    EXPECT_TRUE(w->isVisible());
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
}

// The result list's columns as wide as the window draws them, and the window centred on the
// screen and then raised by 100 twips, within the screen.
TEST_P(TransferWindowTest, TheListsAndTheWindowAreSizedAndPlacedAsDrawn) {
    auto w = openWindow();
    QApplication::processEvents();
    const auto px = [](int twips) { return twips / 15; };
    EXPECT_EQ(w->ListView2->columnWidth(0), px(4785));
    EXPECT_EQ(w->ListView2->columnWidth(1), px(900));
    const QRect area = w->screen()->availableGeometry(), frame = w->frameGeometry();
    ASSERT_TRUE(area.contains(frame)) << frame.width() << "x" << frame.height();
    const int raised = qRound(100.0 * w->logicalDpiY() / 1440);
    EXPECT_NEAR(frame.left(), area.left() + (area.width() - frame.width()) / 2.0, 1);
    EXPECT_NEAR(frame.top(), area.top() + (area.height() - frame.height()) / 2.0 - raised, 1);
}

TEST_P(TransferWindowTest, TheSavedSetup) {
    {
        auto w = openWindow();
        QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts.last(), QStringLiteral("ไม่พบรูปแบบที่กำหนด.."));
        tick(*w, 1);
        w->txtDocdate[0]->setText("01/01/2567");
        w->txtDocdate[1]->setText("31/12/2567");
        w->optOption[2]->setChecked(true);
        QTest::mouseClick(w->cmdApply, Qt::LeftButton);
        w->chkLink->setChecked(false);
        QTest::mouseClick(w->cmdSave, Qt::LeftButton);
        EXPECT_EQ(prompts.last(), QStringLiteral("ทำการ บันทึกรูปแบบ เสร็จเรียบร้อย.."));
    }
    auto w = openWindow();
    QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
    EXPECT_TRUE(w->rows()[1].ticked);
    EXPECT_EQ(w->rows()[1].to, QDate(2024, 12, 31));
    EXPECT_FALSE(w->chkLink->isChecked());
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(1));
    EXPECT_TRUE(w->optOption[2]->isChecked());
    EXPECT_EQ(w->txtDocdate[0]->Text(), QStringLiteral("01/01/2567"));

    // Bad keys are listed in one message; their rows come back unticked and empty.
    clsIniFiles ini;
    ini.setIniFile(transferSetupPath());
    ini.WriteString("DETAIL", "D2", "T, docdate >='2024-13-01' ,R,,");
    ini.WriteString("DETAIL", "D3", "T,,S,,,");
    prompts.clear();
    QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains("D2:") && prompts[0].contains("D3:")) << prompts[0].toStdString();
    EXPECT_FALSE(w->rows()[1].ticked);

    // A file that cannot be written is told, and never as saved.
    QFile::remove(transferSetupPath());
    ASSERT_TRUE(QDir().mkpath(transferSetupPath()));
    prompts.clear();
    QTest::mouseClick(w->cmdSave, Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("ไม่สำเร็จ"))) << prompts[0].toStdString();
}

TEST_P(TransferWindowTest, TheRunRefuses) {
    auto w = openWindow();
    tick(*w, 0);
    // The same entry: refused before the question.
    choose(*w, "SDB1");
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_FALSE(start(*w));
    EXPECT_EQ(prompts, QStringList{kSame});
    EXPECT_TRUE(w->cboDestination->hasFocus());

    // Another entry naming the same database: refused after the question.
    if (isPg()) qputenv("PGOPTIONS", m_sourceOptions);
    prompts.clear();
    choose(*w, "SDB3");
    EXPECT_FALSE(start(*w));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1], kSame);
    if (isPg()) qputenv("PGOPTIONS", m_destOptions);

    // Unreachable.
    prompts.clear();
    choose(*w, "SDB4");
    EXPECT_FALSE(start(*w));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1], QStringLiteral("ไม่สามารถติดต่อข้อมูลปลายทางได้ โปรดตรวจสอบอีกครั้ง.."));
}

TEST_P(TransferWindowTest, TheDestinationsStructureAndUse) {
    auto w = openWindow();
    tick(*w, 0);
    choose(*w, "SDB2");

    // No at the question: nothing.
    answers = {MsgAnswer::No};
    EXPECT_FALSE(start(*w));
    EXPECT_EQ(prompts.size(), 1);

    // Newer: refused.
    m_dest.conn.Execute("UPDATE tb_sys_version SET VersionID = '9.0'");
    prompts.clear();
    EXPECT_FALSE(start(*w));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("ใหม่กว่าโปรแกรม")));

    // Older: offered the upgrade; No stops with the structure as it was.
    m_dest.conn.Execute("UPDATE tb_sys_version SET VersionID = '3.0'");
    prompts.clear();
    answers = {MsgAnswer::Yes, MsgAnswer::No};
    EXPECT_FALSE(start(*w));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("เก่ากว่าโปรแกรม")));
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("(รุ่น 3.0) เก่ากว่าโปรแกรม (รุ่น %1)").arg(schema::kStructureVersion)))
        << prompts[1].toStdString();
    EXPECT_EQ(transfer::structureOf(m_dest.conn), transfer::Structure::Older);

    // Open at another workstation: refused, naming it.
    m_dest.conn.Execute(QStringLiteral("UPDATE tb_sys_version SET VersionID = ?"), {schema::kStructureVersion});
    Connection other;
    ASSERT_TRUE(other.Open(m_dest.conn.reopenText()));
    ASSERT_TRUE(other.markInUse("WS-OTHER")) << other.lastError().toStdString();
    prompts.clear();
    EXPECT_FALSE(start(*w));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].contains("WS-OTHER")) << prompts[1].toStdString();
    other.Close();

    // Older, upgraded: the run goes.
    m_dest.conn.Execute("UPDATE tb_sys_version SET VersionID = '3.0'");
    prompts.clear();
    answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    EXPECT_TRUE(start(*w));
    EXPECT_EQ(transfer::structureOf(m_dest.conn), transfer::Structure::Current);
    EXPECT_EQ(w->outcomes()[0].status, transfer::ItemOutcome::Status::Copied);

    // This program's version without what a later build's upgrade brings: said so, not
    // as an older version than its own.
    m_dest.conn.Execute("DROP INDEX ix_vat_doctax_docref");
    prompts.clear();
    answers = {MsgAnswer::Yes, MsgAnswer::No};
    EXPECT_FALSE(start(*w));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].startsWith(
        QStringLiteral("โครงสร้างข้อมูลปลายทางเป็นรุ่น %1 เท่ากับโปรแกรม แต่ยังปรับปรุงไม่ครบ").arg(schema::kStructureVersion)))
        << prompts[1].toStdString();
    EXPECT_FALSE(prompts[1].contains(QStringLiteral("เก่ากว่า"))) << prompts[1].toStdString();
    EXPECT_EQ(transfer::structureOf(m_dest.conn), transfer::Structure::Older);
}

TEST_P(TransferWindowTest, ARunToItsEndAndARunCancelled) {
    conn.Execute("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'ลูกค้า ก''ข'), ('C2', 'ลูกค้า ค')");
    conn.Execute("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')");
    auto w = openWindow();
    choose(*w, "SDB2");
    tick(*w, 0);
    w->optOption[0]->setChecked(true);
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    QTest::mouseClick(w->cmdApply, Qt::LeftButton);
    tick(*w, 1);
    ASSERT_TRUE(start(*w));
    EXPECT_EQ(prompts.last(), QStringLiteral("สิ้นสุดการ การโอนข้อมูล.."));
    EXPECT_EQ(w->ListView2->topLevelItem(0)->text(1), QStringLiteral("3"));
    EXPECT_TRUE(w->ListView2->topLevelItem(0)->text(2).startsWith(QStringLiteral("โอนแล้ว")));
    // The purchases item, declared, copies the source's none.
    EXPECT_TRUE(w->ListView2->topLevelItem(1)->text(2).startsWith(QStringLiteral("โอนแล้ว")));
    EXPECT_EQ(w->ListView2->topLevelItem(1)->text(1), QStringLiteral("0"));
    EXPECT_EQ(w->ListView2->topLevelItem(2)->text(1), QStringLiteral("0"));
    EXPECT_EQ(count(m_dest.conn, "tb_ar_person"), 2);
    EXPECT_TRUE(w->lblProcess->text().isEmpty());
    EXPECT_TRUE(w->cmdStart->isEnabled() && w->cmdClose->isEnabled());

    // Cancelled part-way: the item stands as before it, the list tells.
    conn.Execute("INSERT INTO tb_ar_person (id, name) VALUES ('C3', 'ลูกค้า ง')");
    frm_Sys_TransferBTCompany* window = w.get();
    window->setStepObserver([window](const QString& procedure) {
        if (procedure == QLatin1String("uf_transfer_tb_ar_person"))
            QMetaObject::invokeMethod(window->cmdCancel, "click", Qt::BlockingQueuedConnection);
    });
    ASSERT_TRUE(start(*w));
    EXPECT_EQ(w->outcomes()[0].status, transfer::ItemOutcome::Status::Cancelled)
        << w->outcomes()[0].text().toStdString();
    EXPECT_TRUE(w->ListView2->topLevelItem(0)->text(2).contains(QStringLiteral("ยกเลิก")));
    EXPECT_EQ(w->ListView2->topLevelItem(0)->text(1), QStringLiteral("0"));
    EXPECT_EQ(count(m_dest.conn, "tb_ar_person"), 2);
}

// A run that took an item back says so, naming the item and its failure, and does not say it
// ended as one that copied everything; a source text no store writes (a NUL) refuses the run
// whole before anything is copied, named.
TEST_P(TransferWindowTest, AnItemTakenBackOrARunRefusedIsToldAndTheRunDoesNotSayItEnded) {
    conn.Execute("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'ลูกค้า ก')");
    conn.Execute("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')");
    const QString ended = QStringLiteral("สิ้นสุดการ การโอนข้อมูล..");
    auto w = openWindow();
    choose(*w, "SDB2");
    tick(*w, 0);
    tick(*w, 1);
    w->setStepObserver([](const QString& procedure) {
        if (procedure == QLatin1String("uf_transfer_tb_ar_person")) throw SvError(5, QStringLiteral("ขัดข้องทดสอบ"));
    });
    const QStringList before = everyRow(m_dest.conn);
    ASSERT_TRUE(start(*w));
    ASSERT_EQ(w->outcomes()[0].status, transfer::ItemOutcome::Status::RolledBack);
    EXPECT_EQ(w->outcomes()[1].status, transfer::ItemOutcome::Status::Copied);
    EXPECT_FALSE(prompts.contains(ended)) << prompts.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(prompts.isEmpty());
    for (const QString& named : {QStringLiteral("โอนข้อมูลไม่ครบ"), w->ListView2->topLevelItem(0)->text(0),
                                 QStringLiteral("uf_transfer_tb_ar_person"), QStringLiteral("ขัดข้องทดสอบ")})
        EXPECT_TRUE(prompts.last().contains(named)) << named.toStdString() << ": " << prompts.last().toStdString();
    EXPECT_EQ(everyRow(m_dest.conn), before);

    if (isPg()) return;  // a server's text holds no NUL
    w->setStepObserver({});
    conn.Execute("UPDATE tb_ar_person SET name = 'N' || char(0) || 'UL' WHERE id = 'C1'");
    prompts.clear();
    ASSERT_TRUE(start(*w));
    EXPECT_FALSE(prompts.contains(ended)) << prompts.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(prompts.isEmpty());
    for (const QString& named : {QStringLiteral("tb_ar_person"), QStringLiteral("C1"), QStringLiteral("NUL")})
        EXPECT_TRUE(prompts.last().contains(named)) << named.toStdString() << ": " << prompts.last().toStdString();
    EXPECT_EQ(everyRow(m_dest.conn), before);
}

// A cancel while the sales item runs: the destination stands as the master and purchase
// items left it, the list shows the sales item cancelled and the items after it not run.
TEST_P(TransferWindowTest, ACancelDuringTheSalesItem) {
    conn.Execute("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'ลูกค้า ก')");
    for (TradingKind k : {TradingKind::CashPurchase, TradingKind::CashSale}) {
        const TradingKindRow& r = tradingKind(k);
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate) VALUES ('X1', '2024-03-10')").arg(r.table));
        conn.Execute(
            QStringLiteral("INSERT INTO %1 (docno, rowitem, productid) VALUES ('X1', 1, 'P1')").arg(r.lineTable()));
    }
    conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate) VALUES ('Q1', '2024-03-10')")
                     .arg(orderKind(OrderKind::Quotation).table));
    conn.Execute("INSERT INTO tb_ic_transfer (docno, docdate) VALUES ('T1', '2024-03-11')");
    conn.Execute("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate) VALUES ('GL', 'GJ', 'V1', '2024-03-12')");
    auto w = openWindow();
    choose(*w, "SDB2");
    const int items = w->ListView1->topLevelItemCount();
    ASSERT_EQ(items, 10);
    auto runThrough = [&](int last) {
        for (int i = 0; i < items; ++i) tick(*w, i, i <= last);
        w->optOption[0]->setChecked(true);
        QTest::mouseClick(w->cmdApplyAll, Qt::LeftButton);
        return start(*w);
    };
    // The master and purchase items alone, for what the destination looks like after them.
    ASSERT_TRUE(runThrough(1));
    ASSERT_EQ(w->outcomes()[1].status, transfer::ItemOutcome::Status::Copied) << w->outcomes()[1].text().toStdString();
    const QStringList afterPurchases = everyRow(m_dest.conn);
    ASSERT_EQ(count(m_dest.conn, "tb_pur_purchase_cash"), 1);

    frm_Sys_TransferBTCompany* window = w.get();
    window->setStepObserver([window](const QString& procedure) {
        if (procedure == QLatin1String("uf_transfer_tb_sal_salecash"))
            QMetaObject::invokeMethod(window->cmdCancel, "click", Qt::BlockingQueuedConnection);
    });
    ASSERT_TRUE(runThrough(items - 1));
    using S = transfer::ItemOutcome::Status;
    const QVector<transfer::ItemOutcome>& out = w->outcomes();
    ASSERT_EQ(out.size(), items);
    EXPECT_EQ(out[0].status, S::Copied);
    EXPECT_EQ(out[1].status, S::Copied);
    EXPECT_EQ(out[2].status, S::Cancelled) << out[2].text().toStdString();
    EXPECT_TRUE(w->ListView2->topLevelItem(2)->text(2).contains(QStringLiteral("ยกเลิก")));
    for (int i = 3; i < items; ++i) {
        EXPECT_EQ(out[i].status, S::NotRun) << i;
        EXPECT_EQ(w->ListView2->topLevelItem(i)->text(2), QStringLiteral("ไม่ได้โอน")) << i;
    }
    EXPECT_EQ(everyRow(m_dest.conn), afterPurchases);
}

INSTANTIATE_DB_TEST(TransferWindowTest);

// Another company is written only for one of its own users, checked as its log-in checks
// them, who holds the transfer's right there; a refusal or a cancel leaves it untouched.
TEST_P(TransferWindowTest, TheDestinationsOwnUserAndRight) {
    conn.Execute("INSERT INTO tb_ar_person (id, name) VALUES ('A1', 'ลูกค้า ก')");
    m_dest.conn.Execute("INSERT INTO tb_ar_person (id, name) VALUES ('B1', 'ลูกค้า ข')");
    m_dest.conn.Execute("UPDATE tb_sys_version SET VersionID = '3.0'");
    const QString wrong = QStringLiteral("รหัสผู้ใช้ หรือ รหัสผ่าน ของข้อมูลปลายทางไม่ถูกต้อง จึงโอนข้อมูลไม่ได้..");
    const QString noRight = QStringLiteral("ผู้ใช้ MOVER ไม่มีสิทธิ์โอนข้อมูลเข้าข้อมูลปลายทาง จึงโอนข้อมูลไม่ได้..");
    auto w = openWindow();
    choose(*w, "SDB2");
    tick(*w, 0);
    w->optOption[0]->setChecked(true);
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    QTest::mouseClick(w->cmdApply, Qt::LeftButton);

    const struct {
        const char* name;
        const char* password;  // nullptr: the log-in is cancelled
        const char* rights;    // the user's rights under the transfer's id
        QString refusal;       // empty: nothing said
    } refused[] = {
        {"wrong password", "not-it", "MIED", wrong},
        {"log-in cancelled", nullptr, "MIED", QString()},
        {"no rights row", "move-it", nullptr, noRight},
        {"rights without M", "move-it", "IED", noRight},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        m_dest.conn.Execute("DELETE FROM tb_sys_userpermission");
        if (c.rights)
            m_dest.conn.Execute(
                "INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) VALUES (?, ?, ?, ?)",
                {QStringLiteral("MOVE"), kTransferUser, QString::fromLatin1(menuid::kCompanyTransfer),
                 QString::fromLatin1(c.rights)});
        if (c.password)
            login = transferLogin(QString::fromUtf8(c.password));
        else
            login = [](const QString&) { return std::optional<CompanyCredentials>(); };
        prompts.clear();
        EXPECT_FALSE(start(*w));
        ASSERT_EQ(prompts.size(), c.refusal.isEmpty() ? 1 : 2);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(prompts[1], c.refusal);
        }
        // Nothing of the destination written: not its structure, not its rows.
        EXPECT_EQ(transfer::structureOf(m_dest.conn), transfer::Structure::Older);
        EXPECT_EQ(m_dest.conn.Scalar("SELECT id FROM tb_ar_person").toString(), QStringLiteral("B1"));
    }

    // The destination's own user with the right, then its administrator: the run goes.
    m_dest.conn.Execute("DELETE FROM tb_sys_userpermission");
    m_dest.conn.Execute("DELETE FROM tb_sys_user");
    addTransferUser(m_dest.conn);
    login = transferLogin();
    prompts.clear();
    answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    ASSERT_TRUE(start(*w));
    EXPECT_EQ(m_dest.conn.Scalar("SELECT id FROM tb_ar_person").toString(), QStringLiteral("A1"));

    adminOnlyDestination();
    conn.Execute("UPDATE tb_ar_person SET name = 'ลูกค้า ค'");
    login = [](const QString&) {
        return std::optional<CompanyCredentials>(CompanyCredentials{QStringLiteral("ADMIN"), kTransferPassword});
    };
    prompts.clear();
    ASSERT_TRUE(start(*w)) << prompts.join('\n').toStdString() << errors.join('\n').toStdString();
    EXPECT_EQ(m_dest.conn.Scalar("SELECT name FROM tb_ar_person").toString(), QStringLiteral("ลูกค้า ค"));
}

// A destination made before the tools had rights rows: its log-in reads the transfer's right
// as the upgrade the run offers will leave it (a rights row of the transfer the user holds
// already is kept; else the holders of the maintenance right, in capital letters, get it),
// so its administrator passes and a clerk does not, and each user gets the same answer once
// the destination is upgraded; nothing is written before the right is held.
TEST_P(TransferWindowTest, ADestinationFromBeforeTheToolsRightsRowsReadsThemAsUpgraded) {
    adminOnlyDestination();
    addTransferUser(m_dest.conn, QString());
    conn.Execute("INSERT INTO tb_ar_person (id, name) VALUES ('A1', 'ลูกค้า ก')");
    auto w = openWindow();
    choose(*w, "SDB2");
    tick(*w, 0);
    const QString noRight = QStringLiteral("ผู้ใช้ %1 ไม่มีสิทธิ์โอนข้อมูลเข้าข้อมูลปลายทาง จึงโอนข้อมูลไม่ได้..");
    const struct {
        const char* user;
        const char* settings;  // MOVER's rights under the settings window's id; nullptr: none
        const char* transfer;  // MOVER's rights row of the transfer already held; nullptr: none
        bool passes;
    } cases[] = {
        {"MOVER", nullptr, nullptr, false}, {"MOVER", "M", nullptr, false},   {"MOVER", "Med", nullptr, false},
        {"MOVER", "mED", nullptr, false},   {"MOVER", "MIED", nullptr, true}, {"ADMIN", nullptr, nullptr, true},
        {"MOVER", "MIED", "V", false},      {"MOVER", "MIED", "M", true},     {"MOVER", nullptr, "M", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + (c.settings ? c.settings : "-") + " " +
                     (c.transfer ? c.transfer : "-"));
        const QString tools = QStringLiteral("(menuid LIKE 'B04%' OR menuid LIKE '119%S2')");
        for (const char* t : {"tb_sys_menu", "tb_sys_grouppermission", "tb_sys_userpermission"})
            m_dest.conn.Execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(t), tools));
        m_dest.conn.Execute("DELETE FROM tb_sys_userpermission WHERE userid = ?", {kTransferUser});
        for (const auto& [menu, rights] :
             {std::pair{menuid::kSettings, c.settings}, std::pair{menuid::kCompanyTransfer, c.transfer}})
            if (rights)
                m_dest.conn.Execute(
                    "INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) VALUES ('MOVE', ?, ?, ?)",
                    {kTransferUser, QString::fromLatin1(menu), QString::fromLatin1(rights)});
        m_dest.conn.Execute("DELETE FROM tb_ar_person");
        m_dest.conn.Execute("UPDATE tb_sys_version SET VersionID = '3.0'");
        const QString user = QString::fromLatin1(c.user);
        login = [user](const QString&) {
            return std::optional<CompanyCredentials>(CompanyCredentials{user, kTransferPassword});
        };
        prompts.clear();
        answers = {MsgAnswer::Yes, MsgAnswer::Yes};
        EXPECT_EQ(start(*w), c.passes) << prompts.join('\n').toStdString();
        if (c.passes) {
            EXPECT_EQ(transfer::structureOf(m_dest.conn), transfer::Structure::Current);
            EXPECT_EQ(m_dest.conn.Scalar("SELECT id FROM tb_ar_person").toString(), QStringLiteral("A1"));
        } else {
            EXPECT_EQ(prompts.value(1), noRight.arg(user));
            EXPECT_EQ(transfer::structureOf(m_dest.conn), transfer::Structure::Older);
            EXPECT_EQ(m_dest.conn.Scalar("SELECT COUNT(*) FROM tb_ar_person").toInt(), 0);
            ASSERT_TRUE(uf_verify_db_v4(m_dest.conn));
        }
        // Upgraded: the same answer.
        m_dest.conn.Execute("DELETE FROM tb_ar_person");
        prompts.clear();
        answers = {MsgAnswer::Yes, MsgAnswer::Yes};
        EXPECT_EQ(start(*w), c.passes) << prompts.join('\n').toStdString();
        EXPECT_EQ(m_dest.conn.Scalar("SELECT COUNT(*) FROM tb_ar_person").toInt(), c.passes ? 1 : 0);
        if (!c.passes) {
            EXPECT_TRUE(prompts.contains(noRight.arg(user))) << prompts.join('\n').toStdString();
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
