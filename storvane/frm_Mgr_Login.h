#pragma once
// Log-in of a manager user into the database manager.
#include "storvane/cManagerUsers.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class frm_Mgr_Login : public QDialog {
    Q_OBJECT
public:
    explicit frm_Mgr_Login(const QString& dataFolder, QWidget* parent = nullptr);

    // The manager who logged in (after an accepted window).
    QString UserID() const { return m_userId; }

    QLineEdit* txtUserID;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();

    cManagerUsers m_users;
    QString m_userId;
};
