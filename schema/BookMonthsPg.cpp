// The kept months on PostgreSQL: a statement's changes are set aside (per statement over its
// transition tables, or the changed rows themselves where one statement may change several
// tables a line is read from) and added to the months at commit in key order, so that no two
// workstations lock month rows in different orders; this release's triggers are known by a
// fingerprint in the kept table's comment.
#include "db/Connection.h"
#include "db/Dialect.h"
#include "schema/BookMonthsDialect.h"
#include "schema/PgTriggers.h"

#include <QCryptographicHash>

namespace schema::bookmonths {

namespace {

// Statements of more rows than this are planned for their rows on PostgreSQL.
constexpr int kPlannedRows = 32;

// The grouped moves of a run that held the triggers back, per key and month, added to the
// months with the rest of the transaction's change at commit.
QString heldMoves(const Kept& k) { return k.table + QStringLiteral("_bulk"); }

// An update's rows that differ in the columns the lines read, before (changed_old) and after
// (changed_new): rows alike on both sides move nothing and are never joined, so that a bulk
// change of a column no line reads costs a set difference, not a join of every row.
QString changedRows(const Dialect& d, const Source& source) {
    const QString cols = columnsRead(d, source).join(QStringLiteral(", "));
    return QStringLiteral(
               "WITH changed_new AS MATERIALIZED (SELECT %1 FROM new_rows EXCEPT ALL SELECT %1 FROM old_rows), "
               "changed_old AS MATERIALIZED (SELECT %1 FROM old_rows EXCEPT ALL SELECT %1 FROM new_rows) ")
        .arg(cols);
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

// The transaction's mark that its set-aside changes are in `k`'s months.
QString foldedMark(const Kept& k) { return QStringLiteral("sumvera.%1folded").arg(k.prefix); }

// On PostgreSQL a table of the rows a transaction sets aside for its commit keeps the
// transaction of each, indexed, and every read of them asks for this transaction's rows
// (kOwnRows): those are the only ones it sees, but a scan would also read every page the rows
// of earlier transactions, deleted at their commits, hold until a vacuum, a cost growing with
// all that was ever written (a bulk load leaves thousands of such pages).
const QString kOwnRows = QStringLiteral(" WHERE xact = txid_current()");

QStringList ownRowsSql(const QString& table) {
    return {QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS xact BIGINT NOT NULL DEFAULT txid_current()")
                .arg(table),
            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_xact ON %1 (xact)").arg(table)};
}

// The rows set aside for the commit of `source`'s table: the columns the lines read and a
// sign, 1 for a row that came, -1 for one that went.
QString rowsTable(const Kept& k, const Source& source) { return k.table + QLatin1Char('_') + source.table.toLower(); }

Table rowsTableOf(const Dialect& d, const Kept& k, const Source& source) {
    const Registry& reg = Registry::instance();
    Table t;
    t.name = rowsTable(k, source);
    const QStringList read = columnsRead(d, source);
    for (const Column& c : reg.table(source.table)->columns)
        if (read.contains(c.name)) {
            Column copy = c;
            copy.notNull = false;
            copy.defaultValue.clear();
            copy.identity = false;
            copy.defaultNow = false;
            t.columns << copy;
        }
    t.columns << column(QStringLiteral("sgn"), Type::Int, true);
    return t;
}

// The months' change at commit, from the rows set aside (D, as d_<table>) and the tables as
// the transaction leaves them (T): a line read from tables A and B changes by
// L(DA, TB) + L(TA, DB) - L(DA, DB), and likewise for any number of tables, each set-aside
// part split into the rows that came and the rows that went.
QString changeAtCommit(const Dialect& d, const Kept& k, const QVector<Source>& all) {
    QStringList terms;
    for (const QString& select : k.selects) {
        QVector<Source> in;
        for (const Source& s : all)
            if (s.selects.contains(select)) in << s;
        const int n = int(in.size());
        for (int subset = 1; subset < (1 << n); ++subset) {
            QVector<int> members;
            for (int i = 0; i < n; ++i)
                if (subset & (1 << i)) members << i;
            const bool odd = members.size() % 2 == 1;
            for (int signs = 0; signs < (1 << members.size()); ++signs) {
                QString text = selectText(d, select);
                bool positive = odd;
                for (int m = 0; m < members.size(); ++m) {
                    const Source& s = in[members[m]];
                    const bool went = signs & (1 << m);
                    if (went) positive = !positive;
                    text.replace(tableName(s.table),
                                 QStringLiteral("(SELECT %1 FROM d_%2 WHERE sgn = %3)")
                                     .arg(columnsRead(d, s).join(QStringLiteral(", ")), s.table.toLower(),
                                          went ? QStringLiteral("-1") : QStringLiteral("1")));
                }
                terms << shaped(d, k, text, !positive);
            }
        }
    }
    return terms.join(QStringLiteral(" UNION ALL "));
}

// At commit the transaction's rows (only its own are visible to it: every other
// transaction takes its rows out before it commits) give the months' change: the rows
// taken out of the set-aside tables (into *taken) and the change they make.
QString takenChange(const Dialect& d, const Kept& k, const QVector<Source>& all, QStringList* taken) {
    for (const Source& s : all)
        *taken << QStringLiteral("d_%1 AS (DELETE FROM %2%3 RETURNING %4, sgn)")
                      .arg(s.table.toLower(), rowsTable(k, s), kOwnRows, columnsRead(d, s).join(QStringLiteral(", ")));
    return changeAtCommit(d, k, all);
}

// A held run's moves, a line a row, taken out of their table (into *taken): the change they make.
QString heldChange(const Kept& k, QStringList* taken) {
    const QString names =
        keyNames(k).join(QStringLiteral(", ")) + QStringLiteral(", ") + amountNames(k).join(QStringLiteral(", "));
    *taken << QStringLiteral("d_held AS (DELETE FROM %1%2 RETURNING %3)").arg(heldMoves(k), kOwnRows, names);
    QStringList cols = keyNames(k);
    for (int i = 0; i < k.amounts.size(); ++i)
        cols << QStringLiteral("%1 AS p%2").arg(k.amounts[i].name).arg(i) << QStringLiteral("0 AS m%1").arg(i);
    return QStringLiteral("SELECT %1 FROM d_held").arg(cols.join(QStringLiteral(", ")));
}

// The changes z (keys, the period and each amount's plus and minus side) summed per key and
// period: the codes grouped by their lower case as bytes, each lowered once, the classes their
// case-blind type compares equal (it lowers both sides at every comparison), a code written
// as the class's least spelling; only the sums that change something.
struct Summed {
    QStringList keys, grouped, sums, nonZero;
};

Summed summed(const Dialect& d, const Kept& k) {
    Summed out;
    for (const Key& key : keysOf(d, k)) {
        const QString z = QStringLiteral("z.") + key.name;
        if (key.type == Type::Text) {
            out.keys << QStringLiteral("MIN(CAST(%1 AS TEXT) COLLATE \"C\")").arg(z);
            out.grouped << QStringLiteral("lower(CAST(%1 AS TEXT)) COLLATE \"C\"").arg(z);
        } else {
            out.keys << z;
            out.grouped << z;
        }
    }
    for (int i = 0; i < k.amounts.size(); ++i) {
        const QString sum = d.netSum(QStringLiteral("z.p%1").arg(i), QStringLiteral("z.m%1").arg(i));
        out.sums << sum;
        out.nonZero << sum + QStringLiteral(" <> 0");
    }
    return out;
}

// The lines (shaped) set aside in `k`'s held moves summed per key and month: a bulk run's
// lines, thousands a part, leave its commit a row per month moved, not one per line.
QString setAsideLines(const Dialect& d, const Kept& k, const QString& lines) {
    const Summed s = summed(d, k);
    return QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %4, %5 FROM (%6) z GROUP BY %7 HAVING %8")
        .arg(heldMoves(k), keyNames(k).join(QStringLiteral(", ")), amountNames(k).join(QStringLiteral(", ")),
             s.keys.join(QStringLiteral(", ")), s.sums.join(QStringLiteral(", ")), lines,
             s.grouped.join(QStringLiteral(", ")), s.nonZero.join(QStringLiteral(" OR ")));
}

// The change added to the months in one statement in key order, the last thing the
// transaction locks: summed and ordered as above, every fold orders its month rows alike, so
// two folds still lock them in one order.
QString capturedFold(const Dialect& d, const Kept& k, const QStringList& taken, const QString& change) {
    const Summed s = summed(d, k);
    QStringList added;
    for (const Amount& a : k.amounts) added << QStringLiteral("%1 = %2.%1 + EXCLUDED.%1").arg(a.name, k.table);
    return QStringLiteral(
               "WITH %1 INSERT INTO %2 (%3, %4) SELECT %5, %6 FROM (%7) z GROUP BY %8 HAVING %9 ORDER BY %8 "
               "ON CONFLICT (%3) DO UPDATE SET %10")
        .arg(taken.join(QStringLiteral(", ")), k.table, keyNames(k).join(QStringLiteral(", ")),
             amountNames(k).join(QStringLiteral(", ")), s.keys.join(QStringLiteral(", ")),
             s.sums.join(QStringLiteral(", ")), change, s.grouped.join(QStringLiteral(", ")),
             s.nonZero.join(QStringLiteral(" OR ")))
        .arg(added.join(QStringLiteral(", ")));
}

// The fold's function and its trigger at commit: `fold` the whole change; `heldFold`, where a
// run holds the triggers back, the held moves alone, for a transaction that set no changed row
// aside (a run's own commit): they join nothing, and no plan of theirs depends on the tables'
// statistics.
QStringList capturedFoldTrigger(const Kept& k, const QVector<Source>& all, const QString& fold, const QString& heldFold,
                                bool fresh) {
    // The set-aside rows are joined with each other as well as with the tables; the planner
    // cannot tell their number, and a nested loop over thousands of them on both sides would
    // run without end, so many rows are hashed instead, by a plan made for them: the plan the
    // function keeps is made at the session's first fold, perhaps of one voucher.
    QStringList counted, none;
    for (const Source& s : all) {
        counted << QStringLiteral("(SELECT COUNT(*) FROM %1%2)").arg(rowsTable(k, s), kOwnRows);
        none << QStringLiteral("NOT EXISTS (SELECT 1 FROM %1%2)").arg(rowsTable(k, s), kOwnRows);
    }
    const QString heldOnly =
        heldFold.isEmpty() ? QString()
                           : QStringLiteral("IF %1 THEN %2; ELSIF").arg(none.join(QStringLiteral(" AND ")), heldFold);
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION %1fold() RETURNS trigger LANGUAGE plpgsql AS $body$ "
                       "DECLARE loops text := current_setting('enable_nestloop'); BEGIN "
                       "DELETE FROM %2%5; "
                       "%6%7 %3 > 2000 THEN PERFORM set_config('enable_nestloop', 'off', true); "
                       "EXECUTE $fold$%4$fold$; PERFORM set_config('enable_nestloop', loops, true); ELSE %4; END IF; "
                       "RETURN NULL; END $body$")
            .arg(k.prefix, k.pending, counted.join(QStringLiteral(" + ")), fold, kOwnRows, heldOnly,
                 heldOnly.isEmpty() ? QStringLiteral("IF") : QString()),
        fresh ? QString() : QStringLiteral("DROP TRIGGER IF EXISTS %1fold ON %2").arg(k.prefix, k.pending),
        QStringLiteral("CREATE CONSTRAINT TRIGGER %1fold AFTER INSERT ON %2 DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
                       "EXECUTE FUNCTION %1fold()")
            .arg(k.prefix, k.pending)};
}

// The triggers that set a source table's changed rows aside.
QStringList captureTriggers(const Dialect& d, const Kept& k, const Source& s, bool fresh) {
    QStringList out;
    const QString base = k.prefix + s.table.toLower();
    const QString cols = columnsRead(d, s).join(QStringLiteral(", "));
    const QString into = QStringLiteral("INSERT INTO %1 (%2, sgn) ").arg(rowsTable(k, s), cols);
    // One mark a transaction: its fold runs once, at commit.
    const QString marked =
        QStringLiteral("IF FOUND AND NOT EXISTS (SELECT 1 FROM %1%2) THEN INSERT INTO %1 (mark) VALUES (1); END IF")
            .arg(k.pending, kOwnRows);
    // Nothing set aside while the transaction holds the triggers back: its run moves the
    // months itself.
    const QString held =
        k.hold.isEmpty()
            ? QString()
            : QStringLiteral("IF EXISTS (SELECT 1 FROM %1%2) THEN RETURN NULL; END IF; ").arg(k.hold, kOwnRows);
    out << QStringLiteral(
               "CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN %6"
               "IF TG_OP = 'INSERT' THEN %2SELECT %3, 1 FROM new_rows; "
               "ELSIF TG_OP = 'DELETE' THEN %2SELECT %3, -1 FROM old_rows; "
               "ELSE %4%2SELECT %3, 1 FROM changed_new UNION ALL SELECT %3, -1 FROM changed_old; END IF; "
               "%5; RETURN NULL; END $body$")
               .arg(base, into, cols, changedRows(d, s), marked, held);
    const struct {
        const char* op;
        const char* event;
        const char* rows;
    } triggers[] = {
        {"ins", "INSERT", "NEW TABLE AS new_rows"},
        {"upd", "UPDATE", "OLD TABLE AS old_rows NEW TABLE AS new_rows"},
        {"del", "DELETE", "OLD TABLE AS old_rows"},
    };
    for (const auto& t : triggers) {
        const QString name = base + QLatin1Char('_') + QLatin1String(t.op);
        if (!fresh) out << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, s.table);
        out << QStringLiteral(
                   "CREATE TRIGGER %1 AFTER %2 ON %3 REFERENCING %4 FOR EACH STATEMENT EXECUTE FUNCTION %5()")
                   .arg(name, QLatin1String(t.event), s.table, QLatin1String(t.rows), base);
    }
    return out;
}

QStringList capturedStatements(const Dialect& d, const Kept& k, bool fresh) {
    const Registry& reg = Registry::instance();
    const QVector<Source> all = sources(d, k);
    QStringList out;
    out << markTableSql(d, k.pending) << ownRowsSql(k.pending);
    for (const Source& s : all)
        out << ifMissing(reg.createTableSql(rowsTableOf(d, k, s), d)) << ownRowsSql(rowsTable(k, s));
    if (!k.hold.isEmpty())
        out << ifMissing(reg.createTableSql(keptTable(k, heldMoves(k), false), d)) << ownRowsSql(heldMoves(k));
    QStringList taken, heldTaken;
    QString change = takenChange(d, k, all, &taken);
    QString heldFold;
    if (!k.hold.isEmpty()) {
        change += QStringLiteral(" UNION ALL ") + heldChange(k, &taken);
        heldFold = capturedFold(d, k, heldTaken, heldChange(k, &heldTaken));
    }
    out << capturedFoldTrigger(k, all, capturedFold(d, k, taken, change), heldFold, fresh);
    for (const Source& s : all) out << captureTriggers(d, k, s, fresh);
    out.removeAll(QString());
    return out;
}

// At commit, the transaction's changes (only its own rows are visible to it: every other
// transaction takes its rows out before it commits) go into the months in one statement in
// key order, the last thing the transaction locks: the fold's function and its trigger.
QStringList pendingFoldTrigger(const Kept& k, bool fresh) {
    const QString keys = keyNames(k).join(QStringLiteral(", "));
    const QString amounts = amountNames(k).join(QStringLiteral(", "));
    QStringList sums, added;
    for (const QString& a : amountNames(k)) {
        sums << QStringLiteral("SUM(%1)").arg(a);
        added << QStringLiteral("%1 = %2.%1 + EXCLUDED.%1").arg(a, k.table);
    }
    // The fold runs once a set-aside row; all but the first find the transaction's mark that
    // nothing was set aside since, and return at once instead of reading the emptied table
    // again (a cost growing with its rows).
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION %1fold() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                       "IF current_setting('%8', true) = 'y' THEN RETURN NULL; END IF; "
                       "WITH m AS (DELETE FROM %2%9 RETURNING %4, %5) "
                       "INSERT INTO %3 (%4, %5) SELECT %4, %6 FROM m GROUP BY %4 ORDER BY %4 "
                       "ON CONFLICT (%4) DO UPDATE SET %7; "
                       "PERFORM set_config('%8', 'y', true); RETURN NULL; END $body$")
            .arg(k.prefix, k.pending, k.table, keys, amounts, sums.join(QStringLiteral(", ")),
                 added.join(QStringLiteral(", ")), foldedMark(k), kOwnRows),
        fresh ? QString() : QStringLiteral("DROP TRIGGER IF EXISTS %1fold ON %2").arg(k.prefix, k.pending),
        QStringLiteral("CREATE CONSTRAINT TRIGGER %1fold AFTER INSERT ON %2 DEFERRABLE INITIALLY DEFERRED FOR EACH ROW "
                       "EXECUTE FUNCTION %1fold()")
            .arg(k.prefix, k.pending)};
}

