#include "costing/StockCosting.h"

#include "catalog/CompanyViews.h"
#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "runs/LedgerRun.h"
#include "schema/CostingMarks.h"
#include "schema/SchemaRegistry.h"
#include "schema/StructureUpkeep.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace costing {

namespace {

__extension__ typedef __int128 Int128;

Int128 divRound(Int128 n, Int128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const bool neg = n < 0;
    const Int128 an = neg ? -n : n;
    Int128 q = an / d;
    if (an % d >= d - an % d) ++q;
    return neg ? -q : q;
}

CardValue fit5(Int128 raw) {
    if (raw > CardValue::kMaxRaw || raw < -CardValue::kMaxRaw)
        throw std::overflow_error("stock card value out of range");
    return CardValue::fromRaw(raw);
}

Int128 times(Int128 a, Int128 b) {
    Int128 r = 0;
    if (__builtin_mul_overflow(a, b, &r)) throw std::overflow_error("stock card value out of range");
    return r;
}

CardValue d5(DecimalSum d) { return fit5(times(d.raw(), 10)); }

// A card value read back at four places, half away from zero.
DecimalSum d4(CardValue v) { return DecimalSum::fromRaw(divRound(v.raw(), 10)); }

// a × b of two four-place values, kept to five places.
CardValue product5(DecimalSum a, DecimalSum b) { return fit5(divRound(times(a.raw(), b.raw()), 1000)); }

// a ÷ b of two four-place values, to five places.
CardValue quotient5(DecimalSum a, DecimalSum b) {
    if (b.isZero()) throw std::domain_error("division by zero");
    return fit5(divRound(times(a.raw(), 100000), b.raw()));
}

struct Triple {
    CardValue qty, cost, amount;
};

void setIn(CardRow& r, const Triple& t) {
    r.inQty = t.qty;
    r.inCost = t.cost;
    r.inAmount = t.amount;
}
void setOut(CardRow& r, const Triple& t) {
    r.outQty = t.qty;
    r.outCost = t.cost;
    r.outAmount = t.amount;
}
void setBal(CardRow& r, const Triple& t) {
    r.balQty = t.qty;
    r.balCost = t.cost;
    r.balAmount = t.amount;
}

Triple priced(CardValue qty, CardValue cost) { return {qty, cost, qty * cost}; }

CardRow blankRow(const Movement& m) {
    CardRow r;
    r.docno = m.docno;
    r.docdate = m.docdate;
    r.unitId = m.unitId;
    r.storeId = m.storeId;
    return r;
}

}  // namespace

// ---- first in, first out ------------------------------------------------------------------

void FifoCard::dropEmptyLayers() {
    std::erase_if(m_layers, [](const Layer& l) { return l.qty.isZero(); });
}

CardRow FifoCard::row(const Movement& m) const { return blankRow(m); }

std::vector<Layer> FifoCard::closingLayers() const {
    std::vector<Layer> out;
    for (const Layer& l : m_layers)
        if (!l.qty.isZero()) out.push_back(l);
    return out;
}

namespace {

QString invoiceKey(const QString& taxno) { return taxno.trimmed().toUpper(); }

}  // namespace

CardValue FifoCard::returnCost(const Movement& m) const {
    const auto named = m_invoices.constFind(invoiceKey(m.taxnoRef));
    if (!invoiceKey(m.taxnoRef).isEmpty() && named != m_invoices.constEnd() && !named->qty.isZero())
        return named->amount / named->qty;
    if (m_lastIssueCost) return *m_lastIssueCost;
    for (const Layer& l : m_layers)
        if (l.qty > CardValue()) return l.cost;
    return CardValue();
}

// The cost of an issue is what its rows took off the layers over the quantity they took.
void FifoCard::noteIssue(const Movement& m, const std::vector<CardRow>& out, std::size_t firstRow) {
    Issued issued;
    for (std::size_t i = firstRow; i < out.size(); ++i) {
        if (out[i].outQty) issued.qty += *out[i].outQty;
        if (out[i].outAmount) issued.amount += *out[i].outAmount;
    }
    if (issued.qty.isZero()) return;
    m_lastIssueCost = issued.amount / issued.qty;
    const QString key = invoiceKey(m.taxno);
    if (key.isEmpty()) return;
    Issued& sold = m_invoices[key];
    sold.qty += issued.qty;
    sold.amount += issued.amount;
}

bool FifoCard::post(const Movement& m, std::vector<CardRow>& out) {
    const std::size_t firstRow = out.size();
    const bool below = postMovement(m, out);
    if (m.effect == QLatin1Char('-')) noteIssue(m, out, firstRow);
    return below;
}

bool FifoCard::postMovement(const Movement& m, std::vector<CardRow>& out) {
    const bool receipt = m.effect == QLatin1Char('+');
    if (!receipt && m.effect != QLatin1Char('-')) return false;
    const CardValue ratio = d5(m.ratio);
    const CardValue q = d5(m.quantity) * ratio;
    dropEmptyLayers();
    const CardValue c = receipt && m.salesReturn ? returnCost(m) : d5(m.unitCost) / ratio;

    if (receipt) {
        postReceipt(m, q, c, out);
        return false;
    }
    return postIssue(m, q, out);
}

// A receipt of q at c: a new layer, or the one below zero brought back up; then a row per layer.
void FifoCard::postReceipt(const Movement& m, CardValue q, CardValue c, std::vector<CardRow>& out) {
    if (m_layers.empty()) {
        m_layers.push_back({1, q, c, q * c});
        CardRow r = row(m);
        r.itemNo = ++m_lastRow;
        setIn(r, priced(q, c));
        setBal(r, priced(q, c));
        out.push_back(r);
        return;
    }
    Layer& oldest = m_layers.front();
    if (oldest.qty > CardValue()) {
        m_layers.push_back({m_layers.back().itemNo + 1, q, c, q * c});
    } else {
        const CardValue t = q + oldest.qty;
        if (t > CardValue()) oldest = {oldest.itemNo, t, c, t * c};
    }
    bool first = true;
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        if (it->qty.isZero()) {
            it = m_layers.erase(it);
            continue;
        }
        CardRow r = row(m);
        r.itemNo = ++m_lastRow;
        if (it->qty > CardValue()) {
            setBal(r, {it->qty, it->cost, it->qty * it->cost});
        } else {
            it->qty = q + it->qty;
            setBal(r, {it->qty, CardValue(), CardValue()});
        }
        if (first) setIn(r, priced(q, c));
        first = false;
        out.push_back(r);
        ++it;
    }
}

