// Stock costing: the worked cases of both cards as tables of movements and the rows they
// write, then the run over a company on both engines: the day order of the costing input
// (type letters, the adjustments' "V", the line number), unit conversion, ranges, the
// below-zero listing, repeatability and a run that fails part-way.
#include "costing/StockCosting.h"
#include "runs/LedgerRun.h"
#include "support/CompanyDbFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace costing;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

// "R 10 5" receipt of 10 at 5; "I 12" issue of 12 (at "9" when a third number is given);
// "S 2 15" a sales return of 2 priced 15; "X 1 1" a movement that is neither; an optional
// "/12" gives the unit ratio, "#T1" a sale's tax invoice or the one a return names.
Movement mv(const char* text) {
    const QStringList p = QString::fromLatin1(text).split(QLatin1Char(' '));
    Movement m;
    m.docno = QStringLiteral("D");
    m.effect = p[0] == QLatin1String("R") || p[0] == QLatin1String("S") ? QLatin1Char('+')
               : p[0] == QLatin1String("I")                             ? QLatin1Char('-')
                                                                        : QLatin1Char('*');
    m.salesReturn = p[0] == QLatin1String("S");
    m.quantity = *Decimal::parse(p.value(1));
    for (const QString& t : p.mid(2)) {
        if (t.startsWith(QLatin1Char('/')))
            m.ratio = *Decimal::parse(t.mid(1));
        else if (t.startsWith(QLatin1Char('#')))
            (m.salesReturn ? m.taxnoRef : m.taxno) = t.mid(1);
        else
            m.unitCost = *Decimal::parse(t);
    }
    return m;
}

QString num(const CardValue& d) {
    QString s = d.toString(5);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString triple(const char* name, const std::optional<CardValue>& q, const std::optional<CardValue>& c,
               const std::optional<CardValue>& a) {
    if (!q && !c && !a) return {};
    return QStringLiteral("%1=%2,%3,%4 ")
        .arg(QLatin1String(name), num(q.value_or(CardValue())), num(c.value_or(CardValue())),
             num(a.value_or(CardValue())));
}

QString show(const CardRow& r) {
    QString s = QString::number(r.itemNo) + QLatin1Char(' ') + triple("in", r.inQty, r.inCost, r.inAmount) +
                triple("out", r.outQty, r.outCost, r.outAmount);
    if (r.outPriceSale) s += QStringLiteral("price=%1 ").arg(num(*r.outPriceSale));
    return s + QStringLiteral("bal=%1,%2,%3").arg(num(r.balQty), num(r.balCost), num(r.balAmount));
}

struct CardCase {
    const char* name;
    std::vector<const char*> movements;
    std::vector<const char*> rows;         // every row of the card, in order
    std::vector<const char*> layers = {};  // closing layers (first in, first out only): "item:qty,cost,amount"
    int belowZero = 0;                     // movements listed as leaving the stock below zero
};

template <class Card>
void runCase(const CardCase& c, std::vector<Layer>* closing = nullptr) {
    Card card;
    std::vector<CardRow> rows;
    int below = 0;
    for (const char* m : c.movements)
        if (card.post(mv(m), rows)) ++below;
    QStringList got, want;
    for (const CardRow& r : rows) got << show(r);
    for (const char* r : c.rows) want << QString::fromLatin1(r);
    EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString()) << c.name;
    EXPECT_EQ(below, c.belowZero) << c.name;
    if constexpr (std::is_same_v<Card, FifoCard>) {
        QStringList gotLayers, wantLayers;
        for (const Layer& l : card.closingLayers())
            gotLayers << QStringLiteral("%1:%2,%3,%4").arg(l.itemNo).arg(num(l.qty), num(l.cost), num(l.amount));
        for (const char* l : c.layers) wantLayers << QString::fromLatin1(l);
        EXPECT_EQ(gotLayers, wantLayers) << c.name;
    }
    (void)closing;
}

const std::vector<CardCase> kFifoCases = {
    {"worked sequence: layers, an issue across two, below zero and its refill",
     {"R 10 5", "R 5 6", "I 12", "I 5", "R 5 7"},
     {"1 in=10,5,50 bal=10,5,50", "2 in=5,6,30 bal=10,5,50", "3 bal=5,6,30", "4 out=10,5,50 bal=0,0,0",
      "5 out=2,6,12 bal=3,6,18", "6 out=3,6,18 bal=-2,0,0", "7 in=5,7,35 bal=3,7,21"},
     {"2:3,7,21"},
     1},
    {"a negative layer partly, then exactly refilled; the next receipt finds no layer",
     {"I 2", "R 1 7", "R 1 7", "R 3 4"},
     {"1 out=2,0,0 bal=-2,0,0", "2 in=1,7,7 bal=-1,0,0", "3 in=1,7,7 bal=0,0,0", "4 in=3,4,12 bal=3,4,12"},
     {"1:3,4,12"},
     1},
    {"a product with only issues",
     {"I 4", "I 3"},
     {"1 out=4,0,0 bal=-4,0,0", "2 out=3,0,0 bal=-7,0,0"},
     {"1:-7,0,0"},
     2},
    {"an issue equal to the oldest of two layers",
     {"R 10 5", "R 5 6", "I 10"},
     {"1 in=10,5,50 bal=10,5,50", "2 in=5,6,30 bal=10,5,50", "3 bal=5,6,30", "4 out=10,5,50 bal=0,0,0", "5 bal=5,6,30"},
     {"2:5,6,30"}},
    {"an issue of 0 and a receipt of 0 against layers",
     {"R 10 5", "R 5 6", "I 0", "R 0 8"},
     {"1 in=10,5,50 bal=10,5,50", "2 in=5,6,30 bal=10,5,50", "3 bal=5,6,30", "4 bal=10,5,50", "5 bal=5,6,30",
      "6 in=0,8,0 bal=10,5,50", "7 bal=5,6,30"},
     {"1:10,5,50", "2:5,6,30"}},
    {"unit conversion: 2 of a unit of 12 at 120, then 1 of it issued",
     {"R 2 120 /12", "I 1 0 /12"},
     {"1 in=24,10,240 bal=24,10,240", "2 out=12,10,120 bal=12,10,120"},
     {"1:12,10,120"}},
    {"five places: a cost that does not divide",
     {"R 1 10 /3", "I 1 /3"},
     {"1 in=3,3.33333,9.99999 bal=3,3.33333,9.99999", "2 out=3,3.33333,9.99999 bal=0,0,0"},
     {}},
    {"a movement that neither receives nor issues", {"X 5 5", "R 1 1", "X 1 1"}, {"1 in=1,1,1 bal=1,1,1"}, {"1:1,1,1"}},
};

