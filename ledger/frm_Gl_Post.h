#pragma once
// The posting run: the unposted vouchers of the ranges become posted in one run, listed
// in the pass list; with the checks on, the vouchers with a line on an account the chart
// lacks or with sides that differ are listed as problems and stay unposted.
#include "ledger/LedgerRunWidgets.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

class frm_Gl_Post : public LedgerRunWindow {
    Q_OBJECT
public:
    explicit frm_Gl_Post(QWidget* parent = nullptr);

    VoucherRangeFields* ranges;
    QCheckBox* chkVerifyData;
    QTabWidget* SSTab2;
    ListExportPage* page[2];  // lstPass, lstError
    QLabel* lblDisplay[2];
    RunStrip* strip;
    QPushButton* cmdStart;
    QPushButton* cmdExit;

    void cmdStart_Click();
};
