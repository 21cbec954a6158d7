// The customer receipt and the supplier payment as values on both engines, each case run
// on both rows: saved with cash, a cheque, a transfer, a tax row and a voucher under the
// settlement's own source, read back, changed and deleted; a payment beyond what is open,
// of the other sign or on another person's debt refused, also when another workstation
// paid meanwhile; a frozen settlement neither changed nor deleted; bills' flags from their
// holder counts; a failed writer storing nothing.
#include "core/SvError.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "documents/DeclaredPostings.h"
#include "documents/debts/SettlementPayment.h"
#include "documents/debts/SettlementStore.h"
#include "documents/debts/SettlementVoucher.h"
#include "documents/ledger/JournalVoucher.h"
#include "numbering/DocumentNumbering.h"
#include "numbering/cRuning.h"
#include "rules/DocumentRules.h"
#include "support/CompanyDbFixture.h"
#include "support/InjectedFailure.h"
#include "support/OpenPeriods.h"
#include "support/SentStatements.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }
using J = JournalVoucher;

class SettlementStoreTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        openPeriods(conn);
        exec("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')");
        exec("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES ('1100', 'cash', 0)");
        exec("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES ('1200', 'debtors', 0)");
        exec("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type) VALUES ('BK1', 'bank', 'SAV')");
        exec("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'bangkok')");
        for (const Side side : {Side::Sales, Side::Purchase}) {
            const QString p = debtTablePrefix(side);
            for (const char* who : {"P1", "P2"})
                conn.Execute(QStringLiteral("INSERT INTO %1person (id, name) VALUES (?, ?)").arg(p),
                             {QLatin1String(who), QLatin1String(who)});
            const QString own = side == Side::Sales ? QStringLiteral("AR") : QStringLiteral("AP");
            const QString trade = side == Side::Sales ? QStringLiteral("SAL") : QStringLiteral("PUR");
            // A debt document and a credit sale or purchase share the number D1.
            debt(side, own, "P1", "D1", "1070", "70");
            debt(side, trade, "P1", "D1", "500", "0");
            debt(side, own, "P1", "D2", "300", "0");
            debt(side, own, "P2", "D3", "50", "0");
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, doctype, docno, docdate, personid, taxno, "
                                        "afterdiscount, amountvat, doc_effact) VALUES (?, 'DD', 'N1', '2024-02-03', "
                                        "'P1', 'N1', 40, 0, '-')")
                             .arg(side == Side::Sales ? u8("tb_ar_adjustar") : u8("tb_ap_adjustap")),
                         {own});
        }
    }
    void exec(const char* sql) { conn.Execute(u8(sql)); }
    void debt(Side side, const QString& module, const char* person, const char* docno, const char* amount,
              const char* vat) {
        const Decimal a = dec(amount), v = dec(vat);
        conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                    "basevat, amountvat) VALUES (?, ?, '2024-02-01', ?, ?, ?, ?, ?)")
                         .arg(side == Side::Sales ? u8("tb_ar_createar") : u8("tb_ap_createap")),
                     {module, QLatin1String(docno), QLatin1String(person), QStringLiteral("T-") + QLatin1String(docno),
                      QVariant::fromValue(a - v), QVariant::fromValue(a - v), QVariant::fromValue(v)});
    }
    const OpenDebt& debtOf(const QVector<OpenDebt>& debts, const QString& module, const QString& docno) {
        for (const OpenDebt& d : debts)
            if (d.key.module == module && d.key.docno.trimmed() == docno) return d;
        ADD_FAILURE() << "no debt " << docno.toStdString();
        return debts.first();
    }
    QString own(Side side) { return side == Side::Sales ? u8("AR") : u8("AP"); }

    // Pays the debt document D1 (600 of 1070) and D2 wholly for services: 100 cash, 400 by
    // cheque, 400 by transfer, with a tax row and a voucher.
    Settlement settlement(Side side, const QString& docno) {
        Settlement s;
        s.side = side;
        s.productType = 1;
        s.docno = docno;
        s.docdate = QDate(2024, 3, 1);
        s.taxno = QStringLiteral("TX-") + docno;
        s.personid = QStringLiteral("P1");
        s.description = u8("ชำระ ") + docno;
        s.emprec = QStringLiteral("E1");
        const QVector<OpenDebt> debts = OpenDebts(conn, side).list({QStringLiteral("P1"), {}, {}, {}});
        DocumentLine d1 = Settlement::lineOf(debtOf(debts, own(side), u8("D1")));
        d1.setAmount(settleline::Payment, dec("600"));
        s.lines << d1 << Settlement::lineOf(debtOf(debts, own(side), u8("D2")));
        s.payCash = dec("100");
        s.payTransfer = dec("400");
        s.transferBookId = QStringLiteral("BK1");
        s.transferFee = dec("10");
        DocumentLine q = blankLine(Settlement::chequeDescriptor(side));
        const bool in = side == Side::Sales;
        q.setText(in ? int(J::ciBank) : int(J::coBank), QStringLiteral("BBL"));
        q.setText(in ? int(J::ciChqno) : int(J::coChqno), QStringLiteral("C-") + docno);
        q.setDate(in ? int(J::ciDate) : int(J::coDate), QDate(2024, 3, 5));
        q.setAmount(in ? int(J::ciAmount) : int(J::coAmount), dec("400"));
        q.setAmount(in ? int(J::ciRemain) : int(J::coRemain), dec("400"));
        q.setAmount(in ? int(J::ciPaid) : int(J::coPaid), dec("400"));
        if (!in) q.setText(J::coBook, QStringLiteral("BK1"));
        s.cheques << q;
        s.payCheque = dec("400");
        return s;
    }
    postings::StagedVoucher voucher() {
        postings::StagedVoucher v;
        v.book = QStringLiteral("JV");
        v.branchid = QStringLiteral("00");
        v.lines = {{QStringLiteral("1100"), {}, dec("900"), {}, {}, {}, {}, false},
                   {QStringLiteral("1200"), {}, {}, dec("900"), {}, {}, {}, false}};
        return v;
    }
    // The settlement with a voucher typed on its ledger page; none: the pattern's proposal.
    static Settlement typedIn(Settlement s, const std::optional<postings::StagedVoucher>& v) {
        if (v) {
            s.ledger.setStored(v);
            s.ledger.edited = true;
        }
        return s;
    }
    TakenNumber save(Connection& c, const Settlement& s, const QString& stored = {},
                     const std::optional<postings::StagedVoucher>& v = std::nullopt) {
        Transaction tx(c);
        const TakenNumber n = SettlementStore(c, s.side).save(typedIn(s, v), stored, {});
        tx.commit();
        return n;
    }
    TakenNumber save(const Settlement& s, const QString& stored = {},
                     const std::optional<postings::StagedVoucher>& v = std::nullopt) {
        return save(conn, s, stored, v);
    }
    // The value with the version of the stored header, as a window holds it once it read the settlement.
    Settlement asShown(Settlement s, const QString& stored) {
        if (const std::optional<Settlement> r = SettlementStore(conn, s.side).load(stored)) s.version = r->version;
        return s;
    }
    // Deleted as a window showing it now deletes it, or as one showed it at `shown`.
    void remove(Side side, const QString& docno) {
        const auto stored = SettlementStore(conn, side).load(docno);
        removeShown(side, docno, stored ? stored->version : std::nullopt);
    }
    void removeShown(Side side, const QString& docno, std::optional<qint64> shown) {
        Transaction tx(conn);
        SettlementStore(conn, side).remove(docno, shown);
        tx.commit();
    }
    QString refusal(std::function<void()> act) {
        try {
            act();
        } catch (const DocumentFault& r) {
            return r.message;
        }
        return QString();
    }
    // The settlement's cheque line referring to the cheque C-R-1 ("R") that another document registered.
    static void referTo(Settlement& s) {
        s.cheques[0].setText(s.receives() ? int(J::ciKind) : int(J::coKind), u8("R"));
    }
    // The cheque C-R-1 recorded by a cash sale or purchase, partly used, the settlement's line referring to it.
    void earlierCheque(Settlement& s, const char* person, const char* used) {
        referTo(s);
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, inout, chqno, bankid, "
                                    "acc_id, personid, amount, chqpayment, rowitem) VALUES (?, 'X', 'C1', ?, 'C-R-1', "
                                    "'BBL', 'BK1', ?, 400, ?, 1)"),
                     {s.receives() ? u8("SAL") : u8("PUR"), s.receives() ? u8("I") : u8("O"), QLatin1String(person),
                      QVariant::fromValue(dec(used))});
    }
    qint64 count(const QString& sql, const QVariantList& params = {}) { return toInteger(conn.Scalar(sql, params)); }
    qint64 postingRows(const Settlement& s) { return postingRows(s.postingSource()); }
    qint64 postingRows(const postings::PostingSource& src) {
        qint64 n = 0;
        for (const char* sql :
             {"SELECT COUNT(*) FROM tb_Sys_TransferMoney WHERE apprecord = ? AND doctype = ? AND "
              "docno_ref = ?",
              "SELECT COUNT(*) FROM tb_chq_chequetrans WHERE apprecord = ? AND doctype = ? AND docno = ?",
              "SELECT COUNT(*) FROM tb_vat_doctax WHERE apprecord = ? AND doctype = ? AND docno_ref = ?",
              "SELECT COUNT(*) FROM tb_gl_trans2plm WHERE app_rec = ? AND doctype = ? AND docno_ref = ?"})
            n += count(u8(sql), {src.module, src.kind, src.docno});
        return n;
    }
};

