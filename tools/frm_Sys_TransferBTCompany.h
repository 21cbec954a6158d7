#pragma once
// The company transfer dialog: the destination data group, the ten items with their tick,
// option and date range, the saved setup, and the run. The rows are a typed value
// (TransferRow); the editing controls only fill it, and a run copies the rows and the link
// box as it starts. The run's checks and its copy are upkeep/transfer/CompanyTransfer's; the copy
// goes on the run frame's worker road, its progress coming back queued, cmdCancel
// stopping it.
#include "session/CompanyLogin.h"
#include "upkeep/transfer/CompanyTransfer.h"
#include "upkeep/transfer/TransferSetup.h"

#include <QDialog>

#include <functional>
#include <memory>

class CSMeter;
class DateBox;
class LedgerRunWorker;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class UseMark;

class frm_Sys_TransferBTCompany : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_TransferBTCompany(QWidget* parent = nullptr);
    ~frm_Sys_TransferBTCompany() override;

    QComboBox* cboDataSource;
    QComboBox* cboDestination;
    QTreeWidget* ListView1;
    QTabWidget* SSTab1;
    QGroupBox* fraOption;
    QRadioButton* optOption[3];
    QGroupBox* fraCondition;
    DateBox* txtDocdate[2];
    QPushButton* cmdDocDate[2];
    QCheckBox* chkLink;
    QPushButton* cmdApply;
    QPushButton* cmdApplyAll;
    QTreeWidget* ListView2;
    CSMeter* CSM;
    QLabel* lblGroupDb;
    QLabel* lblProcess;
    QPushButton* cmdSave;
    QPushButton* cmdOpen;
    QPushButton* cmdStart;
    QPushButton* cmdClose;
    QPushButton* cmdCancel;  // shown while a run goes

    // The ten rows as the run reads them.
    const QVector<TransferRow>& rows() const { return m_rows; }
    // How the last run's items ended.
    const QVector<transfer::ItemOutcome>& outcomes() const { return m_outcomes; }
    // Told of each step's writes in the runs started from now on, on the run's thread.
    void setStepObserver(std::function<void(const QString& procedure)> observer) {
        m_stepObserver = std::move(observer);
    }
    // Answers the destination's log-in instead of the log-in window.
    void setCompanyLogin(CompanyLoginAsk ask) { m_companyLogin = std::move(ask); }
    bool isRunning() const { return m_running; }

    // Position of the logged-in data group in a group list; -1 when absent.
    static int uf_get_groupdb(QComboBox* box);

public slots:
    void ListView1_ItemClick(int row);
    void cmdApply_Click();
    void cmdApplyAll_Click();
    void cmdDocDate_Click(int index);
    void cmdSave_Click();
    void cmdOpen_Click();
    void cmdStart_Click();

signals:
    // A run started by cmdStart has ended and its results stand in ListView2.
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void us_list_groupdb(QComboBox* box);
    void us_initial_listview1();
    void us_initial_Listview2();
    void showRow(int row);
    void refreshCaption();
    void us_enable_buttons(bool on);
    int selectedRow() const;
    // The date boxes as a range, refusing a text that is no real date (focus on its box).
    bool readRange(std::optional<QDate>* from, std::optional<QDate>* to);
    void applyTo(TransferRow& row, bool withRange, const std::optional<QDate>& from, const std::optional<QDate>& to);
    void writeRow(int row);
    void finishRun();

    QVector<TransferRow> m_rows;
    QVector<transfer::ItemOutcome> m_outcomes;
    bool m_running = false;
    bool m_closing = false;
    std::unique_ptr<Connection> m_destination;
    std::unique_ptr<UseMark> m_hold;
    std::unique_ptr<LedgerRunWorker> m_worker;
    std::shared_ptr<QVector<transfer::ItemOutcome>> m_runOutcomes;
    std::function<void(const QString& procedure)> m_stepObserver;
    CompanyLoginAsk m_companyLogin;
};
