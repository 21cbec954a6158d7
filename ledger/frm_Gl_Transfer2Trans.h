#pragma once
// The journal transfer: the staged vouchers of the ticked modules, within a date range and
// an optional number range, replace those modules' journal vouchers as unposted vouchers,
// all modules in one run. Refused while a staged voucher carries the book and number of a
// manual journal voucher (listed in the conflict list); posted vouchers are skipped unless
// the user turns that off and agrees to their replacement by count.
#include "ledger/LedgerRunWidgets.h"

class DateBox;
class Inkfield;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;

class frm_Gl_Transfer2Trans : public LedgerRunWindow {
    Q_OBJECT
public:
    explicit frm_Gl_Transfer2Trans(QWidget* parent = nullptr);

    QFrame* fraMain;
    QTreeWidget* ListView1;  // six modules, ticked, with their counts
    DateBox* txtDocdate[2];
    Inkfield* txtDocno[2];
    QCheckBox* chkOption;  // skip posted vouchers
    QPushButton* cmdSelectAll;
    QPushButton* cmdDeSelectAll;
    QPushButton* cmdOk;
    QPushButton* cmdExit;
    QLabel* lblError;
    QTreeWidget* lstConflict;  // module, date, number, book
    RunStrip* strip;           // lblDisplay and the meter

    void cmdSelectAll_Click();
    void cmdDeSelectAll_Click();
    void txtDocno_cmdFindClick(int i);
    void cmdOk_Click();
};
