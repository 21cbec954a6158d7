// The cheque register entries as values on both engines, both registers from one table of
// cases: saved under their series' number, read back, changed, renumbered and deleted;
// one number space for both registers; a duplicate, settled or deposited cheque refused;
// what later documents took of a cheque kept; the state set on every row of the cheque;
// an amount, bank or cheque date no entry can hold refused naming the field;
// two workstations registering one cheque at once: one is refused; two changing one entry:
// the later save of what it read before the other's is refused and nothing is lost.
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "documents/cheques/ChequeRegister.h"
#include "support/CompanyDbFixture.h"
#include "support/LockWaits.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using postings::ChequeDirection;

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

struct Side {
    ChequeDirection direction;
    const char* inout;
    const char* person;
    const char* prefix;  // of the series' numbers
};
const Side kSides[] = {{ChequeDirection::Received, "I", "C1", "CI"}, {ChequeDirection::Issued, "O", "S1", "CO"}};

class ChequeRegisterTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        exec("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'customer')");
        exec("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'supplier')");
        exec("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'bangkok')");
    }
    void exec(const char* sql) { conn.Execute(QString::fromUtf8(sql)); }
    qint64 count(const QString& sql, const QVariantList& params = {}) { return toInteger(conn.Scalar(sql, params)); }

    static ChequeRegisterEntry entry(const Side& s, const char* chqno = "111", const char* docno = "") {
        ChequeRegisterEntry e;
        e.direction = s.direction;
        e.docno = QLatin1String(docno);
        e.docdate = QDate(2024, 3, 1);
        e.personid = QLatin1String(s.person);
        e.paydesc = QStringLiteral("payer");
        if (s.direction == ChequeDirection::Issued) {
            e.bankBook = QStringLiteral("B1");
            e.accType = QStringLiteral("SAV");
        }
        e.bankid = QStringLiteral("BBL");
        e.chqno = QLatin1String(chqno);
        e.chqdate = QDate(2024, 3, 31);
        e.amount = dec("10000");
        e.description = QStringLiteral("entry");
        e.emprec = QStringLiteral("E1");
        return e;
    }
    // Saves the value as a window holds it once it read the stored row again (its version).
    TakenNumber save(const ChequeRegisterEntry& e, const QString& stored = {}, const QString& proposed = {}) {
        ChequeRegisterEntry shown = e;
        if (!stored.isEmpty())
            if (const auto s = ChequeRegisterStore(conn, e.direction).load(stored)) shown.version = s->version;
        return saveOn(conn, shown, stored, proposed);
    }
    static TakenNumber saveOn(Connection& c, const ChequeRegisterEntry& e, const QString& stored,
                              const QString& proposed = {}) {
        Transaction tx(c);
        const TakenNumber n = ChequeRegisterStore(c, e.direction).save(e, stored, proposed);
        tx.commit();
        return n;
    }
    QString refusal(const ChequeRegisterEntry& e, const QString& stored = {}) {
        try {
            save(e, stored);
        } catch (const DocumentFault& r) {
            return r.message;
        } catch (const NumberRefused& r) {
            return r.message;
        }
        return QString();
    }
    QString removal(const Side& s, const QString& docno) {
        try {
            Transaction tx(conn);
            const std::optional<ChequeRegisterEntry> shown = ChequeRegisterStore(conn, s.direction).load(docno);
            ChequeRegisterStore(conn, s.direction).remove(docno, shown ? shown->version : std::nullopt);
            tx.commit();
        } catch (const DocumentFault& r) {
            return r.message;
        }
        return QString();
    }
    QString proposal(const Side& s) {
        return DocumentNumbering(conn).proposal(ChequeRegisterStore(conn, s.direction).numberSource());
    }
    // A later document's row taking part of the cheque.
    void laterRow(const Side& s, const char* module, const char* docno, const char* chqno, const char* payment) {
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, "
                                    "bankid, chqno, chqstatus, amount, chqpayment, inout, status) "
                                    "VALUES (?, 'X', ?, '', 1, 'BBL', ?, 'W', 10000, ?, ?, 'R')"),
                     {QLatin1String(module), QLatin1String(docno), QLatin1String(chqno),
                      QVariant::fromValue(dec(payment)), QLatin1String(s.inout)});
    }
};

