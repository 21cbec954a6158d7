#pragma once
// Journal clean-up ("ล้างข้อมูล & ตรวจสอบข้อมูลซ้ำ"): removes the journal vouchers that came
// from the modules (all or one), then lists the manual vouchers whose number is also the
// number of a staged voucher.
#include "upkeep/clearing/mHousekeeping.h"

#include <QDialog>

#include <utility>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class frmCleanTransGL : public QDialog {
    Q_OBJECT
public:
    explicit frmCleanTransGL(QWidget* parent = nullptr);

    // Hooks told by the runs started from now on.
    void setHousekeepingHooks(HousekeepingHooks hooks) { m_hooks = std::move(hooks); }

    QComboBox* cboAppName;
    QTreeWidget* lstDuplicate;
    QLabel* lblcount;
    QPushButton* cmdOk;
    QPushButton* cmdClose;

    void cmdOk_Click();
    void us_showduplicate();

private:
    HousekeepingHooks m_hooks;
};