const Side kSides[] = {Side::Sales, Side::Purchase};

TEST_P(SettlementStoreTest, EachSideSavesReadsChangesAndDeletesItsSettlements) {
    for (const Side side : kSides) {
        const SettlementKind& k = settlementKind(side);
        SCOPED_TRACE(k.windowName.toStdString());
        Settlement s = settlement(side, QStringLiteral("R-1"));
        // The form's figures are not trusted: the store reads what is open itself.
        s.lines[1].setAmount(settleline::RemainPay, dec("1"));
        s.lines.insert(1, blankLine(Settlement::lineDescriptor()));
        save(s, {}, voucher());

        std::optional<Settlement> got = SettlementStore(conn, side).load(QStringLiteral("R-1"));
        ASSERT_TRUE(got);
        ASSERT_EQ(got->lines.size(), 2);
        EXPECT_EQ(got->lines[0].text(settleline::DebtModule), own(side));
        EXPECT_EQ(got->lines[1].amount(settleline::RemainPay), dec("300"));
        EXPECT_EQ(got->total(), dec("900"));
        ASSERT_EQ(got->cheques.size(), 1);
        EXPECT_EQ(got->transferBookId, QStringLiteral("BK1"));
        // VAT shared by payment over amount: 70 x 600 / 1070.
        EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT amountvat FROM %1").arg(k.table))), dec("39.25"));
        EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT grandtotal FROM %1").arg(k.table))), dec("900"));
        EXPECT_EQ(postingRows(*got), 4);  // transfer, cheque, tax row, voucher
        EXPECT_EQ(count(u8("SELECT COUNT(*) FROM tb_gl_transsub2plm")), 2);

        // The credit sale or purchase of the same number is still wholly open; the debt document is not.
        const QVector<OpenDebt> open = OpenDebts(conn, side).list({QStringLiteral("P1"), {}, {}, {}});
        EXPECT_EQ(debtOf(open, side == Side::Sales ? u8("SAL") : u8("PUR"), u8("D1")).open, dec("500"));
        EXPECT_EQ(debtOf(open, own(side), u8("D1")).open, dec("470"));

        // Changed: the old lines do not count against the new ones.
        got->lines[0].setAmount(settleline::Payment, dec("1070"));
        got->payCash = dec("570");
        got->docno = QStringLiteral("R-2");
        save(*got, QStringLiteral("R-1"), voucher());
        EXPECT_FALSE(SettlementStore(conn, side).load(QStringLiteral("R-1")));
        Settlement moved = *SettlementStore(conn, side).load(QStringLiteral("R-2"));
        EXPECT_EQ(moved.total(), dec("1370"));
        EXPECT_EQ(postingRows(s.postingSource()), 0);
        EXPECT_EQ(postingRows(moved), 4);

        remove(side, QStringLiteral("R-2"));
        EXPECT_FALSE(SettlementStore(conn, side).load(QStringLiteral("R-2")));
        EXPECT_EQ(postingRows(moved), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.lineTable)), 0);
        exec("DELETE FROM tb_gl_transsub2plm");
    }
}

// A cheque the bank returned is open again on its person, by its identity: a settlement
// pays it, locking the return's line, and cannot pay beyond it.
TEST_P(SettlementStoreTest, AReturnedChequeIsOpenOnItsPersonAndSettles) {
    for (const Side side : kSides) {
        SCOPED_TRACE(settlementKind(side).windowName.toStdString());
        const bool in = side == Side::Sales;
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, inout, chqno, bankid, "
                                    "personid, amount, chqstatus, status, rowitem) VALUES (?, '', 'X9', ?, '777', "
                                    "'BBL', 'P2', 250, 'R', 'N', 1)"),
                     {own(side), in ? u8("I") : u8("O")});
        const QString type = in ? u8("IR") : u8("OR");
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id) VALUES ('RT1', "
                                    "?, '2024-02-20', 'BK1')"),
                     {type});
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, "
                                    "feeamount, netamount, rowitem) VALUES ('RT1', ?, '777', 'BBL', 250, 0, 250, 1)"),
                     {type});
        const QVector<OpenDebt> open = OpenDebts(conn, side).list({QStringLiteral("P2"), {}, {}, {}});
        ASSERT_EQ(open.size(), 2);
        const OpenDebt& cheque = open.last();
        EXPECT_EQ(cheque.key, (DebtKey{DebtClass::ReturnedCheque, u8("CHQ"), u8("BBL"), u8("777")}));
        EXPECT_EQ(cheque.docdate, QDate(2024, 2, 20));
        EXPECT_EQ(cheque.open, dec("250"));
        EXPECT_TRUE(OpenDebts(conn, side).list({QStringLiteral("P1"), {}, {}, {}}).size() == 4);

        Settlement r;
        r.side = side;
        r.docno = QStringLiteral("RC-1");
        r.docdate = QDate(2024, 3, 1);
        r.personid = QStringLiteral("P2");
        r.ledger.post = false;
        DocumentLine l = Settlement::lineOf(cheque);
        l.setAmount(settleline::Payment, dec("251"));
        r.lines << l;
        r.payCash = dec("251");
        EXPECT_FALSE(refusal([&] { save(r); }).isEmpty());
        r.lines[0].setAmount(settleline::Payment, dec("250"));
        r.payCash = dec("250");
        save(r);
        EXPECT_EQ(OpenDebts(conn, side).list({QStringLiteral("P2"), {}, {}, {}}).size(), 1);
        EXPECT_TRUE(OpenDebts(conn, side).find(QStringLiteral("P2"), cheque.key)->open.isZero());
        remove(side, QStringLiteral("RC-1"));
        exec("DELETE FROM tb_chq_chequeresult_sub");
        exec("DELETE FROM tb_chq_chequeresult");
        exec("DELETE FROM tb_chq_chequetrans");
    }
}

// A settlement read back shows its cheques with the names of their codes: the bank of a
// received cheque, the bank book of an issued one.
TEST_P(SettlementStoreTest, ASettlementReadBackNamesItsChequesCodes) {
    for (const Side side : kSides) {
        SCOPED_TRACE(settlementKind(side).windowName.toStdString());
        save(settlement(side, QStringLiteral("R-1")), {}, voucher());
        const std::optional<Settlement> got = SettlementStore(conn, side).load(QStringLiteral("R-1"));
        ASSERT_TRUE(got);
        ASSERT_EQ(got->cheques.size(), 1);
        if (side == Side::Sales)
            EXPECT_EQ(got->cheques[0].text(J::ciBankName), QStringLiteral("bangkok"));
        else
            EXPECT_EQ(got->cheques[0].text(J::coBookName), QStringLiteral("bank"));
        remove(side, QStringLiteral("R-1"));
        exec("DELETE FROM tb_gl_transsub2plm");
    }
}

