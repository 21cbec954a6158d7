// One numbering for every document: two workstations taking numbers at once from a book
// or from a series each get their own, on both engines; a typed number is kept, one
// stored already refused; the tax-invoice number follows the document's when asked.
#include "numbering/DocumentNumbering.h"
#include "support/CompanyDbFixture.h"

#include <QSet>

#include <atomic>
#include <thread>

namespace {

class DocumentNumberingTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname, runyn, prefix, docno) VALUES ('JV', 'general', "
                           "1, 'JV', '0001')"));
        conn.Execute(
            QStringLiteral(
                "UPDATE tb_sys_docruning SET lastdocno = 'SO-0001', pattern = NULL, running_yn = 1 WHERE id = ?"),
            {cRuningId()});
    }
    static QString cRuningId() { return QStringLiteral("AR003"); }

    static NumberSource book() {
        NumberSource s;
        s.book = QStringLiteral("JV");
        s.table = QStringLiteral("tb_gl_trans");
        s.numberColumn = QStringLiteral("docno");
        return s;
    }
    static NumberSource series() {
        NumberSource s;
        s.series = RuningKind(7);
        s.table = QStringLiteral("tb_ar_createar");
        s.numberColumn = QStringLiteral("docno");
        return s;
    }
};

TEST_P(DocumentNumberingTest, TwoWorkstationsTakeDistinctNumbersAtOnce) {
    for (const NumberSource& source : {book(), series()}) {
        const QString proposal = DocumentNumbering(conn).proposal(source);
        ASSERT_FALSE(proposal.isEmpty());
        constexpr int kWorkstations = 2, kEach = 5;
        QStringList taken[kWorkstations];
        std::atomic<int> ready{0};
        std::atomic<bool> failed{false};
        std::vector<std::thread> runs;
        for (int w = 0; w < kWorkstations; ++w)
            runs.emplace_back([&, w] {
                Connection c;
                if (!c.Open(connectionText())) {
                    failed = true;
                    return;
                }
                ++ready;
                while (ready < kWorkstations) std::this_thread::yield();
                try {
                    for (int i = 0; i < kEach; ++i) {
                        Transaction tx(c);
                        taken[w] << DocumentNumbering(c).take(source, true, proposal, proposal).number;
                        tx.commit();
                    }
                } catch (...) {
                    failed = true;
                }
            });
        for (std::thread& t : runs) t.join();
        ASSERT_FALSE(failed);
        const QStringList all = taken[0] + taken[1];
        EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), kWorkstations * kEach) << all.join(' ').toStdString();
    }
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT docno FROM tb_gl_book WHERE bookid = 'JV'")).toString(),
              QStringLiteral("0011"));
}

TEST_P(DocumentNumberingTest, TypedNumbersAndStoredOnes) {
    Transaction tx(conn);
    DocumentNumbering n(conn);
    // The proposal is passed over when a row holds it.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (bookid, docno, postgl) VALUES ('JV', 'JV0001', 0)"));
    EXPECT_EQ(n.take(book(), true, QStringLiteral("JV0001"), QStringLiteral("JV0001")).number,
              QStringLiteral("JV0002"));
    // A typed number is kept, and the counter still moves on.
    const TakenNumber typed = n.take(book(), true, QStringLiteral("X-1"), QStringLiteral("JV0003"));
    EXPECT_EQ(typed.number, QStringLiteral("X-1"));
    EXPECT_FALSE(typed.fromSource);
    EXPECT_EQ(n.proposal(book()), QStringLiteral("JV0004"));
    // A typed number stored already, new or changed, is refused.
    EXPECT_THROW(n.take(book(), true, QStringLiteral("JV0001"), QStringLiteral("JV0004")), NumberRefused);
    EXPECT_THROW(n.take(book(), false, QStringLiteral("JV0001"), QString(), QStringLiteral("X-1")), NumberRefused);
    EXPECT_EQ(n.take(book(), false, QStringLiteral("JV0001"), QString(), QStringLiteral("JV0001")).number,
              QStringLiteral("JV0001"));
}

