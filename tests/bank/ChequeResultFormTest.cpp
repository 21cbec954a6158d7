// The clearing and return of cheques through their real windows on both engines, one
// table of the four kinds: the cheques in hand listed, a fee typed, the voucher proposed,
// saved with the cheques' states, shown, changed, copied (refused: its cheques are held),
// found, printed and deleted; a typed number fills its line in the kind's direction, the
// user choosing among cheques of one number; a failed save keeps the typed document.
#include "bank/ChequeResultForm.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "documents/PostedState.h"
#include "formprint/frmFormPrint.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "opendebts/OpenDebts.h"
#include "pages/LedgerTab.h"
#include "support/MasterFormFixture.h"
#include "support/OpenPeriods.h"
#include "widgets/DateBox.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// The parse result is dereferenced without a check, so the text must be a well formed number; the
// callers pass fixed literals.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }
using K = ChequeResultDocKind;

// Gives each test the master data, the voucher patterns' accounts and four cheques in hand, 101
// and 102 received, 201 and 202 issued. The helpers type into the window's grid and turn lines,
// vouchers and cheque states into short strings, so a case can list what it expects as text.
class ChequeResultFormTest : public MasterFormTest {
protected:
    ChequeResultFormTest() : MasterFormTest(rightsKeys(), true) {}

    // Static because the constructor calls it to build the base class's argument, before any part
    // of the object exists.
    static QStringList rightsKeys() {
        QStringList keys;
        for (K k : chequeResultKinds()) keys << chequeResultKind(k).rightsKey;
        return keys;
    }

    void SetUp() override {
        MasterFormTest::SetUp();
        // A fatal failure or a skip in the base's SetUp returns only from that function, so it has
        // to be asked about here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        // Fixes the default date, a fortnight after the cheques' own date of 1 March 2024.
        gd_defaultdate = QDate(2024, 3, 15);
        m_savedAppPath = gs_apppath;
        // The application path is moved to the temporary folder, where the voucher form is copied
        // under FormPrint; the JV book below names that same file.
        gs_apppath = tempPath();
        QDir().mkpath(tempPath() + QStringLiteral("/FormPrint"));
        QFile::copy(QStringLiteral(SUMVERA_SOURCE_DIR "/demo/FormPrint/VOUCHER.VOU"),
                    tempPath() + QStringLiteral("/FormPrint/VOUCHER.VOU"));
        openPeriods(conn);
        for (const char* a : {"1110", "1131", "1132", "1140", "2111", "2112", "2140", "5300"})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES (?, ?, 0)"),
                         {QLatin1String(a), QStringLiteral("acc") + QLatin1String(a)});
        exec("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'bangkok')");
        exec("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('BR1', 'silom')");
        exec(
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES ('B1', 'CUR', 'bookone', '1110')");
        // Each person has an account of their own, so a return's voucher shows whose debt moved.
        // C1 is on 1132 and C2 on 1131, so the expected voucher has C2's 2500 before C1's 5000, in
        // account order and not in cheque order.
        exec("INSERT INTO tb_ar_person (id, name, acc_no) VALUES ('C1', 'customer one', '1132')");
        exec("INSERT INTO tb_ar_person (id, name, acc_no) VALUES ('C2', 'customer two', '1131')");
        exec("INSERT INTO tb_ap_person (id, name, acc_no) VALUES ('S1', 'supplier one', '2111')");
        exec("INSERT INTO tb_ap_person (id, name, acc_no) VALUES ('S2', 'supplier two', '2112')");
        exec("INSERT INTO tb_gl_book (bookid, bookname, formname) VALUES ('JV', 'general', 'VOUCHER.VOU')");
        exec("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00000', 'head')");
        // This and the loop below are updates, so the $CQ patterns and their rows must already be
        // in the database; a missing row would go unnoticed here and show up as a wrong voucher in
        // the tests.
        exec("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00000' WHERE patternid LIKE '$CQ%'");
        // Accounts set by pattern and row: rows 2 and 3 of $CQ03 get 5300 and 1140, the second and
        // third lines of the voucher expected for received cheques cleared. Account 1110 is not
        // here; the setup gives it only to bank book B1, and the persons' accounts only to the
        // persons.
        const struct {
            const char* id;
            int row;
            const char* accno;
        } accounts[] = {{"$CQ03", 2, "5300"}, {"$CQ03", 3, "1140"}, {"$CQ04", 2, "5300"}, {"$CQ04", 4, "1140"},
                        {"$CQ05", 1, "2140"}, {"$CQ06", 1, "2140"}, {"$CQ06", 2, "5300"}};
        for (const auto& a : accounts)
            conn.Execute(QStringLiteral("UPDATE tb_gl_pattern_voucher_sub SET accno = ? WHERE patternid = ? "
                                        "AND rowitem = ?"),
                         {QLatin1String(a.accno), QLatin1String(a.id), a.row});
        // The received cheques come to 7500 and the issued ones to 3500, the sums behind every net
        // and voucher expected below.
        cheque("101", "BBL", "I", "5000", "C1");
        cheque("102", "KTB", "I", "2500", "C2");
        cheque("201", "BBL", "O", "3000", "S1");
        cheque("202", "SCB", "O", "500", "S2");
    }
    void TearDown() override {
        gs_apppath = m_savedAppPath;
        MasterFormTest::TearDown();
    }

