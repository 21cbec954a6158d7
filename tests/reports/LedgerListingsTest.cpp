// The journal listings from their dialogs through the layouts, on both engines, over the
// small ledger of LedgerReportFixture with a second book sharing a voucher number, a
// voucher without lines and archived cancelled vouchers.
#include "reportengine/ReportData.h"
#include "reports/ledger/LedgerLayouts.h"
#include "reports/ledger/LedgerQueries.h"
#include "support/LedgerReportFixture.h"
#include "support/ModalAnswers.h"
#include "support/PdfText.h"
#include "widgets/QuerySource.h"
#include "widgets/frmSearch.h"

#include <QDir>
#include <QRadioButton>
#include <QStandardPaths>

using namespace rpt;

// Each test opens a report dialog by name, sets its controls, runs the preview and compares the
// texts of named layout items with rows seeded here or in the base fixture. Expected counts and
// sums therefore depend on both sets of rows: changing an amount in SetUp moves the grand totals
// of several tests at once.
class LedgerListingsTest : public LedgerReportTest {
protected:
    void SetUp() override {
        LedgerReportTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be checked here before the inserts use the connection.
        if (HasFatalFailure() || IsSkipped()) return;
        // Book GV uses JV001 on the same day as book JV; JV009 has no lines.
        exec(
            "INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, postgl) VALUES "
            "('GL', 'GV', 'JV001', ?, 'gv', 0, 1), ('GL', 'JV', 'JV009', ?, 'empty', 0, 1)",
            {QDate(2024, 4, 10), QDate(2024, 4, 15)});
        // The voucher balances at 5 on each side while its header total is 0, so a listing that
        // took its amounts from the header would miss the 5.00 the tests expect.
        exec(
            "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, amountcr, "
            "rowitem) VALUES ('GL', 'GV', 'JV001', '1110', '-', '-', 5, 0, 1), "
            "('GL', 'GV', 'JV001', '4100', '-', '-', 0, 5, 2)");
        // The six bound values run voucher by voucher: document date, recording date, reason.
        // JC002 gets no lines below, which makes it the cancelled counterpart of JV009.
        exec(
            "INSERT INTO tb_gl_cancel (apprecord, bookid, docno, docdate, description, total, recdate, desccancel) "
            "VALUES ('GL', 'JV', 'JC001', ?, 'c1', 70, ?, ?), ('GL', 'JV', 'JC002', ?, 'c2', 0, ?, ?)",
            {QDate(2024, 5, 2), QDate(2024, 5, 3), u8("ลงผิดบัญชี"), QDate(2024, 5, 9), QDate(2024, 5, 9), u8("ซ้ำ")});
        exec(
            "INSERT INTO tb_gl_cancelsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, amountcr, "
            "rowitem) VALUES ('GL', 'JV', 'JC001', '5100', '-', '-', 70, 0, 1), "
            "('GL', 'JV', 'JC001', '1110', '-', '-', 0, 70, 2)");
    }
    // Checking one radio button of an exclusive group unchecks the others, so a later call
    // replaces the earlier choice. The name and index must exist, since the returned button is
    // used without a check.
    void choose(const char* name, int index) { dialog->choice(QString::fromLatin1(name), index)->setChecked(true); }
    // Of the posted vouchers, this range leaves four: JV001 in each of the books GV and JV, then
    // JV002 and JV009.
    void april() { dates(QStringLiteral("txtDate"), QDate(2024, 4, 1), QDate(2024, 4, 30)); }
};

