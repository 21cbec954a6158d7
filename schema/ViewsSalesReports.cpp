/*
 * Builds the SQL text of the sales report views from shared fragments and registers each under its
 * name through the Builder. The fragments fit together by table alias: h is the document header, p
 * and x the customer and prefix, e and ex the salesman and prefix, s and u the line and its unit.
 * A select list may use an alias only if the matching join text follows the FROM that introduces
 * h. Two helpers each register a pair of views, by line and "_sum", while the transport,
 * remaining-quantity, quotation and discount views are written out in the defining function.
 */
#include "schema/SchemaRegistry.h"

// The views of the sales reports: one view by line and one per document for each
// listed document kind, and the discount summary. A document without lines gives one
// row with empty line columns; amounts read as stored, an empty part of a sum as 0.

namespace schema {

namespace {

// Outer joins keep a document whose customer code is not found or whose customer has no prefix.
// The text must follow a FROM that names the header h, and p must be joined before x, which reads
// p.prefixid. The closing newline lets the next fragment be appended directly.
const QString kCustomer = QStringLiteral(
    "  LEFT OUTER JOIN tb_ar_person p ON h.personid = p.id\n"
    "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid\n");
// The prefix table is joined a second time here, so it needs its own alias ex beside the
// customer's x. Only sources with a saleid column in h can use this fragment.
const QString kSalesman = QStringLiteral(
    "  LEFT OUTER JOIN tb_sys_person e ON h.saleid = e.id\n"
    "  LEFT OUTER JOIN tb_sys_prefix ex ON e.prefixid = ex.prefixid\n");

// Derives the line table from the header table's name: tb_sal_salecash joins tb_sal_salecash_sub.
// A header with three lines comes out as three rows, so its header amounts repeat and must not be
// summed over a view that uses this join.
QString lines(const QString& table) {
    return QStringLiteral(
               "  LEFT OUTER JOIN %1_sub s ON h.docno = s.docno\n"
               "  LEFT OUTER JOIN tb_ic_unit u ON s.unit = u.unitid\n")
        .arg(table);
}

// Reads aliases p and x, so a query selecting this column must also append kCustomer.
QString names() {
    return QStringLiteral("%1 AS personname").arg(personNameSql(QStringLiteral("p"), QStringLiteral("x")));
}
// Reads aliases e and ex, so it works only in a query that also appends kSalesman.
QString saleName() {
    return QStringLiteral("%1 AS salename").arg(personNameSql(QStringLiteral("e"), QStringLiteral("ex")));
}

// The line discount is renamed because the sale header already selects a column called discount.
// This list closes the select: it ends without a comma, and the FROM is appended straight after
// it.
const QString kLineColumns = QStringLiteral(
    "  s.productid, s.productname, s.storeid, s.quantity, s.priceperunit, s.discount AS rowdiscount, s.total,\n"
    "  s.unit, u.unitname, s.rowitem\n");

// Cash and credit sales: the header with customer and salesman, by line or alone.
void saleViews(Builder& b, const QString& view, const QString& table, bool credit) {
    // The head ends without comma or newline, so the same text can be continued by line columns or
    // go straight to FROM. With 1000 after discount and 70 VAT, grandtotal is 1070; with a null
    // VAT it is 1000.
    const QString head =
        QStringLiteral(
            "SELECT h.docno, h.docdate, h.taxno, h.personid, %1, h.transportid, h.description, "
            "h.vatrate,\n"
            "  h.discount, h.discount_percent, h.afterdiscount, h.amountvat,\n"
            "  COALESCE(h.afterdiscount, 0) + COALESCE(h.amountvat, 0) AS grandtotal, h.saleid, "
            "%2%3")
            .arg(names(), saleName(), credit ? QStringLiteral(", h.duedate, h.credit_term") : QString());
    b.view(view, head + QStringLiteral(",\n") + kLineColumns + QStringLiteral("FROM %1 h\n").arg(table) + kCustomer +
                     kSalesman + lines(table));
    // Without the line join the header amounts are not repeated per line, so this is the view to
    // total documents from.
    b.view(view + QStringLiteral("_sum"), head + QStringLiteral("\nFROM %1 h\n").arg(table) + kCustomer + kSalesman);
}

// Returns and increases: the corrected tax invoice, the amount and its VAT.
void adjustmentViews(Builder& b, const QString& view, const QString& table, const char* correction) {
    // The literal already ends in a comma, so the line columns follow it directly. No salesman is
    // selected here, which is why kSalesman is not joined.
    b.view(view,
           QStringLiteral("SELECT h.docno, h.docdate, h.taxno_ref, h.taxno, h.personid, %1, h.description, h.amount, "
                          "h.amountvat,\n"
                          "  COALESCE(h.amount, 0) + COALESCE(h.amountvat, 0) AS grandtotal, h.effactstock,\n")
                   .arg(names()) +
               kLineColumns + QStringLiteral("FROM %1 h\n").arg(table) + kCustomer + lines(table));
    // The correction is spliced in as the SQL operator between the invoice value and the amount.
    // For an invoice of 1000 and an amount of 200 with 14 VAT, "-" gives amount_correct 800 and
    // "+" gives 1200, while amountnet is 214 in both cases. A null amount leaves 1000, but a null
    // taxvalue_ref makes amount_correct null. The '-' shown for a null person is only output; the
    // join still uses the stored code.
    b.view(view + QStringLiteral("_sum"),
           QStringLiteral(
               "SELECT h.docdate, h.docno, h.taxno, h.taxno_ref, COALESCE(h.personid, '-') AS personid, %1,\n"
               "  h.taxvalue_ref, h.taxvalue_ref %2 COALESCE(h.amount, 0) AS amount_correct,\n"
               "  h.amount AS amountdiff, h.amountvat, COALESCE(h.amount, 0) + COALESCE(h.amountvat, 0) AS amountnet\n"
               "FROM %3 h\n")
                   .arg(names(), QLatin1String(correction), table) +
               kCustomer);
}

}  // namespace

// Transport adjustments are summed per upper-cased invoice number before the join, so several of
// them do not multiply the sale's row. A sale of 10 with an increase of 2 and a return of 3 joins
// a sum of -1 and shows 9; a sale without adjustments keeps its stored value, even null. In the
// remaining-quantity view the QtyRemain > 0 test sits inside the joined subquery: a fully
// delivered line stays listed with empty quantities, whereas the same test in an outer WHERE would
// drop it.
void defineSalesReportViews(Builder& b) {
    // Transport charges of cash and credit sales, net of the increases (added) and returns
    // (taken off) that refer to the sale's tax invoice.
    b.view(QStringLiteral("v_sal_rep_sumtransport"),
           QStringLiteral(
               "SELECT h.docdate, h.docno, h.taxno, h.docno_po, h.personid, %1, h.transportid, t.transportname,\n"
               "  h.transport_unitid, tu.unitname AS transport_unitname, h.transport_rate,\n"
               "  CASE WHEN n.taxno_ref IS NULL THEN h.transport_qty\n"
               "       ELSE COALESCE(h.transport_qty, 0) + COALESCE(n.transport_qty, 0) END AS transport_qty,\n"
               "  CASE WHEN n.taxno_ref IS NULL THEN h.transport_value\n"
               "       ELSE COALESCE(h.transport_value, 0) + COALESCE(n.transport_value, 0) END AS transport_value\n"
               "FROM (SELECT docdate, docno, taxno, docno_po, personid, transportid, transport_unitid, "
               "transport_rate,\n"
               "        transport_qty, transport_value FROM tb_sal_salecash\n"
               "      UNION ALL\n"
               "      SELECT docdate, docno, taxno, docno_po, personid, transportid, transport_unitid, "
               "transport_rate,\n"
               "        transport_qty, transport_value FROM tb_sal_saledebit) h\n")
                   .arg(names()) +
               kCustomer +
               QStringLiteral(
                   "  LEFT OUTER JOIN (SELECT taxno_ref, SUM(transport_qty) AS transport_qty,\n"
                   "                          SUM(transport_value) AS transport_value\n"
                   "                   FROM (SELECT UPPER(taxno_ref) AS taxno_ref, COALESCE(transport_qty, 0) AS "
                   "transport_qty,\n"
                   "                                COALESCE(transport_value, 0) AS transport_value FROM "
                   "tb_sal_saleinc\n"
                   "                         UNION ALL\n"
                   "                         SELECT UPPER(taxno_ref), -COALESCE(transport_qty, 0),\n"
                   "                                -COALESCE(transport_value, 0) FROM tb_sal_salereturn) a\n"
                   "                   GROUP BY taxno_ref) n ON n.taxno_ref = UPPER(h.taxno)\n"
                   "  LEFT OUTER JOIN tb_sys_transport t ON h.transportid = t.transportid\n"
                   "  LEFT OUTER JOIN tb_ic_unit tu ON h.transport_unitid = tu.unitid"));
    // Quotation lines with the quantities still to deliver of their open products.
    b.view(QStringLiteral("v_sal_rep_remainsale"),
           QStringLiteral("SELECT h.docno, h.docdate, h.personid, %1, s.productid, s.productname, u.unitname, "
                          "s.priceperunit,\n"
                          "  s.discount, s.vat, s.total, s.rowitem, COALESCE(h.iscancel, 0) AS iscancel, r.QtyOrder, "
                          "r.QtyIn, r.QtyRemain\n"
                          "FROM tb_sal_quotation h INNER JOIN tb_sal_quotation_sub s ON h.docno = s.docno\n")
                   .arg(names()) +
               kCustomer +
               QStringLiteral("  LEFT OUTER JOIN tb_ic_unit u ON s.unit = u.unitid\n"
                              "  LEFT OUTER JOIN (SELECT docno, productid, QtyOrder, QtyIn, QtyRemain FROM "
                              "v_sal_sum_sale_remain\n"
                              "                   WHERE QtyRemain > 0) r ON h.docno = r.docno AND s.productid = "
                              "r.productid"));

    saleViews(b, QStringLiteral("v_sal_rep_salecash"), QStringLiteral("tb_sal_salecash"), false);
    // The flag adds only the due date and credit term to the select list; the joins and the other
    // columns match the cash views.
    saleViews(b, QStringLiteral("v_sal_rep_saledebit"), QStringLiteral("tb_sal_saledebit"), true);
    // The sign affects only amount_correct in the "_sum" view. Amount, VAT and totals keep their
    // stored sign for both kinds, so a report that mixes returns with increases has to apply the
    // direction itself.
    adjustmentViews(b, QStringLiteral("v_sal_rep_salereturn"), QStringLiteral("tb_sal_salereturn"), "-");
    adjustmentViews(b, QStringLiteral("v_sal_rep_saleinc"), QStringLiteral("tb_sal_saleinc"), "+");

    // Quotations (no store on their lines).
    const QString quotationHead = QStringLiteral(
                                      "SELECT h.docno, h.docdate, h.personid, %1, h.saleid, %2, h.discount, "
                                      "h.discount_percent,\n"
                                      "  h.afterdiscount, h.amountvat, COALESCE(h.afterdiscount, 0) + "
                                      "COALESCE(h.amountvat, 0) AS %3")
                                      .arg(names(), saleName());
    // The earlier arg call filled %1 and %2 and left %3, which this one replaces with the name of
    // the total column. The line columns are written out because kLineColumns would ask for
    // s.storeid.
    b.view(QStringLiteral("v_sal_rep_quotation"),
           quotationHead.arg(QStringLiteral("grandtotal")) +
               QStringLiteral(
                   ",\n  s.productid, s.productname, s.quantity, s.priceperunit, s.discount AS rowdiscount, s.total,\n"
                   "  s.unit, u.unitname, s.rowitem\n"
                   "FROM tb_sal_quotation h\n") +
               kCustomer + kSalesman + lines(QStringLiteral("tb_sal_quotation")));
    // The same sum is called amountnet here and grandtotal in the by-line view, so readers of the
    // two views must use different column names.
    b.view(QStringLiteral("v_sal_rep_quotation_sum"), quotationHead.arg(QStringLiteral("amountnet")) +
                                                          QStringLiteral("\nFROM tb_sal_quotation h\n") + kCustomer +
                                                          kSalesman);

    // Discounts given on cash and credit sales, one row per document. Our documents keep
    // one discount, the header's: it is the first discount column (FFA); the other three
    // kinds are never recorded and read 0. The amount is the document's value after
    // discount; totalamount the total of the four.
    b.view(QStringLiteral("v_sal_rep_summary_discount"),
           QStringLiteral(
               "SELECT h.docno, h.docdate, h.taxno, h.docno_po, h.personid, %1,\n"
               "  COALESCE(h.discount, 0) AS sumffa, 0 AS sumffd, 0 AS sumnsd, 0 AS sumredate,\n"
               "  COALESCE(h.discount, 0) AS totalamount, COALESCE(h.afterdiscount, 0) AS amount\n"
               "FROM (SELECT docno, docdate, taxno, docno_po, personid, discount, afterdiscount FROM tb_sal_salecash\n"
               "      UNION ALL\n"
               "      SELECT docno, docdate, taxno, docno_po, personid, discount, afterdiscount FROM tb_sal_saledebit) "
               "h\n")
                   .arg(names()) +
               kCustomer);
}

}  // namespace schema
