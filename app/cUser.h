#pragma once
// The logged-in user: group, user, name, description and employee id, and the rights
// the user holds per menu id.
#include <QString>
#include <memory>

class Connection;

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
    cUser() = default;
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

    // The rights string of this user for one menu id, read from v_sys_adetailuser by
    // group, user and menu id. Empty when there is no such row. A failed query or a
    // NULL rights string is reported under "fGetUserPermision" and gives empty text,
    // so a failure grants nothing.
    QString fGetUserPermision(const QString& menuId, Connection& conn) const;
    // The same, as rights.
    UserRights uf_get_rights(const QString& menuId, Connection& conn) const;

    // The type of a menu id: the text after its first underscore, trimmed ("M", "S1",
    // "S1M", "S2"); empty when the id has no underscore.
    static QString fGetMenuType(const QString& menuId);

private:
    QString m_GroupID;
    QString m_UserID;
    QString m_UserName;
    QString m_Description;
    QString m_EmpID;
};

// The user of this session; empty until a log-in succeeds.
extern std::unique_ptr<cUser> gobjUser;
