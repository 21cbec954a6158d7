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

// Statements of more rows than this are planned for their rows on PostgreSQL.
constexpr int kPlannedRows = 32;
// Past this many vouchers a bulk run's lines are hashed.
constexpr int kHashedKeys = 2000;

// A key column of a kept table and what it is of a line (over the line's row `q`).
struct Key {
    QString name;
    Type type;
    QString expr;
};

// An amount column: the sum of `plus` less the sum of `minus` over the lines (a removed
// line swaps them).
struct Amount {
    QString name;
    QString plus;
    QString minus;
};

// One kept table: its keys and amounts, the line selects its triggers are made from (each
// over the tables themselves, with docdate among its columns) and the lines it is rebuilt from.
struct Kept {
    QString table;
    // On PostgreSQL a statement's changes, added to the months at commit (with atCommit the
    // mark that the transaction set rows aside).
    QString pending;
    QString prefix;  // of its triggers' names
    QVector<Key> keys;
    QVector<Amount> amounts;
    QStringList selects;
    QString where;        // the lines that count
    QString rebuildFrom;  // a view of every line
    // On PostgreSQL the changed rows themselves are set aside and the months worked out at
    // commit: a statement may change several of the tables one line is read from (a voucher
    // and its lines deleted together), which no statement's trigger alone can count.
    bool atCommit = false;
    // A table whose row holds the triggers back while a run moves many rows in grouped
    // statements of its own (writeJournalInBulk); empty for none. On PostgreSQL the row is
    // the holding transaction's own, uncommitted: no other transaction sees it.
    QString hold;
};

// On PostgreSQL the grouped moves of a run that held the triggers back, per key and month,
// added to the months with the rest of the transaction's change at commit.
QString heldMoves(const Kept& k) { return k.table + QStringLiteral("_bulk"); }

const QVector<Kept>& keptTables() {
    static const QVector<Kept> kept = [] {
        // The bank's lines are its statement views, each engine's own text.
        Kept bank{kBookMonthTable,
                  QStringLiteral("tb_chq_bookmonth_moves"),
                  QStringLiteral("tg_bookmonth_"),
                  {{QStringLiteral("acc_id"), Type::Text, QStringLiteral("q.acc_id")}},
                  {{QStringLiteral("amount"), QStringLiteral("q.amountin"), QStringLiteral("q.amountout")}},
                  {},
                  QStringLiteral("q.acc_id IS NOT NULL"),
                  QStringLiteral("v_chq_bankstatement"),
                  false,
                  {}};
        for (const QString& v : bankStatementLineViews()) bank.selects << QStringLiteral("view:") + v;
        // The journal lines with an account (v_gl_listtrans without its chart names).
        Kept ledger{kLedgerMonthTable,
                    QStringLiteral("tb_gl_bookmonth_moves"),
                    QStringLiteral("tg_glmonth_"),
                    {{QStringLiteral("accno"), Type::Text, QStringLiteral("q.accno")},
                     {QStringLiteral("bookid"), Type::Text, QStringLiteral("COALESCE(q.bookid, '')")},
                     {QStringLiteral("postgl"), Type::Int, QStringLiteral("COALESCE(q.postgl, -1)")}},
                    {{QStringLiteral("amountdr"), QStringLiteral("q.amountdr"), QStringLiteral("0")},
                     {QStringLiteral("amountcr"), QStringLiteral("q.amountcr"), QStringLiteral("0")}},
                    {QStringLiteral("SELECT h.bookid, h.postgl, h.docdate, s.accno, s.amountdr, s.amountcr "
                                    "FROM tb_gl_trans h INNER JOIN tb_gl_transsub s ON h.bookid = s.bookid AND "
                                    "h.docno = s.docno")},
                    QStringLiteral("q.accno IS NOT NULL"),
                    QStringLiteral("v_gl_listtrans"),
                    true,
                    QStringLiteral("tb_gl_bookmonth_hold")};
        return QVector<Kept>{bank, ledger};
    }();
    return kept;
}

// A line select's text on `d` (a registry view's own text for "view:" + its name).
QString selectText(const Dialect& d, const QString& select) {
    if (select.startsWith(QLatin1String("view:"))) return Registry::instance().view(select.mid(5))->select(d);
    return select;
}

