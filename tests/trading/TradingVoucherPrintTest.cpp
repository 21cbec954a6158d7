// The voucher on a trading document's ledger page printed on its book's template, through
// the real form on both engines: a cash sale's voucher, with its payment, previewed and
// written to PDF as the page shows it; the refusals (unbalanced, an amount without an
// account, a book without a template, a missing file); a voucher that outgrows the
// template's page asks for the printer first.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "documents/ledger/JournalVoucher.h"
#include "formprint/CurrentPrinter.h"
#include "formprint/frmFormPrint.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LineGrid.h"
#include "pages/LedgerTab.h"
#include "pages/PaymentTabs.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingFixture.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

using K = TradingKind;
using J = JournalVoucher;

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

AccountLine line(const char* accno, const char* name, const char* debit, const char* credit) {
    AccountLine l;
    l.accno = QString::fromUtf8(accno);
    l.accname = QString::fromUtf8(name);
    l.debit = *Decimal::parse(QString::fromLatin1(debit));
    l.credit = *Decimal::parse(QString::fromLatin1(credit));
    return l;
}

class TradingVoucherPrintTest : public TradingFormTest {
protected:
    void SetUp() override {
        TradingFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        gi_yearlang = kLangThai;
        m_savedAppPath = gs_apppath;
        gs_apppath = tempPath();
        const QString forms = tempPath() + QStringLiteral("/FormPrint/");
        QDir().mkpath(forms);
        QFile::copy(QStringLiteral(SUMVERA_SOURCE_DIR "/demo/FormPrint/VOUCHER.VOU"),
                    forms + QStringLiteral("VOUCHER.VOU"));
        // The same voucher with two lines to a page.
        QFile in(forms + QStringLiteral("VOUCHER.VOU"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray small = in.readAll();
        small.replace(".PAPERSIZE A4,15,40", ".PAPERSIZE A4,2,40");
        QFile out(forms + QStringLiteral("SMALL.VOU"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(small);
        out.close();

        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname, formname) VALUES "
                           "('JV', 'JV', 'VOUCHER.VOU'), ('NF', 'NF', NULL), ('MS', 'MS', 'MISSING.VOU'), "
                           "('SM', 'SM', 'SMALL.VOU')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name) VALUES ('C1', '01', ?)"),
                     {u8("ลูกค้าดี")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', ?)"), {u8("กรุงเทพ")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('B01', ?)"),
                     {u8("สีลม")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                                    "VALUES ('K1', ?, 'SA', 'BBL', 'B01')"),
                     {u8("ออมทรัพย์")});
    }
    void TearDown() override {
        gs_apppath = m_savedAppPath;
        TradingFormTest::TearDown();
    }

    // A cash sale to C1 whose page shows the voucher in book `book`.
    TradingDocumentForm* cashSale(const QString& book, const QVector<AccountLine>& lines) {
        TradingDocumentForm* f = open(K::CashSale);
        f->txtDocno->setText(QStringLiteral("SC0001"));
        type(f->txtPersonid, QStringLiteral("C1"));
        f->txtDescription->setText(u8("ขายเงินสด"));
        f->ledgerTab->txtBookID->setText(book);
        f->ledgerTab->grid->setLines(lines);
        return f;
    }

    // Clicks the print button; a preview window that opens is written to `pdf` and closed.
    bool clickPrint(TradingDocumentForm* f, const QString& pdf = QString()) {
        bool previewed = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* w = qobject_cast<formprint::frmFormPrint*>(QApplication::activeModalWidget());
            if (!w) return;
            previewed = true;
            if (!pdf.isEmpty()) {
                EXPECT_TRUE(w->printToPdfFile(pdf));
            }
            w->reject();
        });
        timer.start();
        EXPECT_TRUE(f->ledgerTab->cmdPrintVoucher->isEnabled());
        f->ledgerTab->cmdPrintVoucher->click();
        timer.stop();
        return previewed;
    }

    QString m_savedAppPath;
};

