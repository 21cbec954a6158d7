/*
 * Replaces a company's data with the contents of a backup archive. cmdOK_Click goes from the cheap
 * checks to the costly ones: company, file, archive header, structure version, the user's consent,
 * then other users and open windows, and only after these the restore itself. The file box,
 * progress bar, busy state and connection come from the base class. One BackupRestore object
 * serves a whole attempt, because reportFailure asks it how the last call ended.
 */
#include "tools/frm_Sys_Restore.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "forms/Shell.h"
#include "session/mLogin.h"
#include "upkeep/backup/BackupRestore.h"
#include "widgets/modCommonDlg.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

frm_Sys_Restore::frm_Sys_Restore(QWidget* parent, BackupReach reach)
    : frm_Sys_BackupBase(QStringLiteral("เรียกคืนข้อมูล"), QStringLiteral("เรียกคืนจากแฟ้ม"), reach, parent) {
    setObjectName(QStringLiteral("frm_Sys_Restore"));
    // editingFinished follows typing, not setText, so cmdBrowse_Click has to call showInfo itself.
    connect(txtFile, &QLineEdit::editingFinished, this, [this] { showInfo(); });
}

// With no file the label is emptied; with an unreadable one it shows the reason. No message box
// appears, since this runs whenever the user leaves the box.
void frm_Sys_Restore::showInfo() {
    const QString path = QDir::fromNativeSeparators(txtFile->text().trimmed());
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        lblInfo->clear();
        return;
    }
    BackupRestore engine;
    BackupRestore::Info info;
    QString error;
    if (!engine.readInfo(path, &info, &error)) {
        lblInfo->setText(error);
        return;
    }
    // The first call fills %1 to %3 together; the two after it each take the lowest marker left,
    // %4 for the tables and then %5 for the rows.
    lblInfo->setText(QStringLiteral("สำรองเมื่อ %1 จากฐานข้อมูล %2 โครงสร้างรุ่น %3 (%4 ตาราง %5 แถว)")
                         .arg(eraDateTime(info.created), info.engine, info.structureVersion)
                         .arg(info.tables)
                         .arg(info.rows));
}

void frm_Sys_Restore::cmdBrowse_Click() {
    const QString path = chooseFile(this, windowTitle(), txtFile->text(), QStringLiteral("แฟ้มสำรองข้อมูล (*.zip)"));
    if (path.isEmpty()) return;
    txtFile->setText(QDir::toNativeSeparators(path));
    showInfo();
}

void frm_Sys_Restore::cmdOK_Click() {
    if (isBusy()) return;
    const QString group = groupId();
    if (group.isEmpty()) {
        MsgBox(QStringLiteral("โปรดเลือกข้อมูลบริษัท.."), MsgStyle::Exclamation);
        return;
    }
    const QString path = QDir::fromNativeSeparators(txtFile->text().trimmed());
    if (path.isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุไฟล์.."), MsgStyle::Exclamation);
        return;
    }
    if (!QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("ไม่พบแฟ้ม %1").arg(QDir::toNativeSeparators(path)), MsgStyle::Exclamation);
        return;
    }
    // A file that is not a backup is refused before the question.
    BackupRestore engine;
    QString error;
    BackupRestore::Info info;
    // The header is read afresh rather than taken from showInfo, as the file may have changed
    // since it was shown.
    if (!engine.readInfo(path, &info, &error)) {
        MsgBox(error, MsgStyle::Exclamation);
        return;
    }
    // An empty text means that the archive's structure version is accepted.
    if (const QString newer = BackupRestore::newerStructureRefusal(info.structureVersion); !newer.isEmpty()) {
        MsgBox(newer, MsgStyle::Exclamation);
        return;
    }
    if (MsgBox(QStringLiteral("ข้อมูลทั้งหมดของ %1 จะถูกแทนที่ด้วยข้อมูลจากแฟ้ม\n%2\nต้องการเรียกคืนข้อมูลหรือไม่")
                   .arg(cboDataGroup->currentText(), QDir::toNativeSeparators(path)),
               MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2) != MsgAnswer::Yes)
        return;

    // Settled once, before any data changes, and used both for closing the windows and for
    // reloading the settings.
    const bool loggedIn = isLoggedInGroup();
    // Holds a connection opened just for this restore; conn is a plain pointer and owns nothing.
    std::unique_ptr<Connection> own;
    Connection* conn = openConnection(own);
    if (!conn) return;
    // Other workstations first; then this one's windows, whose rows are about to go.
    if (!engine.checkNotInUse(*conn, &error)) {
        reportFailure(engine, error);
        return;
    }
    // If the windows do not all close, the restore stops here with the data untouched.
    if (loggedIn && shell() && !shell()->closeCompanyWindows()) return;

    setBusy(true);
    const bool ok = engine.restoreDatabase(
        *conn, path, [this](int p) { showProgress(p); }, &error);
    setBusy(false);
    // Releases the separate connection before anything is reported. conn may point to it and must
    // not be used below this line.
    own.reset();
    if (!ok) {
        prgProgress->setValue(0);
        reportFailure(engine, error);
        return;
    }
    // The company record and the settings of the logged-in group come from the new rows.
    if (loggedIn) us_setinitial_value(group);
    MsgBox(QStringLiteral("เรียกคืนข้อมูลเสร็จเรียบร้อย.."), MsgStyle::Information);
}

// The outcome must be read from the engine that made the failing call. Everything except Failed
// counts as a refusal, such as a database that is still in use.
void frm_Sys_Restore::reportFailure(const BackupRestore& engine, const QString& error) {
    if (engine.outcome() == BackupRestore::Outcome::Failed)
        us_show_error(QStringLiteral("frm_Sys_Restore.cmdOK_Click"), error);
    else
        MsgBox(error, MsgStyle::Exclamation);
}