// The triggers that add a source table's changed lines to the months set aside; setAside
// clears the fold's mark.
QStringList pendingTriggers(const Dialect& d, const Kept& k, const Source& s, const QString& setAside, bool fresh) {
    QStringList out;
    const QString base = k.prefix + s.table.toLower();
    // Inserts and deletes per statement, over its transition table. A statement of many rows
    // is planned for its own rows: the plan kept from single-row writes (made perhaps while
    // the tables were small) could join every one of them by a scan.
    const auto perStatement = [&](const QString& rows, bool undo) {
        const QString sql = addLines(d, k, k.pending, linesOf(d, k, s, rows, undo));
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
                        addLines(d, k, k.pending,
                                 linesOf(d, k, s, QStringLiteral("new_row"), false) + QStringLiteral(" UNION ALL ") +
                                     linesOf(d, k, s, QStringLiteral("old_row"), true)),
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
    return out;
}

// The mark of this release's triggers: a fingerprint of the statements, kept in the table's
// comment.
QString fingerprint(const Dialect& d, const Kept& k) {
    return QStringLiteral("sv:") +
           QString::fromLatin1(QCryptographicHash::hash(statements(d, k, true).join(QLatin1Char('\n')).toUtf8(),
                                                        QCryptographicHash::Sha1)
                                   .toHex());
}

class PgBookMonths final : public BookMonthsDialect {
public:
    QString rowsDiffer(const QString& before, const QString& after) const override {
        return QStringLiteral("ROW(%1) IS DISTINCT FROM ROW(%2)").arg(before, after);
    }
    QString addGrouped(const QString& grouped, const QString& /*keys*/, const QStringList& nonZero,
                       const QStringList& /*added*/) const override {
        return grouped + QStringLiteral(" HAVING ") + nonZero.join(QStringLiteral(" OR "));
    }
    QStringList ownTriggers(const Kept& k) const override { return {k.prefix + QStringLiteral("fold")}; }

    QStringList keptStatements(const Dialect& d, const Kept& k, bool fresh) const override {
        const Registry& reg = Registry::instance();
        // Room left on each page, so that a month row's new amounts are written beside it
        // without a new entry in its key's index (its key never changes).
        QStringList out{QStringLiteral("ALTER TABLE %1 SET (fillfactor = 70)").arg(k.table)};
        if (!k.hold.isEmpty()) out << markTableSql(d, k.hold) << ownRowsSql(k.hold);
        if (k.atCommit) return out + capturedStatements(d, k, fresh);
        out << ifMissing(reg.createTableSql(keptTable(k, k.pending, false), d)) << ownRowsSql(k.pending);
        out << pendingFoldTrigger(k, fresh);
        // Every write setting changes aside clears the mark, so that the fold runs again.
        const QString setAside = QStringLiteral("PERFORM set_config('%1', 'n', true); ").arg(foldedMark(k));
        for (const Source& s : sources(d, k)) out << pendingTriggers(d, k, s, setAside, fresh);
        out.removeAll(QString());
        return out;
    }

    QStringList markSql(const Dialect& d, const Kept& k) const override {
        return {QStringLiteral("COMMENT ON TABLE %1 IS '%2'").arg(k.table, fingerprint(d, k))};
    }

    bool triggersCurrent(Connection& conn, const Kept& k) const override {
        const Dialect& d = conn.dialect();
        if (conn.Scalar(QStringLiteral("SELECT obj_description(CAST(? AS regclass), 'pg_class')"), {k.table.toLower()})
                .toString() != fingerprint(d, k))
            return false;
        // Every trigger still there: a table made again loses its own.
        return pgTriggersAllThere(conn, triggerNames(d, k));
    }

    void dropStaleTriggers(Connection& /*conn*/, const Kept& /*k*/) const override {}

    // A numeric's precision raised at its scale changes the catalogue alone, no row.
    QStringList widenedAmounts(const Dialect& d, const Kept& k) const override {
        QStringList tables{k.table};
        if (!k.atCommit) tables << k.pending;
        if (!k.hold.isEmpty()) tables << heldMoves(k);
        QStringList out;
        for (const QString& t : tables) {
            QStringList columns;
            for (const QString& a : amountNames(k)) {
                const Column c = amountColumn(a);
                columns << QStringLiteral("ALTER COLUMN %1 TYPE %2").arg(a, d.columnType(c.type, c.length, c.scale));
            }
            out << QStringLiteral("ALTER TABLE %1 %2").arg(t, columns.join(QStringLiteral(", ")));
        }
        return out;
    }

    void clearWaiting(Connection& conn, const Kept& k) const override {
        const Dialect& d = conn.dialect();
        // Held to the end: a workstation's changes are added at its commit, after this.
        conn.Execute(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(k.table));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.pending));
        if (k.atCommit)
            for (const Source& s : sources(d, k)) conn.Execute(QStringLiteral("DELETE FROM %1").arg(rowsTable(k, s)));
        if (k.atCommit && !k.hold.isEmpty()) conn.Execute(QStringLiteral("DELETE FROM %1").arg(heldMoves(k)));
    }

    // Rows its statements set aside: where the changed rows are, those (the commit's mark alone,
    // which a run's own grouped moves leave, sets none aside); elsewhere the sums.
    bool setAside(Connection& conn, const Kept& k) const override {
        QStringList reads;
        if (k.atCommit)
            for (const Source& s : sources(conn.dialect(), k))
                reads << QStringLiteral("SELECT 1 FROM %1%2").arg(rowsTable(k, s), kOwnRows);
        else
            reads << QStringLiteral("SELECT 1 FROM %1%2").arg(k.pending, kOwnRows);
        return conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM (%1 LIMIT 1) x")
                               .arg(reads.join(QStringLiteral(" UNION ALL "))))
                   .toLongLong() > 0;
    }
    QString bulkKeysTable() const override { return QStringLiteral("pg_temp.tmp_gl_bulk_keys"); }
    // The moves are set aside summed per key and month and added at commit with the rest of
    // the transaction's change, in key order: no month row is locked before the commit, and
    // the lines are grouped once. The lines are read key by key (keyedJournalLines), never by
    // a plan the statistics choose: statistics gathered while the run's own rows were unseen
    // count none, and a scan or a hash of the whole journal would then run for every part.
    void moveLines(Connection& conn, const Kept& k, const QString& lines, bool undo,
                   const QVariantList& values) const override {
        const Dialect& d = conn.dialect();
        conn.Execute(setAsideLines(d, k, shaped(d, k, lines, undo)), values);
    }
    QString ownRows() const override { return kOwnRows; }
    // The mark that makes the fold run at commit, one a transaction: the fold runs once a
    // mark, and a run of many parts would fold its empty tables again part after part.
    void bulkMovesDone(Connection& conn, const Kept& k) const override {
        conn.Execute(QStringLiteral("INSERT INTO %1 (mark) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM %1%2)")
                         .arg(k.pending, kOwnRows));
    }
};

}  // namespace

const BookMonthsDialect& pgBookMonths() {
    static const PgBookMonths part;
    return part;
}

}  // namespace schema::bookmonths
