#include "core/SvError.h"
#include "schema/CompanySchema.h"
#include "schema/MenuIds.h"
#include "schema/Series.h"

#include <QDate>
#include <QRegularExpression>

namespace schema {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// ---- Running-number series ------------------------------------------------------------

// One series per id. Document series number automatically from the start; the series
// of master codes (and the reserved ones) come with a pattern but are left to the user.
struct Series {
    RuningKind kind;
    const char* name;
    const char* pattern;
    int maxlength;  // length of the column the numbers go into
    bool automatic;
};

const Series kSeries[] = {
    {rkAP001, "รหัสเจ้าหนี้", "S@NNNN", 10, false},
    {rkAP002, "เจ้าหนี้ยกมา", "APB@YY@MM-@NNNN", 20, true},
    {rkAP003, "ตั้งเจ้าหนี้", "AP@YY@MM-@NNNN", 20, true},
    {rkAP004, "เพิ่มเจ้าหนี้", "API@YY@MM-@NNNN", 20, true},
    {rkAP005, "ลดเจ้าหนี้", "APD@YY@MM-@NNNN", 20, true},
    {rkAP006, "จ่ายชำระหนี้", "PV@YY@MM-@NNNN", 20, true},
    {rkAR001, "รหัสลูกหนี้", "C@NNNN", 10, false},
    {rkAR002, "ลูกหนี้ยกมา", "ARB@YY@MM-@NNNN", 20, true},
    {rkAR003, "ตั้งลูกหนี้", "AR@YY@MM-@NNNN", 20, true},
    {rkAR004, "เพิ่มลูกหนี้", "ARI@YY@MM-@NNNN", 20, true},
    {rkAR005, "ลดลูกหนี้", "ARD@YY@MM-@NNNN", 20, true},
    {rkAR006, "รับชำระหนี้", "RV@YY@MM-@NNNN", 20, true},
    {rkAR007, "ใบวางบิล", "BL@YY@MM-@NNNN", 20, true},
    {rkCHQ01, "นำฝากเช็ค", "DC@YY@MM-@NNNN", 20, true},
    {rkCHQ02, "เช็ครับ", "CI@YY@MM-@NNNN", 20, true},
    {rkCHQ03, "เช็ครับ - เช็คผ่าน", "CIP@YY@MM-@NNNN", 20, true},
    {rkCHQ04, "เช็ครับ - เช็คคืน", "CIR@YY@MM-@NNNN", 20, true},
    {rkCHQ05, "เช็คจ่าย", "CO@YY@MM-@NNNN", 20, true},
    {rkCHQ06, "เช็คจ่าย - ผ่าน", "COP@YY@MM-@NNNN", 20, true},
    {rkCHQ07, "เช็คจ่าย - เช็คคืน", "COR@YY@MM-@NNNN", 20, true},
    {rkCHQ08, "ถอนเงินสด", "WD@YY@MM-@NNNN", 20, true},
    {rkCHQ09, "ฝากเงินสด", "DP@YY@MM-@NNNN", 20, true},
    {rkCHQ10, "รายได้ธนาคาร", "BI@YY@MM-@NNNN", 20, true},
    {rkCHQ11, "ค่าใช้จ่ายธนาคาร", "BE@YY@MM-@NNNN", 20, true},
    {rkCHQ12, "โอนเงินระหว่างบัญชี", "BT@YY@MM-@NNNN", 20, true},
    {rkGL001, "สำรอง", "GL001-@NNNN", 20, false},
    {rkGL002, "รหัสสมุดบัญชี", "J@NN", 5, false},
    {rkGL003, "สำรอง", "GL003-@NNNN", 20, false},
    {rkGL004, "รายได้อื่น ๆ", "OI@YY@MM-@NNNN", 20, true},
    {rkGL005, "ค่าใช้จ่ายอื่น ๆ", "OE@YY@MM-@NNNN", 20, true},
    {rkGL006, "รหัสการบันทึกบัญชี(USER)", "T@NNN", 10, false},
    {rkIC001, "รหัสกลุ่มสินค้า", "G@NNN", 5, false},
    {rkIC002, "รหัสสินค้า", "P@NNNNN", 20, false},
    {rkIC003, "รหัสหน่วยนับ", "U@NNN", 5, false},
    {rkIC004, "รหัสคลังสินค้า", "W@NNN", 5, false},
    {rkIC006, "สินค้าคงเหลือยกมา", "OS@YY@MM-@NNNN", 20, true},
    {rkIC007, "เบิกสินค้า", "GI@YY@MM-@NNNN", 20, true},
    {rkIC008, "คืนสินค้า (เบิก)", "GR@YY@MM-@NNNN", 20, true},
    {rkIC009, "รับสินค้าสำเร็จรูป", "FG@YY@MM-@NNNN", 20, true},
    {rkIC010, "คืนสินค้าสำเร็จรูป", "FR@YY@MM-@NNNN", 20, true},
    {rkIC011, "เอกสารตรวจนับสินค้า", "CS@YY@MM-@NNNN", 20, true},
    {rkIC012, "บันทึกตรวจนับสินค้า", "CT@YY@MM-@NNNN", 20, true},
    {rkIC013, "ปรับปรุงสินค้า เพิ่ม/ลด", "AJ@YY@MM-@NNNN", 20, true},
    {rkIC014, "โอนย้ายคลัง", "TF@YY@MM-@NNNN", 20, true},
    {rkIC015, "สำรอง", "IC015-@NNNN", 20, false},
    {rkIC016, "สำรอง", "IC016-@NNNN", 20, false},
    {rkPO001, "ซื้อสด", "PC@YY@MM-@NNNN", 20, true},
    {rkPO002, "ซื้อเชื่อ", "PD@YY@MM-@NNNN", 20, true},
    {rkPO003, "ส่งคืน,ลดหนี้", "PR@YY@MM-@NNNN", 20, true},
    {rkPO004, "ใบสั่งซื้อ", "PO@YY@MM-@NNNN", 20, true},
    {rkPO005, "เพิ่มหนี้ (ซื้อ)", "PI@YY@MM-@NNNN", 20, true},
    {rkSL000, "ใบเสนอราคา", "QT@YY@MM-@NNNN", 20, true},
    {rkSL001, "ขายสด", "SC@YY@MM-@NNNN", 20, true},
    {rkSL002, "ขายเชื่อ", "SD@YY@MM-@NNNN", 20, true},
    {rkSL003, "รับคืน,ลดหนี้", "SR@YY@MM-@NNNN", 20, true},
    {rkSL004, "เพิ่มหนี้ (ขาย)", "SI@YY@MM-@NNNN", 20, true},
    {rkSYS01, "รหัสธนาคาร", "B@NNN", 5, false},
    {rkSYS02, "สำรอง", "SYS02-@NNNN", 20, false},
    {rkSYS03, "รหัสสาขาธนาคาร", "BR@NNN", 5, false},
    {rkSYS04, "รหัสสาขา", "@NNN", 5, false},
    {rkSYS05, "สำรอง", "SYS05-@NNNN", 20, false},
    {rkSYS06, "สำรอง", "SYS06-@NNNN", 20, false},
    {rkSYS07, "สำรอง", "SYS07-@NNNN", 20, false},
    {rkSYS08, "รหัสคำนำหน้า", "PF@NN", 5, false},
    {rkSYS11, "สำรอง", "SYS11-@NNNN", 20, false},
    {rkSYS12, "รหัสการขนส่ง", "TR@NN", 5, false},
    {rkSYS13, "รหัสประเภทเงินฝาก", "DT@NN", 5, false},
    {rkVAT01, "สำรอง", "VAT01-@NNNN", 20, false},
};

// The first number of a pattern, as the series editor writes it: the date tokens filled
// in from the date (year in the given era) and the counter set to 1.
QString firstNumber(const QString& pattern, const QDate& date, int yearlang) {
    const int year = date.year() + (yearlang == 84 ? 543 : 0);
    const QString yyyy = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    QString t = pattern;
    t.replace(QStringLiteral("@YYYY"), yyyy, Qt::CaseInsensitive);
    t.replace(QStringLiteral("@YY"), yyyy.right(2), Qt::CaseInsensitive);
    t.replace(QStringLiteral("@MM"), QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')),
              Qt::CaseInsensitive);
    t.replace(QStringLiteral("@DD"), QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')),
              Qt::CaseInsensitive);
    static const QRegularExpression counter(QStringLiteral("@(N+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = counter.match(t);
    if (m.hasMatch()) {
        const int width = int(m.capturedLength(1));
        t.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("%1").arg(1, width, 10, QLatin1Char('0')));
    }
    return t;
}

// ---- Print forms ----------------------------------------------------------------------

struct PrintForm {
    const char* formid;
    const char* label;
};

const PrintForm kPrintForms[] = {
    {"P1", "(P1) สั่งซื้อ"},          {"P2", "(P2) ซื้อสด"},         {"P3", "(P3) ซื้อเชื่อ"},
    {"P4", "(P4) รับคืน/ลดหนี้"},     {"P5", "(P5) เพิ่มหนี้"},        {"S1", "(S1) เสนอราคา"},
    {"S2", "(S2) ขายสด"},         {"S3", "(S3) ขายเชื่อ"},       {"S4", "(S4) รับคืน/ลดหนี้"},
    {"S5", "(S5) เพิ่มหนี้"},         {"AP1", "(AP1) ตั้งเจ้าหนี้"},    {"AP2", "(AP2) เพิ่มเจ้าหนี้"},
    {"AP3", "(AP3) ลดเจ้าหนี้"},     {"AP4", "(AP4) รับวางบิล"},    {"AP5", "(AP5) จ่ายชำระหนี้"},
    {"AR1", "(AR1) ตั้งลูกหนี้"},      {"AR2", "(AR2) เพิ่มลูกหนี้"},    {"AR3", "(AR3) ลดลูกหนี้"},
    {"AR4", "(AR4) วางบิล"},       {"AR5", "(AR5) รับชำระหนี้"},   {"W1", "(W1) สินค้ายกมา"},
    {"W2", "(W2) เบิกสินค้า"},       {"W3", "(W3) คืนสินค้า (เบิก)"}, {"W4", "(W4) รับสินค้าสำเร็จรูป"},
    {"W5", "(W5) คืนสินค้าสำเร็จรูป"}, {"W6", "(W6) เอกสารตรวจนับ"}, {"W7", "(W7) ปรับปรุงสินค้า"},
    {"E1", "(E1) รายได้อื่น ๆ"},     {"E2", "(E2) ค่าใช้จ่ายอื่น ๆ"},
};

// ---- Menu ids -------------------------------------------------------------------------

// Every rights key of the program: the menu items that carry an id, with their captions
// as the menu shows them, and the keys that forms use without a menu item (no caption).
struct MenuRight {
    const char* id;
    const char* caption;
};

const MenuRight kMenuRights[] = {
    // group titles
    {"100_M", "1.ข้อมูลหลัก"},
    {"200_M", "2. ซื้อ"},
    {"300_M", "3. ขาย"},
    {"400_M", "4. สินค้าคงคลัง"},
    {"500_M", "5. เจ้าหนี้"},
    {"600_M", "6. ลูกหนี้"},
    {"700_M", "7. ธนาคาร/เช็ค"},
    {"800_M", "8. ภาษี"},
    {"900_M", "9. รายได้/ค่าใช้จ่าย"},
    {"A00_M", "10. บัญชี"},
    {"B00_M", "11. เครื่องมือ"},
    {"C00_M", "12. ฐานข้อมูล"},
    // 1 master data
    {menuid::kProductGroups, "1.1   ข้อมูลกลุ่มสินค้า"},
    {menuid::kProducts, "1.2   ข้อมูลสินค้า"},
    {menuid::kStores, "1.3   ข้อมูลคลังสินค้า"},
    {menuid::kUnits, "1.4   ข้อมูลหน่วยนับ"},
    {menuid::kTransport, "1.5  ข้อมูลการขนส่ง"},
    {menuid::kPrefixes, "1.6   ข้อมูลคำนำหน้า"},
    {menuid::kSuppliers, "1.7   ข้อมูลเจ้าหนี้"},
    {menuid::kCustomers, "1.8   ข้อมูลลูกหนี้"},
    {menuid::kBanks, "1.9   ข้อมูลธนาคาร"},
    {menuid::kBankBranches, "1.10   ข้อมูลสาขาธนาคาร"},
    {menuid::kDepositTypes, "1.11   ข้อมูลประเภทเงินฝาก"},
    {menuid::kBankBooks, "1.12   ข้อมูลบัญชีเงินฝาก"},
    {menuid::kBooks, "1.13  ข้อมูลสมุดบัญชี"},
    {menuid::kAccounts, "1.14  ข้อมูลผังบัญชี"},
    {menuid::kSystemPatterns, "1.15  การบันทึกบัญชี(SYS)"},
    {menuid::kUserPatterns, "1.16  การบันทึกบัญชี(USER)"},
    {menuid::kPersons, "1.17  ข้อมูลพนักงาน"},
    {menuid::kNumbering, "1.18  ข้อมูลเลขที่อัตโนมัติ"},
    {menuid::kSettings, "1.19  ข้อมูลค่าคงที่ระบบ"},
    {"120_S1M", "1.20  รายงาน - ข้อมูลหลัก"},
    // 1.20 master-data reports
    {"12001_S2", "1.20.1   รายงาน - ข้อมูลกลุ่มสินค้า"},
    {"12002_S2", "1.20.2   รายงาน - ข้อมูลสินค้า"},
    {"12003_S2", "1.20.3   รายงาน - ข้อมูลราคาสินค้า"},
    {"12004_S2", "1.20.4   รายงาน - ข้อมูลคลังสินค้า"},
    {"12005_S2", "1.20.5   รายงาน - ข้อมูลหน่วยนับ"},
    {"12006_S2", "1.20.6   รายงาน - ข้อมูลการขนส่ง"},
    {"12007_S2", "1.20.7   รายงาน - ข้อมูลคำนำหน้า"},
    {"12008_S2", "1.20.8   รายงาน - ข้อมูลเจ้าหนี้"},
    {"12009_S2", "1.20.9   รายงาน - ข้อมูลลูกหนี้"},
    {"12010_S2", "1.20.10   รายงาน - ข้อมูลธนาคาร"},
    {"12011_S2", "1.20.11   รายงาน - ข้อมูลสาขาธนาคาร"},
    {"12012_S2", "1.20.12   รายงาน - ข้อมูลประเภทเงินฝาก"},
    {"12013_S2", "1.20.13   รายงาน - ข้อมูลบัญชีเงินฝาก"},
    {"12014_S2", "1.20.14   รายงาน - ข้อมูลสมุดบัญชี"},
    {"12015_S2", "1.20.15   รายงาน - ข้อมูลผังบัญชี"},
    {"12016_S2", "1.20.16   รายงาน - ข้อมูลการบันทึกบัญชี(SYS)"},
    {"12017_S2", "1.20.17   รายงาน - ข้อมูลการบันทึกบัญชี(USER)"},
    {"12018_S2", "1.20.18   รายงาน - ข้อมูลพนักงาน"},
    {"12019_S2", "1.20.19   รายงาน - ข้อมูลเลขที่อัตโนมัติ"},
    {"12020_S2", "1.20.20   รายงาน - สิทธิ์การใช้งาน"},
    // 10 accounting
    {"A01_S1", "10.1   ยอดบัญชียกมา"},
    {"A02_S1", "10.2   รูปแบบรายวัน"},
    {"A03_S1", "10.3   รอบบัญชี"},
    {"A04_S1", "10.4   โอนรายวันเข้าระบบบัญชี"},
    {"A05_S1", "10.5   รายวันทั่วไป"},
    {"A06_S1", "10.6   ตรวจสอบรายการรายวัน"},
    {"A07_S1", "10.7   ผ่านรายการแยกประเภท"},
    {"A08_S1", "10.8   รายวันหลังผ่านรายการ"},
    {"A09_S1", "10.9   (ยกเลิก) เอกสารผ่านรายการ"},
    {"A10_S1", "10.10   รายวันยกเลิก"},
    {"A11_S1", "10.11   คำนวนยอดสะสม"},
    {"A12_S1", "10.12   ประมวลผลสิ้นปี"},
    {"A13_S1M", "10.13   รายงาน - บัญชี"},
    // 10.13 ledger reports
    {"A1301_S2", "10.13.1   รายงาน - ยอดบัญชียกมา"},
    {"A1302_S2", "10.13.2   รายงาน - รูปแบบรายวัน"},
    {"A1303_S2", "10.13.3   รายงาน - ข้อมูลรายวัน"},
    {"A1304_S2", "10.13.4   รายงาน - รายวันยกเลิก"},
    {"A1305_S2", "10.13.5   รายงาน - สรุปยอดเคลื่อนไหว"},
    {"A1306_S2", "10.13.6   รายงาน - บัญชีแยกประเภท"},
    {"A1307_S2", "10.13.7   รายงาน - บัญชีแยกประเภท (สรุป)"},
    {"A1308_S2", "10.13.8   รายงาน - กระดาษทำการ"},
    {"A1309_S2", "10.13.9   รายงาน - งบทดลอง"},
    {"A1310_S2", "10.13.10   รายงาน - งบแสดงฐานะทางการเงิน"},
    {"A1311_S2", "10.13.11   รายงาน - งบกำไรขาดทุน"},
    // 10.13.9 trial balances
    {"A130901_S2", "10.13.10.1   รายงาน - งบทดลองเต็มรูป"},
    {"A130902_S2", "10.13.10.2   รายงาน - งบทดลอง 3 เดือน"},
    {"A130903_S2", "10.13.10.3   รายงาน - งบทดลอง 12 เดือน"},
    // 11 tools
    {"B01_S1", "11.1   เครื่องคิดเลข"},
    {"B02_S1", "11.2   วันที่เอกสารเริ่มต้น"},
    {"B03_S1", "11.3   PRINT VOUCHER"},
    // 12 database
    {"C01_S1", "12.1   สำรองข้อมูล"},
    {"C02_S1", "12.2   เรียกคืนข้อมูล"},
    {"C03_S1", "12.3   นำข้อมูลออก"},
    {"C04_S1", "12.4   นำข้อมูลเข้า"},
    // 2 purchase
    {"201_S1", "2.1   ใบสั่งซื้อ"},
    {"202_S1", "2.2   ซื้อสด"},
    {"203_S1", "2.3   ซื้อเชื่อ"},
    {"204_S1", "2.4   ส่งคืน,ลดหนี้"},
    {"205_S1", "2.5   เพิ่มหนี้"},
    {"206_S1M", "2.6   รายงาน - ซื้อ"},
    // 3 sales
    {"301_S1", "3.1   กำหนดราคาขาย"},
    {"302_S1", "3.2   ใบเสนอราคา"},
    {"303_S1", "3.3   ขายสด"},
    {"304_S1", "3.4   ขายเชื่อ"},
    {"305_S1", "3.5   รับคืน,ลดหนี้"},
    {"306_S1", "3.6   เพิ่มหนี้"},
    {"307_S1M", "3.7   รายงาน - ขาย"},
    // 4 inventory
    {"401_S1", "4.1   สินค้าคงเหลือยกมา"},
    {"402_S1", "4.2   เบิกสินค้า"},
    {"403_S1", "4.3   คืนสินค้า (เบิก)"},
    {"404_S1", "4.4   รับสินค้าสำเร็จรูป"},
    {"405_S1", "4.5   คืนสินค้าสำเร็จรูป"},
    {"406_S1", "4.6   คำนวนต้นทุนสินค้า"},
    {"407_S1", "4.7   เอกสารตรวจนับสินค้า"},
    {"408_S1", "4.8   บันทึกตรวจนับสินค้า"},
    {"409_S1", "4.9   ปรับปรุงสินค้า เพิ่ม/ลด"},
    {"410_S1", nullptr},  // store transfer form, no menu item
    {"411_S1M", "4.10  รายงาน - สินค้าคงคลัง"},
    // 5 payables
    {"501_S1", "5.1   เจ้าหนี้ยกมา"},
    {"502_S1", "5.2   ตั้งเจ้าหนี้"},
    {"503_S1", "5.3   เพิ่มเจ้าหนี้"},
    {"504_S1", "5.4   ลดเจ้าหนี้"},
    {"505_S1", "5.5   รับวางบิล"},
    {"506_S1", "5.6   จ่ายชำระหนี้"},
    {"507_S1M", "5.7   รายงาน - เจ้าหนี้"},
    // 6 receivables
    {"601_S1", "6.1   ลูกหนี้ยกมา"},
    {"602_S1", "6.2   ตั้งลูกหนี้"},
    {"603_S1", "6.3   เพิ่มลูกหนี้"},
    {"604_S1", "6.4   ลดลูกหนี้"},
    {"605_S1", "6.5   ใบวางบิล"},
    {"606_S1", "6.6   ใบวางบิลอัตโนมัติ"},
    {"607_S1", "6.7   รับชำระหนี้"},
    {"608_S1M", "6.8   รายงาน - ลูกหนี้"},
    // 7 bank and cheques
    {"701_S1M", "7.1   ธนาคาร"},
    {"702_S1M", "7.2   เช็ครับ"},
    {"703_S1M", "7.3   เช็คจ่าย "},
    {"704_S1M", "7.4   รายงาน - ธนาคาร"},
    {"705_S1M", "7.5   รายงาน - เช็ครับ"},
    {"706_S1M", "7.6   รายงาน - เช็คจ่าย"},
    // 7.1 bank books
    {"70101_S2", "7.1.1   ฝากเงินสด"},
    {"70102_S2", "7.1.2   ถอนเงินสด"},
    {"70103_S2", "7.1.3   โอนเงินระหว่างบัญชี"},
    {"70104_S2", "7.1.4   รายได้ธนาคาร"},
    {"70105_S2", "7.1.5   ค่าใช้จ่ายธนาคาร"},
    // 7.2 received cheques
    {"70201_S2", "7.2.1   เช็ครับ"},
    {"70202_S2", "7.2.2   นำฝากเช็ค"},
    {"70203_S2", "7.2.3   เช็ครับ - เช็คผ่าน"},
    {"70204_S2", "7.2.4   เช็ครับ - เช็คคืน"},
    // 7.3 issued cheques
    {"70301_S2", "7.3.1   เช็คจ่าย"},
    {"70302_S2", "7.3.2   เช็คจ่าย - ผ่าน"},
    {"70303_S2", "7.3.3   เช็คจ่าย - เช็คคืน"},
    // 8 tax
    {"801_S1", "8.1   ภาษีซื้อ"},
    {"802_S1", "8.2   ภาษีขาย"},
    {"803_S1", "8.3   เปลี่ยนเดือนนำส่ง"},
    {"804_S1M", "8.4   รายงาน - ภาษี"},
    // 9 other income and expense
    {"901_S1", "9.1   รายได้อื่น ๆ"},
    {"902_S1", "9.2   ค่าใช้จ่ายอื่น ๆ"},
    {"903_S1M", "9.3   รายงาน - รายได้/ค่าใช้จ่าย"},
    // 2.6 purchase reports
    {"20601_S2", "2.6.1   รายงาน - ใบสั่งซื้อ"},
    {"20602_S2", "2.6.2   รายงาน - ซื้อสด"},
    {"20603_S2", "2.6.3   รายงาน - ซื้อเชื่อ"},
    {"20604_S2", "2.6.4   รายงาน - ส่งคืน,ลดหนี้"},
    {"20605_S2", "2.6.5   รายงาน - เพิ่มหนี้"},
    {"20606_S2", "2.6.6   รายงาน - สินค้าค้างรับ"},
    {"20607_S2", "2.6.7   รายงาน - ราคาซื้อล่าสุด"},
    {"20608_S2", "2.6.8  รายงาน - สรุปยอดซื้อ(ประจำเดือน)"},
    {"20609_S2", "2.6.9  รายงาน - สรุปยอดซื้อ(ประจำปี)"},
    {"20610_S2", "2.6.10  รายงาน - เปรียบเทียบยอดซื้อ(ประจำปี)"},
    {"20611_S2", "2.6.11  รายงาน - การซื้อสุทธิ"},
    {"20612_S2", "2.6.12  รายงาน - จัดลำดับยอดซื้อ"},
    // 3.7 sales reports
    {"30701_S2", "3.7.1   รายงาน - กำหนดราคาขาย"},
    {"30702_S2", "3.7.2   รายงาน - ใบเสนอราคา"},
    {"30703_S2", "3.7.3   รายงาน - ขายสด"},
    {"30704_S2", "3.7.4   รายงาน - ขายเชื่อ"},
    {"30705_S2", "3.7.5   รายงาน - รับคืน,ลดหนี้"},
    {"30706_S2", "3.7.6   รายงาน - เพิ่มหนี้"},
    {"30707_S2", "3.7.7   รายงาน - สินค้าค้างส่ง"},
    {"30708_S2", "3.7.8   รายงาน - ราคาขายล่าสุด"},
    {"30709_S2", "3.7.9   รายงาน - สรุปยอดขาย(ประจำเดือน)"},
    {"30710_S2", "3.7.10   รายงาน - สรุปยอดขาย(ประจำปี)"},
    {"30711_S2", "3.7.11   รายงาน - เปรียบเทียบยอดขาย(ประจำปี)"},
    {"30712_S2", "3.7.12   รายงาน - สรุปค่าขนส่ง"},
    {"30713_S2", "3.7.13   รายงาน - การขายสุทธิ"},
    {"30714_S2", "3.7.14   รายงาน - จัดลำดับยอดขาย"},
    // 4.10 inventory reports
    {"41101_S2", "4.10.1  รายงาน - สินค้าคงเหลือยกมา"},
    {"41102_S2", "4.10.2  รายงาน - เบิกสินค้า"},
    {"41103_S2", "4.10.3  รายงาน - คืนสินค้า(เบิก)"},
    {"41104_S2", "4.10.4  รายงาน - รับสินค้าสำเร็จรูป"},
    {"41105_S2", "4.10.5  รายงาน - คืนสินค้าสำเร็จรูป"},
    {"41106_S2", "4.10.6  รายงาน - เอกสารตรวจนับสินค้า"},
    {"41107_S2", "4.10.7  รายงาน - การตรวจนับสินค้า"},
    {"41108_S2", "4.10.8  รายงาน - ปรับปรุงสินค้า เพิ่ม/ลด"},
    {"41109_S2", "4.10.9   รายงาน - สินค้าและวัตถุดิบ"},
    {"41110_S2", "4.10.10  รายงาน - สรุปการเคลื่อนไหวสินค้า"},
    {"41111_S2", "4.10.11  รายงาน - สินค้าคงเหลือ(FIFO)"},
    {"41112_S2", "4.10.12  รายงาน - ต้นทุนสินค้า(FIFO)"},
    {"41113_S2", "4.10.13  รายงาน - สินค้าคงเหลือ(Average)"},
    {"41114_S2", "4.10.14  รายงาน - กำไรขั้นต้นจากการขาย(Average)"},
    {"41115_S2", "4.10.15  รายงาน - ต้นทุนสินค้า(Average)"},
    {"41116_S2", "4.10.16  รายงาน - สินค้าสูงกว่ายอดสูงสุด"},
    {"41117_S2", "4.10.17  รายงาน - สินค้าต่ำกว่ายอดต่ำสุด"},
    // 5.7 payables reports
    {"50701_S2", "5.7.1   รายงาน - เจ้าหนี้ค้างชำระ(ยกมา)"},
    {"50702_S2", "5.7.2   รายงาน - ตั้งเจ้าหนี้"},
    {"50703_S2", "5.7.3   รายงาน - เพิ่มเจ้าหนี้"},
    {"50704_S2", "5.7.4   รายงาน - ลดเจ้าหนี้"},
    {"50705_S2", "5.7.5   รายงาน - รับวางบิล"},
    {"50706_S2", "5.7.6   รายงาน - การจ่ายชำระหนี้"},
    {"50707_S2", "5.7.7   รายงาน - สถานะเจ้าหนี้"},
    {"50708_S2", "5.7.8   รายงาน - การ์ดเจ้าหนี้"},
    {"50709_S2", "5.7.9   รายงาน - สรุปยอดเจ้าหนี้"},
    {"50710_S2", "5.7.10   รายงาน - วิเคราะห์อายุเจ้าหนี้"},
    {"50711_S2", "5.7.11   Label  -  เจ้าหนี้"},
    {"50712_S2", "5.7.12   พิมพ์   -  จ่าหน้าซองจดหมาย"},
    // 6.8 receivables reports
    {"60801_S2", "6.8.1   รายงาน - ลูกหนี้ค้างชำระ(ยกมา)"},
    {"60802_S2", "6.8.2   รายงาน - ตั้งลูกหนี้"},
    {"60803_S2", "6.8.3   รายงาน - เพิ่มลูกหนี้"},
    {"60804_S2", "6.8.4   รายงาน - ลดลูกหนี้"},
    {"60805_S2", "6.8.5   รายงาน - ใบวางบิล"},
    {"60806_S2", "6.8.6   ฟอร์ม    - ใบวางบิล"},
    {"60807_S2", "6.8.7   รายงาน - การรับชำระหนี้"},
    {"60808_S2", "6.8.8   รายงาน - สถานะลูกหนี้"},
    {"60809_S2", "6.8.9   รายงาน - การ์ดลูกหนี้"},
    {"60810_S2", "6.8.10   รายงาน - สรุปยอดลูกหนี้"},
    {"60811_S2", "6.8.11   รายงาน - วิเคราะห์อายุลูกหนี้"},
    {"60812_S2", "6.8.12   Label   - ลูกหนี้"},
    {"60813_S2", "6.8.13   พิมพ์    -  จ่าหน้าซองจดหมาย"},
    // 7.4 bank reports
    {"70401_S2", "7.4.1   รายงาน - ฝากเงินสด"},
    {"70402_S2", "7.4.2   รายงาน - ถอนเงินสด"},
    {"70403_S2", "7.4.3   รายงาน - โอนเงินระหว่างบัญชี"},
    {"70404_S2", "7.4.4   รายงาน - รายได้ธนาคาร"},
    {"70405_S2", "7.4.5   รายงาน - ค่าใช้จ่ายธนาคาร"},
    {"70406_S2", "7.4.6   รายงาน - บัญชีเงินฝากคงเหลือ"},
    {"70407_S2", "7.4.7   รายงาน - BANK STATEMENT"},
    // 7.5 received cheque reports
    {"70501_S2", "7.5.1   รายงาน - เช็ครับ"},
    {"70502_S2", "7.5.2   รายงาน - นำฝากเช็ค"},
    {"70503_S2", "7.5.3   รายงาน - เช็ครับผ่าน"},
    {"70504_S2", "7.5.4   รายงาน - เช็ครับคืน"},
    {"70505_S2", "7.5.5   รายงาน - เช็ครับตามสถานะ"},
    // 7.6 issued cheque reports
    {"70601_S2", "7.6.1   รายงาน - เช็คจ่าย"},
    {"70602_S2", "7.6.2   รายงาน - เช็คจ่ายผ่าน"},
    {"70603_S2", "7.6.3   รายงาน - เช็คจ่ายคืน"},
    {"70604_S2", "7.6.4   รายงาน - เช็คจ่ายตามสถานะ"},
    // 8.4 tax reports
    {"80401_S2", "8.4.1   รายงาน - ภาษีซื้อ"},
    {"80402_S2", "8.4.2   รายงาน - ภาษีขาย"},
    // 9.3 income and expense reports
    {"90301_S2", "9.3.1  รายงาน - รายได้อื่น ๆ"},
    {"90302_S2", "9.3.2  รายงาน - ค่าใช้จ่ายอื่น ๆ"},
};

// The menu type of an id: the text after its first underscore.
QString menuType(const QString& id) {
    const int i = id.indexOf(QLatin1Char('_'));
    return i < 0 ? QString() : id.mid(i + 1).trimmed();
}

const char* const kAllRights = "MIED";
const int kYearLang = 84;  // Buddhist era, for the settings row and the first numbers
const char* const kAdminGroup = "ADMIN";

void insertSeries(Connection& conn) {
    const QDate today = QDate::currentDate();
    for (const Series& s : kSeries) {
        const QString pattern = QString::fromLatin1(s.pattern);
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_docruning (id, name, pattern, lastdocno, running_yn, maxlength) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {seriesId(s.kind), u8(s.name), pattern, firstNumber(pattern, today, kYearLang), s.automatic ? 1 : 0,
             s.maxlength});
    }
}

void insertPrintForms(Connection& conn) {
    for (const PrintForm& f : kPrintForms)
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_printform (formid, filename, preview, autoprint, description) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {QString::fromLatin1(f.formid), QStringLiteral(""), 1, 0, u8(f.label)});
}

