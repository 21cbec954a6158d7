/*
 * Holds three fixed lists, one per kind of master, of the table and column pairs where its code is
 * stored. Small helpers build the entries with their role, and codePlaces() hands out a list by
 * reference. masterPlace() takes the first entry of that list, so the master must stay first in
 * each.
 */
#include "schema/CodePlaces.h"

namespace schema {

namespace {

CodePlace master(const char* table, const char* column) {
    return {QLatin1String(table), QLatin1String(column), QString(), PlaceRole::Master};
}
// The column is fixed because the companion tables listed here all belong to products and name it
// productid.
CodePlace companion(const char* table) {
    return {QLatin1String(table), QStringLiteral("productid"), QString(), PlaceRole::Companion};
}
// Without a side the condition stays empty and every row of the table counts; with one, only the
// rows that meet it belong to the kind.
CodePlace use(const char* table, const char* column, const char* side = nullptr) {
    return {QLatin1String(table), QLatin1String(column), side ? QLatin1String(side) : QString(), PlaceRole::Use};
}

// The sides of the shared tables.
const char* const kTaxPurchase = "statustax = 'P'";
const char* const kTaxSales = "statustax = 'S'";
// The first letter of DOCTYPE tells the side. The column has no table alias in these conditions,
// so a query that joins tables must keep it unambiguous.
const char* const kMovementPurchase = "DOCTYPE LIKE 'P%'";
const char* const kMovementSales = "DOCTYPE LIKE 'S%'";
// Supplier A01 and customer A01 can both exist: a cheque row with inout 'O' belongs to the first,
// one with 'I' to the second.
const char* const kChequeIssued = "inout = 'O'";
const char* const kChequeReceived = "inout = 'I'";

}  // namespace

// The lists are local statics: the first call, for whatever kind, builds all three, and the
// references given out stay valid until the program ends.
const QVector<CodePlace>& codePlaces(MasterKind kind) {
    static const QVector<CodePlace> suppliers = {
        master("tb_ap_person", "id"),
        use("tb_ap_beginterm", "personid"),
        use("tb_ap_bill", "personid"),
        use("tb_ap_createap", "personid"),
        use("tb_ap_adjustap", "personid"),
        use("tb_ap_payment", "personid"),
        use("tb_gl_expense", "personid"),
        use("tb_pur_purchase_sheet", "personid"),
        use("tb_pur_purchase_cash", "personid"),
        use("tb_pur_purchase_debit", "personid"),
        use("tb_pur_purchase_inc", "personid"),
        use("tb_pur_purchase_return", "personid"),
        use("tb_vat_doctax", "personid", kTaxPurchase),
        use("tb_ic_warehouse", "personid", kMovementPurchase),
        use("tb_chq_chequetrans", "personid", kChequeIssued),
    };
    // The three tables with a side here stand among the suppliers too, under the opposite side, so
    // no row counts for both kinds.
    static const QVector<CodePlace> customers = {
        master("tb_ar_person", "id"),
        use("tb_ar_beginterm", "personid"),
        use("tb_ar_bill", "personid"),
        use("tb_ar_createar", "personid"),
        use("tb_ar_adjustar", "personid"),
        use("tb_ar_receipt", "personid"),
        use("tb_gl_income", "personid"),
        use("tb_sal_pricelist_sub", "personid"),
        use("tb_sal_quotation", "personid"),
        use("tb_sal_cancel", "personid"),
        use("tb_sal_salecash", "personid"),
        use("tb_sal_saledebit", "personid"),
        use("tb_sal_saleinc", "personid"),
        use("tb_sal_salereturn", "personid"),
        use("tb_sys_vendercode", "personid"),
        use("tb_vat_doctax", "personid", kTaxSales),
        use("tb_ic_warehouse", "personid", kMovementSales),
        use("tb_chq_chequetrans", "personid", kChequeReceived),
        // a customer's point adjustments
        use("tbAdjustPoint", "personid"),
    };
    // A place is a table and a column together: tb_ic_countstock_doc stands twice, once for
    // productid_b and once for productid_n.
    static const QVector<CodePlace> products = {
        master("tb_ic_product", "productid"),
        use("tb_ic_beginterm_sub", "productid"),
        use("tb_ic_adjuststock_sub", "productid"),
        use("tb_ic_countstock_doc_sub", "productid"),
        use("tb_ic_countstock_sub", "productid"),
        companion("tb_ic_moreunit"),
        companion("tb_ic_productdesc"),
        companion("tb_ic_product_detail"),
        use("tb_ic_remain", "productid"),
        use("tb_ic_trans_sub", "productid"),
        use("tb_ic_transdraw_sub", "productid"),
        use("tb_ic_transfer_sub", "productid"),
        use("tb_ic_warehouse_sub", "productid"),
        use("tb_ic_countstock_doc", "productid_b"),
        use("tb_ic_countstock_doc", "productid_n"),
        use("tb_pur_purchase_sheet_sub", "productid"),
        use("tb_pur_purchase_cash_sub", "productid"),
        use("tb_pur_purchase_debit_sub", "productid"),
        use("tb_pur_purchase_inc_sub", "productid"),
        use("tb_pur_purchase_return_sub", "productid"),
        use("tb_sal_pricelist", "productid"),
        use("tb_sal_pricelist_sub", "productid"),
        use("tb_sal_quotation_sub", "productid"),
        use("tb_sal_cancel_sub", "productid"),
        use("tb_sal_salecash_sub", "productid"),
        use("tb_sal_saledebit_sub", "productid"),
        use("tb_sal_saleinc_sub", "productid"),
        use("tb_sal_salereturn_sub", "productid"),
        // stock cards and cost layers, rebuilt from the documents but read by reports
        use("tb_ic_stockcard", "PROID"),
        use("tb_ic_stockcardavg", "PROID"),
        use("tb_ic_calstock", "PROID"),
    };
    switch (kind) {
        case MasterKind::Supplier:
            return suppliers;
        case MasterKind::Customer:
            return customers;
        case MasterKind::Product:
            break;
    }
    // Product lands here by its break. A kind added to the enum without a case of its own would
    // also get the products' places.
    return products;
}

const CodePlace& masterPlace(MasterKind kind) { return codePlaces(kind).front(); }

// Every kind but Product gets 10, so a new kind with a longer code needs its own branch.
int codeLength(MasterKind kind) { return kind == MasterKind::Product ? 20 : 10; }

}  // namespace schema
