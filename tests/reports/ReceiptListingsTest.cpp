// The receipt and payment listings and the bill listings through their dialogs, on both
// engines, over one company with receipts by every means, partly settling, without lines,
// and two in a row settling one tax invoice; bills with and without lines.
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "opendebts/OpenDebts.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportFormat.h"
#include "reports/debts/BillListings.h"
#include "reports/debts/ReceiptListings.h"
#include "schema/MenuTable.h"
#include "support/ModalAnswers.h"
#include "support/PdfText.h"
#include "support/ReportDialogFixture.h"
#include "widgets/DateBox.h"

#include <QDir>
#include <QRadioButton>
#include <QSqlQuery>

using namespace rpt;
using namespace reports;

namespace {

// A null pointer becomes a null QVariant and so a NULL column, which is not the same as "0": R1
// below stores zero for income_other while its cheque stays NULL. The parse result is dereferenced
// unchecked, so the text passed must be a valid number.
QVariant money(const char* s) { return s ? QVariant::fromValue(*Decimal::parse(QString::fromLatin1(s))) : QVariant(); }
QVariant day(int m, int d) { return QDate(2024, m, d); }

// The amounts of one receipt in the order the brace lists below fill them, so {nullptr, "50",
// nullptr, ...} is 50 in cash and nothing else. Moving a member here would silently shift the
// money in those lists, because they name no fields.
struct Means {
    const char *transfer, *cash, *cheque, *psd, *discount, *other, *income;
};

// Fixture whose SetUp writes the same documents to the receivable and the payable tables, which is
// why the tests can loop over both sides with one set of expected figures. Those figures are
// worked out by hand from fill(), so adding or changing a row there shifts totals, counts and
// orders in several tests at once.
class ReceiptListingsTest : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here before the connection is used for inserts.
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('01', ?)"), {u8("บริษัท")});
        // Both sides get the same two persons. C1 has a prefix and must print as prefix, space,
        // name; C2 has none and must print as the bare name with no leading space.
        for (const char* t : {"tb_ar_person", "tb_ap_person"}) {
            conn.Execute(QStringLiteral("INSERT INTO %1 (id, prefixid, name) VALUES ('C1', '01', ?)").arg(t),
                         {u8("หนึ่ง")});
            conn.Execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES ('C2', ?)").arg(t), {u8("สอง")});
        }
        // The header table is passed beside the prefix because it cannot be derived from it: one
        // side ends in receipt, the other in payment. Both arguments must belong to the same side.
        fill(QStringLiteral("tb_ar_"), QStringLiteral("tb_ar_receipt"));
        fill(QStringLiteral("tb_ap_"), QStringLiteral("tb_ap_payment"));
    }

    // Writes one receipt header; lines are added separately, so a receipt can stand without them.
    // The table name is put into the text while the values are bound. The grand total is 999 for
    // each document and matches no sum of its means, so a listing that took its figures from that
    // column would show it. Without a bill argument holdbill is NULL.
    void settlement(const QString& table, const char* docno, const QVariant& date, const char* person, const Means& m,
                    const char* bill = nullptr) {
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, personid, holdbill, pay_transfer, pay_chash, "
                                    "pay_cheque, pay_psd, discount, pay_other, income_other, grandtotal) VALUES "
                                    "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 999)")
                         .arg(table),
                     {QLatin1String(docno), date, QLatin1String(person),
                      bill ? QVariant(QLatin1String(bill)) : QVariant(), money(m.transfer), money(m.cash),
                      money(m.cheque), money(m.psd), money(m.discount), money(m.other), money(m.income)});
    }
    // Adds one settled line to the table named after the header plus "_sub". A document is
    // referred to by class, module and kind as well as by number, because fill() creates different
    // documents that share a number. The row number is given by the caller, so lines can be stored
    // out of order.
    void line(const QString& table, const char* docno, int row, const char* cls, const char* module, const char* kind,
              const char* ref, const char* taxno, const char* payment) {
        conn.Execute(QStringLiteral("INSERT INTO %1_sub (docno, rowitem, doctype_ref, apprecord_ref, kind_ref, "
                                    "docno_ref, taxno_ref, payment) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(table),
                     {QLatin1String(docno), row, QLatin1String(cls), QLatin1String(module), QLatin1String(kind),
                      QLatin1String(ref), QLatin1String(taxno), money(payment)});
    }
    void bill(const QString& t, const char* docno, const QVariant& date, const QVariant& due, const char* person) {
        conn.Execute(
            QStringLiteral("INSERT INTO %1bill (docno, docdate, duedate, personid) VALUES (?, ?, ?, ?)").arg(t),
            {QLatin1String(docno), date, due, QLatin1String(person)});
    }
    // The listed document's date is always 1 April and its tax number is "T-" plus its own number,
    // so X1 gives T-X1. The bill list test expects exactly these values. The amount still owed
    // comes before the amount billed in the parameters.
    void billLine(const QString& t, const char* docno, int row, const char* ref, const char* remain, const char* hold) {
        conn.Execute(QStringLiteral("INSERT INTO %1bill_sub (docno, rowitem, docno_ref, docdate_ref, taxno_ref, "
                                    "remain_pay, holdbill) VALUES (?, ?, ?, ?, ?, ?, ?)")
                         .arg(t),
                     {QLatin1String(docno), row, QLatin1String(ref), day(4, 1),
                      QStringLiteral("T-") + QLatin1String(ref), money(remain), money(hold)});
    }

    void fill(const QString& t, const QString& h) {
        // The side is read from the prefix alone and decides the table names and module codes
        // below; the header table in h is taken as given.
        const bool ar = t == QLatin1String("tb_ar_");
        const QString create = ar ? QStringLiteral("tb_ar_createar") : QStringLiteral("tb_ap_createap");
        const QString adjust = ar ? QStringLiteral("tb_ar_adjustar") : QStringLiteral("tb_ap_adjustap");
        const char* trade = ar ? "SAL" : "PUR";
        const char* own = ar ? "AR" : "AP";
        // A credit sale and a creation of one number; a return and a decrease of one number.
        for (const char* module : {trade, own})
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, afterdiscount, "
                                        "amountvat, vattype) VALUES (?, 'X1', ?, 'C1', 1000, 0, 2)")
                             .arg(create),
                         {QLatin1String(module), day(3, 1)});
        // SR goes under the trading module and DN under the module of the debts themselves, picked
        // by the first letter of the kind. Both are N1, so a lookup by number alone would find two
        // documents, just as it would for X1 above.
        for (const char* kind : {"SR", "DN"})
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, doctype, docno, docdate, personid, afterdiscount, "
                                        "amountvat, doc_effact, vattype) VALUES (?, ?, 'N1', ?, 'C1', 200, 0, '-', 2)")
                             .arg(adjust),
                         {QLatin1String(kind[0] == 'S' ? trade : own), QLatin1String(kind), day(3, 2)});

        // The means of the five receipts add up to transfer 300 + 80 = 380, cash 500 + 50 + 43 =
        // 593, cheque 200, withheld 30, discount 10, other 5 and income 7. The settled lines add
        // up to 225 + 600 + 200 - 50 + 100 + 80 = 1,155. The tests below expect these totals.
        settlement(h, "R1", day(6, 1), "C1", {"300", "500", nullptr, "30", "10", "5", "0"}, "BL1");
        line(h, "R1", 2, "B", own, "", "X1", "TA", "600");  // stored before the first line
        line(h, "R1", 1, "B", trade, "", "X1", "TS", "225");
        settlement(h, "R2", day(6, 1), "C1", {nullptr, nullptr, "200", nullptr, nullptr, nullptr, nullptr});
        line(h, "R2", 1, "B", own, "", "X1", "TA", "200");  // the tax invoice R1 ended on
        // A receipt without lines must still take one row and have its cash counted, so an inner
        // join to the lines would lose it.
        settlement(h, "R3", day(6, 2), "C2", {nullptr, "50", nullptr, nullptr, nullptr, nullptr, nullptr});
        // The two lines net to -50 + 100 = 50, which is the cash of 43 plus the 7 of income. The
        // negative line also covers the bracketed format, (50.00).
        settlement(h, "R4", day(6, 3), "C1", {nullptr, "43", nullptr, nullptr, nullptr, nullptr, "7"});
        line(h, "R4", 1, "C", trade, "SR", "N1", "N1", "-50");
        line(h, "R4", 2, "C", own, "DN", "N1", "N1", "100");
        // A lower number on a later date.
        settlement(h, "R0", day(6, 5), "C1", {"80", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
        line(h, "R0", 1, "B", own, "", "X1", "TA", "80");

        // B1 bills 600 - 50 = 550 of 1,000 - 150 = 850 owed, with its second line stored first. B1
        // and B2 share a date, and B1 to B3 share a due date, so grouping by one or the other
        // gives different blocks: three groups by date, two by due date.
        bill(t, "B1", day(5, 1), day(5, 31), "C1");
        billLine(t, "B1", 2, "X1", "1000", "600");
        billLine(t, "B1", 1, "N1", "-150", "-50");
        bill(t, "B2", day(5, 1), day(5, 31), "C2");  // without lines
        bill(t, "B3", day(5, 2), day(5, 31), "C1");
        billLine(t, "B3", 1, "X1", "400", "400");
        bill(t, "B4", day(5, 3), day(6, 15), "C2");
        billLine(t, "B4", 1, "Z1", "10", "10");
    }

    // Opens the dialog afresh, picks the two radio buttons by index and previews, which leaves the
    // printed pages in shown for cells() and the layout checks. For receipts, order 0 is by date
    // and 1 by person; for bills, 0 is by bill date, 1 by due date and 2 the plain list. Shape 0
    // is detail and 1 is summary.
    void run(const char* form, int order, int shape) {
        open(QLatin1String(form));
        dialog->choice(QStringLiteral("optShow"), order)->setChecked(true);
        dialog->choice(QStringLiteral("optData"), shape)->setChecked(true);
        preview();
    }
    // The items drawn past the paper's right margin.
    QStringList pastThePaper() const {
        QStringList out;
        // The limit is the inner edge of the right margin, not the paper's physical edge, with one
        // unit of leeway for rounding.
        const double edge = shown.pageWidth - shown.margins.right + 1;
        for (int i = 0; i < shown.pageCount(); ++i)
            for (const DrawOp& op : shown.page(i)->ops)
                if (op.rect.right() > edge) out << op.itemName;
        // An item is drawn again on further rows and pages; a failure message should name it once.
        out.removeDuplicates();
        return out;
    }
    // The texts of an item, hidden ones and blanks as "".
    QStringList cells(const QString& item) const {
        QStringList out;
        // There is one entry per drawing operation, in drawing order, and not one per row. An item
        // that draws nothing for a row leaves no gap: the line listing has seven rows but six
        // txtPayment entries, as R3 has no line. Lists of different items therefore cannot be
        // matched up by index without checking their lengths.
        for (const DrawOp& op : shown.opsOf(item)) out << op.text;
        return out;
    }
};

