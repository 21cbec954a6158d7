// The receivable and payable creation, increase and decrease documents printed from their
// stored rows on the templates a new company starts with, on both engines: every print
// code to PDF, read back for the number, the person, the dates, the tax invoice (an
// adjustment's referenced one with its date and value) and the amounts with their words.
#include "catalog/LookupCatalog.h"
#include "core/Maincode.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/debts/DebtDocument.h"
#include "formprint/AmountWords.h"
#include "formprint/DocumentPrint.h"
#include "formprint/FormPrintJob.h"
#include "printsources/debts/DebtDocumentSource.h"
#include "support/OpenPeriods.h"
#include "support/PdfText.h"
#include "support/PrintedCompany.h"

#include <QStandardPaths>

using namespace formprint;
using printsources::DebtDocumentSource;

namespace {

class DebtDocumentPrintTest : public printtest::PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = ?, IsHeadOffice = 'Y'"),
                     {u8("บริษัท ค้าส่งไทย จำกัด")});
        for (const char* t : {"tb_ar_person", "tb_ap_person"})
            conn.Execute(
                QStringLiteral("INSERT INTO %1 (id, name, address) VALUES ('C01', ?, ?)").arg(QLatin1String(t)),
                {u8("ร้านทองดี"), u8("๑๒ ถนนสุขุมวิท")});
        openPeriods(conn);
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0"));
        // The invoice the adjustments refer to, of each side.
        for (const char* status : {"S", "P"})
            conn.Execute(QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, doctype, docno_ref, taxno, taxdate, "
                                        "personid, statustax, amount) VALUES ('X', 'X', 'ORIG', 'INV-9', '2024-02-01', "
                                        "'C01', ?, 5000)"),
                         {QLatin1String(status)});
    }

    // `effect`: a creation's sign ("-" lowers the debt); an adjustment keeps its kind's.
    DebtDocument store(DebtKind kind, const QString& effect = QString()) {
        DebtDocument d = DebtDocument::blank(kind);
        if (!effect.isEmpty()) d.effect = effect;
        d.docno = QStringLiteral("DOC-") + d.row().printCode;
        d.docdate = QDate(2024, 3, 15);
        d.duedate = QDate(2024, 4, 14);
        d.creditTerm = 30;
        d.sendno = QStringLiteral("SN-1");
        d.taxno = d.docno;
        d.taxdate = d.docdate;
        d.sendnoRef = QStringLiteral("SN-1");
        d.taxnoRef = QStringLiteral("INV-9");
        d.personid = QStringLiteral("C01");
        d.description = u8("  ค่าบริการติดตั้ง  ");
        d.total = Decimal(1000);
        d.calvat = Decimal(1000);
        d.vatRate = Decimal(7);
        d.discount = Decimal(100);
        d.applyAmounts(debtAmounts(d.amountTerms()));
        Transaction tx(conn);
        DebtDocumentStore(conn).save(d, {});
        tx.commit();
        return *DebtDocumentStore(conn).load(kind, d.key());
    }
};

