#include "masters/frm_Sys_BankBranch.h"

#include <QLineEdit>

RecordFormDescriptor frm_Sys_BankBranch::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_BankBranch");
    d.heading = QStringLiteral("ข้อมูลสาขาธนาคาร");
    d.table = QStringLiteral("tb_sys_bankbranch");
    d.keyColumns = {QStringLiteral("bankbranchid")};
    d.findSql = QStringLiteral("select bankbranchid,bankbranchname from tb_sys_bankbranch ");
    d.findCaptions = QStringLiteral("รหัสสาขาธนาคาร,ชื่อสาขาสาขาธนาคาร|bankbranchid,bankbranchname");
    d.searchKind = 80;
    d.searchDefaultColumn = 1;
    d.seriesKind = 58;  // SYS03
    d.useKind = 28;     // v_used_tb_sys_bankbranch
    d.usePlaces = {
        {QStringLiteral("tb_sys_bankbook"), QStringLiteral("bankbranchid"), QStringLiteral("ข้อมูลบัญชีเงินฝาก")},
        {QStringLiteral("tb_chq_chequetrans"), QStringLiteral("bankbranchid"), QStringLiteral("เช็ครับ/เช็คจ่าย")},
    };
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสสาขาธนาคาร");
    d.duplicateKeyMessage = QStringLiteral("รหัสสาขาธนาคาร %1\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("รหัสสาขาธนาคาร  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

frm_Sys_BankBranch::frm_Sys_BankBranch(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtBankBranchID = new QLineEdit(Body());
    txtBankBranchID->setObjectName(QStringLiteral("txtBankBranchID"));
    AddField(QStringLiteral("รหัสสาขาธนาคาร"), txtBankBranchID);
    Bind(QStringLiteral("bankbranchid"), txtBankBranchID);

    txtbankbranchname = new QLineEdit(Body());
    txtbankbranchname->setObjectName(QStringLiteral("txtbankbranchname"));
    AddField(QStringLiteral("ชื่อสาขาธนาคาร"), txtbankbranchname);
    Bind(QStringLiteral("bankbranchname"), txtbankbranchname);
}
