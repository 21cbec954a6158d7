// Amounts past decimal(18,4), typed into a grid cell or a number box, or summed past it by
// two lines, are refused where they are typed with a message; what was there stays.
#include "core/MsgBox.h"
#include "forms/AccountAmountGrid.h"
#include "forms/LineGrid.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives two grids and a number box with synthetic key events, then compares the messages
// collected, the cell text and the total or value. Each grid test builds its grid through the
// case's function, shows its owner and fills row 1 with the largest amount, so the next addition,
// typed or pasted, meets the limit. A handler records each prompt and answers Ok, so no dialog
// waits for a user. The limit is 14 nines before the point and 4 after it.
const char* kMax = "99999999999999.9999";

// Null means no cell is being edited. Hidden editors are passed over, so one that lingers after
// its cell closed gets no keys.
QWidget* gridEditor(Matrixpad* g) {
    for (QLineEdit* e : g->table()->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// The target is looked up again for every key, because a key sent to the table may open an editor
// that must receive the next one.
void gridKey(Matrixpad* g, int key, const QString& text) {
    QWidget* target = gridEditor(g);
    if (!target) target = g->table();
    target->setFocus();
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &e);
    QApplication::processEvents();
}

// Goes to the cell, types the text and Enter, as the user does.
void typeCell(Matrixpad* g, int row, int col, const QString& text) {
    g->table()->setFocus();
    g->GotoCell(row, col);
    // The character code doubles as the key code. This holds for digits, point and minus: '1' is
    // 49, the same as Qt::Key_1.
    for (const QChar c : text) gridKey(g, int(c.unicode()), QString(c));
    gridKey(g, Qt::Key_Return, QStringLiteral("\r"));
}

// A grid under test: its matrix, the column typed into and the total it shows.
struct GridUnderTest {
    // Owns the widget; the grid pointer and the total function reach into it and are valid only
    // while it lives.
    std::unique_ptr<QWidget> owner;
    Matrixpad* grid;
    int column;
    std::function<Decimal()> total;
};

GridUnderTest lineGrid() {
    LineDescriptor d;
    LineColumn text;
    text.column = QStringLiteral("description");
    text.caption = QStringLiteral("รายการ");
    LineColumn amount;
    amount.column = QStringLiteral("amount");
    amount.caption = QStringLiteral("จำนวนเงิน");
    amount.kind = LineKind::Amount;
    amount.summed = true;
    d.columns = {text, amount};
    d.rows = 5;
    auto* g = new LineGrid(d, QStringLiteral("Matrixpad1"));
    // The matrix column is one higher than the descriptor's: the amount is 1 in the descriptor and
    // for the total, 2 in the matrix.
    return {std::unique_ptr<QWidget>(g), g->grid, 2, [g] { return g->total(1); }};
}

GridUnderTest accountGrid() {
    auto* g = new AccountAmountGrid(AccountAmountGrid::Options{});
    return {std::unique_ptr<QWidget>(g), g->grd_Post2gl, AccountAmountGrid::colDebit, [g] { return g->totalDebit(); }};
}

struct GridCase {
    const char* name;
    // A function, not a ready grid, since a widget needs the application, which SetUp ensures only
    // after the parameters exist.
    std::function<GridUnderTest()> make;
};

class AmountRange : public ::testing::TestWithParam<GridCase> {
protected:
    void SetUp() override {
        ensureApplication();
        m_answers.msgBox([this](const QString& prompt, MsgStyle, const QString&) {
            messages << prompt;
            return MsgAnswer::Ok;
        });
    }
    // Declared before the answers, so it is destroyed after the handler that appends to it.
    QStringList messages;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

TEST_P(AmountRange, GridRefusesAnAmountOrATotalPastTheColumn) {
    GridUnderTest g = GetParam().make();
    g.owner->show();

    typeCell(g.grid, 1, g.column, QString::fromLatin1(kMax));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(g.total(), *Decimal::parse(QString::fromLatin1(kMax)));
    EXPECT_EQ(g.grid->TextMatrix(1, g.column), QStringLiteral("99,999,999,999,999.9999"));

    // The first is the smallest step over: 99999999999999.9999 + 0.0001 = 100000000000000, one
    // digit too many. The last is past the range by itself, whatever the total.
    const struct { const char* typed; } refused[] = {{"0.0001"}, {"1"}, {"999999999999999"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        messages.clear();
        ASSERT_NO_THROW(typeCell(g.grid, 2, g.column, QString::fromLatin1(r.typed)));
        // Comparing the whole list also requires that the message appears just once per entry.
        EXPECT_EQ(messages, QStringList{decimalOutOfRangeMessage()});
        EXPECT_EQ(g.grid->TextMatrix(2, g.column), QString());
        EXPECT_EQ(g.total(), *Decimal::parse(QString::fromLatin1(kMax)));
    }

    messages.clear();
    // A negative amount brings the sum back inside the range, and shows that row 2 still takes
    // input after the refusals.
    typeCell(g.grid, 2, g.column, QStringLiteral("-1"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(g.total(), *Decimal::parse(QStringLiteral("99999999999998.9999")));
}

// Rows pasted past the range keep the totals shown and say so.
TEST_P(AmountRange, PastedRowsPastTheRangeAreReported) {
    GridUnderTest g = GetParam().make();
    g.owner->show();
    typeCell(g.grid, 1, g.column, QString::fromLatin1(kMax));
    g.grid->GotoCell(1, 1);
    ASSERT_NO_THROW(g.owner->findChild<QPushButton*>(QStringLiteral("cmdCopyRow"))->click());
    g.grid->GotoCell(2, 1);
    // The copy doubles the sum to 199999999999999.9998, so the total has to stay at that of row 1.
    ASSERT_NO_THROW(g.owner->findChild<QPushButton*>(QStringLiteral("cmdPasteRow"))->click());
    EXPECT_EQ(messages, QStringList{decimalOutOfRangeMessage()});
    EXPECT_EQ(g.total(), *Decimal::parse(QString::fromLatin1(kMax)));
}

INSTANTIATE_TEST_SUITE_P(Grids, AmountRange,
                         ::testing::Values(GridCase{"LineGrid", lineGrid}, GridCase{"AccountAmountGrid", accountGrid}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AmountRangeBox, NumberBoxRefusesWhatItCannotHold) {
    ScopedAnswers answering;
    ensureApplication();
    QStringList messages;
    answering.msgBox([&](const QString& prompt, MsgStyle, const QString&) {
        messages << prompt;
        return MsgAnswer::Ok;
    });
    const struct {
        const char* typed;
        bool refused;
        const char* value;
    } cases[] = {
        {"99999999999999.99", false, "99999999999999.99"},
        {kMax, true, "12.5"},  // rounds past the range at two places
        {"999999999999999", true, "12.5"},
        {"-99999999999999.995", true, "12.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        TallyField box;
        box.setValue(*Decimal::parse(QStringLiteral("12.5")));
        box.show();
        box.setFocus();
        // With the old value selected, the typed text replaces 12.5 instead of being inserted into
        // it.
        box.selectAll();
        for (const QChar ch : QString::fromLatin1(c.typed)) {
            // The key code is 0, so the box has only the event's text to go by.
            QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            ASSERT_NO_THROW(QApplication::sendEvent(&box, &e));
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        ASSERT_NO_THROW(QApplication::sendEvent(&box, &enter));
        EXPECT_EQ(messages.size(), c.refused ? 1 : 0);
        EXPECT_EQ(box.Value(), *Decimal::parse(QString::fromLatin1(c.value)));
    }
}

}  // namespace
