#pragma once
// What a purchase document takes from the documents it refers to, and what refers to it:
// - a cash or credit purchase receives a purchase order: the order's header and every line
//   still open (each line's quantity less what the stored purchases naming the order took
//   of its product), the check of a purchase's quantities against what is left of the
//   order, and the order's used flag kept in step with the purchases naming it;
// - a credit purchase, return or increase is referenced once a received supplier bill or
//   a supplier payment names it.
// The tax invoice a return or an increase corrects is the rule of both sides
// (documents/trading/TaxInvoiceReferences.h).
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "documents/DocumentLines.h"
#include "documents/trading/TradingDocument.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

namespace purchaseref {

// ---- purchase orders ---------------------------------------------------------------------------

// The search over the purchase orders not cancelled with something left to receive.
CodeSearch orderSearch();

// The header values a purchase takes from an order, and its open lines as purchase lines.
struct OrderTakeOver {
    QString personid;
    QDate docdate;  // null: none
    int productType = 0;
    int vatType = 0;
    Decimal vatrate;
    Decimal discountPercent;
    Decimal discount;
    int creditTerm = 0;
    QString description;
    DocumentLines lines;  // every open line, however many
};

// The order's header and its open lines in line order: the line's quantity less what the
// stored cash and credit purchases naming the order took of its product (the purchase
// `skipKind`/`skipDocno` left out; a line with nothing left is left out), its price, its
// discount, the amount of what is left, the store given on every line. None when no order
// that is not cancelled has the number, or nothing of it is left. Throws SvError.
std::optional<OrderTakeOver> takeOverOrder(Connection& conn, const QString& number, const QString& store,
                                           const QString& skipKind = QString(), const QString& skipDocno = QString());

// A product of a purchase that receives more of its order than is left.
struct OrderExcess {
    QString productid;
    Decimal left;
    Decimal asked;
};
QString orderExcessMessage(const OrderExcess& excess, const QString& order);

// The first product of a cash or credit purchase naming an order whose quantity, with what
// the other stored purchases took, passes the order's quantity of it; the purchase's own
// stored rows (its kind, `storedDocno`) do not count. Products the order does not hold are
// free. Run inside the save's transaction: the order's row is locked first, so that two
// receipts of one order are checked one after the other. Throws SvError.
std::optional<OrderExcess> orderExcess(Connection& conn, const TradingDocument& purchase, const QString& storedDocno);

// Why a cash or credit purchase may not draw on the order it names: none of that number, or
// a cancelled one; empty when it may, or names none. Run inside the save's transaction, the
// order's row locked, so that no workstation deletes or cancels it meanwhile.
QString orderRefusal(Connection& conn, const TradingDocument& purchase);

// Sets use_yn of each order named ("Y" while a stored cash or credit purchase names it,
// else "N"). Run after the purchases are written or removed, in the same transaction.
void markOrdersUsed(Connection& conn, const QStringList& orders);

// ---- references to a purchase document ---------------------------------------------------------

// True when a received supplier bill line or a supplier payment line names the number
// (trimmed; false for a blank number). Throws SvError when the query fails.
bool referencedByPayables(Connection& conn, const QString& docno);
// The same asked by the debt's identity (class "B" or "C", module, kind, number and
// person): a supplier bill or supplier payment line naming another debt of the number is no use of this one;
// one stored without its debt's source still is.
rules::LookUps::Part debtReferencedByPayablesPart(const QString& classCode, const QString& module, const QString& kind,
                                                  const QString& docno, const QString& personid);

}  // namespace purchaseref
