// The bank books' kept months follow every write of the statement lines' tables, whoever
// writes, and equal the months summed from the lines themselves.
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

// Tests write the statement lines' tables with plain SQL, then compare two maps of book and month
// to amount: one read from the kept table, the other added up in C++ from the statement view. Both
// maps use the same key form and drop zero totals, so they can be compared with plain equality.
// The probe fixture adds a second kind of check: it plants a trigger that raises an error, so a
// write towards the months shows as an exception even where the amounts would come out equal.
QVariant day(int y, int m, int d) { return QDate(y, m, d); }
// The amount travels as a Decimal in the variant, not as a double: 12345678901234.5678 has 18
// digits, more than a double can be relied on to keep. The parse result is dereferenced unchecked,
// so the text must be a well-formed number.
QVariant amt(const char* a) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(a))); }

using Months = QMap<QPair<QString, int>, Decimal>;

// The select must give book, month number and amount in that order, since columns are read by
// position.
Months monthsOf(Connection& conn, const QString& select) {
    Months out;
    QSqlQuery q = conn.Query(select);
    while (q.next()) {
        const Decimal v = decimalFromDb(q.value(2));
        // Books are folded to upper case so that lines written for 'b1' and 'B1' add to one key,
        // as the first step of the long test needs.
        const QPair<QString, int> key{q.value(0).toString().toUpper(), q.value(1).toInt()};
        out[key] = out.value(key) + v;
        // A total that comes to zero is dropped, so a kept row of amount 0 equals having no row at
        // all. Dropping it half way does no harm: after 100, -100 and 5 the key is removed at the
        // second row and comes back as 5 at the third.
        if (out[key].isZero()) out.remove(key);
    }
    return out;
}

Months kept(Connection& conn) {
    return monthsOf(conn, QStringLiteral("SELECT acc_id, monthno, amount FROM tb_chq_bookmonth"));
}

// The months summed in C++ from the statement lines, each line's own date.
Months fromLines(Connection& conn) {
    // This sum is the yardstick of the tests, so it reads the view and not the kept table; reading
    // kept rows here would compare the table with itself.
    Months out;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT acc_id, docdate, amountin, amountout FROM v_chq_bankstatement"));
    while (q.next()) {
        // A line without a book belongs to no month and is passed over; the kept table must have
        // no counterpart for it.
        if (q.value(0).isNull()) continue;
        // A line without a date is still counted: an invalid QDate goes to bookMonthOf, and the
        // kept months must file the line under that same number. D3 in the long test is such a
        // line.
        const QDate d = q.value(1).isNull() ? QDate() : toDatetime(q.value(1)).date();
        const QPair<QString, int> key{q.value(0).toString().toUpper(), bookMonthOf(d)};
        // Money in adds and money out subtracts, so one signed amount stands for each book and
        // month.
        out[key] = out.value(key) + decimalFromDb(q.value(2)) - decimalFromDb(q.value(3));
        if (out[key].isZero()) out.remove(key);
    }
    return out;
}

// Used in failure messages only; an entry reads like B1/202401=21.0000, in the map's key order.
std::string shown(const Months& m) {
    std::string s;
    for (auto it = m.begin(); it != m.end(); ++it)
        s += it.key().first.toStdString() + "/" + std::to_string(it.key().second) + "=" +
             it.value().toString().toStdString() + " ";
    return s;
}

class BankBookMonthsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone, so it has
        // to be asked here before the connection is used. The derived fixture repeats the check
        // for the same reason.
        if (HasFatalFailure() || IsSkipped()) return;
        createSchema(conn);
        // The three books that the tests' lines name; the bulk test picks among them with 1 + i %
        // 3.
        for (const char* b : {"B1", "B2", "B3"})
            conn.Execute(
                QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name) VALUES (?, 'SAV', ?)"),
                {QLatin1String(b), QLatin1String(b)});
    }
};

// The values are bound to the question marks of the SQL in order; the label names the step in a
// failure message.
struct Step {
    const char* what;
    QString sql;
    QVariantList values;
};

