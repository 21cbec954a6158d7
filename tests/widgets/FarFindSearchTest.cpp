// A text typed in the search window that finds a row far down the list, after Ctrl+End and a
// few page moves: the row found, the rows shown around it and the count are the engine's, in
// every order both ways, whether the list was counted in another order before the sort or not.
#include "core/Decimal.h"
#include "support/GridEndKeys.h"
#include "support/PersonSearch.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Three marks' stretches: the last thousand rows lie past what a find counts from the first row,
// as the rows of a long list lie past the marks.
constexpr int kPersons = 3000;

class FarFindSearchTest : public PersonSearchTest {
protected:
    void SetUp() override {
        PersonSearchTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        setPrefixes({{QStringLiteral("01"), QStringLiteral("บริษัท")},
                     {QStringLiteral("02"), QStringLiteral("นาย")},
                     {QStringLiteral("03"), QStringLiteral("นาง")}});
        // Codes, names and tax numbers of four digits, each a spread of the numbers of the rows, so
        // that a text typed a key at a time finds rows further and further down.
        Transaction t(conn);
        for (int i = 0; i < kPersons; ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, tax_no) VALUES (?, ?, ?, ?)"),
                         {QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("0%1").arg(i % 3 + 1),
                          QStringLiteral("ลูกค้า %1").arg(i * 7 % kPersons, 4, 10, QLatin1Char('0')),
                          QStringLiteral("0105%1").arg(i * 11 % kPersons, 4, 10, QLatin1Char('0'))});
        t.commit();
        openShared();
    }
};

TEST_P(FarFindSearchTest, AFindFarDownAfterTheEndAndPageMovesShowsTheEnginesRowsAndCount) {
    const int total = int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM v_ar_sperson")).toLongLong());
    ASSERT_EQ(total, kPersons);
    const QString allData = QStringLiteral("ALL DATA : ") + Decimal(total).format(0);
    for (int column = 0; column < 4; ++column) {
        for (const bool ascending : {true, false}) {
            for (const bool countedFirst : {true, false}) {
                SCOPED_TRACE(QStringLiteral("column %1 %2, %3")
                                 .arg(column)
                                 .arg(ascending ? "ascending" : "descending")
                                 .arg(countedFirst ? "counted before the sort" : "sorted at once")
                                 .toStdString());
                QStringList ids, texts;
                engineOrder(column, ascending, ids, texts);
                // The text of the row a hundred rows from the end less its last two digits, typed a
                // key at a time: its last two keys find rows past what a find counts, the last one
                // outside the rows shown for the one before ("C0", "C00" going down).
                const QString typed = texts.value(total - 100).chopped(2);
                int expected = -1;
                for (int r = 0; r < total && expected < 0; ++r)
                    if (texts[r].startsWith(typed, Qt::CaseInsensitive)) expected = r;
                ASSERT_GE(expected, 0);
                // Rows shown around the current one, from a page above it down (as the grid shows
                // them scrolled there), that are not at their places in the order: each is at its
                // own place, or (the rows from a row found that stands short of its place until
                // idle time places it) as far from it as the current row, those after the others.
                QStringList misplaced;
                QString found, afterIdle;
                int rowsAfterIdle = -1;
                QStringList all;
                const auto aroundCurrent = [&](QuerySource& a, const char* when) {
                    const int cur = a.CurrentRow();
                    if (cur < 0) return;
                    const int offset = int(ids.indexOf(textFromDb(a.ValueAt(cur, 0)))) - cur;
                    bool shifted = false;
                    for (int r = std::max(0, cur - 210); r < std::min(a.rowCount(), cur + 20); ++r) {
                        const QString id = textFromDb(a.ValueAt(r, 0));
                        shifted = shifted || (offset != 0 && ids.value(r + offset) == id);
                        if (ids.value(shifted ? r + offset : r) != id)
                            misplaced << QStringLiteral("%1: row %2 shows %3, whose place is %4")
                                             .arg(QLatin1String(when))
                                             .arg(r)
                                             .arg(id)
                                             .arg(ids.indexOf(id));
                    }
                };
                search([&](frmSearch& w) {
                    w.show();
                    QApplication::processEvents();
                    QuerySource& a = *w.Adodc1;
                    QTableView* view = w.DataGrid->view();
                    // The user looks at the window first: the list is counted in the order of codes.
                    if (countedFirst) idle(a);
                    w.DataGrid_HeadClick(column);
                    if (!ascending) w.cmdSort[1]->click();
                    grid_end::press(view, Qt::Key_End, Qt::ControlModifier);
                    for (const int key : {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Down}) {
                        QApplication::processEvents();
                        grid_end::press(view, key);
                    }
                    for (qsizetype k = 1; k <= typed.size(); ++k) {
                        w.txtFind->setText(typed.left(k));
                        aroundCurrent(a, "typed");
                    }
                    found = grid_end::current(a, 0);
                    grid_end::press(view, Qt::Key_PageUp);
                    aroundCurrent(a, "paged up");
                    idle(a);
                    QApplication::processEvents();
                    afterIdle = w.lblRecordCount->text();
                    rowsAfterIdle = a.rowCount();
                    for (int r = 0; r < a.rowCount(); ++r) all << textFromDb(a.ValueAt(r, 0));
                    w.cmdCancel->click();
                });
                EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
                errors.clear();
                EXPECT_EQ(found, ids[expected]) << typed.toStdString();
                EXPECT_TRUE(misplaced.isEmpty()) << misplaced.mid(0, 5).join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(afterIdle, allData);
                EXPECT_EQ(rowsAfterIdle, total);
                EXPECT_EQ(all, ids);
            }
        }
    }
}

INSTANTIATE_DB_TEST(FarFindSearchTest);

}  // namespace
