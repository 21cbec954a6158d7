#pragma once
// Creation of a company database: the company, where its database goes (a file of
// the data folder or a PostgreSQL server), the first administrator of the accounting
// program, and the progress while the schema is built.
#include "storvane/cCompanyDatabase.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class frm_Mgr_CreateDB : public QDialog {
    Q_OBJECT
public:
    explicit frm_Mgr_CreateDB(const QString& dataFolder, QWidget* parent = nullptr);

    // The group created (after an accepted window).
    QString GroupID() const { return m_groupId; }

    QLineEdit* txtCompany;
    QRadioButton* optSQLite;
    QRadioButton* optPgSQL;
    QLineEdit* txtFile;
    QLineEdit* txtServer;
    QLineEdit* txtDBName;
    QLineEdit* txtDBUser;
    QLineEdit* txtDBPassword;
    QLineEdit* txtAdminID;
    QLineEdit* txtAdminPassword;
    QLineEdit* txtAdminConfirm;
    QProgressBar* prgCreate;
    QLabel* lblStep;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Closing is refused while the database is being built.
    void reject() override;

private:
    void optEngine_Click();
    void cmdOK_Click();
    void setBusy(bool busy);

    cCompanyDatabase m_service;
    QString m_groupId;
    bool m_busy = false;
};
