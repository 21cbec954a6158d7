/*
 * Exercises a masked date box through its text, its date value, its signals and its calendar
 * window. Keys or whole texts go in, and the tests read back both the text shown and the Christian
 * date worked out from it. The year language kept in the shared gobjKeelwork() object decides the
 * era in which a date is written, so the fixture saves it before a test and puts it back
 * afterwards. The calendar tests set the box's runCalendar callback, which receives the window
 * ready filled and plays the user's part.
 */
#include "core/cKeelwork.h"
#include "support/TestDb.h"
#include "widgets/CSCalendar.h"
#include "widgets/DateBox.h"
#include "widgets/frmCalendar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DateBoxTest : public ::testing::Test {
protected:
    // Qt needs the application object before the first widget is made, so this runs ahead of all
    // tests of the suite.
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override { m_yearLang = gobjKeelwork().YearLang(); }
    void TearDown() override { gobjKeelwork().setYearLang(m_yearLang); }

    // Types the text from the start of the box, key by key.
    static void typeInto(QLineEdit& box, const QString& text) {
        // The mask is real text even in an empty box, so the cursor has to stand at its start for
        // the first digit to land in the day.
        box.setCursorPosition(0);
        for (QChar c : text) {
            // The key code is 0 because a line edit takes the character from the event's text.
            // sendEvent delivers at once, so the event may live on the stack and the box needs no
            // focus.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(&box, &press);
        }
    }
    static void pressEnter(QLineEdit& box) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &press);
    }

private:
    int m_yearLang = 0;
};

TEST_F(DateBoxTest, EmptyBoxReadsAsTheMaskAndTheEmptyDate) {
    DateBox box;
    EXPECT_EQ(box.Text(), QStringLiteral("__/__/____"));
    EXPECT_EQ(box.Text(), DateBox::EmptyText());
    EXPECT_TRUE(box.IsEmpty());
    // Empty counts as valid, although there is no real date: Date() answers with EmptyDate() here,
    // not with an error.
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box.Date(), cKeelwork::EmptyDate());

    box.setText(QStringLiteral("05/03/2567"));
    ASSERT_FALSE(box.IsEmpty());
    for (const QString& empty : {QString(), QStringLiteral("__/__/____")}) {
        // Filled again on each pass, so that the mask seen afterwards comes from writing the empty
        // text and not from the pass before.
        box.setText(QStringLiteral("05/03/2567"));
        box.setText(empty);
        EXPECT_EQ(box.Text(), QStringLiteral("__/__/____")) << empty.toStdString();
        EXPECT_TRUE(box.IsEmpty());
    }
}

