// The cost reports from their dialogs through the layouts, on both engines: the costing
// run writes the stock cards of a small company, and every figure the reports print is
// the card's.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/UserSettings.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "costing/StockCosting.h"
#include "db/DbValue.h"
#include "db/clsDatabase.h"
#include "reportengine/ReportDialog.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportViewer.h"
#include "reports/ReportWindows.h"
#include "session/MenuRegistry.h"
#include "support/ModalAnswers.h"
#include "support/ReportDialogFixture.h"
#include "widgets/DateBox.h"
#include "widgets/modCommonDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

using namespace rpt;

namespace {
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }
const QString kTwo = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kFour = QStringLiteral("#,##0.0000;(#,##0.0000)");
QString figureText(const QVariant& v, const QString& format) {
    return formatNumber(*Decimal::parse(decimal5FromDb(v).toString()), format);
}
}  // namespace

class CostReportsTest : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        gi_yearlang = kLangThai;
        for (const char* t : {"tb_ic_unit", "tb_ic_product"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        seed();
        Transaction tx(conn);
        costing::costStock(conn, {});
        tx.commit();
    }

    void exec(const char* sql, const QVariantList& params = {}) { conn.Execute(QString::fromUtf8(sql), params); }
    void line(const char* kind, const char* docno, const QDate& date, const char* effect, const char* product,
              const char* qty, const char* cost, int row) {
        if (row == 1)
            exec("INSERT INTO tb_ic_warehouse (docno, docdate, effactstock, doctype) VALUES (?, ?, ?, ?)",
                 {u8(docno), date, u8(effect), u8(kind)});
        exec(
            "INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, unitid, amount, costperunit, "
            "rowitem) VALUES (?, ?, ?, 'S1', 'U1', ?, ?, ?)",
            {u8(docno), u8(kind), u8(product), QVariant::fromValue(dec(qty)), QVariant::fromValue(dec(cost)), row});
    }
    // P1 costed first in, first out, P2 by moving average: two receipts, then a sale of
    // P1 that draws on both layers and a sale of P2 to a customer; P3 was never moved.
    void seed() {
        exec("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')");
        exec(
            "INSERT INTO tb_ic_product (productid, productname, default_unit, caltype) VALUES ('P1', 'สินค้าหนึ่ง', "
            "'U1', 0), ('P2', 'สินค้าสอง', 'U1', 1), ('P3', 'ไม่เคลื่อนไหว', 'U1', 1)");
        line("PC", "PC1", QDate(2026, 1, 1), "+", "P1", "10", "5", 1);
        line("PC", "PC1", QDate(2026, 1, 1), "+", "P2", "10", "5", 2);
        line("PC", "PC2", QDate(2026, 1, 2), "+", "P1", "10", "7", 1);
        line("PC", "PC2", QDate(2026, 1, 2), "+", "P2", "10.00005", "7", 2);
        line("SC", "SC1", QDate(2026, 1, 3), "-", "P1", "15", "9", 1);
        line("SC", "SC1", QDate(2026, 1, 3), "-", "P2", "5", "9", 2);
        line("SC", "SC2", QDate(2026, 1, 4), "-", "P2", "1", "0", 1);
        exec("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('X1', 'คุณ')");
        exec("INSERT INTO tb_ar_person (id, prefixid, name) VALUES ('C1', 'X1', 'ลูกค้าหนึ่ง')");
        exec("INSERT INTO tb_sal_salecash (docno, docdate, personid) VALUES ('SC1', ?, 'C1')", {QDate(2026, 1, 3)});
    }

    // One column of a card, formatted as the report shows it, in the card's row order.
    QStringList card(const char* table, const char* column, const QString& format, bool blankZero = false) {
        QStringList out;
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT %1 FROM %2 ORDER BY PROID, ITEMNO%3")
                           .arg(QLatin1String(column), QLatin1String(table),
                                QLatin1String(table) == QLatin1String("tb_ic_stockcard") ? QStringLiteral(", ROWITEM")
                                                                                         : QString()));
        while (q.next())
            out << (blankZero && decimal5FromDb(q.value(0)).isZero() ? QString() : figureText(q.value(0), format));
        return out;
    }
};