const char* const kReceiptForms[] = {"Rep_Ar_Receive", "Rep_Ap_Payment"};

TEST_P(ReceiptListingsTest, ByLineEachReceiptsMeansPrintOnceByItsNumber) {
    for (const char* form : kReceiptForms) {
        SCOPED_TRACE(form);
        const bool ar = QLatin1String(form) == QLatin1String("Rep_Ar_Receive");
        // Order 0 with shape 0 gives one row per settled line, with a receipt that has no lines as
        // a row of its own.
        run(form, 0, 0);
        EXPECT_EQ(cells(QStringLiteral("Text12")),
                  QStringList{ar ? u8("รายงาน การรับชำระหนี้(เรียงตามวันที่)") : u8("รายงาน การจ่ายชำระหนี้(เรียงตามวันที่)")});
        EXPECT_EQ(caption, ar ? u8("รายงาน - การรับชำระหนี้") : u8("รายงาน - การจ่ายชำระหนี้"));
        EXPECT_TRUE(shown.landscape);
        EXPECT_EQ(cells(QStringLiteral("lbltxtCheque")), QStringList{ar ? u8("เช็ครับ") : u8("เช็คจ่าย")});
        EXPECT_EQ(cells(QStringLiteral("lbltxtPsd")), QStringList{ar ? u8("ถูกหัก ณ ที่จ่าย") : u8("หัก ณ ที่จ่าย")});
        EXPECT_EQ(cells(QStringLiteral("lbltxtPayment")), QStringList{ar ? u8("รับชำระ") : u8("จ่ายชำระ")});
        // With no range typed, both ranges print as "all", and the person range carries the name
        // used for its side, customer or supplier.
        EXPECT_EQ(
            cells(QStringLiteral("labBetCode")),
            QStringList{u8("จาก  วันที่เอกสาร ทั้งหมด  //  ") + (ar ? u8("รหัสลูกหนี้") : u8("รหัสเจ้าหนี้")) + u8(" ทั้งหมด ")});
        // Lines in their stored order; R2's first line settles the tax invoice R1 ended on.
        EXPECT_EQ(cells(QStringLiteral("txtDocno")), (QStringList{"R1", "", "R2", "R3", "R4", "", "R0"}));
        // A tax number is blanked only when it repeats within a receipt. R4's second N1 is empty,
        // while R2 prints TA although the row above it, from R1, shows the same number.
        EXPECT_EQ(cells(QStringLiteral("txtTaxno")), (QStringList{"TS", "TA", "TA", "", "N1", "", "TA"}));
        // The date is blanked across receipts of one day, so R2 has none after R1. R0 comes last
        // in spite of its low number because the date sorts before the number.
        EXPECT_EQ(cells(QStringLiteral("txtDocdate")),
                  (QStringList{"01/06/2024", "", "", "02/06/2024", "03/06/2024", "", "05/06/2024"}));
        const QString one = u8("บริษัท หนึ่ง");
        EXPECT_EQ(cells(QStringLiteral("txtPersonName")), (QStringList{one, "", one, u8("สอง"), one, "", one}));
        EXPECT_EQ(cells(QStringLiteral("txtPayment")),
                  (QStringList{"225.00", "600.00", "200.00", "(50.00)", "100.00", "80.00"}));
        // The means belong to the receipt and not to the line, so R1's 500 appears on the first of
        // its two rows only. Printed and summed on both, the cash total would be 1,093 in place of
        // 593.
        EXPECT_EQ(cells(QStringLiteral("txtMoney")), (QStringList{"500.00", "50.00", "43.00"}));
        EXPECT_EQ(cells(QStringLiteral("txtCheque")), (QStringList{"200.00"}));
        EXPECT_EQ(cells(QStringLiteral("txtGrandPayment")), QStringList{"1,155.00"});
        // The count is of rows: two each for R1 and R4 and one each for R2, R3 and R0.
        EXPECT_EQ(cells(QStringLiteral("txtCount_Grand")), QStringList{"7"});
        EXPECT_EQ(cells(QStringLiteral("Text25")), QStringList{u8("รวมทั้งหมด")});
        EXPECT_TRUE(overlapping().isEmpty()) << overlapping().join(u',').toStdString();
    }
}

