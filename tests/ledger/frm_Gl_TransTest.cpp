// Journal vouchers through the real form: the save's refusals (unbalanced, a line without a
// detail account), numbers from the book for two workstations, the tabs kept through the
// posting writers in both directions, a failing writer that leaves nothing of the voucher,
// posted vouchers left alone, the delete of one voucher with its rows, and printing the
// saved voucher.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/UserSettings.h"
#include "forms/AccountAmountGrid.h"
#include "forms/AccountGridLines.h"
#include "forms/LineGrid.h"
#include "ledger/PatternFormFixture.h"
#include "ledger/frm_Gl_Trans.h"
#include "numbering/DocumentNumbering.h"
#include "popups/frm_Sys_IsChqRef.h"
#include "postings/JournalLock.h"
#include "support/KeptBankMonths.h"
#include "support/KeptLedgerMonths.h"
#include "support/LockWaits.h"
#include "support/ModalAnswers.h"
#include "support/OpenPeriods.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"
#include "widgets/mFormUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
using T = frm_Gl_Trans;
using G = AccountAmountGrid;
}  // namespace

class JournalVoucherTest : public PatternFormTest {
protected:
    JournalVoucherTest() : PatternFormTest(QStringLiteral("A05_S1")) {}

    void SetUp() override {
        PatternFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        gd_defaultdate = QDate(2024, 3, 15);
        conn.Execute(
            QStringLiteral("UPDATE tb_gl_book SET runyn = 1, prefix = 'JV', docno = '0001' WHERE bookid = 'JV'"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES ('1000', ?, 1, 1)"),
            {u8("สินทรัพย์")});  // a control account
        openPeriods(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (BankID, BankName) VALUES ('BBL', ?)"), {u8("กรุงเทพ")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('SL', ?)"),
                     {u8("สีลม")});
        for (const char* book : {"SA1", "SA2"})
            conn.Execute(
                QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                               "VALUES (?, ?, 'S', 'BBL', 'SL')"),
                {QLatin1String(book), u8("ออมทรัพย์ ") + QLatin1String(book)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S01', ?)"), {u8("ผู้ขาย")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C01', ?)"), {u8("ลูกค้า")});
        printed.clear();
    }

    // The form prints into `printed`.
    T* open() {
        auto* f = openForm<T>();
        f->printVoucher = [this](QWidget*, const QString& book, const QString& docno) {
            printed << book + "/" + docno;
        };
        return f;
    }

    // A voucher on the form: book JV, the date, and lines "accno|debit|credit".
    void enter(T* f, const QStringList& lines) {
        type(f->txtBookID, QStringLiteral("JV"));
        f->txtDescription->setText(QStringLiteral("voucher"));
        int r = 1;
        for (const QString& l : lines) {
            Matrixpad* g = f->grd_Post2gl->grd_Post2gl;
            if (!l.section('|', 0, 0).isEmpty()) typeCell(g, r, G::colAccno, l.section('|', 0, 0));
            if (!l.section('|', 1, 1).isEmpty()) typeCell(g, r, G::colDebit, l.section('|', 1, 1));
            if (!l.section('|', 2, 2).isEmpty()) typeCell(g, r, G::colCredit, l.section('|', 2, 2));
            ++r;
        }
    }

    // Types a line's cells of a tab (descriptor columns; empty text: left alone).
    static void typeLine(LineGrid* grid, int row, std::initializer_list<std::pair<int, const char*>> cells) {
        if (auto* tabs = qobject_cast<QTabWidget*>(grid->parentWidget()->parentWidget())) tabs->setCurrentWidget(grid);
        for (const auto& [column, text] : cells) typeCell(grid->grid, row, column + 1, u8(text));
    }

    QString counter() {
        return conn.Scalar(QStringLiteral("SELECT docno FROM tb_gl_book WHERE bookid = 'JV'")).toString();
    }

    // "book|docno|source|total|postgl" of every voucher.
    QStringList vouchers() {
        QStringList rows;
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT bookid, docno, apprecord, total, postgl FROM tb_gl_trans ORDER BY docno"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             decimalFromDb(q.value(3)).toString(2), q.value(4).toString());
        return rows;
    }

    // "docno|accno|dep|project|dr|cr|row" of every stored line.
    QStringList storedLines() {
        QStringList rows;
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT docno, accno, depid, projectid, amountdr, amountcr, rowitem, "
                                      "apprecord FROM tb_gl_transsub ORDER BY docno, rowitem"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                             decimalFromDb(q.value(4)).toString(2), decimalFromDb(q.value(5)).toString(2),
                             q.value(6).toString(), q.value(7).toString());
        return rows;
    }

    int count(const QString& table) {
        return int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong());
    }

    QStringList printed;
};

// Each refusal shows its message, writes nothing, leaves the typed voucher on the form and
// the book's counter where it was.
TEST_P(JournalVoucherTest, RefusedVouchersWriteNothing) {
    struct Case {
        const char* name;
        QStringList lines;
        const char* message;
    };
    const Case cases[] = {
        {"unbalanced", {"1100|1000|", "2100||999.99"}, "ยอดไม่สมดุลย์ โปรดตรวจสอบอีกครั้ง.."},
        {"unbalanced below a cent", {"1100|10.0001|", "2100||10"}, "ยอดไม่สมดุลย์ โปรดตรวจสอบอีกครั้ง.."},
        {"amount without account", {"1100|100|", "|5|", "2100||100"}, "รายการบัญชี ลำดับที่ 2 ไม่พบ รหัสผังบัญชี [] โปรดระบุใหม่ "},
        {"unknown account",
         {"1100|100|", "9999|5|", "2100||105"},
         "รายการบัญชี ลำดับที่ 2 ไม่พบ รหัสผังบัญชี [9999] โปรดระบุใหม่ "},
        {"control account", {"1000|100|", "2100||100"}, "รายการบัญชี ลำดับที่ 1 ไม่พบ รหัสผังบัญชี [1000] โปรดระบุใหม่ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* f = open();
        enter(f, c.lines);
        EXPECT_EQ(f->txtDocno->text(), QStringLiteral("JV0001"));
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8(c.message)});
        EXPECT_TRUE(vouchers().isEmpty());
        EXPECT_TRUE(storedLines().isEmpty());
        EXPECT_EQ(counter(), QStringLiteral("0001"));
        EXPECT_EQ(f->grd_Post2gl->lines().size(), c.lines.size());
        EXPECT_TRUE(f->IsAddNew());
        answers = {MsgAnswer::No};
    }
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// A voucher of the year a close is ending, or of a closed year, is refused and nothing
// is written; once the close is over, a voucher of the open year is saved.
TEST_P(JournalVoucherTest, AVoucherOfAYearBeingClosedOrClosedIsRefused) {
    Connection other;  // the workstation that closes the year
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    auto* f = open();
    {
        std::unique_ptr<UseMark> closing = other.runLock(kJournalLock, RunLockMode::Alone);
        ASSERT_TRUE(closing);
        enter(f, {"1100|100|", "2100||100"});
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{closeRunningText()});
        EXPECT_TRUE(vouchers().isEmpty());
        EXPECT_EQ(counter(), QStringLiteral("0001"));
    }
    shown.clear();
    f->cmdSave->click();
    EXPECT_EQ(vouchers(), QStringList{QStringLiteral("JV|JV0001|GL|100.00|0")})
        << shownTexts().join(u'\n').toStdString();
    // Saved: the voucher no longer holds the journal, so the close may start.
    EXPECT_TRUE(other.runLock(kJournalLock, RunLockMode::Alone));

    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accum_year (glyear, accno, depid, projectid, bdate, ndate) "
                                "VALUES (2024, '1100', '-', '-', ?, ?)"),
                 {QDate(2024, 1, 1), QDate(2024, 12, 31)});
    enter(f, {"1100|5|", "2100||5"});
    shown.clear();
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{closedYearText(QDate(2024, 12, 31))});
    EXPECT_EQ(vouchers().size(), 1);
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// A voucher of no amount is saved only when the user says so.
TEST_P(JournalVoucherTest, AVoucherOfNoAmountIsAsked) {
    auto* f = open();
    enter(f, {QStringLiteral("1100|0|"), QStringLiteral("2100||0")});
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        shown.clear();
        answers = {answer};
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8("ยอดเงินของเอกสารนี้เป็น 0 ต้องการบันทึกหรือไม่?")});
        EXPECT_EQ(vouchers().size(), answer == MsgAnswer::Yes ? 1 : 0);
    }
}

