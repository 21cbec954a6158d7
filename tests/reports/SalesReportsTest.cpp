// The sales document listings from their dialogs through the layouts to the preview
// and the export files, over a small company of every listed kind, on both engines.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/SvError.h"
#include "core/UserSettings.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Dialect.h"
#include "db/clsDatabase.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportOutput.h"
#include "reportengine/ReportViewer.h"
#include "reports/ReportWindows.h"
#include "reports/trading/SalesAnalyses.h"
#include "reports/trading/SalesLookups.h"
#include "reports/trading/SalesRankings.h"
#include "reports/trading/SalesReportDialogs.h"
#include "session/MenuRegistry.h"
#include "support/ModalAnswers.h"
#include "support/PdfText.h"
#include "support/ReportDialogFixture.h"
#include "widgets/DateBox.h"
#include "widgets/QuerySource.h"
#include "widgets/frmSearch.h"
#include "widgets/modCommonDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>

using namespace rpt;

// Runs the sales report dialogs, and a few net purchase queries, over a handful of January 2024
// documents whose totals can be added by hand. Most tests open a dialog, set its order, ranges or
// options, run the preview and then read printed items by name from the captured document; others
// call the query builders directly. The dialog and the captured document are shared fixture state,
// so an opening must come before a choice and a preview before a reading. Expected figures rest on
// the whole data set, so a row added to the common data shifts totals in many tests.
class SalesReportsTest : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        // A failed ASSERT or a skip inside the base SetUp only returns from that function, so its
        // outcome has to be asked for here. Without this line the inserts would run against a
        // company that the base did not get ready.
        if (HasFatalFailure() || IsSkipped()) return;
        fillCompany();
    }

    // Executes the statement once per row with the row's values bound in order, so each row must
    // hold exactly as many values as the statement has question marks. Binding lets one statement
    // carry Thai text, dates and empty values without quoting.
    void insert(const QString& sql, const QList<QVariantList>& rows) {
        for (const QVariantList& r : rows) conn.Execute(sql, r);
    }
    // Cash and credit sales, returns, an increase and quotations; some amounts empty.
    void fillCompany() {
        // An invalid QVariant is bound as SQL NULL. It stands for an amount that was never
        // entered, which the reports must treat differently from a missing document: SC2 has no
        // discount and no VAT, yet is counted and totalled with its 500.
        const QVariant null;
        insert(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"),
               {{"C1", u8("ลูกค้าหนึ่ง")}, {"C2", u8("ลูกค้าสอง")}});
        // Only S1 gets a record. The cash sale SC3 names the salesman S2, who has none, so reports
        // by salesman must still give that document a group, with a code but without a name.
        insert(QStringLiteral("INSERT INTO tb_sys_person (id, name) VALUES (?, ?)"), {{"S1", u8("สมศรี")}});
        insert(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES (?, ?)"), {{"U1", u8("ชิ้น")}});
        // The two products sit in different groups, so a range over G1 or G2 alone picks out
        // exactly one of them.
        insert(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, groupid) VALUES (?, ?, ?)"),
               {{"P1", u8("สินค้าหนึ่ง"), "G1"}, {"P2", u8("สินค้าสอง"), "G2"}});
        // %1 takes the table, %2 further columns and %3 their placeholders. Cash and credit sales
        // share this statement, and credit sales add the due date as one more column and one more
        // question mark; the two additions must stay in step.
        const QString sale = QStringLiteral(
            "INSERT INTO %1 (docno, docdate, taxno, personid, saleid, discount, afterdiscount, amountvat%2) VALUES (?, "
            "?, ?, ?, ?, ?, ?, ?%3)");
        // The grand totals are after-discount plus VAT: 990 + 69.30 = 1,059.30 for SC1, 500 for
        // SC2 and 200 + 14 = 214 for SC3, together 1,773.30. SC1 and SC2 share a date but not a
        // customer, while SC1 and SC3 share a customer but not a date, so the date and customer
        // orders give different groups.
        insert(sale.arg("tb_sal_salecash", "", ""), {{"SC1", QDate(2024, 1, 5), "T1", "C1", "S1", "10", "990", "69.30"},
                                                     {"SC2", QDate(2024, 1, 5), "T2", "C2", "S1", null, "500", null},
                                                     {"SC3", QDate(2024, 1, 6), "T3", "C1", "S2", "0", "200", "14"}});
        // The due dates run against the document dates: SD1 is the later document, of 7 January,
        // but falls due first, on 6 February. A listing that sorted by the wrong date would
        // therefore show the two in the wrong order.
        insert(sale.arg("tb_sal_saledebit", ", duedate", ", ?"),
               {{"SD1", QDate(2024, 1, 7), "T4", "C2", "S1", "0", "1000", "70", QDate(2024, 2, 6)},
                {"SD2", QDate(2024, 1, 4), "T5", "C1", "S1", "0", "300", "21", QDate(2024, 3, 1)}});
        // Returns and increases carry the tax number and the value of the sale they correct. The
        // corrected value is worked out from these: 990 - 300 = 690 for SR1 and 500 - 50 = 450 for
        // SR2, while the increase SI1 gives 1000 + 100 = 1,100.
        const QString adjustment = QStringLiteral(
            "INSERT INTO %1 (docno, docdate, taxno, taxno_ref, taxvalue_ref, personid, amount, amountvat) VALUES (?, "
            "?, "
            "?, ?, ?, ?, ?, ?)");
        insert(adjustment.arg("tb_sal_salereturn"), {{"SR1", QDate(2024, 1, 8), "CN1", "T1", "990", "C1", "300", "21"},
                                                     {"SR2", QDate(2024, 1, 8), "CN2", "T2", "500", "C2", "50", null}});
        insert(adjustment.arg("tb_sal_saleinc"), {{"SI1", QDate(2024, 1, 9), "DN1", "T4", "1000", "C2", "100", "7"}});
        insert(
            QStringLiteral("INSERT INTO tb_sal_quotation (docno, docdate, personid, saleid, discount, afterdiscount, "
                           "amountvat) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {{"Q1", QDate(2024, 1, 3), "C1", "S1", "0", "800", "56"},
             {"Q2", QDate(2024, 1, 10), "C2", "S1", "0", "100", "7"}});
        // %2 and %3 add the store column and its value for the tables that have one, and stay
        // empty for quotation lines. The unit is fixed in the text, so a row binds the document,
        // product, name, quantity, price, discount, total and line number.
        const QString line = QStringLiteral(
            "INSERT INTO %1 (docno, productid, productname, %2quantity, priceperunit, discount, total, unit, rowitem) "
            "VALUES (?, ?, ?, %3?, ?, ?, ?, 'U1', ?)");
        const QString store = QStringLiteral("storeid, "), bound = QStringLiteral("'S', ");
        // SC1 has two lines worth 600 + 400 = 1,000, against 990 after discount in its header.
        // Line sums and header sums thus differ, and a report that mixed them up would show it.
        insert(line.arg("tb_sal_salecash_sub", store, bound), {{"SC1", "P1", "A", "2", "300", "0", "600", 1},
                                                               {"SC1", "P2", "B", "1", "400", "0", "400", 2},
                                                               {"SC2", "P1", "A", "1", "500", "0", "500", 1},
                                                               {"SC3", "P2", "B", "1", "200", "0", "200", 1}});
        insert(line.arg("tb_sal_saledebit_sub", store, bound),
               {{"SD1", "P1", "A", "4", "250", "0", "1000", 1}, {"SD2", "P2", "B", "1", "300", "0", "300", 1}});
        // SR2 has an empty quantity but an amount of 50. It must add 0 to the quantities while its
        // 50 still counts in the money.
        insert(line.arg("tb_sal_salereturn_sub", store, bound),
               {{"SR1", "P1", "A", "1", "300", "0", "300", 1}, {"SR2", "P2", "B", null, "50", "0", "50", 1}});
        insert(line.arg("tb_sal_saleinc_sub", store, bound), {{"SI1", "P2", "B", "1", "100", "0", "100", 1}});
        // Q2 gets no line here. Listings by line must still print it, with blank line fields and a
        // quantity sum of 0, and pending deliveries must leave it out.
        insert(line.arg("tb_sal_quotation_sub", "", ""), {{"Q1", "P1", "A", "2", "400", "0", "800", 1}});
    }

    // Sets the two option groups the listing dialogs share: optShow picks the order by its index
    // and optData picks lines (0) or one row per document (1). It works on the dialog opened last,
    // and the order must be an index that dialog has, since the button is used without a null
    // check.
    void choose(int order, bool summary) {
        dialog->choice(QStringLiteral("optShow"), order)->setChecked(true);
        dialog->choice(QStringLiteral("optData"), summary ? 1 : 0)->setChecked(true);
    }
    // Gives the first printed text of an item, or an empty string when the item was not printed.
    // The two cases look alike here, so a test that must tell a blank field from an absent one
    // compares the full list from texts instead.
    QString one(const char* item) const { return texts(QString::fromLatin1(item)).value(0); }
    // Every row of a report's query as the report reads them, written as rowsOf writes a statement's.
    QStringList reportRowsOf(const ReportQuery& q, ReadFor purpose = ReadFor::AllRows, int firstRows = 0) {
        QStringList rows;
        QueryRows source(conn, q, purpose, firstRows);
        QVector<QVariant> row;
        while (source.next(row)) {
            QStringList cells;
            // A null becomes a visible marker so that it cannot compare equal to an empty string.
            // The cells are then joined with a bar, which also lets a caller cut off the last
            // column by searching for the last bar.
            for (const QVariant& v : std::as_const(row))
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

// Each case picks one dialog, order and form of print, and expects a layout name, the documents in
// sequence, the count under each group and one grand total. The group counts must add up to the
// number of documents, because the grand count is compared with the length of that list.
TEST_P(SalesReportsTest, ListingsGroupCountAndTotalEveryKindInItsOrder) {
    const struct {
        const char* form;
        int order;
        bool summary;
        const char* layout;
        QStringList documents;
        QStringList groupCounts;
        const char* totalItem;
        const char* total;
    } cases[] = {
        {"Rep_Sal_SaleCash",
         0,
         false,
         "Dsr_Sal_SalCash_Orderby_Date",
         {"SC1", "SC2", "SC3"},
         {"2", "1"},
         "txtGrandNetAmount",
         "1,773.30"},
        {"Rep_Sal_SaleCash",
         1,
         false,
         "Dsr_Sal_SaleCash_Orderby_PersonID",
         {"SC1", "SC3", "SC2"},
         {"2", "1"},
         "txtGrandVat",
         "83.30"},
        {"Rep_Sal_SaleCash",
         2,
         true,
         "Dsr_Sal_SalCash_Orderby_SaleID_Summary",
         {"SC1", "SC2", "SC3"},
         {"2", "1"},
         "txtGrandDiscount",
         "10.00"},
        {"Rep_Sal_SaleDebit",
         1,
         false,
         "Dsr_Sal_SaleDebit_Orderby_DueDate",
         {"SD1", "SD2"},
         {"1", "1"},
         "txtGrandNetAmount",
         "1,391.00"},
        {"Rep_Sal_SaleDebit",
         0,
         true,
         "Dsr_Sal_SaleDebit_Orderby_Date_Summary",
         {"SD2", "SD1"},
         {"1", "1"},
         "txtGrandAmount",
         "1,300.00"},
        {"Rep_Sal_SaleReturn",
         0,
         false,
         "Dsr_Sal_SaleReturn_Orderby_Date",
         {"SR1", "SR2"},
         {"2"},
         "txtGrandNetAmount",
         "371.00"},
        {"Rep_Sal_SaleReturn",
         1,
         true,
         "Dsr_Sal_SaleReturn_Orderby_PersonID_Summary",
         {"SR1", "SR2"},
         {"1", "1"},
         "txtGrandAmount_correct",
         "1,140.00"},
        {"Rep_Sal_Saleinc",
         1,
         true,
         "Dsr_Sal_Saleinc_Orderby_PersonID_Summary",
         {"SI1"},
         {"1"},
         "txtGrandAmount_correct",
         "1,100.00"},
        {"Rep_Sal_Quotation",
         0,
         false,
         "Dsr_sal_quotation_Orderby_Date",
         {"Q1", "Q2"},
         {"1", "1"},
         "txtGrandNetAmount",
         "963.00"},
        {"Rep_Sal_Quotation",
         2,
         true,
         "Dsr_sal_quotation_OrderBy_SaleID_Summary",
         {"Q1", "Q2"},
         {"2"},
         "txtGrandNetAmount",
         "963.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout));
        open(QString::fromLatin1(c.form));
        choose(c.order, c.summary);
        preview();
        EXPECT_EQ(shown.name, QString::fromLatin1(c.layout));
        // Layouts per document and layouts by line spell the item with different capitals, and
        // items are looked up by their exact name, so the right spelling has to be chosen along
        // with the layout.
        EXPECT_EQ(texts(c.summary ? QStringLiteral("txtDocno") : QStringLiteral("txtdocno")), c.documents);
        EXPECT_EQ(texts(QStringLiteral("txtCount_Sub")), c.groupCounts);
        // The grand count is taken from the expected documents, not written in the table. In a
        // listing by line this also proves that SC1, which prints two lines, is counted once.
        EXPECT_EQ(one("txtCount_Grand"), QString::number(c.documents.size()));
        EXPECT_EQ(one(c.totalItem), QString::fromLatin1(c.total));
        EXPECT_EQ(one("txtLtdName"), u8("บริษัท ทดสอบ จำกัด"));
    }
}

// The figures separate the three levels of a listing by line. SC1 prints two lines, sums them to a
// quantity of 3 and an amount of 1,000, and then brings its header into the day's total once:
// 1,059.30 + 500 = 1,559.30 for 5 January. Adding the header per line would give 2,618.60.
TEST_P(SalesReportsTest, AListingByLineSumsEachDocumentsLinesAndItsHeaderOnce) {
    open(QStringLiteral("Rep_Sal_SaleCash"));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtproductid")), (QStringList{"P1", "P2", "P1", "P2"}));
    EXPECT_EQ(texts(QStringLiteral("txtSum1Amount")), (QStringList{"3.00", "1.00", "1.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtSum1NetAmount")), (QStringList{"1,000.00", "500.00", "200.00"}));
    // SC2 has neither discount nor VAT: it still counts, with its grand total.
    EXPECT_EQ(texts(QStringLiteral("txtSumNetAmount")), (QStringList{"1,559.30", "214.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumVat")), (QStringList{"69.30", "14.00"}));

    open(QStringLiteral("Rep_Sal_SaleReturn"));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtSum1Amount")), (QStringList{"1.00", "0.00"}));  // an empty quantity is 0
}

TEST_P(SalesReportsTest, DetailAndSummaryOfTheSameDocumentsAgree) {
    // Walks the declared listings and all their orders instead of a written table, so a listing
    // added to the declarations is checked without a change here.
    for (const reports::ListingDecl& d : reports::salesListings()) {
        for (int order = 0; order < d.orders.size(); ++order) {
            SCOPED_TRACE(d.form.toStdString() + " " + std::to_string(order));
            open(d.form);
            choose(order, false);
            preview();
            // By due date the summary keeps the net amount alone.
            const bool vat = QLatin1String(d.orders[order].key) != QLatin1String("duedate");
            // By due date the VAT is left out of the comparison on the detail side by an empty
            // string. That matches the summary, where the item is not printed and reading it gives
            // an empty string as well.
            const QStringList detail{one("txtGrandNetAmount"), vat ? one("txtGrandVat") : QString(),
                                     one("txtCount_Grand")};
            choose(order, true);
            preview();
            EXPECT_EQ((QStringList{one("txtGrandNetAmount"), one("txtGrandVat"), one("txtCount_Grand")}), detail);
            // Two previews that both failed to print the net amount would also agree, so the
            // detail figure must hold something.
            EXPECT_FALSE(detail[0].isEmpty());
        }
    }
}

TEST_P(SalesReportsTest, RangesRestrictTheRowsAndShowInTheRangeLineOfTheirLayouts) {
    open(QStringLiteral("Rep_Sal_SaleCash"));
    // The lower bound is typed with a Buddhist year and the upper with a Gregorian one. 2567 - 543
    // = 2024, so both fall in the same year, and the range covers 5 and 6 January.
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(QStringLiteral("05/01/2567"));
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setText(QStringLiteral("06/01/2024"));
    dialog->codeBox(QStringLiteral("txtPersonid"), 0)->setText(QStringLiteral("C1"));
    dialog->codeBox(QStringLiteral("txtPersonid"), 1)->setText(QStringLiteral("C1"));
    preview();
    // SC2 lies within the dates but belongs to C2, so it drops out only if the customer range is
    // joined to the date range with AND.
    EXPECT_EQ(texts(QStringLiteral("txtdocno")), (QStringList{"SC1", "SC3"}));
    // The range line repeats the dates as they were typed, 2567 next to 2024, not converted to one
    // calendar.
    const QString line = one("labBetCode");
    EXPECT_TRUE(line.startsWith(u8("จาก  วันที่เอกสาร 05/01/2567 ถึง 06/01/2024"))) << line.toStdString();
    EXPECT_TRUE(line.contains(u8("รหัสลูกค้า C1 ถึง C1"))) << line.toStdString();

    // The due-date range is printed only by the layouts ordered by due date.
    open(QStringLiteral("Rep_Sal_SaleDebit"));
    // Only the upper bound is given. SD1 falls due on 6 February and stays, while SD2, due on 1
    // March, drops out, although the layout in use does not name the range.
    dialog->dateBox(QStringLiteral("txtDueDate"), 1)->setText(QStringLiteral("28/02/2024"));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtdocno")), QStringList{"SD1"});
    EXPECT_FALSE(one("labBetCode").contains(u8("วันนัดชำระ")));
    choose(1, true);
    preview();
    EXPECT_TRUE(one("labBetCode").contains(u8("วันนัดชำระ ก่อนวันที่ 28/02/2024")));

    // Quotations show dates and numbers only, though every range restricts.
    open(QStringLiteral("Rep_Sal_Quotation"));
    // Two half-open ranges: salesmen from S1 up and customers up to C1. Both quotations belong to
    // S1, so it is the customer bound that removes Q2 of C2 and leaves Q1.
    dialog->codeBox(QStringLiteral("txtSaleID"), 0)->setText(QStringLiteral("S1"));
    dialog->codeBox(QStringLiteral("txtPersonid"), 1)->setText(QStringLiteral("C1"));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtdocno")), QStringList{"Q1"});
    EXPECT_FALSE(one("labBetCode").contains(u8("รหัสลูกค้า")));
    // ... in the customer and salesman orders too.
    for (const int order : {1, 2}) {
        choose(order, false);
        preview();
        EXPECT_FALSE(one("labBetCode").contains(u8("รหัสลูกค้า"))) << order;
        EXPECT_FALSE(one("labBetCode").contains(u8("พนักงานขาย"))) << order;
    }
}

TEST_P(SalesReportsTest, ListingsPrintTheirCaptionsFormatsAndBlankRepeats) {
    // The options table is emptied first so that the inserted row is the only one. It sets three
    // decimals for prices and none for quantities, which makes a price of 400 print as 400.000 and
    // a quantity of 2 as plain 2.
    conn.Execute(QStringLiteral("DELETE FROM tb_ic_constant"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_constant (splitewarehouse, setstore, storeini, storedefault, "
                       "pricedigit, qtydigit) VALUES (0, 0, 0, '', 3, 0)"));
    // Spaces are put around the salesman's name on purpose. The expected texts below hold the bare
    // name, so a layout that printed the stored value as it is would fail.
    conn.Execute(QStringLiteral("UPDATE tb_sys_person SET name = '  %1  ' WHERE id = 'S1'").arg(u8("สมศรี")));
    // Each case names one item and its printed texts from top to bottom. An empty string in the
    // list means the field is there but blank, as for a date that repeats the one above: SR1 and
    // SR2 are both of 8 January, so the second date is blank by date, yet printed again by
    // customer.
    const struct {
        const char* form;
        int order;
        bool summary;
        const char* item;
        QStringList printed;
    } cases[] = {
        // Increases per document: their own captions, the date once per date.
        {"Rep_Sal_Saleinc", 0, true, "lbltxtTaxno_old", {u8("ใบกำกับเดิม")}},
        {"Rep_Sal_Saleinc", 0, true, "lbltxtAmount_Old", {u8("ยอดเดิม")}},
        {"Rep_Sal_Saleinc", 0, true, "lbltxtAmount_Correct", {u8("ยอดที่ถูกต้อง")}},
        {"Rep_Sal_Saleinc", 0, true, "lbltxtNetAmount", {u8("รวมทั้งสิ้น")}},
        {"Rep_Sal_Saleinc", 0, true, "txtAmount_Old", {"1,000.00"}},
        {"Rep_Sal_Saleinc", 0, true, "txtAmount_Correct", {"1,100.00"}},
        {"Rep_Sal_Saleinc", 0, true, "txtTaxno_old", {"T4"}},
        {"Rep_Sal_SaleReturn", 0, true, "txtDocdate", {"08/01/2024", ""}},
        {"Rep_Sal_SaleReturn", 0, true, "txtPersonName", {u8("ลูกค้าหนึ่ง"), u8("ลูกค้าสอง")}},
        {"Rep_Sal_SaleReturn", 1, true, "txtDocdate", {"08/01/2024", "08/01/2024"}},
        {"Rep_Sal_SaleReturn", 0, false, "lbltxtpersonname", {u8("ลูกค้า")}},
        {"Rep_Sal_Saleinc", 0, false, "lbltxtpersonname", {u8("ชื่อลูกค้า")}},
        {"Rep_Sal_SaleReturn", 0, false, "txtDiscountc", {"300.00", "50.00"}},
        // Quotations (Q2 has no lines): the options' decimals, the salesman's name trimmed.
        {"Rep_Sal_Quotation", 0, false, "txtAmount", {"2", ""}},
        {"Rep_Sal_Quotation", 0, false, "txtSum1Amount", {"2", "0"}},
        {"Rep_Sal_Quotation", 0, false, "txtpriceperunit", {"400.000", ""}},
        {"Rep_Sal_Quotation", 0, false, "txtrowdiscount", {"0.00", ""}},
        {"Rep_Sal_Quotation", 1, false, "txtsalename", {u8("สมศรี"), u8("สมศรี")}},
        {"Rep_Sal_Quotation", 1, false, "lbltxtsalename", {u8("พนักงานขาย")}},
        {"Rep_Sal_Quotation", 2, false, "txtGroupName", {u8("สมศรี")}},
    };
    // The dialog is opened anew and both choices are set for each case, because a dialog may come
    // up with the options of an earlier run.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.item);
        open(QString::fromLatin1(c.form));
        choose(c.order, c.summary);
        preview();
        EXPECT_EQ(texts(QString::fromLatin1(c.item)), c.printed);
    }
}

// Checks the layouts with one row per document. A value that repeats within its group is blanked,
// and which column is blanked depends on the order: by date it is the date, by customer the name.
// In cash sales by customer, SC1 and SC3 of C1 print the name once, but both of their dates.
TEST_P(SalesReportsTest, PerDocumentListingsHeadOrderAndBlankTheirColumnsByTheirOrder) {
    // Q2 under a salesman without a record.
    conn.Execute(QStringLiteral("UPDATE tb_sal_quotation SET saleid = 'S9' WHERE docno = 'Q2'"));
    // The text expected in place of the name for Q2, whose salesman code S9 has no record. The
    // code itself still prints.
    const QString noSalesman = u8("(ไม่ระบุพนักงานขาย)");
    // An empty list in printed means the layout does not print the item at all, whereas a list
    // with an empty string means a blank field. Confusing the two makes a case check something
    // else.
    const struct {
        const char* form;
        int order;
        const char* item;
        QStringList printed;
        const char* leftOf = nullptr;  // an item standing to the right of `item`
    } cases[] = {
        // Cash sales: the date once per date and per salesman, the name once per customer.
        {"Rep_Sal_SaleCash", 0, "txtDocdate", {"05/01/2024", "", "06/01/2024"}},
        {"Rep_Sal_SaleCash", 0, "lbltxtAmount", {u8("จำนวนเงิน")}},
        {"Rep_Sal_SaleCash", 0, "lbltxtNetAmount", {u8("รวมทั้งสิ้น")}},
        {"Rep_Sal_SaleCash", 1, "txtPersonName", {u8("ลูกค้าหนึ่ง"), "", u8("ลูกค้าสอง")}, "txtDocdate"},
        {"Rep_Sal_SaleCash", 1, "txtDocdate", {"05/01/2024", "06/01/2024", "05/01/2024"}},
        {"Rep_Sal_SaleCash", 1, "txtGroupKey", {}},
        {"Rep_Sal_SaleCash", 2, "txtDocdate", {"05/01/2024", "", "06/01/2024"}},
        {"Rep_Sal_SaleCash", 2, "txtsaleid", {"S1", "S2"}, "txtsalename"},
        {"Rep_Sal_SaleCash", 2, "txtsalename", {u8("สมศรี"), ""}},
        {"Rep_Sal_SaleCash", 2, "Label23", {u8("รหัส")}},
        {"Rep_Sal_SaleCash", 2, "Label24", {u8("ชื่อพนักงานขาย")}},
        // Credit sales: the goods' value but by salesman; by due date the net amount alone.
        {"Rep_Sal_SaleDebit", 0, "lbltxtAmount", {u8("มูลค่าสินค้า")}},
        {"Rep_Sal_SaleDebit", 2, "lbltxtAmount", {u8("มูลค่าสินค้า")}},
        {"Rep_Sal_SaleDebit", 3, "lbltxtAmount", {u8("จำนวนเงิน")}},
        {"Rep_Sal_SaleDebit", 1, "txtDueDate", {"06/02/2024", "01/03/2024"}, "txtDocdate"},
        {"Rep_Sal_SaleDebit", 1, "lbltxtNetAmount", {u8("จำนวนเงิน")}},
        {"Rep_Sal_SaleDebit", 1, "txtVat", {}},
        {"Rep_Sal_SaleDebit", 1, "txtGrandNetAmount", {"1,391.00"}},
        // Quotations: the salesman's code by date, the customer's code and name by
        // customer, the salesman's code and name (no customer) by salesman.
        {"Rep_Sal_Quotation", 0, "txtsaleid", {"S1", "S9"}, "txtPersonName"},
        {"Rep_Sal_Quotation", 0, "lbltxtPersonName", {u8("ลูกค้า")}},
        {"Rep_Sal_Quotation", 0, "lbltxtAmount", {u8("จำนวนเงิน")}},
        {"Rep_Sal_Quotation", 0, "lbltxtNetAmount", {u8("รวมทั้งสิ้น")}},
        {"Rep_Sal_Quotation", 1, "txtPersonId", {"C1", "C2"}, "txtPersonName"},
        {"Rep_Sal_Quotation", 1, "lbltxtPersonName", {u8("ชื่อลูกค้า")}},
        {"Rep_Sal_Quotation", 1, "txtGroupKey", {}},
        {"Rep_Sal_Quotation", 2, "txtSaleName", {u8("สมศรี"), noSalesman}, "txtDocdate"},
        {"Rep_Sal_Quotation", 2, "lbltxtSaleName", {u8("ชื่อพนักงานขาย")}},
        {"Rep_Sal_Quotation", 2, "txtPersonName", {}},
        {"Rep_Sal_Quotation", 2, "txtGroupName", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.order) + " " + c.item);
        open(QString::fromLatin1(c.form));
        choose(c.order, true);
        preview();
        EXPECT_EQ(texts(QString::fromLatin1(c.item)), c.printed);
        // For cases that also fix the column order, the left edges of the first print of both
        // items are compared. Headings and fields are found by name, so swapped columns would pass
        // the text check above and fail only here.
        if (c.leftOf) {
            const QVector<DrawOp> a = shown.opsOf(QString::fromLatin1(c.item)),
                                  b = shown.opsOf(QString::fromLatin1(c.leftOf));
            // An item that was not printed has no operation to take a position from. The case is
            // reported and left, so that the index below stays within the list and the remaining
            // cases still run.
            if (a.isEmpty() || b.isEmpty()) {
                ADD_FAILURE() << "not printed: " << c.item << " or " << c.leftOf;
                continue;
            }
            EXPECT_LT(a[0].rect.left(), b[0].rect.left());
        }
    }
    // The salesman's title prints per document, not by line.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('K', ?)"), {u8("คุณ")});
    // From here on S1 has a title, set only after the table so that the names expected there stay
    // without it. The title stands before the name with a space, and the layouts by line go on
    // printing the name alone.
    conn.Execute(QStringLiteral("UPDATE tb_sys_person SET prefixid = 'K' WHERE id = 'S1'"));
    open(QStringLiteral("Rep_Sal_Quotation"));
    choose(2, true);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtSaleName")).value(0), u8("คุณ สมศรี"));
    // Order 1 carries the salesman's name in the document row and order 2 in the group heading,
    // under different item names, hence the choice of item below.
    for (const int order : {1, 2}) {
        choose(order, false);
        preview();
        EXPECT_EQ(texts(order == 1 ? QStringLiteral("txtsalename") : QStringLiteral("txtGroupName")).value(0),
                  u8("สมศรี"))
            << order;
    }
    // A salesman's later quotations print neither code nor name.
    conn.Execute(QStringLiteral("UPDATE tb_sal_quotation SET saleid = 'S1' WHERE docno = 'Q2'"));
    open(QStringLiteral("Rep_Sal_Quotation"));
    choose(2, true);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtSaleID")), (QStringList{"S1", ""}));
    EXPECT_EQ(texts(QStringLiteral("txtSaleName")), (QStringList{u8("คุณ สมศรี"), ""}));
}

// Checks the layouts by line, where the group key moves into a heading. A customer or salesman
// shows code and name there without a caption, while a due date has a caption and no name. S2 has
// no record, so the name in its heading is blank.
TEST_P(SalesReportsTest, ListingsByLineHeadTheirGroupsAndDocumentRowsByTheirOrder) {
    const struct {
        const char* form;
        int order;
        const char* item;
        QStringList printed;
        const char* leftOf = nullptr;  // an item standing to the right of `item`
    } cases[] = {
        // The salesman before the customer; a credit sale's customer is "ลูกค้า".
        {"Rep_Sal_SaleCash", 0, "lbltxtsaleid", {u8("พนักงานขาย")}, "lbltxtpersonname"},
        {"Rep_Sal_SaleCash", 0, "lbltxtpersonname", {u8("ชื่อลูกค้า")}},
        {"Rep_Sal_SaleDebit", 0, "lbltxtpersonname", {u8("ลูกค้า")}},
        {"Rep_Sal_SaleDebit", 3, "lbltxtpersonname", {u8("ลูกค้า")}},
        {"Rep_Sal_SaleDebit", 3, "lbltxtsaleid", {}},
        // A customer or salesman heads its group with code and name, a due date with
        // "นัดชำระ :".
        {"Rep_Sal_SaleCash", 1, "lbltxtsaleid", {u8("พนักงานขาย")}, "lbltxtdescription"},
        {"Rep_Sal_SaleCash", 1, "lblGroupKey", {}},
        {"Rep_Sal_SaleCash", 1, "txtGroupKey", {"C1", "C2"}, "txtGroupName"},
        {"Rep_Sal_SaleCash", 2, "txtGroupName", {u8("สมศรี"), ""}},
        {"Rep_Sal_SaleDebit", 1, "lblGroupKey", {u8("นัดชำระ :"), u8("นัดชำระ :")}, "txtGroupKey"},
        {"Rep_Sal_SaleDebit", 1, "txtGroupKey", {"06/02/2024", "01/03/2024"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.order) + " " + c.item);
        open(QString::fromLatin1(c.form));
        choose(c.order, false);
        preview();
        EXPECT_EQ(texts(QString::fromLatin1(c.item)), c.printed);
        // The neighbour named in the case must start further right. This catches columns that
        // print the right text in the wrong place.
        if (c.leftOf) {
            const QVector<DrawOp> a = shown.opsOf(QString::fromLatin1(c.item)),
                                  b = shown.opsOf(QString::fromLatin1(c.leftOf));
            if (a.isEmpty() || b.isEmpty()) {
                ADD_FAILURE() << "not printed: " << c.item << " or " << c.leftOf;
                continue;
            }
            EXPECT_LT(a[0].rect.left(), b[0].rect.left());
        }
    }
}

TEST_P(SalesReportsTest, TransportChargesPrintTheirOncePerGroupColumnFirst) {
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_transport (transportid, transportname) VALUES ('T1', ?)"),
                 {u8("รถบรรทุก")});
    // No condition is given, so the three cash sales all carry a transport charge and the report
    // lists SC1, SC2 and SC3 with dates and customers that repeat in different ways.
    conn.Execute(
        QStringLiteral("UPDATE tb_sal_salecash SET transportid = 'T1', transport_unitid = 'U1', transport_qty = 1, "
                       "transport_rate = 50, transport_value = 50"));
    // By date SC2 leaves its date blank, because SC1 above it has the same one. By customer SC3
    // follows SC1 and leaves the name blank. In both orders the group has no heading of its own,
    // so the key item must be absent.
    const struct {
        int order;
        const char* item;
        QStringList printed;
    } cases[] = {
        {0, "txtdocdate", {"05/01/2024", "", "06/01/2024"}},
        {0, "txtpersonname", {u8("ลูกค้าหนึ่ง"), u8("ลูกค้าสอง"), u8("ลูกค้าหนึ่ง")}},
        {0, "txtGroupKey", {}},
        {1, "txtpersonname", {u8("ลูกค้าหนึ่ง"), "", u8("ลูกค้าสอง")}},
        {1, "txtdocdate", {"05/01/2024", "06/01/2024", "05/01/2024"}},
        {1, "txtGroupKey", {}},
        {1, "txtGroupName", {}},
        {1, "txtCount_Sub", {"2", "1"}},
    };
    open(QStringLiteral("Rep_Sal_SumTransport"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.order) + " " + c.item);
        dialog->choice(QStringLiteral("optShow"), c.order)->setChecked(true);
        preview();
        EXPECT_EQ(texts(QString::fromLatin1(c.item)), c.printed);
    }
    // By customer the name stands first, by date the date.
    const auto leftOf = [&](const char* item) { return shown.opsOf(QString::fromLatin1(item)).value(0).rect.left(); };
    // Relies on the table ending with a case in customer order, whose preview is still held here.
    // A case in date order added at the end would turn this comparison round.
    EXPECT_LT(leftOf("lbltxtpersonname"), leftOf("lbltxtdocdate"));
    dialog->choice(QStringLiteral("optShow"), 0)->setChecked(true);
    preview();
    EXPECT_LT(leftOf("lbltxtdocdate"), leftOf("lbltxtpersonname"));
}

