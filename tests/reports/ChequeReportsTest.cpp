// The cheque reports through their dialogs, over one company on both engines: received
// and issued cheques of one bank and number, a cheque cleared with a fee and one
// returned, a return whose cheque is not in the register, two deposits and two returns
// on one date, a bank book under two deposit types. Each line is listed once, in its
// side's direction, under its own document; totals equal the documents'.
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "documents/cheques/ChequeResult.h"
#include "reportengine/ReportFormat.h"
#include "reports/bank/ChequeReportDialogs.h"
#include "session/MenuRegistry.h"
#include "support/ModalAnswers.h"
#include "support/OpenPeriods.h"
#include "support/PdfText.h"
#include "support/ReportDialogFixture.h"
#include "widgets/DateBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>

using namespace rpt;
using namespace reports;

namespace {

// A null pointer becomes an invalid QVariant, which is bound as SQL NULL, so the data can tell an
// empty fee from a "0" one. Other text goes into Decimal exactly, with no binary rounding; the
// parse result is dereferenced unchecked, so s must be a valid number.
QVariant money(const char* s) { return s ? QVariant::fromValue(*Decimal::parse(QString::fromLatin1(s))) : QVariant(); }
// The fixture's documents and cheques fall in March 2024, so a day number from 1 to 31 is enough
// to name a date.
QDate march(int day) { return QDate(2024, 3, day); }
// Expected dates go through the application's own Date2Str, so the tests hold whatever display
// format it uses.
QString d(int day) { return gobjKeelwork().Date2Str(march(day)); }
// The second section formats negatives: -50 becomes (50.00).
const QString kSigned = QStringLiteral("#,##0.00;(#,##0.00)");

// Holds the data set the tests share and the helpers that drive a dialog. A test opens a report
// from its menu, sets the criteria, calls run() once and then reads further columns of that same
// preview with texts(). The expected figures below are worked out from the rows in SetUp, so
// changing a row there means recomputing them.
class ChequeReportsTest : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        // A fatal assertion or a skip in the base SetUp only returns from that function, so it has
        // to be looked at here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        exec("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('KTB', 'กรุงไทย')");
        exec("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('BR1', 'สีลม')");
        exec("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('P1', 'บริษัท')");
        exec("INSERT INTO tb_ar_person (id, prefixid, name) VALUES ('C1', 'P1', 'ลูกค้าหนึ่ง')");
        exec("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'ผู้ขายหนึ่ง')");
        // One number under two deposit types: the first type names it.
        exec(
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no, bankid, bankbranchid) "
            "VALUES ('B1', 'CUR', 'บัญชีกระแส', '111', 'KTB', 'BR1')");
        exec(
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no, bankid, bankbranchid) "
            "VALUES ('B1', 'SAV', 'บัญชีออม', '112', 'KTB', 'BR1')");
        // Received and issued cheques of one bank and number.
        cheque("RC1", 1, "I", "1001", 1, 10, "P", "1500.5");
        // A second row of the same document RC1: row number, not document number, keeps the two
        // cheques apart. It shares both dates with cheque 1001, which gives the date groups
        // something to suppress.
        cheque("RC1", 2, "I", "1003", 1, 10, "W", "300");
        cheque("RC2", 1, "I", "1002", 5, 12, "R", "250");
        // The negative amount shows how each report prints one, and lowers the totals: day 5 sums
        // to 250 - 50 = 200.
        cheque("RC3", 1, "I", "1004", 5, 20, "W", "-50");
        // Same bank and number as RC1's first cheque but direction O. A report matching cheques on
        // bank and number alone would list 1001 twice or under the wrong person.
        cheque("PC1", 1, "O", "1001", 1, 12, "P", "800");
        cheque("PC1", 2, "O", "2002", 1, 25, "W", "120.25");
        cheque("PC2", 1, "O", "2003", 8, 18, "R", "60");
        // Two deposits on one date, one fee left empty.
        document("tb_chq_depositchq", nullptr, "DP1", 11, "1500.5", "10");
        // The net is stored, not computed: 1500.5 - 10 = 1490.5. The deposit report prints this
        // net, not the amount.
        line("tb_chq_depositchq_sub", nullptr, "DP1", "1001", 10, "1500.5", "10", "1490.5");
        document("tb_chq_depositchq", nullptr, "DP2", 11, "250", nullptr);
        line("tb_chq_depositchq_sub", nullptr, "DP2", "1002", 12, "250", nullptr, "250");
        // Cleared with a fee on both sides; two returns on one date, one of a cheque the
        // register does not hold.
        document("tb_chq_chequeresult", "IP", "IP1", 15, "1500.5", "10", "1490.5");
        line("tb_chq_chequeresult_sub", "IP", "IP1", "1001", 10, "1500.5", "10", "1490.5");
        document("tb_chq_chequeresult", "OP", "OP1", 15, "800", "5", "805");
        // On the issued side the fee adds to the cheque: 800 + 5 = 805, where the received one
        // above loses it: 1500.5 - 10 = 1490.5.
        line("tb_chq_chequeresult_sub", "OP", "OP1", "1001", 12, "800", "5", "805");
        document("tb_chq_chequeresult", "IR", "IR1", 20, "250", "0", "250");
        // The line's fee is NULL although its document has 0; the return report is expected to
        // print 0.00 for it all the same.
        line("tb_chq_chequeresult_sub", "IR", "IR1", "1002", 12, "250", nullptr, "250");
        document("tb_chq_chequeresult", "IR", "IR2", 20, "100", "0", "100");
        // No cheque() call creates 1009, so there is no register row to supply a person. The line
        // must still be listed, with a blank name.
        line("tb_chq_chequeresult_sub", "IR", "IR2", "1009", 18, "100", "0", "100");
        document("tb_chq_chequeresult", "OR", "OR1", 22, "60", "0", "60");
        line("tb_chq_chequeresult_sub", "OR", "OR1", "2003", 18, "60", "0", "60");
    }

    // The literals contain Thai text, so the SQL is read as UTF-8 and not as Latin-1.
    void exec(const char* sql, const QVariantList& values = {}) { conn.Execute(QString::fromUtf8(sql), values); }
    // Adds one register row. The direction decides the other party: a received cheque belongs to
    // customer C1 and has no bank book yet, an issued one to supplier S1 and is drawn on B1 of
    // type CUR. The days are March days, and state is stored as the cheque status: W, P or R.
    void cheque(const char* docno, int row, const char* inout, const char* chqno, int docday, int chqday,
                const char* state, const char* amount) {
        const bool in = *inout == 'I';
        exec(
            "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, docdate, personid, acc_id, "
            "acc_type, bankid, bankbranchid, chqno, chqdate, chqstatus, amount, inout, status) "
            "VALUES ('CHQ', 'CHQ', ?, '', ?, ?, ?, ?, ?, 'KTB', 'BR1', ?, ?, ?, ?, ?, 'N')",
            {QLatin1String(docno), row, march(docday), in ? QStringLiteral("C1") : QStringLiteral("S1"),
             in ? QVariant() : QVariant(QStringLiteral("B1")), in ? QVariant() : QVariant(QStringLiteral("CUR")),
             QLatin1String(chqno), march(chqday), QLatin1String(state), money(amount), QLatin1String(inout)});
    }
    // A deposit (no kind) or a clearing or return document of B1.
    void document(const char* table, const char* kind, const char* docno, int day, const char* amount, const char* fee,
                  const char* total = nullptr) {
        // The deposit table is written without a document type, fee or total, so the fee passed
        // for DP1 is not stored here; it reaches the database through the deposit's line.
        if (!kind) {
            conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, acc_id, description, amount) VALUES (?, ?, "
                                        "'B1', 'deposit', ?)")
                             .arg(QLatin1String(table)),
                         {QLatin1String(docno), march(day), money(amount)});
            return;
        }
        // Table names cannot be bound as parameters, so they are put into the text; the values
        // stay bound.
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, doctype, docdate, acc_id, description, amount, feeamount, "
                                    "total) VALUES (?, ?, ?, 'B1', 'result', ?, ?, ?)")
                         .arg(QLatin1String(table)),
                     {QLatin1String(docno), QLatin1String(kind), march(day), money(amount), money(fee), money(total)});
    }
    // Adds the single line of a document, always as row 1. The type column, its placeholder and
    // its value must be added together: with a kind, seven values are bound, starting with docno,
    // doctype, chqno; without one, six, starting with docno, chqno.
    void line(const char* table, const char* kind, const char* docno, const char* chqno, int chqday, const char* amount,
              const char* fee, const char* net) {
        const QString kindColumn = kind ? QStringLiteral("doctype, ") : QString();
        const QString kindValue = kind ? QStringLiteral("?, ") : QString();
        QVariantList values{QLatin1String(docno)};
        if (kind) values << QLatin1String(kind);
        values << QLatin1String(chqno) << march(chqday) << money(amount) << money(fee) << money(net);
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, %2chqno, bankid, chqdate, amount, feeamount, netamount, "
                                    "rowitem) VALUES (?, %3?, 'KTB', ?, ?, ?, ?, 1)")
                         .arg(QLatin1String(table), kindColumn, kindValue),
                     values);
    }

    // A report window as its menu item opens it.
    void openFromMenu(const char* array, int index) {
        // The index is the position in the menu array, so inserting a menu entry before a report
        // shifts it. A failed ASSERT ends only this helper, not the calling test.
        const MenuItem* item = menuItem(QLatin1String(array), index);
        ASSERT_TRUE(item) << array << index;
        open(item->window);
    }
    // Picks the sort order before a preview: 0 is by document date; 1 is by due date in the
    // registers and by bank book in the deposit report.
    void choose(int order) { dialog->choice(QStringLiteral("optShow"), order)->setChecked(true); }
    // Entries are 0 waiting (W), 1 passed (P), 2 returned (R) and 3 all states. The cast result is
    // used unchecked, so call this only with a status dialog open.
    void state(int entry) {
        qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboChqstatus")))->setCurrentIndex(entry);
    }
    // Previews with the criteria as they now stand and returns one item's texts. Later texts()
    // calls read the same preview, so a changed criterion shows only after another run().
    QStringList run(const char* item) {
        preview();
        return texts(QLatin1String(item));
    }
    // Sums the totals on the document heads, while the report lists lines, so a line lost or
    // doubled by a join shows up as a difference. For IR it is 250 + 100 = 350.00.
    QString documentsTotal(const char* kind) {
        return formatNumber(
            decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(total) FROM tb_chq_chequeresult WHERE doctype = ?"),
                                      {QLatin1String(kind)})),
            kSigned);
    }
};

