#pragma once
// The layouts of the inventory reports, each a declaration on the listing frame: the
// product lists and the stock figures (stock on hand as at a date, the movement summary).
#include "reportengine/ListingFrame.h"

#include <memory>

namespace reports {

// Products by code (byGroup false) or under their product groups; with `prices` the sale
// price list: the sale unit and the three sale prices.
std::unique_ptr<rpt::Report> makeProductList(bool byGroup, bool prices, const rpt::ReportParams& p);
// Products above their maximum stock (over) or below their minimum: stock, limit and the
// difference.
std::unique_ptr<rpt::Report> makeStockLimitList(bool over, const rpt::ReportParams& p);
// Stock on hand per product and store (column sumamount), grouped by store (byStore) or
// by product.
std::unique_ptr<rpt::Report> makeStockOnHand(bool byStore, const rpt::ReportParams& p);
// One line per product: brought forward (bfterm), in (sumin), out (sumout) and carried
// forward.
std::unique_ptr<rpt::Report> makeMovementSummary(const rpt::ReportParams& p);
// A quantity ledger per product: its brought-forward quantity (bfterm), then each line
// (docdate, docno, description, sumin, sumout) with the running balance, and its totals.
std::unique_ptr<rpt::Report> makeProductLedger(const rpt::ReportParams& p);

}  // namespace reports

namespace reports {

// A stock document listing: the product lines of one kind of stock document grouped by
// the group column (docdate, or the person, store or product code), one line per product
// line with quantity, unit cost and total, summed per group and for the report.
struct StockListingLayout {
    QString name;
    QString title;
    QString groupColumn;   // result column the groups break on
    QString groupCaption;  // caption before the group's value
    QStringList pairs;     // range pairs of the range line, in order
};
std::unique_ptr<rpt::Report> makeStockListing(const StockListingLayout& l, const rpt::ReportParams& p);
// Store transfer lines by date (byDate) or by product: date, number, product, quantity,
// unit and the two stores, with a repeated date and number (or product) left blank.
std::unique_ptr<rpt::Report> makeTransferListing(bool byDate, const rpt::ReportParams& p);

// The stock count listings: the count sheets with dotted columns to write the counted
// quantity and a remark in, one document per page over the counter's signature lines
// (`Dsr_Ic_Countstock_doc`), or the count results with book, counted quantity and the
// stored difference by date or under their stores. Each document's lines fall under
// their own heading even when two documents share a date.
enum class CountListingKind { Sheets, ResultsByDate, ResultsByStore };
std::unique_ptr<rpt::Report> makeCountListing(CountListingKind kind, const rpt::ReportParams& p);

}  // namespace reports
