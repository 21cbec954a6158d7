#pragma once
// What the bank did with cheques in hand: cleared them ("IP" received, "OP" issued) or
// returned them ("IR", "OR"). One row per kind says what sets each apart: its side and
// the cheques' direction, the state it sets, window, title, rights, series, pattern, find
// list, whether the header's bank book narrows the cheques, whether the fee is typed and
// how a line's net follows from its amount and fee. The four windows are one form told
// its row.
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "core/Side.h"
#include "documents/KindHead.h"
#include "documents/LedgerEntry.h"
#include "postings/ChequeWriter.h"
#include "schema/Series.h"

#include <QString>
#include <QVector>

enum class ChequeResultDocKind { ReceivedCleared, IssuedCleared, ReceivedReturned, IssuedReturned };
inline constexpr int kChequeResultKindCount = 4;

struct ChequeResultKindRow : KindHead {
    ChequeResultDocKind kind;
    QString doctype;  // "IP", "OP", "IR", "OR": the document's type and the kind of its postings
    Side side;        // Sales: received cheques of customers; Purchase: issued cheques to suppliers
    QString state;    // the cheque state a saved document sets: "P" cleared, "R" returned
    QString patternId;
    bool bookNarrows = false;  // only cheques drawn on the header's bank book
    bool feeTyped = false;     // the fee of a line can be typed
    bool feeAdds = false;      // a line's net is its amount plus the fee, else less it
    QString personCaption;     // "ลูกหนี้" or "เจ้าหนี้"
    QString amountCaption;     // "เช็ครับ" or "เช็คจ่าย"
    QString linesCaption;  // start of a line's message: "รายการเช็ครับ ลำดับที่ "

    postings::ChequeDirection direction() const {
        return side == Side::Sales ? postings::ChequeDirection::Received : postings::ChequeDirection::Issued;
    }
    QString inout() const { return side == Side::Sales ? QStringLiteral("I") : QStringLiteral("O"); }
    Decimal net(const Decimal& amount, const Decimal& fee) const { return feeAdds ? amount + fee : amount - fee; }
    // A deposit, clearing or return moves a cheque's amount between its accounts on the
    // sides the pattern names: a negative row is a mistake.
    LedgerEntryRules ledger{.negativeRowsRefused = true};
};

const ChequeResultKindRow& chequeResultKind(ChequeResultDocKind kind);
const QVector<ChequeResultDocKind>& chequeResultKinds();
