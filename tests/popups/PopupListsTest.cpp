// The list windows that compute: last prices, stock on hand by store, the trail of a
// document and of a cheque, each on a small company and opened through its typed call.
#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "costing/StockByStore.h"
#include "documents/trading/PurchaseReferences.h"
#include "popups/frm_Sys_IsChqRef.h"
#include "popups/frm_Sys_IsDocRef.h"
#include "popups/frm_Sys_Lastprice.h"
#include "popups/frm_Sys_ProductRemain.h"
#include "support/CompanyDbFixture.h"
#include "support/ModalAnswers.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

using namespace priceHistory;
using namespace storeStock;
using namespace trails;

namespace {

// Gives an exact Decimal for expected values, so no double rounds them on the way. The parse
// result is dereferenced unchecked, so the text must be a well-formed number.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// Shared base of the tests here: it opens a company, seeds stock for the tests that ask for it,
// and reads a window's grid back as plain text rows that can be compared whole.
class PopupListsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip inside the base SetUp ends only that function, so without this
        // check the company would be opened on a connection that was never made ready.
        if (HasFatalFailure() || IsSkipped()) return;
        openCompany();
        // The expected dates depend on this: the windows then show Buddhist years, 543 ahead, so
        // 31 January 2026 reads 31/01/2569.
        gi_yearlang = kLangThai;
    }

    // The statement text is read as UTF-8 because the seeds carry Thai literals. Values for the ?
    // marks go in params, in order.
    void exec(const char* sql, const QVariantList& params = {}) { conn.Execute(QString::fromUtf8(sql), params); }

    // The data rows of a list, column 1 onward, up to its first empty row.
    static QVector<QStringList> listed(const Matrixpad* grid) {
        QVector<QStringList> rows;
        // Row 0 is the heading and is skipped. Spare blank rows at the bottom of a grid end the
        // loop, so the result counts filled rows while Rows() also counts the heading and the
        // blanks.
        for (int r = 1; r < grid->Rows() && !grid->TextMatrix(r, 1).isEmpty(); ++r) {
            QStringList row;
            for (int c = 1; c < grid->Cols(); ++c) row << grid->TextMatrix(r, c);
            rows << row;
        }
        return rows;
    }

    // Puts P1 through opening stock, warehouse documents, a transfer, a draw, a receipt and an
    // adjustment. By 31 January 2026 this leaves S1 with 5.0624, S2 with 9.5001, S9 with 1 and 1
    // under no store. Several expected figures rest on these quantities, so changing one means
    // reworking them.
    void seedStock() {
        exec("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')");
        exec("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'คลังหลัก')");
        exec("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S2', 'คลังสาขา')");
        exec("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES ('P1', 'สินค้าหนึ่ง', 'U1')");
        exec("INSERT INTO tb_ic_beginterm (docno, docdate) VALUES ('BF1', ?)", {QDate(2026, 1, 1)});
        exec(
            "INSERT INTO tb_ic_beginterm_sub (docno, productid, storeid, unitid, qty, rowitem) "
            "VALUES ('BF1', 'P1', 'S1', 'U1', 10.125, 1)");
        movement("IV1", "SC", "-", QDate(2026, 1, 5), {{"S1", "2.0625"}});
        // Three lines in one document: a known store, a null store, and S9, which is not in the
        // store master. The last two must still be counted, under "-" and under the bare code.
        movement("PV1", "PC", "+", QDate(2026, 1, 6), {{"S2", "5"}, {nullptr, "1"}, {"S9", "1"}});
        movement("PV2", "PC", "+", QDate(), {{"S2", "0.5"}});  // no date: always counts
        // One transfer line touches two stores: 3.0001 leaves S1 and enters S2, so the product's
        // total does not change. The fourth decimal shows up any early rounding.
        exec("INSERT INTO tb_ic_transfer (docno, docdate) VALUES ('TR1', ?)", {QDate(2026, 1, 7)});
        exec(
            "INSERT INTO tb_ic_transfer_sub (docno, productid, unitid, qty, stockout, stockin, rowitem) "
            "VALUES ('TR1', 'P1', 'U1', 3.0001, 'S1', 'S2', 1)");
        // Flag 'O' takes stock out, here 1 from S2. The receipt below carries 'I' and adds 2.
        exec("INSERT INTO tb_ic_transdraw (docno, docdate, flagdraw) VALUES ('WD1', ?, 'O')", {QDate(2026, 1, 8)});
        exec(
            "INSERT INTO tb_ic_transdraw_sub (docno, productid, storeid, qty, rowitem, flagdraw) "
            "VALUES ('WD1', 'P1', 'S2', 1, 1, 'O')");
        exec("INSERT INTO tb_ic_trans (docno, docdate, flagdraw) VALUES ('FG1', ?, 'I')", {QDate(2026, 1, 9)});
        exec(
            "INSERT INTO tb_ic_trans_sub (docno, productid, storeid, qty, rowitem, flagdraw) "
            "VALUES ('FG1', 'P1', 'S2', 2, 1, 'I')");
        // After the as-at date, and another product.
        exec("INSERT INTO tb_ic_adjuststock (doctype, docno, docdate) VALUES ('+', 'AJ1', ?)", {QDate(2026, 2, 1)});
        exec(
            "INSERT INTO tb_ic_adjuststock_sub (doctype, docno, productid, storeid, qty, rowitem) "
            "VALUES ('+', 'AJ1', 'P1', 'S1', 100, 1)");
        // A second product in the same document and store. If the product filter were lost, the
        // undated query would show 112.06 for S1 instead of 105.06.
        exec(
            "INSERT INTO tb_ic_adjuststock_sub (doctype, docno, productid, storeid, qty, rowitem) "
            "VALUES ('+', 'AJ1', 'P2', 'S1', 7, 2)");
    }

    // Inserts one warehouse document for P1 with its lines. The effect, '+' or '-', sits on the
    // heading and gives the sign for every line, so quantities are passed as positive numbers.
    void movement(const char* docNo, const char* kind, const char* effect, const QDate& date,
                  const QVector<std::pair<const char*, const char*>>& lines) {
        // An invalid QDate is stored as NULL, which is how the seed makes an undated document.
        exec("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) VALUES (?, ?, ?, ?)",
             {QString::fromLatin1(docNo), QString::fromLatin1(kind), date.isValid() ? QVariant(date) : QVariant(),
              QString::fromLatin1(effect)});
        int row = 0;
        // A null store pointer becomes a NULL storeid. Row numbers start at 1 because the counter
        // is raised before it is used.
        for (const auto& [store, qty] : lines)
            exec(
                "INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, unitid, amount, rowitem) "
                "VALUES (?, ?, 'P1', ?, 'U1', ?, ?)",
                {QString::fromLatin1(docNo), QString::fromLatin1(kind),
                 store ? QVariant(QString::fromLatin1(store)) : QVariant(), QVariant::fromValue(dec(qty)), ++row});
    }
};