// An issue of q: on an empty card or one already below zero it only deepens the shortfall.
bool FifoCard::postIssue(const Movement& m, CardValue q, std::vector<CardRow>& out) {
    if (m_layers.empty()) {
        m_layers.push_back({1, -q, CardValue(), CardValue()});
        CardRow r = row(m);
        r.itemNo = ++m_lastRow;
        setOut(r, {q, CardValue(), CardValue()});
        setBal(r, {-q, CardValue(), CardValue()});
        out.push_back(r);
        return -q < CardValue();
    }
    Layer& oldest = m_layers.front();
    if (oldest.qty < CardValue()) {
        const CardValue b = oldest.qty.abs() + q;
        oldest.qty = -b;
        CardRow r = row(m);
        r.itemNo = ++m_lastRow;
        setOut(r, {q, CardValue(), CardValue()});
        setBal(r, {-b, CardValue(), CardValue()});
        out.push_back(r);
        return -b < CardValue();
    }
    return takeFromLayers(m, q, out);
}

// An issue of q taken off the layers oldest first, a row per layer it reaches.
bool FifoCard::takeFromLayers(const Movement& m, CardValue q, std::vector<CardRow>& out) {
    CardValue x = q;
    const std::size_t firstRow = out.size();
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        Layer& l = *it;
        CardRow r = row(m);
        if (x > CardValue() && x == l.qty) {
            setOut(r, priced(l.qty, l.cost));
            setBal(r, {});
            x = CardValue();
            r.itemNo = ++m_lastRow;
            out.push_back(r);
            it = m_layers.erase(it);
            continue;
        }
        if (x > CardValue() && x < l.qty) {
            const CardValue rest = l.qty - x;
            setOut(r, priced(x, l.cost));
            l = {l.itemNo, rest, l.cost, rest * l.cost};
            setBal(r, {l.qty, l.cost, l.amount});
            x = CardValue();
        } else if (x > l.qty) {
            setOut(r, priced(l.qty, l.cost));
            setBal(r, {});
            x -= l.qty;
            l = {l.itemNo, CardValue(), CardValue(), CardValue()};
        } else if (x.isZero()) {
            setBal(r, priced(l.qty, l.cost));
        } else {
            ++it;  // a negative quantity meets no case: no row
            continue;
        }
        r.itemNo = ++m_lastRow;
        out.push_back(r);
        ++it;
    }
    if (x > CardValue() && out.size() > firstRow) {
        // The stock did not cover the issue: the rest stands only as the negative balance.
        out.back().balQty = -x;
        m_layers.back().qty = -x;
        return true;
    }
    return false;
}

// ---- moving average ------------------------------------------------------------------------

bool AverageCard::post(const Movement& m, std::vector<CardRow>& out) {
    const bool receipt = m.effect == QLatin1Char('+');
    if (!receipt && m.effect != QLatin1Char('-')) return false;
    const DecimalSum q = DecimalSum(m.quantity) * DecimalSum(m.ratio);
    DecimalSum c = DecimalSum(m.unitCost) / DecimalSum(m.ratio);
    DecimalSum total = DecimalSum(m.quantity) * DecimalSum(m.unitCost);
    const bool returned = receipt && m.salesReturn;
    if (returned) {
        // Back at the running average; a balance of exactly 0 has none left, so the goods
        // come back at the cost the latest issue took them off at.
        c = m_started && (!m_qty.isZero() || !m_lastIssueCost) ? m_cost : m_lastIssueCost.value_or(DecimalSum());
        total = q * c;
    }
    CardRow r = blankRow(m);
    if (!m_started) {
        r.itemNo = 1;
        const Triple own{d5(q), d5(c), d5(total)};
        if (receipt) {
            setIn(r, own);
            setBal(r, own);
        } else {
            setOut(r, own);
            r.outPriceSale = d5(c);
            setBal(r, {-d5(q), CardValue(), CardValue()});
        }
    } else {
        r.itemNo = m_lastRow + 1;
        const Triple moved =
            returned ? Triple{d5(q), d5(c), product5(q, c)} : Triple{d5(q), d5(m_cost), product5(q, m_cost)};
        if (receipt) {
            setIn(r, moved);
            const DecimalSum balance = q + m_qty;
            if (!balance.isZero()) {
                const DecimalSum amount = total + m_amount;
                setBal(r, {d5(balance), quotient5(amount, balance), d5(amount)});
            }
        } else {
            setOut(r, moved);
            r.outPriceSale = d5(c);
            const DecimalSum balance = m_qty - q;
            if (!balance.isZero()) {
                // A − q × C exactly, at eight places, before it is kept or divided.
                const Int128 amount8 = times(m_amount.raw(), 10000) - times(q.raw(), m_cost.raw());
                setBal(r,
                       {d5(balance), fit5(divRound(times(amount8, 10), balance.raw())), fit5(divRound(amount8, 1000))});
            }
        }
    }
    // A first issue leaves the balance's amount at 0: it took nothing off at cost.
    if (!receipt) m_lastIssueCost = m_started ? m_cost : DecimalSum();
    m_started = true;
    m_lastRow = r.itemNo;
    m_qty = d4(r.balQty);
    m_cost = d4(r.balCost);
    m_amount = d4(r.balAmount);
    out.push_back(r);
    return !receipt && r.balQty < CardValue();
}

// ---- the run --------------------------------------------------------------------------------

namespace {

// Products costed per round trip: their movements are read, costed and written together.
constexpr int kProductsPerChunk = 256;

const QString kCardColumns = QStringLiteral(
    "ITEMNO, DOCNO, DOCDATE, IN_QTY, IN_COST, IN_AMOUNT, BAL_QTY, BAL_COST, BAL_AMOUNT, OUT_QTY, OUT_COST, "
    "OUT_AMOUNT, PROID, UNITID, STOREID");

QString rangeCondition(const QString& column, const CostingRange& range) {
    QStringList parts;
    if (!range.first.isEmpty()) parts << column + QStringLiteral(" >= ?");
    if (!range.last.isEmpty()) parts << column + QStringLiteral(" <= ?");
    return parts.join(QStringLiteral(" AND "));
}

QVariantList rangeParams(const CostingRange& range) {
    QVariantList p;
    if (!range.first.isEmpty()) p << range.first;
    if (!range.last.isEmpty()) p << range.last;
    return p;
}

QVariant opt(const std::optional<CardValue>& v) { return v ? QVariant::fromValue(*v) : QVariant(); }

// Card rows into one table: the engine's bulk path where it has one, else one prepared INSERT.
class CardWriter {
public:
    CardWriter(Connection& conn, const QString& table, const QStringList& columns)
        : m_conn(conn), m_table(table), m_columns(columns) {}

