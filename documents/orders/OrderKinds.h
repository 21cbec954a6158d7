#pragma once
// The two documents that post nothing: the purchase order and the sales quotation, and
// what sets each apart: its window, title and rights, its tables and header columns, its
// numbering series and search, its print form, its person and the documents that draw on
// it. One row per kind; code that differs by kind reads the row.
#include "catalog/LookupCatalog.h"
#include "core/Side.h"
#include "documents/KindHead.h"
#include "schema/Series.h"

#include <QString>
#include <QStringList>
#include <QVector>

enum class OrderKind { PurchaseOrder, Quotation };
inline constexpr int kOrderKindCount = 2;

struct OrderKindRow : KindHead {
    OrderKind kind = OrderKind::PurchaseOrder;
    Side side = Side::Purchase;
    QStringList headerColumns;  // the columns the store reads and writes, in table order
    QString searchView;         // the view the search reads, made on demand in older companies
    int printKind = 0;          // cPrintForm kind of the paper form
    QString trailKind;          // what the document trail is asked for ("PO")
    QString personCaption;
    // The documents that draw on one of this kind: their tables and the column naming it.
    QStringList drawnByTables;
    QString drawnByColumn;

    QString lineTable() const { return table + QStringLiteral("_sub"); }
    bool isSale() const { return side == Side::Sales; }
    CodeKind personKind() const { return isSale() ? CodeKind::Customer : CodeKind::Supplier; }
    bool hasColumn(const QString& column) const { return headerColumns.contains(column, Qt::CaseInsensitive); }
};

// Every kind, in OrderKind order.
const QVector<OrderKindRow>& orderKinds();
const OrderKindRow& orderKind(OrderKind kind);