// A table the lines are read from and the line selects that read it.
struct Source {
    QString table;
    QStringList selects;
};

QRegularExpression tableName(const QString& table) {
    return QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
                              QRegularExpression::CaseInsensitiveOption);
}

QVector<Source> sources(const Dialect& d, const Kept& k) {
    const Registry& reg = Registry::instance();
    QVector<Source> out;
    for (const QString& select : k.selects) {
        const QString text = selectText(d, select);
        static const QRegularExpression tables(QStringLiteral("\\btb_\\w+"), QRegularExpression::CaseInsensitiveOption);
        for (auto m = tables.globalMatch(text); m.hasNext();) {
            const schema::Table* t = reg.table(m.next().captured());
            if (!t) continue;
            auto it = std::find_if(out.begin(), out.end(), [&](const Source& s) { return s.table == t->name; });
            if (it == out.end()) {
                out.push_back({t->name, {}});
                it = out.end() - 1;
            }
            if (!it->selects.contains(select)) it->selects << select;
        }
    }
    return out;
}

QString monthExpr(const Dialect& d, const QString& date) {
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE %2 * 100 + %3 END")
        .arg(date, d.yearOf(date), d.monthOf(date));
}

QStringList keyNames(const Kept& k) {
    QStringList out;
    for (const Key& key : k.keys) out << key.name;
    return out << QStringLiteral("monthno");
}

QStringList amountNames(const Kept& k) {
    QStringList out;
    for (const Amount& a : k.amounts) out << a.name;
    return out;
}

// The lines of `text` (as q) shaped as the kept keys, monthno and each amount's plus and
// minus side (p0, m0, ...), swapped when `undo`.
QString shaped(const Dialect& d, const Kept& k, const QString& text, bool undo) {
    QStringList cols;
    for (const Key& key : k.keys) cols << QStringLiteral("%1 AS %2").arg(key.expr, key.name);
    cols << monthExpr(d, QStringLiteral("q.docdate")) + QStringLiteral(" AS monthno");
    for (int i = 0; i < k.amounts.size(); ++i) {
        const Amount& a = k.amounts[i];
        cols << QStringLiteral("COALESCE(%1, 0) AS p%2").arg(undo ? a.minus : a.plus).arg(i)
             << QStringLiteral("COALESCE(%1, 0) AS m%2").arg(undo ? a.plus : a.minus).arg(i);
    }
    return QStringLiteral("SELECT %1 FROM (%2) q WHERE %3").arg(cols.join(QStringLiteral(", ")), text, k.where);
}

