/*
 * Turns what the user picks in a report dialog into a database query and a matching layout. Each
 * dialog declares its range boxes and options in its constructor; query and makeReport later read
 * them from the parameters by the same names, so a renamed box must be changed in each place.
 * Choices are read by position, and where query and makeReport share one, both must read it alike,
 * or rows would be sorted one way and grouped another. The plain master lists share one dialog
 * class driven by a table, while the other reports have classes of their own.
 */
#include "reports/system/SystemReportDialogs.h"

#include "core/cKeelwork.h"
#include "reports/system/SystemLayouts.h"

#include <QComboBox>

using namespace rpt;

namespace reports {

namespace {

// For the Thai captions, which are UTF-8 in the source; names of boxes and columns are ASCII and
// go through fromLatin1 instead.
QString t(const char* s) { return QString::fromUtf8(s); }

// One master list: its dialog, its single code pair, its query and its layout.
struct MasterListDecl {
    // Exact name by which makeMasterListDialog finds the entry. Its beginning matters too: forms
    // starting with "Rep_Ic_" also print when nothing matches. The text fields are pointers to
    // literals, which live as long as the program, so entries can be copied freely.
    const char* form;
    const char* caption;
    // Name of the range boxes and also the key under which query finds their values.
    const char* pair;
    const char* pairCaption;
    // Label that shows the name for a code; empty for the journal books.
    const char* label;
    int nameKind;
    CodeKind codes;  // search and add-new window of the range boxes
    // Column the range is applied to in the WHERE part, so it must be a real column and not an
    // alias: the numbering list filters on id, though it is selected as typeid. The transport list
    // names its table as well, because transportid occurs in two of the joined tables.
    const char* rangeColumn;
    // The query up to its conditions. Its column names and aliases are what the layout's columns
    // refer to.
    QString select;
    // The whole clause. For transport and vendor codes the layout depends on it, since equal codes
    // must follow each other.
    const char* orderBy;
    // Must be a name that makeMasterList knows; for any other it returns null.
    const char* layout;
};

const QVector<MasterListDecl>& masterLists() {
    // Built on the first call and kept, so the references handed out stay valid. In the transport
    // entry the right outer joins keep kinds that have no rates, with a null unitid that the
    // layout then leaves out of its count. In the numbering entry running_yn becomes R for 1 and N
    // for anything else, null included.
    static const QVector<MasterListDecl> lists = {
        {"Rep_Sys_Bank", "รายงาน - ข้อมูลธนาคาร", "txtbankid", "รหัสธนาคาร", "lblBankname", 27, CodeKind::Bank, "bankid",
         QStringLiteral("SELECT * from tb_sys_bank "), "ORDER BY bankid ", "Dsr_Sys_Bank"},
        {"Rep_Sys_Bankbranch", "รายงาน - ข้อมูลสาขาธนาคาร", "txtBankBranchID", "รหัสสาขาธนาคาร", "lblBankbranchname", 28,
         CodeKind::BankBranch, "bankbranchid", QStringLiteral("SELECT * from tb_sys_bankbranch "),
         "ORDER BY bankbranchid ", "Dsr_Sys_BankBranch"},
        {"Rep_Sys_Prefix", "รายงาน - ข้อมูลคำนำหน้า", "txtPrefixID", "รหัสคำนำหน้า", "lblPrefixName", 20, CodeKind::Prefix,
         "prefixid", QStringLiteral("SELECT prefixid,prefixname From tb_sys_prefix "), "ORDER BY prefixid ",
         "Dsr_Sys_Prefix"},
        {"Rep_Sys_Type_bankbook", "รายงาน - ข้อมูลประเภทเงินฝาก", "txtTypeID", "ประเภทเงินฝาก", "lblTypeName", 21,
         CodeKind::DepositType, "typeid", QStringLiteral("SELECT typeid, typename From tb_sys_type_bankbook "),
         "ORDER BY typeid ", "Dsr_Sys_Type_bankbook"},
        {"Rep_Sys_Docruning", "รายงาน - ข้อมูลเลขที่อัตโนมัติ", "txtPatternID", "ประเภทเอกสาร", "lblPatternName", 29,
         CodeKind::NumberingRule, "id",
         QStringLiteral(
             "SELECT id as typeid,name as typename,lastdocno,(case running_yn when 1 then 'R' else 'N' end) as "
             "crunning,pattern From tb_sys_docruning "),
         "ORDER BY id ", "Dsr_Sys_Docruning"},
        {"Rep_Sys_Transport", "รายงาน - ข้อมูลการขนส่ง", "txtTransportID", "รหัสการขนส่ง", "lblTransportName", 23,
         CodeKind::Transport, "tb_sys_transport.transportid",
         QStringLiteral(
             "SELECT tb_sys_transport.transportid,tb_sys_transport.transportname,tb_sys_transport_sub.unitid, "
             "tb_ic_unit.unitname,tb_sys_transport_sub.transport_value,tb_sys_transport_sub.row_item "
             "FROM tb_ic_unit RIGHT OUTER JOIN tb_sys_transport_sub ON tb_ic_unit.unitid = tb_sys_transport_sub.unitid "
             "RIGHT OUTER Join tb_sys_transport ON tb_sys_transport_sub.transportid = tb_sys_transport.transportid "),
         "ORDER BY tb_sys_transport.transportid,tb_sys_transport_sub.row_item ", "Dsr_Sys_Transport"},
        {"Rep_Sys_VenderCode", "รายงาน - ข้อมูล VENDER CODE", "txtPersonid", "รหัสลูกค้า", "lblPersonname", 4,
         CodeKind::Customer, "personid",
         QStringLiteral("SELECT personid, personname, vendercode From v_sys_rep_vender "), "ORDER BY personid ",
         "Dsr_Sys_VenderCode"},
        {"Rep_Ic_ProductGroup", "รายงาน - ข้อมูลกลุ่มสินค้า", "txtProductGroup", "รหัสกลุ่มสินค้า", "lblProductGroup", 8,
         CodeKind::ProductGroup, "groupid", QStringLiteral("SELECT GroupID,GroupName From tb_ic_productgroup "),
         "ORDER BY GroupID ", "Dsr_Ic_ProductGroup"},
        {"Rep_Ic_Store", "รายงาน - ข้อมูลคลังสินค้า", "txtstoreid", "รหัสคลัง", "lblStoreName", 11, CodeKind::Store, "storeid",
         QStringLiteral("SELECT storeid,storename FROM tb_ic_store "), "ORDER BY storeid ", "Dsr_Ic_Store"},
        {"Rep_Ic_Unit", "รายงาน - ข้อมูลหน่วยนับ", "txtUnitID", "รหัสหน่วยนับ", "lblUnitName", 10, CodeKind::Unit, "unitid",
         QStringLiteral("SELECT unitid, unitname From tb_ic_unit "), "ORDER BY unitid ", "Dsr_Ic_Unit"},
        {"Rep_Gl_Book", "รายงาน - ข้อมูลสมุดรายวัน", "txtBookID", "รหัสสมุดบัญชี", "", 15, CodeKind::Book, "bookid",
         QStringLiteral("SELECT bookid, bookname, prefix, docno FROM tb_gl_book "), "ORDER BY bookid ", "Dsr_Gl_Book"},
    };
    return lists;
}

class MasterListDialog : public ReportDialog {
public:
    // Everything the base class needs is taken from the table entry, so a new plain list needs no
    // class, just an entry here and a layout in makeMasterList.
    explicit MasterListDialog(const MasterListDecl& d)
        : ReportDialog(DialogDecl(QString::fromLatin1(d.form), t(d.caption),
                                  {RangePairDecl(QString::fromLatin1(d.pair), t(d.pairCaption))
                                       .names(QString::fromLatin1(d.label), d.nameKind)
                                       .codes(d.codes)})),
          m_decl(d) {
        // The inventory lists print empty where nothing matches.
        m_declared.emptyReport = QLatin1String(d.form).startsWith(QLatin1String("Rep_Ic_"));
    }

protected:
    // Puts the entry's parts around the range condition. For banks that is the select on
    // tb_sys_bank, the range of txtbankid applied to bankid, and the order by bankid.
    ReportQuery query(const ReportParams& p) const override {
        Criteria c;
        p.addRange(c, QString::fromLatin1(m_decl.pair), QString::fromLatin1(m_decl.rangeColumn));
        return buildQuery(m_decl.select, c, QString::fromLatin1(m_decl.orderBy));
    }
    std::unique_ptr<Report> makeReport(const ReportParams& p) const override {
        return makeMasterList(QString::fromLatin1(m_decl.layout), p);
    }

private:
    // A copy, so the dialog does not depend on how long the entry passed to the constructor lives.
    MasterListDecl m_decl;
};

}  // namespace

// Compares the whole name, case included. The caller receives a new dialog and takes over its
// lifetime, or null when the form is not one of the master lists.
ReportDialog* makeMasterListDialog(const QString& formName) {
    for (const MasterListDecl& d : masterLists())
        if (formName == QLatin1String(d.form)) return new MasterListDialog(d);
    return nullptr;
}

// ---- bank books --------------------------------------------------------------------------

Rep_Sys_BankBook::Rep_Sys_BankBook()
    : ReportDialog(DialogDecl(
          QStringLiteral("Rep_Sys_BankBook"), t("รายงาน - ข้อมูลบัญชีเงินฝาก"),
          {RangePairDecl(QStringLiteral("txtTypeBankBook"), t("รหัสประเภทเงินฝาก")).codes(CodeKind::DepositType),
           RangePairDecl(QStringLiteral("txtbankid"), t("รหัสธนาคาร")).codes(CodeKind::Bank)})) {
    // The positions count: 0 is by deposit type and 1 is by bank, as query and makeReport read
    // them.
    addChoice(QStringLiteral("optShow"), t("เรียงข้อมูล"), {t("ประเภทเงินฝาก"), t("รหัสธนาคาร")});
    // Has no effect on the query; the layout reads it by this name to decide on page breaks.
    addCheck(QStringLiteral("chkNewPage"), t("แสดง รายการ/หน้า"), true);
}

// Both ranges limit the rows whichever order is chosen; the choice changes the sorting alone.
ReportQuery Rep_Sys_BankBook::query(const ReportParams& p) const {
    Criteria c;
    p.addRange(c, QStringLiteral("txtTypeBankBook"), QStringLiteral("typeid"));
    p.addRange(c, QStringLiteral("txtbankid"), QStringLiteral("bankid"));
    const bool byBank = p.option(QStringLiteral("optShow")).toInt() == 1;
    // The first sort column is the key that the layout groups on. With another one first, the same
    // bank or type could appear as several groups.
    return buildQuery(
        QStringLiteral("SELECT typeid,typename,acc_id,acc_name,bankid,BankName,bankbranchid,bankbranchname,bf_term "
                       "From v_sys_rep_bankbook"),
        c, byBank ? QStringLiteral("ORDER BY bankid,acc_id") : QStringLiteral("ORDER BY typeid,acc_id"));
}

// Tests optShow just as query does, which keeps the grouping in step with the order of the rows.
std::unique_ptr<Report> Rep_Sys_BankBook::makeReport(const ReportParams& p) const {
    return makeBankBookList(p.option(QStringLiteral("optShow")).toInt() == 1, p);
}

// ---- staff -----------------------------------------------------------------------------------

Rep_Sys_Person::Rep_Sys_Person()
    : ReportDialog(DialogDecl(QStringLiteral("Rep_Sys_Person"), t("รายงาน - ข้อมูลพนักงาน"),
                              {RangePairDecl(QStringLiteral("txtPersonid"), t("รหัสพนักงาน"))
                                   .names(QStringLiteral("lblPersonname"), 33)
                                   .codes(CodeKind::CompanyPerson)})) {
    // The positions are the numbers typeCondition expects: 0 for all, 1 for general and 2 for
    // sales staff. The chosen text is printed as well, in the range line of the layout.
    addCombo(QStringLiteral("cboFlagperson"), t("ประเภทพนักงาน"), {t("-- ทั้งหมด --"), t("พนักงานทั่วไป"), t("พนักงานขาย")});
    addChoice(QStringLiteral("optData"), t("แสดงข้อมูล"), {t("รายละเอียด"), t("สรุป")});
}

// Turns the combo position into a condition. 0 gives an empty condition, as does the -1 of a combo
// without a selection; 1 asks for "G" and anything higher for "S". The letter travels as a bound
// value, not as part of the SQL text.
SqlCondition Rep_Sys_Person::typeCondition(int item) {
    if (item <= 0) return {};
    return {QStringLiteral("flagperson = ?"), {item == 1 ? QStringLiteral("G") : QStringLiteral("S")}};
}

// Reads the dialog's current parameters, so the search follows the combo as it stands. The pair is
// ignored, since this dialog has just one.
SqlCondition Rep_Sys_Person::searchCondition(const RangePairDecl&) const {
    // The staff search, narrowed to the chosen kind of staff.
    return typeCondition(params().option(QStringLiteral("cboFlagperson")).toInt());
}

// Uses the same type condition as the search, so codes found there are not filtered out here by
// their type. The raw flagperson is selected because the layout turns it into text itself.
ReportQuery Rep_Sys_Person::query(const ReportParams& p) const {
    Criteria c;
    c.add(typeCondition(p.option(QStringLiteral("cboFlagperson")).toInt()));
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("personid"));
    return buildQuery(
        QStringLiteral("SELECT personid,personname,Address,tax_no,card_no,social_no,Telephone,email,flagperson,"
                       "comrate From v_sys_rep_person"),
        c, QStringLiteral("ORDER BY personid"));
}

