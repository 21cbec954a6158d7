// The copy engine on both engines: a declaration's columns as its rows say, every value
// checked against its registry column, and a fault named by caption, source row and column.
#include "runs/LedgerRun.h"
#include "schema/SchemaRegistry.h"
#include "support/CompanyDbFixture.h"
#include "support/OtherDb.h"
#include "upkeep/copying/CopyEngine.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// Serves rows held in memory as a copy's source. The cursor starts before the first row, so
// value() may be asked only after next() has returned true. A cell past the end of a short row
// reads as an invalid QVariant, not as an out-of-range access.
class RowsSource : public CopySource {
public:
    explicit RowsSource(QVector<QVariantList> rows) : m_rows(std::move(rows)) {}
    qint64 rowCount() const override { return m_rows.size(); }
    bool next() override { return ++m_at < m_rows.size(); }
    QVariant value(int column) const override { return m_rows[m_at].value(column); }

private:
    QVector<QVariantList> m_rows;
    qsizetype m_at = -1;
};

// Products read as typed: a named rule, NULLs with declared values, a constant.
CopyMapping typedProducts(const QVariant& weightOfNull = QVariant::fromValue(*Decimal::parse(u"1"))) {
    // Rows given for this mapping hold their values in the order of the columns read from the
    // source; the constant vattype has no cell, so four values serve five columns.
    CopyMapping m;
    m.caption = QStringLiteral("สินค้า");
    m.sourceTable = QStringLiteral("tb_ic_product");
    m.destination = QStringLiteral("tb_ic_product");
    m.nullAsEmptyText = false;
    m.typedSource = true;
    m.columns = {
        CopyColumn::from(QStringLiteral("productid"), QStringLiteral("productid")),
        CopyColumn::from(QStringLiteral("productname"), QStringLiteral("productname")).with(lastChars(3)),
        CopyColumn::from(QStringLiteral("groupid"), QStringLiteral("groupid")).withNullAs(QStringLiteral("G00")),
        CopyColumn::from(QStringLiteral("WeightPack"), QStringLiteral("WeightPack")).withNullAs(weightOfNull),
        CopyColumn::fixed(QStringLiteral("vattype"), QStringLiteral("V"))};
    return m;
}

// Products: code trimmed and required, a rule on a second column, constants.
CopyMapping products() {
    CopyMapping m;
    m.caption = QStringLiteral("สินค้า");
    m.sourceTable = QStringLiteral("items");
    m.destination = QStringLiteral("tb_ic_product");
    // The first flag trims, so "  P1 " is stored as "P1"; the second refuses a NULL. groupid is
    // trimmed but may be NULL, and its rule keeps the last three characters, XG01 giving G01.
    m.columns = {CopyColumn::from(QStringLiteral("productid"), QStringLiteral("code"), true, true),
                 CopyColumn::from(QStringLiteral("productname"), QStringLiteral("name"), true, true),
                 CopyColumn::from(QStringLiteral("groupid"), QStringLiteral("grp"), true).with(lastChars(3)),
                 CopyColumn::from(QStringLiteral("WeightPack"), QStringLiteral("weight")),
                 CopyColumn::fixed(QStringLiteral("vattype"), QStringLiteral("V"))};
    return m;
}

// Each test copies through a worker's own connection and then reads the table back through conn,
// so products() shows what the run committed and not what it merely attempted.
class CopyEngineTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp leaves only that function, so it has to be
        // asked for here before a company is built on a database that may not be there.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }
    // Copies in a run of its own; the run's message ("" when it committed).
    QString copy(const CopyMapping& m, const QVector<QVariantList>& rows, qint64* written = nullptr) {
        LedgerRunWorker worker(conn.reopenText(), QStringLiteral("copy_test"), 1);
        worker.exec([&](LedgerRun& run) {
            RowsSource source(rows);
            const qint64 n = CopyEngine(run, schema::Registry::instance()).copy(m, source);
            // Set once the copy returns and before the run commits: a copy that throws leaves the
            // caller's number untouched, and a number alone does not prove a commit.
            if (written) *written = n;
        });
        return worker.outcome() == RunOutcome::Done ? QString() : worker.message();
    }
    // Hides the mapping function of the same name inside the tests, which is why they write
    // ::products() for the declaration and products() for the stored rows.
    QStringList products() {
        QStringList out;
        QSqlQuery q = conn.Query(QStringLiteral(
            "SELECT productid, productname, groupid, WeightPack, vattype FROM tb_ic_product ORDER BY productid"));
        // The weight goes through decimalFromDb so that both engines compare as the same
        // four-place text: a whole 3 reads as 3.0000.
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               decimalFromDb(q.value(3)).toString(), q.value(4).toString()}
                       .join(QLatin1Char('|'));
        return out;
    }
};

