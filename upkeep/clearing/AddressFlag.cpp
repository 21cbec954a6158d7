/*
 * Sets thaieng in each row of two person tables to "E" or "T" by the first character of the
 * province, then counts both values per table. One SQL condition, built on first use, serves both
 * tables.
 */
#include "upkeep/clearing/AddressFlag.h"

#include "db/Connection.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// The first character of the trimmed province, compared with each Latin letter as it is
// (whatever the engine's collation), so that no other letter counts as Latin.
QString latinTest() {
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c) letters << QStringLiteral("'%1'").arg(QLatin1Char(c));
    for (char c = 'a'; c <= 'z'; ++c) letters << QStringLiteral("'%1'").arg(QLatin1Char(c));
    // A NULL, empty or blank province leaves no first character to match, so the row gets "T", as
    // does "10200"; "  Bangkok" is trimmed first and gets "E".
    return QStringLiteral("SUBSTR(TRIM(COALESCE(province, '')), 1, 1) IN (%1)").arg(letters.join(QLatin1Char(',')));
}

}  // namespace

const QStringList& addressFlagTables() {
    static const QStringList tables = {QStringLiteral("tb_ap_person"), QStringLiteral("tb_ar_person")};
    return tables;
}

QVector<FlagCount> setAddressFlags(Connection& conn, const std::function<void(const QString&)>& beforeTable) {
    static const QString test = latinTest();
    QVector<FlagCount> counts;
    for (const QString& table : addressFlagTables()) {
        if (beforeTable) beforeTable(table);
        // Without a WHERE clause, this overwrites flags set earlier.
        conn.Execute(QStringLiteral("UPDATE %1 SET thaieng = CASE WHEN %2 THEN ? ELSE ? END").arg(table, test),
                     {QStringLiteral("E"), QStringLiteral("T")});
        // CASE without ELSE yields NULL, which COUNT skips, so an empty table gives 0 and 0.
        QSqlQuery q = conn.Query(QStringLiteral("SELECT COUNT(CASE WHEN thaieng = ? THEN 1 END), "
                                                "COUNT(CASE WHEN thaieng = ? THEN 1 END) FROM %1")
                                     .arg(table),
                                 {QStringLiteral("E"), QStringLiteral("T")});
        FlagCount c{table};
        if (nextRow(q)) {
            c.english = q.value(0).toInt();
            c.thai = q.value(1).toInt();
        }
        counts.push_back(c);
    }
    return counts;
}
