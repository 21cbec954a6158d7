// The stock cost calculation window on both engines, driven through its widgets: a run
// over a range writes the cards and lists the issues that found no stock; a run refused
// by the run lock held at another workstation, and one that fails part-way, leave every
// card as it was; a date that is no date starts nothing.
#include "control/Inkfield.h"
#include "db/DbValue.h"
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "stock/frm_ic_calcstock.h"
#include "support/CompanyDbFixture.h"
#include "support/CutRead.h"
#include "upkeep/backup/BackupRestore.h"
#include "widgets/DateBox.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {

// Every test starts with five movement lines and no run yet made. A gets 5 and gives 2, B gives 3
// without ever having had stock, and C gets 5 and gives 7. The window's buttons start the work;
// its messages arrive in prompts and its reported failures in errors, while the cards are counted
// through conn.
class CalcStockTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ensureApplication();
        openCompany();
        for (const char* p : {"A", "B", "C"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, caltype) VALUES (?, ?, 0)"),
                         {QLatin1String(p), QLatin1String(p)});
        // A product's caltype decides which card table a run fills: 0 goes to tb_ic_stockcard, 1
        // to tb_ic_stockcardavg. With C on 1, the counts and the list of issues cover both ways of
        // costing.
        conn.Execute(QStringLiteral("UPDATE tb_ic_product SET caltype = 1 WHERE productid = 'C'"));
        move("PC", "P1", "+", QDate(2024, 3, 1), {{"A", 5}, {"C", 5}});
        move("SC", "S1", "-", QDate(2024, 3, 2), {{"A", 2}, {"B", 3}, {"C", 7}});
    }

    // Writes one movement document, its header first and then a line per pair. Each line is in
    // store S1 at unit cost 4, numbered from 1 in the order given; effect is "+" for goods in and
    // "-" for goods out, and the quantities themselves are given as positive numbers.
    void move(const char* kind, const char* docno, const char* effect, const QDate& date,
              std::initializer_list<std::pair<const char*, int>> lines) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse (docno, docdate, effactstock, doctype) VALUES "
                                    "(?, ?, ?, ?)"),
                     {QLatin1String(docno), date, QLatin1String(effect), QLatin1String(kind)});
        int row = 0;
        for (const auto& [p, qty] : lines)
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, unitid, "
                                        "amount, costperunit, rowitem) VALUES (?, ?, ?, 'S1', 'U', ?, 4, ?)"),
                         {QLatin1String(docno), QLatin1String(kind), QLatin1String(p), qty, ++row});
    }
    // Adds both card tables together, since a product's cards are in one or the other. A count
    // that stays the same therefore speaks for first in, first out and moving average alike.
    qint64 cardRows() {
        return conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_stockcard")).toLongLong() +
               conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_stockcardavg")).toLongLong();
    }
    // Joins columns 0, 1 and 3 of each row, the product, the document and the quantity, into texts
    // such as "B S1 -3.00". The order is that of the list, so the comparisons check the order too.
    QStringList listed(frm_ic_calcstock& w) {
        QStringList out;
        for (int i = 0; i < w.lstBelowZero->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = w.lstBelowZero->topLevelItem(i);
            out << it->text(0) + QLatin1Char(' ') + it->text(1) + QLatin1Char(' ') + it->text(3);
        }
        return out;
    }
};

