// The company transfer's payable and receivable items on the four engine pairs: a payment
// or receipt with its lines and what it owns by its source (its staged voucher always;
// with links the journal copy of that voucher, its tax rows, cheques and transfers), and
// every other step of the items, under N, S and R, the range inside or outside, the key
// present or absent, links on or off, other sources' rows under the same number kept.
#include "core/SvError.h"
#include "opendebts/OpenDebts.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "support/OtherDb.h"
#include "support/TestDb.h"
#include "upkeep/TransferPairFixture.h"
#include "upkeep/transfer/CompanyTransfer.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <tuple>

using namespace transfer;

namespace {

QDateTime at(const char* date) { return QDateTime(QDate::fromString(date, Qt::ISODate), QTime(8, 15)); }

// One side's names: the item, its module, its settlement tables and kind.
struct SideNames {
    QString item, module, header, lines, kind, taxSide;
    int outcome;  // the item's row in the result list
};
const SideNames kPayable{"D5", "AP", "tb_ap_payment", "tb_ap_payment_sub", "PY", "P", 4};
const SideNames kReceivable{"D6", "AR", "tb_ar_receipt", "tb_ar_receipt_sub", "RC", "S", 5};

// The settlements as the engine pair's companies hold them.
class DebtsPairFixture : public TransferPairFixture {
protected:
    // A settlement with its lines and what it owns, as the posting writers file them.
    void settlement(Connection& c, const SideNames& n, const char* docno, const char* date, const char* whose,
                    std::initializer_list<int> lines, bool owned, const char* journalNo) {
        c.Execute(
            QStringLiteral("INSERT INTO %1 (docno, docdate, description, postgl) VALUES (?, ?, ?, NULL)").arg(n.header),
            {docno, at(date), whose});
        for (int r : lines)
            c.Execute(QStringLiteral("INSERT INTO %1 (docno, rowitem, docno_ref) VALUES (?, ?, 'INV1')").arg(n.lines),
                      {docno, r});
        c.Execute(
            "INSERT INTO tb_gl_trans2plm (app_rec, doctype, docno_ref, bookid, docno, description) "
            "VALUES (?, ?, ?, 'GJ', ?, ?)",
            {n.module, n.kind, docno, journalNo, whose});
        c.Execute(
            "INSERT INTO tb_gl_transsub2plm (app_rec, doctype, docno_ref, bookid, docno, rowitem, accno) "
            "VALUES (?, ?, ?, 'GJ', ?, 1, '1100')",
            {n.module, n.kind, docno, journalNo});
        if (!owned) return;
        c.Execute("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description) VALUES (?, 'GJ', ?, ?, ?)",
                  {n.module, journalNo, at(date), whose});
        c.Execute(
            "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, rowitem, accno) VALUES (?, 'GJ', ?, 1, '1100')",
            {n.module, journalNo});
        c.Execute(
            "INSERT INTO tb_vat_doctax (apprecord, doctype, docno_ref, taxno, personid, statustax, taxdate, "
            "description) VALUES (?, ?, ?, ?, 'S1', ?, ?, ?)",
            {n.module, n.kind, docno, QStringLiteral("T-%1%2").arg(QLatin1String(docno), QLatin1String(whose)),
             n.taxSide, at(date), whose});
        c.Execute(
            "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bankid, chqno, inout) VALUES (?, ?, ?, 'BK', "
            "?, "
            "'O')",
            {n.module, n.kind, docno, QStringLiteral("Q-%1").arg(QLatin1String(whose))});
        c.Execute(
            "INSERT INTO tb_Sys_TransferMoney (apprecord, doctype, docno_ref, acc_bookid, amount, flagstatus) "
            "VALUES (?, ?, ?, ?, 100, '-')",
            {n.module, n.kind, docno, whose});
    }

