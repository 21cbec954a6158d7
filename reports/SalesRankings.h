#pragma once
// The discount summary and the sales ranking: one row per document with its discounts,
// and one row per customer, product or salesperson in the order of its net sales with
// its share of the grand total of the ranges.
#include "reportengine/ReportDialog.h"

namespace reports {

class Rep_Sal_Summary_Discount : public rpt::ReportDialog {
public:
    Rep_Sal_Summary_Discount();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

// Ranked by customer (0), product (1) or salesperson (2) on the net amount (cboType 0)
// or quantity, lowest (cboSortType 0) or highest first, the first txtlevel ranks (0: all).
rpt::ReportQuery rankingQuery(const rpt::ReportParams& p);
std::unique_ptr<rpt::Report> makeRankingReport(const rpt::ReportParams& p);

class Rep_Sal_TopLow : public rpt::ReportDialog {
public:
    Rep_Sal_TopLow();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override { return rankingQuery(p); }
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override { return makeRankingReport(p); }
    SqlCondition searchCondition(const rpt::RangePairDecl& pair) const override;
};

}  // namespace reports
