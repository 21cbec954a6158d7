#include "tools/frm_Sys_BackUp.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "upkeep/backup/BackupRestore.h"
#include "widgets/modCommonDlg.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>

frm_Sys_BackUp::frm_Sys_BackUp(QWidget* parent, BackupReach reach)
    : frm_Sys_BackupBase(QStringLiteral("สำรองข้อมูล"), QStringLiteral("บันทึกไปที่แฟ้ม"), reach, parent) {
    setObjectName(QStringLiteral("frm_Sys_BackUp"));
    cboDataGroup_Click();
}

// A new group gets its own default archive name in the folder already chosen.
void frm_Sys_BackUp::cboDataGroup_Click() {
    const QString group = groupId();
    if (group.isEmpty()) return;
    const QString current = txtFile->text().trimmed();
    const QString folder = !current.isEmpty()      ? QFileInfo(current).absolutePath()
                           : !gs_apppath.isEmpty() ? gs_apppath
                                                   : QDir::currentPath();
    txtFile->setText(
        QDir::toNativeSeparators(QDir(folder).filePath(BackupRestore::backupFilename(group, QDate::currentDate()))));
}

void frm_Sys_BackUp::cmdBrowse_Click() {
    const QString path =
        chooseFile(this, windowTitle(), txtFile->text(), QStringLiteral("แฟ้มสำรองข้อมูล (*.zip)"), FileChoice::Save);
    if (!path.isEmpty()) txtFile->setText(QDir::toNativeSeparators(path));
}

void frm_Sys_BackUp::cmdOK_Click() {
    if (isBusy()) return;
    const QString group = groupId();
    if (group.isEmpty()) {
        MsgBox(QStringLiteral("โปรดเลือกข้อมูลบริษัท.."), MsgStyle::Exclamation);
        return;
    }
    QString path = QDir::fromNativeSeparators(txtFile->text().trimmed());
    if (path.isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุไฟล์.."), MsgStyle::Exclamation);
        return;
    }
    if (!path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".zip");
        txtFile->setText(QDir::toNativeSeparators(path));
    }
    if (QFileInfo::exists(path) &&
        MsgBox(QStringLiteral("แฟ้ม %1 มีอยู่แล้ว ต้องการเขียนทับหรือไม่").arg(QDir::toNativeSeparators(path)),
               MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2) != MsgAnswer::Yes)
        return;

    std::unique_ptr<Connection> own;
    Connection* conn = openConnection(own);
    if (!conn) return;

    BackupRestore engine;
    QString error;
    setBusy(true);
    const bool ok = engine.backupDatabase(
        *conn, path, [this](int p) { showProgress(p); }, &error);
    setBusy(false);
    own.reset();
    if (ok) {
        MsgBox(QStringLiteral("สำรองข้อมูลเสร็จเรียบร้อย..\n") + QDir::toNativeSeparators(path), MsgStyle::Information);
    } else if (engine.outcome() == BackupRestore::Outcome::Refused) {
        prgProgress->setValue(0);
        MsgBox(error, MsgStyle::Exclamation);
    } else {
        prgProgress->setValue(0);
        us_show_error(QStringLiteral("frm_Sys_BackUp.cmdOK_Click"), error);
    }
}
