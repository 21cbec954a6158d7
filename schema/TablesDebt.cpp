#include "schema/SchemaRegistry.h"

// Receivables (ar) and payables (ap): persons, opening balances, creation and
// adjustment documents, bills and settlements. The ar and ap tables are twins; their
// shared columns are declared once below.

namespace schema {

namespace {

using TB = Builder::TableBuilder;

// A customer or supplier from the code to the credit term.
TB& personHead(TB& t) {
    return personAddressColumns(t)
        .varchar("email", 150)
        .varchar("contactname", 200)
        .varchar("tax_no", 20)
        .varchar("tax_status", 1)
        .varchar("send_address1", 150)
        .varchar("send_address2", 150)
        .varchar("send_address3", 150)
        .varchar("comment", 150)
        .varchar("acc_no", 15)
        .money("credit_money")
        .integer("credit_term");
}

// Address language and establishment, the last columns of a person.
TB& personTail(TB& t) {
    return t.varchar("thaieng", 1).def("'T'").varchar("IsHeadOffice", 1).def("'Y'").varchar("BranchID", 50).key({"id"});
}

TB& openingBalance(TB& t) {
    return t.varchar("docno", 20)
        .datetime("docdate")
        .varchar("personid", 10)
        .integer("product_type")
        .integer("vattype")
        .money("vatrate")
        .varchar("sendno", 20)
        .datetime("senddate")
        .varchar("taxno", 20)
        .datetime("taxdate")
        .integer("credit_term")
        .datetime("due_date")
        .money("basevat")
        .money("vat")
        .money("amount")
        .varchar("emprec", 10)
        .integer("isopen")  // kept: 1 while anything of the debt is open
        .notNull()
        .def("1")
        .key({"docno"});
}

// The first columns of a creation or adjustment document: source module and number.
TB& debtStart(TB& t) { return t.varchar("apprecord", 10).varchar("docno", 20).datetime("docdate"); }

// Tax invoice, person, terms, withholding and amounts of a debt document.
TB& debtBody(TB& t) {
    return t.varchar("taxno", 20)
        .datetime("taxdate")
        .integer("taxmonth")
        .integer("taxyear")
        .varchar("personid", 10)
        .varchar("description", 200)
        .datetime("duedate")
        .integer("credit_term")
        .integer("product_type")
        .integer("taxtype")
        .money("taxtype_percent")
        .money("taxtype_value")
        .integer("vattype")
        .money("total")
        .money("calvat")
        .money("vatrate")
        .money("discount")
        .money("discount_percent")
        .money("afterdiscount")
        .money("basevat")
        .money("amountvat");
}

// Sign, voucher sources and ledger flags; a debt document is keyed by module and number.
TB& debtEnd(TB& t) {
    return t.varchar("doc_effact", 1)
        .varchar("sys_vou", 10)
        .varchar("user_vou", 10)
        .integer("postgl")
        .integer("editgl")
        .varchar("emprec", 10)
        .key({"apprecord", "docno"});
}

TB& bill(TB& t) {
    return t.varchar("docno", 20)
        .datetime("docdate")
        .datetime("duedate")
        .varchar("personid", 10)
        .varchar("description", 200)
        .money("amount")
        .varchar("use_yn", 1)
        .def("'N'")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .key({"docno"});
}

// The debt a bill or settlement line names, beside its number: its class ("A" opening
// balance, "B" creation, "C" increase or decrease), the module that set it up and an
// adjustment's kind. Lines stored before these columns hold '' until resolved.
TB& debtSource(TB& t) {
    return t.varchar("doctype_ref", 1)
        .notNull()
        .def("''")
        .varchar("apprecord_ref", 10)
        .notNull()
        .def("''")
        .varchar("kind_ref", 10)
        .notNull()
        .def("''");
}

TB& billLine(TB& t) {
    return debtSource(t.varchar("docno", 20)
                          .varchar("docno_ref", 20)
                          .datetime("docdate_ref")
                          .datetime("duedate_ref")
                          .varchar("description_ref", 200)
                          .money("amount")
                          .money("remain_pay")
                          .money("holdbill")
                          .integer("rowitem"))
        .varchar("taxno_ref", 20)
        .key({"docno", "rowitem"});
}

// A customer receipt or a supplier payment.
TB& settlement(TB& t) {
    return t.varchar("docno", 20)
        .datetime("docdate")
        .varchar("taxno", 20)
        .datetime("taxdate")
        .varchar("personid", 10)
        .varchar("description", 200)
        .varchar("holdbill", 20)
        .integer("product_type")
        .integer("taxtype")
        .money("total")
        .money("discount")
        .money("discount_percent")
        .money("grandtotal")
        .money("pay_chash")
        .money("pay_cheque")
        .money("pay_transfer")
        .money("pay_other")
        .money("pay_psd")
        .varchar("pay_convention", 1)
        .money("income_other")
        .integer("refmas")
        .integer("vattype")
        .money("basevat")
        .money("vatrate")
        .money("amountvat")
        .varchar("remark_1", 200)
        .varchar("remark_2", 200)
        .varchar("remark_3", 200)
        .integer("postgl")
        .integer("editgl")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .key({"docno"});
}

// One settled document of a receipt or payment.
TB& settlementLine(TB& t) {
    return debtSource(t.varchar("docno", 20)
                          .varchar("docno_ref", 20)
                          .varchar("vattype", 1)
                          .datetime("docdate_ref")
                          .varchar("taxno_ref", 20)
                          .money("amount")
                          .money("remain_pay")
                          .money("payment")
                          .money("basevat")
                          .money("amountvat")
                          .integer("rowitem"))
        .key({"docno", "rowitem"});
}

// A receivable or payable increase or decrease.
// A module keeps several kinds of adjustment (a sales return and a sales increase) under
// numbers of their own series: the kind is part of the key.
TB& adjustment(TB& t) {
    debtStart(t).varchar("sendno_ref", 20).varchar("taxno_ref", 20);
    return debtEnd(debtBody(t))
        .varchar("doctype", 10)  // document kind within the source module
        .notNull()
        .def("''")
        .bigint("docversion")  // the stamp of its last save
        .integer("isopen")     // kept: 1 while anything of the debt is open
        .notNull()
        .def("1")
        .key({"apprecord", "doctype", "docno"});
}

// Twins with the same columns. Each builder is finished before the next table is
// added: adding a table may move the earlier ones.
void twin(Builder& b, const char* ap, const char* ar, TB& (*columns)(TB&)) {
    TB tap = b.table(QString::fromLatin1(ap));
    columns(tap);
    TB tar = b.table(QString::fromLatin1(ar));
    columns(tar);
}

}  // namespace

void defineDebtTables(Builder& b) {
    twin(b, "tb_ap_adjustap", "tb_ar_adjustar", adjustment);
    twin(b, "tb_ap_beginterm", "tb_ar_beginterm", openingBalance);
    twin(b, "tb_ap_bill", "tb_ar_bill", bill);
    twin(b, "tb_ap_bill_sub", "tb_ar_bill_sub", billLine);
    twin(b, "tb_ap_payment", "tb_ar_receipt", settlement);
    twin(b, "tb_ap_payment_sub", "tb_ar_receipt_sub", settlementLine);
    {
        TB t = b.table("tb_ap_createap");
        debtStart(t).varchar("sendno", 20);
        debtEnd(debtBody(t))
            .bigint("docversion")  // the stamp of its last save
            .integer("isopen")     // kept: 1 while anything of the debt is open
            .notNull()
            .def("1");
    }
    {
        // The receivable twin holds a voucher id before the sign.
        TB t = b.table("tb_ar_createar");
        debtStart(t).varchar("sendno", 20);
        debtBody(t).varchar("voucherid", 10);
        debtEnd(t)
            .bigint("docversion")  // the stamp of its last save
            .integer("isopen")     // kept: 1 while anything of the debt is open
            .notNull()
            .def("1");
    }
    {
        TB t = b.table("tb_ap_person");
        personTail(personHead(t));
    }
    {
        // Customers hold a price level and four unused columns before the tail.
        TB t = b.table("tb_ar_person");
        personHead(t)
            .integer("pricesale_level")
            .varchar("black_list", 1)
            .money("discount_FFA")
            .money("discount_FFD")
            .money("discount_NSD")
            .money("discount_REDATE");
        personTail(t);
    }
}

}  // namespace schema
