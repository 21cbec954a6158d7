#pragma once
// What the backup and restore windows share: the data-group choice, the file box, the
// progress bar, the OK and Close buttons, and the connection to the chosen group.
#include <QDialog>
#include <QStringList>

#include <memory>

class Connection;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The companies a backup or restore window reaches: the accounting program's act on the
// logged-in company alone; the database manager's, behind its own log-in, on every data
// group of configdb.ini.
enum class BackupReach { LoggedInCompany, AnyCompany };

class frm_Sys_BackupBase : public QDialog {
    Q_OBJECT
public:
    QComboBox* cboDataGroup;
    QLineEdit* txtFile;
    QPushButton* cmdBrowse;
    QLabel* lblInfo;
    QProgressBar* prgProgress;
    QPushButton* cmdOK;
    QPushButton* cmdClose;

    // Data-group ids in the order of the list: every group of configdb.ini, or only the
    // logged-in one (none while no company is open) for BackupReach::LoggedInCompany.
    QStringList groupIds() const { return m_groups; }
    // The chosen data group ("" when none).
    QString groupId() const;
    // Chooses a data group of the list; false when it is not there.
    bool setGroupID(const QString& groupId);
    BackupReach reach() const { return m_reach; }
    bool isBusy() const { return m_busy; }

protected:
    frm_Sys_BackupBase(const QString& caption, const QString& fileCaption, BackupReach reach, QWidget* parent);

    virtual void cmdOK_Click() = 0;
    virtual void cmdBrowse_Click() = 0;
    virtual void cboDataGroup_Click() {}

    // The group is the one logged in on the shared connection.
    bool isLoggedInGroup() const;
    // The shared connection for the logged-in group, else (BackupReach::AnyCompany only) a
    // connection of our own kept in `own`; nullptr after saying why.
    Connection* openConnection(std::unique_ptr<Connection>& own);
    // Locks the window while a run goes on.
    void setBusy(bool busy);
    // Progress function for a run: moves the bar and lets the window repaint.
    void showProgress(int percent);

    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    BackupReach m_reach;
    QStringList m_groups;
    bool m_busy = false;
};
