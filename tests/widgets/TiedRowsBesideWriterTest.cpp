// The customers' search window over long runs of equal texts (blank and repeated tax numbers,
// names and prefixes), with another workstation adding customers tied with the rows at the
// edges of what the grid has read and deleting them again between the user's keys: after every
// page move and key the rows in sight are the engine's order there, none twice and none deleted,
// the current row is the grid's highlighted row and in sight, and once the grid is paged through
// the count is the rows there are and the whole grid is the engine's order, in every order both
// ways.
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
#include <QSet>
#include <QTableView>

namespace {

// Past three marks: the end read after Ctrl+End floats until idle time places it.
constexpr int kPersons = 3300;

class TiedRowsBesideWriterTest : public PersonSearchTest {
protected:
    void SetUp() override {
        PersonSearchTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        setPrefixes({{QStringLiteral("01"), QStringLiteral("บริษัท")}, {QStringLiteral("02"), QStringLiteral("นาย")}});
        const QVariant codes[] = {QStringLiteral("01"), QStringLiteral("02"), QVariant()};
        // Names in runs of forty alike, tax numbers blank for a third of the customers and in runs
        // of sixty alike for the rest: most sort keys tie.
        Transaction t(conn);
        for (int i = 0; i < kPersons; ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, tax_no) VALUES (?, ?, ?, ?)"),
                         {QStringLiteral("C%1").arg(i * 10, 7, 10, QLatin1Char('0')), codes[i / 500 % std::size(codes)],
                          QStringLiteral("ลูกค้า %1").arg(i / 40 * 7 % 50, 2, 10, QLatin1Char('0')),
                          i % 3 == 0 ? QVariant(QString())
                                     : QVariant(QStringLiteral("0105%1").arg(i / 60 % 20, 4, 10, QLatin1Char('0')))});
        t.commit();
        openShared();
    }

    void orderNow(int column, bool ascending) {
        ids.clear();
        texts.clear();
        engineOrder(column, ascending, ids, texts);
    }

    // Another workstation: the customers it added last go, then the row held at each edge of
    // the rows the grid has read around the sight goes and a customer tied with it comes (a copy
    // of it under its code and a letter: right after it ascending, right before it descending).
    // With `found`, a customer tied with that one comes too: descending it becomes the row a find
    // of their text finds.
    void otherWorkstation(QuerySource& a, QTableView* view, int turn, const QString& found = {}) {
        conn.Execute(QStringLiteral("DELETE FROM tb_ar_person WHERE id LIKE '%x'"));
        if (!found.isEmpty())
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, tax_no) "
                                        "SELECT ?, prefixid, name, tax_no FROM tb_ar_person WHERE id = ?"),
                         {found + QStringLiteral("9x"), found});
        int top = std::max(0, view->rowAt(0));
        while (top > 0 && a.IsRowRead(top - 1)) --top;
        int bottom = std::max(0, view->rowAt(view->viewport()->height() - 1));
        if (view->rowAt(view->viewport()->height() - 1) < 0) bottom = a.rowCount() - 1;
        while (bottom + 1 < a.rowCount() && a.IsRowRead(bottom + 1)) ++bottom;
        for (const int edge : {top, top + 1, bottom}) {
            const QString id = textFromDb(a.ValueAt(edge, 0));
            if (id.isEmpty() || id.endsWith(QLatin1Char('x'))) continue;
            const QString copy = id + QChar('A' + turn % 26) + QLatin1Char('x');
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, tax_no) "
                                        "SELECT ?, prefixid, name, tax_no FROM tb_ar_person WHERE id = ?"),
                         {copy, id});
            if (edge != top + 1) conn.Execute(QStringLiteral("DELETE FROM tb_ar_person WHERE id = ?"), {id});
        }
    }

    // The rows in sight against the order now: each the row after the one above it, none twice;
    // the row current in sight and the grid's highlighted row (none where a text typed finds none).
    void expectInSight(frmSearch& w, const QString& when, bool noneFound = false) {
        QuerySource& a = *w.Adodc1;
        QTableView* view = w.DataGrid->view();
        int top = 0, bottom = 0;
        const QStringList sight = idsInSight(w, top, bottom);
        ASSERT_FALSE(sight.isEmpty()) << when.toStdString();
        const qsizetype from = ids.indexOf(sight.first());
        EXPECT_EQ(sight, ids.mid(from, sight.size())) << when.toStdString() << ": rows " << top << "-" << bottom
                                                      << " show " << sight.join(QLatin1Char(' ')).toStdString();
        const int current = a.CurrentRow();
        // A text no customer's starts with now: no row current, past the last.
        if (noneFound) {
            EXPECT_EQ(current, -1) << when.toStdString();
            return;
        }
        EXPECT_TRUE(current >= top && current <= bottom && top >= 0)
            << when.toStdString() << ": row " << current << " current, rows " << top << "-" << bottom << " in sight";
        EXPECT_EQ(view->selectionModel()->currentIndex().row(), current) << when.toStdString();
    }

    QStringList ids, texts;
};

