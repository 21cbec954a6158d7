#pragma once
// Replacement of one account code by another in voucher lines already written: staged
// voucher lines of all modules or one, or (option "ระบบบัญชี") manual journal lines.
#include "upkeep/clearing/mHousekeeping.h"

#include <QDialog>

#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class frmChangeAccnoTrans : public QDialog {
    Q_OBJECT
public:
    explicit frmChangeAccnoTrans(QWidget* parent = nullptr);

    // Hooks told by the runs started from now on.
    void setHousekeepingHooks(HousekeepingHooks hooks) { m_hooks = std::move(hooks); }

    QComboBox* cboAppName;
    QCheckBox* chkGlOnly;
    QLineEdit* txtAccno[2];   // 0 old account, 1 new account
    QToolButton* cmdFind[2];  // the find of each code box (also F7 in the box)
    QLabel* lblAccName[2];
    QLabel* lblResult;
    QPushButton* cmdOk;
    QPushButton* cmdClose;

    void cmdOk_Click();
    void txtAccno_cmdFindClick(int index);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chkGlOnly_Click();
    HousekeepingHooks m_hooks;
};
