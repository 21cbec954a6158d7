#pragma once
// The tax invoice that a return or an increase corrects, one rule told the side: the search
// over the tax invoices of the side's stored cash and credit documents, and what the return
// or increase takes from one (its header and every line at the full invoiced quantities).
// What sets the sides apart is a row each in TaxInvoiceReferences.cpp. Values only: the
// forms show them, and nothing here writes.
#include "catalog/LookupCatalog.h"
#include "core/Side.h"
#include "documents/trading/TradingDocument.h"

#include <QString>

class Connection;

namespace taxinvoiceref {

// The search over the tax invoices of the side's stored cash and credit documents.
CodeSearch taxInvoiceSearch(Side side);

// The tax invoice with the number (letter case does not count) among the side's stored
// cash and credit documents: every line of them at its full quantity with its own amount
// and VAT, description lines empty (lines of a cash and a credit document that share a
// document number stay with their own header), and the header of the first of them by
// kind and number (the salesperson on the sales side only). A sale's number is asked as
// typed, blanks kept; a purchase's trimmed. Throws SvError when a query fails.
TaxInvoiceTakeOver takeOverTaxInvoice(Connection& conn, Side side, const QString& taxno);

}  // namespace taxinvoiceref