TEST_P(CopyEngineTest, RowsArriveAsDeclared) {
    qint64 written = 0;
    // The weight has 18 significant digits, more than a double holds: near 10^13 doubles lie about
    // 0.002 apart, so a detour through one would turn .1234 into .1230. The quote in P'2 shows
    // that text arrives as data and does not end an SQL literal.
    ASSERT_EQ(copy(::products(),
                   {{QStringLiteral("  P1 "), QStringLiteral(" น้ำ "), QStringLiteral("XG01"),
                     QVariant::fromValue(*Decimal::parse(u"10000000000000.1234"))},
                    {QStringLiteral("P'2"), QStringLiteral("ชา"), QVariant(), qint64(3)}},
                   &written),
              QString());
    EXPECT_EQ(written, 2);
    EXPECT_EQ(products().join(QLatin1Char(';')), QStringLiteral("P'2|ชา||3.0000|V;P1|น้ำ|G01|10000000000000.1234|V"));
}

TEST_P(CopyEngineTest, AFaultIsNamedAndNothingIsWritten) {
    // This row serves twice: it must survive every failed copy, and its code is what the last case
    // collides with.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('KEEP', 'เดิม')"));
    const QStringList before = products();
    auto row = [](const QVariant& code, const QVariant& weight = qint64(0)) {
        return QVariantList{code, QStringLiteral("ชื่อ"), QStringLiteral("G"), weight};
    };
    struct Case {
        QVector<QVariantList> rows;
        const char* said;
    };
    // Source rows count from 1. "a " is trimmed and compared without regard to case, so it repeats
    // the "A" of row 1; the long code has 21 characters where 20 fit. "keep" repeats nothing
    // within its own rows and clashes only with the stored KEEP, so no column is expected in that
    // message.
    const Case cases[] = {
        {{row(QStringLiteral("A")), row(QVariant())}, "สินค้า แถวที่ 2 คอลัมน์ code: ไม่มีค่า (NULL)"},
        {{row(QStringLiteral("A")), row(QStringLiteral("a "))}, "สินค้า แถวที่ 2 คอลัมน์ code: รหัส a ซ้ำกับแถวที่ 1"},
        {{row(QStringLiteral("123456789012345678901"))}, "สินค้า แถวที่ 1 คอลัมน์ code: ข้อความยาวเกิน 20 ตัวอักษร"},
        {{row(QStringLiteral("A"), QStringLiteral("หนัก"))}, "สินค้า แถวที่ 1 คอลัมน์ weight"},
        // Past the registry's checks, refused by the engine: named by its own row.
        {{row(QStringLiteral("A")), row(QStringLiteral("B")), row(QStringLiteral("keep"))}, "สินค้า แถวที่ 3:"},
    };
    for (const Case& c : cases) {
        const QString message = copy(::products(), c.rows);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.said))) << message.toStdString();
        EXPECT_EQ(products(), before);
    }
}

