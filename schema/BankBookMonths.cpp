#include "schema/BankBookMonths.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "schema/SchemaRegistry.h"
#include "schema/ViewsBank.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace schema {

namespace {

// Changes set aside on PostgreSQL by each write, added to the months at commit.
const QString kPendingTable = QStringLiteral("tb_chq_bookmonth_moves");
const QString kPrefix = QStringLiteral("tg_bookmonth_");
// Statements of more rows than this are planned for their rows on PostgreSQL.
constexpr int kPlannedRows = 32;
// The transaction's mark that its set-aside changes are in the months.
const QString kFoldedMark = QStringLiteral("sumvera.bookmonth_folded");

// A table the statement lines are read from and the line views that read it.
struct Source {
    QString table;
    QStringList views;
};

QRegularExpression tableName(const QString& table) {
    return QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
                              QRegularExpression::CaseInsensitiveOption);
}

QVector<Source> sources(const Dialect& d) {
    const Registry& reg = Registry::instance();
    QVector<Source> out;
    for (const QString& name : bankStatementLineViews()) {
        const QString text = reg.view(name)->select(d);
        static const QRegularExpression tables(QStringLiteral("\\btb_\\w+"), QRegularExpression::CaseInsensitiveOption);
        for (auto m = tables.globalMatch(text); m.hasNext();) {
            const schema::Table* t = reg.table(m.next().captured());
            if (!t) continue;
            auto it = std::find_if(out.begin(), out.end(), [&](const Source& s) { return s.table == t->name; });
            if (it == out.end()) {
                out.push_back({t->name, {}});
                it = out.end() - 1;
            }
            if (!it->views.contains(name)) it->views << name;
        }
    }
    return out;
}

QString monthExpr(const Dialect& d, const QString& date) {
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE %2 * 100 + %3 END")
        .arg(date, d.yearOf(date), d.monthOf(date));
}