// A number whose holding the save asked already is not asked again; every other number is.
TEST_P(DocumentNumberingTest, ANumberAskedAlreadyIsTakenAtItsAnswer) {
    Transaction tx(conn);
    DocumentNumbering n(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (bookid, docno, postgl) VALUES ('JV', 'JV0001', 0)"));
    NumberSource s = book();
    s.known = std::pair{QStringLiteral("X-9"), true};
    EXPECT_THROW(n.take(s, true, QStringLiteral(" X-9"), QStringLiteral("JV0001")), NumberRefused);
    // The proposal held by a row is still passed over.
    EXPECT_EQ(n.take(s, true, QStringLiteral("JV0001"), QStringLiteral("JV0001")).number, QStringLiteral("JV0002"));
    s.known = std::pair{QStringLiteral("JV0001"), false};
    EXPECT_EQ(n.take(s, true, QStringLiteral("JV0001"), QStringLiteral("JV0003")).number, QStringLiteral("JV0001"));
}

// A record form's series: numbered as the form found it when it opened though switched off
// since, and a number held by a row with the form's whole key passed over.
TEST_P(DocumentNumberingTest, ASeriesAsTheFormFoundIt) {
    Transaction tx(conn);
    DocumentNumbering n(conn);
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = ?"), {cRuningId()});
    EXPECT_FALSE(n.automatic(series()));
    EXPECT_EQ(n.proposal(series()), QString());
    EXPECT_THROW(n.take(series(), true, QString(), QString()), NumberRefused);

    NumberSource opened = series();
    opened.automatic = true;
    QStringList asked;
    opened.holds = [&asked](const QString& number) {
        asked << number;
        return number == QLatin1String("SO-0001");
    };
    EXPECT_TRUE(n.automatic(opened));
    EXPECT_EQ(n.proposal(opened), QStringLiteral("SO-0001"));
    const TakenNumber taken = n.take(opened, true, QString(), QString());
    EXPECT_EQ(taken.number, QStringLiteral("SO-0002"));
    EXPECT_TRUE(taken.fromSource);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("SO-0001"), QStringLiteral("SO-0002")}));
}

// Numbers for a run of documents in one step: the held ones passed over as take() passes
// them, the series moved past the last, five held in a row refused; a source that numbers
// nothing itself refused.
TEST_P(DocumentNumberingTest, ARangeTakenInOneStep) {
    Transaction tx(conn);
    DocumentNumbering n(conn);
    for (const char* held : {"SO-0002", "SO-0004"})
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno) VALUES ('AR', ?)"),
                     {QString::fromLatin1(held)});
    EXPECT_EQ(n.takeRange(series(), 3),
              (QStringList{QStringLiteral("SO-0001"), QStringLiteral("SO-0003"), QStringLiteral("SO-0005")}));
    EXPECT_EQ(n.proposal(series()), QStringLiteral("SO-0006"));
    EXPECT_EQ(n.takeRange(series(), 0), QStringList());
    for (int i = 6; i <= 10; ++i)
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno) VALUES ('AR', ?)"),
                     {QStringLiteral("SO-%1").arg(i, 4, 10, QLatin1Char('0'))});
    EXPECT_THROW(n.takeRange(series(), 2), NumberRefused);
    EXPECT_THROW(n.takeRange(book(), 2), NumberRefused);
}

// The series row read among a save's look-ups serves its take without a read of its own,
// a number not yet stored (NULL) as well; a row moved since that read is taken afresh,
// never under the number read.
TEST_P(DocumentNumberingTest, ASeriesRowReadWithTheLookUps) {
    Transaction tx(conn);
    const auto readRow = [&] {
        rules::LookUps ask;
        const SeriesRowAsked asked = askSeriesRow(ask, series().series.value());
        ask.run(conn);
        NumberSource s = series();
        s.automatic = true;
        s.seriesRow = seriesRowOf(ask, asked);
        return s;
    };
    const NumberSource read = readRow();
    ASSERT_TRUE(read.seriesRow->found);
    EXPECT_EQ(read.seriesRow->lastdocno.toString(), QStringLiteral("SO-0001"));
    const qint64 before = conn.statementCounts().executed;
    EXPECT_EQ(DocumentNumbering(conn).take(read, true, QString(), QString()).number, QStringLiteral("SO-0001"));
    EXPECT_EQ(conn.statementCounts().executed - before, 2);  // the compare-and-set and the number's check
    EXPECT_EQ(DocumentNumbering(conn).take(read, true, QString(), QString()).number, QStringLiteral("SO-0002"));
    EXPECT_EQ(DocumentNumbering(conn).proposal(series()), QStringLiteral("SO-0003"));

    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = NULL WHERE id = ?"), {cRuningId()});
    QString plain;
    {
        Transaction undone(conn);
        plain = DocumentNumbering(conn).take(series(), true, QString(), QString()).number;
    }
    const NumberSource none = readRow();
    EXPECT_TRUE(none.seriesRow->found);
    EXPECT_TRUE(none.seriesRow->lastdocno.isNull());
    EXPECT_EQ(DocumentNumbering(conn).take(none, true, QString(), QString()).number, plain);
}

INSTANTIATE_DB_TEST(DocumentNumberingTest);

TEST(BookCounter, NextCounterKeepsItsWidth) {
    const std::pair<const char*, const char*> cases[] = {{"0005", "0006"}, {"0099", "0100"}, {"9999", "10000"},
                                                         {"A12", "001"},   {"", "1"},        {"12AB", "0013"}};
    for (const auto& [from, to] : cases)
        EXPECT_EQ(DocumentNumbering::nextBookCounter(QLatin1String(from)), QLatin1String(to)) << from;
}

}  // namespace
