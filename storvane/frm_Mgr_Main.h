#pragma once
// Main window of the database manager: the tree of company databases (the sections of
// config/configdb.ini) and the commands create, delete, back up, restore, manager
// users, start the accounting program and exit.
#include "storvane/cCompanyDatabase.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QDialog;
class QTreeWidget;
class QTreeWidgetItem;

class frm_Mgr_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit frm_Mgr_Main(const QString& dataFolder, const QString& managerUserId = QString(),
                          QWidget* parent = nullptr);

    // Reads the data-group file again; the group given (or the one selected) stays selected.
    void us_refresh(const QString& selectGroupId = QString());
    // The selected data group, or "" when a server row or nothing is selected.
    QString SelectedGroupID() const;
    bool selectGroup(const QString& groupId);

    QTreeWidget* tvwDatabase;
    QAction* cmdCreate;
    QAction* cmdDelete;
    QAction* cmdBackup;
    QAction* cmdRestore;
    QAction* cmdSumvera;
    QAction* cmdUsers;
    QAction* cmdRefresh;
    QAction* cmdExit;

    // Opens a child window modally; tests replace it to fill and press the window.
    std::function<int(QDialog&)> execDialog;

    void cmdCreate_Click();
    void cmdDelete_Click();
    void cmdBackup_Click();
    void cmdRestore_Click();
    void cmdSumvera_Click();
    void cmdUsers_Click();

private:
    QTreeWidgetItem* serverItem(const QString& key, const QString& caption);
    // The selected group, made the data group of the shared company record; "" after
    // telling the user to choose one.
    QString groupForTool(const QString& what);
    void updateCommands();

    QString m_dataFolder;
    cCompanyDatabase m_service;
};
