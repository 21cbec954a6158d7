// The purchase order and the quotation printed from their saved value on the templates a
// new company starts with, on both engines: both print codes to PDF, read back for the
// number, the person, each line with its description lines, the totals, the VAT and the
// amount in words; the slots that set the two apart; the discount percentage of a line;
// a long document carried over pages.
#include "core/Maincode.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "documents/orders/OrderDocument.h"
#include "documents/trading/SalesLines.h"
#include "formprint/AmountWords.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/DocumentPrint.h"
#include "formprint/FormPrintJob.h"
#include "formprint/FormPrintOutput.h"
#include "printsources/orders/OrderDocumentSource.h"
#include "support/PdfText.h"
#include "support/PrintedCompany.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace formprint;
using printsources::OrderDocumentSource;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

using printtest::Item;
using printtest::kItems;

class OrderDocumentPrintTest : public printtest::PrintedCompanyTest {
protected:
    // The document of the kind with every header field set and the given lines, saved
    // through the store and loaded back as the form's print hook loads it.
    OrderDocument saved(OrderKind kind, const QString& docno, const Item* items, int count, int creditTerm = 30) {
        OrderDocument d;
        d.kind = kind;
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("C01");
        if (d.row().isSale()) {
            d.saleid = QStringLiteral("S01");
            d.standday = 14;
            d.enddate = QDate(2024, 3, 29);
        }
        d.senddate = QDate(2024, 3, 25);
        d.creditTerm = creditTerm;
        d.vatrate = dec("7");
        d.description = u8("  สั่งประจำเดือนมีนาคม  ");
        d.remark1 = u8("  ส่งของภายในเจ็ดวัน  ");
        Decimal total;
        for (int i = 0; i < count; ++i) {
            const Item& it = items[i];
            DocumentLine line = blankLine(OrderDocument::lineDescriptor(kind));
            line.setText(salesline::ProductCode, QString::fromUtf8(it.code));
            line.setText(salesline::Name, QString::fromUtf8(it.name));
            line.setText(salesline::VatMark, QStringLiteral("V"));
            line.setText(salesline::Unit, QStringLiteral("U1"));
            line.setAmount(salesline::Quantity, dec(it.quantity));
            line.setAmount(salesline::Price, dec(it.price));
            line.setAmount(salesline::Discount, dec(it.discount));
            line.setAmount(salesline::Amount, dec(it.total));
            line.setText(salesline::Desc1, QString::fromUtf8(it.desc1));
            line.setText(salesline::Desc3, QString::fromUtf8(it.desc3));
            d.lines << line;
            total += dec(it.total);
        }
        d.total = d.calvat = d.afterDiscount = d.basevat = total;
        d.amountvat = (total * dec("7") / Decimal(100)).rounded(2);
        Transaction tx(conn);
        OrderDocumentStore(conn).save(d, QString());
        tx.commit();
        std::optional<OrderDocument> stored = OrderDocumentStore(conn).load(kind, docno);
        EXPECT_TRUE(stored.has_value());
        return stored.value_or(d);
    }
    // The template the company's print settings name for the kind.
    QString templateOf(const OrderKindRow& k) {
        return conn.Scalar(QStringLiteral("SELECT filename FROM tb_sys_printform WHERE formid = ?"), {k.printCode})
            .toString();
    }
};

