#pragma once
// The logged-in user: group, user, name, description and employee id, the rights the
// user holds per menu id, and the history row of this log-in.
#include "db/Connection.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;

// A menu item of a window is a QAction that carries the property "Tag" (its menu id,
// empty when it has none); "Caption" holds the caption as the menu shows it.
inline constexpr char kMenuTagProperty[] = "Tag";
inline constexpr char kMenuCaptionProperty[] = "Caption";

// The rights letters of one menu id: "M" first shows the menu item; "I", "E" and "D"
// anywhere allow adding, editing and deleting. Letters are compared exactly (upper case).
struct UserRights {
    bool menu = false;
    bool insert = false;
    bool edit = false;
    bool del = false;

    static UserRights fromPermission(const QString& permission);
};

class cUser {
public:
    // Reserves the pin code of this log-in from the history on the shared connection
    // (1 when the history is empty or cannot be read).
    cUser();
    virtual ~cUser() = default;

    const QString& GroupID() const { return m_GroupID; }
    void setGroupID(const QString& value) { m_GroupID = value; }

    const QString& UserID() const { return m_UserID; }
    void setUserID(const QString& value) { m_UserID = value; }

    const QString& UserName() const { return m_UserName; }
    void setUserName(const QString& value) { m_UserName = value; }

    const QString& Description() const { return m_Description; }
    void setDescription(const QString& value) { m_Description = value; }

    const QString& EmpID() const { return m_EmpID; }
    void setEmpID(const QString& value) { m_EmpID = value; }

    // Key of the history row of this log-in, as text.
    const QString& Pincode() const { return m_Pincode; }

    // Shows every menu item of the window whose rights begin with "M" and hides the
    // others (an item without a menu id included); separators are left alone. The
    // user's rights are read in one query. A rights row whose permission is NULL hides
    // its item and is reported; a query that cannot run hides every item and is
    // reported. Both reports go under "fSetMenuPermission"; the result is then false.
    // `progress`, when given, is told the number of items and then each item in turn
    // (a wait window's meter).
    struct Progress {
        std::function<void(int items)> start;
        std::function<void()> step;
    };
    bool fSetMenuPermission(QWidget* objForm, Connection& oConnection, const Progress& progress = {}) const;

    // Reads the name, tag and caption of every menu item that is not a separator;
    // changes nothing and answers true.
    bool fGetMenuID(QWidget* objForm) const;

    // Rebuilds tb_sys_menu from the menu items of the window that carry a menu id, in
    // one transaction, and shows "RetrieveMenuID2DB successed fully..". A failure is
    // reported under "fRetrieveMenuID2DB", leaves the table as it was and gives false.
    bool fRetrieveMenuID2DB(QWidget* objForm, Connection& objConnection) const;

    // Applies the rights held under the menu id to the form's toolbar, by name:
    // cmdAddNew enabled = "I", cmdDelete enabled = "D", the properties gbAllowEditData
    // = "E" and gbAllowInsertData = "I"; without formShowData also cmdSave enabled =
    // either property. A form that lacks one of these still gets the others; the
    // missing ones are reported under "fSetToolbarFollowPermission". A rights read that
    // fails grants nothing. Always answers false.
    bool fSetToolbarFollowPermission(QObject* oForm, const QString& menuId, Connection& objConnection,
                                     std::optional<bool> formShowData = std::nullopt) const;

    // Inserts the history row of this log-in (log-in date and time) on the shared
    // connection; a failure is reported under "fWriteLogInHistory". Always false.
    bool fWriteLogInHistory(const QString& asEmpID) const;
    // Completes the history row of this log-in with the log-out date and time; the
    // argument is not used. A failure is reported under "fWriteLogOutHistory_Err".
    bool fWriteLogOutHistory(const QString& asEmpID) const;

    // The rights string of this user for one menu id, read from v_sys_adetailuser by
    // group, user and menu id. Empty when there is no such row. A failed query or a
    // NULL rights string is reported under "fGetUserPermision" and gives empty text,
    // so a failure grants nothing; `reported`, when given, is set to whether it was reported.
    // A lost session or a lock held past the wait is told by `work`, what the read is for (a
    // window opening, or a run started in an open window).
    QString fGetUserPermision(const QString& menuId, Connection& conn, bool* reported = nullptr,
                              DbWork work = DbWork::Opening) const;
    // The same, as rights.
    UserRights getRights(const QString& menuId, Connection& conn, bool* reported = nullptr,
                         DbWork work = DbWork::Opening) const;

    // The type of a menu id: the text after its first underscore, trimmed ("M", "S1",
    // "S1M", "S2"); empty when the id has no underscore.
    static QString fGetMenuType(const QString& menuId);

private:
    static QString fGetNextPincode();

    QString m_GroupID;
    QString m_UserID;
    QString m_UserName;
    QString m_Description;
    QString m_EmpID;
    QString m_Pincode;
};

// The user of this session; empty until a log-in succeeds.
extern std::unique_ptr<cUser> gobjUser;

// Sets the mouse pointer back to the default.
void defaultPointer();
