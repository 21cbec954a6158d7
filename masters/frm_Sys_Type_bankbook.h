#pragma once
// Deposit types (tb_sys_type_bankbook): the kinds of bank account the company tells
// apart; a type code is the second half of a bank book's key. Kept on the record-form base.
#include "forms/RecordForm.h"

class QLineEdit;

class frm_Sys_Type_bankbook : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Sys_Type_bankbook(QWidget* parent = nullptr);

    // The form's table, queries, rights, series, in-use kind, search window and texts.
    static RecordFormDescriptor Descriptor();

    QLineEdit* txtTypeID;    // deposit type code (key box)
    QLineEdit* txtTypeName;  // deposit type name
};
