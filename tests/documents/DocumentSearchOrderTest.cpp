// Every document family's search window opens sorted by the document's number, and everything it
// reads in that order walks an index of the number's text order: a page from a row, a mark a
// thousand rows on, a find, both ways, and the rows before a match, none sorting the documents.
#include "catalog/LookupCatalog.h"
#include "db/Dialect.h"
#include "documents/bank/BankKinds.h"
#include "documents/cheques/ChequeDeposit.h"
#include "documents/cheques/ChequeRegister.h"
#include "documents/cheques/ChequeResultKinds.h"
#include "documents/debts/BillDocument.h"
#include "documents/debts/DebtKinds.h"
#include "documents/debts/OpeningBalance.h"
#include "documents/debts/Settlement.h"
#include "documents/ledger/VoucherQueries.h"
#include "documents/orders/OrderKinds.h"
#include "documents/otherincome/OtherIncomeExpenseKinds.h"
#include "documents/stock/StockCount.h"
#include "documents/stock/StockKinds.h"
#include "documents/trading/TradingKinds.h"
#include "support/CompanyDbFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The find list of every family's kinds, as their windows open it.
QVector<CodeSearch> documentSearches() {
    QVector<CodeSearch> out;
    for (const TradingKindRow& k : tradingKinds()) out << k.search;
    for (const OrderKindRow& k : orderKinds()) out << k.search;
    for (const StockKindRow& k : stockKinds()) out << k.search;
    for (CountKind kind : {CountKind::Sheet, CountKind::Result}) out << countKind(kind).search;
    for (const DebtKindRow& k : debtKinds()) out << k.search;
    for (Side side : {Side::Sales, Side::Purchase})
        out << settlementKind(side).search << billKind(side).search << openingBalanceKind(side).search;
    for (const OtherKindRow& k : otherKinds()) out << k.search;
    for (BankKind kind : bankKinds()) out << bankKind(kind).search;
    for (ChequeResultDocKind kind : chequeResultKinds()) out << chequeResultKind(kind).search;
    out << registerSearch(QStringLiteral("I")) << registerSearch(QStringLiteral("O")) << depositSearch()
        << unpostedJournalVoucherSearch() << cancelledVoucherSearch();
    return out;
}

class DocumentSearchOrderTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }

    // The plan of a statement in the order: an index of the number's text order walked, no
    // sort of the rows whole (on PostgreSQL sequential scans and whole sorts priced out, since a
    // few rows would sort cheaper; a sort of the ties of one text on a presorted key is no
    // sort of the rows).
    void expectIndexed(const QString& sql, const std::string& what) {
        QString plan;
        if (isPg()) {
            conn.Execute(QStringLiteral("SET enable_seqscan = off"));
            conn.Execute(QStringLiteral("SET enable_sort = off"));
            plan = rowsOf(QStringLiteral("EXPLAIN ") + sql).join(QLatin1Char('\n'));
            conn.Execute(QStringLiteral("SET enable_sort = on"));
            conn.Execute(QStringLiteral("SET enable_seqscan = on"));
            QString whole = plan;
            whole.remove(QStringLiteral("Incremental Sort"));
            EXPECT_FALSE(whole.contains(QStringLiteral("Sort  ("))) << what << "\n" << plan.toStdString();
        } else {
            plan = rowsOf(QStringLiteral("EXPLAIN QUERY PLAN ") + sql).join(QLatin1Char('\n'));
            EXPECT_FALSE(plan.contains(QStringLiteral("B-TREE FOR ORDER BY"))) << what << "\n" << plan.toStdString();
        }
        EXPECT_TRUE(plan.contains(QStringLiteral("_docorder"))) << what << "\n" << plan.toStdString();
    }
};

TEST_P(DocumentSearchOrderTest, EveryFamilysSearchWindowReadsItsNumberOrderThroughAnIndex) {
    const Dialect& d = conn.dialect();
    for (const CodeSearch& s : documentSearches()) {
        SCOPED_TRACE(s.sql.toStdString());
        // The window sorts by its first search column: the document's number.
        QSqlQuery q = conn.Query(QStringLiteral("SELECT * FROM (\n%1\n) sv_sort LIMIT 0").arg(s.sql));
        const QString column = q.record().fieldName(s.column);
        ASSERT_EQ(column.toLower(), QStringLiteral("docno"));
        const QString key = d.textSortKey(QStringLiteral("sv_sort.\"%1\"").arg(column));
        QStringList keys;
        for (const QString& k : s.field.split(QLatin1Char(','))) keys << QStringLiteral("sv_sort.\"%1\"").arg(k);
        const QString from = QStringLiteral("FROM (\n%1\n) sv_sort").arg(s.sql);
        for (const bool ascending : {true, false}) {
            const QString dir = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
            const QString order =
                QStringLiteral(" ORDER BY %1%2, %3%2").arg(key, dir, keys.join(dir + QStringLiteral(", ")));
            const QString beyond =
                QStringLiteral("%1 %2 'c'").arg(key, ascending ? QStringLiteral(">") : QStringLiteral("<"));
            const std::string way = ascending ? "ascending" : "descending";
            expectIndexed(QStringLiteral("SELECT sv_sort.* %1 WHERE %2%3 LIMIT 50").arg(from, beyond, order),
                          "a page from a row, " + way);
            expectIndexed(QStringLiteral("SELECT %1, %2 %3 WHERE %4%5 LIMIT 1 OFFSET 999")
                              .arg(key, keys.join(QStringLiteral(", ")), from, beyond, order),
                          "the next mark, " + way);
            expectIndexed(
                QStringLiteral("SELECT sv_sort.* %1 WHERE %2 >= 'c' AND %2 < 'd'%3 LIMIT 1").arg(from, key, order),
                "a find, " + way);
        }
        // A count on the server is planned by its statistics of the rows, which an empty company
        // does not have.
        if (!isPg())
            expectIndexed(QStringLiteral("SELECT 1 %1 WHERE %2 < 'c'").arg(from, key), "the rows before a match");
    }
}

INSTANTIATE_DB_TEST(DocumentSearchOrderTest);

}  // namespace
