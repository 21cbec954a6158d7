#pragma once
// Log-in window: the data groups of the data-group file, user and password.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frm_Sys_Login : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_Login(QWidget* parent = nullptr);

    QComboBox* cboDataGroup;
    QLineEdit* txtUserID;
    QLineEdit* txtPassword;
    QLabel* lblStatus;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Data-group ids in the order of the list.
    QStringList groupIds() const { return m_groups; }

private:
    void cboDataGroup_Click();
    void cmdOK_Click();

    QStringList m_groups;
    bool m_connected = false;
};