// Collects pairs of a form and a number that packs the options, then previews each pair and asks
// the fixture for fields printed over one another. The added transport and price list rows give
// those reports something to print.
TEST_P(SalesReportsTest, NoListingOrAnalysisPrintsAColumnOverItsNeighbour) {
    conn.Execute(
        QStringLiteral("UPDATE tb_sal_salecash SET transportid = 'T1', transport_unitid = 'U1', transport_qty = 1, "
                       "transport_rate = 50, transport_value = 50"));
    insert(QStringLiteral("INSERT INTO tb_sal_pricelist (productid, unitid) VALUES (?, 'U1')"), {{"P1"}});
    insert(QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, BQty, NQty, personid, pricesale, rowitem) "
                          "VALUES (?, ?, ?, ?, ?, ?)"),
           {{"P1", "1", "10", "C1", "250", 1}});
    QVector<std::pair<QString, int>> runs;
    for (const reports::ListingDecl& d : reports::salesListings())
        for (int order = 0; order < d.orders.size(); ++order)
            for (const int summary : {0, 1}) runs.append({d.form, order * 2 + summary});
    for (const char* form : {"Rep_Sal_SumTransport", "Rep_Sal_Remain", "Rep_Sal_LastPrice", "Rep_Sal_PriceList",
                             "Rep_Sal_Summary_Discount"})
        for (const int order : {0, 1}) runs.append({QString::fromLatin1(form), -1 - order});
    for (const auto& [form, run] : runs) {
        SCOPED_TRACE(form.toStdString() + " " + std::to_string(run));
        open(form);
        // The branch for the negative numbers sets the order only if the dialog has such a button.
        // A dialog without one is previewed as it opens.
        if (run >= 0) {
            choose(run / 2, run % 2 == 1);
        } else if (QRadioButton* b = dialog->choice(QStringLiteral("optShow"), -1 - run)) {
            b->setChecked(true);
        }
        preview();
        EXPECT_EQ(overlapping(), QStringList());
    }
}

