/*
 * Builds, on first use, one table with a row for other income and a row for other expense, which
 * callers read instead of branching on the kind. The helpers fill what both kinds have from
 * parameters, then the builder sets the messages and behaviour flags by which they differ. Lookups
 * index the finished table by the enum's value, so row order and enum order must agree.
 */
#include "documents/otherincome/OtherIncomeExpenseKinds.h"

#include "core/Utf8.h"

namespace {

// One arg() call fills both %1 marks, since it replaces every occurrence: the person word ลูกหนี้
// gives the captions รหัสลูกหนี้ and ชื่อลูกหนี้. The captions before the bar and the columns
// after it pair up by position, in the order of the select.
CodeSearch findList(const char* view, const char* person, int title) {
    return {QStringLiteral("select docno,docdate,taxno,personid,personname,description,total from %1 ")
                .arg(QLatin1String(view)),
            u8("docno"),
            u8("เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,รหัส%1,ชื่อ%1,อธิบาย,จำนวนเงิน|docno,docdate,taxno,personid,"
               "personname,description,total")
                .arg(u8(person)),
            title, 0};
}

OtherKindRow row(OtherKind kind, Side side, const char* window, const char* title, const char* table, RuningKind series,
                 const char* rights, const char* view, const char* person, int findTitle, const char* postingKind,
                 const char* printCode, int printKind) {
    OtherKindRow r;
    r.kind = kind;
    r.side = side;
    r.windowName = u8(window);
    r.title = u8(title);
    r.table = u8(table);
    // The window shows the rows of the family's own module.
    r.filter = {u8("apprecord"), u8("SYS")};
    r.series = series;
    r.rightsKey = u8(rights);
    r.findView = u8(view);
    r.search = findList(view, person, findTitle);
    r.postingKind = u8(postingKind);
    r.printCode = u8(printCode);
    r.printKind = printKind;
    // The person follows from the side, so no caller can pair a sales document with a supplier.
    r.person = side == Side::Sales ? CodeKind::Customer : CodeKind::Supplier;
    r.personCaption = u8("รหัส") + u8(person);
    return r;
}

QVector<OtherKindRow> buildKinds() {
    OtherKindRow income = row(OtherKind::Income, Side::Sales, "frm_GL_Income", "ข้อมูลรายได้อื่น ๆ", "tb_gl_income", rkGL004,
                              "901_S1", "v_gl_sincome", "ลูกหนี้", 39, "OI", "E1", 37);
    income.name = u8("รายได้อื่น ๆ");
    income.unknownPersonMessage = u8("ไม่พบ รหัสลูกหนี้ [");
    income.taxFollowsDocument = true;
    income.defaultWithholding = true;
    income.withholdingRebuildsVoucher = false;
    OtherKindRow expense = row(OtherKind::Expense, Side::Purchase, "frm_GL_Expense", "ข้อมูลค่าใช้จ่ายอื่น ๆ", "tb_gl_expense",
                               rkGL005, "902_S1", "v_gl_sexpense", "เจ้าหนี้", 40, "OE", "E2", 38);
    expense.name = u8("ค่าใช้จ่ายอื่น ๆ");
    expense.noPersonMessage = u8("ไม่มีการบันทึก รหัสเจ้าหนี้");
    expense.unknownPersonMessage = u8("ไม่พบ รหัสเจ้าหนี้ [");
    expense.taxFollowsDocument = false;
    expense.defaultWithholding = false;
    expense.withholdingRebuildsVoucher = true;
    // Income is 0 and Expense is 1 in the enum; a new kind needs its row at the same position
    // here.
    return {income, expense};
}

}  // namespace

QString otherIncomeModule() { return QStringLiteral("SYS"); }

const QVector<OtherKindRow>& otherKinds() {
    // Built once by the first call and kept until the program ends, so the references handed out
    // stay valid.
    static const QVector<OtherKindRow> kinds = buildKinds();
    return kinds;
}

const OtherKindRow& otherKind(OtherKind kind) { return otherKinds()[int(kind)]; }
