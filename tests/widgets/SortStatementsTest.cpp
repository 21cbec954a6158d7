// A sort of the customers' search window, clicked in a window shown and scrolled, reads the
// first page of its order and nothing more inside the click: the marks are laid and the rows
// counted in idle time, in every column both ways, whether the list was at its top or its end.
#include "support/GridEndKeys.h"
#include "support/PersonSearch.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>

namespace {

// Several marks' rows, far more than the window's first read.
constexpr int kPersons = 3500;

class SortStatementsTest : public PersonSearchTest {
protected:
    void SetUp() override {
        PersonSearchTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        addScatteredPersons(kPersons);
    }
};

TEST_P(SortStatementsTest, ASortReadsItsFirstPageAloneInsideTheClick) {
    for (const bool atEnd : {false, true}) {
        for (const int column : {2, 0}) {
            for (const bool ascending : {true, false}) {
                SCOPED_TRACE(QStringLiteral("column %1 %2%3")
                                 .arg(column)
                                 .arg(ascending ? "ascending" : "descending", atEnd ? ", from the end" : "")
                                 .toStdString());
                QStringList sent;
                int rowsAfter = 0;
                search([&](frmSearch& w) {
                    w.show();
                    QApplication::processEvents();
                    QTableView* view = w.DataGrid->view();
                    if (atEnd) {
                        grid_end::press(view, Qt::Key_End, Qt::ControlModifier);
                        QApplication::processEvents();
                    }
                    gobjConnection().traceStatements(&sent);
                    w.DataGrid_HeadClick(column);
                    if (!ascending) w.cmdSort[1]->click();
                    gobjConnection().traceStatements(nullptr);
                    rowsAfter = w.Adodc1->rowCount();
                    w.cmdCancel->click();
                });
                EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
                errors.clear();
                // A mark's step skips a mark's rows on the index; the first page reads from the top.
                for (const QString& st : std::as_const(sent))
                    EXPECT_FALSE(st.contains(QStringLiteral(" OFFSET "))) << st.toStdString();
                EXPECT_LT(rowsAfter, 1000);
            }
        }
    }
}

INSTANTIATE_DB_TEST(SortStatementsTest);

}  // namespace