TEST_P(PopupListsTest, StockByStoreSumsEverySourceWithTransfersAndKeepsThePlaces) {
    seedStock();
    const QVector<StoreBalance> b = stockByStore(conn, QStringLiteral("P1"), QDate(2026, 1, 31));
    // Fatal on purpose: the checks below index b[0] to b[3] and would read past the end of a
    // shorter list.
    ASSERT_EQ(b.size(), 4);
    // The line without a store first; a store the master lacks keeps its code.
    EXPECT_EQ(b[0].storeId, QStringLiteral("-"));
    EXPECT_EQ(b[0].storeName, QStringLiteral("-"));
    EXPECT_EQ(b[0].quantity, dec("1"));
    EXPECT_EQ(b[1].storeId, QStringLiteral("S1"));
    EXPECT_EQ(b[1].storeName, QStringLiteral("คลังหลัก"));
    EXPECT_EQ(b[1].unitName, QStringLiteral("ชิ้น"));
    EXPECT_EQ(b[1].quantity, dec("5.0624"));  // 10.125 - 2.0625 - 3.0001 moved out
    EXPECT_EQ(b[2].storeId, QStringLiteral("S2"));
    EXPECT_EQ(b[2].quantity, dec("9.5001"));  // 5 + 0.5 + 3.0001 moved in - 1 issued + 2 received
    EXPECT_EQ(b[3].storeId, QStringLiteral("S9"));
    EXPECT_EQ(b[3].storeName, QStringLiteral("-"));

    frm_Sys_ProductRemain w;
    w.setProduct(QStringLiteral("P1"), QStringLiteral("สินค้าหนึ่ง"), QDate(2026, 1, 31));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("สินค้าคงเหลือ แยกตามคลังสินค้า // ณ วันที่ 31/01/2569"));
    EXPECT_EQ(w.lblProductName->text(), QStringLiteral("[P1] สินค้าหนึ่ง"));
    EXPECT_TRUE(w.cmdShow->isEnabled());
    // Fills the grid through the button, as a user would. Further down productremain() is called
    // directly for the same refill.
    w.cmdShow->click();
    // The grid rounds to two places, so 5.0624 shows as 5.06 and 9.5001 as 9.50.
    EXPECT_EQ(listed(w.Matrixpad1), (QVector<QStringList>{{"-", "-", "ชิ้น", "1.00"},
                                                          {"S1", "คลังหลัก", "ชิ้น", "5.06"},
                                                          {"S2", "คลังสาขา", "ชิ้น", "9.50"},
                                                          {"S9", "-", "ชิ้น", "1.00"}}));
    EXPECT_EQ(w.Matrixpad1->Rows(), 6);  // at least five data rows
    // The total is added from the unrounded quantities: 1 + 5.0624 + 9.5001 + 1 = 16.5625. Adding
    // the displayed figures would give 16.56.
    EXPECT_EQ(w.txtTotal->Value(), dec("16.5625"));
    // Without a date every line counts: the adjustment too.
    w.setProduct(QStringLiteral("P1"), QString(), QDate());
    w.productremain();
    // Row 2 is S1, after the row without a store, and column 4 is the quantity: 5.0624 plus the
    // adjustment of 100 dated 1 February.
    EXPECT_EQ(w.Matrixpad1->TextMatrix(2, 4), QStringLiteral("105.06"));
    EXPECT_EQ(w.txtTotal->Value(), dec("116.5625"));
    // A product without movements: no rows, total 0.
    w.setProduct(QStringLiteral("P3"), QString(), QDate(2026, 1, 31));
    w.productremain();
    // The same window held four rows a moment ago, so this also proves that a refill clears the
    // old ones.
    EXPECT_TRUE(listed(w.Matrixpad1).isEmpty());
    EXPECT_EQ(w.txtTotal->Value(), Decimal());
    w.setProduct(QString(), QString(), QDate());
    // With no product there is nothing to look up, so the button is disabled again.
    EXPECT_FALSE(w.cmdShow->isEnabled());
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.value(0).toStdString();
}

