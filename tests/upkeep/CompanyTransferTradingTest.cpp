// The company transfer's purchase, sales and stock items on the four engine pairs: the
// four trading kinds of a side, numbered alike, each with its lines and what it owns by its
// source (its staged voucher always; with links the journal copy, tax rows, the cash kinds'
// cheques and transfers, the stock movement with its lines and the debt row), under N, S
// and R, the range inside or outside, the key present or absent, links on or off; the
// other side's rows under the same number kept; the orders and stock documents on their
// declared keys; the named rules.
#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/DbValue.h"
#include "documents/trading/TradingKinds.h"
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

#include <tuple>

using namespace transfer;

namespace {

// Every document is stamped 08:15 rather than midnight, so the range, given as plain dates, has to
// select date-times.
QDateTime at(const char* date) { return QDateTime(QDate::fromString(date, Qt::ISODate), QTime(8, 15)); }

// March holds the documents a run should move or remove. June holds none of them, and the tests'
// January and May documents fall outside both ranges.
const QDate kMarch1(2024, 3, 1), kMarch31(2024, 3, 31), kJune1(2024, 6, 1), kJune30(2024, 6, 30);

// Only the owned rows' tables are listed; emptyTrading() adds each kind's header and line tables.
// A table that trading() newly fills must be added here too, or its rows leak from one pass into
// the next.
const QStringList kOwnedTables{"tb_gl_trans2plm",     "tb_gl_transsub2plm", "tb_gl_trans",          "tb_gl_transsub",
                               "tb_vat_doctax",       "tb_chq_chequetrans", "tb_Sys_TransferMoney", "tb_ic_warehouse",
                               "tb_ic_warehouse_sub", "tb_ap_createap",     "tb_ap_adjustap",       "tb_ar_createar",
                               "tb_ar_adjustar"};

// The trading documents as the engine pair's companies hold them.
class TradingPairFixture : public TransferPairFixture {
protected:
    // A trading document of the kind with its lines and everything it owns, as the posting
    // writers file them; the rows it stands for, as state() shows them.
    DocRows trading(Connection& c, const TradingKindRow& k, const QString& docno, const char* date,
                    const QString& whose, std::initializer_list<int> lines) {
        // Each insert below is paired with the text state() would give for that row: a prefix and
        // the selected columns joined by bars. A change to a SELECT there needs the same change
        // here, or the comparisons fail on correct data.
        DocRows d;
        const QString m = k.isSale() ? QStringLiteral("SAL") : QStringLiteral("PUR");
        const QString t = k.stockType;
        // The tag carries the owner, so source and destination rows under the same number can be
        // told apart. X1 of stock type T gives T-X1-src on one side and T-X1-dst on the other, and
        // the tax number, cheque number and transfer account all take it.
        const QString tag = t + QLatin1Char('-') + docno + QLatin1Char('-') + whose;
        c.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, emprec) VALUES (?, ?, ?)").arg(k.table),
                  {docno, at(date), whose});
        d.always << QStringLiteral("H|%1|%2|%3").arg(k.table, docno, whose);
        // The line numbers show whose lines are left: the source's X1 is given 1 and 2 and the
        // destination's 3, so a 3 that survives a replacement means the old lines were not
        // removed.
        for (int r : lines) {
            c.Execute(
                QStringLiteral("INSERT INTO %1 (docno, rowitem, productid) VALUES (?, ?, 'P1')").arg(k.lineTable()),
                {docno, r});
            d.always << QStringLiteral("L|%1|%2|%3").arg(k.lineTable(), docno).arg(r);
        }
        // The journal number holds both stock type and owner, so the four kinds numbered X1 get
        // four different vouchers, and source and destination vouchers never share a number.
        const QString journal = QStringLiteral("J-") + tag;
        c.Execute("INSERT INTO tb_gl_trans2plm (app_rec, doctype, docno_ref, bookid, docno) VALUES (?, ?, ?, 'GJ', ?)",
                  {m, t, docno, journal});
        c.Execute(
            "INSERT INTO tb_gl_transsub2plm (app_rec, doctype, docno_ref, bookid, docno, rowitem) "
            "VALUES (?, ?, ?, 'GJ', ?, 1)",
            {m, t, docno, journal});
        // The staged voucher and its line are expected with links on or off, hence the always
        // list. What follows goes to the linked list and is expected to arrive only with links.
        d.always << "S|" + m + "|" + t + "|" + docno + "|" + journal
                 << "SL|" + m + "|" + t + "|" + docno + "|" + journal;
        // The journal copy is filed under the voucher's number and holds no document number. The
        // staged voucher's docno is what ties the two together.
        c.Execute("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate) VALUES (?, 'GJ', ?, ?)",
                  {m, journal, at(date)});
        c.Execute("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, rowitem) VALUES (?, 'GJ', ?, 1)",
                  {m, journal});
        d.linked << "J|" + m + "|" + journal << "JL|" + m + "|" + journal;
        c.Execute(
            "INSERT INTO tb_vat_doctax (apprecord, doctype, docno_ref, taxno, personid, statustax) "
            "VALUES (?, ?, ?, ?, 'P1', ?)",
            {m, t, docno, tag, k.taxSide()});
        d.linked << "X|" + m + "|" + t + "|" + docno + "|" + tag;
        // Cheques and money transfers are filed for the cash kinds alone; for the others, no such
        // row is expected either.
        if (k.terms == TradingTerms::Cash) {
            c.Execute(
                "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, bankid, chqno, inout) "
                "VALUES (?, ?, ?, '', 1, 'BK', ?, 'I')",
                {m, t, docno, tag});
            c.Execute(
                "INSERT INTO tb_Sys_TransferMoney (apprecord, doctype, docno_ref, acc_bookid, flagstatus, bookid) "
                "VALUES (?, ?, ?, ?, '+', '')",
                {m, t, docno, tag});
            d.linked << "C|" + m + "|" + t + "|" + docno + "|" + tag << "T|" + m + "|" + t + "|" + docno + "|" + tag;
        }
        // The movement row has no module code. Number and stock type alone identify it, so
        // purchases and sales both numbered X1 stay apart here only by their stock type.
        c.Execute("INSERT INTO tb_ic_warehouse (docno, doctype, emprec) VALUES (?, ?, ?)", {docno, t, whose});
        // A movement gets a single line numbered 1, however many lines the document has. Its text
        // names no owner, so source and destination lines of one number read the same.
        c.Execute("INSERT INTO tb_ic_warehouse_sub (docno, doctype, rowitem) VALUES (?, ?, 1)", {docno, t});
        d.linked << "W|" + docno + "|" + t + "|" + whose << "WL|" + docno + "|" + t + "|1";
        // A credit document's debt row has no doctype column, so its text leaves that field empty,
        // as in D|table|module|X1||src. An adjustment's row fills the field with the stock type.
        if (k.terms == TradingTerms::Credit) {
            c.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, emprec) VALUES (?, ?, ?, ?)")
                          .arg(k.debtTable),
                      {m, docno, at(date), whose});
            d.linked << "D|" + k.debtTable + "|" + m + "|" + docno + "||" + whose;
        } else if (k.terms == TradingTerms::Adjustment) {
            c.Execute(
                QStringLiteral("INSERT INTO %1 (apprecord, doctype, docno, docdate, emprec) VALUES (?, ?, ?, ?, ?)")
                    .arg(k.debtTable),
                {m, t, docno, at(date), whose});
            d.linked << "D|" + k.debtTable + "|" + m + "|" + docno + "|" + t + "|" + whose;
        }
        return d;
    }

    // The tables are read whole, without a condition, so a row that should not have arrived shows
    // up as surely as a missing one. Duplicates stay in the list, and a row copied twice also
    // fails the comparison.
    QStringList state() {
        QStringList out;
        for (const TradingKindRow& k : tradingKinds()) {
            out += destRows("H|" + k.table, QStringLiteral("SELECT docno, emprec FROM %1").arg(k.table));
            out += destRows("L|" + k.lineTable(), QStringLiteral("SELECT docno, rowitem FROM %1").arg(k.lineTable()));
        }
        out += destRows("S", "SELECT app_rec, doctype, docno_ref, docno FROM tb_gl_trans2plm");
        out += destRows("SL", "SELECT app_rec, doctype, docno_ref, docno FROM tb_gl_transsub2plm");
        out += destRows("J", "SELECT apprecord, docno FROM tb_gl_trans");
        out += destRows("JL", "SELECT apprecord, docno FROM tb_gl_transsub");
        out += destRows("X", "SELECT apprecord, doctype, docno_ref, taxno FROM tb_vat_doctax");
        out += destRows("C", "SELECT apprecord, doctype, docno, chqno FROM tb_chq_chequetrans");
        out += destRows("T", "SELECT apprecord, doctype, docno_ref, acc_bookid FROM tb_Sys_TransferMoney");
        out += destRows("W", "SELECT docno, doctype, emprec FROM tb_ic_warehouse");
        out += destRows("WL", "SELECT docno, doctype, rowitem FROM tb_ic_warehouse_sub");
        // The empty literal stands in for the doctype these two tables are not given, keeping the
        // same fields as the adjustment tables below and matching the double bar that trading()
        // writes.
        for (const char* d : {"tb_ap_createap", "tb_ar_createar"})
            out += destRows(QStringLiteral("D|") + d,
                            QStringLiteral("SELECT apprecord, docno, '', emprec FROM %1").arg(QLatin1String(d)));
        for (const char* d : {"tb_ap_adjustap", "tb_ar_adjustar"})
            out += destRows(QStringLiteral("D|") + d,
                            QStringLiteral("SELECT apprecord, docno, doctype, emprec FROM %1").arg(QLatin1String(d)));
        // The lists are compared element by element, and the engines promise no row order without
        // ORDER BY. Sorting makes the result depend on content alone.
        out.sort();
        return out;
    }

    // Both sides' tables are cleared, not just those of the item under test, because the tests
    // also place the other side's documents in the destination.
    void emptyTrading() {
        QStringList tables = kOwnedTables;
        for (const TradingKindRow& k : tradingKinds()) tables << k.table << k.lineTable();
        empty(tables);
    }
};

