#include "documents/ledger/PatternRows.h"

#include "db/Connection.h"

#include <QSqlQuery>

namespace {

QVector<QVariantList> fiveColumns(Connection& conn, const QString& sql, const QString& key) {
    QSqlQuery q = conn.Query(sql, {key});
    QVector<QVariantList> rows;
    while (nextRow(q)) {
        QVariantList values;
        for (int i = 0; i < 5; ++i) values << q.value(i);
        rows << values;
    }
    return rows;
}

}  // namespace

namespace patternRows {

QVector<QVariantList> voucherPatternRows(Connection& conn, const QString& patternId) {
    return fiveColumns(
        conn,
        QStringLiteral("SELECT tb_gl_pattern_voucher_sub.drcr, tb_gl_pattern_voucher_sub.row_desc, "
                       "tb_gl_pattern_voucher_sub.accno, COALESCE(tb_gl_accchart.accname, '-') AS accname, "
                       "tb_gl_pattern_voucher_sub.filltype "
                       "FROM tb_gl_pattern_voucher_sub LEFT OUTER JOIN tb_gl_accchart "
                       "ON tb_gl_pattern_voucher_sub.accno = tb_gl_accchart.accno "
                       "WHERE tb_gl_pattern_voucher_sub.patternid = ? ORDER BY tb_gl_pattern_voucher_sub.rowitem"),
        patternId);
}

void saveVoucherPatternRows(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew,
                            const QVector<VoucherPatternRow>& rows) {
    if (!isNew) conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = ?"), {oldId});
    int n = 0;
    for (const VoucherPatternRow& r : rows)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub "
                                    "(patternid, rowitem, row_desc, accno, drcr, filltype) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {newId, ++n, r.rowDesc, r.accno, r.drcr, r.fillType});
}

QVector<QVariantList> templateRows(Connection& conn, const QString& templateId) {
    return fiveColumns(conn,
                       QStringLiteral("SELECT tb_gl_template_sub.accno, tb_gl_template_sub.accname, "
                                      "tb_gl_template_sub.drcr, tb_gl_template_sub.varid, tb_gl_variable.varname "
                                      "FROM tb_gl_template_sub LEFT OUTER JOIN tb_gl_variable "
                                      "ON tb_gl_template_sub.varid = tb_gl_variable.varid "
                                      "WHERE tb_gl_template_sub.tempid = ? ORDER BY tb_gl_template_sub.rowitem"),
                       templateId);
}

void saveTemplateRows(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew,
                      const QVector<TemplateRow>& rows) {
    if (!isNew) removeTemplateRows(conn, oldId);
    int n = 1;
    for (const TemplateRow& r : rows) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_template_sub (tempid, accno, accname, drcr, varid, rowitem) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {newId, r.accno, r.accname, r.drcr, r.varid, n});
        ++n;
    }
}

void removeTemplateRows(Connection& conn, const QVariant& templateId) {
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_template_sub WHERE tempid = ?"), {templateId});
}

}  // namespace patternRows
