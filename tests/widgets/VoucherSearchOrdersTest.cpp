// The journal vouchers' search list sorted by a column other than the number: by the book, on its
// index, every voucher in the engine's order (those of a book made after
// the sort too) and a book found by its text; by the description, on its index (and the staged
// vouchers', which no index orders, counted once and no mark laid), a text found in one read; by
// the date, on its index, its first rows alone read by the click, and a date column with no value
// among the first rows of a sort still a date, sorted by its dates. On SQLite the plans of what
// they send show that no statement of the book's order reads every voucher, nor sorts any.
#include "catalog/LookupCatalog.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "support/CompanyDbFixture.h"
#include "widgets/QuerySource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMultiHash>
#include <QSqlQuery>

namespace {

// Past a mark in each book.
constexpr int kVouchers = 3600;
const char* const kBooks[] = {"GJ", "PJ", "SJ"};

class VoucherSearchOrdersTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        Transaction t(conn);
        for (int i = 0; i < kVouchers; ++i) add(QString::fromLatin1(kBooks[i % 3]), i, i % 50);
        t.commit();
    }

    void add(const QString& book, int n, int said) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                           "postgl) VALUES ('GL', ?, ?, ?, ?, 100, 0)"),
            {book, book + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')), QDate(2026, 1, 1).addDays(n % 300),
             QStringLiteral("รายวัน %1").arg(said, 2, 10, QLatin1Char('0'))});
    }

    // The window's list of the vouchers sorted by the column, the statements it sends traced.
    void open(QuerySource& a, int column, bool ascending,
              const CodeSearch& s = codeLookup(CodeKind::JournalVoucher).search) {
        a.setConnection(&conn);
        a.setFetchInBackground(false);
        a.setFirstRows(50);
        a.setKeyFields({s.field});
        a.setRecordSource(s.sql);
        a.RefreshFirstRows();
        conn.traceStatements(&sent);
        a.Sort(column, ascending);
    }

    // The numbers in the engine's order of the column's sort key, the voucher's key (the number where
    // the list lacks it) breaking ties.
    QStringList engineOrder(const QString& table, const QString& column, bool ascending) {
        const QString dir = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        const QString key = table == QLatin1String("tb_gl_trans") ? QStringLiteral("bookid%1, docno%1").arg(dir)
                                                                  : QStringLiteral("docno") + dir;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT docno FROM %1 ORDER BY %2%3, %4")
                                     .arg(table, conn.dialect().textSortKey(column), dir, key));
        QStringList numbers;
        while (q.next()) numbers << textFromDb(q.value(0));
        return numbers;
    }

    static void walk(QuerySource& a) {
        a.setFetchInBackground(true);
        QElapsedTimer limit;
        limit.start();
        while (!a.IsComplete() && limit.elapsed() < 30000) QApplication::processEvents();
    }

    // A step of a statement's plan (SQLite's).
    struct PlanStep {
        int id = 0, parent = 0;
        QString detail;
    };
    // The plans of the statements sent that read the vouchers, each with its statement; SQLite plans a
    // statement of marks with them unbound, as nulls.
    QVector<QPair<QString, QVector<PlanStep>>> plans() {
        QVector<QPair<QString, QVector<PlanStep>>> out;
        if (conn.dialect().engine() != DbEngine::SQLite) return out;
        for (QString st : std::as_const(sent)) {
            if (!st.contains(QStringLiteral("tb_gl_trans"))) continue;
            st.remove(QRegularExpression(QStringLiteral("^\\w+: ")));
            QSqlQuery q(conn.database());
            if (!q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + st)) continue;
            bool quoted = false;
            for (const QChar c : std::as_const(st)) {
                if (c == QLatin1Char('\'')) quoted = !quoted;
                if (c == QLatin1Char('?') && !quoted) q.addBindValue(QVariant());
            }
            EXPECT_TRUE(q.exec()) << st.toStdString();
            QVector<PlanStep> steps;
            while (q.next()) steps << PlanStep{q.value(0).toInt(), q.value(1).toInt(), q.value(3).toString()};
            out << qMakePair(st, steps);
        }
        return out;
    }

    // The statements sent that read every voucher of the table, by their plans: none walks an index
    // in its order.
    QStringList readingEveryVoucher() {
        QStringList whole;
        for (const auto& [st, steps] : plans())
            for (const PlanStep& s : steps)
                if (s.detail.startsWith(QStringLiteral("SCAN tb_gl_trans ")) &&
                    !s.detail.contains(QStringLiteral(" USING ")))
                    whole << st.left(300);
        return whole;
    }

    // The statements sent whose plans sort vouchers: a temporary B-tree beside a read of the vouchers,
    // where an index gives them in their order.
    QStringList sortingVouchers() {
        QStringList sorting;
        for (const auto& [st, steps] : plans()) {
            QMultiHash<int, int> children;
            QHash<int, QString> detail;
            for (const PlanStep& s : steps) {
                children.insert(s.parent, s.id);
                detail.insert(s.id, s.detail);
            }
            for (const PlanStep& s : steps) {
                if (!s.detail.startsWith(QStringLiteral("USE TEMP B-TREE FOR"))) continue;
                QList<int> under = children.values(s.parent);
                bool vouchers = false;
                while (!under.isEmpty() && !vouchers) {
                    const int id = under.takeLast();
                    vouchers = detail[id].startsWith(QStringLiteral("SEARCH tb_gl_trans ")) ||
                               detail[id].startsWith(QStringLiteral("SCAN tb_gl_trans "));
                    under << children.values(id);
                }
                if (vouchers) {
                    sorting << st.left(300);
                    break;
                }
            }
        }
        return sorting;
    }

    QStringList sent;
};

