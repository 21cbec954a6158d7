// The inventory reports from their dialogs through the layouts to the preview and the
// export files, on both engines: the master lists, and the stock figures over a company
// holding every stock document kind, trading documents and store transfers.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/UserSettings.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "costing/StockByStore.h"
#include "db/clsDatabase.h"
#include "documents/stock/StockCount.h"
#include "reportengine/ReportDialog.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportViewer.h"
#include "reports/ReportWindows.h"
#include "session/MenuRegistry.h"
#include "support/ModalAnswers.h"
#include "support/OpenPeriods.h"
#include "support/PdfText.h"
#include "support/ReportDialogFixture.h"
#include "widgets/DateBox.h"
#include "widgets/modCommonDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace rpt;

namespace {
// The parse result is dereferenced without a check, so the text has to be a well-formed number.
// Quantities come in as text because a value such as 2.0625 or 13.8128 must reach the comparison
// exactly, not through a binary double.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }
}  // namespace

// Shared ground for the inventory tests: SetUp empties the master tables, seedStock writes one
// fixed set of documents, and the tests compare printed items with sums worked out from those
// documents. A changed quantity or date in the seed therefore shifts expected texts in many tests
// at once. The dialog, the captured report and the recorded messages come from the base fixture.
class InventoryReportsTest : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        // A fatal failure or a skip in the base SetUp only ends that function, so it has to be
        // asked for here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        // Thai years are 543 ahead, so the year 2026 of the seed prints as 2569 in the expected
        // dates. The setting is a global that the reports read, so it has to be in place before a
        // report runs.
        gi_yearlang = kLangThai;
        // The expected lists name every row a report prints, so master rows left from elsewhere
        // would add lines and change the counts. The statement takes the table name by
        // substitution, since a name cannot be a bound parameter.
        for (const char* t : {"tb_ic_unit", "tb_ic_store", "tb_ic_product", "tb_ic_productgroup"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    }

    // The SQL is read as UTF-8 because many statements carry Thai names as literals; Latin-1 would
    // garble them and the printed names would no longer match.
    void exec(const char* sql, const QVariantList& params = {}) { conn.Execute(QString::fromUtf8(sql), params); }

    // Two products in three stores, moved by every source: opening stock, a sale and a
    // purchase (one line without a date), a transfer, a goods issue and its return, a
    // finished-goods receipt and its return, and adjustments up and down, one of them
    // after the report date. Quantities carry four places.
    void seedStock() {
        exec("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')");
        exec("INSERT INTO tb_ic_productgroup (groupid, groupname) VALUES ('G1', 'กลุ่มหนึ่ง')");
        exec("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'คลังหลัก')");
        exec("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S2', 'คลังสาขา')");
        // S3 gets no document line at all, so it must not show up as a store group in the stock on
        // hand.
        exec("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S3', 'คลังว่าง')");
        exec(
            "INSERT INTO tb_ic_product (productid, productname, default_unit, groupid) VALUES ('P1', 'สินค้าหนึ่ง', 'U1', "
            "'G1')");
        exec(
            "INSERT INTO tb_ic_product (productid, productname, default_unit, groupid) VALUES ('P2', 'สินค้าสอง', 'U1', "
            "'G1')");
        // P3 has neither a group nor a movement. It tells the two settings of the "moved only"
        // boxes apart: it prints when they are off and drops out when they are on.
        exec("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES ('P3', 'ไม่เคลื่อนไหว', 'U1')");
        exec("INSERT INTO tb_ic_beginterm (docno, docdate) VALUES ('BF1', ?)", {QDate(2026, 1, 1)});
        exec(
            "INSERT INTO tb_ic_beginterm_sub (docno, productid, storeid, unitid, qty, rowitem) VALUES "
            "('BF1', 'P1', 'S1', 'U1', 10.125, 1)");
        exec(
            "INSERT INTO tb_ic_beginterm_sub (docno, productid, storeid, unitid, qty, rowitem) VALUES "
            "('BF1', 'P2', 'S1', 'U1', 1.005, 2)");
        // The sale is dated the 5th, one day before the periods that start on 6 January in the
        // movement and ledger tests. It therefore belongs to their brought-forward figure: 10.125
        // - 2.0625 = 8.0625, printed 8.06.
        movement("IV1", "SC", "-", QDate(2026, 1, 5), "P1", "S1", "2.0625");
        movement("PV1", "PC", "+", QDate(2026, 1, 6), "P1", "S2", "5");
        movement("PV2", "PC", "+", QDate(), "P2", "S2", "1.005");  // no date: always counts
        exec("INSERT INTO tb_ic_transfer (docno, docdate) VALUES ('TR1', ?)", {QDate(2026, 1, 7)});
        // One transfer line moves stock in both stores, out of S1 and into S2. The product's total
        // stays the same, but S1 loses 3.0001, S2 gains it, and a period report counts it once as
        // in and once as out.
        exec(
            "INSERT INTO tb_ic_transfer_sub (docno, productid, unitid, qty, stockout, stockin, rowitem) VALUES "
            "('TR1', 'P1', 'U1', 3.0001, 'S1', 'S2', 1)");
        draw("tb_ic_transdraw", "WD1", "O", QDate(2026, 1, 8), "S2", 1);
        draw("tb_ic_transdraw", "WR1", "I", QDate(2026, 1, 9), "S2", 0.25);
        draw("tb_ic_trans", "FG1", "I", QDate(2026, 1, 9), "S2", 2);
        draw("tb_ic_trans", "FR1", "O", QDate(2026, 1, 10), "S2", 0.5);
        // These two adjustments live in the fourth place: 5.0624 + 0.0004 - 0.0001 = 5.0627. They
        // do not change a figure printed to two places, so only the comparison with the exact
        // stock quantity catches their loss.
        adjust("+", "AJ1", QDate(2026, 1, 11), "S1", 0.0004);
        adjust("-", "AJ2", QDate(2026, 1, 12), "S1", 0.0001);
        adjust("+", "AJ3", QDate(2026, 2, 1), "S1", 100);  // after the report date
    }
    // Writes a header and one line that share document number and kind. The quantity is stored
    // positive and the header's effect sign says whether it adds to or takes from the stock.
    void movement(const char* docNo, const char* kind, const char* effect, const QDate& date, const char* product,
                  const char* store, const char* qty) {
        // An invalid QDate is turned into an empty QVariant so that the column becomes a database
        // null. The undated purchase PV2 depends on this.
        exec("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) VALUES (?, ?, ?, ?)",
             {QString::fromLatin1(docNo), QString::fromLatin1(kind), date.isValid() ? QVariant(date) : QVariant(),
              QString::fromLatin1(effect)});
        exec(
            "INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, unitid, amount, rowitem) "
            "VALUES (?, ?, ?, ?, 'U1', ?, 1)",
            {QString::fromLatin1(docNo), QString::fromLatin1(kind), QString::fromLatin1(product),
             QString::fromLatin1(store), QVariant::fromValue(dec(qty))});
    }
    // Serves both draw tables, as the line table is the header's name with _sub added. The product
    // is fixed to P1, and the flag is written to the header and to the line alike, so the two must
    // be kept equal when a row is changed by hand.
    void draw(const char* table, const char* docNo, const char* flag, const QDate& date, const char* store,
              double qty) {
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, flagdraw) VALUES (?, ?, ?)").arg(u8(table)),
                     {u8(docNo), date, u8(flag)});
        conn.Execute(QStringLiteral("INSERT INTO %1_sub (docno, productid, storeid, qty, rowitem, flagdraw) "
                                    "VALUES (?, 'P1', ?, ?, 1, ?)")
                         .arg(u8(table)),
                     {u8(docNo), u8(store), qty, u8(flag)});
    }
    // The sign is part of the document's key and gives the direction, so qty is passed positive
    // for a decrease too. The line is for P1.
    void adjust(const char* sign, const char* docNo, const QDate& date, const char* store, double qty) {
        exec("INSERT INTO tb_ic_adjuststock (doctype, docno, docdate) VALUES (?, ?, ?)", {u8(sign), u8(docNo), date});
        exec(
            "INSERT INTO tb_ic_adjuststock_sub (doctype, docno, productid, storeid, qty, rowitem) VALUES (?, ?, 'P1', "
            "?, ?, 1)",
            {u8(sign), u8(docNo), u8(store), qty});
    }

    // The cast result is used directly, so the name must belong to a check box of the dialog that
    // is open now. Setting the state, rather than clicking, gives the same result whatever the box
    // held before.
    void check(const char* name, bool on) {
        qobject_cast<QCheckBox*>(dialog->option(QString::fromLatin1(name)))->setChecked(on);
    }
};

