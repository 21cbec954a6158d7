#pragma once
// Bank branches (tb_sys_bankbranch): a code and a name per branch, chosen on bank books
// and cheque rows beside the bank code. Kept on the record-form base.
#include "forms/RecordForm.h"

class QLineEdit;

class frm_Sys_BankBranch : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Sys_BankBranch(QWidget* parent = nullptr);

    // The form's table, queries, rights, series, in-use kind, search window and texts.
    static RecordFormDescriptor Descriptor();

    QLineEdit* txtBankBranchID;    // branch code (key box)
    QLineEdit* txtbankbranchname;  // branch name
};
