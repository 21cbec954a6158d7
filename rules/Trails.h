#pragma once
// The trail of a document (the later documents that refer back to it) and of a cheque
// (the deposits, clearings and returns that moved it).
#include "core/Decimal.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class Connection;

namespace trails {

enum class TrailKind { PurchaseOrder, Quotation, Payable, Receivable, BillingNote, SupplierBill };

// The kind of a kind code as the document forms pass it: "PO", "QUO", "AP" or "PUR",
// "AR" or "SAL", "AR_BILL", "AP_BILL" (exact letter case); none for any other text.
std::optional<TrailKind> trailKindOf(const QString& code);

struct DocumentTrailRow {
    QDate docDate;
    QString docNo;
    QString kind;  // the referring document's kind, "ซื้อสด", "รับชำระ", ...
    QString description;
    Decimal amount;  // a null reads as 0
};

// Every referring document line, in the order the engine gives them; throws SvError when
// the query fails.
QVector<DocumentTrailRow> documentTrail(Connection& conn, TrailKind kind, const QString& docNo);

enum class ChequeSide { Received, Issued };

struct ChequeTrailRow {
    QDate docDate;
    QString docNo;
    QString accountId;
    QString accountName;  // empty when the bank book is missing
    QString status;       // "นำฝาก", "เช็คผ่าน" or "เช็คคืน"
    QString chequeNo;
    Decimal amount;
};

// A received cheque's deposits, then its clearings and returns; an issued cheque's
// clearings and returns. Throws SvError when the query fails.
QVector<ChequeTrailRow> chequeTrail(Connection& conn, ChequeSide side, const QString& chequeNo, const QString& bankId);

}  // namespace trails
