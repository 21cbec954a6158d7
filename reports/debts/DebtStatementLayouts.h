#pragma once
// The layouts the debt statements' dialogs build beside those DebtStatements.h declares:
// the balances as at a date (itemised per debt, or one row per person) and the opening
// balances (per document, or one row per person).
#include "core/Side.h"
#include "reportengine/ListingFrame.h"

#include <memory>

namespace reports {

std::unique_ptr<rpt::Report> makeDebtBalance(Side side, bool itemised, const rpt::ReportParams& p);
std::unique_ptr<rpt::Report> makeDebtOpeningBalances(Side side, bool byDocument, const rpt::ReportParams& p);

}  // namespace reports