TEST_P(SettlementStoreTest, WhatIsNotOpenOrDoesNotAddUpIsRefusedAndNothingIsStored) {
    struct Case {
        const char* name;
        std::function<void(Settlement&, postings::StagedVoucher&)> change;
        const char* message;  // the start of the refusal
    };
    using V = postings::StagedVoucher;
    const Case cases[] = {
        {"more than is open",
         [](Settlement& s, V&) {
             s.lines[1].setAmount(settleline::Payment, dec("300.01"));
             s.payCash += dec("0.01");
         },
         "รายการเอกสาร ลำดับที่ 2 ยอดชำระ เกินยอดค้างชำระ 300.00"},
        {"the other sign",
         [](Settlement& s, V&) {
             s.lines[1].setAmount(settleline::Payment, dec("-10"));
             s.payCash -= dec("310");
         },
         "รายการเอกสาร ลำดับที่ 2 ยอดชำระ ต้องเป็นเครื่องหมายเดียวกับ"},
        {"another person's debts", [](Settlement& s, V&) { s.personid = QStringLiteral("P2"); },
         "ไม่พบเอกสารค้างชำระ [D1]"},
        {"a repeated line", [](Settlement& s, V&) { s.lines << s.lines[1]; }, "รายการเอกสาร ลำดับที่ 3 ซ้ำ"},
        {"a repeated line in small letters and blanks",
         [](Settlement& s, V&) {
             DocumentLine l = s.lines[1];
             l.setText(settleline::DocnoRef, QStringLiteral(" %1 ").arg(l.text(settleline::DocnoRef).toLower()));
             l.setText(settleline::DebtModule, l.text(settleline::DebtModule).toLower());
             s.lines << l;
         },
         "รายการเอกสาร ลำดับที่ 3 ซ้ำ"},
        {"payments short of the total", [](Settlement& s, V&) { s.payCash = dec("99.99"); }, "ยอด"},
        {"a transfer with no bank book", [](Settlement& s, V&) { s.transferBookId.clear(); },
         "ไม่มีการบันทึก เลขที่สมุดเงินฝาก"},
        {"a cheque amount with no number",
         [](Settlement& s, V&) {
             for (int c = 0; c < s.cheques[0].values.size(); ++c)
                 if (s.cheques[0].values[c].typeId() == QMetaType::QString) s.cheques[0].setText(c, QString());
         },
         "เช็คลำดับที่ 1 ไม่มีเลขที่เช็ค"},
        {"a VAT rate beyond 100", [](Settlement& s, V&) { s.vatRate = dec("-100"); }, "อัตราภาษี"},
        {"a locked period", [this](Settlement&, V&) { exec("UPDATE tb_gl_periodsub SET gllock = 1"); },
         "ข้อมูลในงวดนี้ได้ทำการ LOCK"},
        {"a voucher row on both sides",
         [](Settlement&, V& v) {
             v.lines[0].credit = dec("900");
             v.lines[1].debit = dec("900");
         },
         "บรรทัดที่ 1"},
        {"a negative debit",
         [](Settlement&, V& v) {
             v.lines[0].debit = dec("-900");
             v.lines[1].credit = dec("-900");
         },
         "บรรทัดที่ 1 จำนวนเงินติดลบ"},
        {"an account not on file", [](Settlement&, V& v) { v.lines[1].accno = QStringLiteral("-"); },
         "ไม่พบ รหัสบัญชี [-]"},
        {"an account off the chart", [](Settlement&, V& v) { v.lines[1].accno = QStringLiteral("9999"); },
         "ไม่พบ รหัสบัญชี [9999]"},
        {"a book not on file", [](Settlement&, V& v) { v.book = QStringLiteral("ZZ"); }, "ไม่พบ สมุดรายวัน [ZZ]"},
        {"another person's cheque", [this](Settlement& s, V&) { earlierCheque(s, "P2", "0"); },
         "เช็คเลขที่ C-R-1 เป็นเช็คของ P2"},
        {"a cheque used beyond its face", [this](Settlement& s, V&) { earlierCheque(s, "P1", "100"); },
         "เช็คเลขที่ C-R-1 ใช้เกินยอดเช็ค คงเหลือ 300.00"},
        {"a supplier's tax invoice recorded before",
         [this](Settlement& s, V&) {
             if (s.receives()) s.docno = QStringLiteral("X");  // a receipt's is not checked: made to fail otherwise
             conn.Execute(
                 QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, doctype, docno_ref, taxno, personid, "
                                "statustax, rowitem) VALUES ('PUR', 'PD', 'P9', 'TX-R-1', 'P1', 'P', 1)"));
         },
         nullptr},
        {"another person's bill",
         [this](Settlement& s, V&) {
             conn.Execute(
                 QStringLiteral("INSERT INTO %1 (docno, personid) VALUES ('B9', 'P2')").arg(s.kind().billTable));
             s.holdbill = QStringLiteral("B9");
         },
         "ไม่พบ ใบวางบิล [B9]"},
    };
    for (const Side side : kSides) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (side == Side::Sales ? " (receipt)" : " (payment)"));
            Settlement s = settlement(side, QStringLiteral("R-1"));
            V v = voucher();
            c.change(s, v);
            const QString refused = refusal([&] { save(s, {}, v); });
            exec("DELETE FROM tb_vat_doctax WHERE apprecord = 'PUR'");
            if (!c.message) {
                // Refused on the payment only; the receipt is saved.
                EXPECT_EQ(refused.isEmpty(), s.receives()) << refused.toStdString();
                if (s.receives()) remove(side, QStringLiteral("X"));
                EXPECT_TRUE(s.receives() || refused.startsWith(u8("เลขที่ใบกำกับภาษี [TX-R-1] ของเจ้าหนี้รายนี้")))
                    << refused.toStdString();
                continue;
            }
            EXPECT_TRUE(refused.startsWith(u8(c.message))) << refused.toStdString();
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(s.kind().table)), 0);
            EXPECT_EQ(postingRows(s), 0);
            exec("UPDATE tb_gl_periodsub SET gllock = 0");
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(s.kind().billTable));
            exec("DELETE FROM tb_chq_chequetrans WHERE apprecord IN ('SAL', 'PUR')");
        }
    }
}

// Past the keys one condition takes, a line's debt is still its person's and open: each is
// found, one of another person's or paid beyond what is open is refused.
TEST_P(SettlementStoreTest, ASettlementOfManyLinesSettlesEachOpenDebtOfItsPerson) {
    constexpr int kMany = 60;
    for (const Side side : kSides) {
        SCOPED_TRACE(settlementKind(side).windowName.toStdString());
        for (int i = 0; i < kMany; ++i)
            debt(side, own(side), "P1", QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                 "10", "0");
        const QVector<OpenDebt> debts = OpenDebts(conn, side).list({QStringLiteral("P1"), {}, {}, {}});
        const OpenDebt other = OpenDebts(conn, side).list({QStringLiteral("P2"), {}, {}, {}}).first();
        const struct {
            const char* name;
            std::function<void(Settlement&)> change;
            const char* message;  // the start of the refusal; none: saved
        } cases[] = {
            {"all open", [](Settlement&) {}, nullptr},
            {"another person's debt",
             [&](Settlement& s) {
                 s.lines[30] = Settlement::lineOf(other);
                 s.lines[30].setAmount(settleline::Payment, dec("10"));
             },
             "ไม่พบเอกสารค้างชำระ [D3]"},
            {"beyond what is open",
             [](Settlement& s) {
                 s.lines[40].setAmount(settleline::Payment, dec("10.01"));
                 s.payCash += dec("0.01");
             },
             "รายการเอกสาร ลำดับที่ 41 ยอดชำระ เกินยอดค้างชำระ 10.00"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Settlement s = settlement(side, QStringLiteral("R-1"));
            for (int i = 0; i < kMany; ++i)
                s.lines << Settlement::lineOf(
                    debtOf(debts, own(side), QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'))));
            s.payCash += dec("600");
            c.change(s);
            const QString refused = refusal([&] { save(s); });
            if (c.message) {
                EXPECT_TRUE(refused.startsWith(u8(c.message))) << refused.toStdString();
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(s.kind().table)), 0);
                continue;
            }
            EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE docno = 'R-1'").arg(s.kind().lineTable)),
                      kMany + 2);
            const QVector<OpenDebt> left = OpenDebts(conn, side).list({QStringLiteral("P1"), {}, {}, {}});
            for (const OpenDebt& d : left)
                EXPECT_FALSE(d.key.docno.startsWith(QLatin1Char('M'))) << d.key.docno.toStdString();
            remove(side, QStringLiteral("R-1"));
        }
    }
}

TEST_P(SettlementStoreTest, ASecondWorkstationPayingTheSameDebtIsRefusedWithWhatIsOpen) {
    for (const Side side : kSides) {
        SCOPED_TRACE(settlementKind(side).windowName.toStdString());
        const Settlement mine = settlement(side, QStringLiteral("R-1"));  // read while 1070 was open
        {
            Connection other;
            ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
            Settlement theirs = settlement(side, QStringLiteral("R-9"));
            theirs.lines.removeLast();
            theirs.lines[0].setAmount(settleline::Payment, dec("1000"));
            theirs.cheques.clear();
            theirs.payCheque = Decimal();
            theirs.payTransfer = Decimal();
            theirs.payCash = dec("1000");
            save(other, theirs);
        }
        EXPECT_EQ(refusal([&] { save(mine); }), u8("รายการเอกสาร ลำดับที่ 1 ยอดชำระ เกินยอดค้างชำระ 70.00"));
        EXPECT_FALSE(SettlementStore(conn, side).load(QStringLiteral("R-1")));
        remove(side, QStringLiteral("R-9"));
    }
}