TEST_P(ChequeReportsTest, TheRegisterListsEachSidesChequesByDocumentAndByDueDate) {
    openFromMenu("mS75_rep", 0);
    // By document date: RC1 of the 1st with its two rows, then RC2 and RC3 of the 5th. The issued
    // 1001 must not appear.
    EXPECT_EQ(run("txtChqNo"), (QStringList{"1001", "1003", "1002", "1004"}));
    EXPECT_EQ(caption, u8("รายงาน - เช็ครับ"));
    // The date prints on its group's first row; a negative amount in parentheses.
    EXPECT_EQ(texts(QStringLiteral("txtDocDate")), (QStringList{d(1), QString(), d(5), QString()}));
    // Only the grouping date is suppressed; the due date prints on every row, even where it
    // repeats.
    EXPECT_EQ(texts(QStringLiteral("txtDateChq")), (QStringList{d(10), d(10), d(12), d(20)}));
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), (QStringList{"1,500.50", "300.00", "250.00", "(50.00)"}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Sub")), (QStringList{"2", "2"}));
    // Per date: 1500.5 + 300 = 1,800.50 and 250 - 50 = 200.00, together 2,000.50.
    EXPECT_EQ(texts(QStringLiteral("txtSumNetAmount")), (QStringList{"1,800.50", "200.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Grand")), (QStringList{"4"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), (QStringList{"2,000.50"}));
    // The prefix name and the person's name are joined by a space. Supplier S1 has no prefix and
    // is expected without a leading space.
    EXPECT_EQ(texts(QStringLiteral("txtPersonName")).value(0), u8("บริษัท ลูกค้าหนึ่ง"));
    EXPECT_EQ(texts(QStringLiteral("Text12")), (QStringList{u8("รายงาน เช็ครับ(เรียงตามวันที่เอกสาร)")}));
    EXPECT_TRUE(overlapping().isEmpty()) << overlapping().join(u'\n').toStdString();

    // By due date the page names the due dates only, though the document dates narrow it.
    choose(1);
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(march(1));
    // Document dates 1 to 4 keep RC1 and drop RC2 and RC3, both dated the 5th.
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(march(4));
    EXPECT_EQ(run("txtChqNo"), (QStringList{"1001", "1003"}));
    // The roles swap in this order: the due date is now the group and prints once, and the
    // document date prints on each row.
    EXPECT_EQ(texts(QStringLiteral("txtDueDate")), (QStringList{d(10), QString()}));
    EXPECT_EQ(texts(QStringLiteral("txtDocdate")), (QStringList{d(1), d(1)}));
    // value(0) gives an empty string when the item is absent, so the check fails instead of
    // reading past the list. The double spaces are part of the expected text.
    const QString range = texts(QStringLiteral("labBetCode")).value(0);
    EXPECT_TRUE(range.startsWith(u8("จาก  วันครบกำหนด ทั้งหมด  //  รหัสธนาคาร ทั้งหมด"))) << range.toStdString();
    EXPECT_FALSE(range.contains(u8("วันที่เอกสาร"))) << range.toStdString();
    EXPECT_EQ(texts(QStringLiteral("Text12")), (QStringList{u8("รายงาน เช็ครับ(เรียงตามวันครบกำหนด)")}));

    // The issued register holds only the issued cheque of the shared number.
    openFromMenu("mS76_rep", 0);
    EXPECT_EQ(run("txtChqNo"), (QStringList{"1001", "2002", "2003"}));
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), (QStringList{"800.00", "120.25", "60.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtPersonName")).value(2), u8("ผู้ขายหนึ่ง"));
    // The person column's label follows the side as well: here it names the creditor.
    EXPECT_EQ(texts(QStringLiteral("lbltxtPersonName")), (QStringList{u8("ชื่อเจ้าหนี้")}));
}

