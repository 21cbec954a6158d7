// The journal's kept months and posted days follow every write of the vouchers and their
// lines, whoever writes, and equal the months and days summed from the journal lines.
#include "core/Decimal.h"
#include "db/DbValue.h"
#include "schema/BankBookMonths.h"
#include "schema/CompanySchema.h"
#include "support/KeptMonthsRebuild.h"
#include "support/TestDb.h"

#include <QMap>
#include <QSqlQuery>

using namespace schema;

namespace {

QVariant day(int y, int m, int d) { return QDate(y, m, d); }
// The parse result is dereferenced unchecked, so a literal passed here must be a valid decimal.
// Amounts travel as text to Decimal, with no double between, so 12345678901234.5678 keeps its last
// figure.
QVariant amt(const char* a) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(a))); }

// account, book, posting state (-1 for none), month; a kept day of the posted lines as
// account, "day", 1, day
using Key = std::tuple<QString, QString, int, int>;
using Months = QMap<Key, std::pair<Decimal, Decimal>>;

// Adds to what the key already holds, so rows that share a key are summed rather than replaced. A
// key whose debit and credit are both zero is taken out, which makes a kept row of zeros equal to
// no row at all. The two sides are not netted: 5 debit and 5 credit stay as 5:5.
void add(Months& out, const Key& key, const Decimal& dr, const Decimal& cr) {
    auto& v = out[key];
    v.first = v.first + dr;
    v.second = v.second + cr;
    if (v.first.isZero() && v.second.isZero()) out.remove(key);
}

// Stands in the book's place of a Key for day entries. Book ids are upper-cased before they become
// keys, so this lower-case word cannot meet a real book's key.
const QString kDay = QStringLiteral("day");

// The kept months and the kept days.
Months kept(Connection& conn) {
    // Months and days go into one map, so a single comparison covers both tables.
    Months out;
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT accno, bookid, postgl, monthno, amountdr, amountcr FROM tb_gl_bookmonth"));
    // Codes are upper-cased here and in fromLines, so 'JV' and 'jv' fall on one key and their
    // amounts add up. The state is read as stored: a NULL would come out as 0, not as the -1 that
    // fromLines gives a line with no state.
    while (q.next())
        add(out,
            {q.value(0).toString().toUpper(), q.value(1).toString().toUpper(), q.value(2).toInt(), q.value(3).toInt()},
            decimalFromDb(q.value(4)), decimalFromDb(q.value(5)));
    // The day rows are read without a state and get state 1, matching fromLines, which adds a day
    // for posted lines alone.
    QSqlQuery days = conn.Query(QStringLiteral("SELECT accno, dayno, amountdr, amountcr FROM tb_gl_bookday"));
    while (days.next())
        add(out, {days.value(0).toString().toUpper(), kDay, 1, days.value(1).toInt()}, decimalFromDb(days.value(2)),
            decimalFromDb(days.value(3)));
    return out;
}

// The months and days summed in C++ from the journal as the ledger reports read it, each
// line's own voucher date and posting state.
Months fromLines(Connection& conn) {
    // The expected side is summed in C++ rather than with SQL over the kept tables, so a wrong sum
    // there cannot repeat itself here.
    Months out;
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT accno, bookid, postgl, docdate, amountdr, amountcr FROM v_gl_listtrans WHERE accno IS "
                       "NOT NULL"));
    while (q.next()) {
        // A line with no voucher date passes an invalid QDate on to bookMonthOf and bookDayOf.
        // Undated lines are therefore still counted, under whatever number those give.
        const QDate d = q.value(3).isNull() ? QDate() : toDatetime(q.value(3)).date();
        const QString account = q.value(0).toString().toUpper();
        // No state must stay apart from state 0, so NULL becomes -1 before it enters the key.
        const int state = q.value(2).isNull() ? -1 : q.value(2).toInt();
        const Decimal dr = decimalFromDb(q.value(4)), cr = decimalFromDb(q.value(5));
        // A posted line of 1110 in book JV dated 15 January 2024 adds to 1110/JV/1/202401, and
        // then once more to its day.
        add(out, {account, q.value(1).toString().toUpper(), state, bookMonthOf(d)}, dr, cr);
        // Days are summed over all books of an account, since kDay takes the book's place.
        if (state == 1) add(out, {account, kDay, state, bookDayOf(d)}, dr, cr);
    }
    return out;
}

