/*
 * Times a form's record steps and saves done bare on one table, as a yardstick for the form
 * itself. BareTable prepares its statements once; bareRecordWalk hands them in turn to the
 * caller's row function with a fresh window for each walk, and keeps the fastest time of each
 * step. A list filled by readRecord is what rewrite expects: a whole row in SELECT * order, key
 * first. SQL that fails, or a walk that ends on the wrong record, stops the benchmark through
 * require.
 */
#include "bench/FormWalk.h"

#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <limits>
#include <utility>

namespace bench {

IdleTurns leftToIdle() {
    // The predicate answers false at its first call and true from the second on, because exchange
    // hands back the old value.
    bool turned = false;
    return idleTurns([&] { return std::exchange(turned, true); });
}

QSqlQuery preparedQuery(Connection& conn, const QString& sql) {
    QSqlQuery q(conn.database());
    // Set ahead of prepare, since Qt wants the mode chosen before the statement is prepared or
    // run.
    q.setForwardOnly(true);
    require(q.prepare(sql), [&] { return q.lastError().text(); });
    return q;
}

QStringList readRecord(QSqlQuery& q, const QVariantList& params, QVariantList& shown) {
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
    require(q.exec() && q.next(), QStringLiteral("no row: ") + q.lastQuery());
    shown.clear();
    QStringList values;
    const int columns = q.record().count();  // a record made once: each call builds its fields anew
    for (int i = 0; i < columns; ++i) {
        shown << q.value(i);
        values << shown.last().toString();
    }
    return values;
}

BareTable::BareTable(Connection& conn, const QString& table, const QString& key, const QString& name) {
    const QString select = QStringLiteral("SELECT * FROM %1 ").arg(table);
    first = preparedQuery(conn, select + QStringLiteral("ORDER BY %1 LIMIT 1").arg(key));
    last = preparedQuery(conn, select + QStringLiteral("ORDER BY %1 DESC LIMIT 1").arg(key));
    next = preparedQuery(conn, select + QStringLiteral("WHERE %1 > ? ORDER BY %1 LIMIT 1").arg(key));
    byKey = preparedQuery(conn, select + QStringLiteral("WHERE %1 = ?").arg(key));
    QStringList columns;
    {
        QSqlQuery q = conn.Query(select + QStringLiteral("LIMIT 1"));
        for (int i = 1; i < q.record().count(); ++i) columns << q.record().fieldName(i) + QStringLiteral(" = ?");
        m_nameAt = q.record().indexOf(name);
        // The index must be above 0: -1 means no such column, and 0 is the key, which the update
        // leaves alone.
        require(m_nameAt > 0, QStringLiteral("no name column"));
    }
    m_rewrite = preparedQuery(
        conn, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, columns.join(QStringLiteral(", ")), key));
}

void BareTable::rewrite(QVariantList& shown, const QString& key) {
    shown[m_nameAt] = renamedOrBack(shown[m_nameAt].toString());
    // Placeholders count from 0 and the key column is skipped: with four columns, shown[1] to
    // shown[3] bind at 0 to 2 and the key at 3, in the WHERE.
    for (int i = 1; i < shown.size(); ++i) m_rewrite.bindValue(i - 1, shown[i]);
    m_rewrite.bindValue(int(shown.size()) - 1, key);
    require(m_rewrite.exec(), [&] { return m_rewrite.lastError().text(); });
}

BareRecordWalk bareRecordWalk(const BareWindowPlan& plan, BareTable& table, int moves,
                              const std::function<QString(int)>& keyOf, const BareRow& row) {
    BareRecordWalk s;
    s.open = s.last = s.first = s.next = std::numeric_limits<double>::max();
    // Warmed past PostgreSQL's first plans of each statement first, as steadyFastestMsOf is.
    constexpr int kWarmWalks = 6;
    constexpr int kTimedWalks = 3;
    for (int walk = 0; walk < kWarmWalks + kTimedWalks; ++walk) {
        Stopwatch t;
        auto form = std::make_unique<BareWindow>(plan);
        form->show();
        const double open = t.lap();
        row(table.last, *form, {});
        const double last = t.lap();
        row(table.first, *form, {});
        const double first = t.lap();
        QString at = keyOf(0);
        // The key a move returns is where the next one starts, so one wrong step shows in the
        // check of the final key.
        for (int i = 0; i < moves; ++i) at = row(table.next, *form, {at});
        const double next = t.lap() / moves;
        require(at == keyOf(moves), QStringLiteral("the engine's moves ended on ") + at);
        if (walk < kWarmWalks) continue;
        s.open = std::min(s.open, open);
        s.last = std::min(s.last, last);
        s.first = std::min(s.first, first);
        s.next = std::min(s.next, next);
        // The previous walk's window is destroyed here, after the last lap, so its teardown counts
        // in no step.
        s.form = std::move(form);
    }
    return s;
}

QString shownFieldsNote(const BareWindowPlan& plan) {
    return QStringLiteral(
               "a show writes %1 text fields and captions of the bare window of the form's fields (it has %2 text "
               "fields): those whose texts a show of a record changes in the form's window, as the form writes them")
        .arg(plan.shownFields())
        .arg(plan.textFields());
}

double bareSaveMs(const std::function<void()>& show, const std::function<void()>& save, int runs) {
    constexpr int kWarmRuns = 6;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < kWarmRuns + runs; ++i) {
        show();
        const double ms = msOf(save);
        if (i >= kWarmRuns) best = std::min(best, ms);
    }
    return best;
}

}  // namespace bench
