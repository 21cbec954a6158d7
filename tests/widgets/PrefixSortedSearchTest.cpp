// The persons' find sorted by their title prefix, a text of the prefixes' table: its rows
// read a prefix at a time give the order the whole list sorted gives, on every road.
#include "core/UserSettings.h"
#include "schema/ViewGroups.h"
#include "support/CompanyDbFixture.h"
#include "support/GridEndKeys.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/SearchData.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace {

const QString kSelect = QStringLiteral("select id,prefixname,name,taxno from v_ar_sperson ");
const QString kCaptions = QStringLiteral("รหัสลูกหนี้,คำนำหน้า,ชื่อลูกหนี้,เลขประจำตัวผู้เสียภาษี|id,prefix,personname,taxno");
constexpr int kPersons = 2600;

class PrefixSortedSearchTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tempPath() + QStringLiteral("/settings"));
        gs_apppath = tempPath();
        buildCompany();
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_prefix"));
        // Two prefixes alike but for their case, one without a text; persons without a
        // prefix, with an empty one, and with codes no prefix has (before, between, after).
        for (const auto& [code, text] : {std::pair{"02", "บริษัท"}, std::pair{"04", "นาย"}, std::pair{"06", "Mr"},
                                         std::pair{"07", "mR"}, std::pair{"08", static_cast<const char*>(nullptr)}})
            conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES (?, ?)"),
                         {QString::fromLatin1(code), text ? QVariant(QString::fromUtf8(text)) : QVariant()});
        const QVariant codes[] = {QStringLiteral("02"), QStringLiteral("02"), QStringLiteral("02"),
                                  QStringLiteral("04"), QStringLiteral("06"), QStringLiteral("07"),
                                  QStringLiteral("08"), QVariant(),           QString(),
                                  QStringLiteral("01"), QStringLiteral("05"), QStringLiteral("99")};
        Transaction t(conn);
        for (int i = 0; i < kPersons; ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name) VALUES (?, ?, ?)"),
                         {QStringLiteral("C%1").arg(i * 7919 % kPersons, 5, 10, QLatin1Char('0')),
                          codes[i % std::size(codes)], QStringLiteral("ลูกค้า %1").arg(i)});
        t.commit();
        openShared();
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id, prefixname FROM v_ar_sperson ORDER BY %1, id")
                                     .arg(conn.dialect().textSortKey(QStringLiteral("prefixname"))));
        while (q.next()) {
            ids << textFromDb(q.value(0));
            prefixes << textFromDb(q.value(1));
        }
    }

    // The first row whose prefix starts with the text, in the order.
    QString firstWith(const QString& text) const {
        for (int r = 0; r < ids.size(); ++r)
            if (prefixes[r].startsWith(text, Qt::CaseInsensitive)) return ids[r];
        return QString();
    }

    void search(const std::function<void(frmSearch&)>& user) {
        m_answers.searchWindow(user);
        SearchData(kSelect, QStringLiteral("id"), QString(), kCaptions, 10, 2);
    }

    static void idle(QuerySource& a) {
        QElapsedTimer limit;
        limit.start();
        while (!a.IsComplete() && limit.elapsed() < 30000) QApplication::processEvents();
    }

    QStringList ids, prefixes;
};

// The groups of the view hold every person once, each under the prefix the view gives it.
TEST_P(PrefixSortedSearchTest, TheViewsGroupsHoldEveryPersonOnce) {
    const QVector<KeyedPager::Group> groups = schema::viewGroups(conn, kSelect, QStringLiteral("prefixname"));
    // A group a prefix; no prefix, and the codes before, between and after theirs.
    ASSERT_EQ(groups.size(), 5 + 7);
    QStringList held;
    for (const KeyedPager::Group& g : groups) {
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id, prefixname FROM (%1) sv_group").arg(g.base));
        while (q.next()) held << textFromDb(q.value(0)) + QLatin1Char(' ') + textFromDb(q.value(1));
    }
    QStringList all;
    for (int r = 0; r < ids.size(); ++r) all << ids[r] + QLatin1Char(' ') + prefixes[r];
    held.sort();
    all.sort();
    EXPECT_EQ(held, all);
    EXPECT_EQ(schema::viewGroups(conn, kSelect + QStringLiteral("WHERE id > 'C'"), QStringLiteral("prefixname")).size(),
              groups.size());
    // Another column, or the view under another name or joined: the list sorts as a whole.
    for (const auto& [query, column] :
         {std::pair{kSelect, QStringLiteral("name")},
          std::pair{QStringLiteral("select s.id, s.prefixname from v_ar_sperson s"), QStringLiteral("prefixname")},
          std::pair{QStringLiteral("select id, prefixname from v_ar_sperson join tb_sys_prefix x on 1 = 1"),
                    QStringLiteral("prefixname")}})
        EXPECT_TRUE(schema::viewGroups(conn, query, column).isEmpty()) << query.toStdString();
}