// The listing by settled line gives the view's rows in the order of the view sorted whole,
// over the whole book and over a range, and reads the receipts through their date index
// without sorting every line.
TEST_P(ReceiptListingsTest, ByLineTheRowsComeInTheViewsOrderThroughTheDateIndex) {
    ReportParams ranged;
    // The range ends are typed as day/month/year and the last day is included, which the
    // comparison query below expresses as earlier than 4 June. For C1 that leaves R1, R2 and R4.
    ranged.ranges << RangeValue{QStringLiteral("txtDate"), QString(), RangeKind::Date, "01/06/2024", "03/06/2024"}
                  << RangeValue{QStringLiteral("txtPersonid"), QString(), RangeKind::Code, "C1", "C1"};
    const QString columns = QStringLiteral(
        "docdate, docno, rowitem, taxno, personid, name, payment, pay_transfer, pay_chash, pay_cheque, pay_psd, "
        "discount, pay_other, income_other");
    for (const Side side : {Side::Sales, Side::Purchase}) {
        const QString view =
            side == Side::Sales ? QStringLiteral("v_ar_rep_receipt") : QStringLiteral("v_ap_rep_payment");
        // The expected order is made by sorting the view's complete result outside the view. The
        // listing's own query may reach its rows another way but has to return the same ones in
        // the same sequence.
        const QStringList all = rowsOf(
            QStringLiteral("SELECT * FROM (SELECT %1 FROM %2) o ORDER BY docdate, docno, rowitem").arg(columns, view));
        const QStringList some =
            rowsOf(QStringLiteral("SELECT * FROM (SELECT %1 FROM %2 WHERE docdate >= ? AND docdate < ? AND personid = "
                                  "'C1') o ORDER BY docdate, docno, rowitem")
                       .arg(columns, view),
                   {QDate(2024, 6, 1), QDate(2024, 6, 4)});
        for (const auto& [p, want] : {std::pair{ReportParams(), all}, std::pair{ranged, some}}) {
            // The last digit of the trace tells the two cases apart: 0 for the whole book, 2 for
            // the one with two ranges.
            SCOPED_TRACE(int(side) * 10 + p.ranges.size());
            const ReportQuery q = settlementListingQuery(side, SettlementOrder::Date, SettlementShape::Line, p);
            EXPECT_EQ(rowsOf(q.sql, q.values), want);
            // Two empty results would compare equal, so the expected rows must exist for the
            // comparison to mean anything.
            EXPECT_FALSE(want.isEmpty());
        }
    }

    // SQLite sorts only a receipt's lines (the right part of the order); PostgreSQL reads the
    // receipts in order and sorts one receipt's lines at a time.
    const ReportQuery q =
        settlementListingQuery(Side::Sales, SettlementOrder::Date, SettlementShape::Line, ReportParams());
    const QString plan = orderedPlanOf(q.sql, q.values);
    EXPECT_TRUE(plan.contains(QStringLiteral("ix_ar_receipt_docdate"))) << plan.toStdString();
}

