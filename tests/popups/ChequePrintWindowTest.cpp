// The cheque print window refuses to print what would come out as the crossing alone:
// an unknown bank, no layout file, no section for the bank's layout, a value that is no
// number (the key named); a whole layout prints. Both engines.
#include "core/Maincode.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "popups/frm_Chq_PrintCheque.h"
#include "support/CompanyDbFixture.h"
#include "support/ModalAnswers.h"
#include "support/PdfText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using popups::frm_Chq_PrintCheque;

// The window under test finds its layout through the bank: tb_sys_bank.chequeid gives the number
// of a section in config/printchq.ini, which is looked up below gs_apppath. The fixture therefore
// points that path at a temporary folder and leaves writing the ini to the tests, so a missing
// file can be tried too.
class ChequePrintWindowTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // The base set-up may fail or skip, for instance when an engine is not there; without this
        // return the inserts below would run on a company that was never opened.
        if (HasFatalFailure() || IsSkipped()) return;
        openCompany();
        // gs_apppath is global and outlives the test, so its value is kept for TearDown before it
        // is overwritten.
        m_savedAppPath = gs_apppath;
        gs_apppath = tempPath();
        QDir().mkpath(tempPath() + QStringLiteral("/config"));
        // The three banks lead to sections 1, 2 and 3. The file of writeLayouts has a whole
        // section 1, a broken section 2 and no section 3.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname, chequeid) VALUES ('BBL', 'b', 1), "
                           "('KTB', 'k', 2), ('SCB', 's', 3)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'Acme')"));
    }
    void TearDown() override {
        gs_apppath = m_savedAppPath;
        CompanyDbTest::TearDown();
    }
    // Section 2 holds two values that are no numbers: "one" as Topmargin and "x" as the fifth part
    // of DATE. The file is closed when ini goes out of scope, so the text is on disk before a
    // window reads it.
    void writeLayouts() {
        QFile ini(tempPath() + QStringLiteral("/config/printchq.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[1]\r\nTopmargin=1\r\nLeftmargin=2\r\nOrientation=2\r\nDATE=Garuda,10,TRUE,12,1,TRUE\r\n"
            "[2]\r\nTopmargin=one\r\nDATE=Garuda,10,TRUE,12,x,TRUE\r\n");
    }
    QString m_savedAppPath;
};

TEST_P(ChequePrintWindowTest, PrintIsOfferedOnlyForAWholeLayout) {
    const struct {
        const char* bank;
        bool file;
        bool prints;
        const char* why;
    } cases[] = {
        {"BBL", false, false, "ไม่พบไฟล์ config/printchq.ini"}, {"BBL", true, true, ""},
        {"ZZZ", true, false, "ไม่พบ รหัสธนาคาร [ZZZ]"},         {"KTB", true, false, "มีค่าที่ไม่ใช่ตัวเลข: Topmargin, DATE"},
        {"SCB", true, false, "ไม่พบรูปแบบการพิมพ์เช็ค [3]"},
    };
    // The order of the cases matters: writeLayouts leaves its file behind, so the case without a
    // file has to come first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bank);
        if (c.file) writeLayouts();
        popups::ChequeToPrint cheque{QLatin1String(c.bank), QStringLiteral("20/03/2567"), Decimal(100),
                                     QStringLiteral("S1")};
        frm_Chq_PrintCheque w(conn, cheque);
        EXPECT_EQ(w.cmdPrint->isEnabled(), c.prints);
        if (c.prints) {
            EXPECT_TRUE(w.lblWhy->text().isEmpty());
        } else {
            EXPECT_TRUE(w.lblWhy->text().contains(QString::fromUtf8(c.why))) << w.lblWhy->text().toStdString();
        }
    }
}

// The window's own PDF button: the chosen file holds the cheque's slots; a file that
// cannot be written is told by name in Thai.
TEST_P(ChequePrintWindowTest, PdfButtonWritesTheChequeToTheChosenFile) {
    ScopedAnswers answering;
    QFile ini(tempPath() + QStringLiteral("/config/printchq.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        "[1]\r\nTopmargin=0\r\nLeftmargin=0\r\nDATE=Garuda,10,FALSE,12,1,TRUE\r\n"
        "CUSTOMER=Garuda,10,FALSE,2,3,TRUE\r\nAMOUNT=Garuda,10,FALSE,12,5,TRUE\r\n");
    // Closed by hand because ini stays in scope while the window reads the file.
    ini.close();
    QStringList errors;
    // The handler notes the message and closes the modal error window, which would otherwise wait
    // for a user.
    answering.errorWindow([&](frmErrDes& w) {
        errors << w.txtErrDesc->toPlainText();
        return int(ErrWindowClose);
    });
    const popups::ChequeToPrint cheque{QStringLiteral("BBL"), QStringLiteral("20/03/2567"),
                                       *Decimal::parse(QStringLiteral("1284.50")), QStringLiteral("S1")};
    frm_Chq_PrintCheque w(conn, cheque);
    ASSERT_TRUE(w.cmdPdf->isEnabled());
    // The name typed without its extension: the chooser gives it the filter's.
    const QString pdf = tempPath() + QStringLiteral("/cheque");
    answering.saveFile([&](const SaveFileRequest&) { return SaveFileAnswer{true, pdf, 1}; });
    w.cmdPdf->click();
    const QString text = pdfText(pdf + QStringLiteral(".pdf"));
    for (const char* slot : {"20/03/2567", "Acme", "==1,284.50=="})
        EXPECT_TRUE(text.contains(QLatin1String(slot))) << slot << " in " << text.toStdString();
    EXPECT_FALSE(w.printToPdf(tempPath() + QStringLiteral("/no-such-folder/cheque.pdf")));
    // answering is declared before errors and so outlives it; the handler holding a reference to
    // errors is taken out first.
    answering.errorWindow(nullptr);
    // Exactly one message also proves that the first save, to a folder that exists, raised none.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("ไม่สามารถบันทึกไฟล์ "))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("no-such-folder")));
}

INSTANTIATE_DB_TEST(ChequePrintWindowTest);

}  // namespace