TEST_P(CostReportsTest, FifoCostPrintsTheCardRowByRow) {
    open("Rep_Ic_Cost");
    preview();
    EXPECT_EQ(texts("Text12"), QStringList{u8("รายงาน ต้นทุนสินค้า(FIFO)")});
    EXPECT_EQ(texts("txtproductname"), QStringList{u8("[P1]  สินค้าหนึ่ง")});
    // The second receipt leaves two layers and the sale draws on both: a row for each,
    // the second without its date and number.
    EXPECT_EQ(texts("txtDocNo"), (QStringList{"PC1", "PC2", "", "SC1", ""}));
    EXPECT_EQ(texts("txtDocDate"), (QStringList{"01/01/2569", "02/01/2569", "", "03/01/2569", ""}));
    struct Case {
        const char* item;
        const char* column;
        bool blankZero;
    };
    for (const Case& c : {Case{"txtin_qty", "IN_QTY", true}, Case{"txtin_amount", "IN_AMOUNT", true},
                          Case{"txtout_qty", "OUT_QTY", true}, Case{"txtout_cost", "OUT_COST", true},
                          Case{"txtout_amount", "OUT_AMOUNT", true}, Case{"txtbal_qty", "BAL_QTY", false},
                          Case{"txtbal_cost", "BAL_COST", false}, Case{"txtbal_amount", "BAL_AMOUNT", false}}) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(texts(c.item), card("tb_ic_stockcard", c.column, kTwo, c.blankZero));
    }
    EXPECT_EQ(texts("txtout_amount"), (QStringList{"", "", "", "50.00", "35.00"}));
    EXPECT_EQ(texts("txtbal_amount").value(4), QStringLiteral("35.00"));
    EXPECT_TRUE(texts("txtSumin_qty").isEmpty());

    // A date range starting after the receipts keeps the card's running balance.
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 3));
    preview();
    EXPECT_EQ(texts("txtDocNo"), (QStringList{"SC1", ""}));
    EXPECT_EQ(texts("txtbal_qty"), (QStringList{"0.00", "5.00"}));
    EXPECT_EQ(texts("labBetCode").value(0), u8("จาก  วันที่เอกสาร ตั้งแต่วันที่ 03/01/2569 //  รหัสสินค้า ทั้งหมด "));
}

TEST_P(CostReportsTest, AverageCostShowsTheReceivingLinesAndTheProductTotals) {
    open("Rep_Ic_CostAVG");
    preview();
    EXPECT_EQ(texts("Text12"), QStringList{u8("รายงาน ต้นทุนสินค้า (Average)")});
    EXPECT_EQ(texts("txtproductname"), QStringList{u8("[P2]  สินค้าสอง")});
    EXPECT_EQ(texts("txtDocNo"), (QStringList{"PC1", "PC2", "SC1", "SC2"}));
    // The receipts show their own lines: quantity, unit cost and their product.
    EXPECT_EQ(texts("txtin_qty"), (QStringList{"10.00", "10.00", "", ""}));
    EXPECT_EQ(texts("txtin_cost"), (QStringList{"5.0000", "7.0000", "", ""}));
    EXPECT_EQ(texts("txtin_amount"), (QStringList{"50.0000", "70.0007", "", ""}));
    for (const char* column : {"OUT_QTY", "OUT_COST", "OUT_AMOUNT", "BAL_QTY", "BAL_COST", "BAL_AMOUNT"}) {
        SCOPED_TRACE(column);
        const QString item = QStringLiteral("txt") + QString::fromLatin1(column).toLower();
        const bool balance = QByteArray(column).startsWith("BAL");
        EXPECT_EQ(texts(item.toLatin1().constData()),
                  card("tb_ic_stockcardavg", column, QByteArray(column).endsWith("QTY") ? kTwo : kFour, !balance));
    }
    // Totals of the printed rows: 20.0001 in (quantities are held at four places) for
    // 120.0007; 6 out at the average cost.
    const QStringList outAmount = card("tb_ic_stockcardavg", "OUT_AMOUNT", kFour);
    EXPECT_EQ(texts("txtSumin_qty"), QStringList{"20.00"});
    EXPECT_EQ(texts("txtSumin_amount"), QStringList{"120.0007"});
    EXPECT_EQ(texts("txtSumin_cost"), QStringList{"6.0000"});
    EXPECT_EQ(texts("txtSumout_qty"), QStringList{"6.00"});
    EXPECT_EQ(texts("txtSumbal_qty"), QStringList{"14.00"});
    // The balance total is the net of the rows; the last row holds the card's balance.
    EXPECT_EQ(texts("txtbal_qty").last(), QStringLiteral("14.00"));
    EXPECT_EQ(texts("txtSumbal_cost"), QStringList{"6.0000"});
}

