#pragma once
// The Thai/English address flag of every supplier and customer set again from the province
// (upkeep/clearing/AddressFlag), through the run frame: one transaction, a step per table. Shown
// modally by the upgrade item SP12; it closes after a run that committed, telling the
// rows marked "E" and "T" per table.
#include "widgets/LedgerRunWindow.h"

class QLabel;
class QProgressBar;

class frm_Sys_SetAddressThaiEng : public LedgerRunWindow {
    Q_OBJECT
public:
    explicit frm_Sys_SetAddressThaiEng(QWidget* parent = nullptr);

    QProgressBar* ProgressBar1;
    QLabel* lblDisplay;
    RunStrip* strip;  // the cancel of a run going
    QPushButton* cmdOk;
    QPushButton* cmdClose;

    void cmdOk_Click();
};
