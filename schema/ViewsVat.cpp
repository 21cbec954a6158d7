#include "schema/SchemaRegistry.h"

// The views of the VAT registers: the find lists of the purchase and sales tax rows with
// the person's name, and every tax row with its sign and the company's particulars.

namespace schema {

namespace {

QString registerView(const QString& status, const QString& personTable) {
    return QStringLiteral(
               "SELECT t.taxno, t.taxdate, t.docno_ref, t.personid, %1 AS personname, t.statustax, t.description,\n"
               "  t.amount, t.vat, t.totalamount AS total, t.apprecord\n"
               "FROM tb_vat_doctax t LEFT OUTER JOIN %2 p ON t.personid = p.id\n"
               "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid\n"
               "WHERE t.statustax = '%3'")
        .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x")), personTable, status);
}

QString signedColumn(const QString& column) {
    return QStringLiteral("CASE WHEN t.effact_tax = '-' THEN -t.%1 ELSE t.%1 END AS %1").arg(column);
}

}  // namespace

void defineVatViews(Builder& b) {
    b.view(QStringLiteral("v_vat_sdoctax_pur"), registerView(QStringLiteral("P"), QStringLiteral("tb_ap_person")));
    b.view(QStringLiteral("v_vat_sdoctax_sal"), registerView(QStringLiteral("S"), QStringLiteral("tb_ar_person")));
    // The settings table keeps one row; a database without it still lists its tax rows.
    b.view(QStringLiteral("v_vat_listtax"),
           QStringLiteral("SELECT t.taxmonth, t.taxyear, t.taxdate, t.taxno, t.docno_ref, t.description, t.vatrate,\n"
                          "  %1, %2, %3, t.statustax,\n"
                          "  c.companyname AS CompanyName, c.address AS Address, c.tax_no AS Tax_No\n"
                          "FROM tb_vat_doctax t LEFT OUTER JOIN (SELECT companyname, address, tax_no FROM "
                          "tb_sys_constant LIMIT 1) c ON 1 = 1")
               .arg(signedColumn(QStringLiteral("amount")), signedColumn(QStringLiteral("vat")),
                    signedColumn(QStringLiteral("totalamount"))));
}

}  // namespace schema
