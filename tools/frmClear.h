#pragma once
// The data-clearing window ("CLEAR DATA"): empties every document, ledger, stock, cheque,
// tax and history table of the logged-in company database, and on request the master
// data and the posting patterns, in one transaction.
#include "upkeep/clearing/mHousekeeping.h"

#include <QDialog>

#include <utility>

class QCheckBox;
class QPushButton;

class frmClear : public QDialog {
    Q_OBJECT
public:
    explicit frmClear(QWidget* parent = nullptr);

    // Hooks told by the runs started from now on.
    void setHousekeepingHooks(HousekeepingHooks hooks) { m_hooks = std::move(hooks); }

    QCheckBox* chkDelMaster;     // also clear the master data
    QCheckBox* chkDelPatternGL;  // also clear the posting patterns and user templates
    QPushButton* cmdStart;
    QPushButton* cmdClose;

    void cmdStart_Click();

private:
    HousekeepingHooks m_hooks;
};
