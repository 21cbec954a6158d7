#pragma once
// The discount summary and the sales ranking: one row per document with its discounts,
// and one row per customer, product or salesperson in the order of its net sales with
// its share of the grand total of the ranges.
#include "core/Side.h"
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
// The purchase side ranks suppliers (0) or products (1) on the net purchases.
rpt::ReportQuery rankingQuery(const rpt::ReportParams& p, Side side = Side::Sales);
std::unique_ptr<rpt::Report> makeRankingReport(const rpt::ReportParams& p, Side side = Side::Sales);

// Rep_Sal_TopLow, and Rep_Po_TopLow on the purchase side.
class Rep_Sal_TopLow : public rpt::ReportDialog {
public:
    explicit Rep_Sal_TopLow(Side side = Side::Sales);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override { return rankingQuery(p, m_side); }
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override {
        return makeRankingReport(p, m_side);
    }
    SqlCondition searchCondition(const rpt::RangePairDecl& pair) const override;

private:
    Side m_side;
};

}  // namespace reports
