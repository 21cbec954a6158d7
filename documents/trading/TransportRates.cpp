/*
 * Reads, replaces and deletes the rate rows of one transport id. save() rewrites the whole set,
 * calling remove() first, and numbers the rows in vector order; load() sorts by that number, so
 * the order saved is the order read back.
 */
#include "documents/trading/TransportRates.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/ShownRows.h"

namespace transportRates {

QVector<TransportRate> load(Connection& conn, const QString& transportId, ShownRows& shown) {
    const ShownRead read{QStringLiteral("tb_sys_transport_sub"),
                         {QStringLiteral("transportid"), QStringLiteral("unitid"), QStringLiteral("transport_value"),
                          QStringLiteral("row_item")},
                         QStringLiteral("t.transportid = ?"),
                         {transportId},
                         QStringLiteral("t.row_item"),
                         QStringLiteral("LEFT OUTER JOIN tb_ic_unit u ON u.unitid = t.unitid"),
                         {QStringLiteral("u.unitname")}};
    QVector<TransportRate> rates;
    // The joined unitname follows the four table columns, hence r[4]; the outer join keeps a rate
    // whose unit is not on file.
    for (const QVariantList& r : shown.read(conn, read))
        rates.append({textFromDb(r[1]), textFromDb(r[4]), decimalFromDb(r[2])});
    return rates;
}

void save(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew,
          const QVector<TransportRate>& rates) {
    // The old rows go by oldId, as the inserts below may use a different id.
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
