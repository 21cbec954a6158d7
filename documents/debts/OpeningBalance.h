#pragma once
// The receivable and payable opening balances: one row per invoice still open when the
// company began keeping its debts here, with no lines and no postings. One row per side
// says what tells the twins apart; the used check and the row lock run inside the
// caller's transaction.
#include "catalog/LookupCatalog.h"
#include "core/Side.h"
#include "documents/KindHead.h"
#include "schema/Series.h"

#include <QString>
#include <QStringList>

class Connection;

struct OpeningBalanceKind : KindHead {
    Side side = Side::Sales;
    CodeKind person = CodeKind::Customer;
    QString personCaption;   // "รหัสลูกหนี้"
    QString vatCaption;      // "ยอดเงินภาษี"
    QString trailCode;       // "AR": the document-trail kind
    QStringList lineTables;  // the lines that bill or settle an opening document
    QString noPersonMessage;
    QString unknownPersonMessage;  // %1: the code
};

const OpeningBalanceKind& openingBalanceKind(Side side);

// "เลขที่เอกสาร  <number>\nมีการดึงไปใช้งานแล้ว ..." for a billed or settled document.
QString openingBalanceUsedMessage(const QString& docno);

// True when a bill, receipt or payment line names the number (blank: false). Throws
// SvError on failure.
bool openingBalanceUsed(Connection& conn, Side side, const QString& docno);

// Inside the caller's transaction: locks the stored row of the number, then asks again
// whether a line names it, so that a line another workstation adds meanwhile counts.
// True when it is used.
bool lockOpeningBalanceUsed(Connection& conn, Side side, const QString& docno);
