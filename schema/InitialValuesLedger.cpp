/*
 * Fills a company's ledger tables with the system voucher patterns, the lines of the bank and
 * cheque patterns, and the amount variables. The constant tables are the single source, and two
 * small helpers turn one entry into one row. insertLedgerInitialValues writes everything without
 * looking at what is there, so it suits pattern tables that do not hold these ids yet.
 * insertMissingSystemPatterns reads the ids present first, adds what is absent inside its own
 * transaction, and leaves the variables alone.
 */
#include "core/Utf8.h"
#include "schema/CompanySchema.h"

#include <QSet>
#include <QSqlQuery>

namespace schema {

namespace {

// The catalogue of system voucher patterns. The documents find their pattern by id,
// so the ids never change; book, branch and description are left for the user.
struct SystemPattern {
    const char* id;
    const char* name;
};

// Only the $CQ patterns have lines in kSystemPatternRows; the $SAL, $PUR, $AR and $AP patterns are
// created as headings without rows.
const SystemPattern kSystemPatterns[] = {
    {"$SAL01", "ขายสด"},
    {"$SAL02", "ขายเชื่อ - สินค้า"},
    {"$SAL03", "ขายเชื่อ - บริการ"},
    {"$SAL04", "รับคืน,ลดหนี้ - สินค้า"},
    {"$SAL05", "รับคืน,ลดหนี้ - บริการ"},
    {"$SAL06", "เพิ่มหนี้ (ขาย) - สินค้า"},
    {"$SAL07", "เพิ่มหนี้ (ขาย) - บริการ"},
    {"$SAL08", "รับชำระหนี้ - สินค้า"},
    {"$SAL09", "รับชำระหนี้ - บริการ"},
    {"$PUR01", "ซื้อสด"},
    {"$PUR02", "ซื้อเชื่อ - สินค้า"},
    {"$PUR03", "ซื้อเชื่อ - บริการ"},
    {"$PUR04", "ส่งคืน,ลดหนี้ - สินค้า"},
    {"$PUR05", "ส่งคืน,ลดหนี้ - บริการ"},
    {"$PUR06", "เพิ่มหนี้ (ซื้อ) - สินค้า"},
    {"$PUR07", "เพิ่มหนี้ (ซื้อ) - บริการ"},
    {"$PUR08", "จ่ายชำระหนี้ - สินค้า"},
    {"$PUR09", "จ่ายชำระหนี้ - บริการ"},
    {"$AR01", "ตั้งลูกหนี้/เพิ่มลูกหนี้ แบบที่ 1"},
    {"$AR02", "ตั้งลูกหนี้/เพิ่มลูกหนี้ แบบที่ 2"},
    {"$AR03", "ลดลูกหนี้ แบบที่ 1"},
    {"$AR04", "ลดลูกหนี้ แบบที่ 2"},
    {"$AP01", "ตั้งเจ้าหนี้/เพิ่มเจ้าหนี้ แบบที่ 1"},
    {"$AP02", "ตั้งเจ้าหนี้/เพิ่มเจ้าหนี้ แบบที่ 2"},
    {"$AP03", "ตั้งเจ้าหนี้/เพิ่มเจ้าหนี้ แบบที่ 3"},
    {"$AP04", "ตั้งเจ้าหนี้/เพิ่มเจ้าหนี้ แบบที่ 4"},
    {"$AP05", "ตั้งเจ้าหนี้/เพิ่มเจ้าหนี้ แบบที่ 5"},
    {"$AP06", "ตั้งเจ้าหนี้/เพิ่มเจ้าหนี้ แบบที่ 6"},
    {"$AP07", "ตั้งเจ้าหนี้/เพิ่มเจ้าหนี้ แบบที่ 7"},
    {"$AP08", "ตั้งเจ้าหนี้/เพิ่มเจ้าหนี้ แบบที่ 8"},
    {"$AP09", "ลดเจ้าหนี้ แบบที่ 1"},
    {"$AP10", "ลดเจ้าหนี้ แบบที่ 2"},
    {"$AP11", "ลดเจ้าหนี้ แบบที่ 3"},
    {"$AP12", "ลดเจ้าหนี้ แบบที่ 4"},
    {"$AP13", "ลดเจ้าหนี้ แบบที่ 5"},
    {"$AP14", "ลดเจ้าหนี้ แบบที่ 6"},
    {"$AP15", "ลดเจ้าหนี้ แบบที่ 7"},
    {"$AP16", "ลดเจ้าหนี้ แบบที่ 8"},
    {"$CQ01", "ฝากเงินสด"},
    {"$CQ02", "ถอนเงินสด"},
    {"$CQ03", "เช็ครับ - เช็คผ่าน"},
    {"$CQ04", "เช็ครับ - เช็คคืน"},
    {"$CQ05", "เช็คจ่าย - ผ่าน"},
    {"$CQ06", "เช็คจ่าย - เช็คคืน"},
    {"$CQ07", "โอนเงินระหว่างบัญชี"},
    {"$CQ08", "รายได้ธนาคาร"},
    {"$CQ09", "ค่าใช้จ่ายธนาคาร"},
};

// Pattern rows delivered with a new company; their accounts are left empty, so that a
// document proposes a voucher for the user to fill.
struct SystemPatternRow {
    const char* id;
    // Counts from 1 without gaps inside each pattern, so a line added to a pattern takes its next
    // number.
    int rowitem;
    const char* rowDesc;
    const char* drcr;
    // S stands on exactly those rows whose description carries the *** note that the account
    // follows the bank account, customer or supplier; the other rows have U. Change the note and
    // this value together.
    const char* filltype;
};

// Each entry names its own pattern and number, so the order of entries is free: $CQ03 and $CQ05
// stand last. Each pattern here has at least one D and one C row, as $CQ04 with D, D, C, C.
const SystemPatternRow kSystemPatternRows[] = {
    {"$CQ01", 1, "เงินฝากธนาคาร  *** อ้างถึงบัญชี ตามบัญชีเงินฝาก", "D", "S"},
    {"$CQ01", 2, "เงินสด", "C", "U"},
    {"$CQ02", 1, "เงินสด", "D", "U"},
    {"$CQ02", 2, "เงินฝากธนาคาร  *** อ้างถึงบัญชี ตามบัญชีเงินฝาก", "C", "S"},
    {"$CQ04", 1, "ลูกหนี้การค้า *** อ้างถึงบัญชี ตามรายละเอียดลูกหนี้", "D", "S"},
    {"$CQ04", 2, "ค่าธรรมเนียม", "D", "U"},
    {"$CQ04", 3, "ค่าธรรมเนียม  *** อ้างถึงบัญชี ตามบัญชีเงินฝาก", "C", "S"},
    {"$CQ04", 4, "เช็ครับล่วงหน้า", "C", "U"},
    {"$CQ06", 1, "เช็คจ่ายล่วงหน้า", "D", "U"},
    {"$CQ06", 2, "ค่าธรรมเนียมธนาคาร", "D", "U"},
    {"$CQ06", 3, "ค่าธรรมเนียมธนาคาร  *** อ้างถึงบัญชี ตามบัญชีเงินฝาก", "C", "S"},
    {"$CQ06", 4, "เจ้าหนี้การค้า  *** อ้างถึงบัญชี ตามรายละเอียดเจ้าหนี้", "C", "S"},
    {"$CQ07", 1, "เงินฝากธนาคาร โอนเข้า  *** อ้างถึงบัญชี ตามบัญชีเงินฝาก", "D", "S"},
    {"$CQ07", 2, "ค่าธรรมเนียมธนาคาร", "D", "U"},
    {"$CQ07", 3, "เงินสด", "C", "U"},
    {"$CQ07", 4, "เงินฝากธนาคาร โอนออก  *** อ้างถึงบัญชี ตามบัญชีเงินฝาก", "C", "S"},
    {"$CQ08", 1, "เงินฝากธนาคาร  *** อ้างถึงบัญชี ตามบัญชีเงินฝาก", "D", "S"},
    {"$CQ08", 2, "ภาษีถูกหัก ณ ที่จ่าย", "D", "U"},
    {"$CQ08", 3, "รายได้ธนาคาร", "C", "U"},
    {"$CQ09", 1, "ค่าใช้จ่ายธนาคาร", "D", "U"},
    {"$CQ09", 2, "เงินฝากธนาคาร  *** อ้างถึงบัญชี ตามบัญชีเงินฝาก", "C", "S"},
    {"$CQ09", 3, "ภาษีหัก ณ ที่จ่ายค้างจ่าย", "C", "U"},
    {"$CQ03", 1, "เงินฝากธนาคาร  *** อ้างถึงบัญชี ตามบัญชีเงินฝาก", "D", "S"},
    {"$CQ03", 2, "ค่าธรรมเนียมธนาคาร", "D", "U"},
    {"$CQ03", 3, "เช็ครับล่วงหน้า", "C", "U"},
    {"$CQ05", 1, "เช็คจ่ายล่วงหน้า", "D", "U"},
    {"$CQ05", 2, "เงินฝากธนาคาร  *** อ้างถึงบัญชี ตามบัญชีเงินฝาก", "C", "S"},
};

// Amount variables of the user posting templates.
struct TemplateVariable {
    const char* id;
    const char* name;
};

const TemplateVariable kTemplateVariables[] = {
    {"C1", "ยอดก่อนหักส่วนลด"},
    {"C2", "ส่วนลดการค้า"},
    {"C3", "ยอดหลังหักส่วนลด"},
    {"C4", "ภาษีมูลค่าเพิ่ม"},
    {"C5", "ภาษี หัก/ถูกหัก ณ ที่จ่าย"},
    {"C6", "เจ้าหนี้/ลูกหนี้ การค้า"},
    {"C7", "ยอดหลังหัก ภาษี หัก/ถูกหัก ณ ที่จ่าย"},
    {"C8", "DUMMY"},
};

// The values are bound by position, so the column list and the value list must keep the same
// order. An existing id is not looked for here; a caller that needs the check makes it first.
void insertPattern(Connection& conn, const SystemPattern& p) {
    const QString empty = QStringLiteral("");
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher "
                                "(patternid, patternname, branchid, bookid, description) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {u8(p.id), u8(p.name), empty, empty, empty});
}

// The account is written empty whatever the filltype. The heading is not looked up here; both
// callers run their heading loop before this one.
void insertPatternRow(Connection& conn, const SystemPatternRow& r) {
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub "
                                "(patternid, rowitem, row_desc, accno, drcr, filltype) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {u8(r.id), r.rowitem, u8(r.rowDesc), QStringLiteral(""), u8(r.drcr), u8(r.filltype)});
}

}  // namespace

// Opens no transaction of its own, unlike insertMissingSystemPatterns, and inserts the patterns
// unconditionally.
void insertLedgerInitialValues(Connection& conn) {
    for (const SystemPattern& p : kSystemPatterns) insertPattern(conn, p);
    for (const SystemPatternRow& r : kSystemPatternRows) insertPatternRow(conn, r);

    // The variables are a fixed set: whatever stood there is replaced.
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_variable"));
    // Because of the delete, a repeat leaves the same eight rows, C1 to C8, and not sixteen.
    for (const TemplateVariable& v : kTemplateVariables)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_variable (varid, varname) VALUES (?, ?)"),
                     {u8(v.id), u8(v.name)});
}

