#pragma once
// The rows of a bound SELECT with each value read as the suite's types (readStoredRows), or as
// the driver's query gives it, by place or name (readVariantRows, readRecord): on the engine's
// own handle where it reads so (boundRead, boundVariantRead: no driver row made between),
// otherwise by a kept query. Both roads give the same values.
#include "db/BoundRead.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/NextRow.h"

#include <QAnyStringView>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <optional>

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

// A row of variants read on the engine's own handle.
struct VariantRow {
    const VariantRead& r;
    QVariant value(int c) const { return r.value(c); }
    int columns() const { return r.columns(); }
    QString name(int c) const { return r.name(c); }
    QStringList names() const { return r.names(); }
    int indexOf(const QString& name) const {
        for (int c = 0; c < r.columns(); ++c)
            if (r.name(c).compare(name, Qt::CaseInsensitive) == 0) return c;
        return -1;
    }
};

// The same of the driver's query, its record made once.
struct QueryVariantRow {
    const QSqlQuery& q;
    mutable std::optional<QSqlRecord> record = {};
    QVariant value(int c) const { return q.value(c); }
    int columns() const { return fields().count(); }
    QString name(int c) const { return fields().fieldName(c); }
    QStringList names() const {
        QStringList all;
        for (int c = 0; c < fields().count(); ++c) all << fields().fieldName(c);
        return all;
    }
    int indexOf(const QString& name) const { return fields().indexOf(name); }
    const QSqlRecord& fields() const {
        if (!record) record = q.record();
        return *record;
    }
};

}  // namespace storedrows

// Hands `add` each row of `sql` (its '?' bound to `params`) as a row of text(c), date(c),
// exact(c) and whole(c); `kinds` are the columns' kinds (BulkRead). Nothing else may run on
// the connection from within `add`.
template <typename Add>
void readStoredRows(Connection& conn, const QString& sql, const QVariantList& params,
                    const QVector<BulkRead::Kind>& kinds, Add&& add) {
    if (std::unique_ptr<BulkRead> rows = boundRead(conn, sql, params, kinds)) {
        const storedrows::BoundRow row{*rows, QVector<QString>(kinds.size())};
        while (rows->next()) add(row);
        return;
    }
    ReusedQuery q = conn.QueryReused(sql, params);
    const storedrows::QueryRow row{*q};
    while (nextRow(*q)) add(row);
}

// Hands `add` the rows of `sql` (its '?' bound to `params`), each a row of value(c), as the
// driver's query gives it, columns() and indexOf(name), until `add` returns false: on the
// engine's own handle where it reads so (boundVariantRead), otherwise by a kept query.
// Nothing else may run on the connection from within `add`.
template <typename Add>
void readVariantRows(Connection& conn, const QString& sql, const QVariantList& params, Add&& add) {
    if (std::unique_ptr<VariantRead> rows = boundVariantRead(conn, sql, params)) {
        const storedrows::VariantRow row{*rows};
        while (rows->next())
            if (!add(row)) return;
        return;
    }
    ReusedQuery q = conn.QueryReused(sql, params);
    const storedrows::QueryVariantRow row{*q};
    while (nextRow(*q))
        if (!add(row)) return;
}

// The first row of a bound SELECT by its columns' names (a stored header), each value as the
// driver's query gives it.
class StoredRecord {
public:
    int count() const { return int(m_values.size()); }
    QString name(int column) const { return m_names.value(column); }
    QVariant value(int column) const { return m_values.value(column); }
    // Names match whatever their case; an invalid value for a column the row lacks.
    QVariant value(QAnyStringView name) const { return value(indexOf(name)); }
    int indexOf(QAnyStringView name) const;

private:
    friend std::optional<StoredRecord> readRecord(Connection&, const QString&, const QVariantList&);
    QStringList m_names;
    QVector<QVariant> m_values;
};

// The first row of `sql` (its '?' bound to `params`), none when it has no row: on the
// engine's own handle where it reads so, otherwise by a kept query.
std::optional<StoredRecord> readRecord(Connection& conn, const QString& sql, const QVariantList& params);
