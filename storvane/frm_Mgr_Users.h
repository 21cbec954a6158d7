#pragma once
// The list of manager users: add one, change a password, delete one (never the last).
#include "storvane/cManagerUsers.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTreeWidget;

class frm_Mgr_Users : public QDialog {
    Q_OBJECT
public:
    explicit frm_Mgr_Users(const QString& dataFolder, QWidget* parent = nullptr);

    // Reads the list again; false when the file could not be read (already reported).
    bool us_refresh();
    // The user id of the selected row, or "".
    QString SelectedUserID() const;

    QTreeWidget* lvwUsers;
    QPushButton* cmdAdd;
    QPushButton* cmdPassword;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;

    // Opens a user window modally; tests replace it to fill and press the window.
    std::function<int(QDialog&)> execDialog = [](QDialog& d) { return d.exec(); };

private:
    void cmdAdd_Click();
    void cmdPassword_Click();
    void cmdDelete_Click();

    QString m_dataFolder;
    cManagerUsers m_users;
};
