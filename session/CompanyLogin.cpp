/*
 * Lets a user reach another company's data in two steps: collect a user id and password, then test
 * them on a connection to that company. The first step touches no database and gives nullopt on
 * cancel. The second turns the login result and the open right under one menu id into a single
 * CompanyAccess, and each early return stops before the next read.
 */
#include "session/CompanyLogin.h"

#include "core/mUtil.h"
#include "session/cUser.h"
#include "session/mLogin.h"
#include "upgrade/mDbUpkeep.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <memory>

std::optional<CompanyCredentials> askCompanyLogin(QWidget* parent, const QString& company, const CompanyLoginAsk& ask) {
    if (ask) return ask(company);
    // The dialog lives on the stack and is the parent of the widgets made below, so they go with
    // it on return; the credentials are copied out as strings first.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("frm_Sys_CompanyLogin"));
    dialog.setWindowTitle(QStringLiteral("เข้าสู่ข้อมูลบริษัท.."));
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(QStringLiteral("ผู้ใช้ของข้อมูลบริษัท ") + company, &dialog));
    auto* user = new QLineEdit(&dialog);
    user->setObjectName(QStringLiteral("txtUserID"));
    auto* password = new QLineEdit(&dialog);
    password->setObjectName(QStringLiteral("txtPassword"));
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("รหัสผู้ใช้"), user);
    form->addRow(QStringLiteral("รหัสผ่าน"), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return CompanyCredentials{user->text(), password->text()};
}

CompanyAccess checkCompanyAccess(Connection& conn, const CompanyCredentials& who, const QString& menuId) {
    std::unique_ptr<cUser> user;
    // Only Accepted goes on, so user is dereferenced below just for a login that succeeded.
    switch (checkLogin(conn, who.userId, who.password, user)) {
        case LoginResult::Accepted:
            break;
        case LoginResult::Refused:
            return CompanyAccess::Refused;
        case LoginResult::Failed:
            return CompanyAccess::Failed;
    }
    // A set value settles the answer here, even an empty string; nullopt falls through to the
    // stored rights read by getRights.
    try {
        // A company from before the tool's rights row: its rights as the upgrade the run
        // offers will leave them (the user's own row of the tool kept, else the settings
        // window's letters of a holder of the maintenance right), read by the upgrade's rule.
        if (const std::optional<QString> upgraded =
                toolRightsAfterUpgrade(conn, menuId, user->GroupID(), user->UserID()))
            return UserRights::fromPermission(*upgraded).menu ? CompanyAccess::Granted : CompanyAccess::NoRight;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("checkCompanyAccess"), e);
        return CompanyAccess::Failed;
    }
    return user->getRights(menuId, conn).menu ? CompanyAccess::Granted : CompanyAccess::NoRight;
}
