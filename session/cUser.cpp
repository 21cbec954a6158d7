/*
 * Reads a user's permission letters from v_sys_adetailuser by group, user and menu id, and applies
 * them to menu items and form buttons; it also records log-in and log-out times. The letters
 * become flags in UserRights::fromPermission. A single window's rights go through
 * fGetUserPermision, while the menu bar loads the user's rows with one query. A failed rights
 * query is caught and yields no letters or no rows, so it does not widen what the user may do.
 */
#include "session/cUser.h"

#include "catalog/CompanyViews.h"
#include "core/MsgBox.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "schema/RightsLetters.h"
#include "session/ShownFailure.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QWidget>

std::unique_ptr<cUser> gobjUser;

namespace {

// The menu items of a window in the order of its object tree.
QList<QAction*> menuItems(QWidget* form) {
    QList<QAction*> out;
    if (!form) return out;
    for (QAction* a : form->findChildren<QAction*>())
        if (a->property(kMenuTagProperty).isValid()) out << a;
    return out;
}

QString tagOf(const QAction* a) { return a->property(kMenuTagProperty).toString().trimmed(); }

QString captionOf(const QAction* a) {
    const QVariant c = a->property(kMenuCaptionProperty);
    return c.isValid() ? c.toString() : a->text();
}

// Menu ids compare as the database compares them: letter case and trailing blanks ignored.
QString idKey(const QString& id) { return id.trimmed().toCaseFolded(); }

// The time of day as the history keeps it: hours and minutes on the base date.
QDateTime historyTime() {
    // Read once, so hour and minute belong to the same instant; two reads around the change from
    // 10:59 to 11:00 could give 10:00.
    const QTime now = QTime::currentTime();
    return QDateTime(QDate(1900, 1, 1), QTime(now.hour(), now.minute()));
}

}  // namespace

void defaultPointer() {
    // Override cursors belong to QApplication, so a program with just a core application, or none,
    // returns here. The loop below removes the whole stack, including cursors set by callers.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

UserRights UserRights::fromPermission(const QString& permission) {
    const RightsLetters held = readRightsLetters(permission);
    return {held.menu, held.insert, held.edit, held.del};
}

cUser::cUser() : m_Pincode(fGetNextPincode()) {}

// Takes the highest pincode plus one: 41 stored gives "42". An empty table or a closed connection
// leaves 1, and an exception is swallowed, so a database error here does not stop a cUser from
// being created.
QString cUser::fGetNextPincode() {
    qlonglong next = 1;
    try {
        Connection& conn = gobjConnection();
        if (conn.IsOpen()) {
            const QVariant top =
                conn.Scalar(QStringLiteral("SELECT pincode FROM tb_sys_history ORDER BY pincode DESC LIMIT 1"));
            if (!top.isNull()) next = toInteger(top) + 1;
        }
    } catch (...) {
        next = 1;
    }
    return QString::number(next);
}

// An empty result has two meanings that reported tells apart: no row for the menu id leaves it
// false, a NULL permission or a failed query sets it true. A cancelled query sets it too, though
// showFailure then shows nothing.
QString cUser::fGetUserPermision(const QString& menuId, Connection& conn, bool* reported, DbWork work) const {
    if (reported) *reported = false;
    try {
        QSqlQuery q = conn.Query(QStringLiteral("SELECT Permission FROM v_sys_adetailuser "
                                                "WHERE GroupID = ? AND UserID = ? AND MenuID = ?"),
                                 {m_GroupID, m_UserID, menuId});
        if (!nextRow(q)) return QString();
        const QVariant value = q.value(0);
        if (value.isNull()) {
            us_show_error(QStringLiteral("fGetUserPermision"),
                          QVariant(QStringLiteral("Invalid use of Null (menu id %1)").arg(menuId)));
            if (reported) *reported = true;
            return QString();
        }
        return textFromDb(value);
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("fGetUserPermision"), e, work);
        if (reported) *reported = true;
    }
    return QString();
}