// The date order is checked in full first, then the same open dialog is rerun in the other two
// orders. Journal choice and dates stay set between runs, so only the order changes.
TEST_P(LedgerListingsTest, DetailedListingBlocksEachVoucherByBookAndNumber) {
    open(QStringLiteral("Rep_Gl_Trans"));
    EXPECT_EQ(dialog->windowTitle(), u8("รายงาน - ข้อมูลรายวัน"));
    combo("cboTrans", 1);
    april();
    preview();
    EXPECT_EQ(caption, u8("รายงาน - ข้อมูลรายวัน"));
    EXPECT_EQ(only("txtHeadReport"), u8("รายงาน ข้อมูลรายวัน (เรียงตามวันที่เอกสาร) // รายวันหลังผ่าน"));
    // value(0) takes the first occurrence and gives an empty string if there is none, so a missing
    // range line fails the comparison instead of indexing out of bounds.
    EXPECT_EQ(texts("labBetCode").value(0),
              u8("จาก  วันที่เอกสาร 01/04/2567 ถึง 30/04/2567 //  เลขที่เอกสาร ทั้งหมด  //  สมุดรายวัน ทั้งหมด "));
    // The two JV001 of one day are two vouchers; the voucher without lines is one block.
    EXPECT_EQ(texts("txtdocno"), (QStringList{"JV001", "JV001", "JV002", "JV009"}));
    EXPECT_EQ(texts("txtbookid"), (QStringList{"GV", "JV", "JV", "JV"}));
    EXPECT_EQ(texts("txtdocdate"), (QStringList{"10/04/2567", "10/04/2567", "12/04/2567", "15/04/2567"}));
    // Three texts for four vouchers: JV009 has no line to print, and the zero debit of a credit
    // line yields no text. The voucher sums below do print a zero, hence their fourth entry 0.00.
    EXPECT_EQ(texts("txtdr"), (QStringList{"5.00", "100.10", "12.34"}));
    EXPECT_EQ(texts("txtSumDr"), (QStringList{"5.00", "100.10", "12.34", "0.00"}));
    EXPECT_EQ(texts("txtSumCr"), (QStringList{"5.00", "100.10", "12.34", "0.00"}));
    EXPECT_EQ(only("txtCount_Grand"), QStringLiteral("4"));
    // 5.00 + 100.10 + 12.34 + 0.00 = 117.44. The credit total matches because every voucher
    // balances.
    EXPECT_EQ(only("txtGrandDr"), QStringLiteral("117.44"));
    EXPECT_EQ(only("txtGrandCr"), QStringLiteral("117.44"));

    // One sort order with the heading and the voucher sequence it must produce; docno and book are
    // parallel lists, read by position.
    struct Case {
        int order;
        const char* title;
        QStringList docno, book;
    };
    // For these four vouchers both orders give the same sequence as the date order, with GV ahead
    // of JV on the shared number, so the heading is what tells the orders apart.
    for (const Case& c : {Case{1,
                               "รายงาน ข้อมูลรายวัน (เรียงตามเลขที่เอกสาร) // รายวันหลังผ่าน",
                               {"JV001", "JV001", "JV002", "JV009"},
                               {"GV", "JV", "JV", "JV"}},
                          Case{2,
                               "รายงาน ข้อมูลรายวัน (เรียงตามสมุดรายวัน) // รายวันหลังผ่าน",
                               {"JV001", "JV001", "JV002", "JV009"},
                               {"GV", "JV", "JV", "JV"}}}) {
        SCOPED_TRACE(c.order);
        choose("optShow", c.order);
        preview();
        EXPECT_EQ(only("txtHeadReport"), u8(c.title));
        EXPECT_EQ(texts("txtdocno"), c.docno);
        EXPECT_EQ(texts("txtbookid"), c.book);
        EXPECT_EQ(only("txtCount_Grand"), QStringLiteral("4"));
        EXPECT_EQ(only("txtGrandDr"), QStringLiteral("117.44"));
    }
}

// A year's journal is a million lines: the detailed listing reads no column that only its
// hidden items would show.
TEST_P(LedgerListingsTest, TheDetailedListingReadsNoColumnOnlyItsHiddenItemsWouldShow) {
    // The layout is built directly, without a dialog or a preview, because the test compares item
    // bindings with query columns and needs no printed output.
    const std::unique_ptr<Report> rep = reports::makeJournalListing(reports::JournalOrder::Date, false, ReportParams());
    const Layout& l = rep->layout;
    QVector<const Section*> sections{&l.reportHeader, &l.pageHeader, &l.detail, &l.pageFooter, &l.reportFooter};
    // The loop variable must stay a reference: the list keeps the addresses of the group's header
    // and footer, and a copy would be gone after each pass. The pointers stay valid as long as rep
    // lives.
    for (const Group& g : l.groups) sections << &g.header << &g.footer;
    // The criteria are empty because only the column names of the result matter here; the order is
    // the same one the layout was built for.
    const QueryRows rows(
        conn, reports::journalLinesQuery(Criteria(), reports::journalListingOrder(reports::JournalOrder::Date)));
    for (const QString& column : rows.columns()) {
        int bound = 0, shown = 0;
        // Counts the items bound to this column over all sections, whatever the case of the name.
        // A column bound once visibly and once hidden gives bound 2, shown 1 and passes; one bound
        // only to a hidden item gives 1 and 0 and fails.
        for (const Section* s : sections)
            for (const Item& it : s->items)
                if (it.dataField.compare(column, Qt::CaseInsensitive) == 0) {
                    ++bound;
                    if (it.visible) ++shown;
                }
        // A column that no item binds passes too, as it may serve something other than an item's
        // text.
        EXPECT_TRUE(bound == 0 || shown > 0) << column.toStdString();
    }
}

