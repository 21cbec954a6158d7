// A book's signed movements (v_chq_accremain) are its statement's lines, each line's money
// in less its money out, and SQLite sums a book through them working no arithmetic a line
// does not need.
#include "core/Decimal.h"
#include "db/DbValue.h"
#include "db/SqliteExact.h"
#include "schema/CompanySchema.h"
#include "schema/ViewsBank.h"
#include "support/TestDb.h"

#include <QMap>
#include <QSqlQuery>

#include <algorithm>
#include <sqlite3.h>

using namespace schema;

namespace {

QVariant day(int y, int m, int d) { return QDate(y, m, d); }
QVariant amt(const char* a) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(a))); }

// (document, date, book) -> its amounts, in the order read.
using Movements = QMap<QString, QList<Decimal>>;

QString keyOf(const QSqlQuery& q) {
    const QString date =
        q.value(1).isNull() ? QStringLiteral("-") : toDatetime(q.value(1)).date().toString(Qt::ISODate);
    return q.value(0).toString() + QLatin1Char('/') + date + QLatin1Char('/') + q.value(2).toString();
}

Movements signedMovements(Connection& conn) {
    Movements out;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT docno, docdate, acc_id, amount FROM v_chq_accremain"));
    while (q.next()) out[keyOf(q)] << decimalFromDb(q.value(3));
    for (QList<Decimal>& v : out) std::sort(v.begin(), v.end());
    return out;
}

Movements statementLines(Connection& conn) {
    Movements out;
    for (const QString& v : bankStatementLineViews()) {
        QSqlQuery q = conn.Query(QStringLiteral("SELECT docno, docdate, acc_id, amountin, amountout FROM ") + v);
        while (q.next()) out[keyOf(q)] << decimalFromDb(q.value(3)) - decimalFromDb(q.value(4));
    }
    for (QList<Decimal>& v : out) std::sort(v.begin(), v.end());
    return out;
}

std::string shown(const Movements& m) {
    std::string s;
    for (auto it = m.begin(); it != m.end(); ++it)
        for (const Decimal& d : it.value()) s += it.key().toStdString() + "=" + d.toString().toStdString() + " ";
    return s;
}

class ViewsBankTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        createSchema(conn);
    }
};

// Every kind of line in both directions, a flag no direction declares, missing amounts, a
// transfer with nothing moved, fees charged to the book or not, cleared and returned
// cheques, amounts no double holds: the same rows, each with its line's amount.
TEST_P(ViewsBankTest, EachSignedMovementIsItsStatementLine) {
    const QVariant big = amt("12345678901234.5678"), fine = amt("0.0001");
    const struct {
        const char* sql;
        QVariantList values;
    } rows[] = {
        {"INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) VALUES ('D1', ?, 'B1', ?, '+'), "
         "('D2', ?, 'b1', ?, '-'), ('D3', NULL, 'B2', NULL, '-'), ('D4', ?, 'B2', 5, 'X'), ('D5', ?, NULL, 3, '+')",
         {day(2024, 1, 15), big, day(2024, 2, 3), fine, day(2024, 2, 4), day(2024, 2, 5)}},
        {"INSERT INTO tb_chq_transfer (docno, docdate, acc_id_out, acc_id_in, amount, fee_account, fee_cash, chqno) "
         "VALUES ('T1', ?, 'B1', 'B2', ?, ?, 1, ''), ('T2', ?, 'B2', 'B1', 40, NULL, NULL, '')",
         {day(2024, 2, 29), big, fine, day(2024, 3, 1)}},
        {"INSERT INTO tb_chq_incomeexpense (docno, docdate, acc_id, amount, amountpsd, flagstatus, description) "
         "VALUES ('I1', ?, 'B2', ?, ?, '+', 'x'), ('E1', ?, 'B2', ?, NULL, '-', 'y'), ('E2', ?, 'B1', 9, 1, '?', 'z')",
         {day(2024, 4, 1), big, fine, day(2024, 4, 2), amt("7.77"), day(2024, 4, 3)}},
        {"INSERT INTO tb_Sys_TransferMoney (docno_ref, docdate_ref, acc_bookid, amount, amount_Cenvention, flagstatus, "
         "feeeffact, apprecord, doctype) VALUES ('RE1', ?, 'B1', 500, ?, '+', 'Y', 'AR', 'RE'), ('PS1', ?, 'B2', ?, "
         "2.5, '-', 'Y', 'AP', 'PS'), ('PS2', ?, 'B2', 30, 1, '-', 'N', 'AP', 'PS'), ('RE2', ?, 'B1', 0, 4, '+', 'Y', "
         "'AR', 'RE'), ('RE3', ?, 'B1', NULL, 4, '-', 'Y', 'AR', 'RE')",
         {day(2024, 5, 5), amt("10.25"), day(2024, 5, 6), amt("40.5"), day(2024, 5, 7), day(2024, 5, 8),
          day(2024, 5, 9)}},
        {"INSERT INTO tb_chq_chequetrans (apprecord, docno, docdate, bankid, chqno, amount, inout, status, doctype, "
         "paydesc) VALUES ('AR', 'C1', ?, 'K1', 'Q1', ?, 'I', 'N', 'RE', 'p'), ('AP', 'C2', ?, 'K1', 'Q2', 60, 'O', "
         "'N', 'PS', 'q'), ('AR', 'C3', ?, 'K1', 'Q3', 70, 'I', 'R', 'RE', 'r')",
         {day(2024, 5, 1), big, day(2024, 5, 1), day(2024, 5, 1)}},
        {"INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id) VALUES ('R1', 'IP', ?, 'B1'), ('R2', 'OP', "
         "?, 'B2'), ('R3', 'IP', ?, 'B1')",
         {day(2024, 6, 10), day(2024, 6, 11), day(2024, 6, 12)}},
        {"INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, feeamount, rowitem) VALUES "
         "('R1', 'IP', 'Q1', 'K1', 800, ?, 1), ('R2', 'OP', 'Q2', 'K1', 60, NULL, 1), ('R3', 'IP', 'Q3', 'K1', 70, 0, "
         "1)",
         {fine}},
    };
    for (const auto& r : rows) conn.Execute(QString::fromLatin1(r.sql), r.values);
    const Movements lines = statementLines(conn), movements = signedMovements(conn);
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(movements, lines) << shown(movements) << "| the lines " << shown(lines);
    // A book's balance is its lines' sum, its code matched as the book tables match it.
    Decimal b1;
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (it.key().endsWith(QLatin1String("/B1"), Qt::CaseInsensitive))
            for (const Decimal& d : it.value()) b1 = b1 + d;
    EXPECT_EQ(b1, *Decimal::parse(u"12345678901764.3175"));
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM v_chq_accremain WHERE acc_id = ?"),
                                        {QStringLiteral("b1")})),
              b1);
}

