// A saved journal voucher printed end to end: its slots from the journal tables, the
// pay-to name, tax invoices and payment of the document behind it, its totals in words,
// and the voucher template of the demo data folder to PDF, printer and preview; letters.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "formprint/CurrentPrinter.h"
#include "formprint/FormPrintJob.h"
#include "formprint/FormPrintOutput.h"
#include "formprint/frmFormPrint.h"
#include "popups/frm_Sys_PrintLetter.h"
#include "popups/frm_Sys_PrintVoucher.h"
#include "printsources/LetterSource.h"
#include "printsources/ledger/JournalVoucherSource.h"
#include "printsources/ledger/VoucherPrint.h"
#include "support/CompanyDbFixture.h"
#include "support/FilledSource.h"
#include "support/ModalAnswers.h"
#include "support/PrintedCompany.h"
#include "widgets/QuerySource.h"
#include "widgets/frmSearch.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeWidget>

using namespace formprint;
using namespace popups;
using namespace printsources;

namespace {

// kSale is the number of both a cash sale and its voucher, and that shared number is how the
// voucher finds its person, tax invoices and payment. kJournal is carried by a voucher alone, so
// its payment has to come from the cheques and the transfer stored under its own number.
const QString kSale = QStringLiteral("IV6901-001");
const QString kJournal = QStringLiteral("JV6901-001");

// Each test starts from the same small company: one cash sale with its voucher, one journal
// voucher with cheques and a transfer, and three books that differ in their template. Tests change
// these rows with exec and voucher, then read the slots through fill or the printed text through
// pdfText.
class JournalVoucherPrintTest : public printtest::PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        seed();
    }
    // The demo company's voucher and letter templates.
    void installTemplates() override {
        // QFile::copy does not create folders, so the target folder has to be there first.
        QDir().mkpath(tempPath() + QStringLiteral("/FormPrint"));
        for (const char* name : {"VOUCHER.VOU", "ENVELOPE.LT", "NOTICE.LT"})
            QFile::copy(QStringLiteral(SUMVERA_SOURCE_DIR "/demo/FormPrint/") + QString::fromLatin1(name),
                        tempPath() + QStringLiteral("/FormPrint/") + QString::fromLatin1(name));
    }

    // The statement is decoded as UTF-8, so Thai names can stand directly in the SQL literal;
    // values that vary go through the placeholders.
    void exec(const char* sql, const QVariantList& params = {}) { conn.Execute(QString::fromUtf8(sql), params); }

    void seed() {
        // The company is given a branch and is no head office, so that the empty head-office slots
        // checked in SalesVoucherSlots mean the voucher leaves them out, not that there was
        // nothing to show.
        exec(
            "UPDATE tb_sys_constant SET companyname = ?, address = ?, telephone = ?, Fax = ?, tax_no = ?, "
            "IsHeadOffice = 'N', BranchID = ' 00002 '",
            {QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("99 ถนนสุขุมวิท กรุงเทพฯ"), QStringLiteral("02-111-2222"),
             QStringLiteral("02-111-3333"), QStringLiteral("0105555000001")});
        // The three books cover the template cases: JV names an installed file, NF names none, and
        // MS names a file that installTemplates does not copy.
        exec("INSERT INTO tb_gl_book (bookid, bookname, formname) VALUES ('JV', 'สมุดรายวันทั่วไป', 'VOUCHER.VOU')");
        exec("INSERT INTO tb_gl_book (bookid, bookname, formname) VALUES ('NF', 'ไม่มีฟอร์ม', NULL)");
        exec("INSERT INTO tb_gl_book (bookid, bookname, formname) VALUES ('MS', 'ฟอร์มหาย', 'MISSING.VOU')");
        const char* accounts[][2] = {{"1110-01", "เงินสด"},
                                     {"1120-01", "เงินฝากธนาคาร"},
                                     {"4110-01", "รายได้จากการขายสินค้า"},
                                     {"2150-01", "ภาษีขาย"},
                                     {"5210-01", "ค่าน้ำประปา"}};
        for (const auto& a : accounts)
            exec("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES (?, ?, 1, 0)",
                 {QString::fromUtf8(a[0]), QString::fromUtf8(a[1])});
        exec("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('01', 'บริษัท')");
        // The prefix is stored apart from the name; printed together they give "บริษัท ลูกค้าดี
        // จำกัด". The tax id and head-office flag are filled so that the letter test can show they
        // are not printed.
        exec(
            "INSERT INTO tb_ar_person (id, prefixid, name, address, postcode, telephone, fax, tax_no, IsHeadOffice, "
            "BranchID) VALUES ('C001', '01', 'ลูกค้าดี จำกัด', '12 ถนนพระราม 4', '10110', '02-555-0000', '', "
            "'0105555999999', 'Y', '')");
        exec(
            "INSERT INTO tb_sal_salecash (docno, docdate, personid, pay_chash, pay_cheque, pay_transfer) "
            "VALUES (?, ?, 'C001', 1070, 0, 0)",
            {kSale, QDate(2026, 1, 15)});
        // TX-002 is inserted before TX-001, while the header is expected to read "TX-001,TX-002":
        // the order must come from the reading and not from the order of insertion.
        exec(
            "INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, personid, statustax) VALUES ('SAL', ?, "
            "?, ?, 'C001', 'S')",
            {QStringLiteral("TX-002"), QDate(2026, 1, 15), kSale});
        exec(
            "INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, personid, statustax) VALUES ('SAL', ?, "
            "?, ?, 'C001', 'S')",
            {QStringLiteral("TX-001"), QDate(2026, 1, 15), kSale});
        // The voucher balances: 1070 debit against 1000 of sales and 70 of tax.
        voucher("SAL", kSale, QDate(2026, 1, 15), QStringLiteral("ขายสินค้าเงินสด ตามใบกำกับภาษี"), "1070",
                {{"1110-01", "1070", "0"}, {"4110-01", "0", "1000"}, {"2150-01", "0", "70"}});
        // A journal voucher paid by two cheques and a transfer.
        voucher("GL", kJournal, QDate(2026, 1, 20), QStringLiteral("จ่ายค่าน้ำประปา"), "12345.67",
                {{"5210-01", "12345.67", "0"}, {"1120-01", "0", "12345.67"}});
        exec("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('002', 'ธนาคารกรุงเทพ')");
        exec("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('004', 'ธนาคารกสิกรไทย')");
        exec("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('0001', 'สีลม')");
        exec("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('0002', 'บางรัก')");
        exec(
            "INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
            "VALUES ('111-2-33333-4', 'บัญชีกระแสรายวัน', '01', '004', '0002')");
        // Each entry is row number, cheque number, bank and branch. Row 2 is inserted first, so a
        // reader that does not sort by rowitem would list the cheques the wrong way round. The row
        // number also makes the date: 25 + 1 gives 26 January and 25 + 2 gives 27 January.
        const char* cheques[][4] = {{"2", "0000222", "004", "0002"}, {"1", "0000111", "002", "0001"}};
        for (const auto& c : cheques)
            exec(
                "INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, bankbranchid, chqno, chqdate, inout, "
                "rowitem, amount) VALUES ('GL', ?, ?, ?, ?, ?, 'O', ?, 100)",
                {kJournal, QString::fromLatin1(c[2]), QString::fromLatin1(c[3]), QString::fromLatin1(c[1]),
                 QDate(2026, 1, 25 + QByteArray(c[0]).toInt()), QByteArray(c[0]).toInt()});
        // The transfer names only the bank account; the bank and branch that slot 33 shows come
        // from the tb_sys_bankbook row above, bank 004 and branch 0002.
        exec(
            "INSERT INTO tb_sys_transfermoney (docno_ref, acc_bookid, amount, flagstatus, rowitem) "
            "VALUES (?, '111-2-33333-4', 500, '-', 1)",
            {kJournal});
    }

    // Writes the header and then one row per line, as account, debit and credit. The book is fixed
    // to JV, so a test that needs another book updates the rows afterwards. The total is stored as
    // given and is not compared with the lines; an empty list of lines makes a voucher with a
    // header alone.
    void voucher(const char* module, const QString& docNo, const QDate& date, const QString& description,
                 const char* total, const QVector<std::array<const char*, 3>>& lines) {
        exec(
            "INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, postgl) "
            "VALUES (?, 'JV', ?, ?, ?, ?, 0)",
            {QString::fromLatin1(module), docNo, date, description, QString::fromLatin1(total)});
        // Counted up before use, so rows are numbered from 1 in the order of the list.
        int row = 0;
        for (const auto& l : lines)
            exec(
                "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, rowitem) "
                "VALUES (?, 'JV', ?, ?, ?, ?, ?)",
                {QString::fromLatin1(module), docNo, QString::fromLatin1(l[0]), QString::fromLatin1(l[1]),
                 QString::fromLatin1(l[2]), ++row});
    }

    // Header, rows and footer of a voucher as the engine asks for them.
    using Filled = FilledSource;
    // Reads a voucher of book JV afresh from the database, so a second call after an exec sees the
    // changed rows.
    Filled fill(const QString& docNo) {
        JournalVoucherSource s(conn, QStringLiteral("JV"), docNo);
        return fillSource(s);
    }
    // Takes a temporary, such as the result of batch.source(0); inside, s is a named object and
    // can be passed on like the one in the overload below.
    static Filled fill(JournalVoucherSource&& s) { return fillSource(s); }
    static Filled fill(JournalVoucherSource& s) { return fillSource(s); }

    // The "-" makes pdftotext write to its standard output, which is read here. When the tool is
    // not installed or produces nothing the result is an empty string, so callers look for the
    // tool first.
    static QString pdfText(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Reads the count from the "Pages:" line of pdfinfo, and gives -1 when there is no such line,
    // which no expected page count can match.
    static int pdfPages(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        p.waitForFinished(30000);
        const auto m =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // Line breaks and spacing differ in extracted text; the characters, Thai marks included, do not.
    static QString plain(QString s) {
        // Has to be applied to the expected text as well as to the extracted one. That is why
        // "(One thousand seventy  Baht)", with two spaces in its slot, can be looked for in the
        // PDF with a single space.
        s.remove(QRegularExpression(QStringLiteral("\\s")));
        return s;
    }
};

TEST_P(JournalVoucherPrintTest, SalesVoucherSlots) {
    const Filled f = fill(kSale);
    const PrintSlots& h = f.header;
    EXPECT_EQ(h.t[1], QStringLiteral("บริษัท ตัวอย่าง จำกัด"));
    EXPECT_EQ(h.t[5], QStringLiteral("0105555000001"));
    EXPECT_EQ(h.t[6], QStringLiteral("TEL. 02-111-2222   FAX. 02-111-3333"));
    EXPECT_EQ(h.t[7], QStringLiteral("99 ถนนสุขุมวิท กรุงเทพฯ TEL. 02-111-2222   FAX. 02-111-3333"));
    // Dates are shown in the Buddhist era: 2026 + 543 = 2569.
    EXPECT_EQ(h.d[1], QStringLiteral("15/01/2569"));
    EXPECT_EQ(h.t[8], kSale);
    EXPECT_EQ(h.t[9], QStringLiteral("บริษัท ลูกค้าดี จำกัด"));
    EXPECT_EQ(h.t[10], QStringLiteral("ขายสินค้าเงินสด ตามใบกำกับภาษี"));
    EXPECT_EQ(h.t[15], QStringLiteral("TX-001,TX-002"));
    // One date is listed per tax invoice, in the order of the numbers in slot 15; equal dates are
    // not merged.
    EXPECT_EQ(h.d[3], QStringLiteral("15/01/2569,15/01/2569"));
    // The cash sale behind the number: paid in cash only.
    EXPECT_EQ(h.t[28], QStringLiteral("X"));
    // The sale has 0 in pay_cheque and pay_transfer, so neither of their marks is set and no
    // transfer bank is named.
    EXPECT_TRUE(h.t[29].isEmpty() && h.t[30].isEmpty() && h.t[33].isEmpty());
    // The voucher has no person block and no head-office mark.
    for (int slot : {12, 13, 14, 16, 17, 155, 222, 223, 224, 225, 226, 230, 231, 232, 233})
        EXPECT_TRUE(h.t[slot].isEmpty()) << slot;
    ASSERT_EQ(f.rows.size(), 3);
    EXPECT_EQ(f.rows[0].t[11], QStringLiteral("1110-01"));
    EXPECT_EQ(f.rows[0].t[12], QStringLiteral("เงินสด"));
    EXPECT_EQ(f.rows[0].n[1], Decimal(1070));
    EXPECT_EQ(f.rows[0].n[2], Decimal());
    EXPECT_EQ(f.rows[2].t[12], QStringLiteral("ภาษีขาย"));
    EXPECT_EQ(f.rows[2].n[2], Decimal(70));
    // The footer adds up the lines by side: 1070 debit, and 1000 + 70 = 1070 credit.
    EXPECT_EQ(f.footer.n[3], Decimal(1070));
    EXPECT_EQ(f.footer.n[4], Decimal(1070));
    EXPECT_EQ(f.footer.t[13], QStringLiteral("(หนึ่งพันเจ็ดสิบบาทถ้วน)"));
    EXPECT_EQ(f.footer.t[14], QStringLiteral("(One thousand seventy  Baht)"));
}

// Works on payTo directly, without a voucher around it. The same number is first given to two
// documents and then to one, so the name that comes back tells which document was found.
TEST_P(JournalVoucherPrintTest, PayToSearchesTheDocumentsInOrder) {
    // The number is also a credit purchase's: the purchase, searched first, names the
    // supplier, and a credit document gives no payment marks.
    exec("INSERT INTO tb_ap_person (id, prefixid, name) VALUES ('S001', NULL, 'ร้านวัสดุ')");
    exec("INSERT INTO tb_pur_purchase_debit (docno, docdate, personid) VALUES (?, ?, 'S001')",
         {kSale, QDate(2026, 1, 15)});
    // Each call gets slots of its own; marks or cheques left by the first call would otherwise
    // blur what the second one sets.
    PrintSlots v;
    EXPECT_EQ(JournalVoucherSource::payTo(conn, kSale, v), QStringLiteral("ร้านวัสดุ"));
    EXPECT_TRUE(v.t[28].isEmpty() && v.t[29].isEmpty());
    // A cash sale paid by cheque lists the sale's own cheques only.
    exec("DELETE FROM tb_pur_purchase_debit");
    // With the purchase gone the search reaches the cash sale, whose whole amount is now moved
    // from cash to cheque.
    exec("UPDATE tb_sal_salecash SET pay_chash = 0, pay_cheque = 1070");
    exec(
        "INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, bankbranchid, chqno, chqdate, inout, rowitem) "
        "VALUES ('SAL', ?, '002', '0001', '7777777', ?, 'I', 1)",
        {kSale, QDate(2026, 1, 15)});
    // A second cheque under the same number but belonging to another module. Slot 20 below must
    // show 7777777 alone, so the number by itself is not enough to pick a cheque.
    exec(
        "INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, bankbranchid, chqno, chqdate, inout, rowitem) "
        "VALUES ('AP', ?, '002', '0001', '9999999', ?, 'O', 1)",
        {kSale, QDate(2026, 1, 15)});
    PrintSlots w;
    EXPECT_EQ(JournalVoucherSource::payTo(conn, kSale, w), QStringLiteral("บริษัท ลูกค้าดี จำกัด"));
    EXPECT_TRUE(w.t[28].isEmpty());
    EXPECT_EQ(w.t[29], QStringLiteral("X"));
    EXPECT_EQ(w.t[20], QStringLiteral("7777777"));
    EXPECT_EQ(w.t[31], QStringLiteral("ธนาคารกรุงเทพ"));
    EXPECT_EQ(w.t[32], QStringLiteral("สีลม"));
    EXPECT_EQ(w.d[2], QStringLiteral("15/01/2569"));
}

// With no document behind the voucher, the payment marks appear in the footer and are derived from
// what is stored under the voucher's number: cheques set slot 29, a transfer sets slot 30, and
// cash is assumed when there is neither.
TEST_P(JournalVoucherPrintTest, JournalVoucherPaymentFromItsOwnChequesAndTransfer) {
    Filled f = fill(kJournal);
    EXPECT_TRUE(f.header.t[9].isEmpty());  // no document carries the number
    EXPECT_EQ(f.footer.n[3], *Decimal::parse(u"12345.67"));
    EXPECT_EQ(f.footer.t[13], QStringLiteral("(หนึ่งหมื่นสองพันสามร้อยสี่สิบห้าบาทหกสิบเจ็ดสตางค์)"));
    EXPECT_EQ(f.footer.t[14], QStringLiteral("(Twelve thousand three hundred forty five and 67/100)"));
    EXPECT_TRUE(f.footer.t[28].isEmpty());
    EXPECT_EQ(f.footer.t[29], QStringLiteral("X"));
    EXPECT_EQ(f.footer.t[30], QStringLiteral("X"));
    // Cheques in row order.
    EXPECT_EQ(f.footer.t[20], QStringLiteral("0000111,0000222"));
    EXPECT_EQ(f.footer.t[31], QStringLiteral("ธนาคารกรุงเทพ,ธนาคารกสิกรไทย"));
    EXPECT_EQ(f.footer.t[32], QStringLiteral("สีลม,บางรัก"));
    // The dates follow the cheques: row 1 is 26 January and row 2 is 27 January, though row 2 was
    // inserted first.
    EXPECT_EQ(f.footer.d[2], QStringLiteral("26/01/2569,27/01/2569"));
    // The bank account has no entry in tb_sys_banktype here, and slot 33 leaves that middle part
    // as "-" between bank and branch.
    EXPECT_EQ(f.footer.t[33], QStringLiteral("ธนาคารกสิกรไทย-/-บางรัก"));
    // Neither cheques nor a transfer: the cash mark.
    exec("DELETE FROM tb_chq_chequetrans");
    exec("DELETE FROM tb_sys_transfermoney");
    f = fill(kJournal);
    EXPECT_EQ(f.footer.t[28], QStringLiteral("X"));
    EXPECT_TRUE(f.footer.t[29].isEmpty() && f.footer.t[30].isEmpty());
    // A voucher of other income or expense is marked cash in its header.
    exec("UPDATE tb_gl_trans SET apprecord = 'SYS' WHERE docno = ?", {kJournal});
    // Only the header row was changed to SYS, which is enough because the mark is read from the
    // header slots and not from the footer as above.
    EXPECT_EQ(fill(kJournal).header.t[28], QStringLiteral("X"));
}

// Compares the batch with a voucher read alone, key by key, and then checks a few keys against
// fixed values. The first comparison would pass if both ways were wrong in the same manner; the
// fixed values close that gap.
TEST_P(JournalVoucherPrintTest, BatchGivesEachVoucherAsItReadsAlone) {
    // The paid voucher's number again in another book, a voucher without lines, and more
    // vouchers than one read takes.
    exec(
        "INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, postgl) "
        "VALUES ('GL', 'NF', ?, ?, 'สมุดอื่น', 10, 0)",
        {kJournal, QDate(2026, 1, 22)});
    exec(
        "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, rowitem) "
        "VALUES ('GL', 'NF', ?, '1110-01', 10, 0, 1)",
        {kJournal});
    // The header alone is stored. The expected table below still asks for one row, so a voucher
    // without lines does not come out with an empty body.
    voucher("GL", QStringLiteral("JV6901-900"), QDate(2026, 1, 23), QStringLiteral("ไม่มีรายการ"), "0", {});
    // A second cash sale, paid by cheque.
    const QString sale2 = QStringLiteral("IV6901-002");
    exec(
        "INSERT INTO tb_sal_salecash (docno, docdate, personid, pay_chash, pay_cheque, pay_transfer) "
        "VALUES (?, ?, 'C001', 0, 500, 0)",
        {sale2, QDate(2026, 1, 16)});
    exec(
        "INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, bankbranchid, chqno, chqdate, inout, rowitem) "
        "VALUES ('SAL', ?, '002', '0001', '8888888', ?, 'I', 1)",
        {sale2, QDate(2026, 1, 16)});
    voucher("SAL", sale2, QDate(2026, 1, 16), QStringLiteral("ขายเช็ค"), "500",
            {{"1110-01", "500", "0"}, {"4110-01", "0", "500"}});
    // Positions matter, as the checks below use them: 2 is the same number in another book, 3 is
    // key 1 in lower case, 4 does not exist, 5 has no lines and 6 is the second sale. The loop
    // then fills 7 to 266, and the repeated journal voucher lands on 267.
    QVector<VoucherKey> keys = {{QStringLiteral("JV"), kSale},
                                {QStringLiteral("JV"), kJournal},
                                {QStringLiteral("NF"), kJournal},
                                {QStringLiteral("jv"), kJournal.toLower()},
                                {QStringLiteral("JV"), QStringLiteral("NO-SUCH")},
                                {QStringLiteral("JV"), QStringLiteral("JV6901-900")},
                                {QStringLiteral("JV"), sale2}};
    // The 260 vouchers are written in one transaction instead of committing every insert.
    conn.BeginTrans();
    for (int i = 0; i < 260; ++i) {
        const QString docNo = QStringLiteral("JV6902-%1").arg(i, 3, 10, QLatin1Char('0'));
        // The day runs from 1 to 28, so it stays valid in February: i = 27 gives the 28th and i =
        // 28 starts again at the 1st.
        voucher("GL", docNo, QDate(2026, 2, 1 + i % 28), docNo, "5", {{"5210-01", "5", "0"}});
        keys.append({QStringLiteral("JV"), docNo});
    }
    conn.CommitTrans();
    keys.append({QStringLiteral("JV"), kJournal});
    // Two slot sets are equal when their numbers, texts and dates all agree.
    const auto same = [](const PrintSlots& a, const PrintSlots& b) { return a.n == b.n && a.t == b.t && a.d == b.d; };
    JournalVoucherBatch batch(conn, keys);
    ASSERT_EQ(batch.size(), keys.size());
    // In order, then back to the first read.
    QVector<qsizetype> order;
    for (qsizetype i = 0; i < keys.size(); ++i) order << i;
    // After the last key, 2 and 261 are asked for again, so vouchers already passed have to come
    // out right on a second visit, in whatever order they are wanted.
    order << 2 << 261;
    for (qsizetype i : order) {
        JournalVoucherSource alone(conn, keys[i].bookId, keys[i].docNo);
        JournalVoucherSource read = batch.source(i);
        // Checked before filling: for key 4 both sides must report that nothing was found, and a
        // batch must not hand over a neighbour's voucher instead.
        ASSERT_EQ(read.found(), alone.found()) << i;
        const Filled a = fill(alone), b = fill(read);
        EXPECT_TRUE(same(a.header, b.header)) << i;
        EXPECT_TRUE(same(a.footer, b.footer)) << i;
        ASSERT_EQ(a.rows.size(), b.rows.size()) << i;
        for (qsizetype r = 0; r < a.rows.size(); ++r) EXPECT_TRUE(same(a.rows[r], b.rows[r])) << i << ' ' << r;
    }
    // Key 2 shows how the parts are tied to a voucher: its description and single row come from
    // book NF, while its cheques are those of the same number in JV, since cheques carry no book.
    // Key 3 shows that lower case finds the voucher, and 267 that a repeated key is served again.
    const struct {
        qsizetype index;
        QString description;
        int rows;
        QString cheques;
    } expected[] = {{0, QStringLiteral("ขายสินค้าเงินสด ตามใบกำกับภาษี"), 3, QString()},
                    {6, QStringLiteral("ขายเช็ค"), 2, QStringLiteral("8888888")},
                    {1, QStringLiteral("จ่ายค่าน้ำประปา"), 2, QStringLiteral("0000111,0000222")},
                    {2, QStringLiteral("สมุดอื่น"), 1, QStringLiteral("0000111,0000222")},
                    {3, QStringLiteral("จ่ายค่าน้ำประปา"), 2, QStringLiteral("0000111,0000222")},
                    {5, QStringLiteral("ไม่มีรายการ"), 1, QString()},
                    {266, QStringLiteral("JV6902-259"), 1, QString()},
                    {267, QStringLiteral("จ่ายค่าน้ำประปา"), 2, QStringLiteral("0000111,0000222")}};
    for (const auto& e : expected) {
        JournalVoucherSource s = batch.source(e.index);
        const Filled f = fill(s);
        EXPECT_EQ(f.header.t[10], e.description) << e.index;
        EXPECT_EQ(f.rows.size(), e.rows) << e.index;
        EXPECT_EQ(f.footer.t[20], e.cheques) << e.index;
    }
    EXPECT_FALSE(batch.source(4).found());
    EXPECT_EQ(fill(batch.source(0)).header.t[15], QStringLiteral("TX-001,TX-002"));
}

TEST_P(JournalVoucherPrintTest, VoucherToPdfHoldsItsTextsAmountsAndWords) {
    // Everything after the printing is read from the extracted text, so without the tool the test
    // is skipped as a whole.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    const QString pdf = tempPath() + QStringLiteral("/voucher.pdf");
    ASSERT_TRUE(printJournalVoucher(conn, QStringLiteral("JV"), kSale, PrintTarget::Pdf, pdf));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.value(0).toStdString();
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = plain(pdfText(pdf));
    for (const QString& s :
         {QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("ใบสำคัญรายวัน"), kSale, QStringLiteral("บริษัท ลูกค้าดี จำกัด"),
          QStringLiteral("ขายสินค้าเงินสด ตามใบกำกับภาษี"), QStringLiteral("15/01/2569"), QStringLiteral("TX-001,TX-002"),
          QStringLiteral("รายได้จากการขายสินค้า"), QStringLiteral("1,070.00"), QStringLiteral("1,000.00"),
          QStringLiteral("70.00"), QStringLiteral("(หนึ่งพันเจ็ดสิบบาทถ้วน)"), QStringLiteral("(One thousand seventy Baht)")})
        EXPECT_TRUE(text.contains(plain(s))) << s.toStdString();
}

TEST_P(JournalVoucherPrintTest, LongVoucherBreaksPagesAndPrintsOnThePrinter) {
    QVector<std::array<const char*, 3>> lines;
    // Twenty lines debit 10 and twenty credit 10, which makes 200 on either side, the amount
    // expected in words at the end.
    for (int i = 0; i < 40; ++i) lines.append({i % 2 ? "1110-01" : "5210-01", i % 2 ? "0" : "10", i % 2 ? "10" : "0"});
    voucher("GL", QStringLiteral("JV6901-040"), QDate(2026, 2, 1), QStringLiteral("รายการยาว"), "200", lines);
    FormPrintJob job(QStringLiteral("VOUCHER.VOU"));
    // With 15 rows to a page, 40 lines take 15 + 15 + 10, hence the three pages expected below.
    EXPECT_EQ(FormPrintJob::rowsPerPageOf(QStringLiteral("VOUCHER.VOU")), 15);
    const QString out = tempPath() + QStringLiteral("/printer.pdf");
    // The current printer is switched to writing a PDF file, so the printer path runs without a
    // device and its output can be read back.
    currentPrinter().setOutputFormat(QPrinter::PdfFormat);
    currentPrinter().setOutputFileName(out);
    bool printed = false;
    EXPECT_TRUE(printJournalVoucher(conn, QStringLiteral("JV"), QStringLiteral("JV6901-040"), PrintTarget::Printer,
                                    QString(), nullptr, &printed));
    // The printer object is shared, so the file name is taken away again; later printing would
    // otherwise go to this file.
    currentPrinter().setOutputFileName(QString());
    EXPECT_TRUE(printed);
    // A plain return and not a skip, because the printing itself has already been checked.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) return;
    EXPECT_EQ(pdfPages(out), 3);
    const QString text = plain(pdfText(out));
    // The second page ends by pointing to page 3, which shows that the carry-over text counts
    // pages and is not fixed.
    EXPECT_TRUE(text.contains(plain(QStringLiteral("ต่อหน้าถัดไป (หน้าที่ 3)"))));
    EXPECT_TRUE(text.contains(plain(QStringLiteral("(สองร้อยบาทถ้วน)"))));
}

TEST_P(JournalVoucherPrintTest, PreviewShowsTheVoucherAndPrintsFromIt) {
    const QString out = tempPath() + QStringLiteral("/fromPreview.pdf");
    currentPrinter().setOutputFormat(QPrinter::PdfFormat);
    currentPrinter().setOutputFileName(out);
    msgAnswer = MsgAnswer::Yes;
    int pages = -1;
    bool printed = false;
    {
        // The preview is modal, so its page count has to be read and its print action triggered
        // from inside this handler. The surrounding block ends the handler's life before the next
        // one is set up.
        const WindowAnswer<frmFormPrint> preview([&](frmFormPrint& w) {
            pages = w.pageCount();
            w.actPrint->trigger();
        });
        EXPECT_TRUE(
            printJournalVoucher(conn, QStringLiteral("JV"), kSale, PrintTarget::Preview, QString(), nullptr, &printed));
    }
    currentPrinter().setOutputFileName(QString());
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(printed);
    EXPECT_EQ(prompts, QStringList{QStringLiteral("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย..")});
    EXPECT_GT(QFileInfo(out).size(), 0);
    // Closed without printing.
    const WindowAnswer<frmFormPrint> closed([](frmFormPrint& w) { w.actClose->trigger(); });
    // The result and the flag say different things: the call succeeds because the voucher was
    // shown, while printed tells whether it went to the printer. The flag is still true from the
    // first preview, so false here also proves that the call resets it.
    EXPECT_TRUE(
        printJournalVoucher(conn, QStringLiteral("JV"), kSale, PrintTarget::Preview, QString(), nullptr, &printed));
    EXPECT_FALSE(printed);
}

TEST_P(JournalVoucherPrintTest, BooksWithoutATemplateAreToldAndNothingPrints) {
    const QString pdf = tempPath() + QStringLiteral("/none.pdf");
    // The sale's voucher is in book JV, not in NF or MS. These two calls still complain about the
    // template, so the form name and its file are checked before the voucher is looked for.
    EXPECT_FALSE(printJournalVoucher(conn, QStringLiteral("NF"), kSale, PrintTarget::Pdf, pdf));
    EXPECT_FALSE(printJournalVoucher(conn, QStringLiteral("MS"), kSale, PrintTarget::Pdf, pdf));
    EXPECT_FALSE(printJournalVoucher(conn, QStringLiteral("JV"), QStringLiteral("NO-SUCH"), PrintTarget::Pdf, pdf));
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("โปรดระบุชื่อฟอร์มที่จะพิมพ์.."), QStringLiteral("ไม่พบไฟล์ MISSING.VOU"),
                                    QStringLiteral("ไม่พบข้อมูลตามที่ระบุ..")}));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(bookFormName(conn, QStringLiteral("JV")), QStringLiteral("VOUCHER.VOU"));
    EXPECT_TRUE(bookFormName(conn, QStringLiteral("NF")).isEmpty());
    // An unknown book gives an empty name, just like a book whose form name is NULL.
    EXPECT_TRUE(bookFormName(conn, QStringLiteral("??")).isEmpty());
}

