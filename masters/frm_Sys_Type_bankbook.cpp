/*
 * Edits the deposit types of tb_sys_type_bankbook, a code and a name each. Descriptor() supplies
 * the table, key column and messages and the constructor two boxes; the class overrides none of
 * the record-form base's steps for loading, clearing or saving.
 */
#include "masters/frm_Sys_Type_bankbook.h"

#include "schema/MenuIds.h"

#include <QLineEdit>

RecordFormDescriptor frm_Sys_Type_bankbook::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_Type_bankbook");
    d.heading = QStringLiteral("ข้อมูลประเภทเงินฝาก");
    d.table = QStringLiteral("tb_sys_type_bankbook");
    d.keyColumns = {QStringLiteral("typeid")};
    d.code = CodeKind::DepositType;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสประเภทเงินฝาก");
    d.duplicateKeyMessage = QStringLiteral("รหัสประเภทเงินฝาก %1 ซ้ำกับรหัสประเภทเงินฝากที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("รหัสประเภทเงินฝาก  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

frm_Sys_Type_bankbook::frm_Sys_Type_bankbook(QWidget* parent) : RecordForm(Descriptor(), parent) {
    // The column named for the code box is the descriptor's key column, so typeid has to change in
    // both places together.
    txtTypeID = AddTextField(QStringLiteral("รหัสประเภทเงินฝาก"), QStringLiteral("txtTypeID"), QStringLiteral("typeid"));

    txtTypeName =
        AddTextField(QStringLiteral("ชื่อประเภทเงินฝาก"), QStringLiteral("txtTypeName"), QStringLiteral("typename"));
}
