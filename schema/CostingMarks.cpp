/*
 * Lists the tables whose writes can change a costing and builds the SQL that marks those writes
 * and reads the marks back. One static list of sources drives both engines' triggers and the
 * lookup of marked documents' lines, so a table added there reaches all of them. What differs per
 * engine goes through the part chosen for the connection's dialect. A costing notes a mark before
 * it reads, then uses the conditions built here to tell later writes from those it saw.
 */
#include "schema/CostingMarks.h"

#include "db/Connection.h"
#include "db/EngineParts.h"
#include "schema/CostingMarksDialect.h"

namespace schema::costingmarks {

const QVector<Source>& sources() {
    // Built once and kept for the program's life, so the references headerOf hands out stay valid.
    // PostgreSQL's fingerprint takes in the triggers in this order: reordering the list makes an
    // installed company count as stale.
    static const QVector<Source> all = [] {
        using R = Source::Role;
        QVector<Source> out;
        // The headers of the costing input's five parts, each beside its lines.
        const struct {
            const char *header, *kind;
        } headers[] = {{"tb_ic_warehouse", "doctype"},
                       {"tb_ic_beginterm", ""},
                       {"tb_ic_transdraw", "flagdraw"},
                       {"tb_ic_trans", "flagdraw"},
                       {"tb_ic_adjuststock", "doctype"}};
        for (const auto& h : headers) {
            const QString header = QLatin1String(h.header), lines = header + QStringLiteral("_sub");
            // For example, tb_ic_warehouse gives a Header whose other is tb_ic_warehouse_sub, and
            // a Lines source pointing back the other way.
            out << Source{R::Header, header, lines, QLatin1String(h.kind), {}};
            out << Source{R::Lines, lines, header, QLatin1String(h.kind), {}};
        }
        // A sale's tax invoice, by which a sales return finds the issue it takes back.
        const QString docno = QStringLiteral("docno");
        const struct {
            const char *table, *kind, *taxno;
        } sales[] = {{"tb_sal_salecash", "SC", "taxno"},
                     {"tb_sal_saledebit", "SD", "taxno"},
                     {"tb_sal_salereturn", "SR", "taxno_ref"}};
        // Here the kind is a stored value such as SC, not a column name. docno is watched too,
        // since a renumbered sale names another movement.
        for (const auto& s : sales)
            out << Source{R::Sale,
                          QLatin1String(s.table),
                          QStringLiteral("tb_ic_warehouse"),
                          QLatin1String(s.kind),
                          {docno, QLatin1String(s.taxno)}};
        // The products' unit ratios, every write; a product costed by the other method (or renamed).
        out << Source{R::Product, QStringLiteral("tb_ic_moreunit"), {}, {}, {}};
        out << Source{R::Product,
                      QStringLiteral("tb_ic_product"),
                      {},
                      {},
                      {QStringLiteral("productid"), QStringLiteral("caltype")}};
        return out;
    }();
    return all;
}

const Source& headerOf(const Source& s) {
    if (s.role == Source::Role::Header) return s;
    for (const Source& h : sources())
        if (h.role == Source::Role::Header && h.table == s.other) return h;
    return s;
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

// The table is looked for first: PostgreSQL's check casts its name to regclass, which raises an
// error where there is no such table.
bool costingMarksCurrent(Connection& conn) {
    return conn.TableExists(kCostingMarkTable) && costingMarksDialect(conn.dialect()).current(conn);
}

void installCostingMarks(Connection& conn) {
    if (costingMarksCurrent(conn)) return;
    const CostingMarksDialect& part = costingMarksDialect(conn.dialect());
    // Must come before the statements: CREATE TABLE IF NOT EXISTS would keep a table with other
    // columns.
    part.dropStale(conn);
    conn.ExecuteAll(part.statements(conn.dialect(), false));
}

void dropCostingMarkTriggers(Connection& conn) { costingMarksDialect(conn.dialect()).dropTriggers(conn); }

QString costingMarkNowSql(const Dialect& d) { return costingMarksDialect(d).markNowSql(); }

QString changedSinceMarkSql(const Dialect& d, const QString& m, const QString& mark) {
    return costingMarksDialect(d).changedSinceSql(m, mark);
}

QString seenByMarkSql(const Dialect& d, const QString& m, const QString& mark) {
    return costingMarksDialect(d).seenBySql(m, mark);
}

QString markedDocumentLinesSql(const QString& condition) {
    QStringList parts;
    for (const Source& s : sources()) {
        if (s.role != Source::Role::Header) continue;
        // tb_ic_beginterm has no kind and its marks hold NULL in dockind, so comparing it would
        // match nothing. For tb_ic_trans the join adds s.flagdraw = d.dockind.
        QString on = QStringLiteral("s.docno = d.docno");
        if (!s.kind.isEmpty()) on += QStringLiteral(" AND s.%1 = d.dockind").arg(s.kind);
        // A product on two lines of one document comes back twice, as neither this select nor the
        // UNION ALL removes duplicates.
        parts << QStringLiteral(
                     "SELECT d.docno, s.productid FROM marked d JOIN %1 s ON %2 WHERE d.docsource = '%3' AND "
                     "s.productid IS NOT NULL")
                     .arg(s.other, on, s.table);
    }
    // The documents marked once, each looked up in its own lines by their key.
    return QStringLiteral(
               "WITH marked AS (SELECT DISTINCT m.docsource, m.dockind, m.docno FROM %1 m WHERE m.docno IS "
               "NOT NULL AND (%2)) %3")
        .arg(kCostingMarkTable, condition, parts.join(QStringLiteral(" UNION ALL ")));
}

}  // namespace schema