// Writes each entry as account/book/state/month=debit:credit in key order, so the two sides of a
// failed comparison can be read against each other.
std::string shown(const Months& m) {
    std::string s;
    for (auto it = m.begin(); it != m.end(); ++it)
        s += QStringLiteral("%1/%2/%3/%4=%5:%6 ")
                 .arg(std::get<0>(it.key()), std::get<1>(it.key()))
                 .arg(std::get<2>(it.key()))
                 .arg(std::get<3>(it.key()))
                 .arg(it.value().first.toString(), it.value().second.toString())
                 .toStdString();
    return s;
}

class LedgerBookMonthsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal failure or a skip inside the base SetUp returns from that function alone, so it
        // has to be looked for here before the schema is created on the connection.
        if (HasFatalFailure() || IsSkipped()) return;
        createSchema(conn);
    }
};

// One statement with the values for its placeholders in order; what names the step when a
// comparison fails.
struct Step {
    const char* what;
    QString sql;
    QVariantList values;
};

// Lines written, edited and deleted; a voucher redated, undated, rebooked, posted and unposted
// in bulk and deleted: after each, the kept months are the journal's own.
TEST_P(LedgerBookMonthsTest, KeptMonthsFollowEveryWriteOfTheJournal) {
    // The text ends in " VALUES ", eight characters with its spaces. The steps that insert from a
    // SELECT cut them off with chopped(8), so a change to this ending, here or in lines, must keep
    // that length.
    const QString header = QStringLiteral(
        "INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, postgl) VALUES ");
    const QString lines = QStringLiteral(
        "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, amountcr, rowitem) "
        "VALUES ");
    QVector<Step> steps{
        {"vouchers",
         header + "('GL', 'JV', 'V1', ?, 'a', 0, 1), ('GL', 'JV', 'V2', ?, 'b', 0, 0), "
                  "('GL', 'PV', 'V3', NULL, 'c', 0, NULL)",
         {day(2024, 1, 15), day(2024, 2, 3)}},
        {"their lines",
         lines + "('GL', 'JV', 'V1', '1110', '-', '-', ?, 0, 1), ('GL', 'JV', 'V1', '4100', '-', '-', 0, ?, 2), "
                 "('GL', 'JV', 'V2', '1110', '-', '-', 0, ?, 1), ('GL', 'jv', 'v2', '5100', '-', '-', ?, 0, 2), "
                 "('GL', 'PV', 'V3', '1110', '-', '-', 5, 0, 1), ('GL', 'PV', 'V3', NULL, '-', '-', 5, 0, 2), "
                 "('GL', 'XX', 'NONE', '1110', '-', '-', 9, 0, 1)",
         {amt("12345678901234.5678"), amt("12345678901234.5678"), amt("30.25"), amt("30.25")}},
        {"a line's amounts edited",
         "UPDATE tb_gl_transsub SET amountdr = ?, amountcr = ? WHERE docno = 'V2' AND rowitem = 1",
         {amt("0.0001"), amt("30.2501")}},
        {"a line moved to another account",
         "UPDATE tb_gl_transsub SET accno = '1120' WHERE docno = 'V1' AND rowitem = 1",
         {}},
        {"a description edited", "UPDATE tb_gl_trans SET description = 'z', total = 1 WHERE docno = 'V1'", {}},
        {"a voucher redated", "UPDATE tb_gl_trans SET docdate = ? WHERE docno = 'V2'", {day(2023, 12, 31)}},
        {"a voucher undated", "UPDATE tb_gl_trans SET docdate = NULL WHERE docno = 'V1'", {}},
        {"dated again", "UPDATE tb_gl_trans SET docdate = ? WHERE docno = 'V1'", {day(2024, 3, 1)}},
        {"every voucher posted", "UPDATE tb_gl_trans SET postgl = 1", {}},
        {"every voucher unposted", "UPDATE tb_gl_trans SET postgl = 0 WHERE postgl = 1", {}},
        {"a voucher rebooked", "UPDATE tb_gl_trans SET bookid = 'PV' WHERE docno = 'V2'", {}},
        {"its lines follow", "UPDATE tb_gl_transsub SET bookid = 'PV' WHERE docno = 'V2'", {}},
        {"a voucher renumbered with its lines", "UPDATE tb_gl_transsub SET docno = 'V9' WHERE docno = 'V1'", {}},
        {"its header follows", "UPDATE tb_gl_trans SET docno = 'V9' WHERE docno = 'V1'", {}},
        {"a line deleted", "DELETE FROM tb_gl_transsub WHERE docno = 'V9' AND rowitem = 2", {}},
        {"a header deleted before its lines", "DELETE FROM tb_gl_trans WHERE docno = 'V3'", {}},
        {"a header back for lines already there", header + "('GL', 'PV', 'V3', ?, 'c', 0, 1)", {day(2024, 4, 4)}},
        {"every line of a book deleted", "DELETE FROM tb_gl_transsub WHERE bookid = 'PV'", {}},
        {"many vouchers at once",
         "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 1499) " + header.chopped(8) +
             " SELECT 'GL', 'MV', 'M' || x, ?, 'm', 0, 0 FROM n",
         {day(2024, 5, 1)}},
        {"with their lines",
         "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 2999) " + lines.chopped(8) +
             " SELECT 'GL', 'MV', 'M' || (x / 2), CASE WHEN x % 2 = 0 THEN '1110' ELSE '4100' END, '-', '-', "
             "CASE WHEN x % 2 = 0 THEN 1.5 ELSE 0 END, CASE WHEN x % 2 = 1 THEN 1.5 ELSE 0 END, x % 2 FROM n",
         {}},
        {"posted and redated in bulk",
         "UPDATE tb_gl_trans SET postgl = 1, docdate = ? WHERE bookid = 'MV'",
         {day(2024, 6, 1)}},
    };
    // PostgreSQL changes a voucher and its lines in one statement (as the stores delete them).
    const QString v4 = QStringLiteral("('GL', 'PV', 'V4', ?, 'd', 0, 1)");
    // Kept without parentheses so that it serves both as a SELECT list and, once wrapped, as a
    // VALUES row.
    const QString v4Line = QStringLiteral("'GL', 'PV', 'V4', '1110', '-', '-', 3, 0, 1");
    // SQLite takes no INSERT or DELETE inside a WITH, so there the writes run as separate
    // statements. On PostgreSQL the parts of one statement share a snapshot and do not see each
    // other's rows in the tables; the line is inserted from what RETURNING hands over, one row for
    // the header added.
    const QVector<Step> together =
        isPg() ? QVector<Step>{{"a voucher and its lines added in one statement",
                                QStringLiteral("WITH h AS (") + header + v4 + QStringLiteral(" RETURNING docno) ") +
                                    lines.chopped(8) + QStringLiteral(" SELECT ") + v4Line + QStringLiteral(" FROM h"),
                                {day(2024, 4, 9)}},
                               {"a voucher and its lines deleted in one statement",
                                "WITH l AS (DELETE FROM tb_gl_transsub WHERE docno = 'V3') DELETE FROM tb_gl_trans "
                                "WHERE docno = 'V3'",
                                {}}}
               : QVector<Step>{{"a voucher", header + v4, {day(2024, 4, 9)}},
                               {"its line", lines + QLatin1Char('(') + v4Line + QLatin1Char(')'), {}},
                               {"a voucher deleted", "DELETE FROM tb_gl_trans WHERE docno = 'V3'", {}}};
    // Each step goes in just before the last one, so they keep their own order and the bulk
    // posting still runs at the end, over a journal that holds them.
    for (const Step& t : together) steps.insert(steps.size() - 1, t);
    for (const Step& s : steps) {
        conn.Execute(s.sql, s.values);
        const Months want = fromLines(conn);
        // An EXPECT rather than an ASSERT: the later steps still run and show whether they go
        // wrong as well.
        EXPECT_EQ(kept(conn), want) << s.what << ": " << shown(kept(conn)) << "| want " << shown(want);
    }
    // Two empty maps would be equal too, so the journal must still hold something after the last
    // step.
    EXPECT_FALSE(fromLines(conn).isEmpty());
}

