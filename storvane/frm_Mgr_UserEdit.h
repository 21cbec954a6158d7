#pragma once
// One manager user: the first manager of a new installation, a new manager, or a new
// password for an existing one. The password is typed twice.
#include "storvane/cManagerUsers.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frm_Mgr_UserEdit : public QDialog {
    Q_OBJECT
public:
    enum Mode { FirstUser, NewUser, ChangePassword };

    // userId names the user whose password changes (ChangePassword only).
    frm_Mgr_UserEdit(const QString& dataFolder, Mode mode, const QString& userId = QString(),
                     QWidget* parent = nullptr);

    // The user saved (after an accepted window).
    QString UserID() const { return m_userId; }
    Mode mode() const { return m_mode; }

    QLabel* lblNote;
    QLineEdit* txtUserID;
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QLineEdit* txtConfirm;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();

    cManagerUsers m_users;
    Mode m_mode;
    QString m_userId;
};
