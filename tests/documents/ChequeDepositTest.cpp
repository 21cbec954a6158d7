// The deposit of received cheques as a value on both engines: it saves, reads back,
// changes and deletes with the marks on the received rows only; every line is a received
// cheque in hand on no other deposit; a deposit holding a cleared cheque is frozen; a
// failure anywhere stores nothing; two workstations depositing one cheque: one is refused.
// Also the cheque states and the views on the cheque rows.
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "documents/cheques/ChequeDeposit.h"
#include "documents/cheques/ChequeStates.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"

#include <QSqlQuery>

#include <atomic>
#include <functional>
#include <thread>

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

class ChequeDepositTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        openPeriods(conn);
        exec("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES ('B1', 'SAV', 'book', '1110')");
        exec("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('BR1', 'Silom')");
        exec("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'customer one')");
        exec("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'supplier one')");
    }

    void exec(const char* sql) { conn.Execute(QString::fromUtf8(sql)); }
    qint64 count(const QString& sql, const QVariantList& params = {}) { return toInteger(conn.Scalar(sql, params)); }

    // One register row of a cheque.
    void cheque(const char* module, const char* docno, const char* chqno, const char* bankid, const char* inout,
                const char* amount, const char* status = "N", const char* payment = "0",
                const char* date = "2024-03-01") {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, docdate, "
                           "personid, bankid, bankbranchid, chqno, chqdate, chqstatus, amount, chqremain, "
                           "chqpayment, paydesc, inout, depositchq, status) "
                           "VALUES (?, '', ?, '', 1, ?, ?, ?, 'BR1', ?, ?, 'W', ?, 0, ?, ?, ?, ?, ?)"),
            {QLatin1String(module), QLatin1String(docno), QDate::fromString(QLatin1String(date), Qt::ISODate),
             QLatin1String(*inout == 'I' ? "C1" : "S1"), QLatin1String(bankid), QLatin1String(chqno),
             QDate::fromString(QLatin1String(date), Qt::ISODate), QVariant::fromValue(dec(amount)),
             QVariant::fromValue(dec(payment)), QStringLiteral("payer ") + QLatin1String(docno), QLatin1String(inout),
             *inout == 'I' ? QVariant(QStringLiteral("N")) : QVariant(), QLatin1String(status)});
    }

    static ChequeDepositLine line(const char* chqno, const char* bankid, const char* fee = "0") {
        ChequeDepositLine l;
        l.chqno = QLatin1String(chqno);
        l.bankid = QLatin1String(bankid);
        l.fee = dec(fee);
        return l;
    }
    static ChequeDeposit deposit(QVector<ChequeDepositLine> lines, const QString& docno = QString()) {
        ChequeDeposit d;
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        d.bookId = QStringLiteral("B1");
        d.description = QStringLiteral("  deposit  ");
        d.emprec = QStringLiteral("E1");
        d.lines = std::move(lines);
        return d;
    }

    TakenNumber save(const ChequeDeposit& d, const QString& stored = {}, const QString& proposed = {}) {
        Transaction tx(conn);
        const TakenNumber n = ChequeDepositStore(conn).save(d, stored, proposed);
        tx.commit();
        return n;
    }
    // The value with the version of the stored header, as a window holds it once it read the deposit.
    ChequeDeposit asShown(ChequeDeposit d, const QString& stored) {
        if (const std::optional<ChequeDeposit> s = ChequeDepositStore(conn).load(stored)) d.version = s->version;
        return d;
    }
    void remove(const QString& docno) {
        Transaction tx(conn);
        const std::optional<ChequeDeposit> shown = ChequeDepositStore(conn).load(docno);
        ChequeDepositStore(conn).remove(docno, shown ? shown->version : std::nullopt);
        tx.commit();
    }
    QString refusal(const ChequeDeposit& d, const QString& stored = {}, int* row = nullptr) {
        try {
            save(d, stored);
        } catch (const DocumentFault& r) {
            if (row) *row = r.row;
            return r.message;
        } catch (const NumberRefused& r) {
            return r.message;
        }
        return QString();
    }
    QString proposal() { return DocumentNumbering(conn).proposal(ChequeDepositStore(conn).numberSource()); }

    // Each register row as "module docno inout mark".
    QStringList marks(const char* chqno) {
        return rowsOf(
            QStringLiteral("SELECT apprecord, docno, inout, COALESCE(depositchq, '-') FROM tb_chq_chequetrans "
                           "WHERE chqno = ? ORDER BY apprecord, docno, inout"),
            {QLatin1String(chqno)});
    }

    void breakTable(const QString& table) {
        if (isPg()) {
            conn.Execute(
                QStringLiteral("CREATE OR REPLACE FUNCTION injected_failure() RETURNS trigger AS $$ BEGIN "
                               "RAISE EXCEPTION 'injected'; END $$ LANGUAGE plpgsql"));
            conn.Execute(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT OR UPDATE OR DELETE ON %1 FOR EACH ROW "
                                        "EXECUTE FUNCTION injected_failure()")
                             .arg(table));
        } else {
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                conn.Execute(QStringLiteral("CREATE TRIGGER injected_%1 BEFORE %1 ON %2 BEGIN SELECT "
                                            "RAISE(ABORT, 'injected'); END")
                                 .arg(QLatin1String(event), table));
        }
    }
    void healTable(const QString& table) {
        if (isPg()) {
            conn.Execute(QStringLiteral("DROP TRIGGER injected ON %1").arg(table));
        } else {
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                conn.Execute(QStringLiteral("DROP TRIGGER injected_%1").arg(QLatin1String(event)));
        }
    }
};

