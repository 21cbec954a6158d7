#pragma once
// The purchase report dialogs, each a declaration on the report dialog frame: the
// document listings of purchase orders, cash and credit purchases, returns and
// increases, on the trading listings the sales side shares; the goods pending receipt,
// the last purchase prices and the year comparison, on the sales analyses' declared rows.
#include "reportengine/ReportDialog.h"
#include "reports/trading/SalesLookups.h"
#include "reports/trading/TradingListings.h"

namespace reports {

// The listing declarations by form name: "Rep_Po_Purchase_Sheet", "Rep_Po_Purchase_Cash",
// "Rep_Po_Purchase_Debit", "Rep_Po_Purchase_Return", "Rep_Po_Purchase_inc".
const QVector<ListingDecl>& purchaseListings();
// The listing dialog of a form name; null for another name.
rpt::ReportDialog* makePurchaseListingDialog(const QString& formName);

// The analysis declarations: "Rep_Po_Remain", "Rep_Po_LastPrice",
// "Rep_Po_Summary_CompareAllYear".
const QVector<AnalysisDecl>& purchaseAnalyses();
rpt::ReportDialog* makePurchaseAnalysisDialog(const QString& formName);

}  // namespace reports