TEST_P(CostReportsTest, AverageStockOnHandIsTheCardsLastRowAsAtTheDate) {
    open("Rep_Ic_Remain_Average");
    struct Case {
        QDate asAt;
        const char* qty;
    };
    for (const Case& c :
         {Case{QDate(2026, 1, 2), "20.00"}, Case{QDate(2026, 1, 3), "15.00"}, Case{QDate(2026, 12, 31), "14.00"}}) {
        SCOPED_TRACE(c.qty);
        dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(c.asAt);
        preview();
        EXPECT_EQ(texts("txtProductID"), QStringList{"P2"});
        EXPECT_EQ(texts("txtRemain"), QStringList{u8(c.qty)});
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT BAL_COST, BAL_AMOUNT FROM tb_ic_stockcardavg WHERE PROID = 'P2' AND DOCDATE <= ? "
                           "ORDER BY ITEMNO DESC"),
            {c.asAt});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(texts("txtCost"), QStringList{figureText(q.value(0), kFour)});
        EXPECT_EQ(texts("txtTotal"), QStringList{figureText(q.value(1), kFour)});
        EXPECT_EQ(texts("txtGrandTotal"), texts("txtTotal"));
    }
    // Before the first movement nothing is on hand: no report.
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2025, 12, 31));
    prompts.clear();
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    EXPECT_EQ(prompts, QStringList{u8("ไม่พบข้อมูลตามที่ระบุ..")});
    // No as-at date, or an impossible one, is refused: it would cover every movement.
    for (const QString& text : {QString(), QStringLiteral("31/02/2569")}) {
        SCOPED_TRACE(text.toStdString());
        prompts.clear();
        dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(text);
        shown = ReportDocument();
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone());
        EXPECT_TRUE(shown.opsOf(QStringLiteral("txtRemain")).isEmpty());
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].startsWith(u8("วันที่ไม่ถูกต้อง")));
    }
}

TEST_P(CostReportsTest, StockOnHandWithCostListsTheOpenFifoLayersAsAtTheDate) {
    open("Rep_Ic_Remain");
    QCheckBox* cost = qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkShow")));
    ASSERT_TRUE(cost);
    cost->setChecked(true);
    EXPECT_FALSE(dialog->choice(QStringLiteral("optShow"), 0)->isEnabled());
    struct Case {
        QDate asAt;
        QStringList qty, cost, amount;
        const char* sumQty;
        const char* sumAmount;
    };
    const QList<Case> cases = {
        {QDate(2026, 1, 1), {"10.00"}, {"5.00"}, {"50.00"}, "10.00", "50.00"},
        {QDate(2026, 1, 2), {"10.00", "10.00"}, {"5.00", "7.00"}, {"50.00", "70.00"}, "20.00", "120.00"},
        {QDate(2026, 1, 31), {"5.00"}, {"7.00"}, {"35.00"}, "5.00", "35.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sumAmount);
        dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(c.asAt);
        preview();
        EXPECT_EQ(texts("Text12"), QStringList{u8("รายงาน สินค้าคงเหลือ")});
        // Only P1 is costed first in, first out; its code shows on its first layer only.
        QStringList codes(c.qty.size());
        codes[0] = QStringLiteral("P1");
        EXPECT_EQ(texts("txtProductID"), codes);
        EXPECT_EQ(texts("txtQty"), c.qty);
        EXPECT_EQ(texts("txtCost"), c.cost);
        EXPECT_EQ(texts("txtAmount"), c.amount);
        EXPECT_EQ(texts("txtSumQty"), QStringList{u8(c.sumQty)});
        EXPECT_EQ(texts("txtGrandAmount"), QStringList{u8(c.sumAmount)});
        EXPECT_EQ(texts("txtCount_Grand"), QStringList{"1"});
    }
    // The last layer is the card's closing balance.
    EXPECT_EQ(texts("txtAmount").last(), card("tb_ic_stockcard", "BAL_AMOUNT", kTwo).last());
    // A store range without movement of the product lists nothing.
    dialog->codeBox(QStringLiteral("txtstoreid"), 0)->setText(QStringLiteral("S2"));
    prompts.clear();
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    cost->setChecked(false);
    EXPECT_TRUE(dialog->choice(QStringLiteral("optShow"), 0)->isEnabled());
}

TEST_P(CostReportsTest, AFreeReceiptStartsTheOpenLayersAsAnyMovementDoes) {
    // Its rows carry no amount: were only priced rows movements, the layer before it
    // would be listed twice.
    line("PC", "PC3", QDate(2026, 1, 4), "+", "P1", "3", "0", 1);
    {
        Transaction tx(conn);
        costing::costStock(conn, {});
        tx.commit();
    }
    open("Rep_Ic_Remain");
    qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkShow")))->setChecked(true);
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 31));
    preview();
    EXPECT_EQ(texts("txtQty"), (QStringList{"5.00", "3.00"}));
    EXPECT_EQ(texts("txtCost"), (QStringList{"7.00", "0.00"}));
    EXPECT_EQ(texts("txtSumQty"), QStringList{"8.00"});
    EXPECT_EQ(texts("txtGrandAmount"), QStringList{"35.00"});
}

