// The line description dialog writes its five lines, trimmed, into the current row of
// the opening form's line grid, from the given column on; Close writes nothing.
#include "masters/frm_Ic_Product_desc.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "widgets/Matrixpad.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Stands in for the form that opens the dialog. The dialog is handed only the form, so it must
// find the grid from there; the grid is a child of the form and is deleted with it.
struct Opener {
    QWidget form;
    Matrixpad* grid;
    Opener() {
        grid = new Matrixpad(&form);
        grid->setObjectName(QStringLiteral("Matrixpad1"));
        // Nine columns leave three untouched before the five lines and one after them, so a write
        // that starts early or runs over shows up.
        grid->setCols(9);
        grid->setRows(4);
        for (int r = 1; r < 4; ++r)
            for (int c = 0; c < 9; ++c) grid->setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        // The cursor stands in column 1 while the tests write from column 3, which separates the
        // current row from the column the dialog is given.
        grid->GotoCell(2, 1);
    }
    QStringList row(int r) const {
        QStringList cells;
        for (int c = 0; c < 9; ++c) cells << grid->TextMatrix(r, c);
        return cells;
    }
};

// Shows the dialog modally; `act` runs inside the modal loop once it is up.
void runModal(frm_Ic_Product_desc& d, const std::function<void()>& act) {
    // Must exist before exec(), which blocks until the dialog closes. For the same reason act has
    // to end by closing the dialog, or the test would hang.
    const WindowAnswer<frm_Ic_Product_desc> shown([&](frm_Ic_Product_desc& w) {
        EXPECT_EQ(&w, &d);
        act();
    });
    d.exec();
}

}  // namespace

TEST(IcProductDescTest, OkWritesTheTrimmedLinesIntoTheCurrentRow) {
    ensureApplication();
    struct Case {
        const char* how;
        QStringList typed;
        bool ok;
        QStringList row2;  // the current row afterwards
    };
    const QStringList untouched{"r2c0", "r2c1", "r2c2", "r2c3", "r2c4", "r2c5", "r2c6", "r2c7", "r2c8"};
    // Trimming takes only the outer blanks: "  one " becomes "one", while "two  words" keeps both
    // inner spaces. Empty lines are written too, so they clear old cells.
    const Case cases[] = {
        {"lines",
         {"  one ", "two  words", "", " x", "five"},
         true,
         {"r2c0", "r2c1", "r2c2", "one", "two  words", "", "x", "five", "r2c8"}},
        {"all empty", {"", "", "", "", ""}, true, {"r2c0", "r2c1", "r2c2", "", "", "", "", "", "r2c8"}},
        {"close", {"a", "b", "c", "d", "e"}, false, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Opener opener;
        frm_Ic_Product_desc d;
        d.setParentForm(&opener.form);
        // Line k goes to column 3 + k, so the five lines fill columns 3 to 7.
        d.setColDescription(3);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("คำอธิบายรายการ"));
        for (int k = 0; k < 5; ++k) d.txtDescription[k]->setText(c.typed[k]);
        runModal(d, [&] { (c.ok ? d.cmdOk : d.cmdClose)->click(); });
        EXPECT_EQ(opener.row(2), c.row2);
        EXPECT_EQ(opener.row(1).value(3), QStringLiteral("r1c3"));  // other rows stay
        EXPECT_FALSE(d.isVisible());
    }
}

TEST(IcProductDescTest, EnterMovesToTheNextControl) {
    ensureApplication();
    Opener opener;
    frm_Ic_Product_desc d;
    d.setParentForm(&opener.form);
    d.setColDescription(3);
    runModal(d, [&] {
        d.activateWindow();
        for (int k = 0; k < 5; ++k) {
            d.txtDescription[k]->setFocus();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.txtDescription[k], &enter);
            // After the fifth line (k = 4) the next control is the OK button. The cast gives both
            // branches a common pointer type.
            QWidget* next = k < 4 ? static_cast<QWidget*>(d.txtDescription[k + 1]) : d.cmdOk;
            EXPECT_EQ(d.focusWidget(), next) << "line " << k + 1;
            // Enter in a QDialog can press its default button, so moving the focus is not enough;
            // the dialog must also stay open.
            EXPECT_TRUE(d.isVisible()) << "Enter in line " << k + 1 << " closed the dialog";
        }
        d.cmdClose->click();
    });
    EXPECT_EQ(opener.row(2).value(3), QStringLiteral("r2c3"));
}
