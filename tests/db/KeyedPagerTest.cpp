#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/KeyedPager.h"
#include "support/SentStatements.h"
#include "support/TestDb.h"

#include <QSqlQuery>

#include <algorithm>
#include <memory>

namespace {

// What the pager told its owner.
struct Heard : KeyedPager::Listener {
    int rows = 0;  // the rows the owner would show
    int pending = 0;
    QVector<int> counts;
    QStringList failures;
    void rowsToInsert(int first, int last) override { rows += last - first + 1; }
    void rowsInserted() override {}
    void rowsToRemove(int first, int last) override { rows -= last - first + 1; }
    void rowsRemoved() override {}
    QVector<QPair<int, int>> readAgain;  // the ranges told read again
    void rowsReadAgain(int first, int last) override { readAgain << qMakePair(first, last); }
    void pageFailed(const std::exception& failure) override { failures << QString::fromUtf8(failure.what()); }
    void readsWait() override {}
    void countKnown(int count) override { counts << count; }
    void walkPending() override { ++pending; }
};

constexpr int kPage = 50;

class KeyedPagerTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        conn.Execute(QStringLiteral("CREATE TABLE pager_rows (id VARCHAR(10) NOT NULL PRIMARY KEY, name VARCHAR(40))"));
        // Names in runs of seven alike but for their case, so that most sort keys tie.
        Transaction t(conn);
        for (int i = 0; i < 2600; ++i) add(QStringLiteral("R%1").arg(i, 5, 10, QLatin1Char('0')), nameOf(i));
        t.commit();
    }
    static QString nameOf(int i) {
        const QString name = QStringLiteral("Name %1").arg(i / 7 * 37 % 1000, 3, 10, QLatin1Char('0'));
        return i % 2 ? name.toUpper() : name;
    }
    void add(const QString& id, const QString& name) {
        conn.Execute(QStringLiteral("INSERT INTO pager_rows (id, name) VALUES (?, ?)"), {id, name});
    }
    // checked: the first page's keys checked at once, as the owner does once it shows them.
    std::unique_ptr<KeyedPager> open(bool ascending, const QString& where = {}, const QVariantList& values = {},
                                     bool checked = true) {
        KeyedPager::Order order;
        order.base = QStringLiteral("SELECT id, name FROM pager_rows") + where;
        order.values = values;
        order.column = 1;
        order.sortKey = conn.dialect().textSortKey(QStringLiteral("sv_sort.\"name\""));
        order.keys = {QStringLiteral("sv_sort.\"id\"")};
        order.keyFields = {QStringLiteral("ID")};
        order.ascending = ascending;
        auto pager = std::make_unique<KeyedPager>(conn, order, heard, kPage);
        const KeyedPager::FirstPage first = pager->readFirstPage();
        EXPECT_EQ(first.fields, (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
        pager->start();
        heard.rows = pager->size();
        if (checked) pager->checkFirstPage();
        return pager;
    }
    // The ids in the order the pager pages by, as the engine sorts them.
    // The place in `ids` of the first row whose name starts with `text` (any letter case), or -1.
    int firstStartingWith(const QStringList& ids, const QString& text) {
        for (int r = 0; r < ids.size(); ++r)
            if (textFromDb(conn.Scalar(QStringLiteral("SELECT name FROM pager_rows WHERE id = ?"), {ids[r]}))
                    .startsWith(text, Qt::CaseInsensitive))
                return r;
        return -1;
    }
    QStringList expected(bool ascending, const QString& where = {}, const QVariantList& values = {}) {
        const QString dir = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id FROM pager_rows%1 ORDER BY %2%3, id%3")
                                     .arg(where, conn.dialect().textSortKey(QStringLiteral("name")), dir),
                                 values);
        QStringList ids;
        while (q.next()) ids << textFromDb(q.value(0));
        return ids;
    }
    QString idAt(KeyedPager& p, int row) { return textFromDb(p.rowAt(row).value(0)); }

    Heard heard;
};

TEST_P(KeyedPagerTest, PagesForwardAndBackOverTiesGiveTheEngineOrder) {
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        const QStringList ids = expected(ascending);
        // Forward, each row reached by a move before the walk has laid the marks past it.
        std::unique_ptr<KeyedPager> p = open(ascending);
        EXPECT_EQ(p->size(), kPage + 1);
        EXPECT_FALSE(p->isCountKnown());
        QStringList forward;
        for (int r = 0; p->ensureRow(r); ++r) forward << idAt(*p, r);
        EXPECT_EQ(forward, ids);
        // Backward, after the walk in idle time: pages read from their marks, and by key from
        // the row after them.
        heard.counts.clear();
        p = open(ascending);
        while (p->walkStep()) {}
        EXPECT_EQ(heard.counts, QVector<int>{int(ids.size())});
        EXPECT_EQ(heard.rows, ids.size());
        QStringList backward;
        for (int r = p->size() - 1; r >= 0; --r) backward.prepend(idAt(*p, r));
        EXPECT_EQ(backward, ids);
    }
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
}

