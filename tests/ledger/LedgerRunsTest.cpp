// The ledger batch runs on both engines, over a small company with department and project
// lines: the period balances against the posted lines, a failure part-way through every
// run leaving the books as they were, runs repeated to the same tables, the transfer, the
// posting checks, the cancel archive, the year-end close and its refusals, the run lock
// against a second start, and the accumulation and posting windows driven by their widgets.
#include "control/Inkfield.h"
#include "core/Decimal.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "documents/PostedState.h"
#include "documents/ledger/JournalVoucher.h"
#include "ledger/LedgerRuns.h"
#include "ledger/frm_Gl_Cal.h"
#include "ledger/frm_Gl_CloseYear.h"
#include "ledger/frm_Gl_Post.h"
#include "ledger/frm_Gl_Transfer2Trans.h"
#include "postings/JournalLock.h"
#include "postings/StagedVoucherWriter.h"
#include "support/CompanyDbFixture.h"
#include "support/KeptLedgerMonths.h"
#include "support/LockWaits.h"
#include "support/OpenPeriods.h"
#include "upkeep/backup/BackupRestore.h"
#include "widgets/DateBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

const QStringList kBooks = {
    QStringLiteral("tb_gl_trans"),        QStringLiteral("tb_gl_transsub"), QStringLiteral("tb_gl_trans2plm"),
    QStringLiteral("tb_gl_transsub2plm"), QStringLiteral("tb_gl_accum"),    QStringLiteral("tb_gl_accum_year"),
    QStringLiteral("tb_gl_beginterm"),    QStringLiteral("tb_gl_cancel"),   QStringLiteral("tb_gl_cancelsub"),
    QStringLiteral("tb_gl_period"),       QStringLiteral("tb_gl_periodsub")};

Decimal D(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// Years shown in the Buddhist era while it lives.
struct ThaiYears {
    int was = gobjKeelwork().YearLang();
    ThaiYears() { gobjKeelwork().setYearLang(kLangThai); }
    ~ThaiYears() { gobjKeelwork().setYearLang(was); }
};

}  // namespace

class LedgerRunsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        openCompany();
        // Chart: 1000 > 1100 > 1110, 1120; 3000 > 3100; 4000 > 4100; 5000 > 5100.
        const struct {
            const char *accno, *parent;
            int level, type, flag;
        } chart[] = {{"1000", "", 1, 1, 1},     {"1100", "1000", 2, 1, 1}, {"1110", "1100", 3, 1, 0},
                     {"1120", "1100", 3, 1, 0}, {"3000", "", 1, 3, 1},     {"3100", "3000", 2, 3, 0},
                     {"4000", "", 1, 4, 1},     {"4100", "4000", 2, 4, 0}, {"5000", "", 1, 5, 1},
                     {"5100", "5000", 2, 5, 0}};
        for (const auto& a : chart)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {a.accno, a.accno, a.parent, a.level, a.type, a.flag});
        QVector<TestPeriod> periods = monthlyPeriods(QDate(2024, 1, 1));
        periods[0].locked = true;
        openPeriods(conn, periods);
        // Posted and unposted vouchers, with department and project lines.
        voucher("JV001", {2024, 1, 10}, 1, {{"1110", "-", "-", "100", "0"}, {"4100", "D1", "P1", "0", "100"}});
        voucher("JV002", {2024, 2, 5}, 1, {{"5100", "D1", "-", "30.25", "0"}, {"1120", "-", "-", "0", "30.25"}});
        voucher("JV003", {2024, 2, 20}, 0, {{"5100", "-", "-", "10", "0"}, {"1110", "-", "-", "0", "10"}});
        voucher("JV004", {2024, 3, 1}, 1,
                {{"1110", "D2", "P1", "0.1", "0"},
                 {"4100", "D2", "P1", "0", "0.3"},
                 {"5100", "D2", "-", "0.2", "0"},
                 {"1120", "D2", "P1", "0.3", "0.1"},  // both sides on one line: nets to nothing below
                 {"1120", "D2", "P1", "0", "0.2"}});
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) "
                           "VALUES ('1110', '-', '-', 500, 0, 0), ('3100', '-', '-', 0, 500, 0)"));
        // A staged sale.
        staged("SAL", "SV001", {2024, 1, 15}, {{1, "1110", "50"}, {2, "4100", "50"}});
    }

    struct Line {
        const char *accno, *dep, *proj, *dr, *cr;
    };
    void voucher(const QString& docno, const QDate& date, int posted, const QVector<Line>& lines,
                 const QString& book = QStringLiteral("JV"), const QString& app = QStringLiteral("GL")) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                    "postgl) VALUES (?, ?, ?, ?, ?, 0, ?)"),
                     {app, book, docno, date, QStringLiteral("v ") + docno, posted});
        int row = 0;
        for (const Line& l : lines)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                               "amountdr, amountcr, rowitem) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {app, book, docno, l.accno, l.dep, l.proj, QVariant::fromValue(D(l.dr)), QVariant::fromValue(D(l.cr)),
                 ++row});
    }
    struct StagedLine {
        int drcr;
        const char *accno, *amount;
    };
    void staged(const QString& app, const QString& docno, const QDate& date, const QVector<StagedLine>& lines,
                const QString& book = QStringLiteral("SB")) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (app_rec, bookid, docno, docno_ref, docdate, "
                                    "description, totalbalance) VALUES (?, ?, ?, ?, ?, ?, NULL)"),
                     {app, book, docno, docno, date, QStringLiteral("s ") + docno});
        int row = 0;
        for (const StagedLine& l : lines)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_gl_transsub2plm (bookid, docno, docno_ref, accno, amount, drcr, "
                               "rowitem) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {book, docno, docno, l.accno, QVariant::fromValue(D(l.amount)), l.drcr, ++row});
    }

    // Every row of every ledger table, sorted.
    QStringList books() {
        QStringList all;
        for (const QString& t : kBooks) {
            QStringList rows = rowsOf(QStringLiteral("SELECT * FROM ") + t);
            for (QString& r : rows) r.prepend(t + u':');
            rows.sort();
            all += rows;
        }
        return all;
    }

    RunOutcome runOn(Connection& c, const QString& name, const std::function<void(LedgerRun&)>& body,
                     RunLockMode journal = RunLockMode::Shared) {
        LedgerRun run(c, name, 1, {}, journal);
        const RunOutcome o = run.run([&] { body(run); }, runHooks);
        lastMessage = run.message();
        return o;
    }

    Decimal dec(const QString& sql, const QVariantList& params = {}) { return decimalFromDb(conn.Scalar(sql, params)); }

    // Rows with every number written in its shortest form, the same on both engines.
    QStringList plainRows(const QString& sql) {
        QStringList rows = rowsOf(sql);
        for (QString& r : rows) {
            QStringList cells = r.split(u'|');
            for (QString& c : cells)
                if (const auto d = Decimal::parse(c)) {
                    c = d->toString();
                    while (c.contains(u'.') && (c.endsWith(u'0') || c.endsWith(u'.'))) c.chop(1);
                }
            r = cells.join(u'|');
        }
        return rows;
    }

    QString backupPath() const { return QDir(tempPath()).filePath(QStringLiteral("close.zip")); }

    // A year-end close on the fixture's connection, as the close window starts it.
    RunOutcome close(int year, const QString& account = QStringLiteral("3100"), bool movePeriods = true) {
        return runOn(
            conn, QStringLiteral("gl_closeyear"),
            [&](LedgerRun& r) {
                closeYear(r, {year, account, movePeriods, backupPath()});
            },
            RunLockMode::Alone);
    }
    QStringList openings() {
        return plainRows(
            QStringLiteral("SELECT accno, depid, projectid, amountdr, amountcr FROM tb_gl_beginterm "
                           "WHERE amountdr <> 0 OR amountcr <> 0 ORDER BY accno, depid, projectid"));
    }

    // A transfer of the sales vouchers of January 2024.
    static TransferOptions januarySales() {
        TransferOptions o;
        o.modules = {QStringLiteral("SAL")};
        o.dateFrom = {2024, 1, 1};
        o.dateTo = {2024, 1, 31};
        return o;
    }

    QString lastMessage;
    LedgerRun::Hooks runHooks;  // told by the runs of runOn
};

TEST_P(LedgerRunsTest, AccumulatedPeriodsEqualThePostedLines) {
    ASSERT_EQ(runOn(conn, "acc", [](LedgerRun& r) { accumulatePeriods(r, 1, 12); }), RunOutcome::Done)
        << lastMessage.toStdString();

    // Posted movement per account, department, project and period, read from the lines.
    std::map<QString, Decimal> expected, actual;
    for (int n = 1; n <= 12; ++n) {
        const QDate b(2024, n, 1), e = b.addMonths(1).addDays(-1);
        QSqlQuery q = conn.Query(
            QStringLiteral(
                "SELECT l.accno, l.depid, l.projectid, SUM(l.amountdr), SUM(l.amountcr) FROM tb_gl_transsub l "
                "JOIN tb_gl_trans h ON h.bookid = l.bookid AND h.docno = l.docno WHERE h.postgl = 1 "
                "AND h.docdate >= ? AND h.docdate <= ? GROUP BY l.accno, l.depid, l.projectid"),
            {b, e});
        while (q.next()) {
            const Decimal v = decimalFromDb(q.value(3)) - decimalFromDb(q.value(4));
            if (!v.isZero())
                expected[QStringLiteral("%1|%2|%3|%4")
                             .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString())
                             .arg(n)] = v;
        }
    }
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT a.* FROM tb_gl_accum a JOIN tb_gl_accchart c ON c.accno = a.accno "
                                  "WHERE c.flag = 0"));
    Decimal total;
    while (q.next())
        for (int n = 1; n <= 12; ++n) {
            const Decimal v = decimalFromDb(q.value(QStringLiteral("period%1").arg(n)));
            total += v;
            if (!v.isZero())
                actual[QStringLiteral("%1|%2|%3|%4")
                           .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString())
                           .arg(n)] = v;
        }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(actual.size(), 7u);  // the department and project lines have rows of their own
    EXPECT_TRUE(total.isZero());   // the trial balance of the periods balances
    // 0.3 less 0.1 less 0.2 is nothing, not the remainder of binary fractions.
    EXPECT_EQ(
        conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_accum WHERE accno = '1120' AND period3 <> 0")).toInt(),
        0);

    // Control accounts hold their children's sums, level by level.
    const QString row =
        QStringLiteral("SELECT period%1 FROM tb_gl_accum WHERE accno = ? AND depid = '-' AND projectid = '-'");
    EXPECT_EQ(dec(row.arg(1), {"1100"}), D("100"));
    EXPECT_EQ(dec(row.arg(2), {"1000"}), D("-30.25"));
    EXPECT_EQ(dec(row.arg(3), {"1000"}), D("0.1"));
    EXPECT_EQ(dec(row.arg(3), {"4000"}), D("-0.3"));
    EXPECT_EQ(dec(row.arg(2), {"5000"}), D("30.25"));  // the unposted voucher does not count
}

// Balance rows that went stale, whatever period or kind of row, hold the posted sums again
// after the next accumulation, and a newly posted voucher reaches its rows and their
// control accounts.
TEST_P(LedgerRunsTest, AccumulatingAgainMendsStaleRowsAndFollowsNewPostings) {
    const auto accumulate = [&] {
        ASSERT_EQ(runOn(conn, "acc", [](LedgerRun& r) { accumulatePeriods(r, 1, 12); }), RunOutcome::Done)
            << lastMessage.toStdString();
    };
    const QString all = QStringLiteral("SELECT * FROM tb_gl_accum ORDER BY accno, depid, projectid");
    accumulate();
    const QStringList first = plainRows(all);
    const char* stale[] = {
        "UPDATE tb_gl_accum SET period1 = 999 WHERE accno = '1110' AND depid = '-'",  // a row with movement
        "UPDATE tb_gl_accum SET period3 = NULL WHERE accno = '4100' AND depid = 'D2'",
        "UPDATE tb_gl_accum SET period12 = 1 WHERE accno = '5100' AND depid = 'D1'",  // the last period alone
        "UPDATE tb_gl_accum SET period7 = 3 WHERE accno = '3100' AND depid = '-'",    // a row without movement
        "UPDATE tb_gl_accum SET period2 = 5 WHERE accno = '1000' AND depid = '-'",    // a control account
        "UPDATE tb_gl_accum SET period11 = NULL WHERE accno = '1100' AND depid = '-'",
        "INSERT INTO tb_gl_accum (accno, depid, projectid, period1, period2, period3, period4, period5, period6, "
        "period7, period8, period9, period10, period11, period12) "
        "VALUES ('1100', 'D9', '-', 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, NULL)",  // a control account's department
    };
    for (const char* sql : stale) conn.Execute(QString::fromLatin1(sql));
    accumulate();
    EXPECT_EQ(plainRows(all).filter(QStringLiteral("|D9|")),
              QStringList{QStringLiteral("1100|D9|-|0|0|0|0|0|0|0|0|0|0|0|0")});
    QStringList again = plainRows(all);
    again.removeAll(QStringLiteral("1100|D9|-|0|0|0|0|0|0|0|0|0|0|0|0"));
    EXPECT_EQ(again, first);

    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'JV003'"));
    accumulate();
    const QString row =
        QStringLiteral("SELECT period2 FROM tb_gl_accum WHERE accno = ? AND depid = '-' AND projectid = '-'");
    EXPECT_EQ(dec(row, {"5100"}), D("10"));
    EXPECT_EQ(dec(row, {"5000"}), D("40.25"));
    EXPECT_EQ(dec(row, {"1110"}), D("-10"));
    EXPECT_EQ(dec(row, {"1000"}), D("-40.25"));
}

// A line without department or project counts as "-", and a department or project
// differing only in case is the same one: one balance row each.
TEST_P(LedgerRunsTest, AccumulationMergesLinesWithoutDepartmentAndCaseVariants) {
    voucher("JV008", {2024, 1, 20}, 1,
            {{"1110", "-", "-", "7", "0"}, {"1110", "-", "-", "0", "2"}, {"4100", "d1", "p1", "0", "5"}});
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_transsub SET depid = NULL, projectid = NULL WHERE docno = 'JV008' "
                       "AND rowitem = 1"));
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(runOn(conn, "acc", [](LedgerRun& r) { accumulatePeriods(r, 1, 12); }), RunOutcome::Done)
            << lastMessage.toStdString();
        EXPECT_EQ(plainRows(QStringLiteral("SELECT accno, UPPER(depid), UPPER(projectid), period1 FROM tb_gl_accum "
                                           "WHERE accno IN "
                                           "('1110', '4100') AND period1 <> 0 ORDER BY accno")),
                  (QStringList{QStringLiteral("1110|-|-|105"), QStringLiteral("4100|D1|P1|-105")}))
            << run;
    }
}

// The balance rows of an account that left the chart go, every department and project of it;
// those of an account in the chart stay, its code written in another case too (and the chart's
// account gets its row as written there).
TEST_P(LedgerRunsTest, AccumulationDropsTheRowsOfAccountsThatLeftTheChart) {
    for (const char* row : {"'9999', '-', '-'", "'9999', 'D1', 'P1'", "'x4100', 'D9', '-'"})
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_accum (accno, depid, projectid) VALUES (%1)").arg(QLatin1String(row)));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES ('X4100', 'x', 0)"));
    ASSERT_EQ(runOn(conn, "acc", [](LedgerRun& r) { accumulatePeriods(r, 1, 12); }), RunOutcome::Done)
        << lastMessage.toStdString();
    EXPECT_EQ(plainRows(QStringLiteral("SELECT accno, depid, projectid FROM tb_gl_accum WHERE accno IN ('9999', "
                                       "'x4100') ORDER BY depid")),
              (QStringList{QStringLiteral("X4100|-|-"), QStringLiteral("x4100|D9|-")}));
}

// After one voucher changes, a second accumulation writes exactly the balance rows whose
// sums change, with their control accounts, and no other; a line whose department and
// project differ from its balance row only in case changes nothing.
TEST_P(LedgerRunsTest, AccumulatingAgainWritesOnlyTheRowsAVoucherChanged) {
    // Every balance row written is noted by a trigger.
    conn.Execute(
        QStringLiteral("CREATE TABLE accum_written (accno VARCHAR(15), depid VARCHAR(10), "
                       "projectid VARCHAR(15))"));
    if (isPg()) {
        conn.Execute(QStringLiteral(
            "CREATE FUNCTION accum_note() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO accum_written "
            "VALUES (NEW.accno, NEW.depid, NEW.projectid); RETURN NULL; END $$"));
        conn.Execute(
            QStringLiteral("CREATE TRIGGER accum_note AFTER INSERT OR UPDATE ON tb_gl_accum FOR EACH ROW "
                           "EXECUTE FUNCTION accum_note()"));
    } else {
        for (const char* event : {"INSERT", "UPDATE"})
            conn.Execute(QStringLiteral("CREATE TRIGGER accum_note_%1 AFTER %1 ON tb_gl_accum BEGIN INSERT INTO "
                                        "accum_written VALUES (NEW.accno, NEW.depid, NEW.projectid); END")
                             .arg(QLatin1String(event)));
    }
    const struct {
        const char* name;
        const char* change;
        QStringList written;  // account|department|project, sorted
    } cases[] = {
        {"an amount of a posted voucher",
         "UPDATE tb_gl_transsub SET amountdr = CASE WHEN amountdr <> 0 THEN 40 ELSE 0 END, "
         "amountcr = CASE WHEN amountcr <> 0 THEN 40 ELSE 0 END WHERE docno = 'JV002'",
         {"1000|-|-", "1100|-|-", "1120|-|-", "5000|-|-", "5100|D1|-"}},
        {"a voucher unposted",
         "UPDATE tb_gl_trans SET postgl = 0 WHERE docno = 'JV001'",
         {"1000|-|-", "1100|-|-", "1110|-|-", "4000|-|-", "4100|D1|P1"}},
        {"a voucher posted onto a new department",
         "UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'JV003'",
         {"1000|-|-", "1100|-|-", "1110|-|-", "5000|-|-", "5100|-|-"}},
        {"department and project in other case",
         "UPDATE tb_gl_transsub SET depid = 'd2', projectid = 'p1' "
         "WHERE docno = 'JV004' AND accno = '4100'",
         {}},
        {"an amount on a row in other case",
         "UPDATE tb_gl_transsub SET amountcr = 0.5 WHERE docno = 'JV004' "
         "AND accno = '4100'",
         {"4000|-|-", "4100|D2|P1"}},
    };
    const auto accumulate = [&] {
        ASSERT_EQ(runOn(conn, "acc", [](LedgerRun& r) { accumulatePeriods(r, 1, 12); }), RunOutcome::Done)
            << lastMessage.toStdString();
    };
    accumulate();
    const QString all = QStringLiteral("SELECT * FROM tb_gl_accum ORDER BY accno, depid, projectid");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn.Execute(QStringLiteral("DELETE FROM accum_written"));
        const QStringList before = plainRows(all);
        conn.Execute(QString::fromLatin1(c.change));
        accumulate();
        QStringList written =
            rowsOf(QStringLiteral("SELECT UPPER(accno), UPPER(depid), UPPER(projectid) FROM "
                                  "accum_written"));
        written.sort();
        EXPECT_EQ(written, c.written);
        // No row comes or goes, and the rows not written are as they were.
        const QStringList after = plainRows(all);
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i)
            if (!c.written.contains(after[i].section(u'|', 0, 2).toUpper())) {
                EXPECT_EQ(after[i], before[i]);
            }
    }
    // The sums written are those of the lines.
    const QString row =
        QStringLiteral("SELECT period%1 FROM tb_gl_accum WHERE accno = ? AND depid = ? AND projectid = ?");
    EXPECT_EQ(dec(row.arg(2), {"5100", "D1", "-"}), D("40"));
    EXPECT_EQ(dec(row.arg(1), {"4100", "D1", "P1"}), D("0"));
    EXPECT_EQ(dec(row.arg(2), {"5100", "-", "-"}), D("10"));
    EXPECT_EQ(dec(row.arg(3), {"4100", "D2", "P1"}), D("-0.5"));
    EXPECT_EQ(dec(row.arg(3), {"4000", "-", "-"}), D("-0.5"));
}

