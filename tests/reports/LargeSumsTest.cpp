// Every report family that sums amounts across documents, over two documents of
// 87,654,321,098,765.43 and 99,999,999,999,999.99 (each within its column, their sum past
// the column's eighteen digits, in two months or in one, whose kept sum then passes them too),
// on both engines: each prints the sum whole where it sums them (in its PDF, or where the PDF
// has no room for it and is refused, in its workbook), the detail and the summary agreeing,
// and the rows beside them as they are.
#include "balances/PeriodBalances.h"
#include "core/Maincode.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "costing/StockCosting.h"
#include "runs/LedgerRun.h"
#include "support/OpenPeriods.h"
#include "support/ReportDialogFixture.h"
#include "widgets/DateBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <functional>

using namespace rpt;

namespace {

const char* const kFirst = "87654321098765.43";
const char* const kSecond = "99999999999999.99";
const QString kBoth = QStringLiteral("187,654,321,098,765.42");

QVariant amount(const char* text) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(text))); }

class LargeSumsTest : public ReportDialogTest {
protected:
    void exec(const char* sql, const QVariantList& values = {}) { conn.Execute(QString::fromUtf8(sql), values); }
    void dates(const char* pair, const QDate& from, const QDate& to) {
        if (from.isValid()) dialog->dateBox(QLatin1String(pair), 0)->setDate(from);
        if (to.isValid()) dialog->dateBox(QLatin1String(pair), 1)->setDate(to);
    }
    void combo(const char* name, int index) {
        qobject_cast<QComboBox*>(dialog->option(QLatin1String(name)))->setCurrentIndex(index);
    }
    void check(const char* name, bool on) {
        qobject_cast<QCheckBox*>(dialog->option(QLatin1String(name)))->setChecked(on);
    }
    void choose(const char* name, int index) { dialog->choice(QLatin1String(name), index)->setChecked(true); }