// The exact functions of the connection, replaced by ones that count their calls.
int exactCalls = 0;
void countedAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    ++exactCalls;
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += sqlite3_value_double(argv[i]);
    sqlite3_result_double(ctx, sum);
}
void countedNeg(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ++exactCalls;
    sqlite3_result_double(ctx, -sqlite3_value_double(argv[0]));
}

// Money into a book (deposits, transfers in, a document's transfer in) is summed as it is
// stored; a withdrawal is negated once. Each exact function is a call out of the engine for
// every row of a book's sum.
TEST_P(ViewsBankTest, ABooksSumWorksOnlyTheArithmeticItsLinesNeed) {
    if (isPg()) GTEST_SKIP() << "the exact functions are SQLite's";
    for (int i = 0; i < 30; ++i) {
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {QStringLiteral("D%1").arg(i), day(2024, 1, 1 + i % 28), QString::fromLatin1(i < 20 ? "B1" : "B2"),
                      10 + i, QString::fromLatin1(i < 20 ? "+" : "-")});
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_transfer (docno, docdate, acc_id_out, acc_id_in, amount, "
                                    "fee_account, fee_cash, chqno) VALUES (?, ?, 'B3', 'B1', 100, 2, 0, '')"),
                     {QStringLiteral("T%1").arg(i), day(2024, 2, 1 + i % 28)});
    }
    conn.Execute(QStringLiteral("INSERT INTO tb_Sys_TransferMoney (docno_ref, docdate_ref, acc_bookid, amount, "
                                "amount_Cenvention, flagstatus, feeeffact, apprecord, doctype) VALUES ('RE1', ?, "
                                "'B1', 500, 0, '+', 'N', 'AR', 'RE')"),
                 {day(2024, 3, 1)});
    sqlite3* h = sqliteexact::handleOf(conn.database());
    ASSERT_NE(h, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    ASSERT_EQ(sqlite3_create_function(h, "exact_add", -1, flags, nullptr, countedAdd, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_create_function(h, "exact_neg", 1, flags, nullptr, countedNeg, nullptr, nullptr), SQLITE_OK);
    const struct {
        const char* book;
        int calls;
    } cases[] = {{"B1", 0}, {"B2", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book);
        exactCalls = 0;
        conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM v_chq_accremain WHERE acc_id = ?"),
                    {QLatin1String(c.book)});
        EXPECT_EQ(exactCalls, c.calls);
    }
}

INSTANTIATE_DB_TEST(ViewsBankTest);

}  // namespace
