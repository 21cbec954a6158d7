/*
 * Closes an accounting year: it gathers the year, the retained earnings account, the backup file
 * and whether periods move on, checks them, and hands them to closeYear as one set of options. The
 * checks go from the cheap ones on typed text to those that read the database, and nothing is
 * changed until the run starts. Years are shown in the default calendar and converted back before
 * use, so the tests against 2000 work on Western years. The steps the user should take first come
 * from one list, used both in the window and in the question.
 */
#include "ledger/frm_Gl_CloseYear.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "core/mForm.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "forms/mLookup.h"
#include "forms/mPeriod.h"
#include "schema/MenuIds.h"
#include "schema/MenuTable.h"
#include "widgets/CaptionLabel.h"
#include "widgets/SearchData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frm_Gl_CloseYear::frm_Gl_CloseYear(QWidget* parent) : LedgerRunWindow(parent) {
    setObjectName(QStringLiteral("frm_Gl_CloseYear"));
    setWindowTitle(QStringLiteral("ประมวลผลสิ้นปี"));
    if (QWidget* mdi = getMdimain()) setWindowIcon(mdi->windowIcon());
    cboYear = new QComboBox(this);
    cboYear->setObjectName(QStringLiteral("cboYear"));
    cboYear->setEditable(true);
    txtAccno = new Inkfield(this);
    txtAccno->setObjectName(QStringLiteral("txtAccno"));
    lblaccname = new NameLabel(this);
    chkPeriod = new QCheckBox(QStringLiteral("กำหนดรอบบัญชีใหม่"), this);
    chkPeriod->setObjectName(QStringLiteral("chkPeriod"));
    chkPeriod->setChecked(true);
    txtBackup = new QLineEdit(this);
    txtBackup->setObjectName(QStringLiteral("txtBackup"));
    strip = new RunStrip(this);
    auto* buttons = startExitRow(cmdStart, cmdExit, [this] { cmdStart_Click(); });

    auto* notes = new QVBoxLayout;
    QStringList lines{QStringLiteral(".: การประมวลผลสิ้นปี !!!"),
                      QStringLiteral("เป็นการเตรียมความพร้อมในการบัญทึกบัญชีในปีถัดไป โดยโปรแกรม"),
                      QStringLiteral("จะทำการลบข้อมูลรายวัน พร้อมกับเก็บยอดยกมาของแต่ละผังบัญชีให้อัตโนมัติ"),
                      QStringLiteral("เพราะฉนั้นก่อนดำเนินการใด ๆ ควรปฎิบัติดังนี้")};
    // The leading space suits the message box; the labels do without it.
    for (const QString& step : stepsBefore()) lines << step.trimmed();
    for (const QString& line : lines) notes->addWidget(new QLabel(line, this));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("ปีบัญชี"), this), 0, 0);
    grid->addWidget(cboYear, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("กำไรขาดทุนสะสม"), this), 1, 0);
    grid->addWidget(txtAccno, 1, 1);
    grid->addWidget(lblaccname, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("แฟ้มสำรองข้อมูล"), this), 2, 0);
    grid->addWidget(txtBackup, 2, 1, 1, 2);
    grid->addWidget(chkPeriod, 3, 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(notes);
    box->addLayout(grid);
    box->addWidget(strip);
    box->addLayout(buttons);

    // Runs on typing and on setText alike, so the name beside the code follows a choice made in
    // the search window too.
    connect(txtAccno, &Inkfield::Change, this, [this] { lblaccname->setText(uf_GetName_Err(14, txtAccno->Text())); });
    connect(txtAccno, &Inkfield::cmdFindClick, this, [this] { txtAccno_cmdFindClick(); });
    connect(txtAccno, &Inkfield::cmdAddClick, this, [] { openMenuWindow(QStringLiteral("frm_Gl_Accchart")); });
    us_center_form_mdi(this);

    const int year = uf_get_glyear();
    // A year below 2000 counts as not known and is shown as "0" instead of being converted.
    cboYear->setEditText(year < 2000 ? QStringLiteral("0") : QString::number(gobjKeelwork().Year2Default(year)));
    // Falls back to the working directory when no program folder is set, so the suggested backup
    // still has a full path.
    const QString folder = !gs_apppath.isEmpty() ? gs_apppath : QDir::currentPath();
    txtBackup->setText(
        QDir::toNativeSeparators(QDir(folder).filePath(closeBackupName(year, QDateTime::currentDateTime()))));
}

// The menu numbers are looked up by menu id, so the texts follow the menu table when entries are
// renumbered.
QStringList frm_Gl_CloseYear::stepsBefore() {
    return {QStringLiteral(" 1. คำนวนยอดสะสม งวดที่ 1-12 (เมนู %1)").arg(menudecl::menuNumber(menuid::kAccumulate)),
            QStringLiteral(" 2. ตรวจสอบรายการบัญชีในปีปัจจุบันให้ถูกต้อง"),
            QStringLiteral(" 3. สำรองข้อมูล (เพี่อเก็บไว้ใช้ในภายหลัง)  (เมนู %1)").arg(menudecl::menuNumber(menuid::kBackup))};
}

