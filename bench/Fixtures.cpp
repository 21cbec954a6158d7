#include "bench/Fixtures.h"

#include "bench/Bench.h"
#include "core/Maincode.h"
#include "db/Dialect.h"
#include "forms/RecordForm.h"
#include "trading/TradingDocumentForm.h"

#include <QApplication>
#include <QDate>
#include <QToolButton>

namespace bench {

QString numbersBelow(qint64 n) {
    return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1) ").arg(n - 1);
}

QString numbersFrom(qint64 from, qint64 to) {
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) ")
        .arg(from)
        .arg(to - 1);
}

void settleTables(Connection& conn, std::initializer_list<const char*> tables, bool onSqlite) {
    QStringList names;
    for (const char* t : tables) names << QLatin1String(t);
    if (conn.engine() == DbEngine::PostgreSQL) {
        // The test server does not wait for commits to reach the disk, and a vacuum marks no
        // page all visible while the commit of its rows, or of any transaction numbered near
        // them (the analyze's own), has not. A server in use has them on disk by its vacuum:
        // here one commit that writes and waits takes the fill's with it, and the vacuum's
        // commits wait too.
        const QString kept = conn.Scalar(QStringLiteral("SHOW synchronous_commit")).toString();
        conn.Execute(QStringLiteral("SET synchronous_commit = on"));
        Transaction tx(conn);
        conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE bench_flush (x INTEGER) ON COMMIT DROP"));
        tx.commit();
        conn.Execute(QStringLiteral("VACUUM ANALYZE ") + names.join(QStringLiteral(", ")));
        conn.Scalar(QStringLiteral("SELECT set_config('synchronous_commit', ?, false)"), {kept});
    } else if (onSqlite)
        for (const QString& t : names) conn.Execute(QStringLiteral("ANALYZE ") + t);
}

void fillDays(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("CREATE TABLE bench_days (n INTEGER, d %1)")
                     .arg(conn.dialect().columnType(ColumnType::DateTime)));
    int i = 0;
    for (QDate x(2024, 1, 1); x.year() == 2024; x = x.addDays(1), ++i)
        conn.Execute(QStringLiteral("INSERT INTO bench_days (n, d) VALUES (?, ?)"), {i, x});
    tx.commit();
}

std::unique_ptr<TradingDocumentForm> newCreditSaleForm() {
    gbGlRealTime = false;
    auto f = std::make_unique<TradingDocumentForm>(TradingKind::CreditSale);
    f->show();
    QApplication::processEvents();
    require(f->IsLoaded(), QStringLiteral("the credit sale form did not load"));
    f->setRights(UserRights{true, true, true, true});
    f->cmdAddNew->click();
    return f;
}

}  // namespace bench