// The lines of `source`'s views with the table's rows replaced by `rows` (a table name or a
// row's values), as (acc_id, monthno, amountin, amountout); swapped in and out when `undo`.
QString linesOf(const Dialect& d, const Source& source, const QString& rows, bool undo) {
    const Registry& reg = Registry::instance();
    QStringList parts;
    for (const QString& v : source.views) {
        QString text = reg.view(v)->select(d);
        text.replace(tableName(source.table), rows);
        parts << QStringLiteral(
                     "SELECT q.acc_id AS acc_id, %1 AS monthno, COALESCE(q.%2, 0) AS amountin, "
                     "COALESCE(q.%3, 0) AS amountout FROM (%4) q WHERE q.acc_id IS NOT NULL")
                     .arg(monthExpr(d, QStringLiteral("q.docdate")),
                          undo ? QStringLiteral("amountout") : QStringLiteral("amountin"),
                          undo ? QStringLiteral("amountin") : QStringLiteral("amountout"), text);
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

// The columns of `source`'s table that its views name.
QStringList columnsRead(const Dialect& d, const Source& source) {
    const Registry& reg = Registry::instance();
    QString texts;
    for (const QString& v : source.views) texts += reg.view(v)->select(d);
    QStringList cols;
    for (const Column& c : reg.table(source.table)->columns)
        if (texts.contains(tableName(c.name))) cols << c.name;
    return cols;
}

// A row of a SQLite trigger (NEW or OLD) as a one-row table of the columns the views read
// (only those: a trigger naming a column the table lacks would refuse every write).
QString rowOf(const Dialect& d, const Source& source, const QString& which) {
    QStringList cols;
    for (const QString& c : columnsRead(d, source)) cols << QStringLiteral("%1.%2 AS %2").arg(which, c);
    return QStringLiteral("(SELECT %1)").arg(cols.join(QStringLiteral(", ")));
}

// A PostgreSQL row trigger's row before (old_row) and after (new_row) an update, as one-row
// tables of the columns the lines read.
QString updatedRows(const Dialect& d, const Source& source) {
    QStringList before, after;
    for (const QString& c : columnsRead(d, source)) {
        before << QStringLiteral("OLD.%1 AS %1").arg(c);
        after << QStringLiteral("NEW.%1 AS %1").arg(c);
    }
    return QStringLiteral("WITH new_row AS (SELECT %1), old_row AS (SELECT %2) ")
        .arg(after.join(QStringLiteral(", ")), before.join(QStringLiteral(", ")));
}

// Whether an updated row differs in a column the lines read: a row alike on both sides (a
// cheque's state changed, a header saved again as it was) moves nothing, and its trigger
// runs nothing.
QString readColumnsChanged(const Dialect& d, const Source& source) {
    QStringList before, after;
    for (const QString& c : columnsRead(d, source)) {
        before << QStringLiteral("OLD.") + c;
        after << QStringLiteral("NEW.") + c;
    }
    return QString::fromLatin1(d.engine() == DbEngine::PostgreSQL ? "ROW(%1) IS DISTINCT FROM ROW(%2)"
                                                                  : "(%1) IS NOT (%2)")
        .arg(before.join(QStringLiteral(", ")), after.join(QStringLiteral(", ")));
}

// The changes `lines` give, per book and month, into `target`. On SQLite each line is added
// into its month row in turn, as an upsert takes rows one by one: a sum first would sort the
// few lines of one row's change, at every row of a bulk load.
QString addLines(const Dialect& d, const QString& target, const QString& lines) {
    if (d.engine() == DbEngine::PostgreSQL)
        return QStringLiteral(
                   "INSERT INTO %1 (acc_id, monthno, amount) SELECT z.acc_id, z.monthno, %2 FROM (%3) z "
                   "GROUP BY z.acc_id, z.monthno HAVING %2 <> 0")
            .arg(target, d.netSum(QStringLiteral("z.amountin"), QStringLiteral("z.amountout")), lines);
    return QStringLiteral(
               "INSERT INTO %1 (acc_id, monthno, amount) SELECT z.acc_id, z.monthno, %2 FROM (%3) z WHERE 1 = 1 "
               "ON CONFLICT (acc_id, monthno) DO UPDATE SET amount = %4")
        .arg(target, d.exactAdd({QStringLiteral("z.amountin"), d.exactNegate(QStringLiteral("z.amountout"))}), lines,
             d.exactAdd({QStringLiteral("amount"), QStringLiteral("excluded.amount")}));
}

Table keptTable(const QString& name, bool keyed) {
    Table t;
    t.name = name;
    Column book;
    book.name = QStringLiteral("acc_id");
    book.type = Type::Text;
    book.notNull = true;
    Column month;
    month.name = QStringLiteral("monthno");
    month.type = Type::Int;
    month.notNull = true;
    Column amount;
    amount.name = QStringLiteral("amount");
    amount.type = Type::Money;
    amount.notNull = true;
    amount.defaultValue = QStringLiteral("0");
    t.columns = {book, month, amount};
    if (keyed) t.key = QStringList{QStringLiteral("acc_id"), QStringLiteral("monthno")};
    return t;
}

QString ifMissing(const QString& create) {
    QString out = create;
    out.replace(0, QStringLiteral("CREATE TABLE ").size(), QStringLiteral("CREATE TABLE IF NOT EXISTS "));
    return out;
}

QStringList triggerNames(const Dialect& d) {
    QStringList out;
    for (const Source& s : sources(d))
        for (const char* op : {"ins", "upd", "del"})
            out << kPrefix + s.table.toLower() + QLatin1Char('_') + QLatin1String(op);
    if (d.engine() == DbEngine::PostgreSQL) out << kPrefix + QStringLiteral("fold");
    return out;
}

}  // namespace

int bookMonthOf(const QDate& day) {
    if (!day.isValid()) return 0;
    return day.year() * 100 + day.month();
}

QStringList bookMonthStatements(const Dialect& d, bool fresh) {
    const Registry& reg = Registry::instance();
    QStringList out{ifMissing(reg.createTableSql(keptTable(kBookMonthTable, true), d))};
    const bool pg = d.engine() == DbEngine::PostgreSQL;
    if (!pg) {
        for (const Source& s : sources(d)) {
            const QString base = kPrefix + s.table.toLower();
            const QString newRow = rowOf(d, s, QStringLiteral("NEW"));
            const QString oldRow = rowOf(d, s, QStringLiteral("OLD"));
            const struct {
                const char* op;
                QString event;
                QString lines;
            } triggers[] = {
                {"ins", QStringLiteral("INSERT ON %1 FOR EACH ROW").arg(s.table), linesOf(d, s, newRow, false)},
                // An update of columns the lines do not read (a cheque's state) moves nothing.
                {"upd",
                 QStringLiteral("UPDATE OF %1 ON %2 FOR EACH ROW WHEN %3")
                     .arg(columnsRead(d, s).join(QStringLiteral(", ")), s.table, readColumnsChanged(d, s)),
                 linesOf(d, s, newRow, false) + QStringLiteral(" UNION ALL ") + linesOf(d, s, oldRow, true)},
                {"del", QStringLiteral("DELETE ON %1 FOR EACH ROW").arg(s.table), linesOf(d, s, oldRow, true)},
            };
            for (const auto& t : triggers) {
                const QString name = base + QLatin1Char('_') + QLatin1String(t.op);
                if (!fresh) out << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name);
                out << QStringLiteral("CREATE TRIGGER %1 AFTER %2 BEGIN %3; END")
                           .arg(name, t.event, addLines(d, kBookMonthTable, t.lines));
            }
        }
        return out;
    }
    out << ifMissing(reg.createTableSql(keptTable(kPendingTable, false), d));
    // At commit, the transaction's changes (only its own rows are visible to it: every other
    // transaction takes its rows out before it commits) go into the months in one statement in
    // book and month order, the last thing the transaction locks. The fold runs once a set-aside
    // row; all but the first find the transaction's mark that nothing was set aside since, and
    // return at once instead of reading the emptied table again (a cost growing with its rows).
    out << QStringLiteral(
               "CREATE OR REPLACE FUNCTION %1fold() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
               "IF current_setting('%4', true) = 'y' THEN RETURN NULL; END IF; "
               "WITH m AS (DELETE FROM %2 RETURNING acc_id, monthno, amount) "
               "INSERT INTO %3 (acc_id, monthno, amount) SELECT acc_id, monthno, SUM(amount) FROM m "
               "GROUP BY acc_id, monthno ORDER BY acc_id, monthno "
               "ON CONFLICT (acc_id, monthno) DO UPDATE SET amount = %3.amount + EXCLUDED.amount; "
               "PERFORM set_config('%4', 'y', true); RETURN NULL; END $body$")
               .arg(kPrefix, kPendingTable, kBookMonthTable, kFoldedMark)
        << (fresh ? QString() : QStringLiteral("DROP TRIGGER IF EXISTS %1fold ON %2").arg(kPrefix, kPendingTable))
        << QStringLiteral(
               "CREATE CONSTRAINT TRIGGER %1fold AFTER INSERT ON %2 DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
               "EXECUTE FUNCTION %1fold()")
               .arg(kPrefix, kPendingTable);
    // Every write setting changes aside clears the mark, so that the fold runs again.
    const QString setAside = QStringLiteral("PERFORM set_config('%1', 'n', true); ").arg(kFoldedMark);
    for (const Source& s : sources(d)) {
        const QString base = kPrefix + s.table.toLower();
        // Inserts and deletes per statement, over its transition table. A statement of many rows
        // is planned for its own rows: the plan kept from single-row writes (made perhaps while
        // the tables were small) could join every one of them by a scan.
        const auto perStatement = [&](const QString& rows, bool undo) {
            const QString sql = addLines(d, kPendingTable, linesOf(d, s, rows, undo));
            return QStringLiteral("IF EXISTS (SELECT 1 FROM %1 OFFSET %2) THEN EXECUTE $rows$%3$rows$; ELSE %3; END IF")
                .arg(rows)
                .arg(kPlannedRows)
                .arg(sql);
        };
        out << QStringLiteral(
                   "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN %4"
                   "IF TG_OP = 'INSERT' THEN %2; ELSE %3; END IF; RETURN NULL; END $body$")
                   .arg(base, perStatement(QStringLiteral("new_rows"), false),
                        perStatement(QStringLiteral("old_rows"), true), setAside);
        // Updates per row, and only of rows whose read columns changed: an update naming none
        // of them (a cheque's state) fires nothing, as on SQLite.
        out << QStringLiteral(
                   "CREATE OR REPLACE FUNCTION %1_upd() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                   "%3%2; RETURN NULL; END $body$")
                   .arg(base,
                        updatedRows(d, s) +
                            addLines(d, kPendingTable,
                                     linesOf(d, s, QStringLiteral("new_row"), false) + QStringLiteral(" UNION ALL ") +
                                         linesOf(d, s, QStringLiteral("old_row"), true)),
                        setAside);
        const QString statementLevel = QStringLiteral("FOR EACH STATEMENT EXECUTE FUNCTION %1()").arg(base);
        const struct {
            const char* op;
            QString event;
            QString body;
        } triggers[] = {
            {"ins", QStringLiteral("INSERT"), QStringLiteral("REFERENCING NEW TABLE AS new_rows ") + statementLevel},
            {"upd", QStringLiteral("UPDATE OF ") + columnsRead(d, s).join(QStringLiteral(", ")),
             QStringLiteral("FOR EACH ROW WHEN (%1) EXECUTE FUNCTION %2_upd()").arg(readColumnsChanged(d, s), base)},
            {"del", QStringLiteral("DELETE"), QStringLiteral("REFERENCING OLD TABLE AS old_rows ") + statementLevel},
        };
        for (const auto& t : triggers) {
            const QString name = base + QLatin1Char('_') + QLatin1String(t.op);
            if (!fresh) out << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, s.table);
            out << QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 %4").arg(name, t.event, s.table, t.body);
        }
    }
    out.removeAll(QString());
    return out;
}

