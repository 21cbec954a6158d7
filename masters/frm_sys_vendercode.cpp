/*
 * Edits pairs of customer code and vendor code, where both halves together form the key.
 * LoadedKey() serves for the customer half, so MoveDb2FM() keeps the loaded vendor code in
 * m_loadedVender and ClearData() drops it. PairChanged() compares the boxes with those two values,
 * and Checks() uses it to test for a duplicate pair when the key is new or altered.
 */
#include "masters/frm_sys_vendercode.h"

#include "control/Inkfield.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "forms/LookupBox.h"
#include "forms/mLookup.h"
#include "schema/MenuIds.h"
#include "settings/CompanySettings.h"

#include <QLabel>
#include <QLineEdit>

RecordFormDescriptor frm_sys_vendercode::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_sys_vendercode");
    d.heading = QStringLiteral("VENDER CODE");
    d.table = QStringLiteral("tb_sys_vendercode");
    d.keyColumns = {QStringLiteral("personid"), QStringLiteral("vendercode")};
    d.code = CodeKind::VendorCode;
    d.findKeyField = QStringLiteral("personid,vendercode");
    d.rightsWindow = QStringLiteral("frm_Ar_Person");  // the customer form's rights
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสลูกค้า");
    // The pair test of Checks() comes first; this one only sees a pair taken in between.
    d.duplicateKeyMessage = QStringLiteral("รหัสลูกค้า %1\nVENDER/SUP ซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
    return d;
}

frm_sys_vendercode::frm_sys_vendercode(QWidget* parent) : RecordForm(Descriptor(), parent) {
    // A customer picked in the search is no key stroke of the record: it leaves it unchanged.
    auto* customerBox =
        new LookupBox(Body(), QStringLiteral("txtPersonid"), QStringLiteral("lblPersonname"), CodeKind::Customer);
    txtPersonid = customerBox->box();
    lblPersonname = customerBox->label();
    lblPersonname->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
    AddField(QStringLiteral("รหัสลูกค้า"), customerBox->row());
    // The lookup row is added as a ready-made field without naming a column, so its box is tied to
    // personid here; AddTextField() takes the column itself.
    Bind(QStringLiteral("personid"), txtPersonid);

    txtVenderCode =
        AddTextField(QStringLiteral("VENDER CODE"), QStringLiteral("txtVenderCode"), QStringLiteral("vendercode"));
    setTabOrder(txtPersonid->Text1(), txtVenderCode);
}

void frm_sys_vendercode::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    m_loadedVender = textFromDb(rs.Value(QStringLiteral("vendercode")));
}

void frm_sys_vendercode::ClearData() {
    RecordForm::ClearData();
    m_loadedVender.clear();
}

// A new record, or a stored one whose customer or vendor code was changed.
bool frm_sys_vendercode::PairChanged() const {
    if (IsAddNew()) return true;
    auto differs = [](const QString& typed, const QString& loaded) {
        return typed.trimmed().compare(loaded.trimmed(), Qt::CaseInsensitive) != 0;
    };
    return differs(txtPersonid->Text(), LoadedKey()) || differs(txtVenderCode->text(), m_loadedVender);
}

bool frm_sys_vendercode::pairTaken() const {
    return companySettings::vendorCodeHeld(conn(), txtPersonid->Text(), txtVenderCode->text());
}

// The conditions read the boxes when they are called, not when the list is built. Texts that quote
// what was typed are functions for the same reason, while the fixed text is a plain message.
RecordChecks frm_sys_vendercode::Checks() {
    RecordCheck venderGiven;
    venderGiven.holds = [this] { return !txtVenderCode->text().trimmed().isEmpty(); };
    venderGiven.message = QStringLiteral("ไม่มีการบันทึก VENDER CODE");
    venderGiven.focus = txtVenderCode;

    RecordCheck customerExists;
    customerExists.holds = [this] { return codeExists(CodeKind::Customer, txtPersonid->Text().trimmed()); };
    customerExists.messageText = [this] {
        return QStringLiteral("ไม่พบ รหัสลูกค้า [") + txtPersonid->Text().trimmed() + QStringLiteral("]");
    };
    customerExists.focus = txtPersonid->Text1();

    RecordCheck pairFree;
    // An unchanged pair passes without a query. Without that test a stored record would find its
    // own row and could not be saved again.
    pairFree.holds = [this] { return !PairChanged() || !pairTaken(); };
    pairFree.messageText = [this] {
        return QStringLiteral("รหัสลูกค้า ") + txtPersonid->Text() + QStringLiteral("\nVENDER/SUP ") +
               txtVenderCode->text() + QStringLiteral(" ซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
    };
    pairFree.focus = txtPersonid->Text1();

    // From the plain to the costly: a filled vendor code first, then a known customer, then the
    // search for the pair.
    return {venderGiven, customerExists, pairFree};
}
