#pragma once
// The sales report dialogs, each a declaration on the report dialog frame: the document
// listings of cash and credit sales, returns, increases and quotations.
#include "reportengine/ReportDialog.h"
#include "reports/trading/TradingListings.h"

namespace reports {

// The listing declarations by form name: "Rep_Sal_SaleCash", "Rep_Sal_SaleDebit",
// "Rep_Sal_SaleReturn", "Rep_Sal_Saleinc", "Rep_Sal_Quotation".
const QVector<ListingDecl>& salesListings();
// The listing dialog of a form name; null for another name.
rpt::ReportDialog* makeSalesListingDialog(const QString& formName);

}  // namespace reports
