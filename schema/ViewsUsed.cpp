#include "schema/CodePlaces.h"
#include "schema/SchemaRegistry.h"

// In-use views: one per master table, with the single column ID and one row per use of a
// code (duplicates kept), so that a count above zero locks the code on its master form.

namespace schema {

namespace {

struct Use {
    QString column;
    QString table;
};

// Indexed: each use gets an index on its column, so that the check of one code reads an
// index range in every table (the masters that documents refer to by the thousand).
enum class Lookup { Scan, Indexed };

void usedView(Builder& b, const char* name, const QVector<Use>& uses, Lookup lookup = Lookup::Scan) {
    QStringList parts;
    for (const Use& u : uses) {
        const QString& column = u.column;
        const QString& table = u.table;
        parts << QStringLiteral("SELECT %1 AS ID FROM %2").arg(column, table);
        if (lookup == Lookup::Indexed) {
            const QString c = column.toLower();
            const QString suffix = c == QLatin1String("productid") || c == QLatin1String("proid")
                                       ? QStringLiteral("product")
                                   : c == QLatin1String("personid") ? QStringLiteral("person")
                                                                    : c;
            const QString stem = table.startsWith(QLatin1String("tb_")) ? table.mid(3) : table;
            b.index(QStringLiteral("ix_%1_%2").arg(stem.toLower(), suffix), table, {column});
        }
    }
    b.view(QLatin1String(name), parts.join(QStringLiteral("\nUNION ALL\n")));
}

// A master code's uses, from its code places (both sides of a shared table count).
void usedView(Builder& b, const char* name, MasterKind kind) {
    QVector<Use> uses;
    for (const CodePlace& p : codePlaces(kind))
        if (p.role == PlaceRole::Use) uses.push_back({p.column, p.table});
    usedView(b, name, uses, Lookup::Indexed);
}

}  // namespace

void defineUsedViews(Builder& b) {
    // ---- System and bank masters ----
    usedView(b, "v_used_tb_sys_prefix",
             {{"prefixid", "tb_ap_person"}, {"prefixid", "tb_ar_person"}, {"prefixid", "tb_sys_person"}});
    usedView(b, "v_used_tb_sys_type_bankbook", {{"acc_type", "tb_sys_bankbook"}});
    usedView(b, "v_used_tb_sys_bankbook",
             {{"acc_id_in", "tb_chq_transfer"},
              {"acc_id_out", "tb_chq_transfer"},
              {"acc_id", "tb_chq_chequetrans"},
              {"acc_id", "tb_chq_depositchq"},
              {"acc_id", "tb_chq_chequeresult"},
              {"acc_id", "tb_chq_depositdraw"},
              {"acc_id", "tb_chq_incomeexpense"},
              {"acc_bookid", "tb_sys_transfermoney"}},
             Lookup::Indexed);
    usedView(b, "v_used_tb_sys_transport",
             {{"transportid", "tb_sal_salecash"},
              {"transportid", "tb_sal_saledebit"},
              {"transportid", "tb_sal_saleinc"},
              {"transportid", "tb_sal_salereturn"}});
    usedView(b, "v_used_tb_sys_bank", {{"bankid", "tb_sys_bankbook"}, {"bankid", "tb_chq_chequetrans"}});
    usedView(b, "v_used_tb_sys_bankbranch",
             {{"bankbranchid", "tb_sys_bankbook"}, {"bankbranchid", "tb_chq_chequetrans"}});
    usedView(b, "v_used_tb_sys_person",
             {{"empid", "tb_ic_trans"},
              {"empid", "tb_ic_transdraw"},
              {"empcount", "tb_ic_countstock"},
              {"saleid", "tb_sal_quotation"},
              {"saleid", "tb_sal_salecash"},
              {"saleid", "tb_sal_saledebit"},
              {"saleid", "tb_sal_saleinc"},
              {"saleid", "tb_sal_salereturn"}});

    // ---- Inventory masters (store transfers count for products and units, not stores) ----
    usedView(b, "v_used_tb_ic_store",
             {{"storeid", "tb_ic_beginterm_sub"},
              {"storeid", "tb_ic_adjuststock_sub"},
              {"storeid", "tb_ic_countstock_doc_sub"},
              {"storeid", "tb_ic_countstock_sub"},
              {"storeid", "tb_ic_remain"},
              {"storeid", "tb_ic_trans_sub"},
              {"storeid", "tb_ic_transdraw_sub"},
              {"storeid", "tb_ic_warehouse_sub"},
              {"storeid_b", "tb_ic_countstock_doc"},
              {"storeid_n", "tb_ic_countstock_doc"},
              {"storeid", "tb_pur_purchase_cash_sub"},
              {"storeid", "tb_pur_purchase_debit_sub"},
              {"storeid", "tb_pur_purchase_inc_sub"},
              {"storeid", "tb_pur_purchase_return_sub"},
              {"storeid", "tb_sal_cancel_sub"},
              {"storeid", "tb_sal_salecash_sub"},
              {"storeid", "tb_sal_saledebit_sub"},
              {"storeid", "tb_sal_saleinc_sub"},
              {"storeid", "tb_sal_salereturn_sub"}});
    usedView(b, "v_used_tb_ic_unit",
             {{"unitid", "tb_ic_beginterm_sub"},
              {"unitid", "tb_ic_adjuststock_sub"},
              {"unitid", "tb_ic_countstock_doc_sub"},
              {"unitid", "tb_ic_countstock_sub"},
              {"unitid", "tb_ic_remain"},
              {"unitid", "tb_ic_trans_sub"},
              {"unitid", "tb_ic_transdraw_sub"},
              {"unitid", "tb_ic_transfer_sub"},
              {"unitid", "tb_ic_warehouse_sub"},
              {"unit", "tb_pur_purchase_sheet_sub"},
              {"unit", "tb_pur_purchase_cash_sub"},
              {"unit", "tb_pur_purchase_debit_sub"},
              {"unit", "tb_pur_purchase_inc_sub"},
              {"unit", "tb_pur_purchase_return_sub"},
              {"unitid", "tb_sal_pricelist"},
              {"unit", "tb_sal_quotation_sub"},
              {"unit", "tb_sal_cancel_sub"},
              {"unit", "tb_sal_salecash_sub"},
              {"unit", "tb_sal_saledebit_sub"},
              {"unit", "tb_sal_saleinc_sub"},
              {"unit", "tb_sal_salereturn_sub"}});
    usedView(b, "v_used_tb_ic_productgroup", {{"groupid", "tb_ic_product"}});
    usedView(b, "v_used_tb_ic_product", MasterKind::Product);

    // ---- Customers and suppliers (the tax register, stock movements and cheques count a
    // code for both kinds of person) ----
    usedView(b, "v_used_tb_ap_person", MasterKind::Supplier);
    usedView(b, "v_used_tb_ar_person", MasterKind::Customer);

    // ---- Ledger set-up ----
    // Every column that keeps an account number (the chart form guards the parents itself).
    usedView(b, "v_used_tb_gl_accchart",
             {{"accno", "tb_gl_beginterm"},
              {"accno", "tb_gl_pattern_sub"},
              {"accno", "tb_gl_pattern_voucher_sub"},
              {"accno", "tb_gl_template_sub"},
              {"accno", "tb_gl_transsub"},
              {"accno", "tb_gl_transsub2plm"},
              {"accno", "tb_gl_cancelsub"},
              {"accno", "tb_gl_accum"},
              {"accno", "tb_gl_accum_year"},
              {"acc_no", "tb_ar_person"},
              {"acc_no", "tb_ap_person"},
              {"acc_dr", "tb_ic_product"},
              {"acc_cr", "tb_ic_product"},
              {"acc_no", "tb_sys_bankbook"}});
    usedView(b, "v_used_tb_gl_book",
             {{"bookid", "tb_gl_pattern"},
              {"bookid", "tb_gl_pattern_voucher"},
              {"bookid", "tb_gl_template"},
              {"bookid", "tb_gl_trans"},
              {"bookid", "tb_gl_trans2plm"}});
}

}  // namespace schema