// Accumulating again over the balances of an earlier run gives the balances a fresh
// accumulation gives, after each change in turn: rows changed, emptied, new, on a new
// account, spelt in other case or without department.
TEST_P(LedgerRunsTest, AccumulatingAgainGivesTheBalancesOfAFreshAccumulation) {
    const auto accumulate = [&] {
        ASSERT_EQ(runOn(conn, "acc", [](LedgerRun& r) { accumulatePeriods(r, 1, 12); }), RunOutcome::Done)
            << lastMessage.toStdString();
    };
    // The rows holding anything, their codes case-blind.
    const auto balances = [&] {
        QStringList rows = plainRows(
            QStringLiteral("SELECT UPPER(accno), UPPER(depid), UPPER(projectid), period1, period2, period3, period4, "
                           "period5, period6, period7, period8, period9, period10, period11, period12 FROM "
                           "tb_gl_accum ORDER BY 1, 2, 3"));
        rows.erase(
            std::remove_if(rows.begin(), rows.end(),
                           [](const QString& r) { return r.endsWith(QStringLiteral("|0|0|0|0|0|0|0|0|0|0|0|0")); }),
            rows.end());
        return rows;
    };
    const char* changes[] = {
        "UPDATE tb_gl_transsub SET amountdr = CASE WHEN amountdr <> 0 THEN 40 ELSE 0 END, "
        "amountcr = CASE WHEN amountcr <> 0 THEN 40 ELSE 0 END WHERE docno = 'JV002'",
        "UPDATE tb_gl_trans SET postgl = 0 WHERE docno = 'JV001'",
        "UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'JV003'",
        "UPDATE tb_gl_transsub SET depid = 'D7', projectid = 'P7' WHERE docno = 'JV004' AND rowitem = 3",
        "UPDATE tb_gl_transsub SET depid = 'd2', projectid = 'p1' WHERE docno = 'JV004' AND rowitem = 1",
        "INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
        "VALUES ('1130', '1130', '1100', 3, 1, 0)",
        "UPDATE tb_gl_transsub SET accno = '1130' WHERE docno = 'JV002' AND accno = '1120'",
        "UPDATE tb_gl_transsub SET depid = NULL WHERE docno = 'JV003' AND rowitem = 1",
        "UPDATE tb_gl_trans SET docdate = '2024-07-15' WHERE docno = 'JV004'",
        "UPDATE tb_gl_trans SET postgl = 0",
    };
    accumulate();
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        conn.Execute(QString::fromLatin1(change));
        accumulate();
        const QStringList again = balances();
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_accum"));
        accumulate();
        EXPECT_EQ(again, balances());
    }
    EXPECT_TRUE(balances().isEmpty());
}

TEST_P(LedgerRunsTest, AFailurePartWayLeavesTheBooksAsTheyWere) {
    const struct Case {
        const char* name;
        int failAt;
        std::function<void(LedgerRun&)> body;
        RunLockMode journal = RunLockMode::Shared;
    } cases[] = {
        {"transfer", 5,
         [](LedgerRun& r) {
             TransferOptions o;
             o.modules = {QStringLiteral("SAL")};
             o.dateFrom = {2024, 1, 1};
             o.dateTo = {2024, 12, 31};
             transferJournal(r, o, nullptr);
         }},
        {"post", 5, [](LedgerRun& r) { postVouchers(r, {}, true); }},
        {"cancel", 4,
         [](LedgerRun& r) {
             // A locked period is refused: January's lock goes first.
             r.conn().Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = 0"));
             cancelPosting(r, {}, QStringLiteral("why"));
         }},
        {"accumulate", 6, [](LedgerRun& r) { accumulatePeriods(r, 1, 12); }},
        {"close", 5,
         [this](LedgerRun& r) {
             r.conn().Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1"));
             closeYear(r, {2024, QStringLiteral("3100"), true, backupPath()});
         },
         RunLockMode::Alone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = books();
        bool reached = false;
        runHooks.stepped = [&](const QString&, int step) {
            if (step == c.failAt) {
                reached = true;
                throw SvError(-1, QStringLiteral("injected"), QStringLiteral("test"));
            }
        };
        EXPECT_EQ(runOn(conn, c.name, c.body, c.journal), RunOutcome::Failed);
        EXPECT_TRUE(reached);
        EXPECT_TRUE(lastMessage.contains(QStringLiteral("injected")));
        EXPECT_EQ(books(), before);
        // The same run without the failure commits.
        runHooks.stepped = nullptr;
        EXPECT_EQ(runOn(conn, c.name, c.body, c.journal), RunOutcome::Done) << lastMessage.toStdString();
        EXPECT_NE(books(), before);
        conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno IN ('JV001', 'JV002')"));
    }
}

TEST_P(LedgerRunsTest, RunningARunTwiceGivesTheSameTables) {
    // A transfer of what it transferred already keeps the journal's copies as they are.
    const struct Case {
        const char* name;
        std::function<void(LedgerRun&)> body;
    } cases[] = {
        {"transfer",
         [](LedgerRun& r) {
             TransferOptions o;
             o.modules = {QStringLiteral("SAL"), QStringLiteral("PUR")};
             o.dateFrom = {2024, 1, 1};
             o.dateTo = {2024, 6, 30};
             transferJournal(r, o, nullptr);
         }},
        {"accumulate", [](LedgerRun& r) { accumulatePeriods(r, 2, 3); }},
        {"post", [](LedgerRun& r) { postVouchers(r, {}, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(runOn(conn, c.name, c.body), RunOutcome::Done) << lastMessage.toStdString();
        const QStringList first = books();
        ASSERT_EQ(runOn(conn, c.name, c.body), RunOutcome::Done) << lastMessage.toStdString();
        EXPECT_EQ(books(), first);
    }
    // A second cancellation finds nothing posted and changes nothing.
    conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = 0"));  // a locked period is refused
    const auto cancel = [](LedgerRun& r) { cancelPosting(r, {}, QStringLiteral("twice")); };
    ASSERT_EQ(runOn(conn, "cancel", cancel), RunOutcome::Done);
    const QStringList first = books();
    EXPECT_EQ(runOn(conn, "cancel", cancel), RunOutcome::Refused);
    EXPECT_EQ(lastMessage, noPostedVouchersText());
    EXPECT_EQ(books(), first);
}

TEST_P(LedgerRunsTest, TransferCopiesStagedVouchersAndRefusesClashesAndUnagreedReplacements) {
    TransferOptions o = januarySales();
    o.employee = QStringLiteral("E01");
    // Journal lines without their voucher on a staged voucher's book and number, and a
    // staged voucher without lines, go first; lines without a voucher that the run does not
    // copy are not looked for.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                       "amountdr, amountcr, rowitem) VALUES ('GL', 'ZZ', 'JV001', '1110', '-', '-', 1, 0, 1), "
                       "('GL', 'ZZ', 'JV001', '4100', '-', '-', 0, 1, 2), "
                       "('SAL', 'SB', 'SV001', '5100', '-', '-', 9, 0, 1), "
                       "('SAL', 'SB', 'SV001', '5100', '-', '-', 0, 9, 3)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (app_rec, bookid, docno, docno_ref, docdate, "
                                "description) VALUES ('SAL', 'SB', 'SV099', 'SV099', ?, 'empty')"),
                 {QDate(2024, 1, 20)});
    const int lines = conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub WHERE bookid = 'JV'")).toInt();
    QMap<QString, int> counts;
    ASSERT_EQ(runOn(conn, "t", [&](LedgerRun& r) { counts = transferJournal(r, o, nullptr).written; }),
              RunOutcome::Done)
        << lastMessage.toStdString();
    EXPECT_EQ(counts.value(QStringLiteral("SAL")), 1);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub WHERE bookid = 'ZZ'")).toInt(), 2);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub WHERE bookid = 'JV'")).toInt(), lines);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm WHERE docno = 'SV099'")).toInt(), 0);
    EXPECT_EQ(plainRows(QStringLiteral(
                  "SELECT apprecord, docno, total, postgl, emprec FROM tb_gl_trans WHERE bookid = 'SB'")),
              QStringList{QStringLiteral("SAL|SV001|0|0|E01")});
    EXPECT_EQ(plainRows(QStringLiteral("SELECT accno, depid, amountdr, amountcr, rowitem FROM tb_gl_transsub "
                                       "WHERE bookid = 'SB' ORDER BY rowitem")),
              (QStringList{QStringLiteral("1110|-|50|0|1"), QStringLiteral("4100|-|0|50|2")}));

    // Posted, then staged again: skipped by default; with skipping off, only when agreed.
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE bookid = 'SB'"));
    conn.Execute(QStringLiteral("UPDATE tb_gl_transsub2plm SET amount = 60"));
    ASSERT_EQ(runOn(conn, "t", [&](LedgerRun& r) { counts = transferJournal(r, o, nullptr).written; }),
              RunOutcome::Done);
    EXPECT_EQ(counts.value(QStringLiteral("SAL")), 0);
    EXPECT_EQ(dec(QStringLiteral("SELECT SUM(amountdr) FROM tb_gl_transsub WHERE bookid = 'SB'")), Decimal(50));
    // Beside it, a staged voucher that no posted one carries goes in.
    staged("SAL", "SV002", {2024, 1, 16}, {{1, "1110", "7"}, {2, "4100", "7"}});
    ASSERT_EQ(runOn(conn, "t", [&](LedgerRun& r) { counts = transferJournal(r, o, nullptr).written; }),
              RunOutcome::Done);
    EXPECT_EQ(counts.value(QStringLiteral("SAL")), 1);
    EXPECT_EQ(dec(QStringLiteral("SELECT SUM(amountdr) FROM tb_gl_transsub WHERE bookid = 'SB'")), Decimal(57));
    o.skipPosted = false;
    EXPECT_EQ(postedToReplace(conn, o), 1);
    const QStringList before = books();
    EXPECT_EQ(runOn(conn, "t", [&](LedgerRun& r) { transferJournal(r, o, nullptr); }), RunOutcome::Refused);
    EXPECT_EQ(books(), before);
    o.postedAgreed = 1;
    ASSERT_EQ(runOn(conn, "t", [&](LedgerRun& r) { transferJournal(r, o, nullptr); }), RunOutcome::Done);
    EXPECT_EQ(dec(QStringLiteral("SELECT SUM(amountdr) FROM tb_gl_transsub WHERE bookid = 'SB'")), Decimal(67));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT MAX(postgl) FROM tb_gl_trans WHERE bookid = 'SB'")).toInt(), 0);

    // A staged voucher on the book and number of a manual voucher blocks every module.
    staged("PUR", "JV001", {2023, 5, 1}, {{1, "5100", "1"}, {2, "1110", "1"}}, QStringLiteral("JV"));
    const QStringList blocked = books();
    RunRows conflicts;
    EXPECT_EQ(runOn(conn, "t", [&](LedgerRun& r) { transferJournal(r, o, &conflicts); }), RunOutcome::Refused);
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_EQ(conflicts[0][0], QStringLiteral("PUR"));
    EXPECT_EQ(conflicts[0][2], QStringLiteral("JV001"));
    EXPECT_EQ(books(), blocked);
}

// The posting run locks the journal's vouchers in the order of their key, one read over them
// all: a voucher past the first that another workstation changes and commits while the run
// waits on it fails the read on that row (a serialization failure on the run's snapshot). The
// run is tried again as its other conflicts are, and posts.
TEST_P(LedgerRunsTest, AConflictMetOnALaterVoucherOfTheLockIsTriedAgain) {
    if (!isPg()) GTEST_SKIP() << "SQLite takes the write lock at BEGIN; the run locks no row";
    // A second voucher behind the first one the run locks: JV003 then JV009 (the posting run
    // over every voucher, its lock read unbound).
    const struct {
        const char* name;
        std::function<void()> second;
        std::function<void(LedgerRun&)> body;
        const char *book, *later, *after;
    } runs[] = {
        {"gl_post",
         [&] {
             voucher("JV009", {2024, 2, 25}, 0, {{"5100", "-", "-", "4", "0"}, {"1110", "-", "-", "0", "4"}});
         },
         [](LedgerRun& r) { postVouchers(r, {}, false); }, "JV", "JV009",
         "SELECT docno, postgl FROM tb_gl_trans WHERE bookid = 'JV' AND docno IN ('JV003', 'JV009') ORDER BY docno"},
    };
    const QStringList expected[] = {{QStringLiteral("JV003|1"), QStringLiteral("JV009|1")}};
    int i = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        run.second();
        const QVariantList later{QLatin1String(run.book), QLatin1String(run.later)};
        Connection holder;
        ASSERT_TRUE(holder.Open(connectionText()));
        auto holding = std::make_unique<Transaction>(holder);
        EXPECT_EQ(holder.lockRows(QStringLiteral("SELECT docno FROM tb_gl_trans WHERE bookid = ? AND docno = ?") +
                                      holder.dialect().lockRowsClause(),
                                  later),
                  1);
        std::atomic<qint64> pid{0};
        std::atomic<bool> done{false};
        RunOutcome outcome = RunOutcome::Failed;
        QString message;
        std::thread going([&] {
            struct Done {
                std::atomic<bool>& flag;
                ~Done() { flag = true; }
            } finished{done};
            Connection c;
            if (!c.Open(connectionText())) return;
            pid = c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            LedgerRun r(c, QLatin1String(run.name), 1);
            outcome = r.run([&] { run.body(r); });
            message = r.message();
        });
        Connection watch;
        ASSERT_TRUE(watch.Open(connectionText()));
        const bool waited = waitedOnALock(watch, pid, done);
        // Changed and committed while the run waits on it, after the run's snapshot was taken.
        holder.Execute(QStringLiteral("UPDATE tb_gl_trans SET description = 'changed' WHERE bookid = ? AND docno = ?"),
                       later);
        holding->commit();
        going.join();
        EXPECT_TRUE(waited);
        EXPECT_EQ(outcome, RunOutcome::Done) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("25P02"))) << message.toStdString();
        EXPECT_EQ(rowsOf(QLatin1String(run.after)), expected[i++]);
    }
}

// A transfer made again over vouchers already in the journal: a header a staged voucher
// replaces takes the next version of its key, the header no staged voucher stands for goes, a
// new staged voucher is copied. On a server a voucher whose journal copy another workstation
// holds (a posting run holds the vouchers it posts, a document's save its voucher's copies) is
// passed over without a wait, its copy and its lines as they were, and so is a journal voucher
// the run would remove; once they are let go, the next transfer replaces and removes them.
TEST_P(LedgerRunsTest, ATransferReplacesWithTheNextVersionAndPassesOverWhatAnotherWorkstationHolds) {
    TransferOptions o = januarySales();
    o.employee = QStringLiteral("E01");
    const auto transfer = [&](LedgerRun& r) { transferJournal(r, o, nullptr); };
    ASSERT_EQ(runOn(conn, "t", transfer), RunOutcome::Done);
    voucher("SV090", {2024, 1, 12}, 0, {{"1110", "-", "-", "1", "0"}, {"4100", "-", "-", "0", "1"}},
            QStringLiteral("SB"), QStringLiteral("SAL"));
    staged("SAL", "SV002", {2024, 1, 16}, {{1, "1110", "7"}, {2, "4100", "7"}});
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans2plm SET description = 'again' WHERE docno = 'SV001'"));
    o.employee = QStringLiteral("E02");
    const QString headers = QStringLiteral(
        "SELECT docno, description, emprec, docversion FROM tb_gl_trans WHERE bookid = 'SB' ORDER BY docno");
    const QString lines = QStringLiteral(
        "SELECT docno, accno, amountdr, amountcr FROM tb_gl_transsub WHERE bookid = 'SB' ORDER BY docno, rowitem");
    QMap<QString, int> counts;
    const auto counted = [&](LedgerRun& r) { counts = transferJournal(r, o, nullptr).written; };
    if (isPg()) {
        const QStringList linesBefore = plainRows(lines);
        Connection holder;
        ASSERT_TRUE(holder.Open(connectionText()));
        auto holding = std::make_unique<Transaction>(holder);
        EXPECT_EQ(holder.lockRows(QStringLiteral("SELECT docno FROM tb_gl_trans WHERE bookid = 'SB' AND docno IN "
                                                 "('SV001', 'SV090') FOR UPDATE")),
                  2);
        ASSERT_EQ(runOn(conn, "t", counted), RunOutcome::Done) << lastMessage.toStdString();
        EXPECT_EQ(counts.value(QStringLiteral("SAL")), 1);
        EXPECT_EQ(plainRows(headers),
                  (QStringList{QStringLiteral("SV001|s SV001|E01|0"), QStringLiteral("SV002|s SV002|E02|0"),
                               QStringLiteral("SV090|v SV090|<null>|0")}));
        QStringList held = linesBefore.filter(QRegularExpression(QStringLiteral("^SV0(01|90)\\|")));
        EXPECT_EQ(plainRows(lines).filter(QRegularExpression(QStringLiteral("^SV0(01|90)\\|"))), held);
        holding->commit();
    }
    ASSERT_EQ(runOn(conn, "t", counted), RunOutcome::Done) << lastMessage.toStdString();
    EXPECT_EQ(counts.value(QStringLiteral("SAL")), 2);
    // The header made again carries the staged voucher; the unstaged one is gone (on the server
    // the second voucher, copied already, kept as it was).
    EXPECT_EQ(plainRows(headers),
              (QStringList{QStringLiteral("SV001|again|E02|1"), QStringLiteral("SV002|s SV002|E02|0")}));
    EXPECT_EQ(plainRows(lines), (QStringList{QStringLiteral("SV001|1110|50|0"), QStringLiteral("SV001|4100|0|50"),
                                             QStringLiteral("SV002|1110|7|0"), QStringLiteral("SV002|4100|0|7")}));
}

// A book and number staged twice by one module stops the run with the journal untouched,
// whether the journal holds that voucher already or not.
TEST_P(LedgerRunsTest, AVoucherStagedTwiceByOneModuleStopsTheTransfer) {
    TransferOptions o = januarySales();
    const auto transfer = [&](LedgerRun& r) { transferJournal(r, o, nullptr); };
    ASSERT_EQ(runOn(conn, "t", transfer), RunOutcome::Done);
    // Another sales document staged on the same book and number.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (app_rec, bookid, docno, docno_ref, docdate, "
                                "description) VALUES ('SAL', 'SB', 'SV001', 'SR001', ?, 'twice')"),
                 {QDate(2024, 1, 15)});
    for (const bool inJournal : {true, false}) {
        SCOPED_TRACE(inJournal ? "in the journal" : "not in the journal");
        if (!inJournal) conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans WHERE bookid = 'SB'"));
        const QStringList before = books();
        EXPECT_EQ(runOn(conn, "t", transfer), RunOutcome::Failed);
        EXPECT_EQ(books(), before);
    }
}

