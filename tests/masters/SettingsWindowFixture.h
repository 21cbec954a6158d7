#pragma once
// A company database on the shared connection with the administrator logged in, a
// scratch data folder, per-user settings in the test location, and helpers that drive the
// company settings window as a user would.
#include "core/UserSettings.h"
#include "forms/Shell.h"
#include "masters/frm_Sys_Constant.h"
#include "masters/mMaintenance.h"
#include "session/cUser.h"
#include "support/CompanyDbFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStandardPaths>

#include <memory>

class SettingsWindowTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        QStandardPaths::setTestModeEnabled(true);
        DeleteSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("HaveSelectFormType"));
        DeleteSetting(kAppTitle, kMaintenanceSection);
        m_oldAppPath = gs_apppath;
        gs_apppath = tempPath();
        openCompany();
        logInAs(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    }

    void TearDown() override {
        gobjUser.reset();
        gs_apppath = m_oldAppPath;
        DeleteSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("HaveSelectFormType"));
        DeleteSetting(kAppTitle, kMaintenanceSection);
        CompanyDbTest::TearDown();
    }

    void logInAs(const QString& group, const QString& user) {
        gobjUser = std::make_unique<cUser>();
        gobjUser->setGroupID(group);
        gobjUser->setUserID(user);
    }

    // A user of group G2 holding the given rights strings by menu id.
    void addUser(const QString& user, const QList<QPair<QString, QString>>& rights) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, password, Revoke) "
                                    "VALUES ('G2', ?, 'x', ?, 'N')"),
                     {user, adminHash()});
        for (const auto& [menu, permission] : rights)
            conn.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                                        "VALUES ('G2', ?, ?, ?)"),
                         {user, menu, permission});
    }

    std::unique_ptr<frm_Sys_Constant> openWindow() {
        auto w = std::make_unique<frm_Sys_Constant>();
        if (modalRunner) w->setModalRunner([this](QWidget& shown) { modalRunner(shown); });
        if (maintenancePassword)
            w->setMaintenancePasswordAsk(
                [this](const QString& prompt, const QString& title) { return maintenancePassword(prompt, title); });
        w->show();
        return w;
    }

    // Types the text into the control as key presses, through the window's key preview.
    static void typeInto(QWidget* control, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(control, &press);
        }
    }

    // When set, answers the maintenance password of the windows opened by openWindow.
    frm_Sys_Constant::PasswordAsk maintenancePassword;
    // When set, runs the tool windows those windows show modally.
    ModalRunner modalRunner;

    QString companyName() { return textFromDb(conn.Scalar(QStringLiteral("SELECT companyname FROM tb_sys_constant"))); }

private:
    QString m_oldAppPath;
};
