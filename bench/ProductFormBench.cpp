// The product form on 100,000 products of three extra units each, driven through its
// toolbar: open, last, first, next a hundred times, find by key in the search window and
// save one product
// with its detail row and units, against the same steps on 100 and 1,000 products and
// against the engine's bare reads and writes shown in bare windows of the form's and the
// search window's own widgets.
#include "bench/BareWindows.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Customers.h"
#include "bench/Fixtures.h"
#include "bench/FormWalk.h"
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
constexpr int kSaveRuns = 10;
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

// The layouts of the form's window and of its search window, and the place of its units' grid
// among the form's tables, read from the first run of the form (a run that warms up, untimed).
BareWindowPlan formPlan, searchPlan;
int unitsTable = 0;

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
    if (formPlan.isEmpty()) {
        formPlan = BareWindowPlan(*f);
        unitsTable = formPlan.tableOf(f->Matrixpad1);
        require(unitsTable >= 0, QStringLiteral("the form's units' grid is not a table"));
    }
    f->setRights(UserRights{true, true, true, true});

    auto shows = [&](int n, const char* step) {
        require(f->LoadedKey() == productKey(n),
                QStringLiteral("%1 shows \"%2\", not %3").arg(QLatin1String(step), f->LoadedKey(), productKey(n)));
        require(f->Matrixpad1->TextMatrix(3, frm_Ic_Product::colUnitID) == QLatin1String("PAL"),
                QStringLiteral("%1 shows no third unit").arg(QLatin1String(step)));
    };
    takeWalk(s, toolbarWalk(*f, rows, std::min(kMoves, rows - 1), shows));
    if (!formPlan.shownNoted()) formPlan.noteShown();  // what a show writes, read once

    // Find through the search window: the key column chosen by its heading, the key typed
    // into its find box, OK. The window comes to the answer once its activation has read its
    // first rows, before its first paint and its idle-time work. The user looks at the window
    // before each action: the work the window does in idle time meanwhile is timed apart, its
    // paints left in the find (the user waits to see the window).
    const QString key = productKey(findRow(rows));
    QStringList sent;
    ScopedAnswers answers;
    answers.searchWindow([&](frmSearch& w) {
        // Read once, in the run that warms up.
        if (searchPlan.isEmpty()) searchPlan = BareWindowPlan(w);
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
    const IdleTurns left = leftToIdle();
    s.findIdle += left.ms;
    s.findIdleTurn = std::max(s.findIdleTurn, left.longestMs);
    answers.searchWindow(nullptr);
    shows(findRow(rows), "find");

    // Renamed and back again in turn: a name that grew with every run would outgrow its column.
    const QString name = renamedOrBack(f->txtProductName->text());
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

// The same steps bare: each statement prepared once before it is timed, reading by key what
// the form shows (the product's every column, its detail row, its units with their names, its
// descriptions, its last purchase and sale, its units' names, whether it is in use), set into a
// bare window of the form's fields and its units' grid; a find through a bare window of the
// search window's own, shown with the rows the window shows as it opens, as it sorts and as it
// finds the row, each page painted; the save rewriting the product's row, its detail row, its
// descriptions and its units (their units checked in one statement), as the form writes them.
Steps engineSteps(Connection& conn, int rows) {
    const auto prepared = [&](const QString& sql) { return preparedQuery(conn, sql); };
    auto run = [&](QSqlQuery& q, const QVariantList& params = {}) {
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
        require(q.exec(), [&] { return q.lastError().text(); });
    };
    QSqlQuery detail = prepared(QStringLiteral("SELECT * FROM tb_ic_product_detail WHERE productid = ?"));
    QSqlQuery units = prepared(QStringLiteral(
        "SELECT m.unitid, u.unitname, m.ratio FROM tb_ic_moreunit m LEFT JOIN tb_ic_unit u ON u.unitid = m.unitid "
        "WHERE m.productid = ? ORDER BY m.ratio_level"));
    QSqlQuery descriptions = prepared(
        QStringLiteral("SELECT desc_1, desc_2, desc_3, desc_4, desc_5 FROM tb_ic_productdesc WHERE productid = ?"));
    const QString lastMove = QStringLiteral(
        "SELECT l.quantity, h.docdate, l.priceperunit FROM %1_sub l JOIN %1 h ON h.doctype = l.doctype AND h.docno = "
        "l.docno WHERE l.productid = ? ORDER BY h.docdate DESC LIMIT 1");
    QSqlQuery lastPurchase = prepared(lastMove.arg(QStringLiteral("v_pur_aunion_purchase")));
    QSqlQuery lastSale = prepared(lastMove.arg(QStringLiteral("v_sal_aunion_sale")));
    QSqlQuery unitName = prepared(QStringLiteral("SELECT unitname FROM tb_ic_unit WHERE unitid = ?"));
    QSqlQuery used = prepared(QStringLiteral("SELECT 1 FROM v_used_tb_ic_product WHERE id = ? LIMIT 1"));
    QVariantList shown;  // the product row last shown
    // The product read with all the form shows of it, set into the form's fields and grid; its key.
    const BareRow product = [&](QSqlQuery& q, BareWindow& w, const QVariantList& params) {
        QStringList values = readRecord(q, params, shown);
        const QString baseUnit = q.value(q.record().indexOf(QStringLiteral("default_unit"))).toString();
        q.finish();
        const QVariant id = shown.value(0);
        const QVector<QStringList> detailRow = bareTexts(detail, {id}, 1);
        require(detailRow.size() == 1, QStringLiteral("no detail row"));
        values += detailRow.first();
        const QVector<QStringList> unitRows = bareTexts(units, {id}, 100);
        require(unitRows.size() == 3, QStringLiteral("not three units"));
        for (const QStringList& d : bareTexts(descriptions, {id}, 1)) values += d;
        for (QSqlQuery* last : {&lastPurchase, &lastSale})
            for (const QStringList& m : bareTexts(*last, {id}, 1)) values += m;
        for (const QString& unit : {baseUnit, detailRow.first().value(3)})
            for (const QStringList& n : bareTexts(unitName, {unit}, 1)) values += n;
        bareTexts(used, {id}, 1);
        w.setTexts(values);
        w.setRows(unitsTable, unitRows);
        return id.toString();
    };
    BareTable table(conn, QStringLiteral("tb_ic_product"), QStringLiteral("productid"), QStringLiteral("productname"));
    // The search window's columns, a page of them and the row after it, in each order it shows.
    constexpr int kPage = 51;
    const QString page =
        QStringLiteral("SELECT productid, productname, groupid, vattype, description FROM tb_ic_product ");
    QSqlQuery byNamePage = prepared(page + QStringLiteral("ORDER BY %1, productid LIMIT %2")
                                               .arg(conn.dialect().textSortKey(QStringLiteral("productname")))
                                               .arg(kPage));
    QSqlQuery byKeyPage = prepared(page + QStringLiteral("ORDER BY productid LIMIT %1").arg(kPage));
    QSqlQuery fromKey = prepared(page + QStringLiteral("WHERE productid >= ? ORDER BY productid LIMIT %1").arg(kPage));
    QSqlQuery all = prepared(QStringLiteral("SELECT COUNT(*) FROM tb_ic_product"));
    QSqlQuery dropDescriptions = prepared(QStringLiteral("DELETE FROM tb_ic_productdesc WHERE productid = ?"));
    QSqlQuery dropDetail = prepared(QStringLiteral("DELETE FROM tb_ic_product_detail WHERE productid = ?"));
    QSqlQuery addDetail = prepared(
        QStringLiteral("INSERT INTO tb_ic_product_detail (productid, pur_min_qty, pur_max_qty, pur_unit, "
                       "sale_price_level1, sale_price_level2, sale_price_level3, sale_unit) VALUES (?, 0, 0, 'PCS', "
                       "?, ?, ?, 'BOX')"));
    QSqlQuery checkUnits = prepared(QStringLiteral("SELECT COUNT(*) FROM tb_ic_unit WHERE unitid IN (?, ?, ?)"));
    QSqlQuery dropUnits = prepared(QStringLiteral("DELETE FROM tb_ic_moreunit WHERE productid = ?"));
    QSqlQuery addUnits = prepared(QStringLiteral(
        "INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) VALUES (?, ?, ?, ?), (?, ?, ?, ?), "
        "(?, ?, ?, ?)"));

    Steps s;
    const BareRecordWalk walk = bareRecordWalk(formPlan, table, std::min(kMoves, rows - 1), productKey, product);
    takeWalk(s, walk);
    BareWindow& form = *walk.form;
    const QString key = productKey(findRow(rows));
    // Each find's window made before its time starts, as the program's is.
    BareSearchWindows ahead(searchPlan, kWindowsAhead);
    s.find = steadyFastestMsOf([&] {
        const QVector<QStringList> found = bareSearch(ahead.take(), {[&] { return bareTexts(byNamePage, {}, kPage); },
                                                                     [&] { return bareTexts(byKeyPage, {}, kPage); },
                                                                     [&] { return bareTexts(fromKey, {key}, kPage); }});
        require(!found.isEmpty() && found.first().value(0) == key,
                QStringLiteral("the bare find came to %1").arg(found.value(0).value(0)));
        product(table.byKey, form, {key});
    });
    // The marks the window lays in idle time: it opens in the order last chosen, the key's
    // (only the first window of a run, untimed, opens by name), and walks its list in that
    // order; sorted by the key again it keeps its marks. One walk by key, its last step counted.
    s.findIdle =
        bareMarkWalk(conn, QStringLiteral("tb_ic_product"), QStringLiteral("productid"), QStringLiteral("productid"))
            .ms;
    s.findIdleTurn = steadyFastestMsOf([&] { bareTexts(all, {}, 1); });  // one count, for reading
    const Dialect& d = conn.dialect();
    const QVariant ratio = d.toParam(QVariant::fromValue(money(12, 0)));
    const QVariant price = d.toParam(QVariant::fromValue(money(10, 0)));
    // A commit waits on the disk, which other work shares: the fastest of as many runs as the
    // form's save is timed.
    s.save = bareSaveMs([&] { product(table.byKey, form, {key}); },
                        [&] {
                            Transaction tx(conn);
                            require(!form.texts().isEmpty(), QStringLiteral("the bare form has no fields"));
                            table.rewrite(shown, key);
                            run(dropDescriptions, {key});
                            run(dropDetail, {key});
                            run(addDetail, {key, price, price, price});
                            QVariantList unitIds, values;
                            for (int k = 0; k < 3; ++k) {
                                unitIds << QLatin1String(kUnits[k]);
                                values << key << QLatin1String(kUnits[k]) << ratio << k + 1;
                            }
                            run(checkUnits, unitIds);
                            require(checkUnits.next() && checkUnits.value(0).toInt() == 3,
                                    QStringLiteral("the units are not all known"));
                            checkUnits.finish();
                            run(dropUnits, {key});
                            run(addUnits, values);
                            tx.commit();
                            form.clearTexts();  // a blank new record next, as the form shows after a save
                            form.setRows(unitsTable, {});
                        },
                        kSaveRuns);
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
    b.bareName = QStringLiteral("bare reads in a bare window of the form's fields");
    b.judgedByEngine = {&Steps::open, &Steps::last,     &Steps::first, &Steps::next,
                        &Steps::find, &Steps::findIdle, &Steps::save};
    b.bareNames = {{&Steps::findIdle, kSameMarks}};
    b.growsWithList = {&Steps::findIdle};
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
    r.notes << searchWindowFindNote() << searchWindowFloorNote() << shownFieldsNote(formPlan);
    return r;
}

}  // namespace

Benchmark productFormBenchmark() {
    return {QStringLiteral("product-form"),
            QStringLiteral("the product form on 100,000 products with 3 units each (small: 2,000) against 100 "
                           "products and bare reads in bare windows"),
            run};
}

}  // namespace bench