// Sales returns on the first-in-first-out card: back at the cost of the issue of the
// invoice they name, else of the latest issue, never at their price.
const std::vector<CardCase> kFifoReturnCases = {
    {"a return naming its sale comes back at that sale's cost, not the latest issue's",
     {"R 10 9", "R 10 12", "I 10 15 #T1", "I 5 15 #T2", "S 2 15 #T1"},
     {"1 in=10,9,90 bal=10,9,90", "2 in=10,12,120 bal=10,9,90", "3 bal=10,12,120", "4 out=10,9,90 bal=0,0,0",
      "5 bal=10,12,120", "6 out=5,12,60 bal=5,12,60", "7 in=2,9,18 bal=5,12,60", "8 bal=2,9,18"},
     {"2:5,12,60", "3:2,9,18"}},
    {"a return naming no sale comes back at the latest issue's cost",
     {"R 10 9", "R 10 12", "I 10 15 #T1", "I 5 15 #T2", "S 2 15"},
     {"1 in=10,9,90 bal=10,9,90", "2 in=10,12,120 bal=10,9,90", "3 bal=10,12,120", "4 out=10,9,90 bal=0,0,0",
      "5 bal=10,12,120", "6 out=5,12,60 bal=5,12,60", "7 in=2,12,24 bal=5,12,60", "8 bal=2,12,24"},
     {"2:5,12,60", "3:2,12,24"}},
    {"a sale drawn from two layers gives back its average; an unknown invoice the latest issue's",
     {"R 4 8", "R 4 10", "I 6 15 #T1", "I 1 15", "S 3 15 #T1", "S 1 15 #NONE"},
     {"1 in=4,8,32 bal=4,8,32", "2 in=4,10,40 bal=4,8,32", "3 bal=4,10,40", "4 out=4,8,32 bal=0,0,0",
      "5 out=2,10,20 bal=2,10,20", "6 out=1,10,10 bal=1,10,10", "7 in=3,8.66667,26.00001 bal=1,10,10",
      "8 bal=3,8.66667,26.00001", "9 in=1,10,10 bal=1,10,10", "10 bal=3,8.66667,26.00001", "11 bal=1,10,10"},
     {"2:1,10,10", "3:3,8.66667,26.00001", "4:1,10,10"}},
    {"everything sold and taken back: the layer returns at its cost",
     {"R 10 9", "I 10 15 #T1", "S 10 15 #T1"},
     {"1 in=10,9,90 bal=10,9,90", "2 out=10,9,90 bal=0,0,0", "3 in=10,9,90 bal=10,9,90"},
     {"1:10,9,90"}},
    {"a sale's lines of one product are one issue; a unit of 12 returns per base unit",
     {"R 24 2", "R 12 3", "I 12 5 #T1", "I 6 5 #T1", "S 1 60 #T1 /12"},
     {"1 in=24,2,48 bal=24,2,48", "2 in=12,3,36 bal=24,2,48", "3 bal=12,3,36", "4 out=12,2,24 bal=12,2,24",
      "5 bal=12,3,36", "6 out=6,2,12 bal=6,2,12", "7 bal=12,3,36", "8 in=12,2,24 bal=6,2,12", "9 bal=12,3,36",
      "10 bal=12,2,24"},
     {"1:6,2,12", "2:12,3,36", "3:12,2,24"}},
    {"before any issue a return comes in at the oldest layer's cost, on an empty card at 0",
     {"S 2 15", "R 5 7", "S 1 15"},
     {"1 in=2,0,0 bal=2,0,0", "2 in=5,7,35 bal=2,0,0", "3 bal=5,7,35", "4 in=1,0,0 bal=2,0,0", "5 bal=5,7,35",
      "6 bal=1,0,0"},
     {"1:2,0,0", "2:5,7,35", "3:1,0,0"}},
    {"an issue without stock leaves at 0, and its return comes back at 0",
     {"I 3 15 #T1", "R 5 7", "S 1 15 #T1"},
     {"1 out=3,0,0 bal=-3,0,0", "2 in=5,7,35 bal=2,7,14", "3 in=1,0,0 bal=2,7,14", "4 bal=1,0,0"},
     {"1:2,7,14", "2:1,0,0"},
     1},
};