    QStringList settlementState(const SideNames& n) {
        QStringList out;
        out += destRows("H", QStringLiteral("SELECT docno, description, postgl FROM %1").arg(n.header));
        out += destRows("HL", QStringLiteral("SELECT docno, rowitem FROM %1").arg(n.lines));
        out += destRows("S", "SELECT app_rec, doctype, docno_ref, bookid, docno, description FROM tb_gl_trans2plm");
        out += destRows("SL", "SELECT app_rec, doctype, docno_ref, docno, rowitem FROM tb_gl_transsub2plm");
        out += destRows("J", "SELECT apprecord, bookid, docno, description FROM tb_gl_trans");
        out += destRows("JL", "SELECT apprecord, bookid, docno, rowitem FROM tb_gl_transsub");
        out += destRows("X", "SELECT apprecord, doctype, docno_ref, taxno, personid, statustax FROM tb_vat_doctax");
        out += destRows("C", "SELECT apprecord, doctype, docno, bookid, chqno FROM tb_chq_chequetrans");
        out += destRows("T", "SELECT apprecord, doctype, docno_ref, acc_bookid FROM tb_Sys_TransferMoney");
        out.sort();
        return out;
    }
};

class CompanyTransferDebtsTest : public TransferPairTestOf<DebtsPairFixture> {};
class CompanyTransferSettlementTest : public TransferPairCaseTest<ItemOption, DebtsPairFixture> {};
class CompanyTransferDebtStepTest : public TransferPairCaseTest<ItemStep> {};

const QDate kMarch1(2024, 3, 1), kMarch31(2024, 3, 31), kJune1(2024, 6, 1), kJune30(2024, 6, 30);

}  // namespace

// A payment (and a receipt alike) brings its lines and its staged voucher always, and with
// links the journal copy of that voucher with its line, its tax row, cheque and transfer;
// the destination's document goes with what it owns (its staged voucher always, the rest
// with links); a journal voucher's cheque, another kind's staged voucher and another
// module's tax row under the same number stay.
TEST_P(CompanyTransferSettlementTest, SettlementsWithWhatTheyOwn) {
    const SideNames* n = testCase().item == kPayable.item ? &kPayable : &kReceivable;
    const QString o = testCase().option;
    for (bool inside : {true, false})
        for (bool present : {false, true})
            for (bool link : {false, true}) {
                SCOPED_TRACE((n->item + " " + o).toStdString() + (inside ? " inside" : " outside") +
                             (present ? " present" : " absent") + (link ? " link" : " no link"));
                empty({n->header, n->lines, "tb_gl_trans2plm", "tb_gl_transsub2plm", "tb_gl_trans", "tb_gl_transsub",
                       "tb_vat_doctax", "tb_chq_chequetrans", "tb_Sys_TransferMoney"});
                settlement(src(), *n, "X1", "2024-03-10", "src", {1, 2}, true, "J1");
                settlement(src(), *n, "X2", "2024-05-10", "src", {1}, true, "J2");
                if (present) settlement(dst(), *n, "X1", "2024-03-15", "dst", {3}, true, "J0");
                settlement(dst(), *n, "X9", "2024-03-20", "dst", {1}, false, "J9");
                settlement(dst(), *n, "X8", "2024-01-05", "dst", {1}, false, "J8");
                // Other sources under the same number.
                dst().Execute(
                    "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, bankid, chqno, inout) "
                    "VALUES ('GL', '', 'X1', 'GJ', 'BK', 'Q5', 'O')");
                dst().Execute(
                    "INSERT INTO tb_gl_trans2plm (app_rec, doctype, docno_ref, bookid, docno) VALUES (?, "
                    "'OTHER', 'X1', 'GJ', 'K1')",
                    {n->module});
                dst().Execute(
                    "INSERT INTO tb_vat_doctax (apprecord, doctype, docno_ref, taxno, personid, statustax) "
                    "VALUES ('SYS', '', 'X1', 'T-src', 'S1', 'X')");

                const QStringList before = settlementState(*n);
                const QVector<ItemOutcome> out = inside ? runItems({n->item}, o, link, kMarch1, kMarch31)
                                                        : runItems({n->item}, o, link, kJune1, kJune30);
                ASSERT_EQ(out[n->outcome].status, ItemOutcome::Status::Copied) << out[n->outcome].text().toStdString();
                const QStringList got = settlementState(*n);
                if (!inside) {
                    EXPECT_EQ(got, before);
                    EXPECT_EQ(out[n->outcome].count, 0);
                    continue;
                }
                const QString m = n->module, k = n->kind;
                QStringList srcRows{"H|X1|src|0", "HL|X1|1", "HL|X1|2", "S|" + m + "|" + k + "|X1|GJ|J1|src",
                                    "SL|" + m + "|" + k + "|X1|J1|1"};
                if (link)
                    srcRows += QStringList{"J|" + m + "|GJ|J1|src", "JL|" + m + "|GJ|J1|1",
                                           "X|" + m + "|" + k + "|X1|T-X1src|S1|" + n->taxSide,
                                           "C|" + m + "|" + k + "|X1||Q-src", "T|" + m + "|" + k + "|X1|src"};
                // The destination's X1 without what it owns: those rows stay without links.
                const QStringList dstOwnedByLink{"J|" + m + "|GJ|J0|dst", "JL|" + m + "|GJ|J0|1",
                                                 "X|" + m + "|" + k + "|X1|T-X1dst|S1|" + n->taxSide,
                                                 "C|" + m + "|" + k + "|X1||Q-dst", "T|" + m + "|" + k + "|X1|dst"};
                const QStringList dstX1{"H|X1|dst|", "HL|X1|3", "S|" + m + "|" + k + "|X1|GJ|J0|dst",
                                        "SL|" + m + "|" + k + "|X1|J0|1"};
                const QStringList x9{"H|X9|dst|", "HL|X9|1", "S|" + m + "|" + k + "|X9|GJ|J9|dst",
                                     "SL|" + m + "|" + k + "|X9|J9|1"};
                QStringList expected;
                for (const QString& r : before)
                    if (!dstX1.contains(r) && !dstOwnedByLink.contains(r) && !x9.contains(r)) expected << r;
                if (o == "S" && present) {
                    expected += dstX1 + dstOwnedByLink;
                } else {
                    expected += srcRows;
                    if (present && !link) expected += dstOwnedByLink;
                }
                if (o != "N") expected += x9;
                EXPECT_EQ(out[n->outcome].count, o == "S" && present ? 0 : 1);
                EXPECT_EQ(got, sorted(expected));
            }
}

