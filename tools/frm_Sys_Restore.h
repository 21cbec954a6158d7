#pragma once
// Restore of a company database from a backup archive.
#include "tools/frm_Sys_BackupBase.h"

class BackupRestore;

class frm_Sys_Restore : public frm_Sys_BackupBase {
    Q_OBJECT
public:
    explicit frm_Sys_Restore(QWidget* parent = nullptr, BackupReach reach = BackupReach::LoggedInCompany);

    // Shows what the first line of the chosen archive tells.
    void showInfo();

protected:
    void cmdOK_Click() override;
    void cmdBrowse_Click() override;

private:
    // A refusal in a message box, a failure in the error window.
    void reportFailure(const BackupRestore& engine, const QString& error);
};