// These tests run once per engine pair. The two classes below add a second parameter, an item with
// its option or a single step of an item.
class CompanyTransferTradingTest : public TransferPairTestOf<TradingPairFixture> {};

class CompanyTransferTradingSideTest : public TransferPairCaseTest<ItemOption, TradingPairFixture> {};
// This one does without the trading fixture: its test builds rows from the step's schema and reads
// them back with a local state().
class CompanyTransferOrderStockStepTest : public TransferPairCaseTest<ItemStep> {};

}  // namespace

// The four kinds of a side, all numbered X1, each bring their own lines and owned rows; the
// destination's document goes with what it owns; N removes only inside the range; the
// other side's documents numbered X1, another kind's movement and another module's debt
// row under X1 stay.
TEST_P(CompanyTransferTradingSideTest, TradingDocumentsWithWhatTheyOwn) {
    const QString item = testCase().item;
    const bool sales = item == QLatin1String("D3");
    const QString o = testCase().option;
    // Eight passes per item and option. Each starts from emptied tables, so no pass depends on the
    // one before it.
    for (bool inside : {true, false})
        for (bool present : {false, true})
            for (bool link : {false, true}) {
                SCOPED_TRACE((item + " " + o).toStdString() + (inside ? " inside" : " outside") +
                             (present ? " present" : " absent") + (link ? " link" : " no link"));
                // dstX1 stays empty when the destination does not hold the key, so afterOption()
                // then has no X1 rows to take away.
                DocRows srcX1, dstX1, dstX9;
                // The companies made in one transaction each.
                Transaction srcMade(src()), dstMade(dst());
                emptyTrading();
                for (const TradingKindRow& k : tradingKinds()) {
                    // Such a row shares both the number X1 and a date inside March with the item's
                    // documents, so only its table, module or stock type can save it from removal.
                    // It is in none of the three lists passed to afterOption(), so it is expected
                    // to stay.
                    if (k.isSale() != sales) {
                        // The other side under the same number: never touched.
                        trading(dst(), k, "X1", "2024-03-12", "oth", {1});
                        continue;
                    }
                    const DocRows s = trading(src(), k, "X1", "2024-03-10", "src", {1, 2});
                    srcX1.always += s.always;
                    srcX1.linked += s.linked;
                    // X2 is dated in May, outside both ranges, and is left out of srcX1. If it
                    // were copied, the final comparison would fail.
                    trading(src(), k, "X2", "2024-05-10", "src", {1});
                    if (present) {
                        const DocRows d = trading(dst(), k, "X1", "2024-03-15", "dst", {3});
                        dstX1.always += d.always;
                        dstX1.linked += d.linked;
                    }
                    // X9 lies inside March and has no source counterpart, so it is what tells N
                    // from R: N removes it, R leaves it. X8, dated in January, must outlive all
                    // the options.
                    const DocRows d9 = trading(dst(), k, "X9", "2024-03-20", "dst", {1});
                    dstX9.always += d9.always;
                    dstX9.linked += d9.linked;
                    trading(dst(), k, "X8", "2024-01-05", "dst", {1});
                }
                // Each of these three rows matches X1 on the number and differs in one other key
                // value: the movement and the adjustment in doctype, the payable in its module. A
                // removal by number alone would take them.
                dst().Execute("INSERT INTO tb_ic_warehouse (docno, doctype, emprec) VALUES ('X1', 'ZZ', 'z')");
                dst().Execute("INSERT INTO tb_ap_createap (apprecord, docno, emprec) VALUES ('AP', 'X1', 'z')");
                dst().Execute(
                    "INSERT INTO tb_ar_adjustar (apprecord, doctype, docno, emprec) VALUES ('SAL', 'ZZ', "
                    "'X1', 'z')");
                // The setup is committed before the first state() and the run, so the transfer
                // starts from finished data and not inside the setup's transactions.
                srcMade.commit();
                dstMade.commit();

                const QStringList before = state();
                const QVector<ItemOutcome> out =
                    inside ? runItems({item}, o, link, kMarch1, kMarch31) : runItems({item}, o, link, kJune1, kJune30);
                // Outcomes sit at the item's fixed place, not in the order requested: D2 is at 1
                // and D3 at 2 even when it is the only item run. From here the name also hides the
                // date helper at().
                const int at = sales ? 2 : 1;
                ASSERT_EQ(out[at].status, ItemOutcome::Status::Copied) << out[at].text().toStdString();
                const QStringList got = state();
                // With nothing in range the item still ends as Copied, with a count of 0, and even
                // N removes nothing.
                if (!inside) {
                    EXPECT_EQ(got, before);
                    EXPECT_EQ(out[at].count, 0);
                    continue;
                }
                // The count is of documents, not rows: four kinds with one X1 each give 4,
                // although their lines alone make eight rows. Under S with the key present all
                // four are skipped, giving 0.
                EXPECT_EQ(out[at].count, o == "S" && present ? 0 : 4);
                EXPECT_EQ(got, afterOption(before, o, present, link, dstX1, srcX1, dstX9));
            }
}

