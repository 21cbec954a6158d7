/*
 * Puts a navigation bar and a row of day headings above the grid of QCalendarWidget and keeps both
 * in step with the page shown. Property writes are range-checked first, then go through applyDate,
 * which fits the day to the month while m_wantedDay remembers the day asked for. A user's pick
 * replaces that remembered day and is announced, whereas m_writing keeps the calendar's own writes
 * silent. Page changes, writes and showing the widget all lead to updateNavigation, which redoes
 * the caption, the arrows and the headings.
 */
#include "widgets/CSCalendar.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Buddhist year less Christian year: 2024 shows as 2567. Used for display only; the dates and the
// year limits stay Christian.
constexpr int kEraOffset = 543;

[[noreturn]] void throwInvalidValue(const QString& what) {
    throw SvError(380, QStringLiteral("Invalid property value: %1").arg(what), QStringLiteral("CSCalendar"));
}

}  // namespace

// The row of day headings above the grid, painted over the grid's own columns.
class CSCalendarHeading : public QWidget {
public:
    CSCalendarHeading(CSCalendar* calendar, QTableView* view) : QWidget(calendar), m_calendar(calendar), m_view(view) {
        setObjectName(QStringLiteral("DayHeading"));
        setFixedHeight(fontMetrics().height() + 6);
        if (m_view) m_view->viewport()->installEventFilter(this);
    }

protected:
    // The column positions follow the size of the grid's viewport, so the headings must be
    // repainted when it changes. The event is only watched and still reaches the grid.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) update();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const int first = int(m_calendar->firstDayOfWeek()) % 7;  // Sunday is 0
        for (int c = 0; c < 7; ++c) {
            QRect cell;
            if (m_view && m_view->model() && m_view->model()->columnCount() >= 7) {
                // The days are the last seven columns: should the model have a leading week-number
                // column, 8 - 7 + 0 starts at column 1 and skips it.
                const int column = m_view->model()->columnCount() - 7 + c;
                // The viewport and this heading are not parent and child, so the position is
                // mapped up to the calendar they share and down again.
                const QPoint left =
                    mapFrom(m_calendar,
                            m_view->viewport()->mapTo(m_calendar, QPoint(m_view->columnViewportPosition(column), 0)));
                cell = QRect(left.x(), 0, m_view->columnWidth(column), height());
            } else {
                // Without a usable grid the width is split evenly; the division drops the
                // remainder, so 200 pixels give cells of 28 and leave 4 at the right.
                const int w = width() / 7;
                cell = QRect(c * w, 0, w, height());
            }
            // Wraps past Saturday: with Monday first, first is 1 and the last cell gives (1 + 6) %
            // 7 = 0, Sunday.
            const int day = (first + c) % 7;
            p.setPen(day == 0 ? QColor(Qt::red) : palette().color(QPalette::WindowText));
            p.drawText(cell, Qt::AlignCenter, CSCalendar::DayHeading(day));
        }
    }

private:
    CSCalendar* m_calendar;
    QTableView* m_view;
};

CSCalendar::CSCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setObjectName(QStringLiteral("CSCalendar"));
    setMinimumDate(QDate(kMinYear, 1, 1));
    setMaximumDate(QDate(kMaxYear, 12, 31));
    setFirstDayOfWeek(Qt::Sunday);
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    setNavigationBarVisible(false);
    // Starts from the day already selected, so that a first write of Month or Year keeps that day
    // rather than falling to the 1st.
    m_wantedDay = selectedDate().day();

    // Our own navigation bar and day headings, above the grid.
    m_navBar = new QWidget(this);
    m_navBar->setObjectName(QStringLiteral("NavigationBar"));
    m_prev = new QToolButton(m_navBar);
    m_prev->setObjectName(QStringLiteral("cmdPrevMonth"));
    m_prev->setAutoRaise(true);
    m_prev->setArrowType(Qt::LeftArrow);
    m_prev->setToolTip(QStringLiteral("เดือนก่อนหน้า"));
    m_next = new QToolButton(m_navBar);
    m_next->setObjectName(QStringLiteral("cmdNextMonth"));
    m_next->setAutoRaise(true);
    m_next->setArrowType(Qt::RightArrow);
    m_next->setToolTip(QStringLiteral("เดือนถัดไป"));
    m_title = new QLabel(m_navBar);
    m_title->setObjectName(QStringLiteral("lblMonthYear"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    auto* navLayout = new QHBoxLayout(m_navBar);
    navLayout->setContentsMargins(2, 2, 2, 2);
    navLayout->addWidget(m_prev);
    navLayout->addWidget(m_title, 1);
    navLayout->addWidget(m_next);

    // Looks up the grid view that Qt created inside the calendar; the heading copes with a null
    // here by spacing its cells evenly.
    m_heading = new CSCalendarHeading(this, findChild<QTableView*>());
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) {
        box->insertWidget(0, m_navBar);
        box->insertWidget(1, m_heading);
    }

    QTextCharFormat sunday;
    sunday.setForeground(Qt::red);
    setWeekdayTextFormat(Qt::Sunday, sunday);
    // Qt paints both weekend days red by default; Saturday is put back to the normal text colour
    // so that only Sunday stands out, as in the headings.
    QTextCharFormat saturday;
    saturday.setForeground(palette().color(QPalette::Text));
    setWeekdayTextFormat(Qt::Saturday, saturday);

    // The arrows turn the page without changing the selected day, so they raise no DayChanged.
    connect(m_prev, &QToolButton::clicked, this, &QCalendarWidget::showPreviousMonth);
    connect(m_next, &QToolButton::clicked, this, &QCalendarWidget::showNextMonth);
    connect(this, &QCalendarWidget::currentPageChanged, this, [this] { updateNavigation(); });
    connect(this, &QCalendarWidget::selectionChanged, this, [this] {
        // setSelectedDate raises this signal too. Without the test a write of 31 shown as 28 would
        // overwrite the remembered 31, and DayChanged would fire for writes made in code.
        if (m_writing) return;
        m_wantedDay = selectedDate().day();
        emit DayChanged();
    });
    connect(this, &QCalendarWidget::activated, this, [this] { emit Activated(); });
    updateNavigation();
}

