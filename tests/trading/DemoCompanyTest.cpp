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
#include "popups/frm_Chq_PrintCheque.h"
#include "postings/VoucherPattern.h"
#include "printsources/trading/TradingDocumentSource.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingFixture.h"
#include "upkeep/copying/DemoRows.h"
#include "widgets/DateBox.h"

#include <QFileInfo>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Compared as a whole with the list of messages shown, so a change of wording in the form has to
// be repeated here.
const QString kSaveQuestion = QStringLiteral("ข้อมูลมีการเปลี่ยนแปลง คุณต้องการบันทึกก่อนหรือไม่?");
// The path is built from the source directory at compile time, so the tests read the repository's
// own demo rows whatever directory they are started in.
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
        // A fatal failure or a skip in the base set-up only returns from that function, so it has
        // to be asked for here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        // The working date is a global. Today is used because the demo's accounting period is
        // expected to hold the current day, which the first test checks.
        gd_defaultdate = QDate::currentDate();
        // Being a fatal check in SetUp, this keeps the test body from running over a company
        // without demo rows.
        ASSERT_GT(demo::loadRows(conn, kRows), 0);
    }
};

TEST_P(DemoCompanyTest, ACashSaleOfTheFirstProductProposesABalancedVoucherAndPrintsTheTaxId) {
    // An empty table is named here at once; further down it would only show as a blank code from
    // one of the MIN queries.
    for (const char* table : {"tb_gl_book", "tb_gl_periodsub", "tb_ic_store", "tb_ic_unit", "tb_ic_product",
                              "tb_ar_person", "tb_ap_person", "tb_sys_employee", "tb_sys_bank", "tb_sys_bankbook"})
        EXPECT_GT(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0) << table;
    // Every book names its voucher form, and the year holds today.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_book WHERE formname = 'VOUCHER.VOU'")).toInt(), 3);
    // Both bounds are inclusive, so a period that starts or ends today counts. Exactly one match
    // means the periods neither leave a gap nor overlap on this day.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_periodsub WHERE bdate <= ? AND ndate >= ?"),
                          {QDate::currentDate(), QDate::currentDate()})
                  .toInt(),
              1);

    // The lowest codes are looked up instead of written out, so this test keeps working when the
    // demo's products or customers are renumbered.
    const QString first = conn.Scalar(QStringLiteral("SELECT MIN(productid) FROM tb_ic_product")).toString();
    const QString customer = conn.Scalar(QStringLiteral("SELECT MIN(id) FROM tb_ar_person")).toString();
    TradingDocumentForm* f = open(TradingKind::CashSale);
    // The print command is labelled like the toolbar's other commands.
    EXPECT_EQ(f->cmdPrintForm->text(), QString::fromUtf8("พิมพ์ฟอร์ม"));
    EXPECT_EQ(f->cmdPrintForm->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    type(f->txtPersonid, customer);
    typeCell(f, 1, salesline::ProductCode, first);
    typeCell(f, 1, salesline::Quantity, QStringLiteral("2"));
    // Settles the sale in cash, which is why account 1110 is expected below with the whole grand
    // total as its debit. The total is read only after this click.
    f->paymentRemainder->cmdAutoPrice[0]->click();
    const Decimal grand = f->document().grandTotal();
    // With a total of zero the comparisons of debit and credit below would also hold for an empty
    // voucher.
    ASSERT_GT(grand, Decimal());

    // The proposal is built when the ledger page is shown, so the page is opened and pending
    // events are run before the entry is read.
    f->outerTabs->setCurrentIndex(f->pageIndex(OuterPage::Ledger));
    QApplication::processEvents();
    LedgerTab* t = f->ledgerTab;
    const QStringList rows = texts(t->entry().lines);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(t->grid->totalDebit(), grand);
    EXPECT_EQ(t->grid->totalCredit(), grand);
    EXPECT_EQ(t->entry().book, QStringLiteral("SV"));
    EXPECT_TRUE(rows.contains(QStringLiteral("1110 %1 0.00").arg(grand.toString(2)))) << rows.join(", ").toStdString();
    // The amount must begin with a digit from 1 to 9: "4110 0.00 200.00" matches and "4110 0.00
    // 0.00" does not. Exactly one such line may exist, so sales split over two lines would fail.
    EXPECT_TRUE(rows.filter(QRegularExpression(QStringLiteral("^4110 0.00 [1-9]"))).size() == 1)
        << rows.join(", ").toStdString();
    EXPECT_TRUE(rows.filter(QRegularExpression(QStringLiteral("^2140 0.00 [1-9]"))).size() == 1)
        << rows.join(", ").toStdString();
    EXPECT_FALSE(ledgerEntryFault(t->entry().lines, LedgerEntryRules{}));

    printsources::TradingDocumentSource invoice(conn, f->document(), false);
    formprint::PrintSlots v;
    invoice.fillHeader(v);
    // Print slots are addressed by position, so moving a header field in the source breaks this
    // check. The literal has to agree with the tax id of the demo company.
    EXPECT_EQ(v.t[5], QStringLiteral("0105569000123"));
    EXPECT_FALSE(v.t[2].isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A credit sale saved with the toolbar, then another typed and saved at the question the
// add-new command asks: each is stored with its own customer, line and balanced voucher,
// the window goes on to a new number, and what is typed next lands in its first box.
TEST_P(DemoCompanyTest, ACreditSaleSavedThenAnotherSavedAtTheQuestionEachKeepTheirOwn) {
    TradingDocumentForm* f = open(TradingKind::CreditSale);
    // Unlike the first test, this one depends on fixed codes: product A001, store 01 and customers
    // C001 and C002 must stay in the demo rows.
    const auto fill = [&](const QString& customer, const QString& taxno, const QString& quantity) {
        type(f->txtPersonid, customer);
        type(f->txtTaxno, taxno);
        typeCell(f, 1, salesline::ProductCode, QStringLiteral("A001"));
        typeCell(f, 1, salesline::Store, QStringLiteral("01"));
        typeCell(f, 1, salesline::Quantity, quantity);
    };
    // Collects three numbers: the first sale's, the one the window offers after the toolbar save
    // (used by the second sale), and the one offered after add-new.
    QStringList numbers{f->txtDocno->text()};
    fill(QStringLiteral("C001"), QStringLiteral("IV001"), QStringLiteral("2"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    numbers << f->txtDocno->text();
    fill(QStringLiteral("C002"), QStringLiteral("IV002"), QStringLiteral("3"));
    // The question is asked while the click is still running, so its answer has to be queued
    // beforehand.
    answers = {MsgAnswer::Yes};
    f->cmdAddNew->click();
    EXPECT_EQ(shownTexts(), QStringList{kSaveQuestion});
    numbers << f->txtDocno->text();
    // The set drops duplicates, so the sizes agree only when all three numbers differ.
    EXPECT_EQ(numbers.size(), QSet<QString>(numbers.begin(), numbers.end()).size()) << numbers.join(u' ').toStdString();

    // The join gives one row per stored line, so the exact list also rules out extra or doubled
    // lines. The cast makes the quantity read "2" on both engines, and the order by number expects
    // the second sale's number to sort after the first's.
    EXPECT_EQ(
        rowsOf(
            QStringLiteral("SELECT h.docno, h.personid, h.taxno, CAST(s.quantity AS INTEGER) FROM tb_sal_saledebit h "
                           "JOIN tb_sal_saledebit_sub s ON s.docno = h.docno ORDER BY h.docno")),
        (QStringList{numbers[0] + QStringLiteral("|C001|IV001|2"), numbers[1] + QStringLiteral("|C002|IV002|3")}));
    // Each sale's voucher is staged under its own number and balances.
    EXPECT_EQ(
        rowsOf(QStringLiteral(
            "SELECT docno_ref, CASE WHEN SUM(CASE WHEN drcr = 1 THEN amount ELSE 0 END) = "
            "SUM(CASE WHEN drcr = 2 THEN amount ELSE 0 END) THEN 'balanced' ELSE 'not' END FROM tb_gl_transsub2plm "
            "WHERE app_rec = 'SAL' GROUP BY docno_ref ORDER BY docno_ref")),
        (QStringList{numbers[0] + QStringLiteral("|balanced"), numbers[1] + QStringLiteral("|balanced")}));

    EXPECT_TRUE(f->IsAddNew());
    EXPECT_FALSE(f->IsChanged());
    // Focus may rest on an inner editor of the date box rather than on the box itself, so either
    // is accepted. The null check comes first because the failure message reads the widget's name.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == static_cast<QWidget*>(f->txtDocdate) || f->txtDocdate->isAncestorOf(focus))
        << focus->objectName().toStdString();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Every money pattern and posting template of the demo has its book, and with amounts
// that add up its rows make a balanced voucher whose every line names an account of the
// chart: receipts, payments, receivables, payables, cheque results, other income and
// expenses.
TEST_P(DemoCompanyTest, EveryMoneyPatternProposesABalancedVoucherOnTheChart) {
    using postings::DocumentAmounts;
    // The parts of the receipt meet with other expenses on the paid side and other income on the
    // owed side: 305 + 200 + 440 + 20 + 30 + 10 = 1005 = 1000 + 5. The transfer fee and the VAT
    // are outside this sum.
    DocumentAmounts receipt;
    receipt.total = Decimal(1000);
    receipt.cash = Decimal(305);
    receipt.cheques = Decimal(200);
    receipt.transfer = Decimal(440);
    receipt.transferFee = Decimal(10);
    receipt.feeBySeller = true;
    receipt.discount = Decimal(20);
    receipt.withholding = Decimal(30);
    receipt.otherExpenses = Decimal(10);
    receipt.otherIncome = Decimal(5);
    receipt.vat = Decimal(70);
    // For a payment, other income and other expenses change sides, so the cash must be 10 higher:
    // 315 + 200 + 440 + 20 + 30 + 5 = 1010 = 1000 + 10. Changing one amount of the receipt means
    // working out both cash figures again.
    DocumentAmounts payment = receipt;
    payment.feeBySeller = false;
    payment.cash = Decimal(315);
    // Here the grand total is the discounted amount plus VAT, 1000 + 70 = 1070; the withholding of
    // 30 is not taken off it.
    DocumentAmounts debt;
    debt.total = Decimal(1000);
    debt.afterDiscount = debt.total;
    debt.vat = Decimal(70);
    debt.withholding = Decimal(30);
    debt.grandTotal = Decimal(1070);
    DocumentAmounts cheque;
    cheque.bankAmount = Decimal(1000);
    cheque.accountFee = Decimal(20);

    const QString customer = conn.Scalar(QStringLiteral("SELECT MIN(id) FROM tb_ar_person")).toString();
    const QString supplier = conn.Scalar(QStringLiteral("SELECT MIN(id) FROM tb_ap_person")).toString();
    const QString book = conn.Scalar(QStringLiteral("SELECT MIN(acc_id) FROM tb_sys_bankbook")).toString();
    const postings::Account bank = postings::bankBookAccount(conn, book);
    ASSERT_FALSE(bank.accno.isEmpty());
    // Returns the accounts that the chart does not hold exactly once, so a duplicated account is
    // reported as well as an absent one. An empty list means every line is on the chart.
    auto onChart = [&](const postings::VoucherLines& lines) {
        QStringList missing;
        for (const auto& l : lines)
            if (conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_accchart WHERE accno = ?"), {l.accno}).toInt() !=
                1)
                missing << l.accno;
        return missing;
    };

    QStringList ids{"$SAL08", "$SAL09", "$PUR08", "$PUR09", "$CQ03", "$CQ04", "$CQ05", "$CQ06"};
    // The number is padded to two digits, giving $AR01 to $AR04 here and $AP01 to $AP16 below;
    // with the eight listed above, 28 patterns are tried.
    for (int i = 1; i <= 4; ++i) ids << QStringLiteral("$AR%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 16; ++i) ids << QStringLiteral("$AP%1").arg(i, 2, 10, QLatin1Char('0'));
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        // The layout is looked up by id alone, while the stored rows come from the demo's tables.
        // Both go into fillPattern, so their row counts have to agree.
        const postings::PatternLayout* layout = postings::patternLayout(id);
        ASSERT_NE(layout, nullptr);
        const std::optional<postings::StoredPattern> stored = postings::loadVoucherPattern(conn, id);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->rows.size(), layout->rows.size());
        EXPECT_FALSE(stored->bookid.isEmpty());
        EXPECT_FALSE(stored->branchid.isEmpty());
        const bool sales = layout->person == Side::Sales;
        const postings::Account person = postings::personAccount(conn, layout->person, sales ? customer : supplier);
        // The prefix of the id picks the amounts; $AR and $AP patterns fall through to the debt.
        // It is a copy, so the person line added below for cheques does not reach the next
        // pattern.
        DocumentAmounts a = id.startsWith(QLatin1String("$SAL"))   ? receipt
                            : id.startsWith(QLatin1String("$PUR")) ? payment
                            : id.startsWith(QLatin1String("$CQ"))  ? cheque
                                                                   : debt;
        // Cheque patterns take their person side from a list. One line carries the full 1000, and
        // it is filled here because the account depends on whether this layout is for a customer
        // or a supplier.
        if (id.startsWith(QLatin1String("$CQ"))) a.personLines = {{person.accno, person.accname, cheque.bankAmount}};
        const postings::VoucherLines lines = postings::fillPattern(*layout, stored->rows, a, person, bank);
        // An empty voucher has equal totals of zero and would pass the balance check.
        ASSERT_FALSE(lines.isEmpty());
        const postings::VoucherTotals sums = postings::totalsOf(lines);
        EXPECT_TRUE(sums.balanced()) << texts(lines).join(", ").toStdString();
        EXPECT_TRUE(onChart(lines).isEmpty()) << onChart(lines).join(", ").toStdString();
    }
    // These templates are filled from their stored rows and the debt amounts alone, with no person
    // or bank account passed in.
    for (const char* id : {"E01", "I01"}) {
        SCOPED_TRACE(id);
        const std::optional<postings::StoredTemplate> t = postings::loadUserTemplate(conn, QLatin1String(id));
        ASSERT_TRUE(t.has_value());
        EXPECT_FALSE(t->bookid.isEmpty());
        const postings::VoucherLines lines = postings::fillTemplate(t->rows, debt);
        EXPECT_TRUE(postings::totalsOf(lines).balanced()) << texts(lines).join(", ").toStdString();
        EXPECT_TRUE(onChart(lines).isEmpty());
    }
}

// The demo bank's cheque layout is a section of the shipped config/printchq.ini, with its
// picture, so that a cheque of the demo prints and previews on it.
TEST_P(DemoCompanyTest, TheDemoBankPrintsOnAShippedChequeLayout) {
    const QString layout =
        conn.Scalar(QStringLiteral("SELECT chequeid FROM tb_sys_bank WHERE bankid = '01'")).toString();
    ASSERT_FALSE(layout.isEmpty());
    // "0" is the section for banks without a layout of their own, so the demo bank must name
    // another one.
    EXPECT_NE(layout, QStringLiteral("0"));
    // The layout reader is given only a section name and depends on this global for the folder.
    // The old value is put back before the checks, so a failing one cannot leave the demo path
    // behind for later tests.
    const QString saved = gs_apppath;
    gs_apppath = QStringLiteral(SUMVERA_SOURCE_DIR "/demo");
    const popups::ChequeLayout l = popups::readChequeLayout(layout);
    const popups::ChequeLayout none = popups::readChequeLayout(QStringLiteral("0"));
    gs_apppath = saved;
    EXPECT_TRUE(l.fileFound);
    EXPECT_TRUE(l.sectionFound);
    EXPECT_TRUE(l.badKeys.isEmpty()) << l.badKeys.join(u',').toStdString();
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(SUMVERA_SOURCE_DIR "/demo/Picture/Chq/") + l.picture))
        << l.picture.toStdString();
    EXPECT_TRUE(none.sectionFound);  // a bank without a layout of its own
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
    // X1 stood on the valid line before the fault, so its absence shows that rows already read are
    // not kept when a later one fails.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_unit WHERE unitid = 'X1'")).toInt(), 0);
}

INSTANTIATE_DB_TEST(DemoCompanyTest);
