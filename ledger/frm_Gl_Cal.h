#pragma once
// Period accumulation: the posted lines of a range of periods summed into the period
// balances per account, department and project, then the control accounts rolled up
// from their children level by level. One run; repeating it gives the same table.
#include "ledger/LedgerRunWidgets.h"

class DateBox;
class QComboBox;
class QPushButton;

class frm_Gl_Cal : public LedgerRunWindow {
    Q_OBJECT
public:
    explicit frm_Gl_Cal(QWidget* parent = nullptr);

    QComboBox* cboPeriod[2];  // "1".."12": from, to
    DateBox* txtBDate[2];     // dates of the period shown, for display
    DateBox* txtNDate[2];
    RunStrip* strip;  // lblProcess and CSM
    QPushButton* cmdStart;
    QPushButton* cmdClose;

    void cboPeriod_Click(int i);
    void cmdStart_Click();
};
