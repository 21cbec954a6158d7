/*
 * Builds and runs one UPDATE or DELETE on tb_vat_doctax for each document kind of a fixed list.
 * runKinds drives both repairs: it calls the hook, lets a lambda compose the statement, executes
 * it and keeps the row count. Both lambdas select tax rows through rowsOfKind; the month repair
 * also ties them to their document through documentOf. No transaction is opened here, so when a
 * hook throws, undoing the kinds already done is up to the caller.
 */
#include "upkeep/clearing/TaxRowRepairs.h"

#include "db/Connection.h"
#include "postings/PostingSource.h"

namespace {

namespace module = postings::module;

TaxRowKind kind(const char* caption, const char* table, const QString& moduleCode, const char* kindCode,
                const char* side, bool ownModule) {
    return {QString::fromUtf8(caption), QLatin1String(table), moduleCode,
            QLatin1String(kindCode),    QLatin1String(side),  ownModule};
}

// A statement's text and its bound values, in the order they appear.
struct Sql {
    QString text;
    QVariantList params;
    // Text and values go in together because the placeholders are positional: a part holding a "?"
    // needs its value in the same call, or later values shift.
    Sql& add(const QString& part, const QVariantList& values = {}) {
        text += part;
        params += values;
        return *this;
    }
};

// The document (alias d) that a tax row of the kind belongs to.
Sql documentOf(const TaxRowKind& k) {
    // This part binds no values, and repairTaxMonths relies on that: it copies only the text, up
    // to three times in one statement. A "?" added here would have no value there.
    Sql s;
    s.add(QStringLiteral("d.docno = tb_vat_doctax.docno_ref"));
    if (k.ownModule) s.add(QStringLiteral(" AND d.apprecord = tb_vat_doctax.apprecord"));
    // Without a fixed kind the document's own doctype decides; a tax row with a blank doctype
    // matches by number alone, so it can meet several documents.
    if (k.kind.isEmpty())
        s.add(QStringLiteral(" AND (d.doctype = tb_vat_doctax.doctype OR tb_vat_doctax.doctype = '')"));
    return s;
}

// The tax rows of the kind's source.
Sql rowsOfKind(const TaxRowKind& k) {
    Sql s;
    s.add(QStringLiteral("tb_vat_doctax.apprecord = ? AND tb_vat_doctax.statustax = ?"), {k.module, k.side});
    // Kind "SR" takes rows stored as 'SR' or ''; an empty kind adds no test and leaves the doctype
    // to documentOf.
    if (!k.kind.isEmpty()) s.add(QStringLiteral(" AND tb_vat_doctax.doctype IN (?, '')"), {k.kind});
    return s;
}

QVector<KindCount> runKinds(Connection& conn, const QVector<TaxRowKind>& kinds, const BeforeKind& beforeKind,
                            const std::function<Sql(const TaxRowKind&)>& statement) {
    QVector<KindCount> counts;
    for (const TaxRowKind& k : kinds) {
        // Called before the statement is built, so a throw here leaves this kind's rows untouched.
        if (beforeKind) beforeKind(k);
        const Sql s = statement(k);
        counts.push_back({k.caption, conn.Execute(s.text, s.params)});
    }
    return counts;
}

}  // namespace

const QVector<TaxRowKind>& monthRepairKinds() {
    static const QVector<TaxRowKind> kinds = {
        kind("ขาย      - ลดหนี้", "tb_sal_salereturn", module::Sales, "SR", "S", false),
        kind("            - เพิ่มหนี้", "tb_sal_saleinc", module::Sales, "SI", "S", false),
        kind("เจ้าหนี้  - ตั้งเจ้าหนี้", "tb_ap_createap", module::Payable, "CR", "P", true),
        kind("            - ปรับปรุงเจ้าหนี้", "tb_ap_adjustap", module::Payable, "", "P", true),
        kind("ลูกหนี้   - ตั้งลูกหนี้", "tb_ar_createar", module::Receivable, "CR", "S", true),
        kind("            - ปรับปรุงลูกหนี้", "tb_ar_adjustar", module::Receivable, "", "S", true),
    };
    return kinds;
}

