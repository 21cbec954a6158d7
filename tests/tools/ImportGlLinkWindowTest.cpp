// The outside-ledger import window through its real widgets, on an Access group and on a
// SQLite ODBC group: the opening state, the question, the run and its summary, a failure
// reported with nothing changed, a journal that repeats a voucher number, and a data source
// that does not exist.
#include "session/MenuRegistry.h"
#include "support/OutsideLedgers.h"
#include "support/ShownMessageBoxes.h"
#include "tools/ToolsFixture.h"
#include "tools/frm_Sys_ImportDBFrom_PLM.h"
#include "widgets/LedgerRunWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ImportGlLinkWindowTest : public ToolsTest {
protected:
    void TearDown() override {
        w.reset();
        ledger.reset();
        ToolsTest::TearDown();
    }
    // A window on a group of the kind holding the fixture; false when it cannot be set up.
    bool openOn(OutsideKind kind, const QString& fixture) {
        w.reset();
        ledger.reset();
        ledger = std::make_unique<OutsideLedger>(kind, fixture);
        if (!ledger->skipped().isEmpty()) return false;
        if (kind != OutsideKind::Access) {
            QString error;
            EXPECT_TRUE(loadAccessFixture(*ledger, fixture, &error)) << error.toStdString();
        }
        const WindowFactory make = windowFactory(QStringLiteral("frm_Sys_ImportDBFrom_PLM"));
        EXPECT_TRUE(make);
        w.reset(qobject_cast<frm_Sys_ImportDBFrom_PLM*>(make()));
        return w != nullptr;
    }
    void tick(std::initializer_list<int> rows) {
        for (int i = 0; i < w->ListView1->count(); ++i) w->ListView1->item(i)->setCheckState(Qt::Unchecked);
        for (int r : rows) w->ListView1->item(r)->setCheckState(Qt::Checked);
    }
    qint64 rows(const QString& table) { return count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)); }

    std::unique_ptr<OutsideLedger> ledger;
    std::unique_ptr<frm_Sys_ImportDBFrom_PLM> w;
};

TEST_P(ImportGlLinkWindowTest, RunsTheTickedItemsAndTellsTheSummary) {
    for (OutsideKind kind : {OutsideKind::Access, OutsideKind::SqliteOdbc}) {
        SCOPED_TRACE(outsideName(::testing::TestParamInfo<OutsideKind>(kind, 0)));
        if (!openOn(kind, QStringLiteral("outside-ledger-small.mdb"))) continue;
        prompts.clear();
        errors.clear();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("โอนข้อมูลหลัก (โอนเข้า)"));
        ASSERT_EQ(w->ListView1->count(), 10);
        EXPECT_EQ(w->ListView1->item(9)->text(), QStringLiteral("ข้อมูลบัญชี(GL)"));
        EXPECT_EQ(w->ListView1->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(w->ListView1->item(1)->checkState(), Qt::Checked);
        EXPECT_EQ(w->ListView1->item(2)->checkState(), Qt::Unchecked);
        EXPECT_TRUE(w->chkdeleteall->isChecked());
        ASSERT_EQ(w->cboDataSource->count(), 1);
        w->cboDataSource->setCurrentIndex(0);

        // No: nothing changes.
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('ZZ', 'ก่อน')"));
        msgAnswer = MsgAnswer::No;
        w->cmdOk->click();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_book WHERE bookid = 'ZZ'")), 1);

        msgAnswer = MsgAnswer::Yes;
        prompts.clear();
        w->cmdOk->click();
        ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompts[1], QStringLiteral("ได้ทำการนำเข้าข้อมูล\n  - ข้อมูลผังบัญชี      8     รายการ\r\n"
                                             "  - ข้อมูลสมุดบัญชี      5     รายการ\r\n"));
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(rows(QStringLiteral("tb_gl_accchart")), 8);
        EXPECT_EQ(rows(QStringLiteral("tb_gl_book")), 5);  // delete-all emptied it first

        // The stores item meets a NULL code: the error window, no end message, nothing changed.
        tick({1, 4});
        prompts.clear();
        w->cmdOk->click();
        EXPECT_EQ(prompts.size(), 1);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0], QStringLiteral("cmdOk_Click"));
        EXPECT_EQ(rows(QStringLiteral("tb_gl_book")), 5);
        EXPECT_EQ(rows(QStringLiteral("tb_ic_store")), 0);
        EXPECT_TRUE(w->cmdOk->isEnabled());
    }
}

// Every text a label shows while the watch lives, in order: those it holds around each call
// queued to it (a run's steps reach the label so from the worker's thread), and its last.
class LabelTexts : public QObject {
public:
    explicit LabelTexts(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    ~LabelTexts() override { m_label->removeEventFilter(this); }
    // Those seen, and the label's text now.
    QStringList texts() const {
        QStringList out = m_texts;
        if (out.isEmpty() || out.last() != m_label->text()) out << m_label->text();
        return out;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_label || event->type() != QEvent::MetaCall) return false;
        seen();
        m_label->removeEventFilter(this);
        QCoreApplication::sendEvent(m_label, event);
        m_label->installEventFilter(this);
        seen();
        return true;
    }

private:
    void seen() {
        if (m_texts.isEmpty() || m_texts.last() != m_label->text()) m_texts << m_label->text();
    }

