#include "schema/SchemaRegistry.h"

namespace schema {

namespace {

// The twelve period columns of the balance tables: each an account's sum of a period's
// lines, or of its children's balances for a control account, kept as wide as such a sum.
void periods(Builder::TableBuilder& t) {
    for (int i = 1; i <= 12; ++i) t.sum(QStringLiteral("period%1").arg(i));
}

// Other income and other expense share one layout.
void otherIncomeExpense(Builder& b, const QString& name) {
    b.table(name)
        .varchar("apprecord", 10)  // "SYS"
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("taxno", 20)
        .datetime("taxdate")
        .integer("taxmonth")
        .integer("taxyear")  // Christian era
        .varchar("personid", 10)
        .varchar("description", 200)
        .integer("product_type")  // 0 goods, 1 service
        .integer("taxtype")       // withholding person type 0..2
        .money("taxtype_percent")
        .money("taxtype_value")
        .integer("vattype")  // 0 added, 1 included, 2 none
        .money("total")
        .money("calvat")
        .money("vatrate")
        .money("discount")
        .money("discount_percent")
        .money("afterdiscount")
        .money("basevat")
        .money("amountvat")
        .varchar("tempid", 10)
        .integer("postgl")
        .integer("editgl")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .key({"apprecord", "docno"});
}

// Journal lines and the lines of the cancel archive share one layout.
void journalLines(Builder& b, const QString& name) {
    b.table(name)
        .varchar("apprecord", 10)
        .varchar("bookid", 5)
        .varchar("docno", 20)
        .varchar("accno", 15)
        .varchar("depid", 10)      // "-" for none
        .varchar("projectid", 15)  // "-" for none
        .money("amountdr")
        .money("amountcr")
        .varchar("desc_1", 200)
        .varchar("desc_2", 200)
        .varchar("desc_3", 200)
        .varchar("desc_4", 200)
        .varchar("desc_5", 200)
        .integer("rowitem")
        .key({"bookid", "docno", "rowitem"});
}

}  // namespace

void defineLedgerTables(Builder& b) {
    // Chart of accounts: a tree of up to five levels; balances roll up to `parent`.
    b.table("tb_gl_accchart")
        .varchar("accno", 15)
        .varchar("accname", 150)
        .varchar("accname_eng", 150)
        .def("''")
        .integer("level_acc")
        .def("1")
        .varchar("parent", 15)
        .def("''")
        .integer("typeid")  // 1 assets .. 5 expenses
        .integer("flag")
        .def("0")  // 0 detail, 1 control
        .varchar("usedep", 1)
        .def("'N'")
        .varchar("usejob", 1)
        .def("'N'")
        .varchar("status", 1)
        .def("''")
        .key({"accno"});

    b.table("tb_gl_book")
        .varchar("bookid", 5)
        .varchar("bookname", 100)
        .varchar("formname", 200)  // voucher form file in FormPrint
        .integer("runyn")
        .varchar("prefix", 10)
        .varchar("docno", 20)  // digits of the next voucher number
        .key({"bookid"});

    otherIncomeExpense(b, QStringLiteral("tb_gl_expense"));
    otherIncomeExpense(b, QStringLiteral("tb_gl_income"));

    // System voucher patterns: fixed ids, rows in the order the documents rely on.
    b.table("tb_gl_pattern_voucher")
        .varchar("patternid", 10)
        .varchar("patternname", 200)
        .varchar("branchid", 5)
        .varchar("bookid", 5)
        .varchar("description", 200)
        .key({"patternid"});

    b.table("tb_gl_pattern_voucher_sub")
        .varchar("patternid", 10)
        .integer("rowitem")
        .varchar("row_desc", 200)
        .varchar("accno", 15)
        .varchar("drcr", 1)      // "D", "C" or empty
        .varchar("filltype", 1)  // "S" from the document, "U" from accno
        .key({"patternid", "rowitem"});

    // User posting templates.
    b.table("tb_gl_template")
        .varchar("tempid", 10)
        .varchar("tempname", 200)
        .varchar("branchid", 10)
        .varchar("bookid", 5)
        .varchar("description", 200)
        .varchar("emprec", 10)
        .key({"tempid"});

    b.table("tb_gl_template_sub")
        .varchar("tempid", 10)
        .varchar("accno", 15)
        .varchar("accname", 150)
        .varchar("drcr", 2)   // "DR" or "CR"
        .varchar("varid", 5)  // C1..C8
        .integer("rowitem")
        .key({"tempid", "rowitem"});

    // Journal patterns for manual vouchers.
    b.table("tb_gl_pattern")
        .varchar("patternid", 10)
        .varchar("patternname", 200)
        .integer("allowcate")  // 1: line amounts are percentages
        .varchar("bookid", 5)
        .varchar("description", 200)
        .key({"patternid"});

    b.table("tb_gl_pattern_sub")
        .varchar("patternid", 10)
        .varchar("accno", 15)
        .varchar("depid", 10)
        .varchar("projectid", 15)
        .money("amountdr")
        .money("amountcr")
        .integer("rowitem")
        .key({"patternid", "accno", "rowitem"});

    // Staged vouchers of the module documents, one per book and source document.
    b.table("tb_gl_trans2plm")
        .varchar("branchid", 6)
        .datetime("docdate")
        .varchar("bookid", 5)
        .varchar("docno", 20)
        .notNull()
        .varchar("description", 255)
        .money("totalbalance")
        .smallint("post_yn")
        .datetime("recdate")
        .smallint("commitpost")
        .varchar("docno_ref", 20)
        .varchar("app_rec", 10)  // SAL, PUR, AR, AP, CHQ, SYS
        .notNull()
        .def("''")
        .varchar("doctype", 10)  // document kind within the source module
        .notNull()
        .def("''")
        .key({"app_rec", "doctype", "docno_ref", "bookid"});

    b.table("tb_gl_transsub2plm")
        .varchar("branchid", 6)
        .varchar("bookid", 5)
        .varchar("docno", 20)
        .notNull()
        .varchar("accno", 15)
        .varchar("accname", 150)
        .money("amount")
        .datetime("docdate")
        .smallint("drcr")  // 1 debit, 2 credit
        .smallint("rowitem")
        .varchar("docno_ref", 20)
        .varchar("app_rec", 10)  // source module and document kind, as the header
        .notNull()
        .def("''")
        .varchar("doctype", 10)
        .notNull()
        .def("''")
        .key({"app_rec", "doctype", "docno_ref", "bookid", "rowitem"});

    // Net posted movement (debit minus credit) per period of the open year.
    {
        auto t = b.table("tb_gl_accum");
        t.varchar("accno", 15).varchar("depid", 10).varchar("projectid", 15);
        periods(t);
        t.key({"accno", "depid", "projectid"});
    }
    {
        // A closed year's balances; its rows are the record that the year is closed, and
        // carry its first and last day.
        auto t = b.table("tb_gl_accum_year");
        t.integer("glyear").varchar("accno", 15).varchar("depid", 10).varchar("projectid", 15).sum("amount_bf");
        periods(t);
        t.datetime("bdate").datetime("ndate");
        t.key({"glyear", "accno", "depid", "projectid"});
    }

    b.table("tb_gl_beginterm")
        .varchar("accno", 15)
        .varchar("depid", 10)
        .varchar("projectid", 15)
        .money("amountdr")
        .money("amountcr")
        .smallint("rowitem")
        .key({"accno", "depid", "projectid"});

    // Archive of cancelled postings: the journal header and lines as last cancelled.
    b.table("tb_gl_cancel")
        .varchar("apprecord", 10)
        .varchar("bookid", 5)
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("docno_ref", 20)
        .datetime("docdate_ref")
        .varchar("patterngl", 10)
        .varchar("description", 255)
        .money("total")
        .datetime("recdate")  // day of the cancellation
        .varchar("desccancel", 500)
        .varchar("emprec", 10)
        .key({"bookid", "docno"});
    journalLines(b, QStringLiteral("tb_gl_cancelsub"));

    // The open accounting year and its twelve periods.
    b.table("tb_gl_period").integer("glyear").integer("glmonth").integer("glday").key({"glyear"});

    b.table("tb_gl_periodsub")
        .integer("glyear")
        .integer("glperiod")
        .datetime("bdate")
        .datetime("ndate")
        .integer("gllock")
        .key({"glyear", "glperiod"});

    // The journal.
    b.table("tb_gl_trans")
        .varchar("apprecord", 10)
        .varchar("bookid", 5)
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("docno_ref", 20)
        .datetime("docdate_ref")
        .varchar("patterngl", 10)
        .varchar("description", 255)
        .money("total")
        .integer("postgl")  // 0 unposted, 1 posted
        .datetime("recdate")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .def("0")
        .key({"bookid", "docno"});
    journalLines(b, QStringLiteral("tb_gl_transsub"));
    // The last version of a journal header removed by its book and number, so that a header
    // made again there takes a later one than any read of the one removed.
    b.table("tb_gl_trans_gone").varchar("bookid", 5).varchar("docno", 20).bigint("docversion").key({"bookid", "docno"});

    // Amount variables of the user templates.
    b.table("tb_gl_variable").varchar("varid", 5).varchar("varname", 150).key({"varid"});

    // The VAT register of every module.
    b.table("tb_vat_doctax")
        .varchar("apprecord", 10)
        .varchar("taxno", 20)
        .datetime("taxdate")
        .varchar("docno_ref", 20)
        .varchar("effact_tax", 1)  // "+" or "-"
        .varchar("personid", 10)
        .varchar("description", 200)
        .integer("product_type")
        .integer("vattype")
        .integer("taxmonth")
        .integer("taxyear")
        .money("vatrate")
        .money("amount")
        .money("vat")
        .money("totalamount")
        .varchar("statustax", 1)  // "P" purchase, "S" sales
        .integer("iscancel")
        .def("0")
        .integer("rowitem")
        .def("1")
        .varchar("emprec", 10)
        .varchar("doctype", 10)  // document kind within the source module
        .notNull()
        .def("''")
        .varchar("bookid", 5)  // book of a journal voucher's number
        .notNull()
        .def("''")
        .key({"taxno", "personid", "statustax"});
}

}  // namespace schema
