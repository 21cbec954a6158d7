/*
 * Builds the list of look-up entries once, on first use, and answers from it by kind or by the
 * stored numbers of the look-up procedures. codeCatalog fills the list through buildCatalog and
 * sorts it by kind, and codeLookup uses that order to go straight to an entry. The two number
 * tables lead to a kind, which a caller then passes to codeLookup for table, columns and search.
 * The remaining functions return search texts, or conditions with bound values, as fresh objects,
 * so nothing a caller does to them reaches the shared list.
 */
#include "catalog/LookupCatalog.h"

#include "core/Utf8.h"

#include <algorithm>
#include <stdexcept>

namespace {

// A search over the key and name columns alone.
CodeSearch plainSearch(const char* table, const char* key, const char* name, const char* captions, int title,
                       int column = 1) {
    // The names fill the text in a single pass, so a percent sign inside one of them is not taken
    // for a placeholder. For the prefixes this gives "select prefixid,prefixname from
    // tb_sys_prefix ", with prefixid given back and "|prefixid,prefixname" after the captions. The
    // closing space lets a WHERE or a join follow directly. Captions must come in the order key,
    // name.
    return {QStringLiteral("select %1,%2 from %3 ").arg(u8(key), u8(name), u8(table)), u8(key),
            u8(captions) + QLatin1Char('|') + u8(key) + QLatin1Char(',') + u8(name), title, column};
}

// Sets the part that every entry has. What is not a parameter keeps its default until the caller
// sets it: not titled, no second key, no in-use view, no places and no series. Leaving out the
// window means that the kind has no master window.
CodeLookup entry(CodeKind kind, const char* table, const char* key, const char* name, CodeSearch search,
                 const char* window = "") {
    // CodeKind has no default in CodeLookup, so the kind is indeterminate until the next line sets
    // it; the sort in codeCatalog depends on it.
    CodeLookup e;
    e.kind = kind;
    e.table = u8(table);
    e.keyColumn = u8(key);
    e.nameColumn = u8(name);
    e.search = std::move(search);
    e.window = u8(window);
    return e;
}

// Each kind must be added exactly once: codeLookup throws for a missing one, and of two entries
// with the same kind it would return just one. The position here is free, because codeCatalog
// sorts afterwards. Most search texts stop after their FROM part, so a condition needs a WHERE;
// those of Account and ControlAccount already contain one, and there a further condition has to be
// joined with AND.
QVector<CodeLookup> buildCatalog() {
    QVector<CodeLookup> c;

    // ---- people ----
    {
        // The search reads a view that supplies the title prefix, while key and name checks go to
        // tb_ap_person itself. The names after the bar belong to the selected columns by position,
        // not by spelling: prefixname is listed as prefix. Start column 2 counts from 0 (id,
        // prefixname, name), so the search opens on the name.
        CodeLookup e = entry(CodeKind::Supplier, "tb_ap_person", "id", "name",
                             {u8("select id,prefixname,name,taxno from v_ap_sperson "), u8("ID"),
                              u8("รหัสเจ้าหนี้,คำนำหน้า,ชื่อเจ้าหนี้,เลขประจำตัวผู้เสียภาษี|id,prefix,personname,taxno"), 1, 2},
                             "frm_Ap_Person");
        // Needs a prefixid column in the table. The kinds marked so are the ones that have a
        // second, titled number in kNameNumbers: 0 and 1 for suppliers, 3 and 4 for customers, 32
        // and 33 for company persons.
        e.titled = true;
        // This view decides whether a code is locked; the places below serve the message. A new
        // table that stores supplier codes therefore has to be covered by the view, since adding
        // it to the list alone locks nothing.
        e.inUseView = u8("v_used_tb_ap_person");
        // One row per referring column: table, the column there that holds the code, and the
        // caption shown to the user. The column bears the name it has in the referring table, here
        // personid, and not the key name id.
        e.usePlaces = {
            {u8("tb_ap_beginterm"), u8("personid"), u8("ยอดยกมาเจ้าหนี้")},
            {u8("tb_ap_bill"), u8("personid"), u8("รับวางบิล")},
            {u8("tb_ap_createap"), u8("personid"), u8("ตั้งหนี้เจ้าหนี้")},
            {u8("tb_ap_adjustap"), u8("personid"), u8("ปรับปรุงหนี้เจ้าหนี้")},
            {u8("tb_ap_payment"), u8("personid"), u8("จ่ายชำระหนี้")},
            {u8("tb_gl_expense"), u8("personid"), u8("ค่าใช้จ่ายอื่น")},
            {u8("tb_pur_purchase_sheet"), u8("personid"), u8("ใบสั่งซื้อ")},
            {u8("tb_pur_purchase_cash"), u8("personid"), u8("ซื้อสด")},
            {u8("tb_pur_purchase_debit"), u8("personid"), u8("ซื้อเชื่อ")},
            {u8("tb_pur_purchase_inc"), u8("personid"), u8("เพิ่มหนี้ (ซื้อ)")},
            {u8("tb_pur_purchase_return"), u8("personid"), u8("ส่งคืน,ลดหนี้")},
            {u8("tb_vat_doctax"), u8("personid"), u8("ภาษีซื้อ/ภาษีขาย")},
            {u8("tb_ic_warehouse"), u8("personid"), u8("บัญชีคุมสินค้า")},
            {u8("tb_chq_chequetrans"), u8("personid"), u8("เช็ครับ/เช็คจ่าย")},
        };
        // The numbering series for new codes. Kinds that leave this unset, such as CompanyPerson,
        // have no series to propose a code from.
        e.series = rkAP001;
        c << e;
    }
    {
        // Each block declares its own e, so nothing set for the previous kind, such as its places
        // or series, carries over into this one.
        CodeLookup e = entry(CodeKind::Customer, "tb_ar_person", "id", "name",
                             {u8("select id,prefixname,name,taxno from v_ar_sperson "), u8("ID"),
                              u8("รหัสลูกหนี้,คำนำหน้า,ชื่อลูกหนี้,เลขประจำตัวผู้เสียภาษี|id,prefix,personname,taxno"), 10, 2},
                             "frm_Ar_Person");
        e.titled = true;
        e.inUseView = u8("v_used_tb_ar_person");
        // tb_vat_doctax, tb_ic_warehouse and tb_chq_chequetrans are listed for suppliers as well,
        // under the same personid column. The table name alone does not tell which of the two
        // kinds a row's code belongs to.
        e.usePlaces = {
            {u8("tb_ar_beginterm"), u8("personid"), u8("ยอดยกมาลูกหนี้")},
            {u8("tb_ar_bill"), u8("personid"), u8("ใบวางบิล")},
            {u8("tb_ar_createar"), u8("personid"), u8("ตั้งหนี้ลูกหนี้")},
            {u8("tb_ar_adjustar"), u8("personid"), u8("ปรับปรุงหนี้ลูกหนี้")},
            {u8("tb_ar_receipt"), u8("personid"), u8("รับชำระหนี้")},
            {u8("tb_gl_income"), u8("personid"), u8("รายได้อื่น")},
            {u8("tb_sal_pricelist_sub"), u8("personid"), u8("ราคาขายตามลูกค้า")},
            {u8("tb_sal_quotation"), u8("personid"), u8("ใบเสนอราคา")},
            {u8("tb_sal_cancel"), u8("personid"), u8("ยกเลิกบิลขาย")},
            {u8("tb_sal_salecash"), u8("personid"), u8("ขายสด")},
            {u8("tb_sal_saledebit"), u8("personid"), u8("ขายเชื่อ")},
            {u8("tb_sal_saleinc"), u8("personid"), u8("เพิ่มหนี้")},
            {u8("tb_sal_salereturn"), u8("personid"), u8("รับคืน,ลดหนี้")},
            {u8("tb_sys_vendercode"), u8("personid"), u8("VENDER CODE")},
            {u8("tb_vat_doctax"), u8("personid"), u8("ภาษีซื้อ/ภาษีขาย")},
            {u8("tb_ic_warehouse"), u8("personid"), u8("บัญชีคุมสินค้า")},
            {u8("tb_chq_chequetrans"), u8("personid"), u8("เช็ครับ/เช็คจ่าย")},
        };
        e.series = rkAR001;
        c << e;
    }
    {
        // The outer join keeps persons without a prefix in the list, and COALESCE shows them with
        // an empty one instead of null. Both joined tables have a prefixid column, so a condition
        // added to this text must write it with its table name.
        CodeLookup e = entry(
            CodeKind::CompanyPerson, "tb_sys_person", "id", "name",
            {u8("select tb_sys_person.id,COALESCE(tb_sys_prefix.prefixname, '') as prefixname, "
                "tb_sys_person.name as personname,tb_sys_person.tax_no AS taxno,tb_sys_person.card_no AS cardno "
                "from tb_sys_person left outer join tb_sys_prefix on tb_sys_prefix.prefixid = tb_sys_person.prefixid "),
             u8("ID"),
             u8("รหัส,คำนำหน้า,ชื่อ-นามสกุล,เลขประจำตัวผู้เสียภาษี,เลขที่บัตรประชาชน|id,prefixname,personname,taxno,cardid"), 98, 2},
            "frm_Sys_Person");
        e.titled = true;
        e.inUseView = u8("v_used_tb_sys_person");
        // The referring column differs from place to place: saleid in the sales documents, empid
        // in the stock movements and empcount in the stock count.
        e.usePlaces = {
            {u8("tb_sal_quotation"), u8("saleid"), u8("ใบเสนอราคา")},
            {u8("tb_sal_salecash"), u8("saleid"), u8("ขายสด")},
            {u8("tb_sal_saledebit"), u8("saleid"), u8("ขายเชื่อ")},
            {u8("tb_sal_salereturn"), u8("saleid"), u8("รับคืน,ลดหนี้")},
            {u8("tb_sal_saleinc"), u8("saleid"), u8("เพิ่มหนี้")},
            {u8("tb_ic_transdraw"), u8("empid"), u8("เบิกสินค้า/คืนสินค้า (เบิก)")},
            {u8("tb_ic_trans"), u8("empid"), u8("รับสินค้าสำเร็จรูป/คืนสินค้าสำเร็จรูป")},
            {u8("tb_ic_countstock"), u8("empcount"), u8("บันทึกตรวจนับสินค้า")},
        };
        c << e;
    }
    {
        CodeLookup e =
            entry(CodeKind::Prefix, "tb_sys_prefix", "prefixid", "prefixname",
                  plainSearch("tb_sys_prefix", "prefixid", "prefixname", "รหัสคำนำหน้า,ชื่อคำนำหน้า", 91), "frm_Sys_Prefix");
        e.inUseView = u8("v_used_tb_sys_prefix");
        // These are the tables of the three titled kinds. Making another kind titled brings in
        // another prefixid column, which belongs here and in the in-use view too.
        e.usePlaces = {
            {u8("tb_ap_person"), u8("prefixid"), u8("ข้อมูลผู้จำหน่าย")},
            {u8("tb_ar_person"), u8("prefixid"), u8("ข้อมูลลูกค้า")},
            {u8("tb_sys_person"), u8("prefixid"), u8("ข้อมูลพนักงาน")},
        };
        e.series = rkSYS08;
        c << e;
    }

    // ---- inventory ----
    {
        CodeLookup e =
            entry(CodeKind::ProductGroup, "tb_ic_productgroup", "groupid", "groupname",
                  plainSearch("tb_ic_productgroup", "groupid", "groupname", "รหัสกลุ่ม,ชื่อกลุ่ม", 50), "frm_Ic_Productgroup");
        e.inUseView = u8("v_used_tb_ic_productgroup");
        e.usePlaces = {{u8("tb_ic_product"), u8("groupid"), u8("ข้อมูลสินค้า")}};
        e.series = rkIC001;
        c << e;
    }
    {
        // Start column 1 is productname, counting from 0. The group is shown by its code, as the
        // text joins no other table.
        CodeLookup e =
            entry(CodeKind::Product, "tb_ic_product", "productid", "productname",
                  {u8("select productid,productname,groupid,vattype,description from tb_ic_product "), u8("productid"),
                   u8("รหัสสินค้า,ชื่อสินค้า,รหัสกลุ่ม,V,อธิบาย|productid,productname,groupid,V,description"), 47, 1},
                  "frm_Ic_Product");
        // The view is enough to lock a product. No places are given, so the entry offers none for
        // the message to name; Unit, Store and Book are set up the same way.
        e.inUseView = u8("v_used_tb_ic_product");
        e.series = rkIC002;
        c << e;
    }
    {
        CodeLookup e = entry(CodeKind::Unit, "tb_ic_unit", "unitid", "unitname",
                             plainSearch("tb_ic_unit", "unitid", "unitname", "รหัสหน่วยนับ,ชื่อหน่วยนับ", 52), "frm_Ic_Unit");
        e.inUseView = u8("v_used_tb_ic_unit");
        e.series = rkIC003;
        c << e;
    }
    {
        CodeLookup e = entry(CodeKind::Store, "tb_ic_store", "storeid", "storename",
                             plainSearch("tb_ic_store", "storeid", "storename", "รหัสคลัง,ชื่อคลัง", 51), "frm_Ic_Store");
        e.inUseView = u8("v_used_tb_ic_store");
        e.series = rkIC004;
        c << e;
    }
    // Without an in-use view, isCodeInUse answers False for every location. There is no master
    // window either, so the kind can be searched but offers no add-new button.
    c << entry(CodeKind::StorageLocation, "tb_ic_location", "LocationID", "LocationName",
               plainSearch("tb_ic_location", "LocationID", "LocationName", "รหัสตำแหน่งที่เก็บ,ชื่อตำแหน่งที่เก็บ", 45));
    // Start column 0 is docno, so this search opens on the number, whereas plainSearch by default
    // opens on the name.
    c << entry(CodeKind::CountSheet, "tb_ic_countstock_doc", "docno", "description",
               plainSearch("tb_ic_countstock_doc", "docno", "description", "เลขที่เอกสาร,อธิบาย", 56, 0),
               "frm_Ic_countstock_doc");

    // ---- ledger ----
    {
        // The search offers detail accounts only; a control account typed by hand still passes.
        CodeLookup e = entry(CodeKind::Account, "tb_gl_accchart", "accno", "accname",
                             {u8("select accno,accname,typeid from tb_gl_accchart where flag =0 "), u8("accno"),
                              u8("รหัสผังบัญชี,ชื่อผังบัญชี,หมวด|accno,accname,typeid"), 32, 1},
                             "frm_Gl_Accchart");
        // ControlAccount reads the same chart but sets no in-use view. The check whether an
        // account number is in use therefore has to be asked for the kind Account; for
        // ControlAccount it would answer False.
        e.inUseView = u8("v_used_tb_gl_accchart");
        // Every table that keeps an account number; the chart form guards the parents itself.
        e.usePlaces = {
            {u8("tb_gl_beginterm"), u8("accno"), u8("ยอดบัญชียกมา")},
            {u8("tb_gl_pattern_sub"), u8("accno"), u8("รูปแบบรายวัน")},
            {u8("tb_gl_pattern_voucher_sub"), u8("accno"), u8("การบันทึกบัญชี(SYS)")},
            {u8("tb_gl_template_sub"), u8("accno"), u8("การบันทึกบัญชี(USER)")},
            {u8("tb_gl_transsub"), u8("accno"), u8("รายวันทั่วไป")},
            {u8("tb_gl_transsub2plm"), u8("accno"), u8("รายวันรอโอน")},
            {u8("tb_gl_cancelsub"), u8("accno"), u8("รายวันยกเลิก")},
            {u8("tb_gl_accum"), u8("accno"), u8("ยอดสะสม")},
            {u8("tb_gl_accum_year"), u8("accno"), u8("ยอดสะสมรายปี")},
            {u8("tb_ar_person"), u8("acc_no"), u8("ข้อมูลลูกค้า")},
            {u8("tb_ap_person"), u8("acc_no"), u8("ข้อมูลผู้จำหน่าย")},
            {u8("tb_ic_product"), u8("acc_dr"), u8("ข้อมูลสินค้า (บัญชีเดบิต)")},
            {u8("tb_ic_product"), u8("acc_cr"), u8("ข้อมูลสินค้า (บัญชีเครดิต)")},
            {u8("tb_sys_bankbook"), u8("acc_no"), u8("ข้อมูลบัญชีเงินฝาก")},
        };
        c << e;
    }
    {
        CodeLookup e = entry(CodeKind::Book, "tb_gl_book", "bookid", "bookname",
                             {u8("select bookid,bookname,prefix,docno from tb_gl_book "), u8("bookid"),
                              u8("รหัสสมุด,ชื่อสมุด,อักษรนำหน้า,เลขที่ล่าสุด|bookid,bookname,prefix,docno"), 33, 1},
                             "frm_Gl_Book");
        e.inUseView = u8("v_used_tb_gl_book");
        e.series = rkGL002;
        c << e;
    }
    {
        // Numbers new codes from a series but has no in-use view, so a template is never reported
        // as in use.
        CodeLookup e = entry(CodeKind::PostingTemplate, "tb_gl_template", "tempid", "tempname",
                             {u8("select tempid,tempname,bookid from tb_gl_template "), u8("tempid"),
                              u8("รหัสรูปแบบ,ชื่อรูปแบบ,สมุดรายวัน|tempid,tempname,bookid"), 41, 1},
                             "frm_Gl_Pattern_USER");
        e.series = rkGL006;
        c << e;
    }
    // PostingTemplate, VoucherPattern and JournalPattern live in three separate tables, so the
    // same code may stand for different things in each. VoucherPattern has a number in the name
    // look-up (18) but none in the existence look-up.
    c << entry(CodeKind::VoucherPattern, "tb_gl_pattern_voucher", "patternid", "patternname",
               {u8("select patternid,patternname,bookid from tb_gl_pattern_voucher "), u8("patternid"),
                u8("รหัสรูปแบบ,ชื่อรูปแบบ,รหัสสมุด|patternid,patternname,bookid"), 34, 0},
               "frm_Gl_Pattern_SYS");
    // Neither number table lists this kind, so it is reached by its CodeKind alone.
    c << entry(CodeKind::JournalPattern, "tb_gl_pattern", "patternid", "patternname",
               {u8("select patternid,patternname,bookid From tb_gl_pattern "), u8("patternid"),
                u8("รหัสรูปแบบ,ชื่อรูปแบบ,สมุดรายวัน|patternid,patternname,bookid"), 43, 1},
               "frm_Gl_Pattern");
    c << entry(
        CodeKind::TemplateVariable, "tb_gl_variable", "varid", "varname",
        {u8("select varid,varname from tb_gl_variable "), u8("varid"), u8("รหัสรายการ,ชื่อรายการ|varid,varname"), 42, 0});

    // ---- banks ----
    {
        CodeLookup e =
            entry(CodeKind::DepositType, "tb_sys_type_bankbook", "typeid", "typename",
                  plainSearch("tb_sys_type_bankbook", "typeid", "typename", "รหัสประเภทเงินฝาก,ชื่อประเภทเงินฝาก", 94),
                  "frm_Sys_Type_bankbook");
        // Bank books only: cheque rows do not lock a type.
        e.inUseView = u8("v_used_tb_sys_type_bankbook");
        e.usePlaces = {{u8("tb_sys_bankbook"), u8("acc_type"), u8("ข้อมูลบัญชีเงินฝาก")}};
        e.series = rkSYS13;
        c << e;
    }
    {
        // Outer joins keep a bank book in the list when its bank or branch code is empty or
        // matches no row. bankid and bankbranchid occur on both sides of the joins, so added
        // conditions must qualify them with a table name.
        CodeLookup e = entry(
            CodeKind::BankBook, "tb_sys_bankbook", "acc_id", "acc_name",
            {u8("select tb_sys_bankbook.acc_id,tb_sys_bankbook.acc_name,"
                "COALESCE(tb_sys_bank.bankname, '') as bankname,"
                "COALESCE(tb_sys_bankbranch.bankbranchname, '') as bankbranchname, tb_sys_bankbook.acc_type "
                "from tb_sys_bankbook "
                "left outer join tb_sys_bankbranch on tb_sys_bankbook.bankbranchid = tb_sys_bankbranch.bankbranchid "
                "left outer join tb_sys_bank on tb_sys_bankbook.bankid = tb_sys_bank.bankid "),
             u8("acc_id"),
             u8("เลขที่สมุดเงินฝาก,ชื่อเจ้าของบัญชี,ธนาคาร,สาขาธนาคาร,ประเภท|acc_id,acc_name,bankname,bankbranchname,acc_type"),
             79, 1},
            "frm_Sys_Bankbook");
        // acc_id alone may match several bank books. A name look-up that knows the type can narrow
        // by this column; no other entry sets one.
        e.secondKeyColumn = u8("acc_type");
        // By number alone, whatever the type.
        e.inUseView = u8("v_used_tb_sys_bankbook");
        // tb_chq_transfer appears twice because one transfer holds two account numbers, the one
        // paid from and the one paid into. Each column needs its own row to be named in the
        // message.
        e.usePlaces = {
            {u8("tb_chq_transfer"), u8("acc_id_out"), u8("โอนเงินระหว่างบัญชี (บัญชีโอนออก)")},
            {u8("tb_chq_transfer"), u8("acc_id_in"), u8("โอนเงินระหว่างบัญชี (บัญชีรับโอน)")},
            {u8("tb_chq_chequetrans"), u8("acc_id"), u8("เช็ครับ/เช็คจ่าย")},
            {u8("tb_chq_depositchq"), u8("acc_id"), u8("นำฝากเช็ค")},
            {u8("tb_chq_chequeresult"), u8("acc_id"), u8("เช็คผ่าน/เช็คคืน")},
            {u8("tb_chq_depositdraw"), u8("acc_id"), u8("ฝากเงินสด/ถอนเงินสด")},
            {u8("tb_chq_incomeexpense"), u8("acc_id"), u8("รายได้/ค่าใช้จ่ายธนาคาร")},
            {u8("tb_sys_transfermoney"), u8("acc_bookid"), u8("รายการโอนเงินของเอกสาร")},
        };
        c << e;
    }
    {
        CodeLookup e =
            entry(CodeKind::Bank, "tb_sys_bank", "bankid", "bankname",
                  plainSearch("tb_sys_bank", "bankid", "bankname", "รหัสธนาคาร,ชื่อธนาคาร", 78), "frm_Sys_Bank");
        e.inUseView = u8("v_used_tb_sys_bank");
        e.usePlaces = {
            {u8("tb_sys_bankbook"), u8("bankid"), u8("ข้อมูลบัญชีเงินฝาก")},
            {u8("tb_chq_chequetrans"), u8("bankid"), u8("รายการเช็ค")},
        };
        e.series = rkSYS01;
        c << e;
    }
    {
        // A branch belongs to no bank: every branch is offered, whatever the bank.
        CodeLookup e =
            entry(CodeKind::BankBranch, "tb_sys_bankbranch", "bankbranchid", "bankbranchname",
                  plainSearch("tb_sys_bankbranch", "bankbranchid", "bankbranchname", "รหัสสาขาธนาคาร,ชื่อสาขาธนาคาร", 80),
                  "frm_Sys_BankBranch");
        e.inUseView = u8("v_used_tb_sys_bankbranch");
        e.usePlaces = {
            {u8("tb_sys_bankbook"), u8("bankbranchid"), u8("ข้อมูลบัญชีเงินฝาก")},
            {u8("tb_chq_chequetrans"), u8("bankbranchid"), u8("เช็ครับ/เช็คจ่าย")},
        };
        e.series = rkSYS03;
        c << e;
    }

    // ---- company ----
    {
        CodeLookup e =
            entry(CodeKind::Transport, "tb_sys_transport", "transportid", "transportname",
                  plainSearch("tb_sys_transport", "transportid", "transportname", "รหัสการขนส่ง,ชื่อการขนส่ง", 93),
                  "frm_Sys_Transport");
        e.inUseView = u8("v_used_tb_sys_transport");
        e.usePlaces = {
            {u8("tb_sal_salecash"), u8("transportid"), u8("ขายสด")},
            {u8("tb_sal_saledebit"), u8("transportid"), u8("ขายเชื่อ")},
            {u8("tb_sal_salereturn"), u8("transportid"), u8("รับคืน,ลดหนี้")},
            {u8("tb_sal_saleinc"), u8("transportid"), u8("เพิ่มหนี้")},
        };
        e.series = rkSYS12;
        c << e;
    }
    {
        // Has a numbering series but no in-use view, so branch codes are never locked by the
        // in-use check.
        CodeLookup e =
            entry(CodeKind::Branch, "tb_sys_branch", "branchid", "branchname",
                  plainSearch("tb_sys_branch", "branchid", "branchname", "รหัสสาขา,ชื่อสาขา", 81), "frm_Sys_Branch");
        e.series = rkSYS04;
        c << e;
    }
    c << entry(CodeKind::EmployeeType, "tb_sys_emptype", "emptype", "typename",
               plainSearch("tb_sys_emptype", "emptype", "typename", "รหัสประเภทพนักงาน,ชื่อประเภทพนักงาน", 86));
    c << entry(CodeKind::Employee, "tb_sys_employee", "empid", "empname",
               plainSearch("tb_sys_employee", "empid", "empname", "รหัสพนักงาน,ชื่อพนักงาน", 85));
    c << entry(CodeKind::NumberingRule, "tb_sys_docruning", "id", "name",
               {u8("select id,name,lastdocno from tb_sys_docruning "), u8("id"),
                u8("รหัสประเภทเอกสาร,ชื่อประเภทเอกสาร,เลขที่ล่าสุด|id,name,lastdocno"), 84, 0},
               "frm_Sys_Docruning");
    c << entry(CodeKind::User, "tb_sys_user", "userid", "username",
               plainSearch("tb_sys_user", "userid", "username", "รหัสผู้ใช้,ชื่อผู้ใช้", 95));
    // These codes have no name of their own, so the name column stays empty. The search lists the
    // customer first and gives back vendercode, its third column: the field given back need not be
    // the first one selected.
    c << entry(CodeKind::VendorCode, "tb_sys_vendercode", "vendercode", "",
               {u8("select personid,personname,vendercode from v_sys_svendercode "), u8("vendercode"),
                u8("รหัสลูกค้า,ชื่อลูกค้า,VENDER CODE|personid,personname,vendercode"), 97, 0},
               "frm_sys_vendercode");

    // ---- debt documents ----
    c << entry(CodeKind::PayableDocument, "tb_ap_createap", "sendno", "description",
               {u8("select sendno,taxno,personid,description from tb_ap_createap "), u8("sendno"),
                u8("เลขที่เอกสาร,เลขที่ใบกำกับ,รหัสเจ้าหนี้,อธิบาย|sendno,taxno,personid,description"), 2, 0},
               "frm_Ap_CreateAp");
    // The entry reads every creation document in the table, under existence number 5.
    // ReceivableReference, under number 35, reads a view instead and so finds just the documents
    // that view lists.
    c << entry(CodeKind::ReceivableDocument, "tb_ar_createar", "sendno", "description",
               {u8("select sendno,taxno,personid,description from tb_ar_createar "), u8("sendno"),
                u8("เลขที่เอกสาร,เลขที่ใบกำกับ,รหัสลูกหนี้,อธิบาย|sendno,taxno,personid,description"), 11, 0},
               "frm_Ar_CreateAr");
    c << entry(CodeKind::BillingNote, "tb_ar_bill", "docno", "",
               {u8("select docno,docdate,personid from tb_ar_bill "), u8("docno"),
                u8("เลขที่เอกสาร,วันที่เอกสาร,รหัสลูกหนี้|docno,docdate,personid"), 15, 0},
               "frm_Ar_Bill");
    c << entry(CodeKind::CustomerReceipt, "tb_ar_receipt", "docno", "",
               {u8("select docno,docdate,personid from tb_ar_receipt "), u8("docno"),
                u8("เลขที่เอกสาร,วันที่เอกสาร,รหัสลูกหนี้|docno,docdate,personid"), 14, 0},
               "frm_Ar_Receive");
    // The table of this entry is a view. An existence check by number 34 thus passes only for
    // documents the view lists, while number 2 looks in tb_ap_createap itself.
    c << entry(CodeKind::PayableReference, "v_ap_createap_ref", "sendno", "",
               {u8("select sendno,taxno,personid,personname,description,total from v_ap_createap_ref "), u8("sendno"),
                u8("เลขที่เอกสาร,เลขที่ใบกำกับ,รหัสเจ้าหนี้,ชื่อเจ้าหนี้,อธิบาย,จำนวนเงิน|"
                   "sendno,taxno,personid,personname,description,total"),
                101, 0});
    c << entry(CodeKind::ReceivableReference, "v_ar_createar_ref", "sendno", "",
               {u8("select sendno,taxno,personid,personname,description,total from v_ar_createar_ref "), u8("sendno"),
                u8("เลขที่เอกสาร,เลขที่ใบกำกับ,รหัสลูกหนี้,ชื่อลูกหนี้,อธิบาย,จำนวนเงิน|"
                   "sendno,taxno,personid,personname,description,total"),
                102, 0});
    // Looks up by docno alone, although book and number together identify a voucher.
    // unpostedJournalVoucherSearch starts from this text and adds its own WHERE, so no WHERE may
    // be put in here.
    c << entry(CodeKind::JournalVoucher, "tb_gl_trans", "docno", "description",
               {u8("select bookid,docno,docdate,docno_ref,description,total,apprecord from tb_gl_trans "), u8("docno"),
                u8("สมุดรายวัน,เลขที่เอกสาร,วันที่เอกสาร,เลขที่อ้างอิง,อธิบาย,จำนวนเงิน,Link|bookid,docno,docdate,"
                   "docno_ref,description,total,Link"),
                36, 1},
               "frm_Gl_Trans");
    // app_rec, shown as Link, holds the source module; stagedVouchersOfModule filters on that
    // column, so it must stay a column of this table.
    c << entry(
        CodeKind::StagedVoucher, "tb_gl_trans2plm", "docno", "description",
        {u8("select docno,docdate,bookid,description,totalbalance,app_rec from tb_gl_trans2plm "), u8("docno"),
         u8("เลขที่เอกสาร,วันที่เอกสาร,สมุดรายวัน,อธิบาย,จำนวนเงิน,Link|docno,docdate,bookid,description,total,Link"), 37, 0});
    // The parent of an account: any account of the chart, the search offering control accounts.
    c << entry(CodeKind::ControlAccount, "tb_gl_accchart", "accno", "accname",
               {u8("select accno,accname,typeid,(case flag when 0 then 'บัญชีย่อย' else 'บัญชีคุม' end) as flag "
                   "from tb_gl_accchart  where flag=1"),
                u8("accno"), u8("รหัสผังบัญชี,ชื่อผังบัญชี,หมวด,ประเภท|accno,accname,typeid,flag"), 31, 1},
               "frm_Gl_Accchart");
    return c;
}

// One row of the name look-up's table. A kind may occur under several numbers: Supplier under 0
// and 1, without and with the title, and Employee under 26 and 36. The numbers are stored by
// callers, so an existing row must keep its meaning.
struct NumberedName {
    int number;
    CodeKind kind;
    bool titled;
};

// The name look-up's numbers (the existence look-up numbers its kinds apart).
constexpr NumberedName kNameNumbers[] = {
    {0, CodeKind::Supplier, false},
    {1, CodeKind::Supplier, true},
    {3, CodeKind::Customer, false},
    {4, CodeKind::Customer, true},
    {8, CodeKind::ProductGroup, false},
    {9, CodeKind::Product, false},
    {10, CodeKind::Unit, false},
    {11, CodeKind::Store, false},
    {14, CodeKind::Account, false},
    {15, CodeKind::Book, false},
    {16, CodeKind::PostingTemplate, false},
    {18, CodeKind::VoucherPattern, false},
    {19, CodeKind::TemplateVariable, false},
    {20, CodeKind::Prefix, false},
    {21, CodeKind::DepositType, false},
    {22, CodeKind::BankBook, false},
    {23, CodeKind::Transport, false},
    {24, CodeKind::Branch, false},
    {26, CodeKind::Employee, false},
    {27, CodeKind::Bank, false},
    {28, CodeKind::BankBranch, false},
    {29, CodeKind::NumberingRule, false},
    {31, CodeKind::User, false},
    {32, CodeKind::CompanyPerson, false},
    {33, CodeKind::CompanyPerson, true},
    {36, CodeKind::Employee, false},
};

// One row of the existence look-up's table. Numbers found in both tables name the same kind in
// each (14 is Account in both), but neither table contains the other: 18 is known only to the name
// look-up, 2 only to this one.
struct NumberedKind {
    int number;
    CodeKind kind;
};

// The existence look-up's numbers; the in-use check uses the same ones.
constexpr NumberedKind kExistsNumbers[] = {
    {0, CodeKind::Supplier},
    {2, CodeKind::PayableDocument},
    {3, CodeKind::Customer},
    {5, CodeKind::ReceivableDocument},
    {6, CodeKind::BillingNote},
    {7, CodeKind::CustomerReceipt},
    {8, CodeKind::ProductGroup},
    {9, CodeKind::Product},
    {10, CodeKind::Unit},
    {11, CodeKind::Store},
    {12, CodeKind::StorageLocation},
    {13, CodeKind::CountSheet},
    {14, CodeKind::Account},
    {15, CodeKind::Book},
    {16, CodeKind::PostingTemplate},
    {20, CodeKind::Prefix},
    {21, CodeKind::DepositType},
    {22, CodeKind::BankBook},
    {23, CodeKind::Transport},
    {24, CodeKind::Branch},
    {25, CodeKind::EmployeeType},
    {26, CodeKind::Employee},
    {27, CodeKind::Bank},
    {28, CodeKind::BankBranch},
    {30, CodeKind::VendorCode},
    {32, CodeKind::CompanyPerson},
    {34, CodeKind::PayableReference},
    {35, CodeKind::ReceivableReference},
};

}  // namespace

