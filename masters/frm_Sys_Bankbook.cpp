/*
 * Keeps bank books under a key of two parts, the account number and the deposit type. The base
 * remembers the loaded number, and this form remembers the loaded type beside it in m_loadedType,
 * so that pairChanged can tell whether the key was edited. AddLookup records the look-up behind
 * each code box in m_lookups, through which the constructor, ClearData and Checks reach the name
 * labels and the existence tests.
 */
#include "masters/frm_Sys_Bankbook.h"

#include "control/Inkfield.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "forms/mLookup.h"
#include "schema/MenuIds.h"
#include "widgets/TallyField.h"

#include <QLabel>
#include <QLineEdit>

RecordFormDescriptor frm_Sys_Bankbook::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_Bankbook");
    d.heading = QStringLiteral("ข้อมูลบัญชีเงินฝาก");
    d.table = QStringLiteral("tb_sys_bankbook");
    d.keyColumns = {QStringLiteral("acc_id"), QStringLiteral("acc_type")};
    d.code = CodeKind::BankBook;
    d.findKeyField = QStringLiteral("acc_id,acc_type");  // located by number and type together
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก เลขที่สมุดเงินฝาก");
    // The pair test of Checks() names both parts; this one only stands behind it.
    d.duplicateKeyMessage = QStringLiteral("เลขที่สมุดเงินฝาก %1\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("เลขที่สมุดเงินฝาก  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

frm_Sys_Bankbook::frm_Sys_Bankbook(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtacc_id = AddTextField(QStringLiteral("เลขที่สมุดเงินฝาก"), QStringLiteral("txtacc_id"), QStringLiteral("acc_id"));

    txtacc_name =
        AddTextField(QStringLiteral("ชื่อเจ้าของบัญชี"), QStringLiteral("txtacc_name"), QStringLiteral("acc_name"));

    txtacc_type = AddLookup(QStringLiteral("ประเภทเงินฝาก"), QStringLiteral("acc_type"), QStringLiteral("txtacc_type"),
                            QStringLiteral("lblacc_type_name"), CodeKind::DepositType);
    // The map has an entry only for boxes made by AddLookup, so the label can be fetched only
    // after that call; for another box value() would give a null pointer.
    lblacc_type_name = m_lookups.value(txtacc_type)->label();

    txtbankid = AddLookup(QStringLiteral("รหัสธนาคาร"), QStringLiteral("bankid"), QStringLiteral("txtbankid"),
                          QStringLiteral("lblBankname"), CodeKind::Bank);
    lblBankname = m_lookups.value(txtbankid)->label();

    txtBankBranchID =
        AddLookup(QStringLiteral("รหัสสาขาธนาคาร"), QStringLiteral("bankbranchid"), QStringLiteral("txtBankBranchID"),
                  QStringLiteral("lblBankbranchname"), CodeKind::BankBranch);
    lblBankbranchname = m_lookups.value(txtBankBranchID)->label();

    txtacc_no = AddLookup(QStringLiteral("รหัสผังบัญชี"), QStringLiteral("acc_no"), QStringLiteral("txtacc_no"),
                          QStringLiteral("lblaccname"), CodeKind::Account);
    lblaccname = m_lookups.value(txtacc_no)->label();

    txtbf_term = new TallyField(Body());
    txtbf_term->setObjectName(QStringLiteral("txtbf_term"));
    AddField(QStringLiteral("ยอดยกมา"), txtbf_term);
    Bind(QStringLiteral("bf_term"), txtbf_term);
}

// Returns the code box, which is also the key of its look-up in m_lookups.
Inkfield* frm_Sys_Bankbook::AddLookup(const QString& caption, const QString& column, const QString& boxName,
                                      const QString& labelName, CodeKind kind) {
    // A code picked with the mouse is still a change of the record.
    LookupBox* lookup = AddLookupField(caption, boxName, labelName, kind, column);  // the column limits the box
    m_lookups.insert(lookup->box(), lookup);
    return lookup->box();
}

void frm_Sys_Bankbook::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);  // the look-up boxes fill their name labels as they change
    // Remembered as loaded, before the user can edit the box, because pairChanged measures the
    // edited type against it.
    m_loadedType = textFromDb(rs.Value(QStringLiteral("acc_type")));
}