TEST_P(ReceiptListingsTest, EveryShapeGivesTheSameTotalsAndTheSettledTotalIsTheStatementsOwn) {
    const char* grand[] = {"txtGrandTransferMoney", "txtGrandMoney", "txtGrandCheque", "txtGrandPsd",
                           "txtGrandDiscount",      "txtGrandOther", "txtGrandIncome"};
    const QStringList want{"380.00", "593.00", "200.00", "30.00", "10.00", "5.00", "7.00"};
    const struct {
        int order, shape;
        const char* count;
    } shapes[] = {{0, 0, "7"}, {0, 1, "5"}, {1, 0, "5"}, {1, 1, "2"}};
    for (const char* form : kReceiptForms)
        for (const auto& s : shapes) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(form)).arg(s.order).arg(s.shape).toStdString());
            run(form, s.order, s.shape);
            QStringList got;
            // value(0) gives an empty string when the item was not drawn, so a missing total shows
            // up as a mismatch and not as an index out of range.
            for (const char* item : grand) got << cells(QLatin1String(item)).value(0);
            EXPECT_EQ(got, want);
            EXPECT_EQ(cells(QStringLiteral("txtCount_Grand")), QStringList{QLatin1String(s.count)});
            EXPECT_TRUE(shown.landscape);
            EXPECT_TRUE(pastThePaper().isEmpty()) << pastThePaper().join(u',').toStdString();
            EXPECT_TRUE(overlapping().isEmpty()) << overlapping().join(u',').toStdString();
        }
    for (Side side : {Side::Sales, Side::Purchase}) {
        // The date lies after all the receipts, so each settlement counts. The open debts query
        // must arrive at the same 1,155.00 as the line listing, which ties the report to the
        // figure the statements use.
        const DebtQuery q = OpenDebts::asAtQuery(side, QString(), QString(), QDate(2030, 1, 1));
        const QVariant settled = conn.Scalar(QStringLiteral("SELECT SUM(d.settled) FROM (%1) d").arg(q.sql), q.values);
        EXPECT_EQ(formatNumber(decimalFromDb(settled), QStringLiteral("#,##0.00")), QStringLiteral("1,155.00"));
    }
    // The view carries the stored grand total, no figure of its own.
    EXPECT_EQ(formatNumber(decimalFromDb(conn.Scalar(
                               QStringLiteral("SELECT MAX(grandtotal) FROM v_ar_rep_receipt WHERE docno = 'R1'"))),
                           QStringLiteral("0")),
              QStringLiteral("999"));
}

