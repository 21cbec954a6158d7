/*
 * Reads and rewrites the rows of two kinds of pattern, each kept in a table of its own under its
 * pattern's id. A read goes through ShownRows with its key and row number among the columns, then
 * picked() cuts the result down to what the grid takes. A save deletes the rows under the old id
 * and inserts the new ones, so a changed id moves the rows with it.
 */
#include "documents/ledger/PatternRows.h"

#include "db/Connection.h"
#include "db/ShownRows.h"

namespace {

// The rows read with the columns in the order the grid takes them.
QVector<QVariantList> picked(const QVector<QVariantList>& rows, std::initializer_list<int> columns) {
    // The indexes give both the choice and the order: {0, 1, 2, 6, 3} moves the joined column 6
    // before column 3 and drops 4 and 5. An index must lie within the row read.
    QVector<QVariantList> out;
    for (const QVariantList& r : rows) {
        QVariantList values;
        for (int c : columns) values << r[c];
        out << values;
    }
    return out;
}

}  // namespace

namespace patternRows {

QVector<QVariantList> voucherPatternRows(Connection& conn, const QString& patternId, ShownRows& shown) {
    const ShownRead read{QStringLiteral("tb_gl_pattern_voucher_sub"),
                         {QStringLiteral("drcr"), QStringLiteral("row_desc"), QStringLiteral("accno"),
                          QStringLiteral("filltype"), QStringLiteral("patternid"), QStringLiteral("rowitem")},
                         QStringLiteral("t.patternid = ?"),
                         {patternId},
                         QStringLiteral("t.rowitem"),
                         QStringLiteral("LEFT OUTER JOIN tb_gl_accchart a ON a.accno = t.accno"),
                         {QStringLiteral("COALESCE(a.accname, '-')")}};
    // Columns 4 and 5, the pattern's id and row number, are left out; 6 is the account name from
    // the chart.
    return picked(shown.read(conn, read), {0, 1, 2, 6, 3});
}

void saveVoucherPatternRows(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew,
                            const QVector<VoucherPatternRow>& rows) {
    // The delete goes by the old id and the inserts by the new one. For a new pattern oldId is not
    // looked at.
    if (!isNew) conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid = ?"), {oldId});
    int n = 0;
    for (const VoucherPatternRow& r : rows)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub "
                                    "(patternid, rowitem, row_desc, accno, drcr, filltype) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {newId, ++n, r.rowDesc, r.accno, r.drcr, r.fillType});
}

// The account name comes from the template row itself, not from the chart. The variable's name is
// joined without a COALESCE, so it is NULL for a row whose varid matches no variable.
QVector<QVariantList> templateRows(Connection& conn, const QString& templateId, ShownRows& shown) {
    const ShownRead read{QStringLiteral("tb_gl_template_sub"),
                         {QStringLiteral("accno"), QStringLiteral("accname"), QStringLiteral("drcr"),
                          QStringLiteral("varid"), QStringLiteral("tempid"), QStringLiteral("rowitem")},
                         QStringLiteral("t.tempid = ?"),
                         {templateId},
                         QStringLiteral("t.rowitem"),
                         QStringLiteral("LEFT OUTER JOIN tb_gl_variable v ON v.varid = t.varid"),
                         {QStringLiteral("v.varname")}};
    return picked(shown.read(conn, read), {0, 1, 2, 3, 6});
}

void saveTemplateRows(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew,
                      const QVector<TemplateRow>& rows) {
    // The old rows go before the inserts; with an unchanged id, a later delete would take the new
    // rows too.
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
