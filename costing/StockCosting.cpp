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
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace costing {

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

// The order of a product's movements in the costing input.
const QString kInputOrder = QStringLiteral("DOCDATE NULLS FIRST, DOCTYPE, DOCNO, EFFACTSTOCK NULLS FIRST, ROWITEM");

QString inputSql(const QString& where) {
    return QStringLiteral(
               "SELECT PRODUCTID, DOCNO, DOCDATE, DOCTYPE, ROWITEM, STOREID, UNITID, AMOUNT, COSTPERUNIT, "
               "EFFACTSTOCK, TAXNO, TAXNO_REF FROM v_ic_cal%1 ORDER BY PRODUCTID, %2")
        .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, kInputOrder);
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

// What a product's movements came to: its card rows after the first `kept` (all of them where it
// was costed from its first movement) and, first in first out, its closing layers, with what the
// run lists of its whole card, each beside the movement that gave it.
struct Costed {
    std::vector<CardRow> rows;
    std::vector<Layer> layers;
    qint64 kept = 0;       // card rows that stand as they were, before `rows`
    qint64 movements = 0;  // every movement of the product
    QVector<BelowZero> belowZero;
    QVector<ZeroCostReturn> zeroCostReturns;
    std::vector<qint64> belowZeroAt, zeroCostAt;  // the movement of each, from 0
};

// What the run tells of a product it costed, until its end: a product costed again since its
// first costing tells what its last costing found.
struct Told {
    bool costed = false;
    qint64 movements = 0, cardRows = 0;
    QVector<BelowZero> belowZero;
    QVector<ZeroCostReturn> zeroCostReturns;
    std::vector<qint64> belowZeroAt, zeroCostAt;
};

// A product's card as the run last costed it, kept where the run looks again at what the saves
// changed: the card after its last movement, the card as it stood every so many movements (a
// point), and the document of each run of its movements, so that a product a save changed is
// costed again from the first movement the save changed, from the card as it stood at the point
// before it, and the rows before that point stand as they are.
struct History {
    struct Point {
        qint64 movement = 0;  // the movements fed before it
        FifoCard::Point fifo;
        AverageCard avg;
    };
    struct Document {
        quint64 key = 0;  // documentKey
        qint64 first = 0;
    };
    bool kept = false;
    FifoCard fifo;  // after its last movement
    qint64 movements = 0;
    std::vector<Point> points;  // in their order, the first before its first movement
    std::vector<Document> documents;
};

// A point every so many movements, or as many as the layers it copies, whichever is more: the
// movements fed again from a point stay few, and the copies as many as the movements at most.
constexpr qint64 kPointEvery = 64;

// A document's number as a look at what the saves changed finds its movements: folded wider than
// any engine compares a code, so that two numbers that may be one document share their key (a
// product costed again needlessly at worst, never one left as it was).
quint64 documentKey(const QString& docno) { return quint64(qHash(docno.trimmed().toCaseFolded(), 0x1c057)); }

// Of a run that looks again at its end, the notes of what it saw as it read (schema/CostingMarks.h),
// numbered from 0 in the order taken.
const QString kNotes = QStringLiteral("tmp_ic_run_notes");

// What a look found a save changed of a product since the run read it.
struct Change {
    bool fromStart = false;   // its method, its units or the product itself
    QSet<quint64> documents;  // documents of its movements then or now
    QStringList current;      // of those, the numbers whose lines name it now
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

    // Where the run looks again at its end: each product's card kept as it is costed (History),
    // and the notes of what the run saw, the first taken now, before the products and their
    // units are read.
    void lookAgainAtEnd();
    // The note of what the run can see now, for the products [start, end) read next.
    void noteRead(int start, int end);
    // The chunk's movements are read whole before its cards are written: one
    // connection cannot read and stream rows in at once.
    std::vector<Costed> cost(int start, int end);
    // A look at what the saves changed since the run read each product (every mark its note of
    // the product did not see), the products of the range made meanwhile among them, each with
    // where it is to be costed again from (lookAgainAtEnd).
    std::vector<std::pair<int, qint64>> changedSinceRead(const QString& productWhere, const QVariantList& params);
    // A product costed again from its `from`th movement on, as its lines stand now (from 0: its
    // method and units read again too), noted first.
    Costed costAgain(int i, qint64 from);
    // The products [start, end) told for the first time, the progress with each.
    void count(int start, int end, const std::vector<Costed>& costed, const CostingProgress& progress);
    // What a product costed again tells, in place of what it told before.
    void recount(int i, const Costed& c);
    void write(int start, int end, const std::vector<Costed>& costed);
    // The products named, each costed[k] the k-th's.
    void write(const QVector<int>& products, const std::vector<const Costed*>& costed);
    void write(const QVector<int>& products, const std::vector<Costed>& costed);
    // The card rows and layers that the products costed again (costed[k] the k-th's) replace,
    // removed: the rows after those kept, the layers whole.
    void removeReplaced(const QVector<int>& products, const std::vector<Costed>& costed);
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
    const QVector<Product>& products() const { return m_products; }
    // The time spent costing the rows read since the last call (none of its statements open then).
    qint64 takeWorkedNs() { return std::exchange(m_workedNs, 0); }

private:
    QSqlQuery& openInput(int start, int end);
    // Feeds the movement onto the product's card, its history kept where the run keeps them.
    void feed(int i, const Movement& m, FifoCard& fifo, AverageCard& avg, Costed& c);
    void post(const QString& code, const Movement& m, bool average, FifoCard& fifo, AverageCard& avg, Costed& c);
    // After a product's last movement: its layers, and its card kept.
    void close(int i, FifoCard& fifo, Costed& c);
    // A product made meanwhile, or one the run has not costed, costed with the run's others.
    int added(const Product& p);
    // The first of the product's movements as its lines stand now whose document is one named.
    std::optional<qint64> firstOf(int i, const QStringList& docnos);
    qint64 againFrom(int i, const Change& c);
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
    QSqlQuery m_inputs[3];  // a range, one product, one product from a movement on
    bool m_prepared[3] = {false, false, false};
    QVariantList m_values;
    // Where the run looks again at its end (lookAgainAtEnd).
    bool m_keep = false;
    std::vector<History> m_history;
    // Each product's note of when its movements, and its method and units, were read.
    std::vector<int> m_movementsNoted, m_productNoted;
    int m_notes = 0;
    // Every document's key beside each product whose movements it had, ordered by key up to
    // m_indexed, then as they came.
    std::vector<std::pair<quint64, int>> m_documentIndex;
    std::size_t m_indexed = 0;
    QHash<QString, int> m_byCode;  // a product by its code folded
    qint64 m_workedNs = 0;         // takeWorkedNs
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

void CostingRun::lookAgainAtEnd() {
    m_keep = true;
    m_conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (id INTEGER PRIMARY KEY, mark %2)")
                       .arg(kNotes, m_conn.dialect().columnType(ColumnType::Text)));
    noteRead(0, 0);
}

void CostingRun::noteRead(int start, int end) {
    m_conn.Execute(QStringLiteral("INSERT INTO %1 (id, mark) VALUES (?, (%2))")
                       .arg(kNotes, schema::costingMarkNowSql(m_conn.dialect())),
                   {m_notes});
    const std::size_t n = std::size_t(m_products.size());
    if (m_movementsNoted.size() < n) {
        // The products read so far noted with the first note: their method and units were read after it.
        m_movementsNoted.resize(n, 0);
        m_productNoted.resize(n, 0);
    }
    for (int i = start; i < end; ++i) m_movementsNoted[std::size_t(i)] = m_notes;
    ++m_notes;
}

std::vector<Costed> CostingRun::cost(int start, int end) {
    QHash<QString, int> index;  // product code → place in the chunk
    for (int i = start; i < end; ++i) index.insert(m_products[i].code, i);
    std::vector<Costed> costed(end - start);
    if (m_keep) m_history.resize(std::size_t(m_products.size()));
    QSqlQuery& input = openInput(start, end);
    int current = -1;
    FifoCard fifo;
    AverageCard avg;
    const QHash<QString, Decimal>* units = nullptr;
    const auto closing = [&] {
        if (current >= 0) close(current, fifo, costed[current - start]);
    };
    // The rows are read whole before they are costed: where a statement reading holds the saves'
    // commits off (the rollback journal), it holds them off only while it reads.
    struct Run {
        int product = -1;
        QString code;
        std::vector<Movement> movements;
    };
    std::vector<Run> runs;  // the rows of each code in the order read
    while (nextRow(input)) {
        const QString code = textFromDb(input.value(0));
        if (runs.empty() || code != runs.back().code) {
            const auto it = index.constFind(code);
            runs.push_back({it == index.constEnd() ? -1 : *it, code, {}});
            const auto u = m_ratios.constFind(code);
            units = u == m_ratios.constEnd() ? nullptr : &*u;
        }
        if (runs.back().product < 0) {
            ++m_stray;  // a code no product has
            continue;
        }
        runs.back().movements.push_back(readMovement(input, code, units));
    }
    input.finish();
    QElapsedTimer costing;
    costing.start();
    for (const Run& r : runs) {
        closing();
        current = r.product;
        if (current < 0) continue;
        if (costed[current - start].movements > 0)
            throw SvError(SvError::InvalidCall, QStringLiteral("ข้อมูลคำนวนต้นทุนของสินค้า %1 ไม่เรียงตามรหัส").arg(r.code));
        fifo = FifoCard();
        avg = AverageCard();
        if (m_keep) m_history[std::size_t(current)] = History{};
        for (const Movement& m : r.movements) feed(current, m, fifo, avg, costed[current - start]);
    }
    closing();
    m_workedNs += costing.nsecsElapsed();
    if (m_keep)
        for (int i = start; i < end; ++i)
            if (costed[i - start].movements == 0) {
                m_history[std::size_t(i)] = History();
                m_history[std::size_t(i)].kept = true;
            }
    return costed;
}

void CostingRun::feed(int i, const Movement& m, FifoCard& fifo, AverageCard& avg, Costed& c) {
    const Product& p = m_products[i];
    if (m_keep) {
        History& h = m_history[std::size_t(i)];
        const quint64 key = documentKey(m.docno);
        if (h.documents.empty() || h.documents.back().key != key) {
            h.documents.push_back({key, c.movements});
            m_documentIndex.emplace_back(key, i);
        }
        if (h.points.empty()) {
            h.points.push_back({c.movements, fifo.point(), avg});
        } else {
            const History::Point& last = h.points.back();
            if (c.movements - last.movement >= std::max<qint64>(kPointEvery, qint64(last.fifo.layers.size())))
                h.points.push_back({c.movements, p.average ? FifoCard::Point() : fifo.point(), avg});
        }
    }
    ++c.movements;
    post(p.code, m, p.average, fifo, avg, c);
}

void CostingRun::close(int i, FifoCard& fifo, Costed& c) {
    if (!m_products[i].average) c.layers = fifo.closingLayers();
    if (!m_keep) return;
    History& h = m_history[std::size_t(i)];
    h.kept = true;
    h.movements = c.movements;
    h.fifo = std::move(fifo);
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
    const qint64 at = c.movements - 1;
    if (below) {
        c.belowZero.push_back({code, m.docno, m.docdate, c.rows.back().balQty});
        c.belowZeroAt.push_back(at);
    }
    if (m.salesReturn && m.effect == QLatin1Char('+') && !m.quantity.isZero()) {
        bool atZero = false;
        for (std::size_t i = firstRow; i < c.rows.size(); ++i)
            if (c.rows[i].inQty && c.rows[i].inCost && c.rows[i].inCost->isZero()) atZero = true;
        if (atZero) {
            c.zeroCostReturns.push_back({code, m.docno, m.docdate, m.taxnoRef.trimmed()});
            c.zeroCostAt.push_back(at);
        }
    }
}

Costed CostingRun::costAgain(int i, qint64 from) {
    noteRead(i, i + 1);
    Product& p = m_products[i];
    History* h = m_keep ? &m_history[std::size_t(i)] : nullptr;
    if (from <= 0 || !h || !h->kept || h->points.empty()) {
        const QString one = QStringLiteral("productid = ?");
        const QVector<Product> now = readProducts(m_conn, one, {p.code});
        if (!now.isEmpty()) p.average = now.front().average;
        m_ratios.remove(p.code);
        m_ratios.insert(readRatios(m_conn, one, {p.code}));
        if (h) m_productNoted[std::size_t(i)] = m_movementsNoted[std::size_t(i)];
        const qint64 stray = m_stray;
        Costed c = std::move(cost(i, i + 1).front());
        m_stray = stray;  // counted at its first read
        return c;
    }
    // The card as it stood at the last point before the first movement changed: the movements
    // before that point are the same, in the same order (a save changed none of them), so the input
    // from there on is the rows after as many; those before the changed one must be the documents
    // they were, else the product is costed again from its first movement.
    const auto point = std::prev(std::upper_bound(h->points.begin(), h->points.end(), from,
                                                  [](qint64 f, const History::Point& pt) { return f < pt.movement; }));
    const History::Point at = *point;
    h->points.erase(std::next(point), h->points.end());
    // The documents of the movements [at, from) as they were fed, and those from the point on let go.
    std::vector<History::Document> before;
    const auto firstFrom = std::lower_bound(h->documents.begin(), h->documents.end(), at.movement,
                                            [](const History::Document& d, qint64 m) { return d.first < m; });
    for (auto d = firstFrom == h->documents.begin() ? firstFrom : std::prev(firstFrom);
         d != h->documents.end() && d->first < from; ++d)
        before.push_back(*d);
    h->documents.erase(firstFrom, h->documents.end());
    const auto sameDocument = [&](qint64 movement, quint64 key) {
        const auto d = std::upper_bound(before.begin(), before.end(), movement,
                                        [](qint64 m, const History::Document& x) { return m < x.first; });
        return d != before.begin() && std::prev(d)->key == key;
    };
    FifoCard fifo;
    AverageCard avg;
    if (p.average) {
        avg = at.avg;
    } else {
        fifo = std::move(h->fifo);
        fifo.backTo(at.fifo);
    }
    Costed c;
    c.kept = p.average ? avg.rows() : fifo.rows();
    c.movements = at.movement;
    const Told& told = m_told[std::size_t(i)];
    for (std::size_t k = 0; k < told.belowZeroAt.size(); ++k)
        if (told.belowZeroAt[k] < at.movement) {
            c.belowZero.push_back(told.belowZero[qsizetype(k)]);
            c.belowZeroAt.push_back(told.belowZeroAt[k]);
        }
    for (std::size_t k = 0; k < told.zeroCostAt.size(); ++k)
        if (told.zeroCostAt[k] < at.movement) {
            c.zeroCostReturns.push_back(told.zeroCostReturns[qsizetype(k)]);
            c.zeroCostAt.push_back(told.zeroCostAt[k]);
        }
    QSqlQuery& input = m_inputs[2];
    if (!m_prepared[2]) input = m_conn.Prepare(costingInputOneSql() + QStringLiteral(" LIMIT ? OFFSET ?"));
    m_prepared[2] = true;
    m_conn.ExecutePrepared(input, {p.code, std::numeric_limits<qint64>::max(), at.movement});
    const auto u = m_ratios.constFind(p.code);
    const QHash<QString, Decimal>* units = u == m_ratios.constEnd() ? nullptr : &*u;
    while (nextRow(input)) {
        const Movement m = readMovement(input, p.code, units);
        if (c.movements < from && !sameDocument(c.movements, documentKey(m.docno))) {
            input.finish();
            h->kept = false;
            return costAgain(i, 0);
        }
        feed(i, m, fifo, avg, c);
    }
    close(i, fifo, c);
    return c;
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
    m_told[std::size_t(i)] = {
        true, c.movements, c.kept + qint64(c.rows.size()), c.belowZero, c.zeroCostReturns, c.belowZeroAt, c.zeroCostAt};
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

int CostingRun::added(const Product& p) {
    const int i = int(m_products.size());
    m_products.push_back(p);
    m_history.resize(std::size_t(i) + 1);
    m_movementsNoted.resize(std::size_t(i) + 1, -1);
    m_productNoted.resize(std::size_t(i) + 1, -1);
    m_byCode.insert(p.code.toCaseFolded(), i);
    return i;
}

std::optional<qint64> CostingRun::firstOf(int i, const QStringList& docnos) {
    const Dialect& d = m_conn.dialect();
    const QVariant first = m_conn.Scalar(
        QStringLiteral("SELECT MIN(t.rn) FROM (SELECT ROW_NUMBER() OVER (ORDER BY %1) AS rn, DOCNO FROM v_ic_cal WHERE "
                       "PRODUCTID = ?) t WHERE %2 IN (SELECT k.value FROM %3)")
            .arg(kInputOrder, d.caseBlind(QStringLiteral("t.DOCNO")), d.textListTable(QStringLiteral("k"))),
        {m_products[i].code, d.textListParam(docnos)});
    if (first.isNull()) return std::nullopt;
    return toInteger(first) - 1;
}

// From the first movement of a document the look found changed: as the run fed it (the document's
// movements then), or as the lines stand now, whichever comes first.
qint64 CostingRun::againFrom(int i, const Change& c) {
    const History& h = m_history[std::size_t(i)];
    if (c.fromStart || !h.kept) return 0;
    qint64 from = h.movements;
    for (const History::Document& d : h.documents)
        if (c.documents.contains(d.key)) {
            from = d.first;
            break;
        }
    if (!c.current.isEmpty())
        if (const std::optional<qint64> now = firstOf(i, c.current)) from = std::min(from, *now);
    return from;
}

std::vector<std::pair<int, qint64>> CostingRun::changedSinceRead(const QString& productWhere,
                                                                 const QVariantList& params) {
    const Dialect& d = m_conn.dialect();
    if (m_byCode.isEmpty())
        for (int i = 0; i < m_products.size(); ++i) m_byCode.insert(m_products[i].code.toCaseFolded(), i);
    m_history.resize(std::size_t(m_products.size()));
    // Every mark since the first note, with the first note that saw it (after every note, none).
    const QString since = schema::changedSinceMarkSql(
        d, QStringLiteral("m"), QStringLiteral("(SELECT n.mark FROM %1 n WHERE n.id = 0)").arg(kNotes));
    constexpr int kNoNote = std::numeric_limits<int>::max();
    const QString seenAt = QStringLiteral("COALESCE((SELECT MIN(n.id) FROM %1 n WHERE %2), %3)")
                               .arg(kNotes, schema::seenByMarkSql(d, QStringLiteral("m"), QStringLiteral("n.mark")))
                               .arg(kNoNote);
    // The documents fed since the last look ordered with the others (the first look, beside the
    // writers where the last is in the write lock, orders them all).
    std::sort(m_documentIndex.begin() + qsizetype(m_indexed), m_documentIndex.end());
    std::inplace_merge(m_documentIndex.begin(), m_documentIndex.begin() + qsizetype(m_indexed), m_documentIndex.end());
    m_indexed = m_documentIndex.size();
    std::map<int, Change> changes;
    QHash<quint64, int> documents;  // a marked document by its key, and the first note that saw it last marked
    QStringList unknown;            // codes of products the run has not costed
    const auto product = [&](const QString& code) {
        const auto p = m_byCode.constFind(code.toCaseFolded());
        if (p != m_byCode.constEnd()) return *p;
        if (!unknown.contains(code)) unknown << code;
        return -1;
    };
    {
        QSqlQuery q = m_conn.Query(QStringLiteral("SELECT m.productid, m.docno, MAX(%1) FROM %2 m WHERE %3 GROUP BY "
                                                  "m.productid, m.docno")
                                       .arg(seenAt, schema::kCostingMarkTable, since));
        while (nextRow(q)) {
            const int seen = int(toInteger(q.value(2)));
            if (!q.value(0).isNull()) {
                const int p = product(textFromDb(q.value(0)));
                if (p >= 0 && m_productNoted[std::size_t(p)] < seen) changes[p].fromStart = true;
            }
            if (!q.value(1).isNull()) {
                int& last = documents[documentKey(textFromDb(q.value(1)))];
                last = std::max(last, seen);
            }
        }
    }
    if (!documents.isEmpty()) {
        // The products the marked documents' lines name now.
        QSqlQuery lines = m_conn.Query(schema::markedDocumentLinesSql(since));
        while (nextRow(lines)) {
            const QString docno = textFromDb(lines.value(0));
            const quint64 key = documentKey(docno);
            const int p = product(textFromDb(lines.value(1)));
            if (p < 0 || m_movementsNoted[std::size_t(p)] >= documents.value(key)) continue;
            Change& c = changes[p];
            c.documents.insert(key);
            if (!c.current.contains(docno)) c.current << docno;
        }
        lines.finish();
        // And those they named as the run read them.
        for (auto doc = documents.constBegin(); doc != documents.constEnd(); ++doc) {
            auto hit = std::lower_bound(m_documentIndex.begin(), m_documentIndex.end(), std::pair(doc.key(), -1));
            for (; hit != m_documentIndex.end() && hit->first == doc.key(); ++hit)
                if (m_movementsNoted[std::size_t(hit->second)] < doc.value())
                    changes[hit->second].documents.insert(doc.key());
        }
    }
    if (!unknown.isEmpty()) {
        // Those of the range the company has: made meanwhile, each costed from its first movement.
        QString where =
            QStringLiteral("productid IN (SELECT k.value FROM %1)").arg(d.textListTable(QStringLiteral("k")));
        if (!productWhere.isEmpty()) where += QStringLiteral(" AND ") + productWhere;
        for (const Product& p : readProducts(m_conn, where, QVariantList{d.textListParam(unknown)} + params))
            if (!m_byCode.contains(p.code.toCaseFolded())) changes[added(p)].fromStart = true;
    }
    std::vector<std::pair<int, qint64>> out;
    for (const auto& [i, c] : changes) out.emplace_back(i, againFrom(i, c));
    return out;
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

void CostingRun::removeReplaced(const QVector<int>& products, const std::vector<Costed>& costed) {
    for (qsizetype k = 0; k < products.size(); ++k) {
        const Product& p = m_products[products[k]];
        const qint64 kept = costed[std::size_t(k)].kept;
        for (const bool average : {false, true}) {
            const QString card = average ? QStringLiteral("tb_ic_stockcardavg") : QStringLiteral("tb_ic_stockcard");
            if (kept == 0)
                m_conn.ExecuteReused(QStringLiteral("DELETE FROM %1 WHERE PROID = ?").arg(card), {p.code});
            else if (average == p.average)
                m_conn.ExecuteReused(QStringLiteral("DELETE FROM %1 WHERE PROID = ? AND ITEMNO > ?").arg(card),
                                     {p.code, kept});
        }
        m_conn.ExecuteReused(QStringLiteral("DELETE FROM tb_ic_calstock WHERE PROID = ?"), {p.code});
    }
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

// Where the run reads beside the writers, the rows of the card tables a piece's turn removes (each
// by its engine's row name): of its products whose cards differ from those it costed and, when every
// product is costed, of products the run has not read.
const QString kOldCards = QStringLiteral("tmp_ic_old_cards");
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
// the lock, and a product saved again and again is found by each. As many on the server: beside
// saves that go on, each look finds again the products they save again and again (eight there
// took a costing beside the office's saves to 2.4 times its time alone).
constexpr int kLooks = 2;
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
    for (const QString& t : {kOldCards, kNotes}) conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(t));
}

// The table of the card rows a piece replaces (noteDiffering).
void makeCardNotes(Connection& conn) {
    conn.Execute(QStringLiteral(
                     "CREATE TEMPORARY TABLE %1 (part INTEGER NOT NULL, rid INTEGER NOT NULL, PRIMARY KEY (part, rid))")
                     .arg(kOldCards));
}

// A product's code as the company's product table compares it on SQLite (NOCASE: the ASCII letters
// in either case, every other character as it is).
QString comparedCode(const QString& code) {
    QString key = code;
    for (QChar& c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

// What a piece's products have in the cards as they stand, each product's rows in their order.
struct StoredCards {
    struct Of {
        std::vector<CardRow> rows[2];  // first in first out, moving average
        std::vector<Layer> layers;
        std::vector<qint64> rids[3];  // of every card table (kCardTables)
        bool unread = false;          // some of its rows are not among `rows` and `layers`
    };
    std::vector<Of> products;
    std::vector<qint64> strays[3];  // rows of no product of the piece, to be removed
};

// The card rows the products [start, end) have now, read a product at a time: each statement read
// beside the writers holds their commits off (the rollback journal) no longer than one product's
// cards take to read, and the rows are made card rows once it is through (that time added to
// workedNs). The piece's rows counted in each table tell of those the products' reads did not find:
// in a run of every product, those of the codes between theirs and the products before and after
// them that the run has not read (a product the company no longer has, or one made since the run
// read its products). Read right before the piece's cards are replaced.
StoredCards readStoredCards(Connection& conn, const QVector<Product>& products, int start, int end, bool everyProduct,
                            qint64& workedNs) {
    StoredCards stored;
    stored.products.resize(std::size_t(end - start));
    const QString rid = conn.dialect().rowIdColumn();
    // The three tables' rows of one product in one statement, the layers' in the columns of the
    // cards' receipts.
    const QString cards = QStringLiteral(
        "ITEMNO, DOCNO, DOCDATE, UNITID, STOREID, IN_QTY, IN_COST, IN_AMOUNT, BAL_QTY, BAL_COST, BAL_AMOUNT, "
        "OUT_QTY, OUT_COST, OUT_AMOUNT");
    QSqlQuery q = conn.Prepare(
        QStringLiteral("SELECT 0, %1, %2, NULL FROM %3 WHERE PROID = ? UNION ALL SELECT 1, %1, %2, OUT_PRICESALE "
                       "FROM %4 WHERE PROID = ? UNION ALL SELECT 2, %1, ITEMNO, NULL, NULL, NULL, NULL, QTY, COST, "
                       "AMOUNT, NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM %5 WHERE PROID = ?")
            .arg(rid, cards, kCardTables[0], kCardTables[1], kCardTables[2]));
    constexpr int kColumns = 17;
    std::vector<std::array<QVariant, kColumns>> raw;
    QElapsedTimer parsing;
    for (int k = 0; k < end - start; ++k) {
        const QString& code = products[start + k].code;
        conn.ExecutePrepared(q, {code, code, code});
        raw.clear();
        while (nextRow(q)) {
            raw.emplace_back();
            for (int c = 0; c < kColumns; ++c) raw.back()[std::size_t(c)] = q.value(c);
        }
        // Read to its end, the statement holds nothing: the rows are made cards after it.
        parsing.start();
        const auto value = [](const QVariant& v) -> std::optional<CardValue> {
            if (v.isNull()) return std::nullopt;
            return decimal5SumFromDb(v);
        };
        StoredCards::Of& of = stored.products[std::size_t(k)];
        for (const auto& v : raw) {
            const int part = int(toInteger(v[0]));
            of.rids[part].push_back(toInteger(v[1]));
            if (part == 2) {
                of.layers.push_back({toInteger(v[2]), value(v[7]).value_or(CardValue()),
                                     value(v[8]).value_or(CardValue()), value(v[9]).value_or(CardValue())});
                continue;
            }
            CardRow r;
            r.itemNo = toInteger(v[2]);
            r.docno = textFromDb(v[3]);
            r.docdate = dateFromDb(v[4]);
            r.unitId = textFromDb(v[5]);
            r.storeId = textFromDb(v[6]);
            r.inQty = value(v[7]);
            r.inCost = value(v[8]);
            r.inAmount = value(v[9]);
            r.balQty = value(v[10]).value_or(CardValue());
            r.balCost = value(v[11]).value_or(CardValue());
            r.balAmount = value(v[12]).value_or(CardValue());
            r.outQty = value(v[13]);
            r.outCost = value(v[14]);
            r.outAmount = value(v[15]);
            if (part == 1) r.outPriceSale = value(v[16]);
            of.rows[part].push_back(std::move(r));
        }
        workedNs += parsing.nsecsElapsed();
    }
    // The rows of a product as its card numbers them (as they were written, nearly always).
    const auto byItem = [](const auto& x, const auto& y) { return x.itemNo < y.itemNo; };
    for (StoredCards::Of& of : stored.products) {
        for (std::vector<CardRow>& rows : of.rows)
            if (!std::is_sorted(rows.begin(), rows.end(), byItem)) std::stable_sort(rows.begin(), rows.end(), byItem);
        if (!std::is_sorted(of.layers.begin(), of.layers.end(), byItem))
            std::stable_sort(of.layers.begin(), of.layers.end(), byItem);
    }
    // The piece's codes in the cards' order, as the piece's rows were noted (every product: from the
    // code after the product before it).
    QStringList bounds;
    QVariantList values;
    if (!everyProduct || start > 0) {
        bounds << (everyProduct ? QStringLiteral("PROID > ?") : QStringLiteral("PROID >= ?"));
        values << products[everyProduct ? start - 1 : start].code;
    }
    if (!everyProduct || end < products.size()) {
        bounds << QStringLiteral("PROID <= ?");
        values << products[end - 1].code;
    }
    const QString where =
        bounds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + bounds.join(QStringLiteral(" AND "));
    for (int part = 0; part < kCardTables.size(); ++part) {
        qint64 found = 0;
        for (const StoredCards::Of& of : stored.products) found += qint64(of.rids[part].size());
        if (toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(kCardTables[part], where), values)) ==
            found)
            continue;
        // Rows the products' own reads did not find: of codes no product of the piece has (strays
        // where every product is costed), or of a product's code as the product table finds it but
        // the card's column does not (its card then written again whole).
        QHash<QString, int> piece;
        for (int i = start; i < end; ++i) piece.insert(comparedCode(products[i].code), i - start);
        QSet<qint64> read;
        for (const StoredCards::Of& of : stored.products)
            for (const qint64 r : of.rids[part]) read.insert(r);
        QSqlQuery rows =
            conn.Query(QStringLiteral("SELECT %1, PROID FROM %2%3").arg(rid, kCardTables[part], where), values);
        while (nextRow(rows)) {
            const qint64 r = toInteger(rows.value(0));
            if (read.contains(r)) continue;
            const int k = piece.value(comparedCode(textFromDb(rows.value(1))), -1);
            if (k >= 0) {
                stored.products[std::size_t(k)].rids[part].push_back(r);
                stored.products[std::size_t(k)].unread = true;
            } else if (everyProduct) {
                stored.strays[part].push_back(r);
            }
        }
    }
    return stored;
}

// Of the products [start, end) costed, those whose cards and layers as they stand (stored) are not
// the ones it costed, row for row: only theirs are written again (a costing again of products whose
// lines stayed as they were writes nothing). Their rows, and the strays, are noted for the piece's
// turn to remove, into a temporary table: inside the caller's WrittenAside.
QVector<int> noteDiffering(Connection& conn, const QVector<Product>& products, int start,
                           const std::vector<Costed>& costed, const StoredCards& stored) {
    QVector<int> differing;
    QSqlQuery note;
    bool prepared = false;
    const auto remove = [&](int part, const std::vector<qint64>& rids) {
        if (rids.empty()) return;
        if (!prepared) note = conn.Prepare(QStringLiteral("INSERT INTO %1 (part, rid) VALUES (?, ?)").arg(kOldCards));
        prepared = true;
        for (const qint64 r : rids) conn.ExecutePrepared(note, {part, r});
    };
    for (std::size_t k = 0; k < costed.size(); ++k) {
        const Costed& c = costed[k];
        const StoredCards::Of& of = stored.products[k];
        const bool average = products[start + int(k)].average;
        if (!of.unread && of.rows[average ? 0 : 1].empty() && of.rows[average ? 1 : 0] == c.rows &&
            of.layers == c.layers)
            continue;
        differing << start + int(k);
        for (int part = 0; part < 3; ++part) remove(part, of.rids[part]);
    }
    for (int part = 0; part < 3; ++part) remove(part, stored.strays[part]);
    return differing;
}

// The card rows noted removed, in the write lock, and let go from the notes.
void removeNotedCards(Connection& conn) {
    const QString rid = conn.dialect().rowIdColumn();
    for (int part = 0; part < kCardTables.size(); ++part)
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT rid FROM %3 WHERE part = %4)")
                         .arg(kCardTables[part], rid, kOldCards)
                         .arg(part));
    conn.Execute(conn.dialect().truncateSql(kOldCards));
}

