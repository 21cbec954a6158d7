#pragma once
// The database manager's own users: table tbpassword of the SQLite file
// config/UGX.db under the data folder. Passwords are Argon2id hashes. Every manager
// user may do everything the manager offers; there is no rights table.
#include "core/PasswordHash.h"

#include <QList>
#include <QString>

struct ManagerUser {
    QString userId;
    QString userName;
};

class cManagerUsers {
public:
    static constexpr int kUserIdLength = 10;
    static constexpr int kUserNameLength = 50;
    // Failure number of a refused request (bad entry, unknown user, last manager).
    static constexpr int kErrRefused = 5;

    explicit cManagerUsers(const QString& dataFolder);

    // <data folder>/config/UGX.db
    QString FilePath() const;
    // The file is missing: the first start must create the first manager.
    bool needsFirstUser() const;

    // Creates the file with its table and the first manager in one step (built under
    // a scratch name and moved into place): its owner's alone, save in a config folder
    // with the set-group-id bit, where it is shared with the group (0660). Refuses when
    // the file already exists.
    // Throws SvError (kErrRefused for a refused entry).
    void createFirstUser(const QString& userId, const QString& userName, const QString& password);

    // True when the user exists and the password is his. Throws SvError when the
    // file cannot be read, so that a broken file never reads as a wrong password. An
    // unknown user id is checked against dummyPasswordHash(), so that it takes as long
    // as a wrong password; verify is the hash check.
    bool uf_verify(const QString& userId, const QString& password, const PasswordCheck& verify = verifyPassword) const;

    // Users ordered by id. Throws SvError.
    QList<ManagerUser> users() const;

    // Throw SvError: kErrRefused for a bad entry, an existing id, an unknown user or
    // the deletion of the last manager.
    void addUser(const QString& userId, const QString& userName, const QString& password);
    void changePassword(const QString& userId, const QString& password);
    void deleteUser(const QString& userId);

private:
    QString m_dataFolder;
};
