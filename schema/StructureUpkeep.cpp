#include "schema/StructureUpkeep.h"

#include "db/DbValue.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace schema {

namespace {

bool postgres(const Dialect& d) { return d.engine() == DbEngine::PostgreSQL; }

// The statement as SQLite keeps it: without the blanks and semicolon that end it.
QString keptText(QString sql) {
    while (!sql.isEmpty() && (sql.back().isSpace() || sql.back() == QLatin1Char(';'))) sql.chop(1);
    return sql;
}

QString wantedMark(const Dialect& d, const QString& createSql) {
    if (!postgres(d)) return keptText(createSql);
    return QStringLiteral("sumvera:") +
           QString::fromLatin1(QCryptographicHash::hash(createSql.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Every view of the database by its lower-case name, with its mark (empty: none).
QHash<QString, QString> storedMarks(Connection& conn) {
    const QString sql = postgres(conn.dialect())
                            ? QStringLiteral(
                                  "SELECT c.relname, d.description FROM pg_catalog.pg_class c"
                                  " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                                  " LEFT JOIN pg_catalog.pg_description d ON d.objoid = c.oid"
                                  " AND d.classoid = CAST('pg_catalog.pg_class' AS regclass) AND d.objsubid = 0"
                                  " WHERE n.nspname = current_schema() AND c.relkind = 'v'")
                            : QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view'");
    QHash<QString, QString> marks;
    for (QSqlQuery q = conn.Query(sql); q.next();)
        marks.insert(q.value(0).toString().toLower(), keptText(q.value(1).toString()));
    return marks;
}

bool readsName(const QString& sql, const QString& name) {
    const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

QString placeholders(qsizetype n) {
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A view of the database that reads a view about to be dropped, found on PostgreSQL.
struct Dependant {
    QString name;
    int depth = 0;
    QString select;
};

// Every view that reads one of the named views, directly or through others (PostgreSQL).
QVector<Dependant> dependantsOf(Connection& conn, const QStringList& names) {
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
    for (QSqlQuery q = conn.Query(sql, lower); q.next();)
        out.push_back({q.value(0).toString(), int(toInteger(q.value(1))), q.value(2).toString()});
    return out;
}

// The registry views in the registry's order (which declares a view after the ones it reads)
// that are named, or read a named one directly or through others.
QStringList withRegistryReaders(const Registry& reg, const Dialect& d, const QSet<QString>& named) {
    QStringList out;
    for (const View& v : reg.views()) {
        bool take = named.contains(v.name.toLower());
        if (!take) {
            const QString text = v.select(d);
            take = std::any_of(out.cbegin(), out.cend(), [&](const QString& r) { return readsName(text, r); });
        }
        if (take) out << v.name;
    }
    return out;
}

}  // namespace

QStringList markViewStatements(const Dialect& d, const QString& name, const QString& createSql) {
    if (!postgres(d)) return {};
    // The mark is hexadecimal after a fixed word: safe as a literal.
    return {QStringLiteral("COMMENT ON VIEW %1 IS '%2'").arg(name, wantedMark(d, createSql))};
}

QStringList createViewStatements(const Registry& reg, const View& v, const Dialect& d) {
    const QString create = reg.createViewSql(v, d);
    return QStringList{create} + markViewStatements(d, v.name, create);
}

QStringList staleViews(Connection& conn, const Registry& reg) {
    const Dialect& d = conn.dialect();
    const QHash<QString, QString> marks = storedMarks(conn);
    QStringList stale;
    for (const View& v : reg.views()) {
        const auto it = marks.constFind(v.name.toLower());
        if (it == marks.constEnd() || *it != wantedMark(d, reg.createViewSql(v, d))) stale << v.name;
    }
    return stale;
}

QStringList refreshViews(Connection& conn, const Registry& reg) {
    const Dialect& d = conn.dialect();
    const QStringList stale = staleViews(conn, reg);
    if (stale.isEmpty()) return {};
    Transaction tx(conn);
    QSet<QString> named;
    for (const QString& s : stale) named << s.toLower();
    QStringList remade = withRegistryReaders(reg, d, named);

    // What the database holds that reads them, as it stands: registry views among it are
    // made again too, the company's own are kept by their text.
    QVector<Dependant> own;
    for (const QString& r : remade) named << r.toLower();
    if (postgres(d)) {
        for (;;) {
            const qsizetype before = named.size();
            own.clear();
            for (const Dependant& dep : dependantsOf(conn, remade)) {
                if (reg.view(dep.name))
                    named << dep.name.toLower();
                else
                    own << dep;
            }
            remade = withRegistryReaders(reg, d, named);
            for (const QString& r : remade) named << r.toLower();
            if (named.size() == before) break;
        }
        std::stable_sort(own.begin(), own.end(),
                         [](const Dependant& a, const Dependant& b) { return a.depth < b.depth; });
    }

    const QString cascade = postgres(d) ? QStringLiteral(" CASCADE") : QString();
    QStringList statements;
    for (auto it = remade.crbegin(); it != remade.crend(); ++it)
        statements << QStringLiteral("DROP VIEW IF EXISTS %1%2").arg(*it, cascade);
    for (const QString& name : remade) statements << createViewStatements(reg, *reg.view(name), d);
    for (const Dependant& dep : own)
        statements << QStringLiteral("CREATE VIEW %1 AS\n%2").arg(quotedName(dep.name), keptText(dep.select));
    conn.ExecuteAll(statements);
    tx.commit();
    return remade;
}

}  // namespace schema
