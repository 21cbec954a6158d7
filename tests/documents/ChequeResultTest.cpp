// Clearing and return documents of cheques as values on both engines, no widget created:
// every kind saves, reads back, changes and deletes, moving its cheques' states in its
// own direction and staging its voucher under its own source; the rules refuse in order;
// a posted voucher and a locked period are refused; a failure anywhere stores nothing;
// two workstations taking one cheque at once: one is refused.
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "documents/PostedState.h"
#include "documents/cheques/ChequeDeposit.h"
#include "documents/cheques/ChequeResult.h"
#include "documents/trading/TradingVoucher.h"
#include "support/CompanyDbFixture.h"
#include "support/KeptBankMonths.h"
#include "support/OpenPeriods.h"

#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

using K = ChequeResultDocKind;

class ChequeResultTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        openPeriods(conn, {{1, QDate(2024, 1, 1), QDate(2024, 6, 30)}, {2, QDate(2024, 7, 1), QDate(2024, 12, 31)}});
        for (const char* a : {"1110", "1120", "1131", "1132", "1140", "2111", "2112", "2140", "5300"})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES (?, ?, 0)"),
                         {QLatin1String(a), u8("บัญชี ") + QLatin1String(a)});
        exec("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES ('B1', 'CUR', 'one', '1110')");
        exec("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES ('B2', 'CUR', 'two', '1120')");
        exec("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('BR1', 'silom')");
        exec("INSERT INTO tb_ar_person (id, name, acc_no) VALUES ('C1', 'customer one', '1132')");
        exec("INSERT INTO tb_ar_person (id, name, acc_no) VALUES ('C2', 'customer two', '1131')");
        exec("INSERT INTO tb_ap_person (id, name, acc_no) VALUES ('S1', 'supplier one', '2111')");
        exec("INSERT INTO tb_ap_person (id, name, acc_no) VALUES ('S2', 'supplier two', '2112')");
        exec("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')");
        exec("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00000', 'head office')");
        exec("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00000' WHERE patternid LIKE '$CQ%'");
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
        // Received cheques of customers, issued ones on book B1 (203 on B2); 101/BBL is
        // both a received and an issued cheque, and the received one is used twice.
        cheque("CHQ", "R1", "101", "BBL", "I", "5000", "C1");
        cheque("AR", "RC1", "101", "BBL", "I", "5000", "C2", "R");  // the person is the introducing row's
        cheque("CHQ", "R2", "102", "KTB", "I", "2500", "C1");
        cheque("SAL", "CS1", "103", "BBL", "I", "1000", "C2");
        cheque("CHQ", "P1", "101", "BBL", "O", "700", "S1");
        cheque("CHQ", "P2", "201", "BBL", "O", "3000", "S1");
        cheque("AP", "PY1", "202", "SCB", "O", "500", "S2");
        cheque("CHQ", "P3", "203", "KTB", "O", "90", "S2", "N", "B2");
    }

    void exec(const char* sql) { conn.Execute(QString::fromUtf8(sql)); }
    qint64 count(const QString& sql, const QVariantList& params = {}) { return toInteger(conn.Scalar(sql, params)); }

    void cheque(const char* module, const char* docno, const char* chqno, const char* bankid, const char* inout,
                const char* amount, const char* person, const char* status = "N", const char* book = "B1") {
        const QDate d(2024, 3, 1);
        conn.Execute(
            QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, docdate, "
                           "personid, acc_id, bankid, bankbranchid, chqno, chqdate, chqstatus, amount, inout, "
                           "depositchq, status) VALUES (?, '', ?, '', 1, ?, ?, ?, ?, 'BR1', ?, ?, 'W', ?, ?, ?, ?)"),
            {QLatin1String(module), QLatin1String(docno), d, QLatin1String(person),
             *inout == 'O' ? QVariant(QLatin1String(book)) : QVariant(), QLatin1String(bankid), QLatin1String(chqno), d,
             QVariant::fromValue(dec(amount)), QLatin1String(inout),
             *inout == 'I' ? QVariant(QStringLiteral("N")) : QVariant(), QLatin1String(status)});
    }

    static ChequeResultLine line(const char* chqno, const char* bankid, const char* fee = "0") {
        ChequeResultLine l;
        l.chqno = QLatin1String(chqno);
        l.bankid = QLatin1String(bankid);
        l.fee = dec(fee);
        l.amount = dec("999999");  // the register's amount is stored, whatever the screen held
        return l;
    }
    static ChequeResultDocument document(K kind, QVector<ChequeResultLine> lines, const QString& docno = QString()) {
        ChequeResultDocument d;
        d.kind = kind;
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        d.bookId = QStringLiteral("B1");
        d.description = QStringLiteral("  result  ");
        d.emprec = QStringLiteral("E1");
        d.lines = std::move(lines);
        return d;
    }

    TakenNumber save(const ChequeResultDocument& d, const QString& stored = {}, const QString& proposed = {},
                     const std::optional<postings::StagedVoucher>& typed = std::nullopt) {
        // A voucher typed on the ledger page travels in the value.
        ChequeResultDocument shown = d;
        if (typed) {
            shown.ledger.setStored(typed);
            shown.ledger.edited = true;
        }
        Transaction tx(conn);
        const TakenNumber n = ChequeResultStore(conn).save(shown, stored, proposed);
        tx.commit();
        return n;
    }
    // The value with the version of the stored header, as a window holds it once it read the document.
    ChequeResultDocument asShown(ChequeResultDocument d, const QString& stored) {
        if (const std::optional<ChequeResultDocument> s = ChequeResultStore(conn).load(d.kind, stored))
            d.version = s->version;
        return d;
    }
    void remove(K kind, const QString& docno) {
        Transaction tx(conn);
        const std::optional<ChequeResultDocument> shown = ChequeResultStore(conn).load(kind, docno);
        ChequeResultStore(conn).remove(kind, docno, shown ? shown->version : std::nullopt);
        tx.commit();
    }
    QString refusal(const ChequeResultDocument& d, const QString& stored = {},
                    const std::optional<postings::StagedVoucher>& typed = std::nullopt, int* row = nullptr) {
        try {
            save(d, stored, {}, typed);
        } catch (const DocumentFault& r) {
            if (row) *row = r.row;
            return r.message;
        } catch (const NumberRefused& r) {
            if (row) *row = 0;  // the header's number
            return r.message;
        }
        return QString();
    }
    QString proposal(K kind) { return DocumentNumbering(conn).proposal(ChequeResultStore(conn).numberSource(kind)); }

    // Each cheque's states in a direction, "chqno/bank inout states" (every row's state).
    QStringList states() {
        QStringList out;
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT chqno, bankid, inout, chqstatus FROM tb_chq_chequetrans ORDER BY chqno, bankid, "
                           "inout, apprecord"));
        QString last;
        while (q.next()) {
            const QString key =
                QStringLiteral("%1/%2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
            if (key == last) {
                out.last() += q.value(3).toString();
            } else {
                out << key + QLatin1Char(' ') + q.value(3).toString();
                last = key;
            }
        }
        return out;
    }
    // The staged lines of the source, "accno Dr|Cr amount" in row order.
    QStringList staged(const postings::PostingSource& s) {
        QStringList out;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT accno, drcr, amount FROM tb_gl_transsub2plm WHERE app_rec = ? "
                                                "AND doctype = ? AND docno_ref = ? ORDER BY rowitem"),
                                 {s.module, s.kind, s.docno});
        while (q.next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(textFromDb(q.value(0)),
                            toInteger(q.value(1)) == 1 ? QStringLiteral("Dr") : QStringLiteral("Cr"),
                            decimalFromDb(q.value(2)).toString(2));
        return out;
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

    const QStringList kAllInHand{"101/BBL I WW", "101/BBL O W", "102/KTB I W", "103/BBL I W",
                                 "201/BBL O W",  "202/SCB O W", "203/KTB O W"};
};