// The rows read on from the rows held have the same text at every read: it is prepared once and
// kept, each later read one statement run, none prepared, each bringing a screenful past the last.
TEST_P(KeyedPagerTest, PagesReadByKeyAreKeptPrepared) {
    const QStringList ids = expected(true);
    std::unique_ptr<KeyedPager> p = open(true);
    for (int r = 0; r < 3 * kPage; ++r) ASSERT_TRUE(p->ensureRow(r));  // read on by key: prepared
    const StatementCounts before = conn.statementCounts();
    for (int r = 3 * kPage; r < 7 * kPage; ++r) {
        ASSERT_TRUE(p->ensureRow(r));
        EXPECT_EQ(idAt(*p, r), ids[r]) << r;
    }
    const StatementCounts sent = conn.statementCounts() - before;
    EXPECT_LE(sent.executed, 4);
    EXPECT_EQ(sent.prepared, 0);
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
}

TEST_P(KeyedPagerTest, AFindByKeyPlacesTheFirstTheLastOrNoRowWithAFilterOrWithout) {
    const QString filter = QStringLiteral(" WHERE id >= ?");
    const QVariantList from{QStringLiteral("R01300")};
    enum Where { First, LastTie, None, Within };
    struct Case {
        const char* name;
        bool filtered;
        bool ascending;
        QString text;
        Where where;
    };
    const Case cases[] = {
        {"first row", false, true, QStringLiteral("name 000"), First},
        {"last row", false, true, QStringLiteral("NAME 999"), LastTie},
        {"last row, descending", false, false, QStringLiteral("name 000"), LastTie},
        {"first row, descending", false, false, QStringLiteral("Name 999"), First},
        {"a prefix many rows share", false, true, QStringLiteral("Name 5"), Within},
        {"a prefix many rows share, descending", false, false, QStringLiteral("Name 5"), Within},
        {"another, descending", false, false, QStringLiteral("name 2"), Within},
        {"missing", false, true, QStringLiteral("Name 9999"), None},
        {"first of a filter", true, true, QStringLiteral("Name 0"), First},
        {"only outside the filter", true, true, QStringLiteral("name 000"), None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString where = c.filtered ? filter : QString();
        const QVariantList values = c.filtered ? from : QVariantList();
        const QStringList ids = expected(c.ascending, where, values);
        const int want = firstStartingWith(ids, c.text);
        switch (c.where) {
            case First:
                EXPECT_EQ(want, 0);
                break;
            case LastTie:
                EXPECT_GE(want, ids.size() - 7);
                break;
            case None:
                EXPECT_EQ(want, -1);
                break;
            case Within:
                EXPECT_GT(want, 1000);
                EXPECT_LT(want, ids.size() - 7);
                break;
        }
        // Found before the walk (a far row at the least place it can have until the walk
        // passes it), and once every mark is laid.
        for (bool walked : {false, true}) {
            SCOPED_TRACE(walked ? "walked" : "before the walk");
            std::unique_ptr<KeyedPager> p = open(c.ascending, where, values);
            if (walked) p->finishWalk();
            const int at = p->findText(c.text, false);
            if (want < 0) {
                EXPECT_EQ(at, -1);
                continue;
            }
            ASSERT_GE(at, 0);
            EXPECT_EQ(idAt(*p, at), ids[want]);
            if (walked) {
                EXPECT_EQ(at, want);
            } else {
                EXPECT_LE(at, want);
            }
            p->finishWalk();
            EXPECT_EQ(p->size(), ids.size());
            EXPECT_EQ(idAt(*p, want), ids[want]);
        }
    }
    // A text that rows tie on, far from both ends, lands on the first row of the tie.
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "a tie, ascending" : "a tie, descending");
        const QStringList ids = expected(ascending);
        std::unique_ptr<KeyedPager> p = open(ascending);
        p->finishWalk();
        const QString tied =
            textFromDb(conn.Scalar(QStringLiteral("SELECT name FROM pager_rows WHERE id = ?"), {ids[1407]}));
        const int at = p->findText(tied, false);
        ASSERT_GT(at, 0);
        EXPECT_LE(at, 1407);
        EXPECT_EQ(idAt(*p, at), ids[at]);
        EXPECT_EQ(textFromDb(p->rowAt(at).value(1)).toLower(), tied.toLower());
        EXPECT_NE(textFromDb(p->rowAt(at - 1).value(1)).toLower(), tied.toLower());
    }
}