// A new settlement that holds no bill and claims nothing locks its debts in the look-up of its
// rules. Another workstation's settlement of the same debt, held open meanwhile, makes it wait
// there; once that one commits, the save is refused with what is open now: what is open is
// read after the wait, in a statement of its own.
TEST_P(SettlementStoreTest, ADebtLockedWithTheRulesIsReadAgainAfterAnotherWorkstationSettledIt) {
    if (!isPg()) GTEST_SKIP() << "SQLite takes the write lock at BEGIN; the serialisation is the engine's";
    const auto inCash = [](Settlement s, const char* cash) {
        s.cheques.clear();
        s.payCheque = s.payTransfer = s.transferFee = Decimal();
        s.transferBookId.clear();
        s.taxno.clear();
        s.ledger = LedgerEntry::unposted();
        s.payCash = dec(cash);
        return s;
    };
    for (const Side side : kSides) {
        SCOPED_TRACE(settlementKind(side).windowName.toStdString());
        const Settlement mine = inCash(settlement(side, QStringLiteral("R-1")), "900");  // read while 1070 was open
        Settlement theirs = inCash(settlement(side, QStringLiteral("R-9")), "1000");
        theirs.lines.removeLast();
        theirs.lines[0].setAmount(settleline::Payment, dec("1000"));
        const qint64 pid = toInteger(conn.Scalar(QStringLiteral("SELECT pg_backend_pid()")));
        std::atomic<bool> held{false}, done{false}, waited{false};
        QString failed;
        // The other workstation's save, held open until this one's backend waits on a lock.
        std::thread other([&] {
            Connection c, watch;
            if (!c.Open(connectionText()) || !watch.Open(connectionText())) {
                failed = QStringLiteral("no second connection");
                held = true;
                return;
            }
            try {
                Transaction tx(c);
                SettlementStore(c, side).save(theirs, {}, {});
                held = true;
                const auto waits = [&] {
                    watch.Scalar(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
                    return textFromDb(watch.Scalar(
                               QStringLiteral(
                                   "SELECT COALESCE(wait_event_type, '') FROM pg_stat_activity WHERE pid = ?"),
                               {pid})) == QLatin1String("Lock");
                };
                while (!done && !waits()) std::this_thread::yield();
                waited = !done;
                tx.commit();
            } catch (const std::exception& e) {
                failed = QString::fromUtf8(e.what());
                held = true;
            }
        });
        while (!held) std::this_thread::yield();
        SentStatements sent(conn);
        QString refused;
        sent.count([&] { refused = refusal([&] { save(mine); }); });
        done = true;
        other.join();
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        EXPECT_TRUE(waited);
        EXPECT_EQ(refused, u8("รายการเอกสาร ลำดับที่ 1 ยอดชำระ เกินยอดค้างชำระ 70.00"));
        EXPECT_FALSE(SettlementStore(conn, side).load(QStringLiteral("R-1")));
        // The debts were locked by the rules' look-up, and by no statement of their own.
        const QStringList statements = QString::fromStdString(sent.told()).split(QLatin1Char('\n'));
        int locks = 0;
        for (const QString& statement : statements)
            if (!statement.startsWith(QLatin1String("prepare: ")) && statement.contains(QLatin1String("FOR UPDATE"))) {
                ++locks;
                EXPECT_TRUE(statement.contains(QLatin1String("tb_gl_periodsub"))) << statement.toStdString();
            }
        EXPECT_EQ(locks, 1) << sent.told();
        remove(side, QStringLiteral("R-9"));
    }
}

// A save holds the debts it settles by identity and no other debt of the person, so that
// another workstation settling the person's other debts meanwhile never waits on it.
TEST_P(SettlementStoreTest, ASaveLocksOnlyTheDebtsItSettles) {
    if (!isPg()) GTEST_SKIP() << "SQLite takes the write lock at BEGIN; the serialisation is the engine's";
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    for (const Side side : kSides) {
        SCOPED_TRACE(settlementKind(side).windowName.toStdString());
        const QString trade = side == Side::Sales ? u8("SAL") : u8("PUR");
        const QString prefix = debtTablePrefix(side);
        const QString creation = prefix + (side == Side::Sales ? u8("createar") : u8("createap"));
        const QString adjustment = prefix + (side == Side::Sales ? u8("adjustar") : u8("adjustap"));
        Transaction first(conn);
        SettlementStore(conn, side).save(settlement(side, QStringLiteral("R-1")), {});  // D1 and D2 of its module
        Transaction second(other);
        auto held = [&](const QString& table, const QString& module, const char* docno) {
            Transaction probe(other);  // a savepoint: a refused lock ends only it
            try {
                QSqlQuery q = other.Query(
                    QStringLiteral("SELECT docno FROM %1 WHERE apprecord = ? AND docno = ? FOR UPDATE NOWAIT")
                        .arg(table),
                    {module, QLatin1String(docno)});
                while (q.next()) {}
                return false;
            } catch (const SvError&) {
                return true;
            }
        };
        EXPECT_TRUE(held(creation, own(side), "d1"));
        EXPECT_TRUE(held(creation, own(side), "D2"));
        EXPECT_FALSE(held(creation, trade, "D1"));  // the credit sale or purchase of the same number
        EXPECT_FALSE(held(creation, own(side), "D3"));
        EXPECT_FALSE(held(adjustment, own(side), "N1"));
    }
}

TEST_P(SettlementStoreTest, AFrozenSettlementIsNeitherChangedNorDeleted) {
    const struct {
        const char* name;
        Side side;
        const char* act;  // by another workstation after the settlement was read
        const char* refused;
    } cases[] = {
        {"voucher posted", Side::Sales,
         "INSERT INTO tb_gl_trans (apprecord, bookid, docno, postgl) VALUES ('AR', 'JV', 'R-1', 1)",
         "เอกสารนี้ผ่านรายการไปแล้ว"},
        {"payment voucher posted", Side::Purchase,
         "INSERT INTO tb_gl_trans (apprecord, bookid, docno, postgl) VALUES ('AP', 'JV', 'R-1', 1)",
         "เอกสารนี้ผ่านรายการไปแล้ว"},
        {"period locked", Side::Purchase, "UPDATE tb_gl_periodsub SET gllock = 1", "ข้อมูลในงวดนี้ได้ทำการ LOCK"},
        {"cheque deposited", Side::Sales, "UPDATE tb_chq_chequetrans SET depositchq = 'Y'", "ได้มีการนำฝากเช็คแล้ว"},
        {"issued cheque cleared", Side::Purchase, "UPDATE tb_chq_chequetrans SET chqstatus = 'P'",
         "ได้มีการปรับปรุงสถานะเช็คแล้ว"},
        {"received cheque named by a return", Side::Sales,
         "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, rowitem) VALUES "
         "('RT-1', 'IR', 'C-R-1', 'BBL', 400, 1)",
         "ได้มีการปรับปรุงสถานะเช็คแล้ว"},
        {"issued cheque named by a clearance", Side::Purchase,
         "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, rowitem) VALUES "
         "('PC-1', 'OP', 'C-R-1', 'BBL', 400, 1)",
         "ได้มีการปรับปรุงสถานะเช็คแล้ว"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save(settlement(c.side, QStringLiteral("R-1")), {}, voucher());
        Settlement shown = *SettlementStore(conn, c.side).load(QStringLiteral("R-1"));
        shown.description = QStringLiteral("changed");
        // The cheque taken off the grid: the stored one still freezes the settlement.
        shown.cheques.clear();
        shown.payCheque = Decimal();
        shown.payCash += dec("400");
        {
            Connection other;
            ASSERT_TRUE(other.Open(connectionText()));
            other.Execute(u8(c.act));
        }
        EXPECT_TRUE(refusal([&] { save(shown, QStringLiteral("R-1"), voucher()); }).startsWith(u8(c.refused)));
        EXPECT_TRUE(refusal([&] { remove(c.side, QStringLiteral("R-1")); }).startsWith(u8(c.refused)));
        const std::optional<DocumentFault> asked = SettlementStore(conn, c.side).deleteRefusal(QStringLiteral("R-1"));
        EXPECT_TRUE(asked && asked->message.startsWith(u8(c.refused)));
        EXPECT_EQ(SettlementStore(conn, c.side).load(QStringLiteral("R-1"))->description, u8("ชำระ R-1"));
        EXPECT_EQ(count(u8("SELECT COUNT(*) FROM tb_chq_chequetrans")), 1);
        exec("DELETE FROM tb_gl_trans");
        exec("UPDATE tb_gl_periodsub SET gllock = 0");
        exec("UPDATE tb_chq_chequetrans SET depositchq = 'N', chqstatus = 'W'");
        exec("DELETE FROM tb_chq_chequeresult_sub");
        EXPECT_FALSE(SettlementStore(conn, c.side).deleteRefusal(QStringLiteral("R-1")));
        remove(c.side, QStringLiteral("R-1"));
    }
}

TEST_P(SettlementStoreTest, BillsFlagsFollowTheirHoldersAndAFailedWriterStoresNothing) {
    for (const Side side : kSides) {
        const SettlementKind& k = settlementKind(side);
        SCOPED_TRACE(k.windowName.toStdString());
        conn.Execute(
            QStringLiteral("INSERT INTO %1 (docno, personid, use_yn) VALUES ('B1', 'P1', 'N')").arg(k.billTable));
        conn.Execute(
            QStringLiteral("INSERT INTO %1 (docno, personid, use_yn) VALUES ('B2', 'P1', 'N')").arg(k.billTable));
        auto flag = [&](const char* bill) {
            return textFromDb(
                conn.Scalar(QStringLiteral("SELECT use_yn FROM %1 WHERE docno = ?").arg(k.billTable), {u8(bill)}));
        };
        Settlement a = settlement(side, QStringLiteral("R-1"));
        a.holdbill = QStringLiteral("B1");
        Settlement b = settlement(side, QStringLiteral("R-2"));
        save(a);
        b.lines.removeLast();
        b.lines[0].setAmount(settleline::Payment, dec("100"));
        b.cheques.clear();
        b.payCheque = Decimal();
        b.payTransfer = Decimal();
        b.payCash = dec("100");
        b.holdbill = QStringLiteral("B1");
        save(b);
        EXPECT_EQ(flag("B1"), u8("Y"));
        // The first moves to B2: B1 is still held by the second.
        a = asShown(a, QStringLiteral("R-1"));
        a.holdbill = QStringLiteral("B2");
        save(a, QStringLiteral("R-1"));
        EXPECT_EQ(flag("B1"), u8("Y"));
        EXPECT_EQ(flag("B2"), u8("Y"));
        remove(side, QStringLiteral("R-2"));
        EXPECT_EQ(flag("B1"), u8("N"));

        // The voucher, written last, cannot be: the header, lines and other rows stay as they were.
        a = asShown(a, QStringLiteral("R-1"));
        a.description = QStringLiteral("not stored");
        if (!isPg()) exec("PRAGMA legacy_alter_table = ON");
        exec("ALTER TABLE tb_gl_transsub2plm RENAME TO tb_gl_transsub2plm_away");
        EXPECT_THROW(save(a, QStringLiteral("R-1")), PostingWriteError);
        Settlement fresh = b;
        fresh.docno = QStringLiteral("R-3");
        fresh.holdbill.clear();
        EXPECT_THROW(save(fresh, {}, voucher()), PostingWriteError);
        exec("ALTER TABLE tb_gl_transsub2plm_away RENAME TO tb_gl_transsub2plm");
        EXPECT_EQ(SettlementStore(conn, side).load(QStringLiteral("R-1"))->description, u8("ชำระ R-1"));
        EXPECT_FALSE(SettlementStore(conn, side).load(QStringLiteral("R-3")));
        EXPECT_EQ(postingRows(fresh), 0);
        remove(side, QStringLiteral("R-1"));
        EXPECT_EQ(flag("B2"), u8("N"));
    }
}

// Without "Ref." the VAT typed is stored in the header and the tax row; a percent discount
// is taken of the total; a settlement for goods records no tax invoice of its own.
TEST_P(SettlementStoreTest, TheTypedVatAndAPercentDiscountAreStoredAndGoodsRecordNoTaxInvoice) {
    for (const Side side : kSides) {
        const SettlementKind& k = settlementKind(side);
        SCOPED_TRACE(k.windowName.toStdString());
        Settlement s = settlement(side, QStringLiteral("R-1"));
        s.vatFromDocuments = false;
        s.typedBaseVat = dec("800");
        s.typedVat = dec("56");
        s.discount = dec("1");  // a percent other than 0 rules
        s.discountPercent = dec("10");
        s.payCash = dec("10");  // 900 less 90
        save(s);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT refmas, CAST(discount AS INTEGER), CAST(discount_percent AS INTEGER), "
                                        "CAST(grandtotal AS INTEGER), CAST(basevat AS INTEGER), CAST(amountvat AS "
                                        "INTEGER) FROM %1")
                             .arg(k.table)),
                  QStringList{u8("0|90|10|810|800|56")});
        EXPECT_EQ(rowsOf(u8("SELECT CAST(amount AS INTEGER), CAST(vat AS INTEGER), statustax FROM tb_vat_doctax")),
                  QStringList{QStringLiteral("800|56|") + k.taxSide});
        Settlement back = *SettlementStore(conn, side).load(QStringLiteral("R-1"));
        EXPECT_FALSE(back.vatFromDocuments);
        EXPECT_EQ(back.vat(), dec("56"));
        EXPECT_EQ(back.discountPercent, dec("10"));
        EXPECT_EQ(back.grandTotal(), dec("810"));

        back.productType = 0;
        save(back, QStringLiteral("R-1"));
        EXPECT_EQ(count(u8("SELECT COUNT(*) FROM tb_vat_doctax")), 0);
        EXPECT_EQ(postingRows(back), 2);  // the transfer and the cheque
        remove(side, QStringLiteral("R-1"));
    }
}

