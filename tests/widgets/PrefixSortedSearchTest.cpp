// The persons' find sorted by their title prefix, a text of the prefixes' table: its rows
// read a prefix at a time give the order the whole list sorted gives, on every road.
#include "db/Connection.h"
#include "schema/ViewGroups.h"
#include "support/GridEndKeys.h"
#include "support/PersonSearch.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTableView>

#include <limits>

namespace {

constexpr int kPersons = 2600;

class PrefixSortedSearchTest : public PersonSearchTest {
protected:
    void SetUp() override {
        PersonSearchTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Two prefixes alike but for their case, one without a text; persons without a
        // prefix, with an empty one, and with codes no prefix has (before, between, after).
        setPrefixes({{QStringLiteral("02"), QStringLiteral("บริษัท")},
                     {QStringLiteral("04"), QStringLiteral("นาย")},
                     {QStringLiteral("06"), QStringLiteral("Mr")},
                     {QStringLiteral("07"), QStringLiteral("mR")},
                     {QStringLiteral("08"), QVariant()}});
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
        engineOrder(1, true, ids, prefixes);
    }

    // The first row whose prefix starts with the text, in the order.
    QString firstWith(const QString& text) const {
        for (int r = 0; r < ids.size(); ++r)
            if (prefixes[r].startsWith(text, Qt::CaseInsensitive)) return ids[r];
        return QString();
    }

    QStringList ids, prefixes;
};

// The groups of the view hold every person once, each under the prefix the view gives it.
TEST_P(PrefixSortedSearchTest, TheViewsGroupsHoldEveryPersonOnce) {
    const QVector<KeyedPager::Group> groups = schema::viewGroups(conn, kPersonSelect, QStringLiteral("prefixname"));
    // A group a prefix; no prefix, each code no prefix has that persons have (one before, one
    // between and one after theirs), and any other code.
    ASSERT_EQ(groups.size(), 5 + 1 + 3 + 1);
    const auto expectEveryPersonOnce = [&] {
        QStringList held;
        for (const KeyedPager::Group& g : groups) {
            QSqlQuery q = conn.Query(QStringLiteral("SELECT id, prefixname FROM (%1) sv_group").arg(g.base));
            while (q.next()) held << textFromDb(q.value(0)) + QLatin1Char(' ') + textFromDb(q.value(1));
        }
        QStringList all;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id, prefixname FROM v_ar_sperson"));
        while (q.next()) all << textFromDb(q.value(0)) + QLatin1Char(' ') + textFromDb(q.value(1));
        held.sort();
        all.sort();
        EXPECT_EQ(held, all);
    };
    expectEveryPersonOnce();
    EXPECT_EQ(
        schema::viewGroups(conn, kPersonSelect + QStringLiteral("WHERE id > 'C'"), QStringLiteral("prefixname")).size(),
        groups.size());
    // Another column, or the view under another name or joined: the list sorts as a whole.
    for (const auto& [query, column] :
         {std::pair{kPersonSelect, QStringLiteral("name")},
          std::pair{QStringLiteral("select s.id, s.prefixname from v_ar_sperson s"), QStringLiteral("prefixname")},
          std::pair{QStringLiteral("select id, prefixname from v_ar_sperson join tb_sys_prefix x on 1 = 1"),
                    QStringLiteral("prefixname")}})
        EXPECT_TRUE(schema::viewGroups(conn, query, column).isEmpty()) << query.toStdString();
    // Persons another workstation adds since, of codes no one had: before, between and after
    // every known one, and an empty one.
    for (const char* code : {"", "00", "015", "03", "999", "zz"})
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name) VALUES (?, ?, ?)"),
            {QStringLiteral("N%1").arg(QLatin1String(code)), QString::fromLatin1(code), QStringLiteral("ใหม่")});
    expectEveryPersonOnce();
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

