// Posted journal vouchers and the cancel archive on both engines: the stored voucher read
// with its tabs by its own source, the single cancel (the archive a copy of the stored
// voucher, one transaction, its refusals), the batch cancel's period lock, and the posted
// and archived vouchers through their read-only windows.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/SvError.h"
#include "documents/ledger/LedgerLines.h"
#include "documents/ledger/StoredVoucher.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LineGrid.h"
#include "ledger/LedgerRuns.h"
#include "ledger/PatternFormFixture.h"
#include "ledger/frm_Gl_CancelPost.h"
#include "ledger/frm_Gl_DescCancel.h"
#include "ledger/frm_Gl_Trans_C.h"
#include "ledger/frm_Gl_Trans_P.h"
#include "postings/ChequeWriter.h"
#include "postings/JournalLock.h"
#include "postings/StagedVoucherWriter.h"
#include "postings/TaxRowWriter.h"
#include "postings/TransferWriter.h"
#include "session/MenuRegistry.h"
#include "support/CommitBetweenReads.h"
#include "support/LockWaits.h"
#include "support/ModalAnswers.h"
#include "support/OpenPeriods.h"
#include "support/SentStatements.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>
#include <type_traits>

using namespace postings;
using J = JournalVoucher;
using G = AccountAmountGrid;
using T = frm_Gl_Trans;

namespace {

Decimal D(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

}  // namespace

class PostedVouchersTest : public PatternFormTest {
protected:
    PostedVouchersTest() : PatternFormTest(QStringLiteral("A08_S1")) {}

    void SetUp() override {
        PatternFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        grant(QStringLiteral("A10_S1"), QStringLiteral("MIED"));
        gobjUser->setEmpID(QStringLiteral("EMP9"));
        openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (BankID, BankName) VALUES ('BBL', ?)"), {u8("กรุงเทพ")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                                    "VALUES ('SA1', ?, 'S', 'BBL', '')"),
                     {u8("ออมทรัพย์")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C01', ?)"), {u8("ลูกค้า")});
    }

    // A form that prints into `printed` and is given `reason` when it asks for one.
    template <class F>
    F* open() {
        auto* f = openForm<F>();
        f->printVoucher = [this](QWidget*, const QString& b, const QString& d) { printed << b + "/" + d; };
        if constexpr (std::is_same_v<F, frm_Gl_Trans_P>)
            f->askReason = [this](QWidget*) {
                ++reasonsAsked;
                return reason;
            };
        if constexpr (std::is_same_v<F, frm_Gl_Trans_C>)
            f->printCancelled = [this](QWidget*, const QString& b, const QString& d) { printed << "C:" + b + "/" + d; };
        return f;
    }

    struct Line {
        const char *accno, *dr, *cr;
    };
    // A posted voucher stored as the journal keeps it (total the debits), with transfers,
    // cheques and tax rows of its own source when `tabs`.
    void posted(const QString& book, const QString& docno, const QDate& date, const QVector<Line>& lines,
                bool tabs = false, const QString& app = QStringLiteral("GL")) {
        Decimal total;
        for (const Line& l : lines) total += D(l.dr);
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, docno_ref, "
                                    "docdate_ref, patterngl, description, total, postgl, emprec) "
                                    "VALUES (?, ?, ?, ?, 'R1', ?, '', ?, ?, 1, 'SAVER')"),
                     {app, book, docno, date, date, QStringLiteral("it's ") + docno, QVariant::fromValue(total)});
        int row = 0;
        for (const Line& l : lines)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, "
                                        "projectid, amountdr, amountcr, desc_1, rowitem) "
                                        "VALUES (?, ?, ?, ?, '-', '-', ?, ?, ?, ?)"),
                         {app, book, docno, QLatin1String(l.accno), QVariant::fromValue(D(l.dr)),
                          QVariant::fromValue(D(l.cr)), QStringLiteral("line %1").arg(row + 1), ++row});
        if (!tabs) return;
        Transaction t(conn);
        const PostingSource source{QStringLiteral("GL"), QStringLiteral("JV"), docno, book};
        TransferWriter(conn).write(source,
                                   {TransferRow{date, QStringLiteral("SA1"), D("10.5"), D("1"), MoneyFlow::In, true},
                                    TransferRow{date, QStringLiteral("SA1"), D("-2"), D("0"), MoneyFlow::In, true}});
        ChequeRow q;
        q.docdate = date;
        q.personid = QStringLiteral("-");
        q.bankid = QStringLiteral("BBL");
        q.chqno = QStringLiteral("CQ-") + book + docno;
        q.chqdate = date;
        q.amount = q.remain = q.payment = D("7.1234");
        ChequeWriter(conn).write(source, {q});
        TaxRow x;
        x.taxno = QStringLiteral("T-") + book + docno;
        x.taxdate = date;
        x.personid = QStringLiteral("C01");
        x.amount = D("100");
        x.vatRate = D("7");
        x.vat = D("7");
        x.total = D("107");
        x.side = Side::Sales;
        TaxRowWriter(conn).write(source, {x});
        t.commit();
    }

    // "accno|dr|cr|desc_1|rowitem" of the stored or archived lines of a voucher.
    QStringList linesOf(const QString& table, const QString& book, const QString& docno) {
        QStringList rows;
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT accno, amountdr, amountcr, desc_1, rowitem, depid, apprecord FROM %1 WHERE bookid = "
                           "? AND docno = ? ORDER BY rowitem")
                .arg(table),
            {book, docno});
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                        .arg(q.value(0).toString(), decimalFromDb(q.value(1)).toString(4),
                             decimalFromDb(q.value(2)).toString(4), q.value(3).toString(), q.value(4).toString(),
                             q.value(5).toString(), q.value(6).toString());
        return rows;
    }
    QString headerOf(const QString& table, const QString& book, const QString& docno) {
        const QStringList r = rowsOf(QStringLiteral("SELECT apprecord, docdate, docno_ref, description, total FROM %1 "
                                                    "WHERE bookid = ? AND docno = ?")
                                         .arg(table),
                                     {book, docno});
        return r.join(QLatin1Char('\n'));
    }
    // The posted voucher as its window reads it: the header, the ledger lines, then every
    // tab by the voucher's own source. None when gone.
    std::optional<JournalVoucher> shownPosted(const QString& book, const QString& docno) {
        JournalVoucherStore store(conn);
        std::optional<JournalVoucher> v = store.loadHeader({book, docno});
        if (!v) return v;
        const std::optional<PostingSource> rowsOf = storedVoucherSource(conn, v->book, v->docno, v->source);
        store.loadList(*v, J::Ledger);
        for (const std::exception_ptr& failure : store.loadTabs(*v, rowsOf))
            if (failure) std::rethrow_exception(failure);
        return v;
    }
    int postgl(const QString& book, const QString& docno) {
        return int(toInteger(conn.Scalar(
            QStringLiteral("SELECT postgl FROM tb_gl_trans WHERE bookid = ? AND docno = ?"), {book, docno})));
    }
    RunOutcome cancel(const QString& book, const QString& docno, const QString& why, QString* message = nullptr) {
        LedgerRun run(conn, QStringLiteral("gl_cancelpost"), 5);
        const RunOutcome o =
            run.run([&] { cancelPostedVoucher(run, book, docno, why, QStringLiteral("EMP9")); }, runHooks);
        if (message) *message = run.message();
        return o;
    }
    // Every row of the books a window might touch, as text.
    QStringList everything() {
        QStringList all;
        for (const char* t : {"tb_gl_trans", "tb_gl_transsub", "tb_gl_cancel", "tb_gl_cancelsub", "tb_vat_doctax",
                              "tb_Sys_TransferMoney", "tb_chq_chequetrans"}) {
            QSqlQuery q = conn.Query(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
            QStringList rows;
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
            rows.sort();
            all << QLatin1String(t) << rows;
        }
        return all;
    }

    QString reason;
    int reasonsAsked = 0;
    LedgerRun::Hooks runHooks;  // told by the runs of cancel()
    QStringList printed;
};