INSTANTIATE_TRANSFER_PAIR_CASES(CompanyTransferTradingSideTest, itemOptions({"D2", "D3"}), itemOptionName);

// A document's owned rows keep their exact amounts, the smallest and the largest alike,
// whatever form the source engine keeps them in.
TEST_P(CompanyTransferTradingTest, OwnedRowsKeepTheirExactAmounts) {
    emptyTrading();
    // The document is made once, before the loop. The first run finds the destination empty; each
    // later one meets the X1 of the run before, and R has to replace it for the new amount to
    // show.
    trading(src(), tradingKind(TradingKind::CashSale), "X1", "2024-03-10", "src", {1});
    // The second amount has 18 significant digits, more than a double can hold exactly, so a
    // detour through floating point would show up as a changed value.
    const QStringList amounts{"0.0001", "-99999999999999.9999", "12345678901.2345", "0.5"};
    for (const QString& a : amounts) {
        SCOPED_TRACE(a.toStdString());
        // The value is bound as a Decimal, neither text nor double, so the setup itself cannot
        // round it.
        const QVariant v = QVariant::fromValue(*Decimal::parse(a));
        // No condition is needed, as the single sale has one staged line and one journal line. The
        // reads below rely on the same thing.
        src().Execute("UPDATE tb_gl_transsub2plm SET amount = ?", {v});
        src().Execute("UPDATE tb_gl_transsub SET amountdr = ?", {v});
        // Links are on because the journal line is a linked row; without them only the staged
        // amount would arrive.
        const QVector<ItemOutcome> out = runItems({"D3"}, "R", true, kMarch1, kMarch31);
        ASSERT_EQ(out[2].status, ItemOutcome::Status::Copied) << out[2].text().toStdString();
        // The expected text comes from parsing the same literal, so the check does not depend on
        // how Decimal writes a value such as 0.5.
        EXPECT_EQ(decimalFromDb(dst().Scalar("SELECT amount FROM tb_gl_transsub2plm")).toString(),
                  Decimal::parse(a)->toString());
        EXPECT_EQ(decimalFromDb(dst().Scalar("SELECT amountdr FROM tb_gl_transsub")).toString(),
                  Decimal::parse(a)->toString());
    }
}

