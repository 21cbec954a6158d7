#pragma once
// Stock costing: the first-in-first-out and moving-average stock cards of a product built
// from its movements in the costing input (v_ic_cal), and the run that rebuilds the cards
// of a range of products inside the caller's transaction.
//
// The cards are pure values here: FifoCard and AverageCard take one movement after the
// other and append the card rows it writes. First in, first out works in five places
// (every quantity, cost, product and quotient rounded to five, half away from zero); the
// moving average carries its balance at four places and stores its quotients and
// products at five. An issue that finds no stock goes below zero at cost 0; every such
// movement is listed in the run's result.
//
// A sales return comes back at the cost its goods left at, never at its selling price: on
// the first-in-first-out card at the cost of the issue of the tax invoice it names, else
// at the cost of the product's latest issue before it; on the moving-average card at the
// running average (at a balance of exactly 0, the cost of the latest issue). Before any
// issue it comes in at the cost an issue would take then (the oldest layer, the average),
// or 0 on an empty card; every return that came back at 0 is listed in the run's result.
#include "core/Decimal.h"
#include "schema/SchemaRegistry.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

class Connection;
class LedgerRun;

namespace costing {

// A card's quantity, cost or amount: five places, as wide as a kept sum (a product's balance
// adds up what many lines move, and one line's amount alone may pass thirteen figures).
using CardValue = Decimal5Sum;

// One row of the costing input, in the row's own unit.
struct Movement {
    QString docno;
    QDate docdate;    // invalid when the document has none
    QString doctype;  // the day-order code
    int rowItem = 0;  // the line's number: the last tiebreak of the order
    QString storeId;
    QString unitId;
    Decimal quantity;          // AMOUNT
    Decimal unitCost;          // COSTPERUNIT
    QChar effect;              // '+' receipt, '-' issue; anything else changes nothing
    Decimal ratio = 1;         // base units in one of the row's unit (1 when the product has no such unit)
    bool salesReturn = false;  // a receipt of goods sold: its unit cost is a price, not a cost
    QString taxno;             // a sale's issue: its tax invoice
    QString taxnoRef;          // a sales return: the tax invoice of the sale it takes back
};

// A row of either card; the IN and OUT columns are empty (nullopt) where the card leaves them NULL.
struct CardRow {
    qint64 itemNo = 0;
    QString docno;
    QDate docdate;
    QString unitId;
    QString storeId;
    std::optional<CardValue> inQty, inCost, inAmount;
    CardValue balQty, balCost, balAmount;
    std::optional<CardValue> outQty, outCost, outAmount;
    std::optional<CardValue> outPriceSale;  // moving average only

    bool operator==(const CardRow&) const = default;
};

// A first-in-first-out cost layer.
struct Layer {
    qint64 itemNo = 0;
    CardValue qty, cost, amount;

    bool operator==(const Layer&) const = default;
};

// A movement after which the product's stock stood below zero (issued at cost 0 where
// first in, first out found no layer).
struct BelowZero {
    QString productId;
    QString docno;
    QDate docdate;
    CardValue balance;  // the balance quantity after the movement, in the base unit
};

// A sales return that came back at cost 0: the invoice it names was not found and no
// issue or layer gave a cost (its product's first movement, or one on an empty card).
struct ZeroCostReturn {
    QString productId;
    QString docno;
    QDate docdate;
    QString taxnoRef;  // the tax invoice it names; empty when none
};

// The first-in-first-out card of one product. Card rows are numbered 1, 2, 3 within the product.
class FifoCard {
public:
    // Appends the rows the movement writes; true when it is an issue after which the product
    // stands below zero.
    // A ratio of 0 throws std::domain_error.
    bool post(const Movement& m, std::vector<CardRow>& out);
    // The layers as they stand, oldest first, emptied ones left out.
    std::vector<Layer> closingLayers() const;
    // The card rows written so far.
    qint64 rows() const { return m_lastRow; }