TEST_P(DebtDocumentPrintTest, EachPrintCodePrintsItsStoredDocument) {
    const bool pdf = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    for (const DebtKindRow& k : debtKinds()) {
        SCOPED_TRACE(k.printCode.toStdString());
        DebtDocumentSource src(conn, store(k.kind));
        const QString stem =
            QStringLiteral("%1_%2").arg(k.side == Side::Sales ? "ar" : "ap", k.isCreation() ? "create" : "adjust");
        EXPECT_EQ(src.name(), QStringLiteral("Header_") + stem);
        EXPECT_EQ(src.sectionName(PrintSection::Footer), QStringLiteral("Footer_") + stem);
        EXPECT_EQ(src.rowCount(), 0);
        PrintSlots v;
        src.fillHeader(v);
        EXPECT_EQ(v.t[35], QStringLiteral("DOC-") + k.printCode);
        EXPECT_EQ(v.t[9], k.isCreation() ? QStringLiteral("DOC-") + k.printCode : QStringLiteral("INV-9"));
        EXPECT_EQ(v.d[1], QStringLiteral("15/03/2567"));
        EXPECT_EQ(v.d[2], k.isCreation() ? QString() : QStringLiteral("01/02/2567"));
        EXPECT_EQ(v.d[3], QStringLiteral("14/04/2567"));
        EXPECT_EQ(v.t[10], QStringLiteral("C01"));
        EXPECT_EQ(v.t[11], u8("ร้านทองดี"));
        EXPECT_EQ(v.t[36], QStringLiteral("30"));
        EXPECT_EQ(v.t[49], u8("ค่าบริการติดตั้ง"));
        src.fillFooter(v);
        // 1,000 less 100, VAT 63 on 900: 963.
        EXPECT_EQ(v.n[14], Decimal(63));
        EXPECT_EQ(v.n[15], Decimal(963));
        EXPECT_EQ(v.t[27], amountInThaiWords(Decimal(963)));
        if (k.isCreation()) {
            EXPECT_EQ(v.n[9], Decimal(1000));
            EXPECT_EQ(v.n[11], Decimal(100));
            EXPECT_EQ(v.n[12], Decimal(900));
            EXPECT_EQ(v.n[50], Decimal(900));
        } else {
            EXPECT_EQ(v.n[9], Decimal(5000));
            EXPECT_EQ(v.n[11], k.lowers() ? Decimal(4000) : Decimal(6000));
            EXPECT_EQ(v.n[12], Decimal(1000));
            EXPECT_EQ(v.t[28], amountInEnglishWords(Decimal(963)));
        }

        const QString form =
            conn.Scalar(QStringLiteral("SELECT filename FROM tb_sys_printform WHERE formid = ?"), {k.printCode})
                .toString();
        ASSERT_EQ(printCodeOf(form), k.printCode);
        if (!pdf) continue;
        const QString file = tempPath() + QStringLiteral("/") + k.printCode + QStringLiteral(".pdf");
        ASSERT_TRUE(printSavedDocument(form, &src, PrintTarget::Pdf, file));
        const QString text = pdfText(file);
        QStringList expected = {
            QStringLiteral("DOC-") + k.printCode, u8("บริษัทค้าส่งไทยจำกัด"), u8("15/03/2567"), u8("ร้านทองดี"), u8("963.00"),
            bare(amountInThaiWords(Decimal(963)))};
        if (!k.isCreation()) expected << QStringLiteral("INV-9") << u8("5,000.00");
        for (const QString& e : expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// Every figure the document holds is printed on its form: the amount, the discount, what
// is left after it, the VAT and the grand total, each once.
TEST_P(DebtDocumentPrintTest, EveryFigureOfTheDocumentIsPrinted) {
    for (const DebtKindRow& k : debtKinds()) {
        SCOPED_TRACE(k.printCode.toStdString());
        DebtDocumentSource src(conn, store(k.kind));
        const QString form =
            conn.Scalar(QStringLiteral("SELECT filename FROM tb_sys_printform WHERE formid = ?"), {k.printCode})
                .toString();
        FormPrintJob job(form, &src);
        PageList pages;
        ASSERT_TRUE(job.run(pages));
        ASSERT_EQ(pages.pages.size(), 1);
        QStringList texts;
        for (const PageOp& op : pages.pages[0].ops)
            if (op.kind == PageOp::Kind::Text) texts << op.text.trimmed();
        for (const char* figure : {"1,000.00", "100.00", "900.00", "63.00", "963.00"})
            EXPECT_EQ(texts.count(QLatin1String(figure)), 1) << figure << "\n" << texts.join(u'|').toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// A creation entered as a decrease is a negative debt wherever a debt is named: in the list
// an adjustment picks its reference from, in the references the save weighs, in the debt
// documents' list with their tax data and the debt history, and as the value an adjustment
// referring to its tax invoice prints; one entered as an increase is positive in all of them.
TEST_P(DebtDocumentPrintTest, ACreationEnteredAsADecreaseIsNegativeWhereverADebtIsNamed) {
    const struct {
        DebtKind creation, increase;
        const char* effect;
        const char* total;  // 900 after discount and 63 VAT
        const char* base;   // the tax row's amount
    } cases[] = {{DebtKind::ReceivableCreation, DebtKind::ReceivableIncrease, "-", "-963", "-900"},
                 {DebtKind::ReceivableCreation, DebtKind::ReceivableIncrease, "+", "963", "900"},
                 {DebtKind::PayableCreation, DebtKind::PayableIncrease, "-", "-963", "-900"},
                 {DebtKind::PayableCreation, DebtKind::PayableIncrease, "+", "963", "900"}};
    for (const auto& c : cases) {
        const DebtKindRow& k = debtKind(c.creation);
        SCOPED_TRACE(k.windowName.toStdString() + " " + c.effect);
        const DebtDocument created = store(c.creation, QLatin1String(c.effect));
        ASSERT_EQ(created.effect, QLatin1String(c.effect));
        const Decimal total = *Decimal::parse(QString::fromLatin1(c.total));
        const QString side = k.side == Side::Sales ? QStringLiteral("ar") : QStringLiteral("ap");
        const auto figure = [&](const QString& sql) {
            return decimalFromDb(conn.Scalar(sql, {created.docno, QStringLiteral("C01")}));
        };
        // The adjustment window's look-up of the references.
        const CodeSearch& look =
            codeLookup(k.side == Side::Sales ? CodeKind::ReceivableReference : CodeKind::PayableReference).search;
        EXPECT_EQ(figure(QStringLiteral("SELECT total FROM (%1) l WHERE sendno = 'SN-1' AND taxno = ? AND personid = ?")
                             .arg(look.sql.trimmed())),
                  total);
        EXPECT_EQ(figure(QStringLiteral("SELECT total FROM v_%1_utrans WHERE doctype = 'CA' AND docno = ? AND "
                                        "personid = ?")
                             .arg(side)),
                  total);
        EXPECT_EQ(figure(QStringLiteral("SELECT amount FROM %1 WHERE doctype = 'B' AND docno_ref = ? AND personid = ?")
                             .arg(k.side == Side::Sales ? QStringLiteral("v_ar_historyrec")
                                                        : QStringLiteral("v_ap_historypay"))),
                  total);
        const QVector<DebtReference> refs =
            debtReferences(conn, c.increase, QStringLiteral("C01"), QStringLiteral("SN-1"));
        ASSERT_EQ(refs.size(), 1);
        EXPECT_EQ(refs[0].total, total);

        // An increase of 1,000 less 100 referring to it prints the tax invoice's value signed.
        DebtDocument inc = DebtDocument::blank(c.increase);
        inc.docno = QStringLiteral("INC-1");
        inc.docdate = QDate(2024, 3, 20);
        inc.personid = QStringLiteral("C01");
        inc.sendnoRef = QStringLiteral("SN-1");
        inc.taxnoRef = created.taxno;
        inc.total = inc.calvat = Decimal(1000);
        inc.vatRate = Decimal(7);
        inc.discount = Decimal(100);
        inc.applyAmounts(debtAmounts(inc.amountTerms()));
        DebtDocumentSource src(conn, inc);
        PrintSlots v;
        src.fillHeader(v);
        src.fillFooter(v);
        const Decimal base = *Decimal::parse(QString::fromLatin1(c.base));
        EXPECT_EQ(v.n[9], base);
        EXPECT_EQ(v.n[11], base + Decimal(1000));
        EXPECT_EQ(v.n[12], Decimal(1000));

        Transaction tx(conn);
        DebtDocumentStore(conn).remove(c.creation, created.key(),
                                       DebtDocumentStore(conn).load(c.creation, created.key())->version);
        tx.commit();
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(DebtDocumentPrintTest);

}  // namespace
