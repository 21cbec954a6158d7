// The cancel archive's vouchers printed on their book's voucher template, on both engines:
// the archived lines in line order with the chart's names, an account that left the chart
// printed by its code, the archived total; nothing read from the journal.
#include "db/DbValue.h"
#include "printsources/ledger/CancelledVoucherPrint.h"
#include "support/PdfText.h"
#include "support/PrintedCompany.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QStandardPaths>

using namespace printsources;

namespace {

// Archives one cancelled voucher with two lines, then checks it first as the rows
// cancelledVoucherData returns and then as text read back from the PDF that printCancelledVoucher
// writes. SetUp also stores a journal voucher under the same key but with another description, so
// reading the wrong table shows up in the print. The book row names the template, and
// installTemplates puts that file where the test's printing can find it.
class CancelledVoucherPrintTest : public printtest::PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        // Stops here if the base set-up failed or skipped, since the inserts below need its
        // connection.
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname, formname) VALUES ('JV', 'j', "
                           "'VOUCHER.VOU')"));
        // Account 1100 is the only one of the two used that is in the chart. 9999 is left out on
        // purpose, to stand for an account that is gone.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES ('1100', ?, 1, 0)"),
            {QStringLiteral("เงินสด")});
        // Four decimals let the test tell an exact total from one rounded on the way.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_cancel (apprecord, bookid, docno, docdate, description, total, "
                           "recdate, desccancel) VALUES ('GL', 'JV', 'C-1', ?, 'archived', 12.3456, ?, 'why')"),
            {QDate(2024, 3, 1), QDate(2024, 3, 5)});
        // 9999 comes first although it is the higher code, so sorting by account instead of by
        // line would swap the rows and fail the test. Debit and credit balance at 12.3456.
        const struct {
            const char* accno;
            const char* dr;
            const char* cr;
        } lines[] = {{"9999", "0", "12.3456"}, {"1100", "12.3456", "0"}};
        // Raised before use, so the lines are stored as rowitem 1 and 2.
        int row = 0;
        for (const auto& l : lines)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_cancelsub (apprecord, bookid, docno, accno, depid, "
                                        "projectid, amountdr, amountcr, rowitem) VALUES ('GL', 'JV', 'C-1', ?, '-', "
                                        "'-', ?, ?, ?)"),
                         {QLatin1String(l.accno), QVariant::fromValue(*Decimal::parse(QString::fromLatin1(l.dr))),
                          QVariant::fromValue(*Decimal::parse(QString::fromLatin1(l.cr))), ++row});
        // A journal voucher under the same key that must not print.
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                    "postgl) VALUES ('GL', 'JV', 'C-1', ?, 'journal', 1, 0)"),
                     {QDate(2024, 3, 1)});
    }
    void installTemplates() override {
        // The folder is made first because QFile::copy does not create missing directories. Only
        // the template that book JV names is copied.
        QDir().mkpath(tempPath() + QStringLiteral("/FormPrint"));
        QFile::copy(QStringLiteral(SUMVERA_SOURCE_DIR "/demo/FormPrint/VOUCHER.VOU"),
                    tempPath() + QStringLiteral("/FormPrint/VOUCHER.VOU"));
    }
};

}  // namespace

TEST_P(CancelledVoucherPrintTest, TheArchivedVoucherPrintsItsArchivedLines) {
    // The rows are checked before pdftotext is looked for, so this half runs even on a machine
    // without the tool.
    const VoucherPrintData data = cancelledVoucherData(conn, QStringLiteral("JV"), QStringLiteral("C-1"));
    ASSERT_EQ(data.rows.size(), 2);
    EXPECT_EQ(textFromDb(data.rows[0].at(int(PrintColumn::AccNo))), QStringLiteral("9999"));
    EXPECT_EQ(textFromDb(data.rows[1].at(int(PrintColumn::AccName))), QStringLiteral("เงินสด"));
    // Description and total belong to the voucher's header, but are read here from a line's row.
    EXPECT_EQ(textFromDb(data.rows[0].at(int(PrintColumn::Description))), QStringLiteral("archived"));
    EXPECT_EQ(decimalFromDb(data.rows[0].at(int(PrintColumn::Total))), *Decimal::parse(QStringLiteral("12.3456")));
    // An unknown number gives an empty result, not an error.
    EXPECT_TRUE(cancelledVoucherData(conn, QStringLiteral("JV"), QStringLiteral("NONE")).rows.isEmpty());

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    const QString pdf = tempPath() + QStringLiteral("/cancelled.pdf");
    ASSERT_TRUE(printCancelledVoucher(conn, QStringLiteral("JV"), QStringLiteral("C-1"), PrintTarget::Pdf, pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("archived")));
    // This word is stored only in the journal voucher with the same key, so finding it would mean
    // the journal had been read.
    EXPECT_FALSE(text.contains(QStringLiteral("journal")));
    EXPECT_TRUE(text.contains(QStringLiteral("9999")));
    // Either the rounded or the full figure is accepted, as the number of decimals is not what
    // this test pins down.
    EXPECT_TRUE(text.contains(QStringLiteral("12.35")) || text.contains(QStringLiteral("12.3456")));
}

INSTANTIATE_DB_TEST(CancelledVoucherPrintTest);
