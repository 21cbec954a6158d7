#include "masters/frm_Sys_Prefix.h"

#include <QLineEdit>

RecordFormDescriptor frm_Sys_Prefix::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_Prefix");
    d.heading = QStringLiteral("ข้อมูลคำนำหน้า");
    d.table = QStringLiteral("tb_sys_prefix");
    d.keyColumns = {QStringLiteral("prefixid")};
    d.findSql = QStringLiteral("select prefixid,prefixname from tb_sys_prefix ");
    d.findCaptions = QStringLiteral("รหัสคำนำหน้า,ชื่อคำนำหน้า|prefixid,prefixname");
    d.searchKind = 91;
    d.searchDefaultColumn = 1;
    d.seriesKind = 63;  // SYS08
    d.useKind = 20;     // v_used_tb_sys_prefix
    d.usePlaces = {
        {QStringLiteral("tb_ap_person"), QStringLiteral("prefixid"), QStringLiteral("ข้อมูลผู้จำหน่าย")},
        {QStringLiteral("tb_ar_person"), QStringLiteral("prefixid"), QStringLiteral("ข้อมูลลูกค้า")},
        {QStringLiteral("tb_sys_person"), QStringLiteral("prefixid"), QStringLiteral("ข้อมูลพนักงาน")},
    };
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสคำนำหน้า");
    d.duplicateKeyMessage = QStringLiteral("รหัสคำนำหน้า %1  ซ้ำกับรหัสคำนำหน้าที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("รหัสคำนำหน้า  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

frm_Sys_Prefix::frm_Sys_Prefix(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtID = new QLineEdit(Body());
    txtID->setObjectName(QStringLiteral("txtID"));
    AddField(QStringLiteral("รหัสคำนำหน้า"), txtID);
    Bind(QStringLiteral("prefixid"), txtID);

    txtName = new QLineEdit(Body());
    txtName->setObjectName(QStringLiteral("txtName"));
    AddField(QStringLiteral("ชื่อคำนำหน้า"), txtName);
    Bind(QStringLiteral("prefixname"), txtName);
}

void frm_Sys_Prefix::ClearData() {
    RecordForm::ClearData();
    txtID->setFocus(Qt::OtherFocusReason);
}
