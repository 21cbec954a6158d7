/*
 * Drives a TallyField with synthetic key and focus events and checks three things together: the
 * value it holds, the text it shows, and the values seen at each Change. An edit runs from focus
 * in, through typed keys, to Return or focus out, which settles the value and formats the text.
 * Events go straight to the widget, so most tests need no window; the click test builds a real one
 * because there the focus itself has to move.
 */
#include "core/MsgBox.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Dereferences the parse result unchecked, so the text must be a valid number.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

class TallyFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        field = std::make_unique<TallyField>();
        // Value() is read while the signal is being raised, so each entry also proves that the new
        // value was already in place when handlers ran.
        QObject::connect(field.get(), &TallyField::Change, [this] { changes << box().Value(); });
    }

    void key(int k, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(field.get(), &e);
    }
    void type(const QString& text) {
        // Qt's letter keys carry the uppercase codes, so 'b' (0x62) is sent as Key_B (0x42);
        // digits, comma, point and minus have key codes equal to their character codes.
        for (QChar ch : text)
            key(ch.unicode() >= 'a' && ch.unicode() <= 'z' ? Qt::Key_A + (ch.unicode() - 'a') : ch.unicode(),
                QString(ch));
    }
    void focusIn() {
        QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(field.get(), &e);
    }
    void focusOut() {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field.get(), &e);
    }
    void finish() { key(Qt::Key_Return, QStringLiteral("\r")); }

    TallyField& box() { return *field; }

    std::unique_ptr<TallyField> field;
    QVector<Decimal> changes;
};

TEST_F(TallyFieldTest, TypedAmountsBecomeTheValue) {
    struct Case {
        const char* typed;
        int places;
        const char* value;
        const char* shown;
    };
    // Finishing rounds the value itself, not just its display: 1234567.891 becomes 1234567.89. A
    // half goes up, so 0.125 at two places gives 0.13, and an emptied box gives 0.
    const Case cases[] = {
        {"1,234.5", 2, "1234.5", "1,234.50"},
        {"1234567.891", 2, "1234567.89", "1,234,567.89"},
        {"-42", 2, "-42", "-42.00"},
        {"0.125", 2, "0.13", "0.13"},
        {"7.5", 0, "8", "8"},
        {"3.14159", 4, "3.1416", "3.1416"},
        {"", 2, "0", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        box().setDecimalPlaces(c.places);
        // 99 is no case's result, so every case, the empty one included, has to raise Change;
        // clearing the list then drops the entry this call made.
        box().setValue(Decimal(99));
        changes.clear();
        focusIn();
        box().selectAll();
        key(Qt::Key_Delete, QString());
        type(QString::fromLatin1(c.typed));
        finish();
        EXPECT_EQ(box().Value(), dec(c.value));
        EXPECT_EQ(box().text(), QString::fromLatin1(c.shown));
        ASSERT_FALSE(changes.isEmpty());
        EXPECT_EQ(changes.last(), dec(c.value));
    }
}

TEST_F(TallyFieldTest, ValueFollowsTheTextWhileTyping) {
    // Change handlers and lost-focus handlers see what has been typed so far.
    focusIn();
    type("12");
    EXPECT_EQ(box().Value(), Decimal(12));
    EXPECT_EQ(changes, (QVector<Decimal>{Decimal(1), Decimal(12)}));
    // Leaving formats the text but raises no third Change, as the value was already 12.
    focusOut();
    EXPECT_EQ(box().text(), "12.00");
    EXPECT_EQ(changes.size(), 2);
}

// Text that reads as no number is refused with a message and kept for mending; the value
// is the one from before the edit until then.
TEST_F(TallyFieldTest, TextThatIsNoNumberIsRefusedNotReplaced) {
    ScopedAnswers answering;
    QStringList shown;
    answering.msgBox([&](const QString& prompt, MsgStyle, const QString&) {
        shown << prompt;
        return MsgAnswer::Ok;
    });
    // Some of these pass through valid numbers on the way: "12,34" reads as 12 after two keys, so
    // finishing has to bring 5.25 back.
    for (const char* bad : {"12,34", "1.2.3", "--5", ",", "12.50.0000"}) {
        SCOPED_TRACE(bad);
        shown.clear();
        box().setValue(dec("5.25"));
        focusIn();
        box().selectAll();
        key(Qt::Key_Delete, QString());
        type(QString::fromLatin1(bad));
        finish();
        EXPECT_EQ(box().Value(), dec("5.25"));
        EXPECT_EQ(box().text(), QString::fromLatin1(bad));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(QString::fromLatin1(bad)));
        // Mended, it is taken.
        box().selectAll();
        key(Qt::Key_Delete, QString());
        type(QStringLiteral("7"));
        // Leaving the box ends the edit here, where Return did above; the message count stays at
        // one because 7 is accepted.
        focusOut();
        EXPECT_EQ(box().Value(), Decimal(7));
        EXPECT_EQ(shown.size(), 1);
    }
    // The handler holds a reference to shown, which is destroyed before answering, so it is
    // dropped first.
    answering.msgBox(nullptr);
}

