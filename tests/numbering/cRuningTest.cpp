// Running numbers: the series table, the numbering rules through the database, the flags,
// failures, and two workstations taking numbers at the same time.
#include "core/cKeelwork.h"
#include "numbering/cRuning.h"
#include "support/CompanyDbFixture.h"

#include <QSet>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// ---- without a database ------------------------------------------------------------------

TEST(RuningSeriesTest, KindToIdTable) {
    const struct {
        qint32 kind;
        const char* id;
    } cases[] = {
        {0, "AP002"},  {3, "AP001"},  {5, "AP004"},  {12, "AR007"}, {20, "CHQ09"},
        {21, "CHQ08"}, {25, "GL001"}, {31, "IC013"}, {35, "IC002"}, {49, "PO005"},
        {50, "PO004"}, {51, "SL000"}, {52, "SL001"}, {63, "SYS08"}, {64, "SYS11"},
        {67, "VAT01"}, {-1, ""},      {68, ""},      {1000, ""},    {std::numeric_limits<qint32>::min(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cRuning::fGetRuningID(RuningKind(c.kind)), QString::fromLatin1(c.id)) << "kind " << c.kind;

    // The names of the kinds are their series ids.
    EXPECT_EQ(rkCHQ09, 20);
    EXPECT_EQ(rkCHQ08, 21);
    EXPECT_EQ(rkPO005, 49);
    EXPECT_EQ(rkPO004, 50);
    EXPECT_EQ(cRuning::fGetRuningID(rkSL001), QStringLiteral("SL001"));

    QSet<QString> ids;
    for (int k = 0; k < kRuningKindCount; ++k) ids.insert(cRuning::fGetRuningID(RuningKind(k)));
    EXPECT_EQ(ids.size(), kRuningKindCount) << "every kind names its own series";
}

// The first number the series editor writes for a pattern, in either era.
TEST(RuningSeriesTest, FirstNumberOfPattern) {
    const int savedEra = gi_yearlang;
    const struct {
        int era;
        const char* pattern;
        QDate date;
        const char* first;
    } cases[] = {
        {kLangThai, "SL@YY@MM-@NNNN", QDate(2025, 1, 15), "SL6801-0001"},
        {kLangEnglish, "SL@YY@MM-@NNNN", QDate(2025, 1, 15), "SL2501-0001"},
        {kLangThai, "@YYYY@MM@DD-@NN", QDate(2025, 12, 3), "25681203-01"},
        {kLangEnglish, "@yyyy/@dd/@mm-@nnn", QDate(2024, 2, 29), "2024/29/02-001"},
        {kLangThai, "@NNNN/@YY", QDate(2025, 6, 1), "0001/68"},
        {kLangThai, "@YY@MM", QDate(2025, 6, 1), "6806"},  // no counter
        {kLangThai, "S@NNNN", QDate(2025, 6, 1), "S0001"},
        {kLangThai, "INV", QDate(2025, 6, 1), "INV"},
    };
    for (const auto& c : cases) {
        gi_yearlang = c.era;
        EXPECT_EQ(cRuning::fGetFirstDocNO(QString::fromLatin1(c.pattern), c.date), QString::fromLatin1(c.first))
            << c.pattern << " era " << c.era;
    }
    gi_yearlang = savedEra;
}

// ---- on a company database -------------------------------------------------------------

class RuningTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }

    // Pattern and stored number of one series (nullopt writes NULL).
    void setSeries(const QString& id, std::optional<QString> pattern, std::optional<QString> lastdocno,
                   QVariant running = 1) {
        conn.Execute(
            QStringLiteral("UPDATE tb_sys_docruning SET pattern = ?, lastdocno = ?, running_yn = ? WHERE id = ?"),
            {pattern ? QVariant(*pattern) : QVariant(QMetaType(QMetaType::QString)),
             lastdocno ? QVariant(*lastdocno) : QVariant(QMetaType(QMetaType::QString)), running, id});
    }

    QString stored(const QString& id) {
        const QStringList rows = rowsOf(QStringLiteral("SELECT lastdocno FROM tb_sys_docruning WHERE id = ?"), {id});
        return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first();
    }

    QStringList allSeries() {
        return rowsOf(QStringLiteral("SELECT id, pattern, lastdocno, running_yn FROM tb_sys_docruning ORDER BY id"));
    }
};

