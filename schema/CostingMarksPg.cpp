// The costing marks on PostgreSQL: each write that marks a product adds a row of its own with its
// transaction (no row is shared, so that two workstations never wait on each other's marks; a
// statement's lines are marked at once, from its transition tables), and
// a costing tells a write it did not see by the transaction's visibility in the snapshot it
// noted. This release's triggers are known by the fingerprint of their text kept as the table's
// comment, and by their names.
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/NextRow.h"
#include "schema/CostingMarks.h"
#include "schema/CostingMarksDialect.h"
#include "schema/PgTriggers.h"

#include <QCryptographicHash>
#include <QSqlQuery>

namespace schema::costingmarks {

namespace {

const QString kRowsFunction = QStringLiteral("tf_icmark_rows");

QString changedCondition(const QStringList& columns) {
    QStringList changed;
    for (const QString& c : columns) changed << QStringLiteral("OLD.%1 IS DISTINCT FROM NEW.%1").arg(c);
    return changed.join(QStringLiteral(" OR "));
}

QString functionSql(const QString& name, const QString& body) {
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN %2 RETURN NULL; END "
               "$body$")
        .arg(name, body);
}

// A row that names its product: the product before and after the write.
QString rowsFunction() {
    return functionSql(
        kRowsFunction,
        QStringLiteral(
            "IF TG_OP <> 'INSERT' THEN IF OLD.productid IS NOT NULL THEN INSERT INTO %1 (productid) VALUES "
            "(OLD.productid); END IF; END IF; IF TG_OP <> 'DELETE' THEN IF NEW.productid IS NOT NULL THEN INSERT "
            "INTO %1 (productid) VALUES (NEW.productid); END IF; END IF;")
            .arg(kCostingMarkTable));
}

// A source's triggers, by name: a row that names its own product marks it by statement (the
// rows a statement wrote read at once), one trigger an event; the others by row, where a column
// the costing reads changed.
struct Trigger {
    QString name, sql;
};
QVector<Trigger> triggersOf(const Source& s) {
    const QString base = kPrefix + s.table.toLower();
    if (s.lines.isEmpty() && s.watched.isEmpty()) {
        const struct {
            const char *op, *event, *rows, *function;
        } events[] = {
            {"ins", "INSERT", "NEW TABLE AS new_rows", "tf_icmark_new"},
            {"upd", "UPDATE", "OLD TABLE AS old_rows NEW TABLE AS new_rows", "tf_icmark_both"},
            {"del", "DELETE", "OLD TABLE AS old_rows", "tf_icmark_old"},
        };
        QVector<Trigger> out;
        for (const auto& e : events) {
            const QString name = base + QLatin1Char('_') + QLatin1String(e.op);
            out << Trigger{name, QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 REFERENCING %4 FOR EACH STATEMENT "
                                                "EXECUTE FUNCTION %5()")
                                     .arg(name, QLatin1String(e.event), s.table, QLatin1String(e.rows),
                                          QLatin1String(e.function))};
        }
        return out;
    }
    const QString function = s.lines.isEmpty() ? kRowsFunction : QStringLiteral("tf_icmark_") + s.table.toLower();
    return {Trigger{
        base, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 FOR EACH ROW WHEN (%4) EXECUTE "
                             "FUNCTION %5()")
                  .arg(base, s.watched.join(QStringLiteral(", ")), s.table, changedCondition(s.watched), function)}};
}

// The products of a statement's rows (`rows`, its transition tables).
QString statementFunction(const char* name, const QStringList& rows) {
    QStringList selects;
    for (const QString& r : rows)
        selects << QStringLiteral("SELECT productid FROM %1 WHERE productid IS NOT NULL").arg(r);
    return functionSql(QLatin1String(name), QStringLiteral("INSERT INTO %1 (productid) %2;")
                                                .arg(kCostingMarkTable, selects.join(QStringLiteral(" UNION ALL "))));
}

// The functions, then the triggers (each dropped first unless `fresh`).
QStringList made(bool fresh) {
    QStringList functions{
        rowsFunction(), statementFunction("tf_icmark_new", {QStringLiteral("new_rows")}),
        statementFunction("tf_icmark_old", {QStringLiteral("old_rows")}),
        statementFunction("tf_icmark_both", {QStringLiteral("old_rows"), QStringLiteral("new_rows")})},
        triggers;
    for (const Source& s : sources()) {
        if (!s.lines.isEmpty())
            functions << functionSql(QStringLiteral("tf_icmark_") + s.table.toLower(),
                                     QStringLiteral("INSERT INTO %1 (productid) SELECT p.productid FROM (%2 UNION ALL "
                                                    "%3) p WHERE p.productid IS NOT NULL;")
                                         .arg(kCostingMarkTable, headerProducts(s, QStringLiteral("OLD")),
                                              headerProducts(s, QStringLiteral("NEW"))));
        for (const Trigger& t : triggersOf(s)) {
            if (!fresh) triggers << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(t.name, s.table);
            triggers << t.sql;
        }
    }
    return functions + triggers;
}

QString fingerprint() {
    return QString::fromLatin1(
        QCryptographicHash::hash(made(true).join(u'\n').toUtf8(), QCryptographicHash::Sha1).toHex());
}

class PgCostingMarks final : public CostingMarksDialect {
public:
    QStringList statements(const Dialect& d, bool fresh) const override {
        QStringList out{QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (productid %2 NOT NULL, writer BIGINT NOT NULL "
                                       "DEFAULT txid_current())")
                            .arg(kCostingMarkTable, d.columnType(ColumnType::VarChar, 20))};
        out << made(fresh);
        out << QStringLiteral("COMMENT ON TABLE %1 IS '%2'").arg(kCostingMarkTable, fingerprint());
        return out;
    }
    bool current(Connection& conn) const override {
        if (conn.Scalar(QStringLiteral("SELECT obj_description(CAST(? AS regclass), 'pg_class')"), {kCostingMarkTable})
                .toString() != fingerprint())
            return false;
        // Every trigger still there: a table made again loses its own.
        QStringList names;
        for (const Source& s : sources())
            for (const Trigger& t : triggersOf(s)) names << t.name;
        return pgTriggersAllThere(conn, names);
    }
    void dropStale(Connection& conn) const override {
        QStringList drops;
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT t.tgname, c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid WHERE "
                           "c.relnamespace = CAST(current_schema() AS regnamespace) AND t.tgname LIKE ?"),
            {kPrefix + QLatin1Char('%')});
        while (nextRow(q))
            drops
                << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(q.value(0).toString(), q.value(1).toString());
        q.finish();
        conn.ExecuteAll(drops);
    }
    QString markNowSql() const override { return QStringLiteral("SELECT CAST(txid_current_snapshot() AS TEXT)"); }
    QString changedSinceSql(const QString& m, const QString& mark) const override {
        return QStringLiteral("NOT txid_visible_in_snapshot(%1.writer, CAST(%2 AS txid_snapshot))").arg(m, mark);
    }
    QString seenBySql(const QString& m, const QString& mark) const override {
        return QStringLiteral("txid_visible_in_snapshot(%1.writer, CAST(%2 AS txid_snapshot))").arg(m, mark);
    }
};

}  // namespace

const CostingMarksDialect& pgCostingMarks() {
    static const PgCostingMarks part;
    return part;
}

}  // namespace schema::costingmarks
