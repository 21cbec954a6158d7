/*
 * Writes the rows a new company needs before anyone can log in: number series, print forms,
 * settings, menu rows and the administrator with full rights. insertSystemInitialValues is the way
 * in; it checks the administrator's data and then runs one insert step per area. The series and
 * print forms come from constant tables here, while menu rows and rights come from the menu
 * declarations, gathered once by menuRights. Because the menu step and the administrator step walk
 * that same list, a menu row cannot appear without a matching right for the administrator.
 */
#include "core/SvError.h"
#include "core/Utf8.h"
#include "schema/CompanySchema.h"
#include "schema/MenuIds.h"
#include "schema/MenuTable.h"
#include "schema/Series.h"

#include <QDate>
#include <QRegularExpression>

#include <cstring>
#include <utility>

namespace schema {

namespace {

// ---- Running-number series ------------------------------------------------------------

// One series per id. Document series number automatically from the start; the series
// of master codes (and the reserved ones) come with a pattern but are left to the user.
struct Series {
    // Turned into the row's id by seriesId; each kind occurs once in kSeries, which keeps the ids
    // distinct.
    RuningKind kind;
    const char* name;
    // An @ starts a token: @YY and @MM take the date, and a run of N after @ is the counter, one
    // digit per N. Other text is kept as it stands.
    const char* pattern;
    int maxlength;  // length of the column the numbers go into
    // Goes into running_yn as 1 or 0.
    bool automatic;
};

// The automatic series are exactly those whose pattern has @YY and @MM. The expanded number must
// fit maxlength: BR@NNN gives BR001, which fills its five characters, so a longer prefix or
// counter there would not fit. The dated patterns reach at most 12 of 20 characters, as
// CIP6703-0001 does.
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
    // With yearlang 84 the Buddhist year is used: 2024 + 543 = 2567. Any other value keeps the
    // Gregorian year.
    const int year = date.year() + (yearlang == 84 ? 543 : 0);
    const QString yyyy = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    QString t = pattern;
    // The long token must go before the short one. If @YY were replaced first, @YYYY would turn
    // into 67YY and the full year would be lost.
    t.replace(QStringLiteral("@YYYY"), yyyy, Qt::CaseInsensitive);
    // The last two digits of the converted year, so 2567 gives 67 and not the 24 of 2024.
    t.replace(QStringLiteral("@YY"), yyyy.right(2), Qt::CaseInsensitive);
    // Padded to two digits, so March gives 03 and the numbers keep one length all year. Digits put
    // in by one step contain no @, so a later step cannot match them.
    t.replace(QStringLiteral("@MM"), QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')),
              Qt::CaseInsensitive);
    t.replace(QStringLiteral("@DD"), QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')),
              Qt::CaseInsensitive);
    // Static, so the expression is compiled on the first call only. N+ is greedy and takes the
    // whole run of N in one match.
    static const QRegularExpression counter(QStringLiteral("@(N+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = counter.match(t);
    // A pattern without a counter is returned with just its date tokens filled in.
    if (m.hasMatch()) {
        // Group 1 holds the N characters without the @, so @NNNN gives width 4 and the counter
        // 0001.
        const int width = int(m.capturedLength(1));
        // The whole match is replaced, including its @. In March 2024, AP@YY@MM-@NNNN has become
        // AP6703-@NNNN by now and ends as AP6703-0001. Only the first counter in a pattern is
        // filled.
        t.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("%1").arg(1, width, 10, QLatin1Char('0')));
    }
    return t;
}

// ---- Print forms ----------------------------------------------------------------------

struct PrintForm {
    const char* formid;
    const char* label;
};

// The shipped template each document kind prints on until the user picks another.
const char* defaultTemplate(const char* formid) {
    // Each file's extension repeats its form id. A form added to kPrintForms needs a pair here as
    // well, or its row gets an empty file name.
    static const std::pair<const char*, const char*> templates[] = {
        {"S2", "SALECASH.S2"},           {"S3", "SALEDEBIT.S3"},
        {"S4", "SALERETURN.S4"},         {"S5", "SALEINC.S5"},
        {"P2", "PURCHASECASH.P2"},       {"P3", "PURCHASEDEBIT.P3"},
        {"P4", "PURCHASERETURN.P4"},     {"P5", "PURCHASEINC.P5"},
        {"W1", "STOCKBEGIN.W1"},         {"W2", "STOCKDRAW.W2"},
        {"W3", "STOCKDRAWRETURN.W3"},    {"W4", "STOCKRECEIVE.W4"},
        {"W5", "STOCKRECEIVERETURN.W5"}, {"W6", "STOCKCOUNT.W6"},
        {"W7", "STOCKADJUST.W7"},        {"P1", "PURCHASEORDER.P1"},
        {"S1", "QUOTATION.S1"},          {"E1", "OTHERINCOME.E1"},
        {"E2", "OTHEREXPENSE.E2"},       {"AR4", "BILL.AR4"},
        {"AP4", "RECEIPTBILL.AP4"},      {"AR1", "RECEIVABLECREATE.AR1"},
        {"AR2", "RECEIVABLEINC.AR2"},    {"AR3", "RECEIVABLEDEC.AR3"},
        {"AP1", "PAYABLECREATE.AP1"},    {"AP2", "PAYABLEINC.AP2"},
        {"AP3", "PAYABLEDEC.AP3"},       {"AR5", "RECEIPT.AR5"},
        {"AP5", "PAYMENT.AP5"}};
    // strcmp compares the text; comparing the two pointers would not do, as equal literals may lie
    // at different addresses. The returned pointer refers to a string literal and stays valid.
    for (const auto& [id, file] : templates)
        if (std::strcmp(id, formid) == 0) return file;
    // An unknown id is not an error here. Each form in kPrintForms has its pair above, so none of
    // them ends up on this line.
    return "";
}

// The label repeats the form id in brackets and is stored as the description; the id itself is
// what defaultTemplate searches for.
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

// Every rights key of the program: the group titles and menu items that carry an id, with
// their captions as the menu shows them, and the rights rows of windows no menu item opens.
struct MenuRight {
    QString id;
    QString caption;  // null: no menu row
};

// The list is built on the first call and then shared by reference. Nothing removes duplicates, so
// an id declared twice would yield two menu rows and two rights rows.
const std::vector<MenuRight>& menuRights() {
    static const std::vector<MenuRight> rights = [] {
        std::vector<MenuRight> out;
        // A group without an id is left out, such as the help group with the caption "?".
        for (const menudecl::GroupRow& g : menudecl::groupRows())
            if (g.menuId) out.push_back({QString::fromLatin1(g.menuId), QString::fromUtf8(g.caption)});
        // Separators and entries like log out have a null menuId and are dropped. Flags are not
        // looked at, so the add-in tools get their rights although they start hidden.
        for (const menudecl::Array& a : menudecl::allArrays())
            for (const menudecl::Row& r : a.rows)
                if (r.menuId) out.push_back({QString::fromLatin1(r.menuId), QString::fromUtf8(r.caption)});
        // No test for a null id here, so each of these rows must carry one. fromUtf8 turns a null
        // caption into a null QString, which is the mark insertMenus tests.
        for (const menudecl::WindowRightRow& w : menudecl::windowRightRows())
            out.push_back({QString::fromLatin1(w.menuId), QString::fromUtf8(w.caption)});
        return out;
    }();
    return rights;
}

// The menu type of an id: the text after its first underscore.
QString menuType(const QString& id) {
    // Examples: 101_S1 gives S1, 120_S1M gives S1M and 100_M gives M. An id without an underscore
    // gives a null string.
    const int i = id.indexOf(QLatin1Char('_'));
    return i < 0 ? QString() : id.mid(i + 1).trimmed();
}

// Stored unchanged as the permission in the administrator's group rows and user rows alike.
const char* const kAllRights = "MIED";
const int kYearLang = 84;  // Buddhist era, for the settings row and the first numbers
const char* const kAdminGroup = "ADMIN";

void insertSeries(Connection& conn) {
    // Read once, so that a run passing midnight at the end of a month cannot give some series the
    // old month and others the new one.
    const QDate today = QDate::currentDate();
    for (const Series& s : kSeries) {
        const QString pattern = QString::fromLatin1(s.pattern);
        // The pattern is stored with its tokens next to its expansion for today. lastdocno
        // therefore starts as a full number with counter 1, such as PV6703-0001, and is not left
        // empty.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_docruning (id, name, pattern, lastdocno, running_yn, maxlength) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {seriesId(s.kind), u8(s.name), pattern, firstNumber(pattern, today, kYearLang), s.automatic ? 1 : 0,
             s.maxlength});
    }
}

