// The other income (E1) and the other expense (E2) printed from their stored rows on the
// templates a new company starts with, on both engines: the header slots (tax-invoice
// and document numbers, date, person, description; the income's joined address line
// only), the footer's figures and words, and the PDF read back.
#include "core/Maincode.h"
#include "core/Utf8.h"
#include "documents/otherincome/OtherIncomeExpense.h"
#include "formprint/AmountWords.h"
#include "formprint/DocumentPrint.h"
#include "printsources/otherincome/OtherIncomeExpenseSource.h"
#include "support/OpenPeriods.h"
#include "support/PdfText.h"
#include "support/PrintedCompany.h"

#include <QStandardPaths>

using namespace formprint;
using printsources::OtherIncomeExpenseSource;

namespace {

// Saves one document of each kind, loads it again and checks the slot values first and the printed
// page second. The test wraps what stored() returns in an OtherIncomeExpenseSource and passes one
// PrintSlots value through fillHeader and then fillFooter. The same source then goes to
// printSavedDocument with the template that tb_sys_printform names for the kind. stored() runs
// once for each kind on the same connection, so it resets the periods and the template row before
// each save.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

class OtherIncomeExpensePrintTest : public printtest::PrintedCompanyTest {
protected:
    // 10,000.00 with 7% VAT and 3% withholding, stored and read back.
    OtherIncomeExpense stored(OtherKind kind) {
        // The document number is set by hand below and load() asks for that same number, so
        // running_yn is switched off for these two rows before the save.
        for (const char* id : {"GL004", "GL005"})
            conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = ?"),
                         {QLatin1String(id)});
        // The second kind would find the periods left by the first, so both tables are emptied and
        // openPeriods starts from the same state each time.
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_period"));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_periodsub"));
        openPeriods(conn);
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_template WHERE tempid = 'T1'"));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_template (tempid, tempname) VALUES ('T1', 'none')"));
        OtherIncomeExpense d;
        d.kind = kind;
        d.docno = QStringLiteral("DOC-") + otherKind(kind).printCode;
        d.docdate = d.taxdate = QDate(2024, 3, 15);
        d.taxno = QStringLiteral("TAX-") + otherKind(kind).printCode;
        d.personid = QStringLiteral("C01");
        // The blanks around the text serve the T49 check, which expects them gone.
        d.description = u8("  ค่าเช่าป้าย  ");
        // Only the amount before VAT and the withholding rate are given; the 7% and the other
        // figures expected in the footer are not set by this test.
        d.amounts.total = d.amounts.calvat = dec("10000");
        d.amounts.withholdingPercent = dec("3");
        d.tempid = QStringLiteral("T1");
        d.ledger.post = false;
        Transaction tx(conn);
        OtherIncomeExpenseStore(conn).save(d, {});
        tx.commit();
        return *OtherIncomeExpenseStore(conn).load(kind, d.docno);
    }
};

TEST_P(OtherIncomeExpensePrintTest, EachKindPrintsItsStoredDocument) {
    // Without pdftotext only the PDF part is left out; the slot checks still run for both kinds.
    const bool pdf = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    for (const OtherKindRow& k : otherKinds()) {
        SCOPED_TRACE(k.printCode.toStdString());
        OtherIncomeExpenseSource src(conn, stored(k.kind));
        const QString stem = k.kind == OtherKind::Income ? QStringLiteral("el_income") : QStringLiteral("el_expense");
        EXPECT_EQ(src.name(), QStringLiteral("Header_") + stem);
        EXPECT_EQ(src.sectionName(PrintSection::Footer), QStringLiteral("Footer_") + stem);
        PrintSlots v;
        src.fillHeader(v);
        EXPECT_EQ(v.t[8], QStringLiteral("TAX-") + k.printCode);
        EXPECT_EQ(v.t[9], QStringLiteral("DOC-") + k.printCode);
        EXPECT_EQ(v.d[1], QStringLiteral("15/03/2567"));
        EXPECT_EQ(v.t[10], QStringLiteral("C01"));
        EXPECT_EQ(v.t[11], u8("ร้าน ผู้ใหญ่ลี้ การค้า"));
        EXPECT_EQ(v.t[49], u8("ค่าเช่าป้าย"));
        EXPECT_FALSE(v.t[12].isEmpty());
        EXPECT_EQ(v.t[155].isEmpty(), k.kind == OtherKind::Expense);
        src.fillFooter(v);
        // On 10,000 the VAT is 700 and the total 10,700. Withholding is 3% of the 10,000 before
        // VAT, so 300 and not 321, which leaves 10,700 - 300 = 10,400.
        EXPECT_EQ(v.n[9], dec("10000"));
        EXPECT_EQ(v.n[13], dec("7"));
        EXPECT_EQ(v.n[14], dec("700"));
        EXPECT_EQ(v.n[15], dec("10700"));
        EXPECT_EQ(v.n[53], dec("3"));
        EXPECT_EQ(v.n[54], dec("300"));
        EXPECT_EQ(v.n[55], dec("10400"));
        // T27 and T35 spell the total with VAT, T152 and T153 what is left after withholding.
        EXPECT_EQ(v.t[27], amountInThaiWords(dec("10700")));
        EXPECT_EQ(v.t[35], amountInEnglishWords(dec("10700")));
        EXPECT_EQ(v.t[152], amountInThaiWords(dec("10400")));
        EXPECT_EQ(v.t[153], amountInEnglishWords(dec("10400")));

        const QString form =
            conn.Scalar(QStringLiteral("SELECT filename FROM tb_sys_printform WHERE formid = ?"), {k.printCode})
                .toString();
        ASSERT_EQ(printCodeOf(form), k.printCode);
        if (!pdf) continue;
        const QString file = tempPath() + QStringLiteral("/") + k.printCode + QStringLiteral(".pdf");
        ASSERT_TRUE(printSavedDocument(form, &src, PrintTarget::Pdf, file));
        const QString text = pdfText(file);
        for (const QString& e : {QStringLiteral("DOC-") + k.printCode, QStringLiteral("TAX-") + k.printCode,
                                 u8("ค่าเช่าป้าย"), QStringLiteral("10,700.00"), QStringLiteral("300.00"),
                                 QStringLiteral("10,400.00"), bare(amountInThaiWords(dec("10400")))})
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(OtherIncomeExpensePrintTest);

}  // namespace