    // From now on the rows go into a temporary table of the same columns, whose rows
    // moveScratch() then moves into the card table in one statement.
    void useScratch() {
        m_scratch = QStringLiteral("tmp_new_") + m_table.mid(3);
        const QString columns = m_columns.join(QStringLiteral(", "));
        m_conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(m_scratch));
        // Each column of the card's own affinity: a value stored there is stored as the card stores it.
        m_conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT %2 FROM %3 WHERE 1 = 0")
                           .arg(m_scratch, columns, m_table));
    }
    // The scratch's rows into the card, in the write lock; they stay in the scratch until the
    // next round's begin() empties it, outside the lock.
    void moveScratch() {
        const QString columns = m_columns.join(QStringLiteral(", "));
        m_conn.Execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(m_table, columns, m_scratch));
        m_moved = true;
    }
    void dropScratch() {
        if (!m_scratch.isEmpty()) m_conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(m_scratch));
    }

    // Before the rows of a round: one table at a time, as the bulk path streams them.
    void begin() {
        if (m_moved) m_conn.Execute(QStringLiteral("DELETE FROM %1").arg(m_scratch));
        m_moved = false;
        if (m_prepared) return;
        const QString into = m_scratch.isEmpty() ? m_table : m_scratch;
        m_bulk = m_conn.bulkLoad(into, m_columns);
        if (m_bulk) return;
        QStringList marks;
        for (int i = 0; i < m_columns.size(); ++i) marks << QStringLiteral("?");
        m_insert =
            m_conn.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(into, m_columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        m_prepared = true;
    }
    void add(QVariantList& values) {
        if (m_bulk) {
            for (QVariant& v : values) v = m_conn.dialect().toParam(v);
            m_bulk->addRow(values.constData(), int(values.size()));
        } else {
            m_conn.ExecutePrepared(m_insert, values);
        }
    }
    void finish() {
        if (!m_bulk) return;
        m_bulk->finish();
        m_bulk.reset();
    }

private:
    Connection& m_conn;
    QString m_table;
    QStringList m_columns;
    QString m_scratch;     // useScratch
    bool m_moved = false;  // the scratch holds rows moved into the card already
    bool m_prepared = false;
    QSqlQuery m_insert;
    std::unique_ptr<BulkLoad> m_bulk;
};

QVariantList cardValues(const CardRow& r, const QString& product, bool average) {
    QVariantList v{r.itemNo,
                   r.docno,
                   r.docdate.isValid() ? QVariant(r.docdate) : QVariant(),
                   opt(r.inQty),
                   opt(r.inCost),
                   opt(r.inAmount),
                   QVariant::fromValue(r.balQty),
                   QVariant::fromValue(r.balCost),
                   QVariant::fromValue(r.balAmount),
                   opt(r.outQty),
                   opt(r.outCost),
                   opt(r.outAmount),
                   product,
                   r.unitId,
                   r.storeId};
    if (average) v << opt(r.outPriceSale);
    return v;
}

struct Product {
    QString code;
    QString name;
    bool average = false;
};

// The costing input lacks the line number in a database made before it was given. The
// probe runs under a savepoint, so that its refusal leaves the run's transaction usable.
// Whether it was made again.
bool ensureCostingInput(Connection& conn) {
    try {
        Transaction probe(conn);
        conn.Query(QStringLiteral("SELECT ROWITEM, TAXNO, TAXNO_REF FROM v_ic_cal WHERE 1 = 0"));
        probe.commit();
        return false;
    } catch (const std::exception&) {
        // made again below
    }
    remakeCostingInput(conn);
    return true;
}

}  // namespace

namespace {

QString inputSql(const QString& where) {
    return QStringLiteral(
               "SELECT PRODUCTID, DOCNO, DOCDATE, DOCTYPE, ROWITEM, STOREID, UNITID, AMOUNT, COSTPERUNIT, "
               "EFFACTSTOCK, TAXNO, TAXNO_REF FROM v_ic_cal%1 ORDER BY PRODUCTID, DOCDATE NULLS FIRST, DOCTYPE, DOCNO, "
               "EFFACTSTOCK NULLS FIRST, ROWITEM")
        .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
}

}  // namespace

void remakeCostingInput(Connection& conn, const schema::Registry& reg) {
    conn.Execute(QStringLiteral("DROP VIEW IF EXISTS v_ic_cal"));
    for (const char* part :
         {"v_ic_warehouse", "v_ic_calbfterm", "v_ic_caltransdraw", "v_ic_caltrans", "v_ic_caladjuststock"}) {
        const QString name = QString::fromLatin1(part);
        replaceView(conn, reg, name, registryView(reg, name).select(conn.dialect()));
    }
    for (const QString& sql :
         schema::createViewStatements(reg, registryView(reg, QStringLiteral("v_ic_cal")), conn.dialect()))
        conn.Execute(sql);
}

QString costingInputSql(bool bounded) {
    return inputSql(bounded ? QStringLiteral("PRODUCTID >= ? AND PRODUCTID <= ?") : QString());
}

QString costingInputOneSql() { return inputSql(QStringLiteral("PRODUCTID = ?")); }

namespace {

using UnitRatios = QHash<QString, QHash<QString, Decimal>>;  // product → unit → ratio

QString whereClause(const QString& condition) {
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
}

QVector<Product> readProducts(Connection& conn, const QString& productWhere, const QVariantList& params) {
    QVector<Product> products;
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT productid, productname, COALESCE(caltype, 0) FROM tb_ic_product%1 ORDER BY productid")
            .arg(whereClause(productWhere)),
        params);
    while (nextRow(q)) products.push_back({textFromDb(q.value(0)), textFromDb(q.value(1)), toInteger(q.value(2)) == 1});
    return products;
}

// The cards of the range are emptied: whole tables when the range is open at both ends.
void clearCards(Connection& conn, const CostingRange& range, const QString& productWhere, const QVariantList& params) {
    const QStringList cards{QStringLiteral("tb_ic_calstock"), QStringLiteral("tb_ic_stockcard"),
                            QStringLiteral("tb_ic_stockcardavg")};
    if (range.first.isEmpty() && range.last.isEmpty()) {
        for (const QString& t : cards) conn.Execute(conn.dialect().truncateSql(t));
    } else {
        for (const QString& t : cards)
            conn.Execute(QStringLiteral("DELETE FROM %1 WHERE PROID IN (SELECT productid FROM tb_ic_product WHERE %2)")
                             .arg(t, productWhere),
                         params);
    }
}

// Unit ratios of the range: the lowest ratio level wins where a unit is entered twice.
UnitRatios readRatios(Connection& conn, const QString& productWhere, const QVariantList& params) {
    UnitRatios ratios;
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT productid, unitid, ratio FROM tb_ic_moreunit%1 ORDER BY productid, ratio_level DESC")
            .arg(whereClause(productWhere)),
        params);
    while (nextRow(q))
        ratios[textFromDb(q.value(0))][textFromDb(q.value(1))] =
            q.value(2).isNull() ? Decimal(1) : decimalFromDb(q.value(2));
    return ratios;
}