// A header the transfer keeps takes the next version: a workstation that read the voucher
// before its document changed and was transferred again is refused its save of what it
// was shown, and the lines of the second transfer stay; read again, it saves.
TEST_P(LedgerRunsTest, AVoucherReadBeforeItsDocumentWasTransferredAgainIsNotSavedOverIt) {
    TransferOptions o = januarySales();
    o.employee = QStringLiteral("E01");
    const auto transfer = [&](LedgerRun& r) { transferJournal(r, o, nullptr); };
    ASSERT_EQ(runOn(conn, "t", transfer), RunOutcome::Done);
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    const QVariantList key{QStringLiteral("SB"), QStringLiteral("SV001")};
    const QString linesOf = QStringLiteral(
        "SELECT accno, amountdr, amountcr FROM tb_gl_transsub WHERE bookid = 'SB' AND docno = "
        "'SV001' ORDER BY rowitem");
    const std::optional<JournalVoucher> shown = JournalVoucherStore(other).load(key);
    ASSERT_TRUE(shown);
    const auto save = [&](const JournalVoucher& v) {
        Transaction tx(other);
        JournalVoucherStore(other).save(v, key);
        tx.commit();
    };
    for (const char* amount : {"60", "70"}) {
        SCOPED_TRACE(amount);
        // The sale changed: its staged voucher written anew, then transferred again.
        conn.Execute(QStringLiteral("UPDATE tb_gl_transsub2plm SET amount = ? WHERE bookid = 'SB' AND docno = 'SV001'"),
                     {QVariant::fromValue(D(amount))});
        o.employee = QStringLiteral("E02");
        ASSERT_EQ(runOn(conn, "t", transfer), RunOutcome::Done) << lastMessage.toStdString();
        const QStringList transferred = plainRows(linesOf);
        ASSERT_EQ(transferred, (QStringList{QStringLiteral("1110|%1|0").arg(QLatin1String(amount)),
                                            QStringLiteral("4100|0|%1").arg(QLatin1String(amount))}));
        try {
            save(*shown);
            ADD_FAILURE() << "the voucher read before the transfer was saved over it";
        } catch (const DocumentFault& f) {
            EXPECT_TRUE(f.message.contains(QStringLiteral(" E02 "))) << f.message.toStdString();
        }
        EXPECT_EQ(plainRows(linesOf), transferred);
    }
    const std::optional<JournalVoucher> again = JournalVoucherStore(other).load(key);
    ASSERT_TRUE(again);
    EXPECT_NO_THROW(save(*again));
}

// The transfer and the posting run at once never wait on each other in a ring. A third
// workstation holds a voucher between the two modules' in the journal's key order: the
// posting run locks the vouchers before it and waits there; the transfer passes over the
// voucher the posting run holds, replaces the other and ends without waiting; once the held
// voucher is let go, the posting run, meeting the voucher the transfer replaced, is tried again
// and posts every voucher. Each run goes in a process of its own, as at two workstations.
TEST_P(LedgerRunsTest, TheTransferBesideAPostingRunPassesOverWhatThePostHoldsWithoutADeadlock) {
    if (!isPg()) GTEST_SKIP() << "SQLite takes the write lock at BEGIN; the runs take turns there";
    TransferOptions o;
    o.dateFrom = {2024, 6, 1};
    o.dateTo = {2024, 6, 30};
    VoucherRanges june;
    june.dateFrom = QStringLiteral("01/06/2024");
    june.dateTo = QStringLiteral("30/06/2024");
    // In the order of the key (book, number): a debt voucher, a voucher of the journal's
    // own, a sales voucher; stored in that order, as every road of the posting reads them.
    staged("AR", "RV001", {2024, 6, 1}, {{1, "1110", "5"}, {2, "4100", "5"}}, QStringLiteral("AB"));
    o.modules = {QStringLiteral("AR")};
    ASSERT_EQ(runOn(conn, "t", [&](LedgerRun& r) { transferJournal(r, o, nullptr); }), RunOutcome::Done);
    voucher("JV010", {2024, 6, 2}, 0, {{"1110", "-", "-", "3", "0"}, {"4100", "-", "-", "0", "3"}});
    staged("SAL", "SV050", {2024, 6, 3}, {{1, "1110", "8"}, {2, "4100", "8"}});
    o.modules = {QStringLiteral("SAL")};
    ASSERT_EQ(runOn(conn, "t", [&](LedgerRun& r) { transferJournal(r, o, nullptr); }), RunOutcome::Done);
    o.modules = {QStringLiteral("SAL"), QStringLiteral("AR")};  // in the window's list order

    const QString text = connectionText();
    struct Elsewhere {
        pid_t process = -1;
        qint64 backend = 0;
    };
    // A run in a process of its own; its backend as soon as it is known, its outcome the exit code.
    const auto startElsewhere = [&](const QString& name, const std::function<void(LedgerRun&)>& body) {
        int fds[2];
        Elsewhere e;
        if (::pipe(fds) != 0) return e;
        e.process = ::fork();
        if (e.process == 0) {
            ::close(fds[0]);
            int code = 100;
            {
                Connection c;
                if (c.Open(text)) {
                    const qint64 backend = c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
                    if (::write(fds[1], &backend, sizeof backend) == sizeof backend) {
                        LedgerRun r(c, name, 1);
                        code = int(r.run([&] { body(r); }));
                    }
                }
            }
            _exit(code);
        }
        ::close(fds[1]);
        if (e.process > 0 && ::read(fds[0], &e.backend, sizeof e.backend) != sizeof e.backend) e.backend = 0;
        ::close(fds[0]);
        return e;
    };
    const auto outcomeOf = [](const Elsewhere& e) {
        int status = 0;
        if (e.process <= 0 || waitpid(e.process, &status, 0) != e.process || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    };
    Connection watch;
    ASSERT_TRUE(watch.Open(text));
    const auto waits = [&](const Elsewhere& e) {
        QElapsedTimer since;
        since.start();
        while (since.elapsed() < 30000) {
            if (waitsOnALock(watch, e.backend)) return true;
            if (watch.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {e.backend})
                    .toLongLong() == 0)
                return false;
        }
        return false;
    };

    Connection third;
    ASSERT_TRUE(third.Open(text));
    auto holding = std::make_unique<Transaction>(third);
    {
        QSqlQuery q =
            third.Query(QStringLiteral("SELECT docno FROM tb_gl_trans WHERE bookid = 'JV' AND docno = 'JV010'") +
                        third.dialect().lockRowsClause());
        while (q.next()) {}
    }
    const Elsewhere posting =
        startElsewhere(QStringLiteral("gl_post"), [&](LedgerRun& r) { postVouchers(r, june, false); });
    ASSERT_GT(posting.backend, 0);
    EXPECT_TRUE(waits(posting));
    const Elsewhere transfer =
        startElsewhere(QStringLiteral("gl_transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); });
    ASSERT_GT(transfer.backend, 0);
    EXPECT_EQ(outcomeOf(transfer), int(RunOutcome::Done)) << "the transfer waited for the posting run";
    holding->commit();
    // Until both have ended, the two never wait on each other at once (a ring the server
    // would break as a deadlock).
    bool ring = false;
    QElapsedTimer since;
    since.start();
    while (!ring && since.elapsed() < 30000) {
        watch.Scalar(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        ring = watch
                   .Scalar(QStringLiteral("SELECT CAST(? AS INTEGER) = ANY(pg_blocking_pids(CAST(? AS INTEGER))) AND "
                                          "CAST(? AS INTEGER) = ANY(pg_blocking_pids(CAST(? AS INTEGER)))"),
                           {transfer.backend, posting.backend, posting.backend, transfer.backend})
                   .toBool();
        if (textFromDb(watch.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid IN (?, ?)"),
                                    {posting.backend, transfer.backend})) == QLatin1String("0"))
            break;
    }
    EXPECT_EQ(outcomeOf(posting), int(RunOutcome::Done));
    EXPECT_FALSE(ring) << "the transfer and the posting run waited on each other";
    // The posting run took every voucher of June, the one the transfer made again among them.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT bookid, docno, postgl FROM tb_gl_trans WHERE docdate >= ? ORDER BY "
                                    "bookid, docno"),
                     {QDate(2024, 6, 1)}),
              (QStringList{QStringLiteral("AB|RV001|1"), QStringLiteral("JV|JV010|1"), QStringLiteral("SB|SV050|1")}));
}

TEST_P(LedgerRunsTest, VerificationListsEachKindOfFaultWithinTheRanges) {
    voucher("JV005", {2024, 4, 1}, 1, {{"9999", "-", "-", "5", "0"}, {"9999", "-", "-", "0", "5"}});
    voucher("JV006", {2024, 4, 2}, 0, {{"1100", "-", "-", "5", "0"}, {"1110", "-", "-", "0", "4"}});
    conn.Execute(QStringLiteral("UPDATE tb_gl_beginterm SET amountcr = 499.5 WHERE accno = '3100'"));
    VerifyResult v;
    ASSERT_EQ(runOn(conn, "v", [&](LedgerRun& r) { v = verifyLedger(r, {}); }), RunOutcome::Done);
    ASSERT_EQ(v.missingAccounts.size(), 2);  // one row per line, posted vouchers included
    EXPECT_EQ(v.missingAccounts[0].mid(1, 3), (QStringList{"JV005", "JV", "9999"}));
    ASSERT_EQ(v.unbalanced.size(), 1);
    EXPECT_EQ(v.unbalanced[0][1], QStringLiteral("JV006"));
    EXPECT_EQ(v.opening, (RunRows{{QStringLiteral("ยอดยกมาต้นปี ไม่สมดุลย์"), "500.00", "499.50", "0.50"}}));
    ASSERT_EQ(v.controlAccounts.size(), 1);
    EXPECT_EQ(v.controlAccounts[0][3], QStringLiteral("1100"));

    // The ranges narrow the journal checks; a quote in a bound is only a value.
    VoucherRanges r;
    r.docFrom = QStringLiteral("JV006");
    r.bookFrom = QStringLiteral("J'");
    ASSERT_EQ(runOn(conn, "v", [&](LedgerRun& run) { v = verifyLedger(run, r); }), RunOutcome::Done)
        << lastMessage.toStdString();
    EXPECT_TRUE(v.missingAccounts.isEmpty());
    EXPECT_EQ(v.unbalanced.size(), 1);
    EXPECT_EQ(v.opening.size(), 1);
}

// The openings of two accounts, each the most an opening holds, add up past its eighteen
// figures: the check of the openings tells their sums whole.
TEST_P(LedgerRunsTest, TheCheckOfTheOpeningsSumsThemPastEighteenFigures) {
    const QVariant most = QVariant::fromValue(D("99999999999999.99"));
    conn.Execute(QStringLiteral("UPDATE tb_gl_beginterm SET amountdr = ? WHERE accno = '1110'"), {most});
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) "
                                "VALUES ('1120', '-', '-', ?, 0, 0)"),
                 {most});
    VerifyResult v;
    ASSERT_EQ(runOn(conn, "v", [&](LedgerRun& r) { v = verifyLedger(r, {}); }), RunOutcome::Done)
        << lastMessage.toStdString();
    EXPECT_EQ(v.opening, (RunRows{{QStringLiteral("ยอดยกมาต้นปี ไม่สมดุลย์"), "199,999,999,999,999.98", "500.00",
                                   "199,999,999,999,499.98"}}));
}

// One voucher with a line on a missing account, one on a control account, one on an
// account written in other case and one without an account: each kind listed once, the
// same with a date range as without.
TEST_P(LedgerRunsTest, VerificationTellsTheFaultsOfOneVoucherApart) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                       "VALUES ('A200', 'A200', '1100', 3, 1, 0)"));
    voucher("JV008", {2024, 5, 1}, 0,
            {{"a200", "-", "-", "5", "0"}, {"1100", "-", "-", "0", "2"}, {"8888", "-", "-", "0", "3"}});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                       "amountdr, amountcr, rowitem) VALUES ('GL', 'JV', 'JV008', NULL, '-', '-', 0, 0, 9)"));
    VoucherRanges may;
    may.dateFrom = QStringLiteral("01/05/2024");
    may.dateTo = QStringLiteral("31/05/2024");
    for (const VoucherRanges& r : {VoucherRanges{}, may}) {
        VerifyResult v;
        ASSERT_EQ(runOn(conn, "v", [&](LedgerRun& run) { v = verifyLedger(run, r); }), RunOutcome::Done)
            << lastMessage.toStdString();
        ASSERT_EQ(v.missingAccounts.size(), 1) << r.dateFrom.toStdString();
        EXPECT_EQ(v.missingAccounts[0].mid(1, 3), (QStringList{"JV008", "JV", "8888"}));
        ASSERT_EQ(v.controlAccounts.size(), 1);
        EXPECT_EQ(v.controlAccounts[0].mid(1, 3), (QStringList{"JV008", "JV", "1100"}));
        EXPECT_TRUE(v.unbalanced.isEmpty());
    }
    PostResult result;
    ASSERT_EQ(runOn(conn, "p", [&](LedgerRun& r) { result = postVouchers(r, may, true); }), RunOutcome::Done);
    EXPECT_EQ(result.posted, 0);
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_EQ(result.problems[0][1], QStringLiteral("JV008"));
}

TEST_P(LedgerRunsTest, PostingWithChecksLeavesFlaggedVouchersUnposted) {
    voucher("JV005", {2024, 4, 1}, 0, {{"9999", "-", "-", "5", "0"}, {"1110", "-", "-", "0", "5"}});
    voucher("JV006", {2024, 4, 2}, 0, {{"5100", "-", "-", "5", "0"}, {"1110", "-", "-", "0", "4"}});
    voucher("JV007", {2024, 4, 3}, 0, {{"5100", "-", "-", "5", "0"}, {"1110", "-", "-", "0", "5"}},
            QStringLiteral("JW"));
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = NULL WHERE docno = 'JV003'"));
    PostResult result;
    ASSERT_EQ(runOn(conn, "p", [&](LedgerRun& r) { result = postVouchers(r, {}, true); }), RunOutcome::Done);
    EXPECT_EQ(result.posted, 2);
    ASSERT_EQ(result.passed.size(), 2);
    EXPECT_EQ(result.passed[0][1], QStringLiteral("JV003"));
    EXPECT_EQ(result.passed[1][1], QStringLiteral("JV007"));
    ASSERT_EQ(result.problems.size(), 2);
    EXPECT_EQ(result.problems[0][1], QStringLiteral("JV005"));
    EXPECT_EQ(result.problems[1][1], QStringLiteral("JV006"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_gl_trans WHERE postgl = 0 ORDER BY docno")),
              (QStringList{QStringLiteral("JV005"), QStringLiteral("JV006")}));

    // A range: only the book JW's vouchers would be posted.
    VoucherRanges jw;
    jw.bookFrom = jw.bookTo = QStringLiteral("JW");
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 0"));
    ASSERT_EQ(runOn(conn, "p", [&](LedgerRun& r) { result = postVouchers(r, jw, false); }), RunOutcome::Done);
    EXPECT_EQ(result.posted, 1);

    // Checks within ranges: the flagged vouchers of the range stay out, the others go.
    VoucherRanges jv;
    jv.bookFrom = jv.bookTo = QStringLiteral("JV");
    jv.docFrom = QStringLiteral("JV004");
    ASSERT_EQ(runOn(conn, "p", [&](LedgerRun& r) { result = postVouchers(r, jv, true); }), RunOutcome::Done)
        << lastMessage.toStdString();
    EXPECT_EQ(result.posted, 1);
    ASSERT_EQ(result.passed.size(), 1);
    EXPECT_EQ(result.passed[0][1], QStringLiteral("JV004"));
    EXPECT_EQ(result.problems.size(), 2);
}

// While a post reads what it posts (the check of the transferred vouchers' documents, the
// flags, the list), another workstation's save is taken at once: on SQLite the post reads beside
// the writers in the company's write-ahead log and takes the write lock only to post; on the
// server it locks only the vouchers it posts. A save made after the post read its vouchers has
// its way: in its turn at writing the post reads its vouchers again by their keys, so one removed
// meanwhile is neither posted nor listed and one that lost its balance stays unposted among the
// flagged (on the server such a save waits for the post, which locked the voucher first).
TEST_P(LedgerRunsTest, ASaveBesideAPostIsTakenAtOnceAndWhatItChangedMeanwhileIsPostedAsItStands) {
    voucher("JV005", {2024, 4, 1}, 0, {{"5100", "-", "-", "5", "0"}, {"1110", "-", "-", "0", "5"}});
    voucher("JV006", {2024, 4, 2}, 0, {{"5100", "-", "-", "6", "0"}, {"1110", "-", "-", "0", "6"}});
    voucher("JV007", {2024, 4, 3}, 0, {{"5100", "-", "-", "7", "0"}, {"1110", "-", "-", "0", "7"}});
    Connection desk;
    ASSERT_TRUE(desk.Open(connectionText()));
    desk.setLockTimeout(1000);
    QStringList saved, faults;
    const auto save = [&](const QString& what, const QStringList& sql) {
        try {
            Transaction tx(desk);
            for (const QString& s : sql) desk.Execute(s);
            tx.commit();
            saved << what;
        } catch (const std::exception& e) {
            faults << QString::fromLocal8Bit(e.what());
        }
    };
    const bool beside = !isPg();
    // The post's steps with the checks on: the chart, the vouchers, the list, the post.
    runHooks.stepped = [&](const QString&, int step) {
        if (step == 1)
            save(QStringLiteral("other"), {QStringLiteral("UPDATE tb_gl_accchart SET accname = 'saved' WHERE accno = "
                                                          "'1110'")});
        if (step == 4 && beside) {
            save(QStringLiteral("removed"), {QStringLiteral("DELETE FROM tb_gl_transsub WHERE docno = 'JV005'"),
                                             QStringLiteral("DELETE FROM tb_gl_trans WHERE docno = 'JV005'")});
            save(QStringLiteral("unbalanced"), {QStringLiteral("UPDATE tb_gl_transsub SET amountcr = 4 WHERE docno = "
                                                               "'JV006' AND accno = '1110'")});
        }
    };
    PostResult result;
    ASSERT_EQ(runOn(conn, "p", [&](LedgerRun& r) { result = postVouchers(r, {}, true); }), RunOutcome::Done)
        << lastMessage.toStdString();
    runHooks.stepped = nullptr;
    const QStringList expected =
        beside ? QStringList{QStringLiteral("other"), QStringLiteral("removed"), QStringLiteral("unbalanced")}
               : QStringList{QStringLiteral("other")};
    EXPECT_EQ(saved, expected) << faults.join(u'\n').toStdString();
    QStringList passed, problems;
    for (const QStringList& row : result.passed) passed << row.value(1);
    for (const QStringList& row : result.problems) problems << row.value(1);
    EXPECT_EQ(result.posted, passed.size());
    EXPECT_TRUE(passed.contains(QStringLiteral("JV007")));
    EXPECT_EQ(passed.contains(QStringLiteral("JV005")), !beside);
    EXPECT_EQ(passed.contains(QStringLiteral("JV006")), !beside);
    EXPECT_EQ(problems.contains(QStringLiteral("JV006")), beside);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, postgl FROM tb_gl_trans WHERE docno IN ('JV005', 'JV006', "
                                    "'JV007') ORDER BY docno")),
              (beside ? QStringList{QStringLiteral("JV006|0"), QStringLiteral("JV007|1")}
                      : QStringList{QStringLiteral("JV005|1"), QStringLiteral("JV006|1"), QStringLiteral("JV007|1")}));
}