// Eight stores with 1 each exceed the five data rows the grid keeps as a minimum, so it must grow
// to eight rows plus the heading. No master records are seeded, so the rows must also appear
// without store, unit or product names.
TEST_P(PopupListsTest, StockByStoreGrowsPastItsRows) {
    for (int i = 0; i < 8; ++i) {
        exec("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) VALUES (?, 'PC', ?, '+')",
             {QStringLiteral("PV%1").arg(i), QDate(2026, 1, 1)});
        exec(
            "INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, amount, rowitem) "
            "VALUES (?, 'PC', 'P1', ?, 1, 1)",
            {QStringLiteral("PV%1").arg(i), QStringLiteral("S%1").arg(i)});
    }
    frm_Sys_ProductRemain w;
    w.setProduct(QStringLiteral("P1"), QString(), QDate());
    w.productremain();
    EXPECT_EQ(w.Matrixpad1->Rows(), 9);
    EXPECT_EQ(listed(w.Matrixpad1).size(), 8);
    EXPECT_EQ(w.txtTotal->Value(), Decimal(8));
}

TEST_P(PopupListsTest, LastPricesOfOnePersonAndProductUpToTheDate) {
    exec("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')");
    for (int i = 1; i <= 12; ++i) {
        // Pads the number to two digits, so 1 gives IV01 and 12 gives IV12.
        const QString no = QStringLiteral("IV%1").arg(i, 2, 10, QLatin1Char('0'));
        // One sale a day, 1 to 12 January, with the third going to another person. The apostrophe
        // in C'1 would break a query that pasted the id into its text unescaped.
        exec("INSERT INTO tb_sal_salecash (docno, docdate, personid) VALUES (?, ?, ?)",
             {no, QDate(2026, 1, i), i == 3 ? QStringLiteral("C2") : QStringLiteral("C'1")});
        // The first line has a NULL quantity, which must come back as zero and not drop the line.
        exec(
            "INSERT INTO tb_sal_salecash_sub (docno, productid, quantity, priceperunit, discount, total, unit, "
            "rowitem) VALUES (?, 'P1', ?, 100, 0, ?, 'U1', 1)",
            {no, i == 1 ? QVariant() : QVariant(i), 100 * i});
    }
    // A credit sale lives in a different table from the cash sales and is newer than all of them,
    // so the list must merge both sources before it orders by date.
    exec("INSERT INTO tb_sal_saledebit (docno, docdate, personid) VALUES ('CR1', ?, ?)",
         {QDate(2026, 1, 20), QStringLiteral("C'1")});
    exec(
        "INSERT INTO tb_sal_saledebit_sub (docno, productid, quantity, priceperunit, total, rowitem) "
        "VALUES ('CR1', 'P1', 1.5, 99.5, 149.25, 1)");
    // Up to and including 11 January there are eleven cash sales. Taking away IV03, the other
    // person's, leaves ten. IV12 and CR1 fall after the date.
    LastPriceQuery q{Side::Sales, QStringLiteral("C'1"), QStringLiteral("P1"), QDate(2026, 1, 11)};
    const QVector<LastPriceLine> lines = lastPrices(conn, q);
    // Ten lines of the person, newest first; the other person's and later ones left out.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.first().docNo, QStringLiteral("IV11"));
    EXPECT_EQ(lines.last().docNo, QStringLiteral("IV01"));
    EXPECT_EQ(lines.last().quantity, Decimal());
    for (const LastPriceLine& l : lines) EXPECT_NE(l.docNo, QStringLiteral("IV03"));

    frm_Sys_Lastprice w;
    w.setQuery({Side::Sales, QStringLiteral("C'1"), QStringLiteral("P1"), QDate(2026, 1, 31)},
               QStringLiteral("สินค้าหนึ่ง"));
    EXPECT_EQ(w.lblProductName->text(), QStringLiteral("[P1] สินค้าหนึ่ง"));
    w.cmdShow->click();
    // With the date moved to 31 January the credit sale comes first. Its unit and discount were
    // never stored, so they show as blank and 0.00.
    EXPECT_EQ(listed(w.Matrixpad1).first(), (QStringList{"20/01/2569", "CR1", "", "1.50", "99.50", "0.00", "149.25"}));
    EXPECT_EQ(listed(w.Matrixpad1)[1],
              (QStringList{"12/01/2569", "IV12", "ชิ้น", "12.00", "100.00", "0.00", "1,200.00"}));
    // A purchase side reads the purchases: none here, and a refill empties the rows.
    w.setQuery({Side::Purchase, QStringLiteral("C'1"), QStringLiteral("P1"), QDate()}, QString());
    w.lastprice();
    EXPECT_TRUE(listed(w.Matrixpad1).isEmpty());
    // The grid keeps the heading and ten rows even when nothing is found.
    EXPECT_EQ(w.Matrixpad1->Rows(), 11);
    w.setQuery({Side::Sales, QString(), QStringLiteral("P1"), QDate()}, QString());
    // A missing person is enough to disable the button, though the product is given and still
    // shown in the label.
    EXPECT_FALSE(w.cmdShow->isEnabled());
    EXPECT_EQ(w.lblProductName->text(), QStringLiteral("[P1] "));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.value(0).toStdString();
}

