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
// A failure to start it or of a later row is told as a statement's on the connection
// (Connection::readFailed: a lost session DbConnectionLost, a busy database DbLockTimeout).
std::unique_ptr<BulkRead> boundRead(Connection& conn, const QString& select, const QVariantList& values,
                                    const QVector<BulkRead::Kind>& kinds);

// Rows whose values are read as the driver's query gives them (a whole number a qlonglong, a
// real number a double, a text a QString, NULL a null value), each by its column's place or
// name.
class VariantRead {
public:
    virtual ~VariantRead() = default;
    // Moves to the next row; false after the last. Throws SvError on failure.
    virtual bool next() = 0;
    virtual int columns() const = 0;
    virtual QString name(int column) const = 0;
    // Every column's name, in order (shared, not made for each read).
    virtual QStringList names() const = 0;
    virtual QVariant value(int column) const = 0;
};

// The rows of `select` so, read on the engine's own handle with no driver row made between,
// kept prepared for its text as boundRead's; nullptr where the engine has no such road
// (PostgreSQL). The same contract as boundRead's.
std::unique_ptr<VariantRead> boundVariantRead(Connection& conn, const QString& select, const QVariantList& values);
