#pragma once
// The calendar pop-up beside every date box: uf_f_ShowCalendar_Err shows frmCalendar
// modally on a start date and returns the chosen day as "dd/mm/yyyy" text.
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>

class CSCalendar;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

// The date exchanged between uf_f_ShowCalendar_Err and the window: the start date,
// overwritten with the chosen day by the window's OK.
extern QDate gd_calendar_date;
// The month (1..12) of the start date; the window selects it when it loads.
extern qint16 gi_calendar_month;

class frmCalendar;
// Runs the loaded window instead of its own modal loop: it may click, type and close it;
// the result is read afterwards.
using CalendarRun = std::function<void(frmCalendar&)>;

// Shows the calendar on the start date (its time of day dropped) and returns the chosen
// day, or the start date when the window is closed without a choice, as "dd/mm/yyyy"
// with 543 added to the year when the settings' YearLang is 84. A failure (a start
// date outside the years 1900 to 5000 among them) is reported under the name
// "uf_f_ShowCalendar_Err" and the result is empty text. The window runs modally unless
// `run` is given.
QString uf_f_ShowCalendar_Err(const QDate& startDate, const CalendarRun& run = {});
QString uf_f_ShowCalendar_Err(const QDateTime& startDate, const CalendarRun& run = {});

class frmCalendar : public QDialog {
    Q_OBJECT
public:
    // Loads the window: fills the month list and selects the month of gi_calendar_month.
    explicit frmCalendar(QWidget* parent = nullptr);

    // Year range of the year buttons.
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastButtonYear = 3000;

    QPushButton* cmdDec;        // previous year
    QLineEdit* txtDateNo;       // day of month
    QComboBox* cboMonth;        // the twelve months
    QPushButton* cmdInc;        // next year
    CSCalendar* CSCalendar1;    // the day grid
    QLineEdit* txtYear;         // Christian year (not shown)
    QScrollBar* HScroll1;       // year 1900..5000 (not shown)
    QPushButton* cmdAction[2];  // 0 OK, 1 Cancel (not shown)

    // True once OK or Cancel has unloaded the window.
    bool IsUnloaded() const { return m_unloaded; }

public slots:
    void cmdAction_Click(int Index);
    void cmdInc_Click();
    void cmdDec_Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void cboMonth_Change();
    void txtDateNo_Change();
    void txtYear_Change();
    void HScroll1_Change();
    void CSCalendar1_DayChanged();
    void unload(int result);

    bool m_unloaded = false;
};