// Each kind takes its series' number, moves its cheques (every row, its direction only),
// stores the register's amounts with its net rule, stages its voucher under its own
// source, releases a cheque taken off it and, deleted, puts every one back in hand.
TEST_P(ChequeResultTest, EveryKindSavesReadsBackChangesAndDeletes) {
    const struct {
        K kind;
        QVector<ChequeResultLine> lines;
        QStringList states;
        const char* amount;
        const char* fee;
        const char* total;
        QStringList voucher;
    } cases[] = {
        {K::ReceivedCleared,
         {line("101", "BBL", "10"), line("102", "KTB")},
         {"101/BBL I PP", "101/BBL O W", "102/KTB I P", "103/BBL I W", "201/BBL O W", "202/SCB O W", "203/KTB O W"},
         "7500",
         "10",
         "7490",
         {"1110 Dr 7490.00", "5300 Dr 10.00", "1140 Cr 7500.00"}},
        {K::IssuedCleared,
         {line("201", "BBL"), line("202", "SCB")},
         {"101/BBL I WW", "101/BBL O W", "102/KTB I W", "103/BBL I W", "201/BBL O P", "202/SCB O P", "203/KTB O W"},
         "3500",
         "0",
         "3500",
         {"2140 Dr 3500.00", "1110 Cr 3500.00"}},
        {K::ReceivedReturned,
         {line("101", "BBL"), line("103", "BBL", "100")},
         {"101/BBL I RR", "101/BBL O W", "102/KTB I W", "103/BBL I R", "201/BBL O W", "202/SCB O W", "203/KTB O W"},
         "6000",
         "100",
         "6100",
         {"1131 Dr 1000.00", "1132 Dr 5000.00", "5300 Dr 100.00", "1110 Cr 100.00", "1140 Cr 6000.00"}},
        {K::IssuedReturned,
         {line("202", "SCB", "20"), line("101", "BBL")},
         {"101/BBL I WW", "101/BBL O R", "102/KTB I W", "103/BBL I W", "201/BBL O W", "202/SCB O R", "203/KTB O W"},
         "1200",
         "20",
         "1180",
         {"2140 Dr 1200.00", "5300 Dr 20.00", "1110 Cr 20.00", "2111 Cr 700.00", "2112 Cr 500.00"}},
    };
    for (const auto& c : cases) {
        const ChequeResultKindRow& k = chequeResultKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        ChequeResultDocument d = document(c.kind, c.lines);
        ChequeResultLine blank;  // a line without a cheque is left out, its amounts with it
        blank.amount = dec("50");
        blank.fee = dec("7");
        d.lines.insert(1, blank);
        const QString proposed = proposal(c.kind);
        const TakenNumber taken = save(d, {}, proposed);
        EXPECT_EQ(taken.number, proposed);
        EXPECT_NE(proposal(c.kind), proposed) << "the series moved on";
        d.docno = taken.number;
        EXPECT_EQ(states(), c.states);

        const std::optional<ChequeResultDocument> back = ChequeResultStore(conn).load(c.kind, d.docno.toLower());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->docno, d.docno);
        EXPECT_EQ(back->description, QStringLiteral("result"));
        EXPECT_EQ(back->emprec, QStringLiteral("E1"));
        ASSERT_EQ(back->lines.size(), 2);
        EXPECT_EQ(back->lines[0].chqno, c.lines[0].chqno);
        EXPECT_EQ(back->lines[1].chqno, c.lines[1].chqno);
        EXPECT_EQ(back->lines[0].branchName, QStringLiteral("silom"));
        EXPECT_FALSE(back->lines[0].personName.isEmpty());
        EXPECT_EQ(back->lines[0].chqdate, QDate(2024, 3, 1));
        EXPECT_EQ(back->amount(), dec(c.amount));
        EXPECT_EQ(back->fee(), dec(c.fee));
        EXPECT_EQ(back->total(), dec(c.total));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequeresult_sub WHERE docno = ? AND doctype = ? "
                                        "AND rowitem IN (1, 2)"),
                         {d.docno, k.doctype}),
                  QStringList{QStringLiteral("2")});
        EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT total FROM tb_chq_chequeresult WHERE doctype = ?"),
                                            {k.doctype})),
                  dec(c.total));
        EXPECT_EQ(staged(d.postingSource()), c.voucher);
        const auto [kept, rebuilt] = keptAndRebuiltBankMonths(conn);
        EXPECT_EQ(kept, rebuilt);

        // The second cheque taken off: back in hand; the first stays with the document.
        ChequeResultDocument changed = *back;
        changed.lines.removeLast();
        save(changed, d.docno);
        EXPECT_EQ(ChequeResultStore(conn).load(c.kind, d.docno)->lines.size(), 1);
        EXPECT_NE(states(), kAllInHand);
        const auto [keptChanged, rebuiltChanged] = keptAndRebuiltBankMonths(conn);
        EXPECT_EQ(keptChanged, rebuiltChanged);

        remove(c.kind, d.docno);
        EXPECT_FALSE(ChequeResultStore(conn).load(c.kind, d.docno));
        EXPECT_EQ(states(), kAllInHand);
        EXPECT_TRUE(staged(d.postingSource()).isEmpty());
        EXPECT_TRUE(keptBankMonths(conn).isEmpty());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequeresult_sub")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm")), 0);
}

