#include "cUser.h"

#include "Connection.h"
#include "DbValue.h"
#include "mUtil.h"

#include <QSqlQuery>

std::unique_ptr<cUser> gobjUser;

UserRights UserRights::fromPermission(const QString& permission) {
    UserRights r;
    r.menu = permission.startsWith(QLatin1Char('M'));
    r.insert = permission.contains(QLatin1Char('I'));
    r.edit = permission.contains(QLatin1Char('E'));
    r.del = permission.contains(QLatin1Char('D'));
    return r;
}

QString cUser::fGetUserPermision(const QString& menuId, Connection& conn) const {
    try {
        QSqlQuery q = conn.Query(QStringLiteral("SELECT Permission FROM v_sys_adetailuser "
                                                "WHERE GroupID = ? AND UserID = ? AND MenuID = ?"),
                                 {m_GroupID, m_UserID, menuId});
        if (!q.next()) return QString();
        const QVariant value = q.value(0);
        if (value.isNull()) {
            us_show_error(QStringLiteral("fGetUserPermision"),
                          QVariant(QStringLiteral("Invalid use of Null (menu id %1)").arg(menuId)));
            return QString();
        }
        return uf_to_text(value);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("fGetUserPermision"), e);
    }
    return QString();
}

UserRights cUser::uf_get_rights(const QString& menuId, Connection& conn) const {
    return UserRights::fromPermission(fGetUserPermision(menuId, conn));
}

QString cUser::fGetMenuType(const QString& menuId) {
    const int i = menuId.indexOf(QLatin1Char('_'));
    return i < 0 ? QString() : menuId.mid(i + 1).trimmed();
}
