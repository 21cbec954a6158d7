#pragma once
// Keeping the registry's views of an existing company as this release declares them. The
// database tells a current view by a mark: SQLite keeps the statement's text itself, and on
// PostgreSQL (which keeps its own form of the text) a comment holds a fingerprint of it.
#include "core/SvError.h"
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

// Why the structure upkeep will not change the database, in Thai: something it does not own
// stands in its way. Thrown before any of its own statements ran.
class UpkeepRefused : public SvError {
public:
    explicit UpkeepRefused(const QString& text) : SvError(SvError::InvalidCall, text) {}
};

// Makes the stale registry views again from the registry, with every registry view that
// reads them (directly or through others), in dependency order and in one transaction. On
// PostgreSQL every other view that reads a remade view, plain or materialized, in the company's
// schema or another, is dropped with it and made again afterwards where it was, as it was
// (its text, options, indexes, comment, grants and owner; a materialized view with its rows);
// on SQLite they are left as they are. Where the drop would take what cannot be made again so
// (a function over a view's rows, a trigger or rule on a reader, a reader in a schema the user
// may not create in), nothing is changed and UpkeepRefused names it. A second run changes
// nothing. Returns the names remade. Throws SvError on failure.
QStringList refreshViews(Connection& conn, const Registry& reg);

// Throws UpkeepRefused, naming them, where views other than the registry's of the company
// read one of the named views, directly or through others: a drop of the named views without
// the care refreshViews takes would take them or stop in the engine's words (PostgreSQL).
// None on SQLite, where a dropped view's readers stay.
void refuseOtherReaders(Connection& conn, const Registry& reg, const QStringList& names);

}  // namespace schema