// A find past the marks laid (before the walk, or on PostgreSQL after idle time counted the
// rows) sends the read of the text's sort key and the find alone on PostgreSQL, and the rows
// after its row are those of the order, where it is shown and at its place once idle time ends.
// A find that lays the rows around its row over rows held tells them read again once, as one
// range holding its row, among the first rows read and further down within the count's bound.
TEST_P(KeyedPagerTest, AFindTellsTheRowsItLaidReadAgainAsOneRange) {
    auto p = open(true);
    const QStringList ids = expected(true);
    for (const QString& text : {QStringLiteral("name 0"), QStringLiteral("Name 03"), QStringLiteral("Name 06"),
                                QStringLiteral("name 07"), QStringLiteral("Name 02")}) {
        SCOPED_TRACE(text.toStdString());
        heard.readAgain.clear();
        const int at = p->findText(text, false);
        ASSERT_GE(at, 0);
        EXPECT_EQ(idAt(*p, at), ids.value(firstStartingWith(ids, text)));
        ASSERT_EQ(heard.readAgain.size(), 1);
        EXPECT_LE(heard.readAgain[0].first, at);
        EXPECT_GE(heard.readAgain[0].second, at);
    }
}

// A find reads what the grid shows of its row at the top of its sight and a screenful on each side:
// the row, a sight after it and half a sight before it, in one read; none further.
TEST_P(KeyedPagerTest, AFindReadsItsRowAndTheRowsOfItsSightAroundIt) {
    const QStringList ids = expected(true);
    const QString lastName =
        textFromDb(conn.Scalar(QStringLiteral("SELECT name FROM pager_rows WHERE id = ?"), {ids.last()}));
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "the last row" : "far down");
        const QString text = last ? lastName : QStringLiteral("Name 5");
        const int want = firstStartingWith(ids, text);
        std::unique_ptr<KeyedPager> p = open(true);
        // No mark laid yet: it floats at the least place it can have, placed by the walk.
        const int at = p->findText(text, false);
        ASSERT_GE(at, kPage + 2);
        ASSERT_LT(at, p->size());
        const int after = std::min(kPage + kPage / 2 - 1, int(ids.size()) - 1 - want);
        for (int i = -kPage / 2; i <= after; ++i) {
            ASSERT_TRUE(p->isRead(at + i)) << "row " << at + i;
            EXPECT_EQ(textFromDb(p->rowAt(at + i).value(0)), ids[want + i]);
        }
        EXPECT_FALSE(p->isRead(at - kPage / 2 - 1)) << "rows above its sight read";
        EXPECT_FALSE(p->isRead(at + after + 1)) << "rows below its sight read";
        p->finishWalk();
        ASSERT_TRUE(p->isRead(want));
        EXPECT_EQ(textFromDb(p->rowAt(want).value(0)), ids[want]) << "placed at its place";
    }
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
}

TEST_P(KeyedPagerTest, AFindPastTheMarksShowsTheRowsAfterItsRowInOrder) {
    const QString filter = QStringLiteral(" WHERE id >= ?");
    const QVariantList from{QStringLiteral("R01300")};
    struct Case {
        const char* name;
        bool filtered;
        bool ascending;
        QString text;
    };
    const Case cases[] = {
        {"far down", false, true, QStringLiteral("Name 9")},
        {"far down, descending", false, false, QStringLiteral("name 0")},
        {"within the count's bound", false, true, QStringLiteral("name 3")},
        {"far down a filter", true, true, QStringLiteral("NAME 9")},
    };
    SentStatements sent(conn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString where = c.filtered ? filter : QString();
        const QVariantList values = c.filtered ? from : QVariantList();
        const QStringList ids = expected(c.ascending, where, values);
        const int want = firstStartingWith(ids, c.text);
        ASSERT_GT(want, kPage + 1);
        ASSERT_LT(want + 10, ids.size());
        for (bool idle : {false, true}) {
            SCOPED_TRACE(idle ? "after idle time" : "right after opening");
            std::unique_ptr<KeyedPager> p = open(c.ascending, where, values);
            if (idle)
                while (p->walkStep()) {}
            int at = -1;
            // The rows around it come with it, and the count before it: one statement, after the one
            // that reads the text's sort key and the marks before it (none on SQLite, which works
            // out the key itself, before a mark is laid).
            EXPECT_EQ(sent.count([&] { at = p->findText(c.text, false); }), isPg() || idle ? 2 : 1) << sent.told();
            ASSERT_GE(at, 0);
            ASSERT_LE(at, want);
            for (int i = 0; i <= 10; ++i) EXPECT_EQ(idAt(*p, at + i), ids[want + i]) << "row " << at + i;
            while (p->walkStep()) {}
            EXPECT_EQ(p->size(), ids.size());
            for (int i = -2; i <= 10; ++i) EXPECT_EQ(idAt(*p, want + i), ids[want + i]) << "row " << want + i;
        }
    }
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
}