// The archive is the voucher as stored: every line (60, four places, a negative amount, an
// account that left the chart), its header and total; the reason as given, today's date and
// the canceller; the voucher is unposted. Each reason: empty, 500 characters, apostrophes
// and a line break.
TEST_P(PostedVouchersTest, ACancelArchivesTheStoredVoucher) {
    QVector<Line> lines;
    for (int i = 0; i < 58; ++i) lines << Line{"1100", "1.2345", "0"};
    lines << Line{"9999", "-0.5", "0"} << Line{"4100", "0", "71.101"};
    const QString reasons[] = {QString(), QString(500, QChar(u'ก')), QStringLiteral("it's 'wrong'\nsecond line")};
    for (const QString& why : reasons) {
        SCOPED_TRACE(why.left(20).toStdString());
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub"));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans"));
        posted(QStringLiteral("JV"), QStringLiteral("A1"), {2024, 3, 1}, lines);
        const QStringList stored =
            linesOf(QStringLiteral("tb_gl_transsub"), QStringLiteral("JV"), QStringLiteral("A1"));
        ASSERT_EQ(stored.size(), 60);
        ASSERT_EQ(cancel(QStringLiteral("JV"), QStringLiteral("A1"), why), RunOutcome::Done);
        EXPECT_EQ(linesOf(QStringLiteral("tb_gl_cancelsub"), QStringLiteral("JV"), QStringLiteral("A1")), stored);
        EXPECT_EQ(headerOf(QStringLiteral("tb_gl_cancel"), QStringLiteral("JV"), QStringLiteral("A1")),
                  headerOf(QStringLiteral("tb_gl_trans"), QStringLiteral("JV"), QStringLiteral("A1")));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT desccancel, emprec FROM tb_gl_cancel")),
                  QStringList{why.trimmed() + QStringLiteral("|EMP9")});
        EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT recdate FROM tb_gl_cancel"))), QDate::currentDate());
        EXPECT_EQ(postgl(QStringLiteral("JV"), QStringLiteral("A1")), 0);
        const DocumentLines archived = cancelledLines(conn, {QStringLiteral("JV"), QStringLiteral("A1")});
        EXPECT_EQ(archived.size(), 60);
        EXPECT_EQ(sumOf(archived, ledgerline::amountdr), D("71.101"));
        EXPECT_EQ(archived[58].text(ledgerline::accname), QString());
    }
}

// A failure at any step leaves the voucher posted and its earlier archive copy whole.
TEST_P(PostedVouchersTest, AFailureAtAnyStepLeavesItPostedWithItsEarlierArchive) {
    posted(QStringLiteral("JV"), QStringLiteral("A1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}});
    ASSERT_EQ(cancel(QStringLiteral("JV"), QStringLiteral("A1"), QStringLiteral("first")), RunOutcome::Done);
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1, description = 'changed'"));
    conn.Execute(QStringLiteral("UPDATE tb_gl_transsub SET amountdr = 6 WHERE amountdr = 5"));
    const QStringList before = everything();
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        bool reached = false;
        runHooks.stepped = [&](const QString&, int at) {
            if (at == step) {
                reached = true;
                throw SvError(-1, QStringLiteral("injected"), QStringLiteral("test"));
            }
        };
        QString message;
        EXPECT_EQ(cancel(QStringLiteral("JV"), QStringLiteral("A1"), QStringLiteral("second"), &message),
                  RunOutcome::Failed);
        EXPECT_TRUE(reached);
        EXPECT_EQ(everything(), before);
    }
    runHooks.stepped = nullptr;
    ASSERT_EQ(cancel(QStringLiteral("JV"), QStringLiteral("A1"), QStringLiteral("second")), RunOutcome::Done);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT description, desccancel FROM tb_gl_cancel")),
              QStringList{QStringLiteral("changed|second")});
    EXPECT_EQ(linesOf(QStringLiteral("tb_gl_cancelsub"), QStringLiteral("JV"), QStringLiteral("A1")).value(0),
              QStringLiteral("1100|6.0000|0.0000|line 1|1|-|GL"));
}