const std::vector<CardCase> kAverageCases = {
    {"worked sequence: receipts, issues, zero balance, below zero and its refill",
     {"R 10 5", "R 10 6", "I 5 9", "I 15", "R 4 7", "I 6", "R 2 8"},
     {"1 in=10,5,50 bal=10,5,50", "2 in=10,5,50 bal=20,5.5,110", "3 out=5,5.5,27.5 price=9 bal=15,5.5,82.5",
      "4 out=15,5.5,82.5 price=0 bal=0,0,0", "5 in=4,0,0 bal=4,7,28", "6 out=6,7,42 price=0 bal=-2,7,-14",
      "7 in=2,7,14 bal=0,0,0"},
     {},
     1},
    {"a first issue, then a receipt",
     {"I 3 9", "R 5 4"},
     {"1 out=3,9,27 price=9 bal=-3,0,0", "2 in=5,0,0 bal=2,10,20"},
     {},
     1},
    {"a first receipt of 0", {"R 0 5", "R 10 6"}, {"1 in=0,5,0 bal=0,5,0", "2 in=10,5,50 bal=10,6,60"}},
    {"unit conversion: 2 of a unit of 12 at 120", {"R 2 120 /12"}, {"1 in=24,10,240 bal=24,10,240"}},
    {"the balance read back at four places",
     {"R 3 10", "R 3 11.1111", "I 1"},
     {"1 in=3,10,30 bal=3,10,30", "2 in=3,10,30 bal=6,10.55555,63.3333",
      "3 out=1,10.5556,10.5556 price=0 bal=5,10.55554,52.7777"}},
    {"a movement that neither receives nor issues", {"X 5 5", "R 1 1", "X 1 1"}, {"1 in=1,1,1 bal=1,1,1"}},
};

// Sales returns on the moving-average card: back at the running average, whatever sale
// they name; at a balance of exactly 0 at the latest issue's cost.
const std::vector<CardCase> kAverageReturnCases = {
    {"a return comes back at the running average",
     {"R 10 8", "R 10 10", "I 5 15 #T1", "S 2 15 #T1"},
     {"1 in=10,8,80 bal=10,8,80", "2 in=10,8,80 bal=20,9,180", "3 out=5,9,45 price=15 bal=15,9,135",
      "4 in=2,9,18 bal=17,9,153"}},
    {"naming a sale whose cost was another: the average at the return",
     {"R 10 8", "I 5 15 #T1", "R 5 12", "S 2 15 #T1"},
     {"1 in=10,8,80 bal=10,8,80", "2 out=5,8,40 price=15 bal=5,8,40", "3 in=5,8,40 bal=10,10,100",
      "4 in=2,10,20 bal=12,10,120"}},
    {"everything sold, then taken back: at the cost the goods left at, not 0",
     {"R 10 9", "I 10 15 #T1", "S 10 15 #T1", "I 4 15"},
     {"1 in=10,9,90 bal=10,9,90", "2 out=10,9,90 price=15 bal=0,0,0", "3 in=10,9,90 bal=10,9,90",
      "4 out=4,9,36 price=15 bal=6,9,54"}},
    {"after several issues at different averages, the latest one's at a zero balance",
     {"R 2 6", "I 1 15", "R 3 10", "I 4 15", "S 1 15"},
     {"1 in=2,6,12 bal=2,6,12", "2 out=1,6,6 price=15 bal=1,6,6", "3 in=3,6,18 bal=4,9,36",
      "4 out=4,9,36 price=15 bal=0,0,0", "5 in=1,9,9 bal=1,9,9"}},
    {"a return first on the card comes in at 0; a unit of 12 per base unit",
     {"S 1 60 /12", "R 12 3", "S 1 60 /12"},
     {"1 in=12,0,0 bal=12,0,0", "2 in=12,0,0 bal=24,1.5,36", "3 in=12,1.5,18 bal=36,1.5,54"}},
};

TEST(StockCostingCards, FirstInFirstOutWorkedCases) {
    for (const CardCase& c : kFifoCases) runCase<FifoCard>(c);
}

TEST(StockCostingCards, MovingAverageWorkedCases) {
    for (const CardCase& c : kAverageCases) runCase<AverageCard>(c);
}

TEST(StockCostingCards, ASalesReturnComesBackAtTheCostItsGoodsLeftAt) {
    for (const CardCase& c : kFifoReturnCases) runCase<FifoCard>(c);
    for (const CardCase& c : kAverageReturnCases) runCase<AverageCard>(c);
}

TEST(StockCostingCards, ARatioOfZeroIsRefused) {
    std::vector<CardRow> rows;
    FifoCard fifo;
    EXPECT_THROW(fifo.post(mv("R 1 1 /0"), rows), std::exception);
    AverageCard avg;
    EXPECT_THROW(avg.post(mv("R 1 1 /0"), rows), std::exception);
}

// ---- the run on a company -----------------------------------------------------------------

class StockCostingTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }

    void product(const char* code, int caltype) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, caltype) VALUES (?, ?, ?)"),
                     {QLatin1String(code), QLatin1String(code), caltype});
    }
    // A trading document's stock movement: kind "SC", "PC", ...; lines (product, qty, cost).
    void trading(const char* kind, const char* docno, const QDate& date, const char* effect,
                 std::initializer_list<std::tuple<const char*, const char*, const char*, int>> lines) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse (docno, docdate, effactstock, doctype) VALUES "
                                    "(?, ?, ?, ?)"),
                     {QLatin1String(docno), date, QLatin1String(effect), QLatin1String(kind)});
        for (const auto& [p, qty, cost, row] : lines)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, unitid, amount, "
                               "costperunit, rowitem) VALUES (?, ?, ?, 'S1', 'U', ?, ?, ?)"),
                {QLatin1String(docno), QLatin1String(kind), QLatin1String(p), QVariant::fromValue(dec(qty)),
                 QVariant::fromValue(dec(cost)), row});
    }
    void adjustment(const char* sign, const char* docno, const QDate& date, const char* p, const char* qty,
                    const char* cost) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_adjuststock (doctype, docno, docdate) VALUES (?, ?, ?)"),
                     {QLatin1String(sign), QLatin1String(docno), date});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_adjuststock_sub (doctype, docno, productid, storeid, unitid, "
                                    "qty, costperunit, rowitem) VALUES (?, ?, ?, 'S1', 'U', ?, ?, 1)"),
                     {QLatin1String(sign), QLatin1String(docno), QLatin1String(p), QVariant::fromValue(dec(qty)),
                      QVariant::fromValue(dec(cost))});
    }
    void opening(const char* docno, const QDate& date, const char* p, const char* unit, const char* qty,
                 const char* cost) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_beginterm (docno, docdate) VALUES (?, ?)"),
                     {QLatin1String(docno), date});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_beginterm_sub (docno, productid, storeid, unitid, qty, "
                                    "costperunit, rowitem) VALUES (?, ?, 'S1', ?, ?, ?, 1)"),
                     {QLatin1String(docno), QLatin1String(p), QLatin1String(unit), QVariant::fromValue(dec(qty)),
                      QVariant::fromValue(dec(cost))});
    }

    CostingResult run(const CostingRange& range = {}, const CostingProgress& progress = {}) {
        Transaction tx(conn);
        CostingResult r = costStock(conn, range, progress);
        tx.commit();
        return r;
    }

    // The card of a product as "docno in/out bal" lines, in its row order.
    QStringList card(const char* table, const char* p) {
        QStringList out;
        QSqlQuery q = conn.Query(
            QStringLiteral(
                "SELECT ITEMNO, DOCNO, IN_QTY, OUT_QTY, BAL_QTY, BAL_COST, BAL_AMOUNT FROM %1 WHERE PROID = ? "
                "ORDER BY ITEMNO")
                .arg(QLatin1String(table)),
            {QLatin1String(p)});
        while (q.next()) {
            QString s = QString::number(toInteger(q.value(0))) + QLatin1Char(' ') + textFromDb(q.value(1));
            if (!q.value(2).isNull()) s += QStringLiteral(" in=") + num(decimal5FromDb(q.value(2)));
            if (!q.value(3).isNull()) s += QStringLiteral(" out=") + num(decimal5FromDb(q.value(3)));
            s += QStringLiteral(" bal=%1,%2,%3")
                     .arg(num(decimal5FromDb(q.value(4))), num(decimal5FromDb(q.value(5))),
                          num(decimal5FromDb(q.value(6))));
            out << s;
        }
        return out;
    }
    QStringList layers(const char* p) {
        QStringList out;
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT ITEMNO, QTY, COST, AMOUNT FROM tb_ic_calstock WHERE PROID = ? ORDER BY ITEMNO"),
            {QLatin1String(p)});
        while (q.next())
            out << QStringLiteral("%1:%2,%3,%4")
                       .arg(toInteger(q.value(0)))
                       .arg(num(decimal5FromDb(q.value(1))), num(decimal5FromDb(q.value(2))),
                            num(decimal5FromDb(q.value(3))));
        return out;
    }
    // Products P0000, P0001, ... each bought (5) in P1 and sold (2) in S1 the day after, every
    // other one by moving average.
    static QString productCode(int i) { return QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')); }
    void bought(int products) {
        Transaction tx(conn);
        trading("PC", "P1", day, "+", {});
        trading("SC", "S1", day.addDays(1), "-", {});
        for (int i = 0; i < products; ++i) {
            const QString code = productCode(i);
            conn.Execute(
                QStringLiteral("INSERT INTO tb_ic_product (productid, productname, caltype) VALUES (?, 'x', ?)"),
                {code, i % 2});
            for (const char* doc : {"P1", "S1"})
                conn.Execute(
                    QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, "
                                   "unitid, amount, costperunit, rowitem) VALUES (?, ?, ?, 'S1', 'U', ?, ?, ?)"),
                    {QLatin1String(doc), QLatin1String(doc[0] == 'P' ? "PC" : "SC"), code, doc[0] == 'P' ? 5 : 2,
                     i % 7 + 1, i + 1});
        }
        tx.commit();
    }
    // Every card row and layer of every product, in order.
    QStringList cards() {
        QStringList all;
        for (const char* t : {"tb_ic_stockcard", "tb_ic_stockcardavg"})
            all += rowsOf(QStringLiteral("SELECT PROID, ITEMNO, DOCNO, IN_QTY, OUT_QTY, BAL_QTY, BAL_AMOUNT FROM %1 "
                                         "ORDER BY PROID, ITEMNO")
                              .arg(QLatin1String(t)));
        return all + rowsOf(QStringLiteral("SELECT PROID, ITEMNO, QTY, AMOUNT FROM tb_ic_calstock ORDER BY PROID, "
                                           "ITEMNO"));
    }

    // A costing beside saves of another connection (ACostingEndsWith...).
    void costBesideSaves();
    // A costing beside a workstation saving one product again and again (AProductSaved...).
    void costBesideAWorkstation();

    qint64 count(const char* table) {
        return conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    }

    const QDate day{2024, 3, 1};
};