// The lines of `source`'s selects with the table's rows replaced by `rows` (a table name or
// a row's values); swapped in and out when `undo`.
QString linesOf(const Dialect& d, const Kept& k, const Source& source, const QString& rows, bool undo) {
    QStringList parts;
    for (const QString& select : source.selects) {
        QString text = selectText(d, select);
        text.replace(tableName(source.table), rows);
        parts << shaped(d, k, text, undo);
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

// The columns of `source`'s table that its selects name.
QStringList columnsRead(const Dialect& d, const Source& source) {
    const Registry& reg = Registry::instance();
    QString texts;
    for (const QString& select : source.selects) texts += selectText(d, select);
    QStringList cols;
    for (const Column& c : reg.table(source.table)->columns)
        if (texts.contains(tableName(c.name))) cols << c.name;
    return cols;
}

// A row of a SQLite trigger (NEW or OLD) as a one-row table of the columns the lines read
// (only those: a trigger naming a column the table lacks would refuse every write).
QString rowOf(const Dialect& d, const Source& source, const QString& which) {
    QStringList cols;
    for (const QString& c : columnsRead(d, source)) cols << QStringLiteral("%1.%2 AS %2").arg(which, c);
    return QStringLiteral("(SELECT %1)").arg(cols.join(QStringLiteral(", ")));
}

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

// The transaction's mark on PostgreSQL that its set-aside changes are in `k`'s months.
QString foldedMark(const Kept& k) { return QStringLiteral("sumvera.%1folded").arg(k.prefix); }

// The changes of a SQLite row trigger's few lines into `target`, each line added into its
// key's row in turn (an upsert takes rows one by one): a sum first would sort the lines of
// every row of a bulk load.
QString addEachLine(const Dialect& d, const Kept& k, const QString& target, const QString& lines) {
    QStringList keys, nets, added;
    for (const QString& n : keyNames(k)) keys << QStringLiteral("z.") + n;
    for (int i = 0; i < k.amounts.size(); ++i) {
        nets << d.exactAdd({QStringLiteral("z.p%1").arg(i), d.exactNegate(QStringLiteral("z.m%1").arg(i))});
        const QString& name = k.amounts[i].name;
        added << QStringLiteral("%1 = %2").arg(name, d.exactAdd({name, QStringLiteral("excluded.") + name}));
    }
    return QStringLiteral(
               "INSERT INTO %1 (%2, %3) SELECT %4, %5 FROM (%6) z WHERE 1 = 1 ON CONFLICT (%2) DO UPDATE "
               "SET %7")
        .arg(target, keyNames(k).join(QStringLiteral(", ")), amountNames(k).join(QStringLiteral(", ")),
             keys.join(QStringLiteral(", ")), nets.join(QStringLiteral(", ")), lines, added.join(QStringLiteral(", ")));
}

// The changes `lines` give, summed per key and month, into `target`.
QString addLines(const Dialect& d, const Kept& k, const QString& target, const QString& lines) {
    QStringList keys;
    for (const QString& n : keyNames(k)) keys << QStringLiteral("z.") + n;
    QStringList sums, nonZero, added;
    for (int i = 0; i < k.amounts.size(); ++i) {
        const QString sum = d.netSum(QStringLiteral("z.p%1").arg(i), QStringLiteral("z.m%1").arg(i));
        sums << sum;
        nonZero << sum + QStringLiteral(" <> 0");
        const QString& name = k.amounts[i].name;
        added << QStringLiteral("%1 = %2").arg(name, d.exactAdd({name, QStringLiteral("excluded.") + name}));
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %4, %5 FROM (%6) z WHERE 1 = 1 GROUP BY %4")
                      .arg(target, keyNames(k).join(QStringLiteral(", ")), amountNames(k).join(QStringLiteral(", ")),
                           keys.join(QStringLiteral(", ")), sums.join(QStringLiteral(", ")), lines);
    if (d.engine() == DbEngine::PostgreSQL)
        return sql + QStringLiteral(" HAVING ") + nonZero.join(QStringLiteral(" OR "));
    return sql + QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
                     .arg(keyNames(k).join(QStringLiteral(", ")), added.join(QStringLiteral(", ")));
}

// The lines (shaped) copied into `k`'s held moves as they are, each its net per amount.
QString setAsideLines(const Kept& k, const QString& lines) {
    QStringList cols;
    for (const QString& n : keyNames(k)) cols << QStringLiteral("z.") + n;
    for (int i = 0; i < k.amounts.size(); ++i) cols << QStringLiteral("z.p%1 - z.m%1").arg(i);
    return QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %4 FROM (%5) z")
        .arg(heldMoves(k), keyNames(k).join(QStringLiteral(", ")), amountNames(k).join(QStringLiteral(", ")),
             cols.join(QStringLiteral(", ")), lines);
}

Column column(const QString& name, Type type, bool notNull, const QString& defaultValue = QString()) {
    Column c;
    c.name = name;
    c.type = type;
    c.notNull = notNull;
    c.defaultValue = defaultValue;
    return c;
}

Table keptTable(const Kept& k, const QString& name, bool keyed) {
    Table t;
    t.name = name;
    for (const Key& key : k.keys) t.columns << column(key.name, key.type, true);
    t.columns << column(QStringLiteral("monthno"), Type::Int, true);
    for (const Amount& a : k.amounts) t.columns << column(a.name, Type::Money, true, QStringLiteral("0"));
    if (keyed) t.key = keyNames(k);
    return t;
}

QString ifMissing(const QString& create) {
    QString out = create;
    out.replace(0, QStringLiteral("CREATE TABLE ").size(), QStringLiteral("CREATE TABLE IF NOT EXISTS "));
    return out;
}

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

// A table of one mark column, its rows a transaction's flag.
QString markTableSql(const Dialect& d, const QString& name) {
    Table t;
    t.name = name;
    t.columns << column(QStringLiteral("mark"), Type::Int, false);
    return ifMissing(Registry::instance().createTableSql(t, d));
}

QStringList triggerNames(const Dialect& d, const Kept& k) {
    QStringList out;
    for (const Source& s : sources(d, k))
        for (const char* op : {"ins", "upd", "del"})
            out << k.prefix + s.table.toLower() + QLatin1Char('_') + QLatin1String(op);
    if (d.engine() == DbEngine::PostgreSQL) out << k.prefix + QStringLiteral("fold");
    return out;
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
    QString change = changeAtCommit(d, k, all);
    if (!k.hold.isEmpty()) {
        // A held run's moves, a line a row.
        const QString names =
            keyNames(k).join(QStringLiteral(", ")) + QStringLiteral(", ") + amountNames(k).join(QStringLiteral(", "));
        *taken << QStringLiteral("d_held AS (DELETE FROM %1%2 RETURNING %3)").arg(heldMoves(k), kOwnRows, names);
        QStringList cols = keyNames(k);
        for (int i = 0; i < k.amounts.size(); ++i)
            cols << QStringLiteral("%1 AS p%2").arg(k.amounts[i].name).arg(i) << QStringLiteral("0 AS m%1").arg(i);
        change += QStringLiteral(" UNION ALL SELECT %1 FROM d_held").arg(cols.join(QStringLiteral(", ")));
    }
    return change;
}

// The change added to the months in one statement in key order, the last thing the
// transaction locks. The codes are grouped and ordered by their lower case as bytes, each
// lowered once, the classes their case-blind type compares equal (it lowers both sides at
// every comparison); every fold orders its month rows alike, so two folds still lock them
// in one order. A code is written as the class's least spelling.
QString capturedFold(const Dialect& d, const Kept& k, const QStringList& taken, const QString& change) {
    QStringList keys, grouped, sums, nonZero, added;
    for (const Key& key : k.keys) {
        const QString z = QStringLiteral("z.") + key.name;
        if (key.type == Type::Text) {
            keys << QStringLiteral("MIN(CAST(%1 AS TEXT) COLLATE \"C\")").arg(z);
            grouped << QStringLiteral("lower(CAST(%1 AS TEXT)) COLLATE \"C\"").arg(z);
        } else {
            keys << z;
            grouped << z;
        }
    }
    keys << QStringLiteral("z.monthno");
    grouped << QStringLiteral("z.monthno");
    for (int i = 0; i < k.amounts.size(); ++i) {
        const QString sum = d.netSum(QStringLiteral("z.p%1").arg(i), QStringLiteral("z.m%1").arg(i));
        sums << sum;
        nonZero << sum + QStringLiteral(" <> 0");
        added << QStringLiteral("%1 = %2.%1 + EXCLUDED.%1").arg(k.amounts[i].name, k.table);
    }
    return QStringLiteral(
               "WITH %1 INSERT INTO %2 (%3, %4) SELECT %5, %6 FROM (%7) z GROUP BY %8 HAVING %9 ORDER BY %8 "
               "ON CONFLICT (%3) DO UPDATE SET %10")
        .arg(taken.join(QStringLiteral(", ")), k.table, keyNames(k).join(QStringLiteral(", ")),
             amountNames(k).join(QStringLiteral(", ")), keys.join(QStringLiteral(", ")),
             sums.join(QStringLiteral(", ")), change, grouped.join(QStringLiteral(", ")),
             nonZero.join(QStringLiteral(" OR ")))
        .arg(added.join(QStringLiteral(", ")));
}

// The fold's function and its trigger at commit.
QStringList capturedFoldTrigger(const Kept& k, const QVector<Source>& all, const QString& fold, bool fresh) {
    // The set-aside rows are joined with each other as well as with the tables; the planner
    // cannot tell their number, and a nested loop over thousands of them on both sides would
    // run without end, so many rows are hashed instead, by a plan made for them: the plan the
    // function keeps is made at the session's first fold, perhaps of one voucher.
    QStringList counted;
    for (const Source& s : all) counted << QStringLiteral("(SELECT COUNT(*) FROM %1%2)").arg(rowsTable(k, s), kOwnRows);
    if (!k.hold.isEmpty()) counted << QStringLiteral("(SELECT COUNT(*) FROM %1%2)").arg(heldMoves(k), kOwnRows);
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION %1fold() RETURNS trigger LANGUAGE plpgsql AS $body$ "
                       "DECLARE loops text := current_setting('enable_nestloop'); BEGIN "
                       "DELETE FROM %2%5; "
                       "IF %3 > 2000 THEN PERFORM set_config('enable_nestloop', 'off', true); "
                       "EXECUTE $fold$%4$fold$; ELSE %4; END IF; "
                       "PERFORM set_config('enable_nestloop', loops, true); "
                       "RETURN NULL; END $body$")
            .arg(k.prefix, k.pending, counted.join(QStringLiteral(" + ")), fold, kOwnRows),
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
    QStringList taken;
    const QString change = takenChange(d, k, all, &taken);
    out << capturedFoldTrigger(k, all, capturedFold(d, k, taken, change), fresh);
    for (const Source& s : all) out << captureTriggers(d, k, s, fresh);
    out.removeAll(QString());
    return out;
}

// SQLite's triggers, a row at a time, adding each line to the months as it is written.
QStringList rowTriggers(const Dialect& d, const Kept& k, bool fresh) {
    QStringList out;
    const QString when =
        k.hold.isEmpty() ? QString() : QStringLiteral(" WHEN NOT EXISTS (SELECT 1 FROM %1)").arg(k.hold);
    for (const Source& s : sources(d, k)) {
        const QString base = k.prefix + s.table.toLower();
        const QString newRow = rowOf(d, s, QStringLiteral("NEW"));
        const QString oldRow = rowOf(d, s, QStringLiteral("OLD"));
        const struct {
            const char* op;
            QString event;
            QString lines;
        } triggers[] = {
            {"ins", QStringLiteral("INSERT"), linesOf(d, k, s, newRow, false)},
            // An update of columns the lines do not read (a cheque's state) moves nothing.
            {"upd", QStringLiteral("UPDATE OF ") + columnsRead(d, s).join(QStringLiteral(", ")),
             linesOf(d, k, s, newRow, false) + QStringLiteral(" UNION ALL ") + linesOf(d, k, s, oldRow, true)},
            {"del", QStringLiteral("DELETE"), linesOf(d, k, s, oldRow, true)},
        };
        for (const auto& t : triggers) {
            const QString name = base + QLatin1Char('_') + QLatin1String(t.op);
            // An update alike in every column the lines read (a header saved again as it
            // was) moves nothing.
            QString condition = when;
            if (QLatin1String(t.op) == QLatin1String("upd"))
                condition = (when.isEmpty() ? QStringLiteral(" WHEN ") : when + QStringLiteral(" AND ")) +
                            readColumnsChanged(d, s);
            if (!fresh) out << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name);
            out << QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW%4 BEGIN %5; END")
                       .arg(name, t.event, s.table, condition, addEachLine(d, k, k.table, t.lines));
        }
    }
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

QStringList statements(const Dialect& d, const Kept& k, bool fresh) {
    const Registry& reg = Registry::instance();
    QStringList out{ifMissing(reg.createTableSql(keptTable(k, k.table, true), d))};
    const bool pg = d.engine() == DbEngine::PostgreSQL;
    // Room left on each page, so that a month row's new amounts are written beside it
    // without a new entry in its key's index (its key never changes).
    if (pg) out << QStringLiteral("ALTER TABLE %1 SET (fillfactor = 70)").arg(k.table);
    if (!k.hold.isEmpty()) out << markTableSql(d, k.hold);
    if (!k.hold.isEmpty() && pg) out << ownRowsSql(k.hold);
    if (!pg) return out + rowTriggers(d, k, fresh);
    if (k.atCommit) return out + capturedStatements(d, k, fresh);
    out << ifMissing(reg.createTableSql(keptTable(k, k.pending, false), d)) << ownRowsSql(k.pending);
    out << pendingFoldTrigger(k, fresh);
    // Every write setting changes aside clears the mark, so that the fold runs again.
    const QString setAside = QStringLiteral("PERFORM set_config('%1', 'n', true); ").arg(foldedMark(k));
    for (const Source& s : sources(d, k)) out << pendingTriggers(d, k, s, setAside, fresh);
    out.removeAll(QString());
    return out;
}

// The mark of this release's triggers: on SQLite their own kept text, on PostgreSQL a
// fingerprint of the statements in the table's comment.
QString fingerprint(const Dialect& d, const Kept& k) {
    return QStringLiteral("sv:") +
           QString::fromLatin1(QCryptographicHash::hash(statements(d, k, true).join(QLatin1Char('\n')).toUtf8(),
                                                        QCryptographicHash::Sha1)
                                   .toHex());
}

bool current(Connection& conn, const Kept& k) {
    const Dialect& d = conn.dialect();
    if (!conn.TableExists(k.table)) return false;
    if (d.engine() == DbEngine::PostgreSQL) {
        if (conn.Scalar(QStringLiteral("SELECT obj_description(CAST(? AS regclass), 'pg_class')"), {k.table.toLower()})
                .toString() != fingerprint(d, k))
            return false;
        // Every trigger still there: a table made again loses its own.
        const QStringList names = triggerNames(d, k);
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
    for (const QString& sql : statements(d, k, true))
        if (sql.startsWith(QLatin1String("CREATE TRIGGER"))) wanted << sql;
    QStringList held;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE ? "
                                            "ORDER BY name"),
                             {k.prefix + QLatin1Char('%')});
    while (q.next()) held << q.value(0).toString();
    std::sort(wanted.begin(), wanted.end());
    std::sort(held.begin(), held.end());
    return held == wanted;
}

void rebuild(Connection& conn, const Kept& k) {
    const Dialect& d = conn.dialect();
    if (d.engine() == DbEngine::PostgreSQL) {
        // Held to the end: a workstation's changes are added at its commit, after this.
        conn.Execute(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(k.table));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.pending));
        if (k.atCommit)
            for (const Source& s : sources(d, k)) conn.Execute(QStringLiteral("DELETE FROM %1").arg(rowsTable(k, s)));
        if (k.atCommit && !k.hold.isEmpty()) conn.Execute(QStringLiteral("DELETE FROM %1").arg(heldMoves(k)));
    }
    conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
    conn.Execute(addLines(d, k, k.table, shaped(d, k, QStringLiteral("SELECT * FROM ") + k.rebuildFrom, false)));
}

}  // namespace

