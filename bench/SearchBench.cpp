// The search window over the customer table: filling the window, finding as the user
// types, sorting and moving to the last row, against the engine reading or finding the
// same rows itself. The finds are typed as soon as the window shows, before its idle-time
// work; that work is timed apart, while the user then looks at the window.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Customers.h"
#include "db/DbValue.h"
#include "widgets/QuerySource.h"
#include "widgets/SearchData.h"
#include "widgets/frmSearch.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace bench {

namespace {

const QString kColumns = QStringLiteral("id, name, credit_money, credit_term, province");
const QString kCaptions = QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า,วงเงิน,เครดิต,จังหวัด|id,name,credit_money,credit_term,province");

QString currentId(frmSearch& w) {
    return w.Adodc1->CurrentRow() < 0 ? QString() : textFromDb(w.Adodc1->Value(QStringLiteral("id")));
}

// The engine alone: the query run and up to limit rows read (every value); -1 reads all.
double bareRead(Connection& conn, const QString& sql, const QVariantList& params = {}, int limit = -1) {
    return fastestMsOf([&] {
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        require(q.prepare(sql), q.lastError().text());
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
        require(q.exec(), q.lastError().text());
        const int columns = q.record().count();
        for (int n = 0; (limit < 0 || n < limit) && q.next(); ++n)
            for (int c = 0; c < columns; ++c) q.value(c);
    });
}

Result run(BenchDatabase& db, Size size) {
    const int rows = size == Size::Full ? 100000 : 2000;
    Connection& conn = db.conn;
    createCustomerTable(conn);
    Result r;
    const QString sql = QStringLiteral("SELECT %1 FROM tb_ar_person").arg(kColumns);
    require(gobjConnection().Open(db.connectionText().toString()), gobjConnection().lastError());
    // The first window of the run loads what every window shares.
    fillCustomers(conn, 0, 30);
    gfnSearchWindowHook = [](frmSearch& w) { w.cmdCancel->click(); };
    SearchData(sql, QStringLiteral("id"), QString(), kCaptions, 10, QVariant());

    const double fill = msOf([&] { fillCustomers(conn, 30, rows); });
    r.notes << QStringLiteral("%1 customers written in %2 ms (one transaction, prepared insert)")
                   .arg(count(rows))
                   .arg(fill, 0, 'f', 0);

    const QString early = customerKey(10).left(6);  // among the first rows read
    const QString none = customerKey(1) + QLatin1Char('x');
    const QString last = customerKey(rows - 1);
    const QString part = customerName(rows * 3 / 4).mid(10, 5);  // inside a name

    double shown = 0, foundEarly = 0, foundNone = 0, foundHeld = 0, sorted = 0, foundName = 0, toLast = 0,
           foundPart = 0;
    double idleShown = 0;  // the window's work in idle time while the user looks
    int readWhenShown = 0;
    QString countText, atEarly, atNone, atHeld, atName, atPart;
    const QString lateName = customerName(rows - 2);
    Stopwatch total;
    gfnSearchWindowHook = [&](frmSearch& w) {
        shown = total.lap();
        readWhenShown = w.Adodc1->BatchSize();
        // Typed at once, as a user typing ahead or a scanner does: no idle-time work yet.
        w.chkSection->setChecked(false);
        Stopwatch t;
        w.txtFind->setText(early);
        foundEarly = t.lap();
        atEarly = currentId(w);
        w.txtFind->setText(none);
        foundNone = t.lap();
        atNone = currentId(w);
        w.txtFind->setText(last);  // the last row
        foundHeld = t.lap();
        atHeld = currentId(w);
        w.DataGrid_HeadClick(1);
        sorted = t.lap();
        w.txtFind->setText(lateName);
        foundName = t.lap();
        atName = currentId(w);
        idleShown = userPause([&] { return w.Adodc1->IsComplete(); });
        countText = w.lblRecordCount->text();
        t.lap();
        w.Adodc1->MoveLast();
        toLast = t.lap();
        require(w.Adodc1->CurrentRow() == rows - 1, QStringLiteral("the last row is not the last"));
        w.Adodc1->MoveFirst();
        t.lap();
        w.chkSection->setChecked(true);
        w.txtFind->setText(part);
        foundPart = t.lap();
        atPart = currentId(w);
        w.cmdOk->click();
    };
    const QString picked = SearchData(sql, QStringLiteral("id"), QString(), kCaptions, 10, QVariant());
    gfnSearchWindowHook = nullptr;
    gobjConnection().Close();

    require(countText == QStringLiteral("ALL DATA : ") + count(rows),
            QStringLiteral("the window counted \"%1\"").arg(countText));
    require(atEarly == customerKey(10), QStringLiteral("typing %1 found \"%2\"").arg(early, atEarly));
    require(atNone.isEmpty(), QStringLiteral("typing %1 found \"%2\"").arg(none, atNone));
    require(atHeld == last, QStringLiteral("typing %1 found \"%2\"").arg(last, atHeld));
    require(atName == customerKey(rows - 2), QStringLiteral("typing %1 found \"%2\"").arg(lateName, atName));
    require(!atPart.isEmpty() && picked == atPart,
            QStringLiteral("the part %1 found \"%2\" and the window gave \"%3\"").arg(part, atPart, picked));

    // The engine alone, on the same rows.
    const QString byKey = sql + QStringLiteral(" ORDER BY id");
    const double bareCount = fastestMsOf([&] { conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ar_person")); });
    const double bareFirst = bareRead(conn, byKey + QStringLiteral(" LIMIT %1").arg(readWhenShown));
    const double bareAll = bareRead(conn, byKey);
    const QString nameKey = conn.dialect().textSortKey(QStringLiteral("name"));
    const double bareSeekName = bareRead(
        conn,
        QStringLiteral("SELECT %1 FROM tb_ar_person WHERE %2 >= ? ORDER BY %2, id LIMIT 1").arg(kColumns, nameKey),
        {lateName.toLower()});
    const double bareSeek = bareRead(
        conn, QStringLiteral("SELECT %1 FROM tb_ar_person WHERE id >= ? ORDER BY id LIMIT 1").arg(kColumns), {last});
    const double bareByName = bareRead(conn, QStringLiteral("SELECT %1 FROM tb_ar_person ORDER BY %2, id LIMIT %3")
                                                 .arg(kColumns, nameKey)
                                                 .arg(readWhenShown));
    const double bareLastPage =
        bareRead(conn, QStringLiteral("SELECT %1 FROM tb_ar_person ORDER BY %2 DESC, id DESC LIMIT %3")
                           .arg(kColumns, nameKey)
                           .arg(readWhenShown));
    const double barePart = bareRead(
        conn, QStringLiteral("SELECT %1 FROM tb_ar_person WHERE name LIKE ? ORDER BY name LIMIT 1").arg(kColumns),
        {QLatin1Char('%') + part + QLatin1Char('%')});

    const QString readAll = QStringLiteral("read every row");
    const QString seek = QStringLiteral("find one row by key");
    r.figures << Figure{QStringLiteral("window shown (query, first %1 rows)").arg(readWhenShown),
                        shown,
                        {{QStringLiteral("read as many rows"), bareFirst}}}
              << Figure{QStringLiteral("find typed at once: match in the first rows"), foundEarly, {{seek, bareSeek}}}
              << Figure{QStringLiteral("find typed at once: no match"),
                        foundNone,
                        {{seek, bareSeek}, {readAll, bareAll}}}
              << Figure{QStringLiteral("find typed at once: the last row"), foundHeld, {{seek, bareSeek}}}
              << Figure{QStringLiteral("sort by another column"),
                        sorted,
                        {{QStringLiteral("read the first page by name"), bareByName}}}
              << Figure{QStringLiteral("find typed at once: a name near the end"),
                        foundName,
                        {{QStringLiteral("find one row by name"), bareSeekName}}}
              << Figure{QStringLiteral("  then in idle time: marks and count"),
                        idleShown,
                        {{QStringLiteral("count the rows"), bareCount}}}
              << Figure{QStringLiteral("move to the last row"),
                        toLast,
                        {{QStringLiteral("read the last page by name"), bareLastPage}}}
              << Figure{QStringLiteral("part of a name"), foundPart, {{QStringLiteral("find it with LIKE"), barePart}}};
    return r;
}

}  // namespace

Benchmark searchBenchmark() {
    return {QStringLiteral("search"),
            QStringLiteral(
                "the search window over 100,000 customers (small: 2,000) against the engine reading the same rows"),
            run};
}

}  // namespace bench