TEST_P(OrderDocumentPrintTest, EachPrintCodePrintsItsStoredDocumentToPdf) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    for (const OrderKindRow& k : orderKinds()) {
        SCOPED_TRACE(k.printCode.toStdString());
        const QString docno = QStringLiteral("DOC-") + k.printCode;
        OrderDocumentSource src(conn, saved(k.kind, docno, kItems, 3), true);
        const QString form = templateOf(k);
        ASSERT_EQ(printCodeOf(form), k.printCode);
        const QString pdf = tempPath() + QStringLiteral("/") + k.printCode + QStringLiteral(".pdf");
        ASSERT_TRUE(printSavedDocument(form, &src, PrintTarget::Pdf, pdf));
        const QString text = pdfText(pdf);
        QStringList expected = {docno,
                                u8("ร้านผู้ใหญ่ลี้การค้า"),
                                u8("๑๒หมู่๓ตำบลบ้านใหม่"),
                                u8("081-234-5678"),
                                u8("3100500123456"),
                                u8("สาขาที่00003"),
                                u8("บริษัทค้าส่งไทยจำกัด"),
                                u8("0105555000001"),
                                u8("ส่งของภายในเจ็ดวัน"),
                                u8("15/03/2567"),
                                u8("25/03/2567"),  // the delivery date
                                u8("575.00"),
                                u8("40.25"),
                                u8("615.25"),
                                bare(amountInThaiWords(dec("615.25")))};
        for (const Item& it : kItems)
            expected << QString::fromUtf8(it.code) << bare(QString::fromUtf8(it.name)) << QString::fromUtf8(it.total);
        expected << u8("ชิ้น");
        // The description lines under the first line, trimmed.
        expected << u8("ขวดแก้ว๗๐๐มล.") << u8("ส่งพร้อมกล่องไม้");
        if (k.isSale()) {
            // The salesperson, the days the prices stand and their last day, the description.
            expected << u8("คุณสมศรีขายเก่ง") << u8("ยืนราคา(วัน)14") << u8("29/03/2567") << u8("สั่งประจำเดือนมีนาคม");
        } else {
            expected << u8("เครดิต30วัน") << bare(amountInEnglishWords(dec("615.25")));
        }
        for (const QString& e : expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    }
}

