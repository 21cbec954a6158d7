// The billing notes of a range printed in one run through the real window: a date that
// is no date refused before anything prints, the notes of the range printed in date and
// number order, and the run telling how many printed.
#include "control/Inkfield.h"
#include "core/Utf8.h"
#include "debts/frm_Ar_PrintBill.h"
#include "formprint/CurrentPrinter.h"
#include "support/PdfText.h"
#include "support/PrintedCompany.h"
#include "widgets/DateBox.h"

#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>

namespace {

class BillRangePrintTest : public printtest::PrintedCompanyTest {
protected:
    void SetUp() override {
        PrintedCompanyTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        openShared();
        const char* notes[][2] = {{"BL-2", "2024-03-05"}, {"BL-1", "2024-03-01"}, {"BL-3", "2024-04-01"}};
        for (const auto& n : notes) {
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_bill (docno, docdate, personid, amount) VALUES (?, ?, "
                                        "'C01', 10)"),
                         {QLatin1String(n[0]), QLatin1String(n[1])});
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_bill_sub (docno, rowitem, docno_ref, amount, remain_pay, "
                                        "holdbill) VALUES (?, 1, ?, 10, 10, 10)"),
                         {QLatin1String(n[0]), QStringLiteral("REF-") + QLatin1String(n[0])});
        }
    }
};

TEST_P(BillRangePrintTest, TheNotesOfTheRangePrintAndAnImpossibleDateIsRefused) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    frm_Ar_PrintBill w;
    w.txtDocdate[0]->setText(QStringLiteral("01/03/2567"));
    w.txtDocdate[1]->setText(QStringLiteral("31/02/2567"));
    w.cmdPrint->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("31/02/2567")));
    prompts.clear();

    const QString out = tempPath() + QStringLiteral("/notes.pdf");
    formprint::currentPrinter().setOutputFormat(QPrinter::PdfFormat);
    formprint::currentPrinter().setOutputFileName(out);
    w.txtDocdate[1]->setText(QStringLiteral("31/03/2567"));
    msgAnswer = MsgAnswer::Yes;
    w.cmdPrint->click();
    formprint::currentPrinter().setOutputFileName(QString());
    ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts[1], u8("สิ้นสุดการพิมพ์...\nพิมพ์แล้ว 2 ใบ"));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // The last note printed is the later of the two.
    EXPECT_TRUE(pdfText(out).contains(QStringLiteral("REF-BL-2")));
    EXPECT_TRUE(w.cmdPrint->isEnabled());

    prompts.clear();
    w.txtDocno[0]->setText(QStringLiteral("BL-9"));
    w.cmdPrint->click();
    EXPECT_EQ(prompts, QStringList{u8("ไม่พบข้อมูลตามที่ระบุ..")});
}

}  // namespace

INSTANTIATE_DB_TEST(BillRangePrintTest);