// A row found far down goes to its place in idle time: each turn's statements bounded, the rows a
// turn makes bounded (a mark's stretch at most below the floating row) but for the one move that
// sets the sight at its place, and the engine's
// comparison of a mark with the row, asked at every mark passed, prepared once.
TEST_P(KeyedPagerTest, AFloatingRowGoesToItsPlaceInIdleTurnsOfBoundedWork) {
    constexpr int kBound = 300;
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        const QString text = ascending ? QStringLiteral("Name 9") : QStringLiteral("name 0");
        const QStringList ids = expected(ascending);
        const int want = firstStartingWith(ids, text);
        std::unique_ptr<KeyedPager> p = open(ascending);
        const int at = p->findText(text, false);
        ASSERT_GE(at, 0);
        ASSERT_LT(at, want) << "the row does not float";
        QStringList sent;
        int comparisonsPrepared = 0, moves = 0;
        conn.traceStatements(&sent);
        while (p->hasIdleWork()) {
            sent.clear();
            const int before = heard.rows;
            p->walkStep(kBound);
            const int put = heard.rows - before;
            if (put > std::max(kBound, KeyedPager::kMarkRows)) ++moves;
            EXPECT_LE(sent.size(), 6) << sent.join(QLatin1Char('\n')).toStdString();
            comparisonsPrepared += int(std::count_if(sent.cbegin(), sent.cend(), [](const QString& s) {
                return s.startsWith(QStringLiteral("prepare: SELECT CASE"));
            }));
        }
        conn.traceStatements(nullptr);
        EXPECT_LE(moves, 1);
        EXPECT_LE(comparisonsPrepared, 1);
        ASSERT_EQ(p->size(), ids.size());
        EXPECT_EQ(heard.rows, ids.size());
        for (int i = -2; i <= 10; ++i) EXPECT_EQ(idAt(*p, want + i), ids[want + i]) << "row " << want + i;
    }
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
}

// A find that counts the rows before its row sends the read of the text's sort key and the
// find itself, whether its row is found or not, and leaves the planner's settings on PostgreSQL
// as the connection had them.
// Once the walk has laid every mark and counted the rows, a page nearer the end than the
// last mark is read from the end (no rows skipped to reach the last page), not from the mark.
TEST_P(KeyedPagerTest, ThePagesNearTheEndAreReadFromTheEndOnceTheRowsAreCounted) {
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        const QStringList ids = expected(ascending);
        std::unique_ptr<KeyedPager> p = open(ascending);
        p->finishWalk();
        ASSERT_EQ(p->size(), ids.size());
        SentStatements sent(conn);
        EXPECT_EQ(sent.count([&] { p->showRows(p->size() - 1, p->size(), KeyedPager::Shown::Held); }), 1)
            << sent.told();
        EXPECT_TRUE(sent.told().find("OFFSET") == std::string::npos) << sent.told();
        for (int r = p->size() - 1; r >= p->size() - kPage; --r) EXPECT_EQ(idAt(*p, r), ids[r]) << r;
        // Rows above them, also past the last mark, from the end too.
        const int before = p->size() - 3 * kPage;
        EXPECT_EQ(sent.count([&] { p->showRows(before, before + 1, KeyedPager::Shown::Held); }), 1) << sent.told();
        EXPECT_TRUE(sent.told().find("OFFSET") == std::string::npos) << sent.told();
        EXPECT_EQ(idAt(*p, before), ids[before]);
        EXPECT_EQ(idAt(*p, before - kPage / 2), ids[before - kPage / 2]);
    }
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
}