namespace {

// The mark of this release's triggers: on SQLite their own kept text, on PostgreSQL a
// fingerprint of the statements in the table's comment.
QString fingerprint(const Dialect& d) {
    return QStringLiteral("sv:") +
           QString::fromLatin1(QCryptographicHash::hash(bookMonthStatements(d, true).join(QLatin1Char('\n')).toUtf8(),
                                                        QCryptographicHash::Sha1)
                                   .toHex());
}

}  // namespace

QStringList bookMonthMark(const Dialect& d) {
    if (d.engine() != DbEngine::PostgreSQL) return {};
    return {QStringLiteral("COMMENT ON TABLE %1 IS '%2'").arg(kBookMonthTable, fingerprint(d))};
}

bool bookMonthsCurrent(Connection& conn) {
    const Dialect& d = conn.dialect();
    if (!conn.TableExists(kBookMonthTable)) return false;
    if (d.engine() == DbEngine::PostgreSQL) {
        if (conn.Scalar(QStringLiteral("SELECT obj_description(CAST(? AS regclass), 'pg_class')"),
                        {kBookMonthTable.toLower()})
                .toString() != fingerprint(d))
            return false;
        // Every trigger still there: a table made again loses its own.
        const QStringList names = triggerNames(d);
        QVariantList values;
        QStringList marks;
        for (const QString& n : names) {
            values << n;
            marks << QStringLiteral("?");
        }
        return conn.Scalar(
                       QStringLiteral("SELECT COUNT(DISTINCT t.tgname) FROM pg_trigger t JOIN pg_class c ON c.oid = "
                                      "t.tgrelid WHERE c.relnamespace = CAST(current_schema() AS regnamespace) AND "
                                      "t.tgname IN (%1)")
                           .arg(marks.join(QStringLiteral(", "))),
                       values)
                   .toLongLong() == names.size();
    }
    QStringList wanted;
    for (const QString& sql : bookMonthStatements(d, true))
        if (sql.startsWith(QLatin1String("CREATE TRIGGER"))) wanted << sql;
    QStringList held;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE ? "
                                            "ORDER BY name"),
                             {kPrefix + QLatin1Char('%')});
    while (q.next()) held << q.value(0).toString();
    std::sort(wanted.begin(), wanted.end());
    std::sort(held.begin(), held.end());
    return held == wanted;
}