// What each kind puts in the slots its templates show, where the two differ.
TEST_P(OrderDocumentPrintTest, TheKindsFillTheirOwnSlots) {
    const struct {
        OrderKind kind;
        int term;
        const char* header;
        const char* detail;
        const char* footer;
        const char* t36;
        const char* t37;
        const char* d2;
        const char* d3;
    } cases[] = {
        {OrderKind::PurchaseOrder, 30, "Header_pur_posheet", "Detail_pur_posheet", "Footer_pur_posheet", "เครดิต 30 วัน",
         "30", "25/03/2567", ""},
        {OrderKind::PurchaseOrder, 0, "Header_pur_posheet", "Detail_pur_posheet", "Footer_pur_posheet", "", "",
         "25/03/2567", ""},
        {OrderKind::Quotation, 30, "Header_sal_quotation", "Detail_sal_quototion", "Footer_sal_quototion", "30", "",
         "29/03/2567", "25/03/2567"},
        {OrderKind::Quotation, 0, "Header_sal_quotation", "Detail_sal_quototion", "Footer_sal_quototion", "", "",
         "29/03/2567", "25/03/2567"},
    };
    for (const auto& c : cases) {
        const OrderKindRow& k = orderKind(c.kind);
        const bool quotation = k.isSale();
        SCOPED_TRACE(k.printCode.toStdString() + " term " + std::to_string(c.term));
        const QString docno = QStringLiteral("K%1").arg(c.term);
        OrderDocumentSource src(conn, saved(c.kind, docno, kItems, 3, c.term), false);
        EXPECT_EQ(src.name(), QString::fromLatin1(c.header));
        EXPECT_EQ(src.sectionName(PrintSection::Detail), QString::fromLatin1(c.detail));
        EXPECT_EQ(src.sectionName(PrintSection::Footer), QString::fromLatin1(c.footer));
        PrintSlots v;
        src.fillHeader(v);
        EXPECT_EQ(v.t[1], u8("บริษัท ค้าส่งไทย จำกัด"));
        EXPECT_EQ(v.t[9], docno);
        EXPECT_EQ(v.t[35], QString());
        EXPECT_EQ(v.t[10], QStringLiteral("C01"));
        EXPECT_EQ(v.t[11], u8("ร้าน ผู้ใหญ่ลี้ การค้า"));
        EXPECT_EQ(v.d[1], QStringLiteral("15/03/2567"));
        EXPECT_EQ(v.d[2], QString::fromUtf8(c.d2));
        EXPECT_EQ(v.d[3], QString::fromUtf8(c.d3));
        EXPECT_EQ(v.t[36], QString::fromUtf8(c.t36));
        EXPECT_EQ(v.t[37], QString::fromUtf8(c.t37));
        EXPECT_EQ(v.t[43], quotation ? QStringLiteral("S01") : QString());
        EXPECT_EQ(v.t[44], quotation ? u8("คุณ สมศรี ขายเก่ง") : QString());
        EXPECT_EQ(v.t[49], quotation ? u8("สั่งประจำเดือนมีนาคม") : QString());
        EXPECT_EQ(v.t[70], quotation ? QStringLiteral("14") : QString());
        EXPECT_EQ(v.t[12], u8("๑๒ หมู่ ๓ ตำบลบ้านใหม่"));
        EXPECT_EQ(v.t[223], u8("สาขาที่ 00003"));
        EXPECT_EQ(v.t[225], QStringLiteral("X"));
        EXPECT_EQ(v.t[230], u8("สำนักงานใหญ่"));
        EXPECT_EQ(v.t[155].isEmpty(), !quotation);  // the customer's address on one line

        ASSERT_EQ(src.rowCount(), 3);
        src.fillRow(0, v);
        EXPECT_EQ(v.n[1], Decimal(1));
        EXPECT_EQ(v.t[18], QStringLiteral("P01"));
        EXPECT_EQ(v.t[19], u8("น้ำปลาแท้ ตราปลาหมึก"));
        // The order's unit code and name in T20 and T21, the quotation's in T22 and T23.
        EXPECT_EQ(v.t[quotation ? 22 : 20], QStringLiteral("U1"));
        EXPECT_EQ(v.t[quotation ? 23 : 21], u8("ชิ้น"));
        EXPECT_EQ(v.t[quotation ? 20 : 22], QString());
        EXPECT_EQ(v.t[quotation ? 21 : 23], QString());
        EXPECT_EQ(v.t[160], quotation ? u8("ขวดแก้ว ๗๐๐ มล.") : QString());
        EXPECT_EQ(v.n[2], Decimal(2));
        EXPECT_EQ(v.n[3], Decimal(100));
        EXPECT_EQ(v.n[4], Decimal(25));
        EXPECT_EQ(v.n[5], Decimal(175));
        EXPECT_EQ(v.t[151], QStringLiteral("12.50%"));

        src.fillFooter(v);
        EXPECT_EQ(v.t[100], u8("ส่งของภายในเจ็ดวัน"));
        EXPECT_EQ(v.n[9], Decimal(575));
        EXPECT_EQ(v.n[12], Decimal(575));
        EXPECT_EQ(v.n[13], Decimal(7));
        EXPECT_EQ(v.n[14], dec("40.25"));
        EXPECT_EQ(v.n[15], dec("615.25"));
        EXPECT_EQ(v.n[16], Decimal());  // neither prints a total quantity
        // Thai words in T26 on both, English in T27 on the order alone.
        EXPECT_EQ(v.t[26], amountInThaiWords(dec("615.25")));
        EXPECT_EQ(v.t[27], quotation ? QString() : amountInEnglishWords(dec("615.25")));
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// A line's discount as a percentage of its gross amount: none on a line without a
// positive amount, nor on one without a gross amount; a negative one is kept but not
// shown, and a free line after a discounted one shows none.
TEST_P(OrderDocumentPrintTest, ALineShowsItsDiscountAsAPercentage) {
    const Item lines[] = {
        {"P01", "มีส่วนลด", "10", "25", "20", "230", "", ""},   {"P02", "ของแถม", "1", "0", "0", "0", "", ""},
        {"P03", "ไม่มีส่วนลด", "1", "100", "0", "100", "", ""},  {"P04", "ส่วนลดติดลบ", "1", "100", "-10", "110", "", ""},
        {"P05", "ราคาพิมพ์เอง", "0", "100", "0", "50", "", ""},
    };
    for (const char* code : {"P04", "P05"})
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES (?, ?)"),
                     {QLatin1String(code), QLatin1String(code)});
    const struct {
        const char* n51;
        const char* t151;
    } expected[] = {{"8", "8.00%"}, {"0", ""}, {"0", ""}, {"-10", ""}, {"0", ""}};
    for (const OrderKindRow& k : orderKinds()) {
        SCOPED_TRACE(k.printCode.toStdString());
        OrderDocumentSource src(conn, saved(k.kind, QStringLiteral("PCT"), lines, 5), false);
        ASSERT_EQ(src.rowCount(), 5);
        PrintSlots v;
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(row);
            src.fillRow(row, v);
            EXPECT_EQ(v.n[51], dec(expected[row].n51));
            EXPECT_EQ(v.t[151], QString::fromLatin1(expected[row].t151));
        }
    }
}