// The movement on the input's current row, in the product's units.
Movement readMovement(const QSqlQuery& input, const QString& code, const QHash<QString, Decimal>* units) {
    Movement m;
    m.docno = textFromDb(input.value(1));
    m.docdate = dateFromDb(input.value(2));
    m.doctype = textFromDb(input.value(3));
    m.rowItem = int(toInteger(input.value(4)));
    m.storeId = textFromDb(input.value(5));
    m.unitId = textFromDb(input.value(6));
    m.quantity = decimalFromDb(input.value(7));
    m.unitCost = decimalFromDb(input.value(8));
    const QString effect = textFromDb(input.value(9));
    m.effect = effect.size() == 1 ? effect.at(0) : QChar();
    m.salesReturn = m.doctype.compare(QLatin1String("SR"), Qt::CaseInsensitive) == 0;
    m.taxno = textFromDb(input.value(10));
    m.taxnoRef = textFromDb(input.value(11));
    if (units) {
        const auto r = units->constFind(m.unitId);
        if (r != units->constEnd()) m.ratio = *r;
    }
    if (m.ratio.isZero())
        throw SvError(SvError::InvalidCall, QStringLiteral("สินค้า %1 หน่วย %2 มีอัตราส่วนหน่วยเป็น 0").arg(code, m.unitId));
    return m;
}

// What a product's movements came to: its card rows and, first in first out, its closing layers,
// with what the run lists of them.
struct Costed {
    std::vector<CardRow> rows;
    std::vector<Layer> layers;
    qint64 movements = 0;
    QVector<BelowZero> belowZero;
    QVector<ZeroCostReturn> zeroCostReturns;
};

// What the run tells of a product it costed, until its end: a product costed again since its
// first costing tells what its last costing found.
struct Told {
    bool costed = false;
    qint64 movements = 0, cardRows = 0;
    QVector<BelowZero> belowZero;
    QVector<ZeroCostReturn> zeroCostReturns;
};

// The products of a run, costed and written a chunk at a time.
class CostingRun {
public:
    CostingRun(Connection& conn, QVector<Product>& products, UnitRatios& ratios)
        : m_conn(conn),
          m_products(products),
          m_ratios(ratios),
          // The first-in-first-out card numbers its rows in the order written (ROWITEM): given
          // here from the largest number on, so no row waits for the engine to find the next one.
          m_rowItem(toInteger(conn.Scalar(QStringLiteral("SELECT COALESCE(MAX(ROWITEM), 0) FROM tb_ic_stockcard")))),
          m_fifoRows(conn, QStringLiteral("tb_ic_stockcard"),
                     kCardColumns.split(QStringLiteral(", ")) << QStringLiteral("ROWITEM")),
          m_avgRows(conn, QStringLiteral("tb_ic_stockcardavg"),
                    kCardColumns.split(QStringLiteral(", ")) << QStringLiteral("OUT_PRICESALE")),
          m_layers(conn, QStringLiteral("tb_ic_calstock"),
                   {QStringLiteral("PROID"), QStringLiteral("ITEMNO"), QStringLiteral("QTY"), QStringLiteral("COST"),
                    QStringLiteral("AMOUNT")}) {}

    // The chunk's movements are read whole before its cards are written: one
    // connection cannot read and stream rows in at once.
    std::vector<Costed> cost(int start, int end);
    // A product costed again from its rows as they stand now, its method and units read again.
    Costed costAgain(int i);
    // The products [start, end) told for the first time, the progress with each.
    void count(int start, int end, const std::vector<Costed>& costed, const CostingProgress& progress);
    // What a product costed again tells, in place of what it told before.
    void recount(int i, const Costed& c);
    void write(int start, int end, const std::vector<Costed>& costed);
    // The products named, each costed[k] the k-th's.
    void write(const QVector<int>& products, const std::vector<const Costed*>& costed);
    void write(const QVector<int>& products, const std::vector<Costed>& costed);
    // Every product the run told, in its order.
    CostingResult result() const;
    // Where the run reads beside the writers: write() fills temporary tables, outside the write
    // lock, whose rows moveWritten() moves into the cards in the lock, a statement a table.
    void writeAside() {
        for (CardWriter* w : {&m_fifoRows, &m_avgRows, &m_layers}) w->useScratch();
    }
    void moveWritten() {
        for (CardWriter* w : {&m_fifoRows, &m_avgRows, &m_layers}) w->moveScratch();
    }
    void dropWritten() {
        for (CardWriter* w : {&m_fifoRows, &m_avgRows, &m_layers}) w->dropScratch();
    }

private:
    QSqlQuery& openInput(int start, int end);
    void post(const QString& code, const Movement& m, bool average, FifoCard& fifo, AverageCard& avg, Costed& c);
    void writeCards(bool average, const QVector<int>& products, const std::vector<const Costed*>& costed);
    void writeLayers(const QVector<int>& products, const std::vector<const Costed*>& costed);

    Connection& m_conn;
    QVector<Product>& m_products;
    UnitRatios& m_ratios;
    std::vector<Told> m_told;
    qint64 m_stray = 0;  // input rows of a code no product of the run has
    qint64 m_rowItem;
    CardWriter m_fifoRows;
    CardWriter m_avgRows;
    CardWriter m_layers;
    // A round of one product reads it by its code, which the planner estimates best.
    QSqlQuery m_inputs[2];  // a range, one product
    bool m_prepared[2] = {false, false};
    QVariantList m_values;
};

QSqlQuery& CostingRun::openInput(int start, int end) {
    const bool single = end - start == 1;
    QSqlQuery& input = m_inputs[single];
    if (!m_prepared[single]) input = m_conn.Prepare(single ? costingInputOneSql() : costingInputSql(true));
    m_prepared[single] = true;
    if (single)
        m_conn.ExecutePrepared(input, {m_products[start].code});
    else
        m_conn.ExecutePrepared(input, {m_products[start].code, m_products[end - 1].code});
    return input;
}

std::vector<Costed> CostingRun::cost(int start, int end) {
    QHash<QString, int> index;  // product code → place in the chunk
    for (int i = start; i < end; ++i) index.insert(m_products[i].code, i);
    std::vector<Costed> costed(end - start);
    QSqlQuery& input = openInput(start, end);
    int current = -1;
    FifoCard fifo;
    AverageCard avg;
    const QHash<QString, Decimal>* units = nullptr;
    auto close = [&] {
        if (current >= 0 && !m_products[current].average) costed[current - start].layers = fifo.closingLayers();
    };
    QString lastCode;
    while (nextRow(input)) {
        const QString code = textFromDb(input.value(0));
        if (current < 0 || code != lastCode) {
            close();
            lastCode = code;
            const auto it = index.constFind(code);
            current = it == index.constEnd() ? -1 : *it;
            if (current >= 0 && !costed[current - start].rows.empty())
                throw SvError(SvError::InvalidCall, QStringLiteral("ข้อมูลคำนวนต้นทุนของสินค้า %1 ไม่เรียงตามรหัส").arg(code));
            fifo = FifoCard();
            avg = AverageCard();
            const auto u = m_ratios.constFind(code);
            units = u == m_ratios.constEnd() ? nullptr : &*u;
        }
        if (current < 0) {
            ++m_stray;  // a code no product has
            continue;
        }
        Costed& c = costed[current - start];
        ++c.movements;
        const Movement m = readMovement(input, code, units);
        post(code, m, m_products[current].average, fifo, avg, c);
    }
    close();
    return costed;
}