TEST_P(ReceiptListingsTest, ByPersonEachPersonsReceiptsComeByDateAndNumberUnderItsNameOnce) {
    run("Rep_Ar_Receive", 1, 0);
    EXPECT_EQ(cells(QStringLiteral("Text12")), QStringList{u8("รายงาน การรับชำระหนี้(เรียงตามรหัสลูกหนี้)")});
    // Within C1 the order is date and then number, so R0 of 5 June follows R4 of 3 June. R3 comes
    // last because it belongs to C2.
    EXPECT_EQ(cells(QStringLiteral("txtDocno")), (QStringList{"R1", "R2", "R4", "R0", "R3"}));
    EXPECT_EQ(cells(QStringLiteral("txtpersonid")), (QStringList{"C1", "", "", "", "C2"}));
    EXPECT_EQ(cells(QStringLiteral("txtPersonName")), (QStringList{u8("บริษัท หนึ่ง"), "", "", "", u8("สอง")}));
    EXPECT_EQ(cells(QStringLiteral("txtDocdate")).size(), 5);
    // A person's block that runs onto further pages names the person once.
    for (int k = 10; k < 70; ++k)
        settlement(QStringLiteral("tb_ar_receipt"), QStringLiteral("S%1").arg(k).toLatin1().constData(), day(7, 1),
                   "C1", {nullptr, "1", nullptr, nullptr, nullptr, nullptr, nullptr});
    run("Rep_Ar_Receive", 1, 0);
    EXPECT_GT(shown.pageCount(), 1);
    // The filter drops the blanked entries and keeps those containing a C, so a person named again
    // at the top of a page would appear as a second C1.
    EXPECT_EQ(cells(QStringLiteral("txtpersonid")).filter(QStringLiteral("C")), (QStringList{"C1", "C2"}));
    run("Rep_Ap_Payment", 1, 1);
    EXPECT_EQ(cells(QStringLiteral("Text12")), QStringList{u8("รายงาน การจ่ายชำระหนี้(สรุป-เรียงตามรหัสเจ้าหนี้)")});
    // One row per person: C1 has 500 + 43 in cash and C2 has 50.
    EXPECT_EQ(cells(QStringLiteral("txtMoney")), (QStringList{"543.00", "50.00"}));
    run("Rep_Ap_Payment", 0, 1);
    EXPECT_EQ(cells(QStringLiteral("Text12")), QStringList{u8("รายงาน การจ่ายชำระหนี้(สรุป-เรียงตามวันที่)")});
    EXPECT_EQ(cells(QStringLiteral("lbltxtHoldingBill")), QStringList{u8("เลขที่ใบรับวางบิล")});
    EXPECT_EQ(cells(QStringLiteral("txtHoldingBill")), (QStringList{"BL1", "", "", "", ""}));
    EXPECT_EQ(cells(QStringLiteral("txtDocdate")),
              (QStringList{"01/06/2024", "", "02/06/2024", "03/06/2024", "05/06/2024"}));
}

TEST_P(ReceiptListingsTest, RangesAreBoundAndAPartlyTypedDateIsRefused) {
    open(QStringLiteral("Rep_Ar_Receive"));
    // The quote would break the statement if the value were pasted into it. Bound as a parameter
    // it simply matches nobody, so the result is the "no data" message and no error.
    setRange(QStringLiteral("txtPersonid"), QStringLiteral("C'1"), QStringLiteral("C'1"));
    dialog->cmdP2Screen->click();
    EXPECT_TRUE(errorTexts.isEmpty()) << errorTexts.join(u'\n').toStdString();
    EXPECT_TRUE(prompts.join(u'\n').contains(u8("ไม่พบข้อมูล")));
    // In character code order the quote sorts before the digit 1, so the range from C' to C1 takes
    // in C1 and stops short of C2. A quote in a bound must not stop real rows from being found.
    setRange(QStringLiteral("txtPersonid"), QStringLiteral("C'"), QStringLiteral("C1"));
    preview();
    EXPECT_EQ(cells(QStringLiteral("txtDocno")), (QStringList{"R1", "R2", "R4", "R0"}));
    setRange(QStringLiteral("txtPersonid"), QStringLiteral("C2"), QString());
    // Box 1 is the end of the range. R3 is dated on that very day and must be listed, so the end
    // is inclusive.
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(QDate(2024, 6, 2));
    preview();
    EXPECT_EQ(cells(QStringLiteral("txtDocno")), QStringList{"R3"});
    for (const char* form : {"Rep_Ar_Receive", "Rep_Ar_Bill"}) {
        open(QLatin1String(form));
        // Old messages are cleared so that the second dialog cannot pass on the message left by
        // the first.
        prompts.clear();
        dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(QStringLiteral("12/__/____"));
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone()) << form;
        EXPECT_TRUE(prompts.join(u'\n').contains(u8("วันที่ไม่ถูกต้อง"))) << prompts.join(u'\n').toStdString();
    }
}