// The settings rows that the log-in and the document forms read.
void insertSettings(Connection& conn) {
    const QString empty = QStringLiteral("");
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_constant (tax_no, companyname, address, telephone, Fax, "
                                "yearlang, product_type, vattype, vat_rate, psd_rate, showdec, docsametax, "
                                "boundsystem, Gl_Realtime, edittotalprice_p, editname_p, edittotalprice_s, "
                                "editname_s, IsHeadOffice, BranchID) "
                                "VALUES (?, ?, ?, ?, ?, ?, 0, '0', 7, 3, 2, 'T', 0, 0, 0, 0, 0, 0, 'Y', ?)"),
                 {empty, empty, empty, empty, empty, kYearLang, empty});
    // The option rows as the settings window stores them for a new company.
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_constant (docnosimilar, editproductname, editprice, "
                                "setstore, storeini, storedefault) VALUES (0, 0, 0, 0, 0, ?)"),
                 {empty});
    conn.Execute(QStringLiteral("INSERT INTO tb_pur_constant (editproductname, editprice, setstore, "
                                "storeini, storedefault) VALUES (0, 0, 0, 0, ?)"),
                 {empty});
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_constant (splitewarehouse, setstore, storeini, "
                                "storedefault, pricedigit, qtydigit) VALUES (0, 0, 0, ?, 2, 2)"),
                 {empty});
}

