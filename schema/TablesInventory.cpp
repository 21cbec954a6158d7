#include "schema/SchemaRegistry.h"

// Inventory: masters, module options, stock documents, trading-document stock
// movements, remaining quantities and the working tables of the cost calculation.

namespace schema {

namespace {

using TB = Builder::TableBuilder;

// A code list: a code and its name.
void codeList(Builder& b, const char* table, const char* code, const char* name) {
    b.table(QString::fromLatin1(table))
        .varchar(QString::fromLatin1(code), 5)
        .varchar(QString::fromLatin1(name), 100)
        .key({QString::fromLatin1(code)});
}

// Product, name as written on the line, store, unit and quantity of a stock line.
TB& lineGoods(TB& t) {
    return t.varchar("productid", 20)
        .varchar("productname", 200)
        .varchar("storeid", 5)
        .varchar("unitid", 5)
        .money("qty");
}

// A stock line with its cost: opening stock, adjustment, issue and receipt lines.
TB& costedLine(TB& t) { return lineGoods(t).money("costperunit").money("total"); }

// Goods issues and finished-goods receipts, told apart within a table by flagdraw.
void flaggedDocument(Builder& b, const char* header, const char* lines) {
    b.table(QString::fromLatin1(header))
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("empid", 10)
        .varchar("description", 200)
        .money("amount")
        .varchar("flagdraw", 1)
        .varchar("docno_ref", 20)
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .def("0")
        .key({"docno", "flagdraw"});
    TB t = b.table(QString::fromLatin1(lines));
    t.varchar("docno", 20);
    costedLine(t).integer("rowitem").varchar("flagdraw", 1).key({"docno", "rowitem", "flagdraw"});
}

// The stock-card columns the costing works in: quantity, unit cost and amount of the
// receipt, the balance and the issue, kept to five places and as wide as a kept sum (a
// balance adds up many lines, and one line's amount alone passes thirteen figures).
TB& cardMovement(TB& t) {
    for (const char* part : {"IN", "BAL", "OUT"})
        for (const char* what : {"QTY", "COST", "AMOUNT"})
            t.sum(QStringLiteral("%1_%2").arg(QLatin1String(part), QLatin1String(what)), 5);
    return t;
}

TB& cardCodes(TB& t) { return t.varchar("PROID", 20).varchar("UNITID", 5).varchar("STOREID", 5); }

void defineMasters(Builder& b) {
    codeList(b, "tb_ic_productgroup", "groupid", "groupname");
    codeList(b, "tb_ic_store", "storeid", "storename");
    codeList(b, "tb_ic_unit", "unitid", "unitname");
    b.table("tb_ic_location")
        .varchar("LocationID", 5)
        .varchar("LocationName", 100)
        .varchar("description", 100)
        .key({"LocationID"});
    b.table("tb_ic_product")
        .varchar("productid", 20)
        .varchar("productname", 200)
        .varchar("acc_dr", 15)
        .varchar("acc_cr", 15)
        .varchar("groupid", 5)
        .varchar("description", 200)
        .varchar("PictureName", 200)
        .varchar("vattype", 1)
        .varchar("default_unit", 5)
        .varchar("many_unit_yn", 1)
        .money("WeightPack")
        .smallint("caltype")
        .notNull()
        .def("0")
        .varchar("sale_flag", 1)
        .def("'N'")
        .key({"productid"});
    b.table("tb_ic_product_detail")
        .varchar("productid", 20)
        .money("pur_min_qty")
        .money("pur_max_qty")
        .varchar("pur_unit", 5)
        .money("sale_price_level1")
        .money("sale_price_level2")
        .money("sale_price_level3")
        .varchar("sale_unit", 5)
        .key({"productid"});
    b.table("tb_ic_moreunit")
        .varchar("productid", 20)
        .varchar("unitid", 5)
        .notNull()
        .money("ratio")
        .integer("ratio_level")
        .key({"productid", "ratio_level"});
    b.table("tb_ic_productdesc")
        .varchar("productid", 20)
        .varchar("desc_1", 200)
        .varchar("desc_2", 200)
        .varchar("desc_3", 200)
        .varchar("desc_4", 200)
        .varchar("desc_5", 200)
        .key({"productid"});
    // The single row of inventory options; no key.
    b.table("tb_ic_constant")
        .integer("splitewarehouse")
        .integer("setstore")
        .integer("storeini")
        .varchar("storedefault", 10)
        .integer("pricedigit")
        .integer("qtydigit");
}

void defineStockDocuments(Builder& b) {
    b.table("tb_ic_beginterm")
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("description", 200)
        .money("amount")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .def("0")
        .key({"docno"});
    {
        TB t = b.table("tb_ic_beginterm_sub");
        t.varchar("docno", 20);
        costedLine(t).integer("rowitem").key({"docno", "rowitem"});
    }
    b.table("tb_ic_adjuststock")
        .varchar("doctype", 1)
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("description", 200)
        .money("amount")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .def("0")
        .key({"doctype", "docno"});
    {
        TB t = b.table("tb_ic_adjuststock_sub");
        t.varchar("doctype", 1).varchar("docno", 20);
        costedLine(t).integer("rowitem").key({"doctype", "docno", "rowitem"});
    }
    b.table("tb_ic_transfer")
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("description", 200)
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .def("0")
        .key({"docno"});
    b.table("tb_ic_transfer_sub")
        .varchar("docno", 20)
        .varchar("productid", 20)
        .varchar("productname", 200)
        .varchar("unitid", 5)
        .money("qty")
        .varchar("stockout", 5)
        .varchar("stockin", 5)
        .integer("rowitem")
        .key({"docno", "rowitem"});
    flaggedDocument(b, "tb_ic_trans", "tb_ic_trans_sub");
    flaggedDocument(b, "tb_ic_transdraw", "tb_ic_transdraw_sub");
    b.table("tb_ic_countstock_doc")
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("description", 200)
        .varchar("productid_b", 20)
        .varchar("productid_n", 20)
        .varchar("storeid_b", 5)
        .varchar("storeid_n", 5)
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .def("0")
        .key({"docno"});
    {
        TB t = b.table("tb_ic_countstock_doc_sub");
        t.varchar("docno", 20);
        lineGoods(t).integer("rowitem").key({"docno", "rowitem"});
    }
    b.table("tb_ic_countstock")
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("docno_ref", 20)
        .varchar("empcount", 10)
        .varchar("description", 200)
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .def("0")
        .key({"docno"});
    {
        TB t = b.table("tb_ic_countstock_sub");
        t.varchar("docno", 20);
        lineGoods(t)
            .money("countst")
            .money("diffst")
            .varchar("description", 200)
            .integer("rowitem")
            .key({"docno", "rowitem"});
    }
    // The stock movement of a sales or purchase document, one per number and kind.
    b.table("tb_ic_warehouse")
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("personid", 10)
        .varchar("description", 200)
        .varchar("effactstock", 1)
        .varchar("doctype", 10)
        .varchar("emprec", 10)
        .key({"docno", "doctype"});
    b.table("tb_ic_warehouse_sub")
        .varchar("docno", 20)
        .varchar("productid", 20)
        .varchar("productname", 200)
        .varchar("storeid", 5)
        .varchar("unitid", 5)
        .money("amount")
        .money("costperunit")
        .money("totalamount")
        .integer("rowitem")
        .varchar("doctype", 10)
        .key({"docno", "rowitem", "doctype"});
}

void defineCosting(Builder& b) {
    // Remaining quantities by document family; the family codes run to seven
    // characters ("PUR_INC"), so the code column is wider than five.
    b.table("tb_ic_remain")
        .varchar("doctype", 10)
        .varchar("flagstatus", 1)
        .varchar("productid", 20)
        .varchar("storeid", 5)
        .varchar("unitid", 5)
        .money("qty");
    // First-in-first-out cost layers.
    b.table("tb_ic_calstock")
        .varchar("PROID", 20)
        .notNull()
        .numeric("ITEMNO", 18, 0)
        .notNull()
        .sum("QTY", 5)
        .sum("COST", 5)
        .sum("AMOUNT", 5);
    {
        // First-in-first-out stock card; ROWITEM keeps the insertion order.
        TB t = b.table("tb_ic_stockcard");
        t.numeric("ITEMNO", 18, 0).notNull().varchar("DOCNO", 20).notNull().datetime("DOCDATE");
        cardMovement(t);
        cardCodes(t).integer("ROWITEM").identity();
    }
    {
        // Moving-average stock card.
        TB t = b.table("tb_ic_stockcardavg");
        t.numeric("ITEMNO", 18, 0).varchar("DOCNO", 20).notNull().datetime("DOCDATE");
        cardMovement(t).sum("OUT_PRICESALE", 5);
        cardCodes(t);
    }
}

}  // namespace

void defineInventoryTables(Builder& b) {
    defineMasters(b);
    defineStockDocuments(b);
    defineCosting(b);
}

}  // namespace schema