TEST_P(CalcStockTest, ARunWritesTheCardsAndListsTheIssuesThatFoundNoStock) {
    frm_ic_calcstock w;
    w.show();
    w.cmdStart->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("สิ้นสุด การคำนวนต้นทุนสินค้า.."))) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("2 รายการ")));
    // B had nothing and gave 3, hence -3; C had 5 and gave 7, hence -2. A ends at 5 - 2 = 3 and is
    // not listed. These are the two items the message counts.
    EXPECT_EQ(listed(w), (QStringList{"B S1 -3.00", "C S1 -2.00"}));
    EXPECT_TRUE(w.lstBelowZero->isVisibleTo(&w));
    EXPECT_TRUE(w.cmdStart->isEnabled());
    // One card for each movement line: two from P1 and three from S1.
    EXPECT_EQ(cardRows(), 5);

    // Only B: the others keep their cards; nothing of B goes below zero once it is bought.
    move("PC", "P0", "+", QDate(2024, 2, 1), {{"B", 3}});
    // The same code at both ends limits the run to that one product.
    w.txtProductID[0]->box()->setText(QStringLiteral("B"));
    w.txtProductID[1]->box()->setText(QStringLiteral("B"));
    // The label shows the product's name, which SetUp made equal to its code.
    EXPECT_EQ(w.txtProductID[0]->label()->text(), QStringLiteral("B"));
    w.cmdStart->click();
    EXPECT_EQ(w.lastResult().products, 1);
    EXPECT_EQ(listed(w), QStringList{});
    // An empty list is hidden again, so the rows of the run before do not stay in sight.
    EXPECT_FALSE(w.lstBelowZero->isVisibleTo(&w));
    // B goes from one card to two, for P0 and S1. The two of A and the two of C are kept from the
    // first run, which makes 2 + 2 + 2 = 6; a run that cleared cards outside its range would leave
    // 2.
    EXPECT_EQ(cardRows(), 6);
}

TEST_P(CalcStockTest, ARunHeldElsewhereOrStoppedPartWayLeavesEveryCardAsItWas) {
    frm_ic_calcstock w;
    w.cmdStart->click();
    // Taken after a full run, so it is 5 and not 0: the refused and the stopped run must leave
    // real cards in place, not merely empty tables.
    const qint64 before = cardRows();
    // Gives the next run something to write. If a run got through, the count would become 8, so an
    // unchanged count really means that nothing was kept.
    move("SC", "S2", "-", QDate(2024, 3, 3), {{"A", 1}, {"B", 1}, {"C", 1}});

    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    {
        // The lock is taken on a second connection, as another workstation would, and is held as
        // long as this mark lives. The closing brace gives it back, and the runs below depend on
        // that.
        std::unique_ptr<UseMark> held = other.runLock(kCostingRun);
        ASSERT_TRUE(held);
        prompts.clear();
        w.cmdStart->click();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0], runBusyText());
        EXPECT_EQ(cardRows(), before);
    }

    LedgerRun::Hooks hooks;
    // Throws inside the costing run at its step 3 and leaves other runs alone. The window must
    // catch it: it is reported under cmdStart_Click and no closing message is shown.
    hooks.stepped = [](const QString& run, int step) {
        if (run == kCostingRun && step == 3) throw std::runtime_error("stopped");
    };
    w.setRunHooks(hooks);
    prompts.clear();
    w.cmdStart->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("cmdStart_Click")});
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(cardRows(), before);
    EXPECT_TRUE(w.cmdStart->isEnabled());
    EXPECT_TRUE(w.cmdClose->isEnabled());

    // Without the hooks the same window runs through, so the stopped run has left no lock behind.
    // S2 has one line for each product, hence three more cards.
    w.setRunHooks({});
    w.cmdStart->click();
    EXPECT_EQ(cardRows(), before + 3);
}

// The session ended while the run loads the cards: told in Thai as a run whose lock went with
// it, never in the server's words, and every card stays as it was.
TEST_P(CalcStockTest, ARunWhoseSessionEndsAmongTheCardsItLoadsIsToldAndLeavesThem) {
    // Skipped before the window is made, so nothing is left half done on the other engine.
    if (!isPg()) GTEST_SKIP() << "only a server's session can be ended under a load";
    frm_ic_calcstock w;
    // Writes the first cards, so that the next run has rows in tb_ic_stockcard to load when its
    // session is cut.
    w.cmdStart->click();
    const qint64 before = cardRows();
    move("SC", "S2", "-", QDate(2024, 3, 3), {{"A", 1}, {"B", 1}, {"C", 1}});
    prompts.clear();
    {
        CutLoad cut(connectionText(), QStringLiteral("tb_ic_stockcard"), 2);
        w.cmdStart->click();
        // Without this check the test could pass on a run that was never disturbed.
        EXPECT_TRUE(cut.cut());
    }
    // The loss of the session is told as an ordinary message to the user, not passed to the error
    // report.
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(prompts.size(), 1);
    const QString told = prompts.first();
    // The run's lock went with the session.
    EXPECT_TRUE(told.contains(DbConnectionLost::holdText())) << told.toStdString();
    // Words from the PostgreSQL server's and client library's own messages; one of them in the
    // text would mean that the raw error had been passed on.
    for (const char* english : {"FATAL", "terminating", "COPY", "server closed"})
        EXPECT_FALSE(told.contains(QLatin1String(english))) << told.toStdString();
    EXPECT_EQ(cardRows(), before);
    EXPECT_TRUE(w.cmdStart->isEnabled());
}