// Runs four kinds of trail over one small chain: order PO'01 leads to purchases PC1 and PD1, PD1
// is billed on RB1, and payment PY1 settles it. The order number holds an apostrophe, so it too
// must reach the query intact.
TEST_P(PopupListsTest, DocumentTrailsByKind) {
    const QString po = QStringLiteral("PO'01");
    // The NULL amount after discount must count as zero: with VAT of 7 the trail shows 7.00, not a
    // blank.
    exec(
        "INSERT INTO tb_pur_purchase_cash (docno, docdate, docno_po, description, afterdiscount, amountvat) "
        "VALUES ('PC1', ?, ?, 'ซื้อ', NULL, 7)",
        {QDate(2026, 1, 2), po});
    exec(
        "INSERT INTO tb_pur_purchase_debit (docno, docdate, docno_po, description, afterdiscount, amountvat) "
        "VALUES ('PD1', ?, ?, 'เชื่อ', 100, 7)",
        {QDate(2026, 1, 3), po});
    exec(
        "INSERT INTO tb_ap_payment (docno, docdate, description, holdbill, grandtotal) VALUES ('PY1', ?, 'จ่าย', 'RB1', "
        "50)",
        {QDate(2026, 1, 4)});
    // Two payment lines for the same purchase, 20 and NULL. The trail lists a row per line, so PY1
    // is expected twice, as 20.00 and 0.00.
    for (int row : {1, 2})
        exec("INSERT INTO tb_ap_payment_sub (docno, docno_ref, payment, rowitem) VALUES ('PY1', 'PD1', ?, ?)",
             {row == 1 ? QVariant(20) : QVariant(), row});
    exec("INSERT INTO tb_ap_bill (docno, docdate, description) VALUES ('RB1', ?, 'วางบิล')", {QDate(2026, 1, 3)});
    exec("INSERT INTO tb_ap_bill_sub (docno, docno_ref, holdbill, rowitem) VALUES ('RB1', 'PD1', 107, 1)");

    struct Case {
        const char* code;
        QString docNo;
        QVector<QStringList> rows;
    };
    // Expected rows are written in sorted text order to match the sort below. Under AP the payment
    // shows its line amounts, but under AP_BILL it shows its grand total of 50. The AR case uses a
    // purchase number and must find nothing, since kinds do not share documents.
    const Case cases[] = {
        {"PO", po, {{"02/01/2569", "PC1", "ซื้อสด", "ซื้อ", "7.00"}, {"03/01/2569", "PD1", "ซื้อเชื่อ", "เชื่อ", "107.00"}}},
        {"AP",
         QStringLiteral("PD1"),
         {{"03/01/2569", "RB1", "รับวางบิล", "วางบิล", "107.00"},
          {"04/01/2569", "PY1", "จ่ายชำระ", "จ่าย", "0.00"},
          {"04/01/2569", "PY1", "จ่ายชำระ", "จ่าย", "20.00"}}},
        {"AP_BILL", QStringLiteral("RB1"), {{"04/01/2569", "PY1", "จ่ายชำระ", "จ่าย", "50.00"}}},
        {"AR", QStringLiteral("PD1"), {}},
    };
    for (const Case& c : cases) {
        frm_Sys_IsDocRef w;
        w.setDocument(c.docNo, trailKindOf(QString::fromLatin1(c.code)));
        w.cmdShow->click();
        QVector<QStringList> got = listed(w.Matrixpad1);
        // The two PY1 rows share date and number, so their order is not part of the test. Sorting
        // as text keeps date order here because the dates fall in one month.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.rows) << c.code;
        EXPECT_EQ(w.lblAmount->text(), QStringLiteral("จำนวนเอกสาร     %1    รายการ").arg(c.rows.size())) << c.code;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("เส้นทางเอกสาร : ") + c.docNo);
        // Twice gives the same list.
        w.us_move2fm();
        // A second fill must replace the rows and not append to them.
        EXPECT_EQ(listed(w.Matrixpad1).size(), c.rows.size()) << c.code;
    }
    // A kind in other letters runs nothing.
    EXPECT_FALSE(trailKindOf(QStringLiteral("ap")));
    frm_Sys_IsDocRef w;
    // PD1 has three rows under "AP", so a count of 0 here comes from the unrecognised kind and not
    // from a lack of data. The window must accept the empty kind without an error.
    w.setDocument(QStringLiteral("PD1"), trailKindOf(QStringLiteral("ap")));
    w.us_move2fm();
    EXPECT_EQ(w.lblAmount->text(), QStringLiteral("จำนวนเอกสาร     0    รายการ"));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.value(0).toStdString();
}

