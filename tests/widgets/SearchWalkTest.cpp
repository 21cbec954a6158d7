// The search window walked through by its keys beside another workstation: the customers' and
// the journal vouchers' windows, every sortable column both ways, over long runs of equal values
// (blank, none, all zeros, seventy rows sharing one), while a second connection adds rows tied
// with the rows at the edges of the sight, at the seams between runs and right above the row a
// text finds, and deletes rows there, between keys sent with no idle time between them and
// between keys with idle time. After every key the rows in sight are the order as it stands from
// their first row, each once and none deleted, the current row among them and highlighted; once
// the idle work has ended the grid holds as many rows as there are, each at its place in the
// order, and the label says their count; at the end, with the writer gone, Page Up to the top and
// Ctrl+End to the end show every row once, in order.
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "db/Dialect.h"
#include "support/GridEndKeys.h"
#include "support/PersonSearch.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>

#include <functional>

namespace {

// Past two marks of the idle work, so that a row found far down lies past the first mark.
constexpr int kPersons = 2400;
constexpr int kVouchers = 1300;

// A list a search window shows: its query as the program opens it, the table its rows are, the
// row's key (its first column and, for the vouchers, the book), and a row made again under another
// key that ties with it in every column.
struct Listing {
    QString select, field, captions;
    int kind = 0;
    QStringList columns;  // the window's columns, in order
    int keyColumn = 0;    // the column that tells the rows apart in the test's reports
    QString table, key;   // the table and the key column copies differ in
    QStringList ties;     // the key columns before `key` that a tie keeps (the voucher's book)
    QStringList copied;   // the other columns a copy takes
};

Listing customers() {
    return {kPersonSelect,
            QStringLiteral("id"),
            kPersonCaptions,
            10,
            {QStringLiteral("id"), QStringLiteral("prefixname"), QStringLiteral("name"), QStringLiteral("taxno")},
            0,
            QStringLiteral("tb_ar_person"),
            QStringLiteral("id"),
            {},
            {QStringLiteral("prefixid"), QStringLiteral("name"), QStringLiteral("tax_no")}};
}

Listing vouchers() {
    const CodeSearch s = codeLookup(CodeKind::JournalVoucher).search;
    return {s.sql,
            s.field,
            s.captions,
            s.title,
            {QStringLiteral("bookid"), QStringLiteral("docno"), QStringLiteral("docdate"), QStringLiteral("docno_ref"),
             QStringLiteral("description"), QStringLiteral("total"), QStringLiteral("apprecord")},
            1,
            QStringLiteral("tb_gl_trans"),
            QStringLiteral("docno"),
            {QStringLiteral("bookid")},
            {QStringLiteral("docdate"), QStringLiteral("docno_ref"), QStringLiteral("description"),
             QStringLiteral("total"), QStringLiteral("apprecord"), QStringLiteral("postgl")}};
}

// The columns of another order than the text's: the date and the amount sort by their values, those
// of none where the engine puts them.
bool byValue(const QString& column) { return column == QLatin1String("docdate") || column == QLatin1String("total"); }

class SearchWalkTest : public PersonSearchTest {
protected:
    void fillPersons() {
        setPrefixes({{QStringLiteral("01"), QStringLiteral("บริษัท")},
                     {QStringLiteral("02"), QStringLiteral("นาย")},
                     {QStringLiteral("03"), QStringLiteral("-")},
                     {QStringLiteral("04"), QStringLiteral("Mr")},
                     {QStringLiteral("05"), QStringLiteral("mR")},
                     {QStringLiteral("06"), QString()}});
        // Prefixes in runs of three hundred, among them none and a code the prefixes do not list;
        // names in runs of seventy alike; tax numbers blank, none, all zeros, seventy sharing one.
        const QVariant codes[] = {QStringLiteral("01"), QStringLiteral("03"), QVariant(),
                                  QStringLiteral("02"), QStringLiteral("04"), QStringLiteral("99"),
                                  QStringLiteral("05"), QStringLiteral("06")};
        Transaction t(conn);
        for (int i = 0; i < kPersons; ++i) {
            QVariant tax = QStringLiteral("0105%1").arg(i / 3, 9, 10, QLatin1Char('0'));
            if (i % 6 == 0) tax = QString();
            if (i % 6 == 1) tax = QVariant();
            if (i >= 700 && i < 770) tax = QStringLiteral("0000000000000");
            if (i >= 1400 && i < 1470) tax = QStringLiteral("0105550000070");
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, tax_no) VALUES (?, ?, ?, ?)"),
                         {QStringLiteral("C%1").arg(i * 10, 7, 10, QLatin1Char('0')), codes[i / 300 % std::size(codes)],
                          QStringLiteral("ลูกค้า %1").arg(i / 70 * 7 % 30, 2, 10, QLatin1Char('0')), tax});
        }
        t.commit();
    }

    void fillVouchers() {
        const char* const books[] = {"GJ", "PJ", "SJ", "CJ", "RJ"};
        Transaction t(conn);
        for (int i = 0; i < kVouchers; ++i) {
            const QString book = QString::fromLatin1(books[i / 260 % std::size(books)]);
            QVariant date = QDate(2026, 1, 1).addDays(i / 70);
            QVariant ref = QStringLiteral("R%1").arg(i / 4, 5, 10, QLatin1Char('0'));
            QVariant said = QStringLiteral("รายวัน %1").arg(i / 70 * 7 % 20, 2, 10, QLatin1Char('0'));
            QVariant total = QStringLiteral("%1.50").arg(i % 97);
            if (i % 7 == 0) date = QVariant();
            if (i % 6 == 0) ref = said = QString();
            if (i % 6 == 1) ref = said = total = QVariant();
            if (i >= 300 && i < 370) ref = said = QStringLiteral("0000000000");
            if (i % 5 == 2) total = QStringLiteral("0");
            if (i >= 600 && i < 670) total = QStringLiteral("100.00");
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, docno_ref, "
                                        "description, total, postgl) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                         {i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("GL")), book,
                          book + QStringLiteral("%1").arg(i * 10, 6, 10, QLatin1Char('0')), date, ref, said, total});
        }
        t.commit();
    }

    // The rows in the window's order as it stands: the column's order (a text's case-blind sort
    // key; a date or an amount by its value as the engine orders it), then the row's key, each both
    // ways.
    void orderNow() {
        const QString dir = m_ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        const QString column = m_list.columns[m_column];
        QString by = conn.dialect().textSortKey(column) + dir;
        if (byValue(column)) by = column + dir;
        QStringList keys;
        for (const QString& k : m_list.ties) keys << k + dir;
        keys << m_list.key + dir;
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT %1, %2 FROM (%3) sv_list ORDER BY %4, %5")
                .arg(m_list.columns[m_list.keyColumn], column, m_list.select, by, keys.join(QStringLiteral(", "))));
        ids.clear();
        texts.clear();
        while (q.next()) {
            ids << textFromDb(q.value(0));
            texts << textFromDb(q.value(1));
        }
    }

    int firstWith(const QString& typed) const {
        for (qsizetype r = 0; r < texts.size(); ++r)
            if (texts[r].startsWith(typed, Qt::CaseInsensitive)) return int(r);
        return -1;
    }

    // A row tied with the row of `id` in every column, made under a key right before its own or
    // right after it (so that it sorts right above or right below it in the order's direction).
    void tie(const QString& id, bool above) {
        if (id.isEmpty() || id.endsWith(QLatin1Char('x'))) return;
        // The keys end in a number (a multiple of ten): the one before it, or the key itself, and a
        // letter after.
        QString copy = id + QLatin1Char('x');
        if (above == m_ascending) {
            qsizetype digits = 0;
            while (digits < id.size() && id[id.size() - 1 - digits].isDigit()) ++digits;
            copy = id.left(id.size() - digits) +
                   QStringLiteral("%1x").arg(id.right(digits).toLongLong() - 1, int(digits), 10, QLatin1Char('0'));
        }
        const QStringList columns = m_list.ties + m_list.copied;
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT ?, %3 FROM %1 WHERE %2 = ? AND NOT EXISTS "
                                    "(SELECT 1 FROM %1 WHERE %2 = ?)")
                         .arg(m_list.table, m_list.key, columns.join(QStringLiteral(", "))),
                     {copy, id, copy});
    }

    void remove(const QString& id) {
        if (!id.isEmpty())
            conn.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_list.table, m_list.key), {id});
    }

    // Another workstation between two keys: what it added last goes; a row comes right above the
    // top row in sight and the row under that goes, a row comes right below the bottom row and that
    // row goes; a row comes at the end of the run of equal values nearest the sight, right at its
    // seam with the next run; and a row comes right above the row a text finds.
    void otherWorkstation(frmSearch& w, const QString& found = QString()) {
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 LIKE '%x'").arg(m_list.table, m_list.key));
        orderNow();
        int top = 0, bottom = 0;
        const QStringList sight = shown(w, top, bottom);
        if (!sight.isEmpty()) {
            const qsizetype at = ids.indexOf(sight.first());
            for (qsizetype r = std::max<qsizetype>(at, 1); at >= 0 && r < texts.size(); ++r) {
                if (texts[r].compare(texts[r - 1], Qt::CaseInsensitive) == 0) continue;
                tie(ids[r - 1], false);
                break;
            }
            tie(sight.first(), true);
            if (sight.size() > 1) remove(sight[1]);
            tie(sight.last(), false);
            if (sight.size() > 2) remove(sight.last());
        }
        if (!found.isEmpty()) tie(found, true);
        orderNow();
    }

    // The rows the grid has in sight, by the key column, from its top row to its bottom one; each
    // held already (a key reads what it shows before it is painted).
    QStringList shown(frmSearch& w, int& top, int& bottom, bool* held = nullptr) {
        QuerySource& a = *w.Adodc1;
        QTableView* view = w.DataGrid->view();
        top = view->rowAt(0);
        bottom = view->rowAt(view->viewport()->height() - 1);
        if (bottom < 0) bottom = a.rowCount() - 1;
        if (held) *held = true;
        QStringList sight;
        for (int r = std::max(top, 0); r <= bottom; ++r) {
            if (held && !a.IsRowRead(r)) *held = false;
            sight << textFromDb(a.ValueAt(r, m_list.keyColumn));
        }
        return sight;
    }

    // After a key: the rows in sight are the order now from their first row, each once, none deleted;
    // the current row is among them and highlighted (none where a text finds none).
    void expectSight(frmSearch& w, const QString& when, bool current = true) {
        QuerySource& a = *w.Adodc1;
        int top = 0, bottom = 0;
        bool held = false;
        const QStringList sight = shown(w, top, bottom, &held);
        const std::string at = QStringLiteral("%1 (rows %2-%3: %4)")
                                   .arg(when)
                                   .arg(top)
                                   .arg(bottom)
                                   .arg(sight.join(QLatin1Char(' ')))
                                   .toStdString();
        ASSERT_FALSE(sight.isEmpty()) << at;
        EXPECT_TRUE(held) << at << ": rows in sight not read by the key";
        const qsizetype from = ids.indexOf(sight.first());
        EXPECT_GE(from, 0) << at << ": its first row was deleted";
        EXPECT_EQ(sight, ids.mid(from, sight.size())) << at;
        EXPECT_EQ(QSet<QString>(sight.cbegin(), sight.cend()).size(), sight.size()) << at;
        EXPECT_EQ(a.rowCount(), w.DataGrid->view()->verticalHeader()->count()) << at;
        const int row = a.CurrentRow();
        if (!current) return;
        EXPECT_TRUE(row >= top && row <= bottom) << at << ": row " << row << " current";
        EXPECT_EQ(w.DataGrid->view()->selectionModel()->currentIndex().row(), row) << at;
    }

    // Once the idle work has ended: the grid holds every row there is, each at its place, the
    // current row among them, and the label says how many.
    void expectLaid(frmSearch& w, const QString& when) {
        QuerySource& a = *w.Adodc1;
        idle(a);
        QApplication::processEvents();
        const std::string at = when.toStdString();
        EXPECT_EQ(a.rowCount(), w.DataGrid->view()->verticalHeader()->count()) << at << " laid";
        EXPECT_EQ(w.lblRecordCount->text(), grid_end::countText(int(ids.size()))) << at;
        EXPECT_EQ(a.rowCount(), ids.size()) << at;
        const QString current = grid_end::current(a, m_list.keyColumn);
        if (a.CurrentRow() >= 0) {
            EXPECT_EQ(a.CurrentRow(), ids.indexOf(current)) << at << ": " << current.toStdString();
        }
        QStringList all;
        for (int r = 0; r < a.rowCount(); ++r) all << textFromDb(a.ValueAt(r, m_list.keyColumn));
        EXPECT_EQ(all, ids) << at;
    }

    // A key pressed on the grid, another workstation's work done before it; Up lands on the row
    // above the one current before, Page Up and Page Down move by a screenful at most.
    void key(frmSearch& w, int key, Qt::KeyboardModifiers modifiers, const QString& when) {
        QuerySource& a = *w.Adodc1;
        otherWorkstation(w);
        const QString was = grid_end::current(a, m_list.keyColumn);
        const int wasAt = int(ids.indexOf(was));
        grid_end::press(w.DataGrid->view(), key, modifiers);
        expectSight(w, when);
        const int now = int(ids.indexOf(grid_end::current(a, m_list.keyColumn)));
        const int page = w.DataGrid->view()->viewport()->height() / w.DataGrid->view()->rowHeight(0) + 2;
        if (key == Qt::Key_Up && wasAt > 0) {
            EXPECT_EQ(now, wasAt - 1) << when.toStdString();
        }
        if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && wasAt >= 0) {
            EXPECT_LE(std::abs(now - wasAt), page) << when.toStdString();
        }
        if (key == Qt::Key_Home && modifiers != Qt::NoModifier) {
            EXPECT_EQ(now, 0) << when.toStdString();
        }
        if (key == Qt::Key_End && modifiers != Qt::NoModifier) {
            EXPECT_EQ(now, ids.size() - 1) << when.toStdString();
        }
    }

    // The rows the writer added taken out wherever they are, with no key after it, where the engine
    // tells of its changes (SQLite's counter); the server keeps no such counter, and a change out of
    // sight that no key reads is not seen till the rows are counted again.
    void outOfSight() {
        if (conn.dialect().changeCounter().isEmpty()) return;
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 LIKE '%x'").arg(m_list.table, m_list.key));
        orderNow();
    }

    // A text typed a key at a time as the window shows, another workstation adding a row right
    // above the row the text finds between the keys: each key lands on the first match now.
    void typeIn(frmSearch& w, const QString& typed) {
        QuerySource& a = *w.Adodc1;
        for (qsizetype k = 1; k <= typed.size(); ++k) {
            const int at = firstWith(typed.left(k));
            otherWorkstation(w, at < 0 ? QString() : ids[at]);
            w.txtFind->setText(typed.left(k));
            const int expected = firstWith(typed.left(k));
            const QString when = QStringLiteral("typed \"%1\"").arg(typed.left(k));
            EXPECT_EQ(grid_end::current(a, m_list.keyColumn), expected < 0 ? QStringLiteral("(none)") : ids[expected])
                << when.toStdString();
            expectSight(w, when, expected >= 0);
        }
    }

    // The window walked in the column's order, one way.
    void walk(frmSearch& w) {
        QuerySource& a = *w.Adodc1;
        QTableView* view = w.DataGrid->view();
        shownInOrder(w, m_column, m_ascending);
        orderNow();
        // A text typed before the rows are counted, a text of a row far down; then a screenful up.
        const QString column = m_list.columns[m_column];
        if (!byValue(column)) {
            QString typed = texts.value(texts.size() * 3 / 4);
            if (column == QLatin1String("prefixname")) typed = QStringLiteral("-");
            if (!typed.isEmpty()) typeIn(w, typed);
            key(w, Qt::Key_PageUp, Qt::NoModifier, QStringLiteral("found, a screenful up"));
        }
        // Keys with no idle time between them.
        const std::pair<int, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_End, Qt::ControlModifier}, {Qt::Key_PageUp, Qt::NoModifier},   {Qt::Key_PageUp, Qt::NoModifier},
            {Qt::Key_Up, Qt::NoModifier},       {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_Home, Qt::ControlModifier},
            {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier},
            {Qt::Key_PageUp, Qt::NoModifier},   {Qt::Key_Up, Qt::NoModifier},       {Qt::Key_End, Qt::ControlModifier}};
        int turn = 0;
        for (const auto& [k, m] : keys) {
            key(w, k, m, QStringLiteral("key %1, no idle time").arg(++turn));
            if (HasFailure()) return;
        }
        outOfSight();
        expectLaid(w, QStringLiteral("idle after the keys"));
        // Keys with idle time between them.
        for (const auto& [k, m] : {keys[1], keys[3], keys[5], keys[6], keys[0], keys[2]}) {
            key(w, k, m, QStringLiteral("key %1, idle time after it").arg(++turn));
            expectLaid(w, QStringLiteral("idle after key %1").arg(turn));
            if (HasFailure()) return;
        }
        // The rows counted, a text of a row near the end typed: its sight reaches the end of the order.
        if (!byValue(column)) {
            qsizetype r = texts.size() - 1;
            while (r > 0 && texts[r].isEmpty()) --r;
            const QString typed = texts.value(r);
            w.txtFind->clear();
            if (!typed.isEmpty()) typeIn(w, typed);
            expectLaid(w, QStringLiteral("idle after a text near the end"));
            if (HasFailure()) return;
        }
        // The writer gone: Page Up to the top, then Ctrl+End and Page Up from the end again; every row
        // seen once at its place, in order.
        outOfSight();
        grid_end::press(view, Qt::Key_PageUp);
        expectSight(w, QStringLiteral("the writer gone"));
        expectLaid(w, QStringLiteral("idle, the writer gone"));
        QStringList seen(a.rowCount());
        const auto note = [&](const QString& when) {
            int top = 0, bottom = 0;
            const QStringList sight = shown(w, top, bottom);
            expectSight(w, when);
            for (int r = top; r <= bottom && r < seen.size(); ++r) seen[r] = sight.value(r - top);
        };
        for (int k = 0; k < 1000 && a.CurrentRow() > 0 && !HasFailure(); ++k) {
            grid_end::press(view, Qt::Key_PageUp);
            note(QStringLiteral("up to the top"));
        }
        EXPECT_EQ(a.CurrentRow(), 0);
        grid_end::press(view, Qt::Key_End, Qt::ControlModifier);
        note(QStringLiteral("Ctrl+End"));
        EXPECT_EQ(grid_end::current(a, m_list.keyColumn), ids.value(ids.size() - 1));
        for (int k = 0; k < 1000 && a.CurrentRow() > 0 && !HasFailure(); ++k) {
            grid_end::press(view, Qt::Key_PageUp);
            note(QStringLiteral("up from the end"));
        }
        EXPECT_EQ(seen, ids);
    }

    void walkEveryColumn(const Listing& list) {
        m_list = list;
        for (m_column = 0; m_column < list.columns.size(); ++m_column) {
            for (const bool ascending : {true, false}) {
                m_ascending = ascending;
                SCOPED_TRACE(QStringLiteral("%1 %2")
                                 .arg(list.columns[m_column], ascending ? "ascending" : "descending")
                                 .toStdString());
                m_answers.searchWindow([&](frmSearch& w) {
                    try {
                        walk(w);
                    } catch (const std::exception& e) {
                        ADD_FAILURE() << e.what();
                    }
                    w.cmdCancel->click();
                });
                SearchData(list.select, list.field, QString(), list.captions, list.kind, 0);
                EXPECT_TRUE(errors.isEmpty())
                    << errors.join(QLatin1Char('\n')).toStdString() << errorTexts.join(QLatin1Char('\n')).toStdString();
                errors.clear();
                errorTexts.clear();
                if (HasFailure()) return;
            }
        }
    }

    Listing m_list;
    int m_column = 0;
    bool m_ascending = true;
    QStringList ids, texts;
};

TEST_P(SearchWalkTest, TheCustomersWindowShowsTheOrderAsItStandsAfterEveryKey) {
    fillPersons();
    openShared();
    walkEveryColumn(customers());
}

TEST_P(SearchWalkTest, TheJournalVouchersWindowShowsTheOrderAsItStandsAfterEveryKey) {
    fillVouchers();
    openShared();
    walkEveryColumn(vouchers());
}

INSTANTIATE_DB_TEST(SearchWalkTest);

}  // namespace