TEST_P(CostReportsTest, GrossProfitIsTheSalePriceLessTheAverageCostPerIssue) {
    open("Rep_Ic_Analyst_Profit_Average");
    preview();
    EXPECT_EQ(texts("Text12"), QStringList{u8("รายงาน กำไรขั้นต้นจากการขายสินค้า")});
    EXPECT_EQ(texts("txtdocno"), (QStringList{"SC1", "SC2"}));
    EXPECT_EQ(texts("txtpersonname"), (QStringList{u8("คุณ ลูกค้าหนึ่ง"), ""}));
    EXPECT_EQ(texts("txtdocdate"), (QStringList{"03/01/2569", "04/01/2569"}));
    QStringList costs;
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT OUT_COST FROM tb_ic_stockcardavg WHERE OUT_QTY <> 0 ORDER BY DOCNO, PROID"));
    while (q.next()) costs << figureText(q.value(0), kFour);
    EXPECT_EQ(texts("txtCost"), costs);
    EXPECT_EQ(texts("txtPrice"), (QStringList{"9.00", "0.00"}));
    // 9 less 6.00001 is 2.99999, a third of the sale price; a free issue has no percentage.
    EXPECT_EQ(texts("txtProfit").value(0), QStringLiteral("3.0000"));
    EXPECT_EQ(texts("txtPercent"), (QStringList{"33.33", "0.00"}));
    EXPECT_EQ(texts("txtCount_Grand"), QStringList{"2"});
    EXPECT_EQ(texts("txtGrandQty"), QStringList{"6.00"});

    // A customer range keeps only the sales to those customers.
    dialog->codeBox(QStringLiteral("txtPersonid"), 0)->setText(QStringLiteral("C1"));
    preview();
    EXPECT_EQ(texts("txtdocno"), QStringList{"SC1"});
    EXPECT_EQ(texts("txtSumQty"), QStringList{"5.00"});
}