// A deposit takes the series' number, marks the received rows of its cheques (the issued
// cheque of the same pair untouched), reads back with exact amounts, releases a cheque
// taken off it and, deleted, releases every one while another source's voucher of the
// same number stays.
TEST_P(ChequeDepositTest, SavesReadsBackChangesAndDeletesMarkingReceivedRowsOnly) {
    cheque("CHQ", "R1", "111", "BBL", "I", "1234.5678");
    cheque("AR", "RC1", "111", "BBL", "I", "1234.5678", "R", "1000");
    cheque("CHQ", "P1", "111", "BBL", "O", "50");
    cheque("SAL", "CS1", "222", "KTB", "I", "10");
    exec(
        "INSERT INTO tb_gl_trans2plm (bookid, docno, app_rec, doctype, docno_ref) VALUES ('JV', 'DX', 'GL', 'JV', "
        "'DX')");

    const QString proposed = proposal();
    ASSERT_FALSE(proposed.isEmpty());
    ChequeDeposit d = deposit({line("111", "BBL", "12.3456"), line("", ""), line("222", "KTB")});
    d.lines[0].amount = dec("1");  // what the screen held does not count: the register's amount does
    const TakenNumber taken = save(d, {}, proposed);
    EXPECT_EQ(taken.number, proposed);
    EXPECT_NE(proposal(), proposed);
    EXPECT_EQ(marks("111"), (QStringList{"AR|RC1|I|Y", "CHQ|P1|O|-", "CHQ|R1|I|Y"}));
    EXPECT_EQ(marks("222"), QStringList{"SAL|CS1|I|Y"});

    std::optional<ChequeDeposit> back = ChequeDepositStore(conn).load(taken.number.toLower());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->docno, taken.number);
    EXPECT_EQ(back->description, QStringLiteral("deposit"));
    ASSERT_EQ(back->lines.size(), 2);
    EXPECT_EQ(back->lines[0].amount, dec("1234.5678"));
    EXPECT_EQ(back->lines[0].fee, dec("12.3456"));
    EXPECT_EQ(back->lines[0].net(), dec("1222.2222"));
    EXPECT_EQ(back->lines[0].branchName, QStringLiteral("Silom"));
    EXPECT_EQ(back->lines[0].chqdate, QDate(2024, 3, 1));
    EXPECT_EQ(back->amount(), dec("1244.5678"));
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT amount FROM tb_chq_depositchq"))), dec("1244.5678"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT chqno, rowitem FROM tb_chq_depositchq_sub ORDER BY rowitem")),
              (QStringList{"111|1", "222|2"}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT chqno, chq_docno FROM v_chq_rep_chequedeposit ORDER BY rowitem")),
              (QStringList{"111|R1", "222|CS1"}));

    // Saved again without one cheque: only that one is back in hand.
    ChequeDeposit changed = *back;
    changed.lines.removeLast();
    save(changed, back->docno);
    EXPECT_EQ(marks("222"), QStringList{"SAL|CS1|I|N"});
    EXPECT_EQ(marks("111"), (QStringList{"AR|RC1|I|Y", "CHQ|P1|O|-", "CHQ|R1|I|Y"}));
    EXPECT_EQ(ChequeDepositStore(conn).inHand({}).size(), 1);

    remove(back->docno);
    EXPECT_EQ(marks("111"), (QStringList{"AR|RC1|I|N", "CHQ|P1|O|-", "CHQ|R1|I|N"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_depositchq")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_depositchq_sub")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm WHERE docno = 'DX'")), 1);
    // Another source's voucher under the deposit's own number stays too.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (bookid, docno, app_rec, doctype, docno_ref) "
                                "VALUES ('JV', ?, 'GL', 'JV', ?)"),
                 {QStringLiteral("D9"), QStringLiteral("D9")});
    save(deposit({line("111", "BBL")}, QStringLiteral("D9")));
    remove(QStringLiteral("D9"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm WHERE docno = 'D9'")), 1);
}

// The header's rules in order, then each line a received cheque in hand on no other
// deposit, its line named; nothing is stored by a refused save.
TEST_P(ChequeDepositTest, RefusesInOrderAndEveryLineNotAChequeInHand) {
    cheque("CHQ", "R1", "111", "BBL", "I", "100");
    cheque("CHQ", "P1", "333", "BBL", "O", "50");
    cheque("CHQ", "R4", "444", "BBL", "I", "70");
    exec("UPDATE tb_chq_chequetrans SET chqstatus = 'P' WHERE chqno = '444'");
    cheque("AR", "RC5", "555", "BBL", "I", "80", "R", "80");
    cheque("CHQ", "R6", "666", "BBL", "I", "90");
    save(deposit({line("666", "BBL")}, QStringLiteral("OTHER")));

    ChequeDeposit noDate = deposit({line("111", "BBL")}, QStringLiteral("D1"));
    noDate.docdate = QDate(2023, 5, 1);
    ChequeDeposit noNumber = deposit({line("111", "BBL")});
    ChequeDeposit noBook = deposit({line("111", "BBL")}, QStringLiteral("D1"));
    noBook.bookId.clear();
    ChequeDeposit badBook = noBook;
    badBook.bookId = QStringLiteral("ZZ");
    exec("UPDATE tb_sys_docruning SET running_yn = 0");  // typed numbers from here on
    const struct {
        ChequeDeposit doc;
        const char* message;
        int row;
    } cases[] = {
        {noDate, "ไม่อยู่ในรอบบัญชีปัจจุบัน", 0},
        {noNumber, "ไม่มีการบันทึก เลขที่เอกสาร", 0},
        {noBook, "ไม่มีการบันทึก เลขที่สมุดเงินฝาก", 0},
        {badBook, "ไม่พบ เลขที่สมุดเงินฝาก [ZZ]", 0},
        {deposit({line("111", "BBL"), line("111 ", "bbl")}, QStringLiteral("D1")), "รายการเช็ครับ ลำดับที่ 2 ซ้ำ", 2},
        {deposit({line("111", "BBL"), line("999", "BBL")}, QStringLiteral("D1")), "ลำดับที่ 2 เช็คเลขที่ 999 ไม่ใช่เช็ครับในมือ",
         2},
        {deposit({line("333", "BBL")}, QStringLiteral("D1")), "เช็คเลขที่ 333 ไม่ใช่เช็ครับในมือ", 1},
        {deposit({line("444", "BBL")}, QStringLiteral("D1")), "เช็คเลขที่ 444 ไม่ใช่เช็ครับในมือ", 1},
        {deposit({line("555", "BBL")}, QStringLiteral("D1")), "เช็คเลขที่ 555 ไม่ใช่เช็ครับในมือ", 1},
        {deposit({line("666", "BBL")}, QStringLiteral("D1")), "เช็คเลขที่ 666 ไม่ใช่เช็ครับในมือ", 1},
        {deposit({line("111", "BBL")}, QStringLiteral("OTHER")), "ซ้ำกับเลขที่เอกสาร", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        int row = -1;
        const QString message = refusal(c.doc, {}, &row);
        EXPECT_TRUE(message.contains(u8(c.message))) << message.toStdString();
        if (c.row > 0) {
            EXPECT_EQ(row, c.row);
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_depositchq")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_depositchq_sub")), 1);
        EXPECT_EQ(marks("111"), QStringList{"CHQ|R1|I|N"});
    }
    // A line already on another deposit, its mark cleared behind its back, is still refused.
    exec("UPDATE tb_chq_chequetrans SET depositchq = 'N' WHERE chqno = '666'");
    const QString onOther = refusal(deposit({line("666", "BBL")}, QStringLiteral("D1")));
    EXPECT_TRUE(onOther.contains(u8("อยู่ในใบนำฝากเลขที่ OTHER"))) << onOther.toStdString();
}

