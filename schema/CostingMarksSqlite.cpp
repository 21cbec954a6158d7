// The costing marks on SQLite: each write a trigger marks adds a row of its own, in the writing
// transaction, numbered past every row there (the table's row number: one writer at a time, and no
// row is taken away while a costing runs but by that costing at its end), so a number above the one
// a costing noted is a write committed after it. A header's write adds one row, a statement of many
// lines none (SQLite has no statement's trigger, and a row trigger on a delete makes the engine
// read every line it removes a second time: the delete of a document's lines took twice as long).
// This release's triggers and table are known by their kept text and columns.
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/NextRow.h"
#include "schema/CostingMarks.h"
#include "schema/CostingMarksDialect.h"
#include "schema/SqliteTriggers.h"
#include "schema/ViewMarksDialect.h"

#include <QSqlQuery>

#include <algorithm>

namespace schema::costingmarks {

namespace {

using R = Source::Role;

QString changedCondition(const QStringList& columns) {
    QStringList changed;
    for (const QString& c : columns) changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(c);
    return changed.join(QStringLiteral(" OR "));
}

QString kindOf(const Source& h, const QString& row) {
    return h.kind.isEmpty() ? QStringLiteral("NULL") : row + QLatin1Char('.') + h.kind;
}

// The document of the header `h` that the row `row` (NEW or OLD) of it or of its lines names.
QString documentOf(const Source& h, const QString& row) {
    return QStringLiteral("SELECT '%1', %2, %3.docno").arg(h.table, kindOf(h, row), row);
}

// Before and after an update, the second only where it names another.
QString bothDocuments(const Source& h) {
    QString other = QStringLiteral("NEW.docno IS NOT OLD.docno");
    if (!h.kind.isEmpty()) other += QStringLiteral(" OR NEW.%1 IS NOT OLD.%1").arg(h.kind);
    return documentOf(h, QStringLiteral("OLD")) + QStringLiteral(" UNION ALL ") + documentOf(h, QStringLiteral("NEW")) +
           QStringLiteral(" WHERE ") + other;
}

QString marked(const QString& documents) {
    return QStringLiteral("INSERT INTO %1 (docsource, dockind, docno) %2;").arg(kCostingMarkTable, documents);
}

QString productsMarked(const QString& products) {
    return QStringLiteral("INSERT INTO %1 (productid) %2;").arg(kCostingMarkTable, products);
}

// The product of a row that names its own (`row` NEW or OLD), where it names one.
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
    const QString updated =
        s.watched.isEmpty() ? QStringLiteral("UPDATE") : QStringLiteral("UPDATE OF ") + s.watched.join(u", ");
    const QString when = changedCondition(s.watched);
    switch (s.role) {
        case R::Header:
            return {trigger("ins", QStringLiteral("INSERT"), {}, marked(documentOf(s, QStringLiteral("NEW")))),
                    trigger("upd", updated, {}, marked(bothDocuments(s))),
                    trigger("del", QStringLiteral("DELETE"), {}, marked(documentOf(s, QStringLiteral("OLD"))))};
        case R::Lines:
            return {trigger("upd", updated, {}, marked(bothDocuments(headerOf(s))))};
        case R::Sale: {
            const auto movement = [&](const QString& row) {
                return QStringLiteral("SELECT '%1', '%2', %3.docno").arg(s.other, s.kind, row);
            };
            return {
                trigger("upd", updated, when,
                        marked(movement(QStringLiteral("OLD")) + QStringLiteral(" UNION ALL ") +
                               movement(QStringLiteral("NEW")) + QStringLiteral(" WHERE NEW.docno IS NOT OLD.docno")))};
        }
        case R::Product:
            break;
    }
    const QString both =
        productsMarked(ownProduct(QStringLiteral("OLD")) + QStringLiteral(" UNION ALL ") +
                       ownProduct(QStringLiteral("NEW")) + QStringLiteral(" AND NEW.productid IS NOT OLD.productid"));
    return {trigger("ins", QStringLiteral("INSERT"), QStringLiteral("NEW.productid IS NOT NULL"),
                    productsMarked(QStringLiteral("VALUES (NEW.productid)"))),
            trigger("upd", updated, when, both),
            trigger("del", QStringLiteral("DELETE"), QStringLiteral("OLD.productid IS NOT NULL"),
                    productsMarked(QStringLiteral("VALUES (OLD.productid)")))};
}

QStringList wantedTriggers() {
    QStringList out;
    for (const Source& s : sources()) out << triggers(s);
    return out;
}

const QStringList& wantedColumns() {
    static const QStringList columns =
        QStringList{QStringLiteral("seq")} + kMarkColumns.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    return columns;
}

QStringList heldColumns(Connection& conn) {
    QStringList held;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {kCostingMarkTable});
    while (nextRow(q)) held << q.value(0).toString().toLower();
    return held;
}

class SqliteCostingMarks final : public CostingMarksDialect {
public:
    QStringList statements(const Dialect& d, bool fresh) const override {
        const QString text = d.columnType(ColumnType::VarChar, 30);
        QStringList out{
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (seq INTEGER PRIMARY KEY, productid %2, docsource "
                           "%2, dockind %2, docno %2)")
                .arg(kCostingMarkTable, text)};
        for (const QString& t : wantedTriggers()) {
            if (!fresh)
                out << QStringLiteral("DROP TRIGGER IF EXISTS %1")
                           .arg(t.section(QLatin1Char(' '), 2, 2));  // CREATE TRIGGER <name> ...
            out << t;
        }
        return out;
    }
    bool current(Connection& conn) const override {
        if (heldColumns(conn) != wantedColumns()) return false;
        QStringList wanted;
        for (const QString& t : wantedTriggers()) wanted << viewmarks::keptText(t);
        QStringList held;
        for (const QString& t : sqliteTriggerTexts(conn, kPrefix)) held << viewmarks::keptText(t);
        std::sort(wanted.begin(), wanted.end());
        std::sort(held.begin(), held.end());
        return held == wanted;
    }
    void dropTriggers(Connection& conn) const override { dropSqliteTriggers(conn, kPrefix); }
    void dropStale(Connection& conn) const override {
        dropTriggers(conn);
        const QStringList held = heldColumns(conn);
        if (!held.isEmpty() && held != wantedColumns())
            conn.Execute(QStringLiteral("DROP TABLE %1").arg(kCostingMarkTable));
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