// A document's trail and the purchase orders' find list add an amount and its VAT exactly
// at full size (doubles would show 10,000,000,000,000.02).
TEST_P(PopupListsTest, TrailAndOrderFindAddAmountsExactly) {
    // Eighteen significant digits, more than a double can hold: near ten trillion, neighbouring
    // doubles lie about 0.002 apart, so .0149 and .0150 would be lost.
    const QVariant big = QVariant::fromValue(dec("10000000000000.0149"));
    const QVariant vat = QVariant::fromValue(dec("0.0001"));
    exec(
        "INSERT INTO tb_pur_purchase_sheet (docno, docdate, afterdiscount, amountvat, iscancel) VALUES ('PO9', ?, ?, "
        "?, 0)",
        {QDate(2026, 1, 2), big, vat});
    exec(
        "INSERT INTO tb_pur_purchase_cash (docno, docdate, docno_po, afterdiscount, amountvat) VALUES ('PC9', ?, "
        "'PO9', ?, ?)",
        {QDate(2026, 1, 3), big, vat});
    const Decimal sum = dec("10000000000000.0150");
    const QVector<DocumentTrailRow> trail = documentTrail(conn, TrailKind::PurchaseOrder, QStringLiteral("PO9"));
    ASSERT_EQ(trail.size(), 1);
    EXPECT_EQ(trail[0].amount, sum);
    // The condition is appended to the search text, so that text must end inside a WHERE clause.
    QSqlQuery q = conn.Query(purchaseref::orderSearch().sql + QStringLiteral(" AND docno = 'PO9'"));
    // A query stands before its first record until next() is called, so the value below can be
    // read only after this succeeds.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(decimalFromDb(q.value(QStringLiteral("total"))), sum);
}

