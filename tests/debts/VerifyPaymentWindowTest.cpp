// The receipt and payment checker through its real window on both engines: each tab run
// for both sides, a change of choice emptying the list, the lists appended to their files
// in the data folder in code page 874, and a failed query reported with the list kept.
#include "core/Cp874.h"
#include "core/Maincode.h"
#include "debts/DebtWindows.h"
#include "debts/frm_verify_payment.h"
#include "schema/MenuIds.h"
#include "session/MenuRegistry.h"
#include "support/MasterFormFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

QStringList listRows(const QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = list->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) cells << it->text(c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

class VerifyPaymentWindowTest : public MasterFormTest {
protected:
    // The tester holds the checker's own right, as its menu item asks.
    VerifyPaymentWindowTest() : MasterFormTest({QString::fromLatin1(menuid::kAddinVerifyPayment)}) {}

    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        m_savedPath = gs_apppath;
        gs_apppath = tempPath();
        // Payment S1 of P1 names its own D1, P2's D2 and no debt D9; receipt R1 of no
        // person names P1's D1.
        for (const char* sql : {"INSERT INTO tb_ap_beginterm (docno, personid) VALUES ('D1', 'P1')",
                                "INSERT INTO tb_ap_createap (apprecord, docno, personid) VALUES ('X', 'D2', 'P2')",
                                "INSERT INTO tb_ap_payment (docno, personid) VALUES ('S1', 'P1')",
                                "INSERT INTO tb_ap_payment_sub (docno, docno_ref, rowitem) VALUES ('S1', 'D1', 1)",
                                "INSERT INTO tb_ap_payment_sub (docno, docno_ref, rowitem) VALUES ('S1', 'D2', 2)",
                                "INSERT INTO tb_ap_payment_sub (docno, docno_ref, rowitem) VALUES ('S1', 'D9', 3)",
                                "INSERT INTO tb_ar_beginterm (docno, personid) VALUES ('D1', 'P1')",
                                "INSERT INTO tb_ar_receipt (docno, personid) VALUES ('R1', NULL)",
                                "INSERT INTO tb_ar_receipt_sub (docno, docno_ref, rowitem) VALUES ('R1', 'D1', 1)"})
            conn.Execute(QString::fromLatin1(sql));
    }
    void TearDown() override {
        gs_apppath = m_savedPath;
        MasterFormTest::TearDown();
    }
    QString m_savedPath;
};

TEST_P(VerifyPaymentWindowTest, ChecksBothTabsForBothSidesAndExportsEachList) {
    registerDebtWindows();
    const WindowFactory factory = windowFactory(QStringLiteral("frm_verify_payment"));
    ASSERT_TRUE(factory);
    auto* w = openForm<frm_verify_payment>(factory);
    EXPECT_EQ(w->windowTitle(), u8("ตรวจสอบข้อผิดพลาด"));
    EXPECT_EQ(w->lblCount->text(), u8("ทั้งหมด 0 รายการ"));

    // First tab: payments, then receipts.
    w->cmdOk->click();
    EXPECT_EQ(listRows(w->ListView1), QStringList{"S1|P1|D2|P2"});
    EXPECT_EQ(w->lblCount->text(), u8("ทั้งหมด 1 รายการ"));
    EXPECT_EQ(shownTexts(), QStringList{u8("สิ้นสุดการตรวจสอบ..")});
    w->cboAppRecord->setCurrentIndex(1);
    EXPECT_TRUE(listRows(w->ListView1).isEmpty()) << "a change of choice empties the list";
    EXPECT_EQ(w->lblCount->text(), u8("ทั้งหมด 0 รายการ"));
    w->cmdOk->click();
    EXPECT_EQ(listRows(w->ListView1), QStringList{"R1||D1|P1"}) << "a receipt of no person is another person";

    // Second tab: payables, then receivables (none).
    w->SSTab1->setCurrentIndex(1);
    w->cmdOk2->click();
    EXPECT_EQ(listRows(w->ListView2), QStringList{"S1|P1|D9"});
    EXPECT_TRUE(w->cmdOk2->isEnabled() && w->cmdClose2->isEnabled());

    // Each list appends to its own file in the data folder; No writes nothing.
    const QString path = frm_verify_payment::exportPath(1);
    EXPECT_TRUE(path.startsWith(QDir::toNativeSeparators(tempPath())));
    shown.clear();
    answers = {MsgAnswer::Yes, MsgAnswer::Yes, MsgAnswer::No};
    w->cmdExport[1]->click();
    w->cmdExport[1]->click();
    w->cmdExport[0]->click();
    EXPECT_EQ(shown.size(), 5u) << shownList();
    EXPECT_EQ(shown.back().text, u8("คุณต้องการนำข้อมูลออกเป็นไฟล์ ใช่หรือไม่?"));
    EXPECT_EQ(shown[1].text, u8("ทำการ Export ข้อมูลเรียบร้อย..") + QLatin1Char('\n') + path);
    EXPECT_FALSE(QFile::exists(frm_verify_payment::exportPath(0)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = Cp874::toUnicode(f.readAll());
    EXPECT_EQ(text.count(u8("ตั้งเจ้าหนี้/ตั้งลูกหนี้")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("S1\tP1\tD9")), 2) << text.toStdString();
    w->cboType->setCurrentIndex(1);
    w->cmdOk2->click();
    EXPECT_EQ(w->lblCount2->text(), u8("ทั้งหมด 0 รายการ"));
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// A query that cannot run is reported; the list keeps its rows and no end is announced.
TEST_P(VerifyPaymentWindowTest, AFailedCheckIsReportedAndKeepsTheList) {
    auto* w = openForm<frm_verify_payment>();
    w->cmdOk->click();
    ASSERT_EQ(listRows(w->ListView1).size(), 1);
    dropTable(QStringLiteral("tb_ap_adjustap"));
    shown.clear();
    for (QPushButton* run : {w->cmdOk, w->cmdOk2}) run->click();
    EXPECT_EQ(errorTexts.size(), 2);
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(listRows(w->ListView1).size(), 1);
    EXPECT_TRUE(w->cmdOk2->isEnabled() && w->cmdClose2->isEnabled());
}

INSTANTIATE_DB_TEST(VerifyPaymentWindowTest);

}  // namespace