// A sales return of goods SC1 sold at 9 is on hand at the cost they left at: the
// first-in-first-out layer at SC1's cost, the average card at its running average, and the
// sale after it profits by that average, not by the return's price.
TEST_P(CostReportsTest, ASalesReturnIsOnHandAtTheCostItsGoodsLeftAt) {
    exec("UPDATE tb_sal_salecash SET taxno = 'T1' WHERE docno = 'SC1'");
    exec("INSERT INTO tb_sal_salereturn (docno, docdate, personid, taxno_ref) VALUES ('SR1', ?, 'C1', 'T1')",
         {QDate(2026, 1, 5)});
    line("SR", "SR1", QDate(2026, 1, 5), "+", "P1", "5", "9", 1);
    line("SR", "SR1", QDate(2026, 1, 5), "+", "P2", "2", "9", 2);
    line("SC", "SC3", QDate(2026, 1, 6), "-", "P2", "1", "9", 1);
    {
        Transaction tx(conn);
        costing::costStock(conn, {});
        tx.commit();
    }
    // SC1 took 10 at 5 and 5 at 7: its five come back at 85 / 15.
    open("Rep_Ic_Remain");
    qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkShow")))->setChecked(true);
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 31));
    preview();
    EXPECT_EQ(texts("txtQty"), (QStringList{"5.00", "5.00"}));
    EXPECT_EQ(texts("txtCost"), (QStringList{"7.00", "5.67"}));
    EXPECT_EQ(texts("txtGrandAmount"), QStringList{"63.33"});

    open("Rep_Ic_Remain_Average");
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 5));
    preview();
    EXPECT_EQ(texts("txtRemain"), QStringList{"16.00"});
    EXPECT_EQ(texts("txtCost"), QStringList{"6.0000"});
    EXPECT_EQ(texts("txtTotal"), QStringList{"96.0007"});

    // The average card prints the return at the cost it came back at, not its lines' price.
    open("Rep_Ic_CostAVG");
    preview();
    const QStringList docnos = texts("txtDocNo");
    const qsizetype at = docnos.indexOf(QStringLiteral("SR1"));
    ASSERT_GE(at, 0) << docnos.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(texts("txtin_qty").value(at), QStringLiteral("2.00"));
    EXPECT_EQ(texts("txtin_cost").value(at), QStringLiteral("6.0000"));
    EXPECT_EQ(texts("txtin_amount").value(at), QStringLiteral("12.0000"));

    open("Rep_Ic_Analyst_Profit_Average");
    dialog->codeBox(QStringLiteral("txtDocno"), 0)->setText(QStringLiteral("SC3"));
    dialog->codeBox(QStringLiteral("txtDocno"), 1)->setText(QStringLiteral("SC3"));
    preview();
    EXPECT_EQ(texts("txtdocno"), QStringList{"SC3"});
    EXPECT_EQ(texts("txtCost"), QStringList{"6.0000"});
    EXPECT_EQ(texts("txtProfit"), QStringList{"3.0000"});
}

TEST_P(CostReportsTest, CostReportsExportAndOpenFromTheirMenuNames) {
    ScopedAnswers answering;
    for (const char* form :
         {"Rep_Ic_Cost", "Rep_Ic_CostAVG", "Rep_Ic_Remain_Average", "Rep_Ic_Analyst_Profit_Average"}) {
        SCOPED_TRACE(form);
        open(form);
        EXPECT_EQ(dialog->objectName(), QString::fromLatin1(form));
        const QString base = QDir(tempPath()).filePath(QString::fromLatin1(form));
        for (int kind : {0, 1}) {
            answering.saveFile([&](const SaveFileRequest&) {
                return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
            });
            dialog->cmdExportFile->click();
            ASSERT_TRUE(dialog->lastRunDone()) << kind;
        }
    }
    QProcess p;
    p.start(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QDir(tempPath()).filePath(QStringLiteral("Rep_Ic_Cost.PDF")), QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString pdf = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    for (const QString& want : {u8("รายงาน ต้นทุนสินค้า(FIFO)"), u8("[P1] สินค้าหนึ่ง"), QStringLiteral("35.00")})
        EXPECT_TRUE(pdf.contains(want)) << want.toStdString() << "\n" << pdf.toStdString();
}

// A receiving line's amount is its quantity times its cost, exact at full size.
TEST_P(CostReportsTest, AReceivingLinesAmountIsExactAtTheColumnsSize) {
    line("PC", "PC9", QDate(2026, 1, 5), "+", "P2", "1.5", "5555555555555.5557", 1);
    {
        Transaction tx(conn);
        costing::costStock(conn, {});
        tx.commit();
    }
    open("Rep_Ic_CostAVG");
    preview();
    ASSERT_EQ(texts("txtDocNo").value(4), QStringLiteral("PC9"));
    EXPECT_EQ(texts("txtin_amount").value(4), QStringLiteral("8,333,333,333,333.3336"));
    expectPrintedWhole({QStringLiteral("8,333,333,333,333.3336")});
}

INSTANTIATE_DB_TEST(CostReportsTest);