Costed CostingRun::costAgain(int i) {
    Product& p = m_products[i];
    const QString one = QStringLiteral("productid = ?");
    const QVector<Product> now = readProducts(m_conn, one, {p.code});
    if (!now.isEmpty()) p.average = now.front().average;
    m_ratios.remove(p.code);
    m_ratios.insert(readRatios(m_conn, one, {p.code}));
    const qint64 stray = m_stray;
    Costed c = std::move(cost(i, i + 1).front());
    m_stray = stray;  // counted at its first read
    return c;
}

// One movement onto its product's card, with what the run lists of it.
void CostingRun::post(const QString& code, const Movement& m, bool average, FifoCard& fifo, AverageCard& avg,
                      Costed& c) {
    const std::size_t firstRow = c.rows.size();
    bool below = false;
    try {
        below = average ? avg.post(m, c.rows) : fifo.post(m, c.rows);
    } catch (const std::overflow_error&) {
        // A quantity, cost or amount past what a card's column holds (a kept sum's 38 figures).
        throw RunRefusal(QStringLiteral("ยอดในบัตรสต็อกของสินค้า %1 ที่เอกสาร %2 เกินกว่าที่เก็บได้ "
                                        "(ไม่เกิน 999,999,999,999,999,999,999,999,999,999,999.99999) จึงคำนวนต้นทุนสินค้าไม่ได้ "
                                        "ข้อมูลยังคงเดิม\n"
                                        "โปรดตรวจสอบจำนวนและต้นทุนต่อหน่วยของเอกสารนี้..")
                             .arg(code.trimmed(), m.docno.trimmed()));
    }
    if (below) c.belowZero.push_back({code, m.docno, m.docdate, c.rows.back().balQty});
    if (m.salesReturn && m.effect == QLatin1Char('+') && !m.quantity.isZero()) {
        bool atZero = false;
        for (std::size_t i = firstRow; i < c.rows.size(); ++i)
            if (c.rows[i].inQty && c.rows[i].inCost && c.rows[i].inCost->isZero()) atZero = true;
        if (atZero) c.zeroCostReturns.push_back({code, m.docno, m.docdate, m.taxnoRef.trimmed()});
    }
}

void CostingRun::count(int start, int end, const std::vector<Costed>& costed, const CostingProgress& progress) {
    for (int i = start; i < end; ++i) {
        const Product& p = m_products[i];
        if (progress) progress(i + 1, int(m_products.size()), p.code, p.name);
        recount(i, costed[i - start]);
    }
}

void CostingRun::recount(int i, const Costed& c) {
    if (m_told.size() < std::size_t(m_products.size())) m_told.resize(std::size_t(m_products.size()));
    m_told[std::size_t(i)] = {true, c.movements, qint64(c.rows.size()), c.belowZero, c.zeroCostReturns};
}

CostingResult CostingRun::result() const {
    CostingResult r;
    r.movements = m_stray;
    for (const Told& t : m_told) {
        if (!t.costed) continue;
        ++r.products;
        r.movements += t.movements;
        r.cardRows += t.cardRows;
        r.belowZero += t.belowZero;
        r.zeroCostReturns += t.zeroCostReturns;
    }
    return r;
}

void CostingRun::write(int start, int end, const std::vector<Costed>& costed) {
    QVector<int> products;
    for (int i = start; i < end; ++i) products << i;
    write(products, costed);
}

void CostingRun::write(const QVector<int>& products, const std::vector<Costed>& costed) {
    std::vector<const Costed*> each;
    for (const Costed& c : costed) each.push_back(&c);
    write(products, each);
}

void CostingRun::write(const QVector<int>& products, const std::vector<const Costed*>& costed) {
    for (const bool average : {false, true}) writeCards(average, products, costed);
    writeLayers(products, costed);
}

void CostingRun::writeCards(bool average, const QVector<int>& products, const std::vector<const Costed*>& costed) {
    CardWriter& writer = average ? m_avgRows : m_fifoRows;
    writer.begin();
    for (qsizetype k = 0; k < products.size(); ++k) {
        const Product& p = m_products[products[k]];
        if (p.average != average) continue;
        for (const CardRow& r : costed[std::size_t(k)]->rows) {
            m_values = cardValues(r, p.code, average);
            if (!average) m_values << ++m_rowItem;
            writer.add(m_values);
        }
    }
    writer.finish();
}

void CostingRun::writeLayers(const QVector<int>& products, const std::vector<const Costed*>& costed) {
    m_layers.begin();
    for (qsizetype k = 0; k < products.size(); ++k)
        for (const Layer& l : costed[std::size_t(k)]->layers) {
            m_values = {m_products[products[k]].code, l.itemNo, QVariant::fromValue(l.qty), QVariant::fromValue(l.cost),
                        QVariant::fromValue(l.amount)};
            m_layers.add(m_values);
        }
    m_layers.finish();
}

}  // namespace