TEST_P(ChequeRegisterTest, BothRegistersSaveReadBackChangeRenumberAndDelete) {
    for (const Side& s : kSides) {
        SCOPED_TRACE(s.inout);
        const QString proposed = proposal(s);
        ASSERT_TRUE(proposed.startsWith(QLatin1String(s.prefix))) << proposed.toStdString();
        const TakenNumber n = save(entry(s), {}, proposed);
        EXPECT_EQ(n.number, proposed);
        EXPECT_NE(proposal(s), proposed);
        std::optional<ChequeRegisterEntry> back = ChequeRegisterStore(conn, s.direction).load(n.number);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->amount, dec("10000"));
        EXPECT_EQ(back->chqdate, QDate(2024, 3, 31));
        EXPECT_EQ(back->bankBook, s.direction == ChequeDirection::Issued ? QStringLiteral("B1") : QString());
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT apprecord, status, COALESCE(depositchq, '-'), rowitem FROM "
                                        "tb_chq_chequetrans WHERE docno = ?"),
                         {n.number}),
                  QStringList{QLatin1String(s.direction == ChequeDirection::Issued ? "CHQ|N|-|1" : "CHQ|N|N|1")});
        EXPECT_FALSE(
            ChequeRegisterStore(conn, kSides[s.direction == ChequeDirection::Issued ? 0 : 1].direction).load(n.number))
            << "the other register does not show it";

        // Changed and renumbered by hand: nothing stays under the old number.
        ChequeRegisterEntry changed = *back;
        changed.amount = dec("12345.6789");
        changed.docno = n.number + QStringLiteral("X");
        save(changed, n.number);
        EXPECT_FALSE(ChequeRegisterStore(conn, s.direction).load(n.number));
        EXPECT_EQ(ChequeRegisterStore(conn, s.direction).load(changed.docno)->amount, dec("12345.6789"));
        EXPECT_EQ(removal(s, changed.docno), QString());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequetrans")), 0);
    }
}

// One number for both registers; a cheque of the same bank and number in the same
// direction, of any module, is refused; the other direction may hold it.
TEST_P(ChequeRegisterTest, NumbersAndChequesAreTakenOnce) {
    exec("UPDATE tb_sys_docruning SET running_yn = 0");
    save(entry(kSides[0], "111", "E1"));
    EXPECT_TRUE(refusal(entry(kSides[1], "222", "E1")).contains(u8("ซ้ำ"))) << "one number space";
    EXPECT_EQ(refusal(entry(kSides[0], "111", "E2")), u8("รหัสธนาคาร BBLเลขที่เช็ค 111 ซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่.."));
    laterRow(kSides[0], "AR", "RC9", "999", "0");
    EXPECT_TRUE(refusal(entry(kSides[0], "999", "E2")).contains(u8("ซ้ำกับข้อมูลที่มีอยู่แล้ว")));
    EXPECT_EQ(refusal(entry(kSides[1], "111", "E3")), QString()) << "an issued cheque of the same pair";
    // A change of the cheque number onto a taken one is refused; the amount alone is not tested.
    ChequeRegisterEntry e = entry(kSides[0], "999", "E1");
    EXPECT_TRUE(refusal(e, QStringLiteral("E1")).contains(u8("ซ้ำกับข้อมูลที่มีอยู่แล้ว")));
    e = entry(kSides[0], "111", "E1");
    e.amount = dec("5");
    EXPECT_EQ(refusal(e, QStringLiteral("E1")), QString());
}

