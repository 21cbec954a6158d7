/*
 * Holds what the engines have in common: the answers of an engine that needs nothing special,
 * statement texts built from an engine's own pieces, and the form values take when bound. The
 * null, empty and false answers send a caller its ordinary way, and a dialect that can do more
 * overrides them. dialectFor picks the engine's dialect, whose toParam turns a value into what a
 * statement or a bulk load is given. Nothing here keeps state between calls.
 */
#include "db/Dialect.h"

#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/DialectParts.h"
#include "db/SqliteExact.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <stdexcept>

// A count below 1 still gives one mark, so the list is never empty and the statement then has one
// value to bind.
QString dialectparts::placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < std::max(n, 1); ++i) marks << QStringLiteral("CAST(? AS TEXT)");
    return marks.join(QStringLiteral(", "));
}

void dialectparts::appendJsonString(QString& out, const QString& text) {
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.unicode() < 0x20) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
}

std::unique_ptr<BulkLoad> Dialect::keptInsert(QSqlDatabase&, const QString&) const { return nullptr; }

std::unique_ptr<AttachedSource> Dialect::attachSource(Connection&, Connection&, const QString&) const {
    return nullptr;
}

std::unique_ptr<UseMark> Dialect::trustChecks(Connection&, const QHash<QString, QString>&) const { return nullptr; }

QVector<Dialect::OutsideReference> Dialect::referencesFromOutside(Connection&, const QStringList&) const { return {}; }

QVector<Dialect::OutsideReference> Dialect::brokenReferencesFromOutside(Connection&, const QStringList&) const {
    return {};
}

bool Dialect::isReferredRowRemoved(const QString&) const { return false; }

bool Dialect::readsBesideWriter(Connection&) const { return false; }

void Dialect::shareWithReaders(Connection&) const {}

namespace {
QString keyJoin(const QStringList& key) {
    QStringList on;
    for (const QString& c : key) on << QStringLiteral("t.%1 = k.%1").arg(c);
    return on.join(QStringLiteral(" AND "));
}
}  // namespace

QString Dialect::keyedDeleteSql(const QString& table, const QStringList& key, const QString& keys,
                                const QStringList& then) const {
    // The rows are joined on key alone, while key + then lists the index's columns in their order.
    // The condition is appended after arg() has run, so a percent sign in it is not taken for a
    // place to fill.
    return QStringLiteral("DELETE FROM %1 WHERE ").arg(table) + keyedRowsWhere(table, keys, key + then, keyJoin(key));
}

QString Dialect::keyedUpdateSql(const QString& table, const QStringList& key, const QString& assignments,
                                const QString& keys, const QStringList& then) const {
    return QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(table, assignments) +
           keyedRowsWhere(table, keys, key + then, keyJoin(key));
}

QStringList Dialect::emptyTablesSql(Connection&, const QStringList& tables) const {
    QStringList sql;
    for (const QString& t : tables) sql << truncateSql(t);
    return sql;
}

Dialect::IndexRebuild Dialect::indexesBuiltAfterLoad(Connection&, const QStringList&) const { return {}; }

std::unique_ptr<UseMark> Dialect::runLock(QSqlDatabase&, const QString&, RunLockMode) const {
    throw std::logic_error("the connection takes this engine's run locks with runLockSql");
}

void BulkLoad::addStoredRow(const StoredValue*, int) {
    // A load whose takesStoredValues() answers true must override this, as addStoredRows() also
    // comes here row by row.
    throw SvError(-2147217900, QStringLiteral("this engine's load takes no stored values"), QStringLiteral("BulkLoad"));
}

void BulkLoad::addRows(const QVariant* values, int rows, int width) {
    // The array holds rows times width values without gaps: with a width of 3, the third row
    // begins at value 6. An error thrown by a row stops the loop there.
    for (int r = 0; r < rows; ++r, values += width) addRow(values, width);
}

void BulkLoad::addStoredRows(const StoredValue* values, int rows, int width) {
    for (int r = 0; r < rows; ++r, values += width) addStoredRow(values, width);
}

