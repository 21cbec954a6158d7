#pragma once
// Menu ids that code names: the keys of the menu rows and of the rights rows. Each id is
// written here once; the initial menu rows, the main window's menus and the forms that
// check rights take it from here.
namespace menuid {

// Group 1, master data.
inline constexpr char kProductGroups[] = "101_S1";
inline constexpr char kProducts[] = "102_S1";
inline constexpr char kStores[] = "103_S1";
inline constexpr char kUnits[] = "104_S1";
inline constexpr char kTransport[] = "105_S1";
inline constexpr char kPrefixes[] = "106_S1";
inline constexpr char kSuppliers[] = "107_S1";
inline constexpr char kCustomers[] = "108_S1";
inline constexpr char kBanks[] = "109_S1";  // bank and company branch forms
inline constexpr char kBankBranches[] = "110_S1";
inline constexpr char kDepositTypes[] = "111_S1";
inline constexpr char kBankBooks[] = "112_S1";
inline constexpr char kBooks[] = "113_S1";
inline constexpr char kAccounts[] = "114_S1";
inline constexpr char kSystemPatterns[] = "115_S1";
inline constexpr char kUserPatterns[] = "116_S1";
inline constexpr char kPersons[] = "117_S1";
inline constexpr char kNumbering[] = "118_S1";
inline constexpr char kSettings[] = "119_S1";  // company settings and the maintenance tools

// Group 10, accounting, and group 12, database: the items other windows' texts name.
inline constexpr char kVerifyLedger[] = "A06_S1";
inline constexpr char kPostLedger[] = "A07_S1";
inline constexpr char kAccumulate[] = "A11_S1";
inline constexpr char kBackup[] = "C01_S1";

// Group 11, tools: the add-in tools of submenu 11.4.
inline constexpr char kAddinVerifyPayment[] = "B0401_S2";
inline constexpr char kAddinDeleteDocno[] = "B0402_S2";
inline constexpr char kCompanyTransfer[] = "B0403_S2";
inline constexpr char kAddinVerifyStock[] = "B0404_S2";
inline constexpr char kAddinChangeBook[] = "B0405_S2";
inline constexpr char kCodeChange[] = "B0406_S2";

// The tools of the settings window's maintenance panel, numbered by the panel's item that
// reaches them: rights rows that no menu item carries.
inline constexpr char kAddressFlag[] = "11901_S2";  // shown by the structure upgrade of item (1)
inline constexpr char kMonthRepair[] = "11905_S2";
inline constexpr char kImportHalvern[] = "11906_S2";
inline constexpr char kImportVarnok[] = "11910_S2";
inline constexpr char kDeleteVat[] = "11911_S2";
inline constexpr char kMarginList[] = "11912_S2";
inline constexpr char kExportHalvern[] = "11913_S2";

}  // namespace menuid