// A save rolled back leaves the months as they were; the rebuild and the upgrade's install
// give the same months as the writes kept, also where the table was missing.
TEST_P(LedgerBookMonthsTest, RollbackRebuildAndInstallAgree) {
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES "
                                "('GL', 'JV', 'V1', ?, 1)"),
                 {day(2023, 12, 31)});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, "
                       "rowitem) VALUES ('GL', 'JV', 'V1', '1110', ?, 0, 1), ('GL', 'JV', 'V1', '4100', 0, ?, 2)"),
        {amt("12345678901234.5678"), amt("12345678901234.5678")});
    // Taken outside any transaction of the test, as the state that the rollback has to bring back.
    const Months before = kept(conn);
    ASSERT_EQ(before, fromLines(conn));
    // These are ASSERTs because the comparisons below would prove nothing from a wrong or empty
    // start.
    ASSERT_FALSE(before.isEmpty());
    {
        // tx leaves its scope without a commit, which undoes both writes. Together they would have
        // moved the voucher to another month and state and dropped the 4100 line.
        Transaction tx(conn);
        conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET docdate = ?, postgl = 0"), {day(2024, 2, 1)});
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE rowitem = 2"));
    }
    EXPECT_EQ(kept(conn), before);
    // The reader is handed over as a function, so the helper compares the same map of months and
    // days as the rest of the test.
    expectRebuildAndInstallKeepTheMonths(conn, QStringLiteral("tb_gl_bookmonth"), kept);
    // One more write after the rebuild and the install shows that the kept months still follow the
    // journal, and not just that they were summed correctly once.
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 0"));
    EXPECT_EQ(kept(conn), fromLines(conn));
}

