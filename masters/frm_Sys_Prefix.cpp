/*
 * Edits the name prefixes of tb_sys_prefix, a code and a name each. Descriptor() gives the
 * record-form base its table, key column and messages, and the constructor then adds a box for
 * each of the two columns. Of the base's steps this class overrides clearing alone.
 */
#include "masters/frm_Sys_Prefix.h"

#include "schema/MenuIds.h"

#include <QLineEdit>

RecordFormDescriptor frm_Sys_Prefix::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_Prefix");
    d.heading = QStringLiteral("ข้อมูลคำนำหน้า");
    d.table = QStringLiteral("tb_sys_prefix");
    d.keyColumns = {QStringLiteral("prefixid")};
    d.code = CodeKind::Prefix;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสคำนำหน้า");
    d.duplicateKeyMessage = QStringLiteral("รหัสคำนำหน้า %1  ซ้ำกับรหัสคำนำหน้าที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("รหัสคำนำหน้า  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

frm_Sys_Prefix::frm_Sys_Prefix(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtID = AddTextField(QStringLiteral("รหัสคำนำหน้า"), QStringLiteral("txtID"), QStringLiteral("prefixid"));

    txtName = AddTextField(QStringLiteral("ชื่อคำนำหน้า"), QStringLiteral("txtName"), QStringLiteral("prefixname"));
}

void frm_Sys_Prefix::ClearData() {
    RecordForm::ClearData();
    // Set after the base has cleared the fields, so that nothing done there can move the focus
    // away again.
    txtID->setFocus(Qt::OtherFocusReason);
}
