/*
 * Turns a command line into one new company, or one password hash, and reports through two strings
 * and an exit code. The options are parsed, their combinations checked and a NewCompany filled for
 * cCompanyDatabase; demo rows, if asked for, go in afterwards over a separate connection. Usage
 * means a badly formed command line, Failed a well-formed request that could not be carried out.
 * Passwords are read from the environment alone, which keeps them off the command line.
 */
#include "storvane/cMkCompany.h"

#include "core/Maincode.h"
#include "core/PasswordHash.h"
#include "core/SvError.h"
#include "db/Connection.h"
#include "storvane/cCompanyDatabase.h"
#include "upkeep/copying/DemoRows.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {
// Used for the lookup, the help and the messages alike, so that the name a user reads is the one
// that is read.
const char* const kAdminPasswordVar = "SUMVERA_ADMIN_PASSWORD";
const char* const kDbPasswordVar = "SUMVERA_DB_PASSWORD";
const char* const kUserPasswordVar = "SUMVERA_USER_PASSWORD";
}  // namespace

// The first argument is taken as the program's name, as QCommandLineParser expects. Either pointer
// may be null. out gets only the result (help, hash or group id), while err may hold notes even
// when Done is returned.
int cMkCompany::run(const QStringList& arguments, const QProcessEnvironment& env, QString* out, QString* err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates a company database and registers it in config/configdb.ini.\n"
                       "Passwords: %1 (administrator), %2 (PostgreSQL login).")
            .arg(QLatin1String(kAdminPasswordVar), QLatin1String(kDbPasswordVar)));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("The data folder."), QStringLiteral("folder"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Company name."),
                                     QStringLiteral("name"));
    const QCommandLineOption sqlite(
        QStringLiteral("sqlite"), QStringLiteral("SQLite file relative to the data folder (default data/<group>.db)."),
        QStringLiteral("file"));
    const QCommandLineOption pgsql(QStringLiteral("pgsql"), QStringLiteral("PostgreSQL server."),
                                   QStringLiteral("host[:port]"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("PostgreSQL database name."),
                                QStringLiteral("name"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("PostgreSQL login that may create databases."),
                                  QStringLiteral("login"));
    const QCommandLineOption adminUser(
        QStringLiteral("admin-user"), QStringLiteral("Administrator of the accounting program."), QStringLiteral("id"));
    const QCommandLineOption demoRows(
        QStringLiteral("demo-rows"), QStringLiteral("A file of rows loaded into the new company (the demo's masters)."),
        QStringLiteral("file"));
    const QCommandLineOption passwordHash(
        QStringLiteral("password-hash"),
        QStringLiteral("Prints the hash of the password in %1 for a user's row of tb_sys_user, and creates nothing.")
            .arg(QLatin1String(kUserPasswordVar)));
    parser.addOptions({help, data, company, sqlite, pgsql, db, user, adminUser, demoRows, passwordHash});

    auto usage = [&](const QString& problem) {
        if (err) *err = problem + u'\n' + parser.helpText();
        return Usage;
    };
    // parse() leaves errors and the help option to this code, where process() would end the
    // program itself.
    if (!parser.parse(arguments)) return usage(parser.errorText());
    if (parser.isSet(help)) {
        if (out) *out = parser.helpText();
        return Done;
    }
    // An unquoted name lands here: "--company Siam Trading" leaves "Trading" over.
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());
    // Handled ahead of the required options, so it works without --data, --company or
    // --admin-user.
    if (parser.isSet(passwordHash)) {
        const QString password = env.value(QLatin1String(kUserPasswordVar));
        // An unset variable and an empty one read the same here.
        if (password.isEmpty()) {
            if (err) *err = QStringLiteral("%1 is not set").arg(QLatin1String(kUserPasswordVar));
            return Failed;
        }
        try {
            if (out) *out = makePassword(password);
            return Done;
        } catch (const std::exception& e) {
            if (err) *err = QString::fromLocal8Bit(e.what());
        }
        return Failed;
    }
    // Tests presence only and names the first option missing, in this order; the values are judged
    // later.
    for (const QCommandLineOption* o : {&data, &company, &adminUser})
        if (!parser.isSet(*o)) return usage(QStringLiteral("--%1 is required").arg(o->names().first()));
    // --pgsql alone picks the engine. "--db books" without it is refused below rather than
    // ignored, and with neither --pgsql nor --sqlite the company is a SQLite one.
    const bool pg = parser.isSet(pgsql);
    if (pg && parser.isSet(sqlite)) return usage(QStringLiteral("give either --sqlite or --pgsql"));
    if (pg && (!parser.isSet(db) || !parser.isSet(user))) return usage(QStringLiteral("--pgsql needs --db and --user"));
    if (!pg && (parser.isSet(db) || parser.isSet(user)))
        return usage(QStringLiteral("--db and --user go with --pgsql"));

    const QString folder = parser.value(data);
    if (!QFileInfo(folder).isDir()) {
        if (err) *err = QStringLiteral("data folder not found: %1").arg(folder);
        return Failed;
    }
    NewCompany req;
    req.company = parser.value(company);
    req.engine = pg ? DbEngine::PostgreSQL : DbEngine::SQLite;
    // Without --sqlite this is empty, and createCompany then picks the file itself: data/SDB1.db
    // for group SDB1.
    req.dbName = pg ? parser.value(db) : parser.value(sqlite);
    req.serverName = parser.value(pgsql);
    req.userId = parser.value(user);
    // May stay empty without being refused here, unlike the administrator's password.
    req.password = env.value(QLatin1String(kDbPasswordVar));
    req.adminUserId = parser.value(adminUser);
    req.adminPassword = env.value(QLatin1String(kAdminPasswordVar));
    if (req.adminPassword.isEmpty()) {
        if (err)
            *err = QStringLiteral("%1 is not set: the administrator needs a password")
                       .arg(QLatin1String(kAdminPasswordVar));
        return Failed;
    }

    try {
        cCompanyDatabase companies(folder);
        const QString groupId = companies.createCompany(req);
        // From here on the company exists and is registered. If loading the demo rows fails, the
        // result is Failed, but the company stays and out still names its group.
        if (out) *out = groupId;
        if (err) *err = companies.notes().join(u'\n');
        if (parser.isSet(demoRows)) {
            gs_apppath = folder;  // a SQLite file is named relative to the data folder
            // A list the group shares keeps no password: the one given opens the company here.
            QString text = uf_getconstring(companies.ConfigPath(), groupId);
            ConnectionText t;
            // The password is filled in only where the section holds none; one already stored
            // there is left alone. In every other case the text goes to Open as it was read.
            if (!req.password.isEmpty() && ConnectionText::parse(text, t) && t.password.isEmpty()) {
                t.password = req.password;
                text = t.toString();
            }
            Connection conn;
            // Open reports failure by its return value, so it is turned into an exception for the
            // handlers below.
            if (!conn.Open(text)) throw SvError(SvError::InvalidCall, conn.lastError());
            demo::loadRows(conn, parser.value(demoRows));
        }
        return Done;
    } catch (const SvError& e) {
        // description() is already a QString, so its Thai text is spared the local 8-bit
        // conversion that what() needs.
        if (err) *err = e.description();
    } catch (const std::exception& e) {
        if (err) *err = QString::fromLocal8Bit(e.what());
    }
    return Failed;
}
