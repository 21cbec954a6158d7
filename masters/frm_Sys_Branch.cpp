#include "masters/frm_Sys_Branch.h"

#include "schema/MenuIds.h"

#include <QLineEdit>

RecordFormDescriptor frm_Sys_Branch::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_Branch");
    d.heading = QStringLiteral("ข้อมูลสาขา");
    d.table = QStringLiteral("tb_sys_branch");
    d.keyColumns = {QStringLiteral("branchid")};
    d.code = CodeKind::Branch;
    d.rightsWindow = QStringLiteral("frm_Sys_Bank");  // the bank form's rights govern branches too
    // No in-use lock: patterns and vouchers keep a deleted or re-keyed branch's old code.
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสสาขา");
    d.duplicateKeyMessage = QStringLiteral("รหัสสาขา %1 ซ้ำกับรหัสสาขาที่มีอยู่แล้ว โปรดระบุใหม่..");
    return d;
}

frm_Sys_Branch::frm_Sys_Branch(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtBranchID = AddTextField(QStringLiteral("รหัสสาขา"), QStringLiteral("txtBranchID"), QStringLiteral("branchid"));

    txtbranchname =
        AddTextField(QStringLiteral("ชื่อสาขา"), QStringLiteral("txtbranchname"), QStringLiteral("branchname"));
    txtbranchname->setMaxLength(100);  // the column holds 200; the box takes 100
}