// A receipt of the most a line's quantity holds at the most its unit cost holds: its amount
// passes the lines' eighteen figures, and each card (first in, first out for D, the moving
// average for E, neither moved before) keeps it whole; the company is backed up and restored
// with it as it was.
TEST_P(CalcStockTest, AnAmountPastALinesFiguresIsKeptWholeOnEveryCard) {
    frm_ic_calcstock w;
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_product (productid, productname, caltype) VALUES ('D', 'D', 0), "
                       "('E', 'E', 1)"));
    // Fourteen figures before the point and four after. It is bound as a Decimal, because a double
    // keeps only about sixteen significant figures and would round it before it reached the table.
    const QVariant most = QVariant::fromValue(*Decimal::parse(u"99999999999999.9999"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_warehouse (docno, docdate, effactstock, doctype) VALUES "
                       "('P9', '2024-03-05', '+', 'PC')"));
    int row = 0;
    for (const char* p : {"D", "E"})
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, unitid, "
                                    "amount, costperunit, rowitem) VALUES ('P9', 'PC', ?, 'S1', 'U', ?, ?, ?)"),
                     {QLatin1String(p), most, most, ++row});
    const struct {
        const char* card;
        const char* product;
    } cards[] = {{"tb_ic_stockcard", "D"}, {"tb_ic_stockcardavg", "E"}};
    // Reads the four figures of P9's card for the product, each written with five decimals. A card
    // without that row gives an empty list, which fails the comparison instead of passing
    // unnoticed.
    const auto kept = [&](const char* card, const char* product) {
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT IN_QTY, IN_COST, IN_AMOUNT, BAL_AMOUNT FROM %1 WHERE DOCNO = 'P9' AND PROID = ?")
                .arg(QLatin1String(card)),
            {QLatin1String(product)});
        QStringList out;
        while (q.next())
            for (int i = 0; i < 4; ++i) out << decimal5SumFromDb(q.value(i)).toString(5);
        return out;
    };
    // The amount is the quantity times the same figure as cost: (10^14 - 10^-4)^2 = 10^28 - 2 x
    // 10^10 + 10^-8. At five decimals the last term falls away and leaves
    // 9999999999999999980000000000.00000. The balance equals the amount received because neither
    // product had moved before.
    const QStringList whole{QStringLiteral("99999999999999.99990"), QStringLiteral("99999999999999.99990"),
                            QStringLiteral("9999999999999999980000000000.00000"),
                            QStringLiteral("9999999999999999980000000000.00000")};
    w.cmdStart->click();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts.last().startsWith(QStringLiteral("สิ้นสุด การคำนวนต้นทุนสินค้า.."))) << prompts.last().toStdString();
    for (const auto& c : cards) EXPECT_EQ(kept(c.card, c.product), whole) << c.card;
    const QString zip = QDir(tempPath()).filePath(QStringLiteral("cards.zip"));
    QString error;
    ASSERT_TRUE(BackupRestore().backupDatabase(conn, zip, {}, &error)) << error.toStdString();
    // The cards are emptied between backup and restore, so the figures compared below can only
    // have come out of the zip.
    for (const auto& c : cards) conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(c.card)));
    ASSERT_TRUE(BackupRestore().restoreDatabase(conn, zip, {}, &error)) << error.toStdString();
    for (const auto& c : cards) EXPECT_EQ(kept(c.card, c.product), whole) << c.card;
}