TEST_P(LedgerListingsTest, SummaryTotalsAreTheLinesAndAgreeWithTheDetailedListing) {
    // The header totals are 0 throughout; the summary shows each voucher's lines.
    open(QStringLiteral("Rep_Gl_Trans"));
    combo("cboTrans", 2);
    preview();
    // Keeps the detailed grand total from the same dialog and criteria, so the summary runs below
    // are compared with what the other layout printed and not just with a constant.
    const QString detailed = only("txtGrandDr");
    EXPECT_EQ(detailed, QStringLiteral("448.34"));
    choose("optData", 1);
    // The summary has a heading of its own for each order; the total and the count of 9 vouchers
    // must not depend on the order.
    struct Case {
        int order;
        const char* heading;
    };
    for (const Case& c : {Case{0, "รายงาน ข้อมูลรายวัน(สรุป-เรียงตามวันที่เอกสาร) // รายวันทั้งหมด"},
                          Case{1, "รายงาน ข้อมูลรายวัน(สรุป-เรียงตามเลขที่เอกสาร) // รายวันทั้งหมด"},
                          Case{2, "รายงาน ข้อมูลรายวัน(สรุป-เรียงตามสมุดรายวัน) // รายวันทั้งหมด"}}) {
        SCOPED_TRACE(c.order);
        choose("optShow", c.order);
        preview();
        EXPECT_EQ(only("txtHeadreport"), u8(c.heading));
        EXPECT_EQ(only("txtGrandAmount"), detailed);
        EXPECT_EQ(only("txtCount_Grand"), QStringLiteral("9"));
    }
    // The loop left the dialog on order 2 over all vouchers, so journal choice, order and dates
    // are all set again before the April run. The summary choice stays on.
    combo("cboTrans", 1);
    choose("optShow", 0);
    april();
    preview();
    // The voucher without lines is counted with a blank amount.
    EXPECT_EQ(texts("txtDocno"), (QStringList{"JV001", "JV001", "JV002", "JV009"}));
    // One amount per voucher, taken from its lines, so JV009 adds no text here although its number
    // stands in the list above.
    EXPECT_EQ(texts("txtAmount"), (QStringList{"5.00", "100.10", "12.34"}));
    EXPECT_EQ(only("txtGrandAmount"), QStringLiteral("117.44"));
    // The fourth date belongs to JV009: only its amount is blank, not the rest of its row.
    EXPECT_EQ(texts("txtDocdate").value(3), QStringLiteral("15/04/2567"));
}

// The cancelled vouchers come from their own pair of tables. JC001 brings 70 on each side, JC002
// no lines, so the sums are 70.00 and 0.00 and the grand total stays 70.00 over two vouchers.
TEST_P(LedgerListingsTest, CancelledListingShowsTheReasonUnderItsFixedTitle) {
    open(QStringLiteral("Rep_Gl_Trans_C"));
    EXPECT_EQ(dialog->windowTitle(), u8("รายงาน - รายวันยกเลิก"));
    preview();
    EXPECT_EQ(only("txtHeadReport"), u8("รายงาน รายวันยกเลิก (เรียงตามวันที่เอกสาร)"));
    EXPECT_EQ(texts("txtdocno"), (QStringList{"JC001", "JC002"}));
    EXPECT_EQ(texts("Field2073"), (QStringList{u8("ลงผิดบัญชี"), u8("ซ้ำ")}));
    EXPECT_EQ(texts("txtSumDr"), (QStringList{"70.00", "0.00"}));
    EXPECT_EQ(only("txtCount_Grand"), QStringLiteral("2"));
    EXPECT_EQ(only("txtGrandCr"), QStringLiteral("70.00"));
    // An empty upper end leaves the range open, so JC001 falls out because it sorts before the
    // lower end.
    setRange(QStringLiteral("txtDocno"), QStringLiteral("JC002"), QString());
    preview();
    EXPECT_EQ(texts("txtdocno"), QStringList{"JC002"});
}

TEST_P(LedgerListingsTest, ImpossibleDatesAndFailuresStopTheRun) {
    for (const char* name : {"Rep_Gl_Trans", "Rep_Gl_Trans_C"}) {
        SCOPED_TRACE(name);
        open(QString::fromLatin1(name));
        // Years are typed in the Buddhist era: 2567 is 2024, whose February has 29 days, so the
        // text has the form of a date but names no day.
        dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(QStringLiteral("31/02/2567"));
        // Cleared after opening the dialog, so the count below covers the messages of this run
        // alone.
        prompts.clear();
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone());
        EXPECT_EQ(prompts.size(), 1);
    }
    // The dates are left alone this time, so the run gets as far as the database and fails there;
    // the message must name the view that is gone.
    dropView(QStringLiteral("v_gl_rep_gltrans"));
    open(QStringLiteral("Rep_Gl_Trans"));
    prompts.clear();
    // Emptied first because an earlier preview could have left pages in it; zero pages afterwards
    // then shows that the failed run delivered no document.
    shown = ReportDocument();
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    // Fatal on purpose: the next line reads prompts[0], which must exist.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("v_gl_rep_gltrans"))) << prompts[0].toStdString();
    EXPECT_EQ(shown.pageCount(), 0);
}

