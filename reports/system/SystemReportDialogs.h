#pragma once
// The option dialogs of the system and master-list reports, each a declaration on the
// report dialog frame.
#include "reportengine/ReportDialog.h"

namespace reports {

// A master-list dialog by its form name: "Rep_Sys_Bank", "Rep_Sys_Bankbranch",
// "Rep_Sys_Prefix", "Rep_Sys_Type_bankbook", "Rep_Sys_Docruning", "Rep_Sys_Transport",
// "Rep_Sys_VenderCode", and the inventory's "Rep_Ic_ProductGroup", "Rep_Ic_Store",
// "Rep_Ic_Unit". Null for another name.
rpt::ReportDialog* makeMasterListDialog(const QString& formName);

class Rep_Sys_BankBook : public rpt::ReportDialog {
public:
    Rep_Sys_BankBook();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

class Rep_Sys_Person : public rpt::ReportDialog {
public:
    Rep_Sys_Person();
    // The chosen type of staff as a bound condition; empty for every type.
    static SqlCondition typeCondition(int item);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    SqlCondition searchCondition(const rpt::RangePairDecl& pair) const override;
};

class RepList_Employee : public rpt::ReportDialog {
public:
    RepList_Employee();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

class RepLogIn_LogOut : public rpt::ReportDialog {
public:
    RepLogIn_LogOut();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

class Rep_Sys_Permission : public rpt::ReportDialog {
public:
    Rep_Sys_Permission();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

}  // namespace reports
