#pragma once
// A journal voucher as the journal keeps it once posted, and as the cancel archive keeps
// it once its posting is cancelled: values read for showing and printing, never written
// through here. The tabs of a posted voucher are the rows of its own source: a voucher
// entered in the ledger its own (GL, JV, its number, its book), a module's voucher the
// document it was staged from (that module and kind with the number), each row once.
#include "documents/ledger/JournalVoucher.h"
#include "postings/PostingSource.h"

#include <QDate>
#include <QString>

#include <optional>

class Connection;

// The source whose cheque, transfer and tax rows belong to the stored voucher (book,
// number, apprecord); none for a module's voucher whose staged voucher is gone. Throws SvError.
std::optional<postings::PostingSource> storedVoucherSource(Connection& conn, const QString& book, const QString& docno,
                                                           const QString& apprecord);

// The ledger lines the cancel archive keeps for the key (book, number), with the chart's
// names (an account that left the chart without one). Throws SvError.
DocumentLines cancelledLines(Connection& conn, const QVariantList& key);