void insertPrintForms(Connection& conn) {
    // Each form starts with preview 1 and autoprint 0.
    for (const PrintForm& f : kPrintForms)
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_printform (formid, filename, preview, autoprint, description) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {QString::fromLatin1(f.formid), QString::fromLatin1(defaultTemplate(f.formid)), 1, 0, u8(f.label)});
}

// The settings rows that the log-in and the document forms read.
void insertSettings(Connection& conn) {
    const QString empty = QStringLiteral("");
    // Twenty columns take thirteen fixed values and seven bound ones: the first six, ending with
    // yearlang, and BranchID at the very end. A column added in between must be placed at the same
    // spot in both lists, or the later values shift.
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
    // Here the bound value stands fourth, before the two digit counts, and not last as in the two
    // statements above.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_constant (splitewarehouse, setstore, storeini, "
                                "storedefault, pricedigit, qtydigit) VALUES (0, 0, 0, ?, 2, 2)"),
                 {empty});
}

void insertMenus(Connection& conn) {
    // Stands in the second name and the description, which the declarations do not supply.
    const QString dash = QStringLiteral("-");
    for (const MenuRight& m : menuRights()) {
        // Such an entry still gets its permission rows in insertAdministrator; it only has no menu
        // row.
        if (m.caption.isNull()) continue;
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_menu (menuid, menuname1, menuname2, description, menutype) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {m.id, m.caption, dash, dash, menuType(m.id)});
    }
}

