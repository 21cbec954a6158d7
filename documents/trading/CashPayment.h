#pragma once
// How a cash sale or cash purchase is settled, on the value: its cheques (received on a
// sale, issued on a purchase) as lines of the shared cheque descriptors (PaymentLines), the
// check that the payments meet the amount due to the satang, and the guards that refuse
// another person's cheque and freeze a document whose cheque a later document holds.
// A guard that cannot run throws (SvError), so that the save stops.
#include "core/Decimal.h"
#include "core/SqlCondition.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentLines.h"
#include "documents/PaymentLines.h"
#include "documents/PaymentSource.h"
#include "documents/trading/TradingKinds.h"

#include <optional>

class Connection;
struct TradingDocument;

namespace cashpayment {

// Cheque rows a cash document's grid holds.
inline constexpr int kChequeRows = 10;

// True for the two kinds settled when they are recorded.
bool hasPaymentTab(TradingKind kind);
// Received cheques for a cash sale, issued ones for a cash purchase.
bool receivesCheques(TradingKind kind);
// The cheque lines' descriptor of the kind (the shared received or issued one).
LineDescriptor chequeDescriptor(TradingKind kind);
// The kind's cheque direction, and where its cheque lines keep what both directions have.
postings::ChequeDirection chequeDirection(TradingKind kind);
using ChequeColumns = PaymentLines::ChequeColumns;
const ChequeColumns& chequeColumns(TradingKind kind);
// A cheque line following the change of its `column`: the shared cheque rule
// (followChequeLine of PaymentLines.h) in the kind's direction.
void followChequeLine(Connection& conn, TradingKind kind, const LineDescriptor& d, DocumentLine& line, int column);
// What a cheque line must use for the payments to meet the amount due, the other lines'
// use counted (F9 in the cheque grid).
Decimal chequeRemainder(const TradingDocument& doc, const DocumentLines& cheques, int row);
// The sum of the amounts the cheques use for this document.
Decimal chequeTotal(TradingKind kind, const DocumentLines& cheques);

// What the open payment box must hold for the payments to meet the amount due:
// grand total + other income (sale) or other expenses (purchase), less every other
// payment. `cashBox`: the cash box; otherwise the transfer amount.
Decimal paymentRemainder(const TradingDocument& doc, bool cashBox);

extern const QString kPaymentsDiffer;  // a sale's payments
extern const QString kPaidDiffers;     // a purchase's
extern const QString kChequeTotalDiffers;
// The payments against the amount due, exactly: cash + cheques + transfer + the other
// payment + withholding = grand total + the other amount, the cheque box equal to the
// cheques' total. None when they meet.
std::optional<DocumentFault> checkPayments(const TradingDocument& doc, const DocumentLines& cheques);

// The guards the save and the delete ask (`deleteOrEdit`: "แก้ไข" or "ลบ"): a cheque the
// register holds for another customer or supplier, then (received) a deposited cheque,
// then a cleared or returned one. Empty when none; throws when a query fails. The last
// also refuses a cheque another document holds that was cleared or returned.
QString chequeOfAnotherPerson(Connection& conn, const TradingDocument& doc);
QString chequesHeldMessage(Connection& conn, const TradingDocument& doc, const QString& deleteOrEdit);

// Earlier cheques: a cheque of the document's direction recorded by any document (this
// one's own rows left out) is one per number and bank and branch (received) or number,
// account type, bank book, bank and branch (issued); its remaining amount is its largest
// face amount less what all its rows use. Its person is the greatest person of its rows.

// The search window's query over the person's earlier cheques with a remaining amount.
using ChequeSearch = ::ChequeSearch;
ChequeSearch earlierChequeSearch(const TradingDocument& doc);

// Every earlier cheque of the number with a remaining amount, as lines of kind "R" using
// their whole remaining amount (the grid's names filled). A cheque of that number held by
// another customer or supplier is refused: `refusal` says whose, and no line is given.
// Throws SvError when the register cannot be read.
using EarlierCheques = ::EarlierCheques;
EarlierCheques earlierCheques(Connection& conn, const TradingDocument& doc, const QString& chqno);

}  // namespace cashpayment
