#include "bench/FormWalk.h"

#include <QSqlError>
#include <QSqlRecord>

namespace bench {

QSqlQuery preparedQuery(Connection& conn, const QString& sql) {
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    require(q.prepare(sql), [&] { return q.lastError().text(); });
    return q;
}

QStringList readRecord(QSqlQuery& q, const QVariantList& params, QVariantList& shown) {
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
    require(q.exec() && q.next(), QStringLiteral("no row: ") + q.lastQuery());
    shown.clear();
    QStringList values;
    for (int i = 0; i < q.record().count(); ++i) {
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
        require(m_nameAt > 0, QStringLiteral("no name column"));
    }
    m_rewrite = preparedQuery(
        conn, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, columns.join(QStringLiteral(", ")), key));
}

void BareTable::rewrite(QVariantList& shown, const QString& key) {
    shown[m_nameAt] = renamedOrBack(shown[m_nameAt].toString());
    for (int i = 1; i < shown.size(); ++i) m_rewrite.bindValue(i - 1, shown[i]);
    m_rewrite.bindValue(int(shown.size()) - 1, key);
    require(m_rewrite.exec(), [&] { return m_rewrite.lastError().text(); });
}

BareRecordWalk bareRecordWalk(const BareWindowPlan& plan, BareTable& table, int moves,
                              const std::function<QString(int)>& keyOf, const BareRow& row) {
    BareRecordWalk s;
    s.open = steadyFastestMsOf([&] {
        BareWindow w(plan);
        row(table.first, w, {});
        w.show();
    });
    s.form = std::make_unique<BareWindow>(plan);
    BareWindow& form = *s.form;
    form.show();
    s.last = steadyFastestMsOf([&] { row(table.last, form, {}); });
    s.first = steadyFastestMsOf([&] { row(table.first, form, {}); });
    QString at;
    s.next = steadyFastestMsOf([&] {
                 at = keyOf(0);
                 for (int i = 0; i < moves; ++i) at = row(table.next, form, {at});
             }) /
             moves;
    require(at == keyOf(moves), QStringLiteral("the engine's moves ended on ") + at);
    return s;
}

}  // namespace bench
