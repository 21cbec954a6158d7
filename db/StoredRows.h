#pragma once
// The rows of a bound SELECT with each value read as the suite's types: on the engine's own
// handle where it reads so (boundRead: no row of variants made between), otherwise by a
// kept query. Both give the same values.
#include "db/BoundRead.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/NextRow.h"

#include <QSqlQuery>

namespace storedrows {

// A row of the engine's own read.
struct BoundRow {
    const BulkRead& r;
    QString text(int c) const {
        if (r.isNull(c)) return QString();
        const QByteArrayView v = r.value(c);
        return QString::fromUtf8(v.data(), v.size());
    }
    QDate date(int c) const { return r.isNull(c) ? QDate() : dateFromStoredText(r.value(c)); }
    Decimal exact(int c) const { return r.isNull(c) ? Decimal() : decimalFromStoredText(r.value(c)); }
    qint64 whole(int c) const { return r.isNull(c) ? qint64(0) : integerFromStoredText(r.value(c)); }
};

// A row of the driver's query.
struct QueryRow {
    const QSqlQuery& q;
    QString text(int c) const { return textFromDb(q.value(c)); }
    QDate date(int c) const { return dateFromDb(q.value(c)); }
    Decimal exact(int c) const { return decimalFromDb(q.value(c)); }
    qint64 whole(int c) const { return toInteger(q.value(c)); }
};

}  // namespace storedrows

// Hands `add` each row of `sql` (its '?' bound to `params`) as a row of text(c), date(c),
// exact(c) and whole(c); `kinds` are the columns' kinds (BulkRead). Nothing else may run on
// the connection from within `add`.
template <typename Add>
void readStoredRows(Connection& conn, const QString& sql, const QVariantList& params,
                    const QVector<BulkRead::Kind>& kinds, Add&& add) {
    if (std::unique_ptr<BulkRead> rows = boundRead(conn, sql, params, kinds)) {
        const storedrows::BoundRow row{*rows};
        while (rows->next()) add(row);
        return;
    }
    ReusedQuery q = conn.QueryReused(sql, params);
    const storedrows::QueryRow row{*q};
    while (nextRow(*q)) add(row);
}
