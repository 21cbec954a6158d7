/*
 * Gives each VAT window's name a factory, so other forms can open it by name.
 */
#include "vat/VatWindows.h"

#include "documents/tax/VatRegister.h"
#include "session/MenuRegistry.h"
#include "vat/frm_Vat_ChangeMonth.h"
#include "vat/frm_Vat_Register.h"

void registerVatWindows() {
    for (Side side : {Side::Purchase, Side::Sales})
        registerWindow(vatRegisterKind(side).windowName, [side] { return new frm_Vat_Register(side); });
    registerWindow(QStringLiteral("frm_Vat_ChangeMonth"), [] { return new frm_Vat_ChangeMonth(false); });
    // The last argument is the frm_Vat_ChangeMonth name, the window right that cmdOk_Click checks
    // in both modes.
    registerWindow(
        QStringLiteral("frm_Vat_ChangeSendMonth"), [] { return new frm_Vat_ChangeMonth(true); },
        QStringLiteral("frm_Vat_ChangeMonth"));
}