// A document shows its lines once each, in their order, whatever the register holds of
// their cheques (a second introducing row on another branch).
TEST_P(ChequeResultTest, LinesShowOnceEachInTheirOrder) {
    save(document(K::ReceivedCleared, {line("102", "KTB"), line("101", "BBL")}, QStringLiteral("O-1")));
    exec("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('BR2', 'asok')");
    exec(
        "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, personid, bankid, "
        "bankbranchid, chqno, chqstatus, amount, inout, status) VALUES ('SAL', '', 'S9', '', 1, 'C2', 'KTB', "
        "'BR2', '102', 'P', 2500, 'I', 'N')");
    const std::optional<ChequeResultDocument> d =
        ChequeResultStore(conn).load(K::ReceivedCleared, QStringLiteral("O-1"));
    ASSERT_TRUE(d);
    ASSERT_EQ(d->lines.size(), 2);
    EXPECT_EQ(d->lines[0].chqno, QStringLiteral("102"));
    EXPECT_EQ(d->lines[1].chqno, QStringLiteral("101"));
    EXPECT_EQ(d->amount(), dec("7500"));
}

// A clearing and a return under one number are two documents, each with its own voucher
// (in its own book: a voucher number is used once per book); deleting one leaves the
// other's. The bank statement view shows the clearing only.
TEST_P(ChequeResultTest, AClearingAndAReturnOfOneNumberKeepTheirOwnVouchers) {
    const ChequeResultDocument ip = document(K::ReceivedCleared, {line("102", "KTB")}, QStringLiteral("N-1"));
    const ChequeResultDocument ir = document(K::ReceivedReturned, {line("103", "BBL")}, QStringLiteral("N-1"));
    save(ip);
    EXPECT_EQ(refusal(ir), u8("เลขที่เอกสาร [N-1]\r\nมีการใช้บันทึกบัญชีแล้ว โปรดเปลี่ยนเลขที่เอกสารใหม่.."));
    exec("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('RV', 'returns')");
    exec("UPDATE tb_gl_pattern_voucher SET bookid = 'RV' WHERE patternid = '$CQ04'");
    save(ir);
    EXPECT_FALSE(refusal(document(K::ReceivedCleared, {}, QStringLiteral("n-1"))).isEmpty());
    EXPECT_EQ(staged(ip.postingSource()).size(), 2);
    EXPECT_EQ(staged(ir.postingSource()).size(), 2);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, chqno FROM v_chq_listchequeresult")),
              QStringList{QStringLiteral("N-1|102")});
    remove(K::ReceivedCleared, ip.docno);
    EXPECT_TRUE(staged(ip.postingSource()).isEmpty());
    EXPECT_EQ(staged(ir.postingSource()), (QStringList{"1131 Dr 1000.00", "1140 Cr 1000.00"}));
    EXPECT_TRUE(ChequeResultStore(conn).load(K::ReceivedReturned, QStringLiteral("N-1")));
}