INSTANTIATE_TRANSFER_PAIR_CASES(CompanyTransferSettlementTest, itemOptions({"D5", "D6"}), itemOptionName);

// Every other step of both items under each option: N removes inside the range only; the
// key is the registry's, so a trading module's creation or adjustment row under the same
// number stays where the option keeps it; a bill's lines go with it.
TEST_P(CompanyTransferDebtStepTest, EveryOtherDebtStepUnderEachOption) {
    const QString item = testCase().item;
    const QVector<TransferStep>& steps = stepsOf(item);
    ASSERT_EQ(steps.size(), 5);
    const TransferStep& s = testCase().step();
    const schema::Table& t = *schema::Registry::instance().table(s.table);
    const bool moduled = t.key.contains(QStringLiteral("apprecord"));
    const bool kinded = t.key.contains(QStringLiteral("doctype"));
    const QString module = item == "D5" ? QStringLiteral("AP") : QStringLiteral("AR");
    const QString foreign = item == "D5" ? QStringLiteral("PUR") : QStringLiteral("SAL");
    auto insert = [&](Connection& c, const QString& mod, const char* docno, const char* date, const char* whose) {
        QStringList cols{"docno", "docdate", "emprec"};
        QVariantList vals{docno, at(date), whose};
        if (moduled) cols << "apprecord", vals << mod;
        if (kinded) cols << "doctype", vals << QStringLiteral("IN");
        c.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(t.name, cols.join(','), QStringList(cols.size(), "?").join(',')),
                  vals);
        for (const LinkedRows& l : s.children)
            c.Execute(QStringLiteral("INSERT INTO %1 (docno, rowitem) VALUES (?, 1)").arg(l.table), {docno});
    };
    for (const char* option : {"N", "S", "R"})
        for (bool inside : {true, false})
            for (bool present : {false, true}) {
                SCOPED_TRACE((s.procedure + " " + option).toStdString() + (inside ? " inside" : " outside") +
                             (present ? " present" : " absent"));
                QStringList tables{t.name};
                for (const LinkedRows& l : s.children) tables << l.table;
                empty(tables);
                insert(src(), module, "X1", "2024-03-10", "src");
                insert(src(), module, "X2", "2024-05-10", "src");
                if (present) insert(dst(), module, "X1", "2024-03-15", "dst");
                insert(dst(), module, "X9", "2024-03-20", "dst");
                insert(dst(), module, "X8", "2024-01-05", "dst");
                if (moduled) insert(dst(), foreign, "X1", "2024-01-06", "dst");
                auto state = [&] {
                    QStringList out = destRows(
                        "H",
                        QStringLiteral("SELECT %1 docno, emprec FROM %2").arg(moduled ? "apprecord," : "", t.name));
                    for (const LinkedRows& l : s.children)
                        out += destRows("L", QStringLiteral("SELECT docno, rowitem FROM %1").arg(l.table));
                    out.sort();
                    return out;
                };
                const QStringList before = state();
                const QString o = QString::fromLatin1(option);
                const QVector<ItemOutcome> out =
                    inside ? runItems({item}, o, true, kMarch1, kMarch31) : runItems({item}, o, true, kJune1, kJune30);
                ASSERT_EQ(out[item == "D5" ? 4 : 5].status, ItemOutcome::Status::Copied);
                const QString pre = moduled ? module + "|" : QString();
                auto doc = [&](const char* docno, const char* whose) {
                    QStringList r{"H|" + pre + docno + "|" + whose};
                    if (!s.children.isEmpty()) r << QStringLiteral("L|%1|1").arg(QLatin1String(docno));
                    return r;
                };
                EXPECT_EQ(state(), inside ? afterOption(before, o, present, false, {doc("X1", "dst"), {}},
                                                        {doc("X1", "src"), {}}, {doc("X9", "dst"), {}})
                                          : before);
            }
}

