/*
 * Ties each bank window's name to a function that creates its form, so that nothing is built until
 * a window is asked for.
 */
#include "bank/BankWindows.h"

#include "bank/BankDocumentForm.h"
#include "bank/ChequeRegisterForm.h"
#include "bank/ChequeResultForm.h"
#include "bank/frm_Chq_Cheque_Deposit.h"
#include "session/MenuRegistry.h"

void registerBankWindows() {
    // One form class serves several kinds, so each closure keeps its own copy of `kind`; a
    // reference to the loop variable would dangle once the loop has moved on.
    for (BankKind kind : bankKinds())
        registerWindow(bankKind(kind).windowName, [kind] { return new BankDocumentForm(kind); });
    registerWindow(QStringLiteral("frm_Chq_Cheque_Deposit"), [] { return new frm_Chq_Cheque_Deposit; });
    registerWindow(QStringLiteral("frm_Chq_Cheque_In"),
                   [] { return new ChequeRegisterForm(postings::ChequeDirection::Received); });
    registerWindow(QStringLiteral("frm_Chq_Cheque_Out"),
                   [] { return new ChequeRegisterForm(postings::ChequeDirection::Issued); });
    for (ChequeResultDocKind kind : chequeResultKinds())
        registerWindow(chequeResultKind(kind).windowName, [kind] { return new ChequeResultForm(kind); });
}
