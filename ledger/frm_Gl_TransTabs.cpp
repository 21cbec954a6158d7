#include "ledger/frm_Gl_Trans.h"
void frm_Gl_Trans::declarePostingTabs() {}