// The pattern rule and the trailing-digit rule, each case taken through the database: the
// take answers the stored number and stores the one after it.
TEST_P(RuningTest, NextNumberRules) {
    const QString kNull = QStringLiteral("<null>");
    const struct {
        const char* pattern;  // nullptr: NULL
        const char* stored;   // nullptr: NULL
        const char* taken;
        const char* next;
    } cases[] = {
        // pattern rule: a date token is present
        {"SL@YY@MM-@NNNN", "SL6801-0009", "SL6801-0009", "SL6801-0010"},
        {"SL@YY@MM-@NNNN", "SL6001-0001", "SL6001-0001", "SL6001-0002"},     // the date is never renewed
        {"SL@YY@MM-@NNNN", "SL6801-9999", "SL6801-9999", "SL6801-10000"},    // the counter outgrows its N's
        {"SL@YY@MM-@NNNN", "SL6801-10000", "SL6801-10000", "SL6801-10001"},  // and keeps counting
        {"sl@yy@mm/@nnn", "SL6801/009", "SL6801/009", "SL6801/010"},         // lower case
        {"@YY@MM@NNNN", "68010099", "68010099", "68010100"},
        {"@YYYY@MM@DD-@NN", "25680131-99", "25680131-99", "25680131-100"},
        {"@DD-@N", "07-9", "07-9", "07-10"},
        {"SL@YY@MM-@NNNN", "X1", "X1", "X10001"},            // not lined up: prefix is all of X1
        {"SL@YY@MM-@NNNN", nullptr, "0", "00001"},           // NULL: prefix "0", empty counter
        {"SL@YY-@NNN", "SL68-1AB", "SL68-1AB", "SL68-002"},  // leading digits of the counter field
        {"@NNNN/@YY", "0009/68", "0009/68", "0010/68"},      // text after the counter is kept
        {"@NNNN/@YY", "9999/68", "9999/68", "10000/68"},
        {"@NNNN/@YY", "10000/68", "10000/68", "10001/68"},
        {"@YY-@NNNNNNNNNN", "68-2147483647", "68-2147483647", "68-2147483648"},  // past 32 bits
        // trailing-digit rule: no date token, the pattern is not consulted
        {"INV-@NNNN", "INV-0009", "INV-0009", "INV-0010"},
        {"S@NNNN", "S9999", "S9999", "S10000"},
        {"", "SL-0099", "SL-0099", "SL-0100"},
        {nullptr, "SL-0099", "SL-0099", "SL-0100"},
        {"", "A9", "A9", "A10"},
        {"", "12AB34", "12AB34", "12AB35"},
        {"", "0007", "0007", "0008"},
        {"", "99", "99", "100"},
        {"", "0", "0", "1"},
        {"", "000", "000", "001"},
        {"", "INV", "INV", "INV1"},
        {"", "เลขที่-๑", "เลขที่-๑", "เลขที่-๑1"},  // Thai digits are not counted
        {nullptr, nullptr, "0", "1"},
        {"   ", "X-7", "X-7", "X-8"},
        {"", "2147483647", "2147483647", "2147483648"},
    };
    cRuning run(conn);
    for (const auto& c : cases) {
        const QString where =
            QStringLiteral("pattern %1 stored %2")
                .arg(c.pattern ? QString::fromUtf8(c.pattern) : kNull, c.stored ? QString::fromUtf8(c.stored) : kNull);
        setSeries(QStringLiteral("SL001"), c.pattern ? std::optional(QString::fromUtf8(c.pattern)) : std::nullopt,
                  c.stored ? std::optional(QString::fromUtf8(c.stored)) : std::nullopt);
        EXPECT_EQ(run.fGetLastRuningDocNO(rkSL001), QString::fromUtf8(c.taken)) << where.toStdString();
        QString taken;
        EXPECT_TRUE(run.fTakeRuningDocNO(rkSL001, taken)) << where.toStdString();
        EXPECT_EQ(taken, QString::fromUtf8(c.taken)) << where.toStdString();
        EXPECT_EQ(stored(QStringLiteral("SL001")), QString::fromUtf8(c.next)) << where.toStdString();
        EXPECT_EQ(run.fGetLastRuningDocNO(rkSL001), QString::fromUtf8(c.next)) << where.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// The classic advance (no number handed back) follows the same rule, and
// reading never moves the series.
TEST_P(RuningTest, ReadDoesNotAdvanceAndSetAdvancesOnce) {
    setSeries(QStringLiteral("PO005"), QStringLiteral("PI@YY@MM-@NNNN"), QStringLiteral("PI6803-0041"));
    cRuning run(conn);
    EXPECT_EQ(run.fGetLastRuningDocNO(rkPO005), QStringLiteral("PI6803-0041"));
    EXPECT_EQ(run.fGetLastRuningDocNO(rkPO005), QStringLiteral("PI6803-0041"));
    EXPECT_TRUE(run.fSetRuningDocNO(rkPO005));
    EXPECT_EQ(run.fGetLastRuningDocNO(rkPO005), QStringLiteral("PI6803-0042"));
    EXPECT_TRUE(run.fSetRuningDocNO(rkPO005));
    EXPECT_EQ(stored(QStringLiteral("PO005")), QStringLiteral("PI6803-0043"));
    // Kind 50 is the other series.
    EXPECT_NE(stored(QStringLiteral("PO004")), QStringLiteral("PI6803-0043"));
    EXPECT_TRUE(errors.isEmpty());
}

// Every series of a new company advances from the first number the editor wrote.
TEST_P(RuningTest, EverySeriesOfNewCompanyAdvances) {
    cRuning run(conn);
    const QStringList before = allSeries();
    EXPECT_EQ(before.size(), kRuningKindCount);
    for (int k = 0; k < kRuningKindCount; ++k) {
        const RuningKind kind = RuningKind(k);
        const QString id = cRuning::fGetRuningID(kind);
        const QString first = run.fGetLastRuningDocNO(kind);
        ASSERT_NE(first, QStringLiteral("1")) << id.toStdString() << " has a row";
        QString taken;
        ASSERT_TRUE(run.fTakeRuningDocNO(kind, taken)) << id.toStdString();
        EXPECT_EQ(taken, first);
        const QString next = stored(id);
        // Same shape, the counter's 1 became 2 and nothing else changed.
        ASSERT_EQ(next.size(), first.size())
            << id.toStdString() << " " << first.toStdString() << " -> " << next.toStdString();
        QList<int> changed;
        for (int i = 0; i < first.size(); ++i)
            if (first[i] != next[i]) changed << i;
        ASSERT_EQ(changed.size(), 1) << id.toStdString() << " " << first.toStdString() << " -> " << next.toStdString();
        EXPECT_EQ(first[changed[0]], QLatin1Char('1'));
        EXPECT_EQ(next[changed[0]], QLatin1Char('2'));
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// Rows that are missing or cannot be followed: reading answers the documented defaults; the take
// refuses and reports, leaving the series as it was.
TEST_P(RuningTest, MissingRowsAndNumbersThatCannotFollow) {
    cRuning run(conn);
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_docruning WHERE id = 'SL002'"));
    EXPECT_EQ(run.fGetLastRuningDocNO(rkSL002), QStringLiteral("1"));
    EXPECT_TRUE(run.fSetRuningDocNO(rkSL002)) << "nothing to advance is no failure";
    EXPECT_EQ(run.fGetLastRuningDocNO(rkSL002), QStringLiteral("1"));
    EXPECT_TRUE(errors.isEmpty());

    QString taken = QStringLiteral("junk");
    EXPECT_FALSE(run.fTakeRuningDocNO(rkSL002, taken));
    EXPECT_TRUE(taken.isEmpty());
    ASSERT_EQ(errors, QStringList{QStringLiteral("fTakeRuningDocNO")});
    EXPECT_TRUE(errorTexts.first().contains(QStringLiteral("SL002")));

    const struct {
        const char* pattern;
        const char* stored;
    } refused[] = {
        {"SL@YY@MM", "SL6801"},        // date tokens but no counter
        {"", ""},                      // empty number
        {"", "99999999999999999999"},  // the next one is longer than the column
        {"@YY-@NNNN", "68-99999999999999999"},
    };
    for (const auto& c : refused) {
        errors.clear();
        setSeries(QStringLiteral("SL003"), QString::fromLatin1(c.pattern), QString::fromLatin1(c.stored));
        const QStringList before = allSeries();
        EXPECT_FALSE(run.fTakeRuningDocNO(rkSL003, taken)) << c.pattern << " " << c.stored;
        EXPECT_TRUE(taken.isEmpty());
        EXPECT_FALSE(run.fSetRuningDocNO(rkSL003)) << c.pattern << " " << c.stored;
        EXPECT_EQ(errors, (QStringList{QStringLiteral("fTakeRuningDocNO"), QStringLiteral("fSetRuningDocNO")}));
        EXPECT_EQ(allSeries(), before) << "nothing written for " << c.pattern << " " << c.stored;
    }
}

// Kinds outside 0 to 67 name no series.
TEST_P(RuningTest, KindsOutOfRange) {
    setSeries(QStringLiteral("AP002"), QString(), QStringLiteral("7"));
    setSeries(QStringLiteral("VAT01"), QString(), QStringLiteral("7"));
    cRuning run(conn);
    const QStringList before = allSeries();
    for (qint32 k : {-1, 68, 1000, std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min()}) {
        const RuningKind kind = RuningKind(k);
        EXPECT_FALSE(run.IsRuning(kind)) << k;
        run.setIsRuning(kind, true);
        EXPECT_FALSE(run.IsRuning(kind)) << k;
        EXPECT_EQ(run.fGetLastRuningDocNO(kind), QStringLiteral("1")) << k;
        EXPECT_FALSE(run.fSetRuningDocNO(kind)) << k;
        EXPECT_TRUE(errors.isEmpty()) << k;
        QString taken;
        EXPECT_FALSE(run.fTakeRuningDocNO(kind, taken)) << k;
        EXPECT_EQ(errors.size(), 1) << k;
        errors.clear();
    }
    EXPECT_EQ(allSeries(), before);
    // The edges of the range are real series.
    EXPECT_EQ(run.fGetLastRuningDocNO(RuningKind(0)), QStringLiteral("7"));
    EXPECT_EQ(run.fGetLastRuningDocNO(RuningKind(67)), QStringLiteral("7"));
}

// The flags are read once at creation: running_yn 1 only, ids compared case-blind; the
// let changes this object only.
TEST_P(RuningTest, AutomaticFlags) {
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0"));
    setSeries(QStringLiteral("SL001"), QStringLiteral("SL@NNNN"), QStringLiteral("SL0001"), 1);
    setSeries(QStringLiteral("SL002"), QStringLiteral("SL@NNNN"), QStringLiteral("SL0001"),
              QVariant(QMetaType(QMetaType::Int)));
    setSeries(QStringLiteral("SL003"), QStringLiteral("SL@NNNN"), QStringLiteral("SL0001"), 2);
    setSeries(QStringLiteral("PO004"), QStringLiteral("PO@NNNN"), QStringLiteral("PO0001"), 1);
    setSeries(QStringLiteral("CHQ08"), QStringLiteral("W@NNNN"), QStringLiteral("W0001"), 1);
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET id = 'sys13' WHERE id = 'SYS13'"));
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1 WHERE id = 'sys13'"));

    cRuning run(conn);
    QStringList on;
    for (int k = 0; k < kRuningKindCount; ++k)
        if (run.IsRuning(RuningKind(k))) on << cRuning::fGetRuningID(RuningKind(k));
    EXPECT_EQ(on, (QStringList{"CHQ08", "PO004", "SL001", "SYS13"}));
    EXPECT_FALSE(run.IsRuning(rkCHQ09));
    EXPECT_FALSE(run.IsRuning(rkPO005));

    // A later change of the table reaches new objects only.
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = 'SL001'"));
    EXPECT_TRUE(run.IsRuning(rkSL001));
    EXPECT_FALSE(cRuning(conn).IsRuning(rkSL001));

    // The let: this object only, nothing written.
    const QStringList before = allSeries();
    run.setIsRuning(rkSL002, true);
    run.setIsRuning(rkSL001, false);
    EXPECT_TRUE(run.IsRuning(rkSL002));
    EXPECT_FALSE(run.IsRuning(rkSL001));
    EXPECT_FALSE(cRuning(conn).IsRuning(rkSL002));
    EXPECT_EQ(allSeries(), before);
    EXPECT_TRUE(errors.isEmpty());
}

// A failing query is reported under the member's name and answers so that a save stops.
TEST_P(RuningTest, FailuresAreReportedAndFailClosed) {
    cRuning run(conn);
    ASSERT_TRUE(run.IsRuning(rkSL001));
    dropTable(QStringLiteral("tb_sys_docruning"));

    EXPECT_EQ(run.fGetLastRuningDocNO(rkSL001), QString());
    EXPECT_FALSE(run.fSetRuningDocNO(rkSL001));
    QString taken;
    EXPECT_FALSE(run.fTakeRuningDocNO(rkSL001, taken));
    cRuning broken(conn);
    EXPECT_FALSE(broken.IsRuning(rkSL001));
    EXPECT_EQ(errors, (QStringList{"fGetLastRuningDocNO", "fSetRuningDocNO", "fTakeRuningDocNO", "cRuning"}));
    EXPECT_EQ(conn.TransactionLevel(), 0);
}

// The take joins the caller's transaction: a rolled-back save gives its number back, a
// committed one keeps it, and a refused take leaves the caller's transaction usable.
TEST_P(RuningTest, TakeJoinsTheSaveTransaction) {
    setSeries(QStringLiteral("SL001"), QStringLiteral("SL@YY@MM-@NNNN"), QStringLiteral("SL6801-0001"));
    cRuning run(conn);
    QString taken;
    {
        Transaction save(conn);
        ASSERT_TRUE(run.fTakeRuningDocNO(rkSL001, taken));
        EXPECT_EQ(taken, QStringLiteral("SL6801-0001"));
        EXPECT_EQ(conn.TransactionLevel(), 1);
        EXPECT_EQ(run.fGetLastRuningDocNO(rkSL001), QStringLiteral("SL6801-0002")) << "seen inside the save";
    }  // rolled back
    EXPECT_EQ(stored(QStringLiteral("SL001")), QStringLiteral("SL6801-0001"));

    {
        Transaction save(conn);
        ASSERT_TRUE(run.fTakeRuningDocNO(rkSL001, taken));
        EXPECT_EQ(taken, QStringLiteral("SL6801-0001"));
        setSeries(QStringLiteral("SL002"), QStringLiteral("SL@YY@MM"), QStringLiteral("SL6801"));
        // Inside the save a refusal goes on to the save in its own words, with no error window.
        QString refused;
        try {
            run.fTakeRuningDocNO(rkSL002, refused);
            ADD_FAILURE() << "the take was not refused";
        } catch (const NumberRefused& r) {
            EXPECT_FALSE(r.message.isEmpty());
        }
        EXPECT_EQ(conn.TransactionLevel(), 1);
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET name = ? WHERE id = 'SL003'"),
                     {QStringLiteral("ต่อได้")});
        save.commit();
    }
    EXPECT_EQ(stored(QStringLiteral("SL001")), QStringLiteral("SL6801-0002"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT name FROM tb_sys_docruning WHERE id = 'SL003'")),
              QStringList{QStringLiteral("ต่อได้")});
    EXPECT_TRUE(errors.isEmpty());
}

// Two workstations, step by step: both show the same next number, both save; the second
// gets the number after the first one's, never the same.
TEST_P(RuningTest, TwoWorkstationsStepByStep) {
    setSeries(QStringLiteral("AR006"), QStringLiteral("RE@YY@MM-@NNNN"), QStringLiteral("RE6801-0099"));
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    cRuning a(conn);
    cRuning b(other);

    EXPECT_EQ(a.fGetLastRuningDocNO(rkAR006), QStringLiteral("RE6801-0099"));
    EXPECT_EQ(b.fGetLastRuningDocNO(rkAR006), QStringLiteral("RE6801-0099"));
    QString onA, onB;
    ASSERT_TRUE(a.fTakeRuningDocNO(rkAR006, onA));
    ASSERT_TRUE(b.fTakeRuningDocNO(rkAR006, onB));
    EXPECT_EQ(onA, QStringLiteral("RE6801-0099"));
    EXPECT_EQ(onB, QStringLiteral("RE6801-0100"));
    EXPECT_EQ(b.fGetLastRuningDocNO(rkAR006), QStringLiteral("RE6801-0101"));

    // The classic pair (read, then advance without a number): two advances move the
    // series twice, not once.
    EXPECT_EQ(a.fGetLastRuningDocNO(rkAR006), QStringLiteral("RE6801-0101"));
    EXPECT_EQ(b.fGetLastRuningDocNO(rkAR006), QStringLiteral("RE6801-0101"));
    EXPECT_TRUE(a.fSetRuningDocNO(rkAR006));
    EXPECT_TRUE(b.fSetRuningDocNO(rkAR006));
    EXPECT_EQ(a.fGetLastRuningDocNO(rkAR006), QStringLiteral("RE6801-0103"));

    // A save on A that rolls back gives its number to B.
    {
        Transaction save(conn);
        ASSERT_TRUE(a.fTakeRuningDocNO(rkAR006, onA));
        EXPECT_EQ(onA, QStringLiteral("RE6801-0103"));
    }
    ASSERT_TRUE(b.fTakeRuningDocNO(rkAR006, onB));
    EXPECT_EQ(onB, QStringLiteral("RE6801-0103"));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// Two threads, each with its own connection, take numbers as fast as they can; with
// `inSave` every take sits in a save transaction of its own that also writes a row.
class RuningStressTest : public RuningTest {
protected:
    void hammer(bool inSave) {
        setSeries(QStringLiteral("SL001"), QStringLiteral("SL@YY@MM-@NNNN"), QStringLiteral("SL6801-0001"));
        conn.Execute(QStringLiteral("CREATE TABLE test_docs (docno VARCHAR(20) NOT NULL, worker INTEGER NOT NULL)"));
        constexpr int kPerThread = 200;
        const QString text = connectionText();
        std::atomic<int> failures{0};
        QStringList got[2];
        auto worker = [&](int n) {
            Connection c;
            if (!c.Open(text)) {
                ++failures;
                return;
            }
            cRuning run(c);
            for (int i = 0; i < kPerThread; ++i) {
                QString no;
                try {
                    if (inSave) {
                        Transaction save(c);
                        if (!run.fTakeRuningDocNO(rkSL001, no)) {
                            ++failures;
                            continue;
                        }
                        c.Execute(QStringLiteral("INSERT INTO test_docs (docno, worker) VALUES (?, ?)"), {no, n});
                        save.commit();
                    } else if (!run.fTakeRuningDocNO(rkSL001, no)) {
                        ++failures;
                        continue;
                    }
                } catch (...) {
                    ++failures;
                    continue;
                }
                got[n] << no;
            }
        };
        std::thread t0(worker, 0), t1(worker, 1);
        t0.join();
        t1.join();

        EXPECT_EQ(failures.load(), 0);
        EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(got[0].size(), kPerThread);
        EXPECT_EQ(got[1].size(), kPerThread);
        QSet<QString> all;
        for (const QStringList& l : got)
            for (const QString& s : l) all.insert(s);
        EXPECT_EQ(all.size(), 2 * kPerThread) << "no number taken twice";
        // The numbers are exactly the 400 that follow the start, and the series stands after them.
        QSet<QString> expected;
        for (int i = 1; i <= 2 * kPerThread; ++i)
            expected.insert(QStringLiteral("SL6801-%1").arg(i, 4, 10, QLatin1Char('0')));
        EXPECT_TRUE(all == expected) << "the numbers are SL6801-0001 to SL6801-0400";
        EXPECT_EQ(stored(QStringLiteral("SL001")), QStringLiteral("SL6801-0401"));
        if (inSave) {
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT docno) FROM test_docs")),
                      QStringList{QStringLiteral("400|400")});
        }
    }
};

TEST_P(RuningStressTest, TwoThreadsTakeDistinctNumbers) { hammer(false); }
TEST_P(RuningStressTest, TwoThreadsTakeDistinctNumbersInsideSaves) { hammer(true); }

INSTANTIATE_DB_TEST(RuningTest);
INSTANTIATE_DB_TEST(RuningStressTest);

}  // namespace
