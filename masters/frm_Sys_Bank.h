#pragma once
// Banks (tb_sys_bank): code, name and the cheque layout on which cheques drawn on the bank
// are printed, chosen from the fixed list of layouts with a preview of each.
#include "forms/RecordForm.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

class frm_Sys_Bank : public RecordForm {
    Q_OBJECT
public:
    explicit frm_Sys_Bank(QWidget* parent = nullptr);

    static RecordFormDescriptor Descriptor();

    // The layout list: entry n is layout number n, 0 ("--NONE--") to 27.
    static constexpr int kLayoutCount = 28;
    static QString chequelayoutText(int number);
    // Preview picture of a layout in Picture/Chq of the program folder; empty (no
    // picture) outside 1 to 27.
    static QString chequelayoutFile(int number);

    QLineEdit* txtbankid;    // bank code (key box)
    QLineEdit* txtBankName;  // bank name
    QComboBox* cboChequeID;  // cheque layout
    QFrame* Shape2;          // frame of the preview
    QLabel* Image1;          // the preview
    QLabel* Label2;          // "Not Define..", seen while the preview is empty

public slots:
    // Shows the preview of the selected layout.
    void cboChequeID_Click();

protected:
    void PrepareForm() override;
    void MoveDb2FM(Recordset& rs) override;
    void MoveFM2DB(Recordset& rs) override;
    void ClearData() override;

private:
    void us_fill_chequelayout();
    void us_set_preview(const QPixmap& picture);
};