TEST_P(StockCostingTest, OneDayIsCostedInTheOrderOfTypeLettersThenNumberThenLine) {
    product("F", 0);
    // The sale's number sorts before the purchase's; the purchase ("A" put before "PC")
    // comes first all the same, the adjustments ("V") after the sale, and the purchase's
    // lines in their line order whatever their order of entry.
    trading("SC", "A001", day, "-", {{"F", "4", "9", 1}});
    trading("PC", "Z999", day, "+", {{"F", "3", "6", 2}, {"F", "5", "5", 1}});
    adjustment("-", "AJ1", day, "F", "1", "0");
    adjustment("+", "AJ0", day, "F", "2", "7");
    opening("BF1", day.addDays(-1), "F", "U", "0", "1");
    const CostingResult r = run();
    EXPECT_EQ(r.products, 1);
    EXPECT_EQ(r.movements, 6);
    EXPECT_TRUE(r.belowZero.isEmpty());
    EXPECT_EQ(card("tb_ic_stockcard", "F"),
              (QStringList{"1 BF1 in=0 bal=0,1,0",
                           // line 1 of Z999 (5 at 5) before line 2 (3 at 6)
                           "2 Z999 in=5 bal=5,5,25", "3 Z999 in=3 bal=5,5,25", "4 Z999 bal=3,6,18",
                           "5 A001 out=4 bal=1,5,5", "6 A001 bal=3,6,18",
                           // "V": AJ0 (+) then AJ1 (-) by number
                           "7 AJ0 in=2 bal=1,5,5", "8 AJ0 bal=3,6,18", "9 AJ0 bal=2,7,14", "10 AJ1 out=1 bal=0,0,0",
                           "11 AJ1 bal=3,6,18", "12 AJ1 bal=2,7,14"}));
    EXPECT_EQ(layers("F"), (QStringList{"2:3,6,18", "3:2,7,14"}));
}

TEST_P(StockCostingTest, UnitsConvertByTheProductsRatioAndTheMethodFollowsTheProduct) {
    product("A", 1);
    product("F", 0);
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) VALUES "
                       "('A', 'BOX', 12, 1), ('F', 'BOX', 6, 1)"));
    opening("BF1", day, "A", "BOX", "2", "120");
    opening("BF2", day, "F", "BOX", "2", "120");
    opening("BF3", day.addDays(1), "F", "PC", "1", "7");  // a unit the product lacks: ratio 1
    run();
    EXPECT_EQ(card("tb_ic_stockcardavg", "A"), QStringList{"1 BF1 in=24 bal=24,10,240"});
    EXPECT_EQ(card("tb_ic_stockcard", "A"), QStringList{});
    EXPECT_EQ(card("tb_ic_stockcard", "F"),
              (QStringList{"1 BF2 in=12 bal=12,20,240", "2 BF3 in=1 bal=12,20,240", "3 BF3 bal=1,7,7"}));
    EXPECT_EQ(count("tb_ic_calstock"), 2);  // the moving average keeps no layers
}

TEST_P(StockCostingTest, IssuesWithoutStockAreListedAndARangeLeavesOtherProductsAlone) {
    product("A", 1);
    product("B", 0);
    product("C", 0);
    trading("SC", "S1", day, "-", {{"A", "2", "9", 1}, {"B", "3", "9", 2}});
    trading("PC", "P1", day.addDays(1), "+", {{"B", "5", "4", 1}, {"C", "1", "1", 2}});
    CostingResult r = run();
    ASSERT_EQ(r.belowZero.size(), 2);
    EXPECT_EQ(r.belowZero[0].productId, QStringLiteral("A"));
    EXPECT_EQ(r.belowZero[1].productId, QStringLiteral("B"));
    EXPECT_EQ(r.belowZero[1].docno, QStringLiteral("S1"));
    EXPECT_EQ(num(r.belowZero[1].balance), QStringLiteral("-3"));
    const QStringList cardA = card("tb_ic_stockcardavg", "A");
    const QStringList cardC = card("tb_ic_stockcard", "C");

    // A later sale of B, costed for B alone: A and C keep their cards.
    trading("SC", "S2", day.addDays(2), "-", {{"B", "1", "9", 1}, {"C", "1", "9", 2}});
    r = run({QStringLiteral("B"), QStringLiteral("B")});
    EXPECT_EQ(r.products, 1);
    EXPECT_EQ(card("tb_ic_stockcard", "B"),
              (QStringList{"1 S1 out=3 bal=-3,0,0", "2 P1 in=5 bal=2,4,8", "3 S2 out=1 bal=1,4,4"}));
    EXPECT_EQ(card("tb_ic_stockcardavg", "A"), cardA);
    EXPECT_EQ(card("tb_ic_stockcard", "C"), cardC);
    // Only a first bound: B and C.
    EXPECT_EQ(run({QStringLiteral("B"), {}}).products, 2);
    EXPECT_EQ(card("tb_ic_stockcard", "C"), (QStringList{"1 P1 in=1 bal=1,1,1", "2 S2 out=1 bal=0,0,0"}));
}

TEST_P(StockCostingTest, ARunIsRepeatableAndOneStoppedPartWayLeavesTheCardsAsTheyWere) {
    for (const char* p : {"A", "B", "C"}) product(p, 0);
    trading("PC", "P1", day, "+", {{"A", "5", "4", 1}, {"B", "5", "4", 2}, {"C", "5", "4", 3}});
    trading("SC", "S1", day, "-", {{"A", "1", "9", 1}, {"B", "2", "9", 2}, {"C", "3", "9", 3}});
    run();
    const QStringList before = card("tb_ic_stockcard", "A") + card("tb_ic_stockcard", "B") +
                               card("tb_ic_stockcard", "C") + layers("A") + layers("B") + layers("C");
    run();
    const QStringList again = card("tb_ic_stockcard", "A") + card("tb_ic_stockcard", "B") +
                              card("tb_ic_stockcard", "C") + layers("A") + layers("B") + layers("C");
    EXPECT_EQ(again, before);

    trading("SC", "S2", day.addDays(1), "-", {{"A", "1", "9", 1}, {"B", "1", "9", 2}, {"C", "1", "9", 3}});
    {
        Transaction tx(conn);
        EXPECT_THROW(costStock(conn, {},
                               [](int index, int, const QString&, const QString&) {
                                   if (index == 3) throw std::runtime_error("stopped");
                               }),
                     std::runtime_error);
    }
    const QStringList after = card("tb_ic_stockcard", "A") + card("tb_ic_stockcard", "B") +
                              card("tb_ic_stockcard", "C") + layers("A") + layers("B") + layers("C");
    EXPECT_EQ(after, before);
}