// The three lists cover the three wordings of the range line: from a code onwards, all codes, and
// from one code to another. The stores are inserted as S2 then S1, so S1, S2 in print shows that
// the report sorts.
TEST_P(InventoryReportsTest, MasterListsPrintTheirRangeInCodeOrder) {
    exec(
        "INSERT INTO tb_ic_productgroup (groupid, groupname) VALUES ('G1', 'อาหาร'), ('G2', 'เครื่องดื่ม'), ('G3', "
        "'ของใช้')");
    exec("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S2', 'คลังสาขา'), ('S1', 'คลังหลัก')");
    exec("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('A', 'อัน'), ('K', 'กล่อง'), ('L', 'ลิตร')");
    // One row per report. The pair is the name of the two range boxes, while codeItem and
    // countItem name printed items; these differ between layouts, which is why they are part of
    // the table.
    struct Case {
        const char* form;
        const char* pair;
        const char* from;
        const char* to;
        const char* codeItem;
        QStringList codes;
        const char* countItem;
        const char* rangeLine;
        const char* title;
    };
    const QList<Case> cases = {
        {"Rep_Ic_ProductGroup",
         "txtProductGroup",
         "G2",
         "",
         "txtpersonid",
         {"G2", "G3"},
         "txtCount_Grand",
         "จาก  รหัสกลุ่มสินค้า ตั้งแต่ G2",
         "รายงาน กลุ่มสินค้า"},
        {"Rep_Ic_Store",
         "txtstoreid",
         "",
         "",
         "txtStoreID",
         {"S1", "S2"},
         "txtSumRec",
         "จาก  รหัสคลัง ทั้งหมด ",
         "รายงาน ข้อมูลคลังสินค้า"},
        {"Rep_Ic_Unit",
         "txtUnitID",
         "A",
         "K",
         "txtUnitID",
         {"A", "K"},
         "txtSumRec",
         "จาก  รหัสหน่วยนับ A ถึง K",
         "รายงาน ข้อมูลหน่วยนับ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        open(c.form);
        setRange(c.pair, u8(c.from), u8(c.to));
        preview();
        EXPECT_EQ(texts(c.codeItem), c.codes);
        // The expected count follows from the expected codes, so a new case needs no separate
        // number. From G2 onwards leaves G2 and G3, hence 2.
        EXPECT_EQ(texts(c.countItem), QStringList{QString::number(c.codes.size())});
        // Reading with value(0) gives an empty string when the item was not printed, so the test
        // fails on the comparison and not on an index out of range.
        EXPECT_EQ(texts("labBetCode").value(0), u8(c.rangeLine));
        EXPECT_EQ(texts("Text12"), QStringList{u8(c.title)});
    }
}

TEST_P(InventoryReportsTest, ProductListsFlatOrUnderTheirGroups) {
    exec("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')");
    exec("INSERT INTO tb_ic_productgroup (groupid, groupname) VALUES ('G1', 'อาหาร'), ('G2', 'ว่าง')");
    // P1 names a unit and P3 a group that are not on file. In the flat list both products must
    // still print, P1 with a blank unit name. The rows go in as P2, P1, P3 to show the sorting.
    exec(
        "INSERT INTO tb_ic_product (productid, productname, default_unit, groupid) VALUES ('P2', 'ข้าว', 'U1', 'G1'), "
        "('P1', 'น้ำปลา', 'UX', 'G1'), ('P3', 'ไม่มีกลุ่ม', 'U1', 'GX')");
    open("Rep_Ic_Product");
    preview();
    EXPECT_EQ(texts("txtProductID"), (QStringList{"P1", "P2", "P3"}));
    EXPECT_EQ(texts("txtUnitName"), (QStringList{"", u8("ชิ้น"), u8("ชิ้น")}));
    EXPECT_EQ(texts("labBetCode").value(0), u8("จาก  รหัสกลุ่มสินค้า ทั้งหมด  //  รหัสสินค้า ทั้งหมด "));

    // Grouped: every group in range, an empty group counted 0, products of no group left out.
    check("chkGroupID", true);
    preview();
    EXPECT_EQ(texts("txtGroupID"), (QStringList{"G1", "G2"}));
    EXPECT_EQ(texts("txtCount_Sub"), (QStringList{"2", "0"}));
    // The total is 2 although three products exist: P3 belongs to GX, which is no group on file,
    // so it is neither printed nor counted here.
    EXPECT_EQ(texts("txtSumRec"), QStringList{"2"});
    // The grouping box is still on at this point, so this also checks that the product range works
    // inside the groups.
    setRange("txtProductID", QStringLiteral("P2"), QString());
    preview();
    EXPECT_EQ(texts("txtProductID"), QStringList{"P2"});
}

TEST_P(InventoryReportsTest, SalePriceListShowsTheThreeLevelsAndTheSaleUnit) {
    exec("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น'), ('U2', 'โหล')");
    exec("INSERT INTO tb_ic_productgroup (groupid, groupname) VALUES ('G1', 'อาหาร'), ('G2', 'ว่าง')");
    exec(
        "INSERT INTO tb_ic_product (productid, productname, default_unit, groupid) VALUES ('P1', 'ข้าว', 'U1', 'G1'), "
        "('P2', 'น้ำปลา', 'U1', 'G1')");
    // Only P1 gets a detail row. It holds a price with a thousands separator, a negative one and a
    // null, while P2 shows what prints when the whole row is absent.
    exec(
        "INSERT INTO tb_ic_product_detail (productid, sale_price_level1, sale_price_level2, sale_price_level3, "
        "sale_unit) VALUES ('P1', 1234.5, -2, NULL, 'U2')");
    open("Rep_Ic_PriceSale");
    preview();
    EXPECT_EQ(texts("Text12"), QStringList{u8("รายงาน ราคาสินค้า(เรียงตามรหัสสินค้า)")});
    EXPECT_EQ(texts("txtProductID"), (QStringList{"P1", "P2"}));
    // The unit is the sale unit from the detail row, U2, and not the product's default unit U1. P2
    // has no detail row and prints a blank instead of falling back to U1.
    EXPECT_EQ(texts("txtUnitName"), (QStringList{u8("โหล"), ""}));
    // P1 and P2 are read side by side: a price without a detail row prints 0.00 just like the null
    // third level of P1, and a negative price goes in parentheses.
    EXPECT_EQ(texts("txtPricesale1"), (QStringList{"1,234.50", "0.00"}));
    EXPECT_EQ(texts("txtPricesale2"), (QStringList{"(2.00)", "0.00"}));
    EXPECT_EQ(texts("txtPricesale3"), (QStringList{"0.00", "0.00"}));
    // The same dialog is previewed again, so the title has to follow the box as it is at each run,
    // not as it was when the dialog opened.
    check("chkGroupID", true);
    preview();
    EXPECT_EQ(texts("Text12"), QStringList{u8("รายงาน ราคาสินค้า(เรียงตามกลุ่มสินค้า)")});
    EXPECT_EQ(texts("txtCount_Sub"), (QStringList{"2", "0"}));
}

TEST_P(InventoryReportsTest, OverAndUnderStockCompareTheStockAsAtTheDateWithTheLimits) {
    seedStock();
    // P1 holds 13.8128 as at 31/01, P2 2.01, P3 nothing.
    exec(
        "INSERT INTO tb_ic_product_detail (productid, pur_min_qty, pur_max_qty) VALUES ('P1', 1, 13.8), "
        "('P2', 3, 10), ('P3', 1, 5)");
    open("Rep_Ic_OverStock");
    // The increase of 100 on 1 February lies after this date. If it counted, P1 would print 113.81
    // instead of 13.81.
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 31));
    preview();
    EXPECT_EQ(texts("txtProductID"), QStringList{"P1"});
    EXPECT_EQ(texts("txtSumqty"), QStringList{"13.81"});
    EXPECT_EQ(texts("txtMaxQty"), QStringList{"13.80"});
    EXPECT_EQ(texts("txtDiffvalue"), QStringList{"0.01"});
    EXPECT_EQ(texts("labBetCode").value(0), u8("จาก  ณ วันที่  31/01/2569 //  รหัสสินค้า ทั้งหมด "));
    open("Rep_Ic_DownStock");
    // The dialog just opened is a different one, so the date entered for the over-stock report has
    // to be given again.
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 31));
    preview();
    // P3 has no stock rows at all and must still be listed, as a balance of 0 is below its minimum
    // of 1. The differences are stock less minimum: 2.01 - 3 = -0.99 and 0 - 1 = -1, printed in
    // parentheses.
    EXPECT_EQ(texts("txtProductID"), (QStringList{"P2", "P3"}));
    EXPECT_EQ(texts("txtDiffvalue"), (QStringList{"(0.99)", "(1.00)"}));
    EXPECT_EQ(texts("txtCount_Grand"), QStringList{"2"});
}

