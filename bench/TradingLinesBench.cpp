// A sales line typed as the user types it (a product code, then a quantity: the product's
// fill with the customer's level price, the price-list rule, the line amount and the
// document totals) against the two bare indexed look-ups it needs, at 1,000 and 100,000
// products, customers' rules and a tenth as many customers (small: 1,000 only); the
// repricing of a 200-line document for another customer against 200 bare look-ups of its
// rules; the totals after one line edit of a 200-line document against summing its 200
// amounts bare.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "documents/trading/SalesPricing.h"
#include "documents/trading/SalesTotals.h"
#include "schema/CompanySchema.h"

#include <QSqlQuery>

#include <algorithm>
#include <utility>

namespace bench {

namespace {

using namespace salesline;
using namespace sales;

const QDate kDate(2026, 5, 15);
constexpr int kDocumentLines = 200;

// The fastest of five runs of each of two calls, run in turn, so that a busy moment of
// the machine weighs on both alike.
std::pair<double, double> fastestInTurn(const std::function<void()>& a, const std::function<void()>& b) {
    double fa = 1e300;
    double fb = 1e300;
    for (int round = 0; round < 5; ++round) {
        fa = std::min(fa, msOf(a));
        fb = std::min(fb, msOf(b));
    }
    return {fa, fb};
}

QString productCode(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')); }
QString customerCode(int i) { return QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')); }
QString productSql(const char* i) {
    return QStringLiteral("'P' || SUBSTR(CAST(1000000 + %1 AS TEXT), 2)").arg(QLatin1String(i));
}
QString customerSql(const char* i) {
    return QStringLiteral("'C' || SUBSTR(CAST(100000 + %1 AS TEXT), 2)").arg(QLatin1String(i));
}

// Products, customers (a tenth as many) and rules [from, to): product i has a price row
// and one rule, for customer i % customers, quantities 1 to 50, the whole year.
void fill(Connection& conn, int from, int to) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, vattype, default_unit, "
                                "sale_flag, WeightPack) ") +
                 numbersFrom(from, to) +
                 QStringLiteral("SELECT %1, 'สินค้า ' || CAST(i AS TEXT), CASE WHEN i % 3 = 0 THEN 'N' ELSE 'V' END, "
                                "'U1', CASE WHEN i % 2 = 0 THEN 'Y' ELSE 'N' END, 6 FROM n")
                     .arg(productSql("i")));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_productdesc (productid, desc_1) ") + numbersFrom(from, to) +
                 QStringLiteral("SELECT %1, 'รายละเอียด' FROM n WHERE i % 2 = 0").arg(productSql("i")));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product_detail (productid, sale_price_level1, sale_price_level2, "
                                "sale_price_level3) ") +
                 numbersFrom(from, to) +
                 QStringLiteral("SELECT %1, 100 + i % 50, 90 + i % 50, 80.5 + i % 50 FROM n").arg(productSql("i")));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, pricesale_level) ") +
                 numbersFrom(from / 10, to / 10) +
                 QStringLiteral("SELECT %1, 'ลูกค้า ' || CAST(i AS TEXT), 1 + i % 3 FROM n").arg(customerSql("i")));
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_pricelist (productid) ") + numbersFrom(from, to) +
                 QStringLiteral("SELECT %1 FROM n").arg(productSql("i")));
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, rowitem, personid, BQty, NQty, BDate, "
                                "NDate, pricesale, discount) ") +
                     numbersFrom(from, to) +
                     QStringLiteral("SELECT %1, 1, %2, 1, 50, ?, ?, 70 + i % 30, i % 5 FROM n")
                         .arg(productSql("i"), customerSql("(i % %1)").arg(to / 10)),
                 {QDate(2026, 1, 1), QDate(2026, 12, 31)});
    tx.commit();
}

void analyze(Connection& conn) {
    for (const char* table : {"tb_ic_product", "tb_ic_productdesc", "tb_ic_product_detail", "tb_ar_person",
                              "tb_sal_pricelist", "tb_sal_pricelist_sub"})
        conn.Execute(QStringLiteral("ANALYZE %1").arg(QLatin1String(table)));
}

// The k-th typed line: documents of 20 lines, each for one customer; every second line
// is of a product with a rule for the customer.
constexpr int kLinesPerDocument = 20;
struct Typed {
    QString product;
    QString customer;
    Decimal quantity;
};
QVector<Typed> typedLines(int products, int count) {
    QVector<Typed> out;
    const int customers = products / 10;
    for (int k = 0; k < count; ++k) {
        const int c = (k / kLinesPerDocument * 37) % customers;
        const int p = (k % 2 == 0 ? c : (c + 1) % customers) + customers * ((k * 7) % 10);
        out << Typed{productCode(p), customerCode(c), Decimal(1 + k % 40)};
    }
    return out;
}

