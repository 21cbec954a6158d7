#pragma once
// The posting-layout forms driven through their real widgets on both engines, with a
// branch, two journal books and a few accounts on file.
#include "db/DbValue.h"
#include "ledger/PatternRowGrid.h"
#include "support/MasterFormFixture.h"
#include "widgets/Matrixpad.h"

#include <QTableWidget>

class PatternFormTest : public MasterFormTest {
protected:
    explicit PatternFormTest(QString menuId) : MasterFormTest({menuId}, true), m_menuId(std::move(menuId)) {}

    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('B1', ?)"),
                     {u8("สำนักงานใหญ่")});
        for (const auto& [id, name] : {std::pair{"JV", "รายวันทั่วไป"}, {"PV", "รายวันจ่าย"}})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES (?, ?)"),
                         {QLatin1String(id), u8(name)});
        for (const auto& [no, name] : {std::pair{"1100", "เงินสด"}, {"2100", "เจ้าหนี้การค้า"}, {"4100", "รายได้"}})
            conn.Execute(
                QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES (?, ?, 1, 0)"),
                {QLatin1String(no), u8(name)});
    }

    void setRights(const QString& rights) { MasterFormTest::setRights(m_menuId, rights); }

    static QWidget* gridEditor(Matrixpad* g) {
        for (QLineEdit* e : g->table()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }

    // A key stroke inside the grid: to the open cell editor, else to the grid.
    static void gridKey(Matrixpad* g, int key, const QString& text = QString()) {
        QWidget* target = gridEditor(g);
        if (!target) target = g->table();
        target->setFocus();
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &e);
        QApplication::processEvents();
    }

    // Types a cell as the user does: go to it, type, Enter.
    static void typeCell(Matrixpad* g, int row, int col, const QString& text) {
        g->table()->setFocus();
        g->GotoCell(row, col);
        for (const QChar c : text) {
            const char16_t u = c.toUpper().unicode();
            const int key = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ? int(u) : int(c.unicode());
            gridKey(g, key, QString(c));
        }
        gridKey(g, Qt::Key_Return, QStringLiteral("\r"));
    }

    // The grid's rows as "c1|c2|c3|c4|c5", trailing empty rows left out.
    static QStringList gridRows(Matrixpad* g) {
        QStringList rows;
        for (int r = 1; r < g->Rows(); ++r) {
            QStringList cells;
            for (int c = 1; c < 6; ++c) cells << g->TextMatrix(r, c);
            rows << cells.join(QLatin1Char('|'));
        }
        while (!rows.isEmpty() && rows.last() == QLatin1String("||||")) rows.removeLast();
        return rows;
    }

    QString m_menuId;
};