    void exec(const char* sql) { conn.Execute(QString::fromUtf8(sql)); }
    qint64 count(const char* sql) { return toInteger(conn.Scalar(QString::fromUtf8(sql))); }
    // Puts one cheque in hand, state W. Its document number joins the cheque number and the bank,
    // so two cheques of one number stay apart: 104 of KTB is D104KTB and 104 of SCB is D104SCB.
    void cheque(const char* chqno, const char* bankid, const char* inout, const char* amount, const char* person) {
        const QDate d(2024, 3, 1);
        // The two directions fill different columns: an issued cheque carries bank book B1 and a
        // null deposit flag, a received one has no bank book and the flag N.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, docdate, "
                           "personid, acc_id, bankid, bankbranchid, chqno, chqdate, chqstatus, amount, inout, "
                           "depositchq, status) VALUES ('CHQ', '', ?, '', 1, ?, ?, ?, ?, 'BR1', ?, ?, 'W', ?, ?, ?, "
                           "'N')"),
            {QStringLiteral("D") + QLatin1String(chqno) + QLatin1String(bankid), d, QLatin1String(person),
             *inout == 'O' ? QVariant(QStringLiteral("B1")) : QVariant(), QLatin1String(bankid), QLatin1String(chqno),
             d, QVariant::fromValue(dec(amount)), QLatin1String(inout),
             *inout == 'I' ? QVariant(QStringLiteral("N")) : QVariant()});
    }
    // Reads the cheques of both directions, so a comparison also proves that the other direction
    // was left alone. The order is by number only; a test with two cheques of one number needs a
    // query that sorts by bank too.
    QStringList states() {
        return rowsOf(QStringLiteral("SELECT chqno || ' ' || chqstatus FROM tb_chq_chequetrans ORDER BY chqno"));
    }
    // The focused widget is looked up again for each key, because the first key may open an editor
    // that takes the focus. Some widget must have the focus before the call.
    static void gridKey(int key, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &e);
        QApplication::processEvents();
    }
    static void typeCell(Matrixpad* g, int row, int col, const QString& text) {
        g->table()->setFocus();
        g->GotoCell(row, col);
        // A digit's character code is also its Qt key code, '1' being Qt::Key_1; other characters
        // go with key 0 and are carried by their text alone.
        for (const QChar ch : text) gridKey(ch.isDigit() ? int(ch.unicode()) : 0, QString(ch));
        // Return ends the entry, so the cell's value is taken before the caller looks at the line.
        gridKey(Qt::Key_Return, QStringLiteral("\r"));
    }
    // Lines without a cheque number are left out, so a blank document gives an empty list. A
    // number that found no cheque still shows, as "201/ 0.00".
    static QStringList shownLines(ChequeResultForm* f) {
        QStringList out;
        for (const ChequeResultLine& l : resultline::from(f->Matrixpad1->lines()))
            if (!l.chqno.isEmpty())
                out << l.chqno + QLatin1Char('/') + l.bankid + QLatin1Char(' ') + l.amount.toString(2);
        return out;
    }
    // Each line reads account, debit, credit, as in "1110 7490.00 0.00". A document with no staged
    // voucher gives an empty list.
    QStringList staged(const ChequeResultDocument& d) {
        QStringList out;
        if (const std::optional<postings::StagedVoucher> v = stagedVoucherOf(conn, d.postingSource()))
            for (const postings::VoucherLine& l : v->lines)
                out << QStringLiteral("%1 %2 %3").arg(l.accno, l.debit.toString(2), l.credit.toString(2));
        return out;
    }
    ChequeResultForm* open(K kind) {
        return openForm<ChequeResultForm>([kind] { return new ChequeResultForm(kind); });
    }
    // Clicks the print button; the preview that opens is written to `pdf` and closed.
    bool clickPrint(ChequeResultForm* f, const QString& pdf) {
        // The preview is modal, so click() does not return until it closes; the timer does its
        // work inside the preview's own event loop. When no preview opens, click() returns by
        // itself and the result is false.
        bool previewed = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* w = qobject_cast<formprint::frmFormPrint*>(QApplication::activeModalWidget());
            // Until the preview is the active modal window a tick does nothing, and the next one
            // looks again 20 ms later.
            if (!w) return;
            previewed = true;
            EXPECT_TRUE(w->printToPdfFile(pdf));
            w->reject();
        });
        // Must start before the click, as nothing after the click runs while the preview is open.
        timer.start();
        f->cmdPrintForm->click();
        timer.stop();
        return previewed;
    }

    QString m_savedAppPath;
};