TEST_P(SalesReportsTest, EveryFieldFitsItsColumnAtTheLengthItsColumnHolds) {
    ScopedAnswers answering;
    // The positions of the words come from an outside tool, so without pdftotext there is nothing
    // to measure and the test is skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    // The numbers whole, however wide their column; a name past its column cut short.
    const QString docno = QStringLiteral("SD6912-0001"), taxno = QStringLiteral("IV6912-0001234");
    // The name is repeated until it is far longer than its column, so it must be cut. The numbers
    // beside it are at full length and must come through whole.
    const QString name = u8("ร้านสมใจการค้า").repeated(7);
    insert(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"), {{"C9", name}});
    insert(QStringLiteral("INSERT INTO tb_sal_salecash (docno, docdate, taxno, personid, saleid, discount, "
                          "afterdiscount, amountvat) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
           {{docno, QDate(2024, 1, 5), taxno, "C9", "S1", "9999999.99", "99999999.99", "9999999.99"}});
    open(QStringLiteral("Rep_Sal_SaleCash"));
    // The range holds the new document alone, so each detail field prints exactly once. The size
    // check on the operations further down depends on that.
    setRange(QStringLiteral("txtDocno"), docno, docno);
    choose(0, true);
    const QString pdf = QDir(tempPath()).filePath(QStringLiteral("fit"));
    // The answer picks the first file type and gives a name ending in .x. The file is read back
    // with the ending .PDF, so the ending follows the chosen type and not the name typed.
    answering.saveFile([&](const SaveFileRequest&) { return SaveFileAnswer{true, pdf + QStringLiteral(".x"), 1}; });
    dialog->cmdExportFile->click();
    ASSERT_TRUE(dialog->lastRunDone());
    // The export gives the words and the preview gives the field rectangles. Both must come from
    // the same options, so nothing may be changed in the dialog between them.
    preview();
    // Every word pdftotext finds starting inside a detail field ends inside it.
    const QString boxes = toolOutput(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-bbox"), pdf + QStringLiteral(".PDF"), QStringLiteral("-")});
    // Captures the left, top and right edge and the text of each word in the tool's output. The
    // bottom edge is matched but not kept, as only the width is tested.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    int checked = 0;
    for (const char* item :
         {"txtDocno", "txtTaxno", "txtPersonName", "txtDiscount", "txtAmount", "txtVat", "txtNetAmount"}) {
        const QVector<DrawOp> ops = shown.opsOf(QString::fromLatin1(item));
        ASSERT_EQ(ops.size(), 1) << item;
        // Field rectangles are in twentieths of a point and pdftotext reports points, so the edges
        // are divided by 20: a left edge of 1440 becomes 72.
        const QRectF r(ops[0].rect.left() / 20, ops[0].rect.top() / 20, ops[0].rect.width() / 20,
                       ops[0].rect.height() / 20);
        for (const QRegularExpressionMatch& m : word.globalMatch(boxes)) {
            const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble(), x1 = m.captured(3).toDouble();
            // Picks the words that start inside the field, with a little slack above and to the
            // left for rounding and the height of the letters. The right edge is left out of this
            // choice, because a word running past it is the very thing to be caught.
            if (y0 < r.top() - 2 || y0 > r.bottom() || x0 < r.left() - 1 || x0 >= r.right()) continue;
            ++checked;
            EXPECT_LE(x1, r.right() + 0.5) << item << " " << m.captured(4).toStdString();
        }
    }
    // With no word matched the loop would check nothing and still pass. At least as many words as
    // there are fields must have been measured.
    EXPECT_GE(checked, 7);
    const QString text = pdfText(pdf + QStringLiteral(".PDF"));
    // Fitting inside the column could also come from cutting, so the document and tax numbers must
    // be found whole in the text. The name is not asked for, since it may be cut.
    EXPECT_TRUE(text.contains(docno)) << text.toStdString();
    EXPECT_TRUE(text.contains(taxno)) << text.toStdString();
}

// Covers a day that does not exist, a date left half typed and a start after the end. Each must
// stop the run with one message that quotes the text as typed or names the reversed range.
TEST_P(SalesReportsTest, AnImpossibleOrReversedDateIsRefusedWithItsMessage) {
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {{"31/02/2567", "", "วันที่ไม่ถูกต้อง \"31/02/2567\"\nโปรดระบุวันที่ใหม่.."},
                 {"", "12/05/25__", "วันที่ไม่ถูกต้อง \"12/05/25__\"\nโปรดระบุวันที่ใหม่.."},
                 {"10/01/2024", "01/01/2024", "วันที่เริ่มต้นมากกว่าวันที่สิ้นสุด\nโปรดระบุวันที่ใหม่.."}};
    for (const char* form : {"Rep_Sal_SaleCash", "Rep_Sal_SaleDebit", "Rep_Sal_Quotation"}) {
        open(QString::fromLatin1(form));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form) + " " + c.from + " " + c.to);
            dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(u8(c.from));
            dialog->dateBox(QStringLiteral("txtDate"), 1)->setText(u8(c.to));
            prompts.clear();
            // The last messages and the last document are cleared before the click, because either
            // could be left from the case before. Zero pages afterwards then really means that
            // nothing was laid out.
            shown = ReportDocument();
            dialog->cmdP2Screen->click();
            EXPECT_FALSE(dialog->lastRunDone());
            EXPECT_EQ(prompts, QStringList{u8(c.message)});
            EXPECT_EQ(shown.pageCount(), 0);
        }
    }
    // The parameters alone never read an impossible date as no bound.
    ReportParams p;
    // Builds the range by hand, past the dialog's own check, with an impossible lower date and an
    // empty upper one. The call must throw; taking the bad date for no bound would print every
    // document under a range the user believes is in force.
    p.ranges << RangeValue{QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date, QStringLiteral("31/02/2567"),
                           DateBox::EmptyText()};
    Criteria c;
    EXPECT_THROW(p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("docdate")), SvError);
}