// A run that read beside the saves knows, once it holds the write lock, whether another
// workstation committed since it began reading (a post reads its pieces' vouchers again only
// then): a commit before it began is no change, one while it read is, and it stays known so
// through the pieces of the part. Where it does not read beside them (the server), it is
// always taken as changed.
TEST_P(LedgerRunsTest, ARunReadingBesideTheSavesKnowsWhetherAnotherCommittedSinceItRead) {
    Connection desk;
    ASSERT_TRUE(desk.Open(connectionText()));
    desk.setLockTimeout(1000);
    int saves = 0;
    const auto save = [&] {
        Transaction tx(desk);
        desk.Execute(QStringLiteral("UPDATE tb_gl_accchart SET accname = ? WHERE accno = '1110'"),
                     {QStringLiteral("saved %1").arg(++saves)});
        tx.commit();
    };
    QVector<bool> changed;
    for (const bool meanwhile : {false, true}) {
        save();  // before the run
        ASSERT_EQ(runOn(conn, "r",
                        [&](LedgerRun& r) {
                            r.readBeforeWriting();
                            if (meanwhile) save();
                            r.writing();
                            changed << r.changedSinceRead();
                            r.endPart(1, 2);  // nobody waits: the part goes on
                            r.writing();
                            changed << r.changedSinceRead();
                        }),
                  RunOutcome::Done)
            << lastMessage.toStdString();
    }
    EXPECT_EQ(saves, 3);
    const QVector<bool> expected =
        isPg() ? QVector<bool>{true, true, true, true} : QVector<bool>{false, false, true, true};
    EXPECT_EQ(changed, expected);
}

// A save that commits a voucher in the books and months a post moves, as the post goes, folds
// its months into the kept months the post folds its own into at its end: the post reads what is
// committed at each of its statements (on the server it ran on one snapshot, and its end met the
// save's months as a conflict and ran the whole post again), so it is taken at its first try. It
// posts that voucher too where it reads beside the saves; on the server it posts the vouchers it
// locked as it began, and the next post takes the new one.
TEST_P(LedgerRunsTest, APostBesideASaveOfItsBooksMonthsIsTakenAtItsFirstTry) {
    voucher("JV005", {2024, 4, 1}, 0, {{"5100", "-", "-", "5", "0"}, {"1110", "-", "-", "0", "5"}});
    Connection desk;
    ASSERT_TRUE(desk.Open(connectionText()));
    desk.setLockTimeout(1000);
    int tries = 0;
    runHooks.stepped = [&](const QString&, int step) {
        if (step != 1 || ++tries > 1) return;
        Transaction tx(desk);
        desk.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                    "postgl) VALUES ('GL', 'JV', 'JV008', ?, 'v JV008', 0, 0)"),
                     {QDate(2024, 4, 2)});
        for (const auto& [accno, dr, cr, row] : {std::tuple{"5100", 8, 0, 1}, std::tuple{"1110", 0, 8, 2}})
            desk.Execute(
                QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                               "amountdr, amountcr, rowitem) VALUES ('GL', 'JV', 'JV008', ?, '-', '-', ?, ?, ?)"),
                {QLatin1String(accno), dr, cr, row});
        tx.commit();
    };
    PostResult result;
    ASSERT_EQ(runOn(conn, "p", [&](LedgerRun& r) { result = postVouchers(r, {}, true); }), RunOutcome::Done)
        << lastMessage.toStdString();
    runHooks.stepped = nullptr;
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, postgl FROM tb_gl_trans WHERE docno IN ('JV005', 'JV008') ORDER BY "
                                    "docno")),
              (QStringList{QStringLiteral("JV005|1"), isPg() ? QStringLiteral("JV008|0") : QStringLiteral("JV008|1")}));
    const auto [kept, rebuilt] = keptAndRebuiltLedgerMonths(conn);
    EXPECT_EQ(kept, rebuilt);
}

TEST_P(LedgerRunsTest, CancellationArchivesTheVouchersWithTheReason) {
    conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = 0"));  // a locked period is refused
    VoucherRanges january;
    january.dateFrom = QStringLiteral("01/01/2567");
    january.dateTo = QStringLiteral("31/01/2024");
    int n = 0;
    ASSERT_EQ(runOn(conn, "c", [&](LedgerRun& r) { n = cancelPosting(r, january, QStringLiteral("  it's wrong ")); }),
              RunOutcome::Done);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, desccancel FROM tb_gl_cancel")),
              QStringList{QStringLiteral("JV001|it's wrong")});
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_cancelsub WHERE docno = 'JV001'")).toInt(), 2);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT postgl FROM tb_gl_trans WHERE docno = 'JV001'")).toInt(), 0);

    // Redated and posted again, then cancelled over another range: its old archive rows
    // are replaced instead of the run failing on the archive's key.
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1, docdate = ? WHERE docno = 'JV001'"),
                 {QDate(2024, 5, 5)});
    VoucherRanges may;
    may.dateFrom = QStringLiteral("01/05/2024");
    may.dateTo = QStringLiteral("31/05/2024");
    ASSERT_EQ(runOn(conn, "c", [&](LedgerRun& r) { n = cancelPosting(r, may, QString()); }), RunOutcome::Done)
        << lastMessage.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, desccancel FROM tb_gl_cancel")),
              QStringList{QStringLiteral("JV001|")});
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_cancelsub")).toInt(), 2);
}

// The journal's kept months stay the journal's own through every run that writes it: the
// staged vouchers' transfer, posting, the cancellation, the single voucher's cancellation and
// the year-end close.
TEST_P(LedgerRunsTest, EveryRunKeepsTheJournalsMonthsAsARebuildMakesThem) {
    conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = 0"));
    const auto agree = [&](const char* after) {
        const auto [kept, rebuilt] = keptAndRebuiltLedgerMonths(conn);
        EXPECT_EQ(kept, rebuilt) << after;
        return kept;
    };
    const QStringList fixture = agree("the fixture");
    ASSERT_FALSE(fixture.isEmpty());
    TransferOptions t;
    t.modules = {QStringLiteral("SAL")};
    t.dateFrom = {2024, 1, 1};
    t.dateTo = {2024, 1, 31};
    t.employee = QStringLiteral("E01");
    ASSERT_EQ(runOn(conn, "t", [&](LedgerRun& r) { transferJournal(r, t, nullptr); }), RunOutcome::Done);
    const QStringList transferred = agree("the transfer");
    EXPECT_EQ(transferred.filter(QStringLiteral("4100 SB ")).size(), 1) << transferred.join(u',').toStdString();
    ASSERT_EQ(runOn(conn, "p", [&](LedgerRun& r) { postVouchers(r, {}, false); }), RunOutcome::Done);
    agree("posting");
    VoucherRanges january;
    january.dateFrom = QStringLiteral("01/01/2024");
    january.dateTo = QStringLiteral("31/01/2024");
    ASSERT_EQ(runOn(conn, "c", [&](LedgerRun& r) { cancelPosting(r, january, QStringLiteral("x")); }), RunOutcome::Done)
        << lastMessage.toStdString();
    agree("the cancellation");
    ASSERT_EQ(runOn(conn, "p", [&](LedgerRun& r) { postVouchers(r, {}, false); }), RunOutcome::Done);
    ASSERT_EQ(runOn(conn, "v",
                    [&](LedgerRun& r) {
                        cancelPostedVoucher(r, QStringLiteral("JV"), QStringLiteral("JV002"), QStringLiteral("y"),
                                            QStringLiteral("E01"));
                    }),
              RunOutcome::Done)
        << lastMessage.toStdString();
    agree("a voucher's cancellation");
    ASSERT_EQ(runOn(conn, "p", [&](LedgerRun& r) { postVouchers(r, {}, false); }), RunOutcome::Done);
    ASSERT_EQ(close(2024), RunOutcome::Done) << lastMessage.toStdString();
    EXPECT_TRUE(agree("the close").isEmpty());
}

TEST_P(LedgerRunsTest, YearEndCloseCarriesEveryBalanceAndNamesItsBackup) {
    ASSERT_EQ(runOn(conn, "a", [](LedgerRun& r) { accumulatePeriods(r, 1, 12); }), RunOutcome::Done);
    // An account opened after the accumulation, with an opening balance but no period row.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                       "VALUES ('1130', 'new', '1100', 3, 1, 0)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) "
                       "VALUES ('1130', '-', '-', 70, 0, 0)"));
    conn.Execute(QStringLiteral("UPDATE tb_gl_beginterm SET amountcr = 570 WHERE accno = '3100'"));

    // An unposted voucher of the year would be stranded: refused, naming the posting menu.
    QStringList before = books();
    ASSERT_EQ(close(2024), RunOutcome::Refused);
    EXPECT_TRUE(lastMessage.contains(QStringLiteral("(1 เอกสาร)"))) << lastMessage.toStdString();
    EXPECT_TRUE(lastMessage.contains(QStringLiteral("เมนู 10.7)"))) << lastMessage.toStdString();
    EXPECT_EQ(books(), before);
    EXPECT_FALSE(QFileInfo::exists(backupPath()));

    // Posted after the last accumulation: the close accumulates it itself.
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'JV003'"));
    ASSERT_EQ(close(2024), RunOutcome::Done) << lastMessage.toStdString();
    EXPECT_TRUE(QFileInfo::exists(backupPath()));
    // Income 100.3 less expense 40.45 is a profit of 59.85 into the retained earnings.
    EXPECT_EQ(openings(), (QStringList{QStringLiteral("1110|-|-|590|0"), QStringLiteral("1110|D2|P1|0.1|0"),
                                       QStringLiteral("1120|-|-|0|30.25"), QStringLiteral("1130|-|-|70|0"),
                                       QStringLiteral("3100|-|-|0|629.85")}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_gl_trans")), QStringList());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT glyear FROM tb_gl_period")), QStringList{QStringLiteral("2025")});
    EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT ndate FROM tb_gl_periodsub WHERE glperiod = 2"))),
              QDate(2025, 2, 28));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT SUM(gllock) FROM tb_gl_periodsub")).toInt(), 0);
    // The closed year's rows record it, with its first and last day.
    EXPECT_EQ(closedThrough(conn), QDate(2024, 12, 31));
    EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT MIN(bdate) FROM tb_gl_accum_year WHERE glyear = 2024"))),
              QDate(2024, 1, 1));
}

// Amounts at 10^13, whose sums a double cannot hold to four places, come out of the
// accumulation, the control-account roll-up and the year-end close exactly: the figures
// PostgreSQL gives, on both engines.
TEST_P(LedgerRunsTest, AmountsAtTenToTheThirteenStayExactThroughEveryRun) {
    // Their sum needs 18 digits, which no double holds.
    const Decimal a = D("1234567890123.4567"), b = D("9876543210987.6549");
    voucher("JV100", {2024, 3, 15}, 1,
            {{"5100", "-", "-", "1234567890123.4567", "0"},
             {"5100", "-", "-", "9876543210987.6549", "0"},
             {"1110", "-", "-", "0", "11111111101111.1116"}});
    ASSERT_EQ(runOn(conn, "acc", [](LedgerRun& r) { accumulatePeriods(r, 1, 12); }), RunOutcome::Done)
        << lastMessage.toStdString();
    const QString row =
        QStringLiteral("SELECT period%1 FROM tb_gl_accum WHERE accno = ? AND depid = '-' AND projectid = '-'");
    EXPECT_EQ(dec(row.arg(3), {"5100"}), a + b);
    EXPECT_EQ(dec(row.arg(3), {"5000"}), a + b + D("0.2"));  // with the department's row
    EXPECT_EQ(dec(row.arg(3), {"1110"}), -(a + b));
    EXPECT_EQ(dec(row.arg(3), {"1100"}), -(a + b) + D("0.1") + D("0.3") - D("0.1") - D("0.2"));
    EXPECT_EQ(dec(row.arg(3), {"1000"}), dec(row.arg(3), {"1100"}));
    // The periods of the detail accounts still balance to nothing.
    EXPECT_TRUE(dec(QStringLiteral("SELECT SUM(a.period3) FROM tb_gl_accum a JOIN tb_gl_accchart c "
                                   "ON c.accno = a.accno WHERE c.flag = 0"))
                    .isZero());

    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docno = 'JV003'"));
    ASSERT_EQ(close(2024), RunOutcome::Done) << lastMessage.toStdString();
    EXPECT_EQ(dec(QStringLiteral("SELECT period3 FROM tb_gl_accum_year WHERE glyear = 2024 AND accno = '5100' "
                                 "AND depid = '-' AND projectid = '-'")),
              a + b);
    // The profit, 59.85 less the two amounts, goes into the retained earnings.
    const QStringList carried{QStringLiteral("1110|-|-|0|11111111100521.1116"), QStringLiteral("1110|D2|P1|0.1|0"),
                              QStringLiteral("1120|-|-|0|30.25"), QStringLiteral("3100|-|-|11111111100551.2616|0")};
    EXPECT_EQ(openings(), carried);
    // The next year, with nothing posted, brings those openings forward and carries them again.
    ASSERT_EQ(close(2025), RunOutcome::Done) << lastMessage.toStdString();
    EXPECT_EQ(dec(QStringLiteral("SELECT amount_bf FROM tb_gl_accum_year WHERE glyear = 2025 AND accno = '1110' "
                                 "AND depid = '-' AND projectid = '-'")),
              D("590") - (a + b));
    EXPECT_EQ(openings(), carried);
}

// Each account's balance as a table that keeps it holds it: accno and the sum, read exactly.
QStringList keptSums(Connection& conn, const QString& sql) {
    QStringList out;
    QSqlQuery q = conn.Query(sql);
    while (q.next()) out << q.value(0).toString() + u'|' + decimalSumFromDb(q.value(1)).toString(2);
    return out;
}