TEST_P(PopupListsTest, ChequeTrailDepositsBeforeClearingsAndReturns) {
    // The bank book is kept under two deposit types: its documents still list once.
    for (const char* type : {"01", "02"})
        exec("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type) VALUES ('111-1', 'ออมทรัพย์', ?)",
             {QString::fromLatin1(type)});
    // Adds a deposit of cheque CQ1. The bank is a parameter because a cheque is identified by
    // number and bank together.
    const auto deposit = [&](const char* no, const QDate& d, const char* bank) {
        exec("INSERT INTO tb_chq_depositchq (docno, docdate, acc_id) VALUES (?, ?, '111-1')",
             {QString::fromLatin1(no), d});
        exec("INSERT INTO tb_chq_depositchq_sub (docno, chqno, bankid, amount, rowitem) VALUES (?, 'CQ1', ?, 500, 1)",
             {QString::fromLatin1(no), QString::fromLatin1(bank)});
    };
    // Adds a clearing or return of CQ1 at bank 002. The account 'GONE' is not in the bank book, so
    // such rows must survive with an empty account name.
    const auto result = [&](const char* no, const char* type, const QDate& d) {
        exec("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id) VALUES (?, ?, ?, 'GONE')",
             {QString::fromLatin1(no), QString::fromLatin1(type), d});
        exec(
            "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, rowitem) "
            "VALUES (?, ?, 'CQ1', '002', 500, 1)",
            {QString::fromLatin1(no), QString::fromLatin1(type)});
    };
    // The dates alternate between deposits and results, so grouping by kind gives a different
    // order from sorting by date.
    deposit("DP1", QDate(2026, 1, 5), "002");
    result("RT1", "IR", QDate(2026, 1, 6));
    deposit("DP2", QDate(2026, 1, 7), "002");
    deposit("DP9", QDate(2026, 1, 7), "004");  // another bank's cheque of the same number
    result("CL1", "OP", QDate(2026, 1, 8));

    frm_Sys_IsChqRef w;
    w.setCheque(QStringLiteral("CQ1"), QStringLiteral("002"), ChequeSide::Received);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("เส้นทางเอกสาร (เช็คผ่าน/เช็คคืน) : CQ1"));
    w.cmdShow->click();
    // Not sorted before comparing, because the order is what is tested: RT1 of 6 January comes
    // after DP2 of 7 January. DP9 is left out by its bank and CL1 by the cheque's side. A plain
    // join to the doubled bank book would list DP1 and DP2 twice.
    EXPECT_EQ(listed(w.Matrixpad1),
              (QVector<QStringList>{{"05/01/2569", "DP1", "111-1", "ออมทรัพย์", "นำฝาก", "CQ1", "500.00"},
                                    {"07/01/2569", "DP2", "111-1", "ออมทรัพย์", "นำฝาก", "CQ1", "500.00"},
                                    {"06/01/2569", "RT1", "GONE", "", "เช็คคืน", "CQ1", "500.00"}}));
    EXPECT_EQ(w.lblAmount->text(), QStringLiteral("จำนวนเอกสาร     3    รายการ"));
    // An issued cheque: its clearing only, never a deposit.
    w.setCheque(QStringLiteral("CQ1"), QStringLiteral("002"), ChequeSide::Issued);
    w.us_move2fm();
    EXPECT_EQ(listed(w.Matrixpad1),
              (QVector<QStringList>{{"08/01/2569", "CL1", "GONE", "", "เช็คผ่าน", "CQ1", "500.00"}}));
    EXPECT_EQ(w.lblAmount->text(), QStringLiteral("จำนวนเอกสาร     1    รายการ"));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.value(0).toStdString() << errorTexts.value(1).toStdString();
}