// Builds a name from the year closed and the moment given. If Year2Default leaves years as they
// are, 2024 at 14:30:05 on 5 January 2025 gives CloseYear2024_20250105_143005.zip. Years are
// padded to four digits, so an unknown year reads 0000, and the time down to the second keeps
// repeated closings apart.
QString frm_Gl_CloseYear::closeBackupName(int year, const QDateTime& at) {
    const cKeelwork& k = gobjKeelwork();
    const QDate d = at.date();
    return QStringLiteral("CloseYear%1_%2%3_%4.zip")
        .arg(year < 2000 ? 0 : k.Year2Default(year), 4, 10, QLatin1Char('0'))
        .arg(k.Year2Default(d.year()), 4, 10, QLatin1Char('0'))
        .arg(d.toString(QStringLiteral("MMdd")), at.time().toString(QStringLiteral("HHmmss")));
}

void frm_Gl_CloseYear::txtAccno_cmdFindClick() {
    // The capital accounts.
    const CodeSearch s = everyAccountSearch();
    // Starts from the general account search and narrows it to type "3"; the current text goes in
    // as the starting value. The check at the start of the run asks just that the code exists, so
    // a typed account of another type is not stopped there.
    txtAccno->setText(SearchData(s.sql, accountsOfType(QStringLiteral("3")), s.field, txtAccno->Text(), s.captions,
                                 s.title, s.column));
    txtAccno->setFocus();
}

void frm_Gl_CloseYear::cmdStart_Click() {
    if (isRunning()) return;
    if (MsgBox(QStringLiteral("คุณต้องการประมวลผลสิ้นปีใช่หรือไม่?\r\n\r\n[ก่อนดำเนินการ ควรปฎิบัติดังนี้]\r\n") +
                   stepsBefore().join(QStringLiteral("\r\n")),
               MsgStyle::YesNo + MsgStyle::Exclamation + MsgStyle::DefaultButton2) != MsgAnswer::Yes)
        return;
    CloseYearOptions o;
    // The box is editable, so its text can be anything; what does not convert to a year of 2000 or
    // later is refused below.
    o.year = gobjKeelwork().Year2Eng(cboYear->currentText());
    if (o.year < 2000) {
        MsgBox(QStringLiteral("โปรดตรวจสอบ ปีบัญชี.."), MsgStyle::Information);
        return;
    }
    o.retainedAccount = txtAccno->Text();
    if (o.retainedAccount.isEmpty()) {
        MsgBox(QStringLiteral("ไม่มีการระบุ รหัสผังบัญชี/กำไรขาดทุนสะสม"), MsgStyle::Information);
        txtAccno->setFocus();
        return;
    }
    Connection& conn = gobjConnection();
    bool onFile = false;
    // The lambda fills onFile, and a false return means the read itself failed. That case leaves
    // at once, so it is not mistaken for an account that does not exist.
    if (!readBeforeRun(QStringLiteral("uf_getidexists_Err"),
                       [&] { onFile = codeOnFile(conn, CodeKind::Account, o.retainedAccount); }))
        return;
    if (!onFile) {
        MsgBox(QStringLiteral("ไม่พบ รหัสผังบัญชี [%1]").arg(o.retainedAccount), MsgStyle::Information);
        txtAccno->setFocus();
        return;
    }
    int unposted = 0;
    if (!readBeforeRun(QStringLiteral("uf_gl_postalltrans"), [&] { unposted = unpostedInYear(conn); })) return;
    // Vouchers left unposted would stay behind in a closed year that no run counts again.
    if (unposted > 0) {
        MsgBox(unpostedInYearText(unposted), MsgStyle::Exclamation);
        return;
    }
    o.movePeriods = chkPeriod->isChecked();
    // Trimmed so that stray spaces around the typed path do not become part of the file name.
    o.backupPath = txtBackup->text().trimmed();

    // Asks for the Alone lock mode explicitly, unlike the accumulation and cancel-posting windows,
    // which construct their runs without a mode.
    LedgerRun run(conn, QStringLiteral("gl_closeyear"), 6, strip->progress(), RunLockMode::Alone);
    // The options are passed by reference and must outlive the run; the closing message reads the
    // backup path from them afterwards.
    runLocked(run, strip, {cmdStart, cmdExit}, [&] { closeYear(run, o); });
    // A second, general message follows the detailed report, so the user knows the closing as a
    // whole did not finish.
    if (!reportRun(run, QStringLiteral("uf_closeyear"))) {
        MsgBox(QStringLiteral("ERROR :\r\nมีปัญหาในการประมวลผลสิ้นปี!"), MsgStyle::Exclamation);
        return;
    }
    MsgBox(QStringLiteral("ประมวลผลสิ้นปีเสร็จเรียบร้อย..\r\nสำรองข้อมูลก่อนประมวลผลไว้ที่แฟ้ม %1")
               .arg(QDir::toNativeSeparators(o.backupPath)),
           MsgStyle::Information);
}