// The administrator group and user. Rights are looked up per user, so the user holds
// every right itself; the group's rows are kept alike for the rights listings.
void insertAdministrator(Connection& conn, const InitialAdmin& admin) {
    // Trimmed once and used for the employee, the user and each permission row, so that the three
    // tables agree on the key: " boss " is stored as "boss" everywhere.
    const QString userId = admin.userId.trimmed();
    const QString group = QString::fromLatin1(kAdminGroup);
    const QString rights = QString::fromLatin1(kAllRights);

    // The group comes first and the employee next, because the user row below names both.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_groupuser (groupid, groupname, description) VALUES (?, ?, ?)"),
                 {group, u8("ผู้ดูแลระบบ"), u8("สิทธิ์ใช้งานทุกเมนู")});
    // The user's employee record gives the rights and log-in listings their name.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_employee (empid, empname) VALUES (?, ?)"),
                 {userId, admin.userName});
    // The password column takes passwordHash as it was handed in. No hashing happens here, so the
    // caller must do it beforehand. The employee id is the user id itself.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, description, password, "
                                "Revoke, AllowSetPermission, empid) VALUES (?, ?, ?, ?, ?, 'N', 'Y', ?)"),
                 {group, userId, admin.userName, u8("ผู้ดูแลระบบ"), admin.passwordHash, userId});
    // Two rows per right: one for the group, one for the user. A new id in the menu declarations
    // reaches both without a change here.
    for (const MenuRight& m : menuRights()) {
        const QString& id = m.id;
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
    // Tested before the first insert, so a refused call writes nothing. A user id made of blanks
    // counts as empty, because it is stored trimmed.
    if (admin.userId.trimmed().isEmpty() || admin.passwordHash.isEmpty())
        throw SvError(SvError::InvalidCall, QStringLiteral("The administrator needs a user id and a password."),
                      QStringLiteral("insertSystemInitialValues"));
    insertSeries(conn);
    insertPrintForms(conn);
    insertSettings(conn);
    // Menu rows and permission rows are joined by the menu id, which both steps take from
    // menuRights.
    insertMenus(conn);
    insertAdministrator(conn, admin);
}

}  // namespace schema
