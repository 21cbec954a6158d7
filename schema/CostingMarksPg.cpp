// The costing marks on PostgreSQL: each write that marks a product adds a row of its own with its
// transaction (no row is shared, so that two workstations never wait on each other's marks), and
// a costing tells a write it did not see by the transaction's visibility in the snapshot it
// noted. This release's triggers are known by the fingerprint of their text kept as the table's
// comment, and by their names.
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/NextRow.h"
#include "schema/CostingMarks.h"
#include "schema/CostingMarksDialect.h"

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

QString triggerName(const Source& s) { return kPrefix + s.table.toLower(); }

// The functions, then the triggers (each dropped first unless `fresh`).
QStringList made(bool fresh) {
    QStringList functions{rowsFunction()}, triggers;
    for (const Source& s : sources()) {
        QString function = kRowsFunction;
        if (!s.lines.isEmpty()) {
            function = QStringLiteral("tf_icmark_") + s.table.toLower();
            functions << functionSql(
                function, QStringLiteral("INSERT INTO %1 (productid) SELECT p.productid FROM (%2 UNION %3) p "
                                         "WHERE p.productid IS NOT NULL;")
                              .arg(kCostingMarkTable, headerProducts(s, QStringLiteral("OLD")),
                                   headerProducts(s, QStringLiteral("NEW"))));
        }
        const QString event = s.watched.isEmpty() ? QStringLiteral("INSERT OR UPDATE OR DELETE")
                                                  : QStringLiteral("UPDATE OF ") + s.watched.join(QStringLiteral(", "));
        const QString when =
            s.watched.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(changedCondition(s.watched));
        if (!fresh) triggers << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(triggerName(s), s.table);
        triggers << QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW%4 EXECUTE FUNCTION %5()")
                        .arg(triggerName(s), event, s.table, when, function);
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
        QVariantList names;
        QStringList marks;
        for (const Source& s : sources()) {
            names << triggerName(s);
            marks << QStringLiteral("?");
        }
        return conn.Scalar(
                       QStringLiteral("SELECT COUNT(DISTINCT t.tgname) FROM pg_trigger t JOIN pg_class c ON c.oid = "
                                      "t.tgrelid WHERE c.relnamespace = CAST(current_schema() AS regnamespace) AND "
                                      "t.tgname IN (%1)")
                           .arg(marks.join(QStringLiteral(", "))),
                       names)
                   .toLongLong() == names.size();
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