TEST_P(ReceiptListingsTest, BillsByDateListTheirLinesInOrderWithDateAndBillOncePerGroup) {
    run("Rep_Ar_Bill", 0, 0);
    EXPECT_EQ(cells(QStringLiteral("Text12")), QStringList{u8("รายงาน ใบวางบิล(เรียงตามวันที่ใบวางบิล)")});
    EXPECT_FALSE(shown.landscape);
    // B1's lines come by row number and not as stored, and B2 keeps a row with an empty document
    // because it has no lines.
    EXPECT_EQ(cells(QStringLiteral("txtDocno_ref")), (QStringList{"N1", "X1", "", "X1", "Z1"}));
    EXPECT_EQ(cells(QStringLiteral("txtBillNo")), (QStringList{"B1", "", "B2", "B3", "B4"}));
    EXPECT_EQ(cells(QStringLiteral("txtDocdate")), (QStringList{"01/05/2024", "", "", "02/05/2024", "03/05/2024"}));
    // In this order the due date is blanked per bill, so B2 and B3 print theirs although it
    // repeats B1's.
    EXPECT_EQ(cells(QStringLiteral("txtDueDate")),
              (QStringList{"31/05/2024", "", "31/05/2024", "31/05/2024", "15/06/2024"}));
    EXPECT_EQ(cells(QStringLiteral("txtHoldBill")), (QStringList{"(50.00)", "600.00", "", "400.00", "10.00"}));
    // The group counts take in B2's empty row: 1 May has two lines of B1 and that row, which makes
    // three.
    EXPECT_EQ(cells(QStringLiteral("txtCount_Sub")), (QStringList{"3", "1", "1"}));
    EXPECT_EQ(cells(QStringLiteral("txtSumRemain")), (QStringList{"850.00", "400.00", "10.00"}));
    EXPECT_EQ(cells(QStringLiteral("txtGrandHoldBill")), QStringList{"960.00"});
    EXPECT_EQ(cells(QStringLiteral("txtCount_Grand")), QStringList{"5"});
    EXPECT_EQ(cells(QStringLiteral("Label5")).value(0), u8("*** รวม"));
    EXPECT_EQ(cells(QStringLiteral("Label6")).value(0), u8("รายการ ***"));

    run("Rep_Ap_Bill", 1, 0);
    EXPECT_EQ(cells(QStringLiteral("Text12")), QStringList{u8("รายงาน รับวางบิล(เรียงตามวันที่นัดชำระ)")});
    // Grouped by due date the roles swap: the due date prints once per group, and the bill date
    // once per bill, so B2 repeats 01/05/2024 after B1.
    EXPECT_EQ(cells(QStringLiteral("txtDueDate")), (QStringList{"31/05/2024", "", "", "", "15/06/2024"}));
    EXPECT_EQ(cells(QStringLiteral("txtDocdate")),
              (QStringList{"01/05/2024", "", "01/05/2024", "02/05/2024", "03/05/2024"}));
    EXPECT_EQ(cells(QStringLiteral("txtCount_Sub")), (QStringList{"4", "1"}));
    EXPECT_EQ(cells(QStringLiteral("labBetCode")), QStringList{u8("จาก  วันที่เอกสาร ทั้งหมด  //  รหัสเจ้าหนี้ ทั้งหมด ")});
    EXPECT_TRUE(overlapping().isEmpty()) << overlapping().join(u',').toStdString();
    EXPECT_TRUE(pastThePaper().isEmpty()) << pastThePaper().join(u',').toStdString();
}

TEST_P(ReceiptListingsTest, BillSummariesTrimBothSidesNamesAndEveryDueDateGroupShowsItsDate) {
    for (const char* form : {"Rep_Ar_Bill", "Rep_Ap_Bill"}) {
        SCOPED_TRACE(form);
        run(form, 1, 1);
        EXPECT_EQ(cells(QStringLiteral("txtPersonName")),
                  (QStringList{u8("บริษัท หนึ่ง"), u8("สอง"), u8("บริษัท หนึ่ง"), u8("สอง")}));
        // In the summary a bill without lines shows 0.00, where the detail leaves its amount
        // empty. The rows add up to 850 + 0 + 400 + 10 = 1,260.
        EXPECT_EQ(cells(QStringLiteral("txtRemain")), (QStringList{"850.00", "0.00", "400.00", "10.00"}));
        EXPECT_EQ(cells(QStringLiteral("txtGrandRemain")), QStringList{"1,260.00"});
        EXPECT_EQ(cells(QStringLiteral("txtCount_Grand")), QStringList{"4"});
    }
    // Two due dates of one day at different hours are two groups; each prints its date.
    const QString t = QStringLiteral("tb_ar_");
    bill(t, "B8", day(7, 1), QDateTime(QDate(2024, 7, 31), QTime(9, 0)), "C1");
    bill(t, "B9", day(7, 2), QDateTime(QDate(2024, 7, 31), QTime(15, 0)), "C1");
    // The dialog is opened without choosing anything, so it keeps its opening choices, due date
    // and summary, which the last test confirms. The start date of 1 July leaves just B8 and B9.
    open(QStringLiteral("Rep_Ar_Bill"));
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2024, 7, 1));
    preview();
    const QStringList dues = cells(QStringLiteral("txtDueDate"));
    const int groups = cells(QStringLiteral("txtCount_Sub")).size();
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(dues, (QStringList{"31/07/2024", "31/07/2024"}));
}

