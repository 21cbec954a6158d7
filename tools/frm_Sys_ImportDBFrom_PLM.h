#pragma once
// The import from the outside general-ledger product ("โอนข้อมูลหลัก (โอนเข้า)"): a group
// of the product, the ten items, delete-all, then one run on a worker thread
// (upkeep/copying/GlLinkImport.h) in one transaction, with its progress and cancel; the summary
// after the commit. The status line tells the connecting, each table emptied, each item and
// the end.
#include "widgets/LedgerRunWindow.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class frm_Sys_ImportDBFrom_PLM : public QDialog, public RunHooksHolder {
    Q_OBJECT
public:
    explicit frm_Sys_ImportDBFrom_PLM(QWidget* parent = nullptr);

    QComboBox* cboDataSource;
    QComboBox* cboDestination;
    QListWidget* ListView1;  // the ten items, checkable
    QCheckBox* chkdeleteall;
    QLabel* lblstatus;  // the run's status text
    RunStrip* strip;    // steps, rows, cancel
    QPushButton* cmdOk;
    QPushButton* cmdClose;

    void cmdOk_Click();
    bool isRunning() const { return m_running; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    // Enter moves on to the next control, as Tab.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void us_showtablename();
    bool m_running = false;
};