// The under-stock report's three output buttons want its as-at date before anything else:
// without one they say so, run nothing and leave the output choice as it was; the
// over-stock report refuses a date that is none as every report does.
// Where nothing matches, an inventory report prints empty: its title and headings, a count
// of 0 where it counts, no message.
TEST_P(InventoryReportsTest, AReportWithoutRowsPrintsEmptyWithoutAMessage) {
    // The range box is listed with each report because its name differs for units and stores. The
    // loop asserts that the box exists before it types into it.
    const struct {
        const char* form;
        const char* pair;
    } cases[] = {
        {"Rep_Ic_Unit", "txtUnitID"},          {"Rep_Ic_Store", "txtstoreid"},
        {"Rep_Ic_Product", "txtProductID"},    {"Rep_Ic_Trans", "txtProductID"},
        {"Rep_Ic_Countstock", "txtProductID"}, {"Rep_Ic_TransferStock", "txtProductID"},
        {"Rep_Ic_Movement", "txtProductID"},   {"Rep_Ic_ProductRaw", "txtProductID"},
        {"Rep_Ic_OverStock", "txtProductID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        open(QString::fromLatin1(c.form));
        ASSERT_TRUE(dialog->codeBox(QLatin1String(c.pair), 0)) << c.pair;
        // No seeded code lies between these two, so the range alone empties the report and the
        // test needs no stock data.
        setRange(QLatin1String(c.pair), QStringLiteral("ZZZZ8"), QStringLiteral("ZZZZ9"));
        // Reports have none, one or two date boxes, so a missing box is passed over and a filled
        // one keeps its value. Blank ones get a date because several reports refuse to run without
        // one, and that refusal would be the message this test rules out.
        for (int i = 0; i < 2; ++i)
            if (DateBox* box = dialog->dateBox(QStringLiteral("txtDate"), i); box && box->IsEmpty())
                box->setDate(QDate(2024, 12, 31));
        prompts.clear();
        // The captured report is emptied before each click, so pages left from the previous form
        // cannot satisfy the page count below.
        shown = ReportDocument();
        dialog->cmdP2Screen->click();
        EXPECT_TRUE(dialog->lastRunDone()) << errorTexts.join(u'|').toStdString();
        EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'|').toStdString();
        EXPECT_GE(shown.pageCount(), 1);
        // A title may sit in either of two items depending on the layout. This fails only when
        // neither of them was printed.
        EXPECT_FALSE(texts(QStringLiteral("Text12")).isEmpty() && texts(QStringLiteral("txtHeadReport")).isEmpty());
        const QStringList count = texts(QStringLiteral("txtCount_Grand"));
        // A layout without a grand count prints no such item and is let through; where the item
        // exists it has to read 0, not blank.
        if (!count.isEmpty()) {
            EXPECT_EQ(count, QStringList{QStringLiteral("0")});
        }
    }
}