TEST_P(VoucherSearchOrdersTest, ByTheBookTheIndexGivesTheOrderAndEveryVoucherHoldsItsPlace) {
    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        sent.clear();
        QuerySource a;
        open(a, 0, ascending);
        ASSERT_TRUE(a.IsPaged());
        // Another workstation makes vouchers of books the list did not hold when it was sorted, among
        // its books and past them (rows before the first row wait for the next query).
        Connection other;
        ASSERT_TRUE(other.Open(connectionText()));
        for (const char* book : {"MM", ascending ? "ZZ" : "AA"})
            other.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, postgl) VALUES "
                                         "('GL', ?, ?, '2026-02-01', 0)"),
                          {QString::fromLatin1(book), QString::fromLatin1(book) + QStringLiteral("000001")});
        walk(a);
        const int count = a.RecordCount();
        // A book typed: the first voucher of the first book from the text on.
        const int found = a.FindText(0, QStringLiteral("p"), false);
        QStringList held;
        for (int r = 0; r < a.rowCount(); ++r) held << textFromDb(a.ValueAt(r, 1));
        conn.traceStatements(nullptr);
        const QStringList order = engineOrder(QStringLiteral("tb_gl_trans"), QStringLiteral("bookid"), ascending);
        EXPECT_EQ(count, order.size());
        ASSERT_GE(found, 0);
        EXPECT_EQ(textFromDb(a.ValueAt(found, 1)),
                  ascending ? QStringLiteral("PJ000001")
                            : QStringLiteral("PJ%1").arg(kVouchers - 2, 6, 10, QLatin1Char('0')));
        EXPECT_EQ(held, order);
        const QStringList whole = readingEveryVoucher();
        EXPECT_TRUE(whole.isEmpty()) << whole.join(QStringLiteral("\n")).toStdString();
        const QStringList sorting = sortingVouchers();
        EXPECT_TRUE(sorting.isEmpty()) << sorting.join(QStringLiteral("\n")).toStdString();
        other.Execute(QStringLiteral("DELETE FROM tb_gl_trans WHERE bookid IN ('AA', 'MM', 'ZZ')"));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// By a description: a text typed finds the first voucher of the order with its rows, in a few
