#pragma once
// The person and price rules of the documents, on values: a customer's or supplier's
// address, credit term and tax kind, and the price of a sale line from the price list or
// the customer's price level. Codes compare case-blind; failures are thrown (SvError).
#include "core/Decimal.h"
#include "core/Side.h"

#include <QDate>
#include <QString>

class Connection;

namespace rules {

// The six label lines of the person joined by single blanks, leading blanks removed; a
// NULL line is left out. Empty when the person is not on file.
QString personAddress(Connection& conn, Side party, const QString& id);
// Credit term in days; 0 when the person is not on file or the term is NULL.
int personCreditTerm(Connection& conn, Side party, const QString& id);
// Tax kind (0 not chosen, 1 juristic person, 2 natural person); 0 when NULL or not on file.
int personTaxKind(Connection& conn, Side party, const QString& id);

}  // namespace rules
