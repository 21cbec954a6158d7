// Menus of groups 2 to 9: the module entry windows and the entries of their report submenus.
#include "schema/MenuTable.h"

namespace menudecl {
namespace {

using enum MenuHow;

// 2 purchase
const Row k_mS2[] = {
    {0, "2.1   ใบสั่งซื้อ", "201_S1", Child, "frm_Pur_Purchase_sheet"},
    {1, "-"},
    {2, "2.2   ซื้อสด", "202_S1", Child, "frm_Pur_Purchase_cash"},
    {3, "2.3   ซื้อเชื่อ", "203_S1", Child, "frm_Pur_Purchase_debit"},
    {4, "-"},
    {5, "2.4   ส่งคืน,ลดหนี้", "204_S1", Child, "frm_Pur_Purchase_return"},
    {6, "2.5   เพิ่มหนี้", "205_S1", Child, "frm_Pur_Purchase_inc"},
    {7, "-"},
    {8, "2.6   รายงาน - ซื้อ", "206_S1M", Submenu, "mS2_Rep"},
};

// 3 sales
const Row k_mS3[] = {
    {0, "3.1   กำหนดราคาขาย", "301_S1", Child, "frm_Sal_PriceList"},
    {1, "-"},
    {2, "3.2   ใบเสนอราคา", "302_S1", Child, "frm_Sal_Quotation"},
    {3, "-"},
    {4, "3.3   ขายสด", "303_S1", Child, "frm_Sal_Salecash"},
    {5, "3.4   ขายเชื่อ", "304_S1", Child, "frm_Sal_Saledebit"},
    {6, "-"},
    {7, "3.5   รับคืน,ลดหนี้", "305_S1", Child, "frm_Sal_Salereturn"},
    {8, "3.6   เพิ่มหนี้", "306_S1", Child, "frm_Sal_Saleinc"},
    {9, "-"},
    {10, "3.7   รายงาน - ขาย", "307_S1M", Submenu, "mS3_rep"},
};

// 4 inventory; the store transfer, added after the documents' entries, takes the last index
const Row k_mS4[] = {
    {0, "4.1   สินค้าคงเหลือยกมา", "401_S1", Child, "frm_Ic_Beginstock"},
    {1, "-"},
    {2, "4.2   เบิกสินค้า", "402_S1", Child, "frm_Ic_transdraw"},
    {3, "4.3   คืนสินค้า (เบิก)", "403_S1", Child, "frm_Ic_transdraw_return"},
    {4, "4.4   รับสินค้าสำเร็จรูป", "404_S1", Child, "frm_Ic_trans"},
    {5, "4.5   คืนสินค้าสำเร็จรูป", "405_S1", Child, "frm_Ic_trans_return"},
    {6, "-"},
    {7, "4.6   คำนวนต้นทุนสินค้า", "406_S1", Child, "frm_ic_calcstock"},
    {8, "-"},
    {9, "4.7   เอกสารตรวจนับสินค้า", "407_S1", Child, "frm_Ic_countstock_doc"},
    {10, "4.8   บันทึกตรวจนับสินค้า", "408_S1", Child, "frm_Ic_countstock"},
    {11, "4.9   ปรับปรุงสินค้า เพิ่ม/ลด", "409_S1", Child, "frm_Ic_Adjuststock"},
    {14, "4.9.1 โอนย้ายคลัง", "410_S1", Child, "frm_Ic_Transferstock"},
    {12, "-"},
    {13, "4.10  รายงาน - สินค้าคงคลัง", "411_S1M", Submenu, "mS4_rep"},
};

// 5 payables
const Row k_mS5[] = {
    {0, "5.1   เจ้าหนี้ยกมา", "501_S1", Child, "frm_Ap_Beginterm"},
    {1, "-"},
    {2, "5.2   ตั้งเจ้าหนี้", "502_S1", Child, "frm_Ap_CreateAp"},
    {3, "5.3   เพิ่มเจ้าหนี้", "503_S1", Child, "frm_Ap_IncreateAp"},
    {4, "5.4   ลดเจ้าหนี้", "504_S1", Child, "frm_Ap_DecreaseAp"},
    {5, "-"},
    {6, "5.5   รับวางบิล", "505_S1", Child, "frm_Ap_ReceiptBill"},
    {7, "5.6   จ่ายชำระหนี้", "506_S1", Child, "frm_Ap_Payment"},
    {8, "-"},
    {9, "5.7   รายงาน - เจ้าหนี้", "507_S1M", Submenu, "mS5_rep"},
};

// 6 receivables
const Row k_mS6[] = {
    {0, "6.1   ลูกหนี้ยกมา", "601_S1", Child, "frm_Ar_Beginterm"},
    {1, "-"},
    {2, "6.2   ตั้งลูกหนี้", "602_S1", Child, "frm_Ar_CreateAr"},
    {3, "6.3   เพิ่มลูกหนี้", "603_S1", Child, "frm_Ar_IncreateAr"},
    {4, "6.4   ลดลูกหนี้", "604_S1", Child, "frm_Ar_DecreaseAr"},
    {5, "-"},
    {6, "6.5   ใบวางบิล", "605_S1", Child, "frm_Ar_Bill"},
    {7, "6.6   ใบวางบิลอัตโนมัติ", "606_S1", Child, "frm_Ar_GenBill"},
    {8, "-"},
    {9, "6.7   รับชำระหนี้", "607_S1", Child, "frm_Ar_Receive"},
    {10, "-"},
    {11, "6.8   รายงาน - ลูกหนี้", "608_S1M", Submenu, "mS6_rep"},
};

// 7 bank and cheques: submenus only
const Row k_mS7[] = {
    {0, "7.1   ธนาคาร", "701_S1M", Submenu, "mS7_1"},
    {1, "-"},
    {2, "7.2   เช็ครับ", "702_S1M", Submenu, "mS7_2"},
    {3, "7.3   เช็คจ่าย ", "703_S1M", Submenu, "mS7_3"},
    {4, "-"},
    {5, "7.4   รายงาน - ธนาคาร", "704_S1M", Submenu, "mS74_rep"},
    {6, "-"},
    {7, "7.5   รายงาน - เช็ครับ", "705_S1M", Submenu, "mS75_rep"},
    {8, "-"},
    {9, "7.6   รายงาน - เช็คจ่าย", "706_S1M", Submenu, "mS76_rep"},
};

// 7.1 bank books
const Row k_mS7_1[] = {
    {0, "7.1.1   ฝากเงินสด", "70101_S2", Child, "frm_Chq_Deposit"},
    {1, "7.1.2   ถอนเงินสด", "70102_S2", Child, "frm_Chq_Draw"},
    {2, "-"},
    {3, "7.1.3   โอนเงินระหว่างบัญชี", "70103_S2", Child, "frm_Chq_TransferBook"},
    {4, "-"},
    {5, "7.1.4   รายได้ธนาคาร", "70104_S2", Child, "frm_Chq_Income"},
    {6, "7.1.5   ค่าใช้จ่ายธนาคาร", "70105_S2", Child, "frm_Chq_Expense"},
};

// 7.2 received cheques
const Row k_mS7_2[] = {
    {0, "7.2.1   เช็ครับ", "70201_S2", Child, "frm_Chq_Cheque_In"},
    {1, "-"},
    {2, "7.2.2   นำฝากเช็ค", "70202_S2", Child, "frm_Chq_Cheque_Deposit"},
    {3, "-"},
    {4, "7.2.3   เช็ครับ - เช็คผ่าน", "70203_S2", Child, "frm_Chq_Cheque_In_Pass"},
    {5, "7.2.4   เช็ครับ - เช็คคืน", "70204_S2", Child, "frm_Chq_Cheque_In_Return"},
};

// 7.3 issued cheques
const Row k_mS7_3[] = {
    {0, "7.3.1   เช็คจ่าย", "70301_S2", Child, "frm_Chq_Cheque_Out"},
    {1, "-"},
    {2, "7.3.2   เช็คจ่าย - ผ่าน", "70302_S2", Child, "frm_Chq_Cheque_Out_Pass"},
    {3, "7.3.3   เช็คจ่าย - เช็คคืน", "70303_S2", Child, "frm_Chq_Cheque_Out_Return"},
};

// 8 tax; the report entry sits at index 7
const Row k_mS8[] = {
    {0, "8.1   ภาษีซื้อ", "801_S1", Child, "frm_Vat_Purchase"},
    {1, "8.2   ภาษีขาย", "802_S1", Child, "frm_Vat_Sale"},
    {2, "-"},
    {3, "8.3   เปลี่ยนเดือนนำส่ง", "803_S1", Child, "frm_Vat_ChangeMonth"},
    {4, "-"},
    {7, "8.4   รายงาน - ภาษี", "804_S1M", Submenu, "mS8_rep"},
};

// 9 other income and expense
const Row k_mS9[] = {
    {0, "9.1   รายได้อื่น ๆ", "901_S1", Child, "frm_GL_Income"},
    {1, "9.2   ค่าใช้จ่ายอื่น ๆ", "902_S1", Child, "frm_GL_Expense"},
    {2, "-"},
    {3, "9.3   รายงาน - รายได้/ค่าใช้จ่าย", "903_S1M", Submenu, "mS9_rep"},
};

}  // namespace

// Appends one Array per menu to out and keeps what out already holds, so a second call on the same
// vector would add each menu twice. An Array pairs a menu's name with its row table, and a Submenu
// row refers to its target by that name. The targets mS7_1, mS7_2 and mS7_3 are added here and the
// report menus by addReportMenus, so a list needs both functions before every Submenu row of these
// tables finds its target in it.
void addModuleMenus(std::vector<Array>& out) {
    // A separator takes an index too: captions 2.1, 2.2 and 2.3 sit at 0, 2 and 3 because the dash
    // holds 1. Row 8 targets mS2_Rep, with a capital R where the other report menus have a small
    // one.
    out.push_back({"mS2", k_mS2});
    // The codes follow the captions: 3.7 has 307, with _S1 after it on a Child row and _S1M on a
    // Submenu row.
    out.push_back({"mS3", k_mS3});
    // Here neither the position in the table nor the caption gives the other numbers. The transfer
    // stands at position 12 but has index 14, and as caption 4.9.1 it takes code 410, which moves
    // caption 4.10 on to 411.
    out.push_back({"mS4", k_mS4});
    // Window names are matched as strings, so odd spellings such as frm_Ap_IncreateAp belong to
    // the name and cannot be corrected in this table alone.
    out.push_back({"mS5", k_mS5});
    out.push_back({"mS6", k_mS6});
    // The six targets are split: rows 0, 2 and 3 lead to the menus added just below, rows 5, 7 and
    // 9 to mS74_rep, mS75_rep and mS76_rep.
    out.push_back({"mS7", k_mS7});
    // The three bank and cheque submenus set the third member of Array; the other menus leave it
    // at its default. Their rows extend the parent's code: 701_S1M leads to 70101_S2 and onwards.
    out.push_back({"mS7_1", k_mS7_1, true});
    out.push_back({"mS7_2", k_mS7_2, true});
    out.push_back({"mS7_3", k_mS7_3, true});
    // Six rows, but the highest index is 7, as 5 and 6 are not used. The row count therefore does
    // not give the next free index.
    out.push_back({"mS8", k_mS8});
    out.push_back({"mS9", k_mS9});
}

}  // namespace menudecl