TEST_P(JournalVoucherPrintTest, LettersPrintThePersonsAddress) {
    // The remark is given with blanks around it; slot 50 must hold it trimmed.
    LetterSource letter(conn, Side::Sales, QStringLiteral("C001"), QStringLiteral("  ขอแจ้งย้ายสำนักงาน  "));
    PrintSlots v;
    letter.fillHeader(v);
    EXPECT_EQ(v.t[10], QStringLiteral("C001"));
    EXPECT_EQ(v.t[11], QStringLiteral("บริษัท ลูกค้าดี จำกัด"));
    EXPECT_EQ(v.t[50], QStringLiteral("ขอแจ้งย้ายสำนักงาน"));
    EXPECT_TRUE(v.t[12].startsWith(QStringLiteral("12 ถนนพระราม 4")));
    EXPECT_EQ(v.t[14], QStringLiteral("02-555-0000"));
    // A letter writes no tax id and no head-office or branch mark, though the person has them.
    for (int slot = 222; slot <= 226; ++slot) EXPECT_TRUE(v.t[slot].isEmpty()) << slot;
    // A supplier letter reads the supplier side: no such supplier, no address.
    LetterSource other(conn, Side::Purchase, QStringLiteral("C001"), QString());
    PrintSlots w;
    other.fillHeader(w);
    EXPECT_TRUE(w.t[12].isEmpty() && w.t[11].isEmpty());
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return;
    for (const char* name : {"ENVELOPE.LT", "NOTICE.LT"}) {
        // The same source serves both templates, and each round writes over the PDF of the round
        // before.
        FormPrintJob job(QString::fromLatin1(name), &letter);
        const QString pdf = tempPath() + QStringLiteral("/letter.pdf");
        ASSERT_TRUE(printToPdf(job, pdf)) << name;
        EXPECT_TRUE(job.diagnostics().isEmpty()) << name << job.diagnostics().value(0).text().toStdString();
        const QString text = plain(pdfText(pdf));
        EXPECT_TRUE(text.contains(plain(QStringLiteral("บริษัท ลูกค้าดี จำกัด")))) << name;
        EXPECT_TRUE(text.contains(plain(QStringLiteral("ขอแจ้งย้ายสำนักงาน")))) << name;
    }
}

