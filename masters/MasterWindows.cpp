/*
 * Ties the window name of each master-data form to a function that creates the form, so that the
 * menu registry can open it by name.
 */
#include "masters/MasterWindows.h"

#include "masters/IcCodeForms.h"
#include "masters/PersonForm.h"
#include "masters/frm_Ic_Product.h"
#include "masters/frm_Sys_Bank.h"
#include "masters/frm_Sys_BankBranch.h"
#include "masters/frm_Sys_Bankbook.h"
#include "masters/frm_Sys_Branch.h"
#include "masters/frm_Sys_Docruning.h"
#include "masters/frm_Sys_Person.h"
#include "masters/frm_Sys_Prefix.h"
#include "masters/frm_Sys_Transport.h"
#include "masters/frm_Sys_Type_bankbook.h"
#include "masters/frm_sys_vendercode.h"
#include "session/MenuRegistry.h"

namespace {
// Needs a form that can be constructed without arguments. The form is created when the registered
// function is called, not at registration.
template <typename Form>
void add(const char* name) {
    registerWindow(QString::fromLatin1(name), [] { return new Form; });
}
}  // namespace

void registerMasterWindows() {
    add<frm_Sys_Prefix>("frm_Sys_Prefix");
    add<frm_Sys_Branch>("frm_Sys_Branch");
    add<frm_Sys_Transport>("frm_Sys_Transport");
    add<frm_Sys_Person>("frm_Sys_Person");
    add<frm_sys_vendercode>("frm_sys_vendercode");
    add<frm_Sys_Docruning>("frm_Sys_Docruning");
    add<frm_Sys_Bank>("frm_Sys_Bank");
    add<frm_Sys_BankBranch>("frm_Sys_BankBranch");
    add<frm_Sys_Type_bankbook>("frm_Sys_Type_bankbook");
    add<frm_Sys_Bankbook>("frm_Sys_Bankbook");
    // The person form serves two windows and takes its kind as an argument, so it can't go through
    // add. The lambda must copy kind, since the loop variable is gone when the window opens.
    for (Side kind : {Side::Sales, Side::Purchase})
        registerWindow(PersonForm::windowName(kind), [kind] { return new PersonForm(kind); });
    add<frm_Ic_Productgroup>("frm_Ic_Productgroup");
    add<frm_Ic_Product>("frm_Ic_Product");
    add<frm_Ic_Store>("frm_Ic_Store");
    add<frm_Ic_Unit>("frm_Ic_Unit");
}
