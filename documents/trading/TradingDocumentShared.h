#pragma once
// What the reads, checks and store of a trading document share; not for other folders.
#include "documents/DocumentLines.h"
#include "documents/DocumentTotals.h"
#include "documents/trading/TradingDocument.h"
#include "postings/PostingSource.h"

#include <QHash>
#include <QString>
#include <QVariant>

class Connection;

namespace tradingdoc {

// The lock of the stored document's receivable or payable row as a WITH query; no SQL
// for a kind without one or where the engine locks no rows.
postings::SqlPart debtRowLock(Connection& conn, TradingKind kind, const QString& number);

// The lines a trading document stores: those with a name, codes trimmed.
DocumentLines storedLines(const TradingDocument& doc);

// The header columns' values of the document.
QHash<QString, QVariant> headerValues(const TradingDocument& d);

// The header's amounts as its lines give them through the one totals function; the VAT
// stays as the document holds it (it may have been typed over the computed one).
DocumentTotals lineTotals(const TradingDocument& doc, const DocumentLines& lines);

}  // namespace tradingdoc
