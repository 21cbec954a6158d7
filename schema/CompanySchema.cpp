#include "schema/CompanySchema.h"

#include "schema/SchemaRegistry.h"
#include "schema/StructureUpkeep.h"

namespace schema {

void createSchema(Connection& conn, const std::function<void(int)>& progress) {
    const Registry& r = Registry::instance();
    const Dialect& d = conn.dialect();
    for (const QString& sql : r.prepareStatements(d)) conn.Execute(sql);
    Transaction tx(conn);
    const int total = r.tables().size() + r.views().size();
    int done = 0;
    auto step = [&] {
        ++done;
        if (progress) progress(done * 100 / total);
    };
    for (const Table& t : r.tables()) {
        for (const QString& sql : r.createTableStatements(t, d)) conn.Execute(sql);
        step();
    }
    for (const View& v : r.views()) {
        for (const QString& sql : createViewStatements(r, v, d)) conn.Execute(sql);
        step();
    }
    for (const SearchIndex& i : r.searchIndexes()) conn.Execute(r.createIndexSql(i, d));
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_version"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_version (VersionID) VALUES (?)"), {kStructureVersion});
    tx.commit();
}

void insertInitialValues(Connection& conn, const InitialAdmin& admin) {
    Transaction tx(conn);
    insertSystemInitialValues(conn, admin);
    insertLedgerInitialValues(conn);
    tx.commit();
}

void recreateViews(Connection& conn) {
    const Registry& r = Registry::instance();
    const Dialect& d = conn.dialect();
    Transaction tx(conn);
    // Dependants first when dropping, so the declared order is walked backwards.
    for (auto it = r.views().crbegin(); it != r.views().crend(); ++it)
        conn.Execute(QStringLiteral("DROP VIEW IF EXISTS %1").arg(it->name));
    for (const View& v : r.views())
        for (const QString& sql : createViewStatements(r, v, d)) conn.Execute(sql);
    tx.commit();
}

}  // namespace schema
