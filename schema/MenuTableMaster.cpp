// Menus of groups 1 (master data), 10 (accounting), 11 (tools), 12 (database) and help.
#include "schema/MenuIds.h"
#include "schema/MenuTable.h"

namespace menudecl {
namespace {

using enum MenuHow;

// 1 master data
const Row k_mS1[] = {
    {0, "1.1   ข้อมูลกลุ่มสินค้า", menuid::kProductGroups, Child, "frm_Ic_Productgroup"},
    {1, "1.2   ข้อมูลสินค้า", menuid::kProducts, Child, "frm_Ic_Product"},
    {2, "1.3   ข้อมูลคลังสินค้า", menuid::kStores, Child, "frm_Ic_Store"},
    {3, "1.4   ข้อมูลหน่วยนับ", menuid::kUnits, Child, "frm_Ic_Unit"},
    {4, "-"},
    {5, "1.5  ข้อมูลการขนส่ง", menuid::kTransport, Child, "frm_Sys_Transport"},
    {6, "-"},
    {7, "1.6   ข้อมูลคำนำหน้า", menuid::kPrefixes, Child, "frm_Sys_Prefix"},
    {8, "1.7   ข้อมูลเจ้าหนี้", menuid::kSuppliers, Child, "frm_Ap_Person"},
    {9, "1.8   ข้อมูลลูกหนี้", menuid::kCustomers, Child, "frm_Ar_Person"},
    {10, "-"},
    {11, "1.9   ข้อมูลธนาคาร", menuid::kBanks, Child, "frm_Sys_Bank"},
    {12, "1.10   ข้อมูลสาขาธนาคาร", menuid::kBankBranches, Child, "frm_Sys_BankBranch"},
    {13, "1.11   ข้อมูลประเภทเงินฝาก", menuid::kDepositTypes, Child, "frm_Sys_Type_bankbook"},
    {14, "1.12   ข้อมูลบัญชีเงินฝาก", menuid::kBankBooks, Child, "frm_Sys_Bankbook"},
    {15, "-"},
    {16, "1.13  ข้อมูลสมุดบัญชี", menuid::kBooks, Child, "frm_Gl_Book"},
    {17, "1.14  ข้อมูลผังบัญชี", menuid::kAccounts, Child, "frm_Gl_Accchart"},
    {18, "1.15  การบันทึกบัญชี(SYS)", menuid::kSystemPatterns, Child, "frm_Gl_Pattern_SYS"},
    {19, "1.16  การบันทึกบัญชี(USER)", menuid::kUserPatterns, Child, "frm_Gl_Pattern_USER"},
    {20, "-"},
    {21, "1.17  ข้อมูลพนักงาน", menuid::kPersons, Child, "frm_Sys_Person"},
    {22, "-"},
    {23, "1.18  ข้อมูลเลขที่อัตโนมัติ", menuid::kNumbering, Child, "frm_Sys_Docruning"},
    {24, "1.19  ข้อมูลค่าคงที่ระบบ", menuid::kSettings, Child, "frm_Sys_Constant"},
    {25, "-"},
    {26, "1.19  Log out..", nullptr, Action, "logout", kHidden | kDisabled},
    {27, "-", nullptr, Nothing, nullptr, kHidden},
    {28, "1.20  รายงาน - ข้อมูลหลัก", "120_S1M", Submenu, "mS1_Rep"},
    {29, "-"},
    {30, "1.21  ออกจากโปรแกรม", nullptr, Action, "exit", kReshown},
};

// 1.20 master-data reports
const Row k_mS1_Rep[] = {
    {0, "1.20.1   รายงาน - ข้อมูลกลุ่มสินค้า", "12001_S2", Child, "Rep_Ic_ProductGroup"},
    {1, "1.20.2   รายงาน - ข้อมูลสินค้า", "12002_S2", Child, "Rep_Ic_Product"},
    {2, "1.20.3   รายงาน - ข้อมูลราคาสินค้า", "12003_S2", Child, "Rep_Ic_PriceSale"},
    {3, "1.20.4   รายงาน - ข้อมูลคลังสินค้า", "12004_S2", Child, "Rep_Ic_Store"},
    {4, "1.20.5   รายงาน - ข้อมูลหน่วยนับ", "12005_S2", Child, "Rep_Ic_Unit"},
    {5, "-"},
    {6, "1.20.6   รายงาน - ข้อมูลการขนส่ง", "12006_S2", Child, "Rep_Sys_Transport"},
    {7, "-"},
    {8, "1.20.7   รายงาน - ข้อมูลคำนำหน้า", "12007_S2", Child, "Rep_Sys_Prefix"},
    {9, "1.20.8   รายงาน - ข้อมูลเจ้าหนี้", "12008_S2", Child, "Rep_AP_Person"},
    {10, "1.20.9   รายงาน - ข้อมูลลูกหนี้", "12009_S2", Child, "Rep_Ar_Person"},
    {11, "-"},
    {12, "1.20.10   รายงาน - ข้อมูลธนาคาร", "12010_S2", Child, "Rep_Sys_Bank"},
    {13, "1.20.11   รายงาน - ข้อมูลสาขาธนาคาร", "12011_S2", Child, "Rep_Sys_Bankbranch"},
    {14, "1.20.12   รายงาน - ข้อมูลประเภทเงินฝาก", "12012_S2", Child, "Rep_Sys_Type_bankbook"},
    {15, "1.20.13   รายงาน - ข้อมูลบัญชีเงินฝาก", "12013_S2", Child, "Rep_Sys_BankBook"},
    {16, "-"},
    {17, "1.20.14   รายงาน - ข้อมูลสมุดบัญชี", "12014_S2", Child, "Rep_Gl_Book"},
    {18, "1.20.15   รายงาน - ข้อมูลผังบัญชี", "12015_S2", Child, "Rep_Gl_AccChart"},
    {19, "1.20.16   รายงาน - ข้อมูลการบันทึกบัญชี(SYS)", "12016_S2", Child, "Rep_Gl_Pattern_SYS"},
    {20, "1.20.17   รายงาน - ข้อมูลการบันทึกบัญชี(USER)", "12017_S2", Child, "Rep_Gl_Pattern_USER"},
    {21, "-"},
    {22, "1.20.18   รายงาน - ข้อมูลพนักงาน", "12018_S2", Child, "Rep_Sys_Person"},
    {23, "1.20.19   รายงาน - ข้อมูลเลขที่อัตโนมัติ", "12019_S2", Child, "Rep_Sys_Docruning"},
    {24, "-"},
    {25, "1.20.20   รายงาน - สิทธิ์การใช้งาน", "12020_S2", Child, "Rep_Sys_Permission"},
};

// 10 accounting
const Row k_mS10[] = {
    {0, "10.1   ยอดบัญชียกมา", "A01_S1", Child, "frm_Gl_Beginterm"},
    {1, "-"},
    {2, "10.2   รูปแบบรายวัน", "A02_S1", Child, "frm_Gl_Pattern"},
    {3, "10.3   รอบบัญชี", "A03_S1", Child, "frm_Gl_Period"},
    {4, "-"},
    {5, "10.4   โอนรายวันเข้าระบบบัญชี", "A04_S1", Child, "frm_Gl_Transfer2Trans"},
    {6, "-"},
    {7, "10.5   รายวันทั่วไป", "A05_S1", Child, "frm_Gl_Trans"},
    {8, "10.6   ตรวจสอบรายการรายวัน", menuid::kVerifyLedger, Child, "frm_Gl_VerifyData"},
    {9, "10.7   ผ่านรายการแยกประเภท", menuid::kPostLedger, Child, "frm_Gl_Post"},
    {10, "10.8   รายวันหลังผ่านรายการ", "A08_S1", Child, "frm_Gl_Trans_P"},
    {11, "-"},
    {12, "10.9   (ยกเลิก) เอกสารผ่านรายการ", "A09_S1", Child, "frm_Gl_CancelPost"},
    {13, "10.10   รายวันยกเลิก", "A10_S1", Child, "frm_Gl_Trans_C"},
    {14, "10.11   คำนวนยอดสะสม", menuid::kAccumulate, Child, "frm_Gl_Cal"},
    {15, "-"},
    {16, "10.12   ประมวลผลสิ้นปี", "A12_S1", Child, "frm_Gl_CloseYear"},
    {17, "-"},
    {18, "10.13   รายงาน - บัญชี", "A13_S1M", Submenu, "mS10_rep"},
};

// 10.13 ledger reports
const Row k_mS10_rep[] = {
    {0, "10.13.1   รายงาน - ยอดบัญชียกมา", "A1301_S2", Child, "Rep_Gl_Beginterm"},
    {1, "10.13.2   รายงาน - รูปแบบรายวัน", "A1302_S2", Child, "Rep_Gl_Pattern"},
    {2, "-"},
    {3, "10.13.3   รายงาน - ข้อมูลรายวัน", "A1303_S2", Child, "Rep_Gl_Trans"},
    {4, "10.13.4   รายงาน - รายวันยกเลิก", "A1304_S2", Child, "Rep_Gl_Trans_C"},
    {5, "-"},
    {6, "10.13.5   รายงาน - สรุปยอดเคลื่อนไหว", "A1305_S2", Child, "Rep_Gl_Movement"},
    {7, "10.13.6   รายงาน - บัญชีแยกประเภท", "A1306_S2", Child, "Rep_Gl_GeneralLedger"},
    {8, "10.13.7   รายงาน - บัญชีแยกประเภท (สรุป)", "A1307_S2", Child, "Rep_Gl_GeneralLedger_Sum"},
    {9, "10.13.8   รายงาน - กระดาษทำการ", "A1308_S2", Child, "Rep_Gl_WorkSheet"},
    {10, "-"},
    {11, "10.13.9   รายงาน - งบทดลอง", "A1309_S2", Submenu, "mS10_rep_1"},
    {12, "10.13.10   รายงาน - งบแสดงฐานะทางการเงิน", "A1310_S2", Child, "Rep_Gl_Balance"},
    {13, "10.13.11   รายงาน - งบกำไรขาดทุน", "A1311_S2", Child, "Rep_Gl_Profit_Lost"},
};

// 10.13.9 trial balances (captions number them 10.13.10.x)
const Row k_mS10_rep_1[] = {
    {0, "10.13.10.1   รายงาน - งบทดลองเต็มรูป", "A130901_S2", ChildShownOnly, "Rep_Gl_Trial"},
    {1, "10.13.10.2   รายงาน - งบทดลอง 3 เดือน", "A130902_S2", ChildShownOnly, "Rep_Gl_Trial_3"},
    {2, "10.13.10.3   รายงาน - งบทดลอง 12 เดือน", "A130903_S2", ChildShownOnly, "Rep_Gl_Trial_12"},
};

// 11 tools; the add-in separator and entry start hidden
const Row k_mS11[] = {
    {0, "11.1   เครื่องคิดเลข", "B01_S1", Action, "calculator"},
    {1, "-"},
    {2, "11.2   วันที่เอกสารเริ่มต้น", "B02_S1", Modal, "frm_Sys_DefaultDate"},
    {3, "-"},
    {4, "11.3   PRINT VOUCHER", "B03_S1", Modal, "frm_Sys_PrintVoucher"},
    {5, "-", nullptr, Nothing, nullptr, kHidden},
    {6, "11.4   Add-Ins", nullptr, Submenu, "mS114", kHidden},
};

// 11.4 add-in tools, shown and captioned from addin.ini
const Row k_mS114[] = {
    {0, "11.4.1   TOOLS", menuid::kAddinVerifyPayment, Modal, "frm_verify_payment", kHidden, "VPRDB"},
    {1, "11.4.2   TOOLS", menuid::kAddinDeleteDocno, Modal, "frmDelDocno", kHidden, "DTMPDB"},
    {2, "11.4.3   TOOLS", menuid::kCompanyTransfer, Modal, "frm_Sys_TransferBTCompany", kHidden, "TFDB"},
    {3, "11.4.4   TOOLS", menuid::kAddinVerifyStock, Child, "frm_Ic_VerifyData", kHidden, "VERIFYIC"},
    {4, "11.4.5   TOOLS", menuid::kAddinChangeBook, Child, "frmChangeBookID", kHidden, "CBOOKID"},
    {5, "11.4.6   TOOLS", menuid::kCodeChange, Child, "frm_Sys_ChangeMasterFile", kHidden, "CMASTER"},
    {6, "11.4.7   TOOLS", nullptr, Nothing, nullptr, kHidden},
    {7, "11.4.8   TOOLS", nullptr, Nothing, nullptr, kHidden},
    {8, "11.4.9   TOOLS", nullptr, Nothing, nullptr, kHidden},
};

// The maintenance panel's tools (the settings window, 1.19), each under a right of its own.
const WindowRightRow kWindowRights[] = {
    {menuid::kAddressFlag, "ปรับปรุงข้อมูล (ที่อยู่ เจ้าหนี้/ลูกหนี้)", "frm_Sys_SetAddressThaiEng"},
    {menuid::kMonthRepair, "(5) MONTH SEND(DOCNO<==>TAX)", "frm_Sys_UpdateMonthSend"},
    {menuid::kImportHalvern, "(6) IMPORT (Halvern)", "frm_Sys_ImportDBFrom_PLM"},
    {menuid::kImportVarnok, "(10) IMPORT (Varnok Ledger)", "frm_tmp_importvk"},
    {menuid::kDeleteVat, "(11) DELETE VAT", "frm_tmp_deletevat"},
    {menuid::kMarginList, "(12) MARGIN LIST", "frm_tmp_Genconfig_Rpt"},
    {menuid::kExportHalvern, "(13) EXPORT (Halvern)", "frm_Sys_Transfer2_PlmGL"},
};

// Windows reached from another window's form, or offered by none, under that window's rights.
const WindowPlacementRow kWindowPlacements[] = {
    // the settings window's maintenance panel
    {"frm_sys_updateprogram", "frm_Sys_Constant"},
    {"frmClear", "frm_Sys_Constant"},
    {"frmChangeAccnoTrans", "frm_Sys_Constant"},
    {"frmCleanTransGL", "frm_Sys_Constant"},
    // the panel's product-code button, under the code change tool's rights
    {"frm_Ic_ChangeProductID", "frm_Sys_ChangeMasterFile"},
    // master forms opened from look-up boxes, under the item whose key their toolbars follow
    {"frm_Sys_Branch", "frm_Sys_Bank"},
    {"frm_sys_vendercode", "frm_Ar_Person"},
    // the product picture, enlarged from the product form
    {"frm_Sys_ShowPicture", "frm_Ic_Product"},
    // report dialogs without a menu entry, beside the report or document they belong with
    {"Rep_Sys_VenderCode", "Rep_Ar_Person"},
    {"RepList_Employee", "Rep_Sys_Person"},
    {"RepLogIn_LogOut", "Rep_Sys_Permission"},
    {"Rep_Ic_TransferStock", "frm_Ic_Transferstock"},
    {"Rep_Sal_Summary_Discount", "Rep_Sal_Summary_Sale"},
};

// 12 database
const Row k_mS12[] = {
    {0, "12.1   สำรองข้อมูล", menuid::kBackup, Modal, "frm_Sys_BackUp"},
    {1, "12.2   เรียกคืนข้อมูล", "C02_S1", Modal, "frm_Sys_Restore"},
    {2, "-"},
    {3, "12.3   นำข้อมูลออก", "C03_S1", Modal, "frm_Sys_ExportDB"},
    {4, "12.4   นำข้อมูลเข้า", "C04_S1", Modal, "frm_Sys_ImportDB"},
};

// help
const Row k_mS13[] = {
    {0, "คู่มือใช้งาน", nullptr, Nothing, nullptr, kDisabled | kReshown},
    {1, "-"},
    {2, "เกี่ยวกับโปรแกรม", nullptr, Modal, "frmAbout", kReshown},
};

}  // namespace

// Appends to the vector and clears nothing, so several of these functions can fill one list. An
// Array holds only a name and a span over a constant table with static storage, so copying the
// vector copies no rows and the spans stay valid. The span takes its length from the table; a row
// added there needs no count changed here.
void addMasterMenus(std::vector<Array>& out) {
    // The name is the link between the tables: group mM1 refers to "mS1" in its array field. A
    // renamed array must be renamed in each group or Submenu row that points to it.
    out.push_back({"mS1", k_mS1});
    // Opened by row 28 of mS1, whose target is "mS1_Rep". That row has an id of its own, 120_S1M,
    // so the submenu has a right apart from those of its reports.
    out.push_back({"mS1_Rep", k_mS1_Rep});
    out.push_back({"mS10", k_mS10});
    // Spelled with a small r, unlike mS1_Rep; the Submenu row 10.13 uses the same spelling as its
    // target.
    out.push_back({"mS10_rep", k_mS10_rep});
    // Three steps down: group mM10 opens mS10, its row 18 opens mS10_rep, and row 11 there opens
    // this array.
    out.push_back({"mS10_rep_1", k_mS10_rep_1});
    // Its last row opens mS114 but carries no id, so "11.4" itself gets neither a menu row nor a
    // right. The tools below it have ids and do.
    out.push_back({"mS11", k_mS11});
    // The third value sets ignoresFailures, which is false when left out. Six of the nine rows
    // have an id; the last three have none and do nothing.
    out.push_back({"mS114", k_mS114, true});
    // Also sets ignoresFailures; among the arrays added here, only this one and mS114 do.
    out.push_back({"mS12", k_mS12, true});
    // No row here has an id, so the help menu adds nothing to the rights list.
    out.push_back({"mS13", k_mS13});
}

}  // namespace menudecl

