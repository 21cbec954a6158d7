#include "schema/BankBookMonths.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/EngineParts.h"
#include "schema/BookMonthsDialect.h"
#include "schema/SchemaRegistry.h"
#include "schema/ViewsBank.h"

#include <QSqlQuery>

#include <algorithm>

namespace schema::bookmonths {

namespace {

QString monthExpr(const Dialect& d, const QString& date) {
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE %2 * 100 + %3 END")
        .arg(date, d.yearOf(date), d.monthOf(date));
}

QString dayExpr(const Dialect& d, const QString& date) {
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE %2 * 10000 + %3 * 100 + %4 END")
        .arg(date, d.yearOf(date), d.monthOf(date), d.dayOf(date));
}

// The period's key: its name, and over a line's row q what it is (with a dialect).
Key periodKey(const Kept& k, const Dialect* d) {
    const bool day = k.grain == Grain::Day;
    const QString date = QStringLiteral("q.docdate");
    return {day ? QStringLiteral("dayno") : QStringLiteral("monthno"), Type::Int,
            !d    ? QString()
            : day ? dayExpr(*d, date)
                  : monthExpr(*d, date)};
}

QVector<Key> keysWithPeriod(const Kept& k, const Dialect* d) {
    QVector<Key> out = k.keys;
    const qsizetype at = k.periodAt < 0 || k.periodAt > out.size() ? out.size() : k.periodAt;
    out.insert(at, periodKey(k, d));
    return out;
}

}  // namespace

// A line select's text on `d` (a registry view's own text for "view:" + its name).
QString selectText(const Dialect& d, const QString& select) {
    if (select.startsWith(QLatin1String("view:"))) return Registry::instance().view(select.mid(5))->select(d);
    return select;
}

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

QVector<Key> keysOf(const Dialect& d, const Kept& k) { return keysWithPeriod(k, &d); }

QStringList keyNames(const Kept& k) {
    QStringList out;
    for (const Key& key : keysWithPeriod(k, nullptr)) out << key.name;
    return out;
}

QStringList amountNames(const Kept& k) {
    QStringList out;
    for (const Amount& a : k.amounts) out << a.name;
    return out;
}

// The lines of `text` (as q) shaped as the kept keys, the period and each amount's plus and
// minus side (p0, m0, ...), swapped when `undo`.
QString shaped(const Dialect& d, const Kept& k, const QString& text, bool undo) {
    QStringList cols;
    for (const Key& key : keysOf(d, k)) cols << QStringLiteral("%1 AS %2").arg(key.expr, key.name);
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

// Whether an updated row differs in a column the lines read: a row alike on both sides (a
// cheque's state changed, a header saved again as it was) moves nothing, and its trigger
// runs nothing.
QString readColumnsChanged(const Dialect& d, const Source& source) {
    QStringList before, after;
    for (const QString& c : columnsRead(d, source)) {
        before << QStringLiteral("OLD.") + c;
        after << QStringLiteral("NEW.") + c;
    }
    return bookMonthsDialect(d).rowsDiffer(before.join(QStringLiteral(", ")), after.join(QStringLiteral(", ")));
}

// The changes of a row trigger's few lines into `target`, each line added into its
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
    return bookMonthsDialect(d).addGrouped(sql, keyNames(k).join(QStringLiteral(", ")), nonZero, added);
}

Column column(const QString& name, Type type, bool notNull, const QString& defaultValue) {
    Column c;
    c.name = name;
    c.type = type;
    c.notNull = notNull;
    c.defaultValue = defaultValue;
    return c;
}

Column amountColumn(const QString& name) {
    Column c = column(name, Type::Numeric, true, QStringLiteral("0"));
    c.length = kSumFigures;
    c.scale = kSumPlaces;
    return c;
}

Table keptTable(const Kept& k, const QString& name, bool keyed) {
    Table t;
    t.name = name;
    for (const Key& key : keysWithPeriod(k, nullptr)) t.columns << column(key.name, key.type, true);
    for (const Amount& a : k.amounts) t.columns << amountColumn(a.name);
    if (keyed) t.key = keyNames(k);
    return t;
}

QString ifMissing(const QString& create) {
    QString out = create;
    out.replace(0, QStringLiteral("CREATE TABLE ").size(), QStringLiteral("CREATE TABLE IF NOT EXISTS "));
    return out;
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
    return out + bookMonthsDialect(d).ownTriggers(k);
}

QStringList statements(const Dialect& d, const Kept& k, bool fresh) {
    const QStringList own{ifMissing(Registry::instance().createTableSql(keptTable(k, k.table, true), d))};
    return own + bookMonthsDialect(d).keptStatements(d, k, fresh);
}

const BookMonthsDialect& sqliteBookMonths();
const BookMonthsDialect& pgBookMonths();

const BookMonthsDialect& bookMonthsDialect(const Dialect& d) {
    return partOfEngine(d, sqliteBookMonths(), pgBookMonths());
}

}  // namespace schema::bookmonths