// The static local is built on the first call, and the language makes concurrent first calls wait
// for it. It is not changed afterwards, so references to its entries stay valid until the program
// ends.
const QVector<CodeLookup>& codeCatalog() {
    static const QVector<CodeLookup> catalog = [] {
        QVector<CodeLookup> c = buildCatalog();
        // Puts each entry at the index equal to its enum value, provided that every kind has
        // exactly one entry. A new block may then stand anywhere in buildCatalog without slowing
        // codeLookup down.
        std::sort(c.begin(), c.end(), [](const CodeLookup& a, const CodeLookup& b) { return a.kind < b.kind; });
        return c;
    }();
    return catalog;
}

// Returns a reference into the shared list; copy the entry or its search before changing anything.
// A kind without an entry throws std::out_of_range instead of yielding an empty entry.
const CodeLookup& codeLookup(CodeKind kind) {
    const QVector<CodeLookup>& c = codeCatalog();
    const int i = static_cast<int>(kind);
    // CodeKind counts from 0 without gaps, so Prefix, the fourth kind, is expected at index 3. The
    // kind is compared as well, because a missing or doubled entry would shift all later ones. The
    // range test covers numbers cast to CodeKind that name no kind.
    if (i >= 0 && i < c.size() && c.at(i).kind == kind) return c.at(i);
    // Reached when the index does not match. If the entry at 5 were missing, the kind with value 6
    // would sit at 5 and would still be found here.
    for (const CodeLookup& e : c)
        if (e.kind == kind) return e;
    throw std::out_of_range("no catalogue entry for the code kind");
}