QVector<KindCount> repairTaxMonths(Connection& conn, const BeforeKind& beforeKind) {
    return runKinds(conn, monthRepairKinds(), beforeKind, [](const TaxRowKind& k) {
        const Sql doc = documentOf(k);
        // "<>" against NULL is not true in SQL, hence the last branch: with equal months, year
        // 2024 on the document and NULL on the row, only that branch finds the difference. The
        // reverse case, NULL on the document, is no difference.
        const QString differs = QStringLiteral(
            " AND d.taxmonth IS NOT NULL AND tb_vat_doctax.taxmonth IS NOT NULL AND "
            "(d.taxmonth <> tb_vat_doctax.taxmonth OR d.taxyear <> tb_vat_doctax.taxyear OR "
            "(tb_vat_doctax.taxyear IS NULL AND d.taxyear IS NOT NULL))");
        Sql s;
        if (!k.kind.isEmpty()) {
            // One document a number: the rows joined to it, as one set.
            s.add(QStringLiteral("UPDATE tb_vat_doctax SET taxmonth = d.taxmonth, taxyear = COALESCE(d.taxyear, "
                                 "tb_vat_doctax.taxyear) FROM %1 d WHERE ")
                      .arg(k.table) +
                  doc.text + QStringLiteral(" AND "));
            s.add(rowsOfKind(k).text, rowsOfKind(k).params);
            s.add(differs);
            return s;
        }
        // A number kept by two kinds of an older adjustment row: the first kind's document.
        const QString pick = QStringLiteral(" ORDER BY d.doctype LIMIT 1");
        const QString from = QStringLiteral(" FROM %1 d WHERE ").arg(k.table);
        // Both subqueries sort alike, so with distinct doctypes the month and the year come from
        // the same document. COALESCE keeps the row's own value where the document has NULL.
        s.add(QStringLiteral("UPDATE tb_vat_doctax SET taxmonth = COALESCE((SELECT d.taxmonth") + from + doc.text +
              pick + QStringLiteral("), taxmonth), taxyear = COALESCE((SELECT d.taxyear") + from + doc.text + pick +
              QStringLiteral("), taxyear) WHERE "));
        s.add(rowsOfKind(k).text, rowsOfKind(k).params);
        s.add(QStringLiteral(" AND EXISTS (SELECT 1") + from + doc.text + differs + QStringLiteral(")"));
        return s;
    });
}

const QVector<TaxRowKind>& noVatKinds() {
    static const QVector<TaxRowKind> kinds = {
        kind("ซื้อสด", "tb_pur_purchase_cash", module::Purchase, "PC", "P", false),
        kind("ซื้อเชื่อ", "tb_pur_purchase_debit", module::Purchase, "PD", "P", false),
        kind("ขายสด", "tb_sal_salecash", module::Sales, "SC", "S", false),
        kind("ขายเชื่อ", "tb_sal_saledebit", module::Sales, "SD", "S", false),
        kind("ตั้งเจ้าหนี้", "tb_ap_createap", module::Payable, "CR", "P", true),
        kind("ตั้งลูกหนี้", "tb_ar_createar", module::Receivable, "CR", "S", true),
    };
    return kinds;
}

QVector<KindCount> removeNoVatTaxRows(Connection& conn, const BeforeKind& beforeKind) {
    return runKinds(conn, noVatKinds(), beforeKind, [](const TaxRowKind& k) {
        Sql s;
        s.add(QStringLiteral("DELETE FROM tb_vat_doctax WHERE "));
        const Sql rows = rowsOfKind(k);
        // Values are bound in text order: for payable "CR" that is module, "P", "CR", then 2 and
        // the module again for the subquery.
        s.add(rows.text, rows.params);
        // The documents without VAT first (few), then their rows through the source index.
        s.add(QStringLiteral(" AND tb_vat_doctax.docno_ref IN (SELECT d.docno FROM %1 d WHERE d.vattype = ?")
                  .arg(k.table),
              {2});
        if (k.ownModule) s.add(QStringLiteral(" AND d.apprecord = ?"), {k.module});
        s.add(QStringLiteral(")"));
        return s;
    });
}
