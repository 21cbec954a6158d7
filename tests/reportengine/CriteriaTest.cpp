// Range criteria with bound values, run on both engines.
#include "reportengine/Criteria.h"
#include "reportengine/ReportData.h"
#include "support/TestDb.h"

using namespace rpt;

// Runs queries whose conditions come from Criteria against a small table and compares the codes
// that come back. The two helpers turn a query into a list in row order, so a test can state its
// expectation as plain strings. Each test first creates and fills its own table on the fixture's
// connection.
class CriteriaTest : public DbTest {
protected:
    QStringList codes(const Criteria& c) {
        return codesOf(buildQuery(QStringLiteral("SELECT code FROM t"), c, QStringLiteral("ORDER BY code")));
    }
    // The first column of the query's rows, read as a report reads them.
    QStringList codesOf(const ReportQuery& query) {
        QueryRows rows(conn, query);
        QStringList out;
        QVector<QVariant> row;
        while (rows.next(row)) out << row.value(0).toString();
        return out;
    }
};

TEST_P(CriteriaTest, TextRangesCompareAsTextAndBindTheirBounds) {
    conn.Execute(QStringLiteral("CREATE TABLE t (code varchar(10))"));
    for (const char* c : {"1", "10", "2", "3", "A'B", "B", "C", "C1"})
        conn.Execute(QStringLiteral("INSERT INTO t (code) VALUES (?)"), {QString::fromUtf8(c)});
    struct Case {
        QString from, to;
        QStringList want;
    };
    // An empty bound leaves its side open. From "1" to "2" takes in "10", which text order puts
    // between them where numbers would not. From "C" to "A" finds nothing: the bounds are not
    // swapped.
    const QList<Case> cases = {
        {"", "", {"1", "10", "2", "3", "A'B", "B", "C", "C1"}},
        {"1", "2", {"1", "10", "2"}},
        {"B", "", {"B", "C", "C1"}},
        {"", "10", {"1", "10"}},
        {"A'B", "A'B", {"A'B"}},
        {"C", "A", {}},
    };
    for (const Case& c : cases) {
        Criteria cr;
        cr.textRange(QStringLiteral("code"), c.from, c.to);
        EXPECT_EQ(codes(cr), c.want) << c.from.toStdString() << ".." << c.to.toStdString();
        // The case A'B is the one that would bring a quote into the SQL if a bound were written
        // into it.
        EXPECT_FALSE(cr.text.contains(u'\'')) << "bounds are bound, never pasted";
    }
    Criteria both;
    // Conditions on one Criteria must all hold: 1 to 3 gives 1, 10, 2 and 3, and the added one
    // takes out 2.
    both.textRange(QStringLiteral("code"), QStringLiteral("1"), QStringLiteral("3"))
        .add(QStringLiteral("code <> ?"), {QStringLiteral("2")});
    EXPECT_EQ(codes(both), (QStringList{"1", "10", "3"}));
    Criteria blanks;
    // One bound is blanks and the other null, so after trimming no condition is left.
    blanks.trimmedTextRange(QStringLiteral("code"), QStringLiteral("  "), QString());
    EXPECT_TRUE(blanks.isEmpty());
}

TEST_P(CriteriaTest, DateRangesIncludeBothDaysAndSkipEmptyBounds) {
    conn.Execute(QStringLiteral("CREATE TABLE d (code varchar(10), day date)"));
    const QList<QPair<QString, QDate>> rows = {
        {"a", QDate(2024, 1, 1)}, {"b", QDate(2024, 1, 31)}, {"c", QDate(2024, 2, 1)}};
    for (const auto& [code, day] : rows)
        conn.Execute(QStringLiteral("INSERT INTO d (code, day) VALUES (?, ?)"), {code, day});
    auto pick = [&](const QDate& from, const QDate& to) {
        Criteria c;
        c.dateRange(QStringLiteral("day"), from, to);
        return codesOf(buildQuery(QStringLiteral("SELECT code FROM d"), c, QStringLiteral("ORDER BY code")));
    };
    EXPECT_EQ(pick(QDate(2024, 1, 1), QDate(2024, 1, 31)), (QStringList{"a", "b"}));
    EXPECT_EQ(pick(QDate(2024, 1, 31), QDate()), (QStringList{"b", "c"}));
    EXPECT_EQ(pick(QDate(1900, 1, 1), QDate(2024, 1, 1)), QStringList{"a"});  // the empty date is no bound
    // A start after the end gives no rows and no error.
    EXPECT_EQ(pick(QDate(2024, 2, 1), QDate(2024, 1, 1)), QStringList{});
}

INSTANTIATE_DB_TEST(CriteriaTest);
