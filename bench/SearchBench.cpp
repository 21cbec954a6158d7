// The search window over the customer table: filling the window, finding as the user
// types, sorting and moving to the last row, against the engine reading or finding the
// same rows itself. The user looks at the window after it opens and after a sort: the
// window's work in idle time meanwhile is timed apart. A user typing ahead (or a barcode
// scanner) finds right after the window opens: those finds are timed on the full table,
// on a tenth of it and on a table of 40 rows. The 40 rows lie inside the window's first
// read, so only the tenth, which the engine reads as it reads the full table, tells
// whether the time stays flat.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Customers.h"
#include "bench/ShownWindows.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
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

#include <algorithm>

namespace bench {

namespace {

const QString kColumns = QStringLiteral("id, name, credit_money, credit_term, province");
const QString kCaptions = QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า,วงเงิน,เครดิต,จังหวัด|id,name,credit_money,credit_term,province");

QString currentId(frmSearch& w) {
    return w.Adodc1->CurrentRow() < 0 ? QString() : textFromDb(w.Adodc1->Value(QStringLiteral("id")));
}

// The engine alone: the query run and up to limit rows read (every value); -1 reads all.
// Run once to warm up and timed once, as the window's steps are.
double bareRead(Connection& conn, const QString& sql, const QVariantList& params = {}, int limit = -1) {
    const auto read = [&] {
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        require(q.prepare(sql), [&] { return q.lastError().text(); });
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
        require(q.exec(), [&] { return q.lastError().text(); });
        const int columns = q.record().count();
        for (int n = 0; (limit < 0 || n < limit) && q.next(); ++n)
            for (int c = 0; c < columns; ++c) q.value(c);
    };
    read();
    return msOf(read);
}

constexpr int kSmallRows = 40;  // within the window's first read

// A find by key typed as soon as the window shows, and a find by name typed as soon as
// the window is sorted by name, both before its idle-time work; a first window warms up
// and the second is timed.
struct EarlyFinds {
    double byKey = 0;
    double byName = 0;
};

EarlyFinds findRightAfterOpening(const QString& sql, const QString& key, const QString& name) {
    EarlyFinds timed;
    for (int run = 0; run < 2; ++run) {
        QString atKey, nameFound;
        windowAnswers().searchWindow = [&](frmSearch& w) {
            w.chkSection->setChecked(false);
            Stopwatch t;
            w.txtFind->setText(key);
            timed.byKey = t.lap();
            atKey = currentId(w);
            w.txtFind->clear();
            w.DataGrid_HeadClick(1);
            t.lap();
            w.txtFind->setText(name);
            timed.byName = t.lap();
            if (w.Adodc1->CurrentRow() >= 0) nameFound = textFromDb(w.Adodc1->Value(QStringLiteral("name")));
            w.DataGrid_HeadClick(0);  // the next window opens sorted by key again
            w.cmdCancel->click();
        };
        SearchData(sql, QStringLiteral("id"), QString(), kCaptions, 10, QVariant());
        windowAnswers().searchWindow = nullptr;
        require(atKey == key, QStringLiteral("typing %1 right after opening found \"%2\"").arg(key, atKey));
        require(nameFound.startsWith(name),
                QStringLiteral("typing %1 right after sorting found the name \"%2\"").arg(name, nameFound));
    }
    return timed;
}

Result run(BenchDatabase& db, Size size) {
    const int rows = size == Size::Full ? 100000 : 2000;
    Connection& conn = db.conn;
    createCustomerTable(conn);
    Result r;
    const QString sql = QStringLiteral("SELECT %1 FROM tb_ar_person").arg(kColumns);
    require(gobjConnection().Open(db.connectionText().toString()), [] { return gobjConnection().lastError(); });
    // The first window of the run loads what every window shares.
    fillCustomers(conn, 0, 30);
    windowAnswers().searchWindow = [](frmSearch& w) { w.cmdCancel->click(); };
    SearchData(sql, QStringLiteral("id"), QString(), kCaptions, 10, QVariant());

    fillCustomers(conn, 30, kSmallRows);
    const EarlyFinds smallEarly =
        findRightAfterOpening(sql, customerKey(kSmallRows - 1), customerName(kSmallRows * 3 / 4).left(15));

    // A tenth of the rows (at least 1,000), far more than the window reads when it shows: the finds there
    // read the engine as the full table's do, so the two sizes show whether they stay flat.
    const int midRows = std::max(rows / 10, 1000);
    double fill = msOf([&] { fillCustomers(conn, kSmallRows, midRows); });
    const EarlyFinds midEarly =
        findRightAfterOpening(sql, customerKey(midRows - 1), customerName(midRows * 3 / 4).left(15));
    fill += msOf([&] { fillCustomers(conn, midRows, rows); });
    r.notes << QStringLiteral("%1 customers written in %2 ms (one transaction, prepared insert)")
                   .arg(count(rows))
                   .arg(fill, 0, 'f', 0);

    const QString first = customerKey(10).left(6);  // among the first rows read
    const QString none = customerKey(1) + QLatin1Char('x');
    const QString last = customerKey(rows - 1);
    const QString part = customerName(rows * 3 / 4).mid(10, 5);      // inside a name
    const QString namePrefix = customerName(rows * 3 / 4).left(15);  // "Customer 123456"
    const EarlyFinds early = findRightAfterOpening(sql, last, namePrefix);

    double shown = 0, foundEarly = 0, foundNone = 0, foundHeld = 0, sorted = 0, foundName = 0, toLast = 0,
           foundPart = 0;
    double idleShown = 0;  // the window's work in idle time while the user looks
    int readWhenShown = 0;
    QString countText, atEarly, atNone, atHeld, atName, atPart;
    const QString lateName = customerName(rows - 2);
    Stopwatch total;
    windowAnswers().searchWindow = [&](frmSearch& w) {
        shown = total.lap();
        // The window's first read: what its grid shows and a screenful more.
        readWhenShown =
            w.Adodc1->FirstRows() > 0 ? std::min(w.Adodc1->FirstRows(), w.Adodc1->BatchSize()) : w.Adodc1->BatchSize();
        // Typed at once, as a user typing ahead or a scanner does: no idle-time work yet.
        w.chkSection->setChecked(false);
        Stopwatch t;
        w.txtFind->setText(first);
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
    windowAnswers().searchWindow = nullptr;
    gobjConnection().Close();

    require(kSmallRows <= readWhenShown,
            QStringLiteral("the window reads %1 rows first, fewer than the small table's").arg(readWhenShown));
    require(countText == QStringLiteral("ALL DATA : ") + count(rows),
            QStringLiteral("the window counted \"%1\"").arg(countText));
    require(atEarly == customerKey(10), QStringLiteral("typing %1 found \"%2\"").arg(first, atEarly));
    require(atNone.isEmpty(), QStringLiteral("typing %1 found \"%2\"").arg(none, atNone));
    require(atHeld == last, QStringLiteral("typing %1 found \"%2\"").arg(last, atHeld));
    require(atName == customerKey(rows - 2), QStringLiteral("typing %1 found \"%2\"").arg(lateName, atName));
    require(!atPart.isEmpty() && picked == atPart,
            QStringLiteral("the part %1 found \"%2\" and the window gave \"%3\"").arg(part, atPart, picked));

    // The engine alone, on the same rows.
    const QString byKey = sql + QStringLiteral(" ORDER BY id");
    const double bareCount = bareRead(conn, QStringLiteral("SELECT COUNT(*) FROM tb_ar_person"));
    const double bareFirst = bareRead(conn, byKey + QStringLiteral(" LIMIT %1").arg(readWhenShown), {}, readWhenShown);
    const double bareAll = bareRead(conn, byKey);
    const QString nameKey = conn.dialect().textSortKey(QStringLiteral("name"));
    const double bareSeekLateName = bareRead(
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
    const double bareSeekName = bareRead(
        conn,
        QStringLiteral("SELECT %1 FROM tb_ar_person WHERE %2 >= ? ORDER BY %2, id LIMIT 1").arg(kColumns, nameKey),
        {namePrefix.toLower()});
    // The pattern bound as the program binds it: SQLite compiles a kept statement again each
    // time a bare LIKE mark is bound anew. The list is sorted by name, so the first match is
    // the first sort key holding the text: on SQLite the sort key's index walked until a key
    // holds it, on PostgreSQL every row read in table order and the least match kept (each
    // index entry there costs a fetch of its row), the engine's faster road each, as the
    // window takes them.
    const QString partOrder = db.isPg() ? QStringLiteral("(%1 || '')").arg(nameKey) : nameKey;
    const double barePart =
        bareRead(conn,
                 QStringLiteral("SELECT %1 FROM tb_ar_person WHERE %2 LIKE CAST(? AS TEXT) ORDER BY %3, id LIMIT 1")
                     .arg(kColumns, nameKey, partOrder),
                 {QLatin1Char('%') + part.toLower() + QLatin1Char('%')});

    r.notes << QStringLiteral(
                   "finds right after opening: the %1 rows lie inside the first %2 rows the window reads when it "
                   "opens, so they are no test of a flat time; the %3 rows are")
                   .arg(kSmallRows)
                   .arg(readWhenShown)
                   .arg(count(midRows));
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
                        {{QStringLiteral("find one row by name"), bareSeekLateName}}}
              << Figure{QStringLiteral("  then in idle time: marks and count"),
                        idleShown,
                        {{QStringLiteral("count the rows"), bareCount}}}
              << Figure{QStringLiteral("move to the last row"),
                        toLast,
                        {{QStringLiteral("read the last page by name"), bareLastPage}}}
              << Figure{QStringLiteral("part of a name"),
                        foundPart,
                        {{QStringLiteral("find it with LIKE in the sort key's order"), barePart}}}
              << Figure{QStringLiteral("right after opening: find the last key"),
                        early.byKey,
                        {{seek, bareSeek},
                         {QStringLiteral("on %1 rows: flat test").arg(count(midRows)), midEarly.byKey},
                         {QStringLiteral("on %1 rows, in first read").arg(kSmallRows), smallEarly.byKey}}}
              << Figure{QStringLiteral("right after a sort: find a name"),
                        early.byName,
                        {{QStringLiteral("find one row by name"), bareSeekName},
                         {QStringLiteral("on %1 rows: flat test").arg(count(midRows)), midEarly.byName},
                         {QStringLiteral("on %1 rows, in first read").arg(kSmallRows), smallEarly.byName}}};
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
