#pragma once
// Log-in window of the main program: the data groups of the data-group file, user id
// and password. Choosing a group opens the shared connection on it (the group chosen at
// the start is opened right after the window is first painted); OK accepts the
// user, brings an older database to structure version "4.0" when the user agrees,
// loads the company settings and opens the main window. A data-group file this account may
// not read, or a link or other thing in its place, is told once the window is first painted:
// which file or folder, whose, and why; the window then lists no company.
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frm_Sys_Login : public QDialog {
    Q_OBJECT
public:
    // The company box shows startGroup chosen when the file holds it (any letter case),
    // else the only group when there is one, else nothing.
    explicit frm_Sys_Login(QWidget* parent = nullptr, const QString& startGroup = QString());

    QComboBox* cboDataGroup;
    QLineEdit* txtUserID;
    QLineEdit* txtPassword;
    QLabel* lblStatus;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Data-group ids (section names of the data-group file) in the order of the list.
    QStringList groupIds() const { return m_groups; }
    // True once the shared connection is open on the chosen group.
    bool isConnected() const { return m_connected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void cboDataGroup_Click();
    void cmdOK_Click();
    bool openGroup(int index);
    // The user agrees to the upgrade and it succeeds; otherwise the log-in stops.
    bool acceptDbversion();

    QStringList m_groups;
    int m_connectedIndex = -1;
    int m_pendingIndex = -1;  // chosen at the start, opened once painted
    QString m_listRefusal;    // why the company list cannot be read, told once painted
    QString m_listGiven;      // what giving the list back to the group did, told once painted
    bool m_openPosted = false;
    bool m_connected = false;
};
