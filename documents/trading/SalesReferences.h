#pragma once
// What a sales document takes from the documents it refers to, and what refers to it:
// - a cash or credit sale delivers a quotation: the quotation's header and the lines still
//   open (each line's quantity less what the stored sales naming the quotation took of its
//   product), and the check of a sale's quantities against what is left of the quotation;
// - a credit sale, return or increase is referenced once a billing note or a customer
//   receipt names it.
// The tax invoice a return or an increase corrects is the rule of both sides
// (documents/trading/TaxInvoiceReferences.h).
// Values only: the forms show them, and nothing here writes.
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "documents/DocumentLines.h"
#include "documents/trading/TradingDocument.h"
#include "documents/trading/TradingKinds.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

namespace salesref {

// ---- quotations ------------------------------------------------------------------------------

// The search over the quotations in force with something left to deliver.
CodeSearch quotationSearch();

// The header values a sale takes from a quotation, and its open lines as sales lines.
struct QuotationTakeOver {
    QString personid;
    QString saleid;
    QDate docdate;  // null: none
    int productType = 0;
    int vatType = 0;
    Decimal vatrate;
    Decimal discountPercent;
    Decimal discount;
    Decimal afterDiscount;
    Decimal amountvat;
    int creditTerm = 0;
    DocumentLines lines;
};

// True when the quotation with the number (as typed) is in force and one of its products
// is still open. Throws SvError when the query fails.
bool quotationRetrievable(Connection& conn, const QString& number);

// The quotation's header and its open lines in line order: the line's quantity less all
// that stored sales naming the quotation took of its product (a line with nothing left is
// left out), its price, its whole discount, the amount of what is left (price x quantity
// less that discount), no VAT, the store given on every line. None when no quotation has
// the number. Throws SvError when a query fails.
std::optional<QuotationTakeOver> takeOverQuotation(Connection& conn, const QString& number, const QString& store);

// A product of a sale that asks more of its quotation than is left.
struct QuotationExcess {
    QString productid;
    Decimal left;   // the quotation's quantity less what other stored sales took
    Decimal asked;  // what this sale delivers
};
// The message of the excess, with the product, the quotation and what is left.
QString quotationExcessMessage(const QuotationExcess& excess, const QString& quotation);

// The first product of a cash or credit sale naming a quotation whose quantity, with what
// the other stored sales took, passes the quotation's quantity of it (the sum of its
// lines); the sale's own stored rows, under its kind and `storedDocno`, do not count.
// Products the quotation does not hold are free. Run inside the save's transaction: the
// quotation's header row is locked first, so that two sales delivering it at once are
// checked one after the other. Throws SvError when a query fails.
std::optional<QuotationExcess> quotationExcess(Connection& conn, const TradingDocument& sale,
                                               const QString& storedDocno);

// Why a cash or credit sale may not draw on the quotation it names: none of that number,
// or a cancelled one; empty when it may, or names none. Run inside the save's transaction,
// the quotation's row locked, so that no workstation deletes or cancels it meanwhile.
QString quotationRefusal(Connection& conn, const TradingDocument& sale);

// ---- references to a sales document ----------------------------------------------------------

// True when a billing-note line or a customer-receipt line names the number (trimmed;
// false for a blank number). Throws SvError when the query fails.
bool referencedByReceivables(Connection& conn, const QString& docno);
// The same asked by the debt's identity (class "B" or "C", module, kind, number and
// person): a billing-note or customer-receipt line naming another debt of the number is no use of this one;
// one stored without its debt's source still is.
rules::LookUps::Part debtReferencedByReceivablesPart(const QString& classCode, const QString& module,
                                                     const QString& kind, const QString& docno,
                                                     const QString& personid);

}  // namespace salesref