// A settled cheque is refused even as a new entry; a deposited one is neither changed nor
// deleted; what later documents took of a cheque keeps its number and at least its amount.
TEST_P(ChequeRegisterTest, SettledDepositedAndTakenChequesAreKept) {
    exec("UPDATE tb_sys_docruning SET running_yn = 0");
    exec(
        "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, rowitem) VALUES ('IP1', 'IP', '555', "
        "'BBL', 1)");
    EXPECT_EQ(refusal(entry(kSides[0], "555", "E1")), u8("ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล .."));

    save(entry(kSides[0], "111", "E1"));
    exec("UPDATE tb_chq_chequetrans SET depositchq = 'Y' WHERE chqno = '111'");
    ChequeRegisterEntry e = entry(kSides[0], "111", "E1");
    e.amount = dec("1");
    EXPECT_EQ(refusal(e, QStringLiteral("E1")), u8("ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล .."));
    EXPECT_EQ(removal(kSides[0], QStringLiteral("E1")), u8("ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล .."));
    exec("UPDATE tb_chq_chequetrans SET depositchq = 'N' WHERE chqno = '111'");

    laterRow(kSides[0], "AR", "RC1", "111", "6000");
    laterRow(kSides[0], "GL", "JV1", "111", "1000");
    e.amount = dec("6999.99");
    EXPECT_EQ(refusal(e, QStringLiteral("E1")), u8("เช็คนี้มีการอ้างอิงในเอกสาร AR RC1, GL JV1 ไม่อนุญาติให้แก้ไขข้อมูล .."));
    e.amount = dec("7000");
    EXPECT_EQ(refusal(e, QStringLiteral("E1")), QString());
    ChequeRegisterEntry renumbered = entry(kSides[0], "112", "E1");
    EXPECT_TRUE(refusal(renumbered, QStringLiteral("E1")).contains(u8("AR RC1, GL JV1")));
    EXPECT_TRUE(removal(kSides[0], QStringLiteral("E1")).contains(u8("AR RC1, GL JV1")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequetrans WHERE docno = 'E1'")), 1);
}

// The state chosen moves every row of the cheque in its direction; an unknown code is
// stored as an empty text.
TEST_P(ChequeRegisterTest, TheStateIsTheChequesOnEveryRow) {
    for (const Side& s : kSides) {
        SCOPED_TRACE(s.inout);
        const TakenNumber n = save(entry(s, "111"));
        laterRow(s, "AP", qPrintable(QStringLiteral("L") + QLatin1String(s.inout)), "111", "10");
        ChequeRegisterEntry e = *ChequeRegisterStore(conn, s.direction).load(n.number);
        e.chqstatus = QStringLiteral("R");
        save(e, n.number);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT chqstatus FROM tb_chq_chequetrans WHERE inout = ?"),
                         {QLatin1String(s.inout)}),
                  (QStringList{"R", "R"}));
        e.chqstatus = QStringLiteral("X");
        e.chqstatus.clear();
        save(e, n.number);
        EXPECT_EQ(ChequeRegisterStore(conn, s.direction).load(n.number)->chqstatus, QString());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequetrans WHERE inout = 'I' AND status = 'N'")), 1);
}

// Two workstations register one cheque at once: one entry holds it, the other is refused.
TEST_P(ChequeRegisterTest, TwoWorkstationsRegisteringOneChequeOneIsRefused) {
    std::atomic<int> saved{0}, refused{0}, failed{0};
    auto run = [&](int) {
        Connection c;
        if (!c.Open(connectionText())) {
            ++failed;
            return;
        }
        try {
            Transaction tx(c);
            ChequeRegisterStore(c, ChequeDirection::Received).save(entry(kSides[0], "111"), {});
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
}

// An amount of 0 or below, a bank not on file and a cheque dated before the first day a
// document may hold are refused naming the field, in either register; nothing is written.
TEST_P(ChequeRegisterTest, WhatNoEntryCanHoldIsRefusedNamingTheField) {
    struct Case {
        const char* name;
        std::function<void(ChequeRegisterEntry&)> change;
        QString message;
        const char* field;
    };
    const Case cases[] = {
        {"a negative amount", [](ChequeRegisterEntry& e) { e.amount = dec("-5"); }, u8("จำนวนเงิน ต้องมากกว่า 0"),
         "amount"},
        {"an amount of 0", [](ChequeRegisterEntry& e) { e.amount = Decimal(); }, u8("จำนวนเงิน ต้องมากกว่า 0"), "amount"},
        {"a bank not on file", [](ChequeRegisterEntry& e) { e.bankid = QStringLiteral("NOBK"); },
         u8("ไม่พบ รหัสธนาคาร [NOBK]"), "bankid"},
        {"a cheque of year 1", [](ChequeRegisterEntry& e) { e.chqdate = QDate(1, 1, 1); },
         gobjKeelwork().DateOutOfRange(u8("วันที่เช็ค"), QDate(1, 1, 1)), "chqdate"},
    };
    for (const Side& s : kSides) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + s.inout);
            ChequeRegisterEntry e = entry(s);
            c.change(e);
            DocumentFault f;
            try {
                save(e);
            } catch (const DocumentFault& r) {
                f = r;
            }
            EXPECT_EQ(f.message, c.message);
            EXPECT_EQ(f.field, QLatin1String(c.field));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequetrans")), 0);
        }
    }
}