// Number 1 gives Supplier with the title and 0 gives it without. A number missing from the table,
// such as 2, gives nullopt, which the caller must test before using the kind.
std::optional<NameNumber> nameNumberKind(int number) {
    for (const NumberedName& n : kNameNumbers)
        if (n.number == number) return NameNumber{n.kind, n.titled};
    return std::nullopt;
}

// Must not be fed name look-up numbers: 1, the titled supplier there, gives nullopt here, while 2
// gives PayableDocument.
std::optional<CodeKind> existsNumberKind(int number) {
    for (const NumberedKind& n : kExistsNumbers)
        if (n.number == number) return n.kind;
    return std::nullopt;
}

// The module travels as a bound value, so quotes in it cannot break the statement. Unlike
// journalVouchersOfBook, an empty module is not read as "all": it is compared like any other
// value.
SqlCondition stagedVouchersOfModule(const QString& module) { return {QStringLiteral(" (app_rec=?) "), {module}}; }

// An empty book returns a condition without text or values, since comparing bookid with an empty
// string would select the wrong rows instead of all of them.
SqlCondition journalVouchersOfBook(const QString& book) {
    return book.isEmpty() ? SqlCondition() : SqlCondition{QStringLiteral("bookid=?"), {book}};
}

// Works on a copy of the entry's search, so the lists that use the JournalVoucher entry itself go
// on showing posted vouchers too.
CodeSearch unpostedJournalVoucherSearch() {
    CodeSearch search = codeLookup(CodeKind::JournalVoucher).search;
    // The column itself, not an expression of it: the server then knows from its statistics how
    // many vouchers are unposted, and walks the number's index for them instead of sorting them.
    search.sql += QStringLiteral("WHERE (postgl = 0 OR postgl IS NULL) ");
    // Gives back two fields, because the same number may occur in several books. The caller has to
    // take the result apart in the order book, number.
    search.field = QStringLiteral("bookid,docno");
    return search;
}