// One declaration, two roads: the rows read one by one, and (where the engine reads one
// database from another's connection) copied inside the engine, arrive alike.
TEST_P(CopyEngineTest, ADeclarationArrivesAlikeByEitherRoad) {
    // P1 takes the last three characters of its name, and its NULLs become G00 and 1. In P2 the
    // tone mark and the vowel count as characters of their own, so the name is exactly three long
    // and stays whole.
    const QStringList expected{QStringLiteral("P1|ยาว|G00|1.0000|V"), QStringLiteral("P2|น้ำ|G7|2.5000|V")};
    const QVariant weight = QVariant::fromValue(*Decimal::parse(u"2.5"));
    ASSERT_EQ(copy(typedProducts(), {{QStringLiteral("P1"), QStringLiteral("ชื่อยาว"), QVariant(), QVariant()},
                                     {QStringLiteral("P2"), QStringLiteral("น้ำ"), QStringLiteral("G7"), weight}}),
              QString());
    EXPECT_EQ(products(), expected);
    // Emptied so that the second road has to produce the same rows by itself.
    conn.Execute(QStringLiteral("DELETE FROM tb_ic_product"));

    OtherDb source;
    QString why;
    ASSERT_TRUE(source.open(engine(), tempPath(), &why)) << why.toStdString();
    source.conn.Execute(
        QStringLiteral("CREATE TABLE tb_ic_product (productid VARCHAR(20), productname VARCHAR(100), "
                       "groupid VARCHAR(20), WeightPack NUMERIC(18,4))"));
    source.conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_product VALUES ('P1', 'ชื่อยาว', NULL, NULL), "
                       "('P2', 'น้ำ', 'G7', 2.5)"));
    bool attached = false;
    LedgerRunWorker worker(conn.reopenText(), QStringLiteral("copy_test"), 1);
    worker.exec([&](LedgerRun& run) {
        Connection& dest = run.conn();
        std::shared_ptr<AttachedSource> a = dest.dialect().attachSource(dest, source.conn, QStringLiteral("tt_src"));
        // No attached source means this engine cannot take the inside road. The run then ends as
        // Done with nothing copied, and the check on attached below tells the two engines apart.
        if (!a) return;
        attached = true;
        // SQLite refuses to detach a database while a transaction is open, so this waits for its
        // end. The lambda holds the shared pointer by value, which keeps the source object alive
        // until then.
        run.atTransactionEnd([&dest, a] { a->detach(dest); });
        const auto& reg = schema::Registry::instance();
        // What SQL cannot give goes by the rows one by one.
        EXPECT_FALSE(sqlColumnsOf(::products(), reg, *a, dest.dialect(), QStringLiteral("s")));
        const std::optional<SqlCopyColumns> cols =
            sqlColumnsOf(typedProducts(), reg, *a, dest.dialect(), QStringLiteral("s"));
        // A failed ASSERT leaves only this lambda, so the run could still end as Done; the failure
        // itself stays recorded.
        ASSERT_TRUE(cols);
        // The alias s must be the same in the column expressions, in the alias argument and in the
        // FROM text, or the statement names a table it does not have.
        a->copy(dest, QStringLiteral("tb_ic_product"), *cols, QStringLiteral("tb_ic_product"), QStringLiteral("s"),
                QStringLiteral(" FROM %1 s WHERE 1 = 1").arg(a->sourceTable(QStringLiteral("tb_ic_product"))), {}, 1,
                {});
    });
    ASSERT_EQ(worker.outcome(), RunOutcome::Done) << worker.message().toStdString();
    EXPECT_EQ(attached, engine() == DbEngine::SQLite);
    if (attached) {
        EXPECT_EQ(products(), expected);
    }
}