QString Dialect::exactColumnType(ColumnType type, int length, int scale) {
    switch (type) {
        case ColumnType::Int:
            return QStringLiteral("INTEGER");
        case ColumnType::SmallInt:
            return QStringLiteral("SMALLINT");
        case ColumnType::BigInt:
            return QStringLiteral("BIGINT");
        case ColumnType::Money:
            return QStringLiteral("NUMERIC(18,4)");
        case ColumnType::Numeric:
            return QStringLiteral("NUMERIC(%1,%2)").arg(length).arg(scale);
        // The empty text says the type has no common spelling, so the dialect has to give its own.
        default:
            return QString();
    }
}

namespace {

// 'yyyy-MM-dd', with ' HH:mm:ss' for a valid time: written digit by digit for the years of
// four digits, which every bound date has.
QString dateText(const QDate& d, const QTime& t) {
    // Other years do not fit the fixed four digits below. An invalid date has year 0 and so comes
    // here too, giving an empty text.
    if (d.year() < 1000 || d.year() > 9999)
        return t.isValid() ? QDateTime(d, t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                           : d.toString(QStringLiteral("yyyy-MM-dd"));
    char16_t text[19];
    // Holds for 0 to 99 only, which is why a year goes in as two halves: 2024 as 20 and 24.
    auto two = [&](int at, int n) {
        text[at] = char16_t(u'0' + n / 10);
        text[at + 1] = char16_t(u'0' + n % 10);
    };
    two(0, d.year() / 100);
    two(2, d.year() % 100);
    text[4] = text[7] = u'-';
    two(5, d.month());
    two(8, d.day());
    if (!t.isValid()) return QString(reinterpret_cast<const QChar*>(text), 10);
    text[10] = u' ';
    two(11, t.hour());
    text[13] = text[16] = u':';
    two(14, t.minute());
    two(17, t.second());
    return QString(reinterpret_cast<const QChar*>(text), 19);
}

}  // namespace

QVariant Dialect::toParam(const QVariant& value) const {
    if (!value.isValid() || value.isNull()) return QVariant();
    const int type = value.typeId();
    // The ids of these types are given at run time, so they are tested one by one before the
    // switch, whose labels must be constants.
    if (type == qMetaTypeId<Decimal>()) {
        const Decimal d = value.value<Decimal>();
        return engine() == DbEngine::PostgreSQL ? QVariant(d.toString()) : sqliteexact::param(d.raw(), Decimal::kScale);
    }
    if (type == qMetaTypeId<DecimalSum>()) {
        const DecimalSum d = value.value<DecimalSum>();
        return engine() == DbEngine::PostgreSQL ? QVariant(d.toString())
                                                : sqliteexact::sumParam(d.raw(), DecimalSum::kScale);
    }
    if (type == qMetaTypeId<Decimal5Sum>()) {
        const Decimal5Sum d = value.value<Decimal5Sum>();
        return engine() == DbEngine::PostgreSQL ? QVariant(d.toString())
                                                : sqliteexact::sumParam(d.raw(), Decimal5Sum::kScale);
    }
    if (type == qMetaTypeId<Decimal5>()) {
        const Decimal5 d = value.value<Decimal5>();
        return engine() == DbEngine::PostgreSQL ? QVariant(d.toString())
                                                : sqliteexact::param(d.raw(), Decimal5::kScale);
    }
    switch (type) {
        case QMetaType::QDate:
            return dateText(value.toDate(), QTime());
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            const QTime t = dt.time();
            // Midnight is bound as the date alone, so it equals a date stored without a time where
            // dates are compared as text. Milliseconds are neither looked at nor written.
            if (t.hour() == 0 && t.minute() == 0 && t.second() == 0) return dateText(dt.date(), QTime());
            return dateText(dt.date(), t);
        }
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        default:
            return value;
    }
}

const Dialect& dialectFor(DbEngine engine) {
    return engine == DbEngine::PostgreSQL ? dialectparts::pgDialect() : dialectparts::sqliteDialect();
}

// Blanks around the text are ignored, so ' pgsql ' is accepted. When the answer is false, engine
// keeps the value it came with.
bool parseDbtype(const QString& text, DbEngine& engine) {
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty() || t == QLatin1String("SQLITE")) {
        engine = DbEngine::SQLite;
        return true;
    }
    if (t == QLatin1String("PGSQL")) {
        engine = DbEngine::PostgreSQL;
        return true;
    }
    return false;
}
