// The purchase document listings from their dialogs through the layouts to the preview
// and the export files, over a small company of every listed kind, on both engines.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/UserSettings.h"
#include "core/Utf8.h"
#include "db/DbValue.h"
#include "db/clsDatabase.h"
#include "reportengine/ReportViewer.h"
#include "reports/ReportWindows.h"
#include "reports/trading/PurchaseReportDialogs.h"
#include "reports/trading/SalesAnalyses.h"
#include "session/MenuRegistry.h"
#include "support/ModalAnswers.h"
#include "support/PdfText.h"
#include "support/ReportDialogFixture.h"
#include "widgets/DateBox.h"
#include "widgets/modCommonDlg.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>

using namespace rpt;

// Runs the purchase report dialogs over a small fixed set of January 2024 documents and checks
// what reaches the preview and the exported files. SetUp fills the database once per test. A test
// then opens a form by name, sets its options, calls preview(), and reads the printed items by
// name, so the expectations after a preview() describe that run and the order of these calls
// matters. The expected figures are worked out by hand from the rows in fillCompany(). Changing an
// amount, date or supplier there shifts totals in many tests at once, so a test needing a special
// case adds its own rows.
class PurchaseReportsTest : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be tested here. Without this return the inserts would run even though the base set-up
        // had not finished.
        if (HasFatalFailure() || IsSkipped()) return;
        fillCompany();
    }

    // Runs the statement once per row, binding the row's values by position. Each inner list must
    // therefore follow the column order of the statement and hold as many values as it has
    // question marks.
    void insert(const QString& sql, const QList<QVariantList>& rows) {
        for (const QVariantList& r : rows) conn.Execute(sql, r);
    }
    // Purchase orders, cash and credit purchases, returns and an increase; some amounts
    // empty, an order without lines.
    void fillCompany() {
        // An invalid QVariant stands for an empty column. Those gaps are deliberate: PO2 and PC2
        // have neither discount nor VAT, and PR2 has no VAT and no line quantity, so the tests can
        // see missing figures counted as 0.
        const QVariant null;
        insert(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES (?, ?)"),
               {{"V1", u8("ผู้ขายหนึ่ง")}, {"V2", u8("ผู้ขายสอง")}});
        insert(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES (?, ?)"), {{"U1", u8("ชิ้น")}});
        insert(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, groupid) VALUES (?, ?, ?)"),
               {{"P1", u8("สินค้าหนึ่ง"), "G1"}, {"P2", u8("สินค้าสอง"), "G2"}});
        // Net is afterdiscount plus amountvat: PO1 gives 990 + 69.30 = 1,059.30, PO2 500.00 and
        // PO3 200 + 14 = 214.00, together 1,773.30. V1 owns PO1 and PO3, so ordering by supplier
        // moves PO2 to the end.
        insert(QStringLiteral("INSERT INTO tb_pur_purchase_sheet (docno, docdate, personid, description, discount, "
                              "afterdiscount, amountvat) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {{"PO1", QDate(2024, 1, 3), "V1", u8("สั่งหนึ่ง"), "10", "990", "69.30"},
                {"PO2", QDate(2024, 1, 3), "V2", null, null, "500", null},
                {"PO3", QDate(2024, 1, 4), "V1", null, "0", "200", "14"}});
        // One template serves both purchase tables. %2 adds a column name and %3 its question
        // mark; the two must be filled or left empty together, or columns and values no longer
        // match in number.
        const QString purchase = QStringLiteral(
            "INSERT INTO %1 (docno, docdate, taxno, docno_po, personid, discount, afterdiscount, amountvat%2) VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?%3)");
        // The amounts repeat those of the orders, so cash purchases also net 1,773.30. PC1 names
        // its order exactly, PC3 names PO3 in lower case and PC2 names none, which are the three
        // situations the pending receipts have to deal with.
        insert(purchase.arg("tb_pur_purchase_cash", "", ""),
               {{"PC1", QDate(2024, 1, 5), "T1", "PO1", "V1", "10", "990", "69.30"},
                {"PC2", QDate(2024, 1, 5), "T2", null, "V2", null, "500", null},
                {"PC3", QDate(2024, 1, 6), "T3", "po3", "V1", "0", "200", "14"}});
        // The dates are crossed on purpose: PD2 has the earlier document date but the later due
        // date. By date the order is PD2, PD1 and by due date PD1, PD2, so a listing using the
        // wrong date column is noticed.
        insert(purchase.arg("tb_pur_purchase_debit", ", duedate", ", ?"),
               {{"PD1", QDate(2024, 1, 7), "T4", null, "V2", "0", "1000", "70", QDate(2024, 2, 6)},
                {"PD2", QDate(2024, 1, 4), "T5", null, "V1", "0", "300", "21", QDate(2024, 3, 1)}});
        const QString adjustment = QStringLiteral(
            "INSERT INTO %1 (docno, docdate, taxno, taxno_ref, taxvalue_ref, personid, amount, amountvat) VALUES (?, "
            "?, ?, ?, ?, ?, ?, ?)");
        // The reference columns repeat the tax number and value of the corrected purchase: T1 and
        // 990 are those of PC1, T2 and 500 those of PC2. The increase below points to T4, the
        // credit purchase PD1, in the same way.
        insert(adjustment.arg("tb_pur_purchase_return"),
               {{"PR1", QDate(2024, 1, 8), "CN1", "T1", "990", "V1", "300", "21"},
                {"PR2", QDate(2024, 1, 8), "CN2", "T2", "500", "V2", "50", null}});
        insert(adjustment.arg("tb_pur_purchase_inc"),
               {{"PI1", QDate(2024, 1, 9), "DN1", "T4", "1000", "V2", "100", "7"}});
        // The unit is fixed in the text and rowitem is bound last. %2 and %3 again add a column
        // and its value as a pair, here the store, which the order lines are inserted without.
        const QString line = QStringLiteral(
            "INSERT INTO %1 (docno, productid, productname, %2quantity, priceperunit, discount, total, unit, rowitem) "
            "VALUES (?, ?, ?, %3?, ?, ?, ?, 'U1', ?)");
        const QString store = QStringLiteral("storeid, "), bound = QStringLiteral("'S', ");
        insert(line.arg("tb_pur_purchase_sheet_sub", "", ""), {{"PO1", "P1", "A", "2", "300", "0", "600", 1},
                                                               {"PO1", "P2", "B", "1", "390", "0", "390", 2},
                                                               {"PO3", "P2", "B", "3", "200", "0", "200", 1}});
        // PC1's lines go in with rowitem 2 before rowitem 1. A listing that relied on insertion
        // order would print P2 before P1, so the expected P1, P2 proves that rowitem decides.
        insert(line.arg("tb_pur_purchase_cash_sub", store, bound), {{"PC1", "P2", "B", "1", "390", "0", "390", 2},
                                                                    {"PC1", "P1", "A", "2", "300", "0", "600", 1},
                                                                    {"PC2", "P1", "A", "1", "500", "0", "500", 1},
                                                                    {"PC3", "P2", "B", "1", "200", "0", "200", 1}});
        insert(line.arg("tb_pur_purchase_debit_sub", store, bound),
               {{"PD1", "P1", "A", "4", "250", "0", "1000", 1}, {"PD2", "P2", "B", "1", "300", "0", "300", 1}});
        insert(line.arg("tb_pur_purchase_return_sub", store, bound),
               {{"PR1", "P1", "A", "1", "300", "0", "300", 1}, {"PR2", "P2", "B", null, "50", "0", "50", 1}});
        insert(line.arg("tb_pur_purchase_inc_sub", store, bound), {{"PI1", "P2", "B", "1", "100", "0", "100", 1}});
    }

    // Sets the two option groups of the listing dialogs: optShow takes the index of the order,
    // optData is 0 for detail and 1 for summary. The dialog must already be open, and nothing is
    // printed until preview() runs.
    void choose(int order, bool summary) {
        dialog->choice(QStringLiteral("optShow"), order)->setChecked(true);
        dialog->choice(QStringLiteral("optData"), summary ? 1 : 0)->setChecked(true);
    }
    // Gives the first printed text of an item, or an empty string when the item was not printed at
    // all. An empty result therefore can't tell a blank field from a missing one; tests that need
    // the difference compare the whole list from texts().
    QString one(const char* item) const { return texts(QString::fromLatin1(item)).value(0); }
};