// The columns must include docno, which is given back, and must follow the order of the names
// after the bar in the captions, as the two lists are matched by position. Neither is checked
// here. View and columns go into the text as they are, so they must be fixed names and not user
// input.
CodeSearch documentNumberSearch(const QString& view, const QString& columns, const QString& captions, int title) {
    return CodeSearch{QStringLiteral("select %1 from %2 ").arg(columns, view), QStringLiteral("docno"), captions, title,
                      1};
}

// Yields "select docno,docdate,...,total from v_sal_squotation ". The seven columns stand three
// times in the same order: in the select list, as captions and as names after the bar. A change to
// one needs the same change in the others. Start column 1 is docdate.
CodeSearch quotationSearch() {
    return documentNumberSearch(
        QStringLiteral("v_sal_squotation"),
        QStringLiteral("docno,docdate,personid,personname,saleid,description,total"),
        QStringLiteral("เลขที่เอกสาร,วันที่เอกสาร,รหัสลูกค้า,ชื่อลูกค้า,พนักงานขาย,อธิบาย,จำนวนเงิน|docno,docdate,personid,"
                       "personname,saleid,description,total"),
        69);
}

// Shares search kind 85 with the Employee entry, and with it the window title and the remembered
// settings, though this list has a third column. The start column is left at its default of 1, the
// name.
CodeSearch employeeWithNicknameSearch() {
    return {QStringLiteral("select empid,empname,nickname from tb_sys_employee "), QStringLiteral("EMPID"),
            QStringLiteral("รหัสพนักงาน,ชื่อพนักงาน,ชื่อเล่น|empid,empname,nickname"), 85};
}