// A deposit one of whose cheques was cleared or returned since is neither changed nor deleted.
TEST_P(ChequeDepositTest, ADepositHoldingAClearedOrReturnedChequeIsFrozen) {
    for (const char* state : {"P", "R"}) {
        SCOPED_TRACE(state);
        cheque("CHQ", "R1", "111", "BBL", "I", "100");
        save(deposit({line("111", "BBL")}, QStringLiteral("D1")));
        {
            Transaction tx(conn);
            EXPECT_EQ(cheques::ChequeStates(conn).setState(
                          {QStringLiteral("111"), QStringLiteral("BBL"), postings::ChequeDirection::Received},
                          QLatin1String(state)),
                      1);
            tx.commit();
        }
        EXPECT_EQ(refusal(asShown(deposit({}, QStringLiteral("D1")), QStringLiteral("D1")), QStringLiteral("D1")),
                  kDepositFrozen);
        EXPECT_THROW(remove(QStringLiteral("D1")), DocumentFault);
        EXPECT_EQ(marks("111"), QStringList{"CHQ|R1|I|Y"});
        exec("DELETE FROM tb_chq_depositchq_sub");
        exec("DELETE FROM tb_chq_depositchq");
        exec("DELETE FROM tb_chq_chequetrans");
    }
}

// A failure in the header, the lines, the marks or the numbering stores nothing and
// leaves the series where it was.
TEST_P(ChequeDepositTest, AFailureAnywhereStoresNothing) {
    cheque("CHQ", "R1", "111", "BBL", "I", "100");
    cheque("CHQ", "R2", "222", "BBL", "I", "200");
    save(deposit({line("111", "BBL")}, QStringLiteral("KEEP")));
    for (const char* table : {"tb_chq_depositchq", "tb_chq_depositchq_sub", "tb_chq_chequetrans", "tb_sys_docruning"}) {
        SCOPED_TRACE(table);
        const QString proposed = proposal();
        breakTable(QLatin1String(table));
        EXPECT_ANY_THROW(save(deposit({line("222", "BBL")}), {}, proposed));
        if (QLatin1String(table) != QLatin1String("tb_sys_docruning")) {
            EXPECT_ANY_THROW(
                save(asShown(deposit({line("222", "BBL")}, QStringLiteral("KEEP")), QStringLiteral("KEEP")),
                     QStringLiteral("KEEP")));
            EXPECT_ANY_THROW(remove(QStringLiteral("KEEP")));
        }
        healTable(QLatin1String(table));
        EXPECT_EQ(proposal(), proposed);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_chq_depositchq")), QStringList{"KEEP"});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, chqno FROM tb_chq_depositchq_sub")), QStringList{"KEEP|111"});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT chqno, depositchq FROM tb_chq_chequetrans ORDER BY chqno")),
                  (QStringList{"111|Y", "222|N"}));
    }
}