QDate CSCalendar::Date() const { return selectedDate(); }

void CSCalendar::setDate(const QDate& date) {
    if (!date.isValid() || date.year() < kMinYear || date.year() > kMaxYear) throwInvalidValue(QStringLiteral("date"));
    applyDate(date.year(), date.month(), date.day());
}

int CSCalendar::Day() const { return selectedDate().day(); }

void CSCalendar::setDay(int day) {
    if (day < 1 || day > 31) throwInvalidValue(QStringLiteral("day %1").arg(day));
    const QDate d = selectedDate();
    // Passes the day as asked, not as shown: 31 written in April shows the 30th but is remembered
    // as 31.
    applyDate(d.year(), d.month(), day);
}

int CSCalendar::Month() const { return selectedDate().month(); }

void CSCalendar::setMonth(int month) {
    if (month < 1 || month > 12) throwInvalidValue(QStringLiteral("month %1").arg(month));
    // Uses the remembered day rather than the selected one: from 31 January 2023, month 2 shows 28
    // February and month 3 then returns to 31 March.
    applyDate(selectedDate().year(), month, m_wantedDay);
}

int CSCalendar::Year() const { return selectedDate().year(); }

void CSCalendar::setYear(int year) {
    if (year < kMinYear || year > kMaxYear) throwInvalidValue(QStringLiteral("year %1").arg(year));
    applyDate(year, selectedDate().month(), m_wantedDay);
}

// Expects a year and month already checked by the caller; only the day is fitted here.
void CSCalendar::applyDate(int year, int month, int wantedDay) {
    const int last = QDate(year, month, 1).daysInMonth();
    // Day 29 in February 2023 becomes min(29, 28) = 28; setting the year to 2024 afterwards gives
    // min(29, 29) = 29.
    const QDate target(year, month, qMin(wantedDay, last));
    m_wantedDay = wantedDay;
    m_writing = true;
    setSelectedDate(target);
    // The user may have paged away from the selected month, and selecting the same date again
    // would not bring the page back.
    setCurrentPage(year, month);
    m_writing = false;
    // Needed besides the signal, since a page that stays the same raises no currentPageChanged.
    updateNavigation();
}

int CSCalendar::DisplayYear(int year) { return gobjKeelwork().YearLang() == kLangThai ? year + kEraOffset : year; }

QString CSCalendar::MonthName(int month) {
    static const char* const names[12] = {"มกราคม",  "กุมภาพันธ์", "มีนาคม",  "เมษายน", "พฤษภาคม",  "มิถุนายน",
                                          "กรกฎาคม", "สิงหาคม",  "กันยายน", "ตุลาคม",  "พฤศจิกายน", "ธันวาคม"};
    if (month < 1 || month > 12) return QString();
    return QString::fromUtf8(names[month - 1]);
}

QString CSCalendar::DayHeading(int dayFromSunday) {
    static const char* const names[7] = {"อา", "จ", "อ", "พ", "พฤ", "ศ", "ส"};
    if (dayFromSunday < 0 || dayFromSunday > 6) return QString();
    return QString::fromUtf8(names[dayFromSunday]);
}

// isHidden tells whether the bar itself was hidden; isVisible would also be false while the
// calendar is not yet on screen.
bool CSCalendar::NavigationVisible() const { return !m_navBar->isHidden(); }

void CSCalendar::setNavigationVisible(bool visible) { m_navBar->setVisible(visible); }

QString CSCalendar::NavigationText() const { return m_title->text(); }

// Height of the two rows inserted above the grid, with one layout gap for each. The heading's
// minimum is its fixed height, and a negative spacing counts as none.
int CSCalendar::extraHeight() const {
    int h = m_heading->minimumHeight();
    if (!m_navBar->isHidden()) h += m_navBar->sizeHint().height();
    if (layout()) h += 2 * qMax(0, layout()->spacing());
    return h;
}

QSize CSCalendar::sizeHint() const { return QCalendarWidget::sizeHint() + QSize(0, extraHeight()); }

QSize CSCalendar::minimumSizeHint() const { return QCalendarWidget::minimumSizeHint() + QSize(0, extraHeight()); }

void CSCalendar::showEvent(QShowEvent* event) {
    // The era may have changed since the page was last shown.
    updateNavigation();
    QCalendarWidget::showEvent(event);
}

void CSCalendar::updateNavigation() {
    if (!m_title) return;
    m_title->setText(MonthName(monthShown()) + u' ' + QString::number(DisplayYear(yearShown())));
    // An arrow is off when its month lies outside the range: at January 1900 the first day equals
    // the minimum, and at December 5000 the next month starts after the maximum.
    m_prev->setEnabled(QDate(yearShown(), monthShown(), 1) > minimumDate());
    m_next->setEnabled(QDate(yearShown(), monthShown(), 1).addMonths(1) <= maximumDate());
    if (m_heading) m_heading->update();
}
