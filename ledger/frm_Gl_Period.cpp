/*
 * Sets up the accounting year: its number, its starting month and day, and twelve periods with
 * begin, end and a lock. The year is shown and typed in the display era and turned into the
 * Christian era for date work and storage. The day list depends on year and month, so those two
 * must be set before it is rebuilt, and a stored day only afterwards. The automatic button fills
 * the period dates from the start date; nothing is stored until the base saves, after the right to
 * edit, the year and the periods have been checked.
 */
#include "ledger/frm_Gl_Period.h"

#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "documents/ledger/AccountingPeriods.h"
#include "ledger/AccountingYear.h"
#include "widgets/DateBox.h"
#include "widgets/mFormUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int kPeriods = 12;

// Reads the digits at the start of a text and stops at the first other character: " 31 " gives 31,
// "12a" gives 12, and an empty text or "abc" gives 0. The limit stops the loop once the number is
// above 100000, so a long row of digits cannot overflow the int.
int leadingNumber(const QString& text) {
    int n = 0;
    for (QChar c : text.trimmed()) {
        if (!c.isDigit() || n > 100000) break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

}  // namespace

RecordFormDescriptor frm_Gl_Period::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Gl_Period");
    d.heading = QStringLiteral("ข้อมูลรอบบัญชี");
    d.table = QStringLiteral("tb_gl_period");
    d.extraColumns = {QStringLiteral("glmonth"), QStringLiteral("glday")};
    d.singleRow = true;
    d.singleRowDeletes = true;
    d.closesAfterSave = true;
    return d;
}

frm_Gl_Period::frm_Gl_Period(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtyear = new QLineEdit(Body());
    txtyear->setObjectName(QStringLiteral("txtyear"));
    txtyear->setMaxLength(4);
    AddField(QStringLiteral("ปีบัญชี"), txtyear);

    cboMonth = new QComboBox(Body());
    cboMonth->setObjectName(QStringLiteral("cboMonth"));
    cboMonth->setToolTip(QStringLiteral("ระบุเดือนเริ่มต้น"));
    us_fill_month(cboMonth, false);
    AddField(QStringLiteral("เดือนเริ่มต้น"), cboMonth);

    auto* start = new QHBoxLayout;
    cboDay = new QComboBox(Body());
    cboDay->setObjectName(QStringLiteral("cboDay"));
    // The day can be typed as well as picked, so it is read from the text and not from the list
    // index.
    cboDay->setEditable(true);
    cboDay->setToolTip(QStringLiteral("ระบุวันที่เริ่มต้น"));
    cmdAutoperiod = new QPushButton(QStringLiteral("อัตโนมัติ"), Body());
    cmdAutoperiod->setObjectName(QStringLiteral("cmdAutoperiod"));
    start->addWidget(cboDay);
    start->addWidget(cmdAutoperiod);
    start->addStretch();
    auto* startRow = new QWidget(Body());
    startRow->setLayout(start);
    start->setContentsMargins(0, 0, 0, 0);
    cboDay->setParent(startRow);
    cmdAutoperiod->setParent(startRow);
    AddField(QStringLiteral("วันที่เริ่มต้น"), startRow);

    // Periods 1 to 6 on the left, 7 to 12 on the right.
    auto* grid = new QGridLayout;
    const QStringList heads = {QStringLiteral("งวด"), QStringLiteral("วันที่เริ่มต้น"), QStringLiteral("วันที่สิ้นสุด"),
                               QStringLiteral("ล็อกงวด")};
    // Each side takes four columns, 0 to 3 and 5 to 8; column 4 stays empty as a gap.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < heads.size(); ++i) grid->addWidget(new QLabel(heads[i], Body()), 0, side * 5 + i);
    for (int n = 0; n < kPeriods; ++n) {
        // For period 8, n is 7: row 7 % 6 + 1 = 2 and column 7 / 6 * 5 = 5, thus the second row on
        // the right. The whole-number division has to come before the multiplication. Row 0 holds
        // the headings.
        const int row = n % 6 + 1;
        const int col = n / 6 * 5;
        grid->addWidget(new QLabel(QString::number(n + 1), Body()), row, col);
        auto* b = new DateBox(Body());
        b->setObjectName(QStringLiteral("txtBDate%1").arg(n + 1));
        auto* e = new DateBox(Body());
        e->setObjectName(QStringLiteral("txtNDate%1").arg(n + 1));
        auto* l = new QCheckBox(Body());
        l->setObjectName(QStringLiteral("chkLock%1").arg(n + 1));
        grid->addWidget(b, row, col + 1);
        grid->addWidget(e, row, col + 2);
        grid->addWidget(l, row, col + 3);
        txtBDate << b;
        txtNDate << e;
        chkLock << l;
        // n is captured by value, so each box keeps its own period after the loop has moved on.
        connect(l, &QCheckBox::toggled, this, [this, n] { lockPeriod(n); });
    }
    AddRow(grid);

    // activated fires only on a choice by the user. Code that sets the month therefore has to call
    // cboMonth_Click itself, as ClearData and MoveDb2FM do.
    connect(cboMonth, &QComboBox::activated, this, &frm_Gl_Period::cboMonth_Click);
    connect(cmdAutoperiod, &QPushButton::clicked, this, &frm_Gl_Period::cmdAutoperiod_Click);
    for (QToolButton* b : {cmdAddNew, cmdFind, cmdRefresh, cmdFirst, cmdPrev, cmdNext, cmdLast}) b->hide();
}