TEST_P(InventoryReportsTest, TheUnderStockButtonsAskForTheDateBeforeAnyOutput) {
    ScopedAnswers answering;
    const QString ask = u8("โปรดคำนวนยอดคงเหลือ ก่อนออกรายงาน..");
    int fileAsked = 0;
    // The handler counts how often a file is asked for and gives back a default answer, which
    // stands for a cancelled dialog. It holds fileAsked by reference and stays in force for the
    // whole test.
    answering.saveFile([&](const SaveFileRequest&) {
        ++fileAsked;
        return SaveFileAnswer{};
    });
    // Only the under-stock report gives the same text for an empty date and for an impossible one.
    // The over-stock report repeats the date that was typed in its message.
    const struct {
        const char* form;
        const char* date;
        QString told;
    } cases[] = {
        {"Rep_Ic_DownStock", "", ask},
        {"Rep_Ic_DownStock", "31/02/2569", ask},
        {"Rep_Ic_OverStock", "31/02/2569", u8("วันที่ไม่ถูกต้อง \"31/02/2569\"\nโปรดระบุวันที่ใหม่..")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.date);
        open(QString::fromLatin1(c.form));
        // The date goes in as text, since 31 February cannot be made as a valid QDate.
        dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(QString::fromLatin1(c.date));
        ASSERT_TRUE(dialog->opOutput[0]->isChecked());
        // The three buttons are pressed one after another on the same dialog. A button that
        // changed the output choice would therefore also be noticed by the checks after the next
        // one.
        for (QPushButton* button : {dialog->cmdP2Screen, dialog->cmdP2Print, dialog->cmdExportFile}) {
            SCOPED_TRACE(button->objectName().toStdString());
            prompts.clear();
            button->click();
            const bool over = QLatin1String(c.form) == QLatin1String("Rep_Ic_OverStock");
            // The over-stock export asks for its file first, and the file dialog is cancelled.
            if (over && button == dialog->cmdExportFile) continue;
            // The whole list is compared, so a second message after the expected one fails the
            // test as well.
            EXPECT_EQ(prompts, QStringList{c.told});
            EXPECT_FALSE(dialog->lastRunDone());
            if (!over) {
                EXPECT_TRUE(dialog->opOutput[0]->isChecked());
            }
        }
    }
    EXPECT_EQ(fileAsked, 1);  // the over-stock export alone
    EXPECT_TRUE(errorTexts.isEmpty()) << errorTexts.join(u'\n').toStdString();
}

TEST_P(InventoryReportsTest, StockOnHandEqualsStockByStoreAndKeepsThePlaces) {
    seedStock();
    open("Rep_Ic_Remain");
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 31));
    // With this box off the report also lists products without movement, which is what brings in
    // P3 and its group with a blank store.
    check("chkMovement", false);
    preview();
    // By store: the product without movement first, in a group without a store.
    EXPECT_EQ(texts("txtStoreID"), (QStringList{"", "S1", "S2"}));
    // The rows run store by store and by product within each, so P1 and P2 appear twice, once for
    // S1 and once for S2.
    EXPECT_EQ(texts("txtProductID"), (QStringList{"P3", "P1", "P2", "P1", "P2"}));
    // 10.125 - 2.0625 - 3.0001 + 0.0004 - 0.0001 and 5 + 3.0001 - 1 + 0.25 + 2 - 0.5
    EXPECT_EQ(texts("txtRemain"), (QStringList{"", "5.06", "1.01", "8.75", "1.01"}));
    // Each sum is rounded once, at the end: 5.0627 + 1.005 = 6.0677 prints 6.07 and 8.7501 + 1.005
    // = 9.7551 prints 9.76. Adding those two printed sums would give 15.83, not the 15.82 expected
    // below.
    EXPECT_EQ(texts("txtSumRemain"), (QStringList{"0.00", "6.07", "9.76"}));
    // The sums add the quantities at their places: 5.0627 + 1.005 + 8.7501 + 1.005.
    EXPECT_EQ(texts("txtGrandRemain"), QStringList{"15.82"});
    // Five rows are printed but the count is 3, so it does not count rows.
    EXPECT_EQ(texts("txtCount_Grand"), QStringList{"3"});
    EXPECT_EQ(texts("labBetCode").value(0), u8("จาก  ณ วันที่ 31/01/2569 //  รหัสคลัง ทั้งหมด  //  รหัสสินค้า ทั้งหมด "));

    // Each balance is the stock-by-store figure of the same date.
    QMap<QString, QStringList> byStore;
    // The balances are collected per store with P1 before P2, which is the order of the report's
    // rows within a store. They are formatted to two places like the printed figures, since the
    // texts are what is compared.
    for (const char* product : {"P1", "P2"})
        for (const storeStock::StoreBalance& b : storeStock::stockByStore(conn, u8(product), QDate(2026, 1, 31)))
            byStore[b.storeId] << formatNumber(b.quantity, QStringLiteral("#,##0.00;(#,##0.00)"));
    // The first printed row is the blank one of P3, which has no balance to match, so it is
    // skipped. What remains is S1 followed by S2.
    EXPECT_EQ(texts("txtRemain").mid(1), byStore.value("S1") + byStore.value("S2"));
    // The texts above show only two places; this checks the exact figure. It relies on S1 being
    // the first balance returned.
    EXPECT_EQ(storeStock::stockByStore(conn, QStringLiteral("P1"), QDate(2026, 1, 31))[0].quantity, dec("5.0627"));

    // By product, moved only, within a store range.
    check("chkMovement", true);
    dialog->choice(QStringLiteral("optShow"), 1)->setChecked(true);
    // The range is open upwards and would take in S3 too, but S3 holds nothing, so only S2 rows
    // come out.
    setRange("txtstoreid", QStringLiteral("S2"), QString());
    preview();
    EXPECT_EQ(texts("txtProductID"), (QStringList{"P1", "P2"}));
    EXPECT_EQ(texts("txtStoreID"), (QStringList{"S2", "S2"}));
    EXPECT_EQ(texts("txtRemain"), (QStringList{"8.75", "1.01"}));
    EXPECT_EQ(texts("txtCount_Grand"), QStringList{"2"});
}