TEST_P(LedgerListingsTest, DocumentSearchOffersTheVouchersOfThePostingStateAndBooks) {
    ScopedAnswers answering;
    open(QStringLiteral("Rep_Gl_Trans"));
    QStringList listed;
    // The handler stands in for the user: it loads all rows, collects the document number from
    // column 1 and cancels, so the modal window closes and the find call returns. It stays
    // installed for both searches.
    answering.searchWindow([&listed](frmSearch& w) {
        w.Adodc1->FetchAll();
        for (int r = 0; r < w.Adodc1->FetchedCount(); ++r) listed << textFromDb(w.Adodc1->ValueAt(r, 1));
        w.cmdCancel->click();
    });
    // Raises the find signal of the range's lower box by hand; the handler has run by the time
    // this returns, so listed can be read at once.
    emit dialog->codeBox(QStringLiteral("txtDocno"), 0)->cmdFindClick();
    // Sorted so that the check depends on which vouchers are offered and not on their order.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"JV003", "JV006"}));
    // Posted vouchers of book GV only. The number JV001 also exists in book JV, so a single entry
    // shows that the book range reaches the search.
    combo("cboTrans", 1);
    setRange(QStringLiteral("txtBookID"), QStringLiteral("GV"), QStringLiteral("GV"));
    // The handler appends, so the result of the first search has to go.
    listed.clear();
    emit dialog->codeBox(QStringLiteral("txtDocno"), 0)->cmdFindClick();
    EXPECT_EQ(listed, QStringList{"JV001"});
    // Removes the handler while listed is still alive: it holds a reference to that list, which is
    // declared after answering and is destroyed before it.
    answering.searchWindow(nullptr);
}