TEST_P(ReceiptListingsTest, TheBillListShowsTheListedDocumentAndItsSummaryTheBills) {
    // The report is built directly here, without the dialog. The date range has no ends and prints
    // as "all". The person range is passed under one caption and must come out under the other
    // wording, the one this list uses for its customers.
    ReportParams p;
    p.ranges = {RangeValue{QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date, {}, {}},
                RangeValue{QStringLiteral("txtPersonid"), u8("รหัสลูกหนี้"), RangeKind::Code, QStringLiteral("C1"),
                           QStringLiteral("C1")}};
    for (BillShape shape : {BillShape::List, BillShape::ListSummary}) {
        std::unique_ptr<Report> report = makeBillListing(Side::Sales, BillGroup::DocDate, shape, p);
        // The report and the query have to be given the same grouping, shape and parameters, since
        // the one lays out the columns the other selects. The report is declared first and so
        // outlives the engine that works on it.
        ReportEngine engine(
            *report, std::make_unique<QueryRows>(conn, billListingQuery(Side::Sales, BillGroup::DocDate, shape, p)));
        shown = engine.run();
        EXPECT_EQ(cells(QStringLiteral("labBetCode")), QStringList{u8("จาก  วันที่เอกสาร ทั้งหมด  //  รหัสลูกค้า C1 ถึง C1")});
        EXPECT_EQ(cells(QStringLiteral("lblField2073")), QStringList{u8("รหัสลูกค้า")});
        if (shape == BillShape::List) {
            EXPECT_EQ(cells(QStringLiteral("Text12")), QStringList{u8("รายงาน ใบวางบิล(แจกแจง)")});
            EXPECT_EQ(cells(QStringLiteral("Field2075")), (QStringList{"N1", "X1", "X1"}));
            EXPECT_EQ(cells(QStringLiteral("Field2076")), (QStringList{"T-N1", "T-X1", "T-X1"}));
            EXPECT_EQ(cells(QStringLiteral("Field2074")), (QStringList{"01/04/2024", "01/04/2024", "01/04/2024"}));
            EXPECT_EQ(cells(QStringLiteral("txtDocdate")), (QStringList{"01/05/2024", "01/05/2024", "02/05/2024"}));
            EXPECT_EQ(cells(QStringLiteral("txtAmount")), (QStringList{"(50.00)", "600.00", "400.00"}));
            EXPECT_TRUE(shown.landscape);
            EXPECT_TRUE(pastThePaper().isEmpty()) << pastThePaper().join(u',').toStdString();
            EXPECT_TRUE(overlapping().isEmpty()) << overlapping().join(u',').toStdString();
        } else {
            EXPECT_EQ(cells(QStringLiteral("Text12")), QStringList{u8("รายงาน ใบวางบิล(สรุป)")});
            EXPECT_EQ(cells(QStringLiteral("txtRemain")), (QStringList{"850.00", "400.00"}));
        }
        // Both shapes end on the same billed total for C1: -50 + 600 + 400 in the list, 550 + 400
        // in the summary. B2 and B4 belong to C2 and are left out.
        EXPECT_EQ(cells(QStringLiteral("txtGrandAmount")), QStringList{"950.00"});
    }
}

