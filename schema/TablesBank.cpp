#include "schema/SchemaRegistry.h"

namespace schema {

namespace {

// The cheque lines of clearing and return documents, and of cheque deposits.
void chequeLines(Builder::TableBuilder& t) {
    t.varchar("chqno", 20)
        .varchar("bankid", 5)
        .datetime("chqdate")
        .money("amount")
        .money("feeamount")
        .money("netamount")
        .integer("rowitem");
}

}  // namespace

void defineBankTables(Builder& b) {
    // Clearing ("IP", "OP") and return ("IR", "OR") documents of cheques.
    b.table("tb_chq_chequeresult")
        .varchar("docno", 20)
        .varchar("doctype", 5)
        .datetime("docdate")
        .varchar("acc_id", 20)
        .varchar("description", 200)
        .money("amount")
        .money("feeamount")
        .money("total")
        .integer("postgl")
        .integer("editgl")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .key({"docno", "doctype"});

    {
        auto t = b.table("tb_chq_chequeresult_sub");
        t.varchar("docno", 20).varchar("doctype", 5);
        chequeLines(t);
        t.key({"docno", "doctype", "chqno", "rowitem"});
    }

    // One row per use of a cheque by a document.
    b.table("tb_chq_chequetrans")
        .varchar("apprecord", 10)  // source module of the document
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("personid", 10)
        .varchar("acc_id", 20)  // own bank book of an issued cheque
        .varchar("acc_type", 5)
        .varchar("bankid", 5)
        .notNull()
        .varchar("bankbranchid", 5)
        .varchar("chqno", 20)
        .notNull()
        .datetime("chqdate")
        .varchar("chqstatus", 1)  // "W" in hand, "P" cleared, "R" returned
        .money("amount")
        .def("0")
        .money("chqremain")
        .def("0")
        .money("chqpayment")
        .def("0")
        .varchar("description", 200)
        .varchar("paydesc", 200)
        .varchar("inout", 1)
        .notNull()                 // "I" received, "O" issued
        .varchar("depositchq", 1)  // "N" or "Y" on received cheques
        .varchar("status", 1)      // "N" new cheque, "R" remainder of one
        .integer("rowitem")
        .def("1")
        .varchar("emprec", 10)
        .varchar("doctype", 10)  // document kind within the source module
        .notNull()
        .def("''")
        .varchar("bookid", 5)  // book of a journal voucher's number
        .notNull()
        .def("''")
        .bigint("docversion")  // the stamp of the last change of a register entry
        .key({"apprecord", "doctype", "docno", "bookid", "rowitem"});

    // Deposits of received cheques into a bank book.
    b.table("tb_chq_depositchq")
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("acc_id", 20)
        .varchar("description", 200)
        .money("amount")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .key({"docno"});

    {
        auto t = b.table("tb_chq_depositchq_sub");
        t.varchar("docno", 20);
        chequeLines(t);
        t.key({"docno", "chqno", "rowitem"});
    }

    // Cash deposits ("+") and withdrawals ("-").
    b.table("tb_chq_depositdraw")
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("acc_id", 20)
        .money("amount")
        .varchar("description", 200)
        .varchar("flagstatus", 1)
        .integer("postgl")
        .integer("editgl")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .key({"docno"});

    // Bank income ("+") and charges ("-"); the book moves by amount - amountpsd.
    b.table("tb_chq_incomeexpense")
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("acc_id", 20)
        .money("amount")
        .money("amountpsd")  // tax withheld, part of amount
        .varchar("description", 200)
        .varchar("flagstatus", 1)
        .integer("postgl")
        .integer("editgl")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .key({"docno"});

    // Transfers between two bank books.
    b.table("tb_chq_transfer")
        .varchar("docno", 20)
        .datetime("docdate")
        .varchar("description", 200)
        .varchar("acc_id_out", 20)
        .varchar("acc_id_in", 20)
        .money("amount")
        .money("fee_account")  // charged to the paying book
        .money("fee_cash")     // paid in cash
        .varchar("chqno", 20)
        .integer("postgl")
        .integer("editgl")
        .varchar("emprec", 10)
        .bigint("docversion")  // the stamp of its last save
        .key({"docno"});
}

}  // namespace schema
