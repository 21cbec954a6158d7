#include "trading/TradingWindows.h"

#include "session/MenuRegistry.h"
#include "trading/TradingDocumentForm.h"

void registerTradingWindows() {
    for (const TradingFormKind& f : tradingFormKinds())
        registerWindow(f.windowName, [kind = f.kind] { return new TradingDocumentForm(kind); });
}