namespace schema {

using namespace bookmonths;

namespace {

// The columns of a journal line with an account that the journal's months read: its voucher's
// (h) and its own (s).
const QString kJournalLineColumns = QStringLiteral("h.bookid, h.postgl, h.docdate, s.accno, s.amountdr, s.amountcr");

// The lines of the vouchers whose keys (bookid, docno) the select `keys` gives, as the journal's
// months read them: each key's voucher (of those `vouchers` asks, a condition on h, when given),
// then the voucher's lines, each reached by its key whatever the planner counts of the journal
// (its statistics may have been gathered while the run's own rows were unseen, counting none).
QString keyedJournalLines(const Dialect& d, const QString& keys, const QString& vouchers = QString()) {
    const QStringList key{QStringLiteral("bookid"), QStringLiteral("docno")};
    const QString on = QStringLiteral("h.bookid = k.bookid AND h.docno = k.docno") +
                       (vouchers.isEmpty() ? QString() : QStringLiteral(" AND ") + vouchers);
    return QStringLiteral("SELECT %1 FROM (%2) k").arg(kJournalLineColumns, keys) +
           d.keyedRowsSql(QStringLiteral("tb_gl_trans"), QStringLiteral("h"),
                          QStringLiteral("h.bookid, h.docno, h.postgl, h.docdate"), key, on, QString()) +
           d.keyedRowsSql(QStringLiteral("tb_gl_transsub"), QStringLiteral("s"),
                          QStringLiteral("s.accno, s.amountdr, s.amountcr"),
                          key + QStringList{QStringLiteral("rowitem")},
                          QStringLiteral("s.bookid = h.bookid AND s.docno = h.docno"), QString());
}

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
                    {QStringLiteral("SELECT %1 FROM tb_gl_trans h INNER JOIN tb_gl_transsub s ON h.bookid = "
                                    "s.bookid AND h.docno = s.docno")
                         .arg(kJournalLineColumns)},
                    QStringLiteral("q.accno IS NOT NULL"),
                    QStringLiteral("v_gl_listtrans"),
                    true,
                    QStringLiteral("tb_gl_bookmonth_hold")};
        // The posted lines per account and day, so that the days of a part month are summed
        // from a row a day rather than from every line of them. Only the posted: a voucher is
        // saved unposted and posted by a run, so a save of one moves no day. Its triggers'
        // names sort before the months' own: on PostgreSQL every transaction folds the days
        // first.
        Kept days = ledger;
        days.table = kLedgerDayTable;
        days.pending = QStringLiteral("tb_gl_bookday_moves");
        days.prefix = QStringLiteral("tg_glday_");
        days.keys = {ledger.keys[0]};
        days.where = QStringLiteral("q.accno IS NOT NULL AND q.postgl = 1");
        // A post's moves read the lines of the posted vouchers alone: before the post they are
        // unposted and count for no day.
        days.bulkVouchers = QStringLiteral("h.postgl = 1");
        days.postedOnly = true;
        days.hold = QStringLiteral("tb_gl_bookday_hold");
        days.grain = Grain::Day;
        return QVector<Kept>{bank, days, ledger};
    }();
    return kept;
}

// The journal's kept tables, each held back and moved alike by a bulk run: the days first.
QVector<const Kept*> journalKept() {
    const QVector<Kept>& all = keptTables();
    return {&all[1], &all[2]};
}

bool current(Connection& conn, const Kept& k) {
    return conn.TableExists(k.table) && bookMonthsDialect(conn.dialect()).triggersCurrent(conn, k);
}

// The rows summed again from the lines. With `keepRows` every row there stays, a month the
// lines no longer hold at zero: only what the lines change is changed.
void rebuild(Connection& conn, const Kept& k, bool keepRows = false) {
    const Dialect& d = conn.dialect();
    bookMonthsDialect(d).clearWaiting(conn, k);
    const QString keys = keyNames(k).join(QStringLiteral(", "));
    const QString held = QStringLiteral("tmp_kept_month_keys");
    if (keepRows) {
        conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(held));
        conn.Execute(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2 FROM %3").arg(held, keys, k.table));
    }
    conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
    conn.Execute(addLines(d, k, k.table, shaped(d, k, QStringLiteral("SELECT * FROM ") + k.rebuildFrom, false)));
    if (!keepRows) return;
    QStringList same;
    for (const QString& n : keyNames(k)) same << QStringLiteral("t.%1 = h.%1").arg(n);
    conn.Execute(
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 h WHERE NOT EXISTS (SELECT 1 FROM %1 t WHERE %4)")
            .arg(k.table, keys, held, same.join(QStringLiteral(" AND "))));
    conn.Execute(QStringLiteral("DROP TABLE %1").arg(held));
}

}  // namespace

