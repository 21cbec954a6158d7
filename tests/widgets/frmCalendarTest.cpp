/*
 * Tests the date picker at two levels: uf_f_ShowCalendar_Err, given a callback that plays the user
 * on the open frmCalendar, and the CSCalendar control alone. The callback works the window's
 * controls, and the function then returns the date as dd/MM/yyyy text. The controls hold Gregorian
 * dates throughout; the year language changes the year only in what is displayed and returned,
 * Thai adding 543. Settings and the gi_calendar_month global are shared by the whole program, so
 * tests that depend on them set them before a window is built.
 */
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "widgets/CSCalendar.h"
#include "widgets/frmCalendar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// What one error window would have shown, kept so that tests can count the reports and see which
// procedure made them.
struct Reported {
    QString procedure;
    QString description;
};

class CalendarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        m_yearLang = gobjKeelwork().YearLang();
        m_language = gobjKeelwork().Language();
        // Records the error and dismisses its window at once, so a reported error becomes an entry
        // to check and does not wait for a user.
        m_answers.errorWindow([this](frmErrDes& w) {
            reported.push_back({w.errModule(), w.errDescription()});
            return ErrWindowDismiss;
        });
    }
    void TearDown() override {
        gobjKeelwork().setYearLang(m_yearLang);
        gobjKeelwork().setLanguage(m_language);
    }

    // Goes to the target itself, whatever has the focus. Qt offers a key that a widget ignores to
    // its parent, so Esc sent to a button can still reach the window.
    static void pressKey(QObject* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }

    // Declared before m_answers and so destroyed after it: the handler, which writes here through
    // this, never outlives the vector.
    std::vector<Reported> reported;

private:
    int m_yearLang = 0;
    int m_language = 0;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