// Selects the same rows as the User entry and shares its search kind 95. What differs is the field
// given back, written UserID, and the names after the bar, which contain spaces here.
CodeSearch userListingSearch() {
    return {QStringLiteral("select userid,username from tb_sys_user "), QStringLiteral("UserID"),
            QStringLiteral("รหัสผู้ใช้,ชื่อผู้ใช้|user id,user name"), 95};
}

// Has the columns and captions of the ControlAccount search but no WHERE, so detail accounts
// appear too. Flag 0 is worded as a detail account; any other value, null included, falls to ELSE
// and is worded as a control account.
CodeSearch everyAccountSearch() {
    return {QStringLiteral("select accno,accname,typeid,(case flag when 0 then 'บัญชีย่อย' else 'บัญชีคุม' end) as flag "
                           "from tb_gl_accchart "),
            QStringLiteral("accno"), QStringLiteral("รหัสผังบัญชี,ชื่อผังบัญชี,หมวด,ประเภท|accno,accname,typeid,flag"), 31, 1};
}

// Fits everyAccountSearch, whose text has a typeid column and no WHERE yet. An empty type is
// compared as it stands and does not mean every type.
SqlCondition accountsOfType(const QString& typeId) { return {QStringLiteral("typeid=?"), {typeId}}; }