TEST_P(InventoryReportsTest, StockDocumentListingsShowOneKindByDateOrByItsOtherOrder) {
    seedStock();
    // The seed writes no drawer, so one is set here; the second order of the issue listing groups
    // by this code and is expected to print E1.
    exec("UPDATE tb_ic_transdraw SET empid = 'E1' WHERE docno = 'WD1'");
    exec("UPDATE tb_ic_transdraw_sub SET costperunit = 2.5, total = 2.5 WHERE docno = 'WD1'");
    // Nulls are set outright so that the 0.00 expected for the adjustments shows a null total
    // being added as 0 and not making the whole sum null.
    exec("UPDATE tb_ic_adjuststock_sub SET total = NULL");
    // The order is the index of the optShow button: 0 sorts by document date, 1 by the report's
    // other key, such as the drawer or the store. The groups are the printed group headings, one
    // per distinct date or code.
    struct Case {
        const char* form;
        int order;
        const char* title;
        QStringList docnos;
        QStringList groups;
        const char* grandQty;
        const char* grandTotal;
    };
    const QList<Case> cases = {
        {"Rep_Ic_Beginterm",
         0,
         "รายงาน สินค้าคงเหลือยกมา (เรียงตามวันที่เอกสาร)",
         {"BF1", "BF1"},
         {"01/01/2569"},
         "11.13",
         "0.00"},
        {"Rep_Ic_Transdraw", 0, "รายงาน เบิกสินค้า (เรียงตามวันที่เอกสาร)", {"WD1"}, {"08/01/2569"}, "1.00", "2.50"},
        {"Rep_Ic_Transdraw", 1, "รายงาน เบิกสินค้า (เรียงตามรหัสผู้เบิก)", {"WD1"}, {"E1"}, "1.00", "2.50"},
        {"Rep_Ic_Transdraw_Return", 0, "รายงาน คืนสินค้าเบิก (เรียงตามวันที่เอกสาร)", {"WR1"}, {"09/01/2569"}, "0.25", "0.00"},
        {"Rep_Ic_Trans", 1, "รายงาน รับสินค้าสำเร็จรูป (เรียงตามรหัสคลัง)", {"FG1"}, {"S2"}, "2.00", "0.00"},
        {"Rep_Ic_Trans_return", 0, "รายงาน คืนสินค้าสำเร็จรูป (เรียงตามวันที่เอกสาร)", {"FR1"}, {"10/01/2569"}, "0.50", "0.00"},
        // Increases only; a null total adds 0.
        {"Rep_Ic_Adjuststock",
         0,
         "รายงาน ปรับปรุงเพิ่มสินค้า (เรียงตามวันที่เอกสาร)",
         {"AJ1", "AJ3"},
         {"11/01/2569", "01/02/2569"},
         "100.00",
         "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.order));
        open(c.form);
        dialog->choice(QStringLiteral("optShow"), c.order)->setChecked(true);
        preview();
        EXPECT_EQ(texts("Text12"), QStringList{u8(c.title)});
        // There is one number per printed line, so BF1 with its two products appears twice, and
        // the count further down is the number of lines rather than of documents.
        EXPECT_EQ(texts("txtDocno"), c.docnos);
        EXPECT_EQ(texts("txtGroup"), c.groups);
        // The grand quantity is again the exact sum, rounded once: 0.0004 + 100 prints 100.00.
        EXPECT_EQ(texts("txtGrandQTY"), QStringList{QString::fromLatin1(c.grandQty)});
        EXPECT_EQ(texts("txtGrandTotal"), QStringList{QString::fromLatin1(c.grandTotal)});
        EXPECT_EQ(texts("txtCount_Grand"), QStringList{QString::number(c.docnos.size())});
    }
    // The decreases, within a date range.
    open("Rep_Ic_Adjuststock");
    // The second entry of the kind box switches the same report from increases to decreases, and
    // the title has to change with it.
    qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboDoctype")))->setCurrentIndex(1);
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 1));
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(QDate(2026, 1, 31));
    preview();
    EXPECT_EQ(texts("Text12"), QStringList{u8("รายงาน ปรับปรุงลดสินค้า (เรียงตามวันที่เอกสาร)")});
    EXPECT_EQ(texts("txtDocno"), QStringList{"AJ2"});
    EXPECT_EQ(texts("labBetCode").value(0),
              u8("จาก  วันที่เอกสาร 01/01/2569 ถึง 31/01/2569 //  เลขที่เอกสาร ทั้งหมด  //  รหัสสินค้า ทั้งหมด "));
}

TEST_P(InventoryReportsTest, TransferListingNamesBothStoresAndPrintsARepeatOnce) {
    seedStock();
    exec("INSERT INTO tb_ic_transfer (docno, docdate) VALUES ('TR2', ?)", {QDate(2026, 1, 7)});
    // TR2 has the same date as TR1, its first line goes to SX, which is no store on file, and its
    // lines list P2 before P1. Each of these sets up one of the checks below.
    exec(
        "INSERT INTO tb_ic_transfer_sub (docno, productid, unitid, qty, stockout, stockin, rowitem) VALUES "
        "('TR2', 'P2', 'U1', 1, 'S2', 'SX', 1), ('TR2', 'P1', 'U1', 2.5, 'S2', 'S1', 2)");
    open("Rep_Ic_TransferStock");
    preview();
    // A document number is printed on its first line only, and the date is blank for TR2 as well
    // because it repeats that of TR1. The store names below are printed on every line even when
    // they repeat.
    EXPECT_EQ(texts("txtDocno"), (QStringList{"TR1", "TR2", ""}));
    EXPECT_EQ(texts("txtDocdate"), (QStringList{"07/01/2569", "", ""}));
    EXPECT_EQ(texts("txtStockOut"), (QStringList{u8("คลังหลัก"), u8("คลังสาขา"), u8("คลังสาขา")}));
    // A store that is not on file prints its code in place of a name, so SX stays visible.
    EXPECT_EQ(texts("txtStockIN"), (QStringList{u8("คลังสาขา"), "SX", u8("คลังหลัก")}));
    EXPECT_EQ(texts("txtSumQTY"), QStringList{"6.50"});
    EXPECT_EQ(texts("txtCount_Grand"), QStringList{"3"});
    dialog->choice(QStringLiteral("optShow"), 1)->setChecked(true);
    preview();
    EXPECT_EQ(texts("Text12"), QStringList{u8("รายงาน โอนย้ายคลัง (เรียงตามสินค้า)")});
    // By product the two P1 lines come together and the second leaves its code blank. The sums are
    // 3.0001 + 2.5, printed 5.50, and 1.00 for P2.
    EXPECT_EQ(texts("txtProductID"), (QStringList{"P1", "", "P2"}));
    EXPECT_EQ(texts("txtSumQTY"), (QStringList{"5.50", "1.00"}));
}

TEST_P(InventoryReportsTest, AsAtDateMustBeARealDate) {
    seedStock();
    open("Rep_Ic_Remain");
    for (const QString& text : {QString(), QStringLiteral("31/02/2569")}) {
        SCOPED_TRACE(text.toStdString());
        prompts.clear();
        dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(text);
        // The captured report is cleared first, so the check for no balance lines speaks about
        // this run alone.
        shown = ReportDocument();
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone());
        EXPECT_TRUE(shown.opsOf(QStringLiteral("txtRemain")).isEmpty());
        // The size is asserted before the first message is read, as the index would be out of
        // range if none had come.
        ASSERT_EQ(prompts.size(), 1);
        // Only the start is compared, because the rest of the message carries the date as it was
        // typed.
        EXPECT_TRUE(prompts[0].startsWith(u8("วันที่ไม่ถูกต้อง")));
    }
}

TEST_P(InventoryReportsTest, FailedRunShowsNoReportAndLeavesNothingBehind) {
    seedStock();
    // Taking away a table that the stock figures read makes the query itself fail after the
    // dialog's input has been accepted. PostgreSQL refuses to drop a table that other objects
    // depend on, hence the CASCADE there.
    conn.Execute(isPg() ? QStringLiteral("DROP TABLE tb_ic_transfer_sub CASCADE")
                        : QStringLiteral("DROP TABLE tb_ic_transfer_sub"));
    for (const char* form : {"Rep_Ic_Remain", "Rep_Ic_Movement"}) {
        SCOPED_TRACE(form);
        open(form);
        // The movement report refuses to start without its period, so the dates are filled in to
        // let the run get as far as the database.
        if (QString::fromLatin1(form) == QLatin1String("Rep_Ic_Movement")) {
            dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 1));
            dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(QDate(2026, 1, 31));
        }
        errorTexts.clear();
        prompts.clear();
        shown = ReportDocument();
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone());
        EXPECT_EQ(shown.pageCount(), 0);
        // The failure has to be told exactly once, through either of the two message lists. Both
        // lists are written to the test output to show which messages came.
        EXPECT_EQ(errorTexts.size() + prompts.size(), 1)
            << errorTexts.join(u'|').toStdString() << prompts.join(u'|').toStdString();
    }
}