int bookMonthOf(const QDate& day) {
    if (!day.isValid()) return 0;
    return day.year() * 100 + day.month();
}

QStringList bookMonthStatements(const Dialect& d, bool fresh) {
    QStringList out;
    for (const Kept& k : keptTables()) out << statements(d, k, fresh);
    return out;
}

QStringList bookMonthMark(const Dialect& d) {
    if (d.engine() != DbEngine::PostgreSQL) return {};
    QStringList out;
    for (const Kept& k : keptTables())
        out << QStringLiteral("COMMENT ON TABLE %1 IS '%2'").arg(k.table, fingerprint(d, k));
    return out;
}

bool bookMonthsCurrent(Connection& conn) {
    for (const Kept& k : keptTables())
        if (!current(conn, k)) return false;
    return true;
}

void installBookMonths(Connection& conn) {
    const Dialect& d = conn.dialect();
    for (const Kept& k : keptTables()) {
        if (!current(conn, k)) {
            if (d.engine() != DbEngine::PostgreSQL) {
                // Triggers of another release go first.
                QStringList names;
                QSqlQuery q =
                    conn.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ?"),
                               {k.prefix + QLatin1Char('%')});
                while (q.next()) names << q.value(0).toString();
                for (const QString& n : names) conn.Execute(QStringLiteral("DROP TRIGGER %1").arg(n));
            }
            QStringList mark;
            if (d.engine() == DbEngine::PostgreSQL)
                mark << QStringLiteral("COMMENT ON TABLE %1 IS '%2'").arg(k.table, fingerprint(d, k));
            conn.ExecuteAll(statements(d, k, false) + mark);
        }
        rebuild(conn, k);
    }
}

