// A name that fills in beside a look-up has its room from the start: every registered window,
// placed as the main window places it, shows each of its boxes and buttons where it stood and
// its frame as large once a name fills each such caption (an empty label after a look-up box in
// its row), on every page of its tabs; and through the real road, the code given to the box, on
// the windows a user met it on.
#include "control/Inkfield.h"
#include "support/PlacedWindows.h"
#include "support/WindowShape.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kLongName = QStringLiteral("บริษัท ปั้นญี่ปุ่นการค้าและอุตสาหกรรมระหว่างประเทศ จำกัด (มหาชน)");

void settle() {
    for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
}

// The layout, of `layout` and those inside it, that lays the widget out itself.
QLayout* layoutOf(QLayout* layout, const QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) return layout;
        if (QLayout* inner = item->layout())
            if (QLayout* found = layoutOf(inner, w)) return found;
    }
    return nullptr;
}

// Whether the label stands beside a look-up box, after it in its row: a grid's row, or a row
// of a box layout.
bool besideALookUp(QLabel* label) {
    QWidget* holder = label->parentWidget();
    QLayout* layout = holder && holder->layout() ? layoutOf(holder->layout(), label) : nullptr;
    if (!layout) return false;
    const int at = layout->indexOf(label);
    auto* grid = qobject_cast<QGridLayout*>(layout);
    int row = 0, column = 0, span = 0, spanColumns = 0;
    if (grid) grid->getItemPosition(at, &row, &column, &span, &spanColumns);
    for (int i = 0; i < layout->count(); ++i) {
        if (!qobject_cast<Inkfield*>(layout->itemAt(i)->widget())) continue;
        if (!grid) {
            if (i < at) return true;
            continue;
        }
        int r = 0, c = 0, rs = 0, cs = 0;
        grid->getItemPosition(i, &r, &c, &rs, &cs);
        if (r == row && c < column) return true;
    }
    return false;
}

// The captions a look-up fills: empty labels beside a look-up box.
QList<QLabel*> namesBesideLookUps(QWidget& w) {
    QList<QLabel*> names;
    for (QLabel* label : w.findChildren<QLabel*>())
        if (label->text().isEmpty() && besideALookUp(label)) names << label;
    return names;
}

// Brings forward every tab page that holds the widget.
void showPageOf(QWidget* w) {
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(p);
}

}  // namespace

using NameRoomTest = RegisteredWindowsTest;

TEST_P(NameRoomTest, EveryNameBesideALookUpHasItsRoomFromTheStart) {
    int names = 0;
    QStringList faults;
    for (const QString& name : registeredWindows()) {
        const WindowFactory factory = windowFactory(name);
        std::unique_ptr<QWidget> w(factory ? factory() : nullptr);
        if (!w) continue;
        const PlacedWindow shown(*w, name);
        QWidget& frame = shown.frame() ? *static_cast<QWidget*>(shown.frame()) : *w;
        settle();
        for (QLabel* label : namesBesideLookUps(*w)) {
            if (!label->isEnabled()) continue;
            showPageOf(label);
            settle();
            if (!label->isVisible()) continue;
            ++names;
            const WindowShape before = shapeOf(*w, frame);
            label->setText(kLongName);
            settle();
            faults << shapeChanges(before, shapeOf(*w, frame),
                                   QStringLiteral("%1, %2 filled").arg(name, windowshape::nameOf(label)));
            label->clear();
            settle();
        }
    }
    EXPECT_GT(names, 100);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// The windows where a name that filled in moved what the user was about to click: the code typed
// into its box as the user types it, its name shown beside it.
TEST_P(NameRoomTest, ANameTypedInMovesNothingBesideIt) {
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type) VALUES ('B-001', ?, '1')"),
                 {kLongName});
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', ?)"), {kLongName});
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                "VALUES ('3100', ?, '', 1, 3, 0)"),
                 {kLongName});
    const struct {
        const char* window;
        const char* box;
        const char* code;
    } cases[] = {
        {"frm_Ar_Receive", "txtAcc_bookid", "B-001"},       {"frm_Ap_Payment", "txtAcc_bookid", "B-001"},
        {"frm_Chq_TransferBook", "txtAcc_id_out", "B-001"}, {"frm_Chq_TransferBook", "txtAcc_id_in", "B-001"},
        {"frm_Sal_Salecash", "txtTransport_unitid", "U1"},  {"frm_Gl_CloseYear", "txtAccno", "3100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.box);
        const WindowFactory factory = windowFactory(QString::fromLatin1(c.window));
        ASSERT_TRUE(factory);
        std::unique_ptr<QWidget> w(factory());
        ASSERT_TRUE(w);
        const PlacedWindow shown(*w, QString::fromLatin1(c.window));
        QWidget& frame = shown.frame() ? *static_cast<QWidget*>(shown.frame()) : *w;
        auto* box = w->findChild<Inkfield*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        showPageOf(box);
        settle();
        ASSERT_TRUE(box->isVisible());
        const WindowShape before = shapeOf(*w, frame);
        QStringList shownNames;
        for (QLabel* l : w->findChildren<QLabel*>()) shownNames << l->text();
        box->setText(QString::fromLatin1(c.code));
        settle();
        QStringList after;
        for (QLabel* l : w->findChildren<QLabel*>()) after << l->text();
        EXPECT_TRUE(after.contains(kLongName) && !shownNames.contains(kLongName)) << "the name never showed";
        const QStringList faults = shapeChanges(before, shapeOf(*w, frame), QStringLiteral("name typed"));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(NameRoomTest);