void frm_Sys_Bankbook::ClearData() {
    RecordForm::ClearData();
    m_loadedType.clear();
    // as_const keeps the loop from detaching the hash, which would copy it if it were shared.
    for (LookupBox* lookup : std::as_const(m_lookups)) lookup->label()->clear();
}

// Compares without outer spaces and letter case, so retyping "ab-1" as "AB-1 " does not count as a
// new key.
bool frm_Sys_Bankbook::pairChanged() const {
    return txtacc_id->text().trimmed().compare(LoadedKey().trimmed(), Qt::CaseInsensitive) != 0 ||
           txtacc_type->Text().trimmed().compare(m_loadedType.trimmed(), Qt::CaseInsensitive) != 0;
}

// A stored record would find its own pair here, so this is asked only for a new record or a
// changed pair.
bool frm_Sys_Bankbook::pairTaken() const {
    return codePairExists(conn(), CodeKind::BankBook, txtacc_id->text().trimmed(), txtacc_type->Text().trimmed());
}

// The checks are listed from the type being given, through the codes existing, to the pair being
// free. The tests and message texts are lambdas that read the boxes when they are run, not when
// the list is built.
RecordChecks frm_Sys_Bankbook::Checks() {
    RecordChecks checks;

    RecordCheck typeGiven;
    typeGiven.holds = [this] { return !txtacc_type->Text().trimmed().isEmpty(); };
    typeGiven.message = QStringLiteral("ไม่มีการบันทึก ประเภทเงินฝาก");
    typeGiven.focus = txtacc_type;
    checks.append(typeGiven);

    // Each code given must exist; an empty bank, branch or ledger account passes.
    struct Exists {
        Inkfield* box;
        const char* what;
    };
    const Exists codes[] = {
        {txtacc_type, "ประเภทเงินฝาก"},
        {txtbankid, "รหัสธนาคาร"},
        {txtBankBranchID, "รหัสสาขาธนาคาร"},
        {txtacc_no, "รหัสผังบัญชี"},
    };
    for (const Exists& c : codes) {
        Inkfield* box = c.box;
        const LookupBox* lookup = m_lookups.value(box);
        // Copied into the message lambda by value, since the codes array is gone once Checks
        // returns.
        const QString what = QString::fromUtf8(c.what);
        RecordCheck exists;
        exists.holds = [lookup] { return lookup->exists(); };
        exists.messageText = [box, what] {
            return QStringLiteral("ไม่พบ ") + what + QStringLiteral(" [") + box->Text() + QLatin1Char(']');
        };
        exists.focus = box;
        checks.append(exists);
    }

    // Number and type together are the key: a new pair, or a changed one, must be free.
    RecordCheck pairFree;
    // A record loaded as 123 with type S and left so passes without a query; changing the type to
    // C makes pairChanged true, and the pair 123 and C is then looked up.
    pairFree.holds = [this] { return !(IsAddNew() || pairChanged()) || !pairTaken(); };
    pairFree.messageText = [this] {
        return QStringLiteral("เลขที่สมุดเงินฝาก ") + txtacc_id->text() + QLatin1Char('\n') +
               QStringLiteral("ประเภทเงินฝาก ") + txtacc_type->Text() + QLatin1Char('\n') +
               QStringLiteral("ซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
    };
    // The number box is locked while the number is in use: then the type takes the focus.
    pairFree.focus = txtacc_id->isEnabled() ? static_cast<QWidget*>(txtacc_id) : static_cast<QWidget*>(txtacc_type);
    checks.append(pairFree);
    return checks;
}
