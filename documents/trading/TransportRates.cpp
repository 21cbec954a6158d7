#include "documents/trading/TransportRates.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace transportRates {

QVector<TransportRate> load(Connection& conn, const QString& transportId) {
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT tb_sys_transport_sub.unitid, tb_ic_unit.unitname,tb_sys_transport_sub.transport_value "
                       "FROM tb_sys_transport_sub LEFT OUTER JOIN tb_ic_unit "
                       "ON tb_sys_transport_sub.unitid = tb_ic_unit.unitid "
                       "WHERE tb_sys_transport_sub.transportid = ? ORDER BY tb_sys_transport_sub.row_item"),
        {transportId});
    QVector<TransportRate> rates;
    while (nextRow(q)) rates.append({textFromDb(q.value(0)), textFromDb(q.value(1)), decimalFromDb(q.value(2))});
    return rates;
}

void save(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew,
          const QVector<TransportRate>& rates) {
    if (!isNew) remove(conn, oldId);
    int n = 1;
    for (const TransportRate& r : rates) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_transport_sub (transportid, unitid, transport_value, "
                                    "row_item) VALUES (?, ?, ?, ?)"),
                     {newId, r.unitId, QVariant::fromValue(r.charge), n});
        ++n;
    }
}

void remove(Connection& conn, const QVariant& transportId) {
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_transport_sub WHERE transportid = ?"), {transportId});
}

}  // namespace transportRates