// statements; the idle work counts the vouchers once and every voucher holds its place. The
// vouchers' description has its index, whose marks the walk lays, no statement reading every
// voucher; the staged vouchers' description has none: they are counted once and no mark is laid,
// each of which would sort every row.
TEST_P(VoucherSearchOrdersTest, ByADescriptionEveryVoucherHoldsItsPlaceOnTheIndexOrWithoutOne) {
    const struct {
        const char* name;
        CodeSearch search;
        QString table;
        bool indexed;
    } cases[] = {
        {"the vouchers", codeLookup(CodeKind::JournalVoucher).search, QStringLiteral("tb_gl_trans"), true},
        {"the staged vouchers", codeLookup(CodeKind::StagedVoucher).search, QStringLiteral("tb_gl_trans2plm"), false}};
    {
        Transaction t(conn);
        for (int i = 0; i < kVouchers; ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans2plm (bookid, docno, docdate, description, app_rec, "
                                        "doctype, docno_ref) VALUES ('GJ', ?, '2026-01-01', ?, 'SYS', '', ?)"),
                         {QStringLiteral("GJ%1").arg(i, 6, 10, QLatin1Char('0')),
                          QStringLiteral("รายวัน %1").arg(i % 50, 2, 10, QLatin1Char('0')),
                          QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0'))});
        t.commit();
    }
    for (const auto& c : cases) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(QLatin1String(c.name), ascending ? "ascending" : "descending")
                             .toStdString());
            sent.clear();
            QuerySource a;
            const int column = int(c.search.captions.section(QLatin1Char('|'), 1)
                                       .split(QLatin1Char(','))
                                       .indexOf(QStringLiteral("description")));
            open(a, column, ascending, c.search);
            ASSERT_TRUE(a.IsPaged());
            const int number = a.FieldIndex(QStringLiteral("docno"));
            int counts = 0;
            QObject::connect(&a, &QuerySource::RecordCountKnown, [&] { ++counts; });
            // A text typed as the window shows: its row and the rows around it read at once.
            const QString typed = QStringLiteral("รายวัน 4");
            const qsizetype before = sent.size();
            const StatementCounts was = conn.statementCounts();
            const int found = a.FindText(column, typed, false);
            const int forFind = int((conn.statementCounts() - was).executed);
            const QStringList findSent = sent.mid(before);
            ASSERT_GE(found, 0);
            const QString foundNumber = textFromDb(a.ValueAt(found, number));
            walk(a);
            conn.traceStatements(nullptr);
            EXPECT_LE(forFind, 3) << findSent.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(counts, 1);
            EXPECT_EQ(a.RecordCount(), kVouchers);
            // Without an index a mark's step would skip a mark's rows of the order, every row sorted for
            // it; with one no statement reads every voucher.
            static const QRegularExpression step(QStringLiteral(" OFFSET (\\?|[1-9])"));
            if (!c.indexed) {
                for (const QString& st : std::as_const(sent)) EXPECT_FALSE(st.contains(step)) << st.toStdString();
            } else {
                const QStringList whole = readingEveryVoucher();
                EXPECT_TRUE(whole.isEmpty()) << whole.join(QStringLiteral("\n")).toStdString();
            }
            const QStringList order = engineOrder(c.table, QStringLiteral("description"), ascending);
            QSqlQuery q = conn.Query(QStringLiteral("SELECT docno FROM %1 WHERE description LIKE ?").arg(c.table),
                                     {typed + QLatin1Char('%')});
            QStringList matching;
            while (q.next()) matching << textFromDb(q.value(0));
            const auto first =
                std::find_if(order.cbegin(), order.cend(), [&](const QString& n) { return matching.contains(n); });
            EXPECT_EQ(foundNumber, *first);
            QStringList held;
            for (int r = kVouchers - 1; r >= 0; --r) held.prepend(textFromDb(a.ValueAt(r, number)));
            EXPECT_EQ(held, order);
            EXPECT_EQ(held.indexOf(foundNumber), first - order.cbegin());
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(VoucherSearchOrdersTest, ByTheDateTheClickReadsTheFirstRowsAloneAndTheRestAsTheyAreNeeded) {
    sent.clear();
    QuerySource a;
    open(a, 2, true);
    EXPECT_TRUE(a.IsPaged());
    // Read from the date's index: the first rows and one more.
    for (const QString& st : std::as_const(sent)) {
        if (st.contains(QStringLiteral("tb_gl_trans"))) {
            EXPECT_TRUE(st.contains(QStringLiteral(" LIMIT "))) << st.toStdString();
        }
    }
    EXPECT_LE(a.rowCount(), a.BatchSize());
    EXPECT_EQ(a.RecordCount(), kVouchers);
    conn.traceStatements(nullptr);
    EXPECT_TRUE(readingEveryVoucher().isEmpty()) << readingEveryVoucher().join(QLatin1Char('\n')).toStdString();
    // Every voucher comes as the rows are needed, by date.
    ASSERT_TRUE(a.EnsureRow(kVouchers - 1));
    QSqlQuery q = conn.Query(QStringLiteral("SELECT docdate FROM tb_gl_trans ORDER BY docdate"));
    for (int r = 0; r < kVouchers && q.next(); ++r) ASSERT_EQ(dateFromDb(a.ValueAt(r, 2)), dateFromDb(q.value(0))) << r;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(VoucherSearchOrdersTest, ASortWhoseFirstRowsHaveNoDateKeepsTheDateColumnADate) {
    // More vouchers of no date than the rows a read brings, first by the amount from the top.
    {
        Transaction t(conn);
        for (int i = 0; i < 250; ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, total, postgl) VALUES "
                                        "('GL', 'ND', ?, 900, 0)"),
                         {QStringLiteral("ND%1").arg(i, 6, 10, QLatin1Char('0'))});
        t.commit();
    }
    QuerySource a;
    open(a, 5, false);
    conn.traceStatements(nullptr);
    ASSERT_EQ(textFromDb(a.ValueAt(0, 0)), QStringLiteral("ND"));
    EXPECT_EQ(a.FieldType(2), QuerySource::adDBTimeStamp);
    // Sorted by it then, it sorts by its dates, as the engine orders them.
    a.Sort(2, true);
    EXPECT_EQ(a.FieldType(2), QuerySource::adDBTimeStamp);
    EXPECT_TRUE(a.IsPaged());
    ASSERT_TRUE(a.EnsureRow(kVouchers + 249));
    QSqlQuery q = conn.Query(QStringLiteral("SELECT docdate FROM tb_gl_trans ORDER BY docdate"));
    for (int r = 0; r < kVouchers + 250 && q.next(); ++r)
        ASSERT_EQ(dateFromDb(a.ValueAt(r, 2)), dateFromDb(q.value(0))) << r;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(VoucherSearchOrdersTest);

}  // namespace