// The payable's and the receivable's steps but their last (the settlement).
QVector<ItemStep> otherDebtSteps() { return itemSteps("D5", 0, 4) + itemSteps("D6", 0, 4); }
INSTANTIATE_TRANSFER_PAIR_CASES(CompanyTransferDebtStepTest, otherDebtSteps(), itemStepName);

// A failure in each owned table of the payment step takes back the payable item alone.
TEST_P(CompanyTransferDebtsTest, AFailureInAnOwnedTableTakesBackItsItemOnly) {
    const TransferStep& payment = stepsOf("D5").last();
    QStringList at{payment.procedure};
    for (const LinkedRows& l : payment.children + payment.owned) at << payment.procedure + "/" + l.table;
    for (const QString& failing : at) {
        SCOPED_TRACE(failing.toStdString());
        empty({"tb_ap_payment", "tb_ap_payment_sub", "tb_ar_receipt", "tb_ar_receipt_sub", "tb_gl_trans2plm",
               "tb_gl_transsub2plm", "tb_gl_trans", "tb_gl_transsub", "tb_vat_doctax", "tb_chq_chequetrans",
               "tb_Sys_TransferMoney"});
        settlement(src(), kPayable, "X1", "2024-03-10", "src", {1, 2}, true, "J1");
        settlement(src(), kReceivable, "R1", "2024-03-10", "src", {1}, false, "J7");
        settlement(dst(), kPayable, "X1", "2024-03-15", "dst", {3}, true, "J0");
        const QStringList before = settlementState(kPayable);
        stepDone = [&](const QString& p) {
            if (p == failing) throw SvError(5, QStringLiteral("ขัดข้องทดสอบ"));
        };
        QVector<TransferRow> rows = initialTransferRows();
        rows[4].ticked = rows[5].ticked = true;
        rows[4].option = rows[5].option = QStringLiteral("N");
        QVector<ItemOutcome> out;
        LedgerRun run(dst(), QStringLiteral("CompanyTransfer"), 1);
        CompanyTransfer::Hooks hooks;
        hooks.written = stepDone;
        run.run([&] {
            CompanyTransfer t(src(), run);
            out = t.run(rows, true, hooks);
        });
        ASSERT_EQ(out[4].status, ItemOutcome::Status::RolledBack);
        EXPECT_EQ(out[5].status, ItemOutcome::Status::Copied);
        QStringList after = settlementState(kPayable);
        after.removeIf([](const QString& r) { return r.contains("|AR|") || r.contains("J7"); });
        EXPECT_EQ(after, before);
        EXPECT_EQ(dst().Scalar("SELECT COUNT(*) FROM tb_ar_receipt").toInt(), 1);
    }
}

