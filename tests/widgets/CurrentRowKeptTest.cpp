// The row made current in the customers' search window stays that customer while the list puts
// rows in above it: Ctrl+End on a long list shows its last rows at once, idle time then moves
// them down to their places a turn at a time, and each Up pressed meanwhile lands on the row
// above the one before, in every order both ways.
#include "support/GridEndKeys.h"
#include "support/PersonSearch.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>

namespace {

// Far more rows past the marks laid at Ctrl+End than idle time puts in at once.
constexpr int kPersons = 12000;

class CurrentRowKeptTest : public PersonSearchTest {
protected:
    void SetUp() override {
        PersonSearchTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        addScatteredPersons(kPersons);
    }
};

TEST_P(CurrentRowKeptTest, UpWhileIdleTimeMovesTheLastRowsDownLandsOnTheRowAbove) {
    for (const int column : {0, 2}) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(
                QStringLiteral("column %1 %2").arg(column).arg(ascending ? "ascending" : "descending").toStdString());
            QStringList ids, texts;
            engineOrder(column, ascending, ids, texts);
            QStringList wrong;
            int moved = 0;
            search([&](frmSearch& w) {
                shownInOrder(w, column, ascending);
                QuerySource& a = *w.Adodc1;
                QTableView* view = w.DataGrid->view();
                grid_end::press(view, Qt::Key_End, Qt::ControlModifier);
                // A turn of idle time, then Up, until the rows are counted and placed.
                for (int k = 1; k < 400 && !a.IsComplete(); ++k) {
                    QApplication::processEvents();
                    const int before = a.CurrentRow();
                    grid_end::press(view, Qt::Key_Up);
                    if (a.CurrentRow() == before) continue;
                    ++moved;
                    const QString id = grid_end::current(a, 0);
                    if (id != ids.value(ids.size() - 1 - moved))
                        wrong << QStringLiteral("Up %1 landed on %2, not %3")
                                     .arg(moved)
                                     .arg(id, ids.value(ids.size() - 1 - moved));
                    if (!wrong.isEmpty()) break;
                }
                w.cmdCancel->click();
            });
            EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
            errors.clear();
            EXPECT_GT(moved, 3);
            EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
        }
    }
}

INSTANTIATE_DB_TEST(CurrentRowKeptTest);

}  // namespace
