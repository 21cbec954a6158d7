// Registry views on PostgreSQL: a view carries a comment with a fingerprint of the text it
// was made by (the server keeps its own text of it); dropping a view takes the views that
// read it, found through the rewrite rules' dependencies.
#include "db/Connection.h"
#include "db/DbValue.h"
#include "schema/ViewMarksDialect.h"

#include <QCryptographicHash>
#include <QSqlQuery>

namespace schema::viewmarks {

namespace {

QString placeholders(qsizetype n) {
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

class PgViewMarks final : public ViewMarksDialect {
public:
    QString wantedMark(const QString& createSql) const override {
        return QStringLiteral("sumvera:") +
               QString::fromLatin1(QCryptographicHash::hash(createSql.toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    QString storedMarksSql() const override {
        return QStringLiteral(
            "SELECT c.relname, d.description FROM pg_catalog.pg_class c"
            " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
            " LEFT JOIN pg_catalog.pg_description d ON d.objoid = c.oid"
            " AND d.classoid = CAST('pg_catalog.pg_class' AS regclass) AND d.objsubid = 0"
            " WHERE n.nspname = current_schema() AND c.relkind = 'v'");
    }
    QStringList markStatements(const QString& name, const QString& createSql) const override {
        // The mark is hexadecimal after a fixed word: safe as a literal.
        return {QStringLiteral("COMMENT ON VIEW %1 IS '%2'").arg(name, wantedMark(createSql))};
    }
    QVector<Dependant> dependantsOf(Connection& conn, const QStringList& names) const override {
        QVariantList lower;
        for (const QString& n : names) lower << n.toLower();
        const QString sql = QStringLiteral(
                                "WITH RECURSIVE dep(oid, depth) AS ("
                                " SELECT c.oid, 0 FROM pg_catalog.pg_class c"
                                " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                                " WHERE n.nspname = current_schema() AND c.relkind = 'v' AND c.relname IN (%1)"
                                " UNION ALL"
                                " SELECT r.ev_class, dep.depth + 1 FROM pg_catalog.pg_depend d"
                                " JOIN pg_catalog.pg_rewrite r ON r.oid = d.objid"
                                " JOIN dep ON d.refobjid = dep.oid"
                                " WHERE d.classid = CAST('pg_catalog.pg_rewrite' AS regclass)"
                                " AND d.refclassid = CAST('pg_catalog.pg_class' AS regclass) AND r.ev_class <> dep.oid)"
                                " SELECT c.relname, MAX(dep.depth), pg_catalog.pg_get_viewdef(c.oid)"
                                " FROM dep JOIN pg_catalog.pg_class c ON c.oid = dep.oid"
                                " WHERE c.relkind = 'v' GROUP BY c.oid, c.relname")
                                .arg(placeholders(lower.size()));
        QVector<Dependant> out;
        for (QSqlQuery q = conn.Query(sql, lower); nextRow(q);)
            out.push_back({q.value(0).toString(), int(toInteger(q.value(1))), q.value(2).toString()});
        return out;
    }
    QString dropReaders() const override { return QStringLiteral(" CASCADE"); }
};

}  // namespace

const ViewMarksDialect& pgViewMarks() {
    static const PgViewMarks part;
    return part;
}

}  // namespace schema::viewmarks