void installBookMonths(Connection& conn) {
    const Dialect& d = conn.dialect();
    if (!bookMonthsCurrent(conn)) {
        if (d.engine() != DbEngine::PostgreSQL) {
            // Triggers of another release go first.
            QStringList names;
            QSqlQuery q =
                conn.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ?"),
                           {kPrefix + QLatin1Char('%')});
            while (q.next()) names << q.value(0).toString();
            for (const QString& n : names) conn.Execute(QStringLiteral("DROP TRIGGER %1").arg(n));
        }
        conn.ExecuteAll(bookMonthStatements(d) + bookMonthMark(d));
    }
    rebuildBookMonths(conn);
}

void rebuildBookMonths(Connection& conn) {
    const Dialect& d = conn.dialect();
    if (d.engine() == DbEngine::PostgreSQL) {
        // Held to the end: a workstation's changes are added at its commit, after this.
        conn.Execute(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(kBookMonthTable));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(kPendingTable));
    }
    conn.Execute(QStringLiteral("DELETE FROM %1").arg(kBookMonthTable));
    conn.Execute(QStringLiteral("INSERT INTO %1 (acc_id, monthno, amount) SELECT acc_id, %2, %3 FROM "
                                "v_chq_bankstatement WHERE acc_id IS NOT NULL GROUP BY acc_id, %2")
                     .arg(kBookMonthTable, monthExpr(d, QStringLiteral("docdate")),
                          d.netSum(QStringLiteral("amountin"), QStringLiteral("amountout"))));
}

}  // namespace schema
