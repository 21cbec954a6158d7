// Accounting periods, locked periods, the open year and the year lists, on a company
// database of either engine.
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "forms/mPeriod.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"

#include <QComboBox>

namespace {

// The year lists depend on the global gi_yearlang, which tests switch between the Thai and the
// English era. The fixture saves it and puts it back, so the setting does not leak into later
// tests.
class PeriodTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // The base SetUp may have failed or skipped, and then there is no database to build the
        // schema on.
        if (HasFatalFailure() || IsSkipped()) return;
        m_era = gi_yearlang;
        schema::createSchema(conn);
        openShared();
    }
    void TearDown() override {
        gi_yearlang = m_era;
        CompanyDbTest::TearDown();
    }

    // The year 2006 in periods of a month: January, February (locked), March and May;
    // April is a gap.
    void makePeriods() {
        openPeriods(conn, {{1, QDate(2006, 1, 1), QDate(2006, 1, 31)},
                           {2, QDate(2006, 2, 1), QDate(2006, 2, 28), true},
                           {3, QDate(2006, 3, 1), QDate(2006, 3, 31)},
                           {5, QDate(2006, 5, 1), QDate(2006, 5, 31)}});
    }

    // Entries are returned in display order, so comparing with a literal list checks the sorting
    // and the absence of duplicates as well as the content.
    QStringList items(const QComboBox& cbo) {
        QStringList list;
        for (int i = 0; i < cbo.count(); ++i) list << cbo.itemText(i);
        return list;
    }

private:
    int m_era = 0;
};

TEST_P(PeriodTest, OpenAccountingYear) {
    // Without periods the year is 0 and nothing is reported. After the table is dropped the value
    // is 0 again, and only the error list tells the two apart.
    EXPECT_EQ(uf_get_glyear(), 0);
    makePeriods();
    EXPECT_EQ(uf_get_glyear(), 2006);
    EXPECT_TRUE(errors.isEmpty());
    dropTable(QStringLiteral("tb_gl_period"));
    EXPECT_EQ(uf_get_glyear(), 0);
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_get_glyear")});
}

