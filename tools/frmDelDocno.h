#pragma once
// Deletion of pending documents by number ("++ ลบเอกสารค้าง ++"): for one typed number,
// the staged voucher (headers and lines) and the tax rows, in one transaction.
#include "upkeep/clearing/mHousekeeping.h"

#include <QDialog>

#include <utility>

class QCheckBox;
class QLineEdit;
class QPushButton;

class frmDelDocno : public QDialog {
    Q_OBJECT
public:
    explicit frmDelDocno(QWidget* parent = nullptr);

    // Hooks told by the runs started from now on.
    void setHousekeepingHooks(HousekeepingHooks hooks) { m_hooks = std::move(hooks); }

    QLineEdit* txtDocno;
    QCheckBox* chkOption[2];  // 0 "ระบบบัญชี": staged voucher; 1 "ระบบภาษี": tax rows
    QPushButton* cmdOk;
    QPushButton* cmdClose;

    void cmdOk_Click();

private:
    // cmdOk is enabled when a box is ticked and a number (blanks count) is typed.
    void us_enable();
    HousekeepingHooks m_hooks;
};
