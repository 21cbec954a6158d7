#pragma once
// What the journal windows ask of the journal without a value of their own: the find list
// of cancelled vouchers and whether a voucher is posted.
#include "catalog/LookupCatalog.h"

#include <QString>

class Connection;

// The find list of the cancelled vouchers (tb_gl_cancel), by book and number.
CodeSearch cancelledVoucherSearch();
// Whether the voucher of the book and number is posted (postgl 1); false when there is none.
// Throws SvError on failure.
bool journalVoucherPosted(Connection& conn, const QString& bookId, const QString& docno);
