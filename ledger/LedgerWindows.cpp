/*
 * Fills the window registry with factories for the ledger windows, each under its window name. No
 * form is built here: a factory makes a new one when it is called. Fixed form classes go through
 * the add template, while the other income and expense kinds share one class and take their names
 * from the rows of otherKinds().
 */
#include "ledger/LedgerWindows.h"

#include "ledger/OtherIncomeExpenseForm.h"
#include "ledger/frm_Gl_Accchart.h"
#include "ledger/frm_Gl_Beginterm.h"
#include "ledger/frm_Gl_Book.h"
#include "ledger/frm_Gl_Cal.h"
#include "ledger/frm_Gl_CancelPost.h"
#include "ledger/frm_Gl_CloseYear.h"
#include "ledger/frm_Gl_Pattern.h"
#include "ledger/frm_Gl_Pattern_SYS.h"
#include "ledger/frm_Gl_Pattern_USER.h"
#include "ledger/frm_Gl_Period.h"
#include "ledger/frm_Gl_Post.h"
#include "ledger/frm_Gl_Trans.h"
#include "ledger/frm_Gl_Trans_C.h"
#include "ledger/frm_Gl_Trans_P.h"
#include "ledger/frm_Gl_Transfer2Trans.h"
#include "ledger/frm_Gl_VerifyData.h"
#include "session/MenuRegistry.h"

namespace {
// Form needs a constructor that can be called without arguments, as the factory passes none.
template <typename Form>
void add(const char* name) {
    registerWindow(QString::fromLatin1(name), [] { return new Form; });
}
}  // namespace

void registerLedgerWindows() {
    add<frm_Gl_Pattern>("frm_Gl_Pattern");
    add<frm_Gl_Pattern_SYS>("frm_Gl_Pattern_SYS");
    add<frm_Gl_Pattern_USER>("frm_Gl_Pattern_USER");
    add<frm_Gl_Accchart>("frm_Gl_Accchart");
    add<frm_Gl_Book>("frm_Gl_Book");
    add<frm_Gl_Period>("frm_Gl_Period");
    add<frm_Gl_Beginterm>("frm_Gl_Beginterm");
    add<frm_Gl_Trans>("frm_Gl_Trans");
    add<frm_Gl_Trans_P>("frm_Gl_Trans_P");
    add<frm_Gl_Trans_C>("frm_Gl_Trans_C");
    add<frm_Gl_Transfer2Trans>("frm_Gl_Transfer2Trans");
    add<frm_Gl_VerifyData>("frm_Gl_VerifyData");
    add<frm_Gl_Post>("frm_Gl_Post");
    add<frm_Gl_CancelPost>("frm_Gl_CancelPost");
    add<frm_Gl_Cal>("frm_Gl_Cal");
    add<frm_Gl_CloseYear>("frm_Gl_CloseYear");
    for (const OtherKindRow& k : otherKinds()) {
        // Copied out so the factory holds the kind itself and not a reference to the loop's row.
        const OtherKind kind = k.kind;
        registerWindow(k.windowName, [kind] { return new OtherIncomeExpenseForm(kind); });
    }
}