std::unique_ptr<Report> Rep_Sys_Person::makeReport(const ReportParams& p) const {
    // Position 1 is the summary, one line per person; 0 gives the cards.
    return makePersonList(p.option(QStringLiteral("optData")).toInt() == 1, p);
}

// ---- employees -------------------------------------------------------------------------------

namespace {
// Takes the declaration by value and returns the changed copy, so it can wrap one inside a
// constructor's initializer, before the base class exists. The employee list and the log-in
// history share it.
DialogDecl screenOrPrinter(DialogDecl s) {
    s.allowExport = false;
    s.visibleOutput = true;
    return s;
}
}  // namespace

RepList_Employee::RepList_Employee()
    : ReportDialog(screenOrPrinter(DialogDecl(QStringLiteral("RepList_Employee"), t("รายงานข้อมูลพนักงาน"),
                                              {RangePairDecl(QStringLiteral("txtempid"), t("รหัสพนักงาน"))
                                                   .names(QStringLiteral("lblempname"), 36)
                                                   .find(employeeWithNicknameSearch())}))) {}

// Takes the two bounds out of the range and passes them to trimmedTextRange, as the log-in history
// does for the same EmpID column, where the other dialogs use addRange.
ReportQuery RepList_Employee::query(const ReportParams& p) const {
    Criteria c;
    const RangeValue r = p.range(QStringLiteral("txtempid"));
    c.trimmedTextRange(QStringLiteral("EmpID"), r.from, r.to);
    return buildQuery(
        QStringLiteral("SELECT EmpID, EmpName, Address, Telephone, NickName, EMPTYPE FROM tb_sys_employee"), c,
        QStringLiteral("ORDER BY EmpID"));
}