// The idle work's steps read the groups of one sort key (no prefix, an empty one, codes no
// prefix has; two alike but for their case) merged by their keys, each group in the order of its
// index: on SQLite no step sorts a group's rows again to merge them.
TEST_P(PrefixSortedSearchTest, TheIdleWorksStepsMergeTheGroupsOfOneKeyUnsorted) {
    QStringList sent;
    QStringList all;
    search([&](frmSearch& w) {
        w.DataGrid_HeadClick(1);
        QuerySource& a = *w.Adodc1;
        gobjConnection().traceStatements(&sent);
        idle(a);
        gobjConnection().traceStatements(nullptr);
        for (int r = 0; r < a.rowCount(); ++r) all << textFromDb(a.ValueAt(r, 0));
        w.cmdCancel->click();
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(all, ids);
    QSet<QString> steps;
    for (const QString& st : std::as_const(sent))
        if (!st.startsWith(QStringLiteral("prepare: ")) && st.contains(QStringLiteral("sv_key"))) steps << st;
    ASSERT_FALSE(steps.isEmpty());
    if (isPg()) return;  // the plan told below is SQLite's
    for (const QString& step : std::as_const(steps)) {
        // Its plan as SQLite makes it for any values: every mark bound to a null. A group's rows
        // read in a subquery of their own and then sorted again for the merge would show as a
        // scan of that subquery followed by a temporary B-tree (the stretches between the known
        // codes, of several codes each and seldom met, are sorted by their keys, as they must be).
        const QVariantList nulls(step.count(QLatin1Char('?')), QVariant());
        QSqlQuery plan = gobjConnection().Query(QStringLiteral("EXPLAIN QUERY PLAN ") + step, nulls);
        QStringList told;
        while (plan.next()) told << plan.value(3).toString();
        for (qsizetype i = 1; i < told.size(); ++i)
            EXPECT_FALSE(told[i].contains(QStringLiteral("TEMP B-TREE")) &&
                         told[i - 1].startsWith(QStringLiteral("SCAN")))
                << told.join(QLatin1Char('\n')).toStdString();
    }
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
    engineOrder(1, true, ids, prefixes);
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

// ---- texts the engine orders its own way -----------------------------------------------------

// Texts that start with punctuation, blanks, digits, Latin letters, Thai leading vowels and tone
// marks, empty and null, and texts a statement's own marks would take for placeholders: the
// prefixes, the names and the tax numbers of the persons. The engine's collation decides where
// each goes (one skips leading punctuation, the other does not).
const char* const kOddTexts[] = {"(ไม่ระบุ)", "'quoted", " space", "  two blanks", "9 digit", "10 ten", "Latin",
                                 "latin b", "-dash",   "เจ้า",    "แม่",           "โอ",      "ใบ",     "ไม่",
                                 "่tone",    "้ไม้",      "ก",      "ข้าว",          "%4",      "%1 %2",  "%L1",
                                 "",        "\"dq",    "_under", "ก(วง)"};
constexpr int kOddPersons = 4600;

class OddTextSearchTest : public PersonSearchTest {
protected:
    void SetUp() override {
        PersonSearchTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        QVector<QVariant> texts;
        for (const char* t : kOddTexts) texts << QString::fromUtf8(t);
        const int plain = int(texts.size());
        texts << QVariant();  // null
        // A NUL within a text: SQLite keeps it, PostgreSQL's texts cannot hold one.
        if (conn.dialect().engine() == DbEngine::SQLite)
            texts << QStringLiteral("nul") + QChar(0) + QStringLiteral("x");
        QList<std::pair<QString, QVariant>> prefixes;
        for (int i = 0; i < texts.size(); ++i) prefixes.push_back({QStringLiteral("%1").arg(i * 2 + 10), texts[i]});
        setPrefixes(prefixes);
        Transaction t(conn);
        for (int i = 0; i < kOddPersons; ++i) {
            const int k = i * 7919 % kOddPersons;
            // Most with a listed prefix, some with none or a code no prefix has.
            const QVariant code = i % 11 == 0   ? QVariant()
                                  : i % 13 == 0 ? QVariant(QStringLiteral("%1").arg(i % texts.size() * 2 + 11))
                                                : QVariant(QStringLiteral("%1").arg(i % texts.size() * 2 + 10));
            const QVariant& name = texts[(i / 3) % texts.size()];
            const QVariant& tax = texts[(i / 7) % texts.size()];
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, tax_no) VALUES (?, ?, ?, ?)"),
                         {textFromDb(texts[k % plain]).left(5) + QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0')),
                          code, name.isNull() ? name : QVariant(textFromDb(name) + QString::number(k % 97)),
                          tax.isNull() ? tax : QVariant(textFromDb(tax).left(14) + QString::number(k))});
        }
        t.commit();
        openShared();
    }
};

// Sorted by each column both ways, the rows as the window pages down before the idle work, a
// text typed, the rows after Ctrl+End, and every row once the idle work is done are the engine's
// rows in the engine's order, each once.
TEST_P(OddTextSearchTest, EveryRoadInEveryOrderGivesTheEnginesOrder) {
    for (int column = 0; column < 4; ++column) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(
                QStringLiteral("column %1 %2").arg(column).arg(ascending ? "ascending" : "descending").toStdString());
            QStringList ids, texts;
            engineOrder(column, ascending, ids, texts);
            ASSERT_EQ(ids.size(), kOddPersons);
            // Texts typed: the start of a text far down, of one near the end, and the odd starts.
            QStringList typed{texts.value(kOddPersons * 3 / 4).left(4), texts.value(kOddPersons - 3).left(5)};
            for (const char* t : kOddTexts)
                if (*t) typed << QString::fromUtf8(t).left(3);
            struct {
                bool paged = false;
                QStringList paging, all;
                // The row shown once each text is typed (none when no row starts with it).
                QStringList found, foundAfterIdle;
                QVector<int> rowsAfterIdle;
            } seen;
            const auto sorted = [&](frmSearch& w) {
                w.show();
                QApplication::processEvents();
                w.DataGrid_HeadClick(column);
                if (!ascending) w.cmdSort[1]->click();
                return w.Adodc1;
            };
            // Texts typed right after the sort.
            search([&](frmSearch& w) {
                QuerySource& a = *sorted(w);
                for (const QString& t : typed) {
                    w.txtFind->setText(t);
                    seen.found << (a.CurrentRow() < 0 ? QString() : textFromDb(a.ValueAt(a.CurrentRow(), 0)));
                    w.txtFind->clear();
                }
                w.cmdCancel->click();
            });
            // Ctrl+End right after the sort.
            grid_end::Seen end;
            search([&](frmSearch& w) {
                sorted(w);
                end = grid_end::pressEnd(w, 0);
                w.cmdCancel->click();
            });
            // Down as the grid asks for more rows, before the idle work; then every row once it is done.
            search([&](frmSearch& w) {
                QuerySource& a = *sorted(w);
                seen.paged = a.IsPaged();
                for (int r = 0; r < kOddPersons + 5; ++r) {
                    while (r >= a.rowCount() && a.canFetchMore(QModelIndex())) a.fetchMore(QModelIndex());
                    if (r >= a.rowCount()) break;
                    seen.paging << textFromDb(a.ValueAt(r, 0));
                }
                idle(a);
                for (int r = 0; r < a.rowCount(); ++r) seen.all << textFromDb(a.ValueAt(r, 0));
                // Typed again once the marks are laid: each find counts from the mark before it.
                for (const QString& t : typed) {
                    w.txtFind->setText(t);
                    seen.foundAfterIdle << (a.CurrentRow() < 0 ? QString() : textFromDb(a.ValueAt(a.CurrentRow(), 0)));
                    seen.rowsAfterIdle << a.CurrentRow();
                    w.txtFind->clear();
                }
                w.cmdCancel->click();
            });
            EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
            errors.clear();
            EXPECT_TRUE(seen.paged);
            EXPECT_EQ(seen.paging, ids);
            EXPECT_EQ(seen.all, ids);
            for (qsizetype i = 0; i < typed.size(); ++i) {
                int expected = -1;
                for (int r = 0; r < texts.size() && expected < 0; ++r)
                    if (texts[r].startsWith(typed[i], Qt::CaseInsensitive)) expected = r;
                EXPECT_EQ(seen.found.value(i), ids.value(expected)) << typed[i].toStdString();
                EXPECT_EQ(seen.foundAfterIdle.value(i), ids.value(expected)) << typed[i].toStdString();
                if (expected >= 0) {
                    EXPECT_EQ(seen.rowsAfterIdle.value(i), expected) << typed[i].toStdString();
                }
            }
            grid_end::expectEnd(end, ids);
        }
    }
}

