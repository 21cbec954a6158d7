// The eight trading documents printed from their stored rows on the templates a new
// company starts with, on both engines: every print code to PDF, read back for the
// number, the person, each line with its description lines, the totals, the VAT and the
// amount in words with their Thai marks; the slots that differ by kind; a long document
// carried over pages; the form's print button; many documents read as one batch.
#include "core/Maincode.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "documents/trading/TradingDocument.h"
#include "formprint/AmountWords.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/DocumentPrint.h"
#include "formprint/FormPrintJob.h"
#include "formprint/FormPrintOutput.h"
#include "postings/ChequeWriter.h"
#include "postings/TransferWriter.h"
#include "printsources/trading/TradingDocumentBatch.h"
#include "printsources/trading/TradingDocumentSource.h"
#include "support/PdfText.h"
#include "support/PrintedCompany.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace formprint;
using printsources::TradingDocumentSource;

namespace {

// Wrapped as a Decimal, so the amount is bound without passing through a double. The literal must
// parse, since the optional is dereferenced unchecked.
QVariant money(const char* s) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(s))); }

using printtest::Item;
using printtest::kItems;

// insertDocument() writes the rows with plain SQL instead of the store's save, so the tests choose
// the exact stored values, consistent or not. source() then reads them back through the store, the
// way a saved document reaches the printer.
class TradingDocumentPrintTest : public printtest::PrintedCompanyTest {
protected:
    // A stored document of the kind with the header columns it has and the given lines.
    void insertDocument(const TradingKindRow& k, const QString& docno, const Item* items, int count) {
        QStringList columns;
        QVariantList values;
        // Skips a column that the kind's table lacks, so one list of calls serves all the kinds.
        // Column and value are appended together, which keeps the two lists in step for the INSERT
        // below.
        const auto add = [&](const char* column, const QVariant& value) {
            if (!k.hasColumn(QLatin1String(column))) return;
            columns << QLatin1String(column);
            values << value;
        };
        add("docno", docno);
        add("docdate", QDate(2024, 3, 15));
        add("taxno", QStringLiteral("TX-") + docno);
        add("personid", QStringLiteral("C01"));
        add("saleid", QStringLiteral("S01"));
        add("description", u8("ซื้อขายประจำเดือน"));
        add("docno_po", QStringLiteral("PO-77"));
        add("vattype", 0);
        add("vatrate", money("7"));
        // The figures belong together: 7% of 575 is 40.25, and 575 + 40.25 = 615.25, the total
        // expected in the tests.
        add("afterdiscount", money("575"));
        add("amount", money("575"));
        add("amountvat", money("40.25"));
        add("credit_term", 30);
        add("duedate", QDate(2024, 4, 14));
        add("taxno_ref", QStringLiteral("TX-OLD"));
        add("taxdate_ref", QDate(2024, 2, 1));
        // The value of the invoice a note refers to. With the note's 575 it gives 1000 - 575 = 425
        // for a return and 1000 + 575 = 1575 for an increase.
        add("taxvalue_ref", money("1000"));
        add("effactstock", QStringLiteral("E"));
        // Cash and the 30 withheld make up the total: 585.25 + 30 = 615.25.
        add("pay_chash", money("585.25"));
        add("pay_psd", money("30"));
        add("remark_1", u8("  ส่งของภายในเจ็ดวัน  "));
        // One placeholder for each column really added, since their number differs by kind.
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        // Table and column names cannot be bound as values, so they are put into the text; the
        // values themselves are bound. The arg call with several texts replaces all the marks in
        // one pass, so a percent sign in one of them is not taken for another mark.
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(k.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values);
        // With a count of 0 the document is stored without lines and the items pointer is not
        // read. The rowitem values run from 1 in the order of the array.
        for (int i = 0; i < count; ++i) {
            const Item& it = items[i];
            conn.Execute(
                QStringLiteral("INSERT INTO %1 (docno, productid, productname, storeid, quantity, priceperunit, "
                               "discount, total, unit, desc_1, desc_3, rowitem) "
                               "VALUES (?, ?, ?, 'S1', ?, ?, ?, ?, 'U1', ?, ?, ?)")
                    .arg(k.lineTable()),
                {docno, QString::fromUtf8(it.code), QString::fromUtf8(it.name), money(it.quantity), money(it.price),
                 money(it.discount), money(it.total), QString::fromUtf8(it.desc1), QString::fromUtf8(it.desc3), i + 1});
        }
    }

    TradingDocumentSource source(TradingKind kind, const QString& docno, bool descriptions) {
        std::optional<TradingDocument> d = TradingDocumentStore(conn).load(kind, docno);
        // This function returns a value, so ASSERT cannot be used. A missing document is recorded
        // as a failure and an empty one takes its place, which spares the caller a dereference of
        // an empty optional.
        EXPECT_TRUE(d.has_value());
        return TradingDocumentSource(conn, d.value_or(TradingDocument()), descriptions);
    }
    // The template the company's print settings name for the kind.
    QString templateOf(const TradingKindRow& k) {
        return conn.Scalar(QStringLiteral("SELECT filename FROM tb_sys_printform WHERE formid = ?"), {k.printCode})
            .toString();
    }
};