// Two workstations propose the same number; each save takes the book's counter in its
// transaction, so the second is stored under the next number and the counter moves twice.
TEST_P(JournalVoucherTest, TwoWorkstationsGetDistinctNumbers) {
    auto* f = open();
    enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("JV0001"));

    // The other workstation, on its own connection, stores a voucher of the book meanwhile.
    {
        Connection other;
        ASSERT_TRUE(other.Open(connectionText()));
        Transaction tx(other);
        ASSERT_EQ(other.Execute(
                      QStringLiteral("UPDATE tb_gl_book SET docno = '0002' WHERE bookid = 'JV' AND docno = '0001'")),
                  1);
        other.Execute(QStringLiteral(
            "INSERT INTO tb_gl_trans (apprecord, bookid, docno, postgl) VALUES ('GL', 'JV', 'JV0001', 0)"));
        tx.commit();
    }
    // A save writes no settings file.
    const int writesBefore = settingWrites();
    f->cmdSave->click();
    EXPECT_EQ(settingWrites(), writesBefore);
    // Told the number taken instead of the one shown.
    EXPECT_EQ(shownTexts(), QStringList{numberChangedMessage(QStringLiteral("JV0001"), QStringLiteral("JV0002"))});
    shown.clear();
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    EXPECT_EQ(vouchers(),
              (QStringList{QStringLiteral("JV|JV0001|GL|0.00|0"), QStringLiteral("JV|JV0002|GL|100.00|0")}));
    EXPECT_EQ(counter(), QStringLiteral("0003"));

    // A number typed over the proposal is kept; the counter still moves on.
    enter(f, {QStringLiteral("1100|7|"), QStringLiteral("2100||7")});
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("JV0003"));
    f->txtDocno->setText(QStringLiteral("X-1"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(counter(), QStringLiteral("0004"));
    EXPECT_EQ(storedLines(), (QStringList{QStringLiteral("JV0002|1100|-|-|100.00|0.00|1|GL"),
                                          QStringLiteral("JV0002|2100|-|-|0.00|100.00|2|GL"),
                                          QStringLiteral("X-1|1100|-|-|7.00|0.00|1|GL"),
                                          QStringLiteral("X-1|2100|-|-|0.00|7.00|2|GL")}));
    // Two windows both shown the proposal JV0004: each save takes its own number.
    auto second = std::make_unique<T>();
    second->show();
    QApplication::processEvents();
    enter(f, {QStringLiteral("1100|1|"), QStringLiteral("2100||1")});
    enter(second.get(), {QStringLiteral("1100|2|"), QStringLiteral("2100||2")});
    EXPECT_EQ(second->txtDocno->text(), QStringLiteral("JV0004"));
    second->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{numberChangedMessage(QStringLiteral("JV0004"), QStringLiteral("JV0005"))});
    shown.clear();
    EXPECT_EQ(vouchers().mid(2),
              (QStringList{QStringLiteral("JV|JV0004|GL|2.00|0"), QStringLiteral("JV|JV0005|GL|1.00|0"),
                           QStringLiteral("JV|X-1|GL|7.00|0")}));
    second.reset();

    // A number stored in another book is taken.
    enter(f, {QStringLiteral("1100|7|"), QStringLiteral("2100||7")});
    f->txtDocno->setText(QStringLiteral("X-1"));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("เลขที่เอกสาร X-1 ซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่..")});
    answers = {MsgAnswer::No};
}

// A voucher posted by another workstation after it was shown can be neither changed nor
// deleted here; posted vouchers are not reached by the moves; the print hands over the
// voucher as stored.
TEST_P(JournalVoucherTest, PostedVouchersStayAsTheyAre) {
    auto* f = open();
    enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
    f->cmdSave->click();
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, postgl) VALUES ('GL', 'PV', 'P-9', 1)"));
    f->cmdLast->click();
    EXPECT_EQ(f->LoadedKeyValues(), (QVariantList{QStringLiteral("JV"), QStringLiteral("JV0001")}));
    f->txtDescription->setText(QStringLiteral("typed, not stored"));
    f->cmdPrintForm->click();
    EXPECT_EQ(printed, QStringList{QStringLiteral("JV/JV0001")});

    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'JV0001'"));
    shown.clear();
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_EQ(shownTexts().last(), u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล .."));
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 0 WHERE docno = 'JV0001'"));
    answers = {MsgAnswer::No};  // the description typed before is left
    f->cmdLast->click();
    f->txtDescription->setText(QStringLiteral("typed, not stored"));
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'JV0001'"));
    shown.clear();
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..")});
    EXPECT_EQ(vouchers(), (QStringList{QStringLiteral("JV|JV0001|GL|100.00|1"), QStringLiteral("PV|P-9|GL|0.00|1")}));
    EXPECT_EQ(storedLines().size(), 2);
    answers = {MsgAnswer::No};
    f->cmdRefresh->click();
    EXPECT_TRUE(f->IsAddNew());  // nothing unposted left to show

    // A voucher one of whose tabs cannot be read is not saved over its stored rows.
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 0 WHERE docno = 'JV0001'"));
    conn.Execute(isPg() ? QStringLiteral("DROP TABLE tb_vat_doctax CASCADE")
                        : QStringLiteral("DROP TABLE tb_vat_doctax"));
    f->cmdFirst->click();
    EXPECT_EQ(errors.value(0), QStringLiteral("us_MoveVatPur2FM"));
    errors.clear();
    errorTexts.clear();
    shown.clear();
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("อ่านรายการภาษีซื้อไม่สำเร็จ ไม่อนุญาติให้ทำการบันทึกข้อมูล ..")});
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'JV0001'"));
    answers = {MsgAnswer::No};
    f->cmdRefresh->click();

    // A new voucher prints only once saved.
    shown.clear();
    f->cmdPrintForm->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("โปรดทำการบันทึกข้อมูลการทำการพิมพ์..")});
    EXPECT_EQ(printed.size(), 1);
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// A text longer than its column, on the ledger lines or on a tab, is refused by the save,
// which names the list, the line and the column and writes nothing; cut to the column's
// length it is stored whole.
TEST_P(JournalVoucherTest, ATextLongerThanItsColumnIsRefused) {
    struct Case {
        const char* name;
        int limit;
        std::function<void(T*, const QString&)> type;
        const char* message;  // %1 the length typed
        const char* stored;   // the stored text
    };
    const Case cases[] = {
        {"ledger line description", 200,
         [](T* f, const QString& text) { typeCell(f->grd_Post2gl->grd_Post2gl, 2, G::colDescription, text); },
         "รายการบัญชี ลำดับที่ 2 อธิบายรายการ บรรทัดที่ 1 ยาว %1 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร โปรดระบุใหม่ ",
         "SELECT desc_1 FROM tb_gl_transsub WHERE rowitem = 2"},
        {"purchase tax description", 200,
         [](T* f, const QString& text) {
             typeLine(f->grd_VatPur, 1, {{T::txNo, "T1"}, {T::txPerson, "S01"}, {T::txBase, "100"}, {T::txRate, "7"}});
             typeCell(f->grd_VatPur->grid, 1, T::txDescription + 1, text);
         },
         "รายการภาษีซื้อ ลำดับที่ 1 อธิบายรายการ ยาว %1 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร โปรดระบุใหม่ ",
         "SELECT description FROM tb_vat_doctax"},
        {"sales tax number", 20,
         [](T* f, const QString& text) {
             typeLine(f->grd_VatSal, 1, {{T::txPerson, "C01"}, {T::txBase, "200"}, {T::txVat, "14"}});
             typeCell(f->grd_VatSal->grid, 1, T::txNo + 1, text);
         },
         "รายการภาษีขาย ลำดับที่ 1 เลขที่ใบกำกับ ยาว %1 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร โปรดระบุใหม่ ",
         "SELECT taxno FROM tb_vat_doctax"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax"));
        auto* f = open();
        enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
        c.type(f, QString(c.limit + 1, QChar(0x0E01)));  // ก
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8(c.message).arg(c.limit + 1)});
        EXPECT_TRUE(vouchers().isEmpty());
        EXPECT_TRUE(storedLines().isEmpty());
        EXPECT_EQ(count(QStringLiteral("tb_vat_doctax")), 0);

        shown.clear();
        c.type(f, QString(c.limit, QChar(0x0E01)));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_EQ(conn.Scalar(QLatin1String(c.stored)).toString(), QString(c.limit, QChar(0x0E01)));
        EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub"));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans"));
    }
}