TEST_P(LedgerListingsTest, OtherIncomeAndExpenseBlankRepeatsWithinEachPerson) {
    // Inserted once, ahead of the loop, because both sides share the prefix table while each has
    // its own person table.
    exec("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('P1', ?)", {u8("นาย")});
    // What differs between expense and income: the dialog, its tables and its wording. Rows and
    // amounts are the same, so one set of expectations serves both.
    struct Side {
        const char *dialog, *table, *people, *title, *byPerson, *name, *code;
    };
    for (const Side& side : {Side{"Rep_Gl_Expense", "tb_gl_expense", "tb_ap_person", "รายงาน ค่าใช้จ่ายอื่น ๆ(เรียงตามวันที่)",
                                  "รายงาน ค่าใช้จ่ายอื่น ๆ(เรียงตามเจ้าหนี้)", "ชื่อเจ้าหนี้", "รหัสเจ้าหนี้"},
                             Side{"Rep_Gl_Income", "tb_gl_income", "tb_ar_person", "รายงาน รายได้อื่น ๆ(เรียงตามวันที่)",
                                  "รายงาน รายได้อื่น ๆ(เรียงตามลูกหนี้)", "ชื่อลูกหนี้", "รหัสลูกหนี้"}}) {
        SCOPED_TRACE(side.dialog);
        // Two persons share one name text; S3 has no prefix.
        conn.Execute(QStringLiteral("INSERT INTO %1 (id, prefixid, name) VALUES ('S1', 'P1', ?), ('S2', 'P1', ?), "
                                    "('S3', NULL, ?)")
                         .arg(QLatin1String(side.people)),
                     {u8("สมชาย"), u8("สมชาย"), u8("สมหญิง")});
        // The four rows cover the cases of the total: E02 has a discount, E03 has VAT, E04 is
        // negative with a NULL VAT. E02 and E03 share a person across two dates, while E01 and E02
        // share a date across two persons.
        conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, taxno, personid, description, "
                                    "afterdiscount, discount, amountvat) VALUES "
                                    "('SYS', 'E01', ?, 'T1', 'S1', 'd1', 100, 0, 7), "
                                    "('SYS', 'E02', ?, 'T2', 'S2', 'd2', 200, 10, 0), "
                                    "('SYS', 'E03', ?, 'T3', 'S2', 'd3', 50, 0, 3.5), "
                                    "('SYS', 'E04', ?, 'T4', 'S3', 'd4', -30, 0, NULL)")
                         .arg(QLatin1String(side.table)),
                     {QDate(2024, 5, 1), QDate(2024, 5, 1), QDate(2024, 5, 2), QDate(2024, 5, 2)});
        open(QString::fromLatin1(side.dialog));
        preview();
        EXPECT_EQ(only("Text12"), u8(side.title));
        EXPECT_EQ(only("lblPersonName"), u8("อธิบาย"));
        EXPECT_EQ(texts("labBetCode").value(0), u8("จาก  วันที่เอกสาร ทั้งหมด  //  ") + u8(side.code) + u8(" ทั้งหมด "));
        EXPECT_EQ(texts("txtPersonName"), (QStringList{"d1", "d2", "d3", "d4"}));
        // Two dates for four rows, since a date equal to that of the row above is blanked.
        EXPECT_EQ(texts("txtDocdate"), (QStringList{"01/05/2567", "02/05/2567"}));
        EXPECT_EQ(texts("txtDiscount"), QStringList{"10.00"});
        EXPECT_EQ(texts("txtVat"), (QStringList{"7.00", "3.50"}));
        // Amount after discount plus VAT: 100 + 7 = 107 and 50 + 3.5 = 53.50. The 10 of E02 is not
        // taken off again, so it stays 200.00, and the NULL VAT of E04 counts as 0.
        EXPECT_EQ(texts("txtTotal"), (QStringList{"107.00", "200.00", "53.50", "-30.00"}));
        EXPECT_EQ(only("txtGrandAmount"), QStringLiteral("320.00"));
        EXPECT_EQ(only("txtGrandDiscount"), QStringLiteral("10.00"));
        EXPECT_EQ(only("txtGrandVat"), QStringLiteral("10.50"));
        // 320.00 + 10.50 = 330.50, where 320 is 100 + 200 + 50 - 30. The discount is totalled for
        // display but does not enter this sum.
        EXPECT_EQ(only("txtGrandTotal"), QStringLiteral("330.50"));
        EXPECT_EQ(only("txtCount_Grand"), QStringLiteral("4"));

        // By person the name shows; a new person shows its name and date again.
        dialog->choice(QStringLiteral("optShow"), 1)->click();
        // Ordering by person fixes the display on the name: that choice gets checked and the
        // description choice is disabled.
        EXPECT_TRUE(dialog->choice(QStringLiteral("optShowName"), 0)->isChecked());
        EXPECT_FALSE(dialog->choice(QStringLiteral("optShowName"), 1)->isEnabled());
        preview();
        EXPECT_EQ(only("Text12"), u8(side.byPerson));
        EXPECT_EQ(only("lblPersonName"), u8(side.name));
        // Repeats are judged by person, not by name text: S1 and S2 print the same name one after
        // the other, while E03, the second row of S2, is blank. S3 without a prefix prints its
        // bare name.
        EXPECT_EQ(texts("txtPersonName"), (QStringList{u8("นาย สมชาย"), u8("นาย สมชาย"), u8("สมหญิง")}));
        // All four dates print: E02 and E04 repeat the date of the row above but start a new
        // person, and E03 has a new date.
        EXPECT_EQ(texts("txtDocdate"), (QStringList{"01/05/2567", "01/05/2567", "02/05/2567", "02/05/2567"}));
        EXPECT_EQ(only("txtGrandTotal"), QStringLiteral("330.50"));
        // Going back to date order enables the description choice again but does not restore it,
        // so the name stays checked.
        dialog->choice(QStringLiteral("optShow"), 0)->click();
        EXPECT_TRUE(dialog->choice(QStringLiteral("optShowName"), 1)->isEnabled());
        EXPECT_TRUE(dialog->choice(QStringLiteral("optShowName"), 0)->isChecked());

        // A date that is no date is refused.
        dialog->dateBox(QStringLiteral("txtDate"), 1)->setText(QStringLiteral("31/02/2567"));
        prompts.clear();
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone());
        EXPECT_EQ(prompts.size(), 1);
    }
}

