#include "schema/SchemaRegistry.h"

namespace schema {

Builder::TableBuilder& personAddressColumns(Builder::TableBuilder& t) {
    return t.varchar("id", 10)
        .varchar("prefixid", 5)
        .varchar("name", 150)
        .varchar("address", 100)
        .varchar("moo", 50)
        .varchar("soi", 100)
        .varchar("road", 150)
        .varchar("district", 100)
        .varchar("zone", 100)
        .varchar("province", 100)
        .varchar("postcode", 5)
        .varchar("telephone", 150)
        .varchar("fax", 150)
        .varchar("country", 100)
        .integer("tumbontype")   // 0 tambon, 1 khwaeng
        .integer("aumpertype");  // 0 amphoe, 1 khet
}

void defineSystemTables(Builder& b) {
    // The structure's version, and again as the version a program needs to open the company:
    // a program older than that column writes VersionID alone, which the company refuses, so
    // it cannot stamp its own version over a later one.
    b.table("tb_sys_version").varchar("VersionID", 50).varchar("neededversion", 50).notNull();

    // ---- System masters -------------------------------------------------------------

    // Vendor codes under which a customer lists the company as its supplier.
    b.table("tb_sys_vendercode")
        .varchar("personid", 10)  // tb_ar_person.id
        .varchar("vendercode", 20)
        .key({"personid", "vendercode"});

    b.table("tb_sys_bank")
        .varchar("bankid", 5)
        .varchar("bankname", 100)
        .integer("chequeid")  // cheque layout 0..27, 0 none
        .key({"bankid"});

    // A bank book is its number under one deposit type; one number may hold several types.
    b.table("tb_sys_bankbook")
        .varchar("acc_id", 20)
        .varchar("acc_name", 200)
        .varchar("acc_type", 5)  // tb_sys_type_bankbook.typeid
        .varchar("bankid", 5)
        .varchar("bankbranchid", 5)
        .varchar("acc_no", 15)  // ledger account of the book
        .money("bf_term")       // balance brought forward
        .key({"acc_id", "acc_type"});

    b.table("tb_sys_bankbranch").varchar("bankbranchid", 5).varchar("bankbranchname", 100).key({"bankbranchid"});

    // Company branches named by voucher patterns and staged vouchers.
    b.table("tb_sys_branch").varchar("branchid", 5).varchar("branchname", 200).key({"branchid"});

    b.table("tb_sys_prefix").varchar("prefixid", 5).varchar("prefixname", 100).key({"prefixid"});

    b.table("tb_sys_transport").varchar("transportid", 5).varchar("transportname", 200).key({"transportid"});

    // Charge per packing unit of a transport kind.
    b.table("tb_sys_transport_sub")
        .varchar("transportid", 5)
        .varchar("unitid", 5)
        .money("transport_value")
        .integer("row_item")  // 1..n in grid order
        .key({"transportid", "row_item"});

    b.table("tb_sys_type_bankbook").varchar("typeid", 5).varchar("typename", 150).key({"typeid"});

    // Employees and salespeople that documents name.
    auto person = b.table("tb_sys_person");
    personAddressColumns(person)
        .varchar("email", 150)
        .varchar("tax_no", 20)
        .varchar("card_no", 20)
        .varchar("social_no", 20)
        .varchar("flagperson", 1)  // "G" general, "S" salesperson
        .money("comrate")          // commission rate in percent
        .varchar("thaieng", 1)     // "T" or "E": script of the name
        .key({"id"});

    // One running-number series per id; lastdocno is the number the next record takes.
    b.table("tb_sys_docruning")
        .varchar("id", 5)
        .varchar("name", 200)
        .varchar("pattern", 30)
        .varchar("lastdocno", 20)
        .integer("running_yn")  // 1 automatic numbering
        .integer("maxlength")   // NULL read as 5
        .key({"id"});

    // One row per log-in.
    b.table("tb_sys_history")
        .integer("pincode")
        .varchar("empid", 10)
        .datetime("BRecDate")
        .datetime("BRecTime")
        .datetime("NRecDate")
        .datetime("NRecTime")
        .key({"pincode"});

    // Bank transfers of the documents.
    b.table("tb_Sys_TransferMoney")
        .varchar("docno_ref", 20)
        .datetime("docdate_ref")
        .varchar("acc_bookid", 20)
        .notNull()
        .money("amount")
        .money("amount_Cenvention")  // the bank's fee
        .varchar("flagstatus", 1)
        .notNull()                // "+" in, "-" out
        .varchar("feeeffact", 1)  // "Y" the fee is charged to the bank book
        .integer("rowitem")
        .def("1")
        .varchar("apprecord", 10)  // source module and document kind of the row
        .notNull()
        .def("''")
        .varchar("doctype", 10)
        .notNull()
        .def("''")
        .varchar("bookid", 5)  // book of a journal voucher's number
        .notNull()
        .def("''")
        .key({"apprecord", "doctype", "docno_ref", "bookid", "rowitem"});

    // ---- Company settings -------------------------------------------------------------

    // The single settings row; no key, readers take the first row.
    b.table("tb_sys_constant")
        .varchar("commerceid", 50)
        .varchar("tax_no", 20)
        .varchar("companyname", 150)
        .varchar("address", 200)
        .varchar("telephone", 100)
        .varchar("companyname_eng", 150)
        .varchar("address_eng", 200)
        .varchar("Fax", 100)
        .varchar("WebSite", 200)
        .varchar("email", 200)
        .integer("yearlang")      // 84 Buddhist era, 69 Christian era
        .integer("product_type")  // 0 goods, 1 service
        .varchar("vattype", 50)   // "0" added, "1" included, "2" none
        .numeric("vat_rate", 2, 0)
        .numeric("psd_rate", 2, 0)
        .integer("showdec")
        .varchar("docsametax", 1)  // "T": tax-invoice number = document number
        .integer("boundsystem")    // 0 Quintar GL, 1 Pelmora GL
        .integer("FormPreview_PoForm")
        .varchar("FormName_PoForm", 50)
        .integer("FormPreview_InvCForm")
        .varchar("FormName_InvCForm", 50)
        .integer("FormPreview_InvDForm")
        .varchar("FormName_InvDForm", 50)
        .integer("FormPreview_TaxForm")
        .varchar("FormName_TaxForm", 50)
        .integer("FormPreview_BillForm")
        .varchar("FormName_BillForm", 50)
        .integer("FormPreview_IncForm")
        .varchar("FormName_IncForm", 50)
        .integer("FormPreview_DecForm")
        .varchar("FormName_DecForm", 50)
        .integer("Gl_Realtime")
        .integer("edittotalprice_p")
        .integer("editname_p")
        .integer("edittotalprice_s")
        .integer("editname_s")
        .varchar("IsHeadOffice", 1)
        .def("'Y'")
        .varchar("BranchID", 50);

    // Print template of each document kind.
    b.table("tb_sys_printform")
        .varchar("formid", 20)
        .varchar("filename", 100)
        .integer("preview")
        .integer("autoprint")
        .varchar("description", 200)
        .key({"formid"});

    // ---- Users and rights -------------------------------------------------------------

    // password holds an Argon2id hash text.
    b.table("tb_sys_user")
        .varchar("groupid", 5)
        .varchar("userid", 10)
        .varchar("username", 50)
        .varchar("description", 255)
        .varchar("password", 255)
        .varchar("Revoke", 50)  // "N": may log in
        .varchar("AllowSetPermission", 1)
        .varchar("empid", 10)
        .key({"groupid", "userid"});

    b.table("tb_sys_groupuser")
        .varchar("groupid", 5)
        .varchar("groupname", 50)
        .varchar("description", 150)
        .key({"groupid"});

    // Rights strings: "M" first shows the menu item; "I", "E", "D" insert, edit, delete.
    b.table("tb_sys_grouppermission")
        .varchar("groupid", 5)
        .varchar("menuid", 10)
        .varchar("permission", 50)
        .key({"groupid", "menuid"});

    b.table("tb_sys_userpermission")
        .varchar("groupid", 5)
        .varchar("userid", 10)
        .varchar("menuid", 10)
        .varchar("permission", 50)
        .key({"groupid", "userid", "menuid"});

    b.table("tb_sys_menu")
        .varchar("menuid", 10)
        .varchar("menuname1", 100)
        .varchar("menuname2", 100)
        .varchar("description", 255)
        .varchar("menutype", 50)  // "M", "S1", "S1M" or "S2"
        .key({"menuid"});

    // Employees to which users are bound.
    b.table("tb_sys_employee")
        .varchar("empid", 10)
        .varchar("empname", 100)
        .varchar("address", 200)
        .varchar("telephone", 50)
        .varchar("nickname", 70)
        .varchar("emptype", 3)
        .key({"empid"});

    b.table("tb_sys_emptype").varchar("emptype", 3).varchar("typename", 30).key({"emptype"});

    // Point adjustments; only emptied by data clearing.
    b.table("tbAdjustPoint")
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("personid", 10)
        .money("point")
        .varchar("description", 200)
        .varchar("emprec", 10)
        .key({"docno"});
}

}  // namespace schema