// A typed number is held by a stored document of the kind in any letter case, not by one
// of the other kind, and is asked by the table's key, never by a walk of the documents.
TEST_P(ChequeResultTest, ANumberIsHeldInAnyLetterCaseAndAskedByTheKey) {
    save(document(K::ReceivedCleared, {line("102", "KTB")}, QStringLiteral("ab-1")));
    const NumberSource cleared = ChequeResultStore(conn).numberSource(K::ReceivedCleared);
    QStringList sent;
    conn.traceStatements(&sent);
    EXPECT_TRUE(cleared.holds(QStringLiteral(" AB-1 ")));
    conn.traceStatements(nullptr);
    EXPECT_TRUE(cleared.holds(QStringLiteral("ab-1")));
    EXPECT_FALSE(cleared.holds(QStringLiteral("AB-2")));
    EXPECT_FALSE(ChequeResultStore(conn).numberSource(K::ReceivedReturned).holds(QStringLiteral("AB-1")));

    const QString sql = sent.filter(QStringLiteral("tb_chq_chequeresult")).value(0).remove(QStringLiteral("prepare: "));
    ASSERT_FALSE(sql.isEmpty()) << sent.join(u'\n').toStdString();
    const QStringList values{QStringLiteral("AB-1"), chequeResultKind(K::ReceivedCleared).doctype};
    const QString plan = sentPlanOf(sql, values);
    if (isPg()) {
        EXPECT_TRUE(plan.contains(QStringLiteral("Index Cond: ((docno = "))) << plan.toStdString();
    } else {
        EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH tb_chq_chequeresult"))) << plan.toStdString();
        EXPECT_TRUE(plan.contains(QStringLiteral("docno=?"))) << plan.toStdString();
    }
}