TEST_P(LedgerListingsTest, OpeningBalancesListEachSideAsStoredByCategory) {
    // Three edge rows: 5100 is zero, 5200 is 0.004 and so 0.00 at two places, 9999 has a negative
    // credit. The first two are left out by default, the third is listed.
    exec(
        "INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) VALUES "
        "('5100', '-', '-', 0, 0, 6), ('9999', '-', '-', 0, -25, 7), ('5200', '-', '-', 0.004, 0, 8)");
    open(QStringLiteral("Rep_Gl_Beginterm"));
    EXPECT_EQ(dialog->windowTitle(), u8("รายงาน - ยอดบัญชียกมา"));
    preview();
    EXPECT_EQ(only("Text12"), u8("รายงาน ยอดบัญชียกมา"));
    EXPECT_EQ(texts("labBetCode").value(0), u8("จาก รหัสหมวด ทั้งหมด //  รหัสผังบัญชี ทั้งหมด "));
    // Account 1110 stands twice because rows print as stored, without being merged per account.
    EXPECT_EQ(texts("txtAccno"), (QStringList{"1110", "1110", "1130", "2100", "3100", "9999"}));
    EXPECT_EQ(texts("txtdr"), (QStringList{"1,000.00", "500.50", "200.00"}));
    // The negative credit stays on the credit side in parentheses instead of moving to debit, and
    // lowers the sum: 200.00 + 1,500.50 - 25.00 = 1,675.50.
    EXPECT_EQ(texts("txtcr"), (QStringList{"200.00", "1,500.50", "(25.00)"}));
    EXPECT_EQ(only("txtSumdr"), QStringLiteral("1,700.50"));
    EXPECT_EQ(only("txtSumcr"), QStringLiteral("1,675.50"));
    EXPECT_EQ(only("txtCount_Grand"), QStringLiteral("6"));
    // Rows that are 0 at two places show only when asked for.
    check("chkMovementOnly", true);
    preview();
    // The six rows from before plus 5100 and 5200.
    EXPECT_EQ(only("txtCount_Grand"), QStringLiteral("8"));

    // A category empties the account range and narrows the rows.
    setRange(QStringLiteral("txtAccno"), QStringLiteral("2100"), QStringLiteral("3100"));
    auto* type = static_cast<QComboBox*>(dialog->option(QStringLiteral("cboTypeid")));
    type->setCurrentIndex(1);
    // Qt emits activated only when a user picks an entry, not from setCurrentIndex, so the test
    // raises it itself to reach the code that reacts to a pick.
    emit type->activated(1);
    EXPECT_TRUE(dialog->codeBox(QStringLiteral("txtAccno"), 0)->Text().isEmpty());
    preview();
    // Had the range 2100 to 3100 survived, none of these accounts could appear.
    EXPECT_EQ(texts("txtAccno"), (QStringList{"1110", "1110", "1130"}));
    EXPECT_EQ(texts("labBetCode").value(0), u8("จาก รหัสหมวด สินทรัพย์ //  รหัสผังบัญชี ทั้งหมด "));
}

// The rows left out as 0 at two places are found by an exact sum at full size too: half a
// satang either way shows, less does not.
TEST_P(LedgerListingsTest, OpeningBalancesOfZeroAtTwoPlacesAreFoundExactly) {
    // Debit and credit have opposite signs, so their sum is tiny although each amount is huge. The
    // sums are 0.0049, 0.0050, -0.0050 and 0.0049, so only 5102 and 5103 reach half a satang.
    const struct {
        const char *accno, *dr, *cr;
    } rows[] = {{"5101", "10000000000000.0049", "-10000000000000"},
                {"5102", "10000000000000.0050", "-10000000000000"},
                {"5103", "-10000000000000.0050", "10000000000000"},
                {"5104", "99999999999999.9999", "-99999999999999.9950"}};
    int rowitem = 100;
    // The amounts go from text to Decimal without passing through double. Near 100,000,000,000,000
    // doubles lie about 0.016 apart, so both amounts of 5104 would round to the same size and
    // their difference would vanish.
    for (const auto& r : rows)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, "
                                    "rowitem) VALUES (?, '-', '-', ?, ?, ?)"),
                     {QLatin1String(r.accno), QVariant::fromValue(*Decimal::parse(QString::fromLatin1(r.dr))),
                      QVariant::fromValue(*Decimal::parse(QString::fromLatin1(r.cr))), ++rowitem});
    open(QStringLiteral("Rep_Gl_Beginterm"));
    setRange(QStringLiteral("txtAccno"), QStringLiteral("5101"), QStringLiteral("5104"));
    preview();
    EXPECT_EQ(texts("txtAccno"), (QStringList{"5102", "5103"}));
}

