#pragma once
// The search window's grid moved to its last row by Ctrl+End, pressed on the grid itself, then
// Page Up, and Ctrl+Home and Ctrl+End again once the idle work is done: what the window shows
// at each step, to hold against the rows in their order.
#include "core/Decimal.h"
#include "db/DbValue.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>
#include <QTableView>

#include <gtest/gtest.h>

namespace grid_end {

struct Seen {
    bool countKnownAtEnd = true;  // the move waited for the count
    bool asksMoreAtEnd = true;    // the grid at the end of its rows would have more read
    QString atEnd;                // the row current after Ctrl+End
    bool endIsLastShown = false;  // it is the last row the grid has, selected and in sight
    QStringList aboveEnd;         // the two rows above it
    QString labelAtEnd;
    int pagedUpBy = 0;  // rows Page Up went up by
    QString pagedUp;    // the row current after it
    QString labelAfterIdle;
    int rowAfterIdle = -1, selectedAfterIdle = -1;  // the row paged up to, once placed
    QString pagedUpAfterIdle;
    QString atHome;
    int endRowAgain = -1;
    QString atEndAgain;
};

inline void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &down);
}

inline QString current(QuerySource& a, int keyColumn) {
    return a.CurrentRow() < 0 ? QStringLiteral("(none)") : textFromDb(a.ValueAt(a.CurrentRow(), keyColumn));
}

// The window shown and sorted already; `keyColumn` holds the rows' ids.
inline Seen pressEnd(frmSearch& w, int keyColumn) {
    Seen seen;
    QuerySource& a = *w.Adodc1;
    QTableView* view = w.DataGrid->view();
    press(view, Qt::Key_End, Qt::ControlModifier);
    seen.countKnownAtEnd = a.IsCountKnown();
    seen.asksMoreAtEnd = a.canFetchMore(QModelIndex());
    seen.atEnd = current(a, keyColumn);
    const int end = a.CurrentRow();
    seen.endIsLastShown = end == a.rowCount() - 1 && view->selectionModel()->currentIndex().row() == end &&
                          view->viewport()->rect().intersects(view->visualRect(a.index(end, keyColumn)));
    for (int r = end - 2; r < end; ++r) seen.aboveEnd << textFromDb(a.ValueAt(r, keyColumn));
    seen.labelAtEnd = w.lblRecordCount->text();
    press(view, Qt::Key_PageUp);
    seen.pagedUpBy = end - a.CurrentRow();
    seen.pagedUp = current(a, keyColumn);
    QElapsedTimer limit;
    limit.start();
    while (!a.IsComplete() && limit.elapsed() < 30000) QApplication::processEvents();
    QApplication::processEvents();
    seen.labelAfterIdle = w.lblRecordCount->text();
    seen.rowAfterIdle = a.CurrentRow();
    seen.selectedAfterIdle = view->selectionModel()->currentIndex().row();
    seen.pagedUpAfterIdle = current(a, keyColumn);
    press(view, Qt::Key_Home, Qt::ControlModifier);
    seen.atHome = current(a, keyColumn);
    press(view, Qt::Key_End, Qt::ControlModifier);
    seen.endRowAgain = a.CurrentRow();
    seen.atEndAgain = current(a, keyColumn);
    return seen;
}

inline QString countText(int rows) { return QStringLiteral("ALL DATA : ") + Decimal(rows).format(0); }

// What was seen against the ids in their order: the last row shown before the count, no count
// but the right one ever shown, and each key after it on the row of the order it should be.
inline void expectEnd(const Seen& seen, const QStringList& order) {
    const int total = int(order.size());
    EXPECT_FALSE(seen.countKnownAtEnd);
    EXPECT_FALSE(seen.asksMoreAtEnd);
    EXPECT_EQ(seen.atEnd, order.last());
    EXPECT_TRUE(seen.endIsLastShown);
    EXPECT_EQ(seen.aboveEnd, order.mid(total - 3, 2));
    EXPECT_TRUE(seen.labelAtEnd == countText(total) || seen.labelAtEnd == QStringLiteral("ALL DATA : 000000"))
        << seen.labelAtEnd.toStdString();
    EXPECT_GT(seen.pagedUpBy, 1);
    EXPECT_EQ(seen.pagedUp, order.value(total - 1 - seen.pagedUpBy));
    EXPECT_EQ(seen.labelAfterIdle, countText(total));
    EXPECT_EQ(seen.rowAfterIdle, total - 1 - seen.pagedUpBy);
    EXPECT_EQ(seen.selectedAfterIdle, seen.rowAfterIdle);
    EXPECT_EQ(seen.pagedUpAfterIdle, seen.pagedUp);
    EXPECT_EQ(seen.atHome, order.first());
    EXPECT_EQ(seen.endRowAgain, total - 1);
    EXPECT_EQ(seen.atEndAgain, order.last());
}

}  // namespace grid_end
