#pragma once
// The customers' search window over a built company: the query and captions the customers'
// find opens it with, the engine's own order of a column to check its rows against, and the
// window opened with the user's steps.
#include "core/UserSettings.h"
#include "db/DbValue.h"
#include "support/CompanyDbFixture.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/SearchData.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <utility>

inline const QString kPersonSelect = QStringLiteral("select id,prefixname,name,taxno from v_ar_sperson ");
inline const QString kPersonCaptions =
    QStringLiteral("รหัสลูกหนี้,คำนำหน้า,ชื่อลูกหนี้,เลขประจำตัวผู้เสียภาษี|id,prefix,personname,taxno");

class PersonSearchTest : public CompanyDbTest {
protected:
    // The window's columns, in order.
    static constexpr const char* kColumns[] = {"id", "prefixname", "name", "taxno"};

    // The company built, per-user settings and the error log in the test's scratch folder; the
    // test adds its rows, then opens the shared connection.
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tempPath() + QStringLiteral("/settings"));
        gs_apppath = tempPath();
        buildCompany();
    }

    // The prefixes' table holding these (code, text) rows alone.
    void setPrefixes(const QList<std::pair<QString, QVariant>>& prefixes) {
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_prefix"));
        for (const auto& [code, text] : prefixes)
            conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES (?, ?)"),
                         {code, text});
    }

    // `count` customers of the prefix "01" (บริษัท), C0000000 on, whose names ("ลูกค้า 00000")
    // come in another order than their ids, then the shared connection opened.
    void addScatteredPersons(int count) {
        setPrefixes({{QStringLiteral("01"), QStringLiteral("บริษัท")}});
        Transaction t(conn);
        for (int i = 0; i < count; i += 100) {
            QStringList rows;
            QVariantList values;
            for (int k = i; k < std::min(count, i + 100); ++k) {
                rows << QStringLiteral("(?, ?, ?)");
                values << QStringLiteral("C%1").arg(k, 7, 10, QLatin1Char('0')) << QStringLiteral("01")
                       << QStringLiteral("ลูกค้า %1").arg(k * 7 % count, 5, 10, QLatin1Char('0'));
            }
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name) VALUES ") +
                             rows.join(QStringLiteral(", ")),
                         values);
        }
        t.commit();
        openShared();
    }

    // The ids and the column's texts (of the window's columns, in order) in the engine's own
    // order of the column's sort key, the id breaking ties, as the window orders them.
    void engineOrder(int column, bool ascending, QStringList& ids, QStringList& texts) {
        const QString dir = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id, %1 FROM v_ar_sperson ORDER BY %2%3, id%3")
                                     .arg(QLatin1String(kColumns[column]),
                                          conn.dialect().textSortKey(QLatin1String(kColumns[column])), dir));
        while (q.next()) {
            ids << textFromDb(q.value(0));
            texts << textFromDb(q.value(1));
        }
    }

    // The window opened on the persons, the user's steps run in it.
    void search(const std::function<void(frmSearch&)>& user) {
        m_answers.searchWindow(user);
        SearchData(kPersonSelect, QStringLiteral("id"), QString(), kPersonCaptions, 10, 2);
    }

    // The window shown and ordered by the column (a click on its heading), descending where asked.
    static void shownInOrder(frmSearch& w, int column, bool ascending) {
        w.show();
        QApplication::processEvents();
        w.DataGrid_HeadClick(column);
        if (!ascending) w.cmdSort[1]->click();
    }

    // The ids of the rows the grid has in sight, from its top row to its bottom one (the last
    // row where the rows end above the grid's bottom).
    static QStringList idsInSight(frmSearch& w, int& top, int& bottom) {
        QuerySource& a = *w.Adodc1;
        QTableView* view = w.DataGrid->view();
        top = view->rowAt(0);
        bottom = view->rowAt(view->viewport()->height() - 1);
        if (bottom < 0) bottom = a.rowCount() - 1;
        QStringList sight;
        for (int r = std::max(top, 0); r <= bottom; ++r) sight << textFromDb(a.ValueAt(r, 0));
        return sight;
    }

    // Until the idle work has read the whole list (half a minute at the most).
    static void idle(QuerySource& a) {
        QElapsedTimer limit;
        limit.start();
        while (!a.IsComplete() && limit.elapsed() < 30000) QApplication::processEvents();
    }
};