// The rules, in the order the save asks them, each refusing with its message and line;
// nothing is stored and no cheque moves.
TEST_P(ChequeResultTest, TheRulesRefuseInOrder) {
    exec("UPDATE tb_gl_periodsub SET gllock = 1 WHERE glperiod = 2");
    save(document(K::ReceivedReturned, {line("103", "BBL")}, QStringLiteral("HOLD")));
    save(document(K::ReceivedCleared, {line("101", "BBL")}, QStringLiteral("HOLD2")));
    const QStringList before = states();
    struct Case {
        const char* name;
        K kind;
        std::function<void(ChequeResultDocument&)> change;
        QString message;
        int row;
    };
    const Case cases[] = {
        {"no date", K::ReceivedCleared, [](ChequeResultDocument& d) { d.docdate = QDate(); },
         u8("วันที่เอกสาร  [__/__/____] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ..."), 0},
        {"locked period", K::ReceivedCleared, [](ChequeResultDocument& d) { d.docdate = QDate(2024, 8, 1); },
         kResultLockedPeriod, 0},
        {"no number", K::IssuedCleared,
         [this](ChequeResultDocument& d) {
             exec("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = 'CHQ06'");
             d.docno = QStringLiteral(" ");
         },
         u8("ไม่มีการบันทึก เลขที่เอกสาร"), 0},
        {"no book", K::ReceivedCleared, [](ChequeResultDocument& d) { d.bookId = QStringLiteral("  "); },
         u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), 0},
        {"no such book", K::ReceivedCleared, [](ChequeResultDocument& d) { d.bookId = QStringLiteral("B9"); },
         u8("ไม่พบ เลขที่สมุดเงินฝาก [B9]"), 0},
        {"a cheque twice", K::ReceivedCleared,
         [](ChequeResultDocument& d) {
             d.lines = {line("101", "BBL"), ChequeResultLine{}, line("101", "bbl ")};
         },
         u8("รายการเช็ครับ ลำดับที่ 3 ซ้ำ โปรดระบุใหม่ "), 3},
        {"a fee on an issued clearing", K::IssuedCleared, [](ChequeResultDocument& d) { d.lines[0].fee = dec("5"); },
         u8("รายการเช็คจ่าย ลำดับที่ 1 ค่าธรรมเนียม ต้องเป็น 0 (เช็คจ่าย - ผ่าน ไม่มีค่าธรรมเนียม)"), 1},
        {"a negative fee", K::IssuedReturned, [](ChequeResultDocument& d) { d.lines[0].fee = dec("-0.01"); },
         u8("รายการเช็คจ่าย ลำดับที่ 1 ค่าธรรมเนียม ต้องไม่ติดลบ"), 1},
        {"a fee above its cheque", K::ReceivedCleared,
         [](ChequeResultDocument& d) { d.lines = {line("102", "KTB", "2500.01")}; },
         u8("รายการเช็ครับ ลำดับที่ 1 ค่าธรรมเนียม ต้องไม่มากกว่า มูลค่าเช็ค"), 1},
        {"a number matching nothing", K::ReceivedCleared,
         [](ChequeResultDocument& d) {
             d.lines = {line("102", "KTB"), line("999", "")};
         },
         u8("รายการเช็ครับ ลำดับที่ 2 ไม่พบเช็คเลขที่ 999 โปรดระบุใหม่ "), 2},
        {"an issued cheque taken for a received one", K::ReceivedCleared,
         [](ChequeResultDocument& d) { d.lines = {line("201", "BBL")}; },
         u8("รายการเช็ครับ ลำดับที่ 1 ไม่พบเช็คเลขที่ 201 โปรดระบุใหม่ "), 1},
        {"a cheque returned already", K::ReceivedCleared,
         [](ChequeResultDocument& d) { d.lines = {line("103", "BBL")}; },
         u8("รายการเช็ครับ ลำดับที่ 1 เช็คเลขที่ 103 อยู่ในเอกสารเลขที่ HOLD แล้ว"), 1},
        {"a cheque cleared already", K::ReceivedCleared,
         [](ChequeResultDocument& d) {
             d.lines = {line("102", "KTB"), line("101", "BBL")};
         },
         u8("รายการเช็ครับ ลำดับที่ 2 เช็คเลขที่ 101 อยู่ในเอกสารเลขที่ HOLD2 แล้ว"), 2},
        {"an issued cheque of another book", K::IssuedCleared,
         [](ChequeResultDocument& d) {
             d.lines = {line("201", "BBL"), line("203", "KTB")};
         },
         u8("รายการเช็คจ่าย ลำดับที่ 2 เช็คเลขที่ 203 ไม่ได้จ่ายจากสมุดเงินฝาก [B1] โปรดระบุใหม่ "), 2},
        {"a voucher without book", K::ReceivedCleared,
         [this](ChequeResultDocument&) {
             exec("UPDATE tb_gl_pattern_voucher SET bookid = NULL WHERE patternid = '$CQ03'");
         },
         u8("ไม่มีการบันทึก สมุดรายวัน"), 0},
        {"a pattern row without account", K::IssuedCleared,
         [this](ChequeResultDocument&) {
             exec("UPDATE tb_gl_pattern_voucher_sub SET accno = NULL WHERE patternid = '$CQ05' AND rowitem = 1");
         },
         kVoucherAccountsIncomplete, 1},
        {"a person without a ledger account", K::IssuedReturned,
         [this](ChequeResultDocument&) { exec("UPDATE tb_ap_person SET acc_no = 'GONE' WHERE id = 'S2'"); },
         u8("ไม่พบ รหัสบัญชี [GONE]"), 2},
        {"a posting document without lines", K::ReceivedReturned, [](ChequeResultDocument& d) { d.lines.clear(); },
         u8("ไม่มีรายการบันทึกบัญชี โปรดตรวจสอบอีกครั้ง.."), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChequeResultDocument d = document(
            c.kind,
            {c.kind == K::IssuedReturned || c.kind == K::IssuedCleared ? line("202", "SCB") : line("102", "KTB")},
            QStringLiteral("R-1"));
        c.change(d);
        int row = -1;
        EXPECT_EQ(refusal(d, {}, std::nullopt, &row), c.message);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequeresult")), 2);
        EXPECT_EQ(states(), before);
    }

    // A voucher typed with a negative amount, one on both sides, one off the chart.
    const ChequeResultDocument d = document(K::ReceivedCleared, {line("102", "KTB")}, QStringLiteral("T-1"));
    postings::StagedVoucher typed;
    typed.book = QStringLiteral("JV");
    typed.branchid = QStringLiteral("00000");
    const auto row = [](const char* accno, const char* debit, const char* credit) {
        postings::VoucherLine l;
        l.accno = QLatin1String(accno);
        l.debit = dec(debit);
        l.credit = dec(credit);
        return l;
    };
    typed.lines = {row("1110", "-100", "0"), row("1140", "0", "-100")};
    EXPECT_EQ(refusal(d, {}, typed), u8("บรรทัดที่ 1 จำนวนเงินติดลบ โปรดตรวจสอบอีกครั้ง"));
    typed.lines = {row("1110", "100", "100")};
    EXPECT_EQ(refusal(d, {}, typed), u8("บรรทัดที่ 1 มีทั้งเดบิตและเครดิต โปรดระบุด้านเดียว"));
    typed.lines = {row("1110", "100", "0"), row("-", "0", "100")};
    EXPECT_EQ(refusal(d, {}, typed), u8("ไม่พบ รหัสบัญชี [-]"));
    typed.lines = {row("1110", "2500", "0"), row("1140", "0", "2500")};
    EXPECT_EQ(refusal(d, {}, typed), QString());
    EXPECT_EQ(staged(d.postingSource()), (QStringList{"1110 Dr 2500.00", "1140 Cr 2500.00"}));

    // Without a voucher, a document of no cheque passes.
    ChequeResultDocument none = document(K::ReceivedCleared, {}, QStringLiteral("T-2"));
    none.ledger.post = false;
    EXPECT_EQ(refusal(none), QString());
}