// Another workstation's posting run has posted the voucher but not yet committed while
// this one deletes or saves it: the delete and the save wait for the run, then find the
// voucher posted; it stays posted with its lines, and the user is told.
TEST_P(JournalVoucherTest, DeleteOrSaveDuringAPostingRunLeavesItPosted) {
    auto* f = open();
    enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
    f->cmdSave->click();
    for (const bool deleting : {true, false}) {
        conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 0"));
        f->cmdLast->click();
        ASSERT_EQ(f->LoadedKeyValues(), (QVariantList{QStringLiteral("JV"), QStringLiteral("JV0001")}));
        if (!deleting) f->txtDescription->setText(QStringLiteral("typed during the run"));
        std::atomic<bool> posting{false}, clicked{false}, waited{false};
        std::thread run([&] {
            Connection other;
            const bool opened = other.Open(connectionText());
            if (opened) {
                Transaction tx(other);
                other.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'JV0001'"));
                posting = true;
                // The run goes on until the delete or save waits for it.
                waited = anotherWaitsFor(other, &clicked);
                tx.commit();
            }
            posting = true;
        });
        while (!posting) std::this_thread::yield();
        shown.clear();
        if (deleting) {
            answers = {MsgAnswer::Yes};
            f->cmdDelete->click();
        } else {
            f->cmdSave->click();
        }
        clicked = true;
        run.join();
        EXPECT_TRUE(waited) << "the " << (deleting ? "delete" : "save") << " did not wait for the run";
        ASSERT_FALSE(shownTexts().isEmpty());
        EXPECT_EQ(shownTexts().last(), deleting ? u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..")
                                                : u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล .."));
        EXPECT_EQ(vouchers(), QStringList{QStringLiteral("JV|JV0001|GL|100.00|1")});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM tb_gl_trans")),
                  QStringList{QStringLiteral("voucher")});
        EXPECT_EQ(storedLines().size(), 2);
    }
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// After a delete the form shows the unposted voucher before the one deleted, the one after
// when it was the first, a blank voucher when none is left, each with its own lines and
// saved again by its own key; a refused delete shows the same voucher again.
TEST_P(JournalVoucherTest, DeleteShowsTheNeighbourOrABlankVoucher) {
    auto* f = open();
    for (const char* amount : {"100", "200", "300", "400"}) {
        enter(f, {QStringLiteral("1100|%1|").arg(QLatin1String(amount)),
                  QStringLiteral("2100||%1").arg(QLatin1String(amount))});
        f->cmdSave->click();
    }
    ASSERT_TRUE(shown.empty()) << shownList();
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'JV0002'"));
    const auto shownVoucher = [&] {
        const DocumentLines lines = f->lines(0);
        return QStringLiteral("%1 %2 %3")
            .arg(f->txtDocno->text())
            .arg(lines.size())
            .arg(lines.value(0).amount(AccountGridLines::amountdr).toString(0));
    };
    struct Case {
        const char* deleted;
        bool posted;         // posted after it was shown: refused
        const char* showed;  // "docno lines debit", or "" for a blank voucher
    };
    const Case cases[] = {
        {"JV0003", false, "JV0001 2 100"},  // the one before, past a posted one
        {"JV0001", false, "JV0004 2 400"},  // the first: the one after
        {"JV0004", true, "JV0004 2 400"},   // refused: shown again
        {"JV0004", false, ""},              // the last one left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        ASSERT_TRUE(f->showKey({QStringLiteral("JV"), QLatin1String(c.deleted)}));
        if (c.posted)
            conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = ?"),
                         {QLatin1String(c.deleted)});
        shown.clear();
        answers = {MsgAnswer::Yes};
        f->cmdDelete->click();
        EXPECT_EQ(shownTexts().size(), c.posted ? 2 : 1) << shownList();
        EXPECT_EQ(f->IsAddNew(), !*c.showed);
        if (*c.showed) {
            EXPECT_EQ(shownVoucher(), QLatin1String(c.showed));
            EXPECT_EQ(f->LoadedKeyValues().value(1), QString::fromLatin1(c.showed).section(' ', 0, 0));
        } else {
            EXPECT_TRUE(f->lines(0).isEmpty());
            EXPECT_TRUE(f->txtDescription->text().isEmpty());
        }
        if (c.posted)
            conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 0 WHERE docno = ?"),
                         {QLatin1String(c.deleted)});
        // The voucher shown is saved under its own key.
        if (*c.showed && !c.posted) {
            f->txtDescription->setText(QStringLiteral("kept"));
            f->cmdSave->click();
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_gl_trans WHERE description = 'kept'")),
                      QStringList{QString::fromLatin1(c.showed).section(' ', 0, 0)});
            conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET description = 'voucher'"));
        }
    }
    EXPECT_EQ(vouchers(), QStringList{QStringLiteral("JV|JV0002|GL|200.00|1")});
    EXPECT_EQ(storedLines().size(), 2);
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// A percentage pattern spreads the amount asked for, the last line of a side taking what
// the rounding leaves; the book proposes its number.
TEST_P(JournalVoucherTest, PatternFillsBookAndLines) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_pattern (patternid, patternname, allowcate, bookid, description) "
                       "VALUES ('P3', 'n', 1, 'JV', 'split')"));
    int n = 0;
    for (const auto& [acc, dr, cr] :
         {std::tuple{"1100", "100", "0"}, {"2100", "0", "33.3333"}, {"4100", "0", "66.6667"}})
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_pattern_sub (patternid, accno, depid, projectid, amountdr, amountcr, "
                           "rowitem) VALUES ('P3', ?, '-', '-', ?, ?, ?)"),
            {QLatin1String(acc), QLatin1String(dr), QLatin1String(cr), ++n});
    auto* f = open();
    f->amountPrompt = [] { return QStringLiteral("1,000"); };
    type(f->txtpattern, QStringLiteral("P3"));
    f->amountPrompt = nullptr;
    EXPECT_EQ(f->txtBookID->Text(), QStringLiteral("JV"));
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("JV0001"));
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("split"));
    EXPECT_EQ(gridRows(f->grd_Post2gl->grd_Post2gl),
              (QStringList{u8("1100|เงินสด|1,000.00||"), u8("2100|เจ้าหนี้การค้า||333.33|"), u8("4100|รายได้||666.67|")}));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(vouchers(), QStringList{QStringLiteral("JV|JV0001|GL|1000.00|0")});
}

// A voucher shown again reads each table of its lines and tabs once; on SQLite each of those
// reads goes on the engine's own handle, no driver statement with its row of variants.
TEST_P(JournalVoucherTest, AShowReadsEachTableOfItsRowsOnce) {
    auto* f = open();
    enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
    typeLine(f->Grd_TfOut, 1, {{T::tfBook, "SA1"}, {T::tfAmount, "1000"}});
    typeLine(f->Grd_ChqIn, 1, {{T::ciBank, "BBL"}, {T::ciChqno, "C-1"}, {T::ciAmount, "500"}});
    typeLine(f->grd_VatPur, 1, {{T::txNo, "T1"}, {T::txPerson, "S01"}, {T::txBase, "100"}, {T::txRate, "7"}});
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    QStringList sent;
    gobjConnection().traceStatements(&sent);
    ASSERT_TRUE(f->showKey({QStringLiteral("JV"), QStringLiteral("JV0001")}));
    gobjConnection().traceStatements(nullptr);
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    EXPECT_EQ(f->grd_Post2gl->lines().size(), 2);
    EXPECT_EQ(f->Grd_TfOut->lines().value(0).amount(T::tfAmount), Decimal(1000));
    EXPECT_EQ(f->Grd_ChqIn->lines().value(0).text(T::ciChqno), QStringLiteral("C-1"));
    EXPECT_EQ(f->grd_VatPur->lines().value(0).amount(T::txVat), Decimal(7));
    for (const char* table : {"tb_gl_transsub", "tb_Sys_TransferMoney", "tb_chq_chequetrans", "tb_vat_doctax"}) {
        SCOPED_TRACE(table);
        const QStringList reads =
            sent.filter(QRegularExpression(QStringLiteral("^(?!prepare: ).*FROM %1 ").arg(QLatin1String(table))));
        EXPECT_EQ(reads.size(), 1) << sent.join(QLatin1Char('\n')).toStdString();
        if (!isPg()) {
            EXPECT_TRUE(reads.value(0).startsWith(QLatin1String("read: "))) << reads.value(0).toStdString();
        }
    }
}

