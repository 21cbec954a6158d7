#pragma once
// The date box of the forms: a masked box "__/__/____" (day/month/year, '_' for a place
// not yet typed) with a calendar button. The box holds the display text; the year is
// typed and shown in the era of the settings (a year above 2400 reads as Buddhist).
//
// Text() is the text as shown, prompt characters included ("__/__/____" when empty);
// QLineEdit::text() of the same box drops them and is not what forms should read.
// Change is raised on every change of the text, by the user or the program.
// ValidationError is raised when the user leaves the box (or presses Enter) holding a
// text that is neither empty nor a real date, such as "31/02/2567" or "12/05/25__";
// the form decides what to do with it (the box keeps the text).
// F7 opens the calendar as the button does; entering the box, by Tab or by a click,
// selects its whole text.
#include <QDate>
#include <QLineEdit>

#include <functional>

class frmCalendar;

class QAction;

class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // The empty box as Text() reads it.
    static QString EmptyText() { return QStringLiteral("__/__/____"); }

    // The display text, "__/__/____" when nothing is typed.
    QString Text() const;
    // Puts a text into the box: "dd/mm/yyyy", "d/m/yyyy" (padded to two digits), "",
    // or "__/__/____" (both empty the box).
    void setText(const QString& text);
    // The mask in the classic notation: '#' a digit.
    QString Mask() const { return QStringLiteral("##/##/####"); }

    // True when nothing is typed.
    bool IsEmpty() const;
    // The date of the text through the settings' Str2Date: cKeelwork::EmptyDate() for
    // an empty box, an invalid date for an incomplete or impossible one (31/02).
    QDate Date() const;
    // True when the box is empty or holds a real date.
    bool IsValid() const;
    // Shows the date in the era of the settings; an invalid or empty date empties the box.
    void setDate(const QDate& date);
    // Whether the box shows the text setDate(date) would show.
    bool Shows(const QDate& date) const;

    // The calendar button inside the box.
    QAction* CalendarButton() const { return m_calendar; }
    // Runs the calendar window in place of its modal loop when set (CalendarRun).
    std::function<void(frmCalendar&)> runCalendar;

public slots:
    // The calendar button: opens the calendar pop-up on the box's date (today when the
    // box holds no real date) and puts the chosen day into the box. Does nothing while
    // the box is read-only or disabled.
    void ShowCalendar();

signals:
    void Change();
    void ValidationError(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void checkOnLeave();
    QAction* m_calendar = nullptr;
};