namespace {

// The products of the run numbered from 0 in their order (where it looks again at its end, each
// with the mark of what it saw as it last read the product: schema/CostingMarks.h), and, where the
// run reads beside the writers, the rows of the card tables as they were when the run began (each
// by its engine's row name), with the number of the product they belong to (-1: a product the
// company no longer has, emptied with the first piece when every product is costed).
const QString kRunProducts = QStringLiteral("tmp_ic_run_products");
const QString kOldCards = QStringLiteral("tmp_ic_old_cards");
// The products a look found changed since their last read, by their number; and those of a piece
// whose cards as they stand are the ones it costed.
const QString kAgain = QStringLiteral("tmp_ic_run_again");
const QString kKept = QStringLiteral("tmp_ic_run_kept");
const QStringList kCardTables{QStringLiteral("tb_ic_stockcard"), QStringLiteral("tb_ic_stockcardavg"),
                              QStringLiteral("tb_ic_calstock")};
// The products of the first piece where the run reads beside the writers, and the most of one
// piece (whose movements and cards are held together); between them as many as fill the part
// time (LedgerRun::endPart).
constexpr int kFirstProductsBeside = 16;
// The time a piece's reads beside the writers are sized to take (a quarter of the part time).
constexpr qint64 kPieceReadMs = 50;
constexpr int kMostProductsPerPiece = 8 * kProductsPerChunk;
// The looks at what the saves changed meanwhile, where each finds some: on the server the last
// one's products are costed again and told. Where the run reads beside the one writer, the looks
// beside it before its last one, in the write lock: each costs what it found again in a turn of
// the lock, and a product saved again and again is found by each.
constexpr int kLooks = 8;
constexpr int kLooksBeside = 2;

// Where the run reads beside the writers, a piece's cards are written into the temporary
// tables in one transaction of their own: outside a transaction every row's statement would
// be a transaction of its own (a million movements' cards took half as long again written so).
// It writes only temporary tables, so it takes no lock of the company: a savepoint begun
// outside a transaction defers every lock to the first statement that needs it.
class WrittenAside {
public:
    explicit WrittenAside(Connection& conn) : m_conn(conn) {
        m_conn.Execute(QStringLiteral("SAVEPOINT sv_cards_aside"));
    }
    ~WrittenAside() {
        if (m_done) return;
        try {
            m_conn.Execute(QStringLiteral("ROLLBACK TO sv_cards_aside"));
            m_conn.Execute(QStringLiteral("RELEASE sv_cards_aside"));
        } catch (const std::exception&) {
            // The run ends with its failure, whose rollback ends this too.
        }
    }
    WrittenAside(const WrittenAside&) = delete;
    WrittenAside& operator=(const WrittenAside&) = delete;
    void done() {
        m_conn.Execute(QStringLiteral("RELEASE sv_cards_aside"));
        m_done = true;
    }

private:
    Connection& m_conn;
    bool m_done = false;
};

void dropRunTables(Connection& conn) {
    for (const QString& t : {kRunProducts, kOldCards, kAgain, kKept})
        conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(t));
}

// The products of the range, numbered.
QVector<Product> noteProducts(Connection& conn, const QString& productWhere, const QVariantList& params) {
    const Dialect& d = conn.dialect();
    dropRunTables(conn);
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (seq INTEGER PRIMARY KEY, productid %2 NOT NULL UNIQUE, "
                                "productname %3, caltype INTEGER, mark %4)")
                     .arg(kRunProducts, d.columnType(ColumnType::VarChar, 20), d.columnType(ColumnType::VarChar, 255),
                          d.columnType(ColumnType::Text)));
    conn.Execute(QStringLiteral("INSERT INTO %1 (seq, productid, productname, caltype) SELECT ROW_NUMBER() OVER "
                                "(ORDER BY productid) - 1, productid, productname, COALESCE(caltype, 0) FROM "
                                "tb_ic_product%2")
                     .arg(kRunProducts, whereClause(productWhere)),
                 params);
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (seq INTEGER PRIMARY KEY)").arg(kAgain));
    QVector<Product> products;
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT productid, productname, caltype FROM %1 ORDER BY seq").arg(kRunProducts));
    while (nextRow(q)) products.push_back({textFromDb(q.value(0)), textFromDb(q.value(1)), toInteger(q.value(2)) == 1});
    return products;
}

// The tables of the card rows a piece replaces (noteCards) and of its products that keep theirs.
void makeCardNotes(Connection& conn) {
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (part INTEGER NOT NULL, seq INTEGER NOT NULL, rid INTEGER "
                                "NOT NULL, PRIMARY KEY (part, seq, rid))")
                     .arg(kOldCards));
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (seq INTEGER PRIMARY KEY)").arg(kKept));
}

// The card rows the products [start, end) have now and, in a run of every product, those of the
// codes between theirs and the products before and after them that the run has not noted (-1: a
// product the company no longer has, or one made since the run noted its products), found by the
// cards' codes in the products' order; read beside the writers, right before the piece's cards are
// replaced, a piece's codes at a time.
void noteCards(Connection& conn, const QVector<Product>& products, int start, int end, bool everyProduct) {
    QStringList bounds;
    QVariantList values;
    if (!everyProduct || start > 0) {
        bounds << (everyProduct ? QStringLiteral("c.PROID > ?") : QStringLiteral("c.PROID >= ?"));
        values << products[everyProduct ? start - 1 : start].code;
    }
    if (!everyProduct || end < products.size()) {
        bounds << QStringLiteral("c.PROID <= ?");
        values << products[end - 1].code;
    }
    const QString where =
        bounds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + bounds.join(QStringLiteral(" AND "));
    const QString rid = conn.dialect().rowIdColumn();
    for (int part = 0; part < kCardTables.size(); ++part)
        // A card's product found as the company's product table finds it (its code's comparison).
        conn.Execute(
            QStringLiteral("INSERT INTO %1 (part, seq, rid) SELECT %2, COALESCE(r.seq, -1), c.%3 FROM %4 c "
                           "%5 JOIN tb_ic_product p ON p.productid = c.PROID %5 JOIN %6 r ON r.productid = "
                           "p.productid%7")
                .arg(kOldCards)
                .arg(part)
                .arg(rid, kCardTables[part], everyProduct ? QStringLiteral("LEFT") : QString(), kRunProducts, where),
            values);
}

// The card rows noted of the products [start, end), and those of products the run has not noted,
// removed, and let go from the notes.
void removeNotedCards(Connection& conn, int start, int end) {
    const QString rid = conn.dialect().rowIdColumn();
    for (int part = 0; part < kCardTables.size(); ++part)
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT rid FROM %3 WHERE part = %4 AND seq >= ? AND "
                                    "seq < ? UNION ALL SELECT rid FROM %3 WHERE part = %4 AND seq = -1)")
                         .arg(kCardTables[part], rid, kOldCards)
                         .arg(part),
                     {start, end});
    conn.Execute(conn.dialect().truncateSql(kOldCards));
}

// A card row or layer read back as stored: after the product's number, its columns as written.
std::optional<CardValue> storedValue(const QSqlQuery& q, int column) {
    if (q.value(column).isNull()) return std::nullopt;
    return decimal5SumFromDb(q.value(column));
}

