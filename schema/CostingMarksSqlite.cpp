// The costing marks on SQLite: one row a product, numbered anew (AUTOINCREMENT: never a number
// given before) by each write that marks it, in the writing transaction; one writer at a time,
// so a number above the one a costing noted is a write committed after it. This release's
// triggers are known by their kept text.
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/NextRow.h"
#include "schema/CostingMarks.h"
#include "schema/CostingMarksDialect.h"
#include "schema/ViewMarksDialect.h"

#include <QSqlQuery>

#include <algorithm>

namespace schema::costingmarks {

namespace {

// The products of the select `products` (a column productid) marked anew. The row of each goes
// and comes again with a new number; no conflict clause, which the statement that fires the
// trigger would override (an INSERT OR IGNORE of lines would keep the old number).
QString markedAnew(const QString& products) {
    return QStringLiteral(
               "DELETE FROM %1 WHERE productid IN (%2); INSERT INTO %1 (productid) SELECT DISTINCT productid FROM "
               "(%2) WHERE productid IS NOT NULL;")
        .arg(kCostingMarkTable, products);
}

QString changedCondition(const QStringList& columns) {
    QStringList changed;
    for (const QString& c : columns) changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(c);
    return changed.join(QStringLiteral(" OR "));
}

QStringList triggers(const Source& s) {
    const QString base = kPrefix + s.table.toLower();
    const auto trigger = [&](const char* op, const QString& event, const QString& when, const QString& products) {
        return QStringLiteral("CREATE TRIGGER %1_%2 AFTER %3 ON %4 FOR EACH ROW%5 BEGIN %6 END")
            .arg(base, QLatin1String(op), event, s.table, when.isEmpty() ? QString() : QStringLiteral(" WHEN ") + when,
                 markedAnew(products));
    };
    const QString oldRow = QStringLiteral("SELECT OLD.productid AS productid");
    const QString newRow = QStringLiteral("SELECT NEW.productid AS productid");
    if (!s.lines.isEmpty())
        return {trigger("upd", QStringLiteral("UPDATE OF ") + s.watched.join(QStringLiteral(", ")),
                        changedCondition(s.watched),
                        headerProducts(s, QStringLiteral("OLD")) + QStringLiteral(" UNION ") +
                            headerProducts(s, QStringLiteral("NEW")))};
    if (!s.watched.isEmpty())
        return {trigger("upd", QStringLiteral("UPDATE OF ") + s.watched.join(QStringLiteral(", ")),
                        changedCondition(s.watched), oldRow + QStringLiteral(" UNION ") + newRow)};
    return {trigger("ins", QStringLiteral("INSERT"), {}, newRow),
            trigger("upd", QStringLiteral("UPDATE"), {}, oldRow + QStringLiteral(" UNION ") + newRow),
            trigger("del", QStringLiteral("DELETE"), {}, oldRow)};
}

QStringList wantedTriggers() {
    QStringList out;
    for (const Source& s : sources()) out << triggers(s);
    return out;
}

class SqliteCostingMarks final : public CostingMarksDialect {
public:
    QStringList statements(const Dialect& d, bool fresh) const override {
        QStringList out{QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "productid %2 NOT NULL UNIQUE)")
                            .arg(kCostingMarkTable, d.columnType(ColumnType::VarChar, 20))};
        for (const QString& t : wantedTriggers()) {
            if (!fresh)
                out << QStringLiteral("DROP TRIGGER IF EXISTS %1")
                           .arg(t.section(QLatin1Char(' '), 2, 2));  // CREATE TRIGGER <name> ...
            out << t;
        }
        return out;
    }
    bool current(Connection& conn) const override {
        QStringList wanted;
        for (const QString& t : wantedTriggers()) wanted << viewmarks::keptText(t);
        QStringList held;
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE ? ORDER BY name"),
            {kPrefix + QLatin1Char('%')});
        while (nextRow(q)) held << viewmarks::keptText(q.value(0).toString());
        std::sort(wanted.begin(), wanted.end());
        std::sort(held.begin(), held.end());
        return held == wanted;
    }
    void dropStale(Connection& conn) const override {
        QStringList names;
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ?"),
                       {kPrefix + QLatin1Char('%')});
        while (nextRow(q)) names << q.value(0).toString();
        q.finish();
        for (const QString& n : names) conn.Execute(QStringLiteral("DROP TRIGGER %1").arg(n));
    }
    QString markNowSql() const override {
        return QStringLiteral("SELECT CAST(COALESCE(MAX(seq), 0) AS TEXT) FROM %1").arg(kCostingMarkTable);
    }
    QString changedSinceSql(const QString& m, const QString& mark) const override {
        return QStringLiteral("%1.seq > CAST(%2 AS INTEGER)").arg(m, mark);
    }
    QString seenBySql(const QString& m, const QString& mark) const override {
        return QStringLiteral("%1.seq <= CAST(%2 AS INTEGER)").arg(m, mark);
    }
};

}  // namespace

const CostingMarksDialect& sqliteCostingMarks() {
    static const SqliteCostingMarks part;
    return part;
}

}  // namespace schema::costingmarks
