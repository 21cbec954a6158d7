#pragma once
// The change of a supplier, customer or product code in every place of its kind
// (catalog/CodeChange), through the run frame: one transaction, a step per place. The
// rows changed are told per table after the commit; a refused or failed run changes
// nothing and tells only its message.
#include "widgets/LedgerRunWindow.h"

class Inkfield;
class QComboBox;
class QLabel;
class QTreeWidget;

class frm_Sys_ChangeMasterFile : public LedgerRunWindow {
    Q_OBJECT
public:
    explicit frm_Sys_ChangeMasterFile(QWidget* parent = nullptr);

    QComboBox* cboTypeCode;
    Inkfield* txtCode;
    QLabel* lblCode;
    Inkfield* txtNewCode;
    QLabel* lblNewCode;
    QTreeWidget* lstResult;  // rows changed per table by the last run
    RunStrip* strip;
    QPushButton* cmdStart;
    QPushButton* cmdClose;

    void cboTypeCode_Click();
    void txtCode_cmdFindClick();
    void cmdStart_Click();
};