TEST_P(JournalVoucherPrintTest, BulkPrintingGoesVoucherByVoucherAndStopsAtABookWithoutItsTemplate) {
    // The window is built without a connection argument, so the shared one is opened before it.
    openShared();
    voucher("GL", QStringLiteral("JV6901-002"), QDate(2026, 1, 21), QStringLiteral("ค่าไฟฟ้า"), "500",
            {{"5210-01", "500", "0"}, {"1110-01", "0", "500"}});
    // voucher always writes to JV. Header and lines are both moved, since lines belong to a
    // voucher by book as well as by number.
    exec("UPDATE tb_gl_trans SET bookid = 'NF' WHERE docno = 'JV6901-002'");
    exec("UPDATE tb_gl_transsub SET bookid = 'NF' WHERE docno = 'JV6901-002'");
    const QString out = tempPath() + QStringLiteral("/bulk.pdf");
    currentPrinter().setOutputFormat(QPrinter::PdfFormat);
    currentPrinter().setOutputFileName(out);
    frm_Sys_PrintVoucher w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("PRINT VOUCHER"));
    // Every voucher by number: the third one's book names no template.
    msgAnswer = MsgAnswer::Yes;
    // By number the order is IV6901-001, JV6901-001, JV6901-002. The third stops the run at its
    // missing template, so 2 are counted, and the closing message still appears.
    EXPECT_EQ(w.cmdPrint_Click(), 2);
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย.."),
                                    QStringLiteral("โปรดระบุชื่อฟอร์มที่จะพิมพ์.."), QStringLiteral("สิ้นสุดการพิมพ์...")}));
    // Both buttons must be usable again even after a run that was cut short.
    EXPECT_TRUE(w.cmdPrint->isEnabled() && w.cmdClose->isEnabled());
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        EXPECT_TRUE(plain(pdfText(out)).contains(plain(QStringLiteral("จ่ายค่าน้ำประปา"))));
    }
    // A book and a date range; a selection without vouchers; No to the paper question.
    const struct {
        // The first selection starts on 16 January, which drops the sale of the 15th and leaves
        // the journal voucher of the 20th. The second starts at number X, after every IV and JV
        // number, and is told so without the paper question. The third matches the sale, but the
        // answer No prints nothing and ends without a closing message.
        printsources::VoucherSelection selection;
        MsgAnswer answer;
        int printed;
        QStringList prompts;
    } cases[] = {
        {{QStringLiteral("JV"), QString(), QString(), QDate(2026, 1, 16), QDate()},
         MsgAnswer::Yes,
         1,
         {QStringLiteral("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย.."), QStringLiteral("สิ้นสุดการพิมพ์...")}},
        {{QString(), QStringLiteral("X"), QString(), QDate(), QDate()},
         MsgAnswer::Yes,
         0,
         {QStringLiteral("ไม่พบข้อมูลตามที่ระบุ..")}},
        {{QStringLiteral("JV"), QString(), QStringLiteral("IV6901-001"), QDate(), QDate()},
         MsgAnswer::No,
         0,
         {QStringLiteral("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย..")}},
    };
    w.setSelection({QStringLiteral("JV"), QString(), QString(), QDate(), QDate()});
    EXPECT_EQ(w.lblBookName->text(), QStringLiteral("สมุดรายวันทั่วไป"));
    for (const auto& c : cases) {
        // The prompts pile up over the whole test, so they are emptied before each case.
        prompts.clear();
        msgAnswer = c.answer;
        w.setSelection(c.selection);
        EXPECT_EQ(w.selection().dateFrom, c.selection.dateFrom);
        EXPECT_EQ(w.cmdPrint_Click(), c.printed);
        EXPECT_EQ(prompts, c.prompts);
    }
    currentPrinter().setOutputFileName(QString());
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.value(0).toStdString();
}

