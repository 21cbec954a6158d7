// The customer receipt and the supplier payment printed from their saved value on the
// templates a new company starts with, on both engines: to PDF and read back, each
// settled document with its due date and tax invoice, the totals and the words.
#include "core/Utf8.h"
#include "documents/debts/SettlementStore.h"
#include "documents/ledger/JournalVoucher.h"
#include "formprint/AmountWords.h"
#include "formprint/DocumentPrint.h"
#include "formprint/FieldFormat.h"
#include "formprint/FormPrintJob.h"
#include "printsources/debts/SettlementSource.h"
#include "support/PdfText.h"
#include "support/PrintedCompany.h"

#include <QFontMetricsF>
#include <QStandardPaths>

using namespace formprint;
using printsources::SettlementSource;

namespace {

// Settles the open debts of person C01 and checks what the settlement puts in its slots and on
// paper. SetUp stores two open documents on each side; a test turns them into settlement lines
// with OpenDebts and Settlement::lineOf, sets what is paid and hands the value to a
// SettlementSource. Some tests save and reload the settlement first, others print it as built. The
// results are read from the slots, from the PDF text or, for the spacing check, from the drawing
// operations of a FormPrintJob. Payments are kept equal to the amounts settled throughout.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

class SettlementPrintTest : public printtest::PrintedCompanyTest {
protected:
    void SetUp() override {
        PrintedCompanyTest::SetUp();
        // A fatal failure or a skip in the base SetUp does not stop this one by itself, and the
        // inserts below need the company to be there.
        if (HasFatalFailure() || IsSkipped()) return;
        for (const Side side : {Side::Sales, Side::Purchase}) {
            // Both sides get the same two documents, so one set of expected values serves the
            // receipt and the payment.
            const QString t = side == Side::Sales ? u8("tb_ar_createar") : u8("tb_ap_createap");
            // Document, due and tax dates all differ, so a date in the wrong slot shows. The
            // document is worth 1,000 + 70 = 1,070.
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, duedate, personid, taxno, taxdate, "
                                        "afterdiscount, basevat, amountvat) VALUES ('SAL', 'IV-1', '2024-02-01', "
                                        "'2024-03-02', 'C01', 'TX-1', '2024-02-03', 1000, 1000, 70)")
                             .arg(t));
            // This one has no due date, no tax date and no VAT. The values SAL and AR in apprecord
            // are what a later test tells the two documents apart by, through key.module.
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
        // The checks rely on the order of this list: IV-1 must come first and IV-2 second, since
        // the lines are changed and read by index.
        for (const OpenDebt& d : OpenDebts(conn, side).list({QStringLiteral("C01"), {}, {}, {}}))
            s.lines << Settlement::lineOf(d);
        // IV-2 is open for 200 and only 150 of it is paid. With the whole of IV-1 that makes 1,070
        // + 150 = 1,220, the cash set next.
        s.lines[1].setAmount(settleline::Payment, dec("150"));
        s.payCash = dec("1220");
        Transaction tx(conn);
        SettlementStore(conn, side).save(s, QString());
        tx.commit();
        // The settlement is read back so that the source prints what the store kept and not the
        // value built above.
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
        // Row 0 is IV-1. The printed years are Buddhist, 543 ahead: 2 March 2024 becomes
        // 02/03/2567.
        src.fillRow(0, v);
        EXPECT_EQ(v.d[4], QStringLiteral("02/03/2567"));
        EXPECT_EQ(v.d[5], QStringLiteral("03/02/2567"));
        src.fillFooter(v);
        // IV-1 is settled in full and brings its 70 of VAT; IV-2 has none to add.
        EXPECT_EQ(v.n[14], dec("70"));
        // T28 marks the cash. Nothing was paid by other means, so T29 stays empty.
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

// A receipt prints each settled document on its own row and every means of payment: the
// cash, the cheque with its number, bank and date, the transfer with its bank, the tax
// withheld and the net received, in the template's order.
TEST_P(SettlementPrintTest, AReceiptPrintsEachLineOnItsRowAndEveryMeansOfPayment) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('K9', ?)"), {u8("ธนาคารทดสอบ")});
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('B9', ?)"),
                 {u8("สาขาทดสอบ")});
    // The settlement names only the bank book for its transfer; this row leads from the book to
    // its bank and branch.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                       "VALUES ('BK9', 'book', 'SAV', 'K9', 'B9')"));
    Settlement s;
    s.side = Side::Sales;
    s.docno = QStringLiteral("RC-7");
    s.docdate = QDate(2024, 3, 15);
    s.personid = QStringLiteral("C01");
    for (const OpenDebt& d : OpenDebts(conn, Side::Sales).list({QStringLiteral("C01"), {}, {}, {}}))
        s.lines << Settlement::lineOf(d);
    // The next line changes the second entry by index, so the test must stop here if the list is
    // shorter.
    ASSERT_EQ(s.lines.size(), 2);
    s.lines[1].setAmount(settleline::Payment, dec("150"));
    // The four means add up to the amount settled: 200 + 500 + 496 + 24 = 1,220. Without the 24
    // withheld the net received is 1,196.
    s.payCash = dec("200");
    s.payCheque = dec("500");
    s.payTransfer = dec("496");
    s.payWithholding = dec("24");
    s.transferBookId = QStringLiteral("BK9");
    using J = JournalVoucher;
    // The line takes its layout from the settlement's cheque descriptor but is filled by
    // JournalVoucher's column constants, so the two column orders have to agree.
    DocumentLine q = blankLine(Settlement::chequeDescriptor(Side::Sales));
    q.setText(J::ciBank, QStringLiteral("K9"));
    q.setText(J::ciBranch, QStringLiteral("B9"));
    q.setText(J::ciChqno, QStringLiteral("Q-123"));
    q.setDate(J::ciDate, QDate(2024, 3, 10));
    q.setAmount(J::ciAmount, dec("500"));
    s.cheques << q;
    // The source gets the value as built, without a save. The bank name expected below is not in
    // it, only the codes K9 and BK9.
    SettlementSource src(conn, s);
    const QString pdf = tempPath() + QStringLiteral("/receipt-means.pdf");
    ASSERT_TRUE(printSavedDocument(QStringLiteral("RECEIPT.AR5"), &src, PrintTarget::Pdf, pdf));
    const QStringList lines = pdfLines(pdf);
    const QString all = lines.join(u'\n');
    // A later line index for IV-2 shows that the two documents do not share a printed row.
    const int first = lineHolding(lines, u8("IV-1")), second = lineHolding(lines, u8("IV-2"));
    ASSERT_GE(first, 0) << all.toStdString();
    EXPECT_GT(second, first) << all.toStdString();
    // Each column in the template's order, below the lines: the means of payment on the
    // left (cash, the cheque, its bank and date, the transfer and its bank), the tax withheld
    // and the net received with its words on the right.
    const QList<QStringList> columns = {
        {u8("1,220.00"), u8("200.00"), u8("Q-123"), u8("ธนาคารทดสอบ"), u8("10/03/2567"), u8("496.00")},
        {u8("1,220.00"), u8("24.00"), u8("1,196.00"), amountInThaiWords(dec("1196"))}};
    // Each column is followed on its own from the line after IV-2, because entries of the left and
    // right columns can share a printed line.
    for (const QStringList& column : columns) {
        int at = second + 1;
        for (const QString& e : column) {
            // The index found counts from at, so it is added to at to give the place in the whole
            // page. The search does not step past a match: two entries on one line both pass, but
            // an entry printed above its predecessor does not. A missing entry leaves at unchanged
            // and the rest are still looked for.
            const int line = lineHolding(lines.mid(at), e);
            EXPECT_GE(line, 0) << e.toStdString() << "\n" << all.toStdString();
            if (line >= 0) at += line;
        }
    }
    // The words come with their own brackets, so a doubled one would mean that a second pair was
    // put around them.
    EXPECT_FALSE(all.contains(u8("((")));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// Under "รับสุทธิ" the net received in words keeps clear of the figure above it: a long
// amount's words reach under the figure.
TEST_P(SettlementPrintTest, TheNetReceivedInWordsKeepsClearOfItsFigure) {
    constexpr double kClear = 30;  // twips of paper between the two inks, about half a millimetre
    // One amount with satang, whose words run long, and one in whole baht with shorter words.
    const char* const nets[] = {"7832.50", "1196"};
    for (const char* net : nets) {
        SCOPED_TRACE(net);
        // The document of the previous pass is removed first, so the list holds one IV-8 with the
        // amount of this pass.
        conn.Execute(QStringLiteral("DELETE FROM tb_ar_createar WHERE docno = 'IV-8'"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, "
                           "afterdiscount, amountvat) VALUES ('AR', 'IV-8', '2024-02-07', 'C01', 'TX-8', ?, 0)"),
            {QVariant::fromValue(dec(net))});
        Settlement s;
        s.side = Side::Sales;
        s.docno = QStringLiteral("RC-8");
        s.docdate = QDate(2024, 3, 15);
        s.personid = QStringLiteral("C01");
        // IV-1 and IV-2 are open for the same person and are left out, so the amount settled is
        // exactly the net under test.
        for (const OpenDebt& d : OpenDebts(conn, Side::Sales).list({QStringLiteral("C01"), {}, {}, {}}))
            if (d.key.docno == QLatin1String("IV-8")) s.lines << Settlement::lineOf(d);
        ASSERT_EQ(s.lines.size(), 1);
        s.payCash = dec(net);
        SettlementSource src(conn, s);
        FormPrintJob job(QStringLiteral("RECEIPT.AR5"), &src);
        PageList pages;
        ASSERT_TRUE(job.run(pages));
        ASSERT_EQ(pages.pages.size(), 1);
        const QString figure = formatNumber(dec(net), QStringLiteral("#,##0.00"));
        // Twelve characters from the second one on are enough to find the words, so the text drawn
        // need not hold the whole amount.
        const QString words = amountInThaiWords(dec(net)).mid(1, 12);
        QRectF above, under;
        for (const PageOp& op : pages.pages[0].ops) {
            if (op.kind != PageOp::Kind::Text) continue;
            // The font is measured in twips, the unit the clearance is given in, so that the boxes
            // and the positions can be compared directly.
            const QFontMetricsF fm(fontInTwips(op.font));
            // The tight box is measured from the baseline while op.from is taken as the top of the
            // text, so the box is moved down by the ascent as well.
            const QRectF ink = fm.tightBoundingRect(op.text).translated(op.from + QPointF(0, fm.ascent()));
            // Nothing is withheld, so the total and the net are the same figure and it can stand
            // on the page more than once. Positions grow downwards, and the largest top picks the
            // lowest one, the net.
            if (op.text.trimmed() == figure && ink.top() > above.top()) above = ink;
            if (op.text.contains(words)) under = ink;
        }
        // A box that is still null means its text was not found, and the comparison below would
        // say nothing.
        ASSERT_FALSE(above.isNull());
        ASSERT_FALSE(under.isNull());
        // Words that end left of the figure or start right of it cannot touch it, whatever their
        // height. Otherwise a figure whose ink ends at 1000 needs words starting at 1030 or lower.
        const bool sideBySide = under.right() < above.left() || under.left() > above.right();
        EXPECT_TRUE(sideBySide || under.top() - above.bottom() >= kClear)
            << "the words' ink at " << under.top() << " under the figure's ending at " << above.bottom();
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// Like a delivery note, a receipt of the one credit sale IV-1 prints the sale's terms and
// item lines; taking all of the sale it shows the sale's own totals, a part of it the
// receipt's (a goods receipt without VAT). A first line that is a receivable of the same
// number, not the sale, prints no items.
TEST_P(SettlementPrintTest, AReceiptLikeADeliveryNotePrintsTheSalesItems) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    // The sale carries the number of the receivable IV-1 stored by SetUp, and the same 1,000 and
    // 70. That shared number is how a receipt of IV-1 can lead to the sale's terms and items.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docdate, duedate, credit_term, docno_po, saleid, "
                       "personid, afterdiscount, discount, discount_percent, vatrate, amountvat) VALUES "
                       "('IV-1', '2024-02-01', '2024-03-02', 30, 'PO-77', 'S01', 'C01', 1000, 0, 0, 7, 70)"));
    // 2 x 100 and 8 x 100 make the sale's 1,000. The product name is selected from tb_ic_product,
    // so an unknown code would insert no row and raise no error; the row count checked below would
    // show it.
    for (const auto& [row, code, qty, price] : {std::tuple{1, "P01", 2, 100}, std::tuple{2, "P02", 8, 100}})
        conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit_sub (docno, productid, productname, unit, quantity, "
                                    "priceperunit, discount, total, rowitem) SELECT 'IV-1', productid, productname, "
                                    "'U1', ?, ?, 0, ?, ? FROM tb_ic_product WHERE productid = ?"),
                     {qty, price, qty * price, row, QLatin1String(code)});
    Settlement s;
    s.side = Side::Sales;
    s.docno = QStringLiteral("RC-8");
    s.docdate = QDate(2024, 3, 15);
    s.personid = QStringLiteral("C01");
    for (const OpenDebt& d : OpenDebts(conn, Side::Sales).list({QStringLiteral("C01"), {}, {}, {}}))
        if (d.key.module == QLatin1String("SAL")) s.lines << Settlement::lineOf(d);
    ASSERT_EQ(s.lines.size(), 1);
    // The first case pays the whole 1,070 and shows the sale's VAT of 70. The second pays 500 and
    // shows no VAT at all, not a share of the 70, while the item lines are printed in full both
    // times.
    const struct {
        const char* pay;
        const char* grand;  // N15
        const char* vat;    // N14
        const char* printed;
    } cases[] = {{"1070", "1070", "70", "1,070.00"}, {"500", "500", "0", "500.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pay);
        s.lines[0].setAmount(settleline::Payment, dec(c.pay));
        s.payCash = dec(c.pay);
        {
            // The block ends this transaction before the receipt is loaded and printed, and before
            // the one that removes it is opened.
            Transaction tx(conn);
            SettlementStore(conn, Side::Sales).save(s, QString());
            tx.commit();
        }
        // With true as the last argument the rows are the sale's items: two here, although the
        // receipt settles a single document.
        SettlementSource src(conn, *SettlementStore(conn, Side::Sales).load(QStringLiteral("RC-8")), true);
        ASSERT_EQ(src.rowCount(), 2);
        PrintSlots v;
        src.fillHeader(v);
        // The order number, the credit term and the salesperson were given only to the sale's row,
        // so these slots show that the sale was found.
        EXPECT_EQ(v.t[8], QStringLiteral("PO-77"));
        EXPECT_EQ(v.t[36], u8("เครดิต 30 วัน"));
        EXPECT_EQ(v.t[39], u8("คุณ สมศรี ขายเก่ง"));
        EXPECT_EQ(v.d[3], QStringLiteral("02/03/2567"));
        src.fillFooter(v);
        EXPECT_EQ(v.n[15], dec(c.grand));
        EXPECT_EQ(v.n[14], dec(c.vat));
        const QString pdf = tempPath() + QStringLiteral("/AR5S.pdf");
        ASSERT_TRUE(printSavedDocument(QStringLiteral("RECEIPT.AR5S"), &src, PrintTarget::Pdf, pdf));
        const QString text = pdfText(pdf);
        for (const QString& e :
             {u8("RC-8"), u8("IV-1"), u8("PO-77"), u8("P01"), u8("P02"), u8("800.00"), u8("ชิ้น"), u8(c.printed)})
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
        // The receipt is removed at the end of each pass so that the next can save the same number
        // against the same debt. The version passed is the one just loaded from the store.
        Transaction tx(conn);
        SettlementStore(conn, Side::Sales)
            .remove(QStringLiteral("RC-8"), SettlementStore(conn, Side::Sales).load(QStringLiteral("RC-8"))->version);
        tx.commit();
    }
    // The receivable of the number, not the sale: neither terms nor items.
    for (const OpenDebt& d : OpenDebts(conn, Side::Sales).list({QStringLiteral("C01"), {}, {}, {}}))
        if (d.key.module == QLatin1String("AR")) s.lines = {Settlement::lineOf(d)};
    // The settlement goes in unsaved, with IV-2 as its only line. T50 still names that document
    // while the rows and the credit term stay empty.
    SettlementSource other(conn, s, true);
    EXPECT_EQ(other.rowCount(), 0);
    PrintSlots v;
    other.fillHeader(v);
    EXPECT_TRUE(v.t[36].isEmpty());
    EXPECT_EQ(v.t[50], QStringLiteral("IV-2"));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

INSTANTIATE_DB_TEST(SettlementPrintTest);
