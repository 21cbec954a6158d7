// The bank documents as values on both engines, no widget created: every kind saves,
// reads back, changes and deletes with its voucher staged under its own source; the
// worked vouchers come out exactly; a failure anywhere in the save stores nothing; the
// rules refuse in order; a posted voucher, a locked period and a row gone are refused.
#include "core/Utf8.h"
#include "documents/PostedState.h"
#include "documents/bank/BankDocument.h"
#include "documents/bank/BankVoucher.h"
#include "documents/trading/TradingVoucher.h"
#include "support/CompanyDbFixture.h"
#include "support/KeptBankMonths.h"
#include "support/OpenPeriods.h"
#include "support/SentStatements.h"

#include <QSqlQuery>

#include <atomic>
#include <thread>

namespace {

postings::VoucherLine line(const char* accno, Decimal debit, Decimal credit) {
    postings::VoucherLine l;
    l.accno = QLatin1String(accno);
    l.debit = debit;
    l.credit = credit;
    return l;
}

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

QStringList texts(const postings::VoucherLines& lines) {
    QStringList out;
    for (const postings::VoucherLine& l : lines)
        out << QStringLiteral("%1 %2 %3").arg(l.accno, l.debit.toString(2), l.credit.toString(2));
    return out;
}

class BankDocumentStoreTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        openPeriods(conn, {{1, QDate(2024, 1, 1), QDate(2024, 6, 30)}, {2, QDate(2024, 7, 1), QDate(2024, 12, 31)}});
        for (const char* a : {"1010", "1110", "1120", "1150", "2150", "4100", "5100", "5200"})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES (?, ?, 0)"),
                         {QLatin1String(a), u8("บัญชี ") + QLatin1String(a)});
        exec(
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES ('B1', 'SAV', 'book one', "
            "'1110')");
        exec(
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES ('B2', 'CUR', 'book two', "
            "'1120')");
        exec("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')");
        exec("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00000', 'head office')");
        exec("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00000' WHERE patternid LIKE '$CQ%'");
        const struct {
            const char* id;
            int row;
            const char* accno;
        } accounts[] = {{"$CQ01", 1, "X1"},   {"$CQ01", 2, "1010"}, {"$CQ02", 1, "1010"},
                        {"$CQ07", 2, "5100"}, {"$CQ07", 3, "1010"}, {"$CQ08", 2, "1150"},
                        {"$CQ08", 3, "4100"}, {"$CQ09", 1, "5200"}, {"$CQ09", 3, "2150"}};
        for (const auto& a : accounts)
            conn.Execute(QStringLiteral("UPDATE tb_gl_pattern_voucher_sub SET accno = ? WHERE patternid = ? "
                                        "AND rowitem = ?"),
                         {QLatin1String(a.accno), QLatin1String(a.id), a.row});
    }

    void exec(const char* sql) { conn.Execute(QString::fromUtf8(sql)); }

    static BankDocument document(BankKind kind, const QString& docno = QString()) {
        BankDocument d;
        d.kind = kind;
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        d.bookId = QStringLiteral("B1");
        if (bankKind(kind).twoBooks) d.otherBookId = QStringLiteral("B2");
        d.amount = dec("1000");
        d.description = u8("เอกสาร ") + docno;
        d.emprec = QStringLiteral("E1");
        return d;
    }

    TakenNumber save(const BankDocument& d, const QString& stored = {}, const QString& proposed = {},
                     const std::optional<postings::StagedVoucher>& typed = std::nullopt) {
        // A voucher typed on the ledger page travels in the value.
        BankDocument shown = d;
        if (typed) {
            shown.ledger.setStored(typed);
            shown.ledger.edited = true;
        }
        Transaction tx(conn);
        const TakenNumber n = BankDocumentStore(conn).save(shown, stored, proposed);
        tx.commit();
        return n;
    }
    // The value with the version of the stored row, as a window holds it once it read the row.
    BankDocument asShown(BankDocument d, const QString& stored) {
        if (const std::optional<BankDocument> s = BankDocumentStore(conn).load(d.kind, stored)) d.version = s->version;
        return d;
    }
    // Deleted as a window showing it now deletes it, or as one showed it at `shown`.
    void remove(BankKind kind, const QString& docno) {
        const std::optional<BankDocument> stored = BankDocumentStore(conn).load(kind, docno);
        removeShown(kind, docno, stored ? stored->version : std::nullopt);
    }
    void removeShown(BankKind kind, const QString& docno, std::optional<qint64> shown) {
        Transaction tx(conn);
        BankDocumentStore(conn).remove(kind, docno, shown);
        tx.commit();
    }
    // The save's refusal message; empty when it went through.
    QString refusal(const BankDocument& d, const QString& stored = {},
                    const std::optional<postings::StagedVoucher>& typed = std::nullopt) {
        try {
            save(d, stored, {}, typed);
        } catch (const DocumentFault& r) {
            return r.message;
        } catch (const NumberRefused& r) {
            return r.message;
        }
        return QString();
    }
    QString proposal(BankKind kind) {
        return DocumentNumbering(conn).proposal(BankDocumentStore(conn).numberSource(kind));
    }

    // The staged lines of the source, "accno Dr|Cr amount" in row order, with the header count.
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
    qint64 count(const QString& sql, const QVariantList& params = {}) { return toInteger(conn.Scalar(sql, params)); }
    qint64 stagedHeaders() { return count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm")); }

    // A statement on the table fails from now on, until healed.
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

// Each kind takes its series' number, reads back equal, stages its voucher under its own
// source, restages it when changed and under a new number, and leaves nothing when deleted.
TEST_P(BankDocumentStoreTest, EveryKindSavesReadsBackChangesAndDeletes) {
    const struct {
        BankKind kind;
        const char* prefix;
        QStringList lines;
    } cases[] = {
        {BankKind::Deposit, "DP", {"1110 Dr 1000.00", "1010 Cr 1000.00"}},
        {BankKind::Withdrawal, "WD", {"1010 Dr 1000.00", "1110 Cr 1000.00"}},
        {BankKind::Transfer, "BT", {"1110 Dr 1000.00", "5100 Dr 20.00", "1120 Cr 1020.00"}},
        {BankKind::Income, "BI", {"1110 Dr 990.00", "1150 Dr 10.00", "4100 Cr 1000.00"}},
        {BankKind::Charge, "BE", {"5200 Dr 1000.00", "1110 Cr 990.00", "2150 Cr 10.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(bankKind(c.kind).windowName.toStdString());
        BankDocument d = document(c.kind);
        if (bankKind(c.kind).twoBooks) {
            d.accountFee = dec("20");
            d.chqno = QStringLiteral("CQ-1");
        }
        if (bankKind(c.kind).withholding) d.withholding = dec("10");
        const QString proposed = proposal(c.kind);
        ASSERT_TRUE(proposed.startsWith(QLatin1String(c.prefix))) << proposed.toStdString();
        const TakenNumber taken = save(d, {}, proposed);
        EXPECT_EQ(taken.number, proposed);
        EXPECT_NE(proposal(c.kind), proposed) << "the series moved on";
        d.docno = taken.number;

        std::optional<BankDocument> back = BankDocumentStore(conn).load(c.kind, d.docno.toLower());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->docno, d.docno);
        EXPECT_EQ(back->docdate, d.docdate);
        EXPECT_EQ(back->bookId, d.bookId);
        EXPECT_EQ(back->otherBookId, d.otherBookId);
        EXPECT_EQ(back->amount, d.amount);
        EXPECT_EQ(back->withholding, d.withholding);
        EXPECT_EQ(back->accountFee, d.accountFee);
        EXPECT_EQ(back->chqno, d.chqno);
        EXPECT_EQ(back->description, d.description.trimmed());
        EXPECT_TRUE(back->ledger.post);
        EXPECT_EQ(back->emprec, QStringLiteral("E1"));
        EXPECT_EQ(staged(d.postingSource()), c.lines);
        const std::optional<postings::StagedVoucher> voucher = stagedVoucherOf(conn, d.postingSource());
        ASSERT_TRUE(voucher);
        EXPECT_EQ(voucher->book, QStringLiteral("JV"));
        EXPECT_EQ(voucher->docno, d.docno);

        const auto [kept, rebuilt] = keptAndRebuiltBankMonths(conn);
        EXPECT_EQ(kept, rebuilt);
        EXPECT_FALSE(kept.isEmpty());

        // Changed and renumbered by hand: the voucher follows, nothing stays under the old number.
        BankDocument changed = *back;
        changed.amount = dec("2000");
        changed.docno = d.docno + QStringLiteral("X");
        save(changed, d.docno);
        EXPECT_FALSE(BankDocumentStore(conn).load(c.kind, d.docno));
        EXPECT_TRUE(staged(d.postingSource()).isEmpty());
        EXPECT_EQ(staged(changed.postingSource()).size(), c.lines.size());

        // Saved without its voucher: the staged one goes.
        changed.ledger.post = false;
        save(asShown(changed, changed.docno), changed.docno);
        EXPECT_TRUE(staged(changed.postingSource()).isEmpty());

        const auto [keptChanged, rebuiltChanged] = keptAndRebuiltBankMonths(conn);
        EXPECT_EQ(keptChanged, rebuiltChanged);
        EXPECT_NE(keptChanged, kept);

        remove(c.kind, changed.docno);
        EXPECT_FALSE(BankDocumentStore(conn).load(c.kind, changed.docno));
        EXPECT_TRUE(keptAndRebuiltBankMonths(conn).first.isEmpty());
    }
    EXPECT_EQ(stagedHeaders(), 0);
}

// The vouchers worked by hand: a deposit, three transfers, two incomes, and pattern rows
// whose row numbers have gaps.
TEST_P(BankDocumentStoreTest, TheWorkedVouchersComeOutExactly) {
    struct Case {
        const char* name;
        BankKind kind;
        const char* amount;
        const char* accountFee;
        const char* cashFee;
        const char* withholding;
        QStringList lines;
    };
    const Case cases[] = {
        {"deposit", BankKind::Deposit, "5000", "0", "0", "0", {"1110 5000.00 0.00", "1010 0.00 5000.00"}},
        {"withdrawal", BankKind::Withdrawal, "5000", "0", "0", "0", {"1010 5000.00 0.00", "1110 0.00 5000.00"}},
        {"transfer with an account fee",
         BankKind::Transfer,
         "10000",
         "20",
         "0",
         "0",
         {"1110 10000.00 0.00", "5100 20.00 0.00", "1120 0.00 10020.00"}},
        {"transfer with a cash fee",
         BankKind::Transfer,
         "10000",
         "0",
         "15",
         "0",
         {"1110 10000.00 0.00", "5100 15.00 0.00", "1010 0.00 15.00", "1120 0.00 10000.00"}},
        {"transfer of a fee alone", BankKind::Transfer, "0", "20", "0", "0", {"5100 20.00 0.00", "1120 0.00 20.00"}},
        {"income",
         BankKind::Income,
         "1234.50",
         "0",
         "0",
         "37.04",
         {"1110 1197.46 0.00", "1150 37.04 0.00", "4100 0.00 1234.50"}},
        {"income without withholding",
         BankKind::Income,
         "1234.50",
         "0",
         "0",
         "0",
         {"1110 1234.50 0.00", "4100 0.00 1234.50"}},
        {"charge", BankKind::Charge, "100", "0", "0", "3", {"5200 100.00 0.00", "1110 0.00 97.00", "2150 0.00 3.00"}},
        {"deposit of nothing", BankKind::Deposit, "0", "0", "0", "0", {}},
    };
    postings::PatternProposer builder(conn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankDocument d = document(c.kind, QStringLiteral("W1"));
        d.amount = dec(c.amount);
        d.accountFee = dec(c.accountFee);
        d.cashFee = dec(c.cashFee);
        d.withholding = dec(c.withholding);
        const std::optional<postings::ProposedVoucher> v = proposedVoucher(builder, d);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->bookid, QStringLiteral("JV"));
        EXPECT_EQ(texts(v->lines), c.lines);
        const postings::VoucherTotals t = postings::totalsOf(v->lines);
        EXPECT_TRUE(t.balanced());
    }
    // Pattern rows 3 and 7 are the first and second: the deposit reads them by position.
    exec("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = '$CQ01'");
    exec("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno) VALUES ('$CQ01', 3, 'X3')");
    exec("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno) VALUES ('$CQ01', 7, '1010')");
    builder.forget();
    BankDocument d = document(BankKind::Deposit, QStringLiteral("W2"));
    d.amount = dec("5000");
    EXPECT_EQ(texts(proposedVoucher(builder, d)->lines), (QStringList{"1110 5000.00 0.00", "1010 0.00 5000.00"}));
    // A deposit of nothing stages no voucher.
    d.amount = Decimal();
    save(d);
    EXPECT_EQ(stagedHeaders(), 0);
}

// A failure of the row, the staged header, a staged line or the numbering stores
// nothing: no row, no voucher, the series where it was.
TEST_P(BankDocumentStoreTest, AFailureAnywhereStoresNothing) {
    const BankDocument keep = document(BankKind::Transfer, QStringLiteral("KEEP"));
    save(keep);
    const QStringList keptLines = staged(keep.postingSource());
    ASSERT_EQ(keptLines.size(), 2);
    for (const char* table : {"tb_chq_transfer", "tb_gl_trans2plm", "tb_gl_transsub2plm", "tb_sys_docruning"}) {
        SCOPED_TRACE(table);
        const QString proposed = proposal(BankKind::Transfer);
        breakTable(QLatin1String(table));
        BankDocument fresh = document(BankKind::Transfer);
        EXPECT_ANY_THROW(save(fresh, {}, proposed));
        BankDocument changed = keep;
        changed.amount = dec("7777");
        if (QLatin1String(table) != QLatin1String("tb_sys_docruning")) {
            EXPECT_ANY_THROW(save(asShown(changed, keep.docno), keep.docno));
        }
        healTable(QLatin1String(table));
        EXPECT_EQ(proposal(BankKind::Transfer), proposed);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_transfer")), 1);
        EXPECT_EQ(BankDocumentStore(conn).load(BankKind::Transfer, keep.docno)->amount, keep.amount);
        EXPECT_EQ(staged(keep.postingSource()), keptLines);
        EXPECT_EQ(stagedHeaders(), 1);
    }
}

// Deposits and withdrawals share one table and one number space; a sale and a bank
// income under one number keep their own vouchers; a number staged by another source in
// the same book is refused.
TEST_P(BankDocumentStoreTest, NumbersAreSharedAndVouchersKeepToTheirSource) {
    save(document(BankKind::Deposit, QStringLiteral("N-1")));
    EXPECT_FALSE(refusal(document(BankKind::Withdrawal, QStringLiteral("n-1"))).isEmpty());
    EXPECT_FALSE(refusal(document(BankKind::Withdrawal, QStringLiteral("N-1"))).isEmpty());
    EXPECT_FALSE(BankDocumentStore(conn).load(BankKind::Withdrawal, QStringLiteral("N-1")));

    // A sale's voucher under the number in another book.
    exec("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('SV', 'sales')");
    exec(
        "INSERT INTO tb_gl_trans2plm (bookid, docno, docno_ref, app_rec, doctype, post_yn, commitpost) "
        "VALUES ('SV', 'S-1', 'S-1', 'SAL', 'SC', 0, 0)");
    exec(
        "INSERT INTO tb_gl_transsub2plm (bookid, docno, docno_ref, app_rec, doctype, rowitem, accno, amount, drcr) "
        "VALUES ('SV', 'S-1', 'S-1', 'SAL', 'SC', 1, '1010', 5, 1)");
    const BankDocument income = document(BankKind::Income, QStringLiteral("S-1"));
    save(income);
    remove(BankKind::Income, income.docno);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub2plm WHERE app_rec = 'SAL'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm WHERE app_rec = 'SAL'")), 1);

    // In the same book the voucher number is the sale's: refused, also when checked again.
    exec("UPDATE tb_gl_trans2plm SET bookid = 'JV' WHERE app_rec = 'SAL'");
    EXPECT_EQ(refusal(income), u8("เลขที่เอกสาร [S-1]\r\nมีการใช้บันทึกบัญชีแล้ว โปรดเปลี่ยนเลขที่เอกสารใหม่.."));
}

// The rules, in the order the save asks them, each refusing with its message.
TEST_P(BankDocumentStoreTest, TheRulesRefuseInOrder) {
    exec("UPDATE tb_gl_periodsub SET gllock = 1 WHERE glperiod = 2");
    struct Case {
        const char* name;
        BankKind kind;
        std::function<void(BankDocument&)> change;
        QString message;
    };
    const Case cases[] = {
        {"a description past its column", BankKind::Deposit,
         [](BankDocument& d) { d.description = QString(201, QLatin1Char('x')); },
         u8("อธิบาย ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร โปรดระบุใหม่ ")},
        {"a date past the last", BankKind::Deposit, [](BankDocument& d) { d.docdate = QDate(9999, 12, 31); },
         u8("วันที่เอกสาร [31/12/9999] เกินวันที่สุดท้ายที่บันทึกได้ 31/12/2400 โปรดระบุใหม่")},
        {"no date", BankKind::Deposit, [](BankDocument& d) { d.docdate = QDate(); },
         u8("วันที่เอกสาร  [__/__/____] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...")},
        {"locked period", BankKind::Deposit, [](BankDocument& d) { d.docdate = QDate(2024, 8, 1); }, kBankLockedPeriod},
        {"no number", BankKind::Deposit,
         [this](BankDocument& d) {
             exec("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = 'CHQ09'");
             d.docno = QStringLiteral("  ");
         },
         u8("ไม่มีการบันทึก เลขที่เอกสาร")},
        {"a book of blanks", BankKind::Deposit, [](BankDocument& d) { d.bookId = QStringLiteral("   "); },
         u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก")},
        {"no such book", BankKind::Income, [](BankDocument& d) { d.bookId = QStringLiteral("B9"); },
         u8("ไม่พบ เลขที่สมุดเงินฝาก [B9]")},
        {"no receiving book", BankKind::Transfer, [](BankDocument& d) { d.bookId = QStringLiteral(" "); },
         u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก")},
        {"one book on both sides", BankKind::Transfer, [](BankDocument& d) { d.otherBookId = QStringLiteral(" b1 "); },
         u8("โปรดตรวจสอบ เลขที่สมุดเงินฝาก\r\nเลขที่สมุดเงินฝากโอนออก และโอนเข้า ต้องเป็นเลขที่ ที่ต่างกัน !!")},
        {"no such paying book", BankKind::Transfer, [](BankDocument& d) { d.otherBookId = QStringLiteral("B9"); },
         u8("ไม่พบ เลขที่สมุดเงินฝาก [B9]")},
        {"a negative amount", BankKind::Withdrawal, [](BankDocument& d) { d.amount = dec("-1"); },
         u8("จำนวนเงิน ต้องไม่ติดลบ")},
        {"a negative fee", BankKind::Transfer, [](BankDocument& d) { d.cashFee = dec("-0.01"); },
         u8("ค่าธรรมเนียม ต้องไม่ติดลบ")},
        {"a fee on the book above the amount", BankKind::Transfer,
         [](BankDocument& d) {
             d.amount = dec("100");
             d.accountFee = dec("5000");
         },
         u8("ค่าธรรมเนียม ต้องไม่มากกว่า จำนวนเงิน")},
        {"a cash fee above the amount", BankKind::Transfer,
         [](BankDocument& d) {
             d.amount = dec("100");
             d.cashFee = dec("100.01");
         },
         u8("ค่าธรรมเนียม ต้องไม่มากกว่า จำนวนเงิน")},
        {"both fees together above the amount", BankKind::Transfer,
         [](BankDocument& d) {
             d.amount = dec("100");
             d.accountFee = dec("60");
             d.cashFee = dec("60");
         },
         u8("ค่าธรรมเนียม ต้องไม่มากกว่า จำนวนเงิน")},
        {"a transfer of 0", BankKind::Transfer,
         [](BankDocument& d) {
             d.amount = Decimal();
             d.accountFee = d.cashFee = Decimal();
         },
         u8("จำนวนเงิน ต้องมากกว่า 0")},
        {"withholding above the amount", BankKind::Income, [](BankDocument& d) { d.withholding = dec("1000.01"); },
         u8("ถูกหัก ณ ที่จ่าย ต้องไม่มากกว่า จำนวนเงิน")},
        {"a voucher without book", BankKind::Deposit,
         [this](BankDocument&) { exec("UPDATE tb_gl_pattern_voucher SET bookid = NULL WHERE patternid = '$CQ01'"); },
         u8("ไม่มีการบันทึก สมุดรายวัน")},
        {"a voucher row without account", BankKind::Charge,
         [this](BankDocument&) {
             exec("UPDATE tb_gl_pattern_voucher_sub SET accno = NULL WHERE patternid = '$CQ09' AND rowitem = 1");
         },
         kVoucherAccountsIncomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankDocument d = document(c.kind, QStringLiteral("R-1"));
        if (bankKind(c.kind).withholding) d.withholding = dec("10");
        c.change(d);
        EXPECT_EQ(refusal(d), c.message);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(bankKind(c.kind).table)), 0);
    }
    EXPECT_EQ(stagedHeaders(), 0);

    // A typed voucher: checked on the lines to be staged, not on totals shown.
    const BankDocument d = document(BankKind::Deposit, QStringLiteral("T-1"));
    postings::StagedVoucher typed;
    typed.book = QStringLiteral("JV");
    typed.branchid = QStringLiteral("00000");
    typed.lines = {line("1110", dec("100"), Decimal()), line("1010", Decimal(), dec("99.99"))};
    EXPECT_EQ(refusal(d, {}, typed), kVoucherUnbalanced);
    typed.lines = {line("1110", dec("100"), dec("100"))};
    EXPECT_EQ(refusal(d, {}, typed), u8("บรรทัดที่ 1 มีทั้งเดบิตและเครดิต โปรดระบุด้านเดียว"));
    typed.lines = {line("1110", dec("100"), Decimal()), line("1010", Decimal(), dec("100"))};
    typed.branchid = QStringLiteral("ZZ");
    EXPECT_EQ(refusal(d, {}, typed), u8("ไม่พบ สาขา [ZZ]"));
    typed.branchid = QStringLiteral("00000");
    EXPECT_EQ(refusal(d, {}, typed), QString());
    EXPECT_EQ(staged(d.postingSource()), (QStringList{"1110 Dr 100.00", "1010 Cr 100.00"}));
}

// A voucher posted from another workstation, a locked period and a row deleted elsewhere
// refuse the change and the delete, which then store nothing.
TEST_P(BankDocumentStoreTest, APostedVoucherALockedPeriodAndARowGoneAreRefused) {
    const BankDocument d = document(BankKind::Deposit, QStringLiteral("P-1"));
    save(d);
    BankDocument changed = asShown(d, d.docno);
    changed.amount = dec("5");

    Connection second;
    ASSERT_TRUE(second.Open(connectionText())) << second.lastError().toStdString();
    second.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, postgl) VALUES ('CHQ', 'JV', "
                       "'P-1', 1)"));
    second.Close();
    EXPECT_EQ(refusal(changed, d.docno), kBankPostedEdit);
    EXPECT_THROW(remove(d.kind, d.docno), DocumentFault);
    exec("DELETE FROM tb_gl_trans");

    exec("UPDATE tb_gl_periodsub SET gllock = 1 WHERE glperiod = 1");
    EXPECT_EQ(refusal(changed, d.docno), kBankLockedPeriod);
    EXPECT_THROW(remove(d.kind, d.docno), DocumentFault);
    exec("UPDATE tb_gl_periodsub SET gllock = 0");
    EXPECT_EQ(BankDocumentStore(conn).load(d.kind, d.docno)->amount, d.amount);
    EXPECT_EQ(staged(d.postingSource()).size(), 2);

    exec("DELETE FROM tb_chq_depositdraw");
    EXPECT_EQ(refusal(changed, d.docno), QStringLiteral("ไม่พบเอกสารเลขที่ P-1"));
    EXPECT_THROW(remove(d.kind, d.docno), DocumentFault);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_depositdraw")), 0);
}

// A book kept under two deposit types: the find list shows each document once, and the
// voucher takes the account of the first type.
// Whether a source's voucher is posted is read through its staged rows and the journal's
// key, never by a walk of the journal.
TEST_P(BankDocumentStoreTest, APostedVoucherIsFoundByTheJournalsKey) {
    const postings::PostingSource source{QStringLiteral("BK"), QStringLiteral("BT"), QStringLiteral("0007"), {}};
    const QStringList values{source.module, source.module, source.kind, source.docno};
    Transaction tx(conn);
    QStringList sent;
    conn.traceStatements(&sent);
    EXPECT_FALSE(sourceVoucherPosted(conn, source));
    conn.traceStatements(nullptr);
    const QString sql = sent.filter(QStringLiteral("tb_gl_trans j")).value(0).remove(QStringLiteral("prepare: "));
    ASSERT_FALSE(sql.isEmpty()) << sent.join(u'\n').toStdString();
    const QString plan = sentPlanOf(sql, values);
    if (isPg()) {
        EXPECT_FALSE(plan.contains(QStringLiteral("Seq Scan on tb_gl_trans "))) << plan.toStdString();
    } else {
        EXPECT_FALSE(plan.contains(QStringLiteral("SCAN j"))) << plan.toStdString();
    }
}

TEST_P(BankDocumentStoreTest, ABookUnderTwoTypesCountsOnce) {
    exec("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES ('B1', 'AAA', 'book one', '1150')");
    exec("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES ('B1', 'ZZZ', 'other', '2150')");
    save(document(BankKind::Deposit, QStringLiteral("F-1")));
    save(document(BankKind::Withdrawal, QStringLiteral("F-2")));
    for (BankKind kind : {BankKind::Deposit, BankKind::Withdrawal}) {
        QSqlQuery q = conn.Query(bankKind(kind).search.sql);
        QStringList rows;
        while (q.next()) rows << q.value(0).toString() + QLatin1Char('|') + q.value(3).toString();
        EXPECT_EQ(rows, QStringList{(kind == BankKind::Deposit ? QStringLiteral("F-1") : QStringLiteral("F-2")) +
                                    QStringLiteral("|book one")});
    }
    EXPECT_EQ(staged(document(BankKind::Deposit, QStringLiteral("F-1")).postingSource()).value(0),
              QStringLiteral("1150 Dr 1000.00"));
}

// The balance views: every movement once, signed by its direction, the tax withheld and
// the account fee counted, the cash fee not; the statement's lines add up to the same.
TEST_P(BankDocumentStoreTest, TheBalanceViewsAddUpTheMovements) {
    BankDocument dep = document(BankKind::Deposit, QStringLiteral("V-1"));
    dep.amount = dec("5000");
    save(dep);
    BankDocument wd = document(BankKind::Withdrawal, QStringLiteral("V-2"));
    wd.amount = dec("300");
    save(wd);
    BankDocument tr = document(BankKind::Transfer, QStringLiteral("V-3"));  // B2 pays B1
    tr.amount = dec("10000");
    tr.accountFee = dec("20");
    tr.cashFee = dec("15");
    save(tr);
    BankDocument inc = document(BankKind::Income, QStringLiteral("V-4"));
    inc.amount = dec("1234.50");
    inc.withholding = dec("37.04");
    save(inc);
    BankDocument chg = document(BankKind::Charge, QStringLiteral("V-5"));
    chg.amount = dec("100");
    chg.withholding = dec("3");
    save(chg);
    const auto sum = [this](const char* view, const char* column, const char* book) {
        return decimalFromDb(conn.Scalar(
            QStringLiteral("SELECT SUM(%1) FROM %2 WHERE acc_id = ?").arg(QLatin1String(column), QLatin1String(view)),
            {QLatin1String(book)}));
    };
    // B1: 5000 - 300 + 10000 + 1197.46 - 97; B2: -10020.
    EXPECT_EQ(sum("v_chq_accremain", "amount", "B1"), dec("15800.46"));
    EXPECT_EQ(sum("v_chq_accremain", "amount", "B2"), dec("-10020"));
    EXPECT_EQ(sum("v_chq_bankstatement", "amountin", "B1") - sum("v_chq_bankstatement", "amountout", "B1"),
              dec("15800.46"));
    EXPECT_EQ(sum("v_chq_bankstatement", "amountout", "B2"), dec("10020"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM v_chq_bankstatement")), 6);
}

// Two workstations saving deposits and withdrawals on one book at once take distinct
// numbers, and the book's balance is the sum of what they saved.
TEST_P(BankDocumentStoreTest, TwoWorkstationsSavingAtOnceTakeDistinctNumbers) {
    if (!isPg()) GTEST_SKIP() << "one writer at a time on SQLite";
    const QString proposed = proposal(BankKind::Deposit);
    std::atomic<int> failures{0};
    QStringList taken[2];
    auto run = [&](int i) {
        Connection c;
        if (!c.Open(connectionText())) {
            ++failures;
            return;
        }
        for (int n = 0; n < 5; ++n) {
            try {
                BankDocument d = document(i == 0 ? BankKind::Deposit : BankKind::Withdrawal, proposed);
                d.amount = Decimal(i == 0 ? 100 : 30);
                Transaction tx(c);
                taken[i] << BankDocumentStore(c).save(d, {}, proposed).number;
                tx.commit();
            } catch (const std::exception&) {
                ++failures;
            }
        }
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    QStringList all = taken[0] + taken[1];
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 10);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_depositdraw")), 10);
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM v_chq_accremain WHERE acc_id = 'B1'"))),
              Decimal(350));
}

// What a transfer's save (numbered by its series, its voucher proposed), change and
// delete send: the rules' look-ups each in one statement. More are a slower save on a
// server (a round trip each).
TEST_P(BankDocumentStoreTest, ATransferSendsFewStatements) {
    // A new transfer reads its series row (whether it numbers, the proposal held) with its
    // rules' look-ups and takes the number before the rest of its checks; on a server it then
    // claims its voucher number, in a statement of its own; a change claims its names and the
    // document's own with the rows of its staged voucher in one statement, and a delete the
    // document's name and those rows first so. On SQLite a save takes its version stamp in a
    // statement of its own.
    const StatementCaps c = isPg() ? StatementCaps{8, 9, 5} : StatementCaps{9, 13, 8};
    SentStatements sent(conn);
    BankDocument d = document(BankKind::Transfer);
    d.accountFee = dec("20");
    const QString proposed = proposal(BankKind::Transfer);
    EXPECT_LE(sent.count([&] { d.docno = save(d, {}, proposed).number; }), c.save) << sent.told();
    // Its show: the row, then its staged voucher with the lines.
    EXPECT_EQ(sent.count([&] {
        const std::optional<BankDocument> shown = BankDocumentStore(conn).load(BankKind::Transfer, d.docno);
        ASSERT_TRUE(shown);
        const std::optional<postings::StagedVoucher> voucher = stagedVoucherOf(conn, shown->postingSource());
        ASSERT_TRUE(voucher);
        EXPECT_EQ(voucher->lines.size(), 3);
    }),
              2)
        << sent.told();
    d.amount = dec("2000");
    d = asShown(d, d.docno);
    EXPECT_LE(sent.count([&] { save(d, d.docno); }), c.change) << sent.told();
    EXPECT_EQ(staged(d.postingSource()), QStringList({"1110 Dr 2000.00", "5100 Dr 20.00", "1120 Cr 2020.00"}));
    const std::optional<qint64> shown = asShown(d, d.docno).version;
    EXPECT_LE(sent.count([&] { removeShown(BankKind::Transfer, d.docno, shown); }), c.remove) << sent.told();
    EXPECT_FALSE(BankDocumentStore(conn).load(BankKind::Transfer, d.docno));
}

// Two workstations changing one bank document: the later save of what it read before the
// other's save is refused on the locked row, naming who saved first; nothing is lost.
TEST_P(BankDocumentStoreTest, TheSecondOfTwoWorkstationsChangingOneDocumentIsRefusedNamingTheFirst) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    for (const BankKind kind : {BankKind::Transfer, BankKind::Deposit, BankKind::Income}) {
        SCOPED_TRACE(int(kind));
        const BankDocument d = document(kind, QStringLiteral("V-1"));
        save(d);
        BankDocument mine = *BankDocumentStore(conn).load(kind, QStringLiteral("V-1"));
        BankDocument theirs = *BankDocumentStore(other).load(kind, QStringLiteral("V-1"));
        theirs.amount = dec("2500");
        theirs.emprec = QStringLiteral("E2");
        {
            Transaction tx(other);
            BankDocumentStore(other).save(theirs, QStringLiteral("V-1"), {});
            tx.commit();
        }
        mine.description = QStringLiteral("mine");
        EXPECT_EQ(refusal(mine, QStringLiteral("V-1")),
                  QStringLiteral("เอกสารเลขที่ V-1 ถูกแก้ไขโดย E2 หลังจากที่เปิดขึ้นมาแล้ว\r\n"
                                 "โปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข.."));
        BankDocument stored = *BankDocumentStore(conn).load(kind, QStringLiteral("V-1"));
        EXPECT_EQ(stored.amount, dec("2500"));
        stored.description = QStringLiteral("mine");
        EXPECT_EQ(refusal(stored, QStringLiteral("V-1")), QString());
        remove(kind, QStringLiteral("V-1"));
    }
}

// A value read for another purpose, or built without reading the row, is not saved over
// the row: one read carries the row's version and is refused once another workstation
// saved the row; one that carries none is refused as well. The row stays as it was saved.
TEST_P(BankDocumentStoreTest, AValueThatDoesNotCarryTheStoredVersionIsNotSavedOverTheRow) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    for (const BankKind kind : {BankKind::Transfer, BankKind::Deposit, BankKind::Income}) {
        SCOPED_TRACE(int(kind));
        save(document(kind, QStringLiteral("V-1")));
        const BankDocument read = *BankDocumentStore(other).load(kind, QStringLiteral("V-1"));
        BankDocument mine = *BankDocumentStore(conn).load(kind, QStringLiteral("V-1"));
        mine.emprec = QStringLiteral("E3");
        save(mine, QStringLiteral("V-1"));
        BankDocument built = document(kind, QStringLiteral("V-1"));
        for (BankDocument theirs : {read, built}) {
            theirs.amount = dec("2500");
            theirs.emprec = QStringLiteral("E2");
            try {
                Transaction tx(other);
                BankDocumentStore(other).save(theirs, QStringLiteral("V-1"), {});
                tx.commit();
                ADD_FAILURE() << "the save was not refused";
            } catch (const DocumentFault& r) {
                EXPECT_EQ(r.message, QStringLiteral("เอกสารเลขที่ V-1 ถูกแก้ไขโดย E3 หลังจากที่เปิดขึ้นมาแล้ว\r\n"
                                                    "โปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข.."));
            }
            EXPECT_EQ(other.TransactionLevel(), 0);
            EXPECT_EQ(BankDocumentStore(conn).load(kind, QStringLiteral("V-1"))->amount, dec("1000"));
        }
        remove(kind, QStringLiteral("V-1"));
    }
}

INSTANTIATE_DB_TEST(BankDocumentStoreTest);

}  // namespace