// A voucher posted from another workstation and a locked period refuse the change and
// the delete, which then leave the document and its cheques as they were.
TEST_P(ChequeResultTest, APostedVoucherOrALockedPeriodFreezesTheDocument) {
    for (K kind : {K::ReceivedCleared, K::IssuedReturned}) {
        SCOPED_TRACE(chequeResultKind(kind).windowName.toStdString());
        const ChequeResultDocument d = document(
            kind, {kind == K::ReceivedCleared ? line("102", "KTB") : line("202", "SCB")}, QStringLiteral("F-1"));
        save(d);
        const QStringList held = states();
        ChequeResultDocument changed = asShown(d, d.docno);
        changed.lines.clear();
        changed.ledger.post = false;

        Connection second;
        ASSERT_TRUE(second.Open(connectionText())) << second.lastError().toStdString();
        second.Execute(QStringLiteral(
            "INSERT INTO tb_gl_trans (apprecord, bookid, docno, postgl) VALUES ('CHQ', 'JV', 'F-1', 1)"));
        second.Close();
        EXPECT_EQ(refusal(changed, d.docno), kResultPostedEdit);
        EXPECT_THROW(remove(kind, d.docno), DocumentFault);
        exec("DELETE FROM tb_gl_trans");

        exec("UPDATE tb_gl_periodsub SET gllock = 1 WHERE glperiod = 1");
        EXPECT_EQ(refusal(changed, d.docno), kResultLockedPeriod);
        EXPECT_THROW(remove(kind, d.docno), DocumentFault);
        exec("UPDATE tb_gl_periodsub SET gllock = 0");
        EXPECT_EQ(states(), held);
        EXPECT_EQ(ChequeResultStore(conn).load(kind, d.docno)->lines.size(), 1);
        remove(kind, d.docno);
    }
}

// A failure of the header, the lines, the state move, the voucher or the numbering
// stores nothing: no document, every cheque where it was, the series where it was.
TEST_P(ChequeResultTest, AFailureAnywhereStoresNothing) {
    const ChequeResultDocument keep = document(K::IssuedReturned, {line("201", "BBL")}, QStringLiteral("KEEP"));
    save(keep);
    const QStringList held = states();
    for (const char* table : {"tb_chq_chequeresult", "tb_chq_chequeresult_sub", "tb_chq_chequetrans", "tb_gl_trans2plm",
                              "tb_gl_transsub2plm", "tb_sys_docruning"}) {
        SCOPED_TRACE(table);
        const QString proposed = proposal(K::IssuedReturned);
        breakTable(QLatin1String(table));
        EXPECT_ANY_THROW(save(document(K::IssuedReturned, {line("202", "SCB")}), {}, proposed));
        ChequeResultDocument changed = asShown(keep, keep.docno);
        changed.lines = {line("202", "SCB")};
        if (QLatin1String(table) != QLatin1String("tb_sys_docruning")) {
            EXPECT_ANY_THROW(save(changed, keep.docno));
            EXPECT_ANY_THROW(remove(K::IssuedReturned, keep.docno));
        }
        healTable(QLatin1String(table));
        EXPECT_EQ(proposal(K::IssuedReturned), proposed);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequeresult")), 1);
        EXPECT_EQ(ChequeResultStore(conn).load(K::IssuedReturned, keep.docno)->lines.value(0).chqno,
                  QStringLiteral("201"));
        EXPECT_EQ(states(), held);
        EXPECT_EQ(staged(keep.postingSource()), (QStringList{"2140 Dr 3000.00", "2111 Cr 3000.00"}));
    }
}