// Transfers and cheques both ways (the same cheque number issued and received) and tax
// rows of both kinds are stored with the voucher and shown again; a delete removes the
// voucher's rows and leaves those another module stored under the same number.
TEST_P(JournalVoucherTest, TabsBothWaysAreKeptAndShownAgain) {
    auto* f = open();
    enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
    typeLine(f->Grd_TfOut, 1, {{T::tfBook, "SA1"}, {T::tfAmount, "1000"}, {T::tfFee, "15"}});
    f->chkPayFeeOut->setChecked(true);
    typeLine(f->Grd_TfIn, 1, {{T::tfBook, "SA2"}, {T::tfAmount, "2,500.5"}, {T::tfFee, "0.125"}});
    typeLine(
        f->Grd_ChqOut, 1,
        {{T::coBook, "SA1"}, {T::coChqno, "C-1"}, {T::coDate, "20/03/2567"}, {T::coAmount, "700"}, {T::coPaid, "700"}});
    f->cboStatusChqOut->setCurrentIndex(1);
    typeLine(f->Grd_ChqIn, 1,
             {{T::ciBank, "BBL"}, {T::ciBranch, "SL"}, {T::ciChqno, "C-1"}, {T::ciAmount, "500"}, {T::ciPaid, "500"}});
    typeLine(f->grd_VatPur, 1,
             {{T::txNo, "T1"}, {T::txDate, "15/03/2024"}, {T::txPerson, "S01"}, {T::txBase, "1000"}, {T::txRate, "7"}});
    typeLine(f->grd_VatSal, 1, {{T::txNo, "T1"}, {T::txPerson, "C01"}, {T::txBase, "200"}, {T::txVat, "14"}});
    // The sign column shows what is stored as soon as it is typed: "-" for "-" or "_", else "+".
    typeLine(f->grd_VatSal, 1, {{T::txEffect, "x"}});
    EXPECT_EQ(f->grd_VatSal->lines().value(0).text(T::txEffect), QStringLiteral("+"));
    typeLine(f->grd_VatPur, 1, {{T::txEffect, "_"}});
    EXPECT_EQ(f->grd_VatPur->lines().value(0).text(T::txEffect), QStringLiteral("-"));
    typeLine(f->grd_VatPur, 1, {{T::txEffect, "+"}});
    for (const char* name : {"lblComment0", "lblComment1"}) {
        const auto* comment = f->findChild<QLabel*>(QLatin1String(name));
        ASSERT_TRUE(comment) << name;
        EXPECT_EQ(comment->text(), u8(" E => (+) ภาษีเพิ่ม, (-) ภาษีลด"));
    }
    EXPECT_EQ(f->Grd_TfIn->lines().value(0).text(T::tfBank), u8("กรุงเทพ"));
    EXPECT_EQ(f->Grd_ChqOut->lines().value(0).text(T::coBank), QStringLiteral("BBL"));
    EXPECT_EQ(f->grd_VatPur->lines().value(0).amount(T::txVat), Decimal(70));
    EXPECT_EQ(f->grd_VatPur->lines().value(0).text(T::txDescription), u8("ซื้อสินค้าจาก ผู้ขาย"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral(
                  "SELECT docno_ref, acc_bookid, flagstatus, feeeffact, apprecord FROM tb_Sys_TransferMoney "
                  "ORDER BY flagstatus")),
              (QStringList{QStringLiteral("JV0001|SA2|+|N|GL"), QStringLiteral("JV0001|SA1|-|N|GL")}));
    EXPECT_EQ(rowsOf(QStringLiteral(
                  "SELECT docno, inout, chqno, bankid, COALESCE(acc_id, ''), chqstatus, status FROM tb_chq_chequetrans "
                  "ORDER BY inout")),
              (QStringList{QStringLiteral("JV0001|I|C-1|BBL||W|N"), QStringLiteral("JV0001|O|C-1|BBL|SA1|P|N")}));
    EXPECT_EQ(
        rowsOf(QStringLiteral("SELECT docno_ref, taxno, personid, statustax, taxmonth, taxyear FROM tb_vat_doctax "
                              "ORDER BY statustax")),
        (QStringList{QStringLiteral("JV0001|T1|S01|P|3|2024"), QStringLiteral("JV0001|T1|C01|S|1|1900")}));

    f->cmdLast->click();
    EXPECT_EQ(f->Grd_TfOut->lines().value(0).amount(T::tfFee), Decimal(15));
    EXPECT_TRUE(f->chkPayFeeOut->isChecked());
    EXPECT_FALSE(f->chkPayFeeIN->isChecked());
    EXPECT_EQ(f->Grd_TfIn->lines().value(0).amount(T::tfAmount), Decimal::parse(u"2500.5").value());
    EXPECT_EQ(f->Grd_TfIn->lines().value(0).text(T::tfBookName), u8("ออมทรัพย์ SA2"));
    EXPECT_EQ(f->Grd_ChqOut->lines().value(0).date(T::coDate), QDate(2024, 3, 20));
    EXPECT_EQ(f->cboStatusChqOut->currentIndex(), 1);
    EXPECT_EQ(f->Grd_ChqIn->lines().value(0).text(T::ciBranchName), u8("สีลม"));
    EXPECT_EQ(f->grd_VatPur->lines().value(0).text(T::txPersonName), u8("ผู้ขาย"));
    EXPECT_EQ(f->grd_VatSal->total(T::txVat), Decimal(14));
    EXPECT_EQ(f->Grd_TfIn->grid->TextMatrix(1, T::tfAmount + 1), QStringLiteral("2,500.50"));
    EXPECT_EQ(f->Grd_TfIn->grid->TextMatrix(1, T::tfFee + 1), QStringLiteral("0.125"));  // shown unrounded

    // A cheque state the list does not know is shown and saved again as stored.
    conn.Execute(QStringLiteral("UPDATE tb_chq_chequetrans SET chqstatus = 'X' WHERE inout = 'I'"));
    f->cmdRefresh->click();
    EXPECT_EQ(f->cboStatusChqIn->currentText(), QStringLiteral("X"));
    f->txtDescription->setText(QStringLiteral("again"));
    f->cmdSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM tb_gl_trans")), QStringList{QStringLiteral("again")});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT inout, chqstatus FROM tb_chq_chequetrans ORDER BY inout")),
              (QStringList{QStringLiteral("I|X"), QStringLiteral("O|P")}));
    f->cmdFirst->click();
    // A first cheque with no state shows none; the tab without it keeps its own.
    conn.Execute(QStringLiteral("UPDATE tb_chq_chequetrans SET chqstatus = NULL WHERE inout = 'I'"));
    f->cmdRefresh->click();
    f->cmdFirst->click();
    EXPECT_EQ(f->cboStatusChqIn->currentIndex(), -1);
    EXPECT_EQ(f->cboStatusChqOut->currentIndex(), 1);
    conn.Execute(QStringLiteral("UPDATE tb_chq_chequetrans SET chqstatus = 'X' WHERE inout = 'I'"));
    f->cmdRefresh->click();
    f->cmdFirst->click();

    // A delete that fails on the lines leaves the voucher and every tab's rows as they were.
    if (isPg()) {
        conn.Execute(
            QStringLiteral("CREATE FUNCTION keep_lines() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                           "'lines kept'; END $$ LANGUAGE plpgsql"));
        conn.Execute(
            QStringLiteral("CREATE TRIGGER keep_lines BEFORE DELETE ON tb_gl_transsub FOR EACH ROW "
                           "EXECUTE FUNCTION keep_lines()"));
    } else {
        conn.Execute(
            QStringLiteral("CREATE TRIGGER keep_lines BEFORE DELETE ON tb_gl_transsub "
                           "BEGIN SELECT RAISE(ABORT, 'lines kept'); END"));
    }
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("CmdDelete_Click")});
    EXPECT_EQ(count(QStringLiteral("tb_chq_chequetrans")) + count(QStringLiteral("tb_vat_doctax")) +
                  count(QStringLiteral("tb_Sys_TransferMoney")),
              6);
    EXPECT_EQ(vouchers().size(), 1);
    conn.Execute(QStringLiteral("DROP TRIGGER keep_lines") +
                 (isPg() ? QStringLiteral(" ON tb_gl_transsub") : QString()));
    errors.clear();
    errorTexts.clear();

    // Another module's transfer under the same number is not the voucher's.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_Sys_TransferMoney (docno_ref, acc_bookid, amount, flagstatus, rowitem, "
                       "apprecord, doctype) VALUES ('JV0001', 'SA1', 5, '+', 1, 'SAL', 'SC')"));
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    EXPECT_TRUE(vouchers().isEmpty());
    EXPECT_TRUE(storedLines().isEmpty());
    EXPECT_EQ(count(QStringLiteral("tb_chq_chequetrans")) + count(QStringLiteral("tb_vat_doctax")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT apprecord FROM tb_Sys_TransferMoney")), QStringList{QStringLiteral("SAL")});
}

// A cheque the register refuses rolls back the whole voucher: no header, lines, transfers
// or tax rows, the counter where it was, and the typed voucher still on the form.
TEST_P(JournalVoucherTest, FailingChequeWriterLeavesNothing) {
    if (isPg()) {
        conn.Execute(
            QStringLiteral("CREATE FUNCTION refuse_cheque() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                           "'cheque refused'; END $$ LANGUAGE plpgsql"));
        conn.Execute(
            QStringLiteral("CREATE TRIGGER refuse_cheque BEFORE INSERT ON tb_chq_chequetrans FOR EACH ROW "
                           "EXECUTE FUNCTION refuse_cheque()"));
    } else {
        conn.Execute(
            QStringLiteral("CREATE TRIGGER refuse_cheque BEFORE INSERT ON tb_chq_chequetrans "
                           "BEGIN SELECT RAISE(ABORT, 'cheque refused'); END"));
    }
    auto* f = open();
    enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
    typeLine(f->Grd_TfIn, 1, {{T::tfBook, "SA2"}, {T::tfAmount, "100"}});
    typeLine(f->Grd_ChqIn, 1, {{T::ciBank, "BBL"}, {T::ciChqno, "C-9"}, {T::ciAmount, "100"}});
    typeLine(f->grd_VatSal, 1, {{T::txNo, "T9"}, {T::txPerson, "C01"}, {T::txBase, "100"}});
    f->cmdSave->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("us_MoveChqOUT2DB")});
    EXPECT_TRUE(vouchers().isEmpty());
    EXPECT_TRUE(storedLines().isEmpty());
    EXPECT_EQ(count(QStringLiteral("tb_Sys_TransferMoney")) + count(QStringLiteral("tb_vat_doctax")), 0);
    EXPECT_EQ(counter(), QStringLiteral("0001"));
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("JV0001"));
    EXPECT_EQ(f->grd_Post2gl->lines().size(), 2);
    EXPECT_EQ(f->Grd_ChqIn->lines().value(0).text(T::ciChqno), QStringLiteral("C-9"));
    answers = {MsgAnswer::No};
}