// A costing run of many products beside the saves: a save made while it reads and costs its
// first piece is taken at once (on SQLite the run reads beside the writers in the company's
// write-ahead log and takes the write lock only to replace a piece's cards; on the server the
// saves' tables are not the cards'), and every product's cards are replaced whole, as a run
// alone writes them, a card whose product is gone removed.
TEST_P(StockCostingTest, ACostingBesideTheSavesTakesThemAtOnceAndReplacesEveryProductsCardsWhole) {
    bought(600);
    run();
    const QStringList alone = cards();
    ASSERT_EQ(alone.size(), 600 * 2 + 300);
    // A card of a product the company no longer has.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_stockcardavg (ITEMNO, DOCNO, DOCDATE, BAL_QTY, BAL_COST, "
                                "BAL_AMOUNT, PROID, UNITID, STOREID) VALUES (1, 'OLD', ?, 1, 1, 1, 'GONE', 'U', 'S1')"),
                 {day});

    Connection desk;
    ASSERT_TRUE(desk.Open(connectionText()));
    desk.setLockTimeout(1000);
    QStringList saved, faults;
    LedgerRun run(conn, QStringLiteral("ic_cal"), 1);
    const RunOutcome outcome = run.run([&] {
        costStock(
            conn, {},
            [&](int index, int, const QString&, const QString&) {
                if (index != 10) return;
                try {
                    Transaction tx(desk);
                    desk.Execute(QStringLiteral("UPDATE tb_ic_product SET productname = 'saved' WHERE productid = ?"),
                                 {productCode(599)});
                    tx.commit();
                    saved << productCode(599);
                } catch (const std::exception& e) {
                    faults << QString::fromLocal8Bit(e.what());
                }
            },
            &run);
    });
    ASSERT_EQ(outcome, RunOutcome::Done) << run.message().toStdString();
    EXPECT_EQ(saved, QStringList{productCode(599)}) << faults.join(u'\n').toStdString();
    EXPECT_EQ(cards(), alone);
}

// A costing beside a workstation saving, on a connection and thread of its own, changes of the
// sales of products it has written already, is costing and has yet to read: the cards it leaves
// are those a costing run alone then writes, and it tells no product it could not cost as its
// lines stand (on SQLite its last look at what was saved meanwhile holds the write lock to its
// commit; on the server each of its statements reads what is committed, and it looks after its
// commit).
TEST_P(StockCostingTest, ACostingEndsWithEveryProductsCardsAsItsLinesStandThoughSavesChangedThemMeanwhile) {
    costBesideSaves();
}

// So in a company kept in its rollback journal (a folder others write), where the costing reads
// beside the saves too.
TEST_P(StockCostingTest, TheSameInACompanyKeptInItsRollbackJournal) {
    if (isPg()) GTEST_SKIP() << "the server keeps no journal of a company's file";
    keepRollbackJournal();
    costBesideSaves();
}

void StockCostingTest::costBesideSaves() {
    const int n = 1200, from = n / 3;
    bought(n);
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> saved{-1};
    std::atomic<bool> deskEnded{false};
    QString fault;
    const auto desk = [&] {
        try {
            Connection c;
            if (!c.Open(connectionText())) throw std::runtime_error(c.lastError().toStdString());
            c.setLockTimeout(30000);
            for (const int target : {5, 40, from - 2, from - 1, from, n - 5}) {
                Transaction tx(c);
                c.Execute(QStringLiteral("UPDATE tb_ic_warehouse_sub SET amount = amount + 1 WHERE docno = 'S1' AND "
                                         "productid = ?"),
                          {productCode(target)});
                tx.commit();
            }
            saved = clock.elapsed();
        } catch (const std::exception& e) {
            fault = QString::fromLocal8Bit(e.what());
        }
        deskEnded = true;
    };
    std::thread saving;
    LedgerRun r(conn, QStringLiteral("ic_cal"), 1);
    CostingResult result;
    const RunOutcome outcome = r.run([&] {
        result = costStock(
            conn, {},
            [&](int index, int, const QString&, const QString&) {
                if (index == from && !saving.joinable()) saving = std::thread(desk);
                // The run goes on until the saves are through: each product waits while they are
                // under way and none of them waits for the run (a minute at most).
                if (!saving.joinable()) return;
                QElapsedTimer held;
                held.start();
                while (!deskEnded && !r.conn().dialect().writersWaiting(r.conn()) && held.elapsed() < 60000)
                    QThread::msleep(1);
            },
            &r);
    });
    const qint64 ended = clock.elapsed();
    if (saving.joinable()) saving.join();
    ASSERT_EQ(outcome, RunOutcome::Done) << r.message().toStdString();
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    ASSERT_GE(saved, 0);
    ASSERT_LT(saved, ended) << "the saves were taken only once the costing had ended";
    EXPECT_EQ(result.changedMeanwhile, QStringList());
    const QStringList left = cards();
    run();
    EXPECT_EQ(left, cards());
}

// A costing of every product beside a workstation, in a process of its own, that saves sales of
// one product of a long card again and again after the run read it (their date late in the card):
// the run's look costs the product again only from the first movement the saves changed, from the
// card as it stood there, so the card rows of the movements well before it stand as the run first
// wrote them (in the write lock on SQLite only what changed is costed again), and every card is
// what a costing alone writes, in both journal modes and on the server.
TEST_P(StockCostingTest, AProductSavedAgainAndAgainBesideACostingIsCostedAgainFromItsFirstChangedMovement) {
    costBesideAWorkstation();
}

