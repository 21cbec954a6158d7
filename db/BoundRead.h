#pragma once
// A bound SELECT read on the engine's own handle: each value made from its storage, with
// no driver row of variants between (SQLite's road); where the engine has none, rows are
// read by a query.
#include "db/Dialect.h"

#include <QVariantList>

class Connection;

// The rows of `select`, its '?' values bound as Connection binds them, the columns of the
// kinds given (BulkRead); nullptr where the engine has no such road (PostgreSQL). Nothing
// else may run on the connection until the last row was read or the reader is destroyed.
// Throws SvError when the statement cannot start.
std::unique_ptr<BulkRead> boundRead(Connection& conn, const QString& select, const QVariantList& values,
                                    const QVector<BulkRead::Kind>& kinds);