// Refused with nothing written: a voucher no longer posted (cancelled at another
// workstation), one of a locked period (the period named) and one of a closed year.
TEST_P(PostedVouchersTest, ACancelIsRefusedUnlessPostedAndOpen) {
    posted(QStringLiteral("JV"), QStringLiteral("A1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}});
    ASSERT_EQ(cancel(QStringLiteral("JV"), QStringLiteral("A1"), QStringLiteral("once")), RunOutcome::Done);
    const struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
    } cases[] = {
        {"no longer posted", [] {}, noLongerPostedText(QStringLiteral("JV"), QStringLiteral("A1"))},
        {"locked period",
         [this] {
             conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1"));
             conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = 1 WHERE glperiod = 3"));
         },
         lockedPeriodText(3, {2024, 3, 1}, {2024, 3, 31})},
        {"closed year",
         [this] {
             conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = 0"));
             conn.Execute(QStringLiteral("INSERT INTO tb_gl_accum_year (glyear, accno, depid, projectid, bdate, "
                                         "ndate) VALUES (2024, '1100', '-', '-', ?, ?)"),
                          {QDate(2024, 1, 1), QDate(2024, 12, 31)});
         },
         closedYearText({2024, 12, 31})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const QStringList before = everything();
        QString message;
        EXPECT_EQ(cancel(QStringLiteral("JV"), QStringLiteral("A1"), QStringLiteral("again"), &message),
                  RunOutcome::Refused);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(everything(), before);
    }
    EXPECT_TRUE(lockedPeriodText(3, {2024, 3, 1}, {2024, 3, 31}).contains(QStringLiteral("งวดที่ 3")));
}

// The batch cancel refuses the ranges while one of their vouchers lies in a locked period.
TEST_P(PostedVouchersTest, TheBatchCancelRefusesALockedPeriod) {
    posted(QStringLiteral("JV"), QStringLiteral("A1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}});
    posted(QStringLiteral("JV"), QStringLiteral("A2"), {2024, 4, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}});
    conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = 1 WHERE glperiod = 4"));
    const QStringList before = everything();
    LedgerRun run(conn, QStringLiteral("gl_cancelpost"), 6);
    EXPECT_EQ(run.run([&] { cancelPosting(run, {}, QStringLiteral("why")); }), RunOutcome::Refused);
    EXPECT_EQ(run.message(), lockedPeriodText(4, {2024, 4, 1}, {2024, 4, 30}));
    EXPECT_EQ(everything(), before);
}

// The batch cancel window says how many posted vouchers its ranges hold before it asks,
// and asks nothing of ranges that hold none.
TEST_P(PostedVouchersTest, TheBatchCancelNamesHowManyVouchersItWillUnpostBeforeAsking) {
    posted(QStringLiteral("JV"), QStringLiteral("A1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}});
    posted(QStringLiteral("JV"), QStringLiteral("A2"), {2024, 4, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}});
    const QStringList before = everything();
    // Unposting by range needs what deleting one posted voucher needs.
    grant(windowRightsKey(QStringLiteral("frm_Gl_CancelPost")), QStringLiteral("MIED"));
    frm_Gl_CancelPost w;
    w.show();
    shown.clear();
    answers.push_back(MsgAnswer::No);
    w.cmdStart_Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u8("คุณต้องการ (ยกเลิก)เอกสารที่ผ่านรายการแล้ว ใช่หรือไม่?\r\nจำนวน 2 รายการ"));
    EXPECT_EQ(everything(), before);

    w.ranges->txtDocno[0]->setText(QStringLiteral("Z1"));
    w.ranges->txtDocno[1]->setText(QStringLiteral("Z9"));
    shown.clear();
    w.cmdStart_Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, noPostedVouchersText());
    EXPECT_EQ(everything(), before);

    w.ranges->txtDocno[0]->setText(QStringLiteral("A2"));
    w.ranges->txtDocno[1]->setText(QStringLiteral("A2"));
    shown.clear();
    answers.push_back(MsgAnswer::Yes);
    w.cmdStart_Click();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].text.endsWith(u8("จำนวน 1 รายการ")));
    EXPECT_EQ(shown[1].text, u8("สิ้นสุด (ยกเลิก)เอกสารที่ผ่านรายการแล้ว..\r\nจำนวน 1 รายการ"));
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// Each voucher shows the tab rows of its own source once: two vouchers of one number in two
// books, and a posted sale's voucher with the sale's tax row (a ledger voucher's source
// would find nothing).
TEST_P(PostedVouchersTest, TabsAreTheRowsOfTheVouchersOwnSource) {
    posted(QStringLiteral("JV"), QStringLiteral("N1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}}, true);
    posted(QStringLiteral("PV"), QStringLiteral("N1"), {2024, 3, 2}, {{"1100", "5", "0"}, {"4100", "0", "5"}}, true);
    for (const char* book : {"JV", "PV"}) {
        SCOPED_TRACE(book);
        const std::optional<JournalVoucher> v = shownPosted(QLatin1String(book), QStringLiteral("N1"));
        ASSERT_TRUE(v);
        EXPECT_NE(postgl(QLatin1String(book), QStringLiteral("N1")), 0);
        ASSERT_EQ(v->lines(J::ChequesIn).size(), 1);
        EXPECT_EQ(v->lines(J::ChequesIn)[0].text(J::ciChqno),
                  QStringLiteral("CQ-") + QLatin1String(book) + QStringLiteral("N1"));
        EXPECT_EQ(v->lines(J::ChequesIn)[0].amount(J::ciPaid), D("7.1234"));
        ASSERT_EQ(v->lines(J::TaxSales).size(), 1);
        EXPECT_EQ(v->lines(J::TaxSales)[0].text(J::txNo),
                  QStringLiteral("T-") + QLatin1String(book) + QStringLiteral("N1"));
        ASSERT_EQ(v->lines(J::TransfersIn).size(), 2);
        EXPECT_EQ(sumOf(v->lines(J::TransfersIn), J::tfAmount), D("8.5"));
        EXPECT_TRUE(v->payFeeIn);  // feeeffact "Y" ticks the received box
    }
    // A sale's voucher, transferred and posted.
    posted(QStringLiteral("SV"), QStringLiteral("S1"), {2024, 3, 3}, {{"1100", "107", "0"}, {"4100", "0", "107"}},
           false, QStringLiteral("SAL"));
    {
        Transaction t(conn);
        const PostingSource sale{QStringLiteral("SAL"), QStringLiteral("SD"), QStringLiteral("S1"),
                                 QStringLiteral("SV")};
        StagedVoucher s;
        s.docdate = {2024, 3, 3};
        s.docno = QStringLiteral("S1");
        VoucherLine dr, cr;
        dr.accno = QStringLiteral("1100");
        dr.debit = D("107");
        cr.accno = QStringLiteral("4100");
        cr.credit = D("107");
        s.lines = {dr, cr};
        StagedVoucherWriter(conn).write(sale, s);
        TaxRow x;
        x.taxno = QStringLiteral("INV-1");
        x.taxdate = {2024, 3, 3};
        x.personid = QStringLiteral("C01");
        x.amount = D("100");
        x.vat = D("7");
        x.total = D("107");
        TaxRowWriter(conn).write(PostingSource{QStringLiteral("SAL"), QStringLiteral("SD"), QStringLiteral("S1"), {}},
                                 {x});
        t.commit();
    }
    const std::optional<JournalVoucher> sale = shownPosted(QStringLiteral("SV"), QStringLiteral("S1"));
    ASSERT_TRUE(sale);
    ASSERT_EQ(sale->lines(J::TaxSales).size(), 1);
    EXPECT_EQ(sale->lines(J::TaxSales)[0].text(J::txNo), QStringLiteral("INV-1"));
    EXPECT_EQ(sale->lines(J::TaxSales)[0].text(J::txPersonName), u8("ลูกค้า"));

    // The window shows the same rows.
    auto* f = open<frm_Gl_Trans_P>();
    ASSERT_TRUE(f->showKey({QStringLiteral("SV"), QStringLiteral("S1")}));
    ASSERT_EQ(f->grd_VatSal->lines().size(), 1);
    EXPECT_EQ(f->grd_VatSal->lines()[0].text(J::txNo), QStringLiteral("INV-1"));
    EXPECT_EQ(f->grd_VatSal->total(J::txVat), D("7"));
    ASSERT_TRUE(f->showKey({QStringLiteral("PV"), QStringLiteral("N1")}));
    ASSERT_EQ(f->Grd_ChqIn->lines().size(), 1);
    EXPECT_EQ(f->Grd_ChqIn->lines()[0].text(J::ciChqno), QStringLiteral("CQ-PVN1"));
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// Each tab pair's rows come with the names of their codes in the one statement that reads
// them: a transfer's bank book with its bank, an issued cheque's bank book, a received
// cheque's bank, a tax row's customer or supplier by its side.
TEST_P(PostedVouchersTest, EachTabPairIsReadWithItsNamesInOneStatement) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('C01', ?)"), {u8("ผู้ขาย")});
    posted(QStringLiteral("JV"), QStringLiteral("N1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}}, true);
    {
        Transaction t(conn);
        const PostingSource source{QStringLiteral("GL"), QStringLiteral("JV"), QStringLiteral("N1"),
                                   QStringLiteral("JV")};
        ChequeRow issued;
        issued.direction = ChequeDirection::Issued;
        issued.docdate = issued.chqdate = {2024, 3, 1};
        issued.personid = QStringLiteral("-");
        issued.bankBook = QStringLiteral("SA1");
        issued.bankid = QStringLiteral("BBL");
        issued.chqno = QStringLiteral("OUT-1");
        issued.amount = issued.remain = issued.payment = D("3");
        ChequeWriter(conn).write(source, ChequeWriter(conn).find(source) << issued);
        TaxRow bought;
        bought.taxno = QStringLiteral("P-1");
        bought.taxdate = {2024, 3, 1};
        bought.personid = QStringLiteral("C01");  // a supplier's code a customer also has
        bought.side = Side::Purchase;
        bought.amount = D("10");
        bought.vatRate = D("7");
        bought.vat = D("0.7");
        bought.total = D("10.7");
        TaxRowWriter(conn).write(source, TaxRowWriter(conn).find(source) << bought);
        t.commit();
    }
    JournalVoucherStore store(conn);
    std::optional<JournalVoucher> v = store.loadHeader({QStringLiteral("JV"), QStringLiteral("N1")});
    ASSERT_TRUE(v);
    const std::optional<PostingSource> rowsOf = storedVoucherSource(conn, v->book, v->docno, v->source);
    SentStatements sent(conn);
    JournalVoucherStore::TabFailures failed;
    EXPECT_EQ(sent.count([&] { failed = store.loadTabs(*v, rowsOf); }), 3) << sent.told();
    for (const std::exception_ptr& failure : failed) EXPECT_FALSE(failure);
    ASSERT_EQ(v->lines(J::TransfersIn).size(), 2);
    EXPECT_EQ(v->lines(J::TransfersIn)[1].text(J::tfBookName), u8("ออมทรัพย์"));
    EXPECT_EQ(v->lines(J::TransfersIn)[1].text(J::tfBank), u8("กรุงเทพ"));
    ASSERT_EQ(v->lines(J::ChequesIn).size(), 1);
    EXPECT_EQ(v->lines(J::ChequesIn)[0].text(J::ciBankName), u8("กรุงเทพ"));
    ASSERT_EQ(v->lines(J::ChequesOut).size(), 1);
    EXPECT_EQ(v->lines(J::ChequesOut)[0].text(J::coBookName), u8("ออมทรัพย์"));
    ASSERT_EQ(v->lines(J::TaxSales).size(), 1);
    EXPECT_EQ(v->lines(J::TaxSales)[0].text(J::txPersonName), u8("ลูกค้า"));
    ASSERT_EQ(v->lines(J::TaxPurchase).size(), 1);
    EXPECT_EQ(v->lines(J::TaxPurchase)[0].text(J::txPersonName), u8("ผู้ขาย"));
}

// A posted voucher's tax tabs show the tax as stored, whatever its base and rate give:
// not on showing, not for F9 in the tax column, not when a cell is typed into; the totals
// add the stored tax.
TEST_P(PostedVouchersTest, TheTaxTabsShowTheStoredTax) {
    posted(QStringLiteral("JV"), QStringLiteral("X1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}});
    {
        Transaction t(conn);
        QVector<TaxRow> rows;
        for (const Side side : {Side::Purchase, Side::Sales})
            for (const char* vat : {"0", "5.5"}) {
                TaxRow x;
                x.taxno = QStringLiteral("T-%1").arg(rows.size() + 1);
                x.taxdate = {2024, 3, 1};
                x.personid = QStringLiteral("C01");
                x.amount = D("100");
                x.vatRate = D("7");
                x.vat = D(vat);
                x.total = x.amount + x.vat;
                x.side = side;
                rows << x;
            }
        TaxRowWriter(conn).write(
            PostingSource{QStringLiteral("GL"), QStringLiteral("JV"), QStringLiteral("X1"), QStringLiteral("JV")},
            rows);
        t.commit();
    }
    const QStringList before = everything();
    auto* f = openForm<frm_Gl_Trans_P>();
    ASSERT_TRUE(f->showKey({QStringLiteral("JV"), QStringLiteral("X1")}));
    for (LineGrid* g : {f->grd_VatPur.get(), f->grd_VatSal.get()}) {
        SCOPED_TRACE(g->objectName().toStdString());
        for (int i = 0; i < f->SSTab1->count(); ++i)
            if (f->SSTab1->widget(i)->isAncestorOf(g)) f->SSTab1->setCurrentIndex(i);
        const auto shownTax = [g] {
            const DocumentLines lines = g->lines();
            return QStringList{lines.value(0).amount(J::txVat).toString(2), lines.value(1).amount(J::txVat).toString(2),
                               g->grid->TextMatrix(2, J::txVat + 1)};
        };
        ASSERT_EQ(g->lines().size(), 2);
        EXPECT_EQ(shownTax(), (QStringList{"0.00", "5.50", "5.50"}));
        EXPECT_EQ(g->total(J::txVat), D("5.5"));
        for (int r = 1; r <= 2; ++r) {
            g->grid->GotoCell(r, J::txVat + 1);
            gridKey(g->grid, Qt::Key_F9);
            typeCell(g->grid, r, J::txBase + 1, QStringLiteral("200"));
            typeCell(g->grid, r, J::txRate + 1, QStringLiteral("10"));
        }
        EXPECT_EQ(shownTax(), (QStringList{"0.00", "5.50", "5.50"}));
        EXPECT_EQ(g->total(J::txVat), D("5.5"));
    }
    EXPECT_FALSE(f->IsChanged());
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// The posted window opens on its last voucher, read with its book's name and its lines at one
// moment: another workstation's delete committed after the voucher's row is read (as the
// show's next read, the book's name, starts) leaves it showing the voucher whole.
TEST_P(PostedVouchersTest, ThePostedWindowOpensOnItsLastVoucherWithItsLinesBesideAnotherWorkstationsDelete) {
    posted(QStringLiteral("JV"), QStringLiteral("A1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}});
    Connection& shows = gobjConnection();
    const qint64 pid = isPg() ? shows.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    HeldWrite held(
        connectionText(),
        [](Connection& c) {
            c.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE docno = 'A1'"));
            c.Execute(QStringLiteral("DELETE FROM tb_gl_trans WHERE docno = 'A1'"));
        },
        QStringLiteral("tb_gl_book"), pid);
    frm_Gl_Trans_P* f = nullptr;
    readBesideHeldDelete(shows, isPg(), QStringLiteral("tb_gl_book"), held, [&] { f = open<frm_Gl_Trans_P>(); });
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans")).toInt(), 0);
    ASSERT_EQ(f->LoadedKeyValues(), (QVariantList{QStringLiteral("JV"), QStringLiteral("A1")}));
    EXPECT_EQ(f->grd_Post2gl->totalDebit(), D("5"));
    EXPECT_EQ(f->grd_Post2gl->grd_Post2gl->TextMatrix(2, G::colAccno), QStringLiteral("4100"));
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// The posted window opens on the last posted voucher with every tab's rows, takes no typing,
// saves nothing, prints the voucher shown and cancels it after the question and the reason;
// the find reaches a number holding a comma beside the book whose key runs together with it.
TEST_P(PostedVouchersTest, ThePostedWindowShowsReadOnlyAndCancelsTheVoucherShown) {
    posted(QStringLiteral("JV"), QStringLiteral("A1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}}, true);
    posted(QStringLiteral("JV"), QStringLiteral("A2"), {2024, 3, 2}, {{"1100", "-1.5", "0"}, {"4100", "0", "2.1234"}},
           true);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, total, postgl) "
                                "VALUES ('GL', 'JV', 'U1', ?, 0, 0)"),
                 {QDate(2024, 3, 3)});
    auto* f = open<frm_Gl_Trans_P>();
    EXPECT_EQ(f->LoadedKeyValues(), (QVariantList{QStringLiteral("JV"), QStringLiteral("A2")}));
    Matrixpad* g = f->grd_Post2gl->grd_Post2gl;
    EXPECT_EQ(g->TextMatrix(1, G::colDebit), QStringLiteral("-1.50"));  // the sign shows
    EXPECT_EQ(g->TextMatrix(2, G::colCredit), QStringLiteral("2.1234"));
    EXPECT_EQ(f->grd_Post2gl->totalDebit(), D("-1.5"));
    EXPECT_EQ(f->grd_Post2gl->totalCredit(), D("2.1234"));
    EXPECT_EQ(f->Grd_ChqIn->lines().size(), 1);
    EXPECT_EQ(f->grd_VatSal->lines().size(), 1);
    EXPECT_EQ(f->Grd_TfIn->total(J::tfAmount), D("8.5"));
    EXPECT_TRUE(f->chkPayFeeIN->isChecked());

    // Nothing takes typing; Ctrl+S and Ctrl+A do nothing; moves ask nothing.
    const QStringList before = everything();
    EXPECT_FALSE(f->IsChanged());
    EXPECT_FALSE(f->cmdSave->isEnabled());
    EXPECT_FALSE(f->cmdAddNew->isEnabled());
    EXPECT_FALSE(f->txtDocno->isEnabled());
    typeCell(g, 1, G::colAccno, QStringLiteral("2100"));
    EXPECT_EQ(g->TextMatrix(1, G::colAccno), QStringLiteral("1100"));
    EXPECT_FALSE(f->IsChanged());
    f->txtDescription->setFocus();
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(f->IsChanged());
    EXPECT_EQ(f->LoadedKeyValues().value(1), QStringLiteral("A2"));
    f->cmdFirst->click();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("A1"));
    f->cmdPrintForm->click();
    EXPECT_EQ(printed, QStringList{QStringLiteral("JV/A1")});
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(shown.empty()) << shownList();

    // The cancel of the voucher shown, after its question and reason.
    answers.push_back(MsgAnswer::Yes);
    reason = QStringLiteral("it's\nwrong");
    f->cmdDelete->click();
    EXPECT_EQ(reasonsAsked, 1);
    EXPECT_EQ(postgl(QStringLiteral("JV"), QStringLiteral("A1")), 0);
    EXPECT_EQ(postgl(QStringLiteral("JV"), QStringLiteral("A2")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, desccancel, emprec FROM tb_gl_cancel")),
              QStringList{QStringLiteral("A1|it's\nwrong|EMP9")});
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("A2"));  // the first voucher left
    EXPECT_EQ(shown.size(), 2u) << shownList();
    // The question names the voucher, its source document and where the voucher goes.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text, cancelPostedQuestion(QStringLiteral("JV"), QStringLiteral("A1"), QStringLiteral("GL"),
                                                  QStringLiteral("R1")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("R1")));
    EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8("รายวันที่ยังไม่ผ่านรายการ")));
    EXPECT_TRUE(shown[0].text.endsWith(QString::fromUtf8("คุณต้องการลบรายการนี้แน่ใจหรือไม่?")));

    // A number with a comma, its key run together the same as another book's.
    posted(QStringLiteral("JV1"), QStringLiteral("B"), {2024, 3, 4}, {{"1100", "1", "0"}, {"4100", "0", "1"}});
    posted(QStringLiteral("JV"), QStringLiteral("1,B"), {2024, 3, 4}, {{"1100", "2", "0"}, {"4100", "0", "2"}});
    pickInSearch(1, QStringLiteral("1,B"));
    f->cmdFind->click();
    EXPECT_EQ(f->LoadedKeyValues(), (QVariantList{QStringLiteral("JV"), QStringLiteral("1,B")}));
    EXPECT_EQ(f->grd_Post2gl->totalDebit(), D("2"));

    // Without the delete right there is no cancel.
    setRights(QStringLiteral("MIE"));
    f = open<frm_Gl_Trans_P>();
    EXPECT_FALSE(f->cmdDelete->isEnabled());
    f->cmdFirst->click();
    f->cmdDelete_Click();
    f->setFocus();
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(reasonsAsked, 1);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_gl_cancel")).size(), 1);
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// The archive window: the last archived voucher first, every one of 200 lines with its sign
// and places, moves, the reason tab, the other tabs off, print; no command changes a row,
// and an empty archive shows the cleared view without a message.
TEST_P(PostedVouchersTest, TheArchiveWindowShowsArchivedVouchersAndWritesNothing) {
    posted(QStringLiteral("JV"), QStringLiteral("A1"), {2024, 3, 1},
           {{"1100", "1.2345", "0"}, {"9999", "-0.5", "0"}, {"4100", "0", "0.7345"}});
    QVector<Line> many;
    for (int i = 0; i < 199; ++i) many << Line{"1100", "1", "0"};
    many << Line{"4100", "0", "199"};
    posted(QStringLiteral("JV"), QStringLiteral("A2"), {2024, 3, 2}, many, true);
    ASSERT_EQ(cancel(QStringLiteral("JV"), QStringLiteral("A1"), QStringLiteral("first\nsecond")), RunOutcome::Done);
    {
        LedgerRun run(conn, QStringLiteral("gl_cancelpost"), 6);
        VoucherRanges r;
        r.docFrom = r.docTo = QStringLiteral("A2");
        ASSERT_EQ(run.run([&] { cancelPosting(run, r, QStringLiteral("batch")); }), RunOutcome::Done)
            << run.message().toStdString();
    }
    const QStringList before = everything();
    auto* f = open<frm_Gl_Trans_C>();
    Matrixpad* g = f->grd_Post2gl->grd_Post2gl;
    EXPECT_EQ(f->LoadedKeyValues(), (QVariantList{QStringLiteral("JV"), QStringLiteral("A2")}));
    EXPECT_EQ(g->TextMatrix(200, G::colCredit), QStringLiteral("199.00"));
    EXPECT_EQ(f->grd_Post2gl->totalDebit(), D("199"));
    EXPECT_EQ(f->Grd_TfIn->lines().size(), 0);  // the archive keeps the ledger lines only
    f->cmdNext->click();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("A2"));
    f->cmdFirst->click();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("A1"));
    EXPECT_EQ(g->TextMatrix(1, G::colDebit), QStringLiteral("1.2345"));
    EXPECT_EQ(g->TextMatrix(2, G::colDebit), QStringLiteral("-0.50"));
    EXPECT_EQ(g->TextMatrix(2, G::colAccname), QString());
    EXPECT_EQ(f->grd_Post2gl->totalDebit(), D("0.7345"));
    EXPECT_EQ(f->grd_Post2gl->totalCredit(), D("0.7345"));
    EXPECT_EQ(f->grd_Post2gl->txtSumCr->text(), QStringLiteral("0.7345"));
    EXPECT_EQ(f->txtDescCancel->toPlainText(), QStringLiteral("first\nsecond"));
    EXPECT_EQ(f->txtCancelDate->Date(), QDate::currentDate());
    for (int t = T::TabTfOut; t <= T::TabVatSal; ++t) EXPECT_FALSE(f->SSTab1->isTabEnabled(t));
    EXPECT_TRUE(f->SSTab1->isTabEnabled(frm_Gl_Trans_C::kReasonTab));
    f->SSTab1->setCurrentIndex(frm_Gl_Trans_C::kReasonTab);
    f->setFocus();
    press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(f->SSTab1->currentIndex(), frm_Gl_Trans_C::kReasonTab);
    press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(f->SSTab1->currentIndex(), int(T::TabLedger));
    f->cmdPrev->click();
    f->cmdLast->click();
    f->cmdRefresh->click();
    f->cmdPrintForm->click();
    EXPECT_EQ(printed, QStringList{QStringLiteral("C:JV/A1")});
    pickInSearch(1, QStringLiteral("A2"));
    f->cmdFind->click();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("A2"));
    press(Qt::Key_F12);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(shown.empty()) << shownList();

    conn.Execute(QStringLiteral("DELETE FROM tb_gl_cancelsub"));
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_cancel"));
    f = open<frm_Gl_Trans_C>();
    EXPECT_TRUE(f->txtDocno->text().isEmpty());
    EXPECT_EQ(f->grd_Post2gl->totalDebit(), Decimal());
    f->cmdRefresh->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// A move shows every box of the voucher reached, none of the one before: the empty reference,
// date, description and reason of one, the book's name and the lines of each.
TEST_P(PostedVouchersTest, EachArchivedVoucherShownReplacesEveryBoxOfTheOneBefore) {
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_cancel (apprecord, bookid, docno, docdate, docno_ref, docdate_ref, "
                                "description, total, recdate, desccancel) VALUES ('GL', 'PV', 'B1', ?, 'R1', ?, "
                                "'paid', 5, ?, 'why')"),
                 {QDate(2024, 3, 1), QDate(2024, 2, 1), QDate(2024, 3, 5)});
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_cancel (apprecord, bookid, docno, docdate, total) "
                                "VALUES ('GL', 'JV', 'B2', ?, 3)"),
                 {QDate(2024, 3, 2)});
    int row = 0;
    for (const auto& [book, docno, accno, dr, cr] : {std::tuple{"PV", "B1", "1100", "5", "0"},
                                                     {"PV", "B1", "2100", "0", "2"},
                                                     {"PV", "B1", "4100", "0", "3"},
                                                     {"JV", "B2", "4100", "3", "0"}})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_cancelsub (apprecord, bookid, docno, accno, depid, projectid, "
                                    "amountdr, amountcr, rowitem) VALUES ('GL', ?, ?, ?, '-', '-', ?, ?, ?)"),
                     {QLatin1String(book), QLatin1String(docno), QLatin1String(accno), QVariant::fromValue(D(dr)),
                      QVariant::fromValue(D(cr)), ++row});
    auto* f = open<frm_Gl_Trans_C>();
    auto* bookName = f->findChild<QLabel*>(QStringLiteral("lblBookName"));
    ASSERT_NE(bookName, nullptr);
    Matrixpad* g = f->grd_Post2gl->grd_Post2gl;
    const auto shows = [&](const char* docno, const char* ref, const char* description, const char* reason,
                           const char* name, int lines) {
        SCOPED_TRACE(docno);
        EXPECT_EQ(f->txtDocno->text(), QLatin1String(docno));
        EXPECT_EQ(f->txtdocno_ref->text(), QLatin1String(ref));
        EXPECT_EQ(f->txtDocdate_Ref->IsEmpty(), *ref == 0);
        EXPECT_EQ(f->txtDescription->text(), QLatin1String(description));
        EXPECT_EQ(f->txtDescCancel->toPlainText(), QLatin1String(reason));
        EXPECT_EQ(bookName->text(), u8(name));
        EXPECT_EQ(f->lines(0).size(), lines);
        EXPECT_TRUE(g->TextMatrix(lines + 1, G::colAccno).isEmpty());
    };
    shows("B1", "R1", "paid", "why", "รายวันจ่าย", 3);
    f->cmdPrev->click();
    shows("B2", "", "", "", "รายวันทั่วไป", 1);
    EXPECT_EQ(f->grd_Post2gl->totalCredit(), Decimal());
    f->cmdNext->click();
    shows("B1", "R1", "paid", "why", "รายวันจ่าย", 3);
    f->cmdNext->click();  // the last stays shown
    shows("B1", "R1", "paid", "why", "รายวันจ่าย", 3);
    EXPECT_EQ(f->grd_Post2gl->totalCredit(), D("5"));
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// Two workstations: a cancel that meets another workstation's unposting of the same voucher,
// still going or committed, waits for it and is refused with nothing written.
TEST_P(PostedVouchersTest, TheLaterCancelOfTwoWorkstationsIsRefused) {
    posted(QStringLiteral("JV"), QStringLiteral("A1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}});
    auto* f = open<frm_Gl_Trans_P>();
    ASSERT_EQ(f->LoadedKeyValues().value(1), QStringLiteral("A1"));
    std::atomic<bool> going{false}, clicked{false}, waited{false};
    std::thread other([&] {
        Connection second;
        if (second.Open(connectionText())) {
            Transaction tx(second);
            second.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 0 WHERE docno = 'A1'"));
            going = true;
            // The other cancel goes on until this one waits for it.
            waited = anotherWaitsFor(second, &clicked);
            tx.commit();
        }
        going = true;
    });
    while (!going) std::this_thread::yield();
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    clicked = true;
    other.join();
    EXPECT_TRUE(waited) << "the cancel did not wait for the other";
    ASSERT_FALSE(shownTexts().isEmpty());
    EXPECT_EQ(shownTexts().last(), noLongerPostedText(QStringLiteral("JV"), QStringLiteral("A1")));
    EXPECT_TRUE(rowsOf(QStringLiteral("SELECT docno FROM tb_gl_cancel")).isEmpty());
    EXPECT_EQ(postgl(QStringLiteral("JV"), QStringLiteral("A1")), 0);
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// The real reason dialog: closed by Cancel, Esc or its close box it cancels nothing; OK
// cancels with the reason. A book code holding a comma is not reached by the find (the form
// stays, saying nothing) but is by the moves, and is cancelled by its own key.
TEST_P(PostedVouchersTest, TheReasonDialogClosedWithoutOkCancelsNothing) {
    posted(QStringLiteral("J,V"), QStringLiteral("C1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}});
    posted(QStringLiteral("JV"), QStringLiteral("Z9"), {2024, 3, 2}, {{"1100", "1", "0"}, {"4100", "0", "1"}});
    auto* f = open<frm_Gl_Trans_P>();
    // The find of a book code holding a comma leaves the voucher shown, without a message.
    ASSERT_EQ(f->LoadedKeyValues(), (QVariantList{QStringLiteral("JV"), QStringLiteral("Z9")}));
    pickInSearch(1, QStringLiteral("C1"));
    f->cmdFind->click();
    EXPECT_EQ(f->LoadedKeyValues(), (QVariantList{QStringLiteral("JV"), QStringLiteral("Z9")}));
    EXPECT_TRUE(shown.empty()) << shownList();
    f->cmdFirst->click();
    ASSERT_EQ(f->LoadedKeyValues(), (QVariantList{QStringLiteral("J,V"), QStringLiteral("C1")}));
    EXPECT_EQ(f->grd_Post2gl->totalDebit(), D("5"));

    enum class Close { Cancel, Escape, CloseBox, Ok };
    QString titleSeen;
    const auto closeBy = [&](Close how) {
        f->askReason = [&, how](QWidget* owner) {
            const WindowAnswer<frm_Gl_DescCancel> reason([&, how](frm_Gl_DescCancel& d) {
                titleSeen = d.windowTitle();
                d.txtDescription->setPlainText(QStringLiteral(" typed "));
                switch (how) {
                    case Close::Cancel:
                        d.cmdCancel->click();
                        break;
                    case Close::Escape: {
                        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QApplication::sendEvent(&d, &esc);
                        break;
                    }
                    case Close::CloseBox:
                        d.close();
                        break;
                    case Close::Ok:
                        d.cmdOk->click();
                        break;
                }
            });
            return frm_Gl_DescCancel::askModally(owner);
        };
    };
    for (Close how : {Close::Cancel, Close::Escape, Close::CloseBox}) {
        SCOPED_TRACE(int(how));
        titleSeen.clear();
        closeBy(how);
        answers.push_back(MsgAnswer::Yes);
        f->cmdDelete->click();
        EXPECT_EQ(titleSeen, u8("สาเหตุยกเลิก"));
        EXPECT_EQ(postgl(QStringLiteral("J,V"), QStringLiteral("C1")), 1);
        EXPECT_TRUE(rowsOf(QStringLiteral("SELECT docno FROM tb_gl_cancel")).isEmpty());
        EXPECT_EQ(f->LoadedKeyValues().value(0), QStringLiteral("J,V"));
    }
    closeBy(Close::Ok);
    answers.push_back(MsgAnswer::Yes);
    f->cmdDelete->click();
    EXPECT_EQ(postgl(QStringLiteral("J,V"), QStringLiteral("C1")), 0);
    EXPECT_EQ(postgl(QStringLiteral("JV"), QStringLiteral("Z9")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT bookid, docno, desccancel FROM tb_gl_cancel")),
              QStringList{QStringLiteral("J,V|C1|typed")});
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// The reason box: Enter is OK with the trimmed text, Ctrl+Enter breaks the line, 500
// characters at most; Cancel gives an empty reason.
TEST_P(PostedVouchersTest, TheReasonDialogTakesFiveHundredCharactersAndEnterIsOk) {
    frm_Gl_DescCancel d;
    d.show();
    d.txtDescription->setFocus();
    d.txtDescription->setPlainText(QStringLiteral(" it's"));
    d.txtDescription->moveCursor(QTextCursor::End);
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
    QApplication::sendEvent(d.txtDescription, &ctrlEnter);
    d.txtDescription->insertPlainText(QStringLiteral("second "));
    EXPECT_TRUE(d.isVisible());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(d.txtDescription, &enter);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.reason(), QStringLiteral("it's\nsecond"));
    d.txtDescription->setPlainText(QString(600, QChar(u'x')));
    EXPECT_EQ(d.txtDescription->toPlainText().size(), frm_Gl_DescCancel::kReasonLength);
    d.show();
    d.cmdCancel->click();
    EXPECT_EQ(d.reason(), QString());
}

// A cancel of the voucher shown while another workstation holds its row waits no longer than
// the connection's limit and is told as busy, nothing changed; once the wait has lasted its
// moment the toolbar is off, the hourglass up and the window painted again where the
// answered question stood.
TEST_P(PostedVouchersTest, ACancelBehindAnotherWorkstationShowsTheWait) {
    posted(QStringLiteral("JV"), QStringLiteral("A1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}});
    auto* f = open<frm_Gl_Trans_P>();
    ASSERT_EQ(f->LoadedKeyValues().value(1), QStringLiteral("A1"));
    QApplication::processEvents();
    conn.BeginTrans();
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET description = 'other' WHERE docno = 'A1'"));
    gobjConnection().setLockTimeout(2500);
    const qint64 pid = isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    answers = {MsgAnswer::Yes};
    ShownWhileWaiting meanwhile(f->window(), f->cmdDelete, connectionText(), pid, gobjConnection().lockWaitMomentMs());
    ASSERT_TRUE(meanwhile.middle() && !meanwhile.middle()->inherits("RecordToolbar"));
    f->cmdDelete->click();
    meanwhile.done();
    conn.RollbackTrans();
    gobjConnection().setLockTimeout(0);
    EXPECT_EQ(shownTexts().value(1), DbLockTimeout::runText()) << shownList();
    EXPECT_TRUE(meanwhile.hourglass);
    EXPECT_TRUE(meanwhile.buttonOff);
    EXPECT_TRUE(meanwhile.painted);
    EXPECT_TRUE(f->cmdDelete->isEnabled());
    EXPECT_EQ(postgl(QStringLiteral("JV"), QStringLiteral("A1")), 1);
    EXPECT_TRUE(rowsOf(QStringLiteral("SELECT docno FROM tb_gl_cancel")).isEmpty());
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// A cancel's writes, over an earlier archive copy, go in two statements on the server:
// the earlier copy's rows, then the copies and the unpost.
TEST_P(PostedVouchersTest, ACancelsWritesAreFewStatementsOnTheServer) {
    posted(QStringLiteral("JV"), QStringLiteral("A1"), {2024, 3, 1}, {{"1100", "5", "0"}, {"4100", "0", "5"}});
    ASSERT_EQ(cancel(QStringLiteral("JV"), QStringLiteral("A1"), QStringLiteral("first")), RunOutcome::Done);
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1, description = 'again'"));
    QStringList sent;
    conn.traceStatements(&sent);
    ASSERT_EQ(cancel(QStringLiteral("JV"), QStringLiteral("A1"), QStringLiteral("second")), RunOutcome::Done);
    conn.traceStatements(nullptr);
    const QStringList writes =
        sent.filter(QRegularExpression(QStringLiteral("^(prepare: )?(WITH|INSERT|UPDATE|DELETE)")));
    EXPECT_EQ(writes.size(), isPg() ? 2 : 5) << sent.join(u'\n').toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT description, desccancel FROM tb_gl_cancel")),
              QStringList{QStringLiteral("again|second")});
    EXPECT_EQ(linesOf(QStringLiteral("tb_gl_cancelsub"), QStringLiteral("JV"), QStringLiteral("A1")),
              linesOf(QStringLiteral("tb_gl_transsub"), QStringLiteral("JV"), QStringLiteral("A1")));
    EXPECT_EQ(postgl(QStringLiteral("JV"), QStringLiteral("A1")), 0);
}

INSTANTIATE_DB_TEST(PostedVouchersTest);