// The customer bill dialog offers the plain bill list as its third order: detail is the
// list with the listed document, summary one row per bill; the supplier dialog has two.
TEST_P(ReceiptListingsTest, TheCustomerBillDialogOffersThePlainListAndItsSummary) {
    open(QStringLiteral("Rep_Ap_Bill"));
    EXPECT_EQ(dialog->choice(QStringLiteral("optShow"), 2), nullptr);
    struct Case {
        int shape;
        const char* title;
        QStringList headings;
        QStringList amounts;
    };
    const QStringList common{u8("วันที่เอกสาร"), u8("เลขที่ใบวางบิล"), u8("วันนัดชำระ"), u8("รหัสลูกค้า"), u8("ชื่อลูกค้า")};
    const Case cases[] = {
        {0,
         "รายงาน ใบวางบิล(แจกแจง)",
         common + QStringList{u8("วันที่ใบส่งของ"), u8("เลขที่ใบส่งของ"), u8("เลขที่ใบกำกับ"), u8("ยอดวางบิล"), u8("ยอดค้างชำระ")},
         {"(50.00)", "600.00", "", "400.00", "10.00"}},
        {1,
         "รายงาน ใบวางบิล(สรุป)",
         common + QStringList{u8("ยอดวางบิล"), u8("ยอดค้างชำระ")},
         {"550.00", "0.00", "400.00", "10.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        open(QStringLiteral("Rep_Ar_Bill"));
        ASSERT_NE(dialog->choice(QStringLiteral("optShow"), 2), nullptr);
        EXPECT_EQ(dialog->choice(QStringLiteral("optShow"), 2)->text(), u8("รายการใบวางบิล"));
        run("Rep_Ar_Bill", 2, c.shape);
        EXPECT_EQ(cells(QStringLiteral("Text12")), QStringList{u8(c.title)});
        QStringList headings;
        // A heading that the shape does not draw adds nothing to the list. The detail therefore
        // gives ten headings and the summary seven, and a heading left over in the summary would
        // show as an extra entry.
        for (const char* item : {"txtDocdate", "txtBillNo", "txtDueDate", "Field2073", "txtPersonName", "Field2074",
                                 "Field2075", "Field2076", "txtAmount", "txtRemain"})
            headings << cells(QStringLiteral("lbl") + QLatin1String(item));
        EXPECT_EQ(headings, c.headings);
        EXPECT_EQ(cells(QStringLiteral("txtAmount")), c.amounts);
        // Nothing is blanked when repeated.
        EXPECT_FALSE(cells(QStringLiteral("txtDocdate")).contains(QString()));
        // The count equals the number of amounts because B2 still contributes an entry in both
        // shapes, empty in the detail and 0.00 in the summary.
        EXPECT_EQ(cells(QStringLiteral("txtCount_Grand")), QStringList{QString::number(c.amounts.size())});
        EXPECT_TRUE(overlapping().isEmpty()) << overlapping().join(u',').toStdString();
        EXPECT_TRUE(pastThePaper().isEmpty()) << pastThePaper().join(u',').toStdString();
    }
}

TEST_P(ReceiptListingsTest, EveryDialogOpensFromItsMenuAndItsFilesReadBack) {
    ScopedAnswers answering;
    QStringList forms;
    for (const char* menu : {"mS5_rep", "mS6_rep"})
        for (const MenuItem& item : menuArray(QLatin1String(menu)))
            if (QStringList{"Rep_Ar_Receive", "Rep_Ap_Payment", "Rep_Ar_Bill", "Rep_Ap_Bill"}.contains(item.window))
                forms << item.window;
    // A form missing from the two menus, or listed twice, changes this number.
    EXPECT_EQ(forms.size(), 4);
    // Each engine has its own catalogue. On PostgreSQL the count covers tables and views of the
    // current schema; on SQLite sqlite_master also holds indexes and triggers. Only the counts
    // before and after on one engine are compared, so the difference does not matter.
    const QString tables = isPg() ? QStringLiteral(
                                        "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                        "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v')")
                                  : QStringLiteral("SELECT COUNT(*) FROM sqlite_master");
    const qint64 before = conn.Scalar(tables).toLongLong();
    for (const QString& form : forms) {
        SCOPED_TRACE(form.toStdString());
        open(form);
        EXPECT_EQ(dialog->objectName(), form);
        const bool bills = form.contains(QLatin1String("Bill"));
        const bool ar = form.startsWith(QLatin1String("Rep_Ar"));
        // The choices as the dialog opens: by date, or by due date for bills, in summary.
        EXPECT_TRUE(dialog->choice(QStringLiteral("optShow"), bills ? 1 : 0)->isChecked());
        EXPECT_TRUE(dialog->choice(QStringLiteral("optData"), 1)->isChecked());
        EXPECT_EQ(dialog->choice(QStringLiteral("optShow"), 1)->text(), bills ? u8("วันนัดชำระ")
                                                                        : ar  ? u8("รหัสลูกหนี้")
                                                                             : u8("รหัสเจ้าหนี้"));
        dialog->choice(QStringLiteral("optShow"), 0)->setChecked(true);
        dialog->choice(QStringLiteral("optData"), 0)->setChecked(true);
        const QString base = QDir(tempPath()).filePath(form);
        for (int kind : {1, 3}) {  // PDF, .xlsx
            // The chosen kind decides the format and the extension: the answer always ends in
            // ".x", yet the files are read back as .PDF and .XLSX. The answer is set again for
            // each kind because the lambda reads the loop variable by reference.
            answering.saveFile([&](const SaveFileRequest&) {
                return SaveFileAnswer{true, base + QStringLiteral(".x"), kind};
            });
            dialog->cmdExportFile->click();
            ASSERT_TRUE(dialog->lastRunDone()) << kind << errorTexts.join(u'|').toStdString();
        }
        const QString pdf = pdfText(base + QStringLiteral(".PDF"));
        // This local hides the fixture's cells() for the rest of the loop body.
        const QStringList cells = xlsxValues(base + QStringLiteral(".XLSX"));
        EXPECT_TRUE(pdf.contains(bills ? QStringLiteral("(50.00)") : QStringLiteral("1,155.00"))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(bare(u8("รวมทั้งหมด")))) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(bare(u8("บริษัท ทดสอบ จำกัด"))));
        // The workbook holds plain values where the PDF holds formatted text, so the same figures
        // are looked for as -50 and 1155 here and as (50.00) and 1,155.00 above.
        EXPECT_TRUE(cells.contains(bills ? QStringLiteral("-50") : QStringLiteral("1155")))
            << xlsxXml(base + QStringLiteral(".XLSX")).toStdString();
    }
    // Nothing was created or dropped to print.
    EXPECT_EQ(conn.Scalar(tables).toLongLong(), before);
    EXPECT_TRUE(conn.ViewExists(QStringLiteral("v_ar_rep_receipt")));
    EXPECT_TRUE(conn.ViewExists(QStringLiteral("v_ap_rep_payment")));
}

}  // namespace

// The tests above take the database as their parameter, and this supplies it; a new TEST_P on the
// fixture needs no registration of its own.
INSTANTIATE_DB_TEST(ReceiptListingsTest);
