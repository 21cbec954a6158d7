/*
 * Holds the table of document families and rebuilds tb_ic_remain from it, with one DELETE and one
 * INSERT from a SELECT per family. The table supplies SQL fragments, and the loop adds the date
 * and product limits as bound values. Each source must name its header h and its lines s, because
 * the shared conditions refer to h.docdate and s.productid. Rows are told apart by doctype, so the
 * codes have to be distinct, or one family would delete the rows of another.
 */
#include "costing/RemainingQuantities.h"

#include "db/Connection.h"

// The table is built at the first call and the same object is returned from then on. TO and TI,
// like FI and FO, read the same pair of tables and are parted by their flagdraw filter alone.
const QVector<RemainFamily>& remainFamilies() {
    static const QVector<RemainFamily> families = {
        {"BF", "+", "tb_ic_beginterm h INNER JOIN tb_ic_beginterm_sub s ON h.docno = s.docno", "", "s.unitid", "s.qty",
         "รายการสินค้ายกมา"},
        {"PUR", "+",
         "v_pur_aunion_purchase h INNER JOIN v_pur_aunion_purchase_sub s ON h.doctype = s.doctype AND h.docno = "
         "s.docno",
         "", "s.unit", "s.quantity", "รายการซื้อสินค้า"},
        {"PUR_INC", "+", "tb_pur_purchase_inc h INNER JOIN tb_pur_purchase_inc_sub s ON h.docno = s.docno",
         "h.effactstock = 'E'", "s.unit", "s.quantity", "รายการเพิ่มหนี้ ซื้อสินค้า"},
        {"PUR_DEC", "-", "tb_pur_purchase_return h INNER JOIN tb_pur_purchase_return_sub s ON h.docno = s.docno",
         "h.effactstock = 'E'", "s.unit", "s.quantity", "รายการลดหนี้ ซื้อสินค้า"},
        {"SAL", "-",
         "v_sal_aunion_sale h INNER JOIN v_sal_aunion_sale_sub s ON h.doctype = s.doctype AND h.docno = s.docno", "",
         "s.unit", "s.quantity", "รายการขายสินค้า"},
        {"SAL_INC", "-", "tb_sal_saleinc h INNER JOIN tb_sal_saleinc_sub s ON h.docno = s.docno", "h.effactstock = 'E'",
         "s.unit", "s.quantity", "รายการเพิ่มหนี้ ขายสินค้า"},
        {"SAL_DEC", "+", "tb_sal_salereturn h INNER JOIN tb_sal_salereturn_sub s ON h.docno = s.docno",
         "h.effactstock = 'E'", "s.unit", "s.quantity", "รายการลดหนี้ ขายสินค้า"},
        {"TO", "-",
         "tb_ic_transdraw h INNER JOIN tb_ic_transdraw_sub s ON h.docno = s.docno AND h.flagdraw = s.flagdraw",
         "h.flagdraw = 'O'", "s.unitid", "s.qty", "รายการเบิกสินค้า"},
        {"TI", "+",
         "tb_ic_transdraw h INNER JOIN tb_ic_transdraw_sub s ON h.docno = s.docno AND h.flagdraw = s.flagdraw",
         "h.flagdraw = 'I'", "s.unitid", "s.qty", "รายการคืน เบิกสินค้า"},
        {"FI", "+", "tb_ic_trans h INNER JOIN tb_ic_trans_sub s ON h.docno = s.docno AND h.flagdraw = s.flagdraw",
         "h.flagdraw = 'I'", "s.unitid", "s.qty", "รายการรับสินค้าสำเร็จรูป"},
        {"FO", "-", "tb_ic_trans h INNER JOIN tb_ic_trans_sub s ON h.docno = s.docno AND h.flagdraw = s.flagdraw",
         "h.flagdraw = 'O'", "s.unitid", "s.qty", "รายการคืนสินค้าสำเร็จรูป"},
    };
    return families;
}

qint64 rebuildRemainingQuantities(Connection& conn, const costing::CostingRange& range, const QDate& asAt,
                                  const std::function<void(const QString&)>& step) {
    qint64 written = 0;
    for (const RemainFamily& f : remainFamilies()) {
        if (step) step(QString::fromUtf8(f.caption));
        const QString code = QString::fromLatin1(f.code);
        // The two condition lists grow side by side but differ in form: the DELETE uses bare
        // column names, the SELECT the aliases h and s.
        QStringList drop{QStringLiteral("doctype = ?")};
        QVariantList dropValues{code};
        QStringList where;
        QVariantList values;
        if (*f.filter) where << QString::fromLatin1(f.filter);
        if (asAt.isValid()) {
            // Dates may carry a time of day: everything before the next day counts.
            where << QStringLiteral("(h.docdate < ? OR h.docdate IS NULL)");
            // For 31 January the bound is 1 February, so a document of 31 January 17:30 is in. The
            // date narrows the SELECT alone; the DELETE still removes the family's rows for the
            // whole product range.
            values << asAt.addDays(1);
        }
        if (!range.first.isEmpty()) {
            drop << QStringLiteral("productid >= ?");
            dropValues << range.first;
            where << QStringLiteral("s.productid >= ?");
            // Values are appended in step with their conditions, because the ? marks are filled by
            // position.
            values << range.first;
        }
        if (!range.last.isEmpty()) {
            drop << QStringLiteral("productid <= ?");
            dropValues << range.last;
            where << QStringLiteral("s.productid <= ?");
            values << range.last;
        }
        // Deleting first keeps a second run from doubling the family's rows.
        conn.Execute(QStringLiteral("DELETE FROM tb_ic_remain WHERE ") + drop.join(QStringLiteral(" AND ")),
                     dropValues);
        written += conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_remain (doctype, flagstatus, productid, storeid, unitid, qty) "
                           "SELECT '%1', '%2', COALESCE(s.productid, ''), COALESCE(s.storeid, ''), COALESCE(%3, ''), "
                           "COALESCE(%4, 0) FROM %5%6")
                .arg(code, QLatin1String(f.sign), QLatin1String(f.unit), QLatin1String(f.qty), QLatin1String(f.source),
                     where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))),
            values);
    }
    return written;
}
