#include "masters/frm_Sys_Bankbook.h"

#include "control/Inkfield.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "widgets/TallyField.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kKindAccount = 14;  // ledger account
constexpr int kKindType = 21;     // deposit type
constexpr int kKindBank = 27;
constexpr int kKindBranch = 28;

QString u(const char* text) { return QString::fromUtf8(text); }

}  // namespace

RecordFormDescriptor frm_Sys_Bankbook::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_Bankbook");
    d.heading = QStringLiteral("ข้อมูลบัญชีเงินฝาก");
    d.table = QStringLiteral("tb_sys_bankbook");
    d.keyColumns = {QStringLiteral("acc_id"), QStringLiteral("acc_type")};
    d.findSql = QStringLiteral(
        "select tb_sys_bankbook.acc_id,tb_sys_bankbook.acc_name,"
        "COALESCE(tb_sys_bank.bankname, '') as bankname,"
        "COALESCE(tb_sys_bankbranch.bankbranchname, '') as bankbranchname, tb_sys_bankbook.acc_type "
        "from tb_sys_bankbook "
        "left outer join tb_sys_bankbranch on tb_sys_bankbook.bankbranchid = tb_sys_bankbranch.bankbranchid "
        "left outer join tb_sys_bank on tb_sys_bankbook.bankid = tb_sys_bank.bankid ");
    d.findCaptions = QStringLiteral(
        "เลขที่สมุดเงินฝาก,ชื่อเจ้าของบัญชี,ธนาคาร,สาขาธนาคาร,ประเภท|"
        "acc_id,acc_name,bankname,bankbranchname,acc_type");
    d.findKeyField = QStringLiteral("acc_id,acc_type");  // located by number and type together
    d.searchKind = 79;
    d.searchDefaultColumn = 1;
    d.useKind = 22;  // v_used_tb_sys_bankbook, by number alone
    d.usePlaces = {
        {QStringLiteral("tb_chq_transfer"), QStringLiteral("acc_id_out"), u("โอนเงินระหว่างบัญชี (บัญชีโอนออก)")},
        {QStringLiteral("tb_chq_transfer"), QStringLiteral("acc_id_in"), u("โอนเงินระหว่างบัญชี (บัญชีรับโอน)")},
        {QStringLiteral("tb_chq_chequetrans"), QStringLiteral("acc_id"), u("เช็ครับ/เช็คจ่าย")},
        {QStringLiteral("tb_chq_depositchq"), QStringLiteral("acc_id"), u("นำฝากเช็ค")},
        {QStringLiteral("tb_chq_chequeresult"), QStringLiteral("acc_id"), u("เช็คผ่าน/เช็คคืน")},
        {QStringLiteral("tb_chq_depositdraw"), QStringLiteral("acc_id"), u("ฝากเงินสด/ถอนเงินสด")},
        {QStringLiteral("tb_chq_incomeexpense"), QStringLiteral("acc_id"), u("รายได้/ค่าใช้จ่ายธนาคาร")},
        {QStringLiteral("tb_sys_transfermoney"), QStringLiteral("acc_bookid"), u("รายการโอนเงินของเอกสาร")},
    };
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก เลขที่สมุดเงินฝาก");
    // The pair test of Checks() names both parts; this one only stands behind it.
    d.duplicateKeyMessage = QStringLiteral("เลขที่สมุดเงินฝาก %1\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("เลขที่สมุดเงินฝาก  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

frm_Sys_Bankbook::frm_Sys_Bankbook(QWidget* parent) : RecordForm(Descriptor(), parent) {
    txtacc_id = new QLineEdit(Body());
    txtacc_id->setObjectName(QStringLiteral("txtacc_id"));
    AddField(QStringLiteral("เลขที่สมุดเงินฝาก"), txtacc_id);
    Bind(QStringLiteral("acc_id"), txtacc_id);

    txtacc_name = new QLineEdit(Body());
    txtacc_name->setObjectName(QStringLiteral("txtacc_name"));
    AddField(QStringLiteral("ชื่อเจ้าของบัญชี"), txtacc_name);
    Bind(QStringLiteral("acc_name"), txtacc_name);

    LookupSettings type;
    type.nameKind = kKindType;
    type.searchSql = QStringLiteral("select typeid,typename from tb_sys_type_bankbook");
    type.searchField = QStringLiteral("typeid");
    type.searchCaptions = QStringLiteral("รหัสประเภทเงินฝาก,ชื่อประเภทเงินฝาก|typeid,typename");
    type.searchKind = 94;
    type.window = QStringLiteral("frm_Sys_Type_bankbook");
    txtacc_type = AddLookup(QStringLiteral("ประเภทเงินฝาก"), QStringLiteral("acc_type"), QStringLiteral("txtacc_type"),
                            QStringLiteral("lblacc_type_name"), type);
    lblacc_type_name = m_lookups.value(txtacc_type)->label();

    LookupSettings bank;
    bank.nameKind = kKindBank;
    bank.searchSql = QStringLiteral("select bankid,bankname from tb_sys_bank ");
    bank.searchField = QStringLiteral("bankid");
    bank.searchCaptions = QStringLiteral("รหัสธนาคาร,ชื่อธนาคาร|bankid,bankname");
    bank.searchKind = 78;
    bank.window = QStringLiteral("frm_Sys_Bank");
    txtbankid = AddLookup(QStringLiteral("รหัสธนาคาร"), QStringLiteral("bankid"), QStringLiteral("txtbankid"),
                          QStringLiteral("lblBankname"), bank);
    lblBankname = m_lookups.value(txtbankid)->label();

    // Every branch is offered, whatever the bank: a branch belongs to no bank.
    LookupSettings branch;
    branch.nameKind = kKindBranch;
    branch.searchSql = QStringLiteral("select bankbranchid,bankbranchname from tb_sys_bankbranch ");
    branch.searchField = QStringLiteral("bankbranchid");
    branch.searchCaptions = QStringLiteral("รหัสสาขาธนาคาร,ชื่อสาขาสาขาธนาคาร|bankbranchid,bankbranchname");
    branch.searchKind = 80;
    branch.window = QStringLiteral("frm_Sys_BankBranch");
    txtBankBranchID = AddLookup(QStringLiteral("รหัสสาขาธนาคาร"), QStringLiteral("bankbranchid"),
                                QStringLiteral("txtBankBranchID"), QStringLiteral("lblBankbranchname"), branch);
    lblBankbranchname = m_lookups.value(txtBankBranchID)->label();

    // The search offers detail accounts only; a control account typed by hand still passes.
    LookupSettings account;
    account.nameKind = kKindAccount;
    account.searchSql = QStringLiteral("select accno,accname,typeid from tb_gl_accchart where flag =0 ");
    account.searchField = QStringLiteral("accno");
    account.searchCaptions = QStringLiteral("รหัสผังบัญชี,ชื่อผังบัญชี,หมวด|accno,accname,typeid");
    account.searchKind = 32;
    account.window = QStringLiteral("frm_Gl_Accchart");
    txtacc_no = AddLookup(QStringLiteral("รหัสผังบัญชี"), QStringLiteral("acc_no"), QStringLiteral("txtacc_no"),
                          QStringLiteral("lblaccname"), account);
    lblaccname = m_lookups.value(txtacc_no)->label();

    txtbf_term = new TallyField(Body());
    txtbf_term->setObjectName(QStringLiteral("txtbf_term"));
    AddField(QStringLiteral("ยอดยกมา"), txtbf_term);
    Bind(QStringLiteral("bf_term"), txtbf_term);
}

Inkfield* frm_Sys_Bankbook::AddLookup(const QString& caption, const QString& column, const QString& boxName,
                                      const QString& labelName, LookupSettings settings) {
    // A code picked with the mouse is still a change of the record.
    auto* lookup = new LookupBox(Body(), boxName, labelName, std::move(settings), [this] { MarkChanged(); });
    AddField(caption, lookup->row());
    Bind(column, lookup->box());  // the column's width limits what may be typed
    m_lookups.insert(lookup->box(), lookup);
    return lookup->box();
}

void frm_Sys_Bankbook::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);  // the look-up boxes fill their name labels as they change
    m_loadedType = textFromDb(rs.Value(QStringLiteral("acc_type")));
}

void frm_Sys_Bankbook::ClearData() {
    RecordForm::ClearData();
    m_loadedType.clear();
    for (LookupBox* lookup : std::as_const(m_lookups)) lookup->label()->clear();
}

bool frm_Sys_Bankbook::pairChanged() const {
    return txtacc_id->text().trimmed().compare(LoadedKey().trimmed(), Qt::CaseInsensitive) != 0 ||
           txtacc_type->Text().trimmed().compare(m_loadedType.trimmed(), Qt::CaseInsensitive) != 0;
}

bool frm_Sys_Bankbook::pairTaken() const {
    const QVariant n = conn().Scalar(
        QStringLiteral("SELECT COUNT(acc_id) AS c_rowcount FROM tb_sys_bankbook WHERE acc_id = ? AND acc_type = ?"),
        {txtacc_id->text().trimmed(), txtacc_type->Text().trimmed()});
    return toInteger(n) > 0;
}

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