// A copy inside the engine goes a run of rowids at a time: rows whose rowids leave gaps
// wider than a run, and rowids below zero, are each copied once, in the source's order,
// the rows written told after each run.
TEST_P(CopyEngineTest, AnAttachedCopyTakesEveryRowOnceAcrossGapsInItsRowids) {
    OtherDb source;
    QString why;
    ASSERT_TRUE(source.open(engine(), tempPath(), &why)) << why.toStdString();
    source.conn.Execute(QStringLiteral("CREATE TABLE tb_ic_product (productid VARCHAR(20), productname VARCHAR(100))"));
    // The gap up to 10^12 rules out stepping through every possible run of rowids, and the largest
    // qint64 rules out working out a "next" rowid as last + 1, which would overflow. The -7
    // catches a walk that starts from 0 or 1.
    const QList<qint64> rowids{-7, 1, 2, 3, 9, 10, 1000, 1001, 1000000000000, std::numeric_limits<qint64>::max()};
    // Only SQLite has a rowid to set; on the other engine the source table stays empty and no
    // attached source is expected.
    if (engine() == DbEngine::SQLite)
        for (qint64 r : rowids)
            source.conn.Execute(
                QStringLiteral("INSERT INTO tb_ic_product (rowid, productid, productname) VALUES (?, ?, 'x')"),
                {r, QStringLiteral("P%1").arg(r)});
    QList<qint64> told;
    LedgerRunWorker worker(conn.reopenText(), QStringLiteral("copy_test"), 1);
    worker.exec([&](LedgerRun& run) {
        Connection& dest = run.conn();
        std::shared_ptr<AttachedSource> a = dest.dialect().attachSource(dest, source.conn, QStringLiteral("tt_src"));
        if (!a) return;
        run.atTransactionEnd([&dest, a] { a->detach(dest); });
        // The columns are written by hand, without a mapping, so this case depends on the attached
        // copy alone.
        SqlCopyColumns cols;
        cols.names = QStringList{QStringLiteral("productid"), QStringLiteral("productname")};
        cols.exprs = QStringList{QStringLiteral("s.productid"), QStringLiteral("s.productname")};
        a->copy(dest, QStringLiteral("tb_ic_product"), cols, QStringLiteral("tb_ic_product"), QStringLiteral("s"),
                QStringLiteral(" FROM %1 s WHERE 1 = 1").arg(a->sourceTable(QStringLiteral("tb_ic_product"))), {}, 2,
                [&](qint64 written) { told << written; });
    });
    ASSERT_EQ(worker.outcome(), RunOutcome::Done) << worker.message().toStdString();
    if (engine() != DbEngine::SQLite) return;
    QStringList expected, copied;
    for (qint64 r : rowids) expected << QStringLiteral("P%1").arg(r);
    // The destination hands out its own ascending rowids as rows are inserted, so ordering by them
    // shows the order of writing, which has to be the source's, P-7 first.
    QSqlQuery q = conn.Query(QStringLiteral("SELECT productid FROM tb_ic_product ORDER BY rowid"));
    while (q.next()) copied << q.value(0).toString();
    EXPECT_EQ(copied, expected);
    ASSERT_FALSE(told.isEmpty());
    // Each call tells the running total, not the size of one run, so the last is 10 and the
    // sequence never falls.
    EXPECT_EQ(told.last(), rowids.size());
    EXPECT_TRUE(std::is_sorted(told.cbegin(), told.cend()));
}

// A NULL's declared value is checked as the column binds it: one the column refuses fails
// the row, named.
TEST_P(CopyEngineTest, ANullsValueTheColumnRefusesFailsTheRow) {
    // The text replaces the usual 1 as the value for a NULL weight. The row's weight is NULL, so
    // the declared value is what gets checked, and the message must still name row 1 and the
    // column.
    const QString message = copy(typedProducts(QStringLiteral("หนัก")),
                                 {{QStringLiteral("P1"), QStringLiteral("ก"), QStringLiteral("G1"), QVariant()}});
    EXPECT_TRUE(message.contains(QStringLiteral("สินค้า แถวที่ 1 คอลัมน์ WeightPack"))) << message.toStdString();
    EXPECT_TRUE(products().isEmpty());
}

}  // namespace

