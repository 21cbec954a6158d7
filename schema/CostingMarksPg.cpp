// The costing marks on PostgreSQL: each write a trigger marks adds rows of its own with its
// transaction (no row is shared, so that two workstations never wait on each other's marks), a
// statement's headers and lines marked at once, one row a document or product it names, from its
// transition tables; a costing tells a write it did not see by the transaction's visibility in the
// snapshot it noted. This release's triggers and table are known by the fingerprint of their text
// kept as the table's comment, and by their names.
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

using R = Source::Role;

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

QString functionOf(const Source& s) { return QStringLiteral("tf_icmark_") + s.table.toLower(); }
// The function of a source's row trigger beside its statements' (a product's watched columns).
QString rowFunctionOf(const Source& s) { return functionOf(s) + QStringLiteral("_rows"); }

// The documents of the rows of a statement on a header or its lines (`h` the header), from its
// transition tables: those it inserted, deleted, or both before and after its update.
QString documentsFunction(const Source& s, const Source& h) {
    const QString kind = h.kind.isEmpty() ? QStringLiteral("CAST(NULL AS text)") : h.kind;
    const auto of = [&](const char* rows) {
        return QStringLiteral("SELECT %1 AS dockind, docno FROM %2").arg(kind, QLatin1String(rows));
    };
    const auto insert = [&](const QString& rows) {
        return QStringLiteral(
                   "INSERT INTO %1 (docsource, dockind, docno) SELECT DISTINCT CAST('%2' AS text), r.dockind, "
                   "r.docno FROM (%3) r;")
            .arg(kCostingMarkTable, h.table, rows);
    };
    const QString both = insert(of("old_rows") + QStringLiteral(" UNION ALL ") + of("new_rows"));
    if (s.role == R::Lines) return functionSql(functionOf(s), both);
    return functionSql(functionOf(s), QStringLiteral("IF TG_OP = 'INSERT' THEN %1 ELSIF TG_OP = 'DELETE' THEN %2 ELSE "
                                                     "%3 END IF;")
                                          .arg(insert(of("new_rows")), insert(of("old_rows")), both));
}

// A sale whose tax invoice changed: its stock movement, before and after.
QString saleFunction(const Source& s) {
    return functionSql(functionOf(s),
                       QStringLiteral("INSERT INTO %1 (docsource, dockind, docno) VALUES ('%2', '%3', OLD.docno); IF "
                                      "NEW.docno IS DISTINCT FROM OLD.docno THEN INSERT INTO %1 (docsource, dockind, "
                                      "docno) VALUES ('%2', '%3', NEW.docno); END IF;")
                           .arg(kCostingMarkTable, s.other, s.kind));
}

// A row that names its product, a row at a time: the product before and after the write.
QString productRowsFunction(const Source& s) {
    return functionSql(
        rowFunctionOf(s),
        QStringLiteral(
            "IF OLD.productid IS NOT NULL THEN INSERT INTO %1 (productid) VALUES (OLD.productid); END IF; IF "
            "NEW.productid IS DISTINCT FROM OLD.productid AND NEW.productid IS NOT NULL THEN INSERT INTO %1 "
            "(productid) VALUES (NEW.productid); END IF;")
            .arg(kCostingMarkTable));
}

// Rows that name their product, a statement at a time: the products of the rows it wrote.
QString productStatementFunction(const Source& s) {
    const auto insert = [&](const QString& rows) {
        return QStringLiteral(
                   "INSERT INTO %1 (productid) SELECT DISTINCT r.productid FROM (%2) r WHERE r.productid IS "
                   "NOT NULL;")
            .arg(kCostingMarkTable, rows);
    };
    return functionSql(
        functionOf(s),
        QStringLiteral("IF TG_OP = 'INSERT' THEN %1 ELSIF TG_OP = 'DELETE' THEN %2 ELSE %3 END IF;")
            .arg(insert(QStringLiteral("SELECT productid FROM new_rows")),
                 insert(QStringLiteral("SELECT productid FROM old_rows")),
                 insert(QStringLiteral("SELECT productid FROM old_rows UNION ALL SELECT productid FROM new_rows"))));
}