std::unique_ptr<Report> RepList_Employee::makeReport(const ReportParams& p) const { return makeEmployeeList(p); }

// ---- log-in history --------------------------------------------------------------------------

RepLogIn_LogOut::RepLogIn_LogOut()
    : ReportDialog(screenOrPrinter(
          DialogDecl(QStringLiteral("RepLogIn_LogOut"), t("รายงานประวัติการ Log In/Log Out"),
                     {RangePairDecl(QStringLiteral("txtDate"), t("วันที่ Log In"), RangeKind::Date),
                      RangePairDecl(QStringLiteral("txtEmp"), t("รหัสพนักงาน")).find(employeeWithNicknameSearch())}))) {
    // The text of the chosen entry is printed in the report's title, so rewording it changes the
    // title too.
    addChoice(QStringLiteral("optSort"), QString(), {t("เรียงตามวันที่ Log In"), t("เรียงตามรหัสพนักงาน")});
}

// The date range applies to the log-in date alone: someone who logged in on the last day of the
// range and out on the next day is still listed.
ReportQuery RepLogIn_LogOut::query(const ReportParams& p) const {
    Criteria c;
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("BRecDate"));
    const RangeValue e = p.range(QStringLiteral("txtEmp"));
    c.trimmedTextRange(QStringLiteral("EmpID"), e.from, e.to);
    // Position 0 is by date, and an option without a value also reads as 0. Each order goes on
    // with the remaining columns, so one person's log-ins follow in time and those of the same
    // moment by code.
    const bool byDate = p.option(QStringLiteral("optSort")).toInt() == 0;
    return buildQuery(
        QStringLiteral("SELECT EmpID, EmpName, BRecDate, BRecTime, NRecDate, NRecTime FROM v_sys_alogin_logout"), c,
        byDate ? QStringLiteral("ORDER BY BRecDate, BRecTime, EmpID")
               : QStringLiteral("ORDER BY EmpID, BRecDate, BRecTime"));
}