void insertMenus(Connection& conn) {
    const QString dash = QStringLiteral("-");
    for (const MenuRight& m : kMenuRights) {
        if (!m.caption) continue;
        const QString id = QString::fromLatin1(m.id);
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_menu (menuid, menuname1, menuname2, description, menutype) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {id, u8(m.caption), dash, dash, menuType(id)});
    }
}

// The administrator group and user. Rights are looked up per user, so the user holds
// every right itself; the group's rows are kept alike for the rights listings.
void insertAdministrator(Connection& conn, const InitialAdmin& admin) {
    const QString userId = admin.userId.trimmed();
    const QString group = QString::fromLatin1(kAdminGroup);
    const QString rights = QString::fromLatin1(kAllRights);

    conn.Execute(QStringLiteral("INSERT INTO tb_sys_groupuser (groupid, groupname, description) VALUES (?, ?, ?)"),
                 {group, u8("ผู้ดูแลระบบ"), u8("สิทธิ์ใช้งานทุกเมนู")});
    // The user's employee record gives the rights and log-in listings their name.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_employee (empid, empname) VALUES (?, ?)"),
                 {userId, admin.userName});
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, description, password, "
                                "Revoke, AllowSetPermission, empid) VALUES (?, ?, ?, ?, ?, 'N', 'Y', ?)"),
                 {group, userId, admin.userName, u8("ผู้ดูแลระบบ"), admin.passwordHash, userId});
    for (const MenuRight& m : kMenuRights) {
        const QString id = QString::fromLatin1(m.id);
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_grouppermission (groupid, menuid, permission) VALUES (?, ?, ?)"),
            {group, id, rights});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                                    "VALUES (?, ?, ?, ?)"),
                     {group, userId, id, rights});
    }
}

}  // namespace

void insertSystemInitialValues(Connection& conn, const InitialAdmin& admin) {
    if (admin.userId.trimmed().isEmpty() || admin.passwordHash.isEmpty())
        throw SvError(SvError::InvalidCall, QStringLiteral("The administrator needs a user id and a password."),
                      QStringLiteral("insertSystemInitialValues"));
    insertSeries(conn);
    insertPrintForms(conn);
    insertSettings(conn);
    insertMenus(conn);
    insertAdministrator(conn, admin);
}

}  // namespace schema