// A click into the box selects its text as Tab does, so typing replaces the value.
TEST_F(TallyFieldTest, ClickIntoTheBoxSelectsItsText) {
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* f = new TallyField(&window);
    f->move(0, 40);
    f->setValue(dec("0"));
    window.show();
    QApplication::setActiveWindow(&window);
    // The other box takes the focus first, so that the click is what brings it into the field.
    other->setFocus();
    QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(4, f->height() / 2));
    ASSERT_TRUE(f->hasFocus());
    // Lets anything the click queued run before the keys arrive; without the selection, the digits
    // would mix with the text already there.
    QCoreApplication::processEvents();
    QTest::keyClicks(f, QStringLiteral("12.5"));
    QTest::keyClick(f, Qt::Key_Tab);
    EXPECT_EQ(f->Value(), dec("12.5"));
}

TEST_F(TallyFieldTest, LettersAreRefused) {
    focusIn();
    box().selectAll();
    key(Qt::Key_Delete, QString());
    type("1a2กb3");
    EXPECT_EQ(box().text(), "123");
    finish();
    EXPECT_EQ(box().Value(), Decimal(123));
}

TEST_F(TallyFieldTest, SetValueRaisesChangeOncePerChange) {
    box().setValue(Decimal(0));  // already 0
    EXPECT_TRUE(changes.isEmpty());
    box().setValue(dec("10.5"));
    box().setValue(dec("10.5"));
    box().setValue(dec("-3"));
    box().setValue(dec("10.5"));
    // The repeated 10.5 adds nothing, but returning to it after -3 counts as a change again.
    EXPECT_EQ(changes, (QVector<Decimal>{dec("10.5"), dec("-3"), dec("10.5")}));
    EXPECT_EQ(box().text(), "10.50");
}

TEST_F(TallyFieldTest, EditingShowsThePlainExactNumber) {
    box().setValue(dec("1234.5678"));
    EXPECT_EQ(box().text(), "1,234.57");
    focusIn();
    EXPECT_EQ(box().text(), "1234.5678");
    // Leaving without typing keeps every place of the value.
    focusOut();
    EXPECT_EQ(box().Value(), dec("1234.5678"));
    EXPECT_EQ(box().text(), "1,234.57");
    EXPECT_EQ(changes.size(), 1);

    box().setValue(Decimal(2));
    focusIn();
    // The plain form still pads to the decimal places, while 1234.5678 above kept its digits
    // beyond them.
    EXPECT_EQ(box().text(), "2.00");
    box().setDecimalPlaces(0);
    focusOut();
    EXPECT_EQ(box().text(), "2");
    EXPECT_TRUE(box().alignment() & Qt::AlignRight);
}

}  // namespace