// The four kinds run one after another on the same database, so each pass has to delete what it
// saved and put its cheques back in hand, or the next kind would list too few.
TEST_P(ChequeResultFormTest, EveryKindListsSavesShowsChangesCopiesFindsPrintsAndDeletes) {
    const struct {
        K kind;
        QStringList listed;
        // The fee lowers the net of a clearing, 7500 - 10 = 7490, and raises that of a received
        // return, 7500 + 10 = 7510. For an issued return it is 3500 - 10 = 3490; issued cheques
        // cleared take no fee and stay at 3500.
        const char* net;  // after a fee of 10 on the first line where the kind has one
        // P marks a cleared cheque and R a returned one; the other direction stays at W
        // throughout.
        QStringList held;
        // Debits and credits balance, but their sum need not be the net: the issued return has
        // 3500 + 10 = 3510 on each side while its net is 3490.
        QStringList voucher;
    } cases[] = {
        {K::ReceivedCleared,
         {"101/BBL 5000.00", "102/KTB 2500.00"},
         "7490",
         {"101 P", "102 P", "201 W", "202 W"},
         {"1110 7490.00 0.00", "5300 10.00 0.00", "1140 0.00 7500.00"}},
        {K::IssuedCleared,
         {"201/BBL 3000.00", "202/SCB 500.00"},
         "3500",
         {"101 W", "102 W", "201 P", "202 P"},
         {"2140 3500.00 0.00", "1110 0.00 3500.00"}},
        {K::ReceivedReturned,
         {"101/BBL 5000.00", "102/KTB 2500.00"},
         "7510",
         {"101 R", "102 R", "201 W", "202 W"},
         {"1131 2500.00 0.00", "1132 5000.00 0.00", "5300 10.00 0.00", "1110 0.00 10.00", "1140 0.00 7500.00"}},
        {K::IssuedReturned,
         {"201/BBL 3000.00", "202/SCB 500.00"},
         "3490",
         {"101 W", "102 W", "201 R", "202 R"},
         {"2140 3500.00 0.00", "5300 10.00 0.00", "1110 0.00 10.00", "2111 0.00 3000.00", "2112 0.00 500.00"}},
    };
    const QStringList inHand{"101 W", "102 W", "201 W", "202 W"};
    for (const auto& c : cases) {
        const ChequeResultKindRow& k = chequeResultKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        ChequeResultForm* f = open(c.kind);
        EXPECT_EQ(f->Label1->text(), k.title);
        // The totals' captions: the kind's cheques, the fee, the net.
        QStringList captions;
        for (const QLabel* l : f->Matrixpad1->findChildren<QLabel*>()) captions << l->text();
        for (const QString& caption : {k.amountCaption, u8("ค่าธรรมเนียม"), u8("ยอดสุทธิ")})
            EXPECT_TRUE(captions.contains(caption)) << caption.toStdString();
        // Pins the caption to fixed text. The check above takes the expected caption from the
        // kind's own row, so it alone would pass with a wrong word in that row.
        EXPECT_EQ(k.amountCaption,
                  c.kind == K::ReceivedCleared || c.kind == K::ReceivedReturned ? u8("เช็ครับ") : u8("เช็คจ่าย"));
        EXPECT_FALSE(f->txtDocno->isEnabled()) << "the series numbers the document";
        // Read before the save, since a save leaves a blank document with another number on the
        // form.
        const QString number = f->txtDocno->text();
        ASSERT_FALSE(number.isEmpty());

        // The list needs the bank book, then shows the kind's cheques in hand.
        shown.clear();
        f->cmdShow->click();
        EXPECT_EQ(shownTexts(), QStringList{u8("โปรดระบุ เลขที่สมุดเงินฝาก..")});
        type(f->txtacc_id->box(), QStringLiteral("B1"));
        EXPECT_EQ(f->txtacc_id->label()->text(), QStringLiteral("bookone"));
        f->cmdShow->click();
        EXPECT_EQ(shownLines(f), c.listed);
        // The grid's columns are one higher than the resultline field numbers, hence the + 1; rows
        // count from 1 as well.
        if (k.feeTyped) typeCell(f->Matrixpad1->grid, 1, resultline::Fee + 1, QStringLiteral("10"));
        EXPECT_EQ(f->txtNetAmount->Value(), dec(c.net));
        f->Matrixpad1->grid->GotoCell(1, 1);
        EXPECT_EQ(f->txtPersonName->text(),
                  k.side == Side::Sales ? QStringLiteral("customer one") : QStringLiteral("supplier one"));

        // The voucher page proposes the pattern's voucher from the lines.
        f->SSTab1->setCurrentIndex(1);
        // Only the number of proposed lines is compared here; their accounts and amounts are
        // checked on the staged voucher after the save.
        EXPECT_EQ(f->ledgerTab->grid->lines().size(), c.voucher.size());
        EXPECT_EQ(f->ledgerTab->entry().book, QStringLiteral("JV"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(states(), c.held);
        std::optional<ChequeResultDocument> saved = ChequeResultStore(conn).load(c.kind, number);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->total(), dec(c.net));
        EXPECT_EQ(staged(*saved), c.voucher);
        EXPECT_NE(f->txtDocno->text(), number) << "a blank document with the next number";
        EXPECT_TRUE(shownLines(f).isEmpty());

        // Shown again; a line taken off and saved: that cheque is back in hand.
        f->cmdLast_Click();
        EXPECT_EQ(f->txtDocno->text(), number);
        EXPECT_EQ(shownLines(f), c.listed);
        EXPECT_EQ(f->txtNetAmount->Value(), dec(c.net));
        EXPECT_FALSE(f->IsChanged());
        f->Matrixpad1->grid->GotoCell(2, 1);
        f->Matrixpad1->cmdDelRow->click();
        EXPECT_TRUE(f->IsChanged());
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_EQ(ChequeResultStore(conn).load(c.kind, number)->lines.size(), 1);
        // Of four cheques one is still held, which leaves three at W: the cheque taken off the
        // document and the two of the other direction.
        EXPECT_EQ(states().filter(QStringLiteral(" W")).size(), 3);

        // Copied, the copy holds the same cheque: refused on its line, kept on the form.
        f->cmdLast_Click();
        f->txtDescription->setFocus();
        // F12 switches copy mode on, and the second press further down switches it off again.
        press(Qt::Key_F12);
        EXPECT_TRUE(f->lb_IsCopyMode);
        shown.clear();
        EXPECT_FALSE(f->cmdSave_Click());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.contains(u8("อยู่ในเอกสารเลขที่ ") + number)) << shownList();
        // One line only, because the second was deleted and saved before the copy was made.
        EXPECT_EQ(shownLines(f), c.listed.mid(0, 1));
        EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_chequeresult"), 1);

        // Found by its number, printed from the saved document, deleted.
        f->txtDescription->setFocus();
        press(Qt::Key_F12);
        EXPECT_FALSE(f->lb_IsCopyMode);
        // The answer is queued only when there is a change to ask about; otherwise it would be
        // left over for a later question.
        if (f->IsChanged()) answers.push_back(MsgAnswer::No);
        f->cmdAddNew_Click();
        EXPECT_TRUE(shownLines(f).isEmpty());
        pickInSearch(0, number);
        f->cmdFind->click();
        EXPECT_EQ(f->txtDocno->text(), number);
        EXPECT_EQ(shownLines(f), c.listed.mid(0, 1));
        // Found again with a change typed and "No" to saving it: read again, the change gone.
        const QString stored = f->txtDescription->text();
        type(f->txtDescription, QStringLiteral("typed"));
        ASSERT_TRUE(f->IsChanged());
        answers.push_back(MsgAnswer::No);
        f->cmdFind->click();
        EXPECT_EQ(f->txtDescription->text(), stored);
        EXPECT_FALSE(f->IsChanged());
        const QString pdf = tempPath() + QStringLiteral("/v.pdf");
        // Every pass writes the same file name, so a file left by the kind before would make the
        // check below pass without a print.
        QFile::remove(pdf);
        ASSERT_TRUE(clickPrint(f, pdf)) << shownList() << noErrors();
        EXPECT_TRUE(QFile::exists(pdf));
        answers.push_back(MsgAnswer::Yes);
        f->cmdDelete_Click();
        EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_chequeresult"), 0) << shownList() << noErrors();
        EXPECT_EQ(count("SELECT COUNT(*) FROM tb_gl_trans2plm"), 0);
        // The delete has released the remaining cheque too, so the next kind starts from the same
        // four.
        EXPECT_EQ(states(), inHand);
        EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    }
}