// With links a credit purchase's payable arrives once, with the purchase; without links
// the payable item brings it.
TEST_P(CompanyTransferTradingTest, CreditPurchasePayableArrivesOnce) {
    const TradingKindRow& k = tradingKind(TradingKind::CreditPurchase);
    for (bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "no link");
        emptyTrading();
        trading(src(), k, "P1", "2024-03-10", "src", {1});
        // Both items run in one call, purchase and payable. With links the payable is within reach
        // of both, and the count of 1 below shows that the second neither fails on it nor doubles
        // it.
        const QVector<ItemOutcome> out = runItems({"D2", "D5"}, "N", link, kMarch1, kMarch31);
        ASSERT_EQ(out[1].status, ItemOutcome::Status::Copied) << out[1].text().toStdString();
        ASSERT_EQ(out[4].status, ItemOutcome::Status::Copied) << out[4].text().toStdString();
        EXPECT_EQ(dst().Scalar("SELECT COUNT(*) FROM tb_ap_createap WHERE apprecord = 'PUR' AND docno = 'P1'").toInt(),
                  1);
        // The stock movement proves that the link switch took effect: neither item brings it
        // without links, so the count is 1 with them and 0 without.
        EXPECT_EQ(dst().Scalar("SELECT COUNT(*) FROM tb_ic_warehouse").toInt(), link ? 1 : 0);
    }
}

