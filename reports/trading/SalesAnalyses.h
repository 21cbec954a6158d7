#pragma once
// The sales analyses over the lines of every sale kind (cash, credit, increase, return):
// net sales by line or per product, and the year and month summaries. Returns count
// against sales by one signed rule, the same in every layout: quantity, line amount,
// the line's share of the document discount and the net amount of a return are
// negative, the net amount being the line amount less the share, signed as a whole.
#include "core/Side.h"
#include "db/Dialect.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportDialog.h"

#include <QVariant>
#include <QVector>

#include <memory>

namespace reports {

// The signed rule in SQL over the net-sales view aliased "v": an expression of a line
// column, negated on returns, an empty value counting 0. Each is written in the given
// dialect, or without one in that of the shared connection.
QString signedLineSql(const Dialect& d, const QString& column);
QString signedLineSql(const QString& column);
// The signed net amount of a line: -(total - share) on returns, total - share otherwise.
QString netAmountSql(const Dialect& d);
QString netAmountSql();
// A line's amount less its share of the discount, unsigned, exactly on either engine.
QString lineNetSql(const Dialect& d);
QString lineNetSql();

// The product search of a dialog with a product-group pair (txtgroupid, or
// txtProductGroup): the products of the groups in that range; none for another pair.
SqlCondition productsInGroups(const rpt::RangePairDecl& pair, const rpt::ReportParams& p);

// Net sales: the key of the order (0 document date, 1 customer, 2 salesperson,
// 3 product) and the shape (by line, or per product within the key). The purchase side
// reads the net purchases by the same rule, ordered by date, supplier (Customer) or
// product; it has no salesperson.
enum class NetSalesKey { DocDate, Customer, Salesperson, Product };
rpt::ReportQuery netSalesQuery(const Dialect& d, NetSalesKey key, bool summary, const rpt::ReportParams& p,
                               Side side = Side::Sales);
std::unique_ptr<rpt::Report> makeNetSalesReport(NetSalesKey key, bool summary, const rpt::ReportParams& p,
                                                Side side = Side::Sales);
// The statements of the net lines by date, one for each kind of document in the report's
// order of kinds (cash, credit, increase, decrease), each in the order of date, number, product
// and line item, with the date to merge by as its last column, dateorder (on SQLite as stored,
// a blob): the listing by date reads them and merges them by that column.
QVector<rpt::ReportQuery> netSalesByDateKinds(const Dialect& d, const rpt::ReportParams& p, Side side = Side::Sales);
// Whether dateorder a comes before b as the engine orders the dates: on SQLite as stored, NULL
// first; on PostgreSQL as dates, NULL last.
bool netKindDateBefore(const Dialect& d, const QVariant& a, const QVariant& b);
// The view of the side's net lines, one row per document line: v_sal_rep_netsales or
// v_po_rep_netpurchase.
QString netLinesView(Side side);

// Year and month summaries: one row per product (byProduct) or customer with the
// period's net amounts by kind. The year and month are read from the options cboYear
// (its text, in the era shown) and cboMonth (its index).
// The purchase side reads the net purchases, per product or supplier, by the same rule.
rpt::ReportQuery periodSummaryQuery(const Dialect& d, bool month, bool byProduct, const rpt::ReportParams& p,
                                    Side side = Side::Sales);
std::unique_ptr<rpt::Report> makePeriodSummaryReport(bool month, bool byProduct, const rpt::ReportParams& p,
                                                     Side side = Side::Sales);

// Rep_Sal_Summary_Sale, and Rep_Po_Summary_Purchase on the purchase side.
class Rep_Sal_Summary_Sale : public rpt::ReportDialog {
public:
    explicit Rep_Sal_Summary_Sale(Side side = Side::Sales);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    SqlCondition searchCondition(const rpt::RangePairDecl& pair) const override;

private:
    NetSalesKey sortKey(const rpt::ReportParams& p) const;
    Side m_side;
};

// Rep_Sal_Summary_Year, and Rep_Sal_Summary_Month with its month list.
class SalesPeriodSummaryDialog : public rpt::ReportDialog {
public:
    // Rep_Po_Summary_Year and Rep_Po_Summary_Month on the purchase side.
    explicit SalesPeriodSummaryDialog(bool month, Side side = Side::Sales);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    bool ready() override;
    SqlCondition searchCondition(const rpt::RangePairDecl& pair) const override;

private:
    bool m_month;
    Side m_side;
};

}  // namespace reports