TEST_P(InventoryReportsTest, MovementSummaryBringsForwardAndCarriesOn) {
    seedStock();
    open("Rep_Ic_Movement");
    // The period starts after the opening stock and the sale and on the very day of the purchase
    // PV1, so PV1 tests that the first day belongs to the period.
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 6));
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(QDate(2026, 1, 31));
    check("chkMovement", false);
    preview();
    EXPECT_EQ(texts("txtProductID"), (QStringList{"P1", "P2", "P3"}));
    // P1: brought forward 10.125 - 2.0625; in 5 + 3.0001 + 0.25 + 2 + 0.0004; out 3.0001 + 1 + 0.5 + 0.0001.
    // P2: the undated purchase counts as brought forward. P3: nothing, blanks but its balance.
    EXPECT_EQ(texts("txtBfTerm"), (QStringList{"8.06", "2.01", ""}));
    // The transfer counts in both columns although no stock left the company: 10.2505 in and
    // 4.5002 out. Both print to two places, and the net amount is 8.0625 + 10.2505 - 4.5002 =
    // 13.8128.
    EXPECT_EQ(texts("txtIN"), (QStringList{"10.25", "", ""}));
    EXPECT_EQ(texts("txtOUT"), (QStringList{"4.50", "", ""}));
    EXPECT_EQ(texts("txtNetAmount"), (QStringList{"13.81", "2.01", "0.00"}));
    // The exact sum is 8.0625 + 2.01 = 10.0725. The net total matches the grand total of the
    // stock-on-hand report for the same last day.
    EXPECT_EQ(texts("txtGrandBfTerm"), QStringList{"10.07"});
    EXPECT_EQ(texts("txtGrandNetAmount"), QStringList{"15.82"});
    EXPECT_EQ(texts("txtCount_Grand"), QStringList{"3"});
    EXPECT_EQ(texts("Text12"), QStringList{u8("รายงาน สรุปการเคลื่อนไหวสินค้า")});

    check("chkMovement", true);
    preview();
    // P2 stays although nothing moved within the period, since its brought-forward balance is
    // enough for this report. The product ledger is stricter and leaves P2 out.
    EXPECT_EQ(texts("txtProductID"), (QStringList{"P1", "P2"}));
    EXPECT_EQ(texts("Text12"), QStringList{u8("รายงาน สรุปการเคลื่อนไหวสินค้า (เฉพาะที่มีการเคลื่อนไหว)")});

    // Both ends of the period are needed.
    prompts.clear();
    // Only the start is cleared and the end date is kept, so the message must name the start.
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(QString());
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    EXPECT_EQ(prompts, QStringList{u8("โปรดระบุ วันที่เริ่มต้น..")});
}

TEST_P(InventoryReportsTest, ProductLedgerRunsTheBalanceFromWhatIsBroughtForward) {
    seedStock();
    open("Rep_Ic_ProductRaw");
    // The dates are those of the movement summary, so the two reports must agree on what is
    // brought forward, on the totals in and out and on the closing balance.
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 6));
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(QDate(2026, 1, 31));
    preview();
    // Only P1 moved within the dates; within a day the kinds keep the costing's order.
    EXPECT_EQ(texts("txtProductID"), QStringList{"P1"});
    EXPECT_EQ(texts("txtBF_Bl"), QStringList{"8.06"});
    // TR1 appears twice, first for leaving S1 and then for entering S2. On 9 January the receipt
    // FG1 comes before the return WR1, although the seed writes WR1 first.
    EXPECT_EQ(texts("txtDocno"), (QStringList{"PV1", "TR1", "TR1", "WD1", "FG1", "WR1", "FR1", "AJ1", "AJ2"}));
    // The balance runs at full places and is rounded for print only: 8.0625 + 5 = 13.0625, then
    // 10.0624, 13.0625, 12.0625, 14.0625, 14.3125 and 13.8125. The two small adjustments make it
    // 13.8129 and 13.8128, which both still print 13.81.
    EXPECT_EQ(texts("txtBl"),
              (QStringList{"13.06", "10.06", "13.06", "12.06", "14.06", "14.31", "13.81", "13.81", "13.81"}));
    EXPECT_EQ(texts("txtSumIN"), QStringList{"10.25"});
    EXPECT_EQ(texts("txtSumOUT"), QStringList{"4.50"});
    // The closing balance is the stock on hand of the last day, at its places.
    EXPECT_EQ(texts("txtSumBal"), QStringList{"13.81"});
    // The ledger covers the product over all its stores, so the balances of S1 and S2 are added:
    // 5.0627 + 8.7501 = 13.8128.
    EXPECT_EQ(storeStock::stockByStore(conn, QStringLiteral("P1"), QDate(2026, 1, 31))[0].quantity +
                  storeStock::stockByStore(conn, QStringLiteral("P1"), QDate(2026, 1, 31))[1].quantity,
              dec("13.8128"));

    // The first preview did not touch this box and listed only the moved product, so the dialog
    // opens with it on. Turned off, P2 appears with its brought-forward stock and P3 with 0.00.
    check("chkMovementOnly", false);
    preview();
    EXPECT_EQ(texts("txtProductID"), (QStringList{"P1", "P2", "P3"}));
    EXPECT_EQ(texts("txtBF_Bl"), (QStringList{"8.06", "2.01", "0.00"}));
    EXPECT_EQ(texts("txtCount_Grand"), QStringList{"3"});
}

TEST_P(InventoryReportsTest, RangeBoxLooksItsNameUpWhenLeft) {
    exec("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'คลังหลัก')");
    open("Rep_Ic_Store");
    Inkfield* box = dialog->codeBox(QStringLiteral("txtstoreid"), 0);
    QLabel* name = dialog->nameLabel(QStringLiteral("txtstoreid"), 0);
    // The dialog is shown before the box gets the focus, since a hidden widget does not take it.
    dialog->show();
    box->Text1()->setFocus();
    QTest::keyClicks(box->Text1(), QStringLiteral("S1"));
    EXPECT_EQ(name->text(), QString());  // not per keystroke
    // Qt sends this signal when the box is left or Enter is pressed. The test sends it by hand,
    // which leaves out any dependence on window activation.
    emit box->Text1()->editingFinished();
    EXPECT_EQ(name->text(), u8("คลังหลัก"));
    // A code written by the program (the search's answer) shows its name at once.
    box->setText(QStringLiteral("S9"));
    // An unknown code has to clear the label; otherwise the name of S1 would stand beside S9.
    EXPECT_EQ(name->text(), QString());
    box->setText(QStringLiteral("S1"));
    EXPECT_EQ(name->text(), u8("คลังหลัก"));
}