// Sorted by the prefix: the rows as the window pages down, the move to the last row, a prefix typed, and every
// row once the idle work has laid the marks, are those of the order; the window opens on it again.
TEST_P(PrefixSortedSearchTest, EveryRoadGivesTheRowsOfTheWholeListSorted) {
    ASSERT_EQ(ids.size(), kPersons);
    struct {
        bool paged = false;
        QStringList top, all;
        QString last, typed, typedAgain;
        int lastRow = -1;
    } seen;
    search([&](frmSearch& w) {
        w.show();
        QApplication::processEvents();
        w.DataGrid_HeadClick(1);
        QuerySource& a = *w.Adodc1;
        seen.paged = a.IsPaged();
        // Down as the grid asks for more rows, before the idle work.
        for (int r = 0; r < 1200; ++r) {
            while (r >= a.rowCount() && a.canFetchMore(QModelIndex())) a.fetchMore(QModelIndex());
            seen.top << textFromDb(a.ValueAt(r, 0));
        }
        a.MoveLast();
        seen.lastRow = a.CurrentRow();
        seen.last = textFromDb(a.Value(0));
        w.txtFind->setText(QStringLiteral("mr"));
        seen.typed = textFromDb(a.Value(0));
        idle(a);
        for (int r = 0; r < a.rowCount(); ++r) seen.all << textFromDb(a.ValueAt(r, 0));
        w.cmdCancel->click();
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seen.paged);
    EXPECT_EQ(seen.top, ids.mid(0, 1200));
    EXPECT_EQ(seen.lastRow, kPersons - 1);
    EXPECT_EQ(seen.last, ids.last());
    EXPECT_EQ(seen.typed, firstWith(QStringLiteral("mr")));
    EXPECT_EQ(seen.all, ids);
    // Opened again, on the prefix, a text typed at once.
    search([&](frmSearch& w) {
        w.txtFind->setText(QStringLiteral("นา"));
        seen.typedAgain = textFromDb(w.Adodc1->Value(0));
        w.cmdCancel->click();
    });
    EXPECT_EQ(seen.typedAgain, firstWith(QStringLiteral("นา")));
}

// Sorted by the prefix, Ctrl+End pressed on the grid as the window opens or after a prefix typed
// far down shows the last row before the count, and the keys after it land on the rows of the order.
TEST_P(PrefixSortedSearchTest, CtrlEndShowsTheLastRowBeforeTheCountAndTheKeysAfterItLandRight) {
    // One prefix with more persons than a bounded count takes: the end's place is not counted at once.
    {
        Transaction t(conn);
        for (int i = 0; i < 1500; ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name) VALUES (?, '04', ?)"),
                         {QStringLiteral("D%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("ลูกค้า %1").arg(i)});
        t.commit();
    }
    ids.clear();
    prefixes.clear();
    QSqlQuery q = conn.Query(QStringLiteral("SELECT id, prefixname FROM v_ar_sperson ORDER BY %1, id")
                                 .arg(conn.dialect().textSortKey(QStringLiteral("prefixname"))));
    while (q.next()) {
        ids << textFromDb(q.value(0));
        prefixes << textFromDb(q.value(1));
    }
    const QString far = prefixes.value(int(ids.size()) * 3 / 4);
    ASSERT_FALSE(far.isEmpty());
    ASSERT_GT(ids.indexOf(firstWith(far)), 1000);
    for (const bool findFirst : {false, true}) {
        SCOPED_TRACE(findFirst ? "after a prefix typed far down" : "right after opening");
        grid_end::Seen seen;
        search([&](frmSearch& w) {
            w.show();
            w.DataGrid_HeadClick(1);
            if (findFirst) w.txtFind->setText(far);
            seen = grid_end::pressEnd(w, 0);
            w.cmdCancel->click();
        });
        grid_end::expectEnd(seen, ids);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(PrefixSortedSearchTest);

}  // namespace
