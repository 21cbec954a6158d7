/*
 * Gives the window registry one factory for each trading kind and order kind, plus one for the
 * price list; each loop's lambda copies its kind, so no factory depends on a loop variable.
 */
#include "trading/TradingWindows.h"

#include "session/MenuRegistry.h"
#include "trading/OrderDocumentForm.h"
#include "trading/TradingDocumentForm.h"
#include "trading/frm_Sal_PriceList.h"

void registerTradingWindows() {
    for (const TradingFormKind& f : tradingFormKinds())
        registerWindow(tradingKind(f.kind).windowName, [kind = f.kind] { return new TradingDocumentForm(kind); });
    for (const OrderKindRow& k : orderKinds())
        registerWindow(k.windowName, [kind = k.kind] { return new OrderDocumentForm(kind); });
    registerWindow(QStringLiteral("frm_Sal_PriceList"), [] { return new frm_Sal_PriceList; });
}