TEST_P(ChequeReportsTest, OneStateIsTitledByItsEntryAndAllStatesSplitTheAmount) {
    openFromMenu("mS75_rep", 7);
    state(1);
    EXPECT_EQ(run("txtChqNo"), (QStringList{"1001"}));
    // The heading carries the chosen combo entry, code and caption, after the report's name.
    EXPECT_EQ(texts(QStringLiteral("txtHeadreport")), (QStringList{u8("รายงาน เช็ครับ  (P - เช็คผ่าน)")}));
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), (QStringList{"1,500.50"}));
    EXPECT_FALSE(shown.landscape);
    state(0);
    EXPECT_EQ(run("txtChqNo"), (QStringList{"1003", "1004"}));
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), (QStringList{"300.00", "(50.00)"}));
    // The waiting cheques are 1003 and 1004: 300 - 50 = 250.
    EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), (QStringList{"250.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtChqDate")), (QStringList{d(10), d(20)}));

    // All states: landscape, each amount under its state only, zeros blank, minus signs.
    state(3);
    // With all states the rows follow the cheque number, not the document: 1001 and 1003 belong to
    // RC1, yet 1002 comes between them.
    EXPECT_EQ(run("txtChqNo"), (QStringList{"1001", "1002", "1003", "1004"}));
    EXPECT_TRUE(shown.landscape);
    EXPECT_EQ(texts(QStringLiteral("Text12")), (QStringList{u8("รายงาน เช็ครับ")}));
    // Four rows but two texts: a blanked zero amount yields no text at all, while a suppressed
    // date yields an empty one. Positions in these lists are therefore not row numbers.
    EXPECT_EQ(texts(QStringLiteral("txtChqWait")), (QStringList{"300.00", "-50.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtChqPass")), (QStringList{"1,500.50"}));
    EXPECT_EQ(texts(QStringLiteral("txtChqReturn")), (QStringList{"250.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandChqWait")), (QStringList{"250.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandChqPass")), (QStringList{"1,500.50"}));
    EXPECT_EQ(texts(QStringLiteral("txtBankName")).value(0), u8("กรุงไทย"));
    EXPECT_TRUE(overlapping().isEmpty()) << overlapping().join(u'\n').toStdString();

    openFromMenu("mS76_rep", 5);
    state(3);
    // Three rows, not six: B1 exists under two deposit types, and a join on the number alone would
    // double each cheque.
    EXPECT_EQ(run("txtAccID"), (QStringList{"B1", "B1", "B1"}));
    EXPECT_EQ(texts(QStringLiteral("txtBankID")), (QStringList{"KTB", "KTB", "KTB"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandChqWait")), (QStringList{"120.25"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandChqReturn")), (QStringList{"60.00"}));
    // The dialog stays open after the all-states run, so this also checks the way back to the
    // one-state layout and its heading.
    state(2);
    EXPECT_EQ(run("txtChqNo"), (QStringList{"2003"}));
    EXPECT_EQ(texts(QStringLiteral("txtHeadreport")), (QStringList{u8("รายงาน เช็คจ่าย  (R - เช็คคืน)")}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Grand")), (QStringList{"1"}));
}

TEST_P(ChequeReportsTest, DepositsPrintEveryDocumentAndEachBookOnce) {
    openFromMenu("mS75_rep", 2);
    EXPECT_EQ(run("txtDocNo"), (QStringList{"DP1", "DP2"}));
    EXPECT_EQ(texts(QStringLiteral("txtDocDate")), (QStringList{d(11), QString()}));
    EXPECT_EQ(texts(QStringLiteral("txtChqNo")), (QStringList{"1001", "1002"}));
    // Net amounts: 1,490.50 after the fee of 10, and 250.00 where the fee is empty. Their sum,
    // 1,740.50, is both the day's total and the grand total.
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), (QStringList{"1,490.50", "250.00"}));
    // Both deposits are of the 11th, so there is one group with a count of 2.
    EXPECT_EQ(texts(QStringLiteral("txtCount_Sub")), (QStringList{"2"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumNetAmount")), (QStringList{"1,740.50"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), (QStringList{"1,740.50"}));
    EXPECT_EQ(texts(QStringLiteral("Text12")), (QStringList{u8("รายงาน นำฝากเช็ค(เรียงตามวันที่เอกสาร)")}));
    choose(1);
    // Grouped by book, B1 is printed once for both deposits although it has two rows in the book
    // table, and the date now repeats on each line.
    EXPECT_EQ(run("txtAccID"), (QStringList{"B1"}));
    // Type CUR sorts before SAV, so its name stands for the number.
    EXPECT_EQ(texts(QStringLiteral("txtAccName")), (QStringList{u8("บัญชีกระแส")}));
    EXPECT_EQ(texts(QStringLiteral("txtChqNo")), (QStringList{"1001", "1002"}));
    EXPECT_EQ(texts(QStringLiteral("txtDocDate")), (QStringList{d(11), d(11)}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Grand")), (QStringList{"2"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), (QStringList{"1,740.50"}));
    EXPECT_TRUE(overlapping().isEmpty()) << overlapping().join(u'\n').toStdString();
}

// One menu item and what its preview must show. The kind is the stored document type, used for the
// expected total. Documents, cheques, persons and fees run in step, one entry per line; counts has
// one entry per document date.
struct ResultCase {
    const char* array;
    int index;
    const char* kind;
    QStringList documents, cheques, persons, fees;
    QStringList counts;
};

TEST_P(ChequeReportsTest, ClearedAndReturnedChequesListEveryLineOnceInItsDirection) {
    const ResultCase cases[] = {
        {"mS75_rep", 4, "IP", {"IP1"}, {"1001"}, {u8("บริษัท ลูกค้าหนึ่ง")}, {"10.00"}, {"1"}},
        {"mS76_rep", 2, "OP", {"OP1"}, {"1001"}, {u8("ผู้ขายหนึ่ง")}, {"5.00"}, {"1"}},
        {"mS75_rep",
         5,
         "IR",
         {"IR1", "IR2"},
         {"1002", "1009"},
         {u8("บริษัท ลูกค้าหนึ่ง"), QString()},
         {"0.00", "0.00"},
         {"2"}},
        {"mS76_rep", 3, "OR", {"OR1"}, {"2003"}, {u8("ผู้ขายหนึ่ง")}, {"0.00"}, {"1"}},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.kind);
        openFromMenu(c.array, c.index);
        // This preview feeds the column checks after it, so it has to come first.
        EXPECT_EQ(run("txtDocno"), c.documents);
        EXPECT_EQ(texts(QStringLiteral("txtChqNo")), c.cheques);
        EXPECT_EQ(texts(QStringLiteral("txtpersonname")), c.persons);
        EXPECT_EQ(texts(QStringLiteral("txtFee")), c.fees);
        EXPECT_EQ(texts(QStringLiteral("txtCount_Sub")), c.counts);
        // Compared with the stored document totals, not a literal: 1490.5 for IP, 805 for OP, 350
        // for IR and 60 for OR.
        EXPECT_EQ(texts(QStringLiteral("txtGrandTotal")), QStringList{documentsTotal(c.kind)});
        EXPECT_EQ(texts(QStringLiteral("txtaccname")).value(0), u8("บัญชีกระแส"));
        EXPECT_TRUE(overlapping().isEmpty()) << overlapping().join(u'\n').toStdString();
    }
    // Two returns of one date: each document's line, the date on the first only, one
    // count and sum for the date. A document range narrows it but is not printed.
    openFromMenu("mS75_rep", 5);
    EXPECT_EQ(run("txtDocdate"), (QStringList{d(20), QString()}));
    EXPECT_EQ(texts(QStringLiteral("txtSumTotal")), (QStringList{"350.00"}));
    EXPECT_EQ(texts(QStringLiteral("Text12")), (QStringList{u8("รายงาน เช็ครับคืน")}));
    // The upper end need not exist: IR9 is no document, and the range still selects IR2 alone.
    setRange(QStringLiteral("txtDocno"), QStringLiteral("IR2"), QStringLiteral("IR9"));
    EXPECT_EQ(run("txtDocno"), (QStringList{"IR2"}));
    const QString range = texts(QStringLiteral("labBetCode")).value(0);
    EXPECT_EQ(range, u8("จาก  วันที่เอกสาร ทั้งหมด  //  สมุดเงินฝาก ทั้งหมด  //  รหัสลูกหนี้ ทั้งหมด "));
    // Criteria persist between previews of one dialog. Left at IR2, the document range would empty
    // the next result, since IR2's cheque has no person to match C1.
    setRange(QStringLiteral("txtDocno"), QString(), QString());
    setRange(QStringLiteral("txtPersonid"), QStringLiteral("C1"), QStringLiteral("C1"));
    // IR2 drops out as soon as a person is asked for, because its cheque 1009 is not in the
    // register; only IR1's cheque 1002 remains.
    EXPECT_EQ(run("txtChqNo"), (QStringList{"1002"}));
}

// A return of each side saved by its store is listed under its number with the fee
// typed and its side's person; the grand total is the documents'.
TEST_P(ChequeReportsTest, AReturnSavedByItsStoreIsListed) {
    openPeriods(conn);
    // Both cheques are in state W in the fixture, so neither has been cleared or returned before
    // this test saves its return.
    const struct {
        ChequeResultDocKind kind;
        const char* chqno;
        const char* array;
        int index;
        QString person;
    } cases[] = {{ChequeResultDocKind::ReceivedReturned, "1003", "mS75_rep", 5, u8("บริษัท ลูกค้าหนึ่ง")},
                 {ChequeResultDocKind::IssuedReturned, "2002", "mS76_rep", 3, u8("ผู้ขายหนึ่ง")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chqno);
        ChequeResultDocument doc;
        doc.kind = c.kind;
        // Both passes use the number RS1, one for each kind, so on the second pass the issued
        // report must show its own RS1 and not the received one.
        doc.docno = QStringLiteral("RS1");
        doc.docdate = march(25);
        doc.bookId = QStringLiteral("B1");
        doc.ledger.post = false;
        ChequeResultLine l;
        l.chqno = QLatin1String(c.chqno);
        l.bankid = QStringLiteral("KTB");
        l.amount = Decimal(1000);  // as shown; the register's amount is stored
        // Divided as decimals, 15 / 100 is exactly 0.15; the report must print it unrounded.
        l.fee = Decimal(15) / Decimal(100);
        doc.lines = {l};
        try {
            Transaction tx(conn);
            ChequeResultStore(conn).save(doc, {});
            tx.commit();
        } catch (const DocumentFault& r) {
            // The fault's own message becomes the test's failure text, and FAIL leaves the test,
            // so the other side is not tried after it.
            FAIL() << r.message.toStdString();
        }
        openFromMenu(c.array, c.index);
        // Narrows the report to the new document, leaving out the fixture's IR1 and IR2 or OR1.
        setRange(QStringLiteral("txtDocno"), QStringLiteral("RS1"), QStringLiteral("RS1"));
        EXPECT_EQ(run("txtDocno"), QStringList{QStringLiteral("RS1")});
        EXPECT_EQ(texts(QStringLiteral("txtChqNo")), QStringList{QLatin1String(c.chqno)});
        EXPECT_EQ(texts(QStringLiteral("txtpersonname")), QStringList{c.person});
        EXPECT_EQ(texts(QStringLiteral("txtFee")), QStringList{QStringLiteral("0.15")});
    }
}

TEST_P(ChequeReportsTest, EveryDialogOpensFromItsMenuExportsEveryKindAndRefusesAnImpossibleDate) {
    // Stands in for the save dialog, so it has to outlive each export click in the loop.
    ScopedAnswers answering;
    const struct {
        const char* array;
        int index;
        const char* form;
    } menus[] = {{"mS75_rep", 0, "Rep_Chq_In"},        {"mS75_rep", 2, "Rep_Chq_Cheque_Deposit"},
                 {"mS75_rep", 4, "Rep_Chq_In_Pass"},   {"mS75_rep", 5, "Rep_Chq_In_Return"},
                 {"mS75_rep", 7, "Rep_Chq_In_Status"}, {"mS76_rep", 0, "Rep_Chq_Out"},
                 {"mS76_rep", 2, "Rep_Chq_Out_Pass"},  {"mS76_rep", 3, "Rep_Chq_Out_Return"},
                 {"mS76_rep", 5, "Rep_Chq_Out_Status"}};
    for (const auto& m : menus) {
        SCOPED_TRACE(m.form);
        openFromMenu(m.array, m.index);
        EXPECT_EQ(dialog->objectName(), QLatin1String(m.form));
        // Only the status dialogs have this combo; elsewhere the cast gives null and the step is
        // skipped. Entry 3 makes them export the all-states layout, which the checks at the end
        // read back.
        if (QComboBox* states = qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboChqstatus"))))
            states->setCurrentIndex(3);
        // Each form gets its own base name, so no export overwrites another and the files can be
        // read after the loop.
        const QString base = QDir(tempPath()).filePath(QLatin1String(m.form));
        for (int kind : {0, 1, 2, 3}) {
            // The answer must be set before the click that asks for it. File kinds count from 1,
            // hence kind + 1. The path ends in .x, while the files are read back as .PDF, .RTF,
            // .XLSX and .TXT: the export puts the chosen kind's ending in place.
            answering.saveFile([&](const SaveFileRequest&) {
                return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
            });
            dialog->cmdExportFile->click();
            // Fatal on purpose: the read-back below needs the files of every earlier form.
            ASSERT_TRUE(dialog->lastRunDone())
                << kind << errorTexts.join(u'\n').toStdString() << prompts.join(u'\n').toStdString();
        }
        // 31 February exists in no year. It is typed after the exports because the value stays in
        // the box and would block them too.
        dialog->dateBox(QStringLiteral("txtDate"), 1)->setText(QStringLiteral("31/02/2567"));
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone());
    }
    // Must build the same path as base in the loop: Rep_Chq_In with .PDF gives Rep_Chq_In.PDF.
    const auto file = [this](const char* form, const char* ext) {
        return QDir(tempPath()).filePath(QString::fromLatin1(form) + QLatin1String(ext));
    };
    // Read back: captions, brackets, blanks.
    const QString listing = pdfText(file("Rep_Chq_In", ".PDF"));
    // Titles are searched without their spaces, as the PDF text is compared here; the count text
    // is that of one date group with two cheques.
    for (const QString& want : {u8("รายงานเช็ครับ(เรียงตามวันที่เอกสาร)"), QStringLiteral("(50.00)"),
                                QStringLiteral("2,000.50"), u8("***รวม2รายการ***")})
        EXPECT_TRUE(listing.contains(want)) << want.toStdString() << "\n" << listing.toStdString();
    const QString all = pdfText(file("Rep_Chq_In_Status", ".PDF"));
    for (const QString& want : {u8("เช็คในมือ"), QStringLiteral("-50.00"), QStringLiteral("1,500.50")})
        EXPECT_TRUE(all.contains(want)) << want.toStdString() << "\n" << all.toStdString();
    // Run together like this, the text would mean a zero printed in the column just before the
    // returned 250.00, where a blank is expected.
    EXPECT_FALSE(all.contains(QStringLiteral("0.00250.00"))) << all.toStdString();
    const QStringList cells = xlsxValues(file("Rep_Chq_In_Status", ".XLSX"));
    // Sheet cells hold plain numbers, so 1,500.50 on the page is 1500.5 here and -50 has no
    // parentheses.
    for (const char* want : {"300", "-50", "1500.5", "250"}) EXPECT_TRUE(cells.contains(QLatin1String(want))) << want;
    EXPECT_FALSE(cells.contains(QStringLiteral("0"))) << cells.join(u' ').toStdString();
    const QString returns = pdfText(file("Rep_Chq_In_Return", ".PDF"));
    for (const QString& want : {u8("รายงานเช็ครับคืน"), QStringLiteral("IR1"), QStringLiteral("IR2"), u8("มูลค่าสุทธิ")})
        EXPECT_TRUE(returns.contains(want)) << want.toStdString() << "\n" << returns.toStdString();
    // The net of IP1: 1500.5 less the fee of 10.
    EXPECT_TRUE(xlsxValues(file("Rep_Chq_In_Pass", ".XLSX")).contains(QStringLiteral("1490.5")));
    // These two kinds are checked only for content of some size; a missing file has size 0 and
    // fails as well.
    for (const char* ext : {".RTF", ".TXT"}) EXPECT_GT(QFileInfo(file("Rep_Chq_Out_Return", ext)).size(), 0) << ext;
}

}  // namespace

// TEST_P bodies run only for the parameters supplied by an instantiation, here the database
// engines.
INSTANTIATE_DB_TEST(ChequeReportsTest);
