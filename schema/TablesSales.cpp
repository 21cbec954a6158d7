#include "schema/SchemaRegistry.h"

namespace schema {

namespace {

using TB = Builder::TableBuilder;

// Customer, salesman and the document's pricing terms, in the order every sales header keeps them.
void saleParty(TB& t) {
    t.varchar("personid", 10)
        .varchar("saleid", 10)
        .varchar("description", 200)
        .integer("product_type")
        .integer("vattype")
        .money("vatrate")
        .money("discount")
        .money("discount_percent");
}

// The credit terms of a credit sale, return or increase.
void dueTerms(TB& t) { t.datetime("duedate").integer("credit_term"); }

// The tax invoice that a return or increase corrects.
void taxInvoiceRef(TB& t) { t.varchar("taxno_ref", 20).datetime("taxdate_ref").money("taxvalue_ref"); }

// Transport charge, remarks, ledger switches and the user of the last save: the tail of
// every sales header.
void saleTail(TB& t) {
    t.varchar("transportid", 5)
        .varchar("transport_unitid", 5)
        .money("transport_rate")
        .money("transport_qty")
        .money("transport_value")
        .varchar("remark_1", 200)
        .varchar("remark_2", 200)
        .varchar("remark_3", 200)
        .integer("postgl")
        .integer("editgl")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .def("0");
}

// Return and increase: the same columns, but the return keeps basevat before amount.
void saleAdjustment(TB t, bool baseVatFirst) {
    t.varchar("docno", 20).datetime("docdate");
    dueTerms(t);
    taxInvoiceRef(t);
    t.varchar("taxno", 20);
    saleParty(t);
    if (baseVatFirst)
        t.money("basevat").money("amount");
    else
        t.money("amount").money("basevat");
    t.money("amountvat").integer("taxmonth").integer("taxyear").varchar("effactstock", 1);
    saleTail(t);
    t.key({"docno"});
}

// Product line of a sales document, quotation included (which has no store column).
void saleLines(TB t, bool withStore) {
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

void defineSalesTables(Builder& b) {
    // Cash sale.
    {
        TB t = b.table("tb_sal_salecash");
        t.varchar("docno", 20)
            .datetime("docdate")
            .varchar("taxno", 20)
            .varchar("docno_ref", 20)
            .datetime("docdate_ref")
            .varchar("docno_po", 20);
        saleParty(t);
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
        saleTail(t);
        t.key({"docno"});
    }
    saleLines(b.table("tb_sal_salecash_sub"), true);

    // Credit sale.
    {
        TB t = b.table("tb_sal_saledebit");
        t.varchar("docno", 20).datetime("docdate");
        dueTerms(t);
        t.varchar("taxno", 20).varchar("docno_po", 20).varchar("docno_ref", 20).datetime("docdate_ref");
        saleParty(t);
        t.money("afterdiscount").money("basevat").money("amountvat");
        saleTail(t);
        t.key({"docno"});
    }
    saleLines(b.table("tb_sal_saledebit_sub"), true);

    // Sale increase (debit note) and sale return (credit note).
    saleAdjustment(b.table("tb_sal_saleinc"), false);
    saleLines(b.table("tb_sal_saleinc_sub"), true);
    saleAdjustment(b.table("tb_sal_salereturn"), true);
    saleLines(b.table("tb_sal_salereturn_sub"), true);

    // Cancelled sales: a sale's header figures and its lines.
    {
        TB t = b.table("tb_sal_cancel");
        t.varchar("docno", 20).datetime("docdate").varchar("taxno", 20).varchar("docno_ref", 20);
        saleParty(t);
        t.money("afterdiscount")
            .money("basevat")
            .money("amountvat")
            .varchar("remark_1", 200)
            .varchar("remark_2", 200)
            .varchar("remark_3", 200)
            .varchar("emprec", 10)
            .key({"docno"});
    }
    saleLines(b.table("tb_sal_cancel_sub"), true);

    // Sales options: one row, no key.
    b.table("tb_sal_constant")
        .integer("docnosimilar")
        .integer("editproductname")
        .integer("editprice")
        .integer("setstore")
        .integer("storeini")
        .varchar("storedefault", 10);

    // Quotation; its VAT rate is a whole percent.
    b.table("tb_sal_quotation")
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("personid", 10)
        .varchar("saleid", 10)
        .integer("product_type")
        .integer("vattype")
        .numeric("vatrate", 2, 0)
        .money("total")
        .money("calvat")
        .integer("credit_term")
        .datetime("senddate")
        .integer("standday")
        .datetime("enddate")
        .varchar("description", 200)
        .money("discount")
        .money("discount_percent")
        .money("afterdiscount")
        .money("basevat")
        .money("amountvat")
        .varchar("remark_1", 200)
        .varchar("remark_2", 200)
        .varchar("remark_3", 200)
        .integer("iscancel")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .def("0")
        .key({"docno"});
    saleLines(b.table("tb_sal_quotation_sub"), false);

    // Price list: one per product, with its rules by customer, quantity band and date band.
    b.table("tb_sal_pricelist")
        .varchar("productid", 20)
        .varchar("unitid", 5)
        .bigint("docversion")  // the stamp of its last save
        .def("0")
        .key({"productid"});
    b.table("tb_sal_pricelist_sub")
        .varchar("productid", 20)
        .money("BQty")
        .money("NQty")
        .datetime("BDate")
        .datetime("NDate")
        .varchar("personid", 10)
        .money("pricesale")
        .money("discount")
        .integer("rowitem")
        .key({"productid", "rowitem"});
}

}  // namespace schema
