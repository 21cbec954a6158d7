#pragma once
// Keeping the registry's views of an existing company as this release declares them. The
// database tells a current view by a mark: SQLite keeps the statement's text itself, and on
// PostgreSQL (which keeps its own form of the text) a comment holds a fingerprint of it.
#include "db/Connection.h"
#include "schema/SchemaRegistry.h"

#include <QStringList>

namespace schema {

// CREATE VIEW of the registry's view and the statement that records its mark.
QStringList createViewStatements(const Registry& reg, const View& v, const Dialect& d);
// The statements that record the mark of a view just created by createSql (none on SQLite).
QStringList markViewStatements(const Dialect& d, const QString& name, const QString& createSql);

// The registry views the database lacks or holds in another text than the registry's, in
// the registry's order. Views the registry does not know are never listed. One statement.
QStringList staleViews(Connection& conn, const Registry& reg);

// Makes the stale registry views again from the registry, with every registry view that
// reads them (directly or through others), in dependency order and in one transaction. On
// PostgreSQL the company's own views that read a remade view are dropped with it and made
// again from their stored text afterwards; on SQLite they are left as they are. A second run
// changes nothing. Returns the names remade. Throws SvError on failure.
QStringList refreshViews(Connection& conn, const Registry& reg);

}  // namespace schema