    // The card between two of its movements, to be fed on from there again (backTo).
    struct Point {
        std::vector<Layer> layers;
        qint64 lastRow = 0;
        std::optional<CardValue> lastIssueCost;
        std::size_t invoiceChanges = 0;
    };
    Point point() const;
    // The card as it stood at a point it passed since, its sales' invoices too: the movements
    // after it are fed again.
    void backTo(const Point& p);

private:
    struct Issued {
        CardValue qty, amount;
    };
    bool postMovement(const Movement& m, std::vector<CardRow>& out);
    void postReceipt(const Movement& m, CardValue q, CardValue c, std::vector<CardRow>& out);
    bool postIssue(const Movement& m, CardValue q, std::vector<CardRow>& out);
    bool takeFromLayers(const Movement& m, CardValue q, std::vector<CardRow>& out);
    void dropEmptyLayers();
    CardRow row(const Movement& m) const;
    CardValue returnCost(const Movement& m) const;
    void noteIssue(const Movement& m, const std::vector<CardRow>& out, std::size_t firstRow);

    std::vector<Layer> m_layers;
    qint64 m_lastRow = 0;
    QHash<QString, Issued> m_invoices;  // what each sale's tax invoice took off the card
    // Each change of m_invoices in its order, with what the invoice held before (none: new), so
    // that the card goes back to a point.
    std::vector<std::pair<QString, std::optional<Issued>>> m_invoiceChanges;
    std::optional<CardValue> m_lastIssueCost;
};

// The moving-average card of one product: one row per receipt or issue. A copy of it is the
// card as it stood, to be fed on from there again.
class AverageCard {
public:
    bool post(const Movement& m, std::vector<CardRow>& out);
    qint64 rows() const { return m_lastRow; }

private:
    bool m_started = false;
    qint64 m_lastRow = 0;
    DecimalSum m_qty, m_cost, m_amount;  // the last row's balance, read back at four places
    std::optional<DecimalSum> m_lastIssueCost;
};

// ---- the run ------------------------------------------------------------------------------

struct CostingRange {
    QString first;  // empty: no lower bound
    QString last;   // empty: no upper bound
};

struct CostingResult {
    int products = 0;      // products costed
    qint64 movements = 0;  // input rows read
    qint64 cardRows = 0;   // card rows written, both cards
    QVector<BelowZero> belowZero;
    QVector<ZeroCostReturn> zeroCostReturns;
    // Products whose lines another workstation's saves changed again and again while the run
    // costed them again (on a server, where the saves go beside it): their cards stand for their
    // lines as the run last read them, and a later costing takes what came after.
    QStringList changedMeanwhile;
};

// Called before each product with its place (from 1), the number of products, code and name.
using CostingProgress = std::function<void(int index, int count, const QString& code, const QString& name)>;

// Rebuilds the cards and closing layers of the products of the range (every product of
// tb_ic_product when both bounds are empty, whose card tables are emptied first), each by
// its costing method (caltype 1 the moving average, anything else first in, first out),
// in product-code order, inside the caller's transaction. Throws on failure; the caller
// rolls back. Given the run whose transaction it is, where the run reads beside the writers
// (LedgerRun::readBeforeWriting) it reads and costs beside the saves and replaces the cards
// in the run's turns at the write lock, a piece of products at a time (LedgerRun::endPart);
// where saves go beside it (so, or on a server), it costs again, before it ends, every product
// a save changed since it read it (schema/CostingMarks.h), from the first movement the save
// changed on (the card rows before it stand as they are), so that each product's cards stand
// for its lines as they are as the run ends (on a server, or as changedMeanwhile tells).
CostingResult costStock(Connection& conn, const CostingRange& range, const CostingProgress& progress = {},
                        LedgerRun* run = nullptr);

// The views of the costing input (its five parts, then v_ic_cal) made again from the
// registry, inside the caller's transaction: a database made before the costing input
// carried the line number (ROWITEM) or the sales' tax invoices (TAXNO, TAXNO_REF), or
// ordered the adjustments as "V", gets them so.
void remakeCostingInput(Connection& conn, const schema::Registry& reg = schema::Registry::instance());

// The costing input in the costing order: product, date (none first), day code, number,
// stock effect, line; with each row the tax invoice of a sale and the one a sales return names. Bounded: two
// parameters, the first and last product code.
QString costingInputSql(bool bounded);
// The same for one product: one parameter, its code.
QString costingInputOneSql();

}  // namespace costing
