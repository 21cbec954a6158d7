/*
 * Pairs each debt window's name with a factory, so a form is built only when its factory is called
 * and registering creates no widget. The windows that exist for both sides take their names from
 * the kind tables, while the last three carry literal names.
 */
#include "debts/DebtWindows.h"

#include "debts/BillForm.h"
#include "debts/DebtDocumentForm.h"
#include "debts/OpeningBalanceForm.h"
#include "debts/SettlementForm.h"
#include "debts/frm_Ar_GenBill.h"
#include "debts/frm_Ar_PrintBill.h"
#include "debts/frm_verify_payment.h"
#include "documents/debts/BillDocument.h"
#include "documents/debts/DebtKinds.h"
#include "documents/debts/OpeningBalance.h"
#include "documents/debts/Settlement.h"
#include "session/MenuRegistry.h"

void registerDebtWindows() {
    for (Side side : {Side::Sales, Side::Purchase})
        registerWindow(openingBalanceKind(side).windowName, [side] { return new OpeningBalanceForm(side); });
    for (const DebtKindRow& k : debtKinds()) {
        // The factory runs after this loop has ended, so it captures its own copy of the kind and
        // not a reference to the row.
        const DebtKind kind = k.kind;
        registerWindow(k.windowName, [kind] { return new DebtDocumentForm(kind); });
    }
    for (Side side : {Side::Sales, Side::Purchase})
        registerWindow(billKind(side).windowName, [side] { return new BillForm(side); });
    for (Side side : {Side::Sales, Side::Purchase})
        registerWindow(settlementKind(side).windowName, [side] { return new SettlementForm(side); });
    registerWindow(QStringLiteral("frm_Ar_GenBill"), [] { return new frm_Ar_GenBill; });
    registerWindow(QStringLiteral("frm_Ar_PrintBill"), [] { return new frm_Ar_PrintBill; });
    registerWindow(QStringLiteral("frm_verify_payment"), [] { return new frm_verify_payment; });
}