// Two lines of a tab with the same cheque number and bank, a received cheque already
// deposited elsewhere and an issued cheque another document holds are refused before
// anything is written.
TEST_P(JournalVoucherTest, RepeatedOrDepositedChequesRefused) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, chqno, inout, depositchq, "
                       "rowitem) VALUES ('CHQ', 'D-1', 'BBL', 'C-5', 'I', 'Y', 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, chqno, inout, status, rowitem) "
                       "VALUES ('CHQ', 'D-2', 'BBL', 'C-7', 'O', 'N', 1)"));
    struct Case {
        const char* first;
        const char* second;
        const char* message;
        int tab;                       // the tab shown after the refusal
        const char* issued = nullptr;  // an issued cheque as well
    };
    const Case cases[] = {{"C-1", "C-1", "รายการเช็ครับ ลำดับที่ 2 ซ้ำ โปรดระบุใหม่ ", T::TabChqIn},
                          {"C-1", "C-5", "ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..", T::TabLedger},
                          {"C-1", "C-2", "รายการเช็คจ่ายซ้ำ(เลขที่เช็ค/รหัสธนาคาร) ดังต่อไปนี้..\nC-7/BBL", T::TabChqOut, "C-7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        auto* f = open();
        enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
        typeLine(f->Grd_ChqIn, 1, {{T::ciBank, "BBL"}, {T::ciChqno, c.first}, {T::ciAmount, "1"}});
        typeLine(f->Grd_ChqIn, 2, {{T::ciBank, "BBL"}, {T::ciChqno, c.second}, {T::ciAmount, "1"}});
        if (c.issued) typeLine(f->Grd_ChqOut, 1, {{T::coBook, "SA1"}, {T::coChqno, c.issued}, {T::coAmount, "1"}});
        f->SSTab1->setCurrentIndex(T::TabLedger);
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8(c.message)});
        EXPECT_EQ(f->SSTab1->currentIndex(), c.tab);
        EXPECT_TRUE(vouchers().isEmpty());
        answers = {MsgAnswer::No};
    }
}

// A voucher's own cheques saved as cleared keep it open to change; once a clearance names
// one of its cheques, received or issued, its change and its delete are refused. The check
// reads the register once, whatever the number of cheques.
TEST_P(JournalVoucherTest, ChequesAClearanceNamesHoldTheVoucher) {
    auto* f = open();
    enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
    for (int r = 1; r <= 3; ++r) {
        const QByteArray no = "C-" + QByteArray::number(r);
        typeLine(f->Grd_ChqIn, r, {{T::ciBank, "BBL"}, {T::ciChqno, no.constData()}, {T::ciAmount, "1"}});
        typeLine(f->Grd_ChqOut, r, {{T::coBook, "SA1"}, {T::coChqno, no.constData()}, {T::coAmount, "1"}});
    }
    f->cboStatusChqIn->setCurrentIndex(1);   // cleared ("P")
    f->cboStatusChqOut->setCurrentIndex(2);  // returned ("R")
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    const QVariantList key{QStringLiteral("JV"), QStringLiteral("JV0001")};
    ASSERT_TRUE(f->showKey(key));

    const auto registerReads = [this](const QStringList& sent) {
        return sent.filter(QRegularExpression(QStringLiteral("^(?!prepare: ).*FROM tb_chq_chequeresult_sub"))).size();
    };
    QStringList sent;
    gobjConnection().traceStatements(&sent);
    f->txtDescription->setText(QStringLiteral("changed"));
    f->cmdSave->click();
    gobjConnection().traceStatements(nullptr);
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(registerReads(sent), 1) << sent.join(QLatin1Char('\n')).toStdString();

    struct Case {
        const char* chqno;
        const char* bankid;
    };
    for (const Case& c : {Case{"C-2", "BBL"}, Case{"c-3", "bbl"}}) {
        SCOPED_TRACE(c.chqno);
        conn.Execute(QStringLiteral("DELETE FROM tb_chq_chequeresult_sub"));
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, rowitem) "
                                    "VALUES ('R-1', 'P', ?, ?, 1)"),
                     {QLatin1String(c.chqno), QLatin1String(c.bankid)});
        ASSERT_TRUE(f->showKey(key));
        f->txtDescription->setText(QStringLiteral("again"));
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8("ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..")});
        answers = {MsgAnswer::No};
        ASSERT_TRUE(f->showKey(key));
        shown.clear();
        answers = {MsgAnswer::Yes};
        f->cmdDelete->click();
        EXPECT_EQ(shownTexts(), QStringList{u8("ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..")});
        EXPECT_EQ(vouchers().size(), 1);
        answers.clear();
    }

    // A locked period is told before the held cheques, both asked in one read.
    for (const int locked : {1, 0}) {
        SCOPED_TRACE(locked);
        conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = ?"), {locked});
        ASSERT_TRUE(f->showKey(key));
        shown.clear();
        sent.clear();
        answers = {MsgAnswer::Yes};
        gobjConnection().traceStatements(&sent);
        f->cmdDelete->click();
        gobjConnection().traceStatements(nullptr);
        EXPECT_EQ(shownTexts(), QStringList{locked ? u8("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK "
                                                        "ข้อมูลในงวดนี้ก่อน..")
                                                   : u8("ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..")});
        EXPECT_EQ(vouchers().size(), 1);
        EXPECT_EQ(
            sent.filter(QRegularExpression(QStringLiteral("^(?!prepare: ).*(v_gl_listperiod|tb_chq_chequetrans)")))
                .size(),
            1)
            << sent.join(QLatin1Char('\n')).toStdString();
        answers.clear();
    }
}