// Inserts, edits of amount, date, book and direction, deletes, a cheque returned and cleared
// again, a clearing's line and document removed, a bulk delete: after each, the kept months
// are the lines' own.
TEST_P(BankBookMonthsTest, KeptMonthsFollowEveryWriteOfTheLines) {
    // The steps build on each other and their order matters: each edits or deletes rows left by
    // the earlier ones. D2, for example, starts as 30 out of 'b1' in February 2024, moves to March
    // by its date alone, and goes with the last step. A clearing's document comes before its
    // lines, and the cheques before both. A new step has to fit the rows present at its place.
    const QVector<Step> steps{
        {"cash in and out",
         "INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) VALUES ('D1', ?, 'B1', ?, '+'), "
         "('D2', ?, 'b1', ?, '-'), ('D3', NULL, 'B2', ?, '+')",
         {day(2024, 1, 15), amt("100.1234"), day(2024, 2, 3), amt("30"), amt("5")}},
        {"amount edited", "UPDATE tb_chq_depositdraw SET amount = ? WHERE docno = 'D1'", {amt("12345678901234.5678")}},
        {"moved to another month", "UPDATE tb_chq_depositdraw SET docdate = ? WHERE docno = 'D2'", {day(2024, 3, 31)}},
        {"moved to another book and direction",
         "UPDATE tb_chq_depositdraw SET acc_id = 'B3', flagstatus = '-' WHERE docno = 'D3'",
         {}},
        {"transfer with its fee",
         "INSERT INTO tb_chq_transfer (docno, docdate, acc_id_out, acc_id_in, amount, fee_account, fee_cash, chqno) "
         "VALUES ('T1', ?, 'B1', 'B2', ?, ?, 1, '')",
         {day(2024, 2, 29), amt("250.5"), amt("2.25")}},
        {"transfer edited", "UPDATE tb_chq_transfer SET acc_id_in = 'B3', amount = ? WHERE docno = 'T1'", {amt("99")}},
        {"income less its tax",
         "INSERT INTO tb_chq_incomeexpense (docno, docdate, acc_id, amount, amountpsd, flagstatus, description) "
         "VALUES ('I1', ?, 'B2', ?, ?, '+', 'x'), ('E1', ?, 'B2', ?, 0, '-', 'y')",
         {day(2024, 4, 1), amt("1000"), amt("30"), day(2024, 4, 2), amt("7.77")}},
        {"a receipt's bank transfer",
         "INSERT INTO tb_Sys_TransferMoney (docno_ref, docdate_ref, acc_bookid, amount, amount_Cenvention, flagstatus, "
         "feeeffact, apprecord, doctype) VALUES ('RE1', ?, 'B1', ?, ?, '+', 'Y', 'AR', 'RE'), ('PS1', ?, 'B2', ?, 0, "
         "'-', 'N', 'AP', 'PS')",
         {day(2024, 5, 5), amt("500"), amt("10"), day(2024, 5, 6), amt("40")}},
        {"its fee no longer charged", "UPDATE tb_Sys_TransferMoney SET feeeffact = 'N' WHERE docno_ref = 'RE1'", {}},
        {"cheques received and issued",
         "INSERT INTO tb_chq_chequetrans (apprecord, docno, docdate, bankid, chqno, amount, inout, status, doctype, "
         "paydesc) VALUES ('AR', 'C1', ?, 'K1', 'Q1', ?, 'I', 'N', 'RE', 'p'), ('AP', 'C2', ?, 'K1', 'Q2', ?, 'O', "
         "'N', 'PS', 'q')",
         {day(2024, 5, 1), amt("800"), day(2024, 5, 1), amt("60")}},
        {"cleared",
         "INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id) VALUES ('R1', 'IP', ?, 'B1'), ('R2', 'OP', "
         "?, 'B2')",
         {day(2024, 6, 10), day(2024, 6, 11)}},
        {"their lines",
         "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, feeamount, rowitem) VALUES "
         "('R1', 'IP', 'Q1', 'K1', 800, ?, 1), ('R2', 'OP', 'Q2', 'K1', 60, 0, 1)",
         {amt("0.5")}},
        {"a cheque's amount corrected", "UPDATE tb_chq_chequetrans SET amount = ? WHERE chqno = 'Q1'", {amt("810")}},
        {"returned", "UPDATE tb_chq_chequetrans SET status = 'R' WHERE chqno = 'Q1'", {}},
        {"taken again", "UPDATE tb_chq_chequetrans SET status = 'N' WHERE chqno = 'Q1'", {}},
        {"clearing redated", "UPDATE tb_chq_chequeresult SET docdate = ? WHERE docno = 'R1'", {day(2024, 7, 1)}},
        {"a clearing's line removed", "DELETE FROM tb_chq_chequeresult_sub WHERE docno = 'R2'", {}},
        {"a clearing removed", "DELETE FROM tb_chq_chequeresult WHERE docno = 'R1'", {}},
        {"a cheque removed under its clearing", "DELETE FROM tb_chq_chequetrans WHERE chqno = 'Q2'", {}},
        {"a document deleted", "DELETE FROM tb_chq_transfer WHERE docno = 'T1'", {}},
        {"every cash document deleted", "DELETE FROM tb_chq_depositdraw", {}},
    };
    // The comparison runs after each step, not once at the end, so a wrong month is reported with
    // the write that caused it and cannot be hidden by a later delete.
    for (const Step& s : steps) {
        conn.Execute(s.sql, s.values);
        const Months want = fromLines(conn);
        EXPECT_EQ(kept(conn), want) << s.what << ": " << shown(kept(conn)) << "| want " << shown(want);
    }
    // Two empty maps would also be equal. The income, the expense and the two bank transfers are
    // never deleted, so lines must remain here.
    EXPECT_FALSE(fromLines(conn).isEmpty());
}