// Headings and rows already stored are never updated, so what a user changed in them stays.
void insertMissingSystemPatterns(Connection& conn) {
    // Both sets are snapshots from before the first insert and must not grow in the loops: if
    // $CQ01 joined filled after its row 1, its row 2 would be skipped.
    QSet<QString> have, filled;
    // Trimming and upper-casing make a stored "$sal01 " count as $SAL01. nextRow does the
    // stepping, so the loop has no increment part.
    for (QSqlQuery q = conn.Query(QStringLiteral("SELECT patternid FROM tb_gl_pattern_voucher")); nextRow(q);)
        have << q.value(0).toString().trimmed().toUpper();
    // One row is enough to count a pattern as filled. With only row 1 of $CQ04 left, rows 2 to 4
    // do not come back; with all four gone, all four do.
    for (QSqlQuery q = conn.Query(QStringLiteral("SELECT DISTINCT patternid FROM tb_gl_pattern_voucher_sub"));
         nextRow(q);)
        filled << q.value(0).toString().trimmed().toUpper();
    Transaction tx(conn);
    for (const SystemPattern& p : kSystemPatterns)
        if (!have.contains(u8(p.id).toUpper())) insertPattern(conn, p);
    // Judged apart from the headings: a pattern with a heading but no rows still gets its rows
    // here.
    for (const SystemPatternRow& r : kSystemPatternRows)
        if (!filled.contains(u8(r.id).toUpper())) insertPatternRow(conn, r);
    // Reached only after both loops have ended, so new headings and rows are committed together.
    tx.commit();
}

}  // namespace schema
