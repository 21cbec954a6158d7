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

// Whether the stored bytes `v` spell `text`, compared as ASCII (a text with other letters
// is never found equal: it is made afresh).
inline bool spellsAscii(QByteArrayView v, const QString& text) {
    if (v.size() != text.size()) return false;
    const QChar* t = text.constData();
    for (qsizetype i = 0; i < v.size(); ++i)
        if (static_cast<unsigned char>(v[i]) >= 0x80 || t[i].unicode() != static_cast<unsigned char>(v[i]))
            return false;
    return true;
}

// A row of the engine's own read. A column's text that spells the one it held on the row
// before is that text shared, not made again: codes, kinds and dates repeat down a
// document's lines.
struct BoundRow {
    const BulkRead& r;
    mutable QVector<QString> last = {};
    QString text(int c) const {
        if (r.isNull(c)) return QString();
        const QByteArrayView v = r.value(c);
        if (c >= last.size()) last.resize(c + 1);
        QString& held = last[c];
        if (held.isNull() || !spellsAscii(v, held)) held = QString::fromUtf8(v.data(), v.size());
        return held;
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