// A save rolled back leaves the months as they were; the rebuild and the upgrade's install
// give the same months as the writes kept, also where the table was missing.
TEST_P(BankBookMonthsTest, RollbackRebuildAndInstallAgree) {
    // The last day of a year, with an amount of 18 digits: a slip in the month or a rounding on
    // the way would show.
    conn.Execute(QStringLiteral("INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) VALUES "
                                "('D1', ?, 'B1', ?, '+')"),
                 {day(2023, 12, 31), amt("12345678901234.5678")});
    const Months before = kept(conn);
    ASSERT_EQ(before, fromLines(conn));
    {
        // No commit follows, so the end of the block rolls the insert back. D2 falls in the same
        // book and month as D1, so a change that survived would lower that one amount by 7.
        Transaction tx(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) "
                                    "VALUES ('D2', ?, 'B1', 7, '-')"),
                     {day(2023, 12, 1)});
    }
    EXPECT_EQ(kept(conn), before);
    expectRebuildAndInstallKeepTheMonths(conn, QStringLiteral("tb_chq_bookmonth"), kept);
    // One more write after the install shows that the months are still being followed, not merely
    // correct at that moment. It opens a new month, January 2024.
    conn.Execute(QStringLiteral("INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) VALUES "
                                "('D3', ?, 'B1', 1, '+')"),
                 {day(2024, 1, 2)});
    EXPECT_EQ(kept(conn), fromLines(conn));
}

