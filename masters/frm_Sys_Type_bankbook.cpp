#include "masters/frm_Sys_Type_bankbook.h"

#include <QLineEdit>

RecordFormDescriptor frm_Sys_Type_bankbook::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_Type_bankbook");
    d.heading = QStringLiteral("ข้อมูลประเภทเงินฝาก");
    d.table = QStringLiteral("tb_sys_type_bankbook");
    d.keyColumns = {QStringLiteral("typeid")};
    d.findSql = QStringLiteral("select typeid,typename from tb_sys_type_bankbook");
    d.findCaptions = QStringLiteral("รหัสประเภทเงินฝาก,ชื่อประเภทเงินฝาก|typeid,typename");
    d.searchKind = 94;
    d.searchDefaultColumn = 1;
    d.seriesKind = 66;  // SYS13
    d.useKind = 21;     // v_used_tb_sys_type_bankbook: bank books only, not cheque rows
    d.usePlaces = {
        {QStringLiteral("tb_sys_bankbook"), QStringLiteral("acc_type"), QStringLiteral("ข้อมูลบัญชีเงินฝาก")},
    };
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสประเภทเงินฝาก");
    d.duplicateKeyMessage = QStringLiteral("รหัสประเภทเงินฝาก %1 ซ้ำกับรหัสประเภทเงินฝากที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("รหัสประเภทเงินฝาก  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

frm_Sys_Type_bankbook::frm_Sys_Type_bankbook(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtTypeID = new QLineEdit(Body());
    txtTypeID->setObjectName(QStringLiteral("txtTypeID"));
    AddField(QStringLiteral("รหัสประเภทเงินฝาก"), txtTypeID);
    Bind(QStringLiteral("typeid"), txtTypeID);

    txtTypeName = new QLineEdit(Body());
    txtTypeName->setObjectName(QStringLiteral("txtTypeName"));
    AddField(QStringLiteral("ชื่อประเภทเงินฝาก"), txtTypeName);
    Bind(QStringLiteral("typename"), txtTypeName);
}
