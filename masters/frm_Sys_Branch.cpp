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
    txtBranchID = new QLineEdit(Body());
    txtBranchID->setObjectName(QStringLiteral("txtBranchID"));
    AddField(QStringLiteral("รหัสสาขา"), txtBranchID);
    Bind(QStringLiteral("branchid"), txtBranchID);

    txtbranchname = new QLineEdit(Body());
    txtbranchname->setObjectName(QStringLiteral("txtbranchname"));
    AddField(QStringLiteral("ชื่อสาขา"), txtbranchname);
    Bind(QStringLiteral("branchname"), txtbranchname);
    txtbranchname->setMaxLength(100);  // the column holds 200; the box takes 100
}