// The rows a typed line needs, read bare by key: the product with its description lines
// and its level prices, and the customer's one rule that holds the quantity and the date.
const QString kBareProduct = QStringLiteral(
    "SELECT p.productname, p.vattype, p.default_unit, x.desc_1, x.desc_2, x.desc_3, x.desc_4, x.desc_5, "
    "d.sale_price_level1 FROM tb_ic_product p LEFT OUTER JOIN tb_ic_productdesc x ON x.productid = p.productid "
    "LEFT OUTER JOIN tb_ic_product_detail d ON d.productid = p.productid WHERE p.productid = ?");
const QString kBareRule = QStringLiteral(
    "SELECT pricesale, discount FROM tb_sal_pricelist_sub WHERE productid = ? AND personid = ? "
    "AND (? BETWEEN BQty AND NQty) AND (? BETWEEN BDate AND NDate) "
    "ORDER BY BDate DESC, NQty - BQty ASC, rowitem DESC LIMIT 1");

struct Typing {
    double lines = 0;  // typing the lines
    double bare = 0;   // the two bare look-ups of each
};

Typing timeTyping(Connection& conn, int products, int count) {
    const QVector<Typed> input = typedLines(products, count);
    SalesPricer pricer(conn);
    SalesTotals doc;
    doc.load({}, TotalsTerms{});
    DocumentLines lines(kDocumentLines, blankLine(salesLineDescriptor()));
    Decimal grand;
    auto typeAll = [&] {
        SalesLineContext ctx;
        for (int k = 0; k < input.size(); ++k) {
            const Typed& t = input[k];
            if (k % kLinesPerDocument == 0) {  // the document's customer chosen
                ctx = {kDate, t.customer, true, true, std::nullopt};
                ctx.customerLevel = pricer.customerLevel(t.customer);
            }
            DocumentLine& line = lines[k % kDocumentLines];
            require(fillProduct(pricer, ctx, line, t.product), QStringLiteral("product %1 not found").arg(t.product));
            setQuantity(pricer, ctx, line, t.quantity);
            doc.setLine(k % kDocumentLines < doc.lineCount() ? k % kDocumentLines : doc.lineCount(), line);
            grand = doc.totals().grandTotal;
        }
    };
    int found = 0;
    Decimal read;
    auto bareAll = [&] {
        found = 0;
        for (const Typed& typed : input) {
            ReusedQuery p = conn.QueryReused(kBareProduct, {typed.product});
            if (p->next()) {
                ++found;
                int length = 0;
                for (int c = 0; c < 8; ++c) length += p->value(c).toString().size();
                read = Decimal(length) + decimalFromDb(p->value(8));
            }
            ReusedQuery r = conn.QueryReused(
                kBareRule, {typed.product, typed.customer, QVariant::fromValue(typed.quantity), kDate});
            if (r->next()) {
                ++found;
                read = decimalFromDb(r->value(0)) + decimalFromDb(r->value(1));
            }
        }
    };
    typeAll();  // warm up
    bareAll();
    Typing t;
    std::tie(t.lines, t.bare) = fastestInTurn(typeAll, bareAll);
    require(grand == salesTotals(lines, doc.terms()).grandTotal,
            QStringLiteral("the kept totals differ from a computation over the typed lines"));
    require(found == count + (count + 1) / 2, QStringLiteral("%1 rows found by the bare look-ups").arg(found));
    return t;
}

Figure typingFigure(int products, const Typing& t, int count) {
    return {QStringLiteral("%1 lines typed, %2 products").arg(bench::count(count), bench::count(products)),
            t.lines,
            {{QStringLiteral("two bare look-ups a line"), t.bare}}};
}