TEST_P(InventoryReportsTest, StockOnHandExportsReadBack) {
    ScopedAnswers answering;
    seedStock();
    open("Rep_Ic_Remain");
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 31));
    const QString base = QDir(tempPath()).filePath(QStringLiteral("remain"));
    for (int kind : {0, 1, 2, 3}) {
        // The answer is set again in every pass because the handler holds the loop's kind by
        // reference. The file type is numbered from 1, hence kind + 1. The name is given with the
        // ending .x, and the files read below carry the ending of the chosen type instead.
        answering.saveFile([&](const SaveFileRequest&) {
            return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
        });
        dialog->cmdExportFile->click();
        ASSERT_TRUE(dialog->lastRunDone()) << kind;
    }
    // The last argument sends the text to standard output, and -layout keeps the columns in place.
    // Runs of blanks then depend on the layout, so both sides are simplified before they are
    // compared.
    const QString pdf = toolOutput(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-layout"), base + QStringLiteral(".PDF"), QStringLiteral("-")});
    for (const QString& want :
         {u8("รายงาน สินค้าคงเหลือ (เรียงตามคลังสินค้า)"), u8("คลังสาขา"), QStringLiteral("8.75"), QStringLiteral("15.82")})
        EXPECT_TRUE(pdf.simplified().contains(want.simplified())) << want.toStdString() << "\n" << pdf.toStdString();
    const QString xlsx = xlsxXml(base + QStringLiteral(".XLSX"));
    EXPECT_TRUE(xlsx.contains(u8("สินค้าหนึ่ง")));
    EXPECT_TRUE(xlsx.contains(QStringLiteral("8.75"))) << xlsx.toStdString();
    // These two formats are searched as raw bytes, which is enough for a plain figure such as
    // 8.75.
    for (const char* ext : {".TXT", ".RTF"}) {
        QFile f(base + QString::fromLatin1(ext));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ext;
        EXPECT_TRUE(f.readAll().contains("8.75")) << ext;
    }
}

TEST_P(InventoryReportsTest, EveryInventoryMenuItemOpensItsDialogAndPreviews) {
    seedStock();
    // The limits put P1 above its maximum of 2 and P2 below its minimum of 5, giving the
    // over-stock and the under-stock report a product each.
    exec("INSERT INTO tb_ic_product_detail (productid, pur_min_qty, pur_max_qty) VALUES ('P1', 1, 2), ('P2', 5, 9)");
    for (const char* form : {"Rep_Ic_ProductGroup", "Rep_Ic_Product", "Rep_Ic_PriceSale", "Rep_Ic_Store", "Rep_Ic_Unit",
                             "Rep_Ic_Beginterm", "Rep_Ic_Transdraw", "Rep_Ic_Transdraw_Return", "Rep_Ic_Trans",
                             "Rep_Ic_Trans_return", "Rep_Ic_Adjuststock", "Rep_Ic_ProductRaw", "Rep_Ic_Movement",
                             "Rep_Ic_Remain", "Rep_Ic_OverStock", "Rep_Ic_DownStock", "Rep_Ic_TransferStock"}) {
        SCOPED_TRACE(form);
        open(form);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->objectName(), QString::fromLatin1(form));
        // Only a report over a period has a second date box, so its presence decides whether the
        // period is filled in. The period runs to the end of the year to take in AJ3 of 1 February
        // as well.
        if (DateBox* to = dialog->dateBox(QStringLiteral("txtDate"), 1)) {
            dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 1));
            to->setDate(QDate(2026, 12, 31));
        }
        preview();
        EXPECT_GE(shown.pageCount(), 1);
        EXPECT_EQ(texts("txtLtdName").value(0), u8("บริษัท ทดสอบ จำกัด"));
    }
}

// Parameterised tests run only for a suite that is instantiated. The suite derived from this one
// further down therefore needs its own line and does not repeat the tests above.
INSTANTIATE_DB_TEST(InventoryReportsTest);

// Two count sheets of one date and two count results, saved through the count store; the
// difference is the stored one, a null counted quantity prints 0.
class CountReportsTest : public InventoryReportsTest {
protected:
    // Figures are kept as text to be parsed exactly. A sheet uses the first three members only and
    // leaves the others empty; a result fills them all, with an empty remark allowed.
    struct CountLine {
        const char* product;
        const char* store;
        const char* book;
        const char* counted;
        const char* difference;
        const char* remark;
    };
    // Saving through the store rather than by plain INSERT means the reports read rows in the form
    // the program writes them. The line layout depends on the kind, so the blank line is made from
    // that kind's descriptor.
    void saveCount(CountKind kind, const char* docno, const QDate& date, const QList<CountLine>& lines) {
        CountDocument d;
        d.kind = kind;
        d.docno = QString::fromLatin1(docno);
        d.docdate = date;
        if (kind == CountKind::Result) d.empcount = QStringLiteral("E1");
        for (const CountLine& l : lines) {
            DocumentLine line = blankLine(CountDocument::lineDescriptor(kind));
            line.setText(countline::ProductCode, QLatin1String(l.product));
            line.setText(countline::Name,
                         QLatin1String(l.product) == QLatin1String("P1") ? u8("สินค้าหนึ่ง") : u8("สินค้าสอง"));
            line.setText(countline::Store, QLatin1String(l.store));
            line.setText(countline::Unit, QStringLiteral("U1"));
            line.setAmount(countline::Book, dec(l.book));
            // A sheet has nothing counted yet, and its empty texts must not reach dec, which needs
            // a number.
            if (kind == CountKind::Result) {
                line.setAmount(countline::Counted, dec(l.counted));
                line.setAmount(countline::Difference, dec(l.difference));
                line.setText(countline::Remark, u8(l.remark));
            }
            d.lines << line;
        }
        // The transaction is committed before the function returns, so a document that was saved
        // is complete when a report is opened.
        Transaction tx(conn);
        CountDocumentStore(conn).save(d, QString());
        tx.commit();
    }
    void seedCounts() {
        exec("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')");
        exec("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'คลังหลัก')");
        exec("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S2', 'คลังสาขา')");
        exec("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES ('P1', 'สินค้าหนึ่ง', 'U1')");
        exec("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES ('P2', 'สินค้าสอง', 'U1')");
        // SetUp does not empty this table, so an E1 that is already there is removed first to
        // avoid a duplicate and to get the expected name.
        exec("DELETE FROM tb_sys_employee WHERE empid = 'E1'");
        exec("INSERT INTO tb_sys_employee (empid, empname) VALUES ('E1', 'สมชาย นับของ')");
        // The count store asks its rules: the dates in open periods, the counter on file.
        openPeriods(conn, monthlyPeriods(QDate(2026, 1, 1)));
        exec("DELETE FROM tb_sys_person WHERE id = 'E1'");
        exec("INSERT INTO tb_sys_person (id, name) VALUES ('E1', 'สมชาย นับของ')");
        // CS1 and CS2 share one date, so a sheet report that grouped by date alone would put them
        // together on one page.
        saveCount(CountKind::Sheet, "CS1", QDate(2026, 1, 15),
                  {{"P1", "S1", "10.25", "", "", ""}, {"P2", "S2", "1.5", "", "", ""}});
        saveCount(CountKind::Sheet, "CS2", QDate(2026, 1, 15), {{"P1", "S2", "3", "", "", ""}});
        // The difference is book less counted: 10.25 - 9.5 = 0.75 for a shortage and 3 - 4 = -1
        // for a surplus. It is passed in and stored, not worked out when the report runs.
        saveCount(CountKind::Result, "CR1", QDate(2026, 1, 20),
                  {{"P1", "S1", "10.25", "9.5", "0.75", "ขาด"}, {"P2", "S2", "1.5", "1.5", "0", ""}});
        saveCount(CountKind::Result, "CR2", QDate(2026, 1, 21), {{"P1", "S2", "3", "4", "-1", "เกิน"}});
        // The nulls are put in afterwards by SQL because saveCount writes a number in both
        // columns. With a null count and a book of 1.5, a recalculated difference would print
        // 1.50, so the 0.00 expected later shows that the stored value is used.
        exec("UPDATE tb_ic_countstock_sub SET countst = NULL, diffst = NULL WHERE docno = 'CR1' AND rowitem = 2");
    }
};