// A return saved in its window raises each cheque's person's debt by what its voucher
// puts on the person's account, in the open debts every debt report and the receipt or
// payment window read; deleted, the debts go with it.
TEST_P(ChequeResultFormTest, AReturnRaisesTheDebtItsVoucherPostsOnThePerson) {
    const struct {
        K kind;
        Side side;
        QStringList debts;  // "person bank/number open", as the voucher's person lines
    } cases[] = {
        {K::ReceivedReturned, Side::Sales, {"C1 BBL/101 5000.00", "C2 KTB/102 2500.00"}},
        {K::IssuedReturned, Side::Purchase, {"S1 BBL/201 3000.00", "S2 SCB/202 500.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(chequeResultKind(c.kind).windowName.toStdString());
        ChequeResultForm* f = open(c.kind);
        const QString number = f->txtDocno->text();
        type(f->txtacc_id->box(), QStringLiteral("B1"));
        f->cmdShow->click();
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        const std::optional<ChequeResultDocument> saved = ChequeResultStore(conn).load(c.kind, number);
        ASSERT_TRUE(saved);
        // From here on the name hides the fixture's open(), already called for this pass. The same
        // object is asked again after the delete, so it has to read the debts afresh.
        OpenDebts open(conn, c.side);
        QStringList raised;
        // All four persons are asked on the case's side, so a debt raised on the wrong person
        // would appear as an extra entry.
        for (const char* person : {"C1", "C2", "S1", "S2"})
            for (const OpenDebt& d : open.list({QLatin1String(person), {}, {}, {}})) {
                EXPECT_EQ(d.key.debtClass, DebtClass::ReturnedCheque);
                EXPECT_EQ(d.docdate, saved->docdate);
                raised << QStringLiteral("%1 %2/%3 %4").arg(d.personid, d.key.kind, d.key.docno, d.open.toString(2));
            }
        EXPECT_EQ(raised, c.debts);
        // The person lines of the staged voucher carry the same amounts.
        QStringList posted;
        for (const QString& l : staged(*saved)) {
            const QStringList p = l.split(QLatin1Char(' '));
            // The prefixes pick the persons' accounts, 1131, 1132, 2111 and 2112, and pass over
            // 1110, 1140, 2140 and 5300. A customer's debt is the debit, p[1], a supplier's the
            // credit, p[2].
            if (p[0].startsWith(QLatin1String("113")) || p[0].startsWith(QLatin1String("211")))
                posted << (c.side == Side::Sales ? p[1] : p[2]);
        }
        QStringList amounts;
        for (const QString& d : raised) amounts << d.section(QLatin1Char(' '), 2);
        // The debts come by person and the voucher lines by account, so both are sorted before
        // they are compared. They sort as text, "3000.00" before "500.00", which does no harm as
        // both lists use the same order.
        std::sort(amounts.begin(), amounts.end());
        std::sort(posted.begin(), posted.end());
        EXPECT_EQ(posted, amounts);

        // The save left a blank document, so the saved one has to be shown again before it can be
        // deleted.
        f->cmdLast_Click();
        answers.push_back(MsgAnswer::Yes);
        f->cmdDelete_Click();
        EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_chequeresult"), 0) << shownList() << noErrors();
        for (const char* person : {"C1", "C2", "S1", "S2"})
            EXPECT_TRUE(open.list({QLatin1String(person), {}, {}, {}}).isEmpty());
    }
}

// A cheque number typed fills its line from the cheques in hand of the kind's direction;
// of two of one number the user chooses; an issued cheque's number fills nothing in a
// received kind and the save refuses that line.
TEST_P(ChequeResultFormTest, ATypedNumberFillsItsLineInTheKindsDirection) {
    // Two received cheques of one number at different banks, so typing 104 cannot settle on a
    // cheque without asking.
    cheque("104", "KTB", "I", "40", "C1");
    cheque("104", "SCB", "I", "60", "C2");
    ChequeResultForm* f = open(K::ReceivedReturned);
    QStringList offered;
    // Stands in for the user's choice. The answer counts from 0, so 1 takes the second cheque
    // offered, SCB's for 60.
    f->chooseCheque = [&](const QStringList& cheques) {
        offered = cheques;
        return 1;
    };
    type(f->txtacc_id->box(), QStringLiteral("B1"));
    typeCell(f->Matrixpad1->grid, 1, resultline::Chqno + 1, QStringLiteral("104"));
    typeCell(f->Matrixpad1->grid, 2, resultline::Chqno + 1, QStringLiteral("201"));
    // Still the pair offered for 104: cheque 201 is an issued one, and typing it did not replace
    // the list with another choice.
    EXPECT_EQ(offered.size(), 2);
    // F7 in a cheque number: the received cheques in hand to pick from.
    pickInSearch(3, QStringLiteral("102"));
    f->Matrixpad1->grid->table()->setFocus();
    f->Matrixpad1->grid->GotoCell(3, resultline::Chqno + 1);
    gridKey(Qt::Key_F7, QString());
    ASSERT_EQ(searchTitles.size(), 1);
    EXPECT_EQ(offered.size(), 2) << "the picked cheque is not asked again";
    EXPECT_EQ(shownLines(f), (QStringList{"104/SCB 60.00", "201/ 0.00", "102/KTB 2500.00"}));
    // F8 there: the register of received cheques (not open in this test).
    shown.clear();
    gridKey(Qt::Key_F8, QString());
    ASSERT_EQ(shown.size(), 1u);
    // The space ends the window's name, so a longer name that begins the same way would not match.
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("frm_Chq_Cheque_In "))) << shownList();
    // The cheque stores branch BR1; the line shows the branch's name.
    EXPECT_EQ(f->Matrixpad1->lines().value(0).text(resultline::Branch), QStringLiteral("silom"));
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u8("รายการเช็ครับ ลำดับที่ 2 ไม่พบเช็คเลขที่ 201 โปรดระบุใหม่ ")) << shownList();
    f->Matrixpad1->grid->GotoCell(2, 1);
    f->Matrixpad1->cmdDelRow->click();
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    // Sorted by bank as well, to tell the two cheques numbered 104 apart: the chosen SCB one is
    // returned and the KTB one stays in hand.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT chqno || '/' || bankid || ' ' || chqstatus FROM tb_chq_chequetrans "
                                    "WHERE inout = 'I' ORDER BY chqno, bankid")),
              (QStringList{"101/BBL W", "102/KTB R", "104/KTB W", "104/SCB R"}));
}

