#pragma once
// Verification of the journal and the opening balances: lines on accounts the chart lacks,
// vouchers whose sides differ, opening balances whose totals differ, lines on control
// accounts; each list on a tab of its own, exported to its text file on demand. Reads only.
#include "ledger/LedgerRunWidgets.h"

class QLabel;
class QPushButton;
class QTabWidget;

class frm_Gl_VerifyData : public LedgerRunWindow {
    Q_OBJECT
public:
    explicit frm_Gl_VerifyData(QWidget* parent = nullptr);

    VoucherRangeFields* ranges;
    QTabWidget* SSTab1;
    ListExportPage* page[4];  // lstNoAccount, lstTrNoBalance, lstBfNoBalance, lstUsedParentAcc
    QLabel* lblDisplay[4];
    RunStrip* strip;
    QPushButton* cmdStart;
    QPushButton* cmdExit;

    void cmdStart_Click();
};
