// The customer receipt and the supplier payment printed from their saved value on the
// templates a new company starts with, on both engines: to PDF and read back, each
// settled document with its due date and tax invoice, the totals and the words.
#include "documents/debts/Settlement.h"
#include "formprint/AmountWords.h"
#include "formprint/DocumentPrint.h"
#include "printsources/debts/SettlementSource.h"
#include "support/PdfText.h"
#include "support/PrintedCompany.h"

#include <QStandardPaths>

using namespace formprint;
using printsources::SettlementSource;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

class SettlementPrintTest : public printtest::PrintedCompanyTest {
protected:
    void SetUp() override {
        PrintedCompanyTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        for (const Side side : {Side::Sales, Side::Purchase}) {
            const QString t = side == Side::Sales ? u8("tb_ar_createar") : u8("tb_ap_createap");
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, duedate, personid, taxno, taxdate, "
                                        "afterdiscount, basevat, amountvat) VALUES ('SAL', 'IV-1', '2024-02-01', "
                                        "'2024-03-02', 'C01', 'TX-1', '2024-02-03', 1000, 1000, 70)")
                             .arg(t));
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                        "amountvat) VALUES ('AR', 'IV-2', '2024-02-05', 'C01', 'TX-2', 200, 0)")
                             .arg(t));
        }
    }
    Settlement saved(Side side) {
        Settlement s;
        s.side = side;
        s.docno = QStringLiteral("RC-9");
        s.docdate = QDate(2024, 3, 15);
        s.personid = QStringLiteral("C01");
        s.remark1 = u8("  ชำระตามใบวางบิล  ");
        for (const OpenDebt& d : OpenDebts(conn, side).list({QStringLiteral("C01"), {}, {}, {}}))
            s.lines << Settlement::lineOf(d);
        s.lines[1].setAmount(settleline::Payment, dec("150"));
        s.payCash = dec("1220");
        Transaction tx(conn);
        SettlementStore(conn, side).save(s, QString());
        tx.commit();
        return *SettlementStore(conn, side).load(QStringLiteral("RC-9"));
    }
};

TEST_P(SettlementPrintTest, EachSettlementPrintsItsSavedLinesToPdf) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    for (const Side side : {Side::Sales, Side::Purchase}) {
        const SettlementKind& k = settlementKind(side);
        SCOPED_TRACE(k.printCode.toStdString());
        SettlementSource src(conn, saved(side));
        EXPECT_EQ(src.name(), side == Side::Sales ? u8("Header_ar_receipt") : u8("Header_ap_payment"));
        PrintSlots v;
        src.fillRow(0, v);
        EXPECT_EQ(v.d[4], QStringLiteral("02/03/2567"));
        EXPECT_EQ(v.d[5], QStringLiteral("03/02/2567"));
        src.fillFooter(v);
        EXPECT_EQ(v.n[14], dec("70"));
        EXPECT_EQ(v.t[28], QStringLiteral("X"));
        EXPECT_EQ(v.t[29], QString());
        const QString form =
            conn.Scalar(QStringLiteral("SELECT filename FROM tb_sys_printform WHERE formid = ?"), {k.printCode})
                .toString();
        ASSERT_EQ(printCodeOf(form), k.printCode);
        const QString pdf = tempPath() + QStringLiteral("/") + k.printCode + QStringLiteral(".pdf");
        ASSERT_TRUE(printSavedDocument(form, &src, PrintTarget::Pdf, pdf));
        const QString text = pdfText(pdf);
        for (const QString& e :
             {u8("RC-9"), u8("15/03/2567"), u8("IV-1"), u8("IV-2"), u8("01/02/2567"), u8("02/03/2567"), u8("TX-1"),
              u8("1,070.00"), u8("150.00"), u8("1,220.00"), u8("ชำระตามใบวางบิล"), bare(amountInThaiWords(dec("1220")))})
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace

INSTANTIATE_DB_TEST(SettlementPrintTest);
