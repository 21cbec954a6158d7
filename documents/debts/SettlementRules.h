#pragma once
// What the settlement's value, checks and store share among their own files; nothing
// outside documents/debts/Settlement*.cpp includes it.
#include "core/Utf8.h"
#include "documents/DocumentFault.h"
#include "documents/PaymentLines.h"
#include "documents/debts/Settlement.h"
#include "rules/DocumentRules.h"

#include <QString>

#include <optional>

namespace settlement {

inline const QString kLockedPeriod = u8("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");

inline DocumentFault headerFault(const QString& message, const char* field, bool warning = false) {
    return DocumentFault::header(message, u8(field), warning);
}
inline DocumentFault lineFault(const QString& message, int row, int column) {
    return DocumentFault::line(message, row, column);
}
[[noreturn]] inline void refuse(const DocumentFault& f) { throw f; }

// "รายการเอกสาร ลำดับที่ n"
QString lineName(int row);

// A debt's identity as one text, upper case: what two lines naming one debt share.
QString identity(const DebtKey& k);

// The columns of the side's cheque lines.
const PaymentLines::ChequeColumns& chequeCols(Side side);

// The cheque lines holding a number: what is stored.
DocumentLines numberedCheques(const Settlement& s);

// The look-ups of a settlement's checks, asked among the others of its save in one statement.
struct SettlementCheckParts {
    int span = -1;
    int locked = -1;
    int person = -1;
    int bankBook = -1;
    QHash<int, int> chequeBooks;  // an issued cheque's row: its bank book's look-up
    QHash<int, int> chequeBanks;  // a cheque's row naming a bank: its bank's look-up
};
SettlementCheckParts askSettlementChecks(rules::LookUps& ask, const Settlement& s);
// The checks of checkSettlement() in their order, on the answers of their look-ups.
std::optional<DocumentFault> settlementFault(const Settlement& s, bool numberFromSeries, const rules::LookUps& ask,
                                             const SettlementCheckParts& parts);
// A means of payment below 0 where what is due is not, or a fee below 0.
std::optional<DocumentFault> negativePaymentFault(const Settlement& s);

}  // namespace settlement