// A locked period keeps its dates on view but closes both boxes; clearing the lock opens them
// again.
void frm_Gl_Period::lockPeriod(int n) {
    const bool open = !chkLock[n]->isChecked();
    txtBDate[n]->setEnabled(open);
    txtNDate[n]->setEnabled(open);
}

// The day list of the chosen month in the typed year.
void frm_Gl_Period::cboMonth_Click() {
    const int month = cboMonth->currentIndex() + 1;
    const int year = christianYear(txtyear->text());
    // The year matters for February: 29 days in 2024, 28 in 2023. With no month chosen the index
    // is -1 and month is 0, so the list stays empty and no invalid date is asked for its length.
    const int days = month >= 1 && year > 0 ? QDate(year, month, 1).daysInMonth() : 0;
    cboDay->clear();
    for (int d = 1; d <= days; ++d) cboDay->addItem(QString::number(d));
    cboDay->setEditText(QStringLiteral("1"));
}

void frm_Gl_Period::cmdAutoperiod_Click() {
    const int day = leadingNumber(cboDay->currentText());
    const int typed = leadingNumber(txtyear->text());
    if (day == 0 || typed == 0) {
        MsgBox(QStringLiteral("ระบุข้อมูลไม่สมบูรณ์ โปรดตรวจสอบอีกครั้ง.."), MsgStyle::Information, kAppTitle);
        return;
    }
    // A day that the month lacks, such as 31 April, makes the date invalid and is refused below.
    // So does a missing month, which arrives here as 0.
    const QDate start(christianYear(txtyear->text()), cboMonth->currentIndex() + 1, day);
    if (!start.isValid()) {
        MsgBox(QStringLiteral("วันที่เริ่มต้นไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง.."), MsgStyle::Information, kAppTitle);
        return;
    }
    const QVector<PeriodDates> periods = generatePeriods(start);
    // The loop reads twelve entries without looking at the size, so generatePeriods must return at
    // least that many.
    for (int n = 0; n < kPeriods; ++n) {
        txtBDate[n]->setDate(periods[n].begin);
        txtNDate[n]->setDate(periods[n].end);
    }
}

void frm_Gl_Period::ClearData() {
    RecordForm::ClearData();
    // The year goes in first because cboMonth_Click reads it to count the days of January.
    txtyear->setText(QString::number(gobjKeelwork().Year2Default(QDate::currentDate().year())));
    cboMonth->setCurrentIndex(0);
    cboMonth_Click();
    // toggled fires only when a check mark changes, so the date boxes are brought in line with the
    // locks here directly.
    for (int n = 0; n < kPeriods; ++n) lockPeriod(n);
}