std::unique_ptr<Report> RepLogIn_LogOut::makeReport(const ReportParams& p) const { return makeLoginHistory(p); }

// ---- user rights -----------------------------------------------------------------------------

Rep_Sys_Permission::Rep_Sys_Permission()
    : ReportDialog(DialogDecl(QStringLiteral("Rep_Sys_Permission"), t("รายงาน - สิทธิ์การใช้งาน"),
                              {RangePairDecl(QStringLiteral("txtUserID"), t("รหัสผู้ใช้"))
                                   .names(QStringLiteral("lblUserName"), 31)
                                   .find(userListingSearch())})) {}

// Builds the group and user texts in SQL, code 01 with name Staff becoming "[01] Staff". Joining
// with a null gives null, so COALESCE keeps the code visible where the name is missing. Sorting by
// group, user and menu keeps a user's items together, as the layout starts a new page per user.
ReportQuery Rep_Sys_Permission::query(const ReportParams& p) const {
    Criteria c;
    p.addRange(c, QStringLiteral("txtUserID"), QStringLiteral("UserID"));
    return buildQuery(
        QStringLiteral("SELECT '[' || GroupID || '] ' || COALESCE(GroupName, '') AS groupname, UserID, "
                       "'[' || UserID || '] ' || COALESCE(UserName, '') AS Username, MenuID, MenuName1 AS menuname, "
                       "Permission, AllowSetPermission, MenuType FROM v_sys_adetailuser"),
        c, QStringLiteral("ORDER BY GroupID, UserID, MenuID"));
}

std::unique_ptr<Report> Rep_Sys_Permission::makeReport(const ReportParams& p) const { return makePermissionList(p); }

}  // namespace reports
