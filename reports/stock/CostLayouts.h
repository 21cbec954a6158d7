#pragma once
// The layouts of the cost reports, each a declaration on the listing frame: the stock
// cards by product, stock on hand at moving-average cost and the gross profit of the
// moving-average issues.
#include "reportengine/ListingFrame.h"

#include <memory>

namespace reports {

// "Dsr_Ic_Cost" (first in, first out) or "Dsr_Ic_CostAVG" (`average`, with product
// totals): each product's card rows, a repeated date and number left blank.
std::unique_ptr<rpt::Report> makeCostCard(bool average, const rpt::ReportParams& p);
// "Dsr_Ic_Remain_Average": quantity, average cost and amount per product, each summed.
std::unique_ptr<rpt::Report> makeAverageStock(const rpt::ReportParams& p);
// "Dsr_Ic_Remain_FIFO": the open first-in-first-out layers under their products, the
// quantities and amounts summed per product and for the report.
std::unique_ptr<rpt::Report> makeFifoStock(const rpt::ReportParams& p);
// "Dsr_Ic_Analyst_Profit_Average": issue lines under their documents with the profit
// and its percentage of the sale value, document and grand totals.
std::unique_ptr<rpt::Report> makeGrossProfit(const rpt::ReportParams& p);

}  // namespace reports