TEST_P(CountReportsTest, CountSheetsPrintEachSheetOnItsOwnPageWithDotsToCountInto) {
    seedCounts();
    open("Rep_Ic_Countstock_doc");
    EXPECT_EQ(dialog->windowTitle(), u8("รายงาน - เอกสารตรวจนับสินค้า"));
    // The text of an empty date box may still hold its mask, so underscores and slashes are taken
    // out before it is judged blank. This sheet report opens without a preset date.
    EXPECT_TRUE(dialog->dateBox(QStringLiteral("txtDate"), 0)->text().remove(u'_').remove(u'/').trimmed().isEmpty());
    preview();
    EXPECT_EQ(texts("Text12").value(0), u8("เอกสารตรวจนับสินค้า"));
    // Two sheets of one date keep their own headings and pages.
    EXPECT_EQ(texts("txtDocNo"), (QStringList{"CS1", "CS2"}));
    EXPECT_EQ(texts("txtDocDate"), (QStringList{"15/01/2569", "15/01/2569"}));
    EXPECT_EQ(shown.pageCount(), 2);
    // Three lines over two sheets: two from CS1 and one from CS2. The store codes and dotted
    // fields below follow the same order.
    EXPECT_EQ(texts("txtQTY"), (QStringList{"10.25", "1.50", "3.00"}));
    EXPECT_EQ(texts("txtStoreID"), (QStringList{"S1", "S2", "S2"}));
    EXPECT_EQ(texts("txtCountst"), QStringList(3, QStringLiteral("....................")));
    EXPECT_EQ(texts("txtCount_Sub"), (QStringList{"2", "1"}));
    EXPECT_EQ(texts("lblCounter").size(), 2);  // the signature lines end every page
    // A number range keeps one sheet.
    setRange("txtDocno", QStringLiteral("CS2"), QStringLiteral("CS2"));
    preview();
    EXPECT_EQ(texts("txtDocNo"), QStringList{"CS2"});
    EXPECT_EQ(shown.pageCount(), 1);
}

TEST_P(CountReportsTest, CountResultsShowTheStoredFiguresByDateOrUnderTheirStores) {
    ScopedAnswers answering;
    seedCounts();
    open("Rep_Ic_Countstock");
    EXPECT_EQ(dialog->windowTitle(), u8("รายงาน - ตรวจนับสินค้า"));
    preview();
    EXPECT_EQ(texts("Text12").value(0), u8("รายงาน การตรวจนับสินค้า (เรียงตามวันที่เอกสาร)"));
    EXPECT_EQ(texts("txtDocNo"), (QStringList{"CR1", "CR2"}));
    EXPECT_EQ(texts("txtEmpName"), (QStringList{u8("สมชาย นับของ"), u8("สมชาย นับของ")}));
    EXPECT_EQ(texts("txtQTY"), (QStringList{"10.25", "1.50", "3.00"}));
    // The second value is the line whose count was set to null; its book quantity of 1.50 above is
    // untouched.
    EXPECT_EQ(texts("txtCountst"), (QStringList{"9.50", "0.00", "4.00"}));  // null as 0
    // A surplus prints with a minus sign here, unlike the parentheses the stock reports use for
    // negative figures.
    EXPECT_EQ(texts("txtDiffSt"), (QStringList{"0.75", "0.00", "-1.00"}));
    EXPECT_EQ(texts("txtDescription"), (QStringList{u8("ขาด"), QString(), u8("เกิน")}));
    EXPECT_EQ(texts("txtSumRec"), QStringList{"3"});

    dialog->choice(QStringLiteral("optShow"), 1)->setChecked(true);
    // Keeping P1 only leaves one line in each store, S1 from CR1 and S2 from CR2. P2's line in S2
    // drops out, so both group counts are 1.
    setRange("txtProductID", QStringLiteral("P1"), QStringLiteral("P1"));
    preview();
    EXPECT_EQ(texts("Text12").value(0), u8("รายงาน การตรวจนับสินค้า (เรียงตามคลังสินค้า)"));
    EXPECT_EQ(texts("txtStoreName"), (QStringList{u8("คลังหลัก"), u8("คลังสาขา")}));
    EXPECT_EQ(texts("txtDocNo"), (QStringList{"CR1", "CR2"}));
    EXPECT_EQ(texts("txtDiffSt"), (QStringList{"0.75", "-1.00"}));
    EXPECT_EQ(texts("txtCount_Sub"), (QStringList{"1", "1"}));

    // The same figures read back from the PDF export.
    const QString base = QDir(tempPath()).filePath(QStringLiteral("counts"));
    for (int kind : {0, 1, 2, 3}) {
        answering.saveFile([&](const SaveFileRequest&) {
            return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
        });
        // The dialog still has the store order and the P1 range, and the export has to follow
        // them; the title looked for in the PDF is the one for the store order.
        dialog->cmdExportFile->click();
        ASSERT_TRUE(dialog->lastRunDone()) << kind;
    }
    const QString pdf = toolOutput(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-layout"), base + QStringLiteral(".PDF"), QStringLiteral("-")});
    for (const QString& want :
         {u8("รายงาน การตรวจนับสินค้า (เรียงตามคลังสินค้า)"), u8("คลังสาขา"), QStringLiteral("CR2"), QStringLiteral("10.25"),
          QStringLiteral("9.50"), QStringLiteral("0.75"), QStringLiteral("-1.00")})
        EXPECT_TRUE(pdf.simplified().contains(want.simplified())) << want.toStdString() << "\n" << pdf.toStdString();
}

TEST_P(CountReportsTest, CountMenuItemsOpenTheirDialogs) {
    seedCounts();
    // Captions are matched in full, number and spacing included, so a renumbered menu entry has to
    // be changed here too.
    const QMap<QString, QString> want = {
        {u8("4.10.6  รายงาน - เอกสารตรวจนับสินค้า"), QStringLiteral("Rep_Ic_Countstock_doc")},
        {u8("4.10.7  รายงาน - การตรวจนับสินค้า"), QStringLiteral("Rep_Ic_Countstock")}};
    int found = 0;
    for (const MenuItem& item : allMenuItems()) {
        // Other items are passed over without a word, so a missing entry would go unnoticed in the
        // loop. The count after it catches that, and also a caption that appears twice.
        if (!want.contains(item.caption)) continue;
        SCOPED_TRACE(item.caption.toStdString());
        ++found;
        EXPECT_EQ(item.window, want.value(item.caption));
        // The form is opened by the name held in the menu item, not by the expected one, so the
        // menu's own link is what gets tested.
        open(item.window.toLatin1().constData());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->objectName(), item.window);
        preview();
        EXPECT_GE(shown.pageCount(), 1);
    }
    EXPECT_EQ(found, 2);
}

INSTANTIATE_DB_TEST(CountReportsTest);