    QLabel* m_label;
    QStringList m_texts;
};

// The status line walks through the run: the waiting text, the source and the company
// reached, each ticked table emptied in list order before any item runs, each item, the
// commit of the run's one transaction, the end;
// a source that cannot be reached leaves "ERROR...". Enter moves on from box to box.
TEST_P(ImportGlLinkWindowTest, TheStatusLineTellsEachStepAndEnterMovesOn) {
    if (!openOn(OutsideKind::Access, QStringLiteral("outside-ledger-small.mdb"))) GTEST_SKIP() << "no fixture";
    EXPECT_EQ(w->lblstatus->text(), QStringLiteral("สถานะการดำเนินการ..."));
    EXPECT_TRUE(w->lblstatus->isVisibleTo(w.get()));

    w->show();
    w->activateWindow();
    QApplication::processEvents();
    w->cboDataSource->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    for (QWidget* next : std::initializer_list<QWidget*>{w->cboDestination, w->ListView1, w->chkdeleteall, w->cmdOk}) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(at, &enter);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), next) << at->objectName().toStdString();
    }

    w->cboDataSource->setCurrentIndex(0);
    tick({0, 7});
    msgAnswer = MsgAnswer::Yes;
    {
        LabelTexts shown(w->lblstatus);
        w->cmdOk->click();
        EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(shown.texts(),
                  (QStringList{QStringLiteral("กำลังทำการติดต่อข้อมูลต้นทาง.."), QStringLiteral("กำลังทำการติดต่อข้อมูลปลายทาง.."),
                               QStringLiteral("กำลังทำการลบข้อมูล ==> tb_gl_accchart"),
                               QStringLiteral("กำลังทำการลบข้อมูล ==> tb_ap_person"),
                               QStringLiteral("กำลังทำการโอนข้อมูลผังบัญชี.."), QStringLiteral("กำลังทำการโอนข้อมูลเจ้าหนี้.."),
                               QStringLiteral("บันทึกข้อมูล..."), QStringLiteral("สิ้นสุดการโอนข้อมูล..")}));
    }
    EXPECT_EQ(rows(QStringLiteral("tb_ap_person")), 4);

    // Without delete-all nothing is emptied.
    w->chkdeleteall->setChecked(false);
    tick({1});
    {
        LabelTexts shown(w->lblstatus);
        w->cmdOk->click();
        EXPECT_EQ(shown.texts(),
                  (QStringList{QStringLiteral("กำลังทำการติดต่อข้อมูลต้นทาง.."), QStringLiteral("กำลังทำการติดต่อข้อมูลปลายทาง.."),
                               QStringLiteral("กำลังทำการโอนข้อมูลสมุดบัญชี.."), QStringLiteral("บันทึกข้อมูล..."),
                               QStringLiteral("สิ้นสุดการโอนข้อมูล..")}));
    }

    ledger->writeGroup(QStringLiteral("ODBC"), QStringLiteral("SvNoSuchSource"));
    w->cmdOk->click();
    EXPECT_EQ(w->lblstatus->text(), QStringLiteral("ERROR..."));
}

TEST_P(ImportGlLinkWindowTest, AJournalRepeatingANumberIsWarnedAndWritesNothing) {
    if (!openOn(OutsideKind::Access, QStringLiteral("outside-ledger-duplicate.mdb"))) GTEST_SKIP() << "no fixture";
    w->cboDataSource->setCurrentIndex(0);
    tick({1, 9});
    msgAnswer = MsgAnswer::Yes;
    w->cmdOk->click();
    ASSERT_EQ(prompts.size(), 3) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("เอกสารต้นทางมีการกำหนดเอกสารซ้ำกัน")));
    EXPECT_EQ(prompts[2], QStringLiteral("ได้ทำการนำเข้าข้อมูล\n  - ข้อมูลสมุดบัญชี      5     รายการ\r\n"));
    EXPECT_EQ(rows(QStringLiteral("tb_gl_trans")), 0);
}

TEST_P(ImportGlLinkWindowTest, ADataSourceThatDoesNotExistIsToldInThaiWithTheDriversTextInTheDetails) {
    if (!openOn(OutsideKind::Access, QStringLiteral("outside-ledger-small.mdb"))) GTEST_SKIP() << "no fixture";
    ledger->writeGroup(QStringLiteral("ODBC"), QStringLiteral("SvNoSuchSource"));
    w->cboDataSource->setCurrentIndex(0);
    const QString unreachable = QStringLiteral("ไม่สามารถติดต่อข้อมูลต้นทางได้ โปรดตรวจสอบอีกครั้ง..");

    // The answer sees the message alone; no error window comes before it.
    msgAnswer = MsgAnswer::Yes;
    w->cmdOk->click();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1], unreachable);
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();

    // Shown for real: the driver's own text is the box's details.
    ShownMessageBoxes shown;
    w->cmdOk->click();
    ASSERT_EQ(shown.boxes.size(), 2);
    EXPECT_EQ(shown.boxes[1].text, unreachable);
    EXPECT_TRUE(shown.boxes[1].details.contains(QStringLiteral("Data source name not found")))
        << shown.boxes[1].details.toStdString();
    EXPECT_TRUE(errors.isEmpty());
}

}  // namespace

INSTANTIATE_DB_TEST(ImportGlLinkWindowTest);
