// The product form on 100,000 products of three extra units each, driven through its
// toolbar: open, last, first, next a hundred times, find by key in the search window and
// save one product
// with its detail row and units, against the same steps on 100 products and against the
// engine doing each step alone.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "bench/ShownWindows.h"
#include "core/Decimal.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "masters/frm_Ic_Product.h"
#include "schema/CompanySchema.h"
#include "widgets/Matrixpad.h"
#include "widgets/QuerySource.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

#include <functional>
#include <memory>

namespace bench {

namespace {

constexpr int kSmallTable = 100;
// The smallest list whose find seeks: longer than the search window's first read (201 rows),
// which serves a find among its rows without a statement.
constexpr int kMiddleTable = 1000;
constexpr int kMoves = 100;
constexpr int kRowsPerInsert = 100;
const char* const kUnits[] = {"BOX", "CTN", "PAL"};

QString productKey(int n) { return QStringLiteral("P%1").arg(n, 6, 10, QLatin1Char('0')); }

Decimal money(qint64 units, qint64 tenThousandths) {
    return Decimal::fromRaw(units * Decimal::kUnit + tenThousandths * (Decimal::kUnit / 10000));
}

// Rows `from` .. `to` - 1 of a table, `per` rows for each n, through one prepared insert
// of many rows at a time; `bind` binds row `k` of n from the given slot on.
void insertRows(Connection& conn, const QString& table, const QStringList& columns, int per, int from, int to,
                const std::function<void(QSqlQuery&, int slot, int n, int k)>& bind) {
    auto sql = [&](int rows) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        QStringList values;
        for (int i = 0; i < rows * per; ++i) values << row;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    };
    auto run = [&](QSqlQuery& q, int n, int rows) {
        int slot = 0;
        for (int i = 0; i < rows; ++i)
            for (int k = 0; k < per; ++k, slot += int(columns.size())) bind(q, slot, n + i, k);
        require(q.exec(), [&] { return q.lastError().text(); });
    };
    QSqlQuery many(conn.database());
    require(many.prepare(sql(kRowsPerInsert)), [&] { return many.lastError().text(); });
    int n = from;
    for (; n + kRowsPerInsert <= to; n += kRowsPerInsert) run(many, n, kRowsPerInsert);
    if (n < to) {
        QSqlQuery rest(conn.database());
        require(rest.prepare(sql(to - n)), [&] { return rest.lastError().text(); });
        run(rest, n, to - n);
    }
}

// Products from .. to - 1 with their detail rows and three extra units, in one transaction.
void fillProducts(Connection& conn, int from, int to) {
    const Dialect& d = conn.dialect();
    Transaction tx(conn);
    insertRows(conn, QStringLiteral("tb_ic_product"),
               {QStringLiteral("productid"), QStringLiteral("productname"), QStringLiteral("default_unit"),
                QStringLiteral("many_unit_yn"), QStringLiteral("vattype"), QStringLiteral("caltype"),
                QStringLiteral("sale_flag")},
               1, from, to, [](QSqlQuery& q, int at, int n, int) {
                   q.bindValue(at + 0, productKey(n));
                   q.bindValue(at + 1, QStringLiteral("สินค้า %1").arg(qint64(n) * 7919 % 1000000));
                   q.bindValue(at + 2, QStringLiteral("PCS"));
                   q.bindValue(at + 3, QStringLiteral("Y"));
                   q.bindValue(at + 4, QStringLiteral("V"));
                   q.bindValue(at + 5, 0);
                   q.bindValue(at + 6, QStringLiteral("N"));
               });
    insertRows(
        conn, QStringLiteral("tb_ic_product_detail"),
        {QStringLiteral("productid"), QStringLiteral("pur_unit"), QStringLiteral("sale_unit"),
         QStringLiteral("sale_price_level1"), QStringLiteral("sale_price_level2"), QStringLiteral("sale_price_level3")},
        1, from, to, [&d](QSqlQuery& q, int at, int n, int) {
            q.bindValue(at + 0, productKey(n));
            q.bindValue(at + 1, QStringLiteral("PCS"));
            q.bindValue(at + 2, QStringLiteral("BOX"));
            for (int level = 0; level < 3; ++level)
                q.bindValue(at + 3 + level, d.toParam(QVariant::fromValue(money(n % 5000 + level, 1234))));
        });
    insertRows(
        conn, QStringLiteral("tb_ic_moreunit"),
        {QStringLiteral("productid"), QStringLiteral("unitid"), QStringLiteral("ratio"), QStringLiteral("ratio_level")},
        3, from, to, [&d](QSqlQuery& q, int at, int n, int k) {
            q.bindValue(at + 0, productKey(n));
            q.bindValue(at + 1, QLatin1String(kUnits[k]));
            q.bindValue(at + 2, d.toParam(QVariant::fromValue(money(k == 0 ? 12 : k == 1 ? 144 : 1728, 5))));
            q.bindValue(at + 3, k + 1);
        });
    tx.commit();
    settleTables(conn, {"tb_ic_product", "tb_ic_product_detail", "tb_ic_moreunit"}, true);
}

struct Steps {
    double open = 0, last = 0, first = 0, next = 0, find = 0, save = 0;  // next: one move
    double findIdle = 0;                                                 // the search window's work in idle time
    double findIdleTurn = 0;                                             // its longest turn of the event loop
    double findStatements = 0;                                           // sent by the find, outside idle time
};

// The steps through the form's toolbar on a table of `rows` products, each one checked.
Steps formSteps(Connection& conn, int rows) {
    Steps s;
    Stopwatch t;
    auto f = std::make_unique<frm_Ic_Product>();
    f->show();
    QApplication::processEvents();
    s.open = t.lap();
    require(f->IsLoaded(), QStringLiteral("the form did not load"));
    f->setRights(UserRights{true, true, true, true});

    auto shows = [&](int n, const char* step) {
        require(f->LoadedKey() == productKey(n),
                QStringLiteral("%1 shows \"%2\", not %3").arg(QLatin1String(step), f->LoadedKey(), productKey(n)));
        require(f->Matrixpad1->TextMatrix(3, frm_Ic_Product::colUnitID) == QLatin1String("PAL"),
                QStringLiteral("%1 shows no third unit").arg(QLatin1String(step)));
    };
    t.lap();
    f->cmdLast->click();
    s.last = t.lap();
    shows(rows - 1, "last");
    f->cmdFirst->click();
    s.first = t.lap();
    shows(0, "first");
    const int moves = std::min(kMoves, rows - 1);
    for (int i = 0; i < moves; ++i) f->cmdNext->click();
    s.next = t.lap() / moves;
    shows(moves, "next");

    // Find through the search window: the key column chosen by its heading, the key typed
    // into its find box, OK. The window comes to the answer once its activation has read its
    // first rows, before its first paint and its idle-time work. The user looks at the window
    // before each action: the work the window does in idle time meanwhile is timed apart, its
    // paints left in the find (the user waits to see the window).
    const QString key = productKey(findRow(rows));
    QStringList sent;
    ScopedAnswers answers;
    answers.searchWindow([&](frmSearch& w) {
        auto look = [&] {
            gobjConnection().traceStatements(nullptr);
            const IdleTurns turns = idleTurns([&] { return w.Adodc1->IsComplete(); });
            s.findIdle += turns.ms;
            s.findIdleTurn = std::max(s.findIdleTurn, turns.longestMs);
            gobjConnection().traceStatements(&sent);
        };
        look();
        w.DataGrid_HeadClick(0);
        look();
        w.txtFind->setText(key);
        w.cmdOk->click();
    });
    gobjConnection().traceStatements(&sent);
    t.lap();
    f->cmdFind->click();
    s.find = t.lap() - s.findIdle;
    gobjConnection().traceStatements(nullptr);
    s.findStatements = double(sent.size());
    answers.searchWindow(nullptr);
    shows(findRow(rows), "find");

    // Renamed and back again in turn: a name that grew with every run would outgrow its column.
    const QString renamed = QStringLiteral(" (renamed)");
    const QString was = f->txtProductName->text();
    const QString name = was.endsWith(renamed) ? was.chopped(renamed.size()) : was + renamed;
    f->txtProductName->setText(name);
    t.lap();
    f->cmdSave->click();
    s.save = t.lap();
    require(
        conn.Scalar(QStringLiteral("SELECT productname FROM tb_ic_product WHERE productid = ?"), {key}).toString() ==
            name,
        QStringLiteral("the save did not store the name"));
    require(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_moreunit WHERE productid = ?"), {key}).toInt() == 3,
            QStringLiteral("the save did not keep the three units"));
    return s;
}

// The same steps by the engine alone: the product row, its detail row and its units, each
// statement prepared once before it is timed; the save rewrites the three tables in one
// transaction, the units in one statement.
Steps engineSteps(Connection& conn, int rows) {
    auto prepared = [&](const QString& sql) {
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        require(q.prepare(sql), [&] { return q.lastError().text(); });
        return q;
    };
    auto run = [&](QSqlQuery& q, const QVariantList& params = {}) {
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
        require(q.exec(), [&] { return q.lastError().text(); });
    };
    const QString select =
        QStringLiteral("SELECT productid, productname, default_unit, many_unit_yn FROM tb_ic_product ");
    QSqlQuery first = prepared(select + QStringLiteral("ORDER BY productid LIMIT 1"));
    QSqlQuery last = prepared(select + QStringLiteral("ORDER BY productid DESC LIMIT 1"));
    QSqlQuery next = prepared(select + QStringLiteral("WHERE productid > ? ORDER BY productid LIMIT 1"));
    QSqlQuery byKey = prepared(select + QStringLiteral("WHERE productid = ?"));
    QSqlQuery all = prepared(QStringLiteral("SELECT COUNT(*) FROM tb_ic_product"));
    QSqlQuery detail = prepared(QStringLiteral("SELECT * FROM tb_ic_product_detail WHERE productid = ?"));
    QSqlQuery units =
        prepared(QStringLiteral("SELECT unitid, ratio FROM tb_ic_moreunit WHERE productid = ? ORDER BY ratio_level"));
    QSqlQuery rename = prepared(QStringLiteral("UPDATE tb_ic_product SET productname = ? WHERE productid = ?"));
    QSqlQuery dropDetail = prepared(QStringLiteral("DELETE FROM tb_ic_product_detail WHERE productid = ?"));
    QSqlQuery addDetail = prepared(
        QStringLiteral("INSERT INTO tb_ic_product_detail (productid, pur_unit, sale_unit) VALUES (?, 'PCS', 'PCS')"));
    QSqlQuery dropUnits = prepared(QStringLiteral("DELETE FROM tb_ic_moreunit WHERE productid = ?"));
    QSqlQuery addUnits = prepared(QStringLiteral(
        "INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) VALUES (?, ?, ?, ?), (?, ?, ?, ?), "
        "(?, ?, ?, ?)"));

    auto product = [&](QSqlQuery& q, const QVariantList& params = {}) {
        run(q, params);
        require(q.next(), QStringLiteral("no row: ") + q.lastQuery());
        const QString id = q.value(0).toString();
        for (int i = 1; i < 4; ++i) q.value(i).toString();
        q.finish();
        run(detail, {QVariant(id)});
        require(detail.next(), QStringLiteral("no detail row"));
        const int columns = detail.record().count();
        for (int i = 0; i < columns; ++i) detail.value(i).toString();
        detail.finish();
        run(units, {QVariant(id)});
        int n = 0;
        for (; units.next(); ++n) {
            units.value(0).toString();
            units.value(1).toString();
        }
        require(n == 3, QStringLiteral("not three units"));
        return id;
    };
    Steps s;
    s.open = fastestMsOf([&] { product(first); });
    s.last = fastestMsOf([&] { product(last); });
    s.first = fastestMsOf([&] { product(first); });
    const int moves = std::min(kMoves, rows - 1);
    QString at;
    s.next = fastestMsOf([&] {
                 at = productKey(0);
                 for (int i = 0; i < moves; ++i) at = product(next, {at});
             }) /
             moves;
    require(at == productKey(moves), QStringLiteral("the engine's moves ended on ") + at);
    const QString key = productKey(findRow(rows));
    s.find = fastestMsOf([&] { product(byKey, {key}); });
    s.findIdle = fastestMsOf([&] {
        run(all);
        require(all.next(), QStringLiteral("no count"));
        all.finish();
    });
    s.findIdleTurn = s.findIdle;  // one count, for reading
    const Dialect& d = conn.dialect();
    const QVariant ratio = d.toParam(QVariant::fromValue(money(12, 0)));
    s.save = fastestMsOf([&] {
        Transaction tx(conn);
        run(rename, {QStringLiteral("renamed"), key});
        run(dropDetail, {key});
        run(addDetail, {key});
        run(dropUnits, {key});
        QVariantList values;
        for (int k = 0; k < 3; ++k) values << key << QLatin1String(kUnits[k]) << ratio << k + 1;
        run(addUnits, values);
        tx.commit();
    });
    return s;
}

Result run(BenchDatabase& db, Size size) {
    const int rows = size == Size::Full ? 100000 : 2000;
    FormSteps<Steps> b;
    b.smallRows = kSmallTable;
    b.smallName = QStringLiteral("%1 rows").arg(kSmallTable);
    b.middleRows = kMiddleTable;
    b.middleName = QStringLiteral("%1 rows").arg(count(kMiddleTable));
    b.setUp = [](Connection& conn) {
        schema::createSchema(conn);  // the whole company database: the form reads its views
        for (const char* unit : {"PCS", "BOX", "CTN", "PAL"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES (?, ?)"),
                         {QLatin1String(unit), QLatin1String(unit)});
    };
    b.fill = fillProducts;
    b.fillNote = [](int n, double ms) {
        return QStringLiteral("%1 products with a detail row and 3 units each written in %2 ms (one transaction)")
            .arg(count(n))
            .arg(ms, 0, 'f', 0);
    };
    b.formSteps = formSteps;
    b.engineSteps = engineSteps;
    b.figures = {{QStringLiteral("open the form"), &Steps::open},
                 {QStringLiteral("last"), &Steps::last},
                 {QStringLiteral("first"), &Steps::first},
                 {QStringLiteral("next (each of %1)").arg(kMoves), &Steps::next},
                 {QStringLiteral("find by key (search window)"), &Steps::find},
                 {QStringLiteral("  find: work in idle time"), &Steps::findIdle},
                 {QStringLiteral("  find: the longest turn of idle time"), &Steps::findIdleTurn},
                 {QStringLiteral("save one product"), &Steps::save}};
    b.counts = {{QStringLiteral("find by key: statements sent outside idle time"), &Steps::findStatements}};
    b.bareAtEachSize = {{QStringLiteral("find: work in idle time"), &Steps::findIdle}};
    Result r = runFormSteps(b, db, rows);
    r.notes << searchWindowFindNote() << searchWindowFloorNote();
    return r;
}

}  // namespace

Benchmark productFormBenchmark() {
    return {QStringLiteral("product-form"),
            QStringLiteral("the product form on 100,000 products with 3 units each (small: 2,000) against 100 "
                           "products and the engine alone"),
            run};
}

}  // namespace bench
