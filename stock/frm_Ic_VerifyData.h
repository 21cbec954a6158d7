#pragma once
// The inventory data verification: the stock movements whose product, unit or store code
// its master lacks, within a range of document dates, each list on a tab of its own and
// exported to its text file on demand. Reads only.
#include "widgets/LedgerRunWindow.h"

class DateBox;
class QLabel;
class QPushButton;
class QTabWidget;

class frm_Ic_VerifyData : public LedgerRunWindow {
    Q_OBJECT
public:
    explicit frm_Ic_VerifyData(QWidget* parent = nullptr);

    DateBox* txtDocdate[2];  // from, to
    QTabWidget* SSTab1;
    ListExportPage* page[3];  // lstNoProductID, lstNoUnitID, lstNoStoreID
    QLabel* lblDisplay[3];
    RunStrip* strip;
    QPushButton* cmdStart;
    QPushButton* cmdExit;

    void cmdStart_Click();
};
