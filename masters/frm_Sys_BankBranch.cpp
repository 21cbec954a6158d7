/*
 * Describes the branch table to the record-form base and adds the two text boxes; the class
 * overrides none of the base's hooks, so loading, checking and saving are the base's work.
 */
#include "masters/frm_Sys_BankBranch.h"

#include "schema/MenuIds.h"

#include <QLineEdit>

RecordFormDescriptor frm_Sys_BankBranch::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_BankBranch");
    d.heading = QStringLiteral("ข้อมูลสาขาธนาคาร");
    d.table = QStringLiteral("tb_sys_bankbranch");
    // The code alone is the key, with no bank beside it, so one branch code cannot stand for
    // branches of two banks.
    d.keyColumns = {QStringLiteral("bankbranchid")};
    d.code = CodeKind::BankBranch;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสสาขาธนาคาร");
    d.duplicateKeyMessage = QStringLiteral("รหัสสาขาธนาคาร %1\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("รหัสสาขาธนาคาร  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

frm_Sys_BankBranch::frm_Sys_BankBranch(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtBankBranchID = AddTextField(QStringLiteral("รหัสสาขาธนาคาร"), QStringLiteral("txtBankBranchID"),
                                   QStringLiteral("bankbranchid"));

    txtbankbranchname = AddTextField(QStringLiteral("ชื่อสาขาธนาคาร"), QStringLiteral("txtbankbranchname"),
                                     QStringLiteral("bankbranchname"));
}
