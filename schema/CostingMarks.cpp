#include "schema/CostingMarks.h"

#include "db/Connection.h"
#include "db/EngineParts.h"
#include "schema/CostingMarksDialect.h"

namespace schema::costingmarks {

const QVector<Source>& sources() {
    static const QVector<Source> all = [] {
        QVector<Source> out;
        // The lines of the costing input's five parts and the products' unit ratios: every write.
        for (const char* t : {"tb_ic_warehouse_sub", "tb_ic_beginterm_sub", "tb_ic_transdraw_sub", "tb_ic_trans_sub",
                              "tb_ic_adjuststock_sub", "tb_ic_moreunit"})
            out << Source{QLatin1String(t), {}, {}, {}, {}};
        // A product costed by the other method (or renamed).
        out << Source{
            QStringLiteral("tb_ic_product"), {}, {}, {}, {QStringLiteral("productid"), QStringLiteral("caltype")}};
        // A header's columns that date, order or sign its lines; its inserts and deletes come
        // with its lines'.
        const QString docno = QStringLiteral("docno");
        out << Source{QStringLiteral("tb_ic_warehouse"),
                      QStringLiteral("tb_ic_warehouse_sub"),
                      {{docno, docno}, {QStringLiteral("doctype"), QStringLiteral("doctype")}},
                      {},
                      {docno, QStringLiteral("doctype"), QStringLiteral("docdate"), QStringLiteral("effactstock")}};
        out << Source{QStringLiteral("tb_ic_beginterm"),
                      QStringLiteral("tb_ic_beginterm_sub"),
                      {{docno, docno}},
                      {},
                      {docno, QStringLiteral("docdate")}};
        for (const char* t : {"tb_ic_transdraw", "tb_ic_trans"})
            out << Source{QLatin1String(t),
                          QLatin1String(t) + QStringLiteral("_sub"),
                          {{docno, docno}, {QStringLiteral("flagdraw"), QStringLiteral("flagdraw")}},
                          {},
                          {docno, QStringLiteral("docdate"), QStringLiteral("flagdraw")}};
        out << Source{QStringLiteral("tb_ic_adjuststock"),
                      QStringLiteral("tb_ic_adjuststock_sub"),
                      {{QStringLiteral("doctype"), QStringLiteral("doctype")}, {docno, docno}},
                      {},
                      {QStringLiteral("doctype"), docno, QStringLiteral("docdate")}};
        // A sale's tax invoice, by which a sales return finds the issue it takes back.
        const struct {
            const char *table, *kind, *taxno;
        } sales[] = {{"tb_sal_salecash", "SC", "taxno"},
                     {"tb_sal_saledebit", "SD", "taxno"},
                     {"tb_sal_salereturn", "SR", "taxno_ref"}};
        for (const auto& s : sales)
            out << Source{QLatin1String(s.table),
                          QStringLiteral("tb_ic_warehouse_sub"),
                          {{docno, docno}},
                          QStringLiteral("UPPER(s.doctype) = '%1'").arg(QLatin1String(s.kind)),
                          {docno, QLatin1String(s.taxno)}};
        return out;
    }();
    return all;
}

QString headerProducts(const Source& s, const QString& row) {
    QStringList on;
    for (const auto& [line, header] : s.join) on << QStringLiteral("s.%1 = %2.%3").arg(line, row, header);
    if (!s.lineCondition.isEmpty()) on << s.lineCondition;
    return QStringLiteral("SELECT s.productid FROM %1 s WHERE %2").arg(s.lines, on.join(QStringLiteral(" AND ")));
}

const CostingMarksDialect& sqliteCostingMarks();
const CostingMarksDialect& pgCostingMarks();

const CostingMarksDialect& costingMarksDialect(const Dialect& d) {
    return partOfEngine(d, sqliteCostingMarks(), pgCostingMarks());
}

}  // namespace schema::costingmarks

namespace schema {

using namespace costingmarks;

QStringList costingMarkStatements(const Dialect& d, bool fresh) { return costingMarksDialect(d).statements(d, fresh); }

bool costingMarksCurrent(Connection& conn) {
    return conn.TableExists(kCostingMarkTable) && costingMarksDialect(conn.dialect()).current(conn);
}

void installCostingMarks(Connection& conn) {
    if (costingMarksCurrent(conn)) return;
    const CostingMarksDialect& part = costingMarksDialect(conn.dialect());
    part.dropStale(conn);
    conn.ExecuteAll(part.statements(conn.dialect(), false));
}

QString costingMarkNowSql(const Dialect& d) { return costingMarksDialect(d).markNowSql(); }

QString changedSinceMarkSql(const Dialect& d, const QString& m, const QString& mark) {
    return costingMarksDialect(d).changedSinceSql(m, mark);
}

QString seenByMarkSql(const Dialect& d, const QString& m, const QString& mark) {
    return costingMarksDialect(d).seenBySql(m, mark);
}

}  // namespace schema