TEST_P(PeriodTest, SaleAndPurchaseYearLists) {
    const QDate today = QDate::currentDate();
    // The sale list draws on cash and credit sales together: two cash sales of 2006 give one
    // entry, and the credit sale of 2005 adds the other.
    conn.Execute("INSERT INTO tb_sal_salecash (docno, docdate) VALUES (?, ?)", {"SC1", QDate(2006, 3, 1)});
    conn.Execute("INSERT INTO tb_sal_salecash (docno, docdate) VALUES (?, ?)", {"SC2", QDate(2006, 7, 1)});
    conn.Execute("INSERT INTO tb_sal_saledebit (docno, docdate) VALUES (?, ?)", {"SD1", QDate(2005, 12, 31)});
    // A document without a date must add no entry, neither an empty one nor a year 0.
    conn.Execute("INSERT INTO tb_sal_saledebit (docno, docdate) VALUES (?, ?)", {"SD2", QVariant()});
    conn.Execute("INSERT INTO tb_pur_purchase_cash (docno, docdate) VALUES (?, ?)", {"PC1", today});

    QComboBox cbo;
    // An entry left from before must be gone after filling, so the fill replaces the list and does
    // not append.
    cbo.addItem(QStringLiteral("stale"));
    // The Thai era adds 543 to the stored year, so 2005 and 2006 appear as 2548 and 2549.
    gi_yearlang = kLangThai;
    us_fill_saleyear(&cbo);
    EXPECT_EQ(items(cbo), QStringList({"2548", "2549"}));
    EXPECT_EQ(cbo.currentIndex(), -1);  // today's year is not listed
    gi_yearlang = kLangEnglish;
    us_fill_saleyear(&cbo);
    EXPECT_EQ(items(cbo), QStringList({"2005", "2006"}));

    // Today's year is selected, in the era shown.
    gi_yearlang = kLangThai;
    us_fill_purchaseyear(&cbo);
    // The sale years are still in the database, so this single entry also shows that the purchase
    // list reads purchases only.
    EXPECT_EQ(items(cbo), QStringList{QString::number(today.year() + 543)});
    EXPECT_EQ(cbo.currentIndex(), 0);
    gi_yearlang = kLangEnglish;
    us_fill_purchaseyear(&cbo);
    EXPECT_EQ(cbo.currentText(), QString::number(today.year()));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(PeriodTest, TaxYearListsByKind) {
    const QDate today = QDate::currentDate();
    const struct {
        const char* taxno;
        const char* kind;
        QDate date;
    } rows[] = {
        {"T1", "S", QDate(2004, 1, 5)},
        {"T2", "S", QDate(2004, 6, 5)},
        {"T3", "S", today},
        {"T4", "P", QDate(2003, 2, 1)},
    };
    for (const auto& r : rows)
        conn.Execute("INSERT INTO tb_vat_doctax (taxno, personid, statustax, taxdate) VALUES (?, 'X', ?, ?)",
                     {r.taxno, r.kind, r.date});
    gi_yearlang = kLangEnglish;
    QComboBox cbo;
    us_fill_taxyear_sale(&cbo);
    EXPECT_EQ(items(cbo), QStringList({"2004", QString::number(today.year())}));
    // The two sales of 2004 share one entry at index 0, which puts today's year at index 1, where
    // it is selected.
    EXPECT_EQ(cbo.currentIndex(), 1);
    us_fill_taxyear_pur(&cbo);
    EXPECT_EQ(items(cbo), QStringList({"2003"}));
    EXPECT_EQ(cbo.currentIndex(), -1);
    // Refilling from an empty table must clear the 2003 left by the previous call.
    conn.Execute("DELETE FROM tb_vat_doctax");
    us_fill_taxyear_pur(&cbo);
    EXPECT_EQ(cbo.count(), 0);
    EXPECT_EQ(cbo.currentIndex(), -1);
}

TEST_P(PeriodTest, LedgerYearList) {
    QComboBox cbo;
    us_fill_glyear(&cbo);
    EXPECT_EQ(cbo.count(), 0);
    EXPECT_EQ(cbo.currentIndex(), -1);

    makePeriods();
    // Three accounts per year make duplicates on purpose; each year may appear once. The list
    // joins these years with 2006 from the periods.
    for (const char* acc : {"1100", "1200", "4100"}) {
        conn.Execute("INSERT INTO tb_gl_accum_year (glyear, accno, depid, projectid) VALUES (2004, ?, '', '')", {acc});
        conn.Execute("INSERT INTO tb_gl_accum_year (glyear, accno, depid, projectid) VALUES (2005, ?, '', '')", {acc});
    }
    gi_yearlang = kLangThai;
    us_fill_glyear(&cbo);
    EXPECT_EQ(items(cbo), QStringList({"2549", "2548", "2547"}));
    // This list runs from the newest year down and selects its first entry, whereas the lists
    // above select only today's year.
    EXPECT_EQ(cbo.currentIndex(), 0);
    gi_yearlang = kLangEnglish;
    us_fill_glyear(&cbo);
    EXPECT_EQ(items(cbo), QStringList({"2006", "2005", "2004"}));
}

TEST_P(PeriodTest, YearListFailuresReachTheForm) {
    // Year lists pass the failure on as SvError, unlike uf_get_glyear, which reports it and
    // answers 0. Forms that fill a list must be ready to catch it.
    dropView(QStringLiteral("v_sal_aunion_sale"));
    QComboBox cbo;
    EXPECT_THROW(us_fill_saleyear(&cbo), SvError);
    EXPECT_THROW(us_fill_saleyear(nullptr), SvError);
}

INSTANTIATE_DB_TEST(PeriodTest);

}  // namespace
