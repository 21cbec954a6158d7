#pragma once
// The layouts of the system and master-list reports, each a declaration on the listing
// frame: its title, columns, groups and what its events add.
#include "reportengine/ListingFrame.h"

#include <memory>

namespace reports {

// The seven master lists by name: "Dsr_Sys_Bank", "Dsr_Sys_BankBranch", "Dsr_Sys_Prefix",
// "Dsr_Sys_Docruning", "Dsr_Sys_Transport", "Dsr_Sys_Type_bankbook", "Dsr_Sys_VenderCode",
// and the inventory's "Dsr_Ic_ProductGroup", "Dsr_Ic_Store", "Dsr_Ic_Unit".
std::unique_ptr<rpt::Report> makeMasterList(const QString& name, const rpt::ReportParams& p);
// Bank books grouped by deposit type (byBank false) or by bank.
std::unique_ptr<rpt::Report> makeBankBookList(bool byBank, const rpt::ReportParams& p);
// Staff as cards (summary false) or one line each.
std::unique_ptr<rpt::Report> makePersonList(bool summary, const rpt::ReportParams& p);
std::unique_ptr<rpt::Report> makeEmployeeList(const rpt::ReportParams& p);
std::unique_ptr<rpt::Report> makeLoginHistory(const rpt::ReportParams& p);
std::unique_ptr<rpt::Report> makePermissionList(const rpt::ReportParams& p);

// The person-type text of a flagperson value.
QString personTypeText(const QVariant& flagperson);
// The four marks of a rights string (menu, add, delete, edit), by the rule the rights
// check itself applies.
QStringList permissionMarks(const QString& rights);
// The item name indented by its menu type.
QString indentedMenuName(const QString& menuType, const QString& menuName);

}  // namespace reports