// Two workstations deposit one cheque at once: one deposit holds it, the other is refused.
TEST_P(ChequeDepositTest, TwoWorkstationsDepositingOneChequeOneIsRefused) {
    cheque("CHQ", "R1", "111", "BBL", "I", "100");
    std::atomic<int> saved{0}, refused{0}, failed{0};
    auto run = [&](int i) {
        Connection c;
        if (!c.Open(connectionText())) {
            ++failed;
            return;
        }
        try {
            Transaction tx(c);
            ChequeDepositStore(c).save(deposit({line("111", "BBL")}, QStringLiteral("W%1").arg(i)), {});
            tx.commit();
            ++saved;
        } catch (const DocumentFault&) {
            ++refused;
        } catch (const std::exception&) {
            ++failed;
        }
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_depositchq_sub")), 1);
}

// The cheques in hand: received, introduced and not deposited, every one of them, by
// date; by number one per bank, for the user to choose.
TEST_P(ChequeDepositTest, ListsEveryChequeInHandAndEachOfOneNumber) {
    cheque("CHQ", "R1", "111", "BBL", "I", "100", "N", "0", "2024-03-02");
    cheque("CHQ", "R2", "111", "KTB", "I", "200", "N", "0", "2024-03-01");
    cheque("AR", "RC", "111", "KTB", "I", "200", "R", "100", "2024-03-05");
    cheque("CHQ", "P1", "111", "SCB", "O", "300");
    for (int i = 0; i < 150; ++i)
        cheque("SAL", qPrintable(QStringLiteral("S%1").arg(i)),
               qPrintable(QStringLiteral("9%1").arg(i, 3, 10, QLatin1Char('0'))), "BBL", "I", "1", "N", "0",
               "2024-04-01");
    ChequeDepositStore store(conn);
    EXPECT_EQ(store.inHand({}).size(), 152);
    const QVector<ChequeDepositLine> march = store.inHand({InHandDate::Cheque, QDate(2024, 3, 1), QDate(2024, 3, 31)});
    ASSERT_EQ(march.size(), 2);
    EXPECT_EQ(march[0].bankid, QStringLiteral("KTB"));
    EXPECT_EQ(march[0].fee, Decimal());
    EXPECT_EQ(store.inHand({InHandDate::Document, QDate(2024, 3, 2), QDate()}).size(), 151);
    const QVector<ChequeDepositLine> byNumber = store.inHandByNumber(QStringLiteral("111"));
    ASSERT_EQ(byNumber.size(), 2);
    EXPECT_EQ(byNumber[0].bankid, QStringLiteral("BBL"));
    EXPECT_EQ(byNumber[1].bankid, QStringLiteral("KTB"));
}

// The state belongs to the cheque in its direction: every row of it, not the other direction's.
TEST_P(ChequeDepositTest, TheStateMovesOnEveryRowOfTheChequeInItsDirection) {
    cheque("CHQ", "R1", "111", "BBL", "I", "100");
    cheque("AR", "RC1", "111", "BBL", "I", "100", "R", "40");
    cheque("GL", "JV1", "111", "BBL", "I", "100", "R", "60");
    cheque("CHQ", "P1", "111", "BBL", "O", "100");
    Transaction tx(conn);
    cheques::ChequeStates states(conn);
    const cheques::ChequeKey received{QStringLiteral("111"), QStringLiteral("BBL"),
                                      postings::ChequeDirection::Received};
    const cheques::HeldCheque h = states.lock(received);
    EXPECT_EQ(h.rows, 3);
    EXPECT_TRUE(h.introduced);
    EXPECT_EQ(h.amount, Decimal(100));
    EXPECT_FALSE(h.settled);
    EXPECT_EQ(states.setState(received, QStringLiteral("P")), 3);
    tx.commit();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT inout, chqstatus FROM tb_chq_chequetrans ORDER BY inout, apprecord")),
              (QStringList{"I|P", "I|P", "I|P", "O|W"}));
}