void writeJournalInBulk(Connection& conn, const QString& keys, const QVariantList& values,
                        const std::function<void()>& write) {
    const Dialect& d = conn.dialect();
    const Kept& k = keptTables()[1];
    const bool pg = d.engine() == DbEngine::PostgreSQL;
    // Held only inside a transaction, whose end takes the hold row with it, and on PostgreSQL
    // only before the transaction set rows aside: the fold at commit reads the tables as the
    // transaction leaves them, which a set-aside row of a voucher the run then changes
    // without a trace would miscount.
    const auto setAside = [&] {
        return conn.Scalar(
                       QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1%2 LIMIT 1) x").arg(k.pending, kOwnRows))
                   .toLongLong() > 0;
    };
    if (conn.TransactionLevel() == 0 || !current(conn, k) || (pg && setAside())) {
        write();
        return;
    }
    const QVector<Source> all = sources(d, k);
    const auto vouchers = std::find_if(all.begin(), all.end(), [](const Source& s) {
        return s.table.compare(QLatin1String("tb_gl_trans"), Qt::CaseInsensitive) == 0;
    });
    const QString scratch = pg ? QStringLiteral("pg_temp.tmp_gl_bulk_keys") : QStringLiteral("temp.tmp_gl_bulk_keys");
    conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(scratch));
    conn.Execute(
        QStringLiteral("CREATE TEMP TABLE tmp_gl_bulk_keys AS SELECT bookid, docno FROM tb_gl_trans WHERE 1 = 0"));
    conn.Execute(QStringLiteral("INSERT INTO %1 (bookid, docno) ").arg(scratch) + keys, values);
    if (pg) conn.Execute(QStringLiteral("ANALYZE %1").arg(scratch));
    const QString rows =
        QStringLiteral("(SELECT * FROM tb_gl_trans WHERE (bookid, docno) IN (SELECT bookid, docno FROM %1))")
            .arg(scratch);
    // On PostgreSQL the moves are set aside line by line and summed at commit with the rest
    // of the transaction's change, in key order: no month row is locked before the commit,
    // and the lines are grouped once. On SQLite each line is added into its month in turn:
    // grouping first would sort every line of the run.
    // The lines of many vouchers are hashed, not looked up voucher by voucher: statistics
    // taken while the run's own rows were still unseen can tell the planner the lines are
    // few, and a loop over them per voucher would run for hours.
    const bool many =
        pg && conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(scratch)).toLongLong() > kHashedKeys;
    const auto move = [&](bool undo) {
        const QString lines = linesOf(d, k, *vouchers, rows, undo);
        if (!many) {
            conn.Execute(pg ? setAsideLines(k, lines) : addEachLine(d, k, k.table, lines));
            return;
        }
        const QString loops = conn.Scalar(QStringLiteral("SELECT current_setting('enable_nestloop')")).toString();
        conn.Execute(QStringLiteral("SELECT set_config('enable_nestloop', 'off', true)"));
        conn.Execute(setAsideLines(k, lines));
        conn.Execute(QStringLiteral("SELECT set_config('enable_nestloop', ?, true)"), {loops});
    };
    move(true);
    conn.Execute(QStringLiteral("INSERT INTO %1 (mark) VALUES (1)").arg(k.hold));
    write();
    conn.Execute(QStringLiteral("DELETE FROM %1%2").arg(k.hold, pg ? kOwnRows : QString()));
    move(false);
    if (pg) conn.Execute(QStringLiteral("INSERT INTO %1 (mark) VALUES (1)").arg(k.pending));
    conn.Execute(QStringLiteral("DROP TABLE %1").arg(scratch));
}

void rebuildBookMonths(Connection& conn) {
    for (const Kept& k : keptTables())
        if (conn.TableExists(k.table)) rebuild(conn, k);
}

}  // namespace schema