// The upgrade's install changes only what the lines change: a month row the lines no longer
// hold stays at zero, a wrong one is summed again.
TEST_P(LedgerBookMonthsTest, TheInstallKeepsTheRowsItNeedNotChange) {
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES "
                                "('GL', 'JV', 'V1', ?, 0)"),
                 {day(2024, 1, 15)});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, "
                       "rowitem) VALUES ('GL', 'JV', 'V1', '1110', ?, 0, 1), ('GL', 'JV', 'V1', '4100', 0, ?, 2)"),
        {amt("100.5"), amt("100.5")});
    // Holds 100.5 debit on 1110 and 100.5 credit on 4100, the amounts the install has to arrive at
    // again.
    const Months right = kept(conn);
    // A row of zeros for an account with no lines. kept() leaves it out, so it does not disturb
    // the comparison with right; rows() is what sees it.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_bookmonth (accno, bookid, postgl, monthno, amountdr, amountcr) "
                       "VALUES ('9999', 'JV', 0, 202312, 0, 0)"));
    // Spoils the kept sum directly, with no write to the lines: 1110 now says 7 where its line
    // says 100.5.
    conn.Execute(QStringLiteral("UPDATE tb_gl_bookmonth SET amountdr = 7 WHERE accno = '1110'"));
    // Lists the keys of the table as they stand, zero rows included, in a fixed order so that two
    // readings can be compared.
    const auto rows = [&] {
        QStringList out;
        for (QSqlQuery q = conn.Query(QStringLiteral("SELECT accno, monthno FROM tb_gl_bookmonth ORDER BY 1, 2"));
             q.next();)
            out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        return out;
    };
    // Read after the spoiling, so the 9999 row belongs to what must survive.
    const QStringList before = rows();
    {
        Transaction tx(conn);
        installBookMonths(conn);
        tx.commit();
    }
    // The same keys mean that the zero row was not removed and no row was added; the next check
    // covers the amounts.
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(kept(conn), right) << shown(kept(conn));
}