TEST_P(KeyedPagerTest, AFindSendsTwoStatementsAndLeavesThePlannersSettingsAsTheyWere) {
    const QStringList ids = expected(true);
    struct Case {
        const char* name;
        QString text;
        bool found;
        int sent;
    };
    // The text's sort key and the marks before it, then the row with the rows around it.
    const Case cases[] = {
        {"a row far down", QStringLiteral("Name 5"), true, 2},
        {"a row of the first page", QStringLiteral("name 000"), true, 2},
        // Nothing found: the rows held stay in sight, read again where the engine counts no changes.
        {"no row", QStringLiteral("Name 9999"), false, conn.dialect().changeCounter().isEmpty() ? 3 : 2},
    };
    const auto settings = [&] {
        return isPg() ? textFromDb(conn.Scalar(QStringLiteral(
                            "SELECT current_setting('enable_seqscan') || current_setting('enable_sort') || "
                            "current_setting('plan_cache_mode')")))
                      : QString();
    };
    SentStatements sent(conn);
    for (bool sortOff : {false, true}) {
        SCOPED_TRACE(sortOff ? "the connection's sort off" : "as connected");
        if (isPg())
            conn.Execute(sortOff ? QStringLiteral("SET enable_sort = off") : QStringLiteral("RESET enable_sort"));
        const QString was = settings();
        std::unique_ptr<KeyedPager> p = open(true);
        p->finishWalk();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const auto test = [&](const QVariant& v) { return textFromDb(v).startsWith(c.text, Qt::CaseInsensitive); };
            int at = -1;
            EXPECT_EQ(sent.count([&] { at = p->findText(c.text, false); }), c.sent) << sent.told();
            if (c.found) {
                ASSERT_GE(at, 0);
                EXPECT_TRUE(test(p->rowAt(at).value(1)));
                EXPECT_EQ(idAt(*p, at), ids[at]);
            } else {
                EXPECT_EQ(at, -1);
            }
            EXPECT_EQ(settings(), was);
        }
    }
    if (isPg()) conn.Execute(QStringLiteral("RESET enable_sort"));
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
}

TEST_P(KeyedPagerTest, RowsAddedBetweenPagesAreShownOnceInTheirPlace) {
    std::unique_ptr<KeyedPager> p = open(true);
    const QStringList firstPage = [&] {
        QStringList ids;
        for (int r = 0; r < p->size(); ++r) ids << idAt(*p, r);
        return ids;
    }();
    // Past the first page: read on by key and counted by the walk. Before it: the rows held are the
    // first page read before the row came (a write on the pager's own connection, which no look
    // sees); the end read tells of it, and once the idle work has ended the grid is the order now.
    add(QStringLiteral("N00001"), QStringLiteral("name 500"));
    add(QStringLiteral("N00002"), QStringLiteral("Name 999 z"));
    add(QStringLiteral("A00001"), QStringLiteral("aaa"));
    const QStringList ids = expected(true);
    for (bool walked : {false, true}) {
        SCOPED_TRACE(walked ? "walked" : "moved to");
        if (walked) p = open(true);
        if (walked) p->finishWalk();
        QStringList shown;
        for (int r = 0; p->ensureRow(r); ++r) shown << idAt(*p, r);
        if (!walked) {
            EXPECT_EQ(shown.mid(0, firstPage.size()), firstPage);
            EXPECT_EQ(shown.count(QStringLiteral("N00001")), 1);
            p->finishWalk();
            shown.clear();
            for (int r = 0; p->ensureRow(r); ++r) shown << idAt(*p, r);
        }
        EXPECT_EQ(shown, ids);
        EXPECT_EQ(p->size(), ids.size());
    }
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
}

TEST_P(KeyedPagerTest, RowsAViewAsksForBeforeTheFirstPageIsCheckedKeepTheMarks) {
    // A view shown the first page asks for more at once: the walk goes a step and the rows
    // it places are not read yet when the first page's keys are checked.
    std::unique_ptr<KeyedPager> p = open(true, {}, {}, false);
    p->fetchMore();
    ASSERT_GT(p->size(), kPage + 1);
    p->checkFirstPage();
    EXPECT_FALSE(p->isCountKnown());
    EXPECT_TRUE(heard.counts.isEmpty());
    // The marks stand: a find within them is placed by one bounded count.
    while (p->walkStep()) {}
    const QStringList ids = expected(true);
    EXPECT_EQ(heard.counts, QVector<int>{int(ids.size())});
    EXPECT_EQ(idAt(*p, 1999), ids[1999]);
}

