#pragma once
// The option dialogs of the cost reports, each a declaration on the report dialog frame:
// the first-in-first-out and moving-average stock cards, stock on hand at moving-average
// cost, and the gross profit of the moving-average issues. They read the cards that the
// last costing run left and never cost anything themselves.
#include "reportengine/ReportDialog.h"

namespace reports {

// The card rows of the date and product ranges, by product then card row: docno,
// docdate, the nine IN, OUT and BAL figures (null as 0), productid, productname,
// productname_full ("[code]  name"), unitid, unitname. On the moving-average card
// (`average`) the receipt columns AMOUNT, COSTPERUNIT and TOTAL are the receiving
// document's own lines of the product (0 where the row received nothing).
rpt::ReportQuery costCardQuery(const rpt::ReportParams& p, bool average);

// Per product of the moving-average card its last row on or before the as-at date:
// productid, productname, unitname, QTY, COST, AMOUNT.
rpt::ReportQuery averageStockQuery(const rpt::ReportParams& p);

// The first-in-first-out layers open as at the date: per product the card rows from its
// last movement on or before the date (within the store range) with a balance left:
// rowitem, docno, DOCDATE, STOREID, PRODUCTID, productname, unitname, QTY, COST, AMOUNT.
rpt::ReportQuery fifoStockQuery(const rpt::ReportParams& p);

// The issue rows of the moving-average card: docno, docdate, personid and personname
// (the sale's customer; empty for another issue), productid, productname, unitname, QTY,
// PRICESALE, COST; by document then product.
rpt::ReportQuery grossProfitQuery(const rpt::ReportParams& p);

// "Rep_Ic_Cost" (first in, first out) and "Rep_Ic_CostAVG".
class CostCardDialog : public rpt::ReportDialog {
public:
    explicit CostCardDialog(bool average);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    bool m_average;
};

class Rep_Ic_Remain_Average : public rpt::ReportDialog {
public:
    Rep_Ic_Remain_Average();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

class Rep_Ic_Analyst_Profit_Average : public rpt::ReportDialog {
public:
    Rep_Ic_Analyst_Profit_Average();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

}  // namespace reports
