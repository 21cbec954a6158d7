#pragma once
// Backup of a company database to a zipped text dump.
#include "tools/frm_Sys_BackupBase.h"

class frm_Sys_BackUp : public frm_Sys_BackupBase {
    Q_OBJECT
public:
    explicit frm_Sys_BackUp(QWidget* parent = nullptr, BackupReach reach = BackupReach::LoggedInCompany);

protected:
    void cmdOK_Click() override;
    void cmdBrowse_Click() override;
    void cboDataGroup_Click() override;
};