// The views name the direction: a cleared received cheque lists only itself, a returned
// cheque has no remainder, rows that use a remainder are no cheque of their own.
TEST_P(ChequeDepositTest, TheChequeViewsKeepToTheDirection) {
    cheque("CHQ", "R1", "111", "BBL", "I", "10000");
    cheque("AR", "RC1", "111", "BBL", "I", "10000", "R", "6000");
    cheque("CHQ", "P1", "111", "BBL", "O", "300");
    cheque("CHQ", "R2", "222", "BBL", "I", "500");
    exec("UPDATE tb_chq_chequetrans SET chqstatus = 'R' WHERE chqno = '222'");
    exec("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id) VALUES ('IP1', 'IP', '2024-03-20', 'B1')");
    exec(
        "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, feeamount, rowitem) "
        "VALUES ('IP1', 'IP', '111', 'BBL', 10000, 15, 1)");
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, description FROM v_chq_listchequeresult")),
              QStringList{"IP1|payer R1"});
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT amountin FROM v_chq_listchequeresult"))), dec("9985"));
    QStringList remain;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT chqno, remain FROM v_chq_chqinremain ORDER BY chqno"));
    while (q.next()) remain << textFromDb(q.value(0)) + QLatin1Char('|') + decimalFromDb(q.value(1)).toString(2);
    EXPECT_EQ(remain, QStringList{"111|4000.00"});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM v_chq_chqoutremain")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, personname FROM v_chq_intrans ORDER BY docno")),
              (QStringList{"R1|customer one", "R2|customer one"}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, personname FROM v_chq_outtrans")), QStringList{"P1|supplier one"});
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT chqreturn FROM v_chq_intrans WHERE docno = 'R2'"))),
              Decimal(500));
}

