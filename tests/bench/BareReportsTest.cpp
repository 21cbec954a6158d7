// The bare report roads of the benchmark program: a query the engine refuses, at its
// preparation or part way through its rows, is a failure that says why.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace {

class BareReportsTest : public DbTest {
protected:
    // A query the engine refuses before any row, and one it stops after 499 rows, each
    // with a piece of the engine's reason.
    struct Refused {
        QString sql;
        QString reason;
    };
    Refused refusedAtPrepare() const {
        if (isPg())
            return {QStringLiteral("SELECT 'a' || '' UNION ALL SELECT CAST('2024-01-01' AS TIMESTAMP)"),
                    QStringLiteral("UNION")};
        return {QStringLiteral("SELECT x FROM no_such_table"), QStringLiteral("no_such_table")};
    }
    Refused refusedPartWay() const {
        if (isPg())
            return {QStringLiteral("SELECT CAST(CASE WHEN i < 500 THEN '2024-01-01' ELSE 'bad' END AS TIMESTAMP) "
                                   "FROM generate_series(1, 1000) i"),
                    QStringLiteral("timestamp")};
        return {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                               "SELECT CASE WHEN i < 500 THEN i ELSE abs(-9223372036854775808) END FROM n"),
                QStringLiteral("overflow")};
    }
};

TEST_P(BareReportsTest, RefusedQueriesFailWithTheEnginesReason) {
    const QString dir = tempPath() + QLatin1Char('/');
    const QVector<bench::PageText> page = {{QRectF(600, 200, 6000, 300), QStringLiteral("รายงานทดสอบ"), 240, true}};
    const std::vector<std::pair<const char*, std::function<void(const rpt::ReportQuery&)>>> roads = {
        {"pdf", [&](const rpt::ReportQuery& q) { bench::barePdf(conn, q, dir + QStringLiteral("bare.pdf"), page); }},
        {"xlsx", [&](const rpt::ReportQuery& q) { bench::bareXlsx(conn, q, dir + QStringLiteral("bare.xlsx")); }},
        {"rows", [&](const rpt::ReportQuery& q) { bench::bareFirstPage(conn, q, 1000000); }},
    };
    for (const Refused& refused : {refusedAtPrepare(), refusedPartWay()}) {
        for (const auto& [name, road] : roads) {
            SCOPED_TRACE(std::string(name) + ": " + refused.sql.toStdString());
            try {
                road(rpt::ReportQuery{refused.sql, {}});
                ADD_FAILURE() << "the refused query passed";
            } catch (const bench::BenchFailure& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(refused.reason, Qt::CaseInsensitive)) << e.what();
            }
        }
    }
}

TEST_P(BareReportsTest, AReadQueryIsDrawnWithItsPageTexts) {
    const QString path = tempPath() + QStringLiteral("/bare.pdf");
    const QVector<bench::PageText> page = {{QRectF(600, 200, 6000, 300), QStringLiteral("รายงานทดสอบ"), 240, true}};
    const rpt::ReportQuery q{QStringLiteral("SELECT CAST(? AS VARCHAR(10)), 1.5"), {QStringLiteral("หนึ่ง")}};
    EXPECT_GE(bench::barePdf(conn, q, path, page), 0);
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_GE(bench::bareFirstPage(conn, q, 40), 0);
}

// The same bare query run again with other values draws and writes its own rows each time
// (on SQLite on the statement kept from the run before), and a read stopped at its first
// rows leaves nothing half-read for the next run or for a change of the table.
TEST_P(BareReportsTest, TheSameQueryRunAgainReadsItsOwnRows) {
    conn.Execute(QStringLiteral("CREATE TABLE bare_rows (name VARCHAR(10) PRIMARY KEY, amount NUMERIC(18, 4))"));
    QStringList all;
    for (int i = 0; i < 30; ++i) {
        all << QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0'));
        conn.Execute(QStringLiteral("INSERT INTO bare_rows (name, amount) VALUES (?, ?)"), {all.last(), 1000 + i});
    }
    const QString sql = QStringLiteral("SELECT name, amount FROM bare_rows WHERE name >= ? ORDER BY name");
    const QString dir = tempPath() + QLatin1Char('/');
    for (const QString& from : {QStringLiteral("n00"), QStringLiteral("n25"), QStringLiteral("z"),
                                QStringLiteral("n29"), QStringLiteral("n10")}) {
        SCOPED_TRACE(from.toStdString());
        const rpt::ReportQuery q{sql, {from}};
        QStringList expected;
        for (const QString& name : all)
            if (name >= from) expected << name;
        bench::bareXlsx(conn, q, dir + QStringLiteral("bare.xlsx"));
        QStringList written;
        static const QRegularExpression cell(QStringLiteral("<t>(n\\d\\d)</t>"));
        for (const QRegularExpressionMatch& m : cell.globalMatch(xlsxXml(dir + QStringLiteral("bare.xlsx"))))
            written << m.captured(1);
        EXPECT_EQ(written, expected);
        bench::barePdf(conn, q, dir + QStringLiteral("bare.pdf"), {});
        const QString drawn = pdfText(dir + QStringLiteral("bare.pdf"));
        for (const QString& name : all) EXPECT_EQ(drawn.contains(name), expected.contains(name)) << name.toStdString();
        bench::bareFirstPage(conn, q, 2);
        conn.Execute(QStringLiteral("UPDATE bare_rows SET amount = amount + 1 WHERE name = ?"), {from});
    }
    // No statement is left reading the table.
    conn.Execute(QStringLiteral("DROP TABLE bare_rows"));
}

INSTANTIATE_DB_TEST(BareReportsTest);

}  // namespace
