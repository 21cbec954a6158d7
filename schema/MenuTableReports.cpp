// Report submenus of groups 2 to 9.
#include "schema/MenuTable.h"

namespace menudecl {
namespace {

using enum MenuHow;

// 2.6 purchase reports
const Row k_mS2_Rep[] = {
    {0, "2.6.1   รายงาน - ใบสั่งซื้อ", "20601_S2", Child, "Rep_Po_Purchase_Sheet"},
    {1, "2.6.2   รายงาน - ซื้อสด", "20602_S2", Child, "Rep_Po_Purchase_Cash"},
    {2, "2.6.3   รายงาน - ซื้อเชื่อ", "20603_S2", Child, "Rep_Po_Purchase_Debit"},
    {3, "-"},
    {4, "2.6.4   รายงาน - ส่งคืน,ลดหนี้", "20604_S2", Child, "Rep_Po_Purchase_Return"},
    {5, "2.6.5   รายงาน - เพิ่มหนี้", "20605_S2", Child, "Rep_Po_Purchase_inc"},
    {6, "-"},
    {7, "2.6.6   รายงาน - สินค้าค้างรับ", "20606_S2", Child, "Rep_Po_Remain"},
    {8, "2.6.7   รายงาน - ราคาซื้อล่าสุด", "20607_S2", Child, "Rep_Po_LastPrice"},
    {9, "-"},
    {10, "2.6.8  รายงาน - สรุปยอดซื้อ(ประจำเดือน)", "20608_S2", Child, "Rep_Po_Summary_Month"},
    {11, "2.6.9  รายงาน - สรุปยอดซื้อ(ประจำปี)", "20609_S2", Child, "Rep_Po_Summary_Year"},
    {12, "2.6.10  รายงาน - เปรียบเทียบยอดซื้อ(ประจำปี)", "20610_S2", Child, "Rep_Po_Summary_CompareAllYear"},
    {13, "-"},
    {14, "2.6.11  รายงาน - การซื้อสุทธิ", "20611_S2", Child, "Rep_Po_Summary_Purchase"},
    {15, "2.6.12  รายงาน - จัดลำดับยอดซื้อ", "20612_S2", Child, "Rep_Po_TopLow"},
};

// 3.7 sales reports
const Row k_mS3_rep[] = {
    {0, "3.7.1   รายงาน - กำหนดราคาขาย", "30701_S2", Child, "Rep_Sal_PriceList"},
    {1, "-"},
    {2, "3.7.2   รายงาน - ใบเสนอราคา", "30702_S2", Child, "Rep_Sal_Quotation"},
    {3, "3.7.3   รายงาน - ขายสด", "30703_S2", Child, "Rep_Sal_SaleCash"},
    {4, "3.7.4   รายงาน - ขายเชื่อ", "30704_S2", Child, "Rep_Sal_SaleDebit"},
    {5, "-"},
    {6, "3.7.5   รายงาน - รับคืน,ลดหนี้", "30705_S2", Child, "Rep_Sal_SaleReturn"},
    {7, "3.7.6   รายงาน - เพิ่มหนี้", "30706_S2", Child, "Rep_Sal_Saleinc"},
    {8, "-"},
    {9, "3.7.7   รายงาน - สินค้าค้างส่ง", "30707_S2", Child, "Rep_Sal_Remain"},
    {10, "3.7.8   รายงาน - ราคาขายล่าสุด", "30708_S2", Child, "Rep_Sal_LastPrice"},
    {11, "-"},
    {12, "3.7.9   รายงาน - สรุปยอดขาย(ประจำเดือน)", "30709_S2", Child, "Rep_Sal_Summary_Month"},
    {13, "3.7.10   รายงาน - สรุปยอดขาย(ประจำปี)", "30710_S2", Child, "Rep_Sal_Summary_Year"},
    {14, "3.7.11   รายงาน - เปรียบเทียบยอดขาย(ประจำปี)", "30711_S2", Child, "Rep_Sal_Summary_CompareAllYear"},
    {15, "3.7.12   รายงาน - สรุปค่าขนส่ง", "30712_S2", Child, "Rep_Sal_SumTransport"},
    {16, "-"},
    {17, "3.7.13   รายงาน - การขายสุทธิ", "30713_S2", Child, "Rep_Sal_Summary_Sale"},
    {18, "3.7.14   รายงาน - จัดลำดับยอดขาย", "30714_S2", Child, "Rep_Sal_TopLow"},
};

// 4.10 inventory reports
const Row k_mS4_rep[] = {
    {0, "4.10.1  รายงาน - สินค้าคงเหลือยกมา", "41101_S2", Child, "Rep_Ic_Beginterm"},
    {1, "-"},
    {2, "4.10.2  รายงาน - เบิกสินค้า", "41102_S2", Child, "Rep_Ic_Transdraw"},
    {3, "4.10.3  รายงาน - คืนสินค้า(เบิก)", "41103_S2", Child, "Rep_Ic_Transdraw_Return"},
    {4, "4.10.4  รายงาน - รับสินค้าสำเร็จรูป", "41104_S2", Child, "Rep_Ic_Trans"},
    {5, "4.10.5  รายงาน - คืนสินค้าสำเร็จรูป", "41105_S2", Child, "Rep_Ic_Trans_return"},
    {6, "-"},
    {7, "4.10.6  รายงาน - เอกสารตรวจนับสินค้า", "41106_S2", Child, "Rep_Ic_Countstock_doc"},
    {8, "4.10.7  รายงาน - การตรวจนับสินค้า", "41107_S2", Child, "Rep_Ic_Countstock"},
    {9, "4.10.8  รายงาน - ปรับปรุงสินค้า เพิ่ม/ลด", "41108_S2", Child, "Rep_Ic_Adjuststock"},
    {10, "-"},
    {11, "4.10.9   รายงาน - สินค้าและวัตถุดิบ", "41109_S2", Child, "Rep_Ic_ProductRaw"},
    {12, "4.10.10  รายงาน - สรุปการเคลื่อนไหวสินค้า", "41110_S2", Child, "Rep_Ic_Movement"},
    {13, "4.10.11  รายงาน - สินค้าคงเหลือ(FIFO)", "41111_S2", Child, "Rep_Ic_Remain"},
    {14, "4.10.12  รายงาน - ต้นทุนสินค้า(FIFO)", "41112_S2", Child, "Rep_Ic_Cost"},
    {15, "-"},
    {16, "4.10.13  รายงาน - สินค้าคงเหลือ(Average)", "41113_S2", Child, "Rep_Ic_Remain_Average"},
    {17, "4.10.14  รายงาน - กำไรขั้นต้นจากการขาย(Average)", "41114_S2", Child, "Rep_Ic_Analyst_Profit_Average"},
    {18, "4.10.15  รายงาน - ต้นทุนสินค้า(Average)", "41115_S2", Child, "Rep_Ic_CostAVG"},
    {19, "-"},
    {20, "4.10.16  รายงาน - สินค้าสูงกว่ายอดสูงสุด", "41116_S2", Child, "Rep_Ic_OverStock"},
    {21, "4.10.17  รายงาน - สินค้าต่ำกว่ายอดต่ำสุด", "41117_S2", Child, "Rep_Ic_DownStock"},
};

// 5.7 payables reports
const Row k_mS5_rep[] = {
    {0, "5.7.1   รายงาน - เจ้าหนี้ค้างชำระ(ยกมา)", "50701_S2", Child, "Rep_Ap_BeginTerm"},
    {1, "-"},
    {2, "5.7.2   รายงาน - ตั้งเจ้าหนี้", "50702_S2", Child, "Rep_Ap_CreateAp"},
    {3, "5.7.3   รายงาน - เพิ่มเจ้าหนี้", "50703_S2", Child, "Rep_Ap_IncreateAp"},
    {4, "5.7.4   รายงาน - ลดเจ้าหนี้", "50704_S2", Child, "Rep_Ap_DecreaseAp"},
    {5, "-"},
    {6, "5.7.5   รายงาน - รับวางบิล", "50705_S2", Child, "Rep_Ap_Bill"},
    {7, "5.7.6   รายงาน - การจ่ายชำระหนี้", "50706_S2", Child, "Rep_Ap_Payment"},
    {8, "-"},
    {9, "5.7.7   รายงาน - สถานะเจ้าหนี้", "50707_S2", Child, "Rep_Ap_StatusAp"},
    {10, "5.7.8   รายงาน - การ์ดเจ้าหนี้", "50708_S2", Child, "Rep_Ap_CardAp"},
    {11, "5.7.9   รายงาน - สรุปยอดเจ้าหนี้", "50709_S2", Child, "Rep_Ap_SummaryAP"},
    {12, "5.7.10   รายงาน - วิเคราะห์อายุเจ้าหนี้", "50710_S2", Child, "Rep_Ap_AnalysisAge"},
    {13, "-"},
    {14, "5.7.11   Label  -  เจ้าหนี้", "50711_S2", Child, "Rep_Ap_Label"},
    {15, "5.7.12   พิมพ์   -  จ่าหน้าซองจดหมาย", "50712_S2", Child, "frm_Sys_PrintLetterAP"},
};

// 6.8 receivables reports; the billing-note form is modal
const Row k_mS6_rep[] = {
    {0, "6.8.1   รายงาน - ลูกหนี้ค้างชำระ(ยกมา)", "60801_S2", Child, "Rep_Ar_BeginTerm"},
    {1, "-"},
    {2, "6.8.2   รายงาน - ตั้งลูกหนี้", "60802_S2", Child, "Rep_Ar_CreateAr"},
    {3, "6.8.3   รายงาน - เพิ่มลูกหนี้", "60803_S2", Child, "Rep_Ar_IncreateAr"},
    {4, "6.8.4   รายงาน - ลดลูกหนี้", "60804_S2", Child, "Rep_Ar_DecreaseAr"},
    {5, "-"},
    {6, "6.8.5   รายงาน - ใบวางบิล", "60805_S2", Child, "Rep_Ar_Bill"},
    {7, "6.8.6   ฟอร์ม    - ใบวางบิล", "60806_S2", Modal, "frm_Ar_PrintBill"},
    {8, "6.8.7   รายงาน - การรับชำระหนี้", "60807_S2", Child, "Rep_Ar_Receive"},
    {9, "-"},
    {10, "6.8.8   รายงาน - สถานะลูกหนี้", "60808_S2", Child, "Rep_Ar_StatusAr"},
    {11, "6.8.9   รายงาน - การ์ดลูกหนี้", "60809_S2", Child, "Rep_Ar_CardAr"},
    {12, "6.8.10   รายงาน - สรุปยอดลูกหนี้", "60810_S2", Child, "Rep_Ar_SummaryAr"},
    {13, "6.8.11   รายงาน - วิเคราะห์อายุลูกหนี้", "60811_S2", Child, "Rep_Ar_AnalysisAge"},
    {14, "-"},
    {15, "6.8.12   Label   - ลูกหนี้", "60812_S2", Child, "Rep_Ar_Label"},
    {16, "6.8.13   พิมพ์    -  จ่าหน้าซองจดหมาย", "60813_S2", Child, "frm_Sys_PrintLetterAR"},
};

// 7.4 bank reports
const Row k_mS74_rep[] = {
    {0, "7.4.1   รายงาน - ฝากเงินสด", "70401_S2", Child, "Rep_Chq_Deposit"},
    {1, "7.4.2   รายงาน - ถอนเงินสด", "70402_S2", Child, "Rep_Chq_Draw"},
    {2, "-"},
    {3, "7.4.3   รายงาน - โอนเงินระหว่างบัญชี", "70403_S2", Child, "Rep_Chq_TransferBook"},
    {4, "-"},
    {5, "7.4.4   รายงาน - รายได้ธนาคาร", "70404_S2", Child, "Rep_Chq_Income"},
    {6, "7.4.5   รายงาน - ค่าใช้จ่ายธนาคาร", "70405_S2", Child, "Rep_Chq_Expense"},
    {7, "-"},
    {8, "7.4.6   รายงาน - บัญชีเงินฝากคงเหลือ", "70406_S2", Child, "Rep_Chq_AccRemain"},
    {9, "7.4.7   รายงาน - BANK STATEMENT", "70407_S2", Child, "Rep_Chq_BankStatement"},
};

// 7.5 received cheque reports
const Row k_mS75_rep[] = {
    {0, "7.5.1   รายงาน - เช็ครับ", "70501_S2", Child, "Rep_Chq_In"},
    {1, "-"},
    {2, "7.5.2   รายงาน - นำฝากเช็ค", "70502_S2", Child, "Rep_Chq_Cheque_Deposit"},
    {3, "-"},
    {4, "7.5.3   รายงาน - เช็ครับผ่าน", "70503_S2", Child, "Rep_Chq_In_Pass"},
    {5, "7.5.4   รายงาน - เช็ครับคืน", "70504_S2", Child, "Rep_Chq_In_Return"},
    {6, "-"},
    {7, "7.5.5   รายงาน - เช็ครับตามสถานะ", "70505_S2", Child, "Rep_Chq_In_Status"},
};

// 7.6 issued cheque reports
const Row k_mS76_rep[] = {
    {0, "7.6.1   รายงาน - เช็คจ่าย", "70601_S2", Child, "Rep_Chq_Out"},
    {1, "-"},
    {2, "7.6.2   รายงาน - เช็คจ่ายผ่าน", "70602_S2", Child, "Rep_Chq_Out_Pass"},
    {3, "7.6.3   รายงาน - เช็คจ่ายคืน", "70603_S2", Child, "Rep_Chq_Out_Return"},
    {4, "-"},
    {5, "7.6.4   รายงาน - เช็คจ่ายตามสถานะ", "70604_S2", Child, "Rep_Chq_Out_Status"},
};

// 8.4 tax reports
const Row k_mS8_rep[] = {
    {0, "8.4.1   รายงาน - ภาษีซื้อ", "80401_S2", Child, "Rep_Vat_VatPur"},
    {1, "8.4.2   รายงาน - ภาษีขาย", "80402_S2", Child, "Rep_Vat_VatSale"},
};

// 9.3 other income and expense reports
const Row k_mS9_rep[] = {
    {0, "9.3.1  รายงาน - รายได้อื่น ๆ", "90301_S2", Child, "Rep_Gl_Income"},
    {1, "9.3.2  รายงาน - ค่าใช้จ่ายอื่น ๆ", "90302_S2", Child, "Rep_Gl_Expense"},
};

}  // namespace

// Appends the report submenus to out without clearing it. Each name given here must equal the
// target string of a Submenu row in the module menus, since that string is the only link between
// the two: row 8 of mS2 names mS2_Rep, and the row table comes from here. A new report submenu
// thus needs its rows, a line in this function and a Submenu row in its parent. None of these
// menus sets the third member of Array, although mS7_1 to mS7_3, which are submenus as well, do.
void addReportMenus(std::vector<Array>& out) {
    // Twelve reports and four separators fill indices 0 to 15. The codes extend the parent row's:
    // 206_S1M gives 20601_S2 to 20612_S2. The report names start with Rep_Po while the windows of
    // the same group start with frm_Pur, so one cannot be derived from the other.
    out.push_back({"mS2_Rep", k_mS2_Rep});
    // Nineteen rows, five of them separators, so caption number and index drift apart: 3.7.1 is at
    // index 0, 3.7.9 at 12 and 3.7.14 at 18. The last two digits of the code follow the caption,
    // not the index, as in 30714_S2.
    out.push_back({"mS3_rep", k_mS3_rep});
    // The codes start with 411 although the captions start with 4.10, because the parent entry has
    // code 411_S1M. Caption 4.10.17 therefore has 41117_S2. A new row must continue the code
    // series and not be built from its caption.
    out.push_back({"mS4_rep", k_mS4_rep});
    // The last row opens frm_Sys_PrintLetterAP, a form rather than a Rep_ window, so a Rep_ prefix
    // cannot be relied on to tell what a report submenu opens.
    out.push_back({"mS5_rep", k_mS5_rep});
    // Row 7, code 60806_S2, is the only Modal row in the module and report tables; its neighbours
    // are Child. As in the payables menu, the last row opens a letter form, here
    // frm_Sys_PrintLetterAR.
    out.push_back({"mS6_rep", k_mS6_rep});
    // The three report menus of group 7 join the two digits, mS74_rep for caption 7.4, where the
    // entry menus part them, as in mS7_1. The row codes keep the common pattern: 704_S1M leads to
    // 70401_S2 up to 70407_S2.
    out.push_back({"mS74_rep", k_mS74_rep});
    // Reached from row 7 of mS7, whose code 705_S1M begins the five codes 70501_S2 to 70505_S2.
    // The three separators bring the rows to eight.
    out.push_back({"mS75_rep", k_mS75_rep});
    // Reached from row 9 of mS7. Four reports and two separators take indices 0 to 5, with codes
    // 70601_S2 to 70604_S2.
    out.push_back({"mS76_rep", k_mS76_rep});
    // Reached from the row of mS8 that has index 7. This menu's own indices start again at 0, as
    // an index counts only within its own menu.
    out.push_back({"mS8_rep", k_mS8_rep});
    // The report names are written Rep_Gl_ while the windows of the same group are written
    // frm_GL_; each string has to be kept in its own case.
    out.push_back({"mS9_rep", k_mS9_rep});
}

}  // namespace menudecl
