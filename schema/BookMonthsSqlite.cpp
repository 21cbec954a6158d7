// The kept months on SQLite: triggers a row at a time add each line to the months as it is
// written, in the writing transaction; this release's triggers are known by their kept text.
#include "db/Connection.h"
#include "db/Dialect.h"
#include "schema/BookMonthsDialect.h"
#include "schema/SqliteTriggers.h"

#include <algorithm>

namespace schema::bookmonths {

namespace {

// A row of a SQLite trigger (NEW or OLD) as a one-row table of the columns the lines read
// (only those: a trigger naming a column the table lacks would refuse every write).
QString rowOf(const Dialect& d, const Source& source, const QString& which) {
    QStringList cols;
    for (const QString& c : columnsRead(d, source)) cols << QStringLiteral("%1.%2 AS %2").arg(which, c);
    return QStringLiteral("(SELECT %1)").arg(cols.join(QStringLiteral(", ")));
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

// A bulk run's lines (q) each added into its key's row in turn, as addEachLine() adds a
// trigger's, with no more work a line than its row needs, a run moving every line of its
// vouchers: the period in one reading of the date, and each amount moved as it is, or negated,
// where its other side is none (a journal line's).
QString addEachBulkLine(const Dialect& d, const Kept& k, const QString& lines, bool undo) {
    QStringList keys, names, amounts, added;
    for (const Key& key : keysOf(d, k)) {
        names << key.name;
        const bool period = key.name == QLatin1String("monthno") || key.name == QLatin1String("dayno");
        keys << (period
                     ? QStringLiteral("CASE WHEN q.docdate IS NULL THEN 0 ELSE CAST(strftime('%1', q.docdate) AS "
                                      "INTEGER) END")
                           .arg(key.name == QLatin1String("dayno") ? QStringLiteral("%Y%m%d") : QStringLiteral("%Y%m"))
                     : key.expr);
    }
    for (const Amount& a : k.amounts) {
        const QString in = undo ? a.minus : a.plus;
        const QString out = undo ? a.plus : a.minus;
        const auto whole = [](const QString& e) { return QStringLiteral("COALESCE(%1, 0)").arg(e); };
        amounts << (out == QLatin1String("0")  ? whole(in)
                    : in == QLatin1String("0") ? d.exactNegate(whole(out))
                                               : d.exactAdd({whole(in), d.exactNegate(whole(out))}));
        added << QStringLiteral("%1 = %2").arg(a.name, d.exactAdd({a.name, QStringLiteral("excluded.") + a.name}));
    }
    return QStringLiteral(
               "INSERT INTO %1 (%2, %3) SELECT %4, %5 FROM (%6) q WHERE %7 ON CONFLICT (%2) DO UPDATE SET %8")
        .arg(k.table, names.join(QStringLiteral(", ")), amountNames(k).join(QStringLiteral(", ")),
             keys.join(QStringLiteral(", ")), amounts.join(QStringLiteral(", ")), lines, k.where,
             added.join(QStringLiteral(", ")));
}

class SqliteBookMonths final : public BookMonthsDialect {
public:
    QString rowsDiffer(const QString& before, const QString& after) const override {
        return QStringLiteral("(%1) IS NOT (%2)").arg(before, after);
    }
    QString addGrouped(const QString& grouped, const QString& keys, const QStringList& /*nonZero*/,
                       const QStringList& added) const override {
        return grouped +
               QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2").arg(keys, added.join(QStringLiteral(", ")));
    }
    QStringList ownTriggers(const Kept& /*k*/) const override { return {}; }
    QStringList keptStatements(const Dialect& d, const Kept& k, bool fresh) const override {
        QStringList out;
        if (!k.hold.isEmpty()) out << markTableSql(d, k.hold);
        return out + rowTriggers(d, k, fresh);
    }
    QStringList markSql(const Dialect& /*d*/, const Kept& /*k*/) const override { return {}; }
    bool triggersCurrent(Connection& conn, const Kept& k) const override {
        QStringList wanted;
        for (const QString& sql : statements(conn.dialect(), k, true))
            if (sql.startsWith(QLatin1String("CREATE TRIGGER"))) wanted << sql;
        QStringList held = sqliteTriggerTexts(conn, k.prefix);
        std::sort(wanted.begin(), wanted.end());
        std::sort(held.begin(), held.end());
        return held == wanted;
    }
    void dropStaleTriggers(Connection& conn, const Kept& k) const override { dropSqliteTriggers(conn, k.prefix); }
    // A column's declared type names only its affinity, which the wider numeric keeps: the
    // exact functions store a sum of any width in it as it is.
    QStringList widenedAmounts(const Dialect& /*d*/, const Kept& /*k*/) const override { return {}; }
    void clearWaiting(Connection& /*conn*/, const Kept& /*k*/) const override {}

    bool setAside(Connection& /*conn*/, const Kept& /*k*/) const override { return false; }
    QString bulkKeysTable() const override { return QStringLiteral("temp.tmp_gl_bulk_keys"); }
    // Each line added into its month in turn: grouping first would sort every line of the run.
    void moveLines(Connection& conn, const Kept& k, const QString& lines, bool undo,
                   const QVariantList& values) const override {
        conn.Execute(addEachBulkLine(conn.dialect(), k, lines, undo), values);
    }
    QString ownRows() const override { return QString(); }
    void bulkMovesDone(Connection& /*conn*/, const Kept& /*k*/) const override {}
};

}  // namespace

const BookMonthsDialect& sqliteBookMonths() {
    static const SqliteBookMonths part;
    return part;
}

}  // namespace schema::bookmonths