// Buddhist years run 543 ahead of Christian ones: 05032567 typed is 5 March 2567, and 2567 - 543 =
// 2024. The text stays as typed even when it names no date; only Date() and IsValid() tell the
// difference.
TEST_F(DateBoxTest, TypedTextGivesTheChristianDateOrAnInvalidOne) {
    struct Case {
        int yearLang;
        const char* typed;
        const char* shown;
        QDate date;  // invalid: no real date
    };
    const Case cases[] = {
        {kLangThai, "05032567", "05/03/2567", QDate(2024, 3, 5)},
        {kLangThai, "29022567", "29/02/2567", QDate(2024, 2, 29)},
        {kLangEnglish, "05032024", "05/03/2024", QDate(2024, 3, 5)},
        {kLangEnglish, "31122024", "31/12/2024", QDate(2024, 12, 31)},
        // a Buddhist year typed while the settings show Christian years still reads right
        {kLangEnglish, "05032567", "05/03/2567", QDate(2024, 3, 5)},
        {kLangThai, "29022566", "29/02/2566", QDate()},  // 2023 is no leap year
        {kLangThai, "31022567", "31/02/2567", QDate()},  // never rolled into March
        {kLangThai, "31042567", "31/04/2567", QDate()},
        {kLangThai, "00012567", "00/01/2567", QDate()},
        {kLangThai, "01132567", "01/13/2567", QDate()},
        {kLangThai, "120525", "12/05/25__", QDate()},  // half typed
        {kLangThai, "1205", "12/05/____", QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set before the box is made, so that the box knows no other language during the case.
        gobjKeelwork().setYearLang(c.yearLang);
        DateBox box;
        typeInto(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box.Text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(box.Date(), c.date);
        EXPECT_EQ(box.Date().isValid(), c.date.isValid());
        // A half typed text is invalid, unlike the untouched mask, which the test above finds
        // valid.
        EXPECT_EQ(box.IsValid(), c.date.isValid());
    }
}

TEST_F(DateBoxTest, SetDateShowsTheYearInTheEraOfTheSettings) {
    struct Case {
        int yearLang;
        QDate date;
        const char* shown;
    };
    const Case cases[] = {
        {kLangThai, QDate(2024, 3, 5), "05/03/2567"},      {kLangEnglish, QDate(2024, 3, 5), "05/03/2024"},
        {kLangThai, QDate(2024, 2, 29), "29/02/2567"},     {kLangThai, QDate(), "__/__/____"},
        {kLangThai, cKeelwork::EmptyDate(), "__/__/____"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        gobjKeelwork().setYearLang(c.yearLang);
        DateBox box;
        // A date is put in first, so that the cases expecting the bare mask prove that setDate
        // wipes an older text.
        box.setText(QStringLiteral("01/01/2560"));
        box.setDate(c.date);
        EXPECT_EQ(box.Text(), QString::fromLatin1(c.shown));
        // Only real dates are read back: a box showing the mask gives EmptyDate(), whichever empty
        // value was written.
        if (c.date.isValid() && c.date != cKeelwork::EmptyDate()) {
            EXPECT_EQ(box.Date(), c.date);
        }
    }
}

TEST_F(DateBoxTest, ShortDayAndMonthArePaddedWhenWritten) {
    DateBox box;
    // The language is not set here because a year such as 2567 reads as 2024 under either setting,
    // as the typed cases show.
    box.setText(QStringLiteral("5/3/2567"));
    EXPECT_EQ(box.Text(), QStringLiteral("05/03/2567"));
    EXPECT_EQ(box.Date(), QDate(2024, 3, 5));
}

TEST_F(DateBoxTest, ChangeOnEveryTextChangeAndValidationErrorOnlyForNoDate) {
    gobjKeelwork().setYearLang(kLangThai);
    DateBox box;
    int changes = 0;
    QStringList errors;
    QObject::connect(&box, &DateBox::Change, [&] { ++changes; });
    QObject::connect(&box, &DateBox::ValidationError, [&](const QString& t) { errors << t; });

    box.setText(QStringLiteral("05/03/2567"));
    box.setDate(QDate(2024, 3, 6));
    // One Change for each write, whether it came as a text or as a date.
    EXPECT_EQ(changes, 2);

    struct Case {
        const char* text;
        bool refused;
    };
    const Case cases[] = {{"05/03/2567", false}, {"__/__/____", false}, {"31/02/2567", true}, {"12/05/25__", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared before the write, so the count below covers the write and Enter together: a
        // refused text is reported once, not once for each.
        errors.clear();
        box.setText(QString::fromLatin1(c.text));
        pressEnter(box);
        // An ASSERT, since errors.at(0) below must not be reached with an empty list.
        ASSERT_EQ(errors.size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(errors.at(0), QString::fromLatin1(c.text));
        }
    }
}

TEST_F(DateBoxTest, CalendarButtonOpensOnTheBoxDateAndTakesTheChoice) {
    gobjKeelwork().setYearLang(kLangThai);
    DateBox box;
    box.setText(QStringLiteral("05/03/2567"));

    int shown = 0;
    box.runCalendar = [&](frmCalendar& w) {
        ++shown;
        EXPECT_EQ(w.txtDateNo->text(), QStringLiteral("5"));
        // Months count from 0 in the combo box, so index 2 is March. The year beside it is the
        // Christian 2024, though the box itself shows 2567.
        EXPECT_EQ(w.cboMonth->currentIndex(), 2);
        EXPECT_EQ(w.txtYear->text(), QStringLiteral("2024"));
        w.CSCalendar1->setSelectedDate(QDate(2024, 3, 20));  // the user picks the 20th
        w.cmdAction[0]->click();
    };
    // The callback has run by the time trigger() returns, so the count and the new text can be
    // checked straight away.
    box.CalendarButton()->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(box.Text(), QStringLiteral("20/03/2567"));

    // Cancel leaves the box as it was.
    box.runCalendar = [&](frmCalendar& w) {
        ++shown;
        // Another day is picked before cancelling; otherwise an unchanged box would not show that
        // the choice was dropped.
        w.CSCalendar1->setSelectedDate(QDate(2024, 3, 1));
        w.cmdAction[1]->click();
    };
    box.CalendarButton()->trigger();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(box.Text(), QStringLiteral("20/03/2567"));
}

TEST_F(DateBoxTest, F7OpensTheCalendarAndEnteringSelectsTheText) {
    gobjKeelwork().setYearLang(kLangThai);
    QWidget window;
    // Made before the box, which puts it first in the tab order: Tab from here reaches the box.
    // The window owns both and deletes them.
    auto* other = new QLineEdit(&window);
    auto* box = new DateBox(&window);
    box->move(0, 40);
    box->setText(QStringLiteral("05/03/2567"));
    window.show();
    // A widget has the keyboard focus only within the active window, and hasFocus() is asserted
    // below.
    QApplication::setActiveWindow(&window);

    // Entered by Tab or by a click into the middle of the text: all of it is selected.
    for (const bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "mouse" : "tab");
        other->setFocus();
        if (byMouse)
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() / 3, box->height() / 2));
        else
            QTest::keyClick(other, Qt::Key_Tab);
        ASSERT_TRUE(box->hasFocus());
        // A mouse press sets the cursor and drops any selection made before it, so pending events
        // are let through before the selection is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(box->selectedText(), box->text());
    }

    int shown = 0;
    box->runCalendar = [&](frmCalendar& w) {
        ++shown;
        w.CSCalendar1->setSelectedDate(QDate(2024, 3, 20));
        w.cmdAction[0]->click();
    };
    QTest::keyClick(box, Qt::Key_F7);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(box->Text(), QStringLiteral("20/03/2567"));
}

TEST_F(DateBoxTest, CalendarStartsOnTodayWithoutARealDateAndNotAtAllWhenReadOnly) {
    gobjKeelwork().setYearLang(kLangEnglish);
    const QDate today = QDate::currentDate();
    for (const char* text : {"__/__/____", "31/02/2024"}) {
        SCOPED_TRACE(text);
        DateBox box;
        box.setText(QString::fromLatin1(text));
        QDate seen;
        box.runCalendar = [&](frmCalendar& w) {
            seen = w.CSCalendar1->Date();
            // Confirmed without picking a day: the box takes the date the calendar opened on,
            // which replaces the blank mask and the impossible 31 February alike.
            w.cmdAction[0]->click();
        };
        box.ShowCalendar();
        EXPECT_EQ(seen, today);
        EXPECT_EQ(box.Date(), today);
    }

    DateBox locked;
    locked.setReadOnly(true);
    bool called = false;
    // Must stay uncalled: a read-only box does not get as far as building a choice, and its text
    // remains empty.
    locked.runCalendar = [&](frmCalendar&) { called = true; };
    locked.ShowCalendar();
    EXPECT_FALSE(called);
    EXPECT_TRUE(locked.IsEmpty());
}

}  // namespace