TEST_P(StockCostingTest, SoInACompanyKeptInItsRollbackJournal) {
    if (isPg()) GTEST_SKIP() << "the server keeps no journal of a company's file";
    keepRollbackJournal();
    costBesideAWorkstation();
}

void StockCostingTest::costBesideAWorkstation() {
    const int n = 300;
    const QString hot = QStringLiteral("H0001");  // costed first: its code comes before the others
    bought(n);
    // The hot product: 2,000 movements, ten a day for 200 days, every third a sale of what the two
    // purchases before it brought.
    {
        Transaction tx(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, caltype) VALUES (?, 'hot', 0)"),
                     {hot});
        for (int i = 0; i < 2000; ++i) {
            const bool sale = i % 3 == 2;
            const QString docno = QStringLiteral("H%1").arg(i, 4, 10, QLatin1Char('0'));
            conn.ExecuteReused(QStringLiteral("INSERT INTO tb_ic_warehouse (docno, docdate, effactstock, doctype) "
                                              "VALUES (?, ?, ?, ?)"),
                               {docno, day.addDays(i / 10), sale ? QStringLiteral("-") : QStringLiteral("+"),
                                sale ? QStringLiteral("SC") : QStringLiteral("PC")});
            conn.ExecuteReused(
                QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, "
                               "unitid, amount, costperunit, rowitem) VALUES (?, ?, ?, 'S1', 'U', ?, ?, "
                               "1)"),
                {docno, sale ? QStringLiteral("SC") : QStringLiteral("PC"), hot, sale ? 6 : 3, i % 11 + 1});
        }
        tx.commit();
    }
    run();
    // The rows of the hot product's movements before its 140th day, which the saves' (its 150th)
    // leave as they were, by their number and the place they were written in.
    const auto earlyRows = [&] {
        return rowsOf(QStringLiteral("SELECT ITEMNO, ROWITEM FROM tb_ic_stockcard WHERE PROID = ? AND DOCDATE < ? "
                                     "ORDER BY ITEMNO"),
                      {hot, day.addDays(140)});
    };
    QStringList firstWritten;
    QString saver;
    LedgerRun r(conn, QStringLiteral("ic_cal"), 1);
    CostingResult result;
    const RunOutcome outcome = r.run([&] {
        result = costStock(
            conn, {},
            [&](int index, int count, const QString&, const QString&) {
                // The hot product read and costed (its piece, the first, is read whole before
                // the run tells it), the workstation saves its sales again and again; the run
                // holds no lock of the company here.
                if (index == 16) {
                    QProcess p;
                    p.start(QStringLiteral(SUMVERA_COSTING_WORKSTATION),
                            {connectionText(), hot, day.addDays(150).toString(Qt::ISODate), QStringLiteral("40")});
                    if (!p.waitForFinished(120000) || p.exitCode() != 0)
                        saver = QStringLiteral("the workstation failed: ") +
                                QString::fromLocal8Bit(p.readAllStandardError());
                }
                if (index == count) firstWritten = earlyRows();
            },
            &r);
    });
    ASSERT_EQ(outcome, RunOutcome::Done) << r.message().toStdString();
    ASSERT_TRUE(saver.isEmpty()) << saver.toStdString();
    EXPECT_EQ(result.changedMeanwhile, QStringList());
    ASSERT_GE(firstWritten.size(), 1400);
    EXPECT_EQ(earlyRows(), firstWritten) << "the hot product was costed again from before its changed movements";
    EXPECT_GT(count("tb_ic_warehouse_sub WHERE docno LIKE 'HOT-%'"), 0);
    const QStringList left = cards();
    run();
    EXPECT_EQ(left, cards());
}

// A product's units and costing method, which the run reads for every product as it begins, changed
// by another workstation after that read and before the run comes to the product's movements: the
// run costs it again by its units and method as they stand (it noted what it saw before it read
// them, not as it reads the movements), so its cards are those a costing alone writes.
TEST_P(StockCostingTest, UnitsAndAMethodChangedAfterTheRunReadThemAreThoseItsCardsStandFor) {
    const int n = 600;
    bought(n);
    const QString ratioed = productCode(n - 10), method = productCode(n - 20);
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) VALUES (?, 'U', 1, 1)"),
        {ratioed});
    run();
    Connection desk;
    ASSERT_TRUE(desk.Open(connectionText()));
    desk.setLockTimeout(30000);
    QString fault;
    LedgerRun r(conn, QStringLiteral("ic_cal"), 1);
    const RunOutcome outcome = r.run([&] {
        costStock(
            conn, {},
            [&](int index, int, const QString&, const QString&) {
                // The first piece read: the run holds no lock of the company here.
                if (index != 5) return;
                try {
                    Transaction tx(desk);
                    desk.Execute(QStringLiteral("UPDATE tb_ic_moreunit SET ratio = 2 WHERE productid = ?"), {ratioed});
                    desk.Execute(QStringLiteral("UPDATE tb_ic_product SET caltype = 1 - caltype WHERE productid = ?"),
                                 {method});
                    tx.commit();
                } catch (const std::exception& e) {
                    fault = QString::fromLocal8Bit(e.what());
                }
            },
            &r);
    });
    ASSERT_EQ(outcome, RunOutcome::Done) << r.message().toStdString();
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    const QStringList left = cards();
    run();
    EXPECT_EQ(left, cards());
}