// A period's and a year's balance of an account are sums of its lines, which pass the lines'
// eighteen figures: three posted vouchers of 99,999,999,999,999.99 in April, on an expense
// account against an income account (whose year the close takes to the retained earnings,
// carrying no opening). Every table that keeps such a sum holds it whole from its own run (the
// accumulation window's, the year-end close), and the company is backed up and restored with
// it as it was.
TEST_P(LedgerRunsTest, BalancesPastEighteenFiguresAreKeptBackedUpAndRestoredWhole) {
    msgAnswer = MsgAnswer::Yes;
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1"));
    for (const char* docno : {"JV101", "JV102", "JV103"})
        voucher(QString::fromLatin1(docno), {2024, 4, 10}, 1,
                {{"5100", "-", "-", "99999999999999.99", "0"}, {"4100", "-", "-", "0", "99999999999999.99"}});
    const QString sum = QStringLiteral("299,999,999,999,999.97");
    const QString plain = QStringLiteral("299999999999999.97");
    const struct Case {
        const char* table;
        std::function<void()> run;
        QString rows;  // accno and April's balance
        QStringList kept;
    } cases[] = {
        {"tb_gl_accum",
         [&] {
             frm_Gl_Cal cal;
             cal.cboPeriod[0]->setCurrentIndex(0);
             cal.cboPeriod[1]->setCurrentIndex(11);
             cal.cmdStart->click();
             ASSERT_FALSE(prompts.isEmpty());
             EXPECT_EQ(prompts.last(), QStringLiteral("สิ้นสุด การคำนวนยอดสะสม..")) << prompts.join(u'\n').toStdString();
         },
         QStringLiteral("SELECT accno, period4 FROM tb_gl_accum WHERE depid = '-' AND projectid = '-' AND accno IN "
                        "('4000', '4100', '5000', '5100') ORDER BY accno"),
         {"4000|-" + plain, "4100|-" + plain, "5000|" + plain, "5100|" + plain}},
        {"tb_gl_accum_year",
         [&] { ASSERT_EQ(close(2024), RunOutcome::Done) << lastMessage.toStdString(); },
         QStringLiteral("SELECT accno, period4 FROM tb_gl_accum_year WHERE glyear = 2024 AND depid = '-' AND "
                        "projectid = '-' AND accno IN ('4100', '5100') ORDER BY accno"),
         {"4100|-" + plain, "5100|" + plain}},
    };
    const QString zip = QDir(tempPath()).filePath(QStringLiteral("sums.zip"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        c.run();
        if (HasFatalFailure()) return;
        EXPECT_TRUE(errorTexts.isEmpty()) << errorTexts.join(u'\n').toStdString();
        EXPECT_EQ(keptSums(conn, c.rows), c.kept);
        QString error;
        ASSERT_TRUE(BackupRestore().backupDatabase(conn, zip, {}, &error)) << error.toStdString();
        conn.Execute(QStringLiteral("UPDATE %1 SET period4 = 0").arg(QLatin1String(c.table)));
        ASSERT_TRUE(BackupRestore().restoreDatabase(conn, zip, {}, &error)) << error.toStdString();
        EXPECT_EQ(keptSums(conn, c.rows), c.kept);
    }
    EXPECT_EQ(decimalSumFromDb(conn.Scalar(QStringLiteral("SELECT period4 FROM tb_gl_accum_year WHERE accno = "
                                                          "'5100' AND depid = '-' AND projectid = '-'")))
                  .format(2),
              sum);
}

// A control account's period balance is its children's summed, exactly to the kept sums' 38
// figures: the children's balances of periods the run does not accumulate, each period's sum
// in another of the forms the engine gives a sum (an integer past 64 bits, one past what a
// count of twelve places holds, the most a kept sum holds). Both levels above the children
// hold their sum, added here from the children's rows as the table keeps them, and the
// company is backed up and restored with it as it was.
TEST_P(LedgerRunsTest, AControlAccountsBalanceIsItsChildrensSumToThirtyEightFigures) {
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1"));
    ASSERT_EQ(runOn(conn, "acc", [](LedgerRun& r) { accumulatePeriods(r, 1, 12); }), RunOutcome::Done)
        << lastMessage.toStdString();
    const struct {
        int period;
        const char *first, *second;  // 1110's and 1120's
    } sums[] = {
        {10, "9223372036854775807", "1"},
        {11, "123456789012345678901234567.8901", "98765432109876543210987654.3211"},
        {12, "5000000000000000000000000000000000.1234", "4999999999999999999999999999999999.8765"},
    };
    for (const auto& s : sums)
        for (const auto& [accno, value] : {std::pair{"1110", s.first}, std::pair{"1120", s.second}})
            conn.Execute(
                QStringLiteral("UPDATE tb_gl_accum SET period%1 = ? WHERE accno = ? AND depid = '-' AND "
                               "projectid = '-'")
                    .arg(s.period),
                {QVariant::fromValue(*DecimalSum::parse(QString::fromLatin1(value))), QString::fromLatin1(accno)});
    ASSERT_EQ(runOn(conn, "acc", [](LedgerRun& r) { accumulatePeriods(r, 1, 3); }), RunOutcome::Done)
        << lastMessage.toStdString();
    // Each period of the children's rows, every department and project, added in C++.
    const auto childrens = [&](int period) {
        DecimalSum total;
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT period%1 FROM tb_gl_accum WHERE accno IN ('1110', '1120')").arg(period));
        while (q.next()) total += decimalSumFromDb(q.value(0));
        return total;
    };
    const auto kept = [&] {
        QStringList out;
        for (const auto& s : sums) {
            QSqlQuery q = conn.Query(QStringLiteral("SELECT accno, period%1 FROM tb_gl_accum WHERE accno IN ('1000', "
                                                    "'1100') AND depid = '-' AND projectid = '-' ORDER BY accno")
                                         .arg(s.period));
            while (q.next()) out << q.value(0).toString() + u'|' + decimalSumFromDb(q.value(1)).toString();
        }
        return out;
    };
    QStringList want;
    for (const auto& s : sums)
        for (const char* accno : {"1000", "1100"})
            want << QString::fromLatin1(accno) + u'|' + childrens(s.period).toString();
    EXPECT_EQ(want.last(), QStringLiteral("1100|9999999999999999999999999999999999.9999"));
    EXPECT_EQ(kept(), want);
    const QString zip = QDir(tempPath()).filePath(QStringLiteral("rolled.zip"));
    QString error;
    ASSERT_TRUE(BackupRestore().backupDatabase(conn, zip, {}, &error)) << error.toStdString();
    conn.Execute(QStringLiteral("UPDATE tb_gl_accum SET period10 = 0, period11 = 0, period12 = 0"));
    ASSERT_TRUE(BackupRestore().restoreDatabase(conn, zip, {}, &error)) << error.toStdString();
    EXPECT_EQ(kept(), want);
}

// A sum past what its table keeps is refused, naming the account, and the run leaves the
// books as they were: a control account's period balance past the kept sums' 38 figures (its
// children's balances of a period the run does not accumulate, each the most a kept sum
// holds), and a year's balance carried into the openings, which keep an opening's eighteen.
TEST_P(LedgerRunsTest, ASumPastWhatItsTableKeepsIsRefusedNamingTheAccount) {
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1"));
    const QVariant most = QVariant::fromValue(*DecimalSum::parse(u"9999999999999999999999999999999999.9999"));
    const struct Case {
        const char* what;
        std::function<void()> fill;
        std::function<RunOutcome()> run;
        QStringList told;
    } cases[] = {
        {"a control account's period balance past 38 figures",
         [&] {
             ASSERT_EQ(runOn(conn, "acc", [](LedgerRun& r) { accumulatePeriods(r, 1, 12); }), RunOutcome::Done);
             conn.Execute(QStringLiteral("UPDATE tb_gl_accum SET period12 = ? WHERE accno IN ('1110', '1120') AND "
                                         "depid = '-' AND projectid = '-'"),
                          {most});
         },
         [&] { return runOn(conn, "acc", [](LedgerRun& r) { accumulatePeriods(r, 1, 3); }); },
         {QStringLiteral("ยอดสะสมงวดที่ 12 ของบัญชี 1100 เกินกว่าที่เก็บได้"), QStringLiteral("ข้อมูลยังคงเดิม")}},
        {"a new opening past 18 figures",
         [&] {
             for (const char* docno : {"JV101", "JV102"})
                 voucher(QString::fromLatin1(docno), {2024, 4, 10}, 1,
                         {{"1110", "-", "-", "99999999999999.99", "0"}, {"3100", "-", "-", "0", "99999999999999.99"}});
         },
         [&] { return close(2024); },
         {QStringLiteral("ยอดยกมาของปีใหม่ของบัญชี 1110 เกินกว่าที่ยอดยกมาเก็บได้"), QStringLiteral("ข้อมูลยังคงเดิม")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.fill();
        if (HasFatalFailure()) return;
        const QStringList before = books();
        ASSERT_EQ(c.run(), RunOutcome::Refused) << lastMessage.toStdString();
        for (const QString& t : c.told) EXPECT_TRUE(lastMessage.contains(t)) << lastMessage.toStdString();
        EXPECT_EQ(books(), before);
    }
}

// Closing twice, or a year the periods do not stand in, never adds a year's movement again.
TEST_P(LedgerRunsTest, ACloseIsRefusedForAYearClosedOrNotOpenAndAnEmptyYearClosesUnchanged) {
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1"));
    const struct Step {
        const char* what;
        int year;
        bool movePeriods;
        const char* sql;  // run first
        RunOutcome outcome;
        const char* message;
    } steps[] = {
        {"not the open year", 2025, true, nullptr, RunOutcome::Refused, "ไม่ใช่ปีบัญชีปัจจุบัน"},
        {"periods kept", 2024, false, nullptr, RunOutcome::Done, nullptr},
        {"again", 2024, true, nullptr, RunOutcome::Refused, "ปีบัญชี 2567 ประมวลผลสิ้นปีไปแล้ว"},
        {"the year renamed, its dates kept", 2025, true, "UPDATE tb_gl_period SET glyear = 2025", RunOutcome::Refused,
         "อยู่ในปีที่ประมวลผลสิ้นปีแล้ว (ถึงวันที่ 31/12/2567)"},
        {"an earlier year", 2023, true, "UPDATE tb_gl_period SET glyear = 2023", RunOutcome::Refused,
         "ปีบัญชี 2567 ประมวลผลสิ้นปีไปแล้ว"},
    };
    const ThaiYears thai;
    QStringList opened;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.sql) conn.Execute(QString::fromUtf8(s.sql));
        const QStringList before = books();
        QFile::remove(backupPath());
        ASSERT_EQ(close(s.year, QStringLiteral("3100"), s.movePeriods), s.outcome) << lastMessage.toStdString();
        if (s.message) {
            EXPECT_TRUE(lastMessage.contains(QString::fromUtf8(s.message))) << lastMessage.toStdString();
            EXPECT_EQ(books(), before);
        }
        if (s.outcome == RunOutcome::Done) opened = openings();
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("1110|-|-|590|0"), QStringLiteral("1110|D2|P1|0.1|0"),
                                   QStringLiteral("1120|-|-|0|30.25"), QStringLiteral("3100|-|-|0|559.85")}));

    // The periods moved on by hand to the next year: it closes with nothing moved, the
    // opening balances as they were and still balanced; then it is closed in turn.
    conn.Execute(QStringLiteral("UPDATE tb_gl_period SET glyear = 2025"));
    for (int n = 1; n <= 12; ++n) {
        const QDate b(2025, n, 1);
        conn.Execute(
            QStringLiteral("UPDATE tb_gl_periodsub SET glyear = 2025, bdate = ?, ndate = ? WHERE glperiod = ?"),
            {b, b.addMonths(1).addDays(-1), n});
    }
    ASSERT_EQ(close(2025), RunOutcome::Done) << lastMessage.toStdString();
    EXPECT_EQ(openings(), opened);
    EXPECT_EQ(close(2026), RunOutcome::Done) << lastMessage.toStdString();
    EXPECT_EQ(openings(), opened);
    EXPECT_EQ(close(2026), RunOutcome::Refused);
    EXPECT_EQ(openings(), opened);
}

// Opening balances that would not balance are refused with the difference named, and
// nothing is kept: a posted voucher whose sides differ, a line on a control account.
TEST_P(LedgerRunsTest, ACloseWhoseNewOpeningsWouldNotBalanceIsRefused) {
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1"));
    const struct Case {
        const char* what;
        QVector<Line> lines;
        const char* difference;
    } cases[] = {
        {"sides differ", {{"1110", "-", "-", "5", "0"}}, "ผลต่าง 5.0000"},
        {"control account", {{"1100", "-", "-", "7.5", "0"}, {"1110", "-", "-", "0", "7.5"}}, "ผลต่าง -7.5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        voucher(QStringLiteral("JV009"), {2024, 5, 5}, 1, c.lines);
        const QStringList before = books();
        ASSERT_EQ(close(2024), RunOutcome::Refused) << lastMessage.toStdString();
        EXPECT_TRUE(lastMessage.contains(QString::fromUtf8(c.difference))) << lastMessage.toStdString();
        EXPECT_TRUE(lastMessage.contains(QStringLiteral("เมนู 10.6)"))) << lastMessage.toStdString();
        EXPECT_EQ(books(), before);
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE docno = 'JV009'"));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans WHERE docno = 'JV009'"));
    }
    EXPECT_EQ(close(2024), RunOutcome::Done) << lastMessage.toStdString();
}

TEST_P(LedgerRunsTest, CloseRefusesAYearWithAPeriodMissingOrOutOfStep) {
    const struct Case {
        int period;
        QDate end;  // the period's new last day; none: the period goes
        const char* message;
    } cases[] = {
        {1, {}, "งวดที่ 1 "},
        {6, {}, "งวดที่ 6 "},
        {12, {}, "งวดที่ 12 "},
        {6, {2024, 6, 20}, "งวดที่ 7 ไม่ได้เริ่มต่อจากวันสิ้นสุดของงวดที่ 6"},
        {3, {2024, 2, 27}, "งวดที่ 3 สิ้นสุดก่อนวันเริ่มต้น"},
    };
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_periodsub"));
        for (int n = 1; n <= 12; ++n) {
            const QDate b(2024, n, 1);
            if (n == c.period && !c.end.isValid()) continue;
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                                        "VALUES (2024, ?, ?, ?, 0)"),
                         {n, b, n == c.period ? c.end : b.addMonths(1).addDays(-1)});
        }
        const QStringList before = books();
        EXPECT_EQ(close(2024), RunOutcome::Refused);
        EXPECT_TRUE(lastMessage.contains(QString::fromUtf8(c.message))) << lastMessage.toStdString();
        EXPECT_EQ(books(), before);
        EXPECT_FALSE(QFileInfo::exists(backupPath()));
    }
    // A control account cannot take the year's result.
    EXPECT_EQ(close(2024, QStringLiteral("3000")), RunOutcome::Refused);
}

// The close holds the journal alone: no ledger run and no voucher save of its year goes
// beside it, here or at another workstation, and it waits for none of them to end.
TEST_P(LedgerRunsTest, TheCloseAndTheOtherRunsAndVoucherSavesExcludeEachOther) {
    Connection other;  // another workstation
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    const auto noRun = [](LedgerRun&) {};
    QString refusal;
    const QDate inYear(2024, 6, 1), nextYear(2025, 1, 2);

    // A posting run going here: a close elsewhere is refused; a voucher save elsewhere goes.
    RunOutcome closeThere = RunOutcome::Done;
    bool savedThere = false;
    ASSERT_EQ(runOn(conn, "gl_post",
                    [&](LedgerRun&) {
                        closeThere = runOn(other, "gl_closeyear", noRun, RunLockMode::Alone);
                        savedThere = holdJournalForVoucher(other, inYear, &refusal) != nullptr;
                    }),
              RunOutcome::Done);
    EXPECT_EQ(closeThere, RunOutcome::Busy);
    EXPECT_TRUE(savedThere);

    // A voucher save going elsewhere: the close is refused.
    {
        std::unique_ptr<UseMark> saving = holdJournalForVoucher(other, inYear, &refusal);
        ASSERT_TRUE(saving);
        EXPECT_EQ(runOn(conn, "gl_closeyear", noRun, RunLockMode::Alone), RunOutcome::Busy);
        EXPECT_EQ(lastMessage, closeBusyText());
    }

    // A close going here: every run and every save of its year is refused, here and
    // elsewhere; a save dated after the year goes.
    struct Seen {
        RunOutcome postThere, accumulateThere;
        bool savedHere, savedThere, savedNextYear;
        QString refusal;
    } seen{};
    ASSERT_EQ(runOn(
                  conn, "gl_closeyear",
                  [&](LedgerRun&) {
                      seen.postThere = runOn(other, "gl_post", noRun);
                      seen.accumulateThere = runOn(other, "gl_accumulate", noRun);
                      seen.savedHere = holdJournalForVoucher(conn, inYear, &seen.refusal) != nullptr;
                      seen.savedThere = holdJournalForVoucher(other, inYear, &refusal) != nullptr;
                      seen.savedNextYear = holdJournalForVoucher(other, nextYear, &refusal) != nullptr;
                  },
                  RunLockMode::Alone),
              RunOutcome::Done);
    EXPECT_EQ(seen.postThere, RunOutcome::Busy);
    EXPECT_EQ(seen.accumulateThere, RunOutcome::Busy);
    EXPECT_FALSE(seen.savedHere);
    EXPECT_FALSE(seen.savedThere);
    EXPECT_EQ(seen.refusal, closeRunningText());
    EXPECT_TRUE(seen.savedNextYear);

    // Ended: runs go again; once the year is closed, a save dated in it is refused.
    EXPECT_EQ(runOn(other, "gl_post", noRun), RunOutcome::Done);
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1"));
    ASSERT_EQ(close(2024), RunOutcome::Done) << lastMessage.toStdString();
    EXPECT_FALSE(holdJournalForVoucher(other, inYear, &refusal));
    EXPECT_EQ(refusal, closedYearText(QDate(2024, 12, 31)));
    EXPECT_TRUE(holdJournalForVoucher(other, nextYear, &refusal));
    // The close itself needs the journal alone.
    EXPECT_EQ(runOn(conn, "y",
                    [&](LedgerRun& r) {
                        closeYear(r, {2025, QStringLiteral("3100"), true, backupPath()});
                    }),
              RunOutcome::Failed);
}

// The window names the menus that exist and its backup file the year in the display era.
TEST_P(LedgerRunsTest, CloseWindowNamesItsMenusAndABuddhistBackupName) {
    const ThaiYears thai;
    EXPECT_EQ(frm_Gl_CloseYear::closeBackupName(2024, QDateTime(QDate(2026, 12, 18), QTime(9, 5, 7))),
              QStringLiteral("CloseYear2567_25691218_090507.zip"));
    frm_Gl_CloseYear w;
    EXPECT_TRUE(QFileInfo(w.txtBackup->text())
                    .fileName()
                    .startsWith(QStringLiteral("CloseYear2567_%1").arg(QDate::currentDate().year() + 543)))
        << w.txtBackup->text().toStdString();
    QStringList labels;
    for (QLabel* l : w.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("1. คำนวนยอดสะสม งวดที่ 1-12 (เมนู 10.11)")))
        << labels.join(u'\n').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("3. สำรองข้อมูล (เพี่อเก็บไว้ใช้ในภายหลัง)  (เมนู 12.1)")));
    msgAnswer = MsgAnswer::No;
    w.cmdStart->click();
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts.last().contains(QStringLiteral("(เมนู 10.11)\r\n")));
    EXPECT_TRUE(prompts.last().endsWith(QStringLiteral("(เมนู 12.1)")));

    // Through the window: refused while a voucher of the year is unposted, then closed.
    msgAnswer = MsgAnswer::Yes;
    w.txtAccno->setText(QStringLiteral("3100"));
    w.txtBackup->setText(backupPath());
    w.cmdStart->click();
    EXPECT_EQ(prompts.last(), unpostedInYearText(1));
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1"));
    w.cmdStart->click();
    EXPECT_TRUE(prompts.last().startsWith(QStringLiteral("ประมวลผลสิ้นปีเสร็จเรียบร้อย.."))) << prompts.last().toStdString();
    EXPECT_EQ(closedThrough(conn), QDate(2024, 12, 31));
}

// A run whose row another workstation changed after the run's snapshot was taken is run
// again from its start (PostgreSQL's serialization failure) until it is taken; when every
// try meets such a change until the connection's lock wait has passed, the user reads Thai
// and the books are as the other workstation left them.
TEST_P(LedgerRunsTest, ARunMeetingAnotherWorkstationsChangeIsRunAgainThenToldInThai) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES ('9990', 'start', 0)"));
    const struct {
        int meddles;  // tries met by another workstation's change; -1: every one
        int lockTimeout;
    } cases[] = {{1, Connection::kDefaultLockTimeout}, {5, Connection::kDefaultLockTimeout}, {-1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meddles);
        Connection runs;
        runs.LockTimeout = c.lockTimeout;
        ASSERT_TRUE(runs.Open(connectionText())) << runs.lastError().toStdString();
        int tries = 0;
        QElapsedTimer took;
        took.start();
        const RunOutcome o = runOn(runs, "gl_accumulate", [&](LedgerRun&) {
            ++tries;
            runs.Scalar(QStringLiteral("SELECT accname FROM tb_gl_accchart WHERE accno = '9990'"));
            // Another workstation's change after the snapshot (SQLite's writers take turns).
            if (isPg() && (c.meddles < 0 || tries <= c.meddles))
                other.Execute(QStringLiteral("UPDATE tb_gl_accchart SET accname = ? WHERE accno = '9990'"),
                              {QStringLiteral("other %1").arg(tries)});
            runs.Execute(QStringLiteral("UPDATE tb_gl_accchart SET accname = 'run' WHERE accno = '9990'"));
        });
        const qint64 ms = took.elapsed();
        const QString name =
            textFromDb(conn.Scalar(QStringLiteral("SELECT accname FROM tb_gl_accchart WHERE accno = '9990'")));
        if (!isPg() || c.meddles >= 0) {
            EXPECT_EQ(o, RunOutcome::Done) << lastMessage.toStdString();
            EXPECT_EQ(tries, isPg() ? c.meddles + 1 : 1);
            EXPECT_EQ(name, QStringLiteral("run"));
        } else {
            // Refused only once the wait has passed, after more tries than a few.
            EXPECT_EQ(o, RunOutcome::Failed);
            EXPECT_GE(ms, c.lockTimeout * 1000);
            EXPECT_GT(tries, 3);
            EXPECT_EQ(lastMessage, conflictRetriedText(tries));
            EXPECT_EQ(name, QStringLiteral("other %1").arg(tries));
        }
        conn.Execute(QStringLiteral("UPDATE tb_gl_accchart SET accname = 'start' WHERE accno = '9990'"));
    }
}

TEST_P(LedgerRunsTest, ASecondStartIsRefusedWhileOneHoldsTheLock) {
    Connection other;  // another workstation
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    // Another window of this program, on a connection and a thread of its own.
    Connection window;
    ASSERT_TRUE(window.Open(connectionText())) << window.lastError().toStdString();
    RunOutcome here = RunOutcome::Done, there = RunOutcome::Done, another = RunOutcome::Done,
               inTheWindow = RunOutcome::Busy;
    std::atomic_bool windowEnded{false};
    std::thread windowRun;
    ASSERT_EQ(runOn(conn, "gl_post",
                    [&](LedgerRun& r) {
                        r.step(QStringLiteral("hold"));
                        here = runOn(conn, "gl_post", [](LedgerRun&) {});
                        // Nor another run on the same connection, which would share the transaction.
                        another = runOn(conn, "gl_accumulate", [](LedgerRun&) {});
                        there = runOn(other, "gl_post", [](LedgerRun&) {});
                        // Another run on a connection of its own goes as at another workstation (on
                        // SQLite once this one has written).
                        windowRun = std::thread([&] {
                            LedgerRun accumulate(window, QStringLiteral("gl_accumulate"), 1);
                            inTheWindow = accumulate.run([] {});
                            windowEnded = true;
                        });
                        // Held until it has ended or waits for this run's writes.
                        QElapsedTimer since;
                        since.start();
                        while (!windowEnded && !conn.dialect().writersWaiting(conn) && since.elapsed() < 20000)
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }),
              RunOutcome::Done);
    windowRun.join();
    EXPECT_EQ(here, RunOutcome::Busy);
    EXPECT_EQ(there, RunOutcome::Busy);
    EXPECT_EQ(another, RunOutcome::Busy);
    EXPECT_EQ(inTheWindow, RunOutcome::Done);
    EXPECT_EQ(lastMessage, QString());
    // Given up with the run: the next start goes ahead.
    EXPECT_EQ(runOn(other, "gl_post", [](LedgerRun&) {}), RunOutcome::Done);
}