// Rows added and removed past the first page on another connection while it is shown: the
// idle work, the marks laid as rows far down are read, the rows read from the end and a find
// follow the rows as they are, and once every mark is laid the list holds each row once in
// its place.
TEST_P(KeyedPagerTest, RowsChangedOnAnotherConnectionAreCountedReadAndFoundInTheirPlaces) {
    std::unique_ptr<KeyedPager> p = open(true);
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    const QString insert = QStringLiteral("INSERT INTO pager_rows (id, name) VALUES (?, ?)");
    other.Execute(insert, {QStringLiteral("A00002"), QStringLiteral("Name 500 b")});
    other.Execute(insert, {QStringLiteral("A00003"), QStringLiteral("Name 037 b")});
    other.Execute(QStringLiteral("DELETE FROM pager_rows WHERE id IN (?, ?)"),
                  {QStringLiteral("R00010"), QStringLiteral("R02000")});
    const QStringList ids = expected(true);
    while (p->walkStep()) {}
    EXPECT_EQ(heard.counts, QVector<int>{int(ids.size())});
    for (int r : {1200, 1249, 1000, 1999, 2599, 2550}) EXPECT_EQ(idAt(*p, r), ids[r]) << r;
    const auto nameOfId = [&](const QString& id) {
        return textFromDb(conn.Scalar(QStringLiteral("SELECT name FROM pager_rows WHERE id = ?"), {id}));
    };
    const QString text = nameOfId(ids[1500]);
    const auto test = [&](const QVariant& v) { return textFromDb(v).startsWith(text, Qt::CaseInsensitive); };
    int want = 0;
    while (!test(nameOfId(ids[want]))) ++want;
    EXPECT_EQ(p->findText(text, false), want);
    p->finishWalk();
    EXPECT_EQ(p->size(), ids.size());
    EXPECT_EQ(heard.rows, ids.size());
    for (int r = 0; r < ids.size(); r += 97) EXPECT_EQ(idAt(*p, r), ids[r]) << r;
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
}

// Rows held among runs of equal names, then rows next to them shown after another connection
// deleted or added rows at the edges of what is held and next to them: the rows shown are read
// again in one statement from a held row, none twice and none gone, and the list then holds every
// row of the order once, in its place, its count told again as the engine counts it.
TEST_P(KeyedPagerTest, RowsReadOnFromHeldRowsBesideAWriterAreEachHeldOnceInTheOrder) {
    struct Case {
        const char* name;
        int gapFrom;             // the rows shown after the change: from here to row 260
        QVector<int> deleted;    // the rows at these places go first
        QVector<int> addedNear;  // a row tied with the row at each of these comes, sorting right before it
    };
    // Held around [200, 249); shown after the change down to 260, or up from 249.
    const Case cases[] = {
        {"a row past those held went", 249, {255, 260}, {}}, {"the last row held went", 250, {255, 248}, {}},
        {"the row read on from went", 249, {248, 255}, {}},  {"a row held and one past it went", 250, {260, 251}, {}},
        {"rows came past those held", 249, {}, {260, 260}},  {"rows came among those held", 250, {}, {249, 249}},
    };
    for (const Case& c : cases) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(QLatin1String(c.name), ascending ? "ascending" : "descending")
                             .toStdString());
            heard = Heard();
            std::unique_ptr<KeyedPager> p = open(ascending);
            while (p->walkStep()) {}
            p->showRows(200, 249, KeyedPager::Shown::Held);
            const QStringList before = expected(ascending);
            Connection other;
            ASSERT_TRUE(other.Open(connectionText()));
            for (const int at : c.deleted)
                other.Execute(QStringLiteral("DELETE FROM pager_rows WHERE id = ?"), {before[at]});
            for (qsizetype k = 0; k < c.addedNear.size(); ++k) {
                // Its name, and a code that sorts right before the row's among the rows of that name.
                const QString id = before[c.addedNear[k]];
                const int number = id.mid(1).toInt();
                const QString code =
                    QStringLiteral("R%1z%2").arg(ascending ? number - 1 : number, 5, 10, QLatin1Char('0')).arg(k);
                other.Execute(
                    QStringLiteral("INSERT INTO pager_rows (id, name) SELECT ?, name FROM pager_rows WHERE id = ?"),
                    {code, id});
            }
            p->showRows(c.gapFrom, 260, KeyedPager::Shown::Stepped);
            const QStringList ids = expected(ascending);
            QStringList shown;
            for (int r = c.gapFrom; r < 260; ++r) shown << idAt(*p, r);
            const qsizetype from = ids.indexOf(shown.first());
            EXPECT_EQ(shown, ids.mid(from, shown.size()));
            while (p->walkStep()) {}
            QStringList held;
            for (int r = 0; p->ensureRow(r); ++r) held << idAt(*p, r);
            EXPECT_EQ(held, ids);
            EXPECT_EQ(heard.rows, ids.size());
            ASSERT_FALSE(heard.counts.isEmpty());
            EXPECT_EQ(heard.counts.last(), ids.size());
            other.Execute(QStringLiteral("DELETE FROM pager_rows WHERE id LIKE '%z%'"));
            for (const int at : c.deleted) add(before[at], nameOf(before[at].mid(1).toInt()));
        }
    }
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
}