void frm_Gl_Period::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    const int year = int(toInteger(rs.Value(QStringLiteral("glyear"))));
    txtyear->setText(QString::number(gobjKeelwork().Year2Default(year)));
    const QVariant month = rs.Value(QStringLiteral("glmonth"));
    // The list counts from 0 and the stored month from 1: month 4 selects index 3. A null month
    // selects nothing.
    cboMonth->setCurrentIndex(month.isNull() ? -1 : int(toInteger(month)) - 1);
    cboMonth_Click();
    // This must follow cboMonth_Click, which sets the day back to 1.
    cboDay->setEditText(QString::number(toInteger(rs.Value(QStringLiteral("glday")))));
    const QVector<StoredPeriod> periods = accountingPeriods::load(conn(), year, shownRows());
    // With fewer than twelve stored periods the loop ends early and leaves the remaining boxes
    // untouched.
    for (int n = 0; n < kPeriods && n < periods.size(); ++n) {
        txtBDate[n]->setDate(periods[n].begin);
        txtNDate[n]->setDate(periods[n].end);
        chkLock[n]->setChecked(periods[n].locked);
    }
}

bool frm_Gl_Period::AcceptRecord() {
    if (!canEdit()) {
        MsgBox(QStringLiteral("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล .."), MsgStyle::Information, kAppTitle);
        return false;
    }
    // The number is tested as typed, before any change of era: 1999 and an empty box are refused,
    // 2000 passes.
    if (leadingNumber(txtyear->text()) < 2000) {
        MsgBox(QStringLiteral("โปรดตรวจสอบ ปีบัญชี"), MsgStyle::Information, kAppTitle);
        txtyear->setFocus();
        return false;
    }
    QVector<PeriodDates> periods;
    for (int n = 0; n < kPeriods; ++n) {
        // An empty box goes in as a null date, so the list keeps twelve entries and a gap stays at
        // its own position.
        const QDate b = txtBDate[n]->IsEmpty() ? QDate() : txtBDate[n]->Date();
        const QDate e = txtNDate[n]->IsEmpty() ? QDate() : txtNDate[n]->Date();
        periods.append({b, e});
    }
    // An empty text means that the periods are in order; otherwise it is the message to show.
    const QString problem = periodsProblem(periods);
    if (!problem.isEmpty()) {
        MsgBox(problem, MsgStyle::Information, kAppTitle);
        return false;
    }
    return true;
}

void frm_Gl_Period::moveDetails2DB(RecordWrite& write) {
    QVector<StoredPeriod> periods;
    for (int n = 0; n < kPeriods; ++n)
        periods.append({txtBDate[n]->Date(), txtNDate[n]->Date(), chkLock[n]->isChecked()});
    // The year is converted back from the display era, and the month index 0 to 11 becomes 1 to
    // 12. Year, start and periods go out in one call on the save's connection.
    accountingPeriods::save(write.conn, christianYear(txtyear->text()), cboMonth->currentIndex() + 1,
                            leadingNumber(cboDay->currentText()), periods);
}

// Asks where the year is already used; one place is enough to refuse the deletion, and the message
// lists those returned, parted by commas.
bool frm_Gl_Period::AcceptDelete() {
    const QStringList places = yearInUse(conn());
    if (places.isEmpty()) return true;
    MsgBox(QStringLiteral("ลบรอบบัญชีไม่ได้ เนื่องจากมีข้อมูล ") + places.join(QStringLiteral(", ")), MsgStyle::Exclamation,
           kAppTitle);
    return false;
}

// No year is passed along: the form works on a single row, and its periods go with it.
void frm_Gl_Period::deleteDetails(RecordWrite& write) { accountingPeriods::removePeriods(write.conn); }

// No moves, finds or new records on this form: only save, exit and the focus keys.
void frm_Gl_Period::Form_KeyDown(int& keyCode, int shift) {
    // Returning early keeps other Ctrl keys from reaching the base, where they could start an
    // action whose button is hidden here.
    if (shift == 2 /* Ctrl */ && keyCode != 'S' && keyCode != 'X') return;
    RecordForm::Form_KeyDown(keyCode, shift);
}