// Exports the same listing in four file types and looks for the preview's figures in the PDF, the
// workbook and the text file, once by line and once per document. 1,773.30 is the grand total,
// 83.30 the VAT and 1,559.30 the total of 5 January.
TEST_P(SalesReportsTest, ExportsReadBackTheFiguresOfThePreview) {
    ScopedAnswers answering;
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    const QString base = QDir(tempPath()).filePath(QStringLiteral("cash"));
    for (const bool summary : {false, true}) {
        SCOPED_TRACE(summary);
        open(QStringLiteral("Rep_Sal_SaleCash"));
        choose(0, summary);
        // The file types in the save dialog count from 1, hence kind + 1. The endings are replaced
        // to suit the type, so one base name gives a separate file for each.
        for (int kind = 0; kind < 4; ++kind) {
            answering.saveFile([&](const SaveFileRequest&) {
                return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
            });
            dialog->cmdExportFile->click();
            ASSERT_TRUE(dialog->lastRunDone()) << kind;
        }
        const QString pdf = toolOutput(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-layout"), base + QStringLiteral(".PDF"), QStringLiteral("-")});
        for (const char* want : {"SC1", "SC2", "SC3", "1,773.30", "83.30", "1,559.30", "รายงาน"})
            EXPECT_TRUE(pdf.contains(u8(want))) << want << "\n" << pdf.toStdString();
        // The totals are numbers in the workbook.
        const QStringList values = xlsxValues(base + QStringLiteral(".XLSX"));
        const QString cells = values.join(u' ');
        // Numeric cells are stored without thousands separators or trailing zeros, so 1,773.30 is
        // found as 1773.3. If a total were written as formatted text, this value would not be
        // there.
        EXPECT_TRUE(values.contains(QStringLiteral("1773.3"))) << cells.toStdString();
        EXPECT_TRUE(values.contains(QStringLiteral("1559.3"))) << cells.toStdString();
        QFile txt(base + QStringLiteral(".TXT"));
        ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
        // The text file keeps the printed form, with separator and two decimals, unlike the
        // workbook.
        EXPECT_TRUE(QString::fromUtf8(txt.readAll()).contains(QStringLiteral("1,773.30")));
    }
}

// Each declared listing must be reachable from the reports menu under its form name and must carry
// its declared caption. A listing that was declared but left off the menu fails here.
TEST_P(SalesReportsTest, EveryListingOpensFromItsMenuAndKeepsItsOptions) {
    for (const reports::ListingDecl& d : reports::salesListings()) {
        SCOPED_TRACE(d.form.toStdString());
        bool inMenu = false;
        for (const MenuItem& item : menuArray(QStringLiteral("mS3_rep"))) inMenu = inMenu || item.window == d.form;
        EXPECT_TRUE(inMenu);
        open(d.form);
        EXPECT_EQ(dialog->windowTitle(), d.caption);
        // Takes the last order and the summary, which lie away from the first button of each
        // group. After a preview and a new opening the same two buttons must be checked.
        choose(int(d.orders.size()) - 1, true);
        preview();
        open(d.form);
        EXPECT_TRUE(dialog->choice(QStringLiteral("optShow"), int(d.orders.size()) - 1)->isChecked());
        EXPECT_TRUE(dialog->choice(QStringLiteral("optData"), 1)->isChecked());
    }
}

// ---- Analyses --------------------------------------------------------------------------------

TEST_P(SalesReportsTest, NetSalesCountReturnsAgainstSalesAlikeByLineAndPerProduct) {
    open(QStringLiteral("Rep_Sal_Summary_Sale"));
    auto* sort = qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboSort")));
    // The result of the cast is asserted because the option comes back as a plain widget. Were the
    // name or the type of the control to change, the next line would go through a null pointer.
    ASSERT_TRUE(sort);
    sort->setCurrentIndex(3);
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Sal_Sales_Orderby_Productid"));
    // P1: cash 600 + 500, credit 1000, the return of 300 last.
    EXPECT_EQ(texts(QStringLiteral("txtnetamount")).mid(0, 4),
              (QStringList{"600.00", "500.00", "1,000.00", "(300.00)"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumQuantity")), (QStringList{"6.00", "4.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumNetamount")), (QStringList{"1,800.00", "950.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Sub")), (QStringList{"4", "5"}));
    EXPECT_EQ(one("txtGrandNetamount"), QStringLiteral("2,750.00"));
    EXPECT_EQ(one("txtCount_Grand"), QStringLiteral("9"));

    // Every order: the summary of the same lines comes to the same net amount.
    for (int key = 0; key < 4; ++key) {
        // Takes the group sums and the grand total from the detail first and only then switches to
        // the summary, because the second preview replaces the captured document.
        SCOPED_TRACE(key);
        sort->setCurrentIndex(key);
        dialog->choice(QStringLiteral("optData"), 0)->setChecked(true);
        preview();
        const QString detail = one("txtGrandNetamount");
        const QStringList groupNet = texts(QStringLiteral("txtSumNetamount_Group"));
        dialog->choice(QStringLiteral("optData"), 1)->setChecked(true);
        preview();
        EXPECT_EQ(one("txtGrandTotal"), detail);
        EXPECT_EQ(detail, QStringLiteral("2,750.00"));
        // Per product the report footer counts the products.
        if (key == 3) {
            EXPECT_EQ(one("Text25"), u8("รวมสินค้า"));
        }
        // The group sums are compared for the first three orders only. The product layout prints
        // its sums under another item name, already checked at the start.
        if (key < 3) {
            EXPECT_EQ(texts(QStringLiteral("txtSumTotal")), groupNet);
        }
    }
    // By date each line shows its customer and its salesperson.
    sort->setCurrentIndex(0);
    dialog->choice(QStringLiteral("optData"), 0)->setChecked(true);
    preview();
    EXPECT_EQ(one("lbltxtsaleid"), u8("พนักงานขาย"));
    // The first two lines by date are that of SD2, of 4 January, and the first of SC1, both sold
    // by S1.
    EXPECT_EQ(texts(QStringLiteral("txtsaleid")).mid(0, 2), (QStringList{"S1", "S1"}));
    dialog->choice(QStringLiteral("optData"), 1)->setChecked(true);
    sort->setCurrentIndex(2);
    preview();
    // Returns and increases have no salesman; the salesman S2 has no name.
    EXPECT_TRUE(texts(QStringLiteral("txtGroupName")).contains(u8("(ไม่ระบุพนักงานขาย)")));
    EXPECT_EQ(one("Text12"), u8("รายงาน สรุปขายสุทธิ (เรียงตามพนักงานขาย)"));
    EXPECT_TRUE(one("labBetCode").contains(u8("รหัสพนักงานขาย ทั้งหมด")));
}

// The net purchase lines by date share the document discount exactly to the satang, as
// the net lines view does: a line at full size keeps every digit (doubles give .02), and
// a grand total at full size is added exactly (doubles give PG's share as .00).
TEST_P(SalesReportsTest, NetPurchaseLinesByDateShareTheDiscountExactly) {
    // Amounts this long are parsed from text into Decimal and bound as such. Written as C++
    // floating-point literals they would lose their last places before reaching the database.
    const auto money = [](const char* v) {
        return QVariant::fromValue(Decimal::parse(QString::fromLatin1(v)).value());
    };
    insert(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES (?, ?)"), {{"V1", u8("ผู้ขายหนึ่ง")}});
    insert(
        QStringLiteral("INSERT INTO tb_pur_purchase_cash (docno, docdate, personid, discount, afterdiscount, "
                       "amountvat) VALUES (?, ?, ?, ?, ?, ?)"),
        {{"PF", QDate(2024, 1, 5), "V1", "5", "5", "0"},
         {"PH", QDate(2024, 1, 6), "V1", money("1.005"), "201", "0"},
         {"PG", QDate(2024, 1, 7), "V1", money("10000000000000.0050"), money("10000000000000.0049"), money("0.0001")}});
    insert(QStringLiteral("INSERT INTO tb_pur_purchase_cash_sub (docno, productid, productname, storeid, quantity, "
                          "priceperunit, discount, total, unit, rowitem) VALUES (?, 'P1', 'A', 'S', 1, ?, 0, ?, "
                          "'U1', 1)"),
           {{"PF", money("10000000000000.0149"), money("10000000000000.0149")},
            {"PH", "201", "201"},
            {"PG", money("10000000000000.005"), money("10000000000000.005")}});
    const ReportQuery q =
        reports::netSalesQuery(conn.dialect(), reports::NetSalesKey::DocDate, false, ReportParams(), Side::Purchase);
    // The report's query is wrapped as a subquery, so its own placeholders come first in the text.
    // That is why its values are bound first and the document number is appended after them.
    const QString share = QStringLiteral("SELECT avgdiscount FROM (%1) t WHERE docno = ?").arg(q.sql);
    const struct {
        const char *docno, *share;
    } cases[] = {{"PF", "10000000000000.01"}, {"PH", "1.01"}, {"PG", "10000000000000.01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.docno);
        EXPECT_EQ(decimalFromDb(conn.Scalar(share, QVariantList(q.values) << QLatin1String(c.docno))),
                  Decimal::parse(QString::fromLatin1(c.share)).value());
        // The view must give the same share as the report's own query. The two are separate pieces
        // of SQL, and a change to the rounding in one has to be made in the other.
        EXPECT_EQ(
            decimalFromDb(conn.Scalar(QStringLiteral("SELECT avgdiscount FROM v_po_rep_netpurchase WHERE docno = ?"),
                                      {QLatin1String(c.docno)})),
            Decimal::parse(QString::fromLatin1(c.share)).value());
    }
}

// Net sales and purchases by date read each kind's documents through their date index and
// merge the kinds in the report's order: the same rows, in the same order, as the net lines
// view sorted whole.
TEST_P(SalesReportsTest, NetLinesByDateComeInTheViewsOrderThroughEachKindsDateIndex) {
    insert(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES (?, ?)"), {{"V1", u8("ผู้ขายหนึ่ง")}});
    insert(QStringLiteral("INSERT INTO tb_pur_purchase_cash (docno, docdate, personid, discount, afterdiscount, "
                          "amountvat) VALUES (?, ?, ?, ?, ?, ?)"),
           {{"PC1", QDate(2024, 1, 5), "V1", "30", "970", "67.90"}, {"PC2", QDate(2024, 1, 4), "V1", "0", "100", "7"}});
    insert(QStringLiteral("INSERT INTO tb_pur_purchase_return (docno, docdate, personid, amount, amountvat) VALUES "
                          "(?, ?, ?, ?, ?)"),
           {{"PR1", QDate(2024, 1, 5), "V1", "100", "7"}});
    const QString line = QStringLiteral(
        "INSERT INTO %1 (docno, productid, productname, storeid, quantity, priceperunit, discount, total, unit, "
        "rowitem) VALUES (?, ?, ?, 'S', ?, ?, ?, ?, 'U1', ?)");
    insert(line.arg("tb_pur_purchase_cash_sub"), {{"PC1", "P2", "B", "1", "400", "0", "400", 1},
                                                  {"PC1", "P1", "A", "2", "300", "0", "600", 2},
                                                  {"PC2", "P1", "A", "1", "100", "0", "100", 1}});
    insert(line.arg("tb_pur_purchase_return_sub"), {{"PR1", "P1", "A", "1", "100", "0", "100", 1}});

    ReportParams ranged;
    // The customer range runs from C1 to V1 in text order, which takes in both customers and the
    // supplier, so the same parameters give rows on either side. The group range leaves only P1.
    ranged.ranges << RangeValue{QStringLiteral("txtgroupid"), QString(), RangeKind::Code, "G1", "G1"}
                  << RangeValue{QStringLiteral("txtPersonid"), QString(), RangeKind::Code, "C1", "V1"};
    for (const Side side : {Side::Sales, Side::Purchase}) {
        for (const ReportParams& p : {ReportParams(), ranged}) {
            SCOPED_TRACE(int(side) * 10 + p.ranges.size());
            const ReportQuery q = reports::netSalesQuery(conn.dialect(), reports::NetSalesKey::DocDate, false, p, side);
            // The view's rows, read by the product order's query, sorted whole in the date order.
            const ReportQuery view =
                reports::netSalesQuery(conn.dialect(), reports::NetSalesKey::Product, false, p, side);
            // Cuts the text at its last ORDER BY, so that an ordering inside a subquery would
            // stay. The rows are then sorted anew, by date, kind, number and product.
            const QString unsorted = view.sql.left(view.sql.lastIndexOf(QStringLiteral(" ORDER BY ")));
            const QStringList expected =
                rowsOf(QStringLiteral("SELECT * FROM (%1) o ORDER BY docdate, doctype, docno, productid").arg(unsorted),
                       view.values);
            // Read whole, and for a first page of one row, whose reads then fetch again.
            for (const ReadFor purpose : {ReadFor::AllRows, ReadFor::FirstRows}) {
                QStringList rows = reportRowsOf(q, purpose, 1);
                // The date query returns the line number as one more column at the end, which the
                // view's rows do not have. It is cut off before the comparison.
                for (QString& r : rows) r.truncate(r.lastIndexOf(QLatin1Char('|')));  // the line number
                EXPECT_EQ(rows, expected);
                EXPECT_FALSE(rows.isEmpty());
            }
        }
    }

    // Each kind is read by a statement of its own through its date index, sorting at most a
    // document's lines (the right part of the order). PostgreSQL's plan is read unbound.
    const ReportParams planned = conn.engine() == DbEngine::SQLite ? ranged : ReportParams();
    for (const Side side : {Side::Sales, Side::Purchase}) {
        const QVector<ReportQuery> kinds = reports::netSalesByDateKinds(conn.dialect(), planned, side);
        // The kinds come back in a fixed order: cash, credit, increase, return. The loop pairs
        // them with the index names by position, so a change of that order must be made in both
        // lists.
        ASSERT_EQ(kinds.size(), 4);
        const char* const sales[] = {"salecash", "saledebit", "saleinc", "salereturn"};
        const char* const purchases[] = {"purchase_cash", "purchase_debit", "purchase_inc", "purchase_return"};
        for (int i = 0; i < 4; ++i) {
            const QString index = side == Side::Sales ? QStringLiteral("ix_sal_%1_docdate").arg(sales[i])
                                                      : QStringLiteral("ix_pur_%1_docdate").arg(purchases[i]);
            const QString plan = orderedPlanOf(kinds[i].sql, kinds[i].values);
            EXPECT_TRUE(plan.contains(index)) << plan.toStdString();
        }
    }
}

// The listing by date gives a date's lines kind by kind (cash, credit, increase, return),
// each kind's by number, product and line, the undated lines first and the empty date next,
// within every range of the dialog in each kind, with the same counts and totals per date.
TEST_P(SalesReportsTest, NetSalesByDateListEachDatesKindsInTheReportsOrder) {
    const QVariant null;
    const QDate day(2024, 1, 5);
    // %2 and %3 put the header amount into the statement as a fixed number. Several headers hold 0
    // there, and their lines must still come through whole: SD0 nets its 40.00.
    const QString header = QStringLiteral("INSERT INTO %1 (docno, docdate, personid%2) VALUES (?, ?, ?%3)");
    insert(header.arg("tb_sal_salecash", ", afterdiscount", ", 70"), {{"SC0", null, "C1"}});
    insert(header.arg("tb_sal_saledebit", ", afterdiscount", ", 0"),
           {{"SD0", cKeelwork::EmptyDate(), "C2"}, {"SD3", day, "C2"}});
    insert(header.arg("tb_sal_saleinc", ", amount", ", 0"), {{"SI2", day, "C1"}});
    insert(header.arg("tb_sal_salereturn", ", amount", ", 0"), {{"SR0", null, "C2"}, {"SR3", day, "C1"}});
    const QString line = QStringLiteral(
        "INSERT INTO %1 (docno, productid, productname, storeid, quantity, priceperunit, discount, total, unit, "
        "rowitem) VALUES (?, ?, 'X', 'S', 1, ?, 0, ?, 'U1', 1)");
    insert(line.arg("tb_sal_salecash_sub"), {{"SC0", "P2", "70", "70"}});
    insert(line.arg("tb_sal_saledebit_sub"), {{"SD0", "P1", "40", "40"}, {"SD3", "P1", "5", "5"}});
    insert(line.arg("tb_sal_saleinc_sub"), {{"SI2", "P2", "7", "7"}});
    insert(line.arg("tb_sal_salereturn_sub"), {{"SR0", "P1", "20", "20"}, {"SR3", "P1", "3", "3"}});

    // Each case narrows at most one range. The documents and net amounts are written apart for the
    // undated lines, because their place depends on the engine, while the order of the dated ones
    // does not.
    const struct {
        const char* pair;
        const char* code;
        QStringList undated, docnos;
        const char* undatedNet;
        QStringList perDate;  // each date's net amount
        const char* total;
    } cases[] = {
        {nullptr,
         nullptr,
         {"SC0", "SR0"},
         {"SD0", "SD2", "SC1", "SC1", "SC2", "SD3", "SI2", "SR3", "SC3", "SD1", "SR1", "SR2", "SI1"},
         "50.00",
         {"40.00", "300.00", "1,509.00", "200.00", "1,000.00", "(350.00)", "100.00"},
         "2,849.00"},
        {"txtPersonid",
         "C2",
         {"SR0"},
         {"SD0", "SC2", "SD3", "SD1", "SR2", "SI1"},
         "(20.00)",
         {"40.00", "505.00", "1,000.00", "(50.00)", "100.00"},
         "1,575.00"},
        {"txtProductID",
         "P2",
         {"SC0"},
         {"SD2", "SC1", "SI2", "SC3", "SR2", "SI1"},
         "70.00",
         {"300.00", "407.00", "200.00", "(50.00)", "100.00"},
         "1,027.00"},
        {"txtgroupid",
         "G1",
         {"SR0"},
         {"SD0", "SC1", "SC2", "SD3", "SR3", "SD1", "SR1"},
         "(20.00)",
         {"40.00", "1,102.00", "1,000.00", "(300.00)"},
         "1,822.00"},
    };
    // The undated lines stand where the engine puts no date in its order: first on SQLite,
    // last on PostgreSQL.
    const bool undatedFirst = conn.engine() == DbEngine::SQLite;
    open(QStringLiteral("Rep_Sal_Summary_Sale"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pair ? c.pair : "all");
        // The dialog stays open across the cases, so the three ranges are cleared each time.
        // Otherwise the customer range of one case would also narrow the product range of the
        // next.
        for (const char* pair : {"txtPersonid", "txtProductID", "txtgroupid"}) setRange(QLatin1String(pair), {}, {});
        if (c.pair) setRange(QLatin1String(c.pair), QLatin1String(c.code), QLatin1String(c.code));
        preview();
        EXPECT_EQ(shown.name, QStringLiteral("Dsr_Sal_Sales_Orderby_Docdate"));
        EXPECT_EQ(texts(QStringLiteral("txtdocno")), undatedFirst ? c.undated + c.docnos : c.docnos + c.undated);
        const QStringList undatedNet{QLatin1String(c.undatedNet)};
        EXPECT_EQ(texts(QStringLiteral("txtSumNetamount_Group")),
                  undatedFirst ? undatedNet + c.perDate : c.perDate + undatedNet);
        EXPECT_EQ(one("txtGrandNetamount"), QLatin1String(c.total));
        // The grand count of this layout is the number of date groups. The undated lines make one
        // more group beside the dates listed, so the unrestricted case expects 7 + 1 = 8.
        EXPECT_EQ(one("txtCount_Grand"), QString::number(c.perDate.size() + 1));  // the dates
    }
}

TEST_P(SalesReportsTest, TheProductSearchListsTheProductsOfTheGroupRange) {
    ScopedAnswers answering;
    for (const char* form : {"Rep_Sal_Summary_Sale", "Rep_Sal_TopLow", "Rep_Sal_Summary_Year", "Rep_Sal_PriceList"}) {
        SCOPED_TRACE(form);
        open(QString::fromLatin1(form));
        // The price list dialog has its own name for the group range, while the other three share
        // one.
        const QString groups = QString::fromLatin1(form) == QLatin1String("Rep_Sal_PriceList")
                                   ? QStringLiteral("txtProductGroup")
                                   : QStringLiteral("txtgroupid");
        // With both ends at G2 only P2 may be offered, and with empty ends both products. The
        // second round also shows that an emptied range no longer restricts the search.
        for (const auto& [from, want] : {std::pair{"G2", QStringList{"P2"}}, std::pair{"", QStringList{"P1", "P2"}}}) {
            dialog->codeBox(groups, 0)->setText(QLatin1String(from));
            dialog->codeBox(groups, 1)->setText(QLatin1String(from));
            QStringList listed;
            // Reads the whole list from inside the modal window and then cancels it. The window
            // blocks the emit below until it closes, so the handler must be in place before the
            // signal and must end by closing it.
            answering.searchWindow([&listed](frmSearch& w) {
                w.Adodc1->FetchAll();
                for (int r = 0; r < w.Adodc1->FetchedCount(); ++r) listed << textFromDb(w.Adodc1->ValueAt(r, 0));
                w.cmdCancel->click();
            });
            emit dialog->codeBox(QStringLiteral("txtProductID"), 0)->cmdFindClick();
            // The handler holds a reference to the list of this round, so it is taken away before
            // that list goes out of scope.
            answering.searchWindow(nullptr);
            // The order in the window is not under test, so the codes are sorted before they are
            // compared.
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, want);
        }
    }
}

TEST_P(SalesReportsTest, AReturnsShareOfItsDiscountIsSignedWithItInDetailAndSummary) {
    // A return of 1,000 with a discount share of 25 nets -975 by line and per product.
    const QString line = QStringLiteral(
        "SELECT 'D_DEC' AS doctype, 1000 AS total, 25 AS avgdiscount, 2 AS quantity UNION ALL "
        "SELECT 'A_CASH', 400, 10, 1");
    const QStringList detail =
        rowsOf(QStringLiteral("SELECT %1, %2 FROM (%3) v ORDER BY v.doctype DESC")
                   .arg(reports::signedLineSql(QStringLiteral("v.total")), reports::netAmountSql(), line));
    ASSERT_EQ(detail.size(), 2);
    EXPECT_EQ(
        decimalFromDb(conn.Scalar(
            QStringLiteral("SELECT %1 FROM (%2) v WHERE v.doctype = 'D_DEC'").arg(reports::netAmountSql(), line))),
        Decimal(-975));
    EXPECT_EQ(
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(%1) FROM (%2) v").arg(reports::netAmountSql(), line))),
        Decimal(-585));
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(%1) FROM (%2) v")
                                            .arg(reports::signedLineSql(QStringLiteral("v.quantity")), line))),
              Decimal(-1));
}

TEST_P(SalesReportsTest, YearAndMonthSummariesSplitTheNetAmountByKind) {
    for (const bool month : {false, true}) {
        SCOPED_TRACE(month);
        open(month ? QStringLiteral("Rep_Sal_Summary_Month") : QStringLiteral("Rep_Sal_Summary_Year"));
        auto* year = qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboYear")));
        ASSERT_TRUE(year);
        // The documents are all dated 2024, so the list must offer that one year. The due dates
        // and the two calendars must not add another.
        ASSERT_EQ(year->count(), 1);
        year->setCurrentIndex(0);
        if (month) qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboMonth")))->setCurrentIndex(0);
        dialog->choice(QStringLiteral("optData"), 0)->setChecked(true);
        preview();
        EXPECT_EQ(texts(QStringLiteral("txtcode")), (QStringList{"P1", "P2"}));
        // Each kind has its own column and returns are shown as positive amounts there, while the
        // total subtracts them. P1 has 1,100 cash, 1,000 credit and 300 returned, which makes
        // 1,800.
        EXPECT_EQ(texts(QStringLiteral("txtsalecash")), (QStringList{"1,100.00", "600.00"}));
        EXPECT_EQ(texts(QStringLiteral("txtsaledec")), (QStringList{"300.00", "50.00"}));
        EXPECT_EQ(texts(QStringLiteral("txttotal")), (QStringList{"1,800.00", "950.00"}));
        EXPECT_EQ(one("txtGrandtotal"), QStringLiteral("2,750.00"));
        EXPECT_EQ(one("txtGrandsaleinc"), QStringLiteral("100.00"));
        EXPECT_TRUE(one("Text12").contains(year->currentText()));
        EXPECT_TRUE(texts(QStringLiteral("txtsaleinc")).size() == 1);  // a zero amount prints blank
        EXPECT_EQ(one("lbltxttotal"), u8("รวมทั้งสิ้น"));

        dialog->choice(QStringLiteral("optData"), 1)->setChecked(true);
        preview();
        EXPECT_EQ(texts(QStringLiteral("txtcode")), (QStringList{"C1", "C2"}));
        // By customer the same lines are only grouped differently, so the grand total must stay at
        // 2,750.00.
        EXPECT_EQ(one("txtGrandtotal"), QStringLiteral("2,750.00"));
        if (month) {
            // The second month has no documents, which must end in the message that there is
            // nothing to print. The click is made directly, as a preview that produces nothing is
            // the expected outcome here.
            qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboMonth")))->setCurrentIndex(1);
            prompts.clear();
            dialog->cmdP2Screen->click();
            EXPECT_EQ(prompts, QStringList{kNothingToPrint});
        }
    }
}

// The dialog opens with the box checked, so the first preview keeps only SC1 with its discount of
// 10. Unchecked, the three cash and two credit sales come in: 990 + 500 + 200 + 1000 + 300 =
// 2,990.
TEST_P(SalesReportsTest, DiscountSummaryKeepsOnlyDiscountedDocumentsWhenAsked) {
    open(QStringLiteral("Rep_Sal_Summary_Discount"));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtdocno")), QStringList{"SC1"});
    EXPECT_EQ(one("txtGrandtotalamount"), QStringLiteral("10.00"));
    qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkSpecify")))->setChecked(false);
    dialog->choice(QStringLiteral("optShow"), 1)->setChecked(true);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtdocno")), (QStringList{"SD2", "SC1", "SC3", "SC2", "SD1"}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Sub")), (QStringList{"3", "2"}));
    EXPECT_EQ(one("txtGrandamount"), QStringLiteral("2,990.00"));  // an empty discount still counts the document
    EXPECT_EQ(one("txtCount_Grand"), QStringLiteral("5"));
    // A customer heads its group with its code and name, and its rows leave the name out;
    // by date the date heads the group.
    EXPECT_EQ(texts(QStringLiteral("Label23")), (QStringList{u8("ลูกค้า"), u8("ลูกค้า")}));
    EXPECT_EQ(texts(QStringLiteral("txtPersonName")), (QStringList{u8("C1 - ลูกค้าหนึ่ง"), u8("C2 - ลูกค้าสอง")}));
    EXPECT_TRUE(texts(QStringLiteral("lbltxtpersonname")).isEmpty());
    EXPECT_EQ(one("lbltxtamount"), u8("ยอดเงิน PO"));
    dialog->choice(QStringLiteral("optShow"), 0)->setChecked(true);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtDocdate")).value(0), QStringLiteral("04/01/2024"));
    EXPECT_EQ(one("Label4"), u8("วันที่เอกสาร"));
    EXPECT_TRUE(texts(QStringLiteral("lbltxtdocdate")).isEmpty());
    EXPECT_EQ(one("lbltxtamount"), u8("ยอดเงินสุทธิ"));
}