// The marks the run has seen, which its cards now stand for, taken away: no costing looks at a
// mark written before it began.
void removeSeenMarks(Connection& conn, const QString& seen) {
    conn.Execute(QStringLiteral("DELETE FROM %1 WHERE %2")
                     .arg(schema::kCostingMarkTable,
                          schema::seenByMarkSql(conn.dialect(), schema::kCostingMarkTable, QStringLiteral("?"))),
                 {seen});
}

}  // namespace

// How a costing goes. Where one writer works at a time and readers go beside it (SQLite:
// LedgerRun::readBeforeWriting), the run reads its products, then goes piece by piece over them:
// beside the saves it reads a piece's movements and costs them once read, reads each of its
// products' card rows in a statement of its own and compares them with those it costed, and in the
// write lock replaces the cards of the products whose cards differ, a statement a table; a writer
// waiting ends the part, and the next piece reads beside it (LedgerRun::endPart), each piece sized
// so that its reads, too, go in the time its turn is sized to. In the rollback journal, where a
// statement reading holds the saves' commits off, the saves' share before its turn is counted from
// the time its statements read, its costing and comparing between them not counted
// (LedgerRun::workedBesideReads). A run stopped after
// a part keeps the cards of the products its parts costed, the rest as they were. Elsewhere (the
// server) every card of the range is emptied, then the products costed a chunk at a time in the
// run's transaction. Where saves go beside the run (it reads beside the writers, or where they
// commit beside its transaction: Dialect::savesCommitBesideRuns), a save may change a product's
// lines after the run read them, before or after it wrote their cards: the run notes the mark of
// what it saw as it reads each product and keeps each product's card as it costs it (its points),
// and once it has written every card it looks at which documents and products a write marked since
// (schema/CostingMarks.h) and costs the products they name again, each from the first movement a
// save changed on, from the card as it stood there; the card rows before stand as they are. Where
// it reads beside the one writer, its last look is in the write lock, which it holds to its commit,
// and costs again only what changed since the look before: every product's cards then stand for its
// lines as they are as the run ends. On the server a look follows the commit of the cards it looks
// at (LedgerRun::commitPart), so that a save committed meanwhile is either seen by it or after the
// run's end, and it looks again until a look finds none; where every look finds more (a product
// saved again and again as it is costed), the last look's products are costed again and told.
CostingResult costStock(Connection& conn, const CostingRange& range, const CostingProgress& progress, LedgerRun* run) {
    if (run) run->readCommittedRows();
    const bool remade = ensureCostingInput(conn);
    // A view made again is a write: the run holds the lock from there on. Its reads go on through
    // the whole input, spaced as its turns where they hold the saves' commits off (the rollback
    // journal); in the log they go on beside the saves (spaced there too, a costing beside the
    // office's saves took 3-5 times as long as alone, and the saves kept 89-96% of their rate
    // against 83-106% unspaced).
    if (run && !remade) run->readBeforeWriting();
    const bool beside = run && run->readsBeside();
    // Whether saves may change what the run reads before it ends.
    const bool looks = run && run->ownsTransaction() && (beside || conn.dialect().savesCommitBesideRuns()) &&
                       schema::costingMarksCurrent(conn);
    const QString productWhere = rangeCondition(QStringLiteral("productid"), range);
    const QVariantList params = rangeParams(range);
    const bool everyProduct = range.first.isEmpty() && range.last.isEmpty();
    QVector<Product> products;
    UnitRatios ratios;
    CostingRun costing(conn, products, ratios);
    if (beside || looks) dropRunTables(conn);
    // The first note before the products and their units are read.
    if (looks) costing.lookAgainAtEnd();
    products = readProducts(conn, productWhere, params);
    if (beside) makeCardNotes(conn);
    if (!beside) clearCards(conn, range, productWhere, params);
    ratios = readRatios(conn, productWhere, params);
    if (beside) costing.writeAside();
    const int n = int(products.size());
    for (int start = 0, take = beside ? kFirstProductsBeside : kProductsPerChunk; start < n;) {
        const int end = std::min(start + take, n);
        QElapsedTimer reading;
        reading.start();
        if (looks) costing.noteRead(start, end);
        const std::vector<Costed> costed = costing.cost(start, end);
        costing.count(start, end, costed, progress);
        if (beside) {
            // Only the products whose cards differ from those they have are written.
            qint64 workedNs = costing.takeWorkedNs();
            const StoredCards stored = readStoredCards(conn, products, start, end, everyProduct, workedNs);
            const qint64 readMs = std::max<qint64>(reading.elapsed(), 1);
            QElapsedTimer aside;
            aside.start();
            WrittenAside written(conn);
            const QVector<int> differing = noteDiffering(conn, products, start, costed, stored);
            std::vector<const Costed*> cards;
            for (const int i : differing) cards.push_back(&costed[std::size_t(i - start)]);
            costing.write(differing, cards);
            written.done();
            run->workedBesideReads((workedNs + aside.nsecsElapsed()) / 1000000);
            run->writing();
            removeNotedCards(conn);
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
        qint64 workedNs = 0;
        const StoredCards stored = readStoredCards(conn, products, 0, 0, true, workedNs);
        WrittenAside aside(conn);
        noteDiffering(conn, products, 0, {}, stored);
        aside.done();
        run->writing();
        removeNotedCards(conn);
    }
    QStringList told;  // products changed again while they were costed again
    if (looks) {
        // Costed again in their order, each from its first movement a save changed, as its rows
        // stand as it is read; the rows they replace removed in the write lock.
        const auto again = [&](const std::vector<std::pair<int, qint64>>& changed, bool aside) {
            if (changed.empty()) return;
            QVector<int> which;
            std::vector<Costed> costed;
            for (const auto& [i, from] : changed) {
                which << i;
                costed.push_back(costing.costAgain(i, from));
                costing.recount(i, costed.back());
            }
            if (aside) {
                WrittenAside written(conn);
                costing.write(which, costed);
                written.done();
                run->workedBesideReads(costing.takeWorkedNs() / 1000000);
                run->writing();
                costing.removeReplaced(which, costed);
                costing.moveWritten();
                return;
            }
            costing.removeReplaced(which, costed);
            costing.write(which, costed);
            if (beside) costing.moveWritten();
        };
        if (beside) {
            for (int look = 0; look < kLooksBeside; ++look) {
                const auto changed = costing.changedSinceRead(productWhere, params);
                if (changed.empty()) break;
                again(changed, true);
                run->endPart(int(changed.size()), int(changed.size()));
            }
            // The last look holds the write lock to the run's commit: what it finds changed is
            // costed again in it, and the marks of every product are then seen.
            run->writing();
            again(costing.changedSinceRead(productWhere, params), false);
            removeSeenMarks(conn, conn.Scalar(schema::costingMarkNowSql(conn.dialect())).toString());
        } else {
            for (int look = 0;; ++look) {
                run->commitPart();
                const QString seen = conn.Scalar(schema::costingMarkNowSql(conn.dialect())).toString();
                const auto changed = costing.changedSinceRead(productWhere, params);
                if (changed.empty()) {
                    removeSeenMarks(conn, seen);
                    break;
                }
                again(changed, false);
                if (look + 1 < kLooks) continue;
                for (const auto& c : changed) told << costing.products()[c.first].code;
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