    void SetUp() override {
        ReportDialogTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        gi_yearlang = kLangThai;
    }
    // Two vouchers debiting the cash account and crediting revenue, both posted, in April
    // and May 2024, or both in April with `oneMonth` (the kept months then hold their sum).
    void vouchers(bool oneMonth = false) {
        exec(
            "INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) VALUES "
            "('1000', 'assets', '', 1, 1, 1), ('1110', 'cash', '1000', 2, 1, 0), ('4100', 'sales', '1000', 2, 4, 0)");
        openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
        int n = 0;
        for (const char* a : {kFirst, kSecond}) {
            const QString docno = QStringLiteral("JV%1").arg(++n);
            exec(
                "INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, postgl) "
                "VALUES ('GL', 'JV', ?, ?, 'large', 0, 1)",
                {docno, QDate(2024, oneMonth ? 4 : 3 + n, 10)});
            exec(
                "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, amountcr, "
                "rowitem) VALUES ('GL', 'JV', ?, '1110', '-', '-', ?, 0, 1), ('GL', 'JV', ?, '4100', '-', '-', 0, ?, "
                "2)",
                {docno, amount(a), docno, amount(a)});
        }
    }
    // Two sales tax rows of May 2024.
    void taxRows() {
        int n = 0;
        for (const char* a : {kFirst, kSecond})
            exec(
                "INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, personid, taxmonth, "
                "taxyear, vatrate, amount, vat, totalamount, statustax, iscancel) VALUES ('VAT', ?, ?, ?, '+', 'C1', "
                "5, 2024, 7, ?, 0, ?, 'S', 0)",
                {QStringLiteral("T%1").arg(++n), QDate(2024, 5, n), QStringLiteral("T%1").arg(n), amount(a),
                 amount(a)});
    }
    // The vouchers of one month and the period balances the accumulation run keeps of them.
    void accumulatedVouchers() {
        vouchers(true);
        LedgerRun run(conn, QStringLiteral("gl_accumulate"), 1, {});
        ASSERT_EQ(run.run([&] { accumulatePeriods(run, 1, 12); }, {}), RunOutcome::Done) << run.message().toStdString();
    }
    // A bank book of no balance brought forward and the two amounts deposited in May 2024.
    void depositsOfOneMonth() {
        exec(
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, bankid, bankbranchid, bf_term) "
            "VALUES ('B1', 'CUR', 'book', 'K1', 'BR1', 0)");
        int n = 0;
        for (const char* a : {kFirst, kSecond})
            exec(
                "INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) VALUES (?, ?, 'B1', ?, "
                "'+')",
                {QStringLiteral("D%1").arg(++n), QDate(2024, 5, 10 + n), amount(a)});
    }
    // Two cash sales of one product to one customer.
    void sales() {
        exec("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'one')");
        exec("INSERT INTO tb_ic_product (productid, productname, groupid) VALUES ('P1', 'one', 'G1')");
        int n = 0;
        for (const char* a : {kFirst, kSecond}) {
            const QString docno = QStringLiteral("SC%1").arg(++n);
            exec(
                "INSERT INTO tb_sal_salecash (docno, docdate, taxno, personid, discount, afterdiscount, amountvat) "
                "VALUES (?, ?, ?, 'C1', 0, ?, 0)",
                {docno, QDate(2024, 1, n), docno, amount(a)});
            exec(
                "INSERT INTO tb_sal_salecash_sub (docno, productid, productname, storeid, quantity, priceperunit, "
                "discount, total, unit, rowitem) VALUES (?, 'P1', 'one', 'S', 1, ?, 0, ?, 'U1', 1)",
                {docno, amount(a), amount(a)});
        }
    }
    // Two products on average cost, one unit each at 9,000,000,000,000 (the most a stock
    // card's five places leave below 10^13): their value sums past the card's 18 digits.
    void stock() {
        exec("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U9', 'unit')");
        exec(
            "INSERT INTO tb_ic_product (productid, productname, default_unit, caltype) VALUES "
            "('Q1', 'one', 'U9', 1), ('Q2', 'two', 'U9', 1)");
        exec("INSERT INTO tb_ic_warehouse (docno, docdate, effactstock, doctype) VALUES ('PC9', ?, '+', 'PC')",
             {QDate(2026, 1, 1)});
        int row = 0;
        for (const char* product : {"Q1", "Q2"})
            exec(
                "INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, unitid, amount, costperunit, "
                "rowitem) VALUES ('PC9', 'PC', ?, 'S1', 'U9', 1, 9000000000000, ?)",
                {QLatin1String(product), ++row});
        Transaction tx(conn);
        costing::costStock(conn, {});
        tx.commit();
    }
    // A bank book brought forward with the first amount, deposited the second in May 2024.
    void bankBook() {
        exec(
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, bankid, bankbranchid, bf_term) "
            "VALUES ('B1', 'CUR', 'book', 'K1', 'BR1', ?)",
            {amount(kFirst)});
        exec(
            "INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) VALUES ('D1', ?, 'B1', ?, "
            "'+')",
            {QDate(2024, 5, 10), amount(kSecond)});
    }
    // Two received cheques of one customer, both waiting.
    void cheques() {
        exec("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'one')");
        int n = 0;
        for (const char* a : {kFirst, kSecond})
            exec(
                "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, docdate, personid, "
                "bankid, bankbranchid, chqno, chqdate, chqstatus, amount, inout, status) VALUES ('CHQ', 'CHQ', 'RC1', "
                "'', ?, ?, 'C1', 'KTB', 'BR1', ?, ?, 'W', ?, 'I', 'N')",
                {++n, QDate(2024, 3, 1), QStringLiteral("100%1").arg(n), QDate(2024, 3, 10), amount(a)});
    }
    // Two receipts of one customer, paid by transfer.
    void receipts() {
        exec("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'one')");
        int n = 0;
        for (const char* a : {kFirst, kSecond})
            exec(
                "INSERT INTO tb_ar_receipt (docno, docdate, personid, pay_transfer, grandtotal) VALUES (?, ?, 'C1', ?, "
                "?)",
                {QStringLiteral("R%1").arg(++n), QDate(2024, 5, n), amount(a), amount(a)});
    }
};