// A long order or quotation carries its lines over pages, each page with its header and
// the continuation line, a line kept on one page with its description lines.
TEST_P(OrderDocumentPrintTest, ALongDocumentContinuesOverPages) {
    QVector<QByteArray> names;
    QVector<Item> items;
    for (int i = 0; i < 45; ++i) names << QStringLiteral("สินค้าลำดับที่ %1 ชนิดพิเศษ").arg(i + 1).toUtf8();
    for (int i = 0; i < 45; ++i)
        items.append({"P02", names[i].constData(), "1", "10", "0", "10", i % 3 == 0 ? "หมายเหตุบรรทัด" : "", ""});
    for (const OrderKindRow& k : orderKinds()) {
        SCOPED_TRACE(k.printCode.toStdString());
        OrderDocumentSource src(conn, saved(k.kind, QStringLiteral("LONG-1"), items.constData(), int(items.size())),
                                true);
        FormPrintJob job(templateOf(k), &src);
        QVector<PrintDiagnostic> got;
        job.setDiagnosticHandler([&](const PrintDiagnostic& d) { got << d; });
        PageList pages;
        ASSERT_TRUE(job.run(pages));
        EXPECT_TRUE(got.isEmpty()) << got.value(0).text().toStdString();
        // 45 lines and 15 description lines at 20 a page.
        ASSERT_EQ(pages.pages.size(), 3);
        for (int p = 0; p < 3; ++p) {
            QStringList texts;
            for (const PageOp& op : pages.pages[p].ops)
                if (op.kind == PageOp::Kind::Text) texts << op.text;
            EXPECT_TRUE(texts.contains(QStringLiteral("LONG-1"))) << p;
            EXPECT_EQ(texts.contains(QStringLiteral("<< ต่อหน้าถัดไป (หน้าที่ %1) >>").arg(p + 2)), p < 2) << p;
            EXPECT_EQ(texts.contains(u8("รวมทั้งสิ้น")), p == 2) << p;
            EXPECT_EQ(texts.contains(QStringLiteral("450.00")), p == 2) << p;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) continue;
        const QString pdf = tempPath() + QStringLiteral("/long-") + k.printCode + QStringLiteral(".pdf");
        ASSERT_TRUE(printSavedDocument(templateOf(k), &src, PrintTarget::Pdf, pdf));
        const QString text = pdfText(pdf);
        for (const QByteArray& n : names) EXPECT_TRUE(text.contains(bare(QString::fromUtf8(n)))) << n.constData();
        EXPECT_EQ(text.count(u8("หมายเหตุบรรทัด")), 15);
        EXPECT_TRUE(text.contains(u8("<<ต่อหน้าถัดไป(หน้าที่3)>>")));
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(OrderDocumentPrintTest);

}  // namespace