UserRights cUser::getRights(const QString& menuId, Connection& conn, bool* reported, DbWork work) const {
    return UserRights::fromPermission(fGetUserPermision(menuId, conn, reported, work));
}

QString cUser::fGetMenuType(const QString& menuId) {
    // Splits at the first underscore: "106_S1" gives "S1", and an id without one gives an empty
    // type.
    const int i = menuId.indexOf(QLatin1Char('_'));
    return i < 0 ? QString() : menuId.mid(i + 1).trimmed();
}

// Works in two passes: the rights rows go into a hash, then each item is looked up by its tag.
// Separators aside, an item is shown only if its row grants the open right; a missing tag, missing
// row or NULL permission hides it. False tells of a failed view or query or a NULL permission, but
// the items have been set all the same.
bool cUser::fSetMenuPermission(QWidget* objForm, Connection& oConnection, const Progress& progress) const {
    const QList<QAction*> items = menuItems(objForm);
    if (progress.start) progress.start(int(items.size()));
    bool ok = true;
    // The user's rights rows by menu id; a NULL permission stays a null value.
    QHash<QString, QVariant> rights;
    // A database from an older release may lack the view; a view that cannot be made
    // has been reported and leaves every item hidden.
    if (!uf_isexists_view(oConnection, QStringLiteral("v_sys_adetailuser"))) {
        ok = false;
    } else {
        try {
            QSqlQuery q = oConnection.Query(QStringLiteral("SELECT MenuID, Permission FROM v_sys_adetailuser "
                                                           "WHERE GroupID = ? AND UserID = ?"),
                                            {m_GroupID, m_UserID});
            while (nextRow(q)) {
                if (q.value(0).isNull()) continue;
                // Keys are folded by idKey as at the lookup below; for a repeated id the later row
                // replaces the earlier.
                rights.insert(idKey(textFromDb(q.value(0))), q.value(1));
            }
        } catch (const std::exception& e) {
            us_show_error(QStringLiteral("fSetMenuPermission"), e);
            // Drops rows read before the failure, so the menu is not built from half the rights.
            rights.clear();
            ok = false;
        }
    }

    QStringList nullIds;
    for (QAction* a : items) {
        // Counted before the separator test, since start was given the number of items with
        // separators included.
        if (progress.step) progress.step();
        if (a->isSeparator()) continue;
        const QString tag = tagOf(a);
        const auto it = tag.isEmpty() ? rights.cend() : rights.constFind(idKey(tag));
        if (it == rights.cend()) {
            a->setVisible(false);
            continue;
        }
        if (it->isNull()) {
            // Collected for one message after the loop instead of an error window per item.
            nullIds << tag;
            a->setVisible(false);
            continue;
        }
        a->setVisible(UserRights::fromPermission(textFromDb(*it)).menu);
    }
    if (!nullIds.isEmpty()) {
        us_show_error(
            QStringLiteral("fSetMenuPermission"),
            QVariant(QStringLiteral("Invalid use of Null (menu id %1)").arg(nullIds.join(QStringLiteral(", ")))));
        ok = false;
    }
    defaultPointer();
    return ok;
}

bool cUser::fGetMenuID(QWidget* objForm) const {
    // Nothing is kept: the walk only reads the items.
    for (QAction* a : menuItems(objForm)) {
        if (captionOf(a) == QLatin1String("-")) continue;
        (void)tagOf(a);
    }
    return true;
}