// A cheque is its bank, number and direction: an issued cheque of the same pair cleared
// leaves the received one in hand and depositable; cheques cleared or returned without a
// deposit are not offered by the in-hand list, the typed look-up or the find list.
TEST_P(ChequeDepositTest, ACheckOfTheOtherDirectionLeavesTheChequeInHandAndOnlyDepositableChequesAreListed) {
    cheque("AR", "R1", "111", "BBL", "I", "500");
    cheque("AP", "P1", "111", "BBL", "O", "700");
    ASSERT_EQ(refusal(deposit({line("111", "BBL")}, u8("D1"))), QString());
    exec("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id) VALUES ('OP1', 'OP', '2024-03-20', 'B1')");
    exec(
        "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, feeamount, rowitem) "
        "VALUES ('OP1', 'OP', '111', 'BBL', 700, 0, 1)");
    exec("UPDATE tb_chq_chequetrans SET chqstatus = 'P' WHERE inout = 'O'");
    {
        Transaction tx(conn);
        EXPECT_FALSE(
            cheques::ChequeStates(conn).lock({u8("111"), u8("BBL"), postings::ChequeDirection::Received}).settled);
        EXPECT_TRUE(
            cheques::ChequeStates(conn).lock({u8("111"), u8("BBL"), postings::ChequeDirection::Issued}).settled);
    }
    // The deposit holding the received one is not frozen by the issued one's clearing.
    EXPECT_EQ(refusal(asShown(deposit({line("111", "BBL")}, u8("D1")), u8("D1")), u8("D1")), QString());
    EXPECT_NO_THROW(remove(u8("D1")));
    EXPECT_EQ(refusal(deposit({line("111", "BBL")}, u8("D2"))), QString());
    remove(u8("D2"));

    // Cleared (by a clearing line) or returned without a deposit: not offered.
    cheque("AR", "R2", "222", "BBL", "I", "300");
    cheque("AR", "R3", "333", "BBL", "I", "400");
    cheque("AR", "R4", "444", "BBL", "I", "600");
    exec("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id) VALUES ('IP1', 'IP', '2024-03-20', 'B1')");
    exec(
        "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, feeamount, rowitem) "
        "VALUES ('IP1', 'IP', '222', 'BBL', 300, 0, 1)");
    exec("UPDATE tb_chq_chequetrans SET chqstatus = 'R' WHERE chqno = '333'");
    ChequeDepositStore store(conn);
    QStringList listed;
    for (const ChequeDepositLine& l : store.inHand({})) listed << l.chqno.trimmed();
    EXPECT_EQ(listed, (QStringList{"111", "444"}));
    EXPECT_TRUE(store.inHandByNumber(u8("222")).isEmpty());
    EXPECT_TRUE(store.inHandByNumber(u8("333")).isEmpty());
    EXPECT_EQ(store.inHandByNumber(u8("111")).size(), 1);
    const CodeSearch find = inHandSearch();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT chqno FROM (%1) f ORDER BY chqno").arg(find.sql)),
              (QStringList{"111", "444"}));
    for (const char* chqno : {"222", "333"}) EXPECT_FALSE(refusal(deposit({line(chqno, "BBL")})).isEmpty()) << chqno;
}

