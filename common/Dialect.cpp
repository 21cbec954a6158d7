/*
 * Builds the SQL text and bound values that differ between SQLite and PostgreSQL, so that calling
 * code can stay the same for both. Two stateless classes supply the fragments for their engine,
 * while the upsert statement and the parameter conversion are shared in the base class, which asks
 * engine() where the two part ways. Table names, column names and expressions are pasted into the
 * SQL as text, so they must already be valid SQL; the existence and key queries instead leave ?
 * marks for the caller to bind. A database type given as text is parsed to an engine first, and
 * dialectFor then hands out the shared object for it.
 */
#include "Dialect.h"

#include "Decimal.h"

#include <QDate>
#include <QDateTime>

namespace {

class SqliteDialect final : public Dialect {
public:
    DbEngine engine() const override { return DbEngine::SQLite; }
    QString name() const override { return QStringLiteral("SQLITE"); }
    // strftime gives text with leading zeros, such as '03' for March. The cast makes it the number
    // 3, so it compares and sorts like the integer the PostgreSQL version returns.
    QString yearOf(const QString& e) const override {
        return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(e);
    }
    QString monthOf(const QString& e) const override {
        return QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(e);
    }
    QString dayOf(const QString& e) const override {
        return QStringLiteral("CAST(strftime('%d', %1) AS INTEGER)").arg(e);
    }
    // The day count is joined to ' days' to form a date modifier: 7 gives '7 days', -7 gives '-7
    // days'. The brackets round %2 are needed because || binds tighter than + or -, so an
    // expression like a + 1 would otherwise be joined in part.
    QString addDays(const QString& d, const QString& n) const override {
        return QStringLiteral("date(%1, (%2) || ' days')").arg(d, n);
    }
    // The later date is %2 and comes first in the subtraction. date() strips the time of day from
    // both sides, so the difference is whole days: from 2024-02-28 to 2024-03-01 gives 2.
    QString daysBetween(const QString& from, const QString& to) const override {
        return QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)").arg(from, to);
    }
    QString currentDate() const override { return QStringLiteral("date('now', 'localtime')"); }
    QString currentDateTime() const override { return QStringLiteral("datetime('now', 'localtime')"); }
    QString tableExistsSql() const override {
        return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)");
    }
    QString viewExistsSql() const override {
        return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'view' AND lower(name) = lower(?)");
    }
    // Bind the table name first, then the column name. A table that does not exist yields no rows,
    // so the count is 0 rather than an error.
    QString columnExistsSql() const override {
        return QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE lower(name) = lower(?)");
    }
    // pk is 0 for a column outside the key and otherwise its position in the key counted from 1,
    // so the names come back in key order, not in table order.
    QString primaryKeySql() const override {
        return QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk");
    }
    QString truncateSql(const QString& table) const override {
        return QStringLiteral("DELETE FROM %1").arg(table);
    }
    // BEGIN IMMEDIATE holds off every other writer until the end.
    QString snapshotSql() const override { return QString(); }
    // An INTEGER key column numbers from the largest value present.
    QString resetIdentitySql(const QString&, const QString&) const override { return QString(); }
};