// A voucher showing cheques of its own is deleted in a transaction under their claims,
// without first trying the one statement that would only find it holds them; one without
// cheques is still deleted by that statement where the engine has it.
TEST_P(JournalVoucherTest, AVoucherShowingItsChequesIsDeletedWithoutTheOneStatementFirst) {
    auto* f = open();
    enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
    typeLine(f->Grd_ChqIn, 1, {{T::ciBank, "BBL"}, {T::ciChqno, "C-1"}, {T::ciAmount, "1"}});
    f->cmdSave->click();
    enter(f, {QStringLiteral("1100|200|"), QStringLiteral("2100||200")});
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    ASSERT_EQ(vouchers().size(), 2);
    for (const char* docno : {"JV0001", "JV0002"}) {
        SCOPED_TRACE(docno);
        const bool cheques = QLatin1String(docno) == QLatin1String("JV0001");
        ASSERT_TRUE(f->showKey({QStringLiteral("JV"), QLatin1String(docno)}));
        QStringList sent;
        answers = {MsgAnswer::Yes};
        gobjConnection().traceStatements(&sent);
        f->cmdDelete->click();
        gobjConnection().traceStatements(nullptr);
        EXPECT_TRUE(shownTexts().size() == 1) << shownList();
        shown.clear();
        const int oneStatement =
            sent.filter(QRegularExpression(QStringLiteral("^(?!prepare: ).*clear_to_delete"))).size();
        EXPECT_EQ(oneStatement, cheques || !isPg() ? 0 : 1) << sent.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_gl_trans WHERE docno = ?"), {QLatin1String(docno)}),
                  QStringList());
    }
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT chqno FROM tb_chq_chequetrans")), QStringList());
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// A voucher a module moved into the journal is shown but not changed here; its delete
// removes the journal's rows and leaves the module's postings under the number alone.
TEST_P(JournalVoucherTest, ModuleVouchersAreShownNotChanged) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) "
                       "VALUES ('SAL', 'PV', 'S-1', '2024-03-15', 0)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, rowitem) "
                       "VALUES ('SAL', 'PV', 'S-1', '1100', 5, 0, 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, chqno, inout, rowitem) "
                       "VALUES ('SAL', 'S-1', 'BBL', 'C-3', 'I', 1)"));
    auto* f = open();
    f->cmdFirst->click();
    EXPECT_EQ(f->txtapprecord->text(), QStringLiteral("SAL"));
    EXPECT_EQ(f->grd_Post2gl->lines().size(), 1);
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("ไม่อนุญาติให้แก้ไขเอกสารที่ปลายทาง \nถ้าต้องการแก้ไขให้แก้ไขที่ SAL")});
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    EXPECT_TRUE(vouchers().isEmpty());
    EXPECT_TRUE(storedLines().isEmpty());
    EXPECT_EQ(count(QStringLiteral("tb_chq_chequetrans")), 1);
}

// Found by book and number, changed (lines renumbered, the counter left alone), copied
// under another number with its tabs, and moved through in book and number order.
// The column's largest amount is taken; an amount past it, or one that takes a total past
// it, is refused where it is typed, on the ledger tab and on a tab's lines, and what was
// typed before stays on the form.
TEST_P(JournalVoucherTest, AmountsPastTheColumnRefusedWhereTyped) {
    auto* f = open();
    const QString max = QStringLiteral("99999999999999.9999");
    enter(f, {QStringLiteral("1100|%1|").arg(max), QStringLiteral("1200|1|"), QStringLiteral("1300|999999999999999|")});
    Matrixpad* g = f->grd_Post2gl->grd_Post2gl;
    EXPECT_EQ(shownTexts(), QStringList(2, decimalOutOfRangeMessage()));
    EXPECT_EQ(f->grd_Post2gl->totalDebit(), *Decimal::parse(max));
    EXPECT_EQ(g->TextMatrix(2, G::colDebit), QString());
    EXPECT_EQ(g->TextMatrix(3, G::colDebit), QString());
    EXPECT_EQ(g->TextMatrix(2, G::colAccno), QStringLiteral("1200"));

    shown.clear();
    typeLine(f->Grd_TfIn, 1, {{T::tfBook, "SA1"}, {T::tfAmount, "99999999999999.9999"}});
    typeLine(f->Grd_TfIn, 2, {{T::tfBook, "SA2"}, {T::tfAmount, "0.0001"}});
    EXPECT_EQ(shownTexts(), QStringList{decimalOutOfRangeMessage()});
    EXPECT_EQ(f->Grd_TfIn->total(T::tfAmount), *Decimal::parse(max));
    EXPECT_EQ(f->Grd_TfIn->lines().value(1).amount(T::tfAmount), Decimal());
    EXPECT_EQ(f->Grd_TfIn->lines().value(1).text(T::tfBook), QStringLiteral("SA2"));
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// Two vouchers of one month, each line and transfer the most its column holds: the month's
// kept sums of the accounts and of the bank book pass eighteen figures, and both saves are
// kept whole, as a rebuild from the lines makes them.
TEST_P(JournalVoucherTest, SavesTakingAMonthsKeptSumPastEighteenFiguresAreKeptWhole) {
    auto* f = open();
    const QString max = QStringLiteral("99999999999999.9999");
    for (int i = 0; i < 2; ++i) {
        enter(f, {QStringLiteral("1100|%1|").arg(max), QStringLiteral("2100||%1").arg(max)});
        typeLine(f->Grd_TfIn, 1, {{T::tfBook, "SA1"}, {T::tfAmount, "99999999999999.9999"}});
        f->cmdSave->click();
        ASSERT_TRUE(shown.empty()) << shownList();
        ASSERT_TRUE(errorTexts.isEmpty()) << noErrors();
    }
    EXPECT_EQ(vouchers().size(), 2);
    const QString both = QStringLiteral("199999999999999.9998");
    const auto [ledger, ledgerRebuilt] = keptAndRebuiltLedgerMonths(conn);
    EXPECT_EQ(ledger, ledgerRebuilt);
    EXPECT_EQ(ledger.filter(QStringLiteral(" 202403 ")),
              (QStringList{QStringLiteral("1100 JV 0 202403 %1 0.0000").arg(both),
                           QStringLiteral("2100 JV 0 202403 0.0000 %1").arg(both)}));
    const auto [bank, bankRebuilt] = keptAndRebuiltBankMonths(conn);
    EXPECT_EQ(bank, bankRebuilt);
    EXPECT_EQ(bank, QStringList{QStringLiteral("SA1 202403 ") + both});
}

TEST_P(JournalVoucherTest, FindChangeCopyAndMove) {
    auto* f = open();
    for (const char* amount : {"100", "200"}) {
        enter(f, {QStringLiteral("1100|%1|").arg(QLatin1String(amount)),
                  QStringLiteral("2100||%1").arg(QLatin1String(amount))});
        typeLine(f->Grd_TfIn, 1, {{T::tfBook, "SA1"}, {T::tfAmount, amount}});
        f->cmdSave->click();
    }
    ASSERT_TRUE(shown.empty()) << shownList();
    pickInSearch(1, QStringLiteral("JV0001"));
    f->cmdFind->click();
    EXPECT_EQ(searchTitles, QStringList{u8("ค้นหา รายการรายวัน...")});
    EXPECT_EQ(f->LoadedKeyValues(), (QVariantList{QStringLiteral("JV"), QStringLiteral("JV0001")}));
    EXPECT_EQ(f->Grd_TfIn->lines().value(0).amount(T::tfAmount), Decimal(100));

    // A line inserted at the top: the lines are written again from 1.
    f->SSTab1->setCurrentIndex(T::TabLedger);
    f->grd_Post2gl->grd_Post2gl->GotoCell(1, G::colAccno);
    f->grd_Post2gl->cmdInsertRow->click();
    typeCell(f->grd_Post2gl->grd_Post2gl, 1, G::colAccno, QStringLiteral("4100"));
    typeCell(f->grd_Post2gl->grd_Post2gl, 1, G::colCredit, QStringLiteral("0.5"));
    typeCell(f->grd_Post2gl->grd_Post2gl, 2, G::colDebit, QStringLiteral("100.5"));
    EXPECT_TRUE(f->IsChanged());
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(storedLines().mid(0, 3), (QStringList{QStringLiteral("JV0001|4100|-|-|0.00|0.50|1|GL"),
                                                    QStringLiteral("JV0001|1100|-|-|100.50|0.00|2|GL"),
                                                    QStringLiteral("JV0001|2100|-|-|0.00|100.00|3|GL")}));
    EXPECT_EQ(counter(), QStringLiteral("0003"));

    f->cmdFirst->click();
    press(Qt::Key_F12);
    EXPECT_TRUE(f->lblCopyMode->isVisible());
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("JV0003"));  // the copy takes the book's next number
    f->txtDocno->setText(QStringLiteral("C-1"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(
        rowsOf(QStringLiteral("SELECT docno_ref, amount FROM tb_Sys_TransferMoney WHERE docno_ref = 'C-1'")).size(), 1);
    EXPECT_EQ(storedLines().filter(QStringLiteral("C-1|")).size(), 3);

    f->cmdFirst->click();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("C-1"));
    f->cmdNext->click();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("JV0001"));
    f->cmdLast->click();
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("JV0002"));
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// A stored voucher changed while another workstation holds its transfer row, which the save
// writes after the voucher's own: past the first moment's wait the save is rolled back and
// run again with the lists as checked, and is taken once, whole, when the row is let go.
TEST_P(JournalVoucherTest, ASaveRunAgainBehindAnotherWorkstationsRowIsTakenOnce) {
    auto* f = open();
    enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
    typeLine(f->Grd_TfIn, 1, {{T::tfBook, "SA1"}, {T::tfAmount, "100"}});
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    f->cmdFirst->click();
    ASSERT_EQ(f->txtDocno->text(), QStringLiteral("JV0001"));
    f->txtDescription->setText(QStringLiteral("changed"));
    typeCell(f->grd_Post2gl->grd_Post2gl, 1, G::colDebit, QStringLiteral("150"));
    typeCell(f->grd_Post2gl->grd_Post2gl, 2, G::colCredit, QStringLiteral("150"));
    const qint64 pid = isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    HeldUntilRunAgain other(
        connectionText(), QStringLiteral("UPDATE tb_Sys_TransferMoney SET amount = amount WHERE docno_ref = 'JV0001'"),
        pid);
    f->cmdSave->click();
    other.release();
    if (isPg()) {
        EXPECT_TRUE(other.ranAgain());
    }
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, description FROM tb_gl_trans")),
              QStringList{QStringLiteral("JV0001|changed")});
    EXPECT_EQ(storedLines(), (QStringList{QStringLiteral("JV0001|1100|-|-|150.00|0.00|1|GL"),
                                          QStringLiteral("JV0001|2100|-|-|0.00|150.00|2|GL")}));
    EXPECT_EQ(count(QStringLiteral("tb_Sys_TransferMoney")), 1);
    EXPECT_EQ(counter(), QStringLiteral("0002"));
}