// One transaction of many single-row writes, updates among them, a part rolled back to its
// savepoint, and the months made current half way (on PostgreSQL the set-aside changes added
// early, as a check made immediate does): at commit every write is in the months once.
TEST_P(BankBookMonthsTest, ManyWritesOfOneTransactionAreAllKept) {
    const QString insert = QStringLiteral(
        "INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) VALUES (?, ?, ?, ?, '+')");
    // Writes documents from up to but not including to, spread over twelve months and three books.
    // Each fourth one is updated at once, often into another month: D8 goes in on 2024-09-01 for
    // B3 with 1.0001, then becomes 2.5 on 2024-04-02, so September must lose what April gains.
    const auto write = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const QString docno = QStringLiteral("D%1").arg(i);
            conn.Execute(insert,
                         {docno, day(2024, 1 + i % 12, 1), QStringLiteral("B%1").arg(1 + i % 3), amt("1.0001")});
            if (i % 4 == 0)
                conn.Execute(QStringLiteral("UPDATE tb_chq_depositdraw SET amount = ?, docdate = ? WHERE docno = ?"),
                             {amt("2.5"), day(2024, 1 + i % 5, 2), docno});
        }
    };
    {
        Transaction tx(conn);
        write(0, 300);
        {
            // A transaction opened inside another; leaving the block without a commit undoes
            // documents 300 to 319 and keeps the first 300.
            Transaction part(conn);
            write(300, 320);
        }
        // Making constraints immediate runs the deferred work pending so far, in the middle of the
        // transaction. Setting them back to deferred makes the writes after it wait for the commit
        // again, so both ways are met in one transaction.
        if (isPg()) conn.Execute(QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE"));
        if (isPg()) conn.Execute(QStringLiteral("SET CONSTRAINTS ALL DEFERRED"));
        write(320, 400);
        // One document from before the half-way point and one from after it, so a delete is met
        // against changes already added and against changes still set aside.
        conn.Execute(QStringLiteral("DELETE FROM tb_chq_depositdraw WHERE docno IN ('D1', 'D350')"));
        tx.commit();
    }
    // 300 and 80 documents written, 20 more rolled back, two deleted: 378.
    EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_chq_depositdraw"))), 378);
    EXPECT_EQ(kept(conn), fromLines(conn));
    // Statements of many rows each.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) SELECT "
                       "'C' || docno, docdate, acc_id, amount, '-' FROM tb_chq_depositdraw WHERE docno LIKE "
                       "'D1%'"));
    conn.Execute(QStringLiteral("DELETE FROM tb_chq_depositdraw WHERE docno LIKE 'D2%'"));
    // The copies come from D10 to D19 and D100 to D199, 110 rows, as D1 is gone. The delete takes
    // D2, D20 to D29 and D200 to D299, 111 rows; the copies begin with C and stay. Each copy is
    // the opposite of its source, so those pairs cancel in the months.
    EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_chq_depositdraw"))), 378 + 110 - 111);
    EXPECT_EQ(kept(conn), fromLines(conn));
}

// Two workstations each writing two books in opposite orders both commit: no month row is
// locked before a commit, so neither waits on the other.
TEST_P(BankBookMonthsTest, TwoWorkstationsWritingBooksInOppositeOrdersBothCommit) {
    if (!isPg()) GTEST_SKIP() << "one writer at a time on SQLite";
    // Both books get a January row first, so the two transactions below meet on month rows that
    // already exist.
    conn.Execute(QStringLiteral("INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) VALUES "
                                "('D0', ?, 'B1', 1, '+'), ('D00', ?, 'B2', 1, '+')"),
                 {day(2024, 1, 1), day(2024, 1, 1)});
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    // Both connections are driven from this one thread, so a statement waiting on the other
    // transaction could not be released by it. The timeout turns such a wait into an error instead
    // of a hang.
    conn.setLockTimeout(3000);
    other.setLockTimeout(3000);
    const QString insert = QStringLiteral(
        "INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, flagstatus) VALUES (?, ?, ?, 10, '+')");
    auto a = std::make_unique<Transaction>(conn);
    auto b = std::make_unique<Transaction>(other);
    // The writes alternate on purpose: the first workstation goes B1 then B2, the other B2 then
    // B1. Were month rows locked as lines are written, each would hold the row the other needs. B1
    // and B2 in the first place are document numbers; the book is the last value.
    conn.Execute(insert, {QStringLiteral("A1"), day(2024, 1, 5), QStringLiteral("B1")});
    other.Execute(insert, {QStringLiteral("B1"), day(2024, 1, 5), QStringLiteral("B2")});
    conn.Execute(insert, {QStringLiteral("A2"), day(2024, 1, 6), QStringLiteral("B2")});
    other.Execute(insert, {QStringLiteral("B2"), day(2024, 1, 6), QStringLiteral("B1")});
    // The first commit ends before the second begins, so locks taken while committing are gone by
    // then.
    EXPECT_NO_THROW(a->commit());
    EXPECT_NO_THROW(b->commit());
    EXPECT_EQ(kept(conn), fromLines(conn));
    // D0 brought 1 and each workstation 10 into B1, so 21; an update lost between the two would
    // leave 11.
    EXPECT_EQ(kept(conn).value({QStringLiteral("B1"), 202401}).toString(), QStringLiteral("21.0000"));
}

