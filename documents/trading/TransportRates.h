#pragma once
// The rate rows of a transport kind (tb_sys_transport_sub): a charge per unit, in the
// order they were saved. The writes run inside the caller's transaction.
#include "core/Decimal.h"

#include <QString>
#include <QVariant>
#include <QVector>

class Connection;
class ShownRows;

struct TransportRate {
    QString unitId;
    QString unitName;  // from the unit master; empty when the unit is not found
    Decimal charge;
};

namespace transportRates {

// The rows in their order, kept in `shown` as read.
QVector<TransportRate> load(Connection& conn, const QString& transportId, ShownRows& shown);
// Replaces the rows of oldId (none when isNew) by those given under newId; row_item
// numbers them 1..n.
void save(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew,
          const QVector<TransportRate>& rates);
void remove(Connection& conn, const QVariant& transportId);

}  // namespace transportRates