// Each case opens the form afresh, picks order and shape, and compares the layout name, the
// document sequence, the group counts and one report total. Between them the cases cover the five
// document kinds, in both detail and summary.
TEST_P(PurchaseReportsTest, ListingsGroupCountAndTotalEveryKindInItsOrder) {
    const struct {
        const char* form;
        // The meaning of the index depends on the form. For credit purchases 0 is document date, 1
        // due date and 2 supplier; the other forms have just date at 0 and supplier at 1.
        int order;
        bool summary;
        const char* layout;
        QStringList documents;
        // One count per group, in printing order. By supplier the orders give 2 for V1 (PO1, PO3)
        // and 1 for V2 (PO2); in the summary by date they also give 2 and 1, for the 3rd and the
        // 4th of January.
        QStringList groupCounts;  // none where the date group's footer is not printed
        const char* totalItem;
        // Compared as printed text, with thousands separator and two decimals. The credit
        // purchases, for example, net 1,070.00 + 321.00 = 1,391.00, while their amount after
        // discount is 1,000 + 300 = 1,300.00.
        const char* total;
    } cases[] = {
        {"Rep_Po_Purchase_Sheet",
         0,
         false,
         "Dsr_Po_Purchase_Sheet_Orderby_Date",
         {"PO1", "PO2", "PO3"},
         {},
         "txtGrandNetAmount",
         "1,773.30"},
        {"Rep_Po_Purchase_Sheet",
         1,
         false,
         "Dsr_Po_Purchase_Sheet_OrderBy_PersonId",
         {"PO1", "PO3", "PO2"},
         {"2", "1"},
         "txtGrandDiscount",
         "10.00"},
        {"Rep_Po_Purchase_Sheet",
         0,
         true,
         "Dsr_Po_Purchase_Sheet_Orderby_Date_Summary",
         {"PO1", "PO2", "PO3"},
         {"2", "1"},
         "txtGrandAmount",
         "1,690.00"},
        {"Rep_Po_Purchase_Sheet",
         1,
         true,
         "Dsr_Po_Purchase_Sheet_OrderBy_PersonId_Summary",
         {"PO1", "PO3", "PO2"},
         {"2", "1"},
         "txtGrandNetAmount",
         "1,773.30"},
        {"Rep_Po_Purchase_Cash",
         0,
         false,
         "Dsr_Po_Purchase_Cash_Orderby_Date",
         {"PC1", "PC2", "PC3"},
         {},
         "txtGrandVat",
         "83.30"},
        {"Rep_Po_Purchase_Cash",
         1,
         true,
         "Dsr_Po_Purchase_Cash_Orderby_PersonID_Summary",
         {"PC1", "PC3", "PC2"},
         {"2", "1"},
         "txtGrandNetAmount",
         "1,773.30"},
        {"Rep_Po_Purchase_Debit",
         1,
         false,
         "Dsr_Po_Purchase_Debit_Orderby_DueDate",
         {"PD1", "PD2"},
         {"1", "1"},
         "txtGrandNetAmount",
         "1,391.00"},
        {"Rep_Po_Purchase_Debit",
         2,
         false,
         "Dsr_Po_Purchase_Debit_Orderby_PersonID",
         {"PD2", "PD1"},
         {"1", "1"},
         "txtGrandAfterDiscount",
         "1,300.00"},
        {"Rep_Po_Purchase_Debit",
         0,
         true,
         "Dsr_Po_Purchase_Debit_Orderby_Date_Summary",
         {"PD2", "PD1"},
         {"1", "1"},
         "txtGrandAmount",
         "1,300.00"},
        {"Rep_Po_Purchase_Return",
         0,
         false,
         "Dsr_Po_Purchase_Return_Orderby_Date",
         {"PR1", "PR2"},
         {"2"},
         "txtGrandNetAmount",
         "371.00"},
        {"Rep_Po_Purchase_Return",
         1,
         true,
         "Dsr_Po_Purchase_Return_Orderby_PersonID_Summary",
         {"PR1", "PR2"},
         {"1", "1"},
         "txtGrandNetAmount",
         "371.00"},
        {"Rep_Po_Purchase_inc",
         0,
         true,
         "Dsr_Po_Purchase_Inc_Orderby_Date_Summary",
         {"PI1"},
         {"1"},
         "txtGrandNetAmount",
         "107.00"},
        {"Rep_Po_Purchase_inc",
         1,
         false,
         "Dsr_Po_Purchase_Inc_Orderby_PersonID",
         {"PI1"},
         {"1"},
         "txtGrandNetAmount",
         "107.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout));
        open(QString::fromLatin1(c.form));
        choose(c.order, c.summary);
        preview();
        EXPECT_EQ(shown.name, QString::fromLatin1(c.layout));
        // The document number item is spelled txtDocno in the summary layouts and txtdocno in the
        // detail ones. Using the wrong spelling would compare against another item name, so the
        // shape chosen above also picks the name here.
        EXPECT_EQ(texts(c.summary ? QStringLiteral("txtDocno") : QStringLiteral("txtdocno")), c.documents);
        EXPECT_EQ(texts(QStringLiteral("txtCount_Sub")), c.groupCounts);
        EXPECT_EQ(one("txtCount_Grand"), QString::number(c.documents.size()));
        EXPECT_EQ(one(c.totalItem), QString::fromLatin1(c.total));
        EXPECT_EQ(one("txtLtdName"), u8("บริษัท ทดสอบ จำกัด"));
    }
}

TEST_P(PurchaseReportsTest, AHiddenDateFooterStillCarriesEveryDocumentIntoTheReportTotals) {
    open(QStringLiteral("Rep_Po_Purchase_Cash"));
    // No choose() comes before this preview, so the expectations rest on the options the form
    // starts with: ordered by date, in detail.
    preview();
    // By date: no date subtotal is printed, yet the report totals hold all three
    // purchases; PC2 has neither discount nor VAT and still counts, as 0.
    EXPECT_TRUE(texts(QStringLiteral("txtSumNetAmount")).isEmpty());
    EXPECT_TRUE(texts(QStringLiteral("Label5")).isEmpty());
    EXPECT_EQ(one("txtGrandNetAmount"), QStringLiteral("1,773.30"));
    EXPECT_EQ(one("txtGrandDiscount"), QStringLiteral("10.00"));
    EXPECT_EQ(one("txtGrandAfterDiscount"), QStringLiteral("1,690.00"));
    EXPECT_EQ(one("txtCount_Grand"), QStringLiteral("3"));
    // The lines come in their order within a document, summed once per document.
    EXPECT_EQ(texts(QStringLiteral("txtproductid")), (QStringList{"P1", "P2", "P1", "P2"}));
    EXPECT_EQ(texts(QStringLiteral("txtstoreid")).size(), 4);
    // Quantities added up within each document: PC1 has 2 + 1 = 3, PC2 and PC3 have 1 each. The
    // report counts three purchases although four lines are printed, so a total taken per line
    // instead of per document would show up.
    EXPECT_EQ(texts(QStringLiteral("txtSum1Amount")), (QStringList{"3.00", "1.00", "1.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtSum1NetAmount")), (QStringList{"990.00", "500.00", "200.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtdocno_po")).value(0), QStringLiteral("PO1"));

    // By supplier the group footer prints its own sums.
    choose(1, false);
    preview();
    // V1 adds PC1 and PC3, 1,059.30 + 214.00 = 1,273.30, and V2 has PC2 alone. The grand total
    // checked next must stay at 1,773.30, because regrouping the same documents may not change it.
    EXPECT_EQ(texts(QStringLiteral("txtSumNetAmount")), (QStringList{"1,273.30", "500.00"}));
    EXPECT_EQ(one("txtGrandNetAmount"), QStringLiteral("1,773.30"));
    EXPECT_EQ(texts(QStringLiteral("txtGroupName")), (QStringList{u8("ผู้ขายหนึ่ง"), u8("ผู้ขายสอง")}));
    EXPECT_TRUE(texts(QStringLiteral("lblGroupKey")).isEmpty());  // the code and name, no caption

    // An order without lines still lists with its header; an empty quantity is 0.
    open(QStringLiteral("Rep_Po_Purchase_Sheet"));
    preview();
    // PO1 has 2 + 1 = 3 units and PO3 has 3. PO2 has no lines, yet it keeps its place with 0.00,
    // which fails if documents are only reached through their lines.
    EXPECT_EQ(texts(QStringLiteral("txtSum1Amount")), (QStringList{"3.00", "0.00", "3.00"}));
    EXPECT_TRUE(texts(QStringLiteral("lbltxtsenddate")).isEmpty());
    choose(1, false);
    preview();
    // The label was absent in the date order just above and must appear in the supplier order, so
    // the two layouts really differ in their columns and not only in their sorting.
    EXPECT_EQ(one("lbltxtsenddate"), u8("วันกำหนดส่ง"));
    EXPECT_EQ(texts(QStringLiteral("txtdescription")).value(0), u8("สั่งหนึ่ง"));
    open(QStringLiteral("Rep_Po_Purchase_Return"));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtSum1Amount")), (QStringList{"1.00", "0.00"}));
    EXPECT_EQ(texts(QStringLiteral("txttaxno_ref")), (QStringList{"T1", "T2"}));
}

// Goes through the declared listings and their orders, so a listing added to purchaseListings() is
// checked here without a new case. The detail figures are kept as text before the second preview()
// replaces the document they were read from.
TEST_P(PurchaseReportsTest, DetailAndSummaryOfTheSameDocumentsAgree) {
    for (const reports::ListingDecl& d : reports::purchaseListings()) {
        for (int order = 0; order < d.orders.size(); ++order) {
            SCOPED_TRACE(d.form.toStdString() + " " + std::to_string(order));
            open(d.form);
            choose(order, false);
            preview();
            // By due date the summary keeps the net amount alone.
            const bool vat = QLatin1String(d.orders[order].key) != QLatin1String("duedate");
            // For the due-date order the VAT slot is left empty instead of being read from the
            // detail. The summary prints no VAT total there, so one() returns an empty string and
            // the two lists still compare equal.
            const QStringList detail{one("txtGrandNetAmount"), vat ? one("txtGrandVat") : QString(),
                                     one("txtCount_Grand")};
            choose(order, true);
            preview();
            EXPECT_EQ((QStringList{one("txtGrandNetAmount"), one("txtGrandVat"), one("txtCount_Grand")}), detail);
            // Two missing totals would also be equal, since one() gives an empty string for an
            // item that was not printed. This check makes sure the agreement above is between real
            // figures.
            EXPECT_FALSE(detail[0].isEmpty());
            EXPECT_EQ(texts(QStringLiteral("lbltxtPersonName")).value(0), u8("ชื่อผู้ขาย"));
        }
    }
}

// The dialog is opened once and the cases switch its options, so each preview() reflects only the
// choose() just before it. An expected list without entries means the item is not printed at all,
// while empty strings stand for rows printed with a blank field.
TEST_P(PurchaseReportsTest, NoteSummariesBracketNegativesBlankRepeatsAndHideTheInvoiceTotals) {
    // A return worth more than the invoice it corrects.
    insert(
        QStringLiteral("INSERT INTO tb_pur_purchase_return (docno, docdate, taxno, taxno_ref, taxvalue_ref, personid, "
                       "amount, amountvat) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {{"PR3", QDate(2024, 1, 8), "CN3", "T3", "100", "V1", "400", "28"}});
    const struct {
        int order;
        bool summary;
        const char* item;
        QStringList printed;
    } cases[] = {
        {0, true, "txtDocdate", {"08/01/2024", "", ""}},
        {0, true, "txtAmount_Correct", {"690.00", "450.00", "(300.00)"}},
        {0, true, "txtGrandAmount_Correct", {}},
        {0, true, "txtSumAmount_Old", {}},
        {0, true, "lbltxtTaxno_old", {u8("ใบกำกับเดิม")}},
        {0, true, "lbltxtPersonName", {u8("ชื่อผู้ขาย")}},
        {1, true, "txtPersonName", {u8("ผู้ขายหนึ่ง"), "", u8("ผู้ขายสอง")}},
        {1, true, "txtDocdate", {"08/01/2024", "08/01/2024", "08/01/2024"}},
        {0, false, "txtDiscountc", {"300.00", "50.00", ""}},
    };
    open(QStringLiteral("Rep_Po_Purchase_Return"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        choose(c.order, c.summary);
        preview();
        EXPECT_EQ(texts(QString::fromLatin1(c.item)), c.printed);
    }
}

// Checks single columns of the summary layouts: the texts they print from top to bottom and, where
// a second item is named, that the column stands left of it. Blanking depends on the order, as a
// date shown once per date must appear on each row again when the rows are grouped by supplier.
TEST_P(PurchaseReportsTest, PerDocumentListingsOrderAndBlankTheirColumnsByTheirOrder) {
    const struct {
        const char* form;
        int order;
        const char* item;
        // One entry per printed row, blanks included. By supplier the orders run PO1, PO3, PO2, so
        // the supplier code gives V1, blank, V2, while the dates 3, 4 and 3 January are all shown.
        QStringList printed;
        const char* leftOf = nullptr;  // an item standing to the right of `item`
    } cases[] = {
        // Orders: the date once per date; by supplier the code and name first, once each.
        {"Rep_Po_Purchase_Sheet", 0, "txtDocdate", {"03/01/2024", "", "04/01/2024"}},
        {"Rep_Po_Purchase_Sheet", 0, "lbltxtNetAmount", {u8("รวมทั้งสิ้น")}},
        {"Rep_Po_Purchase_Sheet", 1, "txtPersonId", {"V1", "", "V2"}, "txtPersonName"},
        {"Rep_Po_Purchase_Sheet", 1, "txtPersonName", {u8("ผู้ขายหนึ่ง"), "", u8("ผู้ขายสอง")}, "txtDocdate"},
        {"Rep_Po_Purchase_Sheet", 1, "txtDocdate", {"03/01/2024", "04/01/2024", "03/01/2024"}},
        {"Rep_Po_Purchase_Sheet", 1, "txtGroupKey", {}},
        // Cash purchases: the date once per date; by supplier the name first, once.
        {"Rep_Po_Purchase_Cash", 0, "txtDocdate", {"05/01/2024", "", "06/01/2024"}},
        {"Rep_Po_Purchase_Cash", 1, "txtPersonName", {u8("ผู้ขายหนึ่ง"), "", u8("ผู้ขายสอง")}, "txtDocdate"},
        {"Rep_Po_Purchase_Cash", 1, "txtDocdate", {"05/01/2024", "06/01/2024", "05/01/2024"}},
        {"Rep_Po_Purchase_Cash", 1, "lblGroupKey", {}},
        // Credit purchases by due date: the net amount alone, the due date first.
        {"Rep_Po_Purchase_Debit", 1, "txtDueDate", {"06/02/2024", "01/03/2024"}, "txtDocdate"},
        {"Rep_Po_Purchase_Debit", 1, "txtDocno_PO", {"", ""}, "txtTaxno"},
        {"Rep_Po_Purchase_Debit", 1, "lbltxtNetAmount", {u8("จำนวนเงิน")}},
        {"Rep_Po_Purchase_Debit", 1, "txtAmount", {}},
        {"Rep_Po_Purchase_Debit", 1, "txtGrandNetAmount", {"1,391.00"}},
        {"Rep_Po_Purchase_Debit", 2, "txtPersonName", {u8("ผู้ขายหนึ่ง"), u8("ผู้ขายสอง")}, "txtDocdate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.order) + " " + c.item);
        open(QString::fromLatin1(c.form));
        choose(c.order, true);
        preview();
        EXPECT_EQ(texts(QString::fromLatin1(c.item)), c.printed);
        // Cases that give no second item leave the pointer null and skip the position check.
        if (c.leftOf) {
            const QVector<rpt::DrawOp> a = shown.opsOf(QString::fromLatin1(c.item)),
                                       b = shown.opsOf(QString::fromLatin1(c.leftOf));
            // Indexing an empty vector is not allowed, so an item that was not printed is reported
            // as a failure and the loop moves on to the next case.
            if (a.isEmpty() || b.isEmpty()) {
                ADD_FAILURE() << "not printed: " << c.item << " or " << c.leftOf;
                continue;
            }
            EXPECT_LT(a[0].rect.left(), b[0].rect.left());
        }
    }
}

// Tries each declared listing in each of its orders, in detail and in summary, and expects the
// fixture's overlap check to report nothing. The trace names form, order and shape, since the
// assertion itself would not say which layout failed.
TEST_P(PurchaseReportsTest, NoListingPrintsAColumnOverItsNeighbour) {
    for (const reports::ListingDecl& d : reports::purchaseListings())
        for (int order = 0; order < d.orders.size(); ++order)
            for (const bool summary : {false, true}) {
                SCOPED_TRACE(d.form.toStdString() + " " + std::to_string(order) + " " + std::to_string(summary));
                open(d.form);
                choose(order, summary);
                preview();
                EXPECT_EQ(overlapping(), QStringList());
            }
}

TEST_P(PurchaseReportsTest, RangesRestrictTheRowsAndShowInTheRangeLine) {
    open(QStringLiteral("Rep_Po_Purchase_Cash"));
    // Year 2567 of the Buddhist era is 2024, so both ends lie in the same week although they are
    // typed in different calendars. The range line checked below must show each date as typed, not
    // converted.
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(QStringLiteral("05/01/2567"));
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setText(QStringLiteral("06/01/2024"));
    dialog->codeBox(QStringLiteral("txtPersonid"), 0)->setText(QStringLiteral("V1"));
    dialog->codeBox(QStringLiteral("txtPersonid"), 1)->setText(QStringLiteral("V1"));
    preview();
    // PC2 falls inside the dates but belongs to V2, so only the supplier range can remove it. Both
    // limits are inclusive: PC1 lies on the first day and PC3 on the last.
    EXPECT_EQ(texts(QStringLiteral("txtdocno")), (QStringList{"PC1", "PC3"}));
    const QString line = one("labBetCode");
    EXPECT_TRUE(line.startsWith(u8("จาก  วันที่เอกสาร 05/01/2567 ถึง 06/01/2024"))) << line.toStdString();
    EXPECT_TRUE(line.contains(u8("เลขที่เอกสาร ทั้งหมด"))) << line.toStdString();
    EXPECT_TRUE(line.contains(u8("รหัสผู้ขาย V1 ถึง V1"))) << line.toStdString();

    // The due-date range is printed only by the layouts ordered by due date.
    open(QStringLiteral("Rep_Po_Purchase_Debit"));
    // Only the upper end is filled. PD1 is due on 6 February and stays, PD2 is due on 1 March and
    // drops out. The filter works in the date order too, even though that layout does not mention
    // the range.
    dialog->dateBox(QStringLiteral("txtDueDate"), 1)->setText(QStringLiteral("28/02/2024"));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtdocno")), QStringList{"PD1"});
    EXPECT_FALSE(one("labBetCode").contains(u8("วันนัดชำระ")));
    choose(1, true);
    preview();
    EXPECT_TRUE(one("labBetCode").contains(u8("วันนัดชำระ ก่อนวันที่ 28/02/2024")));

    // A return without a supplier lists under "-", inside a range only when "-" is.
    conn.Execute(QStringLiteral("INSERT INTO tb_pur_purchase_return (docno, docdate, amount) VALUES (?, ?, ?)"),
                 {QStringLiteral("PR3"), QDate(2024, 1, 9), QStringLiteral("5")});
    open(QStringLiteral("Rep_Po_Purchase_Return"));
    choose(1, true);
    preview();
    // The "-" under which PR3 is listed sorts before V1, so the highest document number comes
    // first in the supplier order.
    EXPECT_EQ(texts(QStringLiteral("txtDocno")), (QStringList{"PR3", "PR1", "PR2"}));
    // With an upper end alone the range line reads as "before PR2", yet PR2 itself is still
    // listed: the limit is inclusive and only PR3 is cut off.
    dialog->codeBox(QStringLiteral("txtDocno"), 1)->setText(QStringLiteral("PR2"));
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtDocno")), (QStringList{"PR1", "PR2"}));
    EXPECT_TRUE(one("labBetCode").contains(u8("เลขที่เอกสาร ก่อนหน้า PR2"))) << one("labBetCode").toStdString();
}

// Types bad dates into each listing's boxes and expects one message, no finished run and no pages.
// The message quotes the entry as typed, including the unfilled places of a half-entered year; a
// reversed range has a message of its own.
TEST_P(PurchaseReportsTest, AnImpossibleOrReversedDateIsRefusedWithItsMessage) {
    const struct {
        const char* box;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {{"txtDate", "31/02/2567", "", "วันที่ไม่ถูกต้อง \"31/02/2567\"\nโปรดระบุวันที่ใหม่.."},
                 {"txtDate", "", "12/05/25__", "วันที่ไม่ถูกต้อง \"12/05/25__\"\nโปรดระบุวันที่ใหม่.."},
                 {"txtDate", "10/01/2024", "01/01/2024", "วันที่เริ่มต้นมากกว่าวันที่สิ้นสุด\nโปรดระบุวันที่ใหม่.."},
                 {"txtDueDate", "30/02/2024", "", "วันที่ไม่ถูกต้อง \"30/02/2024\"\nโปรดระบุวันที่ใหม่.."}};
    for (const reports::ListingDecl& d : reports::purchaseListings()) {
        open(d.form);
        for (const auto& c : cases) {
            // A listing without this kind of date box has nothing to test, so the case is passed
            // over.
            if (!dialog->dateBox(QLatin1String(c.box), 0)) continue;
            SCOPED_TRACE(d.form.toStdString() + " " + c.box + " " + c.from + " " + c.to);
            dialog->dateBox(QLatin1String(c.box), 0)->setText(u8(c.from));
            dialog->dateBox(QLatin1String(c.box), 1)->setText(u8(c.to));
            // Earlier messages and the earlier document are cleared first. Otherwise a message or
            // pages left by a previous case could be mistaken for the result of this click.
            prompts.clear();
            shown = ReportDocument();
            dialog->cmdP2Screen->click();
            EXPECT_FALSE(dialog->lastRunDone());
            EXPECT_EQ(prompts, QStringList{u8(c.message)});
            EXPECT_EQ(shown.pageCount(), 0);
            // The dialog stays open for the next case, so the boxes must be emptied. The reversed
            // document dates, for instance, would otherwise still be there when the due date is
            // tested and could raise the wrong message.
            dialog->dateBox(QLatin1String(c.box), 0)->setText(QString());
            dialog->dateBox(QLatin1String(c.box), 1)->setText(QString());
        }
    }
}

// Exports the returns in four file kinds, in detail and then in summary, and reads the files back.
// The expected figures are those of the preview: net 371.00 made of 321.00 for PR1 and 50.00 for
// PR2, with 21.00 VAT.
TEST_P(PurchaseReportsTest, ExportsReadBackTheFiguresOfThePreview) {
    ScopedAnswers answering;
    // Reading the PDF needs an external program, so the test is skipped where that is not
    // installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    const QString base = QDir(tempPath()).filePath(QStringLiteral("returns"));
    for (const bool summary : {false, true}) {
        SCOPED_TRACE(summary);
        open(QStringLiteral("Rep_Po_Purchase_Return"));
        choose(0, summary);
        for (int kind = 0; kind < 4; ++kind) {
            // Replaces the save dialog with a fixed answer: accepted, a path, and a file type
            // counted from 1, hence kind + 1. The lambda refers to the loop variable, so the click
            // has to follow within the same pass.
            answering.saveFile([&](const SaveFileRequest&) {
                return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
            });
            dialog->cmdExportFile->click();
            ASSERT_TRUE(dialog->lastRunDone()) << kind;
        }
        // The answer named the file with the ending .x, but the export is looked for as .PDF: the
        // ending comes from the chosen type and replaces the one typed. The final "-" makes
        // pdftotext write to its standard output.
        const QString pdf = toolOutput(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-layout"), base + QStringLiteral(".PDF"), QStringLiteral("-")});
        for (const char* want : {"PR1", "PR2", "371.00", "21.00", "ส่งคืน,ลดหนี้"})
            EXPECT_TRUE(pdf.contains(u8(want))) << want << "\n" << pdf.toStdString();
        const QStringList values = xlsxValues(base + QStringLiteral(".XLSX"));
        const QString cells = values.join(u' ');
        // Spreadsheet cells hold plain numbers, so the values are searched as 371 and 321, without
        // the two decimals that the printed forms show.
        EXPECT_TRUE(values.contains(QStringLiteral("371"))) << cells.toStdString();
        EXPECT_TRUE(values.contains(QStringLiteral("321"))) << cells.toStdString();
        for (const char* ext : {".TXT", ".RTF"}) {
            QFile f(base + QLatin1String(ext));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ext;
            EXPECT_TRUE(f.readAll().contains("371.00")) << ext;
        }
    }
}

// Checks that each declared listing is reachable from the menu, shows its caption, and still has
// its options when opened a second time. The last order and the summary are chosen so that the
// result differs from a form starting at its first choices.
TEST_P(PurchaseReportsTest, EveryListingOpensFromItsMenuAndKeepsItsOptions) {
    for (const reports::ListingDecl& d : reports::purchaseListings()) {
        SCOPED_TRACE(d.form.toStdString());
        bool inMenu = false;
        for (const MenuItem& item : menuArray(QStringLiteral("mS2_Rep"))) inMenu = inMenu || item.window == d.form;
        EXPECT_TRUE(inMenu);
        open(d.form);
        EXPECT_EQ(dialog->windowTitle(), d.caption);
        // The last index is used because the number of orders varies between listings; this relies
        // on each listing declaring at least one order.
        choose(int(d.orders.size()) - 1, true);
        preview();
        EXPECT_EQ(one("Text12"), u8(d.orders.last().summaryTitle));
        open(d.form);
        EXPECT_TRUE(dialog->choice(QStringLiteral("optShow"), int(d.orders.size()) - 1)->isChecked());
        EXPECT_TRUE(dialog->choice(QStringLiteral("optData"), 1)->isChecked());
    }
}

// ---- Analyses --------------------------------------------------------------------------------

TEST_P(PurchaseReportsTest, PendingReceiptsLeaveWhatTheNamingPurchasesTookAndCancelledOrders) {
    // PO1 was received whole by PC1; PO3 ordered 3 of P2 and PC3 (naming it in lower
    // case) took 1; the cancelled PO4 is left out.
    conn.Execute(QStringLiteral("INSERT INTO tb_pur_purchase_sheet (docno, docdate, personid, iscancel) VALUES (?, ?, "
                                "?, 1)"),
                 {QStringLiteral("PO4"), QDate(2024, 1, 4), QStringLiteral("V2")});
    // PO4 gets a line of 5 units that nothing has received. Without it the order would be missing
    // for having no lines, and the test would say nothing about the cancel mark.
    conn.Execute(QStringLiteral("INSERT INTO tb_pur_purchase_sheet_sub (docno, productid, quantity, rowitem) VALUES "
                                "(?, ?, ?, 1)"),
                 {QStringLiteral("PO4"), QStringLiteral("P1"), QStringLiteral("5")});
    open(QStringLiteral("Rep_Po_Remain"));
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Po_Remain_Orderby_Product"));
    // PO1's 2 of P1 and 1 of P2 are matched exactly by PC1, so nothing of it remains. PO3 keeps 3
    // - 1 = 2. PC2 and the credit purchases name no order and so reduce none.
    EXPECT_EQ(texts(QStringLiteral("txtdocno")), QStringList{"PO3"});
    EXPECT_EQ(texts(QStringLiteral("txtGroupKey")), QStringList{"P2"});
    EXPECT_EQ(one("txtQtyOrder"), QStringLiteral("3.00"));
    EXPECT_EQ(one("txtQtyIn"), QStringLiteral("1.00"));
    EXPECT_EQ(one("txtGrandRemainPo"), QStringLiteral("2.00"));
    dialog->choice(QStringLiteral("optShow"), 1)->setChecked(true);
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Po_Remain_Orderby_PersonID"));
    EXPECT_EQ(texts(QStringLiteral("txtGroupName")), QStringList{u8("ผู้ขายหนึ่ง")});
    EXPECT_TRUE(one("labBetCode").contains(u8("วันที่ใบสั่งซื้อ"))) << one("labBetCode").toStdString();
    // The dialog asks for the order date by its own caption.
    QStringList labels;
    // Collects the texts of all labels in the dialog, because the order date is captioned
    // differently in two places: the dialog has its own wording, while the range line uses the one
    // that must not appear among these labels.
    for (const QLabel* l : dialog->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(u8("วันที่สั่งซื้อ"))) << labels.join(u'|').toStdString();
    EXPECT_FALSE(labels.contains(u8("วันที่ใบสั่งซื้อ")));
}

TEST_P(PurchaseReportsTest, LastPricesListTheNewestPurchasesOfEachGroup) {
    open(QStringLiteral("Rep_Po_LastPrice"));
    EXPECT_TRUE(dialog->choice(QStringLiteral("optShow"), 1)->isChecked());
    auto* level = qobject_cast<QSpinBox*>(dialog->option(QStringLiteral("txtTopLevel")));
    ASSERT_TRUE(level);
    // Two purchases are kept per group. For P2 the candidates are PC3 of the 6th, PC1 of the 5th
    // and PD2 of the 4th, so PD2 is dropped; with P1's two rows that makes the count of 4.
    level->setValue(2);
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Po_LastPrice_Orderby_Product"));
    // P1: PD1 of the 7th, then PC2 and PC1 of the 5th, newest number first; two kept
    // of each product.
    EXPECT_EQ(texts(QStringLiteral("txtdocno")), (QStringList{"PD1", "PC2", "PC3", "PC1"}));
    EXPECT_EQ(one("txtCount_Grand"), QStringLiteral("4"));
    EXPECT_EQ(one("Text12"), u8("รายงาน ราคาสินค้า 2 ครั้งล่าสุด (เรียงตามสินค้า)"));
    dialog->choice(QStringLiteral("optShow"), 0)->setChecked(true);
    level->setValue(1);
    preview();
    // By supplier with one purchase each: V1 has PC3 on the 6th, later than PC1 and PD2, and V2
    // has PD1 on the 7th, later than PC2.
    EXPECT_EQ(texts(QStringLiteral("txtdocno")), (QStringList{"PC3", "PD1"}));
    EXPECT_EQ(texts(QStringLiteral("txtGroupKey")), (QStringList{"V1", "V2"}));
}

// The pending receipts and the last prices by each order: the headings left to right, the
// rows under their group, a document's number and date blank where they repeat the row
// before in the group, a zero quantity, price or discount blank, figures in "#,##0.00".
TEST_P(PurchaseReportsTest, PendingReceiptsAndLastPricesLayTheirColumnsOutByOrder) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, groupid) VALUES ('P3', ?, 'G1')"),
                 {u8("สินค้าสาม")});
    // PO5 has the same date and supplier as PO3. By supplier the two stand next to each other, so
    // the date is blanked on PO5's first row while its number, being new, is still printed.
    conn.Execute(QStringLiteral("INSERT INTO tb_pur_purchase_sheet (docno, docdate, personid) VALUES ('PO5', ?, 'V1')"),
                 {QDate(2024, 1, 4)});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_pur_purchase_sheet_sub (docno, productid, productname, quantity, "
                       "priceperunit, discount, total, unit, rowitem) VALUES ('PO5', 'P1', 'A', 2, 10, 0, 20, "
                       "'U1', 1), ('PO5', 'P3', 'C', 1234.5, 10, 0, 12345, 'U1', 2)"));
    // A free line with price and amount 0 is added to PC2. It shows that a zero price prints blank
    // while a zero amount prints 0.00, and gives PC2 a second row in its supplier's group.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_pur_purchase_cash_sub (docno, productid, productname, storeid, "
                       "quantity, priceperunit, discount, total, unit, rowitem) VALUES ('PC2', 'P3', 'C', "
                       "'S', 1, 0, 0, 0, 'U1', 2)"));
    struct Case {
        const char* form;
        int order;
        const char* layout;
        // Names of the heading items, in the order in which they must stand from left to right.
        // The list below holds their texts, so the two lists have to match entry by entry.
        QStringList items;
        QStringList headings;
        QStringList docnos;
        // Tells for each row whether the date is printed. It is kept apart from the numbers
        // because the two are blanked separately: by product PC2 and PC1 are both of the 5th, so
        // PC1 shows its number but no date.
        QList<bool> datesShown;
        const char* figureItem;
        QStringList figures;
    };
    const Case cases[] = {
        {"Rep_Po_Remain",
         1,
         "Dsr_Po_Remain_Orderby_PersonID",
         {"lbltxtProductID", "lbltxtProductName", "lbltxtdocdate", "lbltxtdocno", "lbltxtQtyOrder", "lbltxtQtyIn",
          "lbltxtRemainPo", "lbltxtUnitName"},
         {u8("รหัสสินค้า"), u8("ชื่อสินค้า"), u8("วันที่ใบสั่งซื้อ"), u8("เลขที่ใบสั่งซื้อ"), u8("จำนวนสั่งซื้อ"), u8("จำนวนรับ"),
          u8("จำนวนค้างรับ"), u8("หน่วยนับ")},
         {"PO3", "PO5", ""},
         {true, false, false},
         "txtQtyOrder",
         {"3.00", "2.00", "1,234.50"}},
        {"Rep_Po_Remain",
         0,
         "Dsr_Po_Remain_Orderby_Product",
         {"lbltxtPersonID", "lbltxtPersonName", "lbltxtdocdate", "lbltxtdocno", "lbltxtQtyOrder", "lbltxtQtyIn",
          "lbltxtRemainPo", "lbltxtUnitName"},
         {u8("รหัสผู้ขาย"), u8("ชื่อผู้ขาย"), u8("วันที่ใบสั่งซื้อ"), u8("เลขที่ใบสั่งซื้อ"), u8("จำนวนสั่งซื้อ"), u8("จำนวนรับ"),
          u8("จำนวนค้างรับ"), u8("หน่วยนับ")},
         {"PO5", "PO3", "PO5"},  // a new group shows its first row whole
         {true, true, true},
         "txtQtyOrder",
         {"2.00", "3.00", "1,234.50"}},
        {"Rep_Po_LastPrice",
         1,
         "Dsr_Po_LastPrice_Orderby_Product",
         {"lbltxtdocdate", "lbltxtdocno", "lbltxtPersonID", "lbltxtPersonName", "lbltxtquantity", "lbltxtUnitName",
          "lbltxtpriceperunit", "lbltxtdiscount", "lbltxttotal"},
         {u8("วันที่เอกสาร"), u8("เลขที่เอกสาร"), u8("รหัสผู้ขาย"), u8("ชื่อผู้ขาย"), u8("จำนวน"), u8("หน่วยนับ"), u8("ราคา/หน่วย"),
          u8("ส่วนลด"), u8("จำนวนเงิน")},
         {"PD1", "PC2", "PC1", "PC3", "PC1", "PD2", "PC2"},
         {true, true, false, true, true, true, true},
         "txtpriceperunit",
         {"250.00", "500.00", "300.00", "200.00", "390.00", "300.00", ""}},
        {"Rep_Po_LastPrice",
         0,
         "Dsr_Po_LastPrice_Orderby_PersonID",
         {"lbltxtdocdate", "lbltxtdocno", "lbltxtProductID", "lbltxtProductName", "lbltxtquantity", "lbltxtUnitName",
          "lbltxtpriceperunit", "lbltxtdiscount", "lbltxttotal"},
         {u8("วันที่เอกสาร"), u8("เลขที่เอกสาร"), u8("รหัสสินค้า"), u8("ชื่อสินค้า"), u8("จำนวน"), u8("หน่วยนับ"), u8("ราคา/หน่วย"),
          u8("ส่วนลด"), u8("จำนวนเงิน")},
         {"PC3", "PC1", "", "PD2", "PD1", "PC2", ""},
         {true, true, false, true, true, true, false},
         "txtdiscount",
         {"", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout));
        open(QLatin1String(c.form));
        dialog->choice(QStringLiteral("optShow"), c.order)->setChecked(true);
        // The pending receipts have no such box, so the cast gives null and the step is left out.
        // No group here has more than four rows, so 5 keeps them all.
        if (auto* level = qobject_cast<QSpinBox*>(dialog->option(QStringLiteral("txtTopLevel")))) level->setValue(5);
        preview();
        EXPECT_EQ(shown.name, QLatin1String(c.layout));
        QStringList headings;
        // Each heading must start further right than the one before. An item that was not printed
        // gets -1, which can't exceed the starting value or a real position, so a missing heading
        // fails here as well.
        double left = -1;
        for (const QString& item : c.items) {
            headings << one(item.toLatin1().constData());
            const QVector<DrawOp> ops = shown.opsOf(item);
            const double x = ops.isEmpty() ? -1 : ops[0].rect.left();
            EXPECT_GT(x, left) << item.toStdString();  // left to right
            left = x;
        }
        EXPECT_EQ(headings, c.headings);
        EXPECT_EQ(texts(QStringLiteral("txtdocno")), c.docnos);
        QList<bool> dates;
        for (const QString& d : texts(QStringLiteral("txtdocdate"))) dates << !d.isEmpty();
        EXPECT_EQ(dates, c.datesShown);
        EXPECT_EQ(texts(QLatin1String(c.figureItem)), c.figures);
        // An amount of 0 prints 0.00.
        if (QLatin1String(c.form) == QLatin1String("Rep_Po_LastPrice")) {
            EXPECT_TRUE(texts(QStringLiteral("txttotal")).contains(QStringLiteral("0.00")));
        }
        EXPECT_EQ(overlapping(), QStringList());
    }
}

TEST_P(PurchaseReportsTest, YearComparisonSpreadsTheNetPurchasesOverTheMonths) {
    open(QStringLiteral("Rep_Po_Summary_CompareAllYear"));
    auto* year = qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboYear")));
    ASSERT_TRUE(year);
    // All documents are dated 2024, so just one year is on offer. Adding a document of another
    // year to the fixture would break this count and make index 0 ambiguous.
    ASSERT_EQ(year->count(), 1);
    year->setCurrentIndex(0);
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Po_Summary_CompareAllYear"));
    EXPECT_EQ(texts(QStringLiteral("txtProductID")), (QStringList{"P1", "P2"}));
    // Returns count against purchases: P1 1,100 + 1,000 - 300, P2 590 + 300 + 100 - 50.
    EXPECT_EQ(texts(QStringLiteral("txtMonth_1")), (QStringList{"1,800.00", "940.00"}));
    EXPECT_EQ(one("txtGrandMonth_Total"), QStringLiteral("2,740.00"));
    dialog->choice(QStringLiteral("optShow"), 1)->setChecked(true);
    preview();
    // The second choice compares quantities instead of amounts: P1 has 2 + 1 from cash purchases,
    // 4 on credit and 1 returned, which leaves 6; P2 has 1 + 1 + 1 + 1 = 4, its return having an
    // empty quantity that takes nothing off.
    EXPECT_EQ(texts(QStringLiteral("txtMonth_Total")), (QStringList{"6.00", "4.00"}));
    EXPECT_EQ(one("Text12"), u8("รายงาน เปรียบเทียบยอดซื้อ (ประจำปี %1) // ปริมาณซื้อ").arg(year->currentText()));
}

TEST_P(PurchaseReportsTest, YearAndMonthSummariesCountAReturnAndItsDiscountShareAgainstPurchases) {
    // PR1's discount of 30 gives its line a share of 28.04: the return nets 271.96, and
    // that whole net is taken off, in the summary as in the sum of the lines.
    conn.Execute(QStringLiteral("UPDATE tb_pur_purchase_return SET discount = ? WHERE docno = ?"),
                 {QStringLiteral("30"), QStringLiteral("PR1")});
    // Adds up the net amount of the lines directly in the database, without going through a
    // report. This gives the summaries below a figure to meet that does not depend on their own
    // grouping.
    const Decimal lines = decimalFromDb(
        conn.Scalar(QStringLiteral("SELECT SUM(%1) FROM v_po_rep_netpurchase v WHERE COALESCE(v.productid, '') <> ''")
                        .arg(reports::netAmountSql())));
    // The line totals come to 2,740.00. The discount on PR1 makes the return smaller and so adds
    // 28.04, while PC1's own discount of 10 takes off 9.34 over its two lines: 2,740.00 + 28.04 -
    // 9.34 = 2,758.70.
    EXPECT_EQ(lines, Decimal::parse(u"2758.70").value());
    for (const bool month : {false, true}) {
        SCOPED_TRACE(month);
        open(month ? QStringLiteral("Rep_Po_Summary_Month") : QStringLiteral("Rep_Po_Summary_Year"));
        EXPECT_EQ(dialog->windowTitle(), month ? u8("รายงาน - สรุปยอดซื้อ(ประจำเดือน)") : u8("รายงาน - สรุปยอดซื้อ(ประจำปี)"));
        auto* year = qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboYear")));
        ASSERT_TRUE(year);
        ASSERT_EQ(year->count(), 1);
        year->setCurrentIndex(0);
        if (month) qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboMonth")))->setCurrentIndex(0);
        // In these two forms optData chooses between product (0) and supplier (1), not between
        // detail and summary, and supplier is the starting choice. The product layout is therefore
        // selected explicitly before the first preview.
        EXPECT_TRUE(dialog->choice(QStringLiteral("optData"), 1)->isChecked());
        dialog->choice(QStringLiteral("optData"), 0)->setChecked(true);
        preview();
        EXPECT_EQ(shown.name, month ? QStringLiteral("Dsr_Po_Summary_Month_ProductID")
                                    : QStringLiteral("Dsr_Po_Summary_Year_ProductID"));
        EXPECT_EQ(texts(QStringLiteral("txtcode")), (QStringList{"P1", "P2"}));
        // PC1's discount lowers the cash column: P1 goes from 1,100 to 1,094.34 and P2 from 590 to
        // 586.32.
        EXPECT_EQ(texts(QStringLiteral("txtsalecash")), (QStringList{"1,094.34", "586.32"}));
        EXPECT_EQ(texts(QStringLiteral("txtsaledec")), (QStringList{"271.96", "50.00"}));
        // Returns are printed as positive figures in their own column but subtracted here: P1 is
        // 1,094.34 + 1,000.00 - 271.96 = 1,822.38, and P2 is 586.32 + 300 + 100 - 50 = 936.32.
        EXPECT_EQ(texts(QStringLiteral("txttotal")), (QStringList{"1,822.38", "936.32"}));
        EXPECT_EQ(one("txtGrandtotal"), QStringLiteral("2,758.70"));
        EXPECT_EQ(one("lbltxtsalecash"), u8("ซื้อสด"));
        EXPECT_EQ(one("Text12"), month ? u8("รายงาน สรุปยอดซื้อ (ประจำเดือน มกราคม %1)").arg(year->currentText())
                                       : u8("รายงาน สรุปยอดซื้อ (ประจำปี %1)").arg(year->currentText()));

        dialog->choice(QStringLiteral("optData"), 1)->setChecked(true);
        preview();
        EXPECT_EQ(shown.name, month ? QStringLiteral("Dsr_Po_Summary_Month") : QStringLiteral("Dsr_Po_Summary_Year"));
        EXPECT_EQ(texts(QStringLiteral("txtcode")), (QStringList{"V1", "V2"}));
        EXPECT_EQ(texts(QStringLiteral("txtname")), (QStringList{u8("ผู้ขายหนึ่ง"), u8("ผู้ขายสอง")}));
        // V1 has 980.66 from PC1, 200 from PC3 and 300 from PD2, less the return of 271.96, which
        // gives 1,208.70. V2 has 500 + 1,000 + 100 - 50 = 1,550.00. The grand total must equal
        // that of the product layout.
        EXPECT_EQ(texts(QStringLiteral("txttotal")), (QStringList{"1,208.70", "1,550.00"}));
        EXPECT_EQ(one("txtGrandtotal"), QStringLiteral("2,758.70"));
        EXPECT_TRUE(one("labBetCode").contains(u8("รหัสผู้ขาย ทั้งหมด"))) << one("labBetCode").toStdString();
        // By supplier the month stands two blanks before the year.
        EXPECT_EQ(one("Text12"), month ? u8("รายงาน สรุปยอดซื้อ (ประจำเดือน มกราคม  %1)").arg(year->currentText())
                                       : u8("รายงาน สรุปยอดซื้อ (ประจำปี %1)").arg(year->currentText()));
    }
}

TEST_P(PurchaseReportsTest, NetPurchaseSignsAReturnAndItsDiscountShareAlikeInDetailAndSummary) {
    ScopedAnswers answering;
    // PR1's discount of 30 gives its line a share of 28.04: by line the return prints
    // -300 less -28.04, and every layout of either shape ends on the same net total.
    conn.Execute(QStringLiteral("UPDATE tb_pur_purchase_return SET discount = ? WHERE docno = ?"),
                 {QStringLiteral("30"), QStringLiteral("PR1")});
    open(QStringLiteral("Rep_Po_Summary_Purchase"));
    EXPECT_EQ(dialog->windowTitle(), u8("รายงาน - การซื้อสุทธิ"));
    auto* sort = qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboSort")));
    ASSERT_TRUE(sort);
    ASSERT_EQ(sort->count(), 3);
    const struct {
        const char* layout;
        const char* title;
    } orders[] = {{"Dsr_Po_Purchases_Orderby_Docdate", "วันที่เอกสาร"},
                  {"Dsr_Po_Purchases_Orderby_PersonID", "ผู้ขาย"},
                  {"Dsr_Po_Purchases_Orderby_Productid", "สินค้า"}};
    // For each sort order the detail is printed first and its net total kept, then the summary is
    // printed and compared with it. The last pass leaves the product summary in the preview, which
    // the checks right after the loop read.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        sort->setCurrentIndex(i);
        dialog->choice(QStringLiteral("optData"), 0)->setChecked(true);
        preview();
        EXPECT_EQ(shown.name, QLatin1String(orders[i].layout));
        EXPECT_EQ(one("Text12"), u8("รายงาน ซื้อสุทธิ (เรียงตาม%1)").arg(u8(orders[i].title)));
        EXPECT_EQ(one("txtGrandTotal"), QStringLiteral("2,740.00"));
        EXPECT_EQ(one("txtGrandNetamount"), QStringLiteral("2,758.70"));
        // The bracketed figure is the return after its discount share, -300 + 28.04 = -271.96. If
        // the share carried the wrong sign, the line would come to -328.04.
        EXPECT_TRUE(texts(QStringLiteral("txtnetamount")).contains(QStringLiteral("(271.96)")));
        EXPECT_TRUE(texts(QStringLiteral("txtquantity")).contains(QStringLiteral("(1.00)")));
        EXPECT_TRUE(texts(QStringLiteral("lbltxtnetamount")).contains(u8("ยอดซื้อสุทธิ")));
        const QString detailTotal = one("txtGrandNetamount");

        dialog->choice(QStringLiteral("optData"), 1)->setChecked(true);
        preview();
        EXPECT_EQ(shown.name, QLatin1String(orders[i].layout) + QStringLiteral("_Summary"));
        // The summary layouts show the net amount under the item that holds the amount before
        // discount in the detail. It is therefore compared with the detail's net total and not
        // with the detail item of the same name.
        EXPECT_EQ(one("txtGrandTotal"), detailTotal);
    }
    // Per product: each product's net over every kind, the return taken off whole.
    EXPECT_EQ(texts(QStringLiteral("txtproductid")), (QStringList{"P1", "P2"}));
    EXPECT_EQ(texts(QStringLiteral("txtquantity")), (QStringList{"6.00", "4.00"}));
    EXPECT_EQ(texts(QStringLiteral("txttotal")), (QStringList{"1,822.38", "936.32"}));

    // By supplier: the supplier's name heads its lines, its range shows in the range line.
    sort->setCurrentIndex(1);
    dialog->choice(QStringLiteral("optData"), 1)->setChecked(true);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtGroupName")), (QStringList{u8("ผู้ขายหนึ่ง"), u8("ผู้ขายสอง")}));
    EXPECT_EQ(texts(QStringLiteral("txtSumTotal")), (QStringList{"1,208.70", "1,550.00"}));
    EXPECT_TRUE(one("labBetCode").contains(u8("รหัสผู้ขาย ทั้งหมด"))) << one("labBetCode").toStdString();

    // Printed to a text file, by line and per product, both end on the same net total.
    const QString base = QDir(tempPath()).filePath(QStringLiteral("netpurchase"));
    // Product order is restored, because the supplier checks above changed it.
    sort->setCurrentIndex(2);
    for (const bool summary : {false, true}) {
        SCOPED_TRACE(summary);
        dialog->choice(QStringLiteral("optData"), summary ? 1 : 0)->setChecked(true);
        for (int kind = 0; kind < 4; ++kind) {
            answering.saveFile([&](const SaveFileRequest&) {
                return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
            });
            dialog->cmdExportFile->click();
            ASSERT_TRUE(dialog->lastRunDone()) << kind;
        }
        QFile f(base + QStringLiteral(".TXT"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_TRUE(text.contains("2,758.70")) << text.toStdString();
        // The return stands as a line of its own only in the detail. Per product it is already
        // contained in P1's 1,822.38, so the bracketed figure must be absent from the summary
        // file.
        EXPECT_EQ(text.contains("(271.96)"), !summary) << text.toStdString();
    }
}

// Ranks suppliers by amount and then products by quantity, with the discount on PR1 set as in the
// other net tests. The shares must be measured against the total of the whole company, even when
// only some ranks are printed.
TEST_P(PurchaseReportsTest, PurchaseRankingSharesComeFromTheRealGrandTotalAndMakeUpTheWhole) {
    conn.Execute(QStringLiteral("UPDATE tb_pur_purchase_return SET discount = ? WHERE docno = ?"),
                 {QStringLiteral("30"), QStringLiteral("PR1")});
    open(QStringLiteral("Rep_Po_TopLow"));
    EXPECT_EQ(dialog->windowTitle(), u8("รายงาน - จัดลำดับยอดซื้อ"));
    qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboSortType")))->setCurrentIndex(1);
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Po_TopLow_Orderby_PersonID"));
    EXPECT_EQ(one("Text12"), u8(" รายงาน จัดลำดับยอดซื้อ (ยอดซื้อ ตามผู้ขาย)"));
    EXPECT_EQ(texts(QStringLiteral("txtKey")), (QStringList{"V2", "V1"}));
    EXPECT_EQ(texts(QStringLiteral("txtName")), (QStringList{u8("ผู้ขายสอง"), u8("ผู้ขายหนึ่ง")}));
    EXPECT_EQ(texts(QStringLiteral("txtAmountTotal")), (QStringList{"1,550.00", "1,208.70"}));
    EXPECT_EQ(texts(QStringLiteral("txtAmountDec")), (QStringList{"50.00", "271.96"}));
    // V2 has 1,550.00 of 2,758.70, which is 56.19 percent, and V1 has 1,208.70, which is 43.81.
    // Rounded to two decimals they still add up to 100.00.
    EXPECT_EQ(texts(QStringLiteral("txtPercent")), (QStringList{"56.19", "43.81"}));
    EXPECT_EQ(one("txtSumPercent"), QStringLiteral("100.00"));
    EXPECT_EQ(one("txtSumAmountTotal"), QStringLiteral("2,758.70"));
    EXPECT_EQ(one("lbltxtAmountCash"), u8("จำนวนเงิน"));
    EXPECT_EQ(one("lblKindCash"), u8("< ----------  ซื้อสด  ---------- > "));
    EXPECT_EQ(one("lbltxtName"), u8("ชื่อผู้ขาย"));

    // The first rank alone: its share of the whole, not of itself.
    qobject_cast<QSpinBox*>(dialog->option(QStringLiteral("txtlevel")))->setValue(1);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtKey")), QStringList{"V2"});
    EXPECT_EQ(one("txtSumPercent"), QStringLiteral("56.19"));
    EXPECT_TRUE(one("Text12").endsWith(u8("/ 1 ลำดับ"))) << one("Text12").toStdString();

    // Products by quantity, lowest first; a return's quantity counts against purchases.
    qobject_cast<QSpinBox*>(dialog->option(QStringLiteral("txtlevel")))->setValue(0);
    qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboSort")))->setCurrentIndex(1);
    qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboType")))->setCurrentIndex(1);
    qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboSortType")))->setCurrentIndex(0);
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Po_TopLow_Orderby_ProductID"));
    EXPECT_EQ(texts(QStringLiteral("txtKey")), (QStringList{"P2", "P1"}));
    EXPECT_EQ(texts(QStringLiteral("txtQtyTotal")), (QStringList{"4.00", "6.00"}));
    // The shares follow the figure being ranked: 4 and 6 units out of 10, not the amounts of the
    // earlier runs.
    EXPECT_EQ(texts(QStringLiteral("txtPercent")), (QStringList{"40.00", "60.00"}));
}

// Looks up each declared purchase analysis in the same menu as the listings, then opens it and
// compares the caption.
TEST_P(PurchaseReportsTest, EveryAnalysisOpensFromThePurchaseMenu) {
    for (const reports::AnalysisDecl& d : reports::purchaseAnalyses()) {
        SCOPED_TRACE(d.form.toStdString());
        bool inMenu = false;
        for (const MenuItem& item : menuArray(QStringLiteral("mS2_Rep"))) inMenu = inMenu || item.window == d.form;
        EXPECT_TRUE(inMenu);
        open(d.form);
        EXPECT_EQ(dialog->windowTitle(), d.caption);
    }
    // These four forms are named here directly, and only their presence in the menu is checked;
    // the tests above open them and compare their captions.
    for (const char* form :
         {"Rep_Po_Summary_Year", "Rep_Po_Summary_Month", "Rep_Po_Summary_Purchase", "Rep_Po_TopLow"}) {
        bool inMenu = false;
        for (const MenuItem& item : menuArray(QStringLiteral("mS2_Rep")))
            inMenu = inMenu || item.window == QLatin1String(form);
        EXPECT_TRUE(inMenu) << form;
    }
}

// TEST_P only defines the tests; they run once the suite is instantiated with its parameters.
// Without this line none of the tests above would be executed.
INSTANTIATE_DB_TEST(PurchaseReportsTest);