INSTANTIATE_DB_TEST(OddTextSearchTest);

// ---- rows added by another workstation while the window shows its rows -----------------------

constexpr int kTaxed = 3000;

// The tax number of the i-th person; the numbers between two persons' are free.
QString taxNumber(int i, int between = 0) {
    return QStringLiteral("01%1").arg(i * 10 + between, 8, 10, QLatin1Char('0'));
}

class AddedRowsSearchTest : public PersonSearchTest {
protected:
    void SetUp() override {
        PersonSearchTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Transaction t(conn);
        for (int i = 0; i < kTaxed; ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, tax_no) VALUES (?, ?, ?)"),
                         {QStringLiteral("C%1").arg(i * 7919 % kTaxed, 5, 10, QLatin1Char('0')),
                          QStringLiteral("ลูกค้า %1").arg(i), taxNumber(i)});
        t.commit();
        openShared();
        before = byTaxNumber();
    }

    // The ids in tax-number order now, as the engine orders them.
    QStringList byTaxNumber() {
        QStringList ids;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id FROM v_ar_sperson ORDER BY %1, id")
                                     .arg(conn.dialect().textSortKey(QStringLiteral("taxno"))));
        while (q.next()) ids << textFromDb(q.value(0));
        return ids;
    }

    // Another workstation adds persons whose tax numbers fall right after the persons' at these
    // places of the order as it was.
    void addAfter(const QVector<int>& places) {
        for (const int i : places) {
            const QString id = QStringLiteral("N%1").arg(added.size(), 4, 10, QLatin1Char('0'));
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, tax_no) VALUES (?, ?, ?)"),
                         {id, QStringLiteral("ใหม่"), taxNumber(i, 5)});
            added << id;
        }
    }

    // Rows next to each other in the grid are next to each other in the order now, but for the
    // rows added since (which a part read before they came may lack); none is shown twice.
    void expectNeighbours(const QStringList& shown, int first) {
        const QStringList now = byTaxNumber();
        QSet<QString> seen;
        for (qsizetype r = 0; r < shown.size(); ++r) {
            EXPECT_FALSE(seen.contains(shown[r])) << "row " << first + r << " " << shown[r].toStdString();
            seen.insert(shown[r]);
            if (r == 0) continue;
            const qsizetype a = now.indexOf(shown[r - 1]);
            const qsizetype b = now.indexOf(shown[r]);
            ASSERT_GE(a, 0);
            ASSERT_GT(b, a) << "row " << first + r;
            for (qsizetype k = a + 1; k < b; ++k)
                EXPECT_TRUE(added.contains(now[k]))
                    << now[k].toStdString() << " is missing between rows " << first + r - 1 << " and " << first + r;
        }
    }

    QStringList before, added;
};

