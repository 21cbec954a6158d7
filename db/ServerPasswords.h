#pragma once
// The server's password file of this account (the file PGPASSFILE names, else ~/.pgpass): where
// each account of an office keeps the office login's password, read by the server's client
// library only while no one but its owner may read or write it. Lines "host:port:database:
// login:password", a ':' or '\' inside a field written after a '\', "*" matching any value; the
// first line that matches a connection gives its password.
#include <QString>

// A login as the client library looks it up in the file.
struct ServerLogin {
    QString host;  // as the connection names it ("localhost" for the local server)
    QString port;  // the port the connection uses
    QString database;
    QString user;
};

// The login of a company list's server keys: SERVERNAME ("host[:port]", "(local)" or empty for
// this machine's server), USERID and the database.
ServerLogin serverLoginOf(const QString& serverName, const QString& user, const QString& database);

// The path of this account's password file.
QString serverPasswordFile();

// The line an account adds to its file for the login, "*" for the database and the password
// left as `password` (a placeholder where it is shown).
QString serverPasswordLine(const ServerLogin& login, const QString& password);

// The command an account runs to add the login's line to its own file, the password to be typed
// in the place of "รหัสผ่าน".
QString serverPasswordCommand(const ServerLogin& login);

// What keepServerPassword found or did.
enum class PasswordKept {
    Added,         // the line was added (the file made where missing: its owner's alone)
    AlreadyThere,  // the first line for the login gives that password already
    OtherThere,    // the first line for the login gives another password: left as it is
    Failed,        // the file could not be read or written (why)
};

// Keeps the login's password in this account's password file, through its folder's descriptor,
// never through a link or into another account's file. A file others may read or write is
// made its owner's alone first (the client library reads no other). `why` tells, in Thai, what
// stood in the way, or for OtherThere which line stands first.
PasswordKept keepServerPassword(const ServerLogin& login, const QString& password, QString* why = nullptr);