// A cleared cheque, and a probe that refuses every write towards the kept months: on
// PostgreSQL any statement adding to the set-aside changes, even of no rows; on SQLite any
// write of a month row.
class KeptMonthsProbeTest : public BankBookMonthsTest {
protected:
    void SetUp() override {
        BankBookMonthsTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(
            QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, docdate, bankid, chqno, amount, inout, "
                           "status, chqstatus, doctype, paydesc) VALUES ('AR', 'C1', ?, 'K1', 'Q1', ?, 'I', 'N', 'W', "
                           "'RE', 'p')"),
            {day(2024, 5, 1), amt("800")});
        conn.Execute(QStringLiteral("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id, description) "
                                    "VALUES ('R1', 'IP', ?, 'B1', 'd')"),
                     {day(2024, 6, 10)});
        conn.Execute(
            QStringLiteral("INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, "
                           "feeamount, rowitem) VALUES ('R1', 'IP', 'Q1', 'K1', 800, 0.5, 1)"));
        // The function is made once here, while the trigger that calls it can be dropped and added
        // again within a test.
        if (isPg())
            conn.Execute(
                QStringLiteral("CREATE FUNCTION probe_refuse() RETURNS trigger LANGUAGE plpgsql AS $b$ "
                               "BEGIN RAISE EXCEPTION 'kept months touched'; END $b$"));
        // The probe comes last, because the cheque and its clearing above have to reach the months
        // themselves.
        addProbe();
    }
    void addProbe() {
        if (isPg()) {
            conn.Execute(
                QStringLiteral("CREATE TRIGGER probe BEFORE INSERT ON tb_chq_bookmonth_moves FOR EACH "
                               "STATEMENT EXECUTE FUNCTION probe_refuse()"));
        } else {
            // An SQLite trigger names a single event, so inserting and updating need one each.
            // Deleting a month row is not refused.
            for (const char* op : {"INSERT", "UPDATE"})
                conn.Execute(QStringLiteral("CREATE TRIGGER probe_%1 BEFORE %1 ON tb_chq_bookmonth BEGIN SELECT "
                                            "RAISE(ABORT, 'kept months touched'); END")
                                 .arg(QLatin1String(op)));
        }
    }
    void dropProbe() {
        if (isPg()) {
            conn.Execute(QStringLiteral("DROP TRIGGER probe ON tb_chq_bookmonth_moves"));
        } else {
            for (const char* op : {"INSERT", "UPDATE"})
                conn.Execute(QStringLiteral("DROP TRIGGER probe_%1").arg(QLatin1String(op)));
        }
    }
    // Whether `sql` wrote towards the kept months (it is rolled back either way).
    bool touches(const QString& sql) {
        // Never committed, so each statement tried starts from the same data and the order of the
        // cases does not matter.
        Transaction tx(conn);
        try {
            conn.Execute(sql);
        } catch (const std::exception&) {
            // The probe's error arrives as an exception, as would an error in the statement
            // itself; a new case needs SQL that also runs with the probe dropped.
            return true;
        }
        return false;
    }
};

// Asked both before and after the upgrade, so the two answers differ by the triggers alone.
const QString kStateChange = QStringLiteral("UPDATE tb_chq_chequetrans SET chqstatus = 'P' WHERE chqno = 'Q1'");

