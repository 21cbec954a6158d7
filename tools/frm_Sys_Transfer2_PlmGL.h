#pragma once
// The export to the outside general-ledger product ("โอนข้อมูลการบันทึกบัญชี (โอนออก)"): the
// staged vouchers of a date and book range, and the tax rows of their documents, into a group
// of the product reached through ODBC; one run on a worker thread (upkeep/copying/GlLinkExport.h)
// with its progress and cancel, the outside written in one transaction, the counts after
// its commit. An Access group is refused before anything is opened.
#include "widgets/LedgerRunWindow.h"

#include <QDialog>

class DateBox;
class Inkfield;
class QCheckBox;
class QComboBox;
class QPushButton;

class frm_Sys_Transfer2_PlmGL : public QDialog, public RunHooksHolder {
    Q_OBJECT
public:
    explicit frm_Sys_Transfer2_PlmGL(QWidget* parent = nullptr);

    QComboBox* cboDataSource;  // the logged-in company, shown only
    DateBox* txtDocdate[2];
    QPushButton* cmdDocDate[2];
    Inkfield* txtBookID[2];
    QComboBox* cboDestination;  // the outside group
    QCheckBox* chkSkip_PostYN;
    RunStrip* strip;  // status, rows, cancel
    QPushButton* cmdOk;
    QPushButton* cmdClose;

    void cmdOk_Click();
    void cmdDocDate_Click(int index);
    void txtBookID_cmdFindClick(int index);
    bool isRunning() const { return m_running; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setIdle(bool idle);
    bool m_running = false;
};
