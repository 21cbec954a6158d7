/*
 * Edits one account of the chart. The constructor builds the fields and binds most of them to
 * columns; the base form moves those, and the overrides add the lists' numbers and the Y/N boxes
 * it isn't given. A save has to pass AcceptRecord, which judges what is typed, and the parent
 * look-up of Checks. An account that others name as their parent can be neither deleted nor given
 * another code.
 */
#include "ledger/frm_Gl_Accchart.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "documents/ledger/AccountChart.h"
#include "forms/LookupBox.h"
#include "forms/mLookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Numbers the items upward from firstValue and keeps that number as the item's data, which is what
// gets stored. With firstValue 1 the third item sits at index 2 and stores 3, so reordering the
// items or inserting one in the middle would change the meaning of records already saved.
QComboBox* list(QWidget* parent, const char* name, const QStringList& items, int firstValue) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (int i = 0; i < items.size(); ++i) c->addItem(items[i], firstValue + i);
    return c;
}

// The list's value, 0 when nothing is chosen (a stored null written back).
int listValue(const QComboBox* c) { return c->currentIndex() < 0 ? 0 : c->currentData().toInt(); }

}  // namespace

RecordFormDescriptor frm_Gl_Accchart::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Gl_Accchart");
    d.heading = QStringLiteral("ข้อมูลผังบัญชี");
    d.table = QStringLiteral("tb_gl_accchart");
    d.keyColumns = {QStringLiteral("accno")};
    // No field is bound to these two columns; MoveDb2FM and MoveFM2DB carry them by hand.
    d.extraColumns = {QStringLiteral("usedep"), QStringLiteral("usejob")};
    d.code = CodeKind::Account;
    // Every account, with its kind in words; the look-up boxes offer detail accounts only.
    d.findSearch = everyAccountSearch();
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสผังบัญชี");
    d.duplicateKeyMessage = QStringLiteral("รหัสผังบัญชี %1\nซ้ำกับรหัสผังบัญชีที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("รหัสผังบัญชี  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

frm_Gl_Accchart::frm_Gl_Accchart(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtAccno = AddTextField(QStringLiteral("รหัสผังบัญชี"), QStringLiteral("txtAccno"), QStringLiteral("accno"));

    txtAccname =
        AddTextField(QStringLiteral("ชื่อผังบัญชี (Thai)"), QStringLiteral("txtAccname"), QStringLiteral("accname"));

    txtaccname_eng =
        AddTextField(QStringLiteral("ชื่อผังบัญชี (Eng)"), QStringLiteral("txtaccname_eng"), QStringLiteral("accname_eng"));

    // Looks among control accounts only, and a change in the box marks the record as changed. The
    // box and its name label belong to this look-up; the two members below only point to them.
    m_parent = new LookupBox(Body(), QStringLiteral("txtparent"), QStringLiteral("lblparentname"),
                             CodeKind::ControlAccount, [this] { MarkChanged(); });
    txtparent = m_parent->box();
    lblparentname = m_parent->label();
    txtparent->setAllowAddnew(false);  // the form is this one
    AddField(QStringLiteral("รหัสผังบัญชีคุม"), m_parent->row());
    Bind(QStringLiteral("parent"), txtparent);

    cbolevel_acc = list(Body(), "cbolevel_acc",
                        {QStringLiteral("ระดับ 1"), QStringLiteral("ระดับ 2"), QStringLiteral("ระดับ 3"),
                         QStringLiteral("ระดับ 4"), QStringLiteral("ระดับ 5")},
                        1);
    AddField(QStringLiteral("ระดับบัญชี"), cbolevel_acc);
    Bind(QStringLiteral("level_acc"), cbolevel_acc);

    cboTypeid = list(Body(), "cboTypeid",
                     {QStringLiteral("สินทรัพย์"), QStringLiteral("หนี้สิ้น"), QStringLiteral("ทุน"), QStringLiteral("รายได้"),
                      QStringLiteral("ค่าใช้จ่าย")},
                     1);
    AddField(QStringLiteral("หมวด"), cboTypeid);
    Bind(QStringLiteral("typeid"), cboTypeid);

    // Counts from 0, unlike the two lists above: a detail account stores 0 and a control account
    // 1. The 0 that listValue gives for no choice therefore means a detail account here, while for
    // level and type it matches no item.
    cboflag = list(Body(), "cboflag", {QStringLiteral("บัญชีย่อย"), QStringLiteral("บัญชีคุม")}, 0);
    AddField(QStringLiteral("ประเภท"), cboflag);
    Bind(QStringLiteral("flag"), cboflag);

    chkUseDep = new QCheckBox(QStringLiteral("แยกแผนก"), Body());
    chkUseDep->setObjectName(QStringLiteral("chkUseDep"));
    AddRow(chkUseDep);
    chkUseJob = new QCheckBox(QStringLiteral("แยกโครงการ"), Body());
    chkUseJob->setObjectName(QStringLiteral("chkUseJob"));
    AddRow(chkUseJob);
}

// The base fills the bound fields first, so that the null flag handled after it ends up shown as a
// detail account.
void frm_Gl_Accchart::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    if (rs.Value(QStringLiteral("flag")).isNull()) cboflag->setCurrentIndex(0);
    // Anything other than Y leaves the box clear, and the next save then writes N.
    chkUseDep->setChecked(textFromDb(rs.Value(QStringLiteral("usedep"))) == QLatin1String("Y"));
    chkUseJob->setChecked(textFromDb(rs.Value(QStringLiteral("usejob"))) == QLatin1String("Y"));
}