Result run(BenchDatabase& db, Size size) {
    Connection& conn = db.conn;
    schema::createSchema(conn);
    Result r;
    const int small = 1000;
    const int large = 100000;
    const int typed = size == Size::Full ? 5000 : 1000;

    double fillMs = msOf([&] { fill(conn, 0, small); });
    if (db.isPg()) analyze(conn);
    r.notes << QStringLiteral("%1 products, rules and price rows, %2 customers written in %3 ms")
                   .arg(count(small), count(small / 10))
                   .arg(fillMs, 0, 'f', 0);
    const Typing atSmall = timeTyping(conn, small, typed);
    r.figures << typingFigure(small, atSmall, typed);

    int products = small;
    if (size == Size::Full) {
        // The customers' codes of the first rows are re-spread over the larger range.
        conn.Execute(QStringLiteral("DELETE FROM tb_sal_pricelist_sub"));
        conn.Execute(QStringLiteral("DELETE FROM tb_sal_pricelist"));
        conn.Execute(QStringLiteral("DELETE FROM tb_ar_person"));
        conn.Execute(QStringLiteral("DELETE FROM tb_ic_product_detail"));
        conn.Execute(QStringLiteral("DELETE FROM tb_ic_productdesc"));
        conn.Execute(QStringLiteral("DELETE FROM tb_ic_product"));
        fillMs = msOf([&] { fill(conn, 0, large); });
        if (db.isPg()) analyze(conn);
        r.notes << QStringLiteral("%1 products, rules and price rows, %2 customers written in %3 ms")
                       .arg(count(large), count(large / 10))
                       .arg(fillMs, 0, 'f', 0);
        const Typing atLarge = timeTyping(conn, large, typed);
        Figure f = typingFigure(large, atLarge, typed);
        f.baselines.append({QStringLiteral("the same, %1 products").arg(count(small)), atSmall.lines, Judge::Smaller});
        r.figures << f;
        products = large;
    }

    // Repricing a 200-line document for another customer.
    SalesPricer pricer(conn);
    const QVector<Typed> input = typedLines(products, kDocumentLines);
    DocumentLines lines;
    for (const Typed& t : input) {
        DocumentLine l = blankLine(salesLineDescriptor());
        fillProduct(pricer, {kDate, input[0].customer, true, true, std::nullopt}, l, t.product);
        setQuantity(pricer, {kDate, input[0].customer, true, true, std::nullopt}, l, t.quantity);
        lines << l;
    }
    SalesTotals doc;
    doc.load(lines, TotalsTerms{});
    const QString customer = input[kLinesPerDocument].customer;
    DocumentLines repriced;
    int changed = 0;
    auto reprice = [&] {
        repriced = lines;
        changed = int(repriceLines(pricer, kDate, customer, repriced).size());
        doc.setLines(repriced);
    };
    int found = 0;
    Decimal read;
    auto bareRules = [&] {
        found = 0;
        for (const DocumentLine& l : lines) {
            ReusedQuery q = conn.QueryReused(
                kBareRule, {l.text(ProductCode), customer, QVariant::fromValue(l.amount(Quantity)), kDate});
            if (q->next()) {
                ++found;
                read = decimalFromDb(q->value(0)) + decimalFromDb(q->value(1));
            }
        }
    };
    reprice();
    bareRules();
    const auto [repriceMs, bareRulesMs] = fastestInTurn(reprice, bareRules);
    require(changed == kDocumentLines, QStringLiteral("%1 lines repriced").arg(changed));
    r.figures << Figure{QStringLiteral("repricing %1 lines for another customer").arg(kDocumentLines),
                        repriceMs,
                        {{QStringLiteral("%1 bare look-ups of their rules").arg(kDocumentLines), bareRulesMs}}};

    // The totals after one line edit of the 200-line document.
    const int edits = 2000;
    DocumentLines variants;
    for (int k = 0; k < 17; ++k) {
        DocumentLine l = repriced[k];
        l.setAmount(Quantity, Decimal(k + 2));
        computeLineAmount(l);
        variants << l;
    }
    Decimal grand;
    auto editAll = [&] {
        for (int k = 0; k < edits; ++k) {
            doc.setLine(k % kDocumentLines, variants[k % variants.size()]);
            grand = doc.totals().grandTotal;
        }
    };
    QVector<Decimal> amounts;
    for (const DocumentLine& l : repriced) amounts << l.amount(Amount);
    Decimal sum;
    auto sumAll = [&] {
        for (int k = 0; k < edits; ++k) {
            amounts[k % kDocumentLines] = variants[k % variants.size()].amount(Amount);
            sum = Decimal();
            for (const Decimal& a : amounts) sum += a;
        }
    };
    const auto [editMs, sumMs] = fastestInTurn(editAll, sumAll);
    require(sum == doc.totals().total, QStringLiteral("the bare sum differs from the document total"));
    require(!grand.isZero(), QStringLiteral("no grand total"));
    r.figures << Figure{
        QStringLiteral("%1 line edits of a %2-line document, totals after each").arg(count(edits)).arg(kDocumentLines),
        editMs,
        {{QStringLiteral("summing %1 amounts bare after each").arg(kDocumentLines), sumMs}}};
    return r;
}

}  // namespace

Benchmark tradingLinesBenchmark() {
    return {QStringLiteral("trading-lines"),
            QStringLiteral("a sales line typed, a document repriced and its totals after an edit"), run};
}

}  // namespace bench
