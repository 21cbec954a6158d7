#include "schema/SchemaRegistry.h"

namespace schema {

namespace {

// The index of a document table's numbers in the order of texts.
QString numberOrderIndex(const QString& table) {
    const QString stem = table.startsWith(QLatin1String("tb_")) ? table.mid(3) : table;
    return QStringLiteral("ix_%1_docorder").arg(stem.toLower());
}

// The tables of a side's debts ("ar", "ap") that keep whether each is still open.
QStringList debtTablesOf(const QString& side) {
    return {QStringLiteral("tb_%1_beginterm").arg(side), QStringLiteral("tb_%1_create%1").arg(side),
            QStringLiteral("tb_%1_adjust%1").arg(side)};
}

}  // namespace

void defineSearchIndexes(Builder& b) {
    // The code and the name of each in the order of texts, case-blind, the code breaking ties.
    // The persons' name order carries what their search view reads beside the name (the
    // prefix's code and the tax number), so that a count or a find by name reads no table row.
    const struct {
        const char* table;
        const char* key;
        const char* name;
        const char* prefix;
        QStringList carried;
    } masters[] = {
        {"tb_ar_person", "id", "name", "ix_ar_person", {QStringLiteral("prefixid"), QStringLiteral("tax_no")}},
        {"tb_ap_person", "id", "name", "ix_ap_person", {QStringLiteral("prefixid"), QStringLiteral("tax_no")}},
        {"tb_ic_product", "productid", "productname", "ix_ic_product", {}},
    };
    for (const auto& m : masters) {
        const QString table = QString::fromLatin1(m.table);
        const QString key = QString::fromLatin1(m.key);
        const QString prefix = QString::fromLatin1(m.prefix);
        b.searchIndex(prefix + QStringLiteral("_codeorder"), table, key, {key});
        b.searchIndex(prefix + QStringLiteral("_nameorder"), table, QString::fromLatin1(m.name), {key}, m.carried);
    }
    // Every document by its number in the order of texts, case-blind, its key breaking ties: a
    // document's search window opens sorted by the number, and its pages, its marks laid in idle
    // time, its count and its finds walk a range of this index instead of sorting every document
    // at each step. A document is a dated row of a table whose key holds its number (a line has
    // no date of its own) that a search window lists: not the stock movements each trading
    // document writes beside itself (found by its key, with every save and delete paying for the
    // index), nor the points' adjustments and the sales' cancellations, which no window lists.
    for (const Table& t : b.tables) {
        if (!t.key.contains(QStringLiteral("docno"), Qt::CaseInsensitive) || !t.column(QStringLiteral("docdate")) ||
            unlistedDocumentTables().contains(t.name, Qt::CaseInsensitive))
            continue;
        b.searchIndex(numberOrderIndex(t.name), t.name, QStringLiteral("docno"), t.key);
    }
    // The persons' tax numbers as their search view's column (an empty text for none), so
    // that a sort or a find by tax number walks an index; it carries the rest of the view's row.
    for (const char* table : {"tb_ar_person", "tb_ap_person"})
        b.searchIndex(QStringLiteral("ix_%1_taxorder").arg(QLatin1String(table + 3)), QLatin1String(table),
                      QStringLiteral("COALESCE(tax_no, '')"), {QStringLiteral("id")},
                      {QStringLiteral("tax_no"), QStringLiteral("name"), QStringLiteral("prefixid")});

    // The journal vouchers' search window offers each of its columns' orders: each has its index,
    // the voucher's key breaking ties, which carries whether it is posted (the unposted vouchers'
    // window reads only those). The book's too: each read of its order walks the index, none
    // merging the books' parts.
    for (const char* column : {"bookid", "docdate", "docno_ref", "description", "total", "apprecord"})
        b.searchIndex(QStringLiteral("ix_gl_trans_%1order").arg(QString::fromLatin1(column).remove(QLatin1Char('_'))),
                      QStringLiteral("tb_gl_trans"), QLatin1String(column),
                      {QStringLiteral("bookid"), QStringLiteral("docno")}, {QStringLiteral("postgl")});

    // The persons of one title prefix by code: the search windows sorted by the prefix read
    // them a prefix at a time in this order.
    for (const char* table : {"tb_ar_person", "tb_ap_person"})
        b.index(QStringLiteral("ix_%1_prefixorder").arg(QLatin1String(table + 3)), QLatin1String(table),
                {QStringLiteral("prefixid"), QStringLiteral("id")});

    // A document's tax rows by the number they refer to (their key leads with the tax number).
    b.index(QStringLiteral("ix_vat_doctax_docref"), QStringLiteral("tb_vat_doctax"),
            {QStringLiteral("docno_ref"), QStringLiteral("apprecord")});
    // The bill and settlement lines that name a debt by its number, and the debts a
    // document refers to by their delivery note and person.
    for (const char* t : {"tb_ar_bill_sub", "tb_ar_receipt_sub", "tb_ap_bill_sub", "tb_ap_payment_sub"})
        b.index(QStringLiteral("ix_%1_docref").arg(QLatin1String(t + 3)), QLatin1String(t),
                {QStringLiteral("docno_ref")});
    for (const char* t : {"tb_ar_beginterm", "tb_ar_createar", "tb_ap_beginterm", "tb_ap_createap"})
        b.index(QStringLiteral("ix_%1_sendno").arg(QLatin1String(t + 3)), QLatin1String(t),
                {QStringLiteral("sendno"), QStringLiteral("personid")});
    // A staged voucher's lines by book and number (the journal transfer copies them).
    b.index(QStringLiteral("ix_gl_transsub2plm_doc"), QStringLiteral("tb_gl_transsub2plm"),
            {QStringLiteral("bookid"), QStringLiteral("docno")});
    // A staged voucher's header by book and number (a voucher number is used once per book).
    b.index(QStringLiteral("ix_gl_trans2plm_doc"), QStringLiteral("tb_gl_trans2plm"),
            {QStringLiteral("bookid"), QStringLiteral("docno")});
    // A customer's price-list rules of a product (a sales line's price for a quantity and a date,
    // and the price list's check of a rule overlapping another).
    b.index(QStringLiteral("ix_sal_pricelist_sub_rule"), QStringLiteral("tb_sal_pricelist_sub"),
            {QStringLiteral("productid"), QStringLiteral("personid")});
    // The first-in-first-out card's rows in the order written: the next number is read from it.
    b.index(QStringLiteral("ix_ic_stockcard_rowitem"), QStringLiteral("tb_ic_stockcard"), {QStringLiteral("ROWITEM")});
    // A cheque's rows and the clearing, return and deposit lines that name it.
    b.index(QStringLiteral("ix_chq_chequetrans_chq"), QStringLiteral("tb_chq_chequetrans"),
            {QStringLiteral("chqno"), QStringLiteral("bankid"), QStringLiteral("inout")});
    b.index(QStringLiteral("ix_chq_chequeresult_sub_chq"), QStringLiteral("tb_chq_chequeresult_sub"),
            {QStringLiteral("chqno"), QStringLiteral("bankid")});
    b.index(QStringLiteral("ix_chq_depositchq_sub_chq"), QStringLiteral("tb_chq_depositchq_sub"),
            {QStringLiteral("chqno"), QStringLiteral("bankid")});
    // A person's debts still open (a receipt reads what is open, not every debt the person ever
    // had; the person's own index is the in-use view's), and what settlement lines paid on a debt
    // by its number.
    for (const char* side : {"ar", "ap"}) {
        const QString s = QString::fromLatin1(side);
        for (const QString& t : debtTablesOf(s))
            b.index(QStringLiteral("ix_%1_open").arg(t.mid(3)), t,
                    {QStringLiteral("personid"), QStringLiteral("isopen")});
        const QString lines =
            s == QLatin1String("ar") ? QStringLiteral("tb_ar_receipt_sub") : QStringLiteral("tb_ap_payment_sub");
        b.index(QStringLiteral("ix_%1_docref").arg(lines.mid(3)), lines, {QStringLiteral("docno_ref")});
    }
    // A product's movements in every stock source are indexed with the product's in-use
    // view (stock by store reads them too).
    // A register side's tax rows of one source and kind, by number: the tax repairs go through
    // them kind by kind (led by the side, so that a look-up by number alone keeps ix_vat_doctax_docref).
    b.index(QStringLiteral("ix_vat_doctax_source"), QStringLiteral("tb_vat_doctax"),
            {QStringLiteral("statustax"), QStringLiteral("apprecord"), QStringLiteral("doctype"),
             QStringLiteral("docno_ref")});
    // A register side's tax rows of a filing month (the tax registers read one month).
    b.index(QStringLiteral("ix_vat_doctax_taxperiod"), QStringLiteral("tb_vat_doctax"),
            {QStringLiteral("statustax"), QStringLiteral("taxyear"), QStringLiteral("taxmonth")});
    // The person and date of a settlement line's settlement, read from the index alone
    // (the statements' sums as at a date look them up for every line).
    for (const char* settled : {"ar_receipt", "ap_payment"}) {
        b.index(QStringLiteral("ix_%1_dated").arg(QLatin1String(settled)),
                QStringLiteral("tb_%1").arg(QLatin1String(settled)),
                {QStringLiteral("docno"), QStringLiteral("personid"), QStringLiteral("docdate")});
    }
    // The vouchers in the order of the journal listing by date: its first page is read
    // through this index and each voucher's lines by their key, without sorting the journal.
    b.index(QStringLiteral("ix_gl_trans_docdate"), QStringLiteral("tb_gl_trans"),
            {QStringLiteral("docdate"), QStringLiteral("bookid"), QStringLiteral("docno")});
    // A voucher by its number: the general ledger looks up each line's voucher (on PostgreSQL
    // a hash, cheaper than the key's case-blind b-tree for a look-up a line).
    b.hashIndex(QStringLiteral("ix_gl_trans_docno"), QStringLiteral("tb_gl_trans"), QStringLiteral("docno"));
    // The journal lines of an account in the general ledger's order (department, project):
    // its first page and each account's brought-forward sums are read through this index,
    // which holds what they read of a line (its voucher's key and its amounts).
    b.index(
        QStringLiteral("ix_gl_transsub_account"), QStringLiteral("tb_gl_transsub"),
        {QStringLiteral("accno"), QStringLiteral("depid"), QStringLiteral("projectid"), QStringLiteral("bookid"),
         QStringLiteral("docno"), QStringLiteral("rowitem"), QStringLiteral("amountdr"), QStringLiteral("amountcr")});
    // Every sale and purchase kind's documents by date and number: the net sales and purchases
    // by date read each kind in this order and its lines by their key, without sorting the lines.
    for (const char* t :
         {"tb_sal_salecash", "tb_sal_saledebit", "tb_sal_saleinc", "tb_sal_salereturn", "tb_pur_purchase_cash",
          "tb_pur_purchase_debit", "tb_pur_purchase_inc", "tb_pur_purchase_return"})
        b.index(QStringLiteral("ix_%1_docdate").arg(QLatin1String(t + 3)), QLatin1String(t),
                {QStringLiteral("docdate"), QStringLiteral("docno")});
    // A person's settlements: the card reads each person's lines that name no debt through it.
    for (const char* settled : {"ar_receipt", "ap_payment"})
        b.index(QStringLiteral("ix_%1_person").arg(QLatin1String(settled)),
                QStringLiteral("tb_%1").arg(QLatin1String(settled)), {QStringLiteral("personid")});
    // The receipts and payments by date and number: the listing by settled line reads them in
    // this order and each one's lines by their key, without sorting the lines.
    for (const char* t : {"tb_ar_receipt", "tb_ap_payment"})
        b.index(QStringLiteral("ix_%1_docdate").arg(QLatin1String(t + 3)), QLatin1String(t),
                {QStringLiteral("docdate"), QStringLiteral("docno")});
}

QStringList unlistedDocumentTables() {
    return {QStringLiteral("tb_ic_warehouse"), QStringLiteral("tbAdjustPoint"), QStringLiteral("tb_sal_cancel")};
}

QStringList retiredSearchIndexes() {
    QStringList names;
    for (const char* prefix : {"ix_ar_person", "ix_ap_person", "ix_ic_product"})
        names << QString::fromLatin1(prefix) + QStringLiteral("_sortkey")
              << QString::fromLatin1(prefix) + QStringLiteral("_sortname");
    // The number order of 4.5 on the tables no window lists.
    for (const QString& t : unlistedDocumentTables()) names << numberOrderIndex(t);
    return names;
}

}  // namespace schema
