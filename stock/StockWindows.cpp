#include "stock/StockWindows.h"

#include "session/MenuRegistry.h"
#include "stock/StockDocumentForm.h"

void registerStockWindows() {
    for (const StockKindRow& k : stockKinds())
        registerWindow(k.windowName, [kind = k.kind] { return new StockDocumentForm(kind); });
}
