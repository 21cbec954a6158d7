/*
 * Holds one fixed row of settings for each trading kind and hands the rows out by enum value. The
 * table is built on the first call to tradingKinds() and is never changed afterwards. Each row is
 * put together in two steps: row() fills in the posting, stock, debt, column and search settings,
 * and window() adds the window name, title and rights key. tradingKind() uses the enum value as an
 * index, so the rows must stand in the order in which TradingKind declares them.
 */
#include "documents/trading/TradingKinds.h"

#include <stdexcept>

namespace {

// Splits at each comma and trims nothing, so a blank after a comma would become part of the column
// name and hasColumn() would no longer find it. An empty list would give one empty name, not zero
// names.
QStringList columns(const char* list) { return QString::fromLatin1(list).split(QLatin1Char(',')); }

// The field list is used twice: as the select list, and after the bar behind the captions, so the
// two cannot drift apart. For the cash sale the query becomes "select docno,docdate,... from
// v_sal_ssalecash ", and its closing blank lets a further clause be appended directly. Captions
// are Thai and must be read as UTF-8; Latin-1 would garble them.
CodeSearch search(const char* view, const char* fields, const char* captions, int title) {
    const QString f = QString::fromLatin1(fields);
    return CodeSearch{QStringLiteral("select %1 from %2 ").arg(f, QLatin1String(view)), QStringLiteral("docno"),
                      QString::fromUtf8(captions) + QLatin1Char('|') + f, title, 0};
}

// The pieces of each list are joined by the compiler, so every piece but the last must end in a
// comma, or two column names run together. Cash lists carry the pay_ columns and income_other,
// where the credit lists have duedate and credit_term.
const char* const kCashSaleColumns =
    "docno,docdate,taxno,docno_po,docno_ref,docdate_ref,personid,saleid,description,product_type,vattype,vatrate,"
    "discount,discount_percent,afterdiscount,basevat,amountvat,pay_chash,pay_cheque,pay_transfer,pay_other,pay_psd,"
    "pay_convention,income_other,transportid,transport_unitid,transport_rate,transport_qty,transport_value,remark_1,"
    "remark_2,remark_3,postgl,editgl,emprec";
const char* const kCreditSaleColumns =
    "docno,docdate,duedate,credit_term,taxno,docno_po,docno_ref,docdate_ref,personid,saleid,description,product_type,"
    "vattype,vatrate,discount,discount_percent,afterdiscount,basevat,amountvat,transportid,transport_unitid,"
    "transport_rate,transport_qty,transport_value,remark_1,remark_2,remark_3,postgl,editgl,emprec";
// Shared by the sales return and the sales increase. Notes keep taxno_ref, taxdate_ref and
// taxvalue_ref for the earlier invoice, and have amount where the sale lists have afterdiscount.
const char* const kSalesNoteColumns =
    "docno,docdate,taxno_ref,taxdate_ref,taxvalue_ref,saleid,duedate,credit_term,taxno,personid,description,"
    "product_type,vattype,vatrate,discount,discount_percent,amount,basevat,amountvat,taxmonth,taxyear,effactstock,"
    "transportid,transport_unitid,transport_rate,transport_qty,transport_value,remark_1,remark_2,remark_3,postgl,"
    "editgl,emprec";
// Among the six lists taxtype stands in this one alone, so hasColumn("taxtype") is true just for a
// cash purchase.
const char* const kCashPurchaseColumns =
    "docno,docdate,taxno,docno_po,docdate_po,personid,transportid,description,product_type,vattype,taxtype,vatrate,"
    "discount,discount_percent,afterdiscount,basevat,amountvat,pay_chash,pay_cheque,pay_transfer,pay_other,pay_psd,"
    "pay_convention,income_other,remark_1,remark_2,remark_3,postgl,editgl,emprec";
const char* const kCreditPurchaseColumns =
    "docno,docdate,taxno,docno_po,docdate_po,personid,transportid,description,duedate,credit_term,product_type,"
    "vattype,vatrate,discount,discount_percent,afterdiscount,basevat,amountvat,remark_1,remark_2,remark_3,postgl,"
    "editgl,emprec";
// Shorter than the sales note list: it has no saleid, taxmonth, taxyear or transport columns, so
// code shared by both sides has to ask hasColumn() before it relies on one of them.
const char* const kPurchaseNoteColumns =
    "docno,docdate,taxno_ref,taxdate_ref,taxvalue_ref,duedate,credit_term,taxno,personid,description,product_type,"
    "vattype,vatrate,discount,discount_percent,amount,basevat,amountvat,effactstock,remark_1,remark_2,remark_3,"
    "postgl,editgl,emprec";

// Fields and captions pair up by position, ten of each here. A field added in the middle needs its
// caption at the same place, or the later headings shift by one.
const char* const kSaleFields = "docno,docdate,taxno,docno_ref,docno_po,personid,personname,saleid,description,total";
const char* const kSaleCaptions =
    "เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,ใบเสนอราคา,ใบสั่งซื้อ,รหัสลูกค้า,ชื่อลูกค้า,พนักงานขาย,อธิบาย,จำนวนเงิน";
const char* const kSaleNoteFields = "docno,docdate,taxno,taxno_ref,personid,personname,saleid,description,total";
const char* const kSaleNoteCaptions =
    "เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,ใบกำกับอ้างอิง,รหัสลูกค้า,ชื่อลูกค้า,พนักงานขาย,อธิบาย,จำนวนเงิน";
// In the purchase listing docno_ref is headed as the purchase order number, while the sale listing
// heads it as the quotation and has docno_po for the order.
const char* const kPurchaseFields = "docno,docdate,taxno,docno_ref,personid,personname,description,total";
const char* const kPurchaseCaptions = "เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,เลขที่ใบสั่งซื้อ,รหัสผู้ขาย,ชื่อผู้ขาย,อธิบาย,จำนวนเงิน";
const char* const kPurchaseNoteFields = "docno,docdate,taxno,taxno_ref,personid,personname,description,total";
const char* const kPurchaseNoteCaptions = "เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,ใบกำกับอ้างอิง,รหัสเจ้าหนี้,ชื่อเจ้าหนี้,อธิบาย,จำนวนเงิน";

QVector<TradingKindRow> buildKinds() {
    using K = TradingKind;
    using T = TradingTerms;
    const Side S = Side::Sales, P = Side::Purchase;
    // Most parameters are plain strings in a row, so two swapped arguments still compile; check a
    // new row against this list. windowName, title and rightsKey stay empty until window() sets
    // them.
    auto row = [](K kind, Side side, T terms, const char* table, RuningKind series, int printKind,
                  const char* printCode, const char* goods, const char* services, const char* stockType,
                  const char* stockSign, const char* taxSign, const char* debtTable, const char* debtPattern,
                  const char* debtSign, const char* headerColumns, CodeSearch find) {
        TradingKindRow r;
        r.kind = kind;
        r.side = side;
        r.terms = terms;
        r.table = QString::fromLatin1(table);
        r.series = series;
        r.printKind = printKind;
        r.printCode = QString::fromLatin1(printCode);
        r.patternGoods = QString::fromLatin1(goods);
        r.patternService = QString::fromLatin1(services);
        r.stockType = QString::fromLatin1(stockType);
        r.stockSign = QString::fromLatin1(stockSign);
        r.taxSign = QString::fromLatin1(taxSign);
        r.debtTable = QString::fromLatin1(debtTable);
        r.debtPattern = QString::fromLatin1(debtPattern);
        r.debtSign = QString::fromLatin1(debtSign);
        r.headerColumns = columns(headerColumns);
        r.search = std::move(find);
        return r;
    };
    // The window, its heading and its rights row.
    auto window = [](TradingKindRow r, const char* name, const char* title, const char* rights) {
        r.windowName = QString::fromLatin1(name);
        r.title = QString::fromUtf8(title);
        r.rightsKey = QString::fromLatin1(rights);
        return r;
    };
    // The signs follow the goods and the money separately. A sales return brings goods in ("+")
    // but lowers tax and debt ("-", "-"); a purchase return has "-" for all three. Cash kinds
    // leave the debt table, pattern and sign empty, and give one voucher pattern for both goods
    // and services, as with "$SAL01" twice.
    return {
        window(row(K::CashSale, S, T::Cash, "tb_sal_salecash", rkSL001, 6, "S2", "$SAL01", "$SAL01", "SC", "-", "+", "",
                   "", "", kCashSaleColumns, search("v_sal_ssalecash", kSaleFields, kSaleCaptions, 70)),
               "frm_Sal_Salecash", "ข้อมูลการขายสด", "303_S1"),
        window(row(K::CreditSale, S, T::Credit, "tb_sal_saledebit", rkSL002, 7, "S3", "$SAL02", "$SAL03", "SD", "-",
                   "+", "tb_ar_createar", "$AR01", "+", kCreditSaleColumns,
                   search("v_sal_ssaledebit", kSaleFields, kSaleCaptions, 71)),
               "frm_Sal_Saledebit", "ข้อมูลการขายเชื่อ", "304_S1"),
        window(row(K::SalesReturn, S, T::Adjustment, "tb_sal_salereturn", rkSL003, 8, "S4", "$SAL04", "$SAL05", "SR",
                   "+", "-", "tb_ar_adjustar", "$AR03", "-", kSalesNoteColumns,
                   search("v_sal_ssalereturn", kSaleNoteFields, kSaleNoteCaptions, 72)),
               "frm_Sal_Salereturn", "ข้อมูลการรับคืน,ลดหนี้(ขาย)", "305_S1"),
        window(row(K::SalesIncrease, S, T::Adjustment, "tb_sal_saleinc", rkSL004, 9, "S5", "$SAL06", "$SAL07", "SI",
                   "-", "+", "tb_ar_adjustar", "$AR01", "+", kSalesNoteColumns,
                   search("v_sal_ssaleinc", kSaleNoteFields, kSaleNoteCaptions, 73)),
               "frm_Sal_Saleinc", "ข้อมูลการเพิ่มหนี้(ขาย)", "306_S1"),
        window(row(K::CashPurchase, P, T::Cash, "tb_pur_purchase_cash", rkPO001, 1, "P2", "$PUR01", "$PUR01", "PC", "+",
                   "+", "", "", "", kCashPurchaseColumns,
                   search("v_pur_spurchase_cash", kPurchaseFields, kPurchaseCaptions, 62)),
               "frm_Pur_Purchase_cash", "ข้อมูลการซื้อสด", "202_S1"),
        window(row(K::CreditPurchase, P, T::Credit, "tb_pur_purchase_debit", rkPO002, 2, "P3", "$PUR02", "$PUR03", "PD",
                   "+", "+", "tb_ap_createap", "$AP04", "+", kCreditPurchaseColumns,
                   search("v_pur_spurchase_debit", kPurchaseFields, kPurchaseCaptions, 63)),
               "frm_Pur_Purchase_debit", "ข้อมูลการซื้อเชื่อ", "203_S1"),
        window(row(K::PurchaseReturn, P, T::Adjustment, "tb_pur_purchase_return", rkPO003, 3, "P4", "$PUR04", "$PUR05",
                   "PR", "-", "-", "tb_ap_adjustap", "$AP12", "-", kPurchaseNoteColumns,
                   search("v_pur_spurchase_return", kPurchaseNoteFields, kPurchaseNoteCaptions, 64)),
               "frm_Pur_Purchase_return", "ข้อมูลการส่งคืน,ลดหนี้(ซื้อ)", "204_S1"),
        window(row(K::PurchaseIncrease, P, T::Adjustment, "tb_pur_purchase_inc", rkPO005, 4, "P5", "$PUR06", "$PUR07",
                   "PI", "+", "+", "tb_ap_adjustap", "$AP04", "+", kPurchaseNoteColumns,
                   search("v_pur_spurchase_inc", kPurchaseNoteFields, kPurchaseNoteCaptions, 65)),
               "frm_Pur_Purchase_inc", "ข้อมูลการเพิ่มหนี้(ซื้อ)", "205_S1"),
    };
}

}  // namespace

// The local static is filled once, even when several threads call first, and lives until the
// program ends. References and pointers to its rows can therefore be kept.
const QVector<TradingKindRow>& tradingKinds() {
    static const QVector<TradingKindRow> kinds = buildKinds();
    return kinds;
}

// A number outside 0 to 7 cast to the enum throws here and never reaches the index. A ninth kind
// needs the enum value, a higher kTradingKindCount and a row at the same position; raising the
// count without the row would let the index run past the end.
const TradingKindRow& tradingKind(TradingKind kind) {
    const int at = int(kind);
    if (at < 0 || at >= kTradingKindCount) throw std::out_of_range("trading kind");
    return tradingKinds()[at];
}
