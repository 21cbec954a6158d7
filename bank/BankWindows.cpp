#include "bank/BankWindows.h"

#include "bank/BankDocumentForm.h"
#include "session/MenuRegistry.h"

void registerBankWindows() {
    for (BankKind kind : bankKinds())
        registerWindow(bankKind(kind).windowName, [kind] { return new BankDocumentForm(kind); });
}