int bookMonthOf(const QDate& day) {
    if (!day.isValid()) return 0;
    return day.year() * 100 + day.month();
}

int bookDayOf(const QDate& day) {
    if (!day.isValid()) return 0;
    return day.year() * 10000 + day.month() * 100 + day.day();
}

QStringList bookMonthStatements(const Dialect& d, bool fresh) {
    QStringList out;
    for (const Kept& k : keptTables()) out << statements(d, k, fresh);
    return out;
}

QStringList bookMonthMark(const Dialect& d) {
    QStringList out;
    for (const Kept& k : keptTables()) out << bookMonthsDialect(d).markSql(d, k);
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
            const BookMonthsDialect& part = bookMonthsDialect(d);
            part.dropStaleTriggers(conn, k);
            conn.ExecuteAll(statements(d, k, false) + part.widenedAmounts(d, k) + part.markSql(d, k));
        }
        rebuild(conn, k, true);
    }
}

void writeJournalInBulk(Connection& conn, const QString& keys, const QVariantList& values,
                        const std::function<void()>& write) {
    JournalBulkWrite bulk(conn);
    if (!bulk.held()) {
        write();
        return;
    }
    // The keys read once, before the write: a write may change what the select finds.
    const BookMonthsDialect& part = bookMonthsDialect(conn.dialect());
    const QString scratch = part.bulkKeysTable();
    conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(scratch));
    conn.Execute(
        QStringLiteral("CREATE TEMP TABLE tmp_gl_bulk_keys AS SELECT bookid, docno FROM tb_gl_trans WHERE 1 = 0"));
    const bool any = conn.Execute(QStringLiteral("INSERT INTO %1 (bookid, docno) ").arg(scratch) + keys, values) > 0;
    const QString loaded = QStringLiteral("SELECT bookid, docno FROM %1").arg(scratch);
    if (any) bulk.move(loaded, {}, true);
    write();
    if (any) bulk.move(loaded, {}, false);
    conn.Execute(QStringLiteral("DROP TABLE %1").arg(scratch));
    bulk.done();
}

JournalBulkWrite::JournalBulkWrite(Connection& conn) : m_conn(conn) {
    // Held only inside a transaction, whose end takes the hold row with it, and on PostgreSQL
    // only before the transaction set rows aside: the fold at commit reads the tables as the
    // transaction leaves them, which a set-aside row of a voucher the run then changes
    // without a trace would miscount. A kept table not held keeps itself by its triggers.
    if (conn.TransactionLevel() == 0) return;
    const BookMonthsDialect& part = bookMonthsDialect(conn.dialect());
    for (const Kept* k : journalKept()) {
        if (!current(conn, *k) || part.setAside(conn, *k)) continue;
        conn.Execute(QStringLiteral("INSERT INTO %1 (mark) VALUES (1)").arg(k->hold));
        m_held << k->table;
    }
}

void JournalBulkWrite::leaving(const QString& keys, const QVariantList& values) { move(keys, values, true); }

void JournalBulkWrite::leavingUnposted(const QString& keys, const QVariantList& values) {
    move(keys, values, true, true);
}

void JournalBulkWrite::arriving(const QString& keys, const QVariantList& values) { move(keys, values, false); }

void JournalBulkWrite::move(const QString& keys, const QVariantList& values, bool undo, bool unposted) {
    const Dialect& d = m_conn.dialect();
    for (const Kept* k : journalKept())
        if (m_held.contains(k->table) && !(unposted && k->postedOnly))
            bookMonthsDialect(d).moveLines(m_conn, *k, keyedJournalLines(d, keys, k->bulkVouchers), undo, values);
}

void JournalBulkWrite::done() {
    const BookMonthsDialect& part = bookMonthsDialect(m_conn.dialect());
    for (const Kept* k : journalKept()) {
        if (!m_held.contains(k->table)) continue;
        m_conn.Execute(QStringLiteral("DELETE FROM %1%2").arg(k->hold, part.ownRows()));
        part.bulkMovesDone(m_conn, *k);
    }
    m_held.clear();
}

void rebuildBookMonths(Connection& conn) {
    for (const Kept& k : keptTables())
        if (conn.TableExists(k.table)) rebuild(conn, k);
}

}  // namespace schema