TEST_P(LedgerListingsTest, JournalBooksListInTheirRange) {
    exec(
        "INSERT INTO tb_gl_book (bookid, bookname, prefix, docno) VALUES ('GV', ?, 'GV', '0002'), ('JV', ?, 'JV', "
        "'0010')",
        {u8("สมุดรายวันรัฐ"), u8("สมุดรายวันทั่วไป")});
    open(QStringLiteral("Rep_Gl_Book"));
    EXPECT_EQ(dialog->windowTitle(), u8("รายงาน - ข้อมูลสมุดรายวัน"));
    preview();
    EXPECT_EQ(only("Text12"), u8("รายงานข้อมูลสมุดรายวัน"));
    EXPECT_EQ(texts("txtBookID"), (QStringList{"GV", "JV"}));
    // The running numbers are text and keep their leading zeros.
    EXPECT_EQ(texts("txtdocno"), (QStringList{"0002", "0010"}));
    EXPECT_EQ(only("txtSumRec"), QStringLiteral("2"));
    // An open range from JV on; GV sorts before it and drops out.
    setRange(QStringLiteral("txtBookID"), QStringLiteral("JV"), QString());
    preview();
    EXPECT_EQ(texts("txtBookName"), QStringList{u8("สมุดรายวันทั่วไป")});
    // The range line names the journal books' codes.
    EXPECT_EQ(texts("labBetCode").value(0), u8("จาก  รหัสสมุดรายวัน ตั้งแต่ JV"));
}

TEST_P(LedgerListingsTest, ChartListsEachTypeIndentedAndCounted) {
    open(QStringLiteral("Rep_Gl_AccChart"));
    EXPECT_EQ(dialog->windowTitle(), u8("รายงาน - ข้อมูลผังบัญชี"));
    preview();
    // Each account type starts a page and the title repeats on every one, so index 4 is the title
    // of the fifth page.
    EXPECT_EQ(texts("Text12").value(4), u8("รายงาน ข้อมูลผังบัญชี"));
    EXPECT_EQ(texts("labBetCode").value(0), u8("จาก รหัสหมวด ทั้งหมด //  รหัสผังบัญชี ทั้งหมด "));
    // The control account 1000 of level 1 stands at the margin; its detail accounts of
    // level 2 two steps in.
    const QStringList accounts = texts("txtAccno");
    // Fatal because the lines below index into the list.
    ASSERT_EQ(accounts.size(), 9);
    EXPECT_EQ(accounts[0], QStringLiteral("1000"));
    EXPECT_EQ(accounts[1], QString(10, u' ') + QStringLiteral("1110"));
    EXPECT_EQ(texts("txtAccname").value(1), QString(10, u' ') + u8("เงินสด"));
    EXPECT_EQ(texts("txttype").mid(0, 2), (QStringList{u8("บัญชีคุม"), u8("บัญชีย่อย")}));
    // One count per account type; 4 + 1 + 1 + 1 + 2 gives the nine accounts above.
    EXPECT_EQ(texts("txtCount_Sub"), (QStringList{"4", "1", "1", "1", "2"}));
    EXPECT_EQ(shown.pageCount(), 5);
    // Narrowing to the fifth type leaves its two accounts on a single page.
    combo("cboTypeid", 5);
    preview();
    EXPECT_EQ(texts("txtCount_Sub"), QStringList{"2"});
    EXPECT_EQ(only("txtTypeName"), u8("ค่าใช้จ่าย"));
    EXPECT_EQ(shown.pageCount(), 1);
}