// A kept month near the most a kept sum holds (38 figures) takes each write of a line of the
// most a line holds exactly: added, edited, moved to another month's row by a posting, and
// taken out again; each against the month added in C++.
TEST_P(LedgerBookMonthsTest, AMonthNearTheMostItKeepsTakesEachLineExactly) {
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES "
                                "('GL', 'JV', 'V1', ?, 1), ('GL', 'JV', 'V2', ?, 0)"),
                 {day(2024, 1, 15), day(2024, 1, 20)});
    // The line of 1 is there to create the month's row, which the UPDATE below then overwrites.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, "
                       "rowitem) VALUES ('GL', 'JV', 'V1', '1110', 1, 0, 1)"));
    // 14 figures before the point and 4 after; the month's most has 34 and 4, the 38 of a kept
    // sum.
    const DecimalSum line = *DecimalSum::parse(u"99999999999999.9999");
    const DecimalSum most = *DecimalSum::parse(u"9999999999999999999999999999999999.9999");
    // Leaves room for exactly two of the largest lines, so the fourth step lands on the limit
    // itself.
    const DecimalSum start = most - line - line;
    // From here the kept row no longer equals its lines, so the steps compare with sums worked out
    // in C++ and not with fromLines.
    conn.Execute(QStringLiteral("UPDATE tb_gl_bookmonth SET amountdr = ? WHERE accno = '1110'"),
                 {QVariant::fromValue(start)});
    // Reads 1110 in JV for January 2024 in the given state, as a DecimalSum so that all the
    // figures of the sum are compared.
    const auto month = [&](int posted) {
        return decimalSumFromDb(conn.Scalar(QStringLiteral("SELECT amountdr FROM tb_gl_bookmonth WHERE accno = "
                                                           "'1110' AND bookid = 'JV' AND postgl = ? AND monthno = "
                                                           "202401"),
                                            {posted}));
    };
    const DecimalSum small = *DecimalSum::parse(u"0.0001");
    const QVariant most14 = amt("99999999999999.9999");
    // posted and unposted are what the month holds in state 1 and state 0 after the step. V1's
    // added line makes start + line; its edit to 0.0001 takes the whole line out and puts the
    // small one in, giving start + small. Posting V2 empties state 0 and brings state 1 to start +
    // line + line, which is most. The last step removes both added lines and must give start
    // again, with no figure lost on the way.
    const struct {
        const char* what;
        QString sql;
        QVariantList values;
        DecimalSum posted, unposted;
    } steps[] = {
        {"a line of the most a line holds",
         QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, rowitem) "
                        "VALUES ('GL', 'JV', 'V1', '1110', ?, 0, 2), ('GL', 'JV', 'V2', '1110', ?, 0, 1)"),
         {most14, most14},
         start + line,
         line},
        {"edited to the least",
         QStringLiteral("UPDATE tb_gl_transsub SET amountdr = ? WHERE docno = 'V1' AND rowitem = 2"),
         {amt("0.0001")},
         start + small,
         line},
        {"edited back",
         QStringLiteral("UPDATE tb_gl_transsub SET amountdr = ? WHERE docno = 'V1' AND rowitem = 2"),
         {most14},
         start + line,
         line},
        {"another voucher posted into the month, to the most the month keeps",
         QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'V2'"),
         {},
         most,
         DecimalSum()},
        {"taken out again",
         QStringLiteral("DELETE FROM tb_gl_transsub WHERE rowitem = 2 OR docno = 'V2'"),
         {},
         start,
         DecimalSum()},
    };
    for (const auto& s : steps) {
        // Names the step in the failure of either check below.
        SCOPED_TRACE(s.what);
        conn.Execute(s.sql, s.values);
        EXPECT_EQ(month(1), s.posted);
        EXPECT_EQ(month(0), s.unposted);
    }
}

// Two workstations each saving vouchers of two accounts in opposite orders both commit: no
// month row is locked before a commit, so neither waits on the other.
TEST_P(LedgerBookMonthsTest, TwoWorkstationsWritingAccountsInOppositeOrdersBothCommit) {
    if (!isPg()) GTEST_SKIP() << "one writer at a time on SQLite";
    const QString header = QStringLiteral(
        "INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES ('GL', 'JV', ?, ?, 1)");
    const QString line = QStringLiteral(
        "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, rowitem) VALUES ('GL', 'JV', "
        "?, ?, 10, 0, 1)");
    // V0 gives both accounts a month row before the two transactions start, so both of them move
    // rows that already exist and could contend for them.
    conn.Execute(header, {QStringLiteral("V0"), day(2024, 1, 1)});
    conn.Execute(line, {QStringLiteral("V0"), QStringLiteral("1110")});
    // The first line moves to 4100 as row 2, which leaves row 1 free for the second insert. V0
    // ends with 10 debit on each account.
    conn.Execute(QStringLiteral("UPDATE tb_gl_transsub SET accno = '4100', rowitem = 2 WHERE docno = 'V0'"));
    conn.Execute(line, {QStringLiteral("V0"), QStringLiteral("1110")});
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    // Both transactions run on this one thread, so a wait for the other's lock could never end by
    // itself. The timeout turns it into an error that the test reports.
    conn.setLockTimeout(3000);
    other.setLockTimeout(3000);
    // Held by pointer so that both stay open side by side. They are declared after other, so they
    // are destroyed before the connection they use.
    auto a = std::make_unique<Transaction>(conn);
    auto b = std::make_unique<Transaction>(other);
    conn.Execute(header, {QStringLiteral("A1"), day(2024, 1, 5)});
    other.Execute(header, {QStringLiteral("B1"), day(2024, 1, 5)});
    // A1 touches 1110 and then 4100, B1 touches 4100 and then 1110: the crossed order that would
    // deadlock if each write locked its month row at once.
    conn.Execute(line, {QStringLiteral("A1"), QStringLiteral("1110")});
    other.Execute(line, {QStringLiteral("B1"), QStringLiteral("4100")});
    conn.Execute(QStringLiteral("UPDATE tb_gl_transsub SET accno = '4100' WHERE docno = 'A1'"));
    other.Execute(QStringLiteral("UPDATE tb_gl_transsub SET accno = '1110' WHERE docno = 'B1'"));
    // The first commit runs while the second transaction is still open, so it must not need
    // anything that one holds.
    EXPECT_NO_THROW(a->commit());
    EXPECT_NO_THROW(b->commit());
    EXPECT_EQ(kept(conn), fromLines(conn));
    // 10 from V0 and 10 from B1, which ended on 1110; A1's 10 went to 4100.
    EXPECT_EQ(kept(conn).value({QStringLiteral("1110"), QStringLiteral("JV"), 1, 202401}).first.toString(),
              QStringLiteral("20.0000"));
}