TEST_P(TradingDocumentPrintTest, EachPrintCodePrintsItsStoredDocumentToPdf) {
    // Everything this test checks is read from the PDF, so without the tool it is skipped as a
    // whole.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    for (const TradingKindRow& k : tradingKinds()) {
        SCOPED_TRACE(k.printCode.toStdString());
        const QString docno = QStringLiteral("DOC-") + k.printCode;
        insertDocument(k, docno, kItems, 3);
        TradingDocumentSource src = source(k.kind, docno, true);
        const QString form = templateOf(k);
        // Stops before printing if the settings name a template of another print code; the texts
        // compared below would then say little about this kind.
        ASSERT_EQ(printCodeOf(form), k.printCode);
        const QString pdf = tempPath() + QStringLiteral("/") + k.printCode + QStringLiteral(".pdf");
        ASSERT_TRUE(printSavedDocument(form, &src, PrintTarget::Pdf, pdf));
        const QString text = pdfText(pdf);
        // Spelled without blanks, like the text read back. 615.25 is looked for both in figures
        // and in Thai words.
        QStringList expected = {docno,
                                u8("ร้านผู้ใหญ่ลี้การค้า"),
                                u8("๑๒หมู่๓ตำบลบ้านใหม่"),
                                u8("3100500123456"),
                                u8("สาขาที่00003"),
                                u8("บริษัทค้าส่งไทยจำกัด"),
                                u8("ส่งของภายในเจ็ดวัน"),
                                u8("15/03/2567"),
                                u8("40.25"),
                                u8("615.25"),
                                bare(amountInThaiWords(*Decimal::parse(u"615.25")))};
        for (const Item& it : kItems) expected << bare(QString::fromUtf8(it.name)) << QString::fromUtf8(it.total);
        // The description lines under the first line, trimmed.
        expected << u8("ขวดแก้ว๗๐๐มล.") << u8("ส่งพร้อมกล่องไม้");
        // A note shows the referenced tax number, the old value of 1,000.00, the corrected value
        // and the difference of 575.00. The other kinds show their own tax number and 575.00 as
        // the value before VAT.
        if (k.terms == TradingTerms::Adjustment) {
            // A return takes the difference off the old value, 1000 - 575 = 425; an increase adds
            // it, 1000 + 575 = 1575.
            const bool lowers = k.kind == TradingKind::SalesReturn || k.kind == TradingKind::PurchaseReturn;
            expected << QStringLiteral("TX-OLD") << QStringLiteral("1,000.00")
                     << (lowers ? QStringLiteral("425.00") : QStringLiteral("1,575.00")) << u8("575.00");
        } else {
            expected << QStringLiteral("TX-") + docno << QStringLiteral("575.00");
        }
        if (k.terms == TradingTerms::Cash) expected << u8("585.25");  // net of withholding
        for (const QString& e : expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    }
}