// A locked period takes no new deposit and keeps its deposits from change and delete; a
// fee below 0 or above the cheque is refused.
TEST_P(ChequeDepositTest, ALockedPeriodAndAnImpossibleFeeAreRefused) {
    cheque("AR", "R1", "111", "BBL", "I", "500");
    cheque("AR", "R2", "222", "BBL", "I", "300");
    const QString locked = u8("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");
    EXPECT_EQ(refusal(deposit({line("111", "BBL", "-1")}, u8("D1"))), u8("รายการเช็ครับ ลำดับที่ 1 ค่าธรรมเนียม ติดลบไม่ได้"));
    EXPECT_EQ(refusal(deposit({line("111", "BBL", "500.01")}, u8("D1"))),
              u8("รายการเช็ครับ ลำดับที่ 1 ค่าธรรมเนียม เกินมูลค่าเช็ค 500.00"));
    ASSERT_EQ(refusal(deposit({line("111", "BBL", "10")}, u8("D1"))), QString());
    exec("UPDATE tb_gl_periodsub SET gllock = 1");
    EXPECT_EQ(refusal(deposit({line("222", "BBL")}, u8("D2"))), locked);
    EXPECT_EQ(refusal(asShown(deposit({line("111", "BBL", "20")}, u8("D1")), u8("D1")), u8("D1")), locked);
    QString deleted;
    try {
        remove(u8("D1"));
    } catch (const DocumentFault& r) {
        deleted = r.message;
    }
    EXPECT_EQ(deleted, locked);
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM tb_chq_depositchq_sub WHERE docno = 'D1' AND feeamount = 10")), 1);
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM tb_chq_depositchq")), 1);
}

