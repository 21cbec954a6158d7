// The period trial balances after the ledger's accumulation run, on both engines: the
// three- and twelve-month columns are the posted lines of each period.
#include "ledger/LedgerRuns.h"
#include "runs/LedgerRun.h"
#include "support/LedgerReportFixture.h"

using namespace rpt;

class LedgerPeriodReportsTest : public LedgerReportTest {
protected:
    // Must run before a report is opened, as the reports read what the run accumulated for periods
    // 1 to 12. A failed ASSERT leaves this helper alone: the calling test goes on, and its own
    // checks may then fail as well.
    void accumulate() {
        LedgerRun run(conn, QStringLiteral("acc"), 1);
        ASSERT_EQ(run.run([&] { accumulatePeriods(run, 1, 12); }), RunOutcome::Done) << run.message().toStdString();
    }
};

TEST_P(LedgerPeriodReportsTest, PeriodTrialBalancesReadThePostedLinesOfEachPeriod) {
    accumulate();
    open(QStringLiteral("Rep_Gl_Trial_3"));
    // The chosen period is the last of the three columns. Index 2 gives April to June; index 0,
    // chosen further down, gives February to April, so the first two columns reach back before the
    // start of the year.
    combo("cboPeriod", 2);
    preview();
    // One line per account however many department rows it has; each month its period's.
    EXPECT_EQ(texts("txtAccno"), (QStringList{"1110", "1120", "1130", "2100", "3100", "4100", "5100", "5200"}));
    EXPECT_EQ(byAccount("txtAccno", "txtBF").at("1110"), D("1500.50"));
    EXPECT_EQ(byAccount("txtAccno", "txtMonth1").at("1110"), D("87.76"));
    EXPECT_EQ(byAccount("txtAccno", "txtMonth2").at("1110"), D("0.20"));
    EXPECT_EQ(byAccount("txtAccno", "txtMonth3").at("1110"), D("250.35"));
    // A credit is a negative amount: the 250.35 on 1110 in this month stands against -250.35 here.
    EXPECT_EQ(byAccount("txtAccno", "txtMonth3").at("4100"), D("-250.35"));
    Balances closing;
    // The balances are compared as one map of two-decimal texts, so a missing or additional
    // account fails as well as a wrong amount.
    for (const auto& [acc, v] : byAccount("txtAccno", "txtBalance")) closing[acc] = v.toString(2);
    EXPECT_EQ(closing, kClosing);
    EXPECT_EQ(only("txtGrandBalance"), QStringLiteral("0.00"));
    // Each column headed with its period's month: the year starts in April.
    EXPECT_EQ(only("lblMonth1"), u8("เมษายน"));
    EXPECT_EQ(only("lblMonth3"), u8("มิถุนายน"));
    combo("cboPeriod", 0);
    preview();
    EXPECT_EQ(only("lblMonth1"), u8("กุมภาพันธ์"));
    EXPECT_EQ(only("lblMonth2"), u8("มีนาคม"));
    EXPECT_EQ(only("lblMonth3"), u8("เมษายน"));
    EXPECT_EQ(byAccount("txtAccno", "txtMonth3").at("5200"), D("12.34"));

    open(QStringLiteral("Rep_Gl_Trial_12"));
    // static_cast checks nothing at run time, so cboYear must remain a combo box.
    static_cast<QComboBox*>(dialog->option(QStringLiteral("cboYear")))->setCurrentText(QStringLiteral("2567"));
    preview();
    EXPECT_EQ(only("txtReportName"), u8("รายงาน งบทดลอง 12 เดือน (ประจำปี 2567)"));
    EXPECT_EQ(only("lblMonth1"), u8("เมษายน"));
    EXPECT_EQ(only("lblMonth10"), u8("มกราคม"));
    EXPECT_EQ(texts("txtAccno"), (QStringList{"1110", "1120", "4100", "5100", "5200"}));
    const struct {
        const char *item, *accno, *value;
    } cells[] = {{"txtMonth1", "1110", "87.76"},  {"txtMonth2", "1110", "0.20"},    {"txtMonth3", "1110", "250.35"},
                 {"txtMonth2", "1120", "-30.15"}, {"txtMonth1", "4100", "-100.10"}, {"txtMonth2", "4100", "-0.30"},
                 {"txtMonth4", "1110", "0"}};
    for (const auto& c : cells) EXPECT_EQ(byAccount("txtAccno", c.item).at(c.accno), D(c.value)) << c.item;
    EXPECT_EQ(only("txtGrandMonth1"), QStringLiteral("0.00"));
    // Five accounts are listed but three texts come back, so a zero cell prints none, though its
    // value reads as 0 above. Credits print in brackets, and 87.76 - 100.10 + 12.34 gives the 0.00
    // of the grand total.
    EXPECT_EQ(texts("txtMonth1"), (QStringList{"87.76", "(100.10)", "12.34"}));

    prompts.clear();
    static_cast<QComboBox*>(dialog->option(QStringLiteral("cboYear")))->setCurrentText(QStringLiteral("abc"));
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    EXPECT_EQ(prompts, QStringList{u8("โปรดตรวจสอบ ปีบัญชี..")});
}

INSTANTIATE_DB_TEST(LedgerPeriodReportsTest);
