#pragma once
// The command-line creation of a company database (program sumvera-mkcompany):
//   sumvera-mkcompany --data <data folder> --company <name>
//       [--sqlite <file relative to the data folder> | --pgsql host[:port] --db <name> --user <u>]
//       --admin-user <id> [--demo-rows <file of rows loaded into the new company>]
//   sumvera-mkcompany --password-hash   (the hash of SUMVERA_USER_PASSWORD, for a user row)
// The administrator's password comes from SUMVERA_ADMIN_PASSWORD and the server
// login's password from SUMVERA_DB_PASSWORD; passwords are never arguments.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class cMkCompany {
public:
    enum ExitCode { Done = 0, Failed = 1, Usage = 2 };

    // Runs with the program's arguments (the first is the program); what it has to
    // say goes to out (the new group id) and err. Returns the exit code.
    static int run(const QStringList& arguments, const QProcessEnvironment& env, QString* out, QString* err);
};
