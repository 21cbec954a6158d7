#pragma once
// A user of a destination company who may take a transfer, and the log-in answer that
// names that user, for the tests that drive the transfer window.
#include "core/PasswordHash.h"
#include "db/Connection.h"
#include "schema/MenuIds.h"
#include "session/CompanyLogin.h"

inline const QString kTransferUser = QStringLiteral("MOVER");
inline const QString kTransferPassword = QStringLiteral("move-it");

// One hash for every company of a test, so that companies compared row by row agree.
inline const QString& transferUserHash() {
    static const QString hash = makePassword(kTransferPassword);
    return hash;
}

// The user in group "MOVE" with `rights` under the transfer's menu id (none when empty).
inline void addTransferUser(Connection& c, const QString& rights = QStringLiteral("M")) {
    const QString group = QStringLiteral("MOVE");
    c.Execute(QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, description, password, Revoke, "
                             "AllowSetPermission, empid) VALUES (?, ?, 'Mover', '-', ?, 'N', 'N', ?)"),
              {group, kTransferUser, transferUserHash(), kTransferUser});
    if (rights.isEmpty()) return;
    c.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                             "VALUES (?, ?, ?, ?)"),
              {group, kTransferUser, QString::fromLatin1(menuid::kCompanyTransfer), rights});
}

// The log-in of the destination answered with the user above.
inline CompanyLoginAsk transferLogin(const QString& password = kTransferPassword) {
    return [password](const QString&) {
        return std::optional<CompanyCredentials>(CompanyCredentials{kTransferUser, password});
    };
}