QStringList shownRows(QuerySource& a, int from, int to) {
    QStringList ids;
    // As the grid asks for more rows at the bottom of its rows.
    for (int r = std::max(from, 0); r < to; ++r) {
        while (r >= a.rowCount() && a.canFetchMore(QModelIndex())) a.fetchMore(QModelIndex());
        if (r >= a.rowCount()) break;
        ids << textFromDb(a.ValueAt(r, 0));
    }
    return ids;
}

// A tax number typed far below the rows read from the top: rows added above it from another
// connection, then Page Up and Page Down as fast as they come, show every row that was there
// before between the rows read and the row found, in the order.
TEST_P(AddedRowsSearchTest, RowsAddedAboveAFoundRowHideNoneOfTheRowsBeforeIt) {
    const int target = 1600;
    struct {
        QString found;
        int row = -1;
        QStringList shown;
        int shownFrom = 0;
    } seen;
    search([&](frmSearch& w) {
        w.show();
        QApplication::processEvents();
        w.DataGrid_HeadClick(3);
        QuerySource& a = *w.Adodc1;
        QTableView* view = w.DataGrid->view();
        // The first rows shown as the grid pages down, then the number typed.
        shownRows(a, 0, 1200);
        w.txtFind->setText(taxNumber(target));
        seen.found = textFromDb(a.ValueAt(a.CurrentRow(), 0));
        seen.row = a.CurrentRow();
        addAfter({1250, 1260, 1270, 1280, 1290, 1390, 1395, 1500, 1590});
        for (int k = 0; k < 30 && a.CurrentRow() > 1150; ++k) grid_end::press(view, Qt::Key_PageUp);
        // Down past the row found, wherever the rows put in above it have moved it.
        for (int k = 0; k < 40; ++k) grid_end::press(view, Qt::Key_PageDown);
        seen.shownFrom = 1150;
        seen.shown = shownRows(a, 1150, a.CurrentRow() + 1);
        w.cmdCancel->click();
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(seen.found, before[target]);
    expectNeighbours(seen.shown, seen.shownFrom);
    EXPECT_TRUE(seen.shown.contains(before[target]));
}

// A tax number typed far below the first rows read floats until idle time places it; rows
// added meanwhile above it, the place it is given and the rows read above it once it is placed
// hide none of the rows that were there before, and it stands at its place in the order now.
TEST_P(AddedRowsSearchTest, AFoundRowPlacedInIdleTimeStandsUnderTheRowsBeforeIt) {
    const int target = 2600;
    struct {
        QString found;
        int placed = -1;
        QStringList shown;
    } seen;
    search([&](frmSearch& w) {
        w.show();
        QApplication::processEvents();
        w.DataGrid_HeadClick(3);
        QuerySource& a = *w.Adodc1;
        QTableView* view = w.DataGrid->view();
        shownRows(a, 0, 600);
        w.txtFind->setText(taxNumber(target));
        seen.found = textFromDb(a.ValueAt(a.CurrentRow(), 0));
        for (int k = 0; k < 3; ++k) grid_end::press(view, Qt::Key_PageUp);
        addAfter({650, 700, 1200, 1800, 2500, 2590});
        idle(a);
        // Its row as the grid reads it down from the top (the rows held are those in sight and
        // a screenful around them), then every row above it read as the grid shows them.
        int shownAt = -1;
        for (int r = 0; r < a.rowCount() && shownAt < 0; ++r)
            if (textFromDb(a.ValueAt(r, 0)) == before[target]) shownAt = r;
        seen.shown = shownRows(a, 0, shownAt + 40);
        seen.placed = int(seen.shown.indexOf(before[target]));
        w.cmdCancel->click();
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(seen.found, before[target]);
    // At its place among the rows shown: those of the order now above it, less the rows added
    // into a part read before they came.
    const QStringList now = byTaxNumber();
    const qsizetype at = now.indexOf(before[target]);
    qsizetype unseen = 0;
    for (qsizetype k = 0; k < at; ++k) unseen += seen.shown.contains(now[k]) ? 0 : 1;
    EXPECT_EQ(seen.placed, at - unseen);
    EXPECT_LE(unseen, 2);  // those added right above it, after the rows there were read
    expectNeighbours(seen.shown, 0);
}

// Ctrl+End right after the sort, then Page Up as fast as the keys come, up to the rows read
// from the top, while another connection adds rows: the rows read from the end never sit right
// after the rows read from the top, and every row shown stands among its neighbours.
TEST_P(AddedRowsSearchTest, TheRowsFromTheEndMeetTheRowsFromTheTopInTheOrder) {
    struct {
        QStringList shown;
        int endRow = -1;
        QString atEnd;
    } seen;
    search([&](frmSearch& w) {
        w.show();
        QApplication::processEvents();
        w.DataGrid_HeadClick(3);
        QuerySource& a = *w.Adodc1;
        QTableView* view = w.DataGrid->view();
        grid_end::press(view, Qt::Key_End, Qt::ControlModifier);
        seen.endRow = a.CurrentRow();
        seen.atEnd = textFromDb(a.ValueAt(a.CurrentRow(), 0));
        for (int k = 0; k < 400 && a.CurrentRow() > 0; ++k) {
            grid_end::press(view, Qt::Key_PageUp);
            if (k == 5) addAfter({2990, 2000, 100});
        }
        // Down to the last row, wherever the rows read show the end now.
        seen.shown = shownRows(a, 0, std::numeric_limits<int>::max());
        w.cmdCancel->click();
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(seen.atEnd, before.last());
    expectNeighbours(seen.shown, 0);
    for (const QString& id : before) EXPECT_TRUE(seen.shown.contains(id)) << id.toStdString();
}

INSTANTIATE_DB_TEST(AddedRowsSearchTest);

}  // namespace
