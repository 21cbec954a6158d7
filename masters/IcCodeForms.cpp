/*
 * Builds the code-and-name forms for stores, units and product groups from one shared
 * implementation. Each form's Texts() supplies table, columns, captions and control names;
 * Descriptor turns them into the settings of the record-form base, and the constructor creates the
 * two boxes and binds them to their columns. After that the base drives the form and calls back
 * into Checks and ClearData.
 */
#include "masters/IcCodeForms.h"

#include <QLineEdit>

namespace {
QString u(const char* text) { return QString::fromUtf8(text); }
}  // namespace

// Static because it runs as an argument of the base constructor, before any member of this form
// exists; it may use only the texts.
RecordFormDescriptor IcCodeForm::Descriptor(const IcCodeFormTexts& t) {
    RecordFormDescriptor d;
    d.formName = u(t.formName);
    d.heading = u(t.heading);
    d.table = u(t.table);
    d.keyColumns = {u(t.keyColumn)};
    d.code = t.kind;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก ") + u(t.keyCaption);
    // The %1 stays in the text as the place for the code. For stores the message reads "รหัสคลัง
    // %1", then the duplicate tail on a second line.
    d.duplicateKeyMessage = u(t.keyCaption) + QStringLiteral(" %1\n") + u(t.duplicateTail);
    d.inUseMessage = u(t.keyCaption) + QStringLiteral("  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

IcCodeForm::IcCodeForm(const IcCodeFormTexts& t, QWidget* parent) : RecordForm(Descriptor(t), parent) {
    m_code = new QLineEdit(Body());
    m_code->setObjectName(u(t.keyBoxName));
    AddField(u(t.keyCaption), m_code);
    Bind(u(t.keyColumn), m_code);

    // Kept as a member because Checks builds its message long after the constructor, and the texts
    // themselves are not stored.
    m_nameCaption = u(t.nameCaption);
    m_name = new QLineEdit(Body());
    m_name->setObjectName(u(t.nameBoxName));
    AddField(u(t.nameCaption), m_name);
    Bind(u(t.nameColumn), m_name);
}

RecordChecks IcCodeForm::Checks() {
    RecordCheck named;
    // Trimmed first, so a name of spaces alone counts as missing.
    named.holds = [this] { return !m_name->text().trimmed().isEmpty(); };
    named.message = QStringLiteral("ไม่มีการบันทึก ") + m_nameCaption;
    named.focus = m_name;
    return {named};
}

void IcCodeForm::ClearData() {
    RecordForm::ClearData();
    m_code->setFocus(Qt::OtherFocusReason);
}

const IcCodeFormTexts& frm_Ic_Store::Texts() {
    // Filled by position, and nearly all fields are plain strings: two swapped entries would still
    // compile and bind the wrong column or caption.
    static const IcCodeFormTexts t{"frm_Ic_Store",
                                   "ข้อมูลคลังสินค้า",
                                   "tb_ic_store",
                                   "storeid",
                                   "storename",
                                   CodeKind::Store,
                                   "txtstoreid",
                                   "txtStoreName",
                                   "รหัสคลัง",
                                   "ชื่อคลัง",
                                   "ซ้ำกับรหัสคลังที่มีอยู่แล้ว โปรดระบุใหม่.."};
    return t;
}

// The base part is constructed first, so codeBox() and nameBox() already return the finished
// boxes; the two members are second names for them, not further widgets.
frm_Ic_Store::frm_Ic_Store(QWidget* parent)
    : IcCodeForm(Texts(), parent), txtstoreid(codeBox()), txtStoreName(nameBox()) {}

const IcCodeFormTexts& frm_Ic_Unit::Texts() {
    static const IcCodeFormTexts t{"frm_Ic_Unit",
                                   "ข้อมูลหน่วยนับ",
                                   "tb_ic_unit",
                                   "unitid",
                                   "unitname",
                                   CodeKind::Unit,
                                   "txtUnitID",
                                   "txtUnitName",
                                   "รหัสหน่วยนับ",
                                   "ชื่อหน่วยนับ",
                                   "ซ้ำกับรหัสหน่วยนับที่มีอยู่แล้ว โปรดระบุใหม่.."};
    return t;
}

frm_Ic_Unit::frm_Ic_Unit(QWidget* parent) : IcCodeForm(Texts(), parent), txtUnitID(codeBox()), txtUnitName(nameBox()) {}

const IcCodeFormTexts& frm_Ic_Productgroup::Texts() {
    static const IcCodeFormTexts t{"frm_Ic_Productgroup",
                                   "ข้อมูลกลุ่มสินค้า",
                                   "tb_ic_productgroup",
                                   "groupid",
                                   "groupname",
                                   CodeKind::ProductGroup,
                                   "txtgroupid",
                                   "txtGroupName",
                                   "รหัสกลุ่มสินค้า",
                                   "ชื่อกลุ่มสินค้า",
                                   "ซ้ำกับรหัสกลุ่มสินค้าที่มีอยู่แล้ว โปรดระบุใหม่.."};
    return t;
}

frm_Ic_Productgroup::frm_Ic_Productgroup(QWidget* parent)
    : IcCodeForm(Texts(), parent), txtgroupid(codeBox()), txtGroupName(nameBox()) {}