// A book that numbers by itself fills the number box, which stays open: a new voucher, a
// stored one and a copy all take a number typed over the book's.
TEST_P(JournalVoucherTest, TheNumberBoxStaysOpenUnderABookThatNumbers) {
    auto* f = open();
    const auto typable = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(f->txtDocno->isEnabled());
        EXPECT_NE(f->txtDocno->palette().color(QPalette::Base), QColor(128, 128, 128));
    };
    enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("JV0001"));
    typable("new");
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    f->cmdLast->click();
    ASSERT_EQ(f->LoadedKeyValues(), (QVariantList{QStringLiteral("JV"), QStringLiteral("JV0001")}));
    typable("stored");
    press(Qt::Key_F12);
    ASSERT_TRUE(f->IsAddNew());
    EXPECT_EQ(f->txtDocno->text(), QStringLiteral("JV0002"));
    typable("copied");
    press(Qt::Key_F12);
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// The cheque tabs: a bank book or branch found makes the row a new cheque whose typed amount
// is also its remaining and used amount (a row not yet a cheque keeps its amount alone),
// and another bank empties the rest of the row;
// the trail button opens the trail of the current row's cheque, received or issued, and
// empty on a row without a cheque; the reference button only says it is not there.
TEST_P(JournalVoucherTest, ChequeTabsFillAmountsAndOpenTheTrail) {
    conn.Execute(QStringLiteral("INSERT INTO tb_chq_depositchq (docno, docdate, acc_id) VALUES ('DP1', ?, 'SA1')"),
                 {QDate(2024, 3, 16)});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_chq_depositchq_sub (docno, chqno, bankid, amount, rowitem) "
                       "VALUES ('DP1', 'CQ1', 'BBL', 500, 1)"));
    conn.Execute(
        QStringLiteral(
            "INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id) VALUES ('CL1', 'OP', ?, 'SA1')"),
        {QDate(2024, 3, 17)});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, rowitem) "
                       "VALUES ('CL1', 'OP', 'CQ1', 'BBL', 700, 1)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (BankID, BankName) VALUES ('KTB', ?)"), {u8("กรุงไทย")});
    auto* f = open();
    typeLine(f->Grd_ChqOut, 1, {{T::coBook, "SA1"}, {T::coChqno, "CQ1"}, {T::coAmount, "700"}});
    typeLine(f->Grd_ChqIn, 1, {{T::ciBank, "BBL"}, {T::ciAmount, "80"}});
    typeLine(f->Grd_ChqIn, 2, {{T::ciBank, "BBL"}, {T::ciBranch, "SL"}, {T::ciChqno, "CQ1"}, {T::ciAmount, "1000"}});
    typeLine(f->Grd_ChqIn, 3, {{T::ciBank, "BBL"}});

    struct Amounts {
        LineGrid* grid;
        int row, kind, remain, paid;
        const char *kindText, *remainText, *paidText;
    };
    const Amounts amounts[] = {{f->Grd_ChqOut, 1, T::coKind, T::coRemain, T::coPaid, "N", "700.00", "700.00"},
                               {f->Grd_ChqIn, 1, T::ciKind, T::ciRemain, T::ciPaid, "", "", ""},
                               {f->Grd_ChqIn, 2, T::ciKind, T::ciRemain, T::ciPaid, "N", "1,000.00", "1,000.00"}};
    for (const Amounts& a : amounts) {
        SCOPED_TRACE(a.row);
        EXPECT_EQ(a.grid->grid->TextMatrix(a.row, a.kind + 1), QLatin1String(a.kindText));
        EXPECT_EQ(a.grid->grid->TextMatrix(a.row, a.remain + 1), QLatin1String(a.remainText));
        EXPECT_EQ(a.grid->grid->TextMatrix(a.row, a.paid + 1), QLatin1String(a.paidText));
    }
    EXPECT_EQ(f->Grd_ChqIn->total(T::ciPaid), Decimal(1000));
    EXPECT_EQ(f->Grd_ChqOut->total(T::coPaid), Decimal(700));

    // "title|first document|count" of the trail window the click opens, closed at once.
    auto trailOf = [](QPushButton* button) {
        QString seen;
        const WindowAnswer<frm_Sys_IsChqRef> trail([&seen](frm_Sys_IsChqRef& d) {
            seen = d.windowTitle() + u'|' + d.Matrixpad1->TextMatrix(1, 2) + u'|' + d.lblAmount->text();
            d.close();
        });
        button->click();
        return seen;
    };
    const QString caption = u8("เส้นทางเอกสาร (เช็คผ่าน/เช็คคืน) : ");
    struct Trail {
        LineGrid* grid;
        int row;
        QPushButton* button;
        QString expected;
    };
    const Trail trails[] = {
        {f->Grd_ChqOut, 1, f->cmdIsChqRef[0], caption + u8("CQ1|CL1|จำนวนเอกสาร     1    รายการ")},
        {f->Grd_ChqIn, 2, f->cmdIsChqRef[1], caption + u8("CQ1|DP1|จำนวนเอกสาร     1    รายการ")},
        {f->Grd_ChqIn, 3, f->cmdIsChqRef[1], caption + u8("||จำนวนเอกสาร     0    รายการ")},
    };
    for (const Trail& t : trails) {
        SCOPED_TRACE(t.row);
        f->SSTab1->setCurrentWidget(t.grid);
        t.grid->grid->GotoCell(t.row, T::ciBank + 1);
        EXPECT_EQ(trailOf(t.button), t.expected);
    }
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();

    // The same code again keeps the row; another bank empties it right of the bank's name.
    typeLine(f->Grd_ChqOut, 1, {{T::coBook, "SA1"}});
    EXPECT_EQ(f->Grd_ChqOut->grid->TextMatrix(1, T::coPaid + 1), QStringLiteral("700.00"));
    typeLine(f->Grd_ChqIn, 2, {{T::ciBank, "KTB"}});
    EXPECT_EQ(gridRows(f->Grd_ChqIn->grid).value(1), u8("KTB|กรุงไทย|||"));
    EXPECT_EQ(f->Grd_ChqIn->lines().value(1).text(T::ciChqno), QString());
    EXPECT_EQ(f->Grd_ChqIn->total(T::ciPaid), Decimal());

    const QStringList before = gridRows(f->Grd_ChqIn->grid);
    shown.clear();
    for (QPushButton* b : f->cmdChqRef) b->click();
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("NOT COMPLETE.."), QStringLiteral("NOT COMPLETE..")}));
    EXPECT_EQ(gridRows(f->Grd_ChqIn->grid), before);
    answers = {MsgAnswer::No};
}