TEST_P(LedgerRunsTest, WindowsRunThroughTheirWidgets) {
    msgAnswer = MsgAnswer::Yes;
    frm_Gl_Cal cal;
    cal.cboPeriod[0]->setCurrentIndex(0);
    cal.cboPeriod[1]->setCurrentIndex(11);
    EXPECT_TRUE(cal.txtNDate[1]->Text().startsWith(QStringLiteral("31/12/")));
    cal.cmdStart->click();
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts.last(), QStringLiteral("สิ้นสุด การคำนวนยอดสะสม.."));
    EXPECT_TRUE(cal.cmdStart->isEnabled());
    EXPECT_EQ(dec(QStringLiteral("SELECT period1 FROM tb_gl_accum WHERE accno = '1000' AND depid = '-'")),
              Decimal(100));

    // Periods the wrong way round: refused, nothing run.
    cal.cboPeriod[0]->setCurrentIndex(4);
    cal.cboPeriod[1]->setCurrentIndex(2);
    cal.cmdStart->click();
    EXPECT_EQ(prompts.last(), QStringLiteral("โปรดตรวจสอบ การระบุงวดการคำนวน.."));

    voucher("JV005", {2024, 4, 1}, 0, {{"9999", "-", "-", "5", "0"}, {"1110", "-", "-", "0", "5"}});
    frm_Gl_Post post;
    post.chkVerifyData->setChecked(true);
    post.cmdStart->click();
    EXPECT_EQ(prompts.last(), QStringLiteral("สิ้นสุด ผ่านรายการแยกประเภท.."));
    EXPECT_EQ(post.page[0]->list->topLevelItemCount(), 1);  // JV003
    EXPECT_EQ(post.page[1]->list->topLevelItemCount(), 1);  // JV005
    EXPECT_EQ(post.lblDisplay[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(post.page[1]->list->topLevelItem(0)->text(1), QStringLiteral("JV005"));
}

// The post's count line, opened as the main window opens it (at its own size), has room for
// its counts however many figures they take: every text of the window is shown whole.
TEST_P(LedgerRunsTest, ThePostsCountLineHasRoomForItsCounts) {
    QMdiArea area;
    area.resize(1366, 768);
    area.show();
    auto* post = new frm_Gl_Post;
    area.addSubWindow(post)->show();
    for (const char* count : {"0", "12", "1234", "1234567"}) {
        SCOPED_TRACE(count);
        for (QLabel* shown : post->lblDisplay) shown->setText(QLatin1String(count));
        QApplication::processEvents();
        for (const QLabel* l : post->findChildren<QLabel*>()) {
            if (!l->isVisible()) continue;
            EXPECT_GE(l->width(), l->sizeHint().width()) << "cut: " << l->text().toStdString();
        }
    }
}

TEST_P(LedgerRunsTest, TransferDialogCountsItsModulesAndListsClashes) {
    msgAnswer = MsgAnswer::Yes;
    frm_Gl_Transfer2Trans dlg;
    ASSERT_EQ(dlg.ListView1->topLevelItemCount(), 6);
    EXPECT_EQ(dlg.ListView1->topLevelItem(0)->text(0), QStringLiteral("2. ซื้อ"));
    dlg.txtDocdate[0]->setText(QStringLiteral("01/01/2567"));
    dlg.txtDocdate[1]->setText(QStringLiteral("31/01/2024"));
    dlg.cmdDeSelectAll->click();
    dlg.ListView1->topLevelItem(1)->setCheckState(0, Qt::Checked);  // sales
    dlg.cmdOk->click();
    EXPECT_EQ(prompts.last(), QStringLiteral("สิ้นสุด การโอนรายวันเข้าระบบบัญชี.."));
    EXPECT_EQ(dlg.ListView1->topLevelItem(1)->text(1), QStringLiteral("1"));
    EXPECT_EQ(dlg.ListView1->topLevelItem(0)->text(1), QString());
    EXPECT_TRUE(dlg.cmdOk->isEnabled());

    // A clash with a manual voucher: refused, listed, nothing changed.
    staged("PUR", "JV001", {2024, 1, 2}, {{1, "5100", "1"}, {2, "1110", "1"}}, QStringLiteral("JV"));
    const QStringList before = books();
    dlg.cmdOk->click();
    EXPECT_TRUE(prompts.last().startsWith(QStringLiteral("เอกสารต่อไปนี้ มีการใช้แล้วในระบบบัญชี")));
    EXPECT_FALSE(dlg.lstConflict->isHidden());
    ASSERT_EQ(dlg.lstConflict->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.lstConflict->topLevelItem(0)->text(2), QStringLiteral("JV001"));
    EXPECT_EQ(books(), before);
}

// The documents that clash show their dates as the program shows a date everywhere else
// (cKeelwork::Date2Str), in the era of the company's settings, the first and the last date a
// document may hold as well.
TEST_P(LedgerRunsTest, TheClashListShowsItsDatesAsTheProgramShowsADate) {
    msgAnswer = MsgAnswer::Yes;
    const int was = gobjKeelwork().YearLang();
    const struct {
        int era;
        QDate date;
        const char* shown;  // empty: whatever Date2Str shows
    } cases[] = {
        {kLangThai, QDate(2024, 1, 2), "02/01/2567"},
        {kLangEnglish, QDate(2024, 1, 2), "02/01/2024"},
        {kLangThai, cKeelwork::LastDate(), ""},
        {kLangEnglish, cKeelwork::FirstDate(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + (c.era == kLangThai ? " Thai" : " English"));
        gobjKeelwork().setYearLang(c.era);
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub2plm"));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans2plm"));
        staged("PUR", "JV001", c.date, {{1, "5100", "1"}, {2, "1110", "1"}}, QStringLiteral("JV"));
        frm_Gl_Transfer2Trans dlg;
        dlg.txtDocdate[0]->setText(QStringLiteral("01/01/2567"));
        dlg.txtDocdate[1]->setText(QStringLiteral("31/01/2567"));
        dlg.cmdOk->click();
        ASSERT_EQ(dlg.lstConflict->topLevelItemCount(), 1) << prompts.join(u'\n').toStdString();
        const QString shown = dlg.lstConflict->topLevelItem(0)->text(1);
        EXPECT_EQ(shown, gobjKeelwork().Date2Str(c.date));
        if (*c.shown) {
            EXPECT_EQ(shown, QLatin1String(c.shown));
        }
    }
    gobjKeelwork().setYearLang(was);
}

// A transfer that passed over a voucher another workstation was saving says so as it ends: how
// many of which module, and that the next transfer takes them; its count is what it copied. The
// next transfer takes it and ends as a whole one. On SQLite the transfer waits for the save and
// copies both.
TEST_P(LedgerRunsTest, TheTransferWindowTellsTheVouchersLeftForTheNextTransfer) {
    msgAnswer = MsgAnswer::Yes;
    staged("SAL", "SV002", {2024, 1, 16}, {{1, "1110", "20"}, {2, "4100", "20"}});
    frm_Gl_Transfer2Trans dlg;
    dlg.txtDocdate[0]->setText(QStringLiteral("01/01/2567"));
    dlg.txtDocdate[1]->setText(QStringLiteral("31/01/2024"));
    dlg.cmdDeSelectAll->click();
    dlg.ListView1->topLevelItem(1)->setCheckState(0, Qt::Checked);  // sales
    // Another workstation's save of SV002, its staged voucher written and not yet committed.
    std::atomic<bool> holding{false}, letGo{false};
    std::thread save([&] {
        Connection c;
        if (!c.Open(connectionText())) {
            holding = true;
            return;
        }
        Transaction tx(c);
        c.Execute(QStringLiteral("UPDATE tb_gl_trans2plm SET description = 'being saved' WHERE docno = 'SV002'"));
        holding = true;
        if (isPg())
            while (!letGo) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        else if (!anotherWaitsFor(c, &letGo))  // the transfer waits meanwhile
            ADD_FAILURE() << "the transfer did not wait for the save";
        tx.commit();
    });
    while (!holding) std::this_thread::yield();
    dlg.cmdOk->click();
    letGo = true;
    save.join();
    const QString whole = QStringLiteral("สิ้นสุด การโอนรายวันเข้าระบบบัญชี..");
    const QString journalOfSv002 = QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE docno = 'SV002'");
    if (isPg()) {
        EXPECT_EQ(prompts.last(), whole + QStringLiteral("\r\n\r\nมีรายวัน 1 รายการที่ยังไม่ได้โอน เนื่องจากเครื่องอื่นกำลังบันทึก"
                                                         "เอกสารนั้นอยู่ระหว่างการโอน:\r\n    3. ขาย  1 รายการ\r\nการโอน"
                                                         "รายวันเข้าระบบบัญชีครั้งถัดไปจะโอนรายการเหล่านี้.."));
        EXPECT_EQ(dlg.ListView1->topLevelItem(1)->text(1), QStringLiteral("1"));
        EXPECT_EQ(conn.Scalar(journalOfSv002).toInt(), 0);
    } else {
        EXPECT_EQ(prompts.last(), whole);
        EXPECT_EQ(dlg.ListView1->topLevelItem(1)->text(1), QStringLiteral("2"));
    }
    dlg.cmdOk->click();
    EXPECT_EQ(prompts.last(), whole);
    EXPECT_EQ(dlg.ListView1->topLevelItem(1)->text(1), QStringLiteral("2"));
    EXPECT_EQ(conn.Scalar(journalOfSv002).toInt(), 1);
}

// The transfer behind another workstation's save of what it writes: once it has waited a
// moment the window is painted again with the wait's word on its strip (the question answered
// before is gone), and when the connection's limit runs out the transfer is told in Thai as
// not run, never as a system error; nothing changed.
// Another workstation's write (the staged voucher W0 written again, unless told) on a
// connection and a thread of its own, started once a transfer holds what it writes, until it
// waits for it: on the server for the row, on SQLite for the write lock.
class WriterWaiting {
public:
    WriterWaiting(
        const QString& text, bool pg,
        const QString& sql = QStringLiteral("UPDATE tb_gl_trans2plm SET description = 'written' WHERE docno = 'W0'")) {
        m_thread = std::thread([this, text, pg, sql] {
            Connection c;
            if (!c.Open(text)) {
                m_pid = -1;
                m_done = true;
                return;
            }
            m_pid = pg ? c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
            try {
                Transaction tx(c);
                c.Execute(sql);
                tx.commit();
            } catch (const std::exception&) {
                m_failed = true;
            }
            m_done = true;
        });
        if (pg) {
            Connection watch;
            if (watch.Open(text)) m_waited = waitedOnALock(watch, m_pid, m_done);
        } else {
            // Any connection of the file sees the writers queued for its lock.
            Connection watch;
            if (watch.Open(text)) m_waited = anotherWaitsFor(watch, &m_done);
        }
    }
    ~WriterWaiting() { join(); }
    void join() {
        if (m_thread.joinable()) m_thread.join();
    }
    bool waited() const { return m_waited; }
    bool failed() const { return m_failed; }

private:
    std::atomic<qint64> m_pid{0};
    std::atomic<bool> m_done{false};
    bool m_waited = false, m_failed = false;
    std::thread m_thread;
};

// A transfer of more vouchers than a piece takes commits a part when another workstation waits
// for it between two pieces (here a voucher of W0's number written into the journal, which waits
// for the run's uncommitted copy of W0 on either engine and is then refused as a number in use):
// stopped in a later piece, by a cancel or a failure, it keeps the part committed and says so;
// run again, it brings the rest.
TEST_P(LedgerRunsTest, ATransferStoppedAfterAPartKeepsThatPartAndSaysSo) {
    conn.Execute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 1499) "
                                "INSERT INTO tb_gl_trans2plm (app_rec, bookid, docno, docno_ref, docdate, "
                                "description) SELECT 'SAL', 'SB', 'W' || x, 'W' || x, ?, 'bulk' FROM n"),
                 {QDate(2024, 1, 20)});
    conn.Execute(
        QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 2999) "
                       "INSERT INTO tb_gl_transsub2plm (bookid, docno, docno_ref, accno, amount, drcr, "
                       "rowitem) SELECT 'SB', 'W' || (x / 2), 'W' || (x / 2), CASE WHEN x % 2 = 0 THEN "
                       "'1110' ELSE '4100' END, 1, 1 + x % 2, 1 + x % 2 FROM n"));
    const QString copied = QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE apprecord = 'SAL'");
    const QString clash = QStringLiteral(
        "INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, postgl) VALUES ('GL', 'SB', "
        "'W0', '2024-01-20', 'typed', 0, 0)");
    // One step to check, then each piece: its notes, its copy; a part's end: its claims, its
    // copies replaced. The first piece takes four spans, every later one a span.
    const int secondPiece = 1 + 2 + 1;
    const int thirdPiece = 1 + 2 + 2 + 2 + 1;
    const struct {
        const char* name;
        RunOutcome outcome;
        std::function<void()> stop;
    } cases[] = {
        {"cancelled", RunOutcome::Cancelled, [] { throw RunCancel(); }},
        {"failed", RunOutcome::Failed, [] { throw SvError(-1, QStringLiteral("injected"), QStringLiteral("test")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE apprecord = 'SAL'"));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans WHERE apprecord = 'SAL'"));
        std::unique_ptr<WriterWaiting> writer;
        runHooks.stepped = [&](const QString&, int step) {
            if (step == secondPiece) writer = std::make_unique<WriterWaiting>(connectionText(), isPg(), clash);
            if (step == thirdPiece + 2) c.stop();
        };
        LedgerRun run(conn, QStringLiteral("gl_transfer"), 1);
        run.setPartMs(1);  // every piece after the first a span
        EXPECT_EQ(run.run([&] { transferJournal(run, januarySales(), nullptr); }, runHooks), c.outcome);
        ASSERT_TRUE(writer);
        writer->join();
        EXPECT_TRUE(writer->waited());
        EXPECT_TRUE(writer->failed()) << "a voucher of a number the transfer copied was written beside it";
        EXPECT_TRUE(run.message().startsWith(runPartDoneText())) << run.message().toStdString();
        EXPECT_EQ(conn.Scalar(copied).toInt(), 1250);
        runHooks.stepped = nullptr;
        EXPECT_EQ(runOn(conn, "gl_transfer", [](LedgerRun& r) { transferJournal(r, januarySales(), nullptr); }),
                  RunOutcome::Done)
            << lastMessage.toStdString();
        EXPECT_EQ(conn.Scalar(copied).toInt(), 1501);
    }
}

// Sales vouchers of January 2024 staged in bulk, two lines each, numbered W0 on.
static void stageSales(Connection& conn, int vouchers) {
    conn.Execute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                                "INSERT INTO tb_gl_trans2plm (app_rec, bookid, docno, docno_ref, docdate, "
                                "description) SELECT 'SAL', 'SB', 'W' || x, 'W' || x, ?, 'bulk' FROM n"),
                 {vouchers - 1, QDate(2024, 1, 20)});
    conn.Execute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                                "INSERT INTO tb_gl_transsub2plm (bookid, docno, docno_ref, accno, amount, drcr, "
                                "rowitem) SELECT 'SB', 'W' || (x / 2), 'W' || (x / 2), CASE WHEN x % 2 = 0 THEN "
                                "'1110' ELSE '4100' END, 1, 1 + x % 2, 1 + x % 2 FROM n"),
                 {2 * vouchers - 1});
}

// A transfer of 4,500 vouchers with nobody waiting beside it: its first piece takes 1,000
// vouchers (where one writer works at a time, a save that came as it began waits least), the
// next ones as many as the first took in a good part of a second, so that what each piece
// costs (its own statements) is a bounded share of the run: fewer pieces than thousands of
// vouchers.
TEST_P(LedgerRunsTest, ATransferWithNobodyBesideItTakesLargerPartsAfterItsFirst) {
    stageSales(conn, 4500);
    int checks = 0;
    LedgerRun run(conn, QStringLiteral("gl_transfer"), 1, [&](int, int, const QString& text) {
        if (text == QStringLiteral("ตรวจสอบข้อมูล...")) ++checks;
    });
    run.setPartMs(60000);  // pieces as large as they may be, whatever the machine's pace
    ASSERT_EQ(run.run([&] { transferJournal(run, januarySales(), nullptr); }), RunOutcome::Done)
        << run.message().toStdString();
    const int pieces = checks - 1;  // the run's own check, then one a piece
    EXPECT_GE(pieces, 2) << "a save beside the transfer's first piece waits for the whole run";
    EXPECT_LT(pieces, 5) << "a piece after every 1,000 vouchers";
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE apprecord = 'SAL'")).toInt(), 4501);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub WHERE apprecord = 'SAL'")).toInt(), 9002);
}

// A transfer of 4,500 vouchers with nobody beside it goes in pieces without a commit between
// them, nor a pause: one transaction from its start to its end, and one part: its notes' tables
// made once, its claims and its kept months' moves sent once, whatever the pieces.
TEST_P(LedgerRunsTest, ATransferWithNobodyBesideItCommitsOnce) {
    stageSales(conn, 4500);
    int checks = 0;
    QStringList sent;
    LedgerRun run(conn, QStringLiteral("gl_transfer"), 1, [&](int, int, const QString& text) {
        if (text == QStringLiteral("ตรวจสอบข้อมูล...")) ++checks;
    });
    conn.traceStatements(&sent);
    const RunOutcome outcome = run.run([&] { transferJournal(run, januarySales(), nullptr); });
    conn.traceStatements(nullptr);
    ASSERT_EQ(outcome, RunOutcome::Done) << run.message().toStdString();
    EXPECT_GE(checks - 1, 2) << "the transfer went in one piece";
    EXPECT_EQ(sent.count(QStringLiteral("COMMIT")), 1);
    EXPECT_EQ(sent.filter(QRegularExpression(QStringLiteral("^CREATE TEMP(ORARY)? TABLE"))).size(), 3)
        << "tables made for a part or a move";
    // Each statement counted as sent (a prepared one is also traced as it was prepared).
    const auto sentAs = [&](const QString& pattern) {
        return sent.filter(QRegularExpression(QStringLiteral("^(?!prepare: )") + pattern)).size();
    };
    EXPECT_EQ(sentAs(QStringLiteral(".*FOR UPDATE")), isPg() ? 3 : 0) << "claims made more than once";
    // Where rows are claimed, the new copies' months moved once; else a move a piece.
    EXPECT_EQ(sentAs(QStringLiteral("INSERT INTO tb_gl_bookmonth_bulk")), isPg() ? 3 : 0);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE apprecord = 'SAL'")).toInt(), 4501);
}