// Of the products [start, end) costed, those whose cards and layers as the run noted them (the
// noted old cards' rows) are the ones it costed, row for row: nothing of theirs need be written
// again (a costing again of products whose lines stayed as they were writes nothing). Their
// noted rows are let go, so that the piece's turn removes none of them. Read beside the writers.
QVector<int> keepUnchanged(Connection& conn, const QVector<Product>& products, int start, int end,
                           const std::vector<Costed>& costed) {
    const int n = end - start;
    std::vector<std::vector<CardRow>> fifo(static_cast<std::size_t>(n)), avg(static_cast<std::size_t>(n));
    std::vector<std::vector<Layer>> layers(static_cast<std::size_t>(n));
    const QString rid = conn.dialect().rowIdColumn();
    for (int part = 0; part < 2; ++part) {
        const bool average = part == 1;
        QSqlQuery q = conn.Query(
            QStringLiteral(
                "SELECT o.seq, c.ITEMNO, c.DOCNO, c.DOCDATE, c.UNITID, c.STOREID, c.IN_QTY, c.IN_COST, "
                "c.IN_AMOUNT, c.BAL_QTY, c.BAL_COST, c.BAL_AMOUNT, c.OUT_QTY, c.OUT_COST, c.OUT_AMOUNT%1 FROM "
                "%2 o JOIN %3 c ON c.%4 = o.rid WHERE o.part = ? AND o.seq >= ? AND o.seq < ? ORDER BY o.seq, "
                "c.ITEMNO")
                .arg(average ? QStringLiteral(", c.OUT_PRICESALE") : QString(), kOldCards, kCardTables[part], rid),
            {part, start, end});
        while (nextRow(q)) {
            CardRow r;
            r.itemNo = toInteger(q.value(1));
            r.docno = textFromDb(q.value(2));
            r.docdate = dateFromDb(q.value(3));
            r.unitId = textFromDb(q.value(4));
            r.storeId = textFromDb(q.value(5));
            r.inQty = storedValue(q, 6);
            r.inCost = storedValue(q, 7);
            r.inAmount = storedValue(q, 8);
            r.balQty = storedValue(q, 9).value_or(CardValue());
            r.balCost = storedValue(q, 10).value_or(CardValue());
            r.balAmount = storedValue(q, 11).value_or(CardValue());
            r.outQty = storedValue(q, 12);
            r.outCost = storedValue(q, 13);
            r.outAmount = storedValue(q, 14);
            if (average) r.outPriceSale = storedValue(q, 15);
            (average ? avg : fifo)[std::size_t(toInteger(q.value(0)) - start)].push_back(r);
        }
    }
    {
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT o.seq, c.ITEMNO, c.QTY, c.COST, c.AMOUNT FROM %1 o JOIN %2 c ON "
                                      "c.%3 = o.rid WHERE o.part = 2 AND o.seq >= ? AND o.seq < ? ORDER BY "
                                      "o.seq, c.ITEMNO")
                           .arg(kOldCards, kCardTables[2], rid),
                       {start, end});
        while (nextRow(q))
            layers[std::size_t(toInteger(q.value(0)) - start)].push_back(
                {toInteger(q.value(1)), storedValue(q, 2).value_or(CardValue()),
                 storedValue(q, 3).value_or(CardValue()), storedValue(q, 4).value_or(CardValue())});
    }
    QVector<int> kept;
    for (int k = 0; k < n; ++k) {
        const Costed& c = costed[std::size_t(k)];
        const bool average = products[start + k].average;
        const std::vector<CardRow>& stored = average ? avg[std::size_t(k)] : fifo[std::size_t(k)];
        const bool same =
            (average ? fifo : avg)[std::size_t(k)].empty() && stored == c.rows && layers[std::size_t(k)] == c.layers;
        if (same) kept << start + k;
    }
    if (kept.isEmpty()) return kept;
    conn.Execute(conn.dialect().truncateSql(kKept));
    for (const int i : kept) conn.Execute(QStringLiteral("INSERT INTO %1 (seq) VALUES (?)").arg(kKept), {i});
    conn.Execute(QStringLiteral("DELETE FROM %1 WHERE seq IN (SELECT seq FROM %2)").arg(kOldCards, kKept));
    return kept;
}

// The mark of what the run sees now noted beside the products [start, end), read next.
void markRead(Connection& conn, int start, int end) {
    conn.Execute(QStringLiteral("UPDATE %1 SET mark = (%2) WHERE seq >= ? AND seq < ?")
                     .arg(kRunProducts, schema::costingMarkNowSql(conn.dialect())),
                 {start, end});
}

// A look at what the saves changed since the run read it: the products of the range the company
// has now that the run has not noted (made meanwhile) noted after the others, and every noted
// product a write marked since its last read, in their order (also noted in kAgain, their
// marks noted anew: they are read next).
QVector<int> changedSinceRead(Connection& conn, QVector<Product>& products, const QString& productWhere,
                              const QVariantList& params) {
    const Dialect& d = conn.dialect();
    QVector<int> changed;
    {
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT productid, productname, COALESCE(caltype, 0) FROM tb_ic_product "
                           "p WHERE NOT EXISTS (SELECT 1 FROM %1 r WHERE r.productid = "
                           "p.productid)%2 ORDER BY productid")
                .arg(kRunProducts, productWhere.isEmpty() ? QString() : QStringLiteral(" AND ") + productWhere),
            params);
        while (nextRow(q)) {
            changed << int(products.size());
            products.push_back({textFromDb(q.value(0)), textFromDb(q.value(1)), toInteger(q.value(2)) == 1});
        }
    }
    for (const int i : changed)
        conn.Execute(QStringLiteral("INSERT INTO %1 (seq, productid, productname, caltype) VALUES (?, ?, ?, ?)")
                         .arg(kRunProducts),
                     {i, products[i].code, products[i].name, products[i].average ? 1 : 0});
    QSqlQuery q = conn.Query(QStringLiteral("SELECT DISTINCT r.seq FROM %1 m JOIN %2 r ON r.productid = m.productid "
                                            "WHERE %3")
                                 .arg(schema::kCostingMarkTable, kRunProducts,
                                      schema::changedSinceMarkSql(d, QStringLiteral("m"), QStringLiteral("r.mark"))));
    while (nextRow(q)) changed << int(toInteger(q.value(0)));
    q.finish();
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    conn.Execute(d.truncateSql(kAgain));
    for (const int i : changed) conn.Execute(QStringLiteral("INSERT INTO %1 (seq) VALUES (?)").arg(kAgain), {i});
    if (!changed.isEmpty())
        conn.Execute(QStringLiteral("UPDATE %1 SET mark = (%2) WHERE seq IN (SELECT seq FROM %3)")
                         .arg(kRunProducts, schema::costingMarkNowSql(d), kAgain));
    return changed;
}

// The cards the products of kAgain have now removed, by their product.
void removeCardsOfAgain(Connection& conn) {
    for (const QString& t : kCardTables)
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE PROID IN (SELECT r.productid FROM %2 r JOIN %3 a ON a.seq = "
                                    "r.seq)")
                         .arg(t, kRunProducts, kAgain));
}

// The marks the run has seen of its products, which its cards now stand for, taken away.
void removeSeenMarks(Connection& conn, const QString& seen) {
    conn.Execute(QStringLiteral("DELETE FROM %1 WHERE productid IN (SELECT productid FROM %2) AND %3")
                     .arg(schema::kCostingMarkTable, kRunProducts,
                          schema::seenByMarkSql(conn.dialect(), schema::kCostingMarkTable, QStringLiteral("?"))),
                 {seen});
}

}  // namespace

