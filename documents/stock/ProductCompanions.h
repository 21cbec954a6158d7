#pragma once
// The rows that go with a product master row: its purchase and sale detail, its extra
// units, its sale description, and its newest purchase and sale line. All run on the
// caller's connection; the writes inside the caller's transaction.
#include "core/Decimal.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

class Connection;
class ShownRows;

struct ProductDetail {
    Decimal purMinQty;
    Decimal purMaxQty;
    QString purUnit;
    Decimal salePriceLevel1;
    Decimal salePriceLevel2;
    Decimal salePriceLevel3;
    QString saleUnit;
};

struct ProductUnit {
    QString unitId;
    QString unitName;  // from the unit master; empty when the unit is not found
    Decimal ratio;
};

struct ProductLastLine {
    Decimal quantity;
    QVariant docDate;
    Decimal pricePerUnit;
};

namespace productCompanions {

// The companion rows a product's window shows and its save replaces, each kept in `shown` as
// read: the detail row of the product, none when it has none; the extra units in their stored
// order; the description lines (desc_1..desc_5), empty when the product has none.
std::optional<ProductDetail> detail(Connection& conn, const QString& productId, ShownRows& shown);
QVector<ProductUnit> units(Connection& conn, const QString& productId, ShownRows& shown);
QStringList description(Connection& conn, const QString& productId, ShownRows& shown);
// The newest cash or credit purchase line, or sale line, of the product.
std::optional<ProductLastLine> lastPurchase(Connection& conn, const QString& productId);
std::optional<ProductLastLine> lastSale(Connection& conn, const QString& productId);

// The file name of the product's picture; empty when it has none or is not on file.
QString pictureName(Connection& conn, const QString& productId);

// Replaces the companion rows of oldId (none when isNew) by those given under newId: the
// detail row, the units (ratio_level numbers them 1..n) and the description, stored when
// its first line is not empty.
void save(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew, const ProductDetail& detail,
          const QVector<ProductUnit>& units, const QStringList& description);
// Removes every companion row of the product.
void remove(Connection& conn, const QVariant& productId);

}  // namespace productCompanions
