// Registry views on PostgreSQL: a view carries a comment with a fingerprint of the text it
// was made by (the server keeps its own text of it); dropping a view takes the views that
// read it, found through the rewrite rules' dependencies.
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/NextRow.h"
#include "schema/ViewMarksDialect.h"

#include <QCryptographicHash>
#include <QSqlQuery>

namespace schema::viewmarks {

namespace {

// Three names give "?, ?, ?", one mark for each value the caller binds. The count must be at least
// 1, since PostgreSQL accepts no empty IN ().
QString placeholders(qsizetype n) {
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

// The named views of the company's schema and, recursively, every view or materialized view
// of any schema whose rewrite rule reads one: dep(oid, depth).
QString readersSql(qsizetype names) {
    // The text stops after the WITH part, so that a caller can append its own SELECT or a further
    // ", rel AS". UNION ALL repeats a view for each path, and each column, by which it is reached:
    // if B reads A, and C reads both, C comes at depths 1 and 2. Callers therefore group or take
    // DISTINCT. A view's own rule also depends on the view itself; without "ev_class <> dep.oid"
    // the recursion would never end.
    return QStringLiteral(
               "WITH RECURSIVE dep(oid, depth) AS ("
               " SELECT c.oid, 0 FROM pg_catalog.pg_class c"
               " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
               " WHERE n.nspname = current_schema() AND c.relkind = 'v' AND c.relname IN (%1)"
               " UNION ALL"
               " SELECT r.ev_class, dep.depth + 1 FROM pg_catalog.pg_depend d"
               " JOIN pg_catalog.pg_rewrite r ON r.oid = d.objid"
               " JOIN dep ON d.refobjid = dep.oid"
               " WHERE d.classid = CAST('pg_catalog.pg_rewrite' AS regclass)"
               " AND d.refclassid = CAST('pg_catalog.pg_class' AS regclass) AND r.ev_class <> dep.oid)")
        .arg(placeholders(names));
}

// A statement on one column of a view made again, run only where the view has the column
// still (a registry view's new text may have left it out): a block whose quoting the
// statement cannot end.
QString onColumn(const QString& qualified, const QString& column, const QString& statement, const Dialect& d) {
    // The tag must occur in none of the texts, or the block would end early. A column comment
    // holding "$col$" moves it on to "$col1$", then "$col2$", until one is free.
    QString tag = QStringLiteral("$col$");
    for (int n = 1; statement.contains(tag) || qualified.contains(tag) || column.contains(tag); ++n)
        tag = QStringLiteral("$col%1$").arg(n);
    // DO takes no bound parameters, so the values go in as literals. to_regclass gives NULL for a
    // missing view, and the block then does nothing. The arg call with several texts fills them in
    // one pass, so a "%1" inside a comment stays as it is.
    return QStringLiteral(
               "DO %1 BEGIN IF EXISTS (SELECT 1 FROM pg_catalog.pg_attribute WHERE attrelid = to_regclass(%2) "
               "AND attname = %3 AND NOT attisdropped) THEN EXECUTE %4; END IF; END %1")
        .arg(tag, d.textLiteral(qualified), d.textLiteral(column), d.textLiteral(statement));
}

// The comments and grants of a view's columns (the owner's own rights left out), as the
// statements that give them again once it is made.
QStringList columnMarks(Connection& conn, const QVariant& oid, const QString& qualified, const Dialect& d) {
    // Reads the catalog by oid, so it has to run while the old view still exists; the statements
    // it returns name the view by its qualified name, as the view made again has another oid.
    QStringList out;
    // The bare name is for the lookup in onColumn, the quoted one for the statement itself. The
    // server has already quoted the description, so it is written in unchanged.
    for (QSqlQuery c = conn.Query(
             QStringLiteral("SELECT a.attname, quote_ident(a.attname), quote_literal(x.description)"
                            " FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_description x ON x.objoid = a.attrelid"
                            " AND x.classoid = CAST('pg_catalog.pg_class' AS regclass) AND x.objsubid = a.attnum"
                            " WHERE a.attrelid = CAST(? AS oid) AND a.attnum > 0 AND NOT a.attisdropped"
                            " ORDER BY a.attnum"),
             {oid});
         nextRow(c);)
        out << onColumn(qualified, c.value(0).toString(),
                        QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3")
                            .arg(qualified, c.value(1).toString(), c.value(2).toString()),
                        d);
    // aclexplode gives one row for each privilege and grantee; grantee 0 stands for PUBLIC. A
    // right to read column "name" that may be passed on becomes GRANT SELECT (name) ON s.v TO
    // clerk WITH GRANT OPTION.
    for (QSqlQuery g = conn.Query(
             QStringLiteral("SELECT a.attname, quote_ident(a.attname), x.privilege_type, CASE WHEN x.grantee = 0"
                            " THEN 'PUBLIC' ELSE quote_ident(pg_catalog.pg_get_userbyid(x.grantee)) END, x.is_grantable"
                            " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid,"
                            " pg_catalog.aclexplode(a.attacl) x"
                            " WHERE c.oid = CAST(? AS oid) AND a.attnum > 0 AND NOT a.attisdropped"
                            " AND a.attacl IS NOT NULL AND x.grantee <> c.relowner ORDER BY a.attnum, 3, 4"),
             {oid});
         nextRow(g);)
        out << onColumn(qualified, g.value(0).toString(),
                        QStringLiteral("GRANT %1 (%2) ON %3 TO %4%5")
                            .arg(g.value(2).toString(), g.value(1).toString(), qualified, g.value(3).toString(),
                                 g.value(4).toBool() ? QStringLiteral(" WITH GRANT OPTION") : QString()),
                        d);
    return out;
}

// Holds no state: each method either builds text or reads the catalogs through the connection it
// is given. What dependantsOf and lostWithDrop report can be read only before the drop, since the
// drop removes those catalog rows.
class PgViewMarks final : public ViewMarksDialect {
public:
    QString wantedMark(const QString& createSql) const override {
        // The hash covers the exact text, so even one blank more gives another mark and the view
        // counts as changed. Marks already stored are compared with this form, so altering the
        // prefix or the hash makes every one of them differ.
        return QStringLiteral("sumvera:") +
               QString::fromLatin1(QCryptographicHash::hash(createSql.toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    QString storedMarksSql() const override {
        // The LEFT JOIN keeps views without a comment, with a NULL mark. Without objsubid = 0 a
        // view would come once more for each column that has a comment.
        return QStringLiteral(
            "SELECT c.relname, d.description FROM pg_catalog.pg_class c"
            " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
            " LEFT JOIN pg_catalog.pg_description d ON d.objoid = c.oid"
            " AND d.classoid = CAST('pg_catalog.pg_class' AS regclass) AND d.objsubid = 0"
            " WHERE n.nspname = current_schema() AND c.relkind = 'v'");
    }
    // COMMENT ON replaces whatever comment the view had. The name is written unquoted, so the
    // server folds it to lower case.
    QStringList markStatements(const QString& name, const QString& createSql) const override {
        // The mark is hexadecimal after a fixed word: safe as a literal.
        return {QStringLiteral("COMMENT ON VIEW %1 IS '%2'").arg(name, wantedMark(createSql))};
    }
    // The result holds the named views too, at depth 0 unless one reads another, so their grants
    // and owner can also be given back. Rows come in no set order; depth is the longest path, so
    // making views by rising depth puts each after those it reads.
    QVector<Dependant> dependantsOf(Connection& conn, const QStringList& names) const override {
        QVariantList lower;
        // Catalog names of views made unquoted are in lower case, and the IN comparison is exact.
        for (const QString& n : names) lower << n.toLower();
        // The loop below reads these 14 columns by position, so a new one belongs at the end, with
        // the count raised. The owner is empty when it is the current user. pg_get_viewdef leaves
        // out schemas that search_path finds, so the text must be run under the same search_path.
        // The relkind condition drops tables reached through a rule of their own.
        const QString sql =
            readersSql(lower.size()) +
            QStringLiteral(
                " SELECT c.oid, c.relname, quote_ident(n.nspname) || '.' || quote_ident(c.relname),"
                " n.nspname = current_schema(), c.relkind, dep.depth, pg_catalog.pg_get_viewdef(c.oid),"
                " c.relispopulated, COALESCE(array_to_string(c.reloptions, ', '), ''),"
                " CASE WHEN pg_catalog.pg_get_userbyid(c.relowner) = current_user THEN ''"
                " ELSE quote_ident(pg_catalog.pg_get_userbyid(c.relowner)) END,"
                " pg_catalog.pg_has_role(c.relowner, 'MEMBER'), pg_catalog.has_schema_privilege(n.oid, 'CREATE'),"
                " COALESCE(quote_literal(pg_catalog.obj_description(c.oid, 'pg_class')), ''), n.nspname"
                " FROM (SELECT oid, MAX(depth) AS depth FROM dep GROUP BY oid) dep"
                " JOIN pg_catalog.pg_class c ON c.oid = dep.oid JOIN pg_catalog.pg_namespace n ON n.oid = "
                "c.relnamespace"
                " WHERE c.relkind IN ('v', 'm')");
        // Every row read before the statements about each one (one connection reads one result
        // at a time).
        QVector<QVariantList> rows;
        for (QSqlQuery q = conn.Query(sql, lower); nextRow(q);) {
            QVariantList row;
            for (int i = 0; i < 14; ++i) row << q.value(i);
            rows << row;
        }
        QVector<Dependant> out;
        for (const QVariantList& row : rows) {
            Dependant d;
            const QVariant oid = row[0];
            d.name = row[1].toString();
            // The label uses the bare names, for reading only; statements use the quoted form in
            // row[2].
            d.label = row[13].toString() + QLatin1Char('.') + d.name;
            d.inCompany = row[3].toBool();
            d.depth = int(toInteger(row[5]));
            const bool materialized = row[4].toString() == QLatin1String("m");
            const QString qualified = row[2].toString();
            const QString kind = materialized ? QStringLiteral("MATERIALIZED VIEW") : QStringLiteral("VIEW");
            const QString options = row[8].toString();
            QString create = QStringLiteral("CREATE %1 %2").arg(kind, qualified);
            // Options are kept as the server stores them, for example WITH
            // (security_barrier=true).
            if (!options.isEmpty()) create += QStringLiteral(" WITH (%1)").arg(options);
            // The server ends its text with a semicolon, which has to go before WITH DATA can
            // follow.
            create += QStringLiteral(" AS\n") + keptText(row[6].toString());
            // A materialized view that was never filled is made again unfilled.
            if (materialized)
                create += row[7].toBool() ? QStringLiteral(" WITH DATA") : QStringLiteral(" WITH NO DATA");
            d.remake << create;
            if (materialized) {
                // Indexes exist only on materialized views. Each definition is a whole CREATE
                // INDEX statement and needs the view made first.
                for (QSqlQuery i = conn.Query(QStringLiteral("SELECT pg_catalog.pg_get_indexdef(indexrelid) FROM "
                                                             "pg_catalog.pg_index WHERE indrelid = CAST(? AS oid)"),
                                              {oid});
                     nextRow(i);)
                    d.remake << i.value(0).toString();
            }
            if (const QString comment = row[12].toString(); !comment.isEmpty())
                d.remake << QStringLiteral("COMMENT ON %1 %2 IS %3").arg(kind, qualified, comment);
            // The owner's own rights are left out, as they come with ownership. A view with no
            // grants stored gives no rows.
            for (QSqlQuery g = conn.Query(
                     QStringLiteral("SELECT a.privilege_type, CASE WHEN a.grantee = 0 THEN 'PUBLIC'"
                                    " ELSE quote_ident(pg_catalog.pg_get_userbyid(a.grantee)) END, a.is_grantable"
                                    " FROM pg_catalog.pg_class c, pg_catalog.aclexplode(c.relacl) a"
                                    " WHERE c.oid = CAST(? AS oid) AND a.grantee <> c.relowner"),
                     {oid});
                 nextRow(g);)
                d.grants << QStringLiteral("GRANT %1 ON %2 TO %3%4")
                                .arg(g.value(0).toString(), qualified, g.value(1).toString(),
                                     g.value(2).toBool() ? QStringLiteral(" WITH GRANT OPTION") : QString());
            d.grants << columnMarks(conn, oid, qualified, conn.dialect());
            const QString owner = row[9].toString();
            // The owner is changed last: the comments and grants before it run while the current
            // user still owns the view.
            if (!owner.isEmpty()) d.grants << QStringLiteral("ALTER %1 %2 OWNER TO %3").arg(kind, qualified, owner);
            // remake is complete by itself; grants alone is for a view that has already been made
            // from another text.
            d.remake << d.grants;
            // Only the first reason is kept: no right to create in the schema, then no membership
            // in the owner's role, which ALTER ... OWNER TO requires.
            if (!row[11].toBool())
                d.unremakable = QStringLiteral("ผู้ใช้นี้ไม่มีสิทธิ์สร้างวิวในสคีมา %1").arg(row[13].toString());
            else if (!owner.isEmpty() && !row[10].toBool())
                d.unremakable = QStringLiteral("ผู้ใช้นี้คืนความเป็นเจ้าของให้ %1 ไม่ได้").arg(owner);
            out.push_back(d);
        }
        return out;
    }
    QStringList lostWithDrop(Connection& conn, const QStringList& names) const override {
        QVariantList lower;
        for (const QString& n : names) lower << n.toLower();
        // Starts from all normal dependencies on the views or on their row types; a function
        // returning SETOF a view depends on the type. Then it takes out the readers' own _RETURN
        // rules and the views themselves, which dependantsOf covers. Triggers and other rules are
        // read from their own catalogs, as their link to their view is not of type 'n'. UNION
        // lists an object found twice only once.
        const QString sql =
            readersSql(lower.size()) +
            QStringLiteral(
                ", rel AS (SELECT DISTINCT oid FROM dep)"
                " SELECT pg_catalog.pg_describe_object(d.classid, d.objid, d.objsubid) FROM pg_catalog.pg_depend d"
                " WHERE d.deptype = 'n'"
                " AND ((d.refclassid = CAST('pg_catalog.pg_class' AS regclass) AND d.refobjid IN (SELECT oid FROM rel))"
                " OR (d.refclassid = CAST('pg_catalog.pg_type' AS regclass) AND d.refobjid IN"
                " (SELECT c.reltype FROM pg_catalog.pg_class c WHERE c.oid IN (SELECT oid FROM rel))))"
                " AND NOT (d.classid = CAST('pg_catalog.pg_rewrite' AS regclass) AND d.objid IN"
                " (SELECT r.oid FROM pg_catalog.pg_rewrite r WHERE r.rulename = '_RETURN'"
                " AND r.ev_class IN (SELECT oid FROM rel)))"
                " AND NOT (d.classid = CAST('pg_catalog.pg_class' AS regclass) AND d.objid IN (SELECT oid FROM rel))"
                " UNION SELECT pg_catalog.pg_describe_object(CAST('pg_catalog.pg_trigger' AS regclass), t.oid, 0)"
                " FROM pg_catalog.pg_trigger t WHERE t.tgrelid IN (SELECT oid FROM rel) AND NOT t.tgisinternal"
                " UNION SELECT pg_catalog.pg_describe_object(CAST('pg_catalog.pg_rewrite' AS regclass), r.oid, 0)"
                " FROM pg_catalog.pg_rewrite r WHERE r.ev_class IN (SELECT oid FROM rel) AND r.rulename <> '_RETURN'"
                " ORDER BY 1");
        QStringList out;
        for (QSqlQuery q = conn.Query(sql, lower); nextRow(q);) out << q.value(0).toString();
        return out;
    }
    // The leading blank lets it follow the view names directly. CASCADE also removes, without
    // asking, what lostWithDrop lists.
    QString dropReaders() const override { return QStringLiteral(" CASCADE"); }
};

}  // namespace

const ViewMarksDialect& pgViewMarks() {
    // Made at the first call and kept until the program ends, so the reference stays valid for
    // callers.
    static const PgViewMarks part;
    return part;
}

}  // namespace schema::viewmarks
