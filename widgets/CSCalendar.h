#pragma once
// The month calendar of the kit: a day grid with Thai day headings (Sunday first), its
// own navigation bar that shows the year in the era of the settings (Buddhist when
// YearLang is 84), and the four properties the forms use: Date, Day, Month, Year.
// The day written through Day is kept while Month or Year change, so writing day 29,
// then February, then 2024 lands on 29 February 2024 whatever the order.
#include <QCalendarWidget>
#include <QDate>

class QLabel;
class QToolButton;
class CSCalendarHeading;

class CSCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit CSCalendar(QWidget* parent = nullptr);

    // Years the control accepts.
    static constexpr int kMinYear = 1900;
    static constexpr int kMaxYear = 5000;

    // The day shown as chosen. Writing a date outside the accepted years throws SvError 380.
    QDate Date() const;
    void setDate(const QDate& date);

    // Parts of the chosen day. Day takes 1..31 (kept, shown as the month's last day when
    // the month is shorter), Month 1..12, Year kMinYear..kMaxYear; other values throw
    // SvError 380 and leave the calendar unchanged.
    int Day() const;
    void setDay(int day);
    int Month() const;
    void setMonth(int month);
    int Year() const;
    void setYear(int year);

    // The year as the navigation bar shows it: +543 when the settings' YearLang is 84.
    static int DisplayYear(int year);
    // "มกราคม" ... "ธันวาคม" for 1..12; "" otherwise.
    static QString MonthName(int month);
    // "อา" ... "ส" for Sunday (0) to Saturday (6).
    static QString DayHeading(int dayFromSunday);

    // The calendar's own navigation bar (previous month, month and year, next month).
    bool NavigationVisible() const;
    void setNavigationVisible(bool visible);
    // Caption of the navigation bar, e.g. "มีนาคม 2567".
    QString NavigationText() const;

    // Room for our navigation bar and day headings as well as the grid.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user picked another day (mouse or keys); not raised by the property writes.
    void DayChanged();
    // The user confirmed a day (double-click or Enter).
    void Activated();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int extraHeight() const;
    void applyDate(int year, int month, int wantedDay);
    void updateNavigation();

    int m_wantedDay = 1;
    bool m_writing = false;
    QWidget* m_navBar = nullptr;
    QToolButton* m_prev = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_title = nullptr;
    CSCalendarHeading* m_heading = nullptr;
};