// Checks that each static open call hands its arguments to the window, seen through the title, and
// that the stock list is already filled when it appears.
TEST_P(PopupListsTest, EachListOpensFromItsTypedCall) {
    seedStock();
    QStringList titles;
    {
        // Each list, once it is up, told by its title and closed.
        const WindowAnswer<QDialog> lists([&](QDialog& w) {
            titles << w.windowTitle();
            // The cast gives null for the other three windows, so just the stock list adds a cell.
            // No button is clicked here: 5.06 for S1 shows that open fills the list itself.
            if (auto* remain = qobject_cast<frm_Sys_ProductRemain*>(&w)) titles << remain->Matrixpad1->TextMatrix(2, 4);
            w.close();
        });
        frm_Sys_ProductRemain::open(QStringLiteral("P1"), QString(), QDate(2026, 1, 31));
        frm_Sys_Lastprice::open({Side::Sales, QStringLiteral("C1"), QStringLiteral("P1"), QDate()}, QString());
        frm_Sys_IsDocRef::open(QStringLiteral("PO1"), TrailKind::PurchaseOrder);
        frm_Sys_IsChqRef::open(QString(), QString(), ChequeSide::Issued);
        // Guards against a window that never appeared, or one that appeared twice.
        EXPECT_EQ(lists.answered(), 4);
    }
    EXPECT_EQ(titles,
              (QStringList{"สินค้าคงเหลือ แยกตามคลังสินค้า // ณ วันที่ 31/01/2569", "5.06", "ราคาสินค้า/บริการ ล่าสุด 10 รายการ",
                           "เส้นทางเอกสาร : PO1", "เส้นทางเอกสาร (เช็คผ่าน/เช็คคืน) : "}));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.value(0).toStdString();
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, so this
// line must stay for any of them to run.
INSTANTIATE_DB_TEST(PopupListsTest);

}  // namespace
