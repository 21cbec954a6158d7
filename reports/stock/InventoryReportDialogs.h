#pragma once
// The option dialogs of the inventory reports, each a declaration on the report dialog
// frame, and the queries of the stock figures (also timed by the benchmark program).
#include "documents/stock/StockCount.h"
#include "documents/stock/StockKinds.h"
#include "reportengine/ReportDialog.h"

class Dialect;

namespace reports {

// Stock on hand as at the dialog's date per product and store: productid, productname,
// unitid, unitname, storeid, storename, sumamount; every product of the range, one row
// with an empty store for a product without movement (unless a store range or
// `chkMovement` leaves it out), ordered by store or by product (`optShow`).
rpt::ReportQuery stockOnHandQuery(const Dialect& d, const rpt::ReportParams& p);
// One row per product of the group and product ranges: productid, productname,
// default_unit, unitname, bfterm (before the first day), sumin and sumout (within the
// dates); with `chkMovement` only products with a brought-forward quantity or movement.
rpt::ReportQuery movementSummaryQuery(const Dialect& d, const rpt::ReportParams& p);

// Products above their maximum (over) or below their minimum stock as at the dialog's
// date: productid, ProductName, unitid, unitname, sumqty, and MaxQty or MinQty; a product
// without movement holds 0.
rpt::ReportQuery stockLimitQuery(const Dialect& d, const rpt::ReportParams& p, bool over);

// A stock document listing dialog by its form name: "Rep_Ic_Beginterm",
// "Rep_Ic_Transdraw", "Rep_Ic_Transdraw_Return", "Rep_Ic_Trans", "Rep_Ic_Trans_return",
// "Rep_Ic_Adjuststock". Null for another name.
rpt::ReportDialog* makeStockListingDialog(const QString& formName);
// The form names above, in menu order.
QStringList stockListingForms();
// The stock kinds a listing lists: those of the listings above and the store transfers
// (Rep_Ic_TransferStock).
QVector<StockKind> listedStockKinds();

// The quantity ledger of the group and product ranges: per product productid,
// productname, unitname, bfterm (before the first day; 0 without one), then one row per
// movement line of the dates (docdate, docno, description, doctype, sumin, sumout) in
// date, kind and number order; a product without lines gives one row without them unless
// `chkMovementOnly` leaves it out.
rpt::ReportQuery productLedgerQuery(const Dialect& d, const rpt::ReportParams& p);

class Rep_Ic_ProductRaw : public rpt::ReportDialog {
public:
    Rep_Ic_ProductRaw();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    SqlCondition searchCondition(const rpt::RangePairDecl& pair) const override;
};

// "Rep_Ic_Countstock_doc" (sheets): count-sheet lines with their book quantity;
// "Rep_Ic_Countstock": count-result lines with book, counted quantity, the stored
// difference and the remark, by date or by store (`optShow`).
struct CountListingDecl {
    CountKind kind;
    QString form;     // its dialog ("Rep_Ic_Countstock_doc")
    QString caption;  // the dialog's caption
    bool sheets;      // the count sheets' lines; else the results' with their counts
};
// The sheets' first.
const QVector<CountListingDecl>& countListings();

class CountReportDialog : public rpt::ReportDialog {
public:
    explicit CountReportDialog(const CountListingDecl& decl);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    bool m_sheets;
};

class Rep_Ic_TransferStock : public rpt::ReportDialog {
public:
    Rep_Ic_TransferStock();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

class Rep_Ic_Product : public rpt::ReportDialog {
public:
    Rep_Ic_Product();

protected:
    Rep_Ic_Product(const QString& form, const QString& caption);
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    SqlCondition searchCondition(const rpt::RangePairDecl& pair) const override;
};

// The sale price list: the product list's ranges and grouping with the sale prices.
class Rep_Ic_PriceSale : public Rep_Ic_Product {
public:
    Rep_Ic_PriceSale();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    SqlCondition searchCondition(const rpt::RangePairDecl&) const override { return SqlCondition(); }
};

// "Rep_Ic_OverStock" (over) and "Rep_Ic_DownStock".
class StockLimitDialog : public rpt::ReportDialog {
public:
    explicit StockLimitDialog(bool over);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    bool outputAllowed() override;

private:
    bool m_over;
};

class Rep_Ic_Remain : public rpt::ReportDialog {
public:
    Rep_Ic_Remain();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

class Rep_Ic_Movement : public rpt::ReportDialog {
public:
    Rep_Ic_Movement();

protected:
    bool ready() override;
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
    SqlCondition searchCondition(const rpt::RangePairDecl& pair) const override;
};

}  // namespace reports