// F9 in the tax of a tax row recomputes it from the row's base and rate, to the satang half
// away from zero, over a tax typed by hand or still being typed; in another column it does
// nothing. The tab's total follows.
TEST_P(JournalVoucherTest, F9RecomputesTheTaxOfTheRow) {
    auto* f = open();
    struct Case {
        LineGrid* grid;
        const char *base, *rate;
        int column;          // where F9 is pressed
        const char* typing;  // typed into the tax cell, not yet committed, before F9
        const char* shownVat;
    };
    const Case cases[] = {
        {f->grd_VatPur, "1000", "7", T::txVat, nullptr, "70.00"},
        {f->grd_VatPur, "10.05", "7", T::txVat, "9", "0.70"},
        {f->grd_VatSal, "0.5", "7", T::txVat, nullptr, "0.04"},
        {f->grd_VatSal, "-0.5", "7", T::txVat, nullptr, "-0.04"},
        {f->grd_VatPur, "1000", "", T::txVat, nullptr, ""},
        {f->grd_VatSal, "1000", "7", T::txBase, nullptr, "5.00"},
    };
    int row[2] = {0, 0};
    for (const Case& c : cases) {
        const int r = ++row[c.grid == f->grd_VatSal];
        SCOPED_TRACE(QStringLiteral("%1 row %2").arg(c.grid->grid->objectName()).arg(r).toStdString());
        // A tax typed by hand stays when the base changes.
        typeLine(c.grid, r, {{T::txNo, "T"}, {T::txBase, "1"}, {T::txVat, "5"}});
        typeLine(c.grid, r, {{T::txBase, c.base}, {T::txRate, c.rate}});
        ASSERT_EQ(c.grid->lines().value(r - 1).amount(T::txVat), Decimal(5));
        Matrixpad* g = c.grid->grid;
        g->table()->setFocus();
        g->GotoCell(r, c.column + 1);
        if (c.typing) gridKey(g, c.typing[0], QLatin1String(c.typing));
        gridKey(g, Qt::Key_F9);
        gridKey(g, Qt::Key_Return);
        EXPECT_EQ(g->TextMatrix(r, T::txVat + 1), QLatin1String(c.shownVat));
        const Decimal vat = Decimal::parse(QString::fromLatin1(c.shownVat).remove(u',')).value_or(Decimal());
        EXPECT_EQ(c.grid->lines().value(r - 1).amount(T::txVat), vat);
    }
    EXPECT_EQ(f->grd_VatPur->total(T::txVat), Decimal::parse(u"70.70").value());
    EXPECT_EQ(f->grd_VatSal->total(T::txVat), Decimal(5));
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    answers = {MsgAnswer::No};
}

// In a tab's grid the form's keys wait for an Escape there: then Ctrl+1 goes to the ledger
// tab and a second Escape does not close the window; Ctrl+S saves from inside the grid.
TEST_P(JournalVoucherTest, EscapeInAGridHandsTheNextKeyToTheForm) {
    auto* f = open();
    enter(f, {QStringLiteral("1100|100|"), QStringLiteral("2100||100")});
    f->SSTab1->setCurrentWidget(f->grd_VatPur);
    f->grd_VatPur->grid->table()->setFocus();
    QApplication::processEvents();
    press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(f->SSTab1->currentIndex(), int(T::TabVatPur));
    press(Qt::Key_Escape);
    press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(f->SSTab1->currentIndex(), int(T::TabLedger));

    f->grd_Post2gl->grd_Post2gl->table()->setFocus();
    QApplication::processEvents();
    press(Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    f->grd_Post2gl->grd_Post2gl->table()->setFocus();
    QApplication::processEvents();
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(vouchers(), QStringList{QStringLiteral("JV|JV0001|GL|100.00|0")});
}

// A voucher deleted while another workstation holds its row waits once, no longer than the
// connection's limit, and is told as a delete, nothing deleted; once the wait has lasted its
// moment the toolbar is off, the hourglass up and the window painted again where the
// answered question stood. The voucher before it was deleted the same way, so that the
// delete's statements are kept.
TEST_P(JournalVoucherTest, ADeleteBehindAnotherWorkstationWaitsOnceAndShowsTheWait) {
    auto* f = open();
    for (const char* amount : {"100", "200"}) {
        enter(f, {QStringLiteral("1100|%1|").arg(QLatin1String(amount)),
                  QStringLiteral("2100||%1").arg(QLatin1String(amount))});
        f->cmdSave->click();
    }
    ASSERT_TRUE(shown.empty()) << shownList();
    ASSERT_TRUE(f->showKey({QStringLiteral("JV"), QStringLiteral("JV0002")}));
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    ASSERT_EQ(vouchers(), QStringList{QStringLiteral("JV|JV0001|GL|100.00|0")});
    ASSERT_EQ(f->LoadedKeyValues().value(1), QStringLiteral("JV0001"));
    QApplication::processEvents();

    // The other workstation is in the middle of a save of the voucher.
    conn.BeginTrans();
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET description = 'other' WHERE docno = 'JV0001'"));
    const int limit = 3000;
    gobjConnection().setLockTimeout(limit);
    const int moment = gobjConnection().lockWaitMomentMs();
    const qint64 pid = isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    shown.clear();
    answers = {MsgAnswer::Yes};
    QElapsedTimer clock;
    clock.start();
    ShownWhileWaiting meanwhile(f->window(), f->cmdDelete, connectionText(), pid, moment);
    ASSERT_TRUE(meanwhile.middle() && !meanwhile.middle()->inherits("RecordToolbar"));
    f->cmdDelete->click();
    const qint64 waited = clock.elapsed();
    meanwhile.done();
    conn.RollbackTrans();
    gobjConnection().setLockTimeout(0);
    EXPECT_EQ(shownTexts(), (QStringList{uf_get_msgtext(0), DbLockTimeout::deleteText()}));
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    EXPECT_TRUE(meanwhile.hourglass);
    EXPECT_TRUE(meanwhile.buttonOff);
    EXPECT_TRUE(meanwhile.painted);
    // The answered question is gone at once, before the wait has lasted its moment.
    if (isPg()) {
        EXPECT_TRUE(meanwhile.paintedOnWait);
    }
    // One wait, not one after another (twice the limit).
    EXPECT_GE(waited, limit - 200);
    EXPECT_LT(waited, 2 * limit - 800);
    EXPECT_TRUE(f->cmdDelete->isEnabled());
    EXPECT_EQ(f->LoadedKeyValues().value(1), QStringLiteral("JV0001"));
    EXPECT_EQ(vouchers(), QStringList{QStringLiteral("JV|JV0001|GL|100.00|0")});
}

INSTANTIATE_DB_TEST(JournalVoucherTest);

// A voucher saved with more lines than the grid shows at once, typed down to its last: the
// blank voucher after the save shows its grid from the first row, its first cell current.
TEST_P(JournalVoucherTest, TheBlankVoucherAfterASaveShowsItsGridFromTheFirstRow) {
    auto* f = open();
    f->resize(1366, 690);
    QApplication::processEvents();
    QStringList lines;
    for (int i = 0; i < 16; ++i) lines << (i % 2 ? QStringLiteral("2100||10") : QStringLiteral("1100|10|"));
    enter(f, lines);
    QApplication::processEvents();
    Matrixpad* g = f->grd_Post2gl->grd_Post2gl;
    const QScrollBar* rows = g->table()->verticalScrollBar();
    ASSERT_GT(rows->value(), 0) << "the typing never scrolled the grid";
    f->cmdSave->click();
    QApplication::processEvents();
    EXPECT_TRUE(shown.empty()) << shownList();
    ASSERT_EQ(vouchers().size(), 1);
    EXPECT_EQ(rows->value(), 0);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->TextMatrix(1, G::colAccno), QString());
}