class PgDialect final : public Dialect {
public:
    DbEngine engine() const override { return DbEngine::PostgreSQL; }
    QString name() const override { return QStringLiteral("PGSQL"); }
    QString yearOf(const QString& e) const override {
        return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(e);
    }
    QString monthOf(const QString& e) const override {
        return QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(e);
    }
    QString dayOf(const QString& e) const override {
        return QStringLiteral("CAST(EXTRACT(DAY FROM %1) AS INTEGER)").arg(e);
    }
    // Adding an integer to a date gives a date. The casts also give a type to a bound parameter or
    // a text literal, which the + operator could not be resolved without.
    QString addDays(const QString& d, const QString& n) const override {
        return QStringLiteral("(CAST(%1 AS DATE) + CAST(%2 AS INTEGER))").arg(d, n);
    }
    QString daysBetween(const QString& from, const QString& to) const override {
        return QStringLiteral("(CAST(%2 AS DATE) - CAST(%1 AS DATE))").arg(from, to);
    }
    QString currentDate() const override { return QStringLiteral("CURRENT_DATE"); }
    // This form carries no time zone, and precision 0 leaves no fraction of a second, which gives
    // it the same parts as the SQLite datetime text.
    QString currentDateTime() const override { return QStringLiteral("LOCALTIMESTAMP(0)"); }
    // The search stays in the current schema, so a table of the same name in another schema does
    // not count, and BASE TABLE keeps views out. The cast gives the parameter a definite type for
    // lower().
    QString tableExistsSql() const override {
        return QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()"
                              " AND table_type = 'BASE TABLE' AND lower(table_name) = lower(CAST(? AS TEXT))");
    }
    QString viewExistsSql() const override {
        return QStringLiteral("SELECT COUNT(*) FROM information_schema.views WHERE table_schema = current_schema()"
                              " AND lower(table_name) = lower(CAST(? AS TEXT))");
    }
    QString columnExistsSql() const override {
        return QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema()"
                              " AND lower(table_name) = lower(CAST(? AS TEXT))"
                              " AND lower(column_name) = lower(CAST(? AS TEXT))");
    }
    // to_regclass returns null for an unknown table, so the result is then empty instead of an
    // error. The join finds the key's columns in any order; array_position puts them back in the
    // order the key declares.
    QString primaryKeySql() const override {
        return QStringLiteral(
            "SELECT a.attname FROM pg_index i"
            " JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey)"
            " WHERE i.indisprimary AND i.indrelid = to_regclass(lower(CAST(? AS TEXT)))"
            " ORDER BY array_position(i.indkey, a.attnum)");
    }
    QString truncateSql(const QString& table) const override {
        return QStringLiteral("TRUNCATE TABLE %1").arg(table);
    }
    // PostgreSQL accepts this just before the first query of a transaction. From then on the
    // queries of that transaction read one and the same snapshot.
    QString snapshotSql() const override {
        return QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
    }
    QString resetIdentitySql(const QString& table, const QString& column) const override {
        // setval is not undone by a rollback, so the number only ever moves forward.
        const QString seq = QStringLiteral("pg_get_serial_sequence('%1', '%2')").arg(table, column.toLower());
        // Takes the larger of the highest key in the table and the last number issued, plus one;
        // false makes that the very next number. With a highest key of 41 and a last number of 50
        // the next is 51. An empty table with an unused sequence gives null twice, so 0 + 1 = 1.
        return QStringLiteral("SELECT setval(%1, GREATEST((SELECT COALESCE(MAX(%2), 0) FROM %3),"
                              " COALESCE(pg_sequence_last_value(CAST(%1 AS regclass)), 0)) + 1, false)")
            .arg(seq, column, table);
    }
};

} // namespace

// Both engines accept this ON CONFLICT form. Table T with columns id, name and key id gives INSERT
// INTO T (id, name) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET name = excluded.name. Values are
// bound in the order of columns, and keyColumns must match a unique or primary key of the table.
QString Dialect::upsertSql(const QString& table, const QStringList& columns,
                           const QStringList& keyColumns) const {
    QStringList marks, sets;
    for (const QString& c : columns) {
        marks << QStringLiteral("?");
        if (!keyColumns.contains(c, Qt::CaseInsensitive))
            sets << QStringLiteral("%1 = excluded.%1").arg(c);
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) ")
                      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                           keyColumns.join(QStringLiteral(", ")));
    // When the key covers each column there is nothing to update, and an empty SET list would be a
    // syntax error.
    sql += sets.isEmpty() ? QStringLiteral("DO NOTHING")
                          : QStringLiteral("DO UPDATE SET ") + sets.join(QStringLiteral(", "));
    return sql;
}

QVariant Dialect::toParam(const QVariant& value) const {
    if (!value.isValid() || value.isNull()) return QVariant();
    const int type = value.typeId();
    // The id of a registered type is not a compile-time constant and cannot be a case label, so
    // Decimal is handled before the switch.
    if (type == qMetaTypeId<Decimal>()) {
        // PostgreSQL takes the exact text into numeric. SQLite compares a text with a
        // computed real as unequal, so it gets the nearest double, which is what it stores.
        const Decimal d = value.value<Decimal>();
        return engine() == DbEngine::PostgreSQL ? QVariant(d.toString()) : QVariant(d.toDouble());
    }
    switch (type) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // A time of midnight is written as a bare date, so 2024-05-01 00:00:00 becomes 2024-05-01 and
    // equals the text of a QDate, while 08:30 becomes 2024-05-01 08:30:00. Milliseconds are left
    // out of both the test and the text.
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        const QTime t = dt.time();
        if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

// The objects are built on first use and live until the program ends, so the reference can be
// kept. A value other than PostgreSQL gets the SQLite dialect.
const Dialect& dialectFor(DbEngine engine) {
    static const SqliteDialect sqlite;
    static const PgDialect pg;
    return engine == DbEngine::PostgreSQL ? static_cast<const Dialect&>(pg)
                                          : static_cast<const Dialect&>(sqlite);
}

bool uf_parse_dbtype(const QString& text, DbEngine& engine) {
    const QString t = text.trimmed().toUpper();
    // A blank text selects SQLite as the default. For an unknown name the function returns false
    // and leaves engine as the caller had it.
    if (t.isEmpty() || t == QLatin1String("SQLITE")) { engine = DbEngine::SQLite; return true; }
    if (t == QLatin1String("PGSQL")) { engine = DbEngine::PostgreSQL; return true; }
    return false;
}