// Each table the save and delete write failing alone: a new settlement leaves nothing, a
// change or delete leaves the stored settlement and all its postings as they were.
TEST_P(SettlementStoreTest, EachWriterFailingAloneStoresNothing) {
    for (const Side side : kSides) {
        const SettlementKind& k = settlementKind(side);
        for (const QString& table :
             {k.table, k.lineTable, k.billTable, u8("tb_Sys_TransferMoney"), u8("tb_chq_chequetrans"),
              u8("tb_vat_doctax"), u8("tb_gl_trans2plm"), u8("tb_gl_transsub2plm")}) {
            SCOPED_TRACE(k.windowName.toStdString() + " " + table.toStdString());
            conn.Execute(
                QStringLiteral("INSERT INTO %1 (docno, personid, use_yn) VALUES ('B1', 'P1', 'N')").arg(k.billTable));
            Settlement s = settlement(side, QStringLiteral("R-1"));
            s.holdbill = u8("B1");
            {
                InjectedFailure broken(conn, isPg(), table);
                EXPECT_ANY_THROW(save(s, {}, voucher()));
            }
            EXPECT_FALSE(SettlementStore(conn, side).load(QStringLiteral("R-1")));
            EXPECT_EQ(postingRows(s), 0);
            EXPECT_EQ(count(u8("SELECT COUNT(*) FROM tb_gl_transsub2plm")), 0);
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT use_yn FROM %1").arg(k.billTable)), QStringList{u8("N")});

            s.holdbill.clear();
            save(s, {}, voucher());
            Settlement changed = asShown(s, QStringLiteral("R-1"));
            changed.description = u8("not stored");
            changed.holdbill = u8("B1");
            {
                InjectedFailure broken(conn, isPg(), table);
                EXPECT_ANY_THROW(save(changed, QStringLiteral("R-1"), voucher()));
                if (table != k.billTable) {
                    EXPECT_ANY_THROW(remove(side, QStringLiteral("R-1")));
                }
            }
            const std::optional<Settlement> back = SettlementStore(conn, side).load(QStringLiteral("R-1"));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->description, u8("ชำระ R-1"));
            EXPECT_EQ(back->lines.size(), 2);
            EXPECT_EQ(postingRows(s), 4);
            EXPECT_EQ(count(u8("SELECT COUNT(*) FROM tb_gl_transsub2plm")), 2);
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT use_yn FROM %1").arg(k.billTable)), QStringList{u8("N")});
            remove(side, QStringLiteral("R-1"));
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.billTable));
        }
    }
}

// A receipt whose tax number is its number keeps them equal when the series gives it
// another number than the one proposed (another workstation took that one).
TEST_P(SettlementStoreTest, TheTaxNumberFollowsTheNumberTaken) {
    exec("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = 'RC-001', pattern = NULL WHERE id = 'AR006'");
    const NumberSource source = SettlementStore(conn, Side::Sales).numberSource();
    const QString proposal = DocumentNumbering(conn).proposal(source);
    Settlement s = settlement(Side::Sales, proposal);
    s.taxno = proposal;
    s.taxnoFollowsDocno = true;
    Settlement first = settlement(Side::Sales, proposal);
    first.lines.removeFirst();
    first.lines[0].setAmount(settleline::Payment, dec("100"));
    first.cheques.clear();
    first.payCheque = Decimal();
    first.payTransfer = Decimal();
    first.payCash = dec("100");
    s.lines[1].setAmount(settleline::Payment, dec("200"));
    s.payCash = Decimal();
    auto saveProposed = [&](const Settlement& d) {
        Transaction tx(conn);
        const TakenNumber n = SettlementStore(conn, Side::Sales).save(d, {}, proposal);
        tx.commit();
        return n;
    };
    EXPECT_EQ(saveProposed(first).number, proposal);
    const TakenNumber taken = saveProposed(s);
    ASSERT_NE(taken.number, proposal);
    EXPECT_EQ(SettlementStore(conn, Side::Sales).load(taken.number)->taxno, taken.number);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxno FROM tb_vat_doctax WHERE apprecord = 'AR' AND docno_ref = ?"),
                     {taken.number}),
              QStringList{taken.number});
}