// A source's triggers, by name: a statement's rows read at once from its transition tables, one
// trigger an event; where a column's change is watched, its updates a row at a time (a sale's
// only those).
struct Trigger {
    QString name, sql;
};
QVector<Trigger> triggersOf(const Source& s) {
    const QString base = kPrefix + s.table.toLower();
    QVector<Trigger> out;
    if (!s.watched.isEmpty()) {
        const QString name = base + QStringLiteral("_upd");
        out << Trigger{name, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 FOR EACH ROW WHEN (%4) EXECUTE "
                                            "FUNCTION %5()")
                                 .arg(name, s.watched.join(QStringLiteral(", ")), s.table, changedCondition(s.watched),
                                      s.role == R::Sale ? functionOf(s) : rowFunctionOf(s))};
        if (s.role == R::Sale) return out;
    }
    struct Event {
        const char *op, *event, *rows;
    };
    static const Event insert{"ins", "INSERT", "NEW TABLE AS new_rows"},
        update{"upd", "UPDATE", "OLD TABLE AS old_rows NEW TABLE AS new_rows"},
        remove{"del", "DELETE", "OLD TABLE AS old_rows"};
    QVector<Event> events{insert, update, remove};
    if (s.role == R::Lines) events = {update};
    if (!s.watched.isEmpty()) events = {insert, remove};
    for (const Event& e : events) {
        const QString name = base + QLatin1Char('_') + QLatin1String(e.op);
        out << Trigger{name,
                       QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 REFERENCING %4 FOR EACH STATEMENT EXECUTE "
                                      "FUNCTION %5()")
                           .arg(name, QLatin1String(e.event), s.table, QLatin1String(e.rows), functionOf(s))};
    }
    return out;
}

QString functionFor(const Source& s) {
    switch (s.role) {
        case R::Header:
        case R::Lines:
            return documentsFunction(s, headerOf(s));
        case R::Sale:
            return saleFunction(s);
        case R::Product:
            break;
    }
    return productStatementFunction(s);
}

QString tableSql(const Dialect& d) {
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1 (productid %2, docsource %2, dockind %2, docno %2, writer "
               "BIGINT NOT NULL DEFAULT txid_current())")
        .arg(kCostingMarkTable, d.columnType(ColumnType::VarChar, 30));
}

// The functions, then the triggers (each dropped first unless `fresh`).
QStringList made(bool fresh) {
    QStringList functions, triggers;
    for (const Source& s : sources()) {
        functions << functionFor(s);
        if (s.role == R::Product && !s.watched.isEmpty()) functions << productRowsFunction(s);
        for (const Trigger& t : triggersOf(s)) {
            if (!fresh) triggers << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(t.name, s.table);
            triggers << t.sql;
        }
    }
    return functions + triggers;
}

QString fingerprint(const Dialect& d) {
    return QString::fromLatin1(
        QCryptographicHash::hash((QStringList{tableSql(d)} + made(true)).join(u'\n').toUtf8(), QCryptographicHash::Sha1)
            .toHex());
}

class PgCostingMarks final : public CostingMarksDialect {
public:
    QStringList statements(const Dialect& d, bool fresh) const override {
        QStringList out{tableSql(d)};
        out << made(fresh);
        out << QStringLiteral("COMMENT ON TABLE %1 IS '%2'").arg(kCostingMarkTable, fingerprint(d));
        return out;
    }
    bool current(Connection& conn) const override {
        if (conn.Scalar(QStringLiteral("SELECT obj_description(CAST(? AS regclass), 'pg_class')"), {kCostingMarkTable})
                .toString() != fingerprint(conn.dialect()))
            return false;
        // Every trigger still there: a table made again loses its own.
        QStringList names;
        for (const Source& s : sources())
            for (const Trigger& t : triggersOf(s)) names << t.name;
        return pgTriggersAllThere(conn, names);
    }
    void dropTriggers(Connection& conn) const override {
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
    void dropStale(Connection& conn) const override {
        dropTriggers(conn);
        // And their functions, made again as this release's.
        QStringList drops;
        QSqlQuery f = conn.Query(QStringLiteral("SELECT p.proname FROM pg_proc p WHERE p.pronamespace = "
                                                "CAST(current_schema() AS regnamespace) AND p.proname LIKE ?"),
                                 {QStringLiteral("tf_icmark_%")});
        while (nextRow(f)) drops << QStringLiteral("DROP FUNCTION IF EXISTS %1()").arg(f.value(0).toString());
        f.finish();
        conn.ExecuteAll(drops);
        // A table of another shape (an earlier release's) made again as this one's.
        const qint64 columns =
            conn.Scalar(
                    QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                                   "current_schema() AND table_name = ? AND column_name IN ('docsource', 'dockind', "
                                   "'docno')"),
                    {kCostingMarkTable})
                .toLongLong();
        if (columns != 3) conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kCostingMarkTable));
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