TEST_F(CalendarTest, OpensOnTheStartDateAndOkReturnsItInTheEraOfTheSettings) {
    struct Case {
        int yearLang;
        const char* captionYear;
        const char* result;
    };
    const Case cases[] = {{kLangThai, "2567", "05/03/2567"}, {kLangEnglish, "2024", "05/03/2024"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        gobjKeelwork().setYearLang(c.yearLang);
        // Proves that the callback ran; otherwise the expectations inside it would be skipped
        // without a failure.
        bool shown = false;
        const CalendarRun run = [&](frmCalendar& w) {
            shown = true;
            // The list counts from 0, so March is 2 here but 3 in gi_calendar_month below.
            EXPECT_EQ(w.cboMonth->currentIndex(), 2);
            EXPECT_EQ(w.cboMonth->count(), 12);
            EXPECT_EQ(w.txtDateNo->text(), QStringLiteral("5"));
            // The box and the scroll bar stay Gregorian under both settings; for Thai only the
            // caption and the result read 2567.
            EXPECT_EQ(w.txtYear->text(), QStringLiteral("2024"));
            EXPECT_EQ(w.HScroll1->value(), 2024);
            EXPECT_EQ(w.CSCalendar1->Date(), QDate(2024, 3, 5));
            EXPECT_EQ(w.windowTitle(), QStringLiteral("   ปี (Year) : ") + QString::fromLatin1(c.captionYear));
            w.cmdAction[0]->click();
            EXPECT_TRUE(w.IsUnloaded());
        };
        EXPECT_EQ(uf_f_ShowCalendar_Err(QDate(2024, 3, 5), run), QString::fromLatin1(c.result));
        EXPECT_TRUE(shown);
        EXPECT_EQ(gd_calendar_date, QDate(2024, 3, 5));
        EXPECT_EQ(gi_calendar_month, 3);
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(CalendarTest, EveryStartDayComesBackUnchangedOnOk) {
    // Whatever today is, the month, day and year written in turn land on the start day.
    gobjKeelwork().setYearLang(kLangThai);
    // Month ends are the risky starts: a 31 written while a shorter month is current, or 29
    // February while the year is not a leap year, could be cut to an earlier day. The first day of
    // 1900 and the last of 5000 are the ends of the accepted range.
    const QDate starts[] = {QDate(2024, 2, 29), QDate(2024, 1, 31), QDate(2023, 2, 28), QDate(2024, 12, 31),
                            QDate(1900, 1, 1),  QDate(2025, 4, 30), QDate(3000, 6, 15), QDate(5000, 12, 31)};
    for (const QDate& start : starts) {
        SCOPED_TRACE(start.toString(Qt::ISODate).toStdString());
        const CalendarRun run = [&](frmCalendar& w) {
            EXPECT_EQ(w.CSCalendar1->Date(), start);
            w.cmdAction[0]->click();
        };
        // The year is added as a number because the shifted date may not exist: 29/02/2567 is the
        // right text for 29 February 2024, yet 2567 is no leap year, so no QDate can hold it.
        const QString expected = start.toString(QStringLiteral("dd/MM/")) + QString::number(start.year() + 543);
        EXPECT_EQ(uf_f_ShowCalendar_Err(start, run), expected);
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(CalendarTest, PickedDayOnOkAndStartDateOnCancelEscOrNoChoice) {
    gobjKeelwork().setYearLang(kLangThai);
    enum class Close { Ok, CancelButton, EscOnWindow, EscOnCalendar, EscOnOkButton, NotClosed, Activated };
    struct Case {
        Close close;
        const char* result;
    };
    // Only the OK button and Return in the grid give the picked 29 February; every other ending, a
    // callback that leaves the window open included, gives back the start date.
    const Case cases[] = {
        {Close::Ok, "29/02/2567"},          {Close::Activated, "29/02/2567"},     {Close::CancelButton, "05/03/2567"},
        {Close::EscOnWindow, "05/03/2567"}, {Close::EscOnCalendar, "05/03/2567"}, {Close::EscOnOkButton, "05/03/2567"},
        {Close::NotClosed, "05/03/2567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.close));
        const CalendarRun run = [&](frmCalendar& w) {
            // The user picks February in the month list, then the 29th in the grid.
            w.cboMonth->setCurrentIndex(1);
            // Stands for a click in the grid, which must also write the day into its box.
            w.CSCalendar1->setSelectedDate(QDate(2024, 2, 29));
            EXPECT_EQ(w.txtDateNo->text(), QStringLiteral("29"));
            switch (c.close) {
                case Close::Ok:
                    w.cmdAction[0]->click();
                    break;
                case Close::Activated:
                    // The key goes to the table view inside the calendar, where the days are.
                    pressKey(w.CSCalendar1->findChild<QTableView*>(), Qt::Key_Return);
                    break;
                case Close::CancelButton:
                    w.cmdAction[1]->click();
                    break;
                case Close::EscOnWindow:
                    pressKey(&w, Qt::Key_Escape);
                    break;
                case Close::EscOnCalendar:
                    pressKey(w.CSCalendar1, Qt::Key_Escape);
                    break;
                case Close::EscOnOkButton:
                    pressKey(w.cmdAction[0], Qt::Key_Escape);
                    break;
                case Close::NotClosed:
                    break;
            }
            if (c.close != Close::NotClosed) {
                EXPECT_TRUE(w.IsUnloaded());
            }
        };
        EXPECT_EQ(uf_f_ShowCalendar_Err(QDate(2024, 3, 5), run), QString::fromLatin1(c.result));
    }
}

TEST_F(CalendarTest, YearButtonsStopAtTheirLimits) {
    gobjKeelwork().setYearLang(kLangEnglish);
    struct Case {
        QDate start;
        bool next;
        int times;
        int year;
    };
    // The buttons stop at 1900 and 3000, though the calendar itself accepts years up to 5000. From
    // 2999 three steps forward end at 3000, and from 1902 five steps back end at 1900, the extra
    // clicks changing nothing.
    const Case cases[] = {
        {QDate(2024, 3, 5), true, 1, 2025},  {QDate(2024, 3, 5), false, 2, 2022}, {QDate(2999, 3, 5), true, 3, 3000},
        {QDate(3000, 3, 5), true, 1, 3000},  {QDate(3500, 3, 5), true, 1, 3000},  // above the stop: dropped to it
        {QDate(1901, 3, 5), false, 1, 1900}, {QDate(1900, 3, 5), false, 1, 1900}, {QDate(1902, 3, 5), false, 5, 1900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + (c.next ? " next" : " previous"));
        const CalendarRun run = [&](frmCalendar& w) {
            for (int i = 0; i < c.times; ++i) (c.next ? w.cmdInc : w.cmdDec)->click();
            EXPECT_EQ(w.HScroll1->value(), c.year);
            EXPECT_EQ(w.txtYear->text(), QString::number(c.year));
            EXPECT_EQ(w.CSCalendar1->Year(), c.year);
            EXPECT_TRUE(w.windowTitle().endsWith(QString::number(c.year)));
            w.cmdAction[0]->click();
        };
        const QString result = uf_f_ShowCalendar_Err(c.start, run);
        // With the English year language the last four characters are the Gregorian year; the
        // first six, such as 05/03/, show that stepping the year left the day and month alone.
        EXPECT_EQ(result.right(4), QString::number(c.year));
        EXPECT_EQ(result.left(6), c.start.toString(QStringLiteral("dd/MM/")));
    }
}

TEST_F(CalendarTest, StartYearOutsideTheScrollRangeIsReportedAndGivesEmptyText) {
    // One day before the range and one day after it. The error is reported before the callback is
    // reached, so no window is worked on and the result is empty.
    for (const QDate& start : {QDate(1899, 12, 31), QDate(5001, 1, 1)}) {
        SCOPED_TRACE(start.year());
        reported.clear();
        bool shown = false;
        const CalendarRun run = [&](frmCalendar&) { shown = true; };
        EXPECT_EQ(uf_f_ShowCalendar_Err(start, run), QString());
        EXPECT_FALSE(shown);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].procedure, QStringLiteral("uf_f_ShowCalendar_Err"));
    }
    reported.clear();
    // A null date takes the same path: one report and an empty text.
    EXPECT_EQ(uf_f_ShowCalendar_Err(QDate(), [](frmCalendar&) {}), QString());
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(CalendarTest, TimeOfDayIsDropped) {
    gobjKeelwork().setYearLang(kLangEnglish);
    const CalendarRun run = [](frmCalendar& w) { w.cmdAction[0]->click(); };
    // Half a minute before midnight, so rounding to the nearest day instead of dropping the time
    // would give the 6th.
    EXPECT_EQ(uf_f_ShowCalendar_Err(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 30)), run),
              QStringLiteral("05/03/2024"));
    EXPECT_EQ(gd_calendar_date, QDate(2024, 3, 5));
}

TEST_F(CalendarTest, WindowLoadsTheMonthListInTheProgramLanguage) {
    gobjKeelwork().setLanguage(kLangEnglish);
    // Set before the window is built, since its constructor takes the month from here: 12 selects
    // index 11.
    gi_calendar_month = 12;
    {
        frmCalendar w;
        EXPECT_EQ(w.cboMonth->itemText(0), QStringLiteral("January"));
        EXPECT_EQ(w.cboMonth->currentIndex(), 11);
        EXPECT_EQ(w.CSCalendar1->Month(), 12);
    }
    gobjKeelwork().setLanguage(kLangThai);
    gi_calendar_month = 0;  // none: the current month
    {
        frmCalendar w;
        EXPECT_EQ(w.cboMonth->itemText(0), QStringLiteral("มกราคม"));
        EXPECT_EQ(w.cboMonth->itemText(11), QStringLiteral("ธันวาคม"));
        EXPECT_EQ(w.cboMonth->currentIndex(), QDate::currentDate().month() - 1);
    }
}

TEST_F(CalendarTest, DayAndYearBoxesIgnoreValuesTheCalendarRefuses) {
    gi_calendar_month = 3;
    gobjKeelwork().setYearLang(kLangThai);
    frmCalendar w;
    // The month comes from the global, so writing the year and the day completes a known date that
    // the refused values below must leave in place.
    w.txtYear->setText(QStringLiteral("2024"));
    w.txtDateNo->setText(QStringLiteral("5"));
    ASSERT_EQ(w.CSCalendar1->Date(), QDate(2024, 3, 5));
    // Two numbers just outside 1 to 31, a text with no leading number and an empty one: each keeps
    // the 5th.
    for (const char* day : {"0", "32", "abc", ""}) {
        w.txtDateNo->setText(QString::fromLatin1(day));
        EXPECT_EQ(w.CSCalendar1->Date(), QDate(2024, 3, 5)) << day;
    }
    w.txtDateNo->setText(QStringLiteral("17th"));  // the leading number counts
    EXPECT_EQ(w.CSCalendar1->Day(), 17);
    w.txtYear->setText(QStringLiteral("1800"));
    EXPECT_EQ(w.CSCalendar1->Year(), 2024);
    // The caption follows the typed year even when the calendar refuses it: 1800 + 543 = 2343,
    // while the control stays at 2024.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("   ปี (Year) : 2343"));
    EXPECT_TRUE(reported.empty());
}

// ---- the calendar control --------------------------------------------------------

TEST_F(CalendarTest, ControlKeepsTheWrittenDayAcrossShorterMonths) {
    CSCalendar cal;
    // The control remembers the day written, 31, apart from the day it can show: February 2023
    // shows 28, February 2024 shows 29, April 30, and May has the 31 back.
    cal.setDate(QDate(2023, 1, 31));
    int dayChanges = 0;
    QObject::connect(&cal, &CSCalendar::DayChanged, [&] { ++dayChanges; });

    cal.setMonth(2);
    EXPECT_EQ(cal.Date(), QDate(2023, 2, 28));
    cal.setYear(2024);
    EXPECT_EQ(cal.Date(), QDate(2024, 2, 29));
    cal.setMonth(4);
    EXPECT_EQ(cal.Date(), QDate(2024, 4, 30));
    cal.setMonth(5);
    EXPECT_EQ(cal.Date(), QDate(2024, 5, 31));
    // Writing a day replaces the remembered 31, so February 2024 shows 29 and February 2023 is cut
    // to 28.
    cal.setDay(29);
    cal.setMonth(2);
    cal.setYear(2023);
    EXPECT_EQ(cal.Date(), QDate(2023, 2, 28));
    EXPECT_EQ(dayChanges, 0);  // writes raise no day change

    cal.setSelectedDate(QDate(2023, 2, 10));  // as a click on the 10th does
    EXPECT_EQ(dayChanges, 1);
    // A selection replaces the remembered day too: March shows the 10th, not the 29th written
    // earlier.
    cal.setMonth(3);
    EXPECT_EQ(cal.Date(), QDate(2023, 3, 10));
}

TEST_F(CalendarTest, ControlRefusesValuesOutOfRange) {
    CSCalendar cal;
    cal.setDate(QDate(2024, 3, 5));
    // Day, month and year are each tried one step past both ends of their range; the dates are a
    // null one and a real one whose year lies before 1900.
    const std::function<void()> writes[] = {
        [&] { cal.setDay(0); },        [&] { cal.setDay(32); },
        [&] { cal.setMonth(0); },      [&] { cal.setMonth(13); },
        [&] { cal.setYear(1899); },    [&] { cal.setYear(5001); },
        [&] { cal.setDate(QDate()); }, [&] { cal.setDate(QDate(1752, 9, 14)); },
    };
    for (const auto& write : writes) {
        try {
            write();
            // Reached only when the write did not throw; the loop still goes on to the remaining
            // writes.
            ADD_FAILURE() << "accepted";
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), 380);
        }
        // A refused write must leave the date whole, which also gives the next write the same
        // start.
        EXPECT_EQ(cal.Date(), QDate(2024, 3, 5));
    }
}

TEST_F(CalendarTest, ControlShowsTheYearInTheEraOfTheSettings) {
    gobjKeelwork().setYearLang(kLangThai);
    CSCalendar cal;
    cal.setDate(QDate(2024, 3, 5));
    // Only the year follows the year language; the month name is expected in Thai under both
    // settings.
    EXPECT_EQ(cal.NavigationText(), QStringLiteral("มีนาคม 2567"));
    EXPECT_EQ(CSCalendar::DisplayYear(2024), 2567);
    gobjKeelwork().setYearLang(kLangEnglish);
    cal.setDate(QDate(2024, 12, 1));
    EXPECT_EQ(cal.NavigationText(), QStringLiteral("ธันวาคม 2024"));
    EXPECT_EQ(CSCalendar::DisplayYear(2024), 2024);

    const char* headings[] = {"อา", "จ", "อ", "พ", "พฤ", "ศ", "ส"};
    // Index 0 is Sunday, in line with the first day of the week checked below. The Thai literals
    // are UTF-8 bytes, which fromLatin1 would garble.
    for (int d = 0; d < 7; ++d) EXPECT_EQ(CSCalendar::DayHeading(d), QString::fromUtf8(headings[d]));
    EXPECT_EQ(cal.firstDayOfWeek(), Qt::Sunday);
}

}  // namespace
