#include "schema/SchemaRegistry.h"

// The views of the purchase reports: one view by line and one per document for each
// listed document kind, and the purchase order search. A document without lines gives
// one row with empty line columns; amounts read as stored, an empty part of a sum as 0.

namespace schema {

namespace {

const QString kSupplier = QStringLiteral(
    "  LEFT OUTER JOIN tb_ap_person p ON h.personid = p.id\n"
    "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid\n");

QString lines(const QString& table) {
    return QStringLiteral(
               "  LEFT OUTER JOIN %1_sub s ON h.docno = s.docno\n"
               "  LEFT OUTER JOIN tb_ic_unit u ON s.unit = u.unitid\n")
        .arg(table);
}

QString names() {
    return QStringLiteral("%1 AS personname").arg(personNameSql(QStringLiteral("p"), QStringLiteral("x")));
}

QString lineColumns(bool withStore) {
    return QStringLiteral(
               "  s.productid, s.productname, %1s.quantity, s.priceperunit, s.discount AS rowdiscount, s.total, "
               "s.vat,\n"
               "  s.unit, u.unitname, s.rowitem\n")
        .arg(withStore ? QStringLiteral("s.storeid, ") : QString());
}

const QString kGrandTotal = QStringLiteral("COALESCE(h.afterdiscount, 0) + COALESCE(h.amountvat, 0) AS grandtotal");

// Cash and credit purchases: the header with the supplier, by line or alone.
void purchaseViews(Builder& b, const QString& view, const QString& table, bool credit) {
    const QString head =
        QStringLiteral(
            "SELECT h.docno, h.docdate, h.taxno, h.docno_po, h.personid, %1, h.transportid, "
            "h.description, h.vatrate,\n"
            "  h.discount, h.discount_percent, h.afterdiscount, h.amountvat, %2%3")
            .arg(names(), kGrandTotal, credit ? QStringLiteral(", h.duedate, h.credit_term") : QString());
    b.view(view, head + QStringLiteral(",\n") + lineColumns(true) + QStringLiteral("FROM %1 h\n").arg(table) +
                     kSupplier + lines(table));
    b.view(view + QStringLiteral("_sum"), head + QStringLiteral("\nFROM %1 h\n").arg(table) + kSupplier);
}

// Returns and increases: the corrected tax invoice, the amount and its VAT.
void adjustmentViews(Builder& b, const QString& view, const QString& table, const char* correction) {
    b.view(view,
           QStringLiteral("SELECT h.docno, h.docdate, h.taxno_ref, h.taxno, h.personid, %1, h.description, h.amount, "
                          "h.amountvat,\n"
                          "  COALESCE(h.amount, 0) + COALESCE(h.amountvat, 0) AS grandtotal, h.effactstock,\n")
                   .arg(names()) +
               lineColumns(true) + QStringLiteral("FROM %1 h\n").arg(table) + kSupplier + lines(table));
    b.view(view + QStringLiteral("_sum"),
           QStringLiteral(
               "SELECT h.docdate, h.docno, h.taxno, h.taxno_ref, COALESCE(h.personid, '-') AS personid, %1,\n"
               "  h.taxvalue_ref, h.taxvalue_ref %2 COALESCE(h.amount, 0) AS amount_correct,\n"
               "  h.amount AS amountdiff, h.amountvat, COALESCE(h.amount, 0) + COALESCE(h.amountvat, 0) AS amountnet\n"
               "FROM %3 h\n")
                   .arg(names(), QLatin1String(correction), table) +
               kSupplier);
}

}  // namespace

void definePurchaseReportViews(Builder& b) {
    // Purchase orders (no store on their lines); the delivery date and description are
    // the supplier-order listing's.
    const QString orderHead = QStringLiteral(
                                  "SELECT h.docno, h.docdate, h.senddate, h.personid, %1, h.description, "
                                  "h.discount, h.discount_percent,\n"
                                  "  h.afterdiscount, h.amountvat, %2")
                                  .arg(names(), kGrandTotal);
    b.view(QStringLiteral("v_po_rep_purchase_sheet"), orderHead + QStringLiteral(",\n") + lineColumns(false) +
                                                          QStringLiteral("FROM tb_pur_purchase_sheet h\n") + kSupplier +
                                                          lines(QStringLiteral("tb_pur_purchase_sheet")));
    b.view(QStringLiteral("v_po_rep_purchase_sheet_sum"),
           orderHead + QStringLiteral("\nFROM tb_pur_purchase_sheet h\n") + kSupplier);

    // Goods still to be received: one row per order and product with the quantity
    // ordered, the quantity the stored cash and credit purchases naming the order took
    // and what is left, when something is.
    b.view(QStringLiteral("v_po_rep_remainpo"),
           QStringLiteral(
               "SELECT h.docno, h.docdate, h.personid, %1, q.productid, q.productname, u.unitname, q.priceperunit,\n"
               "  q.discount, q.vat, q.total, q.rowitem, COALESCE(h.iscancel, 0) AS iscancel, q.QtyOrder,\n"
               "  COALESCE(d.quantity, 0) AS QtyIn,\n"
               "  CASE WHEN q.QtyOrder - COALESCE(d.quantity, 0) > 0 THEN q.QtyOrder - COALESCE(d.quantity, 0) END "
               "AS RemainPo\n"
               "FROM tb_pur_purchase_sheet h\n"
               "  INNER JOIN (SELECT docno, productid, MAX(productname) AS productname, MAX(unit) AS unit,\n"
               "                MAX(priceperunit) AS priceperunit, SUM(COALESCE(discount, 0)) AS discount,\n"
               "                SUM(COALESCE(vat, 0)) AS vat, SUM(COALESCE(total, 0)) AS total, MIN(rowitem) AS "
               "rowitem,\n"
               "                SUM(COALESCE(quantity, 0)) AS QtyOrder\n"
               "              FROM tb_pur_purchase_sheet_sub GROUP BY docno, productid) q ON h.docno = q.docno\n"
               "  LEFT OUTER JOIN (SELECT UPPER(a.docno_po) AS docno_po, UPPER(l.productid) AS productid,\n"
               "                     SUM(COALESCE(l.quantity, 0)) AS quantity\n"
               "                   FROM v_pur_aunion_purchase a INNER JOIN v_pur_aunion_purchase_sub l\n"
               "                     ON a.doctype = l.doctype AND a.docno = l.docno\n"
               "                   WHERE COALESCE(a.docno_po, '') <> ''\n"
               "                   GROUP BY UPPER(a.docno_po), UPPER(l.productid)) d\n"
               "    ON UPPER(h.docno) = d.docno_po AND UPPER(q.productid) = d.productid\n")
                   .arg(names()) +
               kSupplier + QStringLiteral("  LEFT OUTER JOIN tb_ic_unit u ON q.unit = u.unitid\n"));

    purchaseViews(b, QStringLiteral("v_po_rep_purchase_cash"), QStringLiteral("tb_pur_purchase_cash"), false);
    purchaseViews(b, QStringLiteral("v_po_rep_purchase_debit"), QStringLiteral("tb_pur_purchase_debit"), true);
    adjustmentViews(b, QStringLiteral("v_po_rep_purchase_return"), QStringLiteral("tb_pur_purchase_return"), "-");
    adjustmentViews(b, QStringLiteral("v_po_rep_purchase_inc"), QStringLiteral("tb_pur_purchase_inc"), "+");
}

}  // namespace schema