// A run holding the triggers back moves its vouchers' months itself: another workstation's
// voucher saved meanwhile still moves the months, and a run after the same transaction's own
// voucher save counts that voucher once.
TEST_P(LedgerBookMonthsTest, ARunHoldingTheTriggersBackLeavesOtherWritesCounted) {
    const QString header = QStringLiteral(
        "INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES ('GL', 'JV', ?, ?, 0)");
    const QString lines = QStringLiteral(
        "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, rowitem) VALUES ('GL', 'JV', "
        "?, '1110', ?, 0, 1), ('GL', 'JV', ?, '4100', 0, ?, 2)");
    // Saves an unposted voucher with the same amount on both sides, on whichever connection is
    // given, as ordinary writes outside a run.
    const auto save = [&](Connection& c, const char* docno, const char* amount) {
        const QString no = QString::fromLatin1(docno);
        c.Execute(header, {no, day(2024, 1, 5)});
        c.Execute(lines, {no, amt(amount), no, amt(amount)});
    };
    // Posts the given vouchers in a run and, on PostgreSQL, saves the voucher others from a second
    // connection in the middle of it. The callers open the transaction on conn and commit it
    // afterwards, so the second one commits first.
    const auto post = [&](const QStringList& docnos, const char* others) {
        // The numbers are put into the text unescaped, which holds for the plain literals used
        // here. The same condition picks the run's vouchers and the rows it updates, and the two
        // must agree.
        const QString in = QStringLiteral("docno IN ('%1')").arg(docnos.join(QStringLiteral("', '")));
        writeJournalInBulk(conn, QStringLiteral("SELECT bookid, docno FROM tb_gl_trans WHERE ") + in, {}, [&] {
            conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE ") + in);
            // SQLite has one writer at a time, so a second connection could not save while this
            // transaction is open.
            if (!isPg()) return;
            Connection other;
            ASSERT_TRUE(other.Open(connectionText()));
            other.setLockTimeout(3000);
            // Committed inside the callback, while the run has not finished. The voucher uses the
            // accounts and month of the run's own, so leaving it out or counting it twice would
            // show in the sums.
            Transaction b(other);
            save(other, others, "7.5");
            b.commit();
        });
    };
    save(conn, "V1", "12345678901234.5678");
    {
        Transaction tx(conn);
        post({QStringLiteral("V1")}, "B1");
        tx.commit();
    }
    EXPECT_EQ(kept(conn), fromLines(conn)) << shown(kept(conn));
    {
        Transaction tx(conn);
        // V2 is saved by ordinary writes and posted by the run before either is committed, so its
        // move into state 0 and its move on to state 1 meet in one commit.
        save(conn, "V2", "30.25");
        post({QStringLiteral("V2")}, "B2");
        tx.commit();
    }
    EXPECT_EQ(kept(conn), fromLines(conn)) << shown(kept(conn));
    // V1's 12345678901234.5678 and V2's 30.25. B1 and B2 stay in state 0 and do not belong to this
    // key.
    EXPECT_EQ(kept(conn).value({QStringLiteral("1110"), QStringLiteral("JV"), 1, 202401}).first.toString(),
              QStringLiteral("12345678901264.8178"));
}