// A costing again beside the saves writes only the cards that differ from those the products
// have: a product whose lines stayed as they were keeps its card rows as they are (on SQLite,
// where the run reads beside the writers), and every product's cards are those a costing run alone
// writes.
TEST_P(StockCostingTest, ACostingAgainWritesOnlyTheCardsThatDiffer) {
    bought(40);
    const auto costedInARun = [&] {
        LedgerRun r(conn, QStringLiteral("ic_cal"), 1);
        ASSERT_EQ(r.run([&] { costStock(conn, {}, {}, &r); }), RunOutcome::Done) << r.message().toStdString();
    };
    costedInARun();
    const auto rowsOfCards = [&] {
        return rowsOf(QStringLiteral("SELECT PROID, ITEMNO, ROWITEM FROM tb_ic_stockcard ORDER BY PROID, ITEMNO"));
    };
    const QStringList before = rowsOfCards();
    conn.Execute(QStringLiteral("UPDATE tb_ic_warehouse_sub SET amount = 3 WHERE docno = 'S1' AND productid = ?"),
                 {productCode(4)});
    costedInARun();
    const QStringList after = rowsOfCards(), left = cards();
    run();
    EXPECT_EQ(left, cards());
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        const bool changed = after[i].startsWith(productCode(4) + QLatin1Char('|'));
        if (!isPg()) {
            EXPECT_EQ(after[i] == before[i], !changed) << after[i].toStdString();
        }
    }
}

// The costing input carries a sale's tax invoice and the one its return names: the return
// comes back at the cost its sale left at (first in, first out), the running average
// (moving average), never at its price of 15.
TEST_P(StockCostingTest, ASalesReturnComesBackAtTheCostItsSaleLeftAt) {
    product("F", 0);
    product("A", 1);
    trading("PC", "P1", day, "+", {{"F", "10", "9", 1}, {"A", "10", "9", 2}});
    trading("PC", "P2", day.addDays(1), "+", {{"F", "10", "12", 1}, {"A", "10", "12", 2}});
    trading("SD", "S1", day.addDays(2), "-", {{"F", "10", "15", 1}, {"A", "10", "15", 2}});
    trading("SC", "S2", day.addDays(3), "-", {{"F", "5", "15", 1}, {"A", "5", "15", 2}});
    trading("SR", "R1", day.addDays(4), "+", {{"F", "2", "15", 1}, {"A", "2", "15", 2}});
    trading("SR", "R2", day.addDays(4), "+", {{"F", "1", "15", 1}, {"A", "1", "15", 2}});
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, taxno) VALUES ('S1', 'T1')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_salecash (docno, taxno) VALUES ('S2', 'T2')"));
    // R1 names the credit sale (codes compare in any case); R2 names none.
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_salereturn (docno, taxno_ref) VALUES ('R1', 't1'), ('R2', '')"));
    run();
    // S1 took the 9s, S2 five of the 12s: R1 comes back at 9, R2 at the latest issue's 12.
    EXPECT_EQ(layers("F"), (QStringList{"2:5,12,60", "3:2,9,18", "4:1,12,12"}));
    const QStringList fifo = card("tb_ic_stockcard", "F");
    EXPECT_EQ(fifo.mid(6), (QStringList{"7 R1 in=2 bal=5,12,60", "8 R1 bal=2,9,18", "9 R2 in=1 bal=5,12,60",
                                        "10 R2 bal=2,9,18", "11 R2 bal=1,12,12"}));
    EXPECT_EQ(card("tb_ic_stockcardavg", "A").mid(4),
              (QStringList{"5 R1 in=2 bal=7,10.5,73.5", "6 R2 in=1 bal=8,10.5,84"}));
}

TEST_P(StockCostingTest, AnOlderCostingInputWithoutLineNumbersIsMadeAgain) {
    product("F", 0);
    opening("BF1", day, "F", "U", "1", "1");
    dropView(QStringLiteral("v_ic_cal"));
    conn.Execute(
        QStringLiteral("CREATE VIEW v_ic_cal AS SELECT DOCNO, DOCDATE, PRODUCTID, STOREID, UNITID, AMOUNT, "
                       "COSTPERUNIT, EFFACTSTOCK, DOCTYPE FROM v_ic_calbfterm"));
    run();
    EXPECT_EQ(card("tb_ic_stockcard", "F"), QStringList{"1 BF1 in=1 bal=1,1,1"});
    EXPECT_TRUE(columnExists(QStringLiteral("v_ic_cal"), QStringLiteral("ROWITEM")));
}

// A sales return that comes back at cost 0 (the invoice it names not found, and it is its
// product's first movement) is listed in the run's result on both cards; one that found
// its cost is not.
TEST_P(StockCostingTest, ASalesReturnAtCostZeroIsListed) {
    product("F", 0);
    product("A", 1);
    trading("SR", "R0", day, "+", {{"F", "1", "15", 1}, {"A", "1", "15", 2}});
    trading("PC", "P1", day.addDays(1), "+", {{"F", "10", "9", 1}, {"A", "10", "9", 2}});
    trading("SD", "S1", day.addDays(2), "-", {{"F", "4", "15", 1}, {"A", "4", "15", 2}});
    trading("SR", "R1", day.addDays(3), "+", {{"F", "1", "15", 1}, {"A", "1", "15", 2}});
    trading("SR", "R2", day.addDays(3), "+", {{"F", "1", "15", 1}, {"A", "1", "15", 2}});
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, taxno) VALUES ('S1', 'T1')"));
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_sal_salereturn (docno, taxno_ref) VALUES ('R0', 'NONE'), ('R1', 'T1'), ('R2', 'NONE')"));
    const CostingResult r = run();
    QStringList listed;
    for (const ZeroCostReturn& z : r.zeroCostReturns)
        listed << z.productId + QLatin1Char(' ') + z.docno + QLatin1Char(' ') + z.taxnoRef;
    EXPECT_EQ(listed, (QStringList{"A R0 NONE", "F R0 NONE"}));
    EXPECT_EQ(r.zeroCostReturns.value(0).docdate, day);
}

INSTANTIATE_DB_TEST(StockCostingTest);

}  // namespace
