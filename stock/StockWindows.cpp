/*
 * Gives the window registry a factory for each stock window name, so a form is built only when its
 * factory is called, and each call makes a new one.
 */
#include "stock/StockWindows.h"

#include "session/MenuRegistry.h"
#include "stock/CountDocumentForm.h"
#include "stock/StockDocumentForm.h"
#include "stock/frm_Ic_ChangeProductID.h"
#include "stock/frm_Ic_VerifyData.h"
#include "stock/frm_ic_calcstock.h"

void registerStockWindows() {
    for (const StockKindRow& k : stockKinds())
        registerWindow(k.windowName, [kind = k.kind] { return new StockDocumentForm(kind); });
    for (CountKind kind : {CountKind::Sheet, CountKind::Result})
        registerWindow(countKind(kind).windowName, [kind] { return new CountDocumentForm(kind); });
    registerWindow(QStringLiteral("frm_ic_calcstock"), [] { return new frm_ic_calcstock; });
    registerWindow(QStringLiteral("frm_Ic_ChangeProductID"), [] { return new frm_Ic_ChangeProductID; });
    registerWindow(QStringLiteral("frm_Ic_VerifyData"), [] { return new frm_Ic_VerifyData; });
}