// A run over more vouchers than are looked up one by one keeps its months exact too, and
// leaves the connection's planner as it found it. On a server what it sets aside for its
// commit is already summed a row per month moved (spellings of one code together), so that
// the commit of a run over a million lines adds a few thousand rows, not a row a line.
TEST_P(LedgerBookMonthsTest, ARunOverManyVouchersKeepsItsMonths) {
    // Both forms give the numbers 1 to 2100 in a column g, so the inserts below can use either one
    // as a subquery.
    const QString numbers = isPg() ? QStringLiteral("SELECT g FROM generate_series(1, 2100) g")
                                   : QStringLiteral(
                                         "WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n "
                                         "WHERE g < 2100) SELECT g FROM n");
    const QString no = QStringLiteral("'M' || g");
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) SELECT 'GL', "
                                "'JV', %1, ?, 0 FROM (%2) x")
                     .arg(no, numbers),
                 {day(2024, 3, 9)});
    // Two lines a voucher: 1.25 debit on 1110 and 1.25 credit on one code spelled 'Ab10' or 'aB10'
    // by turns. The two spellings have to end in one month.
    for (const char* line : {"'1110', ?, 0, 1", "CASE WHEN g % 2 = 0 THEN 'Ab10' ELSE 'aB10' END, 0, ?, 2"})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, "
                                    "rowitem) SELECT 'GL', 'JV', %1, %2 FROM (%3) x")
                         .arg(no, QLatin1String(line), numbers),
                     {amt("1.25")});
    // Read before the run, for comparison after it. SQLite has no such setting, and the text stays
    // empty there.
    const QString loops =
        isPg() ? conn.Scalar(QStringLiteral("SELECT current_setting('enable_nestloop')")).toString() : QString();
    {
        Transaction tx(conn);
        writeJournalInBulk(conn, QStringLiteral("SELECT bookid, docno FROM tb_gl_trans WHERE docno LIKE 'M%'"), {},
                           [&] { conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1")); });
        if (isPg()) {
            // Checked before the commit, since a setting changed for the transaction would return
            // by itself at its end and hide that the run had left it changed.
            EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT current_setting('enable_nestloop')")).toString(), loops);
            // Out of state 0 and into state 1, each of two codes.
            EXPECT_EQ(toInteger(conn.Scalar(
                          QStringLiteral("SELECT COUNT(*) FROM tb_gl_bookmonth_bulk WHERE xact = txid_current()"))),
                      4);
        }
        // A second run in the same transaction (a run of parts) is folded with the first, once.
        writeJournalInBulk(
            conn, QStringLiteral("SELECT bookid, docno FROM tb_gl_trans WHERE docno LIKE 'M1%'"), {},
            [&] { conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 2 WHERE docno LIKE 'M1%'")); });
        // Two runs have gone by, yet one row is expected for this transaction, so the fold at the
        // commit happens once.
        if (isPg()) {
            EXPECT_EQ(toInteger(conn.Scalar(
                          QStringLiteral("SELECT COUNT(*) FROM tb_gl_bookmonth_moves WHERE xact = txid_current()"))),
                      1);
        }
        tx.commit();
    }
    EXPECT_EQ(kept(conn), fromLines(conn)) << shown(kept(conn));
    // M1% matches M1, M10 to M19, M100 to M199 and M1000 to M1999, 1111 vouchers in all. The other
    // 989 stay in state 1, so both states must hold a month.
    EXPECT_TRUE(kept(conn).contains({QStringLiteral("1110"), QStringLiteral("JV"), 1, 202403}));
    EXPECT_TRUE(kept(conn).contains({QStringLiteral("1110"), QStringLiteral("JV"), 2, 202403}));
    // 989 vouchers of 1.25 make 1236.25, with both spellings under AB10.
    EXPECT_EQ(kept(conn).value({QStringLiteral("AB10"), QStringLiteral("JV"), 1, 202403}).second.toString(),
              QStringLiteral("1236.2500"));
}

// After a load of many lines, a commit's fold reads its own set-aside rows, not the pages the
// load's rows, taken out at its commit, still hold: a cancel then costs the same however much
// was written before. An older release's company gets the same from the upgrade.
TEST_P(LedgerBookMonthsTest, ACommitReadsOnlyItsOwnSetAsideRowsAfterABulkLoad) {
    // The tables whose reads are counted below: one for each pair of a kept table and a journal
    // table.
    const QStringList setAside{
        QStringLiteral("tb_gl_bookmonth_tb_gl_trans"), QStringLiteral("tb_gl_bookmonth_tb_gl_transsub"),
        QStringLiteral("tb_gl_bookday_tb_gl_trans"), QStringLiteral("tb_gl_bookday_tb_gl_transsub")};
    if (isPg()) {
        // Without the xact column and with another text in the tables' comments, the company looks
        // like one from an older release.
        for (const QString& t : setAside)
            conn.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN IF EXISTS xact").arg(t));
        conn.Execute(QStringLiteral("COMMENT ON TABLE tb_gl_bookmonth IS 'sv:older'"));
        conn.Execute(QStringLiteral("COMMENT ON TABLE tb_gl_bookday IS 'sv:older'"));
        // Makes sure the changes above are noticed; otherwise the install might have nothing to do
        // and the test would not cover the upgrade.
        ASSERT_FALSE(bookMonthsCurrent(conn));
        Transaction tx(conn);
        installBookMonths(conn);
        tx.commit();
    }
    // Checked on both databases, on PostgreSQL after the upgrade and on SQLite after the plain
    // creation.
    ASSERT_TRUE(bookMonthsCurrent(conn));
    const QString numbers = isPg() ? QStringLiteral("SELECT g FROM generate_series(1, 20000) g")
                                   : QStringLiteral(
                                         "WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n "
                                         "WHERE g < 20000) SELECT g FROM n");
    {
        // The load and the small voucher V1 are committed together, before the transaction that is
        // measured. L1 has 20000 lines in February; V1 stands unposted in March.
        Transaction tx(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES "
                                    "('GL', 'JV', 'L1', ?, 1), ('GL', 'JV', 'V1', ?, 0)"),
                     {day(2024, 2, 1), day(2024, 3, 9)});
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, "
                                    "rowitem) SELECT 'GL', 'JV', 'L1', '1110', ?, 0, g FROM (%1) x")
                         .arg(numbers),
                     {amt("0.5")});
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, rowitem) "
                           "VALUES ('GL', 'JV', 'V1', '1110', ?, 0, 1), ('GL', 'JV', 'V1', '4100', 0, ?, 2)"),
            {amt("7.25"), amt("7.25")});
        tx.commit();
    }
    {
        Transaction tx(conn);
        // The small write whose cost is measured: one voucher of two lines changes its state.
        conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'V1'"));
        if (isPg()) {
            // Builds one sum of four calls, each with its table name bound, so a single number
            // covers the four tables.
            QStringList each;
            QVariantList tables;
            for (const QString& t : setAside) {
                each << QStringLiteral("pg_stat_get_xact_blocks_fetched(CAST(? AS regclass))");
                tables << t;
            }
            const QString fetched = QStringLiteral("SELECT ") + each.join(QStringLiteral(" + "));
            // The counters belong to the current transaction and already include what the UPDATE
            // fetched, so that part is subtracted.
            const qint64 before = toInteger(conn.Scalar(fetched, tables));
            // Runs the deferred triggers now instead of at the commit, while the counters of this
            // transaction can still be read.
            conn.Execute(QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE"));
            // The bound leaves room for a few pages and does not grow with the load, so a fold
            // that walked through the pages of 20000 lines would pass it.
            EXPECT_LT(toInteger(conn.Scalar(fetched, tables)) - before, 20);
        }
        tx.commit();
    }
    // Covers the load as well: 20000 lines of 0.5 make 10000 on 1110 in February.
    EXPECT_EQ(kept(conn), fromLines(conn)) << shown(kept(conn));
    EXPECT_EQ(kept(conn).value({QStringLiteral("4100"), QStringLiteral("JV"), 1, 202403}).second.toString(),
              QStringLiteral("7.2500"));
}

// Tests written with TEST_P run once they are instantiated with parameters, which this supplies
// for the fixture.
INSTANTIATE_DB_TEST(LedgerBookMonthsTest);

}  // namespace