TEST_P(TiedRowsBesideWriterTest, PageUpAndKeysBesideAWriterAtTheEdgesShowTheOrderNowEachRowOnce) {
    for (int column = 0; column < 4; ++column) {
        for (const bool ascending : {true, false}) {
            const QString name =
                QStringLiteral("%1 %2").arg(QLatin1String(kColumns[column]), ascending ? "ascending" : "descending");
            SCOPED_TRACE(name.toStdString());
            conn.Execute(QStringLiteral("DELETE FROM tb_ar_person WHERE id LIKE '%x'"));
            orderNow(column, ascending);
            QString label;
            QStringList all;
            search([&](frmSearch& w) {
                shownInOrder(w, column, ascending);
                QuerySource& a = *w.Adodc1;
                QTableView* view = w.DataGrid->view();
                grid_end::press(view, Qt::Key_End, Qt::ControlModifier);
                const int keys[] = {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Up,
                                    Qt::Key_PageUp, Qt::Key_Up,     Qt::Key_PageDown, Qt::Key_PageUp,
                                    Qt::Key_Up,     Qt::Key_PageUp, Qt::Key_PageUp,   Qt::Key_Up};
                for (int turn = 1; turn <= int(std::size(keys)); ++turn) {
                    const QString was = grid_end::current(a, 0);
                    otherWorkstation(a, view, turn);
                    orderNow(column, ascending);
                    grid_end::press(view, keys[turn - 1]);
                    QApplication::processEvents();
                    expectInSight(w, QStringLiteral("page move %1").arg(turn));
                    // Up lands on the row above the one current before, as the order has it now.
                    if (keys[turn - 1] == Qt::Key_Up && ids.indexOf(was) > 0) {
                        EXPECT_EQ(grid_end::current(a, 0), ids[ids.indexOf(was) - 1]) << "Up " << turn;
                    }
                    if (HasFailure()) return;
                }
                // A text typed into a run of equal texts: a new customer tied with the row found
                // sorts right before it descending and becomes the row found, then goes.
                const QString typed = texts.value(texts.size() / 2);
                for (qsizetype k = 1; k <= typed.size(); ++k) {
                    qsizetype first = 0;
                    while (first < texts.size() && !texts[first].startsWith(typed.left(k), Qt::CaseInsensitive))
                        ++first;
                    otherWorkstation(a, view, int(k) + 12, ids.value(first));
                    orderNow(column, ascending);
                    w.txtFind->setText(typed.left(k));
                    QApplication::processEvents();
                    // The other workstation may have taken out every customer of the text.
                    const bool noneFound = std::none_of(texts.cbegin(), texts.cend(), [&](const QString& t) {
                        return t.startsWith(typed.left(k), Qt::CaseInsensitive);
                    });
                    expectInSight(w, QStringLiteral("key %1").arg(k), noneFound);
                    grid_end::press(view, Qt::Key_PageUp);
                    QApplication::processEvents();
                    expectInSight(w, QStringLiteral("key %1, paged up").arg(k));
                    if (HasFailure()) return;
                }
                conn.Execute(QStringLiteral("DELETE FROM tb_ar_person WHERE id LIKE '%x'"));
                orderNow(column, ascending);
                // The whole grid paged through from the top: each screenful the order's.
                grid_end::press(view, Qt::Key_Home, Qt::ControlModifier);
                QApplication::processEvents();
                expectInSight(w, QStringLiteral("at the top"));
                for (int k = 1; k < 1000 && a.CurrentRow() < a.rowCount() - 1 && !HasFailure(); ++k) {
                    grid_end::press(view, Qt::Key_PageDown);
                    QApplication::processEvents();
                    expectInSight(w, QStringLiteral("paged through, page %1").arg(k));
                }
                idle(a);
                QApplication::processEvents();
                label = w.lblRecordCount->text();
                for (int r = 0; r < a.rowCount(); ++r) all << textFromDb(a.ValueAt(r, 0));
                w.cmdCancel->click();
            });
            if (HasFailure()) return;
            EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
            errors.clear();
            EXPECT_EQ(label, grid_end::countText(int(ids.size())));
            EXPECT_EQ(all.size(), ids.size());
            EXPECT_EQ(all, ids);
        }
    }
}

INSTANTIATE_DB_TEST(TiedRowsBesideWriterTest);

}  // namespace