// A failure in any owned table of a sale takes the sales item back whole: under R the
// destination's document and what it owns stand as before.
TEST_P(CompanyTransferTradingTest, AFailureTakesBackTheItemWhole) {
    // The step is picked by its position in the item, so reordering the steps of D3 changes which
    // one this test breaks.
    const TransferStep& credit = stepsOf("D3")[2];
    // The first point is the step itself, named by its procedure; the others are the procedure, a
    // slash and the table, one for each child and owned table. They must be spelled as stepDone
    // receives them.
    QStringList points{credit.procedure};
    for (const LinkedRows& l : credit.children + credit.owned) points << credit.procedure + "/" + l.table;
    for (const QString& failing : points) {
        SCOPED_TRACE(failing.toStdString());
        emptyTrading();
        for (const TradingKindRow& k : tradingKinds()) {
            // All four sale kinds are present on both sides, so what other steps of the item
            // replaced before the failure has to come back too, not only the failing step's rows.
            if (!k.isSale()) continue;
            trading(src(), k, "X1", "2024-03-10", "src", {1, 2});
            trading(dst(), k, "X1", "2024-03-15", "dst", {3});
        }
        const QStringList before = state();
        // The hook throws at the chosen point and lets the others pass. It holds the loop variable
        // by reference, so it is cleared straight after the run, before that variable goes away.
        stepDone = [&](const QString& p) {
            if (p == failing) throw SvError(5, QStringLiteral("ขัดข้องทดสอบ"));
        };
        const QVector<ItemOutcome> out = runItems({"D3"}, "R", true, kMarch1, kMarch31);
        stepDone = nullptr;
        // This also guards the list of points: a name the transfer never reports would throw
        // nothing, the item would end as Copied, and the test would fail here instead of passing
        // unnoticed.
        ASSERT_EQ(out[2].status, ItemOutcome::Status::RolledBack);
        EXPECT_EQ(state(), before);
    }
}

