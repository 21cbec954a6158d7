// The demo company as the run script builds it (the rows of demo/company.rows over a new
// company), on both engines: a cash sale typed with its first product proposes a
// balanced voucher on its ledger page, and its tax invoice prints the company's tax id.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/SvError.h"
#include "documents/trading/TradingVoucher.h"
#include "formprint/PrintSource.h"
#include "forms/AccountAmountGrid.h"
#include "pages/LedgerTab.h"
#include "pages/PaymentRemainder.h"
#include "printsources/trading/TradingDocumentSource.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingFixture.h"
#include "upkeep/DemoRows.h"

#include <QTabWidget>

namespace {

const QString kRows = QStringLiteral(SUMVERA_SOURCE_DIR "/demo/company.rows");

QStringList texts(const postings::VoucherLines& lines) {
    QStringList out;
    for (const auto& l : lines)
        out << QStringLiteral("%1 %2 %3").arg(l.accno, l.debit.toString(2), l.credit.toString(2));
    return out;
}

}  // namespace

class DemoCompanyTest : public TradingFormTest {
protected:
    void SetUp() override {
        TradingFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        gd_defaultdate = QDate::currentDate();
        ASSERT_GT(demo::loadRows(conn, kRows), 0);
    }
};

TEST_P(DemoCompanyTest, ACashSaleOfTheFirstProductProposesABalancedVoucherAndPrintsTheTaxId) {
    for (const char* table : {"tb_gl_book", "tb_gl_periodsub", "tb_ic_store", "tb_ic_unit", "tb_ic_product",
                              "tb_ar_person", "tb_ap_person", "tb_sys_employee", "tb_sys_bank", "tb_sys_bankbook"})
        EXPECT_GT(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0) << table;
    // Every book names its voucher form, and the year holds today.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_book WHERE formname = 'VOUCHER.VOU'")).toInt(), 3);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_periodsub WHERE bdate <= ? AND ndate >= ?"),
                          {QDate::currentDate(), QDate::currentDate()})
                  .toInt(),
              1);

    const QString first = conn.Scalar(QStringLiteral("SELECT MIN(productid) FROM tb_ic_product")).toString();
    const QString customer = conn.Scalar(QStringLiteral("SELECT MIN(id) FROM tb_ar_person")).toString();
    TradingDocumentForm* f = open(TradingKind::CashSale);
    type(f->txtPersonid, customer);
    typeCell(f, 1, salesline::ProductCode, first);
    typeCell(f, 1, salesline::Quantity, QStringLiteral("2"));
    f->paymentRemainder->cmdAutoPrice[0]->click();
    const Decimal grand = f->document().grandTotal();
    ASSERT_GT(grand, Decimal());

    f->outerTabs->setCurrentIndex(f->pageIndex(OuterPage::Ledger));
    QApplication::processEvents();
    LedgerTab* t = f->ledgerTab;
    const QStringList rows = texts(t->rows());
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(t->grid->totalDebit(), grand);
    EXPECT_EQ(t->grid->totalCredit(), grand);
    EXPECT_EQ(t->bookid(), QStringLiteral("SV"));
    EXPECT_TRUE(rows.contains(QStringLiteral("1110 %1 0.00").arg(grand.toString(2)))) << rows.join(", ").toStdString();
    EXPECT_TRUE(rows.filter(QRegularExpression(QStringLiteral("^4110 0.00 [1-9]"))).size() == 1)
        << rows.join(", ").toStdString();
    EXPECT_TRUE(rows.filter(QRegularExpression(QStringLiteral("^2140 0.00 [1-9]"))).size() == 1)
        << rows.join(", ").toStdString();
    EXPECT_NO_THROW(checkStagedVoucher(t->rows()));

    printsources::TradingDocumentSource invoice(conn, f->document(), false);
    formprint::PrintSlots v;
    invoice.fillHeader(v);
    EXPECT_EQ(v.t[5], QStringLiteral("0105569000123"));
    EXPECT_FALSE(v.t[2].isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A fault in the file names its line and leaves the company as it was.
TEST_P(DemoCompanyTest, AFaultyFileNamesItsLineAndWritesNothing) {
    const QString path = tempPath() + QStringLiteral("/bad.rows");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# units\n#!tb_ic_unit,|unitid,|unitname\nX1,|one\nX2,|two,|three\n");
    file.close();
    try {
        demo::loadRows(conn, path);
        FAIL() << "no fault reported";
    } catch (const SvError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("บรรทัดที่ 4"))) << e.description().toStdString();
    }
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_unit WHERE unitid = 'X1'")).toInt(), 0);
}

INSTANTIATE_DB_TEST(DemoCompanyTest);
