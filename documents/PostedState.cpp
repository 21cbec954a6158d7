#include "documents/PostedState.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

#include <stdexcept>

bool lockedHeaderFrozen(Connection& conn, const FrozenHeader& header, const QVariantList& key) {
    if (conn.TransactionLevel() == 0) throw std::logic_error("the posted state is asked inside the transaction");
    QStringList where;
    for (const QString& k : header.keyColumns) where << k + QStringLiteral(" = ?");
    ReusedQuery q = conn.QueryReused(QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE %3%4")
                                         .arg(header.frozenColumn, header.table, where.join(QStringLiteral(" AND ")),
                                              conn.dialect().lockRowsClause()),
                                     key);
    return q->next() && toInteger(q->value(0)) != 0;
}