// A part's claims look again at what its pieces read beside the writers alone. Where one writer
// works at a time and readers go beside it, that is the part's first piece: its later pieces read
// under the run's write lock, held to the part's end, and their notes stand as they were read. On
// a server saves go beside every piece, and everything noted is looked at again. Either way a
// voucher ends as the claims end it: a staged header without lines whose journal header is its copy
// stamped already by this day's run, noted by a later piece, is kept as it is.
TEST_P(LedgerRunsTest, ATransferPartLooksAgainOnlyAtWhatItReadBesideTheWriters) {
    stageSales(conn, 4500);
    // After every W key: in the run's last span.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (app_rec, bookid, docno, docno_ref, docdate, description) "
                                "VALUES ('SAL', 'SB', 'X1', 'X1', ?, 'bulk')"),
                 {QDate(2024, 1, 20)});
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, docno_ref, docdate_ref, "
                                "patterngl, description, total, postgl, recdate, emprec, docversion) VALUES ('SAL', "
                                "'SB', 'X1', ?, '', ?, '', 'bulk', 0, 0, ?, NULL, 1)"),
                 {QDate(2024, 1, 20), cKeelwork::EmptyDate(), QDate::currentDate()});
    int checks = 0;
    qint64 noted = -1, lookedAt = -1;
    LedgerRun run(conn, QStringLiteral("gl_transfer"), 1, [&](int, int, const QString& text) {
        if (text == QStringLiteral("ตรวจสอบข้อมูล...")) ++checks;
        if (text != QStringLiteral("โอนรายการ...")) return;  // the part's end, before its claims
        noted = conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tmp_gl_part_keys")).toLongLong();
        lookedAt = conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tmp_gl_part_keys WHERE fate = 0")).toLongLong();
    });
    ASSERT_EQ(run.run([&] { transferJournal(run, januarySales(), nullptr); }), RunOutcome::Done)
        << run.message().toStdString();
    ASSERT_GE(checks - 1, 2) << "the transfer went in one piece";
    EXPECT_EQ(noted, 4502) << "the transfer ended more than one part";
    if (isPg())
        EXPECT_EQ(lookedAt, noted);
    else
        EXPECT_TRUE(lookedAt > 0 && lookedAt <= 1000) << lookedAt << " looked at again, the first piece 1,000 at most";
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE apprecord = 'SAL' AND docno <> 'X1'"))
                  .toInt(),
              4501);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub WHERE apprecord = 'SAL'")).toInt(), 9002);
    // (On a server the journal header is not seen as a copy of the staged one: the look at
    // their lines compares the aggregates of no row, which are null; it is replaced.)
    if (isPg()) return;
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE docno = 'X1'")).toInt(), 1);
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm WHERE docno = 'X1'")).toInt(), 1);
}

// A transfer a writer waited for between its first pieces commits that part for it. Where one
// writer works at a time it then goes on in one transaction as long as nobody waits: the part
// the writer waited for and the run's end. On a server others are saving beside it: each later
// piece ends its part, so that a save coming to what a part claims waits for no later piece.
TEST_P(LedgerRunsTest, ATransferAWriterWaitedForCommitsItsPartAndOnAServerEachLaterPiece) {
    stageSales(conn, 4500);
    int checks = 0;
    QStringList sent;
    LedgerRun run(conn, QStringLiteral("gl_transfer"), 1, [&](int, int, const QString& text) {
        if (text == QStringLiteral("ตรวจสอบข้อมูล...")) ++checks;
    });
    run.setPartMs(1);  // every piece after the first a span
    // One step to check, then the first piece: its notes, its copy; the second piece's notes.
    std::unique_ptr<WriterWaiting> writer;
    runHooks.stepped = [&](const QString&, int step) {
        if (step == 1 + 2 + 1)
            writer = std::make_unique<WriterWaiting>(
                connectionText(), isPg(),
                QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                               "postgl) VALUES ('GL', 'SB', 'W0', '2024-01-20', 'typed', 0, 0)"));
    };
    conn.traceStatements(&sent);
    const RunOutcome outcome = run.run([&] { transferJournal(run, januarySales(), nullptr); }, runHooks);
    conn.traceStatements(nullptr);
    runHooks.stepped = nullptr;
    ASSERT_EQ(outcome, RunOutcome::Done) << run.message().toStdString();
    ASSERT_TRUE(writer);
    writer->join();
    EXPECT_TRUE(writer->waited());
    const int pieces = checks - 1;
    ASSERT_GE(pieces, 3);
    // The first two pieces' part, then on a server each later piece's, and the run's end.
    const qsizetype parts = isPg() ? pieces - 1 : 2;
    EXPECT_EQ(sent.count(QStringLiteral("COMMIT")), parts);
    // A part's end claims in three statements (each counted as sent, not as prepared).
    EXPECT_EQ(sent.filter(QRegularExpression(QStringLiteral("^(?!prepare: ).*FOR UPDATE"))).size(),
              isPg() ? 3 * parts : 0)
        << "claims beside a part's end";
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE apprecord = 'SAL'")).toInt(), 4501);
}

// While a transfer reads what it copies (the check, the run's keys, a piece's notes), another
// workstation's save is taken at once, never held behind the run: on SQLite the run reads
// beside the writers in the company's write-ahead log and takes the write lock only to write;
// on the server it locks nothing while it reads. The saves are made from the run's own steps,
// so a run holding the write lock meanwhile would have them wait out their limit.
TEST_P(LedgerRunsTest, ASaveBesideATransferReadingWhatItCopiesIsTakenAtOnce) {
    stageSales(conn, 2500);
    Connection desk;
    ASSERT_TRUE(desk.Open(connectionText()));
    desk.setLockTimeout(1000);
    QStringList saved, faults;
    runHooks.stepped = [&](const QString&, int step) {
        // The run's check, then the first piece's notes.
        if (step > 2) return;
        const QString docno = QStringLiteral("W%1").arg(step);
        try {
            Transaction tx(desk);
            desk.Execute(QStringLiteral("UPDATE tb_gl_trans2plm SET description = 'saved' WHERE docno = ?"), {docno});
            tx.commit();
            saved << docno;
        } catch (const std::exception& e) {
            faults << QString::fromLocal8Bit(e.what());
        }
    };
    EXPECT_EQ(runOn(conn, "gl_transfer", [](LedgerRun& r) { transferJournal(r, januarySales(), nullptr); }),
              RunOutcome::Done)
        << lastMessage.toStdString();
    runHooks.stepped = nullptr;
    EXPECT_EQ(saved, (QStringList{QStringLiteral("W1"), QStringLiteral("W2")})) << faults.join(u'\n').toStdString();
    // Each copied as it was saved.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, description FROM tb_gl_trans WHERE docno IN ('W1', 'W2') "
                                    "ORDER BY docno")),
              (QStringList{QStringLiteral("W1|saved"), QStringLiteral("W2|saved")}));
}

// A transfer of vouchers it copied already keeps each copy as it is: one its run's day and
// employee stamped already is neither claimed nor written again (a second transfer of an office's
// range writes nothing of what stayed), one stamped by another employee is stamped with this run.
TEST_P(LedgerRunsTest, ATransferKeepsTheCopiesItStampedAlreadyWithoutWritingThem) {
    stageSales(conn, 600);
    TransferOptions o = januarySales();
    o.employee = QStringLiteral("E1");
    const auto transfer = [&] {
        return runOn(conn, "gl_transfer", [&](LedgerRun& r) { transferJournal(r, o, nullptr); });
    };
    ASSERT_EQ(transfer(), RunOutcome::Done) << lastMessage.toStdString();
    const QString copies = QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE apprecord = 'SAL'");
    const int copied = conn.Scalar(copies).toInt();
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET emprec = 'E0' WHERE docno = 'W7'"));
    // The journal's headers written from here on: on SQLite told by a trigger of the run's own
    // connection, on the server seen in the rows' versions.
    const QString versions = QStringLiteral(
        "SELECT docno || ':' || CAST(xmin AS TEXT) FROM tb_gl_trans WHERE apprecord = 'SAL' ORDER BY docno");
    QStringList before;
    if (isPg()) {
        before = rowsOf(versions);
    } else {
        conn.Execute(QStringLiteral("CREATE TEMP TABLE t_written (docno TEXT)"));
        conn.Execute(
            QStringLiteral("CREATE TEMP TRIGGER t_journal_written AFTER UPDATE ON main.tb_gl_trans BEGIN "
                           "INSERT INTO t_written (docno) VALUES (NEW.docno); END"));
    }
    ASSERT_EQ(transfer(), RunOutcome::Done) << lastMessage.toStdString();
    QStringList written;
    if (isPg()) {
        const QStringList after = rowsOf(versions);
        for (const QString& r : after)
            if (!before.contains(r)) written << r.section(u':', 0, 0);
    } else {
        written = rowsOf(QStringLiteral("SELECT docno FROM t_written ORDER BY docno"));
    }
    EXPECT_EQ(written, QStringList{QStringLiteral("W7")});
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT emprec FROM tb_gl_trans WHERE docno = 'W7'")).toString(),
              QStringLiteral("E1"));
    EXPECT_EQ(conn.Scalar(copies).toInt(), copied);
}

// A document saved, deleted, emptied of its voucher's lines or given lines, or its voucher's
// copy deleted in the journal, at another workstation after a transfer read its voucher and
// before the transfer's claims (held there by the run's step between a piece's notes and its
// copy, where it holds nothing): the transfer copies the voucher as it stands then or passes it
// over and tells it, on the road of a copy this run's day and employee stamped already too. What
// it tells is what it left: each staged voucher with lines the journal holds no copy of is one it
// told passed over, each other one it counts as written; the next transfer takes them.
TEST_P(LedgerRunsTest, AVoucherWrittenBetweenATransfersReadAndItsClaimsIsCopiedAsItStandsOrTold) {
    using namespace postings;
    const PostingSource stamped{module::Sales, QStringLiteral("SI"), QStringLiteral("T1"), QStringLiteral("SB")};
    const PostingSource bare{module::Sales, QStringLiteral("SI"), QStringLiteral("T2"), QStringLiteral("SB")};
    const auto voucherOf = [](const PostingSource& s, const char* amount, bool lines) {
        StagedVoucher v;
        v.docdate = {2024, 1, 18};
        v.docno = s.docno;
        v.description = QStringLiteral("sale ") + s.docno;
        if (lines) {
            v.lines.push_back({});
            v.lines.back().accno = QStringLiteral("1110");
            v.lines.back().debit = D(amount);
            v.lines.push_back({});
            v.lines.back().accno = QStringLiteral("4100");
            v.lines.back().credit = D(amount);
        }
        return v;
    };
    const auto write = [](Connection& c, const PostingSource& s, const StagedVoucher& v) {
        Transaction tx(c);
        StagedVoucherWriter(c).write(s, v);
        tx.commit();
    };
    const auto remove = [](Connection& c, const PostingSource& s) {
        Transaction tx(c);
        StagedVoucherWriter(c).remove(s);
        tx.commit();
    };
    Connection desk;
    ASSERT_TRUE(desk.Open(connectionText())) << desk.lastError().toStdString();
    desk.setLockTimeout(1000);
    // What each change leaves the transfer to tell passed over: the changed voucher, unless the
    // document went (a voucher emptied of its lines still stands staged, and the next transfer
    // takes it away).
    const struct Case {
        const char* name;
        std::function<void()> change;
        int passed;
    } cases[] = {
        {"changed", [&] { write(desk, stamped, voucherOf(stamped, "70", true)); }, 1},
        {"deleted", [&] { remove(desk, stamped); }, 0},
        {"lost its lines", [&] { write(desk, stamped, voucherOf(stamped, "70", false)); }, 1},
        {"gained lines", [&] { write(desk, bare, voucherOf(bare, "70", true)); }, 1},
        // As the journal's own delete of a module's copy leaves it: the staged voucher as it was.
        {"its copy deleted in the journal",
         [&] {
             Transaction tx(desk);
             for (const char* t : {"tb_gl_transsub", "tb_gl_trans"})
                 desk.Execute(
                     QStringLiteral("DELETE FROM %1 WHERE bookid = 'SB' AND docno = 'T1'").arg(QLatin1String(t)));
             tx.commit();
         },
         1},
    };
    // Per staged voucher of the sales with lines: its lines and total, and the journal's.
    const auto stagedRows = [&] {
        return plainRows(QStringLiteral(
            "SELECT s.docno, COALESCE(s.totalbalance, 0), l.rowitem, l.accno, CASE WHEN l.drcr = 1 THEN l.amount ELSE "
            "0 END, CASE "
            "WHEN l.drcr = 2 THEN l.amount ELSE 0 END FROM tb_gl_trans2plm s JOIN tb_gl_transsub2plm l ON l.bookid = "
            "s.bookid AND l.docno = s.docno WHERE s.app_rec = 'SAL' ORDER BY 1, 3"));
    };
    const auto journalRows = [&] {
        return plainRows(QStringLiteral(
            "SELECT j.docno, j.total, x.rowitem, x.accno, x.amountdr, x.amountcr FROM tb_gl_trans j JOIN "
            "tb_gl_transsub x ON x.bookid = j.bookid AND x.docno = j.docno WHERE j.apprecord = 'SAL' ORDER BY 1, "
            "3"));
    };
    // The staged vouchers with lines the journal holds no copy of as they stand (and the
    // journal's vouchers that stand for none), and how many stand with lines.
    const auto withoutCopy = [&] {
        std::map<QString, QStringList> staged, journal;
        for (const QString& r : stagedRows()) staged[r.section(u'|', 0, 0)] << r;
        for (const QString& r : journalRows()) journal[r.section(u'|', 0, 0)] << r;
        QStringList without;
        for (const auto& [docno, rows] : staged)
            if (journal[docno] != rows) without << docno;
        for (const auto& [docno, rows] : journal)
            if (!rows.isEmpty() && !staged.count(docno)) without << QStringLiteral("stale ") + docno;
        return std::pair{without, int(staged.size())};
    };
    TransferOptions o = januarySales();
    o.employee = QStringLiteral("E1");
    TransferCounts counts;
    const auto transfer = [&] {
        return runOn(conn, "gl_transfer", [&](LedgerRun& r) { counts = transferJournal(r, o, nullptr); });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document's voucher transferred today by E1, then another staged without lines.
        write(conn, stamped, voucherOf(stamped, "60", true));
        ASSERT_EQ(transfer(), RunOutcome::Done) << lastMessage.toStdString();
        write(conn, bare, voucherOf(bare, "60", false));
        ASSERT_EQ(withoutCopy().first, QStringList());
        // One step to check, then the first piece's notes, then its copy: the change between.
        bool changed = false;
        runHooks.stepped = [&](const QString&, int step) {
            if (step != 1 + 2) return;
            c.change();
            changed = true;
        };
        ASSERT_EQ(transfer(), RunOutcome::Done) << lastMessage.toStdString();
        runHooks.stepped = nullptr;
        ASSERT_TRUE(changed);
        const auto [without, standing] = withoutCopy();
        EXPECT_EQ(counts.passedInAll(), c.passed);
        EXPECT_LE(without.size(), counts.passedInAll()) << without.join(u' ').toStdString();
        EXPECT_EQ(counts.written.value(QStringLiteral("SAL")), standing - without.size());
        ASSERT_EQ(transfer(), RunOutcome::Done) << lastMessage.toStdString();
        EXPECT_EQ(counts.passedInAll(), 0);
        EXPECT_EQ(withoutCopy().first, QStringList());
        remove(conn, stamped);
        remove(conn, bare);
    }
}

// Every statement of a transfer's later pieces and of its end reads the journal and the staged
// vouchers through their keys: none reads a whole table, nor all of a module's staged
// vouchers by the module's code, nor all the journal's vouchers of the dates (SQLite plans
// without counts of the rows).
TEST_P(LedgerRunsTest, ATransferPartReadsItsOwnVouchersAlone) {
    if (isPg()) GTEST_SKIP() << "the server's plans are read under the statistics it gathers (below)";
    stageSales(conn, 2500);
    QStringList sent;
    conn.traceStatements(&sent);
    EXPECT_EQ(runOn(conn, "gl_transfer", [](LedgerRun& r) { transferJournal(r, januarySales(), nullptr); }),
              RunOutcome::Done)
        << lastMessage.toStdString();
    conn.traceStatements(nullptr);
    // From the second piece's notes on (each statement as it was sent, a prepared one also as
    // it was prepared).
    qsizetype firstCommit = -1;
    for (qsizetype i = 0, pieces = 0; i < sent.size() && firstCommit < 0; ++i)
        if (sent[i].startsWith(QStringLiteral("INSERT INTO tmp_gl_part_keys")) && ++pieces == 2) firstCommit = i - 1;
    ASSERT_GE(firstCommit, 0) << "the transfer went in one piece";
    // A table read whole, a module's staged vouchers by its code, the journal's by the dates.
    const QRegularExpression whole(
        QStringLiteral("SCAN (tb_gl_trans(sub)?(2plm)?|j|s|l)$|\\(app_rec=\\?\\)|ix_gl_trans_docdate"));
    const QRegularExpression written(QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|WITH)\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
    int read = 0;
    // The run's tables, made at its start, for the plans that read them.
    for (const QString& sql : sent.filter(QRegularExpression(QStringLiteral("^CREATE TEMPORARY TABLE tmp_gl_"))))
        conn.Execute(sql);
    for (qsizetype i = firstCommit + 1; i < sent.lastIndexOf(QStringLiteral("COMMIT")); ++i) {
        QString sql = sent[i];
        if (sql.startsWith(QStringLiteral("prepare: "))) sql = sql.mid(9);
        // The run's scratch tables made and dropped again as it did, for the plans that read them.
        if (sql.startsWith(QStringLiteral("CREATE TEMP")) || sql.startsWith(QStringLiteral("DROP TABLE"))) {
            conn.Execute(sql);
            continue;
        }
        if (!sql.contains(QStringLiteral("tb_gl_trans")) || !written.match(sql).hasMatch()) continue;
        QSqlQuery plan = conn.Query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, QVariantList(sql.count(u'?')));
        ++read;
        while (plan.next()) {
            const QString step = plan.value(3).toString();
            EXPECT_FALSE(whole.match(step).hasMatch()) << step.toStdString() << "\n in " << sql.toStdString();
        }
    }
    EXPECT_GT(read, 10);
}

// A statement the server planned, and its plan (EXPLAIN's JSON).
struct ServerPlan {
    QString sql;
    QJsonArray plans;
};

// The statements of the trace from `from` to the run's last commit that name `table` and read
// or write, each planned as the server plans it then (the run's temporary tables made first,
// for the plans that read them): each bound value a parameter of the plan, as the server's
// generic plan leaves it, bound to `bound` for the look.
static QList<ServerPlan> serverPlans(Connection& conn, const QStringList& sent, qsizetype from, const QString& table,
                                     const QString& bound) {
    for (const QString& sql : sent.filter(QRegularExpression(QStringLiteral("^CREATE TEMPORARY TABLE tmp_gl_"))))
        conn.Execute(sql);
    const QRegularExpression statement(QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|WITH)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    QList<ServerPlan> out;
    for (qsizetype i = from; i < sent.lastIndexOf(QStringLiteral("COMMIT")); ++i) {
        QString sql = sent[i];  // as it was sent (a prepared one is also traced as it was prepared)
        if (!sql.contains(table) || !statement.match(sql).hasMatch()) continue;
        int n = 0;
        for (qsizetype at = sql.indexOf(u'?'); at >= 0; at = sql.indexOf(u'?', at))
            sql.replace(at, 1, QStringLiteral("$%1").arg(++n));
        QString plan;
        if (n == 0) {
            plan = conn.Scalar(QStringLiteral("EXPLAIN (FORMAT JSON) ") + sql).toString();
        } else {
            conn.Execute(QStringLiteral("PREPARE sv_plan AS ") + sql);
            plan = conn.Scalar(QStringLiteral("EXPLAIN (FORMAT JSON) EXECUTE sv_plan(%1)")
                                   .arg(QStringList(n, bound).join(QStringLiteral(", "))))
                       .toString();
            conn.Execute(QStringLiteral("DEALLOCATE sv_plan"));
        }
        out.append({sql, QJsonDocument::fromJson(plan.toUtf8()).array()});
    }
    return out;
}