// Both ranking dialogs tell, under the number of ranks, that the report is laid out for A4.
TEST_P(SalesReportsTest, TheRankingsTellTheirPaperUnderTheirOptions) {
    for (const char* form : {"Rep_Sal_TopLow", "Rep_Po_TopLow"}) {
        SCOPED_TRACE(form);
        open(QString::fromLatin1(form));
        // A widget counts as visible only while its window is shown, so the dialog is shown and
        // its events are processed before the label's state and position are read.
        dialog->show();
        QApplication::processEvents();
        QList<QLabel*> notes;
        for (QLabel* l : dialog->findChildren<QLabel*>())
            if (l->text() == u8("*** ใช้พิมพ์กับกระดาษ A4 เท่านั้น ***")) notes << l;
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes[0]->isVisible());
        const QWidget* level = dialog->option(QStringLiteral("txtlevel"));
        // The label and the option may have different parents, so both positions are mapped to the
        // dialog before their heights are compared.
        EXPECT_GT(notes[0]->mapTo(dialog, QPoint()).y(), level->mapTo(dialog, QPoint()).y());
        dialog->hide();
    }
}

// C2 has 500 + 1000 + 100 - 50 = 1,550 and C1 has 1000 + 200 + 300 - 300 = 1,200. The shares of
// the 2,750 are 56.36 and 43.64 percent, which add up to 100.00 even after rounding.
TEST_P(SalesReportsTest, RankingSharesComeFromTheRealGrandTotalAndMakeUpTheWhole) {
    open(QStringLiteral("Rep_Sal_TopLow"));
    qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboSortType")))->setCurrentIndex(1);
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Sal_TopLow_Orderby_PersonID"));
    EXPECT_EQ(texts(QStringLiteral("txtKey")), (QStringList{"C2", "C1"}));
    EXPECT_EQ(texts(QStringLiteral("txtNo")), (QStringList{"1", "2"}));
    EXPECT_EQ(texts(QStringLiteral("txtAmountTotal")), (QStringList{"1,550.00", "1,200.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtAmountDec")), (QStringList{"50.00", "300.00"}));
    // A kind's zero prints blank; each kind heads its quantity and amount.
    EXPECT_EQ(texts(QStringLiteral("txtAmountInc")), (QStringList{"100.00", ""}));
    EXPECT_EQ(texts(QStringLiteral("txtQtyInc")), (QStringList{"1.00", ""}));
    EXPECT_EQ(one("lbltxtKey"), u8("รหัสลูกค้า"));
    EXPECT_EQ(one("lbltxtName"), u8("ชื่อลูกค้า"));
    EXPECT_EQ(one("lblKindCredit"), u8("< ----------  ขายเชื่อ  ---------- > "));
    EXPECT_EQ(one("lbltxtQtyCredit"), u8("ปริมาณ"));
    EXPECT_EQ(one("lbltxtAmountCredit"), u8("จำนวนเงิน"));
    EXPECT_EQ(texts(QStringLiteral("txtPercent")), (QStringList{"56.36", "43.64"}));
    EXPECT_EQ(one("txtSumPercent"), QStringLiteral("100.00"));
    EXPECT_EQ(one("txtSumAmountTotal"), QStringLiteral("2,750.00"));

    // The first rank alone: its share of the whole, not of itself.
    qobject_cast<QSpinBox*>(dialog->option(QStringLiteral("txtlevel")))->setValue(1);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtKey")), QStringList{"C2"});
    EXPECT_EQ(one("txtSumPercent"), QStringLiteral("56.36"));
    EXPECT_TRUE(one("Text12").endsWith(u8("/ 1 ลำดับ"))) << one("Text12").toStdString();

    // Products by quantity, lowest first.
    qobject_cast<QSpinBox*>(dialog->option(QStringLiteral("txtlevel")))->setValue(0);
    qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboSort")))->setCurrentIndex(1);
    qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboType")))->setCurrentIndex(1);
    qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboSortType")))->setCurrentIndex(0);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtKey")), (QStringList{"P2", "P1"}));
    EXPECT_EQ(one("lbltxtName"), u8("ชื่อสินค้า"));
    EXPECT_EQ(texts(QStringLiteral("txtQtyTotal")), (QStringList{"4.00", "6.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtPercent")), (QStringList{"40.00", "60.00"}));
    // The options are kept for the next opening.
    open(QStringLiteral("Rep_Sal_TopLow"));
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboType")))->currentIndex(), 1);
}