// Two workstations changing one deposit: the later save of what it read before the other's
// save is refused on the locked row, naming who saved first; nothing is lost.
TEST_P(ChequeDepositTest, TheSecondOfTwoWorkstationsChangingOneDepositIsRefusedNamingTheFirst) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    cheque("CHQ", "R1", "111", "BBL", "I", "500");
    ASSERT_EQ(refusal(deposit({line("111", "BBL")}, QStringLiteral("V-1"))), QString());
    ChequeDeposit mine = *ChequeDepositStore(conn).load(QStringLiteral("V-1"));
    ChequeDeposit theirs = *ChequeDepositStore(other).load(QStringLiteral("V-1"));
    theirs.description = QStringLiteral("theirs");
    theirs.emprec = QStringLiteral("E2");
    {
        Transaction tx(other);
        ChequeDepositStore(other).save(theirs, QStringLiteral("V-1"));
        tx.commit();
    }
    mine.description = QStringLiteral("mine");
    EXPECT_EQ(refusal(mine, QStringLiteral("V-1")),
              u8("เอกสารเลขที่ V-1 ถูกแก้ไขโดย E2 หลังจากที่เปิดขึ้นมาแล้ว\r\nโปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข.."));
    ChequeDeposit stored = *ChequeDepositStore(conn).load(QStringLiteral("V-1"));
    EXPECT_EQ(stored.description, QStringLiteral("theirs"));
    stored.description = QStringLiteral("mine");
    EXPECT_EQ(refusal(stored, QStringLiteral("V-1")), QString());
}

// Values the tables cannot hold are refused before the engine sees them, each naming its
// field or its line and column in Thai; nothing is written, no cheque marked.
TEST_P(ChequeDepositTest, ValuesItsTablesCannotHoldAreRefusedNamingTheField) {
    cheque("CHQ", "R1", "111", "BBL", "I", "500");
    cheque("CHQ", "R2", "222", "KTB", "I", "700");
    const QString far = gobjKeelwork().DateOutOfRange(u8("วันที่เอกสาร"), QDate(9999, 12, 31));
    struct Case {
        const char* what;
        std::function<void(ChequeDeposit&)> change;
        QString message;  // the refusal starts with it
        int row;
    };
    const Case cases[] = {
        {"number", [](ChequeDeposit& d) { d.docno = QString(21, QLatin1Char('N')); },
         u8("เลขที่เอกสาร ยาว 21 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร"), 0},
        {"date", [](ChequeDeposit& d) { d.docdate = QDate(9999, 12, 31); }, far, 0},
        {"bank book", [](ChequeDeposit& d) { d.bookId = QString(21, QLatin1Char('B')); },
         u8("เลขที่สมุดเงินฝาก ยาว 21 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร"), 0},
        {"description", [](ChequeDeposit& d) { d.description = QString(201, QLatin1Char('d')); },
         u8("อธิบาย ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร"), 0},
        {"cheque number", [](ChequeDeposit& d) { d.lines[1].chqno = QString(21, QLatin1Char('9')); },
         u8("รายการเช็ครับ ลำดับที่ 2 เลขที่เช็ค ยาว 21 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร"), 2},
        {"bank", [](ChequeDeposit& d) { d.lines[0].bankid = QStringLiteral("BBLBBL"); },
         u8("รายการเช็ครับ ลำดับที่ 1 ธนาคาร ยาว 6 ตัวอักษร เกินกว่าที่เก็บได้ 5 ตัวอักษร"), 1},
        {"fees past an amount", [](ChequeDeposit& d) { d.lines[0].fee = d.lines[1].fee = dec("99999999999999.9999"); },
         decimalOutOfRangeMessage(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChequeDeposit d = deposit({line("111", "BBL"), line("222", "KTB")}, QStringLiteral("V-1"));
        c.change(d);
        int row = -1;
        const QString message = refusal(d, {}, &row);
        EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_depositchq")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequetrans WHERE depositchq = 'Y'")), 0);
    }
}

INSTANTIATE_DB_TEST(ChequeDepositTest);

}  // namespace