// How a costing goes. Where one writer works at a time and readers go beside it (SQLite:
// LedgerRun::readBeforeWriting), the run notes its products, then goes piece by piece over them:
// beside the saves it reads and costs a piece's movements, notes the card rows its products have
// and compares them with those it costed, and in the write lock replaces the cards of the products
// whose cards differ, a statement a table; a writer waiting ends the part, and the next piece
// reads beside it (LedgerRun::endPart), each piece sized so that its reads, too, go in the time its
// turn is sized to (a read holds a save's commit off in the rollback journal). A run stopped after
// a part keeps the cards of the products its parts costed, the rest as they were. Elsewhere (the
// server) every card of the range is emptied, then the products costed a chunk at a time in the
// run's transaction. Where saves go beside the run (it reads beside the writers, or on the
// server, whose each statement then reads what is committed as it begins:
// LedgerRun::readCommittedRows), a save may change a product's lines after the run read them,
// before or after it wrote their cards: the run notes the mark of what it saw as it reads each
// product, and once it has written every card it looks at which products a write marked since
// (schema/CostingMarks.h) and costs those again. Where it reads beside the one writer, its last
// look is in the write lock, which it holds to its commit: every product's cards then stand for
// its lines as they are as the run ends. On the server a look follows the commit of the cards it
// looks at (LedgerRun::commitPart), so that a save committed meanwhile is either seen by it or
// after the run's end, and it looks again until a look finds none; where every look finds more (a
// product saved again and again as it is costed), the last look's products are costed again and
// told.
CostingResult costStock(Connection& conn, const CostingRange& range, const CostingProgress& progress, LedgerRun* run) {
    if (run) run->readCommittedRows();
    const bool remade = ensureCostingInput(conn);
    // A view made again is a write: the run holds the lock from there on. Its reads go on through
    // the whole input: spaced as its turns.
    if (run && !remade) {
        run->spaceReads();
        run->readBeforeWriting();
    }
    const bool beside = run && run->readsBeside() && !conn.dialect().rowIdColumn().isEmpty();
    // Whether saves may change what the run reads before it ends.
    const bool looks =
        run && run->ownsTransaction() && (beside || conn.dialect().claimsRows()) && schema::costingMarksCurrent(conn);
    const QString productWhere = rangeCondition(QStringLiteral("productid"), range);
    const QVariantList params = rangeParams(range);
    const bool everyProduct = range.first.isEmpty() && range.last.isEmpty();
    QVector<Product> products =
        beside || looks ? noteProducts(conn, productWhere, params) : readProducts(conn, productWhere, params);
    if (beside) makeCardNotes(conn);
    if (!beside) clearCards(conn, range, productWhere, params);
    UnitRatios ratios = readRatios(conn, productWhere, params);
    CostingRun costing(conn, products, ratios);
    if (beside) costing.writeAside();
    const int n = int(products.size());
    for (int start = 0, take = beside ? kFirstProductsBeside : kProductsPerChunk; start < n;) {
        const int end = std::min(start + take, n);
        QElapsedTimer reading;
        reading.start();
        if (looks) markRead(conn, start, end);
        const std::vector<Costed> costed = costing.cost(start, end);
        costing.count(start, end, costed, progress);
        if (beside) {
            // Only the products whose cards differ from those they have are written.
            noteCards(conn, products, start, end, everyProduct);
            const QVector<int> kept = keepUnchanged(conn, products, start, end, costed);
            const qint64 readMs = std::max<qint64>(reading.elapsed(), 1);
            QVector<int> written;
            std::vector<const Costed*> cards;
            for (int i = start, k = 0; i < end; ++i)
                if (k < kept.size() && kept[k] == i) {
                    ++k;
                } else {
                    written << i;
                    cards.push_back(&costed[std::size_t(i - start)]);
                }
            WrittenAside aside(conn);
            costing.write(written, cards);
            aside.done();
            run->writing();
            removeNotedCards(conn, start, end);
            costing.moveWritten();
            take = run->endPart(end - start, std::clamp(n - end, 1, kMostProductsPerPiece));
            // Each statement read beside the writers holds a save's commit off while it reads in a
            // rollback journal: a piece's reads go in the time its turn is sized to, too.
            take = int(std::clamp<qint64>(qint64(end - start) * kPieceReadMs / readMs, 1, take));
        } else {
            costing.write(start, end, costed);
        }
        start = end;
    }
    if (beside && products.isEmpty() && everyProduct) {
        // No piece went: the cards of products gone are emptied still.
        noteCards(conn, products, 0, 0, true);
        run->writing();
        removeNotedCards(conn, 0, 0);
    }
    QStringList told;  // products changed again while they were costed again
    if (looks) {
        // Costed again in their order, each from its rows as they stand as it is read.
        const auto again = [&](const QVector<int>& changed, bool aside) {
            if (changed.isEmpty()) return;
            std::vector<Costed> costed;
            for (const int i : changed) {
                costed.push_back(costing.costAgain(i));
                costing.recount(i, costed.back());
            }
            if (aside) {
                WrittenAside written(conn);
                costing.write(changed, costed);
                written.done();
                run->writing();
                removeCardsOfAgain(conn);
                costing.moveWritten();
                return;
            }
            removeCardsOfAgain(conn);
            costing.write(changed, costed);
            if (beside) costing.moveWritten();
        };
        if (beside) {
            for (int look = 0; look < kLooksBeside; ++look) {
                const QVector<int> changed = changedSinceRead(conn, products, productWhere, params);
                if (changed.isEmpty()) break;
                again(changed, true);
                run->endPart(int(changed.size()), int(changed.size()));
            }
            // The last look holds the write lock to the run's commit: what it finds changed is
            // costed again in it, and the marks of every product are then seen.
            run->writing();
            again(changedSinceRead(conn, products, productWhere, params), false);
            removeSeenMarks(conn, conn.Scalar(schema::costingMarkNowSql(conn.dialect())).toString());
        } else {
            for (int look = 0;; ++look) {
                run->commitPart();
                const QString seen = conn.Scalar(schema::costingMarkNowSql(conn.dialect())).toString();
                const QVector<int> changed = changedSinceRead(conn, products, productWhere, params);
                if (changed.isEmpty()) {
                    removeSeenMarks(conn, seen);
                    break;
                }
                again(changed, false);
                if (look + 1 < kLooks) continue;
                for (const int i : changed) told << products[i].code;
                break;
            }
        }
    }
    if (beside) costing.dropWritten();
    if (beside || looks) dropRunTables(conn);
    const QString identity =
        conn.dialect().resetIdentitySql(QStringLiteral("tb_ic_stockcard"), QStringLiteral("ROWITEM"));
    if (!identity.isEmpty()) {
        if (run) run->writing();
        conn.Execute(identity);
    }
    CostingResult result = costing.result();
    result.changedMeanwhile = told;
    return result;
}

}  // namespace costing