// A note of 4 x 25 = 100.00 with a trade discount of 10% prints its difference, the
// discount, the difference after it, the VAT on that and the total, each beside its
// label, and they add up: 100.00 - 10.00 = 90.00, 90.00 + 6.30 = 96.30.
TEST_P(TradingDocumentPrintTest, ANotePrintsItsDiscountAndItsFiguresAddUp) {
    // The line itself has no discount, so its total stays 4 x 25 = 100. The 10% is on the document
    // and is set in the header below.
    const Item line{"P01", "น้ำปลาแท้ ตราปลาหมึก", "4", "25", "0", "100", "", ""};
    for (const TradingKindRow& k : tradingKinds()) {
        if (k.terms != TradingTerms::Adjustment) continue;
        SCOPED_TRACE(k.printCode.toStdString());
        const QString docno = QStringLiteral("NOTE-") + k.printCode;
        insertDocument(k, docno, &line, 1);
        // These replace the 575 and 40.25 that insertDocument wrote. The text before the first
        // blank is the column name, so "discount_percent = 10" is tested as discount_percent and
        // left out where the table has no such column. The VAT is 7% of 90, which is 6.30.
        for (const char* set :
             {"discount = 10", "discount_percent = 10", "afterdiscount = 90", "amount = 90", "amountvat = 6.30"})
            if (k.hasColumn(QString::fromLatin1(set).section(QLatin1Char(' '), 0, 0)))
                conn.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE docno = ?").arg(k.table, QLatin1String(set)),
                             {docno});
        TradingDocumentSource src = source(k.kind, docno, true);
        // Run into a page list instead of a PDF, because the checks need the position of each
        // text, and so they also work without pdftotext.
        FormPrintJob job(templateOf(k), &src);
        PageList pages;
        ASSERT_TRUE(job.run(pages));
        // The lookup below reads the first page alone, so a second page would hide figures from
        // it.
        ASSERT_EQ(pages.pages.size(), 1);
        // The figure that ends the row of a label.
        const auto beside = [&](const QString& label) {
            // The label must be the whole text of an operation, apart from outer blanks. There is
            // no early exit, so if a label occurs twice the last one is used.
            const PageOp* at = nullptr;
            for (const PageOp& op : pages.pages[0].ops)
                if (op.kind == PageOp::Kind::Text && op.text.trimmed() == label) at = &op;
            // Returned as text, so the failed comparison names the label that was not found.
            if (!at) return QStringLiteral("no label ") + label;
            QString figure;
            // Starts left of the page, then moves right with each match, so the rightmost text of
            // the row wins. A text counts as in the row when it is less than 60 above or below the
            // label and begins more than 1500 to its right.
            double right = -1;
            for (const PageOp& op : pages.pages[0].ops)
                if (op.kind == PageOp::Kind::Text && std::abs(op.from.y() - at->from.y()) < 60 &&
                    op.from.x() > at->from.x() + 1500 && op.from.x() > right) {
                    right = op.from.x();
                    figure = op.text.trimmed();
                }
            return figure;
        };
        EXPECT_EQ(beside(u8("ผลต่าง")), QStringLiteral("100.00"));
        EXPECT_EQ(beside(u8("ส่วนลดการค้า")), QStringLiteral("10.00"));
        EXPECT_EQ(beside(u8("ยอดหลังหักส่วนลด")), QStringLiteral("90.00"));
        EXPECT_EQ(beside(u8("ภาษีมูลค่าเพิ่ม")), QStringLiteral("6.30"));
        EXPECT_EQ(beside(u8("รวมทั้งสิ้น")), QStringLiteral("96.30"));
        // Drops the thousands commas before parsing. Anything that is not a number becomes -1,
        // including the "no label" text, and three such values cannot pass the sums below: -1 - -1
        // is 0, and -1 + -1 is -2, neither of them -1.
        const auto value = [&](const QString& label) {
            return Decimal::parse(beside(label).remove(QLatin1Char(','))).value_or(Decimal(-1));
        };
        // Adds up the figures as printed, so a rounding difference between them on paper would
        // show here.
        EXPECT_EQ(value(u8("ผลต่าง")) - value(u8("ส่วนลดการค้า")), value(u8("ยอดหลังหักส่วนลด")));
        EXPECT_EQ(value(u8("ยอดหลังหักส่วนลด")) + value(u8("ภาษีมูลค่าเพิ่ม")), value(u8("รวมทั้งสิ้น")));
    }
}