// SC1 and SD1 get transport charges, SC2 is tied to the quotation Q1, and P1 gets price list
// lines. One table then drives three different dialogs through the same checks, with a null total
// item where a report has no sum to test.
TEST_P(SalesReportsTest, GroupedAnalysesListTheirRowsUnderTheirKeys) {
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_transport (transportid, transportname) VALUES ('T1', ?)"),
                 {u8("รถบรรทุก")});
    conn.Execute(
        QStringLiteral("UPDATE tb_sal_salecash SET transportid = 'T1', transport_unitid = 'U1', "
                       "transport_qty = 2, transport_rate = 50, transport_value = 100 WHERE docno = 'SC1'"));
    conn.Execute(
        QStringLiteral("UPDATE tb_sal_saledebit SET transportid = 'T1', transport_unitid = 'U1', "
                       "transport_qty = 1, transport_rate = 70, transport_value = NULL WHERE docno = 'SD1'"));
    // This counts SC2 as a delivery against Q1. Q1 ordered 2 of P1 and SC2 delivered 1, so a
    // remainder of 1.00 is expected.
    conn.Execute(QStringLiteral("UPDATE tb_sal_salecash SET docno_ref = 'Q1' WHERE docno = 'SC2'"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_pricelist (productid, unitid) VALUES ('P1', 'U1')"));
    insert(QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, BQty, NQty, personid, pricesale, rowitem) "
                          "VALUES (?, ?, ?, ?, ?, ?)"),
           {{"P1", "1", "10", "C1", "250", 1}, {"P1", "11", "100", QVariant(), "240", 2}});
    const struct {
        const char* form;
        int order;
        const char* layout;
        const char* rowItem;
        QStringList rows;
        QStringList keys;
        const char* totalItem;
        const char* total;
    } cases[] = {
        {"Rep_Sal_SumTransport",
         0,
         "Dsr_Sal_SumTransport_Orderby_date",
         "txtdocno",
         {"SC1", "SD1"},
         {},
         "txtGrandtransport_value",
         "100.00"},
        {"Rep_Sal_SumTransport",
         1,
         "Dsr_Sal_SumTransport_Orderby_person",
         "txtdocno",
         {"SC1", "SD1"},
         {},
         "txtGrandtransport_qty",
         "3.00"},
        {"Rep_Sal_Remain", 0, "Dsr_Sal_Remain_Orderby_Product", "txtdocno", {"Q1"}, {}, "txtGrandQtyRemain", "1.00"},
        {"Rep_Sal_LastPrice", 1, "Dsr_Sal_LastPrice_Orderby_Product", "txtdocno", {"SD1", "SC3"}, {}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        open(QString::fromLatin1(c.form));
        // Both settings are made only if the dialog has the control. For the last prices a limit
        // of 1 leaves the newest sale of each product: SD1 of 7 January for P1 and SC3 of 6
        // January for P2.
        if (QRadioButton* b = dialog->choice(QStringLiteral("optShow"), c.order)) b->setChecked(true);
        if (auto* n = qobject_cast<QSpinBox*>(dialog->option(QStringLiteral("txtTopLevel")))) n->setValue(1);
        preview();
        EXPECT_EQ(shown.name, QString::fromLatin1(c.layout));
        EXPECT_EQ(texts(QString::fromLatin1(c.rowItem)), c.rows);
        if (!c.keys.isEmpty()) {
            EXPECT_EQ(texts(QStringLiteral("txtGroupKey")), c.keys);
        }
        EXPECT_EQ(one("txtCount_Grand"), QString::number(c.rows.size()));
        if (c.totalItem) {
            EXPECT_EQ(one(c.totalItem), QString::fromLatin1(c.total));
        }
    }
    // Transport: the rates are summed too; a zero quantity or rate prints blank.
    conn.Execute(QStringLiteral("UPDATE tb_sal_saledebit SET transport_qty = 0 WHERE docno = 'SD1'"));
    open(QStringLiteral("Rep_Sal_SumTransport"));
    preview();
    EXPECT_EQ(one("txtGrandtransport_rate"), QStringLiteral("120.00"));
    EXPECT_EQ(texts(QStringLiteral("txttransport_qty")), (QStringList{"2.00", ""}));
    EXPECT_EQ(texts(QStringLiteral("txttransport_rate")), (QStringList{"50.00", "70.00"}));
    const QStringList headings{one("lbltxttransportid"), one("lbltxttransport_unitname"), one("lbltxttransport_qty"),
                               one("lbltxttransport_rate"), one("lbltxttransport_value")};
    EXPECT_EQ(headings, (QStringList{u8("รหัส ข/ส"), u8("หน่วยบรรจุ"), u8("จำนวน(Qty)"), u8("อัตรา/หน่วย"), u8("รวมทั้งสิ้น")}));
    open(QStringLiteral("Rep_Sal_LastPrice"));
    // The limit of 1 set in the table above must come back on a new opening of the dialog.
    EXPECT_EQ(qobject_cast<QSpinBox*>(dialog->option(QStringLiteral("txtTopLevel")))->value(), 1);
}