// Names no other row shares: a statement lays each mark, found from the one before; the rows stand
// in the engine's order on both sides of every mark, through a record source that binds a value, in
// either direction.
TEST_P(KeyedPagerTest, MarksOfNamesOfTheirOwnAreLaidOneAStatementInTheEngineOrder) {
    constexpr int kOwn = 6 * KeyedPager::kMarkRows + 300;
    constexpr int kPerInsert = 400;
    Transaction t(conn);
    for (int from = 0; from < kOwn; from += kPerInsert) {
        QStringList rows;
        QVariantList values;
        for (int i = from; i < std::min(from + kPerInsert, kOwn); ++i) {
            rows << QStringLiteral("(?, ?)");
            values << QStringLiteral("U%1").arg(i, 5, 10, QLatin1Char('0'))
                   << QStringLiteral("unique %1").arg(i * 7919 % kOwn, 5, 10, QLatin1Char('0'));
        }
        conn.Execute(QStringLiteral("INSERT INTO pager_rows (id, name) VALUES ") + rows.join(QStringLiteral(", ")),
                     values);
    }
    t.commit();
    const QString filter = QStringLiteral(" WHERE id >= ?");
    const QVariantList from{QStringLiteral("U")};
    const int marks = (kOwn - 1) / KeyedPager::kMarkRows;
    // Each mark's statement, then one finding no place, the count of the rows past the last mark and
    // the look at the company's state they were laid at (where the engine counts its changes).
    const int steps = marks + 2 + (conn.dialect().changeCounter().isEmpty() ? 0 : 1);
    SentStatements sent(conn);
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        const QStringList ids = expected(ascending, filter, from);
        ASSERT_EQ(ids.size(), kOwn);
        heard.counts.clear();
        std::unique_ptr<KeyedPager> p = open(ascending, filter, from);
        EXPECT_EQ(sent.count([&] {
            while (p->walkStep()) {}
        }),
                  steps)
            << sent.told();
        EXPECT_EQ(heard.counts, QVector<int>{kOwn});
        for (int m = 1; m <= marks; ++m)
            for (int r : {m * KeyedPager::kMarkRows - 1, m * KeyedPager::kMarkRows, m * KeyedPager::kMarkRows + 1})
                EXPECT_EQ(idAt(*p, r), ids[r]) << r;
        EXPECT_EQ(idAt(*p, kOwn - 1), ids.last());
        // The whole walk over rows whose sort keys tie before them, on the table as it is.
        heard.counts.clear();
        p = open(ascending);
        while (p->walkStep()) {}
        const QStringList all = expected(ascending);
        EXPECT_EQ(heard.counts, QVector<int>{int(all.size())});
        for (int r = 0; r < all.size(); r += 2999) EXPECT_EQ(idAt(*p, r), all[r]) << r;
    }
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
}

TEST_P(KeyedPagerTest, AnEmptySetHasNoRowsAndFindsNone) {
    std::unique_ptr<KeyedPager> p = open(true, QStringLiteral(" WHERE id = ?"), {QStringLiteral("none")});
    EXPECT_EQ(p->size(), 0);
    EXPECT_TRUE(p->isCountKnown());
    EXPECT_EQ(heard.counts, QVector<int>{0});
    EXPECT_EQ(heard.pending, 0);
    EXPECT_FALSE(p->walkStep());
    EXPECT_FALSE(p->ensureRow(0));
    EXPECT_TRUE(p->rowAt(0).isEmpty());
    EXPECT_EQ(p->findText(QStringLiteral("Name"), false), -1);
    EXPECT_EQ(p->findRow(
                  1, [](const QVariant&) { return true; }, 0),
              -1);
    EXPECT_TRUE(heard.failures.isEmpty());
}

}  // namespace