// The patterns' rows by position: each means of payment on its side, the person with the
// total before discount, the fee only when the company bears it, the VAT moved twice on
// the services' pattern; rows whose amount is 0 leave no gap.
TEST_P(SettlementStoreTest, EachSidesPatternsProposeABalancedVoucher) {
    exec("UPDATE tb_ar_person SET acc_no = '1200'");
    exec("UPDATE tb_ap_person SET acc_no = '2100'");
    exec("UPDATE tb_sys_bankbook SET acc_no = '1110'");
    const struct {
        Side side;
        int productType;
        bool feeBySeller;
        const char* lines;  // account:debit:credit, in order
    } cases[] = {
        {Side::Sales, 0, true,
         "P1:100.00:0.00 P2:400.00:0.00 1110:390.00:0.00 P4:50.00:0.00 P7:10.00:0.00 1200:0.00:950.00"},
        {Side::Sales, 0, false, "P1:100.00:0.00 P2:400.00:0.00 1110:400.00:0.00 P4:50.00:0.00 1200:0.00:950.00"},
        {Side::Sales, 1, false,
         "P1:100.00:0.00 P2:400.00:0.00 1110:400.00:0.00 P4:50.00:0.00 P8:39.25:0.00 1200:0.00:950.00 P10:0.00:39.25"},
        {Side::Purchase, 0, false,
         "2100:950.00:0.00 P3:10.00:0.00 1110:0.00:410.00 P5:0.00:100.00 P6:0.00:400.00 P7:0.00:50.00"},
        {Side::Purchase, 0, true, "2100:950.00:0.00 1110:0.00:400.00 P5:0.00:100.00 P6:0.00:400.00 P7:0.00:50.00"},
        {Side::Purchase, 1, true,
         "2100:950.00:0.00 P4:39.25:0.00 1110:0.00:400.00 P6:0.00:100.00 P7:0.00:400.00 P8:0.00:50.00 P10:0.00:39.25"},
    };
    for (const auto& c : cases) {
        Settlement s = settlement(c.side, QStringLiteral("R-1"));
        s.lines[1].setAmount(settleline::Payment, dec("350"));  // 950 settled, 50 discount
        s.discount = dec("50");
        s.productType = c.productType;
        s.feeBySeller = c.feeBySeller;
        const QString id = settlementPattern(s);
        SCOPED_TRACE(id.toStdString() + (c.feeBySeller ? " fee by seller" : ""));
        exec("DELETE FROM tb_gl_pattern_voucher_sub");
        for (int row = 1; row <= 11; ++row)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno) VALUES (?, ?, ?)"),
                {id, row, QStringLiteral("P%1").arg(row)});
        const std::optional<postings::ProposedVoucher> v = proposeSettlementVoucher(conn, s);
        ASSERT_TRUE(v);
        QStringList got;
        for (const postings::VoucherLine& l : v->lines)
            got << l.accno + QLatin1Char(':') + l.debit.format(2) + QLatin1Char(':') + l.credit.format(2);
        EXPECT_EQ(got.join(QLatin1Char(' ')), QString::fromLatin1(c.lines));
        EXPECT_TRUE(postings::totalsOf(v->lines).balanced());
    }
}

}  // namespace

// What a save, a change and a delete send, with a cheque, a transfer, a tax row and a
// voucher: more statements than these are a slower save on a server.
TEST_P(SettlementStoreTest, ASaveAndADeleteSendFewStatements) {
    struct Sent {
        int save, change, remove;  // statements run, begin and commit included
    };
    // A payment asks whether the supplier's tax invoice is recorded with the other checks, so
    // that both sides send as many, and the typed voucher's codes are asked with them too;
    // SQLite has no statement of several changes.
    // The number is taken before the checks, whether the typed one is held asked on its own;
    // on a server the cheque is claimed first, in a statement of its own; a change claims its
    // names with the rows of its staged voucher in one, and a delete the document's name and
    // those rows first so. SQLite takes a save's version stamp in a statement of its own.
    // Whether each debt settled is still open is kept after the lines, in one statement; a
    // change and a delete read first which debts the stored lines named, and a delete locks
    // them (a change locks them with the debts it settles).
    const Sent server{14, 22, 9};
    const Sent embedded{14, 26, 15};
    const Sent& c = isPg() ? server : embedded;
    for (const Side side : kSides) {
        SCOPED_TRACE(settlementKind(side).windowName.toStdString());
        SentStatements sent(conn);
        auto counted = [&](const std::function<void()>& run) { return sent.count(run); };
        auto told = [&] { return sent.told(); };
        Settlement s = settlement(side, QStringLiteral("R-1"));
        EXPECT_LE(counted([&] { save(s, {}, voucher()); }), c.save) << told();
        s = asShown(s, QStringLiteral("R-1"));
        s.description = QStringLiteral("changed");
        EXPECT_LE(counted([&] { save(s, QStringLiteral("R-1"), voucher()); }), c.change) << told();
        const std::optional<qint64> shown = asShown(s, QStringLiteral("R-1")).version;
        EXPECT_LE(counted([&] { removeShown(side, QStringLiteral("R-1"), shown); }), c.remove) << told();
        EXPECT_FALSE(SettlementStore(conn, side).load(QStringLiteral("R-1")));
        exec("DELETE FROM tb_gl_transsub2plm");
    }
}

// A new settlement's typed number is asked whether a stored one holds it in the look-up of
// its rules: held, it is refused as held before any rule is judged (the period locked too);
// free, the save sends no statement of its own for it.
TEST_P(SettlementStoreTest, ANewSettlementsTypedNumberIsAskedWithItsRules) {
    // Begin, the rules asked with the number, the debts read (on a server the cheque claimed
    // and the debts locked first), the header and the lines (on a server in one statement),
    // the cheque's other uses read, the postings written, whether each debt settled is still
    // open kept, commit; on SQLite the save's version stamp taken besides.
    const int sent = isPg() ? 13 : 14;
    for (const Side side : kSides) {
        SCOPED_TRACE(settlementKind(side).windowName.toStdString());
        Settlement first = settlement(side, QStringLiteral("R-1"));
        const Settlement again = first;
        SentStatements statements(conn);
        EXPECT_EQ(refusal([&] {
                      EXPECT_EQ(statements.count([&] { save(first, {}, voucher()); }), sent) << statements.told();
                  }),
                  QString());
        exec("UPDATE tb_gl_periodsub SET gllock = 1");
        QString told;
        try {
            save(again, {}, voucher());
        } catch (const NumberRefused& r) {
            told = r.message;
        } catch (const DocumentFault& r) {
            told = r.message;
        }
        EXPECT_EQ(told, numberTakenMessage(QStringLiteral("R-1")));
        exec("UPDATE tb_gl_periodsub SET gllock = 0");
        remove(side, QStringLiteral("R-1"));
    }
}

// A new settlement that stages no voucher removes nothing, its source holding no rows; once
// stored with a voucher, a change that stages none removes it.
TEST_P(SettlementStoreTest, ANewSettlementWithNoVoucherRemovesNothing) {
    const QString staged = QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm WHERE docno_ref = ?");
    for (const Side side : kSides) {
        SCOPED_TRACE(settlementKind(side).windowName.toStdString());
        const QString docno = QStringLiteral("U-") + own(side);
        Settlement s = settlement(side, docno);
        s.ledger = LedgerEntry::unposted();
        SentStatements sent(conn);
        EXPECT_EQ(refusal([&] { sent.count([&] { save(s); }); }), QString());
        EXPECT_FALSE(sent.told().find("DELETE") != std::string::npos) << sent.told();
        EXPECT_EQ(count(staged, {docno}), 0);
        s = asShown(s, docno);
        s.ledger = LedgerEntry();
        EXPECT_EQ(refusal([&] { save(s, docno, voucher()); }), QString());
        EXPECT_EQ(count(staged, {docno}), 1);
        s = asShown(s, docno);
        s.ledger = LedgerEntry::unposted();
        EXPECT_EQ(refusal([&] { save(s, docno); }), QString());
        EXPECT_EQ(count(staged, {docno}), 0);
    }
}