// Q3 gets two lines and Q2 one, and no sale refers to a quotation here, so the whole ordered
// quantity remains: 2 + 5 + 3 + 4 = 14. Q2 and Q3 share a date, which shows when a repeated date
// may be left blank.
TEST_P(SalesReportsTest, PendingDeliveriesHeadTheirGroupAndPrintAnOrdersNumberAndDateOnce) {
    conn.Execute(QStringLiteral("DELETE FROM tb_ic_constant"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_constant (splitewarehouse, setstore, storeini, storedefault, "
                       "pricedigit, qtydigit) VALUES (0, 0, 0, '', 2, 0)"));
    insert(QStringLiteral("INSERT INTO tb_sal_quotation (docno, docdate, personid, saleid, discount, afterdiscount, "
                          "amountvat) VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {{"Q3", QDate(2024, 1, 10), "C1", "S1", "0", "800", "56"}});
    insert(QStringLiteral("INSERT INTO tb_sal_quotation_sub (docno, productid, productname, quantity, priceperunit, "
                          "discount, total, unit, rowitem) VALUES (?, ?, ?, ?, ?, ?, ?, 'U1', ?)"),
           {{"Q3", "P1", "A", "5", "100", "0", "500", 1},
            {"Q3", "P2", "B", "3", "100", "0", "300", 2},
            {"Q2", "P2", "B", "4", "25", "0", "100", 1}});
    // By product Q2 and Q3 stand together under P2, so the second date is blank but its number
    // prints. By customer Q2 starts a new group, so its date prints again although the row above
    // belongs to the same day.
    const struct {
        int order;
        const char* item;
        QStringList printed;
    } cases[] = {
        // By product: the product, its name and unit head the group; the customer in the rows.
        {0, "txtProductID", {"P1", "P2"}},
        {0, "txtUnitName", {u8("ชิ้น"), u8("ชิ้น")}},
        {0, "txtGroupKey", {}},
        {0, "txtdocno", {"Q1", "Q3", "Q2", "Q3"}},
        {0, "txtdocdate", {"03/01/2024", "10/01/2024", "10/01/2024", ""}},
        {0, "txtPersonID", {"C1", "C1", "C2", "C1"}},
        {0, "txtQtyOrder", {"2", "5", "4", "3"}},
        {0, "txtSubQtyOrder", {"7", "7"}},
        {0, "lbltxtdocdate", {u8("วันที่สั่งขาย")}},
        {0, "lbltxtdocno", {u8("เลขที่สั่งขาย")}},
        {0, "lbltxtQtyOrder", {u8("จำนวนสั่งขาย")}},
        {0, "lbltxtQtyIn", {u8("จำนวนส่ง")}},
        {0, "lbltxtQtyRemain", {u8("จำนวนค้างส่ง")}},
        // By customer: the customer heads the group; an order's later lines leave its
        // number and date blank.
        {1, "txtPersonID", {"C1", "C2"}},
        {1, "txtdocno", {"Q1", "Q3", "", "Q2"}},
        {1, "txtdocdate", {"03/01/2024", "10/01/2024", "", "10/01/2024"}},
        {1, "txtProductID", {"P1", "P1", "P2", "P2"}},
        {1, "txtGrandQtyRemain", {"14"}},
    };
    open(QStringLiteral("Rep_Sal_Remain"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.order) + " " + c.item);
        dialog->choice(QStringLiteral("optShow"), c.order)->setChecked(true);
        preview();
        EXPECT_EQ(texts(QString::fromLatin1(c.item)), c.printed);
    }
    // The range line names the order date, the customer and the product, in that order.
    const QString line = one("labBetCode");
    EXPECT_LT(line.indexOf(u8("วันที่สั่งขาย")), line.indexOf(u8("รหัสลูกค้า"))) << line.toStdString();
    EXPECT_LT(line.indexOf(u8("รหัสลูกค้า")), line.indexOf(u8("รหัสสินค้า"))) << line.toStdString();
}

// The six cash and credit lines are listed newest first within each group. For C1 that is SC3, the
// two lines of SC1 and then SD2. Returns, increases and quotations do not set a last price and
// must not appear.
TEST_P(SalesReportsTest, LastPricesHeadTheirGroupAndPrintTheOptionsDecimals) {
    conn.Execute(QStringLiteral("DELETE FROM tb_ic_constant"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_constant (splitewarehouse, setstore, storeini, storedefault, "
                       "pricedigit, qtydigit) VALUES (0, 0, 0, '', 3, 0)"));
    // By product SC2 and SC1 follow each other under P1 with the same date, so the second date is
    // blank although the documents differ. Under P2 the date of SC1 prints again. Discounts of
    // zero print blank in each row.
    const struct {
        int order;
        const char* item;
        QStringList printed;
    } cases[] = {
        // By customer: the customer heads the group, the products stand in the rows; a
        // document's later lines leave its number and date blank.
        {0, "txtPersonID", {"C1", "C2"}},
        {0, "txtGroupKey", {}},
        {0, "txtdocno", {"SC3", "SC1", "", "SD2", "SD1", "SC2"}},
        {0, "txtdocdate", {"06/01/2024", "05/01/2024", "", "04/01/2024", "07/01/2024", "05/01/2024"}},
        {0, "txtProductID", {"P2", "P1", "P2", "P2", "P1", "P1"}},
        {0, "txtquantity", {"1", "2", "1", "1", "4", "1"}},
        {0, "txtpriceperunit", {"200.000", "300.000", "400.000", "300.000", "250.000", "500.000"}},
        {0, "txtdiscount", {"", "", "", "", "", ""}},
        // By product: the product with its unit heads the group, the customer in the rows.
        {1, "txtProductID", {"P1", "P2"}},
        {1, "txtUnitName", {u8("ชิ้น"), u8("ชิ้น")}},
        {1, "txtPersonID", {"C2", "C2", "C1", "C1", "C1", "C1"}},
        {1, "txtdocdate", {"07/01/2024", "05/01/2024", "", "06/01/2024", "05/01/2024", "04/01/2024"}},
        {1, "lbltxtPersonName", {u8("ชื่อลูกค้า")}},
    };
    open(QStringLiteral("Rep_Sal_LastPrice"));
    // A limit of 9 is more than the lines of any customer or product, so nothing is cut and the
    // full order can be compared.
    qobject_cast<QSpinBox*>(dialog->option(QStringLiteral("txtTopLevel")))->setValue(9);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.order) + " " + c.item);
        dialog->choice(QStringLiteral("optShow"), c.order)->setChecked(true);
        preview();
        EXPECT_EQ(texts(QString::fromLatin1(c.item)), c.printed);
    }
}