namespace menudecl {

namespace {
// The order of the entries is the order of the bar. Each entry ties a title to its caption, its
// rights key and the name of the array with its items. The ids end in _M, which menuType in the
// initial values cuts down to the type M. The last group has a null id, so it gets no menu row and
// no right, and it is the only one with reshown set.
const GroupRow kGroups[] = {
    {"mM1", "1.ข้อมูลหลัก", "100_M", "mS1"},        {"mM2", "2. ซื้อ", "200_M", "mS2"},
    {"mM3", "3. ขาย", "300_M", "mS3"},           {"mM4", "4. สินค้าคงคลัง", "400_M", "mS4"},
    {"mM5", "5. เจ้าหนี้", "500_M", "mS5"},         {"mM6", "6. ลูกหนี้", "600_M", "mS6"},
    {"mM7", "7. ธนาคาร/เช็ค", "700_M", "mS7"},    {"mM8", "8. ภาษี", "800_M", "mS8"},
    {"mM9", "9. รายได้/ค่าใช้จ่าย", "900_M", "mS9"}, {"mM10", "10. บัญชี", "A00_M", "mS10"},
    {"mM11", "11. เครื่องมือ", "B00_M", "mS11"},    {"mM12", "12. ฐานข้อมูล", "C00_M", "mS12"},
    {"mM13", "?", nullptr, "mS13", true},
};
}  // namespace

// A view of the constant table, not a copy; it stays valid for the whole run, and callers cannot
// change the rows through it.
std::span<const GroupRow> groupRows() { return kGroups; }

QString menuNumber(const char* menuId) {
    // A null menuId becomes a null QString, which equals no id that has text, so the call then
    // ends with an empty result.
    const QString id = QString::fromLatin1(menuId);
    // The list is built anew on each call and lives until the loop ends. The test for a null id
    // comes before the comparison, because separators carry none. On a match the caption is cut at
    // its first space: A11_S1 finds "10.11   คำนวนยอดสะสม" and returns 10.11, so a caption needs a
    // space after its number. The first match wins.
    for (const Array& a : allArrays())
        for (const Row& r : a.rows)
            if (r.menuId && id == QLatin1String(r.menuId))
                return QString::fromUtf8(r.caption).trimmed().section(QLatin1Char(' '), 0, 0);
    // Callers can test isEmpty; an unknown id is not treated as an error.
    return QString();
}

// The ids in these rows must not also stand on a menu item, since the initial values append them
// to the item ids without looking for duplicates. Each row has a caption, so each gets a menu row
// as well as a right.
std::span<const WindowRightRow> windowRightRows() { return kWindowRights; }

// The second field names a window, not a menu id, so the key is found through the item that opens
// that window. For example, frm_Sys_Branch points to frm_Sys_Bank, whose item in mS1 has the id
// 109_S1. No window named on the right also stands on the left, so one step is enough; a new row
// should keep it that way.
std::span<const WindowPlacementRow> windowPlacementRows() { return kWindowPlacements; }

// Returns a fresh vector by value on each call, so a caller may keep or change its own list
// without touching another's. Code that needs the rows often does better to build them once, as
// menuRights does.
std::vector<Array> allArrays() {
    std::vector<Array> arrays;
    // The master arrays come first, so mS10 to mS13 stand ahead of those of groups 2 to 9. A
    // position in the list is therefore no group number, and an array has to be found by its name.
    // The same order carries over to the menu and rights rows of a new company, after the groups.
    addMasterMenus(arrays);
    addModuleMenus(arrays);
    addReportMenus(arrays);
    // The local vector is handed over without copying its elements. The rows themselves are not
    // part of it; they stay in the constant tables that the spans refer to.
    return arrays;
}

}  // namespace menudecl
