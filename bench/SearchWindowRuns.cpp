/*
 * Times a search window from inside the modal call that shows it. Both functions store the column
 * the window opens sorted by, hand ScopedAnswers a lambda that drives the window, then call
 * SearchData, during which that lambda runs. The lambda must be registered before SearchData and
 * must end by clicking cancel. Pass 0 only warms up, and the later passes are reduced to medians.
 */
#include "bench/SearchWindowRuns.h"

#include "answers/ModalAnswers.h"
#include "bench/Customers.h"
#include "catalog/LookupCatalog.h"
#include "core/UserSettings.h"
#include "core/mUtil.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/SearchData.h"
#include "widgets/frmSearch.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace bench {

SearchWindowRun timedSearchWindow(const CodeSearch& search, int column, const QString& typed, bool withButtons) {
    QVector<double> keys, toDate, back;
    QVector<IdleTurns> walks, descending;
    for (int run = 0; run <= kIdleWalks; ++run) {
        // The column the window was left on: it opens sorted by it.
        SaveSetting(kAppTitle, uf_get_search_caption(search.title), QStringLiteral("DefCol"), QString::number(column));
        ScopedAnswers answers;
        // Stays false if SearchData returns without running the lambda, so a pass that timed
        // nothing fails instead of adding zeros.
        bool shown = false;
        answers.searchWindow([&](frmSearch& w) {
            shown = true;
            Stopwatch t;
            w.txtFind->setText(typed);
            // Read before the event loop turns, so the key's figure holds only what setText does
            // synchronously.
            const double key = t.lap();
            const IdleTurns turns = idleTurns([&] { return w.Adodc1->IsComplete(); });
            require(w.Adodc1->CurrentRow() >= 0, [&] { return QStringLiteral("%1 was not found").arg(typed); });
            w.txtFind->clear();
            IdleTurns down;
            double date = 0, number = 0;
            if (withButtons) {
                w.cmdSort[1]->click();
                down = idleTurns([&] { return w.Adodc1->IsComplete(); });
                // Drops the time spent on the descending sort and its idle work, so the next lap
                // covers the header click alone.
                t.lap();
                w.DataGrid_HeadClick(2);
                date = t.lap();
                w.DataGrid_HeadClick(1);
                number = t.lap();
            }
            // Without the buttons, zeros are stored here and those medians come out as 0.
            if (run > 0) {
                keys << key;
                walks << turns;
                descending << down;
                toDate << date;
                back << number;
            }
            w.cmdCancel->click();
        });
        SearchData(search.sql, search.field, QString(), search.captions, search.title, search.column);
        require(shown, [&] { return QStringLiteral("the window of %1 was not shown").arg(search.sql); });
    }
    return {percentile(keys, 0.5), medianOf(walks), medianOf(descending), percentile(toDate, 0.5),
            percentile(back, 0.5)};
}

double timedEndAfterClick(const CodeSearch& search, int fromColumn, int toColumn, const QString& field,
                          const QString& last) {
    QVector<double> ends;
    for (int run = 0; run <= kIdleWalks; ++run) {
        // Written again on each pass, because the header click below can leave the window on
        // another column.
        SaveSetting(kAppTitle, uf_get_search_caption(search.title), QStringLiteral("DefCol"),
                    QString::number(fromColumn));
        ScopedAnswers answers;
        QString shown;
        double end = 0;
        answers.searchWindow([&](frmSearch& w) {
            w.DataGrid_HeadClick(toColumn);
            // Started after the click and with no wait for idle work, so Ctrl+End meets the new
            // order as the click left it.
            Stopwatch t;
            QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            // sendEvent returns once the key is handled, so the lap covers the whole jump and the
            // event can live on the stack.
            QCoreApplication::sendEvent(w.DataGrid->view(), &key);
            end = t.lap();
            // Read while the window is still open; the check after SearchData rejects a quick jump
            // that landed on the wrong row.
            shown = w.Adodc1->Value(field).toString();
            w.cmdCancel->click();
        });
        SearchData(search.sql, search.field, QString(), search.captions, search.title, search.column);
        require(shown == last,
                [&] { return QStringLiteral("Ctrl+End showed %1, not the last row %2").arg(shown, last); });
        if (run > 0) ends << end;
    }
    return percentile(ends, 0.5);
}

}  // namespace bench
