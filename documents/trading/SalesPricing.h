#pragma once
// The pricing of sales lines from the company's tables, on values (DocumentLine over
// salesLineDescriptor()): a product entered into a line, the customer's level price, the
// price-list rule for a quantity and a date, the repricing of every line for another
// customer, and the pack sizes and transport rates of the transport charge.
//
// Each look-up is one statement kept prepared on the connection (one round trip), and
// reads afresh: nothing is cached between calls. The customer's level is read once where
// the caller keeps it (SalesLineContext::customerLevel, and once per repricing). Codes compare case-blind. Failures are
// thrown (SvError); a missing customer, product or rule is no failure.
//
// Among several price-list rules that hold the quantity and the date, the one with the
// latest start date applies, then the one with the narrowest quantity band, then the one
// with the highest row number.
#include "core/Decimal.h"
#include "documents/DocumentLines.h"
#include "documents/trading/SalesLines.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;

namespace sales {

// What a line takes from the product master.
struct ProductFacts {
    QString productId;  // as stored
    QString name;
    QString vatMark;           // "V" bears VAT, "N" not
    QString unit;              // the product's default unit
    QStringList descriptions;  // five lines; empty unless the product's sale flag is "Y"
    Decimal levelPrice;        // the customer's level price (0: no level, no price row)
};

enum class PriceSource {
    Rule,   // a price-list rule of the customer
    Level,  // the customer's level price (the product has a price row), discount 0
    None,   // no rule and no price row: price and discount 0
};

struct LinePrice {
    PriceSource source = PriceSource::None;
    Decimal price;
    Decimal discount;  // an amount for the whole line
};

// The look-ups on one connection.
class SalesPricer {
public:
    explicit SalesPricer(Connection& conn) : m_conn(conn) {}

    // The customer's price level, 0 to 3: 0 when not set (NULL) or not on file. A level
    // outside 0 to 3 is refused.
    int customerLevel(const QString& customerId);
    // The product with the level price of the customer or level; nullopt when no product
    // has the code.
    std::optional<ProductFacts> product(const QString& productId, const QString& customerId);
    std::optional<ProductFacts> product(const QString& productId, int level);
    // The level price of the product: 0 for level 0 or without a price row.
    Decimal levelPrice(const QString& customerId, const QString& productId);
    Decimal levelPrice(int level, const QString& productId);
    // The price-list rule of the customer, product, quantity and date; else the level
    // price (of the customer's level, or of the level given).
    LinePrice price(const QDate& date, const QString& customerId, const QString& productId, const Decimal& quantity);
    LinePrice price(const QDate& date, const QString& customerId, int level, const QString& productId,
                    const Decimal& quantity);
    // The product's pack size (0 when none or not on file).
    Decimal packSize(const QString& productId);
    // The charge per packing unit of a transport kind (0 when it has none for the unit);
    // of two rate lines for one unit, the first by row number.
    Decimal transportRate(const QString& transportId, const QString& unitId);

private:
    Connection& m_conn;
};

// What the pricing of a line needs to know of its document.
struct SalesLineContext {
    QDate date;          // the document date
    QString customerId;  // the customer code as typed
    // A new product takes the customer's level price (every sales document but the return,
    // whose new lines start at price 0).
    bool priceOnEntry = true;
    // A changed quantity takes the price-list price and discount (the cash and the credit
    // sale, while no quotation is behind the document).
    bool priceOnQuantity = true;
    // The store of new lines, when the sales options give one.
    std::optional<QString> defaultStore;
    // The customer's price level as read when the customer was chosen
    // (SalesPricer::customerLevel); when not given, each pricing reads it.
    std::optional<int> customerLevel = std::nullopt;
};

// Product entry: the line becomes the product's, with its name, VAT mark, unit, store,
// quantity 0, price (the level price, or 0 when ctx.priceOnEntry is off), discount 0,
// description lines and amount; its LineVat is emptied. A code no product has leaves the
// line holding the code alone. Returns whether the product was found.
bool fillProduct(SalesPricer& pricer, const SalesLineContext& ctx, DocumentLine& line, const QString& code);

// Quantity edit, on the line as it stood before the edit: sets the quantity and, when
// ctx.priceOnQuantity, the price and discount from the price list (PriceSource::None
// writes 0 and 0); then the amount. A line that is not counted, or whose quantity equals
// the new one (2 and 2.00 alike), is left as it is; returns whether the line changed.
bool setQuantity(SalesPricer& pricer, const SalesLineContext& ctx, DocumentLine& line, const Decimal& quantity);

// Repricing after a change of the customer: every counted line gets the rule's price and
// discount, else the new customer's level price and discount 0, and its amount; a line
// whose product has neither is left as it is. Returns the rows changed.
QVector<int> repriceLines(SalesPricer& pricer, const QDate& date, const QString& customerId, DocumentLines& lines);

// The packs of the counted lines (sales::packsOf of each line's quantity and its
// product's pack size).
qint64 packCount(SalesPricer& pricer, const DocumentLines& lines);

}  // namespace sales
