// The remaining-quantity rebuild on both engines: a line of every document family gives
// one row of its code (the seven-character ones whole) and direction; price-only notes,
// dates after the as-at date and products outside the range add nothing, and a range
// leaves the rows of other products as they were.
#include "costing/RemainingQuantities.h"
#include "support/CompanyDbFixture.h"

#include <QSqlQuery>

namespace {

class RemainingQuantitiesTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }

    // A header and one line of product p, quantity qty, in the tables of a family.
    void trading(const char* header, const char* lines, const char* docno, const QDate& date, const char* p, int qty,
                 const char* effect = nullptr) {
        if (effect)
            conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, effactstock) VALUES (?, ?, ?)")
                             .arg(QLatin1String(header)),
                         {QLatin1String(docno), date, QLatin1String(effect)});
        else
            conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate) VALUES (?, ?)").arg(QLatin1String(header)),
                         {QLatin1String(docno), date});
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, productid, storeid, unit, quantity, rowitem) VALUES (?, ?, "
                                    "'S1', 'U', ?, 1)")
                         .arg(QLatin1String(lines)),
                     {QLatin1String(docno), QLatin1String(p), qty});
    }
    void stock(const char* header, const char* lines, const char* docno, const QDate& date, const char* p, int qty,
               const char* flag) {
        conn.Execute(
            QStringLiteral("INSERT INTO %1 (docno, docdate, flagdraw) VALUES (?, ?, ?)").arg(QLatin1String(header)),
            {QLatin1String(docno), date, QLatin1String(flag)});
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, productid, storeid, unitid, qty, rowitem, flagdraw) VALUES "
                                    "(?, ?, 'S1', 'U', ?, 1, ?)")
                         .arg(QLatin1String(lines)),
                     {QLatin1String(docno), QLatin1String(p), qty, QLatin1String(flag)});
    }
    void everyFamily(const char* p, const QDate& d) {
        const QString n = QLatin1String(p);
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_beginterm (docno, docdate) VALUES (?, ?)"), {n + "BF", d});
        // An opening line without store, unit or quantity.
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_beginterm_sub (docno, productid, rowitem) VALUES (?, ?, 1)"),
                     {n + "BF", n});
        trading("tb_pur_purchase_cash", "tb_pur_purchase_cash_sub", p, d, p, 2);
        trading("tb_pur_purchase_debit", "tb_pur_purchase_debit_sub", p, d, p, 3);  // same number, other kind
        trading("tb_pur_purchase_inc", "tb_pur_purchase_inc_sub", p, d, p, 4, "E");
        trading("tb_pur_purchase_return", "tb_pur_purchase_return_sub", p, d, p, 5, "E");
        trading("tb_sal_salecash", "tb_sal_salecash_sub", p, d, p, 6);
        trading("tb_sal_saleinc", "tb_sal_saleinc_sub", p, d, p, 7, "E");
        trading("tb_sal_salereturn", "tb_sal_salereturn_sub", p, d, p, 8, "E");
        trading("tb_sal_saledebit", "tb_sal_saledebit_sub", p, d, p, 9);
        stock("tb_ic_transdraw", "tb_ic_transdraw_sub", p, d, p, 10, "O");
        stock("tb_ic_transdraw", "tb_ic_transdraw_sub", p, d, p, 11, "I");
        stock("tb_ic_trans", "tb_ic_trans_sub", p, d, p, 12, "I");
        stock("tb_ic_trans", "tb_ic_trans_sub", p, d, p, 13, "O");
    }
    QStringList rows(const char* p) {
        QStringList out;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT doctype, flagstatus, storeid, unitid, qty FROM tb_ic_remain "
                                                "WHERE productid = ? ORDER BY qty, doctype"),
                                 {QLatin1String(p)});
        while (q.next())
            out << QStringLiteral("%1%2 %3/%4 %5")
                       .arg(textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)),
                            textFromDb(q.value(3)), decimalFromDb(q.value(4)).toString(0));
        return out;
    }
    qint64 rebuild(const costing::CostingRange& range, const QDate& asAt) {
        Transaction tx(conn);
        const qint64 n = rebuildRemainingQuantities(conn, range, asAt);
        tx.commit();
        return n;
    }
};

TEST_P(RemainingQuantitiesTest, EveryFamilyGivesItsRowsWithinTheDateAndTheRange) {
    everyFamily("A", QDate(2024, 3, 1));
    everyFamily("B", QDate(2024, 3, 1));
    // A price-only increase moves no stock; a sale after the as-at date does not count yet.
    trading("tb_sal_saleinc", "tb_sal_saleinc_sub", "AN", QDate(2024, 3, 1), "A", 50, "N");
    trading("tb_sal_salecash", "tb_sal_salecash_sub", "AL", QDate(2024, 3, 2), "A", 60);
    EXPECT_EQ(rebuild({}, QDate(2024, 3, 1)), 26);
    const QStringList a = {"BF+ / 0",     "PUR+ S1/U 2",     "PUR+ S1/U 3",     "PUR_INC+ S1/U 4", "PUR_DEC- S1/U 5",
                           "SAL- S1/U 6", "SAL_INC- S1/U 7", "SAL_DEC+ S1/U 8", "SAL- S1/U 9",     "TO- S1/U 10",
                           "TI+ S1/U 11", "FI+ S1/U 12",     "FO- S1/U 13"};
    EXPECT_EQ(rows("A"), a);
    EXPECT_EQ(rows("B"), a);
    // The remaining quantity: 2+3+4-5-6-7+8-9-10+11+12-13.
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(CASE WHEN flagstatus = '+' THEN qty ELSE -qty END) "
                                                       "FROM tb_ic_remain WHERE productid = 'A'"))),
              Decimal(-10));

    // B alone with no date: A keeps its rows as they were, B has no later sale to add.
    conn.Execute(QStringLiteral("DELETE FROM tb_ic_transdraw_sub WHERE productid = 'B'"));
    EXPECT_EQ(rebuild({QStringLiteral("B"), QStringLiteral("B")}, QDate()), 11);
    EXPECT_EQ(rows("A"), a);
    EXPECT_EQ(rows("B").size(), 11);
    // No bounds and no date: the later sale of A counts.
    EXPECT_EQ(rebuild({}, QDate()), 25);
    EXPECT_TRUE(rows("A").contains(QStringLiteral("SAL- S1/U 60")));
}

INSTANTIATE_DB_TEST(RemainingQuantitiesTest);

}  // namespace