TEST_P(JournalVoucherPrintTest, BulkPrintingsNumberLookUpListsTheVouchersOfTheTypedBook) {
    ScopedAnswers answering;
    openShared();
    voucher("GL", QStringLiteral("NF-1"), QDate(2026, 1, 21), QStringLiteral("ค่าไฟฟ้า"), "500", {});
    exec("UPDATE tb_gl_trans SET bookid = 'NF' WHERE docno = 'NF-1'");
    QStringList listed;
    // The rows are fetched in full before they are counted, as the count covers only what has been
    // fetched. Cancel then closes the modal window without choosing a voucher.
    answering.searchWindow([&](frmSearch& s) {
        s.Adodc1->FetchAll();
        for (int r = 0; r < s.Adodc1->FetchedCount(); ++r) listed << textFromDb(s.Adodc1->ValueAt(r, 1));
        s.cmdCancel->click();
    });
    frm_Sys_PrintVoucher w;
    // The book is typed with blanks around it and must still limit the list to NF; an empty book
    // lists the vouchers of all books.
    const struct {
        const char* book;
        QStringList expect;
    } cases[] = {{" NF ", {QStringLiteral("NF-1")}}, {"", {kJournal, kSale, QStringLiteral("NF-1")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book);
        listed.clear();
        w.txtBookID->setText(QString::fromLatin1(c.book));
        // The signal of the look-up button is raised directly. The search window is answered
        // before emit returns, so listed is already filled on the next lines.
        emit w.txtDocno[1]->cmdFindClick();
        QStringList expect = c.expect;
        // Both lists are sorted, so the test depends on which vouchers are listed and not on their
        // order.
        expect.sort();
        listed.sort();
        EXPECT_EQ(listed, expect);
    }
    // answering was declared before listed and outlives it, so the handler that refers to listed
    // is removed here.
    answering.searchWindow(nullptr);
}

TEST_P(JournalVoucherPrintTest, LetterWindowPrintsTheRangeOrTheTickedPersonsAndRemembersItsChoices) {
    openShared();
    // The doubled quote stores the id C1'2. An id with an apostrophe must survive being listed,
    // ticked and printed.
    exec("INSERT INTO tb_ar_person (id, prefixid, name) VALUES ('C1''2', NULL, 'ร้านสอง')");
    // The choices are kept in the settings, outside the test's database, so values of an earlier
    // run are blanked for both windows first.
    for (const char* app : {"frm_Sys_PrintLetterAR", "frm_Sys_PrintLetterAP"})
        for (const char* key : {"FORMNAME", "PRINTER", "ORIENTATION", "DESC"})
            SaveSetting(QString::fromLatin1(app), QStringLiteral("PARAM"), QString::fromLatin1(key), QString());
    const QString out = tempPath() + QStringLiteral("/letters.pdf");
    currentPrinter().setOutputFormat(QPrinter::PdfFormat);
    currentPrinter().setOutputFileName(out);
    msgAnswer = MsgAnswer::Yes;
    {
        // The window lives in a block of its own, so it is closed and gone before another one
        // reads the remembered choices.
        frm_Sys_PrintLetter w(Side::Sales);
        EXPECT_EQ(w.objectName(), QStringLiteral("frm_Sys_PrintLetterAR"));
        EXPECT_EQ(w.cboFormName->currentText(), QStringLiteral("ENVELOPE.LT"));  // the first template
        w.cmdShow_Click();
        ASSERT_EQ(w.ListView1->topLevelItemCount(), 2);
        EXPECT_EQ(w.ListView1->topLevelItem(0)->text(1), QStringLiteral("บริษัท ลูกค้าดี จำกัด"));
        EXPECT_EQ(w.ListView1->topLevelItem(1)->text(1), QStringLiteral("ร้านสอง"));
        EXPECT_TRUE(w.cmdPrint[1]->isEnabled());
        // Nothing ticked: the paper question, then nothing printed.
        EXPECT_EQ(w.printTicked(), 0);
        // Nothing was ticked, so switching ticks both persons; taking the tick off the first
        // leaves C1'2 as the one letter to print.
        w.switchSelection();
        w.ListView1->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        w.txtDescription->setText(QStringLiteral("ขอแจ้งย้ายสำนักงาน"));
        w.cboOrientation->setCurrentIndex(1);
        EXPECT_EQ(w.printTicked(), 1);
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            const QString text = plain(pdfText(out));
            EXPECT_TRUE(text.contains(plain(QStringLiteral("ร้านสอง"))));
            EXPECT_TRUE(text.contains(plain(QStringLiteral("ขอแจ้งย้ายสำนักงาน"))));
        }
        // The whole range, as the boxes stand.
        w.setRange(QStringLiteral("C0"), QStringLiteral("C001"));
        // C001 is the upper end and is included, while C1'2 sorts after it, which leaves one
        // letter.
        EXPECT_EQ(w.printRange(), 1);
        w.setRange(QStringLiteral("D"), QString());
        EXPECT_EQ(w.printRange(), 0);
        w.cboFormName->setCurrentIndex(1);
        w.cmdClose->click();
    }
    // Two runs print nothing but differ in their prompts: with nothing ticked the paper question
    // comes before the refusal, whereas an empty range is refused without asking. The two runs
    // that print show the question and the closing message.
    EXPECT_EQ(prompts,
              (QStringList{QStringLiteral("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย.."),
                           QStringLiteral("ไม่พบข้อมูล หรือมีปัญหาในการพิมพ์ .."),
                           QStringLiteral("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย.."), QStringLiteral("สิ้นสุดการพิมพ์ .."),
                           QStringLiteral("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย.."), QStringLiteral("สิ้นสุดการพิมพ์ .."),
                           QStringLiteral("ไม่พบข้อมูล หรือมีปัญหาในการพิมพ์ ..")}));
    // Orientation index 1 reached the shared printer as landscape; it is set back to portrait so
    // that later printing is not affected.
    EXPECT_EQ(currentPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    currentPrinter().setPageOrientation(QPageLayout::Portrait);
    currentPrinter().setOutputFileName(QString());
    // Opened again: the template, orientation and remark chosen last.
    frm_Sys_PrintLetter again(Side::Sales);
    EXPECT_EQ(again.cboFormName->currentText(), QStringLiteral("NOTICE.LT"));
    EXPECT_EQ(again.cboOrientation->currentIndex(), 1);
    EXPECT_EQ(again.txtDescription->text(), QStringLiteral("ขอแจ้งย้ายสำนักงาน"));
    // The supplier window keeps its own choices.
    frm_Sys_PrintLetter suppliers(Side::Purchase);
    EXPECT_EQ(suppliers.cboOrientation->currentIndex(), 0);
    EXPECT_TRUE(suppliers.txtDescription->text().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.value(0).toStdString();
}

INSTANTIATE_DB_TEST(JournalVoucherPrintTest);

}  // namespace