// A save that fails in its lines stores nothing, moves no cheque and keeps the typed
// document and its number.
TEST_P(ChequeResultFormTest, AFailedSaveKeepsTheTypedDocument) {
    ChequeResultForm* f = open(K::ReceivedCleared);
    const QString number = f->txtDocno->text();
    type(f->txtacc_id->box(), QStringLiteral("B1"));
    type(f->txtDescription, QStringLiteral("typed"));
    f->cmdShow->click();
    // The trigger stops the save at its first cheque line. PostgreSQL needs a function for the
    // trigger to call, while SQLite takes the failing statement in the trigger's body.
    if (isPg()) {
        exec(
            "CREATE OR REPLACE FUNCTION injected_failure() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'injected'; "
            "END $$ LANGUAGE plpgsql");
        exec(
            "CREATE TRIGGER injected BEFORE INSERT ON tb_chq_chequeresult_sub FOR EACH ROW EXECUTE FUNCTION "
            "injected_failure()");
    } else {
        // In SQLite, RAISE(ABORT) undoes only the statement that failed and leaves the transaction
        // open, so whatever the save wrote earlier goes away only if the save itself rolls back.
        exec(
            "CREATE TRIGGER injected BEFORE INSERT ON tb_chq_chequeresult_sub BEGIN SELECT RAISE(ABORT, 'injected'); "
            "END");
    }
    EXPECT_FALSE(f->cmdSave_Click());
    // Removed before the checks so that the second save can go through; PostgreSQL wants the table
    // named in the drop, SQLite does not.
    exec(isPg() ? "DROP TRIGGER injected ON tb_chq_chequeresult_sub" : "DROP TRIGGER injected");
    EXPECT_FALSE(errorTexts.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_chequeresult"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_chequetrans WHERE chqstatus <> 'W'"), 0);
    EXPECT_EQ(f->txtDocno->text(), number);
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("typed"));
    EXPECT_EQ(shownLines(f).size(), 2);
    // Still a new document, so the next save inserts it instead of changing a stored one.
    EXPECT_TRUE(f->IsAddNew());
    // The injected error was expected; it is cleared so that the list holds only what the second
    // save reports.
    errorTexts.clear();
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    // Both lines are stored, so the document kept on the form was complete.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_chq_chequeresult_sub"), 2);
}

// A document saved without its voucher prints nothing and says so.
TEST_P(ChequeResultFormTest, APrintWithoutAVoucherSaysSo) {
    ChequeResultForm* f = open(K::IssuedCleared);
    type(f->txtacc_id->box(), QStringLiteral("B1"));
    f->cmdShow->click();
    // Must be cleared before the save, which would otherwise stage a voucher with the document.
    f->chkPostGL->setChecked(false);
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tb_gl_trans2plm"), 0);
    f->cmdLast_Click();
    shown.clear();
    // False means that no preview opened; the message checked next came in its place.
    EXPECT_FALSE(clickPrint(f, tempPath() + QStringLiteral("/none.pdf")));
    EXPECT_EQ(shownTexts(), QStringList{u8("เอกสารนี้ไม่มีการบันทึกบัญชี ..")});
}

// TEST_P only defines the tests; this instantiation gives them the engines to run on.
INSTANTIATE_DB_TEST(ChequeResultFormTest);

}  // namespace