// What each kind puts in the slots its templates show, where the kinds differ.
TEST_P(TradingDocumentPrintTest, TheKindsFillTheirOwnSlots) {
    // The fields carry the slot numbers they are compared with. Slot 9 is the document's own tax
    // number, or the referenced one on a note. A credit sale puts a sentence in 36 and the days in
    // 37, while a credit purchase puts the days in 36. Slot 38 is the sales code on a sale and the
    // effect on stock on a note. n11 is the corrected value of a note, 1000 less or plus 575, and
    // n55 the cash paid after withholding, 615.25 - 30 = 585.25.
    const struct {
        TradingKind kind;
        const char* header;
        const char* footer;
        const char* t9;
        const char* t36;
        const char* t37;
        const char* t38;
        const char* n11;
        const char* n12;
        const char* n55;
    } cases[] = {
        {TradingKind::CashSale, "Header_sal_cash", "Footer_sal_cash", "TX-K", "", "", "S01", "0", "575", "585.25"},
        {TradingKind::CreditSale, "Header_sal_debit", "Footer_sal_debit", "TX-K", "เครดิต 30 วัน", "30", "S01", "0",
         "575", "0"},
        {TradingKind::SalesReturn, "Header_sal_adjust", "Footer_sal_adjust", "TX-OLD", "", "", "มีผลกับสต็อก", "425",
         "575", "0"},
        {TradingKind::SalesIncrease, "Header_sal_adjust", "Footer_sal_adjust", "TX-OLD", "", "", "มีผลกับสต็อก", "1575",
         "575", "0"},
        {TradingKind::CashPurchase, "Header_pur_cash", "Footer_pur_cash", "TX-K", "", "", "", "0", "575", "585.25"},
        {TradingKind::CreditPurchase, "Header_pur_debit", "Footer_pur_debit", "TX-K", "30", "", "", "0", "575", "0"},
        {TradingKind::PurchaseReturn, "Header_pur_adjust", "Footer_pur_adjust", "TX-OLD", "", "", "มีผลกับสต็อก", "425",
         "575", "0"},
        {TradingKind::PurchaseIncrease, "Header_pur_adjust", "Footer_pur_adjust", "TX-OLD", "", "", "มีผลกับสต็อก", "1575",
         "575", "0"},
    };
    for (const auto& c : cases) {
        const TradingKindRow& k = tradingKind(c.kind);
        SCOPED_TRACE(k.printCode.toStdString());
        // The number K is used again for each kind, which is why both tables are emptied at the
        // end of the round.
        insertDocument(k, QStringLiteral("K"), kItems, 3);
        TradingDocumentSource src = source(c.kind, QStringLiteral("K"), false);
        EXPECT_EQ(src.name(), QString::fromLatin1(c.header));
        EXPECT_EQ(src.sectionName(PrintSection::Footer), QString::fromLatin1(c.footer));
        PrintSlots v;
        src.fillHeader(v);
        EXPECT_EQ(v.t[35], QStringLiteral("K"));
        EXPECT_EQ(v.t[9], QString::fromUtf8(c.t9));
        EXPECT_EQ(v.t[11], u8("ร้าน ผู้ใหญ่ลี้ การค้า"));
        EXPECT_EQ(v.t[36], QString::fromUtf8(c.t36));
        EXPECT_EQ(v.t[37], QString::fromUtf8(c.t37));
        EXPECT_EQ(v.t[38], QString::fromUtf8(c.t38));
        EXPECT_EQ(v.t[223], u8("สาขาที่ 00003"));
        EXPECT_EQ(v.t[225], QStringLiteral("X"));
        EXPECT_EQ(v.t[230], u8("สำนักงานใหญ่"));
        // Compares two truth values: slot 155 must be filled for a sale and empty for a purchase.
        EXPECT_EQ(v.t[155].isEmpty(), !k.isSale());
        ASSERT_EQ(src.rowCount(), 3);
        src.fillRow(0, v);
        EXPECT_EQ(v.t[19], u8("น้ำปลาแท้ ตราปลาหมึก"));
        EXPECT_EQ(v.t[21], u8("คลังหลัก"));
        EXPECT_EQ(v.t[23], u8("ชิ้น"));
        EXPECT_EQ(v.n[5], Decimal(175));
        // The discount as a percentage of the gross amount, on the sales side only.
        EXPECT_EQ(v.t[151], k.isSale() ? QStringLiteral("12.50%") : QString());
        // The same slots are filled again, so the percentage of the first row must be cleared here
        // and not carried into a row that has none.
        src.fillRow(1, v);
        EXPECT_EQ(v.t[151], QString());
        src.fillFooter(v);
        EXPECT_EQ(v.t[100], u8("ส่งของภายในเจ็ดวัน"));
        EXPECT_EQ(v.n[11], *Decimal::parse(QString::fromLatin1(c.n11)));
        EXPECT_EQ(v.n[12], *Decimal::parse(QString::fromLatin1(c.n12)));
        EXPECT_EQ(v.n[15], *Decimal::parse(u"615.25"));
        EXPECT_EQ(v.n[55], *Decimal::parse(QString::fromLatin1(c.n55)));
        EXPECT_EQ(v.t[27], amountInThaiWords(*Decimal::parse(u"615.25")));
        // The slot changes its meaning with the terms: the cash mark on a cash document, the
        // amount in English words on a note, and empty on a credit document.
        EXPECT_EQ(v.t[28], k.terms == TradingTerms::Cash         ? QStringLiteral("X")
                           : k.terms == TradingTerms::Adjustment ? amountInEnglishWords(*Decimal::parse(u"615.25"))
                                                                 : QString());
        // Without this, kinds that share a table would meet the previous round's K.
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.lineTable()));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
    }
    EXPECT_TRUE(errors.isEmpty());
}

