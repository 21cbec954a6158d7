#pragma once
// Name prefixes: the titles printed before the names of customers, suppliers and
// employees (tb_sys_prefix), kept on the record-form base.
#include "forms/RecordForm.h"

class QLineEdit;

class frm_Sys_Prefix : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Sys_Prefix(QWidget* parent = nullptr);

    // The form's table, queries, rights, series, in-use kind, search window and texts.
    static RecordFormDescriptor Descriptor();

    QLineEdit* txtID;    // prefix code (key box)
    QLineEdit* txtName;  // prefix name

protected:
    // Clearing also puts the focus in the code box.
    void ClearData() override;
};
