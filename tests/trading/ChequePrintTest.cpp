// The cash purchase's first cheque printed on its bank's cheque layout through the real
// form and print window, on both engines: the texts placed by the layout's section of
// config/printchq.ini (date, company, payee, amount in figures and in words), the layout's
// orientation and crossing, the page written to PDF; a first row without a bank book
// cannot be printed; the second row's cheque is never printed from here.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "documents/ledger/JournalVoucher.h"
#include "formprint/AmountWords.h"
#include "forms/LineGrid.h"
#include "pages/PaymentTabs.h"
#include "popups/frm_Chq_PrintCheque.h"
#include "trading/TradingDocumentForm.h"
#include "trading/TradingFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

using J = JournalVoucher;
using popups::ChequeText;
using popups::frm_Chq_PrintCheque;

// Extracts the PDF's text with the external pdftotext tool ("-" sends it to standard output) and
// strips all whitespace, so that spacing and line breaks chosen by the extraction cannot affect a
// comparison. If the tool cannot start, the result is empty and the caller's contains checks fail.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

class ChequePrintTest : public TradingFormTest {
protected:
    void SetUp() override {
        TradingFormTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be checked here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        // With Thai years the date 2024-03-20 is expected as 20/03/2567, that is 2024 + 543.
        gi_yearlang = kLangThai;
        m_savedAppPath = gs_apppath;
        gs_apppath = tempPath();
        QDir().mkpath(tempPath() + QStringLiteral("/config"));
        QFile ini(tempPath() + QStringLiteral("/config/printchq.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The entries vary on purpose: half point sizes (10.5, 11.5), a lower-case true and a
        // surplus last item on AMOUNTENG. Orientation=2 is expected back as combo index 1.
        ini.write(
            "[0]\r\nTopmargin=1\r\nLeftmargin=2\r\nOrientation=2\r\nPayee=TRUE\r\n"
            "DATE=Garuda,10.5,TRUE,12,1,TRUE\r\nCOMPANY=Garuda,11.5,FALSE,1,1.5,true\r\n"
            "CUSTOMER=Garuda,12,FALSE,2,2.5,TRUE\r\nAMOUNT=Garuda,12,TRUE,12,3.5,TRUE\r\n"
            "AMOUNTTHAI=Garuda,11,FALSE,2,4.5,TRUE\r\nAMOUNTENG=Garuda,10,FALSE,2,5.5,TRUE,x\r\n");
        // Closing flushes the text to disk before the form reads it.
        ini.close();
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = ?"), {u8("บริษัท ตัวอย่าง จำกัด")});
        // Book K1 leads to bank BBL, and the grid rows below name only the book.
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', ?)"), {u8("กรุงเทพ")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid) VALUES "
                                    "('K1', ?, 'CA', 'BBL')"),
                     {u8("กระแสรายวัน")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S1', ?), ('S2', 'Acme Trading')"),
                     {u8("ผู้ขายดี")});
    }
    // The application path is a global, so it is put back for whatever runs next in the same
    // process.
    void TearDown() override {
        gs_apppath = m_savedAppPath;
        TradingFormTest::TearDown();
    }

    QString m_savedAppPath;
};

TEST_P(ChequePrintTest, TheFirstChequePrintsOnItsBanksLayout) {
    const Decimal amount = *Decimal::parse(QStringLiteral("1234.5"));
    const struct {
        const char* supplier;
        const char* book;  // of row 1
        const char* payee;
        // The words follow the payee's name: Thai for S1, English for S2. Both are expected in the
        // AmountThai label, while AmountEng stays empty.
        QString words;
    } cases[] = {
        {"S1", "K1", "ผู้ขายดี", formprint::amountInThaiWords(amount)},
        {"S2", "K1", "Acme Trading", formprint::amountInEnglishWords(amount)},
        {"S1", "", "", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payee);
        TradingDocumentForm* f = open(TradingKind::CashPurchase);
        type(f->txtPersonid, QString::fromLatin1(c.supplier));
        LineGrid* g = f->paymentTabs->grd_Cheque;
        if (*c.book) g->setValue(1, J::coBook, QString::fromLatin1(c.book));
        g->setValue(1, J::coChqno, QStringLiteral("1111"));
        g->setValue(1, J::coDate, QDate(2024, 3, 20));
        g->setValue(1, J::coAmount, QVariant::fromValue(amount));
        // Row 2 is printable in every case, so using it by mistake would show: the button would be
        // enabled in the third case, or 999.00 would reach the PDF.
        g->setValue(2, J::coBook, QStringLiteral("K1"));
        g->setValue(2, J::coChqno, QStringLiteral("2222"));
        g->setValue(2, J::coAmount, QVariant::fromValue(Decimal(999)));

        const QString pdf = tempPath() + QStringLiteral("/cheque.pdf");
        // All cases share this path; a page left from the previous case must not pass for the new
        // one.
        QFile::remove(pdf);
        bool opened = false;
        QTimer timer;
        timer.setInterval(20);
        // click() below blocks while the modal window is open, so the checks run from a timer that
        // the window's own event loop serves. Ticks before the window is active do nothing.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* w = qobject_cast<frm_Chq_PrintCheque*>(QApplication::activeModalWidget());
            if (!w) return;
            opened = true;
            EXPECT_EQ(w->cmdPrint->isEnabled(), bool(*c.book));
            if (*c.book) {
                EXPECT_EQ(w->labels[int(ChequeText::Date)]->text(), QStringLiteral("20/03/2567"));
                EXPECT_EQ(w->labels[int(ChequeText::Company)]->text(), u8("บริษัท ตัวอย่าง จำกัด"));
                EXPECT_EQ(w->labels[int(ChequeText::Customer)]->text(), u8(c.payee));
                EXPECT_EQ(w->labels[int(ChequeText::Amount)]->text(), QStringLiteral("== 1,234.50 =="));
                EXPECT_EQ(w->labels[int(ChequeText::AmountThai)]->text(), c.words);
                EXPECT_TRUE(w->labels[int(ChequeText::AmountEng)]->text().isEmpty());
                EXPECT_EQ(w->cboOrientation->currentIndex(), 1);
                EXPECT_TRUE(w->chkPayee->isChecked());
                EXPECT_EQ(w->layout().fields[int(ChequeText::Date)].size, 10);  // a half to the even
                // Rounding halves up would also give 12 here but 11 for the date's 10.5; rounding
                // halves down would give 11 here. The two sizes together pin the rule.
                EXPECT_EQ(w->layout().fields[int(ChequeText::Company)].size, 12);
                EXPECT_TRUE(w->printToPdf(pdf));
            } else {
                for (QLabel* l : w->labels) EXPECT_TRUE(l->text().isEmpty());
            }
            // Ends the modal loop in both branches; without it click() would not return.
            w->reject();
        });
        timer.start();
        f->paymentTabs->cmdPrintChq->click();
        timer.stop();
        // Without this check, a window that never opened would leave the expectations in the timer
        // unrun and unnoticed.
        EXPECT_TRUE(opened);
        if (*c.book) {
            const QString text = pdfText(pdf);
            // Whitespace is removed from the expected texts as well, to match what pdfText
            // returns.
            QStringList expected{QStringLiteral("20/03/2567"), u8("บริษัทตัวอย่างจำกัด"),
                                 u8(c.payee).remove(QLatin1Char(' ')), QStringLiteral("==1,234.50=="),
                                 QString(c.words).remove(QRegularExpression(QStringLiteral("\\s")))};
            for (const QString& e : expected)
                EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("999.00")));
        }
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
    }
}

}  // namespace

// TEST_P only defines the pattern; the instantiation makes it run.
INSTANTIATE_DB_TEST(ChequePrintTest);