// A report over one family's documents: what the company holds, the dialog and how it is
// set, and the texts its items print.
struct FamilyCase {
    const char* name;
    std::function<void()> fill;
    const char* form;
    std::function<void()> set;
    QVector<std::pair<const char*, QStringList>> printed;
};

}  // namespace

TEST_P(LargeSumsTest, EveryFamilyPrintsItsSumsPastEighteenDigitsWhole) {
    const QDate april1(2024, 4, 1), april30(2024, 4, 30), may1(2024, 5, 1), may31(2024, 5, 31);
    const QDate june1(2024, 6, 1), june30(2024, 6, 30);
    const FamilyCase cases[] = {
        {"trial balance",
         [this] { vouchers(); },
         "Rep_Gl_Trial",
         [&] { dates("txtDate", april1, may31); },
         {{"txtAccno", {"1110", "4100"}},
          {"txtDr", {kBoth}},
          {"txtCr", {kBoth}},
          {"txtBl_Dr", {kBoth}},
          {"txtGrandDr", {kBoth}},
          {"txtGrandBl_Cr", {kBoth}}}},
        {"trial balance brought forward",
         [this] { vouchers(); },
         "Rep_Gl_Trial",
         [&] { dates("txtDate", may1, may31); },
         {{"txtBF_Dr", {"87,654,321,098,765.43"}},
          {"txtDr", {"99,999,999,999,999.99"}},
          {"txtBl_Dr", {kBoth}},
          {"txtGrandBl_Dr", {kBoth}}}},
        // Each account balanced off: its closing side under both columns.
        {"general ledger",
         [this] { vouchers(); },
         "Rep_Gl_GeneralLedger",
         [&] { dates("txtDate", april1, may31); },
         {{"txtBl", {"87,654,321,098,765.43", kBoth, "(87,654,321,098,765.43)", "(" + kBoth + ")"}},
          {"txtGrandDr", {"375,308,642,197,530.84"}},
          {"txtGrandCr", {"375,308,642,197,530.84"}}}},
        {"ledger summary",
         [this] { vouchers(); },
         "Rep_Gl_GeneralLedger_Sum",
         [&] { dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(may31); },
         {{"txtDr", {kBoth}}, {"txtCr", {kBoth}}, {"txtGrandDr", {kBoth}}, {"txtGrandCr", {kBoth}}}},
        {"sales tax register",
         [this] { taxRows(); },
         "Rep_Vat_VatSale",
         [this] {
             qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboTaxYear")))->setCurrentText("2567");
             combo("cboTaxmoth", 4);
         },
         {{"txtAmount", {"87,654,321,098,765.43", "99,999,999,999,999.99"}}, {"txtGrandAmount", {kBoth}}}},
        {"cash sales listing", [this] { sales(); }, "Rep_Sal_SaleCash", [] {}, {{"txtGrandNetAmount", {kBoth}}}},
        {"net sales per product",
         [this] { sales(); },
         "Rep_Sal_Summary_Sale",
         [this] { combo("cboSort", 3); },
         {{"txtnetamount", {"87,654,321,098,765.43", "99,999,999,999,999.99"}},
          {"txtSumNetamount", {kBoth}},
          {"txtGrandNetamount", {kBoth}}}},
        {"net sales per product, summed",
         [this] { sales(); },
         "Rep_Sal_Summary_Sale",
         [this] {
             combo("cboSort", 3);
             choose("optData", 1);
         },
         {{"txtGrandTotal", {kBoth}}}},
        {"stock on hand at average cost",
         [this] { stock(); },
         "Rep_Ic_Remain_Average",
         [this] { dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2026, 1, 31)); },
         {{"txtTotal", {"9,000,000,000,000.0000", "9,000,000,000,000.0000"}},
          {"txtGrandTotal", {"18,000,000,000,000.0000"}}}},
        {"bank balances",
         [this] { bankBook(); },
         "Rep_Chq_AccRemain",
         [&] { dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(may31); },
         {{"txtNetAmount", {kBoth}}, {"txtGrandNetAmount", {kBoth}}}},
        {"bank statement",
         [this] { bankBook(); },
         "Rep_Chq_BankStatement",
         [&] { dates("txtDate", may1, may31); },
         {{"txtBF", {"87,654,321,098,765.43"}}, {"txtBal", {kBoth}}, {"txtSumBal", {kBoth}}, {"txtGrandBal", {kBoth}}}},
        // Both amounts in one month of an account or a bank book: the month's kept sum passes
        // the lines' eighteen digits, and what reads the month whole or brings it forward
        // prints it whole.
        {"trial balance of a month past eighteen digits",
         [this] { vouchers(true); },
         "Rep_Gl_Trial",
         [&] { dates("txtDate", april1, april30); },
         {{"txtDr", {kBoth}}, {"txtCr", {kBoth}}, {"txtGrandDr", {kBoth}}, {"txtGrandCr", {kBoth}}}},
        {"trial balance brought forward from such a month",
         [this] { vouchers(true); },
         "Rep_Gl_Trial",
         [&] { dates("txtDate", may1, may31); },
         {{"txtBF_Dr", {kBoth}}, {"txtBF_Cr", {kBoth}}, {"txtBl_Dr", {kBoth}}, {"txtGrandBl_Cr", {kBoth}}}},
        {"general ledger brought forward from such a month",
         [this] { vouchers(true); },
         "Rep_Gl_GeneralLedger",
         [&] { dates("txtDate", may1, may31); },
         {{"txtBl", {kBoth, "(" + kBoth + ")"}}}},
        {"three months' trial balance from the period balances of such a month",
         [this] { accumulatedVouchers(); },
         "Rep_Gl_Trial_3",
         [this] { combo("cboPeriod", 3); },
         {{"txtMonth3", {kBoth, "(" + kBoth + ")"}}, {"txtBalance", {kBoth, "(" + kBoth + ")"}}}},
        {"twelve months' trial balance from the period balances of such a month",
         [this] { accumulatedVouchers(); },
         "Rep_Gl_Trial_12",
         [] {},
         {{"txtMonth4", {kBoth, "(" + kBoth + ")"}}}},
        {"bank balances of such a month",
         [this] { depositsOfOneMonth(); },
         "Rep_Chq_AccRemain",
         [&] { dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(may31); },
         {{"txtNetAmount", {kBoth}}, {"txtGrandNetAmount", {kBoth}}}},
        {"bank statement brought forward from such a month",
         [this] { depositsOfOneMonth(); },
         "Rep_Chq_BankStatement",
         [&] { dates("txtDate", june1, june30); },
         {{"txtBF", {kBoth}}}},
        {"received cheques",
         [this] { cheques(); },
         "Rep_Chq_In",
         [] {},
         {{"txtSumNetAmount", {kBoth}}, {"txtGrandNetAmount", {kBoth}}}},
        {"received cheques in every state",
         [this] { cheques(); },
         "Rep_Chq_In_Status",
         [this] { combo("cboChqstatus", 3); },
         {{"txtGrandChqWait", {kBoth}}}},
        {"receipts per customer",
         [this] { receipts(); },
         "Rep_Ar_Receive",
         [] {},
         {{"txtGrandTransferMoney", {kBoth}}}},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.fill();
        open(QLatin1String(c.form));
        c.set();
        preview();
        QStringList figures;
        for (const auto& [item, want] : c.printed) {
            EXPECT_EQ(texts(QLatin1String(item)), want) << item;
            for (const QString& w : want)
                if (w.contains(u'.')) figures << w;
        }
        // And as printed: whole in the PDF, or refused in Thai and whole in the workbook.
        expectPrintedWhole(figures);
        // Each family's own documents only.
        for (const char* table :
             {"tb_gl_transsub", "tb_gl_trans", "tb_gl_accchart", "tb_gl_accum", "tb_gl_period", "tb_gl_periodsub",
              "tb_vat_doctax", "tb_sal_salecash_sub", "tb_sal_salecash", "tb_ar_person", "tb_ic_product",
              "tb_ic_warehouse_sub", "tb_ic_warehouse", "tb_ic_stockcardavg", "tb_ic_unit", "tb_sys_bankbook",
              "tb_chq_depositdraw", "tb_chq_chequetrans", "tb_ar_receipt"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
}

INSTANTIATE_DB_TEST(LargeSumsTest);
