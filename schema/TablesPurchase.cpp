#include "schema/SchemaRegistry.h"

namespace schema {

namespace {

using TB = Builder::TableBuilder;

// Number, date, supplier's tax invoice and the purchase order of a cash or credit purchase.
void purchaseHead(TB& t) {
    t.varchar("docno", 20)
        .datetime("docdate")
        .varchar("taxno", 20)
        .varchar("docno_po", 20)
        .datetime("docdate_po")
        .varchar("personid", 10)
        .varchar("transportid", 5)
        .varchar("description", 200);
}

// VAT rate and trade discount, after the product and VAT kinds.
void rateAndDiscount(TB& t) { t.money("vatrate").money("discount").money("discount_percent"); }

// Remarks, ledger switches and the user of the last save: the tail of every purchase header.
void purchaseTail(TB& t) {
    t.varchar("remark_1", 200)
        .varchar("remark_2", 200)
        .varchar("remark_3", 200)
        .integer("postgl")
        .integer("editgl")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .def("0");
}

// Purchase return and increase have the same columns in the same order.
void purchaseAdjustment(TB t) {
    t.varchar("docno", 20)
        .datetime("docdate")
        .datetime("duedate")
        .integer("credit_term")
        .varchar("taxno_ref", 20)
        .datetime("taxdate_ref")
        .money("taxvalue_ref")
        .varchar("taxno", 20)
        .varchar("personid", 10)
        .varchar("description", 200)
        .integer("product_type")
        .integer("vattype");
    rateAndDiscount(t);
    t.money("amount").money("basevat").money("amountvat").varchar("effactstock", 1);
    purchaseTail(t);
    t.key({"docno"});
}

// Product line of a purchase document; the purchase order's lines have no store column.
void purchaseLines(TB t, bool withStore) {
    t.varchar("docno", 20).varchar("productid", 20).varchar("productname", 200).varchar("vattype", 1);
    if (withStore) t.varchar("storeid", 5);
    t.money("quantity")
        .money("priceperunit")
        .money("discount")
        .money("total")
        .money("vat")
        .varchar("unit", 5)
        .varchar("desc_1", 200)
        .varchar("desc_2", 200)
        .varchar("desc_3", 200)
        .varchar("desc_4", 200)
        .varchar("desc_5", 200)
        .integer("rowitem")
        .key({"docno", "productid", "rowitem"});
}

}  // namespace

void definePurchaseTables(Builder& b) {
    // Cash purchase.
    {
        TB t = b.table("tb_pur_purchase_cash");
        purchaseHead(t);
        t.integer("product_type").integer("vattype").integer("taxtype");
        rateAndDiscount(t);
        t.money("afterdiscount")
            .money("basevat")
            .money("amountvat")
            .money("pay_chash")
            .money("pay_cheque")
            .money("pay_transfer")
            .money("pay_other")
            .money("pay_psd")
            .varchar("pay_convention", 1)
            .money("income_other");
        purchaseTail(t);
        t.key({"docno"});
    }
    purchaseLines(b.table("tb_pur_purchase_cash_sub"), true);

    // Credit purchase.
    {
        TB t = b.table("tb_pur_purchase_debit");
        purchaseHead(t);
        t.datetime("duedate").integer("credit_term").integer("product_type").integer("vattype");
        rateAndDiscount(t);
        t.money("afterdiscount").money("basevat").money("amountvat");
        purchaseTail(t);
        t.key({"docno"});
    }
    purchaseLines(b.table("tb_pur_purchase_debit_sub"), true);

    // Purchase increase (debit note) and purchase return (credit note).
    purchaseAdjustment(b.table("tb_pur_purchase_inc"));
    purchaseLines(b.table("tb_pur_purchase_inc_sub"), true);
    purchaseAdjustment(b.table("tb_pur_purchase_return"));
    purchaseLines(b.table("tb_pur_purchase_return_sub"), true);

    // Purchase order; use_yn turns "Y" once a purchase draws on it.
    b.table("tb_pur_purchase_sheet")
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("personid", 10)
        .datetime("senddate")
        .integer("credit_term")
        .integer("product_type")
        .integer("vattype")
        .money("vatrate")
        .varchar("description", 200)
        .money("discount")
        .money("discount_percent")
        .money("afterdiscount")
        .money("basevat")
        .money("amountvat")
        .varchar("use_yn", 50)
        .def("'N'")
        .varchar("remark_1", 200)
        .varchar("remark_2", 200)
        .varchar("remark_3", 200)
        .integer("iscancel")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .def("0")
        .key({"docno"});
    purchaseLines(b.table("tb_pur_purchase_sheet_sub"), false);

    // Purchase options: one row, no key.
    b.table("tb_pur_constant")
        .integer("editproductname")
        .integer("editprice")
        .integer("setstore")
        .integer("storeini")
        .varchar("storedefault", 10);
}

}  // namespace schema