// A cash sale's received and a cash purchase's issued cheques and bank transfer: the
// marks, the banks and branches, the numbers and dates of the cheques in their order.
TEST_P(TradingDocumentPrintTest, ACashDocumentPrintsHowItWasPaid) {
    // Bank, branch and bank book are stored with names because slots 31 to 34 are expected to show
    // names, not codes.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('004', ?)"), {u8("กสิกรไทย")});
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('0002', ?)"),
                 {u8("บางรัก")});
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                                "VALUES ('B1', ?, '01', '004', '0002')"),
                 {u8("บัญชีกระแสรายวัน")});
    for (const TradingKind kind : {TradingKind::CashSale, TradingKind::CashPurchase}) {
        const TradingKindRow& k = tradingKind(kind);
        SCOPED_TRACE(k.printCode.toStdString());
        insertDocument(k, QStringLiteral("PAY-1"), kItems, 3);
        // Moves the whole payment from cash to cheques and transfer: 300 + 285.25 = 585.25, with
        // the 30 withheld left as it was. There is no WHERE, so each row of the table is changed.
        conn.Execute(
            QStringLiteral("UPDATE %1 SET pay_chash = 0, pay_cheque = 300, pay_transfer = 285.25").arg(k.table));
        // The posting source ties the transfer and the cheques to this document, so the document
        // must already be stored when it is loaded here.
        const postings::PostingSource where =
            TradingDocumentStore(conn).load(kind, QStringLiteral("PAY-1"))->postingSource();
        postings::TransferRow transfer;
        transfer.docdate = QDate(2024, 3, 15);
        transfer.bankBook = QStringLiteral("B1");
        transfer.amount = *Decimal::parse(u"285.25");
        // Money comes in on a sale and goes out on a purchase; the direction of the cheques below
        // follows the same rule.
        transfer.flow = k.isSale() ? postings::MoneyFlow::In : postings::MoneyFlow::Out;
        QVector<postings::ChequeRow> cheques;
        // Two cheques of 150 make the 300 of pay_cheque. They share bank and branch but differ in
        // number and date, so their order can be checked.
        for (int i = 0; i < 2; ++i) {
            postings::ChequeRow c;
            c.direction = k.isSale() ? postings::ChequeDirection::Received : postings::ChequeDirection::Issued;
            c.docdate = QDate(2024, 3, 15);
            c.personid = QStringLiteral("C01");
            // A received cheque names no bank book here, while an issued one is drawn on B1.
            c.bankBook = k.isSale() ? QString() : QStringLiteral("B1");
            c.bankid = QStringLiteral("004");
            c.bankBranchid = QStringLiteral("0002");
            c.chqno = QStringLiteral("%1").arg(1111111 * (i + 1));
            c.chqdate = QDate(2024, 4, 1 + i);
            c.amount = c.payment = Decimal(150);
            cheques << c;
        }
        // Both writers work inside one transaction, and the document is read again after the
        // commit.
        conn.BeginTrans();
        postings::TransferWriter(conn).write(where, {transfer});
        postings::ChequeWriter(conn).write(where, cheques);
        conn.CommitTrans();

        // Loaded anew, since the load above took place before the cheques and the transfer were
        // written.
        TradingDocumentSource src = source(kind, QStringLiteral("PAY-1"), false);
        PrintSlots v;
        src.fillHeader(v);
        src.fillFooter(v);
        // Slot 28 is the cash mark and stays empty because pay_chash is now 0.
        EXPECT_EQ(v.t[28], QString());
        EXPECT_EQ(v.t[29], QStringLiteral("X"));
        EXPECT_EQ(v.t[30], QStringLiteral("X"));
        // One entry for each cheque, joined by commas, even when the bank repeats. The entries of
        // slots 31, 32 and 40 and of d[2] therefore match by position.
        EXPECT_EQ(v.t[31], u8("กสิกรไทย,กสิกรไทย"));
        EXPECT_EQ(v.t[32], u8("บางรัก,บางรัก"));
        EXPECT_EQ(v.t[40], QStringLiteral("1111111,2222222"));
        EXPECT_EQ(v.d[2], QStringLiteral("01/04/2567,02/04/2567"));
        // A sale names the bank the money went to, a purchase the book that paid it.
        EXPECT_EQ(v.t[33], k.isSale() ? u8("กสิกรไทย") : u8("บัญชีกระแสรายวัน"));
        EXPECT_EQ(v.t[34], u8("บางรัก"));
        // On a sale the slot holds the cheques alone, 300; on a purchase it holds cheques and
        // transfer together, 300 + 285.25 = 585.25.
        EXPECT_EQ(v.n[7], k.isSale() ? Decimal(300) : *Decimal::parse(u"585.25"));
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// A long credit sale carries its lines over pages, each page with its header and the
// continuation line, a line kept on one page with its description lines.
TEST_P(TradingDocumentPrintTest, ALongDocumentContinuesOverPages) {
    const TradingKindRow& k = tradingKind(TradingKind::CreditSale);
    // Item keeps bare pointers into these bytes, so the names are completed before the items are
    // built and must stay alive and unchanged as long as the items are used.
    QVector<QByteArray> names;
    QVector<Item> items;
    for (int i = 0; i < 45; ++i) names << QStringLiteral("สินค้าลำดับที่ %1 ชนิดพิเศษ").arg(i + 1).toUtf8();
    // A description goes on each third line, i = 0, 3, ... 42, which makes 15 of them.
    for (int i = 0; i < 45; ++i)
        items.append({"P02", names[i].constData(), "1", "10", "0", "10", i % 3 == 0 ? "หมายเหตุบรรทัด" : "", ""});
    // The header still says 575 although the lines add up to 45 x 10 = 450. This test looks at how
    // the pages break, not at the amounts.
    insertDocument(k, QStringLiteral("LONG-1"), items.constData(), int(items.size()));
    TradingDocumentSource src = source(k.kind, QStringLiteral("LONG-1"), true);
    FormPrintJob job(templateOf(k), &src);
    QVector<PrintDiagnostic> got;
    // Set before the run, so that whatever the job reports while it lays out the pages is
    // collected.
    job.setDiagnosticHandler([&](const PrintDiagnostic& d) { got << d; });
    PageList pages;
    ASSERT_TRUE(job.run(pages));
    EXPECT_TRUE(got.isEmpty()) << got.value(0).text().toStdString();
    // 45 lines and 15 description lines at 20 a page.
    ASSERT_EQ(pages.pages.size(), 3);
    // Texts are gathered page by page, so a header or total that lands on the wrong page is
    // noticed.
    for (int p = 0; p < 3; ++p) {
        QStringList texts;
        for (const PageOp& op : pages.pages[p].ops)
            if (op.kind == PageOp::Kind::Text) texts << op.text;
        EXPECT_TRUE(texts.contains(QStringLiteral("LONG-1"))) << p;
        // Page index 0 must announce page 2 and index 1 page 3, hence p + 2; the last page must
        // have no such line.
        EXPECT_EQ(texts.contains(QStringLiteral("<< ต่อหน้าถัดไป (หน้าที่ %1) >>").arg(p + 2)), p < 2) << p;
        // The label of the grand total belongs on the last page and must be missing from the
        // earlier ones.
        EXPECT_EQ(texts.contains(u8("รวมทั้งสิ้น")), p == 2) << p;
    }
    // A plain return and not a skip, as the layout has been checked by now and that result should
    // count.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return;
    const QString pdf = tempPath() + QStringLiteral("/long.pdf");
    // The source has already been read through once by the job above, so this also needs it to
    // deliver its rows again from the start.
    ASSERT_TRUE(printSavedDocument(templateOf(k), &src, PrintTarget::Pdf, pdf));
    const QString text = pdfText(pdf);
    for (const QByteArray& n : names) EXPECT_TRUE(text.contains(bare(QString::fromUtf8(n)))) << n.constData();
    EXPECT_TRUE(text.contains(u8("<<ต่อหน้าถัดไป(หน้าที่3)>>")));
}

// A document's values as the store read them.
QVariantList valuesOf(const TradingDocument& d) {
    // Flattened into one list so that a single comparison covers the document. A field that is not
    // listed here can differ between batch and single load without being noticed, so new ones must
    // be added. A missing version goes in as an empty variant, distinct from a version that is
    // present.
    QVariantList v = {
        int(d.kind),       d.docno,       d.docdate,        d.taxno,
        d.personid,        d.saleid,      d.description,    d.docnoPo,
        d.docdatePo,       d.docnoRef,    d.docdateRef,     d.taxnoRef,
        d.taxdateRef,      d.duedate,     d.creditTerm,     d.productType,
        d.vatType,         d.taxType,     d.taxmonth,       d.taxyear,
        d.affectsStock,    d.feeBySeller, d.transferBookId, d.transportId,
        d.transportUnitId, d.remark1,     d.remark2,        d.remark3,
        d.ledger.post,     d.ledger.edit, d.emprec,         d.version ? QVariant(*d.version) : QVariant()};
    // Decimals are compared through their text form.
    for (const Decimal& a : {d.taxvalueRef, d.vatrate, d.discount, d.discountPercent, d.afterDiscount, d.basevat,
                             d.amountvat, d.payCash, d.payCheque, d.payTransfer, d.payOther, d.payWithholding,
                             d.incomeOther, d.transferFee, d.transportRate, d.transportQty, d.transportValue})
        v << a.toString();
    // The marker before each block keeps the blocks apart; without it, values moved from the end
    // of the lines to the start of the cheques could give the same list.
    for (const DocumentLines* lines : {&d.lines, &d.cheques}) {
        v << QStringLiteral("lines");
        for (const DocumentLine& l : *lines)
            for (int c = 0; c < l.values.size(); ++c) v << l.text(c);
    }
    return v;
}

// What a source fills: its header, every row and its footer.
QStringList slotsOf(TradingDocumentSource& src) {
    QStringList out;
    const auto add = [&](const PrintSlots& v) {
        for (const QString& t : v.t) out << t;
        for (const QString& t : v.d) out << t;
        for (const Decimal& n : v.n) out << n.toString();
    };
    // The same slots are used from header to footer and written out in full after each fill. A
    // value left over from an earlier row therefore counts as part of the result, just as it could
    // reach the paper.
    PrintSlots v;
    src.fillHeader(v);
    add(v);
    for (int r = 0; r < src.rowCount(); ++r) {
        src.fillRow(r, v);
        add(v);
        // Asked for only when the source was made with description lines.
        if (src.descriptionLines()) out << src.rowDescriptions(r);
    }
    src.fillFooter(v);
    add(v);
    return out;
}

// Documents read as a batch are the documents the store loads one by one, and print the
// same: each kind, one without lines and a number without a document among them.
TEST_P(TradingDocumentPrintTest, ABatchReadsWhatEachDocumentReads) {
    for (const TradingKindRow& k : tradingKinds()) {
        SCOPED_TRACE(k.printCode.toStdString());
        insertDocument(k, QStringLiteral("B-1"), kItems, 3);
        // Starts at the second item, so the lines of B-2 differ in number and in order from those
        // of B-1, and lines given to the wrong document are caught.
        insertDocument(k, QStringLiteral("B-2"), kItems + 1, 2);
        insertDocument(k, QStringLiteral("B-3"), kItems, 0);
        // A person code other than the C01 of the other documents, so one person's data used for
        // the whole batch would show.
        conn.Execute(QStringLiteral("UPDATE %1 SET personid = 'NOBODY' WHERE docno = 'B-2'").arg(k.table));
        // Deliberately unsorted, with an unknown number in the middle and B-1 twice. Results are
        // fetched by position in this list, so the batch must keep the order, the gap and the
        // repeat.
        const QStringList numbers = {QStringLiteral("B-2"), QStringLiteral("NONE"), QStringLiteral("B-1"),
                                     QStringLiteral("B-3"), QStringLiteral("B-1")};
        printsources::TradingDocumentBatch batch(conn, k.kind, numbers);
        ASSERT_EQ(batch.size(), numbers.size());
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            SCOPED_TRACE(numbers[i].toStdString());
            const std::optional<TradingDocument> one = TradingDocumentStore(conn).load(k.kind, numbers[i]);
            const std::optional<TradingDocument> many = batch.document(i);
            // Fatal, because both are dereferenced further down once the single load is known to
            // have a value.
            ASSERT_EQ(one.has_value(), many.has_value());
            if (!one) {
                // A number without a document must give no source either, instead of an empty one
                // that would print a blank form.
                EXPECT_FALSE(batch.source(i, true).has_value());
                continue;
            }
            EXPECT_EQ(valuesOf(*many), valuesOf(*one));
            std::optional<TradingDocumentSource> fromBatch = batch.source(i, true);
            ASSERT_TRUE(fromBatch.has_value());
            TradingDocumentSource alone(conn, *one, true);
            EXPECT_EQ(slotsOf(*fromBatch), slotsOf(alone));
        }
        // Fixed counts next to the comparison, because two reads that both lost their lines would
        // still agree with each other. Position 2 is B-1 with 3 lines, 0 is B-2 with 2, and 3 is
        // B-3 with none.
        EXPECT_EQ(batch.document(2)->lines.size(), 3);
        EXPECT_EQ(batch.document(0)->lines.size(), 2);
        EXPECT_TRUE(batch.document(3)->lines.isEmpty());
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// A batch's print read sends the same statements however many numbers it is given, each
// statement's numbers bound as one value: the statements are kept for their texts, and the
// server plans none of them anew for the values in its text.
TEST_P(TradingDocumentPrintTest, ABatchSendsTheSameStatementsForAnyCountOfNumbers) {
    const TradingKindRow& k = tradingKind(TradingKind::CreditSale);
    insertDocument(k, QStringLiteral("B-1"), kItems, 2);
    QStringList firstSent;
    // Each round has one stored document, B-1, and fills the list up to 3 or 200 with numbers that
    // have no document.
    for (int count : {3, 200}) {
        SCOPED_TRACE(count);
        QStringList numbers = {QStringLiteral("B-1")};
        for (int i = 1; i < count; ++i) numbers << QStringLiteral("N-%1").arg(i);
        printsources::TradingDocumentBatch batch(conn, k.kind, numbers);
        QStringList sent;
        // Tracing begins after the batch has been made and covers the first call to source(). The
        // two reads expected below must therefore be sent by that call.
        conn.traceStatements(&sent);
        const std::optional<TradingDocumentSource> s = batch.source(0, false);
        // Tracing is switched off before the list goes out of scope at the end of the round, since
        // the connection holds a pointer to it.
        conn.traceStatements(nullptr);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->rowCount(), 2);
        QStringList reads;
        // Keeps the reads of the header and line tables and drops prepare entries and lookups in
        // other tables. The blank after the name prevents a match with a longer table name that
        // begins the same way.
        for (const QString& st : sent)
            if (!st.startsWith(QStringLiteral("prepare: ")) &&
                (st.contains(k.table + QLatin1Char(' ')) || st.contains(k.lineTable() + QLatin1Char(' '))))
                reads << st;
        ASSERT_EQ(reads.size(), 2) << sent.join(QLatin1Char('\n')).toStdString();
        // A single placeholder means the whole list of numbers travels as one value; one
        // placeholder for each number would give 3 in the first round and 200 in the second.
        for (const QString& st : reads) EXPECT_EQ(st.count(QLatin1Char('?')), 1) << st.toStdString();
        // The first round sets the pattern, and the second must send the same texts in the same
        // order.
        if (firstSent.isEmpty())
            firstSent = reads;
        else
            EXPECT_EQ(reads, firstSent);
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// A batch reads of the header and lines only what the print shows, and prints them as each
// document's own header and lines print: every printed header column holding a value, lines
// stored under the number in another case, codes with blanks, a line without a text ending
// the items while the totals go on over every line.
TEST_P(TradingDocumentPrintTest, ABatchPrintsStoredLinesAsEachDocumentDoes) {
    // Set only where the kind's table has the column, so the batch is tested with a value in each
    // of these columns that the kind possesses.
    const std::pair<const char*, QVariant> printed[] = {
        {"discount", money("12.5")},      {"discount_percent", money("2")}, {"transportid", QStringLiteral("T1")},
        {"transport_unitid", u8("U1")},   {"transport_rate", money("3")},   {"transport_qty", money("4")},
        {"transport_value", money("12")}, {"pay_cheque", money("10")},      {"pay_transfer", money("20")},
        {"pay_other", money("5")},        {"income_other", money("6")},     {"remark_2", u8("หมายเหตุสอง")},
        {"remark_3", u8("หมายเหตุสาม")}};
    for (const TradingKindRow& k : tradingKinds()) {
        SCOPED_TRACE(k.printCode.toStdString());
        // Only the header is stored here; the lines follow by hand because they need blanks, nulls
        // and another spelling of the number.
        insertDocument(k, QStringLiteral("B-9"), kItems, 0);
        for (const auto& [column, value] : printed)
            if (k.hasColumn(QLatin1String(column)))
                conn.Execute(
                    QStringLiteral("UPDATE %1 SET %2 = ? WHERE docno = 'B-9'").arg(k.table, QLatin1String(column)),
                    {value});
        // The first line is stored under "b-9" and has blanks around its codes. The second has an
        // empty name and so ends the printed items, leaving P03 after it unprinted but still
        // counted in the totals. A null description is bound as a database null, not as an empty
        // text.
        const struct {
            const char *docno, *code, *name, *store, *unit, *quantity, *total, *desc1, *desc2;
        } lines[] = {{"b-9", " P01 ", "น้ำปลาแท้", " S1", "U1 ", "2", "175", " ขวดแก้ว ", "  ใส่ถาด  "},
                     {"B-9", "P02", "", "S1", "U1", "5", "40", nullptr, nullptr},
                     {"B-9", "P03", "ไข่ไก่สด", "S1", "U1", "3", "150", nullptr, "แผง"}};
        int row = 0;
        for (const auto& l : lines)
            conn.Execute(
                QStringLiteral("INSERT INTO %1 (docno, productid, productname, storeid, unit, quantity, "
                               "priceperunit, discount, total, desc_1, desc_2, rowitem) "
                               "VALUES (?, ?, ?, ?, ?, ?, 100, 25, ?, ?, ?, ?)")
                    .arg(k.lineTable()),
                {u8(l.docno), u8(l.code), u8(l.name), u8(l.store), u8(l.unit), money(l.quantity), money(l.total),
                 l.desc1 ? QVariant(u8(l.desc1)) : QVariant(), l.desc2 ? QVariant(u8(l.desc2)) : QVariant(), ++row});
        // The second spelling, in lower case and with a blank at the end, must find the same
        // document, so both positions are compared with B-9.
        printsources::TradingDocumentBatch batch(conn, k.kind, {QStringLiteral("B-9"), QStringLiteral("b-9 ")});
        // Without description lines first, then with them from the same batch.
        for (const auto& [i, descriptions] : {std::pair{0, false}, {1, false}, {0, true}, {1, true}}) {
            SCOPED_TRACE(descriptions);
            // The later passes ask the same batch for descriptions after it has served sources
            // without them, so what it read first must not limit what it gives now.
            std::optional<TradingDocumentSource> fromBatch = batch.source(i, descriptions);
            ASSERT_TRUE(fromBatch.has_value());
            TradingDocumentSource alone = source(k.kind, QStringLiteral("B-9"), descriptions);
            // Three lines are stored but one is printed, because the second has no name.
            EXPECT_EQ(fromBatch->rowCount(), 1);
            EXPECT_EQ(slotsOf(*fromBatch), slotsOf(alone));
            if (descriptions) {
                // The source hands over desc_2 as stored, outer blanks included. With value(1), a
                // list that is too short gives an empty text and a failed check instead of an
                // access out of range.
                EXPECT_EQ(fromBatch->rowDescriptions(0).value(1), u8("  ใส่ถาด  "));
            }
            PrintSlots v;
            fromBatch->fillRow(0, v);
            // The codes come out without their blanks, and the store and unit names are still
            // found for the stored " S1" and "U1 ".
            EXPECT_EQ(v.t[18], QStringLiteral("P01"));
            EXPECT_EQ(v.t[21], u8("คลังหลัก"));
            EXPECT_EQ(v.t[22], QStringLiteral("U1"));
            EXPECT_EQ(v.t[23], u8("ชิ้น"));
            fromBatch->fillFooter(v);
            if (k.terms != TradingTerms::Adjustment) {  // a note prints its invoice's value there
                // The sum covers the unprinted lines too: 175 + 40 + 150 = 365. It is taken from
                // the stored totals, as 5 x 100 - 25 would not give the 40 of the second line.
                EXPECT_EQ(v.n[9], Decimal(365));
                // Quantities likewise run over the three lines: 2 + 5 + 3 = 10.
                EXPECT_EQ(v.n[16], Decimal(10));
            }
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// The tests above are parameterised, so they need this to get the engines they run on.
INSTANTIATE_DB_TEST(TradingDocumentPrintTest);

}  // namespace