// A new settlement (its number not stored yet) counts every other settlement's use of a
// cheque, of its own kind too, and their tax invoices and voucher numbers.
TEST_P(SettlementStoreTest, ANewSettlementCountsWhatOtherSettlementsOfItsKindHold) {
    for (const Side side : kSides) {
        const SettlementKind& k = settlementKind(side);
        SCOPED_TRACE(k.windowName.toStdString());
        Settlement first = settlement(side, QStringLiteral("R-1"));
        const bool in = side == Side::Sales;
        first.cheques[0].setText(in ? int(J::ciChqno) : int(J::coChqno), QStringLiteral("C-R-1"));
        first.cheques[0].setAmount(in ? int(J::ciAmount) : int(J::coAmount), dec("500"));
        Settlement next = settlement(side, QStringLiteral("R-2"));
        Settlement theirs = settlement(side, QStringLiteral("R-3"));
        save(first, {}, voucher());

        // The rest of the cheque, 100, is offered to the next one and no more is taken.
        next.taxno = QStringLiteral("TX-R-2");
        next.lines.removeLast();
        next.lines[0].setAmount(settleline::Payment, dec("300"));
        next.payCash = Decimal();
        next.payTransfer = dec("100");
        next.cheques[0].setText(in ? int(J::ciChqno) : int(J::coChqno), QStringLiteral("C-R-1"));
        next.cheques[0].setAmount(in ? int(J::ciAmount) : int(J::coAmount), dec("500"));
        next.cheques[0].setAmount(in ? int(J::ciPaid) : int(J::coPaid), dec("200"));
        next.payCheque = dec("200");
        referTo(next);
        const SettlementPayment page(
            conn, side, [&] { return next; }, [] { return QString(); });
        const EarlierCheques offered = page.earlierCheques(QStringLiteral("C-R-1"));
        ASSERT_EQ(offered.lines.size(), 1) << offered.refusal.toStdString();
        EXPECT_EQ(offered.lines[0].amount(in ? int(J::ciRemain) : int(J::coRemain)), dec("100"));
        EXPECT_EQ(refusal([&] { save(next); }), u8("เช็คเลขที่ C-R-1 ใช้เกินยอดเช็ค คงเหลือ 100.00"));

        // Another person's cheque is not taken over.
        theirs.personid = QStringLiteral("P2");
        theirs.taxno = QStringLiteral("TX-R-3");
        const QVector<OpenDebt> p2 = OpenDebts(conn, side).list({QStringLiteral("P2"), {}, {}, {}});
        theirs.lines = {Settlement::lineOf(debtOf(p2, own(side), u8("D3")))};
        theirs.payCash = Decimal();
        theirs.payTransfer = Decimal();
        theirs.cheques[0].setText(in ? int(J::ciChqno) : int(J::coChqno), QStringLiteral("C-R-1"));
        theirs.cheques[0].setAmount(in ? int(J::ciAmount) : int(J::coAmount), dec("500"));
        theirs.cheques[0].setAmount(in ? int(J::ciPaid) : int(J::coPaid), dec("50"));
        theirs.payCheque = dec("50");
        referTo(theirs);
        EXPECT_EQ(refusal([&] { save(theirs); }), u8("เช็คเลขที่ C-R-1 เป็นเช็คของ P1 ไม่อนุญาติให้บันทึกในเอกสารนี้ .."));

        // A supplier's tax invoice recorded by another payment is refused with its message.
        if (!in) {
            Settlement again = next;
            again.cheques.clear();
            again.payCheque = Decimal();
            again.payTransfer = dec("300");
            again.taxno = QStringLiteral("TX-R-1");
            EXPECT_EQ(refusal([&] { save(again); }), u8("เลขที่ใบกำกับภาษี [TX-R-1] ของเจ้าหนี้รายนี้ มีการบันทึกแล้ว"));
        }

        // Another document's voucher number counts for a new document of the same kind.
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (bookid, docno, docno_ref, app_rec, doctype) VALUES "
                                    "('JV', 'V-77', 'R-5', ?, ?)"),
                     {k.module, k.postingKind});
        EXPECT_EQ(rules::voucherNumberUses(conn, QStringLiteral("JV"), QStringLiteral("V-77"),
                                           {k.module, k.postingKind, QStringLiteral("R-9"), {}}, QString()),
                  1);
        exec("DELETE FROM tb_gl_trans2plm WHERE docno = 'V-77'");

        remove(side, QStringLiteral("R-1"));
        exec("DELETE FROM tb_gl_transsub2plm");
    }
}

// A cheque on a clearing or return line is frozen for every later document: typed again it
// is refused, never cleared a second time.
TEST_P(SettlementStoreTest, AClearedOrReturnedChequeIsRefusedOnANewSettlement) {
    for (const Side side : kSides) {
        SCOPED_TRACE(settlementKind(side).windowName.toStdString());
        const bool in = side == Side::Sales;
        for (const char* result : {"P", "R"}) {
            Settlement first = settlement(side, QStringLiteral("R-1"));
            first.cheques[0].setAmount(in ? int(J::ciAmount) : int(J::coAmount), dec("1000"));
            Settlement next = settlement(side, QStringLiteral("R-2"));
            save(first, {}, voucher());
            const QString doctype = QLatin1String(in ? "I" : "O") + QLatin1String(result);
            conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, "
                                        "feeamount, rowitem) VALUES ('X1', ?, 'C-R-1', 'BBL', 1000, 0, 1)"),
                         {doctype});
            next.taxno = QStringLiteral("TX-R-2");
            next.lines.removeLast();
            next.lines[0].setAmount(settleline::Payment, dec("400"));
            next.payCash = Decimal();
            next.payTransfer = Decimal();
            next.cheques[0].setText(in ? int(J::ciChqno) : int(J::coChqno), QStringLiteral("C-R-1"));
            next.cheques[0].setAmount(in ? int(J::ciAmount) : int(J::coAmount), dec("1000"));
            referTo(next);
            EXPECT_EQ(refusal([&] { save(next); }),
                      u8("เช็คเลขที่ C-R-1 ผ่านหรือคืนแล้ว ในเอกสารเลขที่ X1 ไม่อนุญาติให้บันทึกในเอกสารนี้ .."));
            // The other direction's clearing of the same pair does not count.
            conn.Execute(QStringLiteral("UPDATE tb_chq_chequeresult_sub SET doctype = ?"),
                         {QLatin1String(in ? "O" : "I") + QLatin1String(result)});
            EXPECT_EQ(refusal([&] { save(next); }), QString());
            remove(side, QStringLiteral("R-2"));
            exec("DELETE FROM tb_chq_chequeresult_sub");
            remove(side, QStringLiteral("R-1"));
            exec("DELETE FROM tb_gl_transsub2plm");
        }
    }
}

// Cheque and payment amounts that cannot be: each refused with a message naming the field.
TEST_P(SettlementStoreTest, ImpossibleChequeAndPaymentAmountsAreRefusedNamingTheField) {
    struct Case {
        const char* name;
        std::function<void(Settlement&)> change;
        const char* message;
        const char* field;
    };
    const Case cases[] = {
        {"a cheque of face 0",
         [](Settlement& s) { s.cheques[0].setAmount(s.receives() ? int(J::ciAmount) : int(J::coAmount), Decimal()); },
         "เช็คลำดับที่ 1 มูลค่าเช็ค ต้องมากกว่า 0", nullptr},
        {"one cheque twice above its face",
         [](Settlement& s) {
             s.cheques << s.cheques[0];
             s.payCheque = dec("800");
             s.payCash = Decimal();
             s.payTransfer = dec("100");
         },
         "เช็คลำดับที่ 2 เช็คเลขที่ C-R-1 ใช้เกินยอดเช็ค คงเหลือ 0.00", nullptr},
        {"a negative cheque payment",
         [](Settlement& s) {
             s.cheques[0].setAmount(s.receives() ? int(J::ciPaid) : int(J::coPaid), dec("-100"));
             s.payCheque = dec("-100");
             s.payCash = dec("600");
         },
         "เช็คลำดับที่ 1 ยอดตัดจ่าย ติดลบไม่ได้", nullptr},
        {"negative cash",
         [](Settlement& s) {
             s.payCash = dec("-100");
             s.payTransfer = dec("600");
         },
         "เงินสด ติดลบไม่ได้", "pay_chash"},
        {"a negative transfer",
         [](Settlement& s) {
             s.payCash = dec("600");
             s.payTransfer = dec("-100");
         },
         "เงินโอน ติดลบไม่ได้", "pay_transfer"},
        {"a negative fee", [](Settlement& s) { s.transferFee = dec("-10"); }, "ค่าธรรมเนียม ติดลบไม่ได้", "transfer_fee"},
        {"a fee above the transfer", [](Settlement& s) { s.transferFee = dec("5000"); },
         "ค่าธรรมเนียม ต้องไม่มากกว่า เงินโอน", "transfer_fee"},
        {"means of payment summing past the largest amount",
         [](Settlement& s) {
             s.payCash = Decimal::fromRaw(Decimal::kMaxRaw);
             s.payTransfer = Decimal::fromRaw(Decimal::kMaxRaw);
         },
         "จำนวนเงินเกินกว่าที่บันทึกได้ (ไม่เกิน 99,999,999,999,999.9999)", "pay_chash"},
        {"a negative withholding",
         [](Settlement& s) {
             s.payWithholding = dec("-10");
             s.payCash = dec("110");
         },
         "ภาษีหัก ณ ที่จ่าย ติดลบไม่ได้", "pay_psd"},
        {"a discount above the total",
         [](Settlement& s) {
             s.discount = dec("2800");
             s.payCash = dec("-2300");
         },
         "ส่วนลด ต้องไม่เกินยอดรวม 900.00", "discount"},
    };
    for (const Side side : kSides) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (side == Side::Sales ? " (receipt)" : " (payment)"));
            Settlement s = settlement(side, QStringLiteral("R-1"));
            c.change(s);
            DocumentFault f;
            try {
                save(s, {}, voucher());
            } catch (const DocumentFault& r) {
                f = r;
            }
            EXPECT_EQ(f.message, u8(c.message));
            if (c.field) {
                EXPECT_EQ(f.field, QLatin1String(c.field));
            }
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(s.kind().table)), 0);
        }
    }
}