// The named rules: the guarded dates, the transport and the ledger flags of a sale, the
// quotation lines' descriptions; a date and an amount arrive as stored.
TEST_P(CompanyTransferTradingTest, NamedRules) {
    emptyTrading();
    // The quotation tables are not among those emptyTrading() clears, yet D3 copies them as well,
    // so they are emptied separately.
    empty({"tb_sal_quotation", "tb_sal_quotation_sub"});
    src().Execute(
        "INSERT INTO tb_sal_salecash (docno, docdate, docdate_ref, transportid, postgl, editgl, discount) "
        "VALUES ('C1', ?, NULL, NULL, NULL, NULL, 12.3456)",
        {at("2024-03-10")});
    // The counterpart to the NULL dates: a reference date that is present must come through
    // unchanged, down to the second, rather than be replaced by the default.
    src().Execute("INSERT INTO tb_sal_saledebit (docno, docdate, docdate_ref) VALUES ('D1', ?, ?)",
                  {at("2024-03-10"), QDateTime(QDate(2023, 12, 31), QTime(17, 45, 10))});
    src().Execute("INSERT INTO tb_sal_saleinc (docno, docdate, duedate) VALUES ('I1', ?, NULL)", {at("2024-03-10")});
    src().Execute("INSERT INTO tb_sal_quotation (docno, docdate) VALUES ('Q1', ?)", {at("2024-03-10")});
    src().Execute(
        "INSERT INTO tb_sal_quotation_sub (docno, rowitem, productid, desc_1, desc_2) VALUES ('Q1', 1, 'P1', NULL, "
        "'b')");
    const QVector<ItemOutcome> out = runItems({"D3"}, "N", false, kMarch1, kMarch31);
    ASSERT_EQ(out[2].status, ItemOutcome::Status::Copied) << out[2].text().toStdString();
    // A NULL date arrives as 1 January 1900; the due date further down follows the same rule.
    EXPECT_EQ(dst().Scalar("SELECT docdate_ref FROM tb_sal_salecash").toDateTime().date(), QDate(1900, 1, 1));
    EXPECT_EQ(dst().Scalar("SELECT transportid FROM tb_sal_salecash").toString(), QString());
    // Needed besides the line above, because Qt treats a null QString and an empty one as equal.
    // Only this check tells an empty transport from NULL.
    EXPECT_FALSE(dst().Scalar("SELECT transportid FROM tb_sal_salecash").isNull());
    EXPECT_EQ(dst().Scalar("SELECT postgl FROM tb_sal_salecash").toInt(), 0);
    EXPECT_FALSE(dst().Scalar("SELECT editgl FROM tb_sal_salecash").isNull());
    EXPECT_EQ(dst().Scalar("SELECT discount FROM tb_sal_salecash").toString(), QStringLiteral("12.3456"));
    EXPECT_EQ(dst().Scalar("SELECT docdate_ref FROM tb_sal_saledebit").toDateTime(),
              QDateTime(QDate(2023, 12, 31), QTime(17, 45, 10)));
    EXPECT_EQ(dst().Scalar("SELECT duedate FROM tb_sal_saleinc").toDateTime().date(), QDate(1900, 1, 1));
    EXPECT_FALSE(dst().Scalar("SELECT desc_1 FROM tb_sal_quotation_sub").isNull());
    EXPECT_EQ(dst().Scalar("SELECT desc_2 FROM tb_sal_quotation_sub").toString(), QStringLiteral("b"));
    // desc_3 is not named in the insert at all, so a column left out there must arrive non-NULL
    // just like desc_1, which was set to NULL explicitly.
    EXPECT_TRUE(dst().Scalar("SELECT desc_3 FROM tb_sal_quotation_sub").isNull() == false);
}

