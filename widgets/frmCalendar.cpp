/*
 * Runs a modal date picker whose controls each hold one part of the date, while CSCalendar1 holds
 * the whole. Day, month and year controls pass their changes on to the grid; a year step goes from
 * the arrow buttons to HScroll1, from there to txtYear and then to the grid. uf_f_ShowCalendar_Err
 * sets the two globals, builds the window, runs it and formats the date found in gd_calendar_date
 * afterwards. The globals serve one calendar at a time, and the month must be set before the
 * window is built.
 */
#include "widgets/frmCalendar.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "widgets/CSCalendar.h"
#include "widgets/StandardIcon.h"
#include "widgets/mFormUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

// Only OK writes the chosen day here. After a cancel it still holds the start date, which is how
// the caller gets that date back.
QDate gd_calendar_date;
// At 0 or below, Form_Load selects the current month instead.
qint16 gi_calendar_month = 0;

namespace {

// Years between the Christian and the Buddhist era: 2024 is shown as 2567.
constexpr int kEraOffset = 543;
// Start dates may lie beyond kLastButtonYear, up to this year; the next-year button stops at
// kLastButtonYear.
constexpr int kLastScrollYear = 5000;

// The leading number of a text as a whole number (halves to even); 0 when the text
// does not start with a number. Throws SvError 6 beyond the integer range.
int leadingNumber(const QString& text) {
    // Takes the number at the start and ignores what follows: "12abc" gives 12, ".5" gives 0.5,
    // "abc" has no match. Leading blanks are part of the match and are trimmed before the
    // conversion.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return 0;
    const double v = m.captured(0).trimmed().toDouble();
    double r = std::round(v);
    // std::round takes halves away from zero, so they are redone here: 2.5 / 2 = 1.25 rounds to 1
    // and gives 2, while 3.5 / 2 = 1.75 rounds to 2 and gives 4.
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
    // Must be tested before the cast: converting a double outside the range of int is undefined
    // behaviour.
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min())
        throw SvError(6, QStringLiteral("Overflow"));
    return int(r);
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Runs one step of a handler; failure 5 is passed over, any other is reported under
// the handler's name. Returns false when the handler should end.
template <class F>
bool reportingStep(const char* name, F&& step) {
    try {
        step();
    } catch (const SvError& e) {
        // Counts as success although the step was cut short. If reading the grid's date fails this
        // way, OK still closes the window and gd_calendar_date keeps the start date.
        if (e.number() == SvError::InvalidCall) return true;
        us_show_error(QString::fromLatin1(name), e);
        return false;
    } catch (const std::exception& e) {
        us_show_error(QString::fromLatin1(name), e);
        return false;
    }
    return true;
}

// Runs a step and passes over any failure.
template <class F>
void quietStep(F&& step) {
    try {
        step();
    } catch (...) {}
}

}  // namespace