// Updates that change nothing the lines read (a cheque's state or deposit mark, a clearing
// saved again as it was) write nothing towards the months; every update that moves money does.
TEST_P(KeptMonthsProbeTest, OnlyUpdatesThatMoveMoneyWriteTowardsTheMonths) {
    const struct {
        const char* what;
        const char* sql;
        // The expected answer: true where the statement has to reach the months.
        bool moves;
    } cases[] = {
        {"a cheque's state", "UPDATE tb_chq_chequetrans SET chqstatus = 'P' WHERE chqno = 'Q1'", false},
        {"a cheque marked deposited", "UPDATE tb_chq_chequetrans SET depositchq = 'Y' WHERE chqno = 'Q1'", false},
        {"every cheque's state", "UPDATE tb_chq_chequetrans SET chqstatus = 'W'", false},
        {"a clearing saved again as it was",
         "UPDATE tb_chq_chequeresult SET docno = docno, doctype = doctype, docdate = docdate, acc_id = acc_id, "
         "description = description, emprec = 'E' WHERE docno = 'R1'",
         false},
        {"a clearing's line saved again as it was",
         "UPDATE tb_chq_chequeresult_sub SET amount = amount, feeamount = feeamount WHERE docno = 'R1'", false},
        {"a cheque's amount", "UPDATE tb_chq_chequetrans SET amount = 900 WHERE chqno = 'Q1'", true},
        {"a cheque returned", "UPDATE tb_chq_chequetrans SET status = 'R' WHERE chqno = 'Q1'", true},
        {"a clearing redated", "UPDATE tb_chq_chequeresult SET docdate = '2024-07-01' WHERE docno = 'R1'", true},
        {"a clearing's fee", "UPDATE tb_chq_chequeresult_sub SET feeamount = 1 WHERE docno = 'R1'", true},
    };
    for (const auto& c : cases) EXPECT_EQ(touches(QString::fromLatin1(c.sql)), c.moves) << c.what;
    // Without the probe the same statements now run for good, one on top of the other. That shows
    // that the refused ones were valid SQL, and that passing over the others left no month behind.
    dropProbe();
    for (const auto& c : cases) conn.Execute(QString::fromLatin1(c.sql));
    // The cases leave the cheque returned; it is taken again so that the clearing has money to
    // show and the last check does not compare empty maps.
    conn.Execute(QStringLiteral("UPDATE tb_chq_chequetrans SET status = 'N' WHERE chqno = 'Q1'"));
    EXPECT_EQ(kept(conn), fromLines(conn));
    EXPECT_FALSE(kept(conn).isEmpty());
}

// The upgrade finds a database whose cheques' update trigger is an older release's, one that
// fires on every update, and replaces it: a cheque's state change then writes nothing towards
// the months, and the months still follow the lines.
TEST_P(KeptMonthsProbeTest, TheUpgradeReplacesAnOlderReleasesTriggers) {
    const QString name = QStringLiteral("tg_bookmonth_tb_chq_chequetrans_upd");
    if (isPg()) {
        // The older trigger takes the current one's name, so that one has to go first. It is
        // declared for every update, with no condition on what changed.
        conn.Execute(QStringLiteral("DROP TRIGGER %1 ON tb_chq_chequetrans").arg(name));
        conn.Execute(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON tb_chq_chequetrans REFERENCING OLD TABLE AS "
                                    "old_rows NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION "
                                    "tg_bookmonth_tb_chq_chequetrans()")
                         .arg(name));
        conn.Execute(QStringLiteral("COMMENT ON TABLE tb_chq_bookmonth IS 'sv:older'"));
    } else {
        conn.Execute(QStringLiteral("DROP TRIGGER %1").arg(name));
        // Adds a zero to an existing or new row, so it meets the probe without altering an amount.
        conn.Execute(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON tb_chq_chequetrans FOR EACH ROW BEGIN INSERT "
                                    "INTO tb_chq_bookmonth (acc_id, monthno, amount) VALUES ('B1', 0, 0) ON CONFLICT "
                                    "(acc_id, monthno) DO UPDATE SET amount = amount; END")
                         .arg(name));
    }
    // Fatal if it fails: unless the older trigger is seen to write, the later finding that nothing
    // is written would prove nothing.
    ASSERT_TRUE(touches(kStateChange)) << "the older trigger fires on a state change";
    EXPECT_FALSE(bookMonthsCurrent(conn));
    // The probe is out of the way while the install runs, so nothing it writes towards the months
    // can be refused.
    dropProbe();
    {
        Transaction tx(conn);
        installBookMonths(conn);
        tx.commit();
    }
    EXPECT_TRUE(bookMonthsCurrent(conn));
    // Put back only to ask about the state change again, then dropped so that the new amount of
    // 950 can reach the months.
    addProbe();
    EXPECT_FALSE(touches(kStateChange));
    dropProbe();
    conn.Execute(QStringLiteral("UPDATE tb_chq_chequetrans SET amount = 950 WHERE chqno = 'Q1'"));
    EXPECT_EQ(kept(conn), fromLines(conn));
}

INSTANTIATE_DB_TEST(BankBookMonthsTest);
// A derived fixture does not inherit the tests of its base, and each parameterised suite needs its
// own instantiation to run.
INSTANTIATE_DB_TEST(KeptMonthsProbeTest);

}  // namespace