TEST_P(CalcStockTest, ADateThatIsNoDateStartsNothing) {
    frm_ic_calcstock w;
    // One is the empty mask, the other is filled in completely but names 31 February, a day that
    // no year has. Both must stop at the same message.
    for (const char* text : {"__/__/____", "31/02/2567"}) {
        prompts.clear();
        w.txtDocdate->setText(QLatin1String(text));
        w.cmdStart->click();
        EXPECT_EQ(prompts, QStringList{QStringLiteral("โปรดระบุวันที่..")}) << text;
        // No run has been made in this test, so 0 means that not even a first card was written.
        EXPECT_EQ(cardRows(), 0);
    }
}

TEST_P(CalcStockTest, TheRemainingQuantitiesOfTheRangeAreRebuiltUpToTheDate) {
    const struct {
        const char* table;
        const char* docno;
        QDate date;
        const char* product;
    } lines[] = {{"tb_pur_purchase_cash", "P1", QDate(2024, 3, 1), "A"},
                 {"tb_pur_purchase_cash", "P2", QDate(2024, 3, 1), "C"},
                 {"tb_sal_salecash", "S1", QDate(2024, 3, 2), "A"}};
    // These go into the purchase and sale documents' own tables, not through move(): the header
    // into the named table, the line into the same name with _sub added.
    for (const auto& l : lines) {
        const QString t = QLatin1String(l.table);
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate) VALUES (?, ?)").arg(t),
                     {QLatin1String(l.docno), l.date});
        conn.Execute(QStringLiteral("INSERT INTO %1_sub (docno, productid, storeid, unit, quantity, rowitem) "
                                    "VALUES (?, ?, 'S1', 'U', 2, 1)")
                         .arg(t),
                     {QLatin1String(l.docno), QLatin1String(l.product)});
    }
    frm_ic_calcstock w;
    // The date itself is included: P1 of the same day is counted.
    w.txtDocdate->setDate(QDate(2024, 3, 1));
    w.txtProductID[0]->box()->setText(QStringLiteral("A"));
    w.txtProductID[1]->box()->setText(QStringLiteral("B"));
    w.cmdRemain->click();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("สิ้นสุด การปรับปรุงยอดคงเหลือสินค้า..")});
    // The purchase of 1 March counts, the sale of 2 March not yet; C is outside the range.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT doctype || flagstatus || productid FROM tb_ic_remain")).toString(),
              QStringLiteral("PUR+A"));
    // The query above reads only the first row it gets, so the count is needed to show that P2 and
    // S1 left none of their own.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_remain")).toLongLong(), 1);
    // Rebuilding the remaining quantities is separate from costing and writes no cards.
    EXPECT_EQ(cardRows(), 0);
}

// A sales return that came back at cost 0 is listed in the window and told in the message.
TEST_P(CalcStockTest, ASalesReturnAtCostZeroIsListedInTheWindow) {
    // Dated before the only other movement of B, so there is no earlier receipt of it. move()
    // writes unit cost 4 on this line as on the others, so the listing does not simply repeat the
    // cost on the document.
    move("SR", "R0", "+", QDate(2024, 2, 1), {{"B", 1}});
    frm_ic_calcstock w;
    w.show();
    w.cmdStart->click();
    // The returns are told within the closing message, not in a second one.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("มีการรับคืนสินค้า 1 รายการ"))) << prompts[0].toStdString();
    ASSERT_EQ(w.lstZeroReturns->topLevelItemCount(), 1);
    EXPECT_EQ(w.lstZeroReturns->topLevelItem(0)->text(0), QStringLiteral("B"));
    EXPECT_EQ(w.lstZeroReturns->topLevelItem(0)->text(1), QStringLiteral("R0"));
    EXPECT_TRUE(w.lstZeroReturns->isVisibleTo(&w));
}

INSTANTIATE_DB_TEST(CalcStockTest);

}  // namespace