// The scans of the journal's and the staged tables in a server's plan (EXPLAIN's JSON) that
// read more than the rows of the keys they are given: a scan of the whole table, or an index read
// without a condition or through another index than those on the vouchers' key (book and
// number; the journal's hash on the number probes it too): one holding the key's columns
// further in would be read whole for each key.
static QStringList unkeyedScans(const QJsonValue& node) {
    static const QHash<QString, QStringList> keyIndexes{
        {QStringLiteral("tb_gl_trans"), {QStringLiteral("tb_gl_trans_pkey"), QStringLiteral("ix_gl_trans_docno")}},
        {QStringLiteral("tb_gl_transsub"), {QStringLiteral("tb_gl_transsub_pkey")}},
        {QStringLiteral("tb_gl_trans2plm"), {QStringLiteral("ix_gl_trans2plm_doc")}},
        {QStringLiteral("tb_gl_transsub2plm"), {QStringLiteral("ix_gl_transsub2plm_doc")}}};
    const auto keyedIndex = [](const QJsonObject& o, const QStringList& allowed) {
        return o.contains(QStringLiteral("Index Cond")) &&
               allowed.contains(o.value(QStringLiteral("Index Name")).toString());
    };
    QStringList out;
    const QJsonObject o = node.toObject();
    const QString type = o.value(QStringLiteral("Node Type")).toString();
    const QString table = o.value(QStringLiteral("Relation Name")).toString();
    const QJsonArray children = o.value(QStringLiteral("Plans")).toArray();
    if (type != QStringLiteral("ModifyTable") && keyIndexes.contains(table)) {
        const QStringList& allowed = keyIndexes[table];
        bool keyed = false;
        if (type == QStringLiteral("Index Scan") || type == QStringLiteral("Index Only Scan"))
            keyed = keyedIndex(o, allowed);
        else if (type == QStringLiteral("Tid Scan"))
            keyed = o.contains(QStringLiteral("TID Cond"));
        else if (type == QStringLiteral("Bitmap Heap Scan"))
            keyed = !children.isEmpty() && std::all_of(children.begin(), children.end(), [&](const QJsonValue& c) {
                return keyedIndex(c.toObject(), allowed);
            });
        if (!keyed)
            out << QStringLiteral("%1 on %2 %3").arg(type, table, o.value(QStringLiteral("Index Name")).toString());
    }
    for (const QJsonValue& child : children) out << unkeyedScans(child);
    return out;
}

// A transfer on a server whose journal statistics another session gathered while the run's
// copies were uncommitted (as autovacuum may: the tables' pages counted, none of their rows)
// sets no planner setting, and every statement of its later pieces and of its end, planned as
// the server plans it under those statistics, reaches the journal's and the staged rows by
// their keys: no scan of a table, no hash of one.
TEST_P(LedgerRunsTest, ATransferReachesItsRowsByTheirKeysWhateverTheServersStatistics) {
    if (!isPg()) GTEST_SKIP() << "SQLite keeps no statistics of its own (its plans are read above)";
    stageSales(conn, 4500);
    const QStringList journal{QStringLiteral("tb_gl_trans"), QStringLiteral("tb_gl_transsub")};
    // The journal holds none but the run's rows: the statistics then count none at all, and every
    // index costs the planner alike.
    for (const QString& t : {QStringLiteral("tb_gl_transsub"), QStringLiteral("tb_gl_trans")})
        conn.Execute(QStringLiteral("DELETE FROM ") + t);
    // Nobody gathers them again before the plans are read.
    for (const QString& t : journal)
        conn.Execute(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)").arg(t));
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    // One step to check, then the first piece: its notes, its copy; the second piece's notes.
    runHooks.stepped = [&](const QString&, int step) {
        if (step == 1 + 2 + 1)
            for (const QString& t : journal) other.Execute(QStringLiteral("ANALYZE ") + t);
    };
    QStringList sent;
    LedgerRun run(conn, QStringLiteral("gl_transfer"), 1);
    run.setPartMs(1);  // every piece after the first a span, each planned under those statistics
    conn.traceStatements(&sent);
    const RunOutcome outcome = run.run([&] { transferJournal(run, januarySales(), nullptr); }, runHooks);
    conn.traceStatements(nullptr);
    runHooks.stepped = nullptr;
    ASSERT_EQ(outcome, RunOutcome::Done) << run.message().toStdString();
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub WHERE apprecord = 'SAL'")).toInt(), 9002);
    // The statistics count none of the run's rows, on its pages.
    for (const QString& t : journal) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(
            conn.Scalar(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = to_regclass(?)"), {t}).toDouble(),
            0.0);
        EXPECT_GT(conn.Scalar(QStringLiteral("SELECT relpages FROM pg_class WHERE oid = to_regclass(?)"), {t}).toInt(),
                  0);
    }
    EXPECT_EQ(sent.filter(QStringLiteral("enable_")), QStringList()) << "a planner setting stands in for a keyed read";
    qsizetype from = -1;
    for (qsizetype i = 0, pieces = 0; i < sent.size() && from < 0; ++i)
        if (sent[i].startsWith(QStringLiteral("INSERT INTO tmp_gl_part_keys")) && ++pieces == 2) from = i;
    ASSERT_GE(from, 0) << "the transfer went in one piece";
    conn.Execute(QStringLiteral("SET plan_cache_mode = force_generic_plan"));
    const QList<ServerPlan> plans = serverPlans(conn, sent, from, QStringLiteral("tb_gl_"), QStringLiteral("NULL"));
    for (const ServerPlan& p : plans) {
        ASSERT_FALSE(p.plans.isEmpty()) << p.sql.toStdString();
        EXPECT_EQ(unkeyedScans(p.plans.first().toObject().value(QStringLiteral("Plan"))), QStringList())
            << p.sql.toStdString();
    }
    conn.Execute(QStringLiteral("RESET plan_cache_mode"));
    EXPECT_GT(plans.size(), 10);
}

// The work of a plan that runs again for each row another part of it gives: the inner side of
// a nested loop and a subplan, unless each run of it is one look-up by a key (an index scan by
// its condition, a scan of the rows' places) through nodes that only pass its rows on.
static QStringList workRedoneForEachRow(const QJsonValue& node, bool perRow = false) {
    static const QStringList lookUps{QStringLiteral("Index Scan"), QStringLiteral("Index Only Scan"),
                                     QStringLiteral("Tid Scan")};
    static const QStringList passing{QStringLiteral("Subquery Scan"), QStringLiteral("Limit"), QStringLiteral("Result"),
                                     QStringLiteral("Memoize")};
    const QJsonObject o = node.toObject();
    const QString type = o.value(QStringLiteral("Node Type")).toString();
    QStringList out;
    if (perRow) {
        const bool keyed = lookUps.contains(type) &&
                           (o.contains(QStringLiteral("Index Cond")) || o.contains(QStringLiteral("TID Cond")));
        if (!keyed && !passing.contains(type))
            out << QStringLiteral("%1 %2").arg(type, o.value(QStringLiteral("Relation Name")).toString()).trimmed();
    }
    for (const QJsonValue& child : o.value(QStringLiteral("Plans")).toArray()) {
        const QString relation = child.toObject().value(QStringLiteral("Parent Relationship")).toString();
        const bool again = perRow || relation == QStringLiteral("SubPlan") ||
                           (type == QStringLiteral("Nested Loop") && relation == QStringLiteral("Inner"));
        out << workRedoneForEachRow(child, again);
    }
    return out;
}

// The control accounts' roll-up on a server that holds no statistics of the balances' rows
// (emptied before the run, as a first accumulation finds them; nobody gathers them inside the
// run), over a chart of 5,000 accounts under 50 control accounts, each with a posted line for
// each of eight departments: every statement of the roll-up, planned as the server plans it
// then, sums the balances once and reaches each row it writes or meets by its key, never
// summing again or scanning a table for each row (the period balances' 38 figures widen
// the rows the planner reckons with, and a nested loop summing the balances again for each
// of 5,000 rows was planned as the cheaper).
TEST_P(LedgerRunsTest, TheRollUpReachesItsRowsByTheirKeysWhateverTheServersStatistics) {
    if (!isPg()) GTEST_SKIP() << "SQLite keeps no statistics of its own: its joins go in the order written";
    conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) SELECT 'C' || p, "
                       "'control', '', 1, 1, 1 FROM generate_series(1, 50) p"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) SELECT 'C' || p "
                       "|| '-' || n, 'detail', 'C' || p, 2, 1, 0 FROM generate_series(1, 50) p, "
                       "generate_series(1, 100) n"));
    conn.Execute(QStringLiteral("ANALYZE tb_gl_accchart"));
    // A posted voucher of each detail account, a line for each of eight departments and projects.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                "postgl) SELECT 'GL', 'JV', 'V' || accno, ?, 'v', 0, 1 FROM tb_gl_accchart WHERE "
                                "accname = 'detail'"),
                 {QDate(2024, 1, 20)});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                       "amountdr, amountcr, rowitem) SELECT 'GL', 'JV', 'V' || c.accno, c.accno, 'D' || d, "
                       "'P' || d, d, 0, d FROM tb_gl_accchart c, generate_series(1, 8) d WHERE c.accname = "
                       "'detail'"));
    conn.Execute(QStringLiteral("ANALYZE tb_gl_trans"));
    conn.Execute(QStringLiteral("ANALYZE tb_gl_transsub"));
    conn.Execute(QStringLiteral("ALTER TABLE tb_gl_accum SET (autovacuum_enabled = false)"));
    conn.Execute(conn.dialect().truncateSql(QStringLiteral("tb_gl_accum")));
    QStringList sent;
    conn.traceStatements(&sent);
    const RunOutcome outcome = runOn(conn, "acc", [](LedgerRun& r) { accumulatePeriods(r, 1, 12); });
    conn.traceStatements(nullptr);
    ASSERT_EQ(outcome, RunOutcome::Done) << lastMessage.toStdString();
    EXPECT_LE(
        conn.Scalar(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = to_regclass('tb_gl_accum')")).toDouble(),
        0.0);
    EXPECT_GT(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_accum")).toInt(), 45000);
    // The roll-up: from its first write of the control accounts' rows to the run's commit.
    qsizetype from = 0;
    while (from < sent.size() && !sent[from].startsWith(QStringLiteral("UPDATE tb_gl_accum SET period1 = 0,"))) ++from;
    ASSERT_LT(from, sent.size()) << sent.join(u'\n').toStdString();
    // Each bound by the level of the details, as the run binds it.
    const QList<ServerPlan> plans = serverPlans(conn, sent, from, QStringLiteral("tb_gl_accum"), QStringLiteral("2"));
    for (const ServerPlan& p : plans) {
        ASSERT_FALSE(p.plans.isEmpty()) << p.sql.toStdString();
        EXPECT_EQ(workRedoneForEachRow(p.plans.first().toObject().value(QStringLiteral("Plan"))), QStringList())
            << p.sql.toStdString();
    }
    EXPECT_GE(plans.size(), 3);
}

// A run going in pieces whose session the server ends before it looks for writers waiting
// (another administrator, a restart) is told as a lost session in Thai, nothing changed, never
// as a failure in the server's words.
TEST_P(LedgerRunsTest, ALostSessionAtARunsLookForWaitingWritersIsToldInThai) {
    if (!isPg()) GTEST_SKIP() << "SQLite has no session on a server to lose";
    Connection run, other;
    ASSERT_TRUE(run.Open(connectionText())) << run.lastError().toStdString();
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    const qint64 pid = run.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    LedgerRun r(run, QStringLiteral("gl_transfer"), 1);
    const RunOutcome outcome = r.run([&] {
        run.Execute(QStringLiteral("UPDATE tb_gl_trans SET description = 'changed' WHERE docno = 'JV001'"));
        ASSERT_TRUE(other.Scalar(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid}).toBool());
        r.endPart(1, 2);
    });
    EXPECT_EQ(outcome, RunOutcome::Lost) << r.message().toStdString();
    // The run's locks went with the session: the run is stopped, told so.
    EXPECT_EQ(r.message(), DbConnectionLost::holdText());
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT description FROM tb_gl_trans WHERE docno = 'JV001'")).toString(),
              QStringLiteral("v JV001"));
}

// A transfer of every module holds each module's staged name while it runs; however the
// run ends, its session keeps none of them: with another workstation holding one in the
// middle of the list past the wait, with a later run on the same connection done, refused,
// cancelled or failed. A third connection reads the server's locks.
TEST_P(LedgerRunsTest, ATransferLeavesNoNameHeldHoweverItEnds) {
    if (!isPg()) GTEST_SKIP() << "SQLite's writers take turns; nothing is held for a session";
    TransferOptions all;
    for (const TransferModule& m : transferModules()) all.modules << m.code;
    all.dateFrom = {2024, 1, 1};
    all.dateTo = {2024, 12, 31};
    Connection run, holder;
    ASSERT_TRUE(run.Open(connectionText())) << run.lastError().toStdString();
    ASSERT_TRUE(holder.Open(connectionText())) << holder.lastError().toStdString();
    run.setLockTimeout(1500);
    const qint64 pid = run.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    // The names of the claims' class (db/PgDialect.cpp) the run's session holds.
    const auto heldNames = [&] {
        return conn
            .Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = ? AND "
                                   "classid = 1398164790"),
                    {pid})
            .toInt();
    };
    std::atomic_bool cancel{false};
    const struct Case {
        const char* name;
        RunOutcome outcome;
        std::function<void()> before, after;
        std::function<void(const QString&, int)> stepped;
    } cases[] = {
        // Another workstation writes the voucher the run copies, uncommitted past the run's wait.
        {"timed out",
         RunOutcome::Busy,
         [&] {
             holder.BeginTrans();
             holder.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, "
                                           "total, postgl) VALUES ('GL', 'SB', 'SV001', ?, 'other', 0, 0)"),
                            {QDate(2024, 1, 15)});
         },
         [&] { holder.RollbackTrans(); },
         {}},
        {"done", RunOutcome::Done, {}, {}, {}},
        {"refused",
         RunOutcome::Refused,
         [&] {
             staged("PUR", "JV001", {2024, 5, 1}, {{1, "5100", "1"}, {2, "1110", "1"}}, QStringLiteral("JV"));
         },
         [&] { conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans2plm WHERE app_rec = 'PUR'")); },
         {}},
        {"cancelled", RunOutcome::Cancelled, {}, {}, [&](const QString&, int step) { cancel = step == 3; }},
        {"failed",
         RunOutcome::Failed,
         {},
         {},
         [](const QString&, int step) {
             if (step == 3) throw SvError(-1, QStringLiteral("injected"), QStringLiteral("test"));
         }},
        // Another transaction's change met at every try.
        {"conflict",
         RunOutcome::Failed,
         {},
         {},
         [&](const QString&, int step) {
             if (step == 3)
                 run.Execute(
                     QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'changed meanwhile' USING ERRCODE = '40001'; END $$"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cancel = false;
        if (c.before) c.before();
        LedgerRun r(run, QStringLiteral("gl_transfer"), 1);
        r.setCancelFlag(&cancel);
        LedgerRun::Hooks hooks;
        hooks.stepped = c.stepped;
        const RunOutcome outcome = r.run([&] { transferJournal(r, all, nullptr); }, hooks);
        if (c.after) c.after();
        EXPECT_EQ(outcome, c.outcome) << r.message().toStdString();
        EXPECT_EQ(heldNames(), 0);
    }
}

// A post that meets another transaction's change pauses before its next try holding neither
// of its locks: another workstation's post takes the run meanwhile, and the paused one takes
// its locks again after it and posts.
TEST_P(LedgerRunsTest, APostPausingBeforeItsNextTryHoldsNothingAnotherPostNeeds) {
    if (!isPg()) GTEST_SKIP() << "SQLite's writers take turns: a run never meets another's change";
    Connection first;
    ASSERT_TRUE(first.Open(connectionText())) << first.lastError().toStdString();
    std::atomic<bool> conflicted{false}, triedAgain{false}, otherHadIt{false};
    // The other workstation asks for the post's run lock from the first try's conflict on.
    std::thread other([&] {
        Connection c;
        if (!c.Open(connectionText())) return;
        while (!conflicted) std::this_thread::yield();
        while (!triedAgain && !otherHadIt) {
            if (c.runLock(QStringLiteral("gl_post"))) {
                otherHadIt = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
    int tries = 0;
    LedgerRun r(first, QStringLiteral("gl_post"), 1);
    LedgerRun::Hooks hooks;
    hooks.stepped = [&](const QString&, int step) {
        if (step != 1) return;
        if (++tries == 1) {
            conflicted = true;
            first.Execute(
                QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'changed meanwhile' USING ERRCODE = '40001'; END $$"));
        }
        triedAgain = true;
    };
    const RunOutcome outcome = r.run([&] { postVouchers(r, {}, false); }, hooks);
    other.join();
    EXPECT_EQ(outcome, RunOutcome::Done) << r.message().toStdString();
    EXPECT_EQ(tries, 2);
    EXPECT_TRUE(otherHadIt) << "the paused post kept its run lock";
}

TEST_P(LedgerRunsTest, ATransferBehindAnotherWorkstationsLockShowsItsWaitAndIsToldAsNotRun) {
    msgAnswer = MsgAnswer::Yes;
    frm_Gl_Transfer2Trans dlg;
    dlg.show();
    QApplication::processEvents();
    dlg.txtDocdate[0]->setText(QStringLiteral("01/01/2567"));
    dlg.txtDocdate[1]->setText(QStringLiteral("31/01/2024"));
    dlg.cmdDeSelectAll->click();
    dlg.ListView1->topLevelItem(1)->setCheckState(0, Qt::Checked);  // sales
    const QStringList before = books();
    // The other workstation is in the middle of a save of the voucher the transfer writes.
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    other.BeginTrans();
    other.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                 "postgl) VALUES ('GL', 'SB', 'SV001', ?, 'other', 0, 0)"),
                  {QDate(2024, 1, 15)});
    gobjConnection().setLockTimeout(1500);
    // The strip's words as they were painted.
    struct StripPaints : QObject {
        QLabel* label = nullptr;
        QStringList painted;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (o == label && e->type() == QEvent::Paint) painted << label->text();
            return false;
        }
    } strip;
    strip.label = dlg.strip->lblProcess;
    qApp->installEventFilter(&strip);
    prompts.clear();
    dlg.cmdOk->click();
    qApp->removeEventFilter(&strip);
    other.RollbackTrans();
    gobjConnection().setLockTimeout(0);
    EXPECT_TRUE(strip.painted.contains(runWaitText())) << strip.painted.join(u'\n').toStdString();
    EXPECT_TRUE(errorTexts.isEmpty()) << errorTexts.join(u'\n').toStdString();
    EXPECT_EQ(prompts.value(prompts.size() - 1),
              QStringLiteral("เครื่องอื่นกำลังบันทึกข้อมูลที่งานนี้ใช้อยู่ งานนี้ยังไม่ได้ประมวลผล ข้อมูลยังคงเดิม โปรดลองใหม่อีกครั้ง.."));
    EXPECT_EQ(books(), before);
    EXPECT_TRUE(dlg.cmdOk->isEnabled());
}

INSTANTIATE_DB_TEST(LedgerRunsTest);