TEST_P(LedgerListingsTest, ListingExportsReadBack) {
    ScopedAnswers answering;
    // The PDF checks read the text back through this external tool, so without it the test is
    // skipped and not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    exec("INSERT INTO tb_gl_book (bookid, bookname, prefix, docno) VALUES ('JV', ?, 'JV', '0010')",
         {u8("สมุดรายวันทั่วไป")});
    // This document names no person and must still be listed; its total is 1,234.50 + 86.42 =
    // 1,320.92.
    exec(
        "INSERT INTO tb_gl_income (apprecord, docno, docdate, taxno, description, afterdiscount, discount, "
        "amountvat) VALUES ('SYS', 'I01', ?, 'T1', ?, 1234.5, 0, 86.42)",
        {QDate(2024, 5, 1), u8("ค่าเช่ารับ")});
    // Texts each export must contain. The PDF texts are written without the blanks of the printed
    // headings and with formatted amounts such as 1,320.92; the XLSX ones are plain numbers such
    // as 1320.92, or 100.1 for 100.10.
    struct Case {
        const char* dialog;
        int journal;  // the journal choice; -1: none
        QStringList pdf, xlsx;
        bool summed = false;
    };
    for (const Case& c :
         {Case{"Rep_Gl_Trans",
               2,
               {u8("รายงานข้อมูลรายวัน(เรียงตามวันที่เอกสาร)//รายวันทั้งหมด"), "GV", "JV009", "100.10", "448.34"},
               {"GV", "JV009", "100.1", "448.34"}},
          Case{"Rep_Gl_Trans",
               2,
               {u8("รายงานข้อมูลรายวัน(สรุป-เรียงตามวันที่เอกสาร)//รายวันทั้งหมด"), "JV009", "448.34"},
               {"JV009", "448.34"},
               true},
          Case{"Rep_Gl_Trans_C",
               -1,
               {u8("รายงานรายวันยกเลิก(เรียงตามวันที่เอกสาร)"), u8("ลงผิดบัญชี"), "70.00"},
               {u8("ซ้ำ"), "70"}},
          Case{"Rep_Gl_Income", -1, {u8("รายงานรายได้อื่นๆ(เรียงตามวันที่)"), u8("ค่าเช่ารับ"), "1,320.92"}, {"I01", "1320.92"}},
          Case{"Rep_Gl_Beginterm", -1, {u8("รายงานยอดบัญชียกมา"), "1,500.50", "1,700.50"}, {"3100", "1700.5"}},
          Case{"Rep_Gl_Book", -1, {u8("รายงานข้อมูลสมุดรายวัน"), u8("สมุดรายวันทั่วไป"), "0010"}, {u8("สมุดรายวันทั่วไป")}},
          Case{"Rep_Gl_AccChart", -1, {u8("รายงานข้อมูลผังบัญชี"), u8("เงินสด"), u8("***รวม")}, {u8("ค่าเช่า")}}}) {
        SCOPED_TRACE(c.dialog);
        open(QString::fromLatin1(c.dialog));
        if (c.journal >= 0) combo("cboTrans", c.journal);
        if (c.summed) choose("optData", 1);
        // The suffix keeps the summary's files apart from those of the detailed listing, which
        // uses the same dialog name.
        const QString base =
            QDir(tempPath()).filePath(QString::fromLatin1(c.dialog) + (c.summed ? QStringLiteral("-sum") : QString()));
        // The answer's filter is kind + 1, so the two passes pick filters 1 and 3 and produce the
        // .PDF and .XLSX files read below. The chosen filter decides the extension; the .x in the
        // answer is replaced.
        for (int kind : {0, 2}) {
            // The handler borrows base and kind by reference, so the export has to be started
            // within the same pass.
            answering.saveFile([&](const SaveFileRequest&) {
                return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
            });
            dialog->cmdExportFile->click();
            // Stops the test here, since the checks below would otherwise read a file that was not
            // completely written.
            ASSERT_TRUE(dialog->lastRunDone()) << kind;
        }
        const QString pdf = pdfText(base + QStringLiteral(".PDF"));
        for (const QString& want : c.pdf)
            EXPECT_TRUE(pdf.contains(want)) << want.toStdString() << "\n" << pdf.toStdString();
        // Each text stands apart from the column beside it.
        const QStringList touching = pdfTouchingWords(base + QStringLiteral(".PDF"));
        EXPECT_TRUE(touching.isEmpty()) << touching.join(u'\n').toStdString();
        const QString xlsx = xlsxXml(base + QStringLiteral(".XLSX"));
        for (const QString& want : c.xlsx) EXPECT_TRUE(xlsx.contains(want)) << want.toStdString();
        const QStringList narrow = xlsxNarrowCells(base + QStringLiteral(".XLSX"));
        EXPECT_TRUE(narrow.isEmpty()) << narrow.join(u'\n').toStdString();
    }
}

// A document's total is its amount after discount and its VAT added exactly, at the
// columns' full size: doubles would make it 100,000,000,000,000.
TEST_P(LedgerListingsTest, OtherIncomeTotalsAreExactAtTheColumnsSize) {
    // Both amounts are bound as Decimal: .98 + .01 must come out as .99, which a double of this
    // size cannot hold.
    exec(
        "INSERT INTO tb_gl_income (apprecord, docno, docdate, taxno, description, afterdiscount, discount, "
        "amountvat) VALUES ('SYS', 'I01', ?, 'T1', 'big', ?, 0, ?)",
        {QDate(2024, 5, 1), QVariant::fromValue(*Decimal::parse(QStringLiteral("99999999999999.98"))),
         QVariant::fromValue(*Decimal::parse(QStringLiteral("0.01")))});
    open(QStringLiteral("Rep_Gl_Income"));
    preview();
    EXPECT_EQ(texts("txtTotal"), QStringList{QStringLiteral("99,999,999,999,999.99")});
    EXPECT_EQ(only("txtGrandTotal"), QStringLiteral("99,999,999,999,999.99"));
    expectPrintedWhole({QStringLiteral("99,999,999,999,999.99")});
}

// TEST_P only defines the cases; they run once instantiated with parameters, here the database
// engines, so each test above has to hold on both.
INSTANTIATE_DB_TEST(LedgerListingsTest);
