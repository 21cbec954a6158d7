#include "debts/DebtWindows.h"

#include "debts/DebtDocumentForm.h"
#include "debts/OpeningBalanceForm.h"
#include "documents/debts/DebtKinds.h"
#include "documents/debts/OpeningBalance.h"
#include "session/MenuRegistry.h"

void registerDebtWindows() {
    for (Side side : {Side::Sales, Side::Purchase})
        registerWindow(openingBalanceKind(side).windowName, [side] { return new OpeningBalanceForm(side); });
    for (const DebtKindRow& k : debtKinds()) {
        const DebtKind kind = k.kind;
        registerWindow(k.windowName, [kind] { return new DebtDocumentForm(kind); });
    }
}
