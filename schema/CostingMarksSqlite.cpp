// The costing marks on SQLite: each write that marks a product adds a row of its own, in the
// writing transaction, numbered past every row there (the table's row number: one writer at a
// time, and no row is taken away while a costing runs but by that costing at its end), so a
// number above the one a costing noted is a write committed after it. The rows pile up between
// two costings (one a stock line written) and a costing takes away those of its products as it
// ends. This release's triggers are known by their kept text.
#include "db/Connection.h"
#include "db/Dialect.h"
#include "schema/CostingMarks.h"
#include "schema/CostingMarksDialect.h"
#include "schema/SqliteTriggers.h"
#include "schema/ViewMarksDialect.h"

#include <algorithm>

namespace schema::costingmarks {

namespace {

QString changedCondition(const QStringList& columns) {
    QStringList changed;
    for (const QString& c : columns) changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(c);
    return changed.join(QStringLiteral(" OR "));
}

QString marked(const QString& products) {
    return QStringLiteral("INSERT INTO %1 (productid) %2;").arg(kCostingMarkTable, products);
}

// The products of a row that names its own (`row` NEW or OLD), where it names one.
QString ownProduct(const QString& row) {
    return QStringLiteral("SELECT %1.productid WHERE %1.productid IS NOT NULL").arg(row);
}

QStringList triggers(const Source& s) {
    const QString base = kPrefix + s.table.toLower();
    const auto trigger = [&](const char* op, const QString& event, const QString& when, const QString& body) {
        return QStringLiteral("CREATE TRIGGER %1_%2 AFTER %3 ON %4 FOR EACH ROW%5 BEGIN %6 END")
            .arg(base, QLatin1String(op), event, s.table, when.isEmpty() ? QString() : QStringLiteral(" WHEN ") + when,
                 body);
    };
    const QString updated = QStringLiteral("UPDATE OF ") + s.watched.join(QStringLiteral(", "));
    if (!s.lines.isEmpty()) {
        const auto of = [&](const QString& row) {
            return headerProducts(s, row) + QStringLiteral(" AND s.productid IS NOT NULL");
        };
        return {trigger("upd", updated, changedCondition(s.watched),
                        marked(of(QStringLiteral("OLD")) + QStringLiteral(" UNION ALL ") + of(QStringLiteral("NEW"))))};
    }
    const QString both =
        marked(ownProduct(QStringLiteral("OLD")) + QStringLiteral(" UNION ALL ") + ownProduct(QStringLiteral("NEW")));
    if (!s.watched.isEmpty()) return {trigger("upd", updated, changedCondition(s.watched), both)};
    // The row's own product, each write's one statement.
    return {trigger("ins", QStringLiteral("INSERT"), QStringLiteral("NEW.productid IS NOT NULL"),
                    marked(QStringLiteral("VALUES (NEW.productid)"))),
            trigger("upd", QStringLiteral("UPDATE"), {}, both),
            trigger("del", QStringLiteral("DELETE"), QStringLiteral("OLD.productid IS NOT NULL"),
                    marked(QStringLiteral("VALUES (OLD.productid)")))};
}

QStringList wantedTriggers() {
    QStringList out;
    for (const Source& s : sources()) out << triggers(s);
    return out;
}

class SqliteCostingMarks final : public CostingMarksDialect {
public:
    QStringList statements(const Dialect& d, bool fresh) const override {
        QStringList out{QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (seq INTEGER PRIMARY KEY, productid %2 NOT NULL)")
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
        for (const QString& t : sqliteTriggerTexts(conn, kPrefix)) held << viewmarks::keptText(t);
        std::sort(wanted.begin(), wanted.end());
        std::sort(held.begin(), held.end());
        return held == wanted;
    }
    void dropStale(Connection& conn) const override { dropSqliteTriggers(conn, kPrefix); }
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
