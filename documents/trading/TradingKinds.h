#pragma once
// The eight posting trading documents (four sales, four purchase) and what sets each
// apart at the level of the document: its tables, numbering series, print kind, voucher
// patterns, stock and tax effect, debt row, person side, the header columns its store
// reads and the search over its listing view. One row per kind; code that differs by
// kind reads the row instead of asking which kind it is.
#include "catalog/LookupCatalog.h"
#include "core/Side.h"
#include "documents/KindHead.h"
#include "documents/LedgerEntry.h"
#include "schema/Series.h"

#include <QString>
#include <QStringList>
#include <QVector>

enum class TradingKind {
    CashSale,
    CreditSale,
    SalesReturn,    // credit note on a customer's tax invoice
    SalesIncrease,  // debit note on a customer's tax invoice
    CashPurchase,
    CreditPurchase,
    PurchaseReturn,    // credit note on a supplier's tax invoice
    PurchaseIncrease,  // debit note on a supplier's tax invoice
};
inline constexpr int kTradingKindCount = 8;

// How a kind is settled: paid at once, on credit, or as a note on an earlier tax invoice.
enum class TradingTerms { Cash, Credit, Adjustment };

struct TradingKindRow : KindHead {
    TradingKind kind;
    Side side;
    TradingTerms terms;
    int printKind;           // cPrintForm kind of the paper form
    QString patternGoods;    // system voucher pattern of a goods document
    QString patternService;  // ... and of a service document (the goods one when the kind has one only)
    QString stockType;       // stock document type handed to the stock movement ("SC")
    QString stockSign;       // "+" into stock, "-" out of it ("*" for a service document)
    QString taxSign;         // effact_tax of the tax row: "+" or "-"
    QString debtTable;       // receivable or payable row written by the save; empty: none
    QString debtPattern;
    QString debtSign;
    QStringList headerColumns;  // the header columns the store reads, in the order they are kept

    QString lineTable() const { return table + QStringLiteral("_sub"); }
    bool isSale() const { return side == Side::Sales; }
    // statustax of the kind's tax row: "S" or "P".
    QString taxSide() const { return statusTaxCode(side); }
    // The person kind of the header's code box.
    CodeKind personKind() const { return isSale() ? CodeKind::Customer : CodeKind::Supplier; }
    // The voucher pattern for the product type (0 goods, 1 services).
    QString pattern(int productType) const { return productType == 1 ? patternService : patternGoods; }
    // The stock sign for the product type: a service document moves no stock.
    QString stockSignFor(int productType) const { return productType == 1 ? QStringLiteral("*") : stockSign; }
    // The columns of the header read as a whole: has the table this column?
    bool hasColumn(const QString& column) const { return headerColumns.contains(column, Qt::CaseInsensitive); }
    // A return or a discount may post a negative amount on its side.
    LedgerEntryRules ledger{};
};

// Every kind, in TradingKind order.
const QVector<TradingKindRow>& tradingKinds();
const TradingKindRow& tradingKind(TradingKind kind);