// The voucher as the page shows it, with the cash, cheque and transfer of the payment
// page, even though it was never saved; printing changes nothing of the document.
TEST_P(TradingVoucherPrintTest, CashSaleVoucherPrintsAsThePageShowsIt) {
    TradingDocumentForm* f = cashSale(
        QStringLiteral("JV"), {line("1110-01", "เงินสด", "500", "0"), line("1120-01", "เช็ครับ", "1234.5", "0"),
                               line("1130-01", "เงินฝาก", "300", "0"), line("4110-01", "ขายสินค้า", "0", "2034.5")});
    f->txtpay_chash->setValue(Decimal(500));
    PaymentTabs* p = f->paymentTabs;
    type(p->txtAcc_bookid, QStringLiteral("K1"));
    p->txtAmount->setValue(Decimal(300));
    DocumentLine cheque = blankLine(p->grd_Cheque->descriptor());
    cheque.setText(J::ciBank, QStringLiteral("BBL"));
    cheque.setText(J::ciBranch, QStringLiteral("B01"));
    cheque.setText(J::ciKind, QStringLiteral("N"));
    cheque.setText(J::ciChqno, QStringLiteral("7654321"));
    cheque.setDate(J::ciDate, QDate(2024, 3, 20));
    for (int c : {J::ciAmount, J::ciRemain, J::ciPaid}) cheque.setAmount(c, *Decimal::parse(QStringLiteral("1234.5")));
    p->grd_Cheque->setLines({cheque});
    const QVector<AccountLine> before = f->ledgerTab->grid->lines();
    const bool changed = f->IsChanged();

    const QString pdf = tempPath() + QStringLiteral("/voucher.pdf");
    EXPECT_TRUE(clickPrint(f, pdf));
    const QString text = pdfText(pdf);
    for (const char* expected :
         {"SC0001", "คุณลูกค้าดี", "ขายเงินสด", "15/03/2567", "1110-01", "เงินสด", "1120-01", "1,234.50", "4110-01",
          "ขายสินค้า", "2,034.50", "2,034.50", "[X]เงินสด", "[X]เช็ค", "[X]เงินโอนกรุงเทพ-/-สีลม", "7654321", "20/03/2567"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(f->ledgerTab->grid->lines().size(), before.size());
    EXPECT_EQ(f->IsChanged(), changed);
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Each refusal shows its message and prints nothing; an amount without an account makes
// its row current.
TEST_P(TradingVoucherPrintTest, RefusedVouchersPrintNothing) {
    const struct {
        const char* book;
        QVector<AccountLine> lines;
        const char* message;
        int row;
    } cases[] = {
        {"JV",
         {line("1110-01", "เงินสด", "1000", "0"), line("4110-01", "ขาย", "0", "999.99")},
         "ยอดไม่สมดุลย์ โปรดตรวจสอบอีกครั้ง..",
         0},
        {"JV",
         {line("1110-01", "เงินสด", "100", "0"), line("4110-01", "ขาย", "0", "100"), line("   ", "", "100", "0"),
          line("4120-01", "อื่น", "0", "100")},
         "โปรดตรวจสอบ รูปแบบหรือการบันทึกบัญชี \r\nว่ามีการกำหนดผังบัญชีครบถ้วนถูกต้อง หรือไม่..",
         3},
        {"JV",
         {line("1110-01", "เงินสด", "100", "0"), line("9999-99", "", "0", "100")},
         "โปรดตรวจสอบ รูปแบบหรือการบันทึกบัญชี \r\nว่ามีการกำหนดผังบัญชีครบถ้วนถูกต้อง หรือไม่..",
         2},
        {"NF", {line("1110-01", "เงินสด", "100", "0"), line("4110-01", "ขาย", "0", "100")}, "โปรดระบุชื่อฟอร์มที่จะพิมพ์..", 0},
        {"MS", {line("1110-01", "เงินสด", "100", "0"), line("4110-01", "ขาย", "0", "100")}, "ไม่พบไฟล์ MISSING.VOU", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        shown.clear();
        TradingDocumentForm* f = cashSale(QString::fromLatin1(c.book), c.lines);
        EXPECT_FALSE(clickPrint(f));
        EXPECT_EQ(shownTexts(), QStringList{QString::fromUtf8(c.message)});
        if (c.row) {
            EXPECT_EQ(f->ledgerTab->grid->grd_Post2gl->Row(), c.row);
        }
    }
}

// A voucher with as many lines as the template's page holds asks for the printer; No
// prints nothing and says nothing more; Yes prints and tells the form. Fewer lines go to
// the preview.
TEST_P(TradingVoucherPrintTest, AVoucherThatFillsThePageAsksForThePrinter) {
    TradingDocumentForm* f =
        cashSale(QStringLiteral("SM"), {line("1110-01", "เงินสด", "100", "0"), line("4110-01", "ขาย", "0", "100")});
    answers.push_back(MsgAnswer::No);
    EXPECT_FALSE(clickPrint(f));
    EXPECT_EQ(shownTexts(), QStringList{u8("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย..")});
    EXPECT_FALSE(f->printedSheet());
    // Yes: straight to the printer, and the form knows the sheet went to paper.
    shown.clear();
    const QString out = tempPath() + QStringLiteral("/printer.pdf");
    formprint::currentPrinter().setOutputFormat(QPrinter::PdfFormat);
    formprint::currentPrinter().setOutputFileName(out);
    answers.push_back(MsgAnswer::Yes);
    EXPECT_FALSE(clickPrint(f));
    formprint::currentPrinter().setOutputFileName(QString());
    EXPECT_EQ(shownTexts(),
              (QStringList{u8("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย.."), u8("ทำการพิมพ์ เอกสารเรียบร้อย..")}));
    EXPECT_TRUE(f->printedSheet());
    EXPECT_TRUE(pdfText(out).contains(QStringLiteral("1110-01")));
    shown.clear();
    f->ledgerTab->grid->setLines({line("1110-01", "เงินสด", "100", "0"), line("4110-01", "ขาย", "0", "100")});
    f->ledgerTab->txtBookID->setText(QStringLiteral("JV"));
    EXPECT_TRUE(clickPrint(f));
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_FALSE(f->printedSheet());  // the preview closed without printing
}

}  // namespace

INSTANTIATE_DB_TEST(TradingVoucherPrintTest);