// A settlement paying nothing, a cheque dated before the first day a document may hold, a
// cheque on a bank not on file, a tax date typed that is no date and one before the first
// day are refused naming the field; nothing is stored.
TEST_P(SettlementStoreTest, WhatNoSettlementCanHoldIsRefusedNamingTheField) {
    struct Case {
        const char* name;
        std::function<void(Settlement&)> change;
        QString receipt;  // the receipt's refusal
        QString payment;  // the payment's; empty: saved
        const char* field;
    };
    // The cheque's row is refused as its register row could not hold it, before the rules.
    const QString early = gobjKeelwork().DateOutOfRange(u8("วันที่บนเช็ค"), QDate(1, 1, 1));
    const QString badTaxDate = u8("วันที่ใบกำกับ ไม่ถูกต้อง โปรดระบุใหม่..");
    const QString taxYearOne = gobjKeelwork().DateOutOfRange(u8("วันที่ใบกำกับ"), QDate(1, 1, 1));
    const Case cases[] = {
        {"nothing paid",
         [](Settlement& s) {
             for (DocumentLine& l : s.lines) l.setAmount(settleline::Payment, Decimal());
         },
         u8("ไม่มีการบันทึก ยอดรับชำระ"), u8("ไม่มีการบันทึก ยอดจ่ายชำระ"), nullptr},
        {"a cheque of year 1",
         [](Settlement& s) { s.cheques[0].setDate(s.receives() ? int(J::ciDate) : int(J::coDate), QDate(1, 1, 1)); },
         u8("เช็ครับ ลำดับที่ 1 ") + early, u8("เช็คจ่าย ลำดับที่ 1 ") + early, nullptr},
        {"a cheque on a bank not on file",
         [](Settlement& s) { s.cheques[0].setText(s.receives() ? int(J::ciBank) : int(J::coBank), u8("NOBK")); },
         u8("เช็คลำดับที่ 1 ไม่พบ รหัสธนาคาร [NOBK]"), u8("เช็คลำดับที่ 1 ไม่พบ รหัสธนาคาร [NOBK]"), nullptr},
        {"a tax date of year 1", [](Settlement& s) { s.taxdate = QDate(1, 1, 1); }, taxYearOne, taxYearOne, "taxdate"},
        {"a tax date that is no date", [](Settlement& s) { s.taxdateUnreadable = true; }, badTaxDate, badTaxDate,
         "taxdate"},
    };
    for (const Side side : kSides) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (side == Side::Sales ? " (receipt)" : " (payment)"));
            Settlement s = settlement(side, QStringLiteral("R-1"));
            c.change(s);
            const QString message = side == Side::Sales ? c.receipt : c.payment;
            DocumentFault f;
            try {
                save(s, {}, voucher());
            } catch (const DocumentFault& r) {
                f = r;
            }
            EXPECT_EQ(f.message, message);
            if (c.field && !message.isEmpty()) {
                EXPECT_EQ(f.field, QLatin1String(c.field));
            }
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(s.kind().table)), message.isEmpty() ? 1 : 0);
            if (message.isEmpty()) remove(side, QStringLiteral("R-1"));
        }
    }
}

// A receipt or payment for goods stores no tax invoice of its own: no number, the empty
// date, no VAT base, rate or VAT.
TEST_P(SettlementStoreTest, GoodsStoreNoTaxInvoiceData) {
    for (const Side side : kSides) {
        const SettlementKind& k = settlementKind(side);
        SCOPED_TRACE(k.windowName.toStdString());
        Settlement s = settlement(side, QStringLiteral("R-1"));
        s.productType = 0;
        s.taxdate = QDate(2024, 3, 2);
        s.vatRate = dec("7");
        s.vatFromDocuments = false;
        s.typedBaseVat = dec("800");
        s.typedVat = dec("56");
        save(s, {}, voucher());
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxno, CAST(basevat AS INTEGER), CAST(vatrate AS INTEGER), "
                                        "CAST(amountvat AS INTEGER) FROM %1")
                             .arg(k.table)),
                  QStringList{QStringLiteral("|0|0|0")});
        const Settlement back = *SettlementStore(conn, side).load(QStringLiteral("R-1"));
        EXPECT_FALSE(back.taxdate.isValid());
        remove(side, QStringLiteral("R-1"));
    }
}

// An issued cheque is drawn on a bank book on file: none, or one not on file, is refused
// on the cheque's row.
TEST_P(SettlementStoreTest, AnIssuedChequeOnNoBankBookOrAnUnknownOneIsRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "เช็คลำดับที่ 1 ไม่มีการบันทึก เลขที่สมุดเงินฝาก"},
        {"NOBOOK", "เช็คลำดับที่ 1 ไม่พบ เลขที่สมุดเงินฝาก [NOBOOK]"},
        {"BK1", ""},
    };
    for (const auto& [book, message] : cases) {
        SCOPED_TRACE(book);
        Settlement s = settlement(Side::Purchase, QStringLiteral("R-1"));
        s.cheques[0].setText(J::coBook, QLatin1String(book));
        DocumentFault f;
        try {
            save(s, {}, voucher());
        } catch (const DocumentFault& r) {
            f = r;
        }
        EXPECT_EQ(f.message, u8(message));
        if (*message) {
            EXPECT_EQ(f.page, DocumentPage::ChequesPaid);
            EXPECT_EQ(f.row, 1);
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ap_payment")), *message ? 0 : 1);
    }
}

// A supplier payment pays its other expense on top of the grand total and counts other
// income as a means: cash + cheques + transfer + withholding + other income - other
// expense = grand total; F9 in the cash box follows the same rule.
TEST_P(SettlementStoreTest, APaymentPaysItsOtherExpenseOnTop) {
    Settlement s = settlement(Side::Purchase, QStringLiteral("R-1"));
    s.lines[0].setAmount(settleline::Payment, dec("700"));  // a grand total of 1,000
    s.payOther = dec("50");
    s.payCheque = dec("200");
    s.cheques[0].setAmount(J::coPaid, dec("200"));
    s.payTransfer = dec("300");
    s.payWithholding = dec("30");
    EXPECT_EQ(s.grandTotal(), dec("1000"));
    EXPECT_EQ(cashRemainder(settlementCashPayments(s)), dec("520"));
    const SettlementPayment page(
        conn, Side::Purchase, [&] { return s; }, [] { return QString(); });
    s.payCash = dec("520");
    EXPECT_EQ(page.transferRemainder(), dec("300"));
    EXPECT_EQ(page.chequeRemainder(s.cheques, 0), dec("200"));
    s.payCash = dec("420");
    EXPECT_EQ(refusal([&] { save(s); }), u8("ยอดจ่ายชำระไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง.."));
    s.payCash = dec("520");
    EXPECT_EQ(refusal([&] { save(s); }), QString());
    // The receipt keeps its own signs: other payments are a means, other income on top.
    Settlement r = settlement(Side::Sales, QStringLiteral("R-1"));
    r.payOther = dec("50");
    r.payCash = dec("50");
    EXPECT_EQ(refusal([&] { save(r); }), QString());
}

// Two workstations changing one settlement: the later save of what it read before the
// other's save is refused on the locked row, naming who saved first; nothing is lost.
TEST_P(SettlementStoreTest, TheSecondOfTwoWorkstationsChangingOneSettlementIsRefusedNamingTheFirst) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    for (const Side side : kSides) {
        SCOPED_TRACE(settlementKind(side).windowName.toStdString());
        save(settlement(side, QStringLiteral("R-1")), {}, voucher());
        Settlement mine = *SettlementStore(conn, side).load(QStringLiteral("R-1"));
        Settlement theirs = *SettlementStore(other, side).load(QStringLiteral("R-1"));
        theirs.payCash = dec("200");
        theirs.payTransfer = dec("300");
        theirs.emprec = QStringLiteral("E2");
        save(other, theirs, QStringLiteral("R-1"), voucher());
        mine.description = QStringLiteral("mine");
        EXPECT_EQ(refusal([&] { save(mine, QStringLiteral("R-1"), voucher()); }),
                  u8("เอกสารเลขที่ R-1 ถูกแก้ไขโดย E2 หลังจากที่เปิดขึ้นมาแล้ว\r\nโปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข.."));
        Settlement stored = *SettlementStore(conn, side).load(QStringLiteral("R-1"));
        EXPECT_EQ(stored.payCash, dec("200"));
        // Read again, it saves.
        stored.description = QStringLiteral("mine");
        EXPECT_EQ(refusal([&] { save(stored, QStringLiteral("R-1"), voucher()); }), QString());
        remove(side, QStringLiteral("R-1"));
        exec("DELETE FROM tb_gl_transsub2plm");
    }
}

// The person's type is stored and read back.
TEST_P(SettlementStoreTest, ThePersonsTypeIsStoredAndReadBack) {
    for (const Side side : kSides) {
        const SettlementKind& k = settlementKind(side);
        SCOPED_TRACE(k.windowName.toStdString());
        Settlement s = settlement(side, QStringLiteral("R-1"));
        s.taxType = 2;
        save(s);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxtype FROM %1").arg(k.table)), QStringList{u8("2")});
        EXPECT_EQ(SettlementStore(conn, side).load(QStringLiteral("R-1"))->taxType, 2);
        remove(side, QStringLiteral("R-1"));
    }
}

INSTANTIATE_DB_TEST(SettlementStoreTest);
