#include "schema/StructureUpkeep.h"

#include "db/Connection.h"
#include "db/EngineParts.h"
#include "schema/ViewMarksDialect.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace schema {

namespace viewmarks {

QString keptText(QString sql) {
    while (!sql.isEmpty() && (sql.back().isSpace() || sql.back() == QLatin1Char(';'))) sql.chop(1);
    return sql;
}

const ViewMarksDialect& sqliteViewMarks();
const ViewMarksDialect& pgViewMarks();

const ViewMarksDialect& viewMarksDialect(const Dialect& d) { return partOfEngine(d, sqliteViewMarks(), pgViewMarks()); }

}  // namespace viewmarks

using namespace viewmarks;

namespace {

// Every view of the database by its lower-case name, with its mark (empty: none).
QHash<QString, QString> storedMarks(Connection& conn) {
    QHash<QString, QString> marks;
    for (QSqlQuery q = conn.Query(viewMarksDialect(conn.dialect()).storedMarksSql()); nextRow(q);)
        marks.insert(q.value(0).toString().toLower(), keptText(q.value(1).toString()));
    return marks;
}

bool readsName(const QString& sql, const QString& name) {
    const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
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
    return viewMarksDialect(d).markStatements(name, createSql);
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
        if (it == marks.constEnd() || *it != viewMarksDialect(d).wantedMark(reg.createViewSql(v, d))) stale << v.name;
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
    const ViewMarksDialect& part = viewMarksDialect(d);
    for (;;) {
        const qsizetype before = named.size();
        own.clear();
        for (const Dependant& dep : part.dependantsOf(conn, remade)) {
            if (reg.view(dep.name))
                named << dep.name.toLower();
            else
                own << dep;
        }
        remade = withRegistryReaders(reg, d, named);
        for (const QString& r : remade) named << r.toLower();
        if (named.size() == before) break;
    }
    std::stable_sort(own.begin(), own.end(), [](const Dependant& a, const Dependant& b) { return a.depth < b.depth; });

    const QString cascade = part.dropReaders();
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