// The orders and every stock document on their declared keys under each option: N removes
// inside the range only; an adjustment up and one down of one number, a receipt and its
// return of one number, stay apart; lines go with their header.
TEST_P(CompanyTransferOrderStockStepTest, OrdersAndStockDocumentsOnTheirKeys) {
    // Pins the number of stock steps, so adding or dropping one in D4 fails here and calls for a
    // look at the cases below.
    ASSERT_EQ(stepsOf("D4").size(), 7);
    const QString item = testCase().item;
    const TransferStep& s = testCase().step();
    const schema::Table& t = *schema::Registry::instance().table(s.table);
    // Holds the key column that separates two documents of one number: doctype or flagdraw,
    // whichever the table's key contains. It stays empty when the key has neither, and the checks
    // on the second direction then drop out.
    QString flag;
    for (const char* f : {"doctype", "flagdraw"})
        if (t.key.contains(QLatin1String(f))) flag = QLatin1String(f);
    auto insert = [&](Connection& c, const char* docno, const char* date, const char* whose, const char* f) {
        QStringList cols{"docno", "docdate", "emprec"};
        QVariantList vals{docno, at(date), whose};
        // The comma joins both appends under the one condition. Columns and values must grow
        // together, since the placeholders are counted from the columns: four columns give ?,?,?,?
        // and need four values.
        if (!flag.isEmpty()) cols << flag, vals << QLatin1String(f);
        c.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(t.name, cols.join(','), QStringList(cols.size(), "?").join(',')),
                  vals);
        cols = QStringList{"docno", "rowitem"};
        vals = QVariantList{docno, 1};
        // Not every line table has a product column, so the schema is asked first. Only the step's
        // first child table is filled and read in this test.
        if (schema::Registry::instance().table(s.children.first().table)->column(QStringLiteral("productid")))
            cols << "productid", vals << QStringLiteral("P1");
        if (!flag.isEmpty()) cols << flag, vals << QLatin1String(f);
        c.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(s.children.first().table, cols.join(','), QStringList(cols.size(), "?").join(',')),
                  vals);
    };
    // Three options, two ranges and two states of the key make twelve passes for each step.
    for (const char* option : {"N", "S", "R"})
        for (bool inside : {true, false})
            for (bool present : {false, true}) {
                SCOPED_TRACE((s.procedure + " " + option).toStdString() + (inside ? " inside" : " outside") +
                             (present ? " present" : " absent"));
                empty({t.name, s.children.first().table});
                insert(src(), "X1", "2024-03-10", "src", "I");
                // Both directions of X1 lie inside March in the source, so a step that matched by
                // number alone would mix them up or collide on the key.
                if (!flag.isEmpty()) insert(src(), "X1", "2024-03-11", "srcO", "O");
                insert(src(), "X2", "2024-05-10", "src", "I");
                if (present) insert(dst(), "X1", "2024-03-15", "dst", "I");
                insert(dst(), "X9", "2024-03-20", "dst", "I");
                insert(dst(), "X8", "2024-01-05", "dst", "I");
                // The other kind (direction) of the same number, outside the range: kept by S.
                if (!flag.isEmpty()) insert(dst(), "X1", "2024-01-07", "dstO", "O");
                // Without a flag column an empty literal is selected in its place, so the row
                // texts keep three fields and doc() can build them the same way for all steps.
                const QString fsel = flag.isEmpty() ? QStringLiteral("''") : flag;
                auto state = [&] {
                    QStringList out =
                        destRows("H", QStringLiteral("SELECT docno, %1, emprec FROM %2").arg(fsel, t.name));
                    out += destRows(
                        "L", QStringLiteral("SELECT docno, %1, rowitem FROM %2").arg(fsel, s.children.first().table));
                    out.sort();
                    return out;
                };
                const QStringList before = state();
                const QString o = QString::fromLatin1(option);
                const QVector<ItemOutcome> out =
                    inside ? runItems({item}, o, true, kMarch1, kMarch31) : runItems({item}, o, true, kJune1, kJune30);
                const int at = item == "D2" ? 1 : item == "D3" ? 2 : 3;
                ASSERT_EQ(out[at].status, ItemOutcome::Status::Copied) << out[at].text().toStdString();
                const QString fI = flag.isEmpty() ? QString() : QStringLiteral("I");
                const QString fO = flag.isEmpty() ? QString() : QStringLiteral("O");
                // The line's text names no owner, so X1's line reads the same from either company.
                // Taking out the old document and adding the new one leaves it in the expected
                // list exactly once.
                auto doc = [&](const char* docno, const QString& f, const char* whose) {
                    return QStringList{QStringLiteral("H|%1|%2|%3").arg(QLatin1String(docno), f, QLatin1String(whose)),
                                       QStringLiteral("L|%1|%2|1").arg(QLatin1String(docno), f)};
                };
                QStringList expected;
                if (!inside) {
                    expected = before;
                } else {
                    // Rows to remove are listed without checking that they exist. With the key
                    // absent, the X1 entry matches nothing in before and has no effect.
                    QStringList gone;
                    if (!(o == "S" && present)) gone += doc("X1", fI, "dst");
                    if (o == "N") gone += doc("X9", fI, "dst");
                    // A key the source writes held outside the range goes as under R.
                    if (!flag.isEmpty() && o != "S") gone += doc("X1", fO, "dstO");
                    // For a flagged table under N with the key present, X1 of both directions and
                    // X9 drop out, leaving X8. The two source X1 documents are then added, so
                    // three headers remain; under R, X9 stays as a fourth.
                    for (const QString& r : before)
                        if (!gone.contains(r)) expected << r;
                    if (!(o == "S" && present)) expected += doc("X1", fI, "src");
                    // Under S the destination's O document blocks the source's one, although it is
                    // dated 7 January and so outside the range: the key alone decides, and dstO
                    // stays.
                    if (!flag.isEmpty()) expected += o == "S" ? QStringList{} : doc("X1", fO, "srcO");
                }
                // The expected rows were appended out of order, so they are sorted to match
                // state(), which sorts its own.
                EXPECT_EQ(state(), sorted(expected));
            }
}

// The purchase order's and the quotation's steps (each side's first) and every stock step.
QVector<ItemStep> orderAndStockSteps() { return itemSteps("D2", 0, 1) + itemSteps("D3", 0, 1) + itemSteps("D4"); }
INSTANTIATE_TRANSFER_PAIR_CASES(CompanyTransferOrderStockStepTest, orderAndStockSteps(), itemStepName);

INSTANTIATE_TRANSFER_PAIRS(CompanyTransferTradingTest);
