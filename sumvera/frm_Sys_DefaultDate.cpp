/*
 * Edits two values that outlive the window: the global gd_defaultdate and a stored setting.
 * Form_Load() copies both into the widgets, and only cmdSave_Click() writes them back. The
 * calendar, reached by the button or by F7 in the box, changes nothing but the box's text, which
 * typedDate() reads again on saving.
 */
#include "sumvera/frm_Sys_DefaultDate.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "core/mForm.h"
#include "widgets/DateBox.h"
#include "widgets/StandardIcon.h"
#include "widgets/frmCalendar.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Loading and saving must use the same section and key, or the stored choice would not be found
// again.
const QString kSection = QStringLiteral("Defaultdate");
const QString kKey = QStringLiteral("Show");

// The box's date when it holds a real one.
QDate typedDate(const DateBox* box) {
    // An empty box gives a null QDate, which is invalid just like a date that does not exist. A
    // caller that must tell the two apart also asks IsEmpty().
    if (box->IsEmpty()) return QDate();
    return box->Date();
}

}  // namespace

frm_Sys_DefaultDate::frm_Sys_DefaultDate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Sys_DefaultDate"));
    setWindowTitle(QStringLiteral("วันที่เอกสารเริ่มต้น"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Label1 = new QLabel(QStringLiteral("วันที่เริ่มต้น"), this);
    Label2 = new QLabel(QStringLiteral("      เป็นการกำหนดวันที่เริ่มต้น ในการบันทึกรายการรายวัน  โดยถ้าไม่ระบุ "
                                       "จะยึดตามวันที่ปัจจุบันเป็นหลัก"),
                        this);
    Label2->setWordWrap(true);
    txtDate = new DateBox(this);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    // The button beside the box opens the calendar.
    txtDate->CalendarButton()->setVisible(false);
    cmdDate = new QPushButton(this);
    cmdDate->setObjectName(QStringLiteral("cmdDate"));
    // Borrows the icon of the box's own hidden button, so the replacement looks the same.
    cmdDate->setIcon(txtDate->CalendarButton()->icon());
    cmdDate->setToolTip(QStringLiteral("ปฏิทิน"));
    chkShowThis = new QCheckBox(QStringLiteral("ไม่แสดงฟอร์มนี้ในครั้งถัดไป"), this);
    chkShowThis->setObjectName(QStringLiteral("chkShowThis"));
    cmdSave = new QPushButton(standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("บันทึก"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("ปิด"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(Label1);
    dateRow->addWidget(txtDate);
    dateRow->addWidget(cmdDate);
    dateRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkShowThis);
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto* box = new QVBoxLayout(this);
    box->addLayout(dateRow);
    box->addWidget(Label2);
    box->addLayout(buttons);
    // Needs the finished layout for its size hint. The width is at least 420 and the height is the
    // hint's own: 380 by 140 becomes 420 by 140, while 500 by 140 stays.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

    connect(cmdDate, &QPushButton::clicked, this, [this] { cmdDate_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    // Lets eventFilter() see the keys pressed while the box has the focus.
    txtDate->installEventFilter(this);
    Form_Load();
}

void frm_Sys_DefaultDate::Form_Load() {
    // Each step stands alone: one that fails leaves the next to run.
    try {
        us_center_form_screen(this);
    } catch (...) {}
    try {
        bool ok = false;
        // A setting never stored reads as "0". Only the number 1 ticks the box: " 1 " does after
        // trimming, while "2" or a word does not.
        const int shown = GetSetting(kAppTitle, kSection, kKey, QStringLiteral("0")).trimmed().toInt(&ok);
        chkShowThis->setChecked(ok && shown == 1);
    } catch (...) {}
    try {
        txtDate->setText(gobjKeelwork().Date2Str(gd_defaultdate));
    } catch (...) {}
}

void frm_Sys_DefaultDate::cmdDate_Click() {
    try {
        const QDate typed = typedDate(txtDate);
        // The calendar opens on today when the box is empty or holds no real date.
        const QString chosen =
            uf_f_ShowCalendar_Err(typed.isValid() ? typed : QDate::currentDate(), txtDate->runCalendar);
        // A calendar that could not open has been reported; the box keeps its text.
        if (!chosen.isEmpty()) txtDate->setText(chosen);
    } catch (...) {}
    // Stands outside the try, so the focus returns to the box after a failure as well.
    txtDate->setFocus();
}

void frm_Sys_DefaultDate::cmdSave_Click() {
    const QDate typed = typedDate(txtDate);
    // A date that does not exist (31/02) or is half typed is refused, never replaced.
    if (!txtDate->IsEmpty() && !typed.isValid()) {
        MsgBox(QStringLiteral("วันที่ไม่ถูกต้อง \"%1\"\nโปรดระบุวันที่ใหม่..").arg(txtDate->Text()), MsgStyle::Exclamation,
               kAppTitle);
        txtDate->setFocus();
        return;
    }
    // An invalid date here can only come from an empty box, as the other case has returned above,
    // so today is used.
    gd_defaultdate = typed.isValid() ? typed : QDate::currentDate();
    // The sense is the reverse of the key's name: the box reads "do not show this form next time",
    // so "1" under "Show" means hide it.
    SaveSetting(kAppTitle, kSection, kKey, chkShowThis->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    done(QDialog::Accepted);
}

void frm_Sys_DefaultDate::cmdClose_Click() { done(QDialog::Rejected); }

bool frm_Sys_DefaultDate::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, because only a key event may be treated as a QKeyEvent.
    if (watched == txtDate && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F7) {
        cmdDate_Click();
        // Returning true ends the handling of F7 here, so the box itself does not receive it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