TEST_P(SalesReportsTest, ThePriceListHeadsEachProductAndCountsTheProducts) {
    insert(QStringLiteral("INSERT INTO tb_sal_pricelist (productid, unitid) VALUES (?, 'U1')"), {{"P1"}, {"P2"}});
    // The values are picked for their signs: negative and zero quantities and prices, an empty
    // customer, and discounts of 0 and 5. The formats differ by column, since -5 prints in
    // brackets as the lower quantity and with a minus sign as the upper one, and a price of 0
    // prints blank.
    insert(QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, BQty, NQty, personid, pricesale, discount, "
                          "rowitem) VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {{"P1", "-5", "-5", "C1", "250", "0", 1},
            {"P1", "11", "100", QVariant(), "0", "5", 2},
            {"P2", "1", "10", "C2", "-3", "0", 1}});
    // The final count is 2, for the products, although three price lines are printed. The count
    // under each group must be absent.
    const struct {
        const char* item;
        QStringList printed;
    } cases[] = {
        {"Text12", {u8("รายงาน กำหนดราคาสินค้า(เรียงตามรหัสสินค้า)")}},
        {"txtProductID", {"P1", "P2"}},
        {"txtUnitName", {u8("ชิ้น"), u8("ชิ้น")}},
        {"txtGroupKey", {}},
        {"txtBQty", {"(5.00)", "11.00", "1.00"}},
        {"txtNQty", {"-5.00", "100.00", "10.00"}},
        {"txtPersonid", {"C1", "", "C2"}},
        {"txtpricesale", {"250.00", "", "(3.00)"}},
        {"txtdiscount", {"", "5.00", ""}},
        {"lbltxtdiscount", {u8("ส่วนลด(บาท)")}},
        {"txtCount_Sub", {}},
        {"Text25", {u8("รวมสินค้า")}},
        {"txtSumRec", {"2"}},
    };
    open(QStringLiteral("Rep_Sal_PriceList"));
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Sal_PriceList"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(texts(QString::fromLatin1(c.item)), c.printed);
    }
}

// The documents are all of January, so the first month holds the full 1,800 and 950. Unlike the
// year and month summaries, the months without sales print 0.00 instead of a blank.
TEST_P(SalesReportsTest, YearComparisonSpreadsTheNetSalesOverTheMonths) {
    open(QStringLiteral("Rep_Sal_Summary_CompareAllYear"));
    auto* year = qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboYear")));
    ASSERT_TRUE(year);
    year->setCurrentIndex(0);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtProductID")), (QStringList{"P1", "P2"}));
    EXPECT_EQ(texts(QStringLiteral("txtMonth_1")), (QStringList{"1,800.00", "950.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtMonth_2")), (QStringList{"0.00", "0.00"}));
    EXPECT_EQ(one("txtGrandMonth_Total"), QStringLiteral("2,750.00"));
    // The months by their names, the year's total and the measure after " // ".
    EXPECT_EQ(one("lbltxtMonth_1"), u8("มกราคม"));
    EXPECT_EQ(one("lbltxtMonth_12"), u8("ธันวาคม"));
    EXPECT_EQ(one("lbltxtMonth_Total"), u8("รวมยอดทั้งปี"));
    EXPECT_EQ(one("Text12"), u8("รายงาน เปรียบเทียบยอดขาย (ประจำปี %1) // ยอดขาย").arg(year->currentText()));
    // The second choice measures quantities instead of money: 2 + 1 + 4 - 1 = 6 for P1 and 4 for
    // P2, the same as in the net sales report.
    dialog->choice(QStringLiteral("optShow"), 1)->setChecked(true);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtMonth_Total")), (QStringList{"6.00", "4.00"}));
    EXPECT_TRUE(one("Text12").contains(year->currentText()));
}

// The net of a line, signed, and its sums are exact at the columns' full size: a double
// would lose the last places.
TEST_P(SalesReportsTest, TheNetAmountIsExactAtTheColumnsSize) {
    // The column type is taken from the dialect, so the temporary table stores money as the real
    // tables of that engine do. Another type could round the values before the expressions under
    // test see them.
    const QString money = conn.dialect().columnType(ColumnType::Money);
    conn.Execute(
        QStringLiteral("CREATE TEMPORARY TABLE net_lines (doctype VARCHAR(10), total %1, avgdiscount %1)").arg(money));
    // The first total has 17 significant digits, more than a double keeps for certain. Net amounts
    // are 9999999999999.9999 - 0.0001 = 9999999999999.9998 and -(1234567890123.4567 - 0.0003) =
    // -1234567890123.4564, and their sum is 8765432109876.5434.
    conn.Execute(QStringLiteral("INSERT INTO net_lines VALUES ('A_CASH', ?, ?), ('D_DEC', ?, ?)"),
                 {QVariant::fromValue(*Decimal::parse(QStringLiteral("9999999999999.9999"))),
                  QVariant::fromValue(*Decimal::parse(QStringLiteral("0.0001"))),
                  QVariant::fromValue(*Decimal::parse(QStringLiteral("1234567890123.4567"))),
                  QVariant::fromValue(*Decimal::parse(QStringLiteral("0.0003")))});
    const QString line = QStringLiteral("SELECT * FROM net_lines");
    const QVariantList values;
    EXPECT_EQ(decimalFromDb(conn.Scalar(
                  QStringLiteral("SELECT %1 FROM (%2) v WHERE v.doctype = 'A_CASH'").arg(reports::lineNetSql(), line),
                  values)),
              *Decimal::parse(QStringLiteral("9999999999999.9998")));
    EXPECT_EQ(decimalFromDb(conn.Scalar(
                  QStringLiteral("SELECT %1 FROM (%2) v WHERE v.doctype = 'D_DEC'").arg(reports::netAmountSql(), line),
                  values)),
              *Decimal::parse(QStringLiteral("-1234567890123.4564")));
    EXPECT_EQ(decimalFromDb(
                  conn.Scalar(QStringLiteral("SELECT SUM(%1) FROM (%2) v").arg(reports::netAmountSql(), line), values)),
              *Decimal::parse(QStringLiteral("8765432109876.5434")));
    // The totals alone, signed but without the discount share, end in .5432 where the net sum ends
    // in .5434. The two expressions cannot be exchanged unnoticed.
    EXPECT_EQ(
        decimalFromDb(conn.Scalar(
            QStringLiteral("SELECT SUM(%1) FROM (%2) v").arg(reports::signedLineSql(QStringLiteral("v.total")), line),
            values)),
        *Decimal::parse(QStringLiteral("8765432109876.5432")));
}

// The net lines' queries are written in the dialect they are given: built for this company's
// engine while the shared connection is on another company, they read the same rows.
TEST_P(SalesReportsTest, TheNetLinesQueriesAreWrittenInTheDialectTheyAreGiven) {
    ReportParams year;
    // The period query takes its year from the option's text, here in the Buddhist calendar: 2567
    // is 2024, the year of the documents.
    year.options.insert(QStringLiteral("cboYear.text"), QStringLiteral("2567"));
    // Builds the queries anew on each call and reads them through the fixture's own connection.
    // Text built once and reused would not show whether the builders look at the shared
    // connection.
    const auto read = [&] {
        QStringList rows;
        for (const Side side : {Side::Sales, Side::Purchase})
            for (const ReportQuery& q :
                 {reports::netSalesQuery(conn.dialect(), reports::NetSalesKey::DocDate, false, ReportParams(), side),
                  reports::netSalesQuery(conn.dialect(), reports::NetSalesKey::Product, false, ReportParams(), side),
                  reports::netSalesQuery(conn.dialect(), reports::NetSalesKey::Product, true, ReportParams(), side),
                  reports::periodSummaryQuery(conn.dialect(), false, true, year, side)})
                rows << reportRowsOf(q);
        return rows;
    };
    const QStringList onCompany = read();
    // Two empty lists would compare equal, so the first reading must have found rows.
    ASSERT_FALSE(onCompany.isEmpty());
    // Moves only the shared connection, to a new SQLite file, while the fixture's connection stays
    // on the company. On PostgreSQL the two then differ in dialect, and a builder that asked the
    // shared one would write SQL for the wrong engine.
    gobjConnection().Close();
    gobjConnection().CreateIfMissing = true;
    ConnectionText other;
    other.engine = DbEngine::SQLite;
    other.dataSource = tempPath() + QStringLiteral("/other.db");
    ASSERT_TRUE(gobjConnection().Open(other.toString())) << gobjConnection().lastError().toStdString();
    gobjConnection().CreateIfMissing = false;
    QStringList elsewhere;
    // An error in the second reading is recorded and not passed on, because the shared connection
    // has to be opened on the company again before the test ends.
    try {
        elsewhere = read();
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    openShared();
    EXPECT_EQ(elsewhere, onCompany);
}

// Net sales by line, its days and products headed and footed around their lines, is written to
// its workbook byte for byte as it was, the same on each engine; and so is its summary by product.
TEST_P(SalesReportsTest, NetSalesByLineWorkbookKeepsItsCellsFormatsAndWidths) {
    const ReportParams none;
    for (const bool summary : {false, true}) {
        SCOPED_TRACE(summary);
        const std::unique_ptr<Report> rep =
            reports::makeNetSalesReport(reports::NetSalesKey::DocDate, summary, none, Side::Sales);
        const ReportDocument doc =
            ReportEngine(*rep, std::make_unique<QueryRows>(
                                   conn, reports::netSalesQuery(conn.dialect(), reports::NetSalesKey::DocDate, summary,
                                                                none, Side::Sales)))
                .run();
        const QString path = QDir(tempPath()).filePath(QStringLiteral("lines.xlsx"));
        writeXlsx(doc, path);
        // The expected digests are fixed while the printing day is not, so today's date is handed
        // over in the form in which the report prints it.
        const QString parts = xlsxParts(path, gobjKeelwork().Date2Str(QDate::currentDate()));
        // A known product code must be among the parts. This tells an empty or unread workbook
        // apart from one whose contents have changed.
        ASSERT_TRUE(parts.contains(QStringLiteral("P1"))) << parts.toStdString();
        const QByteArray digest = QCryptographicHash::hash(parts.toUtf8(), QCryptographicHash::Sha256).toHex();
        // The same workbook on either engine.
        EXPECT_EQ(digest.toStdString(), summary ? "ca7e72b5f851693e61e571fb6d915ada9a9e6789aba1662953c8ad9880a69c26"
                                                : "cfb5d77ad26b1fd15a55dac4c348877ff63abd385cf1244a036c720dde7a26ea")
            << parts.toStdString();
    }
}

// The bodies above are value-parameterized and run only for the parameters given here, so this
// line must name the same fixture class. Each test then starts from its own SetUp and a newly
// filled company.
INSTANTIATE_DB_TEST(SalesReportsTest);