frmCalendar::frmCalendar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCalendar"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    cmdDec = new QPushButton(this);
    cmdDec->setObjectName(QStringLiteral("cmdDec"));
    cmdDec->setIcon(standardIcon(QStyle::SP_ArrowLeft));
    cmdDec->setToolTip(QStringLiteral("ปีก่อนหน้า"));
    cmdDec->setAccessibleName(QStringLiteral("ปีก่อนหน้า"));
    cmdDec->setAutoDefault(false);

    txtDateNo = new QLineEdit(this);
    txtDateNo->setObjectName(QStringLiteral("txtDateNo"));
    txtDateNo->setMaxLength(2);
    txtDateNo->setAlignment(Qt::AlignCenter);
    txtDateNo->setFixedWidth(txtDateNo->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 10);

    cboMonth = new QComboBox(this);
    cboMonth->setObjectName(QStringLiteral("cboMonth"));

    cmdInc = new QPushButton(this);
    cmdInc->setObjectName(QStringLiteral("cmdInc"));
    cmdInc->setIcon(standardIcon(QStyle::SP_ArrowRight));
    cmdInc->setToolTip(QStringLiteral("ปีถัดหน้า"));
    cmdInc->setAccessibleName(QStringLiteral("ปีถัดหน้า"));
    cmdInc->setAutoDefault(false);

    CSCalendar1 = new CSCalendar(this);
    CSCalendar1->setObjectName(QStringLiteral("CSCalendar1"));
    CSCalendar1->setNavigationVisible(false);

    // Year box, year bar and the two action buttons work but stay out of sight.
    txtYear = new QLineEdit(this);
    txtYear->setObjectName(QStringLiteral("txtYear"));
    txtYear->hide();
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // A scroll bar silently pulls a value outside this range to the nearest end, which is why
    // uf_f_ShowCalendar_Err tests the start year itself.
    HScroll1->setRange(kFirstYear, kLastScrollYear);
    HScroll1->hide();
    cmdAction[0] = new QPushButton(QStringLiteral("ตกลง"), this);
    cmdAction[0]->setObjectName(QStringLiteral("cmdAction_0"));
    cmdAction[1] = new QPushButton(QStringLiteral("ยกเลิก"), this);
    cmdAction[1]->setObjectName(QStringLiteral("cmdAction_1"));
    // Buttons in a dialog are autoDefault unless told otherwise, and Enter in another control
    // could press one. It is off for these two and for both arrows.
    for (QPushButton* b : cmdAction) {
        b->setAutoDefault(false);
        b->hide();
    }

    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addWidget(cmdDec);
    top->addWidget(txtDateNo);
    top->addWidget(cboMonth, 1);
    top->addWidget(cmdInc);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    box->addLayout(top);
    box->addWidget(CSCalendar1, 1);
    // Holds the window at the size its layout asks for; the user cannot resize it.
    box->setSizeConstraint(QLayout::SetFixedSize);

    // Runs before the signals are connected, so filling the list sets off no handler; Form_Load
    // calls cboMonth_Change itself.
    Form_Load();

    connect(cboMonth, &QComboBox::currentIndexChanged, this, [this] { cboMonth_Change(); });
    connect(txtDateNo, &QLineEdit::textChanged, this, [this] { txtDateNo_Change(); });
    connect(txtYear, &QLineEdit::textChanged, this, [this] { txtYear_Change(); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    connect(cmdInc, &QPushButton::clicked, this, &frmCalendar::cmdInc_Click);
    connect(cmdDec, &QPushButton::clicked, this, &frmCalendar::cmdDec_Click);
    connect(cmdAction[0], &QPushButton::clicked, this, [this] { cmdAction_Click(0); });
    connect(cmdAction[1], &QPushButton::clicked, this, [this] { cmdAction_Click(1); });
    connect(CSCalendar1, &CSCalendar::DayChanged, this, [this] { CSCalendar1_DayChanged(); });
    // Lets the grid confirm a day although the OK button is hidden.
    connect(CSCalendar1, &CSCalendar::Activated, this, [this] { cmdAction_Click(0); });

    // Esc anywhere in the window cancels (the window sees every key first).
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void frmCalendar::Form_Load() {
    quietStep([this] {
        // clear() and the first addItem() both move the current index. The blocker keeps those
        // moves quiet, and the call after this step passes on the final month once.
        const QSignalBlocker block(cboMonth);
        cboMonth->clear();
        for (int m = 1; m <= 12; ++m) cboMonth->addItem(uf_get_monthname(m));
        const int month = gi_calendar_month > 0 ? gi_calendar_month : QDate::currentDate().month();
        cboMonth->setCurrentIndex(month - 1);
    });
    cboMonth_Change();
}

void frmCalendar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    us_center_form_screen(this);
}

// Returning true keeps Esc from the child control, which might otherwise use it up without closing
// the window. Children added after the constructor are not watched.
bool frmCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cmdAction_Click(1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmCalendar::reject() {
    // Esc on the window itself and the close box.
    cmdAction_Click(1);
}

void frmCalendar::cboMonth_Change() {
    reportingStep("cboMonth_Change", [this] { CSCalendar1->setMonth(cboMonth->currentIndex() + 1); });
}

void frmCalendar::txtDateNo_Change() {
    // Runs at each keystroke: typing "15" sends day 1 and then day 15, and an emptied box sends 0.
    // A failure is passed over, so half-typed text brings up no message.
    quietStep([this] { CSCalendar1->setDay(leadingNumber(txtDateNo->text())); });
}

void frmCalendar::txtYear_Change() {
    quietStep([this] { CSCalendar1->setYear(leadingNumber(txtYear->text())); });
    // A step of its own, so the title follows the text even when the grid refuses the year.
    quietStep([this] {
        // Widened to 64 bits because adding 543 to a number near the top of the int range would
        // overflow.
        const QString year = gobjKeelwork().YearLang() == kLangThai
                                 ? QString::number(qint64(leadingNumber(txtYear->text())) + kEraOffset)
                                 : txtYear->text();
        setWindowTitle(QStringLiteral("   ปี (Year) : ") + year);
    });
}

void frmCalendar::HScroll1_Change() {
    quietStep([this] { txtYear->setText(QString::number(HScroll1->value())); });
}

void frmCalendar::cmdInc_Click() {
    quietStep([this] {
        // At 3000 the next year is cut back to 3000; setting the value already held emits no
        // signal, so the click changes nothing.
        const int next = HScroll1->value() + 1;
        HScroll1->setValue(next > kLastButtonYear ? kLastButtonYear : next);
    });
}

void frmCalendar::cmdDec_Click() {
    quietStep([this] {
        const int previous = HScroll1->value() - 1;
        HScroll1->setValue(previous < kFirstYear + 1 ? kFirstYear : previous);
    });
}

void frmCalendar::CSCalendar1_DayChanged() {
    // Day box and grid update each other. The round ends because setText with the same text does
    // not emit textChanged.
    quietStep([this] { txtDateNo->setText(QString::number(CSCalendar1->Day())); });
}

void frmCalendar::cmdAction_Click(int Index) {
    if (m_unloaded) return;
    if (Index == 0) {
        // If the date cannot be read and the failure was reported, the window stays open.
        if (!reportingStep("cmdAction_Click", [this] { gd_calendar_date = CSCalendar1->Date(); })) return;
        unload(QDialog::Accepted);
    } else if (Index == 1) {
        unload(QDialog::Rejected);
    }
}

void frmCalendar::unload(int result) {
    // Set before closing so that a further OK, Cancel or Esc is ignored. done() is called directly
    // because reject() leads to cmdAction_Click, which now returns at once and would leave the
    // window open.
    m_unloaded = true;
    QDialog::done(result);
}

QString uf_f_ShowCalendar_Err(const QDateTime& startDate, const CalendarRun& run) {
    return uf_f_ShowCalendar_Err(startDate.date(), run);
}

QString uf_f_ShowCalendar_Err(const QDate& startDate, const CalendarRun& run) {
    QString result;
    try {
        if (!startDate.isValid()) throw SvError(SvError::TypeMismatch, QStringLiteral("Type mismatch"));
        gd_calendar_date = startDate;
        gi_calendar_month = qint16(startDate.month());

        frmCalendar window(QApplication::activeWindow());
        window.txtDateNo->setText(QString::number(startDate.day()));
        // Written directly as well as through the scroll bar: for the year 1900 the bar already
        // stands at its minimum, setValue emits nothing, and only this line brings the year to the
        // grid.
        window.txtYear->setText(QString::number(startDate.year()));
        if (startDate.year() < window.HScroll1->minimum() || startDate.year() > window.HScroll1->maximum())
            throw SvError(380, QStringLiteral("Invalid property value"));
        window.HScroll1->setValue(startDate.year());

        if (run)
            run(window);
        else
            window.exec();

        int year = gd_calendar_date.year();
        if (gobjKeelwork().YearLang() == kLangThai) year += kEraOffset;
        // For 5 March 2024 this gives "05/03/2024", or "05/03/2567" with the Thai year.
        result = twoDigits(gd_calendar_date.day()) + u'/' + twoDigits(gd_calendar_date.month()) + u'/' +
                 QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("uf_f_ShowCalendar_Err"), e);
    }
    return result;
}