// Runs after the base so that the numbers of the lists are what stays in the record: level 3
// writes 3, and a list without a choice writes 0.
void frm_Gl_Accchart::MoveFM2DB(Recordset& rs) {
    RecordForm::MoveFM2DB(rs);
    rs.SetValue(QStringLiteral("level_acc"), listValue(cbolevel_acc));
    rs.SetValue(QStringLiteral("typeid"), listValue(cboTypeid));
    rs.SetValue(QStringLiteral("flag"), listValue(cboflag));
    rs.SetValue(QStringLiteral("usedep"), chkUseDep->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    rs.SetValue(QStringLiteral("usejob"), chkUseJob->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

// A blank form starts as a level 1 detail account of the first type (stored as 1, 0 and 1), a
// level at which AcceptRecord asks for no parent.
void frm_Gl_Accchart::ClearData() {
    RecordForm::ClearData();
    cbolevel_acc->setCurrentIndex(0);
    cboTypeid->setCurrentIndex(0);
    cboflag->setCurrentIndex(0);
    lblparentname->clear();
}

// Returns true when the action must stop, the user having been told why; `what` is the action's
// name set into the message. Children are counted under the loaded code, not the typed one, since
// their rows still name the stored code. With no record loaded there is nothing to protect and it
// returns false.
bool frm_Gl_Accchart::refuseParent(const QString& what) {
    const QString code = LoadedKey();
    if (code.isEmpty()) return false;
    const qint64 children = accountChart::childCount(conn(), code);
    if (children == 0) return false;
    MsgBox(QStringLiteral("รหัสผังบัญชี  %1\nเป็นบัญชีคุมของบัญชีอื่น %2 บัญชี ไม่อนุญาติให้%3 .. ").arg(code).arg(children).arg(what),
           MsgStyle::Exclamation, kAppTitle);
    return true;
}

QString frm_Gl_Accchart::parentMissingText() const {
    return QStringLiteral("ไม่พบ รหัสผังบัญชีคุม [") + txtparent->Text() + u']';
}

// A parent typed is looked for in the save's own transaction.
RecordChecks frm_Gl_Accchart::Checks() {
    RecordCheck known;
    // Both callbacks read the box when they are called, so they see the parent as it stands at the
    // save and not when the list of checks was built.
    known.holds = [this] { return codeKnown(conn(), CodeKind::ControlAccount, txtparent->Text()); };
    known.messageText = [this] { return parentMissingText(); };
    known.focus = txtparent;
    known.inSave = true;
    return {known};
}

// Deleting a parent would leave its children naming an account that is gone.
bool frm_Gl_Accchart::AcceptDelete() { return !refuseParent(QStringLiteral("ลบ")); }

// Tests in turn for an account that is its own parent, a blank parent and a changed code. The
// first that fails shows its message, puts the focus on the field to correct and returns false,
// which refuses the record.
bool frm_Gl_Accchart::AcceptRecord() {
    // A level-1 account stands at the top and needs no parent; any other needs an existing one.
    const QString parent = txtparent->Text().trimmed();
    // No level chosen reads as 0 and counts as top too. A blank parent thus passes at level 1 and
    // is refused from level 2 on.
    const bool top = listValue(cbolevel_acc) <= 1;
    // Applies at every level. The blank test comes first, or an empty code beside an empty parent
    // would be reported as the same account.
    if (!parent.isEmpty() && parent == txtAccno->text().trimmed()) {
        MsgBox(QStringLiteral("รหัสผังบัญชีคุม [") + parent + QStringLiteral("] ต้องไม่ใช่บัญชีเดียวกัน"), MsgStyle::Information,
               kAppTitle);
        txtparent->setFocus();
        return false;
    }
    // A parent typed is looked for in the save's own transaction (Checks).
    if (parent.isEmpty() && !top) {
        MsgBox(parentMissingText(), MsgStyle::Information, kAppTitle);
        txtparent->setFocus();
        return false;
    }
    // A renamed code would leave the accounts below it without their parent.
    if (!IsAddNew() && txtAccno->text().trimmed() != LoadedKey() && refuseParent(QStringLiteral("เปลี่ยนรหัส"))) {
        // Reached only for a stored account with children whose code was retyped, say 1100 to
        // 1150; its other fields can be changed freely, and a new record skips the test.
        txtAccno->setFocus();
        return false;
    }
    return true;
}
