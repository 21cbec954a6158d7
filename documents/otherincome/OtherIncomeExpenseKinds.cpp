#include "documents/otherincome/OtherIncomeExpenseKinds.h"

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

QVector<OtherKindRow> buildKinds() {
    return {
        {OtherKind::Income,
         Side::Sales,
         u8("frm_GL_Income"),
         u8("ข้อมูลรายได้อื่น ๆ"),
         u8("tb_gl_income"),
         rkGL004,
         u8("901_S1"),
         u8("v_gl_sincome"),
         {u8("select docno,docdate,taxno,personid,personname,description,total from v_gl_sincome "), u8("docno"),
          u8("เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,รหัสลูกหนี้,ชื่อลูกหนี้,อธิบาย,จำนวนเงิน|docno,docdate,taxno,personid,"
             "personname,description,total"),
          39, 0},
         u8("OI"),
         u8("E1"),
         37,
         CodeKind::Customer,
         u8("รหัสลูกหนี้"),
         QString(),
         u8("ไม่พบ รหัสลูกหนี้ ["),
         true,
         true,
         false},
        {OtherKind::Expense,
         Side::Purchase,
         u8("frm_GL_Expense"),
         u8("ข้อมูลค่าใช้จ่ายอื่น ๆ"),
         u8("tb_gl_expense"),
         rkGL005,
         u8("902_S1"),
         u8("v_gl_sexpense"),
         {u8("select docno,docdate,taxno,personid,personname,description,total from v_gl_sexpense "), u8("docno"),
          u8("เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,รหัสเจ้าหนี้,ชื่อเจ้าหนี้,อธิบาย,จำนวนเงิน|docno,docdate,taxno,personid,"
             "personname,description,total"),
          40, 0},
         u8("OE"),
         u8("E2"),
         38,
         CodeKind::Supplier,
         u8("รหัสเจ้าหนี้"),
         u8("ไม่มีการบันทึก รหัสเจ้าหนี้"),
         u8("ไม่พบ รหัสเจ้าหนี้ ["),
         false,
         false,
         true},
    };
}

}  // namespace

QString otherIncomeModule() { return QStringLiteral("SYS"); }

const QVector<OtherKindRow>& otherKinds() {
    static const QVector<OtherKindRow> kinds = buildKinds();
    return kinds;
}

const OtherKindRow& otherKind(OtherKind kind) { return otherKinds()[int(kind)]; }
