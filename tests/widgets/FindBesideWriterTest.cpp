// A text typed key by key in the customers' search window while another workstation adds
// customers among the rows and deletes them again between the keys: after every key the row
// made current is the engine's first match, the rows in sight are the engine's order around it
// (none twice, none missing) with the row current among them, and OK returns that customer, in
// every order both ways, near the top of the list and far down it after Ctrl+End and page moves.
#include "support/GridEndKeys.h"
#include "support/PersonSearch.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>

namespace {

// Past four marks: a find far down counts past the marks laid and floats.
constexpr int kPersons = 4400;

class FindBesideWriterTest : public PersonSearchTest {
protected:
    void SetUp() override {
        PersonSearchTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // The prefix order reads a prefix at a time: several groups, persons of no listed prefix.
        setPrefixes({{QStringLiteral("01"), QStringLiteral("บริษัท")},
                     {QStringLiteral("02"), QStringLiteral("นาย")},
                     {QStringLiteral("03"), QStringLiteral("'quote")},
                     {QStringLiteral("04"), QStringLiteral("Mr")},
                     {QStringLiteral("05"), QStringLiteral("mR")}});
        const QVariant codes[] = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                  QStringLiteral("04"), QStringLiteral("05"), QVariant(),
                                  QStringLiteral("09")};
        Transaction t(conn);
        for (int i = 0; i < kPersons; ++i)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, tax_no) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("C%1").arg(i * 10, 7, 10, QLatin1Char('0')), codes[i * 7 / 3 % std::size(codes)],
                 QStringLiteral("ลูกค้า %1").arg(i * 7 % kPersons, 4, 10, QLatin1Char('0')),
                 QStringLiteral("0105%1").arg(i * 11 % kPersons, 4, 10, QLatin1Char('0'))});
        t.commit();
        openShared();
    }

    // The ids in the column's order now, and the column's texts, as the engine orders them.
    void orderNow(int column, bool ascending) {
        ids.clear();
        texts.clear();
        engineOrder(column, ascending, ids, texts);
    }

    int firstWith(const QString& typed) const {
        for (qsizetype r = 0; r < texts.size(); ++r)
            if (texts[r].startsWith(typed, Qt::CaseInsensitive)) return int(r);
        return -1;
    }

    // Another workstation, between two keys: the customers it added last go, and new ones come
    // right around the row at `place` of the order and its neighbours (each a copy of a row with
    // its code and a letter, so that it sorts right after that row in every order) and at the
    // top of the list, so that every row below moves.
    void otherWorkstation(int place, int turn) {
        conn.Execute(QStringLiteral("DELETE FROM tb_ar_person WHERE id LIKE '%x'"));
        QSet<int> rows{0, 1, 2, place - 3, place - 1, place, place + 2};
        if (turn % 2 == 1) rows = {0, place - 2, place, place + 1, place + 4};
        for (const int r : std::as_const(rows)) {
            if (r < 0 || r >= ids.size()) continue;
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, tax_no) "
                                        "SELECT ?, prefixid, name, tax_no FROM tb_ar_person WHERE id = ?"),
                         {ids[r] + QChar('A' + turn % 26) + QLatin1Char('x'), ids[r]});
        }
    }

    // The rows the grid has in sight, against the order now: each is the row after the one
    // above it, none shown twice; the row current is the first one that starts with the text.
    void expectInSight(frmSearch& w, const QString& typed, const QString& when) {
        QuerySource& a = *w.Adodc1;
        QTableView* view = w.DataGrid->view();
        const int expected = firstWith(typed);
        EXPECT_EQ(grid_end::current(a, 0), expected < 0 ? QStringLiteral("(none)") : ids[expected])
            << when.toStdString();
        int top = 0, bottom = 0;
        const QStringList sight = idsInSight(w, top, bottom);
        ASSERT_FALSE(sight.isEmpty()) << when.toStdString();
        const qsizetype from = ids.indexOf(sight.first());
        EXPECT_EQ(sight, ids.mid(from, sight.size())) << when.toStdString() << ": rows " << top << "-" << bottom
                                                      << " show " << sight.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(QSet<QString>(sight.cbegin(), sight.cend()).size(), sight.size()) << when.toStdString();
        // The row made current is in sight, the grid's selected row: Enter returns what is seen.
        const int current = a.CurrentRow();
        if (current >= 0) {
            EXPECT_TRUE(current >= top && current <= bottom && top >= 0)
                << when.toStdString() << ": row " << current << " current, rows " << top << "-" << bottom
                << " in sight";
            EXPECT_EQ(view->selectionModel()->currentIndex().row(), current) << when.toStdString();
        }
    }

    QStringList ids, texts;
};

TEST_P(FindBesideWriterTest, EveryKeyLandsOnTheFirstMatchAmongTheRowsOfTheOrderNow) {
    for (int column = 0; column < 4; ++column) {
        for (const bool ascending : {true, false}) {
            for (const bool farDown : {false, true}) {
                const QString name = QStringLiteral("%1 %2 %3")
                                         .arg(QLatin1String(kColumns[column]), ascending ? "ascending" : "descending",
                                              farDown ? "far down" : "near the top");
                SCOPED_TRACE(name.toStdString());
                conn.Execute(QStringLiteral("DELETE FROM tb_ar_person WHERE id LIKE '%x'"));
                orderNow(column, ascending);
                // A text that finds rows further and further down as its keys come.
                const int target = farDown ? int(ids.size()) - 90 : 40;
                QString typed = texts.value(target);
                if (column == 1) typed = typed.left(3);  // a prefix's rows start at its first
                ASSERT_FALSE(typed.isEmpty());
                QString chosen;
                m_answers.searchWindow([&](frmSearch& w) {
                    shownInOrder(w, column, ascending);
                    QTableView* view = w.DataGrid->view();
                    if (farDown) {
                        grid_end::press(view, Qt::Key_End, Qt::ControlModifier);
                        for (const int key : {Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Down}) {
                            QApplication::processEvents();
                            grid_end::press(view, key);
                        }
                    }
                    for (qsizetype k = 1; k <= typed.size(); ++k) {
                        const int at = firstWith(typed.left(k));
                        otherWorkstation(at < 0 ? target : at, int(k));
                        QApplication::processEvents();
                        orderNow(column, ascending);
                        w.txtFind->setText(typed.left(k));
                        QApplication::processEvents();
                        expectInSight(w, typed.left(k), QStringLiteral("key %1 \"%2\"").arg(k).arg(typed.left(k)));
                    }
                    w.cmdOk->click();
                });
                chosen = SearchData(kPersonSelect, QStringLiteral("id"), QString(), kPersonCaptions, 10, 2);
                EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
                errors.clear();
                EXPECT_EQ(chosen, ids.value(firstWith(typed)));
            }
        }
    }
}

INSTANTIATE_DB_TEST(FindBesideWriterTest);

}  // namespace