// Rows sorted by a joined table's text, read a group of that table's rows at a time: every
// road (pages down, back from the end once counted, the marks, finds) gives the rows of the
// order sorted whole, across groups of texts alike but for their case, of no text, and the
// rows of no group or of one not listed.
TEST_P(KeyedPagerTest, RowsReadByGroupsOfAJoinedTextGiveTheOrderSortedWhole) {
    conn.Execute(QStringLiteral("CREATE TABLE pager_titles (code VARCHAR(5) NOT NULL PRIMARY KEY, title VARCHAR(20))"));
    conn.Execute(QStringLiteral("CREATE TABLE pager_persons (id VARCHAR(10) NOT NULL PRIMARY KEY, code VARCHAR(5))"));
    conn.Execute(QStringLiteral("CREATE INDEX ix_pager_persons_code ON pager_persons (code, id)"));
    {
        Transaction t(conn);
        for (const auto& [code, title] : {std::pair{"A", QStringLiteral("Mr")}, std::pair{"B", QStringLiteral("mR")},
                                          std::pair{"C", QStringLiteral("Ms")}, std::pair{"D", QString()}})
            conn.Execute(QStringLiteral("INSERT INTO pager_titles (code, title) VALUES (?, ?)"),
                         {QString::fromLatin1(code), title.isNull() ? QVariant() : QVariant(title)});
        // Unevenly: most persons under one title, as most customers are companies.
        const QVariant codes[] = {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                  QStringLiteral("D"), QVariant(),          QStringLiteral("Z"), QStringLiteral("A")};
        for (int i = 0; i < 2600; ++i)
            conn.Execute(QStringLiteral("INSERT INTO pager_persons (id, code) VALUES (?, ?)"),
                         {QStringLiteral("P%1").arg(i * 7919 % 2600, 5, 10, QLatin1Char('0')), codes[i % 8]});
        t.commit();
    }
    const QString view = QStringLiteral(
        "SELECT p.id, COALESCE(x.title, '') AS title FROM pager_persons p LEFT JOIN pager_titles x ON p.code = x.code");
    const QString sortKey = conn.dialect().textSortKey(QStringLiteral("sv_sort.\"title\""));
    struct Case {
        const char* name;
        bool ascending;
        QString filter;  // on the persons, with a mark
    };
    const Case cases[] = {
        {"ascending", true, QString()},
        {"descending", false, QString()},
        {"ascending, filtered", true, QStringLiteral(" p.id >= ?")},
        {"descending, filtered", false, QStringLiteral(" p.id >= ?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantList values = c.filter.isEmpty() ? QVariantList() : QVariantList{QStringLiteral("P00400")};
        auto filtered = [&](const QString& where) {
            const QString both = c.filter.isEmpty() ? where : QStringLiteral("(%1) AND %2").arg(where, c.filter);
            return view + QStringLiteral(" WHERE ") + both;
        };
        const QString dir = c.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id, title FROM (%1) sv_sort ORDER BY %2%3, id%3")
                                     .arg(filtered(QStringLiteral("1 = 1")), sortKey, dir),
                                 values);
        QStringList ids, titles;
        while (q.next()) {
            ids << textFromDb(q.value(0));
            titles << textFromDb(q.value(1));
        }
        q.finish();
        ASSERT_GT(ids.size(), 2 * KeyedPager::kMarkRows);
        auto open = [&] {
            KeyedPager::Order order;
            order.base = filtered(QStringLiteral("1 = 1"));
            order.values = values;
            order.column = 1;
            order.sortKey = sortKey;
            order.keys = {QStringLiteral("sv_sort.\"id\"")};
            order.keyFields = {QStringLiteral("id")};
            order.ascending = c.ascending;
            for (const char* code : {"A", "B", "C", "D"})
                order.groups << KeyedPager::Group{filtered(QStringLiteral("p.code = '%1'").arg(QLatin1String(code))),
                                                  true};
            order.groups << KeyedPager::Group{
                filtered(QStringLiteral("p.code IS NULL OR p.code NOT IN ('A', 'B', 'C', 'D')")), false};
            auto pager = std::make_unique<KeyedPager>(conn, order, heard, kPage);
            pager->readFirstPage();
            pager->start();
            heard.rows = pager->size();
            pager->checkFirstPage();
            return pager;
        };
        // Pages down, each row reached before the walk has laid the marks past it.
        std::unique_ptr<KeyedPager> p = open();
        QStringList down;
        for (int r = 0; p->ensureRow(r); ++r) down << idAt(*p, r);
        EXPECT_EQ(down, ids);
        // The marks laid in idle time and the count, then the rows from the end back.
        heard.counts.clear();
        p = open();
        while (p->walkStep()) {}
        EXPECT_EQ(heard.counts, QVector<int>{int(ids.size())});
        QStringList back;
        for (int r = p->size() - 1; r >= 0; --r) back.prepend(idAt(*p, r));
        EXPECT_EQ(back, ids);
        // The last rows at once once counted (Ctrl+End), then rows far from them by the marks.
        p = open();
        p->finishWalk();
        const int last = int(ids.size()) - 1;
        EXPECT_EQ(idAt(*p, last), ids[last]);
        EXPECT_EQ(idAt(*p, last / 2), ids[last / 2]);
        // A title typed, before the walk and once it is done: the first row of its text.
        for (const QString& text : {QStringLiteral("m"), QStringLiteral("MS"), QStringLiteral("mr"), QString()}) {
            SCOPED_TRACE(text.toStdString());
            int want = -1;
            for (int r = 0; r < titles.size() && want < 0; ++r)
                if (titles[r].startsWith(text, Qt::CaseInsensitive)) want = r;
            for (bool walked : {false, true}) {
                p = open();
                if (walked) p->finishWalk();
                const int at = p->findText(text, false);
                ASSERT_GE(at, 0);
                EXPECT_EQ(idAt(*p, at), ids[want]);
                p->finishWalk();
                EXPECT_EQ(idAt(*p, want), ids[want]);
            }
        }
    }
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(KeyedPagerTest);
