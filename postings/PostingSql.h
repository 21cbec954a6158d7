#pragma once
// Helpers shared by the writers (not part of the folder's interface).
#include "core/Decimal.h"
#include "db/Connection.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace postings::detail {

// A date parameter; a null date stores NULL.
inline QVariant dateParam(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
inline QVariant money(const Decimal& d) { return QVariant::fromValue(d); }
inline int monthOr(int month, const QDate& d) { return month != 0 ? month : (d.isValid() ? d.month() : 0); }
// Writers change rows only inside the caller's transaction, so that the document and
// all of its postings are stored or dropped together.
inline void requireTransaction(Connection& conn) {
    if (conn.TransactionLevel() == 0) throw std::logic_error("postings are written inside the document's transaction");
}
inline int yearOr(int year, const QDate& d) { return year != 0 ? year : (d.isValid() ? d.year() : 0); }

}  // namespace postings::detail
