#pragma once
// What the transfer and cheque pages ask of the cash document they settle: the direction
// of its cheques, its person, what the other payments leave open, and its person's
// earlier cheques to take over.
#include "core/Decimal.h"
#include "core/SqlCondition.h"
#include "documents/DocumentLines.h"
#include "postings/ChequeWriter.h"

#include <QString>

// The document's bank transfer and cheques as its pages hold them.
struct BankPayments {
    QString transferBookId;
    Decimal transfer;
    Decimal fee;
    DocumentLines cheques;  // lines of the shared cheque descriptor of the direction (PaymentLines)
    Decimal cheque;         // what the cheques pay of the document (pay_cheque): the form's cheque box
};

// The search window's query over the person's earlier cheques with a remaining amount:
// a SELECT of chqno, bankid, bankbranchname, amount and remain, and its condition.
struct ChequeSearch {
    QString select;
    SqlCondition where;
    QString keyField;  // the cheque number comes first
};

// Earlier cheques of one number as lines of kind "R" using their whole remaining amount;
// `refusal` says whose when another person holds the number, and then no line is given.
struct EarlierCheques {
    DocumentLines lines;
    QString refusal;
};

class PaymentSource {
public:
    virtual ~PaymentSource() = default;

    virtual postings::ChequeDirection direction() const = 0;
    virtual QString personid() const = 0;
    // What the transfer amount must be for the payments to meet the amount due.
    virtual Decimal transferRemainder() const = 0;
    // What the cheque line `row` must use for them to meet it, the other lines' use counted.
    virtual Decimal chequeRemainder(const DocumentLines& cheques, int row) const = 0;
    virtual ChequeSearch earlierChequeSearch() const = 0;
    // Throws SvError when the register cannot be read.
    virtual EarlierCheques earlierCheques(const QString& chqno) const = 0;
};
