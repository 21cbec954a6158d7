#pragma once
// The stock documents that move goods without a sale or a purchase, and what sets each
// apart: its window, title and rights, its tables and the flag that tells the kinds of one
// table apart, its numbering series, its search, its print form, its header boxes and the
// shape of its lines. One row per kind; code that differs by kind reads the row.
#include "catalog/LookupCatalog.h"
#include "documents/KindHead.h"
#include "schema/Series.h"

#include <QString>
#include <QVector>

#include <optional>

enum class StockKind {
    OpeningStock,
    StoreTransfer,
    Adjustment,  // up or down, by the document's sign
    GoodsIssue,
    IssueReturn,
    FinishedReceipt,
    FinishedReturn,
};
inline constexpr int kStockKindCount = 7;

// Which way a document moves its goods.
enum class StockDirection {
    In,
    Out,
    BetweenStores,  // out of one store, into another: the product's total stays
    BySign,         // the adjustment: its sign says
};

// The lines: product, name, store, unit, quantity, cost and amount; or the transfer's
// product, name, unit, quantity and the two stores.
enum class StockLineShape { Costed, Transfer };

struct StockKindRow : KindHead {
    StockKind kind = StockKind::GoodsIssue;
    // The column telling the kinds of one table apart and this kind's value of it;
    // the adjustment keeps its sign there per document (flag empty); none: no column.
    QString flagColumn;
    QString flag;
    StockDirection direction = StockDirection::In;
    StockLineShape shape = StockLineShape::Costed;
    bool inPeriods = true;     // the date lies within the accounting periods (the opening stock's need not)
    bool hasAmount = true;     // the header keeps the total
    bool hasEmployee = false;  // empid: who draws, returns or receives the goods
    QString employeeCaption;
    QString employeeMissing;              // start of the message for an employee not on file
    std::optional<StockKind> references;  // a return: the kind it names in docno_ref
    QString referenceCaption;
    QString referenceMissing;  // asked when the retrieval has no number
    int printKind = 0;         // 0: no paper form

    QString lineTable() const { return table + QStringLiteral("_sub"); }
    bool isReturn() const { return references.has_value(); }
    bool keyHasFlag() const { return !flagColumn.isEmpty(); }
};

// Every kind, in StockKind order.
const QVector<StockKindRow>& stockKinds();
const StockKindRow& stockKind(StockKind kind);