// Two workstations clear and return one cheque at once: one document holds it, the
// other is refused.
TEST_P(ChequeResultTest, TwoWorkstationsTakingOneChequeOneIsRefused) {
    std::atomic<int> saved{0}, refused{0}, failed{0};
    auto run = [&](int i) {
        Connection c;
        if (!c.Open(connectionText())) {
            ++failed;
            return;
        }
        try {
            Transaction tx(c);
            ChequeResultStore(c).save(document(i == 0 ? K::ReceivedCleared : K::ReceivedReturned, {line("102", "KTB")},
                                               QStringLiteral("W%1").arg(i)),
                                      {});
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
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequeresult_sub")), 1);
}

// Two workstations at once on the same two cheques listed in opposite orders, a clearing
// against a clearing and a deposit against a clearing: the cheques are claimed in one order,
// so neither save meets a deadlock; the second waits and is then refused naming a cheque.
TEST_P(ChequeResultTest, TwoSavesOfTheSameChequesInOppositeOrdersNeverDeadlock) {
    enum class Save { Clearing, Deposit };
    const struct {
        const char* name;
        Save first;
    } cases[] = {{"two clearings", Save::Clearing}, {"a deposit and a clearing", Save::Deposit}};
    for (const auto& c : cases)
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            std::atomic<int> opened{0};
            QStringList refusals(2), failures(2);
            auto run = [&](int i) {
                Connection on;
                if (!on.Open(connectionText())) {
                    failures[i] = on.lastError();
                    ++opened;
                    return;
                }
                ++opened;
                while (opened < 2) std::this_thread::yield();
                const QString docno = QStringLiteral("W%1").arg(i);
                try {
                    Transaction tx(on);
                    if (i == 0 && c.first == Save::Deposit) {
                        ChequeDeposit d;
                        d.docno = docno;
                        d.docdate = QDate(2024, 3, 15);
                        d.bookId = QStringLiteral("B1");
                        d.emprec = QStringLiteral("E1");
                        for (const char* n : {"102", "103"}) {
                            ChequeDepositLine l;
                            l.chqno = QLatin1String(n);
                            l.bankid = QLatin1String(n[2] == '2' ? "KTB" : "BBL");
                            d.lines << l;
                        }
                        ChequeDepositStore(on).save(d, {});
                    } else {
                        QVector<ChequeResultLine> lines{line("102", "KTB"), line("103", "BBL")};
                        if (i == 1) std::reverse(lines.begin(), lines.end());
                        ChequeResultStore(on).save(document(K::ReceivedCleared, lines, docno), {});
                    }
                    tx.commit();
                } catch (const DocumentFault& r) {
                    refusals[i] = r.message.isEmpty() ? QStringLiteral("refused") : r.message;
                } catch (const std::exception& e) {
                    failures[i] = QString::fromUtf8(e.what());
                }
            };
            std::thread a(run, 0), b(run, 1);
            a.join();
            b.join();
            EXPECT_EQ(failures, QStringList(2));
            const int refused = int(!refusals[0].isEmpty()) + int(!refusals[1].isEmpty());
            // A clearing of deposited cheques is their usual road: only a deposit after the clearing is refused.
            EXPECT_EQ(refused, c.first == Save::Clearing ? 1 : refused);
            EXPECT_LE(refused, 1);
            for (const QString& r : refusals)
                if (!r.isEmpty()) {
                    EXPECT_TRUE(r.contains(u8("เช็คเลขที่ 10"))) << r.toStdString();
                }
            for (int i = 1; i >= 0; --i) {  // a clearing before the deposit it clears
                Transaction tx(conn);
                const QString docno = QStringLiteral("W%1").arg(i);
                if (i == 0 && c.first == Save::Deposit) {
                    if (const auto shown = ChequeDepositStore(conn).load(docno))
                        ChequeDepositStore(conn).remove(docno, shown->version);
                } else if (const auto shown = ChequeResultStore(conn).load(K::ReceivedCleared, docno)) {
                    ChequeResultStore(conn).remove(K::ReceivedCleared, docno, shown->version);
                }
                tx.commit();
            }
        }
}

// The cheques in hand of a kind: its direction only, state "W", the issued ones of the
// header's book; by number one per bank, for the user to choose.
TEST_P(ChequeResultTest, ListsTheChequesInHandOfTheKind) {
    save(document(K::ReceivedReturned, {line("103", "BBL")}, QStringLiteral("HOLD")));
    cheque("CHQ", "R9", "102", "SCB", "I", "10", "C2");
    ChequeResultStore store(conn);
    const auto numbers = [](const QVector<ChequeResultLine>& lines) {
        QStringList out;
        for (const ChequeResultLine& l : lines) out << l.chqno + QLatin1Char('/') + l.bankid;
        return out;
    };
    EXPECT_EQ(numbers(store.inHand(K::ReceivedCleared, {}, QStringLiteral("B2"))),
              (QStringList{"101/BBL", "102/KTB", "102/SCB"}));
    EXPECT_EQ(numbers(store.inHand(K::IssuedCleared, {}, QStringLiteral("B1"))),
              (QStringList{"101/BBL", "201/BBL", "202/SCB"}));
    EXPECT_EQ(numbers(store.inHand(K::IssuedReturned, {}, QStringLiteral("B2"))), QStringList{"203/KTB"});
    const InHandCriteria later{InHandDate::Cheque, QDate(2024, 3, 2), QDate()};
    EXPECT_TRUE(store.inHand(K::ReceivedCleared, later, QString()).isEmpty());
    EXPECT_EQ(numbers(store.inHandByNumber(K::ReceivedCleared, QStringLiteral("102"), QString())),
              (QStringList{"102/KTB", "102/SCB"}));
    EXPECT_EQ(store.inHandByNumber(K::ReceivedCleared, QStringLiteral("102"), QString()).value(0).personName,
              QStringLiteral("customer one"));
    EXPECT_TRUE(store.inHandByNumber(K::ReceivedCleared, QStringLiteral("103"), QString()).isEmpty());
    EXPECT_TRUE(store.inHandByNumber(K::IssuedCleared, QStringLiteral("203"), QStringLiteral("B1")).isEmpty());
}

// Two workstations changing one clearing: the later save of what it read before the
// other's save is refused on the locked row, naming who saved first; nothing is lost.
TEST_P(ChequeResultTest, TheSecondOfTwoWorkstationsChangingOneDocumentIsRefusedNamingTheFirst) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    save(document(K::ReceivedCleared, {line("102", "KTB")}, QStringLiteral("V-1")));
    ChequeResultDocument mine = *ChequeResultStore(conn).load(K::ReceivedCleared, QStringLiteral("V-1"));
    ChequeResultDocument theirs = *ChequeResultStore(other).load(K::ReceivedCleared, QStringLiteral("V-1"));
    theirs.description = QStringLiteral("theirs");
    theirs.emprec = QStringLiteral("E2");
    {
        Transaction tx(other);
        ChequeResultStore(other).save(theirs, QStringLiteral("V-1"));
        tx.commit();
    }
    mine.description = QStringLiteral("mine");
    EXPECT_EQ(refusal(mine, QStringLiteral("V-1")),
              u8("เอกสารเลขที่ V-1 ถูกแก้ไขโดย E2 หลังจากที่เปิดขึ้นมาแล้ว\r\nโปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข.."));
    ChequeResultDocument stored = *ChequeResultStore(conn).load(K::ReceivedCleared, QStringLiteral("V-1"));
    EXPECT_EQ(stored.description, QStringLiteral("theirs"));
    stored.description = QStringLiteral("mine");
    EXPECT_EQ(refusal(stored, QStringLiteral("V-1")), QString());
}