// A batch's rows go to the server while the rest of the batch is still read, so that the
// server loads them meanwhile; elsewhere the batch is loaded whole. Either way the rows the
// filter leaves out are not written, and a row the engine refuses is named by its own row.
TEST_P(CopyEngineTest, ABatchIsLoadedWhileItIsRead) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('KEEP', 'เดิม')"));
    // Also the batch size, so all rows fall in one batch. Each name is 40 Thai letters, 120 bytes
    // in UTF-8, which makes some 480,000 bytes to send before the last row is read.
    constexpr int kRows = 4000;
    QVector<QVariantList> rows;
    for (int i = 0; i < kRows; ++i)
        rows << QVariantList{QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')), QString(40, QChar(u'ก')),
                             QStringLiteral("G"), qint64(1)};
    // At its last row the source asks another connection what the copy has loaded so far.
    class Watched : public RowsSource {
    public:
        using RowsSource::RowsSource;
        std::function<void()> atLast;
        bool next() override {
            // The hook runs before the last row is handed over, so the copy is held there with its
            // batch still incomplete. Only rows really delivered are counted, not the call that
            // finds the end.
            const bool more = RowsSource::next();
            if (more && ++m_read == kRows && atLast) atLast();
            return more;
        }

    private:
        int m_read = 0;
    };
    // A second connection is needed because conn is busy with the copy while the question is
    // asked.
    Connection watcher;
    ASSERT_TRUE(watcher.Open(conn.reopenText())) << watcher.lastError().toStdString();
    // True keeps the row: codes ending in 1 are left out, one in ten, 400 of the 4000.
    const auto odd = [](const CopyRows& batch, qsizetype at) { return batch.rows[at][0].toString().back() != u'1'; };
    struct Case {
        const char* what;
        QVector<QVariantList> rows;
        const char* said;  // the failure, or none
    };
    QVector<QVariantList> refused = rows;
    // Index 3998 is source row 3999. The filter drops 400 rows before it, so it is only the 3599th
    // row sent; the message must give its place in the source, not in what was loaded.
    refused[kRows - 2][0] = QStringLiteral("keep");
    const Case cases[] = {{"loaded", rows, nullptr}, {"refused", refused, "สินค้า แถวที่ 3999:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn.Execute(QStringLiteral("DELETE FROM tb_ic_product WHERE productid <> 'KEEP'"));
        Watched source(c.rows);
        // Asked before the run starts, while conn is free. The run below uses this same
        // connection, so its copy appears in the progress view under this process id.
        const QString pid = isPg() ? conn.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toString() : QString();
        // Stays -1 when the server was never asked, as on SQLite.
        qint64 loaded = -1;
        source.atLast = [&] {
            if (!isPg()) return;
            // Looked at until the server has loaded some (a minute at most).
            for (int i = 0; i < 6000 && loaded <= 0; ++i) {
                if (i) QThread::msleep(10);
                // The view has a row only while a copy is under way. MAX without one is NULL,
                // which COALESCE turns into 0, so the loop looks again.
                loaded = watcher
                             .Scalar(QStringLiteral("SELECT COALESCE(MAX(tuples_processed), 0) FROM "
                                                    "pg_stat_progress_copy WHERE pid = ?"),
                                     {pid.toInt()})
                             .toLongLong();
            }
        };
        CopyRows written;
        QString message;
        LedgerRun run(conn, QStringLiteral("copy_test"), 1);
        const RunOutcome o = run.run([&] {
            qint64 row = 0;
            try {
                written =
                    CopyEngine(run, schema::Registry::instance()).copySome(::products(), source, kRows, &row, odd);
            } catch (const CopyFailure& e) {
                // Kept here because the failure's own text is what gets compared. The rethrow is
                // needed too: swallowed, the exception would let the run end as if the copy had
                // succeeded.
                message = e.description();
                throw;
            }
            // Counts rows read, the filtered ones included: 4000, although 3600 are written.
            EXPECT_EQ(row, kRows);
        });
        if (isPg()) {
            EXPECT_GT(loaded, 0);
        }
        if (c.said) {
            EXPECT_EQ(o, RunOutcome::Failed);
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.said))) << message.toStdString();
            // Only KEEP is left: whatever the server had loaded before the refusal is rolled back
            // with the run.
            EXPECT_EQ(products().size(), 1);
            continue;
        }
        ASSERT_EQ(o, RunOutcome::Done) << run.message().toStdString();
        // The batch handed back holds the 3600 rows kept; the table has one more, KEEP.
        EXPECT_EQ(written.rows.size(), kRows - kRows / 10);
        const QStringList stored = products();
        EXPECT_EQ(stored.size(), 1 + kRows - kRows / 10);
        // In the joined text the code ends at the first bar, so this finds any stored code of five
        // digits ending in 1.
        EXPECT_EQ(stored.filter(QRegularExpression(QStringLiteral("^P\\d{4}1\\|"))).size(), 0);
    }
}

// GoogleTest runs parameterised cases only once they are instantiated; without this line none of
// the tests above would run.
INSTANTIATE_DB_TEST(CopyEngineTest);