// Refills tb_sys_menu from the window's items: the delete and the inserts share one Transaction,
// committed after the last insert. The error window and the success message both open once that
// Transaction object is gone, so it is not held while waiting for the user.
bool cUser::fRetrieveMenuID2DB(QWidget* objForm, Connection& objConnection) const {
    try {
        Transaction t(objConnection);
        objConnection.Execute(QStringLiteral("DELETE FROM tb_sys_menu"));
        QSet<QString> written;
        const QString dash = QStringLiteral("-");
        for (QAction* a : menuItems(objForm)) {
            const QString tag = tagOf(a);
            // Two items may carry the same menu id; the first one met supplies the caption.
            if (tag.isEmpty() || written.contains(idKey(tag))) continue;
            written.insert(idKey(tag));
            objConnection.Execute(
                QStringLiteral("INSERT INTO tb_sys_menu (menuid, menuname1, menuname2, description, menutype) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {tag, captionOf(a), dash, dash, fGetMenuType(tag)});
        }
        t.commit();
    } catch (const std::exception& e) {
        defaultPointer();
        us_show_error(QStringLiteral("fRetrieveMenuID2DB"), e);
        return false;
    }
    defaultPointer();
    MsgBox(QStringLiteral("RetrieveMenuID2DB successed fully.."), MsgStyle::Information, kAppTitle);
    return true;
}

bool cUser::fSetToolbarFollowPermission(QObject* oForm, const QString& menuId, Connection& objConnection,
                                        std::optional<bool> formShowData) const {
    if (!oForm) {
        us_show_error(QStringLiteral("fSetToolbarFollowPermission"), QVariant(QStringLiteral("Object required")));
        return false;
    }
    const UserRights r = UserRights::fromPermission(fGetUserPermision(menuId, objConnection));
    QStringList missing;

    auto enable = [&](const char* name, bool on) {
        QObject* control = oForm->findChild<QObject*>(QString::fromLatin1(name));
        if (!control || !control->setProperty("enabled", on)) missing << QString::fromLatin1(name);
    };
    // A form offers the two flags as properties, declared or set by itself beforehand.
    auto setFlag = [&](const char* name, bool on) {
        // Must be worked out before setProperty, which creates a dynamic property for an unknown
        // name and would make every flag look offered.
        const bool offered =
            oForm->metaObject()->indexOfProperty(name) >= 0 || oForm->dynamicPropertyNames().contains(QByteArray(name));
        oForm->setProperty(name, on);
        if (!offered) missing << QString::fromLatin1(name);
    };

    enable("cmdAddNew", r.insert);
    enable("cmdDelete", r.del);
    setFlag("gbAllowEditData", r.edit);
    setFlag("gbAllowInsertData", r.insert);
    // Runs after both setFlag calls because it reads the flags back from the form: insert without
    // edit still enables cmdSave. Passing formShowData, with either value, leaves cmdSave as it
    // was.
    if (!formShowData)
        enable("cmdSave", oForm->property("gbAllowInsertData").toBool() || oForm->property("gbAllowEditData").toBool());

    defaultPointer();
    if (!missing.isEmpty())
        us_show_error(QStringLiteral("fSetToolbarFollowPermission"),
                      QVariant(QStringLiteral("Object doesn't support this property or method (%1: %2)")
                                   .arg(oForm->objectName(), missing.join(QStringLiteral(", ")))));
    return false;
}

// Starts the history row under the pincode taken at construction; fWriteLogOutHistory completes it
// by that same pincode, so both must be called on the same cUser.
bool cUser::fWriteLogInHistory(const QString& asEmpID) const {
    try {
        gobjConnection().Execute(QStringLiteral("INSERT INTO tb_sys_history (pincode, empid, BRecDate, BRecTime) "
                                                "VALUES (?, ?, ?, ?)"),
                                 {m_Pincode.toLongLong(), asEmpID, QDate::currentDate(), historyTime()});
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("fWriteLogInHistory"), e);
    }
    return false;
}

bool cUser::fWriteLogOutHistory(const QString& asEmpID) const {
    Q_UNUSED(asEmpID);
    try {
        // The pincode alone finds the row; if none was written at log-in, the update changes
        // nothing.
        gobjConnection().Execute(
            QStringLiteral("UPDATE tb_sys_history SET NRecDate = ?, NRecTime = ? WHERE pincode = ?"),
            {QDate::currentDate(), historyTime(), m_Pincode.toLongLong()});
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("fWriteLogOutHistory_Err"), e);
    }
    return false;
}