// Values the tables cannot hold are refused before the engine sees them, each naming its
// field or its line and column in Thai; nothing is written, no cheque's state moved.
TEST_P(ChequeResultTest, ValuesItsTablesCannotHoldAreRefusedNamingTheField) {
    const QStringList before = states();
    const QString far = gobjKeelwork().DateOutOfRange(u8("วันที่เอกสาร"), QDate(9999, 12, 31));
    struct Case {
        const char* what;
        std::function<void(ChequeResultDocument&)> change;
        QString message;  // the refusal starts with it
        int row;
    };
    const Case cases[] = {
        {"number", [](ChequeResultDocument& d) { d.docno = QString(21, QLatin1Char('N')); },
         u8("เลขที่เอกสาร ยาว 21 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร"), 0},
        {"date", [](ChequeResultDocument& d) { d.docdate = QDate(9999, 12, 31); }, far, 0},
        {"bank book", [](ChequeResultDocument& d) { d.bookId = QString(21, QLatin1Char('B')); },
         u8("เลขที่สมุดเงินฝาก ยาว 21 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร"), 0},
        {"description", [](ChequeResultDocument& d) { d.description = QString(201, QLatin1Char('d')); },
         u8("อธิบาย ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร"), 0},
        {"cheque number", [](ChequeResultDocument& d) { d.lines[1].chqno = QString(21, QLatin1Char('9')); },
         u8("รายการเช็ครับ ลำดับที่ 2 เลขที่เช็ค ยาว 21 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร"), 2},
        {"bank", [](ChequeResultDocument& d) { d.lines[0].bankid = QStringLiteral("KTBKTB"); },
         u8("รายการเช็ครับ ลำดับที่ 1 ธนาคาร ยาว 6 ตัวอักษร เกินกว่าที่เก็บได้ 5 ตัวอักษร"), 1},
        {"fees past an amount",
         [](ChequeResultDocument& d) { d.lines[0].fee = d.lines[1].fee = dec("99999999999999.9999"); },
         decimalOutOfRangeMessage(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChequeResultDocument d =
            document(K::ReceivedCleared, {line("102", "KTB"), line("103", "BBL")}, QStringLiteral("R-1"));
        c.change(d);
        int row = -1;
        const QString message = refusal(d, {}, std::nullopt, &row);
        EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequeresult")), 0);
        EXPECT_EQ(states(), before);
    }
}

INSTANTIATE_DB_TEST(ChequeResultTest);

}  // namespace