// Two workstations read one entry; B saves a change, then A saves its own: A is refused
// naming B's user, B's change stays, and A saves once it read the entry again. B's save
// held uncommitted while A's waits ends the same way: the row A waited on is there,
// changed. A value built without reading the row is refused too.
TEST_P(ChequeRegisterTest, TheLaterOfTwoChangesOfOneEntryIsRefusedAndNothingIsLost) {
    const QString changed =
        QStringLiteral("เอกสารเลขที่ %1 ถูกแก้ไขโดย E2 หลังจากที่เปิดขึ้นมาแล้ว\r\nโปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข..");
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    for (const Side& s : kSides) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(s.inout) + (held ? " held" : " committed"));
            const QString no = save(entry(s, held ? "222" : "111")).number;
            ChequeRegisterEntry mine = *ChequeRegisterStore(conn, s.direction).load(no);
            ChequeRegisterEntry theirs = *ChequeRegisterStore(other, s.direction).load(no);
            theirs.amount = dec("2500");
            theirs.emprec = QStringLiteral("E2");
            mine.description = QStringLiteral("mine");
            QString refused = QStringLiteral("not refused");
            auto saveMine = [&](Connection& c) {
                try {
                    saveOn(c, mine, no);
                    return QString();
                } catch (const DocumentFault& f) {
                    return f.message;
                } catch (const std::exception& e) {
                    return QString::fromUtf8(e.what());
                }
            };
            if (held) {
                Transaction tx(other);
                ChequeRegisterStore(other, s.direction).save(theirs, no);
                // A's workstation on its own connection, waiting on the row B holds.
                std::thread a([&] {
                    Connection c;
                    refused = c.Open(connectionText()) ? saveMine(c) : c.lastError();
                });
                EXPECT_TRUE(anotherWaitsFor(other)) << "A did not wait";
                tx.commit();
                a.join();
            } else {
                saveOn(other, theirs, no);
                refused = saveMine(conn);
            }
            EXPECT_EQ(refused, changed.arg(no));
            EXPECT_EQ(conn.TransactionLevel(), 0);
            ChequeRegisterEntry stored = *ChequeRegisterStore(conn, s.direction).load(no);
            EXPECT_EQ(stored.amount, dec("2500"));
            EXPECT_EQ(stored.description, QStringLiteral("entry"));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequetrans WHERE docno = ?"), {no}), 1);

            ChequeRegisterEntry built = entry(s, held ? "222" : "111", qPrintable(no));
            try {
                saveOn(conn, built, no);
                ADD_FAILURE() << "a value never read was saved";
            } catch (const DocumentFault& f) {
                EXPECT_TRUE(f.message.contains(u8("ถูกแก้ไขโดย E2"))) << f.message.toStdString();
            }
            stored.description = QStringLiteral("mine");
            saveOn(conn, stored, no);
            EXPECT_EQ(ChequeRegisterStore(other, s.direction).load(no)->description, QStringLiteral("mine"));
        }
    }
}

INSTANTIATE_DB_TEST(ChequeRegisterTest);

}  // namespace
