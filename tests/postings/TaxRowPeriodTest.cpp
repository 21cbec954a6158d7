// A document saved again rewrites its tax rows: a row the filing-period change moved to
// another return keeps that period unless the document changed its tax date or names a
// period of its own.
#include "postings/TaxRowWriter.h"
#include "support/CompanyDbFixture.h"

using namespace postings;

namespace {

// Fixture for tests that write a document's tax rows and read back the filing period stored with
// them.
class TaxRowPeriodTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so without
        // this check buildCompany would still run.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }

    // Leaves taxMonth and taxYear unset, so the stored period has to come from the tax date or an
    // earlier row.
    static TaxRow tax(const QString& taxno, const QDate& date) {
        TaxRow t;
        t.taxno = taxno;
        t.taxdate = date;
        t.personid = QStringLiteral("S1");
        t.side = Side::Purchase;
        t.amount = Decimal(100);
        t.vat = Decimal(7);
        t.total = Decimal(107);
        return t;
    }

    // Rows are joined with commas, so comparing with a single "6|2024" also proves that the
    // rewrite left exactly one row.
    QString period() {
        return rowsOf(QStringLiteral("SELECT taxmonth, taxyear FROM tb_vat_doctax")).join(QLatin1Char(','));
    }

    const PostingSource source{module::Purchase, QStringLiteral("PD"), QStringLiteral("PD-1"), QString()};
};

TEST_P(TaxRowPeriodTest, AMovedRowKeepsItsPeriodWhenRewritten) {
    struct Case {
        const char* name;
        std::function<TaxRow(TaxRow)> again;
        const char* period;
    };
    const QVector<Case> cases{
        {"saved again as it was", [](TaxRow t) { return t; }, "6|2024"},
        {"amount changed",
         [](TaxRow t) {
             t.amount = Decimal(200);
             return t;
         },
         "6|2024"},
        {"number typed in another case",
         [](TaxRow t) {
             // Still matches the stored IV-1, so June is kept.
             t.taxno = QStringLiteral("iv-1");
             return t;
         },
         "6|2024"},
        {"tax date changed",
         [](TaxRow t) {
             t.taxdate = QDate(2024, 4, 2);
             return t;
         },
         "4|2024"},
        {"another number",
         [](TaxRow t) {
             // No earlier row has this number, so the period comes from the 15 March tax date.
             t.taxno = QStringLiteral("IV-2");
             return t;
         },
         "3|2024"},
        {"the document's own period",
         [](TaxRow t) {
             t.taxMonth = 8;
             t.taxYear = 2024;
             return t;
         },
         "8|2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each starts from an empty table.
        conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax"));
        const TaxRow first = tax(QStringLiteral("IV-1"), QDate(2024, 3, 15));
        {
            // The inner block ends this transaction before the second one opens on the same
            // connection.
            Transaction tx(conn);
            TaxRowWriter(conn).write(source, {first}, Earlier::None);
            tx.commit();
        }
        EXPECT_EQ(period(), QStringLiteral("3|2024"));
        // Only the month moves; the year stays 2024.
        conn.Execute(QStringLiteral("UPDATE tb_vat_doctax SET taxmonth = 6"));  // the filing-period change
        Transaction tx(conn);
        TaxRowWriter(conn).write(source, {c.again(first)});
        tx.commit();
        EXPECT_EQ(period(), QString::fromLatin1(c.period));
    }
}

}  // namespace

// TEST_P bodies run only when their suite is instantiated.
INSTANTIATE_DB_TEST(TaxRowPeriodTest);