// Every step of the item owns staged vouchers of its own kind; only the step whose documents
// the source holds writes any: the others' copies of those tables are not sent at all.
TEST_P(CompanyTransferDebtsTest, OnlyAStepOwningStagedVouchersCopiesThem) {
    empty({"tb_ap_payment", "tb_ap_payment_sub", "tb_ar_receipt", "tb_ar_receipt_sub", "tb_gl_trans2plm",
           "tb_gl_transsub2plm"});
    settlement(src(), kPayable, "X1", "2024-03-10", "src", {1, 2}, false, "J1");
    settlement(src(), kReceivable, "R1", "2024-03-10", "src", {1}, false, "J7");
    QStringList sent;
    dst().traceStatements(&sent);
    const QVector<ItemOutcome> out = runItems({"D5"}, "N", false);
    dst().traceStatements(nullptr);
    ASSERT_EQ(out[4].status, ItemOutcome::Status::Copied) << out[4].text().toStdString();
    EXPECT_EQ(destRows("S", "SELECT app_rec, doctype, docno_ref, docno FROM tb_gl_trans2plm"),
              QStringList{"S|AP|PY|X1|J1"});
    EXPECT_EQ(destRows("SL", "SELECT app_rec, docno_ref, rowitem FROM tb_gl_transsub2plm"), QStringList{"SL|AP|X1|1"});
    for (const char* table : {"tb_gl_trans2plm", "tb_gl_transsub2plm"}) {
        const QString copy = QStringLiteral("INSERT INTO main.%1 ").arg(QLatin1String(table));
        EXPECT_LE(std::count_if(sent.cbegin(), sent.cend(), [&](const QString& s) { return s.startsWith(copy); }), 1)
            << table;
    }
}

// Whether each debt is still open follows what the destination holds: a debt its own company
// settled after the range comes open, its receipt left there; a receipt of the range settles
// in full a debt the destination held before.
TEST_P(CompanyTransferDebtsTest, EachDebtCopiedOrSettledHereIsOpenAsTheLinesHereLeaveIt) {
    empty({"tb_ar_createar", "tb_ar_receipt", "tb_ar_receipt_sub", "tb_gl_trans2plm", "tb_gl_transsub2plm"});
    const auto debt = [](Connection& c, const char* docno, const char* date, int open) {
        c.Execute(
            "INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, afterdiscount, isopen) "
            "VALUES ('AR', ?, ?, 'C1', ?, 100, ?)",
            {docno, at(date), QStringLiteral("T-%1").arg(QLatin1String(docno)), open});
    };
    const auto receipt = [](Connection& c, const char* docno, const char* date, const char* debtNo) {
        c.Execute("INSERT INTO tb_ar_receipt (docno, docdate, personid) VALUES (?, ?, 'C1')", {docno, at(date)});
        c.Execute(
            "INSERT INTO tb_ar_receipt_sub (docno, rowitem, doctype_ref, apprecord_ref, kind_ref, docno_ref, "
            "taxno_ref, payment) VALUES (?, 1, 'B', 'AR', '', ?, ?, 100)",
            {docno, debtNo, QStringLiteral("T-%1").arg(QLatin1String(debtNo))});
    };
    // The source settled D1 in June; in March it settled D2, which both companies held before.
    debt(src(), "D1", "2024-03-05", 0);
    receipt(src(), "R1", "2024-06-10", "D1");
    debt(src(), "D2", "2024-01-05", 0);
    receipt(src(), "R2", "2024-03-10", "D2");
    debt(dst(), "D2", "2024-01-05", 1);
    const QVector<ItemOutcome> out = runItems({kReceivable.item}, "N", false, kMarch1, kMarch31);
    ASSERT_EQ(out[kReceivable.outcome].status, ItemOutcome::Status::Copied)
        << out[kReceivable.outcome].text().toStdString();
    EXPECT_EQ(destRows("D", "SELECT docno, isopen FROM tb_ar_createar"), (QStringList{"D|D1|1", "D|D2|0"}));
    QStringList open;
    for (const OpenDebt& d : OpenDebts(dst(), Side::Sales).list({QStringLiteral("C1"), {}, {}, {}}))
        open << d.key.docno + QLatin1Char(' ') + d.open.toString(2);
    EXPECT_EQ(open, QStringList{"D1 100.00"});
}

INSTANTIATE_TRANSFER_PAIRS(CompanyTransferDebtsTest);
