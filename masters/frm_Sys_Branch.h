#pragma once
// Company branches: the branch codes that voucher patterns, templates and staged vouchers
// carry (tb_sys_branch), kept on the record-form base. No menu opens it: the add-new
// button of a branch look-up box does.
#include "forms/RecordForm.h"

class QLineEdit;

class frm_Sys_Branch : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Sys_Branch(QWidget* parent = nullptr);

    // The form's table, queries, rights, series, search window and texts.
    static RecordFormDescriptor Descriptor();

    QLineEdit* txtBranchID;    // branch code (key box), 5 characters
    QLineEdit* txtbranchname;  // branch name, 100 characters
};
