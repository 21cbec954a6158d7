#pragma once
// A product's sales price list as a value: the header (product and the unit its prices are
// meant in) and its rules, each a customer buying a quantity within a band on a date
// within a band at a unit price less a discount in baht. Both bands are inclusive.
//
// The store works inside the caller's transaction: the stored header locked first (by the
// save and the delete alike) and its version compared with the one shown, the header
// written (inserted, or updated under a changed product code), the rules stored under the
// previous code removed and the rules written numbered 1, 2, 3 ..., each checked first against every
// rule then stored for the same customer and product (those of this list written before
// it and those stored before under the product). A rule whose quantity band and date band
// both meet those of another is refused with the rule it meets named; bands that only
// touch (1-10 then 11-20, a last day then the next day) do not meet. A rule with a band
// whose lower bound lies above its upper one applies to nothing and meets nothing.
#include "core/Decimal.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

// Columns of a rule.
namespace priceline {
enum Column : int { FromQty = 0, ToQty, FromDate, ToDate, Customer, CustomerName, Price, Discount, ColumnCount };
}

struct SalesPriceList {
    QString productId;
    QString unitId;
    DocumentLines rules;  // as typed; rows without a customer code are not stored
    // The header's version as read; a save finding another is refused. None on a value
    // that was never read.
    std::optional<qint64> version;

    static LineDescriptor ruleDescriptor();
    // The rules with a customer code, in order: what the store writes.
    DocumentLines writtenRules() const;
};

// The refusal of a new price list (or a changed product code) for a product that has one:
// "รหัสสินค้า " and the code, then "ซ้ำกับ..." with no blank between, as the window's own check tells it.
QString priceListHeldMessage(const QString& productId);

// The search of stored price lists: the group, code and name of each listed product.
QString priceListSearchSql();

// The default unit of the product with the code; empty when there is none. Throws
// SvError on failure.
QString productDefaultUnit(Connection& conn, const QString& productId);

class SalesPriceListStore {
public:
    explicit SalesPriceListStore(Connection& conn) : m_conn(conn) {}

    // The stored price list of the product (code compared without regard to case), its
    // rules in row order with the customers' names, read at one moment; none when there is
    // none. Throws SvError on failure.
    std::optional<SalesPriceList> load(const QString& productId);
    // The rules stored under the product code, in row order.
    DocumentLines loadRules(const QString& productId);

    // Inside the caller's transaction (std::logic_error without one): locks the stored
    // header, refuses it gone or saved since the list's version was read, refuses a value
    // its columns cannot hold, writes the header, replaces the rules stored under
    // `storedProductId` (empty for a new price list) by those of the list and checks each
    // rule as it is written (DocumentFault: a warning at the refused rule's line as typed,
    // from 1, and its first quantity); a product that has a price list already (stored before
    // or by another workstation meanwhile) is refused naming it (priceListHeldMessage, on
    // "productid"). Throws SvError when a write fails.
    void save(const SalesPriceList& list, const QString& storedProductId);
    // Inside the caller's transaction: locks the header, then removes the rules and the
    // header; refused (DocumentFault) when it is gone or holds another version than `shown`,
    // the version the workstation showed.
    void remove(const QString& productId, std::optional<qint64> shown);

private:
    class Saving;
    // The stored header with the product code, locked; none when it is gone.
    std::optional<SalesPriceList> lockHeader(const QString& productId);

    Connection& m_conn;
};
